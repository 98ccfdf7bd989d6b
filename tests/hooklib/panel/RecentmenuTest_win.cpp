#include "hooklib/panel/Recentmenu.h"

#include "hooklib/Attach.h"
#include "hooklib/Dialogstate.h"
#include "hooklib/Dispatch_win.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Fastfind.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Hookprocs_win.h"
#include "hooklib/Recordlookup.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"

#include "support/DialogInFolder.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD)
{
    EndMenu();
}

// Runs a handler that may show a menu; a timer closes the menu from inside its loop.
template <class Handler>
void WithMenuClosed(Handler&& handler)
{
    const UINT_PTR closer = SetTimer(nullptr, 0, 200, CloseMenu);
    handler();
    KillTimer(nullptr, closer);
}

WideString Wide(const std::filesystem::path& path)
{
    return WideString(path.wstring().c_str());
}

// The menu as the user would read it: captions, "(hidden)" after an invisible item, "[x]" before a
// checked one.
std::vector<std::string> Layout(TPopupMenu* menu)
{
    std::vector<std::string> out;
    for (int i = 0; i < menu->Items->Count; ++i) {
        const TMenuItem* item = menu->Items->GetItem(i);
        std::string text = item->Checked ? "[x]" : "";
        text += item->Caption.str();
        if (!item->Visible)
            text += " (hidden)";
        out.push_back(text);
    }
    return out;
}

void Fill(vRecentCollection& list, const std::vector<const char16_t*>& newestFirst)
{
    list.items.Clear();
    for (const char16_t* path : newestFirst)
        list.items.Add(new vOneDir(WideString(path)));
}

using FolderOfDialog = DialogInFolder;

// An attached dialog of this process with its record and its panel.
class RecentMenu : public ::testing::Test {
protected:
    TempFolder temp;
    std::unique_ptr<TMappedMemory> block;
    HWND dialog = nullptr;
    DialogSlot* slot = nullptr;
    vDKCore* settings = nullptr;
    vFoldDialog* record = nullptr;
    std::unique_ptr<TfrmA> panel;

    void SetUp() override
    {
        RegisterPrivateMessages();
        block = std::make_unique<TMappedMemory>(TMappedMemory::mmCreate);
        ASSERT_NE(block->view, nullptr);
        ReleaseProcessView(); // the library's own view opens again, on this block
        dialog = CreateWindowExW(0, L"STATIC", L"Open", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(dialog, nullptr);
        slot = ClaimDialogSlot(BlockWindow(uintptr_t(dialog)), block->view);
        ASSERT_NE(slot, nullptr);
        settings = GetSlotSettings(slot);
        record = FindOrCreateDialogRecord(settings, uintptr_t(dialog));
        ASSERT_NE(record, nullptr);
        record->window = uintptr_t(dialog);
        record->dialogKind = dkFileDialog;
        panel = std::make_unique<TfrmA>(nullptr);
        panel->dialogWindow = uintptr_t(dialog);
        record->panel = panel.get();
        ASSERT_EQ(panel->GetDialogRecord(), record);
    }

    void TearDown() override
    {
        if (record)
            record->panel = nullptr;
        if (slot)
            FreeDialogSlot(slot);
        panel.reset();
        DestroyWindow(dialog);
        ReleaseProcessView();
        block.reset();
    }
};

} // namespace

// The dialog's own files, the fixed separator, then the files of all applications not listed yet
// after a separator of their own (none when that list is empty), and "Home" hidden. Built afresh at
// every showing.
TEST_F(RecentMenu, TheFilesMenuListsTheDialogsFilesThenTheOthers)
{
    const struct {
        std::vector<const char16_t*> all;
        std::vector<std::string> layout;
    } cases[] = {
        {{u"C:\\d\\a.txt", u"C:\\x\\c.txt", u"D:\\e.txt"},
         {"C:\\d\\b.txt", "C:\\d\\a.txt", "-", "-", "C:\\x\\c.txt", "D:\\e.txt", "Home (hidden)"}},
        {{}, {"C:\\d\\b.txt", "C:\\d\\a.txt", "-", "Home (hidden)"}},
        {{u"C:\\d\\a.txt"}, {"C:\\d\\b.txt", "C:\\d\\a.txt", "-", "-", "Home (hidden)"}},
    };
    Fill(record->recentFiles, {u"C:\\d\\b.txt", u"C:\\d\\a.txt"});
    for (const auto& c : cases) {
        Fill(settings->rcf, c.all);
        panel->sideButtonMouseButton = 0;
        WithMenuClosed([&] { panel->sbRecFiles->OnClick(panel->sbRecFiles); });
        EXPECT_EQ(Layout(panel->popmRecents), c.layout);
        EXPECT_EQ(panel->popmRecents->Items->GetItem(2), panel->N11);
    }
    EXPECT_EQ(panel->popmRecents->AutoHotkeys, maManual);
    // Each built item carries its entry and opens it.
    const TMenuItem* first = panel->popmRecents->Items->GetItem(0);
    EXPECT_EQ(first->Tag, intptr_t(record->recentFiles.items.Head->Item));
    EXPECT_TRUE(bool(first->OnClick));
}

// The drive menu asks for the recent files of one drive at its own point; the filter holds for that
// showing only.
TEST_F(RecentMenu, TheDriveMenusFilterKeepsTheFilesOfItsDrive)
{
    Fill(record->recentFiles, {u"C:\\a.txt", u"d:\\lower.txt"});
    Fill(settings->rcf, {u"D:\\Upper.TXT", u"C:\\b.txt", u"DD:\\no.txt"});
    panel->recentFilesFilter = "D:\\*";
    panel->menuAtPoint = 1;
    panel->menuPoint[0] = 300;
    panel->menuPoint[1] = 200;
    WithMenuClosed([&] { sbRecFilesClick(panel.get(), nullptr); });
    EXPECT_EQ(Layout(panel->popmRecents),
              (std::vector<std::string>{"d:\\lower.txt", "-", "-", "D:\\Upper.TXT", "Home (hidden)"}));
    EXPECT_TRUE(panel->recentFilesFilter.IsEmpty());

    panel->menuAtPoint = 0;
    WithMenuClosed([&] { sbRecFilesClick(panel.get(), nullptr); });
    EXPECT_EQ(panel->popmRecents->Items->Count, 8);
}

// The folders menu: the application's folders, the dialog's folder checked (recorded folders end in a
// backslash, the dialog names its own without), "Home" shown.
TEST_F(RecentMenu, TheFoldersMenuChecksTheDialogsFolder)
{
    FolderOfDialog source;
    source.folder = WideString(u"C:\\Work");
    platform::SeamOverride<DialogStateSource> scope(DialogStateSeam, source);
    Fill(record->owner->recentFolders, {u"C:\\Temp\\", u"C:\\Work\\", u"c:\\work\\sub\\"});
    Fill(record->recentFiles, {u"C:\\left\\over.txt"});
    WithMenuClosed([&] { sbRecFilesClick(panel.get(), nullptr); });
    WithMenuClosed([&] { panel->sbRecDirs->OnClick(panel->sbRecDirs); });
    EXPECT_EQ(Layout(panel->popmRecents),
              (std::vector<std::string>{"C:\\Temp\\", "[x]C:\\Work\\", "c:\\work\\sub\\", "-", "Home"}));
    EXPECT_EQ(record->queriedFolder, WideString(u"C:\\Work"));
}

// Which button was pressed is kept for the click; the click clears it. A right press on the files
// button with no recent file opens nothing and shows no menu.
TEST_F(RecentMenu, TheSideButtonsKeepThePressedButton)
{
    Fill(settings->rcf, {});
    WithMenuClosed([&] { sbRecFilesMouseUp(panel.get(), panel->sbRecFiles, mbRight, TShiftState(), 1, 1); });
    EXPECT_EQ(panel->sideButtonMouseButton, 0);
    EXPECT_EQ(panel->popmRecents->Items->Count, 2) << "no menu was built";

    for (TMouseButton button : {mbLeft, mbMiddle}) {
        panel->sbRecFiles->OnMouseUp(panel->sbRecFiles, button, TShiftState(), 1, 1);
        EXPECT_EQ(panel->sideButtonMouseButton, uint8_t(button));
        panel->sbRecDirs->OnMouseDown(panel->sbRecDirs, button, TShiftState(), 1, 1);
        EXPECT_EQ(panel->sideButtonMouseButton, uint8_t(button));
    }
}

// Files dropped on the recent lists: a folder (or a file's folder) joins the recent folders, without
// becoming the application's last folder; a file joins the recent files; what does not exist, or is
// of the other kind, is not taken.
TEST_F(RecentMenu, DroppedFilesJoinTheRecentLists)
{
    const auto folder = temp.Path() / "dropped";
    std::filesystem::create_directory(folder);
    const auto file = folder / "note.txt";
    std::ofstream(file) << "x";
    record->owner->restoreLastFolderType = 2;
    record->owner->lastFolder = WideString(u"C:\\kept\\");

    const struct {
        TVStringGrid* grid;
        WideString dropped;
        vRecentCollection* list;
        WideString head; // empty: nothing added
    } cases[] = {
        {panel->sgRecDirs, Wide(folder), &record->recentFolders, Wide(folder)},
        {panel->sgFound, Wide(file), &record->recentFolders, Wide(folder) + WideString(u"\\")},
        {panel->sgRecDirs, Wide(folder / "gone"), &record->recentFolders, WideString()},
        {panel->sgRecFiles, Wide(file), &record->recentFiles, Wide(file)},
        {panel->sgRecFiles, Wide(folder), &record->recentFiles, WideString()},
        {panel->sgRecFiles, Wide(folder / "gone.txt"), &record->recentFiles, WideString()},
    };
    for (const auto& c : cases) {
        record->recentFolders.items.Clear();
        record->recentFiles.items.Clear();
        WideString dropped = c.dropped;
        c.grid->OnNotifyAcceptFile(c.grid, dropped);
        const vOneDir* head = c.list->items.GetFirst();
        EXPECT_EQ(head ? head->name : WideString(), c.head) << AnsiString(c.dropped).str();
        if (head) {
            EXPECT_EQ(c.grid == panel->sgRecFiles ? panel->sgRecFiles->GetCell(0, 0)
                                                  : panel->sgRecDirs->GetCell(0, 0),
                      AnsiString(c.head))
                << "the lists are filled again";
        }
    }
    EXPECT_EQ(record->owner->lastFolder, WideString(u"C:\\kept\\"));
    EXPECT_EQ(settings->rcf.items.GetFirst()->name, Wide(file));

    // Without an attached dialog nothing happens.
    panel->dialogWindow = 0;
    record->recentFiles.items.Clear();
    WideString dropped = Wide(file);
    panel->sgRecFiles->OnNotifyAcceptFile(panel->sgRecFiles, dropped);
    WithMenuClosed([&] { sbRecFilesClick(panel.get(), nullptr); });
    EXPECT_EQ(record->recentFiles.items.Count, 0);
}

// The panel's part of the close: its last target stands for the dialog's answer, and the open states
// and the page shown are kept for the dialog's kind (not the hidden settings page).
TEST_F(RecentMenu, TheCloseTakesThePanelsTargetAndKeepsItsState)
{
    const auto file = temp.Path() / "target.txt";
    std::ofstream(file) << "x";
    panel->lastTargetPath = Wide(file);
    panel->lastTargetFolder = Wide(temp.Path()) + WideString(u"\\");
    panel->sbOpClose->Down = true;
    panel->sbOpIClose->Down = false;
    panel->pcPages->ActivePage = panel->tsFolders;
    settings->aPanelPageInd = 0;
    RecordDialogStateOnClose(*record);
    EXPECT_EQ(record->lastItem, Wide(file));
    EXPECT_EQ(record->recentFiles.items.GetFirst()->name, Wide(file));
    EXPECT_EQ(record->searchStopRequest, 1);
    EXPECT_EQ(settings->aPanelPageInd, panel->tsFolders->PageIndex);
    EXPECT_TRUE(GetPanelOpenedForKind(settings, *record));
    EXPECT_FALSE(GetInfoOpenedForKind(settings, *record));

    panel->sbOpClose->Down = false;
    panel->pcPages->ActivePage = panel->tsSettings;
    RecordDialogStateOnClose(*record);
    EXPECT_EQ(settings->aPanelPageInd, panel->tsFolders->PageIndex);
    EXPECT_FALSE(GetPanelOpenedForKind(settings, *record));
}

// A search still running when the dialog closes is told to stop and left to end by itself: the close
// is the dialog's answer to the launcher, which waits for it only so long.
TEST_F(RecentMenu, TheCloseStopsARunningSearchWithoutWaitingForIt)
{
    auto search = std::make_shared<vSearchContext>(Wide(temp.Path()), WideString());
    search->busy.store(1); // its thread is walking a big tree and does not end meanwhile
    panel->search.Hold(search);
    const auto start = std::chrono::steady_clock::now();
    RecordDialogStateOnClose(*record);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(launcherSendTimeout))
        << "the close returns before the launcher's time-out would have expired";
    EXPECT_EQ(search->stop.load(), 1);
    EXPECT_EQ(search->stopRequest.load(), 1);
    EXPECT_EQ(panel->searchStop, 1);
    EXPECT_EQ(record->searchStopRequest, 1);
    search->busy.store(0);
}

// The file a dialog reports at its OK is kept for that dialog: another dialog's later OK changes the
// shared block's field, not what the first one records at its close.
TEST_F(RecentMenu, EachDialogKeepsTheFileItReported)
{
    // Ours when this process subclassed it.
    RememberSubclass(BlockWindow(uintptr_t(dialog)), uintptr_t(&DefWindowProcW), procIndexWindow);
    HWND other =
        CreateWindowExW(0, L"STATIC", L"Save", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    auto reportOk = [&](HWND window, const wchar_t* path, const wchar_t* extension) {
        wchar_t buffer[MAX_PATH] = {};
        lstrcpynW(buffer, path, MAX_PATH);
        OPENFILENAMEW ofn = {};
        ofn.lStructSize = sizeof ofn;
        ofn.lpstrFile = buffer;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrDefExt = extension;
        OFNOTIFYW notify = {};
        notify.hdr.hwndFrom = window;
        notify.hdr.code = UINT(CDN_FILEOK);
        notify.lpOFN = &ofn;
        CWPRETSTRUCT message = {};
        message.hwnd = window;
        message.message = WM_NOTIFY;
        message.lParam = LPARAM(&notify);
        WndProcRET(HC_ACTION, 1, LPARAM(&message));
    };
    reportOk(dialog, L"C:\\docs\\mine", L"txt");
    reportOk(other, L"C:\\docs\\theirs.doc", nullptr);
    EXPECT_EQ(std::u16string(block->view->chosenFilePath), u"C:\\docs\\theirs.doc");
    EXPECT_EQ(ChosenFileOf(uintptr_t(dialog)), WideString(u"C:\\docs\\mine.txt"));
    EXPECT_TRUE(ChosenFileOf(uintptr_t(other)).IsEmpty()) << "not served here: nothing kept";

    record->titleMatchesSave = true;
    RecordDialogStateOnClose(*record);
    EXPECT_EQ(record->lastItem, WideString(u"C:\\docs\\mine.txt"));

    ForgetDialogSnapshot(uintptr_t(dialog));
    ForgetSubclass(BlockWindow(uintptr_t(dialog)));
    EXPECT_TRUE(ChosenFileOf(uintptr_t(dialog)).IsEmpty());
    DestroyWindow(other);
}
