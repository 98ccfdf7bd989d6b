/*
 * Sends failed assertions to one process-wide reporter, or to the default report while none is
 * set.
 */
#include "platform/Sync.h"

namespace platform {

namespace {

std::atomic<AssertionReporter> reporter{nullptr};

} // namespace

void ReportAssertion(const char* expression, const char* source)
{
    // Loaded once, so a concurrent replacement cannot make it null between the test and the call.
    AssertionReporter r = reporter.load();
    if (r)
        r(expression, source);
    else
        WriteAssertionReport(expression, source);
}

AssertionReporter SetAssertionReporter(AssertionReporter replacement)
{
    return reporter.exchange(replacement);
}

} // namespace platform
