#include "hooklib/Setup.h"

#include "hooklib/Detect.h"
#include "hooklib/Dispatch_win.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Settingsfile.h"
#include "hooklib/Shareddata.h"
#include "kelmlib/base/Kelms.h"

#include "platform/Codepage.h"
#include "platform/Entryguard.h"

#include <windows.h>

#include <shlobj.h>

#include <string>

namespace {

AnsiString SystemAppDataFolder()
{
    WideString path;
    if (!GetSpecialFolderLocation(CSIDL_APPDATA, path))
        return AnsiString();
    return AnsiString(platform::WideToAnsi(ExcludeTrailingBackslashW(path).str()));
}

AnsiString SystemExecutablePath()
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return AnsiString();
    return AnsiString(platform::WideToAnsi(std::u16string_view(reinterpret_cast<char16_t*>(path), length)));
}

AnsiString AppDataFolder()
{
    vSetupSeams& seams = SetupSeams();
    return seams.appDataFolder ? seams.appDataFolder() : SystemAppDataFolder();
}

// Set by the save worker each time a save ends: the wait for the worker wakes on it.
HANDLE saveEnded = nullptr;

// Ends the save worker once it has written what it was handed (the library must not go while its
// thread runs).
void EndSaveWorker(vLauncherState& launcher)
{
    delete launcher.saves;
    launcher.saves = nullptr;
    if (saveEnded)
        CloseHandle(saveEnded);
    saveEnded = nullptr;
}

// The launcher's save worker, started afresh. Each save that ends also posts the launcher's window a
// message: its message loop wakes, and the idle call that takes the outcome comes.
void StartSaveWorker(vLauncherState& launcher, uintptr_t launcherWindow)
{
    EndSaveWorker(launcher);
    saveEnded = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE ended = saveEnded;
    const HWND window = reinterpret_cast<HWND>(launcherWindow);
    launcher.saves = new vSaveWorker(SaveFileReporting, [ended, window] {
        if (ended)
            SetEvent(ended);
        PostMessageW(window, WM_NULL, 0, 0);
    });
}

// Set by the mirror worker as it ends: the stop's wait for it wakes on it.
HANDLE mirrorsEnded = nullptr;

// Ends the mirror worker: a rebuild under way stops at its next step (what it leaves owed is done at
// the next start). The wait serves what other threads send to this thread, the low-level hooks'
// calls among them.
void EndMirrorWorker(vLauncherState& launcher)
{
    if (launcher.mirrors) {
        launcher.mirrors->Stop();
        while (!launcher.mirrors->Ended())
            if (MsgWaitForMultipleObjectsEx(1, &mirrorsEnded, INFINITE, QS_SENDMESSAGE,
                                            MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1) {
                MSG message;
                PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            }
    }
    delete launcher.mirrors;
    launcher.mirrors = nullptr;
    if (mirrorsEnded)
        CloseHandle(mirrorsEnded);
    mirrorsEnded = nullptr;
}

// The launcher's mirror worker, started afresh on the launcher's own data folder: it does at once what
// an earlier run or a program left owed.
void StartMirrorWorker(vLauncherState& launcher, const AnsiString& dataFolder)
{
    EndMirrorWorker(launcher);
    mirrorsEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE ended = mirrorsEnded;
    launcher.mirrors = new vMirrorWorker(
        dataFolder,
        [dataFolder](const std::function<bool()>& stopped) {
            return SyncExplorerMirrors(dataFolder, stopped);
        },
        [ended] {
            if (ended)
                SetEvent(ended);
        });
}

bool SecondCall(const uint32_t* hookHandles)
{
    SharedBlock* view = LauncherSetupView();
    if (view) {
        view->hookKeyboardLL = hookHandles[0];
        view->hookMouseLL = hookHandles[1];
        view->hookCallWndProcRet = hookHandles[2];
        view->hookCallWndProc = hookHandles[3];
    }
    return true;
}

bool FirstCall(uintptr_t launcherWindow, const CallbackRecord* callbacks)
{
    vLauncherState& launcher = Launcher();
    RegisterPrivateMessages();
    delete launcher.setupView;
    launcher.setupView = nullptr;

    // A block whose launcher window still exists belongs to a launcher that runs: it is left alone.
    // A block whose launcher is gone is only held by programs that still have the library loaded
    // (it stays in a program once a dialog there was attached); it is taken over and starts afresh.
    // Dialogs still subclassed there keep working without their slots, as they find their previous
    // procedures in their own process.
    {
        TMappedMemory existing(TMappedMemory::mmOpen);
        if (existing.view) {
            const BlockWindow owner = existing.view->launcherWindow;
            if (owner && IsWindow(reinterpret_cast<HWND>(uintptr_t(owner))))
                return false;
        }
    }
    auto* holder = new TMappedMemory(TMappedMemory::mmCreate);
    if (!holder->view) {
        delete holder;
        return false;
    }
    launcher.setupView = holder;
    SharedBlock* view = holder->view;
    view->setupWord = 0;

    StartSaveWorker(launcher, launcherWindow);
    if (!launcher.core)
        launcher.core = new vDKCore();
    vDKCore* core = launcher.core;
    view->launcherCore = uint32_t(reinterpret_cast<uintptr_t>(core));

    const vSetupPaths paths = SetupPaths(AppDataFolder());
    core->settingsFile = paths.settingsFile;
    core->templatesFile = paths.templatesFile;
    ForceDirs(kl(paths.dataFolder));

    SetBlockText(view->programFolder, LauncherProgramFolder());
    SetBlockText(view->dataFolder, paths.dataFolder);
    StartMirrorWorker(launcher, paths.dataFolder);

    // First run: nobody has made the bookmarks folder yet.
    if (!DirExistsW(WideString(paths.bookmarksFolder))) {
        OpenTutorial();
        ForceDirs(kl(paths.bookmarksFolder));
    }

    LoadSettingsFile(core, AnsiString(), true);
    SupplyShippedTemplates(core->templatesFile, LauncherProgramFolder());
    SupplyShippedImages(paths.dataFolder, LauncherProgramFolder());
    // A damaged template file without a usable copy: the shipped templates stand in, and the user is
    // told at the first idle call.
    launcher.notices.clear();
    launcher.settingsSaveFailureTold = false;
    AnsiString templatesNotice;
    LoadDetectFileOrShipped(*core, LauncherProgramFolder(), templatesNotice);
    if (!templatesNotice.IsEmpty())
        launcher.notices.push_back(templatesNotice);
    LoadLanguageTexts(view);

    view->launcherProcessId = GetCurrentProcessId();
    if (callbacks)
        for (int i = 0; i < 3; ++i)
            view->setupCallbacks[i] = callbacks[i];
    view->launcherWindow = BlockWindow(launcherWindow);
    launcher.window = launcherWindow;
    launcher.idleSave.Reset();
    launcher.served.Clear();
    launcher.swept = false;
    return true;
}

bool Shutdown()
{
    vLauncherState& launcher = Launcher();
    // A rebuild of the mirrors under way stops at its next step; its end is waited for below.
    if (launcher.mirrors)
        launcher.mirrors->Stop();
    DestroyLauncherWindows();

    // Every dialog the launcher serves hands its settings back before the file is written, so nothing
    // an open dialog remembers is lost. The launcher detaches each itself: the dialog's thread runs
    // the detach while we wait in the send and its pull is served here, in that wait. (Telling the
    // dialog to shut down and waiting for its own detach request relies on the order in which the
    // system delivers the dialog's answer and its return hook, which Wine does not keep.)
    vServedDialogs& served = launcher.served;
    for (uintptr_t window : served.WindowsWithText())
        if (IsWindow(reinterpret_cast<HWND>(window)))
            PushSettingsToDialog(window, false);
    // Whatever else holds a slot is told to shut down, as before; the launcher serves no pull of a
    // window it gave nothing.
    SharedBlock* view = LauncherSetupView();
    if (view)
        for (int i = 0; i < dialogSlotCount; ++i)
            if (BlockWindow window = view->slots[i].dialogWindow)
                SendToDialog(window, UM_SHUTDOWN, 1, 0);
    served.Clear();
    // A save still under way ends first: no older text lands after the last one.
    FinishLauncherSaves(false);
    // Saved whether or not anything changed, except over a file the load refused (kept as it is, as
    // long as nothing changed) and never from a model whose load did not finish. The hooks are still
    // in place: the worker writes, and the wait serves their calls.
    if (vDKCore* core = launcher.core)
        if (ShutdownSaveWanted(*core, launcher.idleSave.Changed())) {
            // The last save: one that fails loses what changed since the last, and the user is told.
            const bool changed = launcher.idleSave.Changed();
            BeginSettingsSave(launcher, launcher.idleSave.Begin(), LauncherTickCount(), changed);
            FinishLauncherSaves(changed);
        }
    EndSaveWorker(launcher);
    EndMirrorWorker(launcher);
    ShowLauncherNotices(launcher);
    if (view)
        view->shutdownWord = 0;

    delete launcher.core;
    launcher.core = nullptr;
    delete launcher.setupView;
    launcher.setupView = nullptr;
    launcher.window = 0;
    launcher.idleSave.Reset();
    return true;
}

} // namespace

AnsiString LauncherProgramFolder()
{
    vSetupSeams& seams = SetupSeams();
    return FolderOfExecutable(seams.executablePath ? seams.executablePath() : SystemExecutablePath());
}

uint32_t LauncherTickCount()
{
    vSetupSeams& seams = SetupSeams();
    return seams.tickCount ? seams.tickCount() : uint32_t(GetTickCount());
}

void TakeLauncherSaveOutcomes(bool finalSave)
{
    TakeSaveOutcomes(Launcher(), LauncherTickCount(), finalSave, DialogTemplatesSaveEnded);
}

void FinishLauncherSaves(bool finalSave)
{
    vLauncherState& launcher = Launcher();
    while (launcher.saves && !launcher.saves->Idle()) {
        // Only what is sent is served: posted messages wait for the launcher's own loop.
        if (MsgWaitForMultipleObjectsEx(1, &saveEnded, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE) ==
            WAIT_OBJECT_0 + 1) {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    TakeLauncherSaveOutcomes(finalSave);
}

bool DoSetup(uint32_t mode, uintptr_t, uintptr_t launcherWindow, const CallbackRecord* callbacks,
             const uint32_t* hookHandles) noexcept
{
    return platform::GuardEntry("_DoSetup", false, [&] {
        if ((mode & 0xFF) == 0)
            return Shutdown();
        if (hookHandles)
            return SecondCall(hookHandles);
        return FirstCall(launcherWindow, callbacks);
    });
}

bool SupplyShippedImages(const AnsiString& dataFolder, const AnsiString& programFolder)
{
    auto wide = [](const AnsiString& path) {
        const std::u16string text = platform::AnsiToWide(path.str());
        return std::wstring(text.begin(), text.end());
    };
    const std::wstring target = wide(dataFolder + "\\images");
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    if (!ForceDirs(kl(dataFolder + "\\images")))
        return false;
    const std::wstring source = wide(programFolder + "\\images");
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((source + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const std::wstring name = found.cFileName;
        CopyFileW((source + L"\\" + name).c_str(), (target + L"\\" + name).c_str(), TRUE);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}
