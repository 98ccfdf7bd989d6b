// Integers of 1, 2, 4 or 8 bytes in either byte order, big-endian 16- and 32-bit fields, BCD bytes
// and the seven-character text of a WELL value, for the typed values of the file package.
// intelOrder set means little-endian, clear means big-endian.
#pragma once

#include <cstdint>

// Sizes other than 1, 2, 4 and 8 read nothing and give 0. GetSizedINT extends the sign.
int64_t GetSizedINT(const char* bytes, int32_t size, bool intelOrder);
uint64_t GetSizedUINT(const char* bytes, int32_t size, bool intelOrder);
// Stores the low size bytes of the value; other sizes write nothing.
void PutSizedINT(char* bytes, int64_t value, int32_t size, bool intelOrder);
void PutSizedUINT(char* bytes, uint64_t value, int32_t size, bool intelOrder);

// Most significant byte first; the result is the number of bytes written.
int32_t PutNotIntel32(char* bytes, uint32_t value);
int32_t PutNotIntel16(char* bytes, uint16_t value);
uint32_t GetNotIntel32(const char* bytes);
uint16_t GetNotIntel16(const char* bytes);

// Reverses the order of n elements in place (of elements, not of the bytes inside them).
template <class T>
void SwapNumberOrder(T* p, uint32_t n)
{
    for (uint32_t i = 0; i < n / 2; ++i) {
        T t = p[i];
        p[i] = p[n - 1 - i];
        p[n - 1 - i] = t;
    }
}

// A WELL value: the number in the low 24 bits, a capital Cyrillic letter (0xC0..0xDF) or 0xFF for
// none in the top byte. Its text: with a letter, a blank, five number places and the letter; without
// one, the five number places alone (text[5] and text[6] are left as they were). The number places
// hold the number capped at 99999, leading zeros as blanks. The buffer takes 8 bytes.
void WellCodeToText(uint32_t code, char* text);
// Reads either form (without a letter, two places of '0' or blank before the number). 0: read, or
// left unchanged when the text is in neither form (also when it is shorter than seven characters);
// 1: a bad lead character; 2: a bad number or a two-letter suffix. The code is written only on 0.
int TextToWellCode(uint32_t* code, const char* text);

// 0..99 to tens in the high half-byte, units in the low one, and back.
uint8_t ByteToBCD(uint8_t value);
uint8_t BCDToByte(uint8_t bcd);
