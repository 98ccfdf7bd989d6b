#include "platform/Fpuword.h"

#if defined(__i386__) || defined(__x86_64__)

uint16_t ReadFpuControlWord()
{
    uint16_t word = 0;
    __asm__ __volatile__("fnstcw %0" : "=m"(word));
    return word;
}

void WriteFpuControlWord(uint16_t word)
{
    __asm__ __volatile__("fldcw %0" : : "m"(word));
}

vFpuScope::vFpuScope()
{
    // fnstenv also masks every exception, so nothing pending of the caller's can fire in our code.
    __asm__ __volatile__("fnstenv %0" : "=m"(saved));
    uint16_t word = 0;
    __builtin_memcpy(&word, saved, sizeof word);
    WriteFpuControlWord(uint16_t((word & ~libraryFpuMask) | libraryFpuWord));
}

vFpuScope::~vFpuScope()
{
    // Drops flags our own work raised and puts back the caller's control word and flags.
    __asm__ __volatile__("fnclex\n\tfldenv %0" : : "m"(saved));
}

#else

uint16_t ReadFpuControlWord()
{
    return 0;
}

void WriteFpuControlWord(uint16_t) {}

vFpuScope::vFpuScope() {}

vFpuScope::~vFpuScope() {}

#endif
