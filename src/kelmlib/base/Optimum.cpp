#include "kelmlib/base/Optimum.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#endif

// The compiler turns these into the processor's best block moves and stores; the observable
// contract (what ends up where, nothing touched outside the range) is what callers rely on.

void VCopyMemFromTo(const void* source, void* destination, unsigned n)
{
    if (n)
        std::memcpy(destination, source, n);
}

void VCopyLongs(const void* source, void* destination, unsigned words)
{
    VCopyMemFromTo(source, destination, words * 4u);
}

void VTinyCopy(const void* source, void* destination, unsigned n)
{
    VCopyMemFromTo(source, destination, n);
}

void VFillChar(void* destination, unsigned n, unsigned char value)
{
    if (n)
        std::memset(destination, value, n);
}

bool VCompareMem(const void* a, const void* b, unsigned n)
{
    return n == 0 || std::memcmp(a, b, n) == 0;
}

bool VCompLongs(const void* a, const void* b, unsigned words)
{
    return VCompareMem(a, b, words * 4u);
}

void VTinyFill(void* destination, unsigned n, uint32_t value)
{
    auto* p = static_cast<unsigned char*>(destination);
    for (unsigned i = 0; i < n / 4; ++i, p += 4)
        std::memcpy(p, &value, 4);
    if (n % 4 >= 2) {
        uint16_t half = uint16_t(value);
        std::memcpy(p, &half, 2);
        p += 2;
    }
    if (n % 2)
        *p = static_cast<unsigned char>(value);
}

void VTinyFillMMX(void* destination, unsigned n, uint32_t value)
{
    VTinyFill(destination, n, value);
}

void VFillLong(uint32_t value, void* destination, unsigned words)
{
    auto* p = static_cast<unsigned char*>(destination);
    for (unsigned i = 0; i < words; ++i, p += 4)
        std::memcpy(p, &value, 4);
}

void VFillZLong(void* destination, unsigned words)
{
    VFillChar(destination, words * 4u, 0);
}

void VZeroMem(void* destination, unsigned n)
{
    VFillChar(destination, n, 0);
}

void VZeroMemMMX(void* destination, unsigned n)
{
    VFillChar(destination, n, 0);
}

void VFFMem(void* destination, unsigned n)
{
    VFillChar(destination, n, 0xFF);
}

uint16_t GetHashCode(const void* block, unsigned n)
{
    auto* p = static_cast<const unsigned char*>(block);
    uint16_t h = 0;
    for (unsigned i = 0; i < n; ++i)
        h = uint16_t(uint16_t(h << 5 | h >> 11) ^ p[i]);
    return h;
}

uint16_t GetStrHash(const char* text)
{
    uint16_t h = 0;
    for (; *text; ++text)
        h = uint16_t(h * 33u + unsigned(int(static_cast<signed char>(*text))));
    return h;
}

namespace {
// One thread's scratch blocks, newest on top. A plain pointer (no destructor) because the library
// lives in other people's processes and may be unloaded before their threads end.
struct StackBlock {
    StackBlock* older;
    void* marker; // the block's own address: tells a live block from any other pointer
};
thread_local StackBlock* stackTop = nullptr;
constexpr size_t kHeader = (sizeof(StackBlock) + 15) & ~size_t(15);
} // namespace

void* VStackAlloc(int n)
{
    size_t size = n > 0 ? (size_t(n) + 3) & ~size_t(3) : 0;
    auto* block = static_cast<StackBlock*>(std::malloc(kHeader + size));
    if (!block)
        throw std::bad_alloc();
    block->older = stackTop;
    block->marker = block;
    stackTop = block;
    return reinterpret_cast<unsigned char*>(block) + kHeader;
}

void VStackFree(void* p)
{
    StackBlock* top = stackTop;
    if (!top || !p || reinterpret_cast<unsigned char*>(top) + kHeader != p || top->marker != top)
        return;
    stackTop = top->older;
    std::free(top);
}

int32_t _muldiv(int32_t a, int32_t b, int32_t c)
{
    bool negative = ((uint32_t(a) ^ uint32_t(b) ^ uint32_t(c)) & 0x80000000u) != 0;
    auto magnitude = [](int32_t v) { return v < 0 ? uint64_t(0) - uint64_t(int64_t(v)) : uint64_t(v); };
    uint64_t product = magnitude(a) * magnitude(b);
    uint64_t divisor = magnitude(c);
    uint64_t result = 0x7FFFFFFF;
    // A quotient of 2^31 or more does not fit a signed result either: saturate it too.
    if ((product >> 32) < divisor) {
        uint64_t q = product / divisor;
        if (q < 0x7FFFFFFF)
            result = q;
    }
    return negative ? -int32_t(result) : int32_t(result);
}

uint64_t GetCPUTick()
{
#if defined(__i386__) || defined(__x86_64__)
    return __rdtsc();
#else
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

void omemcpy8(void* destination, const void* source, int n)
{
    if (n > 0)
        std::memcpy(destination, source, size_t(n));
}

float vPow(float x, float y)
{
    long double t = static_cast<long double>(y) * std::log2(static_cast<long double>(x));
    return static_cast<float>(std::exp2(t));
}

bool IsInDebugMode()
{
    return false;
}
