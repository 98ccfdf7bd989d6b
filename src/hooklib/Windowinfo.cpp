/*
 * Clears both results, then lets the source now in the seam fill them.
 */
#include "hooklib/Windowinfo.h"

platform::Seam<WindowInfoSource> WindowInfoSeam{&SystemWindowInfoSource};

void GetWindowTitleAndExe(AnsiString& title, WideString& exe, uintptr_t window)
{
    title = AnsiString();
    exe = WideString();
    WindowInfoSeam.Current().GetTitleAndExe(window, title, exe);
}
