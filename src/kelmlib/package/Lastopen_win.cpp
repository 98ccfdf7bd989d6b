#include "kelmlib/package/Lastopen.h"

#include <windows.h>

int LastOpenControl::CompareNames(const AnsiString& a, const AnsiString& b)
{
    const int result =
        CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), a.Length(), b.c_str(), b.Length());
    // 0: the system could not compare them; the bytes decide then.
    return result == 0 ? (a < b ? -1 : b < a ? 1 : 0) : result - CSTR_EQUAL;
}
