// The rebuild of the Explorer mirrors (Shellmirror.h) that a bookmark change leaves owed, and the
// launcher's worker that does it.
//
// A panel's change of the bookmarks records the rebuild it owes as a mark: an empty file of the
// writer's own name in the data folder's "mirror" folder, which outlives the program (a program may
// end the moment its dialog returns). The dialog's close asks the launcher to look. The launcher
// outlives its hosts, so it rebuilds, on a thread of its own (its user-interface thread runs the
// desktop's low-level hooks and never waits on a file): when asked, at its start, and again a while
// after a rebuild that could not finish. A rebuild takes the marks it finds before it reads the
// category files and removes only those, and only once it has run to its end: a mark made meanwhile
// stays for the next one, and a rebuild cut short (the launcher stopped) leaves them all.
//
// Portable: the files are reached through the platform's seams.
#pragma once

#include "classlib/core/AnsiString.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The folder of the marks: the data folder's "mirror".
AnsiString MirrorOwedFolder(const AnsiString& dataFolder);
// Records that both mirrors are owed a rebuild: a new empty file in the marks folder (made when
// missing), named after this process's id, when it started and a number of its own, so that no two
// programs' marks are one. No lock and no wait. False when it could not be written.
bool RecordMirrorOwed(const AnsiString& dataFolder);
// The names of the marks there now.
std::vector<AnsiString> OwedMirrorMarks(const AnsiString& dataFolder);
// Removes the marks of those names.
void ClearOwedMirrorMarks(const AnsiString& dataFolder, const std::vector<AnsiString>& marks);

class vMirrorWorker {
public:
    // Brings both mirrors to the category files; answers whether it ran to its end with every category
    // read. It asks stopped between its steps and ends where it is once that answers true.
    using Rebuild = std::function<bool(const std::function<bool()>& stopped)>;

    // Starts the thread, which looks for marks at once. ended, when given, is called on the worker's
    // thread as it ends (after Stop). A rebuild that did not finish is tried again firstRetryMs later,
    // then after twice as long each time, up to lastRetryMs.
    vMirrorWorker(const AnsiString& dataFolder, Rebuild rebuild, std::function<void()> ended = {},
                  uint32_t firstRetryMs = 5000, uint32_t lastRetryMs = 600000);
    // Stop, then waits for the thread.
    ~vMirrorWorker();
    vMirrorWorker(const vMirrorWorker&) = delete;
    vMirrorWorker& operator=(const vMirrorWorker&) = delete;

    // Looks for marks again (a dialog closed after a change asked the launcher to).
    void Wake();
    // A rebuild under way stops at its next step and the thread ends; returns at once.
    void Stop();
    // The thread has ended (after Stop).
    bool Ended() const;
    // How many rebuilds ran to their end and removed their marks.
    uint64_t Completed() const;

private:
    AnsiString dataFolder_;
    Rebuild rebuild_;
    std::function<void()> ended_;
    uint32_t firstRetryMs_;
    uint32_t lastRetryMs_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    bool woken_ = false;
    bool ending_ = false;
    bool finished_ = false;
    uint64_t completed_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;

    void Run();
};
