// How the panel acts on the dialog it is docked to: moving an Open/Save dialog, a Browse-for-folder
// dialog or an Explorer window to a folder (or to a file in one), typing into a file dialog's
// file-name box and reading it back, reading and applying the view of the dialog's file list, and
// storing the dialog's window rectangle. Everything runs in the dialog's process, on its thread,
// from the panel's handlers and from the dialog's subclass procedure: nothing here throws.
//
// The dialog is reached through its shell browser (asked with WM_USER+7), by the Browse-for-folder
// selection message, or by typing a path into its file-name box and confirming it. Which of them,
// with what text, is decided by PlanGoToFolder (hooklib/Gotofolder.h); this unit carries the plan out.
#pragma once

#include "hooklib/Intfgetter_win.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>

class TfrmA;
class TObject;
class vFoldDialog;
class vFoldSettings;
class vFoldSzSet;
class vOneDir;
class vViewSettings;

// The dialog's or Explorer window's shell browser, held with a reference of its own; null when the
// window may not be asked (MayAskShellBrowser: its class and children decide), gives no answer, or
// its answer is no browser.
InterfaceRef<IShellBrowser> QueryShellBrowser(uintptr_t window);

// The class masks of the dialog's file-name box that the launcher keeps for the record's detection
// template: ';'-separated class specs ("prev,class,next"). Empty when the launcher cannot be asked.
AnsiString LookUpEditClassMasks(const vFoldDialog& record);

// Moves the dialog to the path: a folder (isFile false) or a file (isFile true); browse keeps the
// dialog open whatever its mode. A path that fails its check changes nothing.
void GoToFolder(vFoldDialog& record, const WideString& path, bool isFile, bool browse);

// The text the user sees in a file dialog's name box, typed by the panel:
// - the box is the first window the masks name (empty masks: "*,Edit,*"); without one, a text holding
//   '\' goes to the clipboard and nothing else happens;
// - the dialog is activated and the box focused; the text "dosetfocus" does no more;
// - an empty text types nothing and gives the box's text;
// - otherwise the text is typed and, unless keep, confirmed (the dialog's OK button, or Enter in an
//   Office dialog), and the user's own text is put back afterwards.
// Empty unless the box's text was asked for.
WideString PutTextIntoFileNameBox(uintptr_t dialog, const WideString& text, const AnsiString& masks,
                                  bool keep);

// Whether the path may be a target: a file with wildcards, an existing file (which becomes the
// panel's last target), a network folder, an existing folder.
bool CheckTargetPath(const WideString& path, bool isFile, TfrmA* panel);
// The same without the existence tests: a file without wildcards becomes the last target. True.
bool RememberTargetPath(const WideString& path, bool isFile, TfrmA* panel);
// Types the path into the file-name box and confirms it when CheckTargetPath takes it.
void TypeCheckedPathIntoDialog(uintptr_t dialog, const WideString& path, bool isFile, TfrmA* panel);

// An Open/Save dialog is activated and its file-name box focused.
void FocusFileNameBox(vFoldDialog& record);
// The text of the dialog's file-name box (the dialog is activated and the box focused).
WideString GetFileNameBoxText(vFoldDialog& record);

// A recent or bookmarked item chosen on the panel: an existing file is gone to as a file, an existing
// folder is always browsed to, anything else makes the dialog show the item's folder when that
// exists. Then the focus goes where the panel wants it (FocusAfterOpen). Nothing for no item.
void OpenItemInDialog(vFoldDialog& record, vOneDir* item);
// The click of an item of the recent-folders or recent-files menu: the menu item (sender) carries
// its vOneDir in its Tag, taken only while it is an entry of the record's recent lists (the
// dialog's, its application's folders, all applications' files).
void OnRecentMenuItemClick(vFoldDialog& record, TObject* sender);
// The newest recent folder of the application (folders) or the newest recent file of all
// applications, opened in the panel's dialog.
void OpenMostRecentItem(TfrmA* panel, bool folders);
// After an item was opened: the find mask keeps the focus while the find page shows on the open
// panel; otherwise the dialog's file-name box takes it.
void FocusAfterOpen(TfrmA* panel);

// The folder the dialog is sent to when it opens, by restoreLastFolderType: 1 the parent's choice
// (empty without a parent), 2 lastFolder, 3 userDefFolder; empty (the dialog's own folder) otherwise.
WideString GetFolderToRestore(const vFoldSettings& settings, const vFoldSettings* parent);

// The view mode, focused item and sort column of the dialog's file list into the settings.
void ReadDialogViewState(vViewSettings& settings, IShellBrowser* browser, const WideString& path);
// ReadDialogViewState with an empty path, unless the settings leave the mode to the dialog or the
// application (ViewModeKeep, ViewModeFromApp) and force is not set.
void ReadDialogViewStateIfTracked(vViewSettings& settings, IShellBrowser* browser, bool force);
// A bookmark's view: its mode (unless ViewModeKeep) and focused item, or its sort column where the
// list has no folder view.
void ApplyDialogViewState(vViewSettings& settings, IShellBrowser* browser, const WideString& path);
// The record's mode when the panel is set up (ViewModeFromApp: the parent's), and its focused item
// when it restores the focus.
void ApplyDialogViewMode(vFoldSettings& settings, IShellBrowser* browser, vFoldSettings* parent);

// The window's rectangle into the size set, as far as the set remembers size and position; nothing
// for a window that is gone.
void StoreWindowRectInSizeSet(vFoldSzSet& sizes, uintptr_t window);
// The dialog's rectangle into its application's placement in thousandths of the primary screen.
void StorePlacementPerMille(vFoldDialog& record);
