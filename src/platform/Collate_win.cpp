#include "platform/Collate.h"

#include <windows.h>

namespace platform {

int CollateCompare(const char* a, int32_t lengthA, const char* b, int32_t lengthB)
{
    switch (CompareStringA(LOCALE_USER_DEFAULT, 0, a, lengthA, b, lengthB)) {
    case CSTR_LESS_THAN:
        return -1;
    case CSTR_GREATER_THAN:
        return 1;
    default: // equal, or the call failed: a failed comparison counts as equal
        return 0;
    }
}

} // namespace platform
