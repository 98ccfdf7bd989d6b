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
};

} // namespace

GridSystem& SystemGridSystem()
{
    static WindowsGridSystem system;
    return system;
}

Seam<GridSystem> GridSystemSeam{&SystemGridSystem};

} // namespace platform
