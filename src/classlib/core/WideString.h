// The class library's UTF-16 string, for paths and window texts that users own.
#pragma once

#include <string>

class AnsiString;

class WideString {
public:
    WideString() = default;
    WideString(const char16_t* s) : s_(s ? s : u"") {}
    WideString(const std::u16string& s) : s_(s) {}
#ifdef _WIN32
    WideString(const wchar_t* s) : s_(s ? reinterpret_cast<const char16_t*>(s) : u"") {}
    // For the W functions of Windows; never null.
    const wchar_t* c_bstr() const
    {
        return reinterpret_cast<const wchar_t*>(s_.c_str());
    }
#endif
    // Converts through the system code page.
    WideString(const AnsiString& a);

    int Length() const
    {
        return int(s_.size());
    }
    bool IsEmpty() const
    {
        return s_.empty();
    }
    const std::u16string& str() const
    {
        return s_;
    }

    // 1-based; an index outside 1..Length() throws std::out_of_range.
    char16_t& operator[](int index);
    char16_t operator[](int index) const;

    WideString& operator+=(const WideString& other)
    {
        s_ += other.s_;
        return *this;
    }
    WideString operator+(const WideString& other) const
    {
        return WideString(s_ + other.s_);
    }

    friend bool operator==(const WideString& a, const WideString& b)
    {
        return a.s_ == b.s_;
    }
    friend auto operator<=>(const WideString& a, const WideString& b)
    {
        return a.s_ <=> b.s_;
    }

private:
    std::u16string s_;
};
