// Automatic sizing of columns and rows, the size setters and the totals of widths and heights.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::MeasureCellValue(int32_t, int32_t, bool, bool, bool, const vRect<int32_t>&, int32_t) {}
void vCellEngine::DoAutocorrectCellsSize() {}
void vCellEngine::AutocorrectCellsSizeInRange(const vRect<int32_t>&, bool, bool) {}
void vCellEngine::ResizeLastColumn() {}

int32_t vCellEngine::CalcColWidths(int32_t, int32_t, bool)
{
    return 0;
}

int32_t vCellEngine::CalcRowHeights(int32_t, int32_t, bool)
{
    return 0;
}

void vCellEngine::ChangeColsWidth(int32_t, int32_t, int32_t) {}
void vCellEngine::ChangeRowsHeight(int32_t, int32_t, int32_t) {}
void vCellEngine::SetDefaultCellW(int16_t, int32_t, int32_t) {}
void vCellEngine::SetDefaultCellH(int16_t, int32_t, int32_t) {}
