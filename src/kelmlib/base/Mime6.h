// Six-bit text encoding of stored strings: three bytes become four characters of the library's own
// 64-character table, in the bit layout of base64. There is no pad character: an input whose length
// is not a multiple of three is completed with zero bytes, which the text decoder drops again.
// The table holds no character that the settings text treats specially, so encoded strings can be
// written into it as they are.
#pragma once

#include "classlib/core/AnsiString.h"

class TMemoryStream;

// The encoding of every byte of the text, zero bytes included.
AnsiString EncodeMIMEStr(const AnsiString& text);
// The decoded bytes up to the first zero byte. CR and LF are skipped, a character outside the table
// counts as 0, an incomplete last group is dropped.
AnsiString DecodeMIMEStr(const AnsiString& text);
// Pads the stream itself with zero bytes to a multiple of three, then replaces output by its encoding;
// the stream is left at position 0. lineBreaks puts a CR after every 60 characters and one at the end.
void EncodeMIME(TMemoryStream* stream, AnsiString& output, bool lineBreaks);
// Replaces the stream's contents by every decoded byte, zero bytes included; the stream is left at
// its end.
void DecodeMIME(const AnsiString& text, TMemoryStream* stream);
