// Text pieces and number text: the piece array SStrings and its splitter BreakList, masking of a
// separator inside quotes, conversions between numbers and text, and small AnsiString utilities.
#pragma once

#include "kelmlib/base/Fobject.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>

class TStrings;
class SStrings;

// Appends the pieces of text, split at separator, to the target after what it already holds.
// keepEmpty keeps the empty pieces between separators; dropQuotes removes every double and single
// quote from the pieces (they protect nothing: see ReplaceInternalSpaces).
void BreakList(const AnsiString& text, SStrings* target, char separator, bool keepEmpty, bool dropQuotes);
// The same split into the class library's list; a zero byte inside the text also ends a piece.
void BreakList(const AnsiString& text, TStrings* target, char separator, bool keepEmpty, bool dropQuotes);

// An array of text pieces. The capacity given at construction is only its starting size: the array
// grows when a piece is added to a full one.
class SStrings : public FOBJECT {
public:
    int32_t Count = 0;
    int32_t Capacity = 0;
    // The first Count slots hold the pieces; the slots after them are always empty.
    AnsiString* Pieces = nullptr;

    // Splits text at separator, dropping empty pieces and quote characters.
    SStrings(const AnsiString& text, char separator, int32_t capacity);
    SStrings(const SStrings&) = delete;
    SStrings& operator=(const SStrings&) = delete;

    void Clear() override;
    ~SStrings() override;
    // The pieces joined; the separator goes before a piece only when the text so far is not empty.
    AnsiString GetBodyAsText(const AnsiString& separator) override;

    // Same count and the same pieces byte for byte; capacities are not compared.
    bool IsEqualTo(const SStrings* other) const;
    // Becomes a copy of the other's pieces.
    void Assign(const SStrings* other);

private:
    void AddPiece(const AnsiString& piece);
    void Grow();

    friend void BreakList(const AnsiString&, SStrings*, char, bool, bool);
};

// The piece of the given index of the split (quotes dropped); empty when there is no such piece.
AnsiString GetOneBreaked(const AnsiString& text, int32_t index, char separator, bool keepEmpty);

// With restore false, hides every occurrence of ch inside quotes behind the placeholder's low byte
// so that a split at ch passes over it; with restore true, turns every placeholder byte back into ch.
void ReplaceInternalSpaces(AnsiString& text, bool restore, int32_t placeholder, char ch);

// Number text. Nothing here fails: what cannot be read gives 0.
long double StrToLDouble(const AnsiString& text);
int32_t StrToLong(const AnsiString& text);
// Decimal, or hexadecimal after a "$" or "0x" prefix.
int64_t atoI(const char* s);
int64_t atoI(const AnsiString& s);
// The value of one hexadecimal digit, -1 for any other character.
int HexDigitValue(char c);
long double atoN(const char* s);
long double atoN(const AnsiString& s);
// The value with up to nine decimals and always a "." for the decimal point, as its readers expect.
AnsiString DoubleToStrAsIs(double value, int32_t unused = 0);
// With a format, printf formatting; without, the general format. The decimal point is always ".".
AnsiString DoubleToStr(double value, const AnsiString& format, bool trim);
AnsiString IntToAnsiStr(int32_t value);

// Small utilities over AnsiString (positions from 1).
AnsiString CutAtEnds(const AnsiString& text, char ch, bool cutLeft, bool cutRight);
AnsiString SubString(const AnsiString& text, int32_t start, int32_t count);
int32_t Pos(const AnsiString& text, const AnsiString& searched);
// Copies count characters (all of them when count is 0, negative or too large) and a zero byte;
// the destination must hold count + 1 bytes.
void Copy(char* destination, const AnsiString& text, int32_t count);
// The first n bytes as a text, which ends at the first zero byte among them.
AnsiString ExtractZerroEnd(const char* bytes, int32_t n);
AnsiString& AddWithSeparator(AnsiString& text, const AnsiString& piece, const AnsiString& separator);
