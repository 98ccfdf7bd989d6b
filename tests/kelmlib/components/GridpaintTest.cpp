#include "kelmlib/components/Gridpaint.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

TEST(Gridpaint, InsertionPointFollowsTheNearerEdge)
{
    // A row 2 cell from y 40 to y 60; the point was 7 before.
    struct Case {
        int x, y, expected;
    } cases[] = {
        {19, 45, insertionPointMargin}, // over the left margin, whatever the row says
        {19, 500, insertionPointMargin},
        {20, 41, 2}, // at 20 pixels the row decides: nearer the top
        {20, 59, 3}, // nearer the bottom: below the row
        {20, 50, 3}, // half-way goes below the row
        {20, 40, 2}, // on the top edge
        {20, 60, 3}, // on the bottom edge
        {20, 39, 7}, // above the cell: unchanged
        {20, 61, 7}, // below the cell: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsertionPointFor(7, c.x, c.y, 2, 40, 60), c.expected) << c.x << "," << c.y;
    // The edges may come in either order.
    EXPECT_EQ(InsertionPointFor(7, 30, 41, 2, 60, 40), 3);
    EXPECT_EQ(InsertionPointFor(7, 30, 61, 2, 60, 40), 7);
}

TEST(Gridpaint, RowsMarkTheInsertionPoint)
{
    struct Case {
        int point, row, expected;
    } cases[] = {
        {insertionPointMargin, 0, 3},
        {insertionPointMargin, 9, 3},
        {4, 4, 1},
        {4, 3, 2},
        {4, 5, 0},
        {-2, 0, 0},
        {-1, 5, 0},
        {0, 0, 1},
        {INT_MIN, INT_MAX, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckNeedInsertionLine(c.point, c.row), c.expected) << c.point << " " << c.row;
}

TEST(Gridpaint, OddRowsAreShadedAndClamped)
{
    const uint32_t white = 0xFFFFFF;
    EXPECT_EQ(RowShade(white, 0, false, -20), white);
    EXPECT_EQ(RowShade(white, 1, false, -20), 0xEBEBEBu); // 235, 235, 235
    EXPECT_EQ(RowShade(white, 2, false, -20), white);
    EXPECT_EQ(RowShade(white, 3, true, -20), white);         // fixed cells keep the area's colour
    EXPECT_EQ(RowShade(0x0A80FA, 1, false, 20), 0x1E94FFu);  // 250 + 20 stops at 255
    EXPECT_EQ(RowShade(0x0A80FA, 1, false, -20), 0x006CE6u); // 10 - 20 stops at 0
    // Only the low byte of the magnitude counts: 300 shifts by 44, -256 by nothing.
    EXPECT_EQ(ShiftRgb(0x101010, 300), 0x3C3C3Cu);
    EXPECT_EQ(ShiftRgb(0x101010, -256), 0x101010u);
    EXPECT_EQ(ShiftRgb(0x101010, INT_MIN), 0x101010u);
}

TEST(Gridpaint, SelectionTintMovesOnlyRed)
{
    // A highlighted odd row of a white grid, darkened by 20 and tinted by 40.
    EXPECT_EQ(SelectionTint(RowShade(0xFFFFFF, 1, false, -20), 40), 0xEBEBFFu);
    EXPECT_EQ(SelectionTint(0x808080, -200), 0x808000u);
    EXPECT_EQ(SelectionTint(0x808080, 0), 0x808080u);
}

TEST(Gridpaint, ClientColumnTakesTheRoomLeft)
{
    // The width the program's forms store for a 191-pixel grid of one column.
    EXPECT_EQ(ClientColumnWidth(191, nullptr, 0, 1), 187);
    const int others[] = {50, 30};
    EXPECT_EQ(ClientColumnWidth(191, others, 2, 1), 191 - 51 - 31 - 4);
    // Never narrower than 1 pixel (5 less 4), however wide the others are.
    const int wide[] = {INT_MAX, INT_MAX};
    EXPECT_EQ(ClientColumnWidth(100, wide, 2, 1), 1);
}

} // namespace
