// Starting or activating a program, and registering a file type with the shell (Windows only).
#pragma once

#include "classlib/core/AnsiString.h"

#include <functional>

struct HKEY__;

// Brings the top-level window of the class and title to the front when there is one (an empty
// class or title is not looked at; with both empty no window is looked for); otherwise runs the
// command line, and when that fails opens it as a document. True when a window was brought forward,
// the program started or the document opened.
bool CallExecutable(const AnsiString& commandLine, const AnsiString& windowClass,
                    const AnsiString& windowTitle);

// The command line with its executable's path in double quotes, so that a path with blanks cannot
// start another program on the way. The path is the longest part before a blank (or the whole line)
// that fileExists finds, with or without ".exe"; when none is found, the first word. A line that
// starts with a double quote is already quoted and comes back unchanged. Parts longer than
// 3 * MAX_PATH bytes are not tried (the system runs no module of a longer name from a command line),
// so the time taken grows with the line's length only.
AnsiString QuoteExecutablePath(const AnsiString& commandLine,
                               const std::function<bool(const AnsiString&)>& fileExists);

// Registers the extension (its dots removed) under HKEY_CLASSES_ROOT as the type name with its
// description, icon (left out when empty) and the application's open command "app" "%1". Nothing is
// written when the extension or the application path is empty. A registry failure throws the
// registry's exception; what was written before it stays.
void RegisterFileType(const AnsiString& extension, const AnsiString& typeName, const AnsiString& description,
                      const AnsiString& icon, const AnsiString& applicationPath);
// The same below another root key.
void RegisterFileType(const AnsiString& extension, const AnsiString& typeName, const AnsiString& description,
                      const AnsiString& icon, const AnsiString& applicationPath, HKEY__* root);
