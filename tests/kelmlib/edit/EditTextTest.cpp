// Text loading and reading, Enter and the deleting operations of the edit engine, checked on the
// text, the cursor and the selection.
#include "kelmlib/edit/Veditengine.h"

#include "EditTextHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <random>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define EDITTEXT_HEAP_COUNTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EDITTEXT_HEAP_COUNTED 1
#endif
#endif
#ifdef EDITTEXT_HEAP_COUNTED
// The sanitizer's count of the bytes allocated and not yet freed (its allocator interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace edittext;

namespace {

std::string Blanks(int n)
{
    return std::string(size_t(n), ' ');
}

// The bytes the process holds on the heap, or -1 where nothing counts them (builds without ASan).
int64_t HeapBytesInUse()
{
#ifdef EDITTEXT_HEAP_COUNTED
    return int64_t(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}

// A text of n lines "line <i>", CR LF between them.
std::string NumberedText(int n, const std::string& prefix = "line ")
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += (i > 0 ? "\r\n" : "") + prefix + std::to_string(i);
    return text;
}

TEST(EditText, LoadThenGetTextGivesBackAnyTextWithoutTabs)
{
    // Pieces that make every arrangement of CR, LF and their pair likely, at the start and the end.
    const char* pieces[] = {"a", "b", " ", "\r", "\n", "\r\n", "\r\n", "xyz"};
    std::mt19937 random(23);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int n = int(random() % 12);
        for (int i = 0; i < n; ++i)
            text += pieces[random() % std::size(pieces)];
        vEditEngine engine;
        SetLines(engine, {"old", "lines"});
        engine.LoadText(kl(text.c_str()), false, false, false);

        EXPECT_EQ(TextOf(engine.GetText()), text) << round;
        int breaks = 0;
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
            ++breaks;
        EXPECT_EQ(engine.Lines.Count, breaks + 1) << round;
        for (const std::string& line : LinesOf(engine))
            EXPECT_EQ(line.find("\r\n"), std::string::npos) << round;
    }
}

TEST(EditText, LoadSplitsAtLineBreaksAndExpandsTabs)
{
    struct Case {
        const char* text;
        Lines lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\r\n", {"a", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\r\na", {"", "a"}},
        {"", {""}},
        {"a\nb\n", {"a\nb\n"}},
        {"a\rb\r\n\rc", {"a\rb", "\rc"}},
        // The character after a tab goes one column beyond the next multiple of 8.
        {"\tx", {Blanks(9) + "x"}},
        {"ab\tx", {"ab" + Blanks(7) + "x"}},
        {"1234567\tx", {"1234567" + Blanks(2) + "x"}},
        {"12345678\tx", {"12345678" + Blanks(9) + "x"}},
        {"\t\tx", {Blanks(17) + "x"}},
        {"a\r\n\tb", {"a", Blanks(9) + "b"}},
    };
    for (const Case& c : cases) {
        vEditEngine engine;
        engine.LoadText(kl(c.text), false, false, false);
        EXPECT_EQ(LinesOf(engine), c.lines) << c.text;
    }
}

TEST(EditText, LoadResetsTopLineAndLeavesTheCallersTextAlone)
{
    vEditEngine engine;
    SetLines(engine, {"one", "two", "three"});
    engine.TopLine = 2;
    engine.CursorPos = {2, 1};
    engine.SelStart = {1, 0};
    engine.SelEnd = {2, 2};
    kl text("x\r\ny");
    text.CurPos = 3;
    engine.LoadText(text, false, false, false);

    EXPECT_EQ(LinesOf(engine), (Lines{"x", "y"}));
    EXPECT_EQ(engine.TopLine, 0);
    EXPECT_EQ(Pos(engine.CursorPos), Pos(2, 1));
    EXPECT_EQ(Selection(engine), Pos(1, 0) + "-" + Pos(2, 2));
    EXPECT_EQ(TextOf(text), "x\r\ny");
    EXPECT_EQ(text.CurPos, 3);
}

TEST(EditText, AppendKeepsTheOldLinesAndExpandsTheirTabs)
{
    vEditEngine engine;
    SetLines(engine, {"\told", "kept"});
    engine.Lines.GetAt(1)->LineY = 14;
    engine.LoadText(kl("new\r\n\tline"), true, false, false);

    EXPECT_EQ(LinesOf(engine), (Lines{Blanks(9) + "old", "kept", "new", Blanks(9) + "line"}));
    EXPECT_EQ(engine.Lines.GetAt(1)->LineY, 14);
    EXPECT_EQ(engine.Lines.GetAt(2)->LineY, 0);
    EXPECT_EQ(engine.Lines.GetAt(2)->LineHeight, 0);
}

// Loaded lines live in a store of the load's; lines made one by one live alone on the heap. Every
// way a line goes must give either kind back where it came from (ASan checks the frees on the host),
// and lines of both kinds mixed in one list must stay in their order.
TEST(EditText, LoadedAndSingleLinesMixedInOneListAreFreedByEveryPath)
{
    struct Case {
        const char* what;
        void (*removeAll)(vEditEngine&);
    } cases[] = {
        {"list cleared", [](vEditEngine& e) { e.Lines.Clear(); }},
        {"loaded over", [](vEditEngine& e) { e.LoadText(kl(""), false, false, false); }},
        {"loaded as one line", [](vEditEngine& e) { e.LoadText(kl("z"), false, true, false); }},
        {"ranges, middle first",
         [](vEditEngine& e) {
             e.DeleteRange(3, 5, false);
             e.DeleteRange(0, 2, false);
             e.DeleteRange(0, e.Lines.Count, false);
         }},
        {"cursor lines from the end",
         [](vEditEngine& e) {
             while (e.Lines.Count > 1) {
                 e.CursorPos = {0, e.Lines.Count - 1};
                 e.DeleteCursorLine();
             }
         }},
        {"joins then the cursor node",
         [](vEditEngine& e) {
             while (e.Lines.Count > 1) {
                 e.CursorPos = {0, 1};
                 e.DeleteChar(8);
             }
             e.Lines.GetFirst();
             e.Lines.DeleteCurrent();
         }},
        {"engine destroyed", nullptr},
    };
    const int64_t before = HeapBytesInUse();
    for (const Case& c : cases) {
        {
            vEditEngine engine;
            SetLines(engine, {"made", "by new"});
            engine.LoadText(kl(NumberedText(6, "loaded ").c_str()), true, false, false);
            EXPECT_EQ(engine.Lines.Current, engine.Lines.Tail) << c.what << ": the cursor on the last line";
            engine.InsertLines(3, 2);
            engine.CursorPos = {3, 6};
            engine.InsertLines(6, 0);
            engine.LoadText(kl("more\r\nlines"), true, false, false);
            EXPECT_EQ(LinesOf(engine), (Lines{"made", "by new", "loaded 0", "loaded 1", "", "", "loa",
                                              "ded 2", "loaded 3", "loaded 4", "loaded 5", "more", "lines"}))
                << c.what;
            if (c.removeAll) {
                c.removeAll(engine);
                EXPECT_LE(engine.Lines.Count, 1) << c.what;
            }
        }
        if (before >= 0) {
            EXPECT_EQ(HeapBytesInUse(), before) << c.what;
        }
    }
}

// The lines of many loads go back to the heap whichever way they are removed: what a load takes is
// given back once its lines are gone, it does not pile up.
TEST(EditText, ManyLoadsAndClearsGiveTheirMemoryBack)
{
    const kl text(NumberedText(2000).c_str());
    const int64_t before = HeapBytesInUse();
    if (before < 0)
        GTEST_SKIP() << "the heap is counted only in builds with ASan";
    int64_t oneText = 0, most = 0;
    {
        vEditEngine engine;
        const int64_t empty = HeapBytesInUse();
        for (int round = 0; round < 60; ++round) {
            // Every third round appends to what is there; the others load over it.
            engine.LoadText(text, round % 3 == 1, false, false);
            if (round == 0)
                oneText = HeapBytesInUse() - empty;
            most = std::max(most, HeapBytesInUse() - empty);
            switch (round % 4) {
            case 0:
                break; // the next load clears
            case 1:
                engine.DeleteRange(0, engine.Lines.Count, false);
                break;
            case 2:
                // All but every 500th line, then those.
                for (int32_t i = engine.Lines.Count - 1; i >= 0; --i)
                    if (i % 500 != 0)
                        engine.DeleteRange(i, 1, true);
                ASSERT_EQ(engine.Lines.Count, 4) << round;
                engine.Lines.Clear();
                break;
            case 3:
                engine.Lines.Clear();
                EXPECT_EQ(HeapBytesInUse(), empty) << round;
                break;
            }
        }
    }
    EXPECT_EQ(HeapBytesInUse(), before);
    // The engine never held more than two texts at once, and never more memory than two loads take.
    EXPECT_GT(oneText, text.count);
    EXPECT_LE(most, 2 * oneText + oneText / 8);
}

// A text with more lines than the list's count can take fails as an allocation does, before any of
// its lines is linked, and frees the lines it made.
TEST(EditText, LoadBeyondTheCountALineListHoldsFailsAndLeavesTheLinesAsTheyWere)
{
    const int64_t before = HeapBytesInUse();
    {
        vEditEngine engine;
        SetLines(engine, {"a", "b"});
        // Only the count says the list is nearly full: the load may link one line more, not three.
        engine.Lines.Count = INT32_MAX - 1;
        EXPECT_THROW(engine.LoadText(kl("x\r\ny\r\nz"), true, false, false), std::bad_alloc);
        EXPECT_EQ(engine.Lines.Count, INT32_MAX - 1);
        engine.Lines.Count = 2;
        EXPECT_EQ(LinesOf(engine), (Lines{"a", "b"}));
        engine.LoadText(kl("x"), true, false, false);
        EXPECT_EQ(LinesOf(engine), (Lines{"a", "b", "x"}));
    }
    if (before >= 0) {
        EXPECT_EQ(HeapBytesInUse(), before);
    }
}

TEST(EditText, AsOneLinePutsTheWholeTextIntoOneLineUnchanged)
{
    const std::string text = "a\r\n\tb\r\n";
    for (const Lines& before : {Lines{}, Lines{"only"}, Lines{"one", "two", "three"}}) {
        vEditEngine engine;
        SetLines(engine, before);
        engine.LoadText(kl(text.c_str()), false, true, false);
        EXPECT_EQ(LinesOf(engine), Lines{text}) << before.size() << " lines before";
    }
}

TEST(EditText, GetTextOfAnEngineWithoutLinesIsEmpty)
{
    vEditEngine engine;
    EXPECT_EQ(TextOf(engine.GetText()), "");
    SetLines(engine, {"a", "", "b"});
    EXPECT_EQ(TextOf(engine.GetText()), "a\r\n\r\nb");
}

// --- Enter ---

struct EnterCase {
    Lines lines;
    vPoint<int32_t> cursor;
    bool mask;
    Lines after;
    vPoint<int32_t> cursorAfter;
};

TEST(EditText, EnterSplitsWithIndentAndTrimsTrailingBlanksWithoutAMask)
{
    const EnterCase cases[] = {
        // In the middle: the new line takes the line's indent.
        {{"  abcd"}, {4, 0}, false, {"  ab", "  cd"}, {2, 1}},
        // Blanks typed at the end go without a mask and stay with one.
        {{"ab  "}, {4, 0}, false, {"ab", ""}, {0, 1}},
        {{"ab  "}, {4, 0}, true, {"ab  ", ""}, {0, 1}},
        {{"ab  cd"}, {4, 0}, false, {"ab", "cd"}, {0, 1}},
        // At the end: a new line of the indent.
        {{"  ab"}, {4, 0}, false, {"  ab", "  "}, {2, 1}},
        // A line of blanks takes the indent of the nearest line above with text.
        {{"   x", "  "}, {2, 1}, false, {"   x", "", "   "}, {3, 2}},
        // At column 0: the line empties, the new line has the text after the indent from above.
        {{"  ab", "cd"}, {0, 1}, false, {"  ab", "", "  cd"}, {2, 2}},
        {{"cd"}, {0, 0}, false, {"", "cd"}, {0, 1}},
        // Past the end of the line.
        {{"ab"}, {5, 0}, false, {"ab", ""}, {0, 1}},
    };
    // The engine only tests whether it has a mask.
    static int maskStandIn;
    auto* anyMask = reinterpret_cast<vMaskHolder*>(&maskStandIn);
    for (const EnterCase& c : cases) {
        vEditEngine engine;
        SetLines(engine, c.lines);
        engine.CursorPos = c.cursor;
        engine.Mask = c.mask ? anyMask : nullptr;
        engine.SelectModifier = true;
        engine.InsertLines(c.cursor.y, 0);
        EXPECT_EQ(LinesOf(engine), c.after) << c.lines[0] << " at " << Pos(c.cursor);
        EXPECT_EQ(Pos(engine.CursorPos), Pos(c.cursorAfter)) << c.lines[0] << " at " << Pos(c.cursor);
        EXPECT_FALSE(engine.SelectModifier);
        EXPECT_TRUE(engine.NeedFullRepaint);
    }
}

TEST(EditText, EnterPlacesTheNewLineBelowTheSplitOne)
{
    vEditEngine engine;
    SetLines(engine, {"abcd", "next"});
    vEditLine& line = *engine.Lines.GetAt(0);
    line.LineX = 3;
    line.LineY = 20;
    line.LineHeight = 14;
    line.LineWidth = 30;
    engine.CursorPos = {2, 0};
    engine.InsertLines(0, 0);

    vEditLine& split = *engine.Lines.GetAt(0);
    vEditLine& made = *engine.Lines.GetAt(1);
    EXPECT_EQ(split.LineY, 20);
    EXPECT_EQ(split.LineHeight, 14);
    EXPECT_EQ(made.LineX, 3);
    EXPECT_EQ(made.LineY, 34);
    EXPECT_EQ(made.PackedAppear.count, 0);
    EXPECT_EQ(LinesOf(engine), (Lines{"ab", "cd", "next"}));
}

TEST(EditText, EnterMovesTheSelectionWithTheText)
{
    constexpr int32_t none = vNoPosition;
    struct Case {
        const char* what;
        Lines lines;
        vPoint<int32_t> cursor, selStart, selEnd;
        vPoint<int32_t> startAfter, endAfter;
        bool overwriteWithoutGrowth = false;
    } cases[] = {
        {"split inside the selection", {"abcdef"}, {3, 0}, {1, 0}, {5, 0}, {1, 0}, {3, 1}},
        {"reversed selection", {"abcdef"}, {3, 0}, {5, 0}, {1, 0}, {1, 0}, {3, 1}},
        {"split at column 0", {"abcdef"}, {0, 0}, {0, 0}, {6, 0}, {0, 1}, {6, 1}},
        {"split after the selection", {"abcdef"}, {5, 0}, {1, 0}, {3, 0}, {1, 0}, {3, 0}},
        {"end on the split line", {"xy", "abcdef"}, {3, 1}, {1, 0}, {5, 1}, {1, 0}, {3, 2}},
        {"selection below", {"ab", "cd", "ef"}, {1, 0}, {0, 1}, {1, 2}, {0, 2}, {1, 3}},
        {"selection above", {"ab", "cd"}, {1, 1}, {0, 0}, {1, 0}, {0, 0}, {1, 0}},
        {"start at column 0 of the split line", {"ab", "cd"}, {0, 0}, {0, 0}, {1, 1}, {0, 1}, {1, 2}},
        {"below, overwrite without growth", {"ab", "cd", "ef"}, {1, 0}, {0, 1}, {1, 2}, {0, 1}, {1, 2}, true},
        {"no selection", {"abcdef"}, {3, 0}, {none, none}, {none, none}, {none, none}, {none, none}},
    };
    for (const Case& c : cases) {
        vEditEngine engine;
        SetState(engine, c.lines, c.cursor, c.selStart, c.selEnd);
        engine.IsOverwrite = c.overwriteWithoutGrowth;
        engine.IsAllowGrowText = !c.overwriteWithoutGrowth;
        engine.InsertLines(c.cursor.y, 0);
        EXPECT_EQ(Selection(engine), Pos(c.startAfter) + "-" + Pos(c.endAfter)) << c.what;
    }
}

TEST(EditText, InsertLinesAddsEmptyLinesAfterTheLine)
{
    vEditEngine engine;
    SetLines(engine, {"0", "1", "2", "3", "4", "5"});
    engine.CursorPos = {1, 4};
    engine.SelStart = {0, 4};
    engine.SelEnd = {1, 5};
    engine.InsertLines(3, 2);
    EXPECT_EQ(LinesOf(engine), (Lines{"0", "1", "2", "3", "", "", "4", "5"}));
    EXPECT_EQ(Pos(engine.CursorPos), Pos(1, 4));
    EXPECT_EQ(Selection(engine), Pos(0, 4) + "-" + Pos(1, 5));

    // Nothing for a negative count or a line that is not there.
    for (auto [line, count] : {std::pair{3, -1}, std::pair{-1, 1}, std::pair{8, 1}, std::pair{8, 0}}) {
        engine.InsertLines(line, count);
        EXPECT_EQ(engine.Lines.Count, 8) << line << " " << count;
    }
}

// --- Deleting ---

TEST(EditText, DeleteAndBackspaceRemoveOneCharacterAndJoinLines)
{
    struct Case {
        const char* what;
        Lines lines;
        vPoint<int32_t> cursor;
        int32_t key;
        vPoint<int32_t> selStart, selEnd;
        Lines after;
        vPoint<int32_t> cursorAfter, startAfter, endAfter;
    } cases[] = {
        {"Delete", {"abc"}, {1, 0}, 46, {0, 0}, {3, 0}, {"ac"}, {1, 0}, {0, 0}, {2, 0}},
        {"Backspace", {"abc"}, {2, 0}, 8, {0, 0}, {1, 0}, {"ac"}, {1, 0}, {0, 0}, {1, 0}},
        {"Delete before the selection",
         {"abcd"},
         {0, 0},
         46,
         {2, 0},
         {3, 0},
         {"bcd"},
         {0, 0},
         {1, 0},
         {2, 0}},
        {"Backspace at the start of the text",
         {"ab", "c"},
         {0, 0},
         8,
         {0, 0},
         {1, 1},
         {"ab", "c"},
         {0, 0},
         {0, 0},
         {1, 1}},
        {"Delete at the end of the text",
         {"ab", "c"},
         {1, 1},
         46,
         {0, 0},
         {1, 1},
         {"ab", "c"},
         {1, 1},
         {0, 0},
         {1, 1}},
        {"another key", {"abc"}, {1, 0}, 65, {0, 0}, {1, 0}, {"abc"}, {1, 0}, {0, 0}, {1, 0}},
        // Delete at the end of line 3 takes line 4 in; the cursor stays.
        {"Delete joins",
         {"l0", "l1", "l2", "abc", "de", "f"},
         {3, 3},
         46,
         {1, 4},
         {0, 5},
         {"l0", "l1", "l2", "abcde", "f"},
         {3, 3},
         {4, 3},
         {0, 4}},
        // Backspace at column 0 of line 3 appends it to line 2, the cursor at the old end of line 2.
        {"Backspace joins",
         {"l0", "l1", "xy", "abc", "de"},
         {0, 3},
         8,
         {1, 3},
         {1, 4},
         {"l0", "l1", "xyabc", "de"},
         {2, 2},
         {3, 2},
         {1, 3}},
        {"a reversed selection is ordered",
         {"abcd"},
         {0, 0},
         46,
         {3, 0},
         {2, 0},
         {"bcd"},
         {0, 0},
         {1, 0},
         {2, 0}},
    };
    for (const Case& c : cases) {
        vEditEngine engine;
        SetState(engine, c.lines, c.cursor, c.selStart, c.selEnd);
        engine.DeleteChar(c.key);
        EXPECT_EQ(LinesOf(engine), c.after) << c.what;
        EXPECT_EQ(Pos(engine.CursorPos), Pos(c.cursorAfter)) << c.what;
        EXPECT_EQ(Selection(engine), Pos(c.startAfter) + "-" + Pos(c.endAfter)) << c.what;
    }
}

TEST(EditText, DeleteCharRedrawsTheCursorLineAtOnce)
{
    LiveEngine live(300, 140);
    vEditEngine& engine = live.engine;
    testsupport::RecordingDriver& driver = live.driver;
    SetLines(engine, {"abc", "def"});
    engine.CalcSizes(0, -1);
    engine.GetVisibleRowCount(true);
    auto drawnTexts = [&] {
        std::string out;
        for (const testsupport::DrawCall& c : driver.Named("TextOutRect"))
            out += c.text;
        return out;
    };

    driver.calls.clear();
    engine.CursorPos = {1, 1};
    engine.DeleteChar(46);
    EXPECT_EQ(drawnTexts(), "df") << driver.Log();
    ASSERT_EQ(driver.Named("SetClipRect").size(), 1u);
    EXPECT_EQ(driver.Named("SetClipRect")[0].args, (std::vector<int32_t>{2, 0, 300, 140}));
    EXPECT_FALSE(driver.clipActive);

    // Suspended drawing draws nothing; a join leaves the drawing to the full repaint it asks for.
    driver.calls.clear();
    engine.DrawingSuspended = true;
    engine.DeleteChar(8);
    EXPECT_EQ(LinesOf(engine), (Lines{"abc", "f"}));
    engine.DrawingSuspended = false;
    engine.CursorPos = {3, 0};
    engine.DeleteChar(46);
    EXPECT_EQ(LinesOf(engine), Lines{"abcf"});
    EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();
    EXPECT_TRUE(engine.NeedFullRepaint);
}

TEST(EditText, DeleteCharsCanBeForbidden)
{
    for (int32_t key : {46, 8}) {
        vEditEngine engine;
        SetLines(engine, {"abc", "def"});
        engine.AllowDeleteChars = false;
        engine.CursorPos = {key == 8 ? 0 : 3, key == 8 ? 1 : 0};
        engine.DeleteChar(key);
        engine.CursorPos = {1, 0};
        engine.DeleteChar(key);
        EXPECT_EQ(LinesOf(engine), (Lines{"abc", "def"})) << key;

        // Word and line deletion still act.
        engine.CursorPos = {3, 0};
        engine.DeleteWord(vBorders().Include(vbsUp));
        EXPECT_EQ(LinesOf(engine), (Lines{"", "def"})) << key;
        engine.CursorPos = {0, 0};
        engine.DeleteCursorLine();
        EXPECT_EQ(LinesOf(engine), Lines{"def"}) << key;
    }
}

TEST(EditText, SelectionFollowsCharactersTypedOrRemovedOnTheCursorLine)
{
    struct Case {
        int32_t column, delta;
        vPoint<int32_t> startAfter, endAfter;
    } cases[] = {
        // Typed at the start: the start moves; typed at the end: the selection does not grow.
        {2, 1, {3, 0}, {6, 0}},
        {5, 1, {2, 0}, {5, 0}},
        {0, 2, {4, 0}, {7, 0}},
        {6, 1, {2, 0}, {5, 0}},
        // Removed before, at and after the start.
        {1, -1, {1, 0}, {4, 0}},
        {2, -1, {2, 0}, {4, 0}},
        {5, -1, {2, 0}, {5, 0}},
        // A block reaching over the start: the start goes to where the block began.
        {1, -3, {1, 0}, {2, 0}},
    };
    for (const Case& c : cases) {
        vEditEngine engine;
        SetLines(engine, {"abcdefgh", "other"});
        engine.CursorPos = {0, 0};
        engine.SelStart = {2, 0};
        engine.SelEnd = {5, 0};
        engine.ProcessCharCountChange(c.column, c.delta);
        EXPECT_EQ(Selection(engine), Pos(c.startAfter) + "-" + Pos(c.endAfter)) << c.column << " " << c.delta;
    }

    // Only the cursor line counts.
    vEditEngine engine;
    engine.CursorPos = {0, 1};
    engine.SelStart = {2, 0};
    engine.SelEnd = {5, 0};
    engine.ProcessCharCountChange(0, 4);
    EXPECT_EQ(Selection(engine), Pos(2, 0) + "-" + Pos(5, 0));
}

TEST(EditText, DeleteWordRemovesTheWordBeforeTheCursor)
{
    struct Case {
        const char* what;
        const char* delimiters;
        vPoint<int32_t> cursor;
        vBorders directions;
        std::string after;
        int32_t cursorAfter;
    } cases[] = {
        {"at the end", " ", {10, 0}, vBorders().Include(vbsUp), "alpha ", 6},
        {"past the end", " ", {14, 0}, vBorders().Include(vbsUp), "alpha ", 6},
        {"inside a word", " ", {8, 0}, vBorders().Include(vbsUp), "alpha ta", 6},
        {"after blanks", " ", {6, 0}, vBorders().Include(vbsUp), "beta", 0},
        {"no delimiters", "", {10, 0}, vBorders().Include(vbsUp), "", 0},
        {"column 0", " ", {0, 0}, vBorders().Include(vbsUp), "alpha beta", 0},
        {"other directions", " ", {10, 0}, vBorders().Include(vbsUp).Include(vbsLeft), "alpha beta", 10},
        {"no direction", " ", {10, 0}, vBorders(), "alpha beta", 10},
    };
    for (const Case& c : cases) {
        vEditEngine engine;
        SetLines(engine, {"alpha beta"});
        engine.WordDelimiters = kl(c.delimiters);
        engine.CursorPos = c.cursor;
        engine.DeleteWord(c.directions);
        EXPECT_EQ(LinesOf(engine), Lines{c.after}) << c.what;
        EXPECT_EQ(engine.CursorPos.x, c.cursorAfter) << c.what;
    }
}

TEST(EditText, DeleteWordKeepsTheLineAndTheSelectionInStep)
{
    vEditEngine engine;
    SetLines(engine, {"alpha beta gamma"});
    engine.WordDelimiters = kl(" ");
    vEditLine& line = *engine.Lines.GetAt(0);
    line.LineY = 28;
    line.LineWidth = 96;
    engine.CursorPos = {10, 0};
    engine.SelStart = {2, 0};
    engine.SelEnd = {16, 0};
    engine.DeleteWord(vBorders().Include(vbsUp));

    EXPECT_EQ(LinesOf(engine), Lines{"alpha  gamma"});
    EXPECT_EQ(Selection(engine), Pos(2, 0) + "-" + Pos(12, 0));
    EXPECT_EQ(line.LineY, 28);
    EXPECT_EQ(line.LineWidth, 96);
    ASSERT_EQ(engine.ChangedLines.count, 1);
    EXPECT_EQ(engine.ChangedLines[0], 0);
}

TEST(EditText, DeleteRangeRemovesWholeLinesAndMovesTheSelection)
{
    struct Case {
        const char* what;
        int32_t first, count;
        bool keepSelection;
        vPoint<int32_t> selStart, selEnd;
        int32_t linesAfter;
        vPoint<int32_t> startAfter, endAfter;
    } cases[] = {
        // Lines 2 to 4 go: an end inside goes to the end of line 1, one below moves up by three.
        {"inside and below", 2, 3, false, {0, 3}, {2, 7}, 7, {5, 1}, {2, 4}},
        {"reversed", 2, 3, false, {2, 7}, {0, 3}, 7, {5, 1}, {2, 4}},
        {"above", 2, 3, false, {0, 0}, {1, 1}, 7, {0, 0}, {1, 1}},
        {"kept", 2, 3, true, {0, 3}, {2, 7}, 7, {0, 3}, {2, 7}},
        {"from the first line", 0, 2, false, {1, 0}, {1, 1}, 8, {5, 0}, {5, 0}},
        {"count past the end", 8, 5, false, {1, 9}, {0, 9}, 8, {5, 7}, {5, 7}},
        {"count 0", 2, 0, false, {0, 3}, {2, 7}, 10, {0, 3}, {2, 7}},
        {"first past the end", 10, 1, false, {0, 3}, {2, 7}, 10, {0, 3}, {2, 7}},
    };
    for (const Case& c : cases) {
        vEditEngine engine;
        SetLines(engine,
                 {"line0", "line1", "line2", "line3", "line4", "line5", "line6", "line7", "line8", "line9"});
        engine.SelStart = c.selStart;
        engine.SelEnd = c.selEnd;
        engine.DeleteRange(c.first, c.count, c.keepSelection);
        EXPECT_EQ(engine.Lines.Count, c.linesAfter) << c.what;
        EXPECT_EQ(Selection(engine), Pos(c.startAfter) + "-" + Pos(c.endAfter)) << c.what;
        if (c.count == 0) {
            EXPECT_FALSE(engine.NeedFullRepaint);
        }
    }

    vEditEngine engine;
    SetLines(engine, {"a", "b", "c", "d", "e"});
    engine.DeleteRange(0, 2, false);
    EXPECT_EQ(LinesOf(engine), (Lines{"c", "d", "e"}));
    EXPECT_TRUE(engine.NeedFullRepaint); // the top line went

    // Overwrite mode without growth leaves the selection alone.
    engine.IsOverwrite = true;
    engine.IsAllowGrowText = false;
    engine.SelStart = {0, 2};
    engine.SelEnd = {0, 2};
    engine.DeleteRange(0, 1, false);
    EXPECT_EQ(Selection(engine), Pos(0, 2) + "-" + Pos(0, 2));
}

TEST(EditText, CtrlYDeletesTheCursorLine)
{
    struct Case {
        const char* what;
        Lines lines;
        vPoint<int32_t> cursor;
        Lines after;
        vPoint<int32_t> cursorAfter;
    } cases[] = {
        {"the only line is emptied", {"abc"}, {2, 0}, {""}, {0, 0}},
        {"a middle line", {"a", "b", "c"}, {1, 1}, {"a", "c"}, {0, 1}},
        {"the first line", {"a", "b", "c"}, {1, 0}, {"b", "c"}, {0, 0}},
        {"the last line", {"a", "b", "c"}, {1, 2}, {"a", "b"}, {0, 1}},
    };
    for (const Case& c : cases) {
        vEditEngine engine;
        SetLines(engine, c.lines);
        engine.CursorPos = c.cursor;
        engine.SelStart = {0, 0};
        engine.SelEnd = {1, 0};
        engine.SelectModifier = true;
        engine.DeleteCursorLine();
        EXPECT_EQ(LinesOf(engine), c.after) << c.what;
        EXPECT_EQ(Pos(engine.CursorPos), Pos(c.cursorAfter)) << c.what;
        EXPECT_FALSE(engine.SelectModifier) << c.what;
    }

    // The only line: the selection collapses and the line waits for its redraw.
    vEditEngine engine;
    SetLines(engine, {"abc"});
    engine.SelStart = {0, 0};
    engine.SelEnd = {3, 0};
    engine.DeleteCursorLine();
    EXPECT_EQ(Selection(engine), Pos(3, 0) + "-" + Pos(3, 0));
    ASSERT_EQ(engine.ChangedLines.count, 1);
    EXPECT_EQ(engine.ChangedLines[0], 0);

    // Lines below move up with the deleted line.
    SetLines(engine, {"a", "b", "c"});
    engine.CursorPos = {0, 0};
    engine.SelStart = {0, 1};
    engine.SelEnd = {1, 2};
    engine.DeleteCursorLine();
    EXPECT_EQ(Selection(engine), Pos(0, 0) + "-" + Pos(1, 1));
}

TEST(EditText, OperationsOnLinesThatAreNotThereChangeNothing)
{
    vEditEngine empty;
    empty.CursorPos = {3, 5};
    empty.DeleteChar(46);
    empty.DeleteChar(8);
    empty.DeleteWord(vBorders().Include(vbsUp));
    empty.DeleteCursorLine();
    empty.DeleteRange(0, 3, false);
    empty.InsertLines(0, 0);
    empty.InsertLines(0, 2);
    EXPECT_EQ(empty.Lines.Count, 0);

    vEditEngine engine;
    SetLines(engine, {"ab"});
    for (vPoint<int32_t> cursor :
         {vPoint<int32_t>{0, -1}, vPoint<int32_t>{0, 4}, vPoint<int32_t>{vNoPosition, vNoPosition}}) {
        engine.CursorPos = cursor;
        engine.DeleteChar(46);
        engine.DeleteChar(8);
        engine.DeleteWord(vBorders().Include(vbsUp));
        engine.DeleteCursorLine();
        EXPECT_EQ(LinesOf(engine), Lines{"ab"}) << Pos(cursor);
    }
}

} // namespace
