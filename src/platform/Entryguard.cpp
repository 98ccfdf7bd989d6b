#include "platform/Entryguard.h"

#include "platform/Sync.h"

#include <atomic>
#include <cstdio>

namespace platform {

namespace {

// Constant-initialised: nothing runs when the module loads.
std::atomic<uint32_t> catches{0};

} // namespace

void ReportEntryCatch(const char* entry, const char* what) noexcept
{
    catches.fetch_add(1, std::memory_order_relaxed);
    try {
        char text[256];
        std::snprintf(text, sizeof text, "exception: %s", what ? what : "");
        ReportAssertion(text, entry ? entry : "(entry)");
    } catch (...) {
        // The report itself failed: the count still tells.
    }
}

uint32_t EntryCatchCount() noexcept
{
    return catches.load(std::memory_order_relaxed);
}

} // namespace platform
