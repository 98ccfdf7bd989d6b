// The library's growable arrays: vObject (the root), vSimpleArray (buffer, count, capacity, grow
// step, flags) and vArray (with a clearing value for new elements).
//
// Every change of storage goes through virtual operations so that derived containers (the indexed
// array, the string class) can step in. Bounds errors raise the bare message text.
#pragma once

#include "kelmlib/base/Optimum.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

class AnsiString;
class xFile;

// The byte writers behind the arrays' file output; they live with the file classes (Dfile.cpp) so
// that this header needs none of them. Both answer whether every byte was written.
bool ArrayWriteBytes(xFile& file, const void* bytes, int32_t n);
// The file is left holding exactly these bytes.
bool ArraySaveBytes(const AnsiString& fileName, const void* bytes, int32_t n);

// A count worked out in 64 bits (from sizes that outside input decides) as the 32-bit fields hold
// it: a count they cannot hold fails as a failed allocation does, never wraps.
inline int32_t VCheckedCount(int64_t n)
{
    if (n > INT32_MAX)
        throw std::bad_alloc();
    return int32_t(n);
}

class vObject {
public:
    virtual ~vObject() {}
};

// Behaviour bits of vSimpleArray::flags.
enum : uint8_t {
    copyElementwise = 0x01,       // copies use the element type's assignment
    growOnAccess = 0x02,          // operator[] grows; Insert accepts positions at or past the end
    initNewElements = 0x04,       // SetSize and Insert initialise what they add
    stepFollowsCapacity = 0x08,   // Reallocate sets growStep to half the new capacity
    clearingValueAttached = 0x10, // the clearing value belongs to the caller
};

// Position that means "the end" in the insert operations.
constexpr int32_t vArrayEnd = 0x7FFFFFFF;

// How an element goes to another slot when its old slot is not read again (reallocation, shifts):
// by assignment. A type whose value is a buffer it owns specializes this to hand the buffer over
// instead of copying it (kl does, in kl.h); the slot left behind then holds what the target held.
template <class T>
struct vElementMover {
    static void Move(T& from, T& to) { to = from; }
};

template <class T>
class vSimpleArray : public vObject {
public:
    T* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    uint16_t growStep = 6;
    uint8_t flags = growOnAccess | stepFollowsCapacity;

    vSimpleArray() {}
    vSimpleArray(const vSimpleArray&) = delete;
    ~vSimpleArray() override { SetSize(0); }

    virtual bool IsClearingValueSet() const { return false; }
    virtual void Changed() {}
    virtual void FreeClearingValue() {}
    virtual void SetClearingValue(T*) { throw "SetClearingValue is abstract"; }
    virtual void SetClearingValueCopy(const T&) {}
    virtual void SetClearingValueCopy2(const T&) {}
    virtual T* GetClearingValue() const { return data; }
    virtual void Insert(int32_t pos, int32_t n);
    virtual void Remove(int32_t pos, int32_t n);
    virtual void Allocate(int32_t n);
    virtual void Reallocate(int32_t n);

    void Resize(int32_t n, const T* fill = nullptr);
    // Exactly n elements in a buffer of exactly n.
    void SetSize(int32_t n);
    // Room for at least n elements; the count stays. A buffer that has to grow grows by the grow
    // step and by at least half the count it holds, so that a run of appends costs amortised
    // constant time at any size. An n beyond a 32-bit count fails as an allocation does.
    void Reserve(int64_t n)
    {
        if (n > capacity)
            Reallocate(GrownCapacity(n));
    }
    void InitRange(int32_t from, int32_t n, const T* fill);
    void Assign(const vSimpleArray<T>* other);
    vSimpleArray& operator=(const vSimpleArray<T>& other);
    T& operator[](int32_t index);

    // Range copies. A count of -1 means "all"; ranges are clamped to the elements present.
    // dest becomes elements [from, from + n) of this array, nothing else.
    void CopyRangeTo(vSimpleArray& dest, int32_t from, int32_t n) const;
    // Source elements [sourceStart, sourceStart + n) replace the elements from pos on; keepZero keeps
    // the last element a terminating zero. With growOnAccess the array grows to take the block.
    void OverwriteFrom(int32_t pos, const vSimpleArray& source, bool keepZero, int32_t n = -1,
                       int32_t sourceStart = 0);
    // Inserts source elements before pos (vArrayEnd: at the end). False when the block cannot be
    // inserted (without growOnAccess: a block that would reach the end); the array is then unchanged.
    bool InsertFrom(int32_t pos, const vSimpleArray& source, int32_t n = -1, int32_t sourceStart = 0);

    // File output of character arrays: true when every character asked for was written.
    bool WriteTo(xFile& file, int32_t from, int32_t n = -1) const requires std::is_same_v<T, char>;
    // Writes from the file's start and leaves a file of exactly the written length.
    bool SaveToFile(const AnsiString& fileName, int32_t from,
                    int32_t n = -1) const requires std::is_same_v<T, char>;

    // Searches. For a kl the terminating zero is one of the elements.
    bool Contains(const T& value) const;
    // Visits start, start + step, ... inside [0, count); the first equal element's index, or -1.
    int32_t FindFrom(const T& value, int32_t start, int32_t step) const;
    int32_t IndexOf(const T& value) const;

    // Whole-array copy of the elements only: clearing value, flags and step stay.
    void CopyFrom(const vSimpleArray& other);
    // Same count and equal elements. (A kl compares as text, through its own operators.)
    bool operator==(const vSimpleArray& other) const requires(!std::is_same_v<T, char>);

    void Add(const T& value)
    {
        if (count >= capacity) {
            // The value may live in the buffer that is about to move.
            if (&value >= data && &value < data + capacity) {
                T copy(value);
                Reserve(int64_t(count) + 1);
                data[count++] = copy;
                return;
            }
            Reserve(int64_t(count) + 1);
        }
        data[count++] = value;
    }

protected:
    // The capacity a buffer that must hold n elements grows to: the count plus the larger of the
    // grow step and half the count, or n when that is more. The 16-bit step alone would make the
    // growth linear past 2^17 elements.
    int32_t GrownCapacity(int64_t n) const
    {
        int64_t step = growStep ? growStep : 1;
        if (count / 2 > step)
            step = count / 2;
        int64_t grown = int64_t(count) + step;
        if (grown > INT32_MAX)
            grown = INT32_MAX;
        return VCheckedCount(n > grown ? n : grown);
    }
    // The count becomes n in a buffer of newCapacity (at least n); new elements are initialised
    // when the flags ask for it.
    void GrowTo(int32_t n, int32_t newCapacity);
    // Byte copies are only sound for types without their own copy semantics; for the others the
    // element's assignment is used whatever the flag says.
    bool Elementwise() const { return (flags & copyElementwise) || !std::is_trivially_copyable_v<T>; }
    static void CopyElements(const T* from, T* to, int32_t n, bool elementwise);
    void ReleaseBuffer();
    // Clamps [from, from + n) (n < 0: all from there on) to the elements present; the count left.
    int32_t ClampRange(int32_t& from, int32_t n) const;
    // Clamps a block of source elements [sourceStart, sourceStart + n) bound for pos: the part before
    // position 0 and the part the source does not hold are dropped. The count left.
    static int32_t ClampBlock(int32_t& pos, const vSimpleArray& source, int32_t n, int32_t& sourceStart);
    // A copy to work from when an array is its own source.
    void Snapshot(vSimpleArray& copy) const
    {
        copy.flags = flags;
        copy.Assign(this);
    }
};

template <class T>
void vSimpleArray<T>::CopyElements(const T* from, T* to, int32_t n, bool elementwise)
{
    if (n <= 0)
        return;
    if constexpr (std::is_trivially_copyable_v<T>) {
        if (!elementwise) {
            // size_t, not the 32-bit byte count of VCopyMemFromTo: a large array of wide elements
            // holds more than 4 GB.
            std::memcpy(static_cast<void*>(to), from, size_t(n) * sizeof(T));
            return;
        }
    }
    for (int32_t i = 0; i < n; ++i)
        to[i] = from[i];
}

template <class T>
void vSimpleArray<T>::ReleaseBuffer()
{
    T* old = data;
    data = nullptr;
    count = 0;
    capacity = 0;
    delete[] old;
}

template <class T>
void vSimpleArray<T>::SetSize(int32_t n)
{
    if (n <= 0) {
        ReleaseBuffer();
        return;
    }
    if (n == count)
        return;
    GrowTo(n, n);
}

template <class T>
void vSimpleArray<T>::GrowTo(int32_t n, int32_t newCapacity)
{
    int32_t old = count;
    Reallocate(newCapacity);
    count = n;
    if (flags & initNewElements)
        InitRange(old, n - old, nullptr);
    Changed();
}

template <class T>
void vSimpleArray<T>::Reallocate(int32_t n)
{
    if (n <= 0) {
        ReleaseBuffer();
        return;
    }
    T* fresh = new T[size_t(n)]; // before anything changes: a failure leaves the array as it was
    if (data) {
        int32_t keep = count < n ? count : n;
        if (Elementwise()) {
            for (int32_t i = 0; i < keep; ++i)
                vElementMover<T>::Move(data[i], fresh[i]);
        } else {
            CopyElements(data, fresh, keep, false);
        }
        count = keep;
        delete[] data;
    }
    data = fresh;
    capacity = n;
    if (flags & stepFollowsCapacity) {
        // Half the capacity, saturated to the 16-bit field so that growth stays geometric.
        int32_t half = n / 2;
        growStep = uint16_t(half > 0xFFFF ? 0xFFFF : half < 1 ? 1 : half);
    }
    Changed();
}

template <class T>
void vSimpleArray<T>::Allocate(int32_t n)
{
    T* fresh = new T[size_t(n > 0 ? n : 0)];
    delete[] data; // nothing calls this on an array with a buffer; never abandon one
    data = fresh;
    capacity = n > 0 ? n : 0;
}

template <class T>
void vSimpleArray<T>::InitRange(int32_t from, int32_t n, const T* fill)
{
    if (n <= 0)
        return;
    n = ClampRange(from, n);
    if (n <= 0)
        return;
    if (fill) {
        for (int32_t i = from; i < from + n; ++i)
            data[i] = *fill;
    } else if (IsClearingValueSet()) {
        for (int32_t i = from; i < from + n; ++i)
            data[i] = *GetClearingValue();
    } else if (!(flags & copyElementwise)) {
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memset(static_cast<void*>(data + from), 0, size_t(n) * sizeof(T));
    }
}

template <class T>
void vSimpleArray<T>::Resize(int32_t n, const T* fill)
{
    ReleaseBuffer();
    SetSize(n);
    if (fill && n > 0)
        for (int32_t i = 0; i < count; ++i)
            data[i] = *fill;
}

template <class T>
void vSimpleArray<T>::Insert(int32_t pos, int32_t n)
{
    if (n < 0)
        return;
    if (pos < 0)
        pos = 0;
    bool atEnd = pos == vArrayEnd && n >= 1;
    if (!(flags & growOnAccess) && !atEnd && int64_t(pos) + n >= count)
        return;
    int32_t old = count;
    if (n >= 1) {
        const int32_t grown = VCheckedCount(int64_t(old) + n);
        // An append grows the buffer as Add does; a gap opened inside the array is sized exactly.
        if (grown > capacity)
            GrowTo(grown, pos >= old ? GrownCapacity(grown) : grown);
        count = grown;
    }
    if (pos >= old) {
        if (flags & initNewElements)
            InitRange(old, n, nullptr);
        return;
    }
    if (Elementwise()) {
        for (int32_t i = old - 1; i >= pos; --i)
            vElementMover<T>::Move(data[i], data[i + n]);
        // The opened gap keeps what stood there, as a copy.
        const int32_t gapEnd = int32_t(std::min<int64_t>(int64_t(pos) + n, old));
        for (int32_t i = pos; i < gapEnd; ++i)
            data[i] = data[i + n];
    } else if (n > 0) {
        std::memmove(static_cast<void*>(data + pos + n), data + pos, size_t(old - pos) * sizeof(T));
    }
    if (flags & initNewElements)
        InitRange(pos, n, nullptr);
    Changed();
}

template <class T>
void vSimpleArray<T>::Remove(int32_t pos, int32_t n)
{
    if (pos >= count)
        return;
    // A block wholly before the start is empty; a negative count is the rest.
    n = ClampRange(pos, n);
    if (n < 0)
        return;
    if (Elementwise()) {
        for (int32_t i = pos + n; i < count; ++i)
            vElementMover<T>::Move(data[i], data[i - n]);
    } else if (n > 0) {
        std::memmove(static_cast<void*>(data + pos), data + pos + n, size_t(count - pos - n) * sizeof(T));
    }
    count -= n;
    Changed();
}

template <class T>
void vSimpleArray<T>::Assign(const vSimpleArray<T>* other)
{
    if (!other) {
        SetSize(0);
        return;
    }
    if (other == this)
        return;
    if (other->IsClearingValueSet())
        SetClearingValueCopy(*other->GetClearingValue());
    else
        FreeClearingValue();
    Resize(other->count);
    CopyElements(other->data, data, other->count, Elementwise() || (other->flags & copyElementwise));
    Changed();
}

template <class T>
vSimpleArray<T>& vSimpleArray<T>::operator=(const vSimpleArray<T>& other)
{
    if (&other == this)
        return *this;
    if (other.count != 0 && other.count <= count && int64_t(count) < int64_t(other.count) + growStep) {
        count = other.count;
        CopyElements(other.data, data, other.count, Elementwise());
        return *this;
    }
    Assign(&other);
    return *this;
}

template <class T>
T& vSimpleArray<T>::operator[](int32_t index)
{
    if (index < 0)
        throw "Index out of range";
    if (index < count)
        return data[index];
    if (index < capacity) {
        count = index + 1;
        return data[index];
    }
    if (!(flags & growOnAccess) || index == vArrayEnd)
        throw "Index out of range";
    GrowTo(index + 1, GrownCapacity(int64_t(index) + 1));
    return data[index];
}

template <class T>
int32_t vSimpleArray<T>::ClampRange(int32_t& from, int32_t n) const
{
    bool all = n < 0;
    if (from < 0) {
        if (!all)
            n += from; // a range wholly before the start is empty, not "the rest"
        from = 0;
    }
    if (all || int64_t(from) + n > count)
        n = count - from;
    return n;
}

template <class T>
int32_t vSimpleArray<T>::ClampBlock(int32_t& pos, const vSimpleArray& source, int32_t n, int32_t& sourceStart)
{
    bool all = n < 0;
    // In 64 bits: the starts and the count may each be anywhere in the 32-bit range.
    int64_t count = all ? source.count : n, start = sourceStart;
    if (start < 0) {
        count += start;
        start = 0;
    }
    if (pos < 0) {
        start -= pos;
        count += pos;
        pos = 0;
    }
    if (all || start + count > source.count)
        count = source.count - start; // never read outside the source
    if (count < 0)
        return -1;
    sourceStart = int32_t(start); // at most source.count now
    return int32_t(count);
}

template <class T>
void vSimpleArray<T>::CopyRangeTo(vSimpleArray& dest, int32_t from, int32_t n) const
{
    if (&dest == this) {
        vSimpleArray<T> part;
        part.flags = flags;
        CopyRangeTo(part, from, n);
        dest.Resize(part.count);
        CopyElements(part.data, dest.data, part.count, dest.Elementwise());
        return;
    }
    dest.ReleaseBuffer();
    if (from >= count)
        return;
    n = ClampRange(from, n);
    if (n <= 0)
        return;
    dest.Resize(n);
    CopyElements(data + from, dest.data, n, Elementwise() || (dest.flags & copyElementwise));
}

template <class T>
void vSimpleArray<T>::OverwriteFrom(int32_t pos, const vSimpleArray& source, bool keepZero, int32_t n,
                                    int32_t sourceStart)
{
    if (&source == this) { // the block would move under its own feet
        vSimpleArray<T> copy;
        Snapshot(copy);
        OverwriteFrom(pos, copy, keepZero, n, sourceStart);
        return;
    }
    int32_t limit = keepZero ? count - 1 : count;
    bool grow = flags & growOnAccess;
    if (!grow && pos >= limit)
        return;
    n = ClampBlock(pos, source, n, sourceStart);
    if (n <= 0)
        return;
    if (!grow) {
        if (int64_t(pos) + n > count)
            n = count - pos;
    } else if (int64_t(pos) + n > limit && int64_t(pos) + n >= count) {
        // Room for the block and one element after it (a string's terminating zero).
        if (int64_t(pos) + n + 1 > vArrayEnd)
            return;
        if (pos + n < capacity)
            count = pos + n + 1;
        else
            GrowTo(pos + n + 1, GrownCapacity(int64_t(pos) + n + 1));
    }
    CopyElements(source.data + sourceStart, data + pos, n, Elementwise() || (source.flags & copyElementwise));
    if (keepZero && count > 0)
        data[count - 1] = T();
    Changed();
}

template <class T>
bool vSimpleArray<T>::InsertFrom(int32_t pos, const vSimpleArray& source, int32_t n, int32_t sourceStart)
{
    if (&source == this) {
        vSimpleArray<T> copy;
        Snapshot(copy);
        return InsertFrom(pos, copy, n, sourceStart);
    }
    bool grow = flags & growOnAccess;
    if (!grow && pos >= count)
        return false;
    if (pos == vArrayEnd || pos > count)
        pos = count; // an insert at or past the end appends
    n = ClampBlock(pos, source, n, sourceStart);
    if (n < 0)
        return false;
    if (n == 0)
        return true;
    if (!grow && int64_t(pos) + n >= count)
        return false; // Insert would refuse it: say so instead of overwriting the last elements
    if (int64_t(count) + n > vArrayEnd)
        return false;
    int32_t before = count;
    Insert(pos, n);
    if (count != before + n)
        return false;
    CopyElements(source.data + sourceStart, data + pos, n, Elementwise() || (source.flags & copyElementwise));
    Changed();
    return true;
}

template <class T>
bool vSimpleArray<T>::WriteTo(xFile& file, int32_t from, int32_t n) const requires std::is_same_v<T, char>
{
    n = ClampRange(from, n);
    if (n <= 0)
        return true; // nothing asked for, nothing failed
    return ArrayWriteBytes(file, data + from, n);
}

template <class T>
bool vSimpleArray<T>::SaveToFile(const AnsiString& fileName, int32_t from,
                                 int32_t n) const requires std::is_same_v<T, char>
{
    n = ClampRange(from, n);
    if (n < 0)
        n = 0;
    return ArraySaveBytes(fileName, n ? data + from : nullptr, n);
}

template <class T>
bool vSimpleArray<T>::Contains(const T& value) const
{
    return IndexOf(value) >= 0;
}

template <class T>
int32_t vSimpleArray<T>::FindFrom(const T& value, int32_t start, int32_t step) const
{
    for (int64_t i = start; i >= 0 && i < count; i += step) {
        if (data[i] == value)
            return int32_t(i);
        if (step == 0)
            break;
    }
    return -1;
}

template <class T>
int32_t vSimpleArray<T>::IndexOf(const T& value) const
{
    for (int32_t i = 0; i < count; ++i)
        if (data[i] == value)
            return i;
    return -1;
}

template <class T>
void vSimpleArray<T>::CopyFrom(const vSimpleArray& other)
{
    if (&other == this)
        return;
    Resize(other.count);
    CopyElements(other.data, data, other.count, true);
    Changed();
}

template <class T>
bool vSimpleArray<T>::operator==(const vSimpleArray& other) const requires(!std::is_same_v<T, char>)
{
    if (count != other.count)
        return false;
    if (count == 0)
        return true;
    if constexpr (std::is_trivially_copyable_v<T>) {
        if (!Elementwise() && !(other.flags & copyElementwise))
            return std::memcmp(data, other.data, size_t(count) * sizeof(T)) == 0;
    }
    for (int32_t i = 0; i < count; ++i)
        if (!(data[i] == other.data[i]))
            return false;
    return true;
}

template <class T>
class vArray : public vSimpleArray<T> {
    using Base = vSimpleArray<T>;

public:
    uint8_t tagByte = 0;
    int32_t tagIndex = -1;
    T* clearingValue = nullptr;
    int32_t sortOrder = 0;

    vArray() {}
    vArray(const vArray&) = delete;
    ~vArray() override { FreeClearingValue(); }
    // A full copy, clearing value included; never a shared pointer.
    vArray& operator=(const vArray& other)
    {
        AssignArray(&other);
        return *this;
    }

    bool IsClearingValueSet() const override { return clearingValue != nullptr; }

    void FreeClearingValue() override
    {
        if (clearingValue && !(this->flags & clearingValueAttached)) {
            delete clearingValue;
            clearingValue = nullptr;
        }
    }

    void SetClearingValue(T* value) override
    {
        FreeClearingValue();
        this->flags |= clearingValueAttached | initNewElements;
        clearingValue = value;
    }

    void SetClearingValueCopy(const T& value) override
    {
        // Copy first: the value may be the clearing value about to be released.
        T* copy = new T();
        *copy = value;
        FreeClearingValue();
        this->flags = uint8_t((this->flags & ~clearingValueAttached) | initNewElements);
        clearingValue = copy;
    }

    void SetClearingValueCopy2(const T& value) override { SetClearingValueCopy(value); }

    T* GetClearingValue() const override { return clearingValue; }

    virtual void AssignArray(const vArray* other)
    {
        this->Assign(other);
        if (other && other != this) {
            tagByte = other->tagByte;
            tagIndex = other->tagIndex;
            sortOrder = other->sortOrder;
        }
    }
};
