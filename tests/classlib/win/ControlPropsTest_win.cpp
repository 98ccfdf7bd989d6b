// The control properties that follow the parent's (font, colour, show-hint, right-to-left mode), the
// tab order and tab stops with the dialog manager's Tab, a panel's border, OnContextPopup before a
// pop-up menu, and dragging one control onto another with the mouse.
#include "classlib/win/Controls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Menus.h"

#include "support/MenuCloser_win.h"
#include "support/MouseDrag_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A control of the class, owned by the parent's owner (the parent itself at the top), at the place.
template <class Control>
Control* PlaceOn(TWinControl* parent, int left, int top, int width, int height)
{
    TComponent* owner = parent->GetOwner() ? parent->GetOwner() : parent;
    auto* c = new Control(owner);
    c->SetBounds(left, top, width, height);
    c->Parent = parent;
    return c;
}

// One property that follows the parent's: four values of it (the third and fourth differ), how a
// control is given one, whether it has one, and its Parent... flag.
struct Following {
    const char* name;
    std::function<void(TControl*, int)> set;
    std::function<bool(TControl*, int)> has;
    std::function<bool(TControl*)> follows;
    std::function<void(TControl*, bool)> setFollows;
};

std::vector<Following> FollowingProperties()
{
    const int heights[] = {-11, -20, -30, -40};
    const TColor colours[] = {clRed, clBlue, clGreen, clYellow};
    const bool hints[] = {true, false, true, false};
    const TBiDiMode modes[] = {bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly, bdLeftToRight};
    return {
        {"font", [=](TControl* c, int v) { c->Font->Height = heights[v]; },
         [=](TControl* c, int v) { return int(c->Font->Height) == heights[v]; },
         [](TControl* c) { return bool(c->ParentFont); }, [](TControl* c, bool f) { c->ParentFont = f; }},
        {"colour", [=](TControl* c, int v) { c->Color = colours[v]; },
         [=](TControl* c, int v) { return TColor(c->Color) == colours[v]; },
         [](TControl* c) { return bool(c->ParentColor); }, [](TControl* c, bool f) { c->ParentColor = f; }},
        {"show-hint", [=](TControl* c, int v) { c->ShowHint = hints[v]; },
         [=](TControl* c, int v) { return bool(c->ShowHint) == hints[v]; },
         [](TControl* c) { return bool(c->ParentShowHint); },
         [](TControl* c, bool f) { c->ParentShowHint = f; }},
        {"bidi", [=](TControl* c, int v) { c->BiDiMode = modes[v]; },
         [=](TControl* c, int v) { return TBiDiMode(c->BiDiMode) == modes[v]; },
         [](TControl* c) { return bool(c->ParentBiDiMode); },
         [](TControl* c, bool f) { c->ParentBiDiMode = f; }},
    };
}

TEST(ParentProperties, FollowTheParentUntilTheControlsOwnIsSet)
{
    for (const Following& p : FollowingProperties()) {
        SCOPED_TRACE(p.name);
        TForm form(nullptr);
        auto* panel = new TPanel(&form);
        auto* inner = new TPanel(&form);
        auto* label = new TGraphicControl(&form);
        p.set(&form, 0);
        EXPECT_TRUE(p.follows(panel));
        panel->Parent = &form;
        inner->Parent = panel;
        label->Parent = panel;
        // Placed: they take their parent's.
        EXPECT_TRUE(p.has(panel, 0));
        EXPECT_TRUE(p.has(inner, 0));
        EXPECT_TRUE(p.has(label, 0));
        EXPECT_TRUE(p.follows(panel));
        // A change of the form's reaches the controls that follow, through the panel.
        p.set(&form, 1);
        EXPECT_TRUE(p.has(panel, 1));
        EXPECT_TRUE(p.has(inner, 1));
        EXPECT_TRUE(p.has(label, 1));
        EXPECT_TRUE(p.follows(panel));
        // The panel's own breaks its link; its children now follow the panel.
        p.set(panel, 2);
        EXPECT_FALSE(p.follows(panel));
        EXPECT_TRUE(p.has(inner, 2));
        p.set(&form, 3);
        EXPECT_TRUE(p.has(panel, 2));
        EXPECT_TRUE(p.has(label, 2));
        // Following again takes the parent's now.
        p.setFollows(panel, true);
        EXPECT_TRUE(p.has(panel, 3));
        EXPECT_TRUE(p.has(inner, 3));
        // A control given its own before it is placed keeps it.
        auto* late = new TPanel(&form);
        p.set(late, 2);
        late->Parent = &form;
        EXPECT_TRUE(p.has(late, 2));
        EXPECT_FALSE(p.follows(late));
    }
}

TEST(ParentProperties, AssigningAFontBreaksTheLink)
{
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->Parent = &form;
    TFont font;
    font.Height = -33;
    panel->Font = &font;
    EXPECT_FALSE(panel->ParentFont);
    form.Font->Height = -12;
    EXPECT_EQ(int(panel->Font->Height), -33);
}

TEST(BiDiMode, GivesTheWindowItsRightToLeftStyles)
{
    const DWORD all = WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT;
    const struct {
        TBiDiMode mode;
        DWORD styles;
    } cases[] = {{bdLeftToRight, 0},
                 {bdRightToLeft, WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT},
                 {bdRightToLeftNoAlign, WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR},
                 {bdRightToLeftReadingOnly, WS_EX_RTLREADING}};
    ShownForm form;
    auto exStyle = [](TWinControl* c) { return DWORD(GetWindowLongPtrW(c->Handle, GWL_EXSTYLE)) & all; };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Set on a window that exists, and before a window is made.
        auto* shown = new TPanel(&form);
        shown->Parent = &form;
        EXPECT_EQ(exStyle(shown), 0u);
        shown->BiDiMode = c.mode;
        EXPECT_EQ(exStyle(shown), c.styles);
        auto* made = new TPanel(&form);
        made->BiDiMode = c.mode;
        made->Parent = &form;
        EXPECT_EQ(exStyle(made), c.styles);
    }
}

// A windowed control of our own class.
using Stop = TCustomControl;

TEST(TabOrder, PlacesRenumberTheOthers)
{
    TForm form(nullptr);
    Stop* c[4];
    for (Stop*& s : c) {
        s = new Stop(&form);
        EXPECT_EQ(int(s->TabOrder), -1);
        s->Parent = &form;
    }
    // A control without a window has no place among them.
    auto* graphic = new TGraphicControl(&form);
    graphic->Parent = &form;
    auto orders = [&] {
        std::vector<int> o;
        for (Stop* s : c)
            o.push_back(s->TabOrder);
        return o;
    };
    EXPECT_EQ(orders(), (std::vector<int>{0, 1, 2, 3}));
    const struct {
        int control;
        int order;
        std::vector<int> expected;
    } steps[] = {
        {3, 1, {0, 2, 3, 1}},  // forward: those between move down
        {0, 3, {3, 1, 2, 0}},  // to the end
        {0, 0, {0, 2, 3, 1}},  // back to the start
        {1, 99, {0, 3, 2, 1}}, // beyond the end: the end
        {1, -4, {1, 0, 3, 2}}, // before the start: the start
        {2, 3, {1, 0, 3, 2}},  // where it is
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.control);
        c[s.control]->TabOrder = s.order;
        EXPECT_EQ(orders(), s.expected);
    }
    // Taken away, it leaves no gap.
    c[1]->Parent = nullptr;
    EXPECT_EQ(int(c[1]->TabOrder), -1);
    EXPECT_EQ(int(c[0]->TabOrder), 0);
    EXPECT_EQ(int(c[3]->TabOrder), 1);
    EXPECT_EQ(int(c[2]->TabOrder), 2);
}

TEST(TabOrder, TabGoesThroughTheStopsInTabOrder)
{
    // The order set before the windows are made and after.
    for (bool windowsFirst : {false, true}) {
        SCOPED_TRACE(windowsFirst);
        TForm form(nullptr);
        form.SetBounds(100, 100, 300, 200);
        Stop* c[4];
        for (int i = 0; i < 4; ++i) {
            c[i] = new Stop(&form);
            c[i]->SetBounds(10 + 60 * i, 10, 50, 50);
            c[i]->Parent = &form;
        }
        EXPECT_FALSE(c[0]->TabStop); // a control of our own does not stop unless asked
        auto arrange = [&] {
            for (Stop* s : c)
                s->TabStop = true;
            c[1]->TabStop = false;
            c[3]->TabOrder = 0;
            c[2]->TabOrder = 1;
        };
        if (windowsFirst) {
            form.Show();
            arrange();
        } else {
            arrange();
            form.Show();
        }
        SetForegroundWindow(form.Handle);
        PumpPending();
        EXPECT_TRUE(GetWindowLongPtrW(c[2]->Handle, GWL_STYLE) & WS_TABSTOP);
        EXPECT_FALSE(GetWindowLongPtrW(c[1]->Handle, GWL_STYLE) & WS_TABSTOP);
        // Tab order 3, 2, 0, 1 (against the order they were placed in): Tab passes over 1, which
        // does not stop, and comes round again.
        ::SetFocus(c[3]->Handle);
        std::vector<HWND> visited;
        for (int press = 0; press < 4; ++press) {
            PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                if (!IsDialogMessageW(form.Handle, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
            visited.push_back(GetFocus());
        }
        EXPECT_EQ(visited, (std::vector<HWND>{c[2]->Handle, c[0]->Handle, c[3]->Handle, c[2]->Handle}));
    }
}

TEST(PanelBorder, ASingleBorderIsTheWindowsBorder)
{
    ShownForm form;
    auto hasBorder = [](TPanel* p) { return (GetWindowLongPtrW(p->Handle, GWL_STYLE) & WS_BORDER) != 0; };
    auto* panel = PlaceOn<TPanel>(&form, 10, 10, 100, 80);
    EXPECT_EQ(TBorderStyle(panel->BorderStyle), bsNone);
    EXPECT_FALSE(hasBorder(panel));
    EXPECT_EQ(panel->ClientWidth, 100);
    panel->BorderStyle = bsSingle;
    EXPECT_TRUE(hasBorder(panel));
    EXPECT_EQ(panel->ClientWidth, 98);
    panel->BorderStyle = bsNone;
    EXPECT_FALSE(hasBorder(panel));
    EXPECT_EQ(panel->ClientWidth, 100);
    // Set before the window is made.
    auto* bordered = new TPanel(&form);
    bordered->BorderStyle = bsSingle;
    bordered->Parent = &form;
    EXPECT_TRUE(hasBorder(bordered));
}

// A pop-up menu of one item for the control, owned by the control's owner, that notes when it pops.
void GiveMenu(TControl* control, bool& popped)
{
    auto* menu = new TPopupMenu(control->Owner);
    auto* item = new TMenuItem(control->Owner);
    item->Caption = "Item";
    menu->Items->Add(item);
    menu->OnPopup = [&popped](TObject*) { popped = true; };
    control->PopupMenu = menu;
}

TEST(ContextPopup, HandledKeepsTheMenuDown)
{
    ShownForm form;
    auto* control = PlaceOn<TCustomControl>(&form, 10, 10, 200, 120);
    bool popped = false;
    GiveMenu(control, popped);

    const struct {
        bool fromKeyboard;
        bool handled;
    } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromKeyboard << c.handled);
        popped = false;
        std::vector<TPoint> asked;
        control->OnContextPopup = [&](TObject* sender, TPoint at, bool& handled) {
            EXPECT_EQ(sender, control);
            EXPECT_FALSE(popped); // asked before the menu pops
            asked.push_back(at);
            handled = c.handled;
        };
        const TPoint screen = control->ClientToScreen(TPoint(30, 40));
        const LPARAM where = c.fromKeyboard ? LPARAM(-1) : MAKELPARAM(screen.x, screen.y);
        WithMenuClosed(
            [&] { SendMessageW(control->Handle, WM_CONTEXTMENU, WPARAM(HWND(control->Handle)), where); });
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], c.fromKeyboard ? TPoint(-1, -1) : TPoint(30, 40));
        EXPECT_EQ(popped, !c.handled);
    }
}

TEST(ContextPopup, TheControlWithoutAWindowUnderThePointIsAskedFirst)
{
    ShownForm form;
    auto* control = PlaceOn<TCustomControl>(&form, 10, 10, 200, 120);
    auto* patch = PlaceOn<TGraphicControl>(control, 20, 20, 40, 30);
    bool popped = false;
    GiveMenu(control, popped);
    std::vector<std::string> asked;
    control->OnContextPopup = [&](TObject*, TPoint at, bool&) {
        asked.push_back("control " + std::to_string(at.x) + "," + std::to_string(at.y));
    };
    for (bool patchTakesIt : {true, false}) {
        SCOPED_TRACE(patchTakesIt);
        asked.clear();
        popped = false;
        patch->OnContextPopup = [&](TObject*, TPoint at, bool& handled) {
            asked.push_back("patch " + std::to_string(at.x) + "," + std::to_string(at.y));
            handled = patchTakesIt;
        };
        const TPoint screen = control->ClientToScreen(TPoint(30, 35));
        WithMenuClosed([&] {
            SendMessageW(control->Handle, WM_CONTEXTMENU, WPARAM(HWND(control->Handle)),
                         MAKELPARAM(screen.x, screen.y));
        });
        // The patch has no menu: when it leaves the request, the control is asked and its menu pops.
        const std::vector<std::string> expected =
            patchTakesIt ? std::vector<std::string>{"patch 10,15"}
                         : std::vector<std::string>{"patch 10,15", "control 30,35"};
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(popped, !patchTakesIt);
    }
}

// Controls that write their drag events into one log.
struct DragFixture {
    ShownForm form;
    TCustomControl* source;
    TCustomControl* taker;   // accepts a drop
    TCustomControl* refuser; // listens, but refuses
    std::vector<std::string> log;

    DragFixture()
    {
        source = Place("source", 10, 10);
        taker = Place("taker", 150, 10);
        refuser = Place("refuser", 150, 100);
        source->DragMode = dmAutomatic;
        source->OnStartDrag = [this](TObject* sender) {
            EXPECT_EQ(sender, source);
            log.push_back("start");
        };
        source->OnEndDrag = [this](TObject* sender, TObject* target, int x, int y) {
            EXPECT_EQ(sender, source);
            const auto* c = dynamic_cast<TControl*>(target);
            log.push_back("end " + (c ? std::string(c->Name.c_str()) : std::string("none")) + " " +
                          std::to_string(x) + "," + std::to_string(y));
        };
        for (TCustomControl* c : {taker, refuser}) {
            const bool accepts = c == taker;
            c->OnDragOver = [this, c, accepts](TObject* sender, TObject* from, int, int, TDragState state,
                                               bool& accept) {
                EXPECT_EQ(sender, c);
                EXPECT_EQ(from, source);
                EXPECT_TRUE(accept); // offered
                const char* names[] = {"enter", "leave", "move"};
                const std::string entry = std::string(c->Name.c_str()) + " " + names[state];
                if (log.empty() || log.back() != entry || state != dsDragMove)
                    log.push_back(entry); // moves in a row are one entry
                accept = accepts;
            };
            c->OnDragDrop = [this, c](TObject* sender, TObject* from, int x, int y) {
                EXPECT_EQ(sender, c);
                EXPECT_EQ(from, source);
                log.push_back("drop " + std::string(c->Name.c_str()) + " " + std::to_string(x) + "," +
                              std::to_string(y));
            };
        }
        PumpPending();
    }

    TCustomControl* Place(const char* name, int left, int top)
    {
        auto* c = PlaceOn<TCustomControl>(&form, left, top, 100, 60);
        c->Name = name;
        return c;
    }

    POINT Screen(TControl* c, int x, int y) const
    {
        const TPoint p = c->ClientToScreen(TPoint(x, y));
        return POINT{p.x, p.y};
    }
};

TEST(Drag, AnAutomaticDragDropsOnTheControlThatAccepts)
{
    const struct {
        bool onTaker;
        std::vector<std::string> expected;
    } cases[] = {
        {true, {"start", "taker enter", "taker move", "taker leave", "drop taker 80,30", "end taker 80,30"}},
        {false, {"start", "refuser enter", "refuser move", "refuser leave", "end none 0,0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.onTaker);
        DragFixture f;
        TControl* over = c.onTaker ? static_cast<TControl*>(f.taker) : f.refuser;
        DragWith(leftButton, f.Screen(f.source, 20, 30), f.Screen(over, 80, 30));
        EXPECT_EQ(f.log, c.expected);
        EXPECT_FALSE(f.source->Dragging());
        EXPECT_EQ(GetCapture(), nullptr);
    }
}

TEST(Drag, APressWithoutMovementIsAClick)
{
    DragFixture f;
    int clicks = 0;
    f.source->OnClick = [&](TObject*) { ++clicks; };
    PointerTo(f.Screen(f.source, 20, 30));
    SendButton(MOUSEEVENTF_LEFTDOWN);
    PumpPending();
    PointerTo(f.Screen(f.source, 23, 32)); // within the threshold
    SendButton(MOUSEEVENTF_LEFTUP);
    PumpPending();
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(clicks, 1);
}

TEST(Drag, EscapeOrALostCaptureCancels)
{
    const struct {
        const char* how;
        std::function<void(DragFixture&)> cancel;
    } cases[] = {
        {"escape", [](DragFixture& f) { PostMessageW(f.source->Handle, WM_KEYDOWN, VK_ESCAPE, 1); }},
        {"capture", [](DragFixture& f) { SetCapture(f.form.Handle); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        DragFixture f;
        PointerTo(f.Screen(f.source, 20, 30));
        SendButton(MOUSEEVENTF_LEFTDOWN);
        PumpPending();
        // Over the refuser, then over the taker.
        PointerTo(f.Screen(f.refuser, 40, 30));
        PointerTo(f.Screen(f.taker, 40, 30));
        PointerTo(f.Screen(f.taker, 50, 30));
        ASSERT_TRUE(f.source->Dragging());
        c.cancel(f);
        PumpPending();
        EXPECT_FALSE(f.source->Dragging());
        SendButton(MOUSEEVENTF_LEFTUP);
        PumpPending();
        ReleaseCapture();
        EXPECT_EQ(f.log, (std::vector<std::string>{"start", "refuser enter", "refuser leave", "taker enter",
                                                   "taker move", "taker leave", "end none 0,0"}));
    }
}

} // namespace
