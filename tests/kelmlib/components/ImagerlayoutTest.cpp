/*
 * Checks the integer arithmetic that places a picture in a box and divides up the area left around
 * it. Each test runs a table of plain numbers through one free function, so no window or bitmap is
 * needed. The values build on one another: a shift goes into a position, a position into the
 * picture's rectangle, and that rectangle into the bands. The PrintTo overloads stay outside the
 * unnamed namespace so that gtest finds them through the argument's type.
 */
#include "kelmlib/components/Imagerlayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

void PrintTo(const vImagerRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

void PrintTo(const vImagerBand& b, std::ostream* os)
{
    PrintTo(b.rect, os);
    // The source pixel has a meaning only for a band coloured from the picture; other bands print
    // as a bare rectangle.
    if (b.fromSource)
        *os << " pixel " << b.sourceX << "," << b.sourceY;
}

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The corner is size * fraction - picture size / 2, truncated, plus the shift: 10 * 0.33 - 5 =
// -1.7 becomes -1, and a shift of 2 gives 1. It is held to 32 bits before and after the shift, so
// 1e30 stays at kMax while -1e30 ends at kMin + 2. A NaN fraction gives 0.
TEST(ImagerManualPos, CentreAtTheFractionsTruncatedTowardZero)
{
    // The 0.7f row also needs a product wider than float: 10 * 0.7f is about 6.9999999 and
    // truncates to 6, but rounded to float it would be 7.
    struct Case {
        int32_t width, height;
        float xPos, yPos;
        int32_t picWidth, picHeight, shift;
        vImagerPoint expected;
    } cases[] = {
        {100, 50, 0.5f, 0.5f, 10, 10, 0, {45, 20}},
        {100, 50, 0.5f, 0.5f, 10, 10, 2, {47, 22}},   // a pressed button
        {100, 50, 0.5f, 0.5f, 11, 7, 0, {45, 22}},    // halves by integer division
        {7, 7, 0.5f, 0.5f, 0, 0, 0, {3, 3}},          // 3.5 goes down
        {10, 10, 0.33f, 0.05f, 10, 4, 0, {-1, -1}},   // -1.7 and -1.5 go up, toward zero
        {10, 10, 0.33f, 0.05f, 10, 4, 2, {1, 1}},     // truncated before the shift
        {10, 10, 0.7f, 0.0f, 0, 0, 0, {6, 0}},        // single precision: 0.7f is a little under 0.7
        {100, 100, 0.0f, 1.0f, 20, 20, 0, {-10, 90}}, // the picture may stand outside the box
        {100, 100, 1e30f, -1e30f, 0, 0, 2, {kMax, kMin + 2}},
        {100, 100, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0, 0, 0, {0, 50}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImagerManualPos(c.width, c.height, c.xPos, c.yPos, c.picWidth, c.picHeight, c.shift),
                  c.expected)
            << c.width << "x" << c.height << " at " << c.xPos << "," << c.yPos;
}

// A pressed button shifts by 2 even with an external image; one that is merely down shifts only
// without it. What is no button stays at 0.
TEST(ImagerButtonShift, PressedOrDownWithoutExternalImage)
{
    struct Case {
        bool isButton, pressed, down, externalImage;
        int32_t expected;
    } cases[] = {
        {false, true, true, false, 0}, {true, false, false, false, 0}, {true, true, false, false, 2},
        {true, true, false, true, 2},  {true, false, true, false, 2},  {true, false, true, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImagerButtonShift(c.isButton, c.pressed, c.down, c.externalImage), c.expected)
            << c.isButton << c.pressed << c.down << c.externalImage;
}

// A stretch replaces both edges of its own axis and leaves the other axis at the picture's size.
// The far edge saturates: kMax - 3 + 10 gives kMax, not a wrapped negative number.
TEST(ImagerPictureRect, OwnSizeOrStretchedOverTheBox)
{
    struct Case {
        bool vert, horz;
        vImagerPoint at;
        vImagerRect expected;
    } cases[] = {
        {false, false, {45, 20}, {45, 20, 55, 30}},
        {true, false, {45, 20}, {45, 0, 55, 50}},
        {false, true, {45, 20}, {0, 20, 100, 30}},
        {true, true, {45, 20}, {45, 0, 55, 50}}, // the vertical stretch wins
        {false, false, {kMax - 3, kMin}, {kMax - 3, kMin, kMax, kMin + 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImagerPictureRect(c.vert, c.horz, c.at, 10, 10, 100, 50), c.expected) << c.vert << c.horz;
}

// The expected order is left, right, top, bottom, and the vector comparison checks it. With
// ibltVert the side bands take the full height and the top and bottom ones just the picture's
// width; otherwise the split is the other way round. Borrowed colours come from the middle of the
// facing picture edge: for 11 by 7 these are pixels (0, 3) and (10, 3).
TEST(ImagerEdgeBands, WhichBandsInWhichColour)
{
    using B = vImagerBand;
    const vImagerRect middle = {45, 20, 55, 30}; // a 10 by 10 picture in a 100 by 50 box
    // y is the picture's top before stretching, passed apart from the rectangle because the two
    // can differ, as 20 and 0 do in the vertical stretch row.
    struct Case {
        const char* what;
        TImagerBreakLineType type;
        bool hasBk;
        vImagerRect picture;
        int32_t y, picWidth, picHeight;
        std::vector<vImagerBand> expected;
    } cases[] = {
        {"none",
         ibltNone,
         true,
         middle,
         20,
         10,
         10,
         {B{{0, 20, 45, 30}}, B{{55, 20, 100, 30}}, B{{0, 0, 100, 20}}, B{{0, 30, 100, 50}}}},
        {"horizontal",
         ibltHorz,
         true,
         middle,
         20,
         10,
         10,
         {B{{0, 20, 45, 30}}, B{{55, 20, 100, 30}}, B{{0, 0, 100, 20}, true, 5, 0},
          B{{0, 30, 100, 50}, true, 5, 9}}},
        {"vertical",
         ibltVert,
         true,
         middle,
         20,
         10,
         10,
         {B{{0, 0, 45, 50}, true, 0, 5}, B{{55, 0, 100, 50}, true, 9, 5}, B{{45, 0, 55, 20}},
          B{{45, 30, 55, 50}}}},
        {"no background colour", ibltVert, false, middle, 20, 10, 10, {}},
        {"odd picture",
         ibltVert,
         true,
         {45, 20, 56, 27},
         20,
         11,
         7,
         {B{{0, 0, 45, 50}, true, 0, 3}, B{{56, 0, 100, 50}, true, 10, 3}, B{{45, 0, 56, 20}},
          B{{45, 27, 56, 50}}}},
        // A picture that reaches the edges leaves no room there.
        {"whole box", ibltNone, true, {0, 0, 100, 50}, 0, 100, 50, {}},
        {"whole box, vertical", ibltVert, true, {0, 0, 100, 50}, 0, 100, 50, {}},
        {"above the top",
         ibltNone,
         true,
         {45, -5, 55, 5},
         -5,
         10,
         10,
         {B{{0, -5, 45, 5}}, B{{55, -5, 100, 5}}, B{{0, 5, 100, 50}}}},
        // Stretched from top to bottom: the band above is asked for by the place before the stretch.
        {"vertical stretch",
         ibltNone,
         true,
         {45, 0, 55, 50},
         20,
         10,
         10,
         {B{{0, 0, 45, 50}}, B{{55, 0, 100, 50}}, B{{0, 0, 100, 0}}}},
        // An empty picture fills the whole box (the bands beside it have no height); it has no edge
        // pixels to lend.
        {"empty picture",
         ibltHorz,
         true,
         {50, 25, 50, 25},
         25,
         0,
         0,
         {B{{0, 25, 50, 25}}, B{{50, 25, 100, 25}}, B{{0, 0, 100, 25}}, B{{0, 25, 100, 50}}}},
        {"empty picture, vertical",
         ibltVert,
         true,
         {50, 25, 50, 25},
         25,
         0,
         0,
         {B{{0, 0, 50, 50}}, B{{50, 0, 100, 50}}, B{{50, 0, 50, 25}}, B{{50, 25, 50, 50}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImagerEdgeBands(c.type, c.hasBk, c.picture, c.y, 100, 50, c.picWidth, c.picHeight),
                  c.expected)
            << c.what;
}

// Counts the tile starts from 0 up to and including the extent: 100 / 30 + 1 = 4, for 0, 30, 60
// and 90. A tile size of zero or less gives 0 instead of a division. The result is 64-bit because
// kMax + 1 does not fit in 32.
TEST(ImagerTileCount, EveryMultipleUpToTheExtent)
{
    struct Case {
        int32_t extent, tile;
        int64_t expected;
    } cases[] = {
        {100, 10, 11},
        {100, 30, 4},
        {0, 10, 1},
        {9, 10, 1},
        {10, 0, 0},
        {10, -3, 0},
        {kMax, 1, int64_t(kMax) + 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImagerTileCount(c.extent, c.tile), c.expected) << c.extent << "/" << c.tile;
}

} // namespace
