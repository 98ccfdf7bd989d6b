/*
 * Passes the index to GetSysColor, whose COLORREF already is 0x00BBGGRR.
 */
#include "platform/Syscolor.h"

#include <windows.h>

namespace platform {

uint32_t SysColor(int index)
{
    return GetSysColor(index);
}

} // namespace platform
