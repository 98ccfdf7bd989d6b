#include "kelmlib/base/Objectname.h"

namespace {

// Latin letters, digits, "_", and the Cyrillic letters of Windows-1251: А..я (0xC0..0xFF), Ё (0xA8)
// and ё (0xB8).
bool IsNameCharacter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

} // namespace

kl CorrectObjectName(const kl& name)
{
    kl result = name.Trim(" ", true, true);
    for (int32_t i = 0; i + 1 < result.count; ++i) {
        if (!IsNameCharacter(static_cast<unsigned char>(result.data[i])))
            result.data[i] = '_';
    }
    return result;
}
