// The recent folders and files as the panel offers them: the recents menu of the side buttons, the
// buttons' mouse handling and files dropped onto the two recent lists. Everything runs on the
// dialog's thread; without an attached dialog the handlers do nothing.
#pragma once

#include "kelmlib/components/Vstringgrid_win.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"
#include "classlib/win/Controls.h"
#include "classlib/win/Menus.h"

#include <cstdint>

class TfrmA;
class vFoldDialog;
class vRecentCollection;

// Binds the side buttons' and the recent lists' handlers.
void BindRecentHandlers(TfrmA* panel);

// Puts the list's entries into the menu, newest first. Without append every item but the fixed ones
// (Tag 256) goes first and the entries come at the top; with append they come before the last item.
// With separator and a list that is not empty, a separator leads them. Entries whose listedMark is set
// are left out, and with a filter those whose path does not match it as a wildcard mask (both
// lower-cased). Each item shows the path, runs onClick and carries tag, or its entry when tag is 0;
// the item whose path is checkedPath exactly is checked.
void BuildRecentMenu(vRecentCollection& list, TPopupMenu* menu, const TNotifyEvent& onClick, intptr_t tag,
                     const WideString& checkedPath, bool append, bool separator, const AnsiString& filter);
// The click handler of the recents menu's items: the item's entry opens in the panel's dialog.
TNotifyEvent RecentMenuClickHandler(TfrmA* panel);

// The recents menu as the recent-folders button shows it: the application's recent folders, the
// dialog's current folder (asked now and kept as the record's queriedFolder) checked, "Home" shown.
void BuildRecentFoldersMenu(TfrmA* panel, vFoldDialog& record);
// As the recent-files button shows it: the dialog's recent files, the fixed separator, then those of
// all applications not already listed after a separator of their own, "Home" hidden; both filtered
// by the panel's recentFilesFilter.
void BuildRecentFilesMenu(TfrmA* panel, vFoldDialog& record);

// A right click opens the newest recent file of all applications; otherwise the recent-files menu
// pops up at the panel's menuPoint when menuAtPoint is set (the drive menu), else at the pointer.
// The filter and the stored mouse button are cleared afterwards.
void sbRecFilesClick(TfrmA* panel, TObject* Sender);
// Store the pressed button; a right button runs the button's click at once.
void sbRecFilesMouseUp(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
void sbRecDirsMouseDown(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
// A folder dropped on the recent folders (or the search results) becomes a recent folder, a file its
// folder; a file dropped on the recent files becomes a recent file. The lists are filled again.
void sgRecDirsNotifyAcceptFile(TfrmA* panel, TVStringGrid* Sender, WideString& fname);
void sgRecFilesNotifyAcceptFile(TfrmA* panel, TVStringGrid* Sender, WideString& fname);
