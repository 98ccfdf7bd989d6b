/*
 * Edits and scans texts byte by byte, converts between colour names and numbers, and shifts
 * characters reversibly. Rule-driven replacement hides quoted blanks, applies the rules one after
 * another and then restores the blanks. The scanners that respect quotes toggle a flag at each
 * quote character, so they must be started outside a quoted stretch. AnsiString positions count
 * from 1, while C string indexes and the std::string work inside count from 0.
 */
#include "kelmlib/base/Vuseful.h"

#include "kelmlib/base/Vformat.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// Every non-overlapping occurrence of from, left to right, replaced by to.
AnsiString ReplaceOccurrences(const AnsiString& text, const AnsiString& from, const AnsiString& to)
{
    // The matches are collected first and the result is built in one pass, so inserted text is
    // never searched again. With "-" replaced by "+=" in "a-b-c", found holds 2 and 4, and the
    // pieces "a", "b" and "c" are copied around them. An empty from-text matches nowhere, because
    // the comparison refuses n = 0.
    const int32_t n = from.Length();
    const int32_t last = text.Length() - n + 1;
    std::vector<int32_t> found;
    for (int32_t pos = 1; pos <= last;) {
        if (isStringEqualAtPos(text, pos, from, n)) {
            found.push_back(pos);
            // Stepping over the whole match keeps matches apart: "aa" is found once in "aaa", at
            // position 1.
            pos += n;
        } else {
            ++pos;
        }
    }
    if (found.empty())
        return text;
    const std::string& s = text.str();
    std::string out;
    out.reserve(s.size() + found.size() * size_t(to.Length()));
    size_t copied = 0;
    for (int32_t pos : found) {
        out.append(s, copied, size_t(pos - 1) - copied);
        out += to.str();
        copied = size_t(pos - 1 + n);
    }
    out.append(s, copied, std::string::npos);
    return AnsiString(out);
}

} // namespace

AnsiString ReplaceAll(const AnsiString& text, const AnsiString& rules, char pairSep, char fromToSep,
                      int32_t placeholder)
{
    if (text.IsEmpty() || rules.IsEmpty())
        return text;
    AnsiString work = text;
    ReplaceInternalSpaces(work, false, placeholder, ' ');

    SStrings pairs("", pairSep, 50);
    BreakList(rules, &pairs, pairSep, true, false);
    for (int32_t i = 0; i < pairs.Count; ++i) {
        SStrings parts("", fromToSep, 5);
        BreakList(pairs.Pieces[i], &parts, fromToSep, true, false);
        // A malformed pair is skipped alone; the pairs after it still apply.
        if (parts.Count != 2 || parts.Pieces[0].IsEmpty())
            continue;
        // The result feeds the next pair, so the order of the rules matters: "a=b;b=c" turns "a"
        // into "c".
        work = ReplaceOccurrences(work, parts.Pieces[0], parts.Pieces[1]);
    }

    ReplaceInternalSpaces(work, true, placeholder, ' ');
    return work;
}

bool isStringEqualAtPos(const AnsiString& text, int32_t pos, const AnsiString& searched, int32_t n)
{
    // The last test keeps the stretch inside the text: with 5 characters and n = 2, position 4
    // passes (3 > 3 is false) and position 5 fails. If n exceeds the text length, the right side
    // is negative and no position passes.
    if (n <= 0 || pos < 1 || n > searched.Length() || pos - 1 > text.Length() - n)
        return false;
    return std::memcmp(text.c_str() + pos - 1, searched.c_str(), size_t(n)) == 0;
}

AnsiString RemoveSpacesSkipingInternal(const AnsiString& text)
{
    if (text.IsEmpty())
        return text;
    std::string out;
    out.reserve(size_t(text.Length()));
    // After an unclosed quote the flag stays set, so the blanks up to the end are kept. Tabs and
    // line ends are kept everywhere.
    bool quoted = false;
    for (char c : text.str()) {
        if (IsQuote(c))
            quoted = !quoted;
        else if (c == ' ' && !quoted)
            continue;
        out += c;
    }
    return AnsiString(out);
}

// Quotes are not considered, and characters already in the target form stay: "1,234.5" becomes
// "1,234,5" with toComma.
void ReplaceDotOnComma(char* text, bool toComma)
{
    if (!text)
        return;
    const char from = toComma ? '.' : ',';
    const char to = toComma ? ',' : '.';
    for (; *text; ++text)
        if (*text == from)
            *text = to;
}

const char* SkipToStatementEnd(const char* text)
{
    // An unclosed quote hides every later ";", and the result is then the terminating zero.
    bool quoted = false;
    for (; *text; ++text) {
        if (IsQuote(*text))
            quoted = !quoted;
        else if (*text == ';' && !quoted)
            break;
    }
    return text;
}

const char* FindMatchingClose(const char* text, char open, char close)
{
    // The opening character has already been passed, hence the 1. In "a(b)c)" the depth runs 1, 2,
    // 1, 0 and the last ")" is returned. The two characters must differ, because the opening test
    // comes first and equal ones would only raise the depth.
    int depth = 1;
    bool quoted = false;
    for (; *text; ++text) {
        char c = *text;
        if (IsQuote(c)) {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == open)
                ++depth;
            else if (c == close && --depth == 0)
                return text;
        }
    }
    return nullptr;
}

const char* FindBracketBody(const char* text, char open, char close, int32_t* length)
{
    *length = 0;
    // strchr finds the terminating zero when asked for '\0', so that opening character is refused
    // below before start + 1 can point past the text.
    const char* start = std::strchr(text, open);
    if (!start || open == '\0')
        return nullptr;
    const char* end = FindMatchingClose(start + 1, open, close);
    if (!end)
        return nullptr;
    *length = int32_t(end - start - 1);
    // For "f(ab)" the brackets stand at indexes 1 and 4, so the length is 2 and the pointer leads
    // to "a".
    return start + 1;
}

bool GetRightClose(const char* text, int32_t start, char open, char close, int32_t& position)
{
    // A start equal to the length is accepted; the loop then ends at once and the answer is false.
    if (!text || start < 0 || size_t(start) > std::strlen(text))
        return false;
    // Depth starts at 0 and is tested before it is lowered, so from index 0 of "a(b)c)" the
    // bracket at 3 closes the inner pair and the one at 5 is the answer.
    int depth = 0;
    bool quoted = false;
    for (int32_t i = start; text[i]; ++i) {
        char c = text[i];
        if (IsQuote(c)) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        // Identical characters cannot nest, so the first one outside quotes is taken without
        // counting.
        if (open == close) {
            if (c == open) {
                position = i;
                return true;
            }
        } else if (c == close) {
            if (depth == 0) {
                position = i;
                return true;
            }
            --depth;
        } else if (c == open) {
            ++depth;
        }
    }
    return false;
}

AnsiString ExtractEquExpression(const AnsiString& text, int32_t start)
{
    const std::string& s = text.str();
    // A start below 1 counts as 1. From there " ;a=1;b" gives "a=1"; a start inside an expression
    // gives only its remainder. Quotes do not protect a ";" here.
    size_t p = size_t(start < 1 ? 0 : start - 1);
    while (p < s.size() && (s[p] == ';' || s[p] == ' '))
        ++p;
    if (p >= s.size())
        return AnsiString();
    size_t end = s.find(';', p);
    return AnsiString(s.substr(p, end == std::string::npos ? std::string::npos : end - p));
}

namespace {

struct NamedColor {
    const char* name;
    uint32_t value;
};

// In the order of the search, both ways: a value is written with the first name that has it, so
// clSilver and clGray win over clLtGray and clDkGray. The system-colour names give the class
// library's system colours (the top bit set, the system's COLOR_ index in the low byte), which
// VColorToRGB turns into the user's current colours. "clHightlightText" is how older stored files
// spell clHighlightText; it is read, never written.
constexpr uint32_t SystemColor(uint32_t index)
{
    return 0x80000000u | index;
}

const NamedColor namedColors[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clWhite", 0xFFFFFF},
    {"clScrollBar", SystemColor(0)},
    {"clBackground", SystemColor(1)},
    {"clActiveCaption", SystemColor(2)},
    {"clInactiveCaption", SystemColor(3)},
    {"clMenu", SystemColor(4)},
    {"clWindow", SystemColor(5)},
    {"clWindowFrame", SystemColor(6)},
    {"clMenuText", SystemColor(7)},
    {"clWindowText", SystemColor(8)},
    {"clCaptionText", SystemColor(9)},
    {"clActiveBorder", SystemColor(10)},
    {"clInactiveBorder", SystemColor(11)},
    {"clAppWorkSpace", SystemColor(12)},
    {"clHighlight", SystemColor(13)},
    {"clHighlightText", SystemColor(14)},
    {"clHightlightText", SystemColor(14)},
    {"clBtnFace", SystemColor(15)},
    {"clBtnShadow", SystemColor(16)},
    {"clGrayText", SystemColor(17)},
    {"clBtnText", SystemColor(18)},
    {"clInactiveCaptionText", SystemColor(19)},
    {"clBtnHighlight", SystemColor(20)},
    {"cl3DDkShadow", SystemColor(21)},
    {"cl3DLight", SystemColor(22)},
    {"clInfoText", SystemColor(23)},
    {"clInfoBk", SystemColor(24)},
};

} // namespace

// Names must match exactly, including case. A result of 0 may mean black or a text that is no
// colour.
uint32_t GetNamedColor(const AnsiString& text)
{
    for (const NamedColor& c : namedColors)
        if (text.str() == c.name)
            return c.value;
    long double value = std::trunc(atoN(text));
    // Beyond what a 64-bit integer holds the text is no colour either.
    if (!(std::fabs(value) < 9.2e18L))
        return 0;
    // Going through 64 bits makes negative numbers wrap to the same 32-bit pattern: -2147483643
    // becomes 0x80000005, the value of clWindow.
    return uint32_t(int64_t(value));
}

AnsiString GetNameOfColor(uint32_t color)
{
    for (const NamedColor& c : namedColors)
        if (c.value == color)
            return AnsiString(c.name);
    // GetNamedColor reads this decimal text back to the same value; 0x123456 is written as
    // "1193046".
    return AnsiString(std::to_string(color));
}

namespace {

// The shift of the character at index i; a non-zero byte turns within 1..255, so it never becomes
// the zero that would end a C string.
int Shift(size_t i)
{
    return int((i * 7 + 3) % 255);
}

AnsiString Scramble(AnsiString text, int direction)
{
    std::string s = text.str();
    for (size_t i = 0; i < s.size(); ++i) {
        // The unsigned cast keeps bytes above 127 positive, as the arithmetic over 1..255
        // requires.
        int c = (unsigned char)s[i];
        // The index still advances over a zero byte. Shifts depend on the index, so a piece cut
        // from the middle of a scrambled text does not decode on its own.
        if (c == 0)
            continue;
        // The byte moves to 0..254, is shifted, and moves back to 1..255. The added 255 is needed
        // because % can give a negative result. At index 0 the shift is 3: 65 encodes to 68, and
        // decoding 2 gives 1 - 3 = -2, which wraps to 253 and ends as 254.
        c = ((c - 1 + direction * Shift(i)) % 255 + 255) % 255 + 1;
        s[i] = char(c);
    }
    return AnsiString(s);
}

} // namespace

AnsiString CRPStringEncode(AnsiString text)
{
    return Scramble(std::move(text), 1);
}

AnsiString CRPStringDecode(AnsiString text)
{
    return Scramble(std::move(text), -1);
}
