#include "kelmlib/package/Packtools.h"

// There are no windows to own the shell's questions.
platform::WindowHandle PackToolsOwnerWindow()
{
    return platform::WindowHandle::none;
}
