#include "hooklib/Panelmenuplan.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

vMainMenuTexts Texts()
{
    vMainMenuTexts texts;
    texts.addToActiveGroup = "Active group";
    texts.addToNamedGroup = "Group";
    texts.openPanel = "Open panel";
    texts.closePanel = "Close panel";
    texts.userFolder = "User:";
    texts.noUserFolder = "Set to current";
    return texts;
}

vMainMenuFacts AttachedFacts()
{
    vMainMenuFacts facts;
    facts.attached = true;
    facts.dialogClass = "#32770";
    facts.dialogKind = 1;
    return facts;
}

} // namespace

// The file dialog's own items show only in a real Open/Save dialog: the class must be the dialog
// class exactly, and a folder browser or a non-standard dialog of that class has no file list either.
// The find button is hidden in a folder browser alone.
TEST(PanelMenuPlan, FileDialogItemsByClassAndKind)
{
    const struct {
        const char* dialogClass;
        uint8_t kind;
        bool fileItems;
        bool find;
    } cases[] = {
        {"#32770", 1, true, true},   {"#32770", 2, false, false},      {"#32770", 3, false, true},
        {"#32770", 4, true, true},   {"bosa_sdm_XL9", 1, false, true}, {"CabinetWClass", 4, false, true},
        {"#327701", 1, false, true},
    };
    for (const auto& c : cases) {
        vMainMenuFacts facts = AttachedFacts();
        facts.dialogClass = c.dialogClass;
        facts.dialogKind = c.kind;
        const vMainMenuPlan plan = PlanMainMenu(facts, Texts());
        EXPECT_EQ(plan.fileDialogItems, c.fileItems) << c.dialogClass << " " << int(c.kind);
        EXPECT_EQ(plan.fastFindVisible, c.find) << c.dialogClass << " " << int(c.kind);
        EXPECT_EQ(IsNotFileDialog(c.dialogClass, c.kind), !c.fileItems);
    }
}

// Type 1 defers to the application record; without one, and for types the menu has no item for, the
// check marks stay as they are.
TEST(PanelMenuPlan, RestoreChoiceTakesTheApplicationsForTypeOne)
{
    using C = vRestoreCheck;
    const struct {
        int8_t record;
        std::optional<int8_t> application;
        C check;
    } cases[] = {
        {0, 2, C::defaultFolder},
        {2, 0, C::lastUsed},
        {3, std::nullopt, C::userDefined},
        {1, 2, C::lastUsed},
        {1, 0, C::defaultFolder},
        {1, 3, C::userDefined},
        {1, 1, C::unchanged},
        {1, std::nullopt, C::unchanged},
        {4, 0, C::unchanged},
        {-1, 0, C::unchanged},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RestoreCheckFor(c.record, c.application), c.check) << int(c.record);
        vMainMenuFacts facts = AttachedFacts();
        facts.restoreLastFolderType = c.record;
        facts.applicationRestoreType = c.application;
        EXPECT_EQ(PlanMainMenu(facts, Texts()).restoreCheck, c.check) << int(c.record);
    }
}

// The captions: the panel's open state, the user folder (or the text for none) and the current folder,
// the active group's name in quotes. "Set to current" shows only when it would change the user folder,
// compared exactly.
TEST(PanelMenuPlan, CaptionsFromTheInterfaceTexts)
{
    vMainMenuFacts facts = AttachedFacts();
    facts.currentFolder = WideString(u"C:\\Work");
    vMainMenuPlan plan = PlanMainMenu(facts, Texts());
    EXPECT_EQ(plan.openPanelCaption, AnsiString("Open panel"));
    EXPECT_EQ(plan.customFoldCaption, AnsiString("Set to current"));
    EXPECT_EQ(plan.setUserCaption, AnsiString("User: C:\\Work"));
    EXPECT_EQ(plan.addToGroupCaption, AnsiString("Active group"));
    EXPECT_TRUE(plan.setUserVisible);

    facts.panelOpen = true;
    facts.userDefFolder = WideString(u"D:\\Projects");
    facts.activeGroupName = "Docs";
    plan = PlanMainMenu(facts, Texts());
    EXPECT_EQ(plan.openPanelCaption, AnsiString("Close panel"));
    EXPECT_EQ(plan.customFoldCaption, AnsiString("User: D:\\Projects"));
    EXPECT_EQ(plan.addToGroupCaption, AnsiString("Group 'Docs'"));
    EXPECT_TRUE(plan.setUserVisible);

    for (const char16_t* user : {u"C:\\Work", u"c:\\work", u"C:\\Work\\"}) {
        facts.userDefFolder = WideString(user);
        EXPECT_EQ(PlanMainMenu(facts, Texts()).setUserVisible, !(WideString(user) == facts.currentFolder));
    }
}

// Without an attached dialog only the panel's caption and the group caption are planned: the dialog's
// items keep what they had.
TEST(PanelMenuPlan, WithoutADialogOnlyThePanelCaptions)
{
    vMainMenuFacts facts;
    facts.panelOpen = true;
    facts.dialogKind = 2;
    facts.restoreLastFolderType = 2;
    facts.activeGroupName = "Home";
    const vMainMenuPlan plan = PlanMainMenu(facts, Texts());
    EXPECT_FALSE(plan.forDialog);
    EXPECT_EQ(plan.openPanelCaption, AnsiString("Close panel"));
    EXPECT_EQ(plan.addToGroupCaption, AnsiString("Group 'Home'"));
    EXPECT_EQ(plan.restoreCheck, vRestoreCheck::unchanged);
    EXPECT_TRUE(plan.customFoldCaption.IsEmpty());
    EXPECT_TRUE(plan.setUserCaption.IsEmpty());
}

// Skin items keep the order found, drop the extension only, and check the skin in use whatever the
// case of either name.
TEST(PanelMenuPlan, SkinItemsCheckTheSkinInUseIgnoringCase)
{
    const std::vector<AnsiString> files = {"Blue.skn", "xpblue.skn", "Dark.Night.SKN",
                                           "\xC7\xE8\xEC\xE0.skn"};
    const struct {
        const char* skinName;
        int checked; // index, -1 none
    } cases[] = {
        {"xpblue.skn", 1},           {"XPBLUE.SKN", 1}, {"blue.skn", 0}, {"dark.night.skn", 2},
        {"\xE7\xE8\xEC\xE0.SKN", 3}, {"xpblue", -1},    {"", -1},
    };
    for (const auto& c : cases) {
        const std::vector<vSkinMenuItem> items = PlanSkinItems(files, c.skinName);
        ASSERT_EQ(items.size(), 4u);
        EXPECT_EQ(items[0].caption, AnsiString("Blue"));
        EXPECT_EQ(items[1].caption, AnsiString("xpblue"));
        EXPECT_EQ(items[2].caption, AnsiString("Dark.Night"));
        EXPECT_EQ(items[3].caption, AnsiString("\xC7\xE8\xEC\xE0"));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(items[size_t(i)].checked, i == c.checked) << c.skinName << " item " << i;
    }
    EXPECT_EQ(SkinFileForCaption("xpblue"), AnsiString("xpblue.skn"));
}

// The skin folder's ".skn" files only: no other files, no folders, nothing for a missing folder.
TEST(PanelMenuPlan, SkinFilesOfTheFolder)
{
    TempFolder folder;
    for (const char* name : {"Blue.skn", "xpblue.skn", "xpblue_h.bmp", "notes.txt"})
        std::ofstream(folder.Name(name).c_str()) << "x";
    std::filesystem::create_directory(folder.Path() / "old.skn");
    std::vector<AnsiString> found = ListSkinFiles(AnsiString(folder.Path().string()));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<AnsiString>{"Blue.skn", "xpblue.skn"}));
    EXPECT_TRUE(ListSkinFiles(folder.Name("missing")).empty());
}

TEST(PanelMenuPlan, ItemPathsJoinWithLineBreaksBetween)
{
    EXPECT_EQ(JoinItemPaths({}), WideString());
    EXPECT_EQ(JoinItemPaths({WideString(u"C:\\a")}), WideString(u"C:\\a"));
    EXPECT_EQ(JoinItemPaths({WideString(u"C:\\a"), WideString(u"D:\\b\\*.txt"), WideString(u"\\\\srv\\c")}),
              WideString(u"C:\\a\r\nD:\\b\\*.txt\r\n\\\\srv\\c"));
}

TEST(PanelMenuPlan, ListTypeItemOfAModeReadFromTheDialog)
{
    const struct {
        int32_t mode;
        int32_t item;
    } cases[] = {{0, 0}, {1, 1}, {4, 4}, {7, 7}, {255, 255}, {256, 3}, {0x7FFFFFFF, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(ListTypeItemForMode(c.mode), c.item) << c.mode;
}

TEST(PanelMenuPlan, HomeByDialogClassAndTheFileNames)
{
    EXPECT_TRUE(IsOfficeDialogClass("bosa_sdm_Microsoft Office Word 11.0"));
    EXPECT_TRUE(IsOfficeDialogClass("xbosa_sdm"));
    EXPECT_FALSE(IsOfficeDialogClass("#32770"));
    EXPECT_FALSE(IsOfficeDialogClass("BOSA_SDM_XL9"));
    const WideString start(u"C:\\Start"), documents(u"C:\\Users\\me\\Documents");
    EXPECT_EQ(HomeFolderFor("bosa_sdm_XL9", documents, start), documents);
    EXPECT_EQ(HomeFolderFor("bosa_sdm_XL9", std::nullopt, start), WideString());
    EXPECT_EQ(HomeFolderFor("#32770", documents, start), start);
    EXPECT_EQ(HelpFilePath("C:\\Program Files\\Quillvane"),
              AnsiString("C:\\Program Files\\Quillvane\\help\\help_en.htm"));
    EXPECT_EQ(GroupImageFileName("C:\\cfg\\images", 0), AnsiString("C:\\cfg\\images\\img0.bmp"));
    EXPECT_EQ(GroupImageFileName("C:\\cfg\\images", 56), AnsiString("C:\\cfg\\images\\img56.bmp"));
}
