// Text preparation before parsing: comments and line ends blanked outside quotes, blanks removed on
// request, and the small word and literal helpers of the script readers.
//
// The in-place primitives work on zero-terminated texts and never change their length. Wherever
// quotes protect text, the double and the single quote flip one and the same flag.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TMEM;

// CR or LF.
// How many bytes the preparation and the settings-text reader's scans have stepped over on the calling
// thread so far: a measure of their work, which grows with the size of what they read and no faster.
uint64_t SettingsTextWork();
// Adds to that measure; for the scanners themselves.
void CountSettingsTextWork(uint64_t bytes);

bool IsLineBreakChar(char c);
// The position of the first a or b in s[from, to); to when there is none. Eight bytes at a time: the
// scanners step over a quoted value or a comment with it.
size_t FindEitherChar(const char* s, size_t from, size_t to, char a, char b);
// The position of the quote character (either kind) that ends a quoted stretch begun before from.
inline size_t FindQuote(const char* s, size_t from, size_t to)
{
    return FindEitherChar(s, from, to, '"', '\'');
}
// The comment that starts at p: 2 for "/*", 1 for "//", else 0.
int32_t TypeOfCommentBegCharacters(const char* p);
// What ends a comment at p: 2 for "*/", 1 for CR or LF, else 0.
int32_t TypeOfCommentEndCharacters(const char* p);
// p at a "//": blanks the comment up to, not including, the line end. Returns the characters
// consumed (the index of the CR or LF, or the length when the text ends first).
int32_t RemoveOneLineComment(char* p);
// p at a "/*": blanks the comment and its "*/". Returns the index of the closing "/", or the length
// when the comment is not closed (the rest of the text is blanked).
int32_t RemoveComplexComment(char* p);
// Line ends and comments become blanks, quotes not considered. Returns the length.
int32_t RemoveReturnsAndComments(char* s);
// The same, only outside quotes: a quoted value keeps its "//" and may span lines. Returns the length.
int32_t RemoveReturnsAndComments2(char* s);

// The text made one line for the parsers: comments and line ends outside quotes blanked, and with
// removeSpaces every blank outside quotes dropped. The text ends at its first zero byte. Fills block
// (the result and a zero byte) and out, whichever is given.
void PrepareTextForParsing(const AnsiString& text, TMEM* block, AnsiString* out, bool removeSpaces);
// The same text, prepared in one buffer.
std::string PreparedText(const AnsiString& text, bool removeSpaces);
// The first length bytes of text prepared so, written to out: the text itself, or a buffer of at
// least length bytes apart from it. Returns the prepared length. With braces, every "{" and "}"
// outside quotes is noted there in text order, by its place in the prepared text: twice the place,
// plus one for a "}".
size_t PrepareTextInto(const char* text, size_t length, char* out, bool removeSpaces,
                       std::vector<size_t>* braces = nullptr);

// One of ( ) ; , blank TAB LF CR.
bool IsWordDelimiterChar(char c);
// From the 1-based position: delimiters skipped, then the word up to the next delimiter; pos ends
// on that delimiter (one past the end after the last word). Empty when no word is left.
AnsiString GetWordFromPos(const AnsiString& text, int32_t& pos);
// The word at or after the 1-based position.
AnsiString ExtractVarName(const AnsiString& text, int32_t pos);
// The text before its first "//", quotes or not.
AnsiString TrimComment(const AnsiString& text);
// Not empty and begins with a double or a single quote.
bool IsString(const AnsiString& text);
// A quoted literal without its opening quote character wherever it repeats at either end; any
// other text unchanged.
AnsiString GetStringText(const AnsiString& text);
// part occurs in text, byte for byte; an empty part never does.
bool IsContain(const AnsiString& text, const AnsiString& part);
