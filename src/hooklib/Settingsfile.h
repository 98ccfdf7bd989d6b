// The settings file "ql.set": the whole configuration of a settings object, written through the
// safe save (Safesave.h, with its check lines) and read back at set-up, from its ".bak" copy when the
// file itself is missing or refused.
#pragma once

#include "hooklib/Safesave.h"

#include "classlib/core/AnsiString.h"

class StructTXTReader;
class vDKCore;

// Reads the settings file once: again only with force. An empty file name means the object's
// settingsFile. Never throws.
//
// A text that is taken (LoadFileSafely: within the size bound, check lines whole, parsing with every
// block closed, and holding every global key at its top level, as every save writes them: the one
// sign of a settings file written before the check lines existed) replaces all application records
// and global keys. An exception while a text is parsed or read into the object refuses that text like
// a damaged one, and the object is first emptied of what the read put there (the records and global
// keys of a new object); the ".bak" copy is then tried the same way. When neither gives a text, the
// object keeps what it holds (or, after such an exception, what a new object holds).
//
// loadResult tells how the load ended: file, backup, missing, or refused (there is a file or copy,
// and none was taken). It stays notFinished when the load did not run to its end: an exception outside
// the reading of a text, or one that left the object holding part of a text. loaded is set in every
// case.
void LoadSettingsFile(vDKCore* settings, const AnsiString& fileName, bool force);

// Writes the object's whole settings text to its settingsFile. False when the file could not be
// written and verified; the file then holds its previous content and the caller keeps its changed
// flag to try again. False, with nothing written, when the object's load did not finish (loadResult
// notFinished, also for an object that was never loaded): it may hold nothing or a part of the user's
// settings, and the file stays as it is. True, with nothing written, when there is no settings object.
bool SaveSettingsFile(vDKCore* settings);
// The same, telling how the save ended and why (refused, with nothing written, for a load that did
// not finish).
SafeSaveResult SaveSettingsFileReporting(vDKCore* settings);

// The text a save of the settings writes to their settingsFile, taken now: what
// SaveSettingsFileReporting writes. False, with nothing taken, when nothing is to be written; instead
// then says how such a save ends (saved without a settings object, refused for one whose load did
// not finish).
bool TakeSettingsSaveText(vDKCore* settings, AnsiString& text, SafeSaveResult& instead);

// Whether the shutdown saves the settings: when they changed, and otherwise when the load read the file
// or found none (the file then gets the check lines and the current layout). Never after a load that
// did not finish; and a refused file, or a file the ".bak" copy stood in for, is left as it is unless
// something changed.
bool ShutdownSaveWanted(const vDKCore& core, bool changed);

// Whether a text read from a settings file is one: not empty, without zero bytes, parsing to its end
// with every block closed. A file that fails is kept aside, never saved over.
bool IsSettingsText(const AnsiString& text);
// The same check, keeping what it parsed in tree (emptied first; what a refused text left there is
// not to be read).
bool ParseSettingsText(const AnsiString& text, StructTXTReader& tree);
