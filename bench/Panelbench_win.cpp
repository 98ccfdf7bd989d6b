// qlvn_panelbench: what the quick-access panel adds to the wait for an Open dialog. A thread shows
// Wine's Open dialog (GetOpenFileNameW) and cancels it as soon as there is nothing more to wait for,
// many times: with no launcher running (the dialog alone) and with bare pass-through hooks of the
// launcher's two call-window kinds (benchhook.dll: what any such hook costs the dialog's messages,
// whoever installs it), a run of each in turn, half of them before and half after the runs with the
// real launcher, whose hooks attach the dialog and have the panel built beside it. A hook of the showing
// thread stamps the moments: the call, the dialog's WM_INITDIALOG, the dialog shown, the panel ("TfrmA")
// shown.
//
// The table gives medians over the runs: the dialog's own creation (call to dialog shown) without and
// with the launcher, WM_INITDIALOG to the panel shown, and the whole wait of the user (call to the
// last of dialog and panel shown) against the dialog alone, and against the dialog with the bare
// hooks. The targets: the panel adds at most 20 %; the dialog with the launcher shows within 1.2 times
// the time it takes with the bare hooks (what the launcher asks and does before the dialog shows), and
// the panel shows at most 150 ms after the dialog (the attach and the panel's making).
// Also the wait for the dialog to go once Cancel is pressed (Cancel to the dialog call's return).
//
// Usage: qlvn_panelbench [--runs N] [--launcher PATH]
// The launcher is ..\program\qlvn.exe beside the benchmark when no path is given. Run it in
// a Wine prefix of its own: it starts and stops the launcher there, and makes the launcher's data
// folder look like a later run's (a bookmarks folder), so that no tutorial page opens. Where no window
// manager runs, that prefix must leave windows unmanaged (as the tests' do): else Wine waits for a
// manager at each dialog shown and hidden, and the "first dialog" and "Cancel" rows time that wait.
// Exit code: 0 when every target is met, 3 when one is not, 1 or 2 when nothing could be measured.
#include "Barehooks_win.h"
#include "hooklib/Shareddata.h"

#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const DWORD launcherReadyLimitMs = 30000;
const DWORD launcherStopLimitMs = 15000;
// One dialog, with its panel, never takes this long; a run that does is cancelled and counted failed.
const DWORD runLimitMs = 15000;
const double targetAddedShare = 0.20;
const double targetDialogToBareHooks = 1.2;
const double targetPanelAfterDialogMs = 150;
const int exitTargetMissed = 3;

struct Options {
    int runs = 15;
    std::string launcher;
};

// The moments of one run, in milliseconds after the call; negative: not seen.
struct Stamps {
    double initDialog = -1;
    double dialogShown = -1;
    double panelCreated = -1; // the panel's window made
    double panelShown = -1;
    double cancelled = -1; // Cancel posted
    double returned = -1;  // the dialog call returned
};

LARGE_INTEGER frequency;

double Now()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// The run in progress; only its own thread touches it while it runs.
struct Run {
    bool withPanel = false;
    double start = 0;
    Stamps stamps;
    HWND dialog = nullptr;
    HHOOK hook = nullptr;
    bool cancelled = false;
};
thread_local Run* currentRun = nullptr;

std::string ClassOf(HWND window)
{
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

void Cancel(Run& run)
{
    if (run.dialog && !run.cancelled) {
        run.cancelled = true;
        run.stamps.cancelled = Now() - run.start;
        PostMessageW(run.dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
}

LRESULT CALLBACK StampHook(int code, WPARAM wParam, LPARAM lParam)
{
    Run* run = currentRun;
    if (code == HC_ACTION && run) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        const bool topLevel = !(GetWindowLongW(message->hwnd, GWL_STYLE) & WS_CHILD);
        if (message->message == WM_INITDIALOG && topLevel && run->stamps.initDialog < 0 &&
            ClassOf(message->hwnd) == "#32770") {
            run->stamps.initDialog = Now() - run->start;
            run->dialog = message->hwnd;
        } else if (message->message == WM_NCCREATE && run->stamps.panelCreated < 0 &&
                   ClassOf(message->hwnd) == "TfrmA") {
            run->stamps.panelCreated = Now() - run->start;
        } else if (message->message == WM_WINDOWPOSCHANGED &&
                   (reinterpret_cast<const WINDOWPOS*>(message->lParam)->flags & SWP_SHOWWINDOW)) {
            if (message->hwnd == run->dialog && run->stamps.dialogShown < 0)
                run->stamps.dialogShown = Now() - run->start;
            else if (run->stamps.panelShown < 0 && ClassOf(message->hwnd) == "TfrmA")
                run->stamps.panelShown = Now() - run->start;
            if (run->stamps.dialogShown >= 0 && (!run->withPanel || run->stamps.panelShown >= 0))
                Cancel(*run);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

DWORD WINAPI ShowDialogThread(void* parameter)
{
    auto& run = *static_cast<Run*>(parameter);
    currentRun = &run;
    run.hook = SetWindowsHookExW(WH_CALLWNDPROC, StampHook, nullptr, GetCurrentThreadId());
    wchar_t file[MAX_PATH] = {};
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    OPENFILENAMEW info = {};
    info.lStructSize = sizeof info;
    info.lpstrFilter = L"All files\0*.*\0";
    info.lpstrFile = file;
    info.nMaxFile = MAX_PATH;
    info.lpstrInitialDir = folder;
    info.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
    run.start = Now();
    GetOpenFileNameW(&info);
    run.stamps.returned = Now() - run.start;
    if (run.hook)
        UnhookWindowsHookEx(run.hook);
    currentRun = nullptr;
    return 0;
}

BOOL CALLBACK CancelDialogsOfThread(HWND window, LPARAM)
{
    if (ClassOf(window) == "#32770")
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
}

// One dialog on a new thread (Wine shows a thread the global hooks set before it started: every run
// is a program started after the launcher). False when it did not end in time or missed a moment.
bool TimeOneDialog(bool withPanel, Stamps& stamps)
{
    Run run;
    run.withPanel = withPanel;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ShowDialogThread, &run, 0, &id);
    if (!thread)
        return false;
    bool intime = WaitForSingleObject(thread, runLimitMs) == WAIT_OBJECT_0;
    if (!intime) {
        EnumThreadWindows(id, CancelDialogsOfThread, 0);
        WaitForSingleObject(thread, INFINITE);
    }
    CloseHandle(thread);
    stamps = run.stamps;
    return intime && stamps.initDialog >= 0 && stamps.dialogShown >= 0 &&
           (!withPanel || stamps.panelShown >= 0) && stamps.cancelled >= 0;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Fail(const std::string& message)
{
    std::fprintf(stderr, "qlvn_panelbench: %s\n", message.c_str());
    std::fflush(stderr);
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--runs") {
            char* end = nullptr;
            const long runs = std::strtol(argv[i + 1], &end, 10);
            if (*end || runs <= 0 || runs > 1000)
                return false;
            options.runs = int(runs);
        } else if (name == "--launcher") {
            options.launcher = argv[i + 1];
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

// The build puts the benchmark in <build>\bench\ and the launcher in <build>\program\.
std::string LauncherPath(const Options& options)
{
    return options.launcher.empty() ? OwnFolder() + "..\\program\\qlvn.exe" : options.launcher;
}

// The launcher's shared block names the process and holds its window and all four hook handles.
// Without a process id: whether there is a block at all.
bool BlockReady(DWORD processId)
{
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, sharedBlockName);
    if (!mapping)
        return false;
    bool ready = !processId;
    if (const auto* b = static_cast<const SharedBlock*>(
            MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(SharedBlock)))) {
        ready = ready || (b->launcherProcessId == processId && b->launcherWindow && b->hookKeyboardLL &&
                          b->hookMouseLL && b->hookCallWndProcRet && b->hookCallWndProc);
        UnmapViewOfFile(b);
    }
    CloseHandle(mapping);
    return ready;
}

bool StartLauncher(const std::string& path, PROCESS_INFORMATION& process)
{
    const std::string folder = path.substr(0, path.find_last_of("\\/"));
    std::string commandLine = "\"" + path + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process)) {
        Fail("cannot start " + path);
        return false;
    }
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < launcherReadyLimitMs &&
           WaitForSingleObject(process.hProcess, 0) != WAIT_OBJECT_0) {
        if (BlockReady(process.dwProcessId))
            return true;
        Sleep(50);
    }
    Fail("the launcher was not ready");
    return false;
}

void StopLauncher(PROCESS_INFORMATION& process)
{
    PostMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"QLTerminateMessage"), 0, 0);
    if (WaitForSingleObject(process.hProcess, launcherStopLimitMs) != WAIT_OBJECT_0) {
        Fail("the launcher did not stop; killed");
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

// A series of dialogs; false when a run failed.
bool TimeSeries(bool withPanel, int runs, std::vector<Stamps>& series)
{
    for (int i = 0; i < runs; ++i) {
        Stamps stamps;
        if (!TimeOneDialog(withPanel, stamps)) {
            Fail(std::string("run ") + std::to_string(i + 1) + (withPanel ? " with" : " without") +
                 " the launcher missed a moment (init " + std::to_string(stamps.initDialog) + ", dialog " +
                 std::to_string(stamps.dialogShown) + ", panel " + std::to_string(stamps.panelShown) +
                 " ms)");
            return false;
        }
        series.push_back(stamps);
        // The launcher's answers to the dialog's detach and its idle save.
        Sleep(200);
    }
    return true;
}

// The dialog alone and with the bare hooks, a run of each in turn: a drift of the machine during the
// benchmark weighs on both alike.
bool TimeBaselines(int runs, std::vector<Stamps>& alone, std::vector<Stamps>& bare)
{
    for (int i = 0; i < runs; ++i) {
        if (!TimeSeries(false, 1, alone))
            return false;
        BareHooks hooks;
        std::string error;
        if (!hooks.Install(error)) {
            Fail(error);
            return false;
        }
        if (!TimeSeries(false, 1, bare))
            return false;
    }
    return true;
}

template <class Pick>
double MedianOf(const std::vector<Stamps>& series, Pick pick)
{
    std::vector<double> values;
    for (const Stamps& s : series)
        values.push_back(pick(s));
    return Median(values);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: qlvn_panelbench [--runs N] [--launcher PATH]\n");
        return 2;
    }
    QueryPerformanceFrequency(&frequency);
    const std::string launcher = LauncherPath(options);
    if (GetFileAttributesA(launcher.c_str()) == INVALID_FILE_ATTRIBUTES) {
        Fail("no launcher at " + launcher);
        return 1;
    }
    if (BlockReady(0)) {
        Fail("a launcher already runs in this prefix");
        return 1;
    }
    wchar_t appData[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        SHCreateDirectoryExW(
            nullptr, (std::wstring(appData) + L"\\KelmSoft_Quillvane\\cfg\\bookmarks").c_str(), nullptr);

    std::vector<Stamps> alone, bare, warmUp, panel;
    // The first dialog of the process fills Wine's caches; it is not counted. Half the baselines
    // are taken before the launcher's runs and half after them.
    if (!TimeSeries(false, 1, warmUp) || !TimeBaselines(options.runs - options.runs / 2, alone, bare))
        return 1;
    PROCESS_INFORMATION process = {};
    if (!StartLauncher(launcher, process))
        return 1;
    // The first dialog with the launcher loads the hook library into the process.
    warmUp.clear();
    const bool timed = TimeSeries(true, 1, warmUp) && TimeSeries(true, options.runs, panel);
    StopLauncher(process);
    if (!timed || !TimeBaselines(options.runs / 2, alone, bare))
        return 1;

    const auto shown = [](const Stamps& s) { return s.dialogShown; };
    const double dialogAlone = MedianOf(alone, shown);
    const double dialogWithLauncher = MedianOf(panel, shown);
    const double panelAfterInit =
        MedianOf(panel, [](const Stamps& s) { return s.panelShown - s.initDialog; });
    const double panelAfterDialog =
        MedianOf(panel, [](const Stamps& s) { return s.panelShown - s.dialogShown; });
    const double waitWithPanel =
        MedianOf(panel, [](const Stamps& s) { return std::max(s.dialogShown, s.panelShown); });
    const double added = (waitWithPanel - dialogAlone) / dialogAlone;
    const double dialogWithBareHooks = MedianOf(bare, shown);
    const auto closing = [](const Stamps& s) { return s.returned - s.cancelled; };
    const double closingAlone = MedianOf(alone, closing);
    const double closingWithPanel = MedianOf(panel, closing);

    std::printf("Open dialog with the quick-access panel: medians of %d runs each (ms)\n", options.runs);
    std::printf("  %-52s %9s\n", "", "median");
    std::printf("  %-52s %9.1f\n", "dialog alone: call -> dialog shown (no launcher)", dialogAlone);
    std::printf("  %-52s %9.1f\n", "with bare hooks: call -> dialog shown", dialogWithBareHooks);
    std::printf("  %-52s %9.1f\n", "with the launcher: call -> dialog shown", dialogWithLauncher);
    std::printf("  %-52s %9.1f\n", "with the launcher: WM_INITDIALOG -> panel shown", panelAfterInit);
    std::printf("  %-52s %9.1f\n", "with the launcher: WM_INITDIALOG -> panel made",
                MedianOf(panel, [](const Stamps& s) { return s.panelCreated - s.initDialog; }));
    std::printf("  %-52s %9.1f\n", "with the launcher: panel made -> panel shown",
                MedianOf(panel, [](const Stamps& s) { return s.panelShown - s.panelCreated; }));
    std::printf("  %-52s %9.1f\n", "with the launcher: dialog shown -> panel shown", panelAfterDialog);
    std::printf("  %-52s %9.1f\n", "with the launcher: call -> dialog and panel shown", waitWithPanel);
    std::printf("  %-52s %9.1f\n", "dialog alone: Cancel -> dialog call returns", closingAlone);
    std::printf("  %-52s %9.1f\n", "with the launcher: Cancel -> dialog call returns", closingWithPanel);
    std::printf("  first dialog with the launcher (loads the library): call -> dialog and panel shown %.1f\n",
                std::max(warmUp[0].dialogShown, warmUp[0].panelShown));
    const double addedToHooked = (waitWithPanel - dialogWithBareHooks) / dialogWithBareHooks;
    std::printf("  bare hooks of the launcher's kinds add %.1f %% to the dialog alone\n",
                (dialogWithBareHooks - dialogAlone) / dialogAlone * 100);
    bool met = true;
    const auto verdict = [&met](double share) {
        met = met && share <= targetAddedShare;
        return share <= targetAddedShare ? "met" : "NOT MET";
    };
    std::printf("  the launcher and its panel add %.1f %% to the dialog with bare hooks (target: at most "
                "%.0f %%): %s\n",
                addedToHooked * 100, targetAddedShare * 100, verdict(addedToHooked));
    std::printf("  hooks, launcher and panel add %.1f %% to the dialog alone (target: at most %.0f %%): %s\n",
                added * 100, targetAddedShare * 100, verdict(added));
    const double dialogToBare = dialogWithLauncher / dialogWithBareHooks;
    met = met && dialogToBare <= targetDialogToBareHooks && panelAfterDialog <= targetPanelAfterDialogMs;
    std::printf("  dialog shown with the launcher / with bare hooks: %.2f (target: at most %.1f): %s\n",
                dialogToBare, targetDialogToBareHooks,
                dialogToBare <= targetDialogToBareHooks ? "met" : "NOT MET");
    std::printf("  panel shown %.1f ms after the dialog (target: at most %.0f ms): %s\n", panelAfterDialog,
                targetPanelAfterDialogMs, panelAfterDialog <= targetPanelAfterDialogMs ? "met" : "NOT MET");
    std::fflush(stdout);
    return met ? 0 : exitTargetMissed;
}
