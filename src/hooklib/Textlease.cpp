#include "hooklib/Textlease.h"

#include "hooklib/Shareddata.h"

#include <atomic>
#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// The word lies in memory every program of the session maps; 32-bit atomics on it are lock-free and
// so work across processes.
static_assert(std::atomic_ref<uint32_t>::is_always_lock_free);
static_assert(offsetof(SharedBlock, textLease) % std::atomic_ref<uint32_t>::required_alignment == 0);

std::atomic_ref<uint32_t> LeaseWord(SharedBlock& block)
{
    return std::atomic_ref<uint32_t>(block.textLease);
}

// The launcher's last serial number. Only the launcher's thread makes leases.
uint32_t lastSerial = 0;

uint32_t NextSerial()
{
    lastSerial = lastSerial % leaseSerialMask + 1;
    return lastSerial;
}

// The launcher's leases alive now. While there is none, the word can only be free or held by a dialog
// writing without a ticket (leaseBusy alone): anything else was written by some other program.
uint32_t heldLeases = 0;

} // namespace

vTextLease::vTextLease(SharedBlock& block, LeaseWait wait) : block_(block), wait_(std::move(wait))
{
    std::atomic_ref<uint32_t> word = LeaseWord(block_);
    for (uint32_t attempt = 0;; ++attempt) {
        uint32_t found = word.load();
        // A word no lease of ours accounts for is a foreign write: it is taken for a free area, so that
        // it costs no request anything, and the area is free again when this lease ends.
        const bool foreign = heldLeases == 0 && found != 0 && found != leaseBusy;
        // A dialog is writing its answer into the area: that takes a moment. One that never ends (its
        // program died in the middle) loses the area.
        if (!foreign && (found & leaseBusy) && wait_(attempt))
            continue;
        const uint32_t depth = foreign ? 0 : LeaseDepth(found);
        if (depth >= leaseMaxDepth)
            return;
        if (found != 0 && !foreign)
            outerText_.assign(block_.appSettingsText, block_.appSettingsText + sizeof block_.appSettingsText);
        const uint32_t ticket = NextSerial() | ((depth + 1) << leaseDepthShift);
        if (word.compare_exchange_strong(found, ticket)) {
            ticket_ = ticket;
            outer_ = foreign ? 0 : found & ~leaseBusy;
            ++heldLeases;
            return;
        }
        outerText_.clear();
    }
}

vTextLease::~vTextLease()
{
    if (!ticket_)
        return;
    Close();
    if (!outerText_.empty())
        std::memcpy(block_.appSettingsText, outerText_.data(), sizeof block_.appSettingsText);
    LeaseWord(block_).store(outer_);
    --heldLeases;
}

void vTextLease::MarkWritten()
{
    std::atomic_ref<uint32_t> word = LeaseWord(block_);
    uint32_t found = word.load();
    while ((found & leaseTicketMask) == ticket_ && ticket_ && !(found & leaseWritten))
        if (word.compare_exchange_weak(found, found | leaseWritten))
            return;
}

bool vTextLease::Close()
{
    if (!ticket_ || closed_)
        return written_;
    closed_ = true;
    std::atomic_ref<uint32_t> word = LeaseWord(block_);
    for (uint32_t attempt = 0;; ++attempt) {
        uint32_t found = word.load();
        // Another program wrote the word: nothing in the area counts as this request's answer.
        if ((found & leaseTicketMask) != ticket_)
            return written_;
        if ((found & leaseBusy) && wait_(attempt))
            continue;
        if (word.compare_exchange_strong(found, (found & ~leaseBusy) | leaseClosed)) {
            written_ = (found & leaseWritten) && !(found & leaseBusy);
            return written_;
        }
    }
}

bool WriteLeasedText(SharedBlock& block, uint32_t ticket, const std::function<void()>& write,
                     const LeaseWait& wait)
{
    std::atomic_ref<uint32_t> word = LeaseWord(block);
    ticket &= leaseTicketMask;
    for (uint32_t attempt = 0;;) {
        uint32_t found = word.load();
        if (!ticket) {
            if (found != 0)
                return false;
            if (!word.compare_exchange_strong(found, leaseBusy))
                continue;
            write();
            uint32_t held = leaseBusy;
            word.compare_exchange_strong(held, 0);
            return true;
        }
        if ((found & leaseTicketMask) == ticket) {
            // Closed, or another answer is being written for it: this one is not wanted.
            if (found & (leaseClosed | leaseBusy))
                return false;
            if (!word.compare_exchange_strong(found, found | leaseBusy))
                continue;
            write();
            uint32_t held = found | leaseBusy;
            word.compare_exchange_strong(held, found | leaseWritten);
            return true;
        }
        // A request the launcher serves while it waits for ours holds the area, or one nested in a
        // request that came after ours: only the area's coming back tells which.
        if (found != 0 && LeaseDepth(found) > LeaseDepth(ticket)) {
            if (!wait(attempt++))
                return false;
            continue;
        }
        return false;
    }
}
