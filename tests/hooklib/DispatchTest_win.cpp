#include "hooklib/Dispatch_win.h"

#include "SetupFixture_win.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Recordlookup.h"
#include "hooklib/Safesave.h"
#include "hooklib/Settingsfile.h"
#include "hooklib/Setup.h"
#include "hooklib/Shareddata.h"

#include "support/FailingDisk.h"
#include "support/HeldSaves.h"
#include "support/MessageBoxes.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

class LauncherDispatch : public LauncherSetup {
protected:
    FakeDialog dialog;
    // Counts from the end of the setup on: the first call's own save is not the test's.
    std::optional<FailingDisk> disk;

    void SetUp() override
    {
        LauncherSetup::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(FirstCall());
        pagesOpened.clear(); // the first run's tutorial
        dialog.launcher = launcher;
        dialog.window = MakeWindow("QlvnTestDialog", FakeDialogProc, "Open file");
        ASSERT_NE(dialog.window, nullptr);
        SetWindowLongPtrA(dialog.window, GWLP_USERDATA, LONG_PTR(&dialog));
        disk.emplace();
    }
    void TearDown() override
    {
        if (dialog.window)
            SetWindowLongPtrA(dialog.window, GWLP_USERDATA, 0);
        LauncherSetup::TearDown();
        DestroyWindow(dialog.window);
    }
    void Request(uint32_t command, uintptr_t window)
    {
        SendMessageA(launcher, UM_COMMAND, command, LPARAM(window));
    }
    uintptr_t Dialog() const { return uintptr_t(dialog.window); }
};

} // namespace

// A failed save is told once, naming the file and the cause; the retries that fail again say nothing.
TEST_F(LauncherDispatch, FailedIdleSaveKeepsTheFlagAndIsRetriedLater)
{
    CapturedBoxes boxes;
    Request(CmdMarkChanged, 0);
    disk->FailAt(SafeSaveStep::write);
    IdleAndSave();
    EXPECT_EQ(disk->Reached(SafeSaveStep::write), 1);
    EXPECT_TRUE(Launcher().idleSave.Changed());
    ASSERT_EQ(boxes.shown.size(), 1u) << "the failed save was not told";
    EXPECT_NE(boxes.shown[0].first.find(DataFolder() + "\\ql.set\" could not be saved: "), std::string::npos)
        << boxes.shown[0].first;
    now += vIdleSave::retryInterval;
    IdleAndSave();
    EXPECT_EQ(disk->Reached(SafeSaveStep::write), 2);
    EXPECT_EQ(boxes.shown.size(), 1u) << "told again";

    disk->Heal();
    now += 10;
    IdleAndSave();
    EXPECT_EQ(disk->Reached(SafeSaveStep::write), 2) << "retried on the next idle message";

    now += vIdleSave::retryInterval;
    IdleAndSave();
    EXPECT_EQ(disk->Reached(SafeSaveStep::write), 3);
    EXPECT_FALSE(Launcher().idleSave.Changed());
    EXPECT_NE(GetFileAttributesA((DataFolder() + "\\ql.set").c_str()), INVALID_FILE_ATTRIBUTES);

    now += vIdleSave::retryInterval;
    IdleAndSave();
    EXPECT_EQ(disk->Reached(SafeSaveStep::write), 3) << "saved once, then nothing to save";
}

// The idle call hands the save to the worker and returns while the write waits (here held at its
// first step, as a disk or another program's hold keeps it); a change the launcher takes meanwhile is
// not in the text being written, stays to be saved and is written by the next save.
TEST_F(LauncherDispatch, AnIdleCallReturnsWhileItsSaveWaitsAndALaterChangeIsSavedNext)
{
    disk.reset(); // its fault hook would stand in for the held one
    HeldSaves held;
    vDKCore* core = Launcher().core;
    Request(CmdMarkChanged, 0);
    CallBackFunction(0, 0, 0, 0);
    ASSERT_TRUE(held.AwaitReached(1)) << "the idle call began no save";
    EXPECT_FALSE(Launcher().saves->Idle());
    core->aPanelPageInd = 6;
    Request(CmdMarkChanged, 0);
    CallBackFunction(0, 0, 0, 0);
    EXPECT_EQ(held.Reached(), 1) << "a second save began while one was under way";

    held.Release();
    IdleAndSave(); // the first save's outcome is taken in, and the next save begins
    IdleAndSave(); // which ends and is taken in
    EXPECT_EQ(held.Reached(), 2) << "the change made while the first save waited was not saved";
    EXPECT_FALSE(Launcher().idleSave.Changed());
    vDKCore saved;
    saved.settingsFile = core->settingsFile;
    LoadSettingsFile(&saved, AnsiString(), true);
    EXPECT_EQ(saved.aPanelPageInd, 6);
}

// A window that holds no slot and is not a dialog being attached gets nothing done by the requests
// that act on dialogs: no record, no message, no move, no change in the block.
TEST_F(LauncherDispatch, RequestForAForeignWindowChangesNothing)
{
    RECT before = {};
    GetWindowRect(dialog.window, &before);
    auto snapshot = std::make_unique<SharedBlock>();
    std::memcpy(snapshot.get(), View(), sizeof(SharedBlock));

    for (uint32_t command :
         {CmdPullSettings, CmdPushSettings, CmdDetachRequest, CmdRestorePlacement, CmdAttachBounce}) {
        SCOPED_TRACE(command);
        Request(command, Dialog());
        Request(command, 0x7FFF0); // no window at all
    }

    EXPECT_TRUE(dialog.log.empty());
    EXPECT_EQ(Launcher().core->applications.Count, 0);
    EXPECT_FALSE(Launcher().idleSave.Changed());
    RECT after = {};
    GetWindowRect(dialog.window, &after);
    EXPECT_TRUE(EqualRect(&before, &after));
    EXPECT_EQ(std::memcmp(snapshot.get(), View(), sizeof(SharedBlock)), 0);
}

TEST_F(LauncherDispatch, QueriesForAMissingWindowAnswerNo)
{
    View()->kindAnswer = dkFileDialog;
    View()->flagAnswer = 1;
    SetBlockText(View()->textAnswer, AnsiString("stale"));
    Request(CmdQueryKind, 0x7FFF0);
    Request(CmdQueryAllowed, 0x7FFF0);
    Request(CmdQueryTitle, 0x7FFF0);
    EXPECT_EQ(View()->kindAnswer, dkNone);
    EXPECT_EQ(View()->flagAnswer, 0);
    EXPECT_EQ(GetBlockText(View()->textAnswer), "");
}

// An attached dialog gets its application's settings on push and hands them back on pull, which
// marks the settings changed.
TEST_F(LauncherDispatch, PushAndPullServeAnAttachedDialog)
{
    ASSERT_NE(ClaimDialogSlot(BlockWindow(Dialog()), View()), nullptr);
    Launcher().served.KindAnswered(Dialog()); // as when it was attached
    vDKCore* core = Launcher().core;

    Request(CmdPushSettings, Dialog());
    ASSERT_EQ(dialog.log, (std::vector<std::string>{"build"}));
    ASSERT_EQ(core->applications.Count, 1) << "the push made the dialog's records";
    vFoldDialog* record = FindOrCreateDialogRecord(core, Dialog());
    ASSERT_EQ(core->applications.Count, 1);
    EXPECT_EQ(dialog.received, GetSettingsText(*core, record));

    vDKCore dialogSide;
    ReadSettingsText(dialogSide, dialog.received, nullptr);
    dialogSide.aPanelPageInd = 3;
    dialog.handBack = GetSettingsText(dialogSide, nullptr);
    Request(CmdPullSettings, Dialog());
    EXPECT_EQ(dialog.log.back(), "write");
    EXPECT_EQ(core->aPanelPageInd, 3);
    EXPECT_TRUE(Launcher().idleSave.Changed());
}

// Dialogs come and go for days: what the launcher keeps for each goes when it detaches (it hands its
// settings back) or when its window is gone without a word (its program died).
TEST_F(LauncherDispatch, TwoHundredDialogsAttachedAndClosedLeaveNothingKept)
{
    vServedDialogs& served = Launcher().served;
    ASSERT_EQ(served.Count(), 0u);
    for (int i = 0; i < 200; ++i) {
        FakeDialog other;
        other.launcher = launcher;
        other.window = MakeWindow("QlvnTestDialog", FakeDialogProc, "Open file");
        ASSERT_NE(other.window, nullptr);
        SetWindowLongPtrA(other.window, GWLP_USERDATA, LONG_PTR(&other));
        const uintptr_t window = uintptr_t(other.window);
        ASSERT_NE(ClaimDialogSlot(BlockWindow(window), View()), nullptr);
        served.KindAnswered(window); // as when it was attached
        Request(CmdPushSettings, window);
        ASSERT_EQ(served.TextCount(), 1u);
        if (i % 2 == 0) {
            // Closed: its detach hands the settings back and frees its slot.
            other.handBack = other.received;
            Request(CmdPullSettings, window);
            FreeDialogSlot(FindDialogSlot(BlockWindow(window), View()));
            EXPECT_EQ(served.Count(), 0u) << "forgotten at the detach " << i;
        }
        SetWindowLongPtrA(other.window, GWLP_USERDATA, 0);
        DestroyWindow(other.window);
        now += deadSlotSweepInterval;
        CallBackFunction(0, 0, 0, 0); // the idle call sweeps what died
        EXPECT_EQ(served.Count(), 0u) << i;
        EXPECT_EQ(FindDialogSlot(BlockWindow(window), View()), nullptr) << i;
    }
    EXPECT_EQ(served.TextCount(), 0u);
}

TEST_F(LauncherDispatch, MenuCommandsRunOnlyWithTheirGuardWords)
{
    CallBackFunction(2, 5, 0, 0);
    CallBackFunction(2, 5, 32, 34);
    CallBackFunction(3, 5, 32, 33);
    EXPECT_TRUE(pagesOpened.empty());
    CallBackFunction(2, 5, 32, 33);
    ASSERT_EQ(pagesOpened.size(), 1u);
    EXPECT_EQ(pagesOpened[0], "file://" + ProgramFolder() + "/help/tutorial.htm");
    // The panel asks with UM_SHUTDOWN and lParam 32.
    SendMessageA(launcher, UM_SHUTDOWN, 5, 32);
    EXPECT_EQ(pagesOpened.size(), 2u);
    SendMessageA(launcher, UM_SHUTDOWN, 5, 0);
    EXPECT_EQ(pagesOpened.size(), 2u);
}

TEST_F(LauncherDispatch, TranslateCopiesTheLauncherTexts)
{
    char buffer[translateBufferSize];
    ASSERT_TRUE(Translate(8, buffer));
    EXPECT_EQ(AnsiString(buffer), GetInterfaceText(View(), launcherTextFirst + 8));
    EXPECT_FALSE(AnsiString(buffer).IsEmpty());

    ASSERT_TRUE(Shutdown());
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_FALSE(Translate(8, buffer)) << "no block after the shutdown";
    EXPECT_EQ(buffer[0], 'x');
}

TEST_F(LauncherDispatch, AttachedDialogGetsBounceAndPlacement)
{
    ASSERT_NE(ClaimDialogSlot(BlockWindow(Dialog()), View()), nullptr);
    Request(CmdAttachBounce, Dialog());
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"bounce"}));

    // A new application record places a sizeable window by its default thousandths of the screen.
    PumpMessages();
    Request(CmdRestorePlacement, Dialog());
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT rect = {};
    GetWindowRect(dialog.window, &rect);
    EXPECT_EQ(rect.left, int(screenWidth * 200 / 1000.0 + 0.5));
    EXPECT_EQ(rect.top, int(screenHeight * 200 / 1000.0 + 0.5));
    EXPECT_EQ(rect.right - rect.left, int(screenWidth * 500 / 1000.0 + 0.5));
    EXPECT_EQ(rect.bottom - rect.top, int(screenHeight * 600 / 1000.0 + 0.5));
}

// A program that worked a while before it opened its dialog: the dialog's thread has asked for no
// message for some seconds, so it counts as hung while it is being shown. Its bounce still reaches it
// once its message loop runs, and the launcher does not wait for that.
TEST_F(LauncherDispatch, ABounceReachesADialogWhoseThreadCountsAsHung)
{
    FakeDialog busy;
    busy.launcher = launcher;
    HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE asked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread program([&] {
        busy.window = MakeWindow("QlvnTestDialog", FakeDialogProc, "Open file");
        SetWindowLongPtrA(busy.window, GWLP_USERDATA, LONG_PTR(&busy));
        SetEvent(made);
        WaitForSingleObject(asked, 20000); // busy: no message is asked for meanwhile
        const DWORD start = GetTickCount();
        MSG pending;
        while (busy.log.empty() && GetTickCount() - start < 5000) {
            while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&pending);
            Sleep(10);
        }
        SetWindowLongPtrA(busy.window, GWLP_USERDATA, 0);
        DestroyWindow(busy.window);
    });
    WaitForSingleObject(made, INFINITE);
    ASSERT_NE(ClaimDialogSlot(BlockWindow(uintptr_t(busy.window)), View()), nullptr);
    const DWORD start = GetTickCount();
    while (!IsHungAppWindow(busy.window) && GetTickCount() - start < 15000)
        Sleep(100);
    const bool hung = IsHungAppWindow(busy.window) != FALSE;
    Request(CmdAttachBounce, uintptr_t(busy.window));
    SetEvent(asked);
    program.join();
    CloseHandle(made);
    CloseHandle(asked);

    ASSERT_TRUE(hung) << "the system never took the busy thread for a hung one";
    EXPECT_EQ(busy.log, (std::vector<std::string>{"bounce"}));
}

// A placement that would put the dialog's panel (and strip) past the screen's edge moves the dialog
// back onto the screen with them; the size stays what was stored.
TEST_F(LauncherDispatch, PlacementKeepsTheDialogAndItsPanelOnTheScreen)
{
    ASSERT_NE(ClaimDialogSlot(BlockWindow(Dialog()), View()), nullptr);
    vFoldDialog* record = FindOrCreateDialogRecord(Launcher().core, Dialog());
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->owner, nullptr);
    record->owner->xPosPerc = 950;
    record->owner->yPosPerc = 900;
    Launcher().core->aPanelOpenedOS = true;
    Launcher().core->aInfoOpenedOS = true;
    PumpMessages();
    Request(CmdRestorePlacement, Dialog());
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    RECT rect = {};
    GetWindowRect(dialog.window, &rect);
    EXPECT_EQ(rect.right - rect.left, int(screenWidth * 500 / 1000.0 + 0.5));
    EXPECT_EQ(rect.right + 210, screenWidth) << "the open panel ends at the screen's right edge";
    EXPECT_EQ(rect.bottom + 66, screenHeight) << "the strip ends at the screen's bottom";
}
