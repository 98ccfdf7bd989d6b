// The debug output of every program of the run's Wine prefix (the launcher, the hosts, this program),
// printed to this program's error output as it comes: an exception an entry guard caught is reported
// there (OutputDebugString), and a run that fails on it then says which exception it was. The
// system's monitor protocol: a shared buffer of 4 KB and two events; the writer waits for the
// buffer (up to 10 s under Wine), writes its process id and text, and tells the monitor.
#pragma once

#include <windows.h>

namespace e2e {

class DebugOutputMonitor {
public:
    DebugOutputMonitor() = default;
    ~DebugOutputMonitor();
    DebugOutputMonitor(const DebugOutputMonitor&) = delete;
    DebugOutputMonitor& operator=(const DebugOutputMonitor&) = delete;

    // Listens from now on; false (with the reason printed) when it cannot, as when another monitor
    // already listens in this prefix.
    bool Start();

private:
    static DWORD WINAPI Listen(void* self);

    HANDLE mapping_ = nullptr;
    const void* buffer_ = nullptr;
    HANDLE bufferReady_ = nullptr;
    HANDLE dataReady_ = nullptr;
    HANDLE stop_ = nullptr;
    HANDLE thread_ = nullptr;
};

} // namespace e2e
