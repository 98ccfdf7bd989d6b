// Sorting rows, moving rows and columns through their index tables, and hiding lines.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::VSort(int32_t, VSORTORDER) {}

void vCellEngine::MoveColumn(int32_t, int32_t) {}

void vCellEngine::MoveRow(int32_t, int32_t) {}

void vCellEngine::ApplyCellIndex(int32_t, int32_t) {}

void vCellEngine::GetOrderAndHideStateX(vArray<uint32_t>&, vArray<bool>&, bool) {}

void vCellEngine::GetOrderAndHideStateY(vArray<uint32_t>&, vArray<bool>&, bool) {}

void vCellEngine::ChangeColsHidden(bool, int32_t, int32_t) {}

void vCellEngine::ChangeRowsHidden(bool, int32_t, int32_t) {}

void vCellEngine::UnhideAllColsRows(bool, bool) {}

template <class Names>
void vCellEngine::HideByVNames(Names&, bool)
{
}

template void vCellEngine::HideByVNames<ObjArray<kl>>(ObjArray<kl>& names, bool hide);
