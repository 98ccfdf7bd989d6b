/*
 * Pins the string classes' contract: indexes run from 1 to Length, the ones tried outside that
 * range throw std::out_of_range, and narrow and wide strings convert into each other.
 */
#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(AnsiString, IndexesFromOne)
{
    AnsiString s("abc");
    EXPECT_EQ(s.Length(), 3);
    EXPECT_EQ(s[1], 'a');
    EXPECT_EQ(s[3], 'c');
    EXPECT_THROW(s[0], std::out_of_range);
    EXPECT_THROW(s[4], std::out_of_range);
    s[2] = 'X';
    EXPECT_STREQ(s.c_str(), "aXc");
    // A default-constructed string and one made from null both give an empty C string, not a null
    // pointer.
    EXPECT_STREQ(AnsiString().c_str(), "");
    EXPECT_STREQ(AnsiString(nullptr).c_str(), "");
}

TEST(AnsiString, ConcatenateCompareFormat)
{
    AnsiString a("ab");
    a += "cd";
    EXPECT_EQ(a, AnsiString("abcd"));
    EXPECT_EQ("x" + a + "y", AnsiString("xabcdy"));
    EXPECT_LT(AnsiString("abc"), AnsiString("abd"));
    EXPECT_NE(AnsiString("a"), AnsiString("A"));
    AnsiString f;
    // Width 5 with one decimal pads 3.14159 with zeros to "003.1".
    f.sprintf("%05.1f|%s|%u", 3.14159, "t", 42u);
    EXPECT_EQ(f, AnsiString("003.1|t|42"));
    EXPECT_EQ(AnsiString("abc").SetLength(1), AnsiString("a"));
}

TEST(WideString, ConvertsThroughTheCodePage)
{
    AnsiString cyr("Ёж и ъ"); // Windows-1251 bytes
    WideString w(cyr);
    // Length 6 needs one byte per character; as UTF-8 the four Cyrillic letters would take two
    // each, ten bytes in all.
    ASSERT_EQ(w.Length(), 6);
    // U+0401 lies outside the contiguous run of Cyrillic letters, so a fixed offset from the byte
    // would miss it.
    EXPECT_EQ(w[1], u'\u0401');
    EXPECT_EQ(w[2], u'\u0436');
    EXPECT_EQ(w[6], u'\u044A');
    EXPECT_EQ(AnsiString(w), cyr);
    EXPECT_THROW(w[7], std::out_of_range);
    WideString sum = WideString(u"a") + WideString(u"б");
    EXPECT_EQ(sum.str(), u"aб");
}
