#include "platform/Filemove.h"

#include <algorithm>
#include <cstdio>

namespace platform {

bool MoveReplacing(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty())
        return false;
    std::string a = from, b = to;
    std::replace(a.begin(), a.end(), '\\', '/');
    std::replace(b.begin(), b.end(), '\\', '/');
    // rename(2) replaces the target atomically within one file system.
    return std::rename(a.c_str(), b.c_str()) == 0;
}

} // namespace platform
