#include "classlib/win/ExtCtrls.h"

#include <algorithm>

namespace {

const UINT_PTR timerId = 1;

} // namespace

// ---------------------------------------------------------------------------------------------
// TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {}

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
    for (int i = 0; i < width && rect.Width() > 0 && rect.Height() > 0; ++i) {
        const int right = rect.right - 1, bottom = rect.bottom - 1;
        canvas->Pen->Color = topLeft;
        canvas->Polyline({TPoint(rect.left, bottom), TPoint(rect.left, rect.top), TPoint(right, rect.top)});
        canvas->Pen->Color = bottomRight;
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
    if (alignment_ == taCenter)
        x = rect.left + (rect.Width() - textWidth) / 2;
    else if (alignment_ == taRightJustify)
        x = rect.right - textWidth;
    const int y = rect.top + (rect.Height() - textHeight) / 2;
    // Clipped to the inside; the clipping the device context had comes back after.
    HDC dc = Canvas->Handle;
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
    picture_->Assign(picture);
}

void TImage::CopyPicturePart(TCanvas* canvas, const TRect& dest, const TRect& source)
{
    TGraphic* graphic = picture_->Graphic;
    auto* bitmap = dynamic_cast<TBitmap*>(graphic);
    if (!canvas || !bitmap || bitmap->Empty || source.Width() <= 0 || source.Height() <= 0)
        return;
    if (!transparent_) {
        canvas->CopyRect(dest, bitmap->Canvas, source);
        return;
    }
    // The part as a bitmap of its own that leaves out the whole picture's transparent colour (its own
    // bottom left pixel may be another).
    TBitmap part;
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
