// The grid's system seam for tests: focus requests and pauses are recorded (a pause takes no time),
// the thumb size, the keys held down and the pointer are what the test sets.
#pragma once

#include "platform/Gridsys.h"

#include <cstdint>
#include <set>
#include <vector>

namespace testsupport {

class FakeGridSystem : public platform::GridSystem {
public:
    std::vector<void*> focused;
    std::vector<uint32_t> pauses;
    int32_t thumb = 16;
    std::set<int32_t> keysDown;
    bool hasPointer = true;
    int32_t pointerX = 0, pointerY = 0;

    void FocusWindow(void* window) override { focused.push_back(window); }
    void Pause(uint32_t milliseconds) override { pauses.push_back(milliseconds); }
    int32_t ScrollThumbSize(bool) override { return thumb; }
    bool KeyIsDown(int32_t virtualKey) override { return keysDown.count(virtualKey) != 0; }
    bool PointerPosition(int32_t& x, int32_t& y) override
    {
        x = pointerX;
        y = pointerY;
        return hasPointer;
    }
};

} // namespace testsupport
