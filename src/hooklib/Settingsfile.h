// The settings file "ql.set": the whole configuration of a settings object, written through the
// safe save (Safesave.h) and read back at set-up, from its ".bak" copy when the file itself is
// missing or does not parse.
#pragma once

#include "classlib/core/AnsiString.h"

class StructTXTReader;
class vDKCore;

// Reads the settings file once: again only with force. An empty file name means the object's
// settingsFile. A text that parses replaces all application records; when neither the file nor its
// ".bak" copy gives one, the object keeps what it holds. loaded is set in every case.
void LoadSettingsFile(vDKCore* settings, const AnsiString& fileName, bool force);

// Writes the object's whole settings text to its settingsFile. False when the file could not be
// written and verified; the file then holds its previous content and the caller keeps its changed
// flag to try again. True, with nothing written, when there is no settings object.
bool SaveSettingsFile(vDKCore* settings);

// Whether a text read from a settings file is one: not empty, without zero bytes, parsing to its end
// with every block closed. A file that fails is kept aside, never saved over.
bool IsSettingsText(const AnsiString& text);
// The same check, keeping what it parsed in tree (emptied first; what a refused text left there is
// not to be read).
bool ParseSettingsText(const AnsiString& text, StructTXTReader& tree);
