#include "platform/Mapping.h"

#include <windows.h>

namespace platform {

namespace {

// Read, write and the rest of the standard rights (FILE_MAP_ALL_ACCESS).
constexpr DWORD allAccess = 0xF001F;

bool MapWhole(uint32_t size, NamedMapping& mapping)
{
    mapping.view = MapViewOfFile(mapping.handle, allAccess, 0, 0, size);
    return mapping.view != nullptr;
}

} // namespace

bool CreateNamedMapping(const char* name, uint32_t size, NamedMapping& mapping)
{
    // The paging file backs the block; an existing block of the name is opened instead.
    mapping.handle = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    return mapping.handle && MapWhole(size, mapping);
}

bool OpenNamedMapping(const char* name, uint32_t size, NamedMapping& mapping)
{
    mapping.handle = OpenFileMappingA(allAccess, FALSE, name);
    return mapping.handle && MapWhole(size, mapping);
}

void CloseNamedMapping(NamedMapping& mapping)
{
    if (mapping.view)
        UnmapViewOfFile(mapping.view);
    if (mapping.handle)
        CloseHandle(mapping.handle);
    mapping = NamedMapping();
}

} // namespace platform
