/*
 * Works out drop positions, colour shifts and a column width from its arguments alone, keeping no
 * state between calls. The point that InsertionPointFor returns is the one CheckNeedInsertionLine
 * compares with a row.
 */
#include "kelmlib/components/Gridpaint.h"

#include <algorithm>
#include <climits>

namespace {

// The magnitude's low byte with the sign of coef.
int ByteShift(int coef)
{
    // 256 gives 0 and -257 gives -1. Widening comes first because negating INT_MIN would overflow
    // an int.
    const int64_t magnitude = (coef < 0 ? -int64_t(coef) : int64_t(coef)) & 0xFF;
    return int(coef < 0 ? -magnitude : magnitude);
}

uint32_t ShiftByte(uint32_t rgb, int shift, int bit)
{
    const int value = int((rgb >> bit) & 0xFF);
    const int moved = std::clamp(value + shift, 0, 255);
    return (rgb & ~(uint32_t(0xFF) << bit)) | (uint32_t(moved) << bit);
}

} // namespace

int InsertionPointFor(int current, int x, int y, int row, int cellTop, int cellBottom)
{
    if (x < insertionMarginWidth)
        return insertionPointMargin;
    const int64_t low = std::min(cellTop, cellBottom);
    const int64_t high = std::max(cellTop, cellBottom);
    if (y < low || y > high)
        return current;
    // With edges 100 and 120, y = 109 is 9 from the top and 11 from the bottom and gives the row;
    // y = 110 ties and gives the next.
    const int64_t toTop = y > cellTop ? int64_t(y) - cellTop : int64_t(cellTop) - y;
    const int64_t toBottom = y > cellBottom ? int64_t(y) - cellBottom : int64_t(cellBottom) - y;
    if (toTop < toBottom)
        return row;
    return row == INT_MAX ? row : row + 1;
}

int CheckNeedInsertionLine(int insertionPoint, int row)
{
    if (insertionPoint == insertionPointMargin)
        return 3;
    if (insertionPoint == row)
        return 1;
    // Point 5 is the bottom edge of row 4 and the top edge of row 5.
    if (int64_t(insertionPoint) == int64_t(row) + 1)
        return 2;
    return 0;
}

uint32_t ShiftRgb(uint32_t rgb, int coef)
{
    const int shift = ByteShift(coef);
    rgb &= 0xFFFFFF;
    for (int bit : {0, 8, 16})
        rgb = ShiftByte(rgb, shift, bit);
    return rgb;
}

uint32_t RowShade(uint32_t areaRgb, int row, bool fixed, int darkenCoef)
{
    if (fixed || darkenCoef == 0 || (row & 1) == 0)
        return areaRgb;
    return ShiftRgb(areaRgb, darkenCoef);
}

uint32_t SelectionTint(uint32_t rowShade, int coef)
{
    return ShiftByte(rowShade, ByteShift(coef), 0);
}

int ClientColumnWidth(int controlWidth, const int* otherWidths, int otherCount, int gridLineWidth)
{
    int64_t room = controlWidth;
    for (int i = 0; i < otherCount; ++i)
        room -= int64_t(otherWidths[i]) + gridLineWidth;
    // A control of 100 with others of 60 and 30 and lines of 1 leaves 8, so 4; an overfull one
    // gives 1.
    room = std::max<int64_t>(room, 5) - 4;
    return int(std::min<int64_t>(room, INT_MAX));
}
