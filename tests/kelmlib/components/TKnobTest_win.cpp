/*
 * Drives knob, slider and check box controls on a form that is really shown, and checks what they
 * hold and what they paint. Helpers build coloured image strips, so that one pixel tells which
 * frame or track picture is on screen. Input goes in as window messages sent straight to the
 * control; values can be checked at once, while pixels are mostly read after PumpPending has let
 * pending paints run. Some tests read pixels without pumping on purpose, to require drawing within
 * the message or assignment itself. Pointer, capture and cursor counter are shared with the
 * desktop session, so the drag tests also check that they are given back.
 */
#include "kelmlib/components/TKnob_win.h"

#include "classlib/win/Compstream.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Menus.h"
#include "classlib/win/ScreenCursors.h"

#include "support/GdiObjects_win.h"
#include "support/MenuCloser_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windowsx.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

const COLORREF red = RGB(255, 0, 0);
const COLORREF green = RGB(0, 255, 0);
const COLORREF blue = RGB(0, 0, 255);

// A distinct colour for each frame of a strip.
COLORREF FrameColour(int i)
{
    // The three parts stay within a byte for indexes 0 to 21; from 22 on, red passes 255 and
    // wraps. Frame 7 is (87, 173, 93).
    return RGB(12 * i + 3, 250 - 11 * i, (i * 47 + 20) % 256);
}

COLORREF PixelOf(TWinControl* control, int x, int y)
{
    HWND window = control->Handle;
    // Reads what is on the window now, in client coordinates, so a paint still waiting in the
    // queue is not seen. A point that is clipped or outside the window gives CLR_INVALID, which
    // equals none of the expected colours.
    HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

void Fill(TBitmap& bitmap, const TRect& r, COLORREF colour)
{
    bitmap.Canvas->Brush->Color = TColor(colour);
    bitmap.Canvas->Brush->Style = bsSolid;
    // The right and bottom edges of the rectangle are not filled, so rectangles that share an edge
    // do not overlap.
    bitmap.Canvas->FillRect(r);
}

// An image control owned by the form (and not shown) holding a strip of frames side by side, frame i
// in colour(i).
TImage* Strip(TComponent* owner, int frames, int frameWidth, int frameHeight,
              const std::function<COLORREF(int)>& colour = FrameColour)
{
    auto* image = new TImage(owner);
    TBitmap bitmap;
    bitmap.SetSize(frames * frameWidth, frameHeight);
    // Frames touch without gaps: with a width of 64, frame 7 covers columns 448 to 511.
    for (int i = 0; i < frames; ++i)
        Fill(bitmap, TRect(i * frameWidth, 0, (i + 1) * frameWidth, frameHeight), colour(i));
    image->Picture->Graphic = &bitmap;
    return image;
}

TKnob* AddKnob(TForm& form, int left, int top, int width, int height)
{
    // The form owns the knob and frees it, but a test may delete it earlier.
    auto* knob = new TKnob(&form);
    knob->Parent = &form;
    knob->SetBounds(left, top, width, height);
    return knob;
}

LRESULT Send(TKnob* knob, UINT msg, WPARAM keys, int x, int y)
{
    // SendMessage returns after the window has handled the message, so no pumping is needed before
    // checking a value. Each coordinate is packed into 16 bits, and negative ones such as -58
    // survive as signed words.
    return SendMessageW(knob->Handle, msg, keys, MAKELPARAM(x, y));
}

void Click(TKnob* knob, int x, int y)
{
    Send(knob, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    // The release carries no button flag because the button is already up by then, as in a real
    // message.
    Send(knob, WM_LBUTTONUP, 0, x, y);
}

LRESULT Wheel(TKnob* knob, int delta, POINT screen)
{
    // Wheel messages carry screen coordinates, unlike the other mouse messages here, and the turn
    // sits in the high word.
    return SendMessageW(knob->Handle, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(screen.x, screen.y));
}

// The pointer's show counter (0 and up: shown).
int CursorShowCount()
{
    // ShowCursor returns the counter after its change. From 0 the first call gives -1, the second
    // restores 0, and -1 + 1 is the value before both.
    const int count = ShowCursor(FALSE);
    ShowCursor(TRUE);
    return count + 1;
}

struct KnobFixture : testing::Test {
    ShownForm form{100, 100, 420, 300};
};

TEST_F(KnobFixture, ShowsTheFrameOfTheValue)
{
    TKnob* knob = AddKnob(form, 10, 10, 64, 64);
    knob->KnobImages = Strip(&form, 20, 64, 64);
    knob->NeedFocusRect = false;
    PumpPending();
    // No frame count was given: a picture of 1280 by 64 has to be read as 20 frames of 64.
    EXPECT_EQ(knob->Strip().Count, 20);
    EXPECT_EQ(knob->Strip().FrameWidth, 64);
    // Twenty frames over 0 to 100 make 5 units each: 4.9 is still frame 0, 5 is frame 1 and 37 / 5
    // = 7.4 is frame 7. The maximum would give 20 and is held to the last frame, 19.
    struct Case {
        double value;
        int frame;
    } cases[] = {{100, 19}, {4.9, 0}, {5, 1}, {37, 7}};
    for (const Case& c : cases) {
        knob->KnobVal->Value = c.value;
        PumpPending();
        EXPECT_EQ(knob->CurrentFrame(), c.frame) << c.value;
        EXPECT_EQ(PixelOf(knob, 32, 32), FrameColour(c.frame)) << c.value;
        // A second point near the lower left corner shows that the frame fills the control and not
        // just its middle.
        EXPECT_EQ(PixelOf(knob, 1, 62), FrameColour(c.frame)) << c.value;
    }
    knob->KnobVal->Inverted = true;
    PumpPending();
    EXPECT_EQ(PixelOf(knob, 32, 32), FrameColour(12)) << "inverted 37: trunc(20 - 7.4)";
    knob->KnobVal->Inverted = false;
    // 37 of 50 over 20 frames is 14.8, so frame 14, without the value itself being set again.
    knob->KnobVal->Max = 50; // a new range shows the value's new frame
    PumpPending();
    EXPECT_EQ(PixelOf(knob, 32, 32), FrameColour(14));
}

struct CheckBoxFixture : KnobFixture {
    TKnob* box = nullptr;
    void SetUp() override
    {
        box = AddKnob(form, 10, 10, 32, 32);
        box->Kind = knbtpeCheckBox;
        // Blue is frame 0 and red frame 1; with Max set to 1 below, value and frame number are the
        // same.
        box->KnobImages = Strip(&form, 2, 32, 32, [](int i) { return i ? red : blue; });
        box->NeedFocusRect = false;
        // Keeps the value hint window out of these tests.
        box->NeedHindWindow = false;
        box->KnobVal->Max = 1;
        PumpPending();
    }
};

TEST_F(CheckBoxFixture, TwoClicksGoOnAndBack)
{
    // Names the buttons and shift keys that may start a change; a later test shows that a click
    // does nothing while this is left unset.
    box->KnobVal->ShiftStateToChange = KnobShiftBits({ssLeft});
    Click(box, 16, 16);
    PumpPending();
    EXPECT_EQ(double(box->KnobVal->Value), 1);
    EXPECT_EQ(PixelOf(box, 16, 16), red);
    Click(box, 16, 16);
    PumpPending();
    EXPECT_EQ(double(box->KnobVal->Value), 0);
    EXPECT_EQ(PixelOf(box, 16, 16), blue);
}

TEST_F(CheckBoxFixture, ADoubleClickMovesItTwice)
{
    box->KnobVal->ShiftStateToChange = KnobShiftBits({ssLeft});
    std::vector<double> seen;
    // Records each value on offer before it is taken, so a step that is later undone is still
    // seen.
    box->KnobVal->OnValueChanging = [&](TKnobParamValueHolder*, double& v) { seen.push_back(v); };
    Send(box, WM_LBUTTONDOWN, MK_LBUTTON, 16, 16);
    Send(box, WM_LBUTTONUP, 0, 16, 16);
    // Windows sends this message in place of the second button press, so a control that answers
    // only WM_LBUTTONDOWN would lose every other fast click.
    Send(box, WM_LBUTTONDBLCLK, MK_LBUTTON, 16, 16);
    Send(box, WM_LBUTTONUP, 0, 16, 16);
    EXPECT_EQ(seen, (std::vector<double>{1, 0}));
}

TEST_F(CheckBoxFixture, WithoutAShiftStateToChangeAClickDoesNothing)
{
    std::vector<TMouseButton> released;
    // The two handlers differ: releases are reported even when no change was started, while the
    // presses are not.
    box->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) { released.push_back(b); };
    bool down = false;
    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { down = true; };
    Click(box, 16, 16);
    Send(box, WM_RBUTTONDOWN, MK_RBUTTON, 16, 16);
    Send(box, WM_RBUTTONUP, MK_LBUTTON | MK_RBUTTON, 16, 16); // not exactly one button: left
    // The middle flag alone makes this release a middle one, so the button reported comes from the
    // flags where exactly one is set.
    Send(box, WM_MBUTTONUP, MK_MBUTTON, 16, 16);
    EXPECT_EQ(double(box->KnobVal->Value), 0);
    EXPECT_FALSE(down);
    EXPECT_EQ(released, (std::vector<TMouseButton>{mbLeft, mbLeft, mbMiddle}));
}

TEST_F(KnobFixture, CtrlClickTogglesAutomationAndDrawsTheFrame)
{
    TKnob* knob = AddKnob(form, 10, 10, 64, 64);
    knob->KnobImages = Strip(&form, 20, 64, 64);
    knob->NeedFocusRect = false;
    // No shift state to change was set, so the toggle must come from the Ctrl key itself and not
    // from an ordinary drag.
    Send(knob, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, 32, 32);
    Send(knob, WM_LBUTTONUP, MK_CONTROL, 32, 32);
    PumpPending();
    EXPECT_TRUE(bool(knob->KnobVal->IsAutomated));
    // The automation frame is inset by one pixel: column 1 is green while column 0 still shows the
    // strip.
    EXPECT_EQ(PixelOf(knob, 1, 20), green);
    EXPECT_EQ(PixelOf(knob, 0, 20), FrameColour(0));
}

// A knob in movement mode, where the pointer's travel counts and not its place. The range stays at
// 0 to 100.
struct DragFixture : KnobFixture {
    TKnob* knob = nullptr;
    void SetUp() override
    {
        knob = AddKnob(form, 10, 60, 64, 64);
        knob->KnobImages = Strip(&form, 20, 64, 64);
        knob->KnobVal->ShiftStateToChange = KnobShiftBits({ssLeft});
        knob->KnobVal->DirectMouseDepend = false;
        PumpPending();
    }
};

HWND ShownHint(const char* text)
{
    // The hint is a top-level window whose title is the value it shows, so looking for "10" checks
    // the text as well. A hidden window counts as none.
    HWND hint = FindWindowA(nullptr, text);
    return hint && IsWindowVisible(hint) ? hint : nullptr;
}

TEST_F(DragFixture, MovementModeFollowsThePointerAtMostHalfTheSensibilityAtOnce)
{
    Send(knob, WM_LBUTTONDOWN, MK_LBUTTON, 32, 32);
    // One pixel up adds one unit, so the value goes from 0 to 10.
    Send(knob, WM_MOUSEMOVE, MK_LBUTTON, 32, 22); // 10 pixels up
    EXPECT_DOUBLE_EQ(double(knob->KnobVal->Value), 10);
    HWND hint = ShownHint("10");
    ASSERT_NE(hint, nullptr);
    RECT r;
    GetWindowRect(hint, &r);
    // The hint's top left corner belongs at the control's bottom left corner, and the hint is at
    // least as wide as the control.
    const TPoint corner = knob->ClientToScreen(TPoint(0, 64));
    EXPECT_EQ(r.left, corner.x);
    EXPECT_EQ(r.top, corner.y);
    EXPECT_GE(r.right - r.left, 64);
    Send(knob, WM_MOUSEMOVE, MK_LBUTTON, 32, -58); // a jump of 80
    // The 80 pixels count as 50, so 10 becomes 60.
    EXPECT_DOUBLE_EQ(double(knob->KnobVal->Value), 60);
    EXPECT_NE(ShownHint("60"), nullptr);
    // The same place again adds nothing: the 30 pixels cut from the jump are lost, not made up on
    // the next move.
    Send(knob, WM_MOUSEMOVE, MK_LBUTTON, 32, -58);
    EXPECT_DOUBLE_EQ(double(knob->KnobVal->Value), 60);
    Send(knob, WM_LBUTTONUP, 0, 32, -58);
    EXPECT_EQ(ShownHint("60"), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    // After the release a move changes nothing.
    Send(knob, WM_MOUSEMOVE, 0, 32, 0);
    EXPECT_DOUBLE_EQ(double(knob->KnobVal->Value), 60);
}

TEST_F(DragFixture, APointerAtTheScreensEdgeIsPutBackInwardAndTheJumpDoesNotCount)
{
    knob->KnobVal->Value = 20;
    knob->NeedHindWindow = false;
    // Subtracting this from a screen position gives the client coordinate a message needs; client
    // y of -origin.y is screen row 0.
    const TPoint origin = knob->ClientToScreen(TPoint(0, 0));
    Send(knob, WM_LBUTTONDOWN, MK_LBUTTON, 32, 32);
    Send(knob, WM_MOUSEMOVE, MK_LBUTTON, 32, -origin.y); // the top edge of the screen
    EXPECT_DOUBLE_EQ(double(knob->KnobVal->Value), 70);  // at most 50 at once
    POINT at;
    GetCursorPos(&at);
    // The pointer is moved 6 pixels inward so that it has room to go on upward.
    EXPECT_EQ(at.y, 6);
    // Windows reports the new place as a move as well. If the knob still measured from the edge,
    // that would count as movement downward.
    Send(knob, WM_MOUSEMOVE, MK_LBUTTON, 32, 6 - origin.y); // where it was put: no movement
    EXPECT_DOUBLE_EQ(double(knob->KnobVal->Value), 70);
    Send(knob, WM_MOUSEMOVE, MK_LBUTTON, 32, 2 - origin.y);
    // From row 6 to row 2 is 4 pixels up, so 70 becomes 74.
    EXPECT_DOUBLE_EQ(double(knob->KnobVal->Value), 74);
    Send(knob, WM_LBUTTONUP, 0, 32, 2 - origin.y);
}

TEST_F(KnobFixture, AHorizontalSliderMovesItsThumbAcross)
{
    TKnob* slider = AddKnob(form, 10, 10, 100, 20);
    slider->Kind = knbtpeSlider;
    slider->NeedFocusRect = false;
    slider->NeedHindWindow = false;
    slider->TrackOrientation = orHorizontal;
    slider->KnobImages = Strip(&form, 1, 10, 10, [](int) { return red; });
    slider->TrackImage = Strip(&form, 1, 100, 40, [](int) { return green; }); // two variants stacked
    {
        // Takes a copy of the strip's picture, recolours its lower half and puts it back, so that
        // green is the first variant and blue the second.
        TBitmap lower;
        lower.Assign(slider->GetTrackImage()->Picture->Bitmap);
        Fill(lower, TRect(0, 20, 100, 40), blue);
        slider->GetTrackImage()->Picture->Graphic = &lower;
    }
    slider->DualTrackImage = true;
    slider->TrackVal->ShiftStateToChange = KnobShiftBits({ssLeft});
    // Across the track x decides the value, so the holder has to follow the pointer's x.
    slider->TrackVal->MouseXYDependency = mdX;
    slider->TrackVal->Value = 30;
    PumpPending();
    // The track is 100 pixels long for 100 units, so value 30 puts the thumb's centre at x 30,
    // half way down the height of 20.
    EXPECT_EQ(slider->Thumb().x, 30);
    EXPECT_EQ(slider->Thumb().y, 10);
    EXPECT_EQ(PixelOf(slider, 30, 10), red);
    // The first track picture shows on the side before the thumb and the second after it.
    EXPECT_EQ(PixelOf(slider, 10, 10), green);
    EXPECT_EQ(PixelOf(slider, 60, 10), blue);
    Send(slider, WM_LBUTTONDOWN, MK_LBUTTON, 80, 10);
    Send(slider, WM_MOUSEMOVE, MK_LBUTTON, 80, 10);
    Send(slider, WM_LBUTTONUP, 0, 80, 10);
    EXPECT_DOUBLE_EQ(double(slider->TrackVal->Value), 80);
    // Read without pumping: the slider has to paint during the drag messages. Column 60 now lies
    // before the thumb and has turned green.
    EXPECT_EQ(PixelOf(slider, 80, 10), red);
    EXPECT_EQ(PixelOf(slider, 60, 10), green);
}

TEST_F(DragFixture, DirectModeOnAKnobGivesItsFirstValue)
{
    knob->KnobVal->DirectMouseDepend = true;
    knob->KnobVal->Value = 40;
    Send(knob, WM_LBUTTONDOWN, MK_LBUTTON, 32, 32);
    Send(knob, WM_MOUSEMOVE, MK_LBUTTON, 40, 10);
    // A knob has no track to read a place from, so direct mode gives the minimum, whatever the
    // pointer's position.
    EXPECT_DOUBLE_EQ(double(knob->KnobVal->Value), 0);
    Send(knob, WM_LBUTTONUP, 0, 40, 10);
}

TEST_F(DragFixture, AMoveWithoutButtonsEndsTheDrag)
{
    Send(knob, WM_LBUTTONDOWN, MK_LBUTTON, 32, 32);
    EXPECT_EQ(GetCapture(), knob->Handle);
    // No button flag means the release went elsewhere. The drag ends here, and the 10 pixels of
    // this move do not count.
    Send(knob, WM_MOUSEMOVE, 0, 32, 22);
    EXPECT_NE(GetCapture(), knob->Handle);
    EXPECT_DOUBLE_EQ(double(knob->KnobVal->Value), 0);
}

TEST_F(DragFixture, ADragCutShortGivesTheCursorAndThePointerBack)
{
    // One way to interrupt a drag, with the cursor it runs under. The case that frees the knob has
    // to stay last, since the following cases would have no knob to press.
    struct Ending {
        const char* name;
        TCursor cursor;
        std::function<void()> cut;
    } endings[] = {
        {"capture taken, screen cursor", crHandPoint, [&] { SetCapture(form.Handle); }},
        {"capture taken, hidden pointer", crNone, [&] { SetCapture(form.Handle); }},
        {"knob freed", crHandPoint, [&] { delete std::exchange(knob, nullptr); }},
    };
    for (const Ending& ending : endings) {
        knob->KnobVal->CursorForChange = ending.cursor;
        // The counter is compared with its value before the press, not with 0, since a machine
        // without a mouse may start elsewhere.
        const int shown = CursorShowCount();
        Send(knob, WM_LBUTTONDOWN, MK_LBUTTON, 32, 32);
        ASSERT_EQ(GetCapture(), knob->Handle) << ending.name;
        ending.cut();
        EXPECT_EQ(GetScreenCursor(), crDefault) << ending.name;
        EXPECT_EQ(CursorShowCount(), shown) << ending.name;
        // Takes the capture back from the form, so that the next case starts without one.
        ReleaseCapture();
        // The case that freed the knob has also emptied the pointer.
        if (knob) {
            EXPECT_EQ(knob->KnobVal->GetState(), kpsNormal) << ending.name;
            // Later moves with the button held are no drag.
            Send(knob, WM_MOUSEMOVE, MK_LBUTTON, 32, 12);
            EXPECT_DOUBLE_EQ(double(knob->KnobVal->Value), 0) << ending.name;
        }
    }
}

TEST_F(DragFixture, DisabledHolderTakesNoInput)
{
    // Each way in is tried: drag, wheel and key. The 30 pixels upward alone would have made the
    // value 30 in an enabled holder.
    knob->KnobVal->StateType = knobDisabled;
    Send(knob, WM_LBUTTONDOWN, MK_LBUTTON, 32, 32);
    Send(knob, WM_MOUSEMOVE, MK_LBUTTON, 32, 2);
    Send(knob, WM_LBUTTONUP, 0, 32, 2);
    Wheel(knob, -120, knob->ClientToScreen(TPoint(32, 32)));
    Send(knob, WM_KEYDOWN, VK_HOME, 0, 0);
    EXPECT_EQ(double(knob->KnobVal->Value), 0);
}

TEST_F(DragFixture, HomeTwiceGoesToTheMaximumThenTheMiddle)
{
    knob->KnobVal->Value = 30;
    std::vector<WORD> keys;
    knob->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keys.push_back(key); };
    // Before any press the keys change nothing, and are still answered.
    EXPECT_EQ(Send(knob, WM_KEYDOWN, VK_HOME, 0, 0), 1);
    EXPECT_EQ(double(knob->KnobVal->Value), 30);
    knob->KnobVal->ShiftStateToChange = KnobShiftBits({});
    // A press picks the holder that the keys act on; before it, Home left the value at 30.
    Click(knob, 32, 32);
    // Home goes to 100 and, pressed there again, to the middle, 50; End does the same from 0. Page
    // Up and Page Down step by 1. An unknown key is answered with 0 and changes nothing.
    struct Case {
        WORD key;
        LRESULT answer;
        double value;
    } cases[] = {{VK_HOME, 1, 100}, {VK_HOME, 1, 50}, {VK_PRIOR, 1, 51}, {VK_NEXT, 1, 50},
                 {VK_END, 1, 0},    {VK_END, 1, 50},  {'A', 0, 50}};
    for (const Case& c : cases) {
        EXPECT_EQ(Send(knob, WM_KEYDOWN, c.key, 0, 0), c.answer) << c.key;
        EXPECT_EQ(double(knob->KnobVal->Value), c.value) << c.key;
    }
    // One key before the press and seven after it: the event also gets keys that change nothing,
    // such as 'A'.
    EXPECT_EQ(keys.size(), 8u);
    // The control's hint follows the value.
    EXPECT_EQ(AnsiString(knob->Hint), "Mid");
    EXPECT_TRUE(bool(knob->ShowHint));
    Send(knob, WM_KEYDOWN, VK_PRIOR, 0, 0);
    EXPECT_EQ(AnsiString(knob->Hint), "51");
}

TEST_F(KnobFixture, TheWheelChangesAHolderOnlyWhileThePointerIsOverIt)
{
    TKnob* knob = AddKnob(form, 10, 10, 64, 64);
    knob->KnobImages = Strip(&form, 20, 64, 64);
    knob->KnobVal->Value = 50;
    const POINT inside = knob->ClientToScreen(TPoint(32, 32));
    const POINT outside = knob->ClientToScreen(TPoint(200, 32));
    // Each row goes on from the value the row before it left. Turning down raises the value,
    // turning up lowers it, and 960, eight notches at once, is still one step.
    struct Case {
        const char* what;
        bool hovered;
        POINT at;
        int delta;
        double value;
    } cases[] = {
        {"not hovered yet", false, inside, -120, 50},
        {"hovered, down", true, inside, -120, 51},
        {"hovered, up", true, inside, 120, 50},
        {"hovered, a big notch is one step", true, inside, 960, 49},
        {"pointer gone", false, inside, -120, 49},
        {"wheel outside", true, outside, -120, 49},
    };
    for (const Case& c : cases) {
        // A move to (-10, -10) lies outside the control and ends the hover. The position in the
        // wheel message is a condition of its own, as the last row shows.
        Send(knob, WM_MOUSEMOVE, 0, c.hovered ? 32 : -10, c.hovered ? 32 : -10);
        Wheel(knob, c.delta, c.at);
        EXPECT_EQ(double(knob->KnobVal->Value), c.value) << c.what;
    }
    knob->KnobVal->WheelAccept = watAlways;
    Wheel(knob, -120, inside);
    EXPECT_EQ(double(knob->KnobVal->Value), 50);
    // The pointer is put over the knob again, so just the setting can keep the value at 50.
    knob->KnobVal->WheelAccept = watNone;
    Send(knob, WM_MOUSEMOVE, 0, 32, 32);
    Wheel(knob, -120, inside);
    EXPECT_EQ(double(knob->KnobVal->Value), 50);
}

TEST_F(DragFixture, CursorNoneHidesThePointerAndPutsItBackOnTheHandle)
{
    knob->KnobVal->CursorForChange = crNone;
    const TPoint start = knob->ClientToScreen(TPoint(20, 32));
    // The real pointer is put where the press message says it is, because the knob has to return
    // the real one afterwards.
    ASSERT_TRUE(PlacePointer(start.x, start.y));
    const int shown = CursorShowCount();
    Send(knob, WM_LBUTTONDOWN, MK_LBUTTON, 20, 32);
    // Exactly one lower: a second hide without a matching show would leave the pointer invisible
    // after the drag.
    EXPECT_EQ(CursorShowCount(), shown - 1);
    // The pointer wanders far below the knob before the release.
    SetCursorPos(start.x + 100, start.y + 150);
    Send(knob, WM_MOUSEMOVE, MK_LBUTTON, 120, 182);
    Send(knob, WM_LBUTTONUP, 0, 120, 182);
    EXPECT_EQ(CursorShowCount(), shown);
    POINT at;
    GetCursorPos(&at);
    // Row 63 is the last of the control's 64 rows, the nearest one to a pointer that ended 150
    // pixels lower.
    const TPoint bottom = knob->ClientToScreen(TPoint(0, 63));
    EXPECT_EQ(at.x, start.x);  // where it was hidden
    EXPECT_EQ(at.y, bottom.y); // the current height held to the handle
}

TEST_F(DragFixture, ARightClickThatStartsNoDragOpensTheHoldersMenu)
{
    auto* menu = new TPopupMenu(&form);
    int shown = 0;
    menu->OnPopup = [&](TObject*) { ++shown; };
    knob->KnobVal->PopupMenu = menu;
    // An open menu holds up the sender until it closes, so the press goes through a helper that
    // closes it.
    WithMenuClosed([&] { Send(knob, WM_RBUTTONDOWN, MK_RBUTTON, 32, 32); });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(knob->KnobVal->GetState(), kpsNormal); // released before the menu
    // A right press that starts a drag opens nothing.
    knob->KnobVal->ShiftStateToChange = KnobShiftBits({ssRight});
    // Wrapped as well, so that a menu opened by mistake fails the count below and does not hang
    // the test.
    WithMenuClosed([&] { Send(knob, WM_RBUTTONDOWN, MK_RBUTTON, 32, 32); });
    Send(knob, WM_RBUTTONUP, 0, 32, 32);
    EXPECT_EQ(shown, 1);
    delete menu;
    // The holder has to drop its reference when the menu is deleted, or it would point to freed
    // memory.
    EXPECT_EQ(knob->KnobVal->GetPopupMenu(), nullptr);
}

TEST_F(DragFixture, TheHoldersCursorWhileThePointerIsOverIt)
{
    knob->Cursor = crCross;
    // While hovered, the holder's cursor replaces the control's own, which therefore has to be
    // remembered and put back.
    knob->KnobVal->Cursor = crHandPoint;
    Send(knob, WM_MOUSEMOVE, 0, 32, 32);
    EXPECT_EQ(TCursor(knob->Cursor), crHandPoint);
    EXPECT_EQ(knob->KnobVal->GetState(), kpsHotTracked);
    // There are two ways out: this notification, and below it a move to a point outside the
    // control. Both must restore the cross.
    Send(knob, CM_MOUSELEAVE, 0, 70, 32);
    EXPECT_EQ(TCursor(knob->Cursor), crCross);
    Send(knob, WM_MOUSEMOVE, 0, 32, 32);
    Send(knob, WM_MOUSEMOVE, 0, -3, 32);
    EXPECT_EQ(TCursor(knob->Cursor), crCross);
    EXPECT_EQ(knob->KnobVal->GetState(), kpsNormal);
}

TEST_F(KnobFixture, StripsOfTheHandlesLook)
{
    TKnob* knob = AddKnob(form, 10, 10, 32, 32);
    knob->NeedFocusRect = false;
    knob->KnobImages = Strip(&form, 1, 32, 32, [](int) { return blue; });
    knob->KnobImagesHotTracked = Strip(&form, 1, 32, 32, [](int) { return green; });
    knob->KnobVal->ShiftStateToChange = KnobShiftBits({ssLeft});
    PumpPending();
    // The steps run in order on one knob, each starting from the state the last one left.
    struct Step {
        const char* what;
        std::function<void()> act;
        // With no pressed strip the hot-tracked one stays. The release goes back to the normal
        // look although the pointer is still inside; the next move makes it hot again.
        COLORREF shown;
    } steps[] = {
        {"hovered", [&] { Send(knob, WM_MOUSEMOVE, 0, 16, 16); }, green},
        {"pressed without a pressed strip", [&] { Send(knob, WM_LBUTTONDOWN, MK_LBUTTON, 16, 16); }, green},
        {"released", [&] { Send(knob, WM_LBUTTONUP, 0, 16, 16); }, blue},
        {"hovered again", [&] { Send(knob, WM_MOUSEMOVE, 0, 16, 16); }, green},
        {"left", [&] { Send(knob, WM_MOUSEMOVE, 0, -5, 16); }, blue},
        {"no hot look allowed",
         [&] {
             knob->KnobVal->AllowHilightHotTrack = false;
             Send(knob, WM_MOUSEMOVE, 0, 16, 16);
         },
         blue},
    };
    for (const Step& step : steps) {
        step.act();
        PumpPending();
        EXPECT_EQ(PixelOf(knob, 16, 16), step.shown) << step.what;
    }
}

TEST_F(KnobFixture, MutedDisabledAndAutomatedOverlays)
{
    TKnob* slider = AddKnob(form, 10, 10, 40, 100);
    slider->Kind = knbtpeSlider;
    slider->NeedFocusRect = false;
    slider->BkColor = TColor(blue);
    slider->KnobImages = Strip(&form, 1, 20, 20, [](int) { return red; });
    slider->MuteUpdrawImage = Strip(&form, 1, 6, 6, [](int) { return green; });
    slider->DisableUpdrawImage = Strip(&form, 1, 6, 6, [](int) { return RGB(255, 255, 0); });
    // The value is at the middle of a track 100 high, so the thumb's centre is (20, 50) and its
    // frame reaches 10 pixels each way.
    slider->TrackVal->Value = 50; // the thumb's frame: (10, 40) to (30, 60)
    PumpPending();
    EXPECT_EQ(PixelOf(slider, 20, 50), red);
    // The thumb and the track have separate holders, so each may be in a state of its own and show
    // its own overlay.
    slider->KnobVal->StateType = knobMuted;
    slider->TrackVal->StateType = knobDisabled;
    slider->TrackVal->IsAutomated = true;
    PumpPending();
    EXPECT_EQ(PixelOf(slider, 20, 50), green);          // centred on the thumb
    // The 6 pixel overlay covers columns 17 to 22 around the centre, so column 12 is still the
    // thumb's red.
    EXPECT_EQ(PixelOf(slider, 12, 50), red);            // the rest of the thumb
    EXPECT_EQ(PixelOf(slider, 3, 3), RGB(255, 255, 0)); // the track's, at its corner
    EXPECT_EQ(PixelOf(slider, 1, 30), green);           // the automation frame
    EXPECT_EQ(PixelOf(slider, 0, 30), blue);
    // Column 3 is background again, so the frame is a thin line and not a filled area.
    EXPECT_EQ(PixelOf(slider, 3, 30), blue);
}

TEST_F(KnobFixture, AutoSizeTakesTheFrameSize)
{
    TKnob* knob = AddKnob(form, 10, 10, 20, 20);
    knob->KnobImages = Strip(&form, 20, 48, 48);
    knob->AutoSize = true;
    // The control was 20 by 20, so the 48 comes from one frame and not from the strip's full width
    // of 960.
    EXPECT_EQ(knob->GetWidth(), 48);
    EXPECT_EQ(knob->GetHeight(), 48);
    knob->KnobImagesOrientation = orHorizontal;
    // 960 / 40 = 24: a forced count overrides the one found from the picture's shape, and the
    // control's size follows it.
    knob->ForcedKnobCount = 40; // frames 24 wide
    EXPECT_EQ(knob->GetWidth(), 24);
    EXPECT_EQ(knob->GetHeight(), 48);
}

TEST_F(KnobFixture, TheStripImageDeletedWhileShown)
{
    TKnob* knob = AddKnob(form, 10, 10, 32, 32);
    knob->NeedFocusRect = false;
    knob->KnobImages = Strip(&form, 1, 32, 32, [](int) { return blue; });
    TImage* pressed = Strip(&form, 1, 32, 32, [](int) { return red; });
    knob->KnobImagesPressed = pressed;
    knob->KnobVal->ShiftStateToChange = KnobShiftBits({ssLeft});
    PumpPending();
    EXPECT_EQ(PixelOf(knob, 16, 16), blue);
    Send(knob, WM_LBUTTONDOWN, MK_LBUTTON, 16, 16);
    PumpPending();
    EXPECT_EQ(PixelOf(knob, 16, 16), red);
    // Deleted while the button is held, when this very strip is on screen.
    delete pressed;
    EXPECT_EQ(knob->GetKnobImagesPressed(), nullptr);
    // There is no fallback to the normal strip here; a strip is chosen again at the next change of
    // state.
    EXPECT_EQ(knob->CurrentStrip(), nullptr);
    knob->Repaint();
    PumpPending();
    EXPECT_EQ(PixelOf(knob, 16, 16), ColorToRGB(knob->Color)) << "nothing is drawn";
    knob->Width = 40; // preparing again does not bring a strip back
    PumpPending();
    EXPECT_EQ(PixelOf(knob, 16, 16), ColorToRGB(knob->Color));
    Send(knob, WM_LBUTTONUP, 0, 16, 16); // the next state change: normal
    PumpPending();
    EXPECT_EQ(PixelOf(knob, 16, 16), blue);
    // The normal strip is the last one left, so now nothing is drawn even in the normal state.
    delete knob->GetKnobImages();
    knob->Repaint();
    PumpPending();
    EXPECT_EQ(PixelOf(knob, 16, 16), ColorToRGB(knob->Color));
}

TEST_F(KnobFixture, AnImageInSeveralPlacesIsForgottenWhenItGoesAfterLeavingSome)
{
    TKnob* knob = AddKnob(form, 10, 10, 32, 32);
    knob->NeedFocusRect = false;
    knob->KnobImages = Strip(&form, 1, 32, 32, [](int) { return blue; });
    // Owned by no one, so only the knob's own request tells it of the image's going.
    TImage* shared = Strip(nullptr, 1, 32, 32, [](int) { return red; });
    knob->KnobImagesPressed = shared;
    knob->KnobImagesHotTracked = shared;
    knob->MuteUpdrawImage = shared;
    // It leaves a strip's place and an overlay's; the hot-tracked strip still holds it.
    knob->KnobImagesPressed = Strip(&form, 1, 32, 32, [](int) { return green; });
    knob->MuteUpdrawImage = nullptr;
    delete shared;
    // A knob that stopped listening when the image left its first place would keep a dangling
    // pointer here.
    EXPECT_EQ(knob->GetKnobImagesHotTracked(), nullptr);
    knob->Repaint();
    PumpPending();
    EXPECT_EQ(PixelOf(knob, 16, 16), blue);
}

TEST_F(KnobFixture, ZeroDivisorsLeaveValueAndFrame)
{
    // Set builds the situation and is painted, then act forces the calculation with the zero
    // divisor. Value and frame are what must be left afterwards.
    struct Case {
        const char* what;
        std::function<void(TKnob*)> set;
        std::function<void(TKnob*)> act;
        double value;
        int frame;
    } cases[] = {
        {"Max = Min",
         [](TKnob* k) {
             k->KnobVal->Value = 100;
             // Paints frame 19 while the range is still open, so that there is a frame to keep
             // once Min equals Max.
             PumpPending();
             k->KnobVal->Min = 100;
         },
         [](TKnob* k) {
             k->KnobVal->Value = 100;
             k->Invalidate();
         },
         100, 19},
        {"one-frame check box",
         [&](TKnob* k) {
             // A check box steps from frame to frame, and with one frame there is no next one: the
             // click leaves 30.
             k->KnobImages = Strip(&form, 1, 64, 64);
             k->Kind = knbtpeCheckBox;
             k->KnobVal->ShiftStateToChange = KnobShiftBits({ssLeft});
             k->KnobVal->Value = 30;
         },
         [](TKnob* k) { Click(k, 32, 32); }, 30, 0},
        {"sensibility 0",
         [](TKnob* k) {
             k->KnobVal->ShiftStateToChange = KnobShiftBits({ssLeft});
             k->KnobVal->DirectMouseDepend = false;
             // Travel is measured against the sensibility. At 0 the move of 20 pixels has no
             // measure, so 30 and its frame, 30 / 5 = 6, stay.
             k->KnobVal->MouseSensibility = 0;
             k->KnobVal->Value = 30;
         },
         [](TKnob* k) {
             Send(k, WM_LBUTTONDOWN, MK_LBUTTON, 32, 32);
             Send(k, WM_MOUSEMOVE, MK_LBUTTON, 32, 12);
             Send(k, WM_LBUTTONUP, 0, 32, 12);
         },
         30, 6},
        {"zero-size control",
         [](TKnob* k) {
             k->KnobVal->Value = 30;
             k->SetBounds(10, 10, 0, 0);
         },
         [](TKnob* k) {
             k->Repaint();
             k->KnobVal->Value = 30;
         },
         30, 6},
        {"zero-size picture",
         [&](TKnob* k) {
             auto* empty = new TImage(&form);
             TBitmap none;
             // A picture with no width has no frames. The frame shown is 0, but the value still
             // has to accept 70.
             none.SetSize(0, 64);
             empty->Picture->Graphic = &none;
             k->KnobImages = empty;
             k->KnobVal->Value = 30;
         },
         [](TKnob* k) {
             k->Repaint();
             k->KnobVal->Value = 70;
         },
         70, 0},
    };
    for (const Case& c : cases) {
        // A new knob for each case, deleted at the end, so that a broken setup does not reach the
        // next one.
        TKnob* knob = AddKnob(form, 10, 10, 64, 64);
        knob->KnobImages = Strip(&form, 20, 64, 64);
        PumpPending();
        c.set(knob);
        PumpPending();
        c.act(knob);
        PumpPending();
        EXPECT_EQ(double(knob->KnobVal->Value), c.value) << c.what;
        EXPECT_EQ(knob->CurrentFrame(), c.frame) << c.what;
        delete knob;
    }
}

// An upright slider 100 pixels high with its value at 50, so one unit is one pixel. Its track has
// two pictures side by side, green before the thumb and blue after it.
struct SliderFixture : KnobFixture {
    TKnob* slider = nullptr;
    void SetUp() override
    {
        slider = AddKnob(form, 10, 10, 20, 100);
        slider->Kind = knbtpeSlider;
        slider->NeedFocusRect = false;
        slider->NeedHindWindow = false;
        slider->KnobImages = Strip(&form, 1, 10, 10, [](int) { return red; });
        slider->TrackImage = Strip(&form, 2, 20, 100, [](int i) { return i ? blue : green; });
        slider->DualTrackImage = true;
        slider->TrackVal->ShiftStateToChange = KnobShiftBits({ssLeft});
        slider->TrackVal->Value = 50;
        PumpPending();
    }
};

TEST_F(SliderFixture, TheThumbStandsOnTheTrackSplittingItsTwoPictures)
{
    EXPECT_EQ(slider->Thumb().x, 10);
    EXPECT_EQ(slider->Thumb().y, 50);
    EXPECT_EQ(PixelOf(slider, 10, 50), red);
    EXPECT_EQ(PixelOf(slider, 10, 20), green);
    EXPECT_EQ(PixelOf(slider, 10, 80), blue);
    // A drag on the track sets the value from the pointer's place.
    Send(slider, WM_LBUTTONDOWN, MK_LBUTTON, 10, 90);
    Send(slider, WM_MOUSEMOVE, MK_LBUTTON, 10, 90);
    // The place itself counts, not the travel: row 90 of 100 is value 90 after a move that went
    // nowhere.
    EXPECT_DOUBLE_EQ(double(slider->TrackVal->Value), 90);
    // Not pumped: thumb and track have to be drawn again during the move itself.
    EXPECT_EQ(PixelOf(slider, 10, 90), red);
    EXPECT_EQ(PixelOf(slider, 10, 50), green);
    Send(slider, WM_MOUSEMOVE, MK_LBUTTON, 10, 130); // below the track: held to Max
    EXPECT_DOUBLE_EQ(double(slider->TrackVal->Value), 100);
    // Back inside the track the value follows at once; the 30 pixels spent below it do not have to
    // be undone first.
    Send(slider, WM_MOUSEMOVE, MK_LBUTTON, 10, 20);
    Send(slider, WM_LBUTTONUP, 0, 10, 20);
    EXPECT_DOUBLE_EQ(double(slider->TrackVal->Value), 20);
    PumpPending();
    EXPECT_EQ(PixelOf(slider, 10, 20), red);
    EXPECT_EQ(PixelOf(slider, 10, 50), blue);
}

TEST_F(SliderFixture, AMovedThumbRedrawsOnlyTheStretchItCrossed)
{
    // A mark drawn on the window far from the thumb stays: only the changed stretch is copied.
    HWND window = slider->Handle;
    HDC dc = GetDC(window);
    // Rows 0 to 9, away from the thumb, which moves between rows 45 and 65.
    const RECT mark{0, 0, 20, 10};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &mark, magenta);
    DeleteObject(magenta);
    ReleaseDC(window, dc);
    slider->TrackVal->Value = 60;
    // Read without pumping, since the mark is not part of the slider's own picture and a full
    // repaint would wipe it out.
    EXPECT_EQ(PixelOf(slider, 10, 60), red);
    EXPECT_EQ(PixelOf(slider, 10, 50), green);
    EXPECT_EQ(PixelOf(slider, 10, 5), RGB(255, 0, 255));
}

TEST_F(SliderFixture, ATransparentThumbLeavesTheTrackSeenThroughIt)
{
    // A red frame with a hole in the transparent colour.
    const COLORREF key = RGB(255, 0, 255);
    auto* thumb = new TImage(&form);
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    Fill(bitmap, TRect(0, 0, 10, 10), red);
    // With the thumb's frame starting at (5, 45), the hole covers columns 8 to 11 and rows 48 to
    // 51.
    Fill(bitmap, TRect(3, 3, 7, 7), key);
    bitmap.TransparentColor = TColor(key);
    thumb->Picture->Graphic = &bitmap;
    thumb->Transparent = true;
    slider->KnobImages = thumb;
    PumpPending();
    // This point lies on the red border of the frame. The two below it lie in the hole, on either
    // side of the thumb's centre at row 50, where the track changes from green to blue.
    EXPECT_EQ(PixelOf(slider, 6, 46), red);
    EXPECT_EQ(PixelOf(slider, 10, 51), blue); // the track after the thumb's centre
    EXPECT_EQ(PixelOf(slider, 10, 48), green);
}

TEST_F(SliderFixture, OffsetsThatLeaveNoTrackKeepTheValueAndTheThumb)
{
    // The two offsets together use up the whole track, leaving no length to divide the pointer's
    // place by.
    slider->TrackBegOffPos = 0.5;
    slider->TrackEndOffPos = 0.5;
    PumpPending();
    Send(slider, WM_LBUTTONDOWN, MK_LBUTTON, 10, 90);
    Send(slider, WM_MOUSEMOVE, MK_LBUTTON, 10, 80);
    Send(slider, WM_LBUTTONUP, 0, 10, 80);
    EXPECT_EQ(double(slider->TrackVal->Value), 50);
    EXPECT_FALSE(slider->HasThumb());
}

TEST_F(SliderFixture, AutoSizeTakesHalfTheDualTrack)
{
    // Starts from a size that fits neither side. The track picture is 40 by 100 and holds two
    // variants, so one of them is 20 wide.
    slider->SetBounds(10, 10, 70, 70);
    slider->AutoSize = true;
    EXPECT_EQ(slider->GetWidth(), 20);
    EXPECT_EQ(slider->GetHeight(), 100);
}

TEST_F(KnobFixture, PublishedPropertiesRoundTrip)
{
    // Gives the written stream as a string, so that property names can be searched for in the
    // bytes.
    auto write = [](TComponent* c) {
        TMemoryStream stream;
        WriteComponent(stream, c);
        return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
    };
    TKnob fresh(nullptr);
    // A knob with nothing changed writes none of its holder's properties; only what differs from
    // the defaults is stored.
    EXPECT_EQ(write(&fresh).find("KnobVal"), std::string::npos);
    TKnob source(nullptr);
    source.Kind = knbtpeSlider;
    source.KnobVal->Format = "%.1f dB";
    source.TrackVal->ShiftStateToChange = KnobShiftBits({ssLeft, ssShift});
    source.TrackVal->WheelAccept = watAlways;
    source.Brush->Color = clRed;
    const std::string bytes = write(&source);
    EXPECT_NE(bytes.find("KnobVal.Format"), std::string::npos);
    TKnob target(nullptr);
    TMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    // Writing left the position at the end of the stream, and reading starts at the current
    // position.
    stream.Position = 0;
    ReadComponent(stream, &target);
    EXPECT_EQ(KINDTYPE(target.Kind), knbtpeSlider);
    EXPECT_EQ(AnsiString(target.KnobVal->Format), "%.1f dB");
    // The flags are named in the other order here on purpose: they form a set, so the order does
    // not matter.
    EXPECT_EQ(TKnobShiftBits(target.TrackVal->ShiftStateToChange), KnobShiftBits({ssShift, ssLeft}));
    EXPECT_EQ(WHEELACEPTTYPE(target.TrackVal->WheelAccept), watAlways);
    EXPECT_EQ(TColor(target.Brush->Color), clRed);
}

TEST_F(KnobFixture, TheUnitOffersBothControlsOnThePalette)
{
    TVButton button(&form);
    EXPECT_STREQ(button.ClassName(), "TVButton");
    // Registration has to run before the palette page is asked for its names.
    Knob::Register();
    const auto names = RegisteredComponents("Kelm");
    for (const char* name : {"TKnob", "TVButton"})
        EXPECT_NE(std::find(names.begin(), names.end(), AnsiString(name)), names.end()) << name;
}

// A knob, a slider and a check box, each as the user sees it, and their GDI use over many paints.
struct Shown {
    const char* name;
    std::function<TKnob*(TForm&)> make;
};

std::vector<Shown> ShownKnobs()
{
    // The three controls stand at columns 20, 110 and 160 and do not overlap, so they can stay on
    // one form together while the screenshots are taken.
    return {
        {"knob",
         [](TForm& form) {
             TKnob* k = AddKnob(form, 20, 20, 64, 64);
             k->KnobImages = Strip(&form, 20, 64, 64);
             k->KnobVal->Value = 37;
             return k;
         }},
        {"slider",
         [](TForm& form) {
             TKnob* k = AddKnob(form, 110, 20, 20, 100);
             k->Kind = knbtpeSlider;
             k->KnobImages = Strip(&form, 1, 16, 8, [](int) { return red; });
             k->TrackImage = Strip(&form, 2, 20, 100, [](int i) { return i ? blue : green; });
             k->DualTrackImage = true;
             k->TrackVal->Value = 30;
             return k;
         }},
        {"checkbox",
         [](TForm& form) {
             TKnob* k = AddKnob(form, 160, 20, 32, 32);
             k->Kind = knbtpeCheckBox;
             k->KnobImages = Strip(&form, 2, 32, 32, [](int i) { return i ? red : blue; });
             k->KnobVal->Max = 1;
             k->KnobVal->Value = 1;
             return k;
         }},
    };
}

TEST_F(KnobFixture, Screenshots)
{
    for (const Shown& s : ShownKnobs()) {
        TKnob* k = s.make(form);
        // Paints the new control before the screen is copied; the rectangle is taken in screen
        // coordinates for the same reason.
        PumpPending();
        RECT onScreen;
        GetWindowRect(k->Handle, &onScreen);
        SaveScreenshotIn(ScreenshotFolder(), std::string("Knob-") + s.name, &onScreen);
    }
}

TEST_F(KnobFixture, GdiObjectsStableOverAThousandPaints)
{
    for (const Shown& s : ShownKnobs()) {
        TKnob* k = s.make(form);
        // A slider's thumb follows the track's holder, so that is the one to change; the other
        // kinds follow the knob's holder.
        TKnobParamValueHolder* holder = k->GetKind() == knbtpeSlider ? k->GetTrackVal() : k->GetKnobVal();
        // One full paint and one change of value come before the count, so that objects made once
        // and then kept are not taken for a leak.
        k->Repaint();
        holder->Value = 1;
        PumpPending();
        const int start = LiveGdiObjects();
        for (int i = 0; i < 1000; ++i) {
            // Going between both ends makes the look change at nearly every step, which exercises
            // the partial redraw; the full repaint runs at every tenth step.
            holder->Value = i % 2 ? holder->GetMax() : holder->GetMin();
            if (i % 10 == 0)
                k->Repaint();
        }
        PumpPending();
        // The count must match exactly: even one object lost per full repaint would add 100.
        EXPECT_EQ(LiveGdiObjects(), start) << s.name;
        // Deleted here, so that the next control's count does not include this one's paints.
        delete k;
    }
}

} // namespace
