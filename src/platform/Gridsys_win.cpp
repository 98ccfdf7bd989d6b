/*
 * Answers the grid's focus, pause, scroll thumb, key and pointer requests with direct calls to the
 * Windows user interface functions.
 */
#include "platform/Gridsys.h"

#include <windows.h>

namespace platform {

namespace {

class WindowsGridSystem final : public GridSystem {
public:
    void FocusWindow(void* window) override
    {
        HWND handle = static_cast<HWND>(window);
        if (handle && ::IsWindow(handle))
            ::SetFocus(handle);
    }
    void Pause(uint32_t milliseconds) override { ::Sleep(milliseconds); }
    int32_t ScrollThumbSize(bool vertical) override
    {
        return ::GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    }
    // The high bit means held down; the low bit is the toggle state, so Caps Lock switched on but
    // not pressed gives false.
    bool KeyIsDown(int32_t virtualKey) override { return (::GetKeyState(virtualKey) & 0x8000) != 0; }
    bool PointerPosition(int32_t& x, int32_t& y) override
    {
        POINT p{};
        if (!::GetCursorPos(&p)) {
            x = y = 0;
            return false;
        }
        x = p.x;
        y = p.y;
        return true;
    }
};

} // namespace

GridSystem& SystemGridSystem()
{
    static WindowsGridSystem system;
    return system;
}

Seam<GridSystem> GridSystemSeam{&SystemGridSystem};

} // namespace platform
