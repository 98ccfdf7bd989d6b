// kl: the library's own string. A growable array of single-byte characters that keeps its
// terminating zero inside the count (a text of L characters has count L + 1). The empty text has
// two forms: no buffer (count 0) and a buffer holding only the zero (count 1).
#pragma once

#include "Varray.h"

#include "AnsiString.h"

class kl : public vSimpleArray<char> {
public:
    // The remembered position of the search and cursor operations.
    int32_t CurPos = 0;

    kl() {}
    kl(const char* s);
    kl(const AnsiString& a);
    kl(const kl& other);
    kl(kl&& other) noexcept;
    ~kl() override;

    // A text of length n whose characters the caller fills in (the zero is already in place).
    static kl WithLength(int32_t n);

    // Keeps the buffer when the new count fits and lies within the grow step of the old one.
    // CurPos is not copied.
    kl& operator=(const kl& other);
    kl& operator=(const AnsiString& a);

    kl& operator+=(const kl& other);
    kl& operator+=(const char* s);
    friend kl operator+(const kl& a, const kl& b);
    friend kl operator+(const char* a, const kl& b);

    // Sets the length; characters added are set to fill.
    kl& SetLength(int32_t n, char fill);
    void Printf(const char* format, ...) __attribute__((format(gnu_printf, 2, 3)));
    AnsiString ToAnsiString() const;

    // Removes characters, never the terminating zero.
    void Remove(int32_t index, int32_t n) override;
};

// A literal where an AnsiString is expected.
AnsiString L(const char* s);
