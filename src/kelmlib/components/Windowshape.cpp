#include "kelmlib/components/Windowshape.h"

#include <limits>

namespace {

int32_t HeldTo32(int64_t value)
{
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    return int32_t(value < lowest ? lowest : value > highest ? highest : value);
}

// Latin letters, digits, "_", and the Cyrillic letters of Windows-1251: А..я (0xC0..0xFF), Ё (0xA8)
// and ё (0xB8).
bool IsNameCharacter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c >= 0xC0 || c == 0xA8 || c == 0xB8;
}

} // namespace

vRegionPiece RegionPieceOf(int32_t left, int32_t top, int32_t width, int32_t height, int32_t corner)
{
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

kl CorrectObjectName(const kl& name)
{
    kl result = name.Trim(" ", true, true);
    for (int32_t i = 0; i + 1 < result.count; ++i) {
        if (!IsNameCharacter(static_cast<unsigned char>(result.data[i])))
            result.data[i] = '_';
    }
    return result;
}
