/*
 * Checks searching, quote detection, cutting, replacing and cursor movement on the kl text class.
 * Results that are pointers into the buffer are turned into indexes, and new texts are compared by
 * content and often by count, which includes the terminating zero. Several methods share the
 * remembered position CurPos: a successful search or move stores it, and a later call can continue
 * from it. The quote characters come from a global set that one test swaps and restores. The last
 * test compares ReplaceAll with a slower, simpler loop on random input.
 */
#include "kelmlib/base/kl.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The count includes the terminating zero, hence the minus one. A kl without a buffer reads as
// empty, so tests that must tell it from an empty text check count as well.
std::string Text(const kl& s)
{
    return s.data ? std::string(s.data, size_t(s.count - 1)) : std::string();
}

// Gives -1 for a null result; otherwise the pointer must point into the buffer of s for the
// difference to mean anything.
int32_t IndexOf(const kl& s, const char* p)
{
    return p ? int32_t(p - s.data) : -1;
}

} // namespace

TEST(klSearch, FindFromPositionAndRememberedPosition)
{
    kl s("abcdabcd");
    EXPECT_EQ(IndexOf(s, s.Find("cd", 0)), 2);
    EXPECT_EQ(s.CurPos, 2);
    EXPECT_EQ(IndexOf(s, s.Find("cd", 3)), 6);
    EXPECT_EQ(s.CurPos, 6);
    // A failed search leaves the remembered position alone.
    EXPECT_EQ(s.Find("cd", 7), nullptr);
    EXPECT_EQ(s.CurPos, 6);
    // -1 continues from the remembered position; the match there is found again.
    EXPECT_EQ(IndexOf(s, s.Find("cd", -1)), 6);

    kl abcd("abcd");
    // An empty search text matches right at the start position and moves CurPos there like any
    // other match. A search text without a buffer behaves the same way.
    EXPECT_EQ(IndexOf(abcd, abcd.Find("", 2)), 2);
    EXPECT_EQ(abcd.CurPos, 2);
    kl none;
    EXPECT_EQ(IndexOf(abcd, abcd.Find(none, 1)), 1);
    EXPECT_EQ(IndexOf(abcd, abcd.Find(kl("bc"), 0)), 1);

    // Positions outside the text find nothing; a kl without a buffer has nothing to search.
    EXPECT_EQ(abcd.Find("a", 5), nullptr);
    // Among negative positions -1 has the special meaning; -3 is simply outside the text.
    EXPECT_EQ(abcd.Find("a", -3), nullptr);
    EXPECT_EQ(none.Find("", 0), nullptr);
}

TEST(klSearch, FindChar)
{
    kl s("a,b,c");
    EXPECT_EQ(IndexOf(s, s.FindChar(',', 0)), 1);
    EXPECT_EQ(IndexOf(s, s.FindChar(',', 2)), 3);
    EXPECT_EQ(s.CurPos, 3);
    EXPECT_EQ(s.FindChar(',', 4), nullptr);
    EXPECT_EQ(s.CurPos, 3);
    EXPECT_EQ(IndexOf(s, s.FindChar(0, 0)), 5); // the terminating zero
    EXPECT_EQ(kl().FindChar('a', 0), nullptr);
}

TEST(klSearch, IsAt)
{
    // An n of 0 compares the whole search text, any other n just its first characters: "cx"
    // matches at 2 with n = 1 but not with n = 2. The empty text also matches at the very end,
    // position 4.
    struct Case {
        const char* what;
        int32_t position;
        int32_t n;
        bool at;
    } cases[] = {
        {"cd", 2, 0, true}, {"cde", 2, 0, false}, {"cx", 2, 1, true}, {"cx", 2, 2, false},
        {"ab", 0, 0, true}, {"", 4, 0, true},     {"d", 4, 0, false}, {"a", -5, 0, false},
    };
    kl s("abcd");
    for (const Case& c : cases)
        EXPECT_EQ(s.IsAt(c.what, c.position, c.n), c.at) << c.what << " at " << c.position;
    s.CurPos = 1;
    EXPECT_TRUE(s.IsAt("bc", -1, 0));
    EXPECT_FALSE(kl().IsAt("", 0, 0));
}

TEST(klSearch, IsInQuotes)
{
    kl closed("a\"bc\"d");
    // Both quote characters count as inside: the quotes at 1 and 4 give true, while the
    // terminating zero at 6 is outside again.
    bool closedExpected[] = {false, true, true, true, true, false, false};
    for (int32_t i = 0; i <= 6; ++i)
        EXPECT_EQ(closed.IsInQuotes(i), closedExpected[i]) << "position " << i;

    // Past the end: whether the text ends inside a quote.
    EXPECT_TRUE(kl("a\"bc").IsInQuotes(6));

    // The single quote opens a level of its own, and the second double quote nests again.
    kl nested("\"it's\"x");
    for (int32_t i = 0; i <= 7; ++i)
        EXPECT_TRUE(nested.IsInQuotes(i)) << "position " << i;

    kl mixed("'a\"b'c");
    EXPECT_TRUE(mixed.IsInQuotes(5)); // the double quote inside the single quotes is still open

    closed.CurPos = 2;
    EXPECT_TRUE(closed.IsInQuotes(-1));
    EXPECT_FALSE(kl().IsInQuotes(0));
}

TEST(klSearch, IsInQuotesCountsAtMost255Levels)
{
    std::string deep;
    // The two kinds alternate so that each character differs from the innermost open quote and
    // opens a new level; two equal ones in a row would open and close.
    for (int i = 0; i < 256; ++i)
        deep += i % 2 ? '\'' : '"';
    // 255 nested openings are all open; the 256th makes the counter wrap to "none open".
    EXPECT_TRUE(kl(deep.substr(0, 255).c_str()).IsInQuotes(1000));
    EXPECT_FALSE(kl(deep.c_str()).IsInQuotes(1000));
}

TEST(klSearch, QuoteSetCanBeReplaced)
{
    // The set is global, so it must be put back before the test ends or later tests would see the
    // wrong quotes. The checks in between are EXPECTs, which do not leave the function early.
    const char* saved = _quotesSymbols;
    _quotesSymbols = "`";
    kl s("a`b'c");
    EXPECT_TRUE(s.IsInQuotes(3));
    int32_t left = -1, right = -1;
    s.GetQuoteBounds(&left, &right, 3);
    EXPECT_EQ(left, 1);
    // The backquote at 1 has no partner, so the right bound keeps its -1. The apostrophe at 3 is
    // ordinary text under this set.
    EXPECT_EQ(right, -1);
    _quotesSymbols = saved;
    EXPECT_FALSE(s.IsInQuotes(1));
}

TEST(klSearch, GetQuoteBounds)
{
    kl s("ab'cd'ef");
    int32_t left = -1, right = -1;
    // A position that is itself on a quote gives that quote as both bounds.
    s.GetQuoteBounds(&left, &right, 2);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2);

    left = right = -1;
    s.GetQuoteBounds(&left, &right, 4);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 5);

    // Only the indexes that are -1 are asked for; a bound not found stays as it was.
    left = 7;
    right = -1;
    s.GetQuoteBounds(&left, &right, 6);
    EXPECT_EQ(left, 7);
    EXPECT_EQ(right, -1);
    left = -1;
    // Either pointer may be null when that bound is not wanted. Nothing lies to the left of
    // position 1, so left stays -1.
    s.GetQuoteBounds(&left, nullptr, 1);
    EXPECT_EQ(left, -1);

    s.CurPos = 3;
    left = right = -1;
    s.GetQuoteBounds(&left, &right, -1);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 5);
}

TEST(klSearch, SubString)
{
    // The stretch is clipped to the text after it is laid out, so a negative start uses up part of
    // n: -2 with 5 characters covers -2 to 2 and yields "abc". A stretch wholly outside, or a
    // negative n, gives an empty text.
    struct Case {
        int32_t start;
        int32_t n;
        const char* text;
    } cases[] = {
        {2, 10, "cdef"}, {-2, 5, "abc"}, {1, 0, ""},  {0, 6, "abcdef"}, {1, 2, "bc"},
        {6, 3, ""},      {10, 2, ""},    {-9, 3, ""}, {3, -1, ""},      {0, 0x7FFFFFFF, "abcdef"},
    };
    kl s("abcdef");
    for (const Case& c : cases) {
        kl part = s.SubString(c.start, c.n);
        EXPECT_EQ(Text(part), c.text) << c.start << ", " << c.n;
        EXPECT_EQ(part.count, int32_t(std::strlen(c.text)) + 1) << c.start << ", " << c.n;
    }
    // Without a buffer the result is still a proper empty text, with a count of 1 for its zero;
    // Trim below returns a count of 0 instead.
    EXPECT_EQ(kl().SubString(0, 3).count, 1);
}

TEST(klSearch, Trim)
{
    // The first argument of Trim is a set of characters, here blank and tab. A text made up of
    // them alone becomes empty even when just one side is trimmed.
    struct Case {
        const char* from;
        bool left;
        bool right;
        const char* text;
    } cases[] = {
        {"   ", true, true, ""},
        {"abc", true, true, "abc"},
        {" \ta b\t ", true, true, "a b"},
        {" \ta b\t ", true, false, "a b\t "},
        {" \ta b\t ", false, true, " \ta b"},
        {"   ", false, true, ""},
        {"   ", true, false, ""},
        {"", true, true, ""},
    };
    for (const Case& c : cases) {
        kl t = kl(c.from).Trim(" \t", c.left, c.right);
        EXPECT_EQ(Text(t), c.text) << '[' << c.from << ']' << c.left << c.right;
        EXPECT_EQ(t.count, int32_t(std::strlen(c.text)) + 1);
    }
    EXPECT_EQ(kl().Trim(" ", true, true).count, 0);
}

TEST(klSearch, GetBetween)
{
    // With both sides asked for, the outer quotes count, so the apostrophe within "a'b" stays. A
    // text without quotes comes back whole, one with an opening quote alone gives an empty text,
    // and a lone quote is returned as it is. With one side asked for, the other end is left
    // untouched: "x'abc'" gives "abc'".
    struct Case {
        const char* from;
        bool left;
        bool right;
        const char* text;
    } cases[] = {
        {"'abc'", true, true, "abc"},  {"\"a'b\"", true, true, "a'b"}, {"abc", true, true, "abc"},
        {"'abc", true, true, ""},      {"''", true, true, ""},         {"x'abc'", true, false, "abc'"},
        {"abc'd", false, true, "abc"}, {"'", true, true, "'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(kl(c.from).GetBetween(_quotesSymbols, c.left, c.right)), c.text) << c.from;
    EXPECT_EQ(kl().GetBetween(_quotesSymbols, true, true).count, 1);
}

TEST(klSearch, ReplaceAll)
{
    // Matches are taken left to right without overlap: in "aabab" the first "ab" starts at 1,
    // which gives "axx". The replacement may be shorter or longer than the match, and an empty
    // search text changes nothing.
    struct Case {
        const char* text;
        const char* what;
        const char* by;
        bool skipQuoted;
        const char* result;
    } cases[] = {
        {"aabab", "ab", "x", false, "axx"},
        {"aaaa", "aa", "b", false, "bb"},
        {"ab\"ab\"ab", "ab", "x", true, "x\"ab\"x"},
        {"ab\"ab\"ab", "ab", "x", false, "x\"x\"x"},
        {"a-b-c", "-", "", false, "abc"},
        {"a-b", "-", " <-> ", false, "a <-> b"},
        {"abc", "x", "y", false, "abc"},
        {"abc", "", "y", false, "abc"},
    };
    for (const Case& c : cases) {
        kl r = kl(c.text).ReplaceAll(kl(c.what), kl(c.by), c.skipQuoted);
        EXPECT_EQ(Text(r), c.result) << c.text << " / " << c.what;
        EXPECT_EQ(r.count, int32_t(std::strlen(c.result)) + 1);
    }
    // A by without a buffer is no replacement at all (unlike an empty one).
    EXPECT_EQ(Text(kl("a-b").ReplaceAll(kl("-"), kl(), false)), "a-b");
    EXPECT_EQ(kl().ReplaceAll(kl("a"), kl("b"), false).count, 0);
}

TEST(klSearch, ReplaceChar)
{
    kl s("a.b.c");
    s.ReplaceChar('.', '/');
    EXPECT_EQ(Text(s), "a/b/c");
    kl none;
    none.ReplaceChar('a', 'b');
    EXPECT_EQ(none.count, 0);
}

TEST(klSearch, TranslateChars)
{
    // The pair text is read as from, to, from, to, and reverse swaps the roles: ",;" turns commas
    // into semicolons, or semicolons into commas. "abba" exchanges a and b because each character
    // is translated once.
    struct Case {
        const char* text;
        const char* pairs;
        uint8_t reverse;
        const char* result;
    } cases[] = {
        {"ab", "abba", 0, "ba"}, // first matching pair wins; no chained translation
        {"ab", "abba", 1, "ba"},     {"a,b;c", ",;", 0, "a;b;c"},
        {"a,b;c", ",;", 1, "a,b,c"}, {"abc", "abc", 0, "abc"}, // an odd pair text does nothing
    };
    for (const Case& c : cases) {
        kl s(c.text);
        s.TranslateChars(c.pairs, c.reverse);
        EXPECT_EQ(Text(s), c.result) << c.text << " " << c.pairs << int(c.reverse);
    }
}

TEST(klSearch, TranslateCharsInQuotes)
{
    kl s("a,\"b,c\",'d,e',f");
    s.TranslateCharsInQuotes(",\x01", 0);
    // The literal is split after the escape because a hex escape takes in every hex digit that
    // follows: "\x01" directly before c or e would be read as one longer number.
    EXPECT_EQ(Text(s), "a,\"b\x01"
                       "c\",'d\x01"
                       "e',f");
    // The reverse call restores the commas, so quoted ones can be hidden while a list is cut at
    // its commas.
    s.TranslateCharsInQuotes(",\x01", 1);
    EXPECT_EQ(Text(s), "a,\"b,c\",'d,e',f");
}

TEST(klSearch, CursorMoves)
{
    const char* sep = " .";
    kl s("ab  cd.ef");
    // NextWordEnd first skips separators and then the word: from 2 it passes two blanks and "cd"
    // and stops at 6. PrevWordStart mirrors this: from 7 it steps back over the dot and "cd" to 4.
    // At either end of the text the cursor stays where it is.
    struct Case {
        char op; // s: SkipChars, n: NextWordEnd, p: PrevWordStart
        int32_t position;
        int32_t stop;
    } cases[] = {
        {'s', 2, 4}, {'s', 0, 0}, {'s', 9, 9}, {'n', 0, 2}, {'n', 2, 6}, {'n', 6, 9},
        {'n', 9, 9}, {'p', 9, 7}, {'p', 7, 4}, {'p', 4, 0}, {'p', 1, 0}, {'p', 0, 0},
    };
    for (const Case& c : cases) {
        // A value no move can produce, so the check below proves that each call stored its own
        // stop, even when it did not move.
        s.CurPos = -100;
        char* stop = c.op == 's'   ? s.SkipChars(sep, c.position)
                     : c.op == 'n' ? s.NextWordEnd(sep, c.position)
                                   : s.PrevWordStart(sep, c.position);
        EXPECT_EQ(IndexOf(s, stop), c.stop) << c.op << " from " << c.position;
        EXPECT_EQ(s.CurPos, c.stop) << c.op << " from " << c.position;
    }

    // An out-of-range position means the remembered one.
    s.CurPos = 2;
    EXPECT_EQ(IndexOf(s, s.NextWordEnd(sep, 50)), 6);
    s.CurPos = 6;
    EXPECT_EQ(IndexOf(s, s.PrevWordStart(sep, -3)), 4);

    // A separator at the start is not part of the first word.
    kl lead(" b");
    EXPECT_EQ(IndexOf(lead, lead.PrevWordStart(sep, 2)), 1);
}

TEST(klSearch, ExpandTabsPutsTheNextCharacterAtTheTabStop)
{
    // A tab at output column c becomes width - c % width blanks: after "1234567" that is 1, after
    // "12345678" it is 8. The column counts blanks already put in, so a second tab in a row adds a
    // full 8. A width of 0 leaves the tabs alone.
    struct Case {
        const char* text;
        int32_t width;
        std::string result;
    } cases[] = {
        {"\tx", 8, std::string(8, ' ') + "x"},
        {"a\tx", 8, "a" + std::string(7, ' ') + "x"},
        {"1234567\tx", 8, "1234567 x"},
        {"12345678\tx", 8, "12345678" + std::string(8, ' ') + "x"},
        {"\t\tx", 8, std::string(16, ' ') + "x"},
        {"ab\t", 4, "ab  "},
        {"a\tb\tc", 2, "a b c"},
        {"a\tb", 1, "a b"},
        {"no tabs", 8, "no tabs"},
        {"a\tb", 0, "a\tb"},
    };
    for (const Case& c : cases) {
        kl s(c.text);
        s.ExpandTabs(c.width);
        EXPECT_EQ(Text(s), c.result) << c.text << " width " << c.width;
        EXPECT_EQ(s.count, int32_t(c.result.size()) + 1);
    }
    kl none;
    none.ExpandTabs(8);
    EXPECT_EQ(none.count, 0);
}

TEST(klSearch, strstrIC)
{
    // Letter case is ignored and the result points into the searched text. An empty search text
    // matches at the start, except that an empty searched text gives null in any case.
    const char* text = "xAbx";
    EXPECT_EQ(strstrIC(text, kl("aB")), text + 1);
    EXPECT_EQ(strstrIC(text, kl("BX")), text + 2);
    EXPECT_EQ(strstrIC(text, kl("")), text);
    EXPECT_EQ(strstrIC(text, kl("xq")), nullptr);
    EXPECT_EQ(strstrIC(text, kl("bxy")), nullptr); // runs past the text's end
    EXPECT_EQ(strstrIC("", kl("")), nullptr);
}

TEST(klSearch, InvertBool)
{
    bool b = false;
    // Flips the value in place and hands back the same pointer.
    EXPECT_EQ(InvertBool(&b), &b);
    EXPECT_TRUE(b);
    InvertBool(&b);
    EXPECT_FALSE(b);
}

TEST(klSearch, ReplaceAllMatchesTheReferenceOnRandomInput)
{
    // The reference asks IsInQuotes about every occurrence on its own.
    std::mt19937 random(11);
    // The generator has a fixed seed and std::mt19937 gives the same sequence everywhere, so a
    // failing round can be repeated.
    for (int round = 0; round < 4000; ++round) {
        std::string text, what = random() % 2 ? "a" : "aa", by = random() % 2 ? "" : "XYZ";
        // Listing the a twice makes matches and runs of "aa" frequent, and the two quote kinds
        // produce nested and unclosed quotes.
        for (size_t n = random() % 30; n > 0; --n)
            text += "aab'\""[random() % 5];
        bool skipQuoted = random() % 2;
        kl s(text.c_str());
        std::string expected;
        size_t from = 0;
        // A quoted occurrence is stepped over whole without moving from, so its text is copied
        // later with the next unquoted piece. ReplaceAll must skip in the same steps to agree on
        // overlapping runs of a.
        for (size_t k = text.find(what); k != std::string::npos; k = text.find(what, k + what.size())) {
            if (skipQuoted && s.IsInQuotes(int32_t(k)))
                continue;
            expected += text.substr(from, k - from) + by;
            from = k + what.size();
        }
        expected += text.substr(from);
        kl r = s.ReplaceAll(kl(what.c_str()), kl(by.c_str()), skipQuoted);
        // An ASSERT, so the first mismatch ends the test instead of being reported for thousands
        // of rounds.
        ASSERT_EQ(Text(r), expected) << text << " / " << what << " skipQuoted " << skipQuoted;
    }
}
