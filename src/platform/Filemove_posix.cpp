/*
 * Moves a file over another with rename, after turning backslashes into slashes in both names, and
 * sorts a refusal by errno into shared or failed.
 */
#include "platform/Filemove.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform {

MoveOutcome MoveReplacingOutcome(const std::string& from, const std::string& to, uint32_t* error)
{
    // Cleared up front, so that an empty name, refused before any system call, reports 0 and not a
    // stale code.
    if (error)
        *error = 0;
    if (from.empty() || to.empty())
        return MoveOutcome::failed;
    std::string a = from, b = to;
    std::replace(a.begin(), a.end(), '\\', '/');
    std::replace(b.begin(), b.end(), '\\', '/');
    // rename(2) replaces the target atomically within one file system, open or not.
    if (std::rename(a.c_str(), b.c_str()) == 0)
        return MoveOutcome::moved;
    if (error)
        *error = uint32_t(errno);
    return errno == EBUSY || errno == ETXTBSY ? MoveOutcome::shared : MoveOutcome::failed;
}

bool MoveReplacing(const std::string& from, const std::string& to)
{
    return MoveReplacingOutcome(from, to) == MoveOutcome::moved;
}

} // namespace platform
