#include "hooklib/panel/Aboutform.h"

#include "hooklib/SetupFixture_win.h"

#include "hooklib/Dispatch_win.h"

#include "support/ModalSteps_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what the window asks of the shell and answers as a test says.
struct FakeShell : AboutShell {
    struct Call {
        HWND owner;
        std::string file;
        std::string parameters;
    };
    std::vector<Call> calls;
    intptr_t answer = 42;

    intptr_t OpenWithShell(HWND owner, const char* file, const char* parameters) override
    {
        calls.push_back({owner, file ? file : "", parameters ? parameters : "(none)"});
        return calls.size() == 1 ? answer : 42;
    }
};

class AboutWindowTest : public LauncherSetup {
protected:
    FakeShell shell;
    platform::SeamOverride<AboutShell> shellInPlace{AboutShellSeam, shell};

    void SetUp() override
    {
        LauncherSetup::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(FirstCall());
    }
    // The window as the menu command shows it, without the command's modal loop, so that the test
    // drives it.
    TfrmAbout* Open()
    {
        BringLauncherWindowForward(MakeAboutWindow());
        PumpPending();
        return AboutWindow();
    }
};

int CountAboutWindows()
{
    int count = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TfrmAbout", nullptr); w;
         w = FindWindowExW(nullptr, w, L"TfrmAbout", nullptr))
        ++count;
    return count;
}

// Hides the window, which ends its modal loop: what the steps do when they could not finish.
void HideAboutWindow()
{
    if (TfrmAbout* window = AboutWindow())
        window->Hide();
}

// A click of the left button at a client point of the window, as the system delivers it.
void ClickAt(HWND window, int x, int y)
{
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

TEST_F(AboutWindowTest, LinkAndLogoOpenTheSiteThroughTheShell)
{
    struct Case {
        const char* what;
        intptr_t answer;
        size_t calls;
    };
    const Case cases[] = {
        {"the link, a shell that opens it", 42, 1},
        {"the logo, a shell that opens it", 42, 1},
        {"the link, a shell without a handler", 2, 2},
        {"the logo, a shell that fails otherwise", 5, 1},
    };
    TfrmAbout* window = Open();
    ASSERT_NE(window, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.calls.clear();
        shell.answer = c.answer;
        if (std::string(c.what).find("link") != std::string::npos) {
            const TRect site = window->lbSite->BoundsRect;
            ClickAt(window->Handle, (site.left + site.right) / 2, (site.top + site.bottom) / 2);
        } else {
            ClickAt(window->imgMain->Handle, 90, 20);
        }
        ASSERT_EQ(shell.calls.size(), c.calls);
        EXPECT_EQ(shell.calls[0].owner, window->Handle);
        EXPECT_EQ(shell.calls[0].file, "http://www.quillvane.example");
        EXPECT_EQ(shell.calls[0].parameters, "(none)");
        if (c.calls == 2) {
            EXPECT_EQ(shell.calls[1].file, "explorer");
            EXPECT_EQ(shell.calls[1].parameters, "http://www.quillvane.example");
        }
        EXPECT_TRUE(IsWindowVisible(window->Handle)) << "a failed shell call closed the window";
    }
}

TEST_F(AboutWindowTest, ShowsTheLogoVersionAndAddressInItsSize)
{
    TfrmAbout* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ClientWidth, 311);
    EXPECT_EQ(window->ClientHeight, 136);
    EXPECT_EQ(window->GetText().str(), "About...");
    EXPECT_EQ(window->lbVer->GetCaption().str(), "Ver 1.6");
    EXPECT_EQ(window->lbSite->GetCaption().str(), "www.quillvane.example");
    EXPECT_FALSE(window->Label1->GetCaption().IsEmpty());
    EXPECT_EQ(window->imgMain->Picture->Width, 181) << "the logo was not loaded from the program folder";
    EXPECT_EQ(window->imgMain->Picture->Height, 41);
    EXPECT_TRUE(GetWindowLongW(window->Handle, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The bands: the logo's at the top, the button's at the bottom with the button at its right end.
    EXPECT_EQ(window->Panel1->Top, 0);
    EXPECT_EQ(window->Panel1->Height, 65);
    EXPECT_EQ(window->Label1->Top, 65);
    EXPECT_EQ(window->Panel2->Top + window->Panel2->Height, 136);
    EXPECT_GT(window->lbSite->Height, 0);
    EXPECT_EQ(window->sbClose->Left + window->sbClose->Width + 6, 311);
}

// Each request of the menu command shows the one window modally: the launcher's window waits
// (disabled) while it shows and the command returns once it is closed, by its button or by the
// system's close, which only hide it; a request while it shows brings the same window forward.
TEST_F(AboutWindowTest, TheMenuCommandShowsTheSameWindowModallyUntilItCloses)
{
    struct Showing {
        const char* closedBy;
        bool shown = false;
        bool launcherWaits = false;
        int windowsAfterSecondRequest = 0;
        bool sameWindow = false;
    };
    Showing showings[] = {{"its button"}, {"the system's close"}};
    HWND handle = nullptr;
    for (Showing& showing : showings) {
        SCOPED_TRACE(showing.closedBy);
        ModalSteps steps(
            [&] {
                TfrmAbout* window = AboutWindow();
                if (!window || !IsWindowVisible(window->Handle))
                    return false;
                showing.shown = true;
                showing.launcherWaits = !IsWindowEnabled(launcher);
                if (!handle)
                    handle = window->Handle;
                showing.sameWindow = window->Handle == handle;
                // The panel's item or the tray menu asks again while it shows.
                CallBackFunction(2, 1, 32, 33);
                showing.windowsAfterSecondRequest = CountAboutWindows();
                EXPECT_TRUE(IsWindowVisible(window->Handle));
                if (std::string(showing.closedBy) == "its button")
                    window->sbClose->OnClick(window->sbClose);
                else
                    SendMessageW(window->Handle, WM_CLOSE, 0, 0);
                return true;
            },
            HideAboutWindow);
        CallBackFunction(2, 1, 32, 33);
        EXPECT_TRUE(steps.Finished()) << "the command returned before the window was closed";
        EXPECT_TRUE(showing.shown);
        EXPECT_TRUE(showing.launcherWaits) << "the launcher's window stayed enabled while the window showed";
        EXPECT_TRUE(showing.sameWindow) << "a later request made another window";
        EXPECT_EQ(showing.windowsAfterSecondRequest, 1);
        ASSERT_NE(AboutWindow(), nullptr);
        EXPECT_EQ(AboutWindow()->Handle, handle);
        EXPECT_FALSE(IsWindowVisible(handle));
        EXPECT_TRUE(IsWindow(handle)) << "closing destroyed the window";
        EXPECT_TRUE(IsWindowEnabled(launcher)) << "the launcher's window stays disabled";
    }
    EXPECT_TRUE(shell.calls.empty());
}

// The panel's about item sends its request from the dialog's process and waits for the answer: it is
// answered before the window shows, and the window shows as the launcher's own command shows it.
TEST_F(AboutWindowTest, ThePanelsRequestIsAnsweredBeforeTheWindowShows)
{
    std::atomic<bool> answered{false};
    bool delivered = false;
    std::thread panel([&] {
        DWORD_PTR result = 0;
        delivered = SendMessageTimeoutW(launcher, UM_SHUTDOWN, 1, 32, SMTO_NORMAL, 20000, &result) != 0;
        answered = true;
    });
    bool shown = false;
    bool launcherWaits = false;
    bool answeredWhileShown = false;
    DWORD shownAt = 0;
    ModalSteps steps(
        [&] {
            TfrmAbout* window = AboutWindow();
            if (!window || !IsWindowVisible(window->Handle))
                return false;
            if (!shown)
                shownAt = GetTickCount();
            shown = true;
            launcherWaits = !IsWindowEnabled(launcher);
            // A sender still waiting now waits for the user to close the window.
            if (!answered && GetTickCount() - shownAt < 3000)
                return false;
            answeredWhileShown = answered;
            window->sbClose->OnClick(window->sbClose);
            return true;
        },
        HideAboutWindow);
    // The launcher's loop: the request arrives, and what it leaves for the launcher's window runs.
    PumpUntil([&] { return answered && (steps.Finished() || steps.GaveUp()); }, 30000);
    panel.join();
    EXPECT_TRUE(delivered) << "the panel's request was never answered";
    EXPECT_TRUE(shown) << "the panel's request showed no about window";
    EXPECT_TRUE(launcherWaits) << "the window was not shown modally";
    EXPECT_TRUE(answeredWhileShown) << "the panel waited in its request while the about window showed";
    EXPECT_TRUE(steps.Finished());
}

} // namespace
