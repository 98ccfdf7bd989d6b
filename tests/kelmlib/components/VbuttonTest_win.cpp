/*
 * Drives a real TVButton on a shown form with window messages and reads back the pixels it paints,
 * its mouse capture, its popup menu and its streamed properties. The fixture gives every test that
 * uses it a fresh form; AddButton puts a grey button there, and solid-coloured strips reveal by a
 * single pixel which image and frame was drawn. The form owns the strips as well as the buttons,
 * so a test can delete a strip while the button still shows it. Pending messages are pumped before
 * pixels are read, and a look changed after painting shows only once Resize has made the button
 * rebuild its buffer.
 */
#include "kelmlib/components/Vbutton_win.h"

#include "classlib/win/Compstream.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Menus.h"

#include "support/GdiObjects_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Background of the test buttons. The strip colours below all have one channel at 200, so a pixel
// of 128, 128, 128 can only mean that no frame was drawn there.
const COLORREF grey = RGB(128, 128, 128);

// Red fixed at 200 marks the strip and green the frame: frame 0 is (200, 0, 0), frame 3 is (200,
// 60, 0). From i = 13 on, 20 * i no longer fits the byte of a channel.
COLORREF NormalColour(int i)
{
    return RGB(200, 20 * i, 0);
}

COLORREF PressedColour(int i)
{
    return RGB(0, 20 * i, 200);
}

// Green is the fixed channel here. Frame 10 would be (200, 200, 0), the same as NormalColour(10),
// so strips that are to be told apart must stay shorter than that.
COLORREF HotColour(int i)
{
    return RGB(20 * i, 200, 0);
}

COLORREF PixelAt(TWinControl* control, int x, int y)
{
    return PixelOf(control->Handle, x, y);
}

// An image control of the form (not shown) with frames side by side, frame i in colour(i).
TImage* Strip(TComponent* owner, int frames, int frameWidth, int frameHeight,
              const std::function<COLORREF(int)>& colour)
{
    // The owner frees the image at the end; tests that delete a strip earlier rely on the owner
    // letting go of it then.
    auto* image = new TImage(owner);
    TBitmap* bitmap = image->Picture->Bitmap;
    bitmap->SetSize(frames * frameWidth, frameHeight);
    for (int i = 0; i < frames; ++i) {
        bitmap->Canvas->Brush->Color = TColor(colour(i));
        // FillRect leaves out the right and bottom edge, so neighbouring frames meet without
        // overlapping: with frames 16 wide, frame 1 covers x from 16 to 31.
        bitmap->Canvas->FillRect(TRect(i * frameWidth, 0, (i + 1) * frameWidth, frameHeight));
    }
    return image;
}

// SendMessageW returns after the window procedure has handled the message, so a test can check the
// effect on the very next line. The position goes into the low and high word, as mouse messages
// carry it.
LRESULT Send(TWinControl* control, UINT msg, WPARAM keys, int x, int y)
{
    return SendMessageW(control->Handle, msg, keys, MAKELPARAM(x, y));
}

struct ButtonFixture : testing::Test {
    ShownForm form{100, 100, 400, 260};

    // The form is owner and parent at once: as owner it frees the button, as parent it gives the
    // button a window to appear in, which the messages and pixel reads need.
    TVButton* AddButton(int left, int top, int width, int height)
    {
        auto* button = new TVButton(&form);
        button->Parent = &form;
        button->SetBounds(left, top, width, height);
        button->Color = TColor(grey);
        return button;
    }

    // Rebuilds the button's buffer as a resize does, and paints.
    static void Resize(TVButton* button)
    {
        // One pixel wider and back again: both assignments are real size changes, while the button
        // ends at its old width and the pixel positions used by the tests stay valid. Repaint
        // alone would show the old buffer.
        button->Width = button->Width + 1;
        button->Width = button->Width - 1;
        button->Repaint();
        PumpPending();
    }
};

TEST_F(ButtonFixture, ShowsTheFirstFrameCentredWhateverIsClicked)
{
    TVButton* button = AddButton(10, 10, 64, 48);
    button->KnobImages = Strip(&form, 4, 16, 16, NormalColour);
    PumpPending();
    // The picture is 64 x 16 and no count is forced, so the four frames of 16 x 16 are worked out
    // from the proportions of the picture.
    EXPECT_EQ(button->Strip(), (KNOBSTRIP{4, 16, 16, false}));
    // The frame at (32 - 8, 24 - 8) .. (40, 32).
    auto showsFrameZero = [&](const std::string& after) {
        // The frame covers x 24 to 39 and y 16 to 31. The first two points are its top left and
        // bottom right corners; the other three lie one pixel outside it on the left, on the right
        // and below.
        EXPECT_EQ(PixelAt(button, 24, 16), NormalColour(0)) << after;
        EXPECT_EQ(PixelAt(button, 39, 31), NormalColour(0)) << after;
        EXPECT_NE(PixelAt(button, 23, 16), NormalColour(0)) << after;
        EXPECT_NE(PixelAt(button, 40, 31), NormalColour(0)) << after;
        EXPECT_NE(PixelAt(button, 24, 32), NormalColour(0)) << after;
    };
    showsFrameZero("at first");
    struct Press {
        UINT down, up;
        // The wParam of the press and of the move that follows, where Windows reports the buttons
        // held down. The release is sent with 0 because nothing is held any more.
        WPARAM keys;
        int x, y;
    } presses[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 30, 20},
        {WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, 1, 1},
        {WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON, 60, 40},
        {WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, 33, 25},
        {WM_LBUTTONDBLCLK, WM_LBUTTONUP, MK_LBUTTON, 39, 31},
    };
    for (const Press& p : presses) {
        Send(button, p.down, p.keys, p.x, p.y);
        Send(button, WM_MOUSEMOVE, p.keys, p.x + 5, p.y);
        // The high word of wParam is the wheel delta, here one notch backwards; the low word says
        // that no key or button is held.
        Send(button, WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0, 0);
        Send(button, p.up, 0, p.x, p.y);
        Resize(button);
        showsFrameZero("after a press at " + std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_NE(GetCapture(), HWND(button->Handle));
    }
    EXPECT_TRUE(button->Focused());
}

// The menu shown last on this thread, and how often one showed.
RECT shownMenu;
int menusShown = 0;

// Runs from the message loop of the menu itself, since the call that opened the menu does not
// return while it is up. "#32768" is the window class Windows uses for menus. EndMenu closes the
// menu, which lets the blocked call return to the test.
void CALLBACK NoteAndEndMenu(HWND, UINT, UINT_PTR, DWORD)
{
    if (HWND menu = FindWindowW(L"#32768", nullptr)) {
        GetWindowRect(menu, &shownMenu);
        ++menusShown;
    }
    EndMenu();
}

// The timer has to be running before the action, because an action that opens a menu blocks until
// something closes it. Without a window, SetTimer makes up the timer's id itself, so the returned
// value is the one to kill. The callback runs when a message loop dispatches it, so an action that
// returns without such a loop leaves the notes unchanged.
template <class Action>
void WithMenuNoted(Action&& action)
{
    const UINT_PTR timer = SetTimer(nullptr, 0, 200, NoteAndEndMenu);
    action();
    KillTimer(nullptr, timer);
}

TEST_F(ButtonFixture, ARightPressOpensTheMenuAtThePointerAndKeepsTheMouseUntilTheRelease)
{
    TVButton* button = AddButton(20, 20, 64, 64);
    auto* menu = new TPopupMenu(&form);
    auto* item = new TMenuItem(menu);
    item->Caption = "Item";
    menu->Items->Add(item);
    int popups = 0;
    menu->OnPopup = [&](TObject*) { ++popups; };
    button->PopupMenu = menu;
    // The pointer is really moved to the screen position of client point (30, 40), because the
    // menu is expected where the pointer is. The message then names the same point in client
    // coordinates.
    const TPoint at = button->ClientToScreen(TPoint(30, 40));
    ASSERT_TRUE(PlacePointer(at.x, at.y));
    menusShown = 0;

    WithMenuNoted([&] { Send(button, WM_RBUTTONDOWN, MK_RBUTTON, 30, 40); });
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(menusShown, 1);
    EXPECT_EQ(shownMenu.left, at.x);
    EXPECT_EQ(shownMenu.top, at.y);
    EXPECT_EQ(GetCapture(), HWND(button->Handle));
    Send(button, WM_MOUSEMOVE, MK_RBUTTON, 200, 200); // outside, still captured
    EXPECT_EQ(GetCapture(), HWND(button->Handle));

    // The release ends the capture and opens nothing more.
    WithMenuNoted([&] { Send(button, WM_RBUTTONUP, 0, 30, 40); });
    EXPECT_NE(GetCapture(), HWND(button->Handle));
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(menusShown, 1);

    // Without a menu a right press only captures.
    button->PopupMenu = nullptr;
    WithMenuNoted([&] { Send(button, WM_RBUTTONDOWN, MK_RBUTTON, 30, 40); });
    EXPECT_EQ(menusShown, 1);
    EXPECT_EQ(GetCapture(), HWND(button->Handle));
    Send(button, WM_RBUTTONUP, 0, 30, 40);
    EXPECT_NE(GetCapture(), HWND(button->Handle));
}

TEST_F(ButtonFixture, TheLookShowsItsStripOnceTheBufferIsRebuilt)
{
    TVButton* button = AddButton(10, 10, 40, 40);
    // A 20 x 20 frame centred in a 40 x 40 button covers 10 to 29 in both directions, so the pixel
    // at (20, 20) has the colour of whichever strip is current.
    button->KnobImages = Strip(&form, 4, 20, 20, NormalColour);
    button->KnobImagesPressed = Strip(&form, 4, 20, 20, PressedColour);
    button->KnobImagesHotTracked = Strip(&form, 4, 20, 20, HotColour);
    PumpPending();
    EXPECT_EQ(PixelAt(button, 20, 20), NormalColour(0));

    button->SetState(kpsPressed);
    button->Repaint(); // the buffer is current: no change yet
    PumpPending();
    EXPECT_EQ(PixelAt(button, 20, 20), NormalColour(0));
    Resize(button);
    EXPECT_EQ(PixelAt(button, 20, 20), PressedColour(0));
    EXPECT_EQ(button->GetState(), kpsPressed);

    // The steps build on each other. The pressed strip from above is still current when the first
    // one runs, so a refused hot-track state must keep showing PressedColour(0).
    struct Step {
        bool allowHotTrack;
        KNOBPARAMSTATE state;
        COLORREF shown;
    } steps[] = {
        {false, kpsHotTracked, PressedColour(0)}, // hot-tracking not allowed: the strip stays
        {true, kpsHotTracked, HotColour(0)},
        {true, kpsNormal, NormalColour(0)},
    };
    for (const Step& s : steps) {
        button->AllowHilightHotTrack = s.allowHotTrack;
        button->SetState(s.state);
        Resize(button);
        EXPECT_EQ(PixelAt(button, 20, 20), s.shown) << "state " << int(s.state);
    }
    // A missing strip leaves the current one.
    button->KnobImagesPressed = nullptr;
    // The last step left the normal strip current, so that is the colour to expect when the
    // pressed look has no image to switch to.
    button->SetState(kpsPressed);
    Resize(button);
    EXPECT_EQ(PixelAt(button, 20, 20), NormalColour(0));
}

TEST_F(ButtonFixture, TheStripDeletedWhileShownIsForgottenAndNothingIsDrawnUntilTheLookChanges)
{
    TVButton* button = AddButton(10, 10, 40, 40);
    TImage* normal = Strip(&form, 2, 20, 20, NormalColour);
    TImage* pressed = Strip(&form, 2, 20, 20, PressedColour);
    button->KnobImages = normal;
    button->KnobImagesPressed = pressed;
    PumpPending();
    ASSERT_EQ(PixelAt(button, 20, 20), NormalColour(0));

    delete pressed; // not the one shown
    // Deleting an image must also clear the property that pointed to it, or the button would keep
    // a pointer to freed memory. The strip on screen is a different one and is not disturbed.
    EXPECT_EQ(button->KnobImagesPressed, nullptr);
    Resize(button);
    EXPECT_EQ(PixelAt(button, 20, 20), NormalColour(0));

    delete normal;
    EXPECT_EQ(button->KnobImages, nullptr);
    EXPECT_EQ(button->CurrentStrip(), nullptr);
    Resize(button);
    EXPECT_EQ(PixelAt(button, 20, 20), grey);

    // A new strip waits for the next change of the look.
    button->KnobImages = Strip(&form, 2, 20, 20, HotColour);
    Resize(button);
    EXPECT_EQ(PixelAt(button, 20, 20), grey);
    // The state was not changed in this test, yet setting it again is enough to make the button
    // choose its strip anew.
    button->SetState(kpsNormal);
    Resize(button);
    EXPECT_EQ(PixelAt(button, 20, 20), HotColour(0));
}

TEST_F(ButtonFixture, AReplacedStripStillShownIsForgottenWhenItIsDeleted)
{
    TVButton* button = AddButton(10, 10, 40, 40);
    TImage* first = Strip(&form, 2, 20, 20, NormalColour);
    button->KnobImages = first;
    PumpPending();
    ASSERT_EQ(PixelAt(button, 20, 20), NormalColour(0));

    // A setter leaves the current strip as it is: the replaced one is still the one shown.
    button->KnobImages = Strip(&form, 2, 20, 20, HotColour);
    Resize(button);
    // No property refers to this image any more, but the button still draws from it. It must
    // therefore hear of the deletion of its current strip as well as of the images in its
    // properties.
    ASSERT_EQ(button->CurrentStrip(), first);
    delete first;
    EXPECT_EQ(button->CurrentStrip(), nullptr);
    Resize(button);
    EXPECT_EQ(PixelAt(button, 20, 20), grey);
    button->SetState(kpsNormal);
    Resize(button);
    EXPECT_EQ(PixelAt(button, 20, 20), HotColour(0));
}

TEST_F(ButtonFixture, PicturesWithoutAWholeFrameDrawNothingAndResizeNothing)
{
    // A width of -1 leaves the image without a bitmap of any size. In the last two cases the
    // division gives no whole frame: 16 rows for 100 forced frames is 0 rows each, and a 16 wide
    // picture holds no frame of 64 x 64.
    struct Case {
        const char* name;
        int width, height;
        ORIENTATION orientation;
        int16_t forced;
    } cases[] = {
        {"no picture", -1, -1, orAuto, 0},
        {"no width", 0, 16, orAuto, 0},
        {"no height", 64, 0, orAuto, 0},
        {"more frames than rows", 16, 16, orVertical, 100},
        {"tall picture across", 16, 64, orHorizontal, 0},
    };
    for (const Case& c : cases) {
        TVButton* button = AddButton(10, 10, 40, 30);
        // With AutoSize on, a frame size of zero taken over by mistake would show up as a changed
        // width or height.
        button->AutoSize = true;
        auto* image = new TImage(&form);
        if (c.width >= 0)
            image->Picture->Bitmap->SetSize(c.width, c.height);
        button->KnobImagesOrientation = c.orientation;
        button->ForcedKnobCount = c.forced;
        button->KnobImages = image;
        PumpPending();
        EXPECT_FALSE(button->Strip().HasFrames()) << c.name;
        EXPECT_EQ(button->Width, 40) << c.name;
        EXPECT_EQ(button->Height, 30) << c.name;
        EXPECT_EQ(PixelAt(button, 20, 15), grey) << c.name;
        // Each case puts its button at the same place, so the previous one has to go first.
        delete button;
    }
}

TEST_F(ButtonFixture, AutoSizeAndKindTakeTheFrameSizeInPlace)
{
    TVButton* sized = AddButton(30, 40, 64, 64);
    sized->AutoSize = true;
    sized->KnobImages = Strip(&form, 3, 20, 24, NormalColour); // auto: 60 x 24 gives 2 frames of 24
    // The top left corner stays and the frame size is added to it: 30 + 24 = 54 and 40 + 24 = 64.
    // With three frames forced below, the same 60 pixels give 60 / 3 = 20, hence a right edge of
    // 50.
    EXPECT_EQ(sized->BoundsRect, TRect(30, 40, 54, 64));
    sized->KnobImagesOrientation = orHorizontal; // not a resize
    sized->ForcedKnobCount = 3;
    EXPECT_EQ(sized->BoundsRect, TRect(30, 40, 54, 64));
    sized->KnobImages = Strip(&form, 3, 20, 24, NormalColour); // another strip, now 3 frames of 20 x 24
    EXPECT_EQ(sized->BoundsRect, TRect(30, 40, 50, 64));

    TVButton* kind = AddButton(100, 40, 64, 64);
    kind->KnobImages = Strip(&form, 2, 16, 16, NormalColour);
    EXPECT_EQ(kind->Width, 64); // AutoSize off
    // This kind takes the frame size even though AutoSize is off: 100 + 16 = 116 and 40 + 16 = 56.
    kind->Kind = vbkMultiSwitch;
    EXPECT_EQ(kind->BoundsRect, TRect(100, 40, 116, 56));
}

TEST_F(ButtonFixture, KeysReachTheKeyEventsWithTheShiftStateHeld)
{
    TVButton* button = AddButton(10, 10, 32, 32);
    WORD downKey = 0, upKey = 0;
    TShiftState downShift, upShift;
    button->OnKeyDown = [&](TObject*, WORD& key, TShiftState shift) {
        downKey = key;
        downShift = shift;
    };
    button->OnKeyUp = [&](TObject*, WORD& key, TShiftState shift) {
        upKey = key;
        upShift = shift;
    };
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE held[256];
    std::copy(std::begin(keys), std::end(keys), held);
    // The high bit 0x80 marks a key as held in the table of GetKeyboardState. A key message does
    // not carry Shift, so the state has to be set before the message is sent. Putting the old
    // table back before WM_KEYUP tests the release without Shift and also leaves the thread as it
    // was found.
    held[VK_SHIFT] = held[VK_LSHIFT] = 0x80;
    SetKeyboardState(held);
    SendMessageW(button->Handle, WM_KEYDOWN, 'A', 0);
    SetKeyboardState(keys);
    SendMessageW(button->Handle, WM_KEYUP, 'A', 0);
    EXPECT_EQ(downKey, 'A');
    EXPECT_TRUE(downShift.Contains(ssShift));
    EXPECT_EQ(upKey, 'A');
    EXPECT_FALSE(upShift.Contains(ssShift));
}

TEST(VButtonProperties, StoredValuesComeBackFromTheComponentStream)
{
    auto write = [](TComponent* c) {
        TMemoryStream stream;
        WriteComponent(stream, c);
        // The size is passed along because the streamed bytes may contain zeros, at which a plain
        // C string would end.
        return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
    };
    TVButton fresh(nullptr);
    const std::string defaults = write(&fresh);
    // Property names stand in the stream as readable bytes, so a substring search shows whether a
    // property was written. Values still at their defaults must be left out.
    for (const char* name : {"Kind", "ForcedKnobCount", "AllowHilightHotTrack", "BkColor", "Pen.Width"})
        EXPECT_EQ(defaults.find(name), std::string::npos) << name;
    TVButton source(nullptr);
    source.Kind = vbkMultiSwitch;
    source.KnobImagesOrientation = orVertical;
    source.ForcedKnobCount = 4;
    source.AllowHilightHotTrack = false;
    source.NeedFocusRect = false;
    source.BkColor = clRed;
    source.Pen->Width = 3;
    source.Brush->Color = clBlue;
    const std::string bytes = write(&source);
    TVButton target(nullptr);
    TMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    // Writing leaves the position at the end, so it goes back to the start before the component is
    // read.
    stream.Position = 0;
    ReadComponent(stream, &target);
    EXPECT_EQ(VBUTTONKIND(target.Kind), vbkMultiSwitch);
    EXPECT_EQ(ORIENTATION(target.KnobImagesOrientation), orVertical);
    EXPECT_EQ(int16_t(target.ForcedKnobCount), 4);
    EXPECT_FALSE(target.AllowHilightHotTrack);
    EXPECT_FALSE(target.NeedFocusRect);
    EXPECT_EQ(TColor(target.BkColor), clRed);
    EXPECT_EQ(int(target.Pen->Width), 3);
    EXPECT_EQ(TColor(target.Brush->Color), clBlue);
}

// Image buttons with a drawn look: a face with a frame, in three looks.
TImage* LookStrip(TComponent* owner, COLORREF face, COLORREF edge)
{
    auto* image = new TImage(owner);
    TBitmap* bitmap = image->Picture->Bitmap;
    bitmap->SetSize(96, 48);
    // The edge colour fills the whole 48 x 48 frame, then the face is painted over all but a
    // border of 4 pixels. Pixel (24, 24) of a 48 x 48 button therefore has the face colour.
    for (int i = 0; i < 2; ++i) {
        bitmap->Canvas->Brush->Color = TColor(edge);
        bitmap->Canvas->FillRect(TRect(i * 48, 0, (i + 1) * 48, 48));
        bitmap->Canvas->Brush->Color = TColor(face);
        bitmap->Canvas->FillRect(TRect(i * 48 + 4, 4, (i + 1) * 48 - 4, 44));
    }
    return image;
}

void MakeLooks(TForm& form, TVButton* buttons[3])
{
    const KNOBPARAMSTATE looks[] = {kpsNormal, kpsHotTracked, kpsPressed};
    for (int i = 0; i < 3; ++i) {
        auto* b = new TVButton(&form);
        b->Parent = &form;
        b->SetBounds(10 + i * 60, 10, 48, 48);
        b->KnobImages = LookStrip(&form, RGB(200, 200, 210), RGB(90, 90, 110));
        b->KnobImagesHotTracked = LookStrip(&form, RGB(230, 230, 160), RGB(120, 120, 60));
        b->KnobImagesPressed = LookStrip(&form, RGB(150, 150, 170), RGB(40, 40, 60));
        // The state is set before the first paint, so the look appears without the Resize that a
        // button already painted would need.
        b->SetState(looks[i]);
        buttons[i] = b;
    }
}

TEST_F(ButtonFixture, Screenshot)
{
    TVButton* buttons[3];
    MakeLooks(form, buttons);
    PumpPending();
    EXPECT_EQ(PixelAt(buttons[0], 24, 24), RGB(200, 200, 210));
    EXPECT_EQ(PixelAt(buttons[1], 24, 24), RGB(230, 230, 160));
    EXPECT_EQ(PixelAt(buttons[2], 24, 24), RGB(150, 150, 170));
    const TPoint topLeft = form.ClientToScreen(TPoint(0, 0));
    // The last button ends at x = 130 + 48 = 178 and y = 58, so 200 x 70 takes in all three with a
    // margin.
    const RECT area{topLeft.x, topLeft.y, topLeft.x + 200, topLeft.y + 70};
    SaveScreenshotIn(ScreenshotFolder(), "VButton-normal-hot-pressed", &area);
}

TEST_F(ButtonFixture, GdiObjectsStableOverAThousandPaints)
{
    TVButton* buttons[3];
    MakeLooks(form, buttons);
    // Every button paints once before the count is taken, so objects made on the first paint
    // belong to the starting value and do not look like a leak.
    for (TVButton* b : buttons)
        b->Repaint();
    PumpPending();
    const int start = LiveGdiObjects();
    for (int i = 0; i < 1000; ++i) {
        TVButton* b = buttons[i % 3];
        // Every tenth round changes look and width and so forces a new buffer: i = 10 gives
        // pressed and 50, i = 20 gives normal and 48. Because i % 3 moves on as well, all three
        // buttons get both treatments.
        if (i % 10 == 0) {
            b->SetState(i % 20 ? kpsPressed : kpsNormal);
            b->Width = i % 20 ? 50 : 48;
        }
        b->Repaint();
    }
    PumpPending();
    EXPECT_EQ(LiveGdiObjects(), start);
}

} // namespace
