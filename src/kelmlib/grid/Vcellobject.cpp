#include "kelmlib/grid/Vcellobject.h"

#include "kelmlib/base/Objequ.h"

#include <algorithm>

vCellObject::vCellObject()
{
    typeName = kl("vCellObject");
}

vCellObject::~vCellObject() {}

bool vCellObject::SaveTo(FPACK&, AnsiString&, bool)
{
    return true;
}

bool vCellObject::LoadFrom(FPACK&, AnsiString&, bool)
{
    return true;
}

vCellObject* vCellObject::GetObjectA()
{
    return nullptr;
}

void vCellObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>&, kl&, vCellState&, bool) {}

bool vCellObject::MouseClick(int32_t, int32_t, int32_t, int32_t, vShiftState&)
{
    return false;
}

void vCellObject::MouseDown(int32_t, int32_t, int32_t, int32_t, vShiftState&) {}
void vCellObject::MouseUp(int32_t, int32_t, int32_t, int32_t, vShiftState&) {}
void vCellObject::MouseMove(int32_t, int32_t, int32_t, int32_t, vShiftState&) {}
void vCellObject::KeyDown(uint16_t&, vShiftState&, vBorders*) {}
void vCellObject::KeyUp(uint16_t&, vShiftState&, vBorders*) {}
void vCellObject::KeyPress(uint16_t&, vShiftState&, vBorders*) {}
void vCellObject::OnParentCResize() {}

vRect<int32_t> vCellObject::GetTextRect(vRect<int32_t>& cellRect, vCellState&)
{
    return cellRect;
}

kl vCellObject::CalcValue(int32_t col, int32_t row)
{
    if (!owner)
        return kl();
    if (expression.count > 1 || (outFormat.count <= 1 && owner->parserText.count <= 1))
        return owner->GetValueThruParser(col, row);
    const kl* stored = owner->StoredText(col, row);
    return stored ? *stored : kl();
}

void vCellObject::ConfigureFrom(OBJEQU_HOLDER&, bool) {}

vRect<int32_t> vCellObject::GetVisRectC()
{
    if (!owner || rect.left >= owner->colCount || rect.top >= owner->rowCount)
        return {};
    return {rect.left, rect.top, std::min(rect.right, owner->colCount - 1) + 1,
            std::min(rect.bottom, owner->rowCount - 1) + 1};
}

FOBJLIST<vCellObject>* GetVCellObjectTypesArray()
{
    return nullptr;
}

void RegisterVCellStandardObjects() {}

vCellObject* CreateVCellObjectByType(const AnsiString&)
{
    return nullptr;
}
