#include "kelmlib/edit/Veditengine.h"

void vEditEngine::LoadText(const kl&, bool, bool, bool) {}
void vEditEngine::InsertLines(int32_t, int32_t) {}

kl vEditEngine::GetText()
{
    return kl();
}

void vEditEngine::NormalizeSelection(vPoint<int32_t>&, vPoint<int32_t>&) {}
void vEditEngine::ProcessCharCountChange(int32_t, int32_t) {}
void vEditEngine::DeleteChar(int32_t) {}
void vEditEngine::DeleteWord(const vBorders&) {}
void vEditEngine::DeleteRange(int32_t, int32_t, bool) {}
void vEditEngine::DeleteCursorLine() {}

bool vEditEngine::CopyRangeToClipboard(const vPoint<int32_t>&, const vPoint<int32_t>&, bool, bool)
{
    return false;
}

void vEditEngine::PasteRangeFromClipboard(int32_t, int32_t, bool) {}
