// What a window region is made of, without the system: the rectangles (plain or with rounded
// corners) that the visible children of a window or a list of rectangles contribute. The correction
// of a free text into an object name (CorrectObjectName) comes with it from the base library.
#pragma once

#include "kelmlib/base/Objectname.h"
#include "kelmlib/base/kl.h"

#include <cstdint>
#include <vector>

// One rectangle of a window region: left and top inclusive, right and bottom exclusive; corner is the
// width and height of the ellipse that rounds the corners (0: square corners).
struct vRegionPiece {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t corner = 0;

    friend bool operator==(const vRegionPiece&, const vRegionPiece&) = default;
};

// A child control as the region sees it: its bounds in the parent's client area, whether its own
// Visible is set, and the corner its rectangle gets (0: square).
struct vChildShape {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool visible = true;
    int32_t corner = 0;
};

// The rectangle (left, top, left + width, top + height) with the corner; the sums are taken in 64
// bits and held to the 32-bit range.
vRegionPiece RegionPieceOf(int32_t left, int32_t top, int32_t width, int32_t height, int32_t corner);

// The pieces of the visible children, in their order; hidden ones contribute nothing.
std::vector<vRegionPiece> RegionPiecesOfChildren(const std::vector<vChildShape>& children);
