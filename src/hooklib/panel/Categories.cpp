#include "hooklib/panel/Categories.h"

#include "hooklib/panel/Panelform.h"

void BindCategoryHandlers(TfrmA*) {}
