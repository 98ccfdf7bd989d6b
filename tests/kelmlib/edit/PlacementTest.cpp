// Placing the edit engine's cursor: at a pixel point (a press, or an entry from a neighbour), at a
// column and line, and reporting its pixel position. On the recording driver the text starts 4
// pixels from the left (gutter 2, margin 2), each character is 6 pixels wide, and the lines here
// lie 14 pixels apart from the top.
#include "kelmlib/edit/Veditengine.h"

#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The defaulted equality lets EXPECT_EQ compare two positions as a whole, and the stream operator
// makes a failure print "(4, 0)" instead of raw bytes. Both are friends so that gtest finds them
// by argument-dependent lookup.
struct Point {
    int32_t column;
    int32_t line;
    friend bool operator==(const Point&, const Point&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Point& p)
    {
        return out << '(' << p.column << ", " << p.line << ')';
    }
};

// The engine keeps text positions as pixel-style points: x holds the character column and y the
// line index, both counted from 0. Converting them here gives them the printable type the
// assertions need.
Point At(const vPoint<int32_t>& p)
{
    return {p.x, p.y};
}

// A direction names the way the cursor travels, not the side it comes in from: vbsLeft is an entry
// from the right, vbsUp one from below. An empty list gives an entry without direction, which the
// tests treat differently from a null entry pointer.
vBorders Entry(std::initializer_list<vBorderSet> directions)
{
    vBorders entry;
    for (vBorderSet d : directions)
        entry.Include(d);
    return entry;
}

// gtest builds a new fixture for each test, but the table-driven tests reuse one engine over all
// their rows, so each row has to set again whatever the row before may have changed. The engine
// holds a plain pointer to the driver, and the driver one to the canvases; declared in this order,
// the engine is destroyed before both.
class PlacementTest : public ::testing::Test {
protected:
    CANVASCOMMONSET canvases;
    testsupport::RecordingDriver driver;
    vEditEngine engine;
    vMaskHolder mask;

    PlacementTest()
    {
        driver.Common = &canvases;
        driver.SetCanvas(reinterpret_cast<void*>(1));
        engine.Driver = &driver;
        engine.VisualWidth = 300;
        // 140 pixels hold ten rows of 14, so the texts of up to three lines used here fit without
        // scrolling.
        engine.VisualHeight = 140;
        engine.PersistentSelection = true;
    }

    // The lines as a paint would leave them: stacked from the top, all of them visible.
    void Load(const std::vector<std::string>& texts)
    {
        // Only the lines, the top line and the visible row count are set here. Cursor, selection,
        // mask and the driver's call log keep their values, so a test sets those itself after
        // loading.
        engine.Lines.Clear();
        for (size_t i = 0; i < texts.size(); ++i) {
            auto* line = new vEditLine;
            // Assigning through the string base replaces the text alone and leaves the line's
            // other fields as constructed.
            static_cast<kl&>(*line) = kl(texts[i].c_str());
            line->LineY = int32_t(i) * 14;
            line->LineHeight = 14;
            engine.Lines.Add(line);
        }
        engine.TopLine = 0;
        // No paint runs in these tests, so the row count a paint would work out is written
        // directly. An empty text gives 0.
        engine.VisibleRowsCache = int32_t(texts.size());
    }
    std::string LineText(int32_t i)
    {
        const vEditLine* line = engine.Lines.GetAt(i);
        // A line without text may have a null data pointer, and building a std::string from null
        // is undefined.
        return line->data ? line->data : "";
    }
    // The texts the driver drew, one entry per line drawn (a line with appearance records, such as
    // the selection, is drawn in several runs).
    std::vector<std::string> DrawnTexts() const
    {
        std::vector<std::string> out;
        int32_t top = INT32_MIN;
        for (const testsupport::DrawCall& c : driver.Named("TextOutRect")) {
            // Successive calls with the same top are joined into one entry. A line drawn twice in
            // a row therefore shows up as "xyxy" rather than as two entries, which still fails a
            // comparison with "xy".
            if (out.empty() || c.args[3] != top)
                out.emplace_back();
            top = c.args[3];
            out.back() += c.text;
        }
        return out;
    }
    void Press(int32_t x, int32_t y)
    {
        // The move is called directly, so the position before it is recorded by hand. Clearing the
        // log afterwards leaves only this press's calls for DrawnTexts.
        engine.PrevCursorPos = engine.CursorPos;
        driver.calls.clear();
        engine.MoveCursorToPixPoint(x, y, nullptr);
    }
};

// --- A press ---

TEST_F(PlacementTest, APressPutsTheCursorAtTheNearestBoundary)
{
    // Character i spans 4 + 6i to 10 + 6i. At x 52 the column is (52 - 4) / 6 = 8, two past the
    // end of "abcdef", so two blanks are appended; without growth the cursor stops on the last of
    // them, at 7. For (8, 20) the row is 20 / 14 = 1, and 8 lies right of the first character's
    // centre at 7, which gives column 1.
    struct Case {
        const char* name;
        int32_t x, y;
        bool continuous, grow;
        Point expected;
        std::string firstLine;
    } cases[] = {
        // The last character of "abcdef" spans 34 to 40, its centre is 37.
        {"right of the centre of the last character", 38, 5, true, true, {6, 0}, "abcdef"},
        {"left of it", 36, 5, true, true, {5, 0}, "abcdef"},
        {"further right fills with blanks", 52, 5, true, true, {8, 0}, "abcdef  "},
        {"further right without growth: on the last blank", 52, 5, true, false, {7, 0}, "abcdef  "},
        {"further right without virtual blanks", 52, 5, false, true, {6, 0}, "abcdef"},
        {"without virtual blanks or growth: on the last character", 52, 5, false, false, {5, 0}, "abcdef"},
        {"on another line", 8, 20, true, true, {1, 1}, "abcdef"},
        {"below the last row: the last visible line", 2, 100, true, true, {0, 2}, "abcdef"},
        {"left of the text", -20, 5, true, true, {0, 0}, "abcdef"},
    };
    for (const Case& c : cases) {
        // A press may append blanks to the line, so each row starts from fresh text.
        Load({"abcdef", "xy", ""});
        engine.IsContinuousLine = c.continuous;
        engine.IsAllowGrowText = c.grow;
        // No row expects (2, 0), so a press that left the cursor alone would fail every one of
        // them.
        engine.CursorPos = {2, 0};
        Press(c.x, c.y);
        EXPECT_EQ(At(engine.CursorPos), c.expected) << c.name;
        EXPECT_EQ(LineText(0), c.firstLine) << c.name;
    }
}

TEST_F(PlacementTest, APressRedrawsTheOldAndTheNewCursorLine)
{
    Load({"abcdef", "xy", "third"});
    engine.CursorPos = {2, 0};
    Press(8, 20);
    EXPECT_EQ(At(engine.CursorPos), (Point{1, 1}));
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"abcdef", "xy"})) << driver.Log();
    EXPECT_FALSE(driver.dc.clipped);

    // "xy" ends at 4 + 2 * 6 = 16, so x 20 lies beyond it and the cursor goes behind the last
    // character without adding blanks.
    Press(20, 22);
    EXPECT_EQ(At(engine.CursorPos), (Point{2, 1}));
    EXPECT_EQ(DrawnTexts(), (std::vector<std::string>{"xy"})) << "a press on the cursor line draws it once";
}

TEST_F(PlacementTest, APressWithTheModifierSelectsFromTheOldCursor)
{
    Load({"abcdefgh", "ijkl"});
    engine.CursorPos = {2, 0};
    engine.SelectModifier = true;
    Press(26, 5); // the character at 3 spans 22 to 28: right of its centre
    EXPECT_EQ(At(engine.CursorPos), (Point{4, 0}));
    EXPECT_EQ(At(engine.SelStart), (Point{2, 0}));
    EXPECT_EQ(At(engine.SelEnd), (Point{4, 0}));
    EXPECT_FALSE(engine.SelectModifier) << "the press consumes the modifier";
    EXPECT_FALSE(engine.SelectionHidden);

    // The modifier has to be set again, since the first press cleared it. The old cursor (4, 0)
    // equals SelEnd, so that end moves to (1, 1) and SelStart stays as the anchor.
    engine.SelectModifier = true;
    Press(8, 20);
    EXPECT_EQ(At(engine.SelStart), (Point{2, 0}));
    EXPECT_EQ(At(engine.SelEnd), (Point{1, 1})) << "the end at the old cursor follows";

    // With the modifier already consumed this is a plain press. When the selection is not
    // persistent, such a press sets SelectionHidden but keeps both ends.
    engine.PersistentSelection = false;
    Press(8, 5);
    EXPECT_TRUE(engine.SelectionHidden);
    EXPECT_EQ(At(engine.SelEnd), (Point{1, 1})) << "hidden, not dropped";
}

// For the two-line text only the bounds are checked, not the exact landing place. With a row count
// of 0, a last visible line reckoned as top plus count minus one would be -1, which must not reach
// the cursor.
TEST_F(PlacementTest, APressWithNoVisibleRowStaysInsideTheText)
{
    // Before the first paint of an area without height no row is visible.
    Load({"abc", "def"});
    engine.VisualHeight = 0;
    engine.VisibleRowsCache = 0;
    engine.CursorPos = {1, 1};
    Press(30, 5);
    EXPECT_GE(engine.CursorPos.y, 0);
    EXPECT_LT(engine.CursorPos.y, 2);
    EXPECT_GE(engine.CursorPos.x, 0);

    Load({});
    engine.VisualHeight = 0;
    engine.VisibleRowsCache = 0;
    // The old position lies outside the empty text, so the press has to bring it back to (0, 0)
    // rather than keep it.
    engine.CursorPos = {4, 3};
    Press(30, 5);
    EXPECT_EQ(At(engine.CursorPos), (Point{0, 0}));
}

TEST_F(PlacementTest, APressOnAMaskLiteralGoesToTheNearerEditableColumn)
{
    // The distances run from the press to the facing edges of the two editable characters. At 15
    // they are 5 to the left and 7 to the right, so column 0 wins; at 17 they are 7 and 5, so
    // column 3 wins; at 16 both are 6, and the tie goes right.
    struct Case {
        const char* name;
        const char* text;
        const char* maskText;
        int32_t x;
        int32_t expected;
    } cases[] = {
        // "9--9": columns 0 and 3 editable; a press between 13 and 18 hits column 2. The right edge of
        // the character at 0 is 10, the left edge of the one at 3 is 22.
        {"nearer the left one", "1--2", "9--9", 15, 0},
        {"nearer the right one", "1--2", "9--9", 17, 3},
        {"a tie goes right", "1--2", "9--9", 16, 3},
        {"only a left one", "1-", "9-", 16, 0},
        {"only a right one", "-12", "-99", 3, 1},
        {"none on either side: the column stays", "abc", "---", 16, 2},
        {"an editable column is kept", "12-34", "99-99", 8, 1},
    };
    for (const Case& c : cases) {
        Load({c.text});
        mask.MaskText = kl(c.maskText);
        // Only the characters listed here mark editable columns in the mask; the dashes count as
        // literals.
        mask.MaskPlaceholders = kl("9");
        engine.Mask = &mask;
        engine.CursorPos = {0, 0};
        Press(c.x, 5);
        EXPECT_EQ(At(engine.CursorPos), (Point{c.expected, 0})) << c.name;
    }
}

// --- Entering from a neighbour ---

TEST_F(PlacementTest, EnteringAtAPixelPointLandsOnTheEdgeOfTheDirection)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        // An initializer_list only refers to its array. That array lives as long as `cases`
        // because the rows are brace-initialised in place; moving the rows into a std::vector
        // would leave the lists dangling.
        std::initializer_list<vBorderSet> entry;
        int32_t x, y;
        Point expected;
    } cases[] = {
        {"from the right: the last character", {"abcde", "", "xyz"}, {vbsLeft}, 100, 5, {4, 0}},
        {"from the right on an empty line", {"abcde", "", "xyz"}, {vbsLeft}, 100, 20, {0, 1}},
        {"from the left: column 0", {"abcde", "", "xyz"}, {vbsRight}, 100, 5, {0, 0}},
        {"from below: the last line at the column under x", {"abcde", "", "xyz"}, {vbsUp}, 16, 5, {2, 2}},
        {"from above: the first line at the column under x", {"abcde", "", "xyz"}, {vbsDown}, 16, 40, {2, 0}},
        {"from below into one line: the column stays", {"abc"}, {vbsUp}, 40, 5, {1, 0}},
        {"an empty entry moves nothing", {"abcde", "", "xyz"}, {}, 16, 30, {1, 2}},
    };
    for (const Case& c : cases) {
        Load(c.lines);
        // The start is column 1 of the last line. It shows through where a row expects no change:
        // (1, 2) for the empty entry, and (1, 0) for one line entered from below, although x 40
        // lies far to the right. For the vertical entries into three lines, x 16 gives column (16
        // - 4) / 6 = 2, and y does not choose the line.
        engine.CursorPos = {1, int32_t(c.lines.size()) - 1};
        engine.SelStart = {0, 0};
        engine.SelEnd = {2, 0};
        vBorders entry = Entry(c.entry);
        driver.calls.clear();
        engine.MoveCursorToPixPoint(c.x, c.y, &entry);
        EXPECT_EQ(At(engine.CursorPos), c.expected) << c.name;
        EXPECT_EQ(At(engine.SelStart), (Point{0, 0})) << c.name << ": the selection is not touched";
        EXPECT_EQ(At(engine.SelEnd), (Point{2, 0})) << c.name;
        // An empty line is drawn without text output.
        const std::string& cursorLine = c.lines[size_t(c.expected.line)];
        // The exact match also shows that the line the cursor left is not redrawn: entering
        // "abcde" from the right starts on "xyz", yet only "abcde" is drawn.
        EXPECT_EQ(DrawnTexts(),
                  cursorLine.empty() ? std::vector<std::string>{} : std::vector<std::string>{cursorLine})
            << c.name << ": the cursor line is redrawn";
    }
}

// --- Placing at a column and line ---

TEST_F(PlacementTest, MoveCursorToPlacesAtTheColumnOrTheEntryEdge)
{
    // `collapse` is what the call asks for, `collapsed` what should come of it: when the entry
    // moves nothing, the selection keeps its ends even if collapsing was requested. A null entry
    // takes the position unchecked, so (7, 9) is stored for a text of three lines. Mask "99-9-"
    // has editable columns 0, 1 and 3, so entering from the right gives 3; "-99-9" has 1, 2 and 4,
    // so entering from the left gives 1.
    struct Case {
        const char* name;
        int32_t column, line;
        bool hasEntry;
        std::initializer_list<vBorderSet> entry;
        const char* maskText;
        bool collapse;
        Point expected;
        bool collapsed;
    } cases[] = {
        {"no entry: as passed, unchecked", 7, 9, false, {}, nullptr, false, {7, 9}, false},
        {"from the right: the last character", 0, 0, true, {vbsLeft}, nullptr, false, {4, 0}, false},
        {"from the right on an empty line", 0, 1, true, {vbsLeft}, nullptr, false, {0, 1}, false},
        {"from the left: column 0", 3, 2, true, {vbsRight}, nullptr, false, {0, 2}, false},
        {"from above: the first line at the column", 3, 1, true, {vbsDown}, nullptr, false, {3, 0}, false},
        {"from below: the last line at the column", 3, 1, true, {vbsUp}, nullptr, false, {3, 2}, false},
        {"from the right onto a line outside the text", 0, 5, true, {vbsLeft}, nullptr, true, {1, 1}, false},
        {"from the left onto a negative line", 0, -1, true, {vbsRight}, nullptr, true, {1, 1}, false},
        {"an empty entry", 3, 0, true, {}, nullptr, true, {1, 1}, false},
        {"collapsing from the right", 0, 0, true, {vbsLeft}, nullptr, true, {4, 0}, true},
        {"collapsing from the left", 0, 2, true, {vbsRight}, nullptr, true, {0, 2}, true},
        {"from the right with a mask: the last editable column",
         0,
         0,
         true,
         {vbsLeft},
         "99-9-",
         false,
         {3, 0},
         false},
        {"from the left with a mask: the first editable column",
         0,
         0,
         true,
         {vbsRight},
         "-99-9",
         false,
         {1, 0},
         false},
    };
    for (const Case& c : cases) {
        Load({"ab-cd", "", "xyz"});
        // The mask of an earlier row would otherwise still steer this one.
        engine.Mask = nullptr;
        if (c.maskText) {
            mask.MaskText = kl(c.maskText);
            mask.MaskPlaceholders = kl("9");
            engine.Mask = &mask;
        }
        // No row that moves the cursor expects (1, 1), so finding it afterwards means the call
        // left the cursor alone.
        engine.CursorPos = {1, 1};
        engine.SelStart = {0, 0};
        engine.SelEnd = {2, 2};
        vBorders entry = Entry(c.entry);
        engine.MoveCursorTo(c.column, c.line, c.hasEntry ? &entry : nullptr, false, c.collapse);
        EXPECT_EQ(At(engine.CursorPos), c.expected) << c.name;
        const Point start = c.collapsed ? c.expected : Point{0, 0};
        const Point end = c.collapsed ? c.expected : Point{2, 2};
        EXPECT_EQ(At(engine.SelStart), start) << c.name;
        EXPECT_EQ(At(engine.SelEnd), end) << c.name;
    }
}

TEST_F(PlacementTest, MoveCursorToRedrawsOnlyWhenAsked)
{
    Load({"abcde", "xyz"});
    engine.CursorPos = {0, 0};
    vBorders down = Entry({vbsDown});
    driver.calls.clear();
    engine.MoveCursorTo(2, 1, nullptr, false, false);
    EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();

    // The cursor is already at (2, 1), so the redraw follows from the argument and not from a
    // change of position.
    engine.MoveCursorTo(2, 1, nullptr, true, false);
    EXPECT_EQ(DrawnTexts(), std::vector<std::string>{"xyz"});

    driver.calls.clear();
    engine.MoveCursorTo(1, 1, &down, true, false);
    EXPECT_EQ(DrawnTexts(), std::vector<std::string>{"abcde"});

    driver.calls.clear();
    // Suspension outranks the redraw argument, and the check is stricter than the first one: the
    // driver may not receive any call, drawing or not.
    engine.DrawingSuspended = true;
    engine.MoveCursorTo(1, 1, nullptr, true, false);
    EXPECT_TRUE(driver.calls.empty()) << driver.Log();
}

// --- The cursor's pixel position ---

TEST_F(PlacementTest, GetCursorPosInPixelsGivesTheCentreOfTheCursorCell)
{
    // The x of a character is its left edge plus half its width: column 2 gives 4 + 2 * 6 + 3 =
    // 19. Column 9 is past the end and falls back to the last character, 4 + 5 * 6 + 3 = 37. On an
    // empty line x is 0, not the text start at 4.
    struct Case {
        const char* name;
        Point cursor;
        int32_t lineY, lineHeight;
        int32_t x, y;
    } cases[] = {
        {"a character in the first line", {2, 0}, 0, 14, 19, 7},
        {"a line at 30, 16 high", {2, 1}, 30, 16, 19, 38},
        {"past the end: the last character", {9, 1}, 30, 16, 37, 38},
        {"on an empty line", {0, 2}, 45, 14, 0, 51},
        {"a line outside the text", {0, 3}, 0, 14, 0, 0},
        {"a negative line", {1, -1}, 0, 14, 0, 0},
    };
    for (const Case& c : cases) {
        Load({"abcdef", "abcdef", ""});
        if (c.cursor.line >= 0 && c.cursor.line < 3) {
            engine.Lines.GetAt(c.cursor.line)->LineY = c.lineY;
            engine.Lines.GetAt(c.cursor.line)->LineHeight = c.lineHeight;
        }
        engine.CursorPos = {c.cursor.column, c.cursor.line};
        // Starting from -1 shows that the call writes both outputs, also where the expected result
        // is 0.
        int32_t x = -1, y = -1;
        engine.GetCursorPosInPixels(x, y);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }

    Load({});
    // In an empty text even (0, 0) names no line, so the result is the same 0, 0 as for a line
    // outside the text.
    engine.CursorPos = {0, 0};
    int32_t x = -1, y = -1;
    engine.GetCursorPosInPixels(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

} // namespace
