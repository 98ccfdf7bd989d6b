#include "hooklib/Dkcore.h"

vDKCore::vDKCore() {}

vDKCore::~vDKCore() {}
