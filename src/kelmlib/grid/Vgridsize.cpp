// Automatic sizing of columns and rows, the size setters and the totals of widths and heights.
//
// Every size written goes into the 16-bit fields as 0 to 32,767, whatever it was computed from, so
// a size never wraps to a negative one; totals are summed in 64 bits and clamped to 32.
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/grid/Vgridlines.h"

#include <cstdint>

// Entries of the size and hidden-flag arrays by logical index (Vgridgeom.cpp); null outside them.

namespace {

int16_t SizeValue(int64_t size)
{
    return int16_t(size < 0 ? 0 : size > 32767 ? 32767 : size);
}

// A stored size read as a size: a negative one counts as 0, a line outside the array has none.
int32_t SizeOf(ObjArray<int16_t>& sizes, int32_t line)
{
    const int16_t* size = vgridgeom::LineSize(sizes, line);
    return size ? SizeValue(*size) : 0;
}

void StoreSize(ObjArray<int16_t>& sizes, int32_t line, int64_t size)
{
    if (int16_t* stored = vgridgeom::LineSize(sizes, line))
        *stored = SizeValue(size);
}

// The limit a measure outside lo..hi is given instead.
int64_t WithinLimits(int64_t measure, int32_t lo, int32_t hi)
{
    return measure < lo ? lo : measure > hi ? hi : measure;
}

// Sizes plus one grid line each of the lines from..to that exist and count.
int32_t Total(ObjArray<int16_t>& sizes, ObjArray<bool>& hidden, int32_t count, int32_t from, int32_t to,
              bool includeHidden)
{
    int64_t total = 0;
    for (int32_t i = from < 0 ? 0 : from; i <= to && i < count; ++i)
        if (includeHidden || !vgridgeom::HiddenAt(hidden, i))
            total += int64_t(SizeOf(sizes, i)) + 1;
    return total > INT32_MAX ? INT32_MAX : int32_t(total);
}

void StoreRange(ObjArray<int16_t>& sizes, int32_t count, int32_t from, int32_t to, int32_t size)
{
    for (int32_t i = from < 0 ? 0 : from; i <= to && i < count; ++i)
        StoreSize(sizes, i, size);
}

void StoreDefault(ObjArray<int16_t>& sizes, int16_t size, int32_t from, int32_t to)
{
    const int16_t value = SizeValue(size);
    sizes.SetClearingValueCopy(value);
    for (int32_t i = from < 0 ? 0 : from; i < to && i < sizes.count; ++i)
        sizes.data[i] = value;
}

} // namespace

void vCellEngine::MeasureCellValue(int32_t col, int32_t row, bool adjust, bool, bool shrinkHeight,
                                   const vRect<int32_t>& limits, int32_t objectIndex)
{
    CheckFirstCell(true);
    Cell2Rect(col, row, WorkRect);
    // An empty state: every cell, fixed ones too, is measured in the ordinary text font.
    vCellState none;
    DrawCellOwn(col, row, WorkRect, objectIndex, &none, true);
    if (!adjust)
        return;
    const vPoint<int32_t> need = detect.measure;
    if (detect.measureTmp < need.x)
        detect.measureTmp = need.x;
    if (SizeOf(colWidths, col) < need.x)
        StoreSize(colWidths, col, WithinLimits(need.x, limits.left, limits.right));
    if (SizeOf(rowHeights, row) < need.y)
        StoreSize(rowHeights, row, WithinLimits(need.y, limits.top, limits.bottom));
    else if (shrinkHeight)
        StoreSize(rowHeights, row, need.y > limits.top ? need.y : limits.top);
}

void vCellEngine::DoAutocorrectCellsSize()
{
    vGridPaintBracket bracket(*this);
    for (int32_t i = 0; i < objects.Index.count; ++i) {
        const vCellObject* o = objects.Index.data[i];
        if (o && (o->autoGrowSize || o->minimizeW || o->minimizeH))
            MeasureCellValue(o->rect.left, o->rect.top, o->autoGrowSize, o->minimizeW, o->minimizeH,
                             vCellSizeLimits, i);
    }
    if (autoResizeLastColumn)
        ResizeLastColumn();
}

void vCellEngine::AutocorrectCellsSizeInRange(const vRect<int32_t>& cellRange, bool fitWidth,
                                              bool shrinkHeight)
{
    vGridPaintBracket bracket(*this);
    const vRect<int32_t> cells = cellRange.Normalized();
    const vRect<int32_t>& limits = vCellSizeLimits;
    for (int32_t c = cells.left < 0 ? 0 : cells.left; c <= cells.right && c < colCount; ++c) {
        // Fitting starts from the minimum width, so a column of empty cells keeps that width.
        detect.measureTmp = limits.left;
        for (int32_t r = cells.top < 0 ? 0 : cells.top; r <= cells.bottom && r < rowCount; ++r)
            MeasureCellValue(c, r, true, fitWidth, shrinkHeight, limits, -2);
        if (fitWidth)
            StoreSize(colWidths, c, WithinLimits(detect.measureTmp, limits.left, limits.right));
    }
}

void vCellEngine::ResizeLastColumn()
{
    if (colCount - 1 < fixXCount)
        return;
    const int32_t total = CalcColWidths(fixXCount, colCount - 1, false);
    if (total >= VisualWidth)
        return;
    int32_t last = colCount - 1;
    while (last >= fixXCount && vgridgeom::HiddenAt(colHidden, last))
        --last;
    if (last < fixXCount)
        return;
    const int16_t width = SizeValue(int64_t(SizeOf(colWidths, last)) + VisualWidth - total);
    StoreSize(colWidths, last, width);
    if (inplaceEdit && editCol == last)
        inplaceEdit->SetVisualSize(width + 1, inplaceEdit->VisualHeight);
}

int32_t vCellEngine::CalcColWidths(int32_t from, int32_t to, bool includeHidden)
{
    return Total(colWidths, colHidden, colCount, from, to, includeHidden);
}

int32_t vCellEngine::CalcRowHeights(int32_t from, int32_t to, bool includeHidden)
{
    return Total(rowHeights, rowHidden, rowCount, from, to, includeHidden);
}

void vCellEngine::ChangeColsWidth(int32_t width, int32_t from, int32_t to)
{
    if (from != -1 && to != -1) {
        StoreRange(colWidths, colCount, from, to, width);
        return;
    }
    for (int32_t i = 0; i < selections.count; ++i) {
        const vRect<int32_t> s = selections.data[i].Normalized();
        StoreRange(colWidths, colCount, s.left, s.right, width);
    }
}

void vCellEngine::ChangeRowsHeight(int32_t height, int32_t from, int32_t to)
{
    if (from == -1 || to == -1)
        from = fixYCount, to = rowCount - 1;
    StoreRange(rowHeights, rowCount, from, to, height);
}

void vCellEngine::SetDefaultCellW(int16_t width, int32_t from, int32_t to)
{
    StoreDefault(colWidths, width, from, to);
}

void vCellEngine::SetDefaultCellH(int16_t height, int32_t from, int32_t to)
{
    StoreDefault(rowHeights, height, from, to);
}
