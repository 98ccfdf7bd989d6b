/*
 * Splits an item's rectangle into side-by-side fields and formats sizes. The layout carries a
 * running left edge through the slots, and each drawn field moves it to its own right end, so
 * rounding leaves no gap between neighbours.
 */
#include "kelmlib/components/Itemfields.h"

#include "classlib/core/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The edge left + width * fraction, toward zero, within 32 bits.
int32_t FieldEnd(int32_t left, double width, float fraction)
{
    const double span = width * double(fraction);
    // NaN has to be caught here: it would pass through the clamp, and casting it to int32_t is
    // undefined.
    if (std::isnan(span))
        return left;
    const double end = std::trunc(double(left) + span);
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(end, lowest, highest));
}

} // namespace

int ItemFieldCount(const float (&fractions)[itemFieldSlots])
{
    // NaN differs from 0, so it is counted here just as the layout keeps a field for it.
    return int(std::count_if(std::begin(fractions), std::end(fractions), [](float f) { return f != 0; }));
}

vItemFieldLayout ItemFieldLayout(const vItemRect& item, const float (&fractions)[itemFieldSlots])
{
    // The shrunk rectangle, its edges moved in 64 bits so that no edge wraps.
    const auto inward = [](int32_t edge, int step) {
        return int32_t(std::clamp<int64_t>(int64_t(edge) + step, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max()));
    };
    const vItemRect inner{inward(item.left, 1), inward(item.top, 1), inward(item.right, -1),
                          inward(item.bottom, -1)};
    const double width = double(inner.right) - double(inner.left);
    vItemFieldLayout layout;
    int32_t left = inner.left;
    // Item (0, 0, 102, 20) with fractions 0.5, 0, 0.25, 0.25 has inner width 100: slot 0 runs from
    // 1 to 51, slot 2 to 76, slot 3 to 101.
    for (int slot = 0; slot < itemFieldSlots; ++slot) {
        if (fractions[slot] == 0)
            continue;
        const int32_t right = FieldEnd(left, width, fractions[slot]);
        layout.fields[layout.count++] = {slot, {left, inner.top, right, inner.bottom}};
        left = right;
    }
    return layout;
}

AnsiString ItemSizeText(int32_t size)
{
    return Format("%.1f", double(size) / 1024);
}
