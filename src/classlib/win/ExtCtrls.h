// The class library's image control (a control that holds a picture) and timer.
#pragma once

#include "classlib/win/Controls.h"
#include "classlib/win/Graphics.h"

#include <memory>

class TImage : public TControl {
    TPicture* GetPicture() const { return picture_; }
    void SetPicture(TPicture* const& picture);

public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    const char* ClassName() const override { return "TImage"; }

    // The image's own picture; setting one copies the given picture into it.
    TObjectProperty<TImage, TPicture, &TImage::GetPicture, &TImage::SetPicture> Picture{this};

private:
    TPicture* picture_;
};

// The system would not give a resource (a timer).
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Fires OnTimer every Interval milliseconds while Enabled (and both are so to start with: 1000 ms,
// enabled). A timer belongs to the thread that made it, which must take its messages (any message
// loop does, a foreign program's too); it is changed and freed on that thread. It has a message-only
// window of its own, which goes with it.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    const char* ClassName() const override { return "TTimer"; }

    bool GetEnabled() const { return enabled_; }
    void SetEnabled(const bool& value);
    TProperty<TTimer, bool, &TTimer::GetEnabled, &TTimer::SetEnabled> Enabled{this};
    // 0 stops the timer.
    unsigned GetInterval() const { return interval_; }
    void SetInterval(const unsigned& value);
    TProperty<TTimer, unsigned, &TTimer::GetInterval, &TTimer::SetInterval> Interval{this};

    TNotifyEvent OnTimer;

protected:
    // Fires OnTimer.
    virtual void Timer();

private:
    class TTimerWindow;
    std::unique_ptr<TTimerWindow> window_;
    bool enabled_ = true;
    unsigned interval_ = 1000;

    void UpdateTimer();
};
