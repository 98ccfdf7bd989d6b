// Any program of the session can post the private messages to an attached dialog of another program,
// with whatever numbers it likes: numbers that are no addresses where the hook's own messages carry a
// notification, windows of other programs, codes out of range. The program that shows the dialog
// (a helper process here; this test program is the stranger) lives on, its panel stays with its
// dialog, and the dialog closes as usual.
#include "DialogDriver_win.h"
#include "E2eRun_win.h"
#include "HelperProcess_win.h"

#include "hooklib/Shareddata.h"

#include <gtest/gtest.h>

#include <commdlg.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace e2e;

// How long the panel may take to show up, follow its dialog or work through what it was posted.
constexpr unsigned panelBound = 5000;

struct PanelSearch {
    DWORD thread;
    HWND found;
};

BOOL CALLBACK TakePanelOfThread(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<PanelSearch*>(data);
    if (GetWindowThreadProcessId(window, nullptr) == search.thread && IsWindowVisible(window) &&
        ClassOf(window) == "TfrmA") {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

// The visible panel on the dialog's thread; null when there is none.
HWND PanelOf(HWND dialog)
{
    PanelSearch search{GetWindowThreadProcessId(dialog, nullptr), nullptr};
    EnumWindows(TakePanelOfThread, LPARAM(&search));
    return search.found;
}

bool Docked(HWND panel, HWND dialog)
{
    RECT p = {}, d = {};
    return GetWindowRect(panel, &p) && GetWindowRect(dialog, &d) && p.left == d.right && p.top == d.top;
}

struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What a stranger posts: every private message the dialog side serves, with numbers that are no
// addresses, handles of windows that are not the dialog's, and codes and modes out of range. The
// messages that only end the dialog's service (the detach, the settings hand-back) are left out: the
// panel is to be seen working afterwards.
std::vector<Posted> HostileMessages(HWND stranger)
{
    const LPARAM numbers[] = {0x10, 1, -1, 0x7FFF0000, LPARAM(intptr_t(INTPTR_MIN) + 0x10)};
    const UINT codes[] = {UINT(CDN_SELCHANGE), UINT(CDN_FOLDERCHANGE), UINT(CDN_FILEOK)};
    std::vector<Posted> posted;
    for (UINT code : codes)
        for (LPARAM number : numbers) {
            posted.push_back({UM_DIALOGNOTIFYSYNC, code, number});
            posted.push_back({UM_DIALOGNOTIFY, code, number});
            posted.push_back({UM_COMMAND, CmdDialogNotify, LPARAM(code)});
        }
    for (LPARAM number : numbers) {
        posted.push_back({UM_SETFOCUS, WPARAM(number), 0});
        posted.push_back({UM_SETVIEWMODE, WPARAM(number), number});
        for (UINT input : {WM_MOUSEWHEEL, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYUP})
            posted.push_back({UM_HOOKINPUT, input, number});
    }
    posted.push_back({UM_SETFOCUS, WPARAM(stranger), 0});
    return posted;
}

TEST(HostileMessages, PostedFromAnotherProgramTheyLeaveTheHostAndItsPanelWorking)
{
    const RunContext& run = Context();
    ASSERT_NE(run.block, nullptr) << "the test has no view of the launcher's block";
    RegisterPrivateMessages();
    HelperProcess host;
    std::string error;
    ASSERT_TRUE(host.Start(HostDialogArguments(DialogFolder()), error)) << error;
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitHostDialog(host, dialog, "the host's Open dialog"));
    ASSERT_TRUE(WaitAttached(*run.block, dialog, "the host's Open dialog"));
    HWND panel = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (panel = PanelOf(dialog)) != nullptr; }, panelBound))
        << "no visible \"TfrmA\" window on the host's dialog thread; its windows:"
        << DescribeProcessWindows(host.Id());

    HWND stranger = MakePlainWindow(L"E2eStrangerWindow", DefWindowProcW, L"stranger", WS_OVERLAPPED);
    ASSERT_NE(stranger, nullptr);
    bool allPosted = true;
    for (const Posted& p : HostileMessages(stranger))
        allPosted = PostMessageW(dialog, p.message, p.wParam, p.lParam) && allPosted;
    // Posted last: once the dialog's default button is this one, it has handled everything before.
    const auto defaultButton = [&] {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(dialog, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer);
        return HIWORD(answer) == DC_HASDEFID ? int(LOWORD(answer)) : 0;
    };
    const int ownDefault = defaultButton();
    const int marker = ownDefault == IDCANCEL ? IDOK : IDCANCEL;
    ASSERT_TRUE(PostMessageW(dialog, DM_SETDEFID, marker, 0));
    const bool handled = WaitFor([&] { return !host.Running() || defaultButton() == marker; }, panelBound);
    DestroyWindow(stranger);
    ASSERT_TRUE(host.Running()) << "the host died of the posted messages";
    EXPECT_TRUE(allPosted) << "not every message could be posted to the host's dialog";
    ASSERT_TRUE(handled) << "the host's dialog did not get through the posted messages within "
                         << panelBound / 1000 << " s";

    // The panel still follows its dialog.
    RECT start = {};
    GetWindowRect(dialog, &start);
    SetWindowPos(dialog, nullptr, start.left + 40, start.top + 30, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(panel) && Docked(panel, dialog); }, panelBound))
        << "the panel no longer stands at the right edge of its moved dialog";

    EXPECT_TRUE(CloseDialog(dialog)) << "the host's dialog did not close on Cancel";
    DWORD code = 0;
    EXPECT_TRUE(host.AwaitEnd(code)) << "the host did not end after its dialog closed";
    EXPECT_EQ(code, 0u) << "exit code of the host (0: its dialog was cancelled)";
}

} // namespace
