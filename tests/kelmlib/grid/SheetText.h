// Reading and writing a sheet's stored cell texts in tests, by logical cell.
#pragma once

#include "kelmlib/grid/Vgrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace sheettext {

// The stored text; empty for an empty cell or one the store has no slot for.
inline std::string TextAt(vCellEngine& sheet, int32_t col, int32_t row)
{
    const kl* text = sheet.StoredText(col, row);
    return text && text->count > 1 ? std::string(text->data) : std::string();
}

// Stores the text; the cell must have a slot.
inline void SetText(vCellEngine& sheet, int32_t col, int32_t row, const std::string& text)
{
    kl* stored = sheet.StoredText(col, row);
    ASSERT_NE(stored, nullptr) << col << "," << row;
    *stored = kl(text.c_str());
}

} // namespace sheettext
