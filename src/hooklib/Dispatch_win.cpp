#include "hooklib/Dispatch_win.h"

#include "hooklib/Attach.h"
#include "hooklib/Detect.h"
#include "hooklib/Detectmatch.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Exename.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Panelgeometry.h"
#include "hooklib/Placement.h"
#include "hooklib/Recognition.h"
#include "hooklib/Recordlookup.h"
#include "hooklib/Settingsfile.h"
#include "hooklib/Setup.h"
#include "hooklib/Shareddata.h"
#include "hooklib/Textlease.h"

#include "platform/Codepage.h"
#include "platform/Entryguard.h"

#include <windows.h>

#include <shellapi.h>

#include <cstring>

namespace {

// The timer of the launcher's window that wakes its idle call for the retry of a refused save.
constexpr UINT_PTR saveRetryTimer = 0x514C;

HWND Handle(uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

// How long the launcher waits for a dialog that is writing into the text area under a lease: a copy
// of the text takes far less; a dialog that never ends (its program died in the middle) loses it.
constexpr DWORD leaseWriteBound = 1000;

uint8_t QueryKind(SharedBlock& view, vDKCore* core, uintptr_t window)
{
    if (!core || !HasMinimumDialogHeight(window)) {
        view.kindAnswer = dkNone;
        return dkNone;
    }
    const uint8_t kind = QueryDialogKind(*core, window);
    const AnsiString templateName = core->matchedTemplateName.ToAnsiString();
    view.kindAnswer = kind;
    SetBlockText(view.exchangeName, templateName);
    if (kind != dkNone)
        Launcher().served.KindAnswered(window, templateName);
    return kind;
}

void QueryTitle(SharedBlock& view, uintptr_t window)
{
    char title[256] = {};
    GetWindowTextA(Handle(window), title, sizeof title);
    SetBlockText(view.textAnswer, AnsiString(title));
}

void QueryEditClass(SharedBlock& view, vDKCore* core)
{
    const AnsiString name = GetBlockText(view.exchangeName);
    AnsiString answer;
    if (core)
        for (auto* n = DetectTemplates(*core).Head; n; n = n->Next)
            if (n->Item && n->Item->Name == name) {
                answer = n->Item->editBoxClassName.ToAnsiString();
                break;
            }
    SetBlockText(view.textAnswer, answer);
}

uint8_t QueryAllowed(SharedBlock& view, vDKCore* core, uintptr_t window)
{
    if (!core) {
        view.flagAnswer = 0;
        return 0;
    }
    // Compared in UTF-16: names the code page cannot write stay apart.
    const WideString exe = GetWindowExeBaseNameLowerW(window);
    if (core->isWhiteListActive)
        view.flagAnswer = ExeListHas(core->whAppL, exe) ? 1 : 0;
    else
        view.flagAnswer = ExeListHas(core->blAppL, exe) ? 0 : 1;
    return view.flagAnswer;
}

uint8_t QueryOfficeTitle(SharedBlock& view, vDKCore* core, uintptr_t window)
{
    wchar_t wide[256] = {};
    int length = GetWindowTextW(Handle(window), wide, 256);
    const std::string title = platform::WideToAnsi(
        std::u16string_view(reinterpret_cast<char16_t*>(wide), size_t(length > 0 ? length : 0)));
    uint8_t answer = title.find("??") != std::string::npos ? 1 : 0;
    if (core)
        for (auto* n = core->addOffStrs.Head; n && !answer; n = n->Next) {
            // An empty entry would be found in every title and make every dialog an Office one.
            const AnsiString entry = n->Item ? n->Item->ToAnsiString() : AnsiString();
            if (!entry.IsEmpty() && title.find(entry.c_str()) != std::string::npos)
                answer = 1;
        }
    view.flagAnswer = answer;
    return answer;
}

bool IsQuestion(uint32_t command)
{
    return command == CmdQueryKind || command == CmdQueryAllowed || command == CmdQueryOfficeTitle;
}

// The negative answer for a query whose window does not exist, so the asker never reads the answer
// to an earlier question.
void AnswerNothing(SharedBlock& view, uint32_t command)
{
    switch (command) {
    case CmdQueryKind:
        view.kindAnswer = dkNone;
        SetBlockText(view.exchangeName, AnsiString());
        break;
    case CmdQueryTitle:
    case CmdQueryEditClass:
        SetBlockText(view.textAnswer, AnsiString());
        break;
    case CmdQueryAllowed:
    case CmdQueryOfficeTitle:
        view.flagAnswer = 0;
        break;
    default:
        break;
    }
}

void SystemOpenPage(const AnsiString& address)
{
    auto result = reinterpret_cast<intptr_t>(
        ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result == ERROR_FILE_NOT_FOUND)
        ShellExecuteA(nullptr, "open", "explorer", address.c_str(), nullptr, SW_SHOWNORMAL);
}

// Slots of dialogs whose program died are freed, and what the launcher kept for windows that are gone
// is released; at most once a sweep interval, as the idle call comes often.
void SweepDeadDialogs(vLauncherState& launcher)
{
    const uint32_t now = LauncherTickCount();
    if (launcher.swept && now - launcher.lastSweep < deadSlotSweepInterval)
        return;
    launcher.swept = true;
    launcher.lastSweep = now;
    for (BlockWindow window : ReclaimDeadSlots(LauncherSetupView()))
        launcher.served.Forget(window);
    launcher.served.ForgetGone([](uintptr_t window) { return IsWindow(Handle(window)) != FALSE; });
}

// UM_SHUTDOWN: the menu command in wParam, lParam the first guard word.
void RunCommandMessage(uint32_t command, uint32_t guard)
{
    // The about and settings windows show modally: run inside another thread's send, the loop would
    // keep the sender (a panel's dialog) waiting until the user closed the window. That send is
    // answered at once, and the command comes back posted to the launcher's window.
    const DWORD sent = InSendMessageEx(nullptr);
    if (guard == 32 && (sent & ISMEX_SEND) && !(sent & ISMEX_REPLIED)) {
        HWND launcher = Handle(Launcher().window);
        if (launcher && IsWindow(launcher))
            PostMessageW(launcher, UM_SHUTDOWN, command, guard);
        return;
    }
    CallBackFunction(2, command, guard, 33);
}

} // namespace

uintptr_t SendToDialog(uintptr_t window, uint32_t message, uintptr_t wParam, intptr_t lParam, bool* ok)
{
    DWORD_PTR result = 0;
    bool delivered = window && IsWindow(Handle(window)) &&
                     SendMessageTimeoutA(Handle(window), message, wParam, lParam,
                                         SMTO_NORMAL | SMTO_ABORTIFHUNG, launcherSendTimeout, &result) != 0;
    if (ok)
        *ok = delivered;
    return delivered ? uintptr_t(result) : 0;
}

bool IsAttachCandidate(uintptr_t window, bool placement)
{
    HWND handle = Handle(window);
    if (!window || !IsWindow(handle) || (GetWindowLongA(handle, GWL_STYLE) & WS_CHILD))
        return false;
    if (!IsDialogClass(window) || IsExplorerWindow(window))
        return false;
    return !placement || HasFileDialogLayout(window) || HasFolderBrowserShape(window);
}

void PushSettingsToDialog(uintptr_t window, bool attach)
{
    vDKCore* core = Launcher().core;
    SharedBlock* view = LauncherSetupView();
    if (!core || !view)
        return;
    vServedDialogs& served = Launcher().served;
    if (attach) {
        vFoldDialog* record = FindOrCreateDialogRecord(core, window);
        const AnsiString text = GetSettingsText(*core, record);
        if (!served.Pushed(window, text))
            return;
        // The template that matched when the dialog was answered its kind, for its panel.
        if (DialogSlot* slot = FindDialogSlot(BlockWindow(window), view))
            SetBlockText(slot->templateName, served.TemplateName(window));
        // The area holds this text for the dialog until the push ends, whatever is served meanwhile.
        vTextLease lease(*view, TimedLeaseWait(leaseWriteBound));
        if (!lease.Ticket())
            return;
        SetBlockText(view->appSettingsText, TagTextFor(window, text));
        lease.MarkWritten();
        SendToDialog(window, UM_COMMAND, CmdBuildPanel, 0);
    } else {
        // The dialog hands its settings back during the detach (its pull is served while we wait).
        bool delivered = false;
        SendToDialog(window, UM_COMMAND, CmdDetachDialog, 0, &delivered);
        if (delivered)
            served.Forget(window);
    }
}

void PullSettingsFromDialog(uintptr_t window)
{
    vDKCore* core = Launcher().core;
    SharedBlock* view = LauncherSetupView();
    if (!core || !view)
        return;
    vServedDialogs& served = Launcher().served;
    // A copy: requests served while we wait for the dialog below may change the record.
    const AnsiString* kept = served.PushedText(window);
    if (!kept)
        return;
    const AnsiString pushed = *kept;
    vFoldDialog* record = FindOrCreateDialogRecord(core, window);
    // The text area is this request's until the lease goes; the dialog answers under its ticket, and
    // not at all once the lease is closed, when the launcher no longer waits for it.
    vTextLease lease(*view, TimedLeaseWait(leaseWriteBound));
    bool delivered = false;
    if (lease.Ticket())
        SendToDialog(window, UM_COMMAND, CmdWriteSettings, intptr_t(lease.Ticket()), &delivered);
    const bool answered = lease.Close() || delivered;
    // Without an answer, or with a text not tagged by this dialog, the text area holds something
    // else: another dialog's text, or what another program put there.
    const AnsiString returned = GetBlockText(view->appSettingsText);
    if (answered && record && TextIsFor(window, returned))
        ReadSettingsText(*core, returned, record, &pushed);
    // A pull is the dialog's detach: what it was given is no longer needed.
    served.Forget(window);
}

void RestoreDialogPlacement(uintptr_t window)
{
    vDKCore* core = Launcher().core;
    if (!core)
        return;
    vFoldDialog* record = FindOrCreateDialogRecord(core, window);
    ApplyDialogPlacement(window, record ? record->owner : nullptr);
}

void ApplyDialogPlacement(uintptr_t window, vFoldApplication* application)
{
    HWND handle = Handle(window);
    if (!application || !IsWindow(handle) || !application->usePercentResize)
        return;
    // SetWindowPos waits for the window's thread; a hung dialog would hang the launcher with it.
    if (IsHungAppWindow(handle))
        return;
    RECT rect = {};
    GetWindowRect(handle, &rect);
    const bool folderBrowser = HasFolderBrowserShape(window);
    PlacementRequest request;
    request.set = PlacementSetOf(*application, folderBrowser);
    request.screenWidth = GetSystemMetrics(SM_CXSCREEN);
    request.screenHeight = GetSystemMetrics(SM_CYSCREEN);
    request.sizable = (GetWindowLongA(handle, GWL_STYLE) & WS_THICKFRAME) != 0;
    request.currentWidth = rect.right - rect.left;
    request.currentHeight = rect.bottom - rect.top;
    // The panel and the information strip that will stand beside the dialog, as the user left them
    // for its kind.
    if (const vDKCore* core = Launcher().core) {
        const bool panelOpen = folderBrowser ? core->aPanelOpenedBFF : core->aPanelOpenedOS;
        const bool stripShown = folderBrowser ? core->aInfoOpenedBFF : core->aInfoOpenedOS;
        request.panelWidth = panelOpen ? panelStartOpenWidth : GetPanelWidth(PanelMeasures{});
        request.stripHeight = stripShown ? infoStripDesignHeight : 0;
    }
    const vWindowRect place = PlaceDialogPerMille(request);
    const UINT flags = SWP_NOZORDER | (request.sizable ? 0 : SWP_NOSIZE);
    SetWindowPos(handle, nullptr, place.left, place.top, place.Width() + 1, place.Height() + 1,
                 flags | SWP_NOREDRAW);
    SetWindowPos(handle, nullptr, place.left, place.top, place.Width(), place.Height(), flags);
}

void DispatchRequest(uint32_t command, uintptr_t window)
{
    vLauncherState& launcher = Launcher();
    SharedBlock* view = LauncherSetupView();
    const bool isWindow = window && IsWindow(Handle(window));
    const bool inSlot = isWindow && FindDialogSlot(BlockWindow(window), view) != nullptr;
    const bool candidate = isWindow && !inSlot && RequestNeedsAttachCandidate(command) &&
                           IsAttachCandidate(window, command == CmdRestorePlacement);
    if (!AcceptRequest(command, isWindow, inSlot, candidate) ||
        !ServedAllows(launcher.served, command, window)) {
        if (view)
            AnswerNothing(*view, command);
        if (IsQuestion(command))
            AnswerAsker(0);
        return;
    }
    vDKCore* core = launcher.core;
    switch (command) {
    case CmdMarkChanged:
        launcher.idleSave.MarkChanged();
        return;
    case CmdMirrorOwed:
        // The worker looks for the marks itself: nothing here touches a file.
        if (launcher.mirrors)
            launcher.mirrors->Wake();
        return;
    case CmdPullSettings:
        PullSettingsFromDialog(window);
        launcher.idleSave.MarkChanged();
        return;
    case CmdPushSettings:
        PushSettingsToDialog(window, true);
        return;
    case CmdDetachRequest:
        PushSettingsToDialog(window, false);
        return;
    case CmdAttachBounce:
        // The attach must run on the dialog's own thread, and the bounce waits there in its queue
        // until the dialog's message loop runs. Not waited for: the dialog asks while it is being
        // shown, before its loop has run, and a thread that was busy for some seconds before that
        // (a program that worked a while before it opened the dialog) counts as hung: a send that
        // gives up on hung windows would leave the dialog without its panel, one that waits would
        // keep every other program's requests waiting.
        SendNotifyMessageA(Handle(window), UM_COMMAND, CmdAttachBounce, LPARAM(window));
        // The dialog runs the attach once it has shown, and its first question needs the program
        // behind the window: looked up while the dialog is still busy showing, the answer is ready.
        if (!inSlot)
            GetWindowExeNameW(window);
        return;
    case CmdRestorePlacement:
        RestoreDialogPlacement(window);
        return;
    default:
        break;
    }
    if (!view) {
        if (IsQuestion(command))
            AnswerAsker(0);
        return;
    }
    switch (command) {
    case CmdQueryKind:
        AnswerAsker(QueryKind(*view, core, window));
        break;
    case CmdQueryTitle:
        QueryTitle(*view, window);
        break;
    case CmdQueryEditClass:
        QueryEditClass(*view, core);
        break;
    case CmdQueryAllowed:
        AnswerAsker(QueryAllowed(*view, core, window));
        break;
    case CmdQueryOfficeTitle:
        AnswerAsker(QueryOfficeTitle(*view, core, window));
        break;
    default:
        break;
    }
}

void RunMenuCommand(uint32_t command)
{
    switch (command) {
    case 0:
        // The window reads the template file again only when it opens: one that is open already
        // comes forward with the user's unsaved edits.
        ShowDialogTemplatesWindow();
        break;
    case 1:
        ShowAboutWindow();
        break;
    case 2:
        DoHelp();
        break;
    case 4:
        ShowSettingsWindow();
        break;
    case 5:
        OpenTutorial();
        break;
    default:
        break;
    }
}

void OpenTutorial()
{
    const AnsiString address = TutorialAddress(LauncherProgramFolder());
    vSetupSeams& seams = SetupSeams();
    if (seams.openPage)
        seams.openPage(address);
    else
        SystemOpenPage(address);
}

bool CallBackFunction(uint32_t mode, uint32_t a, uint32_t b, uint32_t c) noexcept
{
    // The launcher's window procedure called us: nothing may leave the library there.
    platform::GuardEntry("_CallBackFunction", [&] {
        switch (mode) {
        case 0: {
            vLauncherState& launcher = Launcher();
            SweepDeadDialogs(launcher);
            // The saves run on the save worker; their outcomes come back here.
            TakeLauncherSaveOutcomes(false);
            launcher.idleSave.Idle(LauncherTickCount(), [&launcher](uint64_t changes) {
                BeginSettingsSave(launcher, changes, LauncherTickCount(), false);
            });
            // The launcher's loop makes its idle call only after a message: while a refused save
            // waits for its retry, a timer of the launcher's window brings one when it is due.
            if (HWND window = reinterpret_cast<HWND>(launcher.window)) {
                if (launcher.idleSave.RetryWaiting())
                    SetTimer(window, saveRetryTimer, vIdleSave::retryInterval, nullptr);
                else
                    KillTimer(window, saveRetryTimer);
            }
            ShowLauncherNotices(launcher);
            break;
        }
        case 1:
            if (a == WM_MOUSEMOVE)
                break;
            if (a == UM_COMMAND)
                DispatchRequest(b, uintptr_t(c));
            else if (a == UM_SHUTDOWN)
                RunCommandMessage(b, c);
            break;
        case 2:
            if (b == 32 && c == 33)
                RunMenuCommand(a);
            break;
        default:
            break;
        }
    });
    return true;
}

bool Translate(int32_t index, char* buffer) noexcept
{
    return platform::GuardEntry("_Translate", false, [&] {
        TMappedMemory temporary(TMappedMemory::mmOpen);
        if (!temporary.view)
            return false;
        return CopyLauncherText(temporary.view, index, buffer);
    });
}

void DestroyLauncherWindows()
{
    DestroyDialogTemplatesWindow();
    DestroyAboutWindow();
    DestroySettingsWindow();
}
