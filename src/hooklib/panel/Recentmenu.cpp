#include "hooklib/panel/Recentmenu.h"

#include "hooklib/panel/Panelform.h"

void BindRecentHandlers(TfrmA*) {}
