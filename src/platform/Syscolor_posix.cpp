#include "platform/Syscolor.h"

namespace platform {

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | g << 8 | b << 16;
}

// The classic scheme, by COLOR_* index.
constexpr uint32_t classic[] = {
    Rgb(212, 208, 200), // scroll bar
    Rgb(58, 110, 165),  // desktop
    Rgb(10, 36, 106),   // active caption
    Rgb(128, 128, 128), // inactive caption
    Rgb(212, 208, 200), // menu
    Rgb(255, 255, 255), // window
    Rgb(0, 0, 0),       // window frame
    Rgb(0, 0, 0),       // menu text
    Rgb(0, 0, 0),       // window text
    Rgb(255, 255, 255), // caption text
    Rgb(212, 208, 200), // active border
    Rgb(212, 208, 200), // inactive border
    Rgb(128, 128, 128), // application workspace
    Rgb(10, 36, 106),   // highlight
    Rgb(255, 255, 255), // highlight text
    Rgb(212, 208, 200), // button face
    Rgb(128, 128, 128), // button shadow
    Rgb(128, 128, 128), // grey text
    Rgb(0, 0, 0),       // button text
    Rgb(212, 208, 200), // inactive caption text
    Rgb(255, 255, 255), // button highlight
    Rgb(64, 64, 64),    // 3D dark shadow
    Rgb(212, 208, 200), // 3D light
    Rgb(0, 0, 0),       // tooltip text
    Rgb(255, 255, 225), // tooltip background
    0,                  // (unused)
    Rgb(0, 0, 128),     // hot-tracked item
    Rgb(166, 202, 240), // active caption gradient
    Rgb(192, 192, 192), // inactive caption gradient
    Rgb(10, 36, 106),   // menu highlight
    Rgb(212, 208, 200), // menu bar
};

} // namespace

uint32_t SysColor(int index)
{
    if (index < 0 || index >= int(sizeof classic / sizeof classic[0]))
        return 0;
    return classic[index];
}

} // namespace platform
