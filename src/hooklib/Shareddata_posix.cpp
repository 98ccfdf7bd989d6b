#include "hooklib/Shareddata.h"

// No window messages here: the fixed numbers stay.
uint32_t RegisterMessageName(const char*)
{
    return 0;
}
