// The program's array allocations go through here (the replaceable new[] and delete[]), so that a
// test can make one of them fail.
#include "ArrayAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

struct State {
    std::atomic<bool> armed{false};
    size_t atLeast = 0;
    int64_t failAt = -1;
    std::atomic<int64_t> seen{0};
};

State& Current()
{
    static State state;
    return state;
}

} // namespace

namespace arrayallocations {

Armed::Armed(size_t atLeast, int64_t failAt)
{
    State& s = Current();
    s.atLeast = atLeast;
    s.failAt = failAt;
    s.seen = 0;
    s.armed = true;
}

Armed::~Armed()
{
    Current().armed = false;
}

int64_t Armed::Seen() const
{
    return Current().seen;
}

} // namespace arrayallocations

void* operator new[](std::size_t size)
{
    State& s = Current();
    if (s.armed && size >= s.atLeast && s.seen++ == s.failAt)
        throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete[](void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
