// Markings: the drop mark, the sorted header and the drag start kept in markCells, and stepping
// through a named marking's cells.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::ShowMCell(MARKINGITEM, const vPoint<int32_t>&) {}

void vCellEngine::HideMCell(MARKINGITEM) {}

void vCellEngine::ReshowMCell(MARKINGITEM) {}

void vCellEngine::GetNextInMarking(vMarkingType*, int32_t&, int32_t&, const vBorders&, bool) {}
