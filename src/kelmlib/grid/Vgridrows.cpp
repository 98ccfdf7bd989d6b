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
