/*
 * These functions decide what the panel's menus show and which files and folders their commands
 * use, leaving the menus themselves to the caller. PlanMainMenu turns facts about the dialog into
 * captions, visibility and the restore check, using IsNotFileDialog and RestoreCheckFor. The skin
 * functions belong together: ListSkinFiles supplies names, PlanSkinItems makes captions from them,
 * and SkinFileForCaption leads from a chosen caption back to a file name.
 */
#include "hooklib/Panelmenuplan.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/kl.h"

#include "platform/Codepage.h"

#include "classlib/core/FileSys.h"
#include "classlib/core/SysUtils.h"

#include <string>

namespace {

constexpr uint8_t kindBrowseFolder = 2;
constexpr uint8_t kindNonStandard = 3;
constexpr int32_t firstUnlistedMode = 256;
constexpr int32_t listTypeItemForUnlisted = 3;

// Lower case as the run time lowers a text of the system code page.
std::u16string LowerText(const AnsiString& text)
{
    return platform::WideLower(platform::AnsiToWide(text.str()));
}

// The name without its last extension (from the last dot on); a name without a dot stays whole.
AnsiString WithoutExtension(const AnsiString& name)
{
    // Only the last extension goes, so "dark.blue.skn" becomes "dark.blue".
    const std::string& text = name.str();
    const size_t dot = text.rfind('.');
    return dot == std::string::npos ? name : AnsiString(text.substr(0, dot));
}

} // namespace

// The class must equal the standard Windows dialog class exactly, and even then the two excluded
// kinds are ruled out.
bool IsNotFileDialog(const AnsiString& dialogClass, uint8_t kind)
{
    return !(dialogClass == AnsiString("#32770")) || kind == kindBrowseFolder || kind == kindNonStandard;
}

// Type 1 defers to the application's type, once: record 1 with application 2 gives lastUsed. If
// the application has no type, or has 1 itself, the result is unchanged.
vRestoreCheck RestoreCheckFor(int8_t recordType, std::optional<int8_t> applicationType)
{
    int8_t type = recordType;
    if (type == 1 && applicationType)
        type = *applicationType;
    switch (type) {
    case 0:
        return vRestoreCheck::defaultFolder;
    case 2:
        return vRestoreCheck::lastUsed;
    case 3:
        return vRestoreCheck::userDefined;
    default:
        return vRestoreCheck::unchanged;
    }
}

vMainMenuPlan PlanMainMenu(const vMainMenuFacts& facts, const vMainMenuTexts& texts)
{
    vMainMenuPlan plan;
    plan.openPanelCaption = facts.panelOpen ? texts.closePanel : texts.openPanel;
    plan.addToGroupCaption = facts.activeGroupName.IsEmpty()
                                 ? texts.addToActiveGroup
                                 : texts.addToNamedGroup + " '" + facts.activeGroupName + "'";
    // Without a dialog only the two captions above are planned; the other members keep their
    // defaults and the dialog facts are not read.
    if (!facts.attached)
        return plan;
    plan.forDialog = true;
    plan.fileDialogItems = !IsNotFileDialog(facts.dialogClass, facts.dialogKind);
    plan.fastFindVisible = facts.dialogKind != kindBrowseFolder;
    plan.restoreCheck = RestoreCheckFor(facts.restoreLastFolderType, facts.applicationRestoreType);
    // Offering the current folder is pointless when it already is the user's folder. The
    // comparison uses the folders as given, before they are converted for the captions.
    plan.setUserVisible = !(facts.userDefFolder == facts.currentFolder);
    plan.customFoldCaption = facts.userDefFolder.IsEmpty()
                                 ? texts.noUserFolder
                                 : texts.userFolder + " " + AnsiString(facts.userDefFolder);
    plan.setUserCaption = texts.userFolder + " " + AnsiString(facts.currentFolder);
    return plan;
}

// The match is made on the whole file name, so skinName must carry its extension. Case is ignored,
// which also lets "Blue.SKN" match the "Blue.skn" that SkinFileForCaption rebuilds from its
// caption.
std::vector<vSkinMenuItem> PlanSkinItems(const std::vector<AnsiString>& fileNames, const AnsiString& skinName)
{
    const std::u16string chosen = LowerText(skinName);
    std::vector<vSkinMenuItem> items;
    items.reserve(fileNames.size());
    for (const AnsiString& name : fileNames)
        items.push_back(vSkinMenuItem{WithoutExtension(name), LowerText(name) == chosen});
    return items;
}

std::vector<AnsiString> ListSkinFiles(const AnsiString& skinFolder)
{
    std::vector<AnsiString> names;
    FOBJLIST<kl> masks;
    masks.Add(new kl("*.skn"));
    // Bare names are collected, without the folder and in the order the listing reports them;
    // nothing is sorted here.
    ListDirContentNoDirs(
        skinFolder, masks, [&names](const AnsiString&, TSearchRec* found) { names.push_back(found->Name); },
        false);
    return names;
}

AnsiString SkinFileForCaption(const AnsiString& caption)
{
    return caption + ".skn";
}

WideString JoinItemPaths(const std::vector<WideString>& paths)
{
    std::u16string text;
    for (size_t i = 0; i < paths.size(); ++i) {
        // The break goes before each path but the first, so a single path is copied without a line
        // end and an empty list gives an empty text.
        if (i > 0)
            text += u"\r\n";
        text += paths[i].str();
    }
    return WideString(text);
}

int32_t ListTypeItemForMode(int32_t mode)
{
    // Modes below 256 are item numbers already and pass through; 256 and above all share item 3.
    return mode >= firstUnlistedMode ? listTypeItemForUnlisted : mode;
}

bool IsOfficeDialogClass(const AnsiString& dialogClass)
{
    // A match anywhere in the class name is enough, so suffixed variants count too, but the case
    // must agree.
    return dialogClass.str().find("bosa_sdm") != std::string::npos;
}

WideString HomeFolderFor(const AnsiString& dialogClass, const std::optional<WideString>& documents,
                         const WideString& startFolder)
{
    // An Office dialog without a documents folder gets an empty text, not the start folder.
    if (IsOfficeDialogClass(dialogClass))
        return documents ? *documents : WideString();
    return startFolder;
}

AnsiString HelpFilePath(const AnsiString& programFolder)
{
    // The separator is added here, so the folder is expected without a trailing backslash.
    return programFolder + "\\help\\help_en.htm";
}

AnsiString GroupImageFileName(const AnsiString& imagesFolder, int32_t index)
{
    return imagesFolder + "\\img" + IntToStr(index) + ".bmp";
}
