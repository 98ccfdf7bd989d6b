/*
 * Checks the text preparation and the small text helpers that work on statement text. Prepared
 * text has comments and line ends turned into blanks as long as they stand outside quotes, and
 * blanks outside quotes can then be dropped. The table cases go through the whole preparation,
 * while later tests call its building blocks directly on a writable buffer and check both the
 * edited bytes and the returned count. The word helpers take 1-based positions.
 */
#include "kelmlib/base/Vparse.h"

#include "kelmlib/base/Usefullib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the preparation without a memory block, so only the text result is compared; a null block
// is accepted.
std::string Prepared(const std::string& text, bool removeSpaces)
{
    AnsiString out;
    PrepareTextForParsing(AnsiString(text), nullptr, &out, removeSpaces);
    return out.str();
}

struct PrepareCase {
    std::string text;
    bool removeSpaces;
    std::string expected;
};

class VparsePrepare : public ::testing::TestWithParam<PrepareCase> {};

TEST_P(VparsePrepare, BlanksCommentsAndLineEndsOutsideQuotes)
{
    const PrepareCase& c = GetParam();
    EXPECT_EQ(Prepared(c.text, c.removeSpaces), c.expected);
}

// Blanking replaces byte for byte: "//x" and "\r\n" are 3 + 2 characters, which gives the five
// blanks of the first case. removeSpaces drops blanks but not tabs, so "a\t= 1;" becomes "a\t=1;".
INSTANTIATE_TEST_SUITE_P(
    Vparse, VparsePrepare,
    ::testing::Values(
        // The line comment and the line end become blanks; removeSpaces drops them.
        PrepareCase{"a=1;//x\r\nb=2;", false, "a=1;     b=2;"},
        PrepareCase{"a=1;//x\r\nb=2;", true, "a=1;b=2;"}, PrepareCase{"a='x//y';", false, "a='x//y';"},
        PrepareCase{"/*a;*/b=1;", false, "      b=1;"},
        // An unterminated block comment blanks the rest of the text.
        PrepareCase{"a=1;/*b=2;\r\nc=3;", false, "a=1;" + std::string(12, ' ')},
        PrepareCase{"name = 'p q' ;", true, "name='p q';"}, PrepareCase{"a\t= 1;", true, "a\t=1;"},
        // A quoted value may span lines.
        PrepareCase{"a='x\r\ny';\r\n", false, "a='x\r\ny';  "},
        // One flag for both quote kinds: the apostrophe reopens the quoted run after the word.
        PrepareCase{"a=\"it's\";//c\r\nb=1;", false, "a=\"it's\";//c\r\nb=1;"},
        // "/*/" does not close itself; a "*/" outside a comment is text.
        PrepareCase{"/*/ x */y", false, "        y"}, PrepareCase{"a*/b", false, "a*/b"},
        PrepareCase{"x=1; // note", true, "x=1;"}, PrepareCase{"", true, ""}));

TEST(Vparse, PreparedTextEndsAtItsFirstZeroByte)
{
    // The explicit length 8 keeps the bytes after the zero in the string; without it the literal
    // would already end at "a=1;" and the test would prove nothing.
    EXPECT_EQ(Prepared(std::string("a=1;\0//x", 8), false), "a=1;");
}

TEST(Vparse, PrepareFillsTheBlockWithTheTextAndAZero)
{
    TMEM block(-1);
    AnsiString out;
    PrepareTextForParsing(AnsiString("a = 1;//c"), &block, &out, true);
    EXPECT_EQ(out.str(), "a=1;");
    // Four characters plus the zero give 5. This is an ASSERT because the next line reads five
    // bytes from the block.
    ASSERT_EQ(block.size, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data), 5), std::string("a=1;\0", 5));
}

TEST(Vparse, CommentPrimitivesReturnWhatTheyConsumed)
{
    struct Case {
        std::string text;
        bool block;
        int32_t consumed;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"//ab\ncd", false, 4, "    \ncd"}, {"//", false, 2, "  "},
        {"//abc", false, 5, "     "},       {"//a*/b", false, 6, "      "},
        {"/*ab*/cd", true, 5, "      cd"},  {"/*ab", true, 4, "    "},
        {"/*\r\n*/x", true, 5, "      x"},
    };
    for (const Case& c : cases) {
        // The functions write into the buffer they are given, so each case works on its own copy.
        std::string s = c.text;
        int32_t n = c.block ? RemoveComplexComment(s.data()) : RemoveOneLineComment(s.data());
        EXPECT_EQ(n, c.consumed) << c.text;
        EXPECT_EQ(s, c.after) << c.text;
    }
}

TEST(Vparse, RemoveReturnsAndCommentsIgnoresQuotesTheQuoteAwareOneDoesNot)
{
    std::string plain = "a='//x'\r\nb";
    std::string aware = plain;
    // Both versions return the text's length, 10. Here "//x'" and the line end all become blanks,
    // six in total, and the closing quote is lost with them; the quote-aware version blanks just
    // the "\r\n".
    EXPECT_EQ(RemoveReturnsAndComments(plain.data()), 10);
    EXPECT_EQ(plain, "a='      b");
    EXPECT_EQ(RemoveReturnsAndComments2(aware.data()), 10);
    EXPECT_EQ(aware, "a='//x'  b");
}

TEST(Vparse, CommentKinds)
{
    EXPECT_EQ(TypeOfCommentBegCharacters("/*x"), 2);
    EXPECT_EQ(TypeOfCommentBegCharacters("//"), 1);
    EXPECT_EQ(TypeOfCommentBegCharacters("/"), 0);
    EXPECT_EQ(TypeOfCommentBegCharacters("*/"), 0);
    EXPECT_EQ(TypeOfCommentEndCharacters("*/"), 2);
    EXPECT_EQ(TypeOfCommentEndCharacters("\r"), 1);
    EXPECT_EQ(TypeOfCommentEndCharacters("\n"), 1);
    EXPECT_EQ(TypeOfCommentEndCharacters("*"), 0);
    EXPECT_TRUE(IsLineBreakChar('\n'));
    EXPECT_FALSE(IsLineBreakChar('\t'));
}

// The position moves to the character that ended the word. In "  (alpha, beta)" alpha fills 4 to
// 8, so the next call starts at 9, skips the comma and blank, and stops at 15 on the bracket. From
// there no word is left and the result is empty.
TEST(Vparse, GetWordFromPosWalksTheWords)
{
    AnsiString text("  (alpha, beta)");
    int32_t pos = 1;
    EXPECT_EQ(GetWordFromPos(text, pos).str(), "alpha");
    EXPECT_EQ(pos, 9); // on the comma
    EXPECT_EQ(GetWordFromPos(text, pos).str(), "beta");
    EXPECT_EQ(pos, 15);
    EXPECT_EQ(GetWordFromPos(text, pos).str(), "");

    int32_t last = 3;
    EXPECT_EQ(GetWordFromPos(AnsiString("a\tbc"), last).str(), "bc");
    EXPECT_EQ(last, 5); // one past the end
    int32_t beyond = 40;
    EXPECT_EQ(GetWordFromPos(text, beyond).str(), "");
}

TEST(Vparse, ExtractVarNameLeavesThePositionAlone)
{
    EXPECT_EQ(ExtractVarName(AnsiString("f(x;y)"), 3).str(), "x");
    // Position 4 is the semicolon: it is skipped and the name after it is returned.
    EXPECT_EQ(ExtractVarName(AnsiString("f(x;y)"), 4).str(), "y");
}

// TrimComment cuts at the first "//" even inside quotes and keeps the blank before it. IsString
// looks at the first character alone. GetStringText strips repeated quotes but leaves a closing
// quote of another kind, and changes nothing when the text does not open with one. An empty text
// counts as not contained.
TEST(Vparse, SmallTextHelpers)
{
    EXPECT_EQ(TrimComment(AnsiString("x=1 // note")).str(), "x=1 ");
    EXPECT_EQ(TrimComment(AnsiString("abc//")).str(), "abc");
    EXPECT_EQ(TrimComment(AnsiString("a/b")).str(), "a/b");
    EXPECT_EQ(TrimComment(AnsiString("a='//'")).str(), "a='");

    EXPECT_TRUE(IsString(AnsiString("'a")));
    EXPECT_TRUE(IsString(AnsiString("\"")));
    EXPECT_FALSE(IsString(AnsiString("a'")));
    EXPECT_FALSE(IsString(AnsiString()));

    EXPECT_EQ(GetStringText(AnsiString("'abc'")).str(), "abc");
    EXPECT_EQ(GetStringText(AnsiString("''abc''")).str(), "abc");
    EXPECT_EQ(GetStringText(AnsiString("'abc\"")).str(), "abc\"");
    EXPECT_EQ(GetStringText(AnsiString("abc'")).str(), "abc'");
    EXPECT_EQ(GetStringText(AnsiString("'")).str(), "");

    EXPECT_TRUE(IsContain(AnsiString("left,bottom"), AnsiString("bottom")));
    EXPECT_FALSE(IsContain(AnsiString("left,bottom"), AnsiString("Bottom")));
    EXPECT_FALSE(IsContain(AnsiString("left,bottom"), AnsiString()));
}

} // namespace
