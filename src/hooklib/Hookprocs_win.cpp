// The four global hook procedures, exported by their plain names. The two call-window-procedure
// hooks run inside every program with windows, for every message sent there: their road for a
// message that does not concern us is a few comparisons and the next-hook call, with no allocation,
// no view opened and no other system call. The two low-level input hooks run on the launcher's
// thread and only post.
#include "hooklib/Hookprocs_win.h"

#include "hooklib/Attach.h"
#include "hooklib/Dialogstate.h"
#include "hooklib/Recognition.h"
#include "hooklib/Setup.h"
#include "hooklib/Shareddata.h"
#include "platform/Fpuword.h"

#include "platform/Entryguard.h"

#include <windows.h>

#include <commdlg.h>

#include <cstring>
#include <string>

namespace {

HWND Handle(uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

HHOOK Hook(uint32_t handle)
{
    return reinterpret_cast<HHOOK>(uintptr_t(handle));
}

// The file dialog's notification this thread's hook is handing to one slot window of this thread,
// for the length of that send: the only notification a UM_DIALOGNOTIFYSYNC may stand for.
struct HandedNotify {
    HWND receiver;
    const OFNOTIFYW* notify;
};
thread_local const HandedNotify* handedNotify = nullptr;

void PostToSlots(SharedBlock& view, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const DialogSlot& slot : view.slots)
        if (BlockWindow window = slot.dialogWindow)
            PostMessageW(Handle(window), message, wParam, lParam);
}

// WM_SHOWWINDOW of a dialog-class window: offer it for attachment, and have the launcher put a
// file or folder dialog at its remembered place before it becomes visible.
void OfferShownDialog(HWND hwnd)
{
    const uintptr_t window = uintptr_t(hwnd);
    if (IsExplorerWindow(window) || !IsDialogClass(window))
        return;
    SharedBlock* view = GetProcessView();
    if (!view || !view->launcherWindow)
        return;
    PostToLauncher(*view, CmdAttachBounce, window);
    if ((HasFileDialogLayout(window) || HasFolderBrowserShape(window)) &&
        IsApplicationAllowed(window, view, false)) {
        view->placementBusy = 1;
        SendToLauncher(*view, CmdRestorePlacement, window);
        view->placementBusy = 0;
    }
    PostToLauncher(*view, CmdAttachBounce, window);
}

// The file a file dialog reports at its OK, read from the dialog's own structure: no further than
// its buffer, in the caller's character width. Empty for a structure of a size we do not know.
WideString ChosenFileOfNotify(HWND receiver, const OFNOTIFYW* notify)
{
    const OPENFILENAMEW* ofn = FileDialogStructure(notify);
    if (!ofn || !ofn->lpstrFile || !ofn->nMaxFile)
        return WideString();
    const bool wide = FileBufferIsWide(receiver, *ofn);
    const DWORD limit = ofn->nMaxFile;
    WideString file;
    if (wide) {
        const wchar_t* text = ofn->lpstrFile;
        DWORD n = 0;
        while (n < limit && text[n])
            ++n;
        file = WideString(std::u16string(reinterpret_cast<const char16_t*>(text), n));
    } else {
        const char* text = reinterpret_cast<const char*>(ofn->lpstrFile);
        DWORD n = 0;
        while (n < limit && text[n])
            ++n;
        file = WideString(AnsiString(text, int(n)));
    }
    return CompleteChosenFile(file, ReadDefaultExtension(*ofn, wide));
}

// The chosen file goes into the block, as it always has, and is kept for the dialog that reported it
// when this process serves that dialog: its close records its own file, never another program's.
void RecordChosenFile(SharedBlock& view, HWND receiver, const OFNOTIFYW* notify)
{
    const WideString chosen = ChosenFileOfNotify(receiver, notify);
    StoreChosenFile(view, chosen);
    HWND dialog = GetAncestor(receiver, GA_ROOT);
    uintptr_t previous = 0;
    int32_t procIndex = 0;
    if (dialog && FindSubclass(BlockWindow(uintptr_t(dialog)), previous, procIndex))
        KeepChosenFile(uintptr_t(dialog), chosen);
}

void RelayFileDialogNotify(SharedBlock& view, HWND receiver, const OFNOTIFYW* notify)
{
    const UINT code = notify->hdr.code;
    if (LOBYTE(LOWORD(GetVersion())) < 6) {
        // The notification's pointer is valid only here: it goes to the slot windows of this thread
        // alone.
        const DWORD thread = GetCurrentThreadId();
        for (const DialogSlot& slot : view.slots)
            if (BlockWindow window = slot.dialogWindow)
                if (GetWindowThreadProcessId(Handle(window), nullptr) == thread)
                    SendDialogNotifySync(Handle(window), notify);
    }
    if (code == UINT(CDN_FILEOK))
        RecordChosenFile(view, receiver, notify);
    PostToSlots(view, UM_DIALOGNOTIFY, code, 0);
}

bool IsFileDialogNotify(UINT code)
{
    return code == UINT(CDN_SELCHANGE) || code == UINT(CDN_FOLDERCHANGE) || code == UINT(CDN_FILEOK);
}

void AttachOnBounce(HWND hwnd)
{
    SharedBlock* view = GetProcessView();
    if (!view)
        return;
    const uintptr_t window = uintptr_t(hwnd);
    if (AttachToDialog(window, true, view, procIndexDialog))
        SendToLauncher(*view, CmdPushSettings, window);
}

// The return hook's part for one message that concerns us.
void AfterMessage(const CWPRETSTRUCT& m)
{
    const UINT message = m.message;
    if (message == WM_ACTIVATE) {
        if (LOWORD(m.wParam) == WA_ACTIVE && IsOfficeFileDialog(uintptr_t(m.hwnd)))
            if (SharedBlock* view = GetProcessView())
                PostToLauncher(*view, CmdAttachBounce, uintptr_t(m.hwnd));
    } else if (message == WM_NOTIFY) {
        SharedBlock* view = GetProcessView();
        if (view)
            RelayFileDialogNotify(*view, m.hwnd, reinterpret_cast<const OFNOTIFYW*>(m.lParam));
    } else if (message == WM_CREATE || message == WM_INITDIALOG) {
        SharedBlock* view = GetProcessView();
        if (view && CreationRecordWanted(*view)) {
            view->lastCreateCode = HC_ACTION;
            view->lastCreateMessage = message;
            view->lastCreateWindow = BlockWindow(uintptr_t(m.hwnd));
        }
    } else if (message == UM_COMMAND) {
        // Only the launcher's bounce of the window's own attach request; anything else that looks
        // like it is left alone.
        if (m.wParam == CmdAttachBounce && reinterpret_cast<HWND>(m.lParam) == m.hwnd)
            AttachOnBounce(m.hwnd);
    } else if (message == UM_SHUTDOWN) {
        if (m.wParam == 1)
            if (SharedBlock* view = GetProcessView())
                SendToLauncher(*view, CmdDetachRequest, uintptr_t(m.hwnd));
    }
}

bool ConcernsReturnHook(const CWPRETSTRUCT& m, bool sentByThisProcess)
{
    switch (m.message) {
    case WM_ACTIVATE:
        return LOWORD(m.wParam) == WA_ACTIVE;
    case WM_NOTIFY:
        // A notification's pointer is only good when it comes from this process.
        return sentByThisProcess && m.lParam &&
               IsFileDialogNotify(reinterpret_cast<const NMHDR*>(m.lParam)->code);
    case WM_CREATE:
    case WM_INITDIALOG:
        return true;
    default:
        return (m.message == UM_COMMAND && m.wParam == CmdAttachBounce) ||
               (m.message == UM_SHUTDOWN && m.wParam == 1);
    }
}

// The two low-level input hooks run on the launcher's thread, against its setup view; work gets the
// view for an event to act on.
template <class Work>
LRESULT InputHook(const char* entry, uint32_t SharedBlock::*nextHook, int code, WPARAM wParam, LPARAM lParam,
                  Work&& work)
{
    uint32_t next = 0;
    platform::GuardEntry(entry, [&] {
        SharedBlock* view = LauncherSetupView();
        if (!view)
            return;
        next = view->*nextHook;
        if (code >= 0 && lParam)
            work(*view);
    });
    return CallNextHookEx(Hook(next), code, wParam, lParam);
}

} // namespace

// Whether the file buffer of a file dialog holds UTF-16. The windows tell in most cases: a Unicode
// window that got the notification belongs to a Unicode caller, and a dialog that is not a Unicode
// window at all has an ANSI caller. An ANSI child in a Unicode dialog is either (Windows makes its
// dialog Unicode for every caller; Wine makes the child ANSI for every caller): then the text
// decides, read only as far as an ANSI buffer of that size goes. A UTF-16 path shows ":\" after its
// drive letter or begins with "\\"; ANSI bytes read in pairs never look like that.
bool FileBufferIsWide(HWND receiver, const OPENFILENAMEW& ofn)
{
    if (IsWindowUnicode(receiver))
        return true;
    HWND dialog = GetAncestor(receiver, GA_ROOT);
    if (!dialog || !IsWindowUnicode(dialog))
        return false;
    const auto* units = reinterpret_cast<const char16_t*>(ofn.lpstrFile);
    const DWORD limit = ofn.nMaxFile / 2;
    if (limit >= 2 && units[0] == u'\\' && units[1] == u'\\')
        return true;
    for (DWORD i = 0; i + 1 < limit && units[i]; ++i)
        if (units[i] == u':' && units[i + 1] == u'\\')
            return true;
    return false;
}

WideString ReadDefaultExtension(const OPENFILENAMEW& ofn, bool wide)
{
    if (!ofn.lpstrDefExt)
        return WideString();
    if (wide) {
        const auto* text = reinterpret_cast<const char16_t*>(ofn.lpstrDefExt);
        int n = 0;
        while (n < maxDefaultExtension && text[n])
            ++n;
        return WideString(std::u16string(text, size_t(n)));
    }
    const auto* text = reinterpret_cast<const char*>(ofn.lpstrDefExt);
    int n = 0;
    while (n < maxDefaultExtension && text[n])
        ++n;
    return WideString(AnsiString(text, n));
}

void SendDialogNotifySync(HWND window, const OFNOTIFYW* notify)
{
    const HandedNotify handed{window, notify};
    struct Scope {
        const HandedNotify* outer;
        ~Scope() { handedNotify = outer; }
    } scope{handedNotify};
    handedNotify = &handed;
    SendMessageW(window, UM_DIALOGNOTIFYSYNC, notify->hdr.code, LPARAM(notify));
}

const OFNOTIFYW* HandedNotification(HWND receiver, WPARAM code, LPARAM lParam)
{
    const HandedNotify* handed = handedNotify;
    if (!handed || handed->receiver != receiver || LPARAM(handed->notify) != lParam ||
        WPARAM(handed->notify->hdr.code) != code)
        return nullptr;
    return handed->notify;
}

const OPENFILENAMEW* FileDialogStructure(const OFNOTIFYW* notify)
{
    // The structure's two sizes: without and with the trailing fields (76 and 88 bytes in a 32-bit
    // program).
    static_assert(sizeof(void*) != 4 || (sizeof(OPENFILENAME_NT4W) == 76 && sizeof(OPENFILENAMEW) == 88));
    const OPENFILENAMEW* ofn = notify ? notify->lpOFN : nullptr;
    if (!ofn || (ofn->lStructSize != sizeof(OPENFILENAME_NT4W) && ofn->lStructSize != sizeof(OPENFILENAMEW)))
        return nullptr;
    return ofn;
}

extern "C" {

// Every hook passes the event on, whatever its own part did: the chain belongs to every program that
// hooks after us.

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam)
{
    return InputHook("KeyboardProc", &SharedBlock::hookKeyboardLL, code, wParam, lParam,
                     [&](SharedBlock& view) {
                         // Only releases are forwarded.
                         if (reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->flags & LLKHF_UP)
                             PostToSlots(view, UM_HOOKINPUT, WM_KEYUP, 0);
                     });
}

LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam)
{
    return InputHook("MouseProc", &SharedBlock::hookMouseLL, code, wParam, lParam, [&](SharedBlock& view) {
        // Field by field: the block's record has the 32-bit program's layout, whose extra-information
        // word is pointer-sized in a 64-bit one.
        const auto& event = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        view.lastMouseEvent = MouseEventRecord{event.pt.x,  event.pt.y, event.mouseData,
                                               event.flags, event.time, uint32_t(event.dwExtraInfo)};
        PostToSlots(view, UM_HOOKINPUT, wParam, lParam);
    });
}

LRESULT CALLBACK WndProcRET(int code, WPARAM wParam, LPARAM lParam)
{
    platform::GuardEntry("WndProcRET", [&] {
        if (code != HC_ACTION || !lParam)
            return;
        // Here rather than when the library loads: not under the loader's lock, and only in processes
        // whose messages the hooks see.
        RegisterPrivateMessages();
        const auto& m = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (!ConcernsReturnHook(m, wParam != 0))
            return;
        vFpuScope fpu;
        AfterMessage(m);
    });
    // Read after the message was handled, which may have opened the view.
    SharedBlock* view = PeekProcessView();
    return CallNextHookEx(Hook(view ? view->hookCallWndProcRet : 0), code, wParam, lParam);
}

LRESULT CALLBACK WndProcPreview(int code, WPARAM wParam, LPARAM lParam)
{
    platform::GuardEntry("WndProcPreview", [&] {
        if (code != HC_ACTION || !lParam)
            return;
        const auto& m = *reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (m.message != WM_SHOWWINDOW || !m.wParam)
            return;
        RegisterPrivateMessages();
        vFpuScope fpu;
        OfferShownDialog(m.hwnd);
    });
    SharedBlock* view = PeekProcessView();
    return CallNextHookEx(Hook(view ? view->hookCallWndProc : 0), code, wParam, lParam);
}

} // extern "C"
