#include "hooklib/panel/Panelmenu.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Dialogstate.h"
#include "hooklib/Dispatch_win.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Groupbar.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Panelform.h"

#include "QlvnTestProgramDir.h"
#include "support/AttachedPanel_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The dialog as the panel asks it: its folder and the view of its list.
class StandInDialog : public DialogStateSource {
public:
    WideString folder;
    int32_t mode = -1; // -1: the dialog tells no view
    int32_t focus = 0;

    void QueryDialogFolder(uintptr_t, WideString& f, WideString&, int32_t& focusIndex, uint8_t) override
    {
        focusIndex = 0;
        f = folder;
    }
    void ReadViewState(uintptr_t, uint8_t, vViewSettings& view) override
    {
        if (mode < 0)
            return;
        view.listType = mode;
        view.lastFocusIndex = focus;
    }
    void ScreenSize(int32_t& width, int32_t& height) override
    {
        width = 1024;
        height = 768;
    }
    bool FileExists(const WideString&) override { return false; }
};

class OpenedDocuments : public HelpSystem {
public:
    std::vector<WideString> opened;
    void OpenDocument(const WideString& path) override { opened.push_back(path); }
};

// The dialog's record, its panel and the interface texts of the menu in the block; the dialog's
// folder and view come from a stand-in.
class PanelMenu : public ::testing::Test {
protected:
    AttachedPanel attached;
    TfrmA* panel = nullptr;
    vFoldDialog* record = nullptr;
    StandInDialog dialog;
    std::unique_ptr<platform::SeamOverride<DialogStateSource>> dialogScope;

    void SetUp() override
    {
        ASSERT_TRUE(attached.Ready());
        panel = attached.panel;
        record = attached.record;
        dialogScope = std::make_unique<platform::SeamOverride<DialogStateSource>>(DialogStateSeam, dialog);
        const std::pair<int, const char*> texts[] = {{50, "Active group"}, {59, "Active group"},
                                                     {60, "Open panel"},   {61, "Close panel"},
                                                     {62, "User defined"}, {63, "Set to current"}};
        for (const auto& [entry, text] : texts) {
            const TextSlot slot = InterfaceTextSlot(entry);
            SetBlockText(reinterpret_cast<char*>(attached.block->view) + slot.offset, slot.size, text,
                         int(strlen(text)));
        }
    }

    void Prepare() { panel->popmMain->OnPopup(panel->popmMain); }

    // Selects the grid's rows, runs "Path -> Clipboard" of the item menu for it and reads the clipboard.
    WideString CopiedPaths(TVStringGrid* grid, int top, int bottom)
    {
        grid->Row = top;
        grid->Selection = TGridRect{0, top, 0, bottom};
        panel->popmOnObjects->PopupComponent = grid;
        panel->miItemPathtoclipboard->Click();
        return GetClipboardWideText();
    }

    static WideString W(const char16_t* text) { return WideString(text); }
};

vFoldPlace* AddBookmark(vFoldPlace& parent, const char* caption, const char16_t* path, const char* filter)
{
    auto* bookmark = new vFoldPlace(&parent);
    bookmark->caption = AnsiString(caption);
    bookmark->path = WideString(path);
    bookmark->filter = AnsiString(filter);
    bookmark->name = MakeUniqueChildName("m%d", parent.subPlaces);
    parent.subPlaces.Add(bookmark);
    return bookmark;
}

// What the stand-in launcher window was asked.
std::vector<std::pair<WPARAM, LPARAM>> launcherReceived;

LRESULT CALLBACK LauncherProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == UM_SHUTDOWN)
        launcherReceived.emplace_back(wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// Over a Browse-for-folder dialog the file dialog's items and the find button go; a window of
// another class keeps the find button but has no file list either.
TEST_F(PanelMenu, BrowseForFolderHidesTheFileDialogsItemsAndTheFindButton)
{
    const struct {
        uint8_t kind;
        bool find;
    } cases[] = {{dkBrowseFolder, false}, {dkFileDialog, true}};
    for (const auto& c : cases) {
        record->dialogKind = c.kind;
        for (TMenuItem* item : {panel->miPathtoclipboard, panel->miDefaultfolder1, panel->miAddFolderToList})
            item->Visible = true;
        panel->sbFastFind->Visible = !c.find;
        Prepare();
        for (TMenuItem* item : {panel->miPathtoclipboard, panel->miDefaultfolder1, panel->miAddFolderToList})
            EXPECT_FALSE(item->Visible) << item->Name.str() << " kind " << int(c.kind);
        EXPECT_EQ(bool(panel->sbFastFind->Visible), c.find) << "kind " << int(c.kind);
        EXPECT_TRUE(panel->miGotopathinclipb1->Visible);
    }
    EXPECT_EQ(panel->miOpenPanel->Caption, AnsiString("Open panel"));
    EXPECT_EQ(panel->miAddFolderToCurrentGroup->Caption, AnsiString("Active group"));
}

// The menu checks the record's restore choice, the application's for a record of type 1; the three
// items stay one radio group when the user picks another.
TEST_F(PanelMenu, RestoreChoiceIsOneRadioGroup)
{
    auto checks = [this] {
        return std::string(panel->miDefault->Checked ? "D" : "-") + (panel->miLastused->Checked ? "L" : "-") +
               (panel->miCustomFold->Checked ? "U" : "-");
    };
    EXPECT_EQ(checks(), "D--");
    record->restoreLastFolderType = 1;
    record->owner->restoreLastFolderType = 2;
    Prepare();
    EXPECT_EQ(checks(), "-L-");
    record->restoreLastFolderType = 3;
    Prepare();
    EXPECT_EQ(checks(), "--U");
    record->restoreLastFolderType = 5; // no item: the marks stay
    Prepare();
    EXPECT_EQ(checks(), "--U");

    panel->miDefault->Click();
    EXPECT_EQ(record->restoreLastFolderType, 0);
    EXPECT_EQ(checks(), "D--");
    panel->miLastused->Click();
    EXPECT_EQ(record->restoreLastFolderType, 2);
    EXPECT_EQ(checks(), "-L-");
}

// "User defined" without a folder takes the dialog's folder as "Set to current" does; with one it only
// chooses it. The captions name the folders, and "Set to current" shows only when it changes something.
TEST_F(PanelMenu, UserDefinedWithoutAFolderActsAsSetToCurrent)
{
    dialog.folder = W(u"C:\\Work");
    Prepare();
    EXPECT_EQ(panel->miCustomFold->Caption, AnsiString("Set to current"));
    EXPECT_EQ(panel->miSetUser->Caption, AnsiString("User defined C:\\Work"));
    EXPECT_TRUE(panel->miSetUser->Visible);

    panel->miSetUser->Checked = true;
    panel->miCustomFold->Click();
    EXPECT_EQ(record->userDefFolder, W(u"C:\\Work"));
    EXPECT_EQ(record->restoreLastFolderType, 3);
    EXPECT_TRUE(panel->miCustomFold->Checked);
    EXPECT_FALSE(panel->miDefault->Checked);
    EXPECT_FALSE(panel->miSetUser->Checked);
    Prepare();
    EXPECT_EQ(panel->miCustomFold->Caption, AnsiString("User defined C:\\Work"));
    EXPECT_FALSE(panel->miSetUser->Visible);

    // Elsewhere, "User defined" keeps its folder; "Set to current" takes the new one.
    dialog.folder = W(u"D:\\Other");
    record->restoreLastFolderType = 0;
    panel->miCustomFold->Click();
    EXPECT_EQ(record->userDefFolder, W(u"C:\\Work"));
    EXPECT_EQ(record->restoreLastFolderType, 3);
    panel->miSetUser->Click();
    EXPECT_EQ(record->userDefFolder, W(u"D:\\Other"));
}

// The paths of the selected rows, one a line; a bookmark's line carries its filter. Rows without
// objects give no text and leave the clipboard as it was.
TEST_F(PanelMenu, PathToClipboardPutsEverySelectedRowOnALine)
{
    for (const char16_t* path : {u"C:\\Three\\", u"C:\\Two\\", u"C:\\One\\", u"C:\\Not\\"})
        record->recentFolders.items.Add(new vOneDir(W(path)));
    vFoldPlace* group = AddBookmark(attached.settings->rootPlace, "Docs", u"", "");
    AddBookmark(*group, "Texts", u"C:\\Docs", "*.txt");
    AddBookmark(*group, "Plain", u"C:\\Plain\\", "");
    RefreshPanelLists(*record);

    EXPECT_EQ(CopiedPaths(panel->sgRecDirs, 0, 2), W(u"C:\\Three\\\r\nC:\\Two\\\r\nC:\\One\\"));
    EXPECT_EQ(CopiedPaths(panel->sgPlaces, 0, 0), W(u"C:\\Docs\\*.txt"));
    // A list without row objects gives no text: the clipboard keeps the last one.
    panel->sgFound->RowCount = 1;
    panel->sgFound->SetCellObject(0, 0, nullptr);
    EXPECT_EQ(CopiedPaths(panel->sgFound, 0, 0), W(u"C:\\Docs\\*.txt"));
}

TEST_F(PanelMenu, FilterExamplesGoIntoThePlaceEditor)
{
    EXPECT_EQ(panel->popmFilterExamples->AutoHotkeys, maManual);
    panel->miFImages->Click();
    EXPECT_EQ(panel->edPlaceFilter->Text, AnsiString("*.bmp;*.jpg;*.jpeg;*.ico"));
    panel->miFccpphhpp1->Click();
    EXPECT_EQ(panel->edPlaceFilter->Text, AnsiString("*.c;*.cpp;*.h;*.hpp"));
    panel->miNone->Click();
    EXPECT_EQ(panel->edPlaceFilter->Text, AnsiString());
}

// The skin menu lists the skin folder's skins with the one in use checked; a skin item makes its
// skin the settings' and colours the panel at once.
TEST_F(PanelMenu, ASkinItemSetsTheSkinAndAppliesIt)
{
    TempFolder program;
    std::filesystem::create_directory(program.Path() / "skin");
    // Colours other than the red of a skin that cannot be read.
    std::ofstream(program.Path() / "skin" / "Blue.skn") << "panelBkColor=0x00FF00;";
    std::ofstream(program.Path() / "skin" / "xpblue.skn") << "panelBkColor=0xFF0000;";
    SetBlockText(attached.block->view->programFolder, AnsiString(program.Path().string()));
    attached.settings->skinName = "XPBlue.skn";

    Prepare();
    ASSERT_EQ(panel->miSkin->Count, 2);
    TMenuItem* blue = nullptr;
    for (int i = 0; i < panel->miSkin->Count; ++i) {
        TMenuItem* item = panel->miSkin->GetItem(i);
        EXPECT_EQ(item->Checked, item->Caption == AnsiString("xpblue")) << item->Caption.str();
        if (item->Caption == AnsiString("Blue"))
            blue = item;
    }
    ASSERT_NE(blue, nullptr);
    blue->Click();
    EXPECT_EQ(attached.settings->skinName, AnsiString("Blue.skn"));
    EXPECT_EQ(int32_t(panel->edCName->Color), 0x00FF00);

    Prepare(); // built afresh: no items left over from the last opening
    EXPECT_EQ(panel->miSkin->Count, 2);
}

// A group image is read on its first use; a missing one counts as read and is not looked for again.
TEST_F(PanelMenu, AGroupImageThatDoesNotExistIsTriedOnce)
{
    TempFolder images;
    SetImageLibraryFileNames(panel->imageLibrary, AnsiString(images.Path().string()));
    vOneImage* first = panel->imageLibrary.GetAt(0);
    EXPECT_EQ(first->name, images.Name("img0.bmp"));
    EXPECT_EQ(panel->imageLibrary.GetAt(56)->name, images.Name("img56.bmp"));
    EXPECT_EQ(first->loaded, 0);

    EXPECT_EQ(GroupImage(panel, 0), nullptr);
    EXPECT_EQ(first->loaded, 1);
    EXPECT_TRUE(first->name.IsEmpty());
    // The file that appears afterwards is not read: the library was filled already.
    const std::filesystem::path shipped =
        std::filesystem::path(QLVN_TEST_PROGRAM_DIR) / "images" / "img0.bmp";
    std::filesystem::copy_file(shipped, images.Path() / "img0.bmp");
    std::filesystem::copy_file(shipped, images.Path() / "img1.bmp");
    EXPECT_EQ(GroupImage(panel, 0), nullptr);

    TBitmap* second = GroupImage(panel, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_GT(second->Width, 0);
    EXPECT_TRUE(second->Transparent);
    EXPECT_TRUE(panel->imageLibrary.GetAt(1)->name.IsEmpty());
}

// "Get" shows the dialog's view in the editor without applying it: the editor's change handlers are
// not run, and are back afterwards.
TEST_F(PanelMenu, GetShowsTheDialogsViewWithoutApplyingIt)
{
    int applied = 0;
    panel->cbListType->OnChange = [&applied](TObject*) { ++applied; };
    panel->edPlaceItemIndex->OnChange = [&applied](TObject*) { ++applied; };
    const struct {
        int32_t mode;
        int32_t focus;
        int item;
        const char* index;
    } cases[] = {{4, 7, 4, "7"}, {-1, 0, 3, "0"}, {300, 2, 3, "2"}};
    for (const auto& c : cases) {
        dialog.mode = c.mode;
        dialog.focus = c.focus;
        panel->sbGetFoldSetFromCurrent->OnClick(panel->sbGetFoldSetFromCurrent);
        EXPECT_EQ(panel->cbListType->ItemIndex, c.item) << c.mode;
        EXPECT_EQ(panel->edPlaceItemIndex->Text, AnsiString(c.index)) << c.mode;
    }
    EXPECT_EQ(applied, 0);
    ASSERT_TRUE(bool(panel->cbListType->OnChange));
    panel->cbListType->OnChange(panel->cbListType);
    EXPECT_EQ(applied, 1);
}

// "About..." asks the launcher window of the block for its about command; a block naming no window
// or a window that is gone is no error.
TEST_F(PanelMenu, AboutAsksTheLauncherWhenItIsThere)
{
    launcherReceived.clear();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = LauncherProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QlvnMenuTestLauncher";
    RegisterClassW(&wc);
    HWND launcher = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    wc.hInstance, nullptr);
    ASSERT_NE(launcher, nullptr);

    attached.block->view->launcherWindow = BlockWindow(uintptr_t(launcher));
    panel->miAbout->Click();
    ASSERT_EQ(launcherReceived.size(), 1u);
    EXPECT_EQ(launcherReceived[0], (std::pair<WPARAM, LPARAM>{1, 32}));

    DestroyWindow(launcher);
    panel->miAbout->Click();
    attached.block->view->launcherWindow = 0;
    panel->miAbout->Click();
    EXPECT_EQ(launcherReceived.size(), 1u);
}

// The help page of the block's program folder through the shell; nothing without a program folder.
TEST_F(PanelMenu, HelpOpensThePageOfTheProgramFolder)
{
    OpenedDocuments shell;
    platform::SeamOverride<HelpSystem> scope(HelpSystemSeam, shell);
    SetBlockText(attached.block->view->programFolder, AnsiString("C:\\Program Files\\Quillvane"));
    panel->miHelp->Click();
    DoHelp();
    ASSERT_EQ(shell.opened.size(), 2u);
    EXPECT_EQ(shell.opened[0], W(u"C:\\Program Files\\Quillvane\\help\\help_en.htm"));
    EXPECT_EQ(shell.opened[1], shell.opened[0]);

    SetBlockText(attached.block->view->programFolder, AnsiString());
    DoHelp();
    EXPECT_EQ(shell.opened.size(), 2u);
}

// Files dropped on the side bar go where a drop on the group bar goes: a new group named after the
// folder, holding it.
TEST_F(PanelMenu, FilesDroppedOnTheSideBarMakeAGroup)
{
    TempFolder dropped;
    const std::filesystem::path folder = dropped.Path() / "Reports";
    std::filesystem::create_directory(folder);
    FOBJLIST<WideString> names;
    names.Add(new WideString(folder.wstring().c_str()));
    panel->pnlMain->OnNotifyAcceptFiles(panel->pnlMain, POINT{5, 5}, &names);
    FOBJLIST<vFoldPlace>& groups = attached.settings->rootPlace.subPlaces;
    ASSERT_EQ(groups.Count, 1);
    EXPECT_EQ(groups.GetAt(0)->caption, AnsiString("Reports"));
    ASSERT_EQ(groups.GetAt(0)->subPlaces.Count, 1);
}
