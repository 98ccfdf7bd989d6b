#include "hooklib/Dialogstate.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Fpuword.h"
#include "hooklib/Shareddata.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

std::u16string U(const WideString& s)
{
    return s.str();
}

class FakeDialogs : public DialogStateSource {
public:
    WideString folder, item;
    int32_t focus = 0;
    std::set<std::u16string> files;
    int32_t screenWidth = 1024, screenHeight = 768;

    void QueryDialogFolder(uintptr_t, WideString& f, WideString& i, int32_t& focusIndex, uint8_t) override
    {
        focusIndex = focus;
        f = folder;
        i = item;
    }
    void ScreenSize(int32_t& width, int32_t& height) override
    {
        width = screenWidth;
        height = screenHeight;
    }
    bool FileExists(const WideString& path) override { return files.count(path.str()) != 0; }
};

class DialogState : public ::testing::Test {
protected:
    FakeDialogs fake;
    vSyntheticWindowTree tree;
    platform::SeamOverride<WindowTree> scope{WindowTreeSeam, tree};
    vDKCore settings;
    vFoldApplication* app = nullptr;
    vFoldDialog* record = nullptr;

    void SetUp() override
    {
        DialogStateSeam.Set(&fake);
        app = new vFoldApplication(&settings);
        app->Name = "app1";
        settings.applications.Add(app);
        record = new vFoldDialog(app);
        record->Name = "dlg1";
        app->dialogs.Add(record);
        record->window = tree.AddDialog("#32770", "Open", 800, 500);
        tree.SetRect(record->window, {112, 60, 912, 560});
        record->dialogKind = dkFileDialog;
    }
    void TearDown() override { DialogStateSeam.Set(nullptr); }

    static std::u16string First(vRecentCollection& list)
    {
        return list.items.Head && list.items.Head->Item ? list.items.Head->Item->name.str() : u"";
    }
};

} // namespace

TEST_F(DialogState, PlacementIsStoredInThousandthsOfTheScreen)
{
    StorePlacementPerMille(*record, {112, 60, 912, 560}, 1024, 768);
    EXPECT_EQ(app->wScreenPercFoldSize, 781);
    EXPECT_EQ(app->xPosPerc, 109);
    EXPECT_EQ(app->hScreenPercFoldSize, 651);
    EXPECT_EQ(app->yPosPerc, 78);
    EXPECT_EQ(app->wScreenPercFoldSizeFS, 400) << "the folder-browser set is untouched";

    record->dialogKind = dkBrowseFolder;
    StorePlacementPerMille(*record, {-10, 0, 330, 400}, 1024, 768);
    EXPECT_EQ(app->wScreenPercFoldSizeFS, 332);
    EXPECT_EQ(app->xPosPercFS, -9) << "truncated toward zero";
    EXPECT_EQ(app->wScreenPercFoldSize, 781);

    for (auto [kind, use] : {std::pair{dkExplorer, true}, std::pair{dkFileDialog, false}}) {
        record->dialogKind = kind;
        app->usePercentResize = use;
        StorePlacementPerMille(*record, {0, 0, 100, 100}, 1024, 768);
        EXPECT_EQ(app->wScreenPercFoldSize, 781);
    }
}

TEST_F(DialogState, SizeSetKeepsWhatItRemembers)
{
    vFoldSzSet sizes;
    sizes.rememberPos = false;
    StoreWindowRectInSizeSet(sizes, {10, 20, 410, 320});
    EXPECT_EQ(sizes.w, 400);
    EXPECT_EQ(sizes.h, 300);
    EXPECT_EQ(sizes.xPos, 0);
    sizes.rememberPos = true;
    sizes.rememberSize = false;
    StoreWindowRectInSizeSet(sizes, {5, 6, 7, 8});
    EXPECT_EQ(sizes.xPos, 5);
    EXPECT_EQ(sizes.yPos, 6);
    EXPECT_EQ(sizes.w, 400);
}

TEST_F(DialogState, RecentFoldersFollowTheApplicationsRestoreChoice)
{
    app->restoreLastFolderType = 2;
    AddRecentFolder(*record, WideString(u"C:\\Docs\\"), false);
    EXPECT_EQ(U(app->lastFolder), u"C:\\Docs\\");
    AddRecentFolder(*record, WideString(u"D:\\Dropped\\"), true);
    EXPECT_EQ(U(app->lastFolder), u"C:\\Docs\\") << "a drop does not move the last folder";
    EXPECT_EQ(First(app->recentFolders), u"D:\\Dropped\\");
    EXPECT_EQ(First(record->recentFolders), u"D:\\Dropped\\");

    AddRecentFile(*record, WideString(u"C:\\a.txt"));
    RemoveRecentFile(*record, WideString(u"C:\\A.TXT"));
    EXPECT_EQ(record->recentFiles.items.Count, 0);
    EXPECT_EQ(First(settings.rcf), u"C:\\a.txt") << "the list of all applications keeps it";

    RemoveRecentFolder(*record, WideString(u"d:\\dropped"));
    EXPECT_EQ(First(app->recentFolders), u"C:\\Docs\\");
    AddRecentFolder(*record, WideString(), false);
    EXPECT_EQ(record->recentFolders.items.Count, 1);
}

TEST_F(DialogState, CloseRecordsFolderItemListsAndPlacement)
{
    fake.folder = WideString(u"C:\\Work");
    fake.item = WideString(u"C:\\Work\\plan.doc");
    fake.files.insert(u"C:\\Work\\plan.doc");
    RecordDialogStateOnClose(*record, WideString());
    EXPECT_EQ(U(record->lastFolder), u"C:\\Work\\");
    EXPECT_EQ(First(record->recentFolders), u"C:\\Work\\");
    EXPECT_EQ(First(record->recentFiles), u"C:\\Work\\plan.doc");
    EXPECT_EQ(record->sizes.w, 800);
    EXPECT_EQ(record->sizes.xPos, 112);
    EXPECT_EQ(app->wScreenPercFoldSize, 781);
}

TEST_F(DialogState, ChosenFileAndItemRules)
{
    const struct {
        uint8_t kind;
        bool save;
        const char16_t* item;
        const char16_t* chosen;
        const char16_t* defaultExtension;
        bool exists;
        const char16_t* recentFile; // empty: none recorded
    } cases[] = {
        {dkFileDialog, false, u"C:\\x\\old.txt", u"C:\\x\\new.txt", u"", false, u""}, // chosen, missing
        {dkFileDialog, false, u"C:\\x\\old.txt", u"C:\\x\\new.txt", u"", true, u"C:\\x\\new.txt"},
        {dkFileDialog, true, u"", u"C:\\x\\new.txt", u"", false, u"C:\\x\\new.txt"}, // Save: no test
        {dkFileDialog, true, u"C:\\x\\report", u"", u"txt", false, u"C:\\x\\report.txt"},
        {dkFileDialog, true, u"C:\\x\\report", u"", u"", false, u""},
        {dkFileDialog, false, u"C:\\x\\*.txt", u"", u"", false, u"C:\\x\\*.txt"}, // wildcard: no test;
        {dkBrowseFolder, false, u"C:\\x\\kept.txt", u"C:\\x\\new.txt", u"", true, u"C:\\x\\kept.txt"},
    };
    for (const auto& c : cases) {
        record->recentFiles.items.Clear();
        record->dialogKind = c.kind;
        record->titleMatchesSave = c.save;
        record->defaultExtension = WideString(c.defaultExtension);
        fake.folder = WideString(u"C:\\x\\");
        fake.item = WideString(c.item);
        fake.files.clear();
        if (c.exists) {
            fake.files.insert(c.chosen);
            fake.files.insert(c.item);
        }
        RecordDialogStateOnClose(*record, WideString(c.chosen));
        // A path with "*" is refused by the list itself.
        const std::u16string expected =
            std::u16string(c.recentFile).find(u'*') == std::u16string::npos ? c.recentFile : u"";
        EXPECT_EQ(First(record->recentFiles), expected) << int(c.kind) << " " << c.save;
    }
}

TEST_F(DialogState, DriveRootsAndVanishedWindowsAreNotRecorded)
{
    fake.folder = WideString(u"C:\\");
    tree.SetRect(record->window, {});
    record->sizes.w = 321;
    RecordDialogStateOnClose(*record, WideString());
    EXPECT_EQ(record->recentFolders.items.Count, 0);
    EXPECT_EQ(record->sizes.w, 321);
    EXPECT_EQ(app->wScreenPercFoldSize, 500) << "the default stays";
}

TEST(ChosenFile, DefaultExtensionIsAppendedOnlyWithoutOne)
{
    const struct {
        const char16_t *file, *extension, *expected;
    } cases[] = {
        {u"C:\\docs\\report", u"txt", u"C:\\docs\\report.txt"},
        {u"C:\\docs\\report", u".txt", u"C:\\docs\\report.txt"},
        {u"C:\\docs\\report", u"", u"C:\\docs\\report"},
        {u"C:\\docs\\report.doc", u"txt", u"C:\\docs\\report.doc"},
        {u"C:\\my.docs\\report", u"txt", u"C:\\my.docs\\report.txt"},
        {u"C:report", u"txt", u"C:report.txt"},
        {u"", u"txt", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U(CompleteChosenFile(WideString(c.file), WideString(c.extension))),
                  std::u16string(c.expected));
}

TEST(ChosenFile, StoredCutAndZeroFilled)
{
    auto block = std::make_unique<SharedBlock>();
    std::memset(block->chosenFilePath, 0x41, sizeof block->chosenFilePath);
    StoreChosenFile(*block, WideString(u"C:\\a.txt"));
    EXPECT_EQ(std::u16string(block->chosenFilePath), u"C:\\a.txt");
    EXPECT_EQ(block->chosenFilePath[511], 0);
    EXPECT_EQ(block->chosenFilePath[100], 0) << "the old contents are cleared";

    StoreChosenFile(*block, WideString(std::u16string(700, u'x')));
    EXPECT_EQ(std::u16string(block->chosenFilePath).size(), 511u);
}

#if defined(__i386__) || defined(__x86_64__)
TEST(FpuScope, LibraryWordInsideCallersWordAfter)
{
    const uint16_t before = ReadFpuControlWord();
    WriteFpuControlWord(0x27F);
    __asm__ __volatile__("fnclex");
    {
        vFpuScope scope;
        EXPECT_EQ(ReadFpuControlWord() & libraryFpuMask, libraryFpuWord);
        volatile double zero = 0.0;
        volatile double result = 1.0 / zero; // raises the (masked) divide-by-zero flag
        (void)result;
    }
    EXPECT_EQ(ReadFpuControlWord(), 0x27F);
    uint16_t status = 0;
    __asm__ __volatile__("fnstsw %0" : "=m"(status));
    EXPECT_EQ(status & 0x3F, 0) << "our flags do not leak into the caller";
    WriteFpuControlWord(before);
}
#endif
