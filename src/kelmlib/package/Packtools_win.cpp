/*
 * Answers the application's dialog owner window as the platform's handle type.
 */
#include "kelmlib/package/Packtools.h"

#include "classlib/win/Forms.h"

platform::WindowHandle PackToolsOwnerWindow()
{
    return platform::ToWindowHandle(reinterpret_cast<uintptr_t>(Application->DialogOwner()));
}
