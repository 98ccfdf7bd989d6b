/*
 * Turns knob values into frames and thumb positions, and pointer, key and wheel input back into
 * values. The functions keep no state: each works from its arguments alone, and a case without a
 * usable answer hands back the caller's current value or frame. CalcKnobPosInTrack and
 * PixPosToValue undo each other, so a change to the offsets or the inversion in one needs the same
 * in the other. Drag and wheel results are not held to the range here.
 */
#include "kelmlib/components/Knobmath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// trunc of a value computed from decimal fractions: one that lies within a few units of the last
// place of a whole number is that number. 0.1 of a 100-pixel track is 10 in the decimals the user
// set, but 10.000000000000000555 in binary, and 80 - that would truncate to 79.
double TruncWhole(double v)
{
    const double nearest = std::round(v);
    // The tolerance grows with the value but never drops below 1e-12, so results near zero still
    // snap.
    if (std::abs(v - nearest) <= 1e-12 * std::max(1.0, std::abs(v)))
        return nearest;
    return std::trunc(v);
}

// A coordinate truncated toward zero into 16 bits, held to their range.
int16_t ToInt16(double v)
{
    // Written as a negated test so that NaN lands here too and becomes 0. Both limits are checked
    // before the cast, since converting an out-of-range double to an integer is undefined.
    if (!(v > -32768.0))
        return v != v ? 0 : int16_t(-32768);
    if (v >= 32767.0)
        return 32767;
    return int16_t(TruncWhole(v));
}

} // namespace

int CalcKnobIndex(double value, double min, double max, int frames, bool inverted, int current)
{
    if (frames <= 0)
        return current;
    // A range wider than a double holds (max - min overflows) has no frame width either.
    const double range = max - min;
    const double width = range / frames;
    if (width == 0 || !std::isfinite(range) || !std::isfinite(width) || std::isnan(value))
        return current;
    double index = (value - min) / width;
    // Mirrored before truncation: with 5 frames over 0..100, value 30 gives 1.5, frame 1, or
    // inverted 3.5, frame 3. On a boundary such as 20 the results are frames 1 and 4.
    if (inverted)
        index = frames - index;
    index = TruncWhole(index);
    if (!(index < frames))
        return frames - 1;
    if (index < 0)
        return 0;
    return int(index);
}

bool CalcKnobPosInTrack(const vKnobTrack& track, double value, double min, double max, bool inverted,
                        vKnobThumb& thumb)
{
    const double range = max - min;
    const double width = double(track.right) - track.left;
    const double height = double(track.bottom) - track.top;
    const double length = track.horizontal ? width : height;
    const double usable = length - length * track.begOff - length * track.endOff;
    if (usable == 0 || range == 0 || !std::isfinite(usable / range))
        return false;
    // A 0..100 track with both offsets 0.1 has 80 usable pixels, so value 25 of 0..100 lies 20
    // along: at 30, or at 70 when inverted.
    const double along = (value - min) * usable / range;
    if (track.horizontal) {
        thumb.y = ToInt16(track.top + height * track.center);
        thumb.x = ToInt16(inverted ? track.right - width * track.endOff - along
                                   : track.left + width * track.begOff + along);
    } else {
        thumb.x = ToInt16(track.left + width * track.center);
        thumb.y = ToInt16(inverted ? track.bottom - height * track.endOff - along
                                   : track.top + height * track.begOff + along);
    }
    return true;
}

double PixPosToValue(double pos, double span, double begOff, double endOff, double min, double max,
                     bool inverted, double current)
{
    const double p = pos - span * begOff;
    const double usable = span - (begOff + endOff) * span;
    const double range = max - min;
    if (usable == 0 || range == 0 || !std::isfinite(range / usable))
        return current;
    // The same track read back: position 30 gives p = 20 and the value 25, or 75 when inverted.
    return inverted ? max - range / usable * p : min + range / usable * p;
}

double MovementValue(double value, int delta, int sensibility, double min, double max)
{
    if (sensibility == 0)
        return value;
    // Halved as a double, so an odd sensibility keeps its half pixel: 25 allows 12.5 either way.
    const double limit = std::abs(sensibility) * 0.5;
    double d = delta;
    if (d > limit)
        d = limit;
    else if (d < -limit)
        d = -limit;
    return value + d * (max - min) / sensibility;
}

double CheckBoxNextValue(double value, double min, double max, int frames)
{
    if (frames < 2)
        return value;
    // Three frames over 0..1 step 0, 0.5, 1; the next sum, 1.5, passes max and wraps to 0.
    const double next = value + (max - min) / (frames - 1);
    return next > max ? min : next;
}

double KeyStep(double step, bool ctrlDown, bool rightCtrlDown)
{
    if (ctrlDown)
        step *= 2;
    if (rightCtrlDown)
        step *= 2;
    return step;
}

namespace {

double ToEndOrMiddle(double value, double end, double min, double max)
{
    // The comparison is exact, so repeated presses alternate between the end and the middle.
    return value == end ? (max + min) * 0.5 : end;
}

} // namespace

double HomeValue(double value, double min, double max, bool inverted)
{
    return ToEndOrMiddle(value, inverted ? min : max, min, max);
}

double EndValue(double value, double min, double max, bool inverted)
{
    return ToEndOrMiddle(value, inverted ? max : min, min, max);
}

double WheelValue(double value, double step, double multiplier, bool inverted, int delta)
{
    double s = step * multiplier;
    if (inverted)
        s = -s;
    return delta < 1 ? value + s : value - s;
}
