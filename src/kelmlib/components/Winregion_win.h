// Window regions of borderless forms: a window cut down to its visible child controls or to a list
// of rectangles; and the repainting of a whole window tree.
//
// A region handed to SetWindowRgn belongs to the system from then on: nothing here deletes it.
#pragma once

#include "classlib/win/Controls.h"
#include "kelmlib/base/Varray.h"
#include "kelmlib/components/Windowshape.h"

#include <windows.h>

#include <vector>

// The union of the pieces (a rounded rectangle where a piece has a corner), or null for none; the
// caller owns it. Each piece after the first is joined to the region and deleted.
HRGN RegionOfPieces(const std::vector<vRegionPiece>& pieces);

// Cuts the window down to the bounds of its direct children whose own Visible is set, in the order
// of its controls; the bounds are taken as window coordinates as they stand. With no visible child
// the window region is removed. Answers SetWindowRgn's result.
int MakeTransparentFormExcludeControls(TWinControl* window, bool redraw);

// Cuts the window down to the union of the rectangles (window coordinates); an empty list removes the
// window region. Answers SetWindowRgn's result.
int MakeTransparentFormExcludeRects(TWinControl* window, const vArray<TRect>& rects, bool redraw);

// Invalidates the window and every descendant of it, with erasing; answers EnumChildWindows' result.
BOOL RefreshWindow(HWND window);
