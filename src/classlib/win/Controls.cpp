/*
 * Keeps the ownership tree of components and the place of controls in their parents. Messages
 * enter at WndProc, pass through Dispatch and end in methods such as MouseDown that fire the
 * events. Setters such as SetBounds store the value, have the parent's window repainted, and then
 * tell the parent or hand the value to child controls that follow it. Destruction goes through
 * Notification, so that linked components can drop their pointers in time. The component palette
 * at the end is shared by the whole process under its own lock.
 */
#include "classlib/win/Controls.h"

#include "classlib/win/ControlsPrivate.h"
#include "classlib/win/Menus.h"
#include "platform/Codepage.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <utility>

using namespace controls_private;

std::wstring WideText(const AnsiString& text)
{
    std::u16string w = platform::AnsiToWide(text.str());
    // Both types hold UTF-16 units on Windows, so copying unit by unit keeps surrogate pairs
    // intact.
    return std::wstring(w.begin(), w.end());
}

HINSTANCE ModuleInstance()
{
    HMODULE module = nullptr;
    // The address of this very function picks the module, so inside a DLL the result is the DLL
    // and not the program. The reference count is left alone, so the handle must not be freed.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
    return module;
}

TShiftState KeysToShiftState(WPARAM keys)
{
    TShiftState shift;
    if (keys & MK_SHIFT)
        shift << ssShift;
    if (keys & MK_CONTROL)
        shift << ssCtrl;
    if (keys & MK_LBUTTON)
        shift << ssLeft;
    if (keys & MK_RBUTTON)
        shift << ssRight;
    if (keys & MK_MBUTTON)
        shift << ssMiddle;
    // Mouse messages carry no flag for Alt, so the keyboard is asked; a negative result means the
    // key is down.
    if (GetKeyState(VK_MENU) < 0)
        shift << ssAlt;
    return shift;
}

TShiftState KeyDataToShiftState(LPARAM keyData)
{
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0)
        shift << ssShift;
    if (GetKeyState(VK_CONTROL) < 0)
        shift << ssCtrl;
    if (keyData & (1 << 29)) // the context code: Alt is down
        shift << ssAlt;
    return shift;
}

// ---------------------------------------------------------------------------------------------
// TObject, TComponent

bool TObject::ClassNameIs(const AnsiString& name) const
{
    return name == AnsiString(ClassName());
}

TComponent::TComponent(TComponent* owner) : owner_(owner)
{
    if (owner_)
        owner_->components_.push_back(this);
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
    // Without this test an empty name would match the first component that has no name.
    if (name.IsEmpty())
        return nullptr;
    // Names are identifiers: ASCII letters compare without case.
    auto same = [&name](const AnsiString& other) {
        if (other.Length() != name.Length())
            return false;
        // AnsiString counts its characters from 1. The casts to unsigned char are needed because
        // tolower is undefined for negative values, which a plain char above 127 may have.
        for (int i = 1; i <= name.Length(); ++i)
            if (std::tolower(static_cast<unsigned char>(other[i])) !=
                std::tolower(static_cast<unsigned char>(name[i])))
                return false;
        return true;
    };
    for (TComponent* component : components_)
        if (same(component->Name))
            return component;
    return nullptr;
}

void TComponent::Loaded()
{
    ComponentState >> csLoading;
}

TComponent::~TComponent()
{
    destroying_ = true;
    // Newest first, as they were made on top of one another.
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // The child is taken off the list and loses its owner before it is deleted. Its own
        // destructor then has no owner to search or notify, and this list is not changed under the
        // loop.
        components_.pop_back();
        c->owner_ = nullptr;
        delete c;
    }
    // Those who asked are told; each link goes both ways, so it is dropped on both sides first.
    while (!freeNotifies_.empty()) {
        // The last entry is fetched afresh on each pass, because a Notification handler may itself
        // add or drop links.
        TComponent* other = freeNotifies_.back();
        freeNotifies_.pop_back();
        other->DropLink(this);
        other->Notification(this, opRemove);
    }
    // Reached with an owner only when the component is deleted on its own. The owner passes the
    // news to all it still owns, so siblings hear of it without having asked through
    // FreeNotification.
    if (owner_) {
        auto& list = owner_->components_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        owner_->Notification(this, opRemove);
    }
}

void TComponent::FreeNotification(TComponent* other)
{
    if (!other || other == this)
        return;
    // Links are always made and dropped on both sides, so looking at one list is enough to keep a
    // pair from being entered twice.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), other) == freeNotifies_.end()) {
        freeNotifies_.push_back(other);
        other->freeNotifies_.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* other)
{
    if (!other)
        return;
    DropLink(other);
    other->DropLink(this);
}

void TComponent::DropLink(TComponent* other)
{
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), other), freeNotifies_.end());
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    // The link goes first, so no list keeps a pointer to a component that is going away.
    if (operation == opRemove && component)
        RemoveFreeNotification(component);
    // Newest first; a handler may free components, so the index is checked at every step.
    for (int i = ComponentCount() - 1; i >= 0; --i) {
        // With five components, a handler at index 4 that frees two leaves three; index 3 is then
        // skipped and the walk goes on at 2.
        if (i >= ComponentCount())
            continue;
        components_[size_t(i)]->Notification(component, operation);
    }
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner) : TComponent(owner), font_(new TFont), followedFont_(new TFont)
{
    // The handler holds this, which is sound because the control owns the font and deletes it in
    // its destructor. followedFont_ gets no handler, so changes to that copy go unnoticed by
    // design.
    font_->OnChange = [this] {
        FontChanged();
        Invalidate();
    };
}

void TControl::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    // The component is already being destroyed here, so only its address is compared.
    if (operation == opRemove && component && static_cast<TComponent*>(popupMenu_) == component)
        popupMenu_ = nullptr;
}

TControl::~TControl()
{
    // The control leaves the drag, the tooltip and the parent first, while its members are still
    // there for the calls this makes; the fonts go last.
    ForgetInDrag(this);
    RemoveHintTool();
    SetParent(nullptr);
    delete font_;
    delete followedFont_;
}

void TControl::SetParent(TWinControl* const& parent)
{
    if (parent == parent_)
        return;
    // The hint is registered with the old parent's windows and must be taken back while they can
    // still be reached.
    RemoveHintTool();
    if (TWinControl* old = parent_) {
        // Invalidate works through parent_, so the area is marked before the link is cut.
        if (IsWindowless(this))
            Invalidate();
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        auto& tabs = parent_->tabList_;
        tabs.erase(std::remove(tabs.begin(), tabs.end(), static_cast<TControl*>(this)), tabs.end());
        // The old parent must not go on sending captured or hover mouse messages to a control that
        // has left it.
        if (parent_->captureControl_ == this)
            parent_->ReleaseCapturedControl();
        if (parent_->hoverControl_ == this)
            parent_->hoverControl_ = nullptr;
        if (align_ != alNone)
            parent_->Realign();
        // parent_ is null before the old parent is told, so the old parent sees the control as
        // gone; that is why it is passed along separately.
        parent_ = nullptr;
        TellParent(old);
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        // Last in the new parent's tab order.
        if (auto* windowed = dynamic_cast<TWinControl*>(this))
            parent_->tabList_.push_back(windowed);
        // The distances are measured against the new parent's client area; those from the old one
        // mean nothing here.
        RememberAnchors();
        if (align_ != alNone)
            parent_->Realign();
        if (IsWindowless(this)) {
            Invalidate();
            UpdateHintTool();
        }
        TakeParentProperties();
        TellParent(parent_);
    }
}

// ---------------------------------------------------------------------------------------------
// TControl: the properties that follow the parent's

namespace {

// Runs take on each control placed on the control (when it has any) whose follow flag is set.
template <class Take>
void ForFollowers(TControl* control, bool TControl::*follows, Take take)
{
    auto* parent = dynamic_cast<TWinControl*>(control);
    if (!parent)
        return;
    // The count is read again on each pass, so a list that shrinks while take runs is not overrun.
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* child = parent->GetControl(i);
        if (child->*follows)
            take(child);
    }
}

// Runs take, which gives a control a property of its parent's, as the parent's doing: the setter
// leaves the link (follows) as it was, whatever it makes of it.
template <class Take>
void TakeKeepingLink(bool& taking, bool& follows, Take take)
{
    // The former value is kept and put back instead of plain false, so a take nested inside
    // another on the same control does not end the outer one early.
    const bool outer = std::exchange(taking, true);
    AtExit restore([&] {
        taking = outer;
        follows = true;
    });
    take();
}

} // namespace

void TControl::TakeParentProperties()
{
    TakeParentFont();
    TakeParentColor();
    TakeParentShowHint();
    TakeParentBiDiMode();
}

namespace {

bool SameFont(const TFont* a, const TFont* b)
{
    return AnsiString(a->Name) == AnsiString(b->Name) && int(a->Height) == int(b->Height) &&
           TColor(a->Color) == TColor(b->Color) && TFontCharset(a->Charset) == TFontCharset(b->Charset) &&
           TFontPitch(a->Pitch) == TFontPitch(b->Pitch) && TFontStyles(a->Style) == TFontStyles(b->Style) &&
           int(a->PixelsPerInch) == int(b->PixelsPerInch);
}

} // namespace

bool TControl::GetParentFont() const
{
    // A font that differs from the copy last taken from the parent counts as the control's own,
    // even while the flag is still set.
    return parentFont_ && SameFont(font_, followedFont_);
}

void TControl::TakeParentFont()
{
    // Settles the flag first, so a font that has gone its own way is not overwritten by the
    // parent's.
    parentFont_ = GetParentFont();
    if (!parentFont_ || !parent_)
        return;
    TakeKeepingLink(takingFromParent_, parentFont_, [this] {
        // The copy is renewed before the font itself, so GetParentFont already holds when the
        // font's change handler runs.
        followedFont_->Assign(parent_->GetFont());
        font_->Assign(parent_->GetFont());
    });
}

void TControl::FontChanged()
{
    // A change from anywhere but TakeParentFont ends the following. Child controls that follow are
    // updated in either case.
    if (!takingFromParent_)
        parentFont_ = false;
    ForFollowers(this, &TControl::parentFont_, [](TControl* c) { c->TakeParentFont(); });
}

void TControl::SetParentFont(const bool& value)
{
    parentFont_ = value;
    // The font as it is now is the one followed until the parent's is taken.
    followedFont_->Assign(font_);
    TakeParentFont();
}

void TControl::TakeParentColor()
{
    if (!parentColor_ || !parent_)
        return;
    // SetColor hands the colour on to this control's own followers, so one change at the top runs
    // down the tree and stops at a control that has its own colour. The hint and reading-direction
    // properties travel the same way.
    TakeKeepingLink(takingFromParent_, parentColor_, [this] { SetColor(parent_->GetColor()); });
}

void TControl::SetParentColor(const bool& value)
{
    parentColor_ = value;
    TakeParentColor();
}

void TControl::TakeParentShowHint()
{
    if (!parentShowHint_ || !parent_)
        return;
    TakeKeepingLink(takingFromParent_, parentShowHint_, [this] { SetShowHint(parent_->GetShowHint()); });
}

void TControl::SetParentShowHint(const bool& value)
{
    parentShowHint_ = value;
    TakeParentShowHint();
}

void TControl::TakeParentBiDiMode()
{
    if (!parentBiDiMode_ || !parent_)
        return;
    TakeKeepingLink(takingFromParent_, parentBiDiMode_, [this] { SetBiDiMode(parent_->GetBiDiMode()); });
}

void TControl::SetParentBiDiMode(const bool& value)
{
    parentBiDiMode_ = value;
    TakeParentBiDiMode();
}

void TControl::SetBiDiMode(const TBiDiMode& value)
{
    if (!takingFromParent_)
        parentBiDiMode_ = false;
    // Only a real change is announced, but the followers below are gone through even when the
    // value is the same.
    if (value != biDiMode_) {
        biDiMode_ = value;
        BiDiModeChanged();
    }
    ForFollowers(this, &TControl::parentBiDiMode_, [](TControl* c) { c->TakeParentBiDiMode(); });
}

void TControl::SetAnchors(const TAnchors& value)
{
    anchors_ = value;
    RememberAnchors();
}

void TControl::RememberAnchors()
{
    // While anchoring_ is set the earlier bounds and parent size stay the reference, so moves made
    // during that time do not replace it.
    if (!parent_ || anchoring_)
        return;
    anchorBounds_ = GetBoundsRect();
    const TRect client = parent_->GetClientRect();
    anchorParentSize_ = TPoint(client.Width(), client.Height());
}

void TControl::TellParent(TWinControl* parent)
{
    if (parent)
        parent->ControlChanged(this);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Negative sizes become 0 before the comparison, so asking for -5 twice is a change at most
    // once.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    const bool resized = width != width_ || height != height_;
    // Called on both sides of the assignment: first the old area is marked for painting, then the
    // new one.
    Invalidate();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Invalidate();
    UpdateHintTool();
    RememberAnchors();
    if (parent_ && align_ != alNone)
        parent_->Realign();
    // A mere move does not raise OnResize, though the parent is told of either.
    if (resized)
        Resize();
    TellParent(parent_);
}

TRect TControl::GetClientRect()
{
    return TRect(0, 0, width_, height_);
}

void TControl::SetClientSize(int width, int height)
{
    SetBounds(left_, top_, width, height);
}

TPoint TControl::ClientToScreen(const TPoint& point)
{
    TPoint p = point;
    if (HWND host = HostWindow()) {
        // A windowless control is drawn in its parent's window, so its place is added first: the
        // point (3, 4) in a control at (10, 20) is (13, 24) for the host. Without a window the
        // point comes back unchanged.
        if (IsWindowless(this)) {
            p.x += left_;
            p.y += top_;
        }
        ::ClientToScreen(host, &p);
    }
    return p;
}

TPoint TControl::ScreenToClient(const TPoint& point)
{
    TPoint p = point;
    if (HWND host = HostWindow()) {
        ::ScreenToClient(host, &p);
        // The reverse of ClientToScreen, so the offset comes off only after the conversion to the
        // host's coordinates.
        if (IsWindowless(this)) {
            p.x -= left_;
            p.y -= top_;
        }
    }
    return p;
}

void TControl::SetAlign(const TAlign& value)
{
    if (value == align_)
        return;
    align_ = value;
    // Anchors take over from here, so the bounds the alignment left behind become their reference.
    // The parent realigns in both directions, as the other controls may gain or lose room.
    if (value == alNone)
        RememberAnchors();
    if (parent_)
        parent_->Realign();
}

void TControl::SetVisible(const bool& value)
{
    if (value == visible_)
        return;
    // Invalidate does nothing for a hidden control, so it must run before the flag falls when
    // hiding and after it rises when showing.
    if (!value)
        Invalidate();
    visible_ = value;
    if (value)
        Invalidate();
    UpdateHintTool();
    if (parent_ && align_ != alNone)
        parent_->Realign();
    TellParent(parent_);
}

void TControl::SetEnabled(const bool& value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    Invalidate();
}

void TControl::SetColor(const TColor& value)
{
    if (!takingFromParent_)
        parentColor_ = false;
    if (value != color_) {
        color_ = value;
        Invalidate();
    }
    ForFollowers(this, &TControl::parentColor_, [](TControl* c) { c->TakeParentColor(); });
}

void TControl::SetHint(const AnsiString& value)
{
    hint_ = value;
    UpdateHintTool();
}

void TControl::SetShowHint(const bool& value)
{
    if (!takingFromParent_)
        parentShowHint_ = false;
    showHint_ = value;
    UpdateHintTool();
    ForFollowers(this, &TControl::parentShowHint_, [](TControl* c) { c->TakeParentShowHint(); });
}

void TControl::Invalidate()
{
    // The area is marked in the parent's window, in the parent's coordinates, and its background
    // is erased as well.
    if (visible_ && parent_ && parent_->handle_) {
        const TRect r = GetBoundsRect();
        InvalidateRect(parent_->handle_, &r, TRUE);
    }
}

void TControl::Repaint()
{
    Invalidate();
    if (parent_ && parent_->handle_)
        UpdateWindow(parent_->handle_);
}

HWND TControl::HostWindow() const
{
    return parent_ ? parent_->handle_ : nullptr;
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Goes straight to WndProc without the message queue, so it works for a control that has no
    // window.
    TMessage message{msg, wParam, lParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& message)
{
    Dispatch(message);
}

bool TControl::GetMouseCapture() const
{
    const HWND window = HostWindow();
    // Windows gives the capture to a window, so a windowless control answers for the host it
    // shares with others.
    return window && GetCapture() == window;
}

void TControl::SetMouseCapture(const bool& value)
{
    const HWND window = HostWindow();
    if (!window)
        return;
    if (value)
        SetCapture(window);
    else if (GetCapture() == window)
        ReleaseCapture();
}

void TControl::Dispatch(TMessage& message)
{
    // The component range runs from CM_BASE up to but not including CN_BASE; what is neither that
    // nor a mouse message goes to DefaultHandler.
    if (IsClientMouseMessage(message.Msg))
        MouseMessage(message);
    else if (message.Msg >= CM_BASE && message.Msg < CN_BASE)
        ComponentMessage(message);
    else
        DefaultHandler(message);
}

void TControl::DefaultHandler(TMessage& message)
{
    message.Result = 0;
}

void TControl::MouseMessage(TMessage& message)
{
    const TPoint p = ParamPoint(message.LParam);
    const TShiftState shift = KeysToShiftState(message.WParam);
    if (message.Msg == WM_MOUSEMOVE) {
        MouseMove(shift, p.x, p.y);
    } else if (message.Msg == WM_MOUSEWHEEL) {
        // The wheel message packs two values: the low word has the keys, the high word the signed
        // distance. The cast to int16_t turns FF88 into -120.
        if (DoMouseWheel(KeysToShiftState(LOWORD(message.WParam)), int16_t(HIWORD(message.WParam)), p)) {
            message.Result = 0;
            return;
        }
    } else if (const ButtonMessage* button = FindButtonMessage(message.Msg)) {
        const bool left = button->button == mbLeft;
        switch (button->action) {
        case ButtonAction::down:
            // Another button going down does not forget a left press that is still held.
            pressed_ = pressed_ || left;
            MouseDown(button->button, shift, p.x, p.y);
            break;
        case ButtonAction::doubleDown:
            if (left)
                DblClick();
            // Windows sends this in place of the second press. pressed_ stays false, so a double
            // click gives one Click, then DblClick, and the second release raises no further
            // Click.
            MouseDown(button->button, TShiftState(shift) << ssDouble, p.x, p.y);
            break;
        case ButtonAction::up: {
            // A click is a press and a release of the left button on the control.
            const TRect client = GetClientRect();
            // PtInRect leaves out the right and bottom edges: in a control 50 wide, a release at x
            // = 49 is a click and one at x = 50 is not.
            const bool click = left && pressed_ && PtInRect(&client, p);
            // The press is forgotten before Click runs, so a handler that starts its own message
            // loop does not meet a stale one. OnClick comes before OnMouseUp.
            if (left)
                pressed_ = false;
            if (click)
                Click();
            MouseUp(button->button, shift, p.x, p.y);
            break;
        }
        }
    }
    DefaultHandler(message);
}

void TControl::ComponentMessage(TMessage& message)
{
    // Ours alone: never the window's own processing.
    message.Result = 0;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    Fire(OnMouseDown, this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    Fire(OnMouseMove, this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    Fire(OnMouseUp, this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    // Without a handler the answer stays false, and the message goes on to DefaultHandler.
    bool handled = false;
    Fire(OnMouseWheel, this, shift, wheelDelta, mousePos, handled);
    return handled;
}

void TControl::Click()
{
    Fire(OnClick, this);
}

void TControl::DblClick()
{
    Fire(OnDblClick, this);
}

void TControl::Resize()
{
    Fire(OnResize, this);
}

bool TControl::DoContextPopup(TPoint mousePos)
{
    bool handled = false;
    Fire(OnContextPopup, this, mousePos, handled);
    return handled;
}

void TControl::DoStartDrag()
{
    Fire(OnStartDrag, this);
}

bool TControl::DoDragOver(TObject* source, int x, int y, TDragState state)
{
    // A control that does not listen takes no drop.
    bool accept = bool(OnDragOver);
    // With a handler accept starts as true, so the handler has to clear it to refuse the drop.
    Fire(OnDragOver, this, source, x, y, state, accept);
    return accept;
}

void TControl::DoDragDrop(TObject* source, int x, int y)
{
    Fire(OnDragDrop, this, source, x, y);
}

void TControl::DoEndDrag(TObject* target, int x, int y)
{
    Fire(OnEndDrag, this, target, x, y);
}

void TControl::UpdateHintTool()
{
    HWND host = HostWindow();
    // All four conditions must hold. When one fails, tooltip stays null and a hint registered
    // earlier is removed below.
    const bool wanted = showHint_ && !hint_.IsEmpty() && visible_ && host;
    HWND tooltip = nullptr;
    if (wanted) {
        TWinControl* top = parent_;
        if (auto* self = dynamic_cast<TWinControl*>(this))
            top = self;
        tooltip = top->Tooltip();
    }
    if (hintTooltip_ && hintTooltip_ != tooltip)
        RemoveHintTool();
    if (!tooltip)
        return;
    TTTOOLINFOW info{};
    // This size leaves out the last member of the structure, which older common controls do not
    // accept.
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = host;
    if (IsWindowless(this)) {
        // The number is drawn once and kept until the tool is removed, so later updates reach the
        // same tool. Its rectangle is in the host's client coordinates.
        if (!hintToolId_)
            hintToolId_ = parent_->NextToolId();
        info.uFlags = 0;
        info.uId = hintToolId_;
        info.rect = GetBoundsRect();
    } else {
        // Here the whole window is the tool and its handle the identifier, so no rectangle is
        // needed.
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(host);
    }
    std::wstring text = WideText(hint_);
    info.lpszText = text.data();
    if (!hintTooltip_) {
        // The tooltip is noted only if it took the tool; otherwise the next update tries to add it
        // again.
        if (SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)))
            hintTooltip_ = tooltip;
        hintHost_ = host;
    } else {
        SendMessageW(tooltip, TTM_SETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info));
    }
}

void TControl::RemoveHintTool()
{
    HWND tooltip = hintTooltip_;
    // Cleared before the checks, so a second call does nothing. The tooltip window may already be
    // gone, in which case there is no tool left to delete.
    hintTooltip_ = nullptr;
    if (!tooltip || !IsWindow(tooltip))
        return;
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = hintHost_;
    // A tool is found by window and identifier together, so both must be those it was added with;
    // hence the remembered host.
    info.uId = IsWindowless(this) ? hintToolId_ : reinterpret_cast<UINT_PTR>(hintHost_);
    SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    hintToolId_ = 0;
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner), Canvas(new TCanvas) {}

TGraphicControl::~TGraphicControl()
{
    // Its area in the parent is painted again without it.
    SetParent(nullptr);
    delete Canvas;
}

void TGraphicControl::PaintTo(HDC dc)
{
    PaintOnCanvas(Canvas, dc, this, [this] { Paint(); });
}

// ---------------------------------------------------------------------------------------------
// The component palette

namespace {

// Pages and the class names in them keep the order in which they were registered. The lock must be
// held for each access to pages.
struct Palette {
    std::mutex lock;
    std::vector<std::pair<AnsiString, std::vector<AnsiString>>> pages;
};

Palette& ThePalette()
{
    // Made on first use, so registrations that run during static initialisation find it ready
    // whatever their order.
    static Palette palette;
    return palette;
}

} // namespace

void RegisterComponents(const AnsiString& page, std::initializer_list<const char*> classNames)
{
    Palette& palette = ThePalette();
    std::lock_guard<std::mutex> hold(palette.lock);
    auto found = std::find_if(palette.pages.begin(), palette.pages.end(),
                              [&](const auto& entry) { return entry.first == page; });
    if (found == palette.pages.end()) {
        palette.pages.emplace_back(page, std::vector<AnsiString>());
        // Adding a page may move the vector's storage, so the old iterator is no longer usable and
        // is taken anew.
        found = palette.pages.end() - 1;
    }
    for (const char* name : classNames) {
        if (!name)
            continue;
        const AnsiString text(name);
        // A class name stands once on a page, however often it is registered, but it may stand on
        // several pages.
        if (std::find(found->second.begin(), found->second.end(), text) == found->second.end())
            found->second.push_back(text);
    }
}

std::vector<AnsiString> RegisteredComponents(const AnsiString& page)
{
    Palette& palette = ThePalette();
    std::lock_guard<std::mutex> hold(palette.lock);
    // The caller gets a copy and can read it without the lock; an unknown page gives an empty
    // list.
    for (const auto& entry : palette.pages)
        if (entry.first == page)
            return entry.second;
    return {};
}
