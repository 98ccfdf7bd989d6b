// Named rows: rows found and filled by their names.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::SetRowValues(int32_t, int32_t, const kl&, bool, char) {}
