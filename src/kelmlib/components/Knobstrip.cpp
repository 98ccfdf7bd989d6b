/*
 * Measures a picture as a strip of equal frames and computes the rectangles for drawing one of
 * them. MeasureKnobStrip comes first; its result feeds both rectangle functions, which return an
 * empty rectangle when the strip has no frames. Strip turns unusable measurements into that empty
 * strip.
 */
#include "kelmlib/components/Knobstrip.h"

#include <algorithm>

namespace {

KNOBSTRIP Strip(int32_t count, int32_t frameWidth, int32_t frameHeight, bool downwards)
{
    if (count <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return {};
    return {count, frameWidth, frameHeight, downwards};
}

// Square frames of the picture's narrower side, along its longer one.
KNOBSTRIP Squares(int32_t width, int32_t height, bool downwards)
{
    // Whole frames only: 330 x 64 across gives 5 frames of 64, and the last 10 pixels go unused.
    return downwards ? Strip(height / width, width, width, true)
                     : Strip(width / height, height, height, false);
}

int32_t Held(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

KNOBSTRIP MeasureKnobStrip(int32_t width, int32_t height, ORIENTATION orientation, int16_t forcedCount)
{
    // Must precede the switch, because Squares divides by the width or height.
    if (width <= 0 || height <= 0 || forcedCount < 0)
        return {};
    switch (orientation) {
    case orVertical:
        return forcedCount != 0 ? Strip(forcedCount, width, height / forcedCount, true)
                                : Squares(width, height, true);
    case orHorizontal:
        // More frames than pixels makes the frame width 0, which Strip turns into no frames.
        return forcedCount != 0 ? Strip(forcedCount, width / forcedCount, height, false)
                                : Squares(width, height, false);
    case orAuto:
    default:
        return Squares(width, height, height > width);
    }
}

KNOBRECT KnobFrameInStrip(const KNOBSTRIP& strip, int32_t index)
{
    if (!strip.HasFrames() || index < 0 || index >= strip.Count)
        return {};
    // Inside the picture: count x frame size never exceeds the picture's side.
    if (strip.Downwards)
        return {0, index * strip.FrameHeight, strip.FrameWidth, (index + 1) * strip.FrameHeight};
    return {index * strip.FrameWidth, 0, (index + 1) * strip.FrameWidth, strip.FrameHeight};
}

KNOBRECT KnobFrameCentred(const KNOBSTRIP& strip, int32_t controlWidth, int32_t controlHeight)
{
    if (!strip.HasFrames())
        return {};
    // A frame larger than the control gets a negative left: 50 / 2 - 64 / 2 = -7. The 64-bit sums
    // cannot overflow before Held limits them.
    const int64_t left = int64_t(controlWidth / 2) - strip.FrameWidth / 2;
    const int64_t top = int64_t(controlHeight / 2) - strip.FrameHeight / 2;
    return {Held(left), Held(top), Held(left + strip.FrameWidth), Held(top + strip.FrameHeight)};
}
