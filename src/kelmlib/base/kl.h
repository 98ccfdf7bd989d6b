// kl: the library's own string. A growable array of single-byte characters that keeps its
// terminating zero inside the count (a text of L characters has count L + 1). The empty text has
// two forms: no buffer (count 0) and a buffer holding only the zero (count 1).
#pragma once

#include "kelmlib/base/Varray.h"

#include "classlib/core/AnsiString.h"

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

template <class T>
class FOBJLIST;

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
    kl& operator+=(const char* s)
    {
        // The common case, a piece that fits the buffer and is no part of it, is copied in place.
        const size_t n = std::strlen(s);
        if (count >= 2 && int64_t(count) + int64_t(n) <= capacity && (s < data || s >= data + capacity)) {
            std::memcpy(data + count - 1, s, n + 1);
            count += int32_t(n);
            Changed();
            return *this;
        }
        return AppendGrowing(s, n);
    }
    friend kl operator+(const kl& a, const kl& b);
    friend kl operator+(const char* a, const kl& b);

    // Sets the length; characters added are set to fill.
    kl& SetLength(int32_t n, char fill);
    void Printf(const char* format, ...) QLVN_PRINTF(2, 3);
    AnsiString ToAnsiString() const;

    // Removes characters, never the terminating zero.
    void Remove(int32_t index, int32_t n) override;

    // --- Search, quotes and editing (klsearch.cpp) ---
    // A position of -1 means CurPos. Returned pointers point into this buffer and stay valid until
    // the count changes.

    // First match at or after start; on success CurPos becomes its index. An empty pattern (also a
    // pattern kl without a buffer) matches at the start.
    char* Find(const char* pattern, int32_t start);
    char* Find(const kl& pattern, int32_t start);
    // Searching for 0 finds the terminating zero.
    char* FindChar(char c, int32_t start);
    // The first n characters of s (n = 0: all of s) stand at the position.
    bool IsAt(const char* s, int32_t position, int32_t n) const;
    // The position lies inside a quoted part. An opening quote and the outermost closing quote count
    // as inside; at or beyond the end: the text ends inside an unclosed quote.
    bool IsInQuotes(int32_t position) const;
    // Fills only the indexes that are -1 on entry (a null pointer asks for nothing): the nearest
    // quote character at or before the position (left) and at or after it (right).
    void GetQuoteBounds(int32_t* left, int32_t* right, int32_t position) const;
    kl SubString(int32_t start, int32_t n) const;
    kl Trim(const char* set, bool left, bool right) const;
    // Cuts at the first character of the set (left) and the last one (right); with the quote set it
    // strips one pair of outer quotes.
    kl GetBetween(const char* set, bool left, bool right) const;
    // Every non-overlapping occurrence of what, left to right; an empty by (with a buffer) deletes.
    kl ReplaceAll(const kl& what, const kl& by, bool skipQuoted) const;
    void ReplaceChar(char from, char to);
    // pairs holds (from, to) pairs; the first matching pair wins. reverse = 1 translates to -> from.
    void TranslateChars(const char* pairs, uint8_t reverse);
    // The same, only for characters inside quotes; the quote characters themselves stay.
    void TranslateCharsInQuotes(const char* pairs, uint8_t reverse);
    // Cursor moves; an out-of-range position means CurPos. They store the stop in CurPos.
    char* SkipChars(const char* set, int32_t position);
    char* NextWordEnd(const char* set, int32_t position);
    char* PrevWordStart(const char* set, int32_t position);
    // Each tab becomes spaces so that the character after it stands at the next multiple of width.
    void ExpandTabs(int32_t width);

    // --- Rule replacement and splitting (klsplit.cpp) ---
    // The splits append to the target (never cleared first); an empty piece has count 1. CurPos is
    // used as the scan position and restored.

    // One quoted part: the opening quote at start, length up to and including the closing quote.
    struct FRemoveStruct {
        int32_t start;
        int32_t length;
        int32_t quote;
    };
    // One occurrence found by ReplaceByRules; the pointers refer to the parsed rule texts.
    struct FReplaceStruct {
        int32_t position;
        kl* pattern;
        kl* replacement;

        // FOBJLIST::Sort orders occurrences by their place in the text.
        bool operator<(const FReplaceStruct& o) const { return position < o.position; }
    };

    // Separators inside quotes do not split; quotes stay in the pieces.
    void Split(FOBJLIST<kl>& list, char separator, bool keepEmpty);
    // No quote protection, no empty pieces.
    void SplitPlain(FOBJLIST<kl>& list, char separator);
    void SplitByStr(FOBJLIST<kl>& list, const char* separator, bool keepEmpty, bool skipQuoted);
    void SplitToArray(vArray<kl>& list, const char* separator, bool keepEmpty, bool skipQuoted);
    // One record per quoted part, in the order the parts close; unclosed parts last, innermost first.
    void FindQuotedParts(FOBJLIST<FRemoveStruct>& list) const;
    // rules: "'from'='to';..." applied in one pass over this text. removeConflicts drops the
    // occurrences that start inside a no shorter one; of occurrences that still overlap, the later
    // one is dropped.
    kl ReplaceByRules(const kl& rules, bool removeConflicts, bool skipQuoted) const;

private:
    // Nothing watches a text's changes: a call of the notification costs nothing.
    void Changed() final {}
    // Appends the n characters of s where they do not fit the buffer or lie in it.
    kl& AppendGrowing(const char* s, size_t n);
    // One occurrence to replace: length characters at position give way to textLength characters of
    // text.
    struct FReplacement {
        int32_t position;
        int32_t length;
        const char* text;
        int32_t textLength;
    };
    // The result of ReplaceAll and ReplaceByRules: this text with the occurrences (in text order,
    // none overlapping another) replaced, allocated once. Its size is worked out in 64 bits; one a
    // count cannot hold fails as an allocation does.
    kl Replaced(const std::vector<FReplacement>& occurrences) const;
    // Calls found(position) for each occurrence of the pattern (patternLength > 0 characters) in the
    // text before its first zero, left to right, each after the end of the one before. A search
    // bounded by the length measured once: strstr, as checked builds intercept it, measures the whole
    // rest of the text at every call.
    template <class Found>
    void ForEachOccurrence(const char* pattern, int32_t patternLength, Found found) const
    {
        if (!data)
            return;
        const std::string_view text(data, std::strlen(data)), what(pattern, size_t(patternLength));
        for (size_t p = text.find(what); p != std::string_view::npos; p = text.find(what, p + what.size()))
            found(int32_t(p));
    }
};

// A text moves to another slot by handing its buffer over (the slots exchange buffers); CurPos stays
// with the slot, as it does with assignment.
template <>
struct vElementMover<kl> {
    static void Move(kl& from, kl& to) noexcept
    {
        std::swap(from.data, to.data);
        std::swap(from.count, to.count);
        std::swap(from.capacity, to.capacity);
    }
};

// Characters the quote scans of this thread have looked at, so that tests can see the work of the
// quote-aware operations grow in step with the text.
uint64_t klQuoteScanWork();

// IsInQuotes for positions asked in increasing order, in one pass over the text: the quote state of
// the part passed is carried on instead of being counted again from the start at every position. A
// position before one asked earlier starts the count afresh.
class klQuoteScan {
public:
    explicit klQuoteScan(const kl& s) : s_(s) {}
    bool InQuotes(int32_t position);

private:
    const kl& s_;
    int32_t next_ = 0;     // the characters before it are counted in level_ and stack_
    uint8_t level_ = 0xFF; // no quote open; 255 open levels at most, then counting starts afresh
    char stack_[256];
};

// The quote characters of every quote-aware text operation (double and single quote by default).
extern const char* _quotesSymbols;

// Case-insensitive search of pattern in text (the run time's lower-casing); null when not found.
const char* strstrIC(const char* text, const kl& pattern);
// Flips the bool and returns the same pointer.
bool* InvertBool(bool* b);

// A literal where an AnsiString is expected.
AnsiString L(const char* s);
