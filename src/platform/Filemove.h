// Replacing a file by another in one step, so that a reader finds either the old file or the new
// one, never a half-written one. Names are texts in the system code page, as in Fileio.h.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class MoveOutcome {
    moved,
    // Refused while another handle is open on the target or the source (Windows refuses to replace
    // an open file whatever its share flags): it may pass once that handle is closed.
    shared,
    failed,
};

// Gives the file from the name to, replacing what stands there. On Windows the move is written
// through to the disk before the call returns. Unless moved, both files are as they were; error then
// holds the system's error code (when given).
MoveOutcome MoveReplacingOutcome(const std::string& from, const std::string& to, uint32_t* error = nullptr);
// The same, true when moved.
bool MoveReplacing(const std::string& from, const std::string& to);

} // namespace platform
