#include "hooklib/panel/Panelmenu.h"

#include "hooklib/Dispatch_win.h"

void BindPanelMenuHandlers(TfrmA*) {}

void DoHelp() {}
