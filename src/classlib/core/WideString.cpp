/*
 * Converts through the platform's code page helper and gives checked element access, mapping index
 * 1 to s_[0], so an empty string rejects every index.
 */
#include "classlib/core/WideString.h"

#include "classlib/core/AnsiString.h"
#include "platform/Codepage.h"

#include <stdexcept>

WideString::WideString(const AnsiString& a) : s_(platform::AnsiToWide(a.str())) {}

char16_t& WideString::operator[](int index)
{
    if (index < 1 || index > Length())
        throw std::out_of_range("WideString index out of range");
    return s_[size_t(index - 1)];
}

char16_t WideString::operator[](int index) const
{
    if (index < 1 || index > Length())
        throw std::out_of_range("WideString index out of range");
    return s_[size_t(index - 1)];
}
