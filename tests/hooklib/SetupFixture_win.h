// The launcher's side of the library under test in this process: a launcher window whose messages
// go to mode 1, a private application-data folder, the program folder of the build, a counted
// tutorial page and a clock the test moves; and a dialog of the dialog side, as far as the launcher
// sees it.
#pragma once

#include "QlvnTestProgramDir.h"
#include "hooklib/Dispatch_win.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Safesave.h"
#include "hooklib/Setup.h"
#include "hooklib/Shareddata.h"
#include "kelmlib/base/Kelms.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace setup_fixture {

// The program folder of the build, as a Windows path.
inline std::string ProgramFolder()
{
    std::string folder = std::string("Z:") + QLVN_TEST_PROGRAM_DIR;
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    return folder;
}

// Stands in for the launcher's main window: every message goes to mode 1, as the launcher passes it.
inline LRESULT CALLBACK LauncherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CallBackFunction(1, message, uint32_t(wParam), uint32_t(lParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

// The dialog side of an attached dialog, as far as setup and shutdown see it: on the launcher's
// shutdown message it asks to be detached, on the detach it hands its settings back and frees its
// slot. What happened is logged in order.
struct FakeDialog {
    HWND window = nullptr;
    HWND launcher = nullptr;
    std::vector<std::string> log;
    AnsiString handBack; // the settings text it writes on CmdWriteSettings
    AnsiString received; // the settings text it found on CmdBuildPanel
};

inline LRESULT CALLBACK FakeDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* dialog = reinterpret_cast<FakeDialog*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    SharedBlock* view = LauncherSetupView();
    if (dialog && view) {
        if (message == UM_SHUTDOWN && wParam == 1) {
            dialog->log.push_back("shutdown");
            SendMessageA(dialog->launcher, UM_COMMAND, CmdDetachRequest, LPARAM(window));
        } else if (message == UM_COMMAND && wParam == CmdDetachDialog) {
            dialog->log.push_back("detach");
            SendMessageA(dialog->launcher, UM_COMMAND, CmdPullSettings, LPARAM(window));
            FreeDialogSlot(FindDialogSlot(BlockWindow(uintptr_t(window)), view));
        } else if (message == UM_COMMAND && wParam == CmdWriteSettings) {
            dialog->log.push_back("write");
            SetBlockText(view->appSettingsText, TagTextFor(uintptr_t(window), dialog->handBack));
        } else if (message == UM_COMMAND && wParam == CmdBuildPanel) {
            // What it was given, without the tag that names it.
            dialog->log.push_back("build");
            const std::string text = GetBlockText(view->appSettingsText).str();
            dialog->received = TextIsFor(uintptr_t(window), text) ? text.substr(text.find('\n') + 1) : text;
        } else if (message == UM_COMMAND && wParam == CmdAttachBounce) {
            dialog->log.push_back("bounce");
        }
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// A thread that has not asked for messages for a few seconds counts as hung, and the launcher never
// moves a hung program's window: tests that have it place one of theirs ask for messages first, as a
// dialog being shown does in its message loop.
inline void PumpMessages()
{
    MSG pending;
    while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&pending);
}

inline HWND MakeWindow(const char* className, WNDPROC procedure, const char* title)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassA(&wc); // a second registration in the same run fails harmlessly
    return CreateWindowExA(0, className, title, WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr,
                           wc.hInstance, nullptr);
}

class LauncherSetup : public ::testing::Test {
protected:
    std::string appData;
    std::vector<std::string> pagesOpened;
    uint32_t now = 100000;
    HWND launcher = nullptr;

    void SetUp() override
    {
        // The hook view of this process would keep an earlier test's block alive.
        ReleaseProcessView();
        {
            TMappedMemory leftover(TMappedMemory::mmOpen);
            ASSERT_EQ(leftover.view, nullptr) << "a shared block is left from another test";
        }
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        appData = std::string(temp) + "qlvn-setup-" + std::to_string(GetCurrentProcessId()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        DirectoryClean(appData.c_str(), "*", true);
        ASSERT_TRUE(CreateDirectoryA(appData.c_str(), nullptr));

        vSetupSeams& seams = SetupSeams();
        seams.appDataFolder = [this] { return AnsiString(appData); };
        seams.executablePath = [] { return AnsiString(ProgramFolder() + "\\qlvn.exe"); };
        seams.openPage = [this](const AnsiString& address) { pagesOpened.push_back(address.c_str()); };
        seams.tickCount = [this] { return now; };

        launcher = MakeWindow("QlvnTestLauncher", LauncherProc, "launcher");
        ASSERT_NE(launcher, nullptr);
    }

    void TearDown() override
    {
        if (Launcher().setupView)
            DoSetup(0, 0, uintptr_t(launcher), nullptr, nullptr);
        SetSafeSaveFaultHook(nullptr);
        SetupSeams() = vSetupSeams();
        DestroyWindow(launcher);
        ReleaseProcessView();
        DirectoryClean(appData.c_str(), "*", true);
    }

    bool FirstCall()
    {
        const CallbackRecord callbacks[3] = {{0x1001, 0x1002}, {0x2001, 0x2002}, {0x3001, 0x3002}};
        return DoSetup(1, 0, uintptr_t(launcher), callbacks, nullptr);
    }
    bool Shutdown() { return DoSetup(0, 0, uintptr_t(launcher), nullptr, nullptr); }
    // The launcher's idle calls over a while: one that may begin a save, the save ended on the save
    // worker, and the next one, which takes its outcome in and tells what is to be told.
    void IdleAndSave()
    {
        CallBackFunction(0, 0, 0, 0);
        FinishLauncherSaves(false);
        CallBackFunction(0, 0, 0, 0);
    }
    SharedBlock* View() { return LauncherSetupView(); }
    std::string DataFolder() { return appData + "\\KelmSoft_Quillvane\\cfg"; }
};

} // namespace setup_fixture

using namespace setup_fixture;
