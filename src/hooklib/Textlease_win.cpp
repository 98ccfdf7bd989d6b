/*
 * Builds a LeaseWait on the Windows tick count, keeping the start time inside the returned
 * callable.
 */
#include "hooklib/Textlease.h"

#include <windows.h>

LeaseWait TimedLeaseWait(uint32_t bound)
{
    return [bound, start = DWORD(0)](uint32_t attempt) mutable {
        // Attempt 0 restarts the clock, so one callable can serve several waits in turn.
        if (attempt == 0)
            start = GetTickCount();
        // Unsigned subtraction keeps the elapsed time right across a wrap of the tick count.
        if (GetTickCount() - start >= bound)
            return false;
        Sleep(1);
        return true;
    };
}
