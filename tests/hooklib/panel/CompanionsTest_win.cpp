/*
 * Runs the places drop-down and the item menus against a real attached panel. A test usually
 * writes one group into the settings with MakeGroup, shows the panel or the drop-down, sends mouse
 * messages straight to the grid's window, and pumps pending messages before it looks at the
 * result. The order matters: the lists are refreshed from the settings before a window is shown,
 * and the clicks need visible grids whose client points can be turned into screen points. Where
 * the menu's position is checked, the real pointer is moved as well.
 */
#include "hooklib/Bookmarks.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/panel/Companions.h"
#include "hooklib/panel/Groupbar.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"

#include "support/AttachedPanel_win.h"
#include "support/MouseDrag_win.h"
#include "support/Screenshot_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

namespace {

class Companions : public ::testing::Test {
protected:
    // Holds the panel, its record and its settings; the two pointers below are borrowed from it,
    // so they are valid only as long as it lives.
    AttachedPanel attached;
    TfrmA* panel = nullptr;
    TfrmPlaces* places = nullptr;

    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs with
        // the null pointers below.
        ASSERT_TRUE(attached.Ready());
        panel = attached.panel;
        places = attached.record->places;
        // One row more than there are images: row 0 stands for no image and row n for image index
        // n - 1, which the right-click test relies on.
        panel->itemMenu->ResetImageRows(panelImageCount + 1);
    }

    // The pointer goes back where no panel of a later test lies.
    void TearDown() override
    {
        PointerTo(POINT{5, 5});
        // Delivers the messages the pointer's move caused while the panel still exists.
        PumpPending();
    }

    // One group of places with the captions.
    void MakeGroup(const std::vector<std::string>& captions)
    {
        vFoldPlace& root = attached.settings->rootPlace;
        auto* group = new vFoldPlace(&root);
        group->caption = "Group";
        // The name is chosen against the siblings already in the list, so it is made before the
        // new entry joins them.
        group->name = MakeUniqueChildName("m%d", root.subPlaces);
        root.subPlaces.Add(group);
        for (const std::string& caption : captions) {
            auto* place = new vFoldPlace(group);
            place->caption = AnsiString(caption);
            place->name = MakeUniqueChildName("m%d", group->subPlaces);
            group->subPlaces.Add(place);
        }
        // The settings were changed directly, behind the panel's back; the grids show the new
        // entries after this refresh.
        RefreshPanelLists(*attached.record);
    }

    // Puts the panel at a fixed place without activating it. Tests that click into sg1 call this
    // after MakeGroup.
    void ShowPanel()
    {
        SetPanelOpen(panel, false);
        PlacePanel(panel, 0, 200, 100, 427);
        panel->ShowNoActivate();
        PumpPending();
    }

    // The expected text width, measured on the drop-down's own canvas. The grid's font is assigned
    // first so that face and size match, then the style alone is replaced by bold; the canvas is
    // left bold.
    int BoldWidth(const std::string& text)
    {
        TCanvas* canvas = places->sg->Canvas;
        canvas->Font->Assign(places->sg->Font);
        TFontStyles bold;
        bold << fsBold;
        canvas->Font->Style = bold;
        return canvas->TextWidth(AnsiString(text));
    }
};

} // namespace

TEST_F(Companions, DropDownIsAsWideAsTheLongestBoldCaptionAndAtMostFiftyRowsHigh)
{
    struct Case {
        const char* name;
        int places;
        std::string longest;
        int x, limit;
        int height; // -1: not shown
    };
    const std::string longCaption = "A caption much longer than the others";
    // A row is 18 pixels high and the frame adds 4, so sixty places give 50 * 18 + 4 = 904 pixels,
    // not 1084. With the limit at 400 and the top at 50, 350 pixels remain. A negative x asks for
    // the list to end at its absolute value. A single place gives no list at all.
    for (const Case& c : {
             Case{"sixty places", 60, longCaption, 300, 5000, 50 * 18 + 4},
             Case{"limited by the panel's bottom", 60, longCaption, 300, 400, 400 - 50},
             Case{"to the left of the bar", 3, longCaption, -300, 5000, 3 * 18 + 4},
             Case{"short captions", 2, "a", 300, 5000, 2 * 18 + 4},
             Case{"one place", 1, longCaption, 300, 5000, -1},
         }) {
        SCOPED_TRACE(c.name);
        // Drops the group of the previous case, so that the drop-down is filled from this case's
        // group.
        attached.settings->rootPlace.subPlaces.Clear();
        // The long caption comes first and counts as a place: sixty places are it and p1 to p59.
        std::vector<std::string> captions{c.longest};
        for (int i = 1; i < c.places; ++i)
            captions.push_back("p" + std::to_string(i));
        MakeGroup(captions);
        // Hidden by hand, otherwise the list left open by the previous case would spoil the check
        // that one place shows nothing.
        places->Visible = false;
        ShowPlacesList(places, c.x, 50, true, c.limit);
        PumpPending();
        if (c.height < 0) {
            EXPECT_FALSE(places->Visible);
            continue;
        }
        ASSERT_TRUE(places->Visible);
        // At least 40 pixels of text plus 20 around it, hence the lower bound of 60 for a caption
        // as short as "a".
        const int width = std::max(BoldWidth(c.longest), 40) + 20;
        EXPECT_EQ(places->Width, width);
        EXPECT_GE(places->Width, 60);
        EXPECT_EQ(places->Height, c.height);
        EXPECT_EQ(places->Top, 50);
        if (c.x < 0)
            EXPECT_EQ(places->Left + places->Width, 300) << "the right edge at the x given";
        else
            EXPECT_EQ(places->Left, c.x);
        EXPECT_EQ(places->sg->ColWidths[0], width - 3);
        // Rows beyond the visible fifty still count: the list with sixty places reports 60.
        EXPECT_EQ(PlacesRowCount(places), c.places);
    }
}

// A group without places leaves one empty row in the grid, which PlacesRowCount does not count as
// a place.
TEST_F(Companions, EmptyGroupHasOnlyTheEmptyRowAndShowsNoDropDown)
{
    MakeGroup({});
    EXPECT_TRUE(HasOnlyEmptyRow(places));
    EXPECT_EQ(PlacesRowCount(places), 0);
    ShowPlacesList(places, 300, 50, true, 5000);
    EXPECT_FALSE(places->Visible);
}

TEST_F(Companions, RightClickOnAGroupOpensTheItemMenuBesideTheCursorAndItsImageIsStored)
{
    MakeGroup({"one", "two"});
    ShowPanel();
    TVStringGrid* bar = panel->sg1;
    const TPoint onGroup = bar->ClientToScreen(TPoint{20, 9});
    PointerTo(POINT{onGroup.x, onGroup.y});
    // The position is read back instead of reused, because the menu's place is compared with where
    // the pointer really is.
    POINT cursor{};
    GetCursorPos(&cursor);
    SendMessageW(bar->Handle, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 9));
    PumpPending();
    TfrmMenu* menu = panel->itemMenu;
    ASSERT_TRUE(menu->Visible);
    EXPECT_EQ(menu->targetGrid, bar);
    EXPECT_EQ(menu->Left, cursor.x + 5);
    EXPECT_EQ(menu->Top, cursor.y + 5);
    EXPECT_TRUE(menu->cbImages->Visible);
    EXPECT_EQ(GetWindowLongPtrW(menu->Handle, GWL_EXSTYLE) & WS_EX_NOACTIVATE, LONG_PTR(WS_EX_NOACTIVATE));

    // The user picks image 3 of the list.
    HWND box = menu->cbImages->Handle;
    EXPECT_EQ(SendMessageW(box, CB_GETCOUNT, 0, 0), panelImageCount + 1);
    // CB_SETCURSEL sends no notification, so the CBN_SELCHANGE a user's choice would cause is sent
    // to the parent by hand. Row 3 must then give image index 2.
    SendMessageW(box, CB_SETCURSEL, 3, 0);
    SendMessageW(GetParent(box), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE), LPARAM(box));
    EXPECT_EQ(attached.settings->rootPlace.subPlaces.GetAt(0)->imageIndex, 2);
    // The choice has to be on disk at once; nothing in the test asks for a save.
    std::ifstream file(attached.CategoryFile("Category0"), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(saved.find("imageIndex='2'"), std::string::npos);
    if (!ScreenshotFolder().empty()) {
        RECT area{0, 150, 500, 600};
        SaveScreenshotIn(ScreenshotFolder(), "Companions.ItemMenuOfAGroup", &area);
    }

    const TPoint close = menu->sbClose->ClientToScreen(TPoint{4, 4});
    // The button has no window to click, so its point goes through screen coordinates into those
    // of pnl1, which gets the button messages.
    const TPoint inPanel = menu->pnl1->ScreenToClient(close); // the button is drawn by its panel
    SendMessageW(menu->pnl1->Handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inPanel.x, inPanel.y));
    SendMessageW(menu->pnl1->Handle, WM_LBUTTONUP, 0, MAKELPARAM(inPanel.x, inPanel.y));
    EXPECT_FALSE(menu->Visible);
}

// The item menu shows its edge on every side: its outermost pixels, midway along each side, are not
// the white of its inside.
TEST_F(Companions, TheItemMenuIsFramedOnEverySide)
{
    MakeGroup({"one", "two"});
    ShowPanel();
    TVStringGrid* bar = panel->sg1;
    SendMessageW(bar->Handle, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 9));
    PumpPending();
    TfrmMenu* menu = panel->itemMenu;
    ASSERT_TRUE(menu->Visible);
    // The pixels are read from the screen itself, so the menu must be fully painted before.
    RedrawWindow(menu->Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpPending();
    RECT r{};
    GetWindowRect(menu->Handle, &r);
    HDC screen = GetDC(nullptr);
    // The right and bottom of a window rectangle lie just outside the window, so the last pixels
    // are at right - 1 and bottom - 1.
    const struct {
        const char* side;
        int x, y;
    } edges[] = {
        {"left", r.left, (r.top + r.bottom) / 2},
        {"top", (r.left + r.right) / 2, r.top},
        {"right", r.right - 1, (r.top + r.bottom) / 2},
        {"bottom", (r.left + r.right) / 2, r.bottom - 1},
    };
    for (const auto& e : edges)
        EXPECT_NE(GetPixel(screen, e.x, e.y), RGB(255, 255, 255)) << "no edge on the " << e.side;
    ReleaseDC(nullptr, screen);
    menu->Visible = false;
}

// The drop-down has a menu separate from the panel's: the click must open that one, aimed at the
// drop-down's grid, and leave the panel's hidden.
TEST_F(Companions, RightClickOnAPlaceOfTheDropDownOpensTheDropDownsOwnItemMenu)
{
    MakeGroup({"one", "two"});
    ShowPanel();
    ShowPlacesList(places, 300, 50, true, 5000);
    ASSERT_TRUE(places->Visible);
    TVStringGrid* grid = places->sg;
    const TPoint onPlace = grid->ClientToScreen(TPoint{20, 9});
    PointerTo(POINT{onPlace.x, onPlace.y});
    SendMessageW(grid->Handle, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 9));
    PumpPending();
    TfrmMenu* menu = places->itemMenu;
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu, panel->itemMenu);
    EXPECT_TRUE(menu->Visible);
    EXPECT_EQ(menu->targetGrid, grid);
    EXPECT_FALSE(panel->itemMenu->Visible);
}

// The drop-down's menu is made on demand, then kept. It belongs to the panel and, without the
// image box, is 20 pixels lower than the panel's menu.
TEST_F(Companions, TheDropDownsMenuIsMadeWhenFirstAskedForAndHasNoImages)
{
    EXPECT_EQ(places->itemMenu, nullptr) << "a panel that never shows it does not make it";
    TfrmMenu* menu = DropDownItemMenu(places);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(places->itemMenu, menu);
    EXPECT_EQ(DropDownItemMenu(places), menu) << "made once";
    EXPECT_EQ(menu->GetOwner(), static_cast<TComponent*>(panel));
    EXPECT_EQ(menu->panel, panel);
    EXPECT_FALSE(menu->cbImages->Visible);
    EXPECT_EQ(menu->pnl1->Height, panel->itemMenu->pnl1->Height - 20);
    EXPECT_EQ(menu->Height, menu->pnl1->Height) << "the menu follows its panel";
}

TEST_F(Companions, EditNameRenamesAGroupInPlaceAndOpensThePlaceEditorForAPlace)
{
    MakeGroup({"one", "two"});
    ShowPanel();
    ShowPlacesList(places, 300, 50, true, 5000);
    // Row 1 is the second place, "two"; the place editor has to land on the same row at the end.
    places->sg->Row = 1;

    TfrmMenu* menu = panel->itemMenu;
    // The grid passed here decides what the same click handler does later: sg1 leads to renaming
    // in place, the drop-down's grid to the place editor.
    ShowItemMenu(menu, panel->sg1);
    menu->lbEdNameClick(nullptr);
    EXPECT_FALSE(menu->Visible);
    // The edit mode starts while messages are pumped, not inside the click, so the test waits up
    // to two seconds for it.
    EXPECT_TRUE(PumpUntil([&] { return bool(panel->sg1->EditorMode); }, 2000))
        << "the group is renamed in place";
    // Escape leaves the in-place editor before the second half of the test begins.
    SendMessageW(FindWindowExW(panel->sg1->Handle, nullptr, L"EDIT", nullptr), WM_KEYDOWN, VK_ESCAPE, 0);

    menu = DropDownItemMenu(places);
    ShowItemMenu(menu, places->sg);
    menu->lbEdNameClick(nullptr);
    EXPECT_FALSE(menu->Visible);
    EXPECT_TRUE(PumpUntil([&] { return bool(panel->sbShowPlaceEditor->Down); }, 2000));
    EXPECT_TRUE(panel->pnlPlaceEditor->Visible);
    EXPECT_EQ(panel->sgPlaces->Row, 1) << "the editor shows the drop-down's place";
}
