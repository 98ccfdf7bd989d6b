#include "platform/Dynlib.h"

#include <windows.h>

#include <algorithm>

namespace platform {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

bool IsFullPath(const std::string& path)
{
    // A drive and a root ("C:\"), or a network share ("\\server\share").
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == ':' && IsSeparator(path[2]))
        return true;
    return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

LibraryHandle LoadLibraryAt(const std::string& fullPath)
{
    if (!IsFullPath(fullPath))
        return nullptr;
    // With a full path and this flag the system takes exactly that file, and looks for what it
    // imports in the library's own folder first, not in the current folder. The flag wants
    // backslashes.
    std::string native = fullPath;
    std::replace(native.begin(), native.end(), '/', '\\');
    return reinterpret_cast<LibraryHandle>(
        LoadLibraryExA(native.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

void* LibrarySymbol(LibraryHandle library, const char* name)
{
    if (!library || !name)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void FreeLoadedLibrary(LibraryHandle library)
{
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace platform
