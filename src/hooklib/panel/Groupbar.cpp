#include "hooklib/panel/Groupbar.h"

#include "hooklib/panel/Panelform.h"

void BindGroupBarHandlers(TfrmA*) {}
