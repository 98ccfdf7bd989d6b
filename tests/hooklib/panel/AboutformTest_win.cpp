#include "hooklib/panel/Aboutform.h"

#include "hooklib/SetupFixture_win.h"

#include "hooklib/Dispatch_win.h"

#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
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
    // The window as the tray menu's item opens it.
    TfrmAbout* Open()
    {
        CallBackFunction(2, 1, 32, 33);
        PumpPending();
        return AboutWindow();
    }
};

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

TEST_F(AboutWindowTest, OpeningTwiceShowsOneWindowAndClosingOnlyHidesIt)
{
    TfrmAbout* window = Open();
    ASSERT_NE(window, nullptr);
    HWND handle = window->Handle;
    EXPECT_EQ(Open(), window);
    EXPECT_EQ(window->Handle, handle);
    int count = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TfrmAbout", nullptr); w;
         w = FindWindowExW(nullptr, w, L"TfrmAbout", nullptr))
        ++count;
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(IsWindowVisible(handle));

    window->sbClose->OnClick(window->sbClose);
    EXPECT_FALSE(IsWindowVisible(handle));
    EXPECT_TRUE(IsWindow(handle));
    SendMessageW(handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(handle)) << "the system's close destroyed the window";
    EXPECT_EQ(Open(), window);
    EXPECT_TRUE(IsWindowVisible(handle));
    EXPECT_TRUE(shell.calls.empty());
}

} // namespace
