// The launcher bounces both offers of a shown dialog back to it, and the dialog's thread takes the
// second bounce in whenever it waits: also while its first attach waits for the launcher's answers.
#include "SetupFixture_win.h"
#include "support/LayoutDialog_win.h"

#include "hooklib/Attach.h"
#include "hooklib/Hookprocs_win.h"

#include <map>

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG;
}

// The return hook's record of the launcher's bounce, as the dialog's thread sees it come back.
LRESULT DeliverBounce(HWND dialog)
{
    CWPRETSTRUCT bounce = {};
    bounce.hwnd = dialog;
    bounce.message = UM_COMMAND;
    bounce.wParam = CmdAttachBounce;
    bounce.lParam = LPARAM(dialog);
    return WndProcRET(HC_ACTION, 1, LPARAM(&bounce));
}

// Stands in front of the test's launcher: counts the requests it serves, and while the first question
// of an attach is being answered the second bounce reaches the dialog.
struct Front {
    HWND dialog = nullptr;
    bool bounced = false;
    std::map<WPARAM, int> asked;
};
Front* front = nullptr;

LRESULT CALLBACK FrontProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_COMMAND && front) {
        ++front->asked[wParam];
        if (!front->bounced && front->dialog) {
            front->bounced = true;
            DeliverBounce(front->dialog);
        }
    }
    return LauncherProc(window, message, wParam, lParam);
}

class AttachBounceTest : public LauncherSetup {};

} // namespace

TEST_F(AttachBounceTest, ASecondBounceDuringTheAttachAsksTheLauncherNothing)
{
    ASSERT_TRUE(FirstCall());
    SharedBlock* view = GetProcessView();
    ASSERT_NE(view, nullptr);
    const test_dialogs::DialogTemplate t = test_dialogs::StandardFileDialogTemplate();
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, PlainDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    SetWindowPos(dialog, nullptr, 100, 80, 700, 480, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);

    HWND frontWindow = MakeWindow("QlvnTestLauncherFront", FrontProc, "front");
    ASSERT_NE(frontWindow, nullptr);
    Front counts;
    counts.dialog = dialog;
    front = &counts;
    const BlockWindow launcherWindow = view->launcherWindow;
    view->launcherWindow = BlockWindow(uintptr_t(frontWindow));
    DeliverBounce(dialog);
    view->launcherWindow = launcherWindow;
    front = nullptr;

    EXPECT_TRUE(counts.bounced);
    EXPECT_EQ(counts.asked[CmdQueryAllowed], 1) << "the list was asked again for the same attach";
    EXPECT_EQ(counts.asked[CmdQueryKind], 1);
    EXPECT_EQ(counts.asked[CmdPushSettings], 1);
    EXPECT_EQ(view->attachCount, 1u);
    DialogSlot* slot = FindDialogSlot(BlockWindow(uintptr_t(dialog)), view);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->dialogKind, dkFileDialog);
    EXPECT_NE(GetDialogRecordForWindow(uintptr_t(dialog), view), nullptr) << "no panel was built";

    // A bounce after the attach finds the window in its slot.
    DeliverBounce(dialog);
    EXPECT_EQ(view->attachCount, 1u);
    DestroyWindow(dialog);
    DestroyWindow(frontWindow);
    EXPECT_EQ(FindDialogSlot(BlockWindow(uintptr_t(dialog)), view), nullptr);
}
