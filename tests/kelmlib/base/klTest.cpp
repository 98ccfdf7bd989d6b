#include "kelmlib/base/kl.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <string>

namespace {
std::string Text(const kl& s)
{
    return s.data ? std::string(s.data) : std::string();
}
} // namespace

TEST(kl, DefaultIsEmptyWithoutBuffer)
{
    kl s;
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.CurPos, 0);
    EXPECT_EQ(s.growStep, 6);
    EXPECT_EQ(s.flags, 0x0A);
    EXPECT_TRUE(s.ToAnsiString().IsEmpty());
}

TEST(kl, Construction)
{
    kl a("abc");
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.capacity, 4);
    EXPECT_EQ(Text(a), "abc");

    kl e(AnsiString(""));
    EXPECT_EQ(e.count, 1);
    EXPECT_EQ(e.data[0], 0);

    a.CurPos = 2;
    kl b(a);
    EXPECT_EQ(Text(b), "abc");
    EXPECT_EQ(b.CurPos, 0);
    EXPECT_NE(b.data, a.data);

    kl none;
    kl c(none);
    EXPECT_EQ(c.count, 0);

    kl w = kl::WithLength(3);
    EXPECT_EQ(w.count, 4);
    EXPECT_EQ(w.data[3], 0);
}

TEST(kl, SetLengthTable)
{
    struct Case {
        const char* from;
        int32_t n;
        const char* text;
        int32_t count;
    } cases[] = {
        {"abc", 0, "", 1},     {"abc", 3, "abc", 4}, {"ab", 5, "ab***", 6}, {"abc", 1, "a", 2},
        {nullptr, 2, "**", 3}, {nullptr, 0, "", 1},  {"abc", -1, "", 0},
    };
    for (auto& c : cases) {
        kl s = c.from ? kl(c.from) : kl();
        s.SetLength(c.n, '*');
        EXPECT_EQ(s.count, c.count) << (c.from ? c.from : "(none)") << " -> " << c.n;
        EXPECT_EQ(Text(s), c.text) << (c.from ? c.from : "(none)") << " -> " << c.n;
    }
}

// Sizes worked out from the text and its arguments that a 32-bit count cannot hold fail as an
// allocation does, before anything is written, and leave the text as it was.
TEST(kl, SizesBeyondACountFailAsAnAllocation)
{
    kl s("a\tb");
    EXPECT_THROW(s.SetLength(INT32_MAX, '*'), std::bad_alloc);
    EXPECT_THROW(s.Insert(1, INT32_MAX), std::bad_alloc);
    EXPECT_THROW(s.ExpandTabs(INT32_MAX), std::bad_alloc);
    EXPECT_EQ(Text(s), "a\tb");
    EXPECT_EQ(s.count, 4);

    // 4,096 hits each growing by 2^19 characters: 2^31 more than the text.
    const kl many(std::string(4096, 'a').c_str());
    const std::string longer((1 << 19) + 1, 'b');
    EXPECT_THROW(many.ReplaceAll(kl("a"), kl(longer.c_str()), false), std::bad_alloc);
    EXPECT_THROW(many.ReplaceByRules(kl(("'a'='" + longer + "'").c_str()), true, false), std::bad_alloc);

    // 131,072 hits growing by 32,768 each: 2^32 more, which a 32-bit size wraps to nothing more.
    const kl wide(std::string(131072, 'a').c_str());
    const kl by(std::string(32769, 'b').c_str());
    EXPECT_THROW(wide.ReplaceAll(kl("a"), by, false), std::bad_alloc);
    EXPECT_THROW(wide.ReplaceByRules(kl(("'a'='" + Text(by) + "'").c_str()), true, false), std::bad_alloc);
    // Tab stops whose sum passes the count.
    kl tabs("\t\t\t");
    EXPECT_THROW(tabs.ExpandTabs(1 << 30), std::bad_alloc);
    EXPECT_EQ(Text(tabs), "\t\t\t");
}

// A text whose count is at the limit: its fields say so, its buffer is small, and nothing may touch
// the buffer past what it holds before the size check fails.
TEST(kl, AppendsPastTheLimitFailAsAnAllocation)
{
    char buffer[4] = "abc";
    struct Case {
        const char* what;
        void (*append)(kl&);
    } cases[] = {
        {"+= kl", [](kl& s) { s += kl("xy"); }},
        {"+= char*", [](kl& s) { s += "xy"; }},
        {"Insert", [](kl& s) { s.Insert(1, 2); }},
        {"Add", [](kl& s) { s.Add('x'); }},
        {"SetLength", [](kl& s) { s.SetLength(INT32_MAX, 'x'); }},
    };
    for (auto& c : cases) {
        kl s;
        s.data = buffer;
        s.count = s.capacity = INT32_MAX;
        s.Reserve(INT32_MAX); // enough already: nothing happens
        EXPECT_THROW(c.append(s), std::bad_alloc) << c.what;
        EXPECT_EQ(s.data, buffer) << c.what;
        EXPECT_EQ(s.count, INT32_MAX) << c.what;
        s.data = nullptr; // the buffer is not the text's to free
        s.count = s.capacity = 0;
    }
    EXPECT_THROW(kl().Reserve(int64_t(INT32_MAX) + 1), std::bad_alloc);
}

TEST(kl, AppendTable)
{
    kl none, zeroOnly(""), ab("ab");
    struct Case {
        const char* what;
        const kl& to;
        const kl& other;
        const char* text;
        int32_t count;
    } cases[] = {
        {"empty to text", ab, none, "ab", 3},          {"count-1 empty to text", ab, zeroOnly, "ab", 3},
        {"text to no buffer", none, ab, "ab", 3},      {"text to count-1 empty", zeroOnly, ab, "ab", 3},
        {"no buffer to no buffer", none, none, "", 0},
    };
    for (auto& c : cases) {
        kl s(c.to);
        s += c.other;
        EXPECT_EQ(Text(s), c.text) << c.what;
        EXPECT_EQ(s.count, c.count) << c.what;
    }
}

TEST(kl, AppendToItselfDoubles)
{
    kl s("ab");
    s += s;
    EXPECT_EQ(Text(s), "abab");
    EXPECT_EQ(s.count, 5);
    kl t("xyz");
    t += t.data + 1; // a piece of its own buffer, which moves while appending
    EXPECT_EQ(Text(t), "xyzyz");
}

TEST(kl, AppendCStringAndConcatenate)
{
    kl s;
    s += "";
    EXPECT_EQ(s.count, 1);
    s += "ab";
    s += "";
    s += "cd";
    EXPECT_EQ(Text(s), "abcd");
    EXPECT_EQ(s.count, 5);
    EXPECT_EQ(Text(kl("x") + kl("y")), "xy");
    EXPECT_EQ(Text("pre" + kl("fix")), "prefix");
    EXPECT_EQ(Text(kl() + kl()), "");
}

TEST(kl, ManyAppendsReallocateLogarithmically)
{
    struct Counted : kl {
        int reallocations = 0;
        void Reallocate(int32_t n) override
        {
            ++reallocations;
            kl::Reallocate(n);
        }
    };
    Counted s;
    const kl piece("ab");
    for (int i = 0; i < 500000; ++i) {
        s += piece;
        s += "c";
    }
    EXPECT_LT(s.reallocations, 100);
    ASSERT_EQ(s.count, 1500001);
    EXPECT_EQ(std::string(s.data + 1499997), "abc");
    EXPECT_EQ(s.data[1500000], 0);
}

TEST(kl, AssignmentReuseWindow)
{
    kl big("abcde"); // count 6
    big.growStep = 6;
    char* buffer = big.data;
    big.CurPos = 3;
    big = kl("xyz"); // 4 <= 6 < 10: the buffer stays
    EXPECT_EQ(big.data, buffer);
    EXPECT_EQ(big.count, 4);
    EXPECT_EQ(big.capacity, 6);
    EXPECT_EQ(Text(big), "xyz");
    EXPECT_EQ(big.CurPos, 3);

    kl huge("abcdefghijk"); // count 12
    huge.flags = growOnAccess;
    huge.growStep = 6;
    huge = kl("xyz"); // 12 is not below 4 + 6: exact reallocation
    EXPECT_EQ(huge.capacity, 4);
    EXPECT_EQ(Text(huge), "xyz");

    kl fromAnsi("abcde");
    fromAnsi.growStep = 6;
    buffer = fromAnsi.data;
    fromAnsi = AnsiString("xy");
    EXPECT_EQ(fromAnsi.data, buffer);
    EXPECT_EQ(fromAnsi.count, 3);
    fromAnsi = AnsiString("a much longer text");
    EXPECT_EQ(Text(fromAnsi), "a much longer text");
    fromAnsi = AnsiString();
    EXPECT_EQ(fromAnsi.count, 1);

    kl self("same");
    self = self;
    EXPECT_EQ(Text(self), "same");
}

TEST(kl, RemoveNeverTakesTheZero)
{
    struct Case {
        int32_t index, n;
        const char* text;
    } cases[] = {{1, 100, "a"},
                 {4, 1, "abcd"},
                 {0, 4, ""},
                 {1, 2, "ad"},
                 {3, -1, "abc"},
                 {-2, 3, "bcd"},
                 // a block wholly before the start removes nothing; a negative count is the rest
                 {-2, 1, "abcd"},
                 {-1, -1, ""}};
    for (auto& c : cases) {
        kl s("abcd");
        s.Remove(c.index, c.n);
        EXPECT_EQ(Text(s), c.text) << c.index << "," << c.n;
        EXPECT_EQ(s.count, int32_t(std::string(c.text).size()) + 1);
        EXPECT_EQ(s.data[s.count - 1], 0);
    }
    kl none;
    none.Remove(0, 5);
    EXPECT_EQ(none.count, 0);
}

TEST(kl, Printf)
{
    kl s("previous");
    s.Printf("%d-%s", 7, "x");
    EXPECT_EQ(Text(s), "7-x");
    EXPECT_EQ(s.count, 4);
    s.Printf("%s", "");
    EXPECT_EQ(s.count, 1);
    long long big = 1234567890123LL;
    s.Printf("%lld %.2Lf", big, 2.5L);
    EXPECT_EQ(Text(s), "1234567890123 2.50");
    std::string longText(5000, 'q');
    s.Printf("<%s>", longText.c_str());
    EXPECT_EQ(s.count, 5003);
}

TEST(kl, ConversionsToAnsiString)
{
    kl s("Привет"); // the library's code page: one byte a letter
    EXPECT_EQ(s.count, 7);
    EXPECT_EQ(static_cast<unsigned char>(s.data[0]), 0xCF);
    AnsiString a = s.ToAnsiString();
    EXPECT_EQ(a.Length(), 6);
    EXPECT_STREQ(a.c_str(), s.data);
    kl inner = kl::WithLength(3);
    inner.data[0] = 'a', inner.data[1] = 0, inner.data[2] = 'b';
    EXPECT_EQ(inner.ToAnsiString().Length(), 1); // a zero inside ends the text
    EXPECT_STREQ(L("lit").c_str(), "lit");
}
