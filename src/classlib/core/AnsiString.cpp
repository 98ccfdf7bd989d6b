/*
 * Members of the single-byte string that work on the one std::string it holds. Every concatenation
 * ends in operator+=, and sprintf only wraps vprintf, so each behaviour has one place to change.
 */
#include "classlib/core/AnsiString.h"

#include "classlib/core/WideString.h"
#include "platform/Codepage.h"

#include <cstdio>
#include <stdexcept>

AnsiString::AnsiString(const WideString& w) : s_(platform::WideToAnsi(w.str())) {}

char& AnsiString::operator[](int index)
{
    if (index < 1 || index > Length())
        throw std::out_of_range("AnsiString index out of range");
    return s_[size_t(index - 1)];
}

char AnsiString::operator[](int index) const
{
    if (index < 1 || index > Length())
        throw std::out_of_range("AnsiString index out of range");
    return s_[size_t(index - 1)];
}

AnsiString& AnsiString::SetLength(int length)
{
    s_.resize(length > 0 ? size_t(length) : 0);
    return *this;
}

AnsiString& AnsiString::operator+=(const AnsiString& other)
{
    s_ += other.s_;
    return *this;
}

AnsiString AnsiString::operator+(const AnsiString& other) const
{
    AnsiString r(*this);
    r += other;
    return r;
}

AnsiString operator+(const char* a, const AnsiString& b)
{
    return AnsiString(a) + b;
}

int AnsiString::vprintf(const char* format, va_list args)
{
    // Measure first, then write into a buffer of exactly that size.
    va_list measure;
    // Measuring uses up the argument list it is given, so it runs on a copy and args stays fresh
    // for the second pass.
    va_copy(measure, args);
    int n = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (n < 0) {
        s_.clear();
        return n;
    }
    // One byte more for the terminator: "abc" gives n = 3 and a buffer of 4, cut back to 3 below.
    // s_ is untouched until the swap, so an argument may point into this string's own text.
    std::string out(size_t(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(size_t(n));
    s_.swap(out);
    return n;
}

AnsiString& AnsiString::sprintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    return *this;
}
