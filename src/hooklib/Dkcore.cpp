#include "hooklib/Dkcore.h"

vDKCore::vDKCore()
{
    // The application lists keep every program the user named: a limit would silently give an
    // excluded program the panel back (or take it from an allowed one) as the list grows.
    blAppL.limit = -1;
    whAppL.limit = -1;
}

vDKCore::~vDKCore() {}
