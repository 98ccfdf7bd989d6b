// Configuration records written and read by hand, for the tests of the configuration text.
#pragma once

#include "classlib/core/Classes.h"
#include "kelmlib/base/Mime6.h"

#include <cstdint>
#include <string>

namespace chartcfgtest {

using Bytes = std::string;

inline Bytes Le16(int64_t v)
{
    return Bytes{char(uint8_t(v)), char(uint8_t(v >> 8))};
}

// The record a text carries, with the encoder's padding.
inline Bytes RecordOf(const AnsiString& text)
{
    TMemoryStream stream;
    DecodeMIME(text, &stream);
    if (stream.GetSize() == 0)
        return Bytes();
    return Bytes(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

// The text of a record (padded by the encoder).
inline AnsiString TextOf(const Bytes& record)
{
    TMemoryStream stream;
    stream.Write(record.data(), int(record.size()));
    AnsiString text;
    EncodeMIME(&stream, text, false);
    return text;
}

} // namespace chartcfgtest
