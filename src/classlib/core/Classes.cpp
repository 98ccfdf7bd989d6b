/*
 * Keeps lists of text lines and a growable stream in memory. The base list builds searching and
 * text conversion on virtual calls such as Get, Insert and Add, so a derived list supplies the
 * storage and may replace the rest. Sorting, duplicate checks and binary search share
 * CompareStrings, and a sorted list works only while its lines stand in that order. The memory
 * stream keeps a position, a size and a capacity; a write or a growing resize obtains its room
 * through Reserve before the size changes.
 */
#include "classlib/core/Classes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Lower case of the library's code page (Windows-1251): Latin, the Russian alphabet and the other
// Cyrillic capitals of the page. The host's locale plays no part.
struct FoldTable {
    unsigned char map[256] = {};
    constexpr FoldTable()
    {
        for (int c = 0; c < 256; ++c)
            map[c] = (unsigned char)c;
        for (int c = 'A'; c <= 'Z'; ++c)
            map[c] = (unsigned char)(c + 32);
        // In this range the small letter stands 32 above the capital, so 0xC0 maps to 0xE0.
        for (int c = 0xC0; c <= 0xDF; ++c)
            map[c] = (unsigned char)(c + 32);
        // Capitals whose small letters lie at no fixed distance: 0xA8 to 0xB8 is 16, 0xB2 to 0xB3
        // is 1. Each pair is the capital, then its small letter.
        const unsigned char pairs[][2] = {{0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C},
                                          {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2},
                                          {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA},
                                          {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE}};
        for (const auto& p : pairs)
            map[p[0]] = p[1];
    }
};

// Built by the compiler: nothing to do when the library loads.
constexpr FoldTable foldTable;

int CompareFolded(const AnsiString& a, const AnsiString& b)
{
    const std::string& x = a.str();
    const std::string& y = b.str();
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
        int cx = foldTable.map[(unsigned char)x[i]];
        int cy = foldTable.map[(unsigned char)y[i]];
        if (cx != cy)
            return cx - cy;
    }
    // With the common part equal, the shorter text comes first: "ab" before "abc".
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

int CompareBytes(const AnsiString& a, const AnsiString& b)
{
    int r = a.str().compare(b.str());
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

const char* const listIndexError = "List index out of bounds (%d)";

} // namespace

// ---------------------------------------------------------------------------------------------
// TStringsItem

TStringsItem::TStringsItem(TStrings* owner, int index)
    : AnsiString(owner->Get(index)), owner_(owner), index_(index)
{
}

TStringsItem& TStringsItem::operator=(const AnsiString& value)
{
    // The list is written first: if Put throws, as a sorted TStringList does, this copy keeps its
    // old text too.
    owner_->Put(index_, value);
    AnsiString::operator=(value);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// TStrings

int TStrings::Add(const AnsiString& value)
{
    int index = GetCount();
    Insert(index, value);
    return index;
}

int TStrings::IndexOf(const AnsiString& value) const
{
    int n = GetCount();
    for (int i = 0; i < n; ++i)
        if (CompareStrings(Get(i), value) == 0)
            return i;
    return -1;
}

AnsiString TStrings::GetTextStr() const
{
    std::string text;
    int n = GetCount();
    for (int i = 0; i < n; ++i) {
        text += Get(i).str();
        text += "\r\n";
    }
    return AnsiString(text);
}

void TStrings::SetTextStr(const AnsiString& text)
{
    Clear();
    const char* p = text.c_str(); // a zero byte inside the text ends it
    // "a", CR LF, LF, "b" gives three lines: "a", an empty one and "b". Lines go in through the
    // virtual Add, so a sorted list orders them and applies its duplicate rule; if Add throws
    // midway, the lines already added stay.
    while (*p) {
        const char* start = p;
        while (*p && *p != '\r' && *p != '\n')
            ++p;
        Add(AnsiString(start, int(p - start)));
        if (*p == '\r')
            ++p;
        if (*p == '\n')
            ++p;
    }
}

int TStrings::CompareStrings(const AnsiString& a, const AnsiString& b) const
{
    return CompareFolded(a, b);
}

// ---------------------------------------------------------------------------------------------
// TStringList

void TStringList::CheckIndex(int index, int limit) const
{
    if (index < 0 || index >= limit)
        throw EStringListError(AnsiString().sprintf(listIndexError, index));
}

AnsiString TStringList::Get(int index) const
{
    CheckIndex(index, GetCount());
    return lines_[size_t(index)];
}

void TStringList::Put(int index, const AnsiString& value)
{
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index, GetCount());
    lines_[size_t(index)] = value;
}

void TStringList::Insert(int index, const AnsiString& value)
{
    if (sorted_)
        throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index, GetCount() + 1);
    lines_.insert(lines_.begin() + index, value);
}

void TStringList::Delete(int index)
{
    // Allowed on a sorted list as well, since removing a line cannot disturb the order of the
    // others.
    CheckIndex(index, GetCount());
    lines_.erase(lines_.begin() + index);
}

int TStringList::Add(const AnsiString& value)
{
    if (!sorted_) {
        lines_.push_back(value);
        return GetCount() - 1;
    }
    int index;
    if (Find(value, index)) {
        if (Duplicates == dupIgnore)
            return index;
        if (Duplicates == dupError)
            throw EStringListError("String list does not allow duplicates");
        // Accepted: after the equal lines already there, so that they stay in the order of arrival.
        while (index < GetCount() && CompareStrings(lines_[size_t(index)], value) == 0)
            ++index;
    }
    // Goes to the vector directly, because Insert refuses a sorted list. Without a match, index is
    // the place Find chose, which keeps the order.
    lines_.insert(lines_.begin() + index, value);
    return index;
}

int TStringList::IndexOf(const AnsiString& value) const
{
    if (!sorted_)
        return TStrings::IndexOf(value);
    int index;
    return Find(value, index) ? index : -1;
}

bool TStringList::Find(const AnsiString& value, int& index) const
{
    // The first of equal lines, so that IndexOf answers as the linear search would.
    int low = 0;
    int high = GetCount();
    while (low < high) {
        int mid = low + (high - low) / 2;
        if (CompareStrings(lines_[size_t(mid)], value) < 0)
            low = mid + 1;
        else
            high = mid;
    }
    // Searching "b" in a, b, b, c: mid 2 matches and lowers high to 2, mid 1 matches and lowers it
    // to 1, mid 0 is smaller and raises low to 1, the first "b". A match must not end the loop
    // early, or a later equal line could be returned.
    index = low;
    return low < GetCount() && CompareStrings(lines_[size_t(low)], value) == 0;
}

void TStringList::Sort()
{
    std::stable_sort(lines_.begin(), lines_.end(),
                     [this](const AnsiString& a, const AnsiString& b) { return CompareStrings(a, b) < 0; });
}

void TStringList::SetSorted(const bool& value)
{
    // Duplicates already in the list survive the sort; the Duplicates setting is consulted only by
    // Add. Switching Sorted off leaves the lines in their present order.
    if (value && !sorted_)
        Sort();
    sorted_ = value;
}

void TStringList::SetCaseSensitive(const bool& value)
{
    if (value == caseSensitive_)
        return;
    // The flag changes before sorting because CompareStrings reads it. Without the new sort, Find
    // would search an order made by the other comparison.
    caseSensitive_ = value;
    if (sorted_)
        Sort();
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const
{
    return caseSensitive_ ? CompareBytes(a, b) : CompareFolded(a, b);
}

// ---------------------------------------------------------------------------------------------
// Streams

int64_t TStream::GetSize()
{
    // The size is found by moving to the end, so the old position is saved first and restored
    // afterwards.
    int64_t position = Seek(0, soFromCurrent);
    int64_t size = Seek(0, soFromEnd);
    Seek(position, soFromBeginning);
    return size;
}

TMemoryStream::~TMemoryStream()
{
    std::free(data_);
}

void TMemoryStream::Reserve(int64_t needed)
{
    if (needed <= capacity_)
        return;
    // Grows by half again, so that a stream written a byte at a time is not copied at every byte.
    int64_t wanted = std::max<int64_t>({needed, capacity_ + capacity_ / 2, 256});
    // Growing by half is only a preference: when that amount is too large, or realloc refuses it
    // below, exactly the needed size is tried. A first write of 1 byte reserves 256; needing 257
    // then reserves 384.
    if (uint64_t(wanted) > SIZE_MAX / 2)
        wanted = needed;
    if (uint64_t(needed) > SIZE_MAX / 2)
        throw EStreamError("Out of memory while expanding memory stream");
    void* block = std::realloc(data_, size_t(wanted));
    if (!block && wanted > needed) {
        wanted = needed;
        block = std::realloc(data_, size_t(wanted));
    }
    // A failed realloc leaves the old block valid, and data_ still points to it, so the stream is
    // unchanged when this throws.
    if (!block)
        throw EStreamError("Out of memory while expanding memory stream");
    data_ = static_cast<char*>(block);
    capacity_ = wanted;
}

int TMemoryStream::Read(void* buffer, int count)
{
    if (count <= 0 || position_ < 0 || position_ >= size_)
        return 0;
    int64_t n = std::min<int64_t>(count, size_ - position_);
    std::memcpy(buffer, data_ + position_, size_t(n));
    position_ += n;
    return int(n);
}

int TMemoryStream::Write(const void* buffer, int count)
{
    if (count <= 0 || position_ < 0)
        return 0;
    int64_t end = 0;
    // Checked before anything is modified, so a position near the 64-bit limit cannot wrap to a
    // small end.
    if (__builtin_add_overflow(position_, int64_t(count), &end))
        throw EStreamError("Out of memory while expanding memory stream");
    if (end > size_) {
        Reserve(end);
        // With size 4 and position 10, writing 2 bytes clears bytes 4 to 9 and makes the size 12.
        // New room from realloc has undefined content, so the gap must be filled.
        if (position_ > size_)
            std::memset(data_ + size_, 0, size_t(position_ - size_));
        size_ = end;
    }
    std::memcpy(data_ + position_, buffer, size_t(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, uint16_t origin)
{
    int64_t from = 0;
    switch (origin) {
    case soFromBeginning:
        break;
    case soFromCurrent:
        from = position_;
        break;
    case soFromEnd:
        from = size_;
        break;
    default:
        return position_;
    }
    // The target is not limited to the data: it may be negative or past the end, and the size
    // stays the same. Read and Write deal with such positions themselves.
    int64_t target = 0;
    if (!__builtin_add_overflow(from, offset, &target))
        position_ = target;
    return position_;
}

void TMemoryStream::SetSize(const int64_t& size)
{
    int64_t n = std::max<int64_t>(size, 0);
    if (n > size_) {
        Reserve(n);
        // Shrinking keeps the block and its old bytes, so growing again must clear them even when
        // Reserve has nothing to do.
        std::memset(data_ + size_, 0, size_t(n - size_));
    }
    size_ = n;
    if (position_ > size_)
        position_ = size_;
}

void TMemoryStream::Clear()
{
    std::free(data_);
    // The null pointer and zero capacity let the next Reserve allocate afresh and keep the
    // destructor from freeing the block twice.
    data_ = nullptr;
    size_ = capacity_ = position_ = 0;
}
