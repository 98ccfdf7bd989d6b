#include "hooklib/Windowinfo.h"

#include "hooklib/Shareddata.h"

#include <windows.h>

#include <string>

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

// The executable of the window's process, as a full path; bound at run time, as older systems lack
// the functions.
WideString ProcessExecutable(uintptr_t window)
{
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(Handle(window), &processId) || !processId)
        return WideString();

    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = 0;
    using QueryImageName = BOOL(WINAPI*)(HANDLE, DWORD, LPWSTR, PDWORD);
    auto queryImageName = reinterpret_cast<QueryImageName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "QueryFullProcessImageNameW")));
    if (queryImageName) {
        // PROCESS_QUERY_LIMITED_INFORMATION reaches processes of higher integrity too.
        if (HANDLE process = OpenProcess(0x1000, FALSE, processId)) {
            DWORD size = MAX_PATH;
            if (queryImageName(process, 0, path, &size))
                length = size;
            CloseHandle(process);
        }
    }
    if (!length) {
        if (HMODULE psapi = LoadLibraryW(L"psapi.dll")) {
            using ModuleFileName = DWORD(WINAPI*)(HANDLE, HMODULE, LPWSTR, DWORD);
            auto moduleFileName = reinterpret_cast<ModuleFileName>(
                reinterpret_cast<void*>(GetProcAddress(psapi, "GetModuleFileNameExW")));
            HANDLE process = moduleFileName
                                 ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId)
                                 : nullptr;
            if (process) {
                length = moduleFileName(process, nullptr, path, MAX_PATH);
                CloseHandle(process);
            }
            FreeLibrary(psapi);
        }
    }
    if (length > MAX_PATH)
        length = MAX_PATH;
    return WideString(std::u16string(reinterpret_cast<const char16_t*>(path), length));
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
        exe = ProcessExecutable(window);
    }
};

} // namespace

WindowInfoSource& SystemWindowInfoSource()
{
    static SystemSource source;
    return source;
}
