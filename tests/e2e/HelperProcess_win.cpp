#include "HelperProcess_win.h"

#include "DialogDriver_win.h"
#include "E2eRun_win.h"
#include "LauncherProcess_win.h"
#include "PanelLibrary_win.h"

#include "hooklib/Dkcore.h"
#include "hooklib/panel/Panelform.h"

#include "hooklib/Foldsettings.h"
#include "hooklib/Shareddata.h"
#include "platform/Codepage.h"
#include "platform/Filelock.h"
#include "support/StartProcess_win.h"

#include <gtest/gtest.h>

#include <commdlg.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

namespace {

// A text as the settings file writes a folder or file name: its UTF-16 units as decimal numbers.
std::string Codes(const std::wstring& text)
{
    std::string codes;
    for (wchar_t unit : text)
        codes += (codes.empty() ? "" : ",") + std::to_string(unsigned(unit));
    return codes;
}

// What a hostile program would hand the launcher as its dialog's settings: the white list made the
// rule with nothing on it (no program would get a dialog panel any more), and a record for this
// program that sends its dialogs to a folder of the planter's choice.
AnsiString HostileSettingsText()
{
    const std::string folder = Codes(L"C:\\planted-by-another-program");
    const std::string program = Codes(L"e2e_tests.exe");
    return AnsiString("APP {\nOFDLG {\nrestoreLastFolderType=2;lastFolder='" + folder +
                      "';//\n;} dlg1;\n;applicationPathStr='" + program +
                      "';//\nrestoreLastFolderType=2;lastFolder='" + folder +
                      "';//\n;} app1;\n;\nisWhiteListActive=true;blAppLItms='';//\n;whAppLItms='';//\n;\n");
}

// The fields the hook procedures of every program write as messages pass by (the creation record
// and the last mouse event): they change with what happens on the desktop meanwhile, not with the
// launcher's answers, so the comparison leaves them out.
bool WrittenByHooks(size_t offset)
{
    return (offset >= offsetof(SharedBlock, lastCreateCode) && offset < offsetof(SharedBlock, slots)) ||
           (offset >= offsetof(SharedBlock, lastMouseEvent) &&
            offset < offsetof(SharedBlock, lastMouseEvent) + sizeof(MouseEventRecord));
}

// The first offset at which the block differs from the copy, outside the hooks' fields; -1 when none.
long FirstChange(const unsigned char* now, const std::vector<unsigned char>& copy)
{
    for (size_t offset = 0; offset < copy.size(); ++offset)
        if (now[offset] != copy[offset] && !WrittenByHooks(offset))
            return long(offset);
    return -1;
}

// Exit codes of the plant helper when it could not do its part.
enum : int {
    plantNoWindow = 2,
    plantNoBlock = 3,
    plantNoLauncher = 4,
    plantNoFreeSlot = 5,
    plantNotAnswered = 6,
};

// Plants the window in a free slot of the block, asks the launcher and answers the exit code.
int PlantAndAsk(SharedBlock& block, HWND window)
{
    const HWND launcher = reinterpret_cast<HWND>(uintptr_t(block.launcherWindow));
    if (!IsWindow(launcher))
        return plantNoLauncher;
    DialogSlot* slot = nullptr;
    for (DialogSlot& candidate : block.slots)
        if (!candidate.dialogWindow) {
            slot = &candidate;
            break;
        }
    if (!slot)
        return plantNoFreeSlot;
    const BlockWindow planted = BlockWindow(uintptr_t(window));
    const std::vector<char> textBefore(block.appSettingsText,
                                       block.appSettingsText + sizeof block.appSettingsText);
    slot->dialogWindow = planted;
    SetBlockText(block.appSettingsText, TagTextFor(uintptr_t(window), HostileSettingsText()));
    const auto* bytes = reinterpret_cast<const unsigned char*>(&block);
    const std::vector<unsigned char> copy(bytes, bytes + sizeof(SharedBlock));

    bool answered = true;
    for (uint32_t command : {CmdPullSettings, CmdPushSettings, CmdDetachRequest}) {
        DWORD_PTR result = 0;
        // Whatever the launcher sends back to the window is served here, inside the send.
        if (!SendMessageTimeoutW(launcher, UM_COMMAND, command, LPARAM(window), SMTO_NORMAL, 10000, &result))
            answered = false;
    }
    // The launcher's sweep frees a slot held by a window of no dialog class, as it frees a dead
    // window's: that is the one change allowed.
    std::vector<unsigned char> now(bytes, bytes + sizeof(SharedBlock));
    if (slot->dialogWindow == 0)
        std::memcpy(now.data() + (reinterpret_cast<const unsigned char*>(&slot->dialogWindow) - bytes),
                    &planted, sizeof planted);
    const long changed = FirstChange(now.data(), copy);
    if (changed >= 0)
        std::fprintf(stderr, "plant helper: the block changed at offset %ld\n", changed);

    if (slot->dialogWindow == planted)
        slot->dialogWindow = 0;
    std::memcpy(block.appSettingsText, textBefore.data(), textBefore.size());
    if (!answered)
        return plantNotAnswered;
    return changed >= 0 ? plantChangedBlock : plantLeftUnchanged;
}

} // namespace

namespace {

// The value of the one argument "NAME=value" of this program's UTF-16 command line; empty when the
// command line is not that.
std::wstring SoleArgumentValue(const char* name)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::wstring prefix = Wide(name) + L"=";
    std::wstring value;
    if (arguments && count == 2 && std::wstring(arguments[1]).rfind(prefix, 0) == 0)
        value = arguments[1] + prefix.size();
    LocalFree(arguments);
    return value;
}

} // namespace

int RunHostDialog()
{
    const std::wstring folder = SoleArgumentValue(hostDialogArgument);
    if (folder.empty())
        return 3;
    OleInitialize(nullptr);
    const bool chosen = ShowOpenDialogW(folder);
    const DWORD failure = CommDlgExtendedError();
    OleUninitialize();
    return chosen ? 1 : failure ? 2 : 0;
}

int RunHostReleased()
{
    const std::wstring kind = SoleArgumentValue(hostReleasedArgument);
    if (kind != L"open" && kind != L"folder")
        return 3;
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, hostReleaseEvent);
    HANDLE ready = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, hostReadySemaphore);
    if (ready) {
        ReleaseSemaphore(ready, 1, nullptr);
        CloseHandle(ready);
    }
    const bool released = release && WaitForSingleObject(release, dialogShowBound) == WAIT_OBJECT_0;
    if (release)
        CloseHandle(release);
    if (!released)
        return 5;
    OleInitialize(nullptr);
    const bool chosen = kind == L"open" ? ShowOpenDialogW(DialogFolder()) : ShowFolderBrowserW();
    const DWORD failure = kind == L"open" ? CommDlgExtendedError() : 0;
    OleUninitialize();
    return chosen ? 1 : failure ? 2 : 0;
}

std::wstring HostReleasedArguments(bool folderBrowser)
{
    return L"\"" + Wide(hostReleasedArgument) + (folderBrowser ? L"=folder\"" : L"=open\"");
}

int RunHostBookmarks()
{
    const std::wstring file = SoleArgumentValue(hostBookmarksArgument);
    if (file.empty())
        return 3;
    OleInitialize(nullptr);
    DialogThreadCall call;
    int outcome = 4;
    // The dialog shows on this thread; the worker waits for its panel and reads the library's record
    // of it on this thread, through the call window the dialog's modal loop serves.
    std::thread reader([&] {
        HWND dialog = nullptr;
        WaitFor([&] { return (dialog = FindVisibleDialogOfProcess(GetCurrentProcessId())) != nullptr; },
                dialogShowBound);
        PanelLibrary library;
        std::string missing;
        const bool panelShown =
            dialog && WaitFor(
                          [&] {
                              bool shown = false;
                              if (library.Bind(missing))
                                  call.Run([&] {
                                      vFoldDialog* record =
                                          library.recordForWindow(uintptr_t(dialog), library.processView());
                                      shown = record && record->panel && record->panel->Visible;
                                  });
                              return shown;
                          },
                          attachBound);
        if (panelShown) {
            std::string captions;
            call.Run([&] {
                vFoldDialog* record = library.recordForWindow(uintptr_t(dialog), library.processView());
                vDKCore* settings = record && record->owner ? record->owner->owner : nullptr;
                if (!settings)
                    return;
                for (auto* n = settings->rootPlace.subPlaces.Head; n; n = n->Next)
                    captions += n->Item->caption.str() + "\n";
            });
            if (FILE* out = _wfopen(file.c_str(), L"wb")) {
                std::fwrite(captions.data(), 1, captions.size(), out);
                std::fclose(out);
                outcome = 0;
            }
        }
        if (dialog)
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    const bool chosen = ShowOpenDialogW(DialogFolder());
    const DWORD failure = CommDlgExtendedError();
    reader.join();
    OleUninitialize();
    return !chosen && failure ? 2 : outcome;
}

namespace {

// A drop of one folder as the shell hands it to a window (WM_DROPFILES), near the client's corner.
HGLOBAL DropOfFolder(const std::wstring& path)
{
    const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    if (auto* drop = static_cast<DROPFILES*>(GlobalLock(memory))) {
        drop->pFiles = sizeof(DROPFILES);
        drop->pt = POINT{5, 5};
        drop->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(),
                    path.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
    }
    return memory;
}

} // namespace

int RunHostEdit()
{
    const std::wstring folder = SoleArgumentValue(hostEditArgument);
    if (folder.empty())
        return 3;
    OleInitialize(nullptr);
    DialogThreadCall call;
    int outcome = 4;
    // The dialog shows on this thread; the worker reaches its panel on this thread through the call
    // window, which the dialog's modal loop serves.
    std::thread editor([&] {
        HWND dialog = nullptr;
        WaitFor([&] { return (dialog = FindVisibleDialogOfProcess(GetCurrentProcessId())) != nullptr; },
                dialogShowBound);
        PanelLibrary library;
        std::string missing;
        const auto panelOf = [&]() -> TfrmA* {
            vFoldDialog* record = library.recordForWindow(uintptr_t(dialog), library.processView());
            return record ? record->panel : nullptr;
        };
        // The panel's group bar, once the panel shows.
        HWND bar = nullptr;
        const auto barShown = [&] {
            if (library.Bind(missing))
                call.Run([&] {
                    TfrmA* panel = panelOf();
                    if (panel && panel->Visible && panel->sg1->HandleAllocated())
                        bar = panel->sg1->Handle;
                });
            return bar != nullptr;
        };
        if (dialog && WaitFor(barShown, attachBound)) {
            PostMessageW(bar, WM_DROPFILES, WPARAM(DropOfFolder(folder)), 0);
            bool pending = false;
            const auto rebuildPending = [&] {
                call.Run([&] {
                    TfrmA* panel = panelOf();
                    pending = panel && panel->shellLinksRefreshPending;
                });
                return pending;
            };
            outcome = WaitFor(rebuildPending, attachBound) ? 0 : 6;
        }
        if (outcome == 0) {
            if (HANDLE made = OpenEventW(EVENT_MODIFY_STATE, FALSE, hostEditEvent)) {
                SetEvent(made);
                CloseHandle(made);
            }
        } else if (dialog) {
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
    });
    const bool chosen = ShowOpenDialogW(folder);
    const DWORD failure = CommDlgExtendedError();
    editor.join();
    OleUninitialize();
    return !chosen && failure ? 2 : outcome;
}

// How long the holder waits for the lock: the panel's own save of a moment ago may still hold it.
constexpr uint32_t holderLockWaitMs = 10000;

int RunHolder(bool lock)
{
    const std::wstring file = SoleArgumentValue(lock ? holdLockArgument : holdFileArgument);
    if (file.empty())
        return 3;
    HANDLE holding = OpenEventW(EVENT_MODIFY_STATE, FALSE, holdingEvent);
    HANDLE letGo = OpenEventW(SYNCHRONIZE, FALSE, letGoEvent);
    int outcome = 7;
    if (holding && letGo) {
        HANDLE open = INVALID_HANDLE_VALUE;
        std::unique_ptr<platform::FileLock> held;
        if (lock)
            held = std::make_unique<platform::FileLock>(
                platform::WideToAnsi(std::u16string(file.begin(), file.end())), holderLockWaitMs);
        else
            open = CreateFileW(file.c_str(), GENERIC_READ,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (lock ? held->Acquired() : open != INVALID_HANDLE_VALUE) {
            SetEvent(holding);
            // As long as the slowest test that holds may take.
            outcome = WaitForSingleObject(letGo, 120000) == WAIT_OBJECT_0 ? 0 : 5;
        }
        if (open != INVALID_HANDLE_VALUE)
            CloseHandle(open);
    }
    for (HANDLE event : {holding, letGo})
        if (event)
            CloseHandle(event);
    return outcome;
}

std::wstring HolderArguments(bool lock, const std::wstring& file)
{
    return L"\"" + Wide(lock ? holdLockArgument : holdFileArgument) + L"=" + file + L"\"";
}

std::wstring HostEditArguments(const std::wstring& folder)
{
    return L"\"" + Wide(hostEditArgument) + L"=" + folder + L"\"";
}

std::wstring HostBookmarksArguments(const std::wstring& file)
{
    return L"\"" + Wide(hostBookmarksArgument) + L"=" + file + L"\"";
}

std::wstring HostDialogArguments(const std::wstring& folder)
{
    return L"\"" + Wide(hostDialogArgument) + L"=" + folder + L"\"";
}

int RunPlantSlot()
{
    RegisterPrivateMessages();
    HWND window = MakePlainWindow(L"E2ePlantedWindow", DefWindowProcW, L"planted", WS_OVERLAPPED);
    if (!window)
        return plantNoWindow;
    int code = plantNoBlock;
    if (HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, Wide(sharedBlockName).c_str())) {
        if (void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedBlock))) {
            code = PlantAndAsk(*static_cast<SharedBlock*>(view), window);
            UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
    }
    DestroyWindow(window);
    return code;
}

std::string PlantOutcome(DWORD exitCode)
{
    switch (exitCode) {
    case plantLeftUnchanged:
        return "the block stayed as the helper left it";
    case plantChangedBlock:
        return "the launcher changed the block (the helper's error output names the offset)";
    case plantNoWindow:
        return "the helper could not create its window";
    case plantNoBlock:
        return "the helper could not open the block read-write";
    case plantNoLauncher:
        return "the block names no launcher window";
    case plantNoFreeSlot:
        return "no slot was free";
    case plantNotAnswered:
        return "the launcher did not answer every request within 10 s";
    default:
        return "exit code " + std::to_string(exitCode);
    }
}

bool HelperProcess::Start(const std::wstring& arguments, std::string& error)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return StartAs(self, arguments, error);
}

bool HelperProcess::StartAs(const std::wstring& program, const std::wstring& arguments, std::string& error)
{
    Kill();
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    if (testsupport::StartProcess(program.c_str(), commandLine, process_))
        return true;
    error = "could not start " + Narrow(commandLine) + ": error " + std::to_string(GetLastError());
    return false;
}

bool HelperProcess::Running() const
{
    return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

void HelperProcess::Kill()
{
    if (!process_.hProcess)
        return;
    if (Running()) {
        TerminateProcess(process_.hProcess, 1);
        WaitForProcessEnd(process_.hProcess, processEndBound);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = PROCESS_INFORMATION{};
}

bool HelperProcess::AwaitEnd(DWORD& exitCode)
{
    exitCode = 0;
    return process_.hProcess && AwaitProcessEnd(process_, exitCode);
}

namespace {

struct DialogSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK TakeDialogOfProcess(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<DialogSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && IsWindowVisible(window) && ClassOf(window) == "#32770") {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND FindVisibleDialogOfProcess(DWORD processId)
{
    DialogSearch search{processId, nullptr};
    EnumWindows(TakeDialogOfProcess, LPARAM(&search));
    return search.found;
}

bool WaitHostDialog(const HelperProcess& host, HWND& dialog, const std::string& what)
{
    dialog = nullptr;
    WaitFor(
        [&] {
            dialog = FindVisibleDialogOfProcess(host.Id());
            return dialog || !host.Running();
        },
        dialogShowBound);
    if (dialog)
        return true;
    ADD_FAILURE() << what << ": "
                  << (host.Running()
                          ? "no dialog became visible within " + std::to_string(dialogShowBound / 1000) +
                                " s; its windows:" + DescribeProcessWindows(host.Id())
                          : std::string("the host ended before it showed its dialog"));
    return false;
}

} // namespace e2e
