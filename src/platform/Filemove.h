// Replacing a file by another in one step, so that a reader finds either the old file or the new
// one, never a half-written one. Names are texts in the system code page, as in Fileio.h.
#pragma once

#include <string>

namespace platform {

// Gives the file from the name to, replacing what stands there. On Windows the move is written
// through to the disk before the call returns. False when it could not be done; both files are then
// as they were.
bool MoveReplacing(const std::string& from, const std::string& to);

} // namespace platform
