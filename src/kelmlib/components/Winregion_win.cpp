/*
 * Builds window regions and hands them to the system. Both cutting functions first gather plain
 * pieces, which RegionOfPieces joins into one GDI region and ApplyRegion sets on the window.
 * RefreshWindow stands apart and only marks a window tree for repainting.
 */
#include "kelmlib/components/Winregion_win.h"

#include "kelmlib/components/Imager_win.h"
#include "kelmlib/components/Windowshape.h"
#include "platform/Entryguard.h"

#include <vector>

HRGN RegionOfPieces(const std::vector<vRegionPiece>& pieces)
{
    // Stays null for an empty list, which SetWindowRgn takes as removing the window's region.
    HRGN region = nullptr;
    for (const vRegionPiece& piece : pieces) {
        HRGN next = piece.corner != 0 ? CreateRoundRectRgn(piece.left, piece.top, piece.right, piece.bottom,
                                                           piece.corner, piece.corner)
                                      : CreateRectRgn(piece.left, piece.top, piece.right, piece.bottom);
        // CombineRgn needs an existing region as its destination, so the first piece serves as
        // one.
        if (!region) {
            region = next;
        } else {
            CombineRgn(region, region, next, RGN_OR);
            DeleteObject(next);
        }
    }
    return region;
}

namespace {

// The corner of a child's rectangle: an image box's border width rounds it; others are square.
int32_t RegionCornerOf(const TControl* control)
{
    const auto* box = dynamic_cast<const TImager*>(control);
    // A border width of 6 gives an ellipse of 6 by 6; 0 takes the plain rectangle in
    // RegionOfPieces.
    return box ? box->GetBorderWidth() : 0;
}

BOOL CALLBACK InvalidateDescendant(HWND child, LPARAM)
{
    return platform::GuardEntry("RefreshWindow", TRUE, [&] {
        // A null rectangle means the whole client area; returning TRUE keeps the enumeration
        // going.
        InvalidateRect(child, nullptr, TRUE);
        return TRUE;
    });
}

// The region becomes the window's: the system owns it once SetWindowRgn took it. One it refused
// (a window that is gone) is still ours, and goes.
int ApplyRegion(HWND window, HRGN region, bool redraw)
{
    const int taken = SetWindowRgn(window, region, redraw);
    if (!taken && region)
        DeleteObject(region);
    return taken;
}

} // namespace

int MakeTransparentFormExcludeControls(TWinControl* window, bool redraw)
{
    std::vector<vChildShape> children;
    for (int i = 0; i < window->ControlCount; ++i) {
        const TControl* control = window->GetControl(i);
        // Hidden children are gathered too, and RegionPiecesOfChildren drops them.
        children.push_back({control->GetLeft(), control->GetTop(), control->GetWidth(), control->GetHeight(),
                            control->GetVisible(), RegionCornerOf(control)});
    }
    return ApplyRegion(window->Handle, RegionOfPieces(RegionPiecesOfChildren(children)), redraw);
}

int MakeTransparentFormExcludeRects(TWinControl* window, const vArray<TRect>& rects, bool redraw)
{
    std::vector<vRegionPiece> pieces;
    for (int32_t i = 0; i < rects.count; ++i) {
        const TRect& r = rects.data[i];
        // A TRect already holds its edges, so they go in unchanged, without the sums of
        // RegionPieceOf.
        pieces.push_back({int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom), 0});
    }
    return ApplyRegion(window->Handle, RegionOfPieces(pieces), redraw);
}

BOOL RefreshWindow(HWND window)
{
    InvalidateRect(window, nullptr, TRUE);
    // EnumChildWindows also visits the children of children, so the callback need not recurse; the
    // window itself is not among them and is invalidated above.
    return EnumChildWindows(window, InvalidateDescendant, 0);
}
