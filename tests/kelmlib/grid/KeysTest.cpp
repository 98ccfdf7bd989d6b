// The sheet's key handling: key scripts that move the current cell and the selection (hidden rows,
// pages, Tab, Ctrl+Up and Ctrl+Down), what is reported to the host and when, the clipboard keys, and
// the keys that go to an open in-place editor or open one.
#include "kelmlib/edit/Veditengine.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Clipboard.h"
#include "support/HeldClipboard.h"
#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using testsupport::RecordingInformer;

// Decimal codes as KeyDown and KeyUp take them. The expected report strings repeat these values,
// so "6/39" is a key-down report for kRight.
constexpr uint16_t kTab = 9, kEnter = 13, kShift = 16, kCtrl = 17, kEsc = 27, kPageUp = 33, kPageDown = 34,
                   kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kInsert = 45,
                   kDelete = 46, kC = 67, kV = 86, kF2 = 113;

// One step of a key script. The default mods let a case write {kRight} for a plain press, while
// {kRight, "S"} adds Shift.
struct Press {
    uint16_t key;
    const char* mods = ""; // S Shift, C Ctrl
};

// The order of the letters does not matter and other letters are ignored, so "SC" and "CS" both
// give Shift with Ctrl and "" gives the empty state.
vShiftState Mods(const std::string& mods)
{
    vShiftState s;
    if (mods.find('S') != std::string::npos)
        s.Include(vssShift);
    if (mods.find('C') != std::string::npos)
        s.Include(vssCtrl);
    return s;
}

// Column first, then row. The fixture fills the cells with the same format, so the text of an
// untouched cell is its own address: cell (2, 3) holds "2:3".
std::string Show(const vPoint<int32_t>& p)
{
    return std::to_string(p.x) + ":" + std::to_string(p.y);
}

// Writes left, top, right, bottom, with the last column and row included, so a single cell reads
// "(2,3,2,3)". Rectangles follow each other without a separator and an empty list gives "", so
// comparing with one rectangle also checks that there is exactly one.
std::string Show(const ObjArray<vRect<int32_t>>& list)
{
    std::string text;
    for (int32_t i = 0; i < list.count; ++i) {
        const vRect<int32_t>& r = list.data[i];
        text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                "," + std::to_string(r.bottom) + ")";
    }
    return text;
}

// Records, with each notification of the sheet, where its current cell stood.
class WatchingInformer : public RecordingInformer {
public:
    // Must be set before the first notification that matters, since a report that arrives while it
    // is null is stored as "".
    vCellEngine* sheet = nullptr;
    // Runs parallel to the events of the base class: entry i belongs to event i. Whoever clears
    // one list must clear the other.
    std::vector<std::string> cellAtCode;

    bool SendCommandArg(int32_t code, void* sender) override
    {
        // The position is read during the notification, not afterwards. That is what lets a test
        // tell a report sent after the move from one sent before it.
        cellAtCode.push_back(sheet ? Show(sheet->CursorPos) : "");
        return RecordingInformer::SendCommandArg(code, sender);
    }
};

// An editor that keeps or hands back each key as told and records what it got.
class FakeEditor : public vCustomInplaceEditEngine {
public:
    std::vector<uint16_t> keys;
    // Keys for which KeyDown sets HandBackKey. While the list is empty, the editor keeps each key
    // it gets.
    std::vector<uint16_t> handBack;
    // Keys that move the editor's caret one character right.
    std::vector<uint16_t> caretKeys;
    kl text;

    bool ProcessCommandKey(uint16_t) override { return false; }
    // Runs the base handling first and records the key as that left it, since key is a reference.
    // HandBackKey is then worked out afresh for this key, so the answer to an earlier key cannot
    // linger.
    void KeyDown(uint16_t& key, vShiftState& shift, vBorders* dirs) override
    {
        vInteractiveEngine::KeyDown(key, shift, dirs);
        keys.push_back(key);
        HandBackKey = false;
        for (uint16_t k : handBack)
            HandBackKey = HandBackKey || k == key;
        for (uint16_t k : caretKeys)
            CursorPos.x += k == key ? 1 : 0;
    }
    kl GetText() override { return text; }
};

using FakeClipboard = HeldClipboard;

// A sheet of 6 columns and 40 rows, one fixed column and row, columns of 40 and rows of 16 pixels in
// an area of 300 x 200: from the first row on, rows 1 to 10 are fully shown. Cell (c, r) holds
// "c:r". The host answers every question with yes and has no window; the clipboard is a fake.
class SheetKeys : public testing::Test {
public:
    FakeClipboard clipboard;
    // Declared after clipboard, which it refers to. Members are destroyed in reverse order, so the
    // override ends while the fake still exists.
    platform::SeamOverride<platform::Clipboard> seam{platform::ClipboardSeam, clipboard};
    WatchingInformer informer;
    // Declared after informer so that it is destroyed first, while the object it reports to is
    // still alive.
    vCellEngine sheet;

    SheetKeys()
    {
        // The size comes first because the loops below index widths, heights and texts over all 6
        // columns and 40 rows.
        sheet.SetGridSize(6, 40);
        sheet.fixXCount = sheet.fixYCount = 1;
        for (int32_t c = 0; c < 6; ++c) {
            sheet.colWidths.ItemAt(c) = 40;
            for (int32_t r = 0; r < 40; ++r)
                *sheet.StoredText(c, r) = kl(Show(vPoint<int32_t>{c, r}).c_str());
        }
        for (int32_t r = 0; r < 40; ++r)
            sheet.rowHeights.ItemAt(r) = 16;
        sheet.VisualWidth = 300;
        sheet.VisualHeight = 200;
        sheet.firstCellX = sheet.firstCellY = 1;
        // Set before the informer is attached, so that each report from the sheet finds a cell to
        // record.
        informer.sheet = &sheet;
        sheet.SetInformedObject(&informer);
        // Comes last because it paints, which needs the sizes, the area and the first shown cell
        // set above.
        StartAt({2, 3});
    }

    // Puts the current cell, the anchor and a selection of just that cell in step. The fields are
    // written directly, so no key is handled or reported, and the closing paint brings the view
    // data up to date before the next key.
    void StartAt(vPoint<int32_t> cell)
    {
        sheet.CursorPos = cell;
        // The anchor moves with the cell, so that a following Shift key extends from here and not
        // from where an earlier case ended: from 2:3, Shift+Down twice gives (2,3,2,5).
        sheet.anchorCol = cell.x;
        sheet.anchorRow = cell.y;
        if (sheet.selections.count > 0)
            sheet.selections.Remove(0, sheet.selections.count);
        // Leaves exactly one rectangle in the list. Tests that need a wider selection rely on this
        // and change data[0] afterwards.
        sheet.selections.Add({cell.x, cell.y, cell.x, cell.y});
        sheet.PaintCells(false, false, false);
    }

    // A key press, then the host's repaint.
    void Key(Press p, vBorders* dirs = nullptr)
    {
        // KeyDown takes the key and the shift state by reference and may change them, so it gets
        // copies. The changed key is lost here; a test that wants to see it calls KeyDown itself.
        vShiftState shift = Mods(p.mods);
        uint16_t key = p.key;
        sheet.KeyDown(key, shift, dirs);
        // Ends the update cycle that the key began. With a direct redraw still waiting to be
        // painted, the move of the next key could be refused, as
        // ARefusedUpdateDropsTheMoveButReportsTheKey shows.
        sheet.PaintCells(false, false, false);
    }

    void Type(char c)
    {
        vShiftState shift;
        // The cast to an unsigned byte keeps a char above 127 from being widened as a negative
        // number.
        uint16_t ch = uint8_t(c);
        sheet.DoChar(ch, shift);
        sheet.PaintCells(false, false, false);
    }

    std::string Text(int32_t c, int32_t r)
    {
        const kl* t = sheet.StoredText(c, r);
        // The count includes the closing zero, so it must exceed 1 for there to be any text. A
        // missing string and an empty one both read as "".
        return t && t->count > 1 ? std::string(t->data) : std::string();
    }

    std::string EditorText()
    {
        // A marker of its own keeps "no editor open" apart from an open editor with empty text.
        if (!sheet.inplaceEdit)
            return "<none>";
        // The returned text is held in a local so that its data stays valid while the string is
        // built from it.
        const kl t = sheet.inplaceEdit->GetText();
        return t.count > 1 ? std::string(t.data) : std::string();
    }

    // The sheet's own notifications, the window question left out, with the key of each key code.
    std::vector<std::string> Reported()
    {
        // Key events become "code/key" and others just the code, in the order of arrival. Events
        // with another sender, such as an editor, are skipped.
        std::vector<std::string> codes;
        for (const RecordingInformer::Event& e : informer.events)
            if (e.sender == &sheet && e.code != VCN_GETWINDOW)
                codes.push_back(e.code == VCN_KEYDOWN || e.code == VCN_KEYUP
                                    ? std::to_string(e.code) + "/" + std::to_string(e.args[0])
                                    : std::to_string(e.code));
        return codes;
    }

    // Clears both lists together, since cellAtCode is read with the index of events.
    void Forget()
    {
        informer.events.clear();
        informer.cellAtCode.clear();
    }
};

TEST_F(SheetKeys, ScriptsMoveTheCurrentCellAndTheSelection)
{
    struct Case {
        const char* name;
        std::vector<int32_t> hiddenRows;
        // With pageStep -1 a page is the number of rows in view: ten, so row 1 goes to 11. A
        // positive step counts shown rows instead: five from row 1 with rows 3 and 4 hidden passes
        // 2, 5, 6, 7 and ends at 8. Near the end the step is cut short, so 35 goes to 39.
        int32_t pageStep, firstRow;
        // Goes to allowTabGoing. When it is false, Tab and Shift+Tab leave the cell where it is.
        bool tabGoing;
        vPoint<int32_t> start;
        std::vector<Press> keys;
        // The two are checked apart because Ctrl+Down moves the cell but not the selection: after
        // Shift+Down twice from 2:3 it goes to 2:6 while (2,3,2,5) stays.
        std::string current, selection;
        // The expected first scrolled row. Ten rows fit, so a move below the view makes the target
        // the last full row: 11 gives 11 - 10 + 1 = 2, and 15 gives 6. Ctrl+Down scrolls by one
        // shown row even when the cell is well inside the view.
        int32_t firstAfter; // -1: not checked
    } cases[] = {
        {"Right", {}, -1, 1, true, {2, 3}, {{kRight}}, "3:3", "(3,3,3,3)", 1},
        {"a move, then Shift+Right twice",
         {},
         -1,
         1,
         true,
         {3, 2},
         {{kDown}, {kRight, "S"}, {kRight, "S"}},
         "5:3",
         "(3,3,5,3)",
         1},
        {"Shift+Right stops at the last column",
         {},
         -1,
         1,
         true,
         {4, 3},
         {{kRight, "S"}, {kRight, "S"}},
         "5:3",
         "(4,3,5,3)",
         1},
        {"Left stops at the first data column", {}, -1, 1, true, {1, 3}, {{kLeft}}, "1:3", "(1,3,1,3)", 1},
        {"Up stops at the first data row", {}, -1, 1, true, {2, 1}, {{kUp}}, "2:1", "(2,1,2,1)", 1},
        {"Down steps over hidden rows", {4, 5}, -1, 1, true, {2, 3}, {{kDown}}, "2:6", "(2,6,2,6)", 1},
        {"Up steps over hidden rows", {4, 5}, -1, 1, true, {2, 6}, {{kUp}}, "2:3", "(2,3,2,3)", 1},
        {"Shift+Down extends over hidden rows",
         {4},
         -1,
         1,
         true,
         {2, 3},
         {{kDown, "S"}},
         "2:5",
         "(2,3,2,5)",
         1},
        {"Down at the last shown row", {38, 39}, -1, 30, true, {2, 37}, {{kDown}}, "2:37", "(2,37,2,37)", 30},
        {"Page Down by the shown rows", {}, -1, 1, true, {2, 1}, {{kPageDown}}, "2:11", "(2,11,2,11)", 2},
        {"Page Down counts shown rows only",
         {3, 4},
         -1,
         1,
         true,
         {2, 1},
         {{kPageDown}},
         "2:13",
         "(2,13,2,13)",
         -1},
        {"Page Down near the last row", {}, -1, 1, true, {2, 35}, {{kPageDown}}, "2:39", "(2,39,2,39)", -1},
        {"Page Up by the shown rows", {}, -1, 1, true, {2, 20}, {{kPageUp}}, "2:10", "(2,10,2,10)", 1},
        {"Page Down by five", {}, 5, 1, true, {2, 1}, {{kPageDown}}, "2:6", "(2,6,2,6)", 1},
        {"Page Down by five shown rows", {3, 4}, 5, 1, true, {2, 1}, {{kPageDown}}, "2:8", "(2,8,2,8)", 1},
        {"Page Up by five scrolls into view", {}, 5, 1, true, {2, 20}, {{kPageUp}}, "2:15", "(2,15,2,15)", 6},
        {"Shift+Page Down extends", {}, 5, 1, true, {2, 1}, {{kPageDown, "S"}}, "2:6", "(2,1,2,6)", 1},
        {"Tab", {}, -1, 1, true, {2, 3}, {{kTab}}, "3:3", "(3,3,3,3)", 1},
        {"Shift+Tab moves left, not extending",
         {},
         -1,
         1,
         true,
         {3, 3},
         {{kTab, "S"}},
         "2:3",
         "(2,3,2,3)",
         1},
        {"Tab without allowTabGoing", {}, -1, 1, false, {2, 3}, {{kTab}}, "2:3", "(2,3,2,3)", 1},
        {"Shift+Tab without allowTabGoing", {}, -1, 1, false, {3, 3}, {{kTab, "S"}}, "3:3", "(3,3,3,3)", 1},
        {"Ctrl+Down keeps the selection",
         {},
         -1,
         1,
         true,
         {2, 3},
         {{kDown, "S"}, {kDown, "S"}, {kDown, "C"}},
         "2:6",
         "(2,3,2,5)",
         2},
        {"Ctrl+Down over hidden rows", {3}, -1, 2, true, {2, 4}, {{kDown, "C"}}, "2:5", "(2,4,2,4)", 4},
        {"Ctrl+Down, then Ctrl+Up",
         {},
         -1,
         1,
         true,
         {2, 5},
         {{kDown, "C"}, {kUp, "C"}},
         "2:5",
         "(2,5,2,5)",
         1},
        {"Ctrl+Up at the first row", {}, -1, 1, true, {2, 5}, {{kUp, "C"}}, "2:5", "(2,5,2,5)", 1},
        {"Ctrl+Down at the last row", {}, -1, 39, true, {2, 39}, {{kDown, "C"}}, "2:39", "(2,39,2,39)", 39},
        {"Ctrl+Right acts as Right", {}, -1, 1, true, {2, 3}, {{kRight, "C"}}, "3:3", "(3,3,3,3)", 1},
        {"Home and End move nothing", {}, -1, 1, true, {2, 3}, {{kHome}, {kEnd}}, "2:3", "(2,3,2,3)", 1},
    };
    for (const Case& c : cases) {
        // All cases share one sheet, so rows hidden by the case before must be shown again first.
        for (int32_t r = 0; r < 40; ++r)
            sheet.rowHidden.ItemAt(r) = false;
        for (int32_t r : c.hiddenRows)
            sheet.rowHidden.ItemAt(r) = true;
        sheet.pageStep = c.pageStep;
        sheet.allowTabGoing = c.tabGoing;
        // Set ahead of StartAt, whose paint works out the visible rows from it.
        sheet.firstCellY = c.firstRow;
        StartAt(c.start);
        for (const Press& p : c.keys)
            Key(p);
        EXPECT_EQ(Show(sheet.CursorPos), c.current) << c.name;
        EXPECT_EQ(Show(sheet.selections), c.selection) << c.name;
        if (c.firstAfter != -1) {
            EXPECT_EQ(sheet.firstCellY, c.firstAfter) << c.name;
        }
        // The current cell is in view.
        EXPECT_GE(sheet.CursorPos.y, sheet.detect.visible.top) << c.name;
        EXPECT_LE(sheet.CursorPos.y, sheet.detect.visible.bottom) << c.name;
    }
}

TEST_F(SheetKeys, KeyDownIsReportedAfterTheWorkAndNeverForShiftOrCtrlAlone)
{
    // Seven presses but five reports: Shift and Ctrl pressed alone are left out, while Home, which
    // moves nothing, is still reported.
    const Press script[] = {{kRight},     {kShift, "S"}, {kDown, "S"}, {kCtrl, "SC"},
                            {kDown, "C"}, {kHome},       {kF2}};
    // With F2 editing off, the last key opens no editor, so the list holds nothing but the key
    // reports.
    sheet.allowF2Edit = false;
    for (const Press& p : script)
        Key(p);
    EXPECT_EQ(Reported(), (std::vector<std::string>{"6/39", "6/40", "6/40", "6/36", "6/113"}));
    // The cell at each report is the cell the key moved to.
    std::vector<std::string> atKeyDown;
    // Index i is valid in both lists because the informer adds to each of them once per
    // notification.
    for (size_t i = 0; i < informer.events.size(); ++i)
        if (informer.events[i].code == VCN_KEYDOWN)
            atKeyDown.push_back(informer.cellAtCode[i]);
    // Right goes from 2:3 to 3:3, Shift+Down to 3:4 and Ctrl+Down to 3:5. Home and F2 leave the
    // cell there. A report sent before the work would show each move one entry late.
    EXPECT_EQ(atKeyDown, (std::vector<std::string>{"3:3", "3:4", "3:5", "3:5", "3:5"}));

    Forget();
    // Unlike key-down, key-up is reported for Shift and Ctrl as well, and Down released moves
    // nothing.
    for (uint16_t key : {kShift, kCtrl, kDown}) {
        vShiftState none;
        uint16_t k = key;
        sheet.KeyUp(k, none, nullptr);
    }
    EXPECT_EQ(Reported(), (std::vector<std::string>{"5/16", "5/17", "5/40"}));
    EXPECT_EQ(Show(sheet.CursorPos), "3:5");
}

TEST_F(SheetKeys, ARefusedUpdateDropsTheMoveButReportsTheKey)
{
    // A direct redraw not yet painted over: the update cycle is under way.
    sheet.updMatrix.Set(4, 0);
    sheet.invalidatePending = false;
    vShiftState none;
    uint16_t key = kRight;
    // Called directly, with no paint before or after, because a repaint would end the very state
    // set up above.
    sheet.KeyDown(key, none, nullptr);
    EXPECT_EQ(Show(sheet.CursorPos), "2:3");
    // The report does not depend on the move having been made, so the host hears of the key even
    // when the cell stays at 2:3.
    EXPECT_EQ(Reported(), (std::vector<std::string>{"6/39"}));
}

TEST_F(SheetKeys, TheDirectionsOfAKeyComeBackAndGivenOnesMove)
{
    struct Case {
        Press press;
        // With an empty given set the key fills in the directions, and an unknown key yields
        // vbsNone where Home yields nothing at all. With key 0 the given directions do the moving:
        // right and down take 2:3 to 3:4 in one diagonal step.
        std::vector<vBorderSet> given, expected;
        std::string current, selection;
    } cases[] = {
        {{kRight}, {}, {vbsRight}, "3:3", "(3,3,3,3)"},
        {{kPageDown}, {}, {vbsDown}, "2:13", "(2,13,2,13)"},
        {{kTab, "S"}, {}, {vbsLeft}, "1:3", "(1,3,1,3)"},
        {{kHome}, {}, {}, "2:3", "(2,3,2,3)"},
        {{1}, {}, {vbsNone}, "2:3", "(2,3,2,3)"},
        // The auto-scroll of a selection drag: key 0 with the directions of the pointer.
        {{0, "S"}, {vbsRight, vbsDown, vbsWordRight}, {vbsRight, vbsDown, vbsWordRight}, "3:4", "(2,3,3,4)"},
    };
    for (const Case& c : cases) {
        StartAt({2, 3});
        vBorders dirs;
        for (vBorderSet b : c.given)
            dirs.Include(b);
        Key(c.press, &dirs);
        vBorders expected;
        for (vBorderSet b : c.expected)
            expected.Include(b);
        EXPECT_EQ(dirs.bits[0], expected.bits[0]) << c.press.key;
        EXPECT_EQ(dirs.bits[1], expected.bits[1]) << c.press.key;
        // The sheet also keeps the directions of the last key for itself, and they must agree with
        // those handed back.
        EXPECT_EQ(sheet.detect.editCursorDir.bits[0], expected.bits[0]) << c.press.key;
        EXPECT_EQ(Show(sheet.CursorPos), c.current) << c.press.key;
        EXPECT_EQ(Show(sheet.selections), c.selection) << c.press.key;
    }
}

TEST_F(SheetKeys, ClipboardKeysCopyPasteAndCut)
{
    struct Case {
        Press press;
        std::string clipboard, left, right; // afterwards; the clipboard held "x TAB y"
        // Tells a key that leaves the clipboard alone from one that works with it, which the text
        // alone cannot show after a paste.
        bool opened;
    } cases[] = {
        {{kInsert, "C"}, "2:3\t3:3\r\n", "2:3", "3:3", true},
        {{kInsert, "S"}, "x\ty", "x", "y", true},
        {{kInsert, "SC"}, "x\ty", "x", "y", true},
        {{kDelete, "S"}, "2:3\t3:3\r\n", "", "", true},
        {{kDelete, "SC"}, "2:3\t3:3\r\n", "", "", true},
        {{kInsert}, "x\ty", "2:3", "3:3", false},
        {{kDelete}, "x\ty", "2:3", "3:3", false},
        {{kDelete, "C"}, "x\ty", "2:3", "3:3", false},
        {{kC, "C"}, "x\ty", "2:3", "3:3", false},
        {{kV, "C"}, "x\ty", "2:3", "3:3", false},
    };
    // Cutting and pasting change the cells, so both texts, the selection and the clipboard are put
    // back for each case.
    for (const Case& c : cases) {
        *sheet.StoredText(2, 3) = kl("2:3");
        *sheet.StoredText(3, 3) = kl("3:3");
        StartAt({2, 3});
        // Widens the selection to cells 2:3 and 3:3. A copy therefore gives two texts with a tab
        // between them and a line end after the row.
        sheet.selections.data[0].right = 3;
        clipboard.text = "x\ty";
        clipboard.opens = 0;
        Key(c.press);
        EXPECT_EQ(clipboard.text, c.clipboard) << c.press.key << c.press.mods;
        EXPECT_EQ(Text(2, 3), c.left) << c.press.key << c.press.mods;
        EXPECT_EQ(Text(3, 3), c.right) << c.press.key << c.press.mods;
        EXPECT_EQ(clipboard.opens > 0, c.opened) << c.press.key << c.press.mods;
        // Each opening must be matched by a close, whichever key was pressed.
        EXPECT_FALSE(clipboard.open);
        EXPECT_EQ(Show(sheet.CursorPos), "2:3");
    }
}

TEST_F(SheetKeys, AnOpenEditorKeepsOrHandsBackItsKeys)
{
    FakeEditor editor;
    sheet.inplaceEditExternal = true;
    struct Case {
        const char* name;
        Press press;
        std::vector<uint16_t> handBack;
        // inPlaceMode sets the editor's CtrlShiftSelects, and fixedDrag sets the sheet's
        // mouseInFixedCols. Either one makes Shift+Down pass the editor by; in the drag case the
        // selection also spans all data columns, 1 to 5.
        bool inPlaceMode, fixedDrag;
        // Getting the key and keeping it are separate matters: Tab reaches the editor, which does
        // not hand it back, and the sheet still moves to 3:3.
        bool editorGotIt;
        std::string current, selection;
        bool remembered; // the editor's cursor is still remembered
    } cases[] = {
        {"a key the editor keeps", {kRight}, {}, false, false, true, "2:3", "(2,3,2,3)", false},
        {"a key it hands back", {kRight}, {kRight}, false, false, true, "3:3", "(3,3,3,3)", true},
        {"Tab with allowTabGoing", {kTab}, {}, false, false, true, "3:3", "(3,3,3,3)", true},
        {"Shift+Down in in-place mode", {kDown, "S"}, {}, true, false, false, "2:4", "(2,3,2,4)", true},
        {"Shift+Delete in in-place mode", {kDelete, "S"}, {}, true, false, true, "2:3", "(2,3,2,3)", false},
        {"a drag from the fixed lines", {kDown, "S"}, {}, false, true, false, "2:4", "(1,3,5,4)", true},
    };
    for (const Case& c : cases) {
        // Runs before the editor is attached, so its paint sees a sheet without one.
        StartAt({2, 3});
        editor.keys.clear();
        editor.handBack = c.handBack;
        editor.CtrlShiftSelects = c.inPlaceMode;
        editor.text = kl("2:3");
        sheet.mouseInFixedCols = c.fixedDrag;
        sheet.inplaceEdit = &editor;
        // The edit cell must match the current cell from StartAt, as if the editor had been opened
        // there.
        sheet.editCol = 2;
        sheet.editRow = 3;
        // Set to true for each case, so that a false afterwards can only come from the key.
        sheet.detect.editPosValid = true;
        Forget();
        Key(c.press);
        EXPECT_EQ(!editor.keys.empty(), c.editorGotIt) << c.name;
        EXPECT_EQ(Show(sheet.CursorPos), c.current) << c.name;
        EXPECT_EQ(Show(sheet.selections), c.selection) << c.name;
        // Only the last report is compared, since others may come before it. The key is reported
        // whether the editor or the sheet used it.
        EXPECT_EQ(Reported().back(), "6/" + std::to_string(c.press.key)) << c.name;
        // The remembered editor cursor is dropped when the editor keeps a key.
        EXPECT_EQ(sheet.detect.editPosValid, c.remembered) << c.name;
        // Detached before the next StartAt paints. The editor is a local and dies before the
        // fixture's sheet, so a pointer left here would dangle.
        sheet.inplaceEdit = nullptr;
    }
    sheet.mouseInFixedCols = false;
}

TEST_F(SheetKeys, ATrackedEditorSelectionTurnsTheKeyIntoAStepToTheCurrentCell)
{
    FakeEditor editor;
    // Makes the fake's caret move on these keys, as it would in a real text editor.
    editor.caretKeys = {kDown, kRight};
    sheet.inplaceEditExternal = true;
    sheet.trackEditSelection = true;
    struct Case {
        const char* name;
        vRect<int32_t> selection;
        // keyAfter is what KeyDown leaves in its reference argument. In the first case Down
        // becomes 1, a code that moves nothing, so the cell stays at 2:3 and the report carries 1
        // in place of 40.
        uint16_t key, keyAfter;
        std::string current, selectionAfter;
    } cases[] = {
        // A rectangle over several rows holding the current cell collapses onto it.
        {"several rows", {2, 2, 2, 5}, kDown, 1, "2:3", "(2,3,2,3)"},
        // Otherwise the key passes on and moves.
        {"one row", {2, 3, 4, 3}, kRight, kRight, "3:3", "(3,3,3,3)"},
    };
    for (const Case& c : cases) {
        StartAt({2, 3});
        sheet.selections.data[0] = c.selection;
        sheet.inplaceEdit = &editor;
        sheet.editCol = 2;
        sheet.editRow = 3;
        Forget();
        vShiftState none;
        uint16_t key = c.key;
        // Called directly, because Key would throw away the changed key.
        sheet.KeyDown(key, none, nullptr);
        EXPECT_EQ(key, c.keyAfter) << c.name;
        EXPECT_EQ(Reported().back(), "6/" + std::to_string(c.keyAfter)) << c.name;
        EXPECT_EQ(Show(sheet.CursorPos), c.current) << c.name;
        EXPECT_EQ(Show(sheet.selections), c.selectionAfter) << c.name;
        sheet.inplaceEdit = nullptr;
    }
}

TEST_F(SheetKeys, InPlaceModeKeepsTheEditorsLineFlagAndCtrlShiftSelects)
{
    FakeEditor editor;
    editor.CtrlShiftSelects = true;
    // Both keys come back to the sheet, so its own handling of them is tested together with the
    // editor's flags.
    editor.handBack = {kDown, kRight};
    sheet.inplaceEditExternal = true;
    struct Case {
        Press press;
        // The value of HostSelectionMark before the key. Plain Down turns it on and
        // Ctrl+Shift+Down turns it off; DropSelectionOnSelectKey ends up set only where the mark
        // was on beforehand.
        bool lineFlag;
        std::string current, selection;
        bool lineFlagAfter, dropAfter;
    } cases[] = {
        {{kDown}, false, "2:4", "(2,4,2,4)", true, false},
        // The selection is set aside while the editor selects, then extended from the current cell.
        {{kDown, "SC"}, true, "2:4", "(2,3,2,4)", false, true},
        {{kDown, "SC"}, false, "2:4", "(2,3,2,4)", false, false},
        // Ctrl+Shift with Left or Right selects text only.
        {{kRight, "SC"}, false, "2:3", "(2,3,2,3)", false, false},
    };
    for (const Case& c : cases) {
        StartAt({2, 3});
        // One editor serves all cases, so both flags are set again or the result of the last case
        // would leak into this one.
        editor.HostSelectionMark = c.lineFlag;
        editor.DropSelectionOnSelectKey = false;
        sheet.inplaceEdit = &editor;
        sheet.editCol = 2;
        sheet.editRow = 3;
        Key(c.press);
        EXPECT_EQ(Show(sheet.CursorPos), c.current) << c.press.key << c.press.mods << c.lineFlag;
        EXPECT_EQ(Show(sheet.selections), c.selection) << c.press.key << c.press.mods << c.lineFlag;
        EXPECT_EQ(editor.HostSelectionMark, c.lineFlagAfter) << c.press.key << c.press.mods << c.lineFlag;
        EXPECT_EQ(editor.DropSelectionOnSelectKey, c.dropAfter) << c.press.key << c.press.mods << c.lineFlag;
        // Ctrl+Down alone would scroll by a row; with Shift held in this mode the view must stay
        // put.
        EXPECT_EQ(sheet.firstCellY, 1);
        sheet.inplaceEdit = nullptr;
    }
}

TEST_F(SheetKeys, WhileAColumnIsDraggedTheArrowsMoveTheDropMark)
{
    // The test writes to data[0] directly, so it has to stop here if the list is empty.
    ASSERT_GT(sheet.markCells.count, 0);
    sheet.colMoving = true;
    sheet.markCells.data[0] = {3, 0};
    Key({kRight});
    EXPECT_EQ(Show(sheet.markCells.data[0]), "4:0");
    // The current cell follows the mark and does not step from its own place: the mark goes from 3
    // to 4, and the cell jumps from column 2 to 4.
    EXPECT_EQ(Show(sheet.CursorPos), "4:3");
    EXPECT_EQ(Show(sheet.selections), "(2,3,2,3)");
    // Without a mark only the current cell moves.
    sheet.markCells.data[0] = {-1, 0};
    Key({kLeft});
    EXPECT_EQ(Show(sheet.markCells.data[0]), "-1:0");
    // With the mark at -1 the cell takes a single step of its own, from column 4 to 3.
    EXPECT_EQ(Show(sheet.CursorPos), "3:3");
    sheet.colMoving = false;
}

TEST_F(SheetKeys, EnterCommitsAndEscCancelsWithoutMoving)
{
    Key({kF2});
    ASSERT_EQ(EditorText(), "2:3");
    // F2 puts the caret behind the text, so the typed letter lands at the end and the cell becomes
    // "2:3x".
    Type('x');
    Forget();
    Key({kEnter});
    EXPECT_EQ(EditorText(), "<none>");
    EXPECT_EQ(Text(2, 3), "2:3x");
    EXPECT_EQ(Show(sheet.CursorPos), "2:3");
    // Committing sends 15 and 14 before Enter itself is reported, so the host learns of the new
    // text first.
    EXPECT_EQ(Reported(), (std::vector<std::string>{"15", "14", "6/13"}));

    Key({kF2});
    Type('y');
    Forget();
    Key({kEsc});
    EXPECT_EQ(EditorText(), "<none>");
    EXPECT_EQ(Text(2, 3), "2:3x");
    EXPECT_EQ(Show(sheet.CursorPos), "2:3");
    // Cancelling sends no commit codes, only the key, and the cell keeps the text of the earlier
    // commit.
    EXPECT_EQ(Reported(), (std::vector<std::string>{"6/27"}));
}

TEST_F(SheetKeys, AnOpenEditIsCommittedBeforeTheCurrentCellMoves)
{
    for (bool fromCellToCell : {false, true}) {
        // Decides whether an editor is open again after the move: with true, editing goes on in
        // cell 2:4.
        sheet.noEditRepaint = fromCellToCell;
        *sheet.StoredText(2, 3) = kl("2:3");
        StartAt({2, 3});
        Key({kF2});
        Type('x');
        Forget();
        // The text editor has no use for Down and hands it back.
        Key({kDown});
        EXPECT_EQ(Text(2, 3), "2:3x") << fromCellToCell;
        EXPECT_EQ(Show(sheet.CursorPos), "2:4") << fromCellToCell;
        // Same order as with Enter: the commit codes come ahead of the key that caused the move.
        EXPECT_EQ(Reported(), (std::vector<std::string>{"15", "14", "6/40"})) << fromCellToCell;
        if (fromCellToCell) {
            // Editing goes on in the new cell.
            EXPECT_EQ(sheet.editRow, 4);
            EXPECT_EQ(EditorText(), "2:4");
        }
        // In the second round the editor in the new cell is still open and has to be closed.
        sheet.DeleteInplaceEdit();
    }
}

TEST_F(SheetKeys, F2KeepsTheTextAndTypingReplacesIt)
{
    *sheet.StoredText(2, 3) = kl("xyz");
    Type('a');
    EXPECT_EQ(EditorText(), "a");
    // Closes the editor without storing its text: the F2 further down still finds "xyz" in the
    // cell, not "a".
    sheet.DeleteInplaceEdit();

    // This flag governs more than Tab. With it off, typing no longer opens an editor, while F2
    // still does.
    sheet.allowTabGoing = false;
    Type('a');
    EXPECT_EQ(EditorText(), "<none>");
    Key({kF2});
    EXPECT_EQ(EditorText(), "xyz");
    EXPECT_EQ(Show(sheet.CursorPos), "2:3");
    sheet.DeleteInplaceEdit();

    // F2 depends on a flag of its own, so this is the one that keeps the last press from opening
    // an editor.
    sheet.allowF2Edit = false;
    Key({kF2});
    EXPECT_EQ(EditorText(), "<none>");
}

} // namespace
