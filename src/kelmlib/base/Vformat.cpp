/*
 * Splits text into pieces and turns numbers into text and back. Both BreakList forms run the one
 * Split template and differ in the list they fill and in what a zero byte does; the SStrings
 * constructor and GetOneBreaked reach it through BreakList. When numbers are read, atoI and atoN
 * look for a hexadecimal prefix first and otherwise pass the text to the decimal readers, where
 * text without digits gives 0. SStrings reports a failed allocation by throwing a plain message
 * pointer. Text positions taken or returned by the small utilities count from 1, while piece
 * indexes count from 0.
 */
#include "kelmlib/base/Vformat.h"

#include "classlib/core/Classes.h"
#include "classlib/core/Printfformat.h"
#include "classlib/core/SysUtils.h"
#include "kelmlib/base/kl.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace {

// Thrown as a const char*, so a handler has to catch that type; catching std::exception does not
// see it.
const char* const capacityError = "SStrings capacity error";

bool IsCSpace(char c)
{
    // The range covers tab, line feed, vertical tab, form feed and carriage return. Unlike
    // isspace, the test ignores the locale and accepts negative char values.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Leading white space and an optional sign; answers whether the sign was a minus.
bool SkipSpaceAndSign(const char*& p)
{
    while (IsCSpace(*p))
        ++p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    return negative;
}

// A decimal integer as atol reads it; overflow wraps instead of being undefined.
uint64_t ReadDecimal(const char* p)
{
    bool negative = SkipSpaceAndSign(p);
    // The sum is unsigned so that overflow and the final negation are both defined. "-5" yields
    // 2^64 - 5, which a cast to int64_t turns into -5.
    uint64_t value = 0;
    while (IsDigit(*p))
        value = value * 10 + uint64_t(*p++ - '0');
    return negative ? 0 - value : value;
}

// The "%x" scan conversion: white space, a sign, an optional 0x, hexadecimal digits; 32 bits kept.
uint32_t ScanHex(const char* p)
{
    bool negative = SkipSpaceAndSign(p);
    // p[2] may be read because the two tests before it passed, so at worst it is the terminating
    // zero, for which HexDigitValue answers -1.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0)
        p += 2;
    // Digits beyond eight push the highest ones out: "123456789" leaves 0x23456789.
    uint32_t value = 0;
    for (int digit; (digit = HexDigitValue(*p)) >= 0; ++p)
        value = value * 16 + uint32_t(digit);
    return negative ? 0 - value : value;
}

// Drops the zeros that end the decimals (of the mantissa, when there is an exponent) and a point
// left alone at their end. Only a plain number is touched; the caller's format may add other text.
std::string TrimNumber(std::string s)
{
    // Walks over sign, digits, point, decimals and exponent, remembering where the mantissa ends.
    // "12.000" becomes "12" and "1.500e+10" becomes "1.5e+10".
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    size_t point = std::string::npos;
    if (i < s.size() && s[i] == '.') {
        point = i++;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
    }
    size_t mantissaEnd = i;
    // Without a digit in the mantissa this is no number, so the text goes back unchanged.
    if (mantissaEnd == digits || (point != std::string::npos && mantissaEnd == digits + 1))
        return s;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        size_t expDigits = j;
        while (j < s.size() && IsDigit(s[j]))
            ++j;
        if (j == expDigits)
            return s;
        i = j;
    }
    // Text left over after the number, as in "1.50 m", means it is not a plain number. Without a
    // point the zeros are part of the value: "100" must not become "1".
    if (i != s.size() || point == std::string::npos)
        return s;
    size_t cut = mantissaEnd;
    while (cut > point + 1 && s[cut - 1] == '0')
        --cut;
    // No decimals survived, so the point goes as well; the exponent, if there is one, moves up to
    // the digits.
    if (cut == point + 1)
        --cut;
    s.erase(cut, mantissaEnd - cut);
    return s;
}

} // namespace

// ---- SStrings

SStrings::SStrings(const AnsiString& text, char separator, int32_t capacity)
{
    // Tested before the cast to size_t, which would turn a negative capacity into a huge one. Zero
    // is accepted, as Grow can start from it.
    if (capacity < 0)
        throw capacityError;
    try {
        Pieces = new AnsiString[size_t(capacity)];
    } catch (const std::bad_alloc&) {
        throw capacityError;
    }
    Capacity = capacity;
    try {
        BreakList(text, this, separator, false, true);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the array has to
        // be freed here.
        delete[] Pieces;
        throw;
    }
}

SStrings::~SStrings()
{
    delete[] Pieces;
}

void SStrings::Clear()
{
    // Slots are emptied one by one to keep those past Count empty. The array and its Capacity stay
    // for the next pieces.
    for (int32_t i = 0; i < Count; ++i)
        Pieces[i] = AnsiString();
    Count = 0;
}

void SStrings::Grow()
{
    if (Capacity == INT32_MAX)
        throw capacityError;
    // Small arrays gain 8 slots, larger ones double: 0 becomes 8, 7 becomes 15, 8 becomes 16. The
    // sum is done in 64 bits so that it can be capped at INT32_MAX instead of overflowing.
    int64_t wanted = Capacity < 8 ? int64_t(Capacity) + 8 : int64_t(Capacity) * 2;
    int32_t newCapacity = wanted > INT32_MAX ? INT32_MAX : int32_t(wanted);
    AnsiString* grown;
    try {
        // Allocated before any member changes, so a failure leaves the list as it was.
        grown = new AnsiString[size_t(newCapacity)];
    } catch (const std::bad_alloc&) {
        throw capacityError;
    }
    for (int32_t i = 0; i < Count; ++i)
        grown[i] = std::move(Pieces[i]);
    delete[] Pieces;
    Pieces = grown;
    Capacity = newCapacity;
}

void SStrings::AddPiece(const AnsiString& piece)
{
    // The piece must not be one of this list's own slots: Grow moves the texts out and frees the
    // old array before the piece is copied.
    if (Count >= Capacity)
        Grow();
    Pieces[Count] = piece;
    ++Count;
}

AnsiString SStrings::GetBodyAsText(const AnsiString& separator)
{
    AnsiString text;
    for (int32_t i = 0; i < Count; ++i) {
        // Empty pieces at the front leave no separator behind, later ones do: "", "a", "b" joined
        // with "," give "a,b", but "a", "", "b" give "a,,b".
        if (!text.IsEmpty())
            text += separator;
        text += Pieces[i];
    }
    return text;
}

bool SStrings::IsEqualTo(const SStrings* other) const
{
    if (!other || other->Count != Count)
        return false;
    for (int32_t i = 0; i < Count; ++i)
        if (!(Pieces[i] == other->Pieces[i]))
            return false;
    return true;
}

void SStrings::Assign(const SStrings* other)
{
    // Clearing first would empty the source too.
    if (other == this)
        return;
    Clear();
    // A null source leaves the list empty, not unchanged.
    if (!other)
        return;
    for (int32_t i = 0; i < other->Count; ++i)
        AddPiece(other->Pieces[i]);
}

// ---- splitting

namespace {

// The one split both targets share; add receives every piece that is kept, in order.
template <class AddPiece>
void Split(const AnsiString& text, char separator, bool keepEmpty, bool dropQuotes, bool zeroEnds,
           AddPiece add)
{
    const char* s = text.c_str();
    int32_t length = text.Length();
    int32_t p = 0;
    // "a,,b" gives "a", "" and "b" with keepEmpty, else "a" and "b". A separator at the very end
    // starts no further piece, so "a," gives just "a" either way, and an empty text gives none.
    while (p < length) {
        std::string piece;
        // The separator is tested before the quotes, so a quote character used as separator still
        // splits when dropQuotes is set.
        for (; p < length && s[p] != separator && !(zeroEnds && s[p] == 0); ++p) {
            if (dropQuotes && (s[p] == '"' || s[p] == '\''))
                continue;
            piece += s[p];
        }
        // Judged after the quotes are gone: a piece that held nothing but quotes counts as empty.
        if (!piece.empty() || keepEmpty)
            add(AnsiString(piece));
        // Steps over the separator or the zero byte that ended the piece.
        ++p;
    }
}

} // namespace

void BreakList(const AnsiString& text, SStrings* target, char separator, bool keepEmpty, bool dropQuotes)
{
    if (!target)
        return;
    Split(text, separator, keepEmpty, dropQuotes, false,
          [target](const AnsiString& piece) { target->AddPiece(piece); });
}

void BreakList(const AnsiString& text, TStrings* target, char separator, bool keepEmpty, bool dropQuotes)
{
    if (!target)
        return;
    Split(text, separator, keepEmpty, dropQuotes, true,
          [target](const AnsiString& piece) { target->Add(piece); });
}

AnsiString GetOneBreaked(const AnsiString& text, int32_t index, char separator, bool keepEmpty)
{
    SStrings pieces("", separator, 10);
    // The constructor's own split drops empty pieces, so the caller's keepEmpty needs this
    // separate call. It decides the numbering: in "a,,b" index 1 is "" with keepEmpty and "b"
    // without.
    BreakList(text, &pieces, separator, keepEmpty, true);
    if (index < 0 || index >= pieces.Count)
        return AnsiString();
    return pieces.Pieces[index];
}

void ReplaceInternalSpaces(AnsiString& text, bool restore, int32_t placeholder, char ch)
{
    if (text.IsEmpty())
        return;
    char mark = char(placeholder & 0xFF);
    std::string s = text.str();
    // Restoring ignores quotes and converts every byte equal to the mark, so the placeholder must
    // be a byte the text does not otherwise contain.
    if (restore) {
        for (char& c : s)
            if (c == mark)
                c = ch;
    } else {
        // Both quote characters flip the same flag, so either kind ends a part that the other
        // opened. The quotes themselves stay in the text.
        bool quoted = false;
        for (char& c : s) {
            if (c == '"' || c == '\'')
                quoted = !quoted;
            else if (quoted && c == ch)
                c = mark;
        }
    }
    text = AnsiString(s);
}

// ---- number text

long double StrToLDouble(const AnsiString& text)
{
    // Only the decimal form is read (no hexadecimal, infinity or NaN), and always with a point:
    // the longest such prefix is taken and handed to strtold in the C locale's own spelling.
    const char* p = text.c_str();
    while (IsCSpace(*p))
        ++p;
    const char* start = p;
    if (*p == '+' || *p == '-')
        ++p;
    const char* intDigits = p;
    while (IsDigit(*p))
        ++p;
    bool any = p != intDigits;
    const char* point = nullptr;
    if (*p == '.') {
        point = p++;
        const char* fracDigits = p;
        while (IsDigit(*p))
            ++p;
        any = any || p != fracDigits;
    }
    // A sign or a point without any digit is not a number.
    if (!any)
        return 0;
    // The exponent is taken only when digits follow it: "2e" and "2e+" read as 2.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-')
            ++q;
        if (IsDigit(*q)) {
            while (IsDigit(*q))
                ++q;
            p = q;
        }
    }
    std::string number(start, p);
    if (point) {
        const char* localPoint = std::localeconv()->decimal_point;
        // strtold expects the locale's decimal point: where that is a comma, "3.5" is passed as
        // "3,5", since it would otherwise stop after the 3.
        if (localPoint && *localPoint && std::strcmp(localPoint, ".") != 0)
            number.replace(size_t(point - start), 1, localPoint);
    }
    return std::strtold(number.c_str(), nullptr);
}

int32_t StrToLong(const AnsiString& text)
{
    // Keeps the low 32 bits: "4294967297" gives 1.
    return int32_t(uint32_t(ReadDecimal(text.c_str())));
}

int64_t atoI(const char* s)
{
    if (!s)
        return 0;
    size_t length = std::strlen(s);
    if (length > 2) {
        // "$1F" and "0x1F" both give 31. ScanHex returns 32 unsigned bits, so "$FFFFFFFF" is
        // 4294967295 and not -1.
        if (s[0] == '$')
            return int64_t(ScanHex(s + 1));
        if (s[0] == '0' && s[1] == 'x')
            return int64_t(ScanHex(s + 2));
    }
    return int64_t(ReadDecimal(s));
}

int64_t atoI(const AnsiString& s)
{
    return atoI(s.c_str());
}

long double atoN(const char* s)
{
    if (!s)
        return 0;
    // StrToLDouble knows only decimals and would read "0x10" as 0; by way of atoI it gives 16.
    if (std::strlen(s) > 1 && (s[0] == '$' || (s[0] == '0' && s[1] == 'x')))
        return (long double)atoI(s);
    return StrToLDouble(AnsiString(s));
}

long double atoN(const AnsiString& s)
{
    return atoN(s.c_str());
}

AnsiString DoubleToStrAsIs(double value, int32_t)
{
    if (value == 0.0)
        return AnsiString("0");
    // Written for files that are read back with a point, whatever the user's locale says.
    std::string s = FormatFloat("##########.#########", value).str();
    // A value that rounds away to nothing leaves the picture empty: still write a number.
    if (s.empty() || s == "-")
        return AnsiString("0");
    if (DecimalSeparator != '.') {
        size_t at = s.find(DecimalSeparator);
        if (at != std::string::npos)
            s[at] = '.';
    }
    return AnsiString(s);
}

AnsiString DoubleToStr(double value, const AnsiString& format, bool trim)
{
    std::string s;
    // A format whose conversion does not fit a double would be undefined behaviour in printf, so
    // one that fails the check is treated like an empty one.
    if (!format.IsEmpty() && IsSafePrintfFormat(format.c_str(), "eEfFgGaA", 1)) {
        kl text;
        text.Printf(format.c_str(), value);
        s = text.ToAnsiString().str();
    } else if (value < 1.0) {
        s = FloatToStrF(value, ffGeneral, 6, 7).str();
    } else {
        s = FloatToStrF(value, ffGeneral, 9, 4).str();
    }
    // Has to happen before TrimNumber, which recognises only "." as the decimal point.
    size_t comma = s.find(',');
    if (comma != std::string::npos)
        s[comma] = '.';
    if (trim) {
        s = TrimNumber(s);
        if (s.empty() || s == ".")
            s = "0";
    }
    return AnsiString(s);
}

AnsiString IntToAnsiStr(int32_t value)
{
    return IntToStr(value);
}

// ---- small utilities

AnsiString CutAtEnds(const AnsiString& text, char ch, bool cutLeft, bool cutRight)
{
    const char* s = text.c_str();
    int32_t length = text.Length();
    int32_t first = 0;
    if (cutLeft)
        while (first < length - 1 && s[first] == ch)
            ++first;
    int32_t end = length;
    if (cutRight)
        while (end > 0 && s[end - 1] == ch)
            --end;
    // With both cuts a text made up of ch ends here: for "xxx" first stops at 2 and end falls to
    // 0.
    if (end <= first)
        return AnsiString();
    return AnsiString(s + first, end - first);
}

AnsiString SubString(const AnsiString& text, int32_t start, int32_t count)
{
    if (count <= 0)
        return AnsiString();
    if (start < 1)
        start = 1;
    int32_t length = text.Length();
    if (start > length)
        return AnsiString();
    // Added in 64 bits, so a huge count meaning "to the end" cannot overflow. For "hello", start 2
    // and count 3 give end 4 and the result "ell".
    int64_t end = int64_t(start) + count - 1;
    if (end > length)
        end = length;
    return AnsiString(text.c_str() + start - 1, int32_t(end - start + 1));
}

int32_t Pos(const AnsiString& text, const AnsiString& searched)
{
    int32_t n = searched.Length();
    // An empty searched text counts as not found.
    if (n == 0)
        return 0;
    const char* s = text.c_str();
    // memcmp compares by length, so zero bytes inside either text are matched like others.
    for (int32_t i = 0; i + n <= text.Length(); ++i)
        if (std::memcmp(s + i, searched.c_str(), size_t(n)) == 0)
            return i + 1;
    return 0;
}

void Copy(char* destination, const AnsiString& text, int32_t count)
{
    if (!destination)
        return;
    if (count <= 0 || count > text.Length())
        count = text.Length();
    std::memcpy(destination, text.c_str(), size_t(count));
    destination[count] = 0;
}

AnsiString ExtractZerroEnd(const char* bytes, int32_t n)
{
    if (!bytes || n <= 0)
        return AnsiString();
    // strnlen stops after n bytes, so the buffer needs no terminating zero.
    return AnsiString(bytes, int32_t(strnlen(bytes, size_t(n))));
}

AnsiString& AddWithSeparator(AnsiString& text, const AnsiString& piece, const AnsiString& separator)
{
    if (!text.IsEmpty())
        text += separator;
    text += piece;
    return text;
}

int HexDigitValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
