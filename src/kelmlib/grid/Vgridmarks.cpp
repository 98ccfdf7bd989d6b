// Markings: the drop mark, the sorted header and the drag start kept in markCells, and stepping
// through a named marking's cells.
//
// A marked cell is drawn with its mark through its draw state; showing or hiding a mark redraws the
// cells concerned at once, inside the caller's paint bracket.
#include "kelmlib/grid/Vgrid.h"

namespace {

void RedrawAt(vCellEngine& sheet, const vPoint<int32_t>& cell)
{
    vRect<int32_t> rect;
    sheet.Cell2Rect(cell.x, cell.y, rect);
    sheet.RedrawCell(cell.x, cell.y, rect);
}

} // namespace

void vCellEngine::ShowMCell(MARKINGITEM item, const vPoint<int32_t>& cell)
{
    vPoint<int32_t>& entry = markCells[item];
    if (entry.x == cell.x && entry.y == cell.y)
        return;
    const vPoint<int32_t> before = entry;
    entry = cell;
    if (before.x != -1)
        RedrawAt(*this, before);
    RedrawAt(*this, cell);
}

void vCellEngine::HideMCell(MARKINGITEM item)
{
    vPoint<int32_t>& entry = markCells[item];
    if (entry.x == -1)
        return;
    const vPoint<int32_t> before = entry;
    entry.x = -1;
    RedrawAt(*this, before);
}

void vCellEngine::ReshowMCell(MARKINGITEM item)
{
    const vPoint<int32_t> entry = markCells[item];
    if (entry.x != -1)
        ShowMCell(item, entry);
}

void vCellEngine::GetNextInMarking(vMarkingType* marking, int32_t& column, int32_t& row,
                                   const vBorders& directions, bool wrap)
{
    if (!marking || !directions.Contains(vbsRight))
        return;
    const int32_t c = column, r = row;
    const int32_t count = marking->rects.count;
    for (int32_t i = 0; i < count; ++i) {
        marking->rects.ItemAt(i).NormalizeTo(WorkRect);
        const vRect<int32_t> s = WorkRect;
        // Only a position that was inside this rectangle on entry steps through it.
        if (c < s.left || c > s.right || r < s.top || r > s.bottom)
            continue;
        ++column;
        if (column > s.right) {
            column = s.left;
            ++row;
        }
        if (row > s.bottom) {
            if (wrap) {
                const vRect<int32_t> next = marking->rects.ItemAt(i + 1 < count ? i + 1 : 0).Normalized();
                column = next.left;
                row = next.top;
                return;
            }
            if (i + 1 >= count) {
                column = s.left;
                row = s.bottom + 1;
                return;
            }
            const vRect<int32_t> next = marking->rects.ItemAt(++i).Normalized();
            column = next.left;
            row = next.top;
        }
    }
}
