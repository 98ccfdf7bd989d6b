// The sheet's selection model: the selection rectangles, the anchor and the current cell.
//
// A rectangle of cells holds its first and last column and row, all inclusive. The active rectangle
// (the last one) is stored with the anchor corner first and the moving corner second, so it may be
// reversed; whatever compares coordinates works on a normalised copy. None of these operations
// repaints or notifies: their callers do.
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/grid/Vgridlines.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

using vgridgeom::Clamp32;

namespace {

// The last rectangle of a list; an empty list first gets one rectangle of zeros.
vRect<int32_t>& LastRect(ObjArray<vRect<int32_t>>& list)
{
    if (list.count == 0)
        list.Add(vRect<int32_t>{});
    return list.data[list.count - 1];
}

void Clear(ObjArray<vRect<int32_t>>& list)
{
    if (list.count > 0)
        list.Remove(0, list.count);
}

void SetOnly(ObjArray<vRect<int32_t>>& list, const vRect<int32_t>& rect)
{
    Clear(list);
    list.Add(rect);
}

// The rectangle spans every data row (column) of the sheet, read as it is stored.
bool SpansAllRows(const vCellEngine& s, const vRect<int32_t>& r)
{
    return r.top == s.fixYCount && int64_t(r.bottom) == int64_t(s.rowCount) - 1;
}

bool SpansAllCols(const vCellEngine& s, const vRect<int32_t>& r)
{
    return r.left == s.fixXCount && int64_t(r.right) == int64_t(s.colCount) - 1;
}

// A run of lines, both ends included.
struct Span {
    int32_t first, last;
};

// The first and the last line of a rectangle along the rows (columns false) or the columns.
int32_t& First(vRect<int32_t>& r, bool columns)
{
    return columns ? r.left : r.top;
}

int32_t& Last(vRect<int32_t>& r, bool columns)
{
    return columns ? r.right : r.bottom;
}

// Cuts the lines of the band out of the first rectangle whose lines (either order) hold the band's
// first line: the parts before and after the band stay when they hold a line. A band that no
// rectangle crosses is added. With normalize the list and the band are normalised first.
void BreakBand(ObjArray<vRect<int32_t>>& list, vRect<int32_t>& band, bool removeSplit, bool normalize,
               bool columns)
{
    if (normalize) {
        for (int32_t i = 0; i < list.count; ++i)
            list.data[i].NormalizeTo(list.data[i]);
        band.NormalizeTo(band);
    }
    const int32_t from = First(band, columns), to = Last(band, columns);
    for (int32_t i = 0; i < list.count; ++i) {
        vRect<int32_t> s = list.data[i];
        const int32_t lo = std::min(First(s, columns), Last(s, columns));
        const int32_t hi = std::max(First(s, columns), Last(s, columns));
        if (from < lo || from > hi)
            continue;
        if (int64_t(from) - 1 >= lo) {
            First(s, columns) = lo;
            Last(s, columns) = from - 1;
            list.Add(s);
        }
        if (int64_t(to) + 1 <= hi) {
            First(s, columns) = to + 1;
            Last(s, columns) = hi;
            list.Add(s);
        }
        if (removeSplit)
            list.Remove(i, 1);
        return;
    }
    list.Add(band);
}

// Line intervals merged where they overlap or touch, in ascending order.
std::vector<Span> Merged(std::vector<Span> spans)
{
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.first < b.first; });
    std::vector<Span> merged;
    for (const Span& p : spans) {
        if (!merged.empty() && int64_t(p.first) <= int64_t(merged.back().last) + 1)
            merged.back().last = std::max(merged.back().last, p.last);
        else
            merged.push_back(p);
    }
    return merged;
}

// The row count the cell store gives: its longest column; a sheet without columns keeps its rows.
int32_t RowsOfStore(vCellEngine& s)
{
    return s.cells.rows.count > 0 ? s.cells.GetMaxColCount() : s.rowCount;
}

} // namespace

void vCellEngine::MoveSelectionEnd(const vPoint<int32_t>& cell)
{
    if (!allowSelect)
        return;
    // The cell may be the current cell itself, which changes below.
    const vPoint<int32_t> to = cell;
    if (mouseInFixedCols || mouseInFixedRows) {
        if (allowFixedSelect) {
            vRect<int32_t>& r = LastRect(selections);
            if (mouseInFixedCols) {
                // Whole rows, from the anchor row with multiple selection.
                r.left = fixXCount;
                r.right = Clamp32(int64_t(colCount) - 1);
                r.bottom = to.y;
                r.top = allowMultiSelect ? anchorRow : to.y;
                CursorPos.y = to.y;
            } else {
                r.top = fixYCount;
                r.bottom = Clamp32(int64_t(rowCount) - 1);
                r.right = to.x;
                r.left = allowMultiSelect ? anchorCol : to.x;
                CursorPos.x = to.x;
            }
        }
    } else {
        if (allowMoveSelectionWithMouseDown) {
            if (lineSelect) {
                vRect<int32_t> r = LastRect(selections);
                r.left = fixXCount;
                r.right = Clamp32(int64_t(colCount) - 1);
                r.bottom = to.y;
                r.top = allowMultiSelect ? anchorRow : to.y;
                SetOnly(selections, r);
            } else {
                vRect<int32_t>& r = LastRect(selections);
                r = {anchorCol, anchorRow, to.x, to.y};
                for (int32_t* c : {&r.left, &r.right})
                    if (*c < fixXCount)
                        *c = firstCellX;
                for (int32_t* row : {&r.top, &r.bottom})
                    if (*row < fixYCount)
                        *row = firstCellY;
            }
        }
        CursorPos = to;
    }
    if (CursorPos.x < fixXCount)
        CursorPos.x = fixXCount;
    if (CursorPos.y < fixYCount)
        CursorPos.y = fixYCount;
}

void vCellEngine::SelectAll(bool toggle, bool withFixed)
{
    const vRect<int32_t> target{withFixed ? 0 : fixXCount, withFixed ? 0 : fixYCount,
                                Clamp32(int64_t(colCount) - 1), Clamp32(int64_t(rowCount) - 1)};
    if (toggle)
        for (int32_t i = 0; i < selections.count; ++i)
            if (selections.data[i] == target) {
                Clear(selections);
                return;
            }
    SetOnly(selections, target);
}

void vCellEngine::SelectFocusCell()
{
    SetOnly(selections, {CursorPos.x, CursorPos.y, CursorPos.x, CursorPos.y});
}

void vCellEngine::PointizeSelection(vBorderSet corner, vPoint<int32_t>* newCurrent)
{
    vRect<int32_t> r = LastRect(selections);
    if (lineSelect) {
        r.bottom = r.top;
        r.left = fixXCount;
        r.right = Clamp32(int64_t(colCount) - 1);
        SetOnly(selections, r);
        CursorPos = newCurrent ? *newCurrent : vPoint<int32_t>{firstCellX, r.top};
        return;
    }
    const bool allRows = SpansAllRows(*this, r), allCols = SpansAllCols(*this, r);
    // Corners 5 top-left, 6 top-right, 7 bottom-left, 8 bottom-right; other values change nothing.
    const uint8_t c = uint8_t(corner);
    if (c >= 5 && c <= 8) {
        const bool right = c == 6 || c == 8, bottom = c == 7 || c == 8;
        r.left = r.right = right ? r.right : r.left;
        r.top = r.bottom = bottom ? r.bottom : r.top;
    }
    // A whole-column or whole-row selection keeps its extent in that direction.
    if (allRows) {
        r.top = fixYCount;
        r.bottom = Clamp32(int64_t(rowCount) - 1);
    } else {
        CursorPos.y = r.bottom;
    }
    if (allCols) {
        r.left = fixXCount;
        r.right = Clamp32(int64_t(colCount) - 1);
    } else {
        CursorPos.x = r.right;
    }
    SetOnly(selections, r);
}

void vCellEngine::BreakSelection(ObjArray<vRect<int32_t>>& list, vRect<int32_t>& band, bool removeSplit,
                                 bool normalize)
{
    BreakBand(list, band, removeSplit, normalize, false);
}

void vCellEngine::BreakSelectionVert(ObjArray<vRect<int32_t>>& list, vRect<int32_t>& band, bool removeSplit,
                                     bool normalize)
{
    BreakBand(list, band, removeSplit, normalize, true);
}

bool vCellEngine::IsInSelection(vPoint<int32_t>& cell)
{
    for (int32_t i = 0; i < selections.count; ++i)
        if (selections.data[i].Normalized().Contains(cell.x, cell.y))
            return true;
    return false;
}

void vCellEngine::Normalize(ObjArray<vRect<int32_t>>& list)
{
    for (int32_t i = 0; i < list.count; ++i)
        list.data[i].NormalizeTo(list.data[i]);
}

void vCellEngine::GetUpLeftOfSelectionTo(int32_t& col, int32_t& row, ObjArray<vRect<int32_t>>& list)
{
    col = colCount;
    row = rowCount;
    for (int32_t i = 0; i < list.count; ++i) {
        const vRect<int32_t> r = list.data[i].Normalized();
        col = std::min(col, r.left);
        row = std::min(row, r.top);
    }
}

void vCellEngine::MoveUpLeftOfSelectionTo(int32_t col, int32_t row, ObjArray<vRect<int32_t>>& list)
{
    int32_t left, top;
    GetUpLeftOfSelectionTo(left, top, list);
    const int64_t dx = int64_t(col) - left, dy = int64_t(row) - top;
    for (int32_t i = 0; i < list.count; ++i) {
        vRect<int32_t>& r = list.data[i];
        r.left = Clamp32(r.left + dx);
        r.right = Clamp32(r.right + dx);
        r.top = Clamp32(r.top + dy);
        r.bottom = Clamp32(r.bottom + dy);
    }
}

void vCellEngine::CheckSelectionsBounds()
{
    const int32_t lastCol = Clamp32(int64_t(colCount) - 1), lastRow = Clamp32(int64_t(rowCount) - 1);
    int32_t i = 0;
    while (i < selections.count) {
        vRect<int32_t>& r = selections.data[i];
        if (r == vRect<int32_t>{}) {
            selections.Remove(i, 1);
            continue;
        }
        for (int32_t* c : {&r.left, &r.right}) {
            if (*c < fixXCount)
                *c = firstCellX;
            if (*c > lastCol)
                *c = lastCol;
        }
        for (int32_t* row : {&r.top, &r.bottom}) {
            if (*row < fixYCount)
                *row = firstCellY;
            if (*row > lastRow)
                *row = lastRow;
        }
        ++i;
    }
}

void vCellEngine::CorrectCurrentPos()
{
    // Raising first: a sheet without data columns ends on its last column.
    if (CursorPos.x < fixXCount)
        CursorPos.x = fixXCount;
    if (CursorPos.x > colCount - 1)
        CursorPos.x = Clamp32(int64_t(colCount) - 1);
    if (CursorPos.y < fixYCount)
        CursorPos.y = fixYCount;
    if (CursorPos.y > rowCount - 1)
        CursorPos.y = Clamp32(int64_t(rowCount) - 1);
    // A hidden line: the next shown one after it, else the nearest shown data line before it.
    if (vgridgeom::HiddenAt(rowHidden, CursorPos.y)) {
        const int32_t next = FindNextVisibleRow(CursorPos.y, false);
        CursorPos.y = next != CursorPos.y ? next : FindNextVisibleRow(CursorPos.y, true);
    }
    if (vgridgeom::HiddenAt(colHidden, CursorPos.x)) {
        const int32_t next = FindNextVisibleCol(CursorPos.x, false);
        CursorPos.x = next != CursorPos.x ? next : FindNextVisibleCol(CursorPos.x, true);
    }
}

void vCellEngine::ClearAtSelection(const kl& value)
{
    // A copy: the value may be one of the cells written.
    const kl text(value);
    for (int32_t i = 0; i < selections.count; ++i) {
        vRect<int32_t> r = selections.data[i].Normalized();
        // The rows stay inside the sheet, so a column never grows past it.
        r.bottom = std::min<int64_t>(r.bottom, int64_t(rowCount) - 1);
        if (r.bottom < r.top || r.right < 0 || r.bottom < 0)
            continue;
        const int64_t cols = int64_t(r.right) - r.left + 1, rows = int64_t(r.bottom) - r.top + 1;
        // The store's outer level holds the columns, its inner level the rows.
        cells.FillRect(r.left, r.top, text, Clamp32(rows), Clamp32(cols));
    }
}

void vCellEngine::DelSelection(bool rows)
{
    rowCount = RowsOfStore(*this);
    // The lines of all rectangles merged first, so that each is deleted once, then all of them in one
    // pass over each array.
    std::vector<Span> spans;
    const int64_t limit = rows ? rowCount : colCount;
    for (int32_t i = 0; i < selections.count; ++i) {
        const vRect<int32_t> r = selections.data[i].Normalized();
        const int64_t first = std::max<int64_t>(rows ? r.top : r.left, 0);
        const int64_t last = std::min<int64_t>(rows ? r.bottom : r.right, limit - 1);
        if (first <= last)
            spans.push_back({int32_t(first), int32_t(last)});
    }
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (const Span& span : Merged(std::move(spans)))
        runs.emplace_back(span.first, span.last);
    DeleteLineRuns(rows, runs);
    rowCount = RowsOfStore(*this);
}
