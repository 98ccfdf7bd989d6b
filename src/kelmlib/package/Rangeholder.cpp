/*
 * Keeps address ranges in a fixed array of records and merges, intersects and subtracts them.
 * Adding to a full array first merges the ranges into a second set, whose array is then swapped
 * in. A merge sorts by start and repeats a pass over neighbours until one changes nothing; a merge
 * with data then allocates zeroed blocks and copies the old bytes in by address. Searches, gaps
 * and subtraction collect parts in a vector before they touch the result set.
 */
#include "kelmlib/package/Rangeholder.h"

#include "kelmlib/base/Vmsgbox.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr uint64_t maxLength = 0xFFFFFFFFu;

// Gives the block size bytes filled with fill (-1: left as allocated). A size a block cannot hold,
// or one the allocator refuses, leaves no block and answers false, as a failed allocation does.
bool MakeBlock(TMEM& memory, uint64_t size, int fill)
{
    memory.Set(0, 0);
    memory.reserved = 0;
    if (size > uint64_t(std::numeric_limits<int32_t>::max()))
        return false;
    try {
        memory.Set(long(size), fill);
    } catch (const std::bad_alloc&) {
        return false;
    }
    memory.reserved = fill < 0 ? 0 : fill;
    return true;
}

bool CopyBlock(TMEM& target, const TMEM& source)
{
    if (!MakeBlock(target, source.data ? uint64_t(source.size) : 0, -1))
        return false;
    if (target.data)
        std::memcpy(target.data, source.data, size_t(source.size));
    // MakeBlock was given -1 and left 0 here, so the source's fill byte is carried over
    // separately.
    target.reserved = source.reserved;
    return true;
}

void CopyName(char* target, const char* name)
{
    size_t n = 0;
    if (name)
        while (n < 63 && name[n])
            ++n;
    // Stopping at 63 leaves room for the zero; the empty text replaces null because memcpy must
    // not get a null pointer, even for 0 bytes.
    std::memcpy(target, name ? name : "", n);
    target[n] = 0;
}

// A part to add to a result set once it has been worked out, so that the result may be any set,
// the source itself included.
struct Part {
    uint64_t start;
    uint64_t length;
    char name[64];
};

// The gaps between the ranges that cover something, in address order (see CreateAntiRanges).
std::vector<Part> Gaps(const TRangeHolder& set, bool withEdges)
{
    std::vector<std::pair<uint64_t, uint64_t>> covered; // start, end
    covered.reserve(size_t(set.Count()));
    // Empty ranges are left out: one at 25 would split a gap from 20 to 30 in two.
    for (int32_t i = 0; i < set.Count(); ++i)
        if (set[i].length > 0)
            covered.emplace_back(set[i].start, set[i].End());
    std::sort(covered.begin(), covered.end());

    std::vector<Part> gaps;
    if (covered.empty()) {
        gaps.push_back({0, maxLength, {}});
        return gaps;
    }
    if (withEdges && covered.front().first != 0)
        gaps.push_back({0, covered.front().first, {}});
    // The furthest end so far, not the previous range's: with [10, 20), [12, 15) and [30, 40) it
    // stays 20 past the second, so the gap is [20, 30).
    uint64_t reach = covered.front().second;
    for (const auto& [start, end] : covered) {
        if (start > reach)
            gaps.push_back({reach, start - reach, {}});
        reach = std::max(reach, end);
    }
    if (withEdges && reach < maxLength)
        gaps.push_back({reach, maxLength - reach, {}});
    return gaps;
}

// The parts of the set's ranges within [from, to], inclusive (see FindDiapsIn).
void PartsIn(const TRangeHolder& set, uint64_t from, uint64_t to, std::vector<Part>& parts)
{
    for (int32_t i = 0; i < set.Count(); ++i) {
        const ONETRHDIAP& range = set[i];
        const uint64_t start = range.start, end = range.End();
        Part part{0, 0, {}};
        if (range.length == 0) {
            if (start < from || start > to)
                continue;
            part.start = start;
        } else {
            const uint64_t low = std::max(start, from);
            // Turns the inclusive limit into an exclusive end; to + 1 is computed only when to is
            // below end, so it cannot wrap. Limits 120 and 129 cut [100, 150) to [120, 130), 10
            // bytes.
            const uint64_t high = to >= end ? end : std::min(end, to + 1);
            if (low >= high)
                continue;
            part.start = low;
            part.length = high - low;
        }
        std::memcpy(part.name, range.name, sizeof part.name);
        parts.push_back(part);
    }
}

void AddParts(TRangeHolder& result, const std::vector<Part>& parts)
{
    for (const Part& part : parts)
        result.AddDiap(part.start, part.length, part.name, false, 0);
}

} // namespace

ONETRHDIAP::ONETRHDIAP(ONETRHDIAP&& other) noexcept
{
    *this = std::move(other);
}

ONETRHDIAP& ONETRHDIAP::operator=(ONETRHDIAP&& other) noexcept
{
    if (this == &other)
        return *this;
    start = other.start;
    length = other.length;
    std::memcpy(name, other.name, sizeof name);
    memory.Set(0, 0);
    // The block changes hands by its fields: the own one is released before this, and the source's
    // fields are emptied after it, so one record owns the block.
    memory.data = other.memory.data;
    memory.size = other.memory.size;
    memory.reserved = other.memory.reserved;
    other.memory.data = nullptr;
    other.memory.size = 0;
    other.memory.reserved = 0;
    return *this;
}

void ONETRHDIAP::Clear()
{
    start = 0;
    length = 0;
    std::memset(name, 0, sizeof name);
    memory.Set(0, 0);
    memory.reserved = 0;
}

bool TRH_sort_function(const ONETRHDIAP& a, const ONETRHDIAP& b)
{
    return a.start < b.start;
}

TRangeHolder::TRangeHolder() : diaps_(new ONETRHDIAP[maxDiaps]) {}

TRangeHolder::~TRangeHolder() = default;

void TRangeHolder::ClearAll()
{
    for (int32_t i = 0; i < capacity_; ++i)
        diaps_[i].Clear();
    count_ = 0;
}

bool TRangeHolder::Store(uint64_t start, uint64_t length, const char* name, bool allocate, uint8_t fill)
{
    if (count_ >= capacity_)
        return false;
    ONETRHDIAP& range = diaps_[count_];
    range.Clear();
    if (allocate && !MakeBlock(range.memory, uint32_t(length), fill))
        return false;
    range.start = uint32_t(start);
    range.length = uint32_t(length);
    CopyName(range.name, name);
    ++count_;
    return true;
}

bool TRangeHolder::AddDiap(uint64_t start, uint64_t length, const char* name, bool allocate, uint8_t fill)
{
    if (count_ >= capacity_) {
        // Merge all but the last range, with their bytes, into a new set, put the last one after
        // them as it is, and go on with the new set.
        TRangeHolder merged;
        // Hiding the last range leaves at most 511 for the new set, so its own AddDiap never has
        // to merge and Store below finds room.
        --count_;
        const bool copied = OptimizeWithDataTo(merged);
        ++count_;
        const ONETRHDIAP& last = diaps_[count_ - 1];
        if (copied && merged.Store(last.start, last.length, last.name, false, 0) &&
            CopyBlock(merged.diaps_[merged.count_ - 1].memory, last.memory)) {
            // Without a complete copy the old set stays as it was. The swap replaces order and
            // blocks, so indexes and GetMemoryOf pointers taken earlier no longer hold.
            std::swap(diaps_, merged.diaps_);
            count_ = merged.count_;
        }
    }
    if (count_ >= capacity_) {
        StopMessage("AddDiap максимальное количество областей");
        return false;
    }
    return Store(start, length, name, allocate, fill);
}

bool TRangeHolder::Assign(const TRangeHolder& other)
{
    if (this == &other)
        return true;
    ClearAll();
    bool all = true;
    for (int32_t i = 0; i < other.count_; ++i) {
        const ONETRHDIAP& from = other.diaps_[i];
        ONETRHDIAP& to = diaps_[i];
        to.start = from.start;
        to.length = from.length;
        std::memcpy(to.name, from.name, sizeof to.name);
        to.name[sizeof to.name - 1] = 0;
        // The copy stands before the && so that the remaining ranges are still copied after a
        // failure.
        all = CopyBlock(to.memory, from.memory) && all;
    }
    count_ = other.count_;
    return all;
}

uint8_t* TRangeHolder::GetMemoryOf(uint64_t start, uint64_t length)
{
    for (int32_t i = 0; i < count_; ++i) {
        ONETRHDIAP& range = diaps_[i];
        if (start < range.start)
            continue;
        const uint64_t offset = start - range.start;
        // Compared by subtraction, so a huge length cannot overflow. In a range of 50 bytes at
        // 100, a request for 40 bytes at 120 finds only 30 left and is passed over.
        if (offset > range.length || length > range.length - offset)
            continue;
        // The first range that holds the bytes answers, whether or not its memory reaches them.
        if (!range.memory.data || offset + length > uint64_t(range.memory.size))
            return nullptr;
        return range.memory.data + offset;
    }
    return nullptr;
}

void TRangeHolder::Sort()
{
    // Ranges with equal starts keep their order, which decides whose name and memory survive a
    // merge.
    std::stable_sort(diaps_.get(), diaps_.get() + count_, TRH_sort_function);
}

// The ranges must be sorted by start: in the order [50, 60), [10, 20) the second would be dropped
// and its addresses lost. One pass may not be enough: [10, 20), [15, 30), [30, 40) becomes [10,
// 30), [30, 40), which the next pass joins.
bool TRangeHolder::RemoveIntersections(int32_t& count)
{
    bool changed = false;
    int32_t kept = 0;
    for (int32_t i = 0; i < count_; ++kept) {
        if (kept != i)
            diaps_[kept] = std::move(diaps_[i]);
        ONETRHDIAP& range = diaps_[kept];
        if (i + 1 < count_ && range.End() >= diaps_[i + 1].start) {
            const ONETRHDIAP& next = diaps_[i + 1];
            // A next range that ends no later lies inside and adds nothing. The cap keeps the
            // length within 32 bits: from start 0 to an end of 0x100000010 it gives 0xFFFFFFFF,
            // where a plain cast would leave 0x10.
            if (next.End() > range.End())
                range.length = uint32_t(std::min(next.End() - range.start, maxLength));
            changed = true;
            i += 2;
        } else {
            i += 1;
        }
    }
    for (int32_t i = kept; i < count_; ++i) {
        diaps_[i].Clear();
        diaps_[i].start = removedStart;
    }
    count_ = kept;
    count = kept;
    return changed;
}

void TRangeHolder::DoOptimization()
{
    Sort();
    // Each pass that changes something removes at least one range, so this ends.
    for (int32_t n = count_; RemoveIntersections(n);)
        Sort();
}

bool TRangeHolder::AllocateMemory()
{
    bool all = true;
    // Existing blocks are replaced by zeroed ones, so bytes can be copied in only after this.
    for (int32_t i = 0; i < count_; ++i)
        all = MakeBlock(diaps_[i].memory, diaps_[i].length, 0) && all;
    return all;
}

bool TRangeHolder::OptimizeWithDataTo(TRangeHolder& target)
{
    if (&target == this) {
        TRangeHolder merged;
        if (!OptimizeWithDataTo(merged))
            return false;
        std::swap(diaps_, merged.diaps_);
        count_ = merged.count_;
        return true;
    }
    for (int32_t i = 0; i < count_; ++i)
        target.AddDiap(diaps_[i].start, diaps_[i].length, diaps_[i].name, false, 0);
    target.DoOptimization();
    // Bytes the target held before are zeroed here too. A block that could not be had shows up
    // below, when GetMemoryOf answers null for bytes that belong in it.
    target.AllocateMemory();
    for (int32_t i = 0; i < count_; ++i) {
        const ONETRHDIAP& range = diaps_[i];
        if (!range.memory.data)
            continue;
        // After an earlier merge the block may be shorter than its range, so the smaller size
        // counts. Where ranges overlap, the later one's bytes win.
        const uint64_t n = std::min<uint64_t>(uint64_t(range.memory.size), range.length);
        uint8_t* place = target.GetMemoryOf(range.start, n);
        if (!place) {
            StopMessage("Ошибка OptimizeWithDataTo", "Stop");
            return false;
        }
        std::memcpy(place, range.memory.data, size_t(n));
    }
    return true;
}

void TRangeHolder::FindDiapsIn(uint64_t from, uint64_t to, TRangeHolder& result, bool clear)
{
    std::vector<Part> parts;
    PartsIn(*this, from, to, parts);
    if (clear)
        result.ClearAll();
    AddParts(result, parts);
}

void TRangeHolder::CreateAntiRanges(TRangeHolder& result, bool withEdges)
{
    const std::vector<Part> gaps = Gaps(*this, withEdges);
    result.ClearAll();
    AddParts(result, gaps);
}

void TRangeHolder::Substract(TRangeHolder& subtrahend, TRangeHolder& result)
{
    std::vector<Part> parts;
    // What lies outside the subtrahend lies in its gaps, edges included: [0, 100) minus [20, 30)
    // gives [0, 20) and [30, 100), both with the old name. The - 1 makes the gap's end inclusive,
    // as PartsIn expects.
    for (const Part& gap : Gaps(subtrahend, true))
        if (gap.length > 0)
            PartsIn(*this, gap.start, gap.start + gap.length - 1, parts);
    result.ClearAll();
    AddParts(result, parts);
}
