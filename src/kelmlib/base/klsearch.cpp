// kl: searching with the remembered position, quotes, sub-strings, trimming, character translation,
// replacement of every occurrence, word moves and tab expansion.
#include "kelmlib/base/kl.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

const char* _quotesSymbols = "\"'";

namespace {

// strchr finds the terminating zero of the set too; a zero is never a member.
bool InSet(const char* set, char c)
{
    return c != 0 && set && std::strchr(set, c) != nullptr;
}

bool IsQuote(char c)
{
    return InSet(_quotesSymbols, c);
}

int32_t TextLength(const kl& s)
{
    return s.data ? int32_t(std::strlen(s.data)) : 0;
}

} // namespace

bool* InvertBool(bool* b)
{
    *b = !*b;
    return b;
}

namespace {
// The searches' common frame: -1 means CurPos, a start outside the text finds nothing, and a match
// is remembered in CurPos.
template <class Search>
char* SearchFrom(char* data, int32_t count, int32_t& curPos, int32_t start, Search search)
{
    if (!data)
        return nullptr;
    if (start == -1)
        start = curPos;
    if (start < 0 || start > count - 1)
        return nullptr;
    char* found = search(data + start);
    if (found)
        curPos = int32_t(found - data);
    return found;
}
} // namespace

char* kl::Find(const char* pattern, int32_t start)
{
    return SearchFrom(data, count, CurPos, start,
                      [pattern](char* from) { return std::strstr(from, pattern); });
}

char* kl::Find(const kl& pattern, int32_t start)
{
    return Find(pattern.data ? pattern.data : "", start);
}

char* kl::FindChar(char c, int32_t start)
{
    return SearchFrom(data, count, CurPos, start, [c](char* from) { return std::strchr(from, c); });
}

bool kl::IsAt(const char* s, int32_t position, int32_t n) const
{
    if (position == -1)
        position = CurPos;
    if (n == 0)
        n = int32_t(std::strlen(s));
    if (position < 0 || n < 0 || int64_t(position) + n > count - 1)
        return false;
    // The kl's zero ends the comparison, so s is never read past its own zero.
    for (int32_t i = 0; i < n && data[position + i] != 0; ++i)
        if (data[position + i] != s[i])
            return false;
    return true;
}

namespace {
thread_local uint64_t quoteScanWork = 0;
} // namespace

uint64_t klQuoteScanWork()
{
    return quoteScanWork;
}

bool kl::IsInQuotes(int32_t position) const
{
    return klQuoteScan(*this).InQuotes(position == -1 ? CurPos : position);
}

bool klQuoteScan::InQuotes(int32_t position)
{
    int32_t length = s_.count - 1;
    int32_t last = position < length ? position : length - 1;
    if (last < 0)
        return false;
    if (last < next_) {
        next_ = 0;
        level_ = 0xFF;
    }
    quoteScanWork += uint64_t(last - next_) + 1;
    // A quote of the kind open at the current level closes it; any other opens a level of its own.
    for (; next_ < last; ++next_) {
        char c = s_.data[next_];
        if (!IsQuote(c))
            continue;
        if (level_ == 0xFF) {
            level_ = 0;
            stack_[0] = c;
        } else if (c == stack_[level_]) {
            --level_;
        } else {
            ++level_;
            stack_[level_] = c;
        }
    }
    // The last character is looked at without counting it in: the next position asked may be this
    // one again. The closing quote of the outermost part still belongs to it.
    char c = s_.data[last];
    if (!IsQuote(c))
        return level_ != 0xFF;
    if (level_ == 0xFF)
        return true;
    if (c == stack_[level_])
        return level_ != 0 || last == position;
    return level_ != 0xFE;
}

void kl::GetQuoteBounds(int32_t* left, int32_t* right, int32_t position) const
{
    if (position == -1)
        position = CurPos;
    if (!data || position < 0 || position > count - 1)
        return;
    if (left && *left == -1)
        for (int32_t i = position; i >= 0; --i)
            if (IsQuote(data[i])) {
                *left = i;
                break;
            }
    if (right && *right == -1)
        for (int32_t i = position; i < count && data[i] != 0; ++i)
            if (IsQuote(data[i])) {
                *right = i;
                break;
            }
}

kl kl::SubString(int32_t start, int32_t n) const
{
    if (n <= 0)
        return kl("");
    int32_t length = count - 1;
    // Like every range: the part of the block before the start is dropped, not counted from it.
    if (int64_t(start) + n > length)
        n = int32_t(std::min<int64_t>(int64_t(length) - start, INT32_MAX));
    kl part;
    if (n > 0)
        CopyRangeTo(part, start, n);
    part.Reserve(int64_t(part.count) + 1);
    part.data[part.count++] = 0;
    return kl(part);
}

kl kl::Trim(const char* set, bool left, bool right) const
{
    if (!data)
        return kl();
    int32_t length = count - 1;
    int32_t start = 0;
    if (left)
        while (start < length && InSet(set, data[start]))
            ++start;
    int32_t end = length - 1;
    if (right)
        while (end >= 0 && InSet(set, data[end]))
            --end;
    if (start == 0 && end == length - 1)
        return kl(*this);
    return SubString(start, end - start + 1);
}

kl kl::GetBetween(const char* set, bool left, bool right) const
{
    if (!data)
        return kl("");
    int32_t length = count - 1;
    int32_t start = 0;
    if (left) {
        start = length;
        for (int32_t i = 0; i < length; ++i)
            if (InSet(set, data[i])) {
                start = i + 1;
                break;
            }
    }
    int32_t end = length - 1;
    if (right && start != length && length >= 1) {
        end = -1;
        for (int32_t i = length - 1; i >= 0; --i)
            if (InSet(set, data[i])) {
                end = i - 1;
                break;
            }
    }
    if (start == length)
        return kl(*this);
    if (end >= start)
        return SubString(start, end - start + 1);
    return kl("");
}

kl kl::ReplaceAll(const kl& what, const kl& by, bool skipQuoted) const
{
    if (!what.data || what.count < 2 || what.data[0] == 0 || !by.data || !data)
        return kl(*this);
    int32_t whatLength = TextLength(what);
    int32_t byLength = TextLength(by);

    // The occurrences come in text order: one pass of the quote scan answers for all of them.
    klQuoteScan quotes(*this);
    std::vector<FReplacement> found;
    ForEachOccurrence(what.data, whatLength, [&](int32_t at) {
        if (!(skipQuoted && quotes.InQuotes(at)))
            found.push_back({at, whatLength, by.data, byLength});
    });
    if (found.empty())
        return kl(*this);
    return Replaced(found);
}

kl kl::Replaced(const std::vector<FReplacement>& occurrences) const
{
    int32_t length = count - 1;
    int64_t newLength = length;
    for (const FReplacement& r : occurrences)
        newLength += int64_t(r.textLength) - r.length;
    kl result;
    result.SetSize(VCheckedCount(newLength + 1));
    char* to = result.data;
    int32_t from = 0; // the first source character not yet copied
    for (const FReplacement& r : occurrences) {
        VCopyMemFromTo(data + from, to, unsigned(r.position - from));
        to += r.position - from;
        if (r.textLength > 0)
            VCopyMemFromTo(r.text, to, unsigned(r.textLength));
        to += r.textLength;
        from = r.position + r.length;
    }
    VCopyMemFromTo(data + from, to, unsigned(length - from));
    to[length - from] = 0;
    return result;
}

void kl::ReplaceChar(char from, char to)
{
    if (!data)
        return;
    for (int32_t i = 0; i < count && data[i] != 0; ++i)
        if (data[i] == from)
            data[i] = to;
}

namespace {

// The first pair whose from (or, reversed, whose to) is c gives the other character of the pair.
void TranslateOne(char& c, const char* pairs, size_t pairsLength, uint8_t reverse)
{
    for (size_t p = 0; p < pairsLength; p += 2) {
        char from = reverse == 1 ? pairs[p + 1] : pairs[p];
        if (c == from) {
            c = reverse == 1 ? pairs[p] : pairs[p + 1];
            return;
        }
    }
}

} // namespace

void kl::TranslateChars(const char* pairs, uint8_t reverse)
{
    size_t pairsLength = std::strlen(pairs);
    if (pairsLength % 2 != 0 || count < 2)
        return;
    for (int32_t i = 0; i < count - 1; ++i)
        TranslateOne(data[i], pairs, pairsLength, reverse);
}

void kl::TranslateCharsInQuotes(const char* pairs, uint8_t reverse)
{
    size_t pairsLength = std::strlen(pairs);
    if (pairsLength % 2 != 0 || count < 2)
        return;
    bool inside = false;
    for (int32_t i = 0; i < count - 1; ++i) {
        if (IsQuote(data[i]))
            InvertBool(&inside);
        else if (inside)
            TranslateOne(data[i], pairs, pairsLength, reverse);
    }
}

namespace {

// The cursor moves start from an out-of-range position at CurPos, itself kept inside the text.
int32_t CursorStart(int32_t position, int32_t curPos, int32_t length)
{
    if (position >= 0 && position <= length)
        return position;
    if (curPos < 0)
        return 0;
    return curPos > length ? length : curPos;
}

} // namespace

char* kl::SkipChars(const char* set, int32_t position)
{
    int32_t length = count > 0 ? count - 1 : 0;
    int32_t i = CursorStart(position, CurPos, length);
    while (i < length && data[i] != 0 && InSet(set, data[i]))
        ++i;
    CurPos = i;
    return data ? data + i : nullptr;
}

char* kl::NextWordEnd(const char* set, int32_t position)
{
    int32_t length = count > 0 ? count - 1 : 0;
    int32_t i = CursorStart(position, CurPos, length);
    if (i < length)
        ++i;
    while (i < length && InSet(set, data[i]))
        ++i;
    while (i < length && data[i] != 0 && !InSet(set, data[i]))
        ++i;
    CurPos = i;
    return data ? data + i : nullptr;
}

char* kl::PrevWordStart(const char* set, int32_t position)
{
    int32_t length = count > 0 ? count - 1 : 0;
    int32_t i = CursorStart(position, CurPos, length);
    if (i > 0)
        --i;
    while (i >= 1 && InSet(set, data[i]))
        --i;
    while (i >= 2 && !InSet(set, data[i - 1]))
        --i;
    if (i == 1 && !InSet(set, data[0]))
        i = 0;
    CurPos = i;
    return data ? data + i : nullptr;
}

void kl::ExpandTabs(int32_t width)
{
    if (!data || width < 1)
        return;
    // The text up to its first zero is expanded; what follows stays as it is. First the size, in 64
    // bits (a wide stop fails as an allocation would, never wraps), then one pass into it.
    int32_t end = 0;
    while (end < count && data[end] != 0)
        ++end;
    int64_t expanded = 0;
    bool tabs = false;
    for (int32_t i = 0; i < end; ++i) {
        if (data[i] == '\t') {
            expanded = (expanded / width + 1) * width;
            tabs = true;
        } else {
            ++expanded;
        }
    }
    if (!tabs)
        return;
    const int32_t oldCount = count;
    const std::string source(data, size_t(oldCount));
    SetSize(VCheckedCount(expanded + (oldCount - end)));
    int64_t to = 0;
    for (int32_t i = 0; i < end; ++i) {
        if (source[size_t(i)] != '\t') {
            data[to++] = source[size_t(i)];
            continue;
        }
        int64_t stop = (to / width + 1) * width;
        VFillChar(data + to, unsigned(stop - to), ' ');
        to = stop;
    }
    VCopyMemFromTo(source.data() + end, data + to, unsigned(oldCount - end));
}

const char* strstrIC(const char* text, const kl& pattern)
{
    int32_t n = pattern.count > 1 ? pattern.count - 1 : 0;
    for (const char* p = text; *p; ++p) {
        int32_t k = 0;
        // The text's zero ends a partial match; the pattern may not read it as an equal character.
        while (k < n && p[k] != 0 &&
               std::tolower(static_cast<unsigned char>(p[k])) ==
                   std::tolower(static_cast<unsigned char>(pattern.data[k])))
            ++k;
        if (k == n)
            return p;
    }
    return nullptr;
}
