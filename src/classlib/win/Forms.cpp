/*
 * Gives forms their window frame, modal loop and fitting to contents, scrolls a box's controls
 * with the window's own bars, and finds an owner for message boxes. A form's border style becomes
 * window styles both at creation and on a later change. In a scroll box the controls' Left and Top
 * hold the scrolled places, so a bar's position is added back whenever the contents are measured.
 * New positions, ranges and sizes pass through MoveTo, which clamps the position, shifts the
 * controls and then shows the bar. Flags reset by scope guards keep the moves and resizes made
 * here from starting the same work again.
 */
#include "classlib/win/Forms.h"

#include "classlib/win/ControlsPrivate.h"
#include "classlib/win/Published.h"
#include "classlib/win/StdCtrls.h"
#include "platform/Entryguard.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

TApplication* TApplicationAccess::operator->() const
{
    // Built at first use, so code that runs during static initialisation can reach it too; the
    // language lets only one thread do the construction.
    static TApplication application(nullptr);
    return &application;
}

// ---------------------------------------------------------------------------------------------
// TForm

namespace {

// The window styles that make a form's frame, and those of each border style.
const DWORD frameStyles =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME;
// SetBorderStyle clears both masks before it adds the new border's bits. A style that FrameOf
// hands out must therefore be in one of them, or it would stay on the window after the next
// change.
const DWORD frameExStyles = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;
struct FrameStyle {
    DWORD style;
    DWORD exStyle;
};
// bsNone needs WS_POPUP: a top-level window with neither WS_POPUP nor WS_CHILD is an overlapped
// one, which the system gives a caption. bsSizeable is served by the default case.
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

// The window's frame measured again after a change of its styles.
void Reframe(HWND window)
{
    // New style bits alone leave the frame as the system last computed it; SWP_FRAMECHANGED has it
    // computed again, and the other flags keep place, size, order and activation.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

TModalDisable::TModalDisable(HWND self) : self_(self)
{
    EnumThreadWindows(GetCurrentThreadId(), Take, reinterpret_cast<LPARAM>(this));
}

// Called by the system for each window of the thread.
BOOL CALLBACK TModalDisable::Take(HWND window, LPARAM data)
{
    return platform::GuardEntry("TModalDisable", FALSE, [&] {
        auto* disable = reinterpret_cast<TModalDisable*>(data);
        // A window that is already disabled is not recorded, so Restore does not enable it. With
        // nested modal forms, the inner one disables and gives back the outer form, while the
        // windows the outer form disabled stay so until it ends.
        if (window != disable->self_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
            disable->windows_.push_back(window);
            EnableWindow(window, FALSE);
        }
        // FALSE would stop the enumeration and leave the remaining windows enabled.
        return TRUE;
    });
}

// The modal loop may have destroyed some of the recorded windows, hence the IsWindow test.
// Emptying the list makes a second call do nothing.
void TModalDisable::Restore()
{
    for (HWND window : windows_)
        if (IsWindow(window))
            EnableWindow(window, TRUE);
    windows_.clear();
}

TForm::TForm(TComponent* owner) : TWinControl(owner)
{
    // ClassPublished gives false as the default of Visible, so the two must change together.
    Visible = false;
}

TForm::~TForm()
{
    // Fired from this destructor because the form's own members still exist here; in the base
    // class's destructor they would be gone.
    DoDestroy();
}

const TPublishedTable& TForm::ClassPublished()
{
    using P = TPublish<TForm>;
    static const char* const borderStyleNames[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                                   "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    static const TPublishedProp props[] = {
        // Hidden until shown.
        P::Bool<&TControl::GetVisible, &TControl::SetVisible>("Visible").Default(false),
        P::Bool<&TForm::GetAutoSize, &TForm::SetAutoSize>("AutoSize").Default(false),
        P::Enum<&TForm::GetBorderStyle, &TForm::SetBorderStyle>("BorderStyle", borderStyleNames)
            .Default(bsSizeable),
        P::Str<&TWinControl::GetText, &TWinControl::SetText>("Caption").Default(""),
        // A form is no stop of a tab order: the window style's bit is its maximize box, which the
        // border style gives. Never written, so that a form read back keeps its border's own.
        P::StoredWhen<[](TForm&) { return false; }>(
            P::Bool<&TWinControl::GetTabStop, &TWinControl::SetTabStop>("TabStop")),
    };
    static const TPublishedTable table{"TForm", &TWinControl::ClassPublished, props};
    return table;
}

void TForm::DoDestroy()
{
    if (destroyFired_)
        return;
    // Set before the handler runs, so that a handler that leads back here does not fire the event
    // a second time.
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

int TForm::ShowModal()
{
    // A form already in its modal loop does not start another. The caller gets mrNone, which a
    // finished loop never returns.
    if (modal_)
        return mrNone;
    // Must be declared before the guard that refers to it: locals go in reverse order, so the
    // guard still finds it alive. It also runs before Show, while the form itself is spared by its
    // handle.
    TModalDisable disabled(GetHandle());
    modalResult_ = mrNone;
    modal_ = true;
    // However the loop ends (an idle handler's exception too), the other windows come back first, so
    // that the activation goes back to one of them when the form hides.
    controls_private::AtExit restore([this, &disabled] {
        disabled.Restore();
        modal_ = false;
        Hide();
    });
    Show();
    // The loop ends when a result is set, and also when the window is destroyed or hidden by other
    // means.
    auto running = [this] { return modalResult_ == mrNone && HandleAllocated() && IsWindowVisible(Handle); };
    while (running()) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The thread is asked to end: the quit is left for the thread's own loop.
                PostQuitMessage(int(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            continue;
        }
        // Reached only once the queue is empty. The idle handler may itself end the dialog, so the
        // condition is tested again before the wait; otherwise WaitMessage could block with no
        // message due to wake it.
        if (Application->OnIdle)
            Application->OnIdle();
        // Messages that other threads send are served in the wait, as in any message loop.
        if (running())
            WaitMessage();
    }
    // A loop that ended without a result, through a quit message or a hidden or destroyed window,
    // counts as cancelled. The guard hides the form only after the return value has been read.
    if (modalResult_ == mrNone)
        modalResult_ = mrCancel;
    return modalResult_;
}

void TForm::CreateParams(TCreateParams& params)
{
    // One nonzero dimension is enough to count as placed: 200 by 0 keeps its bounds, 0 by 0 gets
    // the system's place and 320 by 240.
    const bool placed = GetWidth() || GetHeight();
    TWinControl::CreateParams(params);
    params.WinClassName = OwnClassNamed(ClassName());
    const FrameStyle frame = FrameOf(borderStyle_);
    // Assigned rather than added, so the border alone decides the frame and no style bit set by
    // the base class remains. WS_CLIPCHILDREN keeps the form's painting off its child windows.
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
    // Fitted again now that there is a window with a real frame around its client area.
    AdjustSize();
}

void TForm::SetBorderStyle(const TFormBorderStyle& value)
{
    if (value == borderStyle_)
        return;
    borderStyle_ = value;
    // Without a window the stored value is enough, since CreateParams reads it.
    if (!HandleAllocated())
        return;
    HWND window = Handle;
    const FrameStyle frame = FrameOf(value);
    // Only the frame bits are cleared, so WS_VISIBLE and WS_CLIPCHILDREN survive. From bsSizeable
    // to bsDialog, the sizing border and the minimize and maximize boxes go, WS_POPUP comes, and
    // caption and system menu stay.
    LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE) & ~LONG_PTR(frameStyles);
    // A form placed on a control stays a child window.
    const DWORD added = style & WS_CHILD ? frame.style & ~DWORD(WS_POPUP) : frame.style;
    SetWindowLongPtrW(window, GWL_STYLE, style | LONG_PTR(added));
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE) & ~LONG_PTR(frameExStyles);
    SetWindowLongPtrW(window, GWL_EXSTYLE, exStyle | LONG_PTR(frame.exStyle));
    Reframe(window);
    // Another frame leaves another client area in the same window size, so an AutoSize form is
    // fitted again.
    AdjustSize();
}

void TForm::SetAutoSize(const bool& value)
{
    autoSize_ = value;
    AdjustSize();
}

// Fits the client area to the furthest right and bottom edges of the controls, measured from 0, so
// the margin at the left and top is kept. Controls at Left 10 with Width 80 and at Left 50 with
// Width 100 give a client width of 150.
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
            // Aligned controls take their size from the form; if they counted, the form could not
            // shrink below them.
            if (c->GetVisible() && c->GetAlign() == alNone) {
                right = std::max(right, c->GetLeft() + c->GetWidth());
                bottom = std::max(bottom, c->GetTop() + c->GetHeight());
            }
        }
        if (right < 0)
            return; // nothing to follow
        // The first pass sets the size in any case; later ones stop as soon as the measure agrees
        // with the client area. The limit of three ends the loop even when a resize handler keeps
        // moving controls.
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
    // Visible is read before and after the base class handles the message, so OnShow fires when
    // this message turned it from false to true and not at every move or resize.
    const bool wasVisible = GetVisible();
    TWinControl::SizeMessage(message);
    if (message.Msg == WM_WINDOWPOSCHANGED && !wasVisible && GetVisible())
        DoShow();
}

void TForm::Dispatch(TMessage& message)
{
    if (message.Msg == WM_ACTIVATE && LOWORD(message.WParam) == WA_INACTIVE && OnDeactivate)
        OnDeactivate(this);
    // A modal form's close request goes no further: it only sets the result that the loop in
    // ShowModal tests, and the guard there hides the form. A CM_MODALRESULT carrying mrNone leaves
    // the loop running.
    if (modal_ && (message.Msg == WM_CLOSE || message.Msg == CM_MODALRESULT)) {
        modalResult_ = message.Msg == WM_CLOSE ? mrCancel : int(message.WParam);
        message.Result = 0;
        return;
    }
    TWinControl::Dispatch(message);
}

void TForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

// ---------------------------------------------------------------------------------------------
// TControlScrollBar

namespace {

// Sums are made in 64 bits and then held to the range of int: INT_MAX + 10 gives INT_MAX instead
// of wrapping to a negative place.
int Saturated(int64_t value)
{
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

} // namespace

// Only stores the reference. The box makes its bars while it is itself under construction, so
// nothing of it may be called here.
TControlScrollBar::TControlScrollBar(TScrollBox& box, bool vertical) : box_(box), vertical_(vertical) {}

void TControlScrollBar::SetPosition(const int& value)
{
    MoveTo(value);
}

void TControlScrollBar::SetRange(const int& value)
{
    // 0, which negative values become too, means no fixed range: with AutoScroll the controls'
    // extent is used instead.
    range_ = std::max(value, 0);
    box_.UpdateScrollBars();
}

void TControlScrollBar::SetIncrement(const int& value)
{
    increment_ = std::max(value, 1);
}

void TControlScrollBar::SetVisible(const bool& value)
{
    visible_ = value;
    box_.UpdateScrollBars();
}

int TControlScrollBar::ScrollRange() const
{
    // A range of 0 leaves 0 as the only position, so hiding a bar also scrolls the box back to its
    // start along that axis.
    if (!visible_)
        return 0;
    if (range_ > 0)
        return range_;
    if (!box_.autoScroll_)
        return 0;
    const TPoint extent = box_.ControlExtent();
    return vertical_ ? extent.y : extent.x;
}

int TControlScrollBar::Page() const
{
    const TRect client = box_.GetClientRect();
    return vertical_ ? client.Height() : client.Width();
}

int TControlScrollBar::Clamped(int64_t position) const
{
    // The last position shows the end of the range at the end of the page: range 500 and page 200
    // allow 0 to 300, so 450 becomes 300. Contents shorter than the page allow only 0.
    const int64_t last = std::max<int64_t>(int64_t(ScrollRange()) - Page(), 0);
    return int(std::clamp<int64_t>(position, 0, last));
}

void TControlScrollBar::MoveTo(int64_t position)
{
    const int to = Clamped(position);
    if (to != position_) {
        const int distance = position_ - to;
        // Stored before the controls move, with scrolling_ keeping the bars from being measured in
        // between. From 0 to 40 the distance is -40, so the controls go up or left by 40.
        position_ = to;
        box_.ScrollControls(vertical_ ? 0 : distance, vertical_ ? distance : 0);
    }
    // Done even when the position stays, because the range or the page may have changed.
    Show();
}

void TControlScrollBar::Show()
{
    if (!box_.HandleAllocated())
        return;
    const int range = ScrollRange();
    const int page = Page();
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // A range the page covers hides the bar (nMin = nMax and no page).
    if (range > page) {
        // The bar counts nMax as part of its range. With range 500 and page 200, nMax is 499 and
        // the thumb stops at 499 - 200 + 1 = 300, the same last position as in Clamped.
        info.nMax = range - 1;
        info.nPage = UINT(page);
        info.nPos = position_;
    }
    SetScrollInfo(box_.Handle, vertical_ ? SB_VERT : SB_HORZ, &info, TRUE);
}

void TControlScrollBar::ScrollMessage(WPARAM wParam)
{
    // The cases may overshoot freely, as 64 bits cannot overflow here and MoveTo clamps the
    // result. The codes for left and right have the same values as those for up and down, so one
    // switch serves both bars.
    int64_t to = position_;
    switch (LOWORD(wParam)) {
    case SB_LINEUP:
        to -= increment_;
        break;
    case SB_LINEDOWN:
        to += increment_;
        break;
    case SB_PAGEUP:
        // At least 1, so that a box with no client room still moves.
        to -= std::max(Page(), 1);
        break;
    case SB_PAGEDOWN:
        to += std::max(Page(), 1);
        break;
    case SB_THUMBTRACK:
        // Without Tracking the contents stay put during the drag and jump when SB_THUMBPOSITION
        // reports the release.
        if (!tracking_)
            return;
        [[fallthrough]];
    case SB_THUMBPOSITION:
        to = HIWORD(wParam);
        // The message carries 16 bits of the place; a longer range is asked of the bar.
        if (ScrollRange() > 0xFFFF) {
            SCROLLINFO info{};
            info.cbSize = sizeof info;
            info.fMask = SIF_TRACKPOS;
            if (GetScrollInfo(box_.Handle, vertical_ ? SB_VERT : SB_HORZ, &info))
                to = info.nTrackPos;
        }
        break;
    case SB_TOP:
        to = 0;
        break;
    case SB_BOTTOM:
        // Beyond the last position by a page; MoveTo brings it back.
        to = ScrollRange();
        break;
    default: // SB_ENDSCROLL
        return;
    }
    MoveTo(to);
}

const TPublishedTable& TControlScrollBar::ClassPublished()
{
    using P = TPublish<TControlScrollBar, TControlScrollBar>;
    static const TPublishedProp props[] = {
        P::Int<&TControlScrollBar::GetIncrement, &TControlScrollBar::SetIncrement>("Increment").Default(8),
        P::Int<&TControlScrollBar::GetRange, &TControlScrollBar::SetRange>("Range").Default(0),
        P::Bool<&TControlScrollBar::GetTracking, &TControlScrollBar::SetTracking>("Tracking").Default(false),
        P::Bool<&TControlScrollBar::GetVisible, &TControlScrollBar::SetVisible>("Visible").Default(true),
        // After the range, which bounds it.
        P::Int<&TControlScrollBar::GetPosition, &TControlScrollBar::SetPosition>("Position").Default(0),
    };
    static const TPublishedTable table{"TControlScrollBar", nullptr, props};
    return table;
}

// ---------------------------------------------------------------------------------------------
// TScrollBox

TScrollBox::TScrollBox(TComponent* owner)
    : TWinControl(owner), horz_(std::make_unique<TControlScrollBar>(*this, false)),
      vert_(std::make_unique<TControlScrollBar>(*this, true))
{
}

TScrollBox::~TScrollBox() = default;

void TScrollBox::SetAutoScroll(const bool& value)
{
    autoScroll_ = value;
    UpdateScrollBars();
}

void TScrollBox::SetBorderStyle(const TFormBorderStyle& value)
{
    // Styles beyond bsSingle are stored as bsSingle, so the property reads back bsSingle after
    // being set to bsSizeable.
    const TFormBorderStyle border = value == bsNone ? bsNone : bsSingle;
    if (border == borderStyle_)
        return;
    borderStyle_ = border;
    if (HandleAllocated()) {
        const LONG_PTR edge = WS_EX_CLIENTEDGE;
        const LONG_PTR others = GetWindowLongPtrW(Handle, GWL_EXSTYLE) & ~edge;
        SetWindowLongPtrW(Handle, GWL_EXSTYLE, border == bsSingle ? others | edge : others);
        Reframe(Handle);
    }
    // The edge takes room from the client area, which changes both pages.
    UpdateScrollBars();
}

void TScrollBox::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    params.Style |= WS_HSCROLL | WS_VSCROLL;
    if (borderStyle_ == bsSingle)
        params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TScrollBox::HandleCreated()
{
    TWinControl::HandleCreated();
    // Positions and ranges set before the window existed could not be shown, as Show does nothing
    // without a handle. This also hides the bars the contents do not need, since the window is
    // created with both.
    UpdateScrollBars();
}

void TScrollBox::NotifyMessage(TMessage& message)
{
    // The window's own bars send no handle.
    if ((message.Msg == WM_HSCROLL || message.Msg == WM_VSCROLL) && message.LParam == 0) {
        (message.Msg == WM_VSCROLL ? vert_ : horz_)->ScrollMessage(message.WParam);
        message.Result = 0;
        return;
    }
    TWinControl::NotifyMessage(message);
}

void TScrollBox::ControlChanged(TControl* control)
{
    TWinControl::ControlChanged(control);
    if (!scrolling_)
        UpdateScrollBars();
}

void TScrollBox::Resize()
{
    TWinControl::Resize();
    // A larger page lowers the last position: with range 500 and position 300, growing from 200 to
    // 300 scrolls back to 200.
    UpdateScrollBars();
}

// The contents' size as if scrolled to the start: a control with Top 60 and Height 20 at position
// 40 ends at 120. Without the position added back, scrolling would shrink the range. Hidden and
// aligned controls do not count.
TPoint TScrollBox::ControlExtent()
{
    int64_t right = 0, bottom = 0;
    for (int i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControl(i);
        if (!c->GetVisible() || c->GetAlign() != alNone)
            continue;
        right = std::max(right, int64_t(c->GetLeft()) + c->GetWidth() + horz_->position_);
        bottom = std::max(bottom, int64_t(c->GetTop()) + c->GetHeight() + vert_->position_);
    }
    return TPoint(Saturated(right), Saturated(bottom));
}

void TScrollBox::ScrollControls(int dx, int dy)
{
    // position_ already has its new value while some controls still have their old places.
    // Measuring now would count those too far out or in, so ControlChanged and UpdateScrollBars
    // hold back until all have moved.
    scrolling_ = true;
    controls_private::AtExit done([this] { scrolling_ = false; });
    // Hidden controls move too, so they are in the right place when shown again.
    for (int i = 0; i < GetControlCount(); ++i) {
        TControl* c = GetControl(i);
        // Aligned controls keep the places their alignment gives them.
        if (c->GetAlign() == alNone)
            c->SetBounds(Saturated(int64_t(c->GetLeft()) + dx), Saturated(int64_t(c->GetTop()) + dy),
                         c->GetWidth(), c->GetHeight());
    }
}

void TScrollBox::UpdateScrollBars()
{
    // Showing a bar can resize the client area and lead back here through Resize; the outer call's
    // loop already takes care of the new size.
    if (updating_ || scrolling_)
        return;
    updating_ = true;
    controls_private::AtExit done([this] { updating_ = false; });
    // Showing or hiding one bar changes the room the other has.
    for (int pass = 0; pass < 3; ++pass) {
        const TRect before = GetClientRect();
        // Moving to the present position is not idle: it clamps it to the present range and page,
        // shifts the controls if that changed it, and refreshes the bar.
        horz_->MoveTo(horz_->position_);
        vert_->MoveTo(vert_->position_);
        if (GetClientRect() == before)
            return;
    }
}

const TPublishedTable& TScrollBox::ClassPublished()
{
    using P = TPublish<TScrollBox>;
    static const char* const borderStyleNames[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                                   "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    static const TPublishedProp props[] = {
        P::Bool<&TScrollBox::GetAutoScroll, &TScrollBox::SetAutoScroll>("AutoScroll").Default(true),
        P::Enum<&TScrollBox::GetBorderStyle, &TScrollBox::SetBorderStyle>("BorderStyle", borderStyleNames)
            .Default(bsSingle),
        P::Object<&TScrollBox::GetHorzScrollBar>("HorzScrollBar", TControlScrollBar::ClassPublished()),
        P::Object<&TScrollBox::GetVertScrollBar>("VertScrollBar", TControlScrollBar::ClassPublished()),
    };
    static const TPublishedTable table{"TScrollBox", &TWinControl::ClassPublished, props};
    return table;
}

// ---------------------------------------------------------------------------------------------
// TApplication

HWND TApplication::DialogOwner() const
{
    // GetActiveWindow sees only the calling thread's windows, so a call from another thread does
    // not find the main form here.
    if (HWND active = GetActiveWindow())
        return active;
    if (MainForm && MainForm->HandleAllocated()) {
        HWND main = MainForm->Handle;
        // A main form of another thread is passed over, since an owner there would tie the two
        // threads' input together.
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
    // With no owner to disable, MB_TASKMODAL makes the box disable the thread's top-level windows
    // instead.
    if (!owner)
        style |= MB_TASKMODAL;
    return MessageBoxW(owner, WideText(text).c_str(), WideText(caption).c_str(), style);
}
