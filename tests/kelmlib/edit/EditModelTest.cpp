/*
 * Checks the state of the edit engine and its lines by calling them directly and comparing fields,
 * with no real window or device. Small helpers build lines from strings and turn a line's
 * appearance changes into nested vectors, so that whole results can be compared at once. Those
 * changes exist in two forms, a list per position and a flat run of numbers, and several tests
 * move records from one to the other. The later fixtures set line positions by hand or attach a
 * recording driver, since row lookup reads stored geometry while measuring goes through a driver.
 */
#include "kelmlib/edit/Veditengine.h"

#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using Records = std::vector<std::vector<VDOChange>>;

// The list holds the very pointer that is returned, so a test can go on changing the line after it
// was added. Nothing in the tests deletes it.
vEditLine* AddLine(vEditEngine& engine, const std::string& text)
{
    auto* line = new vEditLine;
    // The cast selects the assignment of the kl base, so just the text is set and the other
    // members of vEditLine stay as constructed.
    static_cast<kl&>(*line) = kl(text.c_str());
    engine.Lines.Add(line);
    return line;
}

vEditLine Line(const std::string& text)
{
    vEditLine line;
    static_cast<kl&>(line) = kl(text.c_str());
    return line;
}

// The unpacked appearance, one list per position.
Records ListsOf(const vEditLine& line)
{
    // Trailing empty lists are kept as well. A line with lists for positions 0 to 2 therefore
    // differs from one with lists for 0 and 1, even if position 2 is empty.
    Records out;
    for (int32_t p = 0; p < line.CharChanges.count; ++p) {
        const ObjArray<VDOChange>& list = line.CharChanges.data[p];
        out.emplace_back(list.data, list.data + list.count);
    }
    return out;
}

// Records are appended to what a position already has, so the result equals the argument only when
// the line starts without records.
void SetLists(vEditLine& line, const Records& lists)
{
    line.CharChanges.Resize(int32_t(lists.size()));
    for (size_t p = 0; p < lists.size(); ++p)
        for (const VDOChange& change : lists[p])
            line.CharChanges.data[p].Add(change);
}

VDOChange Rec(uint8_t operation, uint16_t code)
{
    // The cast lets a test use operation numbers that need not have a named enumerator, as the
    // random round trip does.
    return VDOChange{VEDITAPPEARANCECHANGE(operation), code};
}

// Or-ed into a code, this bit turns a record into the end of a change: Rec(1, 3) begins one and
// Rec(1, 3 | E) ends it.
constexpr uint16_t E = vAppearEnd;

TEST(EditModelTest, ConstructionGivesTheColourTableHighlightFontsAndDefaults)
{
    vEditEngine e;
    // Sixteen colours followed by six zero entries. The whole vectors are compared, so the count
    // of 22 is checked along with the values.
    const std::vector<uint32_t> colours = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                           0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                           0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0,        0,
                                           0,        0,        0,        0};
    EXPECT_EQ(std::vector<uint32_t>(e.RegisterColors.data, e.RegisterColors.data + e.RegisterColors.count),
              colours);
    // An ASSERT, because the lines below index both fonts and must not run on a shorter array.
    ASSERT_EQ(e.HighlightFonts.count, 2);
    // A default font serves as the reference, so the test does not fix the default numbers
    // themselves.
    const vFont plain;
    EXPECT_EQ(e.HighlightFonts.data[0].Ink, 0x800000u);
    EXPECT_EQ(e.HighlightFonts.data[0].Paper, 0xC0C0C0u);
    EXPECT_EQ(e.HighlightFonts.data[1].Ink, plain.Ink);
    EXPECT_EQ(e.HighlightFonts.data[1].Paper, plain.Paper);
    EXPECT_EQ(e.HighlightFonts.data[0].Size, plain.Size);

    EXPECT_EQ(e.PrevCursorPos.x, -1);
    EXPECT_EQ(e.PrevCursorPos.y, -1);
    EXPECT_EQ(e.Font.Paper, 0xFFFFFFu);
    VLOGFONT expected;
    VFontToVLOGFONT(&e.Font, &expected);
    EXPECT_EQ(std::string(e.Font.Log.lfFaceName), std::string(expected.lfFaceName));
    EXPECT_EQ(e.Font.Log.lfHeight, expected.lfHeight);
    EXPECT_NE(e.Font.Handle, nullptr);

    EXPECT_EQ(e.Lines.Count, 0);
    EXPECT_EQ(e.ColoringRules.Count, 0);
    EXPECT_EQ(e.SelStart.x, vNoPosition);
    EXPECT_EQ(e.SelEnd.y, vNoPosition);
    EXPECT_TRUE(e.IsContinuousLine && e.IsAllowGrowText && e.AllowDeleteChars && e.HigherCodeWins &&
                e.EnableSyntaxRelight);
    EXPECT_FALSE(e.IsOverwrite || e.KeepAppearanceUnpacked || e.NeedFullRepaint || e.SizesValid);
    EXPECT_EQ(e.MarkLine, -1);
    EXPECT_EQ(e.CaretBlinkTime, 530);
    EXPECT_EQ(e.SavedBlinkTime, -1);
    EXPECT_EQ(e.SelPixFrom, -1);
    EXPECT_EQ(e.GuiterWidth, 2);
    EXPECT_EQ(e.SavedFontDepth, 0);
    EXPECT_EQ(e.ActiveHighlight, 0xFFFF);
    EXPECT_EQ(e.TuneType, vepCPP);
}

// Counts destructor calls in an int owned by the test, which can still be read once the object is
// gone.
struct Counted : vCustomColoringInfoHolder {
    int* deleted;
    explicit Counted(int* d) : deleted(d) {}
    ~Counted() override { ++*deleted; }
};

struct WatchedFilter : vEditKeyFilter {
    bool* gone;
    explicit WatchedFilter(bool* g) : gone(g) {}
    ~WatchedFilter() override { *gone = true; }
    void FilterKey(uint16_t&, vShiftState&, bool&, bool, bool) override {}
};

TEST(EditModelTest, DestructionDeletesRulesAndLinesButNotTheKeyFilter)
{
    int deletedRules = 0;
    bool filterGone = false;
    // Lives on the stack outside the engine's block. It must outlive the engine, and an engine
    // that deleted it would be freeing memory that never came from new.
    WatchedFilter filter(&filterGone);
    {
        vEditEngine e;
        e.ColoringRules.Add(new Counted(&deletedRules));
        e.ColoringRules.Add(new Counted(&deletedRules));
        AddLine(e, "one");
        AddLine(e, "two");
        e.KeyFilter = &filter;
    }
    EXPECT_EQ(deletedRules, 2);
    EXPECT_FALSE(filterGone);
}

// Only an engine with the focus owns the thread's caret and the changed blink time.
TEST(EditModelTest, DestroyingGivesCaretAndBlinkTimeBackOnlyWhenFocused)
{
    // Declared before the override that refers to it, so it is destroyed after it.
    testsupport::RecordingGdi gdi;
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    for (bool focused : {false, true}) {
        gdi.events.clear();
        // A start value that differs from the engine's 530. With focus the time goes 400, 530 and
        // back to 400; without focus it has to stay 400 throughout.
        gdi.blinkTime = 400;
        {
            vEditEngine e;
            if (focused) {
                e.SetFocus(true);
                EXPECT_EQ(gdi.blinkTime, 530u);
            }
            // Drops what construction and focusing recorded, so a DestroyCaret found below can
            // only come from the destructor at the end of this block.
            gdi.events.clear();
        }
        const bool caretDestroyed =
            std::find(gdi.events.begin(), gdi.events.end(), "DestroyCaret") != gdi.events.end();
        EXPECT_EQ(caretDestroyed, focused) << focused;
        EXPECT_EQ(gdi.blinkTime, 400u) << focused;
    }
}

TEST(EditModelTest, LineCopyTakesTextMetricsAndBothAppearanceForms)
{
    vEditLine a = Line("hello");
    a.LineX = 1, a.LineY = 2, a.LineHeight = 3, a.LineWidth = 4;
    // This triple matches none of the records set in the lists below, so a copy that rebuilt one
    // form from the other would be noticed.
    a.PackedAppear.Add(1), a.PackedAppear.Add(3), a.PackedAppear.Add(7);
    SetLists(a, {{}, {Rec(1, 2)}, {Rec(7, 1 | E), Rec(3, 4)}});
    vEditLine b(a);
    // Starts with another text, so the assignment has to replace content, while b covers the copy
    // constructor.
    vEditLine c = Line("x");
    c = a;
    for (const vEditLine* copy : {&b, &c}) {
        EXPECT_STREQ(copy->data, "hello");
        // Gives each metric its own decimal digit: 1 + 20 + 300 + 4000 = 4321. Two swapped or lost
        // fields would change the number.
        EXPECT_EQ(copy->LineX + copy->LineY * 10 + copy->LineHeight * 100 + copy->LineWidth * 1000, 4321);
        EXPECT_EQ(std::vector<uint16_t>(copy->PackedAppear.data,
                                        copy->PackedAppear.data + copy->PackedAppear.count),
                  (std::vector<uint16_t>{1, 3, 7}));
        EXPECT_EQ(ListsOf(*copy), ListsOf(a));
    }
    // The copies own their lists.
    b.CharChanges.data[1].Add(Rec(4, 1));
    EXPECT_EQ(a.CharChanges.data[1].count, 1);
}

struct MarkCase {
    const char* name;
    Records before;
    int32_t from, to;
    uint8_t operation;
    uint16_t code;
    bool keep;
    Records after;
};

// Each case sets the lists, makes one call and compares all lists. The begin record is appended at
// from, after any records kept there. The end record at to goes behind the kept ones, except for
// operation 7, the highlight, whose end is put in front of them.
TEST(EditModelTest, MarkAppearDiapKeepsOrClearsTheRange)
{
    // Records that are there before the call. In the second case, marking 2 to 5 without keep
    // drops z, x, y and the pair at 5, then leaves a begin at 2 and an end at 5. In the fifth,
    // positions 3 to 6 are cleared, but x at 7 survives because no end is written there.
    const VDOChange x = Rec(3, 9), y = Rec(4, 1), z = Rec(9, 12);
    // Line "abcdefg": positions 0-6 are characters, 7 the terminating position.
    const std::vector<MarkCase> cases = {
        {"from equal to to changes nothing, also without keep",
         {{}, {}, {x}, {y}},
         2,
         2,
         1,
         1,
         false,
         {{}, {}, {x}, {y}}},
        {"without keep the range and its ends lose their earlier changes",
         {{}, {}, {z}, {x}, {y}, {x, z}},
         2,
         5,
         1,
         3,
         false,
         {{}, {}, {Rec(1, 3)}, {}, {}, {Rec(1, 3 | E)}}},
        {"with keep everything stays; the end of a highlight goes first",
         {{}, {x}, {}, {y, z}},
         1,
         3,
         7,
         1,
         true,
         {{}, {x, Rec(7, 1)}, {}, {Rec(7, 1 | E), y, z}}},
        {"the end of any other operation goes last",
         {{}, {x}, {}, {y, z}},
         1,
         3,
         2,
         5,
         true,
         {{}, {x, Rec(2, 5)}, {}, {y, z, Rec(2, 5 | E)}}},
        {"to the end of the line: no end record, the characters cleared, the end position kept",
         {{}, {}, {}, {x}, {y}, {}, {z}, {x}},
         3,
         vNoPosition,
         1,
         2,
         false,
         {{}, {}, {}, {Rec(1, 2)}, {}, {}, {}, {x}}},
        {"the lists grow to hold the range",
         {},
         1,
         4,
         5,
         1,
         false,
         {{}, {Rec(5, 1)}, {}, {}, {Rec(5, 1 | E)}}},
    };
    for (const MarkCase& c : cases) {
        // A new line for each case, so no records carry over from the one before.
        vEditLine line = Line("abcdefg");
        SetLists(line, c.before);
        line.MarkAppearDiap(c.from, c.to, VEDITAPPEARANCECHANGE(c.operation), c.code, c.keep);
        EXPECT_EQ(ListsOf(line), c.after) << c.name;
    }
}

TEST(EditModelTest, MarkAppearDiapWritesNothingOutsideTheLine)
{
    vEditLine line = Line("abc");
    // An end far past the text yields a begin at 1 and no end record, and the lists grow only as
    // far as position 1.
    line.MarkAppearDiap(1, 1000000000, vacInk, 5, false);
    EXPECT_EQ(ListsOf(line), (Records{{}, {Rec(3, 5)}}));
    // With a negative start and no end position there is nothing to write, so the lists stay as
    // they were.
    line.MarkAppearDiap(-7, vNoPosition, vacHighlight, 1, true);
    // With no start position but a valid end, only the end record is written, at position 2.
    line.MarkAppearDiap(vNoPosition, 2, vacHighlight, 1, true);
    EXPECT_EQ(ListsOf(line), (Records{{}, {Rec(3, 5)}, {Rec(7, 1 | E)}}));
    EXPECT_LE(line.CharChanges.count, line.count);
}

TEST(EditModelTest, PackThenUnpackGivesBackTheSameLists)
{
    // A fixed seed gives the same sequence on every run, so a failing round number can be
    // reproduced.
    std::mt19937 random(20261216);
    for (int round = 0; round < 300; ++round) {
        const int32_t length = int32_t(random() % 40);
        vEditLine line = Line(std::string(size_t(length), 'a'));
        // One list for each stored position, the terminating one included. The modulo below needs
        // at least one list, even when the text is empty.
        Records lists(size_t(line.count));
        const int records = int(random() % 30);
        for (int i = 0; i < records; ++i)
            lists[random() % lists.size()].push_back(Rec(uint8_t(random() % 256), uint16_t(random())));
        SetLists(line, lists);
        line.PackAppear();
        // Packing moves the records: the lists are emptied and each record becomes three numbers,
        // its position, operation and code.
        EXPECT_EQ(line.CharChanges.count, 0);
        EXPECT_EQ(line.PackedAppear.count, 3 * records);
        line.UnpackAppear();
        // Without records, unpacking creates no lists at all, rather than one empty list per
        // position. ASSERT stops at the first bad round.
        ASSERT_EQ(ListsOf(line), records ? lists : Records{}) << "round " << round;
        // The packed form stays; a second unpack starts afresh.
        line.UnpackAppear();
        ASSERT_EQ(ListsOf(line), records ? lists : Records{}) << "round " << round;
    }
}

TEST(EditModelTest, PackAppendsAndSkipsEmptyLists)
{
    vEditLine line = Line("ab");
    line.PackAppear();
    EXPECT_EQ(line.PackedAppear.count, 0);
    // A record already in packed form: position 0, operation 4, code 1. It must stay in front of
    // what the next call packs.
    line.PackedAppear.Add(0), line.PackedAppear.Add(4), line.PackedAppear.Add(1);
    SetLists(line, {{}, {}, {Rec(2, 3), Rec(8, 0)}});
    line.PackAppear();
    // Positions 0 and 1 are empty and add nothing. Position 2 is repeated for each of its two
    // records, giving 2, 2, 3 and 2, 8, 0.
    EXPECT_EQ(std::vector<uint16_t>(line.PackedAppear.data, line.PackedAppear.data + line.PackedAppear.count),
              (std::vector<uint16_t>{0, 4, 1, 2, 2, 3, 2, 8, 0}));
}

TEST(EditModelTest, UnpackTrustsNothingInThePackedRecords)
{
    vEditLine line = Line("abc"); // positions 0-3
    // Read in threes. The operation 0x0102 is cut to its low byte, so the first record becomes
    // Rec(2, 5) at position 1. Positions 4 and 60000 are dropped, position 3 is still accepted,
    // and the last two numbers do not make up a record.
    for (uint16_t v : {1, 0x0102, 5, /* beyond the line */ 4, 1, 1, /* far beyond */ 60000, 3, 3,
                       /* last position */ 3, 7, E | 1, /* incomplete */ 2, 3})
        line.PackedAppear.Add(v);
    line.UnpackAppear();
    EXPECT_EQ(ListsOf(line), (Records{{}, {Rec(2, 5)}, {}, {Rec(7, E | 1)}}));

    // A line without storage takes no record at all.
    vEditLine bare;
    // Even position 0 is refused here, as the line has no positions.
    bare.PackedAppear.Add(0), bare.PackedAppear.Add(1), bare.PackedAppear.Add(1);
    bare.UnpackAppear();
    EXPECT_EQ(bare.CharChanges.count, 0);
}

TEST(EditModelTest, PackingNeverWrapsAPositionOntoAnotherCharacter)
{
    vEditLine line = Line(std::string(70000, 'a'));
    // The begin is at 65535, the highest position a 16-bit number can hold. The end at 65540 does
    // not fit and would turn into 65540 - 65536 = 4 if it were simply cut.
    line.MarkAppearDiap(65535, 65540, vacInk, 2, false);
    line.PackAppear();
    line.UnpackAppear();
    // The begin survives the round trip. The end is lost rather than moved to position 4, as the
    // next two checks show.
    EXPECT_EQ(line.CharChanges.data[65535].count, 1);
    EXPECT_EQ(line.CharChanges.data[65540 - 65536].count, 0);
    EXPECT_EQ(line.CharChanges.data[65540].count, 0);
}

TEST(EditModelTest, IsAllSelectedComparesTheStoredEndsWithTheWholeText)
{
    vEditEngine empty;
    // With no lines there is nothing to select, so the answer is false.
    EXPECT_FALSE(empty.IsAllSelected());

    struct Case {
        vPoint<int32_t> start, end;
        bool all;
    };
    // For the lines "abc" and "de" the text ends at x 2, y 1. An end x beyond that, such as 9,
    // still counts as everything. Ends stored in reverse order do not, even though they span the
    // same text.
    const std::vector<Case> cases = {
        {{0, 0}, {2, 1}, true},  {{0, 0}, {9, 1}, true},  {{0, 0}, {1, 1}, false},
        {{1, 0}, {2, 1}, false}, {{0, 0}, {3, 0}, false}, {{2, 1}, {0, 0}, false},
    };
    vEditEngine e;
    AddLine(e, "abc");
    AddLine(e, "de");
    for (const Case& c : cases) {
        e.SelStart = c.start;
        e.SelEnd = c.end;
        EXPECT_EQ(e.IsAllSelected(), c.all)
            << c.start.x << "," << c.start.y << " " << c.end.x << "," << c.end.y;
    }
    // A last line without storage has length 0.
    e.Lines.Add(new vEditLine);
    e.SelStart = {0, 0};
    e.SelEnd = {0, 2};
    EXPECT_TRUE(e.IsAllSelected());
}

// Ten lines of 16 pixels laid out from TopLine down, in an area 100 pixels high.
class EditModelRowsTest : public ::testing::Test {
protected:
    vEditEngine e;

    void SetUp() override
    {
        for (int i = 0; i < 10; ++i)
            AddLine(e, "line " + std::to_string(i))->LineHeight = 16;
        e.VisualHeight = 100;
        Place(0);
    }
    void Place(int32_t top)
    {
        e.TopLine = top;
        for (int32_t i = 0; i < e.Lines.Count; ++i)
            e.Lines.GetAt(i)->LineY = (i - top) * 16;
        e.VisibleRowsCache = 0;
    }
};

TEST_F(EditModelRowsTest, VisibleRowsCountTheLinesThatBeginAboveTheBottomAndAreCached)
{
    // Lines begin at 0, 16 and so on up to 96, which is still above 100, so seven are counted.
    EXPECT_EQ(e.GetVisibleRowCount(false), 7); // the seventh is cut at the bottom
    e.VisualHeight = 32;
    // False accepts the cached count although the height has changed. True counts again: only the
    // lines at 0 and 16 begin above 32.
    EXPECT_EQ(e.GetVisibleRowCount(false), 7);
    EXPECT_EQ(e.GetVisibleRowCount(true), 2);
    e.VisualHeight = 100;
    Place(6);
    EXPECT_EQ(e.GetVisibleRowCount(false), 4); // runs out of lines
    e.VisualHeight = 0;
    EXPECT_EQ(e.GetVisibleRowCount(true), 0);
}

TEST_F(EditModelRowsTest, LineUnderPixYFindsTheRowOrTheLastVisibleLine)
{
    Place(2);
    struct Case {
        int32_t y, line;
    };
    for (const Case& c :
         std::vector<Case>{{0, 2}, {15, 2}, {16, 2}, {17, 3}, {50, 5}, {99, 8}, {150, 8}, {-5, 8}})
        EXPECT_EQ(e.GetLineUnderPixY(c.y), c.line) << "y " << c.y;
}

TEST_F(EditModelRowsTest, AViewWithoutVisibleRowsNamesALineOfTheText)
{
    e.VisualHeight = 0;
    struct Case {
        int32_t top, line;
    };
    // With no rows to search, the result is the top line limited to the text, so 25 becomes 9 and
    // -4 becomes 0.
    for (const Case& c : std::vector<Case>{{0, 0}, {3, 3}, {9, 9}, {25, 9}, {-4, 0}}) {
        Place(c.top);
        EXPECT_EQ(e.GetLineUnderPixY(40), c.line) << "top " << c.top;
    }
    vEditEngine empty;
    empty.TopLine = 3;
    EXPECT_EQ(empty.GetLineUnderPixY(0), 0);

    // A row count left over from a longer text.
    e.VisualHeight = 100;
    Place(0);
    // Fills the cache with 7 before the lines are removed.
    EXPECT_EQ(e.GetVisibleRowCount(false), 7);
    e.Lines.DeleteRange(2, 9);
    EXPECT_EQ(e.GetLineUnderPixY(90), 1);
}

// Measuring needs a live driver: a recording driver with a device context.
class EditModelMeasureTest : public ::testing::Test {
protected:
    CANVASCOMMONSET set;
    testsupport::RecordingDriver driver;
    vEditEngine e;

    void SetUp() override
    {
        driver.Common = &set;
        // The value 1 is no real device context; it only makes the handle non-null.
        driver.SetCanvas(reinterpret_cast<void*>(1));
        e.Driver = &driver;
    }
    // Detaches the driver before the engine's destructor runs.
    void TearDown() override { e.Driver = nullptr; }
};

TEST_F(EditModelMeasureTest, CalcSizesOfAOneLineTextMeasuresLineZeroOnly)
{
    vEditLine* only = AddLine(e, "int x;");
    e.CalcSizes(5, -1);
    EXPECT_TRUE(e.SizesValid);
    EXPECT_GT(only->LineHeight, 0);
    // The width must exceed the gutter and a small margin, which shows that the text itself was
    // measured.
    EXPECT_GT(only->LineWidth, e.GuiterWidth + 2);
    // Measuring must not draw. On failure the driver's log is printed.
    EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();
}

TEST_F(EditModelMeasureTest, CalcSizesMeasuresTheLinesAskedFor)
{
    for (const char* text : {"first", "second line", "third", "fourth"})
        AddLine(e, text);
    e.CalcSizes(1, 2);
    EXPECT_EQ(e.Lines.GetAt(0)->LineHeight, 0);
    EXPECT_GT(e.Lines.GetAt(1)->LineWidth, e.Lines.GetAt(2)->LineWidth);
    EXPECT_GT(e.Lines.GetAt(2)->LineHeight, 0);
    EXPECT_EQ(e.Lines.GetAt(3)->LineHeight, 0);
    // An end of -1 means up to the last line.
    e.CalcSizes(0, -1);
    EXPECT_GT(e.Lines.GetAt(3)->LineHeight, 0);
    EXPECT_TRUE(driver.Drawn().empty()) << driver.Log();
}

TEST(EditModelTest, HighlightFontGrowsWithDefaultFonts)
{
    vEditEngine e;
    // Changes an existing font, to show below that growing the array keeps its content.
    e.HighlightFonts.data[1].Ink = 0x123456;
    // Numbers start at 1, so font 5 is element 4 and the array grows from two entries to five.
    vFont& fifth = e.HighlightFont(5);
    EXPECT_EQ(e.HighlightFonts.count, 5);
    EXPECT_EQ(&fifth, &e.HighlightFonts.data[4]);
    const vFont plain;
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(e.HighlightFonts.data[i].Ink, plain.Ink);
        EXPECT_EQ(e.HighlightFonts.data[i].Paper, plain.Paper);
    }
    EXPECT_EQ(e.HighlightFonts.data[0].Paper, 0xC0C0C0u);
    EXPECT_EQ(e.HighlightFonts.data[1].Ink, 0x123456u);
    // A number that already exists returns the stored element itself, not a copy.
    EXPECT_EQ(&e.HighlightFont(2), &e.HighlightFonts.data[1]);
}

} // namespace
