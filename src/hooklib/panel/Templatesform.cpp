#include "hooklib/panel/Templatesform.h"

#include "hooklib/Dispatch_win.h"

void ShowDialogTemplatesWindow() {}

void DestroyDialogTemplatesWindow() {}
