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
    friend class vFpuHostWait;
    // The environment as the processor stores it (28 bytes in 32-bit protected mode).
    alignas(4) uint8_t saved[28] = {};
    vFpuScope* outer = nullptr; // the scope this one is nested in, on this thread
};

// Puts the caller's environment back for the length of a wait in which the system may run the
// program's own code on this thread (a SendMessage to another process dispatches the messages sent
// to this thread meanwhile), then the library's word again. The caller's code may change its
// environment meanwhile: that is what the enclosing scope then restores. Nothing without a scope.
class vFpuHostWait {
public:
    vFpuHostWait();
    ~vFpuHostWait();
    vFpuHostWait(const vFpuHostWait&) = delete;
    vFpuHostWait& operator=(const vFpuHostWait&) = delete;

private:
    vFpuScope* inner = nullptr; // the innermost scope when the wait began
    vFpuScope* scope = nullptr; // the outermost one, whose environment is the program's
};
