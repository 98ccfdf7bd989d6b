/*
 * Tests text functions that read, change and remove definitions of the form [name#value] inside a
 * longer text, and lookups in "key=value" lists split by ";". The functions keep nothing between
 * calls: each takes the text and returns a result, so the rows and calls are independent. The
 * separator is passed in by the caller.
 */
#include "kelmlib/base/Vardefs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Vardefs, GetVariableDefValue)
{
    // The first definition of a name wins, and names are compared with case. "[Color#]" counts as
    // not found, but "[A##x]" is found with an empty value, because the second separator ends the
    // value at once. Quotes stay in the result, and a definition without its closing bracket is
    // read to the end of the text.
    struct Case {
        std::string text;
        std::string name;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"Hello [Color#clRed] world", "Color", "clRed"},
        {"Hello [Color#clRed] world", "Size", "_NotFound"},
        {"Hello [Color#clRed] world", "color", "_NotFound"},
        {"[Color#]", "Color", "_NotFound"},
        {"[Font#'Arial, 10'][Font#x]", "Font", "'Arial, 10'"},
        {"[Size#10", "Size", "10"},
        {"[A##x]", "A", ""},
        {"[A#1#2]", "A", "1"},
        // More separators in the value cut it at the first one; nothing is thrown.
        {"[A#1#2#3]", "A", "1"},
        {"[A#1#2#3#4#5#6]", "A", "1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetVariableDefValue(AnsiString(c.text), AnsiString(c.name), AnsiString("#")).str(), c.value)
            << c.text << " " << c.name;
    // With a separator of two characters the definition is found, but its value comes out empty
    // and not as 1. A single colon does not match the separator at all.
    EXPECT_EQ(GetVariableDefValue(AnsiString("[Bold::1]"), AnsiString("Bold"), AnsiString("::")).str(), "");
    EXPECT_EQ(GetVariableDefValue(AnsiString("[Bold:1]"), AnsiString("Bold"), AnsiString("::")).str(),
              "_NotFound");
}

TEST(Vardefs, SetAndRemoveChangeEveryEqualDefinition)
{
    const AnsiString hash("#");
    EXPECT_EQ(SetVariableDefValue(AnsiString("[Size#10]"), AnsiString("Size"), AnsiString("12"), hash).str(),
              "[Size#12]");
    // The first definition found sets what is replaced: copies equal to it, value included, change
    // too. "[Size#9]" has the same name but another value and stays.
    EXPECT_EQ(SetVariableDefValue(AnsiString("a[Size#10]b[Size#10]c[Size#9]"), AnsiString("Size"),
                                  AnsiString("12"), hash)
                  .str(),
              "a[Size#12]b[Size#12]c[Size#9]");
    // A name that is not in the text is not added.
    EXPECT_EQ(SetVariableDefValue(AnsiString("[Size#10]"), AnsiString("Bold"), AnsiString("1"), hash).str(),
              "[Size#10]");
    EXPECT_EQ(RemoveVariableDef(AnsiString("a[Size#10]b[Size#10]"), AnsiString("Size"), hash).str(), "ab");
    EXPECT_EQ(RemoveVariableDef(AnsiString("a[Size#10]b"), AnsiString("Bold"), hash).str(), "a[Size#10]b");
    // A ";" or "=" in a definition leaves the text as it is (a rule made of it would break apart).
    EXPECT_EQ(SetVariableDefValue(AnsiString("[F#a=b]"), AnsiString("F"), AnsiString("c"), hash).str(),
              "[F#a=b]");
    EXPECT_EQ(SetVariableDefValue(AnsiString("[F#a]"), AnsiString("F"), AnsiString("x;y"), hash).str(),
              "[F#a]");
    EXPECT_EQ(SetVariableDefValue(AnsiString("[F#a;b]x"), AnsiString("F"), AnsiString("c"), hash).str(),
              "[F#a;b]x");
    EXPECT_EQ(RemoveVariableDef(AnsiString("[F#a;b]x"), AnsiString("F"), hash).str(), "[F#a;b]x");
    EXPECT_EQ(RemoveVariableDef(AnsiString("[F#a=b]x"), AnsiString("F"), hash).str(), "[F#a=b]x");
}

TEST(Vardefs, CaseLists)
{
    const AnsiString list("a=1;b=2;default=0");
    EXPECT_EQ(GetCaseValue(AnsiString("b"), list, false).str(), "2");
    EXPECT_EQ(GetCaseValue(AnsiString("c"), list, false).str(), "0");
    // With the last argument true the lookup runs backwards, from the value to its key. A miss
    // still gives the value of "default", as the next check shows.
    EXPECT_EQ(GetCaseValue(AnsiString("2"), list, true).str(), "b");
    EXPECT_EQ(GetCaseValue(AnsiString("7"), list, true).str(), "0");
    EXPECT_EQ(GetCaseValue(AnsiString("c"), AnsiString("a=1"), false).str(), "");
    // Quotes keep the ";" from splitting the rule and are taken off the result.
    EXPECT_EQ(GetCaseValue(AnsiString("q"), AnsiString("q='x;y';default=z"), false).str(), "x;y");
    EXPECT_DOUBLE_EQ(GetCaseFloat(AnsiString("a"), AnsiString("a=2.5;default=1"), false), 2.5);
    EXPECT_DOUBLE_EQ(GetCaseFloat(AnsiString("x"), AnsiString("a=2.5;default=1"), false), 1.0);
    // With neither a match nor a default, the text lookup gives an empty string and the number
    // lookup gives 0.
    EXPECT_DOUBLE_EQ(GetCaseFloat(AnsiString("x"), AnsiString("a=2.5"), false), 0.0);
}

TEST(Vardefs, ConvertAssociation)
{
    const AnsiString list("txt=open %v;default=view %v");
    EXPECT_EQ(ConvertAssociation(AnsiString("txt"), list).str(), "open txt");
    EXPECT_EQ(ConvertAssociation(AnsiString("doc"), list).str(), "view doc");
    // An empty key falls to the default rule, and its "%v" is left standing.
    EXPECT_EQ(ConvertAssociation(AnsiString(""), list).str(), "view %v");
    EXPECT_EQ(ConvertAssociation(AnsiString("x"), AnsiString("x=%v and %v")).str(), "x and x");
    EXPECT_EQ(ConvertAssociation(AnsiString("y"), AnsiString("x=1")).str(), "");
    // A key that no rule can hold is not put in at all, rather than in part.
    EXPECT_EQ(ConvertAssociation(AnsiString("a;b"), list).str(), "view %v");
    EXPECT_EQ(ConvertAssociation(AnsiString("a=b"), list).str(), "view %v");
}

} // namespace
