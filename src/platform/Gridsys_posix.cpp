/*
 * Stands in for the window system where there is none: only the pause does real work, and the
 * other calls give fixed answers.
 */
#include "platform/Gridsys.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {

class PlainGridSystem final : public GridSystem {
public:
    void FocusWindow(void*) override {}
    void Pause(uint32_t milliseconds) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    int32_t ScrollThumbSize(bool) override { return 16; }
    bool KeyIsDown(int32_t) override { return false; }
    bool PointerPosition(int32_t& x, int32_t& y) override
    {
        // Both coordinates are set even on failure, so the caller's variables never stay
        // uninitialized.
        x = y = 0;
        return false;
    }
};

} // namespace

GridSystem& SystemGridSystem()
{
    static PlainGridSystem system;
    return system;
}

Seam<GridSystem> GridSystemSeam{&SystemGridSystem};

} // namespace platform
