// Named rows: rows found and filled by their names.
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::SetRowValues(int32_t row, int32_t firstCol, const kl& values, bool skipHidden,
                               char separator)
{
    FOBJLIST<kl> pieces;
    kl text = values;
    text.Split(pieces, separator, true);
    const bool rowInside = row >= 0 && row < rowCount;
    int64_t c = firstCol;
    for (auto* node = pieces.Head; node && c != colCount; node = node->Next, ++c) {
        if (skipHidden)
            while (c >= 0 && c < colCount && c < colHidden.count && colHidden.ItemAt(int32_t(c)))
                ++c;
        if (c == colCount)
            break;
        if (rowInside && c >= 0 && c < colCount)
            if (kl* stored = StoredText(int32_t(c), row))
                *stored = node->Item ? *node->Item : kl();
    }
}

// Placeholders until the named-row queries land.
void vCellEngine::CreateHeadedColumns(const kl&, bool, int32_t) {}
kl vCellEngine::GetItemByHead(const kl&, int32_t)
{
    return kl();
}
void vCellEngine::SetItemByHead(const kl&, const kl&, int32_t) {}
bool vCellEngine::SetPosToItemC(const kl&, int32_t, bool)
{
    return false;
}
bool vCellEngine::SetPosToVNamed(const kl&, bool)
{
    return false;
}
void vCellEngine::GetListOfSelectedInColumn(FOBJLIST<kl>&, int32_t, int32_t, int32_t) {}
void vCellEngine::GetListOfVNamesSelected(FOBJLIST<kl>&, int32_t, int32_t) {}
void vCellEngine::SelectItemsByColumn(FOBJLIST<kl>&, int32_t, int32_t, int32_t) {}
void vCellEngine::SelectItemsByVNames(FOBJLIST<kl>&, int32_t, int32_t) {}
void vCellEngine::DeleteByVName(const kl&, int32_t, int32_t) {}
kl vCellEngine::RowName(int32_t)
{
    return kl();
}
