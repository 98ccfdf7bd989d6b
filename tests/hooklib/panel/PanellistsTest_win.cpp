#include "hooklib/panel/Panellists.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"

#include "kelmlib/components/Dragdrop_win.h"

#include "support/AttachedPanel_win.h"
#include "support/DropTarget_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Answers the lists' questions and warnings, and takes the drag of files out of the panel in place
// of the system's loop.
struct FakeLists : ListsSystem {
    bool answer = true;
    std::vector<std::string> questions;
    std::vector<std::string> warnings;
    std::function<void(FOBJLIST<WideString>&)> onDrag;

    bool AskYesNo(const AnsiString& text, const AnsiString&) override
    {
        questions.push_back(text.str());
        return answer;
    }
    void Warn(const AnsiString& text, const AnsiString&) override { warnings.push_back(text.str()); }
    long DragFilesOut(FOBJLIST<WideString>& paths) override
    {
        if (onDrag)
            onDrag(paths);
        return S_OK;
    }
};

WideString W(const char16_t* text)
{
    return WideString(text);
}

// A grid of the panel with one row per text, each with the list's item; sized, without alignment.
void FillGrid(TVStringGrid* grid, FOBJLIST<vOneDir>& items, const std::vector<const char16_t*>& texts,
              int width)
{
    grid->Align = alNone;
    grid->SetBounds(0, 0, width, 200);
    grid->SetColWidth(0, width);
    grid->RowCount = int(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        auto* item = new vOneDir(W(texts[i]));
        items.Add(item);
        grid->SetCell(0, int(i), AnsiString(item->name));
        grid->SetCellObject(0, int(i), reinterpret_cast<TObject*>(item));
    }
}

void SelectRows(TStringGrid* grid, int top, int bottom)
{
    grid->Row = top;
    grid->Selection = TGridRect{0, top, 0, bottom};
}

void Press(TfrmA* panel, TObject* grid, WORD key, TShiftState shift = TShiftState())
{
    ListKeyDown(panel, grid, key, shift);
}

// The CF_HDROP names a data object made of the paths serves.
std::vector<std::wstring> ServedNames(FOBJLIST<WideString>& paths)
{
    FIDataObject* data = nullptr;
    if (FAILED(NewFileDropDataObject(paths, &data)))
        return {};
    FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    std::vector<std::wstring> names;
    if (SUCCEEDED(data->GetData(&format, &medium))) {
        names = DroppedNames(static_cast<HDROP>(medium.hGlobal));
        ReleaseStgMedium(&medium);
    }
    data->Release();
    return names;
}

bool WasPosted(HWND window, UINT message)
{
    MSG msg;
    return PeekMessageW(&msg, window, message, message, PM_REMOVE) != 0;
}

void SetInterfaceText(SharedBlock* view, int entry, const char* text)
{
    const TextSlot slot = InterfaceTextSlot(entry);
    char* field = reinterpret_cast<char*>(view) + slot.offset;
    SetBlockText(field, slot.size, text, int(std::strlen(text)));
}

vFoldPlace* AddPlace(vFoldPlace& parent, const char* caption, const char16_t* path, const char* filter = "")
{
    auto* place = new vFoldPlace(&parent);
    place->caption = caption;
    place->path = W(path);
    place->filter = filter;
    parent.subPlaces.Add(place);
    return place;
}

// A panel attached to a stand-in dialog, with the lists' questions answered by a fake.
class AttachedLists : public ::testing::Test {
protected:
    AttachedPanel attached;
    FakeLists fake;
    platform::SeamOverride<ListsSystem> scope{ListsSystemSeam, fake};
    TfrmA* panel = attached.panel;

    void SetUp() override { ASSERT_TRUE(attached.Ready()); }
};

} // namespace

TEST(PanelLists, RowTextsFollowTheListsWidth)
{
    TfrmA panel(nullptr);
    TBitmap measure; // the text is measured as the grid's paint measures it
    FOBJLIST<vOneDir> items;
    panel.searchRoot = W(u"D:\\found");
    struct Case {
        TVStringGrid* grid;
        const char16_t* text;
        int width;
        const char* shown;
    };
    const Case cases[] = {
        {panel.sgRecDirs, u"C:\\Work\\Reports", 250, "C:\\Work\\Reports"},
        {panel.sgRecDirs, u"C:\\Work\\Reports", 150, "Reports"},
        {panel.sgRecDirs, u"C:\\Work\\Reports\\", 250, "C:\\Work\\Reports"},
        {panel.sgRecDirs, u"C:\\", 250, "C:\\"},
        {panel.sgRecFiles, u"C:\\", 150, "C:\\"},
        {panel.sgFound, u"sub\\a.txt", 150, "..\\a.txt"},
        {panel.sgFound, u"a.txt", 150, "a.txt"},
        {panel.sgFound, u"sub\\a.txt", 250, "sub\\a.txt"},
        // A name wider than the room a wide list leaves shows alone.
        {panel.sgRecDirs, u"C:\\A\\AFolderNameThatIsFarTooLongForTheRoomOfThisList", 250,
         "AFolderNameThatIsFarTooLongForTheRoomOfThisList"},
        {panel.sgFound, u"sub\\AFileNameThatIsFarTooLongForTheRoomOfThisList.txt", 250,
         "..\\AFileNameThatIsFarTooLongForTheRoomOfThisList.txt"},
    };
    for (const Case& c : cases) {
        FillGrid(c.grid, items, {c.text}, c.width);
        EXPECT_EQ(ListRowText(&panel, c.grid, measure.Canvas, 0, c.width).str(), c.shown)
            << AnsiString(W(c.text)).str() << " in " << c.width;
    }
    // A long path in a wide list is shortened to the cell; a row without item shows its text.
    FillGrid(panel.sgRecDirs, items, {u"C:\\Projects\\Customers\\Northwind\\Quarterly\\Reports"}, 210);
    const std::string shortened = ListRowText(&panel, panel.sgRecDirs, measure.Canvas, 0, 120).str();
    EXPECT_EQ(shortened.substr(0, 7), "C:\\...\\") << shortened;
    EXPECT_TRUE(shortened.ends_with("\\Reports")) << shortened;
    EXPECT_LE(measure.Canvas->TextWidth(shortened), 120) << shortened;
    panel.sgFound->SetCellObject(0, 0, nullptr);
    panel.sgFound->SetCell(0, 0, "Searching...");
    EXPECT_EQ(ListRowText(&panel, panel.sgFound, measure.Canvas, 0, 250).str(), "Searching...");
    // Bookmarks show their captions.
    vFoldPlace group;
    vFoldPlace* place = AddPlace(group, "Letters", u"C:\\Docs\\Letters");
    panel.sgPlaces->RowCount = 1;
    panel.sgPlaces->SetCell(0, 0, "cell");
    panel.sgPlaces->SetCellObject(0, 0, reinterpret_cast<TObject*>(place));
    EXPECT_EQ(ListRowText(&panel, panel.sgPlaces, measure.Canvas, 0, 150).str(), "Letters");
}

TEST(PanelLists, TheListFont)
{
    TBitmap bitmap;
    TCanvas* canvas = bitmap.Canvas;
    SetListFont(canvas, true, false);
    EXPECT_EQ(AnsiString(canvas->Font->Name).str(), "Tahoma");
    EXPECT_EQ(canvas->Font->Size, 8);
    EXPECT_FALSE(TFontStyles(canvas->Font->Style).Contains(fsBold));
    EXPECT_EQ(canvas->Font->Color, TColor(4079166));
    SetListFont(canvas, false, false);
    EXPECT_TRUE(TFontStyles(canvas->Font->Style).Contains(fsBold));
    EXPECT_EQ(canvas->Font->Color, TColor(5124398));
    SetListFont(canvas, false, true);
    EXPECT_EQ(canvas->Font->Color, clWhite);
}

// Typing a letter moves to the next row whose name begins with it, in either case, and never wraps
// to the top; the group bar looks from its first row.
TEST(PanelLists, FirstLetterJumpsForwardWithoutWrapping)
{
    TfrmA panel(nullptr);
    FOBJLIST<vOneDir> items;
    FillGrid(
        panel.sgRecDirs, items,
        {u"C:\\a\\Reports", u"C:\\b\\music", u"C:\\c\\Rome\\", u"C:\\d\\other", u"C:\\e\\red", u"C:\\f\\7up"},
        200);
    panel.sgRecDirs->Row = 0;
    std::vector<int> rows;
    for (int i = 0; i < 3; ++i) {
        Press(&panel, panel.sgRecDirs, 'R');
        rows.push_back(panel.sgRecDirs->Row);
    }
    EXPECT_EQ(rows, (std::vector<int>{2, 4, 4}));
    Press(&panel, panel.sgRecDirs, '7', TShiftState{ssCtrl}); // digits only without modifiers
    EXPECT_EQ(panel.sgRecDirs->Row, 4);
    panel.sgRecDirs->Row = 0;
    Press(&panel, panel.sgRecDirs, '7');
    EXPECT_EQ(panel.sgRecDirs->Row, 5);

    panel.sg1->RowCount = 3;
    for (int row = 0; row < 3; ++row)
        panel.sg1->SetCell(0, row, row == 0 ? "Work" : row == 1 ? "Music" : "Web");
    panel.sg1->Row = 2;
    Press(&panel, panel.sg1, 'W');
    EXPECT_EQ(panel.sg1->Row, 0);
}

TEST(PanelLists, ItemPathsAndFileBookmarks)
{
    TfrmA panel(nullptr);
    panel.searchRoot = W(u"D:\\found");
    vFoldPlace group;
    vOneDir recent(W(u"C:\\Recent\\"));
    vOneDir result(W(u"sub\\a.txt"));
    struct Case {
        vOneDir* item;
        bool fromSearch;
        const char16_t* path;
        bool fileBookmark;
    };
    const Case cases[] = {
        {&recent, false, u"C:\\Recent\\", false},
        {&result, true, u"D:\\found\\sub\\a.txt", false},
        {AddPlace(group, "Docs", u"C:\\Docs", "*.doc"), false, u"C:\\Docs\\*.doc", true},
        {AddPlace(group, "Docs2", u"C:\\Docs\\", "*.doc"), false, u"C:\\Docs\\*.doc", true},
        {AddPlace(group, "Plain", u"C:\\Docs"), false, u"C:\\Docs\\", false},
        {AddPlace(group, "Share", u"\\\\srv\\share", "*.doc"), false, u"\\\\srv\\share", false},
        {AddPlace(group, "Share2", u"\\\\srv\\share"), false, u"\\\\srv\\share\\", false},
        {nullptr, false, u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panel.GetItemPath(c.item, c.fromSearch), W(c.path)) << AnsiString(W(c.path)).str();
        EXPECT_EQ(IsFileBookmark(c.item), c.fileBookmark) << AnsiString(W(c.path)).str();
    }
}

// Delete asks once for all the selected rows and takes them from the dialog's own list; the list of
// all applications keeps them. No takes nothing, and the found files are never deleted.
TEST_F(AttachedLists, DeleteAsksOnceAndRemovesTheSelectedRecentFiles)
{
    SetInterfaceText(attached.block->view, 35, "Delete from the list?");
    const char16_t* files[] = {u"C:\\a.txt", u"C:\\b.txt", u"C:\\c.txt", u"C:\\d.txt"};
    for (const char16_t* file : files) {
        attached.record->recentFiles.AddItem(W(file));
        attached.settings->rcf.AddItem(W(file));
    }
    RefreshPanelLists(*attached.record);
    ASSERT_EQ(panel->sgRecFiles->RowCount, 4);

    fake.answer = false;
    SelectRows(panel->sgRecFiles, 0, 2);
    Press(panel, panel->sgRecFiles, VK_DELETE);
    EXPECT_EQ(attached.record->recentFiles.items.Count, 4);

    fake.answer = true;
    fake.questions.clear();
    SelectRows(panel->sgRecFiles, 0, 2);
    Press(panel, panel->sgRecFiles, VK_DELETE);
    EXPECT_EQ(fake.questions, (std::vector<std::string>{"Delete from the list?"}));
    ASSERT_EQ(attached.record->recentFiles.items.Count, 1);
    EXPECT_EQ(attached.record->recentFiles.items.GetFirst()->name, W(u"C:\\a.txt")); // the oldest stays
    EXPECT_EQ(attached.settings->rcf.items.Count, 4);
    EXPECT_EQ(panel->sgRecFiles->RowCount, 1);
    EXPECT_EQ(panel->sgRecFiles->GetCell(0, 0).str(), "C:\\a.txt");

    fake.questions.clear();
    vOneDir* found = new vOneDir(W(u"x.txt"));
    panel->foundItems.Add(found);
    panel->sgFound->RowCount = 1;
    panel->sgFound->SetCellObject(0, 0, reinterpret_cast<TObject*>(found));
    Press(panel, panel->sgFound, VK_DELETE);
    DeleteSelectedRows(panel, panel->sgFound);
    EXPECT_TRUE(fake.questions.empty());
    EXPECT_EQ(panel->foundItems.Count, 1);
}

TEST_F(AttachedLists, DeletingPlacesAndAGroupNamesTheGroupInTheQuestion)
{
    SetInterfaceText(attached.block->view, 35, "Delete?");
    SetInterfaceText(attached.block->view, 36, "Delete");
    SetInterfaceText(attached.block->view, 37, "from the list");
    vFoldPlace& root = attached.settings->rootPlace;
    vFoldPlace* work = AddPlace(root, "Work", u"");
    AddPlace(*work, "One", u"C:\\one");
    AddPlace(*work, "Two", u"C:\\two");
    AddPlace(*work, "Three", u"C:\\three");
    AddPlace(root, "Music", u"");
    attached.record->owner->activeGroup = 0;
    RefreshPanelLists(*attached.record);
    panel->sg1->Row = 0;
    ASSERT_EQ(panel->sgPlaces->RowCount, 3);

    SelectRows(panel->sgPlaces, 0, 1);
    Press(panel, panel->sgPlaces, VK_DELETE);
    EXPECT_EQ(fake.questions, (std::vector<std::string>{"Delete?"}));
    ASSERT_EQ(work->subPlaces.Count, 1);
    EXPECT_EQ(work->subPlaces.GetFirst()->caption, "Three");
    EXPECT_EQ(panel->sgPlaces->RowCount, 1);

    fake.questions.clear();
    attached.record->owner->activeGroup = 1;
    RefreshPanelLists(*attached.record);
    SelectRows(panel->sg1, 1, 1);
    Press(panel, panel->sg1, VK_DELETE);
    EXPECT_EQ(fake.questions, (std::vector<std::string>{"Delete 'Music' from the list ?"}));
    ASSERT_EQ(root.subPlaces.Count, 1);
    EXPECT_EQ(root.subPlaces.GetFirst()->caption, "Work");
    EXPECT_EQ(attached.record->owner->activeGroup, 0);
}

// Esc closes the dialog, unless the places drop-down was opened from the group bar: then it only
// closes the drop-down.
TEST_F(AttachedLists, EscapeClosesTheDialogUnlessTheDropDownCameFromTheGroupBar)
{
    const HWND dialog = HWND(attached.dialog->Handle);
    struct Case {
        bool fromGroupBar;
        bool closes;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        panel->dropDownFromGroupBar = c.fromGroupBar;
        Press(panel, panel->sgRecDirs, VK_ESCAPE);
        EXPECT_EQ(WasPosted(dialog, WM_CLOSE), c.closes) << c.fromGroupBar;
    }
}

// The selected row's path goes to the information strip: a search result below the search folder,
// a bookmark its path; a place also goes to the place editor's insertion point.
TEST_F(AttachedLists, TheSelectionShowsItsPathInTheInformationStrip)
{
    TfrmInfoPanel* strip = attached.record->infoPanel;
    ASSERT_NE(strip, nullptr);
    panel->searchRoot = W(u"C:\\windows");
    FOBJLIST<vOneDir> items;
    FillGrid(panel->sgFound, items, {u"system32", u"fonts"}, 200);
    panel->sgFound->Row = 1;
    ListSelectionChanged(panel, panel->sgFound, false);
    EXPECT_EQ(strip->shownPath, W(u"C:\\windows\\fonts"));
    ListSelectionChanged(panel, panel->sgFound, true); // not a change of the row: nothing
    panel->sgFound->Row = 0;
    ListSelectionChanged(panel, panel->sgFound, true);
    EXPECT_EQ(strip->shownPath, W(u"C:\\windows\\fonts"));

    vFoldPlace& root = attached.settings->rootPlace;
    vFoldPlace* group = AddPlace(root, "Work", u"");
    AddPlace(*group, "One", u"C:\\one");
    AddPlace(*group, "Two", u"C:\\windows");
    RefreshPanelLists(*attached.record);
    panel->sgPlaces->Row = 1;
    ListSelectionChanged(panel, panel->sgPlaces, false);
    EXPECT_EQ(strip->shownPath, W(u"C:\\windows"));
    EXPECT_EQ(panel->placeInsertPosition, 1);
}

// A right press selects the row under the pointer unless it lies in the selection; a left press with
// Ctrl keeps the grid from extending its selection while the host drags.
TEST(PanelLists, MousePressRules)
{
    TfrmA panel(nullptr);
    FOBJLIST<vOneDir> items;
    FillGrid(panel.sgRecDirs, items, {u"C:\\a", u"C:\\b", u"C:\\c", u"C:\\d"}, 200);
    TVStringGrid* grid = panel.sgRecDirs;
    auto rowY = [grid](int row) { return row * grid->DefaultRowHeight + 2; };
    SelectRows(grid, 1, 2);
    ListMouseDown(&panel, grid, mbRight, TShiftState(), 5, rowY(2));
    EXPECT_EQ(grid->GetSelection().Top, 1);
    EXPECT_EQ(grid->GetSelection().Bottom, 2);
    ListMouseDown(&panel, grid, mbRight, TShiftState(), 5, rowY(3));
    EXPECT_EQ(grid->Row, 3);
    EXPECT_EQ(grid->GetSelection().Top, 3);
    EXPECT_EQ(panel.ctrlAtMouseDown, 0);
    ListMouseDown(&panel, grid, mbLeft, TShiftState{ssCtrl, ssLeft}, 5, rowY(0));
    EXPECT_EQ(panel.ctrlAtMouseDown, 1);
    EXPECT_EQ(grid->skipGridMouseMove, 1);
}

// Ctrl+drag of two recent folders offers the two paths without their trailing backslashes as a
// file list; the list is disabled while the drag runs. Without Ctrl nothing is dragged.
TEST(PanelLists, CtrlDragOffersTheSelectedFoldersAsFiles)
{
    TfrmA panel(nullptr);
    FOBJLIST<vOneDir> items;
    FillGrid(panel.sgRecDirs, items, {u"C:\\Work\\", u"D:\\Music", u"E:\\other"}, 200);
    TVStringGrid* grid = panel.sgRecDirs;
    SelectRows(grid, 0, 1);
    FakeLists fake;
    platform::SeamOverride<ListsSystem> scope(ListsSystemSeam, fake);
    std::vector<std::wstring> served;
    bool enabledDuring = true;
    int activeDuring = 0;
    int drags = 0;
    fake.onDrag = [&](FOBJLIST<WideString>& paths) {
        ++drags;
        served = ServedNames(paths);
        enabledDuring = grid->Enabled;
        activeDuring = panel.dragOutActive;
    };
    ListMouseMove(&panel, grid, TShiftState{ssLeft}, 5, 5);
    EXPECT_EQ(drags, 0);

    grid->skipGridMouseMove = 1;
    ListMouseMove(&panel, grid, TShiftState{ssLeft, ssCtrl}, 5, 5);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(served, (std::vector<std::wstring>{L"C:\\Work", L"D:\\Music"}));
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(activeDuring, 1);
    EXPECT_TRUE(grid->Enabled);
    EXPECT_EQ(panel.dragOutActive, 0);
    EXPECT_GT(panel.dragOutTime, 0);
    EXPECT_EQ(grid->skipGridMouseMove, 0);

    // Rows without items give nothing to drag.
    grid->SetCellObject(0, 0, nullptr);
    grid->SetCellObject(0, 1, nullptr);
    ListMouseMove(&panel, grid, TShiftState{ssLeft, ssCtrl}, 5, 5);
    EXPECT_EQ(drags, 1);
}

TEST(PanelLists, APathTheShellCannotOpenIsWarnedAbout)
{
    TfrmA panel(nullptr);
    FakeLists fake;
    platform::SeamOverride<ListsSystem> scope(ListsSystemSeam, fake);
    OpenPathWithShell(&panel, W(u""), true, false);
    EXPECT_TRUE(fake.warnings.empty());
    OpenPathWithShell(&panel, W(u"C:\\no such folder here\\nor here"), true, false);
    EXPECT_EQ(fake.warnings, (std::vector<std::string>{"Can`t open C:\\no such folder here\\nor here"}));
}

// The whole drag through the system: the button is up when the drag starts, so the system drops at
// once on the window under the pointer, a window of another thread that takes OLE drops.
TEST(PanelLists, ADragOutDropsTheFolderListOnAnotherThreadsWindow)
{
    DropTargetWindow target;
    ASSERT_NE(target.Window(), nullptr);
    RECT r{};
    GetWindowRect(target.Window(), &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    PumpPending();

    TfrmA panel(nullptr);
    FOBJLIST<vOneDir> items;
    FillGrid(panel.sgRecDirs, items, {u"C:\\Work\\", u"D:\\Music"}, 200);
    SelectRows(panel.sgRecDirs, 0, 1);
    ListMouseMove(&panel, panel.sgRecDirs, TShiftState{ssLeft, ssCtrl}, 5, 5);
    EXPECT_EQ(target.Dropped(), (std::vector<std::wstring>{L"C:\\Work", L"D:\\Music"}));
    EXPECT_TRUE(panel.sgRecDirs->Enabled);
    EXPECT_EQ(DragdropLiveObjects(), 0);
}

// Ctrl+Down moves the recent folder one down and the list's row follows it once; F10 and Tab are
// taken by the lists (they hand the focus to the dialog).
TEST_F(AttachedLists, CtrlArrowsMoveTheItemAndTheRowFollowsItOnce)
{
    for (const char16_t* folder : {u"C:\\c", u"C:\\b", u"C:\\a"})
        attached.record->recentFolders.AddItem(W(folder));
    RefreshPanelLists(*attached.record);
    TVStringGrid* grid = panel->sgRecDirs;
    grid->Row = 0;
    WORD key = VK_DOWN;
    ListKeyDown(panel, grid, key, TShiftState{ssCtrl});
    EXPECT_EQ(key, 0);
    std::vector<std::string> order;
    for (vOneDir* item = attached.record->recentFolders.items.GetFirst(); item;
         item = attached.record->recentFolders.items.GetNext())
        order.push_back(AnsiString(item->name).str());
    EXPECT_EQ(order, (std::vector<std::string>{"C:\\b", "C:\\a", "C:\\c"}));
    EXPECT_EQ(grid->Row, 1);
    for (WORD taken : {WORD(VK_F10), WORD(VK_TAB)}) {
        key = taken;
        ListKeyDown(panel, grid, key, TShiftState());
        EXPECT_EQ(key, 0) << taken;
    }
}

// The shown list paints its rows' texts in the list colour (and the selected one in white).
TEST(PanelLists, TheShownListPaintsItsRowsInTheListColour)
{
    TfrmA panel(nullptr);
    SetPanelOpen(&panel, true);
    PlacePanel(&panel, 0, 200, 100, 427);
    panel.pcPages->ActivePage = panel.tsFolders;
    FOBJLIST<vOneDir> items;
    TVStringGrid* grid = panel.sgRecDirs;
    grid->RowCount = 2;
    for (int row = 0; row < 2; ++row) {
        auto* item = new vOneDir(W(row == 0 ? u"C:\\Work\\Reports" : u"C:\\Work\\Music"));
        items.Add(item);
        grid->SetCell(0, row, AnsiString(item->name));
        grid->SetCellObject(0, row, reinterpret_cast<TObject*>(item));
    }
    grid->Row = 1;
    panel.ShowNoActivate();
    PumpPending();
    grid->Repaint();
    const TRect cell = grid->CellRect(0, 0);
    ASSERT_GT(cell.Width(), 0);
    int plain = 0;
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int x = cell.left; x < cell.right; ++x)
            if (PixelOf(HWND(grid->Handle), x, y) == RGB(62, 62, 62))
                ++plain;
    EXPECT_GT(plain, 20) << "the row's text in the list colour";
}
