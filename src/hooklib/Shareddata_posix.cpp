#include "hooklib/Shareddata.h"

// No windows here: a slot's window is taken to exist.
bool SystemWindowIsDialog(BlockWindow)
{
    return true;
}

// No window messages here: the fixed numbers stay.
uint32_t RegisterMessageName(const char*)
{
    return 0;
}
