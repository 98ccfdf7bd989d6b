/*
 * Implements the lock, the event and the thread and report functions directly on Win32 calls. Each
 * class owns a heap-allocated Impl, which keeps windows.h out of the header; its destructor
 * releases the system object before freeing the Impl that holds it.
 */
#include "platform/Sync.h"

#include <windows.h>

namespace platform {

struct CriticalSection::Impl {
    CRITICAL_SECTION section;
};

CriticalSection::CriticalSection() : impl_(new Impl)
{
    InitializeCriticalSection(&impl_->section);
}

CriticalSection::~CriticalSection()
{
    DeleteCriticalSection(&impl_->section);
    delete impl_;
}

void CriticalSection::Enter()
{
    EnterCriticalSection(&impl_->section);
}

void CriticalSection::Leave()
{
    LeaveCriticalSection(&impl_->section);
}

struct ManualResetEvent::Impl {
    HANDLE handle;
};

ManualResetEvent::ManualResetEvent(bool signalled) : impl_(new Impl)
{
    // The first TRUE makes the event manual-reset: it stays signalled for all waiters until
    // ResetEvent.
    impl_->handle = CreateEventA(nullptr, TRUE, signalled ? TRUE : FALSE, nullptr);
    if (!impl_->handle) {
        // A constructor that throws gets no destructor call, so the Impl is freed here.
        delete impl_;
        throw "Out of system resources";
    }
}

ManualResetEvent::~ManualResetEvent()
{
    CloseHandle(impl_->handle);
    delete impl_;
}

void ManualResetEvent::Set()
{
    SetEvent(impl_->handle);
}

void ManualResetEvent::Reset()
{
    ResetEvent(impl_->handle);
}

void ManualResetEvent::Wait()
{
    WaitForSingleObject(impl_->handle, INFINITE);
}

bool ManualResetEvent::IsSet()
{
    // A zero timeout polls, and waiting on a manual-reset event does not change its state.
    return WaitForSingleObject(impl_->handle, 0) == WAIT_OBJECT_0;
}

uint32_t CurrentThreadId()
{
    return GetCurrentThreadId();
}

void YieldTimeSlice()
{
    Sleep(0);
}

void WriteAssertionReport(const char* expression, const char* source)
{
    char text[512];
    // With both strings cut at 200, the 27 fixed characters and the terminator bring the most to
    // 428 of 512 bytes.
    wsprintfA(text, "Assertion failed: %.200s, file %.200s\r\n", expression, source);
    OutputDebugStringA(text);
}

} // namespace platform
