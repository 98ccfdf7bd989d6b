// Mouse scripts on a hosted sheet: the notifications a press, a move, a release, a double click and
// a wheel step send, with their cells and points; the selections presses make; the open editor's
// share of the presses; cell objects that track the mouse; the cursor kind; auto-scrolling's steps
// and pauses (through the grid system's fake, so nothing sleeps).
#include "MouseSheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using gridmouse::FakeEditor;
using gridmouse::Members;
using gridmouse::P;
using gridmouse::Shift;
using Rects = std::vector<vRect<int32_t>>;

class SheetMouse : public gridmouse::MouseSheetTest {};

// A cell object that tracks the mouse and may take a press whole.
class TrackingObject : public vCellObject {
public:
    bool consume = true;
    std::vector<std::vector<int32_t>> clicks;

    TrackingObject() { mouseActive = true; }
    bool MouseClick(int32_t, int32_t, int32_t col, int32_t row, vShiftState&) override
    {
        clicks.push_back({col, row});
        return consume;
    }
};

class FixedCursor : public vInplaceConfigurator {
public:
    uint8_t GetCursorType(vCellEngine*, int32_t, int32_t) override { return 9; }
};

// Every handler opens the bracket on the host's window first; a press takes the focus for the host's
// window and sends VCN_CLICK, then VCN_MOUSEDOWN, both with the cell under the mouse and the point
// less the sheet's offset; the release sends VCN_MOUSEUP.
TEST_F(SheetMouse, APressSendsClickThenMouseDownWithTheCell)
{
    sheet.XOffset = 5;
    sheet.YOffset = 7;
    const int32_t x = X(3), y = Y(4);
    Clear();
    Down(x, y, Shift({vssLeftButton}));
    EXPECT_EQ(informer.Codes(true).front(), VCN_GETWINDOW);
    ASSERT_EQ(Codes(), (std::vector<int32_t>{VCN_CLICK, VCN_MOUSEDOWN}));
    const std::vector<int32_t> expected{3, 4, x - 5, y - 7};
    EXPECT_EQ(Args(0), expected);
    EXPECT_EQ(Args(1), expected);
    EXPECT_EQ(system.focused, std::vector<void*>{Window()});
    EXPECT_EQ(P(sheet.LastMousePos), (std::vector<int32_t>{x - 5, y - 7}));
    EXPECT_TRUE(sheet.MouseButtonDown);
    EXPECT_EQ(sheet.ShiftState.bits[0], Shift({vssLeftButton}).bits[0]);

    Paint();
    Up(x, y, Shift({vssLeftButton}));
    ASSERT_EQ(Codes().back(), VCN_MOUSEUP);
    EXPECT_EQ(Args(2), expected);
    EXPECT_FALSE(sheet.MouseButtonDown);
}

// Presses select: a plain press makes the last rectangle that one cell and moves the current cell
// there; Shift extends from the anchor; a press in a fixed column selects the row across the
// scrolled columns.
TEST_F(SheetMouse, PressScriptsGiveExactSelections)
{
    struct Press {
        int32_t col, row;
        bool shift;
    };
    struct Case {
        const char* name;
        std::vector<Press> presses;
        vRect<int32_t> last;
        vPoint<int32_t> current;
    } cases[] = {
        {"plain", {{3, 4, false}}, {3, 4, 3, 4}, {3, 4}},
        {"shift extends", {{2, 2, false}, {4, 5, true}}, {2, 2, 4, 5}, {4, 5}},
        {"shift backwards", {{6, 7, false}, {2, 3, true}}, {6, 7, 2, 3}, {2, 3}},
        {"second plain press", {{2, 2, false}, {7, 9, false}}, {7, 9, 7, 9}, {7, 9}},
    };
    for (const Case& c : cases) {
        sheet.selections.SetSize(0);
        for (const Press& p : c.presses)
            Click(p.col, p.row,
                  p.shift ? std::initializer_list<V_Classes__1>{vssShift}
                          : std::initializer_list<V_Classes__1>{});
        ASSERT_GT(sheet.selections.count, 0) << c.name;
        EXPECT_EQ(sheet.selections.ItemAt(sheet.selections.count - 1), c.last) << c.name;
        EXPECT_EQ(P(sheet.CursorPos), P(c.current)) << c.name;
    }
}

// A right press inside the selection moves the current cell there, keeps the selection and sends
// nothing (the host opens its menu); outside the selection it is an ordinary press.
TEST_F(SheetMouse, ARightPressInsideTheSelectionSendsNothing)
{
    sheet.selections.SetSize(0);
    sheet.selections.Add({2, 2, 5, 6});
    sheet.CursorPos = {2, 2};
    Clear();
    Down(X(4), Y(5), Shift({vssRightButton}));
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    EXPECT_EQ(Selections(), (Rects{{2, 2, 5, 6}}));
    EXPECT_EQ(P(sheet.CursorPos), (std::vector<int32_t>{4, 5}));

    Up(X(4), Y(5), Shift({}));
    Paint();
    Clear();
    Down(X(7), Y(8), Shift({vssRightButton}));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{VCN_CLICK, VCN_MOUSEDOWN}));
}

// Two presses on the corner (both fixed areas): the first selects the data area, the second empties
// the selection.
TEST_F(SheetMouse, TheCornerTogglesSelectAll)
{
    vPoint<int32_t> first{1, 1}, last{9, 19};
    Click(0, 0);
    EXPECT_TRUE(sheet.IsInSelection(first));
    EXPECT_TRUE(sheet.IsInSelection(last));
    Click(0, 0);
    EXPECT_FALSE(sheet.IsInSelection(first));
    EXPECT_FALSE(sheet.IsInSelection(last));
}

// Ctrl+press adds a one-cell rectangle; the single empty rectangle (0, 0, 0, 0) is replaced instead.
TEST_F(SheetMouse, CtrlPressAddsAOneCellRectangle)
{
    const struct {
        Rects before, after;
    } cases[] = {
        {{{0, 0, 0, 0}}, {{3, 4, 3, 4}}},
        {{}, {{3, 4, 3, 4}}},
        {{{1, 1, 2, 2}}, {{1, 1, 2, 2}, {3, 4, 3, 4}}},
        {{{0, 0, 0, 0}, {5, 5, 6, 6}}, {{0, 0, 0, 0}, {5, 5, 6, 6}, {3, 4, 3, 4}}},
    };
    for (const auto& c : cases) {
        sheet.selections.SetSize(0);
        for (const vRect<int32_t>& r : c.before)
            sheet.selections.Add(r);
        Clear();
        Click(3, 4, {vssCtrl});
        EXPECT_EQ(Selections(), c.after) << c.before.size();
        EXPECT_EQ(Codes(), (std::vector<int32_t>{VCN_CLICK, VCN_MOUSEDOWN, VCN_MOUSEUP}));
    }
}

// A press inside the open editor goes to it with the editor's flag raised for the call, and the
// host hears VCN_MOUSEDOWN with the current cell, not the cell under the mouse; the selection stays
// and the release goes to the editor too. With Ctrl the press goes to the sheet and the editor stays.
TEST_F(SheetMouse, APressInsideTheOpenEditorGoesToTheEditor)
{
    FakeEditor editor;
    const vRect<int32_t> cell = At(3, 3);
    editor.XOffset = cell.left;
    editor.YOffset = cell.top;
    editor.VisualWidth = 90; // over columns 3 to 5
    editor.VisualHeight = 16;
    sheet.inplaceEdit = &editor;
    sheet.editCol = sheet.editRow = 3;
    sheet.CursorPos = {3, 3};
    sheet.selections.SetSize(0);
    sheet.selections.Add({3, 3, 3, 3});
    Clear();

    const int32_t x = X(5), y = Y(3);
    Down(x, y, Shift({vssLeftButton}));
    EXPECT_EQ(editor.calls,
              (std::vector<std::string>{"down " + std::to_string(x) + " " + std::to_string(y)}));
    EXPECT_TRUE(editor.flagSeen);
    EXPECT_FALSE(editor.GridMouseFlag);
    ASSERT_EQ(Codes(), std::vector<int32_t>{VCN_MOUSEDOWN});
    EXPECT_EQ(Args(0), (std::vector<int32_t>{3, 3, x, y}));
    EXPECT_EQ(Selections(), (Rects{{3, 3, 3, 3}}));

    Up(x, y, Shift({vssLeftButton}));
    EXPECT_EQ(editor.calls.back(), "up");
    EXPECT_EQ(Codes(), std::vector<int32_t>{VCN_MOUSEDOWN});

    Clear();
    Down(x, y, Shift({vssLeftButton, vssCtrl}));
    EXPECT_EQ(editor.calls.size(), 2u);
    EXPECT_EQ(sheet.inplaceEdit, &editor);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{VCN_CLICK, VCN_MOUSEDOWN}));
}

// A move without the left button while a press is still held makes the release good first: the host
// hears VCN_MOUSEUP, then VCN_MOUSEMOVE, both at the cell under the move, the point converted once.
// Every move pauses 1 millisecond through the seam.
TEST_F(SheetMouse, AMissedReleaseIsMadeGoodAtTheNextMove)
{
    sheet.XOffset = 5;
    sheet.YOffset = 7;
    Down(X(3), Y(4), Shift({vssLeftButton}));
    Paint();
    Clear();
    system.pauses.clear();
    const int32_t x = X(5), y = Y(6);
    Move(x, y, Shift({}));
    ASSERT_EQ(Codes(), (std::vector<int32_t>{VCN_MOUSEUP, VCN_MOUSEMOVE}));
    EXPECT_EQ(Args(0), (std::vector<int32_t>{5, 6, x - 5, y - 7}));
    EXPECT_EQ(Args(1), (std::vector<int32_t>{5, 6, x - 5, y - 7}));
    EXPECT_FALSE(sheet.MouseButtonDown);
    EXPECT_EQ(system.pauses, std::vector<uint32_t>{1});
}

// A selection drag over a fixed column while the columns are scrolled steps the current cell left
// (key 0 with the left direction) and pauses the horizontal auto-scroll delay through the seam; a
// drag inside the cells pauses only the 1 millisecond of every move.
TEST_F(SheetMouse, AutoScrollStepsAndPausesThroughTheSeam)
{
    sheet.firstCellX = 3;
    Paint();
    Down(X(5), Y(4), Shift({vssLeftButton}));
    Paint();
    sheet.keys.clear();
    system.pauses.clear();
    Move(X(6), Y(5), Shift({vssLeftButton}));
    EXPECT_EQ(system.pauses, std::vector<uint32_t>{1});
    EXPECT_TRUE(sheet.keys.empty());

    Paint();
    sheet.autoScrollDelayH = 45;
    system.pauses.clear();
    Clear();
    Move(10, Y(5), Shift({vssLeftButton}));
    ASSERT_EQ(sheet.keys.size(), 1u);
    EXPECT_EQ(sheet.keys[0].key, 0);
    EXPECT_EQ(Members(sheet.keys[0].dirs), std::vector<int32_t>{vbsLeft});
    EXPECT_EQ(system.pauses, (std::vector<uint32_t>{1, 45}));
    EXPECT_EQ(sheet.autoScrollDelay, 45);
    EXPECT_EQ(Codes().back(), VCN_MOUSEMOVE);
}

// Outside the host with a selection drag under way, the current cell steps towards the mouse: the
// directions with their diagonals, less left (up) for a press in the fixed columns (rows); Shift only
// when a selection exists; the delay follows the direction.
TEST_F(SheetMouse, MouseLeaveStepsTowardsTheMouse)
{
    const struct {
        int32_t x, y;
        bool inFixedCols, inFixedRows;
        vRect<int32_t> selection;
        std::vector<int32_t> dirs;
        bool shift;
        int32_t delay;
    } cases[] = {
        {500, 400, false, false, {2, 2, 3, 3}, {vbsRight, vbsDown, vbsWordRight}, true, 45},
        {-5, -5, false, false, {2, 2, 3, 3}, {vbsUp, vbsLeft, vbsLineStart}, true, 45},
        {-5, -5, true, false, {2, 2, 3, 3}, {vbsUp, vbsLineStart}, true, 50},
        {500, -5, false, true, {2, 2, 3, 3}, {vbsRight, vbsLineEnd}, true, 45},
        {-5, 400, false, false, {0, 0, 0, 0}, {vbsLeft, vbsDown, vbsWordLeft}, false, 45},
        {200, 100, false, false, {0, 0, 0, 0}, {}, false, 60},
    };
    sheet.autoScrollDelayH = 45;
    sheet.autoScrollDelayV = 50;
    for (const auto& c : cases) {
        sheet.MouseButtonDown = true;
        sheet.mouseInFixedCols = c.inFixedCols;
        sheet.mouseInFixedRows = c.inFixedRows;
        sheet.selections.SetSize(0);
        sheet.selections.Add(c.selection);
        sheet.autoScrollDelay = 60;
        sheet.keys.clear();
        vShiftState none;
        EXPECT_TRUE(sheet.MouseLeave(c.x, c.y, none));
        ASSERT_EQ(sheet.keys.size(), 1u);
        EXPECT_EQ(sheet.keys[0].key, 0);
        EXPECT_EQ(Members(sheet.keys[0].dirs), c.dirs) << c.x << "," << c.y;
        EXPECT_EQ(sheet.keys[0].shift.Contains(vssShift), c.shift) << c.x << "," << c.y;
        EXPECT_EQ(sheet.autoScrollDelay, c.delay) << c.x << "," << c.y;
    }
    sheet.MouseButtonDown = false;
    sheet.keys.clear();
    vShiftState none;
    EXPECT_FALSE(sheet.MouseLeave(500, 400, none));
    EXPECT_TRUE(sheet.keys.empty());
}

// A wheel step is a Ctrl+Up (delta above 0) or Ctrl+Down key press (zero counts as down); the
// caller's shift set gains Ctrl; handled is the host's answer slot, written only with a host.
TEST_F(SheetMouse, AWheelStepIsACtrlArrowKey)
{
    const struct {
        int32_t delta;
        uint16_t key;
        int32_t dir;
        int32_t answer;
    } cases[] = {{120, 0x26, vbsUp, 1}, {-120, 0x28, vbsDown, 0}, {0, 0x28, vbsDown, 7}};
    sheet.XOffset = 5;
    sheet.YOffset = 7;
    for (const auto& c : cases) {
        sheet.keys.clear();
        Clear();
        informer.wheelHandled = c.answer;
        vShiftState shift;
        bool handled = c.answer == 0;
        sheet.MouseWheel(shift, c.delta, 105, 57, handled);
        EXPECT_TRUE(shift.Contains(vssCtrl));
        ASSERT_EQ(sheet.keys.size(), 1u);
        EXPECT_EQ(sheet.keys[0].key, c.key);
        EXPECT_TRUE(sheet.keys[0].shift.Contains(vssCtrl));
        EXPECT_EQ(Members(sheet.keys[0].dirs), std::vector<int32_t>{c.dir});
        EXPECT_EQ(handled, c.answer != 0);
        ASSERT_FALSE(informer.events.empty());
        const auto& e = informer.events.back();
        EXPECT_EQ(e.code, VCN_MOUSEWHEEL);
        EXPECT_EQ(e.args[0], 100);
        EXPECT_EQ(e.args[1], 50);
    }
    sheet.SetInformedObject(nullptr);
    vShiftState shift;
    bool handled = true;
    sheet.MouseWheel(shift, 120, 0, 0, handled);
    EXPECT_TRUE(handled);
}

// A double click sends VCN_DBLCLICK with the cell; on the open editor's cell the editor gets it; on a
// cell object that takes no double clicks it is a second press; over no cell nothing happens.
TEST_F(SheetMouse, DoubleClicks)
{
    sheet.allowEdit = false;
    Clear();
    vShiftState left = Shift({vssLeftButton});
    sheet.MouseDblClick(X(4), Y(5), left);
    ASSERT_EQ(Codes(), std::vector<int32_t>{VCN_DBLCLICK});
    EXPECT_EQ(Args(0), (std::vector<int32_t>{4, 5, X(4), Y(5)}));

    sheet.allowEdit = true;
    FakeEditor editor;
    sheet.inplaceEdit = &editor;
    sheet.editCol = 6;
    sheet.editRow = 2;
    Clear();
    sheet.MouseDblClick(X(6), Y(2), left);
    EXPECT_EQ(editor.calls, std::vector<std::string>{"dblclick"});
    EXPECT_EQ(Codes(), std::vector<int32_t>{VCN_DBLCLICK});
    sheet.inplaceEdit = nullptr;

    auto* object = new TrackingObject;
    object->rect = {7, 7, 7, 7};
    object->mouseActive = false;
    object->allowDblClick = false;
    sheet.objects.Add(object);
    Paint();
    Clear();
    sheet.MouseDblClick(X(7), Y(7), left);
    EXPECT_EQ(Codes(), (std::vector<int32_t>{VCN_CLICK, VCN_MOUSEDOWN}));
    EXPECT_TRUE(sheet.MouseButtonDown);

    Clear();
    system.focused.clear();
    sheet.MouseDblClick(-3, Y(4), left);
    Down(-3, Y(4), left);
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    EXPECT_EQ(system.focused.size(), 1u); // the press still takes the focus
}

// A cell object that tracks the mouse: hovering makes it hot (and takes the move), leaving with no
// button clears it; a press it takes sends nothing and neither does its release; a press it declines
// goes on as an ordinary press.
TEST_F(SheetMouse, CellObjectsThatTrackTheMouse)
{
    auto* object = new TrackingObject;
    object->rect = {6, 6, 7, 7};
    sheet.objects.Add(object);
    Paint();
    Clear();
    Move(X(6), Y(6), Shift({}));
    EXPECT_EQ(object->objState, 2);
    EXPECT_EQ(sheet.ownObjectIndex, 0);
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    vShiftState none;
    EXPECT_FALSE(sheet.MouseLeave(500, 400, none));
    EXPECT_EQ(object->objState, 0);
    EXPECT_EQ(sheet.ownObjectIndex, -1);

    Paint();
    sheet.selections.SetSize(0);
    Clear();
    Down(X(7), Y(6), Shift({vssLeftButton}));
    EXPECT_EQ(object->clicks, (std::vector<std::vector<int32_t>>{{7, 6}}));
    EXPECT_TRUE(sheet.mouseDownInCells);
    EXPECT_TRUE(sheet.mouseHandled); // the object's skipPopupMenu
    EXPECT_EQ(sheet.selections.count, 0);
    Paint();
    Up(X(7), Y(6), Shift({vssLeftButton}));
    EXPECT_EQ(Codes(), std::vector<int32_t>{});
    EXPECT_FALSE(sheet.mouseDownInCells);
    EXPECT_EQ(sheet.ownObjectIndex, -1);

    object->consume = false;
    Paint();
    Clear();
    Down(X(7), Y(7), Shift({vssLeftButton}));
    EXPECT_EQ(Codes(), (std::vector<int32_t>{VCN_CLICK, VCN_MOUSEDOWN}));
    EXPECT_EQ(object->clicks.size(), 2u);
}

// The cursor kind of a move without buttons: the column border in the header rows 1, the row border
// in the header columns 2, a cell 0, the open editor's cell 4 without a configurator or what the
// configurator says.
TEST_F(SheetMouse, TheCursorKindFollowsTheMouse)
{
    FakeEditor editor;
    FixedCursor configurator;
    const struct {
        const char* name;
        int32_t x, y;
        bool editor;
        vInplaceConfigurator* configurator;
        uint8_t kind;
    } cases[] = {
        {"column border", At(3, 0).right - 2, Y(0), false, nullptr, 1},
        {"row border", X(0), At(0, 4).bottom - 2, false, nullptr, 2},
        {"cell", X(5), Y(5), false, nullptr, 0},
        {"editor", X(5), Y(5), true, nullptr, 4},
        {"editor with configurator", X(5), Y(5), true, &configurator, 9},
    };
    for (const auto& c : cases) {
        sheet.inplaceEdit = c.editor ? &editor : nullptr;
        sheet.editCol = sheet.editRow = 5;
        sheet.editConfigurator = c.configurator;
        sheet.CursorKind = 77;
        Move(c.x, c.y, Shift({}));
        EXPECT_EQ(sheet.CursorKind, c.kind) << c.name;
    }
    sheet.inplaceEdit = nullptr;
    sheet.editConfigurator = sheet.ownConfigurator;
}

} // namespace
