// Scrolling by moving pixels needs the window system; here the lines are simply left to the next paint.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::ScrollAreaY(int32_t, int32_t) {}
void vCellEngine::ScrollAreaX(int32_t, int32_t) {}
void vCellEngine::MoveAreaThroughCache(void*, int32_t, int32_t, const vRect<int32_t>&) {}
