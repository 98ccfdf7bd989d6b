// The panel's find page: a search for files below the dialog's folder in a thread of its own, its
// results in the found list, and the drive menu of the side bar.
#pragma once

#include "classlib/win/Controls.h"

#include <cstdint>

class TfrmA;

// Binds the find page's, the find button's and the drive button's handlers.
void BindFindHandlers(TfrmA* panel);
// UM_COMMAND from the panel's find thread (CmdSearchProgress, CmdSearchFinished).
void HandleSearchMessage(TfrmA* panel, uintptr_t command);
