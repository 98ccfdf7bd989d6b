// The sheet's geometry: cell rectangles by summing and from the painted tables, hit testing with its
// clamping rules, the searches for shown lines, the scroll origin and the scroll bars' positions.
// The sheets are shaped directly through their line arrays; no host is needed, since the passes
// record their tables without drawing.
#include "kelmlib/grid/Vgrid.h"

#include "platform/Gridsys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

struct Line {
    int16_t size;
    bool hidden;
};

// One axis of a sheet: sizes and hidden flags. With a permutation the data are stored in that
// physical order and a current index table shows them in the order given here.
template <class Sizes, class Flags>
void Fill(Sizes& sizes, Flags& hidden, const std::vector<Line>& lines, const std::vector<unsigned>& order)
{
    const auto n = int32_t(lines.size());
    sizes.DeleteIndexTables();
    hidden.DeleteIndexTables();
    sizes.SetSize(n);
    hidden.SetSize(n);
    for (int32_t i = 0; i < n; ++i) {
        const unsigned physical = order.empty() ? unsigned(i) : order[size_t(i)];
        sizes.data[physical] = lines[size_t(i)].size;
        hidden.data[physical] = lines[size_t(i)].hidden;
    }
    if (order.empty() || n == 0)
        return;
    sizes.Sort(0, 0);
    hidden.Sort(0, 0);
    for (int32_t i = 0; i < n; ++i)
        sizes.CurrentTable()->data[i] = hidden.CurrentTable()->data[i] = order[size_t(i)];
}

void Shape(vCellEngine& s, const std::vector<Line>& cols, const std::vector<Line>& rows,
           const std::vector<unsigned>& colOrder = {}, const std::vector<unsigned>& rowOrder = {})
{
    Fill(s.colWidths, s.colHidden, cols, colOrder);
    Fill(s.rowHeights, s.rowHidden, rows, rowOrder);
    s.colCount = int32_t(cols.size());
    s.rowCount = int32_t(rows.size());
}

std::vector<Line> Even(int n, int16_t size)
{
    return std::vector<Line>(size_t(n), Line{size, false});
}

// Where the lines of one axis are: a walk over the pixels in painting order (the fixed lines, then
// the lines from the origin), each shown line owning its size plus one pixels.
struct PixelWalk {
    std::vector<int32_t> owner;       // line owning each pixel
    std::vector<int32_t> first, last; // pixels of each line; first = -1 when not painted
    std::vector<int32_t> nextStart;   // where the next shown line of the order would start

    PixelWalk(const std::vector<Line>& lines, int32_t fixed, int32_t origin)
    {
        const auto n = int32_t(lines.size());
        first.assign(size_t(n), -1);
        last.assign(size_t(n), -1);
        nextStart.assign(size_t(n), -1);
        std::vector<int32_t> order;
        for (int32_t i = 0; i < n; ++i)
            if (i < fixed || i >= origin)
                order.push_back(i);
        for (int32_t i : order) {
            nextStart[size_t(i)] = int32_t(owner.size());
            if (lines[size_t(i)].hidden)
                continue;
            first[size_t(i)] = int32_t(owner.size());
            for (int32_t p = 0; p <= lines[size_t(i)].size; ++p)
                owner.push_back(i);
            last[size_t(i)] = int32_t(owner.size()) - 1;
        }
    }
    // The summed rectangle: a line between the fixed ones and the origin starts where the origin
    // does; past the first of them (where the walk jumps) it also takes the origin's size.
    std::pair<int32_t, int32_t> Expected(const std::vector<Line>& lines, int32_t line, int32_t fixed,
                                         int32_t origin) const
    {
        const bool between = line >= fixed && line < origin;
        const int32_t start = nextStart[size_t(between ? origin : line)];
        return {start, start + lines[size_t(between && line > fixed ? origin : line)].size};
    }
    int32_t OwnerOf(int32_t pixel) const { return pixel < int32_t(owner.size()) ? owner[size_t(pixel)] : -1; }
};

std::string Describe(const vRect<int32_t>& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

class ThumbOf : public platform::GridSystem {
public:
    void FocusWindow(void*) override {}
    void Pause(uint32_t) override {}
    int32_t ScrollThumbSize(bool vertical) override { return vertical ? 17 : 21; }
    bool KeyIsDown(int32_t) override { return false; }
    bool PointerPosition(int32_t&, int32_t&) override { return false; }
};

} // namespace

// Random sheets (sizes 0 to 30, about a quarter of the lines hidden, up to two fixed lines, any
// origin, permuted index tables): the summed rectangles, the painted tables and the hit test all
// agree with a walk over the pixels.
TEST(GeometryTest, RectanglesAndHitsAgreeWithAPixelWalk)
{
    std::mt19937 random(24);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const auto axis = [&](int n) {
        std::vector<Line> lines;
        for (int i = 0; i < n; ++i)
            lines.push_back({int16_t(pick(0, 4) == 0 ? 0 : pick(1, 30)), pick(0, 3) == 0});
        return lines;
    };
    const auto permutation = [&](int n) {
        std::vector<unsigned> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            order[size_t(i)] = unsigned(i);
        if (pick(0, 1))
            std::shuffle(order.begin(), order.end(), random);
        return order;
    };
    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        vCellEngine s;
        const int n = pick(1, 12), m = pick(1, 12);
        const std::vector<Line> cols = axis(n), rows = axis(m);
        Shape(s, cols, rows, permutation(n), permutation(m));
        s.fixXCount = pick(0, std::min(2, n - 1));
        s.fixYCount = pick(0, std::min(2, m - 1));
        s.firstCellX = pick(s.fixXCount, n - 1);
        s.firstCellY = pick(s.fixYCount, m - 1);
        s.VisualWidth = pick(40, 260);
        s.VisualHeight = pick(40, 260);
        s.CheckFirstCell(true);
        const PixelWalk x(cols, s.fixXCount, s.firstCellX), y(rows, s.fixYCount, s.firstCellY);

        for (int c = 0; c < n; ++c)
            for (int r = 0; r < m; ++r) {
                vRect<int32_t> got;
                s.Cell2Rect(c, r, got);
                const auto [left, right] = x.Expected(cols, c, s.fixXCount, s.firstCellX);
                const auto [top, bottom] = y.Expected(rows, r, s.fixYCount, s.firstCellY);
                ASSERT_EQ(Describe(got), Describe({left, top, right, bottom}))
                    << "Cell2Rect " << c << "," << r;
            }

        s.PaintCells(false, false, false);
        for (int c = 0; c < n; ++c)
            for (int r = 0; r < m; ++r) {
                vRect<int32_t> got;
                const bool painted = s.Cell2Rect2(c, r, got);
                // Every shown line that begins inside the area is painted.
                const int32_t x0 = x.first[size_t(c)], y0 = y.first[size_t(r)];
                ASSERT_EQ(painted, x0 >= 0 && x0 < s.VisualWidth && y0 >= 0 && y0 < s.VisualHeight)
                    << c << "," << r;
                if (painted) {
                    ASSERT_EQ(Describe(got), Describe({x0, y0, x.last[size_t(c)], y.last[size_t(r)]}));
                }
            }

        // Every pixel of the area that a painted cell owns hits that cell; the rectangle found is
        // that cell's.
        const auto checkHit = [&](int32_t px, int32_t py) {
            const int32_t c = x.OwnerOf(px), r = y.OwnerOf(py);
            if (c < 0 || r < 0)
                return;
            const vPoint<int32_t> hit = s.DetectCellAtMouse(px, py);
            ASSERT_EQ(hit.x, c) << "pixel " << px << "," << py;
            ASSERT_EQ(hit.y, r) << "pixel " << px << "," << py;
            ASSERT_EQ(Describe(s.detect.hitRect), Describe({x.first[size_t(c)], y.first[size_t(r)],
                                                            x.last[size_t(c)], y.last[size_t(r)]}));
        };
        for (int k = 0; k < 3; ++k) {
            const int32_t py = pick(0, s.VisualHeight - 1), px = pick(0, s.VisualWidth - 1);
            for (int32_t p = 0; p < s.VisualWidth; ++p)
                checkHit(p, py);
            for (int32_t p = 0; p < s.VisualHeight; ++p)
                checkHit(px, p);
        }
    }
}

// The summed rectangles: a column of width 20 spans pixels 0 to 20 and its right pixel belongs to
// it; a column between the fixed ones and the origin is placed as the origin.
TEST(GeometryTest, SummedRectanglesOfTheEdgeCases)
{
    vCellEngine s;
    Shape(s, Even(10, 20), Even(10, 16));
    s.VisualWidth = s.VisualHeight = 400;
    vRect<int32_t> r;
    const auto summed = [&](int32_t col, int32_t row) {
        s.Cell2Rect(col, row, r);
        return Describe(r);
    };
    EXPECT_EQ(summed(0, 0), "(0,0,20,16)");
    EXPECT_EQ(s.DetectCellAtMouse(20, 5).x, 0);
    EXPECT_EQ(s.DetectCellAtMouse(21, 5).x, 1);

    s.fixXCount = 2;
    s.firstCellX = 5;
    EXPECT_EQ(summed(5, 0), "(42,0,62,16)");
    EXPECT_EQ(summed(3, 0), "(42,0,62,16)");
    // A hidden column takes no pixels but is placed where it would begin, with its own width.
    s.colHidden.data[6] = true;
    s.colWidths.data[6] = 30;
    EXPECT_EQ(summed(7, 0), "(63,0,83,16)");
    EXPECT_EQ(summed(6, 0), "(63,0,93,16)");
    // Cell2Rect3 counts the hidden column.
    s.Cell2Rect3(7, 0, r);
    EXPECT_EQ(Describe(r), "(94,0,114,16)");
    // After a paint the tables know no rectangle for the hidden column or one scrolled away.
    s.PaintCells(false, false, false);
    EXPECT_FALSE(s.Cell2Rect2(6, 0, r));
    EXPECT_FALSE(s.Cell2Rect2(3, 0, r));
    ASSERT_TRUE(s.Cell2Rect2(7, 1, r));
    EXPECT_EQ(Describe(r), "(63,17,83,33)");

    // Pixels past 32 bits are clamped, never wrapped: 70,000 columns of 32,767 pixels.
    Shape(s, Even(70000, 32767), Even(2, 16));
    s.fixXCount = 0;
    s.firstCellX = 0;
    EXPECT_EQ(summed(65535, 1), "(2147450880,17,2147483647,33)");
    EXPECT_EQ(summed(69999, 1), "(2147483647,17,2147483647,33)");
    s.firstCellX = 69999;
    s.PaintCells(false, false, false);
    EXPECT_EQ(s.DetectCellAtMouse(30000, 20).x, 69999);
}

// Points outside the painted cells: the last fully visible column or row, or -1 over the fixed
// lines, as the clamping rules say.
TEST(GeometryTest, HitsOutsideThePaintedCellsAreClamped)
{
    struct Case {
        const char* name;
        int32_t visualWidth, x, y;
        int32_t col, row;
    };
    // Six columns of 20 (0-20, 21-41, ... 105-125) and six rows of 16 (0-16, ... 85-101); one fixed
    // column and row.
    const Case cases[] = {
        {"right of the last column, in a painted row", 400, 200, 40, 5, 2},
        {"below and right of everything", 400, 200, 300, 5, 5},
        {"below the last row, over the fixed column", 400, 10, 300, -1, 5},
        {"below the last row, over a scrolled column", 400, 50, 300, 2, 5},
        {"left of the sheet", 400, -5, 40, -1, 2},
        {"above the sheet", 400, 50, -3, 2, -1},
        {"inside the partly visible last column", 110, 107, 40, 5, 2},
        {"right of the partly visible last column", 110, 130, 40, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vCellEngine s;
        Shape(s, Even(6, 20), Even(6, 16));
        s.fixXCount = s.fixYCount = 1;
        s.VisualWidth = c.visualWidth;
        s.VisualHeight = 400;
        const vPoint<int32_t> hit = s.DetectCellAtMouse(c.x, c.y);
        EXPECT_EQ(hit.x, c.col);
        EXPECT_EQ(hit.y, c.row);
        EXPECT_EQ(s.detect.mousePoint.x, c.x);
    }
    // No tables at all: a sheet without lines.
    vCellEngine empty;
    Shape(empty, {}, {});
    empty.VisualWidth = empty.VisualHeight = 100;
    EXPECT_EQ(empty.DetectCellAtMouse(5, 5).x, -1);
    EXPECT_EQ(empty.DetectCellAtMouse(5, 5).y, -1);
}

// The searches for a shown line and the checks of the scroll origin.
TEST(GeometryTest, ShownLineSearchesAndTheOrigin)
{
    // Columns 0 and 1 fixed; 3, 4 and 8, 9 hidden.
    std::vector<Line> cols = Even(10, 20);
    for (int i : {3, 4, 8, 9})
        cols[size_t(i)].hidden = true;
    struct Case {
        int32_t index;
        bool backwardFirst;
        bool found;
        int32_t result;
    };
    const Case cases[] = {
        {3, false, true, 5},  {3, true, true, 2},    {8, false, true, 7},    {9, true, true, 7},
        {15, false, true, 7}, {15, true, false, 15}, {-1, false, false, -1}, {-1, true, true, 2},
        {6, false, true, 6},  {0, true, true, 2},
    };
    vCellEngine s;
    Shape(s, cols, Even(3, 16));
    s.fixXCount = 2;
    for (const Case& c : cases) {
        int32_t index = c.index;
        EXPECT_EQ(s.DetectNotHiddenX(index, c.backwardFirst), c.found) << c.index << " " << c.backwardFirst;
        EXPECT_EQ(index, c.result) << c.index << " " << c.backwardFirst;
    }
    EXPECT_EQ(s.FindNextVisibleCol(2, false), 5);
    EXPECT_EQ(s.FindNextVisibleCol(7, false), 7);
    EXPECT_EQ(s.FindNextVisibleCol(5, true), 2);
    EXPECT_EQ(s.FindNextVisibleCol(2, true), 2);
    int32_t cols5 = 0, rows3 = 0;
    s.CalcActualVisibleCAndR({9, 2, 0, 0}, cols5, rows3);
    EXPECT_EQ(cols5, 6);
    EXPECT_EQ(rows3, 3);

    // The origin on a hidden column moves to the next shown one, or back when none follows; below
    // the fixed columns it is raised; a partial check leaves hidden columns alone.
    const struct {
        int32_t origin;
        bool full;
        int32_t checked;
    } origins[] = {{3, true, 5}, {8, true, 7}, {0, false, 2}, {4, false, 4}, {40, true, 7}};
    for (const auto& o : origins) {
        s.firstCellX = o.origin;
        s.CheckFirstCell(o.full);
        EXPECT_EQ(s.firstCellX, o.checked) << o.origin << " " << o.full;
    }

    // Every scrolled column hidden, or no columns: the searches find nothing.
    for (Line& l : cols)
        l.hidden = true;
    Shape(s, cols, Even(3, 16));
    int32_t index = 4;
    EXPECT_FALSE(s.DetectNotHiddenX(index, false));
    EXPECT_FALSE(s.DetectNotHiddenX(index, true));
    EXPECT_EQ(index, 4);
    Shape(s, {}, {});
    EXPECT_FALSE(s.DetectNotHiddenX(index, false));
}

// MakeCellVisible steps the origin over shown columns only; ScrollWindow moves it one shown line
// or one page.
TEST(GeometryTest, MakingCellsVisibleAndScrolling)
{
    std::vector<Line> cols = Even(12, 20);
    cols[2].hidden = cols[5].hidden = true;
    vCellEngine s;
    Shape(s, cols, Even(12, 16));
    s.fixXCount = s.fixYCount = 1;
    s.firstCellX = s.firstCellY = 1;
    // Painted: 0, then 1, 3, 4 fully, 6 partly (84-104 in an area whose last pixel is 99).
    s.VisualWidth = 100;
    s.VisualHeight = 100;
    s.PaintCells(false, true, false);
    EXPECT_EQ(Describe(s.detect.visible), "(1,1,4,4)");

    // Column 7 lies two shown columns (4 and 6) beyond the last fully visible one.
    s.MakeCellVisible({7, 2});
    EXPECT_EQ(s.firstCellX, 4);
    EXPECT_EQ(s.firstCellY, 1);
    s.PaintCells(false, true, false);
    EXPECT_LE(s.detect.visible.left, 7);
    EXPECT_GE(s.detect.visible.right, 7);
    // A cell left of the visible range becomes the origin.
    s.MakeCellVisible({3, 2});
    EXPECT_EQ(s.firstCellX, 3);
    // A visible cell moves nothing.
    s.PaintCells(false, true, false);
    s.MakeCellVisible({4, 3});
    EXPECT_EQ(s.firstCellX, 3);

    vBorders right, left, down, up;
    right.Include(vbsRight);
    left.Include(vbsLeft);
    down.Include(vbsDown);
    up.Include(vbsUp);
    s.firstCellX = 4;
    EXPECT_TRUE(s.ScrollWindow(right, false));
    EXPECT_EQ(s.firstCellX, 6);
    EXPECT_TRUE(s.ScrollWindow(left, false));
    EXPECT_EQ(s.firstCellX, 4);
    s.firstCellX = 1;
    EXPECT_FALSE(s.ScrollWindow(left, false));
    EXPECT_EQ(s.firstCellX, 1);

    // A page down starts at the row after the last fully visible one; a page up comes back.
    s.firstCellY = 1;
    EXPECT_TRUE(s.ScrollWindow(down, true));
    EXPECT_EQ(s.firstCellY, 5);
    EXPECT_TRUE(s.ScrollWindow(up, true));
    EXPECT_EQ(s.firstCellY, 1);
    EXPECT_FALSE(s.ScrollWindow(up, true));
}

// The scroll bar's positions run from 0 to 1,000,000 over the scrollable lines, truncated both ways;
// its page is the whole range while everything is visible, and never less than half the thumb.
TEST(GeometryTest, ScrollBarPositionsAndPages)
{
    ThumbOf thumb;
    platform::SeamOverride<platform::GridSystem> seam{platform::GridSystemSeam, thumb};
    vCellEngine s;
    Shape(s, Even(3, 20), Even(101, 16));
    s.fixYCount = 1;
    s.firstCellY = 51;
    EXPECT_EQ(s.CalcSBPosition(true), 505050);
    EXPECT_EQ(s.CalcFirstCellBySBPosition(505050, true), 50);
    EXPECT_EQ(s.CalcFirstCellBySBPosition(505051, true), 51);
    EXPECT_EQ(s.CalcFirstCellBySBPosition(0, true), 1);
    EXPECT_EQ(s.CalcFirstCellBySBPosition(1000000, true), 100);
    EXPECT_EQ(s.CalcSBPosition(false), 0);

    s.SetFirstCellBySBPosition(505051, true);
    EXPECT_EQ(s.firstCellY, 51);
    s.rowHidden.data[70] = true;
    s.SetFirstCellBySBPosition(700000, true);
    EXPECT_EQ(s.firstCellY, 71);
    s.SetFirstCellBySBPosition(2000000000, true);
    EXPECT_EQ(s.firstCellY, 100);

    struct Page {
        int32_t rows, fixed, visibleTop, visibleBottom, max, min;
        int32_t page;
    };
    const Page pages[] = {
        {5, 5, 5, 5, 100, 0, 100},                                // nothing scrolls
        {11, 1, 1, 10, 100, 0, 100},                              // every scrollable row visible
        {101, 1, 1, 4, 100, 0, 8},                                // 3 of 100 would be 3: half the thumb of 17
        {11, 1, 1, 5, 1000, 0, 400},                              // 1000 * 4 / 10
        {1000000001, 1, 1, 500000001, 2000000000, 0, 1000000000}, // a product past 32 bits
        {11, 1, 1, 5, 2147483647, -2147483647 - 1, 1717986918},   // a range past 32 bits
    };
    for (const Page& p : pages) {
        s.rowCount = p.rows;
        s.fixYCount = p.fixed;
        s.detect.visible = {0, p.visibleTop, 0, p.visibleBottom};
        EXPECT_EQ(s.CalcSBPageSize(true, p.max, p.min), p.page) << p.rows << " " << p.max;
    }
    s.colCount = 50;
    s.fixXCount = 0;
    s.detect.visible = {0, 0, 2, 0};
    EXPECT_EQ(s.CalcSBPageSize(false, 100, 0), 10);
}
