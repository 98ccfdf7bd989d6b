/*
 * Checks how the system's window info source finds a dialog's title and program path, using live
 * windows of the test process. The title takes a detour: the source asks the launcher window named
 * in the shared block, and the fake procedure here writes its answer into that block. The path
 * comes from the process that owns the dialog, which is the test program itself. The tests differ
 * in what is present: block and launcher window, the block alone, or no block.
 */
#include "hooklib/Windowinfo.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Exename.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Recordlookup.h"
#include "hooklib/Shareddata.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Global because a window procedure gets no fixture; while it is null the query goes to the
// default procedure.
SharedBlock* answerBlock = nullptr;

// Stands in for the launcher: answers CmdQueryTitle with the window's title in textAnswer.
LRESULT CALLBACK FakeLauncherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_COMMAND && wParam == CmdQueryTitle && answerBlock) {
        char title[256] = {};
        GetWindowTextA(reinterpret_cast<HWND>(lParam), title, sizeof title);
        SetBlockText(answerBlock->textAnswer, title);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class SystemWindowInfo : public ::testing::Test {
protected:
    HWND launcher = nullptr;
    HWND dialog = nullptr;

    void SetUp() override
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = FakeLauncherProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QlvnFakeLauncher";
        RegisterClassA(&wc); // a second registration in the same run fails harmlessly
        launcher = CreateWindowExA(0, "QlvnFakeLauncher", "launcher", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   wc.hInstance, nullptr);
        dialog = CreateWindowExA(0, "STATIC", "Открыть Файл", 0, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                 nullptr);
        ASSERT_TRUE(launcher && dialog);
    }
    void TearDown() override
    {
        // The mapping belongs to the test body and is gone by now, so the pointer must not stay.
        answerBlock = nullptr;
        DestroyWindow(dialog);
        DestroyWindow(launcher);
    }
    uintptr_t Dialog() const { return reinterpret_cast<uintptr_t>(dialog); }
};

TEST_F(SystemWindowInfo, TitleComesFromTheLauncherAndExeFromTheProcess)
{
    TMappedMemory block(TMappedMemory::mmCreate);
    ASSERT_NE(block.view, nullptr);
    answerBlock = block.view;
    // The source finds the launcher through this field, so it is set before the first query.
    block.view->launcherWindow = BlockWindow(reinterpret_cast<uintptr_t>(launcher));

    AnsiString title;
    WideString exe;
    SystemWindowInfoSource().GetTitleAndExe(Dialog(), title, exe);
    EXPECT_EQ(title, "Открыть Файл");
    wchar_t own[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    EXPECT_EQ(ExeBaseNameLowerW(exe), ExeBaseNameLowerW(WideString(own)));
    EXPECT_NE(exe.str().find(u'\\'), std::u16string::npos); // the lookup gives a path here

    vDKCore settings;
    vFoldDialog* record = FindOrCreateDialogRecord(&settings, Dialog());
    // The record's id is the title in lower case, Cyrillic letters included.
    EXPECT_EQ(record->dialogIdStr.ToAnsiString(), "открыть файл");
    EXPECT_EQ(record->owner->applicationPath.str(), u"hooklib_tests.exe");
}

TEST_F(SystemWindowInfo, WithoutALauncherWindowTheTitleStaysEmpty)
{
    TMappedMemory block(TMappedMemory::mmCreate);
    ASSERT_NE(block.view, nullptr);
    // Text left from an earlier query must not pass for this dialog's title.
    std::strcpy(block.view->textAnswer, "stale answer");
    AnsiString title;
    WideString exe;
    SystemWindowInfoSource().GetTitleAndExe(Dialog(), title, exe);
    EXPECT_EQ(title, "");
    EXPECT_FALSE(exe.IsEmpty());
}

TEST_F(SystemWindowInfo, WithoutTheBlockNothingIsKnown)
{
    // Both start filled, so the test shows that the call clears them.
    AnsiString title = "x";
    WideString exe = WideString(u"x");
    SystemWindowInfoSource().GetTitleAndExe(Dialog(), title, exe);
    EXPECT_EQ(title, "");
    EXPECT_TRUE(exe.IsEmpty());
}

} // namespace
