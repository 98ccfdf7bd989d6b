// TVButton: an image button. It shows frame 0 of one of three picture strips (normal, hot-tracked,
// pressed), centred in the control, through a back buffer; the strips are cut as the knob's are
// (Knobstrip.h). It takes the focus and the mouse on a press, opens its pop-up menu on a right press
// and passes the keys to OnKeyDown and OnKeyUp; it keeps no value. The strips are TImage controls
// placed elsewhere on the form; the button never owns them and forgets one that goes.
#pragma once

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Graphics.h"
#include "kelmlib/base/Vshiftstate.h"
#include "kelmlib/components/Knobholder.h"
#include "kelmlib/components/Knobstrip.h"

#include <windows.h>

#include <memory>

enum VBUTTONKIND : uint8_t { vbkButton, vbkMultiSwitch };

class TVButton : public TCustomPanel {
public:
    // 32 x 32 without bevels.
    explicit TVButton(TComponent* owner);
    ~TVButton() override;

    const char* ClassName() const override { return "TVButton"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    VBUTTONKIND GetKind() const { return kind_; }
    void SetKind(const VBUTTONKIND& value);
    TImage* GetKnobImages() const { return knobImages_; }
    void SetKnobImages(TImage* const& value);
    TImage* GetKnobImagesPressed() const { return knobImagesPressed_; }
    void SetKnobImagesPressed(TImage* const& value) { SetStrip(knobImagesPressed_, value); }
    TImage* GetKnobImagesHotTracked() const { return knobImagesHotTracked_; }
    void SetKnobImagesHotTracked(TImage* const& value) { SetStrip(knobImagesHotTracked_, value); }
    ORIENTATION GetKnobImagesOrientation() const { return orientation_; }
    void SetKnobImagesOrientation(const ORIENTATION& value);
    int16_t GetForcedKnobCount() const { return forcedKnobCount_; }
    void SetForcedKnobCount(const int16_t& value);
    bool GetAllowHilightHotTrack() const { return allowHilightHotTrack_; }
    void SetAllowHilightHotTrack(const bool& value);
    bool GetNeedFocusRect() const { return needFocusRect_; }
    void SetNeedFocusRect(const bool& value);
    TColor GetBkColor() const { return bkColor_; }
    void SetBkColor(const TColor& value);
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(const bool& value);
    TPen* GetPen() const { return pen_.get(); }
    void SetPen(TPen* const& value) { pen_->Assign(value); }
    TBrush* GetBrush() const { return brush_.get(); }
    void SetBrush(TBrush* const& value) { brush_->Assign(value); }

    // vbkButton; stored, the drawing is the same for both kinds. A change resizes the control to the
    // frame size whatever AutoSize says.
    TProperty<TVButton, VBUTTONKIND, &TVButton::GetKind, &TVButton::SetKind> Kind{this};
    // The strips for the normal, pressed and hot-tracked look (not owned). KnobImages' picture decides
    // the frame layout of all three.
    TProperty<TVButton, TImage*, &TVButton::GetKnobImages, &TVButton::SetKnobImages> KnobImages{this};
    TProperty<TVButton, TImage*, &TVButton::GetKnobImagesPressed, &TVButton::SetKnobImagesPressed>
        KnobImagesPressed{this};
    TProperty<TVButton, TImage*, &TVButton::GetKnobImagesHotTracked, &TVButton::SetKnobImagesHotTracked>
        KnobImagesHotTracked{this};
    // orAuto.
    TProperty<TVButton, ORIENTATION, &TVButton::GetKnobImagesOrientation, &TVButton::SetKnobImagesOrientation>
        KnobImagesOrientation{this};
    // The number of frames when they are not square; 0.
    TProperty<TVButton, int16_t, &TVButton::GetForcedKnobCount, &TVButton::SetForcedKnobCount>
        ForcedKnobCount{this};
    // The hot-tracked strip may be used; true.
    TProperty<TVButton, bool, &TVButton::GetAllowHilightHotTrack, &TVButton::SetAllowHilightHotTrack>
        AllowHilightHotTrack{this};
    // True and 0; stored, the drawing does not use them.
    TProperty<TVButton, bool, &TVButton::GetNeedFocusRect, &TVButton::SetNeedFocusRect> NeedFocusRect{this};
    TProperty<TVButton, TColor, &TVButton::GetBkColor, &TVButton::SetBkColor> BkColor{this};
    // With it the control takes the frame size when KnobImages is set or goes; false.
    TProperty<TVButton, bool, &TVButton::GetAutoSize, &TVButton::SetAutoSize> AutoSize{this};
    // Kept as copies and stored; a change rebuilds the buffer. The drawing does not use them.
    TObjectProperty<TVButton, TPen, &TVButton::GetPen, &TVButton::SetPen> Pen{this};
    TObjectProperty<TVButton, TBrush, &TVButton::GetBrush, &TVButton::SetBrush> Brush{this};

    // The look: normal shows KnobImages, pressed KnobImagesPressed, hot-tracked KnobImagesHotTracked
    // (with AllowHilightHotTrack); a missing strip leaves the current one. Nothing is redrawn: the
    // strip shows once the buffer is rebuilt (a resize, a focus change, a property change).
    void SetState(KNOBPARAMSTATE state);
    KNOBPARAMSTATE GetState() const { return state_; }
    // The strip's measurement from KnobImages' picture; no frames without one.
    void CalcKnobMisc();
    // The frame-sized rectangle centred in the control.
    void CalcKnobRect();
    // The source rectangle of frame index in a strip.
    TRect GetKnobRectInKnobs(int index) const;
    // Makes KnobImages current when no strip is (and none was lost since the last SetState),
    // measures, sizes the buffer, places the frame; the buffer must be rebuilt.
    void ApplyNewImages();
    // Prepares when needed, rebuilds the buffer when it is not current, copies it to the control.
    void DrawAll();
    // The back buffer takes the control's size.
    void SetSize();
    // When the strip has frames the control keeps its place and takes the frame size.
    void AdjustSize();

    // What the button draws from, for tests: the current strip and the measurement.
    TImage* CurrentStrip() const { return curStrip_; }
    const KNOBSTRIP& Strip() const { return strip_; }

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    void MouseMessage(TMessage& message) override;
    void KeyMessage(TMessage& message) override;
    void FocusMessage(TMessage& message) override;
    void SizeMessage(TMessage& message) override;
    void PaintMessage(TMessage& message) override;
    void ComponentMessage(TMessage& message) override;
    // The menu opens on the press, not again on the release.
    void ContextMenuMessage(TMessage& message) override;

private:
    VBUTTONKIND kind_ = vbkButton;
    TImage* knobImages_ = nullptr;
    TImage* knobImagesPressed_ = nullptr;
    TImage* knobImagesHotTracked_ = nullptr;
    ORIENTATION orientation_ = orAuto;
    int16_t forcedKnobCount_ = 0;
    bool allowHilightHotTrack_ = true;
    bool needFocusRect_ = true;
    TColor bkColor_ = TColor(0);
    bool autoSize_ = false;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;

    TImage* curStrip_ = nullptr;
    // The current strip went and no state change has chosen another yet: nothing is drawn.
    bool stripLost_ = false;
    KNOBSTRIP strip_;
    int knobIndex_ = 0; // nothing changes it
    KNOBRECT knobRect_;
    std::unique_ptr<TBitmap> buffer_;
    KNOBPARAMSTATE state_ = kpsNormal;
    static constexpr TCursor noSavedCursor = 32767;
    TCursor savedCursor_ = noSavedCursor;
    POINT mouseDownPos_{0, 0};
    bool mouseDown_ = false;
    bool prepared_ = false;
    bool bufferCurrent_ = false;
    bool measured_ = false;

    void SetStrip(TImage*& field, TImage* value);
    // Stores a changed value; prepared again, the buffer rebuilt, a repaint.
    template <class T>
    void PrepareWith(T& field, const T& value);
    // Measured again, prepared again, the buffer rebuilt, a repaint.
    void StripChanged();
    void ButtonDown(int x, int y, TMouseButton button);
    void ButtonUp();
    void RestoreCursor();
};
