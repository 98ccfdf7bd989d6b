// The sheet's keyboard handling: moving the current cell, selecting, editing and the clipboard keys.
//
// A key first goes to the open in-place editor, which keeps it or hands it back; the sheet then acts
// on what is left: F2 opens an editor, Insert and Delete with modifiers copy, paste and cut, and the
// movement keys step the current cell (by a shown cell, by a page, or by scrolling one row with
// Ctrl+Up and Ctrl+Down) and extend or collapse the selection. Every key but Shift or Ctrl alone is
// reported to the host after the work (VCN_KEYDOWN), and every release (VCN_KEYUP).
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/grid/Vgrid.h"

#include <cstdint>

namespace {

// Virtual-key codes, and the engines' pseudo-keys below 8.
constexpr uint16_t keyNone = 0;
constexpr uint16_t keyToCurrent = 1; // collapses the active rectangle onto the current cell
constexpr uint16_t keyEditorOwn = 2; // the editor's own
constexpr uint16_t keyTab = 9;
constexpr uint16_t keyReturn = 13;
constexpr uint16_t keyShift = 16;
constexpr uint16_t keyControl = 17;
constexpr uint16_t keyEscape = 27;
constexpr uint16_t keyPageUp = 33;
constexpr uint16_t keyPageDown = 34;
constexpr uint16_t keyLeft = 37;
constexpr uint16_t keyUp = 38;
constexpr uint16_t keyRight = 39;
constexpr uint16_t keyDown = 40;
constexpr uint16_t keyInsert = 45;
constexpr uint16_t keyDelete = 46;
constexpr uint16_t keyF2 = 113;

// The keys that mean a direction; a page key moves by pages.
struct KeyDirection {
    uint16_t key;
    vBorderSet direction;
    bool page;
};
constexpr KeyDirection keyDirections[] = {
    {keyToCurrent, vbsNone, false}, {keyLeft, vbsLeft, false}, {keyRight, vbsRight, false},
    {keyUp, vbsUp, false},          {keyDown, vbsDown, false}, {keyPageUp, vbsUp, true},
    {keyPageDown, vbsDown, true},
};

void ReportKey(vCellEngine& sheet, VCELLNOTIFY code, uint16_t key)
{
    if (sheet.InformedObject)
        sheet.InformedObject->IntArgs[0] = key;
    sheet.Notify(code);
}

bool Vertical(const vBorders& dirs)
{
    return dirs.Contains(vbsUp) || dirs.Contains(vbsDown);
}

bool Horizontal(const vBorders& dirs)
{
    return dirs.Contains(vbsLeft) || dirs.Contains(vbsRight);
}

// The editor's in-place mode: Shift with a key belongs to the sheet, Ctrl+Shift selects text.
bool InPlaceMode(const vCellEngine& sheet)
{
    return sheet.inplaceEdit && sheet.inplaceEdit->CtrlShiftSelects;
}

// The edit column over the rows of the last selection rectangle.
vRect<int32_t> EditColumnOverLastRect(vCellEngine& sheet)
{
    vRect<int32_t> r = sheet.selections.count > 0
                           ? sheet.selections.data[sheet.selections.count - 1].Normalized()
                           : vRect<int32_t>{};
    r.left = r.right = sheet.editCol;
    return r;
}

void SetOnly(ObjArray<vRect<int32_t>>& list, const vRect<int32_t>& rect)
{
    if (list.count > 0)
        list.Remove(0, list.count);
    list.Add(rect);
}

// What one key press carries through the handler.
struct KeyWork {
    bool editEnded = false;
    // The selection as it was before the editor's Ctrl+Shift selection emptied it.
    bool restoreSaved = false;
    ObjArray<vRect<int32_t>> restore;
    // The rectangle the selection becomes.
    bool replace = false;
    vRect<int32_t> replacement;
};

// Moves one step: the drop mark while a line is dragged, else the current cell, extending the active
// rectangle with Shift or collapsing it onto the new cell without.
void StepOnce(vCellEngine& sheet, vBorders& dirs, bool shift)
{
    if (sheet.colMoving || sheet.rowMoving) {
        vPoint<int32_t>* mark = sheet.markCells.count > 0 ? &sheet.markCells.data[0] : nullptr;
        const bool marked = mark && mark->x != -1;
        if (marked) {
            if (sheet.colMoving)
                sheet.CursorPos.x = mark->x;
            if (sheet.rowMoving)
                sheet.CursorPos.y = mark->y;
        }
        sheet.FindNextVisCellByDir(dirs, sheet.CursorPos.x, sheet.CursorPos.y);
        if (marked)
            *mark = sheet.colMoving ? vPoint<int32_t>{sheet.CursorPos.x, 0}
                                    : vPoint<int32_t>{0, sheet.CursorPos.y};
        return;
    }
    if (shift) {
        sheet.MoveSelectionEnd(sheet.FindNextCellByDir(dirs));
        return;
    }
    const vPoint<int32_t> cell = sheet.FindNextCellByDir(dirs);
    sheet.anchorCol = cell.x;
    sheet.anchorRow = cell.y;
    sheet.MoveSelectionEnd(cell);
}

// The moving part of a key press with directions: the step count, the selection put back or
// replaced, the scroll marks, then the steps, the view following the current cell and the redraw.
void MoveByKey(vCellEngine& sheet, vBorders& dirs, bool shift, bool ctrl, bool page, bool markUp,
               bool markDown, KeyWork& work)
{
    int64_t steps = 1;
    sheet.PaintCells(false, true, false);
    if (page) {
        if (sheet.pageStep != -1) {
            steps = sheet.pageStep;
        } else if (Vertical(dirs)) {
            int32_t cols = 0, rows = 0;
            sheet.CalcActualVisibleCAndR(sheet.detect.visible, cols, rows);
            steps = rows;
        }
    }
    if (work.restoreSaved)
        sheet.selections = work.restore;
    if (!sheet.RememberInvalidateObjects())
        return;
    if (work.replace)
        SetOnly(sheet.selections, work.replacement);

    const int32_t origin = sheet.firstCellY;
    if (markUp) {
        const int32_t next = sheet.FindNextVisibleRow(sheet.firstCellY, true);
        if (next == sheet.firstCellY)
            dirs.Exclude(vbsUp);
        sheet.firstCellY = next;
    }
    if (markDown) {
        const int32_t next = sheet.FindNextVisibleRow(sheet.firstCellY, false);
        if (next == sheet.firstCellY)
            dirs.Exclude(vbsDown);
        sheet.firstCellY = next;
    }
    // The visible range the view follows is the one after the scroll.
    if (sheet.firstCellY != origin)
        sheet.PaintCells(false, true, false);

    const bool inPlace = InPlaceMode(sheet);
    if (inPlace && Vertical(dirs)) {
        if (!shift && !ctrl)
            sheet.inplaceEdit->HostSelectionMark = true;
        else if (shift && ctrl)
            sheet.inplaceEdit->HostSelectionMark = false;
    }
    if (!(inPlace && shift && ctrl && Horizontal(dirs))) {
        // An open edit is committed before the current cell leaves it.
        if (sheet.inplaceEdit && (Vertical(dirs) || Horizontal(dirs)))
            sheet.EndEdit(false, false);
        // Ctrl+Up and Ctrl+Down leave the selection as it was.
        ObjArray<vRect<int32_t>> kept;
        if (markUp || markDown)
            kept = sheet.selections;
        for (int64_t i = 0; i < steps; ++i) {
            const vPoint<int32_t> before = sheet.CursorPos;
            StepOnce(sheet, dirs, shift);
            // A step that moved nothing is the last: the next ones would not move either.
            if (sheet.CursorPos.x == before.x && sheet.CursorPos.y == before.y)
                break;
        }
        if (markUp || markDown)
            sheet.selections = kept;
        sheet.MakeCellVisible(sheet.CursorPos);
    }
    sheet.CheckInvalidating(false, work.editEnded);
}

} // namespace

void vCellEngine::KeyDown(uint16_t& key, vShiftState& shift, vBorders* dirs)
{
    vGridPaintBracket bracket(*this);
    if (key == keyShift || key == keyControl)
        return;
    vInteractiveEngine::KeyDown(key, shift, dirs);
    bool S = shift.Contains(vssShift);
    const bool C = shift.Contains(vssCtrl);
    KeyWork work;

    if (mouseInFixedCols || mouseInFixedRows) {
        // A selection drag from the fixed lines bypasses the editor.
    } else if (!inplaceEdit) {
        work.editEnded = noEditRepaint;
    } else if (key == keyReturn || key == keyEscape) {
        EndEdit(key == keyEscape, true);
        work.editEnded = true;
    } else if (InPlaceMode(*this) && S && !C && key != keyInsert && key != keyDelete) {
        // Shift with a key belongs to the sheet.
        if (key != keyTab) {
            if (trackEditSelection && editConfigurator && editConfigurator->IsLocalSelections()) {
                editConfigurator->RemoveLocalSelections();
                work.replace = true;
                work.replacement = EditColumnOverLastRect(*this);
            }
            work.editEnded = true;
        }
    } else if (key == keyNone) {
        ReportKey(*this, VCN_KEYDOWN, key);
        return;
    } else {
        vCustomInplaceEditEngine* edit = inplaceEdit;
        const vPoint<int32_t> caret = edit->CursorPos, anchor = edit->SelStart;
        if (edit->HostSelectionMark && edit->CtrlShiftSelects && S) {
            if (C) {
                edit->DropSelectionOnSelectKey = true;
                anchorCol = CursorPos.x;
                anchorRow = CursorPos.y;
                work.restore = selections;
                work.restoreSaved = true;
            }
            if (selections.count > 0)
                selections.Remove(0, selections.count);
        }
        // The flag tells about this key alone.
        edit->HandBackKey = false;
        edit->KeyDown(key, shift, dirs);
        if (editConfigurator && inplaceEdit && key != keyToCurrent && key != keyEditorOwn) {
            kl text = inplaceEdit->GetText();
            editConfigurator->UpdateChanges(this, text, editCol, editRow);
        }
        bool passOn = (inplaceEdit && inplaceEdit->HandBackKey) || (key == keyTab && allowTabGoing);
        if (!passOn)
            detect.editPosValid = false;
        if (editConfigurator)
            editConfigurator->CheckChanges(inplaceEdit, this, CursorPos);
        if (passOn && noEditRepaint)
            RememberLastInplacePos();
        if (trackEditSelection && inplaceEdit) {
            const vPoint<int32_t> caretNow = inplaceEdit->CursorPos, anchorNow = inplaceEdit->SelStart;
            const bool moved = caretNow.x != caret.x || caretNow.y != caret.y || anchorNow.x != anchor.x ||
                               anchorNow.y != anchor.y;
            if (work.restoreSaved || moved) {
                const vRect<int32_t>* holding = IsInRects(CursorPos.x, CursorPos.y, selections);
                if (holding && holding->top != holding->bottom) {
                    redrawRects.Add(*holding);
                    key = keyToCurrent;
                } else {
                    work.replace = true;
                    work.replacement = {editCol, editRow, editCol, editRow};
                }
                passOn = true;
            }
        }
        if (InPlaceMode(*this) && S) {
            if (!C) {
                passOn = true;
            } else if (selections.count > 0 && !work.replace) {
                work.replace = true;
                work.replacement = EditColumnOverLastRect(*this);
                anchorCol = editCol;
            }
        }
        if (!passOn) {
            // The editor kept the key.
            ReportKey(*this, VCN_KEYDOWN, key);
            return;
        }
        work.editEnded = true;
    }

    if (key == keyF2 && allowF2Edit) {
        Cell2Rect(CursorPos.x, CursorPos.y, detect.hitRect);
        TryCreateEdit(0, 0, CursorPos.x, CursorPos.y, nullptr, false, true);
    }

    if (key == keyInsert && C && !S)
        CopyDataToClipboard(false, false);
    else if (key == keyInsert && S)
        PasteDataFromClipboard();
    else if (key == keyDelete && S)
        CopyDataToClipboard(true, false);

    vBorders local;
    vBorders& d = dirs ? *dirs : local;
    bool page = false;
    // The scroll marks of Ctrl with an arrow (the in-place editor keeps Ctrl+Shift for its text).
    const bool scrollMark = C && !(S && InPlaceMode(*this));
    bool markUp = false, markDown = false;
    if (key == keyTab) {
        if (allowTabGoing) {
            d.Include(S ? vbsLeft : vbsRight);
            S = false;
        }
    } else {
        for (const KeyDirection& k : keyDirections)
            if (k.key == key) {
                d.Include(k.direction);
                page = k.page;
                markUp = k.direction == vbsUp && !k.page && scrollMark;
                markDown = k.direction == vbsDown && !k.page && scrollMark;
            }
    }

    detect.editCursorDir = d;
    if (!d.IsEmpty())
        MoveByKey(*this, d, S, C, page, markUp, markDown, work);
    ReportKey(*this, VCN_KEYDOWN, key);
}

void vCellEngine::KeyUp(uint16_t& key, vShiftState& shift, vBorders* dirs)
{
    vInteractiveEngine::KeyUp(key, shift, dirs);
    ReportKey(*this, VCN_KEYUP, key);
}

void vCellEngine::DoChar(uint16_t& character, vShiftState& shift)
{
    vGridPaintBracket bracket(*this);
    if (!RememberInvalidateObjects())
        return;
    bool changed = false;
    if (inplaceEdit) {
        inplaceEdit->Focused = true;
        const vPoint<int32_t> caret = inplaceEdit->CursorPos, cell = CursorPos;
        if (editConfigurator)
            editConfigurator->ReloadEdit(this, editCol, editRow);
        if (inplaceEdit)
            inplaceEdit->DoChar(character, shift);
        CorrectCurrentPos();
        if (inplaceEdit && editConfigurator &&
            (inplaceEdit->CursorPos.x != caret.x || inplaceEdit->CursorPos.y != caret.y))
            editConfigurator->CheckChanges(inplaceEdit, this, CursorPos);
        changed = CursorPos.x != cell.x || CursorPos.y != cell.y || !inplaceEdit;
    } else if (character != keyReturn && character != keyEscape && character != keyTab && allowTabGoing &&
               allowEdit && colCount > fixXCount && rowCount > fixYCount) {
        // Typing replaces the cell's text: the editor opens empty and takes the character.
        Cell2Rect2(CursorPos.x, CursorPos.y, detect.hitRect);
        TryCreateEdit(0, 0, CursorPos.x, CursorPos.y, nullptr, true, false);
        if (inplaceEdit) {
            inplaceEdit->Focused = true;
            inplaceEdit->DoChar(character, shift);
        }
    }
    if (!inplaceEdit || !inplaceEdit->Focused)
        MakeCellVisible(CursorPos);
    CheckInvalidating(false, changed);
}

bool vCellEngine::FindNextVisCellByDir(vBorders& dirs, int32_t& col, int32_t& row)
{
    const int32_t startCol = col, startRow = row;
    // A step that finds no shown line leaves the position where it was.
    const auto step = [](int32_t& index, int32_t by, bool backward, auto onShown) {
        int32_t moved = int32_t(int64_t(index) + by);
        if (onShown(moved, backward))
            index = moved;
    };
    const auto shownX = [this](int32_t& i, bool backward) { return DetectNotHiddenX(i, backward); };
    const auto shownY = [this](int32_t& i, bool backward) { return DetectNotHiddenY(i, backward); };
    if (dirs.Contains(vbsLeft) && col > INT32_MIN)
        step(col, -1, true, shownX);
    else if (dirs.Contains(vbsRight) && col < INT32_MAX)
        step(col, 1, false, shownX);
    if (dirs.Contains(vbsUp) && row > INT32_MIN)
        step(row, -1, true, shownY);
    else if (dirs.Contains(vbsDown) && row < INT32_MAX)
        step(row, 1, false, shownY);
    // The index stays inside the sheet.
    if (col > colCount - 1 && col != startCol)
        col = startCol;
    if (row > rowCount - 1 && row != startRow)
        row = startRow;
    return col != startCol || row != startRow;
}

vPoint<int32_t> vCellEngine::FindNextCellByDir(vBorders& dirs)
{
    FindNextVisCellByDir(dirs, CursorPos.x, CursorPos.y);
    return CursorPos;
}
