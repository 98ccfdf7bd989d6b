/*
 * Turns numbers, dates and times into text, and text into integers. Floating-point output is
 * rounded once by ToDecimal into decimal digits, which the fixed, scientific, general and picture
 * writers then only lay out. Dates are split by Decode into Parts, which DateTimeWriter writes out
 * as a picture asks. Separators, names and default pictures come from one shared settings object
 * that is filled on first use. Text or arguments that do not fit raise EConvertError.
 */
#include "classlib/core/SysUtils.h"

#include "classlib/core/Printfformat.h"

#include "platform/Localeformats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Format settings

namespace {

TFormatSettings UserFormatSettings()
{
    platform::LocaleFormats f = platform::UserLocaleFormats();
    TFormatSettings s;
    s.DecimalSeparator = f.decimalSeparator;
    s.ThousandSeparator = f.thousandSeparator;
    s.DateSeparator = f.dateSeparator;
    s.TimeSeparator = f.timeSeparator;
    s.ShortDateFormat = f.shortDateFormat;
    s.LongDateFormat = f.longDateFormat;
    s.ShortTimeFormat = f.shortTimeFormat;
    s.LongTimeFormat = f.longTimeFormat;
    s.TimeAMString = f.timeAM;
    s.TimePMString = f.timePM;
    // The date writer looks names up by month - 1 and weekDay - 1, so entry 0 has to be January
    // here and Sunday in the day tables below.
    for (int i = 0; i < 12; ++i) {
        s.ShortMonthNames[i] = f.shortMonthNames[i];
        s.LongMonthNames[i] = f.longMonthNames[i];
    }
    for (int i = 0; i < 7; ++i) {
        s.ShortDayNames[i] = f.shortDayNames[i];
        s.LongDayNames[i] = f.longDayNames[i];
    }
    return s;
}

} // namespace

TFormatSettings& FormatSettings()
{
    // On first use rather than at load: the library is mapped into every hooked process, most of
    // which never format a number through it.
    static TFormatSettings settings = UserFormatSettings();
    return settings;
}

// Each of these is built from a pointer to its member, not from the setting's value. constinit
// makes the compiler insist on constant initialization, so defining them runs no code at load and
// does not read the user's formats.
constinit TFormatSetting<char> DecimalSeparator{&TFormatSettings::DecimalSeparator};
constinit TFormatSetting<char> ThousandSeparator{&TFormatSettings::ThousandSeparator};
constinit TFormatSetting<char> DateSeparator{&TFormatSettings::DateSeparator};
constinit TFormatSetting<char> TimeSeparator{&TFormatSettings::TimeSeparator};
constinit TFormatSetting<AnsiString> ShortDateFormat{&TFormatSettings::ShortDateFormat};
constinit TFormatSetting<AnsiString> LongDateFormat{&TFormatSettings::LongDateFormat};
constinit TFormatSetting<AnsiString> ShortTimeFormat{&TFormatSettings::ShortTimeFormat};
constinit TFormatSetting<AnsiString> LongTimeFormat{&TFormatSettings::LongTimeFormat};
constinit TFormatSetting<AnsiString> TimeAMString{&TFormatSettings::TimeAMString};
constinit TFormatSetting<AnsiString> TimePMString{&TFormatSettings::TimePMString};
constinit TFormatSetting<AnsiString[12]> ShortMonthNames{&TFormatSettings::ShortMonthNames};
constinit TFormatSetting<AnsiString[12]> LongMonthNames{&TFormatSettings::LongMonthNames};
constinit TFormatSetting<AnsiString[7]> ShortDayNames{&TFormatSettings::ShortDayNames};
constinit TFormatSetting<AnsiString[7]> LongDayNames{&TFormatSettings::LongDayNames};

// ---------------------------------------------------------------------------------------------
// Integers

AnsiString IntToStr(int64_t value)
{
    return AnsiString(std::to_string(value));
}

// Takes leading spaces, one sign, and then decimal digits or, after "$" or "0x", hexadecimal ones.
// Anything else raises EConvertError, trailing spaces and an empty text included.
int StrToInt(const AnsiString& text)
{
    // Throws every time; the int return type only lets the callers write "return fail()".
    auto fail = [&]() -> int { throw EConvertError("'" + text + "' is not a valid integer value"); };
    const std::string& s = text.str();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Nothing follows the sign or the prefix: "", "-" and "$" end here.
    if (i >= s.size())
        return fail();
    uint64_t value = 0;
    if (hex) {
        int significant = 0;
        for (; i < s.size(); ++i) {
            char c = s[i];
            int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
            if (digit < 0)
                return fail();
            // Leading zeros are not counted, so $0000000012 passes, while nine significant digits
            // are refused. That keeps value within 32 bits.
            if (value != 0 || digit != 0)
                ++significant;
            if (significant > 8)
                return fail();
            value = value * 16 + uint64_t(digit);
        }
        // The bit pattern is the value: $FFFFFFFF is -1.
        uint32_t bits = uint32_t(value);
        // Unsigned arithmetic wraps, so -$1 gives the bits FFFFFFFF, which are read back as -1.
        if (negative)
            bits = 0u - bits;
        return int(int32_t(bits));
    }
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return fail();
        value = value * 10 + uint64_t(s[i] - '0');
        // The limit is one above the largest int so that "-2147483648" gets through; without a
        // minus sign that number is refused after the loop. Testing at each digit also keeps value
        // far from overflowing 64 bits.
        if (value > 2147483648ull)
            return fail();
    }
    if (!negative && value > 2147483647ull)
        return fail();
    // Negated in 64 bits, because the magnitude 2147483648 does not fit in an int.
    return negative ? int(-int64_t(value)) : int(value);
}

// ---------------------------------------------------------------------------------------------
// Floating-point text

namespace {

// A value as decimal digits: 0.d1d2d3... x 10^exponent, without trailing zeros; no digits is zero.
struct Decimal {
    bool negative = false;
    bool infinite = false;
    bool nan = false;
    std::string digits;
    // Where the decimal point stands relative to the digits: 123.45 is "12345" with exponent 3,
    // and 0.00123 is "123" with exponent -2.
    int exponent = 0;
};

// Rounded, half away from zero, to at most precision significant digits and at most decimals
// digits after the decimal point.
Decimal ToDecimal(long double value, int precision, int decimals)
{
    Decimal d;
    // Also true for a negative zero; the callers look at the digits before they show a sign.
    d.negative = std::signbit(value);
    if (std::isnan(value)) {
        d.nan = true;
        return d;
    }
    if (std::isinf(value)) {
        d.infinite = true;
        return d;
    }
    if (value == 0)
        return d;
    // Far more digits than any precision asked for, so that the halfway test sees the true value.
    char buffer[64];
    // Gives one digit before the point and 39 after it. The loop below keeps only the digits, so
    // the point character of the C locale does not matter.
    std::snprintf(buffer, sizeof buffer, "%.39Le", std::fabs(value));
    std::string all;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            all += *p;
    // printf puts the point after the first digit and Decimal puts it before, hence the 1: 1.5e+02
    // is 0.15 x 10^3.
    int exponent = std::atoi(p + 1) + 1;

    // Turns the limit on decimals into a count of digits: 123.456 with 2 decimals has exponent 3
    // and keeps 5. A negative count means that the value is below a tenth of the last place shown,
    // so it becomes zero. A count of 0 can still round up: 0.006 with 2 decimals keeps no digit,
    // but its 6 carries into 0.01.
    int keep = std::min(precision, exponent + decimals);
    if (keep < 0)
        return Decimal{d.negative, false, false, "", 0};
    // One digit decides, and it is a digit of the stored value: 2.675 held as a double is
    // 2.67499..., so with two decimals it gives 2.67.
    bool up = size_t(keep) < all.size() && all[size_t(keep)] >= '5';
    std::string digits = all.substr(0, size_t(keep));
    if (up) {
        int i = keep - 1;
        // Carries through the nines. 9.996 with 2 decimals keeps "999", which turns into "000"; a
        // 1 then goes in front and the exponent rises from 1 to 2, which is 10.
        while (i >= 0 && digits[size_t(i)] == '9')
            digits[size_t(i--)] = '0';
        if (i >= 0) {
            ++digits[size_t(i)];
        } else {
            digits.insert(digits.begin(), '1');
            ++exponent;
        }
    }
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    d.digits = digits;
    d.exponent = digits.empty() ? 0 : exponent;
    return d;
}

// Pads the exponent with zeros but never cuts it: 5 with a plus sign and 3 digits gives "E+005",
// -5 without padding gives "E-5".
std::string ExponentText(int exponent, bool plusSign, int minDigits)
{
    std::string s = exponent < 0 ? "-" : plusSign ? "+" : "";
    std::string n = std::to_string(std::abs(exponent));
    if (int(n.size()) < minDigits)
        n.insert(0, size_t(minDigits) - n.size(), '0');
    return "E" + s + n;
}

// Expects bare digits without a sign. A separator goes before a digit when the digits from there
// to the end are a multiple of three: "1234567" gets one before the 2 and one before the 5.
std::string GroupThousands(const std::string& integer)
{
    std::string out;
    for (size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += ThousandSeparator;
        out += integer[i];
    }
    return out;
}

// Scientific text with one digit before the separator and the digits as they are.
std::string ScientificText(const Decimal& d, int mantissaDigits, bool plusSign, int minExponentDigits)
{
    std::string m = d.digits;
    // Only pads, since the caller has already rounded. A zero has no digits and is made of this
    // padding alone, so mantissaDigits must be at least 1 for it to show anything before the
    // exponent.
    if (int(m.size()) < mantissaDigits)
        m.append(size_t(mantissaDigits) - m.size(), '0');
    std::string s = m.substr(0, 1);
    if (m.size() > 1) {
        s += DecimalSeparator;
        s += m.substr(1);
    }
    // One less than Decimal's exponent, because one digit stands before the separator: "15" with
    // exponent 3 is 1.5E+2.
    return s + ExponentText(d.digits.empty() ? 0 : d.exponent - 1, plusSign, minExponentDigits);
}

// Places digits that are already rounded; surplus decimals are cut off here, not rounded. "12"
// with exponent 5 gives "12000", and "123" with exponent -2 gives "0" and the fraction "00123". A
// zero has exponent 0 and takes the second branch.
std::string FixedText(const Decimal& d, int decimals, bool thousands)
{
    std::string integer;
    std::string fraction;
    if (d.exponent > 0) {
        integer = d.digits.substr(0, std::min(d.digits.size(), size_t(d.exponent)));
        integer.append(size_t(d.exponent) - integer.size(), '0');
        if (d.digits.size() > size_t(d.exponent))
            fraction = d.digits.substr(size_t(d.exponent));
    } else {
        integer = "0";
        fraction = std::string(size_t(-d.exponent), '0') + d.digits;
    }
    if (int(fraction.size()) < decimals)
        fraction.append(size_t(decimals) - fraction.size(), '0');
    fraction.resize(size_t(std::max(decimals, 0)));
    std::string s = thousands ? GroupThousands(integer) : integer;
    if (!fraction.empty()) {
        s += DecimalSeparator;
        s += fraction;
    }
    return s;
}

std::string GeneralText(const Decimal& d, int precision, int minExponentDigits)
{
    if (d.digits.empty())
        return "0";
    // Small values stay in fixed form down to 0.0001, which has exponent -3; 0.00001 has -4 and is
    // written as 1E-5.
    if (d.exponent > precision || d.exponent < -3)
        return ScientificText(d, 1, false, minExponentDigits);
    // Asks for just as many decimals as there are digits right of the point: 123.45 has 5 digits
    // and exponent 3, so 2.
    return FixedText(d, std::max(int(d.digits.size()) - d.exponent, 0), false);
}

std::string SpecialText(const Decimal& d)
{
    if (d.nan)
        return "NAN";
    return d.negative ? "-INF" : "INF";
}

} // namespace

AnsiString FloatToStrF(long double value, TFloatFormat format, int precision, int digits)
{
    precision = std::clamp(precision, 1, 18);
    // digits means two things: the least number of exponent digits for the exponent and general
    // formats, the number of decimals for the other two.
    digits = std::clamp(digits, 0, format == ffExponent || format == ffGeneral ? 4 : 18);
    Decimal d;
    switch (format) {
    case ffExponent:
        // With 9999 decimals only precision limits the digits, since even the smallest long double
        // has a decimal exponent of no less than about -4950.
        d = ToDecimal(value, precision, 9999);
        break;
    case ffFixed:
    case ffNumber:
        d = ToDecimal(value, precision, digits);
        break;
    default:
        d = ToDecimal(value, precision, 9999);
        break;
    }
    if (d.nan || d.infinite)
        return AnsiString(SpecialText(d));
    std::string s;
    switch (format) {
    case ffExponent:
        s = ScientificText(d, precision, true, digits);
        break;
    case ffFixed:
    case ffNumber:
        // A value with more integer digits than precision covers would need invented zeros, so it
        // goes to scientific form: 1234567 with precision 3 gives 1.23E6.
        s = d.exponent > precision ? GeneralText(d, precision, 0) : FixedText(d, digits, format == ffNumber);
        break;
    default:
        s = GeneralText(d, precision, digits);
        break;
    }
    // A value that rounds to zero shows no sign.
    if (d.negative && !d.digits.empty())
        s.insert(0, 1, '-');
    return AnsiString(s);
}

namespace {

// One section of a FormatFloat picture, as far as the digits are concerned.
struct Picture {
    int integerPlaces = 0; // placeholders before the decimal point
    int integerZeros = 0;  // digits always shown before the point: from the first "0" on
    int fractionPlaces = 0;
    int fractionZeros = 0; // digits always shown after the point: up to the last "0"
    bool point = false;
    bool thousands = false;
    bool scientific = false;
    // The least number of exponent digits: 3 for "0.00E+000".
    int exponentZeros = 0;
};

// The picture's sections, split at ";" outside quotes.
std::vector<std::string> Sections(const std::string& format)
{
    // Starts with one section, so that an empty picture still yields one. The quotes stay in the
    // sections because Analyse and Render interpret them again.
    std::vector<std::string> sections(1);
    char quote = 0;
    for (char c : format) {
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// An E counts only with a sign right after it; otherwise it is ordinary text of the picture. The
// caller must pass an i inside the text.
bool IsExponentMark(const std::string& s, size_t i)
{
    return (s[i] == 'E' || s[i] == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-');
}

// Counts the placeholders ahead of the writing, because Render fills the integer ones from the
// right and has to know their total. "#,##0.0#" gives 4 integer places with 1 zero, 2 fraction
// places with 1 zero, and grouping.
Picture Analyse(const std::string& section)
{
    Picture p;
    char quote = 0;
    bool seenZero = false;
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (p.scientific) {
            if (c == '0')
                ++p.exponentZeros;
            continue;
        }
        switch (c) {
        case '"':
        case '\'':
            quote = c;
            break;
        case '0':
        case '#':
            if (!p.point) {
                ++p.integerPlaces;
                seenZero = seenZero || c == '0';
                if (seenZero)
                    ++p.integerZeros;
            } else {
                ++p.fractionPlaces;
                if (c == '0')
                    p.fractionZeros = p.fractionPlaces;
            }
            break;
        case '.':
            p.point = true;
            break;
        case ',':
            p.thousands = true;
            break;
        default:
            if (IsExponentMark(section, i)) {
                p.scientific = true;
                ++i;
            }
            break;
        }
    }
    return p;
}

// Writes the section with the digits of the value: integer digits to the integer placeholders (the
// surplus at the first of them), fraction digits to the fraction placeholders.
std::string Render(const std::string& section, const Picture& p, std::string integer, std::string fraction,
                   const std::string& exponent)
{
    // Fills up to the zeros the picture demands: 5 under "000" becomes "005".
    if (int(integer.size()) < p.integerZeros)
        integer.insert(0, size_t(p.integerZeros) - integer.size(), '0');
    // Trailing zeros go, down to the last "0" placeholder.
    while (int(fraction.size()) > p.fractionZeros && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    std::string out;
    int integerSeen = 0;
    size_t nextInteger = 0;
    size_t nextFraction = 0;
    bool pointDone = false;
    bool exponentDone = false;
    char quote = 0;
    // Writes integer digits up to the given count and goes on from where the last call stopped. A
    // separator follows a digit when a multiple of three digits is still to come, so grouping
    // depends on the value and not on where the comma stands.
    auto putInteger = [&](size_t upTo) {
        for (; nextInteger < upTo; ++nextInteger) {
            out += integer[nextInteger];
            size_t left = integer.size() - nextInteger - 1;
            if (p.thousands && left > 0 && left % 3 == 0)
                out += ThousandSeparator;
        }
    };
    for (size_t i = 0; i < section.size(); ++i) {
        char c = section[i];
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        // The exponent text already stands for the placeholders behind the mark, so they are
        // dropped and other characters are copied.
        if (exponentDone) {
            if (c != '0' && c != '#')
                out += c;
            continue;
        }
        if ((c == '0' || c == '#') && !pointDone) {
            ++integerSeen;
            // The placeholders count from the right: the first ones take the surplus or stay empty.
            long long wanted = (long long)integer.size() - (p.integerPlaces - integerSeen);
            // With "1234" under "#0" the first placeholder wants 4 - 1 = 3 digits and writes
            // "123", the second writes "4". With "5" under "##0" the first two want -1 and 0
            // digits and write nothing.
            if (wanted > 0)
                putInteger(size_t(wanted));
        } else if (c == '0' || c == '#') {
            if (nextFraction < fraction.size())
                out += fraction[nextFraction++];
        } else if (c == '.') {
            if (!pointDone) {
                // Integer digits not yet written must come out before the point: ".00" has no
                // integer placeholder, and 12.5 still shows its 12.
                putInteger(integer.size());
                pointDone = true;
                // Without fraction digits the separator goes too, so 3 under "0.##" is just "3".
                if (!fraction.empty())
                    out += DecimalSeparator;
            }
        } else if (c == ',') {
            // Marks grouping; the separators come with the digits.
        } else if (p.scientific && IsExponentMark(section, i)) {
            putInteger(integer.size());
            pointDone = true;
            out += exponent;
            exponentDone = true;
            ++i;
        } else {
            out += c;
        }
    }
    putInteger(integer.size());
    return out;
}

// Rounds the value to what the section can show, splits the digits at the point and lets Render
// place them. The sign is left to the caller. isZero reports on the rounded value, so 0.004 under
// "0.00" counts as zero.
std::string ApplyPicture(const std::string& section, long double value, bool& isZero)
{
    Picture p = Analyse(section);
    // Fifteen digits survive in any double; more could show conversion noise, such as
    // 0.10000000000000001 for 0.1.
    const int maxDigits = 15;
    if (p.scientific) {
        int places = std::max(p.integerPlaces, 1);
        int total = std::min(places + p.fractionPlaces, maxDigits);
        Decimal d = ToDecimal(value, total, 9999);
        isZero = d.digits.empty();
        std::string digits = d.digits;
        if (int(digits.size()) < total)
            digits.append(size_t(total) - digits.size(), '0');
        // The exponent shrinks by the digits shown before the point: 1234 under "00.0E+0" is
        // rounded to "123" with exponent 4, and with 2 places this leaves 2, so 12.3E+2.
        int shown = isZero ? 0 : d.exponent - places;
        bool plus = false;
        for (size_t i = 0; i < section.size(); ++i)
            if (IsExponentMark(section, i)) {
                plus = section[i + 1] == '+';
                break;
            }
        std::string exp = ExponentText(shown, plus, p.exponentZeros);
        exp[0] = 'E';
        for (size_t i = 0; i < section.size(); ++i)
            if (IsExponentMark(section, i)) {
                exp[0] = section[i];
                break;
            }
        std::string integer = digits.substr(0, size_t(places));
        // Only a zero value has leading zeros at this point. They are reduced to one, and Render
        // fills up again to the zeros the picture demands.
        while (integer.size() > 1 && integer[0] == '0')
            integer.erase(0, 1);
        if (p.integerPlaces == 0 || (isZero && p.integerZeros == 0))
            integer.clear();
        return Render(section, p, integer, digits.substr(size_t(places)), exp);
    }
    // A picture without a point rounds to a whole number: 2.5 under "0" gives 3.
    Decimal d = ToDecimal(value, maxDigits, p.point ? p.fractionPlaces : 0);
    isZero = d.digits.empty();
    std::string integer;
    std::string fraction;
    if (d.exponent > 0) {
        integer = d.digits.substr(0, std::min(d.digits.size(), size_t(d.exponent)));
        integer.append(size_t(d.exponent) - integer.size(), '0');
        if (d.digits.size() > size_t(d.exponent))
            fraction = d.digits.substr(size_t(d.exponent));
    } else if (!isZero) {
        // The integer part stays empty below one, so "#.##" shows no 0 before the point while
        // "0.##" has Render put one there. 0.05 has exponent -1 and gives the fraction "05".
        fraction = std::string(size_t(-d.exponent), '0') + d.digits;
    }
    // Fills all fraction places; Render then takes off the zeros beyond the last "0" placeholder.
    // 1.5 under "0.00##" goes from "5" to "5000" and ends as "50".
    if (int(fraction.size()) < p.fractionPlaces)
        fraction.append(size_t(p.fractionPlaces) - fraction.size(), '0');
    return Render(section, p, integer, fraction, "");
}

} // namespace

// The first section serves positive values, the second negative ones and the third zero; a missing
// or empty second or third leaves the value to the section already chosen. "0.0;(0.0);-" writes
// -2.5 as (2.5) and 0 as a dash.
AnsiString FormatFloat(const AnsiString& format, long double value)
{
    if (std::isnan(value) || std::isinf(value) || format.IsEmpty())
        return FloatToStrF(value, ffGeneral, 15, 0);
    std::vector<std::string> sections = Sections(format.str());
    bool negative = value < 0;
    size_t index = negative && sections.size() > 1 && !sections[1].empty() ? 1 : 0;
    bool isZero = false;
    // A section of its own for negative values carries its own sign, if any.
    std::string text = ApplyPicture(sections[index], index == 1 ? -value : value, isZero);
    // Tested after rounding, and returned before the sign is added, so that -0.001 under "0.00"
    // shows as 0.00 without a minus.
    if (isZero) {
        if (sections.size() > 2 && !sections[2].empty())
            text = ApplyPicture(sections[2], 0, isZero);
        return AnsiString(text);
    }
    if (negative && index == 0)
        text.insert(0, 1, '-');
    return AnsiString(text);
}

// ---------------------------------------------------------------------------------------------
// Format

namespace {

[[noreturn]] void FormatError(const AnsiString& format)
{
    throw EConvertError("Format '" + format + "' invalid or incompatible with argument");
}

std::string Hex(uint64_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", (unsigned long long)value);
    return buffer;
}

} // namespace

// Copies plain text and replaces each specifier by its argument. One cursor, next, serves values,
// "*" fields and explicit indexes alike, and an index moves it for what follows: "%1:s %s" takes
// arguments 1 and 2, counted from 0.
AnsiString FormatArgs(const AnsiString& format, const TVarRec* args, int count)
{
    const std::string& f = format.str();
    std::string out;
    int next = 0;
    auto argument = [&]() -> const TVarRec& {
        if (next >= count)
            throw EConvertError("No argument for format '" + format + "'");
        return args[next++];
    };
    auto integerArgument = [&]() {
        const TVarRec& a = argument();
        if (a.kind != TVarRec::vtInteger)
            FormatError(format);
        return int(a.integer);
    };
    size_t i = 0;
    while (i < f.size()) {
        char c = f[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i >= f.size())
            FormatError(format);
        if (f[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        auto number = [&](int& value) {
            // Reads an index, width or precision, either from the next argument for "*" or from
            // digits. It returns false and consumes nothing when neither is there. The bound keeps
            // a format from asking for huge texts and n from overflowing.
            if (i < f.size() && f[i] == '*') {
                ++i;
                value = integerArgument();
                if (value > maxFormatField || value < -maxFormatField)
                    FormatError(format);
                return true;
            }
            if (i >= f.size() || f[i] < '0' || f[i] > '9')
                return false;
            long long n = 0;
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
                n = n * 10 + (f[i++] - '0');
                if (n > maxFormatField)
                    FormatError(format);
            }
            value = int(n);
            return true;
        };
        int width = -1;
        int precision = -1;
        bool left = false;
        int first = 0;
        // A leading number may be an index or a width, and only a ":" after it tells which:
        // "%2:8d" is argument 2 in width 8, "%8d" is width 8. After an index the "-" and the width
        // are still to be read; after a width they are not.
        bool haveFirst = number(first);
        if (haveFirst && i < f.size() && f[i] == ':') {
            ++i;
            next = first;
            haveFirst = false;
        }
        if (!haveFirst) {
            if (i < f.size() && f[i] == '-') {
                left = true;
                ++i;
            }
            if (number(first))
                width = first;
        } else {
            width = first;
        }
        if (i < f.size() && f[i] == '.') {
            ++i;
            // A point without a number means precision 0, which differs from the -1 of no point at
            // all.
            if (!number(precision))
                precision = 0;
        }
        if (i >= f.size())
            FormatError(format);
        // Setting this bit folds an upper-case letter to lower case, so "%D" works like "%d".
        char type = char(f[i++] | 0x20);
        std::string text;
        // Taken only after width and precision, so "%*.*f" uses its arguments in the order width,
        // precision, value.
        const TVarRec& a = argument();
        switch (type) {
        case 'd':
        case 'u':
        case 'x': {
            if (a.kind != TVarRec::vtInteger)
                FormatError(format);
            bool minus = false;
            uint64_t magnitude;
            if (type == 'd' && !a.isUnsigned && a.integer < 0) {
                minus = true;
                // Subtracting in unsigned arithmetic gives the right magnitude even for the lowest
                // int64, which has no positive counterpart.
                magnitude = uint64_t(0) - uint64_t(a.integer);
            } else {
                // An argument that is not 64 bits wide is cut to 32, so -1 under "%x" gives
                // FFFFFFFF and not sixteen Fs.
                magnitude = a.is64 ? uint64_t(a.integer) : uint64_t(uint32_t(a.integer));
            }
            text = type == 'x' ? Hex(magnitude) : std::to_string(magnitude);
            // Precision is the least number of digits. The minus is added afterwards and is not
            // counted: -5 under "%.3d" gives -005.
            if (precision > int(text.size()))
                text.insert(0, size_t(precision) - text.size(), '0');
            if (minus)
                text.insert(0, 1, '-');
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n': {
            if (a.kind != TVarRec::vtFloat)
                FormatError(format);
            // For "e" and "g" precision counts significant digits, 15 by default, and the exponent
            // has at least 3 digits where one is shown. For "f" and "n" it counts decimals, 2 by
            // default, with 18 significant digits behind them.
            if (type == 'e')
                text = FloatToStrF(a.real, ffExponent, precision < 0 ? 15 : precision, 3).str();
            else if (type == 'g')
                text = FloatToStrF(a.real, ffGeneral, precision < 0 ? 15 : precision, 3).str();
            else
                text =
                    FloatToStrF(a.real, type == 'f' ? ffFixed : ffNumber, 18, precision < 0 ? 2 : precision)
                        .str();
            break;
        }
        case 's':
            if (a.kind != TVarRec::vtString)
                FormatError(format);
            text = a.string.str();
            // For strings precision is an upper limit, counted in bytes: "%.3s" cuts "abcdef" to
            // "abc".
            if (precision >= 0 && size_t(precision) < text.size())
                text.resize(size_t(precision));
            break;
        case 'p': {
            if (a.kind != TVarRec::vtPointer)
                FormatError(format);
            text = Hex(uint64_t(reinterpret_cast<uintptr_t>(a.pointer)));
            // Pointers are filled to their full size, two hexadecimal digits for each byte.
            size_t digits = sizeof(void*) * 2;
            if (text.size() < digits)
                text.insert(0, digits - text.size(), '0');
            break;
        }
        default:
            FormatError(format);
        }
        // Width only pads; a longer text is kept whole.
        if (width > int(text.size())) {
            if (left)
                text.append(size_t(width) - text.size(), ' ');
            else
                text.insert(0, size_t(width) - text.size(), ' ');
        }
        out += text;
    }
    return AnsiString(out);
}

// ---------------------------------------------------------------------------------------------
// Dates and times

namespace {

constexpr int64_t msPerDay = 86400000;
constexpr int64_t dateDelta = 693594; // days from 1 January of the year 1 (day 1) to 30 December 1899

bool IsLeap(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Days counted from 1 January of the year 1 as day 1, and milliseconds of the day; the moment is
// rounded to the millisecond, which may carry it into the next day.
struct TimeStamp {
    int64_t date = 0;
    int64_t time = 0;
};

TimeStamp ToTimeStamp(TDateTime moment)
{
    TimeStamp t;
    long double ms = std::nearbyint((long double)moment * msPerDay);
    // Outside the years 1 to 9999 by far: nothing sensible to decode, and no overflow either.
    if (!std::isfinite(ms) || std::fabs(ms) > 1e16L)
        return t;
    int64_t value = int64_t(ms);
    // The time of day counts forward even before the zero date, so it comes from the absolute
    // value while the date is cut toward zero: -1.25 is 29 December 1899, 06:00.
    t.time = (value < 0 ? -value : value) % msPerDay;
    t.date = dateDelta + value / msPerDay;
    return t;
}

struct Parts {
    int year = 0, month = 0, day = 0, weekDay = 0; // weekDay 1 = Sunday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

Parts Decode(TDateTime moment)
{
    Parts p;
    TimeStamp t = ToTimeStamp(moment);
    int64_t ms = t.time;
    p.hour = int(ms / 3600000);
    p.minute = int(ms / 60000 % 60);
    p.second = int(ms / 1000 % 60);
    p.millisecond = int(ms % 1000);
    // Covers dates before the year 1 and the empty stamp of an unusable moment. Year, month, day
    // and weekDay stay 0, and DateTimeWriter tests month and weekDay for that before it indexes
    // the name tables.
    if (t.date <= 0)
        return p;
    // The zero date, day 693594, leaves 6 when divided by 7 and becomes 7, a Saturday.
    p.weekDay = int(t.date % 7) + 1; // day 1 (1 January of the year 1) was a Monday
    int64_t days = t.date - 1;
    // Peels off whole cycles of 400 years (146097 days), 100 years (36524), 4 years (1461) and
    // single years (365); what remains is the day within the year. days counts from 0 here, hence
    // the 1 taken off above.
    int64_t year = 1 + days / 146097 * 400;
    days %= 146097;
    int64_t n = days / 36524;
    // The last day of a 400-year cycle would otherwise open a fifth century. 31 December 2000
    // leaves 146096 days, which gives 4; with 3 the count goes on from 1901 and ends in 2000.
    if (n == 4)
        n = 3;
    year += n * 100;
    days -= n * 36524;
    year += days / 1461 * 4;
    days %= 1461;
    n = days / 365;
    // The same for the extra day of a leap year: day 1460 of a 4-year cycle is 31 December of its
    // fourth year.
    if (n == 4)
        n = 3;
    year += n;
    days -= n * 365;
    int month = 1;
    while (days >= DaysInMonth(int(year), month)) {
        days -= DaysInMonth(int(year), month);
        ++month;
    }
    p.year = int(year);
    p.month = month;
    p.day = int(days) + 1;
    return p;
}

std::string Padded(int value, int width)
{
    std::string s = std::to_string(value);
    if (int(s.size()) < width)
        s.insert(0, size_t(width) - s.size(), '0');
    return s;
}

// The word must be given in lower case, since only the text's characters are folded. "/" already
// has the bit set and stays as it is.
bool StartsWithNoCase(const std::string& s, size_t i, const char* word)
{
    for (; *word; ++word, ++i)
        if (i >= s.size() || (s[i] | 0x20) != *word)
            return false;
    return true;
}

// Appends the text of a moment piece by piece as a picture directs; a run of one letter is a
// single token, and its length selects the form. It keeps a reference to the Parts, which must
// outlive it.
class DateTimeWriter {
public:
    DateTimeWriter(const Parts& parts) : p_(parts) {}

    // Calls itself with level + 1 for pictures taken from the settings. Without a limit, a
    // ShortDateFormat that contains "c" would call itself forever.
    void Write(const std::string& f, int level)
    {
        // Pictures may name the settings' pictures; those are not followed any deeper.
        if (level > 2)
            return;
        char lastToken = 0;
        bool twelveHours = false;
        size_t i = 0;
        while (i < f.size()) {
            char c = f[i];
            char token = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
            if (token >= 'A' && token <= 'Z') {
                // An M counts as minutes when the last letter token was an hour: "h:mm" gives
                // minutes, "mm/dd" the month. Separators and quoted text leave lastToken alone, so
                // they may stand between.
                if (token == 'M' && lastToken == 'H')
                    token = 'N';
                lastToken = token;
            }
            // Only letters form runs, in either case, so "Mm" is one token; separators and quotes
            // are taken one at a time.
            size_t runEnd = i + 1;
            while (runEnd < f.size() && (f[runEnd] | 0x20) == (c | 0x20) &&
                   ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
                ++runEnd;
            int count = int(runEnd - i);
            switch (token) {
            case 'Y':
                // One or two letters give the year without its century, so 2007 is "07"; more give
                // "2007".
                out_ += count <= 2 ? Padded(p_.year % 100, 2) : Padded(p_.year, 4);
                i = runEnd;
                break;
            case 'M':
                out_ += count <= 2      ? Padded(p_.month, count)
                        : p_.month >= 1 ? (count == 3 ? ShortMonthNames : LongMonthNames)[p_.month - 1].str()
                                        : std::string();
                i = runEnd;
                break;
            case 'D':
                // One or two letters give the number, three the short day name, four the long one,
                // five the short date picture and more the long date picture.
                if (count <= 2)
                    out_ += Padded(p_.day, count);
                else if (count <= 4)
                    out_ += p_.weekDay >= 1
                                ? (count == 3 ? ShortDayNames : LongDayNames)[p_.weekDay - 1].str()
                                : std::string();
                else
                    Write((count == 5 ? ShortDateFormat : LongDateFormat).Value().str(), level + 1);
                i = runEnd;
                break;
            case 'H': {
                // The hour depends on what comes later in the picture: with a marker ahead, 15
                // becomes 3, and both 0 and 12 show as 12.
                twelveHours = HasAmPm(f, runEnd);
                int hour = p_.hour;
                if (twelveHours) {
                    hour %= 12;
                    if (hour == 0)
                        hour = 12;
                }
                out_ += Padded(hour, count >= 2 ? 2 : 1);
                i = runEnd;
                break;
            }
            case 'N':
                out_ += Padded(p_.minute, count >= 2 ? 2 : 1);
                i = runEnd;
                break;
            case 'S':
                out_ += Padded(p_.second, count >= 2 ? 2 : 1);
                i = runEnd;
                break;
            case 'Z':
                out_ += Padded(p_.millisecond, count >= 2 ? 3 : 1);
                i = runEnd;
                break;
            case 'T':
                Write((count == 1 ? ShortTimeFormat : LongTimeFormat).Value().str(), level + 1);
                i = runEnd;
                break;
            case 'C':
                Write(ShortDateFormat.Value().str(), level + 1);
                // The time is left out at midnight; milliseconds alone do not bring it back.
                if (p_.hour != 0 || p_.minute != 0 || p_.second != 0) {
                    out_ += ' ';
                    Write(LongTimeFormat.Value().str(), level + 1);
                }
                i = runEnd;
                break;
            case 'A':
                i = WriteAmPm(f, i);
                break;
            case '/':
                out_ += DateSeparator;
                ++i;
                break;
            case ':':
                out_ += TimeSeparator;
                ++i;
                break;
            case '\'':
            case '"': {
                size_t close = f.find(c, i + 1);
                // Without a closing quote the rest of the picture is literal text; i then lands
                // past the end and the loop stops.
                if (close == std::string::npos)
                    close = f.size();
                out_.append(f, i + 1, close - i - 1);
                i = close + 1;
                break;
            }
            default:
                out_ += c;
                ++i;
                break;
            }
        }
    }

    const std::string& Text() const { return out_; }

private:
    const Parts& p_;
    std::string out_;

    // Whether a marker of the half of the day follows, outside quotes.
    static bool HasAmPm(const std::string& f, size_t from)
    {
        char quote = 0;
        for (size_t i = from; i < f.size(); ++i) {
            if (quote) {
                if (f[i] == quote)
                    quote = 0;
            } else if (f[i] == '\'' || f[i] == '"') {
                quote = f[i];
            } else if (StartsWithNoCase(f, i, "am/pm") || StartsWithNoCase(f, i, "a/p") ||
                       StartsWithNoCase(f, i, "ampm")) {
                return true;
            }
        }
        return false;
    }

    // Writes the marker at i and returns the position behind it. "am/pm" and "a/p" take their
    // letters from the picture, "ampm" takes the strings of the settings, and an "a" that starts
    // none of them is copied as text. Hour 12 already counts as afternoon.
    size_t WriteAmPm(const std::string& f, size_t i)
    {
        bool morning = p_.hour < 12;
        if (StartsWithNoCase(f, i, "am/pm")) {
            out_ += morning ? f.substr(i, 2) : f.substr(i + 3, 2); // in the picture's own case
            return i + 5;
        }
        if (StartsWithNoCase(f, i, "a/p")) {
            out_ += morning ? f[i] : f[i + 2];
            return i + 3;
        }
        if (StartsWithNoCase(f, i, "ampm")) {
            out_ += (morning ? TimeAMString : TimePMString).Value().str();
            return i + 4;
        }
        out_ += f[i];
        return i + 1;
    }
};

} // namespace

TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day)
{
    // The month is tested before DaysInMonth is called, which relies on that.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        throw EConvertError("Invalid argument to date encode");
    int64_t y = year - 1;
    // Counts the days of the full years before this one with their leap days, then adds the day.
    // For 1 January 1900, y is 1899: 693135 + 474 - 18 + 4 + 1 = 693596, which is 2 after
    // dateDelta is taken off.
    int64_t days = 365 * y + y / 4 - y / 100 + y / 400 + day;
    for (int m = 1; m < month; ++m)
        days += DaysInMonth(year, m);
    return TDateTime(days - dateDelta);
}

TDateTime EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond)
{
    if (hour >= 24 || minute >= 60 || second >= 60 || millisecond >= 1000)
        throw EConvertError("Invalid argument to time encode");
    // The sum is at most 86399999 and fits in an int. It is converted before the division so that
    // the fraction survives: 18:00 is 64800000 / 86400000 = 0.75.
    return TDateTime(hour * 3600000 + minute * 60000 + second * 1000 + millisecond) / msPerDay;
}

// Does not raise for a moment it cannot place in a year: year, month and day all come back as 0,
// values that EncodeDate refuses.
void DecodeDate(TDateTime moment, uint16_t& year, uint16_t& month, uint16_t& day)
{
    Parts p = Decode(moment);
    year = uint16_t(p.year);
    month = uint16_t(p.month);
    day = uint16_t(p.day);
}

// The parts come from the moment rounded to the millisecond, so a time just short of midnight can
// come back as 0:00.
void DecodeTime(TDateTime moment, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& millisecond)
{
    Parts p = Decode(moment);
    hour = uint16_t(p.hour);
    minute = uint16_t(p.minute);
    second = uint16_t(p.second);
    millisecond = uint16_t(p.millisecond);
}

AnsiString FormatDateTime(const AnsiString& format, TDateTime moment)
{
    Parts p = Decode(moment);
    DateTimeWriter writer(p);
    // An empty format stands for "c", the short date followed by the time when there is one.
    writer.Write(format.IsEmpty() ? std::string("c") : format.str(), 0);
    return AnsiString(writer.Text());
}

AnsiString DateToStr(TDateTime moment)
{
    return FormatDateTime(ShortDateFormat, moment);
}

AnsiString TimeToStr(TDateTime moment)
{
    return FormatDateTime(LongTimeFormat, moment);
}
