#include "classlib/win/Forms.h"

TApplication* TApplicationAccess::operator->() const
{
    static TApplication application(nullptr);
    return &application;
}

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    Visible = false;
}

void TForm::SetVisible(const bool& value)
{
    if (value)
        GetHandle();
    TWinControl::SetVisible(value);
}

void TForm::CreateParams(TCreateParams& params)
{
    const bool placed = GetWidth() || GetHeight();
    TWinControl::CreateParams(params);
    params.Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    if (!placed) {
        // Where the system puts new windows.
        params.X = CW_USEDEFAULT;
        params.Y = CW_USEDEFAULT;
        params.Width = 320;
        params.Height = 240;
    }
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

int TApplication::MessageBoxA(const char* text, const char* caption, int flags)
{
    HWND owner = DialogOwner();
    UINT style = UINT(flags);
    if (!owner)
        style |= MB_TASKMODAL;
    return MessageBoxW(owner, WideText(text).c_str(), WideText(caption).c_str(), style);
}
