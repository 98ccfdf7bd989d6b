// Cell formulas: the sheet's own formula engine and the sheet functions.
#include "kelmlib/grid/Vgrid.h"

#include "kelmlib/formula/Cparser.h"

void vCellEngine::CreateParser() {}

void vCellEngine::DeleteParser()
{
    delete parser;
    parser = nullptr;
}

kl vCellEngine::GetValue(int32_t column, int32_t row, int32_t*)
{
    return GetValueThruParser(column, row);
}

kl vCellEngine::GetValueThruParser(int32_t column, int32_t row)
{
    const kl* stored = StoredText(column, row);
    return stored ? *stored : kl();
}
