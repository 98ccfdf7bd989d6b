// Invalidation on the recording driver: which cells a change redraws at once, when the host is asked
// for a full repaint instead, the remember rules, the update matrix, scrolling's redraw, the paint
// bracket (a stale window answer, a driver that throws) and the border types.
#include "kelmlib/grid/Vgrid.h"

#include "platform/Gdi.h"
#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::DrawCall;
using testsupport::RecordingDriver;
using testsupport::RecordingGdi;
using testsupport::RecordingInformer;

constexpr int32_t kWindow = 0x1000;
void* WindowHandle()
{
    return reinterpret_cast<void*>(intptr_t(kWindow));
}

std::string Name(int32_t col, int32_t row)
{
    return std::to_string(col) + ":" + std::to_string(row);
}

// A hosted sheet of 10 columns of 30 pixels and 20 rows of 16, one fixed column and row, in an area
// of 400 x 300: every column is shown, rows 1 to 16 fully and row 17 in part. Every cell holds its
// own name ("col:row"), so the texts drawn tell which cells were drawn.
class InvalidationTest : public testing::Test {
public:
    RecordingGdi gdi;
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    CANVASCOMMONSET set;
    RecordingDriver driver;
    RecordingInformer informer;
    vCellEngine sheet;

    InvalidationTest()
    {
        gdi.AddWindow(WindowHandle());
        driver.Common = &set;
        sheet.Driver = &driver;
        informer.window = kWindow;
        sheet.SetInformedObject(&informer);
        sheet.SetGridSize(10, 20);
        sheet.fixXCount = sheet.fixYCount = 1;
        for (int32_t c = 0; c < 10; ++c)
            sheet.colWidths.ItemAt(c) = 30;
        for (int32_t r = 0; r < 20; ++r)
            sheet.rowHeights.ItemAt(r) = 16;
        for (int32_t c = 0; c < 10; ++c)
            for (int32_t r = 0; r < 20; ++r)
                *sheet.StoredText(c, r) = kl(Name(c, r).c_str());
        sheet.VisualWidth = 400;
        sheet.VisualHeight = 300;
        sheet.firstCellX = sheet.firstCellY = 1;
        sheet.CursorPos = {2, 3};
        sheet.PrevCursorPos = {-1, -1};
        FullPaint();
    }
    ~InvalidationTest() override
    {
        sheet.SetInformedObject(nullptr);
        sheet.Driver = nullptr;
    }

    // A host's paint: every cell not drawn directly since the last one; the matrix is emptied.
    void FullPaint()
    {
        sheet.PaintCells(false, false, false);
        sheet.AfterPaintCells();
        sheet.invalidRegions.SetSize(0);
        driver.calls.clear();
    }
    // One input: remembered, changed, brought up to date, inside the input's paint bracket.
    void Input(const std::function<void()>& change, bool forceFull = false)
    {
        vGridPaintBracket bracket(sheet);
        sheet.RememberInvalidateObjects();
        change();
        sheet.CheckInvalidating(forceFull, false);
    }
    // The cells whose text was drawn, each as often as it was.
    std::multiset<std::string> Drawn() const
    {
        std::multiset<std::string> names;
        for (const DrawCall& c : driver.Named("TextRect"))
            names.insert(c.text);
        return names;
    }
    // A scroll as an input makes it: the origin set, then the pixels moved and the new lines drawn.
    void ScrollInput(bool vertical, int32_t from, int32_t to)
    {
        vGridPaintBracket bracket(sheet);
        sheet.RememberInvalidateObjects();
        (vertical ? sheet.firstCellY : sheet.firstCellX) = to;
        if (vertical)
            sheet.ScrollAreaY(from, to);
        else
            sheet.ScrollAreaX(from, to);
    }
    void Selections(std::vector<vRect<int32_t>> rects)
    {
        sheet.selections.SetSize(0);
        for (const vRect<int32_t>& r : rects)
            sheet.selections.Add(r);
    }
    bool OneFullRegion() const
    {
        return sheet.invalidRegions.count == 1 &&
               sheet.invalidRegions.data[0] == vRect<int32_t>{0, 0, sheet.VisualWidth, sheet.VisualHeight};
    }
};

} // namespace

// A change of the current cell or the selection redraws exactly the cells whose look changed and the
// headers of their lines, each once, and asks the host for nothing.
TEST_F(InvalidationTest, DirectRedrawsTouchOnlyTheChangedCellsAndTheirHeaders)
{
    struct Case {
        const char* what;
        std::function<void(vCellEngine&)> before, change;
        std::multiset<std::string> drawn;
    };
    const std::vector<Case> cases = {
        {"current cell moves",
         nullptr,
         [](vCellEngine& s) {
             s.CursorPos = {5, 6};
         },
         {"2:3", "5:6", "0:3", "0:6", "2:0", "5:0"}},
        {"current cell moves without the header projections",
         [](vCellEngine& s) { s.allowFixedCLProect = s.allowFixedCTProect = false; },
         [](vCellEngine& s) {
             s.CursorPos = {5, 6};
         },
         {"2:3", "5:6"}},
        {"current cell moves within its row",
         nullptr,
         [](vCellEngine& s) {
             s.CursorPos = {4, 3};
         },
         {"2:3", "4:3", "0:3", "2:0", "4:0"}},
        {"current cell onto the partly visible row",
         nullptr,
         [](vCellEngine& s) {
             s.CursorPos = {2, 17};
         },
         {"2:3", "2:17", "0:3", "0:17", "2:0"}},
        {"nothing changes", nullptr, [](vCellEngine&) {}, {}},
        {"a selection appears",
         nullptr,
         [](vCellEngine& s) {
             s.selections.Add({3, 5, 4, 6});
         },
         {"3:5", "4:5", "3:6", "4:6", "0:5", "0:6", "3:0", "4:0"}},
        {"a selection grows to the right: its inside and its left edge keep their look",
         [](vCellEngine& s) {
             s.selections.Add({2, 5, 3, 6});
         },
         [](vCellEngine& s) {
             s.selections.data[0] = {2, 5, 4, 6};
         },
         {"3:5", "3:6", "4:5", "4:6", "0:5", "0:6", "2:0", "3:0", "4:0"}},
        {"a selection goes",
         [](vCellEngine& s) {
             s.selections.Add({6, 8, 6, 9});
         },
         [](vCellEngine& s) { s.selections.SetSize(0); },
         {"6:8", "6:9", "0:8", "0:9", "6:0"}},
        {"a selection on hidden and invisible lines redraws only the shown cells",
         [](vCellEngine& s) { s.colHidden.ItemAt(4) = true; },
         [](vCellEngine& s) {
             s.selections.Add({3, 16, 5, 19});
         },
         {"3:16", "5:16", "3:17", "5:17", "0:16", "0:17", "3:0", "5:0"}},
        {"with the current line highlighted both rows are redrawn across the block",
         [](vCellEngine& s) {
             s.currentLineHighlight = true;
             s.colHidden.ItemAt(4) = true;
         },
         [](vCellEngine& s) {
             s.CursorPos = {5, 6};
         },
         {"1:3", "2:3", "3:3", "5:3", "6:3", "7:3", "8:3", "9:3", "1:6", "2:6",
          "3:6", "5:6", "6:6", "7:6", "8:6", "9:6", "0:3", "0:6", "2:0", "5:0"}},
        {"a redraw rectangle is redrawn whole",
         nullptr,
         [](vCellEngine& s) {
             s.redrawRects.Add({7, 2, 7, 2});
         },
         {"7:2", "0:2", "7:0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.selections.SetSize(0);
        sheet.redrawRects.SetSize(0);
        sheet.colHidden.ItemAt(4) = false;
        sheet.currentLineHighlight = false;
        sheet.allowFixedCLProect = sheet.allowFixedCTProect = true;
        sheet.CursorPos = {2, 3};
        if (c.before)
            c.before(sheet);
        FullPaint();
        Input([&] { c.change(sheet); });
        EXPECT_EQ(Drawn(), c.drawn) << driver.Log();
        EXPECT_EQ(sheet.invalidRegions.count, 0);
        EXPECT_FALSE(sheet.InvalidateAll);
        EXPECT_EQ(sheet.redrawRects.count, 0);
        EXPECT_EQ(sheet.detect.rectLists.count, 0);
    }
}

// A cell drawn directly is marked in the update matrix: the next paint skips it and draws all the
// others, then empties the matrix.
TEST_F(InvalidationTest, TheNextPaintSkipsWhatWasDrawnDirectly)
{
    Input([&] { sheet.CursorPos = {5, 6}; });
    ASSERT_NE(sheet.updMatrix.data, nullptr);
    EXPECT_EQ(sheet.updBaseCol, 1);
    EXPECT_EQ(sheet.updBaseRow, 1);
    driver.calls.clear();
    sheet.PaintCells(false, false, false);
    const std::multiset<std::string> painted = Drawn();
    EXPECT_EQ(painted.count("2:3"), 0u);
    EXPECT_EQ(painted.count("5:6"), 0u);
    EXPECT_EQ(painted.count("4:6"), 1u);
    EXPECT_EQ(painted.count("0:6"), 1u) << "headers are never marked";
    EXPECT_EQ(sheet.updMatrix.data, nullptr);
}

// A moved origin, or a forced full update, puts exactly the whole area into the invalid regions and
// draws nothing directly; the pixel tables are dropped when the origin moved.
TEST_F(InvalidationTest, AMovedOriginAsksForOneFullRepaint)
{
    struct Case {
        const char* what;
        std::function<void(vCellEngine&)> change;
        bool forceFull, tablesDropped;
    } const cases[] = {
        {"scrolled down",
         [](vCellEngine& s) {
             s.firstCellY = 5, s.CursorPos = {2, 20 - 1};
         },
         false, true},
        {"scrolled right", [](vCellEngine& s) { s.firstCellX = 3; }, false, true},
        {"forced",
         [](vCellEngine& s) {
             s.CursorPos = {3, 3};
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.firstCellX = sheet.firstCellY = 1;
        FullPaint();
        sheet.invalidRegions.Add({1, 2, 3, 4});
        Input([&] { c.change(sheet); }, c.forceFull);
        EXPECT_TRUE(Drawn().empty()) << driver.Log();
        EXPECT_TRUE(OneFullRegion());
        EXPECT_TRUE(sheet.InvalidateAll);
        EXPECT_EQ(sheet.coords.lastCol == -1, c.tablesDropped);
        sheet.InvalidateAll = false;
    }
}

// The remember point: taken when no direct redraw is pending, or when the host asked for it; kept
// while a cycle's direct redraws are not painted over, so the cycle's redraw covers every change
// since it began.
TEST_F(InvalidationTest, RememberKeepsTheFirstStateOfAnOpenCycle)
{
    sheet.selections.Add({2, 2, 3, 3});
    sheet.selections.Sort(1, 0);
    EXPECT_TRUE(sheet.RememberInvalidateObjects());
    EXPECT_EQ(sheet.PrevCursorPos.x, 2);
    EXPECT_EQ(sheet.PrevCursorPos.y, 3);
    EXPECT_EQ(sheet.prevFirstCellX, 1);
    EXPECT_EQ(sheet.prevFirstCellY, 1);
    ASSERT_EQ(sheet.prevSelections.count, 1);
    EXPECT_TRUE(sheet.prevSelections.data[0] == (vRect<int32_t>{2, 2, 3, 3}));
    ASSERT_NE(sheet.prevSelections.indexTables, nullptr);
    EXPECT_NE(sheet.prevSelections.indexTables, sheet.selections.indexTables);
    EXPECT_EQ(sheet.prevSelections.currentTable, sheet.selections.currentTable);

    {
        vGridPaintBracket bracket(sheet);
        sheet.CursorPos = {4, 4};
        sheet.CheckInvalidating(false, false);
    }
    ASSERT_NE(sheet.updMatrix.data, nullptr);
    sheet.CursorPos = {6, 6};
    EXPECT_FALSE(sheet.RememberInvalidateObjects());
    EXPECT_EQ(sheet.PrevCursorPos.x, 2);
    sheet.invalidatePending = true;
    EXPECT_TRUE(sheet.RememberInvalidateObjects());
    EXPECT_EQ(sheet.PrevCursorPos.x, 6);
    sheet.invalidatePending = false;
    FullPaint();
    EXPECT_TRUE(sheet.RememberInvalidateObjects());
}

// Which cells of the block keep their pixels: only those selected before and after with the same
// border type, and not asked to be redrawn.
TEST_F(InvalidationTest, OnlyCellsSelectedBeforeAndAfterWithTheSameBordersAreSkipped)
{
    struct Case {
        const char* what;
        std::vector<vRect<int32_t>> before, after, redraw;
        std::set<std::string> kept;
    } const cases[] = {
        {"unchanged", {{2, 2, 3, 3}}, {{2, 2, 3, 3}}, {}, {"2:2", "3:2", "2:3", "3:3"}},
        {"stored reversed", {{3, 3, 2, 2}}, {{2, 2, 3, 3}}, {}, {"2:2", "3:2", "2:3", "3:3"}},
        {"grown", {{2, 2, 3, 3}}, {{2, 2, 4, 3}}, {}, {"2:2", "2:3"}},
        {"split in two", {{2, 2, 5, 2}}, {{2, 2, 3, 2}, {4, 2, 5, 2}}, {}, {"2:2", "5:2"}},
        {"new only", {}, {{2, 2, 3, 3}}, {}, {}},
        {"gone", {{2, 2, 3, 3}}, {}, {}, {}},
        {"asked to be redrawn", {{2, 2, 3, 3}}, {{2, 2, 3, 3}}, {{3, 3, 3, 3}}, {"2:2", "3:2", "2:3"}},
    };
    vRect<int32_t> block{1, 1, 6, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.prevSelections.SetSize(0);
        for (const auto& r : c.before)
            sheet.prevSelections.Add(r);
        Selections(c.after);
        for (const auto& r : c.redraw)
            sheet.redrawRects.Add(r);
        std::vector<char> done(6 * 4, 7);
        sheet.PreFillUpdMatrix(done.data(), block, 6, 4, true);
        std::set<std::string> kept;
        for (int32_t r = 0; r < 4; ++r)
            for (int32_t col = 0; col < 6; ++col) {
                EXPECT_TRUE(done[size_t(r * 6 + col)] == 0 || done[size_t(r * 6 + col)] == 1);
                if (done[size_t(r * 6 + col)])
                    kept.insert(Name(col + 1, r + 1));
            }
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(sheet.redrawRects.count, 0);
    }
}

TEST(GridBorderType, UnionOfTheEdgesOfEveryRectangle)
{
    ObjArray<vRect<int32_t>> rects;
    rects.Add({2, 2, 4, 5});
    rects.Add({4, 5, 4, 3}); // stored reversed: columns 4, rows 3 to 5
    struct Case {
        int32_t col, row, type;
    } const cases[] = {
        {2, 2, 1 | 2}, {3, 2, 1},         {4, 2, 1 | 4}, {2, 5, 8 | 2}, {3, 3, 0}, {4, 3, 4 | 1 | 2},
        {4, 4, 4 | 2}, {4, 5, 8 | 4 | 2}, {1, 2, 0},     {3, 6, 0},     {5, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTypeOfBorder(rects, c.col, c.row), c.type) << c.col << "," << c.row;
}

// The update matrix and the work arrays are sized in 64 bits: a block that cannot be had leaves no
// matrix (the cell is drawn each time) or turns the change into a full repaint.
TEST_F(InvalidationTest, BlocksTooLargeToTrackFallBackToDrawingEverything)
{
    sheet.detect.visible = {1, 1, 100000, 100000};
    vRect<int32_t> rect{40, 40, 70, 56};
    driver.calls.clear();
    {
        vGridPaintBracket bracket(sheet);
        sheet.RedrawCell(3, 3, rect);
        sheet.RedrawCell(3, 3, rect);
    }
    EXPECT_EQ(sheet.updMatrix.data, nullptr);
    EXPECT_EQ(Drawn(), (std::multiset<std::string>{"3:3", "3:3"}));

    // Thousands of hidden lines inside the block: the block spans them all.
    // Thousands of hidden lines inside the block: the block spans them all. (No cell store: only the
    // calculation pass and the invalidation run.)
    vCellEngine wide;
    wide.colCount = wide.rowCount = 70000;
    wide.fixXCount = wide.fixYCount = 1;
    wide.firstCellX = wide.firstCellY = 1;
    for (auto* sizes : {&wide.colWidths, &wide.rowHeights}) {
        sizes->SetSize(70000);
        for (int32_t i = 0; i < 70000; ++i)
            sizes->data[i] = 20;
    }
    for (auto* hidden : {&wide.colHidden, &wide.rowHidden}) {
        hidden->SetSize(70000);
        for (int32_t i = 0; i < 70000; ++i)
            hidden->data[i] = i >= 2 && i < 69999;
    }
    wide.VisualWidth = wide.VisualHeight = 1000;
    wide.RememberInvalidateObjects();
    wide.selections.Add({1, 1, 69999, 69999});
    wide.CheckInvalidating(false, false);
    EXPECT_EQ(wide.invalidRegions.count, 1);
    EXPECT_TRUE(wide.InvalidateAll);
}

// After the origin moved, scrolling redraws the lines at their new places: the pixel tables describe
// the new origin, and every redrawn cell lands where a full paint at that origin puts it.
TEST_F(InvalidationTest, ScrollingRedrawsTheLinesAtTheNewOrigin)
{
    struct Case {
        const char* what;
        bool vertical;
        int32_t from, to;
        // Lines come into view (every column is in view already: scrolling right shows none new).
        bool reveals;
    } const cases[] = {{"down", true, 1, 4, true},
                       {"up", true, 4, 2, true},
                       {"right", false, 1, 3, false},
                       {"left", false, 3, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.firstCellX = sheet.firstCellY = 1;
        (c.vertical ? sheet.firstCellY : sheet.firstCellX) = c.from;
        FullPaint();
        // Where a full paint at the new origin puts each cell.
        (c.vertical ? sheet.firstCellY : sheet.firstCellX) = c.to;
        sheet.PaintCells(false, false, false);
        std::map<std::string, std::vector<int32_t>> expected;
        for (const DrawCall& call : driver.Named("TextRect"))
            expected[call.text] = call.args;
        (c.vertical ? sheet.firstCellY : sheet.firstCellX) = c.from;
        FullPaint();

        ScrollInput(c.vertical, c.from, c.to);
        EXPECT_TRUE(!c.reveals || !driver.Named("TextRect").empty());
        for (const DrawCall& call : driver.Named("TextRect")) {
            ASSERT_TRUE(expected.count(call.text)) << call.text << " is not shown at the new origin";
            EXPECT_EQ(call.args, expected[call.text]) << call.text;
        }
        const int32_t line = c.to;
        vRect<int32_t> cell;
        ASSERT_TRUE(sheet.Cell2Rect2(c.vertical ? 2 : line, c.vertical ? line : 2, cell));
        EXPECT_EQ(c.vertical ? cell.top : cell.left, c.vertical ? 17 : 31);
        EXPECT_EQ(sheet.detect.rectLists.count, 0);
    }
}

namespace {

// A driver that fails in the middle of drawing a cell.
class ThrowingDriver : public RecordingDriver {
public:
    void TextRect(vRect<int32_t>&, int32_t, int32_t, const kl&, bool) override
    {
        throw std::runtime_error("text failed");
    }
    void RemoveClippings(bool) override { throw std::runtime_error("clip failed"); }
};

} // namespace

// Every operation that opens the paint bracket closes it again when the driver throws: the device
// context is released and the canvas set is free for the next paint.
TEST(GridPaintBracket, BalancedWhenTheDriverThrows)
{
    const std::vector<std::pair<const char*, std::function<void(vCellEngine&)>>> operations = {
        {"paint", [](vCellEngine& s) { s.PaintCells(false, false, false); }},
        {"block",
         [](vCellEngine& s) {
             s.PaintCells(false, true, false);
             s.DrawRectOfCells(1, 1, 2, 2, true);
         }},
        {"cache points",
         [](vCellEngine& s) {
             vArray<vPoint<int32_t>> cells;
             cells.Add({1, 1});
             s.CreatePointsOfCache(cells, true);
         }},
        {"direct redraw in an input",
         [](vCellEngine& s) {
             vGridPaintBracket bracket(s);
             s.RememberInvalidateObjects();
             s.CursorPos = {2, 2};
             s.CheckInvalidating(false, false);
         }},
    };
    for (const auto& [what, operation] : operations) {
        SCOPED_TRACE(what);
        RecordingGdi gdi;
        platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
        gdi.AddWindow(WindowHandle());
        CANVASCOMMONSET set;
        ThrowingDriver driver;
        driver.Common = &set;
        RecordingInformer informer;
        informer.window = kWindow;
        vCellEngine sheet;
        sheet.SetGridSize(4, 4);
        sheet.fixXCount = sheet.fixYCount = 1;
        sheet.VisualWidth = sheet.VisualHeight = 200;
        *sheet.StoredText(1, 1) = kl("x");
        *sheet.StoredText(2, 2) = kl("y");
        sheet.Driver = &driver;
        sheet.SetInformedObject(&informer);
        EXPECT_ANY_THROW(operation(sheet));
        EXPECT_EQ(set.PaintCount, 0);
        EXPECT_EQ(set.DC, nullptr);
        EXPECT_EQ(gdi.getDC, gdi.releaseDC);
        EXPECT_GE(gdi.getDC, 1);
        // The canvas set takes the next bracket.
        driver.BeginPaint(true, WindowHandle());
        EXPECT_EQ(set.PaintCount, 1);
        driver.BeginPaint(false, nullptr);
        sheet.SetInformedObject(nullptr);
        sheet.Driver = nullptr;
    }
}

// A host that leaves the window question unanswered: the value left in IntArgs[0] by an earlier
// notification is a real window, but no bracket opens on it and nothing reaches its device context.
TEST_F(InvalidationTest, AStaleWindowValueNeverOpensTheScreen)
{
    informer.window = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"paint", [&] { sheet.PaintCells(false, false, false); }},
        {"block", [&] { sheet.DrawRectOfCells(1, 1, 2, 2, true); }},
        {"cache points",
         [&] {
             vArray<vPoint<int32_t>> cells;
             cells.Add({1, 1});
             sheet.CreatePointsOfCache(cells, true);
         }},
        {"input",
         [&] {
             vGridPaintBracket bracket(sheet);
             EXPECT_FALSE(bracket.opened());
             sheet.RememberInvalidateObjects();
             sheet.CursorPos = {4, 4};
             sheet.CheckInvalidating(false, false);
         }},
    };
    for (const auto& [what, operation] : operations) {
        SCOPED_TRACE(what);
        gdi.getDC = 0;
        driver.calls.clear();
        informer.IntArgs[0] = kWindow;
        operation();
        EXPECT_EQ(gdi.getDC, 0);
        EXPECT_EQ(set.DC, nullptr);
        EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();
    }
}

// The line redraw behind scrolling (Vgridinval.cpp), called as the Windows build calls it: the
// pixels are moved, so only the lines that came into view are drawn, with their headers.
void GridScrollLines(vCellEngine& sheet, int32_t oldFirst, int32_t newFirst, bool vertical, bool movePixels);

TEST_F(InvalidationTest, MovedPixelsLeaveOnlyTheLinesThatCameIntoViewToDraw)
{
    struct Case {
        const char* what;
        bool vertical;
        int32_t from, to;
        // The lines drawn, with their headers. Across them: the shown columns 1 to 6 of a vertical
        // scroll, the shown rows 1 to 17 of a horizontal one, whose headers are drawn too as the
        // headers of a redrawn rectangle.
        int32_t first, last;
        int moves;
    } const cases[] = {
        {"rows unchanged: only the partly visible row", true, 1, 1, 17, 17, 0},
        {"down two rows: from the partly visible row on", true, 1, 3, 17, 19, 1},
        {"up two rows: the two rows that came in", true, 3, 1, 1, 2, 1},
        {"right two columns: from the column partly visible before to the one now", false, 1, 3, 6, 8, 1},
        {"left one column", false, 2, 1, 1, 1, 1},
    };
    sheet.VisualWidth = 200; // columns 1 to 5 fully shown, 6 in part
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.firstCellX = c.vertical ? 1 : c.from;
        sheet.firstCellY = c.vertical ? c.from : 1;
        FullPaint();
        const int taken = gdi.getDC;
        {
            vGridPaintBracket bracket(sheet);
            sheet.RememberInvalidateObjects();
            (c.vertical ? sheet.firstCellY : sheet.firstCellX) = c.to;
            GridScrollLines(sheet, c.from, c.to, c.vertical, true);
        }
        // The bracket's context, and one for the move.
        EXPECT_EQ(gdi.getDC - taken, 1 + c.moves);
        EXPECT_EQ(gdi.getDC, gdi.releaseDC);
        std::multiset<std::string> expected;
        const int32_t acrossLast = c.vertical ? 6 : 17;
        for (int32_t line = c.first; line <= c.last; ++line) {
            expected.insert(c.vertical ? Name(0, line) : Name(line, 0));
            for (int32_t across = 1; across <= acrossLast; ++across)
                expected.insert(c.vertical ? Name(across, line) : Name(line, across));
        }
        for (int32_t across = 1; across <= acrossLast; ++across)
            expected.insert(c.vertical ? Name(across, 0) : Name(0, across));
        EXPECT_EQ(Drawn(), expected) << driver.Log();
    }
}

// A sheet without a host or a driver goes through every invalidation path without drawing and
// without breaking; the state it keeps for its host is still kept.
TEST(InvalidationWithoutHost, EveryPathRunsWithoutInformedObjectOrDriver)
{
    vCellEngine sheet;
    sheet.SetGridSize(6, 30);
    sheet.fixXCount = sheet.fixYCount = 1;
    sheet.VisualWidth = 120;
    sheet.VisualHeight = 90;
    sheet.firstCellX = sheet.firstCellY = 1;
    EXPECT_TRUE(sheet.RememberInvalidateObjects());
    sheet.CursorPos = {3, 3};
    sheet.selections.Add({2, 2, 4, 4});
    sheet.CheckInvalidating(false, false);
    EXPECT_EQ(sheet.invalidRegions.count, 0);
    sheet.RememberInvalidateObjects();
    sheet.firstCellY = 4;
    sheet.ScrollAreaY(1, 4);
    sheet.firstCellX = 2;
    sheet.ScrollAreaX(1, 2);
    vArray<vPoint<int32_t>> cells;
    cells.Add({2, 2});
    cells.Add({-5, 99});
    sheet.CreatePointsOfCache(cells, true);
    vRect<int32_t> range{-3, -3, 100, 100};
    sheet.CreateRectOfCache(range, true);
    EXPECT_FALSE(sheet.detect.cachePointsValid);
    sheet.CheckInvalidating(false, false);
    EXPECT_EQ(sheet.invalidRegions.count, 1);
    EXPECT_TRUE(sheet.InvalidateAll);
}

// The cache operations show each cell through the configurator once, column by column, with the
// cache flags raised only during the call; ranges are clipped to the sheet and the caller's list of
// ranges stays as it was.
TEST(InvalidationCache, RangesGoThroughTheConfiguratorCellByCell)
{
    struct Recorder : vInplaceConfigurator {
        std::vector<std::string> shown;
        bool ShowFromEdit(vCustomInplaceEditEngine*, vCellEngine*, int32_t col, int32_t row,
                          const vRect<int32_t>&, const kl&, vCellState*, CELLDETECT* detect) override
        {
            shown.push_back(std::to_string(col) + "," + std::to_string(row) +
                            (detect && detect->cachePointsValid ? "p" : "") +
                            (detect && detect->cacheRectValid ? "r" : ""));
            return false;
        }
    } recorder;
    vCellEngine sheet;
    sheet.SetGridSize(4, 5);
    sheet.editConfigurator = &recorder;

    vRect<int32_t> range{2, 3, 3, 4};
    sheet.CreateRectOfCache(range, true);
    EXPECT_EQ(recorder.shown, (std::vector<std::string>{"2,3pr", "2,4pr", "3,3pr", "3,4pr"}));
    EXPECT_FALSE(sheet.detect.cachePointsValid);
    EXPECT_FALSE(sheet.detect.cacheRectValid);

    recorder.shown.clear();
    ObjArray<vRect<int32_t>> ranges;
    ranges.Add({3, 4, 2, 3}); // reversed
    ranges.Add({3, 3, 9, 9}); // reaches past the sheet
    ranges.Add({7, 0, 8, 1}); // wholly outside
    sheet.UpdateRectsOfCache(ranges, true);
    EXPECT_EQ(recorder.shown, (std::vector<std::string>{"2,3p", "2,4p", "3,3p", "3,4p", "3,3p", "3,4p"}));
    ASSERT_EQ(ranges.count, 3);
    EXPECT_EQ(ranges.data[1].right, 9);
    EXPECT_EQ(ranges.data[2].left, 7);
    sheet.editConfigurator = sheet.ownConfigurator;
}

// After a scroll the pixel tables are those a full paint at the new origin records, also with no
// fixed lines, hidden lines and lines that begin on the area's last pixel.
TEST_F(InvalidationTest, ScrollingLeavesThePixelTablesOfAFullPaint)
{
    struct Case {
        const char* what;
        int32_t fixed, width, height;
        bool hide, vertical;
        int32_t from, to;
    } const cases[] = {
        {"one fixed line each, down", 1, 400, 300, false, true, 1, 4},
        {"no fixed lines, up", 0, 400, 300, false, true, 5, 2},
        {"hidden lines, right", 1, 200, 300, true, false, 1, 3},
        {"lines beginning on the last pixel, down", 1, 156, 103, false, true, 2, 3},
        {"lines beginning on the last pixel, left", 1, 156, 103, true, false, 3, 1},
        {"no fixed lines, hidden lines, right", 0, 156, 103, true, false, 0, 2},
    };
    auto tables = [&] {
        std::vector<std::string> entries;
        for (int32_t i = 0; i <= sheet.coords.lastCol; ++i) {
            const CoordCalculator::COORD& e = sheet.coords.cols.data[i];
            entries.push_back("col " + std::to_string(e.index) + ": " + std::to_string(e.start) + "-" +
                              std::to_string(e.end));
        }
        for (int32_t i = 0; i <= sheet.coords.lastRow; ++i) {
            const CoordCalculator::COORD& e = sheet.coords.rows.data[i];
            entries.push_back("row " + std::to_string(e.index) + ": " + std::to_string(e.start) + "-" +
                              std::to_string(e.end));
        }
        return entries;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.fixXCount = sheet.fixYCount = c.fixed;
        sheet.VisualWidth = c.width;
        sheet.VisualHeight = c.height;
        sheet.colHidden.ItemAt(4) = sheet.rowHidden.ItemAt(3) = c.hide;
        sheet.firstCellX = c.vertical ? c.fixed : c.from;
        sheet.firstCellY = c.vertical ? c.from : c.fixed;
        FullPaint();
        ScrollInput(c.vertical, c.from, c.to);
        const std::vector<std::string> afterScroll = tables();
        sheet.PaintCells(false, false, false);
        EXPECT_EQ(afterScroll, tables());
    }
}
