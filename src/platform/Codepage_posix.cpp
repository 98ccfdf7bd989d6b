#include "platform/Codepage.h"

namespace platform {

std::u16string AnsiToWide(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char c : text)
        out.push_back(Cp1251ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string WideToAnsi(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        unsigned char b = UnicodeToCp1251(c);
        out.push_back(b == 0 && c != 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

} // namespace platform

namespace platform {

std::u16string WideLower(std::u16string_view text)
{
    std::u16string out(text);
    WideLowerInPlace(out);
    return out;
}

void WideLowerInPlace(std::u16string& out)
{
    for (char16_t& c : out) {
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F))
            c = char16_t(c + 0x20);
        else if (c >= 0x400 && c <= 0x40F)
            c = char16_t(c + 0x50);
    }
}

} // namespace platform
