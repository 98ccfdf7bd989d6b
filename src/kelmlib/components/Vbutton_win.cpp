/*
 * Draws a push button or switch whose looks are frames cut from picture strips. Painting goes
 * through a buffer bitmap in stages. A property change, a resize or a focus change clears
 * prepared_ or bufferCurrent_, and the next Paint then measures the strip, sizes the buffer and
 * copies the frame again as far as those flags ask. SetState picks the strip to draw from, while
 * KnobImages alone gives the frame geometry. Mouse messages end in ButtonDown and ButtonUp, which
 * keep the press, the capture and the saved cursor together.
 */
#include "kelmlib/components/Vbutton_win.h"

#include "classlib/win/Published.h"
#include "kelmlib/components/Vcldesktop_win.h"

#include <windowsx.h>

TVButton::TVButton(TComponent* owner)
    : TCustomPanel(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()),
      buffer_(std::make_unique<TBitmap>())
{
    SetBounds(GetLeft(), GetTop(), 32, 32);
    BevelInner = bvNone;
    BevelOuter = bvNone;
    brush_->Color = TColor(0xF0C20D);
    // Pen and brush share one handler. It is attached after the starting colour is set, so that
    // assignment does not reach Invalidate from inside the constructor.
    const auto rebuild = [this] {
        bufferCurrent_ = false;
        Invalidate();
    };
    pen_->OnChange = rebuild;
    brush_->OnChange = rebuild;
}

TVButton::~TVButton()
{
    // The handlers hold this, so they are taken off before the control is torn down; a late change
    // would otherwise call Invalidate on a control that is partly gone.
    pen_->OnChange = nullptr;
    brush_->OnChange = nullptr;
}

// ---- properties

void TVButton::StripChanged()
{
    // All three stages are dropped together, because a different strip can change the frame count,
    // the frame's place in the control and the pixels.
    measured_ = false;
    prepared_ = false;
    bufferCurrent_ = false;
    Invalidate();
}

void TVButton::SetStrip(TImage*& field, TImage* value)
{
    if (field == value)
        return;
    field = value;
    // The notification makes the image's destruction arrive in Notification, which clears the
    // field; without it the field would keep a dangling pointer.
    if (value)
        value->FreeNotification(this);
    StripChanged();
}

void TVButton::SetKnobImages(TImage* const& value)
{
    if (knobImages_ == value)
        return;
    SetStrip(knobImages_, value);
    // The control's size follows the frames of KnobImages only, so the setter of this strip is the
    // one that resizes.
    if (autoSize_)
        AdjustSize();
}

void TVButton::SetKnobImagesOrientation(const ORIENTATION& value)
{
    if (orientation_ == value)
        return;
    orientation_ = value;
    StripChanged();
}

void TVButton::SetForcedKnobCount(const int16_t& value)
{
    if (forcedKnobCount_ == value)
        return;
    forcedKnobCount_ = value;
    // The count is an input of MeasureKnobStrip, just like the orientation, so a new value needs
    // the strip measured again and not merely repainted.
    StripChanged();
}

void TVButton::SetAllowHilightHotTrack(const bool& value)
{
    if (allowHilightHotTrack_ == value)
        return;
    allowHilightHotTrack_ = value;
    Invalidate();
}

// Common body of the setters whose value requires preparing the buffer again. An equal value
// returns early and causes no repaint.
template <class T>
void TVButton::PrepareWith(T& field, const T& value)
{
    if (field == value)
        return;
    field = value;
    prepared_ = false;
    bufferCurrent_ = false;
    Invalidate();
}

void TVButton::SetNeedFocusRect(const bool& value)
{
    PrepareWith(needFocusRect_, value);
}

void TVButton::SetBkColor(const TColor& value)
{
    PrepareWith(bkColor_, value);
}

void TVButton::SetKind(const VBUTTONKIND& value)
{
    if (kind_ == value)
        return;
    kind_ = value;
    bufferCurrent_ = false;
    // A new kind takes the frame size whether or not AutoSize is on.
    AdjustSize();
    Invalidate();
}

void TVButton::SetAutoSize(const bool& value)
{
    if (autoSize_ == value)
        return;
    autoSize_ = value;
    // Turning AutoSize off leaves the control at the size it has.
    if (autoSize_)
        AdjustSize();
}

void TVButton::Notification(TComponent* component, TOperation operation)
{
    TCustomPanel::Notification(component, operation);
    if (operation != opRemove)
        return;
    bool strip = false;
    for (TImage** field : {&knobImages_, &knobImagesPressed_, &knobImagesHotTracked_}) {
        if (*field && *field == component) {
            *field = nullptr;
            strip = true;
        }
    }
    // The current strip may have left its place already (a setter does not change it).
    if (curStrip_ && curStrip_ == component) {
        // Nothing is drawn from it, nor from another strip, until the look changes.
        curStrip_ = nullptr;
        // ApplyNewImages reads this flag and then does not fall back on KnobImages. If the pressed
        // strip is destroyed while shown, the button is filled with its colour until SetState
        // finds a strip and clears the flag.
        stripLost_ = true;
        strip = true;
    }
    if (!strip)
        return;
    StripChanged();
    if (autoSize_ && !knobImages_)
        AdjustSize();
}

// ---- the look

void TVButton::SetState(KNOBPARAMSTATE state)
{
    if (state_ != state)
        state_ = state;
    TImage* chosen = nullptr;
    switch (state) {
    case kpsNormal:
        chosen = knobImages_;
        break;
    case kpsPressed:
        chosen = knobImagesPressed_;
        break;
    case kpsHotTracked:
        chosen = allowHilightHotTrack_ ? knobImagesHotTracked_ : nullptr;
        break;
    }
    // A state without a strip of its own keeps the one in use: going from normal to hot tracked
    // with no hot strip, or with the highlight disallowed, goes on drawing from KnobImages.
    if (chosen) {
        curStrip_ = chosen;
        stripLost_ = false;
    }
}

void TVButton::CalcKnobMisc()
{
    // The pressed and hot strips are not measured. Their frames are cut with the rectangles found
    // here, so they need the same layout as KnobImages. Without KnobImages the strip has no
    // frames.
    strip_ = knobImages_ ? MeasureKnobStrip(knobImages_->Picture->Width, knobImages_->Picture->Height,
                                            orientation_, forcedKnobCount_)
                         : KNOBSTRIP{};
    measured_ = true;
}

void TVButton::CalcKnobRect()
{
    knobRect_ = KnobFrameCentred(strip_, GetWidth(), GetHeight());
}

TRect TVButton::GetKnobRectInKnobs(int index) const
{
    // Works from strip_ as CalcKnobMisc last left it, so the strip has to be measured first.
    const KNOBRECT r = KnobFrameInStrip(strip_, index);
    return TRect(r.left, r.top, r.right, r.bottom);
}

void TVButton::SetSize()
{
    const TRect client = GetClientRect();
    // The bitmap is resized only when the client area really differs, so a change of picture or
    // focus reuses it.
    if (buffer_->Width != client.Width() || buffer_->Height != client.Height())
        buffer_->SetSize(client.Width(), client.Height());
}

void TVButton::ApplyNewImages()
{
    // Before any SetState call no strip has been chosen, and the first paint starts with the
    // normal one.
    if (!curStrip_ && !stripLost_)
        curStrip_ = knobImages_;
    // Measuring comes first, since CalcKnobRect centres the frame size found in strip_.
    CalcKnobMisc();
    SetSize();
    CalcKnobRect();
    prepared_ = true;
    bufferCurrent_ = false;
}

void TVButton::DrawAll()
{
    // Preparing has to come before the buffer test, because ApplyNewImages clears bufferCurrent_
    // and so forces the refill below. A paint with both flags set costs just the final copy to the
    // canvas.
    if (!prepared_)
        ApplyNewImages();
    if (!bufferCurrent_) {
        if (strip_.HasFrames() && curStrip_) {
            curStrip_->CopyPicturePart(
                buffer_->Canvas, TRect(knobRect_.left, knobRect_.top, knobRect_.right, knobRect_.bottom),
                GetKnobRectInKnobs(knobIndex_));
        } else {
            // No frame to show (no picture, one without a whole frame, a strip that went): the
            // control's colour, not what an earlier strip left in the buffer.
            buffer_->Canvas->Brush->Color = GetColor();
            buffer_->Canvas->FillRect(TRect(0, 0, buffer_->Width, buffer_->Height));
        }
        bufferCurrent_ = true;
    }
    Canvas->Draw(0, 0, buffer_.get());
}

void TVButton::Paint()
{
    DrawAll();
}

void TVButton::AdjustSize()
{
    CalcKnobMisc();
    // Without a whole frame the bounds stay as they are, so losing the picture does not shrink the
    // control to nothing.
    if (strip_.HasFrames())
        SetBounds(GetLeft(), GetTop(), strip_.FrameWidth, strip_.FrameHeight);
}

// ---- messages

void TVButton::PaintMessage(TMessage& message)
{
    if (message.Msg == WM_ERASEBKGND) {
        // Claims the background as erased: the buffer covers the whole client area, and erasing
        // first would only flicker.
        message.Result = 1;
        return;
    }
    TCustomPanel::PaintMessage(message);
}

void TVButton::SizeMessage(TMessage& message)
{
    // Clearing prepared_ is enough here, as the next paint resizes the buffer, centres the frame
    // again and refills it.
    if (message.Msg == WM_SIZE)
        prepared_ = false;
    TCustomPanel::SizeMessage(message);
}

void TVButton::FocusMessage(TMessage& message)
{
    prepared_ = false;
    Invalidate();
    // A press ends with the focus, since its release may go to another window and would leave
    // mouseDown_ set and the capture held.
    if (message.Msg == WM_KILLFOCUS)
        ButtonUp();
    TCustomPanel::FocusMessage(message);
}

void TVButton::ComponentMessage(TMessage& message)
{
    if (message.Msg == CM_MOUSELEAVE)
        RestoreCursor();
    TCustomPanel::ComponentMessage(message);
}

void TVButton::ContextMenuMessage(TMessage& message)
{
    // The base is not called, so this message opens no menu; ButtonDown shows it on the right
    // button's press instead.
    message.Result = 0;
}

void TVButton::MouseMessage(TMessage& message)
{
    // The base keeps its bookkeeping (the pointer's arrival and departure, the events); the press
    // and the release are the button's own.
    TCustomPanel::MouseMessage(message);
    // The macros keep the sign. While the mouse is captured the pointer can be left of or above
    // the control, which gives negative coordinates.
    const int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
        ButtonDown(x, y, mbLeft);
        break;
    case WM_RBUTTONDOWN:
        ButtonDown(x, y, mbRight);
        break;
    case WM_MBUTTONDOWN:
        ButtonDown(x, y, mbMiddle);
        break;
    // Whichever of the three buttons is released ends the press, even if another one began it.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        ButtonUp();
        break;
    default: // moves, double clicks and the wheel do nothing
        break;
    }
}

void TVButton::ButtonDown(int x, int y, TMouseButton button)
{
    if (CanFocus() && !Focused())
        SetFocus();
    mouseDownPos_ = {x, y};
    mouseDown_ = true;
    if (button == mbRight) {
        ButtonUp();
        PopupAtMousePos(GetPopupMenu());
    }
    SetCapture(Handle);
}

void TVButton::ButtonUp()
{
    RestoreCursor();
    // The capture may have passed to another window by now, and that window's capture must not be
    // released. Testing HandleAllocated first avoids asking for the handle of a control that has
    // no window.
    if (HandleAllocated() && GetCapture() == HWND(Handle))
        ReleaseCapture();
    mouseDown_ = false;
    mouseDownPos_ = {0, 0};
}

void TVButton::RestoreCursor()
{
    // The marker value means nothing is saved, so repeated calls, as from a mouse leave followed
    // by a release, do not touch the cursor.
    if (savedCursor_ == noSavedCursor)
        return;
    Cursor = savedCursor_;
    savedCursor_ = noSavedCursor;
}

void TVButton::KeyMessage(TMessage& message)
{
    // Characters and system keys go to the base. Plain key presses and releases are handled here
    // alone, so the base does not see them.
    if (message.Msg != WM_KEYDOWN && message.Msg != WM_KEYUP) {
        TCustomPanel::KeyMessage(message);
        return;
    }
    WORD key = WORD(message.WParam);
    const bool down = message.Msg == WM_KEYDOWN;
    TMouseButton button = mbLeft;
    TShiftState shift;
    // The shift state is read from the keyboard and mouse as they are now; the button this call
    // also fills in is not used.
    vShiftStateToVCL(vShiftStateNow(), button, shift);
    const TKeyEvent& event = down ? OnKeyDown : OnKeyUp;
    if (event)
        event(this, key, shift);
    message.Result = 0;
    if (down)
        Sleep(1);
}

// ---- published

const TPublishedTable& TVButton::ClassPublished()
{
    using P = TPublish<TVButton>;
    static const char* const kindNames[] = {"vbkButton", "vbkMultiSwitch"};
    static const char* const orientationNames[] = {"orAuto", "orVertical", "orHorizontal"};
    // The defaults for the size, 32 by 32, and for the brush colour repeat what the constructor
    // sets, so a change to either has to be made in both places.
    static const TPublishedProp props[] = {
        P::Int<&TControl::GetWidth, &TControl::SetWidth>("Width").Default(32),
        P::Int<&TControl::GetHeight, &TControl::SetHeight>("Height").Default(32),
        P::Bool<&TVButton::GetAutoSize, &TVButton::SetAutoSize>("AutoSize").Default(false),
        P::Enum<&TVButton::GetKind, &TVButton::SetKind>("Kind", kindNames).Default(vbkButton),
        P::Ref<&TVButton::GetKnobImages>("KnobImages"),
        P::Ref<&TVButton::GetKnobImagesPressed>("KnobImagesPressed"),
        P::Ref<&TVButton::GetKnobImagesHotTracked>("KnobImagesHotTracked"),
        P::Enum<&TVButton::GetKnobImagesOrientation, &TVButton::SetKnobImagesOrientation>(
            "KnobImagesOrientation", orientationNames)
            .Default(orAuto),
        P::Int<&TVButton::GetForcedKnobCount, &TVButton::SetForcedKnobCount>("ForcedKnobCount").Default(0),
        P::Bool<&TVButton::GetAllowHilightHotTrack, &TVButton::SetAllowHilightHotTrack>(
            "AllowHilightHotTrack")
            .Default(true),
        P::Bool<&TVButton::GetNeedFocusRect, &TVButton::SetNeedFocusRect>("NeedFocusRect").Default(true),
        P::Int<&TVButton::GetBkColor, &TVButton::SetBkColor>("BkColor").Idents(ColorIdents()).Default(0),
        P::Object<&TVButton::GetPen>("Pen", PenPublished<clBlack>()),
        P::Object<&TVButton::GetBrush>("Brush", BrushPublished<TColor(0xF0C20D)>()),
    };
    static const TPublishedTable table{"TVButton", &TCustomPanel::ClassPublished, props};
    return table;
}
