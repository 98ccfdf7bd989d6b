#include "hooklib/Dkcore.h"

vDKCore::vDKCore() {}

vDKCore::~vDKCore() {}

void vDKCore::RememberPushedText(uintptr_t window, const AnsiString& text)
{
    for (auto& entry : pushedTexts)
        if (entry.first == window) {
            entry.second = text;
            return;
        }
    pushedTexts.emplace_back(window, text);
}

const AnsiString* vDKCore::FindPushedText(uintptr_t window)
{
    for (auto& entry : pushedTexts)
        if (entry.first == window)
            return &entry.second;
    return nullptr;
}

void vDKCore::ForgetPushedText(uintptr_t window)
{
    for (auto it = pushedTexts.begin(); it != pushedTexts.end(); ++it)
        if (it->first == window) {
            pushedTexts.erase(it);
            return;
        }
}
