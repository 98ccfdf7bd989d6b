// Small value types passed around by the engines: the rectangle vRect, the point vPoint, the bit set
// vSet over an enumeration, and the range tests IsBetween and IsBetweenAny.
//
// None of them allocates or throws, none has virtual functions, and all three are trivially
// copyable, so arrays of them are moved as raw memory.
#pragma once

#include "kelmlib/base/Optimum.h"

#include <cstdint>
#include <type_traits>

// Four coordinates; bounds are inclusive. A stored rectangle need not be normalised (selections
// are kept as they were dragged), so whoever needs left <= right and top <= bottom normalises a copy.
template <class T>
struct vRect {
    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;

    void NormalizeTo(vRect& destination) const
    {
        // Read everything first: the destination may be this rectangle.
        T l = left, t = top, r = right, b = bottom;
        destination.left = l < r ? l : r;
        destination.right = l < r ? r : l;
        destination.top = t < b ? t : b;
        destination.bottom = t < b ? b : t;
    }

    vRect Normalized() const
    {
        vRect r;
        NormalizeTo(r);
        return r;
    }

    // On a normalised rectangle: the point lies inside, edges included.
    bool Contains(const T& x, const T& y) const { return left <= x && x <= right && top <= y && y <= bottom; }

    friend bool operator==(const vRect& a, const vRect& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    // Only left takes part: the order in which indexed arrays of rectangles are sorted.
    friend bool operator<(const vRect& a, const vRect& b) { return a.left < b.left; }
    friend bool operator>(const vRect& a, const vRect& b) { return a.left > b.left; }
};

template <class T>
struct vPoint {
    T x = 0;
    T y = 0;
};

// The set of the values lo..hi of the enumeration E: one bit per value, in (hi / 8 - lo / 8 + 1)
// bytes and nothing else. Value e is bit e % 8 of byte e / 8 - lo / 8. Values outside lo..hi are
// never members; including or excluding them does nothing.
template <class E, uint8_t lo, uint8_t hi>
class vSet {
    static_assert(lo <= hi, "the lower bound of a set lies above its upper bound");

public:
    static constexpr unsigned byteCount = hi / 8 - lo / 8 + 1;

    uint8_t bits[byteCount];

    vSet() { VTinyFill(bits, byteCount, 0); }
    // The assignment stays the implicit one: a byte-for-byte copy, which keeps the set trivially
    // copyable.

    vSet& Include(E e)
    {
        if (InRange(e))
            bits[Byte(e)] |= uint8_t(1u << (unsigned(e) % 8));
        return *this;
    }

    vSet& Exclude(E e)
    {
        if (InRange(e))
            bits[Byte(e)] &= uint8_t(~(1u << (unsigned(e) % 8)));
        return *this;
    }

    bool Contains(E e) const { return InRange(e) && (bits[Byte(e)] >> (unsigned(e) % 8) & 1); }

    bool IsEmpty() const
    {
        for (unsigned i = 0; i < byteCount; ++i)
            if (bits[i])
                return false;
        return true;
    }

private:
    static bool InRange(E e)
    {
        auto v = static_cast<long long>(static_cast<std::underlying_type_t<E>>(e));
        return v >= lo && v <= hi;
    }
    static unsigned Byte(E e) { return unsigned(e) / 8 - lo / 8; }
};

// low <= value <= high in T's own signedness (char counts codes from 128 up as negative). The bounds
// are taken in this order only: with low above high nothing lies between.
template <class T>
bool IsBetween(const T& value, const std::type_identity_t<T>& low, const std::type_identity_t<T>& high)
{
    return low <= value && value <= high;
}

// value lies between a and b, in whichever order they come; both bounds included.
inline bool IsBetweenAny(const int& value, const int& a, const int& b)
{
    return b >= a ? a <= value && value <= b : b <= value && value <= a;
}
