#include "hooklib/panel/Settingsform.h"

#include "hooklib/Dispatch_win.h"

void ShowSettingsWindow() {}

void DestroySettingsWindow() {}
