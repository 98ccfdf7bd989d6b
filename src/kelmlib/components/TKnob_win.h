// TKnob: a panel that shows a value as one frame of a picture strip: a turning knob, a check box, or
// a slider whose thumb moves along a track picture. The strips are TImage controls placed elsewhere on
// the form (usually hidden); the knob never owns them and forgets one that goes. Its two value holders
// KnobVal and TrackVal keep the values; dragging, clicking, the wheel and the keys change them, and a
// hint window follows the value while it is dragged. It draws through a back buffer and copies only
// what changed to the screen.
//
// The unit also offers the image button TVButton; Knob::Register puts both on the palette.
#pragma once

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Graphics.h"
#include "classlib/win/HintWindow.h"
#include "classlib/win/Menus.h"
#include "kelmlib/components/Knobholder.h"
#include "kelmlib/components/Knobmath.h"
#include "kelmlib/components/Knobstrip.h"
#include "kelmlib/components/Vbutton_win.h"

#include <windows.h>

#include <climits>
#include <memory>

enum KINDTYPE : uint8_t { knbtpeKnob, knbtpeCheckBox, knbtpeSlider };

// The class library's shift state and the holder's portable bits of it.
TKnobShiftBits KnobShiftBits(const TShiftState& shift);
TShiftState KnobShiftState(TKnobShiftBits bits);

class TKnob : public TCustomPanel, private vKnobHolderSite {
public:
    // 32 x 32 without bevels. Registers the cursors "UPDOWNTUNE" and "LEFTRIGHTTUNE" of the library
    // (a missing one raises VLoadCursor's exception).
    explicit TKnob(TComponent* owner);
    ~TKnob() override;

    const char* ClassName() const override { return "TKnob"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    KINDTYPE GetKind() const { return kind_; }
    void SetKind(const KINDTYPE& value);
    TImage* GetKnobImages() const { return knobImages_; }
    void SetKnobImages(TImage* const& value) { SetStrip(knobImages_, value); }
    TImage* GetKnobImagesPressed() const { return knobImagesPressed_; }
    void SetKnobImagesPressed(TImage* const& value) { SetStrip(knobImagesPressed_, value); }
    TImage* GetKnobImagesHotTracked() const { return knobImagesHotTracked_; }
    void SetKnobImagesHotTracked(TImage* const& value) { SetStrip(knobImagesHotTracked_, value); }
    ORIENTATION GetKnobImagesOrientation() const { return knobImagesOrientation_; }
    void SetKnobImagesOrientation(const ORIENTATION& value);
    int16_t GetForcedKnobCount() const { return forcedKnobCount_; }
    void SetForcedKnobCount(const int16_t& value);
    TImage* GetTrackImage() const { return trackImage_; }
    void SetTrackImage(TImage* const& value) { SetStrip(trackImage_, value); }
    bool GetDualTrackImage() const { return dualTrackImage_; }
    void SetDualTrackImage(const bool& value);
    ORIENTATION GetTrackOrientation() const { return trackOrientation_; }
    void SetTrackOrientation(const ORIENTATION& value);
    double GetTrackBegOffPos() const { return trackBegOffPos_; }
    void SetTrackBegOffPos(const double& value) { SetTrackFraction(trackBegOffPos_, value); }
    double GetTrackEndOffPos() const { return trackEndOffPos_; }
    void SetTrackEndOffPos(const double& value) { SetTrackFraction(trackEndOffPos_, value); }
    double GetTrackCenterPos() const { return trackCenterPos_; }
    void SetTrackCenterPos(const double& value) { SetTrackFraction(trackCenterPos_, value); }
    TImage* GetMuteUpdrawImage() const { return muteUpdrawImage_; }
    void SetMuteUpdrawImage(TImage* const& value) { SetOverlay(muteUpdrawImage_, value); }
    TImage* GetDisableUpdrawImage() const { return disableUpdrawImage_; }
    void SetDisableUpdrawImage(TImage* const& value) { SetOverlay(disableUpdrawImage_, value); }
    TColor GetBkColor() const { return bkColor_; }
    void SetBkColor(const TColor& value);
    TKnobParamID GetDefaultParamForMouseWheel() const { return defaultParamForMouseWheel_; }
    void SetDefaultParamForMouseWheel(const TKnobParamID& value) { defaultParamForMouseWheel_ = value; }
    bool GetNeedHindWindow() const { return needHindWindow_; }
    void SetNeedHindWindow(const bool& value) { needHindWindow_ = value; }
    bool GetNeedFocusRect() const { return needFocusRect_; }
    void SetNeedFocusRect(const bool& value);
    bool GetAutoHint() const { return autoHint_; }
    void SetAutoHint(const bool& value) { autoHint_ = value; }
    bool GetAutoSize() const { return autoSize_; }
    void SetAutoSize(const bool& value);
    TPen* GetPen() const { return pen_.get(); }
    void SetPen(TPen* const& value) { pen_->Assign(value); }
    TBrush* GetBrush() const { return brush_.get(); }
    void SetBrush(TBrush* const& value) { brush_->Assign(value); }
    TKnobParamValueHolder* GetKnobVal() const { return knobVal_.get(); }
    TKnobParamValueHolder* GetTrackVal() const { return trackVal_.get(); }

    // knbtpeKnob to start with; the slider makes its track pictures, another kind frees them.
    TProperty<TKnob, KINDTYPE, &TKnob::GetKind, &TKnob::SetKind> Kind{this};
    // The strips of frames for the normal, pressed and hot-tracked look (not owned).
    TProperty<TKnob, TImage*, &TKnob::GetKnobImages, &TKnob::SetKnobImages> KnobImages{this};
    TProperty<TKnob, TImage*, &TKnob::GetKnobImagesPressed, &TKnob::SetKnobImagesPressed> KnobImagesPressed{
        this};
    TProperty<TKnob, TImage*, &TKnob::GetKnobImagesHotTracked, &TKnob::SetKnobImagesHotTracked>
        KnobImagesHotTracked{this};
    // How frames lie in the strips (Knobstrip.h); orAuto.
    TProperty<TKnob, ORIENTATION, &TKnob::GetKnobImagesOrientation, &TKnob::SetKnobImagesOrientation>
        KnobImagesOrientation{this};
    // The number of frames when they are not square; 0.
    TProperty<TKnob, int16_t, &TKnob::GetForcedKnobCount, &TKnob::SetForcedKnobCount> ForcedKnobCount{this};
    // The slider's track; with DualTrackImage two variants, side by side (one above the other for a
    // horizontal track): the first before the thumb, the second after it.
    TProperty<TKnob, TImage*, &TKnob::GetTrackImage, &TKnob::SetTrackImage> TrackImage{this};
    TProperty<TKnob, bool, &TKnob::GetDualTrackImage, &TKnob::SetDualTrackImage> DualTrackImage{this};
    // orAuto and orVertical move the thumb up and down, orHorizontal left and right.
    TProperty<TKnob, ORIENTATION, &TKnob::GetTrackOrientation, &TKnob::SetTrackOrientation> TrackOrientation{
        this};
    // The track's parts before its first and after its last position, and the thumb's centre across
    // it, as fractions; 0, 0 and 0.5.
    TProperty<TKnob, double, &TKnob::GetTrackBegOffPos, &TKnob::SetTrackBegOffPos> TrackBegOffPos{this};
    TProperty<TKnob, double, &TKnob::GetTrackEndOffPos, &TKnob::SetTrackEndOffPos> TrackEndOffPos{this};
    TProperty<TKnob, double, &TKnob::GetTrackCenterPos, &TKnob::SetTrackCenterPos> TrackCenterPos{this};
    // Drawn over a muted and over a disabled handle.
    TProperty<TKnob, TImage*, &TKnob::GetMuteUpdrawImage, &TKnob::SetMuteUpdrawImage> MuteUpdrawImage{this};
    TProperty<TKnob, TImage*, &TKnob::GetDisableUpdrawImage, &TKnob::SetDisableUpdrawImage>
        DisableUpdrawImage{this};
    // The slider's background where there is no track picture; 0.
    TProperty<TKnob, TColor, &TKnob::GetBkColor, &TKnob::SetBkColor> BkColor{this};
    // The holder the wheel always changes; kpiNone.
    TProperty<TKnob, TKnobParamID, &TKnob::GetDefaultParamForMouseWheel, &TKnob::SetDefaultParamForMouseWheel>
        DefaultParamForMouseWheel{this};
    // A hint window follows the value while it is dragged; true.
    TProperty<TKnob, bool, &TKnob::GetNeedHindWindow, &TKnob::SetNeedHindWindow> NeedHindWindow{this};
    // A focus frame while focused; true.
    TProperty<TKnob, bool, &TKnob::GetNeedFocusRect, &TKnob::SetNeedFocusRect> NeedFocusRect{this};
    // The current hint becomes the control's Hint; true.
    TProperty<TKnob, bool, &TKnob::GetAutoHint, &TKnob::SetAutoHint> AutoHint{this};
    // The control takes the frame size (a slider: its track's); false.
    TProperty<TKnob, bool, &TKnob::GetAutoSize, &TKnob::SetAutoSize> AutoSize{this};
    // Kept and stored; a change redraws. The drawing does not use them.
    TObjectProperty<TKnob, TPen, &TKnob::GetPen, &TKnob::SetPen> Pen{this};
    TObjectProperty<TKnob, TBrush, &TKnob::GetBrush, &TKnob::SetBrush> Brush{this};
    // The knob (a slider's thumb) and the track.
    TObjectProperty<TKnob, TKnobParamValueHolder, &TKnob::GetKnobVal> KnobVal{this};
    TObjectProperty<TKnob, TKnobParamValueHolder, &TKnob::GetTrackVal> TrackVal{this};

    // The cursor numbers of "UPDOWNTUNE" and "LEFTRIGHTTUNE" (the control does not use them).
    TCursor UpDownCursor() const { return upDownCursor_; }
    TCursor LeftRightCursor() const { return leftRightCursor_; }

    // The holder of that identity; null for kpiNone.
    TKnobParamValueHolder* Holder(TKnobParamID id) const;
    // KnobVal when the client point is in its rectangle, else TrackVal when in that one, else null.
    TKnobParamValueHolder* FindParamByCoord(int x, int y) const;
    // The strip's measurement (frames, size, direction); no frames without a picture.
    void CalcKnobMisc();
    // The frame of KnobVal's value.
    void CalcKnobIndex();
    // The thumb's centre from TrackVal's value (a slider); unchanged when there is nothing to map.
    void CalcKnobPosInTrack();
    // KnobVal's rectangle: the client area, or a slider's frame around the thumb; TrackVal's: the
    // client area.
    void CalcKnobRect();
    // Measures, sizes the buffer and the track pictures, fills the track and places the handles.
    void ApplyNewImages();
    // Prepares when needed, rebuilds the buffer when it is not current, shows it.
    void DrawAll();
    // The focus frame, the muted and disabled pictures, the automation frame, onto the canvas.
    void UpdrawMisc(TCanvas* canvas);
    // Places the handle for the current values and shows only what changed.
    void DrawKnobAtNewPos();
    // The hint of the holder that describes, or of the one pressed; with setHint it becomes the
    // control's Hint, and ShowHint is set to setHint.
    AnsiString CalcCurrentHint(bool setHint);
    // With AutoSize: the frame size (a slider: its track's, halved across a dual track).
    void AdjustSize();

    // What the knob shows now, for tests: the current strip and frame, and the thumb's centre.
    TImage* CurrentStrip() const { return curStrip_; }
    int CurrentFrame() const { return knobIndex_; }
    const KNOBSTRIP& Strip() const { return strip_; }
    vKnobThumb Thumb() const { return thumb_; }
    bool HasThumb() const { return hasThumb_; }

protected:
    void Paint() override;
    void Notification(TComponent* component, TOperation operation) override;
    void WndProc(TMessage& message) override;
    void MouseMessage(TMessage& message) override;
    void KeyMessage(TMessage& message) override;
    void FocusMessage(TMessage& message) override;
    void SizeMessage(TMessage& message) override;
    void PaintMessage(TMessage& message) override;
    void ComponentMessage(TMessage& message) override;
    // The control handles its mouse messages itself: only OnMouseUp fires, from the release.
    void MouseDown(TMouseButton, TShiftState, int, int) override {}
    void MouseMove(TShiftState, int, int) override {}
    void MouseUp(TMouseButton, TShiftState, int, int) override {}
    void Click() override {}
    void DblClick() override {}

private:
    KINDTYPE kind_ = knbtpeKnob;
    TImage* knobImages_ = nullptr;
    TImage* knobImagesPressed_ = nullptr;
    TImage* knobImagesHotTracked_ = nullptr;
    ORIENTATION knobImagesOrientation_ = orAuto;
    int16_t forcedKnobCount_ = 0;
    TImage* trackImage_ = nullptr;
    bool dualTrackImage_ = false;
    ORIENTATION trackOrientation_ = orAuto;
    double trackBegOffPos_ = 0;
    double trackEndOffPos_ = 0;
    double trackCenterPos_ = 0.5;
    TImage* muteUpdrawImage_ = nullptr;
    TImage* disableUpdrawImage_ = nullptr;
    TColor bkColor_ = TColor(0);
    TKnobParamID defaultParamForMouseWheel_ = kpiNone;
    bool needHindWindow_ = true;
    bool needFocusRect_ = true;
    bool autoHint_ = true;
    bool autoSize_ = false;
    std::unique_ptr<TPen> pen_;
    std::unique_ptr<TBrush> brush_;
    std::unique_ptr<TKnobParamValueHolder> knobVal_;
    std::unique_ptr<TKnobParamValueHolder> trackVal_;
    TCursor upDownCursor_ = 0;
    TCursor leftRightCursor_ = 0;

    TImage* curStrip_ = nullptr;
    // The current strip went and no state change has chosen another yet: nothing is drawn.
    bool stripLost_ = false;
    KNOBSTRIP strip_;
    int knobIndex_ = 0;
    std::unique_ptr<TBitmap> buffer_;
    std::unique_ptr<TBitmap> trackPictures_[2];
    vKnobThumb thumb_;
    bool hasThumb_ = false;
    vKnobThumb grabOffset_;
    POINT mouseDownPos_{0, 0};
    TKnobParamValueHolder* dragHolder_ = nullptr;
    TKnobParamValueHolder* lastPressed_ = nullptr;
    static constexpr TCursor noSavedCursor = 32767;
    TCursor savedCursor_ = noSavedCursor;
    POINT hiddenPointer_{INT_MAX, 0}; // where the pointer was hidden; x INT_MAX: not hidden
    std::unique_ptr<THintWindow> hintWindow_;
    AnsiString hintShown_;
    POINT lastDrag_{0, 0}; // the last pointer position of a movement-mode drag, on the screen
    bool prepared_ = false;
    bool bufferCurrent_ = false;
    bool measured_ = false;

    // vKnobHolderSite.
    void HolderRedraw() override;
    void HolderValueChanged(TKnobParamValueHolder& holder) override;
    void HolderPicturesChanged() override;
    void HolderHandleChanged(TKnobParamValueHolder& holder) override;
    void HolderStateChanged(TKnobParamValueHolder& holder, KNOBPARAMSTATE state) override;
    void HolderMenuChanged(TPopupMenu* menu) override;
    double TrackBegOff() const override { return trackBegOffPos_; }
    double TrackEndOff() const override { return trackEndOffPos_; }

    void SetStrip(TImage*& field, TImage* value);
    void SetOverlay(TImage*& field, TImage* value);
    // Drops the removal notice of an image that left one of the knob's places and holds no other.
    void Unlink(TImage* old);
    void SetTrackFraction(double& field, double value);
    // Pictures prepared again and a repaint.
    void PrepareAgain();
    // The buffer rebuilt and a repaint.
    void RebuildAgain();
    void MakeTrackPictures();
    void FreeTrackPictures();
    // The track pictures into the buffer over the rectangle, split at the thumb's centre.
    void DrawTrack(const TRect& rect);
    void DrawFrame(TCanvas* canvas);
    void RebuildBuffer();
    // The buffer's rectangle onto the window.
    void ShowBuffer(const TRect& rect);
    TRect HolderRect(const TKnobParamValueHolder& holder) const;

    void ButtonDown(int x, int y, WPARAM keys, TMouseButton button);
    void PointerMove(int x, int y, WPARAM keys);
    // Ends a press or a drag; a message's release also fires OnMouseUp.
    void ButtonUp(int x, int y, WPARAM keys, bool fromMessage);
    void Wheel(int screenX, int screenY, int delta);
    // True when the key is one of the four that change a value.
    bool KeyChangesValue(WORD key);
    void ShowDragHint();
};

namespace Knob {
// Puts TKnob and TVButton on the palette page "Kelm".
void Register();
} // namespace Knob
