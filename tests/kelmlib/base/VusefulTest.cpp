#include "kelmlib/base/Vuseful.h"

#include <gtest/gtest.h>

#include <string>

namespace {

AnsiString Rewrite(const char* text, const char* rules)
{
    return ReplaceAll(text, rules, ';', '=', 4);
}

} // namespace

TEST(VusefulReplaceAll, RulesInOrder)
{
    struct Case {
        const char* text;
        const char* rules;
        const char* result;
    } cases[] = {
        {"aXbXc", "X=-", "a-b-c"},
        {"aXbXc", "X==", "abc"},                 // x== replaces by nothing
        {"aXbXc", "X=", "aXbXc"},                // one piece: no pair
        {"aXbXc", "X=-=+", "aXbXc"},             // three pieces: no pair
        {"aXbXc", "X=1=2=3=4=5=6;b=B", "aXBXc"}, // seven pieces: skipped, and the rules go on
        {"aXbXc", "=Y", "aXbXc"},                // an empty from-text is skipped
        {"ab", "ab=b;b=c", "c"},                 // later pairs see the result of earlier ones
        {"aaaa", "aa=b", "bb"},                  // no overlapping matches
        {"aaa", "aa=b", "ba"},
        {"a b 'c d'", " ==", "ab'c d'"}, // blanks inside quotes survive
        {"x 'a b' \"c d\" y", " =_", "x_'a b'_\"c d\"_y"},
        {"abc", "abcd=x", "abc"}, // a from-text longer than the text
        {"", "a=b", ""},
        {"abc", "", "abc"},
        {"a.b.c", ".=::;:=.", "a..b..c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rewrite(c.text, c.rules).str(), c.result) << c.text << " by " << c.rules;
}

TEST(VusefulReplaceAll, PlaceholderBytesComeOutAsBlanks)
{
    // Also one that was in the text before, and one a to-text brought in.
    EXPECT_EQ(ReplaceAll("a\x04"
                         "b",
                         "b=\x04", ';', '=', 4)
                  .str(),
              "a  ");
}

TEST(VusefulReplaceAll, ManyRulesAreAllApplied)
{
    // More pairs than the rule list was first sized for: none may be lost, nothing may be thrown.
    std::string rules;
    std::string text;
    for (int i = 0; i < 60; ++i) {
        rules += "<" + std::to_string(i) + ">=" + std::to_string(i % 10) + ";";
        text += "<" + std::to_string(i) + ">";
    }
    std::string expected;
    for (int i = 0; i < 60; ++i)
        expected += std::to_string(i % 10);
    EXPECT_EQ(Rewrite(text.c_str(), rules.c_str()).str(), expected);
}

TEST(VusefulText, IsStringEqualAtPos)
{
    AnsiString text("abcdef");
    EXPECT_TRUE(isStringEqualAtPos(text, 3, "cdX", 2));
    EXPECT_FALSE(isStringEqualAtPos(text, 3, "cdX", 3));
    EXPECT_FALSE(isStringEqualAtPos(text, 1, "abc", 0));
    EXPECT_TRUE(isStringEqualAtPos(text, 5, "ef", 2));
    // Stretches outside either text are no match, not a read past the end.
    EXPECT_FALSE(isStringEqualAtPos(text, 6, "fg", 2));
    EXPECT_FALSE(isStringEqualAtPos(text, 0, "ab", 1));
    EXPECT_FALSE(isStringEqualAtPos(text, 1, "a", 2));
}

TEST(VusefulText, RemoveSpacesSkipingInternal)
{
    EXPECT_EQ(RemoveSpacesSkipingInternal("x = 'a b' ;").str(), "x='a b';");
    // Either quote closes: here the single quote ends the stretch the double quote opened.
    EXPECT_EQ(RemoveSpacesSkipingInternal("a \"b c' d\" e").str(), "a\"b c'd\" e");
    EXPECT_EQ(RemoveSpacesSkipingInternal("   ").str(), "");
    EXPECT_EQ(RemoveSpacesSkipingInternal("").str(), "");
}

TEST(VusefulText, ReplaceDotOnComma)
{
    char number[] = "1.5,2.5";
    ReplaceDotOnComma(number, true);
    EXPECT_STREQ(number, "1,5,2,5");
    ReplaceDotOnComma(number, false);
    EXPECT_STREQ(number, "1.5.2.5");
}

TEST(VusefulScanners, SkipToStatementEnd)
{
    const char* text = "a='x;y';b";
    EXPECT_EQ(SkipToStatementEnd(text), text + 7);
    const char* none = "a 'b;'";
    EXPECT_EQ(SkipToStatementEnd(none), none + 6);
}

TEST(VusefulScanners, FindBracketBody)
{
    const char* text = "f(a(b)c)d";
    int32_t length = -1;
    EXPECT_EQ(FindBracketBody(text, '(', ')', &length), text + 2);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(FindBracketBody("f(a", '(', ')', &length), nullptr);
    EXPECT_EQ(length, 0);
    length = -1;
    EXPECT_EQ(FindBracketBody("abc", '(', ')', &length), nullptr);
    EXPECT_EQ(length, 0);
    const char* quoted = "(a')'b)";
    EXPECT_EQ(FindBracketBody(quoted, '(', ')', &length), quoted + 1);
    EXPECT_EQ(length, 5);
}

TEST(VusefulScanners, FindMatchingClose)
{
    const char* text = "a{b}c}d";
    EXPECT_EQ(FindMatchingClose(text, '{', '}'), text + 5);
    EXPECT_EQ(FindMatchingClose("a{b}", '{', '}'), nullptr);
}

TEST(VusefulScanners, GetRightClose)
{
    struct Case {
        const char* text;
        int32_t start;
        char open, close;
        bool found;
        int32_t position;
    } cases[] = {
        {"a{b}c}", 0, '{', '}', true, 5},
        {"a'}'b}", 0, '{', '}', true, 5}, // a close inside quotes does not count
        {"a{b}c}", 4, '{', '}', true, 5},
        {"a{b}c", 0, '{', '}', false, -7},
        {"x|y|z", 2, '|', '|', true, 3}, // the same character: its first occurrence
        {"abc", 3, '{', '}', false, -7},
        {"abc", 9, '{', '}', false, -7}, // outside the text
        {"abc", -1, '{', '}', false, -7},
    };
    for (const Case& c : cases) {
        int32_t position = -7;
        EXPECT_EQ(GetRightClose(c.text, c.start, c.open, c.close, position), c.found) << c.text;
        EXPECT_EQ(position, c.position) << c.text;
    }
}

TEST(VusefulScanners, ExtractEquExpression)
{
    AnsiString text(";; x+1;y");
    EXPECT_EQ(ExtractEquExpression(text, 1).str(), "x+1");
    EXPECT_EQ(ExtractEquExpression(text, 7).str(), "y");
    EXPECT_EQ(ExtractEquExpression(text, 9).str(), "");
    EXPECT_EQ(ExtractEquExpression(text, 20).str(), "");
    EXPECT_EQ(ExtractEquExpression("a b;c", 1).str(), "a b");
    EXPECT_EQ(ExtractEquExpression("; ;  ", 1).str(), "");
    EXPECT_EQ(ExtractEquExpression("", 1).str(), "");
}

TEST(VusefulColors, GetNamedColor)
{
    struct Case {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"clBlack", 0},
        {"clRed", 0x0000FF},
        {"clFuchsia", 0xFF00FF},
        {"clDkGray", 0x808080},
        {"clLtGray", 0xC0C0C0},
        // System-colour names give system colours, not fixed RGB values.
        {"clScrollBar", 0x80000000},
        {"clWindow", 0x80000005},
        {"clWindowText", 0x80000008},
        {"clHighlight", 0x8000000D},
        {"clHighlightText", 0x8000000E},
        {"clHightlightText", 0x8000000E}, // as older stored files spell it
        {"clBtnFace", 0x8000000F},
        {"clGrayText", 0x80000011},
        {"clInfoBk", 0x80000018},
        {"clwindow", 0}, // names are case-sensitive
        {"$FF", 255},
        {"0x10", 16},
        {"1234", 1234},
        {"4294967295", 0xFFFFFFFF},
        {"-1", 0xFFFFFFFF},
        {"12.9", 12},
        {"banana", 0},
        {"", 0},
        {"1e300", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetNamedColor(c.text), c.value) << c.text;
}

TEST(VusefulColors, GetNameOfColorRoundTrips)
{
    EXPECT_EQ(GetNameOfColor(0x0000FF).str(), "clRed");
    EXPECT_EQ(GetNameOfColor(0xFFFF00).str(), "clAqua");
    EXPECT_EQ(GetNameOfColor(0xC0C0C0).str(), "clSilver");
    EXPECT_EQ(GetNameOfColor(0x808080).str(), "clGray");
    EXPECT_EQ(GetNameOfColor(0x80000005).str(), "clWindow");
    EXPECT_EQ(GetNameOfColor(0x8000000E).str(), "clHighlightText");
    EXPECT_EQ(GetNameOfColor(0x80000019).str(), "2147483673"); // past the system colours
    EXPECT_EQ(GetNameOfColor(1234).str(), "1234");
    EXPECT_EQ(GetNameOfColor(0xFFFFFFFF).str(), "4294967295");
    uint32_t values[] = {0,        0x000080,   0x808080,   0xC0C0C0,   0xFFFFFF,   1,
                         0x123456, 0x80000000, 0x80000005, 0x8000000E, 0x80000018, 0xFFFFFFFF};
    for (uint32_t v : values)
        EXPECT_EQ(GetNamedColor(GetNameOfColor(v)), v) << v;
}

TEST(VusefulColors, VColorToRGB)
{
    // A system-colour name resolves to the user's current colour.
    EXPECT_EQ(VColorToRGB(int32_t(GetNamedColor("clHighlight"))), int32_t(platform::SysColor(13)));
    EXPECT_EQ(VColorToRGB(int32_t(GetNamedColor("clBtnFace"))), int32_t(platform::SysColor(15)));
    enum TColor : int { clWindowSystem = int(0x80000005), clNavyColor = 0x800000 };
    EXPECT_EQ(uint32_t(VColorToRGB(clWindowSystem)), platform::SysColor(5));
    EXPECT_EQ(VColorToRGB(clNavyColor), clNavyColor);
    EXPECT_EQ(VColorToRGB(int32_t(0x8000000F)), int32_t(platform::SysColor(15)));
    EXPECT_EQ(VColorToRGB(0x00123456), 0x00123456);
}

TEST(VusefulScrambler, DecodeUndoesEncode)
{
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += char(c);
    const std::string texts[] = {"", "a", "Hello, world", "Привет", all, all + all, std::string("a\0b", 3)};
    for (const std::string& t : texts) {
        AnsiString encoded = CRPStringEncode(AnsiString(t));
        EXPECT_EQ(CRPStringDecode(encoded).str(), t);
        EXPECT_EQ(encoded.Length(), int(t.size()));
        // Zero bytes stay where they were and appear nowhere else.
        for (size_t i = 0; i < t.size(); ++i)
            EXPECT_EQ(encoded.str()[i] == '\0', t[i] == '\0');
    }
    EXPECT_NE(CRPStringEncode("aaaa").str(), "aaaa");
    EXPECT_NE(CRPStringEncode("aaaa").str().substr(0, 1), CRPStringEncode("aaaa").str().substr(1, 1));
}
