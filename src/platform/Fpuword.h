// The floating-point environment of the code that calls into the library. The hook and subclass
// procedures run inside other programs' threads: while they work they use the library's own control
// word (every exception masked, 64-bit precision), and before they return or pass a message on the
// caller's whole environment (control word and exception flags) is back as it was.
#pragma once

#include <cstdint>

// The x87 control word (the program's current one).
uint16_t ReadFpuControlWord();
void WriteFpuControlWord(uint16_t word);

// The library's control word: every exception masked, 64-bit precision.
constexpr uint16_t libraryFpuMask = 0x33F;
constexpr uint16_t libraryFpuWord = 0x33F;

// Saves the caller's environment and sets the library's word for the lifetime of the scope.
class vFpuScope {
public:
    vFpuScope();
    ~vFpuScope();
    vFpuScope(const vFpuScope&) = delete;
    vFpuScope& operator=(const vFpuScope&) = delete;

private:
    // The environment as the processor stores it (28 bytes in 32-bit protected mode).
    alignas(4) uint8_t saved[28] = {};
};
