/*
 * Reads the wall clock, or converts Unix seconds by way of Windows file times, and copies the
 * resulting SYSTEMTIME into a LocalTime.
 */
#include "platform/Localtime.h"

#include <windows.h>

namespace platform {

namespace {

LocalTime Parts(const SYSTEMTIME& st)
{
    LocalTime t;
    t.year = st.wYear;
    t.month = st.wMonth;
    t.day = st.wDay;
    t.hour = st.wHour;
    t.minute = st.wMinute;
    t.second = st.wSecond;
    t.millisecond = st.wMilliseconds;
    return t;
}

} // namespace

LocalTime LocalClock()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    return Parts(st);
}

LocalTime LocalTimeOf(int64_t unixSeconds)
{
    // 100-nanosecond ticks since 1601, as Windows counts file times.
    uint64_t ticks = uint64_t(unixSeconds + 11644473600LL) * 10000000ULL;
    // FILETIME holds the 64-bit count as two 32-bit halves, the low one first.
    FILETIME utc{DWORD(ticks), DWORD(ticks >> 32)};
    FILETIME local;
    SYSTEMTIME st{};
    // When either conversion fails the caller gets an all-zero LocalTime, recognisable by its
    // month 0.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st))
        return LocalTime();
    return Parts(st);
}

} // namespace platform
