// The sheet's keyboard handling: moving the current cell, selecting, editing and the clipboard keys.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::KeyDown(uint16_t& key, vShiftState& shift, vBorders* dirs)
{
    vInteractiveEngine::KeyDown(key, shift, dirs);
}

void vCellEngine::KeyUp(uint16_t& key, vShiftState& shift, vBorders* dirs)
{
    vInteractiveEngine::KeyUp(key, shift, dirs);
}

void vCellEngine::DoChar(uint16_t& character, vShiftState& shift)
{
    vInteractiveEngine::DoChar(character, shift);
}

bool vCellEngine::FindNextVisCellByDir(vBorders&, int32_t&, int32_t&)
{
    return false;
}

vPoint<int32_t> vCellEngine::FindNextCellByDir(vBorders&)
{
    return CursorPos;
}
