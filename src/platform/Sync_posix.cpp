#include "platform/Sync.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sched.h>

namespace platform {

// A mutex with an owner and a depth rather than a recursive mutex: it may then be destroyed while
// its owner still holds it, as a critical section may.
struct CriticalSection::Impl {
    std::mutex guard;
    std::condition_variable freed;
    uint32_t owner = 0;
    int depth = 0;
};

CriticalSection::CriticalSection() : impl_(new Impl) {}

CriticalSection::~CriticalSection()
{
    delete impl_;
}

void CriticalSection::Enter()
{
    uint32_t me = CurrentThreadId();
    std::unique_lock<std::mutex> lock(impl_->guard);
    if (impl_->owner != me)
        impl_->freed.wait(lock, [this] { return impl_->owner == 0; });
    impl_->owner = me;
    ++impl_->depth;
}

void CriticalSection::Leave()
{
    std::lock_guard<std::mutex> lock(impl_->guard);
    if (impl_->owner != CurrentThreadId() || impl_->depth <= 0)
        return;
    if (--impl_->depth == 0) {
        impl_->owner = 0;
        impl_->freed.notify_one();
    }
}

struct ManualResetEvent::Impl {
    std::mutex guard;
    std::condition_variable changed;
    bool signalled = false;
};

ManualResetEvent::ManualResetEvent(bool signalled) : impl_(new Impl)
{
    impl_->signalled = signalled;
}

ManualResetEvent::~ManualResetEvent()
{
    delete impl_;
}

void ManualResetEvent::Set()
{
    std::lock_guard<std::mutex> lock(impl_->guard);
    impl_->signalled = true;
    impl_->changed.notify_all();
}

void ManualResetEvent::Reset()
{
    std::lock_guard<std::mutex> lock(impl_->guard);
    impl_->signalled = false;
}

void ManualResetEvent::Wait()
{
    std::unique_lock<std::mutex> lock(impl_->guard);
    impl_->changed.wait(lock, [this] { return impl_->signalled; });
}

bool ManualResetEvent::IsSet()
{
    std::lock_guard<std::mutex> lock(impl_->guard);
    return impl_->signalled;
}

uint32_t CurrentThreadId()
{
    // Numbered on first use; a number is never given twice (until 2^32 threads have asked).
    static std::atomic<uint32_t> last{0};
    thread_local uint32_t id = 0;
    while (id == 0)
        id = ++last;
    return id;
}

void YieldTimeSlice()
{
    sched_yield();
}

void WriteAssertionReport(const char* expression, const char* source)
{
    std::fprintf(stderr, "Assertion failed: %s, file %s\n", expression, source);
}

} // namespace platform
