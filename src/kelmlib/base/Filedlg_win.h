// The file dialog helper: one call that asks the user for a file to open or a name to save under.
#pragma once

#include "classlib/core/AnsiString.h"

// The chosen file's full name, or the empty text when the user cancelled. A save dialog asks before
// an existing file is overwritten. The filter is the class library's "description|mask|..." text.
AnsiString FileDlg(bool open, const AnsiString& title, const AnsiString& defaultExt, const AnsiString& filter,
                   const AnsiString& initialDir);
