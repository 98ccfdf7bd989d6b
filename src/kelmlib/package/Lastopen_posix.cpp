#include "kelmlib/package/Lastopen.h"

#include "platform/Collate.h"

// The stand-in comparison orders by letter with case ignored, as the system's does with its
// ignore-case flag.
int LastOpenControl::CompareNames(const AnsiString& a, const AnsiString& b)
{
    return platform::CollateCompare(a.c_str(), a.Length(), b.c_str(), b.Length());
}
