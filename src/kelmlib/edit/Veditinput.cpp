// The engine's key and mouse handlers.
#include "kelmlib/edit/Veditengine.h"

bool vEditEngine::ProcessCommandKey(uint16_t)
{
    return false;
}

void vEditEngine::KeyDown(uint16_t& key, vShiftState& shift, vBorders* borders)
{
    vInteractiveEngine::KeyDown(key, shift, borders);
}

void vEditEngine::KeyUp(uint16_t& key, vShiftState& shift, vBorders* borders)
{
    vInteractiveEngine::KeyUp(key, shift, borders);
}

void vEditEngine::MouseDown(int32_t, int32_t, vShiftState&) {}
void vEditEngine::MouseUp(int32_t, int32_t, vShiftState&) {}
void vEditEngine::MouseDblClick(int32_t, int32_t, vShiftState&) {}
void vEditEngine::MouseMove(int32_t, int32_t, vShiftState&) {}

bool vEditEngine::MouseLeave(int32_t, int32_t, vShiftState&)
{
    return true;
}

void vEditEngine::DoChar(uint16_t&, vShiftState&) {}
void vEditEngine::MouseWheel(vShiftState&, int32_t, int32_t, int32_t, bool&) {}
