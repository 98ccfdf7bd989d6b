// The class library's component and control base: ownership (TComponent), the control with its
// bounds, events and message dispatch (TControl), the windowed control (TWinControl), the windowed
// control that paints itself on a canvas (TCustomControl) and the control without a window that its
// parent paints and hit-tests (TGraphicControl).
//
// Windows are made on demand, the first time Handle is read; a window made for a control makes those
// of the controls placed on it, and a control placed on one that has its window gets its own at
// once, so the window tree is always whole. Standard controls (list and combo boxes, list views) are
// the system's own window classes, subclassed so that their messages pass through WndProc; controls
// of our own use a class that each module registers once and unregisters when it unloads.
//
// Every message runs through WndProc, whose default is the dispatch stage: mouse, key, focus, paint,
// size, timer, child notification, reflected notification (CN_*) and component (CM_*) messages each
// go to a virtual handler of their family, which does the base's work (firing the events) and ends in
// DefaultHandler, the window's own processing. Notifications that a child window sends its parent
// (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, ...) are reflected to the child's object as CN_* messages, so
// every control handles its own. Controls announce the pointer's arrival and departure with
// CM_MOUSEENTER and CM_MOUSELEAVE: wParam the MK_ key flags, lParam the control's client point as two
// signed 16-bit words.
//
// A control's font, colour, show-hint and right-to-left mode follow its parent's while its Parent...
// property is set. The windowed controls of a parent are kept in a tab order, and their windows are
// stacked in it, so that the dialog manager's Tab goes through those with TabStop in that order. A
// control is dragged onto another with the mouse through the window procedure of each of our windows:
// the drag needs no message loop of its own.
//
// Nothing here assumes one user-interface thread: a window belongs to the thread that made it, and
// the state of a thread's windows lives in their objects; a drag belongs to the thread it runs on.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Classes.h"
#include "classlib/core/WideString.h"
#include "classlib/win/Graphics.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// Messages of the component base: the pointer came onto or left a control.
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_MOUSEENTER = CM_BASE + 0x13;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 0x14;
// Asked of the focused control when the dialog manager wants its dialog code for a key press of Tab,
// an arrow, Backspace or Delete (WM_GETDLGCODE): wParam the virtual key. A control that answers 1
// gets the key (DLGC_WANTALLKEYS) instead of the dialog moving the focus.
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 0x1E;
// A child window's notification, reflected to the child's object: CN_BASE + the original message.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;

// A set of up to 32 enumerators: Shift << ssCtrl adds one, >> takes one away.
template <class E>
class TSmallSet {
public:
    TSmallSet() = default;
    TSmallSet(std::initializer_list<E> items)
    {
        for (E e : items)
            *this << e;
    }
    bool Contains(E e) const { return bits_ >> unsigned(e) & 1u; }
    bool Empty() const { return bits_ == 0; }
    TSmallSet& operator<<(E e)
    {
        bits_ |= 1u << unsigned(e);
        return *this;
    }
    TSmallSet& operator>>(E e)
    {
        bits_ &= ~(1u << unsigned(e));
        return *this;
    }
    friend bool operator==(const TSmallSet&, const TSmallSet&) = default;

private:
    uint32_t bits_ = 0;
};

enum TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSmallSet<TShiftStateItem>;
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// The shift state of a mouse message's key flags (MK_*), with the Alt key as it is now.
TShiftState KeysToShiftState(WPARAM keys);
// The shift state of a key message (its lParam): Shift and Ctrl as they are now, Alt from the message.
TShiftState KeyDataToShiftState(LPARAM keyData);

// How a control is placed in its parent: against one side (at its full length) or over the room
// left by the others.
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

// The sides of its parent a control without alignment keeps its distance to as the parent is resized:
// with both sides of an axis it stretches, with neither it keeps its place in the middle.
enum TAnchorKind : uint8_t { akLeft, akTop, akRight, akBottom };
using TAnchors = TSmallSet<TAnchorKind>;

// The mouse pointer shown over a control: one of the system's, or none.
using TCursor = int16_t;
enum : TCursor {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,   // an arrow carrying a page
    crNoDrop = -13, // a drag over a control that refuses it
    crHSplit = -14, // a border between columns being dragged
    crVSplit = -15, // a border between rows being dragged
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
};

// Which way a control's text runs and where its content sits: left to right; right to left, the
// content aligned to the right and the scroll bar on the left; the same without the alignment; or only
// the text read from right to left.
enum TBiDiMode : uint8_t { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

// How a control is dragged: only when its code calls BeginDrag, or also by a press of the left button
// and a movement past the threshold.
enum TDragMode : uint8_t { dmManual, dmAutomatic };
// What a drag is for. Docking is not built: a dkDock control drags as a dkDrag one does.
enum TDragKind : uint8_t { dkDrag, dkDock };
// Where the pointer of a drag is against a control it is over: just came onto it, left it, or moved
// on it.
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

// The root of the class hierarchy: its objects know their class's name.
class TObject {
public:
    virtual ~TObject() = default;
    virtual const char* ClassName() const { return "TObject"; }
    // Exact comparison with the most derived class's name.
    bool ClassNameIs(const AnsiString& name) const;
};

// The events: closures that can be read, saved, replaced and restored; the sender comes first.
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// MousePos in screen coordinates; setting Handled keeps the message from the window's own processing.
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
// Setting Key to 0 keeps the key from the window's own processing.
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;
// MousePos in the control's client coordinates, (-1, -1) for a menu asked for from the keyboard;
// setting Handled shows no pop-up menu.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
// A drag begins; the source is the sender.
using TStartDragEvent = std::function<void(TObject* Sender)>;
// Source's drag is over the sender at its client point; Accept (true on entry) says whether a drop
// here is taken. Accept is not read on dsDragLeave.
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
// Source was dropped on the sender at its client point.
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
// The sender's drag ended: Target is the control that took the drop (X, Y its client point), null
// (and 0, 0) when the drop went nowhere or the drag was cancelled.
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;

// What happened to a component that another is told of.
enum TOperation : uint8_t { opInsert, opRemove };

// What a component is going through: being read from a component stream (csLoading until Loaded),
// being written, being destroyed, being placed in a form designer.
enum TComponentStateItem : uint8_t { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSmallSet<TComponentStateItem>;

// An object that other components may be given to: it frees them when it goes.
//
// A component that goes tells its owner, the components of its owner's tree and those that asked
// with FreeNotification (Notification with opRemove), so none keeps a pointer to it.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    const char* ClassName() const override { return "TComponent"; }

    TComponent* GetOwner() const { return owner_; }
    TProperty<TComponent, TComponent*, &TComponent::GetOwner> Owner{this};
    AnsiString Name;
    // Wide enough for a pointer: a component may carry an object in it (a menu item its entry).
    intptr_t Tag = 0;

    // The components this one owns, in the order they were made.
    int ComponentCount() const { return int(components_.size()); }
    // Null outside 0..ComponentCount()-1.
    TComponent* Components(int index) const
    {
        return index >= 0 && index < ComponentCount() ? components_[size_t(index)] : nullptr;
    }
    // The owned component with the name (case ignored, as names are compared); null when none.
    TComponent* FindComponent(const AnsiString& name) const;

    // This component is told when other goes, whoever owns it; the link is dropped when either goes
    // or RemoveFreeNotification is called.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);
    // True from the start of the component's own destruction: what is told of its removal then does
    // not hand anything back to it.
    bool Destroying() const { return destroying_; }

    // Set and cleared by the component stream reader (csLoading, csReading) and by a designer.
    TComponentState ComponentState;
    // Called once a component stream has been read into the component: clears csLoading.
    virtual void Loaded();

    // The published properties of the class (Published.h): each class with a table of its own
    // defines ClassPublished and overrides Published to answer it.
    static const TPublishedTable& ClassPublished();
    virtual const TPublishedTable& Published() const;

protected:
    // Another component is going (opRemove; nothing sends opInsert so far). The base drops a link to a going
    // component and passes the news to the components this one owns; overrides forget their
    // pointers to it and call the inherited handler.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    TComponent* owner_;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    bool destroying_ = false;

    void DropLink(TComponent* other);
};

class TWinControl;
class TPopupMenu;

// One message as WndProc gets it; Result is the answer to the sender.
struct TMessage {
    UINT Msg;
    WPARAM WParam;
    LPARAM LParam;
    LRESULT Result;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    const char* ClassName() const override { return "TControl"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    TWinControl* GetParent() const { return parent_; }
    virtual void SetParent(TWinControl* const& parent);
    TProperty<TControl, TWinControl*, &TControl::GetParent, &TControl::SetParent> Parent{this};

    // Position in the parent's client area (on the screen for a control without a parent) and size.
    // A windowed control's are its window's, kept up to date as the window moves.
    int GetLeft() const { return left_; }
    void SetLeft(const int& value) { SetBounds(value, top_, width_, height_); }
    int GetTop() const { return top_; }
    void SetTop(const int& value) { SetBounds(left_, value, width_, height_); }
    int GetWidth() const { return width_; }
    void SetWidth(const int& value) { SetBounds(left_, top_, value, height_); }
    int GetHeight() const { return height_; }
    void SetHeight(const int& value) { SetBounds(left_, top_, width_, value); }
    TProperty<TControl, int, &TControl::GetLeft, &TControl::SetLeft> Left{this};
    TProperty<TControl, int, &TControl::GetTop, &TControl::SetTop> Top{this};
    TProperty<TControl, int, &TControl::GetWidth, &TControl::SetWidth> Width{this};
    TProperty<TControl, int, &TControl::GetHeight, &TControl::SetHeight> Height{this};
    virtual void SetBounds(int left, int top, int width, int height);
    TRect GetBoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.left, r.top, r.Width(), r.Height()); }
    TProperty<TControl, TRect, &TControl::GetBoundsRect, &TControl::SetBoundsRect> BoundsRect{this};

    // The area the control draws in, from (0, 0); setting a client size sizes the control around it.
    virtual TRect GetClientRect();
    TProperty<TControl, TRect, &TControl::GetClientRect> ClientRect{this};
    int GetClientWidth() { return GetClientRect().Width(); }
    void SetClientWidth(const int& value) { SetClientSize(value, GetClientHeight()); }
    int GetClientHeight() { return GetClientRect().Height(); }
    void SetClientHeight(const int& value) { SetClientSize(GetClientWidth(), value); }
    TProperty<TControl, int, &TControl::GetClientWidth, &TControl::SetClientWidth> ClientWidth{this};
    TProperty<TControl, int, &TControl::GetClientHeight, &TControl::SetClientHeight> ClientHeight{this};
    // Points between the control's client area and the screen.
    TPoint ClientToScreen(const TPoint& point);
    TPoint ScreenToClient(const TPoint& point);

    TAlign GetAlign() const { return align_; }
    void SetAlign(const TAlign& value);
    TProperty<TControl, TAlign, &TControl::GetAlign, &TControl::SetAlign> Align{this};
    // Left and top to start with. The distances are those the control has when it is placed, moved or
    // anchored, against its parent's client size then; an aligned control ignores its anchors.
    TAnchors GetAnchors() const { return anchors_; }
    void SetAnchors(const TAnchors& value);
    TProperty<TControl, TAnchors, &TControl::GetAnchors, &TControl::SetAnchors> Anchors{this};
    bool GetVisible() const { return visible_; }
    virtual void SetVisible(const bool& value);
    TProperty<TControl, bool, &TControl::GetVisible, &TControl::SetVisible> Visible{this};
    // A disabled control gets no mouse or key input.
    bool GetEnabled() const { return enabled_; }
    virtual void SetEnabled(const bool& value);
    TProperty<TControl, bool, &TControl::GetEnabled, &TControl::SetEnabled> Enabled{this};
    // The background colour; clBtnFace to start with.
    TColor GetColor() const { return color_; }
    virtual void SetColor(const TColor& value);
    TProperty<TControl, TColor, &TControl::GetColor, &TControl::SetColor> Color{this};
    // The control's own font; changing it repaints the control.
    TFont* GetFont() const { return font_; }
    void SetFont(TFont* const& value) { font_->Assign(value); }
    TObjectProperty<TControl, TFont, &TControl::GetFont, &TControl::SetFont> Font{this};
    // The Parent... properties: while one is true (as it is to start with), the control's property of
    // that name follows its parent's: taken when the control is placed, and again whenever the
    // parent's changes. Setting the control's own property (assigning to its Font or changing the
    // font) makes the Parent... property false; setting that true again takes the parent's now.
    bool GetParentFont() const;
    void SetParentFont(const bool& value);
    TProperty<TControl, bool, &TControl::GetParentFont, &TControl::SetParentFont> ParentFont{this};
    bool GetParentColor() const { return parentColor_; }
    void SetParentColor(const bool& value);
    TProperty<TControl, bool, &TControl::GetParentColor, &TControl::SetParentColor> ParentColor{this};
    bool GetParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(const bool& value);
    TProperty<TControl, bool, &TControl::GetParentShowHint, &TControl::SetParentShowHint> ParentShowHint{
        this};
    // bdLeftToRight to start with; a windowed control's window gets the extended styles of the mode.
    TBiDiMode GetBiDiMode() const { return biDiMode_; }
    void SetBiDiMode(const TBiDiMode& value);
    TProperty<TControl, TBiDiMode, &TControl::GetBiDiMode, &TControl::SetBiDiMode> BiDiMode{this};
    bool GetParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(const bool& value);
    TProperty<TControl, bool, &TControl::GetParentBiDiMode, &TControl::SetParentBiDiMode> ParentBiDiMode{
        this};
    // The help topic of the control; kept for the program, nothing here reads it.
    int GetHelpContext() const { return helpContext_; }
    void SetHelpContext(const int& value) { helpContext_ = value; }
    TProperty<TControl, int, &TControl::GetHelpContext, &TControl::SetHelpContext> HelpContext{this};
    TCursor GetCursor() const { return cursor_; }
    void SetCursor(const TCursor& value) { cursor_ = value; }
    TProperty<TControl, TCursor, &TControl::GetCursor, &TControl::SetCursor> Cursor{this};
    // Shown in a tooltip while the pointer rests on the control, when ShowHint is set.
    AnsiString GetHint() const { return hint_; }
    void SetHint(const AnsiString& value);
    TProperty<TControl, AnsiString, &TControl::GetHint, &TControl::SetHint> Hint{this};
    bool GetShowHint() const { return showHint_; }
    void SetShowHint(const bool& value);
    TProperty<TControl, bool, &TControl::GetShowHint, &TControl::SetShowHint> ShowHint{this};
    // Shown when the control is right-clicked (WM_CONTEXTMENU); not owned.
    TPopupMenu* GetPopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* const& value) { popupMenu_ = value; }
    TProperty<TControl, TPopupMenu*, &TControl::GetPopupMenu, &TControl::SetPopupMenu> PopupMenu{this};

    // Dragging. A drag holds the mouse capture of the window that shows its source; the control
    // under the pointer is asked with OnDragOver, the pointer shows DragCursor over one that accepts
    // and crNoDrop elsewhere; releasing the left button drops on an accepting control (its OnDragDrop)
    // and ends the drag (the source's OnEndDrag); Escape or a lost capture cancels it. One drag at a
    // time on a thread.
    TDragMode GetDragMode() const { return dragMode_; }
    void SetDragMode(const TDragMode& value) { dragMode_ = value; }
    TProperty<TControl, TDragMode, &TControl::GetDragMode, &TControl::SetDragMode> DragMode{this};
    TDragKind GetDragKind() const { return dragKind_; }
    void SetDragKind(const TDragKind& value) { dragKind_ = value; }
    TProperty<TControl, TDragKind, &TControl::GetDragKind, &TControl::SetDragKind> DragKind{this};
    // crDrag to start with.
    TCursor GetDragCursor() const { return dragCursor_; }
    void SetDragCursor(const TCursor& value) { dragCursor_ = value; }
    TProperty<TControl, TCursor, &TControl::GetDragCursor, &TControl::SetDragCursor> DragCursor{this};
    // Starts a drag of this control: at once, or once the pointer has moved threshold pixels (5 for a
    // negative threshold) from where it is while the left button stays down. Nothing happens for a
    // control not shown in a window or while another drag runs.
    void BeginDrag(bool immediate, int threshold = -1);
    // This control's drag has begun (the pointer moved past the threshold) and runs.
    bool Dragging() const;
    // Ends this control's drag as a release of the button where the pointer is (drop = true) or as a
    // cancel.
    void EndDrag(bool drop);

    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Marks the control for painting; Repaint paints it at once.
    virtual void Invalidate();
    virtual void Repaint();

    // Runs a message through the control's WndProc and answers its result.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    // The mouse is captured by the window that shows the control. Setting it captures the mouse for
    // that window; clearing it releases a capture that window holds (another's stays).
    bool GetMouseCapture() const;
    void SetMouseCapture(const bool& value);
    TProperty<TControl, bool, &TControl::GetMouseCapture, &TControl::SetMouseCapture> MouseCapture{this};
    // The control's pop-up menu is forgotten when it goes.
    void Notification(TComponent* component, TOperation operation) override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TContextPopupEvent OnContextPopup;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

protected:
    // Every message of the control; the default is Dispatch.
    virtual void WndProc(TMessage& message);
    // The dispatch stage: the message to the handler of its family, or else to DefaultHandler.
    virtual void Dispatch(TMessage& message);
    // The processing of a message that no handler took: nothing for a control without a window.
    virtual void DefaultHandler(TMessage& message);

    // Families of the dispatch stage. Each does the base's work for its messages (firing the
    // events) and passes them on to DefaultHandler; an override handles what it wants and calls the
    // inherited handler for the rest.
    // Client mouse messages, the coordinates in lParam the control's own.
    virtual void MouseMessage(TMessage& message);
    // CM_* messages.
    virtual void ComponentMessage(TMessage& message);

    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    // True when the wheel was handled; mousePos in screen coordinates.
    virtual bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos);
    virtual void Click();
    virtual void DblClick();
    virtual void Resize();
    virtual void SetClientSize(int width, int height);
    // Fires OnContextPopup (mousePos in client coordinates); true when the handler took it.
    virtual bool DoContextPopup(TPoint mousePos);
    // The events of a drag (see DragMode); DragOver answers whether a drop here is accepted: false
    // without an OnDragOver handler.
    virtual void DoStartDrag();
    virtual bool DoDragOver(TObject* source, int x, int y, TDragState state);
    virtual void DoDragDrop(TObject* source, int x, int y);
    virtual void DoEndDrag(TObject* target, int x, int y);
    // The control's font changed: unless the change came from the parent, ParentFont becomes false;
    // the controls on this one that follow its font take it. A class that gives the font an OnChange
    // of its own calls it there; where none does, a font that is no longer the one last taken from
    // the parent (or the one the control was made with) still counts as changed.
    void FontChanged();
    // The control's BiDiMode changed; a windowed control updates its window's styles.
    virtual void BiDiModeChanged() {}

    // The window that shows the control: its own, or for a control without one its parent's; null
    // while there is none.
    virtual HWND HostWindow() const;
    // Adds, updates or removes the control's tool in its top-level window's tooltip.
    void UpdateHintTool();

private:
    friend class TWinControl;
    bool pressed_ = false; // the left button went down on the control and has not come up (for Click)
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clBtnFace;
    TFont* const font_;
    TFont* const followedFont_; // the font last taken from the parent (at first the one made with)
    TCursor cursor_ = crDefault;
    AnsiString hint_;
    bool showHint_ = false;
    TPopupMenu* popupMenu_ = nullptr;
    bool parentFont_ = true;
    bool parentColor_ = true;
    bool parentShowHint_ = true;
    bool parentBiDiMode_ = true;
    TBiDiMode biDiMode_ = bdLeftToRight;
    int helpContext_ = 0;
    TDragMode dragMode_ = dmManual;
    TDragKind dragKind_ = dkDrag;
    TCursor dragCursor_ = crDrag;
    // The property is being given by the parent: the link stays.
    bool takingFromParent_ = false;
    TAnchors anchors_{akLeft, akTop};
    // The bounds and the parent's client size the anchors keep distances from.
    TRect anchorBounds_;
    TPoint anchorParentSize_;
    bool anchoring_ = false; // the parent is moving the control by its anchors
    // The tooltip the control's tool is in, the window the tool was registered for, and the tool's id
    // there for a control without a window.
    HWND hintTooltip_ = nullptr;
    HWND hintHost_ = nullptr;
    UINT_PTR hintToolId_ = 0;

    void RemoveHintTool();
    // Takes the control's bounds and its parent's client size as the anchors' distances.
    void RememberAnchors();
    // The parent hears that the control moved, was resized, shown, hidden, placed or taken away.
    void TellParent(TWinControl* parent);
    // The drag of the calling thread and a message of one of our windows, before the window's own
    // handling: a left press on a dmAutomatic control readies its drag; a running drag takes the
    // pointer's movements and release on its window, Escape, and the cursor. True when the message was
    // the drag's alone.
    static bool DragMessage(HWND window, TMessage& message);
    // The drag to the screen point: the control under it is asked, the cursor set.
    static void DragTo(TPoint screen);
    // Ends the thread's drag: with drop, at the screen point; otherwise as a cancel.
    static void FinishDrag(bool drop, TPoint screen);
    // The properties the control follows from its parent, taken from it now (when it has one).
    void TakeParentFont();
    void TakeParentColor();
    void TakeParentShowHint();
    void TakeParentBiDiMode();
    void TakeParentProperties();
};

// What CreateWindowEx is given for a control; CreateParams fills it.
struct TCreateParams {
    const wchar_t* WinClassName = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    WideString Caption;
    int X = 0, Y = 0, Width = 0, Height = 0;
    // The window's parent (or owner) for a control without a parent control: HWND_MESSAGE makes a
    // message-only window.
    HWND WndParent = nullptr;
    bool SystemClass = false; // a class of the system, subclassed after creation
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);
    ~TWinControl() override;

    const char* ClassName() const override { return "TWinControl"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // Creates the window (and the parent's first) when there is none yet.
    HWND GetHandle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    TProperty<TWinControl, HWND, &TWinControl::GetHandle> Handle{this};

    // A control with a window moves its window to the new parent (or makes it top-level).
    void SetParent(TWinControl* const& parent) override;
    void SetBounds(int left, int top, int width, int height) override;
    TRect GetClientRect() override;
    void SetVisible(const bool& value) override;
    void SetEnabled(const bool& value) override;
    void SetColor(const TColor& value) override;
    void Invalidate() override;
    void Repaint() override;
    // Paints what is marked for painting now.
    void Update();

    // The window's text (the edit text of a combo box, the caption of a form). Set before there is
    // a window, it is kept and becomes the window's text when the window is made.
    AnsiString GetText();
    void SetText(const AnsiString& text);
    // The same in UTF-16, with the characters the code page lacks.
    WideString GetTextW();
    void SetTextW(const WideString& text);

    // The controls whose parent this is, bottom of the z-order first.
    int GetControlCount() const { return int(controls_.size()); }
    TProperty<TWinControl, int, &TWinControl::GetControlCount> ControlCount{this};
    TControl* GetControl(int index) const;
    // The topmost visible control without a window at the client point (enabled ones only unless
    // allowDisabled), or null.
    TControl* ControlAtPos(const TPoint& pos, bool allowDisabled) const;

    bool Focused() const;
    // A visible, enabled control whose parents are visible and enabled.
    bool CanFocus() const;
    void SetFocus();

    // Paint into a bitmap first and show it in one step: no flicker.
    bool DoubleBuffered = false;

    // Whether the window takes files dropped from the shell (WM_DROPFILES); a control without its
    // window yet gets it when the window is made.
    bool AcceptsDroppedFiles() const { return acceptsDroppedFiles_; }
    void SetAcceptsDroppedFiles(bool accept);

    // The dialog manager's Tab stops at the window (WS_TABSTOP). Until it is set, the control's class
    // decides (a list box stops, a panel does not).
    bool GetTabStop();
    void SetTabStop(const bool& value);
    TProperty<TWinControl, bool, &TWinControl::GetTabStop, &TWinControl::SetTabStop> TabStop{this};
    // The place, from 0, among the parent's windowed controls in the order Tab goes through them (the
    // order they were placed in to start with); -1 without a parent. Setting it moves the controls
    // between the old and the new place by one; a place beyond either end is that end. The windows
    // are stacked in this order, which is the order the dialog manager's Tab follows.
    int GetTabOrder() const;
    void SetTabOrder(const int& value);
    TProperty<TWinControl, int, &TWinControl::GetTabOrder, &TWinControl::SetTabOrder> TabOrder{this};

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // The object behind one of our windows (of this module, in this process), or null.
    static TWinControl* FindControl(HWND window);

protected:
    virtual void CreateParams(TCreateParams& params);
    // A window class of our own under the name (registered on first use): forms have their class's
    // name, so that other code finds a form's windows by it.
    static const wchar_t* OwnClassNamed(const char* name);
    // Called once the window exists (and the windows of the controls on it): what lives in the
    // window itself (a scroll range, a system control's state) is given to it here.
    virtual void HandleCreated() {}
    // The text was set while there is no window (it is kept for the window); nothing here.
    virtual void TextKept() {}
    void WndProc(TMessage& message) override;
    void Dispatch(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;
    void DestroyHandle();
    // WM_GETDLGCODE for a key press of Tab, an arrow, Backspace or Delete (keyMessage the MSG the
    // dialog manager passes): asks the control with CM_WANTSPECIALKEY whether it takes the key.
    bool WantsSpecialKey(LPARAM keyMessage);

    // Families of the dispatch stage of a windowed control (see TControl).
    // Mouse messages: a control without a window under the pointer (or holding the capture) gets them
    // first; enter and leave are tracked for the window and for those controls.
    void MouseMessage(TMessage& message) override;
    // WM_KEYDOWN, WM_SYSKEYDOWN, WM_KEYUP, WM_SYSKEYUP, WM_CHAR.
    virtual void KeyMessage(TMessage& message);
    // The key events of such a message (KeyDown, KeyUp, KeyPress): false when a handler took the key
    // (set it to 0); otherwise the message goes on with the key the handlers left in it.
    bool KeyEvents(TMessage& message);
    // WM_SETFOCUS, WM_KILLFOCUS.
    virtual void FocusMessage(TMessage& message);
    // WM_PAINT, WM_ERASEBKGND.
    virtual void PaintMessage(TMessage& message);
    // WM_WINDOWPOSCHANGED, WM_SIZE.
    virtual void SizeMessage(TMessage& message);
    // WM_TIMER.
    virtual void TimerMessage(TMessage& message);
    // A child's notification (WM_COMMAND, WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*,
    // WM_HSCROLL and WM_VSCROLL of a scroll control): reflected to the child's object.
    virtual void NotifyMessage(TMessage& message);
    // CN_*: this control's own notification, back from its parent.
    virtual void ReflectedMessage(TMessage& message);
    // WM_CONTEXTMENU: the PopupMenu of the control under the point.
    virtual void ContextMenuMessage(TMessage& message);
    // WM_SETCURSOR: the Cursor of the control under the pointer.
    virtual void CursorMessage(TMessage& message);

    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(char& key);
    virtual void DoEnter();
    virtual void DoExit();

    // Paints the window's own content onto the device context; the controls without a window go
    // after it (PaintControls). Nothing here: the background is the erase's.
    virtual void PaintWindow(HDC dc);
    // The controls without a window onto the device context, bottom first, each clipped to its
    // bounds and drawing from its own (0, 0).
    void PaintControls(HDC dc);
    // Places the aligned controls in the client rectangle.
    virtual void AlignControls(TRect& rect);
    // The aligned controls (AlignControls), then the anchored ones against the client size.
    void Realign();
    // A control placed on this one moved, was resized, shown, hidden, placed here or taken away;
    // nothing here.
    virtual void ControlChanged(TControl* control) { (void)control; }

    void SetClientSize(int width, int height) override;
    HWND HostWindow() const override { return handle_; }
    // The window's extended styles follow the new mode.
    void BiDiModeChanged() override;

private:
    friend class TControl;
    std::vector<TControl*> controls_;   // the controls whose parent this is
    std::vector<TWinControl*> tabList_; // the windowed ones among them, in their tab order
    std::optional<bool> tabStop_;       // set by TabStop; the class's own choice while unset
    HWND handle_ = nullptr;
    WNDPROC previousProc_ = nullptr;     // the system class's own procedure of a subclassed window
    HWND tooltip_ = nullptr;             // a top-level window's, for the hints of the controls in it
    bool hintsWaiting_ = false;          // hints to give to a tooltip made when the pointer comes
    UINT_PTR nextToolId_ = 1;            // for the hint tools of the controls without a window on this one
    UINT nextChildId_ = 1;               // for the child windows' ids
    TControl* captureControl_ = nullptr; // the windowless control that got a button down
    TControl* hoverControl_ = nullptr;   // the windowless control under the pointer
    bool mouseInside_ = false;
    bool leaveTimer_ = false;
    bool ncDestroyPassedOn_ = false;
    HDC bufferDC_ = nullptr;                // the memory device context of a double-buffered paint
    std::optional<WideString> pendingText_; // the text set while there was no window
    bool acceptsDroppedFiles_ = false;
    TBrush* const brush_; // the background, in Color

    void CreateHandle();
    void Attach(HWND window);
    void ReadBounds();
    void Forget(HWND window) noexcept;
    UINT NextChildId();
    UINT_PTR NextToolId() { return nextToolId_++; }
    bool aligning_ = false;
    bool realignAsked_ = false; // a realign asked while aligning: it is done again once that ends
    bool RouteToControl(TMessage& message);
    void TrackPointer(TControl* under, const TPoint& point);
    void PointerLeft();
    void LeaveControl(TControl* control, const TPoint& point);
    // The top-level window's tooltip; null until the pointer first came over one of its windows.
    HWND Tooltip();
    // Makes the tooltip and gives it the hints of every control on this one.
    void GiveHintsToTooltip();
    void RelayToTooltip(const TMessage& message);
    void ReleaseCapturedControl();
    // The window stacked right below the one of the nearest control before it in the tab order that
    // has a window (on top without one).
    void StackInTabOrder();
    void PaintHandler();
    void AnchorControls();
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
};

// A windowed control that paints itself on its Canvas in Paint. The background is never erased:
// Paint covers the client area.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* owner);
    ~TCustomControl() override;

    const char* ClassName() const override { return "TCustomControl"; }

    // Draws on the window while Paint runs, with the control's Font and a brush of its Color.
    TCanvas* const Canvas;

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;
    void PaintMessage(TMessage& message) override;
};

// A control without a window: its parent paints it (after its own content, clipped to the control's
// bounds) and hands it the mouse messages over it.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;

    const char* ClassName() const override { return "TGraphicControl"; }

    // Draws on the parent's window while Paint runs, from the control's own (0, 0).
    TCanvas* const Canvas;

protected:
    virtual void Paint() {}

private:
    friend class TWinControl;
    void PaintTo(HDC dc);
};

// The component palette: the names of the component classes registered on each page, in the order
// they were registered (a name registered twice on a page is kept once). Shared by the process's
// threads.
void RegisterComponents(const AnsiString& page, std::initializer_list<const char*> classNames);
// The names registered on the page (compared exactly); none for a page never used.
std::vector<AnsiString> RegisteredComponents(const AnsiString& page);

// The window of ours that last took the focus inside the control at the top of the control's parents
// (a form's active control, kept while the focus is elsewhere), or null.
HWND LastFocusedInTopParent(const TControl* control);

// A text of the system code page as the W functions take it.
std::wstring WideText(const AnsiString& text);

// The instance handle of the module this code is linked into (the DLL inside a foreign process).
HINSTANCE ModuleInstance();
