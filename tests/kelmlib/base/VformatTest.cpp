/*
 * Tests the text helpers: splitting into pieces, masking separators inside quotes, converting
 * between numbers and text, and cutting, searching and copying strings. Most tests walk a table of
 * cases and name the current one through SCOPED_TRACE. The two PiecesOf overloads turn either kind
 * of piece list into plain strings for comparison. Masking and splitting belong together: mask the
 * quoted separators, split, then restore them in each piece.
 */
#include "kelmlib/base/Vformat.h"

#include "classlib/core/Classes.h"
#include "classlib/core/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stops at Count, since the slots from there up to Capacity are spare.
std::vector<std::string> PiecesOf(const SStrings& s)
{
    std::vector<std::string> v;
    for (int32_t i = 0; i < s.Count; ++i)
        v.push_back(s.Pieces[i].str());
    return v;
}

std::vector<std::string> PiecesOf(TStrings& list)
{
    std::vector<std::string> v;
    for (int i = 0; i < list.Count; ++i)
        v.push_back(list.Strings[i].str());
    return v;
}

using Pieces = std::vector<std::string>;

// The class library's decimal separator set to a comma for one test.
class VformatCommaDecimal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The separator is global to the process, so it is saved here and put back in TearDown,
        // which runs even when an assertion ends the test early.
        saved = DecimalSeparator;
        DecimalSeparator = ',';
    }
    void TearDown() override { DecimalSeparator = saved; }
    char saved = '.';
};

// Returns the text of a thrown C string. Exceptions of other types pass through and fail the test
// in the framework.
std::string Thrown(auto&& action)
{
    try {
        action();
    } catch (const char* text) {
        return text;
    }
    return "(nothing thrown)";
}

} // namespace

TEST(VformatPieces, ConstructorSplitsDroppingEmptyPiecesAndQuotes)
{
    SStrings s("a,b,,'c'", ',', 10);
    // The third piece is empty and is dropped, and c loses its quotes. Three pieces fit, so the
    // capacity stays at the 10 asked for.
    EXPECT_EQ(PiecesOf(s), (Pieces{"a", "b", "c"}));
    EXPECT_EQ(s.Capacity, 10);
    EXPECT_EQ(s.Id, 0);
    EXPECT_TRUE(s.Name.IsEmpty());
}

TEST(VformatPieces, BreakListTable)
{
    // A separator ends a piece, and what follows the last one counts only if it is not empty:
    // ",a," gives "" and "a", with no third piece. Quotes are removed before the test for
    // emptiness, so "'',b" yields b alone unless empty pieces are kept.
    struct Case {
        const char* text;
        char separator;
        bool keepEmpty;
        bool dropQuotes;
        Pieces pieces;
    } cases[] = {
        {"a,b,,c", ',', true, true, {"a", "b", "", "c"}},
        {"a,b,,c", ',', false, true, {"a", "b", "c"}},
        {",a,", ',', true, true, {"", "a"}},
        {",,", ',', true, false, {"", ""}},
        {",,", ',', false, false, {}},
        {"", ',', true, true, {}},
        {"abc", ',', true, true, {"abc"}},
        // Quotes are removed but protect nothing.
        {"'x',\"y\"", ',', false, true, {"x", "y"}},
        {"'a,b'", ',', false, true, {"a", "b"}},
        {"'a,b'", ',', false, false, {"'a", "b'"}},
        // An unclosed quote changes nothing either.
        {"\"a;b;c", ';', false, true, {"a", "b", "c"}},
        {"\"a;b;c", ';', false, false, {"\"a", "b", "c"}},
        // A piece made only of quotes becomes empty.
        {"'',b", ',', false, true, {"b"}},
        {"'',b", ',', true, true, {"", "b"}},
        {"a b  c", ' ', false, true, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SStrings s("", c.separator, 10);
        BreakList(c.text, &s, c.separator, c.keepEmpty, c.dropQuotes);
        EXPECT_EQ(PiecesOf(s), c.pieces);
    }
}

TEST(VformatPieces, BreakListAppendsToWhatIsThere)
{
    SStrings s("x;y", ';', 4);
    // Splitting never empties the target, so a caller who wants only the new pieces must clear it
    // first.
    BreakList("z", &s, ';', false, true);
    EXPECT_EQ(PiecesOf(s), (Pieces{"x", "y", "z"}));
}

TEST(VformatPieces, GrowsPastItsStartingCapacity)
{
    SStrings small("a;b;c", ';', 2);
    EXPECT_EQ(PiecesOf(small), (Pieces{"a", "b", "c"}));
    EXPECT_GE(small.Capacity, 3);

    std::string many;
    for (int i = 0; i < 300; ++i)
        many += std::to_string(i) + ",";
    // Growth has to start from a capacity of 0 here, where merely doubling would never get
    // anywhere.
    SStrings none("", ',', 0);
    BreakList(many.c_str(), &none, ',', false, false);
    ASSERT_EQ(none.Count, 300);
    EXPECT_EQ(none.Pieces[0].str(), "0");
    EXPECT_EQ(none.Pieces[299].str(), "299");
    // Spare slots must hold empty strings, including those gained by growing.
    for (int32_t i = none.Count; i < none.Capacity; ++i)
        EXPECT_TRUE(none.Pieces[i].IsEmpty());

    SStrings target("", ',', 1);
    // The target has room for one piece and has to grow to take 300.
    target.Assign(&none);
    EXPECT_TRUE(target.IsEqualTo(&none));
}

TEST(VformatPieces, CapacityErrorOnlyForAnImpossibleAllocation)
{
    EXPECT_EQ(Thrown([] { SStrings s("a", ',', -1); }), "SStrings capacity error");
}

TEST(VformatPieces, ClearEmptiesSlotsAndKeepsCapacity)
{
    SStrings s("a,b", ',', 5);
    s.Id = 7;
    s.Name = "n";
    // Through the base reference the virtual Clear runs, which empties the used slots but leaves
    // Id, Name and the allocated slots alone.
    FOBJECT& base = s;
    base.Clear();
    EXPECT_EQ(s.Count, 0);
    EXPECT_EQ(s.Capacity, 5);
    EXPECT_TRUE(s.Pieces[0].IsEmpty());
    EXPECT_TRUE(s.Pieces[1].IsEmpty());
    EXPECT_EQ(s.Id, 7);
    EXPECT_EQ(s.Name.str(), "n");
}

TEST(VformatPieces, GetBodyAsTextSkipsSeparatorWhileTextIsEmpty)
{
    SStrings s("", ',', 5);
    BreakList(",a,,b", &s, ',', true, true);
    ASSERT_EQ(PiecesOf(s), (Pieces{"", "a", "", "b"}));
    FOBJECT& base = s;
    // The first piece is empty, so the text is still empty when "a" comes and no separator is
    // written; then "" makes "a," and "b" makes "a,,b". A leading empty piece is therefore lost
    // when the text is split again.
    EXPECT_EQ(base.GetBodyAsText(",").str(), "a,,b");
    EXPECT_EQ(base.GetBodyAsText(" - ").str(), "a -  - b");
}

TEST(VformatPieces, IsEqualToAndAssign)
{
    // a and b differ only in capacity, which does not count. d is a prefix of a, so the comparison
    // is made both ways round to show that the counts must match too.
    SStrings a("x;y", ';', 2), b("x;y", ';', 9), c("x;z", ';', 2), d("x", ';', 2);
    EXPECT_TRUE(a.IsEqualTo(&b));
    EXPECT_FALSE(a.IsEqualTo(&c));
    EXPECT_FALSE(a.IsEqualTo(&d));
    EXPECT_FALSE(d.IsEqualTo(&a));
    EXPECT_FALSE(a.IsEqualTo(nullptr));

    SStrings target("old;older;oldest", ';', 3);
    target.Assign(&d);
    EXPECT_EQ(PiecesOf(target), (Pieces{"x"}));
    // Slots the shorter source does not fill are emptied, so no old text stays behind Count.
    EXPECT_TRUE(target.Pieces[1].IsEmpty());

    // Emptying the target before copying would lose the pieces here, as source and target are the
    // same object.
    target.Assign(&target);
    EXPECT_EQ(PiecesOf(target), (Pieces{"x"}));
}

TEST(VformatPieces, BreakListIntoStringList)
{
    TStringList list;
    list.Add("before");
    BreakList("a,,'b'", &list, ',', true, true);
    EXPECT_EQ(PiecesOf(list), (Pieces{"before", "a", "", "b"}));

    // A zero byte ends a piece as a separator would.
    TStringList zero;
    // The explicit length of 5 keeps the zero byte and what follows it; taken as a C string the
    // text would end after a.
    BreakList(AnsiString("a\0b,c", 5), &zero, ',', false, false);
    EXPECT_EQ(PiecesOf(zero), (Pieces{"a", "b", "c"}));
}

// The index counts from 0 over the pieces that remain after the split, so in "a,,b" piece 1 is b
// when empty pieces are dropped and "" when they are kept. An index outside the range, negative
// ones included, gives an empty string.
TEST(VformatPieces, GetOneBreaked)
{
    EXPECT_EQ(GetOneBreaked("a,,b", 1, ',', false).str(), "b");
    EXPECT_EQ(GetOneBreaked("a,,b", 1, ',', true).str(), "");
    EXPECT_EQ(GetOneBreaked("a,,b", 2, ',', true).str(), "b");
    EXPECT_EQ(GetOneBreaked("'a',b", 0, ',', false).str(), "a");
    EXPECT_EQ(GetOneBreaked("a,b", 2, ',', false).str(), "");
    EXPECT_EQ(GetOneBreaked("a,b", -1, ',', false).str(), "");
    // More pieces than the split's starting capacity of ten.
    EXPECT_EQ(GetOneBreaked("0,1,2,3,4,5,6,7,8,9,10,11", 11, ',', false).str(), "11");
}

TEST(VformatQuoteMask, MaskedSeparatorSurvivesTheSplit)
{
    AnsiString text("x='a;b';y");
    // Replaces each quoted ; by the character with code 4, so the split below sees only the bare
    // one. The placeholder must not occur in the text itself, because restoring turns every one
    // back.
    ReplaceInternalSpaces(text, false, 4, ';');
    EXPECT_EQ(text.str(), "x='a\4b';y");

    SStrings pieces("", ';', 4);
    // Quotes are kept, since the restored pieces are expected to carry them still.
    BreakList(text, &pieces, ';', true, false);
    ASSERT_EQ(pieces.Count, 2);
    for (int32_t i = 0; i < pieces.Count; ++i)
        ReplaceInternalSpaces(pieces.Pieces[i], true, 4, ';');
    EXPECT_EQ(PiecesOf(pieces), (Pieces{"x='a;b'", "y"}));
}

TEST(VformatQuoteMask, Table)
{
    struct Case {
        const char* text;
        bool restore;
        int32_t placeholder;
        char ch;
        const char* result;
    } cases[] = {
        // Either quote closes a stretch opened by the other.
        {"a=\"b=c'=d", false, 1, '=', "a=\"b\1c'=d"},
        {"'a b' c \"d e\"", false, 4, ' ', "'a\4b' c \"d\4e\""},
        // An unclosed quote masks up to the end.
        {"k='a=b=c", false, 1, '=', "k='a\1b\1c"},
        // Only the placeholder's low byte counts.
        {"'a;b'", false, 0x104, ';', "'a\4b'"},
        // Restoring ignores quotes.
        {"\4a'\4'", true, 4, ';', ";a';'"},
        {"", false, 4, ';', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh string for each case, because the function edits its argument in place.
        AnsiString text(c.text);
        ReplaceInternalSpaces(text, c.restore, c.placeholder, c.ch);
        EXPECT_EQ(text.str(), c.result);
    }
}

TEST(VformatNumbers, atoI)
{
    // A $ or a lower-case 0x marks hexadecimal; with 0X the decimal reading stops at the X and
    // gives 0. Reading ends at the first character that does not fit, so "12abc" is 12. The result
    // has 64 bits: $FFFFFFFF is 4294967295, not -1.
    struct Case {
        const char* text;
        int64_t value;
    } cases[] = {
        {"$1A", 26},
        {"0x1A", 26},
        {"0X1A", 0},
        {"-12", -12},
        {"12abc", 12},
        {"  +7", 7},
        {"$ff", 255},
        {"$FFFFFFFF", 4294967295LL},
        {"$0x10", 16},
        {"$zz", 0},
        {"$5", 0},
        {"0x", 0},
        {"9000000000", 9000000000LL},
        {"-9000000000", -9000000000LL},
        {"", 0},
        {"abc", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(atoI(c.text), c.value);
        EXPECT_EQ(atoI(AnsiString(c.text)), c.value);
    }
    EXPECT_EQ(atoI(static_cast<const char*>(nullptr)), 0);
}

TEST(VformatNumbers, atoNAndStrToLDouble)
{
    // An exponent without digits is ignored, so "1e+" is 1, and the words inf and nan are no
    // numbers. After 0x only whole hexadecimal digits are read: "0x1p3" stops at the p and gives
    // 1.
    struct Case {
        const char* text;
        long double value;
    } cases[] = {
        {"$5", 0},  {"$50", 80}, {"0x10", 16}, {"1.5e2", 150},  {" -2.25", -2.25L}, {".5", 0.5L},
        {"5.", 5},  {"1e", 1},   {"1e+", 1},   {"2E-1x", 0.2L}, {".", 0},           {"-", 0},
        {"abc", 0}, {"", 0},     {"0x1p3", 1}, {"inf", 0},      {"nan", 0},         {"3,5", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Compared exactly, which is why the fractions in the table carry the L suffix: a plain
        // 0.2 would be rounded to double first.
        EXPECT_EQ(atoN(c.text), c.value);
        EXPECT_EQ(atoN(AnsiString(c.text)), c.value);
    }
    EXPECT_EQ(StrToLDouble("1.5e2"), 150.0L);
    // Unlike atoN, this one knows no hexadecimal: it reads the 0 and stops at the x.
    EXPECT_EQ(StrToLDouble("0x10"), 0.0L);
    EXPECT_EQ(StrToLDouble("0x1p3"), 0.0L);
}

TEST(VformatNumbers, StrToLong)
{
    EXPECT_EQ(StrToLong(" -42x"), -42);
    EXPECT_EQ(StrToLong("+17"), 17);
    // The fraction is cut off, not rounded.
    EXPECT_EQ(StrToLong("1.9"), 1);
    EXPECT_EQ(StrToLong("x1"), 0);
    EXPECT_EQ(StrToLong("2147483647"), 2147483647);
}

TEST(VformatNumbers, DoubleToStrAsIs)
{
    // The zero before the point and the zeros after the last decimal are dropped, and nine
    // decimals are kept: 1.0000000004 loses its tenth and becomes 1. Values that round away must
    // give 0, not an empty text or a lone sign.
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {0.25, ".25"},
        {1234567.0, "1234567"},
        {-1.5, "-1.5"},
        {0.5, ".5"},
        {1.0000000004, "1"},
        {2.1234567894, "2.123456789"},
        // Rounded away entirely: still a number.
        {1e-12, "0"},
        {-1e-12, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DoubleToStrAsIs(c.value, 0).str(), c.text);
    }
}

TEST_F(VformatCommaDecimal, DoubleToStrAsIsWritesAPoint)
{
    EXPECT_EQ(DoubleToStrAsIs(0.25, 0).str(), ".25");
    EXPECT_EQ(DoubleToStrAsIs(-1234.5, 0).str(), "-1234.5");
    EXPECT_EQ(DoubleToStrAsIs(7.0, 0).str(), "7");
    // StrToLDouble must read the text back whole, which a comma would prevent. 3.75 is exact in
    // binary, so equality holds.
    EXPECT_EQ(StrToLDouble(DoubleToStrAsIs(3.75, 0)), 3.75L);
}

TEST_F(VformatCommaDecimal, DoubleToStrWritesAPoint)
{
    EXPECT_EQ(DoubleToStr(2.5, "", false).str(), "2.5");
    EXPECT_EQ(DoubleToStr(0.125, "", false).str(), "0.125");
    EXPECT_EQ(DoubleToStr(3.14159, "%.2f", false).str(), "3.14");
}

TEST(VformatNumbers, DoubleToStr)
{
    // With an empty format the number of decimals depends on the value: 1/3 gets six, 5/3 eight.
    // Trimming touches zeros after the point only, so 120 stays whole and 1.500e+02 keeps its
    // exponent. A format that is refused gives the same text as an empty one.
    struct Case {
        double value;
        const char* format;
        bool trim;
        const char* text;
    } cases[] = {
        {2.5, "", false, "2.5"},
        {3.14159, "%.2f", false, "3.14"},
        {1.0 / 3.0, "", false, "0.333333"},
        {2.0 / 3.0 + 1.0, "", false, "1.66666667"},
        {-0.5, "", false, "-0.5"},
        {100.0, "%08.3f", false, "0100.000"},
        {5.0, "%.1f%%", false, "5.0%"},
        // Trimming keeps the value and drops what the decimals do not need.
        {2.5, "%.4f", true, "2.5"},
        {3.0, "%.3f", true, "3"},
        {0.0, "%.2f", true, "0"},
        {150.0, "%.3e", true, "1.5e+02"},
        {5.0, "%.1f%%", true, "5.0%"},
        {120.0, "%.0f", true, "120"},
        // A format that would misread the argument is not handed to printf.
        {2.5, "%s", false, "2.5"},
        {2.5, "%d", false, "2.5"},
        {2.5, "%f %f", false, "2.5"},
        {2.5, "%*f", false, "2.5"},
        {2.5, "%Lf", false, "2.5"},
        {2.5, "%", false, "2.5"},
        // Nor one that asks for a field no text needs (it would take the memory first).
        {2.5, "%999999999f", false, "2.5"},
        {2.5, "%.600f", false, "2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(DoubleToStr(c.value, c.format, c.trim).str(), c.text);
    }
}

TEST(VformatNumbers, IntToAnsiStr)
{
    EXPECT_EQ(IntToAnsiStr(0).str(), "0");
    EXPECT_EQ(IntToAnsiStr(-305).str(), "-305");
    // The smallest value has no positive counterpart in 32 bits, so negating it before conversion
    // would overflow.
    EXPECT_EQ(IntToAnsiStr(INT32_MIN).str(), "-2147483648");
}

TEST(VformatUtilities, CutAtEnds)
{
    // Whole runs of the character are cut, but the left cut stops at the last character: "++" cut
    // on the left leaves "+", cut on the right nothing. Inner ones stay, as in "a+b".
    struct Case {
        const char* text;
        bool left, right;
        const char* result;
    } cases[] = {
        {"++a++", true, true, "a"},   {"++", true, false, "+"},      {"++", true, true, ""},
        {"++", false, true, ""},      {"++a++", true, false, "a++"}, {"++a++", false, true, "++a"},
        {"a", true, true, "a"},       {"", true, true, ""},          {"++a++", false, false, "++a++"},
        {"+a+b+", true, true, "a+b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CutAtEnds(c.text, '+', c.left, c.right).str(), c.result);
    }
}

TEST(VformatUtilities, SubStringAndPos)
{
    // Positions count from 1 and the count is limited to what is left. With INT32_MAX the sum of
    // start and count would overflow, so the limit must not be found by adding them.
    struct Sub {
        const char* text;
        int32_t start, count;
        const char* result;
    } subs[] = {
        {"abcdef", 3, 2, "cd"}, {"abc", 2, 10, "bc"}, {"abc", 5, 1, ""},           {"abc", 1, 0, ""},
        {"abc", 3, 1, "c"},     {"abc", 4, 1, ""},    {"abc", 2, INT32_MAX, "bc"}, {"abc", 2, -1, ""},
    };
    for (const Sub& c : subs) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SubString(c.text, c.start, c.count).str(), c.result);
    }
    // Positions count from 1, so 0 is free to mean not found; an empty pattern also gives 0.
    EXPECT_EQ(Pos("abcabc", "ca"), 3);
    EXPECT_EQ(Pos("abc", ""), 0);
    EXPECT_EQ(Pos("abc", "abc"), 1);
    EXPECT_EQ(Pos("abc", "bcd"), 0);
    EXPECT_EQ(Pos("", "a"), 0);
    EXPECT_EQ(Pos("aB", "b"), 0);
}

TEST(VformatUtilities, CopyAndExtractZerroEnd)
{
    // A count of 0 or less copies the whole text, and one beyond its length stops at its end.
    struct Case {
        int32_t count;
        const char* result;
    } cases[] = {{2, "ab"}, {0, "abcd"}, {-3, "abcd"}, {9, "abcd"}, {4, "abcd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        char buffer[8];
        // Filled with a visible character, so that a missing terminator shows up as a trailing X
        // in the comparison.
        std::fill(std::begin(buffer), std::end(buffer), 'X');
        Copy(buffer, "abcd", c.count);
        EXPECT_STREQ(buffer, c.result);
    }

    const char bytes[] = {'a', 'b', 0, 'c', 'd', 'e'};
    EXPECT_EQ(ExtractZerroEnd(bytes, 6).str(), "ab");
    // Has no zero byte, so the count alone keeps the read inside the array.
    const char full[] = {'x', 'y', 'z'};
    EXPECT_EQ(ExtractZerroEnd(full, 2).str(), "xy");
    EXPECT_EQ(ExtractZerroEnd(full, 0).str(), "");
}

TEST(VformatUtilities, AddWithSeparator)
{
    AnsiString text;
    AddWithSeparator(text, "a", ", ");
    // The inner call returns the text itself, so calls can be nested. Appending an empty string to
    // a text that is not empty still writes the separator, hence the trailing ", ".
    AddWithSeparator(AddWithSeparator(text, "b", ", "), "", ", ");
    EXPECT_EQ(text.str(), "a, b, ");
}
