// The four global hook procedures, exported by their plain names (quillvane.def). Windows only.
#pragma once

#include "classlib/core/WideString.h"

#include <windows.h>

#include <commdlg.h>

extern "C" {
LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WndProcRET(int code, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK WndProcPreview(int code, WPARAM wParam, LPARAM lParam);
}

// Whether a file dialog's caller speaks UTF-16: the window that got its notification tells, or the
// text of its file buffer where Windows and Wine differ (read no further than the buffer).
bool FileBufferIsWide(HWND receiver, const OPENFILENAMEW& ofn);
// The dialog's default extension in the caller's character width; no longer than an extension can be
// (maxDefaultExtension units), as the structure gives no size for it. Empty when there is none.
constexpr int maxDefaultExtension = 260;
WideString ReadDefaultExtension(const OPENFILENAMEW& ofn, bool wide);
// Sends UM_DIALOGNOTIFYSYNC (wParam the code, lParam the notification) to a window of this thread,
// handing the notification over for the length of the send.
void SendDialogNotifySync(HWND window, const OFNOTIFYW* notify);
// The notification behind a UM_DIALOGNOTIFYSYNC that the window received: the one this thread's
// hook is handing to it at this moment, when the message carries that one's code and address; null
// for every other (a message posted, or sent by another thread or process, carries a mere number).
const OFNOTIFYW* HandedNotification(HWND receiver, WPARAM code, LPARAM lParam);
// A file dialog's structure as the notification carries it, when it is one of the two sizes a file
// dialog's caller may give; null otherwise.
const OPENFILENAMEW* FileDialogStructure(const OFNOTIFYW* notify);
