// The sheet's side of in-place editing: opening an editor on a cell, ending it and writing the text
// back, and remembering the editor's cursor from cell to cell.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::TryCreateEdit(int32_t, int32_t, int32_t, int32_t, vShiftState*, bool, bool) {}

void vCellEngine::CreateInplaceEdit(vRect<int32_t>&, vPoint<int32_t>, bool, bool, bool, bool) {}

void vCellEngine::EndEdit(bool, bool) {}

int32_t vCellEngine::CreateRectOfEdits(vRect<int32_t>&, bool)
{
    return 0;
}

void vCellEngine::RememberLastInplacePos() {}

void vCellEngine::UnlinkEditConfigurator() {}
