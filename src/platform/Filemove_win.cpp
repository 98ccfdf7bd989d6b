/*
 * Moves a file over another with MoveFileExW on UTF-16 names and sorts a refusal by its system
 * error into shared or failed.
 */
#include "platform/Filemove.h"

#include "platform/Codepage.h"

#include <windows.h>

namespace platform {

MoveOutcome MoveReplacingOutcome(const std::string& from, const std::string& to, uint32_t* error)
{
    if (error)
        *error = 0;
    if (from.empty() || to.empty())
        return MoveOutcome::failed;
    std::u16string a = AnsiToWide(from), b = AnsiToWide(to);
    // MOVEFILE_COPY_ALLOWED is left out: a move to another volume then fails instead of becoming a
    // copy and a delete, which would not be one step.
    if (MoveFileExW(reinterpret_cast<const wchar_t*>(a.c_str()), reinterpret_cast<const wchar_t*>(b.c_str()),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return MoveOutcome::moved;
    const DWORD code = GetLastError();
    if (error)
        *error = code;
    // An open target gives "access denied" (Wine too); a file held without sharing gives the other two.
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION
               ? MoveOutcome::shared
               : MoveOutcome::failed;
}

bool MoveReplacing(const std::string& from, const std::string& to)
{
    return MoveReplacingOutcome(from, to) == MoveOutcome::moved;
}

} // namespace platform
