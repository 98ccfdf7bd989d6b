// The painting passes of a sheet: what a full pass and a calculation pass record (pixel tables,
// visible range, the largest pixels reached, the partly visible last row), hit testing through a
// pass, the cells drawn and skipped, the area outside the cells and the outlines, the repaint of the
// fixed lines and of a block, and the redraw of the cell object under the mouse. Drawing is recorded
// on the recording driver inside the sheet's own paint bracket.
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Gdi.h"
#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::DrawCall;
using testsupport::RecordingDriver;
using testsupport::RecordingGdi;
using testsupport::RecordingInformer;

constexpr int32_t kNoLimit = 0x7FFFFFFF;
// The colour of brush 13, the area outside the cells; no other brush has it.
constexpr uint32_t kOutside = 0x00ABCDEF;

std::string Str(const vRect<int32_t>& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string Str(const vPoint<int32_t>& p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

// The valid entries of a pixel table as "index:start-end ...".
std::string Table(const vArray<CoordCalculator::COORD>& table, int32_t last)
{
    std::string out;
    for (int32_t i = 0; i <= last; ++i)
        out += (i ? " " : "") + std::to_string(table.data[i].index) + ":" +
               std::to_string(table.data[i].start) + "-" + std::to_string(table.data[i].end);
    return out;
}

// A sheet of cols x rows cells of 20 x 16 pixels, each holding the text "c:r".
void Shape(vCellEngine& s, int32_t cols, int32_t rows)
{
    s.SetGridSize(cols, rows);
    for (int32_t c = 0; c < cols; ++c)
        s.colWidths.data[c] = 20;
    for (int32_t r = 0; r < rows; ++r)
        s.rowHeights.data[r] = 16;
    for (int32_t c = 0; c < cols; ++c)
        for (int32_t r = 0; r < rows; ++r)
            *s.StoredText(c, r) = kl((std::to_string(c) + ":" + std::to_string(r)).c_str());
}

// Fails drawing once armed: a cell text, or a fill.
class ThrowingDriver : public RecordingDriver {
public:
    bool armed = false;
    void TextRect(vRect<int32_t>& rect, int32_t x, int32_t y, const kl& text, bool transparent) override
    {
        if (armed)
            throw std::runtime_error("text");
        RecordingDriver::TextRect(rect, x, y, text, transparent);
    }
    void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override
    {
        if (armed)
            throw std::runtime_error("fill");
        RecordingDriver::FillRect(left, top, right, bottom);
    }
};

// A sheet on a host: a window that exists for the GDI seam, an informed object naming it, and a
// recording driver.
class PaintPassTest : public testing::Test {
protected:
    RecordingGdi gdi;
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    CANVASCOMMONSET set;
    ThrowingDriver driver;
    RecordingInformer informer;
    vCellEngine sheet;

    PaintPassTest()
    {
        void* window = reinterpret_cast<void*>(uintptr_t(0x5000));
        gdi.AddWindow(window);
        driver.Common = &set;
        informer.window = 0x5000;
        sheet.Driver = &driver;
        sheet.SetInformedObject(&informer);
        vBrush& outside = *driver.BrushAt(13);
        outside.Color = kOutside;
        VBrushToVLOGBRUSH(&outside, &outside.Log);
        outside.CreateHandleFromLog();
    }

    // The sheet of Shape with fixed lines, an origin and an area.
    void Layout(int32_t cols, int32_t rows, int32_t fixed, vPoint<int32_t> origin, int32_t width,
                int32_t height)
    {
        Shape(sheet, cols, rows);
        sheet.fixXCount = sheet.fixYCount = fixed;
        sheet.firstCellX = origin.x;
        sheet.firstCellY = origin.y;
        sheet.VisualWidth = width;
        sheet.VisualHeight = height;
    }
    // How often each cell text was drawn.
    std::map<std::string, int> TextsDrawn() const
    {
        std::map<std::string, int> drawn;
        for (const DrawCall& c : driver.Named("TextRect"))
            ++drawn[c.text];
        return drawn;
    }
    // The first four arguments of each recorded call of a kind: the ends of lines, the corners of
    // fills. Fills are only those of the outside brush (13).
    std::vector<std::string> Calls(const char* name) const
    {
        std::vector<std::string> out;
        for (const DrawCall& c : driver.Named(name))
            if (c.name != "FillRect" || uint32_t(c.args[4]) == kOutside)
                out.push_back(std::to_string(c.args[0]) + "," + std::to_string(c.args[1]) + "," +
                              std::to_string(c.args[2]) + "," + std::to_string(c.args[3]));
        return out;
    }
};

} // namespace

// What a full pass records and a calculation pass refreshes, sheet by sheet; no host is needed.
TEST(PaintPassRecords, TablesVisibleRangeAndLargestPixels)
{
    struct Case {
        const char* name;
        int32_t cols, rows, fixX, fixY, firstX, firstY, width, height;
        int32_t hiddenCol, hiddenRow;
        const char* colTable;
        const char* rowTable;
        const char* visible;
        const char* maxPainted;
        int32_t lastRowPart;
        const char* firstCellPos;
    };
    const Case cases[] = {
        {"no fixed lines: all in the scrolled pass", 4, 3, 0, 0, 0, 0, 100, 60, -1, -1,
         "0:0-20 1:21-41 2:42-62 3:63-83", "0:0-16 1:17-33 2:34-50", "0,0,3,2", "83,50", -1, "0,0"},
        {"the last column ends on the last pixel", 4, 3, 0, 0, 0, 0, 84, 60, -1, -1,
         "0:0-20 1:21-41 2:42-62 3:63-83", "0:0-16 1:17-33 2:34-50", "0,0,2,2", "83,50", -1, "0,0"},
        {"a column and a row begin on the last pixels", 4, 4, 0, 0, 0, 0, 64, 52, -1, -1,
         "0:0-20 1:21-41 2:42-62 3:63-83", "0:0-16 1:17-33 2:34-50 3:51-67", "0,0,2,2", "83,67", 0, "0,0"},
        {"fixed lines, a scrolled origin, a partly visible row", 6, 5, 1, 1, 3, 2, 80, 45, -1, -1,
         "0:0-20 3:21-41 4:42-62 5:63-83", "0:0-16 2:17-33 3:34-50", "3,2,4,2", "83,50", 10, "21,17"},
        {"hidden lines take no pixels", 5, 4, 0, 0, 0, 0, 200, 200, 1, 2, "0:0-20 2:21-41 3:42-62 4:63-83",
         "0:0-16 1:17-33 3:34-50", "0,0,4,3", "83,50", -1, "0,0"},
        {"fixed columns only", 4, 3, 1, 0, 2, 0, 200, 200, -1, -1, "0:0-20 2:21-41 3:42-62",
         "0:0-16 1:17-33 2:34-50", "2,0,3,2", "62,50", -1, "21,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vCellEngine s;
        Shape(s, c.cols, c.rows);
        s.fixXCount = c.fixX;
        s.fixYCount = c.fixY;
        s.firstCellX = c.firstX;
        s.firstCellY = c.firstY;
        s.VisualWidth = c.width;
        s.VisualHeight = c.height;
        if (c.hiddenCol >= 0)
            s.colHidden.data[c.hiddenCol] = true;
        if (c.hiddenRow >= 0)
            s.rowHidden.data[c.hiddenRow] = true;
        s.updMatrix.Set(4, 1);
        s.invalidatePending = true;
        s.PaintCells(false, false, false);
        EXPECT_EQ(Table(s.coords.cols, s.coords.lastCol), c.colTable);
        EXPECT_EQ(Table(s.coords.rows, s.coords.lastRow), c.rowTable);
        EXPECT_EQ(Str(s.detect.maxPainted), c.maxPainted);
        EXPECT_EQ(s.detect.lastRowPart, c.lastRowPart);
        EXPECT_EQ(Str(s.detect.firstCellPos), c.firstCellPos);
        // A full paint empties the update matrix.
        EXPECT_EQ(s.updMatrix.data, nullptr);
        EXPECT_FALSE(s.invalidatePending);

        // A calculation pass sets the visible range, and leaves the tables and the matrix.
        s.coords.found = {};
        s.updMatrix.Set(4, 1);
        const std::string cols = Table(s.coords.cols, s.coords.lastCol);
        s.PaintCells(false, true, false);
        EXPECT_EQ(Str(s.detect.visible), c.visible);
        EXPECT_EQ(Table(s.coords.cols, s.coords.lastCol), cols);
        EXPECT_NE(s.updMatrix.data, nullptr);
    }
}

// A pass in hit-test mode stops at the cell holding the point, draws nothing and leaves the tables.
TEST_F(PaintPassTest, HitTestStopsAtThePoint)
{
    Layout(6, 5, 1, {3, 2}, 80, 45);
    sheet.PaintCells(false, false, false);
    const std::string cols = Table(sheet.coords.cols, sheet.coords.lastCol);
    driver.calls.clear();

    struct Case {
        int32_t x, y;
        bool painted;
        int32_t col, row;
        const char* rect;
        const char* offset;
    };
    const Case cases[] = {
        {50, 40, true, 4, 3, "42,34,62,50", "8,6"},   // a scrolled cell
        {41, 33, true, 3, 2, "21,17,41,33", "20,16"}, // its grid-line pixels belong to it
        {5, 20, true, 0, 2, "0,17,20,33", "5,3"},     // a fixed column, found in the fixed pass
        {30, 200, false, 3, -7, nullptr, nullptr},    // below the rows: only the column is known
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        sheet.detect.hitRow = -7;
        sheet.detect.mousePoint = {c.x, c.y};
        sheet.PaintCells(true, false, false);
        EXPECT_EQ(sheet.detect.painted, c.painted);
        EXPECT_EQ(sheet.detect.hitCol, c.col);
        EXPECT_EQ(sheet.detect.hitRow, c.row);
        if (c.painted) {
            EXPECT_EQ(Str(sheet.detect.hitRect), c.rect);
            EXPECT_EQ(Str(sheet.detect.hitOffset), c.offset);
        }
    }
    EXPECT_TRUE(driver.Drawn().empty());
    EXPECT_EQ(Table(sheet.coords.cols, sheet.coords.lastCol), cols);
}

// A full paint draws every shown cell once (the corner cell has no text), skips the cells the update
// matrix marks, and opens and closes one bracket on the host's window; without an informed object
// nothing is drawn, but the tables are made.
TEST_F(PaintPassTest, FullPaintDrawsEachShownCellOnce)
{
    Layout(6, 5, 1, {3, 2}, 80, 45);
    sheet.colHidden.data[4] = true;
    // The update matrix over the visible block marks cell (5, 2) as drawn already.
    sheet.updBaseCol = 3;
    sheet.updBaseRow = 2;
    sheet.updCols = 3;
    sheet.updRows = 2;
    sheet.updMatrix.Set(6, 0);
    sheet.updMatrix.data[2] = 1;
    sheet.PaintCells(false, false, false);

    // Columns 0, 3, 5 (4 hidden) and rows 0, 2, 3 are shown.
    const std::map<std::string, int> expected = {{"3:0", 1}, {"5:0", 1}, {"0:2", 1}, {"3:2", 1},
                                                 {"0:3", 1}, {"3:3", 1}, {"5:3", 1}};
    EXPECT_EQ(TextsDrawn(), expected);
    EXPECT_EQ(gdi.getDC, 1);
    EXPECT_EQ(gdi.releaseDC, 1);
    EXPECT_EQ(set.PaintCount, 0);
    EXPECT_EQ(informer.Codes(true), std::vector<int32_t>{VCN_GETWINDOW});
    EXPECT_EQ(sheet.updMatrix.data, nullptr);

    driver.calls.clear();
    sheet.SetInformedObject(nullptr);
    sheet.coords.Reset();
    vRect<int32_t> r;
    EXPECT_TRUE(sheet.Cell2Rect2(5, 3, r));
    EXPECT_EQ(Str(r), "42,34,62,50");
    EXPECT_EQ(sheet.DetectCellAtMouse(50, 40).x, 5);
    EXPECT_TRUE(driver.calls.empty());
    EXPECT_EQ(gdi.getDC, 1);
}

// The bracket closes when drawing a cell throws, and the exception reaches the caller.
TEST_F(PaintPassTest, BracketClosesWhenDrawingThrows)
{
    Layout(3, 3, 0, {0, 0}, 100, 100);
    driver.armed = true;
    EXPECT_THROW(sheet.PaintCells(false, false, false), std::runtime_error);
    EXPECT_EQ(gdi.getDC, 1);
    EXPECT_EQ(gdi.releaseDC, 1);
    EXPECT_EQ(set.PaintCount, 0);
    EXPECT_EQ(set.DC, nullptr);
}

// The area outside the cells takes brush 13: below them from the left edge to the given width, at
// their right from the top to the given height; -1 leaves a strip out.
TEST_F(PaintPassTest, OutsideFill)
{
    Layout(4, 3, 0, {0, 0}, 200, 100);
    sheet.PaintCells(false, false, false); // the cells end at (83, 50)
    struct Case {
        int32_t width, height;
        std::vector<std::string> fills;
    };
    const Case cases[] = {
        {kNoLimit, kNoLimit, {"0,51,200,100", "84,0,200,51"}},
        {-1, 30, {"84,0,200,30"}},
        {50, -1, {"0,51,50,100"}},
        {0, 0, {}},
    };
    vGridPaintBracket bracket(sheet);
    for (const Case& c : cases) {
        driver.calls.clear();
        sheet.PaintOutCellFone(c.width, c.height);
        EXPECT_EQ(Calls("FillRect"), c.fills) << c.width << " " << c.height;
        EXPECT_EQ(driver.Named("FillRect").size(), c.fills.size());
    }
    // The cells reach the right edge: nothing is filled at their right.
    sheet.VisualWidth = 83;
    driver.calls.clear();
    sheet.PaintOutCellFone(kNoLimit, kNoLimit);
    EXPECT_EQ(Calls("FillRect"), std::vector<std::string>{"0,51,83,100"});
}

// Outlines of cell ranges with the current pen; an edge cut by the origin or beyond the visible
// range is not drawn, and a range past the last visible row reaches the bottom of the area.
TEST_F(PaintPassTest, Outlines)
{
    Layout(10, 10, 1, {3, 3}, 150, 120);
    sheet.PaintCells(false, true, false); // visible (3, 3) to (8, 8)
    struct Case {
        const char* name;
        vRect<int32_t> cells;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"inside", {4, 4, 5, 5}, {"42,34,82,34", "82,34,82,66", "82,66,42,66", "42,66,42,34"}},
        {"reversed", {5, 5, 4, 4}, {"42,34,82,34", "82,34,82,66", "82,66,42,66", "42,66,42,34"}},
        {"from two columns left of the origin", {1, 4, 5, 5}, {"21,34,82,34", "82,34,82,66", "82,66,21,66"}},
        {"from above the origin", {4, 1, 5, 5}, {"82,17,82,66", "82,66,42,66", "42,66,42,17"}},
        {"past the last visible row", {4, 4, 5, 9}, {"42,34,82,34", "82,34,82,119", "42,119,42,34"}},
        {"past the last visible column", {4, 4, 9, 5}, {"42,34,166,34", "166,66,42,66", "42,66,42,34"}},
        {"left of the origin", {1, 4, 2, 5}, {}},
        {"a negative column", {-1, 4, 5, 5}, {}},
    };
    vGridPaintBracket bracket(sheet);
    for (const Case& c : cases) {
        driver.calls.clear();
        sheet.PaintOutLine(c.cells);
        EXPECT_EQ(Calls("LineTo"), c.lines) << c.name;
    }

    // After the cells, the outlines of copyRects are drawn when drawOutlines is set, then pen 2.
    sheet.copyRects.Add({4, 4, 4, 4});
    sheet.copyRects.Add({6, 6, 6, 6});
    for (bool outlines : {false, true}) {
        driver.calls.clear();
        sheet.drawOutlines = outlines;
        sheet.PaintAfter(false);
        EXPECT_EQ(Calls("LineTo").size(), outlines ? 8u : 0u);
        EXPECT_EQ(driver.ActivePen, 2);
    }
}

// Repainting the fixed columns draws them alone and fills below them; the paint limits come back,
// also when drawing throws, and tables that were not built stay unbuilt.
TEST_F(PaintPassTest, FixedColumnsRepainted)
{
    Layout(5, 3, 1, {1, 1}, 200, 100);
    vGridPaintBracket bracket(sheet);
    sheet.PaintFixedFrom(0, true);
    EXPECT_EQ(TextsDrawn(), (std::map<std::string, int>{{"0:1", 1}, {"0:2", 1}}));
    EXPECT_EQ(Calls("FillRect"), std::vector<std::string>{"0,51,21,100"});
    EXPECT_EQ(sheet.detect.paintLimitCol, kNoLimit);
    EXPECT_EQ(sheet.coords.lastCol, -1);

    driver.calls.clear();
    sheet.PaintFixedFrom(0, false);
    EXPECT_EQ(TextsDrawn(), (std::map<std::string, int>{{"1:0", 1}, {"2:0", 1}, {"3:0", 1}, {"4:0", 1}}));
    EXPECT_EQ(Calls("FillRect"), std::vector<std::string>{"105,0,200,17"});
    EXPECT_EQ(sheet.detect.paintLimitRow, kNoLimit);

    driver.armed = true;
    EXPECT_THROW(sheet.PaintFixedFrom(0, true), std::runtime_error);
    EXPECT_EQ(sheet.detect.paintLimitCol, kNoLimit);
    EXPECT_EQ(sheet.detect.paintLimitRow, kNoLimit);
}

// A block is repainted in its own bracket, its hidden rows left out; a block outside the visible
// lines and the fixed rows sends nothing and draws nothing.
TEST_F(PaintPassTest, BlockOfCells)
{
    Layout(8, 8, 1, {1, 1}, 90, 60);
    sheet.rowHidden.data[2] = true;
    sheet.PaintCells(false, false, false);
    sheet.PaintCells(false, true, false); // visible (1, 1) to (3, 3)
    informer.events.clear();
    driver.calls.clear();
    sheet.DrawRectOfCells(6, 6, 2, 2, false);
    EXPECT_TRUE(informer.events.empty());
    EXPECT_TRUE(driver.calls.empty());

    sheet.DrawRectOfCells(1, 1, 2, 3, true);
    EXPECT_EQ(informer.Codes(true), std::vector<int32_t>{VCN_GETWINDOW});
    EXPECT_EQ(TextsDrawn(), (std::map<std::string, int>{{"1:1", 1}, {"2:1", 1}, {"1:3", 1}, {"2:3", 1}}));
    EXPECT_EQ(gdi.getDC, gdi.releaseDC);
    EXPECT_EQ(set.PaintCount, 0);
}

// The cell object under the mouse is redrawn pressed while the point is over its cell, its cell is
// marked in an update matrix made for the visible block, and its rectangle waits to be repainted.
TEST_F(PaintPassTest, CellObjectUnderTheMouse)
{
    Layout(6, 6, 1, {1, 1}, 200, 200);
    sheet.PaintCells(false, true, false); // visible (1, 1) to (5, 5)
    auto* object = new vCellObject;
    object->rect = {2, 3, 2, 3};
    sheet.objects.Add(object);
    sheet.ownObjectIndex = 0;
    sheet.ownObjectCol = 2;
    sheet.ownObjectRow = 3;
    sheet.ownObjectRect = {42, 51, 62, 67};
    EXPECT_FALSE(sheet.DrawLastOwn(50, 60, false)); // not tracking the mouse
    object->mouseActive = true;

    vGridPaintBracket bracket(sheet);
    EXPECT_TRUE(sheet.DrawLastOwn(62, 67, false));
    EXPECT_EQ(object->objState & 1, 1);
    EXPECT_EQ(TextsDrawn(), (std::map<std::string, int>{{"2:3", 1}}));
    ASSERT_NE(sheet.updMatrix.data, nullptr);
    EXPECT_EQ(sheet.updBaseCol, 1);
    EXPECT_EQ(sheet.updBaseRow, 1);
    EXPECT_EQ(sheet.updCols, 6);
    EXPECT_EQ(sheet.updRows, 6);
    EXPECT_EQ(sheet.updMatrix.data[(3 - 1) * 6 + (2 - 1)], 1);
    EXPECT_EQ(sheet.invalidRegions.count, 1);
    EXPECT_EQ(Str(sheet.invalidRegions.data[0]), "42,51,62,67");

    EXPECT_TRUE(sheet.DrawLastOwn(63, 60, false));
    EXPECT_EQ(object->objState & 1, 0);
    EXPECT_TRUE(sheet.DrawLastOwn(50, 60, true));
    EXPECT_EQ(object->objState & 1, 0);
    EXPECT_EQ(sheet.updMatrix.data[(3 - 1) * 6 + (2 - 1)], 3);
    sheet.ownObjectIndex = 1;
    EXPECT_FALSE(sheet.DrawLastOwn(50, 60, false));
}
