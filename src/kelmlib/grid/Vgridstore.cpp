// The sheet in a file package.
#include "kelmlib/grid/Vgrid.h"

bool vCellEngine::SaveTo(FPACK&, bool)
{
    return true;
}

bool vCellEngine::LoadFrom(FPACK&, bool)
{
    return true;
}
