/*
 * Runs file saves on one background thread, with jobs and outcomes passed through two containers
 * under one mutex. Queue adds or replaces a job and wakes Run, which takes the front job, calls
 * the save function and stores the outcome for TakeOutcomes. The mutex is released during the
 * save, so Queue and TakeOutcomes do not wait for a file.
 */
#include "hooklib/Saveworker.h"

#include "platform/Entryguard.h"

#include <utility>

vSaveWorker::vSaveWorker(SaveFunction save, std::function<void()> ended)
    : save_(std::move(save)), ended_(std::move(ended))
{
    thread_ = std::thread([this] { platform::GuardEntry("vSaveWorker", [this] { Run(); }); });
}

vSaveWorker::~vSaveWorker()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Set under the lock: otherwise the worker could test its wait condition, miss the change
        // and sleep through the wake-up, and the join would not return.
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void vSaveWorker::Queue(const AnsiString& fileName, const AnsiString& text, uint64_t tag)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        bool replaced = false;
        for (Job& job : queue_)
            if (job.fileName == fileName) {
                // A job being saved has already left the queue, so a new text for its file becomes
                // a new job.
                job.text = text;
                job.tag = tag;
                replaced = true;
                break;
            }
        if (!replaced)
            queue_.push_back(Job{fileName, text, tag});
    }
    wake_.notify_all();
}

std::vector<vSaveOutcome> vSaveWorker::TakeOutcomes()
{
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<vSaveOutcome> taken;
    taken.swap(outcomes_);
    return taken;
}

bool vSaveWorker::Idle() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return queue_.empty() && !saving_;
}

void vSaveWorker::Run()
{
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return ending_ || !queue_.empty(); });
        // An ending worker still writes what was handed to it: the owner counts on those saves.
        if (queue_.empty())
            return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        // Set before the lock is released: the queue may now be empty, and Idle would otherwise
        // answer true during the save.
        saving_ = true;
        guard.unlock();
        vSaveOutcome outcome{job.fileName, job.tag, SafeSaveResult{}};
        // The owner learns of every text it handed over: a save that threw wrote nothing.
        try {
            outcome.result = save_(job.fileName, job.text);
        } catch (...) {
            outcome.result.outcome = SafeSaveOutcome::failed;
            outcome.result.cause = "the save stopped on an unexpected error";
        }
        guard.lock();
        saving_ = false;
        outcomes_.push_back(std::move(outcome));
        if (ended_) {
            // Unlocked so that the callback can call TakeOutcomes, which locks the same
            // non-recursive mutex.
            guard.unlock();
            ended_();
            guard.lock();
        }
    }
}
