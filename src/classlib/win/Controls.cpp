#include "classlib/win/Controls.h"

#include "platform/Codepage.h"

#include <algorithm>
#include <vector>

namespace {

const wchar_t controlProp[] = L"QlvnControl";
const wchar_t previousProcProp[] = L"QlvnPreviousProc";
const wchar_t ownClassName[] = L"QlvnWindow";

// The control whose window is being made on this thread: our own class attaches it at its first
// message, so that WM_CREATE and the rest already reach the object.
thread_local TWinControl* creatingControl = nullptr;

// Our window class, registered once per module and unregistered when the module unloads (a class
// left behind would point into a DLL that is gone).
class OwnWindowClass {
public:
    explicit OwnWindowClass(WNDPROC procedure)
    {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = procedure;
        wc.hInstance = ModuleInstance();
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = ownClassName;
        registered_ = RegisterClassExW(&wc) != 0;
    }
    ~OwnWindowClass()
    {
        if (registered_)
            UnregisterClassW(ownClassName, ModuleInstance());
    }

private:
    bool registered_;
};

} // namespace

std::wstring WideText(const AnsiString& text)
{
    std::u16string w = platform::AnsiToWide(text.str());
    return std::wstring(w.begin(), w.end());
}

HINSTANCE ModuleInstance()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
    return module;
}

// ---------------------------------------------------------------------------------------------
// TComponent

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent::~TComponent()
{
    // Newest first, as they were made on top of one another.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        components_.pop_back();
        c->owner_ = nullptr;
        delete c;
    }
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

bool TComponent::ClassNameIs(const AnsiString& name) const
{
    return name == AnsiString(ClassName());
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::~TControl()
{
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* const& parent)
{
    if (parent == parent_)
        return;
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_)
        parent_->controls_.push_back(this);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::~TWinControl()
{
    DestroyHandle();
    // The children's windows went with ours; the children themselves stay, without a parent.
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
    TControl::SetParent(nullptr);
}

HWND TWinControl::GetHandle()
{
    if (!handle_)
        CreateHandle();
    return handle_;
}

void TWinControl::SetParent(TWinControl* const& parent)
{
    if (parent == GetParent())
        return;
    for (TWinControl* p = parent; p; p = p->GetParent())
        if (p == this)
            return; // a control cannot sit inside itself
    TControl::SetParent(parent);
    if (!handle_) {
        // Placed on a control that has its window: it needs one now too.
        if (parent && parent->HandleAllocated())
            CreateHandle();
        return;
    }
    LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
    if (parent)
        style = (style & ~LONG_PTR(WS_POPUP)) | WS_CHILD;
    else
        style = (style & ~LONG_PTR(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    SetWindowLongPtrW(handle_, GWL_STYLE, style);
    ::SetParent(handle_, parent ? parent->GetHandle() : nullptr);
}

AnsiString TWinControl::GetText()
{
    HWND window = GetHandle();
    int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return AnsiString();
    std::vector<wchar_t> buffer(size_t(length) + 1);
    int got = GetWindowTextW(window, buffer.data(), length + 1);
    std::u16string w(buffer.data(), buffer.data() + std::max(got, 0));
    return AnsiString(platform::WideToAnsi(w));
}

void TWinControl::SetText(const AnsiString& text)
{
    SetWindowTextW(GetHandle(), WideText(text).c_str());
}

TWinControl* TWinControl::FindControl(HWND window)
{
    return window ? static_cast<TWinControl*>(GetPropW(window, controlProp)) : nullptr;
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.WinClassName = ownClassName;
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE;
    params.Width = 100;
    params.Height = 100;
}

void TWinControl::CreateHandle()
{
    static OwnWindowClass ownClass(&WindowProcedure);

    TCreateParams params;
    CreateParams(params);
    HWND parentWindow = nullptr;
    if (GetParent()) {
        parentWindow = GetParent()->GetHandle();
        if (handle_)
            return; // the parent's new window made ours with its other controls
    } else if (params.Style & WS_CHILD) {
        // Without a parent a control is a hidden top-level window until it is given one.
        params.Style = (params.Style & ~DWORD(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
    }

    creatingControl = params.SystemClass ? nullptr : this;
    HWND window = CreateWindowExW(params.ExStyle, params.WinClassName, params.Caption.c_bstr(), params.Style,
                                  params.X, params.Y, params.Width, params.Height, parentWindow, nullptr,
                                  ModuleInstance(), nullptr);
    creatingControl = nullptr;
    if (!window)
        throw Exception("Error creating window");
    if (!handle_)
        Attach(window);
    // The tree under a window is whole: the controls already placed on this one get theirs too.
    for (TControl* child : std::vector<TControl*>(controls_))
        if (auto* w = dynamic_cast<TWinControl*>(child))
            w->GetHandle();
}

void TWinControl::Attach(HWND window)
{
    handle_ = window;
    SetPropW(window, controlProp, this);
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&WindowProcedure)) {
        previousProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcedure)));
        SetPropW(window, previousProcProp, reinterpret_cast<HANDLE>(previousProc_));
    }
}

void TWinControl::DestroyHandle()
{
    if (handle_)
        DestroyWindow(handle_); // WM_NCDESTROY forgets the handle
}

void TWinControl::WndProc(TMessage& message)
{
    DefaultHandler(message);
}

void TWinControl::DefaultHandler(TMessage& message)
{
    if (previousProc_)
        message.Result = CallWindowProcW(previousProc_, handle_, message.Msg, message.WParam, message.LParam);
    else
        message.Result = DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
}

LRESULT CALLBACK TWinControl::WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A window procedure is an entry from Windows: nothing may pass it.
    try {
        TWinControl* control = FindControl(window);
        if (!control && creatingControl) {
            control = creatingControl;
            creatingControl = nullptr;
            control->Attach(window);
        }
        if (!control)
            return DefWindowProcW(window, msg, wParam, lParam);
        TMessage message{msg, wParam, lParam, 0};
        control->WndProc(message);
        if (msg == WM_NCDESTROY) {
            if (control->previousProc_)
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control->previousProc_));
            RemovePropW(window, controlProp);
            RemovePropW(window, previousProcProp);
            control->handle_ = nullptr;
            control->previousProc_ = nullptr;
        }
        return message.Result;
    } catch (...) {
    }
    try {
        auto previous = reinterpret_cast<WNDPROC>(GetPropW(window, previousProcProp));
        return previous ? CallWindowProcW(previous, window, msg, wParam, lParam)
                        : DefWindowProcW(window, msg, wParam, lParam);
    } catch (...) {
        return 0;
    }
}
