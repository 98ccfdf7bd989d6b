#include "hooklib/Attach.h"

#include "hooklib/Dialogstate.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Hookprocs_win.h"
#include "hooklib/Recognition.h"
#include "hooklib/Recordlookup.h"
#include "hooklib/Shareddata.h"
#include "hooklib/Textlease.h"
#include "platform/Fpuword.h"

#include "platform/Entryguard.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

HWND Handle(uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

// How long a request to the launcher may take before the dialog goes on without its answer.
constexpr UINT launcherTimeout = 5000;

LRESULT CALLBACK DialogSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

uintptr_t OurProcedure()
{
    return reinterpret_cast<uintptr_t>(&DialogSubclassProc);
}

// Once a window of this process runs through the subclass procedure, the library stays loaded
// until the process ends: the system unloads hook libraries when the hooks go, and a dialog that
// could not be detached (it hung when the launcher stopped, or another program subclassed it after
// us) would otherwise call into freed code.
void PinLibrary()
{
    static bool pinned = false;
    if (pinned)
        return;
    HMODULE self = nullptr;
    pinned = GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                reinterpret_cast<LPCWSTR>(&DialogSubclassProc), &self) != 0;
}

// A dialog procedure can be replaced only in a real dialog: another class's extra bytes at that
// offset are its own data.
bool HasDialogProcedure(HWND window)
{
    return GetClassLongW(window, GCW_ATOM) == 32770;
}

// A dialog whose question got no answer (the launcher was busy past the time limit, or counted as
// hung for a moment) is offered again through the launcher's queue, a few times at most: the bounce
// comes back once the launcher has served what it was busy with.
constexpr int offerAgainLimit = 3;
constexpr size_t offerAgainKept = 8;
struct OfferedAgain {
    uintptr_t window;
    int count;
};
thread_local std::vector<OfferedAgain> offeredAgain;

void OfferAgainLater(uintptr_t window, SharedBlock& view)
{
    auto found = std::find_if(offeredAgain.begin(), offeredAgain.end(),
                              [window](const OfferedAgain& o) { return o.window == window; });
    if (found == offeredAgain.end()) {
        if (offeredAgain.size() >= offerAgainKept)
            offeredAgain.erase(offeredAgain.begin());
        offeredAgain.push_back({window, 0});
        found = offeredAgain.end() - 1;
    }
    if (found->count >= offerAgainLimit)
        return;
    ++found->count;
    PostToLauncher(view, CmdAttachBounce, window);
}

void ForgetOfferedAgain(uintptr_t window)
{
    std::erase_if(offeredAgain, [window](const OfferedAgain& o) { return o.window == window; });
}

// What the launcher said of the window's application: allowed, not allowed, or nothing (no answer
// came). A window this thread asked about last time is answered from the cache when asked: the
// dialog is asked about once when it shows and again when it attaches, moments later.
enum class Allowed { yes, no, unknown };
struct AllowedCache {
    uintptr_t window = 0;
    bool answer = false;
};
thread_local AllowedCache allowedCache;

Allowed AskAllowed(uintptr_t window, SharedBlock& view, bool useCache)
{
    if (useCache && allowedCache.window == window)
        return allowedCache.answer ? Allowed::yes : Allowed::no;
    uint8_t answer = 0;
    if (!AskLauncher(view, CmdQueryAllowed, window, answer))
        return Allowed::unknown;
    allowedCache = {window, answer != 0};
    return answer ? Allowed::yes : Allowed::no;
}

// The answer to a question of this thread that the launcher served on this very thread (a send to
// a window of one's own thread is a plain call): questionAnswerMark and the answer, 0 when none.
thread_local uint32_t answerForThisThread = 0;

// The window whose attach this thread is running. The launcher bounces both offers of a shown dialog,
// and the second arrives while the first attach waits for the launcher's answers: it is the same
// attach, already under way, and asks nothing more.
thread_local uintptr_t attachUnderWay = 0;

bool Attach(uintptr_t window, SharedBlock* view, int32_t procIndex)
{
    HWND hwnd = Handle(window);
    if (!view || !window || !IsWindow(hwnd) ||
        GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId() || attachUnderWay == window)
        return false;
    struct UnderWay {
        uintptr_t outer;
        ~UnderWay() { attachUnderWay = outer; }
    } underWay{attachUnderWay};
    attachUnderWay = window;
    if (FindDialogSlot(BlockWindow(window), view))
        return false;
    const Allowed allowed = AskAllowed(window, *view, true);
    if (allowed == Allowed::unknown)
        OfferAgainLater(window, *view);
    if (allowed != Allowed::yes)
        return false;
    if (procIndex == procIndexDialog && !HasDialogProcedure(hwnd))
        return false;
    const uintptr_t previous = uintptr_t(GetWindowLongPtrW(hwnd, procIndex));
    if (!previous || previous == OurProcedure())
        return false;
    // Recorded before it is installed: messages that come while the launcher is asked below must
    // find their way on.
    RememberSubclass(BlockWindow(window), previous, procIndex);
    if (!SetWindowLongPtrW(hwnd, procIndex, LONG_PTR(OurProcedure()))) {
        ForgetSubclass(BlockWindow(window));
        return false;
    }
    PinLibrary();

    uint8_t kind = dkNone;
    if (IsExplorerWindow(window)) {
        kind = dkExplorer;
    } else if (!AskLauncher(*view, CmdQueryKind, window, kind)) {
        kind = dkNone;
        OfferAgainLater(window, *view);
    }

    bool attached = false;
    if (kind == dkFileDialog || kind == dkBrowseFolder || kind == dkExplorer) {
        if (DialogSlot* slot = ClaimDialogSlot(BlockWindow(window), view)) {
            // The launcher names the template that matched when it pushes the dialog its settings:
            // the block's exchange field is every program's.
            SetBlockText(slot->templateName, AnsiString());
            slot->dialogKind = kind;
            SetSlotPreviousProc(slot, previous);
            slot->slotSettings = 0;
            attached = true;
        }
    }
    // Not ours to serve: the dialog gets its own procedure back as if nothing happened. Should
    // another program have put its own on top meanwhile, ours stays in the chain and keeps passing
    // messages on.
    if (!attached && uintptr_t(GetWindowLongPtrW(hwnd, procIndex)) == OurProcedure() &&
        SetWindowLongPtrW(hwnd, procIndex, LONG_PTR(previous)))
        ForgetSubclass(BlockWindow(window));
    if (attached)
        ForgetOfferedAgain(window);
    ++view->attachCount;
    return attached;
}

// The dialog's settings are about to go with its slot: what its panel keeps unwritten is written now,
// or the user told, while the slot still leads to the settings.
void SaveBeforeSlotGoes(DialogSlot* slot, uintptr_t window)
{
    if (vDKCore* settings = FindSlotSettings(slot))
        if (vFoldDialog* record = FindDialogRecordByWindow(settings, window))
            SaveKeptChangesAtClose(*record, *settings);
}

bool Detach(uintptr_t window, SharedBlock* view, int32_t procIndex)
{
    HWND hwnd = Handle(window);
    if (view)
        SendToLauncher(*view, CmdPullSettings, window);
    DialogSlot* slot = FindDialogSlot(BlockWindow(window), view);
    if (!slot)
        return true;
    // Another program subclassed the window after us: taking our procedure out now would cut it
    // off. The slot stays until the window is gone.
    if (uintptr_t(GetWindowLongPtrW(hwnd, procIndex)) != OurProcedure())
        return true;
    uintptr_t previous = 0;
    int32_t installedIndex = procIndex;
    const bool known = FindSubclass(BlockWindow(window), previous, installedIndex);
    SaveBeforeSlotGoes(slot, window);
    FreeDialogSlot(slot);
    if (!known || !previous)
        return false;
    ForgetSubclass(BlockWindow(window));
    // Our procedure sees no more of this window, not even its WM_NCDESTROY.
    ForgetDialogSnapshot(window);
    return SetWindowLongPtrW(hwnd, installedIndex, LONG_PTR(previous)) != 0;
}

// WM_DESTROY and the launcher's detach request.
void DetachOnDestroy(uintptr_t window, SharedBlock* view)
{
    AttachToDialog(window, false, view, procIndexDialog);
    // Still in a slot: another program subclassed the window after us. Its record goes now, as the
    // window does.
    if (DialogSlot* slot = FindDialogSlot(BlockWindow(window), view)) {
        SaveBeforeSlotGoes(slot, window);
        if (vDKCore* settings = FindSlotSettings(slot))
            ForgetDialogRecord(settings, window, GetBlockText(slot->dialogRecordName));
    }
}

// The launcher's pull: the dialog's state recorded and its settings text handed back in the block,
// under the lease the launcher sent with the request (ticket). The launcher waits for this with a
// time limit: the panel's slow part (the refresh of the Explorer mirrors) runs after the answer.
void WriteSettings(uintptr_t window, SharedBlock& view, uint32_t ticket)
{
    DialogSlot* slot = FindDialogSlot(BlockWindow(window), &view);
    vDKCore* settings = GetSlotSettings(slot);
    if (!settings)
        return;
    // Settings that were never given to this dialog are defaults: handing them back would overwrite
    // the launcher's records. The text area is emptied instead, which the launcher does not take.
    vFoldDialog* record = settings->loaded ? FindOrCreateDialogRecord(settings, window) : nullptr;
    AnsiString text;
    std::function<void()> afterAnswer;
    if (record) {
        record->window = window;
        record->dialogKind = slot->dialogKind;
        // The file this dialog reported, not the block's field, which any program may have written
        // since.
        afterAnswer = RecordDialogStateOnClose(*record);
        text = TagTextFor(window, GetSettingsText(*settings, record));
    }
    // An answer the launcher no longer waits for is not written: the area may be another request's.
    const auto write = [&] { SetBlockText(view.appSettingsText, text); };
    // Given up once the launcher would have stopped waiting for this dialog.
    WriteLeasedText(view, ticket, write, TimedLeaseWait(launcherTimeout));
    if (afterAnswer)
        afterAnswer();
}

void BuildPanel(uintptr_t window, SharedBlock& view)
{
    DialogSlot* slot = FindDialogSlot(BlockWindow(window), &view);
    vDKCore* settings = GetSlotSettings(slot);
    if (!settings)
        return;
    // Only a text the launcher tagged for this dialog: the area is shared by every program.
    const AnsiString text = GetBlockText(view.appSettingsText);
    if (!TextIsFor(window, text))
        return;
    ReadSettingsText(*settings, text, nullptr);
    settings->loaded = true;
    vFoldDialog* record = FindOrCreateDialogRecord(settings, window);
    if (!record)
        return;
    SetBlockText(slot->dialogRecordName, record->Name);
    SetupForDialog(*record, window, GetBlockText(slot->templateName), slot->dialogKind);
}

bool IsWindowOfThisThread(uintptr_t window)
{
    return window && IsWindow(Handle(window)) &&
           GetWindowThreadProcessId(Handle(window), nullptr) == GetCurrentThreadId();
}

void HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, SharedBlock& view)
{
    const uintptr_t window = uintptr_t(hwnd);
    auto record = [&] { return GetDialogRecordForWindow(window, &view); };
    switch (message) {
    case WM_COMMAND:
        // Told to close: its folder is taken while the dialog still has its folder view.
        if (DialogSlot* slot = FindDialogSlot(BlockWindow(window), &view))
            SnapshotDialogFolder(window, slot->dialogKind);
        return;
    case WM_DESTROY:
        MarkDialogClosing(window);
        DetachOnDestroy(window, &view);
        return;
    case WM_MOVE:
    case WM_SIZE:
        if (vFoldDialog* r = record())
            DockPanelToDialog(*r, true);
        return;
    case WM_ACTIVATE:
        if (vFoldDialog* r = record()) {
            const WORD state = LOWORD(wParam);
            if (state == WA_ACTIVE || state == WA_CLICKACTIVE)
                ArrangeZOrderOnDialogActivate(*r, true, 0);
            else if (state == WA_INACTIVE)
                ArrangeZOrderOnDialogActivate(*r, false, uintptr_t(lParam));
        }
        return;
    case WM_MENUSELECT:
        if (vFoldDialog* r = record())
            FocusPanelOnMenuSelect(*r);
        return;
    default:
        break;
    }
    if (message == UM_COMMAND) {
        switch (wParam) {
        case CmdWriteSettings:
            WriteSettings(window, view, uint32_t(lParam));
            break;
        case CmdBuildPanel:
            BuildPanel(window, view);
            break;
        case CmdDetachDialog:
            DetachOnDestroy(window, &view);
            break;
        case CmdDialogNotify:
            if (vFoldDialog* r = record())
                OnDialogNotifyPosted(*r, uint32_t(lParam));
            break;
        default:
            break;
        }
    } else if (message == UM_HOOKINPUT) {
        if (vFoldDialog* r = record())
            OnHookMouseMessage(*r, wParam, lParam);
    } else if (message == UM_DIALOGNOTIFY) {
        if (vFoldDialog* r = record())
            OnDialogNotifyPosted(*r, uint32_t(wParam));
    } else if (message == UM_SETFOCUS) {
        // Only a window of the dialog's own thread can take the focus from here.
        if (IsWindowOfThisThread(uintptr_t(wParam)))
            SetFocus(Handle(uintptr_t(wParam)));
    } else if (message == UM_DIALOGNOTIFYSYNC) {
        // Any program may post or send this with any number: only the notification this thread's
        // hook is handing over right now is followed.
        if (const OFNOTIFYW* notify = HandedNotification(hwnd, wParam, lParam))
            if (vFoldDialog* r = record())
                OnDialogNotifySync(*r, uint32_t(wParam), notify);
    } else if (message == UM_SETVIEWMODE) {
        if (vFoldDialog* r = record())
            SetDialogViewMode(*r, wParam, lParam);
    }
}

bool IsHandledMessage(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_COMMAND:
        return HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL);
    case WM_DESTROY:
    case WM_MOVE:
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_MENUSELECT:
        return true;
    default:
        return message == UM_COMMAND || message == UM_HOOKINPUT || message == UM_DIALOGNOTIFY ||
               message == UM_SETFOCUS || message == UM_DIALOGNOTIFYSYNC || message == UM_SETVIEWMODE;
    }
}

// The window is going: its slot and record go with it, whoever subclassed it after us.
void ReleaseWindow(uintptr_t window, SharedBlock* view)
{
    if (DialogSlot* slot = FindDialogSlot(BlockWindow(window), view)) {
        SaveBeforeSlotGoes(slot, window);
        FreeDialogSlot(slot);
    }
    ForgetSubclass(BlockWindow(window));
    ForgetDialogSnapshot(window);
}

LRESULT CALLBACK DialogSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const uintptr_t window = uintptr_t(hwnd);
    // Taken before the message is handled: the dialog's own procedure still gets WM_DESTROY after
    // the detach.
    uintptr_t previous = 0;
    int32_t procIndex = procIndexDialog;
    bool known = false;
    // The dialog belongs to another program: whatever failed here, it keeps working.
    platform::GuardEntry("DialogSubclassProc", [&] {
        known = FindSubclass(BlockWindow(window), previous, procIndex);
        const bool handled = IsHandledMessage(message, wParam);
        if (!handled && message != WM_NCDESTROY)
            return;
        vFpuScope fpu;
        SharedBlock* view = GetProcessView();
        if (view && handled)
            HandleMessage(hwnd, message, wParam, lParam, *view);
        if (message == WM_NCDESTROY)
            ReleaseWindow(window, view);
    });
    if (known && previous)
        return CallWindowProcW(reinterpret_cast<WNDPROC>(previous), hwnd, message, wParam, lParam);
    // A dialog procedure that does not handle a message answers FALSE; the dialog manager does the
    // rest.
    return procIndex == procIndexWindow ? DefWindowProcW(hwnd, message, wParam, lParam) : FALSE;
}

} // namespace

uintptr_t DialogSubclassProcAddress()
{
    return OurProcedure();
}

bool AttachToDialog(uintptr_t window, bool attach, SharedBlock* view, int32_t procIndex)
{
    if (procIndex != procIndexWindow && IsOfficeFileDialog(window))
        return AttachToDialog(window, attach, view, procIndexWindow);
    return attach ? Attach(window, view, procIndex) : Detach(window, view, procIndex);
}

vFoldDialog* GetDialogRecordForWindow(uintptr_t window, SharedBlock* view)
{
    DialogSlot* slot = FindDialogSlot(BlockWindow(window), view);
    vDKCore* settings = FindSlotSettings(slot);
    return settings ? FindOrCreateDialogRecord(settings, window) : nullptr;
}

bool SendToLauncher(SharedBlock& view, uint32_t command, uintptr_t window)
{
    HWND launcher = Handle(view.launcherWindow);
    if (!launcher)
        return false;
    DWORD_PTR result = 0;
    // Messages sent to this thread meanwhile run the program's code: with the program's own word.
    vFpuHostWait hostCode;
    return SendMessageTimeoutW(launcher, UM_COMMAND, command, LPARAM(window), SMTO_NORMAL | SMTO_ABORTIFHUNG,
                               launcherTimeout, &result) != 0;
}

void PostToLauncher(SharedBlock& view, uint32_t command, uintptr_t window)
{
    if (HWND launcher = Handle(view.launcherWindow))
        PostMessageW(launcher, UM_COMMAND, command, LPARAM(window));
}

bool AskLauncher(SharedBlock& view, uint32_t question, uintptr_t window, uint8_t& answer)
{
    HWND launcher = Handle(view.launcherWindow);
    if (!launcher)
        return false;
    answerForThisThread = 0;
    DWORD_PTR result = 0;
    vFpuHostWait hostCode;
    const bool sent = SendMessageTimeoutW(launcher, UM_COMMAND, question, LPARAM(window),
                                          SMTO_NORMAL | SMTO_ABORTIFHUNG, launcherTimeout, &result) != 0;
    const uint32_t served = std::exchange(answerForThisThread, 0);
    if (!sent)
        return false;
    uint32_t reply = uint32_t(result);
    if ((reply & questionAnswerMarkMask) != questionAnswerMark)
        reply = served;
    if ((reply & questionAnswerMarkMask) != questionAnswerMark)
        return false;
    answer = uint8_t(reply & 0xFF);
    return true;
}

void AnswerAsker(uint8_t answer)
{
    const uint32_t reply = questionAnswerMark | answer;
    const DWORD sent = InSendMessageEx(nullptr);
    if (sent & ISMEX_SEND) {
        if (!(sent & ISMEX_REPLIED))
            ReplyMessage(LRESULT(reply));
        return;
    }
    // Not sent by another thread: a send of this very thread (a plain call), whose asker reads the
    // answer when the call returns. A posted question leaves it for nobody: every question of this
    // thread starts from none.
    if (sent == ISMEX_NOSEND)
        answerForThisThread = reply;
}

bool IsApplicationAllowed(uintptr_t window, SharedBlock* view, bool useCache)
{
    if (!view || !window)
        return false;
    return AskAllowed(window, *view, useCache) == Allowed::yes;
}

bool IsOfficeFileDialog(uintptr_t window)
{
    switch (ClassifyOfficeDialog(window)) {
    case OfficeDialogVerdict::office:
        return true;
    case OfficeDialogVerdict::notOffice:
        return false;
    case OfficeDialogVerdict::askLauncher:
        break;
    }
    SharedBlock* view = GetProcessView();
    uint8_t answer = 0;
    return view && AskLauncher(*view, CmdQueryOfficeTitle, window, answer) && answer != 0;
}
