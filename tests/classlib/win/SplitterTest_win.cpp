/*
 * Drags real splitters with mouse input and checks the sizes of the panels on both sides of them.
 * Column builds the layout and turns a distance into a drag, so one test can run over all four
 * sides. The other tests cover a splitter with no neighbour, a neighbour deleted in the middle of
 * a drag, and the line or pattern drawn on the screen while the button is held.
 */
#include "classlib/win/ExtCtrls.h"

#include "support/MouseDrag_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// A form with a panel aligned to one side, a splitter beside it and a panel over the rest.
struct Column {
    ShownForm form{100, 100, 420, 320};
    TPanel* side;
    TSplitter* splitter;
    TPanel* rest;

    // The order matters: the side panel is aligned first, then the splitter beside it, and the
    // client panel takes what remains.
    Column(TAlign align, TResizeStyle style)
        : side(new TPanel(&form)), splitter(new TSplitter(&form)), rest(new TPanel(&form))
    {
        side->Align = align;
        side->SetBounds(0, 0, 100, 100);
        side->Parent = &form;
        // Placed beyond the panel, so that the alignment puts it after the panel from the side.
        const bool beyond = align == alLeft || align == alTop;
        splitter->SetBounds(beyond ? 300 : 0, beyond ? 300 : 0, 3, 3);
        splitter->Align = align;
        splitter->ResizeStyle = style;
        splitter->Parent = &form;
        rest->Align = alClient;
        rest->Parent = &form;
        PumpPending();
    }

    // True when the splitter moves up and down, in which case heights are the sizes that change.
    bool Vertical() const { return splitter->Align == alTop || splitter->Align == alBottom; }
    int SideSize() const { return Vertical() ? side->Height : side->Width; }
    int RestSize() const { return Vertical() ? rest->Height : rest->Width; }
    int Extent() { return Vertical() ? form.ClientHeight : form.ClientWidth; }
    // The splitter dragged by the distance towards the form's middle (growing the side panel).
    void Drag(int grow)
    {
        const TAlign a = splitter->Align;
        // A panel on the right or bottom grows when the splitter moves left or up, so the sign
        // turns: growing by 50 there is a move of -50.
        const int by = a == alLeft || a == alTop ? grow : -grow;
        const TPoint from = splitter->ClientToScreen(TPoint(splitter->Width / 2, splitter->Height / 2));
        const TPoint to = Vertical() ? TPoint(from.x, from.y + by) : TPoint(from.x + by, from.y);
        DragWith(leftButton, from, to);
    }
};

} // namespace

TEST(Splitter, DraggingResizesTheControlBeforeItWithinMinSize)
{
    struct Case {
        TAlign align;
        TResizeStyle style;
    };
    // Together the cases use each of the four sides and each of the four styles at least once.
    const Case cases[] = {
        {alLeft, rsUpdate}, {alRight, rsPattern}, {alTop, rsLine}, {alBottom, rsNone}, {alLeft, rsPattern},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "align " << int(c.align) << " style " << int(c.style));
        Column f(c.align, c.style);
        const TRect s = f.splitter->BoundsRect;
        const TRect p = f.side->BoundsRect;
        // The splitter stands against the panel's inner edge.
        switch (c.align) {
        case alLeft:
            ASSERT_EQ(s.left, p.right);
            break;
        case alRight:
            ASSERT_EQ(s.right, p.left);
            break;
        case alTop:
            ASSERT_EQ(s.top, p.bottom);
            break;
        default:
            ASSERT_EQ(s.bottom, p.top);
        }
        EXPECT_EQ(f.splitter->Cursor, f.Vertical() ? crVSplit : crHSplit);
        int moved = 0;
        f.splitter->OnMoved = [&](TObject* sender) {
            EXPECT_EQ(sender, f.splitter);
            ++moved;
        };
        const int extent = f.Extent();
        // Growing, shrinking below MinSize, growing past what leaves MinSize for the rest.
        const int most = extent - 3 - 30;
        // Each drag starts where the last one ended: 100 + 50 = 150, then 150 - 140 = 10 is raised
        // to 30, then 30 + 2000 is cut to most.
        for (const auto& [grow, want] : {std::pair{50, 150}, std::pair{-140, 30}, std::pair{2000, most}}) {
            moved = 0;
            f.Drag(grow);
            EXPECT_EQ(f.SideSize(), want) << grow;
            // Side panel, splitter and the other panel must still fill the form without a gap or
            // overlap.
            EXPECT_EQ(f.RestSize(), extent - want - 3) << grow;
            // rsUpdate resizes during the drag and may report several moves, while the other
            // styles resize once, on release.
            if (c.style == rsUpdate)
                EXPECT_GE(moved, 1) << grow;
            else
                EXPECT_EQ(moved, 1) << grow;
        }
        f.splitter->MinSize = 80;
        // Far more than the panel's size, so the new MinSize alone decides where it stops.
        f.Drag(-1000);
        EXPECT_EQ(f.SideSize(), 80);
    }
}

TEST(Splitter, WithoutANeighbourADragChangesNothing)
{
    ShownForm form(100, 100, 420, 320);
    auto* splitter = new TSplitter(&form);
    splitter->Parent = &form;
    auto* rest = new TPanel(&form);
    rest->Align = alClient;
    rest->Parent = &form;
    PumpPending();
    int moved = 0;
    splitter->OnMoved = [&](TObject*) { ++moved; };
    const int width = rest->Width;
    const TPoint from = splitter->ClientToScreen(TPoint(1, 50));
    // Nothing stands before the splitter, so there is no control to resize and even the splitter
    // has to stay at 0.
    DragWith(leftButton, from, TPoint(from.x + 40, from.y));
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(rest->Width, width);
    EXPECT_EQ(splitter->Left, 0);
}

TEST(Splitter, ANeighbourFreedDuringTheDragEndsIt)
{
    Column f(alLeft, rsUpdate);
    int moved = 0;
    f.splitter->OnMoved = [&](TObject*) {
        // Happens inside the splitter's own event, so the splitter must not use the panel after
        // the handler returns. f.side dangles from here on, and the checks below read only the
        // other panel.
        if (++moved == 1)
            delete f.side;
    };
    f.Drag(50);
    EXPECT_EQ(moved, 1);
    // The freed panel's room goes to the remaining one, which leaves out only the splitter's 3
    // pixels.
    EXPECT_EQ(f.rest->Width, f.Extent() - 3);
    f.Drag(50); // no neighbour any more
    EXPECT_EQ(moved, 1);
}

namespace {

// Reads from the screen and not from a window's own drawing, so it sees whatever is drawn over the
// windows during the drag.
COLORREF ScreenPixel(const TPoint& at)
{
    HDC screen = GetDC(nullptr);
    const COLORREF pixel = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return pixel;
}

} // namespace

TEST(Splitter, ALineOrPatternShowsWhereTheDragWouldPutIt)
{
    for (TResizeStyle style : {rsLine, rsPattern}) {
        SCOPED_TRACE(testing::Message() << "style " << int(style));
        Column f(alLeft, style);
        const int y = f.form.ClientHeight / 2;
        // Two neighbouring pixels of the line where the side panel would end, over the other panel.
        auto pixels = [&](int x) {
            return std::pair{ScreenPixel(f.form.ClientToScreen(TPoint(x, y))),
                             ScreenPixel(f.form.ClientToScreen(TPoint(x + 1, y)))};
        };
        // The splitter covers 100 to 102, so moved by 40 it would cover 140 to 142. Pixels 141 and
        // 142 lie inside that, as 161 and 162 do after a move of 60.
        const auto face = pixels(141);
        // The panel has to be one flat colour at both places, or a later difference could not be
        // put down to the line.
        ASSERT_EQ(face, pixels(161));
        ASSERT_EQ(face.first, face.second);
        auto inverted = [&](const std::pair<COLORREF, COLORREF>& p) {
            // Counts how many of the two pixels have all colour bits flipped, as 0xF0F0F0 becomes
            // 0x0F0F0F. A solid line flips both, a pattern only one of two neighbours.
            return int(p.first == (face.first ^ 0xFFFFFF)) + int(p.second == (face.second ^ 0xFFFFFF));
        };

        const TPoint from = f.splitter->ClientToScreen(TPoint(1, y));
        // The steps are sent one by one because the screen has to be read while the button is
        // still down.
        PointerTo(from);
        SendButton(MOUSEEVENTF_LEFTDOWN);
        PumpPending();
        PointerTo(TPoint(from.x + 40, from.y));
        EXPECT_EQ(inverted(pixels(141)), style == rsLine ? 2 : 1);
        EXPECT_EQ(f.side->Width, 100); // not yet
        PointerTo(TPoint(from.x + 60, from.y));
        EXPECT_EQ(pixels(141), face); // gone from where it was
        EXPECT_EQ(inverted(pixels(161)), style == rsLine ? 2 : 1);
        SendButton(MOUSEEVENTF_LEFTUP);
        PumpPending();
        // Only the release resizes the panel, by the whole distance from the press: 100 + 60.
        EXPECT_EQ(f.side->Width, 160);
        EXPECT_EQ(pixels(166), face); // the line is gone, the other panel drawn
    }
}
