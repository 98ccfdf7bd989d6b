/*
 * Pins the exact results of the low-level hashing, arithmetic, memory and stack-block helpers with
 * fixed vectors. The memory tests keep known bytes around the range being written, so a write one
 * byte too far shows as clearly as one that stops short. Each test builds its own buffers, and the
 * stack-block test depends on the order of its calls, because a block can be released only while
 * it is the newest.
 */
#include "kelmlib/base/Optimum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(Optimum, StrHashVectors)
{
    // The vectors fit hash * 33 + character, cut to 16 bits: "ab" gives 97 * 33 + 98 = 3299, and
    // "abc" gives 3299 * 33 + 99 = 108966, less 65536 = 43430. The last case fixes characters as
    // signed: 0xFF adds -1, which is 65535 in 16 bits.
    struct Case {
        const char* text;
        uint16_t hash;
    } cases[] = {{"", 0}, {"a", 97}, {"ab", 3299}, {"abc", 43430}, {"\xFF", 65535}};
    for (auto& c : cases)
        EXPECT_EQ(GetStrHash(c.text), c.hash) << c.text;
}

TEST(Optimum, HashCodeVectors)
{
    // The vectors fit a left rotation by 5 bits followed by an exclusive or with the next byte:
    // 0x41 becomes 0x0820, then 0x0862 with 0x42. A sum in place of the exclusive or would pass
    // that case but fail the three-byte one.
    struct Case {
        std::vector<unsigned char> bytes;
        uint16_t hash;
    } cases[] = {{{0x41}, 0x0041}, {{0x41, 0x42}, 0x0862}, {{0x61, 0x62, 0x63}, 0x8822}, {{}, 0}};
    for (auto& c : cases)
        EXPECT_EQ(GetHashCode(c.bytes.data(), unsigned(c.bytes.size())), c.hash);
    // The rotation wraps within 16 bits: 16 more rounds turn the first byte by 80 bits, back in place.
    std::vector<unsigned char> one(17, 0);
    one[0] = 0x81;
    EXPECT_EQ(GetHashCode(one.data(), 17), 0x0081);
    EXPECT_EQ(GetHashCode(one.data(), 2), 0x1020);
}

TEST(Optimum, MulDivSaturates)
{
    // Quotients are cut towards zero, so -21 / 2 gives -10. A zero divisor or an oversized
    // quotient gives 2147483647 with the sign of the result.
    struct Case {
        int32_t a, b, c, result;
    } cases[] = {
        {7, 3, 2, 10},
        {-7, 3, 2, -10},
        {7, -3, -2, 10},
        {5, 5, 0, 2147483647},
        {-5, 5, 0, -2147483647},
        {0x40000000, 4, 1, 2147483647}, // quotient 2^32: does not fit 32 bits
        {0x40000000, 2, 1, 2147483647}, // quotient 2^31: does not fit a signed result
        {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF},
        {-2147483647 - 1, 1, 2, -1073741824}, // the most negative value has a magnitude too
        {1000000, 1000000, 1000, 1000000000},
    };
    for (auto& c : cases)
        EXPECT_EQ(_muldiv(c.a, c.b, c.c), c.result) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Optimum, CopyAndFillTouchOnlyTheirRange)
{
    // Every start offset and length up to 40 within a guarded buffer.
    for (unsigned offset = 0; offset < 8; ++offset)
        for (unsigned n = 0; n <= 40; ++n) {
            // Source bytes run from 1 to 64 and so cannot be mistaken for the guard value 0xEE.
            // The furthest write ends before index 7 + 40 = 47, which leaves 17 guard bytes behind
            // it.
            unsigned char src[64], dst[64];
            for (unsigned i = 0; i < 64; ++i)
                src[i] = static_cast<unsigned char>(i + 1), dst[i] = 0xEE;
            VCopyMemFromTo(src, dst + offset, n);
            for (unsigned i = 0; i < 64; ++i)
                ASSERT_EQ(dst[i], i >= offset && i < offset + n ? src[i - offset] : 0xEE)
                    << offset << "/" << n;
            std::memset(dst, 0xEE, sizeof dst);
            VFillChar(dst + offset, n, 0x5A);
            for (unsigned i = 0; i < 64; ++i)
                ASSERT_EQ(dst[i], i >= offset && i < offset + n ? 0x5A : 0xEE);
            if (n <= 32) {
                std::memset(dst, 0xEE, sizeof dst);
                VZeroMem(dst + offset, n);
                for (unsigned i = 0; i < 64; ++i)
                    ASSERT_EQ(dst[i], i >= offset && i < offset + n ? 0 : 0xEE);
            }
        }
}

TEST(Optimum, TinyFillWritesTheWordPattern)
{
    unsigned char buf[16];
    std::memset(buf, 0xEE, sizeof buf);
    // Seven bytes split into 4 + 2 + 1, and each piece starts again from the low end of the value.
    VTinyFill(buf, 7, 0x44332211); // one word, the low half, the low byte
    const unsigned char want[] = {0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x11, 0xEE};
    EXPECT_EQ(0, std::memcmp(buf, want, sizeof want));
    std::memset(buf, 0, sizeof buf);
    VTinyFill(buf, 5, 0xFFFFFFFF);
    EXPECT_EQ(buf[4], 0xFF);
    EXPECT_EQ(buf[5], 0);
}

TEST(Optimum, CompareIsEqualityOnly)
{
    // The strings first differ at index 25, so 25 bytes match and 26 do not. Six words cover 24
    // bytes and still match, while the seventh takes in the difference.
    const char a[] = "abcdefghijklmnopqrstuvwxyz!", b[] = "abcdefghijklmnopqrstuvwxyZ!"; // 28 bytes each
    EXPECT_TRUE(VCompareMem(a, b, 0));
    EXPECT_TRUE(VCompareMem(a, b, 25));
    EXPECT_FALSE(VCompareMem(a, b, 26));
    EXPECT_FALSE(VCompareMem(b, a, 26));
    EXPECT_TRUE(VCompLongs(a, b, 6));
    EXPECT_FALSE(VCompLongs(a, b, 7));
}

TEST(Optimum, WordFills)
{
    uint32_t words[5] = {1, 1, 1, 1, 1};
    // The count is in words, not bytes; the fifth word stays 1 to show where the fill ends.
    VFillLong(0xA5A5A5A5u, words, 4);
    EXPECT_EQ(words[3], 0xA5A5A5A5u);
    EXPECT_EQ(words[4], 1u);
    VFillZLong(words, 2);
    EXPECT_EQ(words[1], 0u);
    EXPECT_EQ(words[2], 0xA5A5A5A5u);
    unsigned char ff[40] = {};
    // An odd start and a length that is no multiple of four cover bytes 1 to 37, with an untouched
    // byte on either side.
    VFFMem(ff + 1, 37);
    EXPECT_EQ(ff[0], 0);
    EXPECT_EQ(ff[37], 0xFF);
    EXPECT_EQ(ff[38], 0);
}

TEST(Optimum, StackBlocksReleaseOnlyTheNewest)
{
    auto* older = static_cast<char*>(VStackAlloc(10));
    auto* newer = static_cast<char*>(VStackAlloc(5000));
    std::memset(older, 1, 10);
    std::memset(newer, 2, 5000);
    VStackFree(older); // still under a newer block: ignored
    EXPECT_EQ(older[9], 1);
    VStackFree(newer);
    VStackFree(newer); // no longer held: ignored
    int local = 0;
    VStackFree(&local); // never a block: ignored
    VStackFree(older);
    // The stack is empty again: a new block can be taken and released.
    void* again = VStackAlloc(0);
    VStackFree(again);
}

TEST(Optimum, PowAndFlags)
{
    EXPECT_FLOAT_EQ(vPow(2.0f, 10.0f), 1024.0f);
    EXPECT_FLOAT_EQ(vPow(9.0f, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(vPow(10.0f, -2.0f), 0.01f);
    EXPECT_FALSE(IsInDebugMode());
    EXPECT_NE(GetCPUTick(), 0u);
    unsigned char a[128], b[128] = {};
    for (int i = 0; i < 128; ++i)
        a[i] = static_cast<unsigned char>(i);
    omemcpy8(b, a, 128);
    EXPECT_EQ(0, std::memcmp(a, b, 128));
}
