#include "platform/Localeformats.h"

#include <windows.h>

namespace platform {

namespace {

std::string Info(LCTYPE type, const char* fallback)
{
    char buffer[256];
    int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, int(sizeof buffer));
    return n > 1 ? std::string(buffer, size_t(n - 1)) : std::string(fallback);
}

char FirstChar(LCTYPE type, char fallback)
{
    std::string s = Info(type, "");
    return s.empty() ? fallback : s[0];
}

// The system's date picture uses the separator itself; the class library writes "/" for it.
std::string DatePicture(std::string picture, char separator)
{
    bool quoted = false;
    for (char& c : picture) {
        if (c == '\'')
            quoted = !quoted;
        else if (!quoted && c == separator)
            c = '/';
    }
    return picture;
}

} // namespace

LocaleFormats UserLocaleFormats()
{
    LocaleFormats f;
    f.decimalSeparator = FirstChar(LOCALE_SDECIMAL, '.');
    f.thousandSeparator = FirstChar(LOCALE_STHOUSAND, ',');
    f.dateSeparator = FirstChar(LOCALE_SDATE, '/');
    f.timeSeparator = FirstChar(LOCALE_STIME, ':');
    f.shortDateFormat = DatePicture(Info(LOCALE_SSHORTDATE, "MM/dd/yyyy"), f.dateSeparator);
    f.longDateFormat = Info(LOCALE_SLONGDATE, "dddd, dd MMMM yyyy");

    // The time pictures are built from the clock kind and the leading zero, as the class library
    // always did, rather than taken from the system's own picture.
    bool twelveHours = Info(LOCALE_ITIME, "1") == "0";
    std::string hour = Info(LOCALE_ITLZERO, "1") == "1" ? "hh" : "h";
    std::string suffix = twelveHours ? " AMPM" : "";
    f.shortTimeFormat = hour + ":mm" + suffix;
    f.longTimeFormat = hour + ":mm:ss" + suffix;
    f.timeAM = Info(LOCALE_S1159, "AM");
    f.timePM = Info(LOCALE_S2359, "PM");

    for (int i = 0; i < 12; ++i) {
        f.longMonthNames[i] = Info(LCTYPE(LOCALE_SMONTHNAME1 + i), "");
        f.shortMonthNames[i] = Info(LCTYPE(LOCALE_SABBREVMONTHNAME1 + i), "");
    }
    // The system counts the week from Monday (LOCALE_SDAYNAME1), the class library from Sunday.
    for (int i = 0; i < 7; ++i) {
        f.longDayNames[i] = Info(LCTYPE(LOCALE_SDAYNAME1 + (i + 6) % 7), "");
        f.shortDayNames[i] = Info(LCTYPE(LOCALE_SABBREVDAYNAME1 + (i + 6) % 7), "");
    }
    return f;
}

} // namespace platform
