// What the dialog side records about a dialog when its settings go back to the launcher: the folder
// and item it was left in, the chosen file, the recent lists, and its size and place. Runs in the
// dialog's process on the dialog's thread. The questions to the system go through a source that
// tests replace.
#pragma once

#include "platform/Seam.h"

#include "hooklib/Windowtree.h"

#include "classlib/core/WideString.h"

#include <cstdint>
#include <functional>
#include <memory>

class vFoldDialog;
class vFoldSzSet;
class vViewSettings;
struct SharedBlock;

class DialogStateSource {
public:
    virtual ~DialogStateSource() = default;
    // The dialog's current folder, the focused item and its index. The index is set to 0 first; for
    // a dialog that cannot be asked the folder and item stay as they were.
    virtual void QueryDialogFolder(uintptr_t window, WideString& folder, WideString& item,
                                   int32_t& focusIndex, uint8_t kind) = 0;
    // The view mode, focused item and sort column of the dialog's file list, as far as the dialog
    // tells them; what it does not tell stays as it was. A source that cannot read views changes
    // nothing.
    virtual void ReadViewState(uintptr_t /*window*/, uint8_t /*kind*/, vViewSettings& /*view*/) {}
    // The primary screen's size in pixels.
    virtual void ScreenSize(int32_t& width, int32_t& height) = 0;
    virtual bool FileExists(const WideString& path) = 0;
};

// A dialog tears its folder view down while it closes, before its window is destroyed: the shell
// interfaces it hands out then point at freed objects. The dialog side therefore takes the folder
// when the dialog is told to close (its OK or Cancel command, before the dialog handles it), and
// once the window is being destroyed the system's source answers with what was taken then, never
// asking the dialog. Windows only; elsewhere these do nothing.
void SnapshotDialogFolder(uintptr_t window, uint8_t kind);
void MarkDialogClosing(uintptr_t window);
// Drops what is kept for the window (it is gone): its folder and its chosen file.
void ForgetDialogSnapshot(uintptr_t window);

// The file each file dialog of this process reported at its OK, kept per dialog window. The shared
// block's field is one for every program of the session: at a dialog's close it may hold another
// dialog's file, so the close takes the dialog's own from here.
void KeepChosenFile(uintptr_t dialog, const WideString& path);
// Empty when the dialog reported none.
WideString ChosenFileOf(uintptr_t dialog);
void ForgetChosenFile(uintptr_t dialog);

// The system's source on Windows; elsewhere one that knows no dialog, a 1024 x 768 screen and no file.
DialogStateSource& SystemDialogStateSource();
// The source in use: the system's, or what a test put in with platform::SeamOverride.
extern platform::Seam<DialogStateSource> DialogStateSeam;

// The record-level recent lists. AddRecentFolder makes the path the application's last folder when
// the application restores its last folder (unless the path was dropped on the panel), then adds it
// to the application's and the dialog's recent folders; AddRecentFile adds to the dialog's recent
// files and to those of all applications. Empty paths do nothing.
void AddRecentFolder(vFoldDialog& record, const WideString& path, bool fromDrop);
void AddRecentFile(vFoldDialog& record, const WideString& path);
void RemoveRecentFolder(vFoldDialog& record, const WideString& path);
void RemoveRecentFile(vFoldDialog& record, const WideString& path);

// A path the dialog may be sent to as a file: one with wildcards (the dialog takes it as a filter)
// or an existing file.
bool IsAcceptableFilePath(const WideString& path);

// The window rectangle into the size set, as far as the set remembers size and position.
void StoreWindowRectInSizeSet(vFoldSzSet& sizes, const vWindowRect& rect);
// The window rectangle into the application record's placement in thousandths of the screen (the
// Browse-for-folder set for kind 2); nothing for an Explorer window or when the application does
// not apply its placement.
void StorePlacementPerMille(vFoldDialog& record, const vWindowRect& rect, int32_t screenWidth,
                            int32_t screenHeight);

// The dialog's current folder, as its source answers it (empty when the dialog cannot be asked).
WideString GetDialogCurrentFolder(const vFoldDialog& record);

// The panel's part of what is recorded when a dialog's settings go back. The panel's units carry it
// out for a dialog with a panel; a dialog without one, and every dialog where there are no windows,
// gets these, which do nothing.
//
// All of it runs while the launcher waits for the dialog's answer, with a time limit: nothing here
// may wait for long. What takes long is handed back as work for after the answer.
class ClosingPanel {
public:
    virtual ~ClosingPanel() = default;
    // A running fast find is told to stop; it ends by itself, and is not waited for.
    virtual void StopSearch() {}
    virtual void SaveBookmarks() {}
    // The last path the panel sent the dialog to where the dialog cannot be asked afterwards, and its
    // folder; false when there is none.
    virtual bool LastTarget(WideString& /*path*/, WideString& /*folder*/) { return false; }
    // Whether the panel and the information strip are open and the page shown, kept for the next
    // dialog of the kind.
    virtual void StorePanelState() {}
    // What is left for after the answer: a refresh of the shell links that waited for the close. The
    // work touches neither the panel nor the record, which go with the dialog. Empty: nothing.
    virtual std::function<void()> WorkAfterAnswer() { return {}; }
};
// The record's panel's part; plain ClosingPanel when the record has no panel.
std::unique_ptr<ClosingPanel> ClosingPanelOf(vFoldDialog& record);

// The state of the dialog recorded into its record before its settings text is written, in this
// order: the search stopped, the bookmarks saved, the view state (when the record tracks its own
// mode), the folder and item (the panel's last target, else the dialog's answer), the chosen file as
// the item (not for a folder browser), the recent folder (not a drive root) and file (an existing
// file, a mask, or any name in a Save dialog, with the default extension when it has none), size and
// placement, then the panel's state. chosenFile: what the dialog reported at its OK. Answers the
// panel's work for after the answer to the launcher (empty when there is none).
std::function<void()> RecordDialogStateOnClose(vFoldDialog& record, const WideString& chosenFile,
                                               ClosingPanel& panel);
// The same with the dialog's own chosen file and its panel.
std::function<void()> RecordDialogStateOnClose(vFoldDialog& record);

// The file a file dialog reported at its OK, as it is recorded: the default extension is appended,
// with a "." when it has none, to a path without an extension.
WideString CompleteChosenFile(const WideString& file, const WideString& defaultExtension);
// Clears the block's chosen-file field and stores the path there, cut to 511 characters.
void StoreChosenFile(SharedBlock& view, const WideString& path);
