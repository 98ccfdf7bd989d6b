#include "platform/Collate.h"

#include "platform/Codepage.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

// Primary weight of each Windows-1251 byte: the Unicode code point of its lower-case form, doubled
// so that ё can sit just after е as in the Russian alphabet. Case differences weigh nothing.
std::array<uint32_t, 256> MakeWeights()
{
    std::array<uint32_t, 256> w{};
    for (unsigned b = 0; b < 256; ++b) {
        char16_t c = Cp1251ToUnicode(static_cast<unsigned char>(b));
        if ((c >= u'A' && c <= u'Z') || (c >= 0x410 && c <= 0x42F))
            c = char16_t(c + 0x20);
        else if (c >= 0x400 && c <= 0x40F)
            c = char16_t(c + 0x50);
        else if (c == 0x490)
            c = 0x491;
        w[b] = c == 0x451 ? 2u * 0x435 + 1 : 2u * c;
    }
    return w;
}

} // namespace

int CollateCompare(const char* a, int32_t lengthA, const char* b, int32_t lengthB)
{
    if (!a || !b)
        return 0; // what the system answers for a missing text: no comparison, counted as equal
    size_t na = lengthA < 0 ? std::strlen(a) : size_t(lengthA);
    size_t nb = lengthB < 0 ? std::strlen(b) : size_t(lengthB);
    static const std::array<uint32_t, 256> weights = MakeWeights();
    size_t n = na < nb ? na : nb;
    for (size_t i = 0; i < n; ++i) {
        uint32_t x = weights[static_cast<unsigned char>(a[i])];
        uint32_t y = weights[static_cast<unsigned char>(b[i])];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return na < nb ? -1 : na > nb ? 1 : 0;
}

} // namespace platform
