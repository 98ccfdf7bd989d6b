// Text and colour helpers over AnsiString and C strings: rule-driven replacement, blanks outside
// quotes, scanners for statement ends and bracketed bodies, the comma/point exchange of number
// texts, the class library's named colours and a reversible character scrambler.
//
// All comparisons are byte comparisons. Wherever quotes protect text, the double and the single
// quote flip one and the same flag.
#pragma once

#include "classlib/core/AnsiString.h"

#include "platform/Syscolor.h"

#include <cstdint>

// Rewrites the text by rules such as "a=b;c=d" (pairSep ';', fromToSep '='): each pair in order
// replaces every occurrence of its from-text, without overlaps, by its to-text; later pairs see the
// result of earlier ones. "x==" replaces x by nothing; "x=" and pairs of more or fewer than two
// pieces do nothing. Blanks inside quotes are hidden behind the placeholder byte for the duration,
// so no rule matches them; every placeholder byte comes out as a blank.
AnsiString ReplaceAll(const AnsiString& text, const AnsiString& rules, char pairSep, char fromToSep,
                      int32_t placeholder);
// The n characters of the text from the 1-based position equal the first n of searched. False for
// n = 0 and for a stretch that does not lie inside both texts.
bool isStringEqualAtPos(const AnsiString& text, int32_t pos, const AnsiString& searched, int32_t n);
// The text without the blanks outside quotes (the quotes stay).
AnsiString RemoveSpacesSkipingInternal(const AnsiString& text);
// In place: toComma true turns every "." into ",", false every "," into ".".
void ReplaceDotOnComma(char* text, bool toComma);

// The first ";" outside quotes, or the terminating zero.
const char* SkipToStatementEnd(const char* text);
inline char* SkipToStatementEnd(char* text)
{
    return const_cast<char*>(SkipToStatementEnd(const_cast<const char*>(text)));
}
// text starts just after an opening character: the closing character that balances it (openings and
// closings inside quotes do not count), or null when the text ends first.
const char* FindMatchingClose(const char* text, char open, char close);
// The body after the first opening character (quotes not considered in finding it) and, in length,
// the number of characters up to its closing character; null and 0 when there is no opening
// character or no closing one.
const char* FindBracketBody(const char* text, char open, char close, int32_t* length);
inline char* FindBracketBody(char* text, char open, char close, int32_t* length)
{
    return const_cast<char*>(FindBracketBody(const_cast<const char*>(text), open, close, length));
}
// From index start (0-based): the closing character at depth 0 outside quotes; when open and close
// are the same character, its first occurrence outside quotes. True with its index in position;
// false, position unchanged, when the text ends first or start lies outside it.
bool GetRightClose(const char* text, int32_t start, char open, char close, int32_t& position);
// The expression at or after the 1-based start: ";" and blanks skipped, then everything up to the
// next ";" or the end. Empty when nothing is left.
AnsiString ExtractEquExpression(const AnsiString& text, int32_t start);

// The class library's colour names as 0x00BBGGRR, its system-colour names (clWindow, clBtnFace ...)
// as its system colours (0x80000000 | the system's colour index, for VColorToRGB); any other text is
// read as a number (decimal, or hexadecimal after "$" or "0x"), 0 when it is none.
uint32_t GetNamedColor(const AnsiString& text);
// The name of one of the sixteen basic colours or of a system colour, else the value's unsigned
// decimal text.
AnsiString GetNameOfColor(uint32_t color);

// A system colour (negative: the top bit set, the system's colour index in the low byte) becomes
// the system's current RGB value; any other colour is returned as it is.
template <class TColor>
TColor VColorToRGB(TColor color)
{
    if (int32_t(color) < 0)
        return TColor(platform::SysColor(int(int32_t(color) & 0xFF)));
    return color;
}

// A reversible scrambler; CRPStringDecode undoes CRPStringEncode for every text. A zero byte stays
// zero and no other byte becomes zero, so a scrambled C string keeps its length.
AnsiString CRPStringEncode(AnsiString text);
AnsiString CRPStringDecode(AnsiString text);
