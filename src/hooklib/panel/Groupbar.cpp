/*
 * Draws the rows of the group bar and of the drop-down beside it, and turns mouse presses,
 * in-place renaming, the place editor, dropped folders and menu commands into changes of the
 * bookmark tree. A change is handed over as a closure that looks its group and place up again by
 * index and caption in the root it is given; the lists are then refreshed and
 * SaveBookmarksAfterChange stores the result. Press, move and release share pressX, pressY,
 * pressedRow and the grid's insertion mark. The adding methods take their input from panel fields
 * and editor boxes, so a caller fills those first. BindGroupBarHandlers ties the controls to it
 * all.
 */
#include "hooklib/panel/Groupbar.h"

#include "hooklib/Attach.h"
#include "hooklib/Bookmarks.h"
#include "hooklib/Dialogstate.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/panel/Categories.h"
#include "hooklib/panel/Companions.h"
#include "hooklib/panel/Editorkeys.h"
#include "hooklib/panel/Explorermirror.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panellists.h"
#include "hooklib/panel/Panelmenu.h"
#include "hooklib/panel/Panelsetup.h"

#include "kelmlib/base/Usefullib.h"

#include "classlib/core/SysUtils.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// A press and a release closer than this in both directions is a click; farther in either, a drag.
constexpr int clickDistance = 5;
// Also the distance a caption is shifted for the image: text starts at x 2 without an image and at
// x 18 with one.
constexpr int groupImageSize = 16;

// Null for missing settings or an index outside the groups, so callers can pass a hover row of -1,
// or row 0 of a bar without groups, unchecked.
vFoldPlace* GroupOf(vDKCore* settings, int32_t index)
{
    if (!settings || index < 0 || index >= settings->rootPlace.subPlaces.Count)
        return nullptr;
    return settings->rootPlace.subPlaces.GetAt(index);
}

// Compares addresses and does not read through item, so GroupBarSetEditText can ask about a group
// that may be gone. Gives -1 when the list does not hold that very object, even if it holds one
// with the same caption.
int32_t IndexIn(FOBJLIST<vFoldPlace>& list, const vFoldPlace* item)
{
    int32_t i = 0;
    for (auto* n = list.Head; n; n = n->Next, ++i)
        if (n->Item == item)
            return i;
    return -1;
}

// The group the panel shows: the application record's active group, or the group bar's row.
int32_t ActiveGroupIndex(TfrmA* panel, vFoldDialog* record)
{
    return record && record->owner ? record->owner->activeGroup : int32_t(panel->sg1->Row);
}

// Where a change finds its group again: by index and caption.
struct GroupKey {
    // An index of -1 stands for no group.
    int32_t index = -1;
    AnsiString caption;

    vFoldPlace* Find(vFoldPlace& root) const { return FindChildAt(root.subPlaces, index, caption); }
};

// An index without a group leaves the key at -1 with an empty caption, which MoveItemCommand tests
// before it changes anything. The caption is taken by value now, as the closure that uses the key
// works on the root it is handed and not on this pointer.
GroupKey KeyOf(vDKCore* settings, int32_t index)
{
    GroupKey key;
    if (vFoldPlace* group = GroupOf(settings, index)) {
        key.index = index;
        key.caption = group->caption;
    }
    return key;
}

// Null when the row has no item, or an item that is no bookmark, such as a plain recent entry.
vFoldPlace* PlaceOfRow(TStringGrid* grid, int32_t row)
{
    return dynamic_cast<vFoldPlace*>(RowItem(grid, row));
}

// Gives -1 for a point outside the cells; ValidRow turns that away and SetHoverRow takes it as "no
// row".
int RowAt(TStringGrid* grid, int x, int y)
{
    int col = -1, row = -1;
    grid->MouseToCell(x, y, col, row);
    return row;
}

bool ValidRow(TStringGrid* grid, int row)
{
    return row >= 0 && row < grid->RowCount;
}

// Repaints just the row that loses the highlight and the one that gains it; moves within one row
// return early and paint nothing. The old row is checked against the row count as well, since the
// grid may have shrunk since it was hovered.
void SetHoverRow(TVStringGrid* grid, int row)
{
    if (grid->hoverRow == row)
        return;
    if (ValidRow(grid, grid->hoverRow))
        grid->DoInvalidateCell(0, grid->hoverRow);
    grid->hoverRow = row;
    if (ValidRow(grid, row))
        grid->DoInvalidateCell(0, row);
}

void ClearMarkedCell(TVStringGrid* grid)
{
    grid->mouseHotInsertDrawCellX = -1;
    grid->mouseHotInsertDrawCellY = -1;
}

bool IsPanelOpen(TfrmA* panel)
{
    return bool(panel->sbOpClose->Down);
}

// The drop-down whose grid this is; null for the panel's own grids.
TfrmPlaces* DropDownOf(TVStringGrid* grid)
{
    return grid ? dynamic_cast<TfrmPlaces*>(grid->GetOwner()) : nullptr;
}

TfrmPlaces* DropDown(TfrmA* panel)
{
    vFoldDialog* record = panel->GetDialogRecord();
    return record ? record->places : nullptr;
}

// The grid the item menu was opened on, from which the item commands take their target; null when
// it was opened on another kind of control.
TVStringGrid* PopupTarget(TfrmA* panel)
{
    return dynamic_cast<TVStringGrid*>(panel->popmOnObjects->PopupComponent);
}

// The last component of a path, without a trailing backslash; with extension (or, asked, without).
WideString LastComponent(const WideString& path, bool withoutExtension)
{
    std::u16string p = path.str();
    // All trailing backslashes go first, otherwise "D:\Work\" would have an empty last component.
    while (!p.empty() && p.back() == u'\\')
        p.pop_back();
    // The colon counts as a separator, so "C:\" becomes "C:" and then an empty name.
    // DropFilesOnBookmarks falls back to the whole path for the place's caption then.
    const size_t slash = p.find_last_of(u"\\/:");
    std::u16string leaf = slash == std::u16string::npos ? p : p.substr(slash + 1);
    if (withoutExtension) {
        const size_t dot = leaf.find_last_of(u'.');
        // A dot in front is part of the name: "notes.old" is cut to "notes", while ".config" stays
        // whole instead of becoming empty.
        if (dot != std::u16string::npos && dot > 0)
            leaf.resize(dot);
    }
    return WideString(leaf);
}

DWORD Attributes(const WideString& path)
{
    // An empty path is reported as not existing without asking the system.
    return path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_bstr());
}

// The folder that dropped paths give: the last existing folder, or the folder (with its trailing
// backslash) of the last existing file; empty when none exists.
WideString DroppedFolder(const std::vector<WideString>& paths)
{
    WideString candidate;
    // Later paths override earlier ones, and those that do not exist are skipped: "D:\a" (a
    // folder) followed by "D:\b\c.txt" (a file) gives "D:\b\".
    for (const WideString& path : paths) {
        const DWORD attributes = Attributes(path);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            continue;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            candidate = path;
        } else {
            const std::u16string& p = path.str();
            // The backslash is kept in the cut, so a file in a drive's root gives "C:\" and not
            // "C:", which Windows reads as the current folder of that drive.
            const size_t slash = p.find_last_of(u'\\');
            if (slash != std::u16string::npos)
                candidate = WideString(p.substr(0, slash + 1));
        }
    }
    return candidate;
}

// A channel-wise difference, kept at zero.
TColor Darker(TColor color, uint32_t amount)
{
    const uint32_t c = uint32_t(color);
    uint32_t out = 0;
    // Channels are handled one at a time so that a borrow cannot run into the next: 0x102030 less
    // 0x151515 gives 0x000B1B. The top byte is dropped, so the colour has to be a plain RGB value
    // and not a system colour constant.
    for (int shift = 0; shift < 24; shift += 8) {
        const int channel = int((c >> shift) & 0xFF) - int((amount >> shift) & 0xFF);
        out |= uint32_t(std::max(channel, 0)) << shift;
    }
    return TColor(out);
}

// The place the editor describes, over the fields of the place (which keeps its other fields).
struct EditedPlace {
    // Held by value, so a change closure can carry the whole set and apply it without going back
    // to the editor's boxes.
    AnsiString filter;
    int32_t listType = ViewModeKeep;
    int32_t lastFocusIndex = 0;
    AnsiString caption;
    WideString path;

    void ApplyTo(vFoldPlace& place) const
    {
        place.filter = filter;
        place.listType = listType;
        place.lastFocusIndex = lastFocusIndex;
        place.caption = caption;
        place.path = path;
    }
};

EditedPlace ReadPlaceEditor(TfrmA* panel)
{
    EditedPlace edited;
    edited.filter = CleanBookmarkText(panel->edPlaceFilter->Text);
    const int listIndex = panel->cbListType->ItemIndex;
    // An index outside the eight entries, such as -1 when nothing is selected, takes the first
    // entry of the map.
    edited.listType = panel->listTypeMap[listIndex >= 0 && listIndex < 8 ? listIndex : 0];
    // StrToInt throws on text that is no number; an empty box or a half-typed value must not keep
    // the place from being stored.
    try {
        edited.lastFocusIndex = StrToInt(panel->edPlaceItemIndex->Text);
    } catch (...) {
        edited.lastFocusIndex = 0; // not a number
    }
    edited.caption = CleanBookmarkText(panel->edPlaceName->Text);
    if (edited.caption.IsEmpty())
        edited.caption = "Place ";
    // The wide path put into the editor, unless the user typed another.
    const AnsiString typed = panel->edPlacePath->Text;
    // The comparison is made in ANSI because that is how the path was put into the box. If it
    // still matches, the remembered wide path is used, which keeps characters the code page cannot
    // show.
    edited.path =
        typed == AnsiString(panel->editorWidePath) ? panel->editorWidePath : panel->edPlacePath->GetTextW();
    return edited;
}

// The item menu that belongs to the grid: the panel's for the group bar, the drop-down's for its grid
// (made when it is to be shown, null before).
TfrmMenu* ItemMenuFor(TfrmA* panel, TVStringGrid* grid, bool make)
{
    // Drawing asks with make false, so painting a row does not create a menu; the right press asks
    // with make true.
    if (TfrmPlaces* places = DropDownOf(grid))
        return make ? DropDownItemMenu(places) : places->itemMenu;
    return panel->itemMenu;
}

bool ItemMenuShown(TfrmMenu* menu)
{
    return menu && menu->Visible;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Saving

void TfrmA::SaveBookmarksAfterChange(bool refreshFavorites, bool refreshSendTo)
{
    vFoldDialog* record = GetDialogRecord();
    vDKCore* settings = PanelSettings(this);
    if (!record || !settings)
        return;
    // Read from the bar before the lists are refreshed below, so what is saved is the position the
    // user left.
    settings->groupBarTopRow = sg1->TopRow;
    settings->groupBarRow = sg1->Row;
    SaveCategoryInForce(this); // a change that could not be saved is undone, and the user told
    // A save that found the file changed by another panel rebuilt the tree: no row keeps an old item.
    RefreshPanelLists(*record);
    if (refreshFavorites && refreshSendTo) {
        // Owed from now on, whatever becomes of this program; the launcher is asked at the close.
        shellLinksRefreshPending = 1;
        RecordMirrorRebuildOwed();
        return;
    }
    // Reached with at most one of the flags set. Reordering passes neither; with both set the work
    // has been recorded as owed above instead of being done here.
    RebuildExplorerMirrors(this, refreshFavorites, refreshSendTo);
}

// True when the change was made, and the caller goes on to save. On false the user has already
// been told, so callers return or skip the save without a message of their own.
bool ChangePanelBookmarks(TfrmA* panel, vDKCore& settings, const BookmarkChange& change)
{
    if (ChangeBookmarks(settings, change))
        return true;
    vFoldDialog* record = panel->GetDialogRecord();
    WarnMessageQL(
        BookmarkChangeRefusedMessage(record && record->owner ? record->owner->catName : AnsiString()),
        AnsiString());
    return false;
}

// ---------------------------------------------------------------------------------------------
// The group bar

vFoldPlace* GetGroupAt(TfrmA* panel, bool useHoverRow)
{
    // The hover row is -1 while the pointer is over no row, which gives null.
    return GroupOf(PanelSettings(panel), useHoverRow ? panel->sg1->hoverRow : int32_t(panel->sg1->Row));
}

// Null means the row is drawn without an image: for an index outside the library (-1 is what a
// group without an image carries), a picture that holds nothing, or a bitmap of no width.
TBitmap* GroupImage(TfrmA* panel, int32_t index)
{
    if (index < 0 || index >= panel->imageLibrary.Count)
        return nullptr;
    vOneImage* image = panel->imageLibrary.GetAt(index);
    // Images are loaded when a row first needs them, which happens during painting.
    if (!image->loaded)
        SetImageFileName(*image, image->name, true);
    // Graphic is tested first, so the bitmap is asked for only when the picture holds something.
    TBitmap* bitmap = image->picture->Graphic ? static_cast<TBitmap*>(image->picture->Bitmap) : nullptr;
    return bitmap && bitmap->Width > 0 ? bitmap : nullptr;
}

// Composes the cell in an off-screen buffer and copies it over in one BitBlt, so no half-drawn row
// shows. The order matters: background and frame, then image and caption, then the insertion mark
// on top. The same code serves the bar and the drop-down; onBar picks the buffer, the kind of
// bookmark and the text rules.
void GroupBarDrawCell(TfrmA* panel, TObject* Sender, int, int ARow, const TRect& Rect, TGridDrawState State)
{
    auto* grid = dynamic_cast<TVStringGrid*>(Sender);
    if (!grid || Rect.Width() <= 0 || Rect.Height() <= 0)
        return;
    const bool onBar = grid == panel->sg1;
    TBitmap* buffer = (onBar ? panel->groupBarBuffer : panel->dropDownBuffer)->Bitmap;
    // Rows of the drop-down are drawn one pixel narrower, leaving the last column as the grid has
    // it.
    const int w = Rect.Width() - (onBar ? 0 : 1);
    const int h = Rect.Height();
    if (w <= 0)
        return;
    // The buffer is sized with its grid; one that is not yet (a first paint) grows here.
    if (buffer->Width < w || buffer->Height < h)
        buffer->SetSize(std::max(int(buffer->Width), w), std::max(int(buffer->Height), h));

    // Which look the row takes.
    bool hot = ARow == grid->hoverRow;
    bool selected = State.Contains(gdSelected);
    const int insertion = grid->InsertionLinePos;
    // An insertion position of 0 or more is a line between rows, -4 a mark on a row itself. While
    // either shows, hover and selection are suppressed so that only the drop target stands out.
    const bool dragging = insertion >= 0 || insertion == -4;
    if (dragging)
        hot = selected = false;
    // The selected row gets the highlight too, in a darker shade; under the pointer the next test
    // takes the shade back to that of a hovered row.
    if (selected)
        hot = true;
    if (ARow == grid->hoverRow)
        selected = false;
    // While the item menu is open, the pointer no longer decides: the grid's current row alone is
    // marked, in the selected look, so the user sees which item the menu acts on.
    if (ItemMenuShown(ItemMenuFor(panel, grid, false)))
        hot = selected = ARow == grid->Row;

    const TColor base = panel->pnlCfg->BkColor;
    TColor background = clWhite;
    // With a base of 0xF0F0F0 a hovered row is filled with 0xF0F0F0 and framed in 0xC0C0C0, and a
    // selected one is filled with 0xDBDBDB.
    if (hot)
        background = selected ? Darker(base, 0x151515) : base;
    TCanvas* canvas = buffer->Canvas;
    canvas->Brush->Style = bsSolid;
    canvas->Brush->Color = background;
    canvas->FillRect(TRect(0, 0, w, h));
    if (hot) {
        canvas->Brush->Color = selected ? TColor(GetSelectedColor2(uint32_t(background), 16, 16, 16))
                                        : Darker(background, 0x303030);
        // The brush is made for each framed row and has to be deleted again at once, or every
        // paint would use up a GDI handle.
        const HBRUSH frame = CreateSolidBrush(COLORREF(canvas->Brush->Color));
        RECT r{0, 0, w, h};
        FrameRect(canvas->Handle, &r, frame);
        DeleteObject(frame);
    }

    // The row's bookmark: a group on the bar, a place on the drop-down.
    vFoldPlace* bookmark = onBar ? GroupOf(PanelSettings(panel), ARow) : PlaceOfRow(grid, ARow);
    canvas->Font->Assign(grid->Font);
    TFontStyles style;
    TColor textColor = clBlack;
    if (onBar && bookmark) {
        // The caption tells how a group will behave: grey for an empty one, plain for a single
        // place (a click opens it directly), bold for two or more (a click shows the list).
        const int32_t places = bookmark->subPlaces.Count;
        if (places == 0)
            textColor = TColor(0x808080);
        if (places > 1)
            style << fsBold;
    }
    canvas->Font->Style = style;
    canvas->Font->Color = textColor;
    // A drop-down row without a bookmark shows the grid's own cell text, as the bar's rows do.
    AnsiString text = onBar || !bookmark ? grid->GetCell(0, ARow) : bookmark->caption;
    int textX = 2;
    if (TBitmap* image = bookmark ? GroupImage(panel, bookmark->imageIndex) : nullptr) {
        canvas->Draw(1, 1, image);
        textX += groupImageSize;
        // With the panel open on any page but the settings, a row with an image keeps only the
        // first two characters of its caption: "Music" becomes "Mu.". Captions of one or two
        // characters stay, as cutting would save nothing.
        const bool narrow = IsPanelOpen(panel) && panel->pcPages->ActivePage != panel->tsSettings;
        if (narrow && text.Length() >= 3)
            text = AnsiString(text.str().substr(0, 2)) + ".";
    }
    // Taller drop-down rows centre the text, taking it as 16 pixels high: a row of 24 puts it at y
    // 4.
    const int textY = !onBar && grid->DefaultRowHeight > 16 ? h / 2 - 8 : 2;
    SetBkMode(canvas->Handle, TRANSPARENT);
    canvas->TextOutA(textX, textY, text);

    // Where a dragged row would go.
    if (dragging) {
        // 1 is a line on the row's upper edge, 2 one on the lower edge and 3 a bar down the left
        // side. Between two rows each draws one pixel on its own side; the first row's top and the
        // last row's bottom have no neighbour, so those lines are two pixels thick.
        const int mark = grid->CheckNeedInsertionLine(ARow);
        canvas->Brush->Color = TColor(GetSelectedColor2(uint32_t(base), 48, 48, 48));
        if (mark == 3)
            canvas->FillRect(TRect(0, 0, 4, h));
        else if (mark == 1)
            canvas->FillRect(ARow == 0 ? TRect(0, 1, w, 3) : TRect(0, 0, w, 1));
        else if (mark == 2)
            canvas->FillRect(ARow == grid->RowCount - 1 ? TRect(0, h - 2, w, h) : TRect(0, h - 1, w, h));
    }

    // Onto the grid, leaving its tools as they were.
    TCanvas* target = grid->Canvas;
    const TColor brush = target->Brush->Color;
    const TColor pen = target->Pen->Color;
    BitBlt(target->Handle, Rect.left, Rect.top, w, h, canvas->Handle, 0, 0, SRCCOPY);
    target->Brush->Color = brush;
    target->Pen->Color = pen;
}

void GroupBarMouseDown(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    auto* grid = dynamic_cast<TVStringGrid*>(Sender);
    if (!grid)
        return;
    // A coordinate of -1 marks a call without a pointer position: no press is recorded, no menu
    // opens, and the bar's current row is used.
    const bool realPoint = X != -1 && Y != -1;
    vFoldDialog* record = panel->GetDialogRecord();
    if (Button == mbLeft && realPoint) {
        // The start of a possible drag: GroupBarMouseMove measures the distance from here before
        // it shows an insertion line, and GroupBarMouseUp uses it to tell a click from a drag,
        // with pressedRow as the row to move.
        panel->pressedRow = RowAt(grid, X, Y);
        panel->pressX = X;
        panel->pressY = Y;
        if (record && record->places && HasOnlyEmptyRow(record->places))
            ShowGroup(*record, ActiveGroupIndex(panel, record));
    }
    if (Button == mbLeft || Button == mbRight) {
        const int row = realPoint ? RowAt(grid, X, Y) : int(panel->sg1->Row);
        if (ValidRow(grid, row)) {
            // GroupBarMouseUp acts only when the grid has a hover row, so the press sets one
            // itself; a press need not follow a move.
            SetHoverRow(grid, row);
            grid->Row = row;
        }
    }
    // Called outright, because a press on the row that is already current changes no row and would
    // not raise the row event.
    if (Button == mbRight && realPoint && !IsPanelOpen(panel))
        GroupBarRowChanged(panel, grid);
    // The places, settings and find pages are left in view; from another page a press on a group
    // brings the places page forward.
    if (IsPanelOpen(panel)) {
        TTabSheet* page = panel->pcPages->ActivePage;
        if (page != panel->tsPlaces && page != panel->tsSettings && page != panel->tsFindPage)
            SelectPanelPage(panel, panel->tsPlaces->PageIndex);
    }
    if (Button == mbRight && realPoint) {
        // A right press does not set pressX, so the release may look like a drag from some older
        // point. With pressedRow at -1 it cannot move a row. The release is handled here, before
        // the menu opens, so the insertion mark is already cleared by then.
        panel->pressedRow = -1;
        GroupBarMouseUp(panel, Sender, Button, Shift, X, Y);
        if (TfrmMenu* menu = ItemMenuFor(panel, grid, true))
            ShowItemMenu(menu, grid);
    }
}

void GroupBarMouseMove(TfrmA* panel, TObject* Sender, TShiftState Shift, int X, int Y)
{
    auto* grid = dynamic_cast<TVStringGrid*>(Sender);
    if (!grid)
        return;
    TVStringGrid* bar = panel->sg1;
    const int insertion = bar->InsertionLinePos;
    // -2 means no insertion mark. With no press recorded, a mark still standing is left over from
    // an earlier drag and is taken off.
    if (panel->pressX < 0 && (insertion >= 0 || insertion == -4))
        bar->InsertionLinePos = -2;
    const bool left = Shift.Contains(ssLeft);
    const bool noButton = !left && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle);

    // A press on the closed panel's bar dragged into the drop-down: the drop-down's grid takes it on.
    TfrmPlaces* places = DropDown(panel);
    if (left && grid == bar && !IsPanelOpen(panel) && places && places->Visible) {
        // The two grids are separate windows, so the point goes through screen coordinates to be
        // tested in the other one.
        const TPoint screen = grid->ClientToScreen(TPoint{X, Y});
        const TPoint inDropDown = places->sg->ScreenToClient(screen);
        if (inDropDown.x >= 0 && inDropDown.x <= places->sg->Width && inDropDown.y >= 0 &&
            inDropDown.y <= places->sg->Height) {
            // The release ends the bar's press as neither a click nor a drag.
            panel->pressX = panel->pressY = -1;
            panel->pressedRow = -1;
            // These calls are handled at once and in this order: the bar sees its button released,
            // the mouse capture goes to the drop-down's grid so that further moves reach it, and
            // that grid then receives a press at the same spot. Pressing before the release would
            // leave the bar in the middle of its own press.
            SendMessageW(bar->Handle, WM_LBUTTONUP, 0, MAKELPARAM(X, Y));
            SetCapture(places->sg->Handle);
            SendMessageW(places->sg->Handle, WM_LBUTTONDOWN, MK_LBUTTON,
                         MAKELPARAM(inDropDown.x, inDropDown.y));
            return;
        }
    }

    const bool insideBar = X >= 0 && X <= bar->Width && Y >= 0 && Y <= bar->Height;
    if (grid == bar && insideBar) {
        if (left) {
            // The line appears once the pointer is five pixels from the press in either direction:
            // from x 40, 44 is still a click and 45 a drag. Without the threshold a shaky click
            // would flash an insertion line.
            if (panel->pressX >= 0 && (std::abs(X - panel->pressX) >= clickDistance ||
                                       std::abs(Y - panel->pressY) >= clickDistance))
                bar->SetInsertionLine(X, Y);
        } else if (noButton) {
            // The hover row follows the pointer only while no button is down; during a drag it
            // stays on the pressed row.
            SetHoverRow(bar, RowAt(bar, X, Y));
            panel->sbUserMenuMouseMove(Sender, Shift, X, Y);
        }
    }
    if (left) {
        // With the left button down the cell under the pointer is marked in whichever grid sent
        // the move, and the mark is dropped as soon as the pointer leaves the cells.
        int col = -1, row = -1;
        grid->MouseToCell(X, Y, col, row);
        if (col >= 0 && row >= 0 && col < grid->ColCount && row < grid->RowCount) {
            grid->mouseHotInsertDrawCellY = row;
            grid->mouseHotInsertDrawCellX = col;
        } else {
            ClearMarkedCell(grid);
        }
    }
}

void GroupBarMouseUp(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState, int X, int Y)
{
    auto* grid = dynamic_cast<TVStringGrid*>(Sender);
    if (!grid)
        return;
    ClearMarkedCell(grid);
    const bool onBar = grid == panel->sg1;
    // A grid without a hover row had no valid row pressed or hovered, so there is nothing to click
    // or move; only the clean-up at the end runs.
    if (grid->hoverRow >= 0) {
        const bool click =
            std::abs(X - panel->pressX) < clickDistance && std::abs(Y - panel->pressY) < clickDistance;
        vFoldDialog* record = panel->GetDialogRecord();
        vDKCore* settings = PanelSettings(panel);
        if (click) {
            if (Button == mbLeft && !onBar) {
                // A single click in the drop-down does what a double click does in a list, after
                // which the drop-down is hidden.
                ListDblClick(panel, grid);
                ShowPlacesDropDown(panel, false);
            } else if (Button == mbLeft) {
                // Remembered for AddPlaceFromEditor, which shows the drop-down again after adding
                // a place if it was opened from the bar.
                panel->dropDownFromGroupBar = 1;
                TfrmPlaces* places = record ? record->places : nullptr;
                if (places)
                    places->stayOpen = false;
                ShowPlacesDropDown(panel, true);
                // A group of one place works as a button.
                if (record && places && !IsPanelOpen(panel) && places->sg->RowCount <= 1 &&
                    GetGroupPlaceCount(*record, ActiveGroupIndex(panel, record)) >= 1) {
                    // The row is set first so that the group's one place is the current row when
                    // the double click is carried out.
                    panel->sgPlaces->Row = 0;
                    ListDblClick(panel, panel->sgPlaces);
                }
            }
        } else if (panel->pressedRow != -1 && record && settings) {
            settings->groupBarTopRow = panel->sg1->TopRow;
            // A drag: pressedRow is the row taken and the insertion position where it goes. Both
            // are copied into the closures by value, as the panel's fields are reset at the end of
            // this method.
            const int32_t from = panel->pressedRow;
            const int32_t to = grid->InsertionLinePos;
            if (!onBar) {
                const GroupKey group = KeyOf(settings, ActiveGroupIndex(panel, record));
                vFoldPlace* place = PlaceOfRow(grid, from);
                const AnsiString caption = place ? place->caption : AnsiString();
                // Group and place are looked up again inside the change, each by index and
                // caption, and the index to move is taken from the list found there. If either is
                // no longer there, nothing moves.
                ChangeBookmarks(*settings, [group, from, to, caption](vFoldPlace& root) {
                    if (vFoldPlace* g = group.Find(root))
                        if (vFoldPlace* p = FindChildAt(g->subPlaces, from, caption))
                            MoveItemToInsertionLine(g->subPlaces, IndexIn(g->subPlaces, p), to);
                });
                RefreshPanelLists(*record);
            } else {
                const GroupKey moved = KeyOf(settings, from);
                ChangeBookmarks(*settings, [moved, to](vFoldPlace& root) {
                    if (vFoldPlace* g = moved.Find(root))
                        MoveItemToInsertionLine(root.subPlaces, IndexIn(root.subPlaces, g), to);
                });
                // After the move the bar's current row may stand for a different group, so the
                // active group and its list are brought in line with it before the refresh.
                GroupBarRowChanged(panel, panel->sg1);
                RefreshPanelLists(*record);
                ShowPlacesDropDown(panel, false);
            }
            // Only the order has changed, so neither of the mirrors is asked for.
            panel->SaveBookmarksAfterChange(false, false);
        }
    }
    // Done for every release on a grid, acted upon or not, so that the next press starts without a
    // mark. A pressX of -1 tells GroupBarMouseMove that no press is under way.
    grid->InsertionLinePos = -2;
    panel->pressX = -1;
}

void GroupBarMouseLeave(TfrmA*, TObject* Sender)
{
    if (auto* grid = dynamic_cast<TVStringGrid*>(Sender))
        SetHoverRow(grid, -1);
}

void GroupBarRowChanged(TfrmA* panel, TObject* Sender)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    // Only the bar's row stands for a group, so only the bar sets the active group. This has to
    // come before ShowGroup, since ActiveGroupIndex reads the value back from the owner's
    // activeGroup.
    if (Sender == panel->sg1) {
        if (record->owner)
            record->owner->activeGroup = panel->sg1->Row;
        if (vDKCore* settings = PanelSettings(panel))
            settings->groupBarRow = panel->sg1->Row;
    }
    ShowGroup(*record, ActiveGroupIndex(panel, record));
    // A drop-down left open follows the group the bar now shows: beside its row, or gone when the
    // group has no list to show (none, or one place).
    if (Sender == panel->sg1 && record->places && record->places->Visible)
        ShowPlacesDropDown(panel, true);
    if (record->infoPanel)
        ShowPlainText(record->infoPanel, WideString(panel->shownGroupCaption));
}

void GroupBarWheel(TfrmA* panel, bool down)
{
    TVStringGrid* bar = panel->sg1;
    if (down) {
        // Stops when the last row is in view: with 10 rows and 6 visible, the top row goes no
        // further than 4.
        if (bar->TopRow + 1 <= bar->RowCount - bar->VisibleRowCount)
            bar->TopRow = bar->TopRow + 1;
    } else if (bar->TopRow > 0) {
        bar->TopRow = bar->TopRow - 1;
    }
    if (vDKCore* settings = PanelSettings(panel))
        settings->groupBarTopRow = bar->TopRow;
    LayoutSideBar(panel);
}

// ---------------------------------------------------------------------------------------------
// Renaming in place

AnsiString GroupBarGetEditText(TfrmA* panel, int ACol, int ARow)
{
    TVStringGrid* bar = panel->sg1;
    // The text is both remembered and handed to the editor; a cell outside the grid gives an empty
    // text.
    panel->editOriginalText =
        ACol >= 0 && ACol < bar->ColCount && ValidRow(bar, ARow) ? bar->GetCell(ACol, ARow) : AnsiString();
    return panel->editOriginalText;
}

void GroupBarSetEditText(TfrmA* panel, int, int, const AnsiString& value)
{
    vFoldDialog* record = panel->GetDialogRecord();
    vDKCore* settings = PanelSettings(panel);
    // The renaming state is taken into locals and cleared before anything else, so one renaming is
    // applied once: a further call finds no group to name and returns.
    vFoldPlace* edited = panel->editedBookmark;
    panel->editedBookmark = nullptr;
    // The renaming may have been started in the bar or in the drop-down, so editing is switched
    // off in both.
    for (TVStringGrid* grid : {panel->sg1, DropDown(panel) ? DropDown(panel)->sg : nullptr})
        if (grid && grid->GetOptions().Contains(goEditing)) {
            TGridOptions options = grid->Options;
            grid->Options = options >> goEditing;
        }
    const bool namingFirstGroup = panel->namingFirstGroup;
    panel->namingFirstGroup = false;
    if (record && settings && !edited && namingFirstGroup && settings->rootPlace.subPlaces.Count == 0) {
        // The empty row of a category with no group: what the user typed is its first group.
        panel->shownGroupCaption = value;
        // A negative position makes AddGroupFromEditor append the group.
        panel->groupInsertPosition = -4;
        AddGroupFromEditor(panel, nullptr);
        return;
    }
    if (!record || !settings || !edited)
        return;
    // The group may have gone since the renaming began.
    const int32_t index = IndexIn(settings->rootPlace.subPlaces, edited);
    if (index < 0)
        return;
    AnsiString caption = CleanBookmarkText(value);
    // A name that is empty after cleaning is replaced by a number: with three groups the caption
    // becomes "4".
    if (caption.IsEmpty())
        caption = IntToStr(settings->rootPlace.subPlaces.Count + 1);
    // The key holds the old caption, since the tree still knows the group by that name when the
    // change looks for it.
    const GroupKey group{index, edited->caption};
    const bool changed = ChangePanelBookmarks(panel, *settings, [group, caption](vFoldPlace& root) {
        if (vFoldPlace* g = group.Find(root))
            g->caption = caption;
    });
    RefreshPanelLists(*record); // a refused name leaves the cell
    if (changed)
        panel->SaveBookmarksAfterChange(true, true);
}

void StartRenaming(TfrmA* panel, TVStringGrid* grid)
{
    if (!grid)
        return;
    vFoldDialog* record = panel->GetDialogRecord();
    vDKCore* settings = PanelSettings(panel);
    // The group being renamed is the active one, whichever grid shows the editor. It is noted
    // before the editor opens because GroupBarSetEditText learns only from here which group the
    // text is for.
    panel->editedBookmark = GroupOf(settings, ActiveGroupIndex(panel, record));
    panel->namingFirstGroup =
        grid == panel->sg1 && !panel->editedBookmark && settings && settings->rootPlace.subPlaces.Count == 0;
    // The editor stays editable until Enter or Escape ends it: the grid hides its editor when
    // editing is switched off.
    TGridOptions options = grid->Options;
    grid->Options = options << goEditing;
    grid->EditorMode = true;
    // The editor is the grid's one child window; it takes the keys until it closes (on a form that
    // shows).
    TForm* form = grid == panel->sg1 ? static_cast<TForm*>(panel) : DropDownOf(grid);
    if (form && form->Visible && grid->HandleAllocated())
        if (HWND editor = GetWindow(grid->Handle, GW_CHILD))
            GiveKeyboardToWindow(uintptr_t(editor), panel->dialogWindow);
}

// ---------------------------------------------------------------------------------------------
// Groups

void CreateGroup(TfrmA* panel)
{
    panel->shownGroupCaption = "Group " + IntToStr(panel->sg1->RowCount);
    if (panel->itemMenu)
        panel->itemMenu->SelectImage(1);
    // Negative, so the group goes to the end, which is why the last row is selected below.
    panel->groupInsertPosition = -4;
    if (!AddGroupFromEditor(panel, nullptr))
        return;
    panel->sg1->Row = panel->sg1->RowCount - 1;
    GroupBarRowChanged(panel, panel->sg1);
}

// Takes its input from the panel: shownGroupCaption, the image chosen in the item menu and
// groupInsertPosition, which callers set beforehand. Sender only decides whether the bar's row
// moves on to the inserted group. On false no group was added, and callers must not go on as if
// there were one.
bool AddGroupFromEditor(TfrmA* panel, TObject* Sender)
{
    vFoldDialog* record = panel->GetDialogRecord();
    vDKCore* settings = PanelSettings(panel);
    if (!record || !settings)
        return false;
    AnsiString caption = CleanBookmarkText(panel->shownGroupCaption);
    if (caption.IsEmpty())
        caption = IntToStr(settings->rootPlace.subPlaces.Count + 1);
    // The image box is one ahead of the library: entry 0 gives -1, no image, and entry 5 gives
    // image 4. Without an item menu the group has no image.
    const int32_t imageIndex = panel->itemMenu ? panel->itemMenu->cbImages->ItemIndex - 1 : -1;
    const int32_t position = panel->groupInsertPosition;
    const bool added =
        ChangePanelBookmarks(panel, *settings, [caption, imageIndex, position](vFoldPlace& root) {
            // Created inside the change, with the given root as its parent, so the group belongs
            // to the tree that the change is really applied to. The name is made unique among the
            // groups of that same root.
            auto* group = new vFoldPlace(&root);
            group->caption = caption;
            group->imageIndex = imageIndex;
            group->name = MakeUniqueChildName("m%d", root.subPlaces);
            if (position >= 0)
                InsertChildAfter(root.subPlaces, group, position);
            else
                root.subPlaces.Add(group);
        });
    if (!added)
        return false;
    // The bar gets the new group's row only with this refresh, so it comes before the row is
    // moved.
    RefreshPanelLists(*record);
    TVStringGrid* bar = panel->sg1;
    if (position >= 0 && Sender && bar->Row < bar->RowCount - 1)
        bar->Row = bar->Row + 1;
    GroupBarRowChanged(panel, bar);
    panel->SaveBookmarksAfterChange(true, true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The place editor

void ShowPlaceInEditor(TfrmA* panel, vFoldPlace* place)
{
    if (!place)
        return;
    // Both handlers apply the editor to the place as soon as a box changes. They are taken off
    // while the boxes are filled, or the first change would write a half-filled editor back over
    // the place, and are put back at the end.
    const TNotifyEvent listTypeChange = panel->cbListType->OnChange;
    const TNotifyEvent itemIndexChange = panel->edPlaceItemIndex->OnChange;
    panel->cbListType->OnChange = nullptr;
    panel->edPlaceItemIndex->OnChange = nullptr;
    panel->edPlaceFilter->Text = place->filter;
    panel->edPlaceName->Text = place->caption;
    panel->edPlacePath->Text = AnsiString(place->path);
    // Kept next to the ANSI text in the box, so ReadPlaceEditor can tell an untouched path from a
    // typed one.
    panel->editorWidePath = place->path;
    // The item whose view mode the place keeps; "List" for one the box does not offer.
    int item = 3;
    for (int i = 0; i < 8; ++i)
        if (panel->listTypeMap[i] == place->listType)
            item = i;
    panel->cbListType->ItemIndex = item;
    panel->edPlaceItemIndex->Text = IntToStr(place->lastFocusIndex);
    panel->cbListType->OnChange = listTypeChange;
    panel->edPlaceItemIndex->OnChange = itemIndexChange;
}

namespace {

// Selects the row in sgPlaces when it exists.
void SelectPlaceRow(TfrmA* panel, int32_t row)
{
    if (ValidRow(panel->sgPlaces, row))
        panel->sgPlaces->Row = row;
}

} // namespace

void AddPlaceFromEditor(TfrmA* panel)
{
    vFoldDialog* record = panel->GetDialogRecord();
    vDKCore* settings = PanelSettings(panel);
    if (!record || !settings)
        return;
    int32_t groupIndex = ActiveGroupIndex(panel, record);
    // A place is never dropped for want of its group: the group the bar shows takes it, else a new
    // group is made for it.
    if (!GroupOf(settings, groupIndex))
        groupIndex = panel->sg1->Row;
    if (!GroupOf(settings, groupIndex)) {
        // The group made for the place takes the place's name as its caption.
        panel->shownGroupCaption = CleanBookmarkText(panel->edPlaceName->Text);
        panel->groupInsertPosition = -4;
        if (!AddGroupFromEditor(panel, nullptr))
            return;
        // The group was appended, so it is the last one.
        groupIndex = settings->rootPlace.subPlaces.Count - 1;
    }
    // Fetched again by index, as the group may only just have been made.
    vFoldPlace* group = GroupOf(settings, groupIndex);
    if (!group)
        return;
    // The key and the editor's contents are read before the change, so the closure depends on
    // neither the grid nor the boxes.
    const GroupKey key{groupIndex, group->caption};
    const EditedPlace edited = ReadPlaceEditor(panel);
    const int32_t position = panel->placeInsertPosition;
    // Counted before the change, as it is also the row of an appended place: with 4 places, a
    // position of 1 selects row 2, while -1 or 9 selects row 4.
    const int32_t placesBefore = group->subPlaces.Count;
    const bool added = ChangePanelBookmarks(panel, *settings, [key, edited, position](vFoldPlace& root) {
        vFoldPlace* g = key.Find(root);
        if (!g)
            return;
        auto* place = new vFoldPlace(g);
        edited.ApplyTo(*place);
        place->name = MakeUniqueChildName("m%d", g->subPlaces);
        // A position of 0 or more puts the place behind that child; a negative one appends it.
        if (position >= 0)
            InsertChildAfter(g->subPlaces, place, position);
        else
            g->subPlaces.Add(place);
    });
    if (!added)
        return;
    RefreshPanelLists(*record);
    ShowPlacesDropDown(panel, bool(panel->dropDownFromGroupBar));
    if (panel->dropDownFromGroupBar && record->places)
        record->places->stayOpen = true;
    // The new place's row.
    SelectPlaceRow(panel,
                   position >= 0 && placesBefore > 0 ? std::min(position + 1, placesBefore) : placesBefore);
    RefreshSelectionInfo(panel);
    panel->SaveBookmarksAfterChange(true, true);
}

void ApplyPlaceEditor(TfrmA* panel)
{
    vFoldDialog* record = panel->GetDialogRecord();
    vDKCore* settings = PanelSettings(panel);
    if (!record || !settings)
        return;
    const int32_t row = panel->sgPlaces->Row;
    vFoldPlace* place = PlaceOfRow(panel->sgPlaces, row);
    const int32_t groupIndex = ActiveGroupIndex(panel, record);
    vFoldPlace* group = GroupOf(settings, groupIndex);
    // The row's item must be a place of the active group itself; otherwise the keys below would
    // name a place that is not there, and the edit is left alone.
    if (!place || !group || IndexIn(group->subPlaces, place) < 0)
        return;
    // The place is changed where it stands: its image, view order and sub-places stay with it.
    const GroupKey key{groupIndex, group->caption};
    // Carries the caption as it stands in the tree; the editor may hold a new one, by which the
    // place could not be found.
    const GroupKey placeKey{IndexIn(group->subPlaces, place), place->caption};
    const EditedPlace edited = ReadPlaceEditor(panel);
    const bool changed = ChangePanelBookmarks(panel, *settings, [key, placeKey, edited](vFoldPlace& root) {
        if (vFoldPlace* g = key.Find(root))
            if (vFoldPlace* p = FindChildAt(g->subPlaces, placeKey.index, placeKey.caption))
                edited.ApplyTo(*p);
    });
    if (!changed)
        return;
    RefreshPanelLists(*record);
    // The refresh fills the list anew, so the edited row is selected again.
    SelectPlaceRow(panel, row);
    panel->SaveBookmarksAfterChange(true, true);
}

void PlaceEditorKeyDown(TfrmA* panel, WORD& key)
{
    // Each key handled here is set to zero so that the box does not act on it too.
    // placeEditorEdits tells whether Enter changes the existing place or makes a new one.
    if (key == VK_RETURN) {
        key = 0;
        if (panel->placeEditorEdits)
            ApplyPlaceEditor(panel);
        else
            AddPlaceFromEditor(panel);
    } else if (key == VK_ESCAPE) {
        key = 0;
        // Cancelled: the editor closes and nothing it held is applied.
        panel->sbShowPlaceEditor->Down = false;
        // The button was raised by code, not by a click, so its handler is called by hand to close
        // the editor.
        panel->sbShowPlaceEditorClick(nullptr);
    } else {
        // Any other key is typing: the box keeps it, and the keyboard stays with the editor.
        return;
    }
    // The keys go back to the dialog from whichever of the editor's boxes has them: the user may have
    // moved from the name box to another, which ended the editor's claim on the keyboard.
    GiveKeyboardBackFrom(panel->HandleAllocated() ? uintptr_t(HWND(panel->Handle)) : 0, panel->dialogWindow);
}

// ---------------------------------------------------------------------------------------------
// Dropped folders

void DropFilesOnBookmarks(TfrmA* panel, TVStringGrid* grid, bool activeGroupMode,
                          const std::vector<WideString>& paths, POINT point)
{
    vFoldDialog* record = panel->GetDialogRecord();
    vDKCore* settings = PanelSettings(panel);
    if (!record || !settings || !grid)
        return;
    TVStringGrid* bar = panel->sg1;
    const bool onBar = grid == bar;
    // An insertion position of -4 means the drop was on a group's row and not between two rows;
    // the folder then becomes a place in that group.
    const bool ontoGroup = onBar && grid->InsertionLinePos == -4 && settings->rootPlace.subPlaces.Count > 0;
    TfrmPlaces* places = record->places;
    // No group to add to (a new category's empty row): the folder makes a group of its own rather
    // than being dropped.
    if (activeGroupMode && !GroupOf(settings, ActiveGroupIndex(panel, record)))
        activeGroupMode = false;

    // A drop on the bar that names no group makes a new group first and then puts the folder into
    // it. For another grid only the insertion position and the row are worked out here; no group
    // is made.
    if (!activeGroupMode && !ontoGroup) {
        panel->shownGroupCaption =
            paths.empty() ? AnsiString() : AnsiString(LastComponent(paths.front(), true));
        if (panel->itemMenu)
            panel->itemMenu->SelectImage(1);
        // The line stands before a row, while the insert goes behind one, hence one less: a line
        // at 3 gives position 2, and the new group lands in row 3.
        panel->groupInsertPosition = grid->InsertionLinePos - 1;
        int32_t row = 0;
        if (onBar) {
            if (!AddGroupFromEditor(panel, bar)) {
                // The group was refused, so the folder is not added either; only the mark is
                // removed.
                grid->InsertionLinePos = -2;
                return;
            }
            const int32_t last = bar->RowCount - 1;
            row = panel->groupInsertPosition >= 0 ? std::min(panel->groupInsertPosition + 1, last) : last;
        } else {
            panel->groupInsertPosition = std::max(panel->groupInsertPosition, -1);
            row = std::min(panel->groupInsertPosition + 1, int32_t(grid->RowCount) - 1);
        }
        grid->Row = row;
        // The row lookup below goes by point, so the drop point is moved two pixels inside the new
        // row; the original point may lie over its neighbour.
        const TRect cell = grid->CellRect(0, row);
        point = POINT{cell.left + 2, cell.top + 2};
    }

    int row = RowAt(grid, point.x, point.y);
    // A drop below the last row, or outside the cells, counts for the last row.
    if (!ValidRow(grid, row))
        row = grid->RowCount - 1;
    grid->Row = row;

    const WideString folder = DroppedFolder(paths);
    if (onBar) {
        bar->Row = row;
        // The group has to be shown before sgPlaces is counted in the next line; the position then
        // stands for the end of that group's list.
        GroupBarRowChanged(panel, bar);
        panel->placeInsertPosition = panel->sgPlaces->RowCount - 1;
    } else if (places && grid == places->sg) {
        panel->placeInsertPosition = panel->groupInsertPosition;
    } else {
        panel->placeInsertPosition = row;
    }

    // The folder goes in by way of the place editor: its boxes are filled as if by hand, and
    // AddPlaceFromEditor reads them back. Whatever the editor held before is overwritten.
    panel->edPlaceFilter->Text = AnsiString();
    const WideString name = LastComponent(folder, false);
    // A drive's root has no last component, so "C:\" becomes the caption itself.
    panel->edPlaceName->SetTextW(name.IsEmpty() ? folder : name);
    panel->edPlacePath->SetTextW(folder);
    panel->editorWidePath = folder;
    panel->cbListType->ItemIndex = 3;
    AddPlaceFromEditor(panel);
    grid->InsertionLinePos = -2;
}

void AddCurrentFolderToBookmarks(TfrmA* panel, bool toActiveGroup)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    const std::vector<WideString> paths{GetDialogCurrentFolder(*record)};
    // A point inside the bar's current row, so that the lookup by point in DropFilesOnBookmarks
    // comes back to that row.
    const TRect cell = panel->sg1->CellRect(0, panel->sg1->Row);
    DropFilesOnBookmarks(panel, panel->sg1, toActiveGroup, paths, POINT{cell.left + 2, cell.top + 2});
    panel->SaveBookmarksAfterChange(true, true);
}

// ---------------------------------------------------------------------------------------------
// The item commands

void OpenItemCommand(TfrmA* panel)
{
    TVStringGrid* grid = PopupTarget(panel);
    if (!grid)
        return;
    vOneDir* item = RowItem(grid, grid->Row);
    if (!item)
        return;
    // The recent and found files and everything from the drop-down are opened as files; a place in
    // the panel's own list only if its bookmark is one of a file.
    const bool isFile = grid == panel->sgRecFiles || grid == panel->sgFound || DropDownOf(grid) ||
                        (grid == panel->sgPlaces && IsFileBookmark(item));
    OpenPathWithShell(panel, panel->GetItemPath(item, grid == panel->sgFound), false, isFile);
}

void OpenItemInExternalWindow(TfrmA* panel)
{
    TVStringGrid* grid = PopupTarget(panel);
    vFoldDialog* record = panel->GetDialogRecord();
    if (!grid || !record)
        return;
    ArrangeZOrderOnDialogActivate(*record, false, 0);
    WideString path;
    if (grid == panel->sgFound) {
        // Found items are stored relative to the search root, and it is the folder holding the
        // file that opens: root "D:\x" and item "sub\a.txt" give "D:\x\sub\".
        if (vOneDir* item = RowItem(grid, grid->Row))
            path = ExtractFilePathW(panel->searchRoot + WideString(u"\\") + item->GetDir());
    } else if (grid == panel->sgRecDirs || grid == panel->sgRecFiles) {
        if (vOneDir* item = RowItem(grid, grid->Row))
            path = item->GetDir();
    } else {
        vFoldPlace* group = GroupOf(PanelSettings(panel), ActiveGroupIndex(panel, record));
        // On the bar a row is a group, which has no path of its own, so the group's first place is
        // opened; an empty group opens nothing.
        const int32_t row = grid == panel->sg1 ? 0 : int32_t(grid->Row);
        if (!group || row < 0 || row >= group->subPlaces.Count)
            return;
        path = panel->GetItemPath(group->subPlaces.GetAt(row), false);
    }
    const bool isFile = grid == panel->sgRecFiles || grid == panel->sgPlaces || grid == panel->sgFound;
    OpenPathWithShell(panel, path, true, isFile);
}

void OpenItemMenuInExternalWindow(TfrmA* panel)
{
    ShowPlacesDropDown(panel, false);
    if (TfrmPlaces* places = DropDown(panel))
        places->stayOpen = false;
    OpenItemInExternalWindow(panel);
}

void DeleteItemCommand(TfrmA* panel)
{
    TVStringGrid* grid = PopupTarget(panel);
    if (!grid)
        return;
    // The menu command is carried out as the Delete key in that list, so both take the same path.
    WORD key = VK_DELETE;
    ListKeyDown(panel, grid, key, TShiftState());
}

void MoveItemCommand(TfrmA* panel, bool up)
{
    TVStringGrid* grid = PopupTarget(panel);
    vFoldDialog* record = panel->GetDialogRecord();
    vDKCore* settings = PanelSettings(panel);
    if (!grid || !record || !settings || grid == panel->sgFound)
        return;
    const int32_t row = grid->Row;
    if (grid == panel->sgPlaces || DropDownOf(grid)) {
        vFoldPlace* place = PlaceOfRow(grid, row);
        const int32_t groupIndex = ActiveGroupIndex(panel, record);
        vFoldPlace* group = GroupOf(settings, groupIndex);
        if (!place || !group)
            return;
        const GroupKey key{groupIndex, group->caption};
        // In the places lists the row number is also the place's index in its group.
        const GroupKey placeKey{row, place->caption};
        ChangeBookmarks(*settings, [key, placeKey, up](vFoldPlace& root) {
            if (vFoldPlace* g = key.Find(root))
                MoveBookmark(g->subPlaces, FindChildAt(g->subPlaces, placeKey.index, placeKey.caption), up);
        });
    } else if (grid == panel->sgRecFiles || grid == panel->sgRecDirs) {
        vOneDir* item = RowItem(grid, row);
        if (!item)
            return;
        // The recent lists belong to the dialog's record and not to the bookmark tree, so the item
        // is moved directly and not through a bookmark change.
        MoveRecentItem(grid == panel->sgRecFiles ? record->recentFiles.items : record->recentFolders.items,
                       item, up);
    } else if (grid == panel->sg1) {
        const GroupKey key = KeyOf(settings, row);
        if (key.index < 0)
            return;
        ChangeBookmarks(*settings,
                        [key, up](vFoldPlace& root) { MoveBookmark(root.subPlaces, key.Find(root), up); });
    } else {
        return;
    }
    // The selection goes along with the moved item and stops at either end: row 0 moved up stays
    // 0.
    int32_t newRow = row;
    if (up && row > 0)
        newRow = row - 1;
    else if (!up && row < grid->RowCount - 1)
        newRow = row + 1;
    grid->Row = newRow;
    GroupBarRowChanged(panel, panel->sg1);
    RefreshPanelLists(*record);
    // Set a second time, since showing the group and refreshing the lists may have changed the
    // row; the bar keeps the one set above.
    if (grid != panel->sg1)
        grid->Row = newRow;
    panel->SaveBookmarksAfterChange(false, false);
}

// ---------------------------------------------------------------------------------------------
// Binding

void BindGroupBarHandlers(TfrmA* panel)
{
    TVStringGrid* bar = panel->sg1;
    // The cells are drawn whole by GroupBarDrawCell: the grid's own text would go over them.
    bar->DefaultDrawing = false;
    bar->OnDrawCell = [panel](TObject* s, int c, int r, const TRect& rect, TGridDrawState state) {
        GroupBarDrawCell(panel, s, c, r, rect, state);
    };
    bar->OnMouseDown = [panel](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        GroupBarMouseDown(panel, s, b, sh, x, y);
    };
    bar->OnMouseMove = [panel](TObject* s, TShiftState sh, int x, int y) {
        GroupBarMouseMove(panel, s, sh, x, y);
    };
    bar->OnMouseUp = [panel](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        GroupBarMouseUp(panel, s, b, sh, x, y);
    };
    bar->OnMouseLeave = [panel](TObject* s, TShiftState, int, int) { GroupBarMouseLeave(panel, s); };
    // The grid reports several kinds of change through this one event; only a new row matters
    // here.
    bar->OnMiscChanged = [panel](TVStringGrid* s, MISCTVSTRINGGRIDITEM& item) {
        if (item == vsgRowChanged)
            GroupBarRowChanged(panel, s);
    };
    // Scrolling moves the rows under a pointer that stands still and sends no mouse move, so the
    // hover row is worked out again from the pointer's position. Marking the event handled keeps
    // the grid from scrolling a second time.
    bar->OnMouseWheel = [panel, bar](TObject*, TShiftState, int delta, TPoint mouse, bool& handled) {
        GroupBarWheel(panel, delta < 0);
        const TPoint client = bar->ScreenToClient(mouse);
        SetHoverRow(bar, RowAt(bar, client.x, client.y));
        handled = true;
    };
    bar->OnDblClick = [](TObject*) {};
    bar->OnGetEditText = [panel](TObject*, int c, int r, AnsiString& value) {
        value = GroupBarGetEditText(panel, c, r);
    };
    bar->OnSetEditText = [panel](TObject*, int c, int r, const AnsiString& value) {
        GroupBarSetEditText(panel, c, r, value);
    };
    // A group's name left by the user (a click elsewhere, Tab) is given as typed, as Enter gives it;
    // the focus a window manager takes leaves the editor open.
    bar->OnEditorExit = [bar](TObject*) {
        const HWND editor = bar->HandleAllocated() ? GetWindow(bar->Handle, GW_CHILD) : nullptr;
        if (EditorLeftByUser(uintptr_t(editor)))
            bar->CommitEditor();
    };
    auto dropped = [panel](TVStringGrid* grid, POINT point, void* names) {
        std::vector<WideString> paths;
        // The names are copied into a list of our own before anything is changed; a null list
        // counts as no paths.
        if (auto* list = static_cast<FOBJLIST<WideString>*>(names))
            for (auto* n = list->Head; n; n = n->Next)
                paths.push_back(*n->Item);
        DropFilesOnBookmarks(panel, grid, false, paths, point);
    };
    bar->OnNotifyAcceptFiles = dropped;
    panel->sgPlaces->OnNotifyAcceptFiles = dropped;
    // These two buttons scroll the bar by one row, just as one wheel step does.
    panel->sbCTop->OnClick = [panel](TObject*) { GroupBarWheel(panel, false); };
    panel->sbCDn->OnClick = [panel](TObject*) { GroupBarWheel(panel, true); };
    panel->sbAddPlace->OnClick = [panel](TObject*) { AddPlaceFromEditor(panel); };
    panel->sbApplyChanges->OnClick = [panel](TObject*) { ApplyPlaceEditor(panel); };
    // The view boxes apply at once to the place the editor was opened for; opened by "..." they belong
    // to the new place, which only Enter or the Add button makes.
    const auto applyToEdited = [panel](TObject*) {
        if (panel->placeEditorEdits)
            ApplyPlaceEditor(panel);
    };
    panel->cbListType->OnChange = applyToEdited;
    panel->edPlaceItemIndex->OnChange = applyToEdited;
    // Neither Enter nor Escape is typed into a box of the editor (no beep).
    const auto swallowEnterAndEscape = [](TObject*, char& key) {
        if (key == '\r' || key == char(VK_ESCAPE))
            key = 0;
    };
    // Enter and Escape in the List type box (its edit field's keys are the box's) end the editor as in
    // its text boxes, unless they close the box's open list.
    panel->cbListType->OnKeyDown = [panel](TObject*, WORD& key, TShiftState) {
        if (!panel->cbListType->DroppedDown)
            PlaceEditorKeyDown(panel, key);
    };
    panel->cbListType->OnKeyPress = swallowEnterAndEscape;
    // The loop gives all four text boxes the same ending keys, so Enter and Escape work wherever
    // in the editor the user is.
    for (TEdit* edit :
         {panel->edPlaceName, panel->edPlaceFilter, panel->edPlacePath, panel->edPlaceItemIndex}) {
        edit->OnKeyDown = [panel](TObject*, WORD& key, TShiftState) { PlaceEditorKeyDown(panel, key); };
        edit->OnKeyPress = swallowEnterAndEscape;
    }
    panel->miCreateGroup->OnClick = [panel](TObject*) { CreateGroup(panel); };
    panel->miAddToToolbar->OnClick = [panel](TObject*) { AddCurrentFolderToBookmarks(panel, false); };
    // The two menu items differ only in the flag: true adds the folder to the active group, false
    // makes a group for it unless the bar carries a mark on a row.
    panel->miAddFolderToCurrentGroup->OnClick = [panel](TObject*) {
        AddCurrentFolderToBookmarks(panel, true);
    };
    panel->miOpenFolder->OnClick = [panel](TObject*) { OpenItemCommand(panel); };
    panel->miOpenFolderinExplorer->OnClick = [panel](TObject*) { OpenItemInExternalWindow(panel); };
    panel->miDeleteFoldFromlist->OnClick = [panel](TObject*) { DeleteItemCommand(panel); };
    panel->miMoveUp->OnClick = [panel](TObject*) { MoveItemCommand(panel, true); };
    panel->miMoveDown->OnClick = [panel](TObject*) { MoveItemCommand(panel, false); };
}
