#include "classlib/win/Forms.h"

#include "classlib/win/ControlsPrivate.h"

#include <algorithm>

TApplication* TApplicationAccess::operator->() const
{
    static TApplication application(nullptr);
    return &application;
}

// ---------------------------------------------------------------------------------------------
// TForm

namespace {

// The window styles that make a form's frame, and those of each border style.
const DWORD frameStyles =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
const DWORD frameExStyles = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;
struct FrameStyle {
    DWORD style;
    DWORD exStyle;
};
FrameStyle FrameOf(TFormBorderStyle border)
{
    switch (border) {
    case bsNone:
        return {WS_POPUP, 0};
    case bsSingle:
        return {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0};
    case bsDialog:
        return {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME};
    case bsToolWindow:
        return {WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW};
    case bsSizeToolWin:
        return {WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW};
    default:
        return {WS_OVERLAPPEDWINDOW, 0};
    }
}

} // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    Visible = false;
}

TForm::~TForm()
{
    DoDestroy();
}

void TForm::DoDestroy()
{
    if (destroyFired_)
        return;
    destroyFired_ = true;
    if (OnDestroy)
        OnDestroy(this);
}

void TForm::SetVisible(const bool& value)
{
    if (value)
        GetHandle();
    TWinControl::SetVisible(value);
}

void TForm::ShowNoActivate()
{
    // The window reports that it is visible (WM_WINDOWPOSCHANGED).
    ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
}

void TForm::CreateParams(TCreateParams& params)
{
    const bool placed = GetWidth() || GetHeight();
    TWinControl::CreateParams(params);
    params.WinClassName = OwnClassNamed(ClassName());
    const FrameStyle frame = FrameOf(borderStyle_);
    params.Style = frame.style | WS_CLIPCHILDREN;
    params.ExStyle = frame.exStyle;
    if (!placed) {
        // Where the system puts new windows.
        params.X = CW_USEDEFAULT;
        params.Y = CW_USEDEFAULT;
        params.Width = 320;
        params.Height = 240;
    }
}

void TForm::HandleCreated()
{
    TWinControl::HandleCreated();
    AdjustSize();
}

void TForm::SetBorderStyle(const TFormBorderStyle& value)
{
    if (value == borderStyle_)
        return;
    borderStyle_ = value;
    if (!HandleAllocated())
        return;
    HWND window = Handle;
    const FrameStyle frame = FrameOf(value);
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE) & ~LONG_PTR(frameStyles);
    // A form placed on a control stays a child window.
    const DWORD added = style & WS_CHILD ? frame.style & ~DWORD(WS_POPUP) : frame.style;
    SetWindowLongPtrW(window, GWL_STYLE, style | LONG_PTR(added));
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE) & ~LONG_PTR(frameExStyles);
    SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | LONG_PTR(frame.exStyle));
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    AdjustSize();
}

void TForm::SetAutoSize(const bool& value)
{
    autoSize_ = value;
    AdjustSize();
}

void TForm::AdjustSize()
{
    if (!autoSize_ || adjusting_)
        return;
    adjusting_ = true;
    // The controls that the new size moves by their anchors do not size the form again; what the
    // form's own resize handling changes is measured once more after it.
    controls_private::AtExit done([this] { adjusting_ = false; });
    for (int pass = 0; pass < 3; ++pass) {
        int right = -1, bottom = -1;
        for (int i = 0; i < GetControlCount(); ++i) {
            TControl* c = GetControl(i);
            if (c->GetVisible() && c->GetAlign() == alNone) {
                right = std::max(right, c->GetLeft() + c->GetWidth());
                bottom = std::max(bottom, c->GetTop() + c->GetHeight());
            }
        }
        if (right < 0)
            return; // nothing to follow
        if (pass > 0 && right == GetClientWidth() && bottom == GetClientHeight())
            return;
        SetClientSize(right, bottom);
    }
}

void TForm::ControlChanged(TControl* control)
{
    TWinControl::ControlChanged(control);
    if (control->GetAlign() == alNone)
        AdjustSize();
}

void TForm::SizeMessage(TMessage& message)
{
    const bool wasVisible = GetVisible();
    TWinControl::SizeMessage(message);
    if (message.Msg == WM_WINDOWPOSCHANGED && !wasVisible && GetVisible())
        DoShow();
}

void TForm::Dispatch(TMessage& message)
{
    if (message.Msg == WM_ACTIVATE && LOWORD(message.WParam) == WA_INACTIVE && OnDeactivate)
        OnDeactivate(this);
    TWinControl::Dispatch(message);
}

void TForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

// ---------------------------------------------------------------------------------------------
// TApplication

HWND TApplication::DialogOwner() const
{
    if (HWND active = GetActiveWindow())
        return active;
    if (MainForm && MainForm->HandleAllocated()) {
        HWND main = MainForm->Handle;
        if (GetWindowThreadProcessId(main, nullptr) == GetCurrentThreadId())
            return main;
    }
    return nullptr;
}

void TApplication::ProcessMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

int TApplication::MessageBoxA(const char* text, const char* caption, int flags)
{
    HWND owner = DialogOwner();
    UINT style = UINT(flags);
    if (!owner)
        style |= MB_TASKMODAL;
    return MessageBoxW(owner, WideText(text).c_str(), WideText(caption).c_str(), style);
}
