#include "hooklib/Settingsfile.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Safesave.h"

#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/Vparse.h"

namespace {

// Every "{" outside quotes has its "}". The parser takes a brace without its partner for an ordinary
// character, so a text cut off inside a block would otherwise parse, flattened, and lose the block.
bool BracesBalanced(const std::string& prepared)
{
    bool quoted = false;
    int64_t depth = 0;
    for (char c : prepared) {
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

bool ParseSettingsText(const AnsiString& text, StructTXTReader& tree)
{
    tree.Clear();
    // The writer never puts a zero byte into the text: one in the file (a block of zeros left by a
    // crash, say) means the file is damaged, even when what precedes it parses.
    if (text.IsEmpty() || text.str().find('\0') != std::string::npos)
        return false;
    // Prepared once, for the check of the braces and for the parse (which then prepares no more).
    std::string prepared = PreparedText(text, true);
    if (!BracesBalanced(prepared))
        return false;
    return tree.ParseText(AnsiString(std::move(prepared)), false, false, true) == 0;
}

bool IsSettingsText(const AnsiString& text)
{
    StructTXTReader tree;
    return ParseSettingsText(text, tree);
}

void LoadSettingsFile(vDKCore* settings, const AnsiString& fileName, bool force)
{
    if (!settings)
        return;
    const AnsiString name = fileName.IsEmpty() ? settings->settingsFile : fileName;
    if (settings->loaded && !force)
        return;
    // The tree the check parsed is the one read: the text is parsed once.
    AnsiString text;
    StructTXTReader tree;
    auto parses = [&tree](const AnsiString& content) { return ParseSettingsText(content, tree); };
    if (LoadFileSafely(name, text, parses) != SafeLoadSource::none)
        ReadSettingsTree(*settings, tree, nullptr);
    settings->loaded = true;
}

bool SaveSettingsFile(vDKCore* settings)
{
    if (!settings)
        return true;
    return SaveFileSafely(settings->settingsFile, GetSettingsText(*settings, nullptr));
}
