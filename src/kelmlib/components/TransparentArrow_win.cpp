/*
 * Draws an arrow between two draggable ends in a window cut to the arrow's own outline, so the
 * parent shows through around it. Callers speak in the parent's coordinates, while start_ and end_
 * are kept relative to the control. Changes of geometry go through PlaceArrow, which moves the
 * window, and UpdateTransparency, which cuts the regions that Paint then fills. Pointer messages
 * run from Press through MouseMove to Release, where Placer accepts or refuses the drop. The
 * dropped end turns green or red, and repeated calls of DoTick fade that colour and let the
 * activity bar decay.
 */
#include "kelmlib/components/TransparentArrow_win.h"

#include "classlib/win/Published.h"
#include "classlib/win/ScreenCursors.h"
#include "kelmlib/components/Vcldesktop_win.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

// TColor keeps red in the lowest byte, so 0x0000FF is red and not blue. DoPlaceEnd gives the first
// of these to an accepted end and the second to a refused one.
constexpr TColor handleGreen = TColor(0x00FF00); // RGB 0, 255, 0
constexpr TColor handleRed = TColor(0x0000FF);   // RGB 255, 0, 0

TPoint PointOf(LPARAM lParam)
{
    // The words are read as signed because a captured mouse can be left of or above the window:
    // 0xFFFB has to arrive as -5, not as 65531.
    return TPoint(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
}

int NotNegative(int value)
{
    return std::max(value, 0);
}

// The point of the parent as one of the control's own, held to the 32-bit range.
int32_t Relative(int value, int origin)
{
    // The subtraction is done in 64 bits because two ints far apart, such as INT_MAX and -1,
    // differ by more than an int can hold. In the plain case, 120 in a parent with the control at
    // 100 gives 20.
    const int64_t v = int64_t(value) - origin;
    return int32_t(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Runs the drawing with the device context's clipping narrowed to the region, then puts the clipping
// back as it was.
template <class Drawing>
void ClippedTo(HDC dc, HRGN region, Drawing&& drawing)
{
    HRGN saved = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when the context has a clip region. For 0 (none) or -1 (failure)
    // the restore below selects null, which removes the clipping altogether.
    const int had = saved ? GetClipRgn(dc, saved) : 0;
    ExtSelectClipRgn(dc, region, RGN_AND);
    drawing();
    SelectClipRgn(dc, had == 1 ? saved : nullptr);
    if (saved)
        DeleteObject(saved);
}

// The region with the rectangles that touch within a band joined into one. Wine's polygon regions
// can hold such pairs, and its SetWindowRgn refuses a region that does (ERROR_INVALID_PARAMETER);
// the caller owns the result (null when the region could not be read).
HRGN JoinedRegion(HRGN region)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    if (size < sizeof(RGNDATAHEADER))
        return nullptr;
    std::vector<unsigned char> buffer(size);
    auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
    if (GetRegionData(region, size, data) != size)
        return nullptr;
    // The count is also bounded by what fits in the buffer, so the loop stays inside it whatever
    // the header says.
    const DWORD count = std::min<DWORD>(data->rdh.nCount, (size - sizeof(RGNDATAHEADER)) / sizeof(RECT));
    RECT* rects = reinterpret_cast<RECT*>(data->Buffer);
    DWORD kept = 0;
    // Compacts the array in place; kept never passes i, so no rectangle is overwritten before it
    // is read. For example (0,0,5,2) followed by (5,0,9,2) becomes (0,0,9,2), while (6,0,9,2)
    // would stay apart because 5 < 6. Only the last kept rectangle is compared, so neighbours have
    // to follow each other in the list.
    for (DWORD i = 0; i < count; ++i) {
        const RECT r = rects[i];
        if (kept > 0) {
            RECT& last = rects[kept - 1];
            if (last.top == r.top && last.bottom == r.bottom && last.right >= r.left) {
                last.right = std::max(last.right, r.right);
                continue;
            }
        }
        rects[kept++] = r;
    }
    // The header must agree with the shortened list before ExtCreateRegion reads it.
    data->rdh.nCount = kept;
    data->rdh.nRgnSize = kept * DWORD(sizeof(RECT));
    return ExtCreateRegion(nullptr, DWORD(sizeof(RGNDATAHEADER) + kept * sizeof(RECT)), data);
}

} // namespace

// Colours are set and the ramps built before the OnChange handlers are attached, so construction
// does not call Invalidate through PenOrBrushChanged. The colours here are repeated as defaults in
// ClassPublished, and the two places have to be changed together.
TTransparentArrow::TTransparentArrow(TComponent* owner) : TCustomPanel(owner)
{
    for (auto& pen : pens_)
        pen = std::make_unique<TPen>();
    for (auto& brush : brushes_)
        brush = std::make_unique<TBrush>();
    brushes_[0]->Color = clSilver;
    brushes_[1]->Color = handleGreen;
    brushes_[2]->Color = handleRed;
    pens_[3]->Color = clWhite;
    pens_[4]->Color = TColor(0x00FFFF); // RGB 255, 255, 0
    RebuildRamps();
    for (auto& pen : pens_)
        pen->OnChange = [this] { PenOrBrushChanged(); };
    for (auto& brush : brushes_)
        brush->OnChange = [this] { PenOrBrushChanged(); };
    start_ = {5, 5};
    end_ = {25, 25};
}

TTransparentArrow::~TTransparentArrow()
{
    // A drag's cursor never outlives it.
    if (dragging_)
        SetScreenCursor(crDefault);
    DeleteRgnObject();
    // The handlers capture this, so they are detached before the members go.
    for (auto& pen : pens_)
        pen->OnChange = nullptr;
    for (auto& brush : brushes_)
        brush->OnChange = nullptr;
}

// --- properties ----------------------------------------------------------------------------------

void TTransparentArrow::SetX1(const int& value)
{
    // The value is in the parent's coordinates and is made relative to where the control stands
    // now. The refresh may then move the control and rewrite both points, so the offset has to be
    // worked out afresh on each call.
    start_.x = Relative(value, GetLeft());
    RefreshAndRedraw();
}

void TTransparentArrow::SetY1(const int& value)
{
    start_.y = Relative(value, GetTop());
    RefreshAndRedraw();
}

void TTransparentArrow::SetX2(const int& value)
{
    end_.x = Relative(value, GetLeft());
    RefreshAndRedraw();
}

void TTransparentArrow::SetY2(const int& value)
{
    end_.y = Relative(value, GetTop());
    RefreshAndRedraw();
}

void TTransparentArrow::SetArrowWidth(const int& value)
{
    arrowWidth_ = NotNegative(value);
    RefreshAndRedraw();
}

void TTransparentArrow::SetArrowLineWidth(const int& value)
{
    arrowLineWidth_ = NotNegative(value);
    RefreshAndRedraw();
}

void TTransparentArrow::SetInternalLineWidth(const int& value)
{
    internalLineWidth_ = NotNegative(value);
    // The inner line is drawn within the body and does not change the outline, so a repaint is
    // enough and the window stays where it is.
    Invalidate();
}

void TTransparentArrow::SetInternalLineFocusedWidth(const int& value)
{
    // Kept as given, even when negative: Paint draws no inner line for a width of zero or less.
    internalLineFocusedWidth_ = value;
    Invalidate();
}

void TTransparentArrow::Relink(TImage*& field, TImage* value)
{
    // The field is changed first, so the test below looks only at the remaining uses. An image set
    // both as centre and as muted centre keeps its notification until the last field lets go of
    // it.
    TImage* old = std::exchange(field, value);
    if (old && old != pointImages_ && old != centerImage_ && old != centerImageMuted_)
        RemoveFreeNotification(old);
    if (value)
        FreeNotification(value);
}

void TTransparentArrow::Relink(TPopupMenu*& field, TPopupMenu* value)
{
    TPopupMenu* old = std::exchange(field, value);
    // The control's own popup menu counts as a use too, since dropping its notification here would
    // leave that property without word of the menu's removal.
    if (old && old != popupMenus_[0] && old != popupMenus_[1] && old != GetPopupMenu())
        RemoveFreeNotification(old);
    if (value)
        FreeNotification(value);
}

void TTransparentArrow::SetPointImages(TImage* const& value)
{
    Relink(pointImages_, value);
    // The colour fade works on the brushes, which an image strip does not use, so it runs only
    // while no images are set. Notification restores it when the images are removed.
    fades_.animated = value == nullptr;
    Invalidate();
}

void TTransparentArrow::SetCenterImage(TImage* const& value)
{
    Relink(centerImage_, value);
    RegionsOutOfDate();
}

void TTransparentArrow::SetCenterImageMuted(TImage* const& value)
{
    Relink(centerImageMuted_, value);
    RegionsOutOfDate();
}

void TTransparentArrow::SetNeedCenter(const bool& value)
{
    needCenter_ = value;
    RegionsOutOfDate();
}

void TTransparentArrow::SetMuted(const bool& value)
{
    muted_ = value;
    RegionsOutOfDate();
}

// Stores the level without painting; the bar is drawn by the next DoTick or Paint. A level above 1
// also sets ActivityMark, and a later lower level does not clear it here.
void TTransparentArrow::SetActivityLevel(const float& value)
{
    activityLevel_ = value;
    if (value > 1)
        ActivityMark = true;
}

TImage* TTransparentArrow::ShownCenterImage() const
{
    if (!needCenter_)
        return nullptr;
    // There is no falling back from one image to the other: a muted control without a muted image
    // shows no centre, and its window is cut without one.
    return muted_ ? centerImageMuted_ : centerImage_;
}

vArrowCenter TTransparentArrow::CenterSize() const
{
    TImage* image = ShownCenterImage();
    if (!image)
        return {};
    return {true, image->Picture->Width, image->Picture->Height};
}

TRect TTransparentArrow::CenterRectangle() const
{
    const vArrowCenter center = CenterSize();
    if (!center.present)
        return TRect();
    // The rectangle is worked out anew from both ends on each call, so painting, hit testing and
    // the window region agree as long as they all ask here.
    const vArrowRect r = CenterRect(start_, end_, center.width, center.height);
    return TRect(r.left, r.top, r.right, r.bottom);
}

void TTransparentArrow::RegionsOutOfDate()
{
    regionsCurrent_ = false;
    // The centre image may reach beyond the window as it stands: the window follows it.
    RefreshAndRedraw();
}

// --- pens, brushes and colour ramps -------------------------------------------------------------

void TTransparentArrow::PenOrBrushChanged()
{
    // Fading sets brush colours itself. Without this check each step would be taken for a new base
    // colour and the ramp rebuilt from it, so the fade would lose the colour it has to return to.
    if (inAnimationStep_)
        return;
    RebuildRamps();
    Invalidate();
}

// Ramp i belongs to brush i + 1; brush 0 fills the body and has none. Step 0 holds the brush
// colour exactly as it was set, even if that is a system colour, while the other steps come from
// its RGB value. Step 0 therefore also serves as the key that tells whether the ramp is still
// current.
void TTransparentArrow::RebuildRamps()
{
    for (int i = 0; i < 2; ++i) {
        const TColor colour = brushes_[size_t(i + 1)]->Color;
        if (uint32_t(colour) == ramps_[size_t(i)][0])
            continue;
        ramps_[size_t(i)] = MakeColorRamp(uint32_t(ColorToRGB(colour)));
        ramps_[size_t(i)][0] = uint32_t(colour);
    }
}

void TTransparentArrow::ShowRampSteps()
{
    inAnimationStep_ = true;
    brushes_[1]->Color = TColor(ramps_[0][size_t(fades_.steps[0])]);
    brushes_[2]->Color = TColor(ramps_[1][size_t(fades_.steps[1])]);
    inAnimationStep_ = false;
}

// Puts the chosen ends on the last step of their ramps, the far end from their own colour. The
// flag keeps these assignments from rebuilding the ramps through OnChange.
void TTransparentArrow::PrepareTargetColors(bool start, bool end, bool animate)
{
    fades_.Prepare(start, end, animate);
    inAnimationStep_ = true;
    if (start)
        brushes_[1]->Color = TColor(ramps_[0][arrowRampSteps - 1]);
    if (end)
        brushes_[2]->Color = TColor(ramps_[1][arrowRampSteps - 1]);
    inAnimationStep_ = false;
}

void TTransparentArrow::DoColorTargeting()
{
    fades_.Advance();
    ShowRampSteps();
}

// One step of the animation, meant to be called repeatedly. It paints directly instead of
// invalidating, so only the parts that changed are redrawn.
void TTransparentArrow::DoTick()
{
    if (fades_.animated) {
        // The handles still fading before this step: the last step brings the colour itself.
        const bool start = fades_.steps[0] != 0;
        const bool end = fades_.steps[1] != 0;
        DoColorTargeting();
        if (start)
            PaintStartPoint();
        if (end)
            PaintEndPoint();
    }
    if (activityLevel_ > 0) {
        // The bar is redrawn even when this step brings the level down to zero, so that the last
        // state shown is the empty one.
        activityLevel_ = DecayActivity(activityLevel_);
        UpdateActivity();
    }
}

// --- placing and regions ------------------------------------------------------------------------

void TTransparentArrow::SetPos(int ax1, int ay1, int ax2, int ay2)
{
    if (TWinControl* parent = GetParent()) {
        const TRect client = parent->GetClientRect();
        // Both ends are held within the parent's client area: with a client width of 300, an x of
        // 340 becomes 300. The inner max keeps the upper bound from falling below the lower one,
        // which std::clamp requires.
        ax1 = std::clamp(ax1, 0, std::max(client.Width(), 0));
        ax2 = std::clamp(ax2, 0, std::max(client.Width(), 0));
        ay1 = std::clamp(ay1, 0, std::max(client.Height(), 0));
        ay2 = std::clamp(ay2, 0, std::max(client.Height(), 0));
    }
    start_ = {Relative(ax1, GetLeft()), Relative(ay1, GetTop())};
    end_ = {Relative(ax2, GetLeft()), Relative(ay2, GetTop())};
    PlaceArrow(start_.x, start_.y, end_.x, end_.y);
}

// Takes both ends in the control's present coordinates. When PlaceArrowShape refuses them, nothing
// changes, neither the points nor the window.
void TTransparentArrow::PlaceArrow(int ax1, int ay1, int ax2, int ay2)
{
    vArrowPlacement p;
    if (!PlaceArrowShape({ax1, ay1}, {ax2, ay2}, arrowWidth_, arrowLineWidth_, CenterSize(), p))
        return;
    placed_ = p;
    // The box is measured from the old corner, but the new points belong to the window as it will
    // stand, so they are replaced together with the move. With the control at 100 and a box
    // starting at -3, the window goes to 97.
    start_ = p.start;
    end_ = p.end;
    regionsCurrent_ = false;
    const int left = int(std::clamp<int64_t>(int64_t(GetLeft()) + p.box.left, INT32_MIN, INT32_MAX));
    const int top = int(std::clamp<int64_t>(int64_t(GetTop()) + p.box.top, INT32_MIN, INT32_MAX));
    // Resizing sends WM_SIZE before the call returns; the flag keeps WndProc from answering it
    // with another placement at design time.
    placing_ = true;
    if (!HandleAllocated()) {
        SetBounds(left, top, p.Width(), p.Height());
    } else if (DeferHandle) {
        // DeferWindowPos may return a different handle, or null on failure, so the result replaces
        // the old one. The move itself takes place when the owner of the batch ends it.
        DeferHandle = DeferWindowPos(DeferHandle, Handle, nullptr, left, top, p.Width(), p.Height(),
                                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    } else {
        SetWindowPos(Handle, nullptr, left, top, p.Width(), p.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
    }
    placing_ = false;
    // The window is shaped at once (a paint would only come where the old shape and the new meet),
    // and what the old shape covered is shown again.
    if (HandleAllocated())
        UpdateTransparency(true);
}

void TTransparentArrow::RefreshAndRedraw()
{
    PlaceArrow(start_.x, start_.y, end_.x, end_.y);
    if (HandleAllocated()) {
        // PlaceArrow cuts the regions itself when it succeeds. This covers a refused placement,
        // where a change of the centre image or of muting has still made them stale.
        if (!regionsCurrent_)
            UpdateTransparency(false);
        Repaint();
    }
}

// Frees the two regions the control keeps for painting; the window region is not among them, as it
// belongs to the system. Clearing the fields lets this be called again without deleting a region
// twice.
void TTransparentArrow::DeleteRgnObject()
{
    if (handlesRgn_)
        DeleteObject(handlesRgn_);
    if (arrowOnlyRgn_)
        DeleteObject(arrowOnlyRgn_);
    handlesRgn_ = nullptr;
    arrowOnlyRgn_ = nullptr;
}

// Builds three regions in the control's coordinates: the handles with the centre image, the arrow
// body without them, and the union of all as the window's shape. With redraw true the system
// repaints the window after reshaping it.
void TTransparentArrow::UpdateTransparency(bool redraw)
{
    DeleteRgnObject();
    // CombineRgn needs an existing region as its destination, so the results start out as empty
    // ones.
    HRGN handles = CreateRectRgn(0, 0, 0, 0);
    for (const vArrowPt& point : {start_, end_}) {
        const vArrowRect r = HandleRect(point);
        HRGN square = CreateRectRgn(r.left, r.top, r.right, r.bottom);
        CombineRgn(handles, handles, square, RGN_OR);
        DeleteObject(square);
    }
    const TRect center = CenterRectangle();
    if (center.Width() > 0 && center.Height() > 0) {
        HRGN image = CreateRectRgn(center.left, center.top, center.right, center.bottom);
        CombineRgn(handles, handles, image, RGN_OR);
        DeleteObject(image);
    }
    // The outline is shifted by arrowShift, the same offset that MouseMove takes off the pointer
    // when it moves an end.
    POINT outline[arrowPointCount];
    for (int i = 0; i < arrowPointCount; ++i)
        outline[i] = {placed_.wide[size_t(i)].x + arrowShift, placed_.wide[size_t(i)].y + arrowShift};
    HRGN arrow = CreatePolygonRgn(outline, arrowPointCount, WINDING);
    if (!arrow)
        arrow = CreateRectRgn(0, 0, 0, 0);
    arrowOnlyRgn_ = CreateRectRgn(0, 0, 0, 0);
    // The body leaves out the handles and the image, so filling it does not paint over them and
    // they do not flicker.
    CombineRgn(arrowOnlyRgn_, arrow, handles, RGN_DIFF);
    HRGN united = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(united, arrow, handles, RGN_OR);
    DeleteObject(arrow);
    HRGN window = JoinedRegion(united);
    DeleteObject(united);
    // A null region would take the shape off and show the whole rectangle; an empty one hides the
    // window instead.
    if (!window)
        window = CreateRectRgn(0, 0, 0, 0);
    handlesRgn_ = handles;
    // The system owns the window region once it has taken it.
    if (!HandleAllocated() || !SetWindowRgn(Handle, window, redraw))
        DeleteObject(window);
    regionsCurrent_ = true;
}

// --- painting -----------------------------------------------------------------------------------

void TTransparentArrow::Draw(const std::function<void()>& drawing)
{
    if (Canvas->Handle) {
        drawing();
        return;
    }
    if (!HandleAllocated())
        return;
    HWND window = Handle;
    HDC dc = GetDC(window);
    if (!dc)
        return;
    Canvas->Handle = dc;
    drawing();
    Canvas->Handle = nullptr;
    ReleaseDC(window, dc);
}

void TTransparentArrow::Paint()
{
    if (!regionsCurrent_) {
        UpdateTransparency(false);
        // The parent shows again where the old shape was.
        if (TWinControl* parent = GetParent(); parent && parent->HandleAllocated()) {
            const TRect bounds = GetBoundsRect();
            InvalidateRect(parent->Handle, &bounds, TRUE);
        }
    }
    HDC dc = Canvas->Handle;
    FillRgn(dc, arrowOnlyRgn_, brushes_[0]->Handle);
    const int width = hot_ ? internalLineFocusedWidth_ : internalLineWidth_;
    if (width > 0) {
        ClippedTo(dc, arrowOnlyRgn_, [&] {
            // Style and width are changed on the canvas's pen after Assign, which would overwrite
            // them. The pen in pens_ keeps its own values and raises no change.
            Canvas->Pen->Assign(pens_[0].get());
            Canvas->Pen->Style = psSolid;
            Canvas->Pen->Width = width;
            const int d = arrowHandleHalfSize - 1;
            Canvas->MoveTo(start_.x + d, start_.y + d);
            Canvas->LineTo(end_.x + d, end_.y + d);
        });
    }
    PaintCenterPoint();
    PaintEnds();
}

void TTransparentArrow::PaintCenterPoint()
{
    TImage* image = ShownCenterImage();
    if (!image || !image->Picture->Graphic)
        return;
    const TRect r = CenterRectangle();
    Draw([&] { Canvas->Draw(r.left, r.top, image->Picture->Graphic); });
    // Drawing the image has just covered the bar, so the bar is put back on top of it.
    if (activityLevel_ > 0)
        UpdateActivity();
}

void TTransparentArrow::UpdateActivity()
{
    if (!ShownCenterImage())
        return;
    const TRect r = CenterRectangle();
    const vActivityBar bar =
        ActivityBarOf({r.left, r.top, r.right, r.bottom}, pens_[5]->Width, activityLevel_);
    // The passive pen draws the upper part down to the level and the activity pen the part below
    // it, over the centre image. The mark is a short stroke at markTop; LineTo leaves out its end
    // point, so a pen one pixel wide covers two rows.
    Draw([&] {
        if (bar.passive) {
            Canvas->Pen->Assign(pens_[5].get());
            Canvas->MoveTo(bar.x, bar.top);
            Canvas->LineTo(bar.x, bar.level);
        }
        if (bar.active) {
            Canvas->Pen->Assign(pens_[4].get());
            Canvas->MoveTo(bar.x, bar.level + 1);
            Canvas->LineTo(bar.x, bar.bottom);
        }
        if (ActivityMark) {
            Canvas->Pen->Assign(pens_[4].get());
            Canvas->MoveTo(bar.x, bar.markTop);
            Canvas->LineTo(bar.x, bar.markTop + 2);
        }
    });
}

// Draws end 0 or 1, from the image strip if that is a bitmap and otherwise as a rectangle with
// brush and pen end + 1. The hovered look follows focusedPoint_, so callers change that field
// before painting.
void TTransparentArrow::PaintHandle(int end)
{
    const vArrowRect r = HandleRect(EndPoint(end));
    const bool hovered = focusedPoint_ == end;
    TGraphic* strip = pointImages_ ? static_cast<TGraphic*>(pointImages_->Picture->Graphic) : nullptr;
    if (auto* bitmap = dynamic_cast<TBitmap*>(strip)) {
        const bool variant = end == 0 ? StartPointVariant : EndPointVariant;
        // The strip holds four cells of 8 pixels: plain at 0, variant at 8, hovered at 16, hovered
        // variant at 24.
        const int cell = (variant ? 8 : 0) + (hovered ? 16 : 0);
        Draw([&] {
            Canvas->CopyRect(TRect(r.left, r.top, r.left + 8, r.top + 8), bitmap->Canvas,
                             TRect(cell, 0, cell + 8, 8));
        });
        return;
    }
    Draw([&] {
        Canvas->Brush->Assign(brushes_[size_t(end + 1)].get());
        Canvas->Pen->Assign(hovered ? pens_[3].get() : pens_[size_t(end + 1)].get());
        Canvas->Rectangle(r.left, r.top, r.right, r.bottom);
    });
}

void TTransparentArrow::PaintStartPoint()
{
    PaintHandle(0);
}

void TTransparentArrow::PaintEndPoint()
{
    PaintHandle(1);
}

void TTransparentArrow::PaintEnds()
{
    PaintStartPoint();
    PaintEndPoint();
}

// --- pointer ------------------------------------------------------------------------------------

void TTransparentArrow::SetHotFocused(bool hot)
{
    if (hot_ == hot)
        return;
    hot_ = hot;
    if (OnSetFocus)
        OnSetFocus(this, hot);
    Invalidate();
}

// Asks Placer about a point in the parent's coordinates while the drag is still going on. Only the
// cursor depends on the answer; the adjusted point in ox and oy is not used. Without a Placer the
// ordinary cursor is shown.
void TTransparentArrow::DoCheckThrowPoint(int x, int y)
{
    int ox = x, oy = y;
    const bool accepted = Placer && Placer->Place(this, x, y, ox, oy, true);
    SetScreenCursor(accepted ? GetDragCursor() : GetCursor());
}

void TTransparentArrow::DoPlaceEnd(int x, int y, int end)
{
    end = end == 0 ? 0 : 1;
    SetScreenCursor(crDefault); // the control's own cursor again
    int ox = x, oy = y;
    const bool accepted = Placer && Placer->Place(this, x, y, ox, oy, false);
    // An accepted end goes to the point Placer returned, which may differ from the drop point. A
    // refused end stays where the drag left it and turns red.
    if (accepted)
        EndPoint(end) = {Relative(ox, GetLeft()), Relative(oy, GetTop())};
    // The colour is set before the fade is prepared, because its OnChange rebuilds the ramp whose
    // last step is shown next.
    brushes_[size_t(end + 1)]->Color = accepted ? handleGreen : handleRed;
    PrepareTargetColors(end == 0, end == 1, true);
    RefreshAndRedraw();
}

void TTransparentArrow::MouseMove(TShiftState, int x, int y)
{
    TWinControl* parent = GetParent();
    const TPoint inParent(GetLeft() + x, GetTop() + y);
    const TRect client = parent ? parent->GetClientRect() : TRect();
    const bool inside = parent && PtInRect(&client, inParent);
    if (dragging_) {
        // Beyond the parent's client area the move is ignored, so the dragged end waits at its
        // last place inside.
        if (!inside)
            return;
        EndPoint(dragEnd_) = {x - arrowShift, y - arrowShift};
        // The parent's coordinates were taken before the refresh below, which may move the control
        // and make x and y refer to another corner.
        DoCheckThrowPoint(inParent.x - arrowShift, inParent.y - arrowShift);
        RefreshAndRedraw();
        return;
    }
    SetHotFocused(inside && regionsCurrent_);
    const int under = HandleAt(start_, end_, x, y);
    if (under == focusedPoint_)
        return;
    // Only the handle left and the handle entered are repainted, after focusedPoint_ has changed,
    // so each is drawn in its new state.
    const int old = std::exchange(focusedPoint_, under);
    if (old >= 0)
        PaintHandle(old);
    if (under >= 0)
        PaintHandle(under);
}

// The part hit comes from focusedPoint_, as the last mouse move left it, and clickedPart_ is set
// before OnMouseDown so that its handler can read it. Then the right button opens the menu of that
// part, and the left button on a handle starts a drag.
void TTransparentArrow::Press(const TMessage& message, TMouseButton button)
{
    const TPoint at = PointOf(message.LParam);
    if (focusedPoint_ == 0) {
        clickedPart_ = apStartHandle;
    } else if (focusedPoint_ == 1) {
        clickedPart_ = apEndHandle;
    } else {
        const TRect center = CenterRectangle();
        clickedPart_ = ShownCenterImage() && PtInRect(&center, at) ? apCenter : apBody;
    }
    vShiftState keys;
    keys.Include(button == mbLeft ? vssLeftButton : button == mbRight ? vssRightButton : vssMiddleButton);
    if (message.WParam & MK_SHIFT)
        keys.Include(vssShift);
    if (message.WParam & MK_CONTROL)
        keys.Include(vssCtrl);
    // The mouse message carries Shift and Ctrl but not Alt, so Alt is asked of the keyboard state.
    if (GetKeyState(VK_MENU) < 0)
        keys.Include(vssAlt);
    TMouseButton pressed = button;
    TShiftState shift;
    vShiftStateToVCL(keys, pressed, shift);
    if (OnMouseDown)
        OnMouseDown(this, pressed, shift, at.x, at.y);

    if (button == mbRight) {
        StopDragging();
        PopupAtMousePos(focusedPoint_ == 0   ? popupMenus_[0]
                        : focusedPoint_ == 1 ? popupMenus_[1]
                                             : GetPopupMenu());
        return;
    }
    if (button == mbLeft && focusedPoint_ >= 0 && HandleAllocated()) {
        dragging_ = true;
        dragEnd_ = focusedPoint_;
        // The window that held the mouse is remembered, so that StopDragging can give the capture
        // back to it.
        previousCapture_ = GetCapture();
        SetCapture(Handle);
    }
}

void TTransparentArrow::StopDragging()
{
    // A drag's cursor never outlives it.
    if (dragging_)
        SetScreenCursor(crDefault);
    if (HandleAllocated() && GetCapture() == Handle) {
        // Giving up the capture sends WM_CAPTURECHANGED to this window before the call returns;
        // the flag keeps MouseMessage from taking it for an interruption. The former holder may
        // have been destroyed during the drag, hence IsWindow.
        givingCaptureBack_ = true;
        if (previousCapture_ && previousCapture_ != Handle && IsWindow(previousCapture_))
            SetCapture(previousCapture_);
        else
            ReleaseCapture();
        givingCaptureBack_ = false;
    }
    previousCapture_ = nullptr;
    dragging_ = false;
}

void TTransparentArrow::Release(const TMessage& message)
{
    const TPoint at = PointOf(message.LParam);
    // Whether a drag was running is read before StopDragging clears it, and the cursor and capture
    // are back in order before Placer is called. Without a Placer the end stays where the drag
    // left it.
    const bool dropped = dragging_;
    const int end = dragEnd_;
    StopDragging();
    if (dropped && Placer)
        DoPlaceEnd(GetLeft() + at.x - arrowShift, GetTop() + at.y - arrowShift, end);
}

void TTransparentArrow::MouseMessage(TMessage& message)
{
    switch (message.Msg) {
    case WM_LBUTTONDOWN:
        Press(message, mbLeft);
        break;
    case WM_RBUTTONDOWN:
        Press(message, mbRight);
        break;
    case WM_MBUTTONDOWN:
        Press(message, mbMiddle);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        Release(message);
        break;
    // The second press of a double click is swallowed, so it neither starts a drag nor opens a
    // menu.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        break;
    case WM_CAPTURECHANGED:
        // Another window took the mouse in the middle of a drag: the drag ends where it is.
        if (dragging_ && !givingCaptureBack_) {
            dragging_ = false;
            previousCapture_ = nullptr;
            SetScreenCursor(crDefault);
        }
        TCustomPanel::MouseMessage(message);
        return;
    default:
        TCustomPanel::MouseMessage(message);
        return;
    }
    message.Result = 0;
}

void TTransparentArrow::ComponentMessage(TMessage& message)
{
    if (message.Msg == CM_MOUSELEAVE) {
        if (focusedPoint_ >= 0) {
            // The field is cleared first, so the handle is painted without its hovered look.
            const int old = std::exchange(focusedPoint_, -1);
            PaintHandle(old);
        }
        SetHotFocused(false);
    }
    TCustomPanel::ComponentMessage(message);
}

// --- messages and the component's life ----------------------------------------------------------

void TTransparentArrow::WndProc(TMessage& message)
{
    if (message.Msg == WM_ERASEBKGND) {
        // The background is left alone; Paint fills the shaped window itself, and erasing first
        // would make it flicker.
        message.Result = 0;
        return;
    }
    // When the control is resized in the designer, the arrow is stretched from the upper left
    // corner to the lower right, half a handle in from the edges. Sizes set by PlaceArrow itself
    // are passed over through placing_.
    if (message.Msg == WM_SIZE && !placing_ && ComponentState.Contains(csDesigning)) {
        const int width = int16_t(LOWORD(message.LParam));
        const int height = int16_t(HIWORD(message.LParam));
        TCustomPanel::WndProc(message);
        PlaceArrow(arrowHandleHalfSize, arrowHandleHalfSize, width - arrowHandleHalfSize,
                   height - arrowHandleHalfSize);
        return;
    }
    TCustomPanel::WndProc(message);
}

void TTransparentArrow::Loaded()
{
    TCustomPanel::Loaded();
    SetColor(clNone);
    // Loading may have brought other brush colours, so the ramps are checked against them once
    // more.
    RebuildRamps();
}

void TTransparentArrow::SetParent(TWinControl* const& parent)
{
    TCustomPanel::SetParent(parent);
    if (!parent)
        return;
    SetColor(clNone);
    RebuildRamps();
}

void TTransparentArrow::Notification(TComponent* component, TOperation operation)
{
    TCustomPanel::Notification(component, operation);
    if (operation != opRemove || !component)
        return;
    if (component == pointImages_) {
        pointImages_ = nullptr;
        fades_.animated = true;
        Invalidate();
    }
    // One image may stand in both fields, so each is tested on its own and neither is left
    // pointing at the removed component.
    if (component == centerImage_ || component == centerImageMuted_) {
        if (component == centerImage_)
            centerImage_ = nullptr;
        if (component == centerImageMuted_)
            centerImageMuted_ = nullptr;
        // Painted at the next chance, not now: the components around may be going too.
        regionsCurrent_ = false;
        Invalidate();
    }
    for (TPopupMenu*& menu : popupMenus_)
        if (component == menu)
            menu = nullptr;
}

// --- published properties -----------------------------------------------------------------------

const TPublishedTable& TTransparentArrow::ClassPublished()
{
    using A = TTransparentArrow;
    using P = TPublish<A>;
    // The defaults given here repeat the colours set in the constructor: silver, green and red for
    // the brushes, white and yellow for the focus and activity pens. Change them in both places.
    static const TPublishedProp props[] = {
        P::Int<&A::GetX1, &A::SetX1>("x1"),
        P::Int<&A::GetY1, &A::SetY1>("y1"),
        P::Int<&A::GetX2, &A::SetX2>("x2"),
        P::Int<&A::GetY2, &A::SetY2>("y2"),
        P::Int<&A::GetArrowWidth, &A::SetArrowWidth>("arrowWidth").Default(8),
        P::Int<&A::GetArrowLineWidth, &A::SetArrowLineWidth>("arrowLineWidth").Default(2),
        P::Int<&A::GetInternalLineWidth, &A::SetInternalLineWidth>("InternalLineWidth").Default(2),
        P::Int<&A::GetInternalLineFocusedWidth, &A::SetInternalLineFocusedWidth>("InternalLineFocusedWidth")
            .Default(4),
        P::Int<&A::GetFocusedPoint, &A::SetFocusedPoint>("FocusedPoint").Default(-1),
        P::Ref<&A::GetPointImages>("PointImages"),
        P::Ref<&A::GetCenterImage>("CenterImage"),
        P::Ref<&A::GetCenterImageMuted>("CenterImageMuted"),
        P::Bool<&A::GetNeedCenter, &A::SetNeedCenter>("NeedCenter").Default(true),
        P::Bool<&A::GetMuted, &A::SetMuted>("Muted").Default(false),
        P::Bool<&A::GetAnimated, &A::SetAnimated>("Animated").Default(false),
        P::Object<&A::GetPen>("Pen", PenPublished<clBlack>()),
        P::Object<&A::GetBrush>("Brush", BrushPublished<clSilver>()),
        P::Object<&A::GetPen1>("Pen1", PenPublished<clBlack>()),
        P::Object<&A::GetBrush1>("Brush1", BrushPublished<handleGreen>()),
        P::Object<&A::GetPen2>("Pen2", PenPublished<clBlack>()),
        P::Object<&A::GetBrush2>("Brush2", BrushPublished<handleRed>()),
        P::Object<&A::GetPenFocus>("PenFocus", PenPublished<clWhite>()),
        P::Object<&A::GetPenActivity>("PenActivity", PenPublished<TColor(0x00FFFF)>()),
        P::Object<&A::GetPenPassivity>("PenPassivity", PenPublished<clBlack>()),
        P::Ref<&A::GetPopupMenu1>("PopupMenu1"),
        P::Ref<&A::GetPopupMenu2>("PopupMenu2"),
    };
    static const TPublishedTable table{"TTransparentArrow", &TCustomPanel::ClassPublished, props};
    return table;
}

void TransparentArrow::Register()
{
    // The name is the same as in the published table above, and the two have to stay alike.
    RegisterComponents("Kelm", {"TTransparentArrow"});
}
