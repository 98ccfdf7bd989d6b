// The cell-object kinds.
#include "kelmlib/grid/Vcellkinds.h"

vCellNumeratorObject::vCellNumeratorObject() {}
vCellNumeratorObject::~vCellNumeratorObject() {}

bool vCellNumeratorObject::SaveTo(FPACK&, AnsiString&, bool)
{
    return true;
}

bool vCellNumeratorObject::LoadFrom(FPACK&, AnsiString&, bool)
{
    return true;
}

vCellObject* vCellNumeratorObject::GetObjectA()
{
    return nullptr;
}

kl vCellNumeratorObject::CalcValue(int32_t, int32_t)
{
    return kl();
}

vCellButtonObject::vCellButtonObject() {}
vCellButtonObject::~vCellButtonObject() {}

bool vCellButtonObject::SaveTo(FPACK&, AnsiString&, bool)
{
    return true;
}

bool vCellButtonObject::LoadFrom(FPACK&, AnsiString&, bool)
{
    return true;
}

vCellObject* vCellButtonObject::GetObjectA()
{
    return nullptr;
}

void vCellButtonObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>&, kl&, vCellState&, bool) {}

bool vCellButtonObject::MouseClick(int32_t, int32_t, int32_t, int32_t, vShiftState&)
{
    return false;
}

vCellSheetSelectObject::vCellSheetSelectObject() {}
vCellSheetSelectObject::~vCellSheetSelectObject() {}

bool vCellSheetSelectObject::SaveTo(FPACK&, AnsiString&, bool)
{
    return true;
}

bool vCellSheetSelectObject::LoadFrom(FPACK&, AnsiString&, bool)
{
    return true;
}

vCellObject* vCellSheetSelectObject::GetObjectA()
{
    return nullptr;
}

void vCellSheetSelectObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>&, kl&, vCellState&, bool) {}

bool vCellSheetSelectObject::MouseClick(int32_t, int32_t, int32_t, int32_t, vShiftState&)
{
    return false;
}

vRect<int32_t> vCellSheetSelectObject::GetTextRect(vRect<int32_t>& cellRect, vCellState&)
{
    return cellRect;
}

vCellImgDrawerObject::vCellImgDrawerObject() {}
vCellImgDrawerObject::~vCellImgDrawerObject() {}

vCellObject* vCellImgDrawerObject::GetObjectA()
{
    return nullptr;
}

void vCellImgDrawerObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>&, kl&, vCellState&, bool) {}

vCellMenuItemObject::vCellMenuItemObject() {}
vCellMenuItemObject::~vCellMenuItemObject() {}

bool vCellMenuItemObject::SaveTo(FPACK&, AnsiString&, bool)
{
    return true;
}

bool vCellMenuItemObject::LoadFrom(FPACK&, AnsiString&, bool)
{
    return true;
}

vCellObject* vCellMenuItemObject::GetObjectA()
{
    return nullptr;
}

void vCellMenuItemObject::OwnerDraw(int32_t, int32_t, const vRect<int32_t>&, kl&, vCellState&, bool) {}

bool vCellMenuItemObject::MouseClick(int32_t, int32_t, int32_t, int32_t, vShiftState&)
{
    return false;
}

void vCellMenuItemObject::HideChilds(bool) {}
