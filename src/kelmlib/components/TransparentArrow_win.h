// TTransparentArrow: an arrow between two points of its parent, transparent everywhere else. Its
// window is the arrow's bounding box (plus a margin of 3 pixels: everything is drawn 3 pixels right
// and down of the points it keeps), shaped by a window region made of the arrow's outline, the two
// square end-point handles and an optional centre image. Either end can be dragged; a placer object
// of the host decides where a dropped end may land, and the end's handle then fades in from dark
// green or dark red as the host calls DoTick. An activity bar can be shown inside the centre image.
//
// A region handed to SetWindowRgn belongs to the system from then on: the arrow frees only the two
// regions it keeps for itself.
#pragma once

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Graphics.h"
#include "classlib/win/Menus.h"
#include "kelmlib/components/Arrowshape.h"

#include <windows.h>

#include <array>
#include <functional>
#include <memory>

class TTransparentArrow;

// Decides where a dropped end of an arrow may land.
class vArrowPlacer {
public:
    virtual ~vArrowPlacer() = default;
    // True when the end may land at (x, y) of the arrow's parent; outX and outY (given as x and y) take
    // the position it gets, which the placer may move. With checkOnly the end is still being dragged:
    // nothing is decided yet.
    virtual bool Place(TTransparentArrow* arrow, int x, int y, int& outX, int& outY, bool checkOnly) = 0;
};

// The arrow became hot (the pointer came over it inside its parent) or cold.
using TArrowSetFocusEvent = std::function<void(TObject* Sender, bool is)>;

class TTransparentArrow : public TCustomPanel {
public:
    explicit TTransparentArrow(TComponent* owner);
    ~TTransparentArrow() override;

    const char* ClassName() const override { return "TTransparentArrow"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    int GetX1() const { return GetLeft() + start_.x; }
    void SetX1(const int& value);
    int GetY1() const { return GetTop() + start_.y; }
    void SetY1(const int& value);
    int GetX2() const { return GetLeft() + end_.x; }
    void SetX2(const int& value);
    int GetY2() const { return GetTop() + end_.y; }
    void SetY2(const int& value);
    int GetArrowWidth() const { return arrowWidth_; }
    void SetArrowWidth(const int& value);
    int GetArrowLineWidth() const { return arrowLineWidth_; }
    void SetArrowLineWidth(const int& value);
    int GetInternalLineWidth() const { return internalLineWidth_; }
    void SetInternalLineWidth(const int& value);
    int GetInternalLineFocusedWidth() const { return internalLineFocusedWidth_; }
    void SetInternalLineFocusedWidth(const int& value);
    int GetFocusedPoint() const { return focusedPoint_; }
    void SetFocusedPoint(const int& value) { focusedPoint_ = value; }
    TImage* GetPointImages() const { return pointImages_; }
    void SetPointImages(TImage* const& value);
    TImage* GetCenterImage() const { return centerImage_; }
    void SetCenterImage(TImage* const& value);
    TImage* GetCenterImageMuted() const { return centerImageMuted_; }
    void SetCenterImageMuted(TImage* const& value);
    bool GetNeedCenter() const { return needCenter_; }
    void SetNeedCenter(const bool& value);
    bool GetMuted() const { return muted_; }
    void SetMuted(const bool& value);
    float GetActivityLevel() const { return activityLevel_; }
    void SetActivityLevel(const float& value);
    bool GetAnimated() const { return fades_.animated; }
    void SetAnimated(const bool& value) { fades_.animated = value; }
    TPen* GetPen() const { return pens_[0].get(); }
    void SetPen(TPen* const& value) { pens_[0]->Assign(value); }
    TBrush* GetBrush() const { return brushes_[0].get(); }
    void SetBrush(TBrush* const& value) { brushes_[0]->Assign(value); }
    TPen* GetPen1() const { return pens_[1].get(); }
    void SetPen1(TPen* const& value) { pens_[1]->Assign(value); }
    TBrush* GetBrush1() const { return brushes_[1].get(); }
    void SetBrush1(TBrush* const& value) { brushes_[1]->Assign(value); }
    TPen* GetPen2() const { return pens_[2].get(); }
    void SetPen2(TPen* const& value) { pens_[2]->Assign(value); }
    TBrush* GetBrush2() const { return brushes_[2].get(); }
    void SetBrush2(TBrush* const& value) { brushes_[2]->Assign(value); }
    TPen* GetPenFocus() const { return pens_[3].get(); }
    void SetPenFocus(TPen* const& value) { pens_[3]->Assign(value); }
    TPen* GetPenActivity() const { return pens_[4].get(); }
    void SetPenActivity(TPen* const& value) { pens_[4]->Assign(value); }
    TPen* GetPenPassivity() const { return pens_[5].get(); }
    void SetPenPassivity(TPen* const& value) { pens_[5]->Assign(value); }
    TPopupMenu* GetPopupMenu1() const { return popupMenus_[0]; }
    void SetPopupMenu1(TPopupMenu* const& value) { Relink(popupMenus_[0], value); }
    TPopupMenu* GetPopupMenu2() const { return popupMenus_[1]; }
    void SetPopupMenu2(TPopupMenu* const& value) { Relink(popupMenus_[1], value); }

    // The start and the end point in the parent's coordinates; (5, 5) and (25, 25) from the control's
    // corner to start with. Setting one places the arrow again and paints it.
    TProperty<TTransparentArrow, int, &TTransparentArrow::GetX1, &TTransparentArrow::SetX1> x1{this};
    TProperty<TTransparentArrow, int, &TTransparentArrow::GetY1, &TTransparentArrow::SetY1> y1{this};
    TProperty<TTransparentArrow, int, &TTransparentArrow::GetX2, &TTransparentArrow::SetX2> x2{this};
    TProperty<TTransparentArrow, int, &TTransparentArrow::GetY2, &TTransparentArrow::SetY2> y2{this};
    // The half-width of the barbs (8) and of the shaft (2; 0 takes a quarter of the barbs', at least
    // 1); negative values become 0.
    TProperty<TTransparentArrow, int, &TTransparentArrow::GetArrowWidth, &TTransparentArrow::SetArrowWidth>
        arrowWidth{this};
    TProperty<TTransparentArrow, int, &TTransparentArrow::GetArrowLineWidth,
              &TTransparentArrow::SetArrowLineWidth>
        arrowLineWidth{this};
    // The centre line's width (2; negative values become 0), and while the arrow is hot (4).
    TProperty<TTransparentArrow, int, &TTransparentArrow::GetInternalLineWidth,
              &TTransparentArrow::SetInternalLineWidth>
        InternalLineWidth{this};
    TProperty<TTransparentArrow, int, &TTransparentArrow::GetInternalLineFocusedWidth,
              &TTransparentArrow::SetInternalLineFocusedWidth>
        InternalLineFocusedWidth{this};
    // The end under the pointer: -1 none, 0 the start, 1 the end.
    TProperty<TTransparentArrow, int, &TTransparentArrow::GetFocusedPoint,
              &TTransparentArrow::SetFocusedPoint>
        FocusedPoint{this};
    // A strip of 8 by 8 handle pictures: the plain one, the second variant, then both again hovered.
    // Setting one stops the handles' fades (Animated off); clearing it turns Animated on. Forgotten
    // when it goes.
    TProperty<TTransparentArrow, TImage*, &TTransparentArrow::GetPointImages,
              &TTransparentArrow::SetPointImages>
        PointImages{this};
    // The picture in the arrow's middle (while NeedCenter), and the one shown instead while Muted.
    TProperty<TTransparentArrow, TImage*, &TTransparentArrow::GetCenterImage,
              &TTransparentArrow::SetCenterImage>
        CenterImage{this};
    TProperty<TTransparentArrow, TImage*, &TTransparentArrow::GetCenterImageMuted,
              &TTransparentArrow::SetCenterImageMuted>
        CenterImageMuted{this};
    TProperty<TTransparentArrow, bool, &TTransparentArrow::GetNeedCenter, &TTransparentArrow::SetNeedCenter>
        NeedCenter{this};
    TProperty<TTransparentArrow, bool, &TTransparentArrow::GetMuted, &TTransparentArrow::SetMuted> Muted{
        this};
    // The activity bar's level, 0 to 1 (0 to start with); once set above 1, the bar carries a mark
    // (ActivityMark) from then on.
    TProperty<TTransparentArrow, float, &TTransparentArrow::GetActivityLevel,
              &TTransparentArrow::SetActivityLevel>
        ActivityLevel{this};
    // A handle's fade is running.
    TProperty<TTransparentArrow, bool, &TTransparentArrow::GetAnimated, &TTransparentArrow::SetAnimated>
        Animated{this};
    // The owned pens and brushes; setting one copies the given one's settings. The centre line (black),
    // the arrow's fill (clSilver), the start handle's (black pen, green brush), the end handle's (black
    // pen, red brush), the hovered handle's outline (white) and the activity bar's lit (yellow) and
    // dark (black) parts.
    TObjectProperty<TTransparentArrow, TPen, &TTransparentArrow::GetPen, &TTransparentArrow::SetPen> Pen{
        this};
    TObjectProperty<TTransparentArrow, TBrush, &TTransparentArrow::GetBrush, &TTransparentArrow::SetBrush>
        Brush{this};
    TObjectProperty<TTransparentArrow, TPen, &TTransparentArrow::GetPen1, &TTransparentArrow::SetPen1> Pen1{
        this};
    TObjectProperty<TTransparentArrow, TBrush, &TTransparentArrow::GetBrush1, &TTransparentArrow::SetBrush1>
        Brush1{this};
    TObjectProperty<TTransparentArrow, TPen, &TTransparentArrow::GetPen2, &TTransparentArrow::SetPen2> Pen2{
        this};
    TObjectProperty<TTransparentArrow, TBrush, &TTransparentArrow::GetBrush2, &TTransparentArrow::SetBrush2>
        Brush2{this};
    TObjectProperty<TTransparentArrow, TPen, &TTransparentArrow::GetPenFocus, &TTransparentArrow::SetPenFocus>
        PenFocus{this};
    TObjectProperty<TTransparentArrow, TPen, &TTransparentArrow::GetPenActivity,
                    &TTransparentArrow::SetPenActivity>
        PenActivity{this};
    TObjectProperty<TTransparentArrow, TPen, &TTransparentArrow::GetPenPassivity,
                    &TTransparentArrow::SetPenPassivity>
        PenPassivity{this};
    // The menus of the start and the end handle (the rest of the arrow shows PopupMenu); forgotten
    // when they go.
    TProperty<TTransparentArrow, TPopupMenu*, &TTransparentArrow::GetPopupMenu1,
              &TTransparentArrow::SetPopupMenu1>
        PopupMenu1{this};
    TProperty<TTransparentArrow, TPopupMenu*, &TTransparentArrow::GetPopupMenu2,
              &TTransparentArrow::SetPopupMenu2>
        PopupMenu2{this};

    TArrowSetFocusEvent OnSetFocus;

    // The second picture of the start's and the end's handle in PointImages.
    bool StartPointVariant = false;
    bool EndPointVariant = false;
    // Set once ActivityLevel went above 1: the activity bar carries a two-pixel mark at its top.
    bool ActivityMark = false;
    // When set, PlaceArrow moves the window with DeferWindowPos on it (and keeps the handle it answers).
    HDWP DeferHandle = nullptr;
    // Asked where a dropped end lands; not owned. Without one a dropped end stays where it was dropped.
    vArrowPlacer* Placer = nullptr;

    // Both points at once (parent coordinates), each held inside the parent's client area; the arrow
    // is placed between them.
    void SetPos(int ax1, int ay1, int ax2, int ay2);
    // Builds the outline between the points (the control's coordinates) and moves and sizes the window
    // to it; nothing for equal points.
    void PlaceArrow(int ax1, int ay1, int ax2, int ay2);
    // PlaceArrow from the kept points, then the arrow painted at once.
    void RefreshAndRedraw();
    // One step of the animations: the handles' fades while Animated, then the activity level down
    // by 0.2 while above 0.
    void DoTick();
    // Draws the activity bar into the centre image (with NeedCenter and an image only).
    void UpdateActivity();
    // Starts the fade of the chosen handles from the darkest colour of their ramps (Animated set when
    // animate).
    void PrepareTargetColors(bool start, bool end, bool animate);
    // The fades one step on; Animated ends when both are through.
    void DoColorTargeting();
    // Builds the regions again and gives the window its region.
    void UpdateTransparency(bool redraw);
    void PaintStartPoint();
    void PaintEndPoint();
    void PaintEnds();
    void PaintCenterPoint();
    // Asks the placer where the dropped end (0 start, 1 end) at (x, y) of the parent lands: taken, the
    // end moves where the placer says and its handle turns green; refused, it stays and turns red.
    // Either fades in.
    void DoPlaceEnd(int x, int y, int end);
    // Asks the placer (only checking) about (x, y) of the parent: the drag cursor shows when it would
    // take it, the control's cursor otherwise.
    void DoCheckThrowPoint(int x, int y);
    // Sets the hot state; a change fires OnSetFocus and repaints.
    void SetHotFocused(bool hot);
    // Frees the two regions the arrow keeps for itself.
    void DeleteRgnObject();

    bool Hot() const { return hot_; }
    // An end is being dragged (which one: DraggedEnd).
    bool DraggingEnd() const { return dragging_; }
    int DraggedEnd() const { return dragEnd_; }
    // Where the last press landed: vArrowPart.
    int ClickedPart() const { return clickedPart_; }
    // The colour ramp of the start (0) or the end (1) handle.
    const vArrowRamp& ColorRamp(int end) const { return ramps_[end == 0 ? 0 : 1]; }
    int TargetStep(int end) const { return fades_.steps[end == 0 ? 0 : 1]; }
    // The centre image's rectangle as drawn (empty without NeedCenter or an image).
    TRect CenterRectangle() const;

    void Loaded() override;
    void SetParent(TWinControl* const& parent) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    // WM_ERASEBKGND (answered 0, nothing erased) and WM_SIZE.
    void WndProc(TMessage& message) override;
    // The buttons' messages are the arrow's own: only OnMouseDown fires.
    void MouseMessage(TMessage& message) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    // CM_MOUSELEAVE.
    void ComponentMessage(TMessage& message) override;

private:
    vArrowPt start_{5, 5};
    vArrowPt end_{25, 25};
    int arrowWidth_ = 8;
    int arrowLineWidth_ = 2;
    int internalLineWidth_ = 2;
    int internalLineFocusedWidth_ = 4;
    int focusedPoint_ = -1;
    TImage* pointImages_ = nullptr;
    TImage* centerImage_ = nullptr;
    TImage* centerImageMuted_ = nullptr;
    bool needCenter_ = true;
    bool muted_ = false;
    float activityLevel_ = 0;
    // Pen, Pen1, Pen2, PenFocus, PenActivity, PenPassivity; Brush, Brush1, Brush2.
    std::array<std::unique_ptr<TPen>, 6> pens_;
    std::array<std::unique_ptr<TBrush>, 3> brushes_;
    std::array<TPopupMenu*, 2> popupMenus_{nullptr, nullptr};

    vArrowPlacement placed_;
    HRGN handlesRgn_ = nullptr;   // the handles and the centre image
    HRGN arrowOnlyRgn_ = nullptr; // the outline without them
    bool regionsCurrent_ = false;
    bool hot_ = false;
    bool dragging_ = false;
    int dragEnd_ = 0;
    HWND previousCapture_ = nullptr;
    bool givingCaptureBack_ = false;
    int clickedPart_ = apBody;
    std::array<vArrowRamp, 2> ramps_{};
    vArrowFades fades_;
    bool inAnimationStep_ = false;
    bool placing_ = false; // the arrow moves its own window

    vArrowPt& EndPoint(int end) { return end == 0 ? start_ : end_; }
    TImage* ShownCenterImage() const;
    vArrowCenter CenterSize() const;
    void PenOrBrushChanged();
    // The handles' ramps built again where a handle brush's colour is no longer their first entry.
    void RebuildRamps();
    void ShowRampSteps();
    void RegionsOutOfDate();
    void Relink(TPopupMenu*& field, TPopupMenu* value);
    void Relink(TImage*& field, TImage* value);
    void PaintHandle(int end);
    // Runs the drawing on the canvas: the one of the paint under way, or one on the window's DC.
    void Draw(const std::function<void()>& drawing);
    void Press(const TMessage& message, TMouseButton button);
    void Release(const TMessage& message);
    // Ends a drag: the capture back to the window that held it before.
    void StopDragging();
};

namespace TransparentArrow {
// Puts TTransparentArrow on the palette page "Kelm".
void Register();
} // namespace TransparentArrow
