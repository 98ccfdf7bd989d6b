// The painting passes: the walk over the shown cells that draws them and records the pixel tables,
// and what is drawn after the cells (the area outside them, the outlines, the editor).
//
// A pass that draws runs only with an informed object and a driver; without them the same walk
// still records the pixel tables and the visible range, so hit testing and scrolling work on a
// sheet that has no host yet.
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/grid/Vgridlines.h"

#include <cstdint>

// The line readers of Vgridgeom.cpp.

using namespace vgridgeom;

namespace {

constexpr int32_t noLimit = 0x7FFFFFFF;

void ResetPresets(vDisplayDriver<TCanvas>& driver)
{
    driver.ActivePen = driver.ActiveBrush = driver.ActiveFont = -1;
}

// Appends an entry to a pixel table; the table grows 128 entries at a time and never shrinks.
void Record(vArray<CoordCalculator::COORD>& table, int32_t& last, int64_t start, int64_t end, int32_t index)
{
    const int32_t at = last + 1;
    if (at >= table.count)
        table.SetSize(VCheckedCount(int64_t(at) + 128));
    table.data[at] = {Clamp32(start), Clamp32(end), index};
    last = at;
}

} // namespace

void vCellEngine::PaintCells(bool hitTest, bool calcOnly, bool skipFixed)
{
    vGridPaintBracket bracket(*this);
    if (Driver && InformedObject)
        ResetPresets(*Driver);
    CheckFirstCell(true);
    vRect<int32_t> area{0, 0, VisualWidth, VisualHeight};
    // A hit test records nothing, so it leaves the tables of the last full pass as they are.
    const bool full = !hitTest && !calcOnly;
    if (full)
        coords.Reset();
    if (hitTest)
        detect.painted = false;
    if (!skipFixed) {
        PaintSub(0, 0, area, true, hitTest, calcOnly);
        if (hitTest && detect.painted)
            return;
    }
    // The scrolled area ends on the last pixel of the sheet's area (inclusive, see PaintSub).
    vRect<int32_t> first;
    Cell2Rect(firstCellX, firstCellY, first);
    area = {first.left, first.top, VisualWidth - 1, VisualHeight - 1};
    if (area.left <= area.right && area.top <= area.bottom) {
        detect.maxPainted = {0, 0};
        PaintSub(firstCellX, firstCellY, area, false, hitTest, calcOnly);
    }
    if (full) {
        updMatrix.Set(0, -1);
        updCols = updRows = 0;
        invalidatePending = false;
    }
}

void vCellEngine::PaintSub(int32_t fromCol, int32_t fromRow, const vRect<int32_t>& area, bool fixedPass,
                           bool hitTest, bool calcOnly)
{
    const bool full = !hitTest && !calcOnly;
    const bool draw = full && InformedObject && Driver;
    CELLDETECT& d = detect;
    if (calcOnly) {
        d.visible.left = fromCol;
        d.visible.top = fromRow;
    }
    d.maxPainted = {0, 0};
    d.lastRowPart = -1;
    const int32_t originX = firstCellX > fixXCount ? firstCellX : fixXCount;
    const int32_t originY = firstCellY > fixYCount ? firstCellY : fixYCount;
    const vPoint<int32_t> mouse = d.mousePoint;
    // The fixed pass's area ends before its right and bottom, the scrolled pass's on them: a cell is
    // fully visible when it ends before that last pixel, but every line that begins inside the
    // sheet's area is painted by both passes alike. (A column beginning on the last pixel would
    // otherwise show in the fixed rows and be filled over beside them, and be redrawn from the
    // tables after a change.)
    const int64_t endX = fixedPass ? area.right : int64_t(area.right) + 1;
    const int64_t endY = fixedPass ? area.bottom : int64_t(area.bottom) + 1;
    bool firstCell = true;
    int64_t top = area.top;
    for (int32_t row = fromRow;
         top < endY && row < rowCount && (row < fixYCount || fixXCount != 0 || !fixedPass); ++row) {
        if (row == fixYCount && (row = originY) >= rowCount)
            break;
        if (row > d.paintLimitRow)
            break;
        if (HiddenAt(rowHidden, row))
            continue;
        const int64_t bottom = top + SizeOf(rowHeights, row);
        int64_t left = area.left;
        for (int32_t col = fromCol; left < endX && (!fixedPass || col < fixXCount || row < fixYCount) &&
                                    col < colCount && col <= d.paintLimitCol;
             ++col) {
            if (col == fixXCount && ((col = originX) >= colCount || col > d.paintLimitCol))
                break;
            if (HiddenAt(colHidden, col))
                continue;
            const int64_t right = left + SizeOf(colWidths, col);
            vRect<int32_t> cell{Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
            if (hitTest) {
                const bool inColumn = left <= mouse.x && mouse.x <= right;
                const bool inRow = top <= mouse.y && mouse.y <= bottom;
                if (inColumn && inRow) {
                    d.painted = true;
                    d.hitRect = cell;
                    d.hitCol = col;
                    d.hitRow = row;
                    d.hitOffset = {Clamp32(mouse.x - left), Clamp32(mouse.y - top)};
                    return;
                }
                if (inColumn)
                    d.hitCol = col;
                if (inRow)
                    d.hitRow = row;
                left = right + 1;
                continue;
            }
            const unsigned char* drawnBefore = draw ? MatrixByte(*this, col, row) : nullptr;
            if (draw && !(drawnBefore && *drawnBefore)) {
                vRect<int32_t> drawn = cell;
                DrawCellOwn(col, row, drawn, -2, nullptr, false);
            }
            if (full && col > coords.maxCol) {
                coords.maxCol = col;
                Record(coords.cols, coords.lastCol, left, right, col);
            }
            if (full && row > coords.maxRow) {
                coords.maxRow = row;
                Record(coords.rows, coords.lastRow, top, bottom, row);
            }
            if (right > d.maxPainted.x) {
                d.maxPainted.x = cell.right;
                d.maxCellPos.x = cell.left;
                if (right < area.right)
                    d.visible.right = col;
            }
            if (bottom > d.maxPainted.y) {
                d.maxPainted.y = cell.bottom;
                d.maxCellPos.y = cell.top;
                if (bottom < area.bottom)
                    d.visible.bottom = row;
                else
                    d.lastRowPart = Clamp32(area.bottom - top);
            }
            if (firstCell)
                d.firstCellPos = {cell.left, cell.top};
            firstCell = false;
            left = right + 1;
        }
        top = bottom + 1;
    }
    if (d.visible.right < d.visible.left)
        d.visible.right = d.visible.left;
    if (d.visible.bottom < d.visible.top)
        d.visible.bottom = d.visible.top;
}

void vCellEngine::AfterPaintCells()
{
    PaintAfter(true);
    if (inplaceEdit && !noEditRepaint)
        inplaceEdit->DoPaint();
    if (colMoving || rowMoving)
        ReshowMCell(miDropMark);
    if (editConfigurator)
        editConfigurator->ReloadEdit(this, editCol, editRow);
}

void vCellEngine::PaintAfter(bool paintOutside)
{
    if (paintOutside)
        PaintOutCellFone(noLimit, noLimit);
    const bool draw = InformedObject && Driver;
    if (draw) {
        Driver->ActivateBrush(9);
        Driver->ActivatePen(9);
    }
    PaintCells(false, true, false);
    if (!draw)
        return;
    Driver->RemoveClippings(false);
    if (drawOutlines)
        for (int32_t i = 0; i < copyRects.count; ++i)
            PaintOutLine(copyRects.data[i]);
    Driver->ActivatePen(2);
}

void vCellEngine::PaintOutCellFone(int32_t width, int32_t height)
{
    if (!InformedObject || !Driver)
        return;
    if (width == noLimit)
        width = VisualWidth;
    const int32_t rightStripBottom = height == noLimit ? Clamp32(int64_t(detect.maxPainted.y) + 1) : height;
    Driver->RemoveClippings(true);
    Driver->ActivateBrush(13);
    const vPoint<int32_t> m = detect.maxPainted;
    if (VisualHeight > m.y && width > 0)
        Driver->FillRect(0, Clamp32(int64_t(m.y) + 1), width, VisualHeight);
    if (VisualWidth > m.x && height > 0)
        Driver->FillRect(Clamp32(int64_t(m.x) + 1), 0, VisualWidth, rightStripBottom);
}

void vCellEngine::PaintOutLine(const vRect<int32_t>& cellRange)
{
    if (!InformedObject || !Driver)
        return;
    vRect<int32_t> cells = cellRange.Normalized();
    if (cells.left < 0 || cells.right < firstCellX || cells.bottom < firstCellY)
        return;
    bool leftEdge = true, topEdge = true, rightEdge = true, bottomEdge = true;
    if (cells.left < firstCellX)
        cells.left = firstCellX, leftEdge = false;
    if (cells.top < firstCellY)
        cells.top = firstCellY, topEdge = false;
    vRect<int32_t> first, last;
    Cell2Rect(cells.left, cells.top, first);
    Cell2Rect(cells.right, cells.bottom, last);
    int64_t left = first.left, top = first.top, right = last.right, bottom = last.bottom;
    const vRect<int32_t>& v = detect.visible;
    if (cells.bottom > int64_t(firstCellY) + (int64_t(v.bottom) - v.top))
        bottom = VisualHeight, bottomEdge = false;
    if (cells.right > int64_t(firstCellX) + (int64_t(v.right) - v.left))
        rightEdge = false;
    const int32_t l = Clamp32(left), t = Clamp32(top), r = Clamp32(right - 1), b = Clamp32(bottom - 1);
    if (topEdge)
        Driver->Line(l, t, r, t);
    if (rightEdge)
        Driver->Line(r, t, r, b);
    if (bottomEdge)
        Driver->Line(r, b, l, b);
    if (leftEdge)
        Driver->Line(l, b, l, t);
}

void vCellEngine::PaintFixedFrom(int32_t, bool columns)
{
    // The limits go back on every way out; tables that were not built are left unbuilt, so that
    // the next lookup paints them whole instead of finding only the fixed lines.
    struct Restore {
        vCellEngine& s;
        bool hadTables;
        ~Restore()
        {
            s.detect.paintLimitCol = s.detect.paintLimitRow = noLimit;
            if (!hadTables)
                s.coords.Reset();
        }
    } restore{*this, coords.lastCol != -1};
    const vRect<int32_t> area{0, 0, VisualWidth, VisualHeight};
    if (columns) {
        detect.paintLimitCol = fixXCount - 1;
        PaintSub(0, 0, area, true, false, false);
        PaintOutCellFone(CalcColWidths(0, detect.paintLimitCol, false), -1);
    } else {
        detect.paintLimitRow = fixYCount - 1;
        PaintSub(0, 0, area, true, false, false);
        PaintOutCellFone(-1, CalcRowHeights(0, detect.paintLimitRow, false));
    }
}

void vCellEngine::DrawRectOfCells(int32_t col, int32_t row, int32_t cols, int32_t rows, bool resetPresets)
{
    if (resetPresets && Driver)
        ResetPresets(*Driver);
    const vRect<int32_t>& v = detect.visible;
    const auto rowShown = [&](int64_t r) {
        return firstCellY <= r && r <= int64_t(firstCellY) + (int64_t(v.bottom) - v.top) + 2;
    };
    const auto colShown = [&](int64_t c) {
        return firstCellX <= c && c <= int64_t(firstCellX) + (int64_t(v.right) - v.left) + 2;
    };
    const int64_t endRow = int64_t(row) + rows, endCol = int64_t(col) + cols;
    if (!(row < fixYCount || (rowShown(row) && rowShown(endRow) && col < fixXCount) ||
          (colShown(col) && colShown(endCol))))
        return;
    CheckFirstCell(true);
    vGridPaintBracket bracket(*this);
    if (!InformedObject || !Driver)
        return;
    for (int64_t r = row < 0 ? 0 : row; r < endRow && r < rowCount; ++r) {
        if (HiddenAt(rowHidden, int32_t(r)))
            continue;
        for (int64_t c = col < 0 ? 0 : col; c < endCol && c < colCount; ++c) {
            vRect<int32_t> rect;
            if (!HiddenAt(colHidden, int32_t(c)) && Cell2Rect2(int32_t(c), int32_t(r), rect))
                DrawCellOwn(int32_t(c), int32_t(r), rect, -2, nullptr, false);
        }
    }
}

bool vCellEngine::DrawLastOwn(int32_t x, int32_t y, bool leaving)
{
    if (ownObjectIndex < 0 || ownObjectIndex >= objects.Index.count)
        return false;
    vCellObject* object = objects.Index.data[ownObjectIndex];
    if (!object || !object->mouseActive)
        return false;
    const vRect<int32_t>& area = ownObjectRect;
    const bool inside = area.left <= x && x <= area.right && area.top <= y && y <= area.bottom;
    object->objState = uint8_t(inside && !leaving ? object->objState | 1 : object->objState & ~1);
    if (InformedObject && Driver) {
        vRect<int32_t> rect = ownObjectRect;
        DrawCellOwn(ownObjectCol, ownObjectRow, rect, ownObjectIndex, nullptr, false);
    }
    if (!updMatrix.data || updMatrix.size <= 0) {
        // One byte per cell of the visible block; a block whose size cannot be had gets no matrix.
        const int64_t cols = int64_t(detect.visible.right) - detect.visible.left + 2;
        const int64_t rows = int64_t(detect.visible.bottom) - detect.visible.top + 2;
        if (cols > 0 && rows > 0 && cols * rows <= INT32_MAX) {
            updBaseRow = firstCellY;
            updBaseCol = firstCellX;
            updCols = int32_t(cols);
            updRows = int32_t(rows);
            updMatrix.Set(long(cols * rows), 0);
        }
    }
    if (unsigned char* mark = MatrixByte(*this, ownObjectCol, ownObjectRow))
        ++*mark;
    invalidRegions.Add(ownObjectRect);
    return true;
}
