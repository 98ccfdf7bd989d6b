// The open panel as a user sees it: what its lists' rows read on the screen, where the controls of
// its bars stand, how wide its group bar shows beside a closed panel and where it docks beside a
// dialog at the screen's edge. The pictures of the open panel are saved for a look.
#include "hooklib/Dialogstate.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Panelgeometry.h"
#include "hooklib/panel/Findpage.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panellists.h"

#include "support/AttachedPanel_win.h"
#include "support/MouseDrag_win.h"
#include "support/PanelInFolder_win.h"
#include "support/PumpUntil_win.h"
#include "support/Screenshot_win.h"
#include "support/TempFolder.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr COLORREF shadedRow = RGB(235, 235, 235); // an odd row of a white list shaded by -20

// The pixels of a client rectangle of a window, or of a bitmap's canvas, row by row.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> colors;

    COLORREF At(int x, int y) const { return colors[size_t(y) * size_t(width) + size_t(x)]; }
    bool operator==(const Pixels&) const = default;
};

Pixels Read(HDC dc, const TRect& r)
{
    Pixels pixels;
    pixels.width = r.Width();
    pixels.height = r.Height();
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            pixels.colors.push_back(GetPixel(dc, x, y));
    return pixels;
}

// What the row of the list shows on the screen now.
Pixels RowOnScreen(TVStringGrid* grid, int row)
{
    const TRect cell = grid->CellRect(0, row);
    HDC dc = GetDC(grid->Handle);
    const Pixels pixels = Read(dc, cell);
    ReleaseDC(grid->Handle, dc);
    return pixels;
}

// How a row of the rectangle's size reading the text looks as the panel's lists draw their rows: the
// row's background, the text in the list font from its left edge (indent 1, a bookmark's 2).
Pixels RowReading(const TRect& cell, COLORREF background, bool selected, const std::string& text, int indent)
{
    TBitmap bitmap;
    bitmap.SetSize(cell.Width(), cell.Height());
    TCanvas* canvas = bitmap.Canvas;
    canvas->Brush->Color = TColor(background);
    canvas->FillRect(TRect(0, 0, cell.Width(), cell.Height()));
    SetListFont(canvas, true, selected);
    SetBkMode(canvas->Handle, TRANSPARENT);
    canvas->TextOutA(indent, 0, AnsiString(text));
    return Read(canvas->Handle, TRect(0, 0, cell.Width(), cell.Height()));
}

// The background a row of a white list shows: the selection's colour on the selected row, the
// shade on odd rows, white on even ones.
COLORREF RowBackground(TVStringGrid* grid, int row)
{
    if (row == grid->Row)
        return GetSysColor(COLOR_HIGHLIGHT);
    return row % 2 ? shadedRow : RGB(255, 255, 255);
}

// Rows of one list: its page, its grid and what each row must read.
struct ListCase {
    const char* picture;
    TTabSheet* page;
    TVStringGrid* grid;
    std::vector<std::string> rows;
    int indent;
};

// A panel attached to a stand-in dialog, its lists filled with real names: recent files and
// folders, a group of places, and the results of a search of a small folder tree. Shown open and
// wide, docked to the dialog.
class PanelView : public PanelInFolder {
protected:
    void SetUp() override
    {
        PanelInFolder::SetUp();
        if (HasFatalFailure())
            return;
        vFoldDialog& record = *attached.record;
        for (const char16_t* file :
             {u"C:\\data\\report.txt", u"C:\\data\\notes\\plan.doc", u"D:\\music\\song.mp3"})
            record.recentFiles.items.Add(new vOneDir(WideString(file)));
        for (const char16_t* folder : {u"C:\\data\\notes", u"D:\\", u"C:\\work\\2024"})
            record.recentFolders.items.Add(new vOneDir(WideString(folder)));
        auto* group = new vFoldPlace(&attached.settings->rootPlace);
        group->caption = "Work";
        attached.settings->rootPlace.subPlaces.Add(group);
        for (const char* caption : {"Projects", "Invoices", "Letters"}) {
            auto* place = new vFoldPlace(group);
            place->caption = caption;
            place->path = WideString(u"C:\\work");
            group->subPlaces.Add(place);
        }
        RefreshPanelLists(record);
        panel->openWidth = 300;
        SetPanelOpen(panel, true);
        DockPanelToDialog(record, true);
        panel->ShowNoActivate();
        PumpPending();
    }

    void TearDown() override
    {
        PointerTo(POINT{5, 5});
        PumpPending();
    }

    void Show(TTabSheet* page)
    {
        panel->pcPages->ActivePage = page;
        panel->pcPagesChange(nullptr);
        PumpPending();
        RedrawWindow(panel->Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PumpPending();
    }

    // Files below the tree, then a search for the mask with the find page showing; false when it did
    // not end within the bound.
    bool Search(const std::vector<const char*>& files, const char16_t* mask)
    {
        for (const char* name : files) {
            fs::create_directories((tree.Path() / name).parent_path());
            std::ofstream(tree.Path() / name, std::ios::binary) << "x";
        }
        Show(panel->tsFindPage);
        panel->edFindMask->SetTextW(WideString(mask));
        panel->sbStartFind->OnClick(panel->sbStartFind);
        return PumpUntil([&] { return panel->sbStartFind->Visible && !panel->sbStopFind->Visible; });
    }

    // Each row of the list reads its text on its background, and the list's column reaches its
    // right edge; the picture of the panel is saved.
    void ExpectRowsRead(const ListCase& list)
    {
        SCOPED_TRACE(list.picture);
        Show(list.page);
        TVStringGrid* grid = list.grid;
        ASSERT_TRUE(IsWindowVisible(grid->Handle));
        RECT client{};
        GetClientRect(grid->Handle, &client);
        EXPECT_EQ(grid->GetColWidth(0), client.right) << "the rows end before the list does";
        ASSERT_EQ(grid->RowCount, int(list.rows.size()));
        for (int row = 0; row < grid->RowCount; ++row) {
            SCOPED_TRACE("row " + std::to_string(row) + " " + list.rows[size_t(row)]);
            const TRect cell = grid->CellRect(0, row);
            const Pixels shown = RowOnScreen(grid, row);
            EXPECT_EQ(shown.At(shown.width - 2, shown.height / 2), RowBackground(grid, row));
            EXPECT_TRUE(shown == RowReading(cell, RowBackground(grid, row), row == grid->Row,
                                            list.rows[size_t(row)], list.indent))
                << "the row does not read its text";
        }
        RECT window{};
        GetWindowRect(attached.dialog->Handle, &window);
        window.right = window.left + attached.dialog->Width + panel->Width;
        SaveScreenshotIn(ScreenshotFolder(), list.picture, &window);
    }
};

} // namespace

TEST_F(PanelView, RecentFilesFoldersAndPlacesReadTheirNamesInTheListsWholeWidth)
{
    const ListCase lists[] = {
        {"panel-recent-files",
         panel->tsFiles,
         panel->sgRecFiles,
         {"C:\\data\\report.txt", "C:\\data\\notes\\plan.doc", "D:\\music\\song.mp3"},
         1},
        {"panel-recent-folders",
         panel->tsFolders,
         panel->sgRecDirs,
         {"C:\\data\\notes", "D:\\", "C:\\work\\2024"},
         1},
        {"panel-places", panel->tsPlaces, panel->sgPlaces, {"Projects", "Invoices", "Letters"}, 2},
    };
    for (const ListCase& list : lists)
        ExpectRowsRead(list);
}

// The results read their names, during the search (each row as it is placed) and after it; a row
// once marked "Searching..." keeps nothing of that when its result comes.
TEST_F(PanelView, FoundFilesReadTheirNamesBelowTheSearchFolder)
{
    ASSERT_TRUE(
        Search({"alpha.txt", "sub/alpha-notes.txt", "sub/deep/alpha-plan.doc", "beta.txt"}, u"alpha"));
    TVStringGrid* grid = panel->sgFound;
    ASSERT_EQ(grid->RowCount, 3);
    std::vector<std::string> rows;
    for (int row = 0; row < grid->RowCount; ++row) {
        auto* item = reinterpret_cast<vOneDir*>(grid->GetCellObject(0, row));
        ASSERT_NE(item, nullptr);
        rows.push_back(AnsiString(item->GetDir()).str());
        EXPECT_NE(grid->GetCell(0, row).str(), "Searching...") << "row " << row;
    }
    // The walk's order is the file system's: the expected texts are the results' own paths, which
    // the wide list shows whole.
    for (const std::string& row : rows)
        EXPECT_TRUE(row == "alpha.txt" || row == "sub\\alpha-notes.txt" || row == "sub\\deep\\alpha-plan.doc")
            << row;
    ExpectRowsRead({"panel-find-results", panel->tsFindPage, grid, rows, 1});
}

// The find bar and the place editor's rows hold their controls inside them at every width the
// sizer lets the open panel take; at the width a panel starts with they keep their designed sizes.
TEST_F(PanelView, EveryControlOfThePagesBarsStaysInsideItsBar)
{
    panel->sbShowPlaceEditor->Down = true;
    panel->sbShowPlaceEditorClick(nullptr);
    for (int width : {90, 130, 166, 210, 300, 520}) {
        SCOPED_TRACE("panel width " + std::to_string(width));
        panel->openWidth = width;
        SetPanelOpen(panel, true);
        DockPanelToDialog(*attached.record, true);
        for (TTabSheet* page : {panel->tsFindPage, panel->tsPlaces}) {
            Show(page);
            for (TImager* bar :
                 {panel->Imager11, panel->Imager1, panel->Imager10, panel->pnlXPOpt, panel->Imager2}) {
                if (!bar->HandleAllocated() || !IsWindowVisible(bar->Handle))
                    continue;
                RECT client{};
                GetClientRect(bar->Handle, &client);
                for (int i = 0; i < bar->ControlCount; ++i) {
                    TControl* control = bar->GetControl(i);
                    SCOPED_TRACE(AnsiString(control->Name).str());
                    EXPECT_GE(control->Left, 0);
                    EXPECT_GE(control->Width, 0);
                    EXPECT_LE(control->Left + control->Width, client.right);
                }
            }
        }
        if (width == 90) {
            Show(panel->tsFindPage);
            RECT shown{};
            GetWindowRect(panel->Handle, &shown);
            SaveScreenshotIn(ScreenshotFolder(), "panel-find-bar-narrowest", &shown);
        }
        if (width >= 210) {
            EXPECT_EQ(panel->sbStartFind->Width, 41);
            EXPECT_EQ(panel->sbStartFind->Left + 41 + 3, panel->Imager11->Width);
            EXPECT_EQ(panel->sbShowPlaceEditor->Left + 13 + 5, panel->Imager1->Width);
        }
    }
}

// The places header's caption ("Bookmarks: <group>:") leaves its "..." button its room at every width
// the sizer lets the open panel take: shortened with "..." for a long group name, whole where it
// fits. The place editor's label beside the cursor position shows its whole text on two lines.
TEST_F(PanelView, TheHeaderCaptionLeavesItsButtonRoomAndLabelsReadWhole)
{
    const AnsiString group = "Customer projects 2026 and beyond";
    attached.settings->rootPlace.subPlaces.Head->Item->caption = group;
    RefreshPanelLists(*attached.record);
    panel->lbCursPos->Caption = "Cursor to position:";
    panel->sbShowPlaceEditor->Down = true;
    panel->sbShowPlaceEditorClick(nullptr);
    // The label's text in its font, as the label is painted, broken into lines at the width.
    const auto wrappedSize = [](TLabel* label, int width) {
        const std::wstring text = WideText(label->Caption);
        RECT r{0, 0, width, 0};
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, label->Font->Handle);
        DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
        SelectObject(dc, old);
        DeleteDC(dc);
        return r;
    };
    for (int width = 90; width <= 520; width += 10) {
        SCOPED_TRACE("panel width " + std::to_string(width));
        panel->openWidth = width;
        SetPanelOpen(panel, true);
        DockPanelToDialog(*attached.record, true);
        Show(panel->tsPlaces);
        TLabel* caption = panel->lbPlacesCapt;
        TSpeedButton* button = panel->sbShowPlaceEditor;
        const std::string shown = AnsiString(caption->Caption).str();
        ASSERT_TRUE(button->Visible);
        EXPECT_LE(caption->Left + caption->Width, button->Left)
            << "the caption '" << shown << "' reaches under the button";
        EXPECT_TRUE(shown.find(group.str()) != std::string::npos ||
                    (shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "...") == 0) || shown.empty())
            << "the caption '" << shown << "' is cut without an ellipsis";

        // The panel's designed width and wider: the label's row leaves its words room.
        TLabel* cursor = panel->lbCursPos;
        if (width >= panelStartOpenWidth) {
            const RECT text = wrappedSize(cursor, cursor->Width);
            EXPECT_LE(text.right, cursor->Width) << "a word of the label is wider than the label";
            EXPECT_LE(text.bottom, cursor->Height) << "the label cuts its text's lines";
            EXPECT_LE(cursor->Left + cursor->Width, panel->edPlaceItemIndex->Left);
            EXPECT_GE(cursor->Top, 0);
            EXPECT_LE(cursor->Top + cursor->Height, panel->pnlXPOpt->Height);
        }
        if (width == 90 || width == 210 || width == 520) {
            RECT shownPanel{};
            GetWindowRect(panel->Handle, &shownPanel);
            shownPanel.bottom = shownPanel.top + 240;
            SaveScreenshotIn(ScreenshotFolder(), "panel-places-header-" + std::to_string(width), &shownPanel);
        }
    }
}

// A dialog that opens with the panel closed shows its groups' captions whole beside the side bar:
// the group bar is as wide as its widest caption (bold for a group of two places) from the start.
TEST(PanelGroupBar, CaptionsReadWholeBesideAPanelThatOpensClosed)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    TfrmA* panel = attached.panel;
    ASSERT_FALSE(panel->HandleAllocated());
    const char* captions[] = {"Documents", "Downloads"};
    for (int g = 0; g < 2; ++g) {
        auto* group = new vFoldPlace(&attached.settings->rootPlace);
        group->caption = captions[g];
        attached.settings->rootPlace.subPlaces.Add(group);
        for (int i = 0; i <= g; ++i) {
            auto* place = new vFoldPlace(group);
            place->caption = "p";
            group->subPlaces.Add(place);
        }
    }
    RefreshPanelLists(*attached.record);
    SetPanelOpen(panel, false);
    DockPanelToDialog(*attached.record, true);
    panel->ShowNoActivate();
    PumpPending();
    // The widest caption, "Downloads" in bold, in the bar's font, measured apart from the panel.
    HDC dc = GetDC(nullptr);
    LOGFONTW look{};
    look.lfHeight = panel->sg1->Font->Height;
    look.lfWeight = FW_BOLD;
    const std::string name = AnsiString(panel->sg1->Font->Name).str();
    const std::wstring face(name.begin(), name.end());
    wcsncpy(look.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectW(&look);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE text{};
    GetTextExtentPoint32W(dc, L"Downloads", 9, &text);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    EXPECT_GE(panel->pnlCHold->Width, text.cx + 6);
    EXPECT_EQ(panel->sg1->GetColWidth(0), panel->sg1->Width);
    RECT window{};
    GetWindowRect(panel->Handle, &window);
    EXPECT_GE(window.right - window.left, panel->pnlCHold->Left + text.cx + 6) << "the window cuts the bar";
    RECT area{};
    GetWindowRect(attached.dialog->Handle, &area);
    area.right = window.right + 20;
    SaveScreenshotIn(ScreenshotFolder(), "panel-closed-group-bar", &area);
}

// A dialog at the right edge of the screen keeps its panel, open or closed, on its monitor and beside
// it: where there is no room at its right, the panel stands at its left edge, and the information
// strip spans the dialog and the panel on whichever side it stands. A dialog with room beside it has
// the panel at its right edge.
TEST(PanelDock, APanelBesideADialogAtTheScreensRightEdgeStaysOnItsMonitor)
{
    AttachedPanel attached;
    ASSERT_TRUE(attached.Ready());
    TfrmA* panel = attached.panel;
    HWND dialog = attached.dialog->Handle;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    panel->ShowNoActivate();
    SetInfoStripOpen(panel, true);
    for (bool open : {false, true}) {
        SCOPED_TRACE(open ? "open" : "closed");
        SetPanelOpen(panel, open);
        for (int right : {int(work.right) - 400, int(work.right) - 10, int(work.right)}) {
            SetWindowPos(dialog, nullptr, right - 500, 120, 500, 300, SWP_NOZORDER | SWP_NOACTIVATE);
            DockPanelToDialog(*attached.record, true);
            PumpPending();
            RECT shown{};
            GetWindowRect(panel->Handle, &shown);
            RECT strip{};
            GetWindowRect(attached.record->infoPanel->Handle, &strip);
            EXPECT_LE(shown.right, work.right) << "dialog's right edge at " << right;
            EXPECT_EQ(shown.top, 120);
            EXPECT_EQ(shown.bottom, 420);
            EXPECT_TRUE(shown.left == right || shown.right == right - 500)
                << "the panel from " << shown.left << " to " << shown.right << " is not beside the dialog";
            EXPECT_EQ(strip.left, std::min<LONG>(right - 500, shown.left));
            EXPECT_EQ(strip.right, std::max<LONG>(right, shown.left + GetPanelWidth(panel)));
            EXPECT_LE(strip.right, work.right);
            if (right + (shown.right - shown.left) <= work.right) {
                EXPECT_EQ(shown.left, right) << "a panel with room moved off its dialog's edge";
            }
        }
    }
}
