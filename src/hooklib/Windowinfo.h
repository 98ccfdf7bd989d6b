// What record lookup needs to know of a window: its title, as the launcher reads it for every
// process, and the executable of the process that owns it. The system's source asks Windows; tests
// put their own in its place.
#pragma once

#include "platform/Seam.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>

class WindowInfoSource {
public:
    virtual ~WindowInfoSource() = default;
    // title: the launcher's answer to CmdQueryTitle (at most 255 characters); exe: what the
    // executable lookup (GetWindowExeNameW) gives for the window's process (a base name or a full
    // path). Both are left empty when they cannot be had (no shared block, no such window, a
    // process that cannot be opened).
    virtual void GetTitleAndExe(uintptr_t window, AnsiString& title, WideString& exe) = 0;
};

// The system's source: on Windows the launcher's title answer through the shared block and the
// process's executable; elsewhere there are no windows and both texts stay empty.
WindowInfoSource& SystemWindowInfoSource();

// The source in use: the system's, or what a test put in with platform::SeamOverride.
extern platform::Seam<WindowInfoSource> WindowInfoSeam;

// The window's title (at most 255 characters) and executable text through the source in use.
void GetWindowTitleAndExe(AnsiString& title, WideString& exe, uintptr_t window);
