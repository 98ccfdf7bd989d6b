/*
 * Changes text byte by byte, with separate case functions for code pages 866 and 1251 because
 * their letters are laid out differently. The AnsiString functions leave their argument alone and
 * work on a copy, while conversion between the pages is left to the platform layer. The duration
 * reader walks through pairs of number and unit, and the checksum uses a table computed at compile
 * time.
 */
#include "kelmlib/base/Codepages.h"

#include "platform/Oemconv.h"

#include <cstring>

char* ToupperDos(char* s)
{
    if (!s)
        return s;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p) {
        // The small letters of page 866 lie in two blocks at different distances from their
        // capitals: 0xA0 goes down by 0x20 to 0x80, but 0xE0 goes down by 0x50 to 0x90.
        if (*p >= 'a' && *p <= 'z')
            *p = static_cast<unsigned char>(*p - 0x20);
        else if (*p >= 0xA0 && *p <= 0xAF) // а–п
            *p = static_cast<unsigned char>(*p - 0x20);
        else if (*p >= 0xE0 && *p <= 0xEF) // р–я
            *p = static_cast<unsigned char>(*p - 0x50);
    }
    return s;
}

char* TolowerDos(char* s)
{
    if (!s)
        return s;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p) {
        if (*p >= 'A' && *p <= 'Z')
            *p = static_cast<unsigned char>(*p + 0x20);
        else if (*p >= 0x80 && *p <= 0x8F) // А–П
            *p = static_cast<unsigned char>(*p + 0x20);
        else if (*p >= 0x90 && *p <= 0x9F) // Р–Я
            *p = static_cast<unsigned char>(*p + 0x50);
    }
    return s;
}

unsigned char UPCASE(unsigned char b)
{
    // In page 1251 the small letters fill 0xE0 to 0xFF, so one lower bound is enough; ё at 0xB8
    // lies below it.
    if ((b >= 'a' && b <= 'z') || b >= 0xE0)
        return static_cast<unsigned char>(b - 0x20);
    return b;
}

unsigned char DOWNCASE(unsigned char b)
{
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF))
        return static_cast<unsigned char>(b + 0x20);
    return b;
}

char GetUpRusSymbol(char ch)
{
    unsigned char b = static_cast<unsigned char>(ch);
    return b >= 0xE0 ? static_cast<char>(b - 0x20) : ch;
}

char GetDnRusSymbol(char ch)
{
    unsigned char b = static_cast<unsigned char>(ch);
    return b >= 0xC0 && b <= 0xDF ? static_cast<char>(b + 0x20) : ch;
}

namespace {

// Each character mapped, up to the first zero byte.
template <class F>
AnsiString MapText(const AnsiString& text, F map)
{
    if (text.IsEmpty())
        return text;
    const char* s = text.c_str();
    int n = int(std::strlen(s));
    AnsiString out(s, n);
    // AnsiString indexes start at 1.
    for (int i = 1; i <= n; ++i)
        out[i] = map(out[i]);
    return out;
}

} // namespace

AnsiString Upcase(const AnsiString& text)
{
    return MapText(text, GetUpRusSymbol);
}

AnsiString Downcase(const AnsiString& text)
{
    return MapText(text, [](char c) { return static_cast<char>(DOWNCASE(static_cast<unsigned char>(c))); });
}

AnsiString ConvertToWin(const AnsiString& text)
{
    if (text.IsEmpty())
        return text;
    return AnsiString(platform::ConvertOemToAnsi(text.str()));
}

AnsiString ConvertToDos(const AnsiString& text)
{
    if (text.IsEmpty())
        return text;
    return AnsiString(platform::ConvertAnsiToOem(text.str()));
}

unsigned char ToADos(uint16_t unit)
{
    // Inverts the byte-to-Unicode mapping by trying each byte; the lowest match wins.
    for (int b = 0; b < 256; ++b)
        if (platform::Cp866ToUnicode(static_cast<unsigned char>(b)) == unit)
            return static_cast<unsigned char>(b);
    return ' ';
}

bool isRussian(uint32_t ch)
{
    // 0xB0 to 0xDF is left out because page 866 has box-drawing signs there, between the two
    // blocks of small letters.
    return (ch >= 0x80 && ch < 0xB0) || (ch >= 0xE0 && ch < 0xF2);
}

uint32_t GetUnsignedChar(char ch)
{
    // Where char is signed, a direct conversion would turn 0xE0 into 0xFFFFFFE0 and the range
    // tests in isRussian would fail.
    return static_cast<unsigned char>(ch);
}

bool CheckForRussianSymbols(const char* s)
{
    if (!s)
        return false;
    for (; *s; ++s)
        if (isRussian(GetUnsignedChar(*s)))
            return true;
    return false;
}

char GetPseudoRusSymbol(char ch)
{
    // а..я in alphabet order; ъ and ь have no Latin letter.
    static const char latin[33] = "abvgdezzijklmnoprstufhcchh_y_euj";
    unsigned char b = static_cast<unsigned char>(ch);
    // The low five bits are the same for both cases: 0xC0 and 0xE0 both pick entry 0, "a". One
    // letter replaces one letter, so the text keeps its length.
    if (b >= 0xC0)
        return latin[b & 0x1F];
    return ch;
}

AnsiString GeneratePseudoRussian(const AnsiString& text)
{
    if (text.Length() > 512)
        return AnsiString();
    AnsiString out(text);
    for (int i = 1; i <= out.Length(); ++i)
        out[i] = GetPseudoRusSymbol(out[i]);
    return out;
}

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigitChar(char c)
{
    return c >= '0' && c <= '9';
}

// As atol reads it, kept inside 32 bits.
int32_t ReadLong(const char* s)
{
    while (IsCSpace(*s))
        ++s;
    bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    int64_t v = 0;
    // Once the value passes INT32_MAX, further digits are skipped without being added, so the
    // 64-bit value cannot overflow and the limits below still apply.
    for (; IsDigitChar(*s); ++s)
        if (v <= INT32_MAX)
            v = v * 10 + (*s - '0');
    if (negative)
        v = -v;
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

} // namespace

void GetDHMS(int32_t& days, int32_t& hours, int32_t& minutes, int32_t& seconds, const AnsiString& text)
{
    days = hours = minutes = seconds = 0;
    const char* s = text.c_str();
    int n = text.Length();
    int pos = 0;
    while (pos < n) {
        // ReadLong skips blanks by itself, but pos moves over digits only. In "1д 2ч" the blank is
        // therefore taken as an unknown unit and ignored, and the 2 is read again on the next
        // pass.
        int32_t value = ReadLong(s + pos);
        while (pos < n && IsDigitChar(s[pos]))
            ++pos;
        if (pos >= n)
            break; // a number without its unit
        switch (DOWNCASE(static_cast<unsigned char>(s[pos]))) {
        case 0xE4: // д
            days = value;
            break;
        case 0xF7: // ч
            hours = value;
            break;
        case 0xEC: // м
            minutes = value;
            break;
        case 0xF1: // с
            seconds = value;
            break;
        default:
            break;
        }
        ++pos;
    }
}

namespace {

// The Modbus register update: reflected polynomial 0x8005, one table entry per byte.
struct CrcTable {
    uint16_t entry[256];

    constexpr CrcTable() : entry()
    {
        // 0xA001 is 0x8005 with its bits reversed, matching the right shift. Entry 1 comes out as
        // 0xC0C1.
        for (int i = 0; i < 256; ++i) {
            uint16_t r = uint16_t(i);
            for (int bit = 0; bit < 8; ++bit)
                r = (r & 1) ? uint16_t((r >> 1) ^ 0xA001) : uint16_t(r >> 1);
            entry[i] = r;
        }
    }
};

constexpr CrcTable kCrc;

} // namespace

uint16_t CRC16(const unsigned char* bytes, uint32_t length)
{
    uint16_t crc = 0xFFFF;
    // The low byte of the register, combined with the data byte, picks the entry. A single zero
    // byte picks entry 255, 0x4040, and gives 0x00FF ^ 0x4040 = 0x40BF.
    for (uint32_t i = 0; i < length; ++i)
        crc = uint16_t((crc >> 8) ^ kCrc.entry[(crc ^ bytes[i]) & 0xFF]);
    return crc;
}
