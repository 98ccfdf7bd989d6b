#include "hooklib/Settingsfile.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Safesave.h"

#include "support/FailingDisk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace {

class SettingsFile : public ::testing::Test {
protected:
    TempFolder folder;
    AnsiString fileName = folder.Name("ql.set");
    vDKCore settings;
    FailingDisk disk;

    void SetUp() override { settings.settingsFile = fileName; }

    // A model that exercises every part of the text: an application with a dialog, wide texts
    // outside code page 1251, changed global keys.
    static void Fill(vDKCore& core, const char* appName, const char16_t* exe)
    {
        auto* app = new vFoldApplication(&core);
        app->Name = appName;
        app->applicationPath = WideString(exe);
        app->xPosPerc = 300;
        app->lastFolder = WideString(u"C:\\Проекты\\中文");
        app->recentFolders.AddItem(WideString(u"D:\\Ελληνικά"));
        core.applications.Add(app);
        auto* dialog = new vFoldDialog(app);
        dialog->Name = "dlg1";
        dialog->dialogIdStr = kl("открыть файл");
        dialog->recentFiles.AddItem(WideString(u"C:\\a\\файл.txt"));
        app->dialogs.Add(dialog);
        core.aPanelOpenedOS = true;
        core.openTextMask = "open;открыть файл";
        core.skinName = "dark.skn";
    }
    static AnsiString Text(vDKCore& core) { return GetSettingsText(core, nullptr); }

    static void Put(const AnsiString& name, const std::string& bytes)
    {
        std::ofstream out(name.c_str(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    static std::optional<std::string> Get(const AnsiString& name)
    {
        std::ifstream in(name.c_str(), std::ios::binary);
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // What a fresh settings object reads from the file.
    AnsiString Reload()
    {
        vDKCore fresh;
        fresh.settingsFile = fileName;
        LoadSettingsFile(&fresh, "", true);
        EXPECT_TRUE(fresh.loaded);
        return Text(fresh);
    }
};

TEST_F(SettingsFile, SavedFileHoldsExactlyTheSettingsTextAndReadsBack)
{
    Fill(settings, "app1", u"редактор中.exe");
    ASSERT_TRUE(SaveSettingsFile(&settings));
    EXPECT_EQ(Get(fileName), Text(settings).str());
    EXPECT_EQ(Reload(), Text(settings));
}

TEST_F(SettingsFile, LoadReadsOnceUnlessForced)
{
    Fill(settings, "app1", u"one.exe");
    ASSERT_TRUE(SaveSettingsFile(&settings));
    vDKCore other;
    other.settingsFile = fileName;
    other.loaded = true;
    LoadSettingsFile(&other, "", false);
    EXPECT_EQ(other.applications.Count, 0);
    LoadSettingsFile(&other, "", true);
    EXPECT_EQ(other.applications.Count, 1);
}

TEST_F(SettingsFile, AGivenNameIsReadInsteadOfTheSettingsFile)
{
    Fill(settings, "app1", u"one.exe");
    settings.settingsFile = folder.Name("elsewhere.set");
    ASSERT_TRUE(SaveSettingsFile(&settings));
    vDKCore other;
    other.settingsFile = fileName; // does not exist
    LoadSettingsFile(&other, folder.Name("elsewhere.set"), true);
    EXPECT_EQ(Text(other), Text(settings));
}

TEST_F(SettingsFile, NothingToReadLeavesTheRecordsAndSetsLoaded)
{
    for (std::optional<std::string> content :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        SCOPED_TRACE(content ? "empty file" : "no file");
        std::remove(fileName.c_str());
        if (content)
            Put(fileName, *content);
        vDKCore core;
        core.settingsFile = fileName;
        Fill(core, "app1", u"kept.exe");
        const AnsiString before = Text(core);
        LoadSettingsFile(&core, "", true);
        EXPECT_TRUE(core.loaded);
        EXPECT_EQ(Text(core), before);
    }
}

TEST_F(SettingsFile, ABrokenFileFallsBackToTheBackupAndIsKeptAsideAtTheSave)
{
    Fill(settings, "app1", u"good.exe");
    const std::string good = Text(settings).str();
    const std::string broken = good.substr(0, good.size() / 3);
    Put(SafeSaveBackupName(fileName), good);
    Put(fileName, broken);

    vDKCore loaded;
    loaded.settingsFile = fileName;
    LoadSettingsFile(&loaded, "", true);
    EXPECT_EQ(Text(loaded).str(), good);

    ASSERT_TRUE(SaveSettingsFile(&loaded));
    EXPECT_EQ(Get(SafeSaveBadName(fileName)), broken);
    EXPECT_EQ(Get(fileName), good);
    EXPECT_EQ(Get(SafeSaveBackupName(fileName)), good);
}

TEST_F(SettingsFile, ABrokenFileWithoutBackupIsNeverSavedOverWithTheEmptyModel)
{
    Fill(settings, "app1", u"good.exe");
    const std::string broken = Text(settings).str() + std::string(64, '\0');
    Put(fileName, broken);

    vDKCore loaded;
    loaded.settingsFile = fileName;
    LoadSettingsFile(&loaded, "", true);
    EXPECT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.applications.Count, 0);

    ASSERT_TRUE(SaveSettingsFile(&loaded));
    EXPECT_EQ(Get(SafeSaveBadName(fileName)), broken);
    EXPECT_EQ(Get(fileName), Text(loaded).str());
}

// Whatever step of a save fails, the failure is reported and the file still loads as the last
// good save.
TEST_F(SettingsFile, AFailedSaveLeavesTheLastGoodCopyLoadable)
{
    Fill(settings, "app1", u"first.exe");
    ASSERT_TRUE(SaveSettingsFile(&settings));
    const AnsiString lastGood = Text(settings);
    Fill(settings, "app2", u"second.exe");
    for (SafeSaveStep step : {SafeSaveStep::write, SafeSaveStep::readBack, SafeSaveStep::move}) {
        SCOPED_TRACE(int(step));
        disk.FailAt(step);
        EXPECT_FALSE(SaveSettingsFile(&settings));
        disk.Heal();
        EXPECT_EQ(Reload(), lastGood);
        EXPECT_FALSE(Get(SafeSaveTempName(fileName)));
    }
    EXPECT_TRUE(SaveSettingsFile(&settings));
    EXPECT_EQ(Reload(), Text(settings));
}

TEST_F(SettingsFile, NoSettingsObjectIsNoFailure)
{
    EXPECT_TRUE(SaveSettingsFile(nullptr));
    LoadSettingsFile(nullptr, fileName, true);
    EXPECT_FALSE(Get(fileName));
}

TEST_F(SettingsFile, ATextIsTakenOnlyWhenItParsesWithEveryBlockClosed)
{
    Fill(settings, "app1", u"good.exe");
    const std::string whole = Text(settings).str();
    const struct {
        std::string text;
        bool taken;
    } cases[] = {
        {whole, true},
        {whole.substr(whole.find(";\n", whole.find("} app1;")) + 2), true}, // global keys only
        {"aPanelOpenedOS=true;", true},
        {"", false},
        {whole + std::string(1, '\0') + "x", false},
        {"APP {\na=1;\n} app1\n", false}, // a block without the ";" after its name
        {"APP {\na=1;\n", false},         // a block that never closes
        {"}a=1;", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsSettingsText(AnsiString(c.text)), c.taken);
    }
}

TEST_F(SettingsFile, ATextCutOffInsideAnApplicationBlockIsRefused)
{
    Fill(settings, "app1", u"good.exe");
    const std::string whole = Text(settings).str();
    const size_t blockOpen = whole.find('{') + 1;
    const size_t blockNamed = whole.find("} app1;") + std::string("} app1").size();
    ASSERT_LT(blockOpen, blockNamed);
    for (size_t cut = blockOpen; cut <= blockNamed; ++cut)
        ASSERT_FALSE(IsSettingsText(AnsiString(whole.substr(0, cut)))) << "cut at " << cut;
}

} // namespace
