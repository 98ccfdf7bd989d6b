#include "kelmlib/components/Chartcfg.h"

#include "kelmlib/components/ChartcfgTest.h"

#include "classlib/core/Classes.h"
#include "classlib/core/Exception.h"
#include "kelmlib/base/Mime6.h"
#include "kelmlib/package/Packer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using namespace chartcfgtest;

Bytes RandomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes b(n, '\0');
    for (char& c : b)
        c = char(random());
    return b;
}

// A stream that packs well: the shape of a chart stream, a property repeated.
Bytes Repetitive(size_t n)
{
    Bytes b = "TPF0\x06TChart\x06"
              "Chart1";
    while (b.size() < n)
        b += "\x11Title.Text.Strings\x01\x06\x05Sales" + Bytes(1, '\0');
    return b.substr(0, n);
}

Bytes Pack(const Bytes& b, const char* packer = packerBest)
{
    Bytes out(size_t(PackedCapacity(int64_t(b.size()))), '\0');
    int32_t size = int32_t(out.size());
    TCompressor compressor;
    EXPECT_TRUE(compressor.Process(true, b.data(), packer, size, int32_t(b.size()), out.data()));
    return out.substr(0, size_t(size));
}

Bytes Decode(const AnsiString& text)
{
    TMemoryStream stream;
    DecodeChartCfg(text, stream);
    EXPECT_EQ(stream.Position, 0);
    if (stream.Size == 0)
        return Bytes();
    return Bytes(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

AnsiString Encode(const Bytes& b)
{
    return EncodeChartCfg(b.data(), int64_t(b.size()));
}

} // namespace

// Each stream comes back whole; the record is packed exactly when packing makes it shorter, holds
// the lengths and the body the text's layout gives them, and is padded with zeros to a multiple of
// three; the text is one line.
TEST(ChartCfg, RecordsOfStreamsRoundTrip)
{
    const struct {
        const char* what;
        Bytes stream;
        CHARTCFGKIND kind;
    } cases[] = {
        {"small chart", Repetitive(200), chartCfgPacked},
        {"largest packed", Repetitive(65535), chartCfgPacked},
        {"random", RandomBytes(1000, 1), chartCfgStored},
        {"largest stored", RandomBytes(65535, 2), chartCfgStored},
        {"too short to pack", "TPF0", chartCfgStored},
        {"empty", "", chartCfgStored},
        {"one short of a group", Repetitive(301), chartCfgPacked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const AnsiString text = Encode(c.stream);
        EXPECT_EQ(text.str().find_first_of("\r\n"), std::string::npos);
        const Bytes record = RecordOf(text);
        ASSERT_FALSE(record.empty());
        EXPECT_EQ(uint8_t(record[0]), c.kind);
        const size_t s = c.stream.size();
        Bytes expected;
        if (c.kind == chartCfgPacked) {
            const Bytes packed = Pack(c.stream);
            EXPECT_LT(packed.size(), s);
            expected = "\x01" + Le16(int64_t(packed.size())) + Le16(int64_t(s)) + packed;
        } else {
            expected = "\x02" + Le16(int64_t(s)) + c.stream;
        }
        expected += Bytes((3 - expected.size() % 3) % 3, '\0');
        EXPECT_EQ(record, expected);
        EXPECT_EQ(Decode(text), c.stream);
    }
}

// A stream the 16-bit lengths cannot describe gives an empty text, as does no stream.
TEST(ChartCfg, StreamsBeyondSixteenBitsGiveNoText)
{
    for (size_t n : {size_t(65536), size_t(65537), size_t(200000)}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(Encode(Repetitive(n)).IsEmpty());
        EXPECT_TRUE(Encode(RandomBytes(n, 3)).IsEmpty());
    }
    EXPECT_TRUE(EncodeChartCfg(nullptr, 10).IsEmpty());
    EXPECT_TRUE(EncodeChartCfg("x", -1).IsEmpty());
}

// Records written by hand: lengths exactly up to the end are read (with or without padding, any
// zlib stream unpacks), kind 0 is an empty stream.
TEST(ChartCfg, HandMadeRecordsAreRead)
{
    const Bytes stream = Repetitive(500);
    const Bytes packed = Pack(stream, packerFast);
    const struct {
        const char* what;
        Bytes record;
        Bytes stream;
    } cases[] = {
        {"stored to the last byte", "\x02" + Le16(6) + "TPF0ab", "TPF0ab"},
        {"stored with bytes after", "\x02" + Le16(4) + "TPF0xyzzy", "TPF0"},
        {"packed to the last byte", "\x01" + Le16(int64_t(packed.size())) + Le16(500) + packed, stream},
        {"empty", Bytes(3, '\0'), ""},
        {"empty with bytes after", Bytes(1, '\0') + "abcde", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(TextOf(c.record)), c.stream);
    }
}

// A text broken into lines (a CR after every 60 characters, as the encoder writes it when asked, or
// CR LF) reads like the one-line text.
TEST(ChartCfg, LineBreaksInTheTextAreSkipped)
{
    const Bytes stream = RandomBytes(300, 4);
    const Bytes record = "\x02" + Le16(300) + stream;
    TMemoryStream recordStream;
    recordStream.Write(record.data(), int(record.size()));
    AnsiString lines;
    EncodeMIME(&recordStream, lines, true);
    ASSERT_NE(lines.str().find('\r'), std::string::npos);
    std::string crlf;
    for (char c : lines.str())
        crlf += c == '\r' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(Decode(lines), stream);
    EXPECT_EQ(Decode(AnsiString(crlf)), stream);
}

// A damaged record raises EReadError and leaves the target stream as it was.
TEST(ChartCfg, DamagedRecordsAreRefused)
{
    const Bytes stream = Repetitive(400);
    const Bytes packed = Pack(stream);
    const Bytes good = "\x01" + Le16(int64_t(packed.size())) + Le16(400) + packed;
    const AnsiString goodText = TextOf(good);
    const std::string stored = TextOf("\x02" + Le16(6) + "TPF0ab").str();
    const struct {
        const char* what;
        AnsiString text;
    } cases[] = {
        {"no group", "AB"},
        {"text cut by a group", AnsiString(goodText.str().substr(0, goodText.str().size() - 4))},
        {"text cut to the head", AnsiString(goodText.str().substr(0, 4))},
        {"packed length one past the end",
         TextOf("\x01" + Le16(int64_t(packed.size()) + 1) + Le16(400) + packed)},
        {"packed length far past the end", TextOf("\x01" + Le16(0xFFFF) + Le16(400) + packed)},
        {"stored length one past the end", TextOf("\x02" + Le16(7) + "TPF0ab")},
        {"stored length far past the end", TextOf("\x02" + Le16(0xFFFF) + "TPF0ab")},
        {"stored head cut", TextOf(Bytes("\x02\x05", 2))},
        {"kind 3", TextOf("\x03" + Le16(4) + "TPF0")},
        {"kind 255", TextOf("\xFF" + Le16(4) + "TPF0")},
        {"unpacks to fewer bytes", TextOf("\x01" + Le16(int64_t(packed.size())) + Le16(401) + packed)},
        {"unpacks to more bytes", TextOf("\x01" + Le16(int64_t(packed.size())) + Le16(399) + packed)},
        {"packed body cut", TextOf("\x01" + Le16(int64_t(packed.size()) - 1) + Le16(400) + packed)},
        {"packed body not zlib", TextOf("\x01" + Le16(6) + Le16(4) + "TPF0ab")},
        // A stored record has no check of its own: a character the encoding does not have, or a
        // short group at the end, would otherwise give a stream with other bytes than were written.
        {"a character outside the encoding", AnsiString(stored.substr(0, 8) + "#" + stored.substr(9))},
        {"a space for a character", AnsiString(stored.substr(0, 8) + " " + stored.substr(9))},
        {"a short group at the end", AnsiString(stored + "AB")},
        {"one character more", AnsiString(stored + "A")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMemoryStream target;
        target.Write("kept", 4);
        target.Position = 1;
        EXPECT_THROW(DecodeChartCfg(c.text, target), EReadError);
        EXPECT_EQ(target.Size, 4);
        EXPECT_EQ(target.Position, 1);
        EXPECT_EQ(Bytes(static_cast<const char*>(target.GetMemory()), 4), "kept");
    }
    EXPECT_EQ(Decode(goodText), stream);
}
