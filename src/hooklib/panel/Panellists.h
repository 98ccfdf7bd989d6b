// The panel's lists: the recent files and folders, the places of the active group, the fast-find
// results, the group bar (keys only) and the places drop-down's grid share one set of handlers for
// drawing their rows, keys, double clicks, deletion, the drag of items out of the panel as files and
// the information strip's path of the selected row.
#pragma once

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/components/Vstringgrid_win.h"
#include "platform/Seam.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"
#include "classlib/win/Graphics.h"

#include <cstdint>

class TfrmA;
class vOneDir;

// Binds the shared handlers to the panel's lists and to its drop-down's grid.
void BindListHandlers(TfrmA* panel);

// The list's one column as wide as its client area (less its vertical scroll bar), so that a row
// is drawn in the list's whole width; run whenever the list changes size.
void FitListColumn(TVStringGrid* grid);
// The list fonts: Tahoma 8, plain or bold, white when selected.
void SetListFont(TCanvas* canvas, bool plain, bool selected);
// Whether a row object is a bookmark of a file filter: a filter, and a path not beginning with "\\".
bool IsFileBookmark(vOneDir* item);
// The row object of a grid row (a recent entry, a search result or a bookmark); null for none.
vOneDir* RowItem(TStringGrid* grid, int32_t row);

// The handlers, as the lists and the group bar call them.
void ListDrawCell(TfrmA* panel, TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State);
void ListKeyDown(TfrmA* panel, TObject* Sender, WORD& Key, TShiftState Shift);
void ListDblClick(TfrmA* panel, TObject* Sender);        // sgRecDirs, sgPlaces, sgFound, the drop-down
void RecentFilesDblClick(TfrmA* panel, TObject* Sender); // sgRecFiles
void ListMouseDown(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
void ListMouseMove(TfrmA* panel, TObject* Sender, TShiftState Shift, int X, int Y);
// The selection of a list changed (flag false) or not (true).
void ListSelectionChanged(TfrmA* panel, TObject* Sender, bool flag);
// Deletes the grid's selected rows from their lists after the user's consent (the Delete key).
void DeleteSelectedRows(TfrmA* panel, TVStringGrid* grid);

// Opens a path in the dialog, or in an outside window through the shell.
void OpenPathWithShell(TfrmA* panel, const WideString& path, bool inExternalWindow, bool isFile);
// popmOnObjects' target: the list of the active page.
void SetPopupTargetToActivePage(TfrmA* panel);
void RefreshSelectionInfo(TfrmA* panel);
void ShowPlacesDropDown(TfrmA* panel, bool show);
bool IsPlacesDropDownLong(TfrmA* panel);

// The text a list row shows in a cell of the width: a bookmark's caption; a recent entry's or a
// search result's name alone in a narrow list (a result below the search folder as "..\" + name),
// otherwise its path shortened to the width. The canvas, which measures the text, gets the list font.
AnsiString ListRowText(TfrmA* panel, TVStringGrid* grid, TCanvas* canvas, int32_t row, int32_t cellWidth);
// The paths a drag out of the grid carries: each selected row's item, from top to bottom, without
// trailing backslash (a search result below the search folder); rows without item are left out.
void CollectDragOutPaths(TfrmA* panel, TVStringGrid* grid, FOBJLIST<WideString>& paths);

// What the lists ask of the system beyond their windows: the user's consent, a warning and the drag
// of files out of the panel. Tests put their own in through ListsSystemSeam.
class ListsSystem {
public:
    virtual ~ListsSystem() = default;
    virtual bool AskYesNo(const AnsiString& text, const AnsiString& caption);
    virtual void Warn(const AnsiString& text, const AnsiString& caption);
    // DragFiles (Dragdrop_win.h): returns when the drag ends; OLE is initialised on the thread.
    virtual long DragFilesOut(FOBJLIST<WideString>& paths);
};
extern platform::Seam<ListsSystem> ListsSystemSeam;
