// Cyrillic text in the DOS (866) and Windows (1251) code pages: case, conversion between them,
// Latin transliteration, tests for Cyrillic letters; the reading of a duration text; CRC-16.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>

// Code page 866, in place; ё and everything that is not a letter stay. Return the pointer given.
char* ToupperDos(char* s);
char* TolowerDos(char* s);

// Code page 1251, Latin and Cyrillic letters (ё stays).
unsigned char UPCASE(unsigned char b);
unsigned char DOWNCASE(unsigned char b);
// Code page 1251, the 32 Cyrillic letters only (Latin letters and ё stay).
char GetUpRusSymbol(char ch);
char GetDnRusSymbol(char ch);
// Raises the Cyrillic letters only; Downcase lowers Latin and Cyrillic. Both end at a zero byte.
AnsiString Upcase(const AnsiString& text);
AnsiString Downcase(const AnsiString& text);

// The system's OEM-to-ANSI conversion and back (866 and 1251 on a Russian system).
AnsiString ConvertToWin(const AnsiString& text);
AnsiString ConvertToDos(const AnsiString& text);
// The code page 866 byte of a UTF-16 unit; a blank when that page has none.
unsigned char ToADos(uint16_t unit);
// The Cyrillic letters of code page 866, ё and Ё included.
bool isRussian(uint32_t ch);
uint32_t GetUnsignedChar(char ch);
bool CheckForRussianSymbols(const char* s);

// A Cyrillic letter of code page 1251 (either case) as a small Latin letter; others unchanged.
char GetPseudoRusSymbol(char ch);
// Empty for a text longer than 512 characters.
AnsiString GeneratePseudoRussian(const AnsiString& text);

// Reads a duration such as "1д 2ч 30м 15с" (units in either case); units not given are 0, a number
// without a unit is ignored, a repeated unit takes the later value.
void GetDHMS(int32_t& days, int32_t& hours, int32_t& minutes, int32_t& seconds, const AnsiString& text);

// CRC-16/MODBUS; the low byte of the result is the one Modbus sends first. No bytes give 0xFFFF.
uint16_t CRC16(const unsigned char* bytes, uint32_t length);
