#include "kelmlib/display/Vengine.h"

vInteractiveEngine::~vInteractiveEngine() {}

bool vInteractiveEngine::IsInvalidRegions()
{
    return false;
}

void vInteractiveEngine::SetInformedObject(vVariableValueSourcer* object)
{
    InformedObject = object;
}

vVariableValueSourcer* vInteractiveEngine::GetInformedObject()
{
    return InformedObject;
}

void vInteractiveEngine::GetCursorPosInPixels(int32_t& x, int32_t& y)
{
    x = 0;
    y = 0;
}

void vInteractiveEngine::MoveCursorToPixPoint(int32_t, int32_t, vBorders*) {}
void vInteractiveEngine::MoveCursorTo(int32_t, int32_t, vBorders*, bool, bool) {}

void vInteractiveEngine::SetFocus(bool focused)
{
    Focused = focused;
}

void vInteractiveEngine::SetXYOffset(int32_t, int32_t) {}

bool vInteractiveEngine::IsInPixRect(int32_t, int32_t)
{
    return false;
}

void vInteractiveEngine::DeleteCanvas() {}
void vInteractiveEngine::SetVisualSize(int32_t, int32_t) {}
void vInteractiveEngine::Refresh() {}
void vInteractiveEngine::Invalidate() {}

vEngineColor vInteractiveEngine::GetColorOfSelection()
{
    return 1;
}
void vInteractiveEngine::SetColorOfSelection(vEngineColor) {}
vEngineColor vInteractiveEngine::GetColorOfHGrid()
{
    return 1;
}
void vInteractiveEngine::SetColorOfHGrid(vEngineColor) {}
vEngineColor vInteractiveEngine::GetColorOfVGrid()
{
    return 1;
}
void vInteractiveEngine::SetColorOfVGrid(vEngineColor) {}
vEngineColor vInteractiveEngine::GetColorOfFocus()
{
    return 1;
}
void vInteractiveEngine::SetColorOfFocus(vEngineColor) {}
vEngineColor vInteractiveEngine::GetColorOfMarkedLine()
{
    return 1;
}
void vInteractiveEngine::SetColorOfMarkedLine(vEngineColor) {}
vEngineColor vInteractiveEngine::GetColorOfOutBk()
{
    return 1;
}
void vInteractiveEngine::SetColorOfOutBk(vEngineColor) {}
vEngineColor vInteractiveEngine::GetColorOfBk()
{
    return 1;
}
void vInteractiveEngine::SetColorOfBk(vEngineColor) {}
void vInteractiveEngine::LoadDefaultsFromCanvas() {}

bool vInteractiveEngine::IsDisplayDriverAssigned()
{
    return Driver != nullptr;
}

vRect<int32_t>* vInteractiveEngine::IsInRects(int32_t, int32_t, ObjArray<vRect<int32_t>>&)
{
    return nullptr;
}

void vInteractiveEngine::DoPaint() {}
void vInteractiveEngine::KeyDown(uint16_t&, vShiftState&, vBorders*) {}
void vInteractiveEngine::KeyUp(uint16_t&, vShiftState&, vBorders*) {}
void vInteractiveEngine::MouseDown(int32_t, int32_t, vShiftState&) {}
void vInteractiveEngine::MouseUp(int32_t, int32_t, vShiftState&) {}
void vInteractiveEngine::MouseDblClick(int32_t, int32_t, vShiftState&) {}
void vInteractiveEngine::MouseMove(int32_t, int32_t, vShiftState&) {}

bool vInteractiveEngine::MouseLeave(int32_t, int32_t, vShiftState&)
{
    return true;
}

void vInteractiveEngine::DoChar(uint16_t&, vShiftState&) {}
void vInteractiveEngine::MouseWheel(vShiftState&, int32_t, int32_t, int32_t, bool&) {}

kl vInteractiveEngine::GetText()
{
    return kl();
}

uint32_t vInteractiveEngine::ColorToRgb(vEngineColor colour)
{
    return uint32_t(colour);
}
