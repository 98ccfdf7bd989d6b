// TVGrid's informed object, which turns the sheets' notifications into the grid's events; the sheet
// lister; and the sheet's hand-over of its pending repaint regions to the grid's window.
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid_win.h"
#include "kelmlib/grid/Vgridlister.h"

#include "kelmlib/components/Vcldesktop_win.h"

#include <windows.h>

#include <cstdint>

namespace {

// The codes whose events carry the mouse button and the shift state of the notifying sheet (the key
// codes carry the shift state too).
bool CarriesShift(int32_t code)
{
    // For codes not listed here, SendCommandArg keeps the left button and an empty shift state.
    switch (code) {
    case VCN_MOUSEUP:
    case VCN_MOUSEDOWN:
    case VCN_MOUSEMOVE:
    case VCN_KEYUP:
    case VCN_KEYDOWN:
    case VCN_COLSIZINGBEGIN:
    case VCN_ROWSIZINGBEGIN:
    case VCN_SIZINGEND:
    case VCN_ROWMOVINGBEGIN:
    case VCN_COLMOVINGBEGIN:
    case VCN_MOVINGEND:
    case VCN_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The informed object

AnsiString TVGrid::EventInformator::GetVarValue(const AnsiString&, bool*, bool)
{
    return AnsiString();
}

bool TVGrid::EventInformator::GetAnswer(AnsiString&)
{
    return true;
}

// Turns a notification code into the matching event. Arguments arrive in IntArgs and ArgText, and
// some results go back through them, such as a changed key or a window handle. The return value is
// the answer, which stays true unless a handler that receives it by reference changes it; a grid
// without a handler therefore agrees to everything.
bool TVGrid::EventInformator::SendCommandArg(int32_t code, void* sender)
{
    bool answer = true;
    TVGrid* grid = owner;
    if (!grid)
        return answer;
    // The workbook notifies with itself as the sender: its handlers get its active sheet instead, so
    // that the sheet argument is always a sheet (or null).
    vCellEngine* sheet = grid->book && sender == static_cast<void*>(grid->book)
                             ? grid->book->activeSheet
                             : static_cast<vCellEngine*>(sender);
    // Most cell events use this layout, the cell first and the pixel position after it. The key
    // codes and the wheel put other things in the first slots and read IntArgs again for
    // themselves.
    const int cx = IntArgs[0], cy = IntArgs[1], x = IntArgs[2], y = IntArgs[3];
    // A shift state without a mouse button reports the left one.
    TMouseButton button = mbLeft;
    TShiftState shift;
    if (CarriesShift(code) && sheet)
        vShiftStateToVCL(sheet->ShiftState, button, shift);

    switch (code) {
    case VCN_CLICK:
        // A click tells the grid's handler before the cell's; the mouse button and move codes
        // below go the other way round.
        if (grid->OnClick)
            grid->OnClick(grid);
        if (grid->OnClickCell)
            grid->OnClickCell(grid, sheet, cx, cy);
        break;
    case VCN_DBLCLICK:
        if (grid->OnDblClickCell)
            grid->OnDblClickCell(grid, sheet, cx, cy);
        break;
    case VCN_MOUSEUP:
        if (grid->OnMouseUpCell)
            grid->OnMouseUpCell(grid, sheet, button, shift, x, y, cx, cy);
        if (grid->OnMouseUp)
            grid->OnMouseUp(grid, button, shift, x, y);
        break;
    case VCN_MOUSEDOWN:
        if (grid->OnMouseDownCell)
            grid->OnMouseDownCell(grid, sheet, button, shift, x, y, cx, cy);
        if (grid->OnMouseDown)
            grid->OnMouseDown(grid, button, shift, x, y);
        break;
    case VCN_MOUSEMOVE:
        if (grid->OnMouseMoveCell)
            grid->OnMouseMoveCell(grid, sheet, button, shift, x, y, cx, cy);
        if (grid->OnMouseMove)
            grid->OnMouseMove(grid, shift, x, y);
        break;
    case VCN_KEYUP:
    case VCN_KEYDOWN: {
        TVGridKeyCellEvent& event = code == VCN_KEYUP ? grid->OnKeyUpCell : grid->OnKeyDownCell;
        if (event) {
            // The handler gets the key by reference, and whatever it leaves there is written back
            // for the sheet. Only the low 16 bits take part, and without a handler the slot is not
            // touched.
            WORD key = WORD(IntArgs[0] & 0xFFFF);
            event(grid, sheet, key, shift);
            IntArgs[0] = key;
        }
        break;
    }
    case VCN_COLSIZINGBEGIN:
    case VCN_ROWSIZINGBEGIN:
        // One event serves both codes, the boolean telling columns from rows; a handler refuses
        // the sizing by setting answer to false.
        if (grid->OnSizingBegin)
            grid->OnSizingBegin(grid, sheet, button, shift, code == VCN_COLSIZINGBEGIN, answer, x, y, cx, cy);
        break;
    case VCN_SIZINGEND:
        if (grid->OnSizingEnd)
            grid->OnSizingEnd(grid, sheet, button, shift, x, y, cx, cy);
        break;
    case VCN_ROWMOVINGBEGIN:
    case VCN_COLMOVINGBEGIN:
        if (grid->OnMovingBegin)
            grid->OnMovingBegin(grid, sheet, button, shift, code == VCN_COLMOVINGBEGIN, answer, x, y, cx, cy);
        break;
    case VCN_MOVINGEND:
        if (grid->OnMovingEnd)
            grid->OnMovingEnd(grid, sheet, button, shift, x, y, cx, cy);
        break;
    case VCN_CHANGED:
        if (grid->OnChange)
            grid->OnChange(grid, sheet);
        // Runs after the handler, and without one too, so the scroll bars also take in what the
        // handler changed in the sheet.
        grid->SyncScrollBars();
        break;
    case VCN_APPLYEDITTEXT:
        if (grid->OnApplyEditText)
            grid->OnApplyEditText(grid, sheet, ArgText, answer, cx, cy);
        break;
    case VCN_APPLYCLPTEXT:
        if (grid->OnApplyClpText) {
            AnsiString text;
            grid->OnApplyClpText(grid, sheet, text, answer, cx, cy);
        }
        break;
    case VCN_PAGECHANGED:
        if (grid->OnPageChange)
            grid->OnPageChange(grid, sheet);
        grid->SyncScrollBars();
        break;
    case VCN_PAGECHANGING:
        if (grid->OnPageChanging)
            grid->OnPageChanging(grid, sheet, answer);
        break;
    case VCN_ALLOWCHANGECELL:
        if (grid->OnAllowChangeCell)
            grid->OnAllowChangeCell(grid, sheet, answer, cx, cy);
        grid->SyncScrollBars();
        break;
    case VCN_MOUSEWHEEL: {
        // Not handled unless a handler says so.
        const TPoint at(IntArgs[0], IntArgs[1]);
        // The slot brings in the pointer's x and takes out the handled flag, so the point must be
        // copied before this reset.
        IntArgs[0] = 0;
        if (grid->OnMouseWheelCell) {
            bool handled = false;
            grid->OnMouseWheelCell(grid, sheet, shift, grid->wheelDelta_, at, handled);
            IntArgs[0] = handled ? 1 : 0;
        }
        grid->SyncScrollBars();
        break;
    }
    case VCN_GETWINDOW:
        IntArgs[0] = int32_t(reinterpret_cast<intptr_t>(grid->GetHandle()));
        break;
    case VCN_GETHOST:
        IntArgs[0] = int32_t(reinterpret_cast<intptr_t>(grid));
        break;
    default:
        break;
    }
    return answer;
}

// ---------------------------------------------------------------------------------------------
// The sheet lister

bool TVGrid::IsSheetListerNowLoading() const
{
    // Without a lister this is false, so it can be asked at any stage of attaching or detaching.
    return sheetLister && sheetLister->ComponentState.Contains(csLoading);
}

// Makes another grid's active sheet the selector line for this grid's book, linking the grids both
// ways through sheetLister and listedGrid. Null only undoes the present link.
void TVGrid::SetSheetLister(TVGrid* const& lister)
{
    if (!lister) {
        DetachSheetLister();
        return;
    }
    vCellEngine* line = lister->book ? lister->book->activeSheet : nullptr;
    // A request that cannot be met is ignored before anything is let go, so an existing lister
    // stays attached.
    if (lister == this || !line || !book || !vGridLister::CanList(book, lister->book))
        return;
    // Each grid keeps one partner on each side: former ones are let go first.
    if (sheetLister && sheetLister != lister)
        DetachSheetLister();
    if (lister->listedGrid && lister->listedGrid != this)
        lister->listedGrid->DetachSheetLister();
    sheetLister = lister;
    vGridLister::Attach(book, lister->book);

    // The lister's sheet becomes the selector line.
    line->SetGridSize(2, 1);
    // The two columns become fixed only if the sheet really has that many after SetGridSize.
    if (2 <= line->colCount)
        line->fixXCount = 2;
    line->CheckFirstCell(true);
    line->fixYCount = 0;
    line->CheckFirstCell(true);
    // Cursor and selection must name the same cell, just beyond the fixed columns; the old
    // selections are emptied first so that one remains.
    line->CursorPos = {3, 0};
    line->selections.SetSize(0);
    line->selections.Add({3, 0, 3, 0});
    // With these off, GetCellState gives the line's fixed cells no selection flags and PreDrawCell
    // does not recolour them for the cursor or the marked line.
    line->allowFixedLProect = line->allowFixedTProect = false;
    line->allowFixedCLProect = line->allowFixedCTProect = false;
    line->allowColSizing = line->allowRowSizing = false;
    line->CursorKind = 0;
    line->objects.Clear();
    line->CreateSheetMovementButtons(0, 0);

    // Needs sheetLister to be set already, because IsSheetListerNowLoading looks at the lister
    // through it.
    book->CheckBookProp(IsSheetListerNowLoading());
    lister->Invalidate();
    lister->listedGrid = this;
    // The VCL now tells this grid when the lister is destroyed; DetachSheetLister withdraws the
    // request.
    lister->FreeNotification(this);
}

// Does nothing without a lister, so it may be called repeatedly.
void TVGrid::DetachSheetLister()
{
    TVGrid* lister = sheetLister;
    if (!lister)
        return;
    if (book) {
        vGridLister::Detach(book);
        // Comes before sheetLister is cleared, so the loading state passed on is still that of the
        // lister being left.
        book->CheckBookProp(IsSheetListerNowLoading());
    }
    // The back link is cleared only while it still names this grid, so a link to another grid
    // survives.
    if (lister->listedGrid == this)
        lister->listedGrid = nullptr;
    sheetLister = nullptr;
    RemoveFreeNotification(lister);
}

// ---------------------------------------------------------------------------------------------
// The sheet's repaint regions

void vCellEngine::NotifyInvalidateRegions()
{
    // Outside a paint bracket the driver names no window: the host does.
    HWND window = static_cast<HWND>(Driver ? Driver->GetWinHandle() : nullptr);
    if (!window)
        window = static_cast<HWND>(AskWindow());
    if (window && ::IsWindow(window)) {
        RECT pending{};
        ::GetUpdateRect(window, &pending, FALSE);
        // Single regions are sent only when the window has nothing waiting to be painted. If an
        // update is already pending, or InvalidateAll is set, the whole sheet is invalidated
        // instead.
        if (::IsRectEmpty(&pending) && !InvalidateAll) {
            for (int32_t i = 0; i < invalidRegions.count; ++i) {
                const vRect<int32_t>& r = invalidRegions.data[i];
                // The regions' right and bottom pixels are theirs.
                const RECT area{r.left, r.top, r.right + 1, r.bottom + 1};
                ::InvalidateRect(window, &area, FALSE);
            }
        } else {
            updMatrix.Set(0, 0);
            invalidatePending = false;
            // The sheet may fill just part of the window: with XOffset 10 and VisualWidth 200 the
            // area runs from 10 to 210, leaving its neighbours unpainted.
            const RECT all{XOffset, YOffset, XOffset + VisualWidth, YOffset + VisualHeight};
            ::InvalidateRect(window, &all, FALSE);
            InvalidateAll = false;
        }
    }
    // The list is emptied even when there was no window to tell, whereas InvalidateAll then stays
    // set for the next call.
    invalidRegions.SetSize(0);
}
