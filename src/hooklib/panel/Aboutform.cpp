#include "hooklib/panel/Aboutform.h"

#include "hooklib/Dispatch_win.h"

void ShowAboutWindow() {}

void DestroyAboutWindow() {}
