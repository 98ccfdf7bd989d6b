/*
 * Pins the value types for geometry and small sets, plus the range helpers, with no platform
 * calls. Rectangles are checked for normalising, inclusive edges and ordering. Sets are checked
 * down to their bytes, because their layout and size matter to code that copies them raw. The
 * range helpers are checked for reversed bounds and for signed against unsigned values.
 */
#include "kelmlib/base/Vgeom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

namespace {

using Rect = vRect<int>;

// k12 lies one past the top of KeySet, which gives the tests a value just outside its bounds.
enum Key : uint8_t { k0 = 0, k1, k2, k3, k4, k5, k6, k7, k8, k9, k10, k11, k12 };
using KeySet = vSet<Key, 0, 11>;

// Arrays of these are copied as raw memory.
static_assert(std::is_trivially_copyable_v<Rect> && sizeof(Rect) == 16);
static_assert(std::is_trivially_copyable_v<vPoint<int>> && sizeof(vPoint<int>) == 8);
static_assert(std::is_trivially_copyable_v<KeySet>);
// Storage runs from byte lo / 8 to byte hi / 8. An upper bound of 10 or 11 falls in byte 1, so two
// bytes are needed; 3 falls in byte 0.
static_assert(sizeof(KeySet) == 2 && sizeof(vSet<Key, 0, 10>) == 2 && sizeof(vSet<Key, 0, 3>) == 1);
// Bytes below the lower bound are not stored: 8 to 15 needs only byte 1. Bounds 5 to 17 touch
// bytes 0, 1 and 2, hence three bytes for 13 values.
static_assert(sizeof(vSet<Key, 8, 15>) == 1 && sizeof(vSet<Key, 5, 17>) == 3);

testing::AssertionResult SameRect(const Rect& got, const Rect& want)
{
    if (got == want)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "(" << got.left << ", " << got.top << ", " << got.right << ", " << got.bottom << ")";
}

} // namespace

TEST(Vgeom, NormalizeTo)
{
    struct Case {
        Rect in, out;
    } cases[] = {
        {{5, 9, 2, 3}, {2, 3, 5, 9}},
        {{2, 3, 5, 9}, {2, 3, 5, 9}},
        {{4, 9, 4, 1}, {4, 1, 4, 9}},
        {{-1, 7, -8, 7}, {-8, 7, -1, 7}},
    };
    for (const Case& c : cases) {
        // Filled with 99 so that a side NormalizeTo forgets to write is noticed.
        Rect d{99, 99, 99, 99};
        Rect in = c.in;
        in.NormalizeTo(d);
        EXPECT_TRUE(SameRect(d, c.out));
        EXPECT_TRUE(SameRect(in, c.in)) << "the source stays as it was";
        EXPECT_TRUE(SameRect(c.in.Normalized(), c.out));
        // Source and target are the same object here, so the sides must be read before any is
        // written. With {5, 9, 2, 3}, storing left = 2 first would lose the 5 that right needs.
        in.NormalizeTo(in);
        EXPECT_TRUE(SameRect(in, c.out)) << "normalising into itself";
    }
    EXPECT_TRUE(SameRect(Rect().Normalized(), Rect{0, 0, 0, 0}));
}

TEST(Vgeom, ContainsIncludesEdges)
{
    Rect r{2, 3, 5, 9};
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {2, 3, true},   {5, 9, true},  {5, 3, true},  {3, 5, true},   {6, 5, false},
        {3, 10, false}, {1, 5, false}, {3, 2, false}, {6, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST(Vgeom, RectOrderGoesByLeftOnly)
{
    Rect a{1, 2, 3, 4}, b{1, 2, 3, 5}, c{-2, 9, 9, 9};
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    // Both comparisons are false although a and b differ in bottom, so a sorted container using <
    // would treat them as duplicates.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(a > b);
    EXPECT_TRUE(c < a);
    EXPECT_TRUE(a > c);
    EXPECT_TRUE(a == (Rect{1, 2, 3, 4}));
}

TEST(Vgeom, PointStartsAtZero)
{
    vPoint<int> p;
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

TEST(Vgeom, SetBitsAndEmptiness)
{
    KeySet s;
    EXPECT_TRUE(s.IsEmpty());
    s.Include(k11);
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.bits[0], 0);
    // Value 11 is byte 11 / 8 = 1, bit 11 % 8 = 3, so 0x08.
    EXPECT_EQ(s.bits[1], 0x08);
    s.Exclude(k11);
    EXPECT_TRUE(s.IsEmpty());

    s.Include(k0).Include(k8).Include(k3);
    // Values 0 and 3 share the first byte: 0x01 | 0x08 = 0x09. Value 8 opens the second byte at
    // bit 0.
    EXPECT_EQ(s.bits[0], 0x09);
    EXPECT_EQ(s.bits[1], 0x01);
    EXPECT_TRUE(s.Contains(k0) && s.Contains(k3) && s.Contains(k8));
    EXPECT_FALSE(s.Contains(k1) || s.Contains(k11));
    s.Exclude(k0);
    EXPECT_FALSE(s.Contains(k0));
    EXPECT_TRUE(s.Contains(k3));
}

TEST(Vgeom, SetIgnoresValuesOutsideItsBounds)
{
    KeySet s;
    // Value 12 would fit the storage as bit 4 of the second byte, so only a check against the
    // bound keeps it out.
    s.Include(k12);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(s.Contains(k12));

    // A set that starts in its first byte at bit lo % 8.
    vSet<Key, 5, 9> high;
    // Value 4 would be bit 4 of the same first byte, yet it is below the bound and dropped. That
    // leaves 0x20 for 5 and 0x02 in the next byte for 9.
    high.Include(k4).Include(k5).Include(k9);
    EXPECT_FALSE(high.Contains(k4));
    EXPECT_EQ(high.bits[0], 0x20);
    EXPECT_EQ(high.bits[1], 0x02);
}

TEST(Vgeom, SetAssignmentCopiesAndSelfAssignmentKeeps)
{
    KeySet a;
    a.Include(k2).Include(k10);
    KeySet b;
    b = a;
    EXPECT_EQ(std::memcmp(a.bits, b.bits, sizeof a.bits), 0);
    b.Exclude(k2);
    EXPECT_TRUE(a.Contains(k2)) << "copies are independent";

    KeySet& same = a;
    a = same;
    EXPECT_TRUE(a.Contains(k2) && a.Contains(k10));
    EXPECT_EQ(a.bits[0], 0x04);
    EXPECT_EQ(a.bits[1], 0x04);
}

TEST(Vgeom, IsBetween)
{
    // IsBetween takes the bounds as given, both inclusive, so 7 to 3 is an empty range.
    // IsBetweenAny accepts them in either order.
    struct Case {
        int value, low, high;
        bool between, betweenAny;
    } cases[] = {
        {5, 7, 3, false, true}, {7, 7, 3, false, true}, {3, 7, 3, false, true},  {8, 7, 3, false, false},
        {3, 3, 3, true, true},  {5, 3, 7, true, true},  {-1, -5, 0, true, true}, {1, -5, 0, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsBetween(c.value, c.low, c.high), c.between) << c.value << " " << c.low << " " << c.high;
        EXPECT_EQ(IsBetweenAny(c.value, c.low, c.high), c.betweenAny)
            << c.value << " " << c.low << " " << c.high;
    }
    for (int v = -10; v < 20; ++v)
        EXPECT_FALSE(IsBetween(v, 7, 3));
}

TEST(Vgeom, IsBetweenKeepsTheTypesSignedness)
{
    char high = char(200); // negative as a signed byte
    EXPECT_FALSE(IsBetween<char>(high, 32, 126));
    EXPECT_TRUE(IsBetween<char>('A', 32, 126));
    // This is the case that shows the sign is kept: 200 as a signed byte is -56, within -128 to 0.
    // The first check would fail to match for 200 as well as for -56.
    EXPECT_TRUE(IsBetween<char>(high, char(-128), 0));
    EXPECT_TRUE(IsBetween(0xFFFFFFF0u, 0x80000000u, 0xFFFFFFFFu));
    EXPECT_FALSE(IsBetween(0xFFFFFFF0, 0, 100)); // unsigned: not "negative"
    // The same bits as an int are -16, below the range; as unsigned they are 4294967280, above it.
    EXPECT_FALSE(IsBetween(int(0xFFFFFFF0), 0, 100));
}
