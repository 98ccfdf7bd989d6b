// Saves written on a thread of their own, for a thread that must never wait on a file: the launcher's
// user-interface thread, which also runs the low-level mouse and keyboard hooks of the whole desktop.
// A save can wait for seconds (another program holding the file open, another program's save under
// the lock, a slow disk), and every mouse event of the desktop would wait with it.
//
// The owner makes the text on its own thread and hands it over with the file's name; the worker
// writes one file at a time, in the order the files were handed over, and keeps each outcome until the
// owner takes it. A newer text of a file whose save has not begun replaces the older one in its place
// in the queue: the older one is never written, and only the newer one's outcome comes back. So no
// older text of a file ever lands after a newer one, and at most one save of a file is under way.
#pragma once

#include "hooklib/Safesave.h"

#include "classlib/core/AnsiString.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// How one handed-over text ended.
struct vSaveOutcome {
    AnsiString fileName;
    uint64_t tag = 0; // what the owner handed over with the text
    SafeSaveResult result;
};

class vSaveWorker {
public:
    // Writes a text as a file's new content (SaveFileReporting).
    using SaveFunction = std::function<SafeSaveResult(const AnsiString& fileName, const AnsiString& text)>;

    // Starts the thread. save writes each text; ended, when given, is called on the worker's thread
    // each time an outcome is ready to be taken (to wake the owner's thread).
    explicit vSaveWorker(SaveFunction save, std::function<void()> ended = {});
    // Writes what is still queued, then ends the thread and waits for it.
    ~vSaveWorker();
    vSaveWorker(const vSaveWorker&) = delete;
    vSaveWorker& operator=(const vSaveWorker&) = delete;

    // Queues the text to be written as the file's new content. A text of the same file still queued
    // (not yet begun) is replaced in its place, tag and all.
    void Queue(const AnsiString& fileName, const AnsiString& text, uint64_t tag);
    // The outcomes ready since the last call, in the order the saves ended.
    std::vector<vSaveOutcome> TakeOutcomes();
    // Nothing queued and no save under way (outcomes may still wait to be taken).
    bool Idle() const;

private:
    struct Job {
        AnsiString fileName;
        AnsiString text;
        uint64_t tag = 0;
    };

    SaveFunction save_;
    std::function<void()> ended_;
    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::vector<vSaveOutcome> outcomes_;
    bool saving_ = false;
    bool ending_ = false;
    std::thread thread_;

    void Run();
};

// Which changes a save holds: each change counts one up, a save takes the count with its text, and
// its good end marks the changes up to that count saved. A change made while a save is under way
// stays unsaved, whatever that save's end.
class vSavedChanges {
public:
    void MarkChanged() { ++made_; }
    bool Changed() const { return saved_ != made_; }
    // The count a text taken now holds.
    uint64_t Made() const { return made_; }
    // A save whose text held the count ended well.
    void Saved(uint64_t count)
    {
        if (count > saved_ && count <= made_)
            saved_ = count;
    }
    // What is held now is what the file holds (it was read again, or nothing is to be saved).
    void AllSaved() { saved_ = made_; }

private:
    uint64_t made_ = 0;
    uint64_t saved_ = 0;
};
