// The sheet's selection model: the selection rectangles, the anchor and the current cell.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::MoveSelectionEnd(const vPoint<int32_t>&) {}

void vCellEngine::SelectAll(bool, bool) {}

void vCellEngine::SelectFocusCell() {}

void vCellEngine::PointizeSelection(vBorderSet, vPoint<int32_t>*) {}

void vCellEngine::BreakSelection(ObjArray<vRect<int32_t>>&, vRect<int32_t>&, bool, bool) {}

void vCellEngine::BreakSelectionVert(ObjArray<vRect<int32_t>>&, vRect<int32_t>&, bool, bool) {}

bool vCellEngine::IsInSelection(vPoint<int32_t>&)
{
    return false;
}

void vCellEngine::Normalize(ObjArray<vRect<int32_t>>&) {}

void vCellEngine::GetUpLeftOfSelectionTo(int32_t&, int32_t&, ObjArray<vRect<int32_t>>&) {}

void vCellEngine::MoveUpLeftOfSelectionTo(int32_t, int32_t, ObjArray<vRect<int32_t>>&) {}

void vCellEngine::CheckSelectionsBounds() {}

void vCellEngine::CorrectCurrentPos() {}

void vCellEngine::ClearAtSelection(const kl&) {}

void vCellEngine::DelSelection(bool) {}
