/*
 * Works out in plain numbers where a picture goes in its box and what fills the room around it.
 * The results chain: the button shift can feed the corner position, the corner gives the picture
 * rectangle, and the bands are cut from that rectangle. No state is kept between calls.
 */
#include "kelmlib/components/Imagerlayout.h"

#include <cmath>
#include <limits>

namespace {

int32_t Truncated(double value)
{
    // These tests come before the cast because converting a NaN or an out-of-range double to
    // int32_t is undefined.
    if (std::isnan(value))
        return 0;
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value); // toward zero
}

} // namespace

vImagerPoint ImagerManualPos(int32_t width, int32_t height, float xPos, float yPos, int32_t picWidth,
                             int32_t picHeight, int32_t shift)
{
    const int32_t x = Truncated(double(width) * double(xPos) - double(picWidth / 2));
    const int32_t y = Truncated(double(height) * double(yPos) - double(picHeight / 2));
    // The shift is added after truncation so that it moves by whole pixels: 101 * 0.5 - 51 is
    // -0.5, which becomes 0 and then 2; adding 2 first would give 1.
    return {Truncated(double(x) + shift), Truncated(double(y) + shift)};
}

vImagerRect ImagerPictureRect(bool vertStretch, bool horzStretch, vImagerPoint at, int32_t picWidth,
                              int32_t picHeight, int32_t width, int32_t height)
{
    const int32_t right = Truncated(double(at.x) + double(picWidth));
    const int32_t bottom = Truncated(double(at.y) + double(picHeight));
    // Vertical stretching wins when both flags are set.
    if (vertStretch)
        return {at.x, 0, right, height};
    if (horzStretch)
        return {0, at.y, width, bottom};
    return {at.x, at.y, right, bottom};
}

int32_t ImagerButtonShift(bool isButton, bool pressed, bool down, bool externalImage)
{
    return isButton && (pressed || (down && !externalImage)) ? 2 : 0;
}

std::vector<vImagerBand> ImagerEdgeBands(TImagerBreakLineType type, bool hasBkColor,
                                         const vImagerRect& picture, int32_t y, int32_t width, int32_t height,
                                         int32_t picWidth, int32_t picHeight)
{
    std::vector<vImagerBand> bands;
    if (!hasBkColor)
        return bands;
    const int32_t l = picture.left, t = picture.top, r = picture.right, b = picture.bottom;
    const bool edges = picWidth > 0 && picHeight > 0;
    auto add = [&](bool wanted, vImagerRect rect, bool fromSource, int32_t sx, int32_t sy) {
        if (!wanted)
            return;
        if (!edges)
            fromSource = false;
        bands.push_back(fromSource ? vImagerBand{rect, true, sx, sy} : vImagerBand{rect, false, 0, 0});
    };
    // A 40 by 20 picture at (30, 30) in a 100 by 80 box gets the left band (0, 0, 30, 80) from
    // pixel (0, 10) and the right band (70, 0, 100, 80) from pixel (39, 10).
    if (type == ibltVert) {
        add(l > 0, {0, 0, l, height}, true, 0, picHeight / 2);
        add(width > r, {r, 0, width, height}, true, picWidth - 1, picHeight / 2);
        add(t > 0, {l, 0, r, t}, false, 0, 0);
        add(height > b, {l, b, r, height}, false, 0, 0);
        return bands;
    }
    const bool horz = type == ibltHorz;
    add(l > 0, {0, t, l, b}, false, 0, 0);
    add(width > r, {r, t, width, b}, false, 0, 0);
    add(y > 0, {0, 0, width, t}, horz, picWidth / 2, 0);
    add(height > b, {0, b, width, height}, horz, picWidth / 2, picHeight - 1);
    return bands;
}

int64_t ImagerTileCount(int32_t extent, int32_t tile)
{
    if (tile <= 0 || extent < 0)
        return 0;
    // Extent 100 with tile 30 gives 3 + 1 = 4, at 0, 30, 60 and 90. The sum is 64-bit because the
    // largest extent with tile 1 would overflow.
    return int64_t(extent / tile) + 1;
}
