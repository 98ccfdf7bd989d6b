// What the library's locks need of the OS: a re-entrant lock, a manual-reset event, the calling
// thread's id, a yield, interlocked operations and the report of a failed assertion.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// A re-entrant lock (a Win32 critical section). The thread that holds it may enter it again and
// leaves it as often as it entered. It may be destroyed while the destroying thread still holds it.
class CriticalSection {
public:
    CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection();

    void Enter();
    void Leave();

private:
    struct Impl;
    Impl* impl_;
};

// A manual-reset event: stays signalled until reset; a wait on it has no time limit.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool signalled);
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;
    ~ManualResetEvent();

    void Set();
    void Reset();
    // Returns when the event is signalled.
    void Wait();
    // The state at this moment, without waiting.
    bool IsSet();

private:
    struct Impl;
    Impl* impl_;
};

// The calling thread's id; never 0, and no two live threads share one.
uint32_t CurrentThreadId();
// Gives the rest of the time slice to another thread (Sleep(0)).
void YieldTimeSlice();

// A failed assertion of library code: the expression's text and the source it stands in. Reported
// to the debugger (Windows) or the standard error (POSIX), or to the reporter set below; the caller
// goes on either way, since the library runs inside other people's processes.
void ReportAssertion(const char* expression, const char* source);
using AssertionReporter = void (*)(const char* expression, const char* source);
// Replaces the reporter (null: the default one); answers the one it replaced.
AssertionReporter SetAssertionReporter(AssertionReporter reporter);
// The default report.
void WriteAssertionReport(const char* expression, const char* source);

// Interlocked operations on plain 32-bit fields (full barriers, as the Win32 ones).
inline int32_t AtomicIncrement(int32_t& value)
{
    return std::atomic_ref<int32_t>(value).fetch_add(1) + 1;
}
inline int32_t AtomicDecrement(int32_t& value)
{
    return std::atomic_ref<int32_t>(value).fetch_sub(1) - 1;
}
// The value replaced.
template <class T>
inline T AtomicExchange(T& target, T value)
{
    return std::atomic_ref<T>(target).exchange(value);
}
// Stores value when target holds expected; answers the value target held.
template <class T>
inline T AtomicCompareExchange(T& target, T value, T expected)
{
    std::atomic_ref<T>(target).compare_exchange_strong(expected, value);
    return expected;
}
template <class T>
inline T AtomicLoad(T& source)
{
    return std::atomic_ref<T>(source).load();
}
template <class T>
inline void AtomicStore(T& target, T value)
{
    std::atomic_ref<T>(target).store(value);
}

} // namespace platform
