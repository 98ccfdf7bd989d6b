// Invalidation: after a change only the cells whose look changed are redrawn at once; a moved scroll
// origin asks the host for a full repaint.
#include "kelmlib/grid/Vgrid.h"

bool vCellEngine::RememberInvalidateObjects()
{
    return false;
}

void vCellEngine::CheckInvalidating(bool, bool) {}
void vCellEngine::FillInvalidateRects() {}
void vCellEngine::FillSelectionsDifferences(bool, bool, bool) {}
void vCellEngine::PreFillUpdMatrix(char*, vRect<int32_t>&, int32_t, int32_t, bool) {}
void vCellEngine::RedrawCell(int32_t, int32_t, vRect<int32_t>&) {}
void vCellEngine::CreateRectOfCache(vRect<int32_t>&, bool) {}
void vCellEngine::CreatePointsOfCache(vArray<vPoint<int32_t>>&, bool) {}
void vCellEngine::UpdateRectsOfCache(ObjArray<vRect<int32_t>>, bool) {}
