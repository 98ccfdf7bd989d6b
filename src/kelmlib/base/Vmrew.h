// vMREWSynchronizer: many threads may read a shared structure at once while a writer has it alone.
// Reads and writes nest per thread, a reading thread may become the writer, and the writer may read.
//
// Pair every BeginRead with an EndRead and every BeginWrite with an EndWrite on the same thread.
// Waits have no time limit.
#pragma once

#include "kelmlib/base/Optimum.h"

#include "platform/Sync.h"

#include <cstdint>

class vMREWSynchronizer {
public:
    // One entry of the table of reading threads.
    struct vActiveThreadRecord {
        uint32_t ThreadId; // 0: free entry
        int32_t Depth;     // read locks the thread holds
    };

    // Held by the writer for the whole write; taken briefly by a thread that starts reading.
    platform::CriticalSection WriteLock;
    // Wakes a writer that waits for readers: set when the last read ends, or when only the waiting
    // writer's own reads are left. Signalled while nothing is read (outside a writer's wait).
    platform::ManualResetEvent NoReaders{true};
    // Not writing: the read locks held (nested ones counted). Writing: the writer's nesting depth.
    int32_t Counter = 0;
    // The read count put aside while writing.
    int32_t SavedReaders = 0;
    // Table entries scanned (one more is allocated).
    int32_t ThreadCount = 0;
    vActiveThreadRecord* Threads = nullptr;
    // A thread inside BeginWrite deciding whether to wait for readers; 0 otherwise.
    uint32_t WaitingWriter = 0;
    // 0 when free, else the id of the thread that examines or changes the table and the counters.
    uint32_t SpinLock = 0;
    bool Writing = false;
    // A reading thread on its way to the write lock; 0 otherwise. A writer that waits for readers
    // steps back for it, or the two would wait for each other.
    uint32_t Upgrading = 0;

    vMREWSynchronizer();
    vMREWSynchronizer(const vMREWSynchronizer&) = delete;
    vMREWSynchronizer& operator=(const vMREWSynchronizer&) = delete;
    // Waits until every other thread has left, as a writer does; nobody may use the lock afterwards.
    virtual ~vMREWSynchronizer();

    // A nested read never blocks, also while a writer waits. Reads of the writing thread are not
    // counted.
    void BeginRead();
    // On a thread that holds no read lock: reports the failed assertion "I < endThreadIndex" and
    // changes nothing.
    void EndRead();
    // Waits until no other thread reads; the caller's own reads may stay. Two reading threads that
    // ask to write at the same time would wait for each other: the second one is refused with the
    // thrown text "Read lock upgrade conflict" and holds what it held before.
    void BeginWrite();
    void EndWrite();
    // A writer is waiting and every remaining read lock is its own.
    bool WriterIsOnlyReader();

private:
    void LockTable();
    void UnlockTable() { platform::AtomicStore(SpinLock, 0u); }
    // WriterIsOnlyReader for a caller that already holds the spin lock.
    bool OnlyWriterReads();
    // The caller's entry, or -1.
    int32_t FindEntry(uint32_t id) const;
    void GrowTable();
};

// Resizes a table of records: the first min(old, new) records kept, those beyond the old count zeroed
// when zeroNew is set; 0 frees the table.
template <class T>
void MREWResizeArray(T** table, int32_t* count, int32_t newCount, bool zeroNew)
{
    if (newCount == *count)
        return;
    if (newCount <= 0) {
        delete[] * table;
        *table = nullptr;
        *count = 0;
        return;
    }
    T* fresh = new T[size_t(newCount)];
    int32_t keep = *count < newCount ? *count : newCount;
    if (*table && keep > 0)
        VCopyMemFromTo(*table, fresh, unsigned(keep) * sizeof(T));
    delete[] * table;
    *table = fresh;
    if (zeroNew && newCount > keep)
        VZeroMem(fresh + keep, unsigned(newCount - keep) * sizeof(T));
    *count = newCount;
}
