// The debug output of the programs of the run's Wine prefix (the launcher above all) printed to this
// program's error output while a monitor exists: an exception an entry guard caught is reported there
// (OutputDebugString), and a launcher that fails at its start or its end then says which exception it
// was. The system's monitor protocol: a shared buffer of 4 KB and two events; a writer waits for the
// buffer (up to 10 s), writes its process id and text, and tells the monitor. A writer waits for the
// monitor at every line, so a monitor runs only around the launcher's start and its end, never while
// the tests time the launcher's thread.
#pragma once

#include <windows.h>

namespace e2e {

class DebugOutputMonitor {
public:
    // Listens from now on; Listening() is false (the reason printed) when it cannot, as when another
    // monitor already listens in this prefix.
    DebugOutputMonitor();
    ~DebugOutputMonitor();
    DebugOutputMonitor(const DebugOutputMonitor&) = delete;
    DebugOutputMonitor& operator=(const DebugOutputMonitor&) = delete;

    bool Listening() const { return thread_ != nullptr; }

private:
    static DWORD WINAPI Listen(void* self);
    void Print();

    HANDLE mapping_ = nullptr;
    const void* buffer_ = nullptr;
    HANDLE bufferReady_ = nullptr;
    HANDLE dataReady_ = nullptr;
    HANDLE stop_ = nullptr;
    HANDLE thread_ = nullptr;
};

} // namespace e2e
