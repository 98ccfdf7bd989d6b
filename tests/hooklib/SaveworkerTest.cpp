#include "hooklib/Saveworker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long a test waits for the worker before it fails; never reached when the worker works.
constexpr auto waitBound = std::chrono::seconds(20);

// A disk whose writes wait at a gate until the test opens it. It records every write in order, with
// the thread that made it, how many writes ran at once, and how often the worker said one ended.
class GatedDisk {
public:
    struct Write {
        std::string fileName;
        std::string text;
        std::thread::id thread;
    };

    SafeSaveResult Save(const AnsiString& fileName, const AnsiString& text)
    {
        std::unique_lock<std::mutex> guard(lock_);
        writes_.push_back({fileName.str(), text.str(), std::this_thread::get_id()});
        if (++running_ > mostAtOnce_)
            mostAtOnce_ = running_;
        changed_.notify_all();
        changed_.wait(guard, [this] { return open_; });
        --running_;
        if (text.str() == "throw")
            throw std::runtime_error("the disk went away");
        SafeSaveResult result;
        result.outcome = text.str() == "busy" ? SafeSaveOutcome::busy : SafeSaveOutcome::saved;
        return result;
    }
    vSaveWorker::SaveFunction Function()
    {
        return [this](const AnsiString& fileName, const AnsiString& text) { return Save(fileName, text); };
    }
    // The worker's ended.
    std::function<void()> Ended()
    {
        return [this] {
            std::lock_guard<std::mutex> guard(lock_);
            ++ended_;
            changed_.notify_all();
        };
    }
    void Open()
    {
        std::lock_guard<std::mutex> guard(lock_);
        open_ = true;
        changed_.notify_all();
    }
    // Wait until count writes have begun, or the worker has said count times that one ended; false
    // past the bound.
    bool AwaitWrites(size_t count)
    {
        return Await([&] { return writes_.size() >= count; });
    }
    bool AwaitEnds(int count)
    {
        return Await([&] { return ended_ >= count; });
    }
    std::vector<Write> Writes()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return writes_;
    }
    int MostAtOnce()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return mostAtOnce_;
    }
    int Ends()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return ended_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Write> writes_;
    bool open_ = false;
    int running_ = 0;
    int mostAtOnce_ = 0;
    int ended_ = 0;

    template <class Condition>
    bool Await(Condition condition)
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, waitBound, condition);
    }
};

std::string Summary(const std::vector<vSaveOutcome>& outcomes)
{
    std::string text;
    for (const vSaveOutcome& outcome : outcomes)
        text += outcome.fileName.str() + "#" + std::to_string(outcome.tag) + ":" +
                (outcome.result.Saved() ? "saved" : "not saved") + " ";
    return text;
}

} // namespace

// The caller hands a text over and goes on while the write waits; the write runs on the worker's
// thread, and its outcome comes back tagged, once, with a call of ended.
TEST(SaveWorker, WritesOffTheCallersThreadAndHandsTheOutcomeBack)
{
    GatedDisk disk;
    vSaveWorker worker(disk.Function(), disk.Ended());
    EXPECT_TRUE(worker.Idle());

    worker.Queue("ql.set", "busy", 7);
    ASSERT_TRUE(disk.AwaitWrites(1));
    EXPECT_FALSE(worker.Idle()) << "a write under way";
    EXPECT_TRUE(worker.TakeOutcomes().empty()) << "an outcome before the write ended";
    EXPECT_NE(disk.Writes()[0].thread, std::this_thread::get_id());

    disk.Open();
    ASSERT_TRUE(disk.AwaitEnds(1));
    EXPECT_TRUE(worker.Idle());
    const std::vector<vSaveOutcome> outcomes = worker.TakeOutcomes();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].fileName, "ql.set");
    EXPECT_EQ(outcomes[0].tag, 7u);
    EXPECT_EQ(outcomes[0].result.outcome, SafeSaveOutcome::busy);
    EXPECT_TRUE(worker.TakeOutcomes().empty()) << "an outcome is taken once";
    EXPECT_EQ(disk.Ends(), 1);
}

// While a write of a file waits, newer texts of it replace one another in the queue, in the place of
// the first: only the newest is written, after the one under way and before files queued later. No
// two writes ever run at once.
TEST(SaveWorker, ANewerTextReplacesAQueuedOneAndNoOlderTextLandsAfterIt)
{
    GatedDisk disk;
    vSaveWorker worker(disk.Function(), disk.Ended());
    worker.Queue("ql.set", "first", 1);
    ASSERT_TRUE(disk.AwaitWrites(1)) << "the first write did not begin";
    worker.Queue("ql.set", "second", 2);
    worker.Queue("detect.set", "templates", 1);
    worker.Queue("ql.set", "third", 3);
    disk.Open();
    ASSERT_TRUE(disk.AwaitEnds(3));
    EXPECT_TRUE(worker.Idle());

    std::vector<std::string> written;
    for (const GatedDisk::Write& write : disk.Writes())
        written.push_back(write.fileName + ":" + write.text);
    EXPECT_EQ(written, (std::vector<std::string>{"ql.set:first", "ql.set:third", "detect.set:templates"}));
    EXPECT_EQ(disk.MostAtOnce(), 1);
    EXPECT_EQ(Summary(worker.TakeOutcomes()), "ql.set#1:saved ql.set#3:saved detect.set#1:saved ");
}

// A write that throws wrote nothing: its outcome says it failed, and the next text is still written.
TEST(SaveWorker, AWriteThatThrowsEndsFailedAndTheWorkGoesOn)
{
    GatedDisk disk;
    disk.Open();
    vSaveWorker worker(disk.Function(), disk.Ended());
    worker.Queue("detect.set", "throw", 4);
    worker.Queue("ql.set", "settings", 5);
    ASSERT_TRUE(disk.AwaitEnds(2));
    const std::vector<vSaveOutcome> outcomes = worker.TakeOutcomes();
    ASSERT_EQ(outcomes.size(), 2u) << Summary(outcomes);
    EXPECT_EQ(outcomes[0].result.outcome, SafeSaveOutcome::failed);
    EXPECT_FALSE(outcomes[0].result.cause.IsEmpty());
    EXPECT_TRUE(outcomes[1].result.Saved());
}

// The owner's stop ends the worker: what was handed over is written first, none of it dropped.
TEST(SaveWorker, AnEndingWorkerWritesWhatIsStillQueued)
{
    GatedDisk disk;
    auto worker = std::make_unique<vSaveWorker>(disk.Function());
    worker->Queue("ql.set", "settings", 1);
    ASSERT_TRUE(disk.AwaitWrites(1));
    worker->Queue("detect.set", "templates", 1);
    std::thread ending([&] { worker.reset(); });
    disk.Open();
    ending.join();
    ASSERT_EQ(disk.Writes().size(), 2u);
    EXPECT_EQ(disk.Writes()[1].fileName, "detect.set");
}
