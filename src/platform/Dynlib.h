// Dynamic libraries loaded by a full path: never through the system's library search, so a library
// of the same name in the current folder or on the search path is never taken in its place. Names
// are texts in the system code page; POSIX takes a backslash as the folder separator, as in Fsys.h.
#pragma once

#include <string>

namespace platform {

// A loaded library; null is none.
using LibraryHandle = void*;

// A path that names its file without the current folder: "C:\dir\x.dll" or "\\server\share\x.dll"
// on Windows, "/dir/x.so" (or "\dir\x.so") on POSIX.
bool IsFullPath(const std::string& path);
// Loads the library at a full path; null when the path is not a full one or loading fails. The
// libraries it needs are looked for beside it first.
LibraryHandle LoadLibraryAt(const std::string& fullPath);
// The address the library exports under the name; null when there is none.
void* LibrarySymbol(LibraryHandle library, const char* name);
// Null does nothing.
void FreeLoadedLibrary(LibraryHandle library);

} // namespace platform
