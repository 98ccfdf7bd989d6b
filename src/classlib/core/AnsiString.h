// The class library's single-byte string: value semantics, characters indexed from 1.
#pragma once

#include <cstdarg>
#include <string>
#include <utility>

class WideString;

// printf-style checks: mingw's formatting (__USE_MINGW_ANSI_STDIO) follows the GNU rules.
#ifdef __MINGW32__
#define QLVN_PRINTF(fmtIndex, argIndex) __attribute__((format(gnu_printf, fmtIndex, argIndex)))
#else
#define QLVN_PRINTF(fmtIndex, argIndex) __attribute__((format(printf, fmtIndex, argIndex)))
#endif

class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* s) : s_(s ? s : "") {}
    AnsiString(const char* s, int length) : s_(s ? s : "", s && length > 0 ? size_t(length) : 0) {}
    AnsiString(const std::string& s) : s_(s) {}
    AnsiString(std::string&& s) noexcept : s_(std::move(s)) {}
    AnsiString(const WideString& w);

    // Never null: an empty string gives "".
    const char* c_str() const { return s_.c_str(); }
    int Length() const { return int(s_.size()); }
    bool IsEmpty() const { return s_.empty(); }
    const std::string& str() const { return s_; }

    // 1-based; an index outside 1..Length() throws std::out_of_range.
    char& operator[](int index);
    char operator[](int index) const;

    // Shorter cuts, longer pads with zero bytes.
    AnsiString& SetLength(int length);

    AnsiString& operator+=(const AnsiString& other);
    AnsiString operator+(const AnsiString& other) const;
    friend AnsiString operator+(const char* a, const AnsiString& b);

    // C printf rules; the text becomes the formatted result.
    AnsiString& sprintf(const char* format, ...) QLVN_PRINTF(2, 3);
    int vprintf(const char* format, va_list args);

    // Byte-wise comparison.
    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.s_ == b.s_; }
    friend auto operator<=>(const AnsiString& a, const AnsiString& b) { return a.s_ <=> b.s_; }

private:
    std::string s_;
};
