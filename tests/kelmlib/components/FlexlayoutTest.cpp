#include "kelmlib/components/Flexlayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(FlexDragPosition, TheContentFollowsThePointer)
{
    const struct {
        int32_t pressedAt, now, pressedPosition, expected;
    } cases[] = {
        {500, 470, 100, 130},                         // 30 left: 30 further on
        {300, 290, 40, 50},                           // 10 up: 10 further down
        {500, 540, 100, 60},                          // 40 right: back by 40
        {500, 500, 77, 77},                           // no movement
        {-20, 10, 0, -30},                            // left of the primary screen; the box clamps it
        {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}, // saturated, never wrapped
        {INT32_MIN, INT32_MAX, 0, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlexDragPosition(c.pressedAt, c.now, c.pressedPosition), c.expected)
            << c.pressedAt << " -> " << c.now << " from " << c.pressedPosition;
}

TEST(FlexTileSpan, OnlyTheTilesInView)
{
    const struct {
        int32_t origin, size, tile, first, last;
    } cases[] = {
        {100, 200, 50, 2, 6},                      // a view from 100 to 300 over 50-pixel tiles
        {0, 200, 50, 0, 4},   {120, 60, 50, 2, 3}, // starts inside tile 2
        {0, 0, 50, 0, 0},     {0, 7, 64, 0, 0},    {INT32_MAX - 10, INT32_MAX, 1, INT32_MAX - 10, INT32_MAX},
    };
    for (const auto& c : cases) {
        const vFlexTileSpan span = FlexTileSpan(c.origin, c.size, c.tile);
        const std::string which =
            std::to_string(c.origin) + "+" + std::to_string(c.size) + " / " + std::to_string(c.tile);
        EXPECT_FALSE(span.Empty()) << which;
        EXPECT_EQ(span.first, c.first) << which;
        EXPECT_EQ(span.last, c.last) << which;
    }
}

TEST(FlexTileSpan, ATileWithoutSizeCoversNothing)
{
    for (int32_t tile : {0, -50})
        EXPECT_TRUE(FlexTileSpan(100, 200, tile).Empty()) << tile;
}

TEST(FlexOutline, RunsOnTheLastColumnAndRowInside)
{
    const auto points = FlexOutline({10, 20, 110, 70});
    const vPoint<int32_t> expected[] = {{10, 20}, {109, 20}, {109, 69}, {10, 69}, {10, 20}};
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].x, expected[i].x) << i;
        EXPECT_EQ(points[i].y, expected[i].y) << i;
    }
    // A right or bottom edge at the smallest coordinate does not wrap.
    const auto edge = FlexOutline({INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN});
    EXPECT_EQ(edge[2].x, INT32_MIN);
    EXPECT_EQ(edge[2].y, INT32_MIN);
}
