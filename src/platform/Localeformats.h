// The user's number and date format settings, from which the class library's format globals start.
#pragma once

#include <string>

namespace platform {

struct LocaleFormats {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
    char dateSeparator = '/';
    char timeSeparator = ':';
    std::string shortDateFormat; // pictures in the class library's notation, with "/" and ":" for
    std::string longDateFormat;  // the separators
    std::string shortTimeFormat;
    std::string longTimeFormat;
    std::string timeAM;
    std::string timePM;
    std::string shortMonthNames[12]; // January first
    std::string longMonthNames[12];
    std::string shortDayNames[7]; // Sunday first
    std::string longDayNames[7];
};

// Windows: the user's settings, in the process's code page. Elsewhere fixed neutral settings, so
// that nothing depends on the host's locale.
LocaleFormats UserLocaleFormats();

} // namespace platform
