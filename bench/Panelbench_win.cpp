// qlvn_panelbench: what the quick-access panel adds to the wait for an Open dialog. A thread shows
// Wine's Open dialog (GetOpenFileNameW) and cancels it as soon as there is nothing more to wait for,
// many times, three ways taken in turn in every round (so that a drift of the machine weighs on all
// three alike): with no hook at all (the dialog alone), with bare pass-through hooks of the launcher's
// two call-window kinds installed globally (benchhook.dll: what any such hook costs the dialog's
// messages, whoever installs it), and with the real launcher of the same build started for the round,
// whose hooks attach the dialog and have the panel built beside it (a first dialog after each start,
// which loads the library into the process, is not counted). A hook of the showing thread stamps the
// moments (the call, the dialog's WM_INITDIALOG, the dialog shown, the panel "TfrmA" shown) and counts
// the messages sent on that thread, those to the panel's own windows (the forms "Tfrm...") apart.
//
// Under Wine a sent message that passes a hook costs several wineserver round trips, and making a
// window costs several more. What the panel's own windows cost is measured in the run: made at the
// dialog's own price of a window (the dialog alone / the windows it makes), their messages at the
// price of a hooked message ((dialog with bare hooks - dialog alone) / the dialog's sent messages).
// That is the panel's allowance, as a share of the dialog with bare hooks.
// The targets (each a median over the rounds):
// - the launcher and its panel add at most 20 % plus the allowance to the whole wait (call to the
//   last of dialog and panel shown) against the dialog with bare hooks: what the launcher adds beyond
//   what any hook of its kinds and the panel's own windows cost;
// - the dialog shows with the launcher within 1.2 times its time with the bare hooks (what the launcher
//   asks and does before the dialog shows);
// - the panel shows after the dialog within the allowance, as a share of the dialog's own time: the
//   attach's round trips to the launcher and the panel's making take no more than its windows would
//   at the dialog's own rates.
// Printed without a verdict: what the hooks, the launcher and the panel add to the dialog alone (any
// hook library's pass-through hooks alone add some 30-50 % under Wine), and the wait for the dialog
// to go once Cancel is pressed.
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
const DWORD launcherSettleMs = 1500;
// One dialog, with its panel, never takes this long; a run that does is cancelled and counted failed.
const DWORD runLimitMs = 15000;
// The launcher's own work, as a share of the dialog's time, beyond what its hooked messages cost.
const double targetOwnWorkShare = 0.20;
const double targetDialogToBareHooks = 1.2;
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
    // Messages sent on the thread until the dialog showed, and until everything showed those to the
    // panel's own windows.
    int dialogMessages = 0;
    int panelMessages = 0;
    // Windows made on the thread until the dialog showed, and those of the panel's forms.
    int dialogWindows = 0;
    int panelWindows = 0;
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

// A window of the panel's own forms ("TfrmA", "TfrmInfoPanel" and the rest), or one inside them.
bool OfPanelForm(HWND window)
{
    const HWND root = GetAncestor(window, GA_ROOT);
    return root && ClassOf(root).rfind("Tfrm", 0) == 0;
}

LRESULT CALLBACK StampHook(int code, WPARAM wParam, LPARAM lParam)
{
    Run* run = currentRun;
    if (code == HC_ACTION && run) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
        const bool made = message->message == WM_NCCREATE;
        if (run->stamps.dialogShown < 0) {
            ++run->stamps.dialogMessages;
            run->stamps.dialogWindows += made ? 1 : 0;
        }
        if (!run->cancelled && OfPanelForm(message->hwnd)) {
            ++run->stamps.panelMessages;
            run->stamps.panelWindows += made ? 1 : 0;
        }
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

// One timed dialog added to the series; false when it failed.
bool TimeInto(bool withPanel, const char* way, int round, std::vector<Stamps>& series)
{
    Stamps stamps;
    if (!TimeOneDialog(withPanel, stamps)) {
        Fail(std::string("round ") + std::to_string(round + 1) + " " + way + " missed a moment (init " +
             std::to_string(stamps.initDialog) + ", dialog " + std::to_string(stamps.dialogShown) +
             ", panel " + std::to_string(stamps.panelShown) + " ms)");
        return false;
    }
    series.push_back(stamps);
    // The launcher's answers to the dialog's detach and its idle save.
    Sleep(200);
    return true;
}

// The three ways in turn, the order turned round every other round: a drift of the machine during
// the benchmark weighs on all of them alike. The launcher is started for its turn and stopped after
// it; the first dialog after its start loads the library into the process and is kept apart.
bool TimeRounds(const std::string& launcher, int rounds, std::vector<Stamps>& alone,
                std::vector<Stamps>& bare, std::vector<Stamps>& panel, std::vector<Stamps>& firstWithLauncher)
{
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 3; ++turn) {
            const int way = round % 2 ? 2 - turn : turn;
            if (way == 0) {
                if (!TimeInto(false, "alone", round, alone))
                    return false;
            } else if (way == 1) {
                BareHooks hooks;
                std::string error;
                if (!hooks.Install(error)) {
                    Fail(error);
                    return false;
                }
                if (!TimeInto(false, "with bare hooks", round, bare))
                    return false;
            } else {
                PROCESS_INFORMATION process = {};
                if (!StartLauncher(launcher, process))
                    return false;
                // After its first dialog a newly started launcher writes what it learnt of the program
                // and its dialog (its settings file): the counted dialog comes once that is done.
                const bool first =
                    TimeInto(true, "with the launcher (first dialog)", round, firstWithLauncher);
                if (first)
                    Sleep(launcherSettleMs);
                const bool timed = first && TimeInto(true, "with the launcher", round, panel);
                StopLauncher(process);
                if (!timed)
                    return false;
            }
        }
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

    std::vector<Stamps> alone, bare, panel, firstWithLauncher, warmUp;
    // The first dialog of the process fills Wine's caches; it is not counted.
    if (!TimeInto(false, "warm-up", -1, warmUp) ||
        !TimeRounds(launcher, options.runs, alone, bare, panel, firstWithLauncher))
        return 1;

    const auto shown = [](const Stamps& s) { return s.dialogShown; };
    const double dialogAlone = MedianOf(alone, shown);
    const double dialogWithBareHooks = MedianOf(bare, shown);
    const double dialogWithLauncher = MedianOf(panel, shown);
    const double panelAfterDialog =
        MedianOf(panel, [](const Stamps& s) { return s.panelShown - s.dialogShown; });
    const double waitWithPanel =
        MedianOf(panel, [](const Stamps& s) { return std::max(s.dialogShown, s.panelShown); });
    const auto closing = [](const Stamps& s) { return s.returned - s.cancelled; };
    // What the panel's own windows cost: made at the dialog's own price of a window, their messages
    // at the price of a hooked message.
    const double dialogMessages = MedianOf(bare, [](const Stamps& s) { return double(s.dialogMessages); });
    const double panelMessages = MedianOf(panel, [](const Stamps& s) { return double(s.panelMessages); });
    const double dialogWindows = MedianOf(alone, [](const Stamps& s) { return double(s.dialogWindows); });
    const double panelWindows = MedianOf(panel, [](const Stamps& s) { return double(s.panelWindows); });
    const double price = std::max(0.0, dialogWithBareHooks - dialogAlone) / std::max(1.0, dialogMessages);
    const double windowPrice = dialogAlone / std::max(1.0, dialogWindows);
    const double allowance = (panelWindows * windowPrice + panelMessages * price) / dialogWithBareHooks;

    std::printf("Open dialog with the quick-access panel: medians of %d rounds, each way in turn (ms)\n",
                options.runs);
    std::printf("  %-56s %9s\n", "", "median");
    const auto row = [](const char* name, double value) { std::printf("  %-56s %9.1f\n", name, value); };
    row("dialog alone: call -> dialog shown (no hook)", dialogAlone);
    row("with bare hooks: call -> dialog shown", dialogWithBareHooks);
    row("with the launcher: call -> dialog shown", dialogWithLauncher);
    row("with the launcher: WM_INITDIALOG -> panel made",
        MedianOf(panel, [](const Stamps& s) { return s.panelCreated - s.initDialog; }));
    row("with the launcher: panel made -> panel shown",
        MedianOf(panel, [](const Stamps& s) { return s.panelShown - s.panelCreated; }));
    row("with the launcher: dialog shown -> panel shown", panelAfterDialog);
    row("with the launcher: call -> dialog and panel shown", waitWithPanel);
    row("dialog alone: Cancel -> dialog call returns", MedianOf(alone, closing));
    row("with the launcher: Cancel -> dialog call returns", MedianOf(panel, closing));
    row("first dialog after the launcher's start: call -> all shown",
        MedianOf(firstWithLauncher, [](const Stamps& s) { return std::max(s.dialogShown, s.panelShown); }));
    std::printf("  messages sent until the dialog showed: %.0f alone, %.0f with bare hooks, %.0f with the "
                "launcher; to the panel's windows: %.0f\n",
                MedianOf(alone, [](const Stamps& s) { return double(s.dialogMessages); }), dialogMessages,
                MedianOf(panel, [](const Stamps& s) { return double(s.dialogMessages); }), panelMessages);
    std::printf("  windows made until the dialog showed: %.0f alone, %.1f ms a window; the panel's: %.0f, "
                "%.1f ms at that price\n",
                dialogWindows, windowPrice, panelWindows, panelWindows * windowPrice);
    std::printf("  price of a hooked message (bare hooks - alone, per message): %.3f ms; the panel's "
                "messages at that price: %.1f ms\n",
                price, panelMessages * price);
    std::printf("  the panel's windows' allowance: %.1f %% of the dialog with bare hooks\n", allowance * 100);
    std::printf(
        "  bare hooks of the launcher's kinds add %.1f %% to the dialog alone, the hooks, launcher and "
        "panel %.1f %% (no target: any hook library's hooks cost this much under Wine)\n",
        (dialogWithBareHooks - dialogAlone) / dialogAlone * 100,
        (waitWithPanel - dialogAlone) / dialogAlone * 100);
    bool met = true;
    const auto verdict = [&met](bool ok) {
        met = met && ok;
        return ok ? "met" : "NOT MET";
    };
    const double addedToBare = (waitWithPanel - dialogWithBareHooks) / dialogWithBareHooks;
    const double addedTarget = targetOwnWorkShare + allowance;
    std::printf("  the launcher and its panel add %.1f %% to the dialog with bare hooks (target: at most "
                "%.0f %% + the panel's windows' %.1f %% = %.1f %%): %s\n",
                addedToBare * 100, targetOwnWorkShare * 100, allowance * 100, addedTarget * 100,
                verdict(addedToBare <= addedTarget));
    const double dialogToBare = dialogWithLauncher / dialogWithBareHooks;
    std::printf("  dialog shown with the launcher / with bare hooks: %.2f (target: at most %.1f): %s\n",
                dialogToBare, targetDialogToBareHooks, verdict(dialogToBare <= targetDialogToBareHooks));
    const double afterShare = panelAfterDialog / dialogWithBareHooks;
    std::printf("  panel shown %.1f ms after the dialog, %.1f %% of the dialog's own time with bare hooks "
                "(target: at most the panel's windows' %.1f %%): %s\n",
                panelAfterDialog, afterShare * 100, allowance * 100, verdict(afterShare <= allowance));
    std::fflush(stdout);
    return met ? 0 : exitTargetMissed;
}
