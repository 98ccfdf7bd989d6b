// qlvn_hookbench: what the launcher's call-window hooks cost every program on the desktop. A thread
// sends a message that no hook of ours looks at to its own window, many times, three ways: with no
// hook, with bare pass-through hooks of the same two kinds (benchhook.dll), and with the real launcher
// running. Hooks of these kinds run in the thread that receives a sent message, so each way times
// exactly what the hooks add to it.
//
// Usage: qlvn_hookbench [--messages N] [--rounds N] [--launcher PATH]
// The launcher is looked for in ..\program\ and beside the benchmark when no path is given.
#include "Barehooks_win.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Neither WM_NULL nor anything the hooks act on; the window answers it without DefWindowProc.
const UINT benchMessage = WM_USER + 100;
const int warmUpMessages = 1000;
// A cold Wine prefix makes the launcher's first start slow; a ready launcher needs well under a second.
const DWORD launcherReadyLimitMs = 20000;
const DWORD launcherStopLimitMs = 15000;

// The launcher's shared block (src/hooklib/Shareddata.h): the handles of its call-window return hook
// and call-window hook, both 0 until it has installed them. Read as any outside observer would.
const char sharedBlockName[] = "QLVN";
const size_t hookCallWndProcRetOffset = 276;
const size_t hookCallWndProcOffset = 280;

struct Options {
    int messages = 20000;
    int rounds = 5;
    std::string launcher;
};

struct Timing {
    double median = 0; // ns per message
    double best = 0;
};

LRESULT CALLBACK BenchWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == benchMessage)
        return LRESULT(wParam + 1);
    return DefWindowProcA(window, msg, wParam, lParam);
}

void Fail(const std::string& message)
{
    std::fprintf(stderr, "qlvn_hookbench: %s\n", message.c_str());
    std::fflush(stderr);
}

bool ParsePositive(const char* text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (!*text || *end || parsed <= 0 || parsed > 100000000)
        return false;
    value = int(parsed);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        if (name == "--messages") {
            if (!ParsePositive(value, options.messages))
                return false;
        } else if (name == "--rounds") {
            if (!ParsePositive(value, options.rounds))
                return false;
        } else if (name == "--launcher") {
            options.launcher = value;
        } else {
            return false;
        }
    }
    return true;
}

bool FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The build puts the benchmark in <build>\bench\ and the launcher in <build>\program\.
std::string FindLauncher(const Options& options)
{
    if (!options.launcher.empty())
        return FileExists(options.launcher) ? options.launcher : std::string();
    const std::string folder = OwnFolder();
    for (const char* candidate : {"..\\program\\qlvn.exe", "qlvn.exe"})
        if (FileExists(folder + candidate))
            return folder + candidate;
    return std::string();
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

double TimeRound(HWND window, int messages)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < messages; ++i)
        SendMessageA(window, benchMessage, WPARAM(i), 0);
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) / messages;
}

Timing Measure(HWND window, const Options& options)
{
    Pump();
    for (int i = 0; i < warmUpMessages; ++i)
        SendMessageA(window, benchMessage, WPARAM(i), 0);
    std::vector<double> rounds;
    for (int round = 0; round < options.rounds; ++round) {
        Pump();
        rounds.push_back(TimeRound(window, options.messages));
    }
    std::sort(rounds.begin(), rounds.end());
    const size_t n = rounds.size();
    Timing timing;
    timing.best = rounds.front();
    timing.median = n % 2 ? rounds[n / 2] : (rounds[n / 2 - 1] + rounds[n / 2]) / 2;
    return timing;
}

void PrintTiming(const char* way, const Timing& timing)
{
    std::printf("  %-34s %10.1f ns/message  (best round %.1f)\n", way, timing.median, timing.best);
    std::fflush(stdout);
}

struct MeasureJob {
    const Options* options = nullptr;
    Timing timing;
    bool measured = false;
    bool hookLibraryAfterFirst = false; // quillvane.dll mapped once the window has had a message
};

const char benchWindowClass[] = "QlvnHookBench";

DWORD WINAPI MeasureThread(void* parameter)
{
    try {
        auto& job = *static_cast<MeasureJob*>(parameter);
        // A plain top-level window, never shown: the hooks see a window like any program's.
        HWND window = CreateWindowExA(0, benchWindowClass, "Quillvane hook benchmark", WS_OVERLAPPEDWINDOW, 0,
                                      0, 200, 100, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!window)
            return 1;
        SendMessageA(window, benchMessage, 0, 0);
        job.hookLibraryAfterFirst = GetModuleHandleA("quillvane.dll") != nullptr;
        job.timing = Measure(window, *job.options);
        job.measured = true;
        DestroyWindow(window);
    } catch (...) {
    }
    return 0;
}

// Wine keeps in each thread which kinds of hook are set: a thread that has already looked does not see
// a global hook that another process sets later. So every way is timed in a new thread, started once
// its hooks are in place, like a program started after the launcher.
bool MeasureInNewThread(MeasureJob& job)
{
    HANDLE thread = CreateThread(nullptr, 0, MeasureThread, &job, 0, nullptr);
    if (!thread) {
        Fail("cannot start a measuring thread");
        return false;
    }
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    if (!job.measured)
        Fail("the measuring thread could not make its window");
    return job.measured;
}

bool MeasurePassThrough(const Options& options, Timing& timing)
{
    BareHooks hooks;
    std::string error;
    if (!hooks.Install(error)) {
        Fail(error);
        return false;
    }
    MeasureJob job;
    job.options = &options;
    const bool ok = MeasureInNewThread(job);
    timing = job.timing;
    return ok;
}

struct HookWords {
    bool blockFound = false;
    uint32_t callWndProcRet = 0;
    uint32_t callWndProc = 0;
};

// Reads the block and lets it go at once: a view left open here would keep the block alive after the
// launcher ends, and the next launcher refuses to set up over a block that still exists.
HookWords ReadHookWords()
{
    HookWords words;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, sharedBlockName);
    if (!mapping)
        return words;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, hookCallWndProcOffset + 4)) {
        const auto* bytes = static_cast<const unsigned char*>(view);
        words.blockFound = true;
        std::memcpy(&words.callWndProcRet, bytes + hookCallWndProcRetOffset, 4);
        std::memcpy(&words.callWndProc, bytes + hookCallWndProcOffset, 4);
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return words;
}

// Asks the launcher to close as a user would, so that it removes its hooks itself; ends it only when
// it does not.
bool StopLauncher(HANDLE process)
{
    const UINT terminateMessage = RegisterWindowMessageA("QLTerminateMessage");
    if (terminateMessage)
        PostMessageA(HWND_BROADCAST, terminateMessage, 0, 0);
    if (terminateMessage && WaitForSingleObject(process, launcherStopLimitMs) == WAIT_OBJECT_0)
        return true;
    Fail("the launcher did not end within " + std::to_string(launcherStopLimitMs / 1000) +
         " s of QLTerminateMessage; terminated");
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    return false;
}

bool WaitUntilReady(HANDLE process)
{
    const DWORD start = GetTickCount();
    HookWords words;
    for (;;) {
        words = ReadHookWords();
        if (words.callWndProcRet && words.callWndProc)
            return true;
        if (WaitForSingleObject(process, 50) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process, &code);
            Fail("the launcher ended (exit code " + std::to_string(code) + ") before it installed its hooks");
            return false;
        }
        if (GetTickCount() - start >= launcherReadyLimitMs)
            break;
    }
    const std::string limit = std::to_string(launcherReadyLimitMs / 1000);
    if (!words.blockFound)
        Fail("the launcher did not create the shared block QLVN within " + limit +
             " s: its hook library was not set up");
    else
        Fail("the launcher runs, but within " + limit +
             " s it installed no call-window hooks: the hook handles in the shared block QLVN (bytes 276 "
             "and 280) stayed 0. Does quillvane.dll export WndProcRET and WndProcPreview?");
    return false;
}

bool MeasureLauncher(const Options& options, Timing& timing)
{
    const std::string launcher = FindLauncher(options);
    if (launcher.empty()) {
        Fail("launcher not found " +
             (options.launcher.empty() ? std::string("in ..\\program\\ or beside the benchmark")
                                       : "at " + options.launcher) +
             "; give its path with --launcher");
        return false;
    }
    if (ReadHookWords().blockFound) {
        Fail("the shared block QLVN exists already: a launcher runs in this Wine prefix; stop it first");
        return false;
    }
    const bool loadedBefore = GetModuleHandleA("quillvane.dll") != nullptr;

    std::string commandLine = "\"" + launcher + "\"";
    std::string folder = launcher.substr(0, launcher.find_last_of("\\/") + 1);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(launcher.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        Fail("cannot start " + launcher + " (error " + std::to_string(GetLastError()) + ")");
        return false;
    }
    CloseHandle(info.hThread);

    bool ok = WaitUntilReady(info.hProcess);
    if (ok) {
        MeasureJob job;
        job.options = &options;
        ok = MeasureInNewThread(job);
        timing = job.timing;
        std::printf("  quillvane.dll in this process: %s before the window's first message, %s after it\n",
                    loadedBefore ? "loaded" : "not loaded",
                    job.hookLibraryAfterFirst ? "loaded" : "not loaded");
    }
    ok = StopLauncher(info.hProcess) && ok;
    CloseHandle(info.hProcess);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: qlvn_hookbench [--messages N] [--rounds N] [--launcher PATH]\n");
        return 2;
    }

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BenchWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = benchWindowClass;
    if (!RegisterClassA(&windowClass)) {
        Fail("cannot register the benchmark's window class");
        return 1;
    }

    std::printf("WM_USER+100 sent by a thread to its own window, %d messages a round, median of %d rounds:\n",
                options.messages, options.rounds);
    std::fflush(stdout);
    MeasureJob none;
    none.options = &options;
    if (!MeasureInNewThread(none))
        return 1;
    PrintTiming("(a) no hook", none.timing);
    Timing passThrough, launcher;
    const bool ok = MeasurePassThrough(options, passThrough);
    if (ok)
        PrintTiming("(b) pass-through hooks", passThrough);
    const bool launcherOk = MeasureLauncher(options, launcher);
    if (launcherOk)
        PrintTiming("(c) the launcher's hooks", launcher);

    if (ok)
        std::printf("  (b)/(a) = %.2f\n", passThrough.median / none.timing.median);
    if (ok && launcherOk)
        std::printf("  (c)/(b) = %.2f\n", launcher.median / passThrough.median);
    std::fflush(stdout);
    return ok && launcherOk ? 0 : 1;
}
