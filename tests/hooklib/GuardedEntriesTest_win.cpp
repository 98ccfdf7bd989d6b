// What the library's entries from Windows do when the work behind them throws: the hook procedures, the
// dialog subclass procedure and the functions behind the exports catch it, report it through the
// assertion channel, count it and answer as they would have answered anyway. The work is made to throw
// through the seams the library already has.
#include "SetupFixture_win.h"
#include "support/LayoutDialog_win.h"

#include "hooklib/Attach.h"
#include "hooklib/Dialogstate.h"
#include "hooklib/Hookprocs_win.h"
#include "hooklib/Windowtree.h"

#include "platform/Entryguard.h"
#include "platform/Seam.h"
#include "platform/Sync.h"

#include <functional>
#include <stdexcept>

namespace {

std::vector<std::string> reports;

void Record(const char* expression, const char* source)
{
    reports.push_back(std::string(source) + " | " + expression);
}

[[noreturn]] void Fail()
{
    throw std::runtime_error("seam failed");
}

class ThrowingTree : public vSyntheticWindowTree {
public:
    AnsiString ClassName(uintptr_t) override { Fail(); }
};

class ThrowingDialogState : public DialogStateSource {
public:
    void QueryDialogFolder(uintptr_t, WideString&, WideString&, int32_t&, uint8_t) override { Fail(); }
    void ScreenSize(int32_t&, int32_t&) override { Fail(); }
    bool FileExists(const WideString&) override { Fail(); }
};

// How often the dialog's own procedure saw WM_DESTROY.
int ownDestroys = 0;

INT_PTR CALLBACK OwnDialogProc(HWND, UINT message, WPARAM, LPARAM)
{
    if (message == WM_DESTROY)
        ++ownDestroys;
    return message == WM_INITDIALOG;
}

class GuardedEntries : public LauncherSetup {
protected:
    void SetUp() override
    {
        LauncherSetup::SetUp();
        reports.clear();
        previous_ = platform::SetAssertionReporter(&Record);
        caughtBefore_ = platform::EntryCatchCount();
    }
    void TearDown() override
    {
        platform::SetAssertionReporter(previous_);
        LauncherSetup::TearDown();
    }

    // The step caught exactly one exception, at the given entry.
    void ExpectCaughtOnceAt(const std::string& entry)
    {
        EXPECT_EQ(platform::EntryCatchCount(), caughtBefore_ + 1) << entry;
        ASSERT_EQ(reports.size(), 1u) << entry;
        EXPECT_EQ(reports[0], entry + " | exception: seam failed");
        reports.clear();
        caughtBefore_ = platform::EntryCatchCount();
    }

private:
    platform::AssertionReporter previous_ = nullptr;
    uint32_t caughtBefore_ = 0;
};

} // namespace

TEST_F(GuardedEntries, HookProceduresAndExportsCatchWhatTheirWorkThrowsAndAnswerAsUsual)
{
    struct Case {
        const char* entry;
        std::function<LRESULT()> call; // makes the entry's work throw and calls it
        LRESULT expected;              // the answer it gives all the same
    };
    ThrowingTree tree;
    const Case cases[] = {
        {"WndProcPreview",
         [&] {
             platform::SeamOverride<WindowTree> failing(WindowTreeSeam, tree);
             CWPSTRUCT m = {0, TRUE, WM_SHOWWINDOW, launcher};
             return WndProcPreview(HC_ACTION, 0, LPARAM(&m));
         },
         0},
        {"WndProcRET",
         [&] {
             platform::SeamOverride<WindowTree> failing(WindowTreeSeam, tree);
             CWPRETSTRUCT m = {0, 0, WA_ACTIVE, WM_ACTIVATE, launcher};
             return WndProcRET(HC_ACTION, 0, LPARAM(&m));
         },
         0},
        // The tutorial menu command opens its page through the seam.
        {"_CallBackFunction",
         [] {
             SetupSeams().openPage = [](const AnsiString&) { Fail(); };
             return LRESULT(CallBackFunction(2, 5, 32, 33));
         },
         TRUE},
        {"_DoSetup",
         [this] {
             SetupSeams().appDataFolder = []() -> AnsiString { Fail(); };
             return LRESULT(FirstCall());
         },
         FALSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.expected) << c.entry;
        ExpectCaughtOnceAt(c.entry);
    }
}

TEST_F(GuardedEntries, SubclassProcedureCatchesAndTheDialogKeepsWorking)
{
    ownDestroys = 0;
    ASSERT_TRUE(FirstCall());
    SharedBlock* view = GetProcessView();
    ASSERT_NE(view, nullptr);
    const test_dialogs::DialogTemplate t = test_dialogs::StandardFileDialogTemplate();
    HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, OwnDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    SetWindowPos(dialog, nullptr, 100, 80, 700, 480, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    const uintptr_t window = uintptr_t(dialog);
    ASSERT_TRUE(AttachToDialog(window, true, view, procIndexDialog));
    SendMessageA(launcher, UM_COMMAND, CmdPushSettings, LPARAM(window)); // given its settings

    ThrowingDialogState state;
    {
        // Writing the settings back asks the dialog's state first.
        platform::SeamOverride<DialogStateSource> failing(DialogStateSeam, state);
        SendMessageW(dialog, UM_COMMAND, CmdWriteSettings, 0);
    }
    ExpectCaughtOnceAt("DialogSubclassProc");

    // Still in the chain: the dialog's own procedure gets its messages, and its slot goes with it.
    EXPECT_EQ(uintptr_t(GetWindowLongPtrW(dialog, DWLP_DLGPROC)), DialogSubclassProcAddress());
    DestroyWindow(dialog);
    EXPECT_EQ(ownDestroys, 1);
    EXPECT_EQ(FindDialogSlot(BlockWindow(window), view), nullptr);
    EXPECT_TRUE(reports.empty()) << reports.front();
}
