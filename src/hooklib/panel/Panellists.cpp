/*
 * Handles input, drawing and row changes for the panel's grids through free functions that take
 * the panel and the calling grid, and tell the grids apart by comparing pointers with the panel's
 * fields. BindListHandlers connects the events; after that, keys, clicks and drags arrive at the
 * List... functions, which find a row's object through RowItem and turn it into a path or caption.
 * Commands that act on an item take their target from popmOnObjects->PopupComponent, so that is
 * set before they are called. Bookmark deletions go through ChangeBookmarks with copied indexes
 * and captions instead of pointers. Questions, warnings and file drags pass through
 * ListsSystemSeam.
 */
#include "hooklib/panel/Panellists.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Dialogstate.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Companions.h"
#include "hooklib/panel/Dialogmove.h"
#include "hooklib/panel/Groupbar.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panelsetup.h"

#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/components/Dragdrop_win.h"

#include "classlib/core/FileCtrl.h"
#include "classlib/core/SysUtils.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Windows virtual key codes, compared with the Key of OnKeyDown. Letters and digits need no
// constants, as their codes equal their upper-case ASCII characters.
constexpr WORD keyTab = 9;
constexpr WORD keyEnter = 13;
constexpr WORD keyEscape = 27;
constexpr WORD keyLeft = 37;
constexpr WORD keyUp = 38;
constexpr WORD keyRight = 39;
constexpr WORD keyDown = 40;
constexpr WORD keyDelete = 46;
constexpr WORD keyF2 = 113;
constexpr WORD keyF10 = 121;

// The list colours: plain rows, and bold ones.
constexpr TColor plainListColor = TColor(4079166); // RGB 62, 62, 62
constexpr TColor boldListColor = TColor(5124398);  // RGB 46, 49, 78

// Room kept at a list's right for its vertical scroll bar, and what a row's text must leave free.
constexpr int32_t scrollBarReserve = 16;
// In a grid narrower than this many pixels ListRowText gives the name without its folder, however
// short the path is.
constexpr int32_t narrowListWidth = 200;
constexpr int32_t rowTextMargin = 36;

// The interface texts of the deletion question: the plain question, and the two halves around the
// name of a group or place.
constexpr int deleteQuestionText = 35;
constexpr int deleteNamedBeforeText = 36;
constexpr int deleteNamedAfterText = 37;

// The default instance behind ListsSystemSeam. It is built at the first call, so it does not
// depend on the order in which static objects are initialised.
ListsSystem& SystemLists()
{
    static ListsSystem system;
    return system;
}

// Keeps Shift, Alt and Ctrl and drops whatever else the set holds, such as mouse buttons, so that
// callers can compare the result with an exact set like {ssCtrl} or test it for empty.
TShiftState Modifiers(TShiftState shift)
{
    TShiftState keys;
    for (TShiftStateItem item : {ssShift, ssAlt, ssCtrl})
        if (shift.Contains(item))
            keys << item;
    return keys;
}

// Null when there is no record or no drop-down; callers that compare a grid with the result must
// rule out a null grid first.
TVStringGrid* DropDownGrid(vFoldDialog* record)
{
    return record && record->places ? record->places->sg : nullptr;
}

TVStringGrid* DropDownGrid(TfrmA* panel)
{
    return DropDownGrid(panel->GetDialogRecord());
}

// Tells bookmarks from the other row objects by their runtime type. A null item gives null, so a
// row without an object can be passed straight in.
vFoldPlace* AsBookmark(vOneDir* item)
{
    return dynamic_cast<vFoldPlace*>(item);
}

// The item's own path: a bookmark's path field (its GetDir falls back to its node name), a recent
// entry's GetDir.
WideString ItemDir(vOneDir* item)
{
    if (vFoldPlace* place = AsBookmark(item))
        return place->path;
    return item->GetDir();
}

bool StartsWithTwoBackslashes(const WideString& path)
{
    return path.Length() >= 2 && path.str()[0] == u'\\' && path.str()[1] == u'\\';
}

// A search result's full path: below the search folder.
WideString BelowSearchRoot(TfrmA* panel, const WideString& path)
{
    return panel->searchRoot + WideString(u"\\") + path;
}

// The test for a null grid comes first because DropDownGrid may itself return null, and two nulls
// would otherwise count as a match.
bool IsBookmarkList(TfrmA* panel, TObject* grid)
{
    return grid && (grid == panel->sgPlaces || grid == DropDownGrid(panel));
}

bool IsGroupBarOrDropDown(TfrmA* panel, TObject* grid)
{
    return grid && (grid == panel->sg1 || grid == DropDownGrid(panel));
}

// Either sign is enough: the editor is open, or the grid still has goEditing and may open it.
// FinishEditing therefore has to clear both.
bool IsEditing(TStringGrid* grid)
{
    return grid->EditorMode || grid->GetOptions().Contains(goEditing);
}

void FocusIfVisible(TWinControl* control, TfrmA* panel)
{
    if (panel->Visible && control->CanFocus())
        control->SetFocus();
}

// The rows of the grid's selection, clamped to its rows.
std::pair<int32_t, int32_t> SelectedRows(TStringGrid* grid)
{
    // An empty grid gives top 0 and bottom -1. Callers treat top > bottom as no rows, so their
    // loops do not run.
    const TGridRect selection = grid->Selection;
    const int32_t top = std::max<int32_t>(0, selection.Top);
    const int32_t bottom = std::min<int32_t>(grid->RowCount - 1, selection.Bottom);
    return {top, bottom};
}

// Letters count with any modifiers, which lets Alt+letter reach JumpToFirstLetter; digits count
// only when no modifier is held.
bool IsJumpKey(WORD key, TShiftState keys)
{
    if (key >= 'A' && key <= 'Z')
        return true;
    return key >= '0' && key <= '9' && keys.Empty();
}

// Moves to the next row whose name begins with the key's character (never back to the top); with
// Alt the row is opened at once.
void JumpToFirstLetter(TfrmA* panel, TVStringGrid* grid, WORD key, TShiftState keys)
{
    const char upper = char(key);
    const char lower = char(std::tolower(static_cast<unsigned char>(upper)));
    // The group bar is searched from its first row, so pressing the same key again finds the same
    // group. Other grids start below the current row: from row 3 of 10, rows 4 to 9 are tried.
    const int32_t from = grid == panel->sg1 ? 0 : grid->Row + 1;
    for (int32_t row = from; row < grid->RowCount; ++row) {
        // The trailing backslash goes first, since a path ending in one has no last part:
        // "D:\Work\" becomes "D:\Work" and then "Work", which answers to W.
        const AnsiString name =
            AnsiString(ExtractFileNameW(ExcludeTrailingBackslashW(WideString(grid->GetCell(0, row)))));
        if (name.IsEmpty() || (name.str()[0] != upper && name.str()[0] != lower))
            continue;
        grid->Row = row;
        if (keys.Contains(ssAlt)) {
            GroupBarRowChanged(panel, grid);
            // ListKeyDown takes the key by reference and may clear it, hence the local variable.
            // The empty shift state matters too: EnterKey does nothing when Alt is held. The
            // nested call cannot come back here, as Enter and Tab are not jump keys.
            WORD enter = keyEnter;
            ListKeyDown(panel, grid, enter, TShiftState());
            if (grid == panel->sg1) {
                WORD tab = keyTab;
                ListKeyDown(panel, grid, tab, TShiftState());
            }
        }
        return;
    }
}

// Enter on a cell being renamed: the text goes to the group bar's rename, never empty.
void FinishEditing(TfrmA* panel, TVStringGrid* grid, WORD& key)
{
    const int32_t col = grid->Col;
    const int32_t row = grid->Row;
    AnsiString text = grid->GetCell(col, row);
    // An empty text falls back first to the text from before the edit, then to a made-up name: row
    // 4 gives "ins3".
    if (text.IsEmpty())
        text = panel->editOriginalText;
    if (text.IsEmpty())
        text = AnsiString("ins") + IntToStr(row - 1);
    grid->SetCell(col, row, text);
    GroupBarSetEditText(panel, col, row, text);
    // Options is read, changed and written back as a whole. If goEditing stayed set, IsEditing
    // would remain true and the next Enter would be taken as the end of another rename.
    TGridOptions options = grid->Options;
    options >> goEditing;
    grid->Options = options;
    grid->EditorMode = false;
    // Clears the caller's key as well, so the tests that follow in ListKeyDown no longer see an
    // Enter.
    key = 0;
    if (grid->CanFocus())
        grid->SetFocus();
}

// Enter has three meanings: it ends a rename, opens the item in the panel's dialog, or with Ctrl
// alone opens it in an external window. The popup component is set before the open commands run.
void EnterKey(TfrmA* panel, TVStringGrid* grid, WORD& key, TShiftState keys)
{
    if (IsEditing(grid)) {
        FinishEditing(panel, grid, key);
    } else if (keys == TShiftState{ssCtrl}) {
        panel->popmOnObjects->PopupComponent = grid;
        OpenItemInExternalWindow(panel);
    } else if (keys.Empty()) {
        if (IsGroupBarOrDropDown(panel, grid)) {
            // As if the row were clicked.
            panel->pressX = -1;
            panel->pressY = -1;
            // There is no mouse position behind a key press, so the focused row is put into
            // hoverRow and the coordinates are all -1.
            grid->hoverRow = grid->Row;
            GroupBarMouseUp(panel, grid, mbLeft, TShiftState(), -1, -1);
            grid->Invalidate();
        } else {
            panel->popmOnObjects->PopupComponent = grid;
            OpenItemCommand(panel);
        }
    } else {
        // Other modifier combinations, such as Shift+Enter, open nothing and leave the focus where
        // it is.
        return;
    }
    FocusIfVisible(panel, panel);
}

// The places of the group whose index and caption are given, in the tree as the change finds it: the
// group at its index when it still has its caption there, else the first group with the caption.
vFoldPlace* FindGroup(vFoldPlace& root, int32_t index, const AnsiString& caption)
{
    // The index is tried first because captions may repeat: of two groups called "Work" at 1 and
    // 4, index 4 still picks the second. The caption search serves when the order has changed, and
    // null means that no group has this caption.
    vFoldPlace* atIndex = index >= 0 && index < root.subPlaces.Count ? root.subPlaces.GetAt(index) : nullptr;
    if (atIndex && atIndex->caption == caption)
        return atIndex;
    for (vFoldPlace* group = root.subPlaces.GetFirst(); group; group = root.subPlaces.GetNext())
        if (group->caption == caption)
            return group;
    return nullptr;
}

// Looks a place up by the same rule as FindGroup, but returns its position, which DeleteRange
// needs, or -1 when no place has the caption.
int32_t IndexOfPlace(FOBJLIST<vFoldPlace>& list, int32_t index, const AnsiString& caption)
{
    vFoldPlace* atIndex = index >= 0 && index < list.Count ? list.GetAt(index) : nullptr;
    if (atIndex && atIndex->caption == caption)
        return index;
    int32_t i = 0;
    for (vFoldPlace* place = list.GetFirst(); place; place = list.GetNext(), ++i)
        if (place->caption == caption)
            return i;
    return -1;
}

// Identifies a place by value. The deletion lambdas hold these keys and look the places up in the
// root they are given, so they do not rely on pointers into an earlier tree.
struct PlaceKey {
    int32_t index;
    AnsiString caption;
};

// Removes the places (from the last to the first, so that the earlier indexes hold) from the list.
void RemovePlaces(FOBJLIST<vFoldPlace>& list, const std::vector<PlaceKey>& places)
{
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
        // A place that has moved is found by its caption; one that is gone gives -1 and is
        // skipped. Deleting backwards keeps the lower indexes valid: with keys 1 and 3, removing 3
        // leaves 1 in place.
        const int32_t at = IndexOfPlace(list, it->index, it->caption);
        if (at >= 0)
            list.DeleteRange(at, at);
    }
}

// The bookmark rows' places and their indexes in the list.
std::vector<PlaceKey> SelectedPlaces(TStringGrid* grid, FOBJLIST<vFoldPlace>& list, int32_t top,
                                     int32_t bottom)
{
    std::vector<PlaceKey> keys;
    for (int32_t row = top; row <= bottom; ++row) {
        // Rows without a bookmark add no key, so the result may be shorter than the row range, or
        // empty.
        vFoldPlace* place = AsBookmark(RowItem(grid, row));
        if (!place)
            continue;
        // The index is counted in the list by pointer identity and not taken from the row number,
        // so the two need not agree.
        int32_t i = 0;
        for (vFoldPlace* p = list.GetFirst(); p; p = list.GetNext(), ++i)
            if (p == place) {
                keys.push_back({i, place->caption});
                break;
            }
    }
    return keys;
}

// Returns -1 for a group that is not directly below the root; FindGroup accepts that value and
// goes by the caption alone.
int32_t IndexOfGroup(vFoldPlace& root, vFoldPlace* group)
{
    int32_t i = 0;
    for (vFoldPlace* g = root.subPlaces.GetFirst(); g; g = root.subPlaces.GetNext(), ++i)
        if (g == group)
            return i;
    return -1;
}

// Carries out the deletion once the user has agreed. The grid decides the source: recent entries
// are removed by name, bookmarks from the active group's list, and group bar rows from the root's
// list.
void DeleteRows(TfrmA* panel, vFoldDialog& record, TVStringGrid* grid, int32_t top, int32_t bottom)
{
    vDKCore* core = PanelSettings(panel);
    if (grid == panel->sgRecFiles || grid == panel->sgRecDirs) {
        // The names first: removing an entry deletes the row's item.
        std::vector<WideString> names;
        for (int32_t row = top; row <= bottom; ++row) {
            vOneDir* item = RowItem(grid, row);
            // A row without an object is still removable, as its cell text stands in for the name.
            names.push_back(item ? item->name : WideString(grid->GetCell(0, row)));
        }
        for (const WideString& name : names) {
            if (grid == panel->sgRecFiles)
                RemoveRecentFile(record, name);
            else
                RemoveRecentFolder(record, name);
        }
    } else if (IsBookmarkList(panel, grid)) {
        vFoldPlace* group = GetGroupAt(panel, false);
        if (!group || !core)
            return;
        // Index, caption and keys are copied before ChangeBookmarks is called, and the lambda
        // captures them by value. It must not capture group, which belongs to the tree as it stood
        // before the change.
        const int32_t groupIndex = IndexOfGroup(core->rootPlace, group);
        const AnsiString groupCaption = group->caption;
        const std::vector<PlaceKey> places = SelectedPlaces(grid, group->subPlaces, top, bottom);
        ChangeBookmarks(*core, [groupIndex, groupCaption, places](vFoldPlace& root) {
            if (vFoldPlace* found = FindGroup(root, groupIndex, groupCaption))
                RemovePlaces(found->subPlaces, places);
        });
    } else if (grid == panel->sg1) {
        if (!core)
            return;
        const std::vector<PlaceKey> groups = SelectedPlaces(grid, core->rootPlace.subPlaces, top, bottom);
        ChangeBookmarks(*core, [groups](vFoldPlace& root) { RemovePlaces(root.subPlaces, groups); });
        if (record.owner)
            record.owner->activeGroup -= 1;
    }
}

void HideIfVisible(TForm* form)
{
    if (form && form->Visible)
        form->Hide();
}

} // namespace

platform::Seam<ListsSystem> ListsSystemSeam{SystemLists};

bool ListsSystem::AskYesNo(const AnsiString& text, const AnsiString& caption)
{
    return AskYesNoQL(text, caption);
}

void ListsSystem::Warn(const AnsiString& text, const AnsiString& caption)
{
    WarnMessageQL(text, caption);
}

long ListsSystem::DragFilesOut(FOBJLIST<WideString>& paths)
{
    // The drop effect stays in this local variable; callers receive DragFiles' return code and do
    // not learn whether the files were copied or moved.
    DWORD effect = DROPEFFECT_NONE;
    return DragFiles(paths, &effect);
}

void FitListColumn(TVStringGrid* grid)
{
    // The client area, less a vertical scroll bar when one shows: the rows reach the list's right
    // edge and never under the bar.
    const int width = std::max(1, int(grid->ClientWidth));
    // A grid without columns is left alone, and an unchanged width is not set again, so repeated
    // OnResize calls do no needless work.
    if (grid->ColCount > 0 && grid->GetColWidth(0) != width)
        grid->SetColWidth(0, width);
}

// Gives the four page lists the full set of handlers and the group bar its keys alone. The lambdas
// hold the raw panel pointer, so the panel must live as long as the grids can raise events.
void BindListHandlers(TfrmA* panel)
{
    for (TVStringGrid* grid : {panel->sgRecFiles, panel->sgRecDirs, panel->sgPlaces, panel->sgFound}) {
        // ListDrawCell draws each row whole on the brush the grid prepares: shaded odd rows, no
        // lines, and no text of the grid's own over it.
        grid->DefaultDrawing = false;
        grid->GridLineWidth = 0;
        grid->DarkenCoef = -20;
        grid->OutCellColor = clWhite;
        grid->LineColor = clSilver;
        grid->InsertionLinePos = -2;
        grid->OnResize = [grid](TObject*) { FitListColumn(grid); };
        // Fits the column once right away, because OnResize may not come before the first drawing.
        FitListColumn(grid);
        grid->OnDrawCell = [panel](TObject* s, int c, int r, const TRect& rect, TGridDrawState state) {
            ListDrawCell(panel, s, c, r, rect, state);
        };
        grid->OnKeyDown = [panel](TObject* s, WORD& key, TShiftState shift) {
            ListKeyDown(panel, s, key, shift);
        };
        grid->OnMouseDown = [panel](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
            ListMouseDown(panel, s, b, shift, x, y);
        };
        grid->OnMouseMove = [panel](TObject* s, TShiftState shift, int x, int y) {
            ListMouseMove(panel, s, shift, x, y);
        };
        grid->OnMiscChanged = [panel](TVStringGrid* s, MISCTVSTRINGGRIDITEM& item) {
            // The flag is true for everything except a row change, and ListSelectionChanged
            // returns at once on true, so other grid notices have no effect.
            ListSelectionChanged(panel, s, item != vsgRowChanged);
        };
    }
    // Recent files have a double click of their own because a file's path may go into the file
    // name box instead of being opened as a folder.
    panel->sgRecFiles->OnDblClick = [panel](TObject* s) { RecentFilesDblClick(panel, s); };
    for (TVStringGrid* grid : {panel->sgRecDirs, panel->sgPlaces, panel->sgFound})
        grid->OnDblClick = [panel](TObject* s) { ListDblClick(panel, s); };
    panel->sg1->OnKeyDown = [panel](TObject* s, WORD& key, TShiftState shift) {
        ListKeyDown(panel, s, key, shift);
    };
}

void SetListFont(TCanvas* canvas, bool plain, bool selected)
{
    canvas->Font->Name = "Tahoma";
    canvas->Font->Size = 8;
    // Starts from the font's present style and touches bold alone, so any other style bits
    // survive.
    TFontStyles style = canvas->Font->Style;
    if (plain)
        style >> fsBold;
    else
        style << fsBold;
    canvas->Font->Style = style;
    canvas->Font->Color = selected ? clWhite : plain ? plainListColor : boldListColor;
}

// "D:\Work" with the filter "*.txt" counts; the same path without a filter does not, nor does
// "\\server\share" with one. A null item gives false.
bool IsFileBookmark(vOneDir* item)
{
    vFoldPlace* place = item ? AsBookmark(item) : nullptr;
    return place && !StartsWithTwoBackslashes(place->path) && !place->filter.IsEmpty();
}

// Null for a row outside the grid, for instance -1, and for a cell without an object. The cast
// checks nothing, so these grids may hold only vOneDir objects in column 0; the dynamic_cast in
// AsBookmark relies on it.
vOneDir* RowItem(TStringGrid* grid, int32_t row)
{
    if (!grid || row < 0 || row >= grid->RowCount)
        return nullptr;
    // The grids keep the lists' items as their objects.
    return reinterpret_cast<vOneDir*>(grid->GetCellObject(0, row));
}

// Builds the path that opening an item uses. Search results are first placed below searchRoot; a
// null item gives an empty path, which OpenPathWithShell ignores.
WideString TfrmA::GetItemPath(vOneDir* item, bool fromSearch)
{
    if (!item)
        return WideString();
    WideString path = ItemDir(item);
    if (fromSearch)
        path = BelowSearchRoot(this, path);
    if (vFoldPlace* place = AsBookmark(item)) {
        // Removing and adding the backslash leaves exactly one: "D:\Work\" with "*.txt" gives
        // "D:\Work\*.txt", and without a filter "D:\Work\". A path that begins with two
        // backslashes and has a filter is returned unchanged, without the filter.
        if (place->filter.IsEmpty() || !StartsWithTwoBackslashes(path))
            path = ExcludeTrailingBackslashW(path) + WideString(u"\\") + WideString(place->filter);
    }
    return path;
}

AnsiString ListRowText(TfrmA* panel, TVStringGrid* grid, TCanvas* canvas, int32_t row, int32_t cellWidth)
{
    // The font comes first because the widths measured below depend on it. The colour set here is
    // provisional; ListDrawCell sets it again for selected rows.
    SetListFont(canvas, true, false);
    vOneDir* item = RowItem(grid, row);
    if (IsBookmarkList(panel, grid)) {
        vFoldPlace* place = AsBookmark(item);
        return place ? place->caption : grid->GetCell(0, row);
    }
    const bool found = grid == panel->sgFound;
    WideString folder;
    WideString name;
    if (found && !item) {
        name = WideString(grid->GetCell(0, row));
    } else {
        // A search result takes its path from its object, the other lists from the cell text. The
        // branch above has already dealt with a result without an object, so item is not null
        // where it is used.
        const WideString path =
            ExcludeTrailingBackslashW(found ? item->GetDir() : WideString(grid->GetCell(0, row)));
        folder = ExcludeTrailingBackslashW(ExtractFilePathW(path));
        name = ExtractFileNameW(path);
    }
    // Stripping the backslash turned a drive's root into a bare "C:"; it gets its backslash back
    // here, and the joining step below sees it and adds no second one.
    if (!folder.IsEmpty() && folder.str().back() == u':')
        folder += WideString(u"\\");
    // A path without a last part, such as a drive root, shows its folder as the name, so the row
    // is not blank.
    if (name.IsEmpty()) {
        name = folder;
        folder = WideString();
    }
    const AnsiString shortName(name);
    // The scroll bar is taken to show when the rows are higher than the grid: 30 rows of 18 pixels
    // make 540, which in a grid 400 high reserves 16. The 64-bit product cannot overflow on long
    // lists.
    const int64_t reserve =
        int64_t(grid->RowCount) * grid->DefaultRowHeight > grid->Height ? scrollBarReserve : 0;
    const int64_t room = int64_t(grid->Width) - rowTextMargin - reserve;
    // At a width of 300 with a scroll bar, 300 - 36 - 16 leaves 248 pixels. A name wider than that
    // is shown without its folder, just as in a narrow grid, and is not shortened here.
    if (grid->Width < narrowListWidth || room < canvas->TextWidth(shortName)) {
        if (found && !folder.IsEmpty())
            return AnsiString("..\\") + shortName;
        return shortName;
    }
    WideString whole = name;
    if (!folder.IsEmpty())
        whole = folder.str().back() == u'\\' ? folder + name : folder + WideString(u"\\") + name;
    return MinimizeName(
        AnsiString(whole), [canvas](const AnsiString& text) { return canvas->TextWidth(text); }, cellWidth);
}

void ListDrawCell(TfrmA* panel, TObject* Sender, int, int ARow, const TRect& Rect, TGridDrawState State)
{
    auto* grid = dynamic_cast<TVStringGrid*>(Sender);
    if (!grid)
        return;
    TCanvas* canvas = grid->Canvas;
    // Rows 32 pixels high get their text 8 pixels lower; at any other height it starts at the
    // cell's top.
    const int32_t vOffset = grid->DefaultRowHeight == 32 ? 8 : 0;
    canvas->FillRect(Rect);
    const AnsiString text = ListRowText(panel, grid, canvas, ARow, Rect.Width());
    // Must follow ListRowText, which leaves the canvas with the colour of an unselected row.
    SetListFont(canvas, true, State.Contains(gdSelected));
    const int32_t indent = IsBookmarkList(panel, grid) ? 2 : 1;
    // Transparent mode keeps the text from painting a background box over the filled row. The
    // former mode is put back for whatever is drawn next on this canvas.
    const int oldMode = SetBkMode(canvas->Handle, TRANSPARENT);
    canvas->TextOutA(Rect.left + indent, Rect.top + vOffset, text);
    SetBkMode(canvas->Handle, oldMode);
}

// Runs the key through a series of tests, not a single choice. A step that has used up the key
// sets it to 0 so that later tests and the grid ignore it; the order of the steps therefore
// matters.
void ListKeyDown(TfrmA* panel, TObject* Sender, WORD& Key, TShiftState Shift)
{
    auto* grid = dynamic_cast<TVStringGrid*>(Sender);
    if (!grid)
        return;
    const TShiftState keys = Modifiers(Shift);
    vFoldDialog* record = panel->GetDialogRecord();
    // Up on the first search result moves the focus back to the search mask, as there is no row
    // above to go to.
    if (Key == keyUp && grid == panel->sgFound && grid->Row == 0)
        FocusIfVisible(panel->edFindMask, panel);
    if (Key == keyF10 || Key == keyTab) {
        if (record)
            FocusFileNameBox(*record);
        // Cleared even when there is no record, so Tab and F10 never reach the grid from here.
        Key = 0;
    }
    if (Key == keyEscape) {
        if (panel->dropDownFromGroupBar)
            ShowPlacesDropDown(panel, false);
        else
            CloseDialogFromPanel(panel);
    }
    if (Key == keyF2)
        StartRenaming(panel, grid);
    // Worked out before any step can clear Key. The modifiers must be Ctrl alone, so Ctrl+Shift+Up
    // moves no item.
    const bool moveKey = keys == TShiftState{ssCtrl} && (Key == keyUp || Key == keyDown);
    if (Key == keyEnter || moveKey) {
        // The active page's list is the usual target; the group bar and the drop-down are not page
        // lists, so they replace it with themselves.
        SetPopupTargetToActivePage(panel);
        if (IsGroupBarOrDropDown(panel, grid))
            panel->popmOnObjects->PopupComponent = grid;
    }
    if (Key == keyEnter)
        EnterKey(panel, grid, Key, keys);
    // Read only after Enter has been handled, since that may just have ended a rename. While a
    // cell is being edited, arrows, letters and Delete belong to its text.
    const bool editing = IsEditing(grid);
    if (!editing && (Key == keyLeft || Key == keyRight))
        ShowPlacesDropDown(panel, panel->dropDownFromGroupBar);
    if (!editing && IsJumpKey(Key, keys)) {
        JumpToFirstLetter(panel, grid, Key, keys);
        return;
    }
    if (moveKey) {
        panel->popmOnObjects->PopupComponent = grid;
        MoveItemCommand(panel, Key == keyUp);
        Key = 0; // the row follows the item already
    }
    if (Key == keyDelete && !editing && grid != panel->sgFound)
        DeleteSelectedRows(panel, grid);
}

// Asks first, then deletes, refreshes the lists and saves. Search results are refused here as well
// as in ListKeyDown, because the function can be called directly.
void DeleteSelectedRows(TfrmA* panel, TVStringGrid* grid)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record || !grid || grid == panel->sgFound)
        return;
    const auto [top, bottom] = SelectedRows(grid);
    if (top > bottom)
        return;
    SharedBlock* view = GetProcessView();
    AnsiString question = GetInterfaceText(view, deleteQuestionText);
    const AnsiString current = grid->GetCell(0, grid->Row);
    // Groups and drop-down places are named in the question after the current row, giving text 36,
    // 'Work', text 37 and " ?". Other lists, and rows with an empty cell, get the plain question.
    if (IsGroupBarOrDropDown(panel, grid) && !current.IsEmpty())
        question = GetInterfaceText(view, deleteNamedBeforeText) + " '" + current + "' " +
                   GetInterfaceText(view, deleteNamedAfterText) + " ?";
    if (!ListsSystemSeam.Current().AskYesNo(question, AnsiString()))
        return;
    const bool fromDropDown = grid == DropDownGrid(record);
    DeleteRows(panel, *record, grid, top, bottom);
    // The cursor goes to the first deleted index, held to the last row: top 4 in a grid of 4 rows
    // gives 3.
    grid->Row = std::min<int32_t>(top, grid->RowCount - 1);
    RefreshPanelLists(*record);
    if (fromDropDown)
        ShowPlacesDropDown(panel, true);
    panel->SaveBookmarksAfterChange(true, true);
}

void ListDblClick(TfrmA* panel, TObject* Sender)
{
    auto* grid = dynamic_cast<TVStringGrid*>(Sender);
    vFoldDialog* record = panel->GetDialogRecord();
    vOneDir* item = grid ? RowItem(grid, grid->Row) : nullptr;
    if (!item || !record)
        return;
    // Room for 15 characters is enough: a longer class name is cut off, but still cannot equal the
    // six characters of "#32770", the window class of standard Windows dialogs.
    wchar_t className[16] = {};
    GetClassNameW(reinterpret_cast<HWND>(panel->dialogWindow), className, 16);
    const bool isDialog = std::wstring(className) == L"#32770";
    const bool isFile = grid == panel->sgRecFiles || grid == panel->sgFound ||
                        (IsBookmarkList(panel, grid) && IsFileBookmark(item));
    OpenPathWithShell(panel, panel->GetItemPath(item, grid == panel->sgFound), false, isFile);
    // In any other kind of window the work ends with opening the path: no view state is applied
    // and the focus is not moved.
    if (!isDialog)
        return;
    vFoldPlace* place = AsBookmark(item);
    // A bookmark also brings its view state, which needs a shell browser from the dialog; without
    // one the folder is opened and its view left as it is.
    if (record->dialogKind != dkExplorer && place) {
        InterfaceRef<IShellBrowser> browser = QueryShellBrowser(record->window);
        if (browser)
            ApplyDialogViewState(*place, browser.get(), GetDialogCurrentFolder(*record));
    }
    FocusAfterOpen(panel);
}

void RecentFilesDblClick(TfrmA* panel, TObject* Sender)
{
    auto* grid = dynamic_cast<TStringGrid*>(Sender);
    vFoldDialog* record = panel->GetDialogRecord();
    if (!grid || !record)
        return;
    vOneDir* item = RowItem(grid, grid->Row);
    const WideString text = item ? item->name : WideString(grid->GetCell(0, grid->Row));
    if (text.IsEmpty())
        return;
    // Without a shell browser the file is handed to GoToFolder. Otherwise its path goes into the
    // file name box, provided that CheckTargetPath accepts it.
    if (!QueryShellBrowser(record->window)) {
        GoToFolder(*record, text, true, false);
        return;
    }
    if (CheckTargetPath(text, true, panel))
        PutTextIntoFileNameBox(record->window, text, AnsiString(), false);
}

void ListMouseDown(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    auto* grid = dynamic_cast<TVStringGrid*>(Sender);
    if (!grid)
        return;
    panel->ctrlAtMouseDown = Shift.Contains(ssCtrl) ? 1 : 0;
    // Ctrl with the left button may start a drag out of the panel, so the grid's own handling of
    // mouse moves is held off; ListMouseMove lifts this when the drag is over.
    if (Button == mbLeft && Shift.Contains(ssCtrl))
        grid->skipGridMouseMove = 1;
    if (Button != mbRight)
        return;
    int col = -1;
    int row = -1;
    grid->MouseToCell(X, Y, col, row);
    if (row < 0)
        return;
    // A right click inside the selection keeps it, so a menu can act on several rows. With rows 2
    // to 4 selected, clicking 3 changes nothing, while clicking 6 moves to row 6.
    const auto [top, bottom] = SelectedRows(grid);
    if (row < top || row > bottom)
        grid->Row = row;
}

void CollectDragOutPaths(TfrmA* panel, TVStringGrid* grid, FOBJLIST<WideString>& paths)
{
    const auto [top, bottom] = SelectedRows(grid);
    for (int32_t row = top; row <= bottom; ++row) {
        vOneDir* item = RowItem(grid, row);
        if (!item)
            continue;
        // Uses the plain path and not GetItemPath, so a bookmark with a filter is dragged as its
        // folder, without the filter.
        WideString path = ItemDir(item);
        if (grid == panel->sgFound)
            path = BelowSearchRoot(panel, path);
        // Takes off repeated backslashes too, so "D:\Work\\" ends as "D:\Work". The length test
        // keeps a lone backslash from becoming an empty path.
        while (path.Length() > 1 && path.str().back() == u'\\')
            path = ExcludeTrailingBackslashW(path);
        // The list gets a heap copy, which outlives both this local variable and the row's item.
        paths.Add(new WideString(path));
    }
}

void ListMouseMove(TfrmA* panel, TObject* Sender, TShiftState Shift, int, int)
{
    auto* grid = dynamic_cast<TVStringGrid*>(Sender);
    // Ctrl and the left button must both be down. The dragOutActive test blocks re-entry: the drag
    // runs its own message loop, so further mouse moves can arrive before the first call returns.
    if (!grid || panel->dragOutActive || !Shift.Contains(ssLeft) || !Shift.Contains(ssCtrl))
        return;
    FOBJLIST<WideString> paths;
    CollectDragOutPaths(panel, grid, paths);
    if (paths.Count == 0)
        return;
    panel->dragOutActive = 1;
    const bool wasEnabled = grid->Enabled;
    grid->Enabled = false;
    // OLE is let go only when this call took it: a thread in another apartment mode is left alone.
    const HRESULT init = OleInitialize(nullptr);
    // S_FALSE, for a thread where OLE is already initialised, also counts as success and needs its
    // matching OleUninitialize. On failure no drag is started, but the state below is still
    // restored.
    if (SUCCEEDED(init)) {
        ListsSystemSeam.Current().DragFilesOut(paths);
        OleUninitialize();
    }
    panel->dragOutTime = PanelClockNow();
    // Restores the former state instead of simply enabling, so a grid that was disabled before
    // stays so.
    grid->Enabled = wasEnabled;
    // The release ended the drag inside the system's loop: the grid never saw it.
    grid->skipGridMouseMove = 0;
    panel->dragOutActive = 0;
}

void ListSelectionChanged(TfrmA* panel, TObject* Sender, bool flag)
{
    vFoldDialog* record = panel->GetDialogRecord();
    auto* grid = dynamic_cast<TVStringGrid*>(Sender);
    if (flag || !record || !grid)
        return;
    vOneDir* item = RowItem(grid, grid->Row);
    // Stays empty for a row without an object, and ShowPathInfo is still called, so the strip does
    // not go on showing the previous row's path.
    WideString path;
    if (item) {
        path = ItemDir(item);
        if (grid == panel->sgFound)
            path = BelowSearchRoot(panel, path);
    }
    if (record->infoPanel)
        ShowPathInfo(record->infoPanel, path);
    if (grid == panel->sg1)
        GroupBarRowChanged(panel, grid);
    if (grid == panel->sgPlaces) {
        if (vFoldPlace* place = AsBookmark(item))
            ShowPlaceInEditor(panel, place);
        // Follows the selected row even when it holds no bookmark, whereas the editor above
        // changes only for a bookmark.
        panel->placeInsertPosition = grid->Row;
    }
}

void OpenPathWithShell(TfrmA* panel, const WideString& path, bool inExternalWindow, bool isFile)
{
    if (path.IsEmpty())
        return;
    if (!inExternalWindow) {
        if (vFoldDialog* record = panel->GetDialogRecord())
            GoToFolder(*record, path, isFile, false);
        return;
    }
    // A pattern cannot be opened as a file, so its folder is opened instead: "D:\Work\*.txt"
    // becomes "D:\Work\". The quotes added afterwards keep a path with spaces in one piece.
    WideString target = path;
    if (isFile && path.str().find_first_of(u"*?") != std::u16string::npos)
        target = ExtractFilePathW(path);
    target = WideString(u"\"") + target + WideString(u"\"");
    HWND owner = panel->HandleAllocated() ? HWND(panel->Handle) : nullptr;
    const auto result = reinterpret_cast<intptr_t>(
        ShellExecuteW(owner, L"open", target.c_bstr(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with values above 32, so 33 is the first good one. The warning
    // shows the path as it was passed in, not the quoted target.
    if (result < 33)
        ListsSystemSeam.Current().Warn(AnsiString("Can`t open ") + AnsiString(path), AnsiString());
}

// Leaves the target null when none of the four pages is active, so users of PopupComponent must
// allow for null.
void SetPopupTargetToActivePage(TfrmA* panel)
{
    TTabSheet* page = panel->pcPages->ActivePage;
    TComponent* target = nullptr;
    if (page == panel->tsFiles)
        target = panel->sgRecFiles;
    else if (page == panel->tsFolders)
        target = panel->sgRecDirs;
    else if (page == panel->tsPlaces)
        target = panel->sgPlaces;
    else if (page == panel->tsFindPage)
        target = panel->sgFound;
    panel->popmOnObjects->PopupComponent = target;
}

void RefreshSelectionInfo(TfrmA* panel)
{
    SetPopupTargetToActivePage(panel);
    vFoldDialog* record = panel->GetDialogRecord();
    // A visible drop-down takes precedence over the page's list, so the information shown is that
    // of its selected row.
    if (record && record->places && record->places->Visible)
        panel->popmOnObjects->PopupComponent = record->places->sg;
    if (TComponent* target = panel->popmOnObjects->PopupComponent)
        ListSelectionChanged(panel, target, false);
}

void ShowPlacesDropDown(TfrmA* panel, bool show)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record || !record->places)
        return;
    TfrmPlaces* places = record->places;
    // A group without places turns a request to show into one to hide, so an empty window never
    // appears. The item menus are closed either way.
    if (PlacesRowCount(places) == 0)
        show = false;
    HideIfVisible(panel->itemMenu);
    HideIfVisible(places->itemMenu);
    if (!show) {
        HideIfVisible(places);
        return;
    }
    // The list opens beside the active group's row; without an owner, row 0 is used.
    const int32_t active = record->owner ? record->owner->activeGroup : 0;
    const TRect cell = panel->sg1->CellRect(0, active);
    const TPoint p = panel->sg1->ClientToScreen(TPoint{panel->groupBarWidth + 1, cell.top});
    int32_t x = p.x;
    vDKCore* core = PanelSettings(panel);
    // For the left side the x is counted back over the group bar and passed negated: with the
    // bar's left edge at 500 and a width of 100, p.x is 601, 601 - 100 - 3 gives 498, and -498 is
    // passed.
    if (core && core->subMenuAtLeft)
        x = -(p.x - panel->groupBarWidth - 3);
    ShowPlacesList(places, x, p.y - 1, true, panel->Top + panel->Height);
}

// True from two places up; an empty group, a single place or a missing drop-down gives false.
bool IsPlacesDropDownLong(TfrmA* panel)
{
    vFoldDialog* record = panel->GetDialogRecord();
    return record && record->places && PlacesRowCount(record->places) > 1;
}
