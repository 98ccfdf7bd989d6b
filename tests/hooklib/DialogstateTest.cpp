/*
 * Checks what closing a file or folder dialog leaves behind: last folder and item, recent lists,
 * window size and position, and the order in which its sources are asked. The fixture plugs a fake
 * dialog source and a synthetic window tree into global seams, then RecordDialogStateOnClose reads
 * from them and from a fake panel, and the tests inspect the record, its application and the
 * shared settings. The fakes append a word per logged request to one global string, which has to
 * be cleared before an order is compared. Further tests cover completing and storing a chosen file
 * name and, on x86, swapping the floating-point control word between library and host program.
 */
#include "hooklib/Dialogstate.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Shareddata.h"
#include "platform/Fpuword.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

std::u16string U(const WideString& s)
{
    return s.str();
}

// What the fakes were asked, in order.
std::string calls;

// Plays the dialog's side of a close. A test fills the fields first, and RecordDialogStateOnClose
// then reads them through DialogStateSeam.
class FakeDialogs : public DialogStateSource {
public:
    WideString folder, item;
    int32_t focus = 0;
    // Differs from the 3 that the tracked row of the close-order test starts with, so a listType
    // of 4 afterwards proves that the view was really read.
    int32_t viewMode = 4;
    std::set<std::u16string> files;
    int32_t screenWidth = 1024, screenHeight = 768;

    void QueryDialogFolder(uintptr_t, WideString& f, WideString& i, int32_t& focusIndex, uint8_t) override
    {
        calls += "folder ";
        focusIndex = focus;
        f = folder;
        i = item;
    }
    void ReadViewState(uintptr_t, uint8_t, vViewSettings& view) override
    {
        calls += "view ";
        view.listType = viewMode;
    }
    // Screen size and file checks leave no word in the call log, so the expected order strings
    // stay the same however often either is asked.
    void ScreenSize(int32_t& width, int32_t& height) override
    {
        width = screenWidth;
        height = screenHeight;
    }
    // The match is exact, including case: a path counts as existing if the test inserted that very
    // spelling.
    bool FileExists(const WideString& path) override { return files.count(path.str()) != 0; }
};

// Plays the panel's side of a close and logs each step. With an empty target it reports none,
// which sends the close on to ask the dialog for its folder.
class FakePanel : public ClosingPanel {
public:
    WideString target, targetFolder;

    void StopSearch() override { calls += "stop "; }
    void SaveBookmarks() override { calls += "bookmarks "; }
    bool LastTarget(WideString& path, WideString& folder) override
    {
        calls += "target ";
        path = target;
        folder = targetFolder;
        // The result depends on the path alone; the folder is handed over even when the answer is
        // false.
        return !target.IsEmpty();
    }
    void StorePanelState() override { calls += "panel "; }
};

// Gives each test one application with one file dialog on a 1024 by 768 screen. The seam override
// is declared after the tree it points to, so it is destroyed first and the seam does not outlive
// its target.
class DialogState : public ::testing::Test {
protected:
    FakeDialogs fake;
    FakePanel panel;
    vSyntheticWindowTree tree;
    platform::SeamOverride<WindowTree> scope{WindowTreeSeam, tree};
    vDKCore settings;
    vFoldApplication* app = nullptr;
    vFoldDialog* record = nullptr;

    void SetUp() override
    {
        calls.clear();
        // The seam gets a plain pointer to a member of this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        DialogStateSeam.Set(&fake);
        app = new vFoldApplication(&settings);
        app->Name = "app1";
        settings.applications.Add(app);
        record = new vFoldDialog(app);
        record->Name = "dlg1";
        app->dialogs.Add(record);
        record->window = tree.AddDialog("#32770", "Open", 800, 500);
        // Same 800 by 500 size as the dialog was added with, now at a known position: 912 - 112 =
        // 800 and 560 - 60 = 500. The placement tests count on these numbers.
        tree.SetRect(record->window, {112, 60, 912, 560});
        record->dialogKind = dkFileDialog;
    }
    void TearDown() override { DialogStateSeam.Set(nullptr); }

    // Name at the head of the list, where the newest entry stands. An empty list gives an empty
    // string, so the tables can write u"" for "nothing recorded".
    static std::u16string First(vRecentCollection& list)
    {
        return list.items.Head && list.items.Head->Item ? list.items.Head->Item->name.str() : u"";
    }
};

} // namespace

TEST_F(DialogState, PlacementIsStoredInThousandthsOfTheScreen)
{
    // Left and width are taken against the screen width, top and height against its height, with
    // the fraction dropped: 800 * 1000 / 1024 = 781.25 gives 781, and 60 * 1000 / 768 = 78.125
    // gives 78.
    StorePlacementPerMille(*record, {112, 60, 912, 560}, 1024, 768);
    EXPECT_EQ(app->wScreenPercFoldSize, 781);
    EXPECT_EQ(app->xPosPerc, 109);
    EXPECT_EQ(app->hScreenPercFoldSize, 651);
    EXPECT_EQ(app->yPosPerc, 78);
    EXPECT_EQ(app->wScreenPercFoldSizeFS, 400) << "the folder-browser set is untouched";

    record->dialogKind = dkBrowseFolder;
    // The width is 330 - -10 = 340, and 340 * 1000 / 1024 = 332.03 gives 332. The left edge is
    // -9.77 thousandths, which becomes -9; rounding down would give -10.
    StorePlacementPerMille(*record, {-10, 0, 330, 400}, 1024, 768);
    EXPECT_EQ(app->wScreenPercFoldSizeFS, 332);
    EXPECT_EQ(app->xPosPercFS, -9) << "truncated toward zero";
    EXPECT_EQ(app->wScreenPercFoldSize, 781);

    // Two ways to be left out: a kind that stores no placement, and a file dialog whose
    // application has percent resizing off. A width of 100 would have been stored as 97, so 781
    // shows that nothing was written.
    for (auto [kind, use] : {std::pair{dkExplorer, true}, std::pair{dkFileDialog, false}}) {
        record->dialogKind = kind;
        app->usePercentResize = use;
        StorePlacementPerMille(*record, {0, 0, 100, 100}, 1024, 768);
        EXPECT_EQ(app->wScreenPercFoldSize, 781);
    }
}

TEST_F(DialogState, SizeSetKeepsWhatItRemembers)
{
    // Position and size have separate switches. Whatever is switched off keeps its earlier value
    // instead of being reset.
    vFoldSzSet sizes;
    sizes.rememberPos = false;
    StoreWindowRectInSizeSet(sizes, {10, 20, 410, 320});
    EXPECT_EQ(sizes.w, 400);
    EXPECT_EQ(sizes.h, 300);
    EXPECT_EQ(sizes.xPos, 0);
    sizes.rememberPos = true;
    sizes.rememberSize = false;
    // This rectangle is 2 by 2, so a width still at 400 shows that the size was skipped while the
    // position was taken.
    StoreWindowRectInSizeSet(sizes, {5, 6, 7, 8});
    EXPECT_EQ(sizes.xPos, 5);
    EXPECT_EQ(sizes.yPos, 6);
    EXPECT_EQ(sizes.w, 400);
}

TEST_F(DialogState, RecentFoldersFollowTheApplicationsRestoreChoice)
{
    // With this choice the application's own last folder follows the folders added to the list,
    // except those that came from a drop.
    app->restoreLastFolderType = 2;
    AddRecentFolder(*record, WideString(u"C:\\Docs\\"), false);
    EXPECT_EQ(U(app->lastFolder), u"C:\\Docs\\");
    AddRecentFolder(*record, WideString(u"D:\\Dropped\\"), true);
    EXPECT_EQ(U(app->lastFolder), u"C:\\Docs\\") << "a drop does not move the last folder";
    EXPECT_EQ(First(app->recentFolders), u"D:\\Dropped\\");
    EXPECT_EQ(First(record->recentFolders), u"D:\\Dropped\\");

    AddRecentFile(*record, WideString(u"C:\\a.txt"));
    // Removal ignores case, and it reaches the dialog's list but not the one in the settings that
    // spans applications.
    RemoveRecentFile(*record, WideString(u"C:\\A.TXT"));
    EXPECT_EQ(record->recentFiles.items.Count, 0);
    EXPECT_EQ(First(settings.rcf), u"C:\\a.txt") << "the list of all applications keeps it";

    RemoveRecentFolder(*record, WideString(u"d:\\dropped"));
    EXPECT_EQ(First(app->recentFolders), u"C:\\Docs\\");
    // An empty folder is ignored: the count stays at the one entry left after the removal.
    AddRecentFolder(*record, WideString(), false);
    EXPECT_EQ(record->recentFolders.items.Count, 1);
}

TEST_F(DialogState, CloseRecordsFolderItemListsAndPlacement)
{
    fake.folder = WideString(u"C:\\Work");
    fake.item = WideString(u"C:\\Work\\plan.doc");
    // An opened file goes into the recent list if it exists, so the fake has to know this path.
    fake.files.insert(u"C:\\Work\\plan.doc");
    RecordDialogStateOnClose(*record, WideString(), panel);
    EXPECT_EQ(U(record->lastFolder), u"C:\\Work\\");
    EXPECT_EQ(First(record->recentFolders), u"C:\\Work\\");
    EXPECT_EQ(First(record->recentFiles), u"C:\\Work\\plan.doc");
    EXPECT_EQ(record->sizes.w, 800);
    EXPECT_EQ(record->sizes.xPos, 112);
    EXPECT_EQ(app->wScreenPercFoldSize, 781);
}

TEST_F(DialogState, ChosenFileAndItemRules)
{
    // Each row is one close. A chosen file outranks the dialog's item except in a folder browser.
    // Opening needs the file to exist, while saving does not, since the file may not be written
    // yet. A Save item without an extension gets the default one; with no default either, as in
    // the fifth row, nothing is recorded.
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
        {dkFileDialog, true, u"C:\\x\\report", u"", u".txt", false, u"C:\\x\\report.txt"}, // one dot
        {dkFileDialog, false, u"C:\\x\\*.txt", u"", u"", false, u"C:\\x\\*.txt"}, // wildcard: no test;
        {dkBrowseFolder, false, u"C:\\x\\kept.txt", u"C:\\x\\new.txt", u"", true, u"C:\\x\\kept.txt"},
    };
    for (const auto& c : cases) {
        // The check reads the head of the list, so an entry left by the previous row would be
        // taken for this row's result.
        record->recentFiles.items.Clear();
        record->dialogKind = c.kind;
        record->titleMatchesSave = c.save;
        record->defaultExtension = WideString(c.defaultExtension);
        fake.folder = WideString(u"C:\\x\\");
        fake.item = WideString(c.item);
        fake.files.clear();
        // Both paths are made to exist, so existence cannot decide between them and the row shows
        // which one is preferred.
        if (c.exists) {
            fake.files.insert(c.chosen);
            fake.files.insert(c.item);
        }
        RecordDialogStateOnClose(*record, WideString(c.chosen), panel);
        // A path with "*" is refused by the list itself.
        const std::u16string expected =
            std::u16string(c.recentFile).find(u'*') == std::u16string::npos ? c.recentFile : u"";
        EXPECT_EQ(First(record->recentFiles), expected) << int(c.kind) << " " << c.save;
    }
}

TEST_F(DialogState, DriveRootsAndVanishedWindowsAreNotRecorded)
{
    fake.folder = WideString(u"C:\\");
    // An empty rectangle stands for a window that is already gone. Storing it would overwrite the
    // remembered size with zeros, so both the size set and the thousandths must stay as they were.
    tree.SetRect(record->window, {});
    record->sizes.w = 321;
    RecordDialogStateOnClose(*record, WideString(), panel);
    EXPECT_EQ(record->recentFolders.items.Count, 0);
    EXPECT_EQ(record->sizes.w, 321);
    EXPECT_EQ(app->wScreenPercFoldSize, 500) << "the default stays";
}

TEST_F(DialogState, CloseStepsRunInOrderAndViewOnlyWhenTracked)
{
    // A plain view mode is refreshed from the dialog, here from 3 to 4. The two special values are
    // choices rather than observed modes, so the view is not read and they survive the close.
    const struct {
        int32_t listType;
        const char* calls;
        int32_t after;
    } cases[] = {
        {3, "stop bookmarks view target folder panel ", 4},
        {ViewModeKeep, "stop bookmarks target folder panel ", ViewModeKeep},
        {ViewModeFromApp, "stop bookmarks target folder panel ", ViewModeFromApp},
    };
    for (const auto& c : cases) {
        calls.clear();
        // Reset for each row, so that the 1 checked below comes from this close and not from the
        // one before.
        record->searchStopRequest = 0;
        record->listType = c.listType;
        RecordDialogStateOnClose(*record, WideString(), panel);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(record->listType, c.after);
        EXPECT_EQ(record->searchStopRequest, 1);
    }
    // A window that is gone still has its panel's state kept.
    calls.clear();
    tree.SetRect(record->window, {});
    RecordDialogStateOnClose(*record, WideString(), panel);
    EXPECT_EQ(calls, "stop bookmarks target folder panel ");
}

// The panel's slow part is handed back for after the dialog's answer to the launcher, last, and is
// not run inside the close; a dialog without a panel has none.
TEST_F(DialogState, ThePanelsWorkAfterTheAnswerIsHandedBackNotRun)
{
    // Logs once when asked for its work and again when that work runs, which lets the test tell
    // handing back from running.
    struct PanelWithWork : FakePanel {
        std::function<void()> WorkAfterAnswer() override
        {
            calls += "work ";
            return [] { calls += "mirrors "; };
        }
    } withWork;
    calls.clear();
    const std::function<void()> after = RecordDialogStateOnClose(*record, WideString(), withWork);
    // Guards the subtraction below: with a shorter log the unsigned size would wrap and substr
    // would throw. "panel work " is 11 characters long, and "mirrors " brings it to 19.
    ASSERT_GE(calls.size(), 11u);
    EXPECT_EQ(calls.substr(calls.size() - 11), "panel work ");
    ASSERT_TRUE(after);
    after();
    EXPECT_EQ(calls.substr(calls.size() - 19), "panel work mirrors ");

    // The base class supplies no work, so the returned function is empty and a caller has to test
    // it before calling.
    ClosingPanel none;
    EXPECT_FALSE(RecordDialogStateOnClose(*record, WideString(), none));
}

TEST_F(DialogState, LastFolderGetsItsBackslashDriveRootsStayOutOfTheList)
{
    const struct {
        const char16_t *folder, *lastFolder, *recent;
    } cases[] = {
        {u"C:\\Data", u"C:\\Data\\", u"C:\\Data\\"},
        {u"C:\\Data\\", u"C:\\Data\\", u"C:\\Data\\"},
        {u"C:\\", u"C:\\", u""},
        {u"C:", u"C:\\", u""},
        {u"", u"", u""},
        {u"\\\\srv\\share", u"\\\\srv\\share\\", u"\\\\srv\\share\\"},
    };
    for (const auto& c : cases) {
        record->recentFolders.items.Clear();
        app->recentFolders.items.Clear();
        fake.folder = WideString(c.folder);
        RecordDialogStateOnClose(*record, WideString(), panel);
        EXPECT_EQ(U(record->lastFolder), std::u16string(c.lastFolder)) << U(fake.folder).size();
        EXPECT_EQ(First(record->recentFolders), std::u16string(c.recent));
        EXPECT_EQ(First(app->recentFolders), std::u16string(c.recent));
    }
}

// Where the panel sent the dialog by typing, the dialog cannot be asked afterwards: the panel's target
// is taken instead, and a chosen file still replaces the item.
TEST_F(DialogState, PanelTargetStandsForTheDialogsAnswer)
{
    fake.folder = WideString(u"C:\\Elsewhere");
    fake.item = WideString(u"C:\\Elsewhere\\x.txt");
    panel.target = WideString(u"D:\\Pics\\a.jpg");
    panel.targetFolder = WideString(u"D:\\Pics");
    // The dialog's own item exists too, so it is passed over because of the panel's target and not
    // because the file is missing.
    fake.files = {u"D:\\Pics\\a.jpg", u"D:\\Pics\\b.jpg", u"C:\\Elsewhere\\x.txt"};
    RecordDialogStateOnClose(*record, WideString(), panel);
    EXPECT_EQ(calls.find("folder"), std::string::npos) << calls;
    EXPECT_EQ(U(record->lastFolder), u"D:\\Pics\\");
    EXPECT_EQ(U(record->lastItem), u"D:\\Pics\\a.jpg");
    EXPECT_EQ(First(record->recentFiles), u"D:\\Pics\\a.jpg");

    RecordDialogStateOnClose(*record, WideString(u"D:\\Pics\\b.jpg"), panel);
    EXPECT_EQ(U(record->lastItem), u"D:\\Pics\\b.jpg");
    EXPECT_EQ(First(record->recentFiles), u"D:\\Pics\\b.jpg");
}

// Each dialog's close records the file that dialog reported, whatever another dialog reported since.
TEST_F(DialogState, ChosenFileIsTheDialogsOwn)
{
    const uintptr_t other = tree.AddDialog("#32770", "Save", 600, 400);
    // Chosen files are kept per window. The other dialog reports later, so a single shared slot
    // would hand theirs.txt to this record.
    KeepChosenFile(record->window, WideString(u"C:\\x\\mine.txt"));
    KeepChosenFile(other, WideString(u"C:\\x\\theirs.txt"));
    fake.folder = WideString(u"C:\\x");
    fake.files = {u"C:\\x\\mine.txt", u"C:\\x\\theirs.txt"};

    const struct {
        uint8_t kind;
        const char16_t* lastItem;
    } cases[] = {
        {dkFileDialog, u"C:\\x\\mine.txt"},
        {dkBrowseFolder, u"C:\\x\\"}, // a folder browser never takes a chosen file
    };
    for (const auto& c : cases) {
        record->dialogKind = c.kind;
        fake.item = WideString(u"C:\\x\\");
        // This form is given no chosen file and looks up the one kept for the record's window.
        RecordDialogStateOnClose(*record);
        EXPECT_EQ(U(record->lastItem), std::u16string(c.lastItem)) << int(c.kind);
    }
    // Still the file from the first row: the folder browser's close added no file to the list.
    EXPECT_EQ(First(record->recentFiles), u"C:\\x\\mine.txt");

    // Forgetting one window's snapshot drops its chosen file and leaves the other window's alone.
    // A window without an entry, or window 0, gives an empty path.
    ForgetDialogSnapshot(record->window);
    EXPECT_TRUE(ChosenFileOf(record->window).IsEmpty());
    EXPECT_EQ(U(ChosenFileOf(other)), u"C:\\x\\theirs.txt");
    EXPECT_TRUE(ChosenFileOf(0).IsEmpty());
    ForgetChosenFile(other);
    EXPECT_TRUE(ChosenFileOf(other).IsEmpty());
}

TEST(ChosenFile, DefaultExtensionIsAppendedOnlyWithoutOne)
{
    // Only a dot in the last part of the path counts as an extension, so the one in my.docs does
    // not stop the append. A drive colon also ends the leading part, as in C:report. An empty name
    // stays empty instead of becoming ".txt".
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
    // Fills the buffer with non-zero characters, so anything the store fails to clear behind the
    // new path shows up at index 100 or 511.
    std::memset(block->chosenFilePath, 0x41, sizeof block->chosenFilePath);
    StoreChosenFile(*block, WideString(u"C:\\a.txt"));
    EXPECT_EQ(std::u16string(block->chosenFilePath), u"C:\\a.txt");
    EXPECT_EQ(block->chosenFilePath[511], 0);
    EXPECT_EQ(block->chosenFilePath[100], 0) << "the old contents are cleared";

    // 700 characters are cut to 511, which leaves index 511 for the closing zero that the next
    // line needs to find the end.
    StoreChosenFile(*block, WideString(std::u16string(700, u'x')));
    EXPECT_EQ(std::u16string(block->chosenFilePath).size(), 511u);
}

#if defined(__i386__) || defined(__x86_64__)
TEST(FpuScope, LibraryWordInsideCallersWordAfter)
{
    // The control word belongs to the thread and would carry over into later tests, so it is put
    // back at the end. The checks are EXPECTs, which do not leave the test early.
    const uint16_t before = ReadFpuControlWord();
    WriteFpuControlWord(0x27F);
    // Clears old exception flags, so that the status read after the scope cannot show flags raised
    // before it.
    __asm__ __volatile__("fnclex");
    {
        vFpuScope scope;
        EXPECT_EQ(ReadFpuControlWord() & libraryFpuMask, libraryFpuWord);
        // Volatile keeps the compiler from working out the division in advance, so it really takes
        // place inside the scope.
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

// While the library waits on another process, code of the program that the system runs on this
// thread (a message sent to it meanwhile) sees the program's word, even two scopes deep; what that
// code sets is what the program gets back.
TEST(FpuScope, AWaitGivesTheProgramItsOwnWord)
{
    const uint16_t before = ReadFpuControlWord();
    WriteFpuControlWord(0x27F);
    uint16_t inWait = 0, afterWait = 0;
    {
        vFpuScope outer;
        vFpuScope inner;
        {
            // Brings back the word the program had before the outermost scope, not the one the
            // inner scope found, which was already the library's.
            vFpuHostWait wait;
            inWait = ReadFpuControlWord();
            WriteFpuControlWord(0x07F); // the program's code changes its word meanwhile
        }
        afterWait = ReadFpuControlWord();
    }
    EXPECT_EQ(inWait, 0x27F);
    EXPECT_EQ(afterWait & libraryFpuMask, libraryFpuWord);
    // The word set during the wait replaces the 0x27F saved on entry, so the end of the outermost
    // scope restores 0x07F.
    EXPECT_EQ(ReadFpuControlWord(), 0x07F);
    {
        vFpuHostWait noScope; // outside every scope it changes nothing
        EXPECT_EQ(ReadFpuControlWord(), 0x07F);
    }
    WriteFpuControlWord(before);
}
#endif
