// The launcher's side of the conversation with the dialog processes (_CallBackFunction): requests
// that arrive as messages of the launcher's main window, the save of changed settings when the
// launcher is idle (on the launcher's save worker), and its menu commands; and the text lookup for its
// tray tip and menu (_Translate). Everything here runs on the launcher's user-interface thread.
// Windows only.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <functional>

class vFoldApplication;
struct vSaveOutcome;

// _CallBackFunction: mode 0 idle, 1 a message of the launcher's window (a = message, b = wParam,
// c = lParam), 2 a menu command (a = command, run only with b = 32 and c = 33). Always true; never
// throws.
bool CallBackFunction(uint32_t mode, uint32_t a, uint32_t b, uint32_t c) noexcept;
// _Translate: the launcher text into the caller's 512-byte buffer. False, buffer untouched, when the
// block cannot be opened. Never throws.
bool Translate(int32_t index, char* buffer) noexcept;

// The UM_COMMAND request from a dialog process; checked before it runs.
void DispatchRequest(uint32_t command, uintptr_t window);
// The menu commands of mode 2 (the guard words already checked).
void RunMenuCommand(uint32_t command);

// The steps behind the requests.
void PushSettingsToDialog(uintptr_t window, bool attach);
void PullSettingsFromDialog(uintptr_t window);
void RestoreDialogPlacement(uintptr_t window);
void ApplyDialogPlacement(uintptr_t window, vFoldApplication* application);

// A window the hooks may be offering for attachment, by the same tests the hooks make: a top-level
// window of a dialog class that is no Explorer window; for the placement (placement true) it must
// also have a file dialog's layout or a folder browser's shape. The detection templates cannot tell
// here: the offer comes while the window is being shown, before any of its controls is visible.
bool IsAttachCandidate(uintptr_t window, bool placement);

// The launcher never waits on a hung dialog: its sends give up after this long or at once when the
// receiving thread hangs. ok tells whether the send was delivered.
constexpr uint32_t launcherSendTimeout = 5000;
uintptr_t SendToDialog(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                       bool* ok = nullptr);

// The tutorial page of the program folder, through the setup seam (menu command 5 and the first run).
void OpenTutorial();

// The launcher's windows (hooklib/panel): each made on its first request, without an owner, and kept;
// a request for one that is open brings it forward as it is. The about and settings windows show
// modally: their calls return when the window closes or the launcher stops.
void ShowDialogTemplatesWindow();
void ShowAboutWindow();
void ShowSettingsWindow();
// The help pages of the program folder, through the shell (also the panel's "Help").
void DoHelp();
// Destroys those of the three windows that exist (at shutdown); unsaved template edits are saved, and
// that save has ended when this returns.
void DestroyLauncherWindows();
void DestroyDialogTemplatesWindow();
void DestroyAboutWindow();
void DestroySettingsWindow();

// The launcher's rebuild of the Explorer mirrors (hooklib/panel/Explorermirror.cpp), which its mirror
// worker runs (Mirrorowed.h): the favourites mirror, then the send-to mirror, brought to the category
// files of the data folder's bookmarks folder, with the data folder's images for icons; a COM
// apartment of the calling thread's own for the call. stopped is asked between the steps and while a
// mirror's lock is waited for. True when both ran to their end with every category file read.
bool SyncExplorerMirrors(const AnsiString& dataFolder, const std::function<bool()>& stopped = {});
// The outcome of a save of the template editor's, taken by the launcher's idle call or stop.
void DialogTemplatesSaveEnded(const vSaveOutcome& outcome);
