#include "hooklib/panel/Findpage.h"

#include "hooklib/Dialogstate.h"
#include "hooklib/Fastfind.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/panel/Editorkeys.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"

#include "support/MenuCloser_win.h"
#include "support/PanelInFolder_win.h"
#include "support/PumpUntil_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

void Put(const fs::path& file)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "x";
}

std::vector<std::string> Captions(TPopupMenu* menu)
{
    std::vector<std::string> out;
    for (int i = 0; i < menu->Items->Count; ++i)
        out.push_back(menu->Items->GetItem(i)->Caption.str());
    return out;
}

class FindPage : public PanelInFolder {
protected:
    bool Idle() const { return panel->sbStartFind->Visible && !panel->sbStopFind->Visible; }

    // Types the mask and presses Start; false when the search did not end within the bound.
    bool Search(const char16_t* mask)
    {
        panel->edFindMask->SetTextW(WideString(mask));
        panel->sbStartFind->OnClick(panel->sbStartFind);
        return PumpUntil([&] { return Idle(); });
    }

    // The results as the found list holds them, row by row.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> out;
        for (int row = 0; row < panel->sgFound->RowCount; ++row)
            if (auto* item = reinterpret_cast<vOneDir*>(panel->sgFound->GetCellObject(0, row)))
                out.push_back(AnsiString(item->GetDir()).str());
        return out;
    }
};

TEST_F(FindPage, ListsTheNamesThatBeginWithTheMaskFirst)
{
    for (const char* name : {"Report.txt", "sub/prep.txt", "sub/deep/rep2.doc", "other.txt"})
        Put(tree.Path() / name);
    ASSERT_TRUE(Search(u"REP"));
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.begin() + 2),
              (std::set<std::string>{"Report.txt", "sub\\deep\\rep2.doc"}));
    EXPECT_EQ(rows[2], "sub\\prep.txt");
    EXPECT_EQ(panel->sgFound->RowCount, 3);
    EXPECT_EQ(panel->GetItemPath(reinterpret_cast<vOneDir*>(panel->sgFound->GetCellObject(0, 2)), true),
              Wide(tree.Path() / "sub" / "prep.txt").str());
    EXPECT_EQ(panel->searchRoot, Wide(tree.Path()));
    EXPECT_EQ(AnsiString(panel->lbSearTotal->Caption).str(), " 3"); // interface text 23 is empty here
    EXPECT_EQ(panel->searchBusy, 0);
    EXPECT_EQ(attached.record->queriedFolder, Wide(tree.Path()));
}

TEST_F(FindPage, NothingFoundLeavesOneEmptyRow)
{
    Put(tree.Path() / "a.txt");
    ASSERT_TRUE(Search(u"zzz"));
    EXPECT_EQ(panel->sgFound->RowCount, 1);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(GetFoundCount(panel), 0);
}

// A typed folder is where the search goes: a folder part with a name, or a folder alone.
TEST_F(FindPage, AFolderInTheMaskIsSearched)
{
    Put(tree.Path() / "elsewhere" / "b.txt");
    Put(tree.Path() / "elsewhere" / "c.log");
    Put(tree.Path() / "here.txt");
    source.folder = Wide(tree.Path() / "empty");
    const WideString folder = Wide(tree.Path() / "elsewhere");
    ASSERT_TRUE(Search((folder.str() + u"\\*.txt").c_str()));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"b.txt"}));
    EXPECT_EQ(panel->searchRoot, folder);
    ASSERT_TRUE(Search(folder.str().c_str()));
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(FindPage, EnterStartsAndStopsDownGoesToTheResults)
{
    Put(tree.Path() / "a.txt");
    panel->edFindMask->SetTextW(WideString(u"a"));
    WORD key = 13;
    panel->edFindMask->OnKeyDown(panel->edFindMask, key, TShiftState());
    EXPECT_FALSE(Idle());
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a.txt"}));
    char typed = 13;
    panel->edFindMask->OnKeyPress(panel->edFindMask, typed);
    EXPECT_EQ(typed, 0);
}

// Stop ends a search of a big tree early; what was found stays listed and the buttons come back.
TEST_F(FindPage, StopEndsTheSearch)
{
    for (int folder = 0; folder < 200; ++folder)
        for (int file = 0; file < 5; ++file)
            Put(tree.Path() / ("d" + std::to_string(folder)) / ("f" + std::to_string(file) + ".txt"));
    panel->edFindMask->SetTextW(WideString(u"*.txt"));
    panel->sbStartFind->OnClick(panel->sbStartFind);
    ASSERT_TRUE(panel->sbStopFind->Visible);
    ASSERT_TRUE(PumpUntil([&] { return GetFoundCount(panel) > 0; }));
    panel->sbStopFind->OnClick(panel->sbStopFind);
    EXPECT_EQ(attached.record->searchStopRequest, 1);
    ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
    EXPECT_LT(GetFoundCount(panel), 1000);
    EXPECT_EQ(int(Rows().size()), GetFoundCount(panel));
    EXPECT_EQ(panel->searchStop, 0);
}

// Escape in the find mask during a search stops it and gives the keys back: the search's end leaves
// them where they are (the results list does not take them), so a second Escape reaches the dialog.
// A search that ends by itself while the user is in the mask hands the keys to the results.
TEST_F(FindPage, EscapeDuringASearchLeavesTheKeysWithTheDialog)
{
    for (int folder = 0; folder < 200; ++folder)
        for (int file = 0; file < 5; ++file)
            Put(tree.Path() / ("d" + std::to_string(folder)) / ("f" + std::to_string(file) + ".txt"));
    // The find page as the user has it: the panel shown and open on it.
    ShowWindow(HWND(panel->Handle), SW_SHOWNOACTIVATE);
    panel->Visible = true;
    SetPanelOpen(panel, true);
    panel->pcPages->ActivePage = panel->tsFindPage;
    panel->pcPagesChange(nullptr);
    ASSERT_TRUE(panel->sgFound->CanFocus()) << "the results list cannot take the keys";
    const auto resultsHaveTheKeys = [&] {
        return panel->sgFound->HandleAllocated() &&
               KeyboardClaimedBy(uintptr_t(HWND(panel->sgFound->Handle)));
    };
    for (const bool escaped : {true, false}) {
        SCOPED_TRACE(escaped ? "Escape during the search" : "the search ends by itself");
        GiveKeyboardTo(panel->edFindMask, panel->dialogWindow);
        panel->edFindMask->SetTextW(WideString(escaped ? u"*.txt" : u"f0.txt"));
        WORD key = 13;
        panel->edFindMask->OnKeyDown(panel->edFindMask, key, TShiftState());
        if (escaped) {
            ASSERT_FALSE(Idle());
            key = 27;
            panel->edFindMask->OnKeyDown(panel->edFindMask, key, TShiftState());
        }
        ASSERT_TRUE(PumpUntil([&] { return Idle(); }));
        EXPECT_EQ(resultsHaveTheKeys(), !escaped);
        GiveKeyboardBack();
    }
}

// The panel goes while its thread walks a big tree: the thread finishes on its own and its search
// goes with it; nothing is told to the panel that is gone.
TEST_F(FindPage, ThePanelCanGoMidSearch)
{
    for (int folder = 0; folder < 300; ++folder)
        for (int file = 0; file < 5; ++file)
            Put(tree.Path() / ("d" + std::to_string(folder)) / ("f" + std::to_string(file) + ".txt"));
    panel->edFindMask->SetTextW(WideString(u"f"));
    panel->sbStartFind->OnClick(panel->sbStartFind);
    const std::weak_ptr<vSearchContext> search = panel->search.Watch();
    ASSERT_FALSE(search.expired());
    PumpUntil([&] { return GetFoundCount(panel) >= 3; });
    DestroyCompanionForms(*attached.record);
    attached.panel = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return search.expired(); })) << "the find thread did not end";
}

// The drive menu is built anew at each showing: one item per drive, its root before a tab.
TEST_F(FindPage, TheDriveMenuListsTheDrives)
{
    char list[512] = {};
    GetLogicalDriveStringsA(511, list);
    std::vector<std::string> roots;
    for (const char* root = list; *root; root += strlen(root) + 1)
        roots.push_back(root);
    ASSERT_FALSE(roots.empty());
    for (int showing = 0; showing < 2; ++showing) {
        WithMenuClosed([&] { panel->sbDiskSelect->OnClick(panel->sbDiskSelect); });
        const std::vector<std::string> captions = Captions(panel->popmDisks);
        ASSERT_EQ(captions.size(), roots.size());
        for (size_t i = 0; i < roots.size(); ++i)
            EXPECT_EQ(captions[i].substr(0, roots[i].size() + 1), roots[i] + "\t");
    }
    POINT p{};
    GetCursorPos(&p);
    EXPECT_EQ(panel->menuPoint[0], p.x);
    EXPECT_EQ(panel->menuPoint[1], p.y);
}

// A drive chosen with the right button of the drive button: the recent files on that drive, at the
// drive menu's point.
TEST_F(FindPage, ARightChosenDriveShowsItsRecentFiles)
{
    attached.record->recentFiles.items.Add(new vOneDir(WideString(u"C:\\a.txt")));
    attached.record->recentFiles.items.Add(new vOneDir(WideString(u"D:\\b.txt")));
    TMenuItem item(panel);
    item.Caption = "&D:\\\t CD-ROM";
    panel->sideButtonMouseButton = 1;
    panel->menuPoint[0] = 200;
    panel->menuPoint[1] = 150;
    WithMenuClosed([&] { OnDriveItemClick(panel, &item); });
    EXPECT_EQ(Captions(panel->popmRecents)[0], "D:\\b.txt");
    EXPECT_EQ(panel->popmRecents->Items->GetItem(1), panel->N11);
    EXPECT_TRUE(panel->recentFilesFilter.IsEmpty());
    EXPECT_EQ(panel->menuAtPoint, 0);
    EXPECT_EQ(panel->sideButtonMouseButton, 0);
}

// A drive chosen with the right button of the find button: the panel opens on its find page; with
// nothing in the file-name box the mask takes the focus and no search starts.
TEST_F(FindPage, ARightChosenDriveFromTheFindButtonOpensTheFindPage)
{
    panel->sbFastFind->OnMouseDown(panel->sbFastFind, mbLeft, TShiftState(), 1, 1);
    EXPECT_EQ(panel->findAfterDrive, 0);
    TMenuItem item(panel);
    item.Caption = "C:\\\t Free 1 MB  ";
    panel->sideButtonMouseButton = 1;
    panel->findAfterDrive = 1;
    OnDriveItemClick(panel, &item);
    EXPECT_TRUE(panel->sbOpClose->Down);
    EXPECT_EQ(panel->pcPages->ActivePage, panel->tsFindPage);
    EXPECT_TRUE(Idle());
    EXPECT_EQ(panel->findAfterDrive, 0);
    EXPECT_EQ(panel->sideButtonMouseButton, 0);
}

} // namespace
