// The configuration text of a chart: the chart's component stream in a small record, six-bit encoded
// in one line, so that a program can keep a chart's look in its settings. The record, all numbers
// little-endian:
//   kind 1 (packed): the byte 1, the packed length p and the stream's length s (16 bits each), then
//                    the stream packed under "zlib_best" (p bytes);
//   kind 2 (stored): the byte 2, s (16 bits), then the stream itself (s bytes);
//   kind 0 (empty):  the byte 0 alone; read, never written.
// The encoder pads the record with zero bytes to a multiple of three.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>

class TMemoryStream;

enum CHARTCFGKIND : uint8_t { chartCfgEmpty = 0, chartCfgPacked = 1, chartCfgStored = 2 };

// The longest chart stream the record can describe: its lengths are 16-bit.
inline constexpr int64_t maxChartCfgStream = 65535;

// The text for a chart stream of size bytes: kind 1 when packing makes it shorter, else kind 2.
// Empty for a stream longer than maxChartCfgStream (or a negative size).
AnsiString EncodeChartCfg(const void* chartStream, int64_t size);

// Decodes a configuration text into the chart stream it carries: the stream is emptied, takes the
// bytes and is left at position 0. Kind 0 gives an empty stream. Line breaks in the text are
// skipped. A text holding a character the encoding does not have or ending in a short group, a
// record whose lengths run past the decoded text, of another kind, or whose packed body does not
// unpack to exactly its stream's length raises EReadError and leaves the stream as it was.
void DecodeChartCfg(const AnsiString& text, TMemoryStream& chartStream);
