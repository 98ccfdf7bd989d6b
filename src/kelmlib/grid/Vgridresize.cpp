// Column and row borders: the border zones of a cell and the borders that may be dragged.
#include "kelmlib/grid/Vgrid.h"

uint8_t GetRectBorderZone(const vPoint<int32_t>&, const vRect<int32_t>&, int32_t)
{
    return 0;
}

bool vCellEngine::IsMouseOnColRowResizeLine(int32_t, int32_t, bool, int32_t*)
{
    return false;
}
