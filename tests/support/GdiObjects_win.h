// The number of GDI objects the test process holds, for leak checks.
#pragma once

#include <windows.h>

#include <cstdint>

// GetGuiResources where the system keeps the count. Wine answers 0 there; it does accept a handle
// without its generation word, so the live objects are counted by asking GetObjectType about every
// 16-bit handle value. Either count includes the stock objects, which do not change.
inline int LiveGdiObjects()
{
    DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted)
        return int(counted);
    int n = 0;
    for (uintptr_t h = 1; h < 0x10000; ++h)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(h)))
            ++n;
    return n;
}
