// The sheet's cell objects: look-ups that drawing and sizing use, and the numerators' switches.
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::FindDataOwnersObj(const vPoint<int32_t>& cell, vArray<int32_t>& out)
{
    for (int32_t i = 0; i < objects.Index.count; ++i) {
        const vCellObject* object = objects.Index.data[i];
        if (object && cell.x >= object->rect.left && cell.x <= object->rect.right &&
            cell.y >= object->rect.top && cell.y <= object->rect.bottom)
            out.Add(i);
    }
}

// The numerator objects come with the cell-object kinds; until then the switches keep their flags.
void vCellEngine::SetLeftNumerate(bool on, int32_t)
{
    leftNumerate = on;
}

void vCellEngine::SetTopNumerate(bool on, int32_t)
{
    topNumerate = on;
}

void vCellEngine::ForceSheetSelLine() {}
