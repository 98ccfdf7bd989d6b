// The template editor as a user meets it: opened from the launcher's menu, it captures a dialog of
// another program (this one) that no template recognises when its target picture is dragged onto it,
// adds it to the template library and saves the library when it closes; the same dialog shown again
// is recognised and gets its slot. A picture of the editor holding the capture goes to the run's
// screenshot folder as templates-editor.bmp.
#include "DialogDriver_win.h"
#include "E2eRun_win.h"
#include "LauncherProcess_win.h"

#include "hooklib/Shareddata.h"

#include "support/LayoutDialog_win.h"
#include "support/MouseDrag_win.h"
#include "support/Screenshot_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace e2e;

constexpr wchar_t plainTitle[] = L"E2E plain dialog";
// The editor's picture of the sight, and its "Add to library" button in the template group, in
// client coordinates as the editor lays them out.
constexpr POINT sightInEditor{8 + 16, 8 + 16};
constexpr POINT addButtonInGroup{284 + 60, 16 + 12};

// A dialog of no kind the shipped templates know, as large as a file dialog.
INT_PTR CALLBACK PlainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

void ShowPlainDialog()
{
    test_dialogs::DialogTemplate t(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 300, 200,
                                   plainTitle);
    t.Add(L"Static", L"Name:", WS_VISIBLE, 10, 12, 40, 10, 100);
    t.Add(L"Edit", L"", WS_VISIBLE | WS_BORDER | WS_TABSTOP, 55, 10, 200, 12, 101);
    t.Add(L"Button", L"First", WS_VISIBLE | WS_TABSTOP, 10, 170, 60, 14, 102);
    t.Add(L"Button", L"Second", WS_VISIBLE | WS_TABSTOP, 80, 170, 60, 14, 103);
    t.Add(L"Button", L"Cancel", WS_VISIBLE | WS_TABSTOP, 230, 170, 60, 14, IDCANCEL);
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, PlainDialogProc, 0);
}

// The text of another process's control: GetWindowText gives only its caption, the control's own
// text comes with WM_GETTEXT.
std::wstring TextOf(HWND window)
{
    wchar_t text[512] = {};
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXT, 512, LPARAM(text), SMTO_ABORTIFHUNG, 2000, &length);
    text[511] = 0;
    return text;
}

// The launcher's visible template editor; null when it does not show.
HWND FindEditor(DWORD launcherProcess)
{
    for (HWND window = FindWindowExW(nullptr, nullptr, L"TfrmDialogTemplates", nullptr); window;
         window = FindWindowExW(nullptr, window, L"TfrmDialogTemplates", nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == launcherProcess && IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

struct ChildSearch {
    std::function<bool(HWND)> wanted;
    HWND found = nullptr;
};

BOOL CALLBACK FindWantedChild(HWND child, LPARAM search)
{
    auto* s = reinterpret_cast<ChildSearch*>(search);
    if (!s->wanted(child))
        return TRUE;
    s->found = child;
    return FALSE;
}

// The first window inside the parent that is wanted; null when none is.
HWND ChildWhere(HWND parent, std::function<bool(HWND)> wanted)
{
    ChildSearch search{std::move(wanted)};
    EnumChildWindows(parent, FindWantedChild, LPARAM(&search));
    return search.found;
}

// The editor's edit box that holds the text; null when none does.
HWND EditHolding(HWND editor, const std::wstring& text)
{
    return ChildWhere(editor, [&](HWND child) { return ClassOf(child) == "Edit" && TextOf(child) == text; });
}

// The editor's list box that holds the text among its items (the library's templates); null when
// none does.
HWND ListHolding(HWND editor, const std::wstring& text)
{
    return ChildWhere(editor, [&](HWND child) {
        DWORD_PTR found = DWORD_PTR(LB_ERR);
        return lstrcmpiA(ClassOf(child).c_str(), "ListBox") == 0 &&
               SendMessageTimeoutW(child, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(text.c_str()),
                                   SMTO_ABORTIFHUNG, 2000, &found) &&
               found != DWORD_PTR(LB_ERR);
    });
}

// Whether the window's thread holds the mouse (its capture) in a window of the top-level window.
bool CaptureWithin(HWND top)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info) && info.hwndCapture &&
           (info.hwndCapture == top || IsChild(top, info.hwndCapture));
}

DWORD ProcessOf(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// The editor's sight dragged from its picture onto the target, as a user drags it. Each step waits
// for its own sign: the pointer on the picture, the press taken (the picture's parent holds the
// mouse), the pointer at every step, the release taken (the mouse let go). The editor reads the
// pointer's place when it handles each movement, so the pointer stays where the last one put it
// until the release. A drag the editor gave up before the release (the launcher's windows still
// settling after it showed: a focus taken from the editor cancels its hold on the mouse) is made
// again, as a user makes it again. False (with a failure) when a step never came.
bool DragSightOnto(HWND editor, HWND target, POINT from, POINT to, const std::string& what)
{
    // Shown and then activated: the editor has the foreground before it is pressed on.
    WaitFor([&] { return GetForegroundWindow() == editor; }, dialogShowBound);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!PointerOnto(editor, from)) {
            ADD_FAILURE() << what << ": the pointer never got onto the editor's sight at " << from.x << ","
                          << from.y << "; under it: " << DescribeWindow(WindowFromPoint(from));
            return false;
        }
        SendButton(MOUSEEVENTF_LEFTDOWN);
        if (!WaitFor([&] { return CaptureWithin(editor); }, 2000)) {
            SendButton(MOUSEEVENTF_LEFTUP);
            continue;
        }
        for (int step = 1; step <= 4; ++step) {
            const POINT at{from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4};
            if (!PlacePointer(at.x, at.y)) {
                SendButton(MOUSEEVENTF_LEFTUP);
                ADD_FAILURE() << what << ": the pointer never got to " << at.x << "," << at.y;
                return false;
            }
        }
        // The X events of the steps reach the launcher's thread late and would put the cursor back
        // where they were made: the release waits until the X server has the pointer at the drop
        // too, and a last movement there comes after all of theirs.
        const bool over = WaitFor([&] { return WindowUnder(target, to); }, 2000) && PointerSettled(to);
        MovePointer(to.x, to.y);
        const bool held = CaptureWithin(editor);
        SendButton(MOUSEEVENTF_LEFTUP);
        if (!held) {
            std::printf("[ again    ] %s: the editor gave up the drag before the release\n", what.c_str());
            continue;
        }
        EXPECT_TRUE(over) << what << ": at the drop the pointer is over "
                          << DescribeWindow(WindowFromPoint(to));
        const bool released = WaitFor([&] { return !CaptureWithin(editor); }, attachBound);
        EXPECT_TRUE(released) << what << ": the editor still holds the mouse after the release";
        return over && released;
    }
    ADD_FAILURE() << what
                  << ": three drags of the sight, and the editor never held the mouse from the press to "
                  << "the release; the launcher's windows:" << DescribeProcessWindows(ProcessOf(editor));
    return false;
}

POINT ScreenPoint(HWND window, POINT client)
{
    ClientToScreen(window, &client);
    return client;
}

std::wstring TemplatesFilePath()
{
    return ProductDataFolder() + L"\\cfg\\detect.set";
}

class TemplatesFlow : public testing::Test {
protected:
    void SetUp() override
    {
        RunContext& run = Context();
        ASSERT_NE(run.block, nullptr) << "the test has no view of the launcher's block";
        ASSERT_EQ(WaitForSingleObject(run.launcher.hProcess, 0), DWORD(WAIT_TIMEOUT))
            << "the launcher is no longer running";
        RegisterPrivateMessages();
        SeeGlobalHooksOnThisThread();
    }
};

TEST_F(TemplatesFlow, AnUnknownDialogCapturedAddedAndSavedIsRecognisedWhenItShowsAgain)
{
    const SharedBlock& block = *Context().block;
    const DWORD launcherProcess = Context().launcher.dwProcessId;
    const HWND launcherWindow = HWND(uintptr_t(block.launcherWindow));
    ASSERT_TRUE(IsWindow(launcherWindow));
    const std::string first = "the plain dialog, first showing";
    bool saved = false;

    const DialogRun capture = RunDialog(first, ShowPlainDialog, [&](HWND dialog) {
        // The launcher's menu command 0, as the panel asks for it.
        PostMessageW(launcherWindow, UM_SHUTDOWN, 0, 32);
        HWND editor = nullptr;
        if (!WaitFor([&] { return (editor = FindEditor(launcherProcess)) != nullptr; }, dialogShowBound)) {
            ADD_FAILURE() << first << ": menu command 0 showed no template editor; the launcher's windows:"
                          << DescribeProcessWindows(launcherProcess);
            return;
        }
        RECT d{};
        GetWindowRect(dialog, &d);
        if (!DragSightOnto(editor, dialog, ScreenPoint(editor, sightInEditor), POINT{d.left + 60, d.top + 80},
                           first))
            return;

        HWND name = nullptr;
        if (!WaitFor([&] { return (name = EditHolding(editor, L"FileOpenDialog1")) != nullptr; },
                     attachBound)) {
            ADD_FAILURE() << first << ": the editor named no capture \"FileOpenDialog1\"; the dialog: "
                          << DescribeWindow(dialog);
            return;
        }
        EXPECT_NE(EditHolding(editor, std::wstring(plainTitle) + L"*"), nullptr)
            << first << ": the title mask is not the dialog's title and \"*\"";
        RECT shown{};
        GetWindowRect(editor, &shown);
        SaveScreenshotIn(Context().screenshotFolder, "templates-editor", &shown);

        // "Add to library" (done once the library's list shows the capture), then the window closed:
        // the close saves the library.
        const POINT add = ScreenPoint(GetParent(name), addButtonInGroup);
        const bool clicked = ClickOnto(editor, add);
        EXPECT_TRUE(clicked) << first << ": the pointer never got onto \"Add to library\" at " << add.x << ","
                             << add.y << "; under it: " << DescribeWindow(WindowFromPoint(add));
        EXPECT_TRUE(clicked &&
                    WaitFor([&] { return ListHolding(editor, L"FileOpenDialog1") != nullptr; }, attachBound))
            << first << ": a click on \"Add to library\" put no FileOpenDialog1 in the library's list";
        PostMessageW(editor, WM_CLOSE, 0, 0);
        std::string text;
        saved = WaitFor(
            [&] {
                return !IsWindowVisible(editor) && ReadWholeFile(TemplatesFilePath(), text) &&
                       text.find("} FileOpenDialog1;") != std::string::npos;
            },
            settingsFileBound, 50);
        EXPECT_TRUE(saved) << first << ": " << Narrow(TemplatesFilePath())
                           << " holds no template FileOpenDialog1 after the editor closed:\n"
                           << text;
    });
    ASSERT_NE(capture.dialog, nullptr);
    ASSERT_TRUE(saved);

    const std::string second = "the plain dialog, second showing";
    const DialogRun recognised = RunDialog(second, ShowPlainDialog, [&](HWND dialog) {
        if (!WaitAttached(block, dialog, second))
            return;
        const SlotCopy slot = FindSlot(block, dialog);
        EXPECT_EQ(slot.kind, dkFileDialog) << second << ": the kind in slot " << slot.index;
        EXPECT_EQ(slot.templateName, "FileOpenDialog1") << second << ": slot " << slot.index;
    });
    ASSERT_NE(recognised.dialog, nullptr);
    WaitDetached(block, recognised.dialog, second);
}

} // namespace
