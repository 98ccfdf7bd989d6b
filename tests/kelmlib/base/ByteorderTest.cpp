/*
 * Checks integer transfer in both byte orders, element reversal, the packed well code with its
 * text form, and BCD against literal expected values. Several tests walk a table of cases, and
 * writes go into prefilled buffers where a byte set outside the field would show. The round-trip
 * tests feed the output of one direction into the other over more values. They cannot replace the
 * literal tables, because the same mistake made in both directions would cancel out.
 */
#include "kelmlib/base/Byteorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

} // namespace

TEST(Byteorder, GetSizedBothOrders)
{
    // With intel true the first byte is the lowest, so FF FE reads as 0xFEFF = 65279, and less
    // 65536 that is -257; the other order gives 0xFFFE, which is -2.
    const std::string ffFe = Bytes({0xFF, 0xFE});
    EXPECT_EQ(GetSizedINT(ffFe.data(), 2, true), -257);
    EXPECT_EQ(GetSizedINT(ffFe.data(), 2, false), -2);
    EXPECT_EQ(GetSizedUINT(ffFe.data(), 2, false), 65534u);
    EXPECT_EQ(GetSizedUINT(ffFe.data(), 2, true), 0xFEFFu);

    // Both end bytes have the top bit set, so an eight-byte read is negative in either order,
    // while four bytes in intel order end in 0x04 and stay positive. Sizes 3, 0, -1 and 16 are not
    // supported and read as 0.
    const std::string eight = Bytes({0x81, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88});
    struct Case {
        int32_t size;
        bool intel;
        int64_t signedValue;
        uint64_t unsignedValue;
    } cases[] = {
        {1, true, -127, 0x81},
        {1, false, -127, 0x81},
        {4, true, 0x04030281, 0x04030281},
        {4, false, int32_t(0x81020304), 0x81020304u},
        {8, true, int64_t(0x8807060504030281ull), 0x8807060504030281ull},
        {8, false, int64_t(0x8102030405060788ull), 0x8102030405060788ull},
        {3, true, 0, 0},
        {0, false, 0, 0},
        {-1, true, 0, 0},
        {16, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " intel " << c.intel);
        EXPECT_EQ(GetSizedINT(eight.data(), c.size, c.intel), c.signedValue);
        EXPECT_EQ(GetSizedUINT(eight.data(), c.size, c.intel), c.unsignedValue);
    }
}

TEST(Byteorder, PutSizedBothOrders)
{
    struct Case {
        int64_t value;
        int32_t size;
        bool intel;
        std::string bytes; // what is written, then the guard bytes that must stay
    } cases[] = {
        {0x0102, 2, false, Bytes({0x01, 0x02, 0xAA, 0xAA})},
        {0x0102, 2, true, Bytes({0x02, 0x01, 0xAA, 0xAA})},
        {-2, 1, false, Bytes({0xFE, 0xAA})},
        {0x11223344, 4, false, Bytes({0x11, 0x22, 0x33, 0x44, 0xAA})},
        {0x11223344, 4, true, Bytes({0x44, 0x33, 0x22, 0x11, 0xAA})},
        {-2, 8, false, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xAA})},
        {0x0102030405060708, 8, true, Bytes({8, 7, 6, 5, 4, 3, 2, 1, 0xAA})},
        {0x123456, 3, true, Bytes({0xAA, 0xAA, 0xAA, 0xAA})},
        {0x123456, 0, false, Bytes({0xAA})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " intel " << c.intel);
        // The buffer is as long as the expected string, so one comparison covers the written bytes
        // and the guard bytes; with size 3 all four must stay 0xAA.
        std::string out(c.bytes.size(), char(0xAA));
        PutSizedINT(out.data(), c.value, c.size, c.intel);
        EXPECT_EQ(out, c.bytes);
        std::string outU(c.bytes.size(), char(0xAA));
        PutSizedUINT(outU.data(), uint64_t(c.value), c.size, c.intel);
        EXPECT_EQ(outU, c.bytes);
    }
}

TEST(Byteorder, PutThenGetRoundTrips)
{
    const int64_t values[] = {
        0, 1, -1, 127, -128, 0x7FFF, -0x8000, 0x7FFFFFFF, -0x7FFFFFFF - 1, INT64_MAX, INT64_MIN};
    for (int32_t size : {1, 2, 4, 8})
        for (bool intel : {true, false})
            for (int64_t v : values) {
                char buf[8];
                PutSizedINT(buf, v, size, intel);
                // A narrow field keeps only the low bytes and the read extends their sign: 0x7FFF
                // through one byte comes back as 0xFF, that is -1.
                int64_t expected = size == 8   ? v
                                   : size == 4 ? int32_t(v)
                                   : size == 2 ? int16_t(v)
                                               : int8_t(v);
                EXPECT_EQ(GetSizedINT(buf, size, intel), expected) << size << intel << v;
                // Size 8 needs its own branch because shifting a 64-bit value by 64 is undefined.
                uint64_t mask = size == 8 ? ~0ull : (1ull << (8 * size)) - 1;
                EXPECT_EQ(GetSizedUINT(buf, size, intel), uint64_t(v) & mask) << size << intel << v;
            }
}

TEST(Byteorder, NotIntelFields)
{
    char buf[5] = {0, 0, 0, 0, char(0xAA)};
    EXPECT_EQ(PutNotIntel32(buf, 0x11223344u), 4);
    EXPECT_EQ(std::string(buf, 5), Bytes({0x11, 0x22, 0x33, 0x44, 0xAA}));
    EXPECT_EQ(GetNotIntel32(buf), 0x11223344u);
    EXPECT_EQ(PutNotIntel16(buf, 0xABCD), 2);
    // 0x33 is left from the four-byte write above, which shows that the two-byte write stops after
    // its field.
    EXPECT_EQ(std::string(buf, 3), Bytes({0xAB, 0xCD, 0x33}));
    EXPECT_EQ(GetNotIntel16(buf), 0xABCD);
    // Odd addresses are read and written like any other.
    char odd[6] = {};
    PutNotIntel32(odd + 1, 0xF0E0D0C0u);
    EXPECT_EQ(GetNotIntel32(odd + 1), 0xF0E0D0C0u);
}

TEST(Byteorder, SwapNumberOrder)
{
    unsigned char three[] = {1, 2, 3};
    SwapNumberOrder(three, 3);
    EXPECT_EQ(three[0], 3);
    EXPECT_EQ(three[1], 2);
    EXPECT_EQ(three[2], 1);
    SwapNumberOrder(three, 1);
    SwapNumberOrder(three, 0);
    EXPECT_EQ(three[0], 3);
    EXPECT_EQ(three[2], 1);

    // Elements change places; the bytes inside them do not.
    uint32_t words[] = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10};
    SwapNumberOrder(words, 4);
    EXPECT_EQ(words[0], 0x0D0E0F10u);
    EXPECT_EQ(words[1], 0x090A0B0Cu);
    EXPECT_EQ(words[2], 0x05060708u);
    EXPECT_EQ(words[3], 0x01020304u);

    char text[] = "abcd";
    SwapNumberOrder(text, 4);
    EXPECT_STREQ(text, "dcba");
}

TEST(Byteorder, WellCodeToText)
{
    // The top byte is the letter in code page 1251, 0xC0 to 0xDF, and the low 24 bits are the
    // number: 0xC2000007 is В and 7.
    struct Case {
        uint32_t code;
        const char* text; // 8 bytes with the zero
    } cases[] = {
        {0xC2000007u, "     7В"},       {0xC0000000u, "     0А"},
        {0xDF01E240u, " 99999Я"}, // 123456 is capped
        {0xFF00303Au, "12346\x01\x01"}, {0xFF000000u, "    0\x01\x01"},
        {0x00000005u, "    5\x01\x01"}, // not a letter: the form without one
        {0xE0000005u, "    5\x01\x01"}, // small а is no letter here
        {0xFFFFFFFFu, "99999\x01\x01"},
    };
    for (const Case& c : cases) {
        char buf[9];
        // The fill of 1 shows which bytes are left alone: without a letter only five digits and
        // the zero at byte 7 are set, so bytes 5 and 6 still hold 1.
        std::memset(buf, 1, sizeof buf);
        WellCodeToText(c.code, buf);
        EXPECT_EQ(std::string(buf, 7), std::string(c.text)) << std::hex << c.code;
        EXPECT_EQ(buf[7], 0);
        EXPECT_EQ(buf[8], 1); // nothing past the field
    }
}

TEST(Byteorder, TextToWellCode)
{
    // A return of 0 does not mean that a code was stored, so this start value shows whether the
    // output was touched. Result 1 goes with a bad character in the lead places, 2 with one
    // further on, and 2 wins when both occur, as in x1234ВГ. A blank counts as a zero in its
    // place: the last five places of "0 1 2 3" give 10203, which is 0x27DB.
    const uint32_t before = 0x12345678;
    struct Case {
        const char* text;
        int result;
        uint32_t code;
    } cases[] = {
        {"  12346", 0, 0xFF00303A}, {"0012346", 0, 0xFF00303A},
        {"0 1 2 3", 0, 0xFF0027DB}, // blanks count nothing
        {" 12346В", 0, 0xC200303A}, {"012346Я", 0, 0xDF00303A},
        {"     7В", 0, 0xC2000007}, {"x12346В", 1, before},
        {" x12346", 1, before},     {"x 12346", 1, before},
        {" 12a46В", 2, before},     {"  12a46", 2, before},
        {" 1234ВГ", 2, before},                             // no two-letter suffixes
        {"x1234ВГ", 2, before},     {" 12346x", 0, before}, // in neither form: left as it was
        {" 12346в", 0, before},     {" 12346", 0, before},  // shorter than seven characters
        {"1", 0, before},           {"", 0, before},
    };
    for (const Case& c : cases) {
        uint32_t code = before;
        EXPECT_EQ(TextToWellCode(&code, c.text), c.result) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
    uint32_t code = before;
    EXPECT_EQ(TextToWellCode(&code, nullptr), 0);
    EXPECT_EQ(code, before);
}

TEST(Byteorder, TextToWellCodeReadsNothingPastAShortText)
{
    // Exactly sized heap copies: ASan reports any read past the terminating zero.
    for (const char* text : {"", "7", "  12", " 1234", " 12346"}) {
        size_t n = std::strlen(text) + 1;
        char* copy = new char[n];
        std::memcpy(copy, text, n);
        uint32_t code = 42;
        // Even six characters are one short of the seven a code needs, so the call returns 0 and
        // stores nothing.
        EXPECT_EQ(TextToWellCode(&code, copy), 0) << text;
        EXPECT_EQ(code, 42u);
        delete[] copy;
    }
}

TEST(Byteorder, WellTextRoundTrip)
{
    for (uint32_t letter : {0xC0u, 0xC2u, 0xDFu, 0xFFu})
        for (uint32_t number : {0u, 7u, 10u, 12346u, 99999u}) {
            uint32_t code = (letter << 24) | number;
            char buf[8] = {};
            WellCodeToText(code, buf);
            if (letter == 0xFF) { // the form without a letter is read with two lead places
                // The six bytes taken are five digits and a zero from the cleared buffer; a second
                // array is used because shifting within buf would overlap, which memcpy does not
                // allow.
                char read[8];
                std::memcpy(read, "  ", 2);
                std::memcpy(read + 2, buf, 6);
                std::memcpy(buf, read, 8);
            }
            uint32_t back = 0;
            EXPECT_EQ(TextToWellCode(&back, buf), 0) << std::hex << code;
            EXPECT_EQ(back, code);
        }
}

TEST(Byteorder, BCD)
{
    struct Case {
        uint8_t value;
        uint8_t bcd;
    } cases[] = {{0, 0x00}, {9, 0x09}, {10, 0x10}, {59, 0x59}, {99, 0x99}};
    // Each decimal digit takes four bits, so 59 becomes 5 * 16 + 9 = 0x59.
    for (const Case& c : cases) {
        EXPECT_EQ(ByteToBCD(c.value), c.bcd) << int(c.value);
        EXPECT_EQ(BCDToByte(c.bcd), c.value) << int(c.value);
    }
    for (int v = 0; v <= 99; ++v)
        EXPECT_EQ(BCDToByte(ByteToBCD(uint8_t(v))), v);
}
