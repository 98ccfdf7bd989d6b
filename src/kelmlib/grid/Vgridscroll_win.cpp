// Scrolling by moving the painted pixels of the window.
#include "kelmlib/grid/Vgrid.h"

#include <windows.h>

void vCellEngine::ScrollAreaY(int32_t, int32_t) {}
void vCellEngine::ScrollAreaX(int32_t, int32_t) {}
void vCellEngine::MoveAreaThroughCache(void*, int32_t, int32_t, const vRect<int32_t>&) {}
