// TWinControl and TCustomControl: the windowed controls of the Controls unit.
#include "classlib/win/Controls.h"

#include "classlib/win/ControlsPrivate.h"
#include "classlib/win/Menus.h"
#include "classlib/win/ScreenCursors.h"
#include "platform/Codepage.h"
#include "platform/Entryguard.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using namespace controls_private;

namespace {

const wchar_t ownClassName[] = L"QlvnWindow";
// The timer that watches for the pointer leaving a window.
const UINT_PTR leaveTimerId = 0xB014;
const UINT leaveTimerInterval = 20;

// The control whose window is being made on this thread: our own class attaches it at its first
// message, so that WM_CREATE and the rest already reach the object. A system class's window is
// attached once it exists; until then its notifications to the parent (WM_MEASUREITEM of an owner-
// drawn list) are known by the child id it was given.
thread_local TWinControl* creatingControl = nullptr;
thread_local TWinControl* creatingSystemControl = nullptr;
thread_local UINT creatingSystemId = 0;

// The message being processed by a window procedure of this thread, and whether the window's own
// processing has had it: a handler that throws leaves a message that still needs it.
struct Processing {
    const TMessage* message;
    bool passedOn;
};
thread_local Processing* currentProcessing = nullptr;

// The property that holds a window's object. Its name carries the module's address: the launcher and
// the library it loads each have their own copy of this code in one process, and neither may take
// the other's windows for its own.
const wchar_t* ControlProp()
{
    static const std::wstring name = [] {
        wchar_t text[32];
        std::swprintf(text, 32, L"QlvnControl%llX",
                      static_cast<unsigned long long>(uintptr_t(ModuleInstance())));
        return std::wstring(text);
    }();
    return name.c_str();
}

// The property of a top control's window that names the window inside it that last took the focus
// (its form's active control); of this module, as ControlProp.
const wchar_t* FocusedProp()
{
    static const std::wstring name = std::wstring(ControlProp()) + L"Focused";
    return name.c_str();
}

// The control at the top of the control's parents (the control itself when it has none).
const TControl* TopParent(const TControl* control)
{
    while (control->GetParent())
        control = control->GetParent();
    return control;
}

// A class of ours under the name, with the procedure of our windows; the controls paint their own
// background. False when the system refused it.
bool RegisterOwnClass(const wchar_t* name, WNDPROC procedure)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = procedure;
    wc.hInstance = ModuleInstance();
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = nullptr;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

// Our window class, registered once per module and unregistered when the module unloads (a class
// left behind would point into a DLL that is gone).
class OwnWindowClass {
public:
    explicit OwnWindowClass(WNDPROC procedure) { registered_ = RegisterOwnClass(ownClassName, procedure); }
    ~OwnWindowClass()
    {
        if (registered_)
            UnregisterClassW(ownClassName, ModuleInstance());
    }

private:
    bool registered_;
};

// Classes of our own under other names (a form's class name, as the program's forms have them), each
// registered once per module with the procedure of our windows and unregistered when the module
// unloads.
class NamedWindowClasses {
public:
    explicit NamedWindowClasses(WNDPROC procedure) : procedure_(procedure) {}
    ~NamedWindowClasses()
    {
        for (const std::wstring& name : names_)
            UnregisterClassW(name.c_str(), ModuleInstance());
    }
    const wchar_t* Get(const std::wstring& name)
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto found = names_.find(name);
        if (found != names_.end())
            return found->c_str();
        if (!RegisterOwnClass(name.c_str(), procedure_) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return ownClassName;
        return names_.insert(name).first->c_str();
    }

private:
    WNDPROC procedure_;
    std::mutex lock_;
    std::set<std::wstring> names_;
};

// The MK_ flags of the keys and buttons held now.
WPARAM KeysNow()
{
    WPARAM keys = 0;
    const std::pair<int, WPARAM> map[] = {{VK_LBUTTON, MK_LBUTTON},
                                          {VK_RBUTTON, MK_RBUTTON},
                                          {VK_MBUTTON, MK_MBUTTON},
                                          {VK_SHIFT, MK_SHIFT},
                                          {VK_CONTROL, MK_CONTROL}};
    for (const auto& [key, flag] : map)
        if (GetKeyState(key) < 0)
            keys |= flag;
    return keys;
}

const WPARAM anyButton = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;

// The arrow carrying a page that shows a drag: made once, from two masks drawn here.
HCURSOR DragCursor()
{
    static HCURSOR cursor = [] {
        constexpr int size = 32;
        BYTE andMask[size * size / 8];
        BYTE xorMask[size * size / 8] = {};
        std::fill(std::begin(andMask), std::end(andMask), BYTE(0xFF));
        // black: and 0, xor 0; white: and 0, xor 1; untouched: transparent.
        auto put = [&](int x, int y, bool white) {
            const int bit = y * size + x;
            andMask[bit / 8] &= BYTE(~(0x80 >> (bit % 8)));
            if (white)
                xorMask[bit / 8] |= BYTE(0x80 >> (bit % 8));
            else
                xorMask[bit / 8] &= BYTE(~(0x80 >> (bit % 8)));
        };
        // The arrow: rows 0..15, a black edge around a white inside.
        for (int y = 0; y < 16; ++y) {
            const int width = std::min(y, 10);
            for (int x = 0; x <= width; ++x)
                put(x, y, x > 0 && x < width && y < 15);
        }
        // The page below and right of it.
        for (int y = 17; y < 28; ++y)
            for (int x = 8; x < 17; ++x)
                put(x, y, x > 8 && x < 16 && y > 17 && y < 27);
        return CreateCursor(GetModuleHandleW(nullptr), 0, 0, size, size, andMask, xorMask);
    }();
    return cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
}

} // namespace

HCURSOR CursorHandle(TCursor cursor)
{
    struct Entry {
        TCursor cursor;
        LPCSTR id;
    };
    static const Entry entries[] = {
        {crCross, IDC_CROSS},          {crIBeam, IDC_IBEAM},       {crSizeNESW, IDC_SIZENESW},
        {crSizeNS, IDC_SIZENS},        {crSizeNWSE, IDC_SIZENWSE}, {crSizeWE, IDC_SIZEWE},
        {crUpArrow, IDC_UPARROW},      {crHourGlass, IDC_WAIT},    {crNo, IDC_NO},
        {crAppStart, IDC_APPSTARTING}, {crHelp, IDC_HELP},         {crHandPoint, IDC_HAND},
        {crSizeAll, IDC_SIZEALL},      {crNoDrop, IDC_NO},
    };
    if (cursor == crNone)
        return nullptr;
    if (cursor == crDrag)
        return DragCursor();
    // A program's own cursors stand in the screen's table.
    if (cursor > 0)
        return ScreenCursors().Get(cursor);
    for (const Entry& e : entries)
        if (e.cursor == cursor)
            return LoadCursorA(nullptr, e.id);
    return LoadCursorA(nullptr, IDC_ARROW);
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner), brush_(new TBrush)
{
    brush_->Color = GetColor();
    GetFont()->OnChange = [this] {
        // A system control draws with the font it is given.
        if (handle_ && previousProc_)
            SendMessageW(handle_, WM_SETFONT, WPARAM(HFONT(GetFont()->Handle)), TRUE);
        Invalidate();
        FontChanged();
    };
}

TWinControl::~TWinControl()
{
    ForgetInDrag(this);
    DestroyHandle();
    // The children's windows went with ours; the children themselves stay, without a parent.
    while (!controls_.empty())
        controls_.back()->SetParent(nullptr);
    TControl::SetParent(nullptr);
    delete brush_;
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
        // Placed, to show, on a control that has its window: it needs one now too.
        if (parent && parent->HandleAllocated() && GetVisible())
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
    if (parent) {
        SetWindowLongPtrW(handle_, GWLP_ID, LONG_PTR(parent->NextChildId()));
        StackInTabOrder();
    }
    UpdateHintTool();
}

// ---------------------------------------------------------------------------------------------
// TWinControl: Tab, right-to-left

namespace {

// The extended styles of a mode: the text read from right to left, the vertical scroll bar on the
// left, the content aligned to the right.
DWORD BiDiExStyles(TBiDiMode mode)
{
    switch (mode) {
    case bdRightToLeft:
        return WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT;
    case bdRightToLeftNoAlign:
        return WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR;
    case bdRightToLeftReadingOnly:
        return WS_EX_RTLREADING;
    default:
        return 0;
    }
}

const DWORD allBiDiExStyles = WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_RIGHT;

} // namespace

bool TWinControl::GetTabStop()
{
    if (tabStop_)
        return *tabStop_;
    if (handle_)
        return (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_TABSTOP) != 0;
    TCreateParams params;
    CreateParams(params);
    return (params.Style & WS_TABSTOP) != 0;
}

void TWinControl::SetTabStop(const bool& value)
{
    tabStop_ = value;
    if (!handle_)
        return;
    const LONG_PTR style = GetWindowLongPtrW(handle_, GWL_STYLE);
    SetWindowLongPtrW(handle_, GWL_STYLE, value ? style | WS_TABSTOP : style & ~LONG_PTR(WS_TABSTOP));
}

int TWinControl::GetTabOrder() const
{
    const TWinControl* parent = GetParent();
    if (!parent)
        return -1;
    const auto& tabs = parent->tabList_;
    return int(std::find(tabs.begin(), tabs.end(), this) - tabs.begin());
}

void TWinControl::SetTabOrder(const int& value)
{
    TWinControl* parent = GetParent();
    if (!parent)
        return;
    auto& tabs = parent->tabList_;
    const auto from = std::find(tabs.begin(), tabs.end(), this);
    if (from == tabs.end())
        return;
    const auto to = tabs.begin() + std::clamp(value, 0, int(tabs.size()) - 1);
    if (to < from)
        std::rotate(to, from, from + 1);
    else
        std::rotate(from, from + 1, to + 1);
    StackInTabOrder();
}

void TWinControl::StackInTabOrder()
{
    TWinControl* parent = GetParent();
    if (!handle_ || !parent)
        return;
    HWND after = HWND_TOP;
    for (TWinControl* c : parent->tabList_) {
        if (c == this)
            break;
        if (c->handle_)
            after = c->handle_;
    }
    // The dialog manager's Tab goes down the z-order: each window right below the one before it.
    const HWND above = GetWindow(handle_, GW_HWNDPREV);
    if (after == HWND_TOP ? !above : above == after)
        return;
    SetWindowPos(handle_, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void TWinControl::BiDiModeChanged()
{
    if (!handle_)
        return;
    const LONG_PTR exStyle = GetWindowLongPtrW(handle_, GWL_EXSTYLE) & ~LONG_PTR(allBiDiExStyles);
    SetWindowLongPtrW(handle_, GWL_EXSTYLE, exStyle | LONG_PTR(BiDiExStyles(GetBiDiMode())));
    Invalidate();
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    if (!handle_) {
        TControl::SetBounds(left, top, width, height);
        return;
    }
    width = std::max(width, 0);
    height = std::max(height, 0);
    // The bounds follow the window: where they are already, the window is not asked to move.
    if (left == GetLeft() && top == GetTop() && width == GetWidth() && height == GetHeight())
        return;
    // The window reports its new place (WM_WINDOWPOSCHANGED), which the bounds follow.
    SetWindowPos(handle_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

TRect TWinControl::GetClientRect()
{
    if (!handle_)
        return TControl::GetClientRect();
    RECT r{};
    ::GetClientRect(handle_, &r);
    return r;
}

void TWinControl::SetClientSize(int width, int height)
{
    if (!handle_) {
        TControl::SetClientSize(width, height);
        return;
    }
    const TRect client = GetClientRect();
    SetBounds(GetLeft(), GetTop(), GetWidth() + width - client.Width(),
              GetHeight() + height - client.Height());
}

void TWinControl::SetVisible(const bool& value)
{
    if (!handle_ || value == GetVisible()) {
        TControl::SetVisible(value);
        // Shown on a control that has its window: its own window is made now.
        if (value && !handle_ && GetParent() && GetParent()->HandleAllocated())
            CreateHandle();
        return;
    }
    // The window reports the change (WM_WINDOWPOSCHANGED).
    ShowWindow(handle_, value ? SW_SHOW : SW_HIDE);
    TControl::SetVisible(value);
}

void TWinControl::SetEnabled(const bool& value)
{
    TControl::SetEnabled(value);
    if (handle_)
        EnableWindow(handle_, value);
}

void TWinControl::SetColor(const TColor& value)
{
    brush_->Color = value;
    TControl::SetColor(value);
}

void TWinControl::Invalidate()
{
    if (handle_)
        InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

void TWinControl::Update()
{
    if (handle_)
        UpdateWindow(handle_);
}

void TWinControl::SetAcceptsDroppedFiles(bool accept)
{
    acceptsDroppedFiles_ = accept;
    if (handle_)
        DragAcceptFiles(handle_, accept);
}

AnsiString TWinControl::GetText()
{
    if (!handle_ && pendingText_)
        return AnsiString(platform::WideToAnsi(pendingText_->str()));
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
    SetTextW(WideString(text));
}

WideString TWinControl::GetTextW()
{
    if (!handle_ && pendingText_)
        return *pendingText_;
    HWND window = GetHandle();
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return WideString();
    std::vector<wchar_t> buffer(size_t(length) + 1);
    const int got = GetWindowTextW(window, buffer.data(), length + 1);
    return WideString(std::u16string(buffer.data(), buffer.data() + std::clamp(got, 0, length)));
}

void TWinControl::SetTextW(const WideString& text)
{
    if (!handle_) {
        pendingText_ = text;
        TextKept();
        return;
    }
    SetWindowTextW(handle_, text.c_bstr());
}

TControl* TWinControl::GetControl(int index) const
{
    return index >= 0 && index < GetControlCount() ? controls_[size_t(index)] : nullptr;
}

TControl* TWinControl::ControlAtPos(const TPoint& pos, bool allowDisabled) const
{
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (!IsWindowless(c) || !c->GetVisible() || !(allowDisabled || c->GetEnabled()))
            continue;
        const TRect r = c->GetBoundsRect();
        if (PtInRect(&r, pos))
            return c;
    }
    return nullptr;
}

bool TWinControl::Focused() const
{
    return handle_ && GetFocus() == handle_;
}

bool TWinControl::CanFocus() const
{
    for (const TWinControl* c = this; c; c = c->GetParent())
        if (!c->GetVisible() || !c->GetEnabled())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    ::SetFocus(GetHandle());
}

TWinControl* TWinControl::FindControl(HWND window)
{
    if (!window)
        return nullptr;
    DWORD process = 0;
    if (!GetWindowThreadProcessId(window, &process) || process != GetCurrentProcessId())
        return nullptr;
    // The property is set by this module's code alone, on windows of this process.
    auto* control = static_cast<TWinControl*>(GetPropW(window, ControlProp()));
    return control && control->handle_ == window ? control : nullptr;
}

const wchar_t* TWinControl::OwnClassNamed(const char* name)
{
    static NamedWindowClasses classes(&WindowProcedure);
    std::wstring wide;
    for (const char* c = name; *c; ++c)
        wide += wchar_t(static_cast<unsigned char>(*c));
    return classes.Get(wide);
}

void TWinControl::CreateParams(TCreateParams& params)
{
    params.WinClassName = ownClassName;
    params.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_VISIBLE;
    // Nothing here listens to WM_PARENTNOTIFY: the parents are spared one message per child made or
    // gone.
    params.ExStyle = WS_EX_NOPARENTNOTIFY;
    params.X = GetLeft();
    params.Y = GetTop();
    params.Width = GetWidth();
    params.Height = GetHeight();
    if (!params.Width && !params.Height)
        params.Width = params.Height = 100; // a control nobody has sized yet
}

void TWinControl::CreateHandle()
{
    static OwnWindowClass ownClass(&WindowProcedure);

    TCreateParams params;
    CreateParams(params);
    if (tabStop_)
        params.Style = *tabStop_ ? params.Style | WS_TABSTOP : params.Style & ~DWORD(WS_TABSTOP);
    params.ExStyle = (params.ExStyle & ~allBiDiExStyles) | BiDiExStyles(GetBiDiMode());
    if (pendingText_)
        params.Caption = *pendingText_;
    HWND parentWindow = params.WndParent;
    UINT id = 0;
    bool hidden = false;
    if (GetParent()) {
        parentWindow = GetParent()->GetHandle();
        if (handle_)
            return; // the parent's new window made ours with its other controls
        id = GetParent()->NextChildId();
    } else if (params.Style & WS_CHILD && !parentWindow) {
        // Without a parent a control is a hidden top-level window until it is given one.
        params.Style = (params.Style & ~DWORD(WS_CHILD | WS_VISIBLE)) | WS_POPUP;
        hidden = true;
    }
    if (!hidden) {
        if (GetVisible())
            params.Style |= WS_VISIBLE;
        else
            params.Style &= ~DWORD(WS_VISIBLE);
    }

    creatingControl = params.SystemClass ? nullptr : this;
    creatingSystemControl = params.SystemClass ? this : nullptr;
    creatingSystemId = id;
    HWND window = CreateWindowExW(params.ExStyle, params.WinClassName, params.Caption.c_bstr(), params.Style,
                                  params.X, params.Y, params.Width, params.Height, parentWindow,
                                  reinterpret_cast<HMENU>(uintptr_t(id)), ModuleInstance(), nullptr);
    creatingControl = nullptr;
    creatingSystemControl = nullptr;
    if (!window)
        throw Exception("Error creating window");
    if (!handle_)
        Attach(window);
    StackInTabOrder();
    pendingText_.reset(); // the window holds it now
    if (acceptsDroppedFiles_)
        DragAcceptFiles(window, TRUE);
    if (params.SystemClass)
        SendMessageW(window, WM_SETFONT, WPARAM(HFONT(GetFont()->Handle)), FALSE);
    // The bounds are the window's from now on.
    const TRect planned = GetBoundsRect();
    ReadBounds();
    if (!(GetBoundsRect() == planned))
        RememberAnchors();
    // The controls already placed on this one that show get their windows too; a hidden one gets
    // its window when it is shown or its handle is asked for (a hidden page of controls costs nothing
    // until it is turned to).
    for (TControl* child : std::vector<TControl*>(controls_)) {
        if (auto* w = dynamic_cast<TWinControl*>(child)) {
            if (w->GetVisible())
                w->GetHandle();
        } else {
            child->UpdateHintTool();
        }
    }
    Realign();
    UpdateHintTool();
    HandleCreated();
}

void TWinControl::ReadBounds()
{
    RECT r{};
    GetWindowRect(handle_, &r);
    if (GetWindowLongPtrW(handle_, GWL_STYLE) & WS_CHILD)
        MapWindowPoints(HWND_DESKTOP, GetAncestor(handle_, GA_PARENT), reinterpret_cast<POINT*>(&r), 2);
    left_ = r.left;
    top_ = r.top;
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
}

void TWinControl::Attach(HWND window)
{
    handle_ = window;
    SetPropW(window, ControlProp(), this);
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&WindowProcedure))
        previousProc_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProcedure)));
}

void TWinControl::Forget(HWND window) noexcept
{
    // The previous procedure goes back only while ours is the window's: one put on top of ours
    // since then still calls it.
    if (previousProc_ &&
        GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&WindowProcedure))
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc_));
    RemovePropW(window, ControlProp());
    RemovePropW(window, FocusedProp());
    if (handle_ == window)
        handle_ = nullptr;
    previousProc_ = nullptr;
    // The tools of this window in a tooltip that stays (a child window going alone).
    RemoveHintTool();
    for (TControl* c : controls_)
        if (IsWindowless(c))
            c->RemoveHintTool();
    mouseInside_ = false;
    leaveTimer_ = false;
    captureControl_ = nullptr;
    hoverControl_ = nullptr;
    tooltip_ = nullptr; // an owned window: gone before its owner
    hintsWaiting_ = false;
}

void TWinControl::DestroyHandle()
{
    HWND window = handle_;
    if (!window)
        return;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        DestroyWindow(window); // WM_NCDESTROY forgets the handle
        return;
    }
    // A window belongs to its thread, which alone can destroy it: the window lets go of the object
    // now and is closed by its thread's next look at its messages.
    Forget(window);
    PostMessageW(window, WM_CLOSE, 0, 0);
}

UINT TWinControl::NextChildId()
{
    // Ids tell the children apart in the notifications that carry no handle (WM_NOTIFY, WM_DRAWITEM,
    // WM_MEASUREITEM); they fit the 16 bits of WM_COMMAND's.
    for (int tries = 0; tries < 0xFFFF; ++tries) {
        const UINT id = nextChildId_;
        nextChildId_ = nextChildId_ >= 0xFFFF ? 1 : nextChildId_ + 1;
        if (!handle_ || !GetDlgItem(handle_, int(id)))
            return id;
    }
    return 0;
}

void TWinControl::WndProc(TMessage& message)
{
    Dispatch(message);
}

void TWinControl::Dispatch(TMessage& message)
{
    const UINT msg = message.Msg;
    if (IsClientMouseMessage(msg) || msg == WM_MOUSEWHEEL || msg == WM_MOUSELEAVE ||
        msg == WM_CAPTURECHANGED) {
        MouseMessage(message);
        return;
    }
    if (msg >= CN_BASE && msg < CN_BASE + WM_USER) {
        ReflectedMessage(message);
        return;
    }
    if (msg >= CM_BASE && msg < CN_BASE) {
        ComponentMessage(message);
        return;
    }
    if (IsKeyEventMessage(msg)) {
        KeyMessage(message);
        return;
    }
    switch (msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        FocusMessage(message);
        break;
    case WM_PAINT:
    case WM_ERASEBKGND:
        PaintMessage(message);
        break;
    case WM_WINDOWPOSCHANGED:
    case WM_SIZE:
        SizeMessage(message);
        break;
    case WM_TIMER:
        TimerMessage(message);
        break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        NotifyMessage(message);
        break;
    case WM_CONTEXTMENU:
        ContextMenuMessage(message);
        break;
    case WM_SETCURSOR:
        CursorMessage(message);
        break;
    case WM_GETDLGCODE:
        DefaultHandler(message);
        if (WantsSpecialKey(message.LParam))
            message.Result |= DLGC_WANTALLKEYS;
        break;
    default:
        DefaultHandler(message);
        break;
    }
}

bool TWinControl::WantsSpecialKey(LPARAM keyMessage)
{
    // The dialog manager hands the key message it is about to process; other askers pass none.
    const MSG* asked = reinterpret_cast<const MSG*>(keyMessage);
    if (!asked || asked->message != WM_KEYDOWN)
        return false;
    switch (asked->wParam) {
    case VK_TAB:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_BACK:
    case VK_DELETE:
        return Perform(CM_WANTSPECIALKEY, asked->wParam, 0) == 1;
    default:
        return false;
    }
}

void TWinControl::DefaultHandler(TMessage& message)
{
    if (currentProcessing && currentProcessing->message == &message)
        currentProcessing->passedOn = true;
    if (!handle_) {
        message.Result = 0;
        return;
    }
    if (previousProc_)
        message.Result = CallWindowProcW(previousProc_, handle_, message.Msg, message.WParam, message.LParam);
    else
        message.Result = DefWindowProcW(handle_, message.Msg, message.WParam, message.LParam);
}

// ---------------------------------------------------------------------------------------------
// TWinControl: the mouse

void TWinControl::MouseMessage(TMessage& message)
{
    if (message.Msg == WM_MOUSELEAVE) {
        if (mouseInside_)
            PointerLeft();
        DefaultHandler(message);
        return;
    }
    if (message.Msg == WM_CAPTURECHANGED) {
        captureControl_ = nullptr;
        DefaultHandler(message);
        return;
    }
    if (message.Msg == WM_MOUSEWHEEL) {
        TControl::MouseMessage(message);
        return;
    }
    RelayToTooltip(message);
    const TPoint point = ParamPoint(message.LParam);
    const ButtonMessage* button = FindButtonMessage(message.Msg);
    const bool down = button && button->action != ButtonAction::up;
    const bool up = button && button->action == ButtonAction::up;
    if (message.Msg == WM_MOUSEMOVE)
        TrackPointer(ControlAtPos(point, false), point);
    TControl* target = captureControl_ ? captureControl_ : ControlAtPos(point, false);
    if (target) {
        if (down) {
            captureControl_ = target;
            SetCapture(handle_);
        }
        const TPoint local(point.x - target->GetLeft(), point.y - target->GetTop());
        target->Perform(message.Msg, message.WParam, PointParam(local));
        if (up && !(message.WParam & anyButton))
            ReleaseCapturedControl();
        DefaultHandler(message); // a right button's release still makes WM_CONTEXTMENU
        return;
    }
    // A control of our own class keeps the pointer while a button is down (a system one does what
    // its class does).
    if (!previousProc_ && handle_) {
        if (down)
            SetCapture(handle_);
        else if (up && !(message.WParam & anyButton) && GetCapture() == handle_)
            ReleaseCapture();
    }
    TControl::MouseMessage(message);
}

void TWinControl::ReleaseCapturedControl()
{
    captureControl_ = nullptr;
    if (handle_ && GetCapture() == handle_)
        ReleaseCapture();
}

void TWinControl::TrackPointer(TControl* under, const TPoint& point)
{
    if (!mouseInside_) {
        mouseInside_ = true;
        // A system control may track the pointer for itself: its tracking is left alone.
        if (!previousProc_) {
            TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, handle_, 0};
            TrackMouseEvent(&track);
        }
        // The system's leave notice may come late (Wine looks only now and then while the pointer
        // is over another program's window): a timer looks as well.
        leaveTimer_ = SetTimer(handle_, leaveTimerId, leaveTimerInterval, nullptr) != 0;
        Perform(CM_MOUSEENTER, KeysNow(), PointParam(point));
    }
    if (under == hoverControl_ || !handle_)
        return;
    if (TControl* old = hoverControl_) {
        hoverControl_ = nullptr;
        LeaveControl(old, point);
    }
    hoverControl_ = under;
    if (under)
        under->Perform(CM_MOUSEENTER, KeysNow(),
                       PointParam(TPoint(point.x - under->GetLeft(), point.y - under->GetTop())));
}

void TWinControl::LeaveControl(TControl* control, const TPoint& point)
{
    control->Perform(CM_MOUSELEAVE, KeysNow(),
                     PointParam(TPoint(point.x - control->GetLeft(), point.y - control->GetTop())));
}

void TWinControl::PointerLeft()
{
    mouseInside_ = false;
    if (leaveTimer_ && handle_)
        KillTimer(handle_, leaveTimerId);
    leaveTimer_ = false;
    POINT screen{};
    GetCursorPos(&screen);
    TPoint point = screen;
    if (handle_)
        ::ScreenToClient(handle_, &point);
    if (TControl* old = hoverControl_) {
        hoverControl_ = nullptr;
        LeaveControl(old, point);
    }
    Perform(CM_MOUSELEAVE, KeysNow(), PointParam(point));
}

// ---------------------------------------------------------------------------------------------
// TWinControl: keys, focus, timers, size

void TWinControl::KeyMessage(TMessage& message)
{
    if (!KeyEvents(message)) {
        message.Result = 0;
        return;
    }
    DefaultHandler(message);
}

bool TWinControl::KeyEvents(TMessage& message)
{
    switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        WORD key = WORD(message.WParam);
        const TShiftState shift = KeyDataToShiftState(message.LParam);
        if (message.Msg == WM_KEYDOWN || message.Msg == WM_SYSKEYDOWN)
            KeyDown(key, shift);
        else
            KeyUp(key, shift);
        if (!key)
            return false;
        message.WParam = key;
        return true;
    }
    case WM_CHAR: {
        // The window is a Unicode one; the handlers see the library's code page. A character that
        // the code page lacks goes on untouched.
        const std::u16string wide(1, char16_t(message.WParam));
        const std::string ansi = platform::WideToAnsi(wide);
        if (ansi.size() != 1 || platform::AnsiToWide(ansi) != wide)
            return true;
        char key = ansi[0];
        KeyPress(key);
        if (!key)
            return false;
        if (key != ansi[0]) {
            const std::u16string changed = platform::AnsiToWide(std::string(1, key));
            if (changed.size() == 1)
                message.WParam = changed[0];
        }
        return true;
    }
    default:
        return true;
    }
}

void TWinControl::KeyDown(WORD& key, TShiftState shift)
{
    Fire(OnKeyDown, this, key, shift);
}

void TWinControl::KeyUp(WORD& key, TShiftState shift)
{
    Fire(OnKeyUp, this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
    Fire(OnKeyPress, this, key);
}

void TWinControl::FocusMessage(TMessage& message)
{
    if (message.Msg == WM_SETFOCUS) {
        const auto* top = static_cast<const TWinControl*>(TopParent(this));
        if (top->HandleAllocated())
            SetPropW(top->handle_, FocusedProp(), handle_);
    }
    if (message.Msg == WM_SETFOCUS)
        DoEnter();
    else
        DoExit();
    DefaultHandler(message);
}

void TWinControl::DoEnter()
{
    Fire(OnEnter, this);
}

void TWinControl::DoExit()
{
    Fire(OnExit, this);
}

void TWinControl::TimerMessage(TMessage& message)
{
    if (message.WParam != leaveTimerId || !leaveTimer_) {
        DefaultHandler(message);
        return;
    }
    // Left when the window under the pointer is no longer this one.
    POINT screen{};
    if (mouseInside_ && GetCursorPos(&screen) && WindowFromPoint(screen) != handle_)
        PointerLeft();
    message.Result = 0;
}

void TWinControl::SizeMessage(TMessage& message)
{
    if (message.Msg == WM_WINDOWPOSCHANGED) {
        // Read from the window itself, not from the message.
        const TRect before = GetBoundsRect();
        ReadBounds();
        bool changed = !(GetBoundsRect() == before);
        if (changed)
            RememberAnchors();
        // Shown or hidden only by a move that says so: a window still being made has no WS_VISIBLE
        // yet when a change of its frame moves it (a scroll bar its first layout shows), and one made
        // under a hidden parent is then shown by the style alone, with no move that reports it.
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(message.LParam);
        const UINT flags = pos ? pos->flags : 0;
        const bool visible = flags & SWP_SHOWWINDOW ? true : flags & SWP_HIDEWINDOW ? false : GetVisible();
        if (visible != GetVisible()) {
            visible_ = visible;
            changed = true;
            UpdateHintTool();
            if (GetParent() && GetAlign() != alNone)
                GetParent()->Realign();
        }
        if (changed)
            TellParent(GetParent());
        DefaultHandler(message); // sends WM_SIZE and WM_MOVE
        return;
    }
    DefaultHandler(message);
    Realign();
    if (GetParent() && GetAlign() != alNone)
        GetParent()->Realign();
    Resize();
}

void TWinControl::Realign()
{
    // Asked again while aligning (this control was resized by what the placing of one of its
    // controls set off, as a page control places its pages while a page makes its first window):
    // the controls are aligned again, to the new client area, once this pass ends.
    if (aligning_) {
        realignAsked_ = true;
        return;
    }
    aligning_ = true;
    AtExit done([this] { aligning_ = false; });
    // A few passes settle any layout; one that keeps asking is not followed further.
    for (int pass = 0; pass < 4; ++pass) {
        realignAsked_ = false;
        TRect rect = GetClientRect();
        AlignControls(rect);
        AnchorControls();
        if (!realignAsked_)
            break;
    }
    realignAsked_ = false;
}

void TWinControl::AnchorControls()
{
    const TRect client = GetClientRect();
    const TAnchors leftTop{akLeft, akTop};
    // One axis: the start and the length, from the distances the control had at the size it had.
    auto place = [](bool start, bool end, int& from, int& length, int grown) {
        if (start && end)
            length += grown;
        else if (end)
            from += grown;
        else if (!start)
            from += grown / 2;
    };
    for (TControl* c : std::vector<TControl*>(controls_)) {
        if (c->align_ != alNone || c->anchors_ == leftTop || !c->parent_)
            continue;
        const TAnchors a = c->anchors_;
        const TRect& base = c->anchorBounds_;
        int left = base.left, top = base.top, width = base.Width(), height = base.Height();
        place(a.Contains(akLeft), a.Contains(akRight), left, width, client.Width() - c->anchorParentSize_.x);
        place(a.Contains(akTop), a.Contains(akBottom), top, height, client.Height() - c->anchorParentSize_.y);
        c->anchoring_ = true;
        AtExit done([c] { c->anchoring_ = false; });
        c->SetBounds(left, top, width, height);
    }
}

void TWinControl::AlignControls(TRect& rect)
{
    // The sides first, in the class library's order; controls of one side in the order of their
    // places (the one nearest that side first); then the client controls over what is left.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl*> list;
        for (TControl* c : controls_)
            if (c->GetAlign() == align && c->GetVisible())
                list.push_back(c);
        auto key = [align](TControl* c) {
            switch (align) {
            case alTop:
                return c->GetTop();
            case alBottom:
                return -(c->GetTop() + c->GetHeight());
            case alLeft:
                return c->GetLeft();
            case alRight:
                return -(c->GetLeft() + c->GetWidth());
            default:
                return 0;
            }
        };
        std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) { return key(a) < key(b); });
        for (TControl* c : list) {
            const int w = c->GetWidth(), h = c->GetHeight();
            switch (align) {
            case alTop:
                c->SetBounds(rect.left, rect.top, rect.Width(), h);
                rect.top += h;
                break;
            case alBottom:
                c->SetBounds(rect.left, rect.bottom - h, rect.Width(), h);
                rect.bottom -= h;
                break;
            case alLeft:
                c->SetBounds(rect.left, rect.top, w, rect.Height());
                rect.left += w;
                break;
            case alRight:
                c->SetBounds(rect.right - w, rect.top, w, rect.Height());
                rect.right -= w;
                break;
            default:
                c->SetBounds(rect.left, rect.top, rect.Width(), rect.Height());
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TWinControl: painting

void TWinControl::PaintMessage(TMessage& message)
{
    if (previousProc_) {
        DefaultHandler(message); // a system control paints itself
        return;
    }
    if (message.Msg == WM_ERASEBKGND) {
        // A double-buffered control erases into its buffer, not onto the screen.
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        if (!DoubleBuffered || dc == bufferDC_) {
            const TRect client = GetClientRect();
            FillRect(dc, &client, brush_->Handle);
        }
        message.Result = 1;
        return;
    }
    PaintHandler();
    message.Result = 0;
}

void TWinControl::PaintHandler()
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(handle_, &paint);
    AtExit end([&] { EndPaint(handle_, &paint); });
    if (!dc)
        return;
    if (!DoubleBuffered) {
        PaintWindow(dc);
        PaintControls(dc);
        return;
    }
    const TRect client = GetClientRect();
    const TRect area(paint.rcPaint);
    if (area.Width() <= 0 || area.Height() <= 0)
        return;
    // The whole client area in the buffer, so that the painting's coordinates are the window's;
    // only the part to be painted is drawn and shown.
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(client.Width(), 1), std::max(client.Height(), 1));
    if (!memory || !bitmap) {
        if (memory)
            DeleteDC(memory);
        if (bitmap)
            DeleteObject(bitmap);
        PaintWindow(dc);
        PaintControls(dc);
        return;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    AtExit release([&] {
        bufferDC_ = nullptr;
        SelectObject(memory, old);
        DeleteObject(bitmap);
        DeleteDC(memory);
    });
    IntersectClipRect(memory, area.left, area.top, area.right, area.bottom);
    bufferDC_ = memory;
    Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), reinterpret_cast<LPARAM>(memory));
    PaintWindow(memory);
    PaintControls(memory);
    BitBlt(dc, area.left, area.top, area.Width(), area.Height(), memory, area.left, area.top, SRCCOPY);
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC dc)
{
    for (TControl* c : std::vector<TControl*>(controls_)) {
        auto* graphic = dynamic_cast<TGraphicControl*>(c);
        if (!graphic || !graphic->GetVisible())
            continue;
        const TRect r = graphic->GetBoundsRect();
        if (!RectVisible(dc, &r))
            continue;
        const int saved = SaveDC(dc);
        AtExit restore([&] { RestoreDC(dc, saved); });
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
        graphic->PaintTo(dc);
    }
}

// ---------------------------------------------------------------------------------------------
// TWinControl: notifications of children, context menus, cursors, hints

void TWinControl::NotifyMessage(TMessage& message)
{
    // The child from the message's own handle or id, taken only when it is one of ours on this
    // window.
    auto ours = [this](HWND child) -> TWinControl* {
        if (!child || GetAncestor(child, GA_PARENT) != handle_)
            return nullptr;
        return FindControl(child);
    };
    auto byId = [this, &ours](WPARAM id) -> TWinControl* {
        if (TWinControl* c = ours(GetDlgItem(handle_, int(id))))
            return c;
        // A system control still being made has no object on its window yet.
        if (creatingSystemControl && creatingSystemId == id && creatingSystemControl->GetParent() == this)
            return creatingSystemControl;
        return nullptr;
    };
    TWinControl* child = nullptr;
    switch (message.Msg) {
    case WM_NOTIFY:
        // Its record is not carried between processes: only a notification sent on this thread is
        // read.
        if (InSendMessageEx(nullptr) == ISMEX_NOSEND && message.LParam) {
            child = byId(message.WParam);
            if (child && reinterpret_cast<const NMHDR*>(message.LParam)->hwndFrom != child->handle_)
                child = nullptr;
        }
        break;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        if (message.WParam == 0) { // a menu's item
            if (message.LParam && TPopupMenu::OwnerDrawMessage(message))
                return;
            break;
        }
        child = byId(message.WParam);
        if (child && message.Msg == WM_DRAWITEM && message.LParam &&
            reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam)->hwndItem != child->handle_)
            child = nullptr;
        break;
    default: // WM_COMMAND, WM_HSCROLL, WM_VSCROLL and WM_CTLCOLOR* name the child's window
        child = ours(reinterpret_cast<HWND>(message.LParam));
        break;
    }
    if (!child) {
        DefaultHandler(message);
        return;
    }
    message.Result = child->Perform(CN_BASE + message.Msg, message.WParam, message.LParam);
}

void TWinControl::ReflectedMessage(TMessage& message)
{
    message.Result = 0;
    if (message.Msg >= CN_CTLCOLORMSGBOX && message.Msg <= CN_CTLCOLORSTATIC) {
        // The control's own colours.
        HDC dc = reinterpret_cast<HDC>(message.WParam);
        SetTextColor(dc, ColorToRGB(GetFont()->Color));
        SetBkColor(dc, ColorToRGB(GetColor()));
        message.Result = reinterpret_cast<LRESULT>(HBRUSH(brush_->Handle));
    }
}

void TWinControl::ContextMenuMessage(TMessage& message)
{
    TPoint screen = ParamPoint(message.LParam);
    const bool fromKeyboard = message.LParam == -1;
    if (fromKeyboard)
        screen = ClientToScreen(TPoint(GetClientRect().Width() / 2, GetClientRect().Height() / 2));
    // The control under the point is asked first (OnContextPopup), then its pop-up menu shows; one
    // without a menu leaves both to this control.
    TControl* target = this;
    if (!fromKeyboard) {
        const TPoint client = ScreenToClient(screen);
        if (TControl* under = ControlAtPos(client, false)) {
            if (under->DoContextPopup(TPoint(client.x - under->GetLeft(), client.y - under->GetTop()))) {
                message.Result = 0;
                return;
            }
            if (under->GetPopupMenu())
                target = under;
        }
    }
    if (target == this && DoContextPopup(fromKeyboard ? TPoint(-1, -1) : ScreenToClient(screen))) {
        message.Result = 0;
        return;
    }
    TPopupMenu* menu = target->GetPopupMenu();
    if (!menu) {
        DefaultHandler(message); // the parent's menu, if it has one
        return;
    }
    menu->PopupComponent = target;
    menu->Popup(screen.x, screen.y);
    message.Result = 0;
}

void TWinControl::CursorMessage(TMessage& message)
{
    if (reinterpret_cast<HWND>(message.WParam) == handle_ && LOWORD(message.LParam) == HTCLIENT) {
        POINT screen{};
        GetCursorPos(&screen);
        TControl* under = captureControl_ ? captureControl_ : ControlAtPos(ScreenToClient(screen), false);
        TCursor cursor = GetScreenCursor();
        if (cursor == crDefault)
            cursor = under && under->GetCursor() != crDefault ? under->GetCursor() : GetCursor();
        if (cursor != crDefault) {
            ::SetCursor(CursorHandle(cursor));
            message.Result = TRUE;
            return;
        }
    }
    DefaultHandler(message);
}

void TWinControl::RelayToTooltip(const TMessage& message)
{
    TWinControl* top = this;
    while (top->GetParent())
        top = top->GetParent();
    if (!top->tooltip_ && top->hintsWaiting_ && top->handle_) {
        top->hintsWaiting_ = false;
        top->GiveHintsToTooltip();
    }
    if (!top->tooltip_)
        return;
    const DWORD position = GetMessagePos();
    MSG msg{handle_,
            message.Msg,
            message.WParam,
            message.LParam,
            DWORD(GetMessageTime()),
            POINT{int16_t(LOWORD(position)), int16_t(HIWORD(position))}};
    SendMessageW(top->tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

// A window with hints gets its tooltip, and the tooltip the hints, only when the pointer first comes
// over it: a window that is shown and gone again unhovered (a panel beside a dialog that the user
// closes at once) costs neither the tooltip's window nor a message per hint.
HWND TWinControl::Tooltip()
{
    TWinControl* top = this;
    while (top->GetParent())
        top = top->GetParent();
    if (!top->handle_)
        return nullptr;
    if (top->tooltip_ && IsWindow(top->tooltip_))
        return top->tooltip_;
    top->tooltip_ = nullptr;
    top->hintsWaiting_ = true;
    return nullptr;
}

void TWinControl::GiveHintsToTooltip()
{
    static const bool classesReady = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)classesReady;
    // Owned by the top-level window, so it goes with it. It learns of the pointer from the windows'
    // own procedures (RelayToTooltip), not by subclassing them: two tools on one window share the
    // tooltip's subclass, and removing one tool took it from the other too (seen under Wine). No
    // message loop of ours is needed either way.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                               WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, handle_, nullptr, ModuleInstance(), nullptr);
    if (!tooltip_)
        return;
    std::vector<TWinControl*> pending{this};
    while (!pending.empty()) {
        TWinControl* control = pending.back();
        pending.pop_back();
        control->UpdateHintTool();
        for (TControl* child : control->controls_) {
            if (auto* w = dynamic_cast<TWinControl*>(child))
                pending.push_back(w);
            else
                child->UpdateHintTool();
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Dragging

namespace {

// The drag of a thread: readied by a press (or BeginDrag) and begun once the pointer has moved far
// enough, or begun at once.
struct DragState {
    TControl* source;
    HWND window;      // the source's window, which holds the capture
    TPoint start;     // where the pointer was, on the screen
    int threshold;    // how far it moves before the drag begins
    bool started;     // OnStartDrag has fired
    TControl* target; // the control under the pointer, null over none of ours
    bool accepted;    // the target takes a drop
    HCURSOR cursor;   // the cursor before the drag began
};
thread_local DragState* currentDrag = nullptr;

const int defaultDragThreshold = 5;

// The control of ours under the screen point: a control without a window on the window there, or
// the window's own.
TControl* ControlAtScreen(const TPoint& screen)
{
    TWinControl* control = nullptr;
    const HWND desktop = GetDesktopWindow();
    for (HWND w = WindowFromPoint(screen); w && w != desktop && !control; w = GetAncestor(w, GA_PARENT))
        control = TWinControl::FindControl(w);
    if (!control)
        return nullptr;
    if (TControl* under = control->ControlAtPos(control->ScreenToClient(screen), false))
        return under;
    return control;
}

TPoint ScreenPoint(HWND window, LPARAM lParam)
{
    TPoint p = ParamPoint(lParam);
    ::ClientToScreen(window, &p);
    return p;
}

} // namespace

void controls_private::ForgetInDrag(const TControl* control)
{
    DragState* d = currentDrag;
    if (!d)
        return;
    if (d->target == control) {
        d->target = nullptr;
        d->accepted = false;
    }
    if (d->source != control)
        return;
    currentDrag = nullptr;
    const HWND window = d->window;
    const bool started = d->started;
    const HCURSOR cursor = d->cursor;
    delete d;
    if (GetCapture() == window)
        ReleaseCapture();
    if (started)
        ::SetCursor(cursor);
}

void TControl::BeginDrag(bool immediate, int threshold)
{
    const HWND window = HostWindow();
    if (currentDrag || !window)
        return;
    POINT at{};
    GetCursorPos(&at);
    currentDrag = new DragState{this,  window,  at,    threshold < 0 ? defaultDragThreshold : threshold,
                                false, nullptr, false, ::GetCursor()};
    SetCapture(window);
    if (!immediate)
        return;
    DragState* d = currentDrag;
    d->started = true;
    DoStartDrag();
    if (currentDrag == d)
        DragTo(at);
}

bool TControl::Dragging() const
{
    return currentDrag && currentDrag->source == this && currentDrag->started;
}

void TControl::EndDrag(bool drop)
{
    if (!currentDrag || currentDrag->source != this)
        return;
    POINT at{};
    GetCursorPos(&at);
    FinishDrag(drop, at);
}

void TControl::DragTo(TPoint screen)
{
    DragState* d = currentDrag;
    if (!d || !d->started)
        return;
    TControl* under = ControlAtScreen(screen);
    if (under != d->target) {
        if (TControl* old = d->target) {
            d->target = nullptr;
            d->accepted = false;
            const TPoint p = old->ScreenToClient(screen);
            old->DoDragOver(d->source, p.x, p.y, dsDragLeave);
            if (currentDrag != d)
                return; // the handler ended the drag
        }
        if (under) {
            d->target = under;
            const TPoint p = under->ScreenToClient(screen);
            const bool accepted = under->DoDragOver(d->source, p.x, p.y, dsDragEnter);
            if (currentDrag != d)
                return;
            d->accepted = d->target == under && accepted;
        }
    } else if (under) {
        const TPoint p = under->ScreenToClient(screen);
        const bool accepted = under->DoDragOver(d->source, p.x, p.y, dsDragMove);
        if (currentDrag != d)
            return;
        d->accepted = d->target == under && accepted;
    }
    ::SetCursor(CursorHandle(d->accepted ? d->source->GetDragCursor() : TCursor(crNoDrop)));
}

void TControl::FinishDrag(bool drop, TPoint screen)
{
    DragState* d = currentDrag;
    if (!d)
        return;
    // A release somewhere the pointer was not seen moving to: the control there is asked first.
    if (drop && d->started && ControlAtScreen(screen) != d->target) {
        DragTo(screen);
        if (currentDrag != d)
            return;
    }
    currentDrag = nullptr;
    const DragState state = *d;
    delete d;
    // The window lets go of the pointer before the events, which may show a dialog.
    if (GetCapture() == state.window)
        ReleaseCapture();
    TControl* source = state.source;
    source->pressed_ = false; // the release was the drag's, not a click's
    if (!state.started)
        return;
    ::SetCursor(state.cursor);
    TControl* target = state.target;
    TPoint p;
    if (target) {
        p = target->ScreenToClient(screen);
        target->DoDragOver(source, p.x, p.y, dsDragLeave);
    }
    if (drop && target && state.accepted) {
        target->DoDragDrop(source, p.x, p.y);
        source->DoEndDrag(target, p.x, p.y);
    } else {
        source->DoEndDrag(nullptr, 0, 0);
    }
}

bool TControl::DragMessage(HWND window, TMessage& message)
{
    DragState* d = currentDrag;
    if (!d) {
        if (message.Msg != WM_LBUTTONDOWN)
            return false;
        TWinControl* control = TWinControl::FindControl(window);
        if (!control)
            return false;
        TControl* under = control->ControlAtPos(ParamPoint(message.LParam), false);
        if (!under)
            under = control;
        if (under->dragMode_ == dmAutomatic && under->GetEnabled())
            under->BeginDrag(false);
        return false; // the press goes on to the control
    }
    switch (message.Msg) {
    case WM_MOUSEMOVE: {
        if (window != d->window)
            return false;
        const TPoint screen = ScreenPoint(window, message.LParam);
        if (!d->started) {
            if (std::abs(screen.x - d->start.x) < d->threshold &&
                std::abs(screen.y - d->start.y) < d->threshold)
                return false;
            d->started = true;
            d->source->DoStartDrag();
        }
        DragTo(screen);
        message.Result = 0;
        return true;
    }
    case WM_LBUTTONUP:
        if (window != d->window)
            return false;
        if (!d->started) {
            // Released before the drag began: an ordinary press and release.
            currentDrag = nullptr;
            delete d;
            return false;
        }
        FinishDrag(true, ScreenPoint(window, message.LParam));
        message.Result = 0;
        return true;
    case WM_CAPTURECHANGED:
        if (window == d->window && reinterpret_cast<HWND>(message.LParam) != window)
            FinishDrag(false, TPoint());
        return false;
    case WM_KEYDOWN:
        if (!d->started || message.WParam != VK_ESCAPE)
            return false;
        FinishDrag(false, TPoint());
        message.Result = 0;
        return true;
    case WM_SETCURSOR:
        if (!d->started)
            return false;
        ::SetCursor(CursorHandle(d->accepted ? d->source->GetDragCursor() : TCursor(crNoDrop)));
        message.Result = TRUE;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TWinControl: the window procedure

LRESULT CALLBACK TWinControl::WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage message{msg, wParam, lParam, 0};
    Processing processing{&message, false};
    WNDPROC previous = nullptr;
    const bool done = platform::GuardEntry("TWinControl::WindowProcedure", false, [&] {
        auto* control = static_cast<TWinControl*>(GetPropW(window, ControlProp()));
        if (!control && creatingControl) {
            control = creatingControl;
            creatingControl = nullptr;
            control->Attach(window);
        }
        if (!control) {
            message.Result = DefWindowProcW(window, msg, wParam, lParam);
            return true;
        }
        previous = control->previousProc_;
        Processing* outer = currentProcessing;
        currentProcessing = &processing;
        AtExit restore([&] { currentProcessing = outer; });
        if (msg == WM_NCDESTROY) {
            // The object lets go of the window whatever its handlers do.
            AtExit forget([&] { control->Forget(window); });
            control->WndProc(message);
        } else if (!DragMessage(window, message)) {
            control->WndProc(message);
        }
        return true;
    });
    if (done)
        return message.Result;
    // A handler threw (the guard has reported it): the window still gets its own processing when it
    // has not had it yet.
    if (processing.passedOn)
        return message.Result;
    return platform::GuardEntry("TWinControl::WindowProcedure", LRESULT(0), [&] {
        return previous ? CallWindowProcW(previous, window, msg, wParam, lParam)
                        : DefWindowProcW(window, msg, wParam, lParam);
    });
}

// ---------------------------------------------------------------------------------------------
// TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), Canvas(new TCanvas) {}

TCustomControl::~TCustomControl()
{
    // Paint may not run on a half-destroyed object.
    DestroyHandle();
    delete Canvas;
}

void TCustomControl::PaintMessage(TMessage& message)
{
    if (message.Msg == WM_ERASEBKGND) {
        message.Result = 1; // Paint covers the whole client area
        return;
    }
    TWinControl::PaintMessage(message);
}

void TCustomControl::PaintWindow(HDC dc)
{
    PaintOnCanvas(Canvas, dc, this, [this] { Paint(); });
}

HWND LastFocusedInTopParent(const TControl* control)
{
    const TControl* top = TopParent(control);
    const auto* window = dynamic_cast<const TWinControl*>(top);
    if (!window || !window->HandleAllocated())
        return nullptr;
    return static_cast<HWND>(GetPropW(const_cast<TWinControl*>(window)->Handle, FocusedProp()));
}
