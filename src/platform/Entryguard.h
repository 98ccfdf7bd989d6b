// The guard at every entry from Windows into our code: hook procedures, window, subclass and dialog
// procedures, thread procedures, enumeration callbacks, COM methods and exported functions. Our code
// runs inside other people's processes, where an exception that leaves through such an entry kills
// the process. The guard catches everything, reports what it caught through the assertion channel
// (platform/Sync.h: ReportAssertion, which tests replace) and counts it, so that a run can check
// afterwards that nothing was swallowed.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

// Counts the catch and reports it as a failed assertion "exception: <what>" at the entry's name.
// Never throws.
void ReportEntryCatch(const char* entry, const char* what) noexcept;
// How many exceptions the entry guards of this process (this module) caught so far.
uint32_t EntryCatchCount() noexcept;

// Runs body; when it throws, reports and answers fallback.
template <class Result, class Body>
Result GuardEntry(const char* entry, Result fallback, Body&& body) noexcept
{
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        ReportEntryCatch(entry, e.what());
    } catch (const char* text) {
        ReportEntryCatch(entry, text ? text : "(null text)");
    } catch (...) {
        ReportEntryCatch(entry, "an exception of another kind");
    }
    return fallback;
}

// The same for an entry that answers nothing.
template <class Body>
void GuardEntry(const char* entry, Body&& body) noexcept
{
    GuardEntry(entry, false, [&] {
        std::forward<Body>(body)();
        return true;
    });
}

} // namespace platform
