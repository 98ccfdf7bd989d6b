// The library's shift state: the modifier keys, the sides of Shift and Ctrl and the mouse buttons of
// an input event, as a set of twelve members in two bytes.
#pragma once

#include "kelmlib/base/Vgeom.h"

#include <cstdint>

// The members of the library's shift state: keys, the sides of Shift and Ctrl, and mouse buttons.
enum V_Classes__1 : uint8_t {
    vssShift,
    vssAlt,
    vssCtrl,
    vssLeftShift,
    vssLeftCtrl,
    vssRightShift,
    vssRightCtrl,
    vssLeftButton,
    vssMember8,
    vssRightButton,
    vssMiddleButton,
    vssMember11,
};
// Members 0 to 11 in 2 bytes.
using vShiftState = vSet<V_Classes__1, vssShift, vssMember11>;
static_assert(sizeof(vShiftState) == 2);
