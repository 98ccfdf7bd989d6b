/*
 * Checks the text form of the whole settings model: writing it with GetSettingsText, reading it
 * with ReadSettingsText, and merging a dialog's answer into the launcher's model. A filled model
 * is the common starting point, and most checks compare either the text written again or single
 * fields after reading. With a dialog record as filter, the writer gives only that dialog and its
 * application plus the global keys, and the reader merges into that record instead of replacing
 * the model. The merge also takes the text pushed earlier, which tells what the dialog itself
 * changed. The last tests feed damaged names and quotes and expect a text that reads back to the
 * same model.
 */
#include "hooklib/Foldsettings.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts matches by searching again one character after the last hit, so overlapping matches count
// too.
size_t Occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Joins the entries in list order with a bar after each, the last included, so that one comparison
// covers content, order and count. An empty list gives an empty string.
std::u16string Names(vRecentCollection& list)
{
    std::u16string out;
    for (FOBJLIST<vOneDir>::Node* n = list.items.Head; n; n = n->Next)
        out += n->Item->name.str() + u"|";
    return out;
}

// Adds to the list directly, not through AddItem, so the names stay in the order given; AddItem
// would put each one in front and reverse them.
void SetList(vRecentCollection& list, std::vector<std::u16string> names)
{
    list.items.Clear();
    for (const std::u16string& name : names)
        list.items.Add(new vOneDir(WideString(name)));
}

// Appends the record, so the order of the calls decides the index by which the tests later fetch
// it with GetAt.
vFoldApplication* AddApp(vDKCore& core, const char* name, const char16_t* exe)
{
    auto* app = new vFoldApplication(&core);
    app->Name = name;
    app->applicationPath = WideString(exe);
    core.applications.Add(app);
    return app;
}

vFoldDialog* AddDialog(vFoldApplication& app, const char* name, const char* title)
{
    auto* d = new vFoldDialog(&app);
    d->Name = name;
    d->dialogIdStr = kl(title);
    app.dialogs.Add(d);
    return d;
}

// Every field the text carries set away from its default, wide texts outside any 8-bit code page.
void FillModel(vDKCore& core)
{
    core.skinName = "blue sky.skn";
    core.fdSizes.xPos = 11;
    core.fdSizes.yPos = 12;
    core.fdSizes.w = 13;
    core.fdSizes.h = 14;
    core.fdSizes.rememberSize = false;
    core.bdSizes.rememberPos = false;
    core.bdSizes.h = 99;
    core.aPanelOpenedOS = true;
    core.aPanelOpenedBFF = true;
    core.aInfoOpenedWE = true;
    core.aPanelPageInd = 3;
    core.subMenuAtLeft = false;
    core.isWhiteListActive = true;
    core.doNotCloseModeForOpenD = true;
    core.doNotCloseModeForSaveD = false;
    // Cyrillic letters, a quote and semicolons in one value: the last two are also delimiters of
    // the text format, so they show whether the value is encoded.
    core.openTextMask = "откр*;it's;open";
    core.saveTextMask = "\"save\"";
    SetList(core.blAppL, {u"bad.exe", u"другой.exe"});
    SetList(core.whAppL, {u"日本.exe"});
    SetList(core.rcf, {u"C:\\日本\\a.txt", u"C:\\b.txt"});

    vFoldApplication* a = AddApp(core, "app1", u"notepad.exe");
    a->catName = "My 'cat'";
    a->activeGroup = 2;
    // The sizes and positions have to be ones the reader accepts, or it would repair them and the
    // round trip would differ. Sizes from 200 to 990 and positions from 0 to 900 are kept; 0, 900,
    // 990 and 200 used here are the edges themselves.
    a->wScreenPercFoldSize = 300;
    a->hScreenPercFoldSize = 400;
    a->xPosPerc = 0;
    a->yPosPerc = 900;
    a->wScreenPercFoldSizeFS = 990;
    a->hScreenPercFoldSizeFS = 200;
    a->xPosPercFS = 10;
    a->yPosPercFS = 20;
    a->usePercentResize = false;
    a->listType = 3;
    a->sortType = 1;
    a->sortAscending = true;
    a->lastFocusIndex = 5;
    a->restoreLastFolderType = 2;
    a->restoreFocus = false;
    a->lastFolder = WideString(u"C:\\Ελλάδα\\");
    a->userDefFolder = WideString(u"C:\\\U0001F600");
    a->lastItem = WideString(u"C:\\x.txt");
    SetList(a->recentFolders, {u"C:\\中国\\", u"C:\\Users"});
    vFoldDialog* d1 = AddDialog(*a, "dlg1", "открыть");
    d1->lastFolder = WideString(u"C:\\日本");
    d1->sizes.w = 700;
    SetList(d1->recentFolders, {u"C:\\日本"});
    SetList(d1->recentFiles, {u"C:\\日本\\a.txt"});
    vFoldDialog* d2 = AddDialog(*a, "dlg2", "save as");
    // A new dialog starts with 1 here, so 0 marks this record; the merge tests look for it to
    // prove that the second dialog was left alone.
    d2->restoreLastFolderType = 0;

    // Its dialog has the same name as one in app1: dialog names need to be unique only within
    // their application. The empty title is a case of its own.
    vFoldApplication* b = AddApp(core, "app2", u"редактор.exe");
    AddDialog(*b, "dlg1", "");
}

} // namespace

TEST(FoldsettingsText, FullModelRoundTrips)
{
    vDKCore core;
    FillModel(core);
    AnsiString text = GetSettingsText(core, nullptr);

    vDKCore back;
    EXPECT_TRUE(ReadSettingsText(back, text, nullptr));
    // Equal texts cover the written fields at once, but a field that is never written would go
    // unnoticed. The single checks below tie the result to the original values as well.
    EXPECT_EQ(GetSettingsText(back, nullptr), text);

    EXPECT_EQ(back.skinName, AnsiString("blue sky.skn"));
    EXPECT_EQ(back.openTextMask, core.openTextMask);
    EXPECT_EQ(back.saveTextMask, core.saveTextMask);
    EXPECT_EQ(Names(back.whAppL), Names(core.whAppL));
    EXPECT_EQ(Names(back.rcf), Names(core.rcf));
    EXPECT_FALSE(back.doNotCloseModeForSaveD);
    EXPECT_FALSE(back.subMenuAtLeft);
    EXPECT_EQ(back.fdSizes.w, 13);
    ASSERT_EQ(back.applications.Count, 2);
    vFoldApplication* a = back.applications.GetAt(0);
    EXPECT_EQ(a->Name, AnsiString("app1"));
    // The records read have to belong to the model they were read into, not to the one that wrote
    // the text.
    EXPECT_EQ(a->owner, &back);
    EXPECT_EQ(a->catName, AnsiString("My 'cat'"));
    EXPECT_EQ(a->userDefFolder, core.applications.GetAt(0)->userDefFolder);
    EXPECT_EQ(a->lastFolder, core.applications.GetAt(0)->lastFolder);
    EXPECT_EQ(Names(a->recentFolders), Names(core.applications.GetAt(0)->recentFolders));
    ASSERT_EQ(a->dialogs.Count, 2);
    EXPECT_EQ(a->dialogs.GetAt(0)->owner, a);
    EXPECT_EQ(a->dialogs.GetAt(0)->lastFolder, core.applications.GetAt(0)->dialogs.GetAt(0)->lastFolder);
    EXPECT_EQ(back.applications.GetAt(1)->applicationPath, core.applications.GetAt(1)->applicationPath);
}

TEST(FoldsettingsText, WholeFileShape)
{
    vDKCore core;
    FillModel(core);
    std::string text = GetSettingsText(core, nullptr).str();
    // rfind with position 0 can match only at the start, so this tests a prefix. The dialog blocks
    // come before the application's own keys, and the application's name follows its closing
    // brace.
    EXPECT_EQ(text.rfind("APP {\nOFDLG {\n", 0), 0u);
    EXPECT_NE(text.find(";} dlg1;\n;OFDLG {\n"), std::string::npos);
    EXPECT_NE(text.find(";} app1;\n;\nAPP {\n"), std::string::npos);
    EXPECT_NE(text.find(";} app2;\n;\nfdSizesrememberSize=false;"), std::string::npos);
    EXPECT_NE(text.find("aPanelOpenedOS=true;aPanelOpenedWE=false;aPanelOpenedBFF=true;aInfoOpenedOS=false;"
                        "aInfoOpenedWE=true;aInfoOpenedBFF=false;subMenuAtLeft=false;isWhiteListActive=true;"
                        "doNotCloseModeForOpenD=true;doNotCloseModeForSaveD=false;openTextMask='"),
              std::string::npos);
    EXPECT_NE(
        text.find("activeGroup=2;wScreenPercFoldSize=300;hScreenPercFoldSize=400;xPosPerc=0;yPosPerc=900;"
                  "wScreenPercFoldSizeFS=990;hScreenPercFoldSizeFS=200;xPosPercFS=10;yPosPercFS=20;"
                  "usePercentResize=false;listType=3;"),
        std::string::npos);
    EXPECT_NE(text.find("aPanelPageInd=3;blAppLItms='"), std::string::npos);
    const std::string tail = "skinName='blue sky.skn';";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // A quote in a mask or category name is stored only in its encoded form.
    EXPECT_EQ(Occurrences(text, "it's"), 1u);
    EXPECT_NE(text.find("//откр*;it's;open\n"), std::string::npos);
}

TEST(FoldsettingsText, OneApplicationFilter)
{
    vDKCore core;
    FillModel(core);
    // The second dialog of the first application: a writer that took the first dialog by mistake
    // would give dlg1 and fail below.
    vFoldDialog* d2 = core.applications.GetAt(0)->dialogs.GetAt(1);
    std::string text = GetSettingsText(core, d2).str();
    EXPECT_EQ(Occurrences(text, "APP {"), 1u);
    EXPECT_EQ(Occurrences(text, "OFDLG {"), 1u);
    EXPECT_NE(text.find(";} dlg2;"), std::string::npos);
    EXPECT_EQ(text.find(";} dlg1;"), std::string::npos);
    EXPECT_EQ(text.find(";} app2;"), std::string::npos);

    vDKCore dialogSide;
    EXPECT_TRUE(ReadSettingsText(dialogSide, AnsiString(text), nullptr));
    ASSERT_EQ(dialogSide.applications.Count, 1);
    ASSERT_EQ(dialogSide.applications.GetAt(0)->dialogs.Count, 1);
    EXPECT_EQ(dialogSide.applications.GetAt(0)->dialogs.GetAt(0)->Name, AnsiString("dlg2"));
    // The global keys and lists travel with the filtered text too, not just the application's
    // block.
    EXPECT_EQ(Names(dialogSide.rcf), Names(core.rcf));

    // This application was never added to core.applications, so the filter matches no record. The
    // text then has no application block and begins with the global keys.
    vFoldApplication stranger(&core);
    vFoldDialog lost(&stranger);
    std::string globals = GetSettingsText(core, &lost).str();
    EXPECT_EQ(globals.find("APP"), std::string::npos);
    EXPECT_EQ(globals.rfind("fdSizes", 0), 0u);
}

TEST(FoldsettingsText, AbsentKeyDefaults)
{
    vDKCore core;
    // Starts from a filled model so that a value left over from before the reading would show.
    // Even an empty text counts as complete and resets the model: the applications and lists are
    // emptied and the scalar keys get their values for absent keys.
    FillModel(core);
    EXPECT_TRUE(ReadSettingsText(core, "", nullptr));
    EXPECT_EQ(core.applications.Count, 0);
    // Another value than a new object has, which starts with vistaBlack4.skn.
    EXPECT_EQ(core.skinName, AnsiString("xpblue.skn"));
    EXPECT_EQ(core.openTextMask, AnsiString());
    EXPECT_EQ(core.saveTextMask, AnsiString());
    EXPECT_TRUE(core.subMenuAtLeft);
    EXPECT_FALSE(core.doNotCloseModeForSaveD); // a fresh object says true: absent keys have their own
    EXPECT_FALSE(core.isWhiteListActive);
    EXPECT_FALSE(core.aPanelOpenedOS);
    EXPECT_EQ(core.aPanelPageInd, 0);
    EXPECT_EQ(core.blAppL.items.Count, 0);
    EXPECT_EQ(core.rcf.items.Count, 0);
    EXPECT_EQ(core.fdSizes.xPos, 200);
    EXPECT_EQ(core.bdSizes.h, 50);
    EXPECT_FALSE(core.bdSizes.rememberSize);

    EXPECT_TRUE(ReadSettingsText(core, "APP{x=1;}a;", nullptr));
    ASSERT_EQ(core.applications.Count, 1);
    vFoldApplication* a = core.applications.GetAt(0);
    EXPECT_EQ(a->Name, AnsiString("a"));
    EXPECT_EQ(a->catName, AnsiString("Category0"));
    EXPECT_TRUE(a->applicationPath.IsEmpty());
    // Absent, this key means true, while restoreFocus beside it means false.
    EXPECT_TRUE(a->usePercentResize);
    EXPECT_FALSE(a->restoreFocus);
    EXPECT_EQ(a->restoreLastFolderType, 0);
    EXPECT_EQ(a->listType, 0);
    EXPECT_EQ(a->activeGroup, 0);
    EXPECT_EQ(a->placeRoot.subPlaces.Count, 0);
}

TEST(FoldsettingsText, BooleanReaders)
{
    // The keys follow two readings. For restoreFocus the word true counts, in either case of its
    // first letter, but 1 and an absent key give false. For usePercentResize and subMenuAtLeft 1
    // also gives true and so does an absent key, while 0, no and false give false.
    struct Case {
        const char* text;
        bool usePercentResize;
        bool restoreFocus;
        bool subMenuAtLeft;
    } cases[] = {
        {"APP{usePercentResize=1;restoreFocus=1;}a;subMenuAtLeft=1;", true, false, true},
        {"APP{usePercentResize=True;restoreFocus=True;}a;subMenuAtLeft=True;", true, true, true},
        {"APP{usePercentResize=false;restoreFocus=true;}a;subMenuAtLeft=false;", false, true, false},
        {"APP{usePercentResize=0;}a;subMenuAtLeft=no;", false, false, false},
        {"APP{x=0;}a;", true, false, true},
    };
    for (const Case& c : cases) {
        vDKCore core;
        ReadSettingsText(core, c.text, nullptr);
        ASSERT_EQ(core.applications.Count, 1) << c.text;
        EXPECT_EQ(core.applications.GetAt(0)->usePercentResize, c.usePercentResize) << c.text;
        EXPECT_EQ(core.applications.GetAt(0)->restoreFocus, c.restoreFocus) << c.text;
        EXPECT_EQ(core.subMenuAtLeft, c.subMenuAtLeft) << c.text;
    }
}

TEST(FoldsettingsText, GeometryRepair)
{
    // Sizes outside 200 to 990 become 600 wide and 500 high, and positions outside 0 to 900 are
    // centred, while an absent position gives 0. The size is repaired first: with 991 and -1 the
    // width becomes 600 and x becomes (1000 - 600) / 2 = 200. A height of 301 leaves 699, and the
    // half of it is expected as 350, not 349.
    struct Case {
        const char* keys; // w, h, x, y of the normal set
        int32_t w, h, x, y;
    } cases[] = {
        {"", 600, 500, 0, 0},
        {"wScreenPercFoldSize=400;xPosPerc=950;", 400, 500, 300, 0},
        {"wScreenPercFoldSize=200;hScreenPercFoldSize=990;xPosPerc=900;yPosPerc=0;", 200, 990, 900, 0},
        {"wScreenPercFoldSize=991;hScreenPercFoldSize=199;xPosPerc=-1;yPosPerc=901;", 600, 500, 200, 250},
        {"wScreenPercFoldSize=300;hScreenPercFoldSize=301;yPosPerc=-5;", 300, 301, 0, 350},
    };
    for (const Case& c : cases) {
        vDKCore core;
        ReadSettingsText(core, AnsiString("APP{x=0;") + c.keys + "}a;", nullptr);
        ASSERT_EQ(core.applications.Count, 1);
        vFoldApplication* a = core.applications.GetAt(0);
        EXPECT_EQ(a->wScreenPercFoldSize, c.w) << c.keys;
        EXPECT_EQ(a->hScreenPercFoldSize, c.h) << c.keys;
        EXPECT_EQ(a->xPosPerc, c.x) << c.keys;
        EXPECT_EQ(a->yPosPerc, c.y) << c.keys;
    }
    vDKCore core;
    // The FS keys follow the same limits, x being (1000 - 400) / 2 = 300, but form a set of their
    // own: the normal width keeps its 600 for an absent key.
    ReadSettingsText(core, "APP{wScreenPercFoldSizeFS=400;xPosPercFS=950;yPosPercFS=5;}a;", nullptr);
    vFoldApplication* a = core.applications.GetAt(0);
    EXPECT_EQ(a->wScreenPercFoldSizeFS, 400);
    EXPECT_EQ(a->hScreenPercFoldSizeFS, 500);
    EXPECT_EQ(a->xPosPercFS, 300);
    EXPECT_EQ(a->yPosPercFS, 5);
    EXPECT_EQ(a->wScreenPercFoldSize, 600);
}

TEST(FoldsettingsText, NewApplicationRecord)
{
    // A record made by the constructor starts with other values than one read from a text without
    // keys, for example 500 by 600 instead of 600 by 500. The two sets of defaults must not be
    // merged into one.
    vDKCore core;
    vFoldApplication a(&core);
    EXPECT_EQ(a.owner, &core);
    EXPECT_EQ(a.listType, ViewModeKeep);
    EXPECT_EQ(a.sortType, 0);
    EXPECT_EQ(a.restoreLastFolderType, 0);
    EXPECT_TRUE(a.restoreFocus);
    EXPECT_EQ(a.wScreenPercFoldSize, 500);
    EXPECT_EQ(a.hScreenPercFoldSize, 600);
    EXPECT_EQ(a.xPosPerc, 200);
    EXPECT_EQ(a.yPosPerc, 200);
    EXPECT_EQ(a.wScreenPercFoldSizeFS, 400);
    EXPECT_EQ(a.hScreenPercFoldSizeFS, 800);
    EXPECT_EQ(a.xPosPercFS, 200);
    EXPECT_EQ(a.yPosPercFS, 200);
    EXPECT_TRUE(a.usePercentResize);
    EXPECT_EQ(a.catName, AnsiString("Category0"));
    EXPECT_EQ(a.recentFolders.limit, 15);

    vDKCore fresh;
    EXPECT_EQ(fresh.settingsFile, AnsiString("foldCfg.def"));
    EXPECT_EQ(fresh.skinName, AnsiString("vistaBlack4.skn"));
    EXPECT_TRUE(fresh.doNotCloseModeForSaveD);
    EXPECT_EQ(fresh.openTextMask, AnsiString("open;открыть"));
    EXPECT_EQ(fresh.saveTextMask, AnsiString("save;сохран"));
    // The root is its own parent, so a walk up the tree has to stop where a place equals its
    // parent; waiting for null would never end.
    EXPECT_EQ(fresh.rootPlace.parent, &fresh.rootPlace);
    EXPECT_EQ(fresh.rootPlace.imageIndex, -1);
}

TEST(FoldsettingsText, SubPlacesOfAnApplicationBlock)
{
    vDKCore core;
    ReadSettingsText(core, "APP{SUBM{caption='g';SUBM{caption='p';}m0;}m0;SUBM{caption='h';}m1;}a;", nullptr);
    vFoldPlace& root = core.applications.GetAt(0)->placeRoot;
    ASSERT_EQ(root.subPlaces.Count, 2);
    EXPECT_EQ(root.subPlaces.GetAt(0)->caption, AnsiString("g"));
    EXPECT_EQ(root.subPlaces.GetAt(0)->parent, &root);
    ASSERT_EQ(root.subPlaces.GetAt(0)->subPlaces.Count, 1);
    // The text calls this block m1, but the names in the text are not kept: the third place of the
    // text comes out as m2. The nested place shows why, since it repeats the m0 of the place
    // around it.
    EXPECT_EQ(root.subPlaces.GetAt(1)->name.str(), u"m2");
}

// A mask holding a line end must not make the rest of its comment copy part of the settings.
TEST(FoldsettingsText, MaskWithLineEndInjectsNothing)
{
    vDKCore core;
    core.openTextMask = "x\naPanelOpenedOS=true;";
    vDKCore back;
    ReadSettingsText(back, GetSettingsText(core, nullptr), nullptr);
    EXPECT_FALSE(back.aPanelOpenedOS);
    // The line end has to survive in the value itself; dropping it from the mask would pass the
    // check above but fail here.
    EXPECT_EQ(back.openTextMask, core.openTextMask);
}

TEST(FoldsettingsText, BrokenTextsAreReadAsFarAsTheyParse)
{
    const char* texts[] = {
        "APP{a=1;}",         "APP{OFDLG{}d",    "}}}{{{;;;",       "APP{'}a;",       "\xFF\xFE\x00\x01",
        "APP{}a;APP{}b,c;x", "skinName='a'b';", "rcfItms='1,2,3,", "APP{OFDLG{}}a;",
    };
    // Nothing is expected of the results in this loop; a text passes when reading, merging and
    // writing all return.
    for (const char* t : texts) {
        vDKCore core;
        ReadSettingsText(core, t, nullptr);
        // A filter without an application: the merge finds no owner to write to and has to cope
        // with that.
        vFoldDialog filter(nullptr);
        // The skin name stands in for the pushed text, so the base of the merge is no settings
        // text either. It is also a member of the very model being read into.
        ReadSettingsText(core, t, &filter, &core.skinName);
        GetSettingsText(core, nullptr);
    }
    vDKCore core;
    // The block has no name after its closing brace, and this alone makes the reading report
    // failure; with the a in the next line it succeeds.
    EXPECT_FALSE(ReadSettingsText(core, "APP{x=1;}", nullptr));
    EXPECT_TRUE(ReadSettingsText(core, "APP{x=1;}a;", nullptr));
}

// --- Merge: the launcher takes a dialog's text back ---

namespace {

// The launcher's model, the text pushed to a dialog, and the dialog's own settings object.
class FoldsettingsMerge : public ::testing::Test {
protected:
    // Three states take part in each merge: the launcher's model as it is now, the text as it was
    // pushed, and the dialog's model. Comparing the last two tells what the dialog changed.
    vDKCore launcher;
    vFoldDialog* record = nullptr;
    AnsiString pushed;
    vDKCore dialog;
    vFoldDialog* dialogRecord = nullptr;

    void SetUp() override
    {
        FillModel(launcher);
        // Points into the launcher's model, so the tests may change that record but must not
        // reload the launcher without a filter while they still use it.
        record = launcher.applications.GetAt(0)->dialogs.GetAt(0);
        pushed = GetSettingsText(launcher, record);
        ReadSettingsText(dialog, pushed, nullptr);
        dialogRecord = dialog.applications.GetAt(0)->dialogs.GetAt(0);
    }
    // Written anew on each call, so it holds the edits a test has made to the dialog's model up to
    // that moment.
    AnsiString Returned() { return GetSettingsText(dialog, dialogRecord); }
    void Merge() { ReadSettingsText(launcher, Returned(), record, &pushed); }
};

} // namespace

TEST_F(FoldsettingsMerge, GlobalKeysTakenOnlyWhereTheDialogChangedThem)
{
    // Changed in the settings window while the dialog was open.
    launcher.subMenuAtLeft = true;
    launcher.openTextMask = "new mask";
    launcher.fdSizes.w = 444;
    launcher.skinName = "other.skn";
    // Changed on the dialog's side.
    dialog.aPanelOpenedOS = false;
    dialog.aPanelPageInd = 1;
    dialog.fdSizes.h = 555;
    // The merge works key by key, even inside one group of sizes. The width was pushed as 13 and
    // comes back as 13, so the launcher's 444 stays; the height went out as 14 and comes back as
    // 555, so it is taken.
    Merge();
    EXPECT_TRUE(launcher.subMenuAtLeft);
    EXPECT_EQ(launcher.openTextMask, AnsiString("new mask"));
    EXPECT_EQ(launcher.fdSizes.w, 444);
    EXPECT_EQ(launcher.skinName, AnsiString("other.skn"));
    EXPECT_FALSE(launcher.aPanelOpenedOS);
    EXPECT_EQ(launcher.aPanelPageInd, 1);
    EXPECT_EQ(launcher.fdSizes.h, 555);
    EXPECT_EQ(launcher.fdSizes.xPos, 11);
}

TEST_F(FoldsettingsMerge, ChangedOnBothSidesTheDialogWins)
{
    launcher.isWhiteListActive = false;
    dialog.isWhiteListActive = false;
    // Pushed as 3, then changed to 7 here and to 2 in the dialog. The returned value differs from
    // the pushed one, which is enough for it to win.
    launcher.aPanelPageInd = 7;
    dialog.aPanelPageInd = 2;
    Merge();
    EXPECT_FALSE(launcher.isWhiteListActive);
    EXPECT_EQ(launcher.aPanelPageInd, 2);
}

TEST_F(FoldsettingsMerge, ListsEditedMeanwhileStay)
{
    launcher.blAppL.AddItem(WideString(u"evil.exe"));
    launcher.whAppL.items.Clear();
    launcher.rcf.AddItem(WideString(u"C:\\launcher.txt"));
    // The dialog still returns b.txt, but the entry was in the pushed text and so is no addition
    // of the dialog; the launcher's removal stands. Of the dialog's list only dialog.txt is new,
    // and it goes in front of the launcher's own addition.
    launcher.rcf.RemoveItem(WideString(u"C:\\b.txt"));
    dialog.rcf.AddItem(WideString(u"C:\\dialog.txt"));
    Merge();
    EXPECT_EQ(Names(launcher.blAppL), u"evil.exe|bad.exe|другой.exe|");
    EXPECT_EQ(launcher.whAppL.items.Count, 0);
    const std::u16string expected = u"C:\\dialog.txt|C:\\launcher.txt|C:\\日本\\a.txt|";
    EXPECT_EQ(Names(launcher.rcf), expected);
}

TEST_F(FoldsettingsMerge, RecentListsTakeAdditionsRemovalsAndReuse)
{
    // Names are matched without regard to case, so this is the b.txt already listed. The merged
    // list has to carry the move to the front and the new spelling, with no second entry.
    dialog.rcf.AddItem(WideString(u"C:\\B.TXT")); // used again: to the front
    dialogRecord->recentFiles.RemoveItem(WideString(u"C:\\日本\\a.txt"));
    dialogRecord->recentFiles.AddItem(WideString(u"C:\\n.txt"));
    dialog.applications.GetAt(0)->recentFolders.AddItem(WideString(u"C:\\New"));
    // Both sides added a folder to the same pushed list. Both additions stay, the dialog's first,
    // followed by the two common entries in their old order.
    launcher.applications.GetAt(0)->recentFolders.AddItem(WideString(u"C:\\Other"));
    Merge();
    const std::u16string recent = u"C:\\B.TXT|C:\\日本\\a.txt|";
    EXPECT_EQ(Names(launcher.rcf), recent);
    const std::u16string files = u"C:\\n.txt|";
    const std::u16string folders = u"C:\\New|C:\\Other|C:\\中国\\|C:\\Users|";
    EXPECT_EQ(Names(record->recentFiles), files);
    EXPECT_EQ(Names(launcher.applications.GetAt(0)->recentFolders), folders);
}

TEST_F(FoldsettingsMerge, MergedListKeepsItsLimit)
{
    SetList(launcher.rcf, {});
    // AddItem puts each entry in front, so the list ends up as Lo down to La and is exactly full.
    for (int i = 0; i < 15; ++i)
        launcher.rcf.AddItem(WideString(u"L" + std::u16string(1, char16_t(u'a' + i))));
    pushed = GetSettingsText(launcher, record);
    ReadSettingsText(dialog, pushed, nullptr);
    // Reading replaces the dialog's application records, so the pointer taken in SetUp no longer
    // holds and has to be fetched again.
    dialogRecord = dialog.applications.GetAt(0)->dialogs.GetAt(0);
    launcher.rcf.AddItem(WideString(u"meanwhile"));
    dialog.rcf.AddItem(WideString(u"fromDialog"));
    Merge();
    // Each side's new entry already pushed out La. The merge would give 2 new entries and the 14
    // from Lo to Lb, 16 in all, so Lb goes as well and 15 remain.
    ASSERT_EQ(launcher.rcf.items.Count, 15);
    EXPECT_EQ(launcher.rcf.items.GetAt(0)->name.str(), u"fromDialog");
    EXPECT_EQ(launcher.rcf.items.GetAt(1)->name.str(), u"meanwhile");
    EXPECT_EQ(launcher.rcf.items.GetAt(2)->name.str(), u"Lo");
}

TEST_F(FoldsettingsMerge, WithoutPushedTextEveryGlobalKeyIsTaken)
{
    launcher.subMenuAtLeft = true;
    launcher.blAppL.AddItem(WideString(u"evil.exe"));
    // With no pushed text there is nothing to compare against, so the returned global values
    // replace those of the launcher, including edits made while the dialog was open.
    ReadSettingsText(launcher, Returned(), record);
    EXPECT_FALSE(launcher.subMenuAtLeft);
    EXPECT_EQ(Names(launcher.blAppL), u"bad.exe|другой.exe|");
}

TEST_F(FoldsettingsMerge, ApplicationAndDialogRecordsNamedByTheText)
{
    vFoldApplication* app = dialog.applications.GetAt(0);
    app->xPosPerc = 123;
    app->lastFolder = WideString(u"C:\\back");
    dialogRecord->sizes.w = 321;
    dialogRecord->lastItem = WideString(u"C:\\back\\i");
    Merge();
    vFoldApplication* a = launcher.applications.GetAt(0);
    EXPECT_EQ(a->xPosPerc, 123);
    EXPECT_EQ(a->lastFolder.str(), u"C:\\back");
    EXPECT_EQ(record->sizes.w, 321);
    EXPECT_EQ(record->lastItem.str(), u"C:\\back\\i");
    // The returned text holds one dialog and one application. Records it does not mention are not
    // taken as deleted.
    EXPECT_EQ(a->dialogs.Count, 2);
    EXPECT_EQ(a->dialogs.GetAt(1)->restoreLastFolderType, 0); // the other dialog untouched
    EXPECT_EQ(launcher.applications.Count, 2);
}

// The text area is shared by every program: a dialog may hand back a text made for another one. What
// it carries goes into the records of the window it came from, whatever names it gives, and no other
// record changes.
TEST_F(FoldsettingsMerge, ATextUnderOtherNamesChangesOnlyTheSendingWindowsRecords)
{
    vFoldApplication* own = record->owner;
    vFoldApplication* other = launcher.applications.GetAt(1);
    ASSERT_NE(own, other);
    // Copied before the merge, since comparing the records with themselves afterwards would prove
    // nothing.
    const AnsiString ownName = own->Name, otherName = other->Name, recordName = record->Name;
    const WideString ownPath = own->applicationPath;
    const int32_t otherX = other->xPosPerc;
    vFoldApplication* app = dialog.applications.GetAt(0);
    app->Name = otherName; // another application's name
    app->applicationPath = other->applicationPath;
    app->xPosPerc = 77;
    dialogRecord->Name = "dlg9"; // a dialog this application does not have
    dialogRecord->sizes.w = 1;
    dialog.aPanelPageInd = 6;
    Merge();
    EXPECT_EQ(own->xPosPerc, 77);
    EXPECT_EQ(record->sizes.w, 1);
    EXPECT_EQ(launcher.aPanelPageInd, 6);
    EXPECT_EQ(own->Name, ownName);
    EXPECT_EQ(own->applicationPath.str(), ownPath.str());
    EXPECT_EQ(record->Name, recordName);
    EXPECT_EQ(own->dialogs.Count, 2);
    EXPECT_EQ(own->dialogs.GetAt(1)->restoreLastFolderType, 0);
    EXPECT_EQ(other->xPosPerc, otherX);
    EXPECT_EQ(launcher.applications.Count, 2);

    // Only the text's first application block is read, into the record's own application.
    std::string text =
        "APP{xPosPerc=1;OFDLG{restoreLastFolderType=2;}dlg5;}app9;APP{xPosPerc=2;}" + otherName.str() + ";";
    // The first block bears a name the launcher does not know and still sets 1 in the record's own
    // application. The second block bears the other application's real name, so a lookup by name
    // would put its 2 there.
    ReadSettingsText(launcher, AnsiString(text), record, &pushed);
    EXPECT_EQ(own->xPosPerc, 1);
    EXPECT_EQ(record->restoreLastFolderType, 2);
    EXPECT_EQ(other->xPosPerc, otherX);
    EXPECT_EQ(record->Name, recordName);
}

// --- The one-application text fits the shared block's area ---

TEST(FoldsettingsFit, OldestRecentEntriesLeftOutUntilTheTextFits)
{
    vDKCore core;
    FillModel(core);
    vFoldApplication* app = core.applications.GetAt(0);
    vFoldDialog* d = app->dialogs.GetAt(0);
    // Fills a list with 15 entries of 202 characters each. The second letter gives the place in
    // the list, from a for the newest to o for the oldest, which lets the checks below see what
    // was left out.
    auto fill = [](vRecentCollection& list, char16_t tag) {
        list.items.Clear();
        for (int i = 0; i < 15; ++i)
            list.items.Add(new vOneDir(WideString(
                std::u16string(1, tag) + std::u16string(1, char16_t(u'a' + i)) + std::u16string(200, u'Ж'))));
    };
    fill(core.rcf, u'r');
    fill(app->recentFolders, u'a');
    fill(d->recentFolders, u'f');
    fill(d->recentFiles, u'i');
    // Makes sure the full text is really too long; otherwise nothing would have to be shortened
    // and the test would prove nothing.
    ASSERT_GE(GetSettingsText(core, nullptr).Length(), AppSettingsTextSize);

    AnsiString text = GetSettingsText(core, d);
    EXPECT_LT(text.Length(), AppSettingsTextSize);
    // Guards against leaving out more than needed: the text may stay at most about 2000 bytes
    // below the limit.
    EXPECT_GT(text.Length(), AppSettingsTextSize - 2000);
    const std::string tail = "skinName='blue sky.skn';";
    EXPECT_EQ(text.str().substr(text.str().size() - tail.size()), tail);

    vDKCore dialog;
    EXPECT_TRUE(ReadSettingsText(dialog, text, nullptr));
    vFoldApplication* a = dialog.applications.GetAt(0);
    vFoldDialog* dd = a->dialogs.GetAt(0);
    // The newest entries travel, in order; the lists were shortened evenly.
    for (vRecentCollection* list : {&dialog.rcf, &a->recentFolders, &dd->recentFolders, &dd->recentFiles}) {
        ASSERT_GT(list->items.Count, 5);
        ASSERT_LT(list->items.Count, 15);
        EXPECT_EQ(list->items.GetAt(0)->name.str()[1], u'a');
        // An entry's letter matches its index only if no newer one was dropped. With 9 entries
        // left, for example, the last has to be the one marked i, the ninth letter.
        EXPECT_EQ(list->items.GetAt(list->items.Count - 1)->name.str()[1],
                  char16_t(u'a' + list->items.Count - 1));
    }
    // Only the recent lists are shortened; the application lists travel whole.
    EXPECT_EQ(Names(dialog.blAppL), Names(core.blAppL));
    // The model itself keeps everything.
    EXPECT_EQ(core.rcf.items.Count, 15);
    // Shortening the text must leave no limit behind on the model's lists, so both are expected at
    // -1 again.
    EXPECT_EQ(core.rcf.writeLimit, -1);
    EXPECT_EQ(d->recentFiles.writeLimit, -1);
}

// --- Findings of the fuzz target ---

// A block name holding a quote or a brace was written back as it was, and opened a quoted part or a
// block that swallowed the rest of the text: the records after it and every global key were lost.
TEST(FoldsettingsFuzz, RecordNamesCannotBreakTheText)
{
    // Names are reduced to characters that cannot open a quote, a block or a comment, and are cut
    // at a comma. So serDefFolder='68,q' becomes serDefFolder=68 and a/ /b becomes ab, while '',z
    // leaves nothing before the comma and gets the generated name app1.
    vDKCore core;
    EXPECT_TRUE(ReadSettingsText(
        core, "APP{OFDLG{x=1;}serDefFolder='68,q';OFDLG{x=1;}d2;}a/ /b;APP{x=1;}'',z;skinName='s.skn';",
        nullptr));
    ASSERT_EQ(core.applications.Count, 2);
    vFoldApplication* a = core.applications.GetAt(0);
    EXPECT_EQ(a->Name, AnsiString("ab"));
    ASSERT_EQ(a->dialogs.Count, 2);
    EXPECT_EQ(a->dialogs.GetAt(0)->Name, AnsiString("serDefFolder=68"));
    EXPECT_EQ(core.applications.GetAt(1)->Name, AnsiString("app1"));

    AnsiString braced = "APP{OFDLG{x=1;}d{x;OFDLG{x=1;}d2;}}a;skinName='s.skn';";
    ReadSettingsText(core, braced, nullptr);
    ASSERT_EQ(core.applications.Count, 1);
    // Fixes only that the first dialog survives as dx, with the brace dropped; how many dialogs
    // follow it is left open here.
    ASSERT_GE(core.applications.GetAt(0)->dialogs.Count, 1);
    EXPECT_EQ(core.applications.GetAt(0)->dialogs.GetAt(0)->Name, AnsiString("dx"));
    vDKCore bracedBack;
    ReadSettingsText(bracedBack, GetSettingsText(core, nullptr), nullptr);
    // However the damaged text was understood, writing and reading the result once more must not
    // change it.
    EXPECT_EQ(GetSettingsText(bracedBack, nullptr), GetSettingsText(core, nullptr));

    // The braced text replaced the model, so the first one is loaded again for the round trip
    // below.
    ReadSettingsText(
        core, "APP{OFDLG{x=1;}serDefFolder='68,q';OFDLG{x=1;}d2;}a/ /b;APP{x=1;}'',z;skinName='s.skn';",
        nullptr);

    AnsiString text = GetSettingsText(core, nullptr);
    vDKCore back;
    EXPECT_TRUE(ReadSettingsText(back, text, nullptr));
    EXPECT_EQ(GetSettingsText(back, nullptr), text);
    EXPECT_EQ(back.skinName, AnsiString("s.skn"));

    // Blanks inside quotes survive the reading, but not the next one: the merge would find no record.
    ReadSettingsText(core, "APP{x=1;}'my app';", nullptr);
    EXPECT_EQ(core.applications.GetAt(0)->Name, AnsiString("myapp"));
    ASSERT_EQ(back.applications.Count, 2);
    EXPECT_EQ(back.applications.GetAt(0)->dialogs.Count, 2);
}

// Records are found by name in the merge: a damaged file's repeated names are made unique, so that
// the record a dialog was given is the one its answer is merged into.
TEST(FoldsettingsFuzz, RepeatedNamesAreReplaced)
{
    vDKCore core;
    ReadSettingsText(core, "APP{x=1;}app2;APP{OFDLG{x=1;}d;OFDLG{x=1;}d;}app2;", nullptr);
    ASSERT_EQ(core.applications.Count, 2);
    // The second app2 takes the smallest free number, which is 1, as app2 itself is in use. The
    // second d likewise becomes dlg1.
    EXPECT_EQ(core.applications.GetAt(1)->Name, AnsiString("app1"));
    vFoldApplication* a = core.applications.GetAt(1);
    ASSERT_EQ(a->dialogs.Count, 2);
    EXPECT_EQ(a->dialogs.GetAt(0)->Name, AnsiString("d"));
    EXPECT_EQ(a->dialogs.GetAt(1)->Name, AnsiString("dlg1"));

    // The record that was renamed is the one sent out. Had both dialogs kept the name d, the width
    // of 432 could have ended up in the first.
    vFoldDialog* record = a->dialogs.GetAt(1);
    AnsiString pushed = GetSettingsText(core, record);
    vDKCore dialog;
    ReadSettingsText(dialog, pushed, nullptr);
    dialog.applications.GetAt(0)->dialogs.GetAt(0)->sizes.w = 432;
    ReadSettingsText(core, GetSettingsText(dialog, dialog.applications.GetAt(0)->dialogs.GetAt(0)), record,
                     &pushed);
    EXPECT_EQ(record->sizes.w, 432);
    EXPECT_NE(a->dialogs.GetAt(0)->sizes.w, 432);
}

// Unnamed and repeated names among named ones take the smallest number free at that point of the
// load, for applications and for the dialogs of each application alike.
TEST(FoldsettingsFuzz, UnnamedAndRepeatedNamesTakeTheSmallestFreeNumber)
{
    // A name is settled when its block is reached, and later names are not reserved. After app2
    // the unnamed blocks take app1 and app3, so the block really called app1 finds its name in use
    // and becomes app4. The dialogs go the same way: dlg2, dlg1, dlg3, and dlg4 for the one called
    // dlg1.
    vDKCore core;
    ReadSettingsText(core,
                     "APP{x=1;}app2;APP{x=1;}'';APP{x=1;}'';APP{x=1;}app1;"
                     "APP{OFDLG{x=1;}dlg2;OFDLG{x=1;}'';OFDLG{x=1;}dlg2;OFDLG{x=1;}dlg1;x=1;}app9;",
                     nullptr);
    std::string names;
    for (auto* n = core.applications.Head; n; n = n->Next)
        names += n->Item->Name.str() + ",";
    EXPECT_EQ(names, "app2,app1,app3,app4,app9,");
    std::string dialogs;
    for (auto* n = core.applications.Tail->Item->dialogs.Head; n; n = n->Next)
        dialogs += n->Item->Name.str() + ",";
    EXPECT_EQ(dialogs, "dlg2,dlg1,dlg3,dlg4,");
}

// A skin name holding a quote was written between quotes as it was; the text that came back named
// another skin, and a quote of the other kind left the rest of the text inside a quote.
TEST(FoldsettingsFuzz, SkinNameWithQuotes)
{
    vDKCore core;
    core.skinName = "bob's \"best\".skn';";
    AnsiString text = GetSettingsText(core, nullptr);
    vDKCore back;
    EXPECT_TRUE(ReadSettingsText(back, text, nullptr));
    EXPECT_EQ(back.skinName, AnsiString("bobs best.skn;"));
    // The quotes were already dropped in the first writing, so a second round changes nothing. The
    // semicolon may stay, because between quotes it does not end the value.
    EXPECT_EQ(GetSettingsText(back, nullptr), text);

    // Made only of quotes, the name is no name: the default skin, now and after the next round.
    ReadSettingsText(core, "skinName=''';", nullptr);
    EXPECT_EQ(core.skinName, AnsiString("xpblue.skn"));
}
