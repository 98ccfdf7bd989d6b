// The painting passes: the walk over the shown cells that draws them and records the pixel tables.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::PaintCells(bool, bool, bool) {}
void vCellEngine::PaintSub(int32_t, int32_t, const vRect<int32_t>&, bool, bool, bool) {}
void vCellEngine::AfterPaintCells() {}
void vCellEngine::PaintAfter(bool) {}
void vCellEngine::PaintOutCellFone(int32_t, int32_t) {}
void vCellEngine::PaintOutLine(const vRect<int32_t>&) {}
void vCellEngine::PaintFixedFrom(int32_t, bool) {}
void vCellEngine::DrawRectOfCells(int32_t, int32_t, int32_t, int32_t, bool) {}

bool vCellEngine::DrawLastOwn(int32_t, int32_t, bool)
{
    return false;
}
