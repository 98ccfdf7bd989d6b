// The recent folders and files as the panel offers them: the recents menu of the side buttons, the
// buttons' mouse handling and files dropped onto the two recent lists.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"
#include "classlib/win/Menus.h"

#include <cstdint>
#include <functional>

class TfrmA;
class vRecentCollection;

// Binds the side buttons' and the recent lists' handlers.
void BindRecentHandlers(TfrmA* panel);
