// Painting of the edit engine on the recording driver: full paints, the incremental redraw, the
// layout of one line (drawing, measuring, hit-testing, the caret), the gutter, the caret and its
// blink time. The recording model measures a character of a font of height -13 as 7 pixels ('M' and
// 'W' as 9) and a text as 16 pixels high.
#include "kelmlib/edit/Veditengine.h"

#include "platform/Gdi.h"
#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::DrawCall;
using testsupport::RecordingDriver;
using testsupport::RecordingGdi;

constexpr int32_t kNoLimit = 0x7FFFFFFF;
constexpr uint32_t kSelectionPaper = 0xC0C0C0;
constexpr uint32_t kWhite = 0xFFFFFF;
// With the fixture's font: a character, 'M' and 'W', a line.
constexpr int32_t kChar = 7;
constexpr int32_t kWide = 9;
constexpr int32_t kLine = 16;

class EditPaintTest : public testing::Test {
protected:
    RecordingGdi gdi;
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    CANVASCOMMONSET set;
    RecordingDriver driver;
    vEditEngine engine;

    EditPaintTest()
    {
        driver.Common = &set;
        driver.SetCanvas(reinterpret_cast<void*>(1));
        engine.Driver = &driver;
        engine.OwnsDriver = false;
        engine.Font.Height = -13;
        VFontToVLOGFONT(&engine.Font, &engine.Font.Log);
        engine.Font.CreateHandleFromLog();
        Resize(200, 100);
        // No cursor move is pending.
        engine.PrevCursorPos = engine.CursorPos;
    }

    void Resize(int32_t width, int32_t height)
    {
        engine.VisualWidth = width;
        engine.VisualHeight = height;
    }
    // The engine's area in the window (the driver keeps offsets of its own).
    void PlaceEngine(int32_t x, int32_t y)
    {
        engine.XOffset = x;
        engine.YOffset = y;
    }
    vEditLine& AddLine(const char* text)
    {
        auto* line = new vEditLine;
        line->kl::operator=(kl(text));
        engine.Lines.Add(line);
        return *line;
    }
    void AddLines(int n)
    {
        for (int i = 0; i < n; ++i)
            AddLine(("line " + std::to_string(i)).c_str());
    }
    vEditLine& Line(int i) { return *engine.Lines.GetAt(i); }
    // Forget what was recorded so far.
    void Clear()
    {
        driver.calls.clear();
        gdi.events.clear();
    }
    std::vector<std::string> TextsDrawn() const
    {
        std::vector<std::string> out;
        for (const DrawCall& c : driver.Named("TextOutRect"))
            out.push_back(c.text);
        return out;
    }
    // Line index drawn by each text output, from the y of its rectangle.
    std::vector<int32_t> TopsDrawn() const
    {
        std::vector<int32_t> out;
        for (const DrawCall& c : driver.Named("TextOutRect"))
            out.push_back(c.args[3]);
        return out;
    }
    // Gives the engine's layout character widths storage, as its hosts do.
    void GiveWidthStorage() { engine.CharWidths.SetSize(256); }
    int32_t LayOut(vEditLine& line, int32_t index, int32_t right, int32_t column, bool noDraw, bool hitTest)
    {
        engine.DrawLine(line, 0, 0, right, column, index, noDraw, !hitTest, hitTest);
        return column;
    }
};

// --- Full paint ---

struct PaintCase {
    int lines;
    int topLine;
    std::vector<std::string> drawn;
    // Top of the fill below the text; -1: no fill below the text.
    int32_t fillFrom;
    int32_t visibleRows;
    int32_t pageRows;
};

class EditPaintExamples : public EditPaintTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(EditPaintExamples, DrawsTheVisibleLinesAndFillsBelow)
{
    const PaintCase& c = GetParam();
    AddLines(c.lines);
    engine.TopLine = c.topLine;
    engine.Paint(false, false);

    EXPECT_EQ(TextsDrawn(), c.drawn) << driver.Log();
    // The fill below the text is the only fill that starts at the left edge of the area.
    std::vector<DrawCall> below;
    for (const DrawCall& f : driver.Named("FillRect"))
        if (f.args[0] == 0)
            below.push_back(f);
    if (c.fillFrom < 0) {
        EXPECT_TRUE(below.empty()) << driver.Log();
    } else {
        ASSERT_EQ(below.size(), 1u) << driver.Log();
        EXPECT_EQ(below[0].args, (std::vector<int32_t>{0, c.fillFrom, 200, 100, int32_t(kWhite)}));
    }
    EXPECT_EQ(engine.VisibleRowsCache, c.visibleRows);
    EXPECT_EQ(engine.PageRowCount, c.pageRows);
    // Painting leaves no clip behind.
    EXPECT_FALSE(driver.clipActive);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditPaintExamples,
    testing::Values(
        PaintCase{0, 0, {}, 0, 0, 1},
        PaintCase{10, 0, {"line 0", "line 1", "line 2", "line 3", "line 4", "line 5", "line 6"}, -1, 7, 7},
        PaintCase{10, 2, {"line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8"}, -1, 7, 7},
        PaintCase{2, 0, {"line 0", "line 1"}, 32, 2, 6}));

TEST_F(EditPaintTest, PaintLaysOutTheLineBelowTheViewWithoutDrawingIt)
{
    AddLines(10);
    engine.Paint(false, false);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Line(i).LineY, i * kLine) << i;
        EXPECT_EQ(Line(i).LineHeight, kLine) << i;
    }
    EXPECT_EQ(Line(8).LineHeight, 0);
    for (const DrawCall& c : driver.Named("TextOutRect"))
        EXPECT_LT(c.args[3], 100) << c.Describe();
}

TEST_F(EditPaintTest, DriverOffsetsGoIntoTheTextRectangleOnce)
{
    AddLine("ab");
    driver.XOffset = 10;
    driver.YOffset = 20;
    int32_t column = 0;
    engine.DrawLine(Line(0), 0, 0, 200, column, 0, false, false, false);
    const std::vector<DrawCall> texts = driver.Named("TextOutRect");
    ASSERT_EQ(texts.size(), 1u);
    // Text at (4, 0) plus the offsets, the opaque rectangle over the full line height plus one.
    EXPECT_EQ(texts[0].args, (std::vector<int32_t>{14, 20, 14, 20, 14 + 2 * kChar, 20 + kLine + 1}));
}

TEST_F(EditPaintTest, ZeroWidthCharactersAndAViewWithoutRowsPaintSafely)
{
    AddLines(3);
    // A font whose characters measure 0 pixels and whose lines 3.
    engine.Font.Height = 0;
    VFontToVLOGFONT(&engine.Font, &engine.Font.Log);
    engine.Font.CreateHandleFromLog();
    engine.Paint(false, false);
    EXPECT_EQ(engine.VisibleRowsCache, 3);
    EXPECT_EQ(engine.PageRowCount, 3 + (100 - 3 * 3) / 3);
    EXPECT_EQ(LayOut(Line(0), 0, 50, 0, true, true), 6);

    // No visible row: nothing is drawn, no line outside the text is named.
    Resize(200, 0);
    Clear();
    engine.Paint(false, false);
    EXPECT_TRUE(TextsDrawn().empty());
    EXPECT_EQ(engine.PageRowCount, 0);
    engine.SelStart = {0, 1};
    engine.SelEnd = {3, 2};
    engine.PrevSelStart = engine.PrevSelEnd = {vNoPosition, vNoPosition};
    engine.CursorPos = engine.PrevCursorPos = {0, 0};
    engine.RedrawChanges(false);
    EXPECT_TRUE(TextsDrawn().empty()) << driver.Log();
}

// --- Incremental redraw ---

TEST_F(EditPaintTest, RedrawChangesDrawsExactlyTheChangedLines)
{
    AddLines(6);
    engine.Paint(false, false);
    Clear();
    engine.ChangedLines.Add(4);
    engine.ChangedLines.Add(1);
    engine.ChangedLines.Add(57); // no such line
    engine.RedrawChanges(false);
    EXPECT_EQ(TextsDrawn(), (std::vector<std::string>{"line 4", "line 1"})) << driver.Log();
    EXPECT_EQ(TopsDrawn(), (std::vector<int32_t>{4 * kLine, 1 * kLine}));
    EXPECT_EQ(engine.ChangedLines.count, 0);
}

TEST_F(EditPaintTest, ExtendingTheSelectionToTheNextLineRedrawsBothLinesOnly)
{
    AddLines(10);
    Resize(200, 300);
    engine.CursorPos = engine.PrevCursorPos = {2, 6};
    engine.SelStart = engine.PrevSelStart = {1, 5};
    engine.PrevSelEnd = {4, 5};
    engine.SelEnd = {2, 6};
    engine.Paint(false, false);
    Clear();
    engine.RedrawChanges(false);

    std::vector<int32_t> tops = TopsDrawn();
    std::vector<int32_t> lines;
    for (int32_t top : tops)
        if (lines.empty() || lines.back() != top / kLine)
            lines.push_back(top / kLine);
    EXPECT_EQ(lines, (std::vector<int32_t>{5, 6})) << driver.Log();
    EXPECT_EQ(engine.PrevSelEnd.x, 2);
    EXPECT_EQ(engine.PrevSelEnd.y, 6);
    // Line 6 shows "li" selected, then the rest plain.
    std::vector<DrawCall> texts = driver.Named("TextOutRect");
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.back().paper, kWhite);
}

TEST_F(EditPaintTest, CaretOnlyMoveDrawsNothingButMovesTheCaret)
{
    AddLines(3);
    engine.Focused = true;
    engine.CursorPos = {2, 1};
    engine.Paint(false, false);
    ASSERT_TRUE(gdi.caret.exists);
    EXPECT_EQ(gdi.caret.x, 4 + 2 * kChar - 1);
    Clear();

    engine.PrevCursorPos = engine.CursorPos;
    engine.CursorPos = {3, 1};
    engine.RedrawChanges(false);
    // The redraw and the scroll to the caret lay the cursor line out without drawing.
    EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();
    EXPECT_EQ(gdi.caret.x, 4 + 3 * kChar - 1);
    EXPECT_EQ(gdi.caret.y, kLine);
    EXPECT_TRUE(gdi.caret.shown);
}

TEST_F(EditPaintTest, FullRepaintWhenTheViewScrolledOrWasAskedFor)
{
    AddLines(3);
    struct Case {
        bool need, full;
        int32_t prevTop, prevScroll;
    };
    for (const Case& c : {Case{true, false, 0, 0}, Case{false, true, 0, 0}, Case{false, false, 1, 0},
                          Case{false, false, 0, -5}}) {
        Clear();
        engine.NeedFullRepaint = c.need;
        engine.PrevTopLine = c.prevTop;
        engine.PrevXScroll = c.prevScroll;
        engine.ChangedLines.Add(1);
        engine.RedrawChanges(c.full);
        EXPECT_EQ(TextsDrawn(), (std::vector<std::string>{"line 0", "line 1", "line 2"}));
        EXPECT_FALSE(engine.NeedFullRepaint);
        EXPECT_EQ(engine.ChangedLines.count, 0);
    }
}

// --- Selection and caret ---

TEST_F(EditPaintTest, SelectionIsHighlightedUnlessHidden)
{
    AddLine("abcdef");
    engine.SelStart = {4, 0};
    engine.SelEnd = {1, 0};
    for (bool hidden : {false, true}) {
        Clear();
        engine.SelectionHidden = hidden;
        LayOut(Line(0), 0, 200, 0, false, false);
        std::vector<std::string> highlighted;
        for (const DrawCall& c : driver.Named("TextOutRect"))
            if (c.paper == kSelectionPaper)
                highlighted.push_back(c.text);
        if (hidden)
            EXPECT_TRUE(highlighted.empty()) << driver.Log();
        else
            EXPECT_EQ(highlighted, (std::vector<std::string>{"b", "c", "d"})) << driver.Log();
        // The selection itself stays.
        EXPECT_EQ(engine.SelStart.x, 4);
        EXPECT_EQ(engine.SelEnd.x, 1);
        // The marks go with the line's unpacked lists.
        EXPECT_EQ(Line(0).CharChanges.count, 0);
    }
}

struct CaretCase {
    const char* text;
    bool overwrite;
    int32_t column;
    vRect<int32_t> caret;
    // The character drawn highlighted, if any.
    std::string highlighted;
};

class EditCaretCases : public EditPaintTest, public testing::WithParamInterface<CaretCase> {};

TEST_P(EditCaretCases, CaretRectangleAndOverwriteHighlight)
{
    const CaretCase& c = GetParam();
    AddLine(c.text);
    engine.IsOverwrite = c.overwrite;
    engine.CursorPos = {c.column, 0};
    engine.SelStart = engine.SelEnd = engine.CursorPos;
    for (bool storage : {false, true}) {
        Clear();
        if (storage)
            GiveWidthStorage();
        engine.CaretRect = {};
        LayOut(Line(0), 0, 200, 0, false, false);
        EXPECT_EQ(engine.CaretRect.left, c.caret.left) << storage;
        EXPECT_EQ(engine.CaretRect.top, c.caret.top) << storage;
        EXPECT_EQ(engine.CaretRect.right, c.caret.right) << storage;
        EXPECT_EQ(engine.CaretRect.bottom, c.caret.bottom) << storage;
        std::string highlighted;
        for (const DrawCall& d : driver.Named("TextOutRect"))
            if (d.paper == kSelectionPaper)
                highlighted += d.text;
        EXPECT_EQ(highlighted, c.highlighted) << storage << "\n" << driver.Log();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditCaretCases,
    testing::Values(
        // Insert mode: a 2-pixel bar left of the cursor column's left edge.
        CaretCase{"abcd", false, 0, {3, 0, 5, kLine}, ""},
        CaretCase{"abcd", false, 2, {3 + 2 * kChar, 0, 5 + 2 * kChar, kLine}, ""},
        CaretCase{"abcd", false, 4, {3 + 4 * kChar, 0, 5 + 4 * kChar, kLine}, ""},
        // An empty line: one pixel short of the line's height.
        CaretCase{"", false, 0, {3, 0, 5, kLine - 1}, ""},
        // Overwrite mode: a block as wide as the character under the cursor, which is highlighted.
        CaretCase{"aMbc", true, 1, {4 + kChar, 0, 4 + kChar + kWide, kLine}, "M"},
        CaretCase{"aMbc", true, 2, {4 + kChar + kWide, 0, 4 + 2 * kChar + kWide, kLine}, "b"},
        // ... as wide as a blank at the end of the line.
        CaretCase{"aMbc", true, 4, {4 + 3 * kChar + kWide, 0, 4 + 4 * kChar + kWide, kLine}, ""},
        CaretCase{"", true, 0, {4, 0, 4 + kChar, kLine - 1}, ""}));

TEST_F(EditPaintTest, DrawingTheCursorLineRecreatesTheCaretAtItsRectangle)
{
    AddLine("abc");
    engine.Focused = true;
    engine.CursorPos = {1, 0};
    PlaceEngine(30, 40);
    LayOut(Line(0), 0, 200, 0, false, false);
    ASSERT_TRUE(gdi.caret.exists);
    EXPECT_EQ(gdi.caret.x, 30 + 3 + kChar);
    EXPECT_EQ(gdi.caret.y, 40);
    EXPECT_EQ(gdi.caret.width, 2);
    EXPECT_EQ(gdi.caret.height, kLine);
    // The caret was hidden while the line was drawn, and shown again.
    ASSERT_FALSE(gdi.events.empty());
    EXPECT_EQ(gdi.events.front(), "HideCaret");
    EXPECT_TRUE(gdi.caret.shown);

    // Measuring the cursor line (no caret to place) leaves the caret alone, with or without widths.
    for (bool storage : {false, true}) {
        if (storage)
            GiveWidthStorage();
        gdi.events.clear();
        int32_t column = 0;
        engine.DrawLine(Line(0), 0, 0, kNoLimit, column, 0, true, false, false);
        EXPECT_TRUE(gdi.events.empty()) << storage;
        EXPECT_EQ(gdi.caret.x, 30 + 3 + kChar);
    }
}

// --- Layout, measuring, hit test ---

TEST_F(EditPaintTest, UnlimitedLayoutStoresTheLineWidth)
{
    AddLine("abMc");
    AddLine("");
    engine.GuiterWidth = 10;
    for (bool storage : {false, true}) {
        if (storage)
            GiveWidthStorage();
        for (bool noDraw : {false, true}) {
            int32_t column = 0;
            engine.DrawLine(Line(0), 5, 0, kNoLimit, column, 0, noDraw, false, false);
            EXPECT_EQ(Line(0).LineWidth, 5 + 10 + 2 + 3 * kChar + kWide) << storage << noDraw;
            EXPECT_EQ(Line(0).LineHeight, kLine);
            Line(1).LineHeight = 99;
            engine.DrawLine(Line(1), 5, 16, kNoLimit, column, 1, noDraw, false, false);
            EXPECT_EQ(Line(1).LineWidth, 5 + 10 + 2) << storage << noDraw;
            // The height of "M".
            EXPECT_EQ(Line(1).LineHeight, kLine) << storage << noDraw;
        }
    }
}

TEST_F(EditPaintTest, UnlimitedPaintStoresWidthsAndFillsToTheAreasEdge)
{
    AddLine("abc");
    engine.Paint(false, true);
    EXPECT_EQ(Line(0).LineWidth, 4 + 3 * kChar);
    // The rest of the line is filled up to the visible area's right edge.
    const std::vector<DrawCall> fills = driver.Named("FillRect");
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0].args, (std::vector<int32_t>{4 + 3 * kChar, 0, 200, kLine, int32_t(kWhite)}));
}

TEST_F(EditPaintTest, LineKeepingItsUnpackedFormLosesOnlyTheLayoutsMarks)
{
    vEditLine& line = AddLine("int value;");
    line.MarkAppearDiap(0, 3, vacInk, 13, false);
    line.PackAppear();
    line.UnpackAppear();
    auto records = [&line] {
        std::vector<std::string> out;
        for (int32_t p = 0; p < line.CharChanges.count; ++p)
            for (int32_t i = 0; i < line.CharChanges.data[p].count; ++i) {
                const VDOChange& r = line.CharChanges.data[p].data[i];
                out.push_back(std::to_string(p) + ":" + std::to_string(r.Operation) + "/" +
                              std::to_string(r.Code));
            }
        return out;
    };
    const std::vector<std::string> before = records();
    engine.KeepAppearanceUnpacked = true;
    engine.MarkLine = 0;
    engine.MarkFrom = 4;
    engine.MarkTo = 9;
    // A selection from column 1 of this line into the next, and one within the line.
    AddLine("more");
    for (vPoint<int32_t> end : {vPoint<int32_t>{2, 1}, vPoint<int32_t>{6, 0}}) {
        engine.SelStart = {1, 0};
        engine.SelEnd = end;
        Clear();
        LayOut(line, 0, 200, 0, false, false);
        EXPECT_EQ(records(), before) << end.y;
        // The selection was drawn.
        bool highlighted = false;
        for (const DrawCall& c : driver.Named("TextOutRect"))
            highlighted = highlighted || c.paper == kSelectionPaper;
        EXPECT_TRUE(highlighted) << end.y;
    }
}

struct HitCase {
    int32_t right;
    int32_t startColumn;
    bool columnLimit;
    int32_t expected;
};

class EditHitTest : public EditPaintTest, public testing::WithParamInterface<HitCase> {};

TEST_P(EditHitTest, ReportsTheFirstColumnNotLaidOutBeforeTheLimit)
{
    const HitCase& c = GetParam();
    AddLine("abcd");
    // The edges of the last character laid out, the same from cached widths.
    const int32_t first = c.columnLimit ? 0 : c.startColumn;
    const int32_t edge = 4 + kChar * (c.expected - first);
    for (bool storage : {false, true}) {
        if (storage)
            GiveWidthStorage();
        engine.LayoutToColumn = c.columnLimit;
        engine.LastCharLeft = 0;
        engine.LastCharRight = 999;
        EXPECT_EQ(LayOut(Line(0), 0, c.right, c.startColumn, true, true), c.expected) << storage;
        engine.LayoutToColumn = false;
        EXPECT_EQ(engine.LastCharRight, c.expected > first ? edge : 0) << storage;
        EXPECT_EQ(engine.LastCharLeft, c.expected > first + 1 ? edge - kChar : 0) << storage;
    }
}

// The text starts at 4; each character is 7 pixels wide.
INSTANTIATE_TEST_SUITE_P(Cases, EditHitTest,
                         testing::Values(HitCase{2, 0, false, 0},  // left of the text: the start column
                                         HitCase{4, 0, false, 0},  // at the text's left edge
                                         HitCase{2, 2, false, 2},  // left of the text from column 2
                                         HitCase{5, 0, false, 1},  // inside the first character
                                         HitCase{11, 0, false, 1}, // at its right edge
                                         HitCase{12, 0, false, 2}, // inside the second
                                         HitCase{500, 0, false, 4},
                                         HitCase{500, 1, true, 2}, // column-limit mode: up to column + 1
                                         HitCase{500, 9, true, 4}));

TEST_F(EditPaintTest, WithWidthStorageARunOfOneAppearanceIsOneTextOutput)
{
    GiveWidthStorage();
    vEditLine& plain = AddLine("hello, world");
    vEditLine& coloured = AddLine("int x = 10;");
    coloured.MarkAppearDiap(0, 3, vacInk, 13, false);
    coloured.MarkAppearDiap(8, 10, vacBold, 1, true);
    coloured.PackAppear();
    engine.Paint(false, false);
    EXPECT_EQ(TextsDrawn(), (std::vector<std::string>{"hello, world", "int", " x = ", "10", ";"}))
        << driver.Log();
    std::vector<DrawCall> texts = driver.Named("TextOutRect");
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[1].ink, 0xFF0000u);
    EXPECT_TRUE(texts[3].bold);
    // Each rectangle is as wide as its characters.
    EXPECT_EQ(texts[0].args[4] - texts[0].args[2], 12 * kChar);
    EXPECT_EQ(texts[3].args[4] - texts[3].args[2], 2 * (kChar + 1));
    EXPECT_EQ(texts[4].args[2], texts[3].args[4]);
    (void)plain;
}

// Where a highlight (the selection, the marked range) begins or ends at a position that has records of
// the line's own, its end comes before them and its start after them, as the line's lists hold the
// marks: the bold of "value" starts before the selection saves the drawing state and ends after the
// selection gave it back, so " = " (marked) is plain; the bold of "10" starts after the marked range
// ended. The packed line and the line that keeps its lists are drawn alike.
TEST_F(EditPaintTest, MarksMeetingTheLinesRecordsComeInTheOrderOfItsLists)
{
    GiveWidthStorage();
    vEditLine& line = AddLine("int value = 10;");
    line.MarkAppearDiap(4, 9, vacBold, 1, false);
    line.MarkAppearDiap(12, 14, vacBold, 1, true);
    line.PackAppear();
    engine.SelStart = {4, 0};
    engine.SelEnd = {9, 0};
    engine.MarkLine = 0;
    engine.MarkFrom = 9;
    engine.MarkTo = 12;
    struct Output {
        std::string text;
        bool bold;
        uint32_t paper;
        bool operator==(const Output&) const = default;
    };
    std::vector<Output> drawn[2];
    for (const bool unpacked : {false, true}) {
        if (unpacked)
            line.UnpackAppear();
        engine.KeepAppearanceUnpacked = unpacked;
        Clear();
        engine.Paint(false, false);
        for (const DrawCall& c : driver.Named("TextOutRect"))
            drawn[unpacked].push_back(Output{c.text, c.bold, c.paper});
    }
    ASSERT_EQ(drawn[0].size(), 5u) << driver.Log();
    EXPECT_EQ(drawn[0][1], (Output{"value", true, kSelectionPaper}));
    EXPECT_FALSE(drawn[0][2].bold) << drawn[0][2].text;
    EXPECT_NE(drawn[0][2].paper, kSelectionPaper) << drawn[0][2].text;
    EXPECT_EQ(drawn[0][3].text, "10");
    EXPECT_TRUE(drawn[0][3].bold);
    EXPECT_TRUE(drawn[0] == drawn[1]);
}

TEST_F(EditPaintTest, WithoutWidthStorageARecordedLineGoesOutCharacterByCharacter)
{
    vEditLine& coloured = AddLine("int x;");
    AddLine("plain text");
    coloured.MarkAppearDiap(0, 3, vacInk, 13, false);
    coloured.PackAppear();
    engine.Paint(false, false);
    EXPECT_EQ(TextsDrawn(), (std::vector<std::string>{"i", "n", "t", " ", "x", ";", "plain text"}))
        << driver.Log();
}

TEST_F(EditPaintTest, EachLineIsLaidOutWithItsOwnWidths)
{
    GiveWidthStorage();
    AddLine("MWMW");
    AddLine("ab");
    engine.CursorPos = {0, 5};
    engine.Paint(false, false);
    std::vector<DrawCall> texts = driver.Named("TextOutRect");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].args[4] - texts[0].args[2], 4 * kWide);
    EXPECT_EQ(texts[1].args[4] - texts[1].args[2], 2 * kChar);

    // Measuring and hit-testing line 1 right after line 0 was laid out.
    int32_t column = 0;
    LayOut(Line(0), 0, kNoLimit, 0, true, false);
    engine.DrawLine(Line(1), 0, kLine, kNoLimit, column, 1, true, false, false);
    EXPECT_EQ(Line(1).LineWidth, 4 + 2 * kChar);
    EXPECT_EQ(engine.CharWidths.data[0], kChar);
    EXPECT_EQ(engine.CharWidths.data[1], kChar);
    LayOut(Line(0), 0, kNoLimit, 0, true, false);
    EXPECT_EQ(LayOut(Line(1), 1, 4 + kChar + 1, 0, true, true), 2);

    // A line whose text changed is measured again.
    Line(1).kl::operator=(kl("WW"));
    LayOut(Line(1), 1, kNoLimit, 0, true, false);
    EXPECT_EQ(Line(1).LineWidth, 4 + 2 * kWide);
}

// --- Gutter, background, blink time, focus ---

TEST_F(EditPaintTest, GutterOfWidthTwoDrawsNothing)
{
    engine.GuiterWidth = 2;
    engine.WorkRect = {1, 2, 3, 4};
    engine.DrawGuiter();
    EXPECT_TRUE(driver.calls.empty()) << driver.Log();
    EXPECT_EQ(engine.WorkRect.right, 3);

    engine.GuiterWidth = 12;
    engine.DrawGuiter();
    // Brush 1 (white) fills the frame.
    const std::vector<DrawCall> brushes = driver.Named("SelectBrush");
    ASSERT_FALSE(brushes.empty());
    EXPECT_EQ(brushes[0].args, (std::vector<int32_t>{int32_t(kWhite)}));
    EXPECT_EQ(engine.WorkRect.left, 0);
    EXPECT_EQ(engine.WorkRect.top, 0);
    EXPECT_EQ(engine.WorkRect.right, 11);
    EXPECT_EQ(engine.WorkRect.bottom, 98);
}

TEST_F(EditPaintTest, PrefillFillsWithTheActiveBrush)
{
    PlaceEngine(3, 4);
    driver.XOffset = 0;
    driver.YOffset = 0;
    driver.ApplyBrush(6);
    Clear();
    engine.PrefillDrawArea(0x123456);
    const std::vector<DrawCall> fills = driver.Named("FillRect");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].args, (std::vector<int32_t>{3, 4, 200, 100, 0x800000}));
}

TEST_F(EditPaintTest, PaintEditAndItsTwinHaveTheSameEffect)
{
    // Each way of painting on a fresh driver and engine of its own.
    auto paintWith = [](void (vEditEngine::*paint)()) {
        CANVASCOMMONSET canvas;
        RecordingDriver d;
        d.Common = &canvas;
        d.SetCanvas(reinterpret_cast<void*>(1));
        vEditEngine e;
        e.Driver = &d;
        e.VisualWidth = 120;
        e.VisualHeight = 60;
        e.PrevCursorPos = e.CursorPos;
        for (const char* text : {"first", "second"}) {
            auto* line = new vEditLine;
            line->kl::operator=(kl(text));
            e.Lines.Add(line);
        }
        (e.*paint)();
        e.Driver = nullptr;
        return d.Log();
    };
    const std::string painted = paintWith(&vEditEngine::PaintEdit);
    EXPECT_NE(painted.find("TextOutRect"), std::string::npos) << painted;
    EXPECT_EQ(paintWith(&vEditEngine::PaintEditSkipHandleReload), painted);
    EXPECT_EQ(paintWith(&vEditEngine::DoPaint), painted);

    // Without a driver nothing happens.
    vEditEngine bare;
    bare.PaintEdit();
    bare.PaintEditSkipHandleReload();
}

TEST_F(EditPaintTest, CaretBlinkTime)
{
    struct Step {
        int32_t ms;
        bool refused;
        bool result;
        uint32_t system;
        int32_t engineTime;
    };
    gdi.blinkTime = 400;
    // The first call remembers the system's 400.
    const Step steps[] = {
        {-1, false, true, 400, 530},   // gives back what the system had: nothing changes
        {-1, true, false, 400, 530},   // a refusal is reported
        {530, false, false, 530, 530}, // the engine's own time again: set, but false
        {250, true, false, 530, 250},  // refused
        {300, false, true, 300, 300},  {-1, false, true, 400, 300}, // back to the system's
    };
    for (const Step& s : steps) {
        gdi.blinkRefused = s.refused;
        EXPECT_EQ(engine.SetCaretBlinkTime(s.ms), s.result) << s.ms;
        EXPECT_EQ(gdi.blinkTime, s.system) << s.ms;
        EXPECT_EQ(engine.CaretBlinkTime, s.engineTime) << s.ms;
        EXPECT_EQ(engine.SavedBlinkTime, 400);
    }
}

TEST_F(EditPaintTest, SetFocus)
{
    engine.GuiterWidth = 10;
    PlaceEngine(30, 40);
    gdi.blinkTime = 400;

    // A disabled caret: the focus is recorded, nothing else happens.
    engine.CaretDisabled = true;
    engine.CaretRect = {20, 5, 22, 21};
    engine.SetFocus(true);
    EXPECT_TRUE(engine.Focused);
    EXPECT_TRUE(gdi.events.empty());

    // A caret over the gutter: the blink time is set, no caret is made.
    engine.CaretDisabled = false;
    engine.CaretRect = {7, 5, 9, 21};
    engine.SetFocus(true);
    EXPECT_EQ(gdi.events, (std::vector<std::string>{"SetCaretBlinkTime(530)"}));
    EXPECT_FALSE(gdi.caret.exists);

    // At the gutter's edge and right of it: a solid caret of the rectangle's size.
    for (int32_t left : {8, 20}) {
        gdi.events.clear();
        engine.CaretRect = {left, 5, left + 2, 21};
        engine.SetFocus(true);
        EXPECT_EQ(gdi.events, (std::vector<std::string>{"DestroyCaret", "CreateCaret(2,16)",
                                                        "SetCaretPos(" + std::to_string(30 + left) + ",45)",
                                                        "ShowCaret", "SetCaretBlinkTime(530)"}));
        EXPECT_TRUE(gdi.caret.shown);
    }

    // Losing the focus gives the blink time back and destroys the caret.
    gdi.events.clear();
    engine.SetFocus(false);
    EXPECT_FALSE(engine.Focused);
    EXPECT_EQ(gdi.events, (std::vector<std::string>{"SetCaretBlinkTime(400)", "DestroyCaret"}));
    EXPECT_FALSE(gdi.caret.exists);

    // Losing a focus it did not have touches neither another control's caret nor the blink time.
    gdi.MakeCaret(nullptr, 1, 10);
    gdi.events.clear();
    engine.SetFocus(false);
    EXPECT_TRUE(gdi.events.empty());
    EXPECT_TRUE(gdi.caret.exists);
}

} // namespace
