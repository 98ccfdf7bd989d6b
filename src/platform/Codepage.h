// Conversion between the system's single-byte code page and UTF-16.
// Windows uses the process's ANSI code page; elsewhere the library's own code page, Windows-1251.
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::u16string AnsiToWide(std::string_view text);
// Characters the code page has no byte for become '?'.
std::string WideToAnsi(std::u16string_view text);

// The fixed Windows-1251 mapping, available on every platform (tests and the POSIX seam use it).
char16_t Cp1251ToUnicode(unsigned char c);
// 0 when the character has no Windows-1251 byte (except for U+0000 itself).
unsigned char UnicodeToCp1251(char16_t c);

// A single-byte code page given by the characters of its upper half (bytes 0x80 to 0xFF); the lower
// half is ASCII. 0 when the character has no byte there (except for U+0000 itself).
char16_t TableToUnicode(const char16_t (&upper)[128], unsigned char c);
unsigned char UnicodeToTableByte(const char16_t (&upper)[128], char16_t c);

} // namespace platform

namespace platform {
// Lower case, character by character, by the platform's wide mapping (on POSIX: Latin, Latin-1 and
// Cyrillic letters, independent of the host's locale).
std::u16string WideLower(std::u16string_view text);
// The same mapping in place: text becomes its lower case (its buffer reused).
void WideLowerInPlace(std::u16string& text);
} // namespace platform
