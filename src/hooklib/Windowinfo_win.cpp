#include "hooklib/Windowinfo.h"

#include "hooklib/Exename.h"
#include "hooklib/Shareddata.h"

#include <windows.h>

namespace {

HWND Handle(uintptr_t window)
{
    return reinterpret_cast<HWND>(uintptr_t(window));
}

// The title as the launcher reads it: asked with CmdQueryTitle, answered in textAnswer. In the
// launcher process the request reaches its own window procedure directly.
AnsiString LauncherTitleAnswer(SharedBlock& block, uintptr_t window)
{
    HWND launcher = Handle(block.launcherWindow);
    if (!launcher || !IsWindow(launcher))
        return AnsiString();
    SendMessageA(launcher, UM_COMMAND, CmdQueryTitle, LPARAM(uintptr_t(window)));
    return GetBlockText(block.textAnswer);
}

class SystemSource : public WindowInfoSource {
public:
    void GetTitleAndExe(uintptr_t window, AnsiString& title, WideString& exe) override
    {
        title = AnsiString();
        exe = WideString();
        // Without the block the launcher cannot be asked, and the lookup gives nothing at all.
        TMappedMemory block(TMappedMemory::mmOpen);
        if (!block.view)
            return;
        title = LauncherTitleAnswer(*block.view, window);
        exe = GetWindowExeNameW(window);
    }
};

} // namespace

WindowInfoSource& SystemWindowInfoSource()
{
    static SystemSource source;
    return source;
}
