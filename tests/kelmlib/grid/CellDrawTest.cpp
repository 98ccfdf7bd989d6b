// Drawing one cell on the recording driver: the presets, frames, grid lines, text places and marks of
// every draw state, measuring, the cell objects' part, and a sheet without a host or a driver.
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Gdi.h"
#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsupport::DrawCall;
using testsupport::RecordingDriver;
using testsupport::RecordingGdi;
using testsupport::RecordingInformer;

// Records which preset numbers the sheet asks for, between the drawing calls.
class PresetDriver : public RecordingDriver {
public:
    std::vector<std::string> asked;

    void ActivatePen(int32_t n) override
    {
        Note("pen " + std::to_string(n));
        RecordingDriver::ActivatePen(n);
    }
    void ActivateBrush(int32_t n) override
    {
        Note("brush " + std::to_string(n));
        RecordingDriver::ActivateBrush(n);
    }
    void ActivateFont(int32_t n) override
    {
        Note("font " + std::to_string(n));
        RecordingDriver::ActivateFont(n);
    }
    void Note(const std::string& what)
    {
        asked.push_back(what);
        DrawCall c;
        c.name = "Ask";
        c.text = what;
        calls.push_back(c);
    }
};

// The cell rectangle every case draws in: 30 x 16 pixels with its grid line.
constexpr vRect<int32_t> kRect{10, 20, 40, 36};

// A sheet of 6 columns and 8 rows, one fixed column and one fixed row, the current cell away from
// the cells drawn, drawing on a live recording driver whose brush presets have distinct colours.
class CellDrawTest : public testing::Test {
public:
    CANVASCOMMONSET set;
    PresetDriver driver;
    vCellEngine sheet;

    CellDrawTest()
    {
        driver.Common = &set;
        driver.SetCanvas(reinterpret_cast<void*>(1));
        for (int32_t n = 0; n < 15; ++n)
            driver.BrushAt(n)->Color = 0x100000u * uint32_t(n) + 0x33u;
        sheet.Driver = &driver;
        sheet.colCount = 6;
        sheet.rowCount = 8;
        sheet.fixXCount = 1;
        sheet.fixYCount = 1;
        sheet.CursorPos = {5, 7};
    }
    ~CellDrawTest() override { sheet.Driver = nullptr; }

    void Select(vRect<int32_t> r) { sheet.selections.Add(r); }
    void Mark(int32_t item, int32_t col, int32_t row)
    {
        while (sheet.markCells.count <= item)
            sheet.markCells.Add({-1, -1});
        sheet.markCells.data[item] = {col, row};
    }
    // One cell drawn with its own state and the text "abc".
    void Draw(int32_t col, int32_t row)
    {
        vCellState state;
        sheet.GetCellState(col, row, state, -1);
        driver.calls.clear();
        driver.asked.clear();
        driver.ActivePen = driver.ActiveBrush = driver.ActiveFont = -1;
        sheet.DrawCellDef(col, row, kRect, kl("abc"), state, false);
    }
    std::vector<DrawCall> Only(const std::string& name) const { return driver.Named(name); }
};

// A drawing call without the pen colour that LineTo records.
std::string Short(const DrawCall& call)
{
    DrawCall c = call;
    if (c.name == "LineTo")
        c.args.resize(4);
    return c.Describe();
}

// The line calls of a frame of the style on kRect, drawn alone.
std::vector<std::string> FrameLines(vFrameStyle style)
{
    CANVASCOMMONSET set;
    RecordingDriver reference;
    reference.Common = &set;
    reference.SetCanvas(reinterpret_cast<void*>(1));
    reference.DrawRect(kRect, style, false);
    std::vector<std::string> lines;
    for (const DrawCall& c : reference.Named("LineTo"))
        lines.push_back(Short(c));
    return lines;
}

} // namespace

// Every draw state: the frame (or the grid lines), the background brush, the
// font, the paper colour, where the text goes, and the marks.
TEST_F(CellDrawTest, GoldenOfEveryDrawState)
{
    struct Case {
        const char* what;
        std::function<void(CellDrawTest&)> setUp;
        int32_t col, row;
        // Preset requests in order.
        std::vector<std::string> asked;
        // -1: an ordinary cell with the lines below; otherwise the frame's style.
        int32_t frame;
        std::vector<std::string> lines;
        // The brush whose colour is the text's paper; -1: no text.
        int32_t paper;
        vRect<int32_t> textRect;
        vPoint<int32_t> textAt;
        std::vector<std::string> marks;
    };
    const std::vector<std::string> bothLines = {"LineTo(10,36,40,36)", "LineTo(40,20,40,37)"};
    const vRect<int32_t> cellText{10, 20, 40, 36};
    const vPoint<int32_t> cellAt{12, 22};
    const std::vector<Case> cases = {
        {"ordinary",
         nullptr,
         3,
         4,
         {"brush 9", "pen 8", "pen 7", "font 1"},
         -1,
         bothLines,
         9,
         cellText,
         cellAt,
         {}},
        {"selected",
         [](CellDrawTest& t) {
             t.Select({2, 3, 4, 5});
         },
         3,
         4,
         {"brush 14", "pen 8", "pen 7", "pen 1", "font 2"},
         -1,
         bothLines,
         14,
         cellText,
         cellAt,
         {}},
        {"focused selected",
         [](CellDrawTest& t) {
             t.Select({4, 5, 2, 3});
             t.sheet.CursorPos = {3, 4};
         },
         3,
         4,
         {"brush 11", "pen 8", "pen 7", "pen 1", "font 3"},
         -1,
         bothLines,
         11,
         cellText,
         cellAt,
         {}},
        {"focused alone looks ordinary",
         [](CellDrawTest& t) {
             t.sheet.CursorPos = {3, 4};
         },
         3,
         4,
         {"brush 9", "pen 8", "pen 7", "font 1"},
         -1,
         bothLines,
         9,
         cellText,
         cellAt,
         {}},
        {"fixed column",
         nullptr,
         0,
         4,
         {"brush 8", "font 4"},
         vfsTopLight,
         {},
         8,
         {10, 21, 40, 36},
         {12, 21},
         {}},
        {"fixed row",
         nullptr,
         3,
         0,
         {"brush 8", "font 4"},
         vfsLeftLight,
         {},
         8,
         {10, 20, 40, 36},
         {12, 20},
         {}},
        {"corner", nullptr, 0, 0, {"brush 8"}, vfsRaised, {}, -1, {}, {}, {}},
        {"line header",
         [](CellDrawTest& t) {
             t.Select({1, 3, 5, 5});
         },
         0,
         4,
         {"brush 7", "font 6"},
         vfsPressedButton,
         {},
         7,
         {10, 21, 40, 36},
         {12, 21},
         {}},
        {"column line header",
         [](CellDrawTest& t) {
             t.Select({3, 1, 3, 7});
         },
         3,
         0,
         {"brush 7", "font 6"},
         vfsPressedButton,
         {},
         7,
         cellText,
         {12, 20},
         {}},
        {"selection header",
         [](CellDrawTest& t) {
             t.Select({2, 3, 4, 5});
         },
         0,
         4,
         {"brush 8", "font 5"},
         vfsButton,
         {},
         8,
         {10, 21, 40, 36},
         {12, 21},
         {}},
        {"the first covering selection decides",
         [](CellDrawTest& t) {
             t.Select({2, 4, 4, 4});
             t.Select({1, 3, 5, 5});
         },
         0,
         4,
         {"brush 8", "font 5"},
         vfsButton,
         {},
         8,
         {10, 21, 40, 36},
         {12, 21},
         {}},
        {"current row header",
         [](CellDrawTest& t) {
             t.sheet.CursorPos = {3, 4};
         },
         0,
         4,
         {"brush 11", "font 4"},
         vfsTopLight,
         {},
         11,
         {10, 21, 40, 36},
         {12, 21},
         {}},
        {"current column header",
         [](CellDrawTest& t) {
             t.sheet.CursorPos = {3, 4};
         },
         3,
         0,
         {"brush 11", "font 4"},
         vfsLeftLight,
         {},
         11,
         cellText,
         {12, 20},
         {}},
        {"current header without its projection",
         [](CellDrawTest& t) {
             t.sheet.CursorPos = {3, 4};
             t.sheet.allowFixedCLProect = false;
         },
         0,
         4,
         {"brush 8", "font 4"},
         vfsTopLight,
         {},
         8,
         {10, 21, 40, 36},
         {12, 21},
         {}},
        {"marked line wins over the current row",
         [](CellDrawTest& t) {
             t.sheet.CursorPos = {3, 4};
             t.sheet.yPosOfMarkedLine = 4;
         },
         0,
         4,
         {"brush 12", "font 4"},
         vfsTopLight,
         {},
         12,
         {10, 21, 40, 36},
         {12, 21},
         {}},
        {"drop mark",
         [](CellDrawTest& t) { t.Mark(0, 3, 4); },
         3,
         4,
         {"brush 9", "pen 8", "pen 7", "font 1"},
         -1,
         bothLines,
         9,
         cellText,
         cellAt,
         {"InvertRect(10,20,15,25)"}},
        {"drop mark of a dragged column",
         [](CellDrawTest& t) {
             t.Mark(0, 3, 4);
             t.sheet.colMoving = true;
         },
         3,
         4,
         {"brush 9", "pen 8", "pen 7", "font 1"},
         -1,
         bothLines,
         9,
         cellText,
         cellAt,
         {"InvertRect(10,20,15,36)"}},
        {"drop mark of a dragged row",
         [](CellDrawTest& t) {
             t.Mark(0, 3, 4);
             t.sheet.rowMoving = true;
         },
         3,
         4,
         {"brush 9", "pen 8", "pen 7", "font 1"},
         -1,
         bothLines,
         9,
         cellText,
         cellAt,
         {"InvertRect(10,20,40,25)"}},
        {"sorted ascending: the triangle points down",
         [](CellDrawTest& t) {
             t.Mark(1, 3, 0);
             t.sheet.lastSortOrder = vsoAscending;
         },
         3,
         0,
         {"brush 8", "font 4", "pen 6"},
         vfsLeftLight,
         {},
         8,
         cellText,
         {12, 20},
         {"MoveTo(31,24)", "LineTo(31,24,34,31)", "LineTo(34,31,38,24)", "LineTo(38,24,31,24)"}},
        {"sorted descending: the triangle points up",
         [](CellDrawTest& t) {
             t.Mark(1, 3, 0);
             t.sheet.lastSortOrder = vsoDescending;
         },
         3,
         0,
         {"brush 8", "font 4", "pen 6"},
         vfsLeftLight,
         {},
         8,
         cellText,
         {12, 20},
         {"MoveTo(31,31)", "LineTo(31,31,34,24)", "LineTo(34,24,38,31)", "LineTo(38,31,31,31)"}},
        {"vertical grid only",
         [](CellDrawTest& t) { t.sheet.needHGrid = false; },
         3,
         4,
         {"brush 9", "pen 7", "font 1"},
         -1,
         {"LineTo(40,20,40,37)"},
         9,
         {10, 20, 40, 37},
         cellAt,
         {}},
        {"horizontal grid only",
         [](CellDrawTest& t) { t.sheet.needVGrid = false; },
         3,
         4,
         {"brush 9", "pen 8", "font 1"},
         -1,
         {"LineTo(10,36,41,36)"},
         9,
         {10, 20, 41, 36},
         cellAt,
         {}},
        {"no grid",
         [](CellDrawTest& t) { t.sheet.needHGrid = t.sheet.needVGrid = false; },
         3,
         4,
         {"brush 9", "font 1"},
         -1,
         {},
         9,
         {10, 20, 41, 37},
         cellAt,
         {}},
        {"hidden column header text",
         [](CellDrawTest& t) { t.sheet.hideTopFixedText = true; },
         3,
         0,
         {"brush 8"},
         vfsLeftLight,
         {},
         -1,
         {},
         {},
         {}},
        {"hidden header text leaves the row headers",
         [](CellDrawTest& t) { t.sheet.hideTopFixedText = true; },
         0,
         4,
         {"brush 8", "font 4"},
         vfsTopLight,
         {},
         8,
         {10, 21, 40, 36},
         {12, 21},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.selections.SetSize(0);
        sheet.markCells.SetSize(0);
        sheet.CursorPos = {5, 7};
        sheet.yPosOfMarkedLine = -1;
        sheet.needHGrid = sheet.needVGrid = true;
        sheet.hideTopFixedText = sheet.colMoving = sheet.rowMoving = false;
        sheet.allowFixedCLProect = true;
        sheet.lastSortOrder = vsoNone;
        if (c.setUp)
            c.setUp(*this);
        Draw(c.col, c.row);

        EXPECT_EQ(driver.asked, c.asked) << driver.Log();
        // Lines up to the text belong to the frame or the grid; those after it to the marks.
        std::vector<std::string> before, marks;
        bool texted = false;
        for (const DrawCall& call : driver.calls) {
            if (call.name == "TextRect")
                texted = true;
            else if (call.name == "LineTo")
                (texted ? marks : before).push_back(Short(call));
            else if (call.name == "InvertRect" || (call.name == "MoveTo" && texted))
                marks.push_back(Short(call));
        }
        EXPECT_EQ(before, c.frame < 0 ? c.lines : FrameLines(vFrameStyle(c.frame))) << driver.Log();
        // A fixed cell is first filled whole with its brush; an ordinary cell's background is its text's.
        std::vector<std::string> fills;
        for (const DrawCall& call : driver.Named("FillRect"))
            fills.push_back(call.Describe());
        std::vector<std::string> wholeCell;
        if (c.frame >= 0) {
            const int32_t brush = std::stoi(c.asked.at(0).substr(6));
            wholeCell.push_back("FillRect(10,20,41,37," +
                                std::to_string(int32_t(driver.BrushAt(brush)->Log.lbColor)) + ")");
        }
        EXPECT_EQ(fills, wholeCell) << driver.Log();
        EXPECT_EQ(marks, c.marks) << driver.Log();

        const std::vector<DrawCall> texts = Only("TextRect");
        if (c.paper < 0) {
            EXPECT_TRUE(texts.empty()) << driver.Log();
            continue;
        }
        ASSERT_EQ(texts.size(), 1u) << driver.Log();
        const DrawCall& t = texts[0];
        EXPECT_EQ(t.text, "abc");
        EXPECT_EQ(t.args, (std::vector<int32_t>{c.textRect.left, c.textRect.top, c.textRect.right,
                                                c.textRect.bottom, c.textAt.x, c.textAt.y, 0}));
        EXPECT_EQ(t.paper, driver.BrushAt(c.paper)->Color);
    }
}

// Measuring draws nothing and gives the text's extent with the cell's margins: 10 x 2 around the
// text of a fixed cell, 4 x 2 around an ordinary one; a corner cell measures nothing.
TEST_F(CellDrawTest, MeasuringGivesTheExtentWithMarginsAndDrawsNothing)
{
    struct Case {
        int32_t col, row;
        const char* text;
        vPoint<int32_t> measure;
    } const cases[] = {
        {3, 4, "abcde", {34, 16}}, {0, 4, "abcde", {40, 16}}, {3, 0, "abcde", {40, 16}},
        {3, 4, "", {4, 16}},       {0, 0, "abcde", {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row) + " '" + c.text + "'");
        sheet.detect.measure = {-1, -1};
        vCellState state;
        sheet.GetCellState(c.col, c.row, state, -1);
        driver.calls.clear();
        sheet.DrawCellDef(c.col, c.row, kRect, kl(c.text), state, true);
        EXPECT_EQ(sheet.detect.measure.x, c.measure.x);
        EXPECT_EQ(sheet.detect.measure.y, c.measure.y);
        EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();
    }
}

// A sort triangle in a cell from top 0 to bottom 16 spans rows 4 to 11.
TEST_F(CellDrawTest, SortTriangleBoxTruncatesTowardZero)
{
    struct Case {
        vRect<int32_t> rect;
        int32_t top, bottom;
    } const cases[] = {{{0, 0, 30, 16}, 4, 11}, {{0, -10, 30, -2}, -9, -2}, {{0, 0, 30, 0}, -3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rect.bottom);
        vCellState state;
        state.Include(gsSortedDesc);
        driver.calls.clear();
        sheet.PostDrawCell(3, 0, c.rect, state);
        const std::vector<DrawCall> lines = Only("LineTo");
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0].args[1], c.bottom);
        EXPECT_EQ(lines[0].args[3], c.top);
    }
}

// The text's font and paper without a driver: nothing happens, nothing breaks; measuring gives the
// margins alone.
TEST(CellDrawWithoutDriver, NothingIsDrawnAndNothingBreaks)
{
    vCellEngine sheet;
    sheet.colCount = sheet.rowCount = 4;
    sheet.fixXCount = sheet.fixYCount = 1;
    vCellState state;
    state.Include(gsFixed).Include(gsSortedAsc).Include(gsMoveTarget);
    sheet.TuneCellTextByState(state);
    sheet.DrawCellDef(0, 2, kRect, kl("x"), state, false);
    sheet.DrawCellDef(0, 2, kRect, kl("x"), state, true);
    EXPECT_EQ(sheet.detect.measure.x, 10);
    EXPECT_EQ(sheet.detect.measure.y, 2);
}

namespace {

// A cell object that draws its cells itself and records what it was given.
class DrawingObject : public vCellObject {
public:
    std::vector<std::string> seen;
    void OwnerDraw(int32_t col, int32_t row, const vRect<int32_t>&, kl& text, vCellState& state,
                   bool measure) override
    {
        seen.push_back(std::to_string(col) + "," + std::to_string(row) + " '" + (text.data ? text.data : "") +
                       "'" + (state.Contains(gsSelected) ? " selected" : "") + (measure ? " measure" : ""));
        measuredW = 77;
        measuredH = 9;
    }
    kl CalcValue(int32_t col, int32_t row) override
    {
        return kl(("calc" + std::to_string(col + row)).c_str());
    }
};

} // namespace

// DrawCellOwn on a stored sheet: a cell outside the store draws nothing; a cell under an object that
// draws itself is handed to it with the object's text, framed by the sheet's pre- and post-drawing
// as the object's flags say, and measuring takes the object's size.
TEST_F(CellDrawTest, OwnDrawingGoesThroughTheCoveringObject)
{
    sheet.SetGridSize(6, 8);
    ASSERT_NE(sheet.StoredText(3, 4), nullptr);
    *sheet.StoredText(3, 4) = kl("plain");
    *sheet.StoredText(2, 2) = kl("under");
    auto* object = new DrawingObject;
    object->rect = {2, 2, 3, 3};
    object->ownerDraw = true;
    object->ownerCalc = true;
    object->preDraw = false;
    object->postDraw = true;
    sheet.objects.Add(object);
    Select({2, 2, 2, 2});

    vRect<int32_t> rect = kRect;
    driver.calls.clear();
    sheet.DrawCellOwn(40, 4, rect, -2, nullptr, false);
    sheet.DrawCellOwn(3, 400, rect, -2, nullptr, false);
    EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();

    sheet.DrawCellOwn(3, 4, rect, -2, nullptr, false);
    ASSERT_EQ(Only("TextRect").size(), 1u);
    EXPECT_EQ(Only("TextRect")[0].text, "plain");
    EXPECT_TRUE(object->seen.empty());

    driver.calls.clear();
    sheet.DrawCellOwn(2, 2, rect, -2, nullptr, false);
    EXPECT_EQ(object->seen, (std::vector<std::string>{"2,2 'calc4' selected"}));
    EXPECT_TRUE(Only("LineTo").empty()) << "no pre-drawing: " << driver.Log();

    object->ownerCalc = false;
    object->preDraw = true;
    sheet.DrawCellOwn(2, 2, rect, -2, nullptr, false);
    EXPECT_EQ(object->seen.back(), "2,2 'under' selected");
    EXPECT_FALSE(Only("LineTo").empty());

    sheet.detect.measure = {0, 0};
    driver.calls.clear();
    sheet.DrawCellOwn(2, 2, rect, -2, nullptr, true);
    EXPECT_EQ(object->seen.back(), "2,2 'under' selected measure");
    EXPECT_EQ(sheet.detect.measure.x, 77);
    EXPECT_EQ(sheet.detect.measure.y, 9);
    EXPECT_TRUE(driver.Drawn().empty());

    // An object that does not draw leaves the cell to the default drawing, with its own text.
    object->ownerDraw = false;
    object->ownerCalc = true;
    sheet.DrawCellOwn(2, 2, rect, -2, nullptr, false);
    ASSERT_FALSE(Only("TextRect").empty());
    EXPECT_EQ(Only("TextRect").back().text, "calc4");
    // -1 ignores the objects.
    sheet.DrawCellOwn(2, 2, rect, -1, nullptr, false);
    EXPECT_EQ(Only("TextRect").back().text, "under");
}

// Without an informed object, without a driver, or both, drawing and the projections do not break.
TEST(CellDrawWithoutHost, EveryPathRunsWithoutInformedObjectOrDriver)
{
    for (bool withDriver : {false, true}) {
        SCOPED_TRACE(withDriver);
        CANVASCOMMONSET set;
        RecordingDriver driver;
        driver.Common = &set;
        vCellEngine sheet;
        sheet.SetGridSize(5, 5);
        sheet.fixXCount = sheet.fixYCount = 1;
        sheet.Driver = withDriver ? &driver : nullptr;
        vRect<int32_t> rect = kRect;
        sheet.DrawCellOwn(2, 2, rect, -2, nullptr, false);
        sheet.DrawCellOwn(2, 2, rect, -2, nullptr, true);
        TMEM done(4);
        done.Set(4, 0);
        sheet.DrawLeftProection(done, 2);
        sheet.DrawTopProection(done, 2);
        char line[25] = {};
        vRect<int32_t> range{1, 1, 4, 4};
        sheet.DrawLineProection(line, 2, range);
        EXPECT_TRUE(driver.calls.empty());
        sheet.Driver = nullptr;
    }
}
