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
