/*
 * Tests how a scroll box works out its ranges, shows its bars and moves the controls on it.
 * BoxWithContent supplies a shown box with one control; the tests change that control or the bars,
 * then compare the class library's values with the styles, scroll info and rectangles Windows
 * reports. Expected ends are computed from ClientWidth and ClientHeight after layout, because a
 * visible bar takes room whose size depends on the system. The last two tests cover the border and
 * saving to a component stream.
 */
#include "classlib/win/Forms.h"

#include "classlib/core/Classes.h"
#include "classlib/win/Compstream.h"

#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A shown form holding a 200 × 150 scroll box without a border, and a control of the given size at
// (0, 0) on it.
struct BoxWithContent {
    // Declared first because members are initialised in this order, and the box and the content
    // are both constructed with the form's address.
    ShownForm form{100, 100, 320, 260};
    TScrollBox* box = new TScrollBox(&form);
    TCustomControl* content = new TCustomControl(&form);

    BoxWithContent(int width, int height)
    {
        box->BorderStyle = bsNone;
        box->SetBounds(10, 10, 200, 150);
        box->Parent = &form;
        content->SetBounds(0, 0, width, height);
        content->Parent = box;
        PumpPending();
    }

    // Reads the style bits of the window itself, so a bar counts as shown only if Windows has it,
    // whatever the bar's Visible property says.
    bool BarShown(int bar) const
    {
        const LONG_PTR style = GetWindowLongPtrW(box->Handle, GWL_STYLE);
        return (style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
    }
    SCROLLINFO Info(int bar) const
    {
        SCROLLINFO info{};
        // GetScrollInfo needs cbSize and fMask filled in beforehand. The structure starts zeroed,
        // so a failed call would give zeros rather than stray values.
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(box->Handle, bar, &info);
        return info;
    }
};

} // namespace

TEST(ScrollBox, TheBarsShowOnlyWhileTheControlsReachPastTheClientArea)
{
    // 120 × 100 fits in 200 × 150, and without a border or bars the client width is the full 200.
    BoxWithContent b(120, 100);
    EXPECT_FALSE(b.BarShown(SB_HORZ));
    EXPECT_FALSE(b.BarShown(SB_VERT));
    EXPECT_EQ(b.box->ClientWidth, 200);

    b.content->SetBounds(0, 0, 1000, 800);
    ASSERT_TRUE(b.BarShown(SB_HORZ));
    ASSERT_TRUE(b.BarShown(SB_VERT));
    EXPECT_EQ(b.box->HorzScrollBar->ScrollRange(), 1000);
    EXPECT_EQ(b.box->VertScrollBar->ScrollRange(), 800);
    const SCROLLINFO horz = b.Info(SB_HORZ);
    EXPECT_EQ(horz.nMin, 0);
    // Windows counts nMax as part of the range, so a span of 1000 runs from 0 to 999.
    EXPECT_EQ(horz.nMax, 999);
    EXPECT_EQ(int(horz.nPage), b.box->ClientWidth);
    EXPECT_LT(b.box->ClientWidth, 200); // the vertical bar takes its room
    EXPECT_EQ(b.Info(SB_VERT).nMax, 799);

    // Only too wide, but the horizontal bar leaves too little height: the vertical bar comes too.
    b.content->SetBounds(0, 0, 250, 140);
    // With a bar 17 pixels high, for example, 150 - 17 leaves 133 for a control 140 high, so the
    // second bar depends on the first.
    EXPECT_TRUE(b.BarShown(SB_HORZ));
    EXPECT_TRUE(b.BarShown(SB_VERT));
    EXPECT_EQ(int(b.Info(SB_VERT).nPage), b.box->ClientHeight);
    EXPECT_EQ(int(b.Info(SB_HORZ).nPage), b.box->ClientWidth);

    // Narrower than the box again: both bars go.
    b.content->SetBounds(0, 0, 150, 100);
    EXPECT_FALSE(b.BarShown(SB_HORZ));
    EXPECT_FALSE(b.BarShown(SB_VERT));

    // A second control further down makes the range.
    auto* below = new TCustomControl(&b.form);
    below->SetBounds(20, 400, 30, 30);
    below->Parent = b.box;
    // The range ends at the furthest bottom edge, 400 + 30 = 430, not at the first control's 100.
    EXPECT_EQ(b.box->VertScrollBar->ScrollRange(), 430);
    EXPECT_TRUE(b.BarShown(SB_VERT));
    // A hidden control no longer counts towards the range, which falls back to the 100 that fits.
    below->Visible = false;
    EXPECT_FALSE(b.BarShown(SB_VERT));
}

TEST(ScrollBox, PositionsClampToTheRangeAndMoveTheControls)
{
    BoxWithContent b(1000, 800);
    // At the last position the content's far edge meets the client area's edge. With a client
    // width of 183 that would be 1000 - 183 = 817.
    const int lastX = 1000 - b.box->ClientWidth;
    const int lastY = 800 - b.box->ClientHeight;
    const struct {
        // One value is asked of both bars, and each clamps it to its own end. In the last case
        // lastX + 1 is one past the horizontal end and also past the nearer vertical one.
        int asked, horz, vert;
    } cases[] = {{300, 300, 300}, {-5, 0, 0}, {5000, lastX, lastY}, {lastX + 1, lastX, lastY}};
    for (const auto& c : cases) {
        b.box->HorzScrollBar->Position = c.asked;
        b.box->VertScrollBar->Position = c.asked;
        const std::string which = "asked " + std::to_string(c.asked);
        EXPECT_EQ(b.box->HorzScrollBar->Position, c.horz) << which;
        EXPECT_EQ(b.box->VertScrollBar->Position, c.vert) << which;
        // The control stands where the class library says it does, in the box's client area.
        EXPECT_EQ(b.content->Left, -c.horz) << which;
        EXPECT_EQ(b.content->Top, -c.vert) << which;
        RECT r{};
        GetWindowRect(b.content->Handle, &r);
        // Treats the rectangle as two points and turns them from screen into client coordinates of
        // the box, which makes them comparable with Left and Top.
        MapWindowPoints(nullptr, b.box->Handle, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, -c.horz) << which;
        EXPECT_EQ(r.top, -c.vert) << which;
        EXPECT_EQ(b.Info(SB_HORZ).nPos, c.horz) << which;
        // The range stays what the content spans, however far it is scrolled.
        EXPECT_EQ(b.box->HorzScrollBar->ScrollRange(), 1000) << which;
    }
}

TEST(ScrollBox, ShrinkingContentBringsThePositionBack)
{
    BoxWithContent b(1000, 800);
    b.box->HorzScrollBar->Position = 700;
    ASSERT_EQ(b.content->Left, -700);
    b.content->Width = 500; // scrolled to 700 of 1000: the new end is nearer
    EXPECT_EQ(b.box->HorzScrollBar->Position, 500 - b.box->ClientWidth);
    EXPECT_EQ(b.content->Left, -(500 - b.box->ClientWidth));
    // Bringing the position back moves the control but must not resize it.
    EXPECT_EQ(b.content->Width, 500);

    b.content->Width = 100;
    // 100 is narrower than the client area, so there is nothing left to scroll and the position
    // returns to 0.
    EXPECT_EQ(b.box->HorzScrollBar->Position, 0);
    EXPECT_EQ(b.content->Left, 0);
}

TEST(ScrollBox, TheBarsMessagesMoveThePositions)
{
    BoxWithContent b(1000, 800);
    TControlScrollBar* horz = b.box->HorzScrollBar;
    TControlScrollBar* vert = b.box->VertScrollBar;
    // The two steps differ, so a message handled with the other bar's increment would give a wrong
    // position.
    horz->Increment = 10;
    vert->Increment = 7;
    const int pageX = b.box->ClientWidth, pageY = b.box->ClientHeight;
    const int lastX = 1000 - pageX, lastY = 800 - pageY;
    const struct {
        UINT msg;
        WPARAM wParam;
        // Matters for SB_THUMBTRACK: the same message to 123 leaves the position at 0 without
        // tracking and moves it to 123 with it.
        bool tracking;
        // The expected end includes clamping: a line left from 4 with a step of 10 would be -6 and
        // ends at 0.
        int from, to;
    } cases[] = {
        {WM_HSCROLL, SB_LINERIGHT, false, 100, 110},
        {WM_HSCROLL, SB_LINELEFT, false, 100, 90},
        {WM_HSCROLL, SB_LINELEFT, false, 4, 0},
        {WM_HSCROLL, SB_PAGERIGHT, false, 100, 100 + pageX},
        {WM_HSCROLL, SB_PAGELEFT, false, lastX, lastX - pageX},
        {WM_HSCROLL, SB_PAGERIGHT, false, lastX - 1, lastX},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 123), false, 0, 123},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 123), false, 0, 0},
        {WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 123), true, 0, 123},
        {WM_HSCROLL, SB_LEFT, false, 300, 0},
        {WM_HSCROLL, SB_RIGHT, false, 0, lastX},
        {WM_HSCROLL, SB_ENDSCROLL, false, 50, 50},
        {WM_VSCROLL, SB_LINEDOWN, false, 100, 107},
        {WM_VSCROLL, SB_PAGEUP, false, 100 + pageY, 100},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 321), false, 0, 321},
        {WM_VSCROLL, SB_BOTTOM, false, 0, lastY},
    };
    for (const auto& c : cases) {
        TControlScrollBar* bar = c.msg == WM_HSCROLL ? horz : vert;
        bar->Tracking = c.tracking;
        bar->Position = c.from;
        // A start outside the range would be clamped, and the step would then be measured from the
        // wrong place.
        ASSERT_EQ(bar->Position, c.from);
        // For the thumb codes the high word of wParam carries the position. lParam is 0 because
        // the bars belong to the window and are not controls of their own.
        SendMessageW(b.box->Handle, c.msg, c.wParam, 0);
        const std::string which = std::string(c.msg == WM_HSCROLL ? "horizontal" : "vertical") + " code " +
                                  std::to_string(LOWORD(c.wParam)) + " from " + std::to_string(c.from);
        EXPECT_EQ(bar->Position, c.to) << which;
        EXPECT_EQ(c.msg == WM_HSCROLL ? b.content->Left : b.content->Top, -c.to) << which;
    }
}

TEST(ScrollBox, RangeAutoScrollAndHiddenBars)
{
    // The content fits, so the bar seen below comes from Range alone.
    BoxWithContent b(100, 100);
    TControlScrollBar* horz = b.box->HorzScrollBar;
    // A range of its own scrolls past the controls.
    horz->Range = 600;
    EXPECT_EQ(horz->ScrollRange(), 600);
    EXPECT_TRUE(b.BarShown(SB_HORZ));
    horz->Position = 1000;
    EXPECT_EQ(horz->Position, 600 - b.box->ClientWidth);
    EXPECT_EQ(b.content->Left, -horz->Position);

    // A hidden bar scrolls nothing.
    horz->Visible = false;
    EXPECT_FALSE(b.BarShown(SB_HORZ));
    EXPECT_EQ(horz->Position, 0);
    EXPECT_EQ(b.content->Left, 0);
    // While the bar is hidden a new position is not kept either, so showing the bar again does not
    // bring back 50.
    horz->Position = 50;
    EXPECT_EQ(horz->Position, 0);
    horz->Visible = true;
    // Drops the bar's own range, so that what follows depends on the content only.
    horz->Range = 0;

    // Without AutoScroll the controls make no range.
    b.content->SetBounds(0, 0, 900, 900);
    EXPECT_TRUE(b.BarShown(SB_VERT));
    b.box->AutoScroll = false;
    EXPECT_FALSE(b.BarShown(SB_HORZ));
    EXPECT_FALSE(b.BarShown(SB_VERT));
    // With no range the end is 0, so the requested 100 must leave the content where it is.
    b.box->VertScrollBar->Position = 100;
    EXPECT_EQ(b.content->Top, 0);
}

TEST(ScrollBox, BorderStyleAndWindowStyles)
{
    TScrollBox box(nullptr);
    box.SetBounds(100, 100, 200, 150);
    EXPECT_EQ(box.BorderStyle, bsSingle);
    HWND window = box.Handle;
    EXPECT_NE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    // The sunken edge is taken out of the 200 pixels; without it the client width is 200 again.
    EXPECT_LT(box.ClientWidth, 200);
    box.BorderStyle = bsNone;
    EXPECT_EQ(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    EXPECT_EQ(box.ClientWidth, 200);
    box.BorderStyle = bsDialog; // taken as a single border
    EXPECT_EQ(box.BorderStyle, bsSingle);
}

TEST(ScrollBox, SettingsGoThroughTheComponentStream)
{
    // Returns the stream's bytes with their length, since binary data may hold zero bytes that
    // would cut a C string short.
    auto write = [](TComponent* component) {
        TMemoryStream stream;
        WriteComponent(stream, component);
        return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
    };
    TScrollBox fresh(nullptr);
    const std::string plain = write(&fresh);
    // Property names stand in the stream as plain text, so a missing name shows that the setting
    // was left out.
    for (const char* name : {"AutoScroll", "BorderStyle", "Increment", "Range", "Tracking", "Position"})
        EXPECT_EQ(plain.find(name), std::string::npos) << name << " written with its constructor's value";

    TScrollBox source(nullptr);
    source.AutoScroll = false;
    source.BorderStyle = bsNone;
    source.HorzScrollBar->Increment = 20;
    source.HorzScrollBar->Range = 900;
    source.VertScrollBar->Tracking = true;
    source.VertScrollBar->Visible = false;
    const std::string bytes = write(&source);

    TScrollBox target(nullptr);
    TMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    // Writing leaves the position at the end, and reading has to start from the first byte.
    stream.Position = 0;
    ReadComponent(stream, &target);
    EXPECT_FALSE(target.AutoScroll);
    EXPECT_EQ(target.BorderStyle, bsNone);
    EXPECT_EQ(target.HorzScrollBar->Increment, 20);
    EXPECT_EQ(target.HorzScrollBar->Range, 900);
    EXPECT_TRUE(target.VertScrollBar->Tracking);
    EXPECT_FALSE(target.VertScrollBar->Visible);
}
