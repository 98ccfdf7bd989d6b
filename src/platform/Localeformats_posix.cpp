/*
 * Builds one fixed set of English formats and names, the same on every host; the separators keep
 * the defaults of the struct.
 */
#include "platform/Localeformats.h"

namespace platform {

LocaleFormats UserLocaleFormats()
{
    LocaleFormats f;
    f.shortDateFormat = "MM/dd/yyyy";
    f.longDateFormat = "dddd, dd MMMM yyyy";
    // The short and long time pictures have no AM/PM part, though both texts are still filled in.
    f.shortTimeFormat = "hh:mm";
    f.longTimeFormat = "hh:mm:ss";
    f.timeAM = "AM";
    f.timePM = "PM";
    const char* const months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};
    const char* const days[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 12; ++i) {
        f.longMonthNames[i] = months[i];
        // The short name is the first three letters: "September" gives "Sep", and "May" stays
        // whole.
        f.shortMonthNames[i] = f.longMonthNames[i].substr(0, 3);
    }
    for (int i = 0; i < 7; ++i) {
        f.longDayNames[i] = days[i];
        f.shortDayNames[i] = f.longDayNames[i].substr(0, 3);
    }
    return f;
}

} // namespace platform
