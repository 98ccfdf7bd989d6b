#include "hooklib/Exename.h"

#include "platform/Codepage.h"

#include <string>

AnsiString ExeBaseNameLower(const AnsiString& exeName)
{
    const std::string& text = exeName.str();
    size_t cut = text.find_last_of("\\:");
    std::string name = cut == std::string::npos ? text : text.substr(cut + 1);
    // The system's lower case of every letter (CharLowerBuff rules), through the wide mapping.
    return AnsiString(platform::WideToAnsi(platform::WideLower(platform::AnsiToWide(name))));
}
