// The in-place configurator's defaults and the sheet's side of in-place editing that painting and
// the model use.
#include "kelmlib/grid/Vgrid.h"

vInplaceConfigurator::~vInplaceConfigurator() {}

INPLACEEDITTYPE vInplaceConfigurator::GetInplaceType(int32_t, int32_t, const vRect<int32_t>&, const kl&)
{
    return 0;
}

uint8_t vInplaceConfigurator::GetCursorType(vCellEngine*, int32_t, int32_t)
{
    return 4;
}

vCustomInplaceEditEngine* vInplaceConfigurator::CreateInplaceEdit(INPLACEEDITTYPE, vCellEngine*,
                                                                  vRect<int32_t>&, vPoint<int32_t>, bool,
                                                                  bool)
{
    return nullptr;
}

void vInplaceConfigurator::DeleteInplaceEdit(vCellEngine* sheet)
{
    if (!sheet || !sheet->inplaceEdit || sheet->inplaceEdit->EditType != 0)
        return;
    // An editor the host made stays the host's.
    if (!sheet->inplaceEditExternal)
        delete sheet->inplaceEdit;
    sheet->inplaceEdit = nullptr;
}

bool vInplaceConfigurator::UpdateChanges(vCellEngine*, kl&, int32_t, int32_t)
{
    return true;
}

bool vInplaceConfigurator::ReloadEdit(vCellEngine*, int32_t, int32_t)
{
    return true;
}

void vInplaceConfigurator::PrepareEdit(vCustomInplaceEditEngine*, vCellEngine*, int32_t, int32_t,
                                       const vRect<int32_t>&, const kl&)
{
}

void vInplaceConfigurator::SetEditText(vCustomInplaceEditEngine*, vCellEngine*, int32_t, int32_t,
                                       const vRect<int32_t>&, const kl&)
{
}

void vInplaceConfigurator::PosChanged(vCustomInplaceEditEngine*, vCellEngine*, int32_t, int32_t, int32_t,
                                      int32_t)
{
}

void vInplaceConfigurator::CheckChanges(vCustomInplaceEditEngine*, vCellEngine*, vPoint<int32_t>) {}

bool vInplaceConfigurator::ShowFromEdit(vCustomInplaceEditEngine*, vCellEngine*, int32_t, int32_t,
                                        const vRect<int32_t>&, const kl&, vCellState*, CELLDETECT*)
{
    return false;
}

bool vInplaceConfigurator::RemoveLocalSelections()
{
    return true;
}

bool vInplaceConfigurator::IsLocalSelections()
{
    return true;
}

void vCellEngine::DeleteInplaceEdit()
{
    if (editConfigurator)
        editConfigurator->DeleteInplaceEdit(this);
}

void vCellEngine::ReCreateEdit(int32_t, int32_t) {}

bool vCellEngine::ShowThruEditConfigurator(int32_t col, int32_t row, vRect<int32_t>& rect, vCellState* state,
                                           CELLDETECT* detectRecord)
{
    vCellState own;
    if (!state) {
        GetCellState(col, row, own, -1);
        state = &own;
    }
    WorkRect = rect;
    if (!editConfigurator)
        return false;
    if (col >= fixXCount && row >= fixYCount) {
        if (!needHGrid)
            ++WorkRect.bottom;
        if (!needVGrid)
            ++WorkRect.right;
    }
    if (Driver)
        Driver->RemoveClippings(true);
    const kl* stored = StoredText(col, row);
    if (!editConfigurator->ShowFromEdit(inplaceEdit, this, col, row, WorkRect, stored ? *stored : kl(), state,
                                        detectRecord))
        return false;
    if (Driver)
        Driver->ActivePen = Driver->ActiveBrush = Driver->ActiveFont = -1;
    return true;
}
