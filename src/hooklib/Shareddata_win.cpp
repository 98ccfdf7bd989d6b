#include "hooklib/Shareddata.h"

#include <windows.h>

uint32_t RegisterMessageName(const char* name)
{
    return name ? RegisterWindowMessageA(name) : 0;
}
