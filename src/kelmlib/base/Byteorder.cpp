/*
 * Moves integers between byte buffers and native values by shifting, so the machine's own byte
 * order never matters. The public getters and setters go through ReadSized and WriteSized, which
 * treat little-endian as the base form and reverse the bytes for big-endian. The WELL text
 * functions share a field of five number places, and the reader accepts what the writer produces.
 */
#include "kelmlib/base/Byteorder.h"

#include <cstring>

namespace {

bool ValidSize(int32_t size)
{
    // ReadSized copies into an eight-byte scratch buffer without checking, so callers with a
    // variable size must pass this test first.
    return size == 1 || size == 2 || size == 4 || size == 8;
}

// The size bytes as an unsigned little-endian number, whatever the machine's own order.
uint64_t ReadLittle(const unsigned char* p, int32_t size)
{
    uint64_t v = 0;
    // Starts at the most significant byte: 34 12 gives 0x12, then 0x1234.
    for (int32_t i = size - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

uint64_t ReadSized(const char* bytes, int32_t size, bool intelOrder)
{
    unsigned char scratch[8];
    // Swapping a copy leaves the caller's bytes as they were.
    std::memcpy(scratch, bytes, size_t(size));
    if (!intelOrder)
        SwapNumberOrder(scratch, uint32_t(size));
    return ReadLittle(scratch, size);
}

void WriteSized(char* bytes, uint64_t value, int32_t size, bool intelOrder)
{
    // Bits above the given size are dropped; 0x1234 in two bytes is stored as 34 12, then turned
    // to 12 34 for big-endian.
    for (int32_t i = 0; i < size; ++i)
        bytes[i] = char(value >> (8 * i));
    if (!intelOrder)
        SwapNumberOrder(bytes, uint32_t(size));
}

bool IsCapital(unsigned char c)
{
    return c >= 0xC0 && c <= 0xDF;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsZeroOrBlank(char c)
{
    return c == '0' || c == ' ';
}

constexpr uint32_t kNumberMask = 0x00FFFFFF;
constexpr uint32_t kNoLetter = 0xFF;
constexpr uint32_t kMaxWritten = 99999;

// Five places, leading zeros (at most four) as blanks.
void PutNumberField(char* p, uint32_t number)
{
    if (number > kMaxWritten)
        number = kMaxWritten;
    for (int i = 4; i >= 0; --i) {
        p[i] = char('0' + number % 10);
        number /= 10;
    }
    // Stops before the last place so that zero still shows a digit: 42 becomes three blanks and
    // "42", 0 becomes four blanks and "0".
    for (int i = 0; i < 4 && p[i] == '0'; ++i)
        p[i] = ' ';
}

bool ReadNumberField(const char* p, uint32_t* number)
{
    static const uint32_t weights[5] = {10000, 1000, 100, 10, 1};
    uint32_t n = 0;
    // A blank counts as zero in whatever place it stands, so "1 2  " reads as 10200.
    for (int i = 0; i < 5; ++i) {
        if (IsDigit(p[i]))
            n += weights[i] * uint32_t(p[i] - '0');
        else if (p[i] != ' ')
            return false;
    }
    *number = n;
    return true;
}

} // namespace

int64_t GetSizedINT(const char* bytes, int32_t size, bool intelOrder)
{
    if (!ValidSize(size))
        return 0;
    uint64_t v = ReadSized(bytes, size, intelOrder);
    // Narrowing makes the field's top bit the sign: the single byte 0xFF arrives as 255 and is
    // returned as -1.
    switch (size) {
    case 1:
        return int8_t(v);
    case 2:
        return int16_t(v);
    case 4:
        return int32_t(v);
    default:
        return int64_t(v);
    }
}

uint64_t GetSizedUINT(const char* bytes, int32_t size, bool intelOrder)
{
    return ValidSize(size) ? ReadSized(bytes, size, intelOrder) : 0;
}

void PutSizedINT(char* bytes, int64_t value, int32_t size, bool intelOrder)
{
    if (ValidSize(size))
        WriteSized(bytes, uint64_t(value), size, intelOrder);
}

void PutSizedUINT(char* bytes, uint64_t value, int32_t size, bool intelOrder)
{
    if (ValidSize(size))
        WriteSized(bytes, value, size, intelOrder);
}

int32_t PutNotIntel32(char* bytes, uint32_t value)
{
    WriteSized(bytes, value, 4, false);
    return 4;
}

int32_t PutNotIntel16(char* bytes, uint16_t value)
{
    WriteSized(bytes, value, 2, false);
    return 2;
}

uint32_t GetNotIntel32(const char* bytes)
{
    return uint32_t(ReadSized(bytes, 4, false));
}

uint16_t GetNotIntel16(const char* bytes)
{
    return uint16_t(ReadSized(bytes, 2, false));
}

void WellCodeToText(uint32_t code, char* text)
{
    unsigned char letter = static_cast<unsigned char>(code >> 24);
    if (IsCapital(letter)) {
        text[0] = ' ';
        PutNumberField(text + 1, code & kNumberMask);
        text[6] = static_cast<char>(letter);
    } else {
        PutNumberField(text, code & kNumberMask);
    }
    text[7] = 0;
}

int TextToWellCode(uint32_t* code, const char* text)
{
    // Both forms are seven characters; a shorter text has no seventh character and is in neither
    // form. Never read past its end.
    size_t length = 0;
    while (text && length < 7 && text[length])
        ++length;
    if (length < 7)
        return 0;
    unsigned char c5 = static_cast<unsigned char>(text[5]);
    unsigned char c6 = static_cast<unsigned char>(text[6]);
    uint32_t number = 0;
    // The seventh character decides the form. A digit there means no letter, with the number in
    // places 2 to 6: five blanks and "42" give 0xFF00002A.
    if (IsDigit(char(c6))) {
        if (!IsZeroOrBlank(text[0]) || !IsZeroOrBlank(text[1]))
            return 1;
        if (!ReadNumberField(text + 2, &number))
            return 2;
        *code = (kNoLetter << 24) | number;
        return 0;
    }
    if (IsCapital(c6)) {
        if (IsCapital(c5))
            return 2; // no two-letter suffixes are defined
        if (!IsZeroOrBlank(text[0]))
            return 1;
        if (!ReadNumberField(text + 1, &number))
            return 2;
        *code = (uint32_t(c6) << 24) | number;
        return 0;
    }
    return 0;
}

uint8_t ByteToBCD(uint8_t value)
{
    // 59 gives 5 * 16 + 9 = 0x59.
    return uint8_t((value / 10) * 16 + value % 10);
}

uint8_t BCDToByte(uint8_t bcd)
{
    return uint8_t((bcd >> 4) * 10 + (bcd & 0x0F));
}
