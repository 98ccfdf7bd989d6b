// Scrolling by moving the painted pixels of the window: after the origin changed the area that stays
// in view is copied to its new place and only the lines that came into view are drawn.
#include "kelmlib/grid/Vgrid.h"

#include <windows.h>

// Vgridinval.cpp.
void GridScrollLines(vCellEngine& sheet, int32_t oldFirst, int32_t newFirst, bool vertical, bool movePixels);

void vCellEngine::ScrollAreaY(int32_t oldFirst, int32_t newFirst)
{
    GridScrollLines(*this, oldFirst, newFirst, true, true);
    GdiFlush();
}

void vCellEngine::ScrollAreaX(int32_t oldFirst, int32_t newFirst)
{
    GridScrollLines(*this, oldFirst, newFirst, false, true);
    GdiFlush();
}

// The block goes out to a memory bitmap of the window's own format first and comes back moved, so an
// overlapping move copies what was there before. The area is in the sheet's pixels; the driver's
// offsets place it in the window.
void vCellEngine::MoveAreaThroughCache(void* dc, int32_t dx, int32_t dy, const vRect<int32_t>& area)
{
    const auto target = static_cast<HDC>(dc);
    const int64_t width = int64_t(area.right) - area.left, height = int64_t(area.bottom) - area.top;
    if (!target || width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return;
    const int32_t x = Driver ? Driver->XOffset + area.left : area.left;
    const int32_t y = Driver ? Driver->YOffset + area.top : area.top;
    HDC memory = CreateCompatibleDC(target);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(target, int(width), int(height)) : nullptr;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, int(width), int(height), target, x, y, SRCCOPY);
        BitBlt(target, x + dx, y + dy, int(width), int(height), memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    if (memory)
        DeleteDC(memory);
}
