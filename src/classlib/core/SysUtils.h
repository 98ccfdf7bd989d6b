// The class library's number and date text: Format, FormatFloat, FloatToStrF, IntToStr, StrToInt,
// the date-time value TDateTime with its encoders, decoders and texts, and the format settings.
//
// Number and date texts follow the user's locale only through the format settings below. They are
// read from the user's settings when one of them is first used (fixed neutral values on POSIX), not
// when the program or library loads, and may be changed by the program at any time; nothing here
// consults the C library's locale.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Exception.h"

#include <concepts>
#include <cstdint>
#include <type_traits>

// The values behind the format settings.
struct TFormatSettings {
    char DecimalSeparator = '.';
    char ThousandSeparator = ',';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    AnsiString ShortDateFormat;
    AnsiString LongDateFormat;
    AnsiString ShortTimeFormat;
    AnsiString LongTimeFormat;
    AnsiString TimeAMString;
    AnsiString TimePMString;
    AnsiString ShortMonthNames[12];
    AnsiString LongMonthNames[12];
    AnsiString ShortDayNames[7];
    AnsiString LongDayNames[7];
};

// The process's settings, read from the user's on the first call.
TFormatSettings& FormatSettings();

// One format setting under its global name. It is used as the variable it stands for (read,
// assigned, indexed, bound to a reference) but holds nothing itself, so that it needs no code when
// the library loads. Copying one setting to another copies the value.
template <class T>
class TFormatSetting {
public:
    constexpr explicit TFormatSetting(T TFormatSettings::*member) : member_(member) {}
    TFormatSetting(const TFormatSetting&) = delete;

    T& Value() const { return FormatSettings().*member_; }
    operator T&() const { return Value(); }

    TFormatSetting& operator=(const TFormatSetting& other) requires(!std::is_array_v<T>)
    {
        Value() = other.Value();
        return *this;
    }
    TFormatSetting& operator=(const T& value) requires(!std::is_array_v<T>)
    {
        Value() = value;
        return *this;
    }
    auto& operator[](int index) const requires std::is_array_v<T> { return Value()[index]; }

private:
    T TFormatSettings::*member_;
};

// Format settings.
extern TFormatSetting<char> DecimalSeparator;
extern TFormatSetting<char> ThousandSeparator;
extern TFormatSetting<char> DateSeparator; // what "/" stands for in a date format
extern TFormatSetting<char> TimeSeparator; // what ":" stands for in a time format
extern TFormatSetting<AnsiString> ShortDateFormat;
extern TFormatSetting<AnsiString> LongDateFormat;
extern TFormatSetting<AnsiString> ShortTimeFormat;
extern TFormatSetting<AnsiString> LongTimeFormat;
extern TFormatSetting<AnsiString> TimeAMString;
extern TFormatSetting<AnsiString> TimePMString;
extern TFormatSetting<AnsiString[12]> ShortMonthNames; // January first
extern TFormatSetting<AnsiString[12]> LongMonthNames;
extern TFormatSetting<AnsiString[7]> ShortDayNames; // Sunday first
extern TFormatSetting<AnsiString[7]> LongDayNames;

// Integer text.
AnsiString IntToStr(int64_t value);
// Decimal, or hexadecimal after "$", "0x" or "0X" (at most 8 significant digits, the bit pattern
// taken as signed: "$FFFFFFFF" is -1). Blanks may lead; a sign may precede the prefix. Anything else,
// or a decimal value outside the 32-bit range, raises EConvertError.
int StrToInt(const AnsiString& text);

// Floating-point text.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };
// ffGeneral: the shorter of fixed and scientific notation with precision significant digits,
//   trailing zeros removed; scientific when the integer part has more than precision digits or the
//   value is below 0.0001. digits (0 to 4) is the minimum number of exponent digits.
// ffExponent: "-d.ddd...E+dddd" with precision digits in all; digits is the minimum number of
//   exponent digits (0 to 4).
// ffFixed: "-ddd.ddd" with digits decimals (0 to 18); scientific when the integer part has more
//   than precision digits.
// ffNumber: as ffFixed with thousand separators.
// Precision is taken between 1 and 18. Infinities give "INF" or "-INF", a NaN "NAN".
AnsiString FloatToStrF(long double value, TFloatFormat format, int precision, int digits);
// The value after a picture: "0" a digit always shown, "#" a digit shown when significant, the first
// "." the decimal separator, a "," anywhere thousand separators, "E+", "E-", "e+", "e-" scientific
// notation, text in single or double quotes and every other character copied. Up to three sections
// separated by ";": positive, negative (written without a sign), zero. A value rounded to zero takes
// the zero section and never shows a minus. At most 15 significant digits.
AnsiString FormatFloat(const AnsiString& format, long double value);

// One argument of Format.
class TVarRec {
public:
    enum Kind { vtInteger, vtFloat, vtString, vtPointer };

    template <std::integral T>
    TVarRec(T value)
    {
        static_assert(!std::is_same_v<T, bool>, "Format takes no bool");
        if constexpr (std::is_same_v<T, char>) {
            kind = vtString;
            string = AnsiString(&value, 1);
        } else {
            kind = vtInteger;
            integer = int64_t(value);
            is64 = sizeof(T) > 4;
            isUnsigned = std::is_unsigned_v<T>;
        }
    }
    TVarRec(long double value) : kind(vtFloat), real(value) {}
    TVarRec(double value) : kind(vtFloat), real(value) {}
    TVarRec(float value) : kind(vtFloat), real(value) {}
    TVarRec(const char* value) : kind(vtString), string(value) {}
    TVarRec(const AnsiString& value) : kind(vtString), string(value) {}
    TVarRec(const void* value) : kind(vtPointer), pointer(value) {}
    template <class T>
    TVarRec(const TFormatSetting<T>& setting) : TVarRec(setting.Value())
    {
    }

    Kind kind;
    int64_t integer = 0;
    bool is64 = false;       // hexadecimal and unsigned text of a narrower value use its 32 bits
    bool isUnsigned = false; // an unsigned 64-bit value above the signed range
    long double real = 0;
    AnsiString string;
    const void* pointer = nullptr;
};

// Text by a format of "%" ["index:"] ["-"] [width] ["." precision] type, where index, width and
// precision may each be "*" (taken from the next integer argument) and the type is one of:
// d (decimal; precision = minimum digits), u (unsigned), x (hexadecimal, capitals), e (scientific;
// precision = significant digits, 15 by default), f (fixed; precision = decimals, 2 by default),
// g (general; precision = significant digits, 15 by default), n (as f with thousand separators),
// s (text; precision = maximum characters), p (pointer, 8 hexadecimal digits); "%%" is "%".
// Types and their arguments must agree: a mismatch, a missing argument, an index, width or precision
// above maxFormatField (512, from the format or from a "*" argument) or a broken format raises
// EConvertError.
AnsiString FormatArgs(const AnsiString& format, const TVarRec* args, int count);

template <class... Args>
AnsiString Format(const AnsiString& format, const Args&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return FormatArgs(format, nullptr, 0);
    } else {
        const TVarRec list[] = {TVarRec(args)...};
        return FormatArgs(format, list, int(sizeof...(Args)));
    }
}

// Days since 30 December 1899; the fraction is the time of day. Before that day the whole days
// count backwards and the fraction still counts forward from midnight (-1.25 is 29 December, 06:00).
using TDateTime = double;

// Raise EConvertError for a date or time that does not exist (years 1 to 9999).
TDateTime EncodeDate(uint16_t year, uint16_t month, uint16_t day);
TDateTime EncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond);
// Rounded to the millisecond. A moment before 1 January of the year 1 decodes to zeros.
void DecodeDate(TDateTime moment, uint16_t& year, uint16_t& month, uint16_t& day);
void DecodeTime(TDateTime moment, uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& millisecond);

// Text of a moment by a picture, letters of either case:
// d dd (day), ddd dddd (day name), ddddd (ShortDateFormat), dddddd (LongDateFormat), m mm (month,
// or minute right after an hour), mmm mmmm (month name), yy yyyy, h hh, n nn (minute), s ss, z zzz,
// t (ShortTimeFormat), tt (LongTimeFormat), c (ShortDateFormat and, when the time is not midnight,
// LongTimeFormat), am/pm, a/p, ampm (TimeAMString/TimePMString; an hour before one of these counts
// to 12), "/" DateSeparator, ":" TimeSeparator, text in single or double quotes as it is, and every
// other character copied. An empty picture gives "c".
AnsiString FormatDateTime(const AnsiString& format, TDateTime moment);
// By ShortDateFormat and by LongTimeFormat.
AnsiString DateToStr(TDateTime moment);
AnsiString TimeToStr(TDateTime moment);
