// Geometry: cells to pixel rectangles and back, the scroll origin and the scroll bars' positions.
#include "kelmlib/grid/Vgrid.h"

int32_t CoordCalculator::FindByPixel(vArray<COORD>&, int32_t, uint32_t, int32_t&, int32_t&)
{
    return -1;
}

int32_t CoordCalculator::FindByIndex(vArray<COORD>&, int32_t, int32_t&, int32_t&, uint32_t)
{
    return -1;
}

void CoordCalculator::Reset()
{
    lastCol = lastRow = maxRow = maxCol = -1;
}

void vCellEngine::Cell2Rect(int32_t, int32_t, vRect<int32_t>& out)
{
    out = {};
}

void vCellEngine::Cell2Rect3(int32_t, int32_t, vRect<int32_t>& out)
{
    out = {};
}

bool vCellEngine::Cell2Rect2(int32_t, int32_t, vRect<int32_t>&)
{
    return false;
}

vPoint<int32_t> vCellEngine::DetectCellAtMouse(int32_t, int32_t)
{
    return {-1, -1};
}

void vCellEngine::CalcActualVisibleCAndR(const vRect<int32_t>&, int32_t& cols, int32_t& rows)
{
    cols = rows = 0;
}

int32_t vCellEngine::FindNextVisibleCol(int32_t from, bool)
{
    return from;
}

int32_t vCellEngine::FindNextVisibleRow(int32_t from, bool)
{
    return from;
}

bool vCellEngine::DetectNotHiddenX(int32_t&, bool)
{
    return false;
}

bool vCellEngine::DetectNotHiddenY(int32_t&, bool)
{
    return false;
}

void vCellEngine::CheckFirstCell(bool) {}
void vCellEngine::MakeCellVisible(const vPoint<int32_t>&) {}

bool vCellEngine::ScrollWindow(vBorders&, bool)
{
    return false;
}

int32_t vCellEngine::CalcSBPageSize(bool, int32_t max, int32_t min)
{
    return max - min;
}

int32_t vCellEngine::CalcSBPosition(bool)
{
    return 0;
}

int32_t vCellEngine::CalcFirstCellBySBPosition(int32_t, bool)
{
    return 0;
}

void vCellEngine::SetFirstCellBySBPosition(int32_t, bool) {}
