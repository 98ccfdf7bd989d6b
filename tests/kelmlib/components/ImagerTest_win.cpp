/*
 * Puts TImager boxes on a shown form, or streams them without one, and checks what a user would
 * see: pixels read back from the box's window, button states, fired events and live GDI objects.
 * The helpers at the top build pictures and boxes and send mouse messages. SendMessageW returns
 * only when the box has handled the message, so its result can be checked on the next line. Many
 * tests also read pixels straight after setting a property, so they rely on the box being drawn by
 * then. PumpPending stands where queued painting has to happen first.
 */
#include "kelmlib/components/Imager_win.h"

#include "classlib/win/Forms.h"
#include "kelmlib/base/Fobjlist.h"

#include "support/ComponentStream_win.h"
#include "support/GdiObjects_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const COLORREF red = RGB(255, 0, 0);
const COLORREF green = RGB(0, 255, 0);
const COLORREF blue = RGB(0, 0, 255);
const COLORREF white = RGB(255, 255, 255);
const COLORREF yellow = RGB(255, 255, 0);
const COLORREF aqua = RGB(0, 255, 255);
const COLORREF gray = RGB(128, 128, 128);
const COLORREF purple = RGB(128, 0, 128);

// Reads the window's own client area, with (0, 0) at its top left. GetPixel gives CLR_INVALID for
// a point outside the visible part, so a covered or clipped box shows up as a wrong colour.
COLORREF PixelOf(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

struct Probe {
    int x, y;
    COLORREF colour;
};

// EXPECT_EQ doesn't stop at the first mismatch, so one run reports each wrong point, with its
// place and the case named by what.
void ExpectPixels(HWND window, const std::vector<Probe>& probes, const std::string& what = "")
{
    for (const Probe& p : probes)
        EXPECT_EQ(PixelOf(window, p.x, p.y), p.colour) << what << " " << p.x << "," << p.y;
}

// The right and bottom edges are left out, as in GDI: Rect(0, 0, 1, 10) fills column 0 only.
void FillRect(TBitmap& bitmap, const TRect& rect, COLORREF colour)
{
    bitmap.Canvas->Brush->Color = TColor(colour);
    bitmap.Canvas->FillRect(rect);
}

// A picture of 10 by 10: green, its left column red, its right one blue, its top row yellow and its
// bottom row aqua (the middles of the edges are those colours).
void EdgePicture(TBitmap& bitmap)
{
    bitmap.SetSize(10, 10);
    FillRect(bitmap, Rect(0, 0, 10, 10), green);
    FillRect(bitmap, Rect(0, 0, 1, 10), red);
    FillRect(bitmap, Rect(9, 0, 10, 10), blue);
    // The rows are painted after the columns, so the corners belong to them: (0, 0) is yellow, not
    // red, and (9, 9) aqua, not blue. Tests that probe a corner of the picture depend on this
    // order.
    FillRect(bitmap, Rect(0, 0, 10, 1), yellow);
    FillRect(bitmap, Rect(0, 9, 10, 10), aqua);
}

// The form owns the box, so a test deletes it only to be rid of it earlier. The bounds are set
// before Parent, so the box joins the form at its final size.
TImager* AddBox(TForm& form, int left, int top, int width, int height)
{
    auto* box = new TImager(&form);
    box->SetBounds(left, top, width, height);
    box->Parent = &form;
    return box;
}

// Counts its renderings.
class CountingImager : public TImager {
public:
    using TImager::TImager;
    // Tests compare this with a value taken earlier, since the number of renderings while the form
    // comes up isn't fixed.
    int draws = 0;
    void DrawImage(TCanvas* canvas) override
    {
        ++draws;
        TImager::DrawImage(canvas);
    }
};

LPARAM At(int x, int y)
{
    // The casts keep the sign through the packing: -1 becomes 0xFFFF in its half of the LPARAM,
    // which a receiver reading signed 16-bit halves sees as -1 again. Releases left of the box
    // need this.
    return MAKELPARAM(WORD(int16_t(x)), WORD(int16_t(y)));
}

// A press and a release of the left button, the release at (x, y).
void Click(TImager* box, int x, int y)
{
    // The press is at (2, 2), inside the boxes used here, so only the release point decides
    // whether it counts as a click.
    SendMessageW(box->Handle, WM_LBUTTONDOWN, MK_LBUTTON, At(2, 2));
    SendMessageW(box->Handle, WM_LBUTTONUP, 0, At(x, y));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rendering

class ImagerPlainPanel : public testing::TestWithParam<bool> {};

// The parameter is UseBackBuffer: the same pixels are expected whether the box paints through its
// buffer or directly. At 191 by 13 the last column is 190 and the last row 12, so the frame is one
// pixel wide and the fill runs from (1, 1) to (189, 11).
TEST_P(ImagerPlainPanel, AnEmptyPictureFillsTheBoxInsideItsFrame)
{
    ShownForm form{60, 60, 520, 300};
    TImager* box = AddBox(form, 10, 10, 191, 13);
    box->UseBackBuffer = GetParam();
    box->ImagerShowMode = tismManualPos;
    box->BreakLineType = ibltNone;
    box->BkColor = TColor(purple);
    box->BorderColor = TColor(blue);
    PumpPending();
    HWND window = box->Handle;
    HDC dc = GetDC(window);
    // A result of 1 tells Windows that the background is dealt with, so it doesn't erase the box
    // before painting.
    EXPECT_EQ(SendMessageW(window, WM_ERASEBKGND, WPARAM(dc), 0), 1);
    ReleaseDC(window, dc);
    ExpectPixels(window, {{0, 0, blue},
                          {190, 0, blue},
                          {190, 12, blue},
                          {0, 12, blue},
                          {95, 0, blue},
                          {0, 6, blue},
                          {1, 1, purple},
                          {189, 11, purple},
                          {95, 6, purple},
                          {1, 6, purple}});

    // The rest relies on an earlier picture kept in the buffer, so it applies only to the run with
    // one.
    if (!GetParam())
        return;
    // Without a background only the frame is drawn, over what the buffer held.
    box->BkColor = clNone;
    box->BorderColor = TColor(red);
    // The old purple must still be there although BkColor is now clNone. Nothing is pumped in
    // between, so the new frame has to be on the window once the setter returns.
    ExpectPixels(window, {{0, 0, red}, {190, 12, red}, {95, 12, red}, {1, 1, purple}, {95, 6, purple}});
}

// GoogleTest numbers the runs in this order: the test ending in /0 has the buffer, the one ending
// in /1 doesn't.
INSTANTIATE_TEST_SUITE_P(BackBuffer, ImagerPlainPanel, testing::Values(true, false));

TEST(Imager, EdgeFillingTakesThePicturesEdgeColours)
{
    ShownForm form{60, 60, 520, 300};
    TBitmap picture;
    EdgePicture(picture);
    // ibltVert fills the full height beside the picture, so (10, 2) is red although the picture
    // starts at y 20. ibltHorz fills the full width above and below it, so (2, 5) is yellow. What
    // the bands don't reach keeps BkColor.
    struct Case {
        TImagerBreakLineType type;
        std::vector<Probe> probes;
    } cases[] = {
        // The picture lands at (45, 20) to (55, 30).
        {ibltVert,
         {{10, 25, red}, {10, 2, red}, {90, 25, blue}, {90, 47, blue}, {50, 5, gray}, {50, 45, gray}}},
        {ibltHorz,
         {{50, 5, yellow}, {2, 5, yellow}, {50, 45, aqua}, {97, 45, aqua}, {10, 25, gray}, {90, 25, gray}}},
        {ibltNone, {{50, 5, gray}, {50, 45, gray}, {10, 25, gray}, {90, 25, gray}}},
    };
    for (const Case& c : cases) {
        // The centred picture starts at (100 - 10) / 2 = 45 and (50 - 10) / 2 = 20. Each case gets
        // a new box at the same place, which is why the old one is deleted at the end of the
        // round.
        TImager* box = AddBox(form, 10, 10, 100, 50);
        box->ImagerShowMode = tismManualPos;
        box->BkColor = TColor(gray);
        box->BreakLineType = c.type;
        box->Picture->Graphic = &picture;
        ExpectPixels(box->Handle, c.probes, std::to_string(c.type));
        ExpectPixels(box->Handle, {{45, 20, yellow}, {50, 25, green}, {54, 25, blue}},
                     std::to_string(c.type));
        delete box;
    }
}

TEST(Imager, ATransparentBoxShowsItsParentBehindItsPicture)
{
    ShownForm form{60, 60, 520, 300};
    // The parent tiles 8 by 8: a green quarter at the top left, red elsewhere.
    TBitmap tile;
    tile.SetSize(8, 8);
    FillRect(tile, Rect(0, 0, 8, 8), red);
    FillRect(tile, Rect(0, 0, 4, 4), green);
    TImager* parent = AddBox(form, 10, 10, 200, 100);
    parent->ImagerShowMode = tismTile;
    parent->Picture->Graphic = &tile;
    // White around a blue square: white is the bottom left pixel's colour, left out.
    TBitmap picture;
    picture.SetSize(10, 10);
    FillRect(picture, Rect(0, 0, 10, 10), white);
    // In the child the picture starts at (15, 10), so this square covers (18, 13) to (21, 16). The
    // probe (19, 14) hits it, while (22, 14) is the first column past it.
    FillRect(picture, Rect(3, 3, 7, 7), blue);
    auto* child = new TImager(&form);
    child->SetBounds(10, 10, 40, 30);
    child->ImagerShowMode = tismManualPos;
    child->Transparent = true;
    child->Picture->Graphic = &picture;
    // The form owns the child, but its position counts from the corner of the parent box. That
    // gives the offset of 10 in the probes: the child's (22, 14) is the parent's (32, 24), and as
    // both divide by 8 it shows tile (0, 0), green.
    child->Parent = parent;
    PumpPending();

    // The picture lands at (15, 10); the child's (x, y) is the parent's (10 + x, 10 + y).
    ExpectPixels(child->Handle, {
                                    {0, 0, green},   // the parent's (10, 10): tile (2, 2)
                                    {2, 2, red},     // the parent's (12, 12): tile (4, 4)
                                    {19, 14, blue},  // the picture's own
                                    {22, 14, green}, // the picture's white: the parent's (32, 24)
                                    {15, 10, red},   // the picture's white: the parent's (25, 20)
                                    {39, 29, red},   // the parent's (49, 39): tile (1, 7)
                                });
}

TEST(Imager, ACleanRepaintWithBackBufferOnlyCopiesTheBuffer)
{
    ShownForm form{60, 60, 520, 300};
    auto* box = new CountingImager(&form);
    box->SetBounds(10, 10, 60, 40);
    box->ImagerShowMode = tismManualPos;
    box->BkColor = TColor(purple);
    // Keeps a clean copy of the rendering, which OnUpdraw receives as original beside the buffer
    // it may draw on.
    box->CreateRenderSaveImage = true;
    int updraws = 0;
    box->OnUpdraw = [&](TObject* sender, TBitmap* target, TBitmap* original) {
        EXPECT_EQ(sender, box);
        EXPECT_EQ(GetPixel(original->Canvas->Handle, 5, 5), ColorToRGB(box->BkColor));
        // Drawn over the buffer: shown, and painted again from the clean copy next time.
        ++updraws;
        target->Canvas->Brush->Color = TColor(yellow);
        target->Canvas->FillRect(Rect(0, 0, 5, 5));
    };
    box->Parent = &form;
    PumpPending();
    // The counts start from whatever the first showing took. Without at least one rendering the
    // later comparisons would mean nothing, so the test stops here.
    ASSERT_GE(box->draws, 1);
    const int draws = box->draws;
    const int shown = updraws;
    EXPECT_GE(shown, 1);

    for (int i = 0; i < 3; ++i) {
        // UpdateWindow paints at once instead of waiting for the queue, so each round is exactly
        // one paint: after three, updraws has grown by 3 and draws not at all.
        InvalidateRect(box->Handle, nullptr, FALSE);
        UpdateWindow(box->Handle);
    }
    EXPECT_EQ(box->draws, draws);
    EXPECT_EQ(updraws, shown + 3);
    ExpectPixels(box->Handle, {{2, 2, yellow}, {30, 20, purple}});

    // The reload message forces one rendering even though nothing changed. A setter given a new
    // value costs one too, and the same value again costs none.
    SendMessageW(box->Handle, UM_IMAGERELOAD, 0, 0);
    EXPECT_EQ(box->draws, draws + 1);
    box->BkColor = TColor(green);
    EXPECT_EQ(box->draws, draws + 2);
    box->BkColor = TColor(green); // no change
    EXPECT_EQ(box->draws, draws + 2);
    ExpectPixels(box->Handle, {{30, 20, green}});

    // Without the buffer every paint renders.
    box->UseBackBuffer = false;
    // Taken after the switch, so a rendering caused by the switch itself doesn't count.
    const int direct = box->draws;
    InvalidateRect(box->Handle, nullptr, FALSE);
    UpdateWindow(box->Handle);
    EXPECT_EQ(box->draws, direct + 1);
}

// ---------------------------------------------------------------------------------------------
// Buttons

TEST(ImagerButtons, AGroupLatchesOneAndAllowAllUpToggles)
{
    ShownForm form{60, 60, 520, 300};
    std::vector<TImager*> buttons;
    for (int i = 0; i < 3; ++i) {
        TImager* b = AddBox(form, 10 + 50 * i, 10, 40, 30);
        b->IsButton = true;
        // Lets a click latch the box down; without it a click only fires OnButtonPress.
        b->DownAcceptPress = true;
        b->GroupIndex = 1;
        b->ImagerShowMode = tismManualPos;
        b->BkColor = TColor(purple);
        buttons.push_back(b);
    }
    // Gives the group's state as one letter a box, left to right: "-D-" means only the second is
    // down.
    auto downs = [&] {
        std::string s;
        for (TImager* b : buttons)
            s += b->Down ? "D" : "-";
        return s;
    };
    Click(buttons[0], 5, 5);
    EXPECT_EQ(downs(), "D--");
    // Sunken: grey at the top and left, white at the bottom and right.
    ExpectPixels(buttons[0]->Handle,
                 {{0, 0, gray}, {0, 28, gray}, {20, 29, white}, {39, 15, white}, {20, 15, purple}});
    Click(buttons[1], 5, 5);
    EXPECT_EQ(downs(), "-D-");
    // Latching the second box must also redraw the first, whose sunken edge has to be gone by now.
    ExpectPixels(buttons[0]->Handle, {{0, 0, purple}, {39, 15, purple}});
    Click(buttons[1], 5, 5); // stays down
    EXPECT_EQ(downs(), "-D-");
    Click(buttons[2], 60, 5); // released outside: nothing
    EXPECT_EQ(downs(), "-D-");

    // Set on this box alone. A click on it while down now lets it up, leaving the whole group up,
    // and the next click latches it again.
    buttons[1]->AllowAllUp = true;
    Click(buttons[1], 5, 5);
    EXPECT_EQ(downs(), "---");
    Click(buttons[1], 5, 5);
    EXPECT_EQ(downs(), "-D-");

    // Set from code: the rest of the group goes up; false leaves a grouped box without AllowAllUp.
    buttons[2]->Down = true;
    EXPECT_EQ(downs(), "--D");
    buttons[2]->Down = false;
    EXPECT_EQ(downs(), "--D");
}

TEST(ImagerButtons, EveryReleaseInsideFiresOnButtonPress)
{
    ShownForm form{60, 60, 520, 300};
    TImager* button = AddBox(form, 10, 10, 40, 30);
    button->IsButton = true;
    int presses = 0;
    button->OnButtonPress = [&](TObject* sender) {
        EXPECT_EQ(sender, button);
        ++presses;
    };
    Click(button, 5, 5);
    // (39, 29) is the last pixel inside a box of 40 by 30. The releases at x 40 and x -1 below are
    // the first ones outside on either side.
    Click(button, 39, 29);
    EXPECT_EQ(presses, 2);
    Click(button, 40, 5);
    Click(button, -1, 5);
    EXPECT_EQ(presses, 2);
    EXPECT_FALSE(button->Down); // without DownAcceptPress nothing latches

    button->IsButton = false;
    Click(button, 5, 5);
    EXPECT_EQ(presses, 2);
}

TEST(ImagerButtons, PressedPictureMovesAndTheHoverFrameGoesWithThePointer)
{
    ShownForm form{60, 60, 520, 300};
    TImager* button = AddBox(form, 10, 10, 40, 30);
    button->IsButton = true;
    button->ImagerShowMode = tismManualPos;
    button->BkColor = TColor(purple);
    button->HoverColor = TColor(yellow);
    TBitmap picture;
    picture.SetSize(10, 10);
    FillRect(picture, Rect(0, 0, 10, 10), blue);
    button->Picture->Graphic = &picture;
    HWND window = button->Handle;
    // The picture rests at (40 - 10) / 2 = 15 and (30 - 10) / 2 = 10, and ends at (24, 19), so
    // (25, 20) is background.
    ExpectPixels(window, {{15, 10, blue}, {1, 1, purple}, {25, 20, purple}});

    SendMessageW(window, WM_MOUSEMOVE, 0, At(20, 15));
    // The hover frame lies one pixel in from the edge: (1, 1) and (38, 28) are yellow while (0, 0)
    // keeps the background.
    ExpectPixels(window, {{1, 1, yellow}, {38, 28, yellow}, {0, 0, purple}, {15, 10, blue}});
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(20, 15));
    // A press moves the picture by 2 pixels each way, so it covers (17, 12) to (26, 21) and
    // uncovers its old corner (15, 10).
    ExpectPixels(window, {{15, 10, purple}, {17, 12, blue}, {26, 21, blue}});

    // Sent by hand, as the real pointer never moved. The picture goes back to its resting place
    // although the button hasn't been released yet; the release below, outside the box, ends the
    // press.
    button->Perform(CM_MOUSELEAVE, 0, At(60, 15));
    ExpectPixels(window, {{1, 1, purple}, {15, 10, blue}, {25, 20, purple}});
    SendMessageW(window, WM_LBUTTONUP, 0, At(60, 15));
}

// ---------------------------------------------------------------------------------------------
// External images, files, leaks

TEST(Imager, ExternalImagesAreForgottenWhenTheyGo)
{
    ShownForm form{60, 60, 520, 300};
    TImager* box = AddBox(form, 10, 10, 60, 40);
    // Stretching lets a picture of 4 by 4 cover the whole box, so the one probe in the middle
    // tells which image is shown.
    box->ImagerShowMode = tismStretch;
    // Without an owner this image is the test's to delete, while the other belongs to the form.
    // The box has to notice the end of both kinds.
    auto* ownedElsewhere = new TImage(nullptr);
    TBitmap* redPicture = ownedElsewhere->Picture->Bitmap;
    redPicture->SetSize(4, 4);
    FillRect(*redPicture, Rect(0, 0, 4, 4), red);
    auto* ownedByForm = new TImage(&form);
    TBitmap* bluePicture = ownedByForm->Picture->Bitmap;
    bluePicture->SetSize(4, 4);
    FillRect(*bluePicture, Rect(0, 0, 4, 4), blue);
    box->ExternalImage = ownedElsewhere;
    // Both properties share one image until the down one is given another. Deleting the first
    // image must still clear ExternalImage, so letting go of it through one property must not end
    // the watch for the other.
    box->ExternalDownImage = ownedElsewhere;
    ExpectPixels(box->Handle, {{30, 20, red}});
    box->ExternalDownImage = ownedByForm;
    box->Down = true;
    ExpectPixels(box->Handle, {{30, 20, blue}}); // the down picture while down

    delete ownedElsewhere;
    EXPECT_EQ(static_cast<TImage*>(box->ExternalImage), nullptr);
    EXPECT_EQ(static_cast<TImage*>(box->ExternalDownImage), ownedByForm);
    delete ownedByForm;
    EXPECT_EQ(static_cast<TImage*>(box->ExternalDownImage), nullptr);
    PumpPending(); // painted from its own picture again, which is empty: nothing to show, nothing kept of
                   // them
}

namespace {

// A drop of the names at the point, as the shell hands it over.
HDROP MakeDrop(const std::vector<std::wstring>& names, POINT point)
{
    // Starts at 1 for the empty name that ends the list; each name adds its length and its own
    // null. "C:\a.txt" alone needs 8 + 1 + 1 = 10.
    size_t chars = 1;
    for (const std::wstring& n : names)
        chars += n.size() + 1;
    // GHND zeroes the memory, and the copying below relies on it: the nulls after the names and at
    // the end of the list are never written.
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // An offset in bytes from the start of the structure; the names follow it directly.
    drop->pFiles = sizeof(DROPFILES);
    drop->pt = point;
    drop->fWide = TRUE;
    auto* text = reinterpret_cast<wchar_t*>(drop + 1);
    for (const std::wstring& n : names) {
        std::copy(n.begin(), n.end(), text);
        // Steps over the name and the zero left behind it.
        text += n.size() + 1;
    }
    GlobalUnlock(memory);
    return HDROP(memory);
}

} // namespace

TEST(Imager, DroppedFilesReachTheEventsWhileAccepted)
{
    ShownForm form{60, 60, 520, 300};
    TImager* box = AddBox(form, 10, 10, 60, 40);
    std::vector<std::string> seen;
    box->OnNotifyAcceptFiles = [&](TImager* sender, POINT point, void* names) {
        EXPECT_EQ(sender, box);
        seen.push_back("all " + std::to_string(static_cast<FOBJLIST<WideString>*>(names)->Count) + " at " +
                       std::to_string(point.x) + "," + std::to_string(point.y));
    };
    box->OnNotifyAcceptFile = [&](TImager*, WideString& name) {
        seen.push_back("one " + std::to_string(name.Length()));
    };
    // 3 + 1500 + 4 = 1507 characters, far beyond MAX_PATH, so a name read into a buffer of that
    // fixed size would come out cut.
    const std::wstring longName = L"C:\\" + std::wstring(1500, L'a') + L".txt";
    box->SignalizeCanFileDragAccept(true);
    EXPECT_NE(GetWindowLongPtrW(box->Handle, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    SendMessageW(box->Handle, WM_DROPFILES, WPARAM(MakeDrop({L"C:\\a.txt", longName}, {7, 9})), 0);
    // The order matters too: the event for the whole list comes first, then one event a file in
    // the order of the drop.
    EXPECT_EQ(seen,
              (std::vector<std::string>{"all 2 at 7,9", "one 8", "one " + std::to_string(longName.size())}));

    box->SignalizeCanFileDragAccept(false);
    seen.clear();
    HDROP refused = MakeDrop({L"C:\\b.txt"}, {1, 1});
    // A sent message arrives whatever the window's style says, so the box itself has to turn the
    // drop down.
    SendMessageW(box->Handle, WM_DROPFILES, WPARAM(refused), 0);
    EXPECT_TRUE(seen.empty());
    // The test frees the refused drop itself, while the accepted one above was left to the box.
    DragFinish(refused);

    // Told before its window is made (a box of a hidden page), the box takes drops once it has one.
    auto* later = new TImager(&form);
    later->SetBounds(80, 10, 40, 40);
    later->Visible = false;
    later->Parent = &form;
    later->SignalizeCanFileDragAccept(true);
    // Asked this way because reading Handle would make the window.
    EXPECT_FALSE(later->HandleAllocated());
    later->Visible = true;
    EXPECT_NE(GetWindowLongPtrW(later->Handle, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}

class ImagerLeaks : public testing::TestWithParam<bool> {};

// Runs with and without the back buffer, on a box inside another box, so that transparent painting
// takes in the parent as well.
TEST_P(ImagerLeaks, AThousandPaintsGiveBackEveryGdiObject)
{
    ShownForm form{60, 60, 520, 300};
    TBitmap picture;
    EdgePicture(picture);
    TImager* parent = AddBox(form, 10, 10, 300, 200);
    parent->UseBackBuffer = GetParam();
    parent->Picture->Graphic = &picture;
    auto* box = new TImager(&form);
    box->SetBounds(20, 20, 120, 80);
    box->Parent = parent;
    box->UseBackBuffer = GetParam();
    box->CreateRenderSaveImage = true;
    box->IsButton = true;
    box->Down = true;
    box->HoverColor = TColor(yellow);
    box->BkColor = TColor(gray);
    box->BorderColor = TColor(red);
    box->Picture->Graphic = &picture;
    const TImagerShowMode modes[] = {tismTile, tismManualPos, tismStretch, tismNone};
    // The differing divisors mix the settings. For i = 3 the box is tismNone, transparent, without
    // stretching, with break line type 0 and as wallpaper.
    auto paint = [&](int i) {
        box->ImagerShowMode = modes[i % 4];
        box->Transparent = i % 3 == 0;
        box->VertStretch = i % 5 == 1;
        box->HorzStretch = i % 7 == 2;
        box->BreakLineType = TImagerBreakLineType(i % 3);
        box->WallPaperMode = i % 11 == 3;
        SendMessageW(box->Handle, UM_IMAGERELOAD, 0, 0);
        SendMessageW(parent->Handle, UM_IMAGERELOAD, 0, 0);
    };
    // Twelve rounds pair each of the 4 modes with each of the 3 break line types, and turn both
    // stretches and the wallpaper on at least once. Objects kept after first use are thus in the
    // starting count.
    for (int i = 0; i < 12; ++i)
        paint(i); // every kind of object made once
    const int start = LiveGdiObjects();
    for (int i = 0; i < 1000; ++i)
        paint(i);
    // The counted rounds end on other settings than the warm-up did (i = 999 is transparent, i =
    // 11 is not), so the number of objects a box keeps must not depend on its settings.
    EXPECT_EQ(LiveGdiObjects(), start);
}

INSTANTIATE_TEST_SUITE_P(BackBuffer, ImagerLeaks, testing::Values(true, false));

// ---------------------------------------------------------------------------------------------
// What the show modes look like

TEST(ImagerScreenshots, EachShowModeAndTheWallPaper)
{
    ShownForm form{60, 60, 520, 300};
    // 24 by 16: blue with a yellow cross and a red frame.
    TBitmap picture;
    picture.SetSize(24, 16);
    FillRect(picture, Rect(0, 0, 24, 16), red);
    FillRect(picture, Rect(1, 1, 23, 15), blue);
    FillRect(picture, Rect(11, 1, 13, 15), yellow);
    FillRect(picture, Rect(1, 7, 23, 9), yellow);
    struct Shot {
        const char* name;
        std::function<void(TImager*)> set;
        // Points in the box, worked out from the picture of 24 by 16. Tiled, (36, 24) is (12, 8)
        // of the second tile across and down, on the yellow cross. Stretched to 90 by 80, (60, 20)
        // comes from (16, 4), which is blue.
        std::vector<Probe> probes;
    } shots[] = {
        {"tile",
         [](TImager* b) { b->ImagerShowMode = tismTile; },
         {{0, 0, red}, {24, 16, red}, {36, 24, yellow}}},
        {"manualpos",
         [](TImager* b) {
             b->ImagerShowMode = tismManualPos;
             b->BreakLineType = ibltVert;
             b->BkColor = TColor(gray);
             b->BorderColor = TColor(green);
             // The x of 10 noted below fits 0.25 as the place of the picture's middle: 90 * 0.25 -
             // 12 = 10.5. The y is centred: (80 - 16) / 2 = 32.
             b->XImagePos = 0.25f;
         },
         // The picture at (10, 32); the bands beside it red, above and below grey.
         {{0, 0, green}, {5, 40, red}, {60, 40, red}, {20, 10, gray}, {22, 40, yellow}, {20, 70, gray}}},
        {"stretch", [](TImager* b) { b->ImagerShowMode = tismStretch; }, {{0, 0, red}, {60, 20, blue}}},
        {"none",
         [](TImager* b) {
             b->ImagerShowMode = tismNone;
             b->BkColor = TColor(gray); // no background in this mode
             b->BorderColor = TColor(green);
         },
         {{0, 0, green}, {40, 40, white}}},
        {"wallpaper",
         [](TImager* b) {
             b->WallPaperMode = true;
             b->ImagerShowMode = tismNone; // ignored
             b->BorderColor = TColor(green);
         },
         {{0, 0, red}, {24, 16, red}, {36, 24, yellow}}},
    };
    int left = 10;
    for (const Shot& s : shots) {
        TImager* box = AddBox(form, left, 10, 90, 80);
        // Boxes 90 wide at steps of 100 don't overlap, so each can be captured alone; the last
        // runs from 410 to 500.
        left += 100;
        s.set(box); // before the picture: what a mode without background shows is the buffer's first white
        box->Picture->Graphic = &picture;
        PumpPending();
        ExpectPixels(box->Handle, s.probes, s.name);
        RECT onScreen;
        // The capture takes screen coordinates, unlike the probes. The saved image is for looking
        // at; the probes above do the checking.
        GetWindowRect(box->Handle, &onScreen);
        SaveScreenshotIn(ScreenshotFolder(), std::string("Imager-") + s.name, &onScreen);
    }
}

namespace {

TEST(Imager, PublishedPropertiesGoThroughTheStreamAndTheBoxIsOnThePalette)
{
    TImager fresh(nullptr);
    // A new box must not store these properties, so its starting values have to match the defaults
    // declared for streaming. Changing only one of the two breaks this.
    const std::string freshText = StreamBytes(&fresh);
    for (const char* name :
         {"ImagerShowMode", "BkColor", "UseBackBuffer", "Down", "GroupIndex", "BevelOuter"})
        EXPECT_EQ(freshText.find(name), std::string::npos) << name;

    TImager source(nullptr), target(nullptr);
    source.ImagerShowMode = tismManualPos;
    source.HorzStretch = true;
    source.VertStretch = true;
    source.BreakLineType = ibltVert;
    source.BkColor = clRed;
    source.BorderColor = clBlue;
    source.HoverColor = clBtnFace;
    source.Transparent = true;
    source.WallPaperMode = true;
    // A new box has the buffer on, so false is the value that shows the property really went
    // through the stream.
    source.UseBackBuffer = false;
    source.CreateRenderSaveImage = true;
    source.IsButton = true;
    source.GroupIndex = 2;
    source.AllowAllUp = true;
    source.DownAcceptPress = true;
    // Set after the group and AllowAllUp, since a grouped box treats changes of Down differently.
    source.Down = true;
    source.BevelOuter = bvNone;
    CopyThroughStream(&source, &target);
    EXPECT_EQ(target.ImagerShowMode, tismManualPos);
    EXPECT_TRUE(target.HorzStretch);
    EXPECT_TRUE(target.VertStretch);
    EXPECT_EQ(target.BreakLineType, ibltVert);
    EXPECT_EQ(target.BkColor, clRed);
    EXPECT_EQ(target.BorderColor, clBlue);
    EXPECT_EQ(target.HoverColor, clBtnFace);
    EXPECT_TRUE(target.Transparent);
    EXPECT_TRUE(target.WallPaperMode);
    EXPECT_FALSE(target.UseBackBuffer);
    EXPECT_TRUE(target.CreateRenderSaveImage);
    EXPECT_TRUE(target.IsButton);
    EXPECT_EQ(target.GroupIndex, 2);
    EXPECT_TRUE(target.AllowAllUp);
    EXPECT_TRUE(target.DownAcceptPress);
    EXPECT_TRUE(target.Down);
    EXPECT_EQ(target.GetBevelOuter(), bvNone);

    // Must come before the palette is asked, as this is the call that registers the component.
    Imager::Register();
    EXPECT_TRUE(OnKelmPalette("TImager"));
}

} // namespace
