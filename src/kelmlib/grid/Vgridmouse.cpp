// The sheet's mouse handling: presses, releases, drags with auto-scroll, the wheel and the cell
// objects that track the mouse.
#include "kelmlib/grid/Vgrid.h"

void vCellEngine::MouseDown(int32_t x, int32_t y, vShiftState& shift)
{
    vInteractiveEngine::MouseDown(x, y, shift);
}

void vCellEngine::MouseUp(int32_t x, int32_t y, vShiftState& shift)
{
    vInteractiveEngine::MouseUp(x, y, shift);
}

void vCellEngine::MouseDblClick(int32_t x, int32_t y, vShiftState& shift)
{
    vInteractiveEngine::MouseDblClick(x, y, shift);
}

void vCellEngine::MouseMove(int32_t x, int32_t y, vShiftState& shift)
{
    vInteractiveEngine::MouseMove(x, y, shift);
}

bool vCellEngine::MouseLeave(int32_t x, int32_t y, vShiftState& shift)
{
    return vInteractiveEngine::MouseLeave(x, y, shift);
}

void vCellEngine::MouseWheel(vShiftState& shift, int32_t delta, int32_t x, int32_t y, bool& handled)
{
    vInteractiveEngine::MouseWheel(shift, delta, x, y, handled);
}

void vCellEngine::RaiseClickEvent(int32_t, int32_t, int32_t, int32_t, bool) {}

void vCellEngine::CheckCursorTypeC(int32_t, int32_t) {}

bool vCellEngine::ProcessOwnMouseMove(int32_t, int32_t, vPoint<int32_t>&, vShiftState&, bool)
{
    return false;
}
