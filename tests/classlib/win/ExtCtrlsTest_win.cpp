#include "classlib/win/ExtCtrls.h"

#include "classlib/win/Forms.h"
#include "classlib/win/Menus.h"

#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The message-only windows of our class in this process.
int MessageOnlyWindows()
{
    int count = 0;
    for (HWND w = nullptr; (w = FindWindowExW(HWND_MESSAGE, w, L"QlvnWindow", nullptr)) != nullptr;)
        ++count;
    return count;
}

} // namespace

TEST(Timer, FiresWhileEnabledAndItsWindowGoesWithIt)
{
    const int before = MessageOnlyWindows();
    {
        TTimer timer(nullptr);
        EXPECT_EQ(MessageOnlyWindows(), before + 1);
        int ticks = 0;
        timer.Interval = 10;
        timer.OnTimer = [&](TObject* sender) {
            EXPECT_EQ(sender, &timer);
            ++ticks;
        };
        ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
        timer.Enabled = false;
        const int stopped = ticks;
        PumpPending();
        EXPECT_EQ(ticks, stopped); // a tick already queued is not fired
        timer.Enabled = true;
        EXPECT_TRUE(PumpUntil([&] { return ticks >= stopped + 2; }));
    }
    EXPECT_EQ(MessageOnlyWindows(), before);
}

namespace {

// What one user-interface thread saw of its own form, timer and menu.
struct ThreadRun {
    DWORD thread = 0;
    int ticks = 0;
    int paints = 0;
    int measured = 0;
    int drawn = 0;
    bool allOnItsThread = true;
    bool shownAndClosed = false;
};

class CountingControl : public TCustomControl {
public:
    CountingControl(TComponent* owner, ThreadRun& run) : TCustomControl(owner), run_(run) {}

protected:
    void Paint() override
    {
        ++run_.paints;
        run_.allOnItsThread = run_.allOnItsThread && GetCurrentThreadId() == run_.thread;
        Canvas->FillRect(ClientRect);
    }

private:
    ThreadRun& run_;
};

// A thread as a foreign program runs one: its own message loop, no Application of ours. It makes a
// form, a timer and an owner-drawn menu, shows the menu while the timer runs and closes it from the
// timer.
void RunUserInterface(ThreadRun& run, int left, HANDLE start)
{
    run.thread = GetCurrentThreadId();
    WaitForSingleObject(start, 10000);
    auto onThread = [&run] { run.allOnItsThread = run.allOnItsThread && GetCurrentThreadId() == run.thread; };
    TForm form(nullptr);
    form.SetBounds(left, 100, 200, 150);
    auto* control = new CountingControl(&form, run);
    control->Align = alClient;
    control->Parent = &form;
    form.Show();
    auto* menu = new TPopupMenu(&form);
    menu->OwnerDraw = true;
    auto* item = new TMenuItem(&form);
    item->Caption = "Item";
    item->OnMeasureItem = [&](TObject*, TCanvas*, int& width, int& height) {
        onThread();
        ++run.measured;
        width = 60;
        height = 20;
    };
    item->OnAdvancedDrawItem = [&](TObject*, TCanvas* canvas, const TRect& rect, TOwnerDrawState) {
        onThread();
        ++run.drawn;
        canvas->FillRect(rect);
    };
    menu->Items->Add(item);
    auto* timer = new TTimer(&form);
    timer->Interval = 10;
    bool inMenu = false;
    timer->OnTimer = [&](TObject*) {
        onThread();
        ++run.ticks;
        // The menu's own loop runs the timer too, and takes the key from this thread's queue (a menu that
        // never draws is closed all the same).
        if (inMenu && (run.drawn > 0 || run.ticks > 500))
            PostThreadMessageW(run.thread, WM_KEYDOWN, VK_ESCAPE, 0);
    };
    if (!PumpUntil([&] { return run.ticks >= 3 && run.paints > 0; }, 20000))
        return;
    inMenu = true;
    menu->Popup(left + 20, 120);
    inMenu = false;
    run.shownAndClosed = true;
    const int afterMenu = run.ticks;
    PumpUntil([&] { return run.ticks >= afterMenu + 3; }, 20000);
}

} // namespace

TEST(UserInterfaceThreads, TwoThreadsWorkSideBySide)
{
    HANDLE start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ThreadRun first, second;
    std::thread a(RunUserInterface, std::ref(first), 100, start);
    std::thread b(RunUserInterface, std::ref(second), 400, start);
    SetEvent(start);
    a.join();
    b.join();
    CloseHandle(start);

    EXPECT_NE(first.thread, second.thread);
    for (const ThreadRun* run : {&first, &second}) {
        EXPECT_TRUE(run->shownAndClosed);
        EXPECT_GE(run->ticks, 6);
        EXPECT_GT(run->paints, 0);
        EXPECT_GT(run->measured, 0);
        EXPECT_GT(run->drawn, 0);
        EXPECT_TRUE(run->allOnItsThread);
    }
}

namespace {

COLORREF PixelOfWindow(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

// How many pixels of the row have the colour.
int CountInRow(HWND window, int y, int width, COLORREF colour)
{
    int n = 0;
    for (int x = 0; x < width; ++x)
        n += PixelOfWindow(window, x, y) == colour;
    return n;
}

} // namespace

TEST(Panel, BevelsAndBorderNarrowTheAlignedControlsAndArePainted)
{
    TForm form(nullptr);
    form.SetBounds(100, 100, 240, 160);
    auto* panel = new TPanel(&form);
    EXPECT_EQ(TPanelBevel(panel->BevelOuter), bvRaised);
    EXPECT_EQ(TPanelBevel(panel->BevelInner), bvNone);
    EXPECT_EQ(int(panel->BevelWidth), 1);
    panel->SetBounds(10, 10, 100, 60);
    panel->Color = TColor(RGB(0, 128, 0));
    panel->Parent = &form;
    auto* child = new TPanel(&form);
    child->Align = alClient;
    child->BevelOuter = bvNone;
    child->Parent = panel;
    EXPECT_EQ(child->GetBoundsRect(), Rect(1, 1, 99, 59)); // inside the outer bevel

    panel->BevelWidth = 2;
    panel->BorderWidth = 3;
    panel->BevelInner = bvLowered;
    EXPECT_EQ(child->GetBoundsRect(), Rect(7, 7, 93, 53));
    child->Visible = false;
    form.Show();
    panel->Repaint();

    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    HWND window = panel->Handle;
    struct Probe {
        int x, y;
        COLORREF colour;
    } probes[] = {
        {0, 30, light},
        {1, 1, light},
        {50, 0, light}, // the outer bevel's top and left
        {99, 30, dark},
        {98, 58, dark},
        {50, 59, dark},          // its bottom and right
        {3, 30, RGB(0, 128, 0)}, // the border
        {5, 30, dark},
        {94, 30, light},
        {50, 54, light}, // the inner bevel, sunk
        {20, 15, RGB(0, 128, 0)},
        {80, 45, RGB(0, 128, 0)}, // the inside
    };
    for (const Probe& p : probes)
        EXPECT_EQ(PixelOfWindow(window, p.x, p.y), p.colour) << p.x << "," << p.y;

    // The caption in the font's colour across the middle, centred: nothing of it near the sides.
    const COLORREF text = ColorToRGB(panel->Font->Color);
    const int middle = 30;
    EXPECT_EQ(CountInRow(window, middle, 100, text), 0);
    panel->Caption = "Wm";
    panel->Repaint();
    EXPECT_GT(CountInRow(window, middle, 100, text), 0);
    for (int x = 8; x < 30; ++x)
        EXPECT_NE(PixelOfWindow(window, x, middle), text) << x;
}

namespace {

// A 4 x 1 picture, magenta, red, magenta, green; its bottom left pixel, the transparent colour unless
// one is set, is magenta.
void FillStripe(TImage& image)
{
    TBitmap* bitmap = image.Picture->Bitmap;
    bitmap->SetSize(4, 1);
    const TColor colours[] = {clFuchsia, clRed, clFuchsia, clLime};
    for (int x = 0; x < 4; ++x) {
        bitmap->Canvas->Brush->Color = colours[x];
        bitmap->Canvas->FillRect(Rect(x, 0, x + 1, 1));
    }
}

} // namespace

TEST(Image, CopiesAPartOfItsPictureWithOrWithoutTheTransparentColour)
{
    TImage image(nullptr);
    EXPECT_FALSE(image.Transparent);
    FillStripe(image);
    const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0), magenta = RGB(255, 0, 255),
                   green = RGB(0, 255, 0);
    struct Case {
        bool transparent;
        TColor transparentColor;
        COLORREF expected[3];
    } cases[] = {
        // The part (red, magenta, green) begins with red: the whole picture's colour is the one left out.
        {false, clDefault, {red, magenta, green}},
        {true, clDefault, {red, blue, green}},
        {true, clLime, {red, magenta, blue}},
    };
    for (const Case& c : cases) {
        image.Transparent = c.transparent;
        image.Picture->Bitmap->TransparentColor = c.transparentColor;
        TBitmap target;
        target.SetSize(3, 1);
        target.Canvas->Brush->Color = clBlue;
        target.Canvas->FillRect(Rect(0, 0, 3, 1));
        image.CopyPicturePart(target.Canvas, Rect(0, 0, 3, 1), Rect(1, 0, 4, 1));
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(GetPixel(target.Canvas->Handle, x, 0), c.expected[x])
                << "transparent " << c.transparent << " pixel " << x;
    }
}

TEST(Image, CopiesNothingWithoutABitmapOrFromAnEmptyRectangle)
{
    TBitmap target;
    target.SetSize(2, 1);
    target.Canvas->Brush->Color = clBlue;
    target.Canvas->FillRect(Rect(0, 0, 2, 1));
    TImage empty(nullptr);
    empty.Transparent = true;
    empty.CopyPicturePart(target.Canvas, Rect(0, 0, 2, 1), Rect(0, 0, 2, 1));
    EXPECT_EQ(static_cast<TGraphic*>(empty.Picture->Graphic), nullptr); // no bitmap made by asking
    TImage image(nullptr);
    FillStripe(image);
    image.CopyPicturePart(target.Canvas, Rect(0, 0, 2, 1), Rect(1, 0, 1, 1));
    image.CopyPicturePart(nullptr, Rect(0, 0, 2, 1), Rect(0, 0, 2, 1));
    EXPECT_EQ(GetPixel(target.Canvas->Handle, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target.Canvas->Handle, 1, 0), RGB(0, 0, 255));
}
