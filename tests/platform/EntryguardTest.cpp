/*
 * Runs bodies that return or throw through GuardEntry and checks the answer, the catch count and
 * the reported text. The fixture swaps in a reporter that collects into one shared vector, emptied
 * before each test, and puts the previous reporter back afterwards. The count is compared with a
 * value read just beforehand, so catches from earlier tests do not matter.
 */
#include "platform/Entryguard.h"

#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> reports;

// The reporter gets no context argument, so it can reach the collected texts only through a
// namespace-scope variable.
void Record(const char* expression, const char* source)
{
    reports.push_back(std::string(source) + " | " + expression);
}

class EntryGuard : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports.clear();
        previous_ = platform::SetAssertionReporter(&Record);
    }
    // Also undoes a reporter that a test body has installed over Record.
    void TearDown() override { platform::SetAssertionReporter(previous_); }

private:
    platform::AssertionReporter previous_ = nullptr;
};

TEST_F(EntryGuard, AnswersTheBodysResultWhenNothingIsThrown)
{
    const uint32_t before = platform::EntryCatchCount();
    EXPECT_EQ(platform::GuardEntry("WndProc", 0, [] { return 42; }), 42);
    bool ran = false;
    platform::GuardEntry("Callback", [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(platform::EntryCatchCount(), before);
    EXPECT_TRUE(reports.empty());
}

// Whatever the body throws, the entry answers its fallback, the catch is counted and reported with
// the entry's name and, where the exception has one, its text.
TEST_F(EntryGuard, CatchesReportsAndCountsEveryKindOfException)
{
    struct Case {
        void (*thrower)();
        const char* expected;
    } cases[] = {
        {[] { throw std::runtime_error("disk gone"); }, "KeyboardProc | exception: disk gone"},
        {[] { throw "Index out of range"; }, "KeyboardProc | exception: Index out of range"},
        {[] { throw 7; }, "KeyboardProc | exception: an exception of another kind"},
    };
    for (const Case& c : cases) {
        reports.clear();
        const uint32_t before = platform::EntryCatchCount();
        EXPECT_EQ(platform::GuardEntry("KeyboardProc", -1L,
                                       [&]() -> long {
                                           c.thrower();
                                           // Never reached; it differs from the fallback, so -1
                                           // can only come from the catch.
                                           return 0;
                                       }),
                  -1L);
        EXPECT_EQ(platform::EntryCatchCount(), before + 1);
        // Must stop the test here on a mismatch, as reports[0] on an empty vector is undefined.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], c.expected);
    }
    // The text of bad_alloc depends on the standard library, so only the count is checked.
    const uint32_t before = platform::EntryCatchCount();
    platform::GuardEntry("ThreadProc", [] { throw std::bad_alloc(); });
    EXPECT_EQ(platform::EntryCatchCount(), before + 1);
}

// A reporter that throws itself does not take the entry down.
TEST_F(EntryGuard, AThrowingReporterIsSwallowedToo)
{
    platform::SetAssertionReporter([](const char*, const char*) { throw 1; });
    // The explicit int is needed: a lambda that only throws would deduce void, which does not fit
    // the fallback 5.
    EXPECT_EQ(platform::GuardEntry("MouseProc", 5, []() -> int { throw std::logic_error("x"); }), 5);
}

} // namespace
