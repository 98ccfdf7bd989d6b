/*
 * Exercises TFlexPanel in real windows and on off-screen surfaces: construction, streaming,
 * scrolling by drag and wheel, painting, invalidation, its own messages and its use of GDI
 * objects. PanelInBox supplies a shown form with the panel inside a scroll box. OpenFlexPanel
 * counts paints and lets a test paint straight into a DibSurface, whose pixels PixelIn and
 * DarkArea then read. The drag test places the pointer and pumps messages until the panel reacts,
 * while the other message tests send directly and check at once. Components are mostly freed by
 * their owners, so a test seldom deletes one.
 */
#include "kelmlib/components/Flexpanel_win.h"

#include "classlib/core/Classes.h"
#include "classlib/win/Compstream.h"
#include "kelmlib/components/Imager_win.h"
#include "kelmlib/display/DibSurface_win.h"

#include "support/GdiObjects_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

const COLORREF white = RGB(255, 255, 255);
const COLORREF red = RGB(255, 0, 0);
const COLORREF blue = RGB(0, 0, 255);
const COLORREF lime = RGB(0, 255, 0);

// Opens the painting and counts it.
class OpenFlexPanel : public TFlexPanel {
public:
    using TFlexPanel::PaintWindow;
    using TFlexPanel::TFlexPanel;
    int paints = 0;

protected:
    void Paint() override
    {
        ++paints;
        TFlexPanel::Paint();
    }
};

// The surface's pixel as a COLORREF.
COLORREF PixelIn(const DibSurface& s, int x, int y)
{
    // The surface keeps red in the high byte and COLORREF keeps it in the low one, so the bytes
    // must be swapped: 0xFF0000 gives 255, 0, 0 and comes back as 0x0000FF, which equals red
    // above.
    const uint32_t rgb = s.Pixel(x, y);
    return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
}

// An image whose picture is a bitmap of one colour (or of the given size without pixels).
TImage* PlainImage(TComponent* owner, int width, int height, COLORREF colour)
{
    auto* image = new TImage(owner);
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    if (width > 0 && height > 0) {
        bitmap.Canvas->Brush->Color = TColor(colour);
        bitmap.Canvas->FillRect(TRect(0, 0, width, height));
    }
    // The bitmap is a local that dies on return; this works because assigning to Graphic copies
    // the picture instead of keeping the pointer.
    image->Picture->Graphic = &bitmap;
    return image;
}

// A shown form with a scroll box (200 × 150, no border) holding a large panel.
struct PanelInBox {
    // The form must stay the first member: it is constructed before the box, which takes it as
    // owner, and the box in turn owns the panel. Destroying the form frees both, so the raw
    // pointers need no delete.
    ShownForm form{60, 60, 420, 320};
    TScrollBox* box = new TScrollBox(&form);
    OpenFlexPanel* panel;

    PanelInBox(int width, int height)
    {
        box->BorderStyle = bsNone;
        box->SetBounds(10, 10, 200, 150);
        box->Parent = &form;
        // No Parent is set here because the panel's constructor takes a windowed owner as its
        // parent.
        panel = new OpenFlexPanel(box);
        panel->SetBounds(0, 0, width, height);
        PumpPending();
    }

    TPoint Scrolled() const { return TPoint(box->HorzScrollBar->Position, box->VertScrollBar->Position); }
};

// The smallest rectangle around the surface's pixels in the area that are not white; empty when all
// are.
TRect DarkArea(const DibSurface& s, const TRect& area)
{
    // Starting from inverted limits, the first pixel found sets all four sides. Right and bottom
    // are exclusive, hence the + 1 below: a single pixel at (5, 7) gives (5, 7, 6, 8). A left side
    // still at INT_MAX means that nothing was found.
    TRect found(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (PixelIn(s, x, y) != white) {
                found.left = std::min<int>(found.left, x);
                found.top = std::min<int>(found.top, y);
                found.right = std::max<int>(found.right, x + 1);
                found.bottom = std::max<int>(found.bottom, y + 1);
            }
    return found.left == INT_MAX ? TRect() : found;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and properties

TEST(FlexPanel, ConstructionTakesAWindowedOwnerAsParent)
{
    TForm form(nullptr);
    auto* onForm = new TFlexPanel(&form);
    EXPECT_EQ(onForm->GetParent(), &form);
    // A plain TComponent has no window, so it can own the panel but cannot be its parent.
    TComponent holder(nullptr);
    auto* held = new TFlexPanel(&holder);
    EXPECT_EQ(held->GetParent(), nullptr);

    for (TFlexPanel* panel : {onForm, held}) {
        // The pens must be two objects, or a change to one would show in the other.
        EXPECT_NE(static_cast<TPen*>(panel->SelectionPen), static_cast<TPen*>(panel->FocusedPen));
        for (TPen* pen : {static_cast<TPen*>(panel->SelectionPen), static_cast<TPen*>(panel->FocusedPen)}) {
            EXPECT_EQ(pen->Color, clBlack);
            EXPECT_EQ(pen->Width, 1);
            EXPECT_EQ(pen->Style, psSolid);
        }
        // A left edge of flexNoFocus stands for no focus rectangle, and a DragStart of -1, -1 for
        // no drag in progress.
        EXPECT_EQ(panel->FocusRect.left, flexNoFocus);
        EXPECT_EQ(panel->DragStart.x, -1);
        EXPECT_EQ(panel->DragStart.y, -1);
        EXPECT_EQ(panel->GetWallPaper(), nullptr);
        EXPECT_EQ(panel->Selections.count, 0);
        EXPECT_FALSE(panel->DoubleBuffered);
        EXPECT_EQ(panel->Alignment, taCenter);
        EXPECT_EQ(panel->BevelOuter, bvRaised);
    }
}

TEST(FlexPanel, PensAreCopiedAndTheWallPaperForgottenWhenItGoes)
{
    TForm form(nullptr);
    auto* panel = new TFlexPanel(&form);
    TPen given;
    given.Color = clRed;
    given.Width = 3;
    given.Style = psDot;
    panel->SelectionPen = &given;
    panel->FocusedPen = &given;
    given.Color = clBlue; // the panel's pens are copies
    for (TPen* pen : {static_cast<TPen*>(panel->SelectionPen), static_cast<TPen*>(panel->FocusedPen)}) {
        EXPECT_NE(pen, &given);
        EXPECT_EQ(pen->Color, clRed);
        EXPECT_EQ(pen->Width, 3);
        EXPECT_EQ(pen->Style, psDot);
    }

    TImage* image = PlainImage(&form, 10, 10, red);
    panel->WallPaper = image;
    EXPECT_EQ(panel->GetWallPaper(), image);
    // The panel does not own its wallpaper, so it has to drop the pointer when the image is
    // destroyed first; otherwise the next paint would reach into freed memory.
    delete image;
    EXPECT_EQ(panel->GetWallPaper(), nullptr);
    // An image owned elsewhere and freed with its owner goes the same way.
    {
        TComponent other(nullptr);
        panel->WallPaper = PlainImage(&other, 10, 10, red);
    }
    EXPECT_EQ(panel->GetWallPaper(), nullptr);
}

TEST(FlexPanel, SettingsGoThroughTheComponentStream)
{
    // Returns the stream as a byte string, so that the same output can be searched for property
    // names and also read back into another panel.
    auto write = [](TComponent* component) {
        TMemoryStream stream;
        WriteComponent(stream, component);
        return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
    };
    TFlexPanel fresh(nullptr);
    const std::string plain = write(&fresh);
    // Property names stand in the stream as plain text. A property that still has its
    // constructor's value is left out, which keeps the stream of an untouched panel free of these
    // names.
    for (const char* name : {"Alignment", "BevelOuter", "Caption", "SelectionPen", "DoubleBuffered"})
        EXPECT_EQ(plain.find(name), std::string::npos) << name << " written with its constructor's value";

    TFlexPanel source(nullptr);
    source.Alignment = taLeftJustify;
    source.BevelOuter = bvNone;
    source.Caption = "Plan";
    source.DoubleBuffered = true;
    // One pen gets a colour and the other a width, so a stream that mixed up the two pens would
    // fail the checks below.
    source.SelectionPen->Color = clRed;
    source.FocusedPen->Width = 2;
    const std::string bytes = write(&source);
    TFlexPanel target(nullptr);
    TMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    // Writing leaves the position at the end, so it must go back to the start before anything can
    // be read.
    stream.Position = 0;
    ReadComponent(stream, &target);
    EXPECT_EQ(target.Alignment, taLeftJustify);
    EXPECT_EQ(target.BevelOuter, bvNone);
    EXPECT_TRUE(target.GetCaption() == "Plan");
    EXPECT_TRUE(target.DoubleBuffered);
    EXPECT_EQ(target.SelectionPen->Color, clRed);
    EXPECT_EQ(target.FocusedPen->Width, 2);

    Flexpanel::Register();
    const std::vector<AnsiString> kelm = RegisteredComponents("Kelm");
    EXPECT_NE(std::find(kelm.begin(), kelm.end(), AnsiString("TFlexPanel")), kelm.end());
}

// ---------------------------------------------------------------------------------------------
// Scrolling the scroll box

TEST(FlexPanel, DraggingWithTheLeftButtonScrollsTheScrollBox)
{
    PanelInBox b(2000, 1500);
    // Both bars start well away from zero, leaving room to scroll either way without reaching a
    // limit.
    b.box->HorzScrollBar->Position = 200;
    b.box->VertScrollBar->Position = 100;
    // The drag is measured in screen coordinates. The panel itself moves as the box scrolls, so a
    // point relative to the panel would shift under a pointer that stands still.
    const TPoint press = b.box->ClientToScreen(TPoint(100, 70));
    ASSERT_TRUE(PlacePointer(press.x, press.y));
    LeftButton(true);
    // The press arrives through the message queue, so the test waits for DragStart to take the
    // press point before it reads the other drag fields.
    ASSERT_TRUE(PumpUntil([&] { return b.panel->DragStart.x == press.x; }));
    EXPECT_EQ(b.panel->DragStart.y, press.y);
    EXPECT_EQ(b.panel->DragStartHorz, 200);
    EXPECT_EQ(b.panel->DragStartVert, 100);

    // Each movement counts from the press, not from the movement before.
    const struct {
        int dx, dy;
        int horz, vert;
    } moves[] = {
        {-30, -10, 230, 110}, // 30 left and 10 up: 30 further right and 10 further down
        {40, 20, 160, 80},
        {-30, -10, 230, 110},
        {150, 90, 50, 10},
    };
    // The expected position is the one at the press minus the pointer's movement: 200 - 150 = 50
    // and 100 - 90 = 10 in the last step. That step also takes the pointer from (100, 70) to (250,
    // 160), outside the 200 × 150 box, so the drag has to go on there.
    for (const auto& m : moves) {
        ASSERT_TRUE(PlacePointer(press.x + m.dx, press.y + m.dy));
        const std::string which = std::to_string(m.dx) + "," + std::to_string(m.dy);
        EXPECT_TRUE(PumpUntil([&] { return b.Scrolled() == TPoint(m.horz, m.vert); }, 2000))
            << which << ": at " << b.Scrolled().x << "," << b.Scrolled().y;
        // The box scrolls by moving its child, so the panel's own offset is the negated bar
        // position.
        EXPECT_EQ(b.panel->Left, -m.horz) << which;
        EXPECT_EQ(b.panel->Top, -m.vert) << which;
    }

    LeftButton(false);
    ASSERT_TRUE(PumpUntil([&] { return b.panel->DragStart.x == -1; }));
    EXPECT_EQ(b.panel->DragStart.y, -1);
    // Moving without the button scrolls nothing.
    ASSERT_TRUE(PlacePointer(press.x - 50, press.y - 50));
    // Nothing is expected to change, so there is no condition to wait for; the pending messages
    // are handled and the box must still be where the last drag step left it.
    PumpPending();
    EXPECT_TRUE(b.Scrolled() == TPoint(50, 10));
}

TEST(FlexPanel, TheWheelMovesTheScrollBoxVertically)
{
    PanelInBox b(300, 1500);
    // The panel is 300 wide in a box of 200, so a horizontal bar may take some of the height. The
    // last position is therefore worked out from ClientHeight and not from 150.
    const int last = 1500 - b.box->ClientHeight;
    const struct {
        int from, delta, to;
    } cases[] = {
        {0, 120, 120}, // one notch away from the user
        {300, -120, 180}, {300, 240, 540}, {50, -120, 0}, {last - 10, 120, last},
    };
    // The delta is added to the position and the result kept between 0 and last: 300 - 120 = 180,
    // while 50 - 120 = -70 ends at 0 and last - 10 + 120 ends at last.
    for (const auto& c : cases) {
        b.box->VertScrollBar->Position = c.from;
        b.box->HorzScrollBar->Position = 0;
        // The high word of wParam carries the delta as a signed 16-bit number, so -120 travels as
        // 0xFF88.
        SendMessageW(b.panel->Handle, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(int16_t(c.delta))), 0);
        EXPECT_EQ(b.box->VertScrollBar->Position, c.to) << c.from << " by " << c.delta;
        EXPECT_EQ(b.panel->Top, -c.to) << c.from << " by " << c.delta;
        EXPECT_EQ(b.box->HorzScrollBar->Position, 0);
    }

    // On a parent that does not scroll the wheel does nothing of its own.
    ShownForm form;
    auto* loose = new TFlexPanel(&form);
    loose->SetBounds(0, 0, 100, 100);
    PumpPending();
    SendMessageW(loose->Handle, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(loose->Top, 0);
}

// ---------------------------------------------------------------------------------------------
// Painting

TEST(FlexPanel, WallPaperTilesCoverOnlyThePartInView)
{
    PanelInBox b(1000, 100);
    b.panel->WallPaper = PlainImage(&b.form, 50, 50, red);
    b.box->HorzScrollBar->Position = 100;
    // The expected columns rest on these two values: 100 / 50 = 2 is the first and (100 + 200) /
    // 50 = 6 the last. Column 6 is drawn whole, from 300 to 349.
    ASSERT_EQ(b.box->Width, 200);
    ASSERT_EQ(b.box->HorzScrollBar->Position, 100);
    // Painted whole into a surface of its own: a tile drawn outside the part in view shows there.
    DibSurface s(1000, 100);
    b.panel->PaintWindow(s.Dc());
    // Columns 2 to 6: x from 100 to 349; none before or after.
    const struct {
        int x;
        COLORREF colour;
    } probes[] = {{0, white}, {99, white}, {100, red}, {225, red}, {349, red}, {350, white}, {999, white}};
    for (const auto& p : probes)
        for (int y : {0, 49, 50, 99})
            EXPECT_EQ(PixelIn(s, p.x, y), p.colour) << p.x << "," << y;

    // Not in a scroll box: the whole panel.
    ShownForm form;
    auto* loose = new OpenFlexPanel(&form);
    loose->SetBounds(0, 0, 230, 120);
    loose->WallPaper = PlainImage(&form, 50, 50, red);
    // The surface is larger than the 230 × 120 panel so that the overhang of the last tiles, up to
    // 250 × 150, can be seen.
    DibSurface whole(400, 200);
    loose->PaintWindow(whole.Dc());
    // Columns 0 to 4 and rows 0 to 2, the last ones drawn whole past the panel's edges.
    const struct {
        int x, y;
        COLORREF colour;
    } wholeProbes[] = {{0, 0, red},      {229, 119, red}, {249, 60, red},
                       {250, 60, white}, {60, 149, red},  {60, 150, white}};
    for (const auto& p : wholeProbes)
        EXPECT_EQ(PixelIn(whole, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST(FlexPanel, AWallPaperWithoutSizeLeavesThePaintingToThePanel)
{
    ShownForm form;
    auto* panel = new OpenFlexPanel(&form);
    panel->SetBounds(0, 0, 200, 100);
    // Without this the raised bevel would colour the corner pixel that is probed below.
    panel->BevelOuter = bvNone;
    panel->Color = TColor(lime);
    // One side of zero is enough to count as no size; in all three cases the panel's own colour
    // must show.
    const struct {
        int width, height;
    } sizes[] = {{0, 0}, {0, 50}, {50, 0}};
    for (const auto& size : sizes) {
        panel->WallPaper = PlainImage(&form, size.width, size.height, red);
        DibSurface s(200, 100);
        panel->PaintWindow(s.Dc());
        EXPECT_EQ(PixelIn(s, 100, 90), lime) << size.width << " x " << size.height;
        EXPECT_EQ(PixelIn(s, 0, 0), lime) << size.width << " x " << size.height;
    }
}

TEST(FlexPanel, SelectionsAndTheFocusRectangleAreOutlined)
{
    ShownForm form;
    auto* panel = new OpenFlexPanel(&form);
    panel->SetBounds(0, 0, 300, 200);
    // A white ground makes the outlines the only other colours, which the probes and DarkArea rely
    // on.
    panel->WallPaper = PlainImage(&form, 40, 40, white);
    panel->SelectionPen->Color = TColor(red);
    panel->FocusedPen->Color = TColor(blue);
    panel->Selections.Add({10, 10, 60, 40});
    panel->Selections.Add({100, 50, 150, 90});
    panel->FocusRect = TRect(200, 20, 260, 80);
    DibSurface s(300, 200);
    panel->PaintWindow(s.Dc());
    const struct {
        int x, y;
        COLORREF colour;
    } probes[] = {
        // Corners on the last column and row inside; the inside is not filled.
        {10, 10, red},    {59, 10, red},    {59, 39, red},    {10, 39, red},   {35, 10, red},
        {60, 10, white},  {10, 40, white},  {35, 25, white},  {9, 10, white},  {100, 50, red},
        {149, 89, red},   {150, 89, white}, {200, 20, blue},  {259, 79, blue}, {230, 79, blue},
        {260, 20, white}, {230, 50, white}, {200, 80, white},
    };
    for (const auto& p : probes)
        EXPECT_EQ(PixelIn(s, p.x, p.y), p.colour) << p.x << "," << p.y;

    // A focus rectangle whose left edge is the mark of none is not drawn.
    panel->FocusRect = TRect(flexNoFocus, 20, 260, 80);
    DibSurface none(300, 200);
    panel->PaintWindow(none.Dc());
    // The area starts at x = 160 to leave out the selections, which are still drawn and reach as
    // far as x = 149.
    EXPECT_TRUE(DarkArea(none, TRect(160, 0, 300, 200)) == TRect());
}

TEST(FlexPanel, TheCaptionGoesIntoItsFixedRectangle)
{
    ShownForm form;
    auto* panel = new OpenFlexPanel(&form);
    panel->SetBounds(0, 0, 600, 400);
    panel->WallPaper = PlainImage(&form, 64, 64, white);
    panel->Font->Color = clBlack;
    panel->Caption = "Flexible";
    // The ranges allow for differences in font width. Text justified left starts near 0, text
    // justified right ends by 320 and centred text lies across 160, half of that, although the
    // panel is 600 wide.
    const struct {
        TAlignment alignment;
        int minLeft, maxLeft, minRight, maxRight;
    } cases[] = {
        {taLeftJustify, 0, 2, 20, 150},
        {taRightJustify, 170, 300, 315, 320},
        {taCenter, 100, 159, 161, 220},
    };
    for (const auto& c : cases) {
        panel->Alignment = c.alignment;
        DibSurface s(600, 400);
        panel->PaintWindow(s.Dc());
        // The search goes on past x = 320, so text running over the right edge of its rectangle
        // would be found and would fail maxRight.
        const TRect text = DarkArea(s, TRect(0, 0, 400, 120));
        const std::string which = "alignment " + std::to_string(int(c.alignment));
        EXPECT_GE(text.left, c.minLeft) << which;
        EXPECT_LE(text.left, c.maxLeft) << which;
        EXPECT_GE(text.right, c.minRight) << which;
        EXPECT_LE(text.right, c.maxRight) << which;
        EXPECT_GE(text.top, 20) << which; // from the top of the rectangle (not centred: several lines)
        EXPECT_LE(text.bottom, 45) << which;
    }
}

TEST(FlexPanel, FocusRectanglesAndSelectionsAreMarkedForPainting)
{
    ShownForm form{60, 60, 420, 320};
    auto* panel = new OpenFlexPanel(&form);
    panel->SetBounds(0, 0, 300, 200);
    PumpPending();
    HWND window = panel->Handle;
    // Gives the bounds of what is waiting to be painted, or an empty rectangle when nothing is. No
    // messages may be pumped between marking and asking, since a paint would clear the marks.
    auto marked = [window] {
        RECT r{};
        return GetUpdateRect(window, &r, FALSE) ? TRect(r) : TRect();
    };
    const struct {
        TRect set;
        TRect expected; // the old rectangle and the new one
    } steps[] = {
        {TRect(flexNoFocus, 5, 50, 50), TRect()}, // from none to none: nothing
        {TRect(20, 30, 70, 80), TRect(20, 30, 70, 80)},
        {TRect(100, 30, 150, 80), TRect(20, 30, 150, 80)},
        {TRect(flexNoFocus, 0, 0, 0), TRect(100, 30, 150, 80)},
    };
    // The steps build on each other, as each starts from the rectangle the one before has set. In
    // the third, (20, 30, 70, 80) and (100, 30, 150, 80) together have the bounds (20, 30, 150,
    // 80).
    for (const auto& step : steps) {
        // Clears earlier marks, so that what is found afterwards comes from the next call alone.
        ValidateRect(window, nullptr);
        panel->SetNewFocusRect(step.set);
        EXPECT_TRUE(marked() == step.expected) << step.set.left << "," << step.set.top;
        EXPECT_TRUE(panel->FocusRect == step.set);
    }

    panel->Selections.Add({10, 10, 20, 20});
    panel->Selections.Add({200, 150, 250, 190});
    ValidateRect(window, nullptr);
    panel->InvalidateSelections();
    EXPECT_TRUE(marked() == TRect(10, 10, 250, 190));
    // The bounds alone cannot tell two marked selections from one large area. The region can:
    // (100, 100) lies inside the bounds but in neither selection, so it must not be marked.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    GetUpdateRgn(window, region, FALSE);
    EXPECT_TRUE(PtInRegion(region, 15, 15));
    EXPECT_TRUE(PtInRegion(region, 249, 189));
    EXPECT_FALSE(PtInRegion(region, 100, 100));
    DeleteObject(region);
}

TEST(FlexPanel, MessagesOfItsOwn)
{
    ShownForm form;
    auto* panel = new OpenFlexPanel(&form);
    panel->SetBounds(0, 0, 200, 100);
    PumpPending();
    HWND window = panel->Handle;
    HDC dc = GetDC(window);
    // A result of 1 tells Windows that the background is dealt with, so it is not filled before
    // the panel paints.
    EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, WPARAM(dc), 0), 1);
    ReleaseDC(window, dc);

    const int before = panel->paints;
    SendMessageW(window, UM_IMAGERELOAD, 0, 0);
    // SendMessageW returns after the message has been handled and nothing is pumped in between, so
    // the paint must happen inside the handler and not be left for later.
    EXPECT_EQ(panel->paints, before + 1);

    struct Leave {
        TObject* sender;
        TShiftState shift;
        int x, y;
    };
    std::vector<Leave> leaves;
    SendMessageW(window, CM_MOUSELEAVE, MK_SHIFT, MAKELPARAM(3, 4)); // no handler: nothing
    panel->OnMouseLeave = [&](TObject* sender, TShiftState shift, int x, int y) {
        leaves.push_back({sender, shift, x, y});
    };
    // The coordinates are signed 16-bit halves of lParam and have to be sign-extended when
    // unpacked; read as unsigned, -5 would arrive as 65531.
    SendMessageW(window, CM_MOUSELEAVE, MK_SHIFT | MK_CONTROL | MK_LBUTTON,
                 MAKELPARAM(WORD(int16_t(-5)), WORD(int16_t(230))));
    SendMessageW(window, CM_MOUSELEAVE, 0, MAKELPARAM(7, WORD(int16_t(-1))));
    // Asserted, not just expected, because the checks below index both entries.
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0].sender, panel);
    EXPECT_TRUE(leaves[0].shift == TShiftState({ssShift, ssCtrl, ssLeft}));
    EXPECT_EQ(leaves[0].x, -5);
    EXPECT_EQ(leaves[0].y, 230);
    EXPECT_TRUE(leaves[1].shift.Empty());
    EXPECT_EQ(leaves[1].x, 7);
    EXPECT_EQ(leaves[1].y, -1);
}

TEST(FlexPanel, GdiObjectsStayOverAThousandPaints)
{
    PanelInBox b(600, 400);
    b.panel->WallPaper = PlainImage(&b.form, 30, 30, lime);
    b.panel->Selections.Add({10, 10, 60, 40});
    b.panel->SetNewFocusRect(TRect(20, 20, 90, 90));
    b.panel->SelectionPen->Width = 2;
    b.panel->Caption = "Flexible";
    // Painted directly and through the double buffer in turn, scrolled now and then.
    auto paint = [&b](int i) {
        // Odd rounds use the double buffer and even ones paint directly. The scrolled rounds go
        // from 0 to 290 and start again, which stays within the range of a 600 wide panel in a box
        // of 200.
        b.panel->DoubleBuffered = i % 2 == 1;
        if (i % 10 == 0)
            b.box->HorzScrollBar->Position = i % 300;
        b.panel->Repaint();
    };
    // Objects that are created on first use and then kept must exist before the count is taken, or
    // they would look like a leak. Four rounds go through both ways of painting twice.
    for (int i = 0; i < 4; ++i)
        paint(i); // every object made once
    const int start = LiveGdiObjects();
    for (int i = 0; i < 1000; ++i)
        paint(i);
    // The count must match exactly; a single object lost in each paint would add up to 1000 here.
    EXPECT_EQ(LiveGdiObjects(), start);
}

TEST(FlexPanelScreenshot, WallPaperSelectionsAndFocus)
{
    PanelInBox b(900, 700);
    b.box->SetBounds(10, 10, 320, 220);
    TBitmap tile;
    tile.SetSize(40, 40);
    tile.Canvas->Brush->Color = TColor(RGB(230, 240, 255));
    tile.Canvas->FillRect(TRect(0, 0, 40, 40));
    // Two darker squares on the diagonal of the tile make a chequered pattern, in which the joins
    // between tiles can be judged by eye.
    tile.Canvas->Brush->Color = TColor(RGB(200, 215, 240));
    tile.Canvas->FillRect(TRect(0, 0, 20, 20));
    tile.Canvas->FillRect(TRect(20, 20, 40, 40));
    auto* image = new TImage(&b.form);
    image->Picture->Graphic = &tile;
    b.panel->WallPaper = image;
    b.panel->SelectionPen->Color = TColor(red);
    b.panel->SelectionPen->Width = 2;
    b.panel->FocusedPen->Color = TColor(blue);
    b.panel->FocusedPen->Style = psDot;
    b.panel->Selections.Add({70, 60, 170, 120});
    b.panel->Selections.Add({200, 90, 260, 200});
    b.panel->SetNewFocusRect(TRect(60, 140, 180, 210));
    b.panel->Alignment = taLeftJustify;
    b.panel->Caption = "Flexible panel";
    // The caption's text starts no higher than y = 20 in the panel, so scrolling by 12 does not
    // cut it off.
    b.box->VertScrollBar->Position = 12; // the caption stays in view
    b.panel->Repaint();
    PumpPending();
    // Probes the middle of the first selection's upper edge, as 120 is halfway between 70 and 170.
    // With the box scrolled by 12 that edge is 48 pixels below the top of the view, so it is on
    // screen.
    EXPECT_EQ(PixelOf(b.panel->Handle, 70 + 50, 60), red);
    RECT onScreen;
    GetWindowRect(b.box->Handle, &onScreen);
    SaveScreenshotIn(ScreenshotFolder(), "FlexPanel", &onScreen);
}
