/*
 * Pins the behaviour of TStringList and TMemoryStream through their public interface: index
 * errors, joining and splitting of text, lookup and order in sorted lists, then reading, writing,
 * seeking and growing of streams. Lists are compared as vectors of std::string. Each test makes
 * its own list or stream, but the steps inside a test build on each other, so a step added in the
 * middle can shift the values expected after it.
 */
#include "classlib/core/Classes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Goes through Count and Strings rather than Text, so each line, empty ones included, stays an
// element of its own.
std::vector<std::string> Lines(TStrings& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.Count; ++i)
        out.push_back(list.Strings[i].str());
    return out;
}

using V = std::vector<std::string>;

// Callers hold lists through the base class.
void AddThree(TStrings* list)
{
    list->Add("one");
    list->Add("two");
    list->Add("three");
}

} // namespace

TEST(TStringList, AddInsertDeleteClear)
{
    TStringList list;
    AddThree(&list);
    EXPECT_EQ(list.Count, 3);
    list.Insert(0, "zero");
    list.Insert(4, "four"); // Count: append
    // The list is now zero, one, two, three, four, so index 2 removes "two".
    list.Delete(2);
    EXPECT_EQ(Lines(list), (V{"zero", "one", "three", "four"}));
    EXPECT_EQ(list.Add("five"), 4);
    list.Clear();
    EXPECT_EQ(list.Count, 0);
}

TEST(TStringList, IndexOutsideTheListRaises)
{
    TStringList list;
    AddThree(&list);
    // Gives the text of the error, or "no error" when the call returns, so a missing exception
    // fails the comparison. Other exception types pass through to the test framework.
    auto message = [](auto call) {
        try {
            call();
        } catch (const EStringListError& e) {
            return e.Message.str();
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { (void)list.Strings[3]; }), "List index out of bounds (3)");
    EXPECT_EQ(message([&] { (void)list.Strings[-1]; }), "List index out of bounds (-1)");
    EXPECT_EQ(message([&] { list.Strings[5] = "x"; }), "List index out of bounds (5)");
    EXPECT_EQ(message([&] { list.Insert(4, "x"); }), "List index out of bounds (4)");
    EXPECT_EQ(message([&] { list.Delete(3); }), "List index out of bounds (3)");
    EXPECT_EQ(Lines(list), (V{"one", "two", "three"}));
}

TEST(TStringList, StringsReadsAndWritesBack)
{
    TStringList list;
    AddThree(&list);
    EXPECT_STREQ(list.Strings[1].c_str(), "two");
    EXPECT_EQ(list.Strings[2].Length(), 5);
    EXPECT_TRUE(list.Strings[0] == "one");
    AnsiString copy = list.Strings[0];
    list.Strings[0] = "uno";
    // Changes made through Strings must reach the stored line, and the next assignment must read
    // the new "uno", not "one".
    list.Strings[1] += "!";
    list.Strings[2] = list.Strings[0];
    EXPECT_EQ(copy, AnsiString("one"));
    EXPECT_EQ(Lines(list), (V{"uno", "two!", "uno"}));
}

TEST(TStringList, TextJoinsWithCrLf)
{
    TStringList list;
    EXPECT_EQ(AnsiString(list.Text), AnsiString(""));
    AddThree(&list);
    // Every line is followed by CR LF, the last one too, so an empty last line shows as a second
    // pair at the end.
    list.Add("");
    EXPECT_EQ(AnsiString(list.Text), AnsiString("one\r\ntwo\r\nthree\r\n\r\n"));
}

TEST(TStringList, TextSplitsAtEveryKindOfLineEnd)
{
    // The last case passes its length, 9, because a string built from the bare literal would stop
    // at the zero byte and never carry the bytes behind it.
    struct Case {
        std::string text;
        V lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}}, // a final line end adds no empty line
        {"a\rb\r\n", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\n", {""}},
        {"a\n\rb", {"a", "", "b"}},                     // LF CR is two line ends
        {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}}, // a zero byte ends the text
    };
    for (const Case& c : cases) {
        TStringList list;
        // Assigning Text must replace this line; the case with empty text shows it by expecting no
        // lines at all.
        list.Add("old");
        list.Text = AnsiString(c.text);
        EXPECT_EQ(Lines(list), c.lines) << c.text;
    }
}

TEST(TStringList, IndexOfIgnoresCaseOfLatinAndCyrillicLetters)
{
    TStringList list;
    list.Add("Alpha");
    list.Add("Ёлка");
    list.Add("Привет");
    list.Add("alpha");
    EXPECT_EQ(list.IndexOf("ALPHA"), 0);
    EXPECT_EQ(list.IndexOf("ПРИВЕТ"), 2);
    EXPECT_EQ(list.IndexOf("ёЛКА"), 1);
    // Only a whole line matches, not the beginning of one.
    EXPECT_EQ(list.IndexOf("Alph"), -1);
    list.CaseSensitive = true;
    EXPECT_EQ(list.IndexOf("alpha"), 3);
    EXPECT_EQ(list.IndexOf("ПРИВЕТ"), -1);
}

TEST(TStringList, SortedListKeepsItsOrder)
{
    TStringList list;
    list.Add("pear");
    list.Add("Apple");
    list.Add("fig");
    list.Sorted = true;
    EXPECT_TRUE(bool(list.Sorted));
    EXPECT_EQ(Lines(list), (V{"Apple", "fig", "pear"}));
    // Add answers where the line was sorted in: "banana" goes between "Apple" and "fig".
    EXPECT_EQ(list.Add("banana"), 1);
    EXPECT_EQ(list.Add("zucchini"), 4);
    EXPECT_EQ(list.IndexOf("PEAR"), 3);
    EXPECT_EQ(list.IndexOf("kiwi"), -1);
    int index = -1;
    // "kiwi" belongs after "fig" at 2 and before "pear" at 3, so Find fails but still sets index
    // to 3.
    EXPECT_FALSE(list.Find("kiwi", index));
    EXPECT_EQ(index, 3); // where it would go
    EXPECT_TRUE(list.Find("FIG", index));
    EXPECT_EQ(index, 2);
    // Places are the list's to choose.
    EXPECT_THROW(list.Insert(0, "x"), EStringListError);
    EXPECT_THROW(list.Strings[0] = "x", EStringListError);
    EXPECT_EQ(Lines(list), (V{"Apple", "banana", "fig", "pear", "zucchini"}));
}

TEST(TStringList, DuplicatesOfASortedList)
{
    TStringList list;
    list.Sorted = true;
    list.Add("b");
    list.Add("a");
    // Duplicates has not been set yet, so this is the default; "B" equals "b" because case is
    // ignored.
    EXPECT_EQ(list.Add("B"), 1); // ignored: the index of the line already there
    EXPECT_EQ(Lines(list), (V{"a", "b"}));

    list.Duplicates = dupError;
    EXPECT_THROW(list.Add("A"), EStringListError);
    EXPECT_EQ(list.Count, 2);

    list.Duplicates = dupAccept;
    // An accepted duplicate goes behind the lines equal to it, at 2 and then 3, while IndexOf
    // still finds the first of them at 1.
    EXPECT_EQ(list.Add("B"), 2);
    EXPECT_EQ(list.Add("b"), 3);
    EXPECT_EQ(Lines(list), (V{"a", "b", "B", "b"})); // equal lines in the order they came
    EXPECT_EQ(list.IndexOf("B"), 1);
}

TEST(TStringList, CaseSensitivityChangeResorts)
{
    TStringList list;
    list.Add("b");
    list.Add("B");
    list.Add("a");
    list.Add("A");
    list.Sorted = true;
    EXPECT_EQ(Lines(list), (V{"a", "A", "b", "B"})); // stable: equal lines keep their order
    // Changing the property sorts the list again at once; capitals now come before all small
    // letters.
    list.CaseSensitive = true;
    EXPECT_EQ(Lines(list), (V{"A", "B", "a", "b"}));
    // Once unsorted, the list takes Insert again, which a sorted one refuses.
    list.Sorted = false;
    list.Insert(0, "z");
    EXPECT_EQ(list.Strings[0], AnsiString("z"));
}

TEST(TMemoryStream, WriteReadSeek)
{
    TMemoryStream s;
    EXPECT_EQ(s.Memory, nullptr);
    EXPECT_EQ(s.Write("hello", 5), 5);
    EXPECT_EQ(s.Size, 5);
    EXPECT_EQ(s.Position, 5);
    EXPECT_EQ(std::memcmp(s.Memory, "hello", 5), 0);

    char buffer[8] = {};
    s.Position = 1;
    EXPECT_EQ(s.Read(buffer, 8), 4); // no more than what is left
    EXPECT_STREQ(buffer, "ello");
    EXPECT_EQ(s.Read(buffer, 8), 0);

    // Two back from size 5 is 3, so the seven bytes replace "lo" and end at 10; three back from
    // there is 7.
    EXPECT_EQ(s.Seek(-2, soFromEnd), 3);
    EXPECT_EQ(s.Write("LOWORLD", 7), 7); // overwrites and grows
    EXPECT_EQ(s.Seek(-3, soFromCurrent), 7);
    // The 7 passed here is the origin, not the offset; it only happens to equal the current
    // position.
    EXPECT_EQ(s.Seek(0, 7), 7); // an unknown origin leaves the position
    EXPECT_EQ(s.Size, 10);
    EXPECT_EQ(std::string(static_cast<char*>((void*)s.Memory), 10), "helLOWORLD");
}

TEST(TMemoryStream, GapsAreZeroFilled)
{
    TMemoryStream s;
    s.Write("ab", 2);
    s.Position = 6;
    EXPECT_EQ(s.Size, 2); // seeking alone does not grow
    // Writing at 6 with size 2 must fill bytes 2 to 5 with zeros and leave a size of 7.
    s.Write("z", 1);
    EXPECT_EQ(std::string(static_cast<char*>((void*)s.Memory), 7), std::string("ab\0\0\0\0z", 7));

    s.Size = 3; // the position past the new end moves to it
    EXPECT_EQ(s.Position, 3);
    // Growing through Size adds zero bytes as well, here at 3 and 4.
    s.Size = 5;
    EXPECT_EQ(std::string(static_cast<char*>((void*)s.Memory), 5), std::string("ab\0\0\0", 5));
    s.Size = -4;
    EXPECT_EQ(s.Size, 0);
}

TEST(TMemoryStream, NegativePositionMovesNothing)
{
    TMemoryStream s;
    s.Write("abc", 3);
    // The position may be set below zero; reads and writes there then return 0 instead of
    // throwing.
    s.Position = -1;
    char c = 0;
    EXPECT_EQ(s.Read(&c, 1), 0);
    EXPECT_EQ(s.Write("x", 1), 0);
    EXPECT_EQ(s.Write("x", 0), 0);
    EXPECT_EQ(s.Size, 3);
}

// Positions at the ends of the 64-bit range: a seek whose target 64 bits cannot hold leaves the
// position, and a write that would end beyond them is refused like one the memory cannot hold.
TEST(TMemoryStream, PositionsBeyond64BitsAreRefused)
{
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    constexpr int64_t bottom = std::numeric_limits<int64_t>::min();
    TMemoryStream s;
    s.Write("abc", 3);
    // With size 3, top - 3 from the end lands exactly on top, while top itself would overflow and
    // leaves the position at 0. The start of 5 shows that seeks from the end or the beginning
    // ignore the old position.
    struct Case {
        int64_t start, offset;
        uint16_t origin;
        int64_t expected;
    } cases[] = {
        {top, 1, soFromCurrent, top},
        {top, top, soFromCurrent, top},
        {bottom, -1, soFromCurrent, bottom},
        {bottom + 1, -1, soFromCurrent, bottom},
        {0, top, soFromEnd, 0},
        {0, top - 3, soFromEnd, top},
        {5, bottom, soFromEnd, bottom + 3},
        {5, bottom, soFromBeginning, bottom},
    };
    for (const Case& c : cases) {
        s.Position = c.start;
        EXPECT_EQ(s.Seek(c.offset, c.origin), c.expected)
            << c.start << " + " << c.offset << " from " << c.origin;
        EXPECT_EQ(s.Position, c.expected);
    }

    // Three bytes from top - 2 would end at top + 1, just out of range. The refused write must
    // leave size, position and content as they were.
    for (int64_t at : {top, top - 2}) {
        s.Position = at;
        EXPECT_THROW(s.Write("xyz", 3), EStreamError) << "at " << at;
        EXPECT_EQ(s.Size, 3);
        EXPECT_EQ(s.Position, at);
        EXPECT_EQ(std::string(static_cast<char*>((void*)s.Memory), 3), "abc");
    }
}

TEST(TMemoryStream, ClearEmptiesAndGrowsAgain)
{
    TMemoryStream s;
    std::string big(100000, 'q');
    // Byte by byte, as the decoders write.
    for (char c : big)
        ASSERT_EQ(s.Write(&c, 1), 1);
    // Comparing everything shows that no growth of the buffer along the way lost earlier bytes.
    EXPECT_EQ(std::string(static_cast<char*>((void*)s.Memory), size_t(int64_t(s.Size))), big);
    s.Clear();
    EXPECT_EQ(s.Size, 0);
    EXPECT_EQ(s.Position, 0);
    EXPECT_EQ(s.Memory, nullptr);
    s.Write("k", 1);
    EXPECT_EQ(*static_cast<char*>((void*)s.Memory), 'k');

    TStream& base = s; // the base class measures through Seek
    s.Position = 0;
    // The qualified name runs TStream's own GetSize even where a derived class overrides it.
    // Seeking to measure moves the position, so it has to be put back, as the next line checks.
    EXPECT_EQ(base.TStream::GetSize(), 1);
    EXPECT_EQ(s.Position, 0);
}
