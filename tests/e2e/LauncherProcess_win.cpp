/*
 * Runs the real launcher as a separate process for the tests and watches it through its shared
 * block, process handle and windows. LauncherEnvironment::SetUp starts it and polls the block
 * until LauncherReady holds; TearDown stops it if it still runs and releases what SetUp acquired.
 * The process handles and the mapped view sit in the RunContext from Context(), which the tests
 * use between those two calls. The hook probe spans two processes: ProbeHookLibrary starts the
 * helper, and RunHookProbe's exit code is its answer.
 */
#include "LauncherProcess_win.h"

#include "DebugOutput_win.h"
#include "E2eRun_win.h"
#include "HelperProcess_win.h"

#include "launcher/Launcher.h"
#include "support/StartProcess_win.h"

#include <shlobj.h>

#include <filesystem>

namespace e2e {

namespace {

// The zero timeout makes the wait a poll. A null handle counts as not running, which TearDown
// relies on when SetUp failed before the start.
bool StillRunning(HANDLE process)
{
    return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// Meaningful only once the process has ended: until then Windows reports STILL_ACTIVE (259).
DWORD ExitCodeOf(HANDLE process)
{
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

LRESULT CALLBACK PassingHook(int code, WPARAM wParam, LPARAM lParam)
{
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Each search resumes after the child found last. A null parent searches the top-level windows,
// and hidden icons are left out.
int CountIconsIn(HWND parent)
{
    int count = 0;
    for (HWND child = FindWindowExW(parent, nullptr, L"__winex11_tray_icon", nullptr); child;
         child = FindWindowExW(parent, child, L"__winex11_tray_icon", nullptr))
        if (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)
            ++count;
    return count;
}

} // namespace

void SeeGlobalHooksOnThisThread()
{
    // Setting and removing the hook is the whole effect; no message has to pass through it. The
    // thread id limits it to this thread, so no module handle is needed.
    if (HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, PassingHook, nullptr, GetCurrentThreadId()))
        UnhookWindowsHookEx(hook);
}

bool StartLauncher(PROCESS_INFORMATION& process, std::string& error)
{
    const std::wstring folder = Context().programFolder;
    // Quoted in the command line below, so that a folder with spaces stays one argument.
    const std::wstring path = folder + L"\\qlvn.exe";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (testsupport::StartProcess(path.c_str(), L"\"" + path + L"\"", 0, folder.c_str(), startup, process))
        return true;
    error = "CreateProcess(" + Narrow(path) + ") failed with error " + std::to_string(GetLastError());
    return false;
}

bool AwaitProcessEnd(PROCESS_INFORMATION& process, DWORD& exitCode)
{
    const bool ended = WaitForProcessEnd(process.hProcess, processEndBound);
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    // The code must be read before the handle closes. Clearing the structure afterwards keeps a
    // caller from closing the same handles again.
    exitCode = ExitCodeOf(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    process = PROCESS_INFORMATION{};
    return ended;
}

bool LauncherReady(const SharedBlock& block)
{
    return block.launcherWindow && block.hookKeyboardLL && block.hookMouseLL && block.hookCallWndProcRet &&
           block.hookCallWndProc;
}

bool OpenBlock(HANDLE& mapping, const SharedBlock*& block)
{
    // Releases what the arguments held, so they must be null or come from an earlier call. The
    // caller owns the new pair and gives it back through CloseBlock.
    CloseBlock(mapping, block);
    mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, sharedBlockName);
    if (!mapping)
        return false;
    block = static_cast<const SharedBlock*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(SharedBlock)));
    if (!block) {
        // Without a view the mapping goes too: the two are either both set or both null.
        CloseHandle(mapping);
        mapping = nullptr;
    }
    return block != nullptr;
}

void CloseBlock(HANDLE& mapping, const SharedBlock*& block)
{
    if (block)
        UnmapViewOfFile(block);
    if (mapping)
        CloseHandle(mapping);
    block = nullptr;
    mapping = nullptr;
}

// The handle closes at once, so the check itself does not keep the block alive. A mapping this
// program still holds from OpenBlock does count, even after the launcher has ended.
bool BlockExists()
{
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, sharedBlockName);
    if (mapping)
        CloseHandle(mapping);
    return mapping != nullptr;
}

void PostTerminateMessage()
{
    // Registering the same string gives the same number in every process, so the launcher
    // recognises it. Posting does not wait; callers wait for the process end themselves.
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLTerminateMessage"), 0, 0);
}

void ExpectCleanExit(HANDLE process)
{
    const DWORD code = ExitCodeOf(process);
    EXPECT_EQ(code, 0u)
        << "exit code of the launcher"
        << (code == DWORD(exitCodeEntryCatches)
                ? ": an entry guard in its process caught an exception (its report is printed above as "
                  "the debug output of process " +
                      std::to_string(GetProcessId(process)) + ")"
                : "");
}

void ExpectNothingCaughtByLibraryHere()
{
    // Looks the library up without loading it or adding a reference.
    HMODULE library = GetModuleHandleW(L"quillvane.dll");
    if (!library)
        return;
    const FARPROC read = GetProcAddress(library, libraryCatchCountName);
    ASSERT_NE(read, nullptr) << "quillvane.dll exports no " << libraryCatchCountName;
    // The step through void (*)() avoids the compiler's warning about casting between unlike
    // function types.
    const uint32_t caught = reinterpret_cast<uint32_t (*)()>(reinterpret_cast<void (*)()>(read))();
    EXPECT_EQ(caught, 0u) << "exceptions the entry guards of quillvane.dll caught in this program (their "
                             "reports are printed above as the debug output of process "
                          << GetCurrentProcessId() << ")";
}

int CountTrayIcons()
{
    // Top-level icons first, then those inside each standalone tray: one docked icon and a tray
    // with two visible ones give 3.
    int count = CountIconsIn(nullptr);
    for (HWND tray = FindWindowExW(nullptr, nullptr, L"__winex11_standalone_tray", nullptr); tray;
         tray = FindWindowExW(nullptr, tray, L"__winex11_standalone_tray", nullptr))
        count += CountIconsIn(tray);
    return count;
}

int RunHookProbe()
{
    HWND window = MakePlainWindow(L"E2eHookProbe", DefWindowProcW, L"probe", WS_POPUP);
    if (!window)
        return 2;
    // Hooks run inside the sends themselves: once they return, a hook would have loaded the library.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SendMessageW(window, WM_NULL, 0, 0);
    const bool reached = GetModuleHandleW(L"quillvane.dll") != nullptr;
    DestroyWindow(window);
    return reached ? probeReached : 0;
}

int ProbeHookLibrary(std::string& error)
{
    HelperProcess probe;
    if (!probe.Start(Wide(probeArgument), error))
        return -1;
    DWORD code = 0;
    const bool ended = probe.AwaitEnd(code);
    // Exit code 0 becomes 0 and probeReached (17) becomes 1. Any other code, such as 2 when the
    // probe got no window, is an error and not an answer.
    if (ended && (code == 0 || code == DWORD(probeReached)))
        return code == 0 ? 0 : 1;
    error = ended ? "the probe failed with exit code " + std::to_string(code)
                  : std::string("the probe did not end");
    return -1;
}

void LauncherEnvironment::SetUp()
{
    RunContext& run = Context();
    const std::wstring data = ProductDataFolder();
    ASSERT_FALSE(data.empty()) << "the application-data folder of the Wine prefix is unknown";
    std::error_code failure;
    // The error code overload does not throw, and a folder that is already absent is no failure.
    // The attribute check below decides.
    std::filesystem::remove_all(std::filesystem::path(data), failure);
    ASSERT_EQ(GetFileAttributesW(data.c_str()), INVALID_FILE_ATTRIBUTES)
        << "could not remove " << Narrow(data) << " left by an earlier run: " << failure.message();
    // A first run opens the tutorial page in the user's web browser; a bookmarks folder marks the
    // run as a later one. The settings and template files still start from nothing.
    SHCreateDirectoryExW(nullptr, (data + L"\\cfg\\bookmarks").c_str(), nullptr);

    // Must precede the start: a block already there would belong to another launcher, and
    // readiness would be read from it.
    ASSERT_FALSE(BlockExists()) << "another launcher already runs in this Wine prefix";
    // What the launcher reports while it starts reaches the run's output.
    DebugOutputMonitor debugOutput;
    std::string error;
    ASSERT_TRUE(StartLauncher(run.launcher, error)) << error;

    // The block appears some time after the start, so each poll tries to open it until it exists.
    // A launcher that dies also ends the wait, hence the check that it still runs comes before the
    // one on settled.
    const bool settled = WaitFor(
        [&run] {
            if (!run.block)
                OpenBlock(run.mapping, run.block);
            return (run.block && LauncherReady(*run.block)) || !StillRunning(run.launcher.hProcess);
        },
        launcherReadyBound);
    ASSERT_TRUE(StillRunning(run.launcher.hProcess))
        << "the launcher ended with code " << ExitCodeOf(run.launcher.hProcess) << " before it was ready"
        << (ExitCodeOf(run.launcher.hProcess) == DWORD(exitCodeEntryCatches)
                ? ": an entry guard in its process caught an exception; its report is printed above as the "
                  "debug output of process " +
                      std::to_string(run.launcher.dwProcessId)
                : std::string());
    ASSERT_TRUE(settled) << "the launcher was not ready within " << launcherReadyBound / 1000 << " s: "
                         << (run.block
                                 ? "its block has launcherWindow " +
                                       std::to_string(run.block->launcherWindow) + " and hook handles " +
                                       std::to_string(run.block->hookKeyboardLL) + ", " +
                                       std::to_string(run.block->hookMouseLL) + ", " +
                                       std::to_string(run.block->hookCallWndProcRet) + ", " +
                                       std::to_string(run.block->hookCallWndProc)
                                 : std::string("its block \"QLVN\" does not exist"))
                         << "; its windows:" << DescribeProcessWindows(run.launcher.dwProcessId);
    // Only useful now that the wait has shown the hooks in place.
    SeeGlobalHooksOnThisThread();
}

void LauncherEnvironment::TearDown()
{
    RunContext& run = Context();
    // What the launcher reports while it stops reaches the run's output.
    DebugOutputMonitor debugOutput;
    if (StillRunning(run.launcher.hProcess)) {
        // The tests stopped early; the launcher must not outlive the run, or Wine waits for it.
        PostTerminateMessage();
        if (WaitForProcessEnd(run.launcher.hProcess, processEndBound)) {
            ExpectCleanExit(run.launcher.hProcess);
        } else {
            // A non-fatal failure, so the kill and the cleanup below still happen.
            ADD_FAILURE() << "the launcher did not end within " << processEndBound / 1000
                          << " s of the terminate message; killed";
            TerminateProcess(run.launcher.hProcess, 1);
        }
    }
    ExpectNothingCaughtByLibraryHere();
    CloseBlock(run.mapping, run.block);
    // Either handle may be null here, when SetUp stopped before the launcher started.
    if (run.launcher.hProcess)
        CloseHandle(run.launcher.hProcess);
    if (run.launcher.hThread)
        CloseHandle(run.launcher.hThread);
    run.launcher = PROCESS_INFORMATION{};
}

} // namespace e2e
