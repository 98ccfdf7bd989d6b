// Dialogs shown by the test program itself, as any program shows them: the modal call runs on the
// test's thread, and a second thread finds the dialog, does what the test needs and closes it. The
// test program is another process than the launcher, so its dialogs meet the real hooks.
#pragma once

#include "hooklib/Shareddata.h"

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <string>

namespace e2e {

struct DialogRun {
    HWND dialog = nullptr;      // the dialog the driver found; null when none became visible
    RECT firstVisibleRect = {}; // its rectangle when the driver first saw it visible
};

// Calls show() on this thread; once a dialog of this thread is visible, drive(dialog) runs on a second
// thread, and afterwards the dialog is closed with Cancel unless drive closed it. Failures to find or
// close the dialog are reported as test failures that start with what. (Failures on the second thread
// do not carry this thread's SCOPED_TRACE: messages name the dialog themselves.)
DialogRun RunDialog(const std::string& what, const std::function<void()>& show,
                    const std::function<void(HWND)>& drive);

// The visible top-level "#32770" window of the thread; null when there is none.
HWND FindVisibleDialog(DWORD thread);
// Presses Cancel (a posted WM_COMMAND) and waits until the window is gone; false when it stays.
bool CloseDialog(HWND dialog);
// Waits until a slot of the block holds the dialog and names the template that matched it (the
// launcher's push has come); on failure reports the slots.
bool WaitAttached(const SharedBlock& block, HWND dialog, const std::string& what);
// Waits until no slot holds the dialog; on failure reports the slots.
bool WaitDetached(const SharedBlock& block, HWND dialog, const std::string& what);

// An Explorer-style file dialog's structure with its file buffer, opening in the folder.
struct FileDialogW {
    explicit FileDialogW(const std::wstring& folder, const wchar_t* filter = L"All files\0*.*\0");
    FileDialogW(const FileDialogW&) = delete;
    FileDialogW& operator=(const FileDialogW&) = delete;

    std::wstring initialFolder;
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW info = {};
};

// The common dialogs with the flags the tests use; each returns when the dialog has closed.
bool ShowOpenDialogW(const std::wstring& folder);
// The Open dialog as a program with a hook procedure of its own shows it (the dialog then reports
// the file chosen at its OK to the hook, CDN_FILEOK).
bool ShowHookedOpenDialogW(const std::wstring& folder);
bool ShowOpenDialogA(const std::wstring& folder);
bool ShowSaveDialogW(const std::wstring& folder);
bool ShowFolderBrowserA();
bool ShowFolderBrowserW();
// A "#32770" dialog with the standard Windows Open dialog's layout (list view, then the visible name
// label, name box, type label and type box, then the folder box and the OK and Cancel buttons),
// sizable and 680x440 when it first shows; Wine's own file dialogs lack that layout.
INT_PTR ShowLayoutDialog();

// The folder the file dialogs open in: the prefix's temporary folder.
std::wstring DialogFolder();

} // namespace e2e
