// Small desktop chores of the library's components that need no window: removing a folder tree,
// a free folder name, file names into a list, a line of a list, a text made safe for one line, and
// the text work behind reading a program's version.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Classes.h"

#include <cstdint>

// Cleans the folder with DirectoryClean (mask kept, folder kept), then walks the sub-folders whose
// attributes are exactly the folder attribute the same way, and removes the folder itself. A link
// (junction or symbolic link) is never walked through: only the link goes. False for an empty path,
// a path that names no folder, or a folder that cannot be removed at the end.
bool RemoveDirectories(const AnsiString& folder, const AnsiString& mask);

// The first name Format(format, i) for i = 1, 2, ... that names no folder inside folder (trailing
// backslashes of the folder do not count); empty when every number is taken. Creates nothing.
AnsiString GetUniqueDirNameInDir(const AnsiString& folder, const AnsiString& format);

// Clears the list and adds the names that the search of pattern finds with attributes (0 counts as
// the archive attribute) whose attributes are exactly that set, or that set plus read-only, plus
// archive, or plus both; without keepExtension the names lose their extension. "." and ".." are never
// added. An empty list shows the stop box when warnIfNone is set.
void FillStringsByFileNames(const AnsiString& pattern, TStrings* list, bool keepExtension, bool warnIfNone,
                            int attributes);

// The index of the first line equal to text (case counts, whole line), or -1.
int FindInStrings(const AnsiString& text, TStrings* list);

// A text longer than longest becomes its first longest - tail characters, "..." and its last tail
// characters; then every character below code 31 becomes "?".
AnsiString SafeTxtLineChange(const AnsiString& text, int longest, int tail);

// The first parts of a version text split at "." (empty pieces dropped), joined by "."; empty for 0
// parts or fewer.
AnsiString FirstVersionParts(const AnsiString& version, int32_t parts);
// The name under which a version resource keeps its file version for that translation:
// "\StringFileInfo\" + language and code page as 8 upper-case hexadecimal digits + "\FileVersion".
AnsiString FileVersionValueName(uint16_t language, uint16_t codePage);
