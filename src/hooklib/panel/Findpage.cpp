#include "hooklib/panel/Findpage.h"

void BindFindHandlers(TfrmA*) {}

void HandleSearchMessage(TfrmA*, uintptr_t) {}
