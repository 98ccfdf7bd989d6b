#include "hooklib/Panelgeometry.h"

#include "hooklib/Foldvalues.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int32_t maxInt = std::numeric_limits<int32_t>::max();
constexpr int32_t minInt = std::numeric_limits<int32_t>::min();

TEST(PanelGeometry, PanelWidthIsTheOpenWidthOrTheSideBarWithItsEdges)
{
    struct Case {
        PanelMeasures panel;
        int32_t width;
    } cases[] = {
        {{false, 210, 25, 2, 2}, 30}, // the designed closed panel
        {{true, 210, 25, 2, 2}, 210}, // a new open panel
        {{true, 95, 25, 2, 2}, 95},   // after the sizer
        {{false, 400, 31, 3, 0}, 35}, // closed: the open width plays no part, a hidden edge still counts
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPanelWidth(c.panel), c.width) << c.panel.open << " " << c.panel.sideBarWidth;
}

TEST(PanelGeometry, PanelAndStripAreDockedToTheDialog)
{
    const vWindowRect dialog{100, 50, 600, 450}; // 500 x 400
    EXPECT_EQ(PanelRectForDialog(dialog, 210), (vWindowRect{600, 50, 810, 450}));
    // The strip of a 500-pixel dialog with an open 210-pixel panel: 710 wide from the dialog's left.
    EXPECT_EQ(InfoStripRectForDialog(dialog, 210, 66), (vWindowRect{100, 450, 810, 516}));
    EXPECT_EQ(InfoStripRectForDialog(dialog, 30, 66), (vWindowRect{100, 450, 630, 516}));
    // A dialog on a monitor left of and above the primary one.
    const vWindowRect away{-1700, -900, -1200, -500};
    EXPECT_EQ(PanelRectForDialog(away, 30), (vWindowRect{-1200, -900, -1170, -500}));
    EXPECT_EQ(InfoStripRectForDialog(away, 30, 55), (vWindowRect{-1700, -500, -1170, -445}));
}

TEST(PanelGeometry, DraggedStripCarriesTheDialogOnItsTop)
{
    const vWindowRect dialog{100, 50, 600, 450};
    const vWindowRect strip = InfoStripRectForDialog(dialog, 210, 66);
    // Undocking and docking again gives the dialog back.
    EXPECT_EQ(DialogRectOnInfoStrip(strip, 400, 210), dialog);
    // Dragged 70 right and 300 up: the dialog's bottom edge touches the strip's top edge.
    const vWindowRect moved{170, 150, 880, 216};
    const vWindowRect onStrip = DialogRectOnInfoStrip(moved, 400, 210);
    EXPECT_EQ(onStrip, (vWindowRect{170, -250, 670, 150}));
    EXPECT_EQ(onStrip.bottom, moved.top);
}

TEST(PanelGeometry, ExtremeCoordinatesStopAtTheBoundsInsteadOfWrapping)
{
    EXPECT_EQ(PanelRectForDialog({0, 0, maxInt - 10, 100}, 210).right, maxInt);
    EXPECT_EQ(InfoStripRectForDialog({minInt, 0, maxInt, 100}, 210, 66).right, maxInt);
    EXPECT_EQ(DialogRectOnInfoStrip({0, minInt + 5, 100, 0}, 400, 30).top, minInt);
}

TEST(PanelGeometry, SizerWidensTheOpenPanelOrTheDialogOfAClosedOne)
{
    struct Case {
        bool open;
        int32_t cursorX;
        vPanelSizer::Step::What what;
        int32_t width;
    } cases[] = {
        {true, 1050, vPanelSizer::Step::panelWidth, 260},   // 50 to the right
        {true, 940, vPanelSizer::Step::panelWidth, 150},    // 60 to the left
        {true, 880, vPanelSizer::Step::panelWidth, 90},     // exactly the least width
        {true, 700, vPanelSizer::Step::panelWidth, 90},     // never narrower
        {false, 1080, vPanelSizer::Step::dialogWidth, 580}, // the closed panel widens its dialog by the way
        {false, 900, vPanelSizer::Step::dialogWidth, 400},
    };
    for (const Case& c : cases) {
        vPanelSizer sizer;
        sizer.Press(1000, 300, 210, 427, 500);
        const vPanelSizer::Step step = sizer.Move(c.cursorX, c.open);
        EXPECT_EQ(step.what, c.what) << c.open << " " << c.cursorX;
        EXPECT_EQ(step.width, c.width) << c.open << " " << c.cursorX;
    }
}

// The sizer stops at the room the dialog can give: a dialog of 565 px at the least on a 1280-px
// monitor leaves the open panel 715 px, however far the sizer is dragged.
TEST(PanelGeometry, TheSizerNeverWidensThePanelPastTheRoomItsDialogCanGive)
{
    const vWindowRect work{0, 0, 1280, 1024};
    struct Case {
        const char* what;
        int32_t dialogWidth, smallest;
        bool sizable;
        int32_t largest;
    } cases[] = {
        {"sizable", 700, 565, true, 715},
        {"fixed keeps its width", 700, 565, false, 580},
        {"smallest above its width", 500, 565, true, 780},
        {"no room at all", 1280, 1280, true, panelMinOpenWidth},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LargestOpenPanelWidth(work, c.dialogWidth, c.smallest, c.sizable), c.largest) << c.what;

    vPanelSizer sizer;
    sizer.Press(1000, 300, 210, 427, 700, 715);
    EXPECT_EQ(sizer.Move(1700, true).width, 715);
    EXPECT_EQ(sizer.Move(1300, true).width, 510);
    EXPECT_EQ(sizer.Move(100, true).width, panelMinOpenWidth);
    // A room below the least width keeps the least width.
    sizer.Press(1000, 300, 210, 427, 700, 40);
    EXPECT_EQ(sizer.Move(1700, true).width, panelMinOpenWidth);
}

TEST(PanelGeometry, SizingLastsFromThePressToTheReleaseWhereverThePressWas)
{
    vPanelSizer sizer;
    EXPECT_EQ(sizer.Move(500, true).what, vPanelSizer::Step::nothing);
    // The top row of the screen and a monitor above the primary one (Y -1 is not "idle").
    for (int32_t y : {0, -1, -600}) {
        sizer.Press(400, y, 210, 427, 500);
        EXPECT_TRUE(sizer.Sizing()) << y;
        EXPECT_EQ(sizer.StartY(), y);
        EXPECT_EQ(sizer.Move(420, true).width, 230) << y;
        sizer.Release();
        EXPECT_FALSE(sizer.Sizing());
        EXPECT_EQ(sizer.Move(420, true).what, vPanelSizer::Step::nothing);
    }
    sizer.Press(minInt, 0, maxInt, 427, maxInt);
    EXPECT_EQ(sizer.Move(maxInt, true).width, maxInt);
    EXPECT_EQ(sizer.Move(maxInt, false).width, maxInt);
}

TEST(PanelGeometry, ClosedPanelRegionIsTheSideStripGroupBarAndCategoryStrip)
{
    const vWindowRect groupBar{0, 84, 120, 323};
    const vWindowRect category{0, 66, 71, 85};
    const PanelRegion closed = GetPanelRegion(false, 29, 427, groupBar, category);
    EXPECT_FALSE(closed.wholeWindow);
    EXPECT_EQ(closed.parts[0], (vWindowRect{0, 0, 29, 427}));
    EXPECT_EQ(closed.parts[1], groupBar);
    EXPECT_EQ(closed.parts[2], category);
    EXPECT_TRUE(GetPanelRegion(true, 29, 427, groupBar, category).wholeWindow);
}

// The designed side bar: the group bar frame at 84, menu button 23 high, strips 11 high.
SideBarInput SideBar(int32_t rowCount, int32_t sideBarHeight, int32_t topRow = 0, bool downVisible = false)
{
    SideBarInput in;
    in.rowCount = rowCount;
    in.sideBarHeight = sideBarHeight;
    in.groupBarTop = 84;
    in.topRow = topRow;
    in.downStripVisible = downVisible;
    return in;
}

TEST(PanelGeometry, GroupBarShowsAllGroupsWhenThereIsRoom)
{
    // room = 423 - 60 - 23 - 8 - 84 = 248; 5 rows want 92.
    const SideBarLayout layout = LayoutSideBar(SideBar(5, 423, 2, true));
    EXPECT_EQ(layout.groupBarHeight, 92);
    EXPECT_FALSE(layout.upStripVisible);
    EXPECT_FALSE(layout.downStripVisible);
    EXPECT_TRUE(layout.setTopRow);
    EXPECT_EQ(layout.topRow, 0); // a group bar scrolled down while everything fits goes back to the top
    EXPECT_EQ(layout.menuButtonTop, 84 + 92 + 2);
}

TEST(PanelGeometry, GroupBarShrinksToWholeRowsOnAShortDialog)
{
    struct Case {
        int32_t topRow;
        bool downVisible;
        int32_t height; // room 248 less the strips shown, whole rows of 18, + 2
        bool upVisible;
    } cases[] = {
        {0, false, 236, false}, // 248: 13 rows (234) + 2
        {0, true, 247, false},  // 237: 13 rows, the down strip 11 below them
        {3, true, 240, true},   // 226: 12 rows, both strips
    };
    for (const Case& c : cases) {
        const SideBarLayout layout = LayoutSideBar(SideBar(20, 423, c.topRow, c.downVisible));
        EXPECT_EQ(layout.groupBarHeight, c.height) << c.topRow << c.downVisible;
        const int32_t strips = (c.topRow != 0 ? 11 : 0) + (c.downVisible ? 11 : 0);
        EXPECT_EQ((layout.groupBarHeight - 2 - strips) % groupBarRowHeight, 0);
        EXPECT_EQ(layout.upStripVisible, c.upVisible);
        EXPECT_TRUE(layout.downStripVisible);
        EXPECT_FALSE(layout.setTopRow);
        EXPECT_EQ(layout.menuButtonTop, 84 + c.height + 2);
    }
}

TEST(PanelGeometry, GroupBarOfATinySideBarOrWithoutGroups)
{
    // No room at all: the frame gets no height rather than a negative one, and shows its strips.
    const SideBarLayout tiny = LayoutSideBar(SideBar(3, 100));
    EXPECT_EQ(tiny.groupBarHeight, 0);
    EXPECT_TRUE(tiny.downStripVisible);
    EXPECT_EQ(tiny.menuButtonTop, 86);
    // No groups: two pixels of frame, nothing to scroll.
    const SideBarLayout none = LayoutSideBar(SideBar(0, 423));
    EXPECT_EQ(none.groupBarHeight, 2);
    EXPECT_FALSE(none.downStripVisible);
    EXPECT_EQ(none.topRow, 0);
}

// Beside a closed panel at the dialog's left the bar stays narrow: wide, it would stick out over the
// dialog or stand the side bar away from it.
TEST(PanelGeometry, GroupBarIsWideBesideAClosedPanelAtTheRightAndOnTheSettingsPage)
{
    struct Case {
        bool open, settings, onLeft;
        GroupBarWidths widths;
    } cases[] = {
        {false, false, false, {140, 71}}, {false, true, false, {140, 71}}, {true, false, false, {34, 34}},
        {true, true, false, {140, 71}},   {false, false, true, {34, 34}},  {false, true, true, {34, 34}},
        {true, false, true, {34, 34}},    {true, true, true, {140, 71}},
    };
    for (const Case& c : cases) {
        const GroupBarWidths w = ShownGroupBarWidths(c.open, c.settings, 140, 71, c.onLeft);
        EXPECT_EQ(w.groupBar, c.widths.groupBar) << c.open << c.settings << c.onLeft;
        EXPECT_EQ(w.categoryStrip, c.widths.categoryStrip) << c.open << c.settings << c.onLeft;
    }
}

// The strip under a dialog near the monitor's bottom would run off it: the dialog moves up (a sizable
// one that is too tall also gets shorter), never above the monitor's top.
TEST(PanelGeometry, TheDialogMakesRoomForTheStripBelowIt)
{
    const vWindowRect work{0, 0, 1024, 738};
    struct Case {
        const char* what;
        vWindowRect dialog;
        int32_t strip;
        bool sizable;
        vWindowRect expected;
    } cases[] = {
        {"room below", {100, 50, 600, 450}, 66, true, {100, 50, 600, 450}},
        {"just fits", {100, 272, 600, 672}, 66, true, {100, 272, 600, 672}},
        {"near the bottom", {100, 300, 600, 700}, 66, true, {100, 272, 600, 672}},
        {"off the bottom", {100, 500, 600, 900}, 66, false, {100, 272, 600, 672}},
        {"no strip", {100, 500, 600, 900}, 0, true, {100, 500, 600, 900}},
        {"too tall, sizable", {100, 20, 600, 738}, 66, true, {100, 0, 600, 672}},
        {"too tall, fixed", {100, 20, 600, 738}, 66, false, {100, 0, 600, 718}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DialogAboveInfoStrip(c.dialog, c.strip, work, c.sizable), c.expected) << c.what;
    // Never shortened below the height it lets itself be made: the strip goes past the bottom.
    EXPECT_EQ(DialogAboveInfoStrip({100, 20, 600, 738}, 66, work, true, 700),
              (vWindowRect{100, 0, 600, 700}));
    EXPECT_EQ(DialogAboveInfoStrip({100, 20, 600, 738}, 66, work, true, 600),
              (vWindowRect{100, 0, 600, 672}));
    EXPECT_EQ(DialogAboveInfoStrip({0, 900, 500, 1200}, 66, {0, 800, 1024, 1500}, true),
              (vWindowRect{0, 900, 500, 1200}));
}

void AddGroup(vFoldPlace& root, const char* caption, int32_t places, int32_t imageIndex)
{
    auto* group = new vFoldPlace(&root);
    group->caption = caption;
    group->imageIndex = imageIndex;
    for (int32_t i = 0; i < places; ++i)
        group->subPlaces.Add(new vFoldPlace(group));
    root.subPlaces.Add(group);
}

// Every character 5 pixels wide, 7 in bold.
int32_t Measure(const AnsiString& caption, bool bold)
{
    return caption.Length() * (bold ? 7 : 5);
}

TEST(PanelGeometry, GroupBarWidthIsTheWidestGroupAtLeast34)
{
    vFoldPlace root;
    EXPECT_EQ(MeasureGroupBarWidth(root, Measure), 34);
    AddGroup(root, "abc", 1, -1); // 15 + 6
    EXPECT_EQ(MeasureGroupBarWidth(root, Measure), 34);
    AddGroup(root, "Projects", 3, 4); // three places: bold 56, + 16 for the image, + 6
    EXPECT_EQ(MeasureGroupBarWidth(root, Measure), 78);
    AddGroup(root, "Downloads!", 1, -1); // regular 50 + 6
    EXPECT_EQ(MeasureGroupBarWidth(root, Measure), 78);
    AddGroup(root, "Documents", 2, 0); // two places are bold too; image index 0 is an image: 63 + 16 + 6
    EXPECT_EQ(MeasureGroupBarWidth(root, Measure), 85);
}

// A bar row at every width from none to wide: both controls inside the bar, the right one flush
// with the margin, the designed sizes kept where there is room, the room shared where there is not.
TEST(PanelGeometry, BarRowsKeepTheirControlsInsideTheBar)
{
    struct Case {
        BarRowInput input;
        BarSpan stretch, right;
    };
    const Case cases[] = {
        {{166, 3, 41, 3, 3, 40}, {3, 116}, {122, 41}},  // the find bar of a panel as it opens
        {{50, 3, 41, 3, 3, 40}, {3, 21}, {27, 20}},     // too narrow for both: they share the room
        {{190, 64, 76, 6, 4, 40}, {64, 40}, {110, 76}}, // the place editor's cursor row as designed
        {{190, 44, 0, 0, 4, 0}, {44, 142}, {186, 0}},   // an edit alone stretches to the margin
        {{30, 44, 19, 1, 4, 40}, {30, 0}, {30, 0}},     // a bar narrower than the label's room
        {{0, 3, 41, 3, 3, 40}, {0, 0}, {0, 0}},         // a bar not laid out yet
        {{-5, 3, 41, 3, 3, 40}, {0, 0}, {0, 0}},        // a width below none is none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.barWidth);
        const BarRow row = LayoutBarRow(c.input);
        EXPECT_EQ(row.stretch, c.stretch);
        EXPECT_EQ(row.right, c.right);
    }
    for (int32_t width = 0; width <= 600; ++width) {
        const BarRow row = LayoutBarRow({width, 3, 41, 3, 3, 40});
        ASSERT_GE(row.stretch.width, 0) << width;
        ASSERT_GE(row.right.width, 0) << width;
        ASSERT_LE(row.stretch.Right(), row.right.left) << width;
        ASSERT_LE(row.right.Right(), width) << width;
    }
}

TEST(PanelGeometry, TwoButtonsShareTheBar)
{
    EXPECT_EQ(LayoutButtonPair(190, 4, 6).stretch, (BarSpan{4, 88}));
    EXPECT_EQ(LayoutButtonPair(190, 4, 6).right, (BarSpan{98, 88}));
    for (int32_t width : {0, 5, 13, 50}) {
        const BarRow pair = LayoutButtonPair(width, 4, 6);
        EXPECT_GE(pair.stretch.width, 0) << width;
        EXPECT_LE(pair.stretch.Right(), pair.right.left) << width;
        EXPECT_LE(pair.right.Right(), width) << width;
    }
}

// Wherever the dialog stands, the panel beside it never overlaps it: it keeps to the dialog's right
// edge where it fits on the monitor, takes the left edge where only that side has room, else the
// dialog moves or narrows to make room; only a dialog that can neither move nor be sized keeps the
// whole monitor, its panel past it.
TEST(PanelGeometry, ThePanelStandsBesideItsDialogAndNeverOverIt)
{
    struct Case {
        const char* what;
        vWindowRect dialog;
        int32_t windowWidth;
        bool sizable;
        vWindowRect panel;     // expected
        vWindowRect dialogNow; // expected: where the dialog has to be
        bool panelOnLeft;
        bool movable = true;  // false: its window manager kept it in place when asked to make room
        int32_t smallest = 0; // the narrowest the dialog lets itself be made
    };
    const vWindowRect work{0, 0, 1024, 738};
    const Case primary[] = {
        {"room", {100, 50, 600, 450}, 210, true, {600, 50, 810, 450}, {100, 50, 600, 450}, false},
        {"just fits", {300, 50, 814, 450}, 210, true, {814, 50, 1024, 450}, {300, 50, 814, 450}, false},
        {"right edge", {500, 50, 1024, 450}, 210, true, {290, 50, 500, 450}, {500, 50, 1024, 450}, true},
        {"past edge", {700, 50, 1200, 450}, 30, true, {670, 50, 700, 450}, {700, 50, 1200, 450}, true},
        {"left edge", {0, 50, 500, 450}, 210, true, {500, 50, 710, 450}, {0, 50, 500, 450}, false},
        {"wide, R short", {30, 10, 830, 700}, 210, false, {814, 10, 1024, 700}, {14, 10, 814, 700}, false},
        {"wide, L short", {190, 10, 990, 700}, 210, true, {0, 10, 210, 700}, {210, 10, 1010, 700}, true},
        {"monitor-wide", {0, 0, 1024, 738}, 30, true, {994, 0, 1024, 738}, {0, 0, 994, 738}, false},
        {"wider, off its left", {-40, 5, 1100, 600}, 210, true, {814, 5, 1024, 600}, {0, 5, 814, 600}, false},
        {"monitor-wide, fixed", {0, 0, 1024, 738}, 30, false, {1024, 0, 1054, 738}, {0, 0, 1024, 738}, false},
        // Kept in place by its window manager: a side with room, else past its right edge.
        {"kept, room at the left",
         {500, 50, 1024, 450},
         210,
         true,
         {290, 50, 500, 450},
         {500, 50, 1024, 450},
         true,
         false},
        {"kept, side bar at the left",
         {100, 50, 1000, 450},
         30,
         true,
         {70, 50, 100, 450},
         {100, 50, 1000, 450},
         true,
         false},
        {"kept, no room",
         {0, 0, 1024, 738},
         210,
         true,
         {1024, 0, 1234, 738},
         {0, 0, 1024, 738},
         false,
         false},
        // Never asked below its smallest width: narrowed to it when that leaves the panel room, else
        // kept as a fixed one.
        {"wide, smallest fits",
         {-40, 5, 1100, 600},
         210,
         true,
         {814, 5, 1024, 600},
         {0, 5, 814, 600},
         false,
         true,
         814},
        {"wide, smallest too wide",
         {-40, 5, 1100, 600},
         210,
         true,
         {1100, 5, 1310, 600},
         {-40, 5, 1100, 600},
         false,
         true,
         815},
    };
    // A monitor right of the primary one, higher up.
    const vWindowRect second{1024, -200, 2944, 880};
    const Case secondary[] = {
        {"right edge", {2400, 0, 2944, 500}, 210, true, {2190, 0, 2400, 500}, {2400, 0, 2944, 500}, true},
        {"left", {1024, -200, 1524, 300}, 210, true, {1524, -200, 1734, 300}, {1024, -200, 1524, 300}, false},
        {"wide", {1024, -200, 2944, 880}, 210, true, {2734, -200, 2944, 880}, {1024, -200, 2734, 880}, false},
    };
    const auto check = [](const Case& c, const vWindowRect& workArea) {
        const PanelPlacement p =
            PlacePanelBesideDialog(c.dialog, c.windowWidth, workArea, c.sizable, c.movable, c.smallest);
        EXPECT_EQ(p.panel, c.panel) << c.what;
        EXPECT_EQ(p.dialog, c.dialogNow) << c.what;
        EXPECT_EQ(p.panelOnLeft, c.panelOnLeft) << c.what;
        // Side by side, never one over the other.
        EXPECT_TRUE(p.panel.right <= p.dialog.left || p.panel.left >= p.dialog.right) << c.what;
        EXPECT_EQ(p.panel.Width(), c.windowWidth) << c.what;
    };
    for (const Case& c : primary)
        check(c, work);
    for (const Case& c : secondary)
        check(c, second);
}

// The strip spans the dialog and the panel's seen part on whichever side the panel stands, and a
// dragged strip carries the dialog back to where the panel leaves it room.
TEST(PanelGeometry, TheStripSpansThePanelOnEitherSide)
{
    const vWindowRect work{0, 0, 1024, 738};
    const PanelPlacement onRight = PlacePanelBesideDialog({100, 50, 600, 450}, 210, work, true);
    EXPECT_EQ(InfoStripRectBeside(onRight, 210, 66), (vWindowRect{100, 450, 810, 516}));
    const PanelPlacement onLeft = PlacePanelBesideDialog({500, 50, 1024, 450}, 210, work, true);
    const vWindowRect strip = InfoStripRectBeside(onLeft, 210, 66);
    EXPECT_EQ(strip, (vWindowRect{290, 450, 1024, 516}));
    EXPECT_EQ(DialogRectOnInfoStrip(strip, 400, 210, true), onLeft.dialog);
    // A closed panel's window reaches past its side strip: the strip starts at the window's left.
    const PanelPlacement closed = PlacePanelBesideDialog({600, 50, 1024, 450}, 120, work, true);
    EXPECT_EQ(InfoStripRectBeside(closed, 30, 66), (vWindowRect{480, 450, 1024, 516}));
}

// A caption that does not fit its room is cut with "..." to the longest start that fits; one that
// fits stays whole; a room too narrow even for "..." shows nothing.
TEST(PanelGeometry, ACaptionTooWideForItsRoomEndsWithAnEllipsis)
{
    // 5 pixels a character, 2 for a dot.
    const TextMeasure measure = [](const AnsiString& text) {
        int32_t width = 0;
        for (char c : text.str())
            width += c == '.' ? 2 : 5;
        return width;
    };
    const AnsiString caption = "Bookmarks: Customer projects 2026:";
    struct Case {
        int32_t width;
        const char* shown;
    } cases[] = {
        {1000, "Bookmarks: Customer projects 2026:"},
        {measure(caption), "Bookmarks: Customer projects 2026:"},
        {measure(caption) - 1, "Bookmarks: Customer projects 202..."},
        {56, "Bookmarks:..."},
        {55, "Bookmarks..."},
        {6, "..."},
        {5, ""},
        {-3, ""},
    };
    for (const Case& c : cases) {
        const AnsiString shown = EllipsizedToWidth(caption, c.width, measure);
        EXPECT_EQ(shown.str(), c.shown) << c.width;
        if (!shown.IsEmpty()) {
            EXPECT_LE(measure(shown), c.width) << c.width;
        }
    }
    EXPECT_EQ(EllipsizedToWidth("", 0, measure).str(), "");
}

} // namespace
