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

namespace {
// The innermost scope of this thread.
thread_local vFpuScope* innermostScope = nullptr;

void SetLibraryWord(const uint8_t* environment)
{
    uint16_t word = 0;
    __builtin_memcpy(&word, environment, sizeof word);
    WriteFpuControlWord(uint16_t((word & ~libraryFpuMask) | libraryFpuWord));
}
} // namespace

vFpuScope::vFpuScope() : outer(innermostScope)
{
    innermostScope = this;
    // fnstenv also masks every exception, so nothing pending of the caller's can fire in our code.
    __asm__ __volatile__("fnstenv %0" : "=m"(saved));
    SetLibraryWord(saved);
}

vFpuScope::~vFpuScope()
{
    innermostScope = outer;
    // Drops flags our own work raised and puts back the caller's control word and flags.
    __asm__ __volatile__("fnclex\n\tfldenv %0" : : "m"(saved));
}

vFpuHostWait::vFpuHostWait() : inner(innermostScope)
{
    // The outermost scope of this entry into the library holds the program's environment. Scopes
    // made by the program's code during the wait (a hook run again) start chains of their own.
    for (scope = inner; scope && scope->outer; scope = scope->outer) {
    }
    innermostScope = nullptr;
    if (scope)
        __asm__ __volatile__("fnclex\n\tfldenv %0" : : "m"(scope->saved));
}

vFpuHostWait::~vFpuHostWait()
{
    innermostScope = inner;
    if (!scope)
        return;
    // What the program's code left is what the scope gives back in the end.
    __asm__ __volatile__("fnstenv %0" : "=m"(scope->saved));
    SetLibraryWord(scope->saved);
}

#else

uint16_t ReadFpuControlWord()
{
    return 0;
}

void WriteFpuControlWord(uint16_t) {}

vFpuScope::vFpuScope() {}

vFpuScope::~vFpuScope() {}

vFpuHostWait::vFpuHostWait() {}

vFpuHostWait::~vFpuHostWait() {}

#endif
