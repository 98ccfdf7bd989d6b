#include "kelmlib/base/Vdatemisc.h"

#include "kelmlib/base/Vformat.h"

#include "classlib/core/Printfformat.h"
#include "classlib/core/SysUtils.h"
#include "platform/Localtime.h"

namespace {

const uint8_t daysOfMonths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days before each month of a normal year; the last entry is the year.
const int32_t daysBefore[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
const int32_t secondsPerDay = 86400;
const double msecsPerDay = double(secondsPerDay) * 1000;
const uint8_t encodeDays[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};
// What QDoEncodeDate's day count gives for 1899-12-30, the origin of TDateTime.
const int32_t dateOffset = 693594;
const uint32_t seconds1970to1980 = 315532800;
// Local midnight of 1980-01-01 in Unix seconds.
const uint32_t dosEpoch = uint32_t(qtimezone) + seconds1970to1980;

// Range of the text conversions.
const uint32_t textLow = 340000000;
const uint32_t textHigh = 2199999999u;

ce_time currentTime{};
ce_date currentDate{};

kl UnixText(uint32_t seconds, const kl& format, const char* byDefault, int what)
{
    if (seconds < textLow || seconds > textHigh)
        return kl("-");
    ce_date d;
    ce_time t;
    qunixtodos(int32_t(seconds), &d, &t);
    // A caller's format gets the values as ints, six or three of them; one that could take them for
    // something else (or ask for more) is not handed to printf: the default stands in for it.
    const char* f = format.data && format.count > 1 && format.data[0] ? format.data : byDefault;
    if (!IsSafePrintfFormat(f, "diouxX", what == 0 ? 6 : 3))
        f = byDefault;
    kl r;
    switch (what) {
    case 0:
        r.Printf(f, d.day, d.month, int(d.year), t.hour, t.minute, t.second);
        break;
    case 1:
        r.Printf(f, t.hour, t.minute, t.second);
        break;
    default:
        r.Printf(f, d.day, d.month, int(d.year));
        break;
    }
    return r;
}

// A missing piece repeats the last piece present.
AnsiString Piece(const SStrings& pieces, int32_t i)
{
    if (pieces.Count <= 0)
        return AnsiString();
    return pieces.Pieces[i < pieces.Count ? i : pieces.Count - 1];
}

uint32_t ToUnix(int year, int month, int day, int hour, int minute, int second)
{
    ce_date d{int32_t(year), uint8_t(day), uint8_t(month)};
    ce_time t{uint8_t(minute), uint8_t(hour), 0, uint8_t(second)};
    return qdostounix(&d, &t);
}

uint32_t DecodedToUnix(const TDateTime& date, const TDateTime& time)
{
    unsigned short y, m, d, h, mi, s, ms;
    DecodeDate(date, y, m, d);
    DecodeTime(time, h, mi, s, ms);
    return ToUnix(y, m, d, h, mi, s);
}

// Days from 1970-01-01 to the first of January of the year (Gregorian calendar).
int64_t DaysBeforeYear(int64_t year)
{
    int64_t y = year - 1;
    return 365 * (year - 1970) + (y / 4 - y / 100 + y / 400) - (1969 / 4 - 1969 / 100 + 1969 / 400);
}

// A local moment in seconds from 1970-01-01 00:00 as its year, day of the year (from 0) and second
// of the day.
struct LocalDay {
    int64_t year;
    unsigned yday;
    int64_t ofDay;
};

LocalDay SplitLocal(int64_t local)
{
    int64_t days = local >= 0 ? local / secondsPerDay : (local + 1) / secondsPerDay - 1;
    LocalDay day{1970 + days / 365, 0, local - days * secondsPerDay};
    while (DaysBeforeYear(day.year) > days)
        --day.year;
    while (DaysBeforeYear(day.year + 1) <= days)
        ++day.year;
    day.yday = unsigned(days - DaysBeforeYear(day.year));
    return day;
}

// The local date and time of any Unix second by the module's zone and daylight rule, worked out in
// 64 bits: qunixtodos counts in signed 32 bits from 1980-01-01 and so takes only the 2^31 seconds
// from there. As there, the daylight test is made on the standard-time hour.
void LocalParts(uint32_t seconds, ce_date& date, ce_time& time)
{
    int64_t local = int64_t(seconds) - qtimezone;
    LocalDay day = SplitLocal(local);
    if (qdaylight && day.year >= 1970 &&
        qisdst(unsigned(day.ofDay / 3600), day.yday, 0, unsigned(day.year - 1970)))
        day = SplitLocal(local + 3600);
    bool leap = DaysBeforeYear(day.year + 1) - DaysBeforeYear(day.year) == 366;
    // The first day of the year of each month, from 0.
    auto monthStart = [leap](unsigned month) {
        return unsigned(daysBefore[month - 1]) + (leap && month > 2);
    };
    unsigned month = 1;
    while (month < 12 && day.yday >= monthStart(month + 1))
        ++month;
    date.year = int32_t(day.year);
    date.month = uint8_t(month);
    date.day = uint8_t(day.yday - monthStart(month) + 1);
    time.hour = uint8_t(day.ofDay / 3600);
    time.minute = uint8_t(day.ofDay / 60 % 60);
    time.second = uint8_t(day.ofDay % 60);
    time.hundredths = 0;
}

} // namespace

bool qisdst(unsigned hour, unsigned day, unsigned month, unsigned years)
{
    if (month > 12)
        month = 12;
    if (hour > 23)
        hour = 1;
    if (month && day > 31)
        day = 1;
    bool leap = (years + 70) % 4 == 0;
    unsigned yday;
    if (month == 0) {
        yday = day;
        unsigned search = leap && day >= 59 ? day - 1 : day;
        month = 12;
        for (unsigned m = 1; m <= 12; ++m)
            if (unsigned(daysBefore[m]) > search) {
                month = m;
                break;
            }
    } else {
        // Counted from 0 like the switch day below (the day of a month counts from 1).
        yday = day - 1 + unsigned(daysBefore[month - 1]) + (leap && month > 2 ? 1 : 0);
    }
    if (month <= 3 || month >= 11)
        return false;
    if (month >= 5 && month <= 9)
        return true;
    int32_t reference;
    if (month == 4)
        reference = years > 16 ? daysBefore[3] + 7 : daysBefore[4];
    else
        reference = daysBefore[10];
    if (!leap)
        --reference;
    int64_t y = years;
    int32_t weekday = int32_t((365 * y + (y + 1) / 4 + reference + 4) % 7);
    unsigned switchDay = unsigned(reference - weekday);
    if (month == 4)
        return yday > switchDay || (yday == switchDay && hour >= 2);
    return yday < switchDay || (yday == switchDay && hour < 2);
}

uint32_t qdostounix(const ce_date* date, const ce_time* time)
{
    int32_t year = date->year;
    if (year < 1980)
        return 0;
    int64_t y = year - 1980;
    int64_t seconds = int64_t(dosEpoch) + (y / 4) * 126230400 + (y % 4) * 31536000;
    if (y % 4 != 0)
        seconds += secondsPerDay;
    unsigned month = date->month < 1 ? 1 : date->month > 12 ? 12 : date->month;
    int64_t d = daysBefore[month - 1] + int64_t(date->day) - 1;
    if (month > 2 && year % 4 == 0)
        ++d;
    int64_t hours = d * 24 + time->hour;
    if (qdaylight && qisdst(time->hour, unsigned(d), 0, unsigned(year - 1970)))
        --hours;
    return uint32_t(seconds + hours * 3600 + time->minute * 60 + time->second);
}

void qunixtodos(int32_t seconds, ce_date* date, ce_time* time)
{
    // 32-bit arithmetic as the stored values were made: seconds up to 2199999999 stay positive here.
    int32_t s = int32_t(uint32_t(seconds) - dosEpoch);
    time->hundredths = 0;
    time->second = uint8_t(s % 60);
    s /= 60;
    time->minute = uint8_t(s % 60);
    int32_t h = s / 60; // hours since 1980-01-01 00:00 local standard time
    int32_t year = 1980 + 4 * (h / 35064);
    h %= 35064;
    if (h >= 8784) {
        h -= 8784;
        ++year;
        year += h / 8760;
        h %= 8760;
    }
    if (qdaylight && qisdst(unsigned(h % 24), unsigned(h / 24), 0, unsigned(year - 1970)))
        ++h;
    time->hour = uint8_t(h % 24);
    int32_t n = h / 24 + 1;
    date->year = year;
    if (year % 4 == 0) {
        if (n > 60)
            --n;
        else if (n == 60) {
            date->month = 2;
            date->day = 29;
            return;
        }
    }
    int m = 0;
    while (m < 11 && n > daysOfMonths[m]) {
        n -= daysOfMonths[m];
        ++m;
    }
    date->month = uint8_t(m + 1);
    date->day = uint8_t(n);
}

uint32_t WinDateTimeToUnix(const TDateTime& moment)
{
    return DecodedToUnix(moment, moment);
}

uint32_t GetCurrentUnixTime()
{
    platform::LocalTime t = platform::LocalClock();
    return ToUnix(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

void ce_gettime(ce_time* time)
{
    if (!time)
        time = &currentTime;
    platform::LocalTime t = platform::LocalClock();
    time->hour = uint8_t(t.hour);
    time->minute = uint8_t(t.minute);
    time->second = uint8_t(t.second);
    time->hundredths = uint8_t(t.millisecond / 10);
}

void ce_getdate(ce_date* date)
{
    if (!date)
        date = &currentDate;
    platform::LocalTime t = platform::LocalClock();
    date->year = t.year;
    date->day = uint8_t(t.day);
    date->month = uint8_t(t.month);
}

kl qunixtostr(uint32_t seconds, const kl& format)
{
    return UnixText(seconds, format, "%2.2d.%2.2d.%4.4d %2.2d:%2.2d:%2.2d", 0);
}

kl qunixtotimestr(uint32_t seconds, const kl& format)
{
    return UnixText(seconds, format, "%2.2d:%2.2d:%2.2d", 1);
}

kl qunixtodatestr(uint32_t seconds, const kl& format)
{
    return UnixText(seconds, format, "%2.2d.%2.2d.%4.4d", 2);
}

uint32_t qstrtounix(const AnsiString& text)
{
    SStrings parts(text, ' ', 2);
    SStrings date(Piece(parts, 0), '.', 3);
    SStrings time(Piece(parts, 1), ':', 3);
    return ToUnix(int(atoI(Piece(date, 2))), int(atoI(Piece(date, 1))), int(atoI(Piece(date, 0))),
                  int(atoI(Piece(time, 0))), int(atoI(Piece(time, 1))), int(atoI(Piece(time, 2))));
}

bool IsValidUnixTime(uint32_t seconds)
{
    return seconds > textLow && seconds < textHigh;
}

TDateTime UnixToWinDateTime(uint32_t seconds)
{
    if (seconds < textLow || seconds > textHigh)
        return TDateTime(0.0);
    ce_date d;
    ce_time t;
    qunixtodos(int32_t(seconds), &d, &t);
    return TDateTime(double(EncodeDate(uint16_t(d.year), d.month, d.day)) +
                     double(EncodeTime(t.hour, t.minute, t.second, 0)));
}

TDateTime QUnixToWinDateTime(uint32_t seconds)
{
    ce_date d;
    ce_time t;
    // The moments qunixtodos takes go through it, as every other conversion here does; the others
    // (before 1980, and from 2^31 seconds after its start) are worked out the long way.
    if (seconds - dosEpoch <= uint32_t(INT32_MAX))
        qunixtodos(int32_t(seconds), &d, &t);
    else
        LocalParts(seconds, d, t);
    double date = 0;
    double time = 0;
    QDoEncodeDate(uint16_t(d.year), d.month, d.day, date);
    QDoEncodeTime(t.hour, t.minute, t.second, 0, time);
    return TDateTime(date + time);
}

bool QDoEncodeDate(uint16_t year, uint16_t month, uint16_t day, double& out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return false;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const uint8_t* days = encodeDays[leap ? 1 : 0];
    if (day < 1 || day > days[month - 1])
        return false;
    int32_t before = 0;
    for (int m = 0; m < month - 1; ++m)
        before += days[m];
    int32_t y = year - 1;
    out = double(365 * y + y / 4 - y / 100 + y / 400 + before + day - dateOffset);
    return true;
}

bool QDoEncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond, double& out)
{
    if (hour >= 24 || minute >= 60 || second >= 60 || millisecond >= 1000)
        return false;
    out = double(int32_t(hour) * 3600000 + int32_t(minute) * 60000 + int32_t(second) * 1000 + millisecond) /
          msecsPerDay;
    return true;
}

long double CalcBetweenInSec(TDateTime& from, TDateTime& to)
{
    return (long double)DecodedToUnix(to, to) - (long double)DecodedToUnix(from, from);
}

long double CalcBetweenInSec(ce_date* fromDate, ce_time* fromTime, ce_date* toDate, ce_time* toTime)
{
    return (long double)qdostounix(toDate, toTime) - (long double)qdostounix(fromDate, fromTime);
}

uint32_t GetInSeconds(TDateTime* date, TDateTime* time)
{
    return DecodedToUnix(*date, *time);
}

void AddSeconds(TDateTime& date, TDateTime& time, int32_t seconds)
{
    uint32_t from = GetInSeconds(&date, &time);
    int64_t t = int64_t(from) + seconds;
    ce_date d;
    ce_time tm;
    if (from == 0 || t < int64_t(dosEpoch)) {
        // No parts exist for a moment before 1980 (qunixtodos would give garbage that may even look
        // valid): the encoder refuses them, and its error leaves this function.
        (void)EncodeDate(0, 0, 0);
    }
    qunixtodos(int32_t(uint32_t(t)), &d, &tm);
    TDateTime newDate = EncodeDate(uint16_t(d.year), d.month, d.day);
    TDateTime newTime = EncodeTime(tm.hour, tm.minute, tm.second, 0);
    date = newDate;
    time = newTime;
}

AnsiString GetShortLongDateTimeStr(TDateTime& moment, AnsiString& longText)
{
    // The formats are process-wide: put them back whatever happens.
    struct Restore {
        AnsiString shortDate = ShortDateFormat;
        AnsiString longTime = LongTimeFormat;
        ~Restore()
        {
            ShortDateFormat = shortDate;
            LongTimeFormat = longTime;
        }
    } restore;
    ShortDateFormat = "dd.MM.yyyy";
    LongTimeFormat = "hh:mm:ss";
    AnsiString shortText = DateToStr(moment) + " " + TimeToStr(moment);
    ShortDateFormat = LongDateFormat;
    longText = DateToStr(moment) + " " + TimeToStr(moment);
    return shortText;
}
