// The cursor model of the edit engine: direction moves, the column-pixel conversion, the limits of
// the cursor, the selection after a move, scrolling to the caret and the input mask. Measured on
// the recording driver: 6 pixels a character and 14 a line with the engine's default font.
#include "kelmlib/edit/Veditengine.h"

#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using testsupport::RecordingDriver;

// The word delimiters of the C++ preset.
const char* const cppDelimiters = " ;:,.?/|{}()[]!=<>^&*-\\+'\"~";

vBorders Dirs(std::initializer_list<vBorderSet> directions)
{
    vBorders set;
    for (vBorderSet d : directions)
        set.Include(d);
    return set;
}

// A kl without storage has a null data pointer, which std::string must not be built from; it comes
// out equal to an empty text.
std::string Str(const kl& text)
{
    return text.data ? std::string(text.data) : std::string();
}

// Carries the equality and stream output that the checks need, so that a failure prints a position
// as (3, 0).
struct Pos {
    int32_t x;
    int32_t y;
    friend bool operator==(const Pos&, const Pos&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Pos& p)
    {
        return out << '(' << p.x << ", " << p.y << ')';
    }
};

Pos P(const vPoint<int32_t>& p)
{
    return {p.x, p.y};
}

// An engine over a live recording driver, its lines stacked 14 pixels apart.
class CursorTest : public ::testing::Test {
protected:
    // Destroyed in reverse order: the engine goes before the driver whose address it holds, and
    // the driver before the set it uses.
    CANVASCOMMONSET set;
    RecordingDriver driver;
    vEditEngine engine;
    vMaskHolder mask;

    CursorTest()
    {
        driver.Common = &set;
        driver.SetCanvas(reinterpret_cast<void*>(1));
        engine.Driver = &driver;
        engine.VisualWidth = 600;
        engine.VisualHeight = 140;
        // A plain move hides the selection unless this is set, so tests about hiding set it
        // themselves.
        engine.PersistentSelection = true;
    }

    // Replaces the text and stacks the lines, so line i gets LineY 14 * i. Moves can pad and trim
    // a line, so the tables call this again for every case.
    void SetLines(const std::vector<std::string>& texts)
    {
        engine.Lines.Clear();
        int32_t y = 0;
        for (const std::string& text : texts) {
            auto* line = new vEditLine;
            static_cast<kl&>(*line) = kl(text.c_str());
            line->LineY = y;
            line->LineHeight = 14;
            y += 14;
            engine.Lines.Add(line);
        }
    }
    std::string Text(int32_t line) { return Str(*engine.Lines.GetAt(line)); }
    // The engine points at the fixture's mask from here on, so later moves in the same test are
    // masked ones.
    void UseMask(const char* text, const char* placeholders)
    {
        mask.MaskText = kl(text);
        mask.MaskPlaceholders = kl(placeholders);
        engine.Mask = &mask;
    }
    // Storage for the widths of the characters of a line (the hosts give it), or none.
    void UseWidthStorage(bool on)
    {
        // 64 places are enough, as the lines measured this way have at most eight characters,
        // filled blanks included. Clearing the flag makes the engine measure before it relies on
        // the new storage.
        engine.CharWidths.SetSize(on ? 64 : 0);
        engine.CharWidthsValid = false;
    }
    // Gives the position the engine would move to. CursorPos is not changed, so a test that wants
    // several steps writes the result back itself.
    Pos Move(std::initializer_list<vBorderSet> directions)
    {
        vBorders set = Dirs(directions);
        return P(engine.FindNextPosByDir(set, false));
    }
};

// --- The input mask ---

TEST(MaskHolderTest, DefaultStringShowsEditableColumnsAsFullStops)
{
    // Editable columns are those whose mask character is listed in placeholders; they turn into
    // full stops and the literals stay, so (999) 99 keeps its brackets and its blank.
    struct Case {
        const char* mask;
        const char* placeholders;
        std::string expected;
    } cases[] = {
        {"99-99", "9", "..-.."}, {"(999) 99", "9", "(...) .."}, {"A9-9A", "9A", "..-.."}, {"--", "9", "--"},
        {"", "9", ""},
    };
    for (const Case& c : cases) {
        vMaskHolder mask;
        mask.MaskText = kl(c.mask);
        mask.MaskPlaceholders = kl(c.placeholders);
        EXPECT_EQ(Str(mask.GetDefaultString()), c.expected) << c.mask;
        EXPECT_EQ(Str(mask.MaskText), c.mask) << "the mask itself stays";
    }
    vMaskHolder none;
    EXPECT_EQ(Str(none.GetDefaultString()), "");
}

TEST(MaskHolderTest, FindPosStepsToTheNearestEditableColumn)
{
    // A word step leaves the run of editable columns it stands in and stops at the first editable
    // column past the gap. In 99-99 that is 0 to 3 going right and 4 to 1 going left, the near end
    // of the other run. With no further run, 3 goes to 4, the last editable column.
    struct Case {
        const char* mask;
        int32_t pos;
        std::initializer_list<vBorderSet> dir;
        bool skipGroup;
        int32_t expected;
    } cases[] = {
        // Plain steps over the literal hyphen.
        {"99-99", 1, {vbsRight}, false, 3},
        {"99-99", 3, {vbsLeft}, false, 1},
        {"99-99", 2, {vbsRight}, false, 3},
        {"99-99", 2, {vbsLeft}, false, 1},
        {"99-99", 0, {vbsRight}, false, 1},
        // Word steps leave the current run first.
        {"99-99", 0, {vbsRight}, true, 3},
        {"99-99", 4, {vbsLeft}, true, 1},
        {"99-99", 3, {vbsRight}, true, 4},
        // The edges stay.
        {"99-99", 4, {vbsRight}, false, 4},
        {"99-99", 0, {vbsLeft}, false, 0},
        // Positions outside the mask are not editable, but a step from them finds the mask.
        {"99-99", -1, {vbsRight}, false, 0},
        {"99-99", 9, {vbsLeft}, false, 4},
        {"99-99", 12, {vbsRight}, false, 12},
        // A literal first column: a left step finds nothing and stays.
        {"(99)", 1, {vbsLeft}, false, 1},
        {"(99)", 0, {vbsLeft}, false, 0},
        {"(99)", 0, {vbsRight}, false, 1},
        {"(99)", 2, {vbsRight}, false, 2},
        // No editable column at all.
        {"--", 0, {vbsRight}, false, 0},
        {"--", 1, {vbsLeft}, false, 1},
        // Left wins over right; no direction gives the position back.
        {"99-99", 3, {vbsLeft, vbsRight}, false, 1},
        {"99-99", 2, {}, false, 2},
        {"99-99", 2, {vbsUp, vbsLineEnd}, true, 2},
    };
    for (const Case& c : cases) {
        vMaskHolder mask;
        mask.MaskText = kl(c.mask);
        mask.MaskPlaceholders = kl("9");
        vBorders dir = Dirs(c.dir);
        EXPECT_EQ(mask.FindPos(c.pos, dir, c.skipGroup), c.expected)
            << c.mask << " from " << c.pos << (c.skipGroup ? " by word" : "");
    }
}

// --- Direction moves without measuring ---

TEST_F(CursorTest, HorizontalMovesPadAndStopAsFlagsSay)
{
    // A column counts the characters before the cursor, so 3 is behind the last letter of abc.
    // Stepping right from virtual column 5 needs column 6 to exist, so three blanks are added.
    // Without growth the limit is 2, the last letter itself, and without virtual blanks it is 3.
    struct Case {
        const char* name;
        int32_t column;
        std::initializer_list<vBorderSet> dir;
        bool continuous;
        bool grow;
        int32_t expected;
        std::string after;
    } cases[] = {
        {"left at column 0 stays", 0, {vbsLeft}, true, true, 0, "abc"},
        {"left steps one", 2, {vbsLeft}, true, true, 1, "abc"},
        {"left from a virtual column fills nothing", 5, {vbsLeft}, true, true, 4, "abc"},
        {"left wins over right", 2, {vbsLeft, vbsRight}, true, true, 1, "abc"},
        {"right steps one", 1, {vbsRight}, true, true, 2, "abc"},
        {"right at the end adds one blank", 3, {vbsRight}, true, true, 4, "abc "},
        {"right past the end fills to the cursor", 5, {vbsRight}, true, true, 6, "abc   "},
        {"right at the end without virtual blanks stays", 3, {vbsRight}, false, true, 3, "abc"},
        {"right without growth stops on the last character", 1, {vbsRight}, true, false, 2, "abc"},
        {"right without growth on the last character stays", 2, {vbsRight}, true, false, 2, "abc"},
    };
    for (const Case& c : cases) {
        SetLines({"abc", "next"});
        engine.IsContinuousLine = c.continuous;
        engine.IsAllowGrowText = c.grow;
        engine.CursorPos = {c.column, 0};
        EXPECT_EQ(Move(c.dir), (Pos{c.expected, 0})) << c.name;
        EXPECT_EQ(Text(0), c.after) << c.name;
        EXPECT_EQ(Text(1), "next") << c.name;
        EXPECT_EQ(P(engine.CursorPos), (Pos{c.column, 0})) << c.name << ": the cursor is not stored";
    }
}

TEST_F(CursorTest, RepeatedRightMovesWithoutGrowthStopOnTheLastCharacter)
{
    SetLines({"abc"});
    engine.IsAllowGrowText = false;
    engine.CursorPos = {0, 0};
    for (int i = 0; i < 5; ++i) {
        Pos p = Move({vbsRight});
        engine.CursorPos = {p.x, p.y};
    }
    EXPECT_EQ(P(engine.CursorPos), (Pos{2, 0}));
    EXPECT_EQ(Text(0), "abc");
}

TEST_F(CursorTest, RepeatedRightMovesPastTheEndAddOneBlankEach)
{
    SetLines({"ab"});
    engine.CursorPos = {2, 0};
    for (int i = 0; i < 3; ++i) {
        Pos p = Move({vbsRight});
        engine.CursorPos = {p.x, p.y};
        // Starting at 2, step i lands on 3 + i, and the line is exactly as long as the cursor
        // column each time.
        EXPECT_EQ(p, (Pos{3 + i, 0}));
        EXPECT_EQ(Text(0).size(), size_t(3 + i));
    }
    EXPECT_EQ(Text(0), "ab   ");
}

TEST_F(CursorTest, MaskStepsGoToEditableColumns)
{
    SetLines({"12-34"});
    UseMask("99-99", "9");
    // The steps of the mask holder, now taken through the engine. A right move from column 4 stays
    // on the last editable column, where an unmasked line would allow column 5.
    struct Case {
        int32_t column;
        vBorderSet dir;
        int32_t expected;
    } cases[] = {
        {1, vbsRight, 3}, {3, vbsLeft, 1},      {4, vbsRight, 4},
        {0, vbsLeft, 0},  {0, vbsWordRight, 3}, {4, vbsWordLeft, 1},
    };
    for (const Case& c : cases) {
        engine.CursorPos = {c.column, 0};
        EXPECT_EQ(Move({c.dir}), (Pos{c.expected, 0})) << "from " << c.column << " direction " << int(c.dir);
    }
    EXPECT_EQ(Text(0), "12-34");
}

TEST_F(CursorTest, LineAndWordMoves)
{
    // A word move right ends behind a word, a word move left at its first letter: abc def gives 3
    // and then 7 going right, 4 and then 0 going left. Over a line edge, right goes to the first
    // text of the next line, past leading delimiters, and left to the end of the line above.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        Pos from;
        vBorderSet dir;
        const char* delimiters;
        Pos expected;
        // Line end, home and word left trim trailing blanks before they look for the target, so
        // this is the text the column refers to. Line end gives the index of the last character,
        // length - 1, and so -1 for an empty line.
        std::string firstLineAfter;
    } cases[] = {
        {"end goes to the last character", {"abc"}, {0, 0}, vbsLineEnd, cppDelimiters, {2, 0}, "abc"},
        {"end of an empty line is -1", {""}, {0, 0}, vbsLineEnd, cppDelimiters, {-1, 0}, ""},
        {"end trims trailing blanks first", {"ab   "}, {0, 0}, vbsLineEnd, cppDelimiters, {1, 0}, "ab"},
        {"home goes to column 0", {"   x"}, {3, 0}, vbsLineStart, cppDelimiters, {0, 0}, "   x"},
        {"home at column 0 goes to the first non-blank",
         {"   x"},
         {0, 0},
         vbsLineStart,
         cppDelimiters,
         {3, 0},
         "   x"},
        {"home at column 0 of a line of blanks", {"   "}, {0, 0}, vbsLineStart, cppDelimiters, {0, 0}, ""},
        {"home trims before it skips", {"  ab  "}, {0, 0}, vbsLineStart, cppDelimiters, {2, 0}, "  ab"},
        {"word right to the end of the word",
         {"abc def", "ghi"},
         {0, 0},
         vbsWordRight,
         cppDelimiters,
         {3, 0},
         "abc def"},
        {"word right over the blank",
         {"abc def", "ghi"},
         {3, 0},
         vbsWordRight,
         cppDelimiters,
         {7, 0},
         "abc def"},
        {"word right at the end to the next line",
         {"abc def", "ghi"},
         {7, 0},
         vbsWordRight,
         cppDelimiters,
         {0, 1},
         "abc def"},
        {"word right from a virtual column to the next line",
         {"abc def", "ghi"},
         {9, 0},
         vbsWordRight,
         cppDelimiters,
         {0, 1},
         "abc def"},
        {"word right skips leading delimiters of the next line",
         {"abc def", ", ghi"},
         {7, 0},
         vbsWordRight,
         cppDelimiters,
         {2, 1},
         "abc def"},
        {"word right at the end of the last line stays",
         {"abc"},
         {3, 0},
         vbsWordRight,
         cppDelimiters,
         {3, 0},
         "abc"},
        {"word left to the start of the word",
         {"abc def"},
         {7, 0},
         vbsWordLeft,
         cppDelimiters,
         {4, 0},
         "abc def"},
        {"word left to the previous word",
         {"abc def"},
         {4, 0},
         vbsWordLeft,
         cppDelimiters,
         {0, 0},
         "abc def"},
        {"word left from a virtual column",
         {"abc def"},
         {9, 0},
         vbsWordLeft,
         cppDelimiters,
         {4, 0},
         "abc def"},
        {"word left at column 0 to the end of the line above",
         {"abc def", "ghi"},
         {0, 1},
         vbsWordLeft,
         cppDelimiters,
         {7, 0},
         "abc def"},
        {"word left at the very start stays", {"abc"}, {0, 0}, vbsWordLeft, cppDelimiters, {0, 0}, "abc"},
        {"word left trims first", {"abc   "}, {6, 0}, vbsWordLeft, cppDelimiters, {0, 0}, "abc"},
        {"word left without delimiters to column 0", {"abc def"}, {5, 0}, vbsWordLeft, "", {0, 0}, "abc def"},
        {"word right without delimiters to the end",
         {"abc def", "x"},
         {1, 0},
         vbsWordRight,
         "",
         {7, 0},
         "abc def"},
    };
    for (const Case& c : cases) {
        SetLines(c.lines);
        // With no delimiters a blank is an ordinary character, so the whole line is one word and
        // the moves go to 0 or to 7.
        engine.WordDelimiters = kl(c.delimiters);
        engine.CursorPos = {c.from.x, c.from.y};
        EXPECT_EQ(Move({c.dir}), c.expected) << c.name;
        EXPECT_EQ(Text(0), c.firstLineAfter) << c.name;
    }
}

TEST_F(CursorTest, HomeTwiceGoesToColumnZeroThenToTheText)
{
    SetLines({"    int x;"});
    engine.CursorPos = {8, 0};
    // From any other column home goes to 0; the second press, made at 0, goes on to the first
    // character that is no blank, here 4.
    Pos first = Move({vbsLineStart});
    engine.CursorPos = {first.x, first.y};
    Pos second = Move({vbsLineStart});
    EXPECT_EQ(first, (Pos{0, 0}));
    EXPECT_EQ(second, (Pos{4, 0}));
}

TEST_F(CursorTest, LineEndOnAnEmptyLineBecomesColumnZeroAfterCorrection)
{
    SetLines({"abc", ""});
    engine.CursorPos = {2, 1};
    // Made equal to the cursor, so that the correction has nothing but the column to mend.
    engine.PrevCursorPos = engine.CursorPos;
    Pos end = Move({vbsLineEnd});
    EXPECT_EQ(end, (Pos{-1, 1}));
    engine.CursorPos = {end.x, end.y};
    engine.CorrectCursorPos();
    EXPECT_EQ(P(engine.CursorPos), (Pos{0, 1}));
}

TEST_F(CursorTest, MaskLineEndsAndNoTrimming)
{
    // The plain target is found first and then moved to an editable column. The end of (12) is 3,
    // a bracket, so the move steps left to 2; home is 0, also a bracket, so it steps right to 1.
    struct Case {
        const char* name;
        const char* text;
        const char* mask;
        int32_t from;
        vBorderSet dir;
        int32_t expected;
    } cases[] = {
        {"end on a literal steps left to an editable column", "(12)", "(99)", 0, vbsLineEnd, 2},
        {"end on an editable column", "12-34", "99-99", 0, vbsLineEnd, 4},
        {"home on a literal steps right", "(12)", "(99)", 3, vbsLineStart, 1},
        {"home twice with a mask stays", "(12)", "(99)", 1, vbsLineStart, 1},
        {"home on an editable column 0", "  12", "9999", 2, vbsLineStart, 0},
        {"end keeps trailing blanks with a mask", "12-3 ", "99-99", 0, vbsLineEnd, 4},
    };
    for (const Case& c : cases) {
        SetLines({c.text});
        UseMask(c.mask, "9");
        engine.CursorPos = {c.from, 0};
        EXPECT_EQ(Move({c.dir}), (Pos{c.expected, 0})) << c.name;
        // Trailing blanks are mask columns not yet filled in. Trimming the blank behind 12-3 would
        // make line end give 3 instead of 4.
        EXPECT_EQ(Text(0), c.text) << c.name << ": a masked line is never trimmed";
    }
}

TEST_F(CursorTest, HandBackKeyFollowsHandBackWhenStuckOnlyWhenNothingMoves)
{
    // expected is HandBackKey after the move: it stays true only if the position did not change
    // and HandBackWhenStuck is set.
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        Pos from;
        vBorderSet dir;
        bool whenStuck;
        bool expected;
    } cases[] = {
        {"stuck left with the setting", {"abc"}, {0, 0}, vbsLeft, true, true},
        {"stuck left without the setting", {"abc"}, {0, 0}, vbsLeft, false, false},
        {"a move clears it", {"abc"}, {1, 0}, vbsRight, true, false},
        {"stuck word right on the last line", {"abc"}, {3, 0}, vbsWordRight, true, true},
        {"page down on one line", {"abc"}, {1, 0}, vbsPageDown, true, true},
        {"up on the first line", {"abc", "def"}, {1, 0}, vbsUp, true, true},
        {"no direction at all", {"abc"}, {1, 0}, vbsNone, true, true},
    };
    for (const Case& c : cases) {
        SetLines(c.lines);
        engine.CursorPos = {c.from.x, c.from.y};
        engine.HandBackWhenStuck = c.whenStuck;
        // Starts out true, so a result of false proves that the move cleared it.
        engine.HandBackKey = true;
        Move({c.dir});
        EXPECT_EQ(engine.HandBackKey, c.expected) << c.name;
    }
}

TEST_F(CursorTest, FillingRecoloursTheLineAndTrimmingDoesNot)
{
    // A rule that matches both lines, so that colouring either of them would leave packed records
    // to see.
    auto* semicolons = new vSymbolColoringInfoHolder;
    semicolons->Symbols = kl(";");
    engine.ColoringRules.Add(semicolons);
    for (bool relight : {true, false}) {
        // The new lines have no colour records and get a marker width of 77, so both a recolouring
        // and a change of the metrics would show.
        SetLines({"a;", "b;  "});
        for (int32_t i = 0; i < 2; ++i)
            engine.Lines.GetAt(i)->LineWidth = 77;
        engine.EnableSyntaxRelight = relight;

        engine.CursorPos = {2, 0};
        // Column 2 is the end of "a;", so the step adds a blank, and only with relighting on is
        // the changed line coloured.
        Move({vbsRight});
        const vEditLine& filled = *engine.Lines.GetAt(0);
        EXPECT_EQ(Text(0), "a; ");
        EXPECT_EQ(filled.PackedAppear.count > 0, relight) << "relight " << relight;
        EXPECT_EQ(filled.LineWidth, 77) << "the metrics stay";
        EXPECT_EQ(filled.LineHeight, 14);

        engine.CursorPos = {1, 1};
        Move({vbsLineEnd});
        const vEditLine& trimmed = *engine.Lines.GetAt(1);
        EXPECT_EQ(Text(1), "b;");
        EXPECT_EQ(trimmed.PackedAppear.count, 0) << "a trimmed line is not recoloured";
        EXPECT_EQ(trimmed.LineWidth, 77);
        EXPECT_EQ(trimmed.LineY, 14);
    }
}

TEST_F(CursorTest, MovesOnAnEngineWithoutLinesKeepTheCursor)
{
    // A position that no line backs: without text there is nothing to limit it to, so each move
    // must give it back unchanged.
    engine.CursorPos = {3, 2};
    engine.HandBackWhenStuck = true;
    for (vBorderSet d : {vbsLeft, vbsRight, vbsUp, vbsDown, vbsLineStart, vbsLineEnd, vbsWordLeft,
                         vbsWordRight, vbsPageUp, vbsPageDown}) {
        // Starts out false here, so true proves that the stuck move itself set it.
        engine.HandBackKey = false;
        EXPECT_EQ(Move({d}), (Pos{3, 2})) << int(d);
        EXPECT_TRUE(engine.HandBackKey) << int(d);
    }
    EXPECT_EQ(engine.Lines.Count, 0);
}

// --- Moves that measure ---

// The gutter of 3 pixels puts the character edges on odd pixels, so that a character's centre
// (each edge halved) never ties with its edges.
class MeasuredCursorTest : public CursorTest {
protected:
    // With the margin of 2 the text starts at 5, so character n covers 5 + 6n to 11 + 6n. Halving
    // two odd edges loses a pixel: 35 and 41 give 17 + 20 = 37, left of the true middle 38, so
    // converting back finds the same column.
    MeasuredCursorTest() { engine.GuiterWidth = 3; }
};

TEST_F(MeasuredCursorTest, VerticalMovesKeepThePixelColumnAndPadOrTrim)
{
    // Measured by the driver, and from cached character widths.
    for (bool storage : {false, true}) {
        SCOPED_TRACE(storage ? "cached widths" : "measured");
        UseWidthStorage(storage);
        engine.IsContinuousLine = true;
        SetLines({"abcdefgh", "ab", "abcdefgh"});
        engine.CursorPos = {6, 0};
        // Column 6 has the edges 41 and 47, hence pixel 43. The text ab ends at 17, the 26 pixels
        // between hold four whole blanks of 6, and so the padded line ends at column 6.
        Pos down = Move({vbsDown});
        EXPECT_EQ(down, (Pos{6, 1}));
        EXPECT_EQ(Text(1), "ab    ") << "the shorter line is filled up to the pixel column";

        // From the end of a line the centre of its last character is the pixel column.
        engine.CursorPos = {down.x, down.y};
        // The cursor is at the end of the padded line, so the last blank, column 5, supplies the
        // pixel: 37, which is column 5 in the line below.
        EXPECT_EQ(Move({vbsDown}), (Pos{5, 2}));
        EXPECT_EQ(Text(1), "ab") << "leaving the line trims the blanks again";

        engine.CursorPos = {6, 2};
        EXPECT_EQ(Move({vbsUp}), (Pos{6, 1}));
        EXPECT_EQ(Text(1), "ab    ");

        engine.IsContinuousLine = false;
        SetLines({"abcdefgh", "ab", "abcdefgh"});
        engine.CursorPos = {6, 0};
        EXPECT_EQ(Move({vbsDown}), (Pos{2, 1})) << "without virtual blanks the end of the shorter line";
        EXPECT_EQ(Text(1), "ab");
    }
}

TEST_F(MeasuredCursorTest, VerticalMovesStopAtTheEdges)
{
    SetLines({"abc", "def"});
    engine.CursorPos = {1, 0};
    // Up is decided first and settles the call even when it cannot move.
    EXPECT_EQ(Move({vbsUp, vbsDown}), (Pos{1, 0})) << "up on the first line does not fall through to down";
    engine.CursorPos = {1, 1};
    EXPECT_EQ(Move({vbsDown}), (Pos{1, 1}));
    engine.CursorPos = {1, 1};
    EXPECT_EQ(Move({vbsUp}), (Pos{1, 0}));
}

TEST_F(MeasuredCursorTest, VerticalMovesWithAMaskDoNotTrim)
{
    SetLines({"12  ", "1234"});
    UseMask("9999", "9");
    engine.CursorPos = {1, 0};
    EXPECT_EQ(Move({vbsDown}), (Pos{1, 1}));
    // Blanks in a masked line are columns of the mask, so leaving the line must keep them.
    EXPECT_EQ(Text(0), "12  ");
}

TEST_F(MeasuredCursorTest, PageMovesStepPageRowCountLessOne)
{
    struct Case {
        const char* name;
        int32_t pageRows;
        int32_t line;
        int32_t topLine;
        vBorderSet dir;
        int32_t expectedLine;
        int32_t expectedTop;
    } cases[] = {
        {"down from the top", 10, 0, 0, vbsPageDown, 9, 9},
        {"down near the end stops on the last line", 10, 20, 15, vbsPageDown, 24, 24},
        {"up near the top stops on the first line", 10, 5, 3, vbsPageUp, 0, 0},
        {"up from the middle", 10, 15, 12, vbsPageUp, 6, 3},
        {"down before the first paint stays inside", 0, 24, 20, vbsPageDown, 24, 20},
        {"up before the first paint stays inside", 0, 0, 0, vbsPageUp, 0, 0},
        {"down with one row per page", 1, 3, 0, vbsPageDown, 3, 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines(25, "abcd");
        // Trailing blanks on the starting line make the trimming visible, which takes place even
        // when the step is 0 and the cursor stays.
        lines[size_t(c.line)] = "abcd  ";
        SetLines(lines);
        engine.PageRowCount = c.pageRows;
        engine.TopLine = c.topLine;
        engine.CursorPos = {2, c.line};
        Pos p = Move({c.dir});
        EXPECT_EQ(p, (Pos{2, c.expectedLine})) << c.name;
        EXPECT_EQ(engine.TopLine, c.expectedTop) << c.name;
        EXPECT_EQ(Text(c.line), "abcd") << c.name << ": the line left is trimmed";
    }
}

TEST_F(MeasuredCursorTest, PageMovesOnOneLineChangeNothing)
{
    // A single line leaves nowhere to page to, and the move does not trim either: the blanks stay,
    // unlike in the cases above.
    SetLines({"abc  "});
    engine.PageRowCount = 10;
    engine.TopLine = 0;
    engine.CursorPos = {1, 0};
    EXPECT_EQ(Move({vbsPageDown}), (Pos{1, 0}));
    EXPECT_EQ(Move({vbsPageUp}), (Pos{1, 0}));
    EXPECT_EQ(Text(0), "abc  ");
    EXPECT_EQ(engine.TopLine, 0);
}

// --- Column and pixel ---

TEST_F(CursorTest, ColumnToPixelGivesTheCentreOfTheCharacter)
{
    // The text starts at 4 (gutter 2 and a margin of 2); each character is 6 pixels wide.
    struct Case {
        // The result is half of the left edge plus half of the right one, both moved by the
        // scroll: column 3 scrolled by -12 has the edges 10 and 16 and gives 5 + 8 = 13. Column 0
        // takes 0 for its left edge, so it gives only 10 / 2 = 5. An empty line gives 0.
        const char* text;
        int32_t column;
        int32_t xScroll;
        int32_t expected;
    } cases[] = {
        {"abcdef", 2, 0, 19},  // edges 16 and 22
        {"abcdef", 5, 0, 37},  // edges 34 and 40
        {"abcdef", 6, 0, 37},  // at the end: the last character
        {"abcdef", 99, 0, 37}, // past the end: the last character
        {"abcdef", 0, 0, 5},   // the first character's left edge counts as 0
        {"abcdef", 3, -12, 13}, {"", 0, 0, 0}, {"", 4, 0, 0},
    };
    // Measured by the driver, and from the character widths a host gives storage for.
    for (bool storage : {false, true}) {
        UseWidthStorage(storage);
        for (const Case& c : cases) {
            SetLines({c.text});
            engine.XScroll = c.xScroll;
            // The third argument picks the direction of the conversion: true takes a column and
            // gives a pixel, false takes a pixel and gives a column.
            EXPECT_EQ(engine.GetSymbolPosAtPix(0, c.column, true, false), c.expected)
                << c.text << " column " << c.column << " scrolled " << c.xScroll
                << (storage ? " cached" : "");
            EXPECT_EQ(Text(0), c.text);
        }
    }
}

TEST_F(CursorTest, PixelToColumnTakesTheNearestBoundary)
{
    // In insert mode the middle of a character divides it: column 2 covers 16 to 22, so 18 gives 2
    // and 19 already gives 3. In overwrite mode the character under the point counts as a whole,
    // so 20 gives 2. In insert mode each full 6 pixels right of the text add a blank: 52 is 12
    // past the end at 40 and adds two, 45 adds none.
    struct Case {
        const char* name;
        const char* text;
        int32_t x;
        bool overwrite;
        bool continuous;
        // The scroll shifts the text, so with -12 pixel 20 stands for 32 of the unscrolled line,
        // past the middle of column 4 at 31, and gives 5.
        int32_t xScroll;
        int32_t expected;
        std::string after;
    } cases[] = {
        {"left of a character's centre", "abcdef", 18, false, true, 0, 2, "abcdef"},
        {"right of a character's centre", "abcdef", 20, false, true, 0, 3, "abcdef"},
        {"on the centre: the column after", "abcdef", 19, false, true, 0, 3, "abcdef"},
        {"on a boundary", "abcdef", 16, false, true, 0, 2, "abcdef"},
        {"left of the text", "abcdef", 2, false, true, 0, 0, "abcdef"},
        {"right half of the last character", "abcdef", 38, false, true, 0, 6, "abcdef"},
        {"overwrite: the character under the point", "abcdef", 20, true, true, 0, 2, "abcdef"},
        {"scrolled two columns", "abcdef", 20, false, true, -12, 5, "abcdef"},
        {"past the end fills one column per blank", "abcdef", 52, false, true, 0, 8, "abcdef  "},
        {"past the end by less than a blank", "abcdef", 45, false, true, 0, 6, "abcdef"},
        {"past the end without virtual blanks", "abcdef", 52, false, false, 0, 6, "abcdef"},
        {"past the end in overwrite mode", "abcdef", 52, true, true, 0, 7, "abcdef "},
        {"an empty line", "", 16, false, true, 0, 2, "  "},
        {"an empty line without virtual blanks", "", 16, false, false, 0, 0, ""},
    };
    for (bool storage : {false, true}) {
        UseWidthStorage(storage);
        for (const Case& c : cases) {
            SetLines({c.text});
            engine.IsOverwrite = c.overwrite;
            engine.IsContinuousLine = c.continuous;
            engine.XScroll = c.xScroll;
            EXPECT_EQ(engine.GetSymbolPosAtPix(0, c.x, false, false), c.expected)
                << c.name << (storage ? " cached" : "");
            EXPECT_EQ(Text(0), c.after) << c.name << (storage ? " cached" : "");
        }
    }
}

TEST_F(CursorTest, ABlankOfNoWidthFillsNothing)
{
    // Height 0: every character but 'M' and 'W' measures 0 pixels, 'M' 2.
    engine.Font.Log.lfHeight = 0;
    engine.Font.CreateHandleFromLog();
    SetLines({"MM"});
    // No number of blanks of width 0 reaches pixel 100, so the answer must be the end of the text,
    // column 2, without any filling.
    EXPECT_EQ(engine.GetSymbolPosAtPix(0, 100, false, false), 2);
    EXPECT_EQ(Text(0), "MM");
}

TEST_F(CursorTest, MeasuringOutsideTheTextGivesZero)
{
    SetLines({"abc"});
    // Neither a line before the first nor one behind the last may be read; 0 is the answer in both
    // directions of the conversion.
    EXPECT_EQ(engine.GetSymbolPosAtPix(-1, 20, false, false), 0);
    EXPECT_EQ(engine.GetSymbolPosAtPix(1, 20, false, false), 0);
    EXPECT_EQ(engine.GetSymbolPosAtPix(5, 2, true, false), 0);
    EXPECT_EQ(Text(0), "abc");
}

// --- Keeping the cursor inside the text ---

TEST_F(CursorTest, DoCursorXYShiftingLimitsTheCursor)
{
    // A line outside the text is brought to the nearest one, and then the column keeps its old
    // value, unlimited, and its shift is dropped. Inside the text the shift is added and the
    // column limited to the length, or to length - 1 in overwrite mode, which is -1 on an empty
    // line.
    struct Case {
        const char* name;
        Pos cursor;
        Pos shift;
        bool overwrite;
        Pos expected;
    } cases[] = {
        {"below the text: last line, column untouched", {10, 7}, {0, 0}, false, {10, 4}},
        {"above the text: first line, column untouched", {10, 1}, {3, -5}, false, {10, 0}},
        {"past the end of the line", {40, 2}, {0, 0}, false, {12, 2}},
        {"past the end in overwrite mode", {40, 2}, {0, 0}, true, {11, 2}},
        {"shifted inside", {3, 1}, {2, 1}, false, {5, 2}},
        {"a negative column stays for the correction", {1, 2}, {-4, 0}, false, {-3, 2}},
        {"an empty line allows 0", {4, 3}, {0, 0}, false, {0, 3}},
        {"an empty line in overwrite mode allows -1", {4, 3}, {0, 0}, true, {-1, 3}},
    };
    for (const Case& c : cases) {
        SetLines({"a", "ab", "abcdefghijkl", "", "x"});
        engine.CursorPos = {c.cursor.x, c.cursor.y};
        engine.CursorShift = {c.shift.x, c.shift.y};
        engine.IsOverwrite = c.overwrite;
        engine.DoCursorXYShifting();
        EXPECT_EQ(P(engine.CursorPos), c.expected) << c.name;
        // Cleared in every case, so that the same shift is not applied twice.
        EXPECT_EQ(P(engine.CursorShift), (Pos{0, 0})) << c.name;
    }

    SetLines({});
    engine.CursorPos = {3, 3};
    engine.CursorShift = {1, 1};
    engine.DoCursorXYShifting();
    EXPECT_EQ(P(engine.CursorPos), (Pos{3, 3})) << "without lines nothing happens";
    EXPECT_EQ(P(engine.CursorShift), (Pos{1, 1}));
}

// --- The selection after a move ---

TEST_F(CursorTest, CorrectCursorPosExtendsAnchorsOrHidesTheSelection)
{
    const Pos none{vNoPosition, vNoPosition};
    // With the modifier, whichever of SelStart and SelEnd equals the old cursor follows to the new
    // one; if neither does, a new selection runs from old to new. The start is tested first, so an
    // empty selection at 3 moved to 6 becomes start 6, end 3: the two are not kept in order.
    // Without the modifier both stay, and only the hidden flag can change.
    struct Case {
        const char* name;
        Pos selStart, selEnd, prev, cursor;
        bool modifier, persistent, hiddenBefore;
        Pos expectedStart, expectedEnd;
        bool expectedHidden;
    } cases[] = {
        {"no selection: from the old cursor to the new",
         none,
         none,
         {2, 0},
         {5, 0},
         true,
         false,
         true,
         {2, 0},
         {5, 0},
         false},
        {"the end at the old cursor follows",
         {2, 0},
         {5, 0},
         {5, 0},
         {8, 0},
         true,
         false,
         true,
         {2, 0},
         {8, 0},
         false},
        {"anchored at the start: the start follows",
         {2, 0},
         {5, 0},
         {2, 0},
         {0, 0},
         true,
         false,
         true,
         {0, 0},
         {5, 0},
         false},
        {"old cursor at neither end: a new selection",
         {2, 0},
         {5, 0},
         {9, 1},
         {7, 1},
         true,
         false,
         true,
         {9, 1},
         {7, 1},
         false},
        {"an empty selection at the old cursor",
         {3, 0},
         {3, 0},
         {3, 0},
         {6, 0},
         true,
         false,
         true,
         {6, 0},
         {3, 0},
         false},
        {"an empty selection elsewhere",
         {1, 1},
         {1, 1},
         {3, 0},
         {6, 0},
         true,
         false,
         true,
         {3, 0},
         {6, 0},
         false},
        {"a plain move hides it", {2, 0}, {5, 0}, {5, 0}, {8, 0}, false, false, false, {2, 0}, {5, 0}, true},
        {"a plain move with a persistent selection",
         {2, 0},
         {5, 0},
         {5, 0},
         {8, 0},
         false,
         true,
         false,
         {2, 0},
         {5, 0},
         false},
        {"a persistent selection stays hidden",
         {2, 0},
         {5, 0},
         {5, 0},
         {8, 0},
         false,
         true,
         true,
         {2, 0},
         {5, 0},
         true},
    };
    for (const Case& c : cases) {
        SetLines({"abcdefghij", "abcdefghij"});
        engine.SelStart = {c.selStart.x, c.selStart.y};
        engine.SelEnd = {c.selEnd.x, c.selEnd.y};
        engine.PrevCursorPos = {c.prev.x, c.prev.y};
        engine.CursorPos = {c.cursor.x, c.cursor.y};
        engine.SelectModifier = c.modifier;
        engine.PersistentSelection = c.persistent;
        engine.SelectionHidden = c.hiddenBefore;
        engine.CorrectCursorPos();
        EXPECT_EQ(P(engine.SelStart), c.expectedStart) << c.name;
        EXPECT_EQ(P(engine.SelEnd), c.expectedEnd) << c.name;
        EXPECT_EQ(engine.SelectionHidden, c.expectedHidden) << c.name;
        EXPECT_EQ(P(engine.CursorPos), c.cursor) << c.name;
    }
}

TEST_F(CursorTest, CorrectCursorPosClampsTheLineAndNegativeColumns)
{
    // The line is held within the text and a negative column raised to 0, but the column has no
    // upper limit: 50 stays in a line of three letters. With no lines at all the line becomes 0.
    struct Case {
        Pos cursor;
        int lines;
        Pos expected;
    } cases[] = {
        {{-3, 9}, 3, {0, 2}}, {{50, 1}, 3, {50, 1}}, {{2, -4}, 3, {2, 0}},
        {{-1, 0}, 3, {0, 0}}, {{4, 6}, 0, {4, 0}},
    };
    for (const Case& c : cases) {
        SetLines(std::vector<std::string>(size_t(c.lines), "abc"));
        engine.CursorPos = {c.cursor.x, c.cursor.y};
        engine.CorrectCursorPos();
        EXPECT_EQ(P(engine.CursorPos), c.expected) << c.cursor << " in " << c.lines << " lines";
    }
}

TEST_F(CursorTest, ExtendingWithTheModifierAcrossSeveralMoves)
{
    SetLines({"abcdefghij", "abcdefghij"});
    engine.PersistentSelection = false;
    engine.CursorPos = {2, 0};
    // The key handler's order: the old cursor saved, the move, the modifier, the correction.
    auto press = [&](std::initializer_list<vBorderSet> d, bool modifier) {
        engine.PrevCursorPos = engine.CursorPos;
        vBorders set = Dirs(d);
        vPoint<int32_t> p = engine.FindNextPosByDir(set, modifier);
        // Set before the correction, which reads it, and cleared afterwards so that the next plain
        // move does not extend the selection.
        engine.SelectModifier = modifier;
        engine.CursorPos = p;
        engine.CorrectCursorPos();
        engine.SelectModifier = false;
    };
    press({vbsRight}, true);
    press({vbsRight}, true);
    // Two steps take the cursor from 2 to 4 and the word step to the end of the line at 10. The
    // first press starts the selection at 2; each later one finds SelEnd at the old cursor and
    // takes it along.
    press({vbsWordRight}, true);
    EXPECT_EQ(P(engine.SelStart), (Pos{2, 0}));
    EXPECT_EQ(P(engine.SelEnd), (Pos{10, 0}));
    EXPECT_FALSE(engine.SelectionHidden);
    press({vbsLeft}, false);
    EXPECT_TRUE(engine.SelectionHidden);
    EXPECT_EQ(P(engine.SelStart), (Pos{2, 0}));
    EXPECT_EQ(P(engine.SelEnd), (Pos{10, 0}));
}

// --- Scrolling to the caret ---

TEST_F(CursorTest, MakeCursorVisibleScrollsByTheCaretsOverhang)
{
    struct Case {
        const char* name;
        vRect<int32_t> caret;
        int32_t cursorLine;
        int32_t topLine;
        int32_t rows;
        int32_t xScroll;
        int32_t expectedXScroll;
        int32_t expectedTop;
    } cases[] = {
        {"caret 5 pixels left of the gutter", {-3, 0, -1, 14}, 0, 0, 10, -30, -25, 0},
        {"caret 7 pixels past the right edge", {605, 0, 607, 14}, 0, 0, 10, 0, -7, 0},
        {"caret inside", {100, 0, 102, 14}, 0, 0, 10, -6, -6, 0},
        {"caret below the view: the cursor line becomes the last row but one",
         {10, 140, 12, 154},
         12,
         2,
         10,
         0,
         0,
         4},
        {"cursor above the view", {10, 0, 12, 14}, 3, 8, 10, 0, 0, 3},
        {"no visible row: the cursor line at the top", {10, 140, 12, 154}, 12, 2, 0, 0, 0, 12},
    };
    for (const Case& c : cases) {
        SetLines(std::vector<std::string>(20, "abcdef"));
        engine.CursorPos = {0, c.cursorLine};
        engine.PrevCursorPos = engine.CursorPos; // the cursor did not move: nothing is drawn
        engine.CaretRect = c.caret;
        engine.TopLine = c.topLine;
        engine.XScroll = c.xScroll;
        engine.VisibleRowsCache = c.rows;
        engine.VisualHeight = c.rows == 0 ? 0 : 140;
        driver.calls.clear();
        engine.MakeCursorVisible();
        EXPECT_EQ(engine.XScroll, c.expectedXScroll) << c.name;
        EXPECT_EQ(engine.TopLine, c.expectedTop) << c.name;
        EXPECT_TRUE(driver.Drawn().empty()) << c.name;
    }
}

TEST_F(CursorTest, MakeCursorVisibleLaysAMovedCursorsLineOutAndUsesTheNewCaret)
{
    SetLines({"abcdef", "ghijkl"});
    // Narrow enough for the third character, which covers 16 to 22, to cross the right edge.
    engine.VisualWidth = 20;
    engine.CursorPos = {3, 1};
    engine.PrevCursorPos = {0, 0};
    engine.CaretRect = {10, 0, 12, 14}; // stale: inside the view
    driver.calls.clear();
    engine.MakeCursorVisible();
    // In insert mode nothing is drawn; the caret after three characters lies at 4 + 18 = 22, past 20.
    EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();
    // The fresh caret is 2 pixels wide, 21 to 23, which is 3 past the width of 20; hence the
    // scroll of -3. CaretRect keeps its place from before the scroll.
    EXPECT_EQ(engine.CaretRect.left, 21);
    EXPECT_EQ(engine.XScroll, -3);
    EXPECT_FALSE(driver.dc.clipped) << "the clip is removed again";
}

// In overwrite mode the highlighted character moves with the cursor: both lines are drawn again.
TEST_F(CursorTest, MakeCursorVisibleInOverwriteModeDrawsTheLineLeftAndTheLineReached)
{
    SetLines({"abcdef", "ghijkl"});
    engine.VisualWidth = 200;
    engine.IsOverwrite = true;
    engine.CursorPos = {3, 1};
    engine.PrevCursorPos = {3, 0};
    driver.calls.clear();
    engine.MakeCursorVisible();
    std::vector<int32_t> rows;
    // A line may be drawn in several pieces, so neighbouring calls with the same vertical position
    // count once. The line left, at 0, must come before the line reached, at 14.
    for (const testsupport::DrawCall& c : driver.Named("TextOutRect"))
        if (rows.empty() || rows.back() != c.args[3])
            rows.push_back(c.args[3]);
    EXPECT_EQ(rows, (std::vector<int32_t>{0, 14})) << driver.Log();
}

TEST_F(CursorTest, MakeCursorVisibleDrawsNothingWhileDrawingIsSuspended)
{
    SetLines({"abcdef", "ghijkl"});
    engine.DrawingSuspended = true;
    engine.CursorPos = {3, 1};
    engine.PrevCursorPos = {0, 0};
    // A rectangle the move has made stale; it must survive, which shows that laying out the new
    // line is skipped along with the drawing.
    engine.CaretRect = {10, 0, 12, 14};
    driver.calls.clear();
    engine.MakeCursorVisible();
    EXPECT_TRUE(driver.calls.empty()) << driver.Log();
    EXPECT_EQ(engine.CaretRect.left, 10);
    EXPECT_EQ(engine.XScroll, 0);
}

} // namespace
