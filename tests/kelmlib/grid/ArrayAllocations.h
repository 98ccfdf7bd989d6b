// Array allocations (new[]) of this test program, counted and made to fail on demand: while a scope
// is armed, the allocations of at least a given size are numbered from 0 and the one of the chosen
// number throws std::bad_alloc, as an allocation that cannot be had does.
#pragma once

#include <cstddef>
#include <cstdint>

namespace arrayallocations {

class Armed {
public:
    // failAt -1 only counts.
    Armed(size_t atLeast, int64_t failAt);
    ~Armed();
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
    // The allocations of the size counted so far.
    int64_t Seen() const;
};

} // namespace arrayallocations
