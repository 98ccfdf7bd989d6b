// Column and row borders: the border zones of a cell and the borders that may be dragged.
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/grid/Vgridlines.h"

#include <array>
#include <cstdint>

namespace {

// The distance between a and b is at most tolerance (computed wide, so no edge wraps).
bool Near(int32_t a, int32_t b, int32_t tolerance)
{
    const int64_t d = int64_t(a) - b;
    return (d < 0 ? -d : d) <= tolerance;
}

bool Within(int32_t value, int32_t low, int32_t high, int32_t tolerance)
{
    return int64_t(low) - tolerance <= value && value <= int64_t(high) + tolerance;
}

bool OneOf(uint8_t zone, const std::array<uint8_t, 3>& zones)
{
    return zone == zones[0] || zone == zones[1] || zone == zones[2];
}

// The line whose size a border drags: on the near border (zones `before`) the nearest shown line
// before the cell's (past the scrolled lines, the last fixed one), on the far border (`after`) the
// cell's own; -1 for no border or no line before the first.
int32_t BorderLine(uint8_t zone, const std::array<uint8_t, 3>& before, const std::array<uint8_t, 3>& after,
                   int32_t index, int32_t fixed, ObjArray<bool>& hidden)
{
    if (OneOf(zone, after))
        return index;
    if (!OneOf(zone, before) || index <= 0)
        return -1;
    int32_t found = index - 1;
    while (found >= fixed && vgridgeom::HiddenAt(hidden, found))
        --found;
    return found;
}

} // namespace

uint8_t GetRectBorderZone(const vPoint<int32_t>& point, const vRect<int32_t>& rect, int32_t tolerance)
{
    const bool nearLeft = Near(point.x, rect.left, tolerance);
    const bool nearRight = Near(point.x, rect.right, tolerance);
    const bool nearTop = Near(point.y, rect.top, tolerance);
    const bool nearBottom = Near(point.y, rect.bottom, tolerance);
    if (!nearLeft && !nearRight && !nearTop && !nearBottom)
        return 0;
    if (rect.left == rect.right && rect.top == rect.bottom)
        return point.x == rect.left && point.y == rect.top ? 11 : 0;
    if (nearLeft && nearTop)
        return 5;
    if (nearRight && nearTop)
        return 6;
    if (nearRight && nearBottom)
        return 8;
    if (nearLeft && nearBottom)
        return 7;
    if (Within(point.y, rect.top, rect.bottom, tolerance)) {
        if (nearLeft)
            return 2;
        if (nearRight)
            return 3;
    }
    if (Within(point.x, rect.left, rect.right, tolerance)) {
        if (nearBottom)
            return 4;
        if (nearTop)
            return 1;
    }
    return 0;
}

bool vCellEngine::IsMouseOnColRowResizeLine(int32_t column, int32_t row, bool ofColumn, int32_t* line)
{
    const uint8_t zone = GetRectBorderZone(detect.mousePoint, detect.hitRect, detect.resizeTolerance);
    detect.onResizeLine = zone;
    // Columns are resized in the header rows, rows in the header columns.
    const bool allowed = ofColumn ? allowColSizing && row < fixYCount : allowRowSizing && column < fixXCount;
    if (!allowed)
        return false;
    const int32_t found = ofColumn ? BorderLine(zone, {2, 5, 7}, {3, 6, 8}, column, fixXCount, colHidden)
                                   : BorderLine(zone, {1, 5, 6}, {4, 7, 8}, row, fixYCount, rowHidden);
    if (found < 0)
        return false;
    if (line)
        *line = found;
    return true;
}
