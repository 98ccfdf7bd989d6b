#include "hooklib/panel/Panellists.h"

#include "hooklib/panel/Panelform.h"

void BindListHandlers(TfrmA*) {}
