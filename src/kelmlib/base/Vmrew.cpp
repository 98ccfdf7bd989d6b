#include "kelmlib/base/Vmrew.h"

// Every look at the thread table, the counters and Writing happens under the spin lock, so that a
// writer deciding to start sees each reader either before or after its whole EndRead, never between
// freeing its entry and giving back its count (which would leave that count in the writer's depth).

using namespace platform;

vMREWSynchronizer::vMREWSynchronizer()
{
    MREWResizeArray(&Threads, &ThreadCount, 4, true);
    ThreadCount = 3;
}

vMREWSynchronizer::~vMREWSynchronizer()
{
    try {
        BeginWrite();
    } catch (...) {
        // Only a conflicting upgrade is refused; the lock is going away whatever happens.
    }
    MREWResizeArray(&Threads, &ThreadCount, 0, false);
    // WriteLock and NoReaders close with the members, the critical section while still held.
}

void vMREWSynchronizer::LockTable()
{
    uint32_t me = CurrentThreadId();
    while (AtomicExchange(SpinLock, me) != 0)
        YieldTimeSlice();
}

int32_t vMREWSynchronizer::FindEntry(uint32_t id) const
{
    for (int32_t i = 0; i < ThreadCount; ++i)
        if (Threads[i].ThreadId == id)
            return i;
    return -1;
}

bool vMREWSynchronizer::OnlyWriterReads()
{
    uint32_t writer = AtomicLoad(WaitingWriter);
    if (writer == 0)
        return false;
    for (int32_t i = 0; i < ThreadCount; ++i) {
        uint32_t id = Threads[i].ThreadId;
        if (id != 0 && id != writer)
            return false;
    }
    return true;
}

bool vMREWSynchronizer::WriterIsOnlyReader()
{
    LockTable();
    bool only = OnlyWriterReads();
    UnlockTable();
    return only;
}

void vMREWSynchronizer::GrowTable()
{
    // Three more scanned entries; the allocation keeps its one spare entry beyond them. A failed
    // allocation leaves the table as it was.
    int32_t n = ThreadCount + 1;
    MREWResizeArray(&Threads, &n, n + 3, true);
    ThreadCount = n - 1;
}

void vMREWSynchronizer::BeginRead()
{
    uint32_t me = CurrentThreadId();

    LockTable();
    int32_t i = FindEntry(me);
    if (i >= 0) {
        // A nested read: never blocks, and is not counted while this thread writes.
        if (!AtomicLoad(Writing)) {
            AtomicIncrement(Counter);
            ++Threads[i].Depth;
        }
        UnlockTable();
        return;
    }
    UnlockTable();

    // A new reader queues behind the writer and behind a writer that waits for readers.
    WriteLock.Enter();
    bool first = false;
    LockTable();
    if (!AtomicLoad(Writing)) {
        int32_t free = -1;
        for (i = 0; i < ThreadCount; ++i) {
            if (Threads[i].ThreadId == me)
                break;
            if (free < 0 && Threads[i].ThreadId == 0)
                free = i;
        }
        if (i < ThreadCount) {
            ++Threads[i].Depth;
        } else {
            if (free < 0) {
                try {
                    free = ThreadCount;
                    GrowTable();
                } catch (...) {
                    UnlockTable();
                    WriteLock.Leave();
                    throw;
                }
            }
            Threads[free] = {me, 1};
        }
        first = AtomicIncrement(Counter) == 1;
    }
    UnlockTable();
    if (first)
        NoReaders.Reset();
    WriteLock.Leave();
}

void vMREWSynchronizer::EndRead()
{
    uint32_t me = CurrentThreadId();

    LockTable();
    if (AtomicLoad(Writing)) {
        // Matches a read of the writer that was not counted.
        UnlockTable();
        return;
    }
    int32_t i = FindEntry(me);
    if (i < 0) {
        UnlockTable();
        ReportAssertion("I < endThreadIndex", "KelmLib\\vWorld");
        return;
    }
    if (--Threads[i].Depth == 0)
        Threads[i].ThreadId = 0;
    bool wake = AtomicDecrement(Counter) == 0 || OnlyWriterReads();
    UnlockTable();
    if (wake)
        NoReaders.Set();
}

void vMREWSynchronizer::BeginWrite()
{
    uint32_t me = CurrentThreadId();

    LockTable();
    bool upgrading = !AtomicLoad(Writing) && FindEntry(me) >= 0;
    UnlockTable();
    if (upgrading) {
        // A writer that holds WriteLock and waits for our reads would never let us in: it must step
        // back. Two reading threads that both want to write cannot both be served.
        if (AtomicCompareExchange(Upgrading, me, 0u) != 0)
            throw "Read lock upgrade conflict";
        NoReaders.Set(); // wakes such a writer
    }

    WriteLock.Enter();
    while (!AtomicLoad(Writing)) {
        AtomicStore(WaitingWriter, me);
        // Reset before looking: a reader that ends after the look sets the event again. A signal
        // left from earlier only costs one more look.
        NoReaders.Reset();
        LockTable();
        bool start = AtomicLoad(Counter) == 0 || OnlyWriterReads();
        if (start) {
            SavedReaders = AtomicLoad(Counter);
            AtomicStore(Counter, 0);
            AtomicStore(WaitingWriter, 0u);
            AtomicStore(Writing, true);
        }
        UnlockTable();
        if (start)
            break;

        uint32_t upgrader = AtomicLoad(Upgrading);
        if (upgrader != 0 && upgrader != me) {
            // Let the reading thread write first; we have not begun and lose nothing.
            AtomicStore(WaitingWriter, 0u);
            WriteLock.Leave();
            YieldTimeSlice();
            WriteLock.Enter();
            continue;
        }
        NoReaders.Wait();
    }
    if (upgrading)
        AtomicStore(Upgrading, 0u);
    AtomicIncrement(Counter);
}

void vMREWSynchronizer::EndWrite()
{
    if (AtomicDecrement(Counter) == 0) {
        LockTable();
        int32_t readers = SavedReaders;
        AtomicStore(Counter, readers);
        SavedReaders = 0;
        AtomicStore(Writing, false);
        UnlockTable();
        // The writer's wait may have left the event in either state; make it tell the truth again.
        if (readers == 0)
            NoReaders.Set();
        else
            NoReaders.Reset();
    }
    WriteLock.Leave();
}
