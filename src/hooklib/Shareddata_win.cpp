#include "hooklib/Shareddata.h"

#include "hooklib/Recognition.h"

#include <windows.h>

bool SystemWindowIsDialog(BlockWindow window)
{
    HWND handle = reinterpret_cast<HWND>(uintptr_t(window));
    if (!window || !IsWindow(handle))
        return false;
    // Asked of the system itself, whatever window tree the hooks use: another process may have
    // written any live window into the slot (a launcher's or a tool window), and one that no dialog
    // class carries never had a panel.
    char name[256] = {};
    if (!GetClassNameA(handle, name, sizeof name))
        return IsWindow(handle) != FALSE; // gone meanwhile, or kept when its class cannot be read
    return IsDialogClassName(name) || IsExplorerClassName(name);
}

uint32_t RegisterMessageName(const char* name)
{
    return name ? RegisterWindowMessageA(name) : 0;
}
