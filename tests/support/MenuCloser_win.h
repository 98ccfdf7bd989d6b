// Menus that a handler shows and waits on: a thread timer ends the menu from inside its loop, so the
// handler returns as if the user had closed it.
#pragma once

#include <windows.h>

inline void CALLBACK EndShownMenu(HWND, UINT, UINT_PTR, DWORD)
{
    EndMenu();
}

// Runs the handler; a menu it shows is closed after 200 ms.
template <class Handler>
void WithMenuClosed(Handler&& handler)
{
    const UINT_PTR closer = SetTimer(nullptr, 0, 200, EndShownMenu);
    handler();
    KillTimer(nullptr, closer);
}
