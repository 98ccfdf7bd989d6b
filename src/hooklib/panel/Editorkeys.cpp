#include "hooklib/panel/Editorkeys.h"

#include "classlib/win/Controls.h"
#include "platform/Entryguard.h"

#include <windows.h>

namespace {

struct Claim {
    HHOOK hook = nullptr;
    HWND editor = nullptr;
    HWND form = nullptr;     // the editor's top-level window
    HWND dialog = nullptr;   // activated again when the editor closes
    bool refocused = false;  // the focus was given back to the editor once
    bool movedAside = false; // the user clicked another control of the form, or pressed Tab
    // The editor's focus loss was the system's (EditorLeftByUser said so): the editor stays open until
    // the user's click elsewhere, which no focus loss will tell it of.
    bool systemTookFocus = false;
};

thread_local Claim claim;

bool Within(HWND window, HWND top)
{
    return window && (window == top || IsChild(top, window));
}

bool IsKeyMessage(UINT message)
{
    // Alt combinations (WM_SYS...) stay where the system sends them: the dialog's menu keys.
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR || message == WM_DEADCHAR;
}

bool IsMenuKey(UINT message)
{
    return message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// The form has the activation (and so the keys, in whichever of its controls): the dialog takes it.
void ActivateDialogFrom(HWND form, HWND dialog)
{
    if (form && IsWindow(dialog) && IsWindowVisible(dialog) && IsWindowEnabled(dialog) &&
        GetActiveWindow() == form)
        SetActiveWindow(dialog);
}

void EndClaim(bool activateDialog)
{
    const Claim ended = claim;
    claim = {};
    if (ended.hook)
        UnhookWindowsHookEx(ended.hook);
    if (activateDialog)
        ActivateDialogFrom(ended.form, ended.dialog);
}

// The user clicked away from the editor: the claim ends. When the system took the editor's focus
// before the click came (a window manager focusing the dialog the user clicked into) and the editor
// has not had it since, no focus loss of the user's will reach the editor: its form is told.
// (A click that moves the focus itself does so while the click is taken, before this.)
void EndClaimByClick()
{
    const HWND editor = claim.editor;
    const HWND form = claim.form;
    const bool leftOpen = claim.systemTookFocus && GetFocus() != editor;
    EndClaim(false);
    if (leftOpen && IsWindowVisible(editor))
        PostMessageW(form, editorLeftMessage, WPARAM(editor), 0);
}

void FollowMessage(MSG& m)
{
    if (!IsWindow(claim.editor) || !IsWindowVisible(claim.editor)) {
        EndClaim(true);
        return;
    }
    // An Alt key of the dialog's (its accelerators move the focus).
    if (IsMenuKey(m.message)) {
        EndClaim(false);
        return;
    }
    // A click elsewhere; on another control of the form while the editor has the focus, the focus
    // loss it makes is the user's, and the keys the form gives that control end the claim.
    if (IsMouseButtonPress(m.message) && !Within(m.hwnd, claim.editor)) {
        if (!Within(m.hwnd, claim.form) || GetFocus() != claim.editor)
            EndClaimByClick();
        else
            claim.movedAside = true;
        return;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_TAB)
        claim.movedAside = true;
    if (!IsKeyMessage(m.message) || Within(m.hwnd, claim.editor))
        return;
    // The user went on to another control of the form.
    if (claim.movedAside && Within(m.hwnd, claim.form)) {
        EndClaim(false);
        return;
    }
    // The system gave the focus to another window (a window manager that keeps its own focus does,
    // and activating the form gives it to the control it last had): the key is the editor's.
    m.hwnd = claim.editor;
    // Once: where a window manager takes the focus back, it would at every key.
    if (GetFocus() != claim.editor && !claim.refocused) {
        claim.refocused = true;
        SetFocus(claim.editor);
    }
}

LRESULT CALLBACK ClaimHook(int code, WPARAM wParam, LPARAM lParam)
{
    const HHOOK hook = claim.hook;
    // The dialog's program runs this hook for every message it takes: whatever fails here, its
    // messages go on.
    if (code == HC_ACTION && wParam == PM_REMOVE && lParam && claim.editor)
        platform::GuardEntry("EditorKeysHook", [&] { FollowMessage(*reinterpret_cast<MSG*>(lParam)); });
    return CallNextHookEx(hook, code, wParam, lParam);
}

} // namespace

void GiveKeyboardToWindow(uintptr_t window, uintptr_t dialog)
{
    const HWND editor = reinterpret_cast<HWND>(window);
    if (!editor || !IsWindow(editor) || GetWindowThreadProcessId(editor, nullptr) != GetCurrentThreadId())
        return;
    if (claim.hook)
        EndClaim(false);
    const HWND form = GetAncestor(editor, GA_ROOT);
    // The user asked for the editor in the panel: the keys come to this program, wherever the system
    // (a window manager that kept the focus elsewhere) had them. Activated, the form gives the focus
    // to the control it last had: the editor takes it after that.
    DWORD foregroundProcess = 0;
    if (const HWND foreground = GetForegroundWindow())
        GetWindowThreadProcessId(foreground, &foregroundProcess);
    if (foregroundProcess != GetCurrentProcessId())
        SetForegroundWindow(form);
    if (GetFocus() != editor)
        SetFocus(editor);
    // Typing replaces what the editor holds; an arrow key keeps it.
    if (SendMessageW(editor, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageW(editor, EM_SETSEL, 0, -1);
    claim.editor = editor;
    claim.form = form;
    claim.dialog = reinterpret_cast<HWND>(dialog);
    claim.hook = SetWindowsHookExW(WH_GETMESSAGE, ClaimHook, nullptr, GetCurrentThreadId());
    if (!claim.hook)
        claim = {};
}

bool IsMouseButtonPress(uint32_t message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}

bool KeyboardClaimedBy(uintptr_t window)
{
    return claim.hook && claim.editor == reinterpret_cast<HWND>(window);
}

bool EditorLeftByUser(uintptr_t editor)
{
    const bool userMoved = GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 ||
                           GetKeyState(VK_MBUTTON) < 0 || GetKeyState(VK_TAB) < 0;
    const HWND window = reinterpret_cast<HWND>(editor);
    const bool left = userMoved || !window || !IsWindowVisible(window) || !KeyboardClaimedBy(editor);
    if (KeyboardClaimedBy(editor))
        claim.systemTookFocus = !left;
    return left;
}

void GiveKeyboardBack()
{
    if (claim.hook)
        EndClaim(true);
}

void GiveKeyboardBackFrom(uintptr_t form, uintptr_t dialog)
{
    if (claim.hook)
        EndClaim(false);
    ActivateDialogFrom(reinterpret_cast<HWND>(form), reinterpret_cast<HWND>(dialog));
}

void GiveKeyboardTo(TWinControl* control, uintptr_t dialog)
{
    if (!control || !control->CanFocus())
        return;
    control->SetFocus();
    GiveKeyboardToWindow(uintptr_t(HWND(control->Handle)), dialog);
}
