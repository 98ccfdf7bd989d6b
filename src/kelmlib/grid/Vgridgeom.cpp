// Geometry: cells to pixel rectangles and back, the scroll origin and the scroll bars' positions.
//
// Pixel sums run in 64 bits (a sheet may have more columns than 32-bit pixel positions reach) and
// are clamped where they are stored in the 32-bit fields. Sizes and hidden flags are read through
// the arrays' current index tables without extending them; a line outside the arrays has size 0
// and is not hidden, and a negative stored size counts as 0.
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/grid/Vgridlines.h"

#include "platform/Gridsys.h"

#include <cmath>
#include <cstdint>

namespace vgridgeom {

// The entry of a line array at a logical index, through the current table; null outside the array.
template <class T>
T* LineEntry(ObjArray<T>& lines, int32_t line)
{
    if (line < 0)
        return nullptr;
    const vArray<unsigned>* table = lines.CurrentTable();
    const int64_t physical = table && line < table->count ? int64_t(table->data[line]) : int64_t(line);
    return physical < lines.count ? &lines.data[physical] : nullptr;
}

int16_t* LineSize(ObjArray<int16_t>& sizes, int32_t line)
{
    return LineEntry(sizes, line);
}

int32_t SizeOf(ObjArray<int16_t>& sizes, int32_t line)
{
    const int16_t* size = LineEntry(sizes, line);
    return size && *size > 0 ? *size : 0;
}

bool HiddenAt(ObjArray<bool>& hidden, int32_t line)
{
    const bool* flag = LineEntry(hidden, line);
    return flag && *flag;
}

int32_t Clamp32(int64_t value)
{
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int32_t(value);
}

} // namespace vgridgeom

using namespace vgridgeom;

namespace {

// One axis of the sheet, for the walks that are the same for columns and rows.
struct Axis {
    int32_t count;
    int32_t fixed;
    int32_t origin;
    ObjArray<int16_t>& sizes;
    ObjArray<bool>& hidden;
};

Axis Columns(vCellEngine& s)
{
    return {s.colCount, s.fixXCount, s.firstCellX, s.colWidths, s.colHidden};
}

Axis Rows(vCellEngine& s)
{
    return {s.rowCount, s.fixYCount, s.firstCellY, s.rowHeights, s.rowHidden};
}

// First and last pixel of a line by summing the sizes: the fixed lines, then from the origin (a
// line between them gets the origin's place). Hidden lines take no pixels unless withHidden. The
// walk ends at the last line of the sheet.
void Place(const Axis& a, int32_t line, bool withHidden, int32_t& first, int32_t& last)
{
    const int32_t origin = a.origin > a.fixed ? a.origin : a.fixed;
    int64_t pixel = 0;
    int32_t i = 0;
    while (i < line && i < a.count) {
        if (i == a.fixed) {
            i = origin;
            if (line <= origin)
                break;
        }
        if (withHidden || !HiddenAt(a.hidden, i))
            pixel += int64_t(SizeOf(a.sizes, i)) + 1;
        ++i;
    }
    first = Clamp32(pixel);
    last = Clamp32(pixel + SizeOf(a.sizes, i));
}

// The lines from..to (either order, cut to the sheet) whose hidden flag is clear.
int32_t CountShown(const Axis& a, int32_t from, int32_t to)
{
    int32_t shown = 0;
    for (int32_t i = from < 0 ? 0 : from; i <= to && i < a.count; ++i)
        shown += HiddenAt(a.hidden, i) ? 0 : 1;
    return shown;
}

int32_t NextShown(const Axis& a, int32_t from, bool backward)
{
    if (backward) {
        for (int64_t i = int64_t(from) - 1; i >= a.fixed; --i)
            if (!HiddenAt(a.hidden, int32_t(i)))
                return int32_t(i);
    } else {
        for (int64_t i = int64_t(from) + 1; i < a.count; ++i)
            if (!HiddenAt(a.hidden, int32_t(i)))
                return int32_t(i);
    }
    return from;
}

bool MoveOntoShown(const Axis& a, int32_t& index, bool backwardFirst)
{
    const int32_t n = a.count;
    const auto hidden = [&](int32_t i) { return HiddenAt(a.hidden, i); };
    int32_t start, i;
    if (!backwardFirst) {
        if (n <= 0)
            return false;
        start = index > n - 1 ? n - 1 : index;
        if (start < 0 || start >= a.hidden.count)
            return false;
        for (i = start; i < n - 1 && hidden(i);)
            ++i;
        if (hidden(i))
            for (i = start; i > a.fixed && hidden(i);)
                --i;
    } else {
        start = index > a.fixed ? index : a.fixed;
        for (i = start; i > a.fixed && hidden(i);)
            --i;
        if (i < 0 || i >= a.hidden.count)
            return false;
        if (hidden(i))
            for (i = start; i < n - 1 && hidden(i);)
                ++i;
    }
    if (hidden(i))
        return false;
    index = i;
    return true;
}

// Brings the origin towards a line outside the visible range lo..hi: forward by as many shown lines
// as lie from hi up to the line, or back onto the line.
int32_t OriginToShow(const Axis& a, int32_t line, int32_t lo, int32_t hi)
{
    if (hi < line) {
        int32_t steps = CountShown(a, hi, line - 1);
        int32_t origin = a.origin;
        for (; steps > 0; --steps) {
            const int32_t next = NextShown(a, origin, false);
            if (next == origin)
                break;
            origin = next;
        }
        return origin == a.origin ? Clamp32(int64_t(a.origin) + 1) : origin;
    }
    return line < lo ? line : a.origin;
}

int32_t TruncToInt(long double value)
{
    if (!(value > -2147483648.0L))
        return INT32_MIN;
    if (value >= 2147483647.0L)
        return INT32_MAX;
    return int32_t(value);
}

// Entries of a pixel table are compared as unsigned numbers, so that a negative value never matches.
bool Holds(const CoordCalculator::COORD& e, uint32_t pixel)
{
    return uint32_t(e.start) <= pixel && pixel <= uint32_t(e.end);
}

} // namespace

int32_t CoordCalculator::FindByPixel(vArray<COORD>& table, int32_t last, uint32_t pixel, int32_t& start,
                                     int32_t& end)
{
    if (last >= table.count)
        last = table.count - 1;
    if (last < 0)
        return -1;
    const COORD* e = table.data;
    if (pixel < uint32_t(e[0].start) || pixel > uint32_t(e[last].end))
        return -1;
    int32_t lo = 0, hi = last, hit;
    for (;;) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (hi - 1 == lo) {
            hit = Holds(e[lo], pixel) ? lo : Holds(e[hi], pixel) ? hi : mid;
            break;
        }
        if (uint32_t(e[mid].start) > pixel)
            hi = mid;
        else if (uint32_t(e[mid].end) < pixel)
            lo = mid;
        else {
            hit = mid;
            break;
        }
    }
    start = e[hit].start;
    end = e[hit].end;
    return e[hit].index;
}

// Only an entry of exactly that number is found: a line that was not painted (hidden, or scrolled
// away between the fixed lines and the origin) has no rectangle.
int32_t CoordCalculator::FindByIndex(vArray<COORD>& table, int32_t last, int32_t& start, int32_t& end,
                                     uint32_t number)
{
    if (last >= table.count)
        last = table.count - 1;
    int32_t lo = 0, hi = last;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const COORD& e = table.data[mid];
        if (uint32_t(e.index) < number)
            lo = mid + 1;
        else if (uint32_t(e.index) > number)
            hi = mid - 1;
        else {
            start = e.start;
            end = e.end;
            return e.index;
        }
    }
    return -1;
}

void CoordCalculator::Reset()
{
    lastCol = lastRow = maxRow = maxCol = -1;
}

void vCellEngine::Cell2Rect(int32_t col, int32_t row, vRect<int32_t>& out)
{
    Place(Columns(*this), col, false, out.left, out.right);
    Place(Rows(*this), row, false, out.top, out.bottom);
}

void vCellEngine::Cell2Rect3(int32_t col, int32_t row, vRect<int32_t>& out)
{
    Place(Columns(*this), col, true, out.left, out.right);
    Place(Rows(*this), row, true, out.top, out.bottom);
}

bool vCellEngine::Cell2Rect2(int32_t col, int32_t row, vRect<int32_t>& out)
{
    if (coords.lastCol == -1)
        PaintCells(false, false, false);
    if (coords.cols.count == 0 || coords.rows.count == 0)
        return false;
    const bool column =
        coords.FindByIndex(coords.cols, coords.lastCol, out.left, out.right, uint32_t(col)) >= 0;
    const bool line =
        coords.FindByIndex(coords.rows, coords.lastRow, out.top, out.bottom, uint32_t(row)) >= 0;
    return column && line;
}

vPoint<int32_t> vCellEngine::DetectCellAtMouse(int32_t x, int32_t y)
{
    if (coords.lastCol == -1)
        PaintCells(false, false, false);
    detect.mousePoint = {x, y};
    if (coords.lastCol < 0 || coords.lastRow < 0)
        return {-1, -1};
    vRect<int32_t>& f = coords.found;
    int32_t c = coords.FindByPixel(coords.cols, coords.lastCol, uint32_t(x), f.left, f.right);
    int32_t r = coords.FindByPixel(coords.rows, coords.lastRow, uint32_t(y), f.top, f.bottom);
    if (c < 0 || r < 0) {
        PaintCells(false, true, false);
        const vRect<int32_t> v = detect.visible;
        if (c < 0 && r >= 0) {
            c = v.right;
            r = r < v.top ? v.top : r > v.bottom ? v.bottom : r;
        } else if (r < 0 && c >= 0) {
            r = v.bottom;
            c = c < v.left ? v.left : c > v.right ? v.right : c;
        }
        if (x > detect.maxPainted.x && y > detect.maxPainted.y)
            c = v.right, r = v.bottom;
        if (y < detect.firstCellPos.y)
            r = -1;
        if (x < detect.firstCellPos.x)
            c = -1;
    }
    detect.hitRect = f;
    return {c, r};
}

void vCellEngine::CalcActualVisibleCAndR(const vRect<int32_t>& cellRange, int32_t& cols, int32_t& rows)
{
    const vRect<int32_t> n = cellRange.Normalized();
    cols = CountShown(Columns(*this), n.left, n.right);
    rows = CountShown(Rows(*this), n.top, n.bottom);
}

int32_t vCellEngine::FindNextVisibleCol(int32_t from, bool backward)
{
    return NextShown(Columns(*this), from, backward);
}

int32_t vCellEngine::FindNextVisibleRow(int32_t from, bool backward)
{
    return NextShown(Rows(*this), from, backward);
}

bool vCellEngine::DetectNotHiddenX(int32_t& index, bool backwardFirst)
{
    return MoveOntoShown(Columns(*this), index, backwardFirst);
}

bool vCellEngine::DetectNotHiddenY(int32_t& index, bool backwardFirst)
{
    return MoveOntoShown(Rows(*this), index, backwardFirst);
}

void vCellEngine::CheckFirstCell(bool full)
{
    if (firstCellX < fixXCount)
        firstCellX = fixXCount;
    if (firstCellY < fixYCount)
        firstCellY = fixYCount;
    if (!full)
        return;
    DetectNotHiddenY(firstCellY, false);
    DetectNotHiddenX(firstCellX, false);
    if (firstCellY >= rowCount)
        firstCellY = rowCount - 1;
    if (firstCellX >= colCount)
        firstCellX = colCount - 1;
}

void vCellEngine::MakeCellVisible(const vPoint<int32_t>& cell)
{
    const vRect<int32_t> v = detect.visible;
    if (v.left <= cell.x && cell.x <= v.right && v.top <= cell.y && cell.y <= v.bottom)
        return;
    vPoint<int32_t> c = cell;
    // The column is only moved onto a shown one when the row cannot be.
    if (!DetectNotHiddenY(c.y, false) && !DetectNotHiddenX(c.x, false))
        return;
    firstCellX = OriginToShow(Columns(*this), c.x, v.left, v.right);
    firstCellY = OriginToShow(Rows(*this), c.y, v.top, v.bottom);
}

bool vCellEngine::ScrollWindow(vBorders& dirs, bool byPage)
{
    const int32_t oldX = firstCellX, oldY = firstCellY;
    if (!byPage) {
        const auto step = [](int32_t& origin, int32_t by, bool backward, auto detect) {
            int32_t moved = int32_t(int64_t(origin) + by);
            if (detect(moved, backward))
                origin = moved;
        };
        const auto detectX = [this](int32_t& i, bool backward) { return DetectNotHiddenX(i, backward); };
        const auto detectY = [this](int32_t& i, bool backward) { return DetectNotHiddenY(i, backward); };
        if (dirs.Contains(vbsLeft))
            step(firstCellX, -1, true, detectX);
        if (dirs.Contains(vbsRight))
            step(firstCellX, 1, false, detectX);
        if (dirs.Contains(vbsUp))
            step(firstCellY, -1, true, detectY);
        if (dirs.Contains(vbsDown))
            step(firstCellY, 1, false, detectY);
        return firstCellX != oldX || firstCellY != oldY;
    }
    PaintCells(false, true, false);
    vRect<int32_t> v = detect.visible;
    int32_t cols, rows;
    CalcActualVisibleCAndR(v, cols, rows);
    if (dirs.Contains(vbsNone))
        CheckFirstCell(true);
    // A page back starts one shown line before the first of the page that ends at the origin.
    if (dirs.Contains(vbsLeft))
        firstCellX = FindNextVisibleCol(int32_t(int64_t(v.left) - (cols - 1)), true);
    else if (dirs.Contains(vbsRight))
        firstCellX = FindNextVisibleCol(v.right, false);
    if (dirs.Contains(vbsUp))
        firstCellY = FindNextVisibleRow(int32_t(int64_t(v.top) - (rows - 1)), true);
    else if (dirs.Contains(vbsDown))
        firstCellY = FindNextVisibleRow(v.bottom, false);
    CheckFirstCell(false);
    return firstCellX != oldX || firstCellY != oldY;
}

int32_t vCellEngine::CalcSBPageSize(bool vertical, int32_t max, int32_t min)
{
    const int64_t range = int64_t(max) - min;
    const int32_t thumb = platform::GridSystemSeam.Current().ScrollThumbSize(vertical) / 2;
    const vRect<int32_t>& vis = detect.visible;
    const int64_t n = vertical ? int64_t(rowCount) - fixYCount : int64_t(colCount) - fixXCount;
    int64_t v = vertical ? int64_t(vis.bottom) - vis.top : int64_t(vis.right) - vis.left;
    if (n <= 0 || n == v + 1)
        return Clamp32(range);
    v = v < 0 ? 0 : v > n ? n : v;
    // range * v / n without a product that could leave 64 bits.
    const int64_t page = range / n * v + range % n * v / n;
    return Clamp32(page < thumb ? thumb : page);
}

int32_t vCellEngine::CalcSBPosition(bool vertical)
{
    const int64_t fixed = vertical ? fixYCount : fixXCount;
    const int64_t n = (vertical ? int64_t(rowCount) : int64_t(colCount)) - 1 - fixed;
    if (n <= 0)
        return 0;
    const int64_t first = vertical ? firstCellY : firstCellX;
    return TruncToInt((long double)(first - fixed) * 1000000.0L / (long double)n);
}

int32_t vCellEngine::CalcFirstCellBySBPosition(int32_t position, bool vertical)
{
    const int64_t fixed = vertical ? fixYCount : fixXCount;
    const int64_t n = (vertical ? int64_t(rowCount) : int64_t(colCount)) - 1 - fixed;
    return TruncToInt((long double)n * position * 0.000001L + (long double)fixed);
}

void vCellEngine::SetFirstCellBySBPosition(int32_t position, bool vertical)
{
    const int32_t first = CalcFirstCellBySBPosition(position, vertical);
    int32_t& origin = vertical ? firstCellY : firstCellX;
    if (first == origin)
        return;
    origin = first;
    CheckFirstCell(true);
    Invalidate();
}
