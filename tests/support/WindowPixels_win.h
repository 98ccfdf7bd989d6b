// Reading what a window shows and pointing into it, for the painting and mouse tests of controls.
#pragma once

#include <windows.h>

// The colour of the window's client pixel as it is on the screen now.
inline COLORREF PixelOf(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

// A client point as a mouse message carries it.
inline LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}
