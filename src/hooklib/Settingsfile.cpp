#include "hooklib/Settingsfile.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Safesave.h"

#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/Vparse.h"

namespace {

// Every "{" outside quotes has its "}". The parser takes a brace without its partner for an ordinary
// character, so a text cut off inside a block would otherwise parse, flattened, and lose the block.
bool BracesBalanced(const AnsiString& text)
{
    AnsiString prepared;
    PrepareTextForParsing(text, nullptr, &prepared, false);
    bool quoted = false;
    int depth = 0;
    for (char c : prepared.str()) {
        if (c == '\'' || c == '"')
            quoted = !quoted;
        else if (!quoted && c == '{')
            ++depth;
        else if (!quoted && c == '}' && --depth < 0)
            return false;
    }
    return depth == 0;
}

} // namespace

bool IsSettingsText(const AnsiString& text)
{
    // The writer never puts a zero byte into the text: one in the file (a block of zeros left by a
    // crash, say) means the file is damaged, even when what precedes it parses.
    if (text.IsEmpty() || text.str().find('\0') != std::string::npos)
        return false;
    StructTXTReader reader;
    return reader.ParseText(text, true, false, true) == 0 && BracesBalanced(text);
}

void LoadSettingsFile(vDKCore* settings, const AnsiString& fileName, bool force)
{
    if (!settings)
        return;
    const AnsiString name = fileName.IsEmpty() ? settings->settingsFile : fileName;
    if (settings->loaded && !force)
        return;
    AnsiString text;
    if (LoadFileSafely(name, text, IsSettingsText) != SafeLoadSource::none)
        ReadSettingsText(*settings, text, nullptr);
    settings->loaded = true;
}

bool SaveSettingsFile(vDKCore* settings)
{
    if (!settings)
        return true;
    return SaveFileSafely(settings->settingsFile, GetSettingsText(*settings, nullptr));
}
