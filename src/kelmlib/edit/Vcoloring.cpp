#include "kelmlib/edit/Vcoloring.h"

#include "kelmlib/edit/Veditengine.h"

bool vCustomColoringInfoHolder::IsNeedHighLightAt(int32_t, kl&, int32_t&, int32_t&)
{
    return false;
}

bool vSBrColoringInfoHolder::IsNeedHighLightAt(int32_t, kl&, int32_t&, int32_t&)
{
    return false;
}

bool vSymbolColoringInfoHolder::IsNeedHighLightAt(int32_t, kl&, int32_t&, int32_t&)
{
    return false;
}

bool vELCommentColoringInfoHolder::IsNeedHighLightAt(int32_t, kl&, int32_t&, int32_t&)
{
    return false;
}

bool vWordsColoringInfoHolder::IsNeedHighLightAt(int32_t, kl&, int32_t&, int32_t&)
{
    return false;
}

void vEditEngine::DoSyntaxHighLight(int32_t) {}
void vEditEngine::DoSyntaxHighLightAt(int32_t, int32_t) {}
void vEditEngine::ProcessAppearanceChange(vEditLine&, int32_t) {}
void vEditEngine::ChangeHightLight(uint16_t) {}
void vEditEngine::RestoreHightLight(bool) {}
void vEditEngine::ChangeFont(uint32_t) {}

int32_t vEditEngine::QuerryRegisterColor(uint32_t)
{
    return 0;
}

int32_t vEditEngine::DetectXSkip(int32_t)
{
    return 0;
}
