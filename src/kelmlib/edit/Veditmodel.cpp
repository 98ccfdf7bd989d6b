#include "kelmlib/edit/Veditengine.h"

vEditLine::vEditLine(const vEditLine& other) : kl()
{
    *this = other;
}

vEditLine& vEditLine::operator=(const vEditLine& other)
{
    kl::operator=(other);
    return *this;
}

vEditLine::~vEditLine() {}

void vEditLine::MarkAppearDiap(int32_t, int32_t, VEDITAPPEARANCECHANGE, uint16_t, bool) {}
void vEditLine::PackAppear() {}
void vEditLine::UnpackAppear() {}

vEditEngine::vEditEngine() {}

vEditEngine::~vEditEngine() {}

bool vEditEngine::IsAllSelected()
{
    return false;
}

void vEditEngine::CalcSizes(int32_t, int32_t) {}

int32_t vEditEngine::GetVisibleRowCount(bool)
{
    return 0;
}

int32_t vEditEngine::GetLineUnderPixY(int32_t)
{
    return 0;
}

vFont& vEditEngine::HighlightFont(uint16_t code)
{
    return HighlightFonts[code > 0 ? code - 1 : 0];
}
