/*
 * Tests the conversion between local date parts, Unix seconds, TDateTime values and texts. The
 * expected values rest on a fixed local time, 5 hours behind UTC and 4 under daylight saving, so
 * they do not depend on the machine's zone. Small helpers turn a plain Moment into the library's
 * records or into a TDateTime and back, and the tables compare the result as a number or as text.
 * Many rows sit on a border: a daylight switch, a leap day, the start of 1980 or the ends of the
 * accepted range. The last tests read the real clock and change the global date formats, which
 * have to be restored.
 */
#include "kelmlib/base/Vdatemisc.h"

#include "classlib/core/SysUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

// Local calendar parts, with month and day counted from 1.
struct Moment {
    int year, month, day, hour, minute, second;
};

// The library's records list their fields in another order: year, day, month, and minute, hour,
// hundredths, second. A swap of two byte fields would compile without complaint, so the order here
// needs care.
uint32_t ToUnix(const Moment& m)
{
    ce_date d{m.year, uint8_t(m.day), uint8_t(m.month)};
    ce_time t{uint8_t(m.minute), uint8_t(m.hour), 0, uint8_t(m.second)};
    return qdostounix(&d, &t);
}

// The seconds go in as a signed number: 2199999999 arrives as -2094967297 and must still be read
// as the later date. Each use also checks that the hundredths are set to 0.
Moment FromUnix(uint32_t seconds)
{
    ce_date d{};
    ce_time t{};
    qunixtodos(int32_t(seconds), &d, &t);
    EXPECT_EQ(t.hundredths, 0);
    return {d.year, d.month, d.day, t.hour, t.minute, t.second};
}

// Fixed-width text lets one check compare all six parts and shows a readable date when it fails.
std::string Text(const Moment& m)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", m.year, m.month, m.day, m.hour, m.minute,
                  m.second);
    return buf;
}

// A kl without a buffer has a null pointer, from which a std::string must not be built.
std::string Text(const kl& k)
{
    return k.data ? std::string(k.data) : std::string();
}

// Adding the time as a fraction of a day is right for days from 1899-12-30 on; before that
// TDateTime counts its fraction differently. The moments used here are 1969 or later.
TDateTime At(const Moment& m)
{
    return EncodeDate(uint16_t(m.year), uint16_t(m.month), uint16_t(m.day)) +
           EncodeTime(uint16_t(m.hour), uint16_t(m.minute), uint16_t(m.second), 0);
}

// UTC midnight of a few days, for the expected values below.
const uint32_t utc1990Jan1 = 631152000;
// 90 days after January 1: 631152000 + 90 * 86400. October 28 is 300 days after it.
const uint32_t utc1990Apr1 = 638928000;
const uint32_t utc1990Oct28 = 657072000;

} // namespace

// Local time is 5 hours behind UTC, 4 under daylight saving, whatever the machine says.
TEST(Dates, LocalToUnixVectors)
{
    // Local midnight of 1980-01-01 is 5:00 UTC, 315532800 + 18000 = 315550800. Any earlier local
    // time gives 0, even one second earlier.
    struct Case {
        Moment local;
        uint32_t unix;
    } cases[] = {
        {{1980, 1, 1, 0, 0, 0}, 315550800},
        {{1979, 12, 31, 23, 59, 59}, 0},
        {{1979, 6, 1, 12, 0, 0}, 0},
        {{1990, 7, 1, 12, 0, 0}, 646848000},               // 16:00 UTC: daylight saving
        {{1990, 1, 1, 12, 0, 0}, utc1990Jan1 + 17 * 3600}, // 17:00 UTC
        {{2000, 3, 1, 0, 0, 0}, 951868800 + 5 * 3600},     // after the leap day of 2000
        {{2003, 2, 1, 4, 5, 6}, 1044057600 + 9 * 3600 + 5 * 60 + 6},
        {{2009, 6, 15, 10, 20, 30}, 1245024000 + 14 * 3600 + 20 * 60 + 30},
    };
    for (auto& c : cases)
        EXPECT_EQ(ToUnix(c.local), c.unix) << Text(c.local);
}

TEST(Dates, UnixToLocalVectors)
{
    // 340000000 is 04:26:40 UTC on a day in October 1980 that still has daylight saving, hence
    // 00:26:40. The rows of 1984 step over February 29 from both sides, and the one before 1984 is
    // the last second of a year.
    struct Case {
        uint32_t unix;
        Moment local;
    } cases[] = {
        {315550800, {1980, 1, 1, 0, 0, 0}},
        {340000000, {1980, 10, 10, 0, 26, 40}},
        {646848000, {1990, 7, 1, 12, 0, 0}},
        {446860800 + 17 * 3600, {1984, 2, 29, 12, 0, 0}},
        {446860800 + 17 * 3600 + 86400, {1984, 3, 1, 12, 0, 0}},
        {446860800 - 86400 + 17 * 3600, {1984, 2, 28, 12, 0, 0}},
        {441763200 + 5 * 3600 - 1, {1983, 12, 31, 23, 59, 59}},
        {2199999999u, {2039, 9, 18, 19, 6, 39}}, // the highest value the texts accept
    };
    for (auto& c : cases)
        EXPECT_EQ(Text(FromUnix(c.unix)), Text(c.local)) << c.unix;
}

// Around the switches of 1990: April 1 and October 28 (first and last Sunday).
TEST(Dates, DaylightSwitchHours)
{
    // In April the clock jumps from 2:00 to 3:00. The missing 2:30 is taken as daylight time, 6:30
    // UTC, and that moment reads back as 1:30 standard time. In October 1:30 is daylight time,
    // 5:30 UTC, and 2:30 is standard time, 7:30 UTC. The hour from 6:00 UTC between them therefore
    // has no local time that converts to it.
    struct Case {
        const char* what;
        Moment local;
        uint32_t unix;
        Moment back; // what the Unix value converts back to
    } cases[] = {
        {"April, before the switch",
         {1990, 4, 1, 1, 59, 59},
         utc1990Apr1 + 6 * 3600 + 3599,
         {1990, 4, 1, 1, 59, 59}},
        {"April, the missing hour",
         {1990, 4, 1, 2, 30, 0},
         utc1990Apr1 + 6 * 3600 + 1800,
         {1990, 4, 1, 1, 30, 0}},
        {"April, after the switch", {1990, 4, 1, 3, 0, 0}, utc1990Apr1 + 7 * 3600, {1990, 4, 1, 3, 0, 0}},
        {"April, the day before",
         {1990, 3, 31, 12, 0, 0},
         utc1990Apr1 - 86400 + 17 * 3600,
         {1990, 3, 31, 12, 0, 0}},
        {"October, still saving",
         {1990, 10, 28, 1, 30, 0},
         utc1990Oct28 + 5 * 3600 + 1800,
         {1990, 10, 28, 1, 30, 0}},
        {"October, after the switch",
         {1990, 10, 28, 2, 30, 0},
         utc1990Oct28 + 7 * 3600 + 1800,
         {1990, 10, 28, 2, 30, 0}},
        {"October, the day after",
         {1990, 10, 29, 0, 30, 0},
         utc1990Oct28 + 86400 + 5 * 3600 + 1800,
         {1990, 10, 29, 0, 30, 0}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(ToUnix(c.local), c.unix) << c.what;
        EXPECT_EQ(Text(FromUnix(c.unix)), Text(c.back)) << c.what;
    }
    // The standard-time hour after the October switch reads as 02:00-02:59, like the hour after it.
    EXPECT_EQ(Text(FromUnix(utc1990Oct28 + 6 * 3600 + 1800)), "1990-10-28 02:30:00");
}

TEST(Dates, DaylightRuleTable)
{
    // The years count from 1970, so 16 is 1986. With month 0 the day runs through the year from 0:
    // in 1986 January to March fill days 0 to 89, so 116 is April 27. In the leap year 1988 April
    // 1 is day 91, which makes 93 April 3. Saving begins at 2:00 of the switch day and ends at
    // 2:00 in October.
    struct Case {
        unsigned hour, day, month, years;
        bool saving;
    } cases[] = {
        // Day of the year counted from 0 (month 0).
        {12, 20, 0, 20, false},  // January
        {12, 150, 0, 20, true},  // June
        {12, 330, 0, 20, false}, // November
        {1, 116, 0, 16, false},  // 1986: the last Sunday of April, before 02:00
        {2, 116, 0, 16, true},
        {23, 115, 0, 16, false},
        {1, 94, 0, 17, false}, // 1987: the first Sunday of April
        {2, 94, 0, 17, true},
        {0, 97, 0, 18, true}, // 1988, a leap year: April 7 is day 97, after the switch of April 3
        {1, 93, 0, 18, false},
        {2, 93, 0, 18, true},
        {23, 92, 0, 18, false},
        // A month and its day (from 1).
        {1, 5, 4, 17, false},
        {2, 5, 4, 17, true},
        {23, 4, 4, 17, false},
        {0, 6, 4, 17, true},
        {1, 25, 10, 17, true}, // 1987: the last Sunday of October
        {2, 25, 10, 17, false},
        {12, 24, 10, 17, true},
        {0, 26, 10, 17, false},
        // Out-of-range parts are taken as the rule says.
        {30, 5, 4, 17, false},   // hour above 23: 1
        {12, 15, 15, 17, false}, // month above 12: December
    };
    for (auto& c : cases)
        EXPECT_EQ(qisdst(c.hour, c.day, c.month, c.years), c.saving)
            << c.hour << "h day " << c.day << " month " << c.month << " +" << c.years;
}

TEST(Dates, RoundTrips)
{
    // None of these values lies in the hour after an October switch, which would not come back as
    // itself.
    for (uint32_t s : {340000000u, 646848000u, 951886800u, 1245075630u, 1700000000u, 2199999999u}) {
        ce_date d;
        ce_time t;
        qunixtodos(int32_t(s), &d, &t);
        EXPECT_EQ(qdostounix(&d, &t), s);
    }
}

TEST(Dates, Texts)
{
    // The function is part of the row, so the three converters share one table. Both ends,
    // 340000000 and 2199999999, are still accepted; a second beyond either gives "-". An own
    // format prints plain numbers without padding. It may have fewer places than there are values,
    // as "%dh%dm" does, but with more places than values the default text is used.
    struct Case {
        uint32_t seconds;
        const char* format;
        kl (*convert)(uint32_t, const kl&);
        const char* text;
    } cases[] = {
        {340000000, "", qunixtostr, "10.10.1980 00:26:40"},
        {340000000, "", qunixtotimestr, "00:26:40"},
        {340000000, "", qunixtodatestr, "10.10.1980"},
        {339999999, "", qunixtostr, "-"},
        {339999999, "", qunixtotimestr, "-"},
        {2200000000u, "", qunixtodatestr, "-"},
        {2199999999u, "", qunixtodatestr, "18.09.2039"},
        {340000000, "%d/%d/%d", qunixtodatestr, "10/10/1980"},
        {340000000, "%d-%d-%d %d-%d-%d", qunixtostr, "10-10-1980 0-26-40"},
        {340000000, "%dh%dm", qunixtotimestr, "0h26m"},
        // A format printf would misread the values with gives the default text.
        {340000000, "%s %s %s", qunixtostr, "10.10.1980 00:26:40"},
        {340000000, "%d:%d:%d:%d", qunixtotimestr, "00:26:40"},
        {340000000, "%n%d", qunixtodatestr, "10.10.1980"},
        {340000000, "%*d", qunixtodatestr, "10.10.1980"},
        {340000000, "%999999999d", qunixtostr, "10.10.1980 00:26:40"},
    };
    for (auto& c : cases)
        EXPECT_EQ(Text(c.convert(c.seconds, kl(c.format))), c.text) << c.seconds << " " << c.format;
    EXPECT_EQ(Text(qunixtostr(340000000, kl())), "10.10.1980 00:26:40") << "a format without a buffer";
}

TEST(Dates, ValidRangeExcludesItsBounds)
{
    // Both ends are refused here, although the text functions above still print them.
    EXPECT_FALSE(IsValidUnixTime(340000000));
    EXPECT_TRUE(IsValidUnixTime(340000001));
    EXPECT_TRUE(IsValidUnixTime(2199999998u));
    EXPECT_FALSE(IsValidUnixTime(2199999999u));
    EXPECT_FALSE(IsValidUnixTime(0));
}

TEST(Dates, TextToUnix)
{
    // The expected values come from the conversion that LocalToUnixVectors checks against fixed
    // numbers. The text is read as day, month, year. A time of just "04" serves as hour, minute
    // and second alike and gives 04:04:04; with no time at all the 01 of the date is used for all
    // three.
    uint32_t expected = ToUnix({2003, 2, 1, 4, 5, 6});
    struct Case {
        const char* text;
        uint32_t unix;
    } cases[] = {
        {"01.02.2003 04:05:06", expected},
        {"  01.02.2003    04:05:06 ", expected},
        {"\"01.02.2003\" '04:05:06'", expected},
        {"01.02.2003 04:05:06 and more", expected}, // further pieces are not read
        {"01.02.2003 04", ToUnix({2003, 2, 1, 4, 4, 4})},
        {"01.02.2003", ToUnix({2003, 2, 1, 1, 1, 1})}, // hour, minute and second read the date piece
        {"01.1979 12:00:00", 0},
        {"", 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(qstrtounix(c.text), c.unix) << c.text;
}

TEST(Dates, EncodeTable)
{
    // Day 0 is 1899-12-30, so 1900-01-01 is 2. February 29 exists in 2000 but not in 1900, since a
    // century year is a leap year only when 400 divides it.
    struct Case {
        uint16_t year, month, day;
        bool valid;
        double value;
    } cases[] = {
        {1899, 12, 30, true, 0},    {1899, 12, 31, true, 1},       {1900, 1, 1, true, 2},
        {2000, 2, 29, true, 36585}, {2000, 2, 30, false, 0},       {1900, 2, 29, false, 0},
        {1, 1, 1, true, -693593},   {9999, 12, 31, true, 2958465}, {0, 1, 1, false, 0},
        {2000, 13, 1, false, 0},    {2000, 0, 1, false, 0},        {2000, 1, 0, false, 0},
    };
    for (auto& c : cases) {
        // A value that no valid row gives. It must still be there after a refused date, which
        // shows that a failure does not write to the result.
        double out = -12345;
        std::string what =
            std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day);
        EXPECT_EQ(QDoEncodeDate(c.year, c.month, c.day, out), c.valid) << what;
        EXPECT_EQ(out, c.valid ? c.value : -12345) << what;
    }
    double t = -1;
    EXPECT_TRUE(QDoEncodeTime(12, 0, 0, 0, t));
    EXPECT_EQ(t, 0.5);
    EXPECT_TRUE(QDoEncodeTime(6, 0, 0, 0, t));
    EXPECT_EQ(t, 0.25);
    EXPECT_TRUE(QDoEncodeTime(23, 59, 59, 999, t));
    // The last millisecond of a day must stay below 1, or it would count as the next day.
    EXPECT_LT(t, 1.0);
    // Each set below has one part just past its limit, and none of them may change this value.
    t = -1;
    for (auto bad : {std::array<uint16_t, 4>{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}})
        EXPECT_FALSE(QDoEncodeTime(bad[0], bad[1], bad[2], bad[3], t));
    EXPECT_EQ(t, -1);
}

TEST(Dates, DateTimeConversions)
{
    TDateTime moment = At({1980, 10, 10, 0, 26, 40});
    // The tolerance of 1e-9 day is under a tenth of a millisecond: it forgives rounding of the
    // double but not a second.
    EXPECT_NEAR(UnixToWinDateTime(340000000), moment, 1e-9);
    EXPECT_NEAR(QUnixToWinDateTime(340000000), moment, 1e-9);
    // Outside the accepted range this function gives 0, while QUnixToWinDateTime below converts
    // the same kind of value.
    EXPECT_EQ(UnixToWinDateTime(339999999), 0);
    EXPECT_EQ(UnixToWinDateTime(2200000000u), 0);
    EXPECT_NEAR(QUnixToWinDateTime(2200000000u), At({2039, 9, 18, 19, 6, 40}), 1e-9) << "no range test";
    EXPECT_EQ(WinDateTimeToUnix(At({1990, 7, 1, 12, 0, 0})), 646848000u);
    // A moment before 1980 has no Unix value here and gives 0, as it does for the date parts.
    EXPECT_EQ(WinDateTimeToUnix(At({1979, 7, 1, 12, 0, 0})), 0u);
    // Whole seconds survive the trip through a double.
    for (uint32_t s : {340000001u, 987654321u, 1234567890u, 2199999999u})
        EXPECT_EQ(WinDateTimeToUnix(UnixToWinDateTime(s)), s);
}

// qunixtodos counts from local 1980-01-01 in signed 32 bits; the moments outside its 2^31 seconds
// still come out as themselves, never as the first day of 1980 or parts that cannot be encoded.
TEST(Dates, QUnixToWinDateTimeOutsideTheDosRange)
{
    const uint32_t dosStart = 315550800; // local 1980-01-01 00:00:00
    // The largest signed 32-bit count after the start. One second more would overflow it, which
    // the row with dosEnd + 1 checks.
    const uint32_t dosEnd = dosStart + 2147483647u;
    // The rows stand on both sides of the borders. Second 0 is 19:00 of the day before, 5 hours
    // behind UTC. 309938400 and 309942000 are an hour apart but both read 2:00, because the hour
    // after the October switch is shown one hour ahead. The last row is the highest value 32 bits
    // can hold.
    struct Case {
        uint32_t seconds;
        Moment local;
    } cases[] = {
        {0, {1969, 12, 31, 19, 0, 0}},
        {18000, {1970, 1, 1, 0, 0, 0}},
        {68273999, {1972, 2, 29, 23, 59, 59}},
        {173462400, {1975, 7, 1, 12, 0, 0}},   // daylight saving
        {294217199, {1979, 4, 29, 1, 59, 59}}, // the last Sunday of April, as before 1987
        {294217200, {1979, 4, 29, 3, 0, 0}},
        {309938399, {1979, 10, 28, 1, 59, 59}}, // the hour after the October switch comes out as 2:00
        {309938400, {1979, 10, 28, 2, 0, 0}},
        {309942000, {1979, 10, 28, 2, 0, 0}},
        {dosStart - 1, {1979, 12, 31, 23, 59, 59}},
        {dosStart, {1980, 1, 1, 0, 0, 0}},
        {dosEnd, {2048, 1, 19, 3, 14, 7}},
        {dosEnd + 1, {2048, 1, 19, 3, 14, 8}},
        {4102462800u, {2100, 1, 1, 0, 0, 0}},
        {4107560400u, {2100, 3, 1, 0, 0, 0}}, // 2100 has no February 29
        {4294967295u, {2106, 2, 7, 1, 28, 15}},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(QUnixToWinDateTime(c.seconds), At(c.local), 1e-9) << c.seconds << " " << Text(c.local);
}

TEST(Dates, SecondsBetween)
{
    // Differences are taken in real seconds and not in clock time: from 0:30 to 2:30 across the
    // October switch the clock moves 2 hours, but 3 pass, from 4:30 to 7:30 UTC. An end before the
    // start gives a negative result.
    struct Case {
        Moment from, to;
        long double seconds;
    } cases[] = {
        {{2003, 2, 1, 4, 5, 6}, {2003, 2, 1, 5, 5, 6}, 3600},
        {{2003, 2, 1, 5, 5, 6}, {2003, 2, 1, 4, 5, 6}, -3600},
        {{1990, 10, 28, 0, 30, 0}, {1990, 10, 28, 2, 30, 0}, 3 * 3600}, // across the October switch
        {{2003, 12, 31, 23, 59, 59}, {2004, 1, 1, 0, 0, 0}, 1},
    };
    for (auto& c : cases) {
        TDateTime from = At(c.from), to = At(c.to);
        EXPECT_EQ(CalcBetweenInSec(from, to), c.seconds) << Text(c.from);
        ce_date fd{c.from.year, uint8_t(c.from.day), uint8_t(c.from.month)};
        // The 99 hundredths must not count, or the results would no longer be the whole seconds of
        // the table.
        ce_time ft{uint8_t(c.from.minute), uint8_t(c.from.hour), 99, uint8_t(c.from.second)};
        ce_date td{c.to.year, uint8_t(c.to.day), uint8_t(c.to.month)};
        ce_time tt{uint8_t(c.to.minute), uint8_t(c.to.hour), 0, uint8_t(c.to.second)};
        EXPECT_EQ(CalcBetweenInSec(&fd, &ft, &td, &tt), c.seconds) << Text(c.from);
    }
    // Milliseconds are dropped.
    TDateTime a = At({2003, 2, 1, 4, 5, 6}) + EncodeTime(0, 0, 0, 900);
    TDateTime b = At({2003, 2, 1, 4, 5, 7});
    // Only a tenth of a second lies between the two, yet second 6 to second 7 counts as 1.
    EXPECT_EQ(CalcBetweenInSec(a, b), 1);
}

TEST(Dates, GetInSecondsTakesDateAndTimeApart)
{
    TDateTime date = EncodeDate(1990, 7, 1) + 0.9; // its time is not used
    TDateTime time = 5.5;                          // its date is not used: 12:00
    // The whole days of the first and the fraction of the second make 1990-07-01 12:00 local time,
    // the same value as in LocalToUnixVectors.
    EXPECT_EQ(GetInSeconds(&date, &time), 646848000u);
}

TEST(Dates, AddSeconds)
{
    // The quarter day in the date must not be added to the time, and it must be gone from the date
    // afterwards: the check below compares with the bare day.
    TDateTime date = EncodeDate(1990, 7, 1) + 0.25;
    TDateTime time = EncodeTime(23, 30, 0, 0);
    // 23:30 plus an hour passes midnight, so the day goes up and the time starts again at 0:30.
    // Both arguments are changed in place.
    AddSeconds(date, time, 3600);
    EXPECT_EQ(date, EncodeDate(1990, 7, 2));
    EXPECT_NEAR(time, EncodeTime(0, 30, 0, 0), 1e-9);
    AddSeconds(date, time, -1800);
    EXPECT_EQ(date, EncodeDate(1990, 7, 2));
    EXPECT_NEAR(time, EncodeTime(0, 0, 0, 0), 1e-9);

    // Before 1980 there are no parts to encode: the encoder's error, and nothing changes.
    TDateTime early = EncodeDate(1980, 1, 1);
    TDateTime midnight = 0;
    // One second before 1980 cannot be expressed, and the error must come before either argument
    // is written.
    EXPECT_THROW(AddSeconds(early, midnight, -1), EConvertError);
    EXPECT_EQ(early, EncodeDate(1980, 1, 1));
    TDateTime old = EncodeDate(1979, 12, 31);
    // A moment before 1980 converts to 0, and 0 + 400000000 would look like a valid time in 1982.
    // The error keeps such a wrong result from being returned.
    EXPECT_THROW(AddSeconds(old, midnight, 400000000), EConvertError) << "a picked moment before 1980";
}

TEST(Dates, LocalClock)
{
    // Read until no second boundary falls between the two readings.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The clock is read on both sides of the two calls. If the readings differ, the date and
        // the time may belong to different seconds, and the attempt is dropped.
        uint32_t before = GetCurrentUnixTime();
        ce_date d;
        ce_time t;
        ce_getdate(&d);
        ce_gettime(&t);
        uint32_t after = GetCurrentUnixTime();
        if (before != after)
            continue;
        EXPECT_GE(d.year, 2020);
        EXPECT_TRUE(d.month >= 1 && d.month <= 12);
        EXPECT_LT(t.hundredths, 100);
        // This holds only if the clock functions and the conversion work with the same local time.
        EXPECT_EQ(qdostounix(&d, &t), before);
        break;
    }
    ce_getdate(nullptr); // the module's own records
    ce_gettime(nullptr);
}

TEST(Dates, ShortAndLongText)
{
    // The formats are global, so they are kept here and put back at the end for the tests that
    // follow.
    AnsiString shortDate = ShortDateFormat, longDate = LongDateFormat, longTime = LongTimeFormat;
    LongDateFormat = "d mmmm yyyy";
    // An unusual short format shows that the short text does not follow it: the result below is
    // still "01.02.2003". The long text does follow LongDateFormat, but its time is written in
    // full in spite of "h:nn".
    ShortDateFormat = "yyyy/mm/dd";
    LongTimeFormat = "h:nn";
    TDateTime moment = At({2003, 2, 1, 4, 5, 6});
    AnsiString longText;
    EXPECT_EQ(GetShortLongDateTimeStr(moment, longText), "01.02.2003 04:05:06");
    // The month names are indexed from 0, so 1 is February. The name is taken from the table
    // because it depends on the language.
    EXPECT_EQ(longText, "1 " + LongMonthNames[1] + " 2003 04:05:06");
    EXPECT_EQ(ShortDateFormat, "yyyy/mm/dd") << "put back";
    EXPECT_EQ(LongTimeFormat, "h:nn") << "put back";
    ShortDateFormat = shortDate;
    LongDateFormat = longDate;
    LongTimeFormat = longTime;
}
