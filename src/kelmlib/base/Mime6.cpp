#include "kelmlib/base/Mime6.h"

#include "classlib/core/Classes.h"

#include <array>
#include <cstdint>
#include <string>

namespace {

// Digits, capital letters, two brackets, small letters. Texts written with this table are read only
// with it: never reorder. Round and square brackets are left out on purpose: the word functions of
// the text preparation split at round ones, and a variable definition ends at "]".
constexpr char table[65] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ<>abcdefghijklmnopqrstuvwxyz";

// The value of each character; characters outside the table count as 0.
constexpr std::array<uint8_t, 256> MakeValues()
{
    std::array<uint8_t, 256> values{};
    for (int v = 0; v < 64; ++v)
        values[uint8_t(table[v])] = uint8_t(v);
    return values;
}
constexpr std::array<uint8_t, 256> values = MakeValues();

void AppendGroup(std::string& out, const uint8_t* b)
{
    out += table[b[0] >> 2];
    out += table[((b[0] & 0x03) << 4) | (b[1] >> 4)];
    out += table[((b[1] & 0x0F) << 2) | (b[2] >> 6)];
    out += table[b[2] & 0x3F];
}

// Calls put(bytes) with the three bytes of every complete group of four values; CR and LF do not
// count, a short group at the end is dropped.
template <class Put>
void DecodeGroups(const AnsiString& text, Put put)
{
    uint8_t v[4];
    int n = 0;
    for (char c : text.str()) {
        if (c == '\r' || c == '\n')
            continue;
        v[n++] = values[uint8_t(c)];
        if (n < 4)
            continue;
        n = 0;
        const uint8_t bytes[3] = {uint8_t((v[0] << 2) | (v[1] >> 4)), uint8_t((v[1] << 4) | (v[2] >> 2)),
                                  uint8_t((v[2] << 6) | v[3])};
        put(bytes);
    }
}

} // namespace

AnsiString EncodeMIMEStr(const AnsiString& text)
{
    const std::string& s = text.str();
    std::string out;
    out.reserve((s.size() + 2) / 3 * 4);
    for (size_t i = 0; i < s.size(); i += 3) {
        uint8_t group[3] = {0, 0, 0};
        for (size_t k = 0; k < 3 && i + k < s.size(); ++k)
            group[k] = uint8_t(s[i + k]);
        AppendGroup(out, group);
    }
    return AnsiString(out);
}

AnsiString DecodeMIMEStr(const AnsiString& text)
{
    std::string out;
    out.reserve(size_t(text.Length()) / 4 * 3);
    bool ended = false;
    DecodeGroups(text, [&](const uint8_t* bytes) {
        for (int k = 0; k < 3 && !ended; ++k) {
            if (bytes[k] == 0)
                ended = true;
            else
                out += char(bytes[k]);
        }
    });
    return AnsiString(out);
}

void EncodeMIME(TMemoryStream* stream, AnsiString& output, bool lineBreaks)
{
    output = AnsiString();
    if (!stream)
        return;
    int64_t size = stream->Seek(0, soFromEnd);
    if (size % 3 != 0) {
        static const char zeros[2] = {0, 0};
        stream->Write(zeros, int(3 - size % 3));
        size = stream->GetSize();
    }
    stream->Seek(0, soFromBeginning);

    const uint8_t* data = static_cast<const uint8_t*>(stream->GetMemory());
    std::string out;
    out.reserve(size_t(size / 3 * 4 + size / 45 + 1));
    for (int64_t i = 0, groups = 0; i < size; i += 3) {
        AppendGroup(out, data + i);
        if (lineBreaks && ++groups % 15 == 0)
            out += '\r';
    }
    // One more CR closes the text, even right after a full line.
    if (lineBreaks)
        out += '\r';
    output = AnsiString(out);
}

void DecodeMIME(const AnsiString& text, TMemoryStream* stream)
{
    if (!stream)
        return;
    stream->Clear();
    DecodeGroups(text, [&](const uint8_t* bytes) { stream->Write(bytes, 3); });
}
