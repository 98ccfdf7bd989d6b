/*
 * Checks how a strip picture is divided into frames and where a frame lies in the picture and in
 * the control. MeasureKnobStrip turns the picture's size, the orientation and a forced count into
 * a KNOBSTRIP, and the two rectangle functions work from that result alone, so their tests measure
 * a strip first. A size that gives no frames yields a default KNOBSTRIP, and from it both
 * functions give an empty rectangle.
 */
#include "kelmlib/components/Knobstrip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(MeasureKnobStrip, FramesByShapeOrientationAndForcedCount)
{
    // The expected strip is the count, the frame's width and height, and whether frames run
    // downwards. Without a forced count frames are squares on the strip's breadth, so 1280 x 64
    // holds 20. A forced count divides the length and drops the remainder: 400 / 3 gives 133 rows,
    // one unused. 300 / 301 gives 0, so there are no frames.
    struct Case {
        int32_t width, height;
        ORIENTATION orientation;
        int16_t forced;
        KNOBSTRIP expected;
    } cases[] = {
        {1280, 64, orAuto, 0, {20, 64, 64, false}},
        {1280, 64, orAuto, 7, {20, 64, 64, false}}, // auto takes no forced count
        {64, 64, orAuto, 0, {1, 64, 64, false}},    // square: one frame across
        {30, 100, orAuto, 0, {3, 30, 30, true}},    // tall strip, the rest of 10 rows unused
        {100, 30, orAuto, 0, {3, 30, 30, false}},
        {40, 400, orVertical, 0, {10, 40, 40, true}},
        {40, 400, orVertical, 4, {4, 40, 100, true}},
        {40, 400, orVertical, 3, {3, 40, 133, true}},
        {400, 40, orHorizontal, 0, {10, 40, 40, false}},
        {400, 40, orHorizontal, 8, {8, 50, 40, false}},
        {400, 40, orVertical, 0, {}},     // a wide picture has no square frames downwards
        {40, 400, orHorizontal, 0, {}},   // nor a tall one across
        {300, 40, orHorizontal, 301, {}}, // frames narrower than a pixel
        {40, 300, orVertical, 301, {}},
        {40, 300, orVertical, -2, {}},
        {0, 64, orAuto, 0, {}},
        {1280, 0, orAuto, 0, {}},
        {0, 0, orHorizontal, 4, {}},
        {0, 64, orVertical, 2, {}},
        {-64, 64, orAuto, 0, {}},
        {std::numeric_limits<int32_t>::max(),
         1,
         orAuto,
         0,
         {std::numeric_limits<int32_t>::max(), 1, 1, false}},
    };
    for (const Case& c : cases) {
        const KNOBSTRIP strip = MeasureKnobStrip(c.width, c.height, c.orientation, c.forced);
        EXPECT_EQ(strip, c.expected) << c.width << " x " << c.height << " orientation " << int(c.orientation)
                                     << " forced " << c.forced << ": " << strip.Count << " of "
                                     << strip.FrameWidth << " x " << strip.FrameHeight;
        // HasFrames has to agree with the count on the empty strips too.
        EXPECT_EQ(strip.HasFrames(), c.expected.Count > 0);
    }
}

TEST(KnobFrameInStrip, FramesAcrossOrDownwardsAndNothingOutside)
{
    const KNOBSTRIP across = MeasureKnobStrip(1280, 64, orAuto, 0);
    const KNOBSTRIP downwards = MeasureKnobStrip(40, 400, orVertical, 4);
    // Rectangles leave out their right and bottom edges: frame 1 of 64 pixels runs from 64 to 128,
    // where frame 2 starts. The strip is held by reference; the temporary KNOBSTRIP{} lives as
    // long as the array because of the brace initialisation, which a constructor taking the strip
    // would not give.
    struct Case {
        const KNOBSTRIP& strip;
        int32_t index;
        KNOBRECT expected;
    } cases[] = {
        {across, 0, {0, 0, 64, 64}},
        {across, 1, {64, 0, 128, 64}},
        {across, 19, {1216, 0, 1280, 64}},
        {across, 20, {}},
        {across, -1, {}},
        {downwards, 0, {0, 0, 40, 100}},
        {downwards, 3, {0, 300, 40, 400}},
        {downwards, 4, {}},
        {KNOBSTRIP{}, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KnobFrameInStrip(c.strip, c.index), c.expected) << "frame " << c.index;
}

TEST(KnobFrameCentred, IntegerHalvesOfControlAndFrame)
{
    const KNOBSTRIP square = MeasureKnobStrip(64, 16, orAuto, 0); // 4 frames of 16 x 16
    const KNOBSTRIP odd = MeasureKnobStrip(45, 15, orAuto, 0);    // 3 frames of 15 x 15
    // Control and frame are halved separately, each rounding down, and then subtracted. For 32 and
    // a frame of 15 this is 16 - 7 = 9, whereas halving the difference would give 8. The rectangle
    // keeps the frame's full size even when it starts at a negative position.
    struct Case {
        const KNOBSTRIP& strip;
        int32_t width, height;
        KNOBRECT expected;
    } cases[] = {
        {square, 32, 32, {8, 8, 24, 24}},  {square, 16, 16, {0, 0, 16, 16}},
        {square, 33, 31, {8, 7, 24, 23}},  {odd, 32, 32, {9, 9, 24, 24}}, // 16 - 7
        {square, 10, 4, {-3, -6, 13, 10}}, // a control smaller than the frame cuts it on every side
        {square, 0, 0, {-8, -8, 8, 8}},    {KNOBSTRIP{}, 32, 32, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KnobFrameCentred(c.strip, c.width, c.height), c.expected) << c.width << " x " << c.height;
}

} // namespace
