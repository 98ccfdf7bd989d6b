// Sizing a sheet's columns and rows: the totals of widths and heights, the setters (never wrapping
// the 16-bit sizes), stretching the last column, and fitting cells to their measured texts. Texts
// are measured on the recording driver with font preset 1 at height 10: 5 pixels a character and
// 13 a line.
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Gdi.h"
#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int32_t> Widths(vCellEngine& s)
{
    std::vector<int32_t> out;
    for (int32_t c = 0; c < s.colCount; ++c)
        out.push_back(s.colWidths.ItemAt(c));
    return out;
}

std::vector<int32_t> Heights(vCellEngine& s)
{
    std::vector<int32_t> out;
    for (int32_t r = 0; r < s.rowCount; ++r)
        out.push_back(s.rowHeights.ItemAt(r));
    return out;
}

void SetWidths(vCellEngine& s, const std::vector<int16_t>& widths)
{
    s.SetGridSize(int32_t(widths.size()), s.rowCount);
    for (size_t c = 0; c < widths.size(); ++c)
        s.colWidths.data[c] = widths[c];
}

class Editor : public vCustomInplaceEditEngine {
public:
    bool ProcessCommandKey(uint16_t) override { return false; }
};

// A sheet whose host names a window, drawing on a recording driver whose ordinary text font (preset
// 1) is 10 pixels high.
class SizingTest : public testing::Test {
protected:
    testsupport::RecordingGdi gdi;
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    testsupport::RecordingInformer informer;
    CANVASCOMMONSET set;
    testsupport::RecordingDriver driver;
    vCellEngine sheet;

    SizingTest()
    {
        vFont& text = *driver.FontAt(1);
        text.Log.lfHeight = -10;
        text.CreateHandleFromLog();
        driver.Common = &set;
        sheet.Driver = &driver;
        informer.window = 0x6000;
        gdi.AddWindow(reinterpret_cast<void*>(uintptr_t(informer.window)));
        sheet.SetInformedObject(&informer);
        sheet.SetGridSize(4, 4);
        sheet.fixXCount = sheet.fixYCount = 1;
        for (int32_t i = 0; i < 4; ++i)
            sheet.colWidths.data[i] = 20, sheet.rowHeights.data[i] = 16;
        sheet.VisualWidth = sheet.VisualHeight = 500;
    }
    void Put(int32_t col, int32_t row, const std::string& text)
    {
        *sheet.StoredText(col, row) = kl(text.c_str());
    }
};

} // namespace

// Totals count each size plus its grid line, hidden lines only when asked; the sum of many wide
// columns is clamped, not wrapped.
TEST_F(SizingTest, TotalsOfWidthsAndHeights)
{
    SetWidths(sheet, {10, 10, 20, 30, 40, 10});
    struct Case {
        int32_t from, to;
        bool hidden3, includeHidden;
        int32_t total;
    };
    const Case cases[] = {
        {2, 4, false, false, 93}, {2, 4, true, false, 62},   {2, 4, true, true, 93},
        {4, 2, false, false, 0},  {-3, 1, false, false, 22}, {4, 99, false, false, 52},
    };
    for (const Case& c : cases) {
        sheet.colHidden.data[3] = c.hidden3;
        EXPECT_EQ(sheet.CalcColWidths(c.from, c.to, c.includeHidden), c.total) << c.from << ".." << c.to;
    }
    sheet.rowHidden.data[1] = true;
    EXPECT_EQ(sheet.CalcRowHeights(0, 3, false), 51);
    EXPECT_EQ(sheet.CalcRowHeights(0, 3, true), 68);

    sheet.SetGridSize(70000, 1);
    for (int32_t c = 0; c < 70000; ++c)
        sheet.colWidths.data[c] = 32767;
    EXPECT_EQ(sheet.CalcColWidths(0, 69999, false), 2147483647);
}

// Sizes set from outside are kept in 0..32,767; -1 chooses the selected columns or every scrolled
// row; the setters go through the index tables, the defaults by storage position.
TEST_F(SizingTest, SettersKeepSizesIn16Bits)
{
    SetWidths(sheet, {10, 10, 10, 10, 10, 10, 10, 10});
    sheet.ChangeColsWidth(40000, 1, 2);
    sheet.ChangeColsWidth(-5, 3, 3);
    sheet.ChangeColsWidth(70, 7, 99);
    EXPECT_EQ(Widths(sheet), (std::vector<int32_t>{10, 32767, 32767, 0, 10, 10, 10, 70}));

    SetWidths(sheet, {10, 10, 10, 10, 10, 10, 10, 10});
    sheet.selections.Add({2, 1, 3, 2});
    sheet.selections.Add({6, 3, 5, 1});
    sheet.ChangeColsWidth(20, -1, -1);
    EXPECT_EQ(Widths(sheet), (std::vector<int32_t>{10, 10, 20, 20, 10, 20, 20, 10}));

    sheet.ChangeRowsHeight(20, -1, -1);
    EXPECT_EQ(Heights(sheet), (std::vector<int32_t>{16, 20, 20, 20}));
    sheet.fixYCount = 2;
    sheet.ChangeRowsHeight(9, 2, 2);
    sheet.ChangeRowsHeight(30, 3, -1);
    EXPECT_EQ(Heights(sheet), (std::vector<int32_t>{16, 20, 30, 30}));

    // Column 1 is stored at position 3.
    SetWidths(sheet, {10, 11, 12, 13});
    sheet.colWidths.Sort(0, 0);
    std::swap(sheet.colWidths.CurrentTable()->data[1], sheet.colWidths.CurrentTable()->data[3]);
    sheet.ChangeColsWidth(50, 1, 1);
    EXPECT_EQ(sheet.colWidths.data[3], 50);
    EXPECT_EQ(sheet.colWidths.data[1], 11);
    // The default goes to every stored entry from 0 up to the end given, and to columns added later.
    sheet.SetDefaultCellW(33, 0, 3);
    EXPECT_EQ((std::vector<int32_t>{sheet.colWidths.data[0], sheet.colWidths.data[1], sheet.colWidths.data[2],
                                    sheet.colWidths.data[3]}),
              (std::vector<int32_t>{33, 33, 33, 50}));
    sheet.colWidths.DeleteIndexTables();
    sheet.AddCols(0x7FFFFFFF, 1, kl(""));
    EXPECT_EQ(sheet.colWidths.ItemAt(4), 33);
    sheet.SetDefaultCellH(-4, 0, 99);
    EXPECT_EQ(Heights(sheet), (std::vector<int32_t>{0, 0, 0, 0}));
}

// The last shown scrolled column widens by what the columns lack of the visible width.
TEST_F(SizingTest, LastColumnStretchedToTheVisibleWidth)
{
    struct Case {
        const char* name;
        int32_t visualWidth;
        std::vector<bool> hidden;
        std::vector<int32_t> widths;
    };
    // Scrolled columns 1 to 4 total 62 + 62 + 62 + 64 = 250 pixels.
    const Case cases[] = {
        {"widened by 50", 300, {false, false, false, false, false}, {20, 61, 61, 61, 113}},
        {"a hidden last column is passed over",
         300,
         {false, false, false, false, true},
         {20, 61, 61, 175, 63}},
        {"the columns fill the width already",
         250,
         {false, false, false, false, false},
         {20, 61, 61, 61, 63}},
        {"every scrolled column hidden", 300, {false, true, true, true, true}, {20, 61, 61, 61, 63}},
        {"never past 16 bits", 100000, {false, false, false, false, false}, {20, 61, 61, 61, 32767}},
    };
    for (const Case& c : cases) {
        SetWidths(sheet, {20, 61, 61, 61, 63});
        for (size_t i = 0; i < c.hidden.size(); ++i)
            sheet.colHidden.data[i] = c.hidden[i];
        sheet.VisualWidth = c.visualWidth;
        sheet.ResizeLastColumn();
        EXPECT_EQ(Widths(sheet), c.widths) << c.name;
    }
    // Only fixed columns: nothing to stretch.
    SetWidths(sheet, {20});
    sheet.ResizeLastColumn();
    EXPECT_EQ(Widths(sheet), std::vector<int32_t>{20});

    // An editor open in the stretched column takes the new width and its grid line.
    Editor editor;
    editor.VisualHeight = 17;
    SetWidths(sheet, {20, 61, 61, 61, 63});
    for (int32_t c = 0; c < 5; ++c)
        sheet.colHidden.data[c] = false;
    sheet.inplaceEdit = &editor;
    sheet.editCol = 4;
    sheet.VisualWidth = 300;
    sheet.ResizeLastColumn();
    sheet.inplaceEdit = nullptr;
    EXPECT_EQ(editor.VisualWidth, 114);
    EXPECT_EQ(editor.VisualHeight, 17);
}

// Measuring a cell gives its text's extent plus the cell's margins; adjusting grows the column (and
// the row) within the limits, and shrinks the row only when asked.
TEST_F(SizingTest, MeasuringGrowsColumnsAndRowsWithinTheLimits)
{
    struct Case {
        const char* name;
        int32_t col, row;
        std::string text;
        int16_t width, height;
        bool adjust, shrinkHeight;
        int32_t measuredWidth, measuredHeight, newWidth, newHeight;
    };
    const std::string letters = "abcdefghijklmnopqrstuvwxyz"; // 130 x 13 pixels
    const Case cases[] = {
        {"an ordinary cell", 2, 2, letters, 20, 16, true, false, 134, 15, 134, 16},
        {"the row shrunk to the text", 2, 2, letters, 20, 16, true, true, 134, 15, 134, 15},
        {"a low row grows", 2, 2, letters, 200, 10, true, false, 134, 15, 200, 15},
        {"measured only", 2, 2, letters, 20, 16, false, true, 134, 15, 20, 16},
        {"a fixed-row cell", 2, 0, letters, 20, 16, true, false, 140, 15, 140, 16},
        {"a text of 12,000 pixels", 2, 2, std::string(2400, 'x'), 20, 16, true, false, 12004, 15, 10000, 16},
        {"an empty cell in a 3-pixel column", 2, 2, "", 3, 16, true, false, 4, 15, 5, 16},
        {"an empty cell's row shrunk to one line", 2, 2, "", 3, 16, true, true, 4, 15, 5, 15},
    };
    vGridPaintBracket bracket(sheet);
    ASSERT_TRUE(bracket.opened());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(c.col, c.row, c.text);
        sheet.colWidths.data[c.col] = c.width;
        sheet.rowHeights.data[c.row] = c.height;
        sheet.detect.measureTmp = 0;
        sheet.MeasureCellValue(c.col, c.row, c.adjust, false, c.shrinkHeight, vCellSizeLimits, -1);
        EXPECT_EQ(sheet.detect.measure.x, c.measuredWidth);
        EXPECT_EQ(sheet.detect.measure.y, c.measuredHeight);
        EXPECT_EQ(sheet.colWidths.data[c.col], c.newWidth);
        EXPECT_EQ(sheet.rowHeights.data[c.row], c.newHeight);
        EXPECT_EQ(sheet.detect.measureTmp, c.adjust ? c.measuredWidth : 0);
    }
}

// Fitting a range sets each column to its widest cell (narrower too, never below 5 or above 10,000)
// in a bracket of its own; without fitting the columns only grow.
TEST_F(SizingTest, RangeFittedToItsTexts)
{
    sheet.SetGridSize(4, 5);
    for (int32_t r = 0; r < 5; ++r)
        sheet.rowHeights.data[r] = 16;
    SetWidths(sheet, {20, 200, 200, 3});
    Put(1, 1, "ab");
    Put(1, 2, "abcdef");
    Put(2, 3, std::string(2400, 'x'));
    sheet.AutocorrectCellsSizeInRange({3, 4, 1, 1}, true, true);
    EXPECT_EQ(Widths(sheet), (std::vector<int32_t>{20, 34, 10000, 5}));
    EXPECT_EQ(Heights(sheet), (std::vector<int32_t>{16, 15, 15, 15, 15}));
    EXPECT_EQ(informer.Codes(true), std::vector<int32_t>{VCN_GETWINDOW});
    EXPECT_EQ(gdi.getDC, gdi.releaseDC);

    SetWidths(sheet, {20, 200, 20, 3});
    sheet.AutocorrectCellsSizeInRange({1, 1, 2, 2}, false, false);
    EXPECT_EQ(Widths(sheet), (std::vector<int32_t>{20, 200, 20, 3}));
    // A range past the sheet is cut to it; the empty fixed-row cell of column 3 needs 10 pixels.
    sheet.AutocorrectCellsSizeInRange({-5, -5, 99, 99}, false, false);
    EXPECT_EQ(Widths(sheet), (std::vector<int32_t>{20, 200, 10000, 10}));
}

// Only objects that ask for it are measured, at their top-left cell, and only those that grow change
// sizes; the last column is then stretched when the sheet asks for that.
TEST_F(SizingTest, CellObjectsSizeTheirCells)
{
    SetWidths(sheet, {20, 20, 20, 20});
    Put(1, 1, "abcdef");
    Put(2, 2, "abcdefgh");
    Put(3, 3, "abcdefghij");
    const auto add = [&](vRect<int32_t> rect, bool grow, bool minimizeW) {
        auto* o = new vCellObject;
        o->rect = rect;
        o->autoGrowSize = grow;
        o->minimizeW = minimizeW;
        sheet.objects.Add(o);
    };
    add({1, 1, 3, 2}, true, false);  // grows column 1 to 34
    add({2, 2, 2, 2}, false, true);  // measured, nothing adjusted
    add({3, 3, 3, 3}, false, false); // not measured
    sheet.DoAutocorrectCellsSize();
    EXPECT_EQ(Widths(sheet), (std::vector<int32_t>{20, 34, 20, 20}));
    EXPECT_EQ(sheet.detect.measure.x, 44);

    sheet.autoResizeLastColumn = true;
    sheet.VisualWidth = 200;
    sheet.DoAutocorrectCellsSize();
    // Scrolled columns 35 + 21 + 21 = 77 of 200: the last one widens by 123.
    EXPECT_EQ(Widths(sheet), (std::vector<int32_t>{20, 34, 20, 143}));
}
