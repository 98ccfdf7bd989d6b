/*
 * Runs the block operations of the arrays (copy, overwrite, insert, remove, write, search,
 * compare) with starts and counts that lie partly or wholly outside the elements. Most tests are
 * tables: Set loads known bytes, one operation runs, and Bytes turns the elements back into a
 * string that keeps embedded zeros for the comparison. Where notifications matter, Watched counts
 * them and its counter is zeroed between the setup and the call. The two tests of extreme values
 * near the end go through grids of starts and counts rather than through chosen rows.
 */
#include "kelmlib/base/Array2d.h"
#include "kelmlib/base/Dfile.h"
#include "kelmlib/base/Varray.h"
#include "kelmlib/base/kl.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Resizing an array notifies as well, so a test has to zero the counter after Set and before the
// operation it measures.
struct Watched : vSimpleArray<char> {
    int changes = 0;
    void Changed() override { ++changes; }
};

// The array holds exactly these bytes (a literal's terminating zero is given explicitly).
void Set(vSimpleArray<char>& a, const std::string& bytes, uint8_t flags = growOnAccess | stepFollowsCapacity)
{
    // Emptying first releases the old buffer, so nothing of a previous case survives. The flags
    // are then in place before the array is filled; the final SetSize enlarges the array even with
    // flags 0, which the rows without growth depend on.
    a.SetSize(0);
    a.flags = flags;
    a.SetSize(int32_t(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        a.data[i] = bytes[i];
}

// The length comes from the count and not from a terminating zero, so zeros inside the array show
// up in comparisons. An empty array may have a null data pointer and is answered without touching
// it.
std::string Bytes(const vSimpleArray<char>& a)
{
    return a.count ? std::string(a.data, size_t(a.count)) : std::string();
}

std::string FileBytes(const AnsiString& name)
{
    // Binary mode keeps the bytes as they are on disk, with no newline translation. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(name.c_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The length of 7 is needed to keep the zero: without it the string would stop at 6 characters.
const std::string abcdef0("abcdef\0", 7);

} // namespace

TEST(ArrayRange, CopyRangeToTable)
{
    // The range is cut to the elements that exist. From -2 with count 4 covers -2 to 1, so 0 and 1
    // remain and give "ab"; from 5 with count 100 leaves the last two elements, 'f' and the zero.
    struct Case {
        int32_t from, n;
        std::string expected;
    } cases[] = {
        {2, 3, "cde"}, // no terminating zero is added
        {9, 1, ""},    // past the end: dest emptied
        {-2, 4, "ab"}, // the part before the start is dropped
        {5, 100, std::string("f\0", 2)},
        {0, -1, abcdef0}, // -1: all
        {-5, 2, ""},      // wholly before the start: nothing, not "the rest"
        {7, 2, ""},
    };
    vSimpleArray<char> source;
    Set(source, abcdef0);
    for (auto& c : cases) {
        vSimpleArray<char> dest;
        // The destination starts with longer, unrelated text, so anything left over from it would
        // make the comparison fail.
        Set(dest, "old contents");
        source.CopyRangeTo(dest, c.from, c.n);
        EXPECT_EQ(Bytes(dest), c.expected) << c.from << "," << c.n;
        // The destination ends up with a buffer of exactly the copied size, even though it held a
        // larger one before.
        EXPECT_EQ(dest.capacity, dest.count) << c.from << "," << c.n;
        if (c.expected.empty()) {
            EXPECT_EQ(dest.data, nullptr) << "the buffer is released";
        }
    }
}

TEST(ArrayRange, CopyRangeToItself)
{
    vSimpleArray<char> a;
    Set(a, abcdef0);
    // Source and destination share one buffer here, so the range has to be read before the array
    // is resized or released.
    a.CopyRangeTo(a, 1, 3);
    EXPECT_EQ(Bytes(a), "bcd");
}

TEST(ArrayRange, CopyRangeToElementwise)
{
    vSimpleArray<AnsiString> source;
    // AnsiString is a class type, so its elements have to be copied by assignment and not as raw
    // bytes. Both arrays carry the flag, since both hold such elements.
    source.flags |= copyElementwise;
    for (const char* s : {"one", "two", "three"})
        source.Add(s);
    vSimpleArray<AnsiString> dest;
    dest.flags |= copyElementwise;
    // Five elements are asked for from index 1, but two exist from there on.
    source.CopyRangeTo(dest, 1, 5);
    ASSERT_EQ(dest.count, 2);
    EXPECT_EQ(dest.data[0], "two");
    EXPECT_EQ(dest.data[1], "three");
}

TEST(ArrayRange, OverwriteFromTable)
{
    // With keepZero, room for a zero is kept behind the block: 3 elements at 4 end at 7, so the
    // array grows to 8. Without growth the same call has 6 places, the last reserved for the zero,
    // so just 'X' fits. A negative position drops the front of the block: at -2, 'X' and 'Y' fall
    // away and 'Z' lands at 0. The source's own zero counts as an element, so start 2 with count
    // 10 copies 'Z' and a zero.
    struct Case {
        const char* what;
        uint8_t flags;
        std::string before;
        int32_t pos;
        bool keepZero;
        int32_t n, sourceStart;
        std::string after; // '?' marks an element whose value is undefined
    } cases[] = {
        {"grows past the zero", growOnAccess, std::string("abcde\0", 6), 4, true, 3, 0,
         std::string("abcdXYZ\0", 8)},
        {"grows without keeping a zero", growOnAccess, std::string("abcde\0", 6), 4, false, 3, 0, "abcdXYZ?"},
        {"inside", growOnAccess, std::string("abcde\0", 6), 1, true, 2, 0, std::string("aXYde\0", 6)},
        {"reaching the zero", growOnAccess, std::string("abcde\0", 6), 3, true, 3, 0,
         std::string("abcXYZ\0", 7)},
        {"block before the start", growOnAccess, "abcdef", -2, false, 3, 0, "Zbcdef"},
        {"block before the start, with an offset", growOnAccess, "abcdef", -1, false, 2, 1, "Zbcdef"},
        {"clamped to the source", growOnAccess, "abcdef", 1, false, 10, 2, std::string("aZ\0def", 6)},
        {"without growth: cut at the end", 0, std::string("abcde\0", 6), 4, true, 3, 0,
         std::string("abcdX\0", 6)},
        {"without growth: at the zero", 0, std::string("abcde\0", 6), 5, true, 1, 0,
         std::string("abcde\0", 6)},
        {"nothing left of the source", growOnAccess, "abcdef", 0, false, 2, 9, "abcdef"},
    };
    vSimpleArray<char> source;
    Set(source, std::string("XYZ\0", 4));
    for (auto& c : cases) {
        vSimpleArray<char> a;
        Set(a, c.before, c.flags);
        a.OverwriteFrom(c.pos, source, c.keepZero, c.n, c.sourceStart);
        std::string got = Bytes(a);
        // The sizes must agree before the loop, which uses one index for both strings.
        ASSERT_EQ(got.size(), c.after.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            if (c.after[i] != '?') {
                EXPECT_EQ(got[i], c.after[i]) << c.what << " at " << i;
            }
    }
}

TEST(ArrayRange, OverwriteFromNotifies)
{
    Watched a;
    Set(a, "abcdef");
    vSimpleArray<char> source;
    Set(source, "XY");
    // Set has already caused notifications; from here on just the overwrite is counted.
    a.changes = 0;
    a.OverwriteFrom(0, source, false);
    EXPECT_EQ(Bytes(a), "XYcdef");
    EXPECT_EQ(a.changes, 1);
}

TEST(ArrayRange, OverwriteFromItself)
{
    vSimpleArray<char> a;
    Set(a, "abcdef");
    // The ranges overlap: elements 0 to 3, "abcd", go to 1 to 4. A plain forward copy would read
    // elements it had just written and give "aaaaaf".
    a.OverwriteFrom(1, a, false, 4, 0);
    EXPECT_EQ(Bytes(a), "aabcdf");
}

TEST(ArrayRange, InsertFromAppendsAtTheEndMarker)
{
    // A kl counts its terminating zero as an element, so both texts have 3 and the result has 6.
    // The appended block starts behind the first zero, so read as a C string the text would still
    // be "ab".
    kl text("ab");
    kl tail("cd");
    EXPECT_TRUE(text.InsertFrom(vArrayEnd, tail, -1, 0));
    // Both terminating zeros are there: the source is taken whole.
    EXPECT_EQ(Bytes(text), std::string("ab\0cd\0", 6));
}

TEST(ArrayRange, InsertFromTable)
{
    // Without growOnAccess the position decides, not the free room: a block at 1 with 2 elements
    // ends at 3, before the count of 6, and is inserted although the array becomes longer. At 4
    // with 3 elements it would end at 7 and is refused. With growth, a position past the end means
    // an append, and at -1 the first source element is dropped, leaving 'Y' at 0.
    struct Case {
        const char* what;
        uint8_t flags;
        int32_t pos, n, sourceStart;
        bool inserted;
        std::string after;
    } cases[] = {
        {"in the middle", growOnAccess, 2, -1, 0, true, "abXYZcdef"},
        {"part of the source", growOnAccess, 0, 2, 1, true, "YZabcdef"},
        {"past the end appends", growOnAccess, 40, 2, 0, true, "abcdefXY"},
        {"more than the source holds", growOnAccess, 1, 50, 1, true, "aYZbcdef"},
        {"block before the start", growOnAccess, -1, 2, 0, true, "Yabcdef"},
        {"inside without growth", 0, 1, 2, 0, true, "aXYbcdef"},
        // The block would reach the end: refused, and the last elements are left alone.
        {"reaching the end without growth", 0, 4, 3, 0, false, "abcdef"},
        {"at the end without growth", 0, 6, 1, 0, false, "abcdef"},
        {"end marker without growth", 0, vArrayEnd, 1, 0, false, "abcdef"},
    };
    vSimpleArray<char> source;
    Set(source, "XYZ");
    for (auto& c : cases) {
        Watched a;
        Set(a, "abcdef", c.flags);
        a.changes = 0;
        EXPECT_EQ(a.InsertFrom(c.pos, source, c.n, c.sourceStart), c.inserted) << c.what;
        EXPECT_EQ(Bytes(a), c.after) << c.what;
        // A refused insertion must not notify, since nothing has changed.
        if (!c.inserted) {
            EXPECT_EQ(a.changes, 0) << c.what;
        }
    }
}

TEST(ArrayRange, InsertFromItself)
{
    vSimpleArray<char> a;
    Set(a, "abc");
    // Opening the gap at 1 moves the very elements that are to be copied. The result must be 'a',
    // then the old "abc", then the shifted "bc".
    EXPECT_TRUE(a.InsertFrom(1, a));
    EXPECT_EQ(Bytes(a), "aabcbc");
}

TEST(ArrayRange, InsertFromElementwise)
{
    vSimpleArray<AnsiString> a;
    a.flags |= copyElementwise;
    a.Add("first");
    a.Add("last");
    vSimpleArray<AnsiString> source;
    source.flags |= copyElementwise;
    source.Add("middle");
    // The insertion shifts "last" from index 1 to 2, so this covers both the move of a class-type
    // element and the copy into the gap.
    EXPECT_TRUE(a.InsertFrom(1, source));
    ASSERT_EQ(a.count, 3);
    EXPECT_EQ(a.data[1], "middle");
    EXPECT_EQ(a.data[2], "last");
}

TEST(ArrayRange, WriteToTable)
{
    // The ranges are cut as in CopyRangeTo. An empty range writes nothing and still reports
    // success, as the rows {9, 2} and {-5, 2} show.
    struct Case {
        int32_t from, n;
        std::string written;
    } cases[] = {
        {0, -1, abcdef0}, {2, 3, "cde"}, {-2, 4, "ab"}, {5, 100, std::string("f\0", 2)},
        {9, 2, ""},       {-5, 2, ""},
    };
    vSimpleArray<char> a;
    Set(a, abcdef0);
    for (auto& c : cases) {
        // A new file for each row, so the size measured below is what this one call wrote.
        mFile file(nullptr);
        EXPECT_TRUE(a.WriteTo(file, c.from, c.n)) << c.from << "," << c.n;
        ASSERT_EQ(file.GetSize(), long(c.written.size())) << c.from << "," << c.n;
        std::string back(c.written.size(), '-');
        // Writing leaves the position behind the last byte; without going back, the read would
        // find nothing. The '-' filling makes a short read visible.
        file.Rewind();
        file.Read(back.data(), 1, unsigned(back.size()));
        EXPECT_EQ(back, c.written);
    }
}

TEST(ArrayRange, WriteToReportsAFailedWrite)
{
    kl text("abc");
    vSimpleArray<char> empty;
    mFile file(nullptr);
    file.Close(); // no stream: every write fails
    EXPECT_FALSE(text.WriteTo(file, 0));
    EXPECT_TRUE(empty.WriteTo(file, 0)) << "nothing to write, nothing failed";
}

TEST(ArrayRange, SaveToFileLeavesExactlyTheWrittenBytes)
{
    TempFolder folder;
    AnsiString name = folder.Name("saved.txt");
    {
        // The old content is longer than what is saved, so a save that did not cut the file would
        // leave a tail. The inner block closes this stream before SaveToFile opens the same name.
        std::ofstream out(name.c_str(), std::ios::binary);
        out << "a much longer old content";
    }
    kl text("new");
    // Count 3 leaves out the terminating zero. The next call gives no count and takes the rest
    // from index 1, the zero included.
    EXPECT_TRUE(text.SaveToFile(name, 0, 3));
    EXPECT_EQ(FileBytes(name), "new");
    EXPECT_TRUE(text.SaveToFile(name, 1));
    EXPECT_EQ(FileBytes(name), std::string("ew\0", 3));
}

TEST(ArrayRange, SaveToFileReportsFailure)
{
    TempFolder folder;
    kl text("abc");
    // A folder that does not exist and an empty name are both reported as false, not as an
    // exception.
    EXPECT_FALSE(text.SaveToFile(folder.Name("missing-folder") + "\\" + "x.txt", 0));
    EXPECT_FALSE(text.SaveToFile(AnsiString(), 0));
}

TEST(ArrayRange, Contains)
{
    kl text("abc");
    EXPECT_TRUE(text.Contains('b'));
    EXPECT_TRUE(text.Contains('\0')) << "the terminating zero is an element";
    EXPECT_FALSE(text.Contains('d'));
    vSimpleArray<char> none;
    EXPECT_FALSE(none.Contains('\0'));
}

TEST(ArrayRange, FindFromTable)
{
    vSimpleArray<AnsiString> a;
    a.flags |= copyElementwise;
    for (const char* s : {"x", "y", "x", "z", "x"})
        a.Add(s);
    // The search looks at start, then start + step and so on. "z" stands at 3: from 0 by 2 it
    // visits 0, 2 and 4 and misses it, from 1 by 2 it finds it. A step of 0 looks at the start
    // element alone instead of looping. A start outside the array finds nothing and is not moved
    // to the nearest end, and the comparison minds upper and lower case.
    struct Case {
        const char* value;
        int32_t start, step, found;
    } cases[] = {
        {"x", 0, 1, 0},  {"x", 1, 1, 2},  {"x", 4, -1, 4},  {"x", 3, -1, 2},
        {"X", 0, 1, -1}, {"z", 0, 2, -1}, {"z", 1, 2, 3},   {"y", 4, -2, -1},
        {"y", 0, 0, -1}, {"x", 0, 0, 0},  {"x", -3, 1, -1}, {"x", 9, -1, -1},
    };
    for (auto& c : cases)
        EXPECT_EQ(a.FindFrom(c.value, c.start, c.step), c.found)
            << c.value << " from " << c.start << " by " << c.step;
}

TEST(ArrayRange, IndexOf)
{
    vArray<unsigned int> a;
    for (unsigned v : {5u, 7u, 5u})
        a.Add(v);
    // 5 stands at 0 and at 2; the first place is the answer.
    EXPECT_EQ(a.IndexOf(5), 0);
    EXPECT_EQ(a.IndexOf(7), 1);
    EXPECT_EQ(a.IndexOf(8), -1);
}

namespace {

// The struct is made of ints alone, so comparing its bytes and comparing with operator== give the
// same answer. EqualityTable expects one result with and without copyElementwise.
struct Rect {
    int left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

} // namespace

TEST(ArrayRange, CopyFromKeepsFlagsAndClearingValue)
{
    vArray<Rect> a;
    a.Add({1, 2, 3, 4});
    a.Add({5, 6, 7, 8});
    a.growStep = 5;
    vArray<Rect> b;
    b.SetClearingValueCopy({9, 9, 9, 9});
    // With this flag on, the reallocation during the copy would reset growStep from the new
    // capacity, and the 2 set below would be lost.
    b.flags &= uint8_t(~stepFollowsCapacity);
    b.growStep = 2;
    // Taken after the clearing value is set, because setting one changes the flags too.
    uint8_t flags = b.flags;
    b.CopyFrom(a);
    EXPECT_TRUE(b == a);
    EXPECT_EQ(b.flags, flags);
    EXPECT_EQ(b.growStep, 2);
    // The source has no clearing value, yet the destination keeps its own; AssignArray would drop
    // it.
    ASSERT_TRUE(b.IsClearingValueSet());
    EXPECT_EQ(b.GetClearingValue()->left, 9);
}

TEST(ArrayRange, EqualityTable)
{
    // r1b differs from r1 in its last field alone, so a comparison that stopped early would call
    // them equal.
    Rect r1{1, 2, 3, 4}, r2{5, 6, 7, 8}, r1b{1, 2, 3, 5};
    struct Case {
        std::vector<Rect> a, b;
        bool equal;
    } cases[] = {
        {{}, {}, true},
        {{r1}, {r1, r2}, false},
        {{r1, r2}, {r1, r2}, true},
        {{r1, r2}, {r1b, r2}, false},
    };
    for (bool elementwise : {false, true}) {
        for (auto& c : cases) {
            vSimpleArray<Rect> a, b;
            // The flag goes on the left operand alone; the right one keeps its default flags.
            if (elementwise)
                a.flags |= copyElementwise;
            for (auto& r : c.a)
                a.Add(r);
            for (auto& r : c.b)
                b.Add(r);
            EXPECT_EQ(a == b, c.equal)
                << c.a.size() << " vs " << c.b.size() << " elementwise " << elementwise;
        }
    }
}

// Every range operation takes the same elements for any start and count, the extremes included:
// the part of the block before index 0 is dropped (a block wholly before it is empty), a negative
// count is the rest from the start, and nothing is read or written outside the array.
TEST(ArrayRange, ExtremeStartsAndCountsTakeTheSameElements)
{
    const std::string text = "abcdef";
    const int32_t starts[] = {INT32_MIN, -7, -2, -1, 0, 3, 6, 7, INT32_MAX};
    const int32_t counts[] = {INT32_MIN, -1, 0, 1, 3, 8, INT32_MAX};
    for (int32_t from : starts)
        for (int32_t n : counts) {
            // The expected range is worked out in 64 bits, since INT32_MAX + INT32_MAX does not
            // fit in 32. For from -2 and n 3, first is 0 and end is 1, which gives "a"; for from
            // -7 and n 3, end is -4 and the range is empty.
            int64_t first = from < 0 ? 0 : from;
            int64_t end =
                n < 0 ? int64_t(text.size()) : std::min<int64_t>(int64_t(from) + n, int64_t(text.size()));
            // A start of 7 is pulled back to 6, because substr throws for a position beyond the
            // length.
            first = std::min<int64_t>(first, int64_t(text.size()));
            std::string inside = end > first ? text.substr(size_t(first), size_t(end - first)) : "";
            std::string where = std::to_string(from) + "," + std::to_string(n);

            vSimpleArray<char> a, part;
            Set(a, text);
            a.CopyRangeTo(part, from, n);
            EXPECT_EQ(Bytes(part), inside) << "CopyRangeTo " << where;
            // InitRange alone takes a negative count for nothing (SetSize passes what it removed).
            const char x = 'x';
            a.InitRange(from, n, &x);
            std::string filled = n < 0 ? "" : inside;
            EXPECT_EQ(Bytes(a), text.substr(0, size_t(first)) + std::string(filled.size(), 'x') +
                                    text.substr(size_t(first) + filled.size()))
                << "InitRange " << where;
            // InitRange has overwritten part of the text, so it is loaded again for Remove.
            Set(a, text);
            a.Remove(from, n);
            EXPECT_EQ(Bytes(a), text.substr(0, size_t(first)) + text.substr(size_t(first) + inside.size()))
                << "Remove " << where;

            // The text's operations: the same block of its characters, the zero never part of it.
            kl s(text.c_str());
            // SubString is compared for positive counts; for zero and negative ones nothing is
            // expected here.
            if (n > 0) {
                EXPECT_EQ(std::string(s.SubString(from, n).data), inside) << "SubString " << where;
            }
            s.Remove(from, n);
            EXPECT_EQ(std::string(s.data),
                      text.substr(0, size_t(first)) + text.substr(size_t(first) + inside.size()))
                << "kl::Remove " << where;
            // The zero must still be the last element and the first zero in the text, even when
            // the range started at or beyond it.
            EXPECT_EQ(s.count, int32_t(std::strlen(s.data)) + 1) << "kl::Remove " << where;
        }
}

// Block copies from and into any place: never outside either array.
TEST(ArrayRange, ExtremeBlockCopiesStayInside)
{
    // INT32_MAX - 1 with a count of 2 would overflow a 32-bit sum of position and count.
    const int32_t places[] = {INT32_MIN, -3, 0, 2, 6, INT32_MAX - 1, INT32_MAX};
    const int32_t counts[] = {INT32_MIN, -1, 0, 2, INT32_MAX};
    for (int32_t pos : places)
        for (int32_t sourceStart : places)
            for (int32_t n : counts) {
                vSimpleArray<char> a, source;
                Set(a, "abcdef");
                Set(source, "123");
                a.flags = 0; // no growth: the block must fit into what is there
                a.OverwriteFrom(pos, source, false, n, sourceStart);
                EXPECT_EQ(a.count, 6);
                // The source has 3 elements, so an accepted insertion ends at 9 or fewer; a
                // refused one is counted as the 6 already there. Contents are not compared.
                EXPECT_LE(a.InsertFrom(pos, source, n, sourceStart) ? a.count : 6, 9);
            }
}

TEST(ArrayRange, FillRectDropsColumnsBeforeTheFirst)
{
    // From column -2, three columns cover -2 to 0, so just column 0 is filled. INT32_MIN with
    // INT32_MAX columns still ends before column 0 and fills nothing. Elements outside the block
    // keep the 0 they have after SetSize.
    struct Case {
        int32_t firstColumn, columnCount;
        std::vector<int> row;
    } cases[] = {
        {-2, 3, {1, 0, 0}},
        {-5, 2, {0, 0, 0}},
        {INT32_MIN, INT32_MAX, {0, 0, 0}},
        {1, 2, {0, 1, 1}},
    };
    for (auto& c : cases) {
        Array2d<int> a;
        a.SetSize(2, 3);
        a.FillRect(0, c.firstColumn, 1, c.columnCount, 2);
        for (int32_t r = 0; r < 2; ++r)
            EXPECT_EQ(std::vector<int>(a.rows.data[r].data, a.rows.data[r].data + a.rows.data[r].count),
                      c.row)
                << c.firstColumn << "," << c.columnCount;
    }
}
