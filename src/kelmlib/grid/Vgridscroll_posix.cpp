// Scrolling after the origin changed, without a window system to move pixels in: every shown line
// of the scrolled area is redrawn.
#include "kelmlib/grid/Vgrid.h"

// Vgridinval.cpp.
void GridScrollLines(vCellEngine& sheet, int32_t oldFirst, int32_t newFirst, bool vertical, bool movePixels);

void vCellEngine::ScrollAreaY(int32_t oldFirst, int32_t newFirst)
{
    GridScrollLines(*this, oldFirst, newFirst, true, false);
}

void vCellEngine::ScrollAreaX(int32_t oldFirst, int32_t newFirst)
{
    GridScrollLines(*this, oldFirst, newFirst, false, false);
}

void vCellEngine::MoveAreaThroughCache(void*, int32_t, int32_t, const vRect<int32_t>&) {}
