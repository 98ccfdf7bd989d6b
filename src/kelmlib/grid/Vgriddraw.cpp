// Drawing one cell: its draw state, background, frame, grid lines, text and marks; the header
// projections.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::GetCellState(int32_t, int32_t, vCellState&, int32_t) {}
void vCellEngine::TuneCellTextByState(vCellState&) {}
void vCellEngine::PreDrawCell(int32_t, int32_t, const vRect<int32_t>&, vCellState&) {}
void vCellEngine::PostDrawCell(int32_t, int32_t, const vRect<int32_t>&, vCellState&) {}
void vCellEngine::DrawCellOwn(int32_t, int32_t, vRect<int32_t>&, int32_t, vCellState*, bool) {}
void vCellEngine::DrawCellDef(int32_t, int32_t, const vRect<int32_t>&, const kl&, vCellState&, bool) {}
void vCellEngine::DrawCellText(int32_t, int32_t, const vRect<int32_t>&, const kl&, vCellState&, bool) {}
void vCellEngine::DrawLeftProection(TMEM&, int32_t) {}
void vCellEngine::DrawTopProection(TMEM&, int32_t) {}
void vCellEngine::DrawLineProection(char*, int32_t, vRect<int32_t>&) {}
