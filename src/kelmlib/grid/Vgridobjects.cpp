// The sheet's cell objects: look-ups that drawing and sizing use, and the numerators' switches.
#include "kelmlib/grid/Vcellkinds.h"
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

// Placeholders until the builders land.
void vCellEngine::PlaceObject(vCellObject* object)
{
    RemoveObjectByName(kl(object->Name));
    objects.Add(object);
    objects.RebuildIndex();
}

bool vCellEngine::RemoveObjectByName(const kl&)
{
    return false;
}

void vCellEngine::CreateButtonCell(int32_t, int32_t, const kl&, const kl&, CELLBUTTONKIND, const AnsiString&)
{
}
void vCellEngine::CreateSheetSelectCell(int32_t, int32_t, const kl&, const kl&, CELLSHEETKIND) {}
void vCellEngine::CreateExtDrawCell(int32_t, int32_t, const kl&, const kl&) {}
void vCellEngine::CreateExtDrawRange(const vRect<int32_t>&, const kl&) {}
void vCellEngine::CreateCrArrayObject(const kl&, const kl&, int32_t, const kl&, const vRect<int32_t>*) {}

void vCellEngine::SetLeftNumerate(bool on, int32_t)
{
    leftNumerate = on;
}

void vCellEngine::SetTopNumerate(bool on, int32_t)
{
    topNumerate = on;
}

void vCellEngine::CreateSheetMovementButtons(int32_t, int32_t) {}
void vCellEngine::ForceSheetSelLine() {}
void vCellEngine::CreateVSortButtons(int32_t, int32_t) {}
void vCellEngine::TuneParents() {}
void vCellEngine::MoveObjects(const vPoint<int32_t>&, const vPoint<int32_t>&, const vArray<int32_t>&) {}
void vCellEngine::SelectObjects(const vRect<int32_t>&, vArray<int32_t>&) {}
void vCellEngine::GetMinMaxObjYPos(int32_t&, int32_t&) {}
void vCellEngine::GetMinMaxObjXPos(int32_t&, int32_t&) {}

bool vCellEngine::IsObjectsIntersect(const kl&, FOBJLIST<kl>*)
{
    return false;
}
