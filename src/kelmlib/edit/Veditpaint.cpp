#include "kelmlib/edit/Veditengine.h"

void vEditEngine::DrawLine(vEditLine&, int32_t, int32_t, int32_t, int32_t&, int32_t, bool, bool, bool) {}
void vEditEngine::DrawLineCachedL(vEditLine&, int32_t, int32_t, int32_t, int32_t&, bool) {}
void vEditEngine::Paint(bool, bool) {}
void vEditEngine::PaintEdit() {}
void vEditEngine::PaintEditSkipHandleReload() {}
void vEditEngine::RepaintAll(bool) {}
void vEditEngine::RedrawChanges(bool) {}
void vEditEngine::DrawGuiter() {}
void vEditEngine::PrefillDrawArea(vEngineColor) {}

bool vEditEngine::SetCaretBlinkTime(int32_t)
{
    return false;
}

void vEditEngine::SetFocus(bool focused)
{
    Focused = focused;
}

void vEditEngine::DoPaint()
{
    PaintEdit();
}
