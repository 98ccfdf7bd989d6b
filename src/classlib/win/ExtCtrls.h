// The class library's panel, image control (a control that holds a picture) and timer.
#pragma once

#include "classlib/win/Controls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Graphics.h"

#include <memory>

// The bevels of a panel: none, sunk into or raised from the surface.
enum TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised };
enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
// The border of a control: none (bsNone) or a single line (bsSingle), the first two of the form's
// border styles, whose names it shares.
using TBorderStyle = TFormBorderStyle;

// A control that holds others, with an outer and an inner bevel, a border between them and a
// caption in the middle. The bevels and the border narrow the room its aligned controls share.
class TCustomPanel : public TCustomControl {
public:
    explicit TCustomPanel(TComponent* owner);

    const char* ClassName() const override { return "TCustomPanel"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    TPanelBevel GetBevelInner() const { return bevelInner_; }
    void SetBevelInner(const TPanelBevel& value);
    TPanelBevel GetBevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(const TPanelBevel& value);
    int GetBevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(const int& value);
    int GetBorderWidth() const { return borderWidth_; }
    void SetBorderWidth(const int& value);
    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(const TAlignment& value);

    // bvNone to start with.
    TProperty<TCustomPanel, TPanelBevel, &TCustomPanel::GetBevelInner, &TCustomPanel::SetBevelInner>
        BevelInner{this};
    // bvRaised to start with.
    TProperty<TCustomPanel, TPanelBevel, &TCustomPanel::GetBevelOuter, &TCustomPanel::SetBevelOuter>
        BevelOuter{this};
    // The width of each bevel; 1 to start with, never below 1.
    TProperty<TCustomPanel, int, &TCustomPanel::GetBevelWidth, &TCustomPanel::SetBevelWidth> BevelWidth{this};
    // The band in the control's Color between the outer and the inner bevel; 0 to start with, never
    // below 0.
    TProperty<TCustomPanel, int, &TCustomPanel::GetBorderWidth, &TCustomPanel::SetBorderWidth> BorderWidth{
        this};
    TProperty<TCustomPanel, AnsiString, &TCustomPanel::GetCaption, &TCustomPanel::SetCaption> Caption{this};
    // Where the caption sits across the panel (it is centred from top to bottom); taCenter to start
    // with.
    TProperty<TCustomPanel, TAlignment, &TCustomPanel::GetAlignment, &TCustomPanel::SetAlignment> Alignment{
        this};
    // bsNone to start with; bsSingle draws a line around the panel (WS_BORDER) outside its bevels.
    // The styles beyond bsSingle are taken as bsSingle.
    TBorderStyle GetBorderStyle() const { return borderStyle_; }
    void SetBorderStyle(const TBorderStyle& value);
    TProperty<TCustomPanel, TBorderStyle, &TCustomPanel::GetBorderStyle, &TCustomPanel::SetBorderStyle>
        BorderStyle{this};

protected:
    void CreateParams(TCreateParams& params) override;
    // The bevels and the border, the inside in the control's Color and the caption in its Font.
    void Paint() override;
    // Places the aligned controls inside the bevels and the border.
    void AlignControls(TRect& rect) override;

private:
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    AnsiString caption_;
    TAlignment alignment_ = taCenter;
    TBorderStyle borderStyle_ = bsNone;

    void Changed();
};

class TPanel : public TCustomPanel {
public:
    using TCustomPanel::TCustomPanel;

    const char* ClassName() const override { return "TPanel"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }
};

class TImage : public TControl {
    TPicture* GetPicture() const { return picture_; }
    void SetPicture(TPicture* const& picture);

public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    const char* ClassName() const override { return "TImage"; }

    // The image's own picture; setting one copies the given picture into it.
    TObjectProperty<TImage, TPicture, &TImage::GetPicture, &TImage::SetPicture> Picture{this};
    // Whether the picture's bitmap is copied with its TransparentColor left out; false to start with.
    bool GetTransparent() const { return transparent_; }
    void SetTransparent(const bool& value) { transparent_ = value; }
    TProperty<TImage, bool, &TImage::GetTransparent, &TImage::SetTransparent> Transparent{this};

    // Copies the source rectangle of the picture's bitmap onto dest of the canvas (stretched when the
    // sizes differ). A Transparent image leaves the canvas's pixels where the bitmap has its
    // TransparentColor (that of the whole bitmap); another is copied as it is. Nothing for a picture
    // that holds no bitmap or an empty rectangle.
    void CopyPicturePart(TCanvas* canvas, const TRect& dest, const TRect& source);

private:
    TPicture* picture_;
    bool transparent_ = false;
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
