// Keyboard and mouse input of the edit engine: the key table, the Ctrl+K command prefix, typed
// characters, the key filter and mouse presses, on an engine drawing through a live recording
// driver (6 pixels a character, 14 a line; the text starts 4 pixels right of the area's edge).
#include "kelmlib/edit/Veditengine.h"

#include "platform/Clipboard.h"
#include "platform/Gdi.h"

#include "EditTextHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace edittext;

namespace {

// Feeds keys, characters and mouse presses to the edit engine and checks the lines, cursor,
// selection and flags they leave. The fixture swaps in a recording GDI and an in-memory clipboard;
// Start sets the text and cursor, paints once so that rows are laid out, and clears the record, so
// what is recorded later comes from the input alone. A key press and its character are separate
// events here: Key never types, and Type sends no key. Table tests run their rows on one engine,
// so each row must set the modes it depends on. Positions are written as {column, line}, both
// counted from 0.
constexpr uint16_t vkBack = 8, vkReturn = 13, vkPrior = 33, vkNext = 34, vkEnd = 35, vkHome = 36, vkLeft = 37,
                   vkUp = 38, vkRight = 39, vkDown = 40, vkInsert = 45, vkDelete = 46, vkH = 72, vkK = 75,
                   vkY = 89;

vShiftState Mods(std::initializer_list<V_Classes__1> members)
{
    vShiftState set;
    for (V_Classes__1 m : members)
        set.Include(m);
    return set;
}

vBorders Dirs(std::initializer_list<vBorderSet> members)
{
    vBorders set;
    for (vBorderSet d : members)
        set.Include(d);
    return set;
}

// One text, opened and closed as the engine asks; counts the opens.
class OneTextClipboard : public platform::Clipboard {
public:
    std::string text;
    // Kept apart from the text: a test can preset text while this is still false and later see
    // whether SetText replaced it. Empty clears only this flag, so the old text stays readable.
    bool holds = false;
    int opens = 0;

    // Counts and succeeds in one expression, so a test can tell that an operation never touched
    // the clipboard by finding opens still 0.
    bool Open(void*) override { return ++opens > 0; }
    void Close() override {}
    bool Empty() override
    {
        holds = false;
        return true;
    }
    bool SetText(const std::string& t, uint32_t) override
    {
        text = t;
        return holds = true;
    }
    bool HasText() override { return holds; }
    // The text is copied out even when nothing is held; only the return value tells the caller
    // whether it counts.
    bool GetText(std::string& t) override
    {
        t = text;
        return holds;
    }
};

// Changes one key or character into another and takes the events over when told; logs what it saw.
class SwappingFilter : public vEditKeyFilter {
public:
    // With both codes left at 0 the swap changes nothing, so a new filter only logs.
    uint16_t from = 0;
    uint16_t to = 0;
    bool takeOver = false;
    std::vector<std::string> seen;

    // The log entry is made before the swap, so seen holds the code as it came in, such as "120
    // char" for an x that goes on as y. The new code is written through the reference. handled is
    // only ever set here, never cleared.
    void FilterKey(uint16_t& key, vShiftState&, bool& handled, bool isKeyUp, bool isChar) override
    {
        seen.push_back(std::to_string(key) + (isKeyUp ? " up" : "") + (isChar ? " char" : ""));
        if (key == from)
            key = to;
        if (takeOver)
            handled = true;
    }
};

class EditInput : public ::testing::Test {
protected:
    // Member order matters: the GDI and clipboard doubles come before the overrides that refer to
    // them, and both overrides come before live, so the engine is built with them in place.
    // Destruction runs backwards, so the engine goes first and each double outlives its override.
    testsupport::RecordingGdi gdi;
    platform::SeamOverride<platform::Gdi> gdiSeam{platform::GdiSeam, gdi};
    OneTextClipboard clipboard;
    platform::SeamOverride<platform::Clipboard> clipboardSeam{platform::ClipboardSeam, clipboard};
    LiveEngine live{600, 140};
    vEditEngine& engine = live.engine;
    testsupport::RecordingDriver& driver = live.driver;

    EditInput()
    {
        // The blank is among the delimiters, which is what makes "abc def" two words for the
        // Ctrl+Left, Ctrl+Right and Ctrl+Backspace cases.
        engine.WordDelimiters = kl(" ;,.");
        engine.EnableSyntaxRelight = false;
    }

    // The lines laid out by a paint, the cursor and no selection; the recorded calls cleared.
    void Start(const Lines& lines, vPoint<int32_t> cursor)
    {
        // Only text, cursor and selection are passed on. Modes such as IsOverwrite or
        // CtrlShiftSelects are not, so a test that depends on one has to set it itself.
        SetState(engine, lines, cursor, {vNoPosition, vNoPosition}, {vNoPosition, vNoPosition});
        engine.PaintEdit();
        driver.calls.clear();
    }
    // The key is a copy, so a change the engine makes to it is lost on return; a test that checks
    // the changed code calls KeyDown with its own variable. A null dir stands for a host that
    // supplies no directions.
    void Key(uint16_t key, vShiftState shift = {}, vBorders* dir = nullptr)
    {
        engine.KeyDown(key, shift, dir);
    }
    void Type(const std::string& characters)
    {
        for (char c : characters) {
            // Goes through uint8_t because char may be signed: a byte such as 0xE0 would otherwise
            // widen to 0xFFE0.
            uint16_t code = uint8_t(c);
            vShiftState none;
            engine.DoChar(code, none);
        }
    }
    std::string Cursor() const { return Pos(engine.CursorPos); }
    // The selection from its earlier end to its later one; empty when it has no position.
    std::string Span() const
    {
        // The ends are swapped in copies, so the engine's own selection keeps its direction. A
        // selection made from column 7 back to 4 reads as 4 to 7, and tests need not know which
        // end moved.
        vPoint<int32_t> from = engine.SelStart, to = engine.SelEnd;
        if (from.x == vNoPosition || to.x == vNoPosition)
            return "";
        if (to.y < from.y || (to.y == from.y && to.x < from.x))
            std::swap(from, to);
        return Pos(from) + "-" + Pos(to);
    }
};

// --- The key table ---

TEST_F(EditInput, KeyTableRowByRow)
{
    // Each row gives a text and cursor, one press, and the state expected after it. No directions
    // are passed, so the rows for Up, Down and the page keys expect an unmoved cursor and the key
    // handed back. End on "abc" expects column 2, on the last character and not behind it.
    struct Case {
        const char* name;
        Lines lines;
        vPoint<int32_t> cursor;
        uint16_t key;
        vShiftState shift;
        Lines after;
        vPoint<int32_t> cursorAfter;
        bool handBack;
    } cases[] = {
        {"Home", {"  abc"}, {3, 0}, vkHome, {}, {"  abc"}, {0, 0}, false},
        {"End", {"abc"}, {0, 0}, vkEnd, {}, {"abc"}, {2, 0}, false},
        {"Ctrl+End: Ctrl is not read", {"abc"}, {0, 0}, vkEnd, Mods({vssCtrl}), {"abc"}, {2, 0}, false},
        {"Left", {"abc"}, {2, 0}, vkLeft, {}, {"abc"}, {1, 0}, false},
        {"Right", {"abc"}, {1, 0}, vkRight, {}, {"abc"}, {2, 0}, false},
        {"Ctrl+Left", {"abc def"}, {6, 0}, vkLeft, Mods({vssCtrl}), {"abc def"}, {4, 0}, false},
        {"Ctrl+Right", {"abc def"}, {0, 0}, vkRight, Mods({vssCtrl}), {"abc def"}, {3, 0}, false},
        {"Up", {"ab", "cd"}, {1, 1}, vkUp, {}, {"ab", "cd"}, {1, 1}, true},
        {"Down", {"ab", "cd"}, {1, 0}, vkDown, {}, {"ab", "cd"}, {1, 0}, true},
        {"PageUp", {"ab", "cd"}, {1, 1}, vkPrior, {}, {"ab", "cd"}, {1, 1}, true},
        {"PageDown", {"ab", "cd"}, {1, 0}, vkNext, {}, {"ab", "cd"}, {1, 0}, true},
        {"Backspace", {"abc"}, {2, 0}, vkBack, {}, {"ac"}, {1, 0}, false},
        {"Backspace joins", {"ab", "cd"}, {0, 1}, vkBack, {}, {"abcd"}, {2, 0}, false},
        {"Ctrl+Backspace", {"abc def"}, {7, 0}, vkBack, Mods({vssCtrl}), {"abc "}, {4, 0}, false},
        {"Delete", {"abc"}, {1, 0}, vkDelete, {}, {"ac"}, {1, 0}, false},
        {"Enter", {"abcd"}, {2, 0}, vkReturn, {}, {"ab", "cd"}, {0, 1}, false},
        {"Ctrl+Y", {"a", "b", "c"}, {0, 1}, vkY, Mods({vssCtrl}), {"a", "c"}, {0, 1}, false},
        {"Y alone", {"a", "b", "c"}, {0, 1}, vkY, {}, {"a", "b", "c"}, {0, 1}, false},
        {"an unknown key", {"abc"}, {1, 0}, 'Q', {}, {"abc"}, {1, 0}, false},
    };
    for (const Case& c : cases) {
        Start(c.lines, c.cursor);
        // The engine is shared by the rows, so a true value left by the Up or Down row would
        // otherwise be able to pass for the result of a later press.
        engine.HandBackKey = false;
        Key(c.key, c.shift);
        EXPECT_EQ(LinesOf(engine), c.after) << c.name;
        EXPECT_EQ(Cursor(), Pos(c.cursorAfter)) << c.name;
        EXPECT_EQ(engine.HandBackKey, c.handBack) << c.name;
        EXPECT_FALSE(engine.CommandPrefixPending) << c.name;
    }
}

TEST_F(EditInput, InsertTogglesOverwriteAndEnterDoesNothingOnALine)
{
    Start({"abc"}, {1, 0});
    Key(vkInsert);
    EXPECT_TRUE(engine.IsOverwrite);
    Key(vkInsert);
    EXPECT_FALSE(engine.IsOverwrite);

    engine.TuneType = vepLINE;
    // Enter is ignored with vepLINE, so the cursor is still at column 1 when the mode changes, and
    // the second Enter splits "abc" into "a" and "bc".
    Key(vkReturn);
    EXPECT_EQ(LinesOf(engine), Lines{"abc"});
    EXPECT_EQ(Cursor(), Pos(1, 0));
    engine.TuneType = vepMULTILINE;
    Key(vkReturn);
    EXPECT_EQ(LinesOf(engine), (Lines{"a", "bc"}));
}

TEST_F(EditInput, VerticalMovesComeOnlyFromTheHostsDirections)
{
    Start({"abc", "def", "ghi"}, {1, 0});
    vBorders dir = Dirs({vbsDown});
    Key(vkDown, {}, &dir);
    EXPECT_EQ(engine.CursorPos.y, 1);
    EXPECT_FALSE(engine.HandBackKey) << "the move took place";
    EXPECT_TRUE(dir.Contains(vbsDown)) << "the caller's set is kept";

    // The caller's set is added to, not cleared.
    dir = Dirs({vbsLineStart});
    // End adds vbsLineEnd to the set by itself; the vbsLineStart put there beforehand must still
    // be present afterwards.
    Key(vkEnd, {}, &dir);
    EXPECT_TRUE(dir.Contains(vbsLineStart));
    EXPECT_TRUE(dir.Contains(vbsLineEnd));
}

TEST_F(EditInput, APageMoveBeforeTheFirstPaintStaysInsideTheLines)
{
    // Uses SetState instead of Start because Start paints, and the case needs PageRowCount still
    // at 0. The assertion below stops the test if that no longer holds.
    SetState(engine, {"a", "b", "c"}, {0, 1}, {0, 1}, {0, 1});
    ASSERT_EQ(engine.PageRowCount, 0);
    for (vBorderSet page : {vbsPageDown, vbsPageUp}) {
        vBorders dir = Dirs({page});
        // PageUp starts from wherever PageDown left the cursor, so the checks ask only that the
        // cursor and top line lie within the three lines, not for an exact place.
        Key(page == vbsPageDown ? vkNext : vkPrior, {}, &dir);
        EXPECT_GE(engine.CursorPos.y, 0);
        EXPECT_LT(engine.CursorPos.y, engine.Lines.Count);
        EXPECT_GE(engine.TopLine, 0);
        EXPECT_LT(engine.TopLine, engine.Lines.Count);
    }
    EXPECT_EQ(LinesOf(engine), (Lines{"a", "b", "c"}));
}

TEST_F(EditInput, KeysWithoutACursorLineStayInsideTheText)
{
    struct Press {
        uint16_t key;
        vShiftState shift;
    };
    const Press presses[] = {
        {vkBack, {}},
        {vkBack, Mods({vssCtrl})},
        {vkReturn, {}},
        {vkEnd, {}},
        {vkHome, {}},
        {vkLeft, {}},
        {vkRight, Mods({vssCtrl})},
        {vkInsert, Mods({vssShift})},
        {vkInsert, Mods({vssCtrl})},
        {vkDelete, {}},
        {vkDelete, Mods({vssShift})},
        {vkY, Mods({vssCtrl})},
        {2, {}},
    };
    // Gives Shift+Insert something to paste; with an empty clipboard the unchanged text would
    // prove nothing about that key.
    clipboard.text = "a\r\nb";
    clipboard.holds = true;
    for (const Lines& lines : {Lines{}, Lines{"ab", "cd"}}) {
        for (const Press& press : presses) {
            SetState(engine, lines, {1, 5}, {0, 4}, {2, 6});
            Key(press.key, press.shift);
            EXPECT_EQ(LinesOf(engine), lines) << press.key;
            // Without lines nothing is there to move the cursor onto; it is left as it was.
            if (!lines.empty()) {
                EXPECT_LT(engine.CursorPos.y, int32_t(lines.size())) << press.key;
            }
        }
    }
}

// --- Selecting moves ---

TEST_F(EditInput, SelectingRightKeepsTheKeyUnlessTheHostAllowsIt)
{
    struct Case {
        bool continuous;
        bool horzHandBack;
        vShiftState shift;
        bool handBack;
    } cases[] = {
        // Stuck at the end of the line: the move hands back as HandBackWhenStuck says ...
        {false, false, {}, true},
        // ... except a selecting move, which keeps the key unless the host allows it.
        {false, false, Mods({vssShift}), false},
        {false, true, Mods({vssShift}), true},
        // A move that took place never hands back.
        {true, true, Mods({vssShift}), false},
    };
    for (const Case& c : cases) {
        Start({"ab"}, {2, 0});
        // The cursor stands at column 2, behind the last character of "ab". Right is stuck there
        // unless the line is continuous, which is the only row where the move takes place.
        engine.HandBackWhenStuck = true;
        engine.IsContinuousLine = c.continuous;
        engine.HorzHandBack = c.horzHandBack;
        Key(vkRight, c.shift);
        EXPECT_EQ(engine.HandBackKey, c.handBack) << c.continuous << c.horzHandBack;
    }
}

TEST_F(EditInput, ShiftRightExtendsTheSelection)
{
    engine.PersistentSelection = false;
    Start({"abcd"}, {1, 0});
    Key(vkRight, Mods({vssShift}));
    // The cursor goes from 1 to 2 to 3 while the other end stays at 1, so the span must be 1 to 3;
    // a second press that started a new selection would give 2 to 3.
    Key(vkRight, Mods({vssShift}));
    EXPECT_EQ(Cursor(), Pos(3, 0));
    EXPECT_EQ(Span(), Pos(1, 0) + "-" + Pos(3, 0));
    EXPECT_FALSE(engine.SelectionHidden);
    EXPECT_FALSE(engine.SelectModifier) << "set only during the move";
    // A move without Shift: with PersistentSelection off, the selection is hidden afterwards.
    Key(vkLeft);
    EXPECT_TRUE(engine.SelectionHidden);
}

TEST_F(EditInput, CtrlLeftMovesByWordAndCtrlShiftLeftSelectsByCharacter)
{
    // In "abc def" column 7 is behind the f. A step by word lands on 4, where "def" begins, and a
    // step by character on 6, so the cursor alone tells which kind of move was made.
    struct Case {
        bool ctrlShiftSelects;
        vShiftState shift;
        vPoint<int32_t> cursor;
        std::string selection;
    } cases[] = {
        {false, Mods({vssCtrl}), {4, 0}, ""},
        {true, Mods({vssCtrl}), {4, 0}, ""},
        // Shift selects the word; with CtrlShiftSelects Ctrl+Shift selects one character.
        {false, Mods({vssCtrl, vssShift}), {4, 0}, Pos(4, 0) + "-" + Pos(7, 0)},
        {true, Mods({vssCtrl, vssShift}), {6, 0}, Pos(6, 0) + "-" + Pos(7, 0)},
        // With CtrlShiftSelects Shift alone does not select.
        {true, Mods({vssShift}), {6, 0}, ""},
    };
    for (const Case& c : cases) {
        Start({"abc def"}, {7, 0});
        engine.CtrlShiftSelects = c.ctrlShiftSelects;
        Key(vkLeft, c.shift);
        EXPECT_EQ(Cursor(), Pos(c.cursor)) << c.ctrlShiftSelects;
        EXPECT_EQ(Span(), c.selection) << c.ctrlShiftSelects;
    }
}

TEST_F(EditInput, ASelectingKeyDropsTheSelectionFirstWhenAskedAndEveryKeyClearsTheRequest)
{
    Start({"abcdef", "gh"}, {3, 0});
    // The old selection ends exactly at the cursor, so Shift+Right would give 0 to 4 if it were
    // extended. The expected 3 to 4 shows that it was dropped first.
    engine.SelStart = {0, 0};
    engine.SelEnd = {3, 0};
    engine.DropSelectionOnSelectKey = true;
    engine.HostSelectionMark = true;
    Key(vkRight, Mods({vssShift}));
    // The old selection went: a new one runs from the cursor before the press.
    EXPECT_EQ(Span(), Pos(3, 0) + "-" + Pos(4, 0));
    EXPECT_FALSE(engine.HostSelectionMark);
    EXPECT_FALSE(engine.DropSelectionOnSelectKey);

    engine.DropSelectionOnSelectKey = true;
    // Q has no command and leaves the text alone, yet the request must still be used up, or it
    // would drop a selection at some later press.
    Key('Q');
    EXPECT_FALSE(engine.DropSelectionOnSelectKey);
}

// --- The command prefix ---

TEST_F(EditInput, CtrlKThenHFlipsTheSelectionsVisibilityAndSwallowsTheCharacter)
{
    Start({"abc", "def"}, {1, 0});
    engine.SelStart = {0, 0};
    engine.SelEnd = {2, 0};
    const bool hidden = engine.SelectionHidden;

    // Calls KeyDown directly, since the zero written into the key can be seen only in a variable
    // of the test's own.
    uint16_t k = vkK;
    vShiftState ctrl = Mods({vssCtrl});
    engine.KeyDown(k, ctrl, nullptr);
    EXPECT_EQ(k, 0) << "the prefix key is taken";
    EXPECT_TRUE(engine.CommandPrefixPending);
    EXPECT_EQ(LinesOf(engine), (Lines{"abc", "def"}));

    // Without this, text drawn by the Ctrl+K press could satisfy the search for "def" below.
    driver.calls.clear();
    Key(vkH);
    EXPECT_EQ(engine.SelectionHidden, !hidden);
    EXPECT_FALSE(engine.CommandPrefixPending);
    EXPECT_EQ(engine.SkipCharCount, 1);
    // The whole text was painted again.
    std::vector<std::string> drawn;
    for (const testsupport::DrawCall& call : driver.Named("TextOutRect"))
        drawn.push_back(call.text);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "def"), drawn.end()) << driver.Log();

    // The character of the same press is swallowed, the next one is typed.
    Type("h");
    EXPECT_EQ(LinesOf(engine), (Lines{"abc", "def"}));
    EXPECT_EQ(engine.SkipCharCount, 0);
    // A third key is no command: H changes nothing, its character is typed.
    Key(vkH);
    EXPECT_EQ(engine.SelectionHidden, !hidden);
    Type("h");
    EXPECT_EQ(LinesOf(engine), (Lines{"ahbc", "def"}));
}

TEST_F(EditInput, CtrlKThenAnotherKeyActsAsWithoutThePrefix)
{
    Start({"abc"}, {2, 0});
    Key(vkK, Mods({vssCtrl}));
    Key(vkLeft);
    EXPECT_EQ(Cursor(), Pos(1, 0));
    EXPECT_FALSE(engine.CommandPrefixPending);
    // Nothing is to be skipped here, unlike after Ctrl+K and H, so the x that follows is typed at
    // column 1.
    EXPECT_EQ(engine.SkipCharCount, 0);
    Type("x");
    EXPECT_EQ(LinesOf(engine), Lines{"axbc"});
}

// --- Clipboard keys ---

TEST_F(EditInput, ShiftInsertPastesAndSelectsThePastedText)
{
    Start({"ab"}, {1, 0});
    clipboard.text = "xy\r\nz";
    clipboard.holds = true;
    Key(vkInsert, Mods({vssShift}));
    EXPECT_EQ(LinesOf(engine), (Lines{"axy", "zb"}));
    EXPECT_EQ(Span(), Pos(1, 0) + "-" + Pos(1, 1));
    EXPECT_EQ(Cursor(), Pos(1, 1));
    // Insert with Shift or Ctrl is a clipboard command and must not switch the overwrite mode as
    // well.
    EXPECT_FALSE(engine.IsOverwrite);
}

TEST_F(EditInput, CtrlInsertCopiesAndLeavesTheText)
{
    Start({"abcd"}, {3, 0});
    // The start lies behind the end, as after selecting leftwards. The copy must still read
    // forwards: columns 1 and 2, "bc", with the later end excluded.
    engine.SelStart = {3, 0};
    engine.SelEnd = {1, 0};
    Key(vkInsert, Mods({vssCtrl}));
    EXPECT_EQ(clipboard.text, "bc");
    EXPECT_EQ(LinesOf(engine), Lines{"abcd"});
    EXPECT_EQ(Cursor(), Pos(3, 0));
    EXPECT_FALSE(engine.IsOverwrite);
}

TEST_F(EditInput, CtrlDeleteDeletesWithoutTheClipboardAndShiftDeleteCuts)
{
    struct Case {
        vShiftState shift;
        int opens;
        std::string clipboardText;
    } cases[] = {
        {Mods({vssCtrl}), 0, "kept"},
        {Mods({vssShift}), 1, "bc"},
    };
    for (const Case& c : cases) {
        Start({"abcd", "ef"}, {3, 0});
        engine.SelStart = {1, 0};
        engine.SelEnd = {3, 0};
        // Resets opens and holds for the row. The value is assigned into the same object, so the
        // override set up by the fixture stays valid.
        clipboard = OneTextClipboard{};
        clipboard.text = "kept";
        Key(vkDelete, c.shift);
        EXPECT_EQ(LinesOf(engine), (Lines{"ad", "ef"}));
        EXPECT_EQ(Cursor(), Pos(1, 0));
        EXPECT_EQ(clipboard.opens, c.opens);
        EXPECT_EQ(clipboard.text, c.clipboardText);
    }
}

// --- Typed characters ---

TEST_F(EditInput, TypingInsertsOrOverwritesWithinTheGrowLimit)
{
    // Each row types one x into "abc" at the given column. In the gap row, overwriting at column
    // 5, blanks fill columns 3 and 4 and the x lands in column 5, giving "abc  x".
    struct Case {
        bool overwrite;
        bool grow;
        int32_t column;
        std::string after;
        int32_t cursorAfter;
    } cases[] = {
        {false, true, 1, "axbc", 2},
        {false, true, 3, "abcx", 4},
        // Past the end the character is appended; the cursor stays within the line.
        {false, true, 5, "abcx", 4},
        // Inserting is not limited.
        {false, false, 3, "abcx", 3},
        {true, true, 1, "axc", 2},
        // At the end overwrite mode grows the line; the caret stays on the last character.
        {true, true, 3, "abcx", 3},
        // Past the end the gap is filled with blanks.
        {true, true, 5, "abc  x", 5},
        // Without growth the end takes nothing and the caret stays on the last character.
        {true, false, 3, "abc", 2},
        {true, false, 9, "abc", 2},
        {true, false, 2, "abx", 2},
        {true, false, 0, "xbc", 1},
    };
    for (const Case& c : cases) {
        Start({"abc"}, {c.column, 0});
        // Both modes are set for each row, because Start restores the text but does not pass them
        // on.
        engine.IsOverwrite = c.overwrite;
        engine.IsAllowGrowText = c.grow;
        Type("x");
        const std::string name =
            std::to_string(c.overwrite) + std::to_string(c.grow) + std::to_string(c.column);
        EXPECT_EQ(LinesOf(engine), Lines{c.after}) << name;
        EXPECT_EQ(Cursor(), Pos(c.cursorAfter, 0)) << name;
    }
}

TEST_F(EditInput, TypingOnAnEmptyLineWithoutGrowthChangesNothing)
{
    for (const Lines& lines : {Lines{""}, Lines{"", "ab"}}) {
        Start(lines, {0, 0});
        engine.IsOverwrite = true;
        engine.IsAllowGrowText = false;
        Type("xy");
        EXPECT_EQ(LinesOf(engine), lines);
        EXPECT_EQ(engine.CursorPos.y, 0);
        // Only an upper limit: the empty line has no character to stand on, and the test leaves
        // the exact column open.
        EXPECT_LE(engine.CursorPos.x, 0);
    }
}

TEST_F(EditInput, WithoutCursorMovementCharactersGoInFrontOfEachOther)
{
    Start({"xy"}, {0, 0});
    engine.NoMoveCursorThenInput = true;
    // The cursor stays at 0 after the a, so the b is inserted in front of it and "xy" becomes
    // "baxy".
    Type("ab");
    EXPECT_EQ(LinesOf(engine), Lines{"baxy"});
    EXPECT_EQ(Cursor(), Pos(0, 0));
}

TEST_F(EditInput, TypingMovesTheCursorToTheNextEditableColumnOfTheMask)
{
    vMaskHolder mask;
    mask.MaskText = kl("99-99");
    mask.MaskPlaceholders = kl("9");
    engine.Mask = &mask;
    Start({"12-34"}, {1, 0});
    engine.IsOverwrite = true;
    // The 7 replaces the 2 at column 1. Column 2 holds the mask's "-", which is no placeholder, so
    // the cursor goes on to column 3.
    Type("7");
    EXPECT_EQ(LinesOf(engine), Lines{"17-34"});
    EXPECT_EQ(Cursor(), Pos(3, 0));
    // The mask is a local and the engine belongs to the fixture, which outlives the test body; the
    // pointer must be cleared before the mask goes.
    engine.Mask = nullptr;
}

TEST_F(EditInput, ASelectionEndAtTheLineEndFollowsTheTypedCharacter)
{
    struct Case {
        vPoint<int32_t> selEnd;
        vPoint<int32_t> selEndAfter;
    } cases[] = {
        {{3, 0}, {4, 0}},
        {{2, 0}, {2, 0}},
        {{3, 1}, {3, 1}},
    };
    for (const Case& c : cases) {
        Start({"abc", "def"}, {3, 0});
        engine.SelStart = {0, 0};
        engine.SelEnd = c.selEnd;
        Type("d");
        EXPECT_EQ(Pos(engine.SelEnd), Pos(c.selEndAfter)) << Pos(c.selEnd);
        EXPECT_EQ(Pos(engine.SelStart), Pos(0, 0));
    }
}

TEST_F(EditInput, BackspaceRemovesOneCharacterAndTypesNone)
{
    Start({"abc"}, {2, 0});
    uint16_t key = vkBack;
    vShiftState none;
    engine.KeyDown(key, none, nullptr);
    uint16_t character = vkBack;
    // Windows sends a Backspace press both as a key and as character 8. If the character acted as
    // well, the result would not be "ac".
    engine.DoChar(character, none);
    EXPECT_EQ(LinesOf(engine), Lines{"ac"});
    EXPECT_EQ(Cursor(), Pos(1, 0));
}

TEST_F(EditInput, ControlCharactersAreNotTypedAndHighCodesAre)
{
    Start({"ab"}, {1, 0});
    for (uint16_t code : {0, 8, 9, 13, 27, 31}) {
        vShiftState none;
        engine.DoChar(code, none);
    }
    EXPECT_EQ(LinesOf(engine), Lines{"ab"});
    // Only the low byte is the character: 0x1E0 is 0xE0.
    uint16_t code = 0x1E0;
    vShiftState none;
    engine.DoChar(code, none);
    // The literal is split because b is a hex digit: written in one piece, the escape would take
    // it in as part of the number.
    EXPECT_EQ(LinesOf(engine), Lines{"a\xE0"
                                     "b"});
    EXPECT_EQ(Cursor(), Pos(2, 0));
}

TEST_F(EditInput, TypingWithoutACursorLineChangesNothing)
{
    // An engine with neither lines nor a driver, so typing must return without needing either of
    // them.
    vEditEngine bare;
    uint16_t code = 'x';
    vShiftState none;
    bare.DoChar(code, none);
    EXPECT_EQ(bare.Lines.Count, 0);

    // One line behind the last of the two, and one before the first. The cursor must stay at the
    // bad position, and no changed line may be recorded.
    for (vPoint<int32_t> cursor : {vPoint<int32_t>{0, 2}, vPoint<int32_t>{0, -1}}) {
        Start({"ab", "cd"}, cursor);
        Type("x");
        EXPECT_EQ(LinesOf(engine), (Lines{"ab", "cd"}));
        EXPECT_EQ(Cursor(), Pos(cursor));
        EXPECT_EQ(engine.ChangedLines.count, 0);
    }
}

TEST_F(EditInput, TypingRecordsAndRedrawsTheChangedLine)
{
    Start({"ab", "cd"}, {1, 1});
    Type("x");
    EXPECT_EQ(engine.ChangedLines.count, 0) << "the redraw took the line";
    bool drawn = false;
    for (const testsupport::DrawCall& call : driver.Named("TextOutRect"))
        drawn = drawn || call.text.find("cxd") != std::string::npos;
    EXPECT_TRUE(drawn) << driver.Log();
}

// --- The key filter ---

TEST_F(EditInput, TheKeyFilterChangesTheKeyOrTakesTheEventOver)
{
    SwappingFilter filter;
    engine.KeyFilter = &filter;
    Start({"abcd"}, {2, 0});

    // Left arrives as Right, so the cursor goes from 2 to 3. There the x typed next goes in as y,
    // giving "abcyd" with the cursor at 4.
    filter.from = vkLeft;
    filter.to = vkRight;
    Key(vkLeft);
    EXPECT_EQ(Cursor(), Pos(3, 0));

    filter.from = 'x';
    filter.to = 'y';
    Type("x");
    EXPECT_EQ(LinesOf(engine), Lines{"abcyd"});

    // From here on the engine must ignore the events, though the filter still logs them: Delete,
    // Left and z appear in seen but leave text and cursor as they were.
    filter.takeOver = true;
    Key(vkDelete);
    Key(vkLeft);
    Type("z");
    EXPECT_EQ(LinesOf(engine), Lines{"abcyd"});
    EXPECT_EQ(Cursor(), Pos(4, 0));

    uint16_t key = vkLeft;
    vShiftState none;
    engine.KeyUp(key, none, nullptr);
    EXPECT_EQ(filter.seen, (std::vector<std::string>{"37", "120 char", "46", "37", "122 char", "37 up"}));
    // The filter is a local of this test, while the engine lives on until the fixture is
    // destroyed.
    engine.KeyFilter = nullptr;
}

// --- Pseudo-keys ---

TEST_F(EditInput, PseudoKeysAddTheHostsDirectionAndTwoAsksForARedraw)
{
    Start({"abc"}, {1, 0});
    vBorders dir;
    Key(1, {}, &dir);
    EXPECT_TRUE(dir.Contains(vbsNone));
    EXPECT_EQ(Cursor(), Pos(1, 0));
    EXPECT_TRUE(driver.calls.empty()) << driver.Log();

    // Key 1 has already added vbsNone; without a fresh set the check for key 2 would pass by
    // itself.
    dir = vBorders();
    Key(2, {}, &dir);
    EXPECT_TRUE(dir.Contains(vbsNone));
    EXPECT_EQ(Cursor(), Pos(1, 0));
    EXPECT_EQ(Pos(engine.PrevCursorPos), Pos(-1, -1));
    EXPECT_FALSE(driver.calls.empty()) << "the cursor line is laid out again";
    EXPECT_EQ(LinesOf(engine), Lines{"abc"});
}

// --- Mouse ---

TEST_F(EditInput, MousePressesPlaceTheCursorOnlyWithTheLeftButton)
{
    struct Case {
        const char* name;
        vShiftState shift;
        bool ctrlShiftSelects;
        bool ignoreCtrlShift;
        vPoint<int32_t> cursor;
        std::string selection;
    } cases[] = {
        {"left", Mods({vssLeftButton}), false, false, {2, 1}, ""},
        {"right", Mods({vssRightButton}), false, false, {0, 0}, ""},
        {"left with Shift extends",
         Mods({vssLeftButton, vssShift}),
         false,
         false,
         {2, 1},
         Pos(0, 0) + "-" + Pos(2, 1)},
        {"Ctrl+Shift ignored", Mods({vssLeftButton, vssShift, vssCtrl}), true, true, {0, 0}, ""},
        {"Ctrl+Shift selects",
         Mods({vssLeftButton, vssShift, vssCtrl}),
         true,
         false,
         {2, 1},
         Pos(0, 0) + "-" + Pos(2, 1)},
        {"Shift alone under CtrlShiftSelects", Mods({vssLeftButton, vssShift}), true, false, {2, 1}, ""},
    };
    for (const Case& c : cases) {
        Start({"abcd", "efgh"}, {0, 0});
        engine.SetXYOffset(10, 20);
        engine.CtrlShiftSelects = c.ctrlShiftSelects;
        engine.IgnoreCtrlShiftClick = c.ignoreCtrlShift;
        // No row releases the button, so the flag is cleared by hand; otherwise the check after
        // the press would pass on the previous row's value.
        engine.MouseButtonDown = false;
        vShiftState shift = c.shift;
        // Column 2 begins 4 + 12 pixels into the area; line 1 covers rows 14 to 28.
        engine.MouseDown(10 + 17, 20 + 20, shift);
        // Holds for the right button and for the ignored click too: the press is noted even when
        // it does not place the cursor.
        EXPECT_TRUE(engine.MouseButtonDown) << c.name;
        EXPECT_EQ(Pos(engine.LastMousePos), Pos(17, 20)) << c.name;
        EXPECT_EQ(Cursor(), Pos(c.cursor)) << c.name;
        EXPECT_EQ(Span(), c.selection) << c.name;
        EXPECT_FALSE(engine.SelectModifier) << c.name;
    }
}

TEST_F(EditInput, APressInAScrolledViewLandsOnTheCharacterUnderThePointer)
{
    vShiftState left = Mods({vssLeftButton});
    // Scrolled five characters to the left: column 7 begins 4 + 42 - 30 pixels into the area.
    for (const int32_t scroll : {0, -30}) {
        Start({"abcdefghij"}, {0, 0});
        engine.XScroll = scroll;
        const int32_t column = scroll == 0 ? 2 : 7;
        // Both rounds press at the same x: 4 + 12 + 0 + 1 and 4 + 42 - 30 + 1 are both 17. Only
        // the scroll offset makes it column 2 in one and column 7 in the other.
        engine.MouseDown(4 + 6 * column + scroll + 1, 5, left);
        EXPECT_EQ(Cursor(), Pos(column, 0)) << "scrolled by " << scroll;
    }
}

TEST_F(EditInput, APressWithoutVisibleRowsStaysInsideTheLines)
{
    vShiftState left = Mods({vssLeftButton});
    vEditEngine& e = engine;
    SetState(e, {}, {0, 0}, {vNoPosition, vNoPosition}, {vNoPosition, vNoPosition});
    e.MouseDown(50, 50, left);
    EXPECT_EQ(Cursor(), Pos(0, 0));

    // A top line left over from a longer text, no row painted.
    SetState(e, {"ab", "cd"}, {1, 1}, {vNoPosition, vNoPosition}, {vNoPosition, vNoPosition});
    // Far behind the two lines, so a line worked out from the top line has to be brought back into
    // the text.
    e.TopLine = 7;
    e.VisualHeight = 0;
    e.MouseDown(8, 5, left);
    EXPECT_GE(e.CursorPos.y, 0);
    EXPECT_LT(e.CursorPos.y, 2);
    EXPECT_EQ(LinesOf(e), (Lines{"ab", "cd"}));
}

TEST_F(EditInput, MouseMoveNoticesAReleaseMadeElsewhere)
{
    Start({"ab"}, {0, 0});
    vShiftState left = Mods({vssLeftButton}), none;
    engine.MouseDown(5, 5, left);
    const std::string pressed = Cursor();
    engine.MouseMove(30, 5, left);
    EXPECT_TRUE(engine.MouseButtonDown);
    EXPECT_EQ(Cursor(), pressed) << "dragging does not move the cursor";
    // No button in the set means that it was let go where the engine got no MouseUp; the move
    // itself has to clear the flag.
    engine.MouseMove(30, 5, none);
    EXPECT_FALSE(engine.MouseButtonDown);

    engine.MouseDown(5, 5, left);
    engine.MouseUp(5, 5, left);
    EXPECT_FALSE(engine.MouseButtonDown);

    bool handled = false;
    vShiftState wheel = Mods({vssCtrl});
    engine.MouseWheel(wheel, 120, 5, 5, handled);
    // The wheel call stores the modifiers it is given but leaves handled false, and the top line
    // stays at 0.
    EXPECT_TRUE(engine.ShiftState.Contains(vssCtrl));
    EXPECT_FALSE(handled);
    EXPECT_EQ(engine.TopLine, 0);
    EXPECT_TRUE(engine.MouseLeave(0, 0, none));
}

} // namespace
