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
    // Waits at most timeoutMs for the lock. On Windows it is a named mutex that every process of the
    // user may open, elevated or not: full access for the user, SYSTEM and the administrators, under a
    // low integrity label. A lock of the name that exists and cannot be opened (made by another
    // program with rights that leave this one out), or a lock file that cannot be opened, counts as
    // held by another program: Acquired() is false, and a trace line names the cause.
    FileLock(const std::string& fileName, uint32_t timeoutMs);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // False when another thread or program held it for the whole wait, or it could not be opened.
    bool Acquired() const { return acquired_; }

private:
    bool acquired_ = false;
    void* handle_ = nullptr; // the system's lock; null when there is none to release
    std::string key_;
};

// The name of the system's object that is the file's lock: the mutex ("Local\QuillvaneSave-" and a
// hash of the full path) on Windows, the lock file elsewhere.
std::string FileLockName(const std::string& fileName);

// The calling process's id.
uint32_t CurrentProcessId();
// When the calling process started, as a number: with its id it names this run of the process, as an
// id is given again to a later process. The creation time in 100 ns steps since 1601 on Windows, the
// start in clock ticks since the system's start elsewhere; 0 when unknown.
uint64_t CurrentProcessStamp();

enum class ProcessSeen {
    none,    // no process runs under the id
    stamped, // one runs, started at the stamp given (as CurrentProcessStamp says it of itself)
    unknown, // one runs, or may, and its start cannot be learned (no right to ask)
};
// What runs under a process id; stamp is set with stamped.
ProcessSeen SeeProcess(uint32_t pid, uint64_t& stamp);

// One line for whoever watches the process (the debugger's output on Windows, which Wine prints with
// WINEDEBUG=+debugstr); nothing elsewhere. For saves that were refused or waited: the cause of a
// warning must be findable after the fact.
void TraceLine(const std::string& text);
// Waits the given milliseconds: for bounded retries of a refused file operation, never to
// synchronise threads.
void PauseMs(uint32_t ms);

} // namespace platform
