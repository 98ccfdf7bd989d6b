#include "kelmlib/base/kl.h"

#include <algorithm>
#include <cfloat>
#include <cstdarg>
#include <cstring>
#include <string>

// Every build evaluates double expressions in double precision (the 32-bit one in SSE2 registers, not
// the x87 unit's 80 bits), so the 32-bit product and its 64-bit twin compute alike.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must be evaluated in double precision");

namespace {

// The count of a text of n characters: n and its terminating zero.
int32_t CountFor(int64_t n)
{
    return VCheckedCount(n + 1);
}

} // namespace

kl::kl(const char* s)
{
    int32_t n = CountFor(int64_t(std::strlen(s)));
    SetSize(n);
    VCopyMemFromTo(s, data, unsigned(n));
}

kl::kl(const AnsiString& a)
{
    int32_t n = a.Length();
    SetSize(CountFor(n));
    data[n] = 0;
    VCopyMemFromTo(a.c_str(), data, unsigned(n));
}

kl::kl(const kl& other) : vSimpleArray<char>()
{
    vSimpleArray<char>::operator=(other);
}

kl::kl(kl&& other) noexcept : vSimpleArray<char>()
{
    data = other.data;
    count = other.count;
    capacity = other.capacity;
    growStep = other.growStep;
    flags = other.flags;
    CurPos = other.CurPos;
    other.data = nullptr;
    other.count = other.capacity = 0;
}

kl::~kl()
{
    SetSize(0);
}

kl kl::WithLength(int32_t n)
{
    kl r;
    if (n < 0)
        n = 0;
    r.Allocate(CountFor(n));
    r.count = n + 1;
    r.data[n] = 0;
    return r;
}

kl& kl::operator=(const kl& other)
{
    vSimpleArray<char>::operator=(other);
    return *this;
}

kl& kl::operator=(const AnsiString& a)
{
    int32_t n = CountFor(a.Length());
    if (!(n <= count && int64_t(count) < int64_t(n) + growStep))
        SetSize(n);
    count = n;
    VCopyMemFromTo(a.c_str(), data, unsigned(n));
    return *this;
}

kl& kl::operator+=(const kl& other)
{
    if (count < 2)
        return *this = other;
    int32_t len = other.count - 1;
    if (len < 1)
        return *this;
    int32_t at = count - 1;
    Reserve(int64_t(count) + len);
    Insert(at, len);
    // Appending to itself: the first len characters stay where they were, before the gap.
    VCopyMemFromTo(other.data, data + at, unsigned(len));
    return *this;
}

kl& kl::AppendGrowing(const char* s, size_t n)
{
    if (data && s >= data && s < data + count) {
        // A piece of this very text: the buffer may move under it.
        std::string copy(s);
        return *this += copy.c_str();
    }
    int32_t len = CountFor(int64_t(n)) - 1;
    if (count < 2) {
        SetSize(len + 1);
        VCopyMemFromTo(s, data, unsigned(len) + 1);
        return *this;
    }
    if (len == 0)
        return *this;
    int32_t at = count - 1;
    Reserve(int64_t(count) + len);
    Insert(at, len);
    VCopyMemFromTo(s, data + at, unsigned(len));
    return *this;
}

kl operator+(const kl& a, const kl& b)
{
    kl r(a);
    r += b;
    return r;
}

kl operator+(const char* a, const kl& b)
{
    kl r(a);
    r += b;
    return r;
}

kl& kl::SetLength(int32_t n, char fill)
{
    if (n == 0)
        SetSize(0);
    if (n == count - 1)
        return *this;
    int32_t oldLength = count - 1 > 0 ? count - 1 : 0;
    SetSize(CountFor(n));
    if (n + 1 > 0) {
        data[n] = 0;
        if (n > oldLength)
            VFillChar(data + oldLength, unsigned(n - oldLength), static_cast<unsigned char>(fill));
    }
    return *this;
}

void kl::Printf(const char* format, ...)
{
    AnsiString text;
    va_list args;
    va_start(args, format);
    text.vprintf(format, args);
    va_end(args);
    int32_t n = text.Length();
    SetSize(CountFor(n));
    data[n] = 0;
    VCopyMemFromTo(text.c_str(), data, unsigned(n));
}

AnsiString kl::ToAnsiString() const
{
    return data ? AnsiString(data) : AnsiString();
}

void kl::Remove(int32_t index, int32_t n)
{
    // The block [index, index + n) in 64 bits, a negative n reaching to the zero, clamped to the
    // characters: the part before the start is dropped.
    int32_t last = count - 1;
    int64_t end = n < 0 ? last : std::min<int64_t>(int64_t(index) + n, last);
    int32_t first = index < 0 ? 0 : index;
    if (end <= first)
        return;
    vSimpleArray<char>::Remove(first, int32_t(end - first));
    if (count)
        data[count - 1] = 0;
}

AnsiString L(const char* s)
{
    return AnsiString(s);
}
