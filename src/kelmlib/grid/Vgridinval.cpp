// Invalidation: after a change only the cells whose look changed are redrawn at once; a moved scroll
// origin asks the host for a full repaint. Also the line redraw behind scrolling by moved pixels and
// the edit configurator's cached views of cells.
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/grid/Vgridlines.h"

#include "platform/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

// The redraw behind ScrollAreaY and ScrollAreaX (Vgridscroll_*.cpp): movePixels says whether the
// painted pixels may be moved (then only the lines that came into view are redrawn).
void GridScrollLines(vCellEngine& sheet, int32_t oldFirst, int32_t newFirst, bool vertical, bool movePixels);

namespace {

int32_t Saturated(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool Hidden(ObjArray<bool>& flags, int32_t index)
{
    return index >= 0 && index < flags.count && flags.ItemAt(index);
}

// The lines from..to that are not hidden.
std::vector<int32_t> ShownLines(ObjArray<bool>& hidden, int32_t from, int32_t to)
{
    std::vector<int32_t> shown;
    for (int64_t i = from; i <= to; ++i)
        if (!Hidden(hidden, int32_t(i)))
            shown.push_back(int32_t(i));
    return shown;
}

void DropMatrix(vCellEngine& sheet)
{
    sheet.updMatrix.Set(0, 0);
    sheet.updCols = sheet.updRows = 0;
}

// The zeroed update matrix over the visible block and the line after it each way. A size that
// cannot be had leaves no matrix: then nothing counts as drawn and the next paint draws everything.
void CreateMatrix(vCellEngine& sheet)
{
    DropMatrix(sheet);
    const vRect<int32_t>& v = sheet.detect.visible;
    const int64_t cols = int64_t(v.right) - v.left + 2, rows = int64_t(v.bottom) - v.top + 2;
    sheet.updBaseCol = sheet.firstCellX;
    sheet.updBaseRow = sheet.firstCellY;
    if (cols <= 0 || rows <= 0 || cols > INT32_MAX / rows)
        return;
    try {
        sheet.updMatrix.Set(long(cols * rows), 0);
    } catch (const std::bad_alloc&) {
        DropMatrix(sheet);
        return;
    }
    sheet.updCols = int32_t(cols);
    sheet.updRows = int32_t(rows);
}

void RequestFullRepaint(vCellEngine& sheet)
{
    sheet.invalidRegions.SetSize(0);
    sheet.invalidRegions.Add({0, 0, sheet.VisualWidth, sheet.VisualHeight});
    sheet.InvalidateAll = true;
}

void AddRectList(vCellEngine& sheet, ObjArray<vRect<int32_t>>& rects)
{
    auto* copy = new ObjArray<vRect<int32_t>>;
    *copy = rects;
    sheet.detect.rectLists.Add(copy);
}

// One pixel table as a full painting pass records it: the fixed lines, then the scrolled lines from
// the origin, each line size + 1 pixels, hidden lines taking none, every line that begins inside the
// area.
void RebuildTable(vArray<CoordCalculator::COORD>& table, int32_t& last, int32_t& largest, int32_t count,
                  int32_t fixedCount, int32_t origin, ObjArray<bool>& hidden, ObjArray<int16_t>& sizes,
                  int64_t edge)
{
    int64_t pos = 0;
    for (int64_t i = 0; i < count && pos < edge; ++i) {
        if (i == fixedCount)
            i = std::max<int64_t>(i, origin);
        if (i >= count)
            break;
        const auto line = int32_t(i);
        if (Hidden(hidden, line))
            continue;
        const int64_t size = line < sizes.count ? std::max<int16_t>(sizes.ItemAt(line), 0) : 0;
        if (int64_t(last) + 1 >= table.count)
            table.Resize(VCheckedCount(int64_t(last) + 128));
        table.data[++last] = {Saturated(pos), Saturated(pos + size), line};
        largest = line;
        pos += size + 1;
    }
}

// Makes the pixel tables describe the present origin without drawing.
void RebuildPixelTables(vCellEngine& sheet)
{
    CoordCalculator& t = sheet.coords;
    t.Reset();
    RebuildTable(t.cols, t.lastCol, t.maxCol, sheet.colCount, sheet.fixXCount, sheet.firstCellX,
                 sheet.colHidden, sheet.colWidths, sheet.VisualWidth);
    RebuildTable(t.rows, t.lastRow, t.maxRow, sheet.rowCount, sheet.fixYCount, sheet.firstCellY,
                 sheet.rowHidden, sheet.rowHeights, sheet.VisualHeight);
}

} // namespace

int32_t GetTypeOfBorder(ObjArray<vRect<int32_t>>& rects, int32_t col, int32_t row)
{
    int32_t type = 0;
    for (int32_t i = 0; i < rects.count; ++i) {
        const vRect<int32_t> r = rects.data[i].Normalized();
        if (col >= r.left && col <= r.right) {
            if (row == r.top)
                type |= 1;
            if (row == r.bottom)
                type |= 8;
        }
        if (row >= r.top && row <= r.bottom) {
            if (col == r.left)
                type |= 2;
            if (col == r.right)
                type |= 4;
        }
    }
    return type;
}

bool vCellEngine::RememberInvalidateObjects()
{
    // A cycle whose direct redraws are not painted over yet keeps its first remembered state.
    if (updMatrix.data && !invalidatePending)
        return false;
    PrevCursorPos = CursorPos;
    prevFirstCellX = firstCellX;
    prevFirstCellY = firstCellY;
    prevSelections.DeleteIndexTables();
    prevSelections = selections;
    return true;
}

void vCellEngine::CheckInvalidating(bool forceFull, bool recreateEdit)
{
    const bool moved = CursorPos.x != PrevCursorPos.x || CursorPos.y != PrevCursorPos.y;
    if (noEditRepaint && recreateEdit && (!inplaceEdit || moved))
        ReCreateEdit(CursorPos.x, CursorPos.y);
    if (editConfigurator)
        editConfigurator->PosChanged(inplaceEdit, this, CursorPos.x, CursorPos.y, PrevCursorPos.x,
                                     PrevCursorPos.y);
    const bool originMoved = firstCellX != prevFirstCellX || firstCellY != prevFirstCellY;
    if (!originMoved && !forceFull) {
        InvalidateAll = false;
        FillInvalidateRects();
        if (editConfigurator)
            editConfigurator->ReloadEdit(this, editCol, editRow);
        return;
    }
    if (originMoved)
        coords.Reset();
    RequestFullRepaint(*this);
}

void vCellEngine::FillInvalidateRects()
{
    bool differ = prevSelections.count != selections.count;
    for (int32_t i = 0; !differ && i < selections.count; ++i)
        differ = !(prevSelections.ItemAt(i) == selections.ItemAt(i));
    if (differ || redrawRects.count > 0) {
        AddRectList(*this, prevSelections);
        AddRectList(*this, selections);
        // The rectangles asked to be redrawn whole are redrawn even where no selection lies.
        if (redrawRects.count > 0)
            AddRectList(*this, redrawRects);
    }
    FillSelectionsDifferences(false, false, true);
    detect.ClearRectLists();
}

void vCellEngine::FillSelectionsDifferences(bool forceLeft, bool forceTop, bool useMatrix)
{
    // The bracket around a change may hold a fresh device context: the next activations select
    // their presets again.
    if (Driver)
        Driver->ActivePen = Driver->ActiveBrush = Driver->ActiveFont = -1;
    PaintCells(false, true, false);
    vRect<int32_t> block = detect.visible;
    // The partly visible line after the last fully visible one belongs to the block.
    if (int64_t(block.right) < int64_t(colCount) - 1)
        ++block.right;
    if (int64_t(block.bottom) < int64_t(rowCount) - 1)
        ++block.bottom;
    const int64_t cols = int64_t(block.right) - block.left + 1, rows = int64_t(block.bottom) - block.top + 1;
    if (cols <= 0 || rows <= 0)
        return;
    std::vector<char> done;
    TMEM rowsDone(-1), colsDone(-1);
    try {
        if (cols > INT32_MAX / rows)
            throw std::bad_alloc();
        done.assign(size_t(cols * rows), 0);
        rowsDone.Set(long(rows), 0);
        colsDone.Set(long(cols), 0);
    } catch (const std::bad_alloc&) {
        // No room to track the block: everything is repainted instead.
        RequestFullRepaint(*this);
        return;
    }
    auto inBlock = [&](int32_t c, int32_t r) {
        return c >= block.left && c <= block.right && r >= block.top && r <= block.bottom;
    };
    auto doneAt = [&](int32_t c, int32_t r) -> char& {
        return done[size_t((int64_t(r) - block.top) * cols + (int64_t(c) - block.left))];
    };
    auto redraw = [&](int32_t c, int32_t r) {
        vRect<int32_t> rect;
        if (Cell2Rect2(c, r, rect))
            RedrawCell(c, r, rect);
        doneAt(c, r) = 1;
    };

    if (useMatrix)
        PreFillUpdMatrix(done.data(), block, int32_t(cols), int32_t(rows), true);

    const bool currentLeft = forceLeft || allowFixedCLProect, currentTop = forceTop || allowFixedCTProect;
    if (CursorPos.x != PrevCursorPos.x || CursorPos.y != PrevCursorPos.y) {
        const int32_t x = CursorPos.x, y = CursorPos.y;
        if (inBlock(x, y)) {
            if (!currentLineHighlight)
                redraw(x, y);
            else
                DrawLineProection(done.data(), y, block);
        }
        if (currentLeft)
            DrawLeftProection(rowsDone, y);
        if (currentTop)
            DrawTopProection(colsDone, x);
        const int32_t px = PrevCursorPos.x, py = PrevCursorPos.y;
        if (px != -1 && py != -1) {
            const bool colShown = !Hidden(colHidden, px), rowShown = !Hidden(rowHidden, py);
            if (inBlock(px, py)) {
                if (!currentLineHighlight) {
                    if (colShown && rowShown)
                        redraw(px, py);
                } else if (rowShown) {
                    DrawLineProection(done.data(), py, block);
                }
            }
            if (currentLeft && rowShown)
                DrawLeftProection(rowsDone, py);
            if (currentTop && colShown)
                DrawTopProection(colsDone, px);
        }
    }

    if (detect.rectLists.count == 0)
        return;
    const bool selectionLeft = forceLeft || allowFixedLProect, selectionTop = forceTop || allowFixedTProect;
    const std::vector<int32_t> shownCols = ShownLines(colHidden, block.left, block.right);
    const std::vector<int32_t> shownRows = ShownLines(rowHidden, block.top, block.bottom);
    for (int32_t i = 0; i < detect.rectLists.count; ++i) {
        ObjArray<vRect<int32_t>>* list = detect.rectLists.data[i];
        if (!list || list->count == 0)
            continue;
        for (int32_t c : shownCols)
            for (int32_t r : shownRows)
                if (IsInRects(c, r, *list) && !doneAt(c, r))
                    redraw(c, r);
        // The headers of every shown line a rectangle touches, also when its cells lie out of view:
        // a header's look follows the selections of its whole line.
        for (int32_t k = 0; k < list->count; ++k) {
            const vRect<int32_t> n = list->data[k].Normalized();
            if (selectionLeft)
                for (int32_t r : shownRows)
                    if (r >= n.top && r <= n.bottom)
                        DrawLeftProection(rowsDone, r);
            if (selectionTop)
                for (int32_t c : shownCols)
                    if (c >= n.left && c <= n.right)
                        DrawTopProection(colsDone, c);
        }
    }
}

// Marks the cells that keep their look: selected before and after with the same border type, and
// not asked to be redrawn whole. Every other cell of the lists is redrawn.
void vCellEngine::PreFillUpdMatrix(char* done, vRect<int32_t>& block, int32_t cols, int32_t rows,
                                   bool clearPrev)
{
    if (!done || cols <= 0 || rows <= 0)
        return;
    std::fill(done, done + size_t(int64_t(cols) * rows), char(0));
    const std::vector<int32_t> shownCols =
        ShownLines(colHidden, block.left, Saturated(int64_t(block.left) + cols - 1));
    const std::vector<int32_t> shownRows =
        ShownLines(rowHidden, block.top, Saturated(int64_t(block.top) + rows - 1));
    for (int32_t r : shownRows)
        for (int32_t c : shownCols) {
            if (!IsInRects(c, r, prevSelections) || !IsInRects(c, r, selections) ||
                IsInRects(c, r, redrawRects))
                continue;
            if (GetTypeOfBorder(prevSelections, c, r) != GetTypeOfBorder(selections, c, r))
                continue;
            done[size_t((int64_t(r) - block.top) * cols + (int64_t(c) - block.left))] = 1;
        }
    if (clearPrev)
        redrawRects.SetSize(0);
}

void vCellEngine::RedrawCell(int32_t col, int32_t row, vRect<int32_t>& rect)
{
    if (const unsigned char* drawn = vgridgeom::MatrixByte(*this, col, row); drawn && *drawn)
        return;
    // A cell that begins past the last painted pixel lies where a paint fills the area outside the
    // cells: it is not drawn here either.
    if (rect.left > detect.maxPainted.x || rect.top > detect.maxPainted.y)
        return;
    DrawCellOwn(col, row, rect, -2, nullptr, false);
    if (col < fixXCount || row < fixYCount)
        return;
    if (!updMatrix.data)
        CreateMatrix(*this);
    if (unsigned char* drawn = vgridgeom::MatrixByte(*this, col, row); drawn && *drawn < 0xFF)
        ++*drawn;
}

void vCellEngine::CreateRectOfCache(vRect<int32_t>& cellRange, bool flag)
{
    const vRect<int32_t> range = cellRange.Normalized();
    const int64_t right = std::min<int64_t>(range.right, int64_t(colCount) - 1);
    const int64_t bottom = std::min<int64_t>(range.bottom, int64_t(rowCount) - 1);
    for (int64_t c = std::max(range.left, 0); c <= right; ++c)
        for (int64_t r = std::max(range.top, 0); r <= bottom; ++r) {
            vRect<int32_t> rect;
            Cell2Rect3(int32_t(c), int32_t(r), rect);
            detect.cachePointsValid = true;
            detect.cacheRectValid = flag;
            ShowThruEditConfigurator(int32_t(c), int32_t(r), rect, nullptr, &detect);
            detect.cachePointsValid = detect.cacheRectValid = false;
        }
}

void vCellEngine::CreatePointsOfCache(vArray<vPoint<int32_t>>& cellList, bool flag)
{
    vGridPaintBracket bracket(*this);
    for (int32_t i = 0; i < cellList.count; ++i) {
        const vPoint<int32_t> cell = cellList.data[i];
        vRect<int32_t> rect;
        Cell2Rect3(cell.x, cell.y, rect);
        detect.cachePointsValid = true;
        detect.cacheRectValid = flag;
        ShowThruEditConfigurator(cell.x, cell.y, rect, nullptr, &detect);
        detect.cachePointsValid = detect.cacheRectValid = false;
    }
}

void vCellEngine::UpdateRectsOfCache(const ObjArray<vRect<int32_t>>& rects, bool)
{
    vGridPaintBracket bracket(*this);
    // The caller's list stays as it was; the ranges are clipped in a copy.
    ObjArray<vRect<int32_t>> ranges;
    ranges = rects;
    ShrinkSelectionSizes(ranges, colCount, rowCount);
    for (int32_t i = 0; i < ranges.count; ++i) {
        vRect<int32_t> range = ranges.data[i].Normalized();
        CreateRectOfCache(range, false);
    }
}

void GridScrollLines(vCellEngine& sheet, int32_t oldFirst, int32_t newFirst, bool vertical, bool movePixels)
{
    const int64_t dir = newFirst < oldFirst ? 1 : -1;
    const int32_t low = std::min(oldFirst, newFirst), high = std::max(oldFirst, newFirst);
    const int64_t fixedSize = vertical ? sheet.CalcRowHeights(0, sheet.fixYCount - 1, false)
                                       : sheet.CalcColWidths(0, sheet.fixXCount - 1, false);
    const int64_t dist = high == low ? 0
                         : vertical  ? sheet.CalcRowHeights(low, high - 1, false)
                                     : sheet.CalcColWidths(low, high - 1, false);
    const vRect<int32_t> before = sheet.detect.visible;
    const int64_t extent = vertical ? sheet.VisualHeight : sheet.VisualWidth;
    const int64_t moveFrom = dir > 0 ? fixedSize : fixedSize + dist;
    const int64_t moveTo = dir > 0 ? extent - dist : extent;

    // Marks of the old positions say nothing about the new ones.
    DropMatrix(sheet);
    sheet.PaintCells(false, true, false);
    RebuildPixelTables(sheet);

    bool pixelsKept = dist == 0;
    if (movePixels && dist > 0 && moveTo > moveFrom && sheet.Driver) {
        platform::Gdi& gdi = platform::GdiSeam.Current();
        void* window = sheet.Driver->GetWinHandle();
        if (void* dc = window ? gdi.WindowDC(window) : nullptr) {
            const vRect<int32_t> area =
                vertical ? vRect<int32_t>{0, Saturated(moveFrom), sheet.VisualWidth, Saturated(moveTo)}
                         : vRect<int32_t>{Saturated(moveFrom), 0, Saturated(moveTo), sheet.VisualHeight};
            const int32_t shift = Saturated(dir * dist);
            sheet.MoveAreaThroughCache(dc, vertical ? 0 : shift, vertical ? shift : 0, area);
            gdi.ReleaseWindowDC(window, dc);
            pixelsKept = true;
        }
    }

    // The lines that came into view; every shown line when the pixels stayed where they were.
    const vRect<int32_t>& now = sheet.detect.visible;
    const int64_t shown = vertical ? int64_t(now.bottom) - now.top + 1 : int64_t(now.right) - now.left + 1;
    int64_t first = newFirst, last = int64_t(newFirst) + shown;
    if (pixelsKept && dir > 0)
        last = int64_t(oldFirst) - 1;
    else if (pixelsKept)
        first = int64_t(vertical ? before.bottom : before.right) + 1;
    last = std::min<int64_t>(last, int64_t(vertical ? sheet.rowCount : sheet.colCount) - 1);
    const int64_t acrossFirst = vertical ? sheet.fixXCount : sheet.fixYCount;
    const int64_t acrossLast = int64_t(vertical ? before.right : before.bottom) + 1;

    sheet.detect.ClearRectLists();
    ObjArray<vRect<int32_t>> lines;
    if (first <= last && acrossFirst <= acrossLast) {
        const vRect<int32_t> span{Saturated(acrossFirst), Saturated(first), Saturated(acrossLast),
                                  Saturated(last)};
        lines.Add(vertical ? span : vRect<int32_t>{span.top, span.left, span.bottom, span.right});
    }
    AddRectList(sheet, lines);
    AddRectList(sheet, sheet.prevSelections);
    AddRectList(sheet, sheet.selections);
    sheet.FillSelectionsDifferences(vertical, !vertical, false);
    sheet.PaintOutCellFone(INT32_MAX, INT32_MAX);
    sheet.detect.ClearRectLists();
}

unsigned char* vgridgeom::MatrixByte(vCellEngine& sheet, int32_t col, int32_t row)
{
    if (!sheet.updMatrix.data || sheet.updMatrix.size <= 0)
        return nullptr;
    const int64_t c = int64_t(col) - sheet.updBaseCol, r = int64_t(row) - sheet.updBaseRow;
    if (c < 0 || r < 0 || c >= sheet.updCols || r >= sheet.updRows)
        return nullptr;
    const int64_t at = r * sheet.updCols + c;
    return at < sheet.updMatrix.size ? sheet.updMatrix.data + at : nullptr;
}
