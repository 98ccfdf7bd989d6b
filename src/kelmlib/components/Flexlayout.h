// The arithmetic of the flexible panel, without the system: where a drag puts the scroll box it lies
// in, which wall-paper tiles cover the part of it in view, and the closed line around a marked
// rectangle.
#pragma once

#include "kelmlib/base/Vgeom.h"

#include <array>
#include <cstdint>

// The scroll position a drag asks for along one axis: the pointer went from `pressedAt` to `now`
// (screen coordinates) while the scroll box stood at `pressedPosition`; the content follows the
// pointer, so the position grows as the pointer goes left or up. Saturated to the int32_t range (the
// scroll box clamps it to its own).
int32_t FlexDragPosition(int32_t pressedAt, int32_t now, int32_t pressedPosition);

// The tiles first..last (inclusive) along one axis that cover the view from `viewOrigin` over
// `viewSize` pixels with tiles `tileSize` pixels long, placed from 0: tile i at i · tileSize. A tile
// size of 0 or less covers nothing (empty: last < first).
struct vFlexTileSpan {
    int32_t first = 0;
    int32_t last = -1;

    bool Empty() const { return last < first; }
};
vFlexTileSpan FlexTileSpan(int32_t viewOrigin, int32_t viewSize, int32_t tileSize);

// The five points of the closed line around the rectangle's pixels: left and top inclusive, right and
// bottom exclusive, so the line runs on the last column and row inside. The last point is the first.
std::array<vPoint<int32_t>, 5> FlexOutline(const vRect<int32_t>& rect);
