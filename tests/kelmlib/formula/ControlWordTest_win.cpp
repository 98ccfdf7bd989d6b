// Evaluation inside a host's thread: the host's x87 control word (here 0x27F, double precision, the
// word Windows gives its threads) is what it finds after an evaluation, whether the evaluation
// succeeded or raised an error, while the evaluation itself computed in extended precision.
#include "kelmlib/formula/Cparser.h"

#include "classlib/core/Exception.h"
#include "platform/Fpuword.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

struct Seen {
    uint16_t afterSuccess = 0;
    uint16_t afterError = 0;
    uint16_t afterFault = 0;
    long double third = 0;
    bool raised = false;
};

TEST(ControlWord, AnEvaluationLeavesTheHostsWord)
{
    Seen seen;
    std::thread host([&seen] {
        WriteFpuControlWord(0x27F);
        SFastMathParser parser;
        seen.third = parser.Exec("1/3").number;
        seen.afterSuccess = ReadFpuControlWord();
        try {
            parser.Exec("sqrt(-1)");
        } catch (const Exception&) {
            seen.raised = true;
        }
        seen.afterError = ReadFpuControlWord();
        try {
            parser.Exec("exp(1000000)");
        } catch (const Exception&) {
        }
        seen.afterFault = ReadFpuControlWord();
    });
    host.join();
    EXPECT_EQ(seen.afterSuccess, 0x27F);
    EXPECT_TRUE(seen.raised);
    EXPECT_EQ(seen.afterError, 0x27F);
    EXPECT_EQ(seen.afterFault, 0x27F);
    // With 64-bit precision 1/3 carries more digits than the double nearest to it.
    EXPECT_NE(seen.third, static_cast<long double>(1.0 / 3.0));
    EXPECT_EQ(seen.third, 1.0L / 3.0L);
}

} // namespace
