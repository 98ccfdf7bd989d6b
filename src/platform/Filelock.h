// A lock that every program takes around its read, merge and write of one file, so that two
// programs saving the same file never interleave. It is named after the file's full path (case
// ignored on Windows), so every process that names the file, by any relative or absolute path,
// takes the same lock. Re-entrant for the thread that holds it.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class FileLock {
public:
    // Waits at most timeoutMs for the lock. When the system cannot make the lock at all (no rights
    // to the name), the holder goes on without it, as before there was one: Acquired() is true.
    FileLock(const std::string& fileName, uint32_t timeoutMs);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // False when another thread or program held it for the whole wait.
    bool Acquired() const { return acquired_; }

private:
    bool acquired_ = false;
    void* handle_ = nullptr; // the system's lock; null when there is none to release
    std::string key_;
};

// The calling process's id.
uint32_t CurrentProcessId();
// One line for whoever watches the process (the debugger's output on Windows, which Wine prints with
// WINEDEBUG=+debugstr); nothing elsewhere. For saves that were refused or waited: the cause of a
// warning must be findable after the fact.
void TraceLine(const std::string& text);
// Waits the given milliseconds: for bounded retries of a refused file operation, never to
// synchronise threads.
void PauseMs(uint32_t ms);

} // namespace platform
