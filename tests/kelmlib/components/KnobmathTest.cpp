/*
 * Checks the functions that turn a value into a picture frame or a thumb position, and those that
 * turn pixels, mouse movement, clicks, keys and wheel messages back into values. Most tests are
 * tables of inputs with the result worked out by hand. Where nothing can be computed, the frame
 * and pixel functions hand back the number passed as their last argument, and the thumb function
 * returns false and leaves the caller's thumb alone. Some cases sit where binary fractions fall
 * just short of a whole number, because a bare truncation would be one off there.
 */
#include "kelmlib/components/Knobmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(KnobIndex, FramesOfTheRange)
{
    // The frame is the value's share of the range times the number of frames, truncated and held
    // to 0..frames - 1. Over 20 frames 4.9 gives 0.98 and so frame 0, while 5 gives frame 1.
    // Inverted, the share is taken off the frame count before truncating: 5.1 gives 20 - 1.02 =
    // 18.98 and so frame 18.
    struct Case {
        double value, min, max;
        int frames;
        bool inverted;
        int expected;
    } cases[] = {
        {100, 0, 100, 20, false, 19}, // n itself is the last frame
        {4.9, 0, 100, 20, false, 0},
        {5, 0, 100, 20, false, 1},
        {0, 0, 100, 20, false, 0},
        {-10, 0, 100, 20, false, 0},  // below the range
        {150, 0, 100, 20, false, 19}, // above it
        {0, 0, 100, 20, true, 19},    // inverted: the minimum shows the last frame
        {100, 0, 100, 20, true, 0},
        {4.9, 0, 100, 20, true, 19}, // trunc(20 - 0.98)
        {5, 0, 100, 20, true, 19},
        {5.1, 0, 100, 20, true, 18},
        {1, 0, 1, 2, false, 1},
        {0.5, -1, 1, 4, false, 3},
        // 0.3 / 0.1 is 2.9999999999999996 in binary: the third frame all the same
        {0.3, 0, 1, 10, false, 3},
        {0.7, 0, 1, 10, false, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcKnobIndex(c.value, c.min, c.max, c.frames, c.inverted, 7), c.expected)
            << c.value << " in " << c.min << ".." << c.max << " over " << c.frames
            << (c.inverted ? " inv" : "");
}

TEST(KnobIndex, ZeroDivisorsKeepTheFrame)
{
    // NaN compares false with everything, so limiting the value with < and > would not catch it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CalcKnobIndex(50, 0, 100, 0, false, 7), 7);  // no frames
    EXPECT_EQ(CalcKnobIndex(50, 30, 30, 20, false, 7), 7); // Max = Min
    EXPECT_EQ(CalcKnobIndex(nan, 0, 100, 20, false, 7), 7);
    // 1e308 minus -1e308 exceeds the largest double and becomes infinite. Dividing by it would
    // quietly give frame 0, so the current frame is kept instead.
    EXPECT_EQ(CalcKnobIndex(1e300, -1e308, 1e308, 20, false, 7), 7); // the range overflows
}

TEST(KnobTrack, ThumbAlongTheTrack)
{
    // A track is its left, top, right and bottom edges, the parts cut off at its beginning and
    // end, the thumb's place across the track as a part of its breadth, and whether it is
    // horizontal. With offsets 0.1 and 0.2 on 100 pixels, 70 remain for the range; the 0.25 puts x
    // at a quarter of 20, which is 5.
    struct Case {
        vKnobTrack track;
        double value;
        bool inverted;
        int x, y;
    } cases[] = {
        {{0, 0, 20, 100, 0, 0, 0.5, false}, 0, false, 10, 0},
        {{0, 0, 20, 100, 0, 0, 0.5, false}, 50, false, 10, 50},
        {{0, 0, 20, 100, 0, 0, 0.5, false}, 50, true, 10, 50},
        {{0, 0, 20, 100, 0, 0, 0.5, false}, 25, true, 10, 75},
        {{0, 0, 20, 100, 0.1, 0.2, 0.25, false}, 100, false, 5, 80}, // 10 + 70
        {{0, 0, 20, 100, 0.1, 0.2, 0.25, false}, 100, true, 5, 10},  // 100 - 20 - 70
        {{10, 5, 110, 25, 0, 0, 0.5, true}, 30, false, 40, 15},      // horizontal: axes exchanged
        {{10, 5, 110, 25, 0, 0, 0.5, true}, 30, true, 80, 15},
        {{0, 0, 20, 99, 0, 0, 0.5, false}, 33.3, false, 10, 32}, // truncated
        // 100 * 0.29 is 28.999999999999996 in binary: the pixel is 29 all the same
        {{0, 0, 20, 100, 0.29, 0, 0.5, false}, 0, false, 10, 29},
        {{0, 0, 100, 20, 0.29, 0, 0.5, true}, 0, false, 29, 10},
    };
    for (const Case& c : cases) {
        vKnobThumb thumb;
        ASSERT_TRUE(CalcKnobPosInTrack(c.track, c.value, 0, 100, c.inverted, thumb)) << c.value;
        EXPECT_EQ(thumb.x, c.x) << c.value;
        EXPECT_EQ(thumb.y, c.y) << c.value;
    }
}

TEST(KnobTrack, ZeroLengthOrEmptyRangeKeepsTheThumb)
{
    struct Case {
        vKnobTrack track;
        double min, max;
    } cases[] = {
        {{0, 0, 20, 0, 0, 0, 0.5, false}, 0, 100},       // no height
        {{0, 0, 0, 40, 0, 0, 0.5, true}, 0, 100},        // no width, horizontal
        {{0, 0, 20, 100, 0.5, 0.5, 0.5, false}, 0, 100}, // offsets take the whole track
        {{0, 0, 20, 100, 0, 0, 0.5, false}, 40, 40},     // Max = Min
    };
    for (const Case& c : cases) {
        // Starts from a position that a computed thumb would not have: value 50 on the 20 by 100
        // track without offsets would give 10, 50. An unchanged 3, 4 therefore shows that nothing
        // was written.
        vKnobThumb thumb{3, 4};
        EXPECT_FALSE(CalcKnobPosInTrack(c.track, 50, c.min, c.max, false, thumb));
        EXPECT_EQ(thumb.x, 3);
        EXPECT_EQ(thumb.y, 4);
    }
}

TEST(KnobTrack, HugeCoordinatesStayIn16Bits)
{
    vKnobThumb thumb;
    // The value is not held to the range here, so 1e9 over 0..100 on 100 pixels asks for pixel
    // 1e9. The result stops at the ends of a 16-bit integer, where a plain narrowing would wrap to
    // an unrelated position.
    ASSERT_TRUE(CalcKnobPosInTrack({0, 0, 20, 100, 0, 0, 0.5, false}, 1e9, 0, 100, false, thumb));
    EXPECT_EQ(thumb.y, 32767);
    ASSERT_TRUE(CalcKnobPosInTrack({0, 0, 20, 100, 0, 0, 0.5, false}, -1e9, 0, 100, false, thumb));
    EXPECT_EQ(thumb.y, -32768);
}

TEST(KnobPixPos, PositionsToValues)
{
    // The value is the position past the first offset divided by the length between the offsets,
    // so 50 with offsets of 0.1 is 40 / 80. Inverted, it is measured from the other end: 20 gives
    // 80. A caller that needs a value within the range has to clamp it. The fallback -1 passed
    // below is expected by no case.
    struct Case {
        double pos, span, beg, end;
        bool inverted;
        double expected;
    } cases[] = {
        {0, 100, 0, 0, false, 0},       {50, 100, 0, 0, false, 50},
        {100, 100, 0, 0, false, 100},   {50, 100, 0, 0, true, 50},
        {20, 100, 0, 0, true, 80},      {10, 100, 0.1, 0.1, false, 0},
        {50, 100, 0.1, 0.1, false, 50}, {90, 100, 0.1, 0.1, false, 100},
        {150, 100, 0, 0, false, 150}, // not held to the range
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PixPosToValue(c.pos, c.span, c.beg, c.end, 0, 100, c.inverted, -1), c.expected)
            << c.pos;
}

TEST(KnobPixPos, NothingToMapOntoKeepsTheValue)
{
    EXPECT_EQ(PixPosToValue(5, 0, 0, 0, 0, 100, false, 42), 42);       // zero-width rectangle
    EXPECT_EQ(PixPosToValue(5, 100, 0.5, 0.5, 0, 100, false, 42), 42); // offsets leave nothing
    // An empty range would not divide by zero here, and the formula would give 60. The function
    // still hands back the caller's 42.
    EXPECT_EQ(PixPosToValue(5, 100, 0, 0, 60, 60, false, 42), 42);     // Max = Min
}

TEST(KnobMovement, DeltaLimitedToHalfTheSensibility)
{
    // The movement is first limited to half the sensibility, then divided by it and scaled to the
    // range, starting from 30. A delta of 80 at sensibility 100 counts as 50 and gives 80. The
    // result is not clamped, so -80 ends at -20.
    struct Case {
        int delta, sensibility;
        double expected;
    } cases[] = {
        {10, 100, 40},                  // ten pixels: a tenth of the range
        {-10, 100, 20},  {80, 100, 80}, // a jump of 80 adds only 50
        {-80, 100, -20}, {50, 100, 80},
        {10, 200, 35},   {10, -100, 20}, // a negative sensibility turns the direction
        {80, -100, -20}, {10, 0, 30},    // sensibility 0: no change
        {0, 100, 30},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MovementValue(30, c.delta, c.sensibility, 0, 100), c.expected)
            << c.delta << " / " << c.sensibility;
}

TEST(KnobCheckBox, CyclesThroughTheFrames)
{
    EXPECT_EQ(CheckBoxNextValue(0, 0, 1, 2), 1);
    EXPECT_EQ(CheckBoxNextValue(1, 0, 1, 2), 0);
    // Three frames split the range into two steps, so a click adds 100 / 2 = 50, and a click at
    // the maximum returns to the minimum.
    EXPECT_EQ(CheckBoxNextValue(0, 0, 100, 3), 50);
    EXPECT_EQ(CheckBoxNextValue(50, 0, 100, 3), 100);
    EXPECT_EQ(CheckBoxNextValue(100, 0, 100, 3), 0);
    // With one frame the step would be the range divided by zero, so the value stays as it is.
    EXPECT_EQ(CheckBoxNextValue(0.5, 0, 1, 1), 0.5); // a one-frame strip
    EXPECT_EQ(CheckBoxNextValue(0.5, 0, 1, 0), 0.5);
}

TEST(KnobKeys, StepsAndEnds)
{
    // The first flag doubles the step, and both flags together make it four times as large.
    EXPECT_EQ(KeyStep(3, false, false), 3);
    EXPECT_EQ(KeyStep(3, true, false), 6);
    EXPECT_EQ(KeyStep(3, true, true), 12);
    // Home twice from 30: the maximum, then the middle; End likewise with the minimum.
    EXPECT_EQ(HomeValue(30, 0, 100, false), 100);
    // A key pressed when the value is already at its target goes to the middle, (0 + 100) / 2.
    // Inversion swaps the targets of Home and End.
    EXPECT_EQ(HomeValue(100, 0, 100, false), 50);
    EXPECT_EQ(HomeValue(30, 0, 100, true), 0);
    EXPECT_EQ(HomeValue(0, 0, 100, true), 50);
    EXPECT_EQ(EndValue(30, 0, 100, false), 0);
    EXPECT_EQ(EndValue(0, 0, 100, false), 50);
    EXPECT_EQ(EndValue(30, 0, 100, true), 100);
}

TEST(KnobWheel, OneStepPerMessage)
{
    // The step is 2 times 1.5, which is 3. Just the sign of the last argument counts, so 960 moves
    // as far as 120, and 0 goes the same way as a negative number. A positive one lowers the value
    // unless inverted.
    EXPECT_EQ(WheelValue(10, 2, 1.5f, false, -120), 13);
    EXPECT_EQ(WheelValue(10, 2, 1.5f, false, 0), 13);
    EXPECT_EQ(WheelValue(10, 2, 1.5f, false, 120), 7);
    EXPECT_EQ(WheelValue(10, 2, 1.5f, false, 960), 7);
    EXPECT_EQ(WheelValue(10, 2, 1.5f, true, 120), 13);
    EXPECT_EQ(WheelValue(10, 2, 1.5f, true, -120), 7);
}

} // namespace
