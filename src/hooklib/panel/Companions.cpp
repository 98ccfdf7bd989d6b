/*
 * Builds and runs the two borderless windows beside the panel: the list of a group's places and
 * the small item menu. The grid's events pass through checks of pointer position, drag distance
 * and panel, and then go to the group bar's handlers, so both grids share one behaviour.
 * ShowPlacesList measures the filled grid, so its rows must be set before the call.
 * DropDownItemMenu makes the list's own menu on demand, and ShowItemMenu records the grid it was
 * opened for, which the menu's commands then act on. Both windows are shown without activation,
 * and each hides itself on deactivation, the list only while its menu is not showing.
 */
#include "hooklib/panel/Companions.h"

#include "hooklib/Attach.h"
#include "hooklib/Bookmarks.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Groupbar.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panellists.h"

#include "kelmlib/components/Winregion_win.h"

#include "classlib/core/SysUtils.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The interface texts of the item menu's commands.
constexpr int textOpenOutside = 30;
constexpr int textEditName = 26;
constexpr int textDelete = 31;

// Rows the drop-down shows at most; the rest scroll.
constexpr int32_t dropDownMaxRows = 50;
// Pixels the pointer must travel from the press, along either axis, before a held left button
// counts as a drag.
constexpr int dragDistance = 5;

// The insertion point of the grid cleared; the rows around it repaint themselves.
void ClearInsertionPoint(TVStringGrid* grid)
{
    if (grid)
        grid->InsertionLinePos = -2;
}

// Both far edges count as inside: for a control 200 wide, x from 0 to 200 is accepted. The test is
// needed because a control that has captured the mouse also gets positions outside itself,
// negative ones included.
bool Inside(TControl* control, int x, int y)
{
    return x >= 0 && x <= control->Width && y >= 0 && y <= control->Height;
}

// What the hook's mouse handling does at a release: the drop-down and the menus learn that no
// button is held.
void ClearAfterMenu(TfrmA* panel)
{
    if (!panel)
        return;
    ClearInsertionPoint(panel->sg1);
    // Without a dialog record only the panel's own grid is cleared; the drop-down's grid and the
    // simulated button release are both reached through the record.
    if (vFoldDialog* record = panel->GetDialogRecord()) {
        if (record->places)
            ClearInsertionPoint(record->places->sg);
        OnHookMouseMessage(*record, WM_LBUTTONUP, 0);
    }
}

} // namespace

void SetPanelFormLook(TForm* form)
{
    form->BorderStyle = bsNone;
    // A negative Height sets the size of the characters themselves, here 11 pixels, without the
    // leading above them.
    form->Font->Name = "MS Sans Serif";
    form->Font->Height = -11;
}

void TCompanionForm::CreateParams(TCreateParams& params)
{
    TForm::CreateParams(params);
    // This replaces the extended style the base class chose instead of adding to it, so every
    // extended bit a companion form needs must be in exStyle_.
    params.ExStyle = exStyle_;
}

void TCompanionForm::HandleCreated()
{
    TForm::HandleCreated();
    // The shadow bit belongs to the window class, so all windows of that class share it. Testing
    // first avoids writing it again for each further form.
    const ULONG_PTR style = GetClassLongPtrW(Handle, GCL_STYLE);
    if (!(style & CS_DROPSHADOW))
        SetClassLongPtrW(Handle, GCL_STYLE, style | CS_DROPSHADOW);
}

TVStringGrid* NewPanelGrid(TWinControl* parent, TComponent* owner, TAlign align)
{
    auto* grid = new TVStringGrid(owner);
    // One row is also the empty state: HasOnlyEmptyRow recognises it by the missing object in cell
    // (0, 0).
    grid->ColCount = 1;
    grid->RowCount = 1;
    grid->FixedCols = 0;
    grid->FixedRows = 0;
    grid->DefaultRowHeight = 18;
    grid->Options = TGridOptions{goRowSelect};
    grid->Align = align;
    grid->Parent = parent;
    return grid;
}

// ---------------------------------------------------------------------------------------------
// The drop-down

// Never activated: the dialog keeps the focus while the drop-down is open.
TfrmPlaces::TfrmPlaces(TComponent* owner) : TCompanionForm(owner, WS_EX_NOACTIVATE)
{
    SetPanelFormLook(this);
    Name = "frmPlaces";
    SetBounds(0, 0, 200, 89);
    imgBk = new TImager(this);
    imgBk->Name = "imgBk";
    imgBk->Align = alClient;
    imgBk->Tag = 2;
    imgBk->ImagerShowMode = tismTile;
    imgBk->BreakLineType = ibltNone;
    imgBk->BorderColor = clHighlight;
    imgBk->Parent = this;
    sg = NewPanelGrid(imgBk, this, alClient);
    sg->Name = "sg";
    sg->DefaultColWidth = 199;
    sg->GridLineWidth = 0;
    sg->Color = clWhite;
    sg->Font->Name = "Tahoma";
    sg->Font->Size = 8;
    sg->ScrollBars = ssVertical;
    sg->ShowHint = true;
    sg->Cursor = crHandPoint;
    sg->DarkenCoef = -20;
    sg->OutCellColor = clWhite;
    sg->LineColor = clSilver;
    sg->SignalizeCanFileDragAccept(true);
    sg->InsertionLinePos = -1;
    sg->DefaultDrawing = false; // the group bar's drawing draws the cells whole

    // The panel is assigned only after construction, so the handlers here test it before they use
    // it.
    sg->OnDrawCell = [this](TObject* s, int c, int r, const TRect& rect, TGridDrawState state) {
        if (panel)
            GroupBarDrawCell(panel, s, c, r, rect, state);
    };
    sg->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        sgMouseDown(s, b, sh, x, y);
    };
    sg->OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { sgMouseMove(s, sh, x, y); };
    sg->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        sgMouseUp(s, b, sh, x, y);
    };
    sg->OnMouseLeave = [this](TObject* s, TShiftState, int, int) {
        if (panel)
            GroupBarMouseLeave(panel, s);
    };
    // The wheel scrolls the group bar.
    sg->OnMouseWheel = [this](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        if (panel)
            GroupBarWheel(panel, delta < 0);
        // Marked as handled even without a panel, so that the grid does not also scroll by its own
        // wheel handling.
        handled = true;
    };
    sg->OnKeyDown = [this](TObject* s, WORD& key, TShiftState sh) { sgKeyDown(s, key, sh); };
    sg->OnNotifyAcceptFiles = [this](TVStringGrid* grid, POINT point, void* names) {
        if (!panel)
            return;
        std::vector<WideString> paths;
        // The names arrive as an untyped pointer and the cast checks nothing, so the sender must
        // pass a list of exactly this type. The strings are copied into a vector before the
        // bookmarks are changed.
        if (auto* list = static_cast<FOBJLIST<WideString>*>(names))
            for (auto* n = list->Head; n; n = n->Next)
                paths.push_back(*n->Item);
        DropFilesOnBookmarks(panel, grid, false, paths, point);
    };
    sg->OnGetEditText = [this](TObject*, int c, int r, AnsiString& value) {
        if (panel)
            value = GroupBarGetEditText(panel, c, r);
    };
    sg->OnSetEditText = [this](TObject*, int c, int r, const AnsiString& value) {
        if (panel)
            GroupBarSetEditText(panel, c, r, value);
    };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
}

TfrmPlaces::~TfrmPlaces()
{
    DoDestroy();
    // Undoes the registration made in the constructor, while the grid still exists; as an owned
    // component it is freed only later, by the base destructor.
    sg->SignalizeCanFileDragAccept(false);
    delete itemMenu; // its owner, the panel, forgets it
}

void TfrmPlaces::Notification(TComponent* component, TOperation operation)
{
    // The menu belongs to the panel, so it can be freed before this list. Clearing the pointer
    // here keeps the destructor from deleting it twice; the notice arrives because
    // DropDownItemMenu registers the list with FreeNotification.
    if (operation == opRemove && component == itemMenu)
        itemMenu = nullptr;
    TCompanionForm::Notification(component, operation);
}

void TfrmPlaces::sgMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (panel && Inside(sg, X, Y))
        GroupBarMouseDown(panel, Sender, Button, Shift, X, Y);
}

void TfrmPlaces::sgMouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    if (!panel)
        return;
    if (Shift.Contains(ssLeft)) {
        // A negative pressX means no press is being tracked. With a press at (40, 30), a move to
        // (43, 34) is 3 and 4 pixels away and draws nothing, while (45, 30) reaches 5 and shows
        // the insertion line.
        if (panel->pressX >= 0 &&
            (std::abs(X - panel->pressX) >= dragDistance || std::abs(Y - panel->pressY) >= dragDistance))
            sg->SetInsertionLine(X, Y);
        return;
    }
    if (Shift.Contains(ssRight) || Shift.Contains(ssMiddle))
        return;
    int col = -1, row = -1;
    sg->MouseToCell(X, Y, col, row);
    if (row != sg->hoverRow) {
        // Only the row left and the row entered are repainted. The old row is checked against
        // RowCount because the list may have been refilled with fewer rows since: a hoverRow of 8
        // is skipped when 3 rows remain.
        if (sg->hoverRow >= 0 && sg->hoverRow < sg->RowCount)
            sg->DoInvalidateCell(0, sg->hoverRow);
        sg->hoverRow = row;
        if (row >= 0)
            sg->DoInvalidateCell(0, row);
    }
    panel->sbUserMenuMouseMove(Sender, Shift, X, Y);
}

void TfrmPlaces::sgMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (!panel)
        return;
    if (Inside(sg, X, Y))
        GroupBarMouseUp(panel, Sender, Button, Shift, X, Y);
    // Tested after the group bar's handler, so it sees pressedRow and the item menu as that
    // handler left them. Ctrl held or an open item menu keeps the list open; a release outside the
    // grid skips the handler but can still close the list.
    if (panel->pressedRow == -1 && !Shift.Contains(ssCtrl) && !(itemMenu && itemMenu->Visible))
        Visible = false;
}

void TfrmPlaces::sgKeyDown(TObject* Sender, WORD& Key, TShiftState Shift)
{
    if (!panel)
        return;
    // Either arrow leads back to the group bar. CanFocus is asked first because focusing a hidden
    // or disabled control raises an exception.
    if (Key == VK_LEFT || Key == VK_RIGHT) {
        Visible = false;
        if (panel->sg1->CanFocus())
            panel->sg1->SetFocus();
        return;
    }
    ListKeyDown(panel, Sender, Key, Shift);
}

void TfrmPlaces::FormDeactivate(TObject*)
{
    // Opening the item menu must not close the list it was opened from.
    if (!(itemMenu && itemMenu->Visible))
        Visible = false;
}

void TfrmPlaces::WndProc(TMessage& message)
{
    if (message.Msg == UM_SHUTDOWN) {
        // Reading Handle would create a window that does not exist yet, hence the check. The
        // message still goes on to the base class afterwards.
        if (HandleAllocated())
            ShowWindow(Handle, SW_HIDE);
        Visible = false;
    }
    TForm::WndProc(message);
}

void ShowPlacesList(TfrmPlaces* places, int32_t x, int32_t y, bool show, int32_t limit)
{
    TVStringGrid* sg = places->sg;
    if (sg->RowCount == 1)
        show = false; // a group of one place is opened at once
    // The sign of x only chooses the side. With x = -300 and a widest caption of 90, w is 110 and
    // left becomes 300 - 110 = 190, so the list spans 190 to 300; with x = 300 it would start at
    // 300.
    int32_t left = std::abs(x);
    const int32_t rows = std::min<int32_t>(sg->RowCount, dropDownMaxRows);
    int32_t width = 40;
    TCanvas* canvas = sg->Canvas;
    TFontStyles bold;
    // Widths are measured in bold, so a caption drawn bold still fits. Only the first 50 rows are
    // measured; a wider caption further down does not widen the list.
    bold << fsBold;
    canvas->Font->Assign(sg->Font);
    canvas->Font->Style = bold;
    sg->Row = 0;
    for (int32_t row = 0; row < rows; ++row)
        if (auto* place = dynamic_cast<vFoldPlace*>(RowItem(sg, row)))
            width = std::max<int32_t>(width, canvas->TextWidth(place->caption));
    if (HasOnlyEmptyRow(places)) {
        places->Visible = false;
    } else {
        const int32_t w = width + 20;
        if (x < 0)
            left -= w; // the drop-down ends at -x
        // Ten rows of 18 pixels ask for 184 in height; with y = 500 and limit = 600 only 100 are
        // given, and the grid scrolls the rest.
        if (show)
            places->SetBounds(left, y, w, std::min<int32_t>(rows * sg->DefaultRowHeight + 4, limit - y));
        sg->DefaultColWidth = w - 3;
        sg->SetColWidth(0, w - 3);
        if (show) {
            places->ShowNoActivate();
            SetWindowPos(places->Handle, HWND_TOPMOST, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | ZOrderKeptWhileMenuShows());
        } else {
            // A group of one place shows no drop-down: one still open for the group before goes.
            places->Visible = false;
            if (places->panel && places->panel->Visible && places->panel->CanFocus())
                places->panel->SetFocus();
        }
    }
    // The drawing buffer is matched to the grid here, after SetBounds has given the grid its new
    // size.
    if (places->panel) {
        if (TBitmap* buffer = places->panel->dropDownBuffer->Bitmap)
            buffer->SetSize(sg->Width, sg->Height);
    }
    // A list that has never been shown has no window yet, and none is made just for this.
    if (places->HandleAllocated())
        MakeTransparentFormExcludeControls(places, true);
}

int32_t PlacesRowCount(TfrmPlaces* places)
{
    return HasOnlyEmptyRow(places) ? 0 : int32_t(places->sg->RowCount);
}

bool HasOnlyEmptyRow(TfrmPlaces* places)
{
    return places->sg->RowCount == 1 && !places->sg->GetCellObject(0, 0);
}

bool IsCursorInPlacesGrid(TfrmPlaces* places, TPoint& point)
{
    POINT cursor{};
    GetCursorPos(&cursor);
    // The point is filled in even when the answer is false, so a caller can still use a position
    // outside the grid.
    point = places->sg->ScreenToClient(TPoint{cursor.x, cursor.y});
    return Inside(places->sg, point.x, point.y);
}

// ---------------------------------------------------------------------------------------------
// The item menu

TfrmMenu::TfrmMenu(TComponent* owner) : TCompanionForm(owner, WS_EX_NOACTIVATE)
{
    SetPanelFormLook(this);
    Name = "frmMenu";
    Caption = "Select:";
    pnl1 = new TPanel(this);
    pnl1->Name = "pnl1";
    pnl1->SetBounds(0, 0, 190, 97);
    pnl1->Color = clWhite;
    pnl1->BevelOuter = bvNone;
    pnl1->BevelInner = bvLowered;
    // A lowered bevel's right and bottom lines are white: on the white menu only the line around
    // it shows the menu's edge there.
    pnl1->BorderStyle = bsSingle;
    pnl1->Parent = this;
    auto command = [this](const char* name, const char* caption, int top) {
        auto* label = new TLabel(this);
        label->Name = name;
        label->Caption = AnsiString(caption);
        label->SetBounds(10, top, 170, 16);
        label->Font->Name = "Tahoma";
        label->Font->Height = -13;
        label->Font->Color = clBlack;
        label->Cursor = crHandPoint;
        label->Transparent = true;
        label->Parent = pnl1;
        return label;
    };
    // These captions stand until ShowItemMenu replaces them with the interface texts. The rows are
    // 20 pixels apart, and the image choice at 69 continues that spacing.
    lbEdName = command("lbEdName", "Edit name", 9);
    lbOp = command("lbOp", "Open in external window", 29);
    lbDel = command("lbDel", "Delete from list", 49);
    sbClose = new TSpeedButton(this);
    sbClose->Name = "sbClose";
    sbClose->Flat = true;
    sbClose->Caption = "x";
    sbClose->SetBounds(172, 3, 15, 15);
    sbClose->Parent = pnl1;
    cbImages = new TComboBox(this);
    cbImages->Name = "cbImages";
    cbImages->Style = csOwnerDrawFixed;
    cbImages->ItemHeight = 16;
    // Room for 16 items when the list drops down.
    cbImages->SetBounds(10, 69, 72, 16 * 16 + 24);
    cbImages->Parent = pnl1;
    AutoSize = true;

    lbEdName->OnClick = [this](TObject* s) { lbEdNameClick(s); };
    lbOp->OnClick = [this](TObject* s) { lbOpClick(s); };
    lbDel->OnClick = [this](TObject* s) { lbDelClick(s); };
    sbClose->OnClick = [this](TObject*) { Visible = false; };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    cbImages->OnDrawItem = [this](TWinControl* c, int index, const TRect& r, TOwnerDrawState state) {
        cbImagesDrawItem(c, index, r, state);
    };
    cbImages->OnChange = [this](TObject* s) { cbImagesChange(s); };
}

void TfrmMenu::SelectImage(int32_t item)
{
    // An item out of range, -1 included, leaves the present choice as it is instead of clearing
    // it.
    if (item >= 0 && item < cbImages->Items->Count)
        cbImages->ItemIndex = item;
}

void TfrmMenu::ResetImageRows(int32_t count)
{
    cbImages->Items->Clear();
    cbImages->Items->Add("None");
    // The count includes the "None" item: 4 gives "None", "1", "2" and "3", which stand for images
    // 0 to 2. A count of 0 or 1 leaves "None" alone.
    for (int32_t item = 1; item < count; ++item)
        cbImages->Items->Add(IntToStr(item));
}

void TfrmMenu::lbEdNameClick(TObject*)
{
    Visible = false;
    // Posted rather than called, so renaming starts only after this click has been dealt with and
    // the menu is hidden. The last parameter is 0 for the panel's own group bar and 1 for another
    // grid.
    if (panel && panel->HandleAllocated())
        PostMessageW(panel->Handle, UM_BOOKMARKCOMMAND, 0, targetGrid == panel->sg1 ? 0 : 1);
}

void TfrmMenu::lbOpClick(TObject*)
{
    Visible = false;
    if (!panel)
        return;
    // The command takes no grid as argument, so the target is set on the popup menu beforehand, as
    // if that menu had been opened over the grid.
    panel->popmOnObjects->PopupComponent = targetGrid;
    OpenItemMenuInExternalWindow(panel);
}

void TfrmMenu::lbDelClick(TObject*)
{
    if (panel) {
        // An open cell editor is closed first, so that it does not outlive the item it is editing.
        panel->sg1->EditorMode = false;
        panel->popmOnObjects->PopupComponent = targetGrid;
        DeleteItemCommand(panel);
    }
    Visible = false;
}

void TfrmMenu::FormDeactivate(TObject*)
{
    Visible = false;
    ClearAfterMenu(panel);
}

void TfrmMenu::cbImagesDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState)
{
    TCanvas* canvas = cbImages->Canvas;
    // The brush colour is kept and put back at the end, since the same canvas serves every item.
    // Item 3 writes "3" and draws image 2 to the right of it; where no image is found, only the
    // white background remains.
    const TColor brush = canvas->Brush->Color;
    canvas->Brush->Color = clWhite;
    canvas->FillRect(Rect);
    canvas->Font->Color = clBlack;
    if (Index == 0) {
        canvas->TextOutA(Rect.left + 2, Rect.top + 2, "None");
    } else if (TBitmap* image = panel && Index > 0 ? GroupImage(panel, Index - 1) : nullptr) {
        canvas->TextOutA(Rect.left + 2, Rect.top + 2, IntToStr(Index));
        canvas->Draw(Rect.left + 18, Rect.top, image);
    }
    canvas->Brush->Color = brush;
}

void TfrmMenu::cbImagesChange(TObject*)
{
    vFoldDialog* record = panel ? panel->GetDialogRecord() : nullptr;
    vDKCore* settings = PanelSettings(panel);
    if (!record || !settings)
        return;
    vFoldPlace* group = GetGroupAt(panel, false);
    // The selected row must still carry the caption the panel shows; otherwise the image would go
    // to a different group from the one the user sees.
    if (group && group->caption == panel->shownGroupCaption) {
        const int32_t index = panel->sg1->Row;
        const AnsiString caption = group->caption;
        // "None" is item 0 and so becomes -1, no image; item 3 becomes image 2.
        const int32_t image = cbImages->ItemIndex - 1;
        // The change captures the index and caption by value and looks the group up in the root it
        // is handed, instead of holding on to the group pointer found above. If no group matches,
        // nothing is changed.
        ChangePanelBookmarks(panel, *settings, [index, caption, image](vFoldPlace& root) {
            if (vFoldPlace* g = FindChildAt(root.subPlaces, index, caption))
                g->imageIndex = image;
        });
        if (targetGrid)
            targetGrid->Invalidate();
    }
    panel->SaveBookmarksAfterChange(true, true);
}

void SetMenuOwnerPanel(TfrmMenu* menu, TfrmA* panel)
{
    menu->panel = panel;
}

TfrmMenu* DropDownItemMenu(TfrmPlaces* places)
{
    if (places->itemMenu || !places->panel)
        return places->itemMenu;
    auto* menu = new TfrmMenu(places->panel);
    menu->FreeNotification(places); // the drop-down frees it and must hear when it goes
    SetMenuOwnerPanel(menu, places->panel);
    menu->cbImages->Visible = false;
    // The panel is cut by 20 pixels, the spacing of one menu row, because the image choice at the
    // bottom is hidden here.
    menu->pnl1->Height = menu->Height - 20;
    places->itemMenu = menu;
    return menu;
}

void ShowItemMenu(TfrmMenu* menu, TVStringGrid* grid)
{
    // The texts are fetched at each opening, so a changed interface language shows the next time.
    // Without the shared view the captions stay as they were.
    if (SharedBlock* view = GetProcessView()) {
        menu->lbOp->Caption = GetInterfaceText(view, textOpenOutside);
        menu->lbEdName->Caption = GetInterfaceText(view, textEditName);
        menu->lbDel->Caption = GetInterfaceText(view, textDelete);
    }
    // Must be set before the user can click: the rename, open and delete commands read their
    // target from it.
    menu->targetGrid = grid;
    POINT cursor{};
    GetCursorPos(&cursor);
    menu->SetBounds(cursor.x + 5, cursor.y + 5, menu->Width, menu->Height);
    menu->ShowNoActivate();
    SetWindowPos(menu->Handle, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    ClearAfterMenu(menu->panel);
}
