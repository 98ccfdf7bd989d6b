/*
 * Draws a knob, check box or slider from image strips into an off-screen bitmap and turns mouse,
 * wheel and key input into parameter values. Clearing prepared_ makes the next paint measure and
 * place everything again through ApplyNewImages; clearing bufferCurrent_ makes it only compose the
 * bitmap again through RebuildBuffer. The values live in two holders, one for the handle and one
 * for the track, whose notifications come back through the Holder... methods and redraw.
 * ButtonDown starts a drag by setting dragHolder_, PointerMove feeds it, and ButtonUp gives back
 * the capture, cursor, hint window and hidden pointer.
 */
#include "kelmlib/components/TKnob_win.h"

#include "classlib/win/Published.h"
#include "classlib/win/ScreenCursors.h"
#include "kelmlib/base/Vshiftstate.h"
#include "kelmlib/components/Imager_win.h"
#include "kelmlib/components/Vcldesktop_win.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

namespace {

constexpr WPARAM buttonKeys = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
// The flags a press is judged by. Others, such as the extra mouse buttons, are masked out, because
// the result is compared for equality with KeyFlags.
constexpr WPARAM pressKeys = MK_SHIFT | MK_CONTROL | buttonKeys;
// How far a pointer that reached the screen's edge is put back inward.
constexpr int edgeJump = 6;

// The bitmap an image control shows; null when it holds none.
TBitmap* BitmapOf(TImage* image)
{
    if (!image)
        return nullptr;
    TPicture* picture = image->Picture;
    // A picture holding another kind of graphic, such as an icon, fails the cast and counts as no
    // bitmap.
    auto* bitmap = dynamic_cast<TBitmap*>(static_cast<TGraphic*>(picture->Graphic));
    return bitmap && !bitmap->Empty && bitmap->Width > 0 && bitmap->Height > 0 ? bitmap : nullptr;
}

// The source rectangle of the image's picture onto the destination rectangle of the canvas
// (stretched when the sizes differ), without the transparent colour of a Transparent image.
void CopyPicture(TCanvas* canvas, const TRect& dest, TImage* image, const TRect& source)
{
    if (BitmapOf(image) && dest.Width() > 0 && dest.Height() > 0)
        image->CopyPicturePart(canvas, dest, source);
}

TRect ToTRect(const KNOBRECT& r)
{
    return TRect(r.left, r.top, r.right, r.bottom);
}

// The MK_ flags of a holder's shift state (Alt has none).
WPARAM KeyFlags(TKnobShiftBits bits)
{
    const TShiftState s = KnobShiftState(bits);
    WPARAM flags = 0;
    if (s.Contains(ssShift))
        flags |= MK_SHIFT;
    if (s.Contains(ssCtrl))
        flags |= MK_CONTROL;
    if (s.Contains(ssLeft))
        flags |= MK_LBUTTON;
    if (s.Contains(ssRight))
        flags |= MK_RBUTTON;
    if (s.Contains(ssMiddle))
        flags |= MK_MBUTTON;
    return flags;
}

void PutPointer(int x, int y)
{
    SetCursorPos(x, y);
}

} // namespace

// Bit i stands for the shift item with the ordinal i, so the loop relies on the items from ssShift
// to ssMiddle being consecutive. KnobShiftState reads the bits back by the same rule.
TKnobShiftBits KnobShiftBits(const TShiftState& shift)
{
    TKnobShiftBits bits = 0;
    for (unsigned i = ssShift; i <= ssMiddle; ++i)
        if (shift.Contains(TShiftStateItem(i)))
            bits |= TKnobShiftBits(1u << i);
    return bits;
}

TShiftState KnobShiftState(TKnobShiftBits bits)
{
    TShiftState shift;
    for (unsigned i = ssShift; i <= ssMiddle; ++i)
        if (bits >> i & 1u)
            shift << TShiftStateItem(i);
    return shift;
}

TKnob::TKnob(TComponent* owner)
    : TCustomPanel(owner), pen_(std::make_unique<TPen>()), brush_(std::make_unique<TBrush>()),
      knobVal_(std::make_unique<TKnobParamValueHolder>(static_cast<vKnobHolderSite*>(this), kpiKnobVal)),
      trackVal_(std::make_unique<TKnobParamValueHolder>(static_cast<vKnobHolderSite*>(this), kpiTrackVal)),
      buffer_(std::make_unique<TBitmap>())
{
    SetBounds(GetLeft(), GetTop(), 32, 32);
    BevelInner = bvNone;
    BevelOuter = bvNone;
    brush_->Color = TColor(0xF0C20D);
    // Attached only after the default colour is set, so that setting it requests no redraw of a
    // control still being built.
    pen_->OnChange = [this] { RebuildAgain(); };
    brush_->OnChange = [this] { RebuildAgain(); };
    upDownCursor_ = VLoadCursor("UPDOWNTUNE");
    leftRightCursor_ = VLoadCursor("LEFTRIGHTTUNE");
}

TKnob::~TKnob()
{
    // INT_MAX in x marks a pointer that is not hidden. ShowCursor keeps a count, so the one FALSE
    // of ButtonDown needs exactly one TRUE, here or in ButtonUp.
    if (hiddenPointer_.x != INT_MAX)
        ShowCursor(TRUE);
    if (dragHolder_ && GetScreenCursor() != crDefault)
        SetScreenCursor(crDefault);
    // The handlers capture this; they are detached so that neither can call into a knob that is
    // being destroyed.
    pen_->OnChange = nullptr;
    brush_->OnChange = nullptr;
}

TKnobParamValueHolder* TKnob::Holder(TKnobParamID id) const
{
    switch (id) {
    case kpiKnobVal:
        return knobVal_.get();
    case kpiTrackVal:
        return trackVal_.get();
    default:
        return nullptr;
    }
}

TKnobParamValueHolder* TKnob::FindParamByCoord(int x, int y) const
{
    // The handle is asked before the track because the track's rectangle is the whole client area.
    // Asked the other way round, a slider's handle could not be hit.
    if (knobVal_->RectContains(x, y))
        return knobVal_.get();
    if (trackVal_->RectContains(x, y))
        return trackVal_.get();
    return nullptr;
}

// ---- properties

void TKnob::PrepareAgain()
{
    // The stronger of the two requests: ApplyNewImages clears bufferCurrent_ itself, so placing
    // again also brings a fresh buffer.
    prepared_ = false;
    Invalidate();
}

// For changes that move and resize nothing, such as an overlay or a colour of the pen or brush:
// the placed rectangles and the track pictures stay valid.
void TKnob::RebuildAgain()
{
    bufferCurrent_ = false;
    Invalidate();
}

void TKnob::SetKind(const KINDTYPE& value)
{
    if (value == kind_)
        return;
    kind_ = value;
    if (kind_ == knbtpeSlider)
        MakeTrackPictures();
    else
        FreeTrackPictures();
    // A thumb position from an earlier time as a slider must not place the handle;
    // CalcKnobPosInTrack sets the flag again once it has a position.
    hasThumb_ = false;
    AdjustSize();
    PrepareAgain();
}

// The reference names which of the image members is replaced, so one routine serves all the
// strips. The frame layout may differ in the new image, hence the new measuring before AdjustSize
// reads it.
void TKnob::SetStrip(TImage*& field, TImage* value)
{
    if (field == value)
        return;
    // The strip shown now is replaced by the new one of its state.
    if (curStrip_ && curStrip_ == field && field != trackImage_)
        curStrip_ = value;
    // The member gets its new value before Unlink runs. Unlink searches the members for the old
    // image and would otherwise find it here and keep the notification.
    Unlink(std::exchange(field, value));
    if (value)
        value->FreeNotification(this);
    measured_ = false;
    AdjustSize();
    PrepareAgain();
}

// Overlays take no part in measuring or sizing, so composing the buffer again is enough.
void TKnob::SetOverlay(TImage*& field, TImage* value)
{
    if (field == value)
        return;
    Unlink(std::exchange(field, value));
    if (value)
        value->FreeNotification(this);
    RebuildAgain();
}

void TKnob::Unlink(TImage* old)
{
    // One image may stand in several places; the knob is told of its going while one holds it.
    for (TImage* image : {knobImages_, knobImagesPressed_, knobImagesHotTracked_, trackImage_,
                          muteUpdrawImage_, disableUpdrawImage_})
        if (image == old)
            return;
    if (old)
        old->RemoveFreeNotification(this);
}

// The fractions decide where the thumb stands on the track, so the old thumb and the handle's
// rectangle are dropped until ApplyNewImages places them again.
void TKnob::SetTrackFraction(double& field, double value)
{
    if (field == value)
        return;
    field = value;
    knobVal_->ClearRect();
    hasThumb_ = false;
    PrepareAgain();
}

void TKnob::SetKnobImagesOrientation(const ORIENTATION& value)
{
    if (value == knobImagesOrientation_)
        return;
    knobImagesOrientation_ = value;
    measured_ = false;
    AdjustSize();
    PrepareAgain();
}

void TKnob::SetForcedKnobCount(const int16_t& value)
{
    if (value == forcedKnobCount_)
        return;
    forcedKnobCount_ = value;
    measured_ = false;
    AdjustSize();
    PrepareAgain();
}

void TKnob::SetDualTrackImage(const bool& value)
{
    if (value == dualTrackImage_)
        return;
    dualTrackImage_ = value;
    if (kind_ == knbtpeSlider)
        MakeTrackPictures();
    AdjustSize();
    PrepareAgain();
}

void TKnob::SetTrackOrientation(const ORIENTATION& value)
{
    if (value == trackOrientation_)
        return;
    trackOrientation_ = value;
    AdjustSize();
    PrepareAgain();
}

// The colour is painted into the track pictures, not into the buffer directly, so the pictures
// themselves must be made again.
void TKnob::SetBkColor(const TColor& value)
{
    if (value == bkColor_)
        return;
    bkColor_ = value;
    PrepareAgain();
}

void TKnob::SetNeedFocusRect(const bool& value)
{
    if (value == needFocusRect_)
        return;
    needFocusRect_ = value;
    PrepareAgain();
}

void TKnob::SetAutoSize(const bool& value)
{
    if (value == autoSize_)
        return;
    autoSize_ = value;
    AdjustSize();
}

void TKnob::Notification(TComponent* component, TOperation operation)
{
    if (operation == opRemove && component) {
        if (component == curStrip_) {
            // Nothing is drawn from the strip that went until a state change picks one.
            curStrip_ = nullptr;
            // Keeps ApplyNewImages from falling back to knobImages_ while curStrip_ is null;
            // HolderStateChanged lifts it at the next state of the handle.
            stripLost_ = true;
            bufferCurrent_ = false;
        }
        // Every place is compared, since the same image may stand in more than one of them and
        // each would be left dangling.
        for (TImage** strip : {&knobImages_, &knobImagesPressed_, &knobImagesHotTracked_, &trackImage_})
            if (*strip == component) {
                *strip = nullptr;
                measured_ = false;
                prepared_ = false;
            }
        for (TImage** overlay : {&muteUpdrawImage_, &disableUpdrawImage_})
            if (*overlay == component) {
                *overlay = nullptr;
                bufferCurrent_ = false;
            }
        knobVal_->MenuRemoved(component);
        trackVal_->MenuRemoved(component);
        // A knob that is itself going away asks for no more painting.
        if (!Destroying())
            Invalidate();
    }
    TCustomPanel::Notification(component, operation);
}

// ---- the holders' requests

void TKnob::HolderRedraw()
{
    // A new range moves the frame and the thumb: they are placed again.
    PrepareAgain();
}

void TKnob::HolderValueChanged(TKnobParamValueHolder&)
{
    DrawKnobAtNewPos();
    // A drag shows its hint in the hint window; the control's own follows once it ends.
    if (autoHint_ && !dragHolder_)
        CalcCurrentHint(true);
}

void TKnob::HolderPicturesChanged()
{
    PrepareAgain();
}

void TKnob::HolderHandleChanged(TKnobParamValueHolder&)
{
    DrawKnobAtNewPos();
}

void TKnob::HolderStateChanged(TKnobParamValueHolder& holder, KNOBPARAMSTATE state)
{
    // Only the handle has strips for its states; a new state of the track changes no picture.
    if (&holder != knobVal_.get())
        return;
    stripLost_ = false;
    TImage* chosen = nullptr;
    switch (state) {
    case kpsNormal:
        chosen = knobImages_;
        break;
    case kpsHotTracked:
        chosen = holder.GetAllowHilightHotTrack() ? knobImagesHotTracked_ : nullptr;
        break;
    case kpsPressed:
        chosen = knobImagesPressed_;
        break;
    }
    // A state without a strip of its own keeps the strip shown so far. With no hot-track image,
    // for example, the handle looks the same when the pointer enters it.
    if (!chosen)
        return;
    curStrip_ = chosen;
    bufferCurrent_ = false;
    DrawKnobAtNewPos();
}

void TKnob::HolderMenuChanged(TPopupMenu* menu)
{
    // Asks to be told when the menu is destroyed, so that Notification can pass it on to
    // MenuRemoved of both holders.
    if (menu)
        menu->FreeNotification(this);
}

// ---- measuring and placing

void TKnob::CalcKnobMisc()
{
    // Only the normal strip is measured. The pressed and hot-tracked strips are cut with the same
    // frame size and count, so their images must share its layout.
    TBitmap* bitmap = BitmapOf(knobImages_);
    strip_ = bitmap
                 ? MeasureKnobStrip(bitmap->Width, bitmap->Height, knobImagesOrientation_, forcedKnobCount_)
                 : KNOBSTRIP{};
    measured_ = true;
}

void TKnob::CalcKnobIndex()
{
    // The leading :: reaches the free function; without it the member of the same name would hide
    // it. The same holds in CalcKnobPosInTrack.
    knobIndex_ = ::CalcKnobIndex(knobVal_->Value, knobVal_->Min, knobVal_->Max, strip_.Count,
                                 knobVal_->Inverted, knobIndex_);
}

void TKnob::CalcKnobPosInTrack()
{
    if (kind_ != knbtpeSlider)
        return;
    const vKnobRect r = trackVal_->GetRect();
    if (!trackVal_->HasRect())
        return;
    const vKnobTrack track{
        r.left,          r.top,           r.right,         r.bottom,
        trackBegOffPos_, trackEndOffPos_, trackCenterPos_, trackOrientation_ == orHorizontal};
    // When the free function gives no position, hasThumb_ keeps its earlier value.
    if (::CalcKnobPosInTrack(track, trackVal_->Value, trackVal_->Min, trackVal_->Max, trackVal_->Inverted,
                             thumb_))
        hasThumb_ = true;
}

// The track covers the client area, and a knob or check box lets the handle cover it too. On a
// slider the frame is centred on the thumb: with a thumb at x 50 and a frame 21 wide, left is 50 -
// 10 = 40 and right is 61. A slider without a thumb has no handle rectangle, and DrawFrame then
// draws nothing.
void TKnob::CalcKnobRect()
{
    const TRect client = GetClientRect();
    trackVal_->SetRect({int(client.left), int(client.top), int(client.right), int(client.bottom)});
    if (kind_ != knbtpeSlider) {
        knobVal_->SetRect(trackVal_->GetRect());
    } else if (hasThumb_) {
        const int left = thumb_.x - strip_.FrameWidth / 2;
        const int top = thumb_.y - strip_.FrameHeight / 2;
        knobVal_->SetRect({left, top, left + strip_.FrameWidth, top + strip_.FrameHeight});
    } else {
        knobVal_->ClearRect();
    }
}

// Bitmaps already there are kept. The second one exists only with a dual track image, and the
// drawing code tests trackPictures_[1] to learn whether the track is dual.
void TKnob::MakeTrackPictures()
{
    const int count = dualTrackImage_ ? 2 : 1;
    for (int i = 0; i < 2; ++i) {
        if (i < count && !trackPictures_[i])
            trackPictures_[i] = std::make_unique<TBitmap>();
        else if (i >= count)
            trackPictures_[i].reset();
    }
}

void TKnob::FreeTrackPictures()
{
    trackPictures_[0].reset();
    trackPictures_[1].reset();
}

// The order matters: the strip is measured before the frame index, which needs its count; the
// track's rectangle is set before the thumb, which is placed within it; and the handle's rectangle
// comes last, because it is centred on the thumb.
void TKnob::ApplyNewImages()
{
    if (!curStrip_ && !stripLost_)
        curStrip_ = knobImages_;
    if (kind_ == knbtpeSlider)
        MakeTrackPictures();
    else
        FreeTrackPictures();
    if (!measured_)
        CalcKnobMisc();
    CalcKnobIndex();
    const TRect client = GetClientRect();
    // The bitmaps are kept at least one pixel wide and high even when the control has no area,
    // while the track's rectangle takes the real size.
    const int w = std::max(1, int(client.Width())), h = std::max(1, int(client.Height()));
    trackVal_->SetRect({0, 0, int(client.Width()), int(client.Height())});
    if (buffer_->Width != w || buffer_->Height != h)
        buffer_->SetSize(w, h);
    if (kind_ == knbtpeSlider) {
        TBitmap* track = BitmapOf(trackImage_);
        const int parts = trackPictures_[1] ? 2 : 1;
        // A horizontal dual image holds its two tracks one above the other, any other orientation
        // side by side. A horizontal image of 200 x 40 gives the sources 0 ... 20 and 20 ... 40 in
        // height, each 200 wide. AdjustSize halves the same side, so the two must agree.
        const bool stacked = trackOrientation_ == orHorizontal;
        for (int i = 0; i < parts; ++i) {
            TBitmap* picture = trackPictures_[i].get();
            if (picture->Width != w || picture->Height != h)
                picture->SetSize(w, h);
            TCanvas* canvas = picture->Canvas;
            canvas->Brush->Color = bkColor_;
            canvas->Brush->Style = bsSolid;
            // Filled before the image is looked for, so that a slider without a track image still
            // shows the background colour.
            canvas->FillRect(TRect(0, 0, w, h));
            if (!track)
                continue;
            const int pw = stacked ? int(track->Width) : track->Width / parts;
            const int ph = stacked ? track->Height / parts : int(track->Height);
            const TRect source =
                stacked ? TRect(0, i * ph, pw, (i + 1) * ph) : TRect(i * pw, 0, (i + 1) * pw, ph);
            // The track is centred. If it is wider than the control, left is negative and both
            // ends are cut off: 120 in 100 starts at -10.
            const int left = (w - pw) / 2, top = (h - ph) / 2;
            CopyPicture(canvas, TRect(left, top, left + pw, top + ph), trackImage_, source);
        }
        CalcKnobPosInTrack();
    }
    CalcKnobRect();
    prepared_ = true;
    bufferCurrent_ = false;
}

// ---- drawing

TRect TKnob::HolderRect(const TKnobParamValueHolder& holder) const
{
    const vKnobRect r = holder.GetRect();
    return TRect(r.left, r.top, r.right, r.bottom);
}

void TKnob::DrawTrack(const TRect& rect)
{
    TCanvas* canvas = buffer_->Canvas;
    TBitmap* first = trackPictures_[0].get();
    if (!first)
        return;
    TBitmap* second = trackPictures_[1].get();
    // Without a second picture or a thumb there is nothing to divide, and the first picture covers
    // everything.
    if (!second || !hasThumb_) {
        canvas->CopyRect(rect, first->Canvas, rect);
        return;
    }
    // The first picture before the thumb's centre, the second from it on.
    TRect before = rect, after = rect;
    if (trackOrientation_ == orHorizontal) {
        // The clamp keeps the dividing line inside the rectangle, so the two parts meet without
        // gap or overlap. A thumb at x 30 in 0 ... 100 gives 0 ... 30 from the first picture and
        // 30 ... 100 from the second; a thumb at the very start leaves the first part empty.
        before.right = std::clamp(int(thumb_.x), int(rect.left), int(rect.right));
        after.left = before.right;
    } else {
        before.bottom = std::clamp(int(thumb_.y), int(rect.top), int(rect.bottom));
        after.top = before.bottom;
    }
    if (before.Width() > 0 && before.Height() > 0)
        canvas->CopyRect(before, first->Canvas, before);
    if (after.Width() > 0 && after.Height() > 0)
        canvas->CopyRect(after, second->Canvas, after);
}

void TKnob::DrawFrame(TCanvas* canvas)
{
    if (!knobVal_->HasRect())
        return;
    if (!curStrip_ && kind_ != knbtpeSlider) {
        // The strip went: the handle shows nothing (the slider's track is drawn anew anyway).
        canvas->Brush->Color = Color;
        canvas->Brush->Style = bsSolid;
        canvas->FillRect(HolderRect(*knobVal_));
        return;
    }
    if (!curStrip_ || !strip_.HasFrames())
        return;
    // The destination is the handle's rectangle, so on a knob or check box the frame is stretched
    // when the control's size differs from the frame's.
    CopyPicture(canvas, HolderRect(*knobVal_), curStrip_, ToTRect(KnobFrameInStrip(strip_, knobIndex_)));
}

void TKnob::UpdrawMisc(TCanvas* canvas)
{
    const TRect client(0, 0, buffer_->Width, buffer_->Height);
    // HandleAllocated comes first so that the focus is asked only of a control that has a window.
    if (needFocusRect_ && HandleAllocated() && Focused()) {
        canvas->Pen->Color = TColor(0x808080);
        canvas->Brush->Color = TColor(0x808080);
        canvas->Brush->Style = bsSolid;
        DrawFocusRect(canvas->Handle, &client);
    }
    for (TKnobParamValueHolder* holder : {knobVal_.get(), trackVal_.get()}) {
        if (!holder->HasRect())
            continue;
        // Each holder is judged by its own state, so the handle and the track can carry different
        // overlays at once.
        TImage* overlay = holder->GetStateType() == knobMuted      ? muteUpdrawImage_
                          : holder->GetStateType() == knobDisabled ? disableUpdrawImage_
                                                                   : nullptr;
        TBitmap* bitmap = BitmapOf(overlay);
        if (!bitmap)
            continue;
        const TRect r = HolderRect(*holder);
        const int w = bitmap->Width, h = bitmap->Height;
        int left = r.left, top = r.top;
        // The handle's overlay is centred on the handle; the track's starts at the top left corner
        // of the client area. Both keep the bitmap's own size.
        if (holder == knobVal_.get()) {
            left = (r.left + r.right) / 2 - w / 2;
            top = (r.top + r.bottom) / 2 - h / 2;
        }
        CopyPicture(canvas, TRect(left, top, left + w, top + h), overlay, TRect(0, 0, w, h));
    }
    if (knobVal_->IsAutomated || trackVal_->IsAutomated) {
        canvas->Pen->Color = TColor(0x00FF00);
        canvas->Pen->Style = psSolid;
        canvas->Pen->Width = 1;
        // A clear brush draws the outline alone; a solid one would fill the rectangle over the
        // finished picture. The solid style is put back for later drawing on this canvas.
        canvas->Brush->Style = bsClear;
        canvas->Rectangle(1, 1, client.right - 1, client.bottom - 1);
        canvas->Brush->Style = bsSolid;
    }
}

// Drawn from back to front: track, handle, then focus frame, overlays and the automation outline.
// It uses the rectangles and the frame index as they stand, so they must be placed before the
// call.
void TKnob::RebuildBuffer()
{
    TCanvas* canvas = buffer_->Canvas;
    if (kind_ == knbtpeSlider)
        DrawTrack(TRect(0, 0, buffer_->Width, buffer_->Height));
    DrawFrame(canvas);
    UpdrawMisc(canvas);
    bufferCurrent_ = true;
}

// The first step clears bufferCurrent_, so the two tests must stay in this order for a new
// placement to reach the buffer in the same paint.
void TKnob::DrawAll()
{
    if (!prepared_)
        ApplyNewImages();
    if (!bufferCurrent_)
        RebuildBuffer();
}

void TKnob::Paint()
{
    DrawAll();
    const TRect all(0, 0, buffer_->Width, buffer_->Height);
    Canvas->CopyRect(all, buffer_->Canvas, all);
}

// Copies straight to the window, outside a paint message. Buffer and client area share their
// coordinates, so one rectangle serves as source and destination.
void TKnob::ShowBuffer(const TRect& rect)
{
    if (!HandleAllocated() || rect.Width() <= 0 || rect.Height() <= 0)
        return;
    HWND window = Handle;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    BitBlt(dc, rect.left, rect.top, rect.Width(), rect.Height(), buffer_->Canvas->Handle, rect.left, rect.top,
           SRCCOPY);
    ReleaseDC(window, dc);
}

// Shows a changed value or state at once instead of waiting for a paint message. Without a window
// an unprepared knob does nothing, since the first paint prepares it anyway.
void TKnob::DrawKnobAtNewPos()
{
    if (!prepared_) {
        if (!HandleAllocated())
            return;
        ApplyNewImages();
    }
    // Read before RebuildBuffer sets the flag. If the buffer was out of date, more than the handle
    // may differ on the screen, and the whole of it must be shown.
    const bool whole = !bufferCurrent_;
    // The old place must be kept before CalcKnobRect overwrites it; it is needed below to wipe the
    // handle from where it stood.
    const TRect old = HolderRect(*knobVal_);
    const bool hadRect = knobVal_->HasRect();
    CalcKnobIndex();
    CalcKnobPosInTrack();
    CalcKnobRect();
    // The buffer is rebuilt whole (the track, the frame and the overlays are cheap to copy); only
    // what changed goes to the screen.
    RebuildBuffer();
    if (!HandleAllocated() || !IsWindowVisible(Handle))
        return;
    if (whole || kind_ != knbtpeSlider) {
        ShowBuffer(TRect(0, 0, buffer_->Width, buffer_->Height));
        return;
    }
    const TRect now = HolderRect(*knobVal_);
    if (trackPictures_[1]) {
        // The stretch between the old and the new place changed picture.
        TRect span = now;
        if (hadRect)
            UnionRect(&span, &old, &now);
        // The picture changes over the full thickness of the track, not just the height or width
        // of the handle, so the span is widened across it.
        if (trackOrientation_ == orHorizontal) {
            span.top = 0;
            span.bottom = buffer_->Height;
        } else {
            span.left = 0;
            span.right = buffer_->Width;
        }
        ShowBuffer(span);
        return;
    }
    // With a single track picture only two places differ: the one the handle left and the one it
    // now covers.
    if (hadRect)
        ShowBuffer(old);
    ShowBuffer(now);
}

AnsiString TKnob::CalcCurrentHint(bool setHint)
{
    // A track with a describing handler goes first, then a handle with one, and only then the
    // holder under the last press. The handler may thus describe another value than the one
    // pressed.
    TKnobParamValueHolder* holder = trackVal_->OnDescribeValue ? trackVal_.get()
                                    : knobVal_->OnDescribeValue
                                        ? knobVal_.get()
                                        : FindParamByCoord(mouseDownPos_.x, mouseDownPos_.y);
    AnsiString hint;
    if (holder && autoHint_) {
        const double value = holder->Value;
        if (holder->OnDescribeValue)
            holder->OnDescribeValue(holder, hint, value);
        else
            hint = holder->DescribeValue(value);
    }
    // During a drag this is false, which switches the control's own hint off while the hint window
    // shows the text.
    if (setHint) {
        Hint = hint;
        ShowHint = true;
    } else {
        ShowHint = false;
    }
    return hint;
}

// Takes the size from the pictures: one frame of the strip, or the track image, halved when it
// holds two tracks. A horizontal dual image of 200 x 40 gives 200 x 20. Without a usable size the
// present one stays, and SetBounds is called only for a real difference.
void TKnob::AdjustSize()
{
    if (!autoSize_)
        return;
    int w = 0, h = 0;
    if (kind_ == knbtpeSlider) {
        TBitmap* track = BitmapOf(trackImage_);
        if (!trackImage_)
            return;
        w = track ? int(track->Width) : trackImage_->Width;
        h = track ? int(track->Height) : trackImage_->Height;
        if (dualTrackImage_) {
            if (trackOrientation_ == orHorizontal)
                h /= 2;
            else
                w /= 2;
        }
    } else {
        // The strip may have changed just before the call, and its frame size is needed here
        // earlier than ApplyNewImages would measure it.
        if (!measured_)
            CalcKnobMisc();
        if (!strip_.HasFrames())
            return;
        w = strip_.FrameWidth;
        h = strip_.FrameHeight;
    }
    if (w > 0 && h > 0 && (w != GetWidth() || h != GetHeight()))
        SetBounds(GetLeft(), GetTop(), w, h);
}

// ---- messages

void TKnob::WndProc(TMessage& message)
{
    // Meant for an image whose contents changed while the image object stayed the same: the
    // setters compare pointers and would see no difference. Everything is therefore measured,
    // placed and composed again at once.
    if (message.Msg == UM_IMAGERELOAD) {
        prepared_ = false;
        measured_ = false;
        ApplyNewImages();
        RebuildBuffer();
        Invalidate();
        message.Result = 0;
        return;
    }
    TCustomPanel::WndProc(message);
}

void TKnob::PaintMessage(TMessage& message)
{
    // Reports the background as erased without doing so. Paint copies the whole buffer over the
    // client area, and erasing first would only flicker.
    if (message.Msg == WM_ERASEBKGND) {
        message.Result = 1;
        return;
    }
    TCustomPanel::PaintMessage(message);
}

void TKnob::SizeMessage(TMessage& message)
{
    if (message.Msg == WM_SIZE)
        prepared_ = false;
    TCustomPanel::SizeMessage(message);
}

void TKnob::FocusMessage(TMessage& message)
{
    // The focus frame is part of the buffer, so gaining or losing the focus calls for a new one.
    prepared_ = false;
    Invalidate();
    // A knob that loses the focus in the middle of a press may not see the release, so the press
    // is ended here. The last argument keeps OnMouseUp from firing.
    if (message.Msg == WM_KILLFOCUS && (dragHolder_ || lastPressed_)) {
        POINT p;
        GetCursorPos(&p);
        const TPoint at = ScreenToClient(p);
        ButtonUp(at.x, at.y, 0, false);
    }
    TCustomPanel::FocusMessage(message);
}

void TKnob::ComponentMessage(TMessage& message)
{
    if (message.Msg == CM_MOUSELEAVE && savedCursor_ != noSavedCursor) {
        Cursor = savedCursor_;
        savedCursor_ = noSavedCursor;
    }
    TCustomPanel::ComponentMessage(message);
}

void TKnob::MouseMessage(TMessage& message)
{
    // The macros keep the sign. With the mouse captured, a pointer left of the control gives a
    // negative x, which an unsigned word would turn into a large positive one.
    const int x = GET_X_LPARAM(message.LParam), y = GET_Y_LPARAM(message.LParam);
    // The handles' rectangles are placed when the pictures are prepared.
    if (!prepared_)
        ApplyNewImages();
    switch (message.Msg) {
    case WM_MOUSEWHEEL:
        // Wheel messages carry screen coordinates, unlike the other messages here; Wheel converts
        // them itself.
        Wheel(x, y, GET_WHEEL_DELTA_WPARAM(message.WParam));
        message.Result = 0;
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
        TCustomPanel::MouseMessage(message);
        const bool doubleClick = message.Msg == WM_LBUTTONDBLCLK || message.Msg == WM_RBUTTONDBLCLK ||
                                 message.Msg == WM_MBUTTONDBLCLK;
        // Windows sends the second press of a fast pair as a double click. A check box must take
        // it as a press, or every second fast click would be lost; the other kinds ignore it.
        if (doubleClick && kind_ != knbtpeCheckBox)
            return;
        const TMouseButton button = message.Msg == WM_LBUTTONDOWN || message.Msg == WM_LBUTTONDBLCLK ? mbLeft
                                    : message.Msg == WM_RBUTTONDOWN || message.Msg == WM_RBUTTONDBLCLK
                                        ? mbRight
                                        : mbMiddle;
        ButtonDown(x, y, message.WParam, button);
        return;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        TCustomPanel::MouseMessage(message);
        ButtonUp(x, y, message.WParam, true);
        return;
    case WM_MOUSEMOVE:
        TCustomPanel::MouseMessage(message);
        PointerMove(x, y, message.WParam);
        return;
    case WM_CAPTURECHANGED: {
        TCustomPanel::MouseMessage(message);
        // Another window took the mouse in the middle of a drag: the drag ends where it is, and its
        // cursor and hidden pointer with it.
        if (dragHolder_ && reinterpret_cast<HWND>(message.LParam) != Handle) {
            POINT p;
            GetCursorPos(&p);
            const TPoint at = ScreenToClient(p);
            ButtonUp(at.x, at.y, 0, false);
        }
        return;
    }
    default:
        TCustomPanel::MouseMessage(message);
    }
}

// Decides what a press does. The holder hit turns pressed, its substitute may take over the
// change, Ctrl with the left button toggles automation, a wrong key combination ends the matter
// (with the popup menu on a right press), and only an exact match starts a drag.
void TKnob::ButtonDown(int x, int y, WPARAM keys, TMouseButton button)
{
    if (CanFocus() && !Focused())
        SetFocus();
    mouseDownPos_ = {x, y};
    TKnobParamValueHolder* holder = FindParamByCoord(x, y);
    if (!holder)
        return;
    if (holder == knobVal_.get()) {
        const TRect r = HolderRect(*holder);
        // How far the press lies from the middle of the handle. It is subtracted during the drag
        // so that the handle does not jump: pressed at 55 on a handle from 40 to 60 the offset is
        // 5, and a pointer at 75 then counts as 70.
        grabOffset_.x = int16_t(x - (r.left + r.right) / 2);
        grabOffset_.y = int16_t(y - (r.top + r.bottom) / 2);
    } else {
        grabOffset_ = {};
    }
    holder->SetState(kpsPressed);
    // Remembered beyond the release: ButtonUp returns this holder to normal, and KeyChangesValue
    // applies the keys to it. It is the holder hit, not the substitute that may be dragged.
    lastPressed_ = holder;
    keys &= pressKeys;
    // With the holder's own keys held it is changed itself; with any others the press goes to its
    // substitute, if it has one.
    if (holder->GetSubstParamID() != kpiNone && keys != KeyFlags(holder->GetShiftStateToChange()))
        if (TKnobParamValueHolder* substitute = Holder(holder->GetSubstParamID()))
            holder = substitute;
    if (button == mbLeft && (keys & MK_CONTROL)) {
        holder->IsAutomated = !holder->IsAutomated;
        return;
    }
    // Tested again because the holder may now be the substitute with keys of its own. Equality is
    // required, so an additional Shift also refuses the drag.
    if (keys != KeyFlags(holder->GetShiftStateToChange())) {
        if (button == mbRight) {
            // The press is ended before the menu opens, so the handle's state and the cursor are
            // already reset while the menu is up.
            ButtonUp(x, y, keys, false);
            PopupAtMousePos(holder->GetPopupMenu());
        }
        return;
    }
    if (needHindWindow_) {
        hintWindow_.reset();
        hintWindow_ = std::make_unique<THintWindow>(nullptr);
        hintShown_ = AnsiString();
    }
    dragHolder_ = holder;
    // Keeps the moves and the release coming to this window when the pointer leaves it.
    SetCapture(Handle);
    if (holder->GetCursorForChange() == crNone) {
        // Hides the pointer at most once and remembers where it was, so that ButtonUp can put it
        // back near that place and balance the count of ShowCursor.
        if (hiddenPointer_.x == INT_MAX) {
            GetCursorPos(&hiddenPointer_);
            ShowCursor(FALSE);
        }
    } else {
        SetScreenCursor(holder->GetCursorForChange());
    }
    // A check box changes once, on the press, and ignores the moves that follow; the other kinds
    // only note where the drag begins.
    if (kind_ == knbtpeCheckBox) {
        holder->Value = CheckBoxNextValue(holder->Value, holder->Min, holder->Max, strip_.Count);
    } else {
        const TPoint screen = ClientToScreen(TPoint(x, y));
        lastDrag_ = screen;
    }
}

void TKnob::PointerMove(int x, int y, WPARAM keys)
{
    // No button is down although a drag is on, so its release never arrived; the drag ends now.
    if (!(keys & buttonKeys) && dragHolder_) {
        ButtonUp(x, y, keys, false);
        return;
    }
    if (!dragHolder_) {
        TKnobParamValueHolder* under = FindParamByCoord(x, y);
        // Moving from one holder to the other leaves the first without a message of its own, so
        // its highlight is taken back here.
        for (TKnobParamValueHolder* holder : {knobVal_.get(), trackVal_.get()})
            if (holder != under && holder->GetState() == kpsHotTracked)
                holder->SetState(kpsNormal);
        if (under) {
            under->SetState(kpsHotTracked);
            // Saved only on entering. A later move would save the holder's cursor in place of the
            // control's own.
            if (savedCursor_ == noSavedCursor)
                savedCursor_ = Cursor;
            Cursor = under->GetCursor();
        } else if (savedCursor_ != noSavedCursor) {
            Cursor = savedCursor_;
            savedCursor_ = noSavedCursor;
        }
        return;
    }
    TKnobParamValueHolder* holder = dragHolder_;
    if (kind_ != knbtpeCheckBox) {
        double value;
        // Either the place in the rectangle gives the value directly, or the distance moved since
        // the last message is added to it.
        if (holder->GetDirectMouseDepend()) {
            const TRect r = HolderRect(*holder);
            value = holder->PixPosInRectToValue(x - r.left - grabOffset_.x, y - r.top - grabOffset_.y);
        } else {
            POINT p = ClientToScreen(TPoint(x, y));
            const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
            POINT kept = p;
            // A pointer stopped by the screen's edge would deliver no more movement, so it is set
            // back a little and the drag can go on without end.
            if (p.x <= 0)
                kept.x = edgeJump;
            else if (p.x >= cx - 1)
                kept.x = cx - 1 - edgeJump;
            if (p.y <= 0)
                kept.y = edgeJump;
            else if (p.y >= cy - 1)
                kept.y = cy - 1 - edgeJump;
            if (kept.x != p.x || kept.y != p.y)
                PutPointer(kept.x, kept.y);
            // Moving up raises the value although y grows downward: from y 300 to 290 the delta is
            // 10.
            const int delta = holder->GetMouseXYDependency() == mdX ? p.x - lastDrag_.x : lastDrag_.y - p.y;
            // The place the pointer was put back to, so the jump is not counted as movement. Going
            // from x 10 to 0 gives -10 and moves the pointer to 6; a next position of 4 then gives
            // -2.
            lastDrag_ = kept;
            value =
                MovementValue(holder->Value, delta, holder->GetMouseSensibility(), holder->Min, holder->Max);
        }
        holder->Value = value;
    }
    if (hintWindow_)
        ShowDragHint();
}

void TKnob::ShowDragHint()
{
    const AnsiString hint = CalcCurrentHint(false);
    // An unchanged text leaves the window alone, which spares a repaint on each small move.
    if (hint == hintShown_ && hintWindow_->HandleAllocated())
        return;
    hintShown_ = hint;
    TRect r = hintWindow_->CalcHintRect(100, hint);
    const TPoint at = ClientToScreen(TPoint(0, GetHeight()));
    // The hint hangs below the control from its left edge and is at least as wide as the control.
    const int width = std::max(int(r.Width()), GetWidth());
    hintWindow_->Color = clWhite;
    hintWindow_->ActivateHint(TRect(at.x, at.y, at.x + width, at.y + r.Height()), hint);
}

void TKnob::ButtonUp(int x, int y, WPARAM keys, bool fromMessage)
{
    // Forgotten first: giving the capture back below must not end the drag a second time.
    TKnobParamValueHolder* const drag = std::exchange(dragHolder_, nullptr);
    if (savedCursor_ != noSavedCursor) {
        Cursor = savedCursor_;
        savedCursor_ = noSavedCursor;
    }
    // Gives back only a capture that is still this window's; after WM_CAPTURECHANGED another
    // window may hold it.
    if (HandleAllocated() && GetCapture() == Handle)
        ReleaseCapture();
    hintWindow_.reset();
    hintShown_ = AnsiString();
    if (drag || GetScreenCursor() != crDefault)
        SetScreenCursor(crDefault);
    if (autoHint_)
        CalcCurrentHint(true);
    if (hiddenPointer_.x != INT_MAX) {
        if (TKnobParamValueHolder* holder = drag; holder && holder->HasRect()) {
            const TRect r = HolderRect(*holder);
            const TPoint topLeft = ClientToScreen(TPoint(r.left, r.top));
            const TPoint bottomRight = ClientToScreen(TPoint(r.right - 1, r.bottom - 1));
            POINT now;
            GetCursorPos(&now);
            // The pointer reappears beside what was dragged. For a vertical drag x is the
            // remembered one and y is held within the holder's rectangle; a sideways drag does the
            // reverse, unless the rectangle starts at the control's left edge.
            if (holder->GetMouseXYDependency() == mdY)
                PutPointer(hiddenPointer_.x, std::clamp(int(now.y), int(topLeft.y), int(bottomRight.y)));
            else if (r.left != 0)
                PutPointer(std::clamp(int(now.x), int(topLeft.x), int(bottomRight.x)), hiddenPointer_.y);
        }
        hiddenPointer_.x = INT_MAX;
        ShowCursor(TRUE);
    }
    if (lastPressed_)
        lastPressed_->SetState(kpsNormal);
    // Only a real release message fires the event; the calls that end a press for other reasons
    // stop here.
    if (!fromMessage || !OnMouseUp)
        return;
    const WPARAM held = keys & buttonKeys;
    const TMouseButton button = held == MK_RBUTTON ? mbRight : held == MK_MBUTTON ? mbMiddle : mbLeft;
    OnMouseUp(this, button, TShiftState(), x, y);
}

void TKnob::Wheel(int screenX, int screenY, int delta)
{
    const TPoint at = ScreenToClient(TPoint(screenX, screenY));
    TKnobParamValueHolder* holder = FindParamByCoord(at.x, at.y);
    if (holder && holder->GetSubstParamID() != kpiNone)
        holder = Holder(holder->GetSubstParamID());
    // The default parameter overrides what lies under the pointer, and takes the wheel even when
    // no holder is there.
    if (defaultParamForMouseWheel_ != kpiNone)
        holder = Holder(defaultParamForMouseWheel_);
    if (!holder)
        return;
    switch (holder->GetWheelAccept()) {
    case watNone:
        return;
    case watHotTracked:
        // Asked of the holder finally chosen, so a default or substitute parameter must itself be
        // hot-tracked, not merely the holder under the pointer.
        if (holder->GetState() != kpsHotTracked)
            return;
        break;
    case watAlways:
        break;
    }
    holder->Value =
        WheelValue(holder->Value, holder->Step, holder->WheelSpeedMultiplier, holder->Inverted, delta);
}

// Works on the holder last pressed, or its substitute. Answers whether the key is one of the four
// handled here, which is true even when no holder was pressed yet and nothing changes.
bool TKnob::KeyChangesValue(WORD key)
{
    if (key != VK_PRIOR && key != VK_NEXT && key != VK_HOME && key != VK_END)
        return false;
    TKnobParamValueHolder* holder = lastPressed_;
    if (holder && holder->GetSubstParamID() != kpiNone)
        holder = Holder(holder->GetSubstParamID());
    if (!holder)
        return true;
    // GetKeyState is negative while the key is down. VK_CONTROL covers both sides, so the right
    // Ctrl key sets both arguments.
    const double step = KeyStep(holder->Step, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_RCONTROL) < 0);
    const double value = holder->Value;
    switch (key) {
    case VK_PRIOR:
        holder->Value = value + step;
        break;
    case VK_NEXT:
        holder->Value = value - step;
        break;
    case VK_HOME:
        holder->Value = HomeValue(value, holder->Min, holder->Max, holder->Inverted);
        break;
    default:
        holder->Value = EndValue(value, holder->Min, holder->Max, holder->Inverted);
        break;
    }
    return true;
}

// Key presses and releases are handled here without the inherited method; other key messages go on
// to it. The value changes before the event fires, so an OnKeyDown handler already reads the new
// one.
void TKnob::KeyMessage(TMessage& message)
{
    if (message.Msg != WM_KEYDOWN && message.Msg != WM_KEYUP) {
        TCustomPanel::KeyMessage(message);
        return;
    }
    WORD key = WORD(message.WParam);
    const bool down = message.Msg == WM_KEYDOWN;
    if (down && KeyChangesValue(key))
        message.Result = 1;
    else
        message.Result = 0;
    TMouseButton button = mbLeft;
    TShiftState shift;
    vShiftStateToVCL(vShiftStateNow(), button, shift);
    const TKeyEvent& event = down ? OnKeyDown : OnKeyUp;
    if (event)
        event(this, key, shift);
    if (down)
        Sleep(1);
}

void Knob::Register()
{
    RegisterComponents("Kelm", {"TKnob", "TVButton"});
}

// The tables are static, built on the first call and shared by all knobs. The name arrays must
// follow the numeric order of their enumerations, and the defaults should match what the
// constructor sets, such as the size of 32 and the brush colour.
const TPublishedTable& TKnob::ClassPublished()
{
    using P = TPublish<TKnob>;
    static const char* const kindNames[] = {"knbtpeKnob", "knbtpeCheckBox", "knbtpeSlider"};
    static const char* const orientationNames[] = {"orAuto", "orVertical", "orHorizontal"};
    static const char* const paramNames[] = {"kpiNone", "kpiKnobVal", "kpiTrackVal"};
    static const TPublishedProp props[] = {
        P::Int<&TControl::GetWidth, &TControl::SetWidth>("Width").Default(32),
        P::Int<&TControl::GetHeight, &TControl::SetHeight>("Height").Default(32),
        P::Bool<&TKnob::GetAutoSize, &TKnob::SetAutoSize>("AutoSize").Default(false),
        P::Enum<&TKnob::GetKind, &TKnob::SetKind>("Kind", kindNames).Default(knbtpeKnob),
        P::Ref<&TKnob::GetKnobImages>("KnobImages"),
        P::Ref<&TKnob::GetKnobImagesPressed>("KnobImagesPressed"),
        P::Ref<&TKnob::GetKnobImagesHotTracked>("KnobImagesHotTracked"),
        P::Enum<&TKnob::GetKnobImagesOrientation, &TKnob::SetKnobImagesOrientation>("KnobImagesOrientation",
                                                                                    orientationNames)
            .Default(orAuto),
        P::Int<&TKnob::GetForcedKnobCount, &TKnob::SetForcedKnobCount>("ForcedKnobCount").Default(0),
        P::Ref<&TKnob::GetTrackImage>("TrackImage"),
        P::Bool<&TKnob::GetDualTrackImage, &TKnob::SetDualTrackImage>("DualTrackImage").Default(false),
        P::Enum<&TKnob::GetTrackOrientation, &TKnob::SetTrackOrientation>("TrackOrientation",
                                                                          orientationNames)
            .Default(orAuto),
        P::Ref<&TKnob::GetMuteUpdrawImage>("MuteUpdrawImage"),
        P::Ref<&TKnob::GetDisableUpdrawImage>("DisableUpdrawImage"),
        P::Int<&TKnob::GetBkColor, &TKnob::SetBkColor>("BkColor").Idents(ColorIdents()).Default(0),
        P::Enum<&TKnob::GetDefaultParamForMouseWheel, &TKnob::SetDefaultParamForMouseWheel>(
            "DefaultParamForMouseWheel", paramNames)
            .Default(kpiNone),
        P::Bool<&TKnob::GetNeedHindWindow, &TKnob::SetNeedHindWindow>("NeedHindWindow").Default(true),
        P::Bool<&TKnob::GetNeedFocusRect, &TKnob::SetNeedFocusRect>("NeedFocusRect").Default(true),
        P::Bool<&TKnob::GetAutoHint, &TKnob::SetAutoHint>("AutoHint").Default(true),
        P::Object<&TKnob::GetPen>("Pen", PenPublished<clBlack>()),
        P::Object<&TKnob::GetBrush>("Brush", BrushPublished<TColor(0xF0C20D)>()),
        P::Object<&TKnob::GetKnobVal>("KnobVal", TKnobParamValueHolder::ClassPublished()),
        P::Object<&TKnob::GetTrackVal>("TrackVal", TKnobParamValueHolder::ClassPublished()),
    };
    static const TPublishedTable table{"TKnob", &TCustomPanel::ClassPublished, props};
    return table;
}
