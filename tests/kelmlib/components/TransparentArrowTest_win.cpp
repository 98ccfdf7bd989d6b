/*
 * Checks the arrow control on real windows: its properties and streaming, the bounds and region
 * that follow from its two end points, its painting, the pointer, dragging an end, and the colour
 * fades. Most tests put an arrow on a shown form with AddArrow, drive it by messages sent to its
 * window or by the real pointer, then read back fields, region, pixels or the mouse capture. The
 * kept points x1, y1, x2, y2 are in the parent's client coordinates, while probes are in the
 * arrow's own. Subtracting Left or Top and adding arrowShift leads from the first to the second.
 */
#include "kelmlib/components/TransparentArrow_win.h"

#include "classlib/core/Classes.h"
#include "classlib/win/Compstream.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Menus.h"
#include "classlib/win/ScreenCursors.h"

#include "support/GdiObjects_win.h"
#include "support/MenuCloser_win.h"
#include "support/MouseDrag_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The colours the start and end handles have by default; several tests tell the two handles apart
// by them.
const COLORREF green = RGB(0, 255, 0);
const COLORREF red = RGB(255, 0, 0);

// The form owns the arrow, so a test deletes it only when it must go early. Parent is set before
// SetPos because the points are held to the parent's client area. Messages are pumped last, so
// that the window has settled before a test measures it.
TTransparentArrow* AddArrow(TForm& form, int x1, int y1, int x2, int y2)
{
    auto* arrow = new TTransparentArrow(&form);
    arrow->Parent = &form;
    arrow->SetPos(x1, y1, x2, y2);
    PumpPending();
    return arrow;
}

// The drawn point of a kept point of the parent, on the screen.
POINT OnScreen(TForm& form, int x, int y)
{
    // Kept points leave out the shift between a point and where it is drawn: the kept point (150,
    // 40) lies at (153, 43) in the form's client area. The real pointer has to aim at the drawn
    // place.
    const TPoint p = form.ClientToScreen(TPoint(x + arrowShift, y + arrowShift));
    return {p.x, p.y};
}

// The window's region (window coordinates); null when it has none.
struct WindowRegion {
    // Must stay declared before present. Members are initialised in this order, and GetWindowRgn
    // copies into a region that already exists. The result is a snapshot, so a new object is
    // needed after each change of the arrow's shape.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    bool present;
    explicit WindowRegion(HWND window) : present(GetWindowRgn(window, region) != ERROR) {}
    ~WindowRegion() { DeleteObject(region); }
    bool Holds(int x, int y) const { return PtInRegion(region, x, y) != 0; }
};

// Answers every question as told and remembers them.
class RecordingPlacer : public vArrowPlacer {
public:
    // The grid must not be 0, since Place divides by it. A grid of 1 hands the asked point back
    // unchanged.
    explicit RecordingPlacer(bool accept, int grid = 1) : accept_(accept), grid_(grid) {}

    struct Call {
        int x, y;
        bool checkOnly;
        HWND capture;
    };
    std::vector<Call> calls;

    bool Place(TTransparentArrow*, int x, int y, int& outX, int& outY, bool checkOnly) override
    {
        // The capture is noted at the moment of the question, because after the drop it has
        // already been given back.
        calls.push_back({x, y, checkOnly, GetCapture()});
        // Integer division rounds down to the grid for points inside the parent: with a grid of
        // 10, 183 becomes 180 and 97 becomes 90. The answer is filled in even on refusal, so a
        // test can see that a refused arrow does not use it.
        outX = x / grid_ * grid_;
        outY = y / grid_ * grid_;
        return accept_;
    }

private:
    bool accept_;
    int grid_;
};

// A picture of the size in one colour.
std::unique_ptr<TImage> Picture(TComponent* owner, int width, int height, COLORREF colour)
{
    // The image is owned twice over, by the component passed in and by the returned pointer. The
    // pointer must go first, so declare it after the form: locals are destroyed in reverse order,
    // and the image then leaves its owner before the owner frees what it still holds.
    auto image = std::make_unique<TImage>(owner);
    TBitmap bitmap;
    bitmap.SetSize(width, height);
    bitmap.Canvas->Brush->Color = TColor(colour);
    bitmap.Canvas->FillRect(Rect(0, 0, width, height));
    // The local bitmap is gone after the return, so this relies on the picture keeping a copy of
    // it.
    image->Picture->Graphic = &bitmap;
    return image;
}

// Presses the end handle and moves it by (6, 4) with the button held; the point reached, in the
// arrow's client coordinates.
TPoint DragEndBy6And4(TTransparentArrow* arrow)
{
    HWND window = arrow->Handle;
    // Taken before any message is sent, as the drag changes x2 and y2 and may move the window the
    // coordinates refer to.
    const int x = arrow->x2 - arrow->Left + arrowShift, y = arrow->y2 - arrow->Top + arrowShift;
    // The pointer is brought over the handle before the press, as a real mouse would do it. The
    // button is left down on return, so the caller has to end the drag.
    SendMessageW(window, WM_MOUSEMOVE, 0, At(x, y));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(x + 6, y + 4));
    return TPoint(x + 6, y + 4);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Properties

TEST(TransparentArrow, StartsWithTheConstructorsValues)
{
    // Without owner or parent, only what the constructor itself sets is seen. The two points are
    // relative to wherever Left and Top happen to be.
    TTransparentArrow arrow(nullptr);
    EXPECT_EQ(arrow.x1, arrow.Left + 5);
    EXPECT_EQ(arrow.y1, arrow.Top + 5);
    EXPECT_EQ(arrow.x2, arrow.Left + 25);
    EXPECT_EQ(arrow.y2, arrow.Top + 25);
    EXPECT_EQ(arrow.arrowWidth, 8);
    EXPECT_EQ(arrow.arrowLineWidth, 2);
    EXPECT_EQ(arrow.InternalLineWidth, 2);
    EXPECT_EQ(arrow.InternalLineFocusedWidth, 4);
    // -1 means that no handle is under the pointer; the end handle is 1.
    EXPECT_EQ(arrow.FocusedPoint, -1);
    EXPECT_TRUE(arrow.NeedCenter);
    EXPECT_FALSE(arrow.Muted);
    EXPECT_FALSE(arrow.Animated);
    EXPECT_EQ(arrow.ActivityLevel, 0.0f);
    EXPECT_EQ(arrow.GetPointImages(), nullptr);
    EXPECT_EQ(arrow.GetPopupMenu1(), nullptr);

    // The name is there for the failure message, since all pens go through the same three checks.
    struct PenCase {
        const char* name;
        TPen* pen;
        TColor colour;
    } pens[] = {{"Pen", arrow.Pen, clBlack},
                {"Pen1", arrow.Pen1, clBlack},
                {"Pen2", arrow.Pen2, clBlack},
                {"PenFocus", arrow.PenFocus, clWhite},
                {"PenActivity", arrow.PenActivity, TColor(RGB(255, 255, 0))},
                {"PenPassivity", arrow.PenPassivity, clBlack}};
    for (const PenCase& p : pens) {
        EXPECT_EQ(TColor(p.pen->Color), p.colour) << p.name;
        EXPECT_EQ(int(p.pen->Width), 1) << p.name;
        EXPECT_EQ(TPenStyle(p.pen->Style), psSolid) << p.name;
    }
    EXPECT_EQ(TColor(arrow.Brush->Color), clSilver);
    EXPECT_EQ(TColor(arrow.Brush1->Color), TColor(green));
    EXPECT_EQ(TColor(arrow.Brush2->Color), TColor(red));
    // Ramp 0 belongs to Brush1 and the start handle, ramp 1 to Brush2 and the end handle. Entry 0
    // is the full colour and entry 15 the darkest, with 255 lowered to 75.
    EXPECT_EQ(arrow.ColorRamp(0)[0], uint32_t(green));
    EXPECT_EQ(arrow.ColorRamp(1)[15], uint32_t(RGB(75, 0, 0)));

    // Negative widths become 0.
    arrow.arrowWidth = -3;
    arrow.arrowLineWidth = -1;
    arrow.InternalLineWidth = -2;
    EXPECT_EQ(arrow.arrowWidth, 0);
    EXPECT_EQ(arrow.arrowLineWidth, 0);
    EXPECT_EQ(arrow.InternalLineWidth, 0);
}

TEST(TransparentArrow, AssigningAPenOrBrushCopiesItsSettings)
{
    TTransparentArrow arrow(nullptr);
    TPen pen;
    pen.Color = clBlue;
    pen.Width = 3;
    arrow.PenFocus = &pen;
    // The arrow keeps its own pen object and takes over only the settings, so the local pen may go
    // out of scope without harm to the arrow.
    EXPECT_NE(arrow.GetPenFocus(), &pen);
    EXPECT_EQ(TColor(arrow.PenFocus->Color), clBlue);
    EXPECT_EQ(int(arrow.PenFocus->Width), 3);

    // A handle brush of another colour gets its ramp built again.
    TBrush brush;
    brush.Color = clBlue;
    arrow.Brush1 = &brush;
    EXPECT_EQ(arrow.ColorRamp(0)[0], uint32_t(clBlue));
    EXPECT_EQ(arrow.ColorRamp(0)[15], uint32_t(RGB(0, 0, 75)));
}

TEST(TransparentArrow, PublishedPropertiesGoThroughTheComponentStream)
{
    // Returns the raw bytes of the written component. The size is passed along because the stream
    // is binary, and a zero byte would otherwise cut the string short.
    auto written = [](TComponent* c) {
        TMemoryStream stream;
        WriteComponent(stream, c);
        return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
    };
    TTransparentArrow fresh(nullptr);
    const std::string plain = written(&fresh);
    // The pens and brushes start in colours of their own, which count as their defaults.
    for (const char* name :
         {"arrowWidth", "NeedCenter", "Muted", "FocusedPoint", "Pen.Width", "Brush.Style", "Brush.Color",
          "Brush1.Color", "Brush2.Color", "PenFocus.Color", "PenActivity.Color"})
        EXPECT_EQ(plain.find(name), std::string::npos) << name;

    TTransparentArrow arrow(nullptr);
    // Each value differs from the default the constructor gives, otherwise it would not be written
    // and the copy would match without having read anything.
    arrow.arrowWidth = 12;
    arrow.Muted = true;
    arrow.InternalLineFocusedWidth = 6;
    arrow.Brush->Color = clNavy;
    arrow.PenActivity->Width = 2;
    arrow.Brush2->Color = clGreen;
    arrow.x2 = 90;
    TMemoryStream stream;
    WriteComponent(stream, &arrow);
    // Writing leaves the position at the end, so reading has to start over from the front.
    stream.Position = 0;
    TTransparentArrow copy(nullptr);
    ReadComponent(stream, &copy);
    EXPECT_EQ(copy.arrowWidth, 12);
    EXPECT_TRUE(copy.Muted);
    EXPECT_EQ(copy.InternalLineFocusedWidth, 6);
    EXPECT_EQ(TColor(copy.Brush->Color), clNavy);
    EXPECT_EQ(int(copy.PenActivity->Width), 2);
    EXPECT_EQ(TColor(copy.Brush2->Color), clGreen);
    EXPECT_EQ(copy.x2, 90);

    TransparentArrow::Register();
    const std::vector<AnsiString> kelm = RegisteredComponents("Kelm");
    EXPECT_NE(std::find(kelm.begin(), kelm.end(), AnsiString("TTransparentArrow")), kelm.end());
}

TEST(TransparentArrow, RemovedComponentsAreForgotten)
{
    ShownForm form;
    TTransparentArrow* arrow = AddArrow(form, 20, 20, 120, 60);
    auto strip = Picture(&form, 32, 8, green);
    auto center = Picture(&form, 20, 12, red);
    auto menu = std::make_unique<TPopupMenu>(&form);
    // The arrow only refers to these components and does not own them. When one is freed
    // elsewhere, the arrow has to drop its pointer, or the next painting would use a dead object.
    arrow->PointImages = strip.get();
    arrow->CenterImage = center.get();
    arrow->PopupMenu2 = menu.get();
    EXPECT_FALSE(arrow->Animated);
    strip.reset();
    center.reset();
    menu.reset();
    EXPECT_EQ(arrow->GetPointImages(), nullptr);
    // Animated was off just before the three components went, and is on afterwards.
    EXPECT_TRUE(arrow->Animated);
    EXPECT_EQ(arrow->GetCenterImage(), nullptr);
    EXPECT_EQ(arrow->GetPopupMenu2(), nullptr);
    arrow->Repaint(); // paints without what went
}

// ---------------------------------------------------------------------------------------------
// Placing and the window's shape

TEST(TransparentArrow, TheWindowIsTheBoundingBoxPlus3)
{
    ShownForm form{60, 60, 400, 300};
    // The first row worked through: the box around the arrow reaches from -4 to 104 across, so
    // Left is 50 - 4 = 46 and the width 108 + 3 = 111. Down it reaches from -8 to 9, so Top is 40
    // - 8 = 32 and the height 17 + 3 = 20. Turning the arrow downwards swaps the two sizes, and
    // pointing it left keeps the same box.
    struct Case {
        int x1, y1, x2, y2;
        TRect window; // in the form's client area
    } cases[] = {
        {50, 40, 150, 40, TRect(46, 32, 46 + 111, 32 + 20)}, // box -4..104 by -8..9
        {60, 30, 60, 130, TRect(52, 26, 52 + 20, 26 + 111)}, // pointing down
        {150, 40, 50, 40, TRect(46, 32, 46 + 111, 32 + 20)}, // pointing left
    };
    for (const Case& c : cases) {
        TTransparentArrow* arrow = AddArrow(form, c.x1, c.y1, c.x2, c.y2);
        RECT r;
        GetWindowRect(arrow->Handle, &r);
        // The rectangle is converted as two points, from the screen to the form's client area,
        // which is the system BoundsRect uses.
        MapWindowPoints(nullptr, form.Handle, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(TRect(r), c.window) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(arrow->BoundsRect, c.window);
        EXPECT_EQ(arrow->x1, c.x1);
        EXPECT_EQ(arrow->y1, c.y1);
        EXPECT_EQ(arrow->x2, c.x2);
        EXPECT_EQ(arrow->y2, c.y2);
        // Each case gets an arrow of its own, and the old one goes first so that the windows do
        // not pile up on the form.
        delete arrow;
    }
}

TEST(TransparentArrow, EqualPointsLeaveTheArrowAsItWas)
{
    ShownForm form;
    TTransparentArrow* arrow = AddArrow(form, 20, 20, 120, 60);
    const TRect before = arrow->BoundsRect;
    // Two equal points give no direction to draw in, so the call has no effect: neither the window
    // nor the old points change.
    arrow->PlaceArrow(10, 10, 10, 10);
    EXPECT_EQ(arrow->BoundsRect, before);
    EXPECT_EQ(arrow->x2, 120);
}

TEST(TransparentArrow, SetPosHoldsThePointsInsideTheParent)
{
    ShownForm form{60, 60, 400, 300};
    // Read from the form, because borders and caption make the client area smaller than the 400 by
    // 300 of the window.
    const int w = form.ClientWidth, h = form.ClientHeight;
    // Every coordinate is held on its own to 0..w or 0..h, both ends included. From (-30, 50) only
    // x changes and becomes 0, while y stays 50. The last row lies inside and must come through
    // untouched.
    struct Case {
        int x1, y1, x2, y2;
        int ex1, ey1, ex2, ey2;
    } cases[] = {
        {-30, 50, w + 80, 50, 0, 50, w, 50},
        {20, -5, 20, h + 100, 20, 0, 20, h},
        {-10, -10, w + 5, h + 5, 0, 0, w, h},
        {30, 40, 200, 90, 30, 40, 200, 90},
    };
    TTransparentArrow* arrow = AddArrow(form, 10, 10, 50, 50);
    for (const Case& c : cases) {
        arrow->SetPos(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(arrow->x1, c.ex1) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(arrow->y1, c.ey1) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(arrow->x2, c.ex2) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        EXPECT_EQ(arrow->y2, c.ey2) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
    // The arrow's end handle is drawn at the edge the point was held to.
    arrow->SetPos(40, 60, w + 300, 60);
    PumpPending();
    WindowRegion shape(arrow->Handle);
    const int endX = w - arrow->Left + arrowShift; // the drawn end point, window coordinates
    EXPECT_TRUE(shape.Holds(endX, 60 - arrow->Top + arrowShift));
    // The right edge of a handle is exclusive, so half size minus 1 is its last column. It must be
    // in the shape even though the point itself sits on the parent's edge.
    EXPECT_TRUE(shape.Holds(endX + arrowHandleHalfSize - 1, 60 - arrow->Top + arrowShift));
}

TEST(TransparentArrow, TheShapedWindowHoldsTheArrowAndTheHandlesOnly)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 150, 40);
    auto center = Picture(&form, 20, 12, red);
    // Drawn start (7, 11) and end (107, 11) in the window; the wider shaft from y 9 to 14.
    struct Probe {
        int x, y;
        bool in;
        const char* what;
    } probes[] = {
        {57, 11, true, "shaft"},
        {57, 9, true, "shaft's upper edge"},
        {57, 6, false, "above the shaft"},
        {57, 17, false, "below the shaft"},
        {14, 18, true, "tail barb"},
        {30, 18, false, "behind the tail barb"},
        {3, 7, true, "start handle's corner"},
        {110, 14, true, "end handle's corner"},
        {0, 0, false, "window corner"},
        {110, 2, false, "beside the end handle"},
    };
    {
        WindowRegion shape(arrow->Handle);
        // Has to stop the test: without a region the copy would stay empty, and the probes
        // expected outside would pass without proving anything.
        ASSERT_TRUE(shape.present);
        for (const Probe& p : probes)
            EXPECT_EQ(shape.Holds(p.x, p.y), p.in) << p.what;
    }
    // Beside the shaft, the pointer finds the form behind the arrow.
    const TPoint beside = arrow->ClientToScreen(TPoint(57, 5));
    EXPECT_EQ(WindowFromPoint(beside), form.Handle);
    const TPoint onShaft = arrow->ClientToScreen(TPoint(57, 11));
    EXPECT_EQ(WindowFromPoint(onShaft), arrow->Handle);

    // The centre image widens the window and joins the shape.
    arrow->CenterImage = center.get();
    PumpPending();
    const TRect c = arrow->CenterRectangle();
    EXPECT_EQ(c.Width(), 20);
    EXPECT_EQ(c.Height(), 12);
    WindowRegion withCenter(arrow->Handle);
    // Right and bottom of the rectangle are exclusive, so the pixel at right - 1, bottom - 1 is
    // still in the shape and the one at right is not.
    EXPECT_TRUE(withCenter.Holds(c.left, c.top));
    EXPECT_TRUE(withCenter.Holds(c.right - 1, c.bottom - 1));
    EXPECT_FALSE(withCenter.Holds(c.right, c.top));
    EXPECT_EQ(PixelOf(arrow->Handle, c.left + 1, c.top + 1), red);

    // The image stays assigned; NeedCenter alone takes it out of the shape. The corner probed is
    // one that the arrow itself does not cover.
    arrow->NeedCenter = false;
    PumpPending();
    WindowRegion without(arrow->Handle);
    EXPECT_FALSE(without.Holds(c.left, c.top));
}

// Slanted outlines make regions of many short rows, which the system must take as well.
TEST(TransparentArrow, EveryDirectionGetsItsShape)
{
    ShownForm form{60, 60, 420, 320};
    // The four rows point down right, down left, up left and slightly up right, so that both signs
    // of each difference occur.
    struct Case {
        int x1, y1, x2, y2;
    } cases[] = {{40, 40, 300, 200}, {300, 40, 40, 250}, {200, 250, 60, 30}, {50, 200, 330, 190}};
    TTransparentArrow* arrow = AddArrow(form, 10, 10, 50, 10);
    for (const Case& c : cases) {
        arrow->SetPos(c.x1, c.y1, c.x2, c.y2);
        PumpPending();
        WindowRegion shape(arrow->Handle);
        // Reads Left and Top at the time of the call, so it must be used after SetPos, which moves
        // the window.
        auto drawn = [&](int x, int y) {
            return TPoint(x - arrow->Left + arrowShift, y - arrow->Top + arrowShift);
        };
        const TPoint start = drawn(c.x1, c.y1), end = drawn(c.x2, c.y2);
        const TPoint middle = drawn((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2);
        const std::string what = std::to_string(c.x1) + "," + std::to_string(c.y1) + " " +
                                 std::to_string(c.x2) + "," + std::to_string(c.y2);
        EXPECT_TRUE(shape.Holds(start.x, start.y)) << what;
        EXPECT_TRUE(shape.Holds(end.x, end.y)) << what;
        EXPECT_TRUE(shape.Holds(middle.x, middle.y)) << what;
        // 30 pixels across the line from its middle: outside.
        const double length = std::hypot(double(c.x2 - c.x1), double(c.y2 - c.y1));
        // The line's direction turned by a quarter and scaled to 30 pixels. For (40, 40) to (300,
        // 200) the length is about 305, which gives 15 across and -25 down after cutting off the
        // fractions.
        const int across = int(30 * (c.y2 - c.y1) / length), down = int(-30 * (c.x2 - c.x1) / length);
        EXPECT_FALSE(shape.Holds(middle.x + across, middle.y + down)) << what;
        EXPECT_EQ(PixelOf(arrow->Handle, end.x, end.y), red) << what;
    }
}

TEST(TransparentArrow, PaintsTheBodyTheLineAndTheHandles)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 150, 40);
    // Body and line get colours that differ from each other and from the handles, so a single
    // pixel tells which part was painted there.
    arrow->Brush->Color = clBlue;
    arrow->Pen->Color = clYellow;
    arrow->InternalLineWidth = 1;
    arrow->InternalLineFocusedWidth = 5;
    // Set outright, because the state would otherwise depend on where the real pointer happens to
    // be.
    arrow->SetHotFocused(false);
    arrow->Repaint();
    HWND window = arrow->Handle;
    EXPECT_EQ(PixelOf(window, 57, 11), COLORREF(clYellow)); // the centre line
    EXPECT_EQ(PixelOf(window, 57, 13), COLORREF(clBlue));   // beside the thin line
    EXPECT_EQ(PixelOf(window, 14, 18), COLORREF(clBlue));   // the barb
    EXPECT_EQ(PixelOf(window, 7, 11), green);               // inside the start handle
    EXPECT_EQ(PixelOf(window, 107, 11), red);               // inside the end handle
    EXPECT_EQ(PixelOf(window, 3, 7), RGB(0, 0, 0));         // the start handle's pen

    // Hot, the line is wider; a hovered handle gets the focus pen.
    arrow->SetHotFocused(true);
    SendMessageW(window, WM_MOUSEMOVE, 0, At(107, 11));
    arrow->Repaint();
    // The line runs along y 11. With the focused width of 5 it covers 9 to 13 and so reaches this
    // pixel, which the width of 1 left to the body.
    EXPECT_EQ(PixelOf(window, 57, 13), COLORREF(clYellow));
    // The corner of the hovered end handle, 4 left of and above (107, 11). The start handle keeps
    // its own black pen, so the focus pen goes to one handle only.
    EXPECT_EQ(PixelOf(window, 103, 7), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(window, 3, 7), RGB(0, 0, 0));

    HDC dc = GetDC(window);
    // An answer of 0 means that the background was not erased, which leaves all drawing to the
    // paint step.
    EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, WPARAM(dc), 0), 0);
    ReleaseDC(window, dc);
}

TEST(TransparentArrow, GdiObjectsAndRegionsStayStable)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 250, 140);
    auto center = Picture(&form, 20, 12, red);
    auto strip = Picture(&form, 32, 8, green);
    arrow->CenterImage = center.get();
    arrow->ActivityLevel = 0.5f;
    // Once with the strip: its bitmap keeps the device context it is read through.
    arrow->PointImages = strip.get();
    // Everything the loops will use is painted once before counting, so that objects made on first
    // use and then kept belong to the starting count.
    arrow->Repaint();
    arrow->PointImages = nullptr;
    arrow->RefreshAndRedraw();
    PumpPending();
    const int start = LiveGdiObjects();
    for (int i = 0; i < 1000; ++i)
        arrow->Repaint();
    for (int i = 0; i < 1000; ++i)
        arrow->RefreshAndRedraw();
    arrow->PointImages = strip.get();
    for (int i = 0; i < 1000; ++i) {
        // Small changes of both ends give 35 different shapes, so the region is built anew again
        // and again. A single object lost per round would raise the count by 1000.
        arrow->SetPos(50 + i % 7, 40, 250, 140 - i % 5);
        arrow->Repaint();
    }
    // The count is only comparable in the state it started from, which was without the strip.
    arrow->PointImages = nullptr;
    PumpPending();
    EXPECT_EQ(LiveGdiObjects(), start);
}

// ---------------------------------------------------------------------------------------------
// Pointer

TEST(TransparentArrow, PressesRecordThePartAndFireOnlyOnMouseDown)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 150, 40);
    auto center = Picture(&form, 20, 12, red);
    arrow->CenterImage = center.get();
    PumpPending();
    struct Down {
        TMouseButton button;
        TShiftState shift;
        int x, y;
    };
    std::vector<Down> downs;
    int others = 0;
    arrow->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        downs.push_back({b, s, x, y});
    };
    arrow->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++others; };
    arrow->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++others; };
    arrow->OnClick = [&](TObject*) { ++others; };

    const TRect c = arrow->CenterRectangle();
    const TPoint start(arrow->x1 - arrow->Left + arrowShift, arrow->y1 - arrow->Top + arrowShift);
    const TPoint end(arrow->x2 - arrow->Left + arrowShift, arrow->y2 - arrow->Top + arrowShift);
    // A left press on a handle would begin a drag, so the handles are pressed with the middle
    // button and only the centre and the body with the left one. The modifier keys in some rows
    // check that the shift state is passed on.
    struct Case {
        TPoint at;
        UINT down, up;
        WPARAM keys;
        int part;
        TMouseButton button;
    } cases[] = {
        {start, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, apStartHandle, mbMiddle},
        {end, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON | MK_SHIFT, apEndHandle, mbMiddle},
        {TPoint(c.left + 2, c.top + 2), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, apCenter, mbLeft},
        {TPoint(start.x + 20, start.y), WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON | MK_CONTROL, apBody,
         mbLeft},
    };
    for (const Case& k : cases) {
        downs.clear();
        SendMessageW(arrow->Handle, WM_MOUSEMOVE, 0, At(k.at.x, k.at.y));
        SendMessageW(arrow->Handle, k.down, k.keys, At(k.at.x, k.at.y));
        EXPECT_EQ(arrow->ClickedPart(), k.part) << k.at.x << "," << k.at.y;
        SendMessageW(arrow->Handle, k.up, 0, At(k.at.x, k.at.y));
        // For each button Windows numbers the messages down, up, double click in a row, so down +
        // 2 is the double click of the same button.
        SendMessageW(arrow->Handle, k.down + 2, k.keys, At(k.at.x, k.at.y)); // the double click
        SendMessageW(arrow->Handle, k.up, 0, At(k.at.x, k.at.y));
        // Four button messages were sent and only the first may have fired. The test stops here on
        // a mismatch because the lines below read the first entry.
        ASSERT_EQ(downs.size(), 1u) << k.at.x << "," << k.at.y;
        EXPECT_EQ(downs[0].button, k.button);
        EXPECT_EQ(downs[0].shift.Contains(ssShift), (k.keys & MK_SHIFT) != 0);
        EXPECT_EQ(downs[0].shift.Contains(ssCtrl), (k.keys & MK_CONTROL) != 0);
        EXPECT_EQ(downs[0].x, k.at.x);
        EXPECT_EQ(downs[0].y, k.at.y);
    }
    EXPECT_EQ(others, 0);
}

TEST(TransparentArrow, TheRightButtonShowsTheMenuOfThePartUnderIt)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 150, 40);
    std::vector<std::string> shown;
    auto menuNamed = [&](const char* name) {
        auto* menu = new TPopupMenu(&form);
        menu->Items->Add(new TMenuItem(menu));
        // The name is captured by value, since the parameter is gone by the time the menu pops up;
        // the list is shared by reference.
        menu->OnPopup = [&shown, name](TObject*) { shown.push_back(name); };
        return menu;
    };
    arrow->PopupMenu1 = menuNamed("start");
    arrow->PopupMenu2 = menuNamed("end");
    arrow->PopupMenu = menuNamed("arrow");
    struct Case {
        int x, y;
        const char* menu;
    } cases[] = {{7, 11, "start"}, {107, 11, "end"}, {57, 11, "arrow"}};
    for (const Case& c : cases) {
        shown.clear();
        SendMessageW(arrow->Handle, WM_MOUSEMOVE, 0, At(c.x, c.y));
        // An open menu runs a message loop of its own inside this call, so the send returns only
        // once the menu has been closed.
        WithMenuClosed([&] { SendMessageW(arrow->Handle, WM_RBUTTONDOWN, MK_RBUTTON, At(c.x, c.y)); });
        SendMessageW(arrow->Handle, WM_RBUTTONUP, 0, At(c.x, c.y));
        EXPECT_EQ(shown, std::vector<std::string>{c.menu}) << c.menu;
    }
}

TEST(TransparentArrow, ThePointerMakesItHotAndLeavingMakesItCold)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 250, 40);
    // Collects the changes between hot and cold. Going from the shaft to the end handle adds none,
    // because the pointer stays on the arrow and only FocusedPoint changes.
    std::vector<bool> events;
    arrow->OnSetFocus = [&](TObject* sender, bool is) {
        EXPECT_EQ(sender, arrow);
        events.push_back(is);
    };
    const POINT shaft = OnScreen(form, 150, 40);
    ASSERT_TRUE(PlacePointer(shaft.x, shaft.y));
    // The system reports real pointer movement through the message queue, so the state has to be
    // waited for.
    EXPECT_TRUE(PumpUntil([&] { return arrow->Hot(); }));
    EXPECT_EQ(arrow->FocusedPoint, -1);
    const POINT end = OnScreen(form, 250, 40);
    ASSERT_TRUE(PlacePointer(end.x, end.y));
    EXPECT_TRUE(PumpUntil([&] { return arrow->FocusedPoint == 1; }));
    // 60 pixels below the shaft is outside the window's region, so the pointer has left the arrow
    // and is over the form.
    ASSERT_TRUE(PlacePointer(shaft.x, shaft.y + 60));
    EXPECT_TRUE(PumpUntil([&] { return !arrow->Hot(); }));
    EXPECT_EQ(arrow->FocusedPoint, -1);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));

    // Set directly: an event for each change only.
    events.clear();
    arrow->SetHotFocused(true);
    arrow->SetHotFocused(true);
    arrow->SetHotFocused(false);
    EXPECT_EQ(events, (std::vector<bool>{true, false}));
}

class TransparentArrowDrag : public testing::TestWithParam<bool> {};

// The end handle dragged with the real mouse and dropped on a placer that takes it (moving it onto
// a grid of 10) or refuses it.
TEST_P(TransparentArrowDrag, TheDroppedEndAsksThePlacerAndFades)
{
    const bool accept = GetParam();
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 150, 40);
    // With the grid of 10, an accepted drop at (183, 97) ends at (180, 90). That differs from the
    // drop point, so it shows whose coordinates the arrow took.
    RecordingPlacer placer(accept, 10);
    arrow->Placer = &placer;
    const POINT from = OnScreen(form, 150, 40);
    // OnScreen adds the shift and the arrow takes it off again, so the placer is asked about (183,
    // 97) itself.
    const POINT to = OnScreen(form, 183, 97);
    DragWith(leftButton, from, to);
    PumpPending();

    ASSERT_FALSE(placer.calls.empty());
    // While the handle moves, the placer is only asked whether it would take it. The last call is
    // the drop and the one that counts.
    EXPECT_TRUE(placer.calls.front().checkOnly);
    EXPECT_EQ(placer.calls.front().capture, arrow->Handle); // the drag holds the mouse
    const RecordingPlacer::Call drop = placer.calls.back();
    EXPECT_FALSE(drop.checkOnly);
    EXPECT_EQ(drop.x, 183);
    EXPECT_EQ(drop.y, 97);
    EXPECT_NE(GetCapture(), arrow->Handle);
    EXPECT_FALSE(arrow->DraggingEnd());
    EXPECT_EQ(arrow->x1, 50);
    EXPECT_EQ(arrow->y1, 40);
    // Taken: where the placer put it; refused: where it was dropped.
    EXPECT_EQ(arrow->x2, accept ? 180 : 183);
    EXPECT_EQ(arrow->y2, accept ? 90 : 97);

    // The handle starts dark and fades in one step per tick.
    const COLORREF colour = accept ? green : red;
    const COLORREF dark = accept ? RGB(0, 75, 0) : RGB(75, 0, 0);
    EXPECT_TRUE(arrow->Animated);
    EXPECT_EQ(TColor(arrow->Brush2->Color), TColor(dark));
    // Only the dropped end fades; the other handle keeps its colour.
    EXPECT_EQ(TColor(arrow->Brush1->Color), TColor(green));
    const TPoint handle(arrow->x2 - arrow->Left + arrowShift, arrow->y2 - arrow->Top + arrowShift);
    EXPECT_EQ(PixelOf(arrow->Handle, handle.x, handle.y), dark);
    // The fade begins at ramp entry 15 and each tick goes down by one. After these 14 ticks it
    // stands at entry 1, still animated, and the 15th reaches entry 0 and ends it.
    for (int tick = 1; tick < 15; ++tick)
        arrow->DoTick();
    EXPECT_TRUE(arrow->Animated);
    EXPECT_EQ(TColor(arrow->Brush2->Color), TColor(arrow->ColorRamp(1)[1]));
    arrow->DoTick();
    EXPECT_FALSE(arrow->Animated);
    EXPECT_EQ(TColor(arrow->Brush2->Color), TColor(colour));
    EXPECT_EQ(PixelOf(arrow->Handle, handle.x, handle.y), colour); // the last step is painted too
}

INSTANTIATE_TEST_SUITE_P(Placer, TransparentArrowDrag, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Accepts" : "Refuses";
                         });

TEST(TransparentArrow, TheCaptureGoesBackToTheWindowThatHeldIt)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 150, 40);
    RecordingPlacer placer(true);
    arrow->Placer = &placer;
    HWND window = arrow->Handle;
    // The form takes the capture first, so that there is an earlier holder the arrow has to hand
    // it back to.
    SetCapture(form.Handle);
    SendMessageW(window, WM_MOUSEMOVE, 0, At(7, 11));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(7, 11));
    EXPECT_TRUE(arrow->DraggingEnd());
    EXPECT_EQ(arrow->DraggedEnd(), 0);
    EXPECT_EQ(GetCapture(), window);
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(17, 21));
    // The pointer went 10 to the right and 10 down from where the handle was pressed, and the kept
    // start point moved by the same amount, from (50, 40) to (60, 50).
    EXPECT_EQ(arrow->x1, 60);
    EXPECT_EQ(arrow->y1, 50);
    // Worked out from the current Left and Top, because dragging the start moved the window along
    // with it.
    SendMessageW(window, WM_LBUTTONUP, 0, At(arrow->x1 - arrow->Left + 3, arrow->y1 - arrow->Top + 3));
    EXPECT_EQ(GetCapture(), form.Handle);
    EXPECT_FALSE(arrow->DraggingEnd());
    ReleaseCapture();

    // A capture taken away in the middle of a drag ends it.
    SendMessageW(window, WM_MOUSEMOVE, 0, At(arrow->x1 - arrow->Left + 3, arrow->y1 - arrow->Top + 3));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON,
                 At(arrow->x1 - arrow->Left + 3, arrow->y1 - arrow->Top + 3));
    ASSERT_TRUE(arrow->DraggingEnd());
    // Windows tells the old holder about the loss during this call, so the result can be checked
    // without pumping messages.
    SetCapture(form.Handle);
    EXPECT_FALSE(arrow->DraggingEnd());
    ReleaseCapture();
}

TEST(TransparentArrow, TheDragShowsWhetherThePlacerWouldTakeTheEnd)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 150, 40);
    // A cursor other than the default, so that a refusal, which shows the arrow's own cursor, can
    // be told from a drag that set none.
    arrow->Cursor = crHandPoint;
    for (const bool accept : {true, false}) {
        RecordingPlacer placer(accept);
        arrow->Placer = &placer;
        // The helper looks up the end anew each time, since the first round has already moved it.
        const TPoint at = DragEndBy6And4(arrow);
        EXPECT_EQ(GetScreenCursor(), accept ? TCursor(crDrag) : TCursor(crHandPoint)) << accept;
        SendMessageW(arrow->Handle, WM_LBUTTONUP, 0, At(at.x, at.y));
        EXPECT_EQ(GetScreenCursor(), crDefault) << accept;
        // The placer lives for one round only, so the arrow must let go of it before it is
        // destroyed. The part after the loop also needs an arrow without one.
        arrow->Placer = nullptr;
    }
    // Without a placer the drag ends without the drop, and its cursor with it.
    HWND window = arrow->Handle;
    const int x = arrow->x1 - arrow->Left + arrowShift, y = arrow->y1 - arrow->Top + arrowShift;
    SendMessageW(window, WM_MOUSEMOVE, 0, At(x, y));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(x + 6, y + 4));
    EXPECT_EQ(GetScreenCursor(), TCursor(crHandPoint));
    SendMessageW(window, WM_LBUTTONUP, 0, At(x + 6, y + 4));
    EXPECT_EQ(GetScreenCursor(), crDefault);
}

TEST(TransparentArrow, ADragsCursorGoesWhenTheDragIsCutShort)
{
    ShownForm form{60, 60, 400, 300};
    RecordingPlacer placer(true);
    // Two ways for a drag to end without the button being released. In both the screen cursor must
    // go back, as it belongs to the whole application and would outlast the arrow.
    struct Ending {
        const char* name;
        std::function<void(TTransparentArrow*)> cut;
    } endings[] = {
        {"capture taken", [&](TTransparentArrow*) { SetCapture(form.Handle); }},
        {"arrow freed", [](TTransparentArrow* arrow) { delete arrow; }},
    };
    for (const Ending& ending : endings) {
        TTransparentArrow* arrow = AddArrow(form, 50, 40, 150, 40);
        arrow->Placer = &placer;
        DragEndBy6And4(arrow);
        ASSERT_EQ(GetScreenCursor(), TCursor(crDrag)) << ending.name;
        ending.cut(arrow);
        EXPECT_EQ(GetScreenCursor(), crDefault) << ending.name;
        // Puts capture and cursor back by hand, so that a failed round cannot spoil the next one.
        ReleaseCapture();
        SetScreenCursor(crDefault);
    }
}

TEST(TransparentArrow, ADragStaysInsideTheParent)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 150, 40);
    HWND window = arrow->Handle;
    SendMessageW(window, WM_MOUSEMOVE, 0, At(107, 11));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(107, 11));
    // Past the form's left edge: the end stays where the last movement inside put it.
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(-arrow->Left - 20, 11));
    EXPECT_EQ(arrow->x2, 150);
    SendMessageW(window, WM_LBUTTONUP, 0, At(107, 11));
    // No placer: the end stays where it was moved, its colour untouched.
    EXPECT_EQ(arrow->x2, 150);
    EXPECT_FALSE(arrow->Animated);
    EXPECT_EQ(TColor(arrow->Brush2->Color), TColor(red));
}

// ---------------------------------------------------------------------------------------------
// Animation

TEST(TransparentArrow, PreparedColoursStepBackToTheBrushColour)
{
    ShownForm form;
    TTransparentArrow* arrow = AddArrow(form, 20, 20, 120, 60);
    // The middle row prepares the dark colour without switching the animation on. DoColorTargeting
    // is called directly here and must step the fade back all the same.
    struct Case {
        bool start, end, animate;
    } cases[] = {{true, false, true}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        arrow->PrepareTargetColors(c.start, c.end, c.animate);
        EXPECT_EQ(arrow->Animated, c.animate);
        EXPECT_EQ(TColor(arrow->Brush1->Color), c.start ? TColor(RGB(0, 75, 0)) : TColor(green));
        EXPECT_EQ(TColor(arrow->Brush2->Color), c.end ? TColor(RGB(75, 0, 0)) : TColor(red));
        arrow->DoColorTargeting();
        // One step on the ramp is (255 - 75) / 15 = 12, so the first one goes from 75 to 87. An
        // end that was not prepared stays at step 0 and keeps its colour.
        EXPECT_EQ(TColor(arrow->Brush1->Color), c.start ? TColor(RGB(0, 87, 0)) : TColor(green));
        EXPECT_EQ(arrow->TargetStep(0), c.start ? 14 : 0);
        EXPECT_EQ(arrow->TargetStep(1), c.end ? 14 : 0);
        // With the step above this makes 15, the whole way from entry 15 back to entry 0.
        for (int i = 0; i < 14; ++i)
            arrow->DoColorTargeting();
        EXPECT_FALSE(arrow->Animated);
        EXPECT_EQ(TColor(arrow->Brush1->Color), TColor(green));
        EXPECT_EQ(TColor(arrow->Brush2->Color), TColor(red));
        // The fading colours never became a ramp of their own.
        EXPECT_EQ(arrow->ColorRamp(0)[0], uint32_t(green));
        EXPECT_EQ(arrow->ColorRamp(1)[0], uint32_t(red));
    }
}

TEST(TransparentArrow, DoTickLowersTheActivityLevelAndDrawsTheBar)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 50, 40, 250, 40);
    auto center = Picture(&form, 20, 40, RGB(0, 0, 255));
    arrow->CenterImage = center.get();
    arrow->ActivityLevel = 0.1f;
    // One tick takes 0.1 down to exactly 0, and the second must leave it there instead of going
    // below.
    arrow->DoTick();
    EXPECT_EQ(arrow->ActivityLevel, 0.0f);
    arrow->DoTick();
    EXPECT_EQ(arrow->ActivityLevel, 0.0f);

    // Level 0.7: dark above, lit below (x at the middle of the image).
    arrow->ActivityLevel = 0.7f;
    arrow->Repaint();
    const TRect c = arrow->CenterRectangle();
    // For an image 20 wide this is left + 10, a column inside the bar. The image is blue, so any
    // pixel the bar leaves free can be told from its black and yellow.
    const int x = (c.left + c.right - 1) / 2 + 1;
    HWND window = arrow->Handle;
    // At 0.7 the upper 30 percent are unlit. Five pixels down of 40 is within that part, and three
    // from the bottom is well within the lit one.
    EXPECT_EQ(PixelOf(window, x, c.top + 5), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(window, x, c.bottom - 3), RGB(255, 255, 0));
    EXPECT_EQ(PixelOf(window, x, c.top + 1), RGB(0, 0, 255)); // no mark yet
    arrow->ActivityLevel = 1.5f;
    EXPECT_TRUE(arrow->ActivityMark);
    arrow->Repaint();
    EXPECT_EQ(PixelOf(window, x, c.top + 1), RGB(255, 255, 0));
    EXPECT_EQ(PixelOf(window, x, c.top + 5), RGB(255, 255, 0)); // drawn as full, not above it
    // The pixel just above the image matches one three columns to the left, so the bar did not
    // spill over the top at a level above 1.
    EXPECT_EQ(PixelOf(window, x, c.top - 1), PixelOf(window, x - 3, c.top - 1));
}

TEST(TransparentArrow, ResizedAtDesignTimeTheArrowSpansTheNewSize)
{
    ShownForm form{60, 60, 400, 300};
    TTransparentArrow* arrow = AddArrow(form, 20, 20, 60, 20);
    // Has to be set before SetBounds: it is the design state that makes a new size move the two
    // points.
    arrow->ComponentState << csDesigning;
    arrow->SetBounds(30, 40, 150, 80);
    PumpPending();
    // Each point ends up 4 pixels in from its corner of the new bounds: (34, 44) and (176, 116).
    EXPECT_EQ(arrow->x1, 30 + 4);
    EXPECT_EQ(arrow->y1, 40 + 4);
    EXPECT_EQ(arrow->x2, 30 + 150 - 4);
    EXPECT_EQ(arrow->y2, 40 + 80 - 4);
}

// ---------------------------------------------------------------------------------------------
// Screenshot

TEST(TransparentArrowScreenshot, HandlesFromAStripAndACentreImage)
{
    ShownForm form{60, 60, 420, 260};
    form.Color = clWhite;
    // Has neither strip nor images, so the picture shows the brush-painted handles next to the
    // ones from the strip.
    TTransparentArrow* plain = AddArrow(form, 30, 200, 200, 120);
    TTransparentArrow* arrow = AddArrow(form, 40, 40, 360, 180);
    // The strip: plain blue, variant purple, hovered aqua and hovered variant yellow.
    auto strip = std::make_unique<TImage>(&form);
    {
        TBitmap bitmap;
        bitmap.SetSize(32, 8);
        // Four cells of 8 by 8 side by side. The variant lies 8 further on and hovering adds 16,
        // so a hovered variant is read from x 24, the yellow cell.
        const COLORREF cells[] = {RGB(0, 0, 255), RGB(128, 0, 128), RGB(0, 255, 255), RGB(255, 255, 0)};
        for (int i = 0; i < 4; ++i) {
            bitmap.Canvas->Brush->Color = TColor(cells[i]);
            bitmap.Canvas->FillRect(Rect(i * 8, 0, i * 8 + 8, 8));
        }
        strip->Picture->Graphic = &bitmap;
    }
    auto center = Picture(&form, 24, 32, RGB(0, 128, 128));
    arrow->PointImages = strip.get();
    // Affects the end handle only, as the start still shows the first cell below.
    arrow->EndPointVariant = true;
    arrow->CenterImage = center.get();
    arrow->ActivityLevel = 0.6f;
    arrow->Brush->Color = clGray;
    arrow->RefreshAndRedraw();
    plain->RefreshAndRedraw();
    PumpPending();
    HWND window = arrow->Handle;
    const TPoint start(arrow->x1 - arrow->Left + arrowShift, arrow->y1 - arrow->Top + arrowShift);
    const TPoint end(arrow->x2 - arrow->Left + arrowShift, arrow->y2 - arrow->Top + arrowShift);
    EXPECT_EQ(PixelOf(window, start.x, start.y), RGB(0, 0, 255));
    EXPECT_EQ(PixelOf(window, end.x, end.y), RGB(128, 0, 128));
    // Hovered: the cells 16 further on.
    SendMessageW(window, WM_MOUSEMOVE, 0, At(start.x, start.y));
    EXPECT_EQ(PixelOf(window, start.x, start.y), RGB(0, 255, 255));
    SendMessageW(window, WM_MOUSEMOVE, 0, At(end.x, end.y));
    // Only one handle is hovered at a time: going to the end gives the start its plain cell back.
    EXPECT_EQ(PixelOf(window, start.x, start.y), RGB(0, 0, 255));
    EXPECT_EQ(PixelOf(window, end.x, end.y), RGB(255, 255, 0));
    // The form's whole window in screen coordinates. The end handle is still hovered at this
    // point, so the saved picture shows it in yellow.
    const RECT area = {form.Left, form.Top, form.Left + form.Width, form.Top + form.Height};
    SaveScreenshotIn(ScreenshotFolder(), "TransparentArrow", &area);
}
