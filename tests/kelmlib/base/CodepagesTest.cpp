/*
 * Checks the code page tables, case functions, conversions and text helpers, in large part byte by
 * byte against the system's own converter rather than against copied tables. Dos() and Win() read
 * pages 866 and 1251 into a PageMap on first use and keep it, and Expected() works out from such a
 * map what a case function must return. SystemConverterKnowsBothPages reports a map that could not
 * be read, in which case failures in the later comparisons say nothing about the library. The CRC
 * has a slow bitwise version of its own to compare with.
 */
#include "kelmlib/base/Codepages.h"

#include "platform/Oemconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

// A single-byte code page as the system's own converter reads it: the code point of every byte.
struct PageMap {
    char32_t uni[256] = {};
    // uni[b] counts only where this is true; an unmapped byte may hold 0 there, which must not
    // pass for the code point U+0000.
    bool mapped[256] = {};

    // The byte that reads as the code point, or -1.
    int ByteOf(char32_t u) const
    {
        for (int b = 0; b < 256; ++b)
            if (mapped[b] && uni[b] == u)
                return b;
        return -1;
    }
};

#ifdef _WIN32
// MultiByteToWideChar with the code page, independent of the process's own code pages.
PageMap ReadPage(unsigned codePage)
{
    PageMap m;
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        wchar_t out[2] = {};
        // The flag makes an invalid byte fail instead of turning into a substitute, so n == 1
        // means a real mapping.
        int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
        m.mapped[b] = n == 1;
        m.uni[b] = out[0];
    }
    return m;
}
#else
// glibc's iconv, independent of the host's locale.
PageMap ReadPage(unsigned codePage)
{
    PageMap m;
    // The LE form writes no byte order mark, which would otherwise take the four bytes meant for
    // the character.
    iconv_t cd = iconv_open("UTF-32LE", codePage == 866 ? "CP866" : "CP1251");
    if (cd == iconv_t(-1))
        return m;
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        char32_t out = 0;
        char* ip = &in;
        size_t il = 1;
        char* op = reinterpret_cast<char*>(&out);
        size_t ol = sizeof out;
        // Puts the converter back in its starting state, so that a byte that failed cannot affect
        // the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        m.mapped[b] = iconv(cd, &ip, &il, &op, &ol) != size_t(-1) && ol == 0;
        m.uni[b] = out;
    }
    iconv_close(cd);
    return m;
}
#endif

const PageMap& Dos()
{
    static const PageMap m = ReadPage(866);
    return m;
}

const PageMap& Win()
{
    static const PageMap m = ReadPage(1251);
    return m;
}

bool IsSmallLatin(char32_t u)
{
    return u >= U'a' && u <= U'z';
}
bool IsCapitalLatin(char32_t u)
{
    return u >= U'A' && u <= U'Z';
}
bool IsSmallCyrillic(char32_t u)
{
    return u >= 0x430 && u <= 0x44F;
} // а..я, no ё
bool IsCapitalCyrillic(char32_t u)
{
    return u >= 0x410 && u <= 0x42F;
}

// What a case function must give for byte b of the page: the byte of the shifted letter when the
// byte is a letter of the chosen kind, else b itself.
int Expected(const PageMap& page, int b, bool (*kind)(char32_t), int shift)
{
    if (!page.mapped[b] || !kind(page.uni[b]))
        return b;
    // The shifted letter is looked up, not computed from the byte: in page 866 а is 0xA0 and А
    // 0x80, but р is 0xE0 and Р 0x90. A negative shift wraps in char32_t and so subtracts.
    return page.ByteOf(page.uni[b] + char32_t(shift));
}

bool IsSmallLetter(char32_t u)
{
    return IsSmallLatin(u) || IsSmallCyrillic(u);
}
bool IsCapitalLetter(char32_t u)
{
    return IsCapitalLatin(u) || IsCapitalCyrillic(u);
}

std::string OneByte(int b)
{
    return std::string(1, char(b));
}

} // namespace

TEST(Codepages, SystemConverterKnowsBothPages)
{
    // Everything below compares against these two; make sure they were read.
    ASSERT_TRUE(Dos().mapped[0x80]);
    ASSERT_EQ(Dos().uni[0x80], char32_t(0x410));
    ASSERT_TRUE(Win().mapped[0xC0]);
    ASSERT_EQ(Win().uni[0xC0], char32_t(0x410));
}

TEST(Codepages, DosTableMatchesSystemConverter)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        ASSERT_TRUE(Dos().mapped[b]);
        EXPECT_EQ(char32_t(platform::Cp866ToUnicode(uint8_t(b))), Dos().uni[b]);
        EXPECT_EQ(platform::UnicodeToCp866(char16_t(Dos().uni[b])), b);
        // ToADos finds every character of the page.
        EXPECT_EQ(ToADos(uint16_t(Dos().uni[b])), b);
    }
    EXPECT_EQ(ToADos(0x20AC), ' '); // the euro sign has no DOS byte
    EXPECT_EQ(ToADos(0x0452), ' ');
}

TEST(Codepages, WindowsCaseTablesForEveryByte)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // UPCASE and DOWNCASE shift Latin and Cyrillic letters; the two RusSymbol functions leave
        // Latin alone.
        EXPECT_EQ(UPCASE(uint8_t(b)), Expected(Win(), b, IsSmallLetter, -0x20));
        EXPECT_EQ(DOWNCASE(uint8_t(b)), Expected(Win(), b, IsCapitalLetter, 0x20));
        EXPECT_EQ(uint8_t(GetUpRusSymbol(char(b))), Expected(Win(), b, IsSmallCyrillic, -0x20));
        EXPECT_EQ(uint8_t(GetDnRusSymbol(char(b))), Expected(Win(), b, IsCapitalCyrillic, 0x20));
    }
}

TEST(Codepages, DosCaseTablesForEveryByte)
{
    // Starts at 1 because a zero byte would end the one-letter string.
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        char s[2] = {char(b), 0};
        EXPECT_EQ(ToupperDos(s), s);
        EXPECT_EQ(uint8_t(s[0]), Expected(Dos(), b, IsSmallLetter, -0x20));
        // ToupperDos changed s in place, so the byte is put back first.
        s[0] = char(b);
        EXPECT_EQ(TolowerDos(s), s);
        EXPECT_EQ(uint8_t(s[0]), Expected(Dos(), b, IsCapitalLetter, 0x20));
        EXPECT_EQ(s[1], 0);
    }
}

TEST(Codepages, DosWords)
{
    char word[] = "\xAF\xE0\xA8\xA2\xA5\xE2 hi \xF1"; // привет hi ё in code page 866
    ToupperDos(word);
    EXPECT_STREQ(word, "\x8F\x90\x88\x82\x85\x92 HI \xF1");
    TolowerDos(word);
    EXPECT_STREQ(word, "\xAF\xE0\xA8\xA2\xA5\xE2 hi \xF1");
    EXPECT_EQ(ToupperDos(nullptr), nullptr);
    EXPECT_EQ(TolowerDos(nullptr), nullptr);
}

TEST(Codepages, CaseOfSomeLetters)
{
    EXPECT_EQ(DOWNCASE(0xD0), 0xF0); // Р
    EXPECT_EQ(DOWNCASE(0xDF), 0xFF); // Я
    EXPECT_EQ(DOWNCASE(0xA8), 0xA8); // Ё stays
    EXPECT_EQ(UPCASE(0xFF), 0xDF);
    EXPECT_EQ(UPCASE(0xB8), 0xB8); // ё stays
    EXPECT_EQ(GetUpRusSymbol('a'), 'a');
    EXPECT_EQ(GetDnRusSymbol('A'), 'A');
}

TEST(Codepages, UpcaseAndDowncaseTexts)
{
    // Upcase leaves Latin letters alone and Downcase does not, so the two are not mirror images.
    EXPECT_EQ(Upcase("abc где"), AnsiString("abc ГДЕ"));
    EXPECT_EQ(Downcase("ABC ГДЕ"), AnsiString("abc где"));
    EXPECT_EQ(Upcase(""), AnsiString(""));
    EXPECT_EQ(Downcase(""), AnsiString(""));
    // The result ends at the first zero byte.
    EXPECT_EQ(Upcase(AnsiString("я\0я", 3)), AnsiString("Я"));
    EXPECT_EQ(Downcase(AnsiString("Я\0Я", 3)), AnsiString("я"));

    // Every byte of a text goes through the byte functions.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(char(b));
    AnsiString up = Upcase(all), down = Downcase(all);
    // AnsiString counts from 1 and the text starts with byte 1, so byte b stands at index b; the
    // length is asserted first because the loop reads up to 255.
    ASSERT_EQ(up.Length(), 255);
    ASSERT_EQ(down.Length(), 255);
    for (int b = 1; b < 256; ++b) {
        EXPECT_EQ(up[b], GetUpRusSymbol(char(b)));
        EXPECT_EQ(uint8_t(down[b]), DOWNCASE(uint8_t(b)));
    }
}

TEST(Codepages, ConvertBetweenPagesForEveryByte)
{
#ifdef _WIN32
    if (GetOEMCP() != 866 || GetACP() != 1251)
        GTEST_SKIP() << "the system's OEM and ANSI code pages are not 866 and 1251";
#endif
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        int toWin = Win().ByteOf(Dos().uni[b]);
        int toDos = Dos().ByteOf(Win().uni[b]);
        AnsiString win = ConvertToWin(OneByte(b));
        AnsiString dos = ConvertToDos(OneByte(b));
        ASSERT_EQ(win.Length(), 1);
        ASSERT_EQ(dos.Length(), 1);
        // Where the other page has no such character Windows finds a look-alike; the fixed tables
        // elsewhere give '?'.
#ifdef _WIN32
        const bool fixedTables = false;
#else
        const bool fixedTables = true;
#endif
        if (toWin >= 0) {
            EXPECT_EQ(uint8_t(win[1]), toWin);
        } else if (fixedTables) {
            EXPECT_EQ(win[1], '?');
        }
        // Win() may have unmapped bytes whose uni entry means nothing, hence the extra test; the
        // DOS page is mapped throughout.
        if (Win().mapped[b] && toDos >= 0) {
            EXPECT_EQ(uint8_t(dos[1]), toDos);
        } else if (fixedTables) {
            EXPECT_EQ(dos[1], '?');
        }
    }
    EXPECT_EQ(ConvertToWin(""), AnsiString(""));
    EXPECT_EQ(ConvertToDos(""), AnsiString(""));
    AnsiString text("Привет, ёжик №1");
    // Each character here exists in page 866, № and ё included, so nothing is lost on the way
    // back.
    EXPECT_EQ(ConvertToWin(ConvertToDos(text)), text);
}

TEST(Codepages, RussianSymbols)
{
    for (int b = 0; b < 256; ++b) {
        char32_t u = Dos().uni[b];
        bool letter = IsSmallCyrillic(u) || IsCapitalCyrillic(u) || u == 0x401 || u == 0x451;
        EXPECT_EQ(isRussian(uint32_t(b)), letter) << b;
        EXPECT_EQ(GetUnsignedChar(char(b)), uint32_t(b));
    }
    // The whole value is tested, not its low byte, which is 0x80 (А) in both; 0xFFFFFF80 is what a
    // signed char 0x80 widens to.
    EXPECT_FALSE(isRussian(0x180));
    EXPECT_FALSE(isRussian(0xFFFFFF80u));
    EXPECT_TRUE(CheckForRussianSymbols("abc\xF1"));
    EXPECT_TRUE(CheckForRussianSymbols("\x80"));
    EXPECT_FALSE(CheckForRussianSymbols("abc\xB0\xF2\x7F"));
    EXPECT_FALSE(CheckForRussianSymbols(""));
    EXPECT_FALSE(CheckForRussianSymbols(nullptr));
}

TEST(Codepages, PseudoRussian)
{
    EXPECT_EQ(GeneratePseudoRussian("Щука"), AnsiString("huka"));
    // One letter gives one character, capitals come out small, ё stays, and several letters share
    // a result (ж and з both give z), so the text cannot be turned back.
    EXPECT_EQ(GeneratePseudoRussian("абвгдеёжзийклмнопрстуфхцчшщъыьэюя"),
              AnsiString("abvgdeёzzijklmnoprstufhcchh_y_euj"));
    EXPECT_EQ(GeneratePseudoRussian("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"),
              AnsiString("abvgdezzijklmnoprstufhcchh_y_euj"));
    EXPECT_EQ(GeneratePseudoRussian("Abc 12"), AnsiString("Abc 12"));
    EXPECT_EQ(GetPseudoRusSymbol('\xA8'), '\xA8'); // Ё
    // 512 characters is the longest text accepted; a longer one gives an empty result instead of a
    // cut one.
    EXPECT_EQ(GeneratePseudoRussian(std::string(513, '\xE0')), AnsiString(""));
    EXPECT_EQ(GeneratePseudoRussian(std::string(512, '\xE0')), AnsiString(std::string(512, 'a')));
}

TEST(Codepages, DurationText)
{
    struct Case {
        const char* text;
        int32_t d, h, m, s;
    } cases[] = {
        {"1д 2ч 30м 15с", 1, 2, 30, 15},
        {"5М", 0, 0, 5, 0},
        {"1Д2Ч3М4С", 1, 2, 3, 4},
        {"10", 0, 0, 0, 0},
        {"3x 4с", 0, 0, 0, 4},
        {"1м 2м", 0, 0, 2, 0},
        {"7ч 9", 0, 7, 0, 0},
        {"  12с", 0, 0, 0, 12},
        {"д", 0, 0, 0, 0},
        {"99999999999с", 0, 0, 0, INT32_MAX},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 proves that all four are set even when their unit is absent. A number
        // without a known unit is dropped, a repeated unit keeps its last number, and a value too
        // large stops at INT32_MAX.
        int32_t d = -1, h = -1, m = -1, s = -1;
        GetDHMS(d, h, m, s, c.text);
        EXPECT_EQ(d, c.d) << c.text;
        EXPECT_EQ(h, c.h) << c.text;
        EXPECT_EQ(m, c.m) << c.text;
        EXPECT_EQ(s, c.s) << c.text;
    }
}

namespace {

// Bit by bit, straight from the definition: reflected 0x8005, start 0xFFFF, no final XOR.
uint16_t CrcByBits(const unsigned char* p, size_t n)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        // The reflected form handles the lowest bit first, so the byte enters at the low end.
        crc ^= p[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

} // namespace

TEST(Codepages, CRC16)
{
    const unsigned char digits[] = "123456789";
    EXPECT_EQ(CRC16(digits, 9), 0x4B37);
    // With no bytes the start value comes back.
    EXPECT_EQ(CRC16(nullptr, 0), 0xFFFF);
    // A Modbus request (read one holding register): the frame ends 84 0A, low byte first.
    const unsigned char frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(CRC16(frame, 6), 0x0A84);

    unsigned char all[512];
    // 37 * 256 is a multiple of 256, so without i >> 3 the second half would repeat the first.
    for (int i = 0; i < 512; ++i)
        all[i] = uint8_t(i * 37 + (i >> 3));
    for (size_t n : {1u, 2u, 255u, 256u, 512u})
        EXPECT_EQ(CRC16(all, uint32_t(n)), CrcByBits(all, n)) << n;
}
