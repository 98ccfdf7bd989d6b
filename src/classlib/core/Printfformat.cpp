/*
 * Walks a printf format once and refuses it at the first conversion outside the caller's limits,
 * without formatting anything.
 */
#include "classlib/core/Printfformat.h"

#include <cstring>

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads a decimal field; false when it is longer than maxFormatField allows.
bool BoundedField(const char*& f)
{
    int value = 0;
    while (IsDigit(*f)) {
        // Testing after each digit keeps value at 5129 or less, so it cannot overflow.
        value = value * 10 + (*f++ - '0');
        if (value > maxFormatField)
            return false;
    }
    return true;
}

} // namespace

bool IsSafePrintfFormat(const char* f, const char* conversions, int maxConversions)
{
    if (!f || !conversions)
        return false;
    int found = 0;
    while (*f) {
        if (*f++ != '%')
            continue;
        if (*f == '%') {
            ++f;
            continue;
        }
        while (*f && std::strchr("-+ #0", *f))
            ++f;
        if (!BoundedField(f))
            return false;
        if (*f == '.') {
            ++f;
            if (!BoundedField(f))
                return false;
        }
        // The end is tested first because strchr would find the terminating null; "n" is refused
        // even if conversions lists it.
        if (!*f || *f == 'n' || !std::strchr(conversions, *f))
            return false;
        ++f;
        if (++found > maxConversions)
            return false;
    }
    return true;
}
