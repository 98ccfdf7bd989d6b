// Markings: the marked cells of markCells redrawn at once when a mark moves or goes, and stepping
// through the rectangles of a named marking.
#include "kelmlib/grid/Vgrid.h"

#include "platform/Gdi.h"
#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::DrawCall;
using testsupport::RecordingDriver;
using testsupport::RecordingGdi;
using testsupport::RecordingInformer;

// The recording GDI and the informer are both given this one number, so the window the informer
// reports is one the GDI knows.
constexpr int32_t kWindow = 0x1000;

// A hosted sheet of 8 columns of 30 pixels and 6 rows of 16, one fixed row, painted once; every
// cell holds its own name ("col:row").
class MarkingsTest : public testing::Test {
public:
    RecordingGdi gdi;
    // Members are destroyed in reverse order, so the sheet goes first, while this override and the
    // GDI, driver and informer it was set up with still exist.
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    CANVASCOMMONSET set;
    RecordingDriver driver;
    RecordingInformer informer;
    vCellEngine sheet;

    MarkingsTest()
    {
        gdi.AddWindow(reinterpret_cast<void*>(intptr_t(kWindow)));
        driver.Common = &set;
        sheet.Driver = &driver;
        informer.window = kWindow;
        sheet.SetInformedObject(&informer);
        sheet.SetGridSize(8, 6);
        sheet.fixYCount = 1;
        for (int32_t c = 0; c < 8; ++c) {
            // A width of 30 makes a step of 31 pixels from one column to the next, which the
            // mark's position is checked against below.
            sheet.colWidths.ItemAt(c) = 30;
            for (int32_t r = 0; r < 6; ++r)
                *sheet.StoredText(c, r) = kl((std::to_string(c) + ":" + std::to_string(r)).c_str());
        }
        for (int32_t r = 0; r < 6; ++r)
            sheet.rowHeights.ItemAt(r) = 16;
        sheet.VisualWidth = 400;
        sheet.VisualHeight = 200;
        // Row 0 is the fixed row, so the scrolled rows start at 1.
        sheet.firstCellY = 1;
        sheet.PaintCells(false, false, false);
        sheet.AfterPaintCells();
        // Forget the first full paint, so that a test sees only the calls its own operation makes.
        driver.calls.clear();
    }
    ~MarkingsTest() override
    {
        // The informer and the driver belong to the fixture, so the sheet lets go of both before
        // its own destructor runs.
        sheet.SetInformedObject(nullptr);
        sheet.Driver = nullptr;
    }

    std::multiset<std::string> Drawn() const
    {
        // A multiset ignores the drawing order but keeps repeats, so a cell drawn twice fails a
        // comparison that expects it once.
        std::multiset<std::string> names;
        for (const DrawCall& c : driver.Named("TextRect"))
            names.insert(c.text);
        return names;
    }
    // An operation inside the caller's paint bracket; the calls it drew.
    void Run(void (*operation)(vCellEngine&))
    {
        // The bracket closes when this function returns, after the operation, so its calls are
        // recorded too. The operation is a plain function pointer, so the lambdas passed in can't
        // capture anything and get the sheet as their argument.
        driver.calls.clear();
        vGridPaintBracket bracket(sheet);
        operation(sheet);
    }
};

} // namespace

TEST_F(MarkingsTest, MovingTheDropMarkRedrawsTheOldAndTheNewCell)
{
    // No cell was marked before, so only the new cell is drawn, with one inverted rectangle for
    // the mark.
    Run([](vCellEngine& s) { s.ShowMCell(vCellEngine::miDropMark, {3, 0}); });
    EXPECT_EQ(Drawn(), (std::multiset<std::string>{"3:0"}));
    EXPECT_EQ(driver.Named("InvertRect").size(), 1u);

    Run([](vCellEngine& s) { s.ShowMCell(vCellEngine::miDropMark, {5, 0}); });
    EXPECT_EQ(Drawn(), (std::multiset<std::string>{"3:0", "5:0"}));
    // Only the new cell carries the mark, drawn at its left edge (columns of 31 pixels).
    const auto marks = driver.Named("InvertRect");
    ASSERT_EQ(marks.size(), 1u);
    // The first argument is read next, so an empty list has to stop the test here.
    ASSERT_FALSE(marks[0].args.empty());
    // Columns 0 to 4 lie to the left, each 30 pixels and one more, so the mark starts at 155.
    EXPECT_EQ(marks[0].args[0], 5 * 31);
    EXPECT_EQ(sheet.markCells.data[vCellEngine::miDropMark].x, 5);

    // The same cell again, and a reshow: nothing drawn.
    Run([](vCellEngine& s) {
        s.ShowMCell(vCellEngine::miDropMark, {5, 0});
        s.ReshowMCell(vCellEngine::miDropMark);
    });
    EXPECT_TRUE(driver.calls.empty());

    // Hiding redraws the old cell without its mark and leaves x at -1, which stands for an empty
    // entry.
    Run([](vCellEngine& s) { s.HideMCell(vCellEngine::miDropMark); });
    EXPECT_EQ(Drawn(), (std::multiset<std::string>{"5:0"}));
    EXPECT_TRUE(driver.Named("InvertRect").empty());
    EXPECT_EQ(sheet.markCells.data[vCellEngine::miDropMark].x, -1);

    // Hiding or reshowing an empty entry does nothing.
    Run([](vCellEngine& s) {
        s.HideMCell(vCellEngine::miDropMark);
        s.ReshowMCell(vCellEngine::miDropMark);
    });
    EXPECT_TRUE(driver.calls.empty());
}

TEST(Markings, StepThroughTheRectangles)
{
    struct Case {
        const char* name;
        // Each rectangle is left, top, right, bottom with both ends included; positions are
        // column, then row.
        std::vector<vRect<int32_t>> rects;
        vPoint<int32_t> from;
        bool wrap;
        vPoint<int32_t> to;
    };
    // In {2, 2, 3, 3} the step runs along a row and then down: (2, 2), (3, 2), (2, 3), (3, 3).
    // After the last cell of the last rectangle, wrap returns to the first rectangle's start,
    // while without it the position leaves the marking, one row below at the left column. Between
    // rectangles wrap makes no difference: (1, 0) leads to (5, 5) either way.
    const Case cases[] = {
        {"one cell right", {{2, 2, 3, 3}}, {2, 2}, false, {3, 2}},
        {"next row", {{2, 2, 3, 3}}, {3, 2}, false, {2, 3}},
        {"wrapped to the start", {{2, 2, 3, 3}}, {3, 3}, true, {2, 2}},
        {"below without wrap", {{2, 2, 3, 3}}, {3, 3}, false, {2, 4}},
        {"reversed rectangle", {{3, 3, 2, 2}}, {3, 2}, false, {2, 3}},
        {"to the next rectangle", {{0, 0, 1, 0}, {5, 5, 5, 6}}, {1, 0}, false, {5, 5}},
        {"wrapped to the next rectangle", {{0, 0, 1, 0}, {5, 5, 5, 6}}, {1, 0}, true, {5, 5}},
        {"last wraps to the first", {{0, 0, 1, 0}, {5, 5, 5, 6}}, {5, 6}, true, {0, 0}},
        {"last without wrap", {{0, 0, 1, 0}, {5, 5, 5, 6}}, {5, 6}, false, {5, 7}},
        {"outside stays", {{0, 0, 1, 0}, {5, 5, 5, 6}}, {3, 3}, false, {3, 3}},
    };
    for (const Case& c : cases) {
        vCellEngine sheet;
        vCellEngine::vMarkingType marking;
        for (const vRect<int32_t>& r : c.rects)
            marking.rects.Add(r);
        vBorders right;
        right.Include(vbsRight);
        int32_t col = c.from.x, row = c.from.y;
        // The column and row are passed in as the start and overwritten with the result, so they
        // are set again before the second call.
        sheet.GetNextInMarking(&marking, col, row, right, c.wrap);
        EXPECT_EQ(col, c.to.x) << c.name;
        EXPECT_EQ(row, c.to.y) << c.name;

        // Other directions leave the position alone.
        vBorders down;
        down.Include(vbsDown);
        col = c.from.x, row = c.from.y;
        sheet.GetNextInMarking(&marking, col, row, down, c.wrap);
        EXPECT_EQ(col, c.from.x) << c.name;
        EXPECT_EQ(row, c.from.y) << c.name;
    }
}
