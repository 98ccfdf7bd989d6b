/*
 * Picks the largest unit whose threshold the size reaches and divides in floating point, so 1536
 * gives 1.50 KB.
 */
#include "hooklib/Sizetext.h"

#include "classlib/core/SysUtils.h"

AnsiString FormatSizeText(int64_t size)
{
    constexpr int64_t kilo = 1024;
    constexpr int64_t mega = kilo * kilo;
    constexpr int64_t giga = mega * kilo;
    if (size < kilo)
        return Format("%d b", size);
    if (size < mega)
        return Format("%.2f KB", double(size) / double(kilo));
    if (size < giga)
        return Format("%.2f MB", double(size) / double(mega));
    return Format("%.2f GB", double(size) / double(giga));
}
