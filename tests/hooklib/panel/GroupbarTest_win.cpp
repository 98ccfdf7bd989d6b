/*
 * Drives the panel's group bar, places list and place editor as a user would, with window
 * messages, real clicks and direct calls to the handlers, then checks what became of the place
 * tree. The fixture owns an attached panel whose groups hang under one root place. A test builds
 * its groups, shows the panel closed or open, acts on a grid and compares the captions in list
 * order. Many tests also look into the saved category file, so a change has to reach the tree, the
 * grid and the disk. Tests that click or set the focus need a desktop that takes input.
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
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Appends a new place at the end of the parent's list and returns it. Without a path it serves as
// a group. No grid is refreshed here, so callers that need the panel to show it go through
// RefreshPanelLists afterwards.
vFoldPlace* AddBookmark(vFoldPlace& parent, const std::string& caption, const std::wstring& path = L"")
{
    auto* bookmark = new vFoldPlace(&parent);
    bookmark->caption = AnsiString(caption);
    bookmark->path = WideString(path.c_str());
    // Named before it is added: the unique name is sought among the siblings already in the list.
    bookmark->name = MakeUniqueChildName("m%d", parent.subPlaces);
    parent.subPlaces.Add(bookmark);
    return bookmark;
}

// Joins the captions of one level in list order, so a single comparison checks both content and
// order: two groups give "Alpha,Beta". An empty list gives an empty text, and the places inside a
// group are not looked at.
std::string Captions(FOBJLIST<vFoldPlace>& list)
{
    std::string text;
    for (auto* n = list.Head; n; n = n->Next)
        text += (text.empty() ? "" : ",") + n->Item->caption.str();
    return text;
}

// Sends rather than posts, so the control has handled the message when this returns. The
// coordinates are the control's client coordinates, and the real pointer does not move.
void SendMouse(TWinControl* control, UINT message, WPARAM keys, int x, int y)
{
    SendMessageW(control->Handle, message, keys, MAKELPARAM(x, y));
}

// An attached panel, shown closed beside its stand-in dialog, whose groups the test makes.
class GroupBar : public ::testing::Test {
protected:
    // Owns what the two pointers below refer to. The fixture is built anew for each test, so
    // nothing done to the tree carries over to the next one.
    AttachedPanel attached;
    TfrmA* panel = nullptr;
    vFoldPlace* root = nullptr;

    // A failed assertion here ends SetUp and keeps the test body from running, so the tests may
    // use panel and root without a null check. TearDown still runs then and therefore touches
    // neither.
    void SetUp() override
    {
        ASSERT_TRUE(attached.Ready());
        panel = attached.panel;
        root = &attached.settings->rootPlace;
        panel->itemMenu->ResetImageRows(panelImageCount + 1);
    }

    // Groups of the captions, each with that many places "<group>1", "<group>2", ...
    // The pointer goes back where no panel of a later test lies.
    void TearDown() override
    {
        PointerTo(POINT{5, 5});
        // Messages caused by the pointer's move are handled now, while the panel still exists.
        PumpPending();
    }

    // Adds to what the root already holds, so a test that builds its groups in a loop clears the
    // root first. {"Alpha", 2} makes the group Alpha with Alpha1 and Alpha2, both leading to the
    // same existing data folder. The panel's lists are refreshed once, after the whole tree
    // stands.
    void MakeGroups(const std::vector<std::pair<std::string, int>>& groups)
    {
        for (const auto& [caption, places] : groups) {
            vFoldPlace* group = AddBookmark(*root, caption);
            for (int i = 1; i <= places; ++i)
                AddBookmark(*group, caption + std::to_string(i), attached.data.Path().wstring());
        }
        RefreshPanelLists(*attached.record);
    }

    // Sets the open or closed state before placing the panel and shows it without activation, so
    // the activation stays where it was. Pending messages are handled before the test goes on.
    void Show(bool open)
    {
        SetPanelOpen(panel, open);
        PlacePanel(panel, 0, 200, 100, 427);
        panel->ShowNoActivate();
        PumpPending();
    }

    // The client y that lies offset pixels below the top of a row: RowY(1, 5) is one row height
    // plus 5. It counts from row 0 and takes no account of a scrolled bar, so it holds while the
    // top row is 0.
    int RowY(int row, int offset) const { return row * panel->sg1->DefaultRowHeight + offset; }

    // Reads the file afresh at each call, byte for byte. When the file cannot be opened the text
    // is empty, so a search in it finds nothing and the expectation fails instead of the read.
    std::string SavedCategory() const
    {
        std::ifstream file(attached.CategoryFile("Category0"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
};

} // namespace

// The distance is taken on each axis by itself: 4 right and 4 down together is still a click,
// though the straight line is longer than 5. The case of -5 shows that the direction does not
// matter.
TEST_F(GroupBar, PressMovedBelowFivePixelsIsAClickFromFiveADrag)
{
    struct Case {
        int dx, dy;
        bool drag;
    };
    MakeGroups({{"Alpha", 2}, {"Beta", 2}});
    Show(false);
    TVStringGrid* bar = panel->sg1;
    for (const Case& c : {Case{4, 0, false}, Case{0, 4, false}, Case{4, 4, false}, Case{5, 0, true},
                          Case{0, 5, true}, Case{-5, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        // A click leaves this set, so without the reset a drag case would see the value of the
        // click before it.
        panel->dropDownFromGroupBar = 0;
        const int x = 25, y = RowY(0, 3); // moved 5 down it stays nearer the row's top: line 0
        SendMouse(bar, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        SendMouse(bar, WM_MOUSEMOVE, MK_LBUTTON, x + c.dx, y + c.dy);
        // While a drag is on, the line position is a row index from 0 up. After the release it is
        // back at -2, which stands for no line.
        EXPECT_EQ(bar->InsertionLinePos >= 0, c.drag) << "a drag shows where the group would go";
        SendMouse(bar, WM_LBUTTONUP, 0, x + c.dx, y + c.dy);
        EXPECT_EQ(panel->dropDownFromGroupBar != 0, !c.drag) << "a click opens the group's places";
        EXPECT_EQ(bar->InsertionLinePos, -2);
        // The remembered press must be gone as well, or the next move would be measured from an
        // old point.
        EXPECT_EQ(panel->pressX, -1);
        EXPECT_EQ(Captions(root->subPlaces), "Alpha,Beta") << "a drag within its own row moves nothing";
    }
}

TEST_F(GroupBar, DraggedGroupGoesBeforeTheGroupThatStoodAtTheLine)
{
    struct Case {
        int from, line;
        const char* order;
    };
    for (const Case& c : {Case{1, 3, "A,C,B,D,E"}, Case{2, 3, "A,B,D,C,E"}, Case{3, 2, "A,B,D,C,E"},
                          Case{2, 2, "A,B,C,D,E"}, Case{0, 5, "B,C,D,E,A"}}) {
        SCOPED_TRACE(testing::Message() << c.from << " onto " << c.line);
        // MakeGroups appends, so the groups of the round before have to go first.
        root->subPlaces.Clear();
        MakeGroups({{"A", 2}, {"B", 2}, {"C", 2}, {"D", 2}, {"E", 2}});
        Show(false);
        TVStringGrid* bar = panel->sg1;
        // Just below the line's row top, or at the last row's bottom for the end.
        const int lineY = c.line < 5 ? RowY(c.line, 2) : RowY(4, 16);
        SendMouse(bar, WM_LBUTTONDOWN, MK_LBUTTON, 25, RowY(c.from, 9));
        SendMouse(bar, WM_MOUSEMOVE, MK_LBUTTON, 25, lineY);
        EXPECT_EQ(bar->InsertionLinePos, c.line);
        SendMouse(bar, WM_LBUTTONUP, 0, 25, lineY);
        EXPECT_EQ(Captions(root->subPlaces), c.order);
        // Takes the first character of the expected order, the caption that row 0 must show: "B"
        // for "B,C,D,E,A".
        EXPECT_EQ(bar->GetCell(0, 0).str(), std::string(c.order, 1)) << "the bar shows the new order";
        EXPECT_NE(SavedCategory().find("caption='A'"), std::string::npos) << "the move is saved";
    }
}

// A path dropped on the bar becomes a new group with one place in it. The group is named after the
// last part of the path without its extension, the place after the folder it leads to. The cases
// cover a folder, a file and a path that does not exist.
TEST_F(GroupBar, DroppedPathMakesAGroupWhereTheLineIsHoldingItsFolder)
{
    const std::filesystem::path reports = attached.data.Path() / "Reports";
    std::filesystem::create_directory(reports);
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before it is dropped.
    std::ofstream(reports / "plan.txt") << "x";
    const std::wstring folder = reports.wstring();
    struct Case {
        const char* name;
        std::wstring dropped;
        int line;
        int index; // of the new group
        const char* groupCaption;
        const char* placeCaption;
        std::wstring placePath;
    };
    for (const Case& c : {
             Case{"above the second group", folder, 1, 1, "Reports", "Reports", folder},
             Case{"no line", folder, -2, 2, "Reports", "Reports", folder},
             Case{"a file, line at the top", folder + L"\\plan.txt", 0, 2, "plan", "Reports", folder + L"\\"},
             Case{"nothing there", L"Z:\\nowhere\\ghost", -2, 2, "ghost", "Place ", L""},
         }) {
        SCOPED_TRACE(c.name);
        root->subPlaces.Clear();
        MakeGroups({{"First", 1}, {"Second", 1}});
        Show(false);
        // Set by hand, in place of the drag over the bar that would have moved the line there.
        panel->sg1->InsertionLinePos = c.line;
        DropFilesOnBookmarks(panel, panel->sg1, false, {WideString(c.dropped.c_str())}, POINT{25, 3});
        // Stops the test here when no group was added, since index 2 is read next.
        ASSERT_EQ(root->subPlaces.Count, 3);
        vFoldPlace* group = root->subPlaces.GetAt(c.index);
        EXPECT_EQ(group->caption.str(), c.groupCaption);
        ASSERT_EQ(group->subPlaces.Count, 1);
        EXPECT_EQ(group->subPlaces.GetAt(0)->caption.str(), c.placeCaption);
        // The expected path is copied unit by unit from wide to 16-bit characters. That loses
        // nothing on Windows, where both are 16 bits wide.
        EXPECT_EQ(group->subPlaces.GetAt(0)->path.str(),
                  std::u16string(c.placePath.begin(), c.placePath.end()));
        EXPECT_EQ(panel->sg1->Row, c.index) << "the new group is selected";
        // The grid's row and the active group are kept apart, so both are checked: they have to
        // name the same group after the drop.
        EXPECT_EQ(attached.record->owner->activeGroup, c.index);
        EXPECT_EQ(panel->sg1->InsertionLinePos, -2);
        EXPECT_NE(SavedCategory().find(std::string("caption='") + c.groupCaption + "'"), std::string::npos);
    }
}

// Two ways to drop into an existing group: onto the group under the pointer, and, with the flag
// set, into the bar's current group. In both the number of groups stays at two.
TEST_F(GroupBar, DropOntoAGroupOrInActiveGroupModeAddsThePlaceToThatGroup)
{
    const std::wstring folder = attached.data.Path().wstring();
    MakeGroups({{"First", 1}, {"Second", 1}});
    Show(false);
    // Over the second group's left margin: no new group, the folder joins it.
    panel->sg1->InsertionLinePos = -4;
    // The folder dropped is the one Second1 already leads to, so the count going from 1 to 2 also
    // shows that a second place with the same path is accepted.
    DropFilesOnBookmarks(panel, panel->sg1, false, {WideString(folder.c_str())}, POINT{5, RowY(1, 5)});
    EXPECT_EQ(Captions(root->subPlaces), "First,Second");
    EXPECT_EQ(root->subPlaces.GetAt(1)->subPlaces.Count, 2);
    // "Active group": the group bar's current group.
    panel->sg1->Row = 0;
    DropFilesOnBookmarks(panel, panel->sg1, true, {WideString(folder.c_str())}, POINT{25, RowY(0, 5)});
    EXPECT_EQ(root->subPlaces.Count, 2);
    EXPECT_EQ(root->subPlaces.GetAt(0)->subPlaces.Count, 2);
}

// The same press and release does two things, depending on how many places the group holds: a lone
// place is opened at once, two are listed in the drop-down beside the panel.
TEST_F(GroupBar, ClickOnAGroupOfOnePlaceOpensItAndOfTwoTheDropDown)
{
    MakeGroups({{"Single", 1}, {"Double", 2}});
    // A folder dialog: where a place opens is remembered.
    attached.record->dialogKind = dkBrowseFolder;
    Show(false);
    TfrmPlaces* places = attached.record->places;
    TVStringGrid* bar = panel->sg1;
    SendMouse(bar, WM_LBUTTONDOWN, MK_LBUTTON, 25, RowY(0, 9));
    SendMouse(bar, WM_LBUTTONUP, 0, 25, RowY(0, 9));
    PumpPending();
    EXPECT_FALSE(places->Visible) << "one place works as a button";
    EXPECT_EQ(panel->sgPlaces->Row, 0);
    // The remembered folder ends in a backslash, although the path of the place has none.
    EXPECT_EQ(panel->lastTargetFolder.str(), attached.data.Path().u16string() + u"\\")
        << "the place was opened";

    SendMouse(bar, WM_LBUTTONDOWN, MK_LBUTTON, 25, RowY(1, 9));
    SendMouse(bar, WM_LBUTTONUP, 0, 25, RowY(1, 9));
    PumpPending();
    // A click on a group also makes it the active one, and the drop-down then lists its two
    // places.
    EXPECT_EQ(attached.record->owner->activeGroup, 1);
    EXPECT_TRUE(places->Visible);
    EXPECT_EQ(places->sg->RowCount, 2);
    // The picture is only for looking at. Without a screenshot folder this is skipped and the
    // test's checks are the same.
    if (!ScreenshotFolder().empty()) {
        RECT area{0, 150, 400, 600};
        SaveScreenshotIn(ScreenshotFolder(), "GroupBar.DropDownBesideTheClosedPanel", &area);
    }
}

// Gives the first place values that the edit leaves alone (image, sort type, a sub place) and then
// changes its name and filter through the editor. Applying has to carry the untouched values over
// and keep the place at index 0.
TEST_F(GroupBar, ApplyChangesKeepsThePlaceWhereItStandsWithItsImageAndSubPlaces)
{
    MakeGroups({{"Work", 3}});
    vFoldPlace* first = root->subPlaces.GetAt(0)->subPlaces.GetAt(0);
    first->imageIndex = 4;
    first->sortType = 2;
    // A child of the place itself, so that losing its sub places on applying would show as a count
    // of 0.
    AddBookmark(*first, "deeper");
    // The place was changed after MakeGroups had refreshed the lists, so they are refreshed once
    // more before the editor opens.
    RefreshPanelLists(*attached.record);
    panel->sgPlaces->Row = 0;
    ShowPlaceInEditor(panel, first);
    EXPECT_EQ(AnsiString(panel->edPlaceName->Text).str(), "Work1");
    EXPECT_EQ(panel->cbListType->ItemIndex, 0) << "a place of the dialog's own view shows \"Default\"";
    panel->edPlaceName->Text = "Bob's \"files\"";
    panel->edPlaceFilter->Text = "*.txt";
    ApplyPlaceEditor(panel);

    vFoldPlace* group = root->subPlaces.GetAt(0);
    // Both kinds of quote become underscores: Bob's "files" turns into Bob_s _files_. The saved
    // file puts captions between single quotes, as the last check shows.
    EXPECT_EQ(Captions(group->subPlaces), "Bob_s _files_,Work2,Work3");
    // Fetched from the list again instead of using the earlier pointer, so the test holds whether
    // applying changes the place or puts another in its position.
    vFoldPlace* applied = group->subPlaces.GetAt(0);
    EXPECT_EQ(applied->filter.str(), "*.txt");
    EXPECT_EQ(applied->imageIndex, 4);
    EXPECT_EQ(applied->sortType, 2);
    EXPECT_EQ(applied->listType, ViewModeKeep);
    EXPECT_EQ(applied->subPlaces.Count, 1);
    EXPECT_EQ(applied->path.str(), attached.data.Path().u16string());
    EXPECT_EQ(panel->sgPlaces->Row, 0);
    EXPECT_NE(SavedCategory().find("caption='Bob_s _files_'"), std::string::npos);
}

// "Edit name" from a place's item menu in the drop-down opens the place editor for that place: it
// shows the place's own text, however often it was opened for it, whatever another place showed and
// whatever a cancelled edit left typed; Enter alone changes nothing.
TEST_F(GroupBar, ThePlaceEditorOpenedForAPlaceShowsThatPlace)
{
    MakeGroups({{"Work", 3}});
    Show(true);
    TVStringGrid* dropDown = attached.record->places->sg;
    // Selects a row of the drop-down, sends the panel the command and returns the name the editor
    // then shows. The command is sent, not posted, so the editor is filled when the text is read.
    const auto openFor = [&](int row) {
        dropDown->Row = row;
        SendMessageW(panel->Handle, UM_BOOKMARKCOMMAND, 0, 1);
        return AnsiString(panel->edPlaceName->Text).str();
    };
    // Row 1 twice in succession covers reopening for the same place, then 0 and 2 cover a change
    // of place. Row 1 must show "Work2", since the captions count from 1. Each round leaves
    // "cancelled" typed, which must not turn up in the next.
    for (const int row : {1, 1, 0, 2}) {
        SCOPED_TRACE("opened for row " + std::to_string(row));
        EXPECT_EQ(openFor(row), "Work" + std::to_string(row + 1));
        panel->edPlaceName->Text = "cancelled";
        WORD key = VK_ESCAPE;
        PlaceEditorKeyDown(panel, key);
    }
    EXPECT_EQ(openFor(1), "Work2");
    WORD key = VK_RETURN;
    PlaceEditorKeyDown(panel, key);
    // Also proves the earlier cancelled edits: had one been applied, "cancelled" would stand in
    // this list.
    EXPECT_EQ(Captions(root->subPlaces.GetAt(0)->subPlaces), "Work1,Work2,Work3");
}

// A List type chosen in the place editor applies at once to the place the editor was opened for;
// in the editor opened by "..." it belongs to the new place, and the place selected in the list is left
// as it was.
TEST_F(GroupBar, TheViewBoxesApplyAtOnceOnlyToThePlaceTheEditorWasOpenedFor)
{
    for (const bool forPlace : {true, false}) {
        SCOPED_TRACE(forPlace ? "opened for a place" : "opened by \"...\"");
        root->subPlaces.Clear();
        MakeGroups({{"Work", 2}});
        Show(true);
        vFoldPlace* selected = root->subPlaces.GetAt(0)->subPlaces.GetAt(0);
        // Kept as a number, because the place is fetched from the list again after the change and
        // compared with this.
        const int32_t listTypeBefore = selected->listType;
        if (forPlace) {
            attached.record->places->sg->Row = 0;
            SendMessageW(panel->Handle, UM_BOOKMARKCOMMAND, 0, 1);
        } else {
            panel->sgPlaces->Row = 0;
            // The handler is called directly, without a real press, so the button's state is set
            // first.
            panel->sbShowPlaceEditor->Down = true;
            panel->sbShowPlaceEditorClick(panel->sbShowPlaceEditor);
            panel->edPlaceName->Text = "newplace";
        }
        // The test picks the entry and then calls the box's change handler itself, as if the user
        // had chosen it.
        panel->cbListType->ItemIndex = 4;
        panel->cbListType->OnChange(panel->cbListType);
        selected = root->subPlaces.GetAt(0)->subPlaces.GetAt(0);
        EXPECT_EQ(Captions(root->subPlaces.GetAt(0)->subPlaces), "Work1,Work2");
        // Reads both ways: opened for a place, its list type must differ from before; opened by
        // "...", it must be the same.
        EXPECT_EQ(selected->listType != listTypeBefore, forPlace);
        // Closes the editor without applying, so the second round does not begin with the first
        // one's editor open.
        WORD key = VK_ESCAPE;
        PlaceEditorKeyDown(panel, key);
    }
}

// Enter and Escape in any box of the place editor opened by "...", the List type box's edit field
// included, and after the user clicked into that box from the name box: Enter adds the place, Escape
// closes the editor, and either gives the keys back to the dialog.
TEST_F(GroupBar, EnterAndEscapeInAnyBoxOfThePlaceEditorGiveTheKeysBackToTheDialog)
{
    MakeGroups({{"Work", 1}});
    Show(true);
    panel->pcPages->ActivePage = panel->tsPlaces;
    // Places added so far, one for each Enter. The group starts with one place, so after the two
    // rounds with Enter it holds three.
    int added = 0;
    for (const bool listType : {false, true}) {
        for (const WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
            SCOPED_TRACE(std::string(listType ? "the List type box" : "the Filter box") +
                         (key == VK_RETURN ? ", Enter" : ", Escape"));
            panel->sbShowPlaceEditor->Down = true;
            panel->sbShowPlaceEditorClick(panel->sbShowPlaceEditor);
            ASSERT_EQ(GetFocus(), HWND(panel->edPlaceName->Handle)) << "the name box did not take the keys";
            // The number changes after an Enter, so no two added places share a name: typed0 is
            // added from the Filter box, typed1 from the List type box.
            panel->edPlaceName->Text = "typed" + std::to_string(added);
            COMBOBOXINFO info{};
            // GetComboBoxInfo fails unless the size is filled in. It is needed because the combo
            // box's edit field is a window of its own, and that window, not the combo box, takes
            // the focus.
            info.cbSize = sizeof info;
            ASSERT_TRUE(GetComboBoxInfo(panel->cbListType->Handle, &info));
            const HWND box = listType ? info.hwndItem : HWND(panel->edPlaceFilter->Handle);
            RECT r{};
            GetWindowRect(box, &r);
            // A quarter in from the left, then from the right: two clicks on one box in a row are no
            // double click, which an edit box does not take the focus for.
            const POINT at{key == VK_RETURN ? (3 * r.left + r.right) / 4 : (r.left + 3 * r.right) / 4,
                           (r.top + r.bottom) / 2};
            ASSERT_TRUE(ClickOnto(box, at));
            // Real clicks arrive through the message queue, so the focus is waited for instead of
            // being read at once.
            ASSERT_TRUE(PumpUntil([&] { return GetFocus() == box; }))
                << "the click did not focus the box but " << GetFocus();
            TypeKey(key);
            const HWND dialog = attached.dialog->Handle;
            EXPECT_TRUE(PumpUntil([&] { return GetActiveWindow() == dialog; }))
                << "the keys stayed with " << GetActiveWindow() << ", the focus on " << GetFocus();
            // Enter adds the place and leaves the editor open for another, Escape hides it. The
            // activation goes back to the dialog in both cases.
            EXPECT_EQ(bool(panel->pnlPlaceEditor->Visible), key == VK_RETURN);
            if (key == VK_RETURN)
                ++added;
            EXPECT_EQ(root->subPlaces.GetAt(0)->subPlaces.Count, 1 + added);
        }
    }
    // Leaves the button up and the editor closed at the end, with the handler called by hand as
    // before.
    panel->sbShowPlaceEditor->Down = false;
    panel->sbShowPlaceEditorClick(nullptr);
}

// A group's name editor left by the user (a click on another window) gives the name as typed, as
// Enter does, also after the system took its focus while it had the keyboard (a window manager
// focuses the dialog clicked into before the click comes); the focus the system moves while the
// editor has the keyboard leaves it open.
TEST_F(GroupBar, AGroupNameEditorLeftByAClickGivesTheNameAndStaysWhenTheSystemTakesTheFocus)
{
    ShownForm other(650, 300, 200, 120); // another window the user may click
    MakeGroups({{"Alpha", 1}, {"Beta", 1}});
    Show(false);
    TVStringGrid* bar = panel->sg1;
    // The row and the active group are both set to Beta, so the renaming starts from a state where
    // the two agree.
    bar->Row = 1;
    attached.record->owner->activeGroup = 1;
    StartRenaming(panel, bar);
    // The name editor is a child window of the grid, found by its class. Its text is then set
    // directly, which does not yet give it to the group.
    HWND editor = FindWindowExW(bar->Handle, nullptr, L"EDIT", nullptr);
    ASSERT_NE(editor, nullptr);
    SetWindowTextW(editor, L"Gamma");
    ASSERT_EQ(GetFocus(), editor);

    // Moves the focus without a click, as the system does. The editor has to stay open and the
    // group has to keep its old name for now.
    SetFocus(panel->Handle);
    EXPECT_TRUE(bar->EditorMode) << "the focus the system moved closed the editor";
    EXPECT_EQ(root->subPlaces.GetAt(1)->caption.str(), "Beta");

    SetFocus(editor);
    ASSERT_EQ(GetFocus(), editor);
    const RECT r = [&] {
        RECT w{};
        GetWindowRect(other.Handle, &w);
        return w;
    }();
    ASSERT_TRUE(ClickOnto(other.Handle, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    EXPECT_TRUE(PumpUntil([&] { return !bar->EditorMode; })) << "the editor stayed after a click elsewhere";
    EXPECT_EQ(root->subPlaces.GetAt(1)->caption.str(), "Gamma");
    EXPECT_NE(SavedCategory().find("caption='Gamma'"), std::string::npos);

    // The system took the focus first, then the user clicked elsewhere.
    StartRenaming(panel, bar);
    // Looked up again, since the editor of the second renaming need not be the same window.
    editor = FindWindowExW(bar->Handle, nullptr, L"EDIT", nullptr);
    ASSERT_NE(editor, nullptr);
    SetWindowTextW(editor, L"Delta");
    SetFocus(panel->Handle);
    // Handles what the focus change left in the queue, so an editor that closes with a delay would
    // be noticed by the next check.
    PumpPending();
    ASSERT_TRUE(bar->EditorMode);
    ASSERT_TRUE(ClickOnto(other.Handle, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    EXPECT_TRUE(PumpUntil([&] { return !bar->EditorMode; }))
        << "the editor stayed after a click elsewhere that followed the system's focus move";
    EXPECT_EQ(root->subPlaces.GetAt(1)->caption.str(), "Delta");
}

// Quotes typed into a name become underscores, and an empty text is replaced by a number, "3" in
// this set-up. The rounds build on each other: the second renames the group that the first left as
// O_Brien_s.
TEST_F(GroupBar, RenamingInPlaceCleansTheTextAndNamesAnEmptyOneByNumber)
{
    struct Case {
        const wchar_t* typed;
        const char* caption;
    };
    MakeGroups({{"Alpha", 1}, {"Beta", 1}});
    Show(false);
    TVStringGrid* bar = panel->sg1;
    for (const Case& c : {Case{L"O'Brien's", "O_Brien_s"}, Case{L"", "3"}, Case{L"Say \"hi\"", "Say _hi_"}}) {
        SCOPED_TRACE(testing::Message() << c.caption);
        bar->Row = 1;
        attached.record->owner->activeGroup = 1;
        StartRenaming(panel, bar);
        ASSERT_TRUE(bar->EditorMode);
        EXPECT_EQ(panel->editOriginalText, bar->GetCell(0, 1));
        HWND editor = FindWindowExW(bar->Handle, nullptr, L"EDIT", nullptr);
        ASSERT_NE(editor, nullptr);
        SetWindowTextW(editor, c.typed);
        // Sent straight to the editor, so the renaming is over when the call returns and can be
        // checked without pumping messages.
        SendMessageW(editor, WM_KEYDOWN, VK_RETURN, 0);
        EXPECT_FALSE(bar->EditorMode);
        EXPECT_EQ(root->subPlaces.GetAt(1)->caption.str(), c.caption);
        EXPECT_EQ(bar->GetCell(0, 1).str(), c.caption);
        // The other group must keep its name, which shows that the text went to the renamed row
        // alone.
        EXPECT_EQ(root->subPlaces.GetAt(0)->caption.str(), "Alpha");
        EXPECT_NE(SavedCategory().find(std::string("caption='") + c.caption + "'"), std::string::npos);
    }
    // Escape keeps the name.
    StartRenaming(panel, bar);
    HWND editor = FindWindowExW(bar->Handle, nullptr, L"EDIT", nullptr);
    SetWindowTextW(editor, L"dropped");
    SendMessageW(editor, WM_KEYDOWN, VK_ESCAPE, 0);
    // The caption is still the one from the last round above, not "dropped".
    EXPECT_EQ(root->subPlaces.GetAt(1)->caption.str(), "Say _hi_");
}

TEST_F(GroupBar, CreateGroupAppendsANumberedGroupWithTheFirstImage)
{
    MakeGroups({{"Alpha", 0}, {"Beta", 0}});
    CreateGroup(panel);
    // With two groups present the new one is called "Group 2", not "Group 3".
    EXPECT_EQ(Captions(root->subPlaces), "Alpha,Beta,Group 2"); // counted before it is added
    EXPECT_EQ(root->subPlaces.GetAt(2)->imageIndex, 0);
    EXPECT_EQ(panel->sg1->Row, 2);
    EXPECT_EQ(attached.record->owner->activeGroup, 2);
    // The name is the place's internal one, apart from its caption, and must differ from that of a
    // sibling.
    EXPECT_NE(root->subPlaces.GetAt(2)->name.str(), root->subPlaces.GetAt(0)->name.str());
}

// One command serves both lists, the groups and the places of a group. At an end of the list, the
// first moved up or the last moved down, the order and the row stay as they are.
TEST_F(GroupBar, MoveCommandsSwapWithTheNeighbourAndTheRowFollows)
{
    struct Case {
        bool places; // the places list, else the group bar
        int row;
        bool up;
        const char* order;
        int rowAfter;
    };
    for (const Case& c : {Case{false, 0, false, "B,A,C", 1}, Case{false, 2, true, "A,C,B", 1},
                          Case{false, 0, true, "A,B,C", 0}, Case{true, 1, false, "A1,A3,A2", 2},
                          Case{true, 2, false, "A1,A2,A3", 2}}) {
        SCOPED_TRACE(c.order);
        root->subPlaces.Clear();
        MakeGroups({{"A", 3}, {"B", 0}, {"C", 0}});
        TVStringGrid* grid = c.places ? panel->sgPlaces : panel->sg1;
        grid->Row = c.row;
        // The menu's popup component tells the command which of the two grids it was opened on.
        panel->popmOnObjects->PopupComponent = grid;
        MoveItemCommand(panel, c.up);
        EXPECT_EQ(Captions(c.places ? root->subPlaces.GetAt(0)->subPlaces : root->subPlaces), c.order);
        EXPECT_EQ(grid->Row, c.rowAfter);
    }
}

// Scrolls twenty groups by wheel and by button, past both ends. The top row has to stop at the
// limits, and the saved top row in the settings has to follow the bar.
TEST_F(GroupBar, WheelAndScrollButtonsMoveTheTopRowWithinTheGroups)
{
    std::vector<std::pair<std::string, int>> groups;
    for (int i = 0; i < 20; ++i)
        groups.push_back({"G" + std::to_string(i), 1});
    MakeGroups(groups);
    Show(false);
    TVStringGrid* bar = panel->sg1;
    // The last possible top row with the space the bar has now. Once the up strip appears the bar
    // shows fewer rows and the limit can grow, so it is worked out again after scrolling.
    const int lastTop = bar->RowCount - bar->VisibleRowCount;
    ASSERT_GT(lastTop, 0) << "not all groups fit beside the dialog";
    // In screen coordinates, which is what a wheel message carries, unlike the button and move
    // messages above.
    const TPoint over = bar->ClientToScreen(TPoint{20, 20});
    PointerTo(POINT{over.x, over.y}); // the bar takes the wheel only under the pointer
    // The delta goes into the high word. A negative one turns the wheel towards the user and moves
    // the rows on, one row a notch in this test.
    auto wheel = [&](int delta) {
        SendMessageW(bar->Handle, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(over.x, over.y));
    };
    wheel(-WHEEL_DELTA);
    EXPECT_EQ(bar->TopRow, 1);
    EXPECT_EQ(attached.settings->groupBarTopRow, 1);
    EXPECT_TRUE(panel->pnlT->Visible) << "scrolled down, the up strip shows";
    // The up strip moved the bar down under the pointer.
    const TPoint client = bar->ScreenToClient(over);
    // The point is converted again after the bar moved, so the row found is the one that now lies
    // under the resting pointer.
    int col = -1, row = -1;
    bar->MouseToCell(client.x, client.y, col, row);
    EXPECT_EQ(bar->hoverRow, row) << "the row now under the pointer";
    // Three clicks more than the first limit, so the button is also pressed when there may be
    // nothing left to scroll.
    for (int i = 0; i < lastTop + 3; ++i)
        panel->sbCDn->OnClick(panel->sbCDn);
    EXPECT_EQ(bar->TopRow, bar->RowCount - bar->VisibleRowCount) << "never past the last group";
    EXPECT_GE(bar->TopRow, lastTop);
    // The three extra notches also cover a top row that went beyond the first limit when the up
    // strip took space.
    for (int i = 0; i < lastTop + 3; ++i)
        wheel(WHEEL_DELTA);
    EXPECT_EQ(bar->TopRow, 0);
    panel->sbCTop->OnClick(panel->sbCTop);
    EXPECT_EQ(bar->TopRow, 0);
    EXPECT_EQ(attached.settings->groupBarTopRow, 0);
}
