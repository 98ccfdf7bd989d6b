// What the cell grid asks of the window system besides drawing: the keyboard focus, a pause, the size
// of a scroll bar's thumb, the keys held down and the pointer. Tests put their own implementation in
// through GridSystemSeam.
#pragma once

#include "platform/Seam.h"

#include <cstdint>

namespace platform {

class GridSystem {
public:
    virtual ~GridSystem() = default;

    // Gives the window the keyboard focus (SetFocus); nothing for a handle that is not a window.
    virtual void FocusWindow(void* window) = 0;
    // Waits so many milliseconds (Sleep).
    virtual void Pause(uint32_t milliseconds) = 0;
    // The system's scroll-thumb size in pixels: the height of a vertical bar's thumb, or the width of
    // a horizontal bar's.
    virtual int32_t ScrollThumbSize(bool vertical) = 0;
    // The key (a virtual-key code) is held down now, as the thread's input state says (GetKeyState).
    virtual bool KeyIsDown(int32_t virtualKey) = 0;
    // The mouse pointer's position on the screen; false when there is none.
    virtual bool PointerPosition(int32_t& x, int32_t& y) = 0;
};

// The system's implementation; where there are no windows focus does nothing and the thumb is 16.
GridSystem& SystemGridSystem();
extern Seam<GridSystem> GridSystemSeam;

} // namespace platform
