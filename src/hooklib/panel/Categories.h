// The bookmark categories as the panel offers them: the category strip above the group bar with its
// menu (choose, create, rename, delete a category) and the export and import of bookmarks.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/Menus.h"

#include <cstdint>

class TfrmA;

// Binds the category strip's and the export and import commands' handlers.
void BindCategoryHandlers(TfrmA* panel);
