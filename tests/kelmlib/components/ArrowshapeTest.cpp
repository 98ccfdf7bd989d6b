/*
 * Checks the geometry and the small state helpers behind an arrow shape, using numbers worked out
 * by hand. An arrow starts as a template lying along the x axis, gets a wider copy for drawing, is
 * turned to the line's direction, and is then moved so that its coordinates count from the corner
 * of its bounding box. The placement tests run that whole path, while the tests before them pin
 * its single steps. The rest covers the centre image, the handles, the colour ramp, the fades and
 * the activity bar, which are plain values that need no window. Most expected values hinge on
 * where a fraction is cut, so a change in the order of rounding and adding shows up as a
 * difference of one.
 */
#include "kelmlib/components/Arrowshape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>

// Found by argument lookup in the namespace of the types, so global.
static std::ostream& operator<<(std::ostream& out, const vArrowPt& p)
{
    // GoogleTest uses these operators to print a point or rectangle in a failure message; without
    // them it would show raw bytes.
    return out << "(" << p.x << "," << p.y << ")";
}

static std::ostream& operator<<(std::ostream& out, const vArrowRect& r)
{
    return out << "[" << r.left << "," << r.top << " " << r.right << "," << r.bottom << "]";
}

TEST(ArrowOutline, TemplateIsAShaftWithTwoBarbsOnEachSide)
{
    // Seventeen points, the last repeating the first to close the outline. Each barb runs 8 along
    // the axis while it drops from 8 to the shaft's 2, as from (6, 8) to (14, 2).
    const vArrowOutline expected = {{{0, 2},
                                     {6, 2},
                                     {6, 8},
                                     {14, 2},
                                     {85, 2},
                                     {85, 8},
                                     {93, 2},
                                     {99, 2},
                                     {99, -2},
                                     {93, -2},
                                     {85, -8},
                                     {85, -2},
                                     {14, -2},
                                     {6, -8},
                                     {6, -2},
                                     {0, -2},
                                     {0, 2}}};
    const vArrowOutline outline = CreateArrow(100, 8, 2);
    EXPECT_EQ(outline, expected);

    // The drawn outline: the upper half (points 0 to 7) one lower, the rest one higher.
    const vArrowOutline wide = WidenArrow(outline);
    // The split goes by index, not by the sign of y: point 16 repeats point 0 in the template, but
    // widening takes point 0 to (0, 3) and point 16 to (0, 1).
    for (size_t i = 0; i < wide.size(); ++i) {
        EXPECT_EQ(wide[i].x, expected[i].x) << i;
        EXPECT_EQ(wide[i].y, expected[i].y + (i <= 7 ? 1 : -1)) << i;
    }
}

TEST(ArrowOutline, ShaftHalfWidthFallsBackToAQuarterOfTheBarbs)
{
    // A positive line width is taken as it is, even 7 against barbs of 8. Zero or less gives
    // arrowWidth / 4, but at least 1: 20 gives 5, and 2 / 4 = 0 becomes 1.
    struct Case {
        int32_t arrowWidth, lineWidth, expected;
    } cases[] = {{8, 2, 2}, {8, 0, 2}, {20, 0, 5}, {20, -3, 5}, {2, 0, 1}, {0, 0, 1}, {8, 7, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(ShaftHalfWidth(c.arrowWidth, c.lineWidth), c.expected)
            << c.arrowWidth << " " << c.lineWidth;
}

TEST(ArrowOutline, RotationRoundsHalfUpAndCutsTowardZero)
{
    // The offset (10, 20) is added after the cut. For (5, -3) along x, -2.5 cuts to -2 and gives
    // 18; adding 20 first would give 17.5 and cut to 17.
    const double c = 0.6, s = 0.8; // (0,0) to (30,40)
    struct Case {
        vArrowPt in;
        double c, s;
        vArrowPt expected;
    } cases[] = {
        {{5, 3}, 1, 0, {15, 23}},   // along x: moved only
        {{5, -3}, 1, 0, {15, 18}},  // -3 + 0.5 cuts to -2
        {{6, 8}, 0, 1, {3, 26}},    // 90 degrees: (-8 + 0.5) cuts to -7
        {{6, -8}, 0, 1, {18, 26}},  // 8.5 cuts to 8
        {{49, 2}, c, s, {38, 60}},  // 28.3, 40.9
        {{0, -2}, c, s, {12, 20}},  // 2.1, -0.7
        {{-10, 0}, -1, 0, {20, 20}} // pointing left
    };
    for (const Case& k : cases)
        EXPECT_EQ(RotatePoint(k.in, k.c, k.s, 10, 20), k.expected) << k.in;
}

TEST(ArrowPlacement, AlongTheXAxisFrom0To100)
{
    vArrowPlacement p;
    ASSERT_TRUE(PlaceArrowShape({0, 0}, {100, 0}, 8, 2, {}, p));
    // Wider outline x 0..99, y -8..9 (the lower side rounds toward the axis); the handles reach 4
    // beyond each end.
    EXPECT_EQ(p.box, (vArrowRect{-4, -8, 104, 9}));
    // The size is the box's extent plus 3: 104 - (-4) = 108 across and 9 - (-8) = 17 down.
    EXPECT_EQ(p.Width(), 108 + 3);
    EXPECT_EQ(p.Height(), 17 + 3);
    // Subtracting the box's corner (-4, -8) makes the points relative, so (0, 0) becomes (4, 8).
    EXPECT_EQ(p.start, (vArrowPt{4, 8}));
    EXPECT_EQ(p.end, (vArrowPt{104, 8}));
    // Relative to the box: the tail's upper corner, the barbs and the head.
    EXPECT_EQ(p.outline[0], (vArrowPt{4, 10}));
    EXPECT_EQ(p.outline[2], (vArrowPt{10, 16}));
    EXPECT_EQ(p.outline[5], (vArrowPt{89, 16}));
    EXPECT_EQ(p.outline[7], (vArrowPt{103, 10}));
    EXPECT_EQ(p.outline[10], (vArrowPt{89, 1}));
    EXPECT_EQ(p.wide[0], (vArrowPt{4, 11}));
    EXPECT_EQ(p.wide[2], (vArrowPt{10, 17}));
    // The lower barb (6, -8) widens to -9, -8.5 cuts to -8, and the box's top at -8 brings it to
    // 0.
    EXPECT_EQ(p.wide[13], (vArrowPt{10, 0}));
    EXPECT_EQ(p.wide[15], (vArrowPt{4, 6}));
}

TEST(ArrowPlacement, DownwardAndDiagonalArrows)
{
    vArrowPlacement down;
    ASSERT_TRUE(PlaceArrowShape({50, 10}, {50, 110}, 8, 2, {}, down));
    // Pointing down, the wider barbs reach x 50 - 8 and 50 + 9 (-9 + 0.5 and 9 + 0.5 cut toward 0).
    EXPECT_EQ(down.box, (vArrowRect{42, 6, 59, 114}));
    EXPECT_EQ(down.start, (vArrowPt{8, 4}));
    EXPECT_EQ(down.end, (vArrowPt{8, 104}));
    EXPECT_EQ(down.outline[2], (vArrowPt{1, 10})); // the tail barb (6, 8) -> (-7, 6) + (50, 10)

    vArrowPlacement diagonal;
    ASSERT_TRUE(PlaceArrowShape({0, 0}, {30, 40}, 8, 2, {}, diagonal));
    // Length 50, direction (0.6, 0.8); the handles bound the box, the outline lies inside it.
    EXPECT_EQ(diagonal.box, (vArrowRect{-4, -4, 34, 44}));
    EXPECT_EQ(diagonal.start, (vArrowPt{4, 4}));
    EXPECT_EQ(diagonal.wide[2], (vArrowPt{1, 14}));  // (6, 9): 3.6 - 7.2 + 0.5 and 4.8 + 5.4 + 0.5
    EXPECT_EQ(diagonal.wide[7], (vArrowPt{31, 45})); // (49, 3): 27.5 and 41.5
    EXPECT_EQ(diagonal.wide[8], (vArrowPt{36, 41})); // (49, -3): 32.3 and 37.9
    EXPECT_EQ(diagonal.wide[13], (vArrowPt{15, 4})); // (6, -9): 11.3 and -0.1
}

TEST(ArrowPlacement, EqualPointsChangeNothing)
{
    vArrowPlacement p;
    // Recognisable values go in first, so that a write made before the function gives up would
    // show. Equal points have no direction to turn the arrow to.
    p.box = {1, 2, 3, 4};
    p.start = {7, 7};
    EXPECT_FALSE(PlaceArrowShape({20, 30}, {20, 30}, 8, 2, {true, 40, 20}, p));
    EXPECT_EQ(p.box, (vArrowRect{1, 2, 3, 4}));
    EXPECT_EQ(p.start, (vArrowPt{7, 7}));
}

TEST(ArrowPlacement, TheCentreImageWidensTheBox)
{
    vArrowPlacement p;
    ASSERT_TRUE(PlaceArrowShape({0, 0}, {100, 0}, 8, 2, {true, 40, 20}, p));
    // Centred on (53, 3) as drawn: 33..73 by -7..13, so -10..10 before the shift.
    EXPECT_EQ(p.box, (vArrowRect{-4, -10, 104, 10}));
    EXPECT_EQ(p.Height(), 23);
    // The ends are already relative to the box, so this is the image's place within it: (4 + 104 +
    // 7) / 2 = 57 less 20 gives 37, and (10 + 10 + 7) / 2 = 13 less 10 gives 3.
    EXPECT_EQ(CenterRect(p.start, p.end, 40, 20), (vArrowRect{37, 3, 77, 23}));
}

TEST(ArrowPlacement, LongLinesStayInRange)
{
    constexpr int32_t big = std::numeric_limits<int32_t>::max();
    vArrowPlacement p;
    // The ends lie 4294967294 apart, more than 32 bits with a sign can hold. Only the order of the
    // edges is checked, since a wrapped coordinate would be likely to swap them.
    ASSERT_TRUE(PlaceArrowShape({-big, 0}, {big, 0}, 8, 2, {true, 40, 20}, p));
    EXPECT_LE(p.box.left, p.box.right);
    EXPECT_LE(p.box.top, p.box.bottom);
}

TEST(ArrowCenter, CentredOnTheShiftedMiddleHalvesCutTowardZero)
{
    // The middle is (start + end + 7) / 2 for each axis, and half the size, also cut, is taken
    // off: 18 - 7 / 2 = 15. The right edge is left plus the full width, so an odd size is kept.
    struct Case {
        vArrowPt start, end;
        int32_t width, height;
        vArrowRect expected;
    } cases[] = {
        {{0, 0}, {100, 0}, 40, 20, {33, -7, 73, 13}},
        {{10, 10}, {20, 30}, 7, 5, {15, 21, 22, 26}},       // (37 / 2, 47 / 2) = (18, 23)
        {{-20, -20}, {-10, -10}, 4, 4, {-13, -13, -9, -9}}, // -23 / 2 = -11, not -12
        {{0, 0}, {0, 0}, 0, 0, {3, 3, 3, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CenterRect(c.start, c.end, c.width, c.height), c.expected) << c.start << c.end;
}

TEST(ArrowHandles, TheStartIsLookedAtFirst)
{
    const vArrowPt start{10, 10}, end{40, 10};
    // The result is 0 for the start, 1 for the end and -1 for neither. A handle covers its point
    // from 1 before to 6 after, so 9 to 16 hit for 10, and the rectangle's far edge 17 is already
    // outside.
    struct Case {
        int32_t x, y;
        int expected;
    } cases[] = {
        {9, 9, 0},  {16, 16, 0}, {17, 16, -1}, {16, 17, -1}, {8, 12, -1},
        {39, 9, 1}, {46, 16, 1}, {47, 10, -1}, {25, 13, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HandleAt(start, end, c.x, c.y), c.expected) << c.x << "," << c.y;
    // Overlapping handles: the start.
    EXPECT_EQ(HandleAt({10, 10}, {12, 12}, 14, 14), 0);
    EXPECT_EQ(HandleRect({10, 10}), (vArrowRect{9, 9, 17, 17}));
}

TEST(ArrowColourRamp, EachStepLowersRedGreenAndBlueBy12WhileAbove0)
{
    // Each colour byte goes down on its own and stops once it is 12 or less, so no byte borrows
    // from its neighbour. Silver's 192 reaches 192 - 15 * 12 = 12 in the last entry.
    struct Case {
        uint32_t colour;
        uint32_t second;
        uint32_t last;
    } cases[] = {
        {0x0000FF00, 0x0000F300, 0x00004B00}, // green: 255 - 15 * 12 = 75
        {0x000000FF, 0x000000F3, 0x0000004B}, // red: dark red at the end
        {0x00C0C0C0, 0x00B4B4B4, 0x000C0C0C}, // silver
        {0x00640C0D, 0x00580C01, 0x00040C01}, // 13, 12 and 100
        {0x00000000, 0x00000000, 0x00000000},
    };
    for (const Case& c : cases) {
        const vArrowRamp ramp = MakeColorRamp(c.colour);
        EXPECT_EQ(ramp[0], c.colour) << std::hex << c.colour;
        EXPECT_EQ(ramp[1], c.second) << std::hex << c.colour;
        EXPECT_EQ(ramp[15], c.last) << std::hex << c.colour;
    }
    // 13 goes to 1 and stays; 12 never goes (it would reach 0); 100 goes down in every step it can.
    const vArrowRamp ramp = MakeColorRamp(0x00640C0D);
    // 100 - 8 * 12 = 4 is reached at entry 8, and from there on nothing changes.
    EXPECT_EQ(ramp[8], 0x00040C01u);
    EXPECT_EQ(ramp[9], 0x00040C01u);
}

TEST(ArrowFades, StepsRunFrom15DownAndTheAnimationEndsAt0)
{
    vArrowFades fades;
    fades.Prepare(false, true, true);
    EXPECT_EQ(fades.steps[0], 0);
    EXPECT_EQ(fades.steps[1], 15);
    EXPECT_TRUE(fades.animated);
    // Fourteen calls take the step from 15 to 1; the fifteenth, below, reaches 0 and ends the
    // animation.
    for (int i = 1; i < 15; ++i)
        fades.Advance();
    EXPECT_EQ(fades.steps[1], 1);
    EXPECT_TRUE(fades.animated);
    fades.Advance();
    EXPECT_EQ(fades.steps[1], 0);
    EXPECT_FALSE(fades.animated);

    vArrowFades quiet;
    // Without animation the chosen step still starts at 15, but the flag stays off.
    quiet.Prepare(true, true, false);
    EXPECT_EQ(quiet.steps[0], 15);
    EXPECT_FALSE(quiet.animated);
}

TEST(ArrowActivityBar, TheLevelSplitsTheBarIntoPassiveAndActive)
{
    const vArrowRect center{10, 20, 30, 60}; // bar at x (40 - 1) / 2 + 1 = 20, from 24 to 59
    struct Case {
        float level;
        int32_t y;
        bool passive, active;
    } cases[] = {
        {0.5f, 41, true, true}, // 0.5 * 35 + 24 = 41.5
        {0.0f, 59, true, false},  {1.0f, 24, false, true},
        {0.98f, 24, false, true}, {1.5f, 24, false, true}, // drawn as full: never above the bar
        {-0.5f, 59, true, false},                          // drawn as empty: never below it
    };
    for (const Case& c : cases) {
        const vActivityBar bar = ActivityBarOf(center, 1, c.level);
        EXPECT_EQ(bar.x, 20);
        EXPECT_EQ(bar.top, 24);
        EXPECT_EQ(bar.bottom, 59);
        EXPECT_EQ(bar.level, c.y) << c.level;
        EXPECT_EQ(bar.passive, c.passive) << c.level;
        EXPECT_EQ(bar.active, c.active) << c.level;
        EXPECT_EQ(bar.markTop, 21);
    }
    // A wider line moves left to stay centred: (40 - 3) / 2 + 1 = 19.
    EXPECT_EQ(ActivityBarOf(center, 3, 0.5f).x, 19);
}

TEST(ArrowActivityBar, DecayLowersBy02NeverBelow0)
{
    // 0.1 is less than one step and must end at 0, not at -0.1. The comparison allows for float
    // rounding, as 1.0 - 0.2 need not equal 0.8 exactly.
    struct Case {
        float level, expected;
    } cases[] = {{0.1f, 0.0f}, {0.2f, 0.0f}, {1.0f, 0.8f}, {0.0f, 0.0f}, {0.5f, 0.3f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(DecayActivity(c.level), c.expected) << c.level;
}
