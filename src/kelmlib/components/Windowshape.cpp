/*
 * Turns child bounds into the edge rectangles a window region is built from, in plain arithmetic
 * without system calls.
 */
#include "kelmlib/components/Windowshape.h"

#include <limits>

namespace {

int32_t HeldTo32(int64_t value)
{
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    return int32_t(value < lowest ? lowest : value > highest ? highest : value);
}

} // namespace

vRegionPiece RegionPieceOf(int32_t left, int32_t top, int32_t width, int32_t height, int32_t corner)
{
    // Widening one operand before adding avoids signed overflow: 2147483000 + 1000 is held to
    // 2147483647.
    return {left, top, HeldTo32(int64_t(left) + width), HeldTo32(int64_t(top) + height), corner};
}

std::vector<vRegionPiece> RegionPiecesOfChildren(const std::vector<vChildShape>& children)
{
    std::vector<vRegionPiece> pieces;
    for (const vChildShape& child : children) {
        if (child.visible)
            pieces.push_back(RegionPieceOf(child.left, child.top, child.width, child.height, child.corner));
    }
    return pieces;
}
