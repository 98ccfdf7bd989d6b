// The grid component in a shown form: window messages reach the active sheet with the right shift
// states inside the change cycle, repaint regions become paints, bound scroll bars follow the sheet
// and scroll it, the sheets' notifications become the grid's events (and their answers go back),
// the pop-up commands, the sheet lister, the design-time sample, a screenshot and the GDI objects of
// many paints.
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid_win.h"

#include "classlib/win/Menus.h"
#include "classlib/win/StdCtrls.h"
#include "support/ClipboardBytes_win.h"
#include "support/GdiObjects_win.h"
#include "support/MenuCloser_win.h"
#include "support/MouseDrag_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include "SheetText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using sheettext::SetText;
using sheettext::TextAt;

// The thread's view of the modifier keys: exactly the keys given are down.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<int> keys)
    {
        GetKeyboardState(saved_);
        BYTE state[256] = {};
        for (int key : keys)
            state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE saved_[256] = {};
};

// The members of a shift state as "0,3,7".
std::string Members(const vShiftState& set)
{
    std::string out;
    for (int m = vssShift; m <= vssMember11; ++m)
        if (set.Contains(V_Classes__1(m)))
            out += (out.empty() ? "" : ",") + std::to_string(m);
    return out;
}

std::string ShiftText(TShiftState shift)
{
    std::string out;
    const std::pair<TShiftStateItem, const char*> names[] = {
        {ssShift, "Shift"}, {ssAlt, "Alt"},     {ssCtrl, "Ctrl"},
        {ssLeft, "Left"},   {ssRight, "Right"}, {ssMiddle, "Middle"},
    };
    for (const auto& [item, name] : names)
        if (shift.Contains(item))
            out += (out.empty() ? "" : "+") + std::string(name);
    return out.empty() ? "-" : out;
}

const char* ButtonText(TMouseButton button)
{
    return button == mbLeft ? "L" : button == mbRight ? "R" : "M";
}

// A grid of 12 columns of 40 pixels and 40 rows of 18 on a shown form, one fixed column and row;
// every scrolled cell holds its name "c:r".
class TVGridTest : public testing::Test {
public:
    ShownForm form{60, 60, 560, 420};
    TVGrid* grid = nullptr;
    HWND window = nullptr;
    // What the grid's events reported, in order.
    std::vector<std::string> log;

    TVGridTest()
    {
        grid = new TVGrid(&form);
        grid->SetBounds(10, 10, 420, 300);
        window = grid->GetHandle();
        Fill(Sheet(), 12, 40);
        PumpPending();
    }

    vCellEngine& Sheet() { return *grid->book->activeSheet; }

    static void Fill(vCellEngine& sheet, int cols, int rows)
    {
        sheet.SetGridSize(cols, rows);
        sheet.fixXCount = sheet.fixYCount = 1;
        for (int c = 0; c < cols; ++c)
            sheet.colWidths.ItemAt(c) = 40;
        for (int r = 0; r < rows; ++r)
            sheet.rowHeights.ItemAt(r) = 18;
        for (int c = 1; c < cols; ++c)
            for (int r = 1; r < rows; ++r)
                SetText(sheet, c, r, std::to_string(c) + ":" + std::to_string(r));
        sheet.firstCellX = sheet.firstCellY = 1;
        sheet.CursorPos = {1, 1};
        sheet.selections.SetSize(0);
        sheet.Invalidate();
    }

    // The middle of the cell in the grid's client pixels (the cell must be shown).
    POINT Middle(int col, int row)
    {
        vRect<int32_t> r;
        EXPECT_TRUE(Sheet().Cell2Rect2(col, row, r)) << col << "," << row;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessageW(window, msg, wParam, lParam);
    }
    void Post(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        PostMessageW(window, msg, wParam, lParam);
        PumpPending();
    }

    // Every event of the grid writes a line to the log.
    void RecordEvents()
    {
        auto cell = [this](const char* name) {
            return [this, name](TObject*, vCellEngine* sheet, int x, int y) {
                log.push_back(std::string(name) + (sheet ? "" : " null") + " " + std::to_string(x) + "," +
                              std::to_string(y));
            };
        };
        auto mouse = [this](const char* name) {
            return [this, name](TObject*, vCellEngine*, TMouseButton b, TShiftState s, int x, int y, int cx,
                                int cy) {
                log.push_back(std::string(name) + " " + ButtonText(b) + " " + ShiftText(s) + " " +
                              std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(cx) + "," +
                              std::to_string(cy));
            };
        };
        auto key = [this](const char* name) {
            return [this, name](TObject*, vCellEngine*, WORD& k, TShiftState s) {
                log.push_back(std::string(name) + " " + std::to_string(k) + " " + ShiftText(s));
                k = 77;
            };
        };
        auto sizing = [this](const char* name) {
            return [this, name](TObject*, vCellEngine*, TMouseButton b, TShiftState s, bool col, bool& allow,
                                int x, int y, int cx, int cy) {
                log.push_back(std::string(name) + " " + ButtonText(b) + " " + ShiftText(s) +
                              (col ? " col " : " row ") + std::to_string(x) + "," + std::to_string(y) + " " +
                              std::to_string(cx) + "," + std::to_string(cy));
                allow = !veto;
            };
        };
        auto text = [this](const char* name) {
            return [this, name](TObject*, vCellEngine*, AnsiString& t, bool& allow, int cx, int cy) {
                log.push_back(std::string(name) + " '" + t.c_str() + "' " + std::to_string(cx) + "," +
                              std::to_string(cy));
                t = "from handler";
                allow = !veto;
            };
        };
        auto sheetOnly = [this](const char* name) {
            return [this, name](TObject*, vCellEngine* sheet) {
                log.push_back(std::string(name) + (sheet == grid->book->activeSheet ? " active" : " other"));
            };
        };
        grid->OnClick = [this](TObject* s) { log.push_back(s == grid ? "OnClick" : "OnClick?"); };
        grid->OnClickCell = cell("OnClickCell");
        grid->OnDblClickCell = cell("OnDblClickCell");
        grid->OnMouseUpCell = mouse("OnMouseUpCell");
        grid->OnMouseDownCell = mouse("OnMouseDownCell");
        grid->OnMouseMoveCell = mouse("OnMouseMoveCell");
        grid->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            log.push_back(std::string("OnMouseUp ") + ButtonText(b) + " " + ShiftText(s) + " " +
                          std::to_string(x) + "," + std::to_string(y));
        };
        grid->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
            log.push_back(std::string("OnMouseDown ") + ButtonText(b) + " " + ShiftText(s) + " " +
                          std::to_string(x) + "," + std::to_string(y));
        };
        grid->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) {
            log.push_back("OnMouseMove " + ShiftText(s) + " " + std::to_string(x) + "," + std::to_string(y));
        };
        grid->OnKeyUpCell = key("OnKeyUpCell");
        grid->OnKeyDownCell = key("OnKeyDownCell");
        grid->OnSizingBegin = sizing("OnSizingBegin");
        grid->OnMovingBegin = sizing("OnMovingBegin");
        grid->OnSizingEnd = mouse("OnSizingEnd");
        grid->OnMovingEnd = mouse("OnMovingEnd");
        grid->OnApplyEditText = text("OnApplyEditText");
        grid->OnApplyClpText = text("OnApplyClpText");
        grid->OnChange = sheetOnly("OnChange");
        grid->OnPageChange = sheetOnly("OnPageChange");
        grid->OnPageChanging = [this](TObject*, vCellEngine*, bool& allow) {
            log.push_back("OnPageChanging");
            allow = !veto;
        };
        grid->OnAllowChangeCell = [this](TObject*, vCellEngine*, bool& allow, int cx, int cy) {
            log.push_back("OnAllowChangeCell " + std::to_string(cx) + "," + std::to_string(cy));
            allow = !veto;
        };
        grid->OnMouseWheelCell = [this](TObject*, vCellEngine*, TShiftState s, int delta, const TPoint& at,
                                        bool& handled) {
            log.push_back("OnMouseWheelCell " + ShiftText(s) + " " + std::to_string(delta) + " " +
                          std::to_string(at.x) + "," + std::to_string(at.y));
            handled = wheelHandled;
        };
        grid->OnKeyDown = [this](TObject*, WORD& k, TShiftState s) {
            log.push_back("OnKeyDown " + std::to_string(k) + " " + ShiftText(s));
        };
        grid->OnKeyUp = [this](TObject*, WORD& k, TShiftState s) {
            log.push_back("OnKeyUp " + std::to_string(k) + " " + ShiftText(s));
        };
    }
    bool veto = false;
    bool wheelHandled = false;

    // The log lines that begin with the prefix.
    std::vector<std::string> Logged(const std::string& prefix) const
    {
        std::vector<std::string> lines;
        for (const auto& line : log)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
};

} // namespace

// Keys and characters from the message queue reach the sheet with the keys held as the sheet knows
// them: Shift and Ctrl with their sides, never Alt. Ctrl alone is not passed on at all.
TEST_F(TVGridTest, PostedKeysReachTheSheetWithTheirShiftState)
{
    RecordEvents();
    struct Case {
        const char* what;
        std::initializer_list<int> held;
        const char* members;
        const char* vclShift;
    } const cases[] = {
        {"no key", {}, "", "-"},
        {"left Shift", {VK_SHIFT, VK_LSHIFT}, "0,3", "Shift"},
        {"right Shift", {VK_SHIFT, VK_RSHIFT}, "0,5", "Shift"},
        {"left Ctrl", {VK_CONTROL, VK_LCONTROL}, "2,4", "Ctrl"},
        {"right Ctrl", {VK_CONTROL, VK_RCONTROL}, "2,6", "Ctrl"},
        {"Alt", {VK_MENU, VK_LMENU}, "", "-"},
        {"Alt and Shift", {VK_MENU, VK_SHIFT, VK_LSHIFT}, "0,3", "Shift"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        HeldKeys held(c.held);
        Post(WM_KEYDOWN, VK_F9, 0);
        EXPECT_EQ(Members(Sheet().ShiftState), c.members);
        EXPECT_EQ(log, (std::vector<std::string>{std::string("OnKeyDownCell 120 ") + c.vclShift,
                                                 std::string("OnKeyDown 120 ") + c.vclShift}));
        log.clear();
        Post(WM_KEYUP, VK_F9, 0);
        EXPECT_EQ(Members(Sheet().ShiftState), c.members);
        EXPECT_EQ(log, (std::vector<std::string>{std::string("OnKeyUpCell 120 ") + c.vclShift,
                                                 std::string("OnKeyUp 120 ") + c.vclShift}));
    }

    // The arrow moves the current cell; with Shift it extends the selection from there.
    Post(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(Sheet().CursorPos.x, 2);
    {
        HeldKeys held{VK_SHIFT, VK_LSHIFT};
        Post(WM_KEYDOWN, VK_DOWN, 0);
    }
    EXPECT_EQ(Sheet().CursorPos.y, 2);
    ASSERT_GT(Sheet().selections.count, 0);

    // Ctrl on its own: nothing reaches the sheet, no event fires.
    log.clear();
    Sheet().ShiftState = vShiftState();
    {
        HeldKeys held{VK_CONTROL, VK_LCONTROL};
        Post(WM_KEYDOWN, VK_CONTROL, 0);
    }
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(Sheet().HeldKeys.Contains(vssCtrl));
    EXPECT_EQ(Members(Sheet().ShiftState), "");

    // A typed character opens the editor on the current cell; Escape closes it unchanged.
    Post(WM_CHAR, 'q', 0);
    EXPECT_NE(Sheet().inplaceEdit, nullptr);
    Post(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(Sheet().inplaceEdit, nullptr);
    EXPECT_EQ(TextAt(Sheet(), 2, 2), "2:2");
}

// Mouse messages carry their buttons and keys (from the message's flags) into the sheet; the click
// comes back as OnClick then OnClickCell, the press and release with the cell and the pixel.
TEST_F(TVGridTest, PostedMouseMessagesReachTheSheetWithTheirButtonsAndKeys)
{
    RecordEvents();
    const POINT p = Middle(3, 4);
    Post(WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT | MK_CONTROL, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(Members(Sheet().ShiftState), "0,2,7");
    Post(WM_LBUTTONUP, MK_SHIFT | MK_CONTROL, MAKELPARAM(p.x, p.y));
    const std::string at = std::to_string(p.x) + "," + std::to_string(p.y);
    EXPECT_EQ(Logged("OnMouseDown"),
              (std::vector<std::string>{"OnMouseDownCell L Shift+Ctrl+Left " + at + " 3,4",
                                        "OnMouseDown L Shift+Ctrl+Left " + at}));

    log.clear();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    Post(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(Sheet().CursorPos.x, 3);
    EXPECT_EQ(Sheet().CursorPos.y, 4);
    const std::vector<std::string> clicks = Logged("OnClick");
    EXPECT_EQ(clicks, (std::vector<std::string>{"OnClick", "OnClickCell 3,4"}));

    // The middle and the right button.
    log.clear();
    Post(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(p.x, p.y));
    Post(WM_MBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    ASSERT_FALSE(Logged("OnMouseDownCell").empty());
    EXPECT_EQ(Logged("OnMouseDownCell")[0], "OnMouseDownCell M Middle " + at + " 3,4");
    EXPECT_EQ(Members(Sheet().ShiftState), "");

    // A press outside the sheet's area is ignored.
    log.clear();
    Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-3, 5));
    EXPECT_TRUE(Logged("OnMouseDown").empty());
    Post(WM_LBUTTONUP, 0, MAKELPARAM(-3, 5));
}

// The wheel: the step reaches the handler as WheelDelta, the point as the message gives it (screen
// coordinates, negative ones kept); the cycle closes whatever the handler answers.
TEST_F(TVGridTest, WheelStepsReportTheirDeltaAndSignedPoint)
{
    RecordEvents();
    std::vector<vCellEngineChangeItem> changes;
    grid->OnMiscItemChanged = [&](TObject*, vCellEngine*, vCellEngineChangeItem& item) {
        changes.push_back(item);
    };
    for (const bool handled : {false, true}) {
        SCOPED_TRACE(handled ? "handled" : "not handled");
        wheelHandled = handled;
        log.clear();
        changes.clear();
        const int before = Sheet().firstCellY;
        Post(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), MAKELPARAM(WORD(-25), WORD(-7)));
        EXPECT_EQ(Logged("OnMouseWheelCell"),
                  (std::vector<std::string>{"OnMouseWheelCell Ctrl -120 -25,-7"}));
        EXPECT_EQ(Sheet().firstCellY, before + 1);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_TRUE(changes[0].Contains(vciFirstCellY));
    }
}

// Repaint regions left by the sheet become the window's update region: the regions alone while the
// window waits for no paint, the whole sheet when a full repaint is asked for or a paint is pending.
TEST_F(TVGridTest, RepaintRegionsBecomeTheWindowsUpdateRegion)
{
    struct Case {
        const char* what;
        bool invalidateAll;
        bool pendingPaint;
        RECT expected;
    } const cases[] = {
        {"regions only", false, false, {20, 30, 61, 51}},
        {"a full repaint asked for", true, false, {0, 0, 420, 300}},
        {"a paint already pending", false, true, {0, 0, 420, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PumpPending();
        ValidateRect(window, nullptr);
        if (c.pendingPaint) {
            const RECT corner{0, 0, 2, 2};
            InvalidateRect(window, &corner, FALSE);
        }
        Sheet().invalidRegions.SetSize(0);
        Sheet().invalidRegions.Add({20, 30, 40, 40});
        Sheet().invalidRegions.Add({30, 35, 60, 50});
        Sheet().InvalidateAll = c.invalidateAll;
        grid->BeforeChanges();
        grid->CheckChanges();
        RECT update{};
        GetUpdateRect(window, &update, FALSE);
        EXPECT_EQ(update.left, c.expected.left);
        EXPECT_EQ(update.top, c.expected.top);
        EXPECT_EQ(update.right, c.expected.right);
        EXPECT_EQ(update.bottom, c.expected.bottom);
        EXPECT_EQ(Sheet().invalidRegions.count, 0);
        EXPECT_FALSE(Sheet().InvalidateAll);
        // The paint takes it.
        PumpPending();
        EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE));
    }
    // A key that scrolls the sheet leaves its repaint to a paint.
    PumpPending();
    Send(WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE));
    EXPECT_GT(Sheet().firstCellY, 1);
}

// Bound scroll bars: position and page follow every input; their scrolls move the sheet (a track by
// position at once); a resize changes the pages, not the positions; an edit in progress ends instead
// of scrolling.
TEST_F(TVGridTest, ScrollBarsFollowTheSheetAndScrollIt)
{
    auto* horz = new TScrollBar(&form);
    horz->SetParent(&form);
    horz->SetBounds(10, 320, 420, 16);
    auto* vert = new TScrollBar(&form);
    vert->SetKind(sbVertical);
    vert->SetParent(&form);
    vert->SetBounds(440, 10, 16, 300);
    grid->scrollBarHorz = horz;
    grid->BindScrollBar(horz, false);
    grid->scrollBarVert = vert;
    grid->BindScrollBar(vert, true);
    EXPECT_EQ(vert->Max, 1000000);

    Send(WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_GT(Sheet().firstCellY, 1);
    EXPECT_EQ(vert->Position, Sheet().CalcSBPosition(true));
    EXPECT_GT(vert->Position, 0);
    EXPECT_EQ(vert->PageSize, Sheet().CalcSBPageSize(true, vert->Max, vert->Min));
    EXPECT_EQ(horz->Position, Sheet().CalcSBPosition(false));

    struct Case {
        const char* what;
        TScrollBar* bar;
        TScrollCode code;
        int firstX, firstY; // the origin after the scroll, from (3, 10)
    } const cases[] = {
        {"line down", vert, scLineDown, 3, 11},  {"line up", vert, scLineUp, 3, 9},
        {"line right", horz, scLineDown, 4, 10}, {"line left", horz, scLineUp, 2, 10},
        {"position", vert, scPosition, 3, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet().firstCellX = 3;
        Sheet().firstCellY = 10;
        int pos = 0;
        c.bar->OnScroll(c.bar, c.code, pos);
        EXPECT_EQ(Sheet().firstCellX, c.firstX);
        EXPECT_EQ(Sheet().firstCellY, c.firstY);
        EXPECT_EQ(pos, Sheet().CalcSBPosition(c.bar == vert));
        EXPECT_EQ(c.bar->Position, pos);
    }
    // A page down moves by more than a line.
    Sheet().firstCellY = 10;
    int pos = 0;
    vert->OnScroll(vert, scPageDown, pos);
    EXPECT_GT(Sheet().firstCellY, 11);
    // Tracking sets the origin from the position at once.
    pos = 500000;
    vert->OnScroll(vert, scTrack, pos);
    EXPECT_EQ(Sheet().firstCellY, Sheet().CalcFirstCellBySBPosition(500000, true));

    // A resize gives other pages and leaves the positions.
    const int position = vert->Position, page = vert->PageSize;
    grid->SetBounds(10, 10, 420, 150);
    PumpPending();
    EXPECT_EQ(vert->Position, position);
    EXPECT_LT(vert->PageSize, page);

    // While a cell is edited, a scroll ends the edit as Enter does and does not scroll.
    Sheet().CursorPos = {Sheet().firstCellX, Sheet().firstCellY + 1};
    Send(WM_CHAR, 'z', 0);
    ASSERT_NE(Sheet().inplaceEdit, nullptr);
    const int first = Sheet().firstCellY;
    const vPoint<int32_t> edited = Sheet().CursorPos;
    pos = 0;
    vert->OnScroll(vert, scLineDown, pos);
    EXPECT_EQ(Sheet().inplaceEdit, nullptr);
    EXPECT_EQ(TextAt(Sheet(), edited.x, edited.y), "z");
    EXPECT_EQ(Sheet().firstCellY, first);

    // The grid's destructor takes back the handlers it gave.
    delete grid;
    grid = nullptr;
    EXPECT_FALSE(horz->OnScroll);
    EXPECT_FALSE(vert->OnScroll);
}

// Every notification code maps to its events with its arguments; the answers the sheet reads are the
// handlers' (true unless they veto), and a changed key goes back to Arg1.
TEST_F(TVGridTest, EveryNotificationCodeMapsToItsEvents)
{
    RecordEvents();
    vCellEngine& sheet = Sheet();
    TVGrid::EventInformator& host = grid->informator;
    struct Case {
        int code;
        std::vector<std::string> events;
        bool vetoable;
    } const cases[] = {
        {VCN_CLICK, {"OnClick", "OnClickCell 3,4"}, false},
        {VCN_DBLCLICK, {"OnDblClickCell 3,4"}, false},
        {VCN_MOUSEUP, {"OnMouseUpCell R Shift+Right 30,40 3,4", "OnMouseUp R Shift+Right 30,40"}, false},
        {VCN_MOUSEDOWN,
         {"OnMouseDownCell R Shift+Right 30,40 3,4", "OnMouseDown R Shift+Right 30,40"},
         false},
        {VCN_MOUSEMOVE, {"OnMouseMoveCell R Shift+Right 30,40 3,4", "OnMouseMove Shift+Right 30,40"}, false},
        {VCN_KEYUP, {"OnKeyUpCell 3 Shift+Right"}, false},
        {VCN_KEYDOWN, {"OnKeyDownCell 3 Shift+Right"}, false},
        {VCN_COLSIZINGBEGIN, {"OnSizingBegin R Shift+Right col 30,40 3,4"}, true},
        {VCN_ROWSIZINGBEGIN, {"OnSizingBegin R Shift+Right row 30,40 3,4"}, true},
        {VCN_SIZINGEND, {"OnSizingEnd R Shift+Right 30,40 3,4"}, false},
        {VCN_ROWMOVINGBEGIN, {"OnMovingBegin R Shift+Right row 30,40 3,4"}, true},
        {VCN_COLMOVINGBEGIN, {"OnMovingBegin R Shift+Right col 30,40 3,4"}, true},
        {VCN_MOVINGEND, {"OnMovingEnd R Shift+Right 30,40 3,4"}, false},
        {VCN_SORTED, {}, false},
        {VCN_CHANGED, {"OnChange active"}, false},
        {VCN_APPLYEDITTEXT, {"OnApplyEditText 'typed' 3,4"}, true},
        {VCN_APPLYCLPTEXT, {"OnApplyClpText '' 3,4"}, true},
        {VCN_SHEETDELETED, {}, false},
        {VCN_SHEETCREATED, {}, false},
        {VCN_PAGECHANGED, {"OnPageChange active"}, false},
        {VCN_PAGECHANGING, {"OnPageChanging"}, true},
        {VCN_ALLOWCHANGECELL, {"OnAllowChangeCell 3,4"}, true},
        {VCN_MOUSEWHEEL, {"OnMouseWheelCell Shift+Right 0 3,4"}, false},
        {99, {}, false},
    };
    for (const bool vetoing : {false, true}) {
        veto = vetoing;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.code) + (vetoing ? " vetoed" : ""));
            log.clear();
            sheet.ShiftState = vShiftState();
            sheet.ShiftState.Include(vssShift).Include(vssRightButton);
            host.IntArgs[0] = 3;
            host.IntArgs[1] = 4;
            host.IntArgs[2] = 30;
            host.IntArgs[3] = 40;
            host.ArgText = "typed";
            const bool answer = host.SendCommandArg(c.code, &sheet);
            EXPECT_EQ(log, c.events);
            EXPECT_EQ(answer, !(vetoing && c.vetoable));
            if (c.code == VCN_KEYUP || c.code == VCN_KEYDOWN) {
                EXPECT_EQ(host.IntArgs[0], 77);
            }
            if (c.code == VCN_APPLYEDITTEXT) {
                EXPECT_STREQ(host.ArgText.c_str(), "from handler");
            }
        }
    }

    // The wheel's answer: Arg1 is 0 before the handler is asked, the handler's flag after.
    log.clear();
    for (const bool handled : {false, true}) {
        wheelHandled = handled;
        host.IntArgs[0] = 5;
        host.SendCommandArg(VCN_MOUSEWHEEL, &sheet);
        EXPECT_EQ(host.IntArgs[0], handled ? 1 : 0);
    }
    grid->OnMouseWheelCell = nullptr;
    host.IntArgs[0] = 5;
    host.SendCommandArg(VCN_MOUSEWHEEL, &sheet);
    EXPECT_EQ(host.IntArgs[0], 0);

    // The workbook notifies with itself: the handlers get its active sheet.
    log.clear();
    host.SendCommandArg(VCN_CHANGED, grid->book);
    EXPECT_EQ(log, (std::vector<std::string>{"OnChange active"}));
    // The host's window and the host itself.
    host.IntArgs[0] = 0;
    host.SendCommandArg(VCN_GETWINDOW, nullptr);
    EXPECT_EQ(HWND(intptr_t(host.IntArgs[0])), window);
    host.SendCommandArg(VCN_GETHOST, nullptr);
    EXPECT_EQ(host.IntArgs[0], int32_t(intptr_t(grid)));
    // A shift state without a button reports the left one.
    log.clear();
    sheet.ShiftState = vShiftState();
    host.IntArgs[0] = 3;
    host.IntArgs[1] = 4;
    host.IntArgs[2] = 30;
    host.IntArgs[3] = 40;
    host.SendCommandArg(VCN_MOUSEDOWN, &sheet);
    EXPECT_EQ(Logged("OnMouseDownCell")[0], "OnMouseDownCell L - 30,40 3,4");
}

// A veto stops what it answers for: a column border press does not resize, an edited text is not
// stored (and a changed one is stored as changed), the editor does not open on a refused cell.
TEST_F(TVGridTest, VetoesStopTheirAction)
{
    RecordEvents();
    vRect<int32_t> header;
    ASSERT_TRUE(Sheet().Cell2Rect2(2, 0, header));
    const int borderX = header.right, y = (header.top + header.bottom) / 2;
    for (const bool vetoing : {true, false}) {
        SCOPED_TRACE(vetoing ? "vetoed" : "allowed");
        veto = vetoing;
        Sheet().colWidths.ItemAt(2) = 40;
        log.clear();
        Post(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(borderX, y));
        Post(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(borderX + 25, y));
        Post(WM_LBUTTONUP, 0, MAKELPARAM(borderX + 25, y));
        ASSERT_EQ(Logged("OnSizingBegin").size(), 1u);
        EXPECT_NE(Logged("OnSizingBegin")[0].find(" col "), std::string::npos);
        if (vetoing) {
            EXPECT_EQ(Sheet().colWidths.ItemAt(2), 40);
        } else {
            EXPECT_GT(Sheet().colWidths.ItemAt(2), 55);
        }
    }

    // Editing: the handler's text is stored when allowed, nothing when vetoed.
    for (const bool vetoing : {true, false}) {
        SCOPED_TRACE(vetoing ? "edit vetoed" : "edit allowed");
        veto = false;
        Sheet().CursorPos = {2, 2};
        Post(WM_CHAR, 'k', 0);
        ASSERT_NE(Sheet().inplaceEdit, nullptr);
        veto = vetoing;
        Post(WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_EQ(TextAt(Sheet(), 2, 2), vetoing ? "2:2" : "from handler");
    }

    // A refused cell opens no editor.
    veto = true;
    Sheet().CursorPos = {3, 3};
    Post(WM_CHAR, 'k', 0);
    EXPECT_EQ(Sheet().inplaceEdit, nullptr);
    EXPECT_EQ(TextAt(Sheet(), 3, 3), "3:3");
}

// A right press on a cell is a press and a release for the sheet, then the pop-up menu at the mouse;
// the menu's commands act on the sheet (and the page commands on the listed grid's workbook).
TEST_F(TVGridTest, ARightClickRunsPressReleaseThenThePopupMenu)
{
    RecordEvents();
    auto* menu = new TPopupMenu(&form);
    menu->Items->Add(new TMenuItem(menu));
    menu->OnPopup = [this](TObject*) { log.push_back("popup"); };
    grid->SetPopupMenu(menu);
    const POINT p = Middle(4, 5);
    WithMenuClosed([&] { Send(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y)); });
    std::vector<std::string> order;
    for (const auto& line : log)
        if (line.rfind("OnMouseDownCell", 0) == 0 || line.rfind("OnMouseUpCell", 0) == 0 || line == "popup")
            order.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(order, (std::vector<std::string>{"OnMouseDownCell", "OnMouseUpCell", "popup"}));
    EXPECT_EQ(Sheet().CursorPos.x, 4);
    EXPECT_EQ(Sheet().CursorPos.y, 5);
}

TEST_F(TVGridTest, TheTenPopupCommandsActOnTheSheetAndTheListedWorkbook)
{
    auto* menu = new TPopupMenu(&form);
    std::vector<TMenuItem*> items;
    for (int tag = 100; tag <= 109; ++tag) {
        auto* item = new TMenuItem(menu);
        item->Tag = tag;
        menu->Items->Add(item);
        items.push_back(item);
    }
    // Left alone: another tag, and a tagged item of a sub-menu.
    auto* other = new TMenuItem(menu);
    other->Tag = 99;
    bool otherClicked = false;
    other->OnClick = [&](TObject*) { otherClicked = true; };
    menu->Items->Add(other);
    auto* sub = new TMenuItem(menu);
    menu->Items->Add(sub);
    auto* nested = new TMenuItem(menu);
    nested->Tag = 100;
    sub->Add(nested);
    grid->SetPopupMenu(menu);
    grid->BindMenuCommands(menu);
    EXPECT_FALSE(nested->OnClick);
    other->Click();
    EXPECT_TRUE(otherClicked);
    auto run = [&](int tag) { items[size_t(tag - 100)]->Click(); };

    vCellEngine& sheet = Sheet();
    sheet.CreateParser();
    SetText(sheet, 1, 1, "=2+3");
    sheet.selections.SetSize(0);
    sheet.selections.Add({1, 1, 2, 1});
    run(100);
    EXPECT_EQ(ClipboardBytes(CF_TEXT).rfind("5\t2:1", 0), 0u) << ClipboardBytes(CF_TEXT);
    run(107);
    EXPECT_EQ(ClipboardBytes(CF_TEXT).rfind("=2+3\t2:1", 0), 0u) << ClipboardBytes(CF_TEXT);
    EXPECT_FALSE(sheet.formulaTextMode);
    run(109);
    EXPECT_NE(ClipboardBytes(CF_TEXT).find("11:39"), std::string::npos);
    // Cut, then paste at another cell.
    sheet.selections.SetSize(0);
    sheet.selections.Add({3, 3, 4, 3});
    run(101);
    EXPECT_EQ(TextAt(sheet, 3, 3), "");
    EXPECT_EQ(TextAt(sheet, 4, 3), "");
    sheet.CursorPos = {5, 6};
    sheet.selections.SetSize(0);
    sheet.selections.Add({5, 6, 5, 6});
    run(102);
    EXPECT_EQ(TextAt(sheet, 5, 6), "3:3");
    EXPECT_EQ(TextAt(sheet, 6, 6), "4:3");
    // Multi-paste: the records of the sheet's own clipboard at the current cell.
    sheet.selections.SetSize(0);
    sheet.selections.Add({1, 8, 1, 8});
    run(100);
    sheet.CursorPos = {7, 9};
    run(103);
    EXPECT_EQ(TextAt(sheet, 7, 9), "1:8");
    // Clear the selection.
    sheet.selections.SetSize(0);
    sheet.selections.Add({2, 10, 3, 11});
    run(104);
    EXPECT_EQ(TextAt(sheet, 2, 10), "");
    EXPECT_EQ(TextAt(sheet, 3, 11), "");
    EXPECT_EQ(TextAt(sheet, 4, 10), "4:10");

    // The page commands do nothing in a grid that lists nothing...
    const int sheets = grid->book->sheets.Count;
    run(105);
    EXPECT_EQ(grid->book->sheets.Count, sheets);
    // ... and act on the listed grid's workbook in a lister.
    auto* listed = new TVGrid(&form);
    listed->SetBounds(10, 320, 300, 80);
    listed->SetSheetLister(grid);
    ASSERT_EQ(grid->listedGrid, listed);
    run(105);
    EXPECT_EQ(listed->book->sheets.Count, 2);
    EXPECT_NE(listed->book->activeSheet->Name, AnsiString("..."));
    SetText(*listed->book->activeSheet, 1, 1, "copied");
    run(108);
    EXPECT_EQ(listed->book->sheets.Count, 3);
    EXPECT_EQ(TextAt(*listed->book->activeSheet, 1, 1), "copied");
    run(106);
    EXPECT_EQ(listed->book->sheets.Count, 2);
    EXPECT_EQ(grid->book->sheets.Count, sheets);

    // The grid's destructor takes back its handlers, and only those.
    delete grid;
    grid = nullptr;
    for (TMenuItem* item : items)
        EXPECT_FALSE(item->OnClick);
    EXPECT_TRUE(other->OnClick);
}

// A press dragged out of the window (real input): the leave starts the auto-scroll timer, whose
// ticks extend the selection towards the pointer and scroll; other timers do nothing here; a release
// outside the window, which the grid never gets, still ends the press at the next tick.
TEST_F(TVGridTest, ADragOutOfTheWindowScrollsByTheTimer)
{
    POINT p = Middle(2, 3);
    ClientToScreen(window, &p);
    ASSERT_TRUE(PlacePointer(p.x, p.y));
    SendButton(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([&] { return Sheet().MouseButtonDown; }));
    RECT frame{};
    GetWindowRect(window, &frame);
    PointerTo({p.x, frame.bottom + 60});
    // Another timer moves nothing.
    const int row = Sheet().CursorPos.y;
    Send(WM_TIMER, 7, 0);
    EXPECT_EQ(Sheet().CursorPos.y, row);
    // The ticks step the current cell down, the selection with it, and scroll past the last row shown.
    EXPECT_TRUE(PumpUntil([&] { return Sheet().CursorPos.y >= 22; }));
    ASSERT_GT(Sheet().selections.count, 0);
    const vRect<int32_t>& selected = Sheet().selections.data[Sheet().selections.count - 1];
    EXPECT_EQ(std::min(selected.top, selected.bottom), 3);
    EXPECT_GE(std::max(selected.top, selected.bottom), 22);
    EXPECT_GT(Sheet().firstCellY, 1);
    // Released outside the window.
    SendButton(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil([&] { return !Sheet().MouseButtonDown; }, 2000));
    const int stopped = Sheet().CursorPos.y;
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(Sheet().CursorPos.y, stopped);
}

// Focus: the sheet shows it, and OnEnter and OnExit fire.
TEST_F(TVGridTest, TheSheetFollowsTheFocus)
{
    auto* other = new TScrollBar(&form);
    other->SetParent(&form);
    other->SetBounds(10, 330, 100, 16);
    grid->OnEnter = [this](TObject*) { log.push_back("OnEnter"); };
    grid->OnExit = [this](TObject*) { log.push_back("OnExit"); };
    grid->SetFocus();
    EXPECT_TRUE(Sheet().Focused);
    other->SetFocus();
    EXPECT_FALSE(Sheet().Focused);
    EXPECT_EQ(log, (std::vector<std::string>{"OnEnter", "OnExit"}));
}

// The cursor follows the sheet's cursor kind; the grid wants the keys it handles itself.
TEST_F(TVGridTest, TheCursorFollowsTheSheetAndTheGridWantsItsKeys)
{
    EXPECT_EQ(grid->defaultCursor, grid->crossCursor);
    EXPECT_GT(grid->crossCursor, 0);
    const std::pair<uint8_t, TCursor> kinds[] = {
        {1, crHSplit}, {2, crVSplit},          {3, crDrag},
        {4, crIBeam},  {0, grid->crossCursor}, {9, grid->crossCursor},
    };
    for (auto [kind, cursor] : kinds) {
        Sheet().CursorKind = kind;
        grid->CheckCursor();
        EXPECT_EQ(grid->GetCursor(), cursor) << int(kind);
    }
    // Moves over a column border in the header and back over a cell.
    vRect<int32_t> header;
    ASSERT_TRUE(Sheet().Cell2Rect2(2, 0, header));
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(header.right, (header.top + header.bottom) / 2));
    EXPECT_EQ(grid->GetCursor(), crHSplit);
    const POINT cell = Middle(3, 3);
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(cell.x, cell.y));
    EXPECT_EQ(grid->GetCursor(), grid->crossCursor);
    for (int key = 0; key < 256; ++key) {
        const bool wanted = key == VK_BACK || key == VK_TAB || key == VK_MENU ||
                            (key >= VK_LEFT && key <= VK_DOWN) || key == VK_DELETE;
        EXPECT_EQ(Send(CM_WANTSPECIALKEY, WPARAM(key), 0), wanted ? 1 : 0) << key;
    }
}

// A grid made in a form designer shows the sample: texts, current cell and the selected run.
TEST(TVGridDesignTest, ANewGridAtDesignTimeShowsTheSample)
{
    TComponent designer(nullptr);
    designer.ComponentState << csDesigning;
    auto* grid = new TVGrid(&designer);
    vCellEngine& sheet = *grid->book->activeSheet;
    EXPECT_EQ(TextAt(sheet, 1, 1), "abc");
    EXPECT_EQ(TextAt(sheet, 2, 3), "23");
    EXPECT_EQ(TextAt(sheet, 3, 3), "33");
    EXPECT_EQ(TextAt(sheet, 4, 3), "V44");
    EXPECT_EQ(sheet.CursorPos.x, 4);
    EXPECT_EQ(sheet.CursorPos.y, 3);
    for (auto* list : {&sheet.selections, &sheet.copyRects, &sheet.extraRects}) {
        ASSERT_GT(list->count, 0);
        const vRect<int32_t>& r = list->data[0];
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.top, 3);
        EXPECT_EQ(r.right, 4);
        EXPECT_EQ(r.bottom, 3);
    }
    // Outside a designer a new grid is empty.
    TComponent plain(nullptr);
    auto* empty = new TVGrid(&plain);
    EXPECT_EQ(TextAt(*empty->book->activeSheet, 1, 1), "");
    EXPECT_EQ(empty->book->activeSheet->Name, AnsiString("..."));
}

// A lister grid shows the listed grid's sheets in its selector line; choosing a name there switches
// the listed grid's sheet unless OnPageChanging refuses; destroying either grid first leaves the
// other naming nothing.
TEST_F(TVGridTest, AListerSwitchesPagesAndEitherGridMayGoFirst)
{
    RecordEvents();
    grid->CreateSheet("second", false);
    grid->CreateSheet("third", false);
    ASSERT_EQ(grid->book->sheets.Count, 3);
    auto* lister = new TVGrid(&form);
    lister->SetBounds(10, 320, 420, 40);
    // Refused: the grid itself, and a grid that this one already lists.
    grid->SetSheetLister(grid);
    EXPECT_EQ(grid->sheetLister, nullptr);
    auto* third = new TVGrid(&form);
    lister->SetSheetLister(third);
    ASSERT_EQ(third->listedGrid, lister);
    third->SetSheetLister(lister);
    EXPECT_EQ(third->sheetLister, nullptr);
    lister->SetSheetLister(nullptr);
    EXPECT_EQ(third->listedGrid, nullptr);
    EXPECT_EQ(lister->book->sheetLister, nullptr);
    delete third;

    grid->SetSheetLister(lister);
    ASSERT_EQ(grid->sheetLister, lister);
    EXPECT_EQ(lister->listedGrid, grid);
    vCellEngine& line = *lister->book->activeSheet;
    EXPECT_EQ(line.rowCount, 1);
    EXPECT_EQ(line.fixXCount, 2);
    EXPECT_EQ(line.colCount, 2 + 3);
    EXPECT_EQ(TextAt(line, 2, 0), "...");
    EXPECT_EQ(TextAt(line, 3, 0), "second");
    EXPECT_EQ(TextAt(line, 4, 0), "third");
    EXPECT_EQ(line.CursorPos.x, 2);
    EXPECT_FALSE(line.allowColSizing);

    // Choosing "third" in the line.
    PumpPending();
    for (const bool vetoing : {true, false}) {
        SCOPED_TRACE(vetoing ? "vetoed" : "allowed");
        veto = vetoing;
        log.clear();
        vRect<int32_t> r;
        ASSERT_TRUE(line.Cell2Rect2(4, 0, r));
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        PostMessageW(lister->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(lister->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        PumpPending();
        const std::vector<std::string> pages = Logged("OnPage");
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages[0], "OnPageChanging");
        if (vetoing) {
            EXPECT_EQ(Logged("OnPageChange "), std::vector<std::string>{});
        } else {
            EXPECT_EQ(Logged("OnPageChange "), std::vector<std::string>{"OnPageChange active"});
        }
        EXPECT_EQ(grid->book->activeSheet->Name, AnsiString(vetoing ? "..." : "third"));
    }

    // The lister goes first: the listed grid names no lister, its workbook none either.
    delete lister;
    EXPECT_EQ(grid->sheetLister, nullptr);
    EXPECT_EQ(grid->book->sheetLister, nullptr);
    grid->Repaint();
    grid->CreateSheet("fourth", true);

    // The listed grid goes first: the lister lists nothing and goes on working.
    auto* again = new TVGrid(&form);
    again->SetBounds(10, 320, 420, 40);
    grid->SetSheetLister(again);
    ASSERT_EQ(again->listedGrid, grid);
    delete grid;
    grid = nullptr;
    EXPECT_EQ(again->listedGrid, nullptr);
    EXPECT_EQ(again->book->listedBook, nullptr);
    again->Repaint();
    vShiftState left;
    left.Include(vssLeftButton);
    again->DoMouseClick(5, 5, left, false);
    again->hCreatePage(nullptr);
}

// A picture of a listed grid with row numbers and sort buttons above a lister showing its sheets.
TEST_F(TVGridTest, Screenshot)
{
    grid->CreateSheet("Prices", false);
    vCellEngine& sheet = Sheet();
    const char* const heads[] = {"Item", "Price", "Count", "Sum", "Note"};
    for (int c = 1; c <= 5; ++c)
        SetText(sheet, c, 0, heads[c - 1]);
    sheet.SetLeftNumerate(true, 1);
    sheet.CreateVSortButtons(1, 6);
    sheet.selections.SetSize(0);
    sheet.selections.Add({2, 3, 4, 6});
    sheet.CursorPos = {3, 4};
    auto* lister = new TVGrid(&form);
    lister->SetBounds(10, 320, 420, 22);
    grid->SetSheetLister(lister);
    grid->Invalidate();
    lister->Invalidate();
    PumpPending();
    RECT area{};
    GetWindowRect(form.Handle, &area);
    if (!ScreenshotFolder().empty()) {
        EXPECT_TRUE(SaveScreenshotIn(ScreenshotFolder(), "TVGridTest.Screenshot", &area));
    }
    // The line shows the sheet names, the sheet its sort buttons.
    EXPECT_EQ(TextAt(*lister->book->activeSheet, 3, 0), "Prices");
    EXPECT_GT(sheet.objects.Index.count, 2);
}

// Painting holds no GDI object: the count after 1,000 paints is the count after the first.
TEST_F(TVGridTest, GdiObjectsStayStableOverManyPaints)
{
    Sheet().selections.Add({2, 3, 4, 6});
    grid->Repaint();
    const int before = LiveGdiObjects();
    for (int i = 0; i < 1000; ++i) {
        Sheet().CursorPos = {1 + i % 10, 1 + i % 12};
        grid->Repaint();
    }
    EXPECT_EQ(LiveGdiObjects(), before);
}
