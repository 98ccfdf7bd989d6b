// The screen's table of cursors: cursor numbers (TCursor) to cursor handles. The system cursors keep
// their class-library numbers (crArrow -2 and the other negative ones); positive numbers are free
// for a program's own cursors. An entry never set gives the arrow's handle.
#pragma once

#include "classlib/win/Controls.h"

#include <windows.h>

#include <mutex>

class TScreenCursors {
public:
    // The handle of that number; the arrow's for a number never set.
    HCURSOR Get(TCursor number) const;
    // Puts the handle at the number (a null handle gives the number back to the arrow). The table does
    // not own the handles: cursors loaded from resources are never destroyed.
    void Set(TCursor number, HCURSOR cursor);
    // Keeps other threads out of the table while held, so that a free number found stays free until
    // it is taken.
    std::unique_lock<std::recursive_mutex> Hold();
};

// The one table of the process; every thread reaches the same one.
TScreenCursors& ScreenCursors();

// The handle shown for a cursor number: the system's cursors, the drag cursor, a program's own from
// the table; null for crNone (no pointer).
HCURSOR CursorHandle(TCursor cursor);

// The screen cursor: while it is other than crDefault, every window of ours in the process shows it
// in its client area instead of its controls' cursors. One for the whole process, as the pointer is
// one. Setting it shows it at once on the calling thread; setting crDefault gives the window of the
// calling thread under the pointer its own cursor back at once.
void SetScreenCursor(TCursor cursor);
TCursor GetScreenCursor();
