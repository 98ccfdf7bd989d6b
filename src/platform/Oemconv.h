// The system's conversion between its OEM (DOS) and ANSI code pages. Windows uses its own
// conversion (866 and 1251 on a Russian system); elsewhere the fixed pair 866 and 1251, where a
// character the target page has no byte for becomes '?'.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string ConvertOemToAnsi(std::string_view text);
std::string ConvertAnsiToOem(std::string_view text);

// The fixed code page 866 mapping, available on every platform.
char16_t Cp866ToUnicode(unsigned char c);
// 0 when the character has no code page 866 byte (except for U+0000 itself).
unsigned char UnicodeToCp866(char16_t c);

} // namespace platform
