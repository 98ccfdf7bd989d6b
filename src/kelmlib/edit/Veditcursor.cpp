#include "kelmlib/edit/Veditengine.h"

kl vMaskHolder::GetDefaultString()
{
    return kl();
}

int32_t vMaskHolder::FindPos(int32_t pos, vBorders&, bool)
{
    return pos;
}

vPoint<int32_t> vEditEngine::FindNextPosByDir(vBorders&, bool)
{
    return CursorPos;
}

int32_t vEditEngine::GetSymbolPosAtPix(int32_t, int32_t, bool, bool)
{
    return 0;
}

void vEditEngine::DoCursorXYShifting() {}
void vEditEngine::CorrectCursorPos() {}
void vEditEngine::MakeCursorVisible() {}

void vEditEngine::GetCursorPosInPixels(int32_t& x, int32_t& y)
{
    x = 0;
    y = 0;
}

void vEditEngine::MoveCursorToPixPoint(int32_t, int32_t, vBorders*) {}
void vEditEngine::MoveCursorTo(int32_t, int32_t, vBorders*, bool, bool) {}
