// Column and row resizing and drag moving by mouse scripts on a hosted sheet: the border zones and
// their tolerance, the line a border resizes past hidden lines, the drag and its notifications, a
// start the host refuses, drag moves with their drops, and the open edit written back before a move.
#include "MouseSheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using gridmouse::FakeEditor;
using gridmouse::P;
using gridmouse::Shift;
using gridmouse::TextAt;

class SheetResize : public gridmouse::MouseSheetTest {
public:
    // The stored names of row 0's cells in the order shown: the column order.
    std::string ColumnOrder()
    {
        std::string out;
        for (int32_t c = 0; c < 10; ++c)
            out += TextAt(sheet, c, 0).substr(0, 1);
        return out;
    }
    std::string RowOrder()
    {
        std::string out;
        for (int32_t r = 0; r < 10; ++r)
            out += TextAt(sheet, 0, r).substr(2);
        return out;
    }
};

// A point against a rectangle's borders, each widened by the tolerance on both sides, bounds
// included; a single-point rectangle matches only its point.
TEST(SheetBorderZone, ZonesOfARectangle)
{
    const vRect<int32_t> r{10, 20, 40, 50};
    const struct {
        int32_t x, y;
        uint8_t zone;
    } cases[] = {
        {25, 35, 0}, {25, 20, 1}, {25, 15, 1}, {25, 14, 0}, {10, 35, 2},  {5, 35, 2},
        {4, 35, 0},  {40, 35, 3}, {45, 35, 3}, {46, 35, 0}, {25, 50, 4},  {25, 55, 4},
        {10, 20, 5}, {15, 25, 5}, {40, 20, 6}, {45, 15, 6}, {40, 50, 8},  {10, 50, 7},
        {5, 55, 7},  {40, 56, 0}, {46, 50, 0}, {3, 18, 0},  {100, 20, 0}, {25, 60, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetRectBorderZone({c.x, c.y}, r, 5), c.zone) << c.x << "," << c.y;

    EXPECT_EQ(GetRectBorderZone({7, 7}, {7, 7, 7, 7}, 5), 11);
    EXPECT_EQ(GetRectBorderZone({8, 7}, {7, 7, 7, 7}, 5), 0);
    EXPECT_EQ(GetRectBorderZone({100, 100}, {7, 7, 7, 7}, 5), 0);
    // Far edges do not wrap.
    EXPECT_EQ(GetRectBorderZone({INT32_MAX, 0}, {INT32_MIN, 0, INT32_MAX, 0}, 5), 6);
}

// In a header cell 30 pixels wide, a pointer 5 pixels inside its right edge is on the border and a
// press there starts resizing that column; 6 pixels inside it is an ordinary press. The same holds
// for the left edge, which resizes the column to the left.
TEST_F(SheetResize, TheBorderZoneIsFivePixelsInNotSix)
{
    const vRect<int32_t> cell = At(3, 0);
    const struct {
        int32_t x;
        bool border;
        int32_t line;
    } cases[] = {
        {cell.right - 5, true, 3}, {cell.right - 6, false, 0}, {cell.left + 5, true, 2},
        {cell.left + 6, false, 0}, {cell.right + 3, true, 3},
    };
    for (const auto& c : cases) {
        const vPoint<int32_t> under = sheet.DetectCellAtMouse(c.x, Y(0));
        int32_t line = -1;
        EXPECT_EQ(sheet.IsMouseOnColRowResizeLine(under.x, under.y, true, &line), c.border) << c.x;
        if (c.border) {
            EXPECT_EQ(line, c.line) << c.x;
        }

        Paint();
        Clear();
        Down(c.x, Y(0), Shift({vssLeftButton}));
        EXPECT_EQ(sheet.resizing, c.border) << c.x;
        const std::vector<int32_t> border{VCN_COLSIZINGBEGIN}, press{VCN_CLICK, VCN_MOUSEDOWN};
        EXPECT_EQ(Codes(), c.border ? border : press) << c.x;
        Up(c.x, Y(0), Shift({}));
    }
}

// The left border of a scrolled column resizes the nearest shown column to its left, the last fixed
// one when every scrolled column there is hidden; column 0 has no left border to drag. Column borders
// count only in the header rows and row borders only in the header columns, each with its switch.
TEST_F(SheetResize, TheLineABorderResizes)
{
    const struct {
        std::vector<int32_t> hidden;
        int32_t line;
    } cases[] = {{{}, 3}, {{3}, 2}, {{2, 3}, 1}, {{1, 2, 3}, 0}};
    for (const auto& c : cases) {
        for (int32_t col = 0; col < 10; ++col)
            sheet.colHidden.ItemAt(col) = false;
        for (int32_t col : c.hidden)
            sheet.colHidden.ItemAt(col) = true;
        sheet.coords.Reset();
        Paint();
        const vPoint<int32_t> under = sheet.DetectCellAtMouse(At(4, 0).left + 1, Y(0));
        ASSERT_EQ(under.x, 4);
        int32_t line = -1;
        EXPECT_TRUE(sheet.IsMouseOnColRowResizeLine(under.x, under.y, true, &line));
        EXPECT_EQ(line, c.line) << c.hidden.size();
    }
    for (int32_t col = 0; col < 10; ++col)
        sheet.colHidden.ItemAt(col) = false;
    sheet.firstCellX = 1;
    sheet.coords.Reset();
    Paint();

    const auto onBorder = [&](int32_t x, int32_t y, bool ofColumn) {
        const vPoint<int32_t> under = sheet.DetectCellAtMouse(x, y);
        return sheet.IsMouseOnColRowResizeLine(under.x, under.y, ofColumn, nullptr);
    };
    EXPECT_FALSE(onBorder(1, Y(0), true));                    // column 0's left edge
    EXPECT_FALSE(onBorder(At(3, 2).right - 1, Y(2), true));   // not a header row
    EXPECT_FALSE(onBorder(X(3), At(3, 4).bottom - 1, false)); // not a header column
    EXPECT_TRUE(onBorder(X(0), At(0, 4).bottom - 1, false));
    sheet.allowColSizing = false;
    EXPECT_FALSE(onBorder(At(3, 0).right - 1, Y(0), true));
    EXPECT_TRUE(onBorder(X(0), At(0, 4).bottom - 1, false));
    sheet.allowRowSizing = false;
    EXPECT_FALSE(onBorder(X(0), At(0, 4).bottom - 1, false));
}

// A column border dragged: the width follows the distance from the press (never below 0), also when
// the mouse leaves the host; the moves send nothing; the release sends VCN_MOUSEUP, VCN_SIZINGEND and
// VCN_CHANGED. The press itself only starts the resize.
TEST_F(SheetResize, AColumnBorderDrag)
{
    const int32_t x = At(3, 0).right - 2, y = Y(0);
    Clear();
    Down(x, y, Shift({vssLeftButton}));
    ASSERT_EQ(Codes(), std::vector<int32_t>{VCN_COLSIZINGBEGIN});
    EXPECT_EQ(Args(0), (std::vector<int32_t>{3, 0, x, y}));
    EXPECT_TRUE(sheet.resizing);
    EXPECT_EQ(sheet.resizeLine, 3);
    EXPECT_EQ(sheet.resizeStartSize, 30);

    const struct {
        int32_t dx;
        int16_t width;
    } steps[] = {{20, 50}, {-40, 0}, {-31, 0}, {5, 35}};
    for (const auto& s : steps) {
        Move(x + s.dx, y + 40, Shift({vssLeftButton}));
        EXPECT_EQ(sheet.colWidths.ItemAt(3), s.width) << s.dx;
    }
    vShiftState none;
    EXPECT_TRUE(sheet.MouseLeave(x + 500, y, none));
    EXPECT_EQ(sheet.colWidths.ItemAt(3), 530);
    EXPECT_EQ(Codes(), std::vector<int32_t>{VCN_COLSIZINGBEGIN});

    Up(x + 5, y, Shift({}));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{VCN_COLSIZINGBEGIN, VCN_MOUSEUP, VCN_SIZINGEND, VCN_CHANGED}));
    EXPECT_FALSE(sheet.resizing);
    EXPECT_EQ(sheet.colWidths.ItemAt(3), 530);
}

// A row border dragged in the header column: 30 pixels up from a row 16 high leaves it 0 high.
TEST_F(SheetResize, ARowBorderDrag)
{
    const struct {
        int32_t dy;
        int16_t height;
    } cases[] = {{-30, 0}, {10, 26}, {-16, 0}, {-15, 1}};
    for (const auto& c : cases) {
        sheet.rowHeights.ItemAt(4) = 16;
        sheet.coords.Reset();
        Paint();
        const int32_t y = At(0, 4).bottom - 1;
        Clear();
        Down(X(0), y, Shift({vssLeftButton}));
        EXPECT_EQ(Codes(), std::vector<int32_t>{VCN_ROWSIZINGBEGIN});
        Move(X(0), y + c.dy, Shift({vssLeftButton}));
        EXPECT_EQ(sheet.rowHeights.ItemAt(4), c.height) << c.dy;
        Up(X(0), y + c.dy, Shift({}));
        EXPECT_FALSE(sheet.resizing);
    }
}

// A resize the host refuses lets the press go on as an ordinary press; nothing is resized by the
// drag that follows.
TEST_F(SheetResize, AVetoedResizeFallsBackToAPress)
{
    const struct {
        VCELLNOTIFY code;
        int32_t x, y;
    } cases[] = {
        {VCN_COLSIZINGBEGIN, At(3, 0).right - 2, Y(0)},
        {VCN_ROWSIZINGBEGIN, X(0), At(0, 4).bottom - 1},
    };
    for (const auto& c : cases) {
        informer.answers[c.code] = false;
        Paint();
        Clear();
        Down(c.x, c.y, Shift({vssLeftButton}));
        EXPECT_EQ(Codes(), (std::vector<int32_t>{c.code, VCN_CLICK, VCN_MOUSEDOWN}));
        EXPECT_FALSE(sheet.resizing);
        Move(c.x + 20, c.y + 20, Shift({vssLeftButton}));
        EXPECT_EQ(sheet.colWidths.ItemAt(3), 30);
        EXPECT_EQ(sheet.rowHeights.ItemAt(4), 16);
        Up(c.x + 20, c.y + 20, Shift({}));
        informer.answers.erase(c.code);
    }
}

// With allowFixedSelect on, a header press drags a column only with Ctrl; the drag marks the column
// under the mouse and the release moves the dragged column before it. Drops on the column itself or
// the next, on a fixed column or outside the cells change nothing; every drag ends with
// VCN_MOVINGEND and VCN_CHANGED.
TEST_F(SheetResize, DraggingAColumn)
{
    sheet.allowVertMoving = true;
    Clear();
    Click(3, 0);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{VCN_CLICK, VCN_MOUSEDOWN, VCN_MOUSEUP}));

    const int32_t outside = sheet.VisualWidth - 2;
    const struct {
        const char* name;
        int32_t x;
        std::string order;
    } cases[] = {
        {"two to the right", X(6), "0124536789"}, {"one to the left", X(2), "0132456789"},
        {"the next", X(4), "0123456789"},         {"itself", X(3), "0123456789"},
        {"fixed column", X(0), "0123456789"},     {"outside the cells", outside, "0123456789"},
    };
    for (const auto& c : cases) {
        sheet.InitVertMovingSystem(true);
        sheet.coords.Reset();
        Paint();
        Clear();
        Down(X(3), Y(0), Shift({vssLeftButton, vssCtrl}));
        ASSERT_EQ(Codes(), std::vector<int32_t>{VCN_COLMOVINGBEGIN}) << c.name;
        EXPECT_TRUE(sheet.colMoving);
        EXPECT_EQ(sheet.CursorKind, 3);
        EXPECT_EQ(P(sheet.markCells[vCellEngine::miDragStart]), (std::vector<int32_t>{3, 0}));
        Paint();
        Move(c.x, Y(2), Shift({vssLeftButton, vssCtrl}));
        Up(c.x, Y(2), Shift({vssCtrl}));
        EXPECT_EQ(Codes(),
                  (std::vector<int32_t>{VCN_COLMOVINGBEGIN, VCN_MOUSEUP, VCN_MOVINGEND, VCN_CHANGED}))
            << c.name;
        EXPECT_FALSE(sheet.colMoving);
        EXPECT_EQ(ColumnOrder(), c.order) << c.name;
    }
}

// The drop mark follows the mouse over the scrolled columns while a column is dragged.
TEST_F(SheetResize, TheDropMarkFollowsTheMouse)
{
    sheet.allowVertMoving = true;
    sheet.InitVertMovingSystem(true);
    Down(X(3), Y(0), Shift({vssLeftButton, vssCtrl}));
    Paint();
    Move(X(6), Y(2), Shift({vssLeftButton, vssCtrl}));
    EXPECT_EQ(P(sheet.markCells[vCellEngine::miDropMark]), (std::vector<int32_t>{6, 0}));
    Up(X(6), Y(2), Shift({}));
    EXPECT_EQ(sheet.markCells[vCellEngine::miDropMark].x, -1);
}

// With allowFixedSelect off a row is dragged by its header without Ctrl and put before the row it is
// dropped on; drops on a fixed row or outside the cells change nothing; a refused start is an
// ordinary press.
TEST_F(SheetResize, DraggingARow)
{
    sheet.allowFixedSelect = false;
    sheet.allowHorzMoving = true;
    const struct {
        const char* name;
        int32_t x, y;
        std::string order;
    } cases[] = {
        {"up three", X(3), Y(2), "0152346789"},
        {"down two", X(3), Y(7), "0123465789"},
        {"fixed row", X(3), Y(0), "0123456789"},
        {"outside the cells", sheet.VisualWidth - 2, Y(2), "0123456789"},
    };
    for (const auto& c : cases) {
        sheet.InitHorzMovingSystem(true);
        sheet.coords.Reset();
        Paint();
        Clear();
        Down(X(0), Y(5), Shift({vssLeftButton}));
        ASSERT_EQ(Codes(), std::vector<int32_t>{VCN_ROWMOVINGBEGIN}) << c.name;
        EXPECT_TRUE(sheet.rowMoving);
        Paint();
        Move(c.x, c.y, Shift({vssLeftButton}));
        Up(c.x, c.y, Shift({}));
        EXPECT_FALSE(sheet.rowMoving);
        EXPECT_EQ(RowOrder(), c.order) << c.name;
    }

    informer.answers[VCN_ROWMOVINGBEGIN] = false;
    Paint();
    Clear();
    Down(X(0), Y(5), Shift({vssLeftButton}));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{VCN_ROWMOVINGBEGIN, VCN_CLICK, VCN_MOUSEDOWN}));
    EXPECT_FALSE(sheet.rowMoving);
}

// A Ctrl+drag of a column while a cell is being edited writes the edit back before anything moves.
TEST_F(SheetResize, ACtrlDragWhileEditingCommitsFirst)
{
    sheet.allowVertMoving = true;
    sheet.InitVertMovingSystem(true);
    FakeEditor editor;
    sheet.inplaceEditExternal = true;
    sheet.inplaceEdit = &editor;
    sheet.editCol = 2;
    sheet.editRow = 3;
    sheet.CursorPos = {2, 3};
    Down(X(4), Y(0), Shift({vssLeftButton, vssCtrl}));
    EXPECT_TRUE(sheet.colMoving);
    EXPECT_EQ(sheet.inplaceEdit, nullptr);
    EXPECT_EQ(TextAt(sheet, 2, 3), "typed");
}

} // namespace
