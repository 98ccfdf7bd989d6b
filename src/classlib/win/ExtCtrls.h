// The class library's panel, image control (a control that holds a picture), timer and splitter.
#pragma once

#include "classlib/win/Controls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Graphics.h"

#include <climits>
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

// How a splitter shows a drag: not at all until the button is released, by an inverted line or a
// pattern where the splitter would go, or by resizing its neighbour as the pointer moves.
enum TResizeStyle : uint8_t { rsNone, rsLine, rsUpdate, rsPattern };

// A bar without a window between aligned controls: the user drags it to resize the control before
// it in its column (above an alTop splitter, below an alBottom one, left of an alLeft one, right of an
// alRight one), and the parent aligns its controls again. Aligned alLeft, 3 by 100, to start with.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* owner);

    const char* ClassName() const override { return "TSplitter"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // The pointer over the splitter shows crVSplit for a top or bottom one, crHSplit otherwise.
    void SetBounds(int left, int top, int width, int height) override;

    // The least size the drag leaves the neighbour, and the room beyond the column's controls (what the
    // parent's client-aligned controls share); 30 to start with, never below 1.
    int GetMinSize() const { return minSize_; }
    void SetMinSize(const int& value);
    TProperty<TSplitter, int, &TSplitter::GetMinSize, &TSplitter::SetMinSize> MinSize{this};
    // A raised edge along the splitter; false (a flat face) to start with.
    bool GetBeveled() const { return beveled_; }
    void SetBeveled(const bool& value);
    TProperty<TSplitter, bool, &TSplitter::GetBeveled, &TSplitter::SetBeveled> Beveled{this};
    // rsPattern to start with.
    TResizeStyle GetResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(const TResizeStyle& value) { resizeStyle_ = value; }
    TProperty<TSplitter, TResizeStyle, &TSplitter::GetResizeStyle, &TSplitter::SetResizeStyle> ResizeStyle{
        this};

    // A drag resized the neighbour (when the button is released, or at every step with rsUpdate).
    TNotifyEvent OnMoved;

    // A neighbour that goes during a drag ends the drag.
    void Notification(TComponent* component, TOperation operation) override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // Fires OnMoved.
    virtual void Moved();

private:
    int minSize_ = 30;
    bool beveled_ = false;
    TResizeStyle resizeStyle_ = rsPattern;
    // The drag: the neighbour, the pointer where it began (in the parent's client coordinates along
    // the splitter's axis), the neighbour's size then, the largest it may take, the size the drag has
    // reached and where the line is shown (INT_MIN: none).
    TControl* neighbour_ = nullptr;
    int downAt_ = 0;
    int startSize_ = 0;
    int maxSize_ = 0;
    int newSize_ = 0;
    int lineAt_ = INT_MIN;

    bool Vertical() const; // a top or bottom splitter, dragged up and down
    // The visible control aligned like the splitter whose edge touches it on the side it resizes.
    TControl* FindNeighbour() const;
    int SizeOf(TControl* control) const;
    // The pointer's position along the axis in the parent's client coordinates.
    int ParentPos(int x, int y) const;
    void UpdateSize(int pos);
    void ApplySize();
    // The drag's line in the parent's window (inverted: drawn twice it is gone).
    void ToggleLine();
    // The line taken away; with apply, the neighbour takes the size the drag reached.
    void EndDrag(bool apply);
};
