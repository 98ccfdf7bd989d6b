/*
 * Turns two end points into whole-pixel geometry for an arrow, its handles and its centre image.
 * Placement builds a template along the x axis, makes a wider copy, turns both by the unit
 * direction from start to end, grows a box round everything and finally rebases the points on that
 * box. The only state kept between calls is in the fades: Prepare sets steps that count into a
 * colour ramp, and Advance lowers them tick by tick.
 */
#include "kelmlib/components/Arrowshape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A coordinate worked out in double, cut toward zero and held to the 32-bit range.
int32_t Cut(double value)
{
    // Both limits are exact in a double, so clamping first keeps the cast in range; casting an
    // out-of-range double is undefined.
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    return int32_t(std::clamp(std::trunc(value), lo, hi));
}

// Callers add in 64 bits and narrow here, so extreme coordinates stick at the limit instead of
// wrapping to the other side.
int32_t Held(int64_t value)
{
    return int32_t(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Only ever grows the box, so it must already hold a real point.
void Take(vArrowRect& box, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    box.left = std::min(box.left, Held(left));
    box.top = std::min(box.top, Held(top));
    box.right = std::max(box.right, Held(right));
    box.bottom = std::max(box.bottom, Held(bottom));
}

vArrowPt Less(vArrowPt p, const vArrowRect& box)
{
    return {Held(int64_t(p.x) - box.left), Held(int64_t(p.y) - box.top)};
}

} // namespace

vArrowOutline CreateArrow(int32_t length, int32_t arrowWidth, int32_t lineWidth)
{
    const int32_t L = length;
    const int32_t A = arrowWidth;
    const int32_t w = lineWidth;
    // Indexes 0 to 7 run along the +y side from tail to head, 8 to 15 come back along -y;
    // WidenArrow relies on this order. With length 100 the head barb spans x 85 to 93 and the
    // shaft ends at 99.
    return {{{0, w},
             {6, w},
             {6, A},
             {14, w},
             {L - 15, w},
             {L - 15, A},
             {L - 7, w},
             {L - 1, w},
             {L - 1, -w},
             {L - 7, -w},
             {L - 15, -A},
             {L - 15, -w},
             {14, -w},
             {6, -A},
             {6, -w},
             {0, -w},
             {0, w}}};
}

vArrowOutline WidenArrow(const vArrowOutline& outline)
{
    vArrowOutline wide = outline;
    for (int i = 0; i < arrowPointCount; ++i)
        wide[size_t(i)].y = Held(int64_t(wide[size_t(i)].y) + (i <= 7 ? 1 : -1));
    return wide;
}

int32_t ShaftHalfWidth(int32_t arrowWidth, int32_t arrowLineWidth)
{
    if (arrowLineWidth > 0)
        return arrowLineWidth;
    // Integer division: 10 gives 2, while 3 gives 0 and is raised to 1.
    return std::max(arrowWidth / 4, 1);
}

vArrowPt RotatePoint(vArrowPt p, double c, double s, int32_t dx, int32_t dy)
{
    // Rounding comes before the move, so an arrow's shape does not depend on where it starts. 2.6
    // becomes 3, but -2.6 becomes -2.1 and is cut to -2.
    const int32_t x = Cut(p.x * c - p.y * s + 0.5);
    const int32_t y = Cut(p.x * s + p.y * c + 0.5);
    return {Held(int64_t(x) + dx), Held(int64_t(y) + dy)};
}

vArrowRect CenterRect(vArrowPt start, vArrowPt end, int32_t width, int32_t height)
{
    // The added 7 is twice the shift plus one: x 10 and 20 give 37 / 2 = 18, the midpoint 15 moved
    // by 3.
    const int64_t cx = (int64_t(start.x) + end.x + 2 * arrowHandleHalfSize - 1) / 2;
    const int64_t cy = (int64_t(start.y) + end.y + 2 * arrowHandleHalfSize - 1) / 2;
    const int64_t left = cx - width / 2;
    const int64_t top = cy - height / 2;
    return {Held(left), Held(top), Held(left + width), Held(top + height)};
}

vArrowRect HandleRect(vArrowPt point)
{
    // A point at 10 covers 9 up to but not including 17.
    const int64_t x = int64_t(point.x) + arrowShift;
    const int64_t y = int64_t(point.y) + arrowShift;
    return {Held(x - arrowHandleHalfSize), Held(y - arrowHandleHalfSize), Held(x + arrowHandleHalfSize),
            Held(y + arrowHandleHalfSize)};
}

int HandleAt(vArrowPt start, vArrowPt end, int32_t x, int32_t y)
{
    if (HandleRect(start).Contains(x, y))
        return 0;
    if (HandleRect(end).Contains(x, y))
        return 1;
    return -1;
}

bool PlaceArrowShape(vArrowPt start, vArrowPt end, int32_t arrowWidth, int32_t arrowLineWidth,
                     vArrowCenter center, vArrowPlacement& placed)
{
    const double dx = double(int64_t(end.x) - start.x);
    const double dy = double(int64_t(end.y) - start.y);
    const double length = std::sqrt(dx * dx + dy * dy);
    // Equal points have no direction, and the divisions below would be by zero.
    if (length == 0)
        return false;
    const double c = dx / length;
    const double s = dy / length;
    const vArrowOutline outline =
        CreateArrow(Cut(length), arrowWidth, ShaftHalfWidth(arrowWidth, arrowLineWidth));
    const vArrowOutline wide = WidenArrow(outline);

    vArrowPlacement p;
    for (int i = 0; i < arrowPointCount; ++i) {
        p.outline[size_t(i)] = RotatePoint(outline[size_t(i)], c, s, start.x, start.y);
        p.wide[size_t(i)] = RotatePoint(wide[size_t(i)], c, s, start.x, start.y);
    }
    // Seeded from a real point, since a zeroed box would always take in the origin.
    p.box = {p.wide[0].x, p.wide[0].y, p.wide[0].x, p.wide[0].y};
    for (const vArrowPt& q : p.wide)
        Take(p.box, q.x, q.y, q.x, q.y);
    for (const vArrowPt& q : {start, end})
        Take(p.box, int64_t(q.x) - arrowHandleHalfSize, int64_t(q.y) - arrowHandleHalfSize,
             int64_t(q.x) + arrowHandleHalfSize, int64_t(q.y) + arrowHandleHalfSize);
    if (center.present) {
        const vArrowRect r = CenterRect(start, end, center.width, center.height);
        // CenterRect answers in drawn coordinates, so the shift comes off to match the other
        // points in the box.
        Take(p.box, int64_t(r.left) - arrowShift, int64_t(r.top) - arrowShift, int64_t(r.right) - arrowShift,
             int64_t(r.bottom) - arrowShift);
    }
    // Rebasing waits until the box is final, as its corner can still move while parts are added.
    for (vArrowPt& q : p.outline)
        q = Less(q, p.box);
    for (vArrowPt& q : p.wide)
        q = Less(q, p.box);
    p.start = Less(start, p.box);
    p.end = Less(end, p.box);
    placed = p;
    return true;
}

vArrowRamp MakeColorRamp(uint32_t rgb)
{
    vArrowRamp ramp{};
    ramp[0] = rgb;
    for (int i = 1; i < arrowRampSteps; ++i) {
        uint32_t next = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            // Each component falls separately: 100 goes down to 4 in eight steps and stays there,
            // since 4 - 12 is not above 0.
            const int part = int(ramp[size_t(i - 1)] >> shift & 0xFF);
            next |= uint32_t(part - 12 > 0 ? part - 12 : part) << shift;
        }
        ramp[size_t(i)] = next;
    }
    return ramp;
}

void vArrowFades::Prepare(bool start, bool end, bool animate)
{
    // A handle not chosen keeps its step, so a fade already running goes on; likewise a false
    // animate leaves the flag as it is.
    if (start)
        steps[0] = arrowRampSteps - 1;
    if (end)
        steps[1] = arrowRampSteps - 1;
    if (animate)
        animated = true;
}

void vArrowFades::Advance()
{
    for (int& step : steps)
        if (step > 0)
            --step;
    // The flag lasts as long as the longer fade; from step 15 that is fifteen calls.
    if (steps[0] == 0 && steps[1] == 0)
        animated = false;
}

vActivityBar ActivityBarOf(vArrowRect center, int32_t penWidth, float level)
{
    vActivityBar bar;
    bar.x = Held((int64_t(center.left) + center.right - penWidth) / 2 + 1);
    bar.top = Held(int64_t(center.top) + 4);
    bar.bottom = Held(int64_t(center.bottom) - 1);
    const double shown = std::clamp(double(level), 0.0, 1.0);
    // Screen y grows downward, hence 1 - shown. With top 14 and bottom 29, level 0.5 gives 21.5,
    // cut to 21; level 1 gives 14 and no passive part, level 0 gives 29 and no active part.
    bar.level = Cut((1 - shown) * (double(bar.bottom) - bar.top) + bar.top);
    bar.passive = bar.level > bar.top;
    bar.active = int64_t(bar.level) + 1 < bar.bottom;
    bar.markTop = Held(int64_t(center.top) + 1);
    return bar;
}

float DecayActivity(float level)
{
    // Whatever small remainder float rounding leaves, the next call takes it to exactly 0.
    return level - 0.2f > 0 ? level - 0.2f : 0.0f;
}
