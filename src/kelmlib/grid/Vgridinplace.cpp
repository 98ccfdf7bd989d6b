// The sheet's side of in-place editing: opening an editor on a cell, ending it and writing the text
// back, re-creating it after a move, and remembering the editor's cursor from cell to cell.
//
// Every editing call goes to the active configurator (editConfigurator); the sheet builds and fills
// no editor itself. The operations that open or close an editor draw at once, so each holds a paint
// bracket (nested in the caller's when there is one).
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/edit/Veditengine.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include <algorithm>
#include <cstdint>

namespace {

using EditorFlag = bool vCustomInplaceEditEngine::*;

// The workbook's eight edit option bytes in order, each with the editor flag it sets.
constexpr EditorFlag editOptionFlags[8] = {
    &vCustomInplaceEditEngine::IsOverwrite,      &vCustomInplaceEditEngine::IsMultiLine,
    &vCustomInplaceEditEngine::IsContinuousLine, &vCustomInplaceEditEngine::PersistentSelection,
    &vCustomInplaceEditEngine::IsAllowGrowText,  &vCustomInplaceEditEngine::NoMoveCursorThenInput,
    &vCustomInplaceEditEngine::AllowDeleteChars, &vCustomInplaceEditEngine::HigherCodeWins,
};

void CopyEditOptions(const uint8_t* settings, vCustomInplaceEditEngine& edit)
{
    if (!settings)
        return;
    for (int i = 0; i < 8; ++i)
        edit.*editOptionFlags[i] = settings[i] != 0;
}

// The last selection rectangle runs from the first scrolled row to the last row.
bool LastSelectionSpansAllRows(vCellEngine& sheet)
{
    if (sheet.selections.count == 0)
        return false;
    const vRect<int32_t> r = sheet.selections.ItemAt(sheet.selections.count - 1).Normalized();
    return r.top == sheet.fixYCount && r.bottom == sheet.rowCount - 1;
}

// The text editor's End stops on the line's last character; an editor opened to change a cell's text
// puts the caret after it, where typing appends, unless its text may not grow or a mask decides.
void CaretAfterLine(vCustomInplaceEditEngine& edit)
{
    auto* e = dynamic_cast<vEditEngine*>(&edit);
    if (!e || e->Mask || !e->IsAllowGrowText)
        return;
    const int32_t l = e->CursorPos.y;
    if (l < 0 || l >= e->Lines.Count)
        return;
    const vEditLine* line = e->Lines.GetAt(l);
    const int32_t length = line->count > 0 ? line->count - 1 : 0;
    if (e->CursorPos.x < length)
        e->MoveCursorTo(length, l, nullptr, true, false);
}

// The configurator's batch mode while editors are opened over a block of cells.
class BatchScope {
public:
    explicit BatchScope(vInplaceConfigurator* configurator) : configurator_(configurator)
    {
        if (configurator_)
            configurator_->batchMode = true;
    }
    ~BatchScope()
    {
        if (configurator_)
            configurator_->batchMode = false;
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    vInplaceConfigurator* configurator_;
};

} // namespace

void vCellEngine::TryCreateEdit(int32_t x, int32_t y, int32_t col, int32_t row, vShiftState* shift,
                                bool emptyText, bool caretToEnd)
{
    if (InformedObject) {
        InformedObject->IntArgs[0] = col;
        InformedObject->IntArgs[1] = row;
        if (!Notify(VCN_ALLOWCHANGECELL))
            return;
    }
    vGridPaintBracket bracket(*this);
    vArray<int32_t> owners;
    FindDataOwnersObj({col, row}, owners);
    const int32_t index = owners.count ? owners.data[0] : -1;
    vCellObject* object = index >= 0 && index < objects.Index.count ? objects.Index.data[index] : nullptr;
    vRect<int32_t> rect = detect.hitRect;
    if (object) {
        if (!object->allowInplaceEdit)
            return;
        vCellState state;
        GetCellState(col, row, state, index);
        vRect<int32_t> cellRect = detect.hitRect;
        rect = object->GetTextRect(cellRect, state);
    }
    CreateInplaceEdit(rect, {col, row}, emptyText, caretToEnd, false, false);
    if (!inplaceEdit || !shift)
        return;
    // The press that opened the editor places its cursor.
    inplaceEdit->Focused = true;
    inplaceEdit->DrawingSuspended = editConfigurator && editConfigurator->batchMode;
    inplaceEdit->MouseDown(x, y, *shift);
}

void vCellEngine::CreateInplaceEdit(vRect<int32_t>& rect, vPoint<int32_t> cell, bool emptyText,
                                    bool caretToEnd, bool withDetect, bool noInvalidate)
{
    if (cell.x < 0 || cell.y < 0)
        return;
    vGridPaintBracket bracket(*this);
    const bool wasOpen = inplaceEdit != nullptr;
    DeleteInplaceEdit();
    if (wasOpen && !noInvalidate)
        CheckInvalidating(true, false);
    const kl* stored = StoredText(cell.x, cell.y);
    if (!stored || !editConfigurator)
        return;
    // Copies: the configurator and the host may change the cell meanwhile.
    const kl text = *stored;
    const kl start = emptyText ? kl("") : text;

    const INPLACEEDITTYPE type = editConfigurator->GetInplaceType(cell.x, cell.y, rect, text);
    inplaceEdit = editConfigurator->CreateInplaceEdit(type, this, rect, cell, emptyText, caretToEnd);
    if (!inplaceEdit)
        return;
    CopyEditOptions(editSettings, *inplaceEdit);
    editConfigurator->PrepareEdit(inplaceEdit, this, cell.x, cell.y, rect, start);
    editConfigurator->SetEditText(inplaceEdit, this, cell.x, cell.y, rect, start);
    editCol = cell.x;
    editRow = cell.y;
    CheckCursorTypeC(cell.x, cell.y);

    ShowThruEditConfigurator(cell.x, cell.y, rect, nullptr, nullptr);
    if (withDetect)
        ShowThruEditConfigurator(cell.x, cell.y, rect, nullptr, &detect);

    if (inplaceEdit && caretToEnd) {
        inplaceEdit->Focused = true;
        vShiftState none;
        // End puts the cursor after the text; the host's redraw key makes the editor count it as
        // moved.
        for (uint16_t key : {uint16_t(35), uint16_t(2)}) {
            vBorders dirs;
            inplaceEdit->KeyDown(key, none, &dirs);
        }
        if (inplaceEdit)
            CaretAfterLine(*inplaceEdit);
    } else if (inplaceEdit && detect.editPosValid) {
        inplaceEdit->DrawingSuspended = editConfigurator && editConfigurator->batchMode;
        vBorders dirs = detect.editCursorDir;
        if (keepEditCursorPos)
            inplaceEdit->MoveCursorTo(detect.editCursorPos.x, detect.editCursorPos.y, &dirs, true, false);
        else
            inplaceEdit->MoveCursorToPixPoint(detect.editPos2.x, detect.editPos2.y, &dirs);
        detect.editPosValid = false;
    }
    // The editor selected its own objects into the shared device context.
    if (Driver)
        Driver->ActivePen = Driver->ActiveBrush = Driver->ActiveFont = -1;
}

void vCellEngine::EndEdit(bool cancel, bool close)
{
    vGridPaintBracket bracket(*this);
    RememberLastInplacePos();
    if (cancel) {
        DeleteInplaceEdit();
        CheckInvalidating(true, false);
        CheckCursorTypeC(editCol, editRow);
        return;
    }
    if (!inplaceEdit)
        return;
    kl text = inplaceEdit->GetText().Trim(" ", false, true);

    // The configurator may take the text over (true) or rewrite it; the host's answer decides last.
    bool skip = false;
    if (editConfigurator)
        skip = editConfigurator->UpdateChanges(this, text, editCol, editRow);
    if (InformedObject) {
        InformedObject->IntArgs[0] = editCol;
        InformedObject->IntArgs[1] = editRow;
        InformedObject->ArgText =
            AnsiString(text.count > 0 ? text.data : "", text.count > 0 ? text.count - 1 : 0);
        skip = !Notify(VCN_APPLYEDITTEXT);
        text = kl(InformedObject->ArgText);
    }
    // A cell that left the grid meanwhile loses the text.
    if (!skip && editCol >= 0 && editCol < colCount && editRow >= 0 && editRow < rowCount)
        if (kl* slot = StoredText(editCol, editRow))
            *slot = text;

    if (close) {
        if (inplaceEdit && LastSelectionSpansAllRows(*this)) {
            inplaceEdit->SelStart.x = vNoPosition;
            inplaceEdit->SelEnd.x = vNoPosition;
            inplaceEdit->DropSelectionOnSelectKey = true;
        }
        DeleteInplaceEdit();
        if (!noEditRepaint)
            CheckInvalidating(true, false);
    }
    if (!skip)
        Notify(VCN_CHANGED);
    CheckCursorTypeC(editCol, editRow);
}

void vCellEngine::ReCreateEdit(int32_t, int32_t)
{
    if (!inplaceEdit || editCol != CursorPos.x || editRow != CursorPos.y) {
        vRect<int32_t> rect;
        Cell2Rect(CursorPos.x, CursorPos.y, rect);
        bool carry = false;
        if (inplaceEdit && LastSelectionSpansAllRows(*this)) {
            inplaceEdit->PrevSelStart = inplaceEdit->SelStart;
            inplaceEdit->PrevSelEnd = inplaceEdit->SelEnd;
            carry = true;
        }
        CreateInplaceEdit(rect, CursorPos, false, false, false, true);
        // A new editor's previous positions are none: its cursor and anchor stand at the end.
        if (carry && inplaceEdit) {
            inplaceEdit->SelStart = inplaceEdit->PrevSelStart;
            inplaceEdit->SelEnd = inplaceEdit->PrevSelEnd;
        }
    }
    if (editConfigurator)
        editConfigurator->PosChanged(inplaceEdit, this, CursorPos.x, CursorPos.y, PrevCursorPos.x,
                                     PrevCursorPos.y);
}

// Only the last cell's editor stays open; the sizes come from a configurator that measures through
// the detect record.
int32_t vCellEngine::CreateRectOfEdits(vRect<int32_t>& cellRange, bool fitWidths)
{
    vGridPaintBracket bracket(*this);
    CheckFirstCell(true);
    BatchScope batch(editConfigurator);
    int32_t result = 4;
    const vRect<int32_t> r = cellRange.Normalized();
    // Cells outside the grid get no editor: the walk keeps to the grid.
    const int32_t left = std::max(r.left, 0), right = std::min(r.right, colCount - 1);
    const int32_t top = std::max(r.top, 0), bottom = std::min(r.bottom, rowCount - 1);
    for (int32_t row = top; row <= bottom; ++row)
        for (int32_t col = left; col <= right; ++col) {
            vRect<int32_t> rect;
            Cell2Rect(col, row, rect);
            CreateInplaceEdit(rect, {col, row}, false, false, true, true);
            result = std::max(result, detect.editRectData);
            if (fitWidths && col < colWidths.count)
                colWidths.ItemAt(col) = detect.editRectData16;
        }
    return result;
}

void vCellEngine::RememberLastInplacePos()
{
    if (!inplaceEdit) {
        detect.editPosValid = false;
        return;
    }
    detect.editCursorPos = inplaceEdit->CursorPos;
    int32_t x = 0, y = 0;
    inplaceEdit->GetCursorPosInPixels(x, y);
    detect.editPos2 = {x, y};
    detect.editPosValid = true;
}

void vCellEngine::UnlinkEditConfigurator()
{
    if (editConfigurator)
        editConfigurator->DeleteInplaceEdit(this);
    editConfigurator = ownConfigurator;
}
