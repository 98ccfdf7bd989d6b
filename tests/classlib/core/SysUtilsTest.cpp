/*
 * Checks the text conversions for numbers, dates and times and the settings they read, such as
 * separators, formats and names. These settings are shared by the whole process, so the fixture
 * saves them when it is constructed, sets fixed values before the test body and restores the saved
 * ones afterwards. The tests can therefore expect exact texts and change settings freely. One test
 * does without the fixture, because it has to see the settings as the program started with them.
 */
#include "classlib/core/SysUtils.h"

#include "platform/Localeformats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The settings are process-wide and start from the user's locale: every test states its own and
// puts the old ones back.
class SysUtilsFixture : public ::testing::Test {
protected:
    // By now the old settings are already stored, because the member saved is initialized when the
    // fixture is constructed, which GoogleTest does before it calls SetUp. A setting added here
    // also needs a place in Saved and in TearDown, or its value leaks into later tests.
    void SetUp() override
    {
        DecimalSeparator = '.';
        ThousandSeparator = ',';
        DateSeparator = '.';
        TimeSeparator = ':';
        ShortDateFormat = "dd/mm/yyyy";
        LongDateFormat = "d mmmm yyyy";
        ShortTimeFormat = "hh:nn";
        LongTimeFormat = "hh:nn:ss";
        TimeAMString = "AM";
        TimePMString = "PM";
        const char* const months[12] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
        const char* const days[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
        for (int i = 0; i < 12; ++i) {
            LongMonthNames[i] = months[i];
            // The short names are the first three letters of the long ones, so "September" gives
            // "Sep".
            ShortMonthNames[i] = AnsiString(months[i], 3);
        }
        for (int i = 0; i < 7; ++i) {
            LongDayNames[i] = days[i];
            ShortDayNames[i] = AnsiString(days[i], 3);
        }
    }
    // GoogleTest calls this even after a failed assertion in the test body, so one failing test
    // does not spoil the settings for the next.
    void TearDown() override
    {
        DecimalSeparator = saved.decimal;
        ThousandSeparator = saved.thousand;
        DateSeparator = saved.date;
        TimeSeparator = saved.time;
        ShortDateFormat = saved.shortDate;
        LongDateFormat = saved.longDate;
        ShortTimeFormat = saved.shortTime;
        LongTimeFormat = saved.longTime;
        TimeAMString = saved.am;
        TimePMString = saved.pm;
        for (int i = 0; i < 12; ++i) {
            ShortMonthNames[i] = saved.shortMonths[i];
            LongMonthNames[i] = saved.longMonths[i];
        }
        for (int i = 0; i < 7; ++i) {
            ShortDayNames[i] = saved.shortDays[i];
            LongDayNames[i] = saved.longDays[i];
        }
    }

private:
    // The member initializers copy the current settings at the moment of construction. The name
    // arrays cannot be copied that way and are filled one by one in the constructor.
    struct Saved {
        char decimal = DecimalSeparator, thousand = ThousandSeparator, date = DateSeparator,
             time = TimeSeparator;
        AnsiString shortDate = ShortDateFormat, longDate = LongDateFormat;
        AnsiString shortTime = ShortTimeFormat, longTime = LongTimeFormat, am = TimeAMString,
                   pm = TimePMString;
        AnsiString shortMonths[12], longMonths[12], shortDays[7], longDays[7];
        Saved()
        {
            for (int i = 0; i < 12; ++i) {
                shortMonths[i] = ShortMonthNames[i];
                longMonths[i] = LongMonthNames[i];
            }
            for (int i = 0; i < 7; ++i) {
                shortDays[i] = ShortDayNames[i];
                longDays[i] = LongDayNames[i];
            }
        }
    } saved;
};

// The derived classes add nothing; they only give the tests separate suite names over the same
// fixture.
class SysUtilsSettings : public SysUtilsFixture {};
class SysUtilsNumbers : public SysUtilsFixture {};
class SysUtilsFormat : public SysUtilsFixture {};
class SysUtilsDates : public SysUtilsFixture {};

std::string S(const AnsiString& a)
{
    return a.str();
}

} // namespace

// Every other test puts back what it changed, so the settings are still those first read.
TEST(SysUtilsStart, SettingsAreTheUsers)
{
    // The user's formats are read again here and compared with what the settings hold. This must
    // stay a plain TEST: the fixture would replace the settings before the comparison.
    const platform::LocaleFormats user = platform::UserLocaleFormats();
    EXPECT_EQ(DecimalSeparator, user.decimalSeparator);
    EXPECT_EQ(ThousandSeparator, user.thousandSeparator);
    EXPECT_EQ(DateSeparator, user.dateSeparator);
    EXPECT_EQ(TimeSeparator, user.timeSeparator);
    EXPECT_EQ(S(ShortDateFormat), user.shortDateFormat);
    EXPECT_EQ(S(LongDateFormat), user.longDateFormat);
    EXPECT_EQ(S(ShortTimeFormat), user.shortTimeFormat);
    EXPECT_EQ(S(LongTimeFormat), user.longTimeFormat);
    EXPECT_EQ(S(TimeAMString), user.timeAM);
    EXPECT_EQ(S(TimePMString), user.timePM);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(S(ShortMonthNames[i]), user.shortMonthNames[i]) << i;
        EXPECT_EQ(S(LongMonthNames[i]), user.longMonthNames[i]) << i;
    }
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(S(ShortDayNames[i]), user.shortDayNames[i]) << i;
        EXPECT_EQ(S(LongDayNames[i]), user.longDayNames[i]) << i;
    }
    // The comparisons above would also pass if both sides were empty, so two values are checked to
    // hold something.
    EXPECT_FALSE(ShortDateFormat.Value().IsEmpty());
    EXPECT_FALSE(LongMonthNames[11].IsEmpty());
}

// The names are used as the variables they were: assigned from each other, bound to references,
// passed to Format.
TEST_F(SysUtilsSettings, NamesBehaveAsVariables)
{
    // The second assignment changes the source after the copy. If the two settings shared their
    // text, the first would turn into "yyyy".
    ShortDateFormat = LongDateFormat;
    LongDateFormat = "yyyy";
    EXPECT_EQ(S(ShortDateFormat), "d mmmm yyyy") << "a copy, not the other setting";

    // Writing through the reference has to reach the setting itself, not a temporary copy.
    AnsiString& shortTime = ShortTimeFormat;
    shortTime = "h";
    EXPECT_EQ(S(ShortTimeFormat), "h");
    char& decimal = DecimalSeparator;
    decimal = ',';
    // Shows that the conversion reads the character changed through the reference.
    EXPECT_EQ(S(FloatToStrF(2.5, ffGeneral, 6, 0)), "2,5");

    // The date separator takes over ':' before the time separator changes, and must keep it
    // afterwards.
    DateSeparator = TimeSeparator;
    TimeSeparator = '.';
    EXPECT_EQ(DateSeparator, ':');

    LongMonthNames[0] = "Jan.";
    const AnsiString& first = LongMonthNames[0];
    EXPECT_EQ(first, "Jan.");
    // A character setting, a text setting and an array element all have to be accepted as
    // arguments for %s.
    EXPECT_EQ(S(Format("%s|%s|%s", DecimalSeparator, ShortTimeFormat, LongMonthNames[0])), ",|h|Jan.");
}

TEST_F(SysUtilsNumbers, IntToStrWritesPlainDecimal)
{
    EXPECT_EQ(S(IntToStr(0)), "0");
    EXPECT_EQ(S(IntToStr(-42)), "-42");
    EXPECT_EQ(S(IntToStr(2147483647)), "2147483647");
    // The smallest value is the edge case, since its magnitude does not fit into int64_t and it
    // cannot simply be negated.
    EXPECT_EQ(S(IntToStr(std::numeric_limits<int64_t>::min())), "-9223372036854775808");
}

TEST_F(SysUtilsNumbers, StrToIntReadsDecimalAndHexadecimal)
{
    // Hexadecimal text is taken as a 32-bit pattern, so "$FFFFFFFF" is -1, while decimal text has
    // to lie within the signed range. The smallest int is written as -2147483647 - 1 because the
    // literal 2147483648 does not fit into an int.
    struct Case {
        const char* text;
        int value;
    } cases[] = {
        {"123", 123},
        {"  -45", -45},
        {"+7", 7},
        {"$1A", 26},
        {"0x1a", 26},
        {"0X1A", 26},
        {"$FFFFFFFF", -1},
        {"0x80000000", -2147483647 - 1},
        {"$000000001", 1}, // leading zeros are not significant
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST_F(SysUtilsNumbers, StrToIntRefusesWhatIsNoInteger)
{
    // Spaces are accepted in front of a number but not behind it, hence "1 ". The two decimal
    // values lie one beyond the int range on either side, and "$123456789" has nine significant
    // hex digits where eight are the most.
    const char* bad[] = {"",           " ",  "12a", "1 ", "2147483648", "-2147483649",
                         "$123456789", "0x", "$",   "-",  "1.5"};
    for (const char* text : bad) {
        try {
            StrToInt(text);
            // Reached only if no exception came; any other exception type leaves the test and
            // fails it.
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(S(e.Message), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST_F(SysUtilsNumbers, FloatToStrFGeneral)
{
    // In ffGeneral the precision counts significant digits, and digits sets the least number of
    // exponent digits, at most four. With precision 9, 123456789 still fits, but 123456789012 has
    // twelve digits before the point and turns scientific: rounded to 1.23456789, with exponent 11
    // padded to E0011. 9.9999999 rounded to six digits carries over into "10".
    struct Case {
        long double value;
        int precision, digits;
        const char* text;
    } cases[] = {
        {2.5, 6, 7, "2.5"},
        {0.1 + 0.2, 15, 0, "0.3"},
        {-0.5, 6, 7, "-0.5"},
        {0, 6, 7, "0"},
        {1234.5678, 9, 4, "1234.5678"},
        {0.0001, 6, 7, "0.0001"},
        {0.00001, 6, 7, "1E-0005"}, // below 0.0001: scientific, exponent digits at most four
        {0.00001, 15, 0, "1E-5"},
        {123456789012.0, 9, 4, "1.23456789E0011"},
        {123456789.0, 9, 4, "123456789"},
        {1e15, 15, 0, "1E15"},
        {2.5, 1, 0, "3"},      // halves round away from zero
        {0.125, 2, 0, "0.13"}, // an exact half in binary, too
        {-0.125, 2, 0, "-0.13"},
        {9.9999999, 6, 0, "10"},
        {1.0 / 3, 6, 7, "0.333333"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(FloatToStrF(c.value, ffGeneral, c.precision, c.digits)), c.text) << c.text;
}

TEST_F(SysUtilsNumbers, FloatToStrFOtherFormats)
{
    // Precision 4 leaves four significant digits: 1.2345 is a half in the last place and rounds
    // away from zero to 1.235.
    EXPECT_EQ(S(FloatToStrF(1234.5, ffExponent, 4, 2)), "1.235E+03");
    EXPECT_EQ(S(FloatToStrF(0.5, ffExponent, 3, 0)), "5.00E-1");
    EXPECT_EQ(S(FloatToStrF(0, ffExponent, 3, 2)), "0.00E+00");
    EXPECT_EQ(S(FloatToStrF(3.14159, ffFixed, 15, 2)), "3.14");
    EXPECT_EQ(S(FloatToStrF(2.5, ffFixed, 15, 0)), "3");
    EXPECT_EQ(S(FloatToStrF(0.05, ffFixed, 15, 3)), "0.050");
    EXPECT_EQ(S(FloatToStrF(-0.001, ffFixed, 15, 2)), "0.00"); // no negative zero
    // The value has more digits before the point than the precision of 15 allows, so the fixed
    // format gives way to the scientific one.
    EXPECT_EQ(S(FloatToStrF(1e20, ffFixed, 15, 2)), "1E20");
    EXPECT_EQ(S(FloatToStrF(-1234567.891, ffNumber, 15, 2)), "-1,234,567.89");
    // Rounding comes before grouping: 999.999 first becomes 1000.00 and only then needs a
    // separator.
    EXPECT_EQ(S(FloatToStrF(999.999, ffNumber, 15, 2)), "1,000.00");
    EXPECT_EQ(S(FloatToStrF(std::numeric_limits<double>::infinity(), ffGeneral, 15, 0)), "INF");
    EXPECT_EQ(S(FloatToStrF(-std::numeric_limits<double>::infinity(), ffFixed, 15, 2)), "-INF");
    EXPECT_EQ(S(FloatToStrF(std::nan(""), ffGeneral, 15, 0)), "NAN");
}

TEST_F(SysUtilsNumbers, FormatFloatPictures)
{
    // Sections divided by semicolons serve positive, negative and zero values. The choice also
    // depends on the rounded value: 0.001 becomes 0.00 in the first section and so ends up in the
    // third. Without a third section, zero uses the first. Literals may stand between digits,
    // which are spread around them: 1234 in "00-00" gives "12-34". "E+" writes the exponent's sign
    // in both directions, "E-" only when it is negative.
    struct Case {
        const char* picture;
        long double value;
        const char* text;
    } cases[] = {
        {"##########.#########", 0.5, ".5"},
        {"##########.#########", 1234567, "1234567"},
        {"##########.#########", 0.1 + 0.2, ".3"},
        {"##########.#########", 2.0 / 3, ".666666667"},
        {"##########.#########", -2.5, "-2.5"},
        {"##########.#########", 1e-12, ""}, // rounds to zero, and "#" shows no zero
        {"##########.#########", 123456789012345.0, "123456789012345"},
        {"0.00", 3.14159, "3.14"},
        {"0.00", -0.001, "0.00"},
        {"0.##", 2, "2"},
        {"#.00", 0.5, ".50"},
        {"000", 7, "007"},
        {"0", 123456789012345678.0L, "123456789012346000"}, // at most 15 significant digits
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0", 999, "999"},
        {"0.00;(0.00);'zero'", -5, "(5.00)"},
        {"0.00;(0.00);'zero'", 0.001, "zero"},
        {"0.00;(0.00)", 0, "0.00"},
        {"0.0E+00", 12345, "1.2E+04"},
        {"0.0E-00", 0.012345, "1.2E-02"},
        {"0.0E-0", 12345, "1.2E4"},
        {"'Sum: '0\" rub\"", 5, "Sum: 5 rub"},
        {"00-00", 1234, "12-34"},
        {"", 2.5, "2.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(FormatFloat(c.picture, c.value)), c.text) << c.picture << " of " << double(c.value);
}

TEST_F(SysUtilsNumbers, CommaDecimalLocaleReachesEveryNumberText)
{
    // Both separators differ from the fixture's, so a conversion with a fixed point or comma in it
    // would show up here.
    DecimalSeparator = ',';
    ThousandSeparator = ' ';
    EXPECT_EQ(S(FormatFloat("##########.#########", 0.25)), ",25");
    EXPECT_EQ(S(FormatFloat("#,##0.00", 1234.5)), "1 234,50");
    EXPECT_EQ(S(FloatToStrF(2.5, ffGeneral, 6, 7)), "2,5");
    EXPECT_EQ(S(FloatToStrF(0.00001, ffGeneral, 6, 7)), "1E-0005");
    EXPECT_EQ(S(FloatToStrF(1.5e-7, ffGeneral, 6, 7)), "1,5E-0007");
    EXPECT_EQ(S(FloatToStrF(1234.5, ffExponent, 4, 2)), "1,235E+03");
    EXPECT_EQ(S(Format("%.2f|%n", 2.5, 1234.5)), "2,50|1 234,50");
    EXPECT_EQ(S(Format("%d", 1234567)), "1234567"); // integers are no decimal numbers
}

TEST_F(SysUtilsFormat, Conversions)
{
    EXPECT_EQ(S(Format("FileOpenDialog%d", 3)), "FileOpenDialog3");
    // Halves round away from zero here as well, giving 3 and not the even neighbour 2.
    EXPECT_EQ(S(Format("%.0f", 2.5)), "3");
    EXPECT_EQ(S(Format("%f", 1.5)), "1.50");
    // For integers the precision is a least number of digits, filled with zeros and not counting
    // the sign: -7 with .3 is "-007", then padded on the right to six characters.
    EXPECT_EQ(S(Format("[%5d|%-5d|%.3d|%-6.3d]", 42, 42, 7, -7)), "[   42|42   |007|-007  ]");
    // The letters are capitals for %x and %X alike. The argument's own size decides how many
    // digits -1 has: eight for an int, sixteen for an int64_t.
    EXPECT_EQ(S(Format("%x %X %x", 255, -1, int64_t(-1))), "FF FFFFFFFF FFFFFFFFFFFFFFFF");
    EXPECT_EQ(S(Format("%u %u", -1, uint64_t(18446744073709551615ull))), "4294967295 18446744073709551615");
    EXPECT_EQ(S(Format("%s|%.2s|%4s", "abc", AnsiString("abc"), 'x')), "abc|ab|   x");
    // An index also moves the position for what follows: after %0:s, the plain %s takes argument
    // 1, which is "b".
    EXPECT_EQ(S(Format("%1:s %0:s %s", "a", "b")), "b a b");
    // Each star takes an argument ahead of the value. The first field uses 4 as its width and 7 as
    // its value; the second uses width 6 and precision 1, so 2.25 becomes "2.3" and three spaces.
    EXPECT_EQ(S(Format("%*d|%-*.*f", 4, 7, 6, 1, 2.25)), "   7|2.3   ");
    EXPECT_EQ(S(Format("100%%")), "100%");
    // Without a precision, %e writes 15 significant digits, and the exponent has at least three
    // digits.
    EXPECT_EQ(S(Format("%e", 1234.5)), "1.23450000000000E+003");
    EXPECT_EQ(S(Format("%.3e", 0.5)), "5.00E-001");
    EXPECT_EQ(S(Format("%g|%g", 0.5, 1e20)), "0.5|1E020");
    EXPECT_EQ(S(Format("%n", 1234567.5)), "1,234,567.50");
    EXPECT_EQ(S(Format("%D %S", 5, "t")), "5 t");
}

TEST_F(SysUtilsFormat, MismatchesRaiseConvertError)
{
    // Turns a call into the text of its error, so that a missing error shows up as a failed
    // comparison with "no error".
    auto message = [](auto call) {
        try {
            call();
        } catch (const EConvertError& e) {
            return S(e.Message);
        }
        return std::string("no error");
    };
    // Arguments are not converted to suit the format: a double is refused for %d, and an int for
    // %f.
    EXPECT_EQ(message([] { Format("%d", 2.5); }), "Format '%d' invalid or incompatible with argument");
    EXPECT_EQ(message([] { Format("%f", 2); }), "Format '%f' invalid or incompatible with argument");
    EXPECT_EQ(message([] { Format("%s", 2); }), "Format '%s' invalid or incompatible with argument");
    EXPECT_EQ(message([] { Format("%z", 2); }), "Format '%z' invalid or incompatible with argument");
    EXPECT_EQ(message([] { Format("ab%", 2); }), "Format 'ab%' invalid or incompatible with argument");
    // Running out of arguments has its own message, different from that for a wrong type or a
    // broken format.
    EXPECT_EQ(message([] { Format("%d %d", 2); }), "No argument for format '%d %d'");
    EXPECT_EQ(message([] { Format("%3:d", 2); }), "No argument for format '%3:d'");
    // Fields no text needs, from the format or from an argument.
    EXPECT_EQ(message([] { Format("%513d", 2); }), "Format '%513d' invalid or incompatible with argument");
    // A width taken from an argument is held to the same limit as one written in the format.
    EXPECT_EQ(message([] { Format("%*d", 1000000000, 2); }),
              "Format '%*d' invalid or incompatible with argument");
    EXPECT_EQ(message([] { Format("%.*f", 513, 2.5); }),
              "Format '%.*f' invalid or incompatible with argument");
    // 512 is the largest width accepted; the 513 above is the first one refused.
    EXPECT_EQ(S(Format("%512d", 2)).size(), 512u);
}

TEST_F(SysUtilsDates, EncodeDateCountsFromTheEndOf1899)
{
    // Day 0 is 30 December 1899. That makes 1 January 1900 day 2, and 1 March 1900 day 2 + 31 + 28
    // = 61, as 1900 has no leap day. The first and last rows of years 1 and 9999 are the ends of
    // the supported range.
    struct Case {
        uint16_t y, m, d;
        double value;
    } cases[] = {
        {1899, 12, 30, 0},    {1899, 12, 29, -1}, {1900, 3, 1, 61},        {2000, 1, 1, 36526},
        {2000, 2, 29, 36585}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.value) << c.y << "-" << c.m << "-" << c.d;
        uint16_t y, m, d;
        DecodeDate(c.value, y, m, d);
        // Packs the date into one number, 2000-02-29 into 20000229, so a single comparison covers
        // all three parts.
        EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
    }
    EXPECT_EQ(EncodeTime(12, 0, 0, 0), 0.5);
    // Noon is exactly 0.5 in binary, but this fraction of a day is not, so a few units in the last
    // place are allowed.
    EXPECT_DOUBLE_EQ(EncodeTime(6, 30, 15, 500), (6 * 3600 + 30 * 60 + 15.5) / 86400);
}

TEST_F(SysUtilsDates, EncodersRefuseWhatDoesNotExist)
{
    // 1900 and 2100 are divisible by 100 but not by 400 and have no 29 February; 2000 has one, but
    // no 30th. Years 0 and 10000 lie just outside the range.
    struct Date {
        uint16_t y, m, d;
    } dates[] = {{2000, 2, 30}, {1900, 2, 29}, {2100, 2, 29}, {0, 1, 1},   {10000, 1, 1},
                 {2000, 0, 1},  {2000, 13, 1}, {2000, 4, 31}, {2000, 1, 0}};
    for (const Date& d : dates)
        EXPECT_THROW(EncodeDate(d.y, d.m, d.d), EConvertError) << d.y << "-" << d.m << "-" << d.d;
    // Each call puts one part at its first invalid value. 24:00 is refused too and does not become
    // the next day's midnight.
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 60, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 60, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST_F(SysUtilsDates, DecodeRoundTripsEveryFourHundredYearShape)
{
    // A prime step walks through every month, leap rule and century edge of the whole range.
    for (double day = -693593; day <= 2958465; day += 97) {
        uint16_t y, m, d;
        DecodeDate(day, y, m, d);
        // An assertion that ends the test, since one error in the calendar rules could otherwise
        // be reported for thousands of days.
        ASSERT_EQ(EncodeDate(y, m, d), day) << y << "-" << m << "-" << d;
    }
    uint16_t y, m, d;
    DecodeDate(-693594, y, m, d); // before the year 1
    // The parts are unsigned, so a sum of zero means that all three are zero: a day before the
    // range is decoded to zeros and raises no error.
    EXPECT_EQ(y + m + d, 0);
}

TEST_F(SysUtilsDates, DecodeTimeRoundsToTheMillisecond)
{
    uint16_t h, n, s, ms, y, m, d;
    DecodeTime(EncodeTime(13, 45, 30, 250), h, n, s, ms);
    // The packed number reads as hours, minutes, seconds and milliseconds: 13 45 30 250.
    EXPECT_EQ(h * 10000000 + n * 100000 + s * 1000 + ms, 134530250);

    // Half a millisecond before midnight belongs to the next day.
    TDateTime late = 36526 + (86400000 - 0.4) / 86400000;
    // 0.4 ms before midnight rounds up to a full day. DecodeTime then gives 00:00 and DecodeDate
    // must move on from 1 to 2 January; if only one of them rounded, the result would be off by a
    // whole day.
    DecodeTime(late, h, n, s, ms);
    EXPECT_EQ(h + n + s + ms, 0);
    DecodeDate(late, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20000102);

    // Before 30 December 1899 the days count back, the time of day still forward.
    DecodeDate(-1.25, y, m, d);
    // -1.25 is day -1, 29 December, plus a quarter of a day, so 06:00 and not 18:00.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    EXPECT_EQ(h, 6);
}

TEST_F(SysUtilsDates, FormatDateTimePictures)
{
    // Saturday, 7 March 2009, 14:05:09.045
    TDateTime moment = EncodeDate(2009, 3, 7) + EncodeTime(14, 5, 9, 45);
    // '/' and ':' in a picture stand for the date and time separators, so "dd/mm/yyyy" shows dots
    // here. Five and six d's insert the short and long date formats, t and tt the time formats,
    // and c the short date with the long time. An am/pm mark switches the hours of the picture to
    // the 12-hour clock, even though it comes after them.
    struct Case {
        const char* picture;
        const char* text;
    } cases[] = {
        {"dd.mm.yyyy hh:nn:ss", "07.03.2009 14:05:09"},
        {"dd.MM.yyyy hh:mm:ss", "07.03.2009 14:05:09"}, // m after an hour is the minute
        {"d/m/yy", "7.3.09"},
        {"y", "09"},
        {"h:n:s.z|zzz", "14:5:9.45|045"},
        {"ddd dddd mmm mmmm", "Sat Saturday Mar March"},
        {"h:mm am/pm|hh AM/PM|h a/p|h A/P|hh ampm", "2:05 pm|02 PM|2 p|2 P|02 PM"},
        {"'dd' \"mm\" dd", "dd mm 07"},
        {"ddddd|dddddd", "07.03.2009|7 March 2009"},
        {"t|tt", "14:05|14:05:09"},
        {"c", "07.03.2009 14:05:09"},
        {"", "07.03.2009 14:05:09"},
        {"[yyyy]", "[2009]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(FormatDateTime(c.picture, moment)), c.text) << c.picture;

    EXPECT_EQ(S(FormatDateTime("c", EncodeDate(2009, 3, 7))), "07.03.2009"); // midnight: no time
    // The hour after midnight is 12 on the 12-hour clock, not 0.
    EXPECT_EQ(S(FormatDateTime("hh:nn am/pm", EncodeTime(0, 30, 0, 0))), "12:30 am");
    EXPECT_EQ(S(FormatDateTime("hh:nn", EncodeTime(0, 30, 0, 0))), "00:30");

    DateSeparator = '-';
    TimeSeparator = '.';
    // The format setting still says "dd/mm/yyyy"; only the separator put in for '/' has changed.
    EXPECT_EQ(S(DateToStr(moment)), "07-03-2009");
    EXPECT_EQ(S(TimeToStr(moment)), "14.05.09");
}

TEST_F(SysUtilsDates, SettingsThatNameThemselvesDoNotLoop)
{
    // "ddddd" stands for the short date format, so this setting refers to itself. The long time
    // format does so twice, directly through tt and again through c. Expanding them without a
    // limit would not end; the checks ask only that the calls return without an exception, not for
    // a certain text.
    ShortDateFormat = "ddddd";
    LongTimeFormat = "tt c";
    TDateTime moment = EncodeDate(2009, 3, 7) + EncodeTime(14, 5, 9, 0);
    EXPECT_NO_THROW(FormatDateTime("c", moment));
    EXPECT_NO_THROW(TimeToStr(moment));
}

TEST_F(SysUtilsDates, LongDateFormatOfTheLibrarysHomeLocale)
{
    // Quoted text and names come through as bytes of the code page.
    LongDateFormat = "d MMMM yyyy 'г.'";
    LongMonthNames[2] = "Март";
    // The expected text goes through AnsiString as well, so both sides are compared in the same
    // form. Index 2 is March, as the month names count from zero.
    EXPECT_EQ(S(FormatDateTime("dddddd", EncodeDate(2009, 3, 7))), S("7 Март 2009 г."));
}
