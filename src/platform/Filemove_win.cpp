#include "platform/Filemove.h"

#include "platform/Codepage.h"

#include <windows.h>

namespace platform {

bool MoveReplacing(const std::string& from, const std::string& to)
{
    if (from.empty() || to.empty())
        return false;
    std::u16string a = AnsiToWide(from), b = AnsiToWide(to);
    return MoveFileExW(reinterpret_cast<const wchar_t*>(a.c_str()),
                       reinterpret_cast<const wchar_t*>(b.c_str()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

} // namespace platform
