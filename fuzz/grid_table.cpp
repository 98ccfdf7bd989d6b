// The cell grid's text-table reader on raw bytes. The first byte picks the grid's size, which lines
// are hidden and the reader's options, the second the start cell; the rest is the table. The grid
// keeps its size, every array stays in step, no stored text holds a TAB or a line end, and the
// sheet can be written out again.
#include "kelmlib/base/Dfile.h"
#include "kelmlib/grid/Vgrid.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 16384)
        return 0;
    const uint8_t options = data[0], start = data[1];
    const int32_t cols = 1 + (options & 3), rows = 1 + ((options >> 2) & 3);
    vCellEngine sheet;
    sheet.SetGridSize(cols, rows);
    sheet.fixXCount = sheet.fixYCount = (options >> 6) & 1;
    if (options & 0x10) {
        sheet.colHidden.ItemAt(cols - 1) = true;
        sheet.rowHidden.ItemAt(0) = true;
    }
    const bool skipEmpty = (options & 0x20) != 0, includeHidden = (options & 0x80) != 0;
    const int32_t col = int32_t(start & 7) - 1, row = int32_t(start >> 3 & 7) - 1;

    kl text = kl::WithLength(int32_t(size - 2));
    std::memcpy(text.data, data + 2, size - 2);
    sheet.PutTextTableToData(col, row, &text, nullptr, skipEmpty, includeHidden);

    if (sheet.colCount != cols || sheet.rowCount != rows || sheet.cells.rows.count != cols)
        std::abort();
    for (int32_t c = 0; c < cols; ++c) {
        if (sheet.cells.rows.data[c].count != rows)
            std::abort();
        for (int32_t r = 0; r < rows; ++r) {
            const kl* stored = sheet.StoredText(c, r);
            if (!stored)
                std::abort();
            if (stored->count > 0 && std::strpbrk(stored->data, "\t\r\n"))
                std::abort();
        }
    }
    mFile out(nullptr);
    sheet.GetAllAsText(out, false, kl(), options & 1, true);
    return 0;
}
