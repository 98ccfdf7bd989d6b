// The range set: merging, memory of ranges, the 512-range limit, cuts, gaps and differences.
#include "kelmlib/package/Rangeholder.h"

#include "kelmlib/base/Vmsgbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using Ranges = std::vector<std::pair<uint64_t, uint64_t>>;

// As a start this is the highest 32-bit address; as a length it is the largest a range can hold.
constexpr uint64_t top = 0xFFFFFFFFu;

// Keeps the order of the set, so comparing the result checks the sorting too. Names and memory are
// not part of it and are tested separately.
Ranges Of(const TRangeHolder& set)
{
    Ranges r;
    for (int32_t i = 0; i < set.Count(); ++i)
        r.emplace_back(set[i].start, set[i].length);
    return r;
}

// Adds the ranges in the given order, without names or memory. A refused range ends Fill but not
// the test that called it.
void Fill(TRangeHolder& set, const Ranges& ranges)
{
    for (const auto& [start, length] : ranges)
        ASSERT_TRUE(set.AddDiap(start, length, nullptr, false, 0));
}

std::string Text(const uint8_t* bytes, size_t n)
{
    // A missing block gets a text of its own, so it cannot pass for an empty one. The count n
    // keeps zero bytes in the result.
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), n) : "<none>";
}

// Takes the boxes the set shows.
struct RangeHolderBoxes : ::testing::Test {
    std::vector<std::pair<std::string, std::string>> shown;
    MessageBoxFunc previous;
    void SetUp() override
    {
        // The function holds a pointer to the fixture, so TearDown has to put the former one back;
        // GoogleTest runs TearDown even after a fatal failure in the test body.
        previous = SetMessageBoxFunc([this](const AnsiString& text, const AnsiString& caption, int) {
            shown.emplace_back(text.c_str(), caption.c_str());
            return int(idOk);
        });
    }
    void TearDown() override { SetMessageBoxFunc(previous); }
    void ExpectOneStop(const char* text)
    {
        // Ends the helper before the first box is indexed when none was shown.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, text);
        EXPECT_EQ(shown[0].second, "Stop");
    }
};

TEST(RangeHolder, MergesOverlappingAndTouchingRanges)
{
    // Ranges end before start + length, so {0, 10} and {10, 5} touch while {0, 10} and {11, 1}
    // leave address 10 free. The chain of nine shrinks pair by pair: 9, 5, 3, 2, 1. In the row
    // past 32 bits the true end is 0xFFFFFFF0 + 0x20 = 0x100000010, so the length is held at the
    // largest value.
    struct Case {
        const char* what;
        Ranges in, out;
    } cases[] = {
        {"touching and overlapping", {{0, 10}, {10, 5}, {12, 10}}, {{0, 22}}},
        {"unsorted", {{50, 5}, {0, 10}, {5, 2}}, {{0, 10}, {50, 5}}},
        {"a gap of one address stays", {{0, 10}, {11, 1}}, {{0, 10}, {11, 1}}},
        {"a chain takes several passes",
         {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}},
         {{0, 9}}},
        {"contained ranges", {{0, 100}, {10, 5}, {90, 10}}, {{0, 100}}},
        {"a range at the top address is no removed one", {{0, 10}, {top, 1}, {5, 10}}, {{0, 15}, {top, 1}}},
        {"a length past 32 bits is held at the largest", {{0, top}, {0xFFFFFFF0u, 0x20}}, {{0, top}}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        TRangeHolder set;
        Fill(set, c.in);
        set.DoOptimization();
        EXPECT_EQ(Of(set), c.out) << c.what;
    }
}

TEST(RangeHolder, OneMergingPassTakesPairsOfNeighbours)
{
    TRangeHolder set;
    Fill(set, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {10, 1}});
    // Starts at a value that is no count, so the check shows that the call wrote it.
    int32_t n = -1;
    EXPECT_TRUE(set.RemoveIntersections(n));
    EXPECT_EQ(n, 3);
    // After 0 and 1 have merged, the pass moves on to 2 and 3; that the two results touch is left
    // for the next pass. The result says whether anything merged, so a caller repeats until it is
    // false.
    EXPECT_EQ(Of(set), (Ranges{{0, 2}, {2, 2}, {10, 1}}));
    EXPECT_TRUE(set.RemoveIntersections(n));
    EXPECT_EQ(Of(set), (Ranges{{0, 4}, {10, 1}}));
    EXPECT_FALSE(set.RemoveIntersections(n));
    EXPECT_EQ(n, 2);
}

TEST(RangeHolder, AddKeepsTheLow32BitsTheNameAndFilledMemory)
{
    TRangeHolder set;
    const std::string longName(70, 'n');
    // Cut to 32 bits, the start is 0x10 and the length 3. The memory follows the cut length, so 3
    // bytes are made. The name keeps 63 of its 70 characters.
    ASSERT_TRUE(set.AddDiap(0x100000010ull, 0x100000003ull, longName.c_str(), true, 0xAB));
    ASSERT_TRUE(set.AddDiap(50, 2, nullptr, false, 0));
    ASSERT_EQ(set.Count(), 2);
    EXPECT_EQ(set[0].start, 0x10u);
    EXPECT_EQ(set[0].length, 3u);
    EXPECT_EQ(std::string(set[0].name), longName.substr(0, 63));
    ASSERT_EQ(set[0].memory.size, 3);
    EXPECT_EQ(Text(set[0].memory.data, 3), "\xAB\xAB\xAB");
    EXPECT_EQ(set[1].name[0], 0);
    EXPECT_EQ(set[1].memory.data, nullptr);
}

TEST(RangeHolder, MemoryThatCannotBeHadFailsWithoutAddingOrCrashing)
{
    TRangeHolder set;
    // Asks for 4294967295 bytes. The memory has to be obtained before the range is entered, or a
    // refused range would stay in the set.
    EXPECT_FALSE(set.AddDiap(0, top, "big", true, 0));
    EXPECT_EQ(set.Count(), 0);

    Fill(set, {{0, 0x80000000u}, {0x90000000u, 4}});
    // The failure for the 2 GB range must not stop the loop: the second range still gets its 4
    // zero bytes, and the result reports that one is missing.
    EXPECT_FALSE(set.AllocateMemory());
    EXPECT_EQ(set[0].memory.data, nullptr);
    ASSERT_NE(set[1].memory.data, nullptr);
    EXPECT_EQ(Text(set[1].memory.data, 4), std::string(4, '\0'));
}

TEST(RangeHolder, MemoryOfAnAddressComesFromTheFirstRangeHoldingIt)
{
    TRangeHolder set;
    ASSERT_TRUE(set.AddDiap(100, 10, "a", true, 'a'));
    ASSERT_TRUE(set.AddDiap(200, 10, "b", false, 0));
    ASSERT_TRUE(set.AddDiap(105, 10, "c", true, 'c'));
    // Range a covers 100 to 109 and c covers 105 to 114. A request must lie wholly in one block,
    // so 105 with length 10 passes over a and is answered by c. An address above 32 bits is not
    // cut here, unlike in AddDiap: 100 + 2^32 finds nothing.
    struct Case {
        uint64_t start, length;
        // Also an index into the set, so it depends on the order in which the three ranges were
        // added.
        int range; // -1: no memory answers
        uint64_t offset;
    } cases[] = {
        {100, 10, 0, 0}, {104, 3, 0, 4},
        {110, 0, 0, 10}, {105, 10, 2, 0}, // crosses the end of a, lies in c
        {99, 2, -1, 0},  {200, 1, -1, 0}, // b has no memory
        {300, 1, -1, 0}, {100 + (1ull << 32), 1, -1, 0},
    };
    for (const Case& c : cases) {
        const uint8_t* expected = c.range < 0 ? nullptr : set[c.range].memory.data + c.offset;
        EXPECT_EQ(set.GetMemoryOf(c.start, c.length), expected) << c.start << "," << c.length;
    }

    // A merge lengthens a range, not its memory: the part beyond the block has none.
    set.DoOptimization();
    // a and c become one range of 15 addresses that still has the 10-byte block of a. Where the
    // bytes of both must survive, OptimizeWithDataTo is the call to use.
    ASSERT_EQ(Of(set), (Ranges{{100, 15}, {200, 10}}));
    EXPECT_NE(set.GetMemoryOf(100, 10), nullptr);
    EXPECT_EQ(set.GetMemoryOf(100, 11), nullptr);
}

TEST(RangeHolder, AssignCopiesRangesNamesAndMemory)
{
    TRangeHolder from, to;
    ASSERT_TRUE(to.AddDiap(1, 1, "old", false, 0));
    ASSERT_TRUE(from.AddDiap(10, 3, "x", true, 'x'));
    ASSERT_TRUE(from.AddDiap(20, 2, "y", false, 0));
    ASSERT_TRUE(to.Assign(from));
    // Changing the source after the copy shows that the blocks are separate; a shared one would
    // give "!xx" below.
    from.GetMemoryOf(10, 3)[0] = '!';
    EXPECT_EQ(Of(to), (Ranges{{10, 3}, {20, 2}}));
    EXPECT_STREQ(to[0].name, "x");
    EXPECT_EQ(Text(to.GetMemoryOf(10, 3), 3), "xxx");
    EXPECT_EQ(to[1].memory.data, nullptr);

    to.ClearAll();
    EXPECT_EQ(to.Count(), 0);
    EXPECT_EQ(to.GetMemoryOf(10, 1), nullptr);
}

TEST(RangeHolder, OptimizeWithDataCarriesTheBytesIntoTheMergedRanges)
{
    TRangeHolder set, target;
    // Added out of address order, so the bytes must be placed by address and not by their order in
    // the set: "efgh" was added first and has to end up at offset 4.
    ASSERT_TRUE(set.AddDiap(4, 4, "b", true, 0));
    ASSERT_TRUE(set.AddDiap(0, 4, "a", true, 0));
    ASSERT_TRUE(set.AddDiap(10, 2, "c", true, 0));
    ASSERT_TRUE(set.AddDiap(20, 3, "d", false, 0));
    std::memcpy(set.GetMemoryOf(0, 4), "abcd", 4);
    std::memcpy(set.GetMemoryOf(4, 4), "efgh", 4);
    std::memcpy(set.GetMemoryOf(10, 2), "xy", 2);
    ASSERT_TRUE(set.OptimizeWithDataTo(target));
    EXPECT_EQ(Of(target), (Ranges{{0, 8}, {10, 2}, {20, 3}}));
    EXPECT_EQ(Text(target.GetMemoryOf(0, 8), 8), "abcdefgh");
    EXPECT_EQ(Text(target.GetMemoryOf(10, 2), 2), "xy");
    // A range without memory gets a zeroed block in the target.
    EXPECT_EQ(Text(target.GetMemoryOf(20, 3), 3), std::string(3, '\0'));
    // The source keeps its four ranges; the merging happens in the target.
    EXPECT_EQ(set.Count(), 4);
}

TEST_F(RangeHolderBoxes, OptimizeWithDataStopsWhenTheMergedRangeGetsNoMemory)
{
    TRangeHolder set, target;
    // The small range lies inside the huge one, so the merged range needs 0x80000000 bytes. The
    // test counts on such a block being refused.
    ASSERT_TRUE(set.AddDiap(0, 0x80000000u, "huge", false, 0));
    ASSERT_TRUE(set.AddDiap(16, 4, "data", true, 1));
    EXPECT_FALSE(set.OptimizeWithDataTo(target));
    ExpectOneStop("Ошибка OptimizeWithDataTo");
}

TEST_F(RangeHolderBoxes, TheFullSetRefusesARangeWhenMergingFreesNoRoom)
{
    TRangeHolder set;
    // The ranges take 5 of every 10 addresses, so no two touch and merging cannot free an entry
    // for the next one.
    for (uint64_t i = 0; i < 512; ++i)
        ASSERT_TRUE(set.AddDiap(i * 10, 5, nullptr, false, 0));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(set.Capacity(), 512);
    EXPECT_FALSE(set.AddDiap(6000, 5, nullptr, false, 0));
    EXPECT_EQ(set.Count(), 512);
    ExpectOneStop("AddDiap максимальное количество областей");
}

TEST_F(RangeHolderBoxes, TheFullSetMergesAllButItsLastRangeWithTheirBytes)
{
    TRangeHolder set;
    for (uint64_t i = 0; i < 512; ++i)
        ASSERT_TRUE(set.AddDiap(i * 10, 10, nullptr, true, uint8_t(i)));
    // The 513th range forces the merge. 511 touching ranges of 10 become one of 5110, which makes
    // room without a message box.
    ASSERT_TRUE(set.AddDiap(9000, 1, "new", false, 0));
    EXPECT_TRUE(shown.empty());
    // 0..510 merged into one range; the last one kept as it was, with its block; then the new one.
    EXPECT_EQ(Of(set), (Ranges{{0, 5110}, {5110, 10}, {9000, 1}}));
    const uint8_t* merged = set.GetMemoryOf(0, 5110);
    ASSERT_NE(merged, nullptr);
    // Looks at the last byte of each former range. For i = 300 that is offset 3009, and it must
    // hold 300 - 256 = 44.
    for (int i = 0; i < 511; ++i)
        ASSERT_EQ(merged[i * 10 + 9], uint8_t(i)) << i;
    EXPECT_EQ(Text(set.GetMemoryOf(5110, 10), 10), std::string(10, char(511 & 0xFF)));
}

TEST(RangeHolder, FindDiapsInCutsTheRangesToTheBounds)
{
    // Both bounds belong to the search. From 15 to 35, the range 10 to 19 gives {15, 5} and the
    // range 30 to 39 gives {30, 6}. With the upper bound at the top of 64 bits, to + 1 would wrap
    // to 0.
    struct Case {
        const char* what;
        uint64_t from, to;
        Ranges out;
    } cases[] = {
        {"across from", 15, 35, {{15, 5}, {30, 6}}},
        {"wholly inside", 0, 100, {{10, 10}, {30, 10}}},
        {"across to", 0, 12, {{10, 3}}},
        {"over both ends", 12, 14, {{12, 3}}},
        {"the last address of a range", 19, 19, {{19, 1}}},
        {"between", 20, 29, {}},
        {"to at the top of 64 bits", 35, ~0ull, {{35, 5}}},
        {"to before from", 15, 14, {}},
    };
    for (const Case& c : cases) {
        TRangeHolder set, result;
        Fill(set, {{10, 10}, {30, 10}});
        set.FindDiapsIn(c.from, c.to, result, true);
        EXPECT_EQ(Of(result), c.out) << c.what;
    }

    TRangeHolder set, result;
    Fill(set, {{10, 10}});
    Fill(result, {{500, 1}});
    // The last argument decides whether the result is emptied first; with false, the range already
    // there stays in front.
    set.FindDiapsIn(0, 14, result, false);
    EXPECT_EQ(Of(result), (Ranges{{500, 1}, {10, 5}}));
    // The set is its own result here, so its ranges must be read before the result is emptied.
    set.FindDiapsIn(12, 13, set, true);
    EXPECT_EQ(Of(set), (Ranges{{12, 2}}));
}

TEST(RangeHolder, AntiRangesAreTheGaps)
{
    // With edges, the space before the first range and from the last one up to the top counts too:
    // {100, 10} gives {0, 100} and {110, top - 110}. An empty set gives the whole space either
    // way. Overlaps are merged first, so {0, 30} and {20, 5} leave a single gap up to 50.
    struct Case {
        const char* what;
        Ranges in;
        bool edges;
        Ranges out;
    } cases[] = {
        {"one range with edges", {{100, 10}}, true, {{0, 100}, {110, top - 110}}},
        {"one range without edges", {{100, 10}}, false, {}},
        {"empty", {}, false, {{0, top}}},
        {"empty with edges", {}, true, {{0, top}}},
        {"from zero, touching", {{0, 10}, {20, 5}, {25, 5}}, true, {{10, 10}, {30, top - 30}}},
        {"unsorted and overlapping", {{50, 10}, {0, 30}, {20, 5}}, false, {{30, 20}}},
        {"up to the top", {{10, top - 10}}, true, {{0, 10}}},
    };
    for (const Case& c : cases) {
        TRangeHolder set, result;
        Fill(set, c.in);
        // A leftover range that must be gone afterwards, since the result is replaced and not
        // added to.
        Fill(result, {{7, 7}});
        set.CreateAntiRanges(result, c.edges);
        EXPECT_EQ(Of(result), c.out) << c.what;
    }
}

TEST(RangeHolder, SubstractLeavesWhatTheSubtrahendDoesNotCover)
{
    TRangeHolder set, subtrahend, result;
    Fill(set, {{0, 100}, {200, 10}});
    // Unsorted, and the last range starts before the one it cuts: 195 to 204 removes the first
    // five addresses of {200, 10} and leaves {205, 5}.
    Fill(subtrahend, {{50, 5}, {10, 10}, {195, 10}});
    set.Substract(subtrahend, result);
    EXPECT_EQ(Of(result), (Ranges{{0, 10}, {20, 30}, {55, 45}, {205, 5}}));

    TRangeHolder nothing;
    // Source and result are the same set, so the source must not be cleared before it has been
    // read.
    set.Substract(nothing, set);
    EXPECT_EQ(Of(set), (Ranges{{0, 100}, {200, 10}}));
    // Here the source is also the subtrahend, and nothing remains.
    set.Substract(set, result);
    EXPECT_EQ(Of(result), Ranges{});
}

} // namespace
