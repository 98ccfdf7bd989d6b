// Helpers the sheet's own units share (not part of the sheet's interface).
#pragma once

#include "kelmlib/base/Objarray.h"
#include "kelmlib/grid/Vgrid.h"

#include <cstdint>

namespace vgridgeom {

// The stored size of a line through the array's current table; null outside the array (Vgridgeom.cpp).
int16_t* LineSize(ObjArray<int16_t>& sizes, int32_t line);
// A line's size as a size: a negative one counts as 0, a line outside the array has none.
int32_t SizeOf(ObjArray<int16_t>& sizes, int32_t line);
// A line's hidden flag through the current table; a line outside the array is shown.
bool HiddenAt(ObjArray<bool>& hidden, int32_t line);
// The value saturated to 32 bits.
int32_t Clamp32(int64_t value);
// The update matrix's byte of a cell (row by row over the visible block); null outside it or when
// there is no matrix (Vgridinval.cpp).
unsigned char* MatrixByte(vCellEngine& sheet, int32_t col, int32_t row);

} // namespace vgridgeom
