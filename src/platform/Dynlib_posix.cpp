#include "platform/Dynlib.h"

#include <algorithm>
#include <dlfcn.h>

namespace platform {

bool IsFullPath(const std::string& path)
{
    return !path.empty() && (path[0] == '/' || path[0] == '\\');
}

LibraryHandle LoadLibraryAt(const std::string& fullPath)
{
    if (!IsFullPath(fullPath))
        return nullptr;
    std::string native = fullPath;
    std::replace(native.begin(), native.end(), '\\', '/');
    // A name with a slash is opened as that file: dlopen does no search for it.
    return dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibrarySymbol(LibraryHandle library, const char* name)
{
    return library && name ? dlsym(library, name) : nullptr;
}

void FreeLoadedLibrary(LibraryHandle library)
{
    if (library)
        dlclose(library);
}

} // namespace platform
