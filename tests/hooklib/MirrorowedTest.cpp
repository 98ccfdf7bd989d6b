// The rebuild of the mirrors a change leaves owed: its marks in a data folder of the test's own, and
// the launcher's worker with a rebuild that the test holds, fails or lets through.
#include "hooklib/Mirrorowed.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// How long a test waits for the worker before it fails; never reached when the worker works.
constexpr auto waitBound = std::chrono::seconds(20);

std::vector<std::string> Sorted(const std::vector<AnsiString>& marks)
{
    std::vector<std::string> names;
    for (const AnsiString& mark : marks)
        names.push_back(mark.str());
    std::sort(names.begin(), names.end());
    return names;
}

// A rebuild the test drives: each call is recorded with the marks there when it began, runs what the
// test gave it for that call (by default: it ran to its end), and the test waits for calls.
class HeldRebuild {
public:
    explicit HeldRebuild(const AnsiString& data) : data_(data) {}

    // What the n-th call (from 0) does instead of answering true.
    std::vector<std::function<bool(const std::function<bool()>& stopped)>> calls;

    vMirrorWorker::Rebuild Function()
    {
        return [this](const std::function<bool()>& stopped) {
            size_t n;
            {
                std::lock_guard<std::mutex> guard(lock_);
                n = seen_.size();
                seen_.push_back(Sorted(OwedMirrorMarks(data_)));
                changed_.notify_all();
            }
            bool done = true;
            std::exception_ptr thrown;
            try {
                if (n < calls.size() && calls[n])
                    done = calls[n](stopped);
            } catch (...) {
                thrown = std::current_exception();
            }
            {
                std::lock_guard<std::mutex> guard(lock_);
                ++ended_;
                changed_.notify_all();
            }
            if (thrown)
                std::rethrow_exception(thrown);
            return done;
        };
    }
    // Waits until that many calls have ended; false past the bound.
    bool WaitEnded(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, waitBound, [&] { return ended_ >= count; });
    }
    // The marks each call found.
    std::vector<std::vector<std::string>> Seen()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return seen_;
    }

private:
    AnsiString data_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::vector<std::string>> seen_;
    size_t ended_ = 0;
};

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + waitBound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class MirrorOwed : public ::testing::Test {
protected:
    TempFolder folder;
    AnsiString data = AnsiString(folder.Path().string());
};

} // namespace

TEST_F(MirrorOwed, EachRecordIsAMarkOfItsOwnAndOnlyTheMarksNamedAreCleared)
{
    EXPECT_TRUE(OwedMirrorMarks(data).empty());
    ASSERT_TRUE(RecordMirrorOwed(data));
    ASSERT_TRUE(RecordMirrorOwed(data));
    const std::vector<AnsiString> first = OwedMirrorMarks(data);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NE(first[0], first[1]);
    ASSERT_TRUE(RecordMirrorOwed(data));
    ClearOwedMirrorMarks(data, first);
    const std::vector<AnsiString> left = OwedMirrorMarks(data);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::count(first.begin(), first.end(), left[0]), 0);
    EXPECT_FALSE(RecordMirrorOwed(AnsiString())) << "no data folder, no mark";
}

// What an earlier run left owed is rebuilt at the start; a mark made while a rebuild runs outlives
// it, and the next wake rebuilds again.
TEST_F(MirrorOwed, ARebuildRemovesOnlyTheMarksItFoundBeforeItBegan)
{
    ASSERT_TRUE(RecordMirrorOwed(data));
    const std::vector<std::string> atStart = Sorted(OwedMirrorMarks(data));
    HeldRebuild rebuild(data);
    std::vector<std::string> madeMeanwhile;
    rebuild.calls.push_back([&](const std::function<bool()>&) {
        RecordMirrorOwed(data);
        for (const std::string& mark : Sorted(OwedMirrorMarks(data)))
            if (std::find(atStart.begin(), atStart.end(), mark) == atStart.end())
                madeMeanwhile.push_back(mark);
        return true;
    });
    vMirrorWorker worker(data, rebuild.Function());
    ASSERT_TRUE(rebuild.WaitEnded(1));
    ASSERT_TRUE(WaitUntil([&] { return worker.Completed() == 1; }));
    EXPECT_EQ(rebuild.Seen()[0], atStart);
    EXPECT_EQ(Sorted(OwedMirrorMarks(data)), madeMeanwhile);

    worker.Wake();
    ASSERT_TRUE(rebuild.WaitEnded(2));
    ASSERT_TRUE(WaitUntil([&] { return worker.Completed() == 2; }));
    EXPECT_EQ(rebuild.Seen()[1], madeMeanwhile);
    EXPECT_TRUE(OwedMirrorMarks(data).empty());

    // Nothing owed: a wake rebuilds nothing.
    worker.Wake();
    ASSERT_TRUE(RecordMirrorOwed(data));
    worker.Wake();
    ASSERT_TRUE(rebuild.WaitEnded(3));
    EXPECT_EQ(rebuild.Seen().size(), 3u);
}

TEST_F(MirrorOwed, ARebuildThatDidNotFinishKeepsItsMarksAndIsTriedAgain)
{
    ASSERT_TRUE(RecordMirrorOwed(data));
    const std::vector<std::string> owed = Sorted(OwedMirrorMarks(data));
    HeldRebuild rebuild(data);
    rebuild.calls.push_back([](const std::function<bool()>&) { return false; });
    rebuild.calls.push_back([](const std::function<bool()>&) -> bool { throw std::runtime_error("gone"); });
    vMirrorWorker worker(data, rebuild.Function(), {}, 1, 2);
    ASSERT_TRUE(rebuild.WaitEnded(3));
    ASSERT_TRUE(WaitUntil([&] { return worker.Completed() == 1; }));
    const auto seen = rebuild.Seen();
    ASSERT_EQ(seen.size(), 3u);
    for (const auto& marks : seen)
        EXPECT_EQ(marks, owed);
    EXPECT_TRUE(OwedMirrorMarks(data).empty());
}

// The launcher's stop ends a rebuild under way at its next step; its marks stay for the next start.
TEST_F(MirrorOwed, AStopEndsTheRebuildUnderWayAndKeepsItsMarks)
{
    ASSERT_TRUE(RecordMirrorOwed(data));
    HeldRebuild rebuild(data);
    rebuild.calls.push_back([](const std::function<bool()>& stopped) {
        // Steps until told to stop.
        const auto end = std::chrono::steady_clock::now() + waitBound;
        while (!stopped() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return false;
    });
    std::mutex lock;
    std::condition_variable told;
    bool ended = false;
    vMirrorWorker worker(data, rebuild.Function(), [&] {
        std::lock_guard<std::mutex> guard(lock);
        ended = true;
        told.notify_all();
    });
    ASSERT_TRUE(WaitUntil([&] { return rebuild.Seen().size() == 1; }));
    worker.Stop();
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(told.wait_for(guard, waitBound, [&] { return ended; }));
    }
    EXPECT_TRUE(worker.Ended());
    EXPECT_EQ(worker.Completed(), 0u);
    EXPECT_EQ(OwedMirrorMarks(data).size(), 1u);
}
