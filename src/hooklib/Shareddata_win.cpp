#include "hooklib/Shareddata.h"

#include <windows.h>

bool SystemWindowExists(BlockWindow window)
{
    return window && IsWindow(reinterpret_cast<HWND>(uintptr_t(window)));
}

uint32_t RegisterMessageName(const char* name)
{
    return name ? RegisterWindowMessageA(name) : 0;
}
