/*
 * Drives a reader-writer lock from chosen threads and from a stress run, and reads its fields
 * directly to check its bookkeeping. A test posts lambdas to an Actor, whose own thread runs them
 * in turn and sets a flag; the test polls that flag, or the lock's state, through WaitUntil. The
 * lock records which thread reads, so an EndRead or EndWrite has to run on the actor that made the
 * matching Begin call. Where a writer must block, the test waits until WaitingWriter shows it
 * before the next step, so the order does not depend on timing. MREWResizeArray is tested alone on
 * a plain table.
 */
#include "kelmlib/base/Vmrew.h"

#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// An upper bound, not a delay: a wait ends as soon as its condition holds, so only a failing test
// spends the 20 seconds.
constexpr auto limit = std::chrono::seconds(20);

// Waits for the condition without sleeping; false when it did not come within the limit.
bool WaitUntil(const std::function<bool()>& condition)
{
    auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock on each turn, so one that already holds returns
    // true at once.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A thread that runs the steps it is given, one after another, so that a test can say which thread
// takes which lock when. A step that never returns (a deadlock) is left behind with its thread.
class Actor {
public:
    // Owned jointly by the poster and the queue or running thread, so it lives until the last of
    // them lets go. error is a plain string: it is written before done is set and may be read only
    // once done was seen true.
    struct Step {
        std::function<void()> body;
        std::atomic<bool> done{false};
        std::string error; // the text of a const char* the body threw
    };

    Actor() : shared_(std::make_shared<Shared>())
    {
        // The thread holds its own reference to Shared and nothing of the Actor, so a detached
        // thread stuck in a step still has its queue and mutex after the Actor is gone.
        thread_ = std::thread([s = shared_] { Run(*s); });
    }
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;
    ~Actor()
    {
        {
            // Set under the guard, or the thread could test its condition, miss the change and
            // then sleep through the notification.
            std::lock_guard<std::mutex> lock(shared_->guard);
            shared_->stop = true;
        }
        shared_->changed.notify_all();
        // Joining a thread stuck in a step would hang the whole test run, so only an idle one is
        // joined; it finds stop set and the queue empty and returns.
        if (Idle())
            thread_.join();
        else
            thread_.detach();
    }

    // Returns without waiting, which lets a test post a step that is meant to block. Whatever the
    // body captures by reference must live until the step is done.
    std::shared_ptr<Step> Post(std::function<void()> body)
    {
        auto step = std::make_shared<Step>();
        step->body = std::move(body);
        {
            std::lock_guard<std::mutex> lock(shared_->guard);
            shared_->queue.push_back(step);
        }
        shared_->changed.notify_all();
        return step;
    }
    // Runs the body and waits for it within the limit.
    bool Do(std::function<void()> body)
    {
        // False means only that the step was not done in time; it may still be queued or running.
        // A body that threw a const char* counts as done, and its text is lost with the step, so a
        // test that wants the text uses Post.
        auto step = Post(std::move(body));
        return WaitUntil([&] { return step->done.load(); });
    }
    // Asked on the actor's own thread, as that is the id the lock records. Fetch it before posting
    // a step that blocks: a later request would queue behind that step.
    uint32_t Id()
    {
        std::atomic<uint32_t> id{0};
        Do([&] { id = platform::CurrentThreadId(); });
        return id;
    }

private:
    // guard covers queue and stop. busy is set under guard but cleared without it, which is why it
    // is atomic.
    struct Shared {
        std::mutex guard;
        std::condition_variable changed;
        std::deque<std::shared_ptr<Step>> queue;
        bool stop = false;
        std::atomic<bool> busy{false};
    };

    static void Run(Shared& s)
    {
        for (;;) {
            std::shared_ptr<Step> step;
            {
                std::unique_lock<std::mutex> lock(s.guard);
                s.changed.wait(lock, [&] { return s.stop || !s.queue.empty(); });
                // Reached with an empty queue only after stop, so steps posted before the stop are
                // still run.
                if (s.queue.empty())
                    return;
                step = s.queue.front();
                s.queue.pop_front();
                // Set under the same guard as the removal from the queue; otherwise Idle could see
                // an empty queue and no running step while one is about to start.
                s.busy = true;
            }
            // Catches only const char*, the type the lock throws for a refused upgrade. An
            // exception of another type would leave the thread function and end the process.
            try {
                step->body();
            } catch (const char* text) {
                step->error = text;
            }
            // busy is cleared before done is set: a test that has seen done may destroy the Actor
            // at once, and Idle must by then allow the join.
            s.busy = false;
            step->done = true;
        }
    }
    bool Idle()
    {
        std::lock_guard<std::mutex> lock(shared_->guard);
        return !shared_->busy && shared_->queue.empty();
    }

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

// The lock lives on the heap; a test that failed (perhaps with a thread stuck inside it) leaves it
// there rather than destroy it under that thread.
class MrewTest : public ::testing::Test {
protected:
    vMREWSynchronizer& lock = *new vMREWSynchronizer;

    void TearDown() override
    {
        if (!HasFailure())
            delete &lock;
    }

    // These three are polled while other threads change them, hence the atomic loads. SavedReaders
    // and the table are read plainly, at points where the actors have finished or are blocked.
    int32_t Counter() { return platform::AtomicLoad(lock.Counter); }
    bool Writing() { return platform::AtomicLoad(lock.Writing); }
    uint32_t WaitingWriter() { return platform::AtomicLoad(lock.WaitingWriter); }
    // Table entries in use.
    int UsedEntries()
    {
        int n = 0;
        // ThreadId 0 marks a free entry. The loop stops at ThreadCount, so the spare entry behind
        // it is not counted.
        for (int32_t i = 0; i < lock.ThreadCount; ++i)
            n += lock.Threads[i].ThreadId != 0;
        return n;
    }
    // The state the lock must return to once each Begin call has had its End. ThreadCount is left
    // out, because a table that grew keeps its size.
    void ExpectIdle()
    {
        EXPECT_EQ(Counter(), 0);
        EXPECT_EQ(lock.SavedReaders, 0);
        EXPECT_FALSE(Writing());
        EXPECT_EQ(WaitingWriter(), 0u);
        EXPECT_EQ(UsedEntries(), 0);
        EXPECT_TRUE(lock.NoReaders.IsSet());
    }
};

TEST_F(MrewTest, StartsIdleWithThreeScannedEntriesAndOneSpare)
{
    EXPECT_EQ(lock.ThreadCount, 3);
    // Reads four entries although ThreadCount is 3: index 3 is the spare, which must be allocated
    // and zeroed as well.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lock.Threads[i].ThreadId, 0u);
        EXPECT_EQ(lock.Threads[i].Depth, 0);
    }
    ExpectIdle();
}

TEST_F(MrewTest, NestedReadsCountEachAndFreeTheEntryAtTheEnd)
{
    lock.BeginRead();
    lock.BeginRead();
    // Counter counts reads, not threads: both reads share one entry, whose Depth goes 2, 1 and
    // then frees it.
    EXPECT_EQ(Counter(), 2);
    EXPECT_EQ(lock.Threads[0].ThreadId, platform::CurrentThreadId());
    EXPECT_EQ(lock.Threads[0].Depth, 2);
    EXPECT_FALSE(lock.NoReaders.IsSet());
    lock.EndRead();
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(lock.Threads[0].Depth, 1);
    lock.EndRead();
    ExpectIdle();
}

TEST_F(MrewTest, LoneReaderBecomesWriterAndKeepsItsRead)
{
    Actor a;
    ASSERT_TRUE(a.Do([&] {
        lock.BeginRead();
        lock.BeginWrite(); // nobody else reads: no wait
    }));
    EXPECT_TRUE(Writing());
    // While a write lasts, Counter holds the write depth and the thread's own reads are set aside
    // in SavedReaders. Here Counter is 1 before, during and after the write, each time for another
    // reason, so only Writing and SavedReaders tell the states apart.
    EXPECT_EQ(lock.SavedReaders, 1);
    EXPECT_EQ(Counter(), 1); // the write depth
    ASSERT_TRUE(a.Do([&] { lock.EndWrite(); }));
    EXPECT_FALSE(Writing());
    EXPECT_EQ(Counter(), 1); // the read is counted again
    EXPECT_FALSE(lock.NoReaders.IsSet());
    ASSERT_TRUE(a.Do([&] { lock.EndRead(); }));
    ExpectIdle();
}

TEST_F(MrewTest, ReadsOfTheWriterAreNotCounted)
{
    // Without a read before the write, and with one.
    for (bool readFirst : {false, true}) {
        SCOPED_TRACE(readFirst);
        if (readFirst)
            lock.BeginRead();
        lock.BeginWrite();
        lock.BeginRead();
        lock.BeginRead();
        // Four Begin calls were made when readFirst is true, yet Counter stays at the one write.
        // The only table entry comes from the read before the write; reads inside it make none.
        EXPECT_EQ(Counter(), 1);
        EXPECT_EQ(lock.SavedReaders, readFirst ? 1 : 0);
        EXPECT_EQ(UsedEntries(), readFirst ? 1 : 0);
        lock.EndRead();
        lock.EndRead();
        EXPECT_EQ(Counter(), 1);
        lock.EndWrite();
        if (readFirst)
            lock.EndRead();
        ExpectIdle();
    }
}

TEST_F(MrewTest, OnlyTheLastOfNestedWritesEndsTheWrite)
{
    lock.BeginWrite();
    lock.BeginWrite();
    lock.BeginWrite();
    // Each nested write adds one to Counter, so two EndWrite calls bring 3 down to 1 and the lock
    // is still held.
    EXPECT_EQ(Counter(), 3);
    lock.EndWrite();
    lock.EndWrite();
    EXPECT_TRUE(Writing());
    lock.EndWrite();
    ExpectIdle();
}

TEST_F(MrewTest, FourthSimultaneousReaderGrowsTheTableToSix)
{
    // All four must read at the same time: with three scanned entries, the fourth finds none free
    // and the table grows by three.
    Actor readers[4];
    for (auto& r : readers)
        ASSERT_TRUE(r.Do([&] { lock.BeginRead(); }));
    EXPECT_EQ(lock.ThreadCount, 6);
    EXPECT_EQ(Counter(), 4);
    EXPECT_EQ(UsedEntries(), 4);
    // Readers hold indices 0 to 3 of the six, so 4 and 5 are new and unused, and 6 is the spare
    // behind ThreadCount.
    for (int i = 4; i < 7; ++i)
        EXPECT_EQ(lock.Threads[i].ThreadId, 0u); // the new entries and the spare are zero
    for (auto& r : readers)
        ASSERT_TRUE(r.Do([&] { lock.EndRead(); }));
    ExpectIdle();
    EXPECT_EQ(lock.ThreadCount, 6); // never shrinks
}

TEST_F(MrewTest, FreedEntriesAreUsedAgainBeforeTheTableGrows)
{
    Actor a, b, c;
    // Nine first reads pass through three entries. Were a freed entry not found again, the first
    // reader of the second round would already grow the table.
    for (int round = 0; round < 3; ++round) {
        for (Actor* r : {&a, &b, &c})
            ASSERT_TRUE(r->Do([&] { lock.BeginRead(); }));
        for (Actor* r : {&a, &b, &c})
            ASSERT_TRUE(r->Do([&] { lock.EndRead(); }));
    }
    EXPECT_EQ(lock.ThreadCount, 3);
    ExpectIdle();
}

TEST_F(MrewTest, WriterWaitsForReadersAndNewReadersQueueBehindIt)
{
    Actor reader, writer, late;
    ASSERT_TRUE(reader.Do([&] { lock.BeginRead(); }));
    uint32_t writerId = writer.Id();
    auto write = writer.Post([&] { lock.BeginWrite(); });
    // Shows that the writer has reached its wait. Without this the late reader could get in first,
    // and the test would no longer check the queueing.
    ASSERT_TRUE(WaitUntil([&] { return WaitingWriter() == writerId; }));
    auto read = late.Post([&] { lock.BeginRead(); });
    // The reader already inside may nest further reads while the writer waits.
    ASSERT_TRUE(reader.Do([&] {
        // A thread that already reads must not queue behind the waiting writer: the writer waits
        // for that very read to end, and neither would go on.
        lock.BeginRead();
        lock.EndRead();
    }));
    EXPECT_FALSE(write->done);
    EXPECT_FALSE(Writing());

    ASSERT_TRUE(reader.Do([&] { lock.EndRead(); }));
    ASSERT_TRUE(WaitUntil([&] { return write->done.load(); }));
    EXPECT_TRUE(Writing());
    EXPECT_FALSE(read->done); // queued behind the writer
    ASSERT_TRUE(writer.Do([&] { lock.EndWrite(); }));
    ASSERT_TRUE(WaitUntil([&] { return read->done.load(); }));
    // This is the late reader's read, let in once the write ended.
    EXPECT_EQ(Counter(), 1);
    ASSERT_TRUE(late.Do([&] { lock.EndRead(); }));
    ExpectIdle();
}

TEST_F(MrewTest, UpgradeWaitsOnlyForTheOtherReaders)
{
    Actor upgrader, other;
    // Two own reads, so that the wait has to end at a count of 2 rather than 0: with the other
    // reader Counter is 3, and its EndRead brings it to 2.
    ASSERT_TRUE(upgrader.Do([&] {
        lock.BeginRead();
        lock.BeginRead();
    }));
    ASSERT_TRUE(other.Do([&] { lock.BeginRead(); }));
    uint32_t upgraderId = upgrader.Id();
    auto write = upgrader.Post([&] { lock.BeginWrite(); });
    ASSERT_TRUE(WaitUntil([&] { return WaitingWriter() == upgraderId; }));
    EXPECT_FALSE(write->done);

    ASSERT_TRUE(other.Do([&] { lock.EndRead(); }));
    ASSERT_TRUE(WaitUntil([&] { return write->done.load(); }));
    // Both own reads are set aside for the write and counted again by EndWrite, which is why two
    // EndRead calls follow it.
    EXPECT_EQ(lock.SavedReaders, 2);
    ASSERT_TRUE(upgrader.Do([&] {
        lock.EndWrite();
        lock.EndRead();
        lock.EndRead();
    }));
    ExpectIdle();
}

// A writer that passed its wait because only its own reads were left must not leave the lock
// looking reader-free while those reads go on: the next writer has to wait for them.
TEST_F(MrewTest, NextWriterWaitsForTheReadsAnUpgraderKept)
{
    Actor first, other, second;
    ASSERT_TRUE(first.Do([&] { lock.BeginRead(); }));
    ASSERT_TRUE(other.Do([&] { lock.BeginRead(); }));
    uint32_t firstId = first.Id();
    auto upgrade = first.Post([&] { lock.BeginWrite(); });
    ASSERT_TRUE(WaitUntil([&] { return WaitingWriter() == firstId; }));
    ASSERT_TRUE(other.Do([&] { lock.EndRead(); })); // wakes the upgrader: only its read is left
    ASSERT_TRUE(WaitUntil([&] { return upgrade->done.load(); }));
    ASSERT_TRUE(first.Do([&] { lock.EndWrite(); })); // still reading
    EXPECT_FALSE(lock.NoReaders.IsSet());

    uint32_t secondId = second.Id();
    auto write = second.Post([&] { lock.BeginWrite(); });
    // Waits for either outcome. Should the second writer get in too early, done ends the wait at
    // once and the next check reports it, instead of the time limit running out.
    ASSERT_TRUE(WaitUntil([&] { return write->done || WaitingWriter() == secondId; }));
    EXPECT_FALSE(write->done);
    EXPECT_FALSE(Writing());
    ASSERT_TRUE(first.Do([&] { lock.EndRead(); }));
    ASSERT_TRUE(WaitUntil([&] { return write->done.load(); }));
    ASSERT_TRUE(second.Do([&] { lock.EndWrite(); }));
    ExpectIdle();
}

// A writer waiting for readers holds the write lock; a reader that now asks to write would wait for
// that lock while the writer waits for its read. The waiting writer steps back and goes second.
TEST_F(MrewTest, WaitingWriterStepsBackForAnUpgradingReader)
{
    Actor reader, writer;
    ASSERT_TRUE(reader.Do([&] { lock.BeginRead(); }));
    uint32_t writerId = writer.Id();
    auto write = writer.Post([&] { lock.BeginWrite(); });
    ASSERT_TRUE(WaitUntil([&] { return WaitingWriter() == writerId; }));

    // Do returns only when the upgrade was granted, so this line by itself would time out if the
    // waiting writer kept the write lock.
    ASSERT_TRUE(reader.Do([&] { lock.BeginWrite(); }));
    EXPECT_TRUE(Writing());
    EXPECT_EQ(lock.SavedReaders, 1);
    EXPECT_FALSE(write->done);
    ASSERT_TRUE(reader.Do([&] { lock.EndWrite(); }));
    EXPECT_FALSE(write->done); // the reader still reads
    ASSERT_TRUE(reader.Do([&] { lock.EndRead(); }));
    ASSERT_TRUE(WaitUntil([&] { return write->done.load(); }));
    // The writer had no read of its own; the 1 seen earlier belonged to the reader's upgrade.
    EXPECT_EQ(lock.SavedReaders, 0);
    ASSERT_TRUE(writer.Do([&] { lock.EndWrite(); }));
    ExpectIdle();
}

TEST_F(MrewTest, SecondSimultaneousUpgradeIsRefused)
{
    Actor one, two;
    ASSERT_TRUE(one.Do([&] { lock.BeginRead(); }));
    ASSERT_TRUE(two.Do([&] { lock.BeginRead(); }));
    uint32_t oneId = one.Id();
    auto upgrade = one.Post([&] { lock.BeginWrite(); });
    ASSERT_TRUE(WaitUntil([&] { return WaitingWriter() == oneId; }));

    // Each of the two holds a read the other would wait for, so neither could finish; the later
    // one gets an exception instead. Posted rather than run with Do, to keep the step and its
    // error text.
    auto refused = two.Post([&] { lock.BeginWrite(); });
    ASSERT_TRUE(WaitUntil([&] { return refused->done.load(); }));
    EXPECT_EQ(refused->error, "Read lock upgrade conflict");
    EXPECT_FALSE(upgrade->done);
    ASSERT_TRUE(two.Do([&] { lock.EndRead(); })); // it still held its read
    ASSERT_TRUE(WaitUntil([&] { return upgrade->done.load(); }));
    ASSERT_TRUE(one.Do([&] {
        lock.EndWrite();
        lock.EndRead();
    }));
    ExpectIdle();
}

// All static, so that Capture can be handed over without an object. The count carries over between
// uses and has to be reset first.
struct Reported {
    static inline std::string expression, source;
    static inline int count = 0;
    static void Capture(const char* e, const char* s)
    {
        expression = e;
        source = s;
        ++count;
    }
};

TEST_F(MrewTest, EndReadWithoutReadReportsTheAssertionAndChangesNothing)
{
    Reported::count = 0;
    auto previous = platform::SetAssertionReporter(&Reported::Capture);
    Actor other;
    // Another thread's read gives the stray EndRead something to damage: Counter and the used
    // entries are both 1 and must stay so.
    ASSERT_TRUE(other.Do([&] { lock.BeginRead(); }));
    lock.EndRead();
    platform::SetAssertionReporter(previous);

    EXPECT_EQ(Reported::count, 1);
    EXPECT_EQ(Reported::expression, "I < endThreadIndex");
    EXPECT_EQ(Reported::source, "KelmLib\\vWorld");
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(UsedEntries(), 1);
    ASSERT_TRUE(other.Do([&] { lock.EndRead(); }));
    ExpectIdle();
}

TEST_F(MrewTest, DestructionWaitsForTheLastReader)
{
    // A lock of its own, because the test deletes it and TearDown deletes the fixture's.
    auto* doomed = new vMREWSynchronizer;
    Actor reader, destroyer;
    ASSERT_TRUE(reader.Do([&] { doomed->BeginRead(); }));
    auto destroy = destroyer.Post([&] { delete doomed; });
    // The destructor shows up as a waiting writer. The fields can still be read here, because the
    // destructor cannot finish while the reader is inside.
    ASSERT_TRUE(WaitUntil([&] { return platform::AtomicLoad(doomed->WaitingWriter) != 0; }));
    EXPECT_FALSE(destroy->done);
    ASSERT_TRUE(reader.Do([&] { doomed->EndRead(); }));
    EXPECT_TRUE(WaitUntil([&] { return destroy->done.load(); }));
}

TEST(MREWResizeArrayTest, KeepsGrowsZeroesAndFrees)
{
    using Record = vMREWSynchronizer::vActiveThreadRecord;
    Record* table = nullptr;
    int32_t count = 0;
    // Starts from a null table with count 0, so the first call is also the allocation.
    MREWResizeArray(&table, &count, 2, true);
    ASSERT_EQ(count, 2);
    table[0] = {7, 1};
    table[1] = {9, 2};
    Record* before = table;
    MREWResizeArray(&table, &count, 2, true); // same count: nothing happens
    EXPECT_EQ(table, before);

    // Checked by content, not by address, since growing may move the table. Entries 0 and 1 keep
    // their values and 2 to 4 arrive zeroed.
    MREWResizeArray(&table, &count, 5, true);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(table[0].ThreadId, 7u);
    EXPECT_EQ(table[1].Depth, 2);
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(table[i].ThreadId, 0u);
        EXPECT_EQ(table[i].Depth, 0);
    }
    MREWResizeArray(&table, &count, 1, false);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(table[0].ThreadId, 7u);
    // Count 0 frees the table and nulls the pointer, so nothing is left for the test to release.
    MREWResizeArray(&table, &count, 0, false);
    EXPECT_EQ(table, nullptr);
    EXPECT_EQ(count, 0);
}

// Readers with nested reads, writers with nested writes and reads inside them, and a reader that
// upgrades, all at once. Every section checks who else is inside; the writers' plain counter shows
// lost updates; the data must never be seen half written.
TEST_F(MrewTest, StressKeepsReadersAndWritersApart)
{
    constexpr int readerThreads = 4;
    constexpr int writerThreads = 2;
    constexpr int rounds = 20000;
    constexpr int cells = 16;

    // On the heap and shared with the threads: a thread stuck by a fault must not outlive it.
    struct State {
        // A plain pointer is enough: a deadlock fails the test, and TearDown then leaves the lock
        // in place for the stuck threads.
        vMREWSynchronizer* lock;
        std::atomic<int> readersInside{0};
        std::atomic<int> writersInside{0};
        std::atomic<int> violations{0};
        std::atomic<int> torn{0};
        std::atomic<int> miscounted{0};
        std::atomic<int> finished{0};
        std::atomic<bool> go{false};
        int64_t writes = 0; // changed only inside a write
        int data[cells] = {};

        void Check(bool ok)
        {
            if (!ok)
                ++violations;
        }
        void ReadData()
        {
            for (int i = 1; i < cells; ++i)
                if (data[i] != data[0])
                    ++torn;
        }
        // depth is the number of BeginWrite calls the thread holds, which Counter has to show even
        // with a read inside.
        void WriteSection(int depth)
        {
            ++writersInside;
            // The upgrader has left Reading before it asks to write, so the read it keeps does not
            // show in readersInside.
            Check(writersInside == 1 && readersInside == 0);
            // Reads of the writer are not counted: the counter stays the write depth.
            lock->BeginRead();
            if (platform::AtomicLoad(lock->Counter) != depth)
                ++miscounted;
            lock->EndRead();
            int value = data[0] + 1;
            for (int i = 0; i < cells; ++i)
                data[i] = value;
            ++writes;
            --writersInside;
        }
        // Inside a read: nobody writes.
        void Reading()
        {
            ++readersInside;
            Check(writersInside == 0);
            ReadData();
            --readersInside;
        }
        void ReadSection(std::mt19937& random)
        {
            lock->BeginRead();
            Reading();
            // None to two further reads, often begun while a writer waits: the case that would
            // deadlock if nested reads had to queue.
            int nested = int(random() % 3);
            for (int n = 0; n < nested; ++n)
                lock->BeginRead();
            Reading();
            for (int n = 0; n < nested; ++n)
                lock->EndRead();
            lock->EndRead();
        }
        // Holds the threads until all are created, as the first could otherwise do much of their
        // work alone.
        void WaitForGo()
        {
            while (!go)
                std::this_thread::yield();
        }
    };
    auto state = std::make_shared<State>();
    state->lock = &lock;

    std::vector<std::thread> threads;
    for (int t = 0; t < readerThreads; ++t)
        threads.emplace_back([state, t] {
            // Each thread has a fixed seed, so its choices repeat from run to run; only the
            // interleaving differs.
            std::mt19937 random(t);
            state->WaitForGo();
            for (int r = 0; r < rounds; ++r)
                state->ReadSection(random);
            ++state->finished;
        });
    for (int t = 0; t < writerThreads; ++t)
        threads.emplace_back([state, t] {
            std::mt19937 random(100 + t);
            state->WaitForGo();
            for (int r = 0; r < rounds / 4; ++r) {
                state->lock->BeginWrite();
                state->WriteSection(1);
                if (random() % 2) {
                    state->lock->BeginWrite();
                    state->WriteSection(2);
                    state->lock->EndWrite();
                }
                state->lock->EndWrite();
            }
            ++state->finished;
        });
    // There is just one upgrader on purpose: of two at once, one would be refused with an
    // exception, and nothing here catches it.
    threads.emplace_back([state] {
        std::mt19937 random(200);
        state->WaitForGo();
        for (int r = 0; r < rounds / 4; ++r) {
            state->lock->BeginRead();
            state->Reading();
            state->lock->BeginWrite(); // the upgrade
            state->WriteSection(1);
            state->lock->EndWrite();
            // The read outlasted the write, so no other writer may have come in between.
            state->Reading();
            state->lock->EndRead();
            state->ReadSection(random);
        }
        ++state->finished;
    });

    state->go = true;
    int all = int(threads.size());
    bool done = WaitUntil([&] { return state->finished == all; });
    // Joined or detached before the assertion below can leave the test, since destroying a
    // joinable std::thread terminates the process.
    for (auto& t : threads)
        if (done)
            t.join();
        else
            t.detach();
    ASSERT_TRUE(done) << "deadlock: " << state->finished << " of " << all << " threads finished";

    EXPECT_EQ(state->violations, 0);
    EXPECT_EQ(state->torn, 0);
    EXPECT_EQ(state->miscounted, 0);
    // Two writers and the upgrader make 5000 rounds each, so at least 15000 writes; the nested
    // ones come on top and vary with the random choice.
    EXPECT_GE(state->writes, int64_t((writerThreads + 1) * (rounds / 4)));
    // Each WriteSection adds one to both, so two overlapping writes would make them drift apart.
    EXPECT_EQ(state->data[0], state->writes); // no write was lost
    ExpectIdle();
}

} // namespace
