// The launcher's own windows as a user meets them: the settings window, opened by the launcher's menu
// command, excludes a running program by the drag of its target image onto the program's dialog; the
// change holds while a dialog the launcher served before it hands its settings back, and the program's
// next dialog gets no panel. The about window comes from the tray menu, chosen there by keys, and comes back
// as the same window. Pictures of both windows go to the screenshot folder. Told to end while the
// settings window shows, the launcher still ends cleanly.
#include "DialogDriver_win.h"
#include "E2eRun_win.h"
#include "HelperProcess_win.h"
#include "LauncherProcess_win.h"

#include "hooklib/Shareddata.h"

#include "support/Screenshot_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using namespace e2e;

// The name this program runs under when it plays the program the user excludes.
constexpr wchar_t excludedProgram[] = L"qlvn-e2e-excluded.exe";

HWND LauncherWindow()
{
    return reinterpret_cast<HWND>(uintptr_t(Context().block->launcherWindow));
}

// A command of the launcher's menu: mode 2 of the library's command entry with the guard words, which
// the launcher's window passes on for UM_SHUTDOWN with lParam 32 (the route of the panel's items).
void MenuCommand(uint32_t command)
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(LauncherWindow(), UM_SHUTDOWN, command, 32, SMTO_NORMAL, 10000, &result);
}

// The visible top-level window of the launcher's process with the class name.
HWND LauncherForm(const wchar_t* className)
{
    for (HWND window = FindWindowExW(nullptr, nullptr, className, nullptr); window;
         window = FindWindowExW(nullptr, window, className, nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == Context().launcher.dwProcessId && IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

HWND WaitLauncherForm(const wchar_t* className)
{
    HWND form = nullptr;
    WaitFor([&] { return (form = LauncherForm(className)) != nullptr; }, dialogShowBound);
    return form;
}

BOOL CALLBACK FindDragImage(HWND child, LPARAM param)
{
    RECT r{};
    GetWindowRect(child, &r);
    if (r.right - r.left != 32 || r.bottom - r.top != 32 || !IsWindowVisible(child))
        return TRUE;
    *reinterpret_cast<HWND*>(param) = child;
    return FALSE;
}

// The settings window's drag image: its only child window of 32 x 32 pixels.
HWND DragImageOf(HWND settings)
{
    HWND found = nullptr;
    EnumChildWindows(settings, FindDragImage, LPARAM(&found));
    return found;
}

POINT CentreOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The pointer from one point to another in steps, as a hand moves it: each step done once the
// system has the pointer there (the window holding the mouse reads the place when it handles the
// movement); false when a step never got there.
bool MoveInSteps(POINT from, POINT to, int steps)
{
    for (int i = 1; i <= steps; ++i)
        if (!PlacePointer(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps))
            return false;
    return true;
}

// The settings file names the program in its black list (the copy after "//" is the plain names).
bool BlackListNames(const std::string& program)
{
    std::string text;
    if (!ReadWholeFile(SettingsFilePath(), text))
        return false;
    const size_t list = text.find("blAppLItms='");
    const size_t copy = list == std::string::npos ? list : text.find("';//", list);
    const size_t end = copy == std::string::npos ? copy : text.find('\n', copy);
    return end != std::string::npos && text.substr(copy, end - copy).find(program) != std::string::npos;
}

void Picture(HWND window, const char* name)
{
    const std::wstring folder = Context().screenshotFolder;
    if (folder.empty())
        return;
    // Painted: the window and its controls painted now (the paints sent to the launcher's thread),
    // its answer once that thread has done them; the picture waits until the display holds still.
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_TRUE(SaveScreenshotIn(folder, name, &r)) << "no picture of the " << name;
}

class LauncherWindows : public testing::Test {
protected:
    void SetUp() override
    {
        const HANDLE launcher = Context().launcher.hProcess;
        ASSERT_TRUE(launcher && WaitForSingleObject(launcher, 0) == WAIT_TIMEOUT)
            << "the launcher is not running";
        ASSERT_NE(Context().block, nullptr) << "the test has no view of the launcher's block";
        // The launcher knows its private messages by their registered numbers.
        RegisterPrivateMessages();
    }
};

TEST_F(LauncherWindows, SettingsWindowExcludesAProgramWhileOneOfItsDialogsIsOpen)
{
    const SharedBlock& block = *Context().block;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program = self;
    program = program.substr(0, program.find_last_of(L'\\') + 1) + excludedProgram;
    ASSERT_TRUE(CopyFileW(self, program.c_str(), FALSE)) << "cannot copy this program to " << Narrow(program);
    const std::string programName = Narrow(excludedProgram);

    // The program's dialog, served before the program is excluded.
    HelperProcess host;
    std::string error;
    ASSERT_TRUE(host.StartAs(program, HostDialogArguments(DialogFolder()), error)) << error;
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitHostDialog(host, dialog, "the program's first dialog"));
    ASSERT_TRUE(WaitAttached(block, dialog, "the program's first dialog"));

    MenuCommand(4);
    HWND settings = WaitLauncherForm(L"TfrmSettings");
    ASSERT_NE(settings, nullptr) << "the menu command showed no settings window; the launcher's windows:"
                                 << DescribeProcessWindows(Context().launcher.dwProcessId);
    // Side by side: the settings window at the right, the dialog at the left.
    RECT s{};
    GetWindowRect(settings, &s);
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    SetWindowPos(settings, HWND_TOP, screen - (s.right - s.left) - 10, 10, 0, 0, SWP_NOSIZE);
    SetWindowPos(dialog, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitFor(
        [&] {
            RECT d{}, t{};
            GetWindowRect(dialog, &d);
            GetWindowRect(settings, &t);
            return d.left == 10 && t.top == 10;
        },
        closeBound));

    const HWND image = DragImageOf(settings);
    ASSERT_NE(image, nullptr) << "the settings window shows no drag image";
    RECT d{};
    GetWindowRect(dialog, &d);
    const POINT from = CentreOf(image);
    const POINT to{d.left + 60, d.top + 60};
    // Pressed on the image until the launcher holds the mouse there: movements queued before it
    // took the capture would go to whatever window lies under the pointer, and Wine may move the
    // pointer back to the screen's centre while windows are activated.
    const DWORD launcherThread = GetWindowThreadProcessId(settings, nullptr);
    auto captured = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(launcherThread, &info) && info.hwndCapture == image;
    };
    bool pressed = false;
    for (int attempt = 0; attempt < 3 && !pressed; ++attempt) {
        ASSERT_TRUE(PointerOnto(settings, from)) << "the pointer never got onto the drag image; under it: "
                                                 << DescribeWindow(WindowFromPoint(from));
        LeftButton(true);
        pressed = WaitFor(captured, 1000);
        if (!pressed)
            LeftButton(false);
    }
    ASSERT_TRUE(pressed) << "the drag image never took the mouse";
    const bool moved = MoveInSteps(from, to, 12);
    const bool over = moved && WaitFor([&] { return WindowUnder(dialog, to); }, closeBound);
    LeftButton(false);
    ASSERT_TRUE(over) << "the pointer did not get over the dialog; under " << to.x << "," << to.y << ": "
                      << DescribeWindow(WindowFromPoint(to));
    EXPECT_TRUE(WaitFor([&] { return !captured(); }, closeBound)) << "the drag image kept the mouse";
    EXPECT_TRUE(WaitFor([&] { return BlackListNames(programName); }, settingsFileBound, 50))
        << "the settings file names no " << programName << " in its black list after the drop";
    Picture(settings, "settings-window");

    // The dialog served before the change hands its settings back: the exclusion stays.
    ASSERT_TRUE(CloseDialog(dialog));
    ASSERT_TRUE(WaitDetached(block, dialog, "the program's first dialog"));
    DWORD exitCode = 0;
    EXPECT_TRUE(host.AwaitEnd(exitCode));

    // The program's next dialog gets no panel; one of this program, shown after it, does.
    HelperProcess again;
    ASSERT_TRUE(again.StartAs(program, HostDialogArguments(DialogFolder()), error)) << error;
    HWND excluded = nullptr;
    ASSERT_TRUE(WaitHostDialog(again, excluded, "the excluded program's dialog"));
    RunDialog(
        "a dialog of this program", [] { ShowOpenDialogW(DialogFolder()); },
        [&](HWND own) { WaitAttached(block, own, "a dialog of this program"); });
    EXPECT_EQ(FindSlot(block, excluded).index, -1)
        << "the excluded program's dialog got a panel; " << DescribeSlots(block);
    CloseDialog(excluded);
    again.AwaitEnd(exitCode);
    EXPECT_TRUE(BlackListNames(programName)) << "a dialog closing took the program off the black list";

    PostMessageW(settings, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(settings); }, closeBound))
        << "the settings window did not close in normal mode";
    EXPECT_TRUE(IsWindow(settings)) << "closing destroyed the settings window";
    DeleteFileW(program.c_str());
}

// The launcher's hidden form, whose window procedure takes the tray icon's callbacks.
HWND LauncherMainForm()
{
    for (HWND window = FindWindowExW(nullptr, nullptr, L"TForm1", nullptr); window;
         window = FindWindowExW(nullptr, window, L"TForm1", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == Context().launcher.dwProcessId)
            return window;
    }
    return nullptr;
}

// A left press on the tray icon as the shell tells it (the icon's callback message 1025 with the mouse
// message), and the menu the launcher then pops up.
HWND PressTrayIcon()
{
    const HWND owner = LauncherMainForm();
    if (!owner)
        return nullptr;
    PostMessageW(owner, WM_USER + 1, 0, WM_LBUTTONDOWN);
    PostMessageW(owner, WM_USER + 1, 0, WM_LBUTTONUP);
    HWND menu = nullptr;
    WaitFor(
        [&] {
            menu = LauncherForm(L"#32768");
            return menu != nullptr;
        },
        dialogShowBound);
    return menu;
}

TEST_F(LauncherWindows, AboutWindowComesFromTheTrayMenuAndComesBackAsTheSameWindow)
{
    // The tray menu's items that show: Settings, Dialog templates, About, Tutorial, Help, Tell a
    // friend, Exit. The third is chosen by the keys a user would press.
    const HWND menu = PressTrayIcon();
    ASSERT_NE(menu, nullptr) << "a press on the tray icon showed no menu; the launcher's windows:"
                             << DescribeProcessWindows(Context().launcher.dwProcessId);
    for (int i = 0; i < 3; ++i) {
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYUP, VK_DOWN, 0);
    }
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(menu, WM_KEYUP, VK_RETURN, 0);
    HWND about = WaitLauncherForm(L"TfrmAbout");
    if (!about)
        PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_NE(about, nullptr)
        << "the tray menu's about command showed no about window; the launcher's windows:"
        << DescribeProcessWindows(Context().launcher.dwProcessId);
    RECT client{};
    GetClientRect(about, &client);
    EXPECT_EQ(client.right, 311);
    EXPECT_EQ(client.bottom, 136);
    EXPECT_TRUE(GetWindowLongW(about, GWL_EXSTYLE) & WS_EX_TOPMOST);
    Picture(about, "about-window");

    PostMessageW(about, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(about); }, closeBound)) << "the about window stays";
    MenuCommand(1);
    EXPECT_EQ(WaitLauncherForm(L"TfrmAbout"), about) << "a second request made another window";
    MenuCommand(1);
    int count = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, L"TfrmAbout", nullptr); w;
         w = FindWindowExW(nullptr, w, L"TfrmAbout", nullptr))
        ++count;
    EXPECT_EQ(count, 1);
    PostMessageW(about, WM_CLOSE, 0, 0);
}

// Told to end while its settings window shows modally, the launcher stops inside the window's loop,
// frees the hook library, and the loop still returns into it: the launcher ends cleanly all the same.
// (It ends the run's launcher: the last step of the run.)
TEST_F(LauncherWindows, EndsCleanlyWhenToldToWhileTheSettingsWindowShows)
{
    MenuCommand(4);
    const HWND settings = WaitLauncherForm(L"TfrmSettings");
    ASSERT_NE(settings, nullptr) << "the menu command showed no settings window; the launcher's windows:"
                                 << DescribeProcessWindows(Context().launcher.dwProcessId);
    PostTerminateMessage();
    ASSERT_TRUE(WaitForProcessEnd(Context().launcher.hProcess, processEndBound))
        << "the launcher did not end within " << processEndBound / 1000
        << " s of the terminate message; its windows:"
        << DescribeProcessWindows(Context().launcher.dwProcessId);
    ExpectCleanExit(Context().launcher.hProcess);
}

} // namespace
