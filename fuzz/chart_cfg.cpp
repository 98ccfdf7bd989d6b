// A chart's configuration text comes from a settings file. Applying it decodes the text, checks the
// record, unpacks its body and parses the component stream, all before the chart is touched; this
// target runs that whole path. The first byte says what the rest is: 0 the text itself, 1 the
// record (encoded here, so that changes reach its fields directly), 2 a chart stream (made into a
// text by the encoder first). Besides running it, each input checks that a refused text leaves the
// stream as it was, that an accepted stream encodes into a text that gives it back, and that a
// parsed component stream lies within its bytes.
#include "classlib/core/Classes.h"
#include "classlib/core/Compreader.h"
#include "classlib/core/Exception.h"
#include "kelmlib/base/Mime6.h"
#include "kelmlib/components/Chartcfg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "chart_cfg: %s\n", what);
        std::abort();
    }
}

std::string StreamBytes(TMemoryStream& stream)
{
    const char* data = static_cast<const char*>(stream.GetMemory());
    return data ? std::string(data, size_t(stream.GetSize())) : std::string();
}

AnsiString TextOf(uint8_t mode, const uint8_t* data, size_t size)
{
    switch (mode % 3) {
    case 1: {
        TMemoryStream record;
        record.Write(data, int(size));
        AnsiString text;
        EncodeMIME(&record, text, false);
        return text;
    }
    case 2:
        return EncodeChartCfg(data, int64_t(size));
    default:
        return AnsiString(reinterpret_cast<const char*>(data), int(size));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1 << 20))
        return 0;
    const uint8_t mode = data[0];
    const AnsiString text = TextOf(mode, data + 1, size - 1);
    if (mode % 3 == 2)
        Check(text.IsEmpty() == (size - 1 > size_t(maxChartCfgStream)), "a stream that fits gave no text");

    TMemoryStream stream;
    stream.Write("before", 6);
    stream.SetPosition(2);
    try {
        DecodeChartCfg(text, stream);
    } catch (const EReadError&) {
        Check(mode % 3 != 2 || text.IsEmpty(), "the encoder's own text was refused");
        Check(StreamBytes(stream) == "before" && stream.GetPosition() == 2,
              "a refused text changed the stream");
        return 0;
    }
    const std::string bytes = StreamBytes(stream);
    Check(stream.GetPosition() == 0, "the decoded stream is not at its start");
    Check(bytes.size() <= size_t(maxChartCfgStream), "a decoded stream longer than its lengths allow");
    if (mode % 3 == 2)
        Check(bytes == std::string(reinterpret_cast<const char*>(data + 1), size - 1),
              "the encoder's text did not give its stream back");

    // What the decoder accepts encodes again into a text that gives the same stream.
    TMemoryStream again;
    DecodeChartCfg(EncodeChartCfg(bytes.data(), int64_t(bytes.size())), again);
    Check(StreamBytes(again) == bytes, "a decoded stream does not encode back");

    try {
        const TComponentStreamImage image =
            ReadComponentStreamImage(reinterpret_cast<const uint8_t*>(bytes.data()), int64_t(bytes.size()));
        Check(image.length >= 8 && image.length <= int64_t(bytes.size()),
              "the parsed stream is not within its bytes");
        for (const TStreamProperty& property : image.properties)
            Check(!property.name.empty(), "a property without a name");
    } catch (const EReadError&) {
    }
    return 0;
}
