// Who may use the block's settings-text area (appSettingsText). The area is one for every program of
// the session; the launcher lends it to one request at a time: a push (the launcher writes a dialog's
// text there and the dialog builds from it) or a pull (the dialog writes its settings there and the
// launcher takes them). The block's lease word names the request the area belongs to now.
//
// A dialog answers a pull under a claim on its request's ticket, which the launcher sends with the
// request. The launcher closes the lease when its wait ends, answered or not: an answer that comes
// after the launcher gave up on it finds its ticket closed and writes nothing, so it never lands in
// the text of a request that came later.
//
// The launcher's requests nest: while it waits for one dialog it serves the requests other programs
// send it. A nested request takes the area over and, when it ends, gives it back as it found it,
// text and lease; a dialog whose request is waiting under a nested one waits for the area to come
// back before it answers.
//
// The word: the ticket in the low 28 bits (a serial number and the depth of nesting), and three
// flags: a dialog is writing (busy), the answer was written, the lease is closed. A ticket of 0 is no
// lease: a sender that lends nothing gets the area only while no request holds it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct SharedBlock;

// Called while the other side holds the area for a moment, with the number of calls made before in
// this wait (0 first); it pauses briefly and answers true, or answers false when it gives up.
using LeaseWait = std::function<bool(uint32_t attempt)>;

constexpr uint32_t leaseSerialMask = 0x000FFFFF;
constexpr int leaseDepthShift = 20;
constexpr uint32_t leaseMaxDepth = 0xFF;
constexpr uint32_t leaseTicketMask = 0x0FFFFFFF;
constexpr uint32_t leaseClosed = 0x20000000;
constexpr uint32_t leaseBusy = 0x40000000;
constexpr uint32_t leaseWritten = 0x80000000;

constexpr uint32_t LeaseDepth(uint32_t word)
{
    return (word & leaseTicketMask) >> leaseDepthShift;
}

// The system's wait (Textlease_win.cpp): pauses a millisecond a call and gives up once bound
// milliseconds have passed since the wait's first call.
LeaseWait TimedLeaseWait(uint32_t bound);

// The launcher's lease of the area for one request, on the launcher's thread. Made when the request
// begins, it waits for a dialog that is writing into the area under an earlier lease to finish
// (with wait) and takes the area over, keeping the earlier lease's text; gone, it gives the area back
// to that lease with its text. The launcher is the only maker of leases: while it holds none, a word
// other than a free one or a dialog writing without a ticket was written by another program, and the
// lease takes the area as free (no wait, no depth inherited), so the foreign word is gone when it ends.
class vTextLease {
public:
    vTextLease(SharedBlock& block, LeaseWait wait);
    ~vTextLease();
    vTextLease(const vTextLease&) = delete;
    vTextLease& operator=(const vTextLease&) = delete;

    // The ticket the request carries to its dialog; 0 when the area could not be had (the requests
    // nest deeper than the word can tell, or a foreign word says so while a lease is held), and the
    // request uses no area then.
    uint32_t Ticket() const { return ticket_; }
    // The launcher wrote the area itself (a push): a request served meanwhile gives it back.
    void MarkWritten();
    // Ends the dialog's part: from now on no dialog writes for this request. A dialog that is writing
    // is waited for (with wait). True when the dialog wrote its answer before.
    bool Close();

private:
    SharedBlock& block_;
    LeaseWait wait_;
    uint32_t ticket_ = 0;
    uint32_t outer_ = 0;          // the word as the lease found it
    std::vector<char> outerText_; // the area as it found it, when an earlier lease held it
    bool closed_ = false;
    bool written_ = false;
};

// The dialog's side: write fills the area with the dialog's answer to the request with this ticket.
// It runs only under a claim on the ticket: not at all when that request is over (the launcher
// closed it, or the ticket is none of its requests), and, while a request nested above it holds the
// area, only once the area comes back (waiting with wait; given up, nothing is written). Ticket 0:
// only while no request holds the area. True when write ran.
bool WriteLeasedText(SharedBlock& block, uint32_t ticket, const std::function<void()>& write,
                     const LeaseWait& wait);
