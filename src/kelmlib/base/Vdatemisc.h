// Dates and times: Unix seconds, the broken-down local date and time (ce_date, ce_time), the class
// library's TDateTime and their texts.
//
// Local time here is the module's own fixed zone (qtimezone seconds behind UTC) with its own
// daylight-saving rule (first Sunday of April to last Sunday of October), never the machine's
// settings: stored values were made with this arithmetic and must keep reading back the same.
#pragma once

#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/SysUtils.h"

#include <cstdint>

struct ce_date {
    int32_t year;  // e.g. 2009
    uint8_t day;   // 1-31
    uint8_t month; // 1-12
};

struct ce_time {
    uint8_t minute;
    uint8_t hour;
    uint8_t hundredths;
    uint8_t second;
};

// Seconds added to local time to get UTC.
constexpr int32_t qtimezone = 18000;
// Daylight saving is applied.
constexpr int32_t qdaylight = 1;

// Whether daylight saving is in force. With month 0, day is the day of the year counted from 0;
// with a month 1-12, the day of that month. years counts from 1970.
bool qisdst(unsigned hour, unsigned day, unsigned month, unsigned years);

// Unix seconds of a local date and time; 0 for years before 1980. Hundredths are ignored.
uint32_t qdostounix(const ce_date* date, const ce_time* time);
void qunixtodos(int32_t seconds, ce_date* date, ce_time* time);

uint32_t WinDateTimeToUnix(const TDateTime& moment);
// The machine's local clock, read as a local time of the module's zone.
uint32_t GetCurrentUnixTime();
// Null: fill the module's own record.
void ce_gettime(ce_time* time);
void ce_getdate(ce_date* date);

// Texts of Unix seconds from 340000000 to 2199999999; "-" outside. An empty format takes the
// default ("dd.mm.yyyy hh:mm:ss", "hh:mm:ss", "dd.mm.yyyy"); a caller's format receives the same
// values in the same order, as ints. A format that IsSafePrintfFormat refuses for them (another kind
// of conversion, more conversions than values, "*", "%n", a field above 512) takes the default too.
kl qunixtostr(uint32_t seconds, const kl& format);
kl qunixtotimestr(uint32_t seconds, const kl& format);
kl qunixtodatestr(uint32_t seconds, const kl& format);
// Reads the default date-and-time text; a missing piece repeats the last piece present.
uint32_t qstrtounix(const AnsiString& text);
// 340000000 < seconds < 2199999999.
bool IsValidUnixTime(uint32_t seconds);

// 0 outside 340000000-2199999999.
TDateTime UnixToWinDateTime(uint32_t seconds);
// No range test: every value gives its local moment, those before 1980 too (from 1969-12-31
// 19:00:00 for 0).
TDateTime QUnixToWinDateTime(uint32_t seconds);
// False (out untouched) for an invalid date or time.
bool QDoEncodeDate(uint16_t year, uint16_t month, uint16_t day, double& out);
bool QDoEncodeTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t millisecond, double& out);

// Seconds from the first moment to the second (milliseconds dropped).
long double CalcBetweenInSec(TDateTime& from, TDateTime& to);
long double CalcBetweenInSec(ce_date* fromDate, ce_time* fromTime, ce_date* toDate, ce_time* toTime);
// Unix seconds of the date part of the first and the time part of the second.
uint32_t GetInSeconds(TDateTime* date, TDateTime* time);
// Moves a date and a time (as a date picker and a time picker hold them) by seconds. Moments that
// fall before 1980 cannot be encoded: the class library's encoder raises its error.
void AddSeconds(TDateTime& date, TDateTime& time, int32_t seconds);

// The moment as "dd.MM.yyyy hh:mm:ss"; longText receives it with the long date format. Changes the
// class library's global formats for its duration: not beside other date formatting.
AnsiString GetShortLongDateTimeStr(TDateTime& moment, AnsiString& longText);
