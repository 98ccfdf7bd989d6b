// Any text read from a settings file reaches the six-bit decoder. Besides running it, each input
// checks what the decoders promise of one another, and that what they give encodes back.
#include "kelmlib/base/Mime6.h"

#include "classlib/core/Classes.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "decode_mime: %s\n", what);
        std::abort();
    }
}

std::string StreamBytes(TMemoryStream& stream)
{
    const char* data = static_cast<const char*>(stream.GetMemory());
    return data ? std::string(data, size_t(stream.GetSize())) : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const AnsiString text(reinterpret_cast<const char*>(data), int(size));

    const AnsiString decoded = DecodeMIMEStr(text);
    Check(DecodeMIMEStr(EncodeMIMEStr(decoded)) == decoded, "the decoded text does not encode back");

    TMemoryStream stream;
    DecodeMIME(text, &stream);
    const std::string bytes = StreamBytes(stream);
    size_t characters = 0;
    for (size_t i = 0; i < size; ++i)
        characters += data[i] != '\r' && data[i] != '\n';
    Check(bytes.size() == characters / 4 * 3, "the stream is not three bytes for every whole group");
    Check(stream.GetPosition() == stream.GetSize(), "the stream is not left at its end");
    Check(bytes.compare(0, size_t(decoded.Length()), decoded.str()) == 0 &&
              (size_t(decoded.Length()) == bytes.size() || bytes[size_t(decoded.Length())] == '\0'),
          "the text is not the stream up to its first zero byte");

    // The stream already holds whole groups: encoding adds no padding and reads back byte for byte.
    AnsiString encoded;
    EncodeMIME(&stream, encoded, size % 2 == 1);
    Check(StreamBytes(stream) == bytes && stream.GetPosition() == 0, "encoding changed the stream");
    DecodeMIME(encoded, &stream);
    Check(StreamBytes(stream) == bytes, "the stream does not read back");
    return 0;
}
