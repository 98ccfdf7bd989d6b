#include "platform/Codepage.h"

#include <windows.h>

namespace platform {

std::u16string AnsiToWide(std::string_view text)
{
    if (text.empty())
        return {};
    int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::u16string out(n > 0 ? size_t(n) : 0, u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), reinterpret_cast<wchar_t*>(out.data()),
                            n);
    return out;
}

std::string WideToAnsi(std::u16string_view text)
{
    if (text.empty())
        return {};
    auto src = reinterpret_cast<const wchar_t*>(text.data());
    int n = WideCharToMultiByte(CP_ACP, 0, src, int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, src, int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace platform

namespace platform {

std::u16string WideLower(std::u16string_view text)
{
    std::u16string out(text);
    WideLowerInPlace(out);
    return out;
}

void WideLowerInPlace(std::u16string& text)
{
    if (!text.empty())
        CharLowerBuffW(reinterpret_cast<wchar_t*>(text.data()), DWORD(text.size()));
}

} // namespace platform
