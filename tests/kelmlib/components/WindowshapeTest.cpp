/*
 * Checks the window-shape code that needs no window: turning bounds into region pieces, choosing
 * the visible children and making a text usable as an object name. Inputs and expected results are
 * mostly tables, and names are compared as std::string through Text.
 */
#include "kelmlib/components/Windowshape.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// The count of a kl includes the closing zero, so "ab" has count 3 and gives two characters. The
// test for 0 keeps the subtraction from going negative on an empty one.
std::string Text(const kl& text)
{
    return text.count > 0 ? std::string(text.data, size_t(text.count - 1)) : std::string();
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(RegionPieceOf, BoundsAreLeftTopPlusSizeHeldTo32Bits)
{
    // The expected piece holds left, top, right, bottom and corner: 10 plus 30 gives right 40, 20
    // plus 40 gives bottom 60. A sum outside 32 bits stops at the limit, so kMin + 5 - 100 gives
    // kMin.
    struct Case {
        int32_t left, top, width, height, corner;
        vRegionPiece expected;
    } cases[] = {
        {10, 20, 30, 40, 0, {10, 20, 40, 60, 0}},
        {-5, -7, 10, 3, 6, {-5, -7, 5, -4, 6}},
        {0, 0, 0, 0, 0, {0, 0, 0, 0, 0}},
        {kMax - 10, 0, 100, 1, 0, {kMax - 10, 0, kMax, 1, 0}}, // never wraps to a negative right
        {0, kMin + 5, 1, -100, 0, {0, kMin + 5, 1, kMin, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegionPieceOf(c.left, c.top, c.width, c.height, c.corner), c.expected)
            << c.left << "," << c.top << " " << c.width << "x" << c.height;
    }
}

TEST(RegionPiecesOfChildren, OnlyVisibleChildrenInTheirOrder)
{
    const std::vector<vChildShape> children = {
        {0, 0, 10, 10, true, 0},
        {5, 5, 10, 10, false, 0},
        {20, 0, 10, 5, true, 6},
    };
    // The second child is hidden and leaves no gap. The third becomes right 20 + 10 = 30 and
    // bottom 0 + 5 = 5, and its corner 6 is carried over.
    const std::vector<vRegionPiece> expected = {{0, 0, 10, 10, 0}, {20, 0, 30, 5, 6}};
    EXPECT_EQ(RegionPiecesOfChildren(children), expected);
    EXPECT_TRUE(RegionPiecesOfChildren({{0, 0, 10, 10, false, 0}}).empty());
    EXPECT_TRUE(RegionPiecesOfChildren({}).empty());
}

TEST(CorrectObjectName, Table)
{
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"  my name: x ", "my_name__x"}, // outer blanks dropped, inner blank and colon
        {"Abc_019xyz", "Abc_019xyz"},    // already a name
        {"\xC0\xDF\xE0\xFF\xA8\xB8", "\xC0\xDF\xE0\xFF\xA8\xB8"}, // А Я а я Ё ё stay
        {"a-b", "a_b"},
        {"9lives", "9lives"},         // a leading digit stays, nothing is prepended
        {"\tx\t", "_x_"},             // only character 32 is trimmed
        {"a\xA9\xBF\xC0", "a__\xC0"}, // other letters and signs of the code page
        {"   ", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(CorrectObjectName(kl(c.name))), c.expected) << c.name;
}

TEST(CorrectObjectName, EveryByteOutsideTheAllowedSetBecomesAnUnderscore)
{
    int allowed = 0;
    // Starts at 1 because a zero byte would end the text. The x on both sides keeps the blank,
    // byte 32, from being trimmed as an outer one, so each result has three characters.
    for (int b = 1; b < 256; ++b) {
        const char text[] = {'x', char(b), 'x', 0};
        const std::string corrected = Text(CorrectObjectName(kl(text)));
        ASSERT_EQ(corrected.size(), 3u) << b;
        if (corrected[1] == char(b))
            ++allowed;
        else
            EXPECT_EQ(corrected[1], '_') << b;
    }
    // 52 letters, 10 digits and the underscore make 63, bytes C0 to FF add 64, and A8 and B8 add
    // 2.
    EXPECT_EQ(allowed, 129);
}

TEST(CorrectObjectName, LeavesTheGivenNameAsItIs)
{
    const kl name(" a b ");
    // The result is dropped on purpose, as only the argument matters here: trimming and replacing
    // must not happen in its own buffer.
    CorrectObjectName(name);
    EXPECT_EQ(Text(name), " a b ");
}

} // namespace
