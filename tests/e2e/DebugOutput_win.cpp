#include "DebugOutput_win.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace e2e {

namespace {

constexpr DWORD bufferSize = 4096;
// How long a monitor that ends still serves the writers that found it before.
constexpr DWORD drainMs = 300;

void Close(HANDLE& handle)
{
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
}

} // namespace

DebugOutputMonitor::DebugOutputMonitor()
{
    mapping_ =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, bufferSize, L"DBWIN_BUFFER");
    const bool another = mapping_ && GetLastError() == ERROR_ALREADY_EXISTS;
    if (mapping_ && !another)
        buffer_ = MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, bufferSize);
    bufferReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_BUFFER_READY");
    dataReady_ = CreateEventW(nullptr, FALSE, FALSE, L"DBWIN_DATA_READY");
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!another && buffer_ && bufferReady_ && dataReady_ && stop_)
        thread_ = CreateThread(nullptr, 0, Listen, this, 0, nullptr);
    if (!thread_)
        std::fprintf(stderr,
                     "e2e_tests: the debug output of the run's programs is not shown: %s (error %lu)\n",
                     another ? "another monitor listens in this prefix" : "the monitor could not be set up",
                     GetLastError());
}

DebugOutputMonitor::~DebugOutputMonitor()
{
    if (thread_) {
        SetEvent(stop_);
        WaitForSingleObject(thread_, drainMs + 5000);
        Close(thread_);
    }
    if (buffer_)
        UnmapViewOfFile(buffer_);
    buffer_ = nullptr;
    Close(mapping_);
    Close(bufferReady_);
    Close(dataReady_);
    Close(stop_);
}

void DebugOutputMonitor::Print()
{
    // The writer's process id, then its text; the text is cut to the buffer whatever it holds.
    const auto* bytes = static_cast<const unsigned char*>(buffer_);
    uint32_t process = 0;
    std::memcpy(&process, bytes, sizeof process);
    char text[bufferSize - sizeof process + 1] = {};
    std::memcpy(text, bytes + sizeof process, sizeof text - 1);
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r'))
        text[--length] = '\0';
    // This program's own output is printed already (the test framework copies each failure to the
    // debug output): of its debug output only the library's reports are shown.
    if (process == GetCurrentProcessId() && std::strncmp(text, "Assertion failed:", 17) != 0)
        return;
    std::fprintf(stderr, "[debug output of process %lu] %s\n", static_cast<unsigned long>(process), text);
    std::fflush(stderr);
}

DWORD WINAPI DebugOutputMonitor::Listen(void* self)
{
    auto& monitor = *static_cast<DebugOutputMonitor*>(self);
    const HANDLE waits[2] = {monitor.stop_, monitor.dataReady_};
    for (;;) {
        SetEvent(monitor.bufferReady_);
        if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            break;
        monitor.Print();
    }
    // Ending: no writer finds the buffer from now on (the name goes with its last handle but those of
    // writers that opened it already); those that did are served a while, and the buffer is left free
    // for one more, so that no writer waits out its 10 s for a monitor that has gone.
    Close(monitor.mapping_);
    const DWORD end = GetTickCount() + drainMs;
    while (int32_t(end - GetTickCount()) > 0) {
        if (WaitForSingleObject(monitor.dataReady_, 50) == WAIT_OBJECT_0) {
            monitor.Print();
            SetEvent(monitor.bufferReady_);
        }
    }
    return 0;
}

} // namespace e2e
