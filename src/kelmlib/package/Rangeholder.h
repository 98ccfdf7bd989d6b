// TRangeHolder: a set of up to 512 address ranges of a 32-bit address space, each with a name and,
// optionally, memory that holds the bytes of the range. The area generator of the file package
// collects the ranges its objects occupy here and copies their bytes into the ranges' memory.
//
// A range is (start, length); its end, start + length, is computed in 64 bits, so a range may run
// past 2^32 - 1 without wrapping. Memory is a TMEM of the range's length when it was given; a merge
// lengthens ranges without giving them new memory, so the memory of a range may be shorter than the
// range (GetMemoryOf never hands out a pointer past a block).
#pragma once

#include "kelmlib/base/Usefullib.h"

#include <cstdint>
#include <memory>

// One range.
struct ONETRHDIAP {
    uint32_t start = 0;
    uint32_t length = 0;
    char name[64] = {}; // zero-terminated
    TMEM memory{-1};    // reserved holds the fill byte the block was made with

    ONETRHDIAP() = default;
    // Moves take the block over; the source is left without memory.
    ONETRHDIAP(ONETRHDIAP&& other) noexcept;
    ONETRHDIAP& operator=(ONETRHDIAP&& other) noexcept;
    ONETRHDIAP(const ONETRHDIAP&) = delete;
    ONETRHDIAP& operator=(const ONETRHDIAP&) = delete;

    // The exclusive end in 64 bits.
    uint64_t End() const { return uint64_t(start) + length; }
    // Zero start, length and name, no memory.
    void Clear();
};

// The order of the sort: by start, unsigned, ascending.
bool TRH_sort_function(const ONETRHDIAP& a, const ONETRHDIAP& b);

class TRangeHolder {
public:
    // The start a range removed by a merge gets, so that it sorts after every other.
    static constexpr uint32_t removedStart = 0xFFFFFFFFu;
    static constexpr int32_t maxDiaps = 512;

    TRangeHolder();
    TRangeHolder(const TRangeHolder&) = delete;
    TRangeHolder& operator=(const TRangeHolder&) = delete;
    ~TRangeHolder();

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    // The range at i, 0 <= i < Count().
    const ONETRHDIAP& operator[](int32_t i) const { return diaps_[i]; }

    // Adds the range (the low 32 bits of start and length) with a copy of the name's first 63
    // characters (null: none). allocate gives it memory of its length filled with fill. A full set is
    // first merged with its data (all ranges but the last; the last is kept as it is); when that frees
    // no room the range is refused with a box. False when the range was refused or its memory could
    // not be had (the range is then not added).
    bool AddDiap(uint64_t start, uint64_t length, const char* name, bool allocate, uint8_t fill);
    // Every record zero and without memory; no ranges.
    void ClearAll();
    // This set becomes a copy of the other: ranges, names and memory. False when some memory could
    // not be had (that range then has none).
    bool Assign(const TRangeHolder& other);
    // Where the bytes of [start, start + length) lie: in the first range, in order, that contains
    // them, when its memory covers them. Null otherwise.
    uint8_t* GetMemoryOf(uint64_t start, uint64_t length);
    // Sorts and merges overlapping and touching ranges until none are left. Names and memory are not
    // looked at: a merged range keeps the name and memory of the first of its parts.
    void DoOptimization();
    // One merging pass over neighbours: where a range reaches the start of the next one, the next is
    // taken into it and removed; the pass then goes on after the removed one. The ranges left keep
    // their order at the front, the removed ones (start removedStart, no memory) follow. Answers
    // whether anything was merged; count receives the ranges left.
    bool RemoveIntersections(int32_t& count);
    // Gives every range zero-filled memory of its length. False when some memory could not be had
    // (that range then has none).
    bool AllocateMemory();
    // Adds the ranges to the target, merges it, gives its ranges memory and copies this set's memory
    // into it at the same addresses. False on a failure (after a box when an address is missing).
    bool OptimizeWithDataTo(TRangeHolder& target);
    // Adds to result the parts of the ranges that lie within [from, to] (both inclusive), after
    // clearing it when asked. Names are kept; no memory is copied.
    void FindDiapsIn(uint64_t from, uint64_t to, TRangeHolder& result, bool clear);
    // result becomes the gaps between the ranges, in address order; withEdges adds the gap before the
    // first range and the one after the last (up to 2^32 - 1, exclusive). An empty set gives one range
    // (0, 2^32 - 1).
    void CreateAntiRanges(TRangeHolder& result, bool withEdges);
    // result becomes the parts of this set outside the ranges of subtrahend.
    void Substract(TRangeHolder& subtrahend, TRangeHolder& result);

private:
    int32_t count_ = 0;
    int32_t capacity_ = maxDiaps;
    std::unique_ptr<ONETRHDIAP[]> diaps_;

    void Sort();
    // Adds the range without the full-set merge; false when there is no room.
    bool Store(uint64_t start, uint64_t length, const char* name, bool allocate, uint8_t fill);
};
