// Raw memory operations under every container and string of the library: copy, fill, compare,
// scratch blocks, a saturating multiply-divide and two small hashes. No state, no allocation
// (apart from the scratch blocks), callable from any thread.
#pragma once

#include <cstdint>

// Copies n bytes; the ranges must not overlap (moves inside one buffer use memmove).
void VCopyMemFromTo(const void* source, void* destination, unsigned n);
void VCopyLongs(const void* source, void* destination, unsigned words);
// A small block of 0 to 38 bytes (larger counts are copied too).
void VTinyCopy(const void* source, void* destination, unsigned n);
void VFillChar(void* destination, unsigned n, unsigned char value);
// Equality only; a count of 0 gives true.
bool VCompareMem(const void* a, const void* b, unsigned n);
bool VCompLongs(const void* a, const void* b, unsigned words);
// Fills 0 to 32 bytes from a 32-bit pattern: n/4 whole words, then its low 16 bits when n mod 4 is 2
// or 3, then its low 8 bits when n is odd (a uniform fill for 0 and 0xFFFFFFFF).
void VTinyFill(void* destination, unsigned n, uint32_t value);
void VTinyFillMMX(void* destination, unsigned n, uint32_t value);
void VFillLong(uint32_t value, void* destination, unsigned words);
void VFillZLong(void* destination, unsigned words);
void VZeroMem(void* destination, unsigned n);
void VZeroMemMMX(void* destination, unsigned n);
void VFFMem(void* destination, unsigned n);

// 16-bit rotate-left-5-and-xor hash of a block (0 for an empty block).
uint16_t GetHashCode(const void* block, unsigned n);
// 16-bit h = h*33 + c over a C string, characters taken as signed bytes.
uint16_t GetStrHash(const char* text);

// Scratch blocks with a stack discipline, one stack per thread. VStackFree releases the block only
// when it is the newest one still held; for any other pointer it does nothing.
void* VStackAlloc(int n);
void VStackFree(void* p);

// a*b/c through a 64-bit product; saturates at +-0x7FFFFFFF (also for c = 0).
int32_t _muldiv(int32_t a, int32_t b, int32_t c);
uint64_t GetCPUTick();
// Copies n bytes (meant for positive multiples of 64); the destination comes first.
void omemcpy8(void* destination, const void* source, int n);
// x to the power y for x > 0, computed in extended precision.
float vPow(float x, float y);
bool IsInDebugMode();
