#include "kelmlib/components/Chartcfg.h"

#include "classlib/core/Classes.h"
#include "classlib/core/Exception.h"
#include "kelmlib/base/Mime6.h"
#include "kelmlib/package/Packer.h"

#include <vector>

namespace {

[[noreturn]] void Damaged(const char* what)
{
    throw EReadError(AnsiString("Chart configuration damaged: ") + what);
}

void WriteByte(TMemoryStream& stream, uint8_t b)
{
    stream.Write(&b, 1);
}

void WriteLength(TMemoryStream& stream, int64_t length)
{
    const uint8_t b[2] = {uint8_t(length), uint8_t(length >> 8)};
    stream.Write(b, 2);
}

int64_t ReadLength(const uint8_t* at)
{
    return int64_t(at[0]) | int64_t(at[1]) << 8;
}

// True when the text, its line breaks left out, is exactly the encoding of the record it decoded to:
// every character is one of the encoding's and the groups are whole. The decoder itself takes any
// other character for a zero and drops a short last group, which would change a stored stream
// without a trace.
bool EncodesExactly(const AnsiString& text, TMemoryStream& record)
{
    AnsiString again;
    EncodeMIME(&record, again, false);
    const std::string& encoded = again.str();
    size_t at = 0;
    for (const char c : text.str()) {
        if (c == '\r' || c == '\n')
            continue;
        if (at == encoded.size() || encoded[at] != c)
            return false;
        ++at;
    }
    return at == encoded.size();
}

} // namespace

AnsiString EncodeChartCfg(const void* chartStream, int64_t size)
{
    if (size < 0 || size > maxChartCfgStream || (chartStream == nullptr && size > 0))
        return AnsiString();
    const int32_t capacity = PackedCapacity(size);
    std::vector<uint8_t> packed(size_t(capacity), 0);
    int32_t packedSize = capacity;
    TCompressor compressor;
    const bool isPacked =
        compressor.Process(true, chartStream, packerBest, packedSize, int32_t(size), packed.data()) &&
        packedSize < size;

    TMemoryStream record;
    if (isPacked) {
        WriteByte(record, chartCfgPacked);
        WriteLength(record, packedSize);
        WriteLength(record, size);
        record.Write(packed.data(), packedSize);
    } else {
        WriteByte(record, chartCfgStored);
        WriteLength(record, size);
        record.Write(chartStream, int(size));
    }
    AnsiString text;
    EncodeMIME(&record, text, false);
    return text;
}

void DecodeChartCfg(const AnsiString& text, TMemoryStream& chartStream)
{
    TMemoryStream record;
    DecodeMIME(text, &record);
    if (!EncodesExactly(text, record))
        Damaged("a character outside the encoding or a short group");
    const auto* data = static_cast<const uint8_t*>(record.GetMemory());
    const int64_t size = record.GetSize();
    if (size < 1)
        Damaged("no kind");

    std::vector<uint8_t> body;
    switch (data[0]) {
    case chartCfgEmpty:
        break;
    case chartCfgPacked: {
        if (size < 5)
            Damaged("a head beyond the end");
        const int64_t packedSize = ReadLength(data + 1);
        const int64_t streamSize = ReadLength(data + 3);
        if (5 + packedSize > size)
            Damaged("a packed length beyond the end");
        // The packer is given exactly the stream's length: a body that unpacks to more fails there.
        // The buffer has a byte more, so that it exists for an empty stream too.
        body.assign(size_t(streamSize) + 1, 0);
        int32_t unpacked = int32_t(streamSize);
        TCompressor compressor;
        if (!compressor.Process(false, data + 5, packerBest, unpacked, int32_t(packedSize), body.data()) ||
            unpacked != streamSize)
            Damaged("a packed body that does not unpack to its length");
        body.resize(size_t(streamSize));
        break;
    }
    case chartCfgStored: {
        if (size < 3)
            Damaged("a head beyond the end");
        const int64_t streamSize = ReadLength(data + 1);
        if (3 + streamSize > size)
            Damaged("a stream length beyond the end");
        body.assign(data + 3, data + 3 + streamSize);
        break;
    }
    default:
        Damaged("an unknown kind");
    }

    chartStream.Clear();
    if (!body.empty())
        chartStream.Write(body.data(), int(body.size()));
    chartStream.SetPosition(0);
}
