// The library's growable arrays: vObject (the root), vSimpleArray (buffer, count, capacity, grow
// step, flags) and vArray (with a clearing value for new elements).
//
// Every change of storage goes through virtual operations so that derived containers (the indexed
// array, the string class) can step in. Bounds errors raise the bare message text.
#pragma once

#include "Optimum.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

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
    void SetSize(int32_t n);
    void InitRange(int32_t from, int32_t n, const T* fill);
    void Assign(const vSimpleArray<T>* other);
    vSimpleArray& operator=(const vSimpleArray<T>& other);
    T& operator[](int32_t index);

    void Add(const T& value)
    {
        if (count >= capacity) {
            // The value may live in the buffer that is about to move.
            if (&value >= data && &value < data + capacity) {
                T copy(value);
                Reallocate(count + (growStep ? growStep : 1));
                data[count++] = copy;
                return;
            }
            Reallocate(count + (growStep ? growStep : 1));
        }
        data[count++] = value;
    }

protected:
    // Byte copies are only sound for types without their own copy semantics; for the others the
    // element's assignment is used whatever the flag says.
    bool Elementwise() const { return (flags & copyElementwise) || !std::is_trivially_copyable_v<T>; }
    static void CopyElements(const T* from, T* to, int32_t n, bool elementwise);
    void ReleaseBuffer();
};

template <class T>
void vSimpleArray<T>::CopyElements(const T* from, T* to, int32_t n, bool elementwise)
{
    if (n <= 0)
        return;
    if constexpr (std::is_trivially_copyable_v<T>) {
        if (!elementwise) {
            VCopyMemFromTo(from, to, unsigned(n) * sizeof(T));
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
    int32_t old = count;
    Reallocate(n);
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
        CopyElements(data, fresh, keep, Elementwise());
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
    if (from < 0) {
        n += from;
        from = 0;
    }
    if (int64_t(from) + n > count || n < 0)
        n = count - from;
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
            VZeroMem(data + from, unsigned(n) * sizeof(T));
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
        if (int64_t(old) + n <= capacity)
            count = old + n;
        else {
            SetSize(old + n);
            count = old + n;
        }
    }
    if (pos >= old) {
        if (flags & initNewElements)
            InitRange(old, n, nullptr);
        return;
    }
    if (Elementwise()) {
        for (int32_t i = old - 1; i >= pos; --i)
            data[i + n] = data[i];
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
    if (pos < 0) {
        n += pos;
        pos = 0;
    }
    if (int64_t(pos) + n > count || n < 0)
        n = count - pos;
    if (Elementwise()) {
        for (int32_t i = pos + n; i < count; ++i)
            data[i - n] = data[i];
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
    SetSize(index + 1);
    count = index + 1;
    return data[index];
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
