/*
 * Works out scroll positions, tile ranges and outlines in 64 bits, then clamps to int32_t, so
 * extreme coordinates saturate instead of wrapping.
 */
#include "kelmlib/components/Flexlayout.h"

#include <algorithm>

namespace {

int32_t Saturated(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

int32_t FlexDragPosition(int32_t pressedAt, int32_t now, int32_t pressedPosition)
{
    // Pressed at 300 with the box at 40, a pointer now at 250 gives 90.
    return Saturated(int64_t(pressedAt) - now + pressedPosition);
}

vFlexTileSpan FlexTileSpan(int32_t viewOrigin, int32_t viewSize, int32_t tileSize)
{
    if (tileSize <= 0)
        return {};
    // Origin 250, size 300 and tiles of 100 give 2..5.
    return {viewOrigin / tileSize, Saturated((int64_t(viewOrigin) + viewSize) / tileSize)};
}

std::array<vPoint<int32_t>, 5> FlexOutline(const vRect<int32_t>& rect)
{
    const int32_t right = Saturated(int64_t(rect.right) - 1);
    const int32_t bottom = Saturated(int64_t(rect.bottom) - 1);
    return {{{rect.left, rect.top},
             {right, rect.top},
             {right, bottom},
             {rect.left, bottom},
             {rect.left, rect.top}}};
}
