/*
 * Implements a bevelled panel, an image that copies parts of its picture, a timer and a splitter
 * that resizes its neighbour. The panel's setters store a changed value and repaint, realigning
 * the children where the insets change. The timer works through a message-only window whose
 * WM_TIMER leads to OnTimer. A splitter drag starts in MouseDown, which finds the neighbour and
 * fixes the upper size limit; MouseMove and MouseUp turn pointer positions into sizes, and EndDrag
 * clears the state. While neighbour_ is set a drag is running, and lineAt_ holds the drawn line's
 * position or INT_MIN.
 */
#include "classlib/win/ExtCtrls.h"

#include "classlib/win/ControlsPrivate.h"

#include <algorithm>

namespace {

const UINT_PTR timerId = 1;

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {}

// For changes that alter the insets used in AlignControls: the children are placed again before
// the repaint. The caption and its alignment leave the insets alone, so their setters call
// Invalidate only.
void TCustomPanel::Changed()
{
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(const TPanelBevel& value)
{
    if (value == bevelInner_)
        return;
    bevelInner_ = value;
    Changed();
}

void TCustomPanel::SetBevelOuter(const TPanelBevel& value)
{
    if (value == bevelOuter_)
        return;
    bevelOuter_ = value;
    Changed();
}

void TCustomPanel::SetBevelWidth(const int& value)
{
    // Limited before the comparison, so that -5 on a panel whose width is already 1 counts as no
    // change.
    const int width = std::max(value, 1);
    if (width == bevelWidth_)
        return;
    bevelWidth_ = width;
    Changed();
}

void TCustomPanel::SetBorderWidth(const int& value)
{
    const int width = std::max(value, 0);
    if (width == borderWidth_)
        return;
    borderWidth_ = width;
    Changed();
}

void TCustomPanel::SetCaption(const AnsiString& value)
{
    if (value == caption_)
        return;
    caption_ = value;
    Invalidate();
}

void TCustomPanel::SetAlignment(const TAlignment& value)
{
    if (value == alignment_)
        return;
    alignment_ = value;
    Invalidate();
}

void TCustomPanel::SetBorderStyle(const TBorderStyle& value)
{
    const TBorderStyle border = value == bsNone ? bsNone : bsSingle;
    if (border == borderStyle_)
        return;
    borderStyle_ = border;
    // Without a window the stored value is enough, since CreateParams reads it when the window is
    // made.
    if (!HandleAllocated())
        return;
    const HWND window = Handle;
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE,
                      border == bsSingle ? style | WS_BORDER : style & ~LONG_PTR(WS_BORDER));
    // The frame is measured again; the client area, and with it the aligned controls, changes.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Changed();
}

void TCustomPanel::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    if (borderStyle_ == bsSingle)
        params.Style |= WS_BORDER;
}

void TCustomPanel::AlignControls(TRect& rect)
{
    // The same insets that Paint uses, so that aligned children stay clear of the bevels and the
    // border. With borderWidth_ 2, bevelWidth_ 1, a raised outer bevel and no inner one, it is 2 +
    // 1 + 0 = 3 pixels a side.
    const int inset =
        borderWidth_ + (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    InflateRect(&rect, -inset, -inset);
    TCustomControl::AlignControls(rect);
}

namespace {

// A bevel of the given width inside the rectangle, which shrinks by it: the top and left edges in
// one colour, the bottom and right ones in the other.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topLeft, TColor bottomRight, int width)
{
    // Draws one ring of pixels a turn until the width is reached or no room is left. In a
    // rectangle of 0, 0, 10, 8 the first ring has its right side at 9 and its bottom at 7.
    for (int i = 0; i < width && rect.Width() > 0 && rect.Height() > 0; ++i) {
        const int right = rect.right - 1, bottom = rect.bottom - 1;
        canvas->Pen->Color = topLeft;
        canvas->Polyline({TPoint(rect.left, bottom), TPoint(rect.left, rect.top), TPoint(right, rect.top)});
        canvas->Pen->Color = bottomRight;
        // Ends one pixel beyond the left edge because a line leaves out its last point; the bottom
        // left corner is thus drawn too, in the second colour.
        canvas->Polyline({TPoint(right, rect.top), TPoint(right, bottom), TPoint(rect.left - 1, bottom)});
        InflateRect(&rect, -1, -1);
    }
}

void Bevel(TCanvas* canvas, TRect& rect, TPanelBevel bevel, int width)
{
    if (bevel == bvNone)
        return;
    const bool raised = bevel == bvRaised;
    Frame3D(canvas, rect, raised ? clBtnHighlight : clBtnShadow, raised ? clBtnShadow : clBtnHighlight,
            width);
}

} // namespace

void TCustomPanel::Paint()
{
    TRect rect = ClientRect;
    Canvas->Pen->Style = psSolid;
    Canvas->Pen->Width = 1;
    Bevel(Canvas, rect, bevelOuter_, bevelWidth_);
    // The border and the inside in the control's Color (the canvas's brush), the inner bevel between.
    Canvas->Brush->Style = bsSolid;
    Canvas->Brush->Color = Color;
    Canvas->FillRect(rect);
    InflateRect(&rect, -borderWidth_, -borderWidth_);
    Bevel(Canvas, rect, bevelInner_, bevelWidth_);
    if (caption_.IsEmpty())
        return;
    Canvas->Brush->Style = bsClear;
    const int textWidth = Canvas->TextWidth(caption_);
    const int textHeight = Canvas->TextHeight(caption_);
    int x = rect.left;
    // A caption 40 wide in an inside 100 wide that starts at 3 is centred at 3 + 60 / 2 = 33. A
    // caption wider than the inside starts to the left of it and is cut at both ends by the
    // clipping below.
    if (alignment_ == taCenter)
        x = rect.left + (rect.Width() - textWidth) / 2;
    else if (alignment_ == taRightJustify)
        x = rect.right - textWidth;
    const int y = rect.top + (rect.Height() - textHeight) / 2;
    // Clipped to the inside; the clipping the device context had comes back after.
    HDC dc = Canvas->Handle;
    // GetClipRgn needs an existing region to fill. It returns 1 when the device context had
    // clipping and 0 when it had none, in which case selecting null takes the caption's clipping
    // off again.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = clip && GetClipRgn(dc, clip) == 1;
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    Canvas->TextOutA(x, y, caption_);
    SelectClipRgn(dc, hadClip ? clip : nullptr);
    if (clip)
        DeleteObject(clip);
}

// ---------------------------------------------------------------------------------------------
// TImage

TImage::TImage(TComponent* owner) : TControl(owner), picture_(new TPicture) {}

TImage::~TImage()
{
    delete picture_;
}

void TImage::SetPicture(TPicture* const& picture)
{
    // The image keeps the picture object its constructor made, which the destructor deletes; the
    // given pointer itself is not stored.
    picture_->Assign(picture);
}

void TImage::CopyPicturePart(TCanvas* canvas, const TRect& dest, const TRect& source)
{
    TGraphic* graphic = picture_->Graphic;
    auto* bitmap = dynamic_cast<TBitmap*>(graphic);
    // Nothing is drawn for a picture that is not a bitmap, for an empty bitmap or for a source
    // without area.
    if (!canvas || !bitmap || bitmap->Empty || source.Width() <= 0 || source.Height() <= 0)
        return;
    if (!transparent_) {
        canvas->CopyRect(dest, bitmap->Canvas, source);
        return;
    }
    // The part as a bitmap of its own that leaves out the whole picture's transparent colour (its own
    // bottom left pixel may be another).
    TBitmap part;
    // The part has the source's size and is copied one to one; fitting it to dest is left to
    // StretchDraw.
    part.SetSize(source.Width(), source.Height());
    part.Canvas->CopyRect(TRect(0, 0, source.Width(), source.Height()), bitmap->Canvas, source);
    part.TransparentColor = TColor(bitmap->TransparentColor);
    part.Transparent = true;
    canvas->StretchDraw(dest, &part);
}

// ---------------------------------------------------------------------------------------------
// TTimer

// The timer's message-only window: its WM_TIMER fires the timer.
class TTimer::TTimerWindow : public TWinControl {
public:
    explicit TTimerWindow(TTimer* timer) : TWinControl(nullptr), timer_(timer) { Visible = false; }

protected:
    void CreateParams(TCreateParams& params) override
    {
        TWinControl::CreateParams(params);
        params.Style = 0;
        // A child of HWND_MESSAGE is not shown and gets no broadcasts, but timer messages still
        // reach it.
        params.WndParent = HWND_MESSAGE;
    }
    void TimerMessage(TMessage& message) override
    {
        if (message.WParam != timerId) {
            TWinControl::TimerMessage(message);
            return;
        }
        message.Result = 0;
        // A tick queued before the timer stopped is not fired.
        if (timer_->enabled_ && timer_->interval_ > 0)
            timer_->Timer();
    }

private:
    TTimer* timer_;
};

TTimer::TTimer(TComponent* owner) : TComponent(owner)
{
    UpdateTimer();
}

// Defaulted here, where TTimerWindow is complete, because destroying window_ has to delete one.
TTimer::~TTimer() = default;

void TTimer::SetEnabled(const bool& value)
{
    if (value == enabled_)
        return;
    enabled_ = value;
    UpdateTimer();
}

void TTimer::SetInterval(const unsigned& value)
{
    if (value == interval_)
        return;
    interval_ = value;
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    // The running timer is stopped first whatever follows, so a new interval counts from now, and
    // an interval of 0 stops it just as disabling does. The window stays for the next start.
    if (window_ && window_->HandleAllocated())
        KillTimer(window_->Handle, timerId);
    if (!enabled_ || interval_ == 0)
        return;
    // Made on first use, on the thread that made the timer (its constructor starts it).
    if (!window_)
        window_ = std::make_unique<TTimerWindow>(this);
    if (!SetTimer(window_->Handle, timerId, interval_, nullptr))
        throw EOutOfResources("Not enough timers available");
}

void TTimer::Timer()
{
    if (OnTimer)
        OnTimer(this);
}

// ---------------------------------------------------------------------------------------------
// TSplitter

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner)
{
    // Comes before SetBounds, which picks the cursor from the alignment.
    SetAlign(alLeft);
    SetBounds(0, 0, 3, 100);
}

bool TSplitter::Vertical() const
{
    return GetAlign() == alTop || GetAlign() == alBottom;
}

void TSplitter::SetBounds(int left, int top, int width, int height)
{
    SetCursor(Vertical() ? crVSplit : crHSplit);
    TGraphicControl::SetBounds(left, top, width, height);
}

void TSplitter::SetMinSize(const int& value)
{
    minSize_ = std::max(value, 1);
}

void TSplitter::SetBeveled(const bool& value)
{
    if (value == beveled_)
        return;
    beveled_ = value;
    Invalidate();
}

TControl* TSplitter::FindNeighbour() const
{
    TWinControl* parent = GetParent();
    if (!parent)
        return nullptr;
    // The neighbour is a visible control of the same alignment whose edge touches the splitter's
    // exactly: for alLeft, a panel from 0 to 100 matches a splitter at 100 but not one at 101. The
    // first match in the parent's order is taken; without one, MouseDown starts no drag.
    const TRect me = GetBoundsRect();
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* c = parent->GetControl(i);
        if (c == this || !c->GetVisible() || c->GetAlign() != GetAlign())
            continue;
        const TRect r = c->GetBoundsRect();
        switch (GetAlign()) {
        case alLeft:
            if (r.right == me.left)
                return c;
            break;
        case alRight:
            if (r.left == me.right)
                return c;
            break;
        case alTop:
            if (r.bottom == me.top)
                return c;
            break;
        case alBottom:
            if (r.top == me.bottom)
                return c;
            break;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

int TSplitter::SizeOf(TControl* control) const
{
    return Vertical() ? control->GetHeight() : control->GetWidth();
}

int TSplitter::ParentPos(int x, int y) const
{
    // The parent's coordinates hold still while the splitter itself moves under rsUpdate, so
    // positions from different mouse messages can be compared.
    return Vertical() ? GetTop() + y : GetLeft() + x;
}

void TSplitter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TGraphicControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    // A drag whose release never came (the capture went elsewhere) is dropped.
    if (neighbour_)
        EndDrag(false);
    neighbour_ = FindNeighbour();
    if (!neighbour_)
        return;
    // Lets Notification clear neighbour_ should the control be destroyed during the drag; EndDrag
    // takes the request back.
    neighbour_->FreeNotification(this);
    // The room the drag may give the neighbour: what the controls aligned along this axis leave of
    // the parent's client area, less the least the rest keeps.
    TWinControl* parent = GetParent();
    const TRect client = parent->GetClientRect();
    int room = Vertical() ? client.Height() : client.Width();
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* c = parent->GetControl(i);
        const TAlign a = c->GetAlign();
        const bool alongAxis = Vertical() ? a == alTop || a == alBottom : a == alLeft || a == alRight;
        if (c->GetVisible() && alongAxis)
            room -= SizeOf(c);
    }
    downAt_ = ParentPos(x, y);
    startSize_ = SizeOf(neighbour_);
    newSize_ = startSize_;
    // In a client area 400 wide with only a neighbour of 100 and a splitter of 3, room is 297;
    // with minSize_ 30 the limit is 100 + 297 - 30 = 367, which leaves 30 beside the splitter. The
    // max keeps the limit from falling below minSize_, as std::clamp requires.
    maxSize_ = std::max(startSize_ + room - minSize_, minSize_);
    lineAt_ = INT_MIN;
}

void TSplitter::MouseMove(TShiftState shift, int x, int y)
{
    TGraphicControl::MouseMove(shift, x, y);
    if (neighbour_)
        UpdateSize(ParentPos(x, y));
}

void TSplitter::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && neighbour_) {
        // The release may be at a position that no MouseMove reported, so the size is updated once
        // more before the drag ends.
        UpdateSize(ParentPos(x, y));
        EndDrag(true);
    }
    TGraphicControl::MouseUp(button, shift, x, y);
}

void TSplitter::UpdateSize(int pos)
{
    // The neighbour grows as the pointer moves away from it.
    const int moved = pos - downAt_;
    // Neighbours at the left or top grow with rising coordinates, the others with falling ones. A
    // move from 200 to 180 takes a neighbour of 100 to 80 for alLeft and to 120 for alRight.
    const bool before = GetAlign() == alLeft || GetAlign() == alTop;
    const int size = std::clamp(startSize_ + (before ? moved : -moved), minSize_, maxSize_);
    // Moves beyond a limit give the same size again and stop here, without redrawing the line or
    // resizing.
    if (size == newSize_)
        return;
    newSize_ = size;
    switch (resizeStyle_) {
    case rsUpdate:
        ApplySize();
        break;
    case rsLine:
    case rsPattern:
        if (lineAt_ != INT_MIN)
            ToggleLine(); // off where it was
        ToggleLine();     // on where it goes
        break;
    case rsNone:
        break;
    }
}

void TSplitter::ApplySize()
{
    // A size already in place, as after a click without movement, changes no bounds and fires no
    // OnMoved.
    if (!neighbour_ || newSize_ == SizeOf(neighbour_))
        return;
    // The neighbour keeps its edge against the parent's side; the parent aligns its controls again.
    const TRect r = neighbour_->GetBoundsRect();
    switch (GetAlign()) {
    case alLeft:
        neighbour_->SetBounds(r.left, r.top, newSize_, r.Height());
        break;
    case alRight:
        neighbour_->SetBounds(r.right - newSize_, r.top, newSize_, r.Height());
        break;
    case alTop:
        neighbour_->SetBounds(r.left, r.top, r.Width(), newSize_);
        break;
    default:
        neighbour_->SetBounds(r.left, r.bottom - newSize_, r.Width(), newSize_);
        break;
    }
    Moved();
}

void TSplitter::ToggleLine()
{
    // Inverting the same pixels twice restores them, so one routine both draws and erases. With no
    // line shown, its place is worked out from newSize_; otherwise the stored place is used, as
    // newSize_ may have changed since.
    const bool shown = lineAt_ != INT_MIN;
    if (!shown) {
        // Where the splitter would stand with the neighbour at the new size.
        const TRect r = neighbour_->GetBoundsRect();
        switch (GetAlign()) {
        case alLeft:
            lineAt_ = r.left + newSize_;
            break;
        case alRight:
            lineAt_ = r.right - newSize_ - GetWidth();
            break;
        case alTop:
            lineAt_ = r.top + newSize_;
            break;
        default:
            lineAt_ = r.bottom - newSize_ - GetHeight();
            break;
        }
    }
    const TRect line = Vertical() ? TRect(GetLeft(), lineAt_, GetLeft() + GetWidth(), lineAt_ + GetHeight())
                                  : TRect(lineAt_, GetTop(), lineAt_ + GetWidth(), GetTop() + GetHeight());
    if (shown)
        lineAt_ = INT_MIN;
    TWinControl* parent = GetParent();
    if (!parent || !parent->HandleAllocated())
        return;
    const HWND window = parent->Handle;
    // A cache device context of the parent without DCX_CLIPCHILDREN: measured under Wine, the line
    // shows over the parent's child windows too (the neighbours are often windowed panels).
    HDC dc = GetDCEx(window, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
    if (!dc)
        return;
    if (resizeStyle_ == rsPattern) {
        // Every other pixel inverted.
        static const WORD dots[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP bits = CreateBitmap(8, 8, 1, 1, dots);
        HBRUSH brush = bits ? CreatePatternBrush(bits) : nullptr;
        HGDIOBJ old = brush ? SelectObject(dc, brush) : nullptr;
        // PATINVERT combines brush and screen by exclusive or, which a second call undoes just as
        // with DSTINVERT. Without a brush the whole line is inverted.
        PatBlt(dc, line.left, line.top, line.Width(), line.Height(), brush ? PATINVERT : DSTINVERT);
        if (brush) {
            SelectObject(dc, old);
            DeleteObject(brush);
        }
        if (bits)
            DeleteObject(bits);
    } else {
        PatBlt(dc, line.left, line.top, line.Width(), line.Height(), DSTINVERT);
    }
    ReleaseDC(window, dc);
}

void TSplitter::EndDrag(bool apply)
{
    // The line goes first, while the splitter still has the bounds it was drawn with: ToggleLine
    // takes the line's extent from them.
    if (lineAt_ != INT_MIN)
        ToggleLine();
    if (apply)
        ApplySize(); // OnMoved may free the neighbour
    // Already null if OnMoved freed the control, as Notification has then cleared it.
    if (neighbour_)
        neighbour_->RemoveFreeNotification(this);
    neighbour_ = nullptr;
}

void TSplitter::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component == neighbour_) {
        // Erasing works from lineAt_ and the splitter's own bounds and does not touch the control
        // that is going. With neighbour_ cleared, later mouse messages resize nothing.
        if (lineAt_ != INT_MIN)
            ToggleLine();
        neighbour_ = nullptr;
    }
    TGraphicControl::Notification(component, operation);
}

void TSplitter::Moved()
{
    controls_private::Fire(OnMoved, this);
}

void TSplitter::Paint()
{
    TRect rect(0, 0, GetWidth(), GetHeight());
    Canvas->FillRect(rect);
    // The raised edge is drawn only on the two sides that face along the axis of movement; the
    // ends stay flat.
    if (beveled_)
        DrawEdge(Canvas->Handle, &rect, BDR_RAISEDINNER,
                 Vertical() ? BF_TOP | BF_BOTTOM : BF_LEFT | BF_RIGHT);
}
