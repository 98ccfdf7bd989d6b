// The class library's string lists and streams: TStrings (the interface every list of lines
// offers), TStringList (the list that holds its lines itself), TStream and TMemoryStream.
//
// Properties are written as in the class library (list->Count, list->Strings[i], list->Text = ...,
// stream->Position = 0): small members that read and write through the owner's accessors. The
// owners are not copyable, as in the class library.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Exception.h"

#include <cstdint>
#include <type_traits>
#include <vector>

// A property: reads through Get, writes through Set (a read-only property has no Set).
template <class Owner, class T, auto Get, auto Set = nullptr>
class TProperty {
public:
    explicit TProperty(Owner* owner) : owner_(owner) {}
    TProperty(const TProperty&) = delete;

    operator T() const { return (owner_->*Get)(); }
    TProperty& operator=(const T& value) requires(!std::is_null_pointer_v<decltype(Set)>)
    {
        (owner_->*Set)(value);
        return *this;
    }
    TProperty& operator=(const TProperty& other) requires(!std::is_null_pointer_v<decltype(Set)>)
    {
        return *this = T(other);
    }

private:
    Owner* owner_;
};

class TStrings;

// One line of a list as its Strings[i] gives it: a copy of the line, so that every reading of an
// AnsiString works on it, whose assignment writes the line back into the list.
class TStringsItem : public AnsiString {
public:
    TStringsItem(TStrings* owner, int index);
    TStringsItem& operator=(const AnsiString& value);
    TStringsItem& operator=(const char* value) { return *this = AnsiString(value); }
    TStringsItem& operator=(const TStringsItem& other) { return *this = AnsiString(other); }
    TStringsItem& operator+=(const AnsiString& value) { return *this = AnsiString(*this) + value; }
    // Changes in place would touch only the copy.
    char operator[](int index) const { return AnsiString::operator[](index); }

private:
    TStrings* owner_;
    int index_;
};

class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    virtual ~TStrings() = default;

    class TStringsIndexer {
    public:
        explicit TStringsIndexer(TStrings* owner) : owner_(owner) {}
        TStringsIndexer(const TStringsIndexer&) = delete;
        TStringsItem operator[](int index) const { return TStringsItem(owner_, index); }

    private:
        TStrings* owner_;
    };

    // An index outside 0..Count-1 raises EStringListError.
    virtual AnsiString Get(int index) const = 0;
    virtual void Put(int index, const AnsiString& value) = 0;
    virtual int GetCount() const = 0;
    // index may be Count (append).
    virtual void Insert(int index, const AnsiString& value) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // Appends; answers the line's index.
    virtual int Add(const AnsiString& value);
    // The index of the first line equal to the text (letters of either case, as CompareStrings
    // decides), or -1.
    virtual int IndexOf(const AnsiString& value) const;
    // Every line followed by CR LF.
    virtual AnsiString GetTextStr() const;
    // Replaces the lines by those of the text, which ends at CR, LF or CR LF; a line end at the end of
    // the text adds no empty line; a zero byte ends the text.
    virtual void SetTextStr(const AnsiString& text);

    TProperty<TStrings, int, &TStrings::GetCount> Count{this};
    TStringsIndexer Strings{this};
    TProperty<TStrings, AnsiString, &TStrings::GetTextStr, &TStrings::SetTextStr> Text{this};

protected:
    // Byte comparison after folding the case of Latin and Cyrillic letters of the library's code
    // page; negative, zero or positive.
    virtual int CompareStrings(const AnsiString& a, const AnsiString& b) const;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override = default;

    AnsiString Get(int index) const override;
    // Raises EStringListError on a sorted list, whose order the new value could break.
    void Put(int index, const AnsiString& value) override;
    int GetCount() const override { return int(lines_.size()); }
    // Raises EStringListError on a sorted list: there the place is the list's to choose (Add).
    void Insert(int index, const AnsiString& value) override;
    void Delete(int index) override;
    void Clear() override { lines_.clear(); }

    // On a sorted list the line goes to its place: a duplicate is then ignored (answering the index
    // of the line already there), accepted, or refused with EStringListError, as Duplicates says.
    int Add(const AnsiString& value) override;
    int IndexOf(const AnsiString& value) const override;
    // Binary search of a sorted list: true when found; index receives the line's index, or the
    // place where the text would be inserted. On an unsorted list the answer is meaningless.
    virtual bool Find(const AnsiString& value, int& index) const;
    // Sorts by CompareStrings; lines that compare equal keep their order.
    virtual void Sort();

    bool GetSorted() const { return sorted_; }
    void SetSorted(const bool& value);
    bool GetCaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(const bool& value);

    // Setting Sorted sorts the list; a sorted list keeps itself in order from then on.
    TProperty<TStringList, bool, &TStringList::GetSorted, &TStringList::SetSorted> Sorted{this};
    TDuplicates Duplicates = dupIgnore;
    // False by default: comparisons and searches ignore the case of letters.
    TProperty<TStringList, bool, &TStringList::GetCaseSensitive, &TStringList::SetCaseSensitive>
        CaseSensitive{this};

protected:
    int CompareStrings(const AnsiString& a, const AnsiString& b) const override;

private:
    std::vector<AnsiString> lines_;
    bool sorted_ = false;
    bool caseSensitive_ = false;

    void CheckIndex(int index, int limit) const;
};

// Origins of Seek.
enum : uint16_t { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Bytes moved.
    virtual int Read(void* buffer, int count) = 0;
    virtual int Write(const void* buffer, int count) = 0;
    // The new position. An unknown origin leaves the position as it is.
    virtual int64_t Seek(int64_t offset, uint16_t origin) = 0;

    int64_t GetPosition() { return Seek(0, soFromCurrent); }
    void SetPosition(const int64_t& position) { Seek(position, soFromBeginning); }
    virtual int64_t GetSize();
    virtual void SetSize(const int64_t&) {}

    TProperty<TStream, int64_t, &TStream::GetPosition, &TStream::SetPosition> Position{this};
    TProperty<TStream, int64_t, &TStream::GetSize, &TStream::SetSize> Size{this};
};

// A stream in one block of memory. The position may stand past the end; a write there first fills
// the gap with zero bytes, and so does a growing SetSize. Memory that cannot be had raises
// EStreamError and leaves the stream as it was.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;

    // From the position: no more than what lies between it and the end; nothing from a position
    // outside the data.
    int Read(void* buffer, int count) override;
    // At the position, growing the stream as needed; nothing at a negative position. A stream that
    // would reach past what 64 bits or the memory can hold raises EStreamError, unchanged.
    int Write(const void* buffer, int count) override;
    // A position that 64 bits cannot hold is refused: the position stays where it was.
    int64_t Seek(int64_t offset, uint16_t origin) override;
    int64_t GetSize() override { return size_; }
    // A position past the new end moves to the end.
    void SetSize(const int64_t& size) override;
    // Empty, at position 0, memory released.
    void Clear();

    void* GetMemory() const { return data_; }
    // The block itself (null while the stream has never held anything); valid until the next change
    // of size.
    TProperty<TMemoryStream, void*, &TMemoryStream::GetMemory> Memory{this};

private:
    char* data_ = nullptr;
    int64_t size_ = 0;
    int64_t capacity_ = 0;
    int64_t position_ = 0;

    void Reserve(int64_t needed);
};
