/*
 * Paints a panel from back to front and turns mouse input into positions of the scroll box that is
 * its parent. The box is looked up through ParentBox at each use, so under another parent the
 * panel still works, without scrolling and with the wall paper over its whole area. A press
 * records the pointer and both scroll positions, and each move works from that record until a
 * release ends the drag. Setting the focus rectangle or the wall paper only invalidates; Paint
 * reads the same fields again when it draws.
 */
#include "kelmlib/components/Flexpanel_win.h"

#include "classlib/win/Published.h"
#include "kelmlib/components/Flexlayout.h"
#include "kelmlib/components/Imager_win.h"
#include "kelmlib/components/Vcldesktop_win.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// A scroll position moved by a distance, without wrapping (the scroll box clamps it to its range).
int Moved(int position, int distance)
{
    return int(std::clamp<int64_t>(int64_t(position) + distance, INT_MIN, INT_MAX));
}

// Screen coordinates, because the panel itself moves under the pointer while a drag scrolls it;
// client coordinates would shift with each scroll. A failed query gives (0, 0).
TPoint CursorNow()
{
    POINT at{};
    GetCursorPos(&at);
    return TPoint(at.x, at.y);
}

} // namespace

TFlexPanel::TFlexPanel(TComponent* owner)
    : TCustomPanel(owner), selectionPen_(new TPen), focusedPen_(new TPen)
{
    if (auto* windowed = dynamic_cast<TWinControl*>(owner))
        Parent = windowed;
}

TFlexPanel::~TFlexPanel()
{
    delete selectionPen_;
    delete focusedPen_;
}

void TFlexPanel::SetSelectionPen(TPen* const& value)
{
    selectionPen_->Assign(value);
}

void TFlexPanel::SetFocusedPen(TPen* const& value)
{
    focusedPen_->Assign(value);
}

void TFlexPanel::SetWallPaper(TImage* const& value)
{
    if (value == wallPaper_)
        return;
    // Notifications follow the current image: the old one's is withdrawn before the pointer
    // changes, and the new one's is what lets Notification clear the pointer later.
    if (wallPaper_)
        RemoveFreeNotification(wallPaper_);
    wallPaper_ = value;
    if (value)
        FreeNotification(value);
    Invalidate();
}

void TFlexPanel::Notification(TComponent* component, TOperation operation)
{
    TCustomPanel::Notification(component, operation);
    // Paint reads the picture through this pointer, so it must be null once the image goes. A
    // panel that is itself being destroyed is not invalidated any more.
    if (operation == opRemove && component && component == wallPaper_) {
        wallPaper_ = nullptr;
        if (!Destroying())
            Invalidate();
    }
}

TScrollBox* TFlexPanel::ParentBox() const
{
    return dynamic_cast<TScrollBox*>(GetParent());
}

// ---------------------------------------------------------------------------------------------
// Marked rectangles

void TFlexPanel::InvalidateRectangle(const TRect& rect, TPen* pen)
{
    if (!HandleAllocated())
        return;
    // A wide pen's line reaches past the rectangle by half its width.
    TRect area = rect;
    // A pen 5 wide reaches 2 pixels, so (10, 10, 50, 50) is invalidated as (8, 8, 52, 52); a pen 1
    // wide adds nothing.
    const int reach = std::max(pen->Width / 2, 0);
    InflateRect(&area, reach, reach);
    InvalidateRect(Handle, &area, TRUE);
}

void TFlexPanel::InvalidateSelections()
{
    // Covers just the rectangles in the array now. To clear the outline of one about to be removed
    // or moved, call this before the change as well as after it.
    for (int32_t i = 0; i < Selections.count; ++i) {
        const vRect<int>& r = Selections.ItemAt(i);
        InvalidateRectangle(TRect(r.left, r.top, r.right, r.bottom), selectionPen_);
    }
}

void TFlexPanel::SetNewFocusRect(const TRect& rect)
{
    // The old rectangle has to be invalidated before it is overwritten, or its outline would stay
    // on the screen.
    if (FocusRect.left != flexNoFocus)
        InvalidateRectangle(FocusRect, focusedPen_);
    FocusRect = rect;
    if (rect.left != flexNoFocus)
        InvalidateRectangle(rect, focusedPen_);
}

// ---------------------------------------------------------------------------------------------
// Painting

void TFlexPanel::Paint()
{
    TPicture* picture = wallPaper_ ? static_cast<TPicture*>(wallPaper_->Picture) : nullptr;
    // An image whose picture is empty counts as no wall paper, so the base panel still paints the
    // background.
    if (picture && picture->Width > 0 && picture->Height > 0)
        PaintWallPaper(picture->Bitmap);
    else
        TCustomPanel::Paint();

    // The marks and the caption come after the background, in the order selections, focus,
    // caption; where they overlap, the later one lies on top.
    Canvas->Brush->Style = bsClear;
    Canvas->Pen->Assign(selectionPen_);
    for (int32_t i = 0; i < Selections.count; ++i)
        Outline(Selections.ItemAt(i));
    if (FocusRect.left != flexNoFocus) {
        Canvas->Pen->Assign(focusedPen_);
        Outline({FocusRect.left, FocusRect.top, FocusRect.right, FocusRect.bottom});
    }
    if (!GetCaption().IsEmpty())
        PaintCaption();
}

void TFlexPanel::PaintWallPaper(TBitmap* bitmap)
{
    // The part of the panel in view: the parent scroll box's scrolled window, or the whole panel.
    int px = 0, py = 0, pw = GetWidth(), ph = GetHeight();
    // The scroll position serves as the view's origin in panel coordinates, which relies on the
    // panel's top left corner being the origin of the scrolled content.
    if (TScrollBox* box = ParentBox()) {
        px = box->HorzScrollBar->Position;
        py = box->VertScrollBar->Position;
        pw = box->Width;
        ph = box->Height;
    }
    const int w = bitmap->Width, h = bitmap->Height;
    // At position 250 in a box 300 wide, a bitmap 100 wide gives columns 2..5, drawn at x = 200 to
    // 500.
    const vFlexTileSpan columns = FlexTileSpan(px, pw, w);
    const vFlexTileSpan rows = FlexTileSpan(py, ph, h);
    // Source copies from the bitmap's own canvas, which keeps it selected from one tile to the next.
    Canvas->CopyMode = cmSrcCopy;
    TCanvas* source = bitmap->Canvas;
    const TRect whole(0, 0, w, h);
    // The counters are 64-bit because `last` can be INT32_MAX, which a 32-bit counter could not
    // pass without overflowing. The products are 64-bit too, so the check below can drop tiles
    // whose far edge would not fit an int.
    for (int64_t j = rows.first; j <= rows.last; ++j)
        for (int64_t i = columns.first; i <= columns.last; ++i)
            if (i * w <= INT_MAX - w && j * h <= INT_MAX - h) {
                const int x = int(i * w), y = int(j * h);
                Canvas->CopyRect(TRect(x, y, x + w, y + h), source, whole);
            }
}

void TFlexPanel::Outline(const vRect<int>& rect)
{
    const auto points = FlexOutline(rect);
    std::vector<TPoint> line;
    line.reserve(points.size());
    for (const auto& p : points)
        line.emplace_back(p.x, p.y);
    Canvas->Polyline(line);
}

void TFlexPanel::PaintCaption()
{
    static const UINT alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER}; // by TAlignment
    const TAlignment alignment = GetAlignment();
    // An alignment value past taCenter would index beyond the table, so it is drawn centred.
    const UINT format =
        (alignment <= taCenter ? alignments[alignment] : DT_CENTER) | DT_EXPANDTABS | DT_VCENTER;
    HDC dc = Canvas->Handle;
    const HGDIOBJ oldFont = SelectObject(dc, Canvas->Font->Handle);
    SetTextColor(dc, ColorToRGB(Canvas->Font->Color));
    // Transparent mode lets the wall paper show between the letters. The old mode and font are put
    // back below because the device context belongs to Canvas, which goes on using it.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    RECT area{0, 20, 320, 340};
    const AnsiString caption = GetCaption();
    DrawTextA(dc, caption.c_str(), -1, &area, format);
    SetBkMode(dc, oldMode);
    SelectObject(dc, oldFont);
}

// ---------------------------------------------------------------------------------------------
// Mouse and messages

void TFlexPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomPanel::MouseDown(button, shift, x, y);
    // Tests the buttons held, not the one just pressed: pressing another button while the left is
    // down starts the record afresh from the current pointer and positions.
    if (!shift.Contains(ssLeft))
        return;
    DragStart = CursorNow();
    dragging_ = true;
    if (TScrollBox* box = ParentBox()) {
        DragStartHorz = box->HorzScrollBar->Position;
        DragStartVert = box->VertScrollBar->Position;
    }
}

void TFlexPanel::MouseMove(TShiftState shift, int x, int y)
{
    TCustomPanel::MouseMove(shift, x, y);
    TScrollBox* box = ParentBox();
    // dragging_ keeps a pointer that arrives with the left button already held, after a press
    // elsewhere, from scrolling the box.
    if (!shift.Contains(ssLeft) || !dragging_ || !box)
        return;
    const TPoint now = CursorNow();
    // Computed from the values at the press rather than from the last move, so clamping by the box
    // never adds up to a drift: pressed at 400 with position 100, a pointer at 340 gives 160, and
    // back at 400 gives 100 again.
    box->HorzScrollBar->Position = FlexDragPosition(DragStart.x, now.x, DragStartHorz);
    box->VertScrollBar->Position = FlexDragPosition(DragStart.y, now.y, DragStartVert);
    // The rest of the time slice goes to the other threads, which keep up with a fast drag.
    Sleep(0);
}

void TFlexPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomPanel::MouseUp(button, shift, x, y);
    // The flag, not DragStart, decides whether a drag runs, since (-1, -1) can be a real point on
    // a desktop with a monitor left of or above the primary one. The release of any button clears
    // it.
    dragging_ = false;
    DragStart = TPoint(-1, -1);
}

void TFlexPanel::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_ERASEBKGND:
        // Tells the system the background is dealt with. Paint covers it, so the panel does not
        // flash between erasing and painting.
        message.Result = 1;
        return;
    case UM_IMAGERELOAD:
        Repaint();
        message.Result = 0;
        return;
    case WM_MOUSEWHEEL:
        if (TScrollBox* box = ParentBox()) {
            // The wheel distance is a signed word: 0xFF88 is -120 and takes position 300 to 180,
            // while read as unsigned it would add 65416. Without a scroll box the message goes on
            // to the base class.
            box->VertScrollBar->Position =
                Moved(box->VertScrollBar->Position, int16_t(HIWORD(message.WParam)));
            message.Result = 0;
            return;
        }
        break;
    default:
        break;
    }
    TCustomPanel::WndProc(message);
}

void TFlexPanel::ComponentMessage(TMessage& message)
{
    // The coordinate words are read as signed, so a point left of or above the panel stays
    // negative. The base class gets the message after the handler has run.
    if (message.Msg == CM_MOUSELEAVE && OnMouseLeave)
        OnMouseLeave(this, vMouseKeysToVCL(message.WParam), int16_t(LOWORD(message.LParam)),
                     int16_t(HIWORD(message.LParam)));
    TCustomPanel::ComponentMessage(message);
}

// ---------------------------------------------------------------------------------------------
// Published properties, palette

const TPublishedTable& TFlexPanel::ClassPublished()
{
    using P = TPublish<TFlexPanel>;
    static const char* const alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
    static const char* const bevelNames[] = {"bvNone", "bvLowered", "bvRaised"};
    static const char* const borderStyleNames[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                                   "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    static const TPublishedProp props[] = {
        P::Enum<&TCustomPanel::GetAlignment, &TCustomPanel::SetAlignment>("Alignment", alignmentNames)
            .Default(taCenter),
        P::Enum<&TCustomPanel::GetBevelOuter, &TCustomPanel::SetBevelOuter>("BevelOuter", bevelNames)
            .Default(bvRaised),
        P::Enum<&TCustomPanel::GetBorderStyle, &TCustomPanel::SetBorderStyle>("BorderStyle", borderStyleNames)
            .Default(bsNone),
        P::Str<&TCustomPanel::GetCaption, &TCustomPanel::SetCaption>("Caption").Default(""),
        P::Ref<&TControl::GetPopupMenu>("PopupMenu"),
        P::Object<&TFlexPanel::GetSelectionPen, TPen>("SelectionPen", PenPublished<clBlack>()),
        P::Object<&TFlexPanel::GetFocusedPen, TPen>("FocusedPen", PenPublished<clBlack>()),
        P::Ref<&TFlexPanel::GetWallPaper>("WallPaper"),
    };
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const TPublishedTable table{"TFlexPanel", &TCustomPanel::ClassPublished, props};
    return table;
}

void Flexpanel::Register()
{
    RegisterComponents("Kelm", {"TFlexPanel"});
}
