/*
 * Both entry points feed one helper, which breaks seconds since 1970 down in the machine's time
 * zone; milliseconds come only from the clock reading.
 */
#include "platform/Localtime.h"

#include <ctime>

namespace platform {

namespace {

LocalTime Parts(std::time_t seconds, long nanoseconds)
{
    std::tm tm{};
    localtime_r(&seconds, &tm);
    LocalTime t;
    // tm counts years from 1900 and months from 0, so 124 and 0 become January 2024.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec; // a leap second is not a time of this library
    t.millisecond = int(nanoseconds / 1000000);
    return t;
}

} // namespace

LocalTime LocalClock()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Parts(now.tv_sec, now.tv_nsec);
}

LocalTime LocalTimeOf(int64_t unixSeconds)
{
    return Parts(std::time_t(unixSeconds), 0);
}

} // namespace platform
