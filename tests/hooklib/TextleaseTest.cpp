// The text area's lease between the launcher and the dialogs, on a block of this process: a dialog's
// answer lands only while the launcher waits for it, and requests served inside the launcher's wait
// give the area back as they found it.
#include "hooklib/Textlease.h"

#include "hooklib/Shareddata.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class TextLease : public ::testing::Test {
protected:
    std::unique_ptr<SharedBlock> block = std::make_unique<SharedBlock>();
    int waits = 0;

    // A wait that gives up at once, as one that ran out of time.
    LeaseWait GiveUp()
    {
        return [this](uint32_t) {
            ++waits;
            return false;
        };
    }
    std::string Area() const { return GetBlockText(block->appSettingsText).str(); }
    void Put(const char* text) { SetBlockText(block->appSettingsText, AnsiString(text)); }
    // The dialog's answer to the request with the ticket.
    bool Answer(uint32_t ticket, const char* text, const LeaseWait& wait)
    {
        const auto write = [&] { Put(text); };
        return WriteLeasedText(*block, ticket, write, wait);
    }
};

} // namespace

TEST_F(TextLease, TheDialogsAnswerLandsWhileTheLauncherWaits)
{
    {
        vTextLease pull(*block, GiveUp());
        ASSERT_NE(pull.Ticket(), 0u);
        EXPECT_EQ(block->textLease, pull.Ticket());
        EXPECT_TRUE(Answer(pull.Ticket(), "dialog's settings", GiveUp()));
        EXPECT_TRUE(pull.Close());
        EXPECT_EQ(Area(), "dialog's settings");
    }
    EXPECT_EQ(block->textLease, 0u) << "the area is free again";
    EXPECT_EQ(Area(), "dialog's settings");
    EXPECT_EQ(waits, 0);
}

// The launcher gave up on the dialog (its wait timed out) and went on: the answer that comes later
// writes nothing, neither over the request that holds the area now nor over a free area.
TEST_F(TextLease, AnAnswerAfterTheLauncherGaveUpWritesNothing)
{
    uint32_t late = 0;
    {
        vTextLease pull(*block, GiveUp());
        late = pull.Ticket();
        EXPECT_FALSE(pull.Close()) << "no answer came";
        EXPECT_FALSE(Answer(late, "late answer", GiveUp()));
    }
    {
        vTextLease next(*block, GiveUp());
        Put("the next request's text");
        next.MarkWritten();
        EXPECT_NE(next.Ticket(), late);
        EXPECT_FALSE(Answer(late, "late answer", GiveUp()));
        EXPECT_EQ(Area(), "the next request's text");
    }
    EXPECT_FALSE(Answer(late, "late answer", GiveUp()));
    EXPECT_EQ(Area(), "the next request's text");
    EXPECT_EQ(waits, 0) << "an answer whose request is over does not wait";
}

// While the launcher waits for one dialog it serves another's push: the push has the area, and when
// it ends the first request finds its answer as the dialog left it.
TEST_F(TextLease, ARequestServedInsideTheWaitGivesTheAreaBack)
{
    vTextLease pull(*block, GiveUp());
    ASSERT_TRUE(Answer(pull.Ticket(), "first dialog's settings", GiveUp()));
    {
        vTextLease push(*block, GiveUp());
        ASSERT_NE(push.Ticket(), 0u);
        EXPECT_EQ(LeaseDepth(push.Ticket()), LeaseDepth(pull.Ticket()) + 1);
        Put("second dialog's push");
        push.MarkWritten();
        EXPECT_FALSE(Answer(pull.Ticket(), "answered twice", GiveUp()));
        EXPECT_EQ(Area(), "second dialog's push");
    }
    EXPECT_EQ(Area(), "first dialog's settings");
    EXPECT_TRUE(pull.Close());
}

// The first dialog answers while the launcher still serves a request inside its wait: the answer
// waits for the area to come back, and is written then; given up, it writes nothing.
TEST_F(TextLease, AnAnswerWaitsForTheRequestServedInsideTheWait)
{
    for (const bool comesBack : {true, false}) {
        SCOPED_TRACE(comesBack ? "the area comes back" : "the dialog gives up");
        Put("");
        vTextLease pull(*block, GiveUp());
        auto push = std::make_unique<vTextLease>(*block, GiveUp());
        Put("second dialog's push");
        push->MarkWritten();
        int paused = 0;
        const LeaseWait wait = [&](uint32_t attempt) {
            EXPECT_EQ(attempt, uint32_t(paused));
            ++paused;
            if (comesBack && paused == 3)
                push.reset(); // the launcher ends the push
            return comesBack || paused < 3;
        };
        EXPECT_EQ(Answer(pull.Ticket(), "first dialog's settings", wait), comesBack);
        EXPECT_EQ(paused, 3);
        push.reset();
        EXPECT_EQ(pull.Close(), comesBack);
        EXPECT_EQ(Area(), comesBack ? "first dialog's settings" : "");
    }
}

// A sender that lends nothing (no ticket) gets the area only while no request holds it.
TEST_F(TextLease, WithoutATicketOnlyAFreeAreaIsWritten)
{
    EXPECT_TRUE(Answer(0, "unlent", GiveUp()));
    EXPECT_EQ(block->textLease, 0u);
    vTextLease pull(*block, GiveUp());
    EXPECT_FALSE(Answer(0, "unlent, during a request", GiveUp()));
    EXPECT_EQ(Area(), "unlent");
    EXPECT_FALSE(pull.Close());
}

// A dialog that is writing holds the area: the launcher's close waits for it, and one that runs out
// of time closes the lease without counting the half-written answer.
TEST_F(TextLease, TheCloseWaitsForADialogThatIsWriting)
{
    vTextLease pull(*block, GiveUp());
    bool wrote = false;
    // The launcher's wait ends while the dialog is in the middle of its answer.
    const auto write = [&] {
        Put("half an answer");
        EXPECT_FALSE(pull.Close()) << "the answer is not whole yet";
        wrote = true;
    };
    EXPECT_TRUE(WriteLeasedText(*block, pull.Ticket(), write, GiveUp()));
    EXPECT_TRUE(wrote);
    EXPECT_EQ(waits, 1) << "the close waited for the writer once before it gave up";
    EXPECT_FALSE(pull.Close());
    EXPECT_EQ(block->textLease & leaseTicketMask, pull.Ticket());
    EXPECT_TRUE(block->textLease & leaseClosed);
}

// Another program wrote the lease word while the launcher held no lease: whatever it wrote (any depth,
// 255 too, any flags), the next request takes the area at once, its dialog answers, and the area is
// free when it ends.
TEST_F(TextLease, AForeignWordCostsTheNextRequestNothing)
{
    const uint32_t flagSets[] = {0, leaseBusy, leaseClosed, leaseWritten,
                                 leaseBusy | leaseClosed | leaseWritten};
    for (uint32_t depth = 0; depth <= leaseMaxDepth; ++depth)
        for (const uint32_t serial : {0u, 1u, 0x5A5A5u, leaseSerialMask})
            for (const uint32_t flags : flagSets) {
                const uint32_t foreign = serial | (depth << leaseDepthShift) | flags;
                if (foreign == 0 || foreign == leaseBusy)
                    continue; // free, or a dialog writing without a ticket: not foreign
                SCOPED_TRACE(foreign);
                block->textLease = foreign;
                Put("");
                {
                    vTextLease pull(*block, GiveUp());
                    ASSERT_NE(pull.Ticket(), 0u);
                    EXPECT_EQ(LeaseDepth(pull.Ticket()), 1u);
                    ASSERT_TRUE(Answer(pull.Ticket(), "dialog's settings", GiveUp()));
                    EXPECT_TRUE(pull.Close());
                }
                ASSERT_EQ(block->textLease, 0u);
                EXPECT_EQ(Area(), "dialog's settings");
            }
    EXPECT_EQ(waits, 0) << "a foreign busy flag is not waited for";
}

// A foreign word written while a lease is held can cost the request it meets (here one nested past
// the deepest the word tells), no more: the area is free once the launcher's leases end.
TEST_F(TextLease, AForeignWordDuringARequestCostsAtMostTheRequestItMeets)
{
    {
        vTextLease pull(*block, GiveUp());
        ASSERT_NE(pull.Ticket(), 0u);
        block->textLease = leaseTicketMask | leaseBusy;
        vTextLease nested(*block, GiveUp());
        EXPECT_EQ(nested.Ticket(), 0u);
    }
    EXPECT_EQ(block->textLease, 0u);
    vTextLease next(*block, GiveUp());
    ASSERT_NE(next.Ticket(), 0u);
    EXPECT_TRUE(Answer(next.Ticket(), "answer", GiveUp()));
    EXPECT_TRUE(next.Close());
}

// A dialog that writes without a ticket holds the word with the busy flag alone, which the launcher
// cannot tell from a foreign write: the request waits for it, and takes the area when it gives up.
TEST_F(TextLease, ABusyWordWithoutATicketIsWaitedForOnce)
{
    block->textLease = leaseBusy;
    {
        vTextLease pull(*block, GiveUp());
        ASSERT_NE(pull.Ticket(), 0u);
        EXPECT_TRUE(Answer(pull.Ticket(), "answer", GiveUp()));
        EXPECT_TRUE(pull.Close());
    }
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(block->textLease, 0u);
}
