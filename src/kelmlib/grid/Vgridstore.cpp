// The sheet in a file package.
#include "kelmlib/grid/Vgrid.h"

// Placeholders until the storage lands.
void vCellEngine::RecordConfiguration(OBJEQU_HOLDER&) {}

bool vCellEngine::SaveTo(FPACK&, bool)
{
    return true;
}

bool vCellEngine::LoadFrom(FPACK&, bool)
{
    return true;
}

bool vCellEngine::SaveObjectsTo(FPACK&, bool)
{
    return true;
}

bool vCellEngine::LoadObjectsFrom(FPACK&)
{
    return true;
}

bool vCellEngine::SaveTo(const AnsiString&, bool)
{
    return true;
}

bool vCellEngine::LoadFrom(const AnsiString&)
{
    return true;
}
