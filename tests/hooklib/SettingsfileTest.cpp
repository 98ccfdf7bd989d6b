#include "hooklib/Settingsfile.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Safesave.h"

#include "hooklib/FailingLoad.h"
#include "hooklib/RefusedCopies.h"
#include "hooklib/SaveTemps.h"

#include "kelmlib/base/Structtxt.h"

#include "support/FailingDisk.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

class SettingsFile : public ::testing::Test {
protected:
    TempFolder folder;
    AnsiString fileName = folder.Name("ql.set");
    vDKCore settings;
    FailingDisk disk;

    // The object comes from a load, as the launcher's does: here of a file that does not exist yet.
    void SetUp() override
    {
        settings.settingsFile = fileName;
        LoadSettingsFile(&settings, "", true);
        ASSERT_EQ(settings.loadResult, SettingsLoadResult::missing);
    }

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
    // A configuration as a user's grows: several applications with their dialogs, recent lists, the
    // black and white lists.
    static void FillRepresentative(vDKCore& core)
    {
        Fill(core, "app1", u"редактор.exe");
        Fill(core, "app2", u"viewer.exe");
        Fill(core, "app3", u"中文.exe");
        auto* second = new vFoldDialog(core.applications.GetAt(0));
        second->Name = "dlg2";
        second->dialogIdStr = kl("save as");
        core.applications.GetAt(0)->dialogs.Add(second);
        for (const char16_t* path : {u"C:\\docs\\a.txt", u"D:\\Проекты\\b.doc", u"E:\\x\\c"})
            core.rcf.AddItem(WideString(path));
        core.blAppL.AddItem(WideString(u"blocked.exe"));
        core.blAppL.AddItem(WideString(u"другой.exe"));
        core.whAppL.AddItem(WideString(u"allowed.exe"));
        core.aPanelPageInd = 3;
    }
    // What a new object holds: the text of an object that took nothing from a file.
    static AnsiString NewText()
    {
        vDKCore fresh;
        return Text(fresh);
    }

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
    // A load of the file into the object, as the launcher's set-up makes it.
    void Load(vDKCore& core)
    {
        core.settingsFile = fileName;
        LoadSettingsFile(&core, "", true);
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
    EXPECT_EQ(Get(fileName), WithCheckLines(Text(settings).str()));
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
    EXPECT_EQ(other.loadResult, SettingsLoadResult::notFinished);
    LoadSettingsFile(&other, "", true);
    EXPECT_EQ(other.applications.Count, 1);
    EXPECT_EQ(other.loadResult, SettingsLoadResult::file);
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
        // An empty file is there, and gives nothing: the shutdown leaves it unless something changed.
        EXPECT_EQ(core.loadResult, content ? SettingsLoadResult::refused : SettingsLoadResult::missing);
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

    Load(loaded);
    EXPECT_EQ(Text(loaded).str(), good);
    EXPECT_EQ(loaded.loadResult, SettingsLoadResult::backup);

    ASSERT_TRUE(SaveSettingsFile(&loaded));
    EXPECT_EQ(Get(SafeSaveBadName(fileName)), broken);
    EXPECT_EQ(Get(fileName), WithCheckLines(good));
    EXPECT_EQ(Get(SafeSaveBackupName(fileName)), good);
}

TEST_F(SettingsFile, ABrokenFileWithoutBackupIsNeverSavedOverWithTheEmptyModel)
{
    Fill(settings, "app1", u"good.exe");
    const std::string broken = Text(settings).str() + std::string(64, '\0');
    Put(fileName, broken);

    vDKCore loaded;

    Load(loaded);
    EXPECT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.applications.Count, 0);
    EXPECT_EQ(loaded.loadResult, SettingsLoadResult::refused);

    ASSERT_TRUE(SaveSettingsFile(&loaded));
    EXPECT_EQ(Get(SafeSaveBadName(fileName)), broken);
    EXPECT_EQ(Get(fileName), WithCheckLines(Text(loaded).str()));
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
        EXPECT_FALSE(TempLeftBeside(fileName));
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

TEST_F(SettingsFile, TheShutdownSavesWhatWasReadOrMissingAndLeavesARefusedFileUnlessChanged)
{
    struct Case {
        SettingsLoadResult result;
        bool unchanged, changed;
    };
    const Case cases[] = {
        {SettingsLoadResult::notFinished, false, false}, {SettingsLoadResult::file, true, true},
        {SettingsLoadResult::missing, true, true},       {SettingsLoadResult::backup, false, true},
        {SettingsLoadResult::refused, false, true},
    };
    for (const Case& c : cases) {
        vDKCore core;
        core.loadResult = c.result;
        EXPECT_EQ(ShutdownSaveWanted(core, false), c.unchanged) << int(c.result);
        EXPECT_EQ(ShutdownSaveWanted(core, true), c.changed) << int(c.result);
    }
}

// An object whose load did not finish (or that was never loaded) may hold nothing or a part of the
// user's settings: it is never written over the file.
TEST_F(SettingsFile, AnObjectWhoseLoadDidNotFinishIsNeverSaved)
{
    Put(fileName, "the user's bytes");
    vDKCore never;
    never.settingsFile = fileName;
    Fill(never, "app1", u"one.exe");
    EXPECT_FALSE(SaveSettingsFile(&never));
    EXPECT_EQ(Get(fileName), "the user's bytes");
    EXPECT_FALSE(TempLeftBeside(fileName));
    EXPECT_FALSE(Get(SafeSaveBadName(fileName)));
}

// Every cut of a saved file (a crash or a full disk at any byte) reads whole or is refused: the
// object never takes a part of it, the shutdown leaves the file alone, and the next save keeps it
// aside.
TEST_F(SettingsFile, EveryCutOfASavedFileLoadsWholeOrIsRefusedAndKept)
{
    FillRepresentative(settings);
    ASSERT_TRUE(SaveSettingsFile(&settings));
    const std::string whole = Get(fileName).value_or("");
    const AnsiString full = Text(settings);
    const AnsiString none = NewText();
    std::vector<size_t> taken;
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        const std::string part = whole.substr(0, cut);
        std::remove(SafeSaveBadName(fileName).c_str());
        Put(fileName, part);
        vDKCore loaded;
        Load(loaded);
        if (loaded.loadResult == SettingsLoadResult::file) {
            taken.push_back(cut);
            ASSERT_EQ(Text(loaded), full) << "cut at " << cut;
            continue;
        }
        ASSERT_EQ(loaded.loadResult, SettingsLoadResult::refused) << "cut at " << cut;
        ASSERT_EQ(Text(loaded), none) << "cut at " << cut;
        ASSERT_FALSE(ShutdownSaveWanted(loaded, false));
        // Kept aside by the save: checked at cuts spread over the file and around its check lines
        // (every save goes to the disk, which makes it slow).
        if (cut > 0 && (cut % 53 == 1 || cut < 48 || cut + 48 > whole.size())) {
            ASSERT_TRUE(SaveSettingsFile(&loaded));
            ASSERT_EQ(Get(SafeSaveBadName(fileName)), part) << "cut at " << cut;
        }
    }
    EXPECT_EQ(taken, std::vector<size_t>{whole.size()});
}

// A few changed bytes: each is refused, and the changed file is kept aside at the next save.
TEST_F(SettingsFile, AFileWithChangedBytesIsRefused)
{
    FillRepresentative(settings);
    ASSERT_TRUE(SaveSettingsFile(&settings));
    const std::string whole = Get(fileName).value_or("");
    auto replaced = [&whole](const std::string& from, const std::string& to) {
        std::string changed = whole;
        size_t at = changed.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? changed : changed.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a digit of a value", replaced("xPosPerc=300;", "xPosPerc=301;")},
        {"a record's name", replaced("} app2;", "} app9;")},
        {"a dropped ';'", replaced("} app1;", "} app1")},
        {"a line end made CR LF", replaced(";\n", ";\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.bytes, whole);
        std::remove(SafeSaveBadName(fileName).c_str());
        Put(fileName, c.bytes);
        vDKCore loaded;
        Load(loaded);
        EXPECT_EQ(loaded.loadResult, SettingsLoadResult::refused);
        EXPECT_EQ(loaded.applications.Count, 0);
        ASSERT_TRUE(SaveSettingsFile(&loaded));
        EXPECT_EQ(Get(SafeSaveBadName(fileName)), c.bytes);
    }
}

// However many saves follow a refused load, the user's bytes stay on the disk.
TEST_F(SettingsFile, TheRefusedFileOutlivesTheSavesThatFollow)
{
    FillRepresentative(settings);
    ASSERT_TRUE(SaveSettingsFile(&settings));
    const std::string whole = Get(fileName).value_or("");
    const std::string damaged = whole.substr(0, whole.size() / 2);
    for (bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
        std::remove(SafeSaveBadName(fileName).c_str());
        std::remove(SafeSaveBackupName(fileName).c_str());
        if (withBackup)
            Put(SafeSaveBackupName(fileName), whole);
        Put(fileName, damaged);
        vDKCore loaded;
        Load(loaded);
        EXPECT_EQ(loaded.loadResult, withBackup ? SettingsLoadResult::backup : SettingsLoadResult::refused);
        EXPECT_EQ(Text(loaded), withBackup ? Text(settings) : NewText());
        for (int save = 0; save < 3; ++save) {
            loaded.aPanelPageInd = 10 + save;
            ASSERT_TRUE(SaveSettingsFile(&loaded));
            EXPECT_EQ(Get(SafeSaveBadName(fileName)), damaged) << "save " << save;
        }
        EXPECT_EQ(Reload(), Text(loaded));
    }
}

// Both the file and its ".bak" copy refused (the file emptied, or both with a bit flipped): after the
// saves of the settings, at the stop and after changes, every byte of both is still on the disk.
TEST_F(SettingsFile, ARefusedFileAndARefusedBakOutliveTheSaves)
{
    FillRepresentative(settings);
    ExpectRefusedCopiesSurvive(
        RefusedCopiesCases(WithCheckLines(Text(settings).str())), "ql.set",
        [this](const AnsiString& dir) {
            settings.settingsFile = dir + "/ql.set";
            LoadSettingsFile(&settings, "", true);
            EXPECT_EQ(settings.loadResult, SettingsLoadResult::refused);
        },
        [this](const AnsiString&, int save) {
            settings.aPanelPageInd = 10 + save;
            return ShutdownSaveWanted(settings, true) && SaveSettingsFile(&settings);
        });
}

// An exception while the file is read, checked or read into the object refuses the file like a
// damaged one: the object keeps no part of it, the copy is tried the same way, the shutdown leaves the
// file alone, and a save keeps it aside.
TEST_F(SettingsFile, AnExceptionInALoadRefusesTheFileAndLeavesNoPart)
{
    FillRepresentative(settings);
    ASSERT_TRUE(SaveSettingsFile(&settings));
    const std::string user = Get(fileName).value_or("");
    vDKCore older;
    Fill(older, "older", u"older.exe");
    const std::string backup = WithCheckLines(Text(older).str());
    FailingLoad load;
    for (SafeLoadStep step : {SafeLoadStep::read, SafeLoadStep::check, SafeLoadStep::model})
        for (bool withBackup : {false, true}) {
            SCOPED_TRACE(std::to_string(int(step)) + (withBackup ? " with a backup" : " without a backup"));
            Put(fileName, user);
            std::remove(SafeSaveBadName(fileName).c_str());
            std::remove(SafeSaveBackupName(fileName).c_str());
            if (withBackup)
                Put(SafeSaveBackupName(fileName), backup);
            load.FailAt(step, 1);
            vDKCore loaded;
            Load(loaded);
            load.Heal();
            EXPECT_TRUE(loaded.loaded);
            if (withBackup) {
                EXPECT_EQ(loaded.loadResult, SettingsLoadResult::backup);
                EXPECT_EQ(Text(loaded), Text(older));
            } else {
                EXPECT_EQ(loaded.loadResult, SettingsLoadResult::refused);
                EXPECT_EQ(Text(loaded), NewText());
            }
            EXPECT_FALSE(ShutdownSaveWanted(loaded, false));
            EXPECT_EQ(Get(fileName), user);
            loaded.aPanelPageInd = 42;
            ASSERT_TRUE(SaveSettingsFile(&loaded));
            EXPECT_EQ(Get(SafeSaveBadName(fileName)), user);
        }
    EXPECT_EQ(load.Thrown(), 6);
}

// An exception outside the reading of a text: the load did not finish, and nothing is ever written.
TEST_F(SettingsFile, ALoadThatDidNotFinishWritesNothing)
{
    FillRepresentative(settings);
    ASSERT_TRUE(SaveSettingsFile(&settings));
    const std::string user = Get(fileName).value_or("");
    FailingLoad load;
    load.FailAt(SafeLoadStep::finish);
    vDKCore loaded;
    Load(loaded);
    EXPECT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.loadResult, SettingsLoadResult::notFinished);
    EXPECT_FALSE(ShutdownSaveWanted(loaded, true));
    EXPECT_FALSE(SaveSettingsFile(&loaded));
    EXPECT_EQ(Get(fileName), user);
    EXPECT_FALSE(TempLeftBeside(fileName));
    EXPECT_FALSE(Get(SafeSaveBadName(fileName)));
    EXPECT_EQ(load.Thrown(), 1);
}

// A file is read up to the size bound; one byte more, and it is refused unread like a damaged one.
TEST_F(SettingsFile, AFileAboveTheSizeBoundIsRefusedAndKept)
{
    FillRepresentative(settings);
    const std::string text = Text(settings).str();
    // Blanks after the last entry, which read as nothing. The end line grows by the digits the
    // length gains, so the padding is measured twice.
    auto ofSize = [&text](int64_t size) {
        size_t pad = size_t(size) - WithCheckLines(text).size();
        pad -= WithCheckLines(text + std::string(pad, ' ')).size() - size_t(size);
        return WithCheckLines(text + std::string(pad, ' '));
    };
    const std::string atBound = ofSize(maxReadFileSize);
    ASSERT_EQ(int64_t(atBound.size()), maxReadFileSize);
    Put(fileName, atBound);
    EXPECT_EQ(Reload(), Text(settings));

    const std::string above = ofSize(maxReadFileSize + 1);
    ASSERT_EQ(int64_t(above.size()), maxReadFileSize + 1);
    Put(fileName, above);
    Put(SafeSaveBackupName(fileName), WithCheckLines(NewText().str()));
    vDKCore loaded;
    Load(loaded);
    EXPECT_EQ(loaded.loadResult, SettingsLoadResult::backup);
    EXPECT_EQ(loaded.applications.Count, 0);
    ASSERT_TRUE(SaveSettingsFile(&loaded));
    EXPECT_EQ(Get(SafeSaveBadName(fileName)), above);
}

TEST_F(SettingsFile, AOneByteFileIsRefused)
{
    FillRepresentative(settings);
    ASSERT_TRUE(SaveSettingsFile(&settings));
    const std::string first = Get(fileName).value_or("").substr(0, 1);
    for (const std::string& bytes :
         {first, std::string("A"), std::string("{"), std::string("}"), std::string(1, '\0')}) {
        SCOPED_TRACE(bytes);
        std::remove(SafeSaveBadName(fileName).c_str());
        Put(fileName, bytes);
        vDKCore loaded;
        Load(loaded);
        EXPECT_EQ(loaded.loadResult, SettingsLoadResult::refused);
        ASSERT_TRUE(SaveSettingsFile(&loaded));
        EXPECT_EQ(Get(SafeSaveBadName(fileName)), bytes);
    }
}

// A file written before the check lines existed still reads, and gets them at its next save.
TEST_F(SettingsFile, AFileWithoutCheckLinesReadsAndGetsThemAtTheNextSave)
{
    FillRepresentative(settings);
    Put(fileName, Text(settings).str());
    vDKCore loaded;
    Load(loaded);
    EXPECT_EQ(loaded.loadResult, SettingsLoadResult::file);
    EXPECT_EQ(Text(loaded), Text(settings));
    EXPECT_TRUE(ShutdownSaveWanted(loaded, false));
    ASSERT_TRUE(SaveSettingsFile(&loaded));
    EXPECT_EQ(Get(fileName), WithCheckLines(Text(settings).str()));
    EXPECT_EQ(Get(SafeSaveBackupName(fileName)), Text(settings).str());
}

// A file without check lines has only its content to tell it by: it is taken when it holds every
// global key at its top level, as every save writes them, and refused like a damaged file otherwise,
// however well it parses.
TEST_F(SettingsFile, AFileWithoutCheckLinesIsTakenOnlyWithTheGlobalKeys)
{
    FillRepresentative(settings);
    const std::string whole = Text(settings).str();
    const std::string globalKeys = whole.substr(whole.rfind("} app3;\n;\n") + 10);
    ASSERT_EQ(globalKeys.substr(0, 8), "fdSizesr");
    const std::string withoutSkin = whole.substr(0, whole.rfind("skinName="));
    const struct {
        const char* what;
        std::string bytes;
        bool taken;
    } cases[] = {
        {"one letter", "A", false},
        {"blanks", " \r\n\t", false},
        {"separators", ";;\n", false},
        {"a comment", "// settings\n", false},
        {"one global key", "aPanelOpenedOS=true;", false},
        {"application blocks only", whole.substr(0, whole.find("fdSizes")), false},
        {"cut before its last entry", withoutSkin, false},
        {"the global keys inside a block", "APP {\n" + globalKeys + "\n;} app1;\n", false},
        {"the global keys only", globalKeys, true},
        {"a whole text", whole, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(SafeSaveBadName(fileName).c_str());
        // Each parses with every block closed.
        ASSERT_TRUE(IsSettingsText(AnsiString(c.bytes)));
        Put(fileName, c.bytes);
        vDKCore loaded;
        Load(loaded);
        if (c.taken) {
            EXPECT_EQ(loaded.loadResult, SettingsLoadResult::file);
            continue;
        }
        EXPECT_EQ(loaded.loadResult, SettingsLoadResult::refused);
        EXPECT_EQ(Text(loaded), NewText());
        EXPECT_FALSE(ShutdownSaveWanted(loaded, false));
        // Kept aside by the next save, as a damaged file is.
        ASSERT_TRUE(SaveSettingsFile(&loaded));
        EXPECT_EQ(Get(SafeSaveBadName(fileName)), c.bytes);
    }
}

// Without any one of the global keys a file is refused: each key the writer puts at the top level
// is required. (A key that a later version adds is not: the files of this one lack it. It is left
// out of this test then.)
TEST_F(SettingsFile, EachGlobalKeyIsRequired)
{
    StructTXTReader tree;
    ASSERT_TRUE(ParseSettingsText(NewText(), tree));
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto* node = tree.values.Head; node; node = node->Next)
        entries.emplace_back(node->Item->Name.str(), node->Item->value.str());
    ASSERT_GE(entries.size(), 20u);
    for (size_t left = 0; left <= entries.size(); ++left) {
        std::string text;
        for (size_t i = 0; i < entries.size(); ++i)
            if (i != left)
                text += entries[i].first + "=" + entries[i].second + ";";
        SCOPED_TRACE(left < entries.size() ? "without " + entries[left].first : "with every key");
        Put(fileName, text);
        vDKCore loaded;
        Load(loaded);
        EXPECT_EQ(loaded.loadResult,
                  left < entries.size() ? SettingsLoadResult::refused : SettingsLoadResult::file);
    }
}

// A settings file as an earlier version wrote it, before the check lines: it is read whole.
TEST_F(SettingsFile, AnEarlierVersionsFileIsRead)
{
    // The comment after saveTextMask holds its plain copy in code page 1251, as the writer put it.
    const std::string earlier = R"(APP {
OFDLG {
dialogIdStr='Jr1>RW00';//Open
listType=2147483646;sortType=2147483646;lastFocusIndex=0;sortAscending=false;restoreLastFolderType=1;restoreFocus=true;lastFolder='';//
userDefFolder='';//
lastItem='';//

fdrememberSize=true;fdrememberPos=true;fdxPos=0;fdyPos=0;fdw=60;fdh=50;
fldItms='';//

filItms='';//

;} dlg1;
;catName='Gq5oPMTjSb<k';//Category0
applicationPathStr='110,111,116,101,112,97,100,46,101,120,101';//notepad.exe
activeGroup=0;wScreenPercFoldSize=500;hScreenPercFoldSize=600;xPosPerc=300;yPosPerc=200;wScreenPercFoldSizeFS=400;hScreenPercFoldSizeFS=800;xPosPercFS=200;yPosPercFS=200;usePercentResize=true;listType=2147483647;sortType=0;lastFocusIndex=0;sortAscending=false;restoreLastFolderType=0;restoreFocus=true;lastFolder='67,58,92,68,111,99,115';//C:\Docs
userDefFolder='';//
lastItem='';//

recItms='67,58,92,68,111,99,115';//C:\Docs

;} app1;
;
fdSizesrememberSize=true;fdSizesrememberPos=true;fdSizesxPos=0;fdSizesyPos=0;fdSizesw=60;fdSizesh=50;
bdSizesrememberSize=true;bdSizesrememberPos=true;bdSizesxPos=0;bdSizesyPos=0;bdSizesw=60;bdSizesh=50;
aPanelOpenedOS=true;aPanelOpenedWE=false;aPanelOpenedBFF=false;aInfoOpenedOS=false;aInfoOpenedWE=false;aInfoOpenedBFF=false;subMenuAtLeft=true;isWhiteListActive=false;doNotCloseModeForOpenD=false;doNotCloseModeForSaveD=true;openTextMask='Jr1>RW00';//Open
saveTextMask='Sq5qPJjlvjNksEo0';//save;)"
                                "\xF1\xEE\xF5\xF0\xE0\xED"
                                R"(
aPanelPageInd=0;blAppLItms='';//
;whAppLItms='';//
;rcfItms='67,58,92,68,111,99,115,92,97,46,116,120,116';//C:\Docs\a.txt

skinName='dark.skn';)";
    Put(fileName, earlier);
    vDKCore loaded;
    Load(loaded);
    ASSERT_EQ(loaded.loadResult, SettingsLoadResult::file);
    ASSERT_EQ(loaded.applications.Count, 1);
    vFoldApplication& app = *loaded.applications.GetAt(0);
    EXPECT_EQ(app.applicationPath, WideString(u"notepad.exe"));
    EXPECT_EQ(app.xPosPerc, 300);
    EXPECT_EQ(app.lastFolder, WideString(u"C:\\Docs"));
    ASSERT_EQ(app.dialogs.Count, 1);
    EXPECT_EQ(app.dialogs.GetAt(0)->Name, AnsiString("dlg1"));
    EXPECT_TRUE(loaded.aPanelOpenedOS);
    EXPECT_TRUE(loaded.doNotCloseModeForSaveD);
    EXPECT_EQ(loaded.openTextMask, AnsiString("Open"));
    EXPECT_EQ(loaded.rcf.items.Count, 1);
    EXPECT_EQ(loaded.skinName, AnsiString("dark.skn"));
    // The next save gives it the check lines, its settings unchanged.
    EXPECT_TRUE(ShutdownSaveWanted(loaded, false));
    ASSERT_TRUE(SaveSettingsFile(&loaded));
    EXPECT_EQ(Reload(), Text(loaded));
}

// A start and a stop with a file that is no settings file: the user's settings in the ".bak" copy
// are what the start reads, and neither file is written over at the stop (before, the stray file was
// taken as empty settings, the stop saved them, and the copy was replaced by the stray file).
TEST_F(SettingsFile, AStrayFileAndTheBackupOutliveAStartAndAStop)
{
    FillRepresentative(settings);
    const std::string user = WithCheckLines(Text(settings).str());
    for (bool withBackup : {true, false}) {
        SCOPED_TRACE(withBackup ? "with a backup" : "without a backup");
        for (const char* name : {".bak", ".bad", ".tmp"})
            std::remove((fileName + name).c_str());
        Put(fileName, "A");
        if (withBackup)
            Put(SafeSaveBackupName(fileName), user);
        // The start.
        vDKCore loaded;
        Load(loaded);
        EXPECT_EQ(loaded.loadResult, withBackup ? SettingsLoadResult::backup : SettingsLoadResult::refused);
        EXPECT_EQ(Text(loaded), withBackup ? Text(settings) : NewText());
        // The stop, nothing changed.
        if (ShutdownSaveWanted(loaded, false)) {
            ASSERT_TRUE(SaveSettingsFile(&loaded));
        }
        EXPECT_EQ(Get(fileName), "A");
        EXPECT_EQ(Get(SafeSaveBackupName(fileName)),
                  withBackup ? std::optional<std::string>(user) : std::nullopt);
        EXPECT_FALSE(Get(SafeSaveBadName(fileName)));
        EXPECT_FALSE(TempLeftBeside(fileName));
    }
}

} // namespace
