// Driving windows in tests: the thread's messages processed until a condition holds (with a time
// limit, never a fixed sleep), and input as a user gives it (SendInput: the system decides which
// window gets it).
#pragma once

#include <windows.h>

#include <functional>

// Processes the thread's messages until done() holds or the time limit has passed; answers done().
inline bool PumpUntil(const std::function<bool()>& done, DWORD limitMs = 5000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done())
            return true;
        if (GetTickCount() - start >= limitMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Processes what is waiting now (paints included).
inline void PumpPending()
{
    PumpUntil([] { return true; }, 0);
}

// The pointer to the screen point, as a mouse movement.
inline void MovePointer(int x, int y)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute coordinates run from 0 to 65535 over the primary screen.
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

// The pointer to the screen point, the movement sent again until the system reports the pointer
// there (Wine can drop the first movement injected into a session); false when it never gets there.
inline bool PlacePointer(int x, int y, DWORD limitMs = 2000)
{
    return PumpUntil(
        [&] {
            POINT at{};
            GetCursorPos(&at);
            if (at.x == x && at.y == y)
                return true;
            MovePointer(x, y);
            return false;
        },
        limitMs);
}

// The left mouse button pressed or released where the pointer is.
inline void LeftButton(bool down)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
}

// A key pressed and released.
inline void TypeKey(WORD key)
{
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof input[0]);
}
