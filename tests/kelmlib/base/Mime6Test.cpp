/*
 * Checks a text encoding that turns each three bytes into four characters from a table of its own,
 * and the decoding that undoes it. The string calls are held against known texts, round trips and
 * damaged input; the stream calls also for what they leave in the stream and where they leave its
 * position. Test data goes in through Bytes or Fill, and stream results come out through
 * StreamBytes.
 */
#include "kelmlib/base/Mime6.h"

#include "classlib/core/Classes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

AnsiString Bytes(const std::string& s)
{
    return AnsiString(s);
}

// Reads the whole buffer without moving the position, so a test can still check that position
// afterwards.
std::string StreamBytes(TMemoryStream& stream)
{
    const char* data = static_cast<const char*>(stream.GetMemory());
    return data ? std::string(data, size_t(stream.GetSize())) : std::string();
}

// The position ends up behind the last byte written, so EncodeMIME has to go back to the start by
// itself.
void Fill(TMemoryStream& stream, const std::string& bytes)
{
    stream.Clear();
    stream.Write(bytes.data(), int(bytes.size()));
}

// The 48 bytes whose encoding is the six-bit values 0 to 63 in order: the table itself.
std::string AllValues()
{
    std::string bytes;
    for (int v = 0; v < 64; v += 4) {
        // Four six-bit values fill 24 bits: 0, 1, 2, 3 give 0x001083, stored as the bytes 00 10
        // 83.
        uint32_t group = uint32_t(v) << 18 | uint32_t(v + 1) << 12 | uint32_t(v + 2) << 6 | uint32_t(v + 3);
        bytes += char(group >> 16);
        bytes += char(group >> 8);
        bytes += char(group);
    }
    return bytes;
}

TEST(Mime6Table, IsTheLibrarysOwnOrderWithNoCharacterTheSettingsTextTreatsSpecially)
{
    std::string table = EncodeMIMEStr(Bytes(AllValues())).str();
    // Texts already written depend on this exact table.
    EXPECT_EQ(table, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<>abcdefghijklmnopqrstuvwxyz");
    // A character that stood twice in the table could not be decoded to one value.
    EXPECT_EQ(std::set<char>(table.begin(), table.end()).size(), 64u);
    for (char c : table) {
        EXPECT_TRUE(c > ' ' && c < 127) << int(c);
        EXPECT_EQ(std::strchr("\"';=,{}/*\\()[]#%", c), nullptr) << c;
    }
    TMemoryStream stream;
    DecodeMIME(AnsiString(table.c_str()), &stream);
    EXPECT_EQ(StreamBytes(stream), AllValues());
}

struct KnownCase {
    std::string bytes;
    const char* encoded;
};

TEST(Mime6Encode, UsesTheBase64BitLayoutAndCompletesWithZeroBytes)
{
    // "A" is 0x41; completed with two zero bytes it splits into 16, 16, 0, 0, hence "GG00". There
    // is no separate padding character.
    const KnownCase cases[] = {
        {"", ""},
        {"A", "GG00"},
        {"Man", "JM5i"},
        {"Many", "JM5iUG00"},
        {"\xFF\xFF\xFF", "zzzz"},
        {std::string("\0\0\0", 3), "0000"},
        {std::string("a\0b", 3), "OG1Y"},
    };
    for (const KnownCase& c : cases) {
        EXPECT_EQ(EncodeMIMEStr(Bytes(c.bytes)).str(), c.encoded);
        // DecodeMIMEStr ends its text at the first zero byte, so cases containing one cannot come
        // back whole.
        if (c.bytes.find('\0') == std::string::npos) {
            EXPECT_EQ(DecodeMIMEStr(AnsiString(c.encoded)).str(), c.bytes);
        }
    }
}

// For every length 0 to 10: each byte 1 to 255 appears at every position of some text of that
// length, and every such text comes back unchanged.
class Mime6RoundTrip : public testing::TestWithParam<int> {};

TEST_P(Mime6RoundTrip, EveryByteAtEveryPositionComesBack)
{
    const int length = GetParam();
    for (int b = 1; b <= 255; ++b) {
        std::string text;
        // At a fixed position the step of 37 only shifts the cycle, so b from 1 to 255 yields each
        // value once there. The final + 1 keeps zero out, which would cut the decoded text.
        for (int i = 0; i < length; ++i)
            text += char((b - 1 + i * 37) % 255 + 1);
        AnsiString encoded = EncodeMIMEStr(Bytes(text));
        ASSERT_EQ(encoded.Length(), (length + 2) / 3 * 4);
        ASSERT_EQ(DecodeMIMEStr(encoded).str(), text) << "first byte " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Mime6Lengths, Mime6RoundTrip, testing::Range(0, 11));

TEST(Mime6Decode, LineEndsAnywhereChangeNothing)
{
    const std::string text = "C:\\Program Files\\\"x\";{y}=\xE0\xFF";
    const std::string encoded = EncodeMIMEStr(Bytes(text)).str();
    for (const char* lineEnd : {"\r", "\n", "\r\n", "\n\n\r"}) {
        // The upper bound is included, so a line end behind the last character is tried too.
        for (size_t at = 0; at <= encoded.size(); ++at) {
            std::string broken = encoded;
            broken.insert(at, lineEnd);
            ASSERT_EQ(DecodeMIMEStr(Bytes(broken)).str(), text) << "at " << at;
        }
    }
    std::string everywhere;
    for (char c : encoded)
        everywhere += std::string("\r\n") + c;
    EXPECT_EQ(DecodeMIMEStr(Bytes(everywhere)).str(), text);
}

TEST(Mime6Decode, DropsAnIncompleteLastGroup)
{
    const std::string encoded = EncodeMIMEStr("abcdef").str();
    // Five to seven characters hold one whole group, "abc", and a remainder that yields no bytes.
    for (int extra = 1; extra <= 3; ++extra)
        EXPECT_EQ(DecodeMIMEStr(Bytes(encoded.substr(0, 4 + size_t(extra)))).str(), "abc");
    EXPECT_EQ(DecodeMIMEStr("JM5").str(), "");
}

TEST(Mime6Decode, CharacterOutsideTheTableCountsAsZeroAndKeepsItsPlace)
{
    TMemoryStream expected, got;
    // '0' has the value 0, so this is what each foreign character must amount to; the second group
    // would show a shift. The stream got is reused, so DecodeMIME must replace its contents.
    DecodeMIME("J05iJM5i", &expected);
    for (const char* foreign : {"!", "\"", "\xE0", " ", "="}) {
        std::string text = std::string("J") + foreign + "5iJM5i";
        DecodeMIME(Bytes(text), &got);
        EXPECT_EQ(StreamBytes(got), StreamBytes(expected)) << text;
    }
}

TEST(Mime6Decode, ZeroByteCutsTheTextButNotTheStream)
{
    const std::string bytes("ab\0cd", 5);
    AnsiString encoded = EncodeMIMEStr(Bytes(bytes));
    EXPECT_EQ(DecodeMIMEStr(encoded).str(), "ab");

    TMemoryStream stream;
    // Longer than the six decoded bytes, so any remainder would show.
    Fill(stream, "left over from before");
    DecodeMIME(encoded, &stream);
    EXPECT_EQ(StreamBytes(stream), bytes + '\0');
    EXPECT_EQ(stream.GetPosition(), 6);
}

TEST(Mime6Stream, PadsTheStreamItselfAndRewindsIt)
{
    TMemoryStream stream;
    Fill(stream, "abcd");
    AnsiString output = "old";
    EncodeMIME(&stream, output, false);
    EXPECT_EQ(output, EncodeMIMEStr("abcd"));
    EXPECT_EQ(output.Length(), 8);
    // Encoding changes the caller's stream: four bytes grow to six.
    EXPECT_EQ(StreamBytes(stream), std::string("abcd\0\0", 6));
    EXPECT_EQ(stream.GetPosition(), 0);

    stream.Clear();
    EncodeMIME(&stream, output, false);
    EXPECT_TRUE(output.IsEmpty());
}

struct LineCase {
    int size;
    std::string layout; // 'x' stands for an encoded character
};

TEST(Mime6Stream, LineBreaksCloseEveryFifteenGroupsAndTheText)
{
    // Fifteen groups are 45 bytes or 60 characters. At exactly 45 bytes the line's break and the
    // closing one both appear, hence two.
    const LineCase cases[] = {
        {3, "xxxx\r"},
        {45, std::string(60, 'x') + "\r\r"},
        {46, std::string(60, 'x') + "\rxxxx\r"},
        {90, std::string(60, 'x') + "\r" + std::string(60, 'x') + "\r\r"},
    };
    for (const LineCase& c : cases) {
        std::string bytes;
        for (int i = 0; i < c.size; ++i)
            bytes += char(i * 7 + 1);
        TMemoryStream stream;
        Fill(stream, bytes);
        AnsiString output;
        EncodeMIME(&stream, output, true);
        std::string layout = output.str();
        for (char& ch : layout)
            if (ch != '\r')
                ch = 'x';
        EXPECT_EQ(layout, c.layout) << c.size;

        // Taken before decoding, which overwrites the same stream; 46 bytes have become 48 here.
        const std::string padded = StreamBytes(stream);
        DecodeMIME(output, &stream);
        EXPECT_EQ(StreamBytes(stream), padded) << c.size;
        EXPECT_EQ(padded.substr(0, bytes.size()), bytes);
    }
}

TEST(Mime6Stream, NoStreamGivesAnEmptyText)
{
    AnsiString output = "old";
    EncodeMIME(nullptr, output, true);
    EXPECT_TRUE(output.IsEmpty());
    DecodeMIME("JM5i", nullptr);
}

} // namespace
