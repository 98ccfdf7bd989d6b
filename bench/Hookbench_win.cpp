// qlvn_hookbench: what the launcher's call-window hooks cost every program on the desktop, per message.
// The messages are a real mix: at the start the benchmark shows an Open dialog (with a hook procedure
// of its own, as many programs give one, so that the dialog sends the file dialog's notifications),
// selects the first file of its list and cancels it, and records every message sent to the dialog's
// windows on the way, from the call to its return. That mix, which holds messages the hooks act on
// (window creation, the dialog's WM_INITDIALOG, a window shown, an activation, the file dialog's
// notifications) among the many they let pass, is then sent again and again by a thread to a plain
// window of its own, three ways: with no hook, with bare pass-through hooks of the same two kinds
// (benchhook.dll), and with the real launcher running. Hooks of these kinds run in the thread that
// receives a sent message, so each way times exactly what the hooks add to it. The window is not a
// dialog: the acts that belong to a dialog's life (the attach and its round trips to the launcher)
// happen once per dialog, and the panel benchmark times them.
//
// The targets are on (c)/(b), the launcher's hooks against the bare ones, over the whole mix and over
// its messages the hooks act on alone. Under Wine both ways are mostly wineserver round trips (the
// hook calls and their CallNextHookEx), about six a message. On a loaded machine (load 15 to 37 on 8
// cores) the whole mix gave 0.91 to 1.09 in clean runs, and 1.01 to 1.22 with one more server call put
// into the return hook for every message: its target, 1.25, stays clear of the noise and is crossed
// by two more round trips a message; the acted-on messages' target, 1.5, by about three more for each
// of them (an ask of the launcher costs more).
//
// Usage: qlvn_hookbench [--messages N] [--rounds N] [--launcher PATH]
// The launcher is looked for in ..\program\ and beside the benchmark when no path is given.
// Exit code: 0 when the target is met, 3 when it is not, 1 when a way could not be measured.
#include "Barehooks_win.h"
#include "hooklib/Shareddata.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The launcher's hooks against the bare ones, per message; see the note above.
const double targetRatio = 1.25;
const double targetActedRatio = 1.5;
const int warmUpReplays = 2;
// A cold Wine prefix makes the launcher's first start slow; a ready launcher needs well under a second.
const DWORD launcherReadyLimitMs = 20000;
const DWORD launcherStopLimitMs = 15000;
// The recorded dialog never takes this long; one that does is cancelled.
const DWORD recordLimitMs = 30000;
const int exitTargetMissed = 3;

struct Options {
    int messages = 10000;
    int rounds = 8;
    std::string launcher;
};

// The rounds of one way, in ns per message.
struct Timing {
    std::vector<double> rounds;
    double Median() const
    {
        std::vector<double> sorted = rounds;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n == 0 ? 0 : n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    double Best() const { return rounds.empty() ? 0 : *std::min_element(rounds.begin(), rounds.end()); }
};

// One message of the mix: what the hooks read of it. wParam is kept where a hook reads it (a window
// shown or hidden, activated or not) and 0 elsewhere; lParam is only read for WM_NOTIFY, whose code
// is kept.
struct MixMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    UINT notifyCode = 0;
};

bool HookReadsWParam(UINT message)
{
    return message == WM_SHOWWINDOW || message == WM_ACTIVATE;
}

// Whether the launcher's hooks act on the message or let it pass at their first comparisons (as
// src/hooklib/Hookprocs_win.cpp decides it for a message sent within the process).
bool HooksActOn(const MixMessage& m)
{
    switch (m.message) {
    case WM_SHOWWINDOW:
        return m.wParam != 0;
    case WM_ACTIVATE:
        return LOWORD(m.wParam) == WA_ACTIVE;
    case WM_CREATE:
    case WM_INITDIALOG:
        return true;
    case WM_NOTIFY:
        return m.notifyCode == UINT(CDN_SELCHANGE) || m.notifyCode == UINT(CDN_FOLDERCHANGE) ||
               m.notifyCode == UINT(CDN_FILEOK);
    default:
        return false;
    }
}

// What a replayed message points to: a valid structure for every message whose lParam Wine or a hook
// may read, zeroed memory for the rest. The window's procedure answers every message with 0 and
// reads none of it.
struct ReplayArguments {
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW dialog = {};
    OFNOTIFYW notify = {};
    CREATESTRUCTW create = {};
    WINDOWPOS position = {};
    NCCALCSIZE_PARAMS sizes = {};
    alignas(16) unsigned char zeroes[4096] = {};

    ReplayArguments(HWND window, const wchar_t* className)
    {
        dialog.lStructSize = sizeof dialog;
        dialog.lpstrFile = file;
        dialog.nMaxFile = MAX_PATH;
        notify.hdr.hwndFrom = window;
        notify.lpOFN = &dialog;
        create.lpszClass = className;
        create.lpszName = L"";
        create.cx = 200;
        create.cy = 100;
        sizes.lppos = &position;
    }
    LPARAM For(const MixMessage& m)
    {
        switch (m.message) {
        case WM_NOTIFY:
            notify.hdr.code = m.notifyCode;
            return LPARAM(&notify);
        case WM_CREATE:
        case WM_NCCREATE:
            return LPARAM(&create);
        case WM_NCCALCSIZE:
            return LPARAM(&sizes);
        default:
            return LPARAM(zeroes);
        }
    }
};

const wchar_t benchWindowClass[] = L"QlvnHookBench";
// Set while the measuring thread sends the mix; read by the window's procedure.
thread_local bool replaying = false;

LRESULT CALLBACK BenchWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The replayed mix only: the window exists to receive it and does nothing with it.
    if (replaying)
        return 0;
    return DefWindowProcW(window, msg, wParam, lParam);
}

void Fail(const std::string& message)
{
    std::fprintf(stderr, "qlvn_hookbench: %s\n", message.c_str());
    std::fflush(stderr);
}

// --- Recording the mix ---

struct Recording {
    std::vector<MixMessage> mix;
    bool done = false;
};
thread_local Recording* recording = nullptr;

const UINT selectAndCancel = WM_APP + 1;

LRESULT CALLBACK RecordHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && recording && !recording->done) {
        const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        // Wine's own messages (above 0x7FFFFFFF) do things when sent; no hook of a program sees them.
        if (sent.message < 0x80000000u) {
            MixMessage m;
            m.message = sent.message;
            m.wParam = HookReadsWParam(sent.message) ? sent.wParam : 0;
            if (sent.message == WM_NOTIFY && sent.lParam)
                m.notifyCode = reinterpret_cast<const NMHDR*>(sent.lParam)->code;
            recording->mix.push_back(m);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The hook procedure of the recorded dialog (its child dialog, which receives the notifications):
// once the dialog is up, it selects the first file of the list, as a user's click would, and cancels.
UINT_PTR CALLBACK DialogHookProc(HWND child, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(CDN_INITDONE)) {
        PostMessageW(child, selectAndCancel, 0, 0);
    } else if (msg == selectAndCancel) {
        HWND dialog = GetParent(child);
        if (HWND view = FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr))
            if (HWND list = FindWindowExW(view, nullptr, WC_LISTVIEWW, nullptr)) {
                LVITEMW item = {};
                item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
                item.state = LVIS_SELECTED | LVIS_FOCUSED;
                SendMessageW(list, LVM_SETITEMSTATE, 0, LPARAM(&item));
            }
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return 0;
}

DWORD WINAPI RecordThread(void* parameter)
{
    auto& rec = *static_cast<Recording*>(parameter);
    recording = &rec;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordHook, nullptr, GetCurrentThreadId());
    if (!hook)
        return 1;
    // The benchmark's own folder: a list with files in it.
    wchar_t own[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring initial(own, length < MAX_PATH ? length : 0);
    initial.erase(initial.find_last_of(L"\\/") + 1);
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW info = {};
    info.lStructSize = sizeof info;
    info.lpstrFilter = L"All files\0*.*\0";
    info.lpstrFile = file;
    info.nMaxFile = MAX_PATH;
    info.lpstrInitialDir = initial.c_str();
    info.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_FILEMUSTEXIST;
    info.lpfnHook = DialogHookProc;
    GetOpenFileNameW(&info);
    rec.done = true;
    UnhookWindowsHookEx(hook);
    recording = nullptr;
    return 0;
}

BOOL CALLBACK CancelDialogsOfThread(HWND window, LPARAM)
{
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
}

bool RecordMix(std::vector<MixMessage>& mix)
{
    Recording rec;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RecordThread, &rec, 0, &id);
    if (!thread) {
        Fail("cannot start the recording thread");
        return false;
    }
    if (WaitForSingleObject(thread, recordLimitMs) != WAIT_OBJECT_0) {
        EnumThreadWindows(id, CancelDialogsOfThread, 0);
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        Fail("the recorded Open dialog did not end within " + std::to_string(recordLimitMs / 1000) + " s");
        return false;
    }
    CloseHandle(thread);
    mix = std::move(rec.mix);
    if (mix.empty())
        Fail("no message of the Open dialog was recorded");
    return !mix.empty();
}

void PrintMix(const std::vector<MixMessage>& mix)
{
    size_t acted = 0, created = 0, initDialog = 0, shown = 0, activated = 0, notified = 0, notifies = 0;
    for (const MixMessage& m : mix) {
        notifies += m.message == WM_NOTIFY;
        if (!HooksActOn(m))
            continue;
        ++acted;
        created += m.message == WM_CREATE;
        initDialog += m.message == WM_INITDIALOG;
        shown += m.message == WM_SHOWWINDOW;
        activated += m.message == WM_ACTIVATE;
        notified += m.message == WM_NOTIFY;
    }
    std::printf(
        "The mix: the %zu messages sent to the windows of an Open dialog from its call to its return "
        "(a file selected, then Cancel);\n  the hooks act on %zu of them (WM_CREATE %zu, WM_INITDIALOG "
        "%zu, WM_SHOWWINDOW shown %zu, WM_ACTIVATE active %zu, the file dialog's WM_NOTIFY %zu of "
        "%zu WM_NOTIFY) and let %zu pass.\n",
        mix.size(), acted, created, initDialog, shown, activated, notified, notifies, mix.size() - acted);
    std::fflush(stdout);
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
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

void Replay(HWND window, const std::vector<MixMessage>& mix, ReplayArguments& arguments)
{
    for (const MixMessage& m : mix)
        SendMessageW(window, m.message, m.wParam, arguments.For(m));
}

// Nanoseconds per message over replays of the whole mix.
double TimeRound(HWND window, const std::vector<MixMessage>& mix, ReplayArguments& arguments, int replays)
{
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < replays; ++i)
        Replay(window, mix, arguments);
    QueryPerformanceCounter(&end);
    return double(end.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) /
           (double(replays) * double(mix.size()));
}

// The mix, and its messages that the hooks act on alone: a slower road for those is diluted in the
// whole mix.
struct Mixes {
    std::vector<MixMessage> whole;
    std::vector<MixMessage> acted;
};

// The rounds of one way for each of the two.
struct Way {
    Timing whole;
    Timing acted;
};

int Replays(const std::vector<MixMessage>& mix, int messages)
{
    return std::max(1, int((size_t(messages) + mix.size() - 1) / mix.size()));
}

// Rounds of the whole mix and of the acted-on messages in turn.
void Measure(HWND window, const Mixes& mixes, const Options& options, Way& way)
{
    ReplayArguments arguments(window, benchWindowClass);
    Pump();
    replaying = true;
    for (int i = 0; i < warmUpReplays; ++i)
        Replay(window, mixes.whole, arguments);
    for (int round = 0; round < options.rounds; ++round) {
        replaying = false;
        Pump();
        replaying = true;
        way.whole.rounds.push_back(
            TimeRound(window, mixes.whole, arguments, Replays(mixes.whole, options.messages)));
        way.acted.rounds.push_back(
            TimeRound(window, mixes.acted, arguments, Replays(mixes.acted, options.messages)));
    }
    replaying = false;
}

void PrintWay(const char* name, const Way& way)
{
    std::printf("  %-28s %12.1f (best %.1f) %12.1f (best %.1f)\n", name, way.whole.Median(), way.whole.Best(),
                way.acted.Median(), way.acted.Best());
    std::fflush(stdout);
}

struct MeasureJob {
    const Options* options = nullptr;
    const Mixes* mixes = nullptr;
    Way* way = nullptr; // the way's rounds, to which this thread's are added
    bool measured = false;
    bool hookLibraryAfterFirst = false; // quillvane.dll mapped once the window has had a message
};

DWORD WINAPI MeasureThread(void* parameter)
{
    try {
        auto& job = *static_cast<MeasureJob*>(parameter);
        // A plain top-level window, never shown: the hooks see a window like any program's.
        HWND window = CreateWindowExW(0, benchWindowClass, L"Quillvane hook benchmark", WS_OVERLAPPEDWINDOW,
                                      0, 0, 200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window)
            return 1;
        SendMessageW(window, WM_NULL, 0, 0);
        job.hookLibraryAfterFirst = GetModuleHandleA("quillvane.dll") != nullptr;
        Measure(window, *job.mixes, *job.options, *job.way);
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

bool MeasurePassThrough(const Options& options, const Mixes& mixes, Way& way)
{
    BareHooks hooks;
    std::string error;
    if (!hooks.Install(error)) {
        Fail(error);
        return false;
    }
    MeasureJob job;
    job.options = &options;
    job.mixes = &mixes;
    job.way = &way;
    return MeasureInNewThread(job);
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
    if (const auto* block = static_cast<const SharedBlock*>(
            MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(SharedBlock)))) {
        words.blockFound = true;
        words.callWndProcRet = block->hookCallWndProcRet;
        words.callWndProc = block->hookCallWndProc;
        UnmapViewOfFile(block);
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

bool MeasureLauncher(const Options& options, const Mixes& mixes, Way& way)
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
        job.mixes = &mixes;
        job.way = &way;
        ok = MeasureInNewThread(job);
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

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = BenchWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = benchWindowClass;
    if (!RegisterClassW(&windowClass)) {
        Fail("cannot register the benchmark's window class");
        return 1;
    }

    Mixes mixes;
    if (!RecordMix(mixes.whole))
        return 1;
    PrintMix(mixes.whole);
    for (const MixMessage& m : mixes.whole)
        if (HooksActOn(m))
            mixes.acted.push_back(m);
    if (mixes.acted.empty()) {
        Fail("the hooks act on no message of the recorded mix");
        return 1;
    }

    // The bare hooks before and after the launcher, so that a drift of the machine weighs on both alike.
    // (The launcher runs once: its library, loaded into this process by its hooks, keeps the shared
    // block alive, and a second launcher would not set up over it.)
    Way none, passThrough, launcher;
    MeasureJob noHook;
    noHook.options = &options;
    noHook.mixes = &mixes;
    noHook.way = &none;
    if (!MeasureInNewThread(noHook))
        return 1;
    Options half = options;
    half.rounds = std::max(1, options.rounds / 2);
    Options otherHalf = options;
    otherHalf.rounds = std::max(1, options.rounds - half.rounds);
    if (!MeasurePassThrough(half, mixes, passThrough) || !MeasureLauncher(options, mixes, launcher) ||
        !MeasurePassThrough(otherHalf, mixes, passThrough))
        return 1;

    std::printf(
        "Sent by a thread to its own window, at least %d messages a round; ns per message, median of %d "
        "rounds\n(the bare hooks' half before and half after the launcher's):\n",
        options.messages, options.rounds);
    std::printf("  %-28s %30s %30s\n", "", "the whole mix", "the messages acted on");
    PrintWay("(a) no hook", none);
    PrintWay("(b) pass-through hooks", passThrough);
    PrintWay("(c) the launcher's hooks", launcher);
    bool met = true;
    const auto verdict = [&](const char* what, const Timing& hooked, const Timing& bare,
                             const Timing& unhooked, double target) {
        const double ratio = hooked.Median() / bare.Median();
        met = met && ratio <= target;
        std::printf("  %s: (b)/(a) = %.2f, (c)-(b) = %.1f ns, (c)/(b) = %.2f (target: at most %.2f): %s\n",
                    what, bare.Median() / unhooked.Median(), hooked.Median() - bare.Median(), ratio, target,
                    ratio <= target ? "met" : "NOT MET");
    };
    verdict("the whole mix", launcher.whole, passThrough.whole, none.whole, targetRatio);
    verdict("the messages acted on", launcher.acted, passThrough.acted, none.acted, targetActedRatio);
    std::fflush(stdout);
    return met ? 0 : exitTargetMissed;
}
