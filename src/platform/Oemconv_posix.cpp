/*
 * Converts text between code pages 866 and 1251 through two 256-entry tables, built on first use
 * and only read afterwards. One byte gives one byte, so the length never changes.
 */
#include "platform/Codepage.h"
#include "platform/Oemconv.h"

namespace platform {

namespace {
// Both directions go through Unicode once, into a table per direction.
struct Tables {
    unsigned char toAnsi[256];
    unsigned char toOem[256];

    Tables()
    {
        for (int b = 0; b < 256; ++b) {
            char16_t u = Cp866ToUnicode(static_cast<unsigned char>(b));
            unsigned char a = UnicodeToCp1251(u);
            // A 0 counts as "no such byte" unless the character is U+0000, so byte 0 stays 0 and
            // unmapped ones become '?'.
            toAnsi[b] = a == 0 && u != 0 ? '?' : a;
            u = Cp1251ToUnicode(static_cast<unsigned char>(b));
            unsigned char o = UnicodeToCp866(u);
            toOem[b] = o == 0 && u != 0 ? '?' : o;
        }
    }
};

const Tables& GetTables()
{
    // Initialisation of a local static is thread-safe, so concurrent first calls build the tables
    // once.
    static const Tables tables;
    return tables;
}

std::string Translate(std::string_view text, const unsigned char* table)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}
} // namespace

std::string ConvertOemToAnsi(std::string_view text)
{
    return Translate(text, GetTables().toAnsi);
}

std::string ConvertAnsiToOem(std::string_view text)
{
    return Translate(text, GetTables().toOem);
}

} // namespace platform
