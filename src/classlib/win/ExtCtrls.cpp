#include "classlib/win/ExtCtrls.h"

namespace {

const UINT_PTR timerId = 1;

} // namespace

TImage::TImage(TComponent* owner) : TControl(owner), picture_(new TPicture) {}

TImage::~TImage()
{
    delete picture_;
}

void TImage::SetPicture(TPicture* const& picture)
{
    picture_->Assign(picture);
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
