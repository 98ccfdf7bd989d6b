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

namespace {

// The global keys: every save writes each of them, whatever the settings hold, and has since the
// first version of the file. A text without all of them was not written as a settings file: a stray
// file, a text that only happens to parse (a one-byte file "A", blanks), or a file cut off before its
// last entry, since skinName ends every text. A file written before the check lines existed has
// nothing else to tell it by. A key that a later version starts to write is never added here: the
// files of the earlier versions must still load.
constexpr const char* globalKeys[] = {
    "fdSizesrememberSize",
    "fdSizesrememberPos",
    "fdSizesxPos",
    "fdSizesyPos",
    "fdSizesw",
    "fdSizesh",
    "bdSizesrememberSize",
    "bdSizesrememberPos",
    "bdSizesxPos",
    "bdSizesyPos",
    "bdSizesw",
    "bdSizesh",
    "aPanelOpenedOS",
    "aPanelOpenedWE",
    "aPanelOpenedBFF",
    "aInfoOpenedOS",
    "aInfoOpenedWE",
    "aInfoOpenedBFF",
    "subMenuAtLeft",
    "isWhiteListActive",
    "doNotCloseModeForOpenD",
    "doNotCloseModeForSaveD",
    "openTextMask",
    "saveTextMask",
    "aPanelPageInd",
    "blAppLItms",
    "whAppLItms",
    "rcfItms",
    "skinName",
};

// Every global key stands at the text's top level (a key inside a block does not count).
bool HoldsGlobalKeys(StructTXTReader& tree)
{
    for (const char* key : globalKeys) {
        tree.values.GetValue(key);
        if (!tree.values.lastEntry)
            return false;
    }
    return true;
}

// The records and global keys a read of the whole text sets, back to what a new object holds.
void ResetReadSettings(vDKCore& settings)
{
    vDKCore fresh;
    ReadSettingsText(settings, GetSettingsText(fresh, nullptr), nullptr);
}

SettingsLoadResult ResultOf(SafeLoadSource source)
{
    switch (source) {
    case SafeLoadSource::file:
        return SettingsLoadResult::file;
    case SafeLoadSource::backup:
        return SettingsLoadResult::backup;
    case SafeLoadSource::missing:
        return SettingsLoadResult::missing;
    case SafeLoadSource::none:
        break;
    }
    return SettingsLoadResult::refused;
}

} // namespace

void LoadSettingsFile(vDKCore* settings, const AnsiString& fileName, bool force)
{
    if (!settings)
        return;
    if (settings->loaded && !force)
        return;
    settings->loadResult = SettingsLoadResult::notFinished;
    // Set while the object may hold part of a text: from the start of a read until it is complete or
    // undone.
    bool partial = false;
    try {
        const AnsiString name = fileName.IsEmpty() ? settings->settingsFile : fileName;
        // The tree the check parsed is the one read: the text is parsed once.
        auto takes = [settings, &partial](const AnsiString& content) {
            StructTXTReader tree;
            if (!ParseSettingsText(content, tree) || !HoldsGlobalKeys(tree))
                return false;
            partial = true;
            try {
                ReadSettingsTree(*settings, tree, nullptr);
                SafeLoadFaultPoint(SafeLoadStep::model);
            } catch (...) {
                ResetReadSettings(*settings);
                partial = false;
                throw; // the text counts as refused
            }
            partial = false;
            return true;
        };
        AnsiString text;
        const SafeLoadSource source = LoadFileSafely(name, text, takes);
        SafeLoadFaultPoint(SafeLoadStep::finish);
        if (!partial)
            settings->loadResult = ResultOf(source);
    } catch (...) {
        settings->loadResult = SettingsLoadResult::notFinished;
    }
    settings->loaded = true;
}

bool SaveSettingsFile(vDKCore* settings)
{
    return SaveSettingsFileReporting(settings).Saved();
}

SafeSaveResult SaveSettingsFileReporting(vDKCore* settings)
{
    AnsiString text;
    SafeSaveResult instead;
    if (!TakeSettingsSaveText(settings, text, instead))
        return instead;
    return SaveFileReporting(settings->settingsFile, text);
}

bool TakeSettingsSaveText(vDKCore* settings, AnsiString& text, SafeSaveResult& instead)
{
    instead = SafeSaveResult();
    if (!settings) {
        instead.outcome = SafeSaveOutcome::saved;
        return false;
    }
    if (settings->loadResult == SettingsLoadResult::notFinished) {
        instead.outcome = SafeSaveOutcome::refused;
        instead.cause = "its load did not finish, so the settings held may be only a part of them";
        return false;
    }
    text = GetSettingsText(*settings, nullptr);
    return true;
}

bool ShutdownSaveWanted(const vDKCore& core, bool changed)
{
    switch (core.loadResult) {
    case SettingsLoadResult::notFinished:
        return false;
    case SettingsLoadResult::file:
    case SettingsLoadResult::missing:
        return true;
    case SettingsLoadResult::backup:
    case SettingsLoadResult::refused:
        break;
    }
    return changed;
}
