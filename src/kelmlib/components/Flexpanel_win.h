// TFlexPanel: a large panel meant to be the content of a scroll box. Dragging it with the left button
// scrolls the box, the wheel scrolls it up and down, a wall-paper image can be tiled over the part in
// view, and the host marks rectangles on it (selections and one focus rectangle) that it outlines
// with two pens of its own. Its caption is drawn in a fixed rectangle at the top left.
#pragma once

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Graphics.h"
#include "kelmlib/base/Objarray.h"
#include "kelmlib/base/Vgeom.h"

#include <windows.h>

// The left edge of a focus rectangle that is none.
constexpr int flexNoFocus = -32768;

class TFlexPanel : public TCustomPanel {
    TPen* GetSelectionPen() const { return selectionPen_; }
    TPen* GetFocusedPen() const { return focusedPen_; }

public:
    // A windowed owner also becomes the panel's parent.
    explicit TFlexPanel(TComponent* owner);
    ~TFlexPanel() override;

    const char* ClassName() const override { return "TFlexPanel"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // The pens of the selection and focus outlines, owned by the panel (solid black, one pixel, to
    // start with); setting one copies the given pen's settings.
    void SetSelectionPen(TPen* const& value);
    void SetFocusedPen(TPen* const& value);
    TObjectProperty<TFlexPanel, TPen, &TFlexPanel::GetSelectionPen, &TFlexPanel::SetSelectionPen>
        SelectionPen{this};
    TObjectProperty<TFlexPanel, TPen, &TFlexPanel::GetFocusedPen, &TFlexPanel::SetFocusedPen> FocusedPen{
        this};
    // The image whose picture is tiled over the panel's part in view; none to start with, and none
    // again when the image goes. Not owned.
    TImage* GetWallPaper() const { return wallPaper_; }
    void SetWallPaper(TImage* const& value);
    TProperty<TFlexPanel, TImage*, &TFlexPanel::GetWallPaper, &TFlexPanel::SetWallPaper> WallPaper{this};

    // The rectangles the host marks (left and top inclusive, right and bottom exclusive), outlined
    // with SelectionPen in the array's current order.
    ObjArray<vRect<int>> Selections;
    // Outlined with FocusedPen; a left edge of flexNoFocus (as at first) is no focus rectangle. Set
    // through SetNewFocusRect to have it repainted.
    TRect FocusRect{flexNoFocus, 0, 0, 0};
    // A drag with the left button: the pointer's screen position at the press ((-1, -1) while no drag
    // runs) and the scroll box's positions then.
    TPoint DragStart{-1, -1};
    int DragStartHorz = 0;
    int DragStartVert = 0;

    // Fired on the mouse-leave message, with its key flags as a shift state and its client point.
    TMouseMoveEvent OnMouseLeave;

    // Marks every selection rectangle for painting (with erase).
    void InvalidateSelections();
    // Marks the old focus rectangle (when there is one) and the new one (unless it is none) for
    // painting, and keeps the new one.
    void SetNewFocusRect(const TRect& rect);

protected:
    // The wall paper over the part in view (without one the base panel paints itself), the selection
    // outlines, the focus outline and the caption in (0, 20, 320, 340).
    void Paint() override;
    // A press of the left button starts a drag; moving with it held scrolls the parent scroll box; a
    // release ends the drag.
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // WM_ERASEBKGND (answered 1, nothing erased), WM_MOUSEWHEEL (scrolls the parent scroll box: the
    // wheel's distance is added to its vertical position) and UM_IMAGERELOAD (repaints).
    void WndProc(TMessage& message) override;
    // CM_MOUSELEAVE: OnMouseLeave.
    void ComponentMessage(TMessage& message) override;
    // The wall paper is forgotten when it goes.
    void Notification(TComponent* component, TOperation operation) override;

private:
    TPen* const selectionPen_;
    TPen* const focusedPen_;
    TImage* wallPaper_ = nullptr;
    bool dragging_ = false; // DragStart holds a press of the left button

    // The parent when it is a scroll box.
    TScrollBox* ParentBox() const;
    // The rectangle and what the pen's line reaches past it.
    void InvalidateRectangle(const TRect& rect, TPen* pen);
    void PaintWallPaper(TBitmap* bitmap);
    void Outline(const vRect<int>& rect);
    void PaintCaption();
};

namespace Flexpanel {
// Puts TFlexPanel on the palette page "Kelm".
void Register();
} // namespace Flexpanel
