/*
 * Checks how an item's rectangle is shared out among fields by fractions of its width, and how a
 * byte size is written as kilobytes. The layout tests go through Fields, which turns the fixed
 * array and its count into a vector that gtest can compare and print. The size test depends on the
 * global DecimalSeparator and has to put it back.
 */
#include "kelmlib/components/Itemfields.h"

#include "classlib/core/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

void PrintTo(const vItemField& f, std::ostream* os)
{
    *os << "slot " << f.slot << " (" << f.rect.left << ", " << f.rect.top << ", " << f.rect.right << ", "
        << f.rect.bottom << ")";
}

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// Copies just the first count entries, so whatever the layout leaves in its unused slots cannot
// affect a comparison.
std::vector<vItemField> Fields(const vItemRect& item, const float (&fractions)[itemFieldSlots])
{
    const vItemFieldLayout layout = ItemFieldLayout(item, fractions);
    return {layout.fields, layout.fields + layout.count};
}

TEST(ItemFieldLayout, TheFileFractionsOverAn202PixelItem)
{
    const float fractions[] = {0.5f, 0, 0.2f, 0.3f};
    // A field keeps the number of its fraction, so the zero fraction leaves a gap in the slots (0,
    // 2, 3) but none between the rectangles.
    const auto fields = Fields({0, 10, 202, 30}, fractions);
    // 200 inside: 100 for the name, nothing for the second text, 40 for the size and 60 for the date.
    EXPECT_EQ(fields, (std::vector<vItemField>{
                          {0, {1, 11, 101, 29}}, {2, {101, 11, 141, 29}}, {3, {141, 11, 201, 29}}}));
    EXPECT_EQ(ItemFieldCount(fractions), 3);
}

TEST(ItemFieldLayout, FractionsOfEachKind)
{
    // Each field starts at the truncated right edge of the one before, so the losses add up: 0.25
    // of 10 pixels is 2.5, the edges go 1, 3, 5, 7, 9, and two pixels stay unused before 11. A
    // negative fraction leaves right below left, unswapped. NaN still yields a field, since it
    // does not equal zero.
    struct Case {
        const char* what;
        vItemRect item;
        float fractions[itemFieldSlots];
        std::vector<vItemField> expected;
    } cases[] = {
        {"all zero: nothing is drawn", {0, 0, 202, 20}, {0, 0, 0, 0}, {}},
        {"one field takes the whole inside", {5, 0, 105, 20}, {0, 0, 1, 0}, {{2, {6, 1, 104, 19}}}},
        {"edges truncated toward zero, each from the last",
         {0, 0, 12, 20},
         {0.25f, 0.25f, 0.25f, 0.25f},
         {{0, {1, 1, 3, 19}}, {1, {3, 1, 5, 19}}, {2, {5, 1, 7, 19}}, {3, {7, 1, 9, 19}}}},
        {"fractions summing past one run past the item",
         {0, 0, 102, 20},
         {1, 0.5f, 0, 0},
         {{0, {1, 1, 101, 19}}, {1, {101, 1, 151, 19}}}},
        {"a negative fraction goes back",
         {0, 0, 102, 20},
         {0.5f, -0.25f, 0, 0},
         {{0, {1, 1, 51, 19}}, {1, {51, 1, 26, 19}}}},
        {"an item of two pixels has no inside",
         {0, 0, 2, 2},
         {0.5f, 0.5f, 0, 0},
         {{0, {1, 1, 1, 1}}, {1, {1, 1, 1, 1}}}},
        {"a fraction that is no number has no width",
         {0, 0, 102, 20},
         {std::nanf(""), 0.5f, 0, 0},
         {{0, {1, 1, 1, 19}}, {1, {1, 1, 51, 19}}}},
        {"edges held to 32 bits",
         {kMin, kMin, kMax, kMax},
         {1, 1, 0, 0},
         {{0, {kMin + 1, kMin + 1, kMax - 1, kMax - 1}}, {1, {kMax - 1, kMin + 1, kMax, kMax - 1}}}},
        {"a huge fraction is held too", {0, 0, 102, 20}, {1e30f, 0, 0, 0}, {{0, {1, 1, kMax, 19}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Fields(c.item, c.fractions), c.expected);
    }
}

TEST(ItemFieldCount, CountsTheFractionsThatAreNotZero)
{
    const float none[] = {0, 0, 0, 0};
    // The sign does not matter for the count, and -0.0f compares equal to zero, so two remain.
    const float signedOnes[] = {-0.5f, 0, 0.5f, -0.0f};
    EXPECT_EQ(ItemFieldCount(none), 0);
    EXPECT_EQ(ItemFieldCount(signedOnes), 2);
}

TEST(ItemSizeText, KilobytesWithOneDecimal)
{
    // The separator is shared by the whole test program. The checks below are EXPECT rather than
    // ASSERT, because an ASSERT that fails would return before the last line restores it.
    const char saved = DecimalSeparator;
    DecimalSeparator = '.';
    struct Case {
        int32_t size;
        std::string expected;
    } cases[] = {
        {1536, "1.5"},   {0, "0.0"},          {1, "0.0"},
        {1023, "1.0"},   {1024, "1.0"},       {10 * 1024 * 1024, "10240.0"},
        {-1536, "-1.5"}, {kMax, "2097152.0"}, {kMin, "-2097152.0"},
    };
    // The decimal is rounded, not cut: 1023 / 1024 is 0.999 and shows as 1.0, and kMax shows the
    // same digits as kMin.
    for (const Case& c : cases)
        EXPECT_EQ(ItemSizeText(c.size).str(), c.expected) << c.size;
    // The separator is read at each call, so a change takes effect at once.
    DecimalSeparator = ',';
    EXPECT_EQ(ItemSizeText(1536).str(), "1,5");
    DecimalSeparator = saved;
}

} // namespace
