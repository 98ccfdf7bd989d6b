// The group bar and the places list: the bookmark groups as the panel's side bar shows them and the
// active group's places, with their mouse handling, drawing, in-place renaming, the place editor,
// dropped folders, the item commands of the lists' pop-up menu and the save after every change.
#pragma once

#include "hooklib/Bookmarks.h"

#include "kelmlib/components/Vstringgrid_win.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"
#include "classlib/win/Graphics.h"

#include <cstdint>
#include <vector>

class TfrmA;
class vDKCore;
class vFoldPlace;

// Binds the group bar's, the place editor's and the item commands' handlers.
void BindGroupBarHandlers(TfrmA* panel);

// The group of the group bar's hover row (useHoverRow) or current row; null outside the groups.
vFoldPlace* GetGroupAt(TfrmA* panel, bool useHoverRow);
// The image of the panel's library, read from its file on first use; null for an index outside the
// library or a picture that cannot be read.
TBitmap* GroupImage(TfrmA* panel, int32_t index);

// The group bar's handlers; the drop-down's grid forwards its events here with itself as Sender.
void GroupBarDrawCell(TfrmA* panel, TObject* Sender, int ACol, int ARow, const TRect& Rect,
                      TGridDrawState State);
void GroupBarMouseDown(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
void GroupBarMouseMove(TfrmA* panel, TObject* Sender, TShiftState Shift, int X, int Y);
void GroupBarMouseUp(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
void GroupBarMouseLeave(TfrmA* panel, TObject* Sender);
// The row of the Sender changed: for the group bar, the application's active group follows.
void GroupBarRowChanged(TfrmA* panel, TObject* Sender);
void GroupBarWheel(TfrmA* panel, bool down);
AnsiString GroupBarGetEditText(TfrmA* panel, int ACol, int ARow);
void GroupBarSetEditText(TfrmA* panel, int ACol, int ARow, const AnsiString& value);

// Renaming in place (F2, "Edit name"); the grid is the group bar or the drop-down's.
void StartRenaming(TfrmA* panel, TVStringGrid* grid);
// Changes the bookmarks (ChangeBookmarks). A change the category file could not hold is refused with
// the panel's warning (BookmarkChangeRefusedMessage): false, and the bookmarks are as they were.
bool ChangePanelBookmarks(TfrmA* panel, vDKCore& settings, const BookmarkChange& change);

// "Create group".
void CreateGroup(TfrmA* panel);
// False when no group was added.
bool AddGroupFromEditor(TfrmA* panel, TObject* Sender);
void ShowPlaceInEditor(TfrmA* panel, vFoldPlace* place);
void AddPlaceFromEditor(TfrmA* panel);
void ApplyPlaceEditor(TfrmA* panel);
// Enter in the place editor applies it (or adds the place), Escape closes it unchanged.
void PlaceEditorKeyDown(TfrmA* panel, WORD& key);
// Dropped paths on a grid (the group bar, with activeGroupMode: into the active group), at the point
// in the grid's client coordinates.
void DropFilesOnBookmarks(TfrmA* panel, TVStringGrid* grid, bool activeGroupMode,
                          const std::vector<WideString>& paths, POINT point);
// "Add current folder to": "Toolbar" (a new group) or "Active group".
void AddCurrentFolderToBookmarks(TfrmA* panel, bool toActiveGroup);

// The item commands of popmOnObjects, for its target grid.
void OpenItemCommand(TfrmA* panel);          // "Open (Double click)"
void OpenItemInExternalWindow(TfrmA* panel); // "Open in external window"
// The item menu's "Open in external window": the drop-down goes first and does not stay open.
void OpenItemMenuInExternalWindow(TfrmA* panel);
void DeleteItemCommand(TfrmA* panel);        // "Delete from list"
void MoveItemCommand(TfrmA* panel, bool up); // "Move up (Ctrl+Up)", "Move down (Ctrl+Dn)"
