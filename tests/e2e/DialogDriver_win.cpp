/*
 * Shows modal dialogs on the calling thread and works them from a second one, since a modal call
 * does not return until its dialog has closed. RunDialog joins the two sides: it polls with
 * FindVisibleDialog while the show call blocks, and CloseDialog then lets that call return.
 * WaitAttached and WaitDetached look for the dialog's handle in the slots of the shared block
 * until a time limit passes. The Show functions that return bool give false when the dialog was
 * cancelled.
 */
#include "DialogDriver_win.h"

#include "E2eRun_win.h"

#include "support/LayoutDialog_win.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <atomic>
#include <thread>

namespace e2e {

namespace {

INT_PTR CALLBACK LayoutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        // The size of a real Open dialog, whatever the dialog units come to in pixels here.
        SetWindowPos(dialog, nullptr, 0, 0, 680, 440, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    case WM_COMMAND:
        // The Cancel that CloseDialog posts arrives here. The button's id becomes the result of
        // the modal call, and so of ShowLayoutDialog.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// Returning FALSE ends the enumeration, so the first match is kept. A dialog that exists but is
// not yet shown is passed over, and a later poll can find it.
BOOL CALLBACK TakeVisibleDialog(HWND window, LPARAM data)
{
    if (IsWindowVisible(window) && ClassOf(window) == "#32770") {
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

DialogRun RunDialog(const std::string& what, const std::function<void()>& show,
                    const std::function<void(HWND)>& drive)
{
    DialogRun run;
    // Taken here, on the thread that shows the dialog; inside the lambda the call would give the
    // driver thread's id.
    const DWORD thread = GetCurrentThreadId();
    std::atomic<bool> showReturned{false};
    std::thread driver([&] {
        HWND dialog = nullptr;
        // Also stops when show() has returned, so that a dialog call that fails at once does not
        // cost the whole time limit.
        WaitFor(
            [&] {
                dialog = FindVisibleDialog(thread);
                return dialog || showReturned;
            },
            dialogShowBound, 5);
        if (!dialog) {
            ADD_FAILURE() << what << ": "
                          << (showReturned ? "the dialog call returned before any dialog was visible"
                                           : "no dialog became visible within " +
                                                 std::to_string(dialogShowBound / 1000) + " s");
            return;
        }
        run.dialog = dialog;
        GetWindowRect(dialog, &run.firstVisibleRect);
        drive(dialog);
        // drive may have closed the dialog itself, in which case there is nothing left to cancel.
        if (IsWindow(dialog)) {
            EXPECT_TRUE(CloseDialog(dialog))
                << what << ": the dialog did not close on Cancel: " << DescribeWindow(dialog);
        }
    });
    show();
    // Must be set before the join: a driver that found no dialog would otherwise go on polling up
    // to its limit. It is atomic because the two threads share it.
    showReturned = true;
    // The driver writes to run and uses what and drive by reference, so it has to end before this
    // function returns.
    driver.join();
    return run;
}

HWND FindVisibleDialog(DWORD thread)
{
    HWND found = nullptr;
    EnumThreadWindows(thread, TakeVisibleDialog, LPARAM(&found));
    return found;
}

bool CloseDialog(HWND dialog)
{
    // Posted, not sent, so this thread does not block inside the dialog's handling of it; the
    // modal loop picks it up as it would a click on the button.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDCANCEL)));
    return WaitFor([dialog] { return !IsWindow(dialog); }, closeBound);
}

bool WaitAttached(const SharedBlock& block, HWND dialog, const std::string& what)
{
    // The slot names its template once the launcher has pushed the dialog its settings, right after
    // the dialog claimed it.
    const auto attached = [&] {
        // A negative index means that no slot holds this window. A slot that is claimed but has no
        // template name yet does not count as attached.
        const SlotCopy slot = FindSlot(block, dialog);
        return slot.index >= 0 && !slot.templateName.empty();
    };
    if (WaitFor(attached, attachBound))
        return true;
    ADD_FAILURE() << what << ": no slot took the dialog within " << attachBound / 1000
                  << " s: " << DescribeWindow(dialog) << "; " << DescribeSlots(block);
    return false;
}

bool WaitDetached(const SharedBlock& block, HWND dialog, const std::string& what)
{
    // Only the handle's value is compared, so this works after the window is gone.
    if (WaitFor([&] { return FindSlot(block, dialog).index < 0; }, attachBound))
        return true;
    ADD_FAILURE() << what << ": a slot still holds the closed dialog " << dialog << " after "
                  << attachBound / 1000 << " s; " << DescribeSlots(block);
    return false;
}

std::wstring DialogFolder()
{
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    // GetTempPathW ends its result with a backslash, so "C:\Temp\" becomes "C:\Temp". If the call
    // fails, the length is 0 and the result is an empty string.
    if (length > 1 && folder[length - 1] == L'\\')
        folder[length - 1] = 0;
    return folder;
}

// info points into this object's own file and initialFolder, so the object must stay in place
// while the dialog is open. The filter is not copied either and must live as long; the callers
// pass literals, whose closing null also ends the filter's list.
FileDialogW::FileDialogW(const std::wstring& folder, const wchar_t* filter) : initialFolder(folder)
{
    info.lStructSize = sizeof info;
    info.lpstrFilter = filter;
    info.lpstrFile = file;
    info.nMaxFile = MAX_PATH;
    info.lpstrInitialDir = initialFolder.c_str();
    info.Flags = OFN_EXPLORER;
}

bool ShowOpenDialogW(const std::wstring& folder)
{
    FileDialogW dialog(folder);
    dialog.info.Flags |= OFN_FILEMUSTEXIST;
    return GetOpenFileNameW(&dialog.info) != FALSE;
}

namespace {

// Returning 0 leaves each message to the dialog's default handling.
UINT_PTR CALLBACK PassingHook(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

} // namespace

bool ShowHookedOpenDialogW(const std::wstring& folder)
{
    FileDialogW dialog(folder);
    // Without OFN_ENABLEHOOK the dialog would ignore lpfnHook.
    dialog.info.Flags |= OFN_FILEMUSTEXIST | OFN_ENABLEHOOK;
    dialog.info.lpfnHook = PassingHook;
    return GetOpenFileNameW(&dialog.info) != FALSE;
}

bool ShowOpenDialogA(const std::wstring& folder)
{
    // A named string, because info keeps only a pointer to its text until the call returns.
    const std::string initial = Narrow(folder);
    char file[MAX_PATH] = {};
    OPENFILENAMEA info = {};
    info.lStructSize = sizeof info;
    info.lpstrFilter = "All files\0*.*\0";
    info.lpstrFile = file;
    info.nMaxFile = MAX_PATH;
    info.lpstrInitialDir = initial.c_str();
    info.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    return GetOpenFileNameA(&info) != FALSE;
}

bool ShowSaveDialogW(const std::wstring& folder)
{
    FileDialogW dialog(folder, L"Text files\0*.txt\0");
    // Added to a name typed without an extension: "note" becomes "note.txt".
    dialog.info.lpstrDefExt = L"txt";
    dialog.info.Flags |= OFN_OVERWRITEPROMPT;
    return GetSaveFileNameW(&dialog.info) != FALSE;
}

bool ShowFolderBrowserA()
{
    char name[MAX_PATH] = {};
    BROWSEINFOA info = {};
    info.pszDisplayName = name;
    info.lpszTitle = "Choose a folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&info);
    // CoTaskMemFree accepts the null that a cancelled browse returns. Afterwards the pointer is
    // only compared with null, never followed.
    CoTaskMemFree(list);
    return list != nullptr;
}

bool ShowFolderBrowserW()
{
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW info = {};
    info.pszDisplayName = name;
    info.lpszTitle = L"Choose a folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    CoTaskMemFree(list);
    return list != nullptr;
}

INT_PTR ShowLayoutDialog()
{
    const test_dialogs::DialogTemplate layout = test_dialogs::StandardFileDialogTemplate(L"Open a test file");
    // Gives IDOK or IDCANCEL from EndDialog, or -1 when the dialog could not be created.
    return DialogBoxIndirectParamW(GetModuleHandleW(nullptr), layout.Get(), nullptr, LayoutDialogProc, 0);
}

} // namespace e2e
