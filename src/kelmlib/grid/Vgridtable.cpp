// Text tables of cells (TAB between cells, CR LF after rows): writing, reading, the sheet's own
// clipboard and the system clipboard.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::GetDataAsTextTable(xFile&, const vRect<int32_t>&, bool, const kl&, int32_t, bool) {}

void vCellEngine::GetAllAsText(xFile&, bool, const kl&, int32_t, bool) {}

kl vCellEngine::RememberMultiSelectionText(bool, const kl&, int32_t, bool)
{
    return kl();
}

bool vCellEngine::CopyDataToClipboard(bool, bool)
{
    return false;
}

bool vCellEngine::PasteDataFromClipboard()
{
    return false;
}

void vCellEngine::PutTextTableToData(int32_t, int32_t, kl*, const char*, bool, bool) {}

void vCellEngine::PasteMultiSelectionText(int32_t, int32_t) {}
