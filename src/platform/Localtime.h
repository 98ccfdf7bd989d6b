// The machine's local clock.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 0;
    int month = 0; // 1-12
    int day = 0;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

LocalTime LocalClock();
// The machine's local time of a moment given in seconds since 1 Jan 1970, UTC.
LocalTime LocalTimeOf(int64_t unixSeconds);

} // namespace platform
