/*
 * Converts a copy of the text in place with the system's own calls; they take a length, so a zero
 * byte does not end the text.
 */
#include "platform/Oemconv.h"

#include <windows.h>

namespace platform {

std::string ConvertOemToAnsi(std::string_view text)
{
    std::string out(text);
    if (!out.empty())
        OemToCharBuffA(out.data(), out.data(), DWORD(out.size()));
    return out;
}

std::string ConvertAnsiToOem(std::string_view text)
{
    std::string out(text);
    if (!out.empty())
        CharToOemBuffA(out.data(), out.data(), DWORD(out.size()));
    return out;
}

} // namespace platform
