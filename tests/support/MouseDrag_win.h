// A drag as a user makes it: keys held, a button pressed at a screen point, the pointer moved in
// steps and the button released, all through SendInput, so the system decides which window gets what.
#pragma once

#include "support/WindowInput_win.h"

#include <windows.h>

#include <vector>

// MOUSEEVENTF_LEFTDOWN and _LEFTUP, or the right button's.
struct MouseButtonFlags {
    DWORD down;
    DWORD up;
};
inline constexpr MouseButtonFlags leftButton{MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
inline constexpr MouseButtonFlags rightButton{MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP};

inline void SendButton(DWORD flag)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flag;
    SendInput(1, &input, sizeof input);
}

inline void SendKey(WORD key, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

// The pointer to the screen point and the messages it caused processed.
inline void PointerTo(POINT at)
{
    MovePointer(at.x, at.y);
    PumpUntil(
        [at] {
            POINT now{};
            GetCursorPos(&now);
            return now.x == at.x && now.y == at.y;
        },
        1000);
    PumpPending();
}

// The window that gets the pointer's messages at the screen point: the one holding the capture, or
// the one under the point.
inline HWND MouseTarget(POINT at)
{
    HWND capture = GetCapture();
    return capture ? capture : WindowFromPoint(at);
}

// With the keys (VK_SHIFT, VK_CONTROL) held, the button pressed at `from`, the pointer moved to `to`
// in four steps and the button released there; every message of it processed.
//
// Under Wine on an X server the first real motion of the pointer takes the modifier keys from the
// server, which knows nothing of keys sent with SendInput: with keys held, the movements are the
// messages the system would send for them (key and button flags, client point), posted to the
// window that would get them, and the button goes up where it went down.
inline void DragWith(MouseButtonFlags button, POINT from, POINT to, const std::vector<WORD>& keys = {})
{
    PointerTo(from);
    for (WORD key : keys)
        SendKey(key, true);
    SendButton(button.down);
    PumpPending();
    WPARAM flags = button.down == MOUSEEVENTF_LEFTDOWN ? MK_LBUTTON : MK_RBUTTON;
    for (WORD key : keys)
        flags |= key == VK_SHIFT ? MK_SHIFT : key == VK_CONTROL ? MK_CONTROL : 0;
    for (int step = 1; step <= 4; ++step) {
        const POINT at{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4};
        if (keys.empty()) {
            PointerTo(at);
            continue;
        }
        HWND target = MouseTarget(at);
        POINT client = at;
        ScreenToClient(target, &client);
        PostMessageW(target, WM_MOUSEMOVE, flags,
                     MAKELPARAM(WORD(int16_t(client.x)), WORD(int16_t(client.y))));
        PumpPending();
    }
    SendButton(button.up);
    PumpPending();
    for (WORD key : keys)
        SendKey(key, false);
    PumpPending();
}
