/*
 * Checks how the edit engine colours text, from a single rule up to what reaches the drawing
 * driver. The first tests ask a rule directly whether a token starts at a column and where it
 * ends. The scan tests let DoSyntaxHighLight run an ordered rule list over a line and read back
 * the records it leaves there. The draw-state tests feed records to ProcessAppearanceChange and
 * compare the recorded device state, including the stack of fonts saved while highlights are open.
 * Both fixtures fill the rule list first, because a rule font code is the rule's place in that
 * list, counted from 1.
 */
#include "kelmlib/edit/Vcoloring.h"

#include "kelmlib/edit/Veditengine.h"

#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Marks an end record: or-ed into a code it closes what the same code opened, so 3 starts rule
// font 3 and 3 | E ends it.
constexpr uint16_t E = vAppearEnd;

// Takes the operation as a plain number so that tables can also hold values such as 0, 12 and 40,
// which must leave the driver alone.
VDOChange Rec(uint8_t operation, uint16_t code)
{
    return VDOChange{VEDITAPPEARANCECHANGE(operation), code};
}

vEditLine* AddLine(vEditEngine& engine, const std::string& text)
{
    auto* line = new vEditLine;
    static_cast<kl&>(*line) = kl(text.c_str());
    engine.Lines.Add(line);
    return line;
}

void SetWords(vWordsColoringInfoHolder& rule, const std::vector<std::string>& words, const char* delimiters)
{
    // Without emptying the list first, a second call on the same rule would append to the words of
    // the first.
    rule.Words.SetSize(0);
    for (const std::string& w : words)
        rule.Words.Add(kl(w.c_str()));
    rule.Delimiters = kl(delimiters);
}

struct RuleCase {
    std::string line;
    int32_t pos;
    bool found;
    int32_t start, end; // checked when found
};

// Asks the rule about one column at a time. The range is half open: in a line of 14 characters a
// token that reaches the end of the line has end 14.
void CheckRule(vCustomColoringInfoHolder& rule, const std::vector<RuleCase>& cases, const char* name)
{
    for (const RuleCase& c : cases) {
        kl line(c.line.c_str());
        int32_t start = -1, end = -1;
        const bool found = rule.IsNeedHighLightAt(c.pos, line, start, end);
        EXPECT_EQ(found, c.found) << name << ": '" << c.line << "' at " << c.pos;
        // The range is compared only when both sides report a token; on a wrong answer the check
        // above has already failed and start and end may be unset.
        if (found && c.found) {
            EXPECT_EQ(start, c.start) << name << ": '" << c.line << "' at " << c.pos;
            EXPECT_EQ(end, c.end) << name << ": '" << c.line << "' at " << c.pos;
        }
    }
}

TEST(ColoringTest, QuotedTextRuns)
{
    // Used as constructed, the rule opens at a double quote and closes at the next quote of either
    // kind. In "it's" the opening quote is column 0 and the apostrophe column 3, so the token ends
    // at 4.
    vSBrColoringInfoHolder rule;
    CheckRule(rule,
              {
                  {"say \"word\" now", 4, true, 4, 10}, // both quotes belong to the token
                  {"say \"word\" now", 9, true, 9, 14}, // a closing quote opens when asked at
                  {"x \"abc", 2, true, 2, 6},           // no closing quote: to the end of the line
                  {"ab\"", 2, false, 0, 0},             // the last character opens nothing
                  {"\"it's\"", 0, true, 0, 4},          // either quote closes it
                  {"\"it's\"", 5, false, 0, 0},         // the final quote is the last character
                  {"abc", 1, false, 0, 0},              // no quote here
                  {"a\"b", -1, false, 0, 0},            //
                  {"a\"b", 7, false, 0, 0},             //
                  {"", 0, false, 0, 0},                 //
              },
              "double quotes");
    // With brackets set as open and close characters a quote still ends the token: f(a"b) gives 1
    // to 4, just behind the quote.
    vSBrColoringInfoHolder brackets;
    brackets.OpenChar = '(';
    brackets.CloseChar = ')';
    CheckRule(brackets, {{"f(a\"b)", 1, true, 1, 4}, {"f(a)b", 1, true, 1, 5}, {"x)yz", 1, true, 1, 4}},
              "brackets close at a quote");
    kl bare;
    int32_t s = 0, e = 0;
    EXPECT_FALSE(rule.IsNeedHighLightAt(0, bare, s, e));
}

TEST(ColoringTest, SymbolsAndComments)
{
    // Each listed character is a token of its own, one column wide. Column 3 of a+b is the place
    // of the terminator and column 9 lies beyond the line; both must be refused.
    vSymbolColoringInfoHolder symbols;
    symbols.Symbols = kl("+;=");
    CheckRule(symbols,
              {{"a+b", 1, true, 1, 2},
               {"a+b", 0, false, 0, 0},
               {"a+b", 3, false, 0, 0},
               {"x;", 1, true, 1, 2},
               {"a+b", 9, false, 0, 0}},
              "symbols");
    vELCommentColoringInfoHolder comment;
    CheckRule(comment,
              {
                  {"x = 1; // note", 7, true, 7, 14}, // to the end of the line
                  {"x = 1; // note", 8, false, 0, 0}, // one slash left
                  {"x = 1; // note", 6, false, 0, 0}, //
                  {"a / / b", 2, false, 0, 0},        // slashes apart
                  {"/* c */", 0, false, 0, 0},        // no block comments
                  {"a//", 1, true, 1, 3},             //
                  {"a/", 1, false, 0, 0},             //
                  {"//", -1, false, 0, 0},            //
              },
              "comment");
}

TEST(ColoringTest, WholeWordsBetweenDelimiters)
{
    // A word counts when each neighbour is a delimiter or an edge of the line. In "a if" the blank
    // at 1 precedes it and the line ends at 4, so columns 2 to 4 match with no character after
    // them.
    vWordsColoringInfoHolder rule;
    SetWords(rule, {"if"}, " (");
    CheckRule(rule,
              {
                  {"if(x)", 0, true, 0, 2},  // followed by a delimiter
                  {"ifx", 0, false, 0, 0},   // followed by a letter
                  {"xif (", 1, false, 0, 0}, // preceded by a letter
                  {"a if", 2, true, 2, 4},   // the last two characters of the line
                  {"(if x", 1, true, 1, 3},  //
                  {"If(", 0, false, 0, 0},   // case matters
                  {"i", 0, false, 0, 0},     // the word runs past the line
                  {"if", 2, false, 0, 0},    //
              },
              "if");

    // A word listed before a longer one that begins with it hides the longer one.
    SetWords(rule, {"in", "int"}, " ");
    // For "int x" the entry "in" already matches two letters, the t behind them is no delimiter,
    // and the rule answers no without trying "int".
    CheckRule(rule, {{"int x", 0, false, 0, 0}, {"in x", 0, true, 0, 2}}, "in before int");
    SetWords(rule, {"int", "in"}, " ");
    CheckRule(rule, {{"int x", 0, true, 0, 3}, {"in x", 0, true, 0, 2}}, "int before in");
    // An empty entry never matches; the next one is tried.
    SetWords(rule, {"", "if"}, " ");
    CheckRule(rule, {{"if x", 0, true, 0, 2}, {"a b", 1, false, 0, 0}}, "empty word");
    // The terminating zero of Delimiters is no delimiter.
    SetWords(rule, {"if"}, "");
    CheckRule(rule, {{"if", 0, true, 0, 2}, {"if ", 0, false, 0, 0}}, "no delimiters");
}

// A rule that recognises nothing and counts how often it is asked.
struct Counting : vCustomColoringInfoHolder {
    int asked = 0;
    // Answering no passes the column on to the later rules, so as the first rule of a list it is
    // asked once for each column the scan stops at.
    bool IsNeedHighLightAt(int32_t, kl&, int32_t&, int32_t&) override
    {
        ++asked;
        return false;
    }
};

// Engine with the rules of a small C++ preset: 1 comment, 2 string, 3 keywords, 4 symbols.
class ColoringScanTest : public ::testing::Test {
protected:
    vEditEngine e;

    void SetUp() override
    {
        // The comment rule goes before the symbol rule because both accept a slash: the first rule
        // to accept a column wins, and in the other order // would become two symbols.
        e.ColoringRules.Add(new vELCommentColoringInfoHolder);
        e.ColoringRules.Add(new vSBrColoringInfoHolder);
        auto* words = new vWordsColoringInfoHolder;
        SetWords(*words, {"int", "return"}, " ();=");
        e.ColoringRules.Add(words);
        auto* symbols = new vSymbolColoringInfoHolder;
        symbols->Symbols = kl("();=/");
        e.ColoringRules.Add(symbols);
    }

    // The rule font code each character is drawn with, as digits (0 plain), read from the line's
    // unpacked records.
    std::string Codes(int32_t index)
    {
        vEditLine& line = *e.Lines.GetAt(index);
        // The scan leaves its result packed; this turns it into one record list per column, which
        // the loop below needs.
        line.UnpackAppear();
        std::string out;
        char code = '0';
        for (int32_t p = 0; p + 1 < line.count; ++p) {
            if (p < line.CharChanges.count)
                for (int32_t r = 0; r < line.CharChanges.data[p].count; ++r) {
                    const VDOChange c = line.CharChanges.data[p].data[r];
                    EXPECT_EQ(c.Operation, vacRuleFont);
                    // Where one token ends and the next begins in the same column, the end record
                    // must come first: the last record read decides, and an end read after the
                    // start would show 0.
                    code = c.Code & E ? '0' : char('0' + c.Code);
                }
            out.push_back(code);
        }
        line.CharChanges.SetSize(0);
        return out;
    }
};

TEST_F(ColoringScanTest, TheFirstRuleWinsTokensNeverNestAndPlainTextFollows)
{
    struct Case {
        std::string line, codes;
    };
    // One digit per character. In return(intx); the letters of return give six times 3, the
    // bracket gives 4, and intx gives 0000 because an x follows int.
    const std::vector<Case> cases = {
        {"int x=1; // int", "333004040111111"},
        {"s = \"int (x)\";", "00402222222224"},
        {"return(intx);", "3333334000044"},
        {"a // \"q\" int", "001111111111"},
        {"x = \"open", "004022222"},
        {"\"it's\"", "222200"}, // the apostrophe closes; the last quote opens nothing
        {"\"", "0"},
    };
    for (const Case& c : cases) {
        AddLine(e, c.line);
        e.DoSyntaxHighLight(e.Lines.Count - 1);
        // Has to run before Codes, which unpacks the line itself.
        EXPECT_EQ(e.Lines.Tail->Item->CharChanges.count, 0) << "packed again";
        EXPECT_EQ(Codes(e.Lines.Count - 1), c.codes) << c.line;
    }
}

TEST_F(ColoringScanTest, AnEarlierRuleHidesALaterOneAtTheSamePosition)
{
    // The symbol rule lists '/': put first, it takes the slashes one by one and no comment starts.
    auto* symbols = new vSymbolColoringInfoHolder;
    symbols->Symbols = kl("/");
    // Without the clear the new rules would follow the four from SetUp and get codes 5 and 6. Now
    // the slash rule has code 1, which 001100 shows for both slashes.
    e.ColoringRules.Clear();
    e.ColoringRules.Add(symbols);
    e.ColoringRules.Add(new vELCommentColoringInfoHolder);
    AddLine(e, "a // b");
    e.DoSyntaxHighLight(0);
    EXPECT_EQ(Codes(0), "001100");
}

TEST_F(ColoringScanTest, ColouringRebuildsTheAppearanceAndLeavesEmptyLinesWithout)
{
    vEditLine* empty = AddLine(e, "");
    // A stale record as three packed values: column 0, operation 3, code 1. Colouring must drop it
    // even though the line has no character to colour.
    empty->PackedAppear.Add(0), empty->PackedAppear.Add(3), empty->PackedAppear.Add(1);
    vEditLine* text = AddLine(e, "int");
    text->PackedAppear.Add(0), text->PackedAppear.Add(4), text->PackedAppear.Add(1);
    vEditLine* untouched = AddLine(e, "int");
    e.DoSyntaxHighLightAt(0, 1);
    EXPECT_EQ(empty->PackedAppear.count, 0);
    for (int32_t p = 0; p < empty->CharChanges.count; ++p)
        EXPECT_EQ(empty->CharChanges.data[p].count, 0);
    // Two records of column, operation and code: rule font 3 starts at column 0 and ends at column
    // 3, one past the last letter. The planted 0, 4, 1 is gone.
    EXPECT_EQ(
        std::vector<uint16_t>(text->PackedAppear.data, text->PackedAppear.data + text->PackedAppear.count),
        (std::vector<uint16_t>{0, 1, 3, 3, 1, 3 | E}));
    EXPECT_EQ(untouched->PackedAppear.count, 0);
    // The first line lies behind the last, so the range is empty.
    e.DoSyntaxHighLightAt(2, 1);
    EXPECT_EQ(untouched->PackedAppear.count, 0);
    // A range past the text colours the lines it holds.
    e.DoSyntaxHighLightAt(-5, 0x7FFFFFFF);
    EXPECT_EQ(untouched->PackedAppear.count, 6);
}

TEST_F(ColoringScanTest, EachPositionIsAskedOnceAtMost)
{
    auto* counting = new Counting;
    e.ColoringRules.Clear();
    e.ColoringRules.Add(counting);
    e.ColoringRules.Add(new vELCommentColoringInfoHolder);
    e.ColoringRules.Add(new vSBrColoringInfoHolder);
    // Each repeat is seven characters, and the scan stops at five: a, b, the blank, the opening
    // quote and the blank behind the token. Stopping inside tokens as well would give seven.
    std::string words;
    for (int i = 0; i < 5000; ++i)
        words += "ab \"c\" ";
    AddLine(e, words);
    e.DoSyntaxHighLight(0);
    // The scan stands on each character outside the quoted tokens once and skips their insides.
    EXPECT_EQ(counting->asked, 5000 * 5);
    counting->asked = 0;
    AddLine(e, "x // " + std::string(100000, 'y'));
    e.DoSyntaxHighLight(1);
    EXPECT_EQ(counting->asked, 3);
}

// The drawing state of a live recording driver, as the appearance records change it.
class ColoringDrawStateTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the engine goes before the driver it points to,
    // and the driver before the set it points to.
    CANVASCOMMONSET set;
    testsupport::RecordingDriver driver;
    vEditEngine e;
    vEditLine line;
    vSBrColoringInfoHolder* rule = nullptr;
    int32_t ppi = 0;

    void SetUp() override
    {
        driver.Common = &set;
        driver.SetCanvas(reinterpret_cast<void*>(1));
        e.Driver = &driver;
        rule = new vSBrColoringInfoHolder;
        rule->RuleFont.Ink = 0x0000FF;
        rule->RuleFont.Paper = 0xEEEEEE;
        rule->RuleFont.Style.Include(fsBold);
        rule->RuleFont.Size = 10;
        rule->RuleFont = vFont(rule->RuleFont);
        e.ColoringRules.Add(rule);
        // Entry 1 serves highlight code 2, since these codes start at 1; code 1 uses entry 0 with
        // its default colours.
        e.HighlightFonts.data[1].Ink = 0x00AA00;
        e.HighlightFonts.data[1].Paper = 0x0000AA;
        // As the painter starts every line: the plain font, no highlight.
        e.SavedFontDepth = 0;
        e.ActiveHighlight = 0;
        driver.ApplyFont(e.Font);
        driver.SetBrushColorAsFontPaper();
        ASSERT_NE(driver.FontAt(0), nullptr);
        ppi = driver.FontAt(0)->PixelsPerInch;
        driver.calls.clear();
    }

    // Runs the records, in the given order, as the list of column 0. The engine's stack and the
    // driver keep their state, so a test can call this several times to go on from where it was.
    void Apply(const std::vector<VDOChange>& records)
    {
        // Resize has to give an empty list on each call; a highlight record left from an earlier
        // call would be pushed a second time and spoil the depth checks.
        line.CharChanges.Resize(1);
        for (const VDOChange& r : records)
            line.CharChanges.data[0].Add(r);
        e.ProcessAppearanceChange(line, 0);
    }

    // The defaults are the plain font. The brush is kept apart from the paper because the device
    // colours text background and filled areas by separate settings, which must agree.
    struct State {
        uint32_t ink = 0, paper = 0xFFFFFF, brush = 0xFFFFFF;
        int32_t weight = 400, height = -11;
        bool italic = false, underline = false;
    };
    State Now() const
    {
        return {driver.dc.ink,
                driver.dc.paper,
                driver.dc.brush.lbColor,
                driver.dc.font.lfWeight,
                driver.dc.font.lfHeight,
                driver.dc.font.lfItalic != 0,
                driver.dc.font.lfUnderline != 0};
    }
    static std::string Show(const State& s)
    {
        char text[160];
        std::snprintf(text, sizeof text, "ink %06X paper %06X brush %06X weight %d height %d%s%s", s.ink,
                      s.paper, s.brush, s.weight, s.height, s.italic ? " italic" : "",
                      s.underline ? " underline" : "");
        return text;
    }
};

TEST_F(ColoringDrawStateTest, RecordsChangeTheDriverWithoutAHighlight)
{
    const State plain;
    auto with = [&](auto change) {
        State s = plain;
        change(s);
        return s;
    };
    const int32_t size12 = vFontHeightFromSize(12, ppi), size8 = vFontHeightFromSize(8, ppi);
    struct Case {
        std::vector<VDOChange> records;
        State expected;
        // Set when the records must not reach the driver at all. A start followed by its end also
        // finishes plain, but by way of calls, so it is false there.
        bool noCalls;
    };
    // Colour codes count from 1: code 10 takes entry 9 of the register, 0x0000FF, and with 22
    // entries the codes 0 and 23 have no colour and change nothing.
    const std::vector<Case> cases = {
        {{Rec(0, 5)}, plain, true},
        {{Rec(12, 1)}, plain, true},
        {{Rec(40, 1)}, plain, true},
        {{Rec(1, 1)},
         with([](State& s) { s.ink = 0xFF, s.paper = s.brush = 0xEEEEEE, s.weight = 700, s.height = -13; }),
         false},
        {{Rec(1, 1), Rec(1, 1 | E)}, plain, false},
        {{Rec(1, 50)}, plain, true}, // no rule, no font preset
        {{Rec(2, 10)}, with([](State& s) { s.paper = s.brush = 0x0000FF; }), false},
        {{Rec(2, 10 | E)}, with([](State& s) { s.paper = s.brush = 0x0000FF; }), false},
        {{Rec(2, 0)}, plain, true},
        {{Rec(2, 23)}, plain, true},
        {{Rec(3, 13)}, with([](State& s) { s.ink = 0xFF0000; }), false},
        {{Rec(3, 13), Rec(3, 13 | E)}, plain, false},
        {{Rec(3, 40)}, plain, true},
        {{Rec(4, 1)}, with([](State& s) { s.weight = 700; }), false},
        {{Rec(4, 1), Rec(4, 1 | E)}, plain, false},
        {{Rec(11, 1)}, with([](State& s) { s.weight = 700; }), false},
        {{Rec(5, 1)}, with([](State& s) { s.italic = true; }), false},
        {{Rec(5, 1), Rec(5, 1 | E)}, plain, false},
        {{Rec(6, 1)}, with([](State& s) { s.underline = true; }), false},
        {{Rec(6, 1), Rec(6, 1 | E)}, plain, false},
        {{Rec(7, 1)}, with([](State& s) { s.ink = 0x800000, s.paper = s.brush = 0xC0C0C0; }), false},
        {{Rec(7, 1), Rec(7, 1 | E)}, plain, false},
        {{Rec(7, 2), Rec(8, 0)}, plain, false},
        {{Rec(9, 12)}, with([&](State& s) { s.height = size12; }), false},
        {{Rec(9, 12), Rec(9, 12 | E)}, with([&](State& s) { s.height = size8; }), false},
        {{Rec(10, 12)}, with([&](State& s) { s.height = size12; }), false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // A case may leave a font, a colour or an open highlight behind, so driver and stack are
        // put back before each one. The calls this makes are cleared before the records run.
        driver.ApplyFont(e.Font);
        driver.SetBrushColorAsFontPaper();
        e.SavedFontDepth = 0;
        e.ActiveHighlight = 0;
        ASSERT_EQ(Show(Now()), Show(plain));
        driver.calls.clear();
        Apply(c.records);
        EXPECT_EQ(Show(Now()), Show(c.expected)) << "case " << i;
        if (c.noCalls) {
            EXPECT_TRUE(driver.calls.empty()) << "case " << i << "\n" << driver.Log();
        }
    }
}

TEST_F(ColoringDrawStateTest, InsideAHighlightColoursBoldAndSizeWaitForItsEnd)
{
    const int32_t size12 = vFontHeightFromSize(12, ppi);
    // The record is applied while highlight 1 is open. The inside fields are what the driver shows
    // at that moment, the after fields what it shows once the highlight has ended.
    struct Case {
        VDOChange record;
        uint32_t inkInside, paperInside;
        int32_t weightInside, heightInside;
        uint32_t inkAfter, paperAfter;
    };
    const std::vector<Case> cases = {
        // Changes of the saved state: the highlight's colours stay until it ends.
        {Rec(3, 13), 0x800000, 0xC0C0C0, 400, -11, 0xFF0000, 0xFFFFFF},
        {Rec(2, 10), 0x800000, 0xC0C0C0, 400, -11, 0x000000, 0x0000FF},
        {Rec(4, 1), 0x800000, 0xC0C0C0, 400, -11, 0x000000, 0xFFFFFF},
        {Rec(9, 12), 0x800000, 0xC0C0C0, 400, -11, 0x000000, 0xFFFFFF},
        // Applied to the driver at once.
        {Rec(10, 12), 0x800000, 0xC0C0C0, 400, size12, 0x000000, 0xFFFFFF},
        {Rec(11, 1), 0x800000, 0xC0C0C0, 700, -11, 0x000000, 0xFFFFFF},
        // A rule's font keeps the highlight's background; its end restores the rule's colours.
        {Rec(1, 1), 0x0000FF, 0xC0C0C0, 700, -13, 0x0000FF, 0xEEEEEE},
        // The plain font under the highlight's background.
        {Rec(1, 1 | E), 0x000000, 0xC0C0C0, 400, -11, 0x000000, 0xFFFFFF},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        driver.ApplyFont(e.Font);
        driver.SetBrushColorAsFontPaper();
        Apply({Rec(7, 1)});
        ASSERT_EQ(e.SavedFontDepth, 1);
        Apply({c.record});
        const State inside = Now();
        EXPECT_EQ(inside.ink, c.inkInside) << "case " << i;
        EXPECT_EQ(inside.paper, c.paperInside) << "case " << i;
        EXPECT_EQ(inside.weight, c.weightInside) << "case " << i;
        EXPECT_EQ(inside.height, c.heightInside) << "case " << i;
        Apply({Rec(7, 1 | E)});
        EXPECT_EQ(e.SavedFontDepth, 0);
        EXPECT_EQ(e.ActiveHighlight, 0);
        // Only the colours are compared after the end; bold and size held back by the highlight
        // are checked on the saved font further down.
        EXPECT_EQ(Now().ink, c.inkAfter) << "case " << i;
        EXPECT_EQ(Now().paper, c.paperAfter) << "case " << i;
        EXPECT_EQ(Now().brush, c.paperAfter) << "case " << i;
    }
    // What the saved state received: bold and size rebuild its font.
    driver.ApplyFont(e.Font);
    // The highlight comes first, so the two records behind it change SavedFonts[0] and not the
    // driver. Weight and height are checked besides style and size, because the font's log must
    // follow them.
    Apply({Rec(7, 1), Rec(4, 1), Rec(9, 12)});
    EXPECT_TRUE(e.SavedFonts[0].Style.Contains(fsBold));
    EXPECT_EQ(e.SavedFonts[0].Log.lfWeight, 700);
    EXPECT_EQ(e.SavedFonts[0].Size, 12);
    EXPECT_EQ(e.SavedFonts[0].Log.lfHeight, vFontHeightFromSize(12, e.SavedFonts[0].PixelsPerInch));
    Apply({Rec(4, 1 | E), Rec(9, 12 | E)});
    EXPECT_FALSE(e.SavedFonts[0].Style.Contains(fsBold));
    EXPECT_EQ(e.SavedFonts[0].Size, e.Font.Size);
}

TEST_F(ColoringDrawStateTest, ALosingHighlightIsCountedButChangesNothing)
{
    const uint32_t ink2 = 0x00AA00, paper2 = 0x0000AA;
    // Higher code wins: the push of 1 under 2 is skipped; its end keeps 2; the end of 2 restores.
    Apply({Rec(7, 2)});
    EXPECT_EQ(Now().ink, ink2);
    EXPECT_EQ(Now().paper, paper2);
    Apply({Rec(7, 1)});
    // The skipped push still takes a place on the stack, so that its end record pops that place
    // and not the one of highlight 2.
    EXPECT_EQ(e.SavedFontDepth, 2);
    EXPECT_EQ(e.ActiveHighlight, 2);
    EXPECT_EQ(Now().ink, ink2);
    Apply({Rec(7, 1 | E)});
    EXPECT_EQ(e.SavedFontDepth, 1);
    EXPECT_EQ(Now().ink, ink2);
    EXPECT_EQ(Now().paper, paper2);
    Apply({Rec(7, 2 | E)});
    EXPECT_EQ(e.SavedFontDepth, 0);
    EXPECT_EQ(e.ActiveHighlight, 0);
    EXPECT_EQ(Now().ink, 0u);
    EXPECT_EQ(Now().paper, 0xFFFFFFu);

    // Lower code wins: 1 goes over 2 and its end returns to 2.
    e.HigherCodeWins = false;
    // Now 1 beats 2 and replaces it, so ending 1 must bring back the colours of 2, and ending 2
    // the plain ones.
    Apply({Rec(7, 2)});
    Apply({Rec(7, 1)});
    EXPECT_EQ(e.ActiveHighlight, 1);
    EXPECT_EQ(Now().ink, 0x800000u);
    EXPECT_EQ(Now().paper, 0xC0C0C0u);
    Apply({Rec(7, 1 | E)});
    EXPECT_EQ(Now().ink, ink2);
    EXPECT_EQ(Now().paper, paper2);
    Apply({Rec(7, 2 | E)});
    EXPECT_EQ(e.SavedFontDepth, 0);
    EXPECT_EQ(Now().ink, 0u);
    EXPECT_EQ(Now().paper, 0xFFFFFFu);
}

TEST_F(ColoringDrawStateTest, AFifthPushAndAPopOfAnEmptyStackChangeNothing)
{
    e.HigherCodeWins = false;
    for (uint16_t code : {1, 2, 1, 2})
        Apply({Rec(7, code)});
    // The stack has four places, and a push that loses takes one as well, so these four codes fill
    // it.
    ASSERT_EQ(e.SavedFontDepth, 4);
    const int32_t active = e.ActiveHighlight;
    const State before = Now();
    const uint32_t savedInk = e.SavedFonts[3].Ink;
    driver.calls.clear();
    Apply({Rec(7, 1)});
    EXPECT_EQ(e.SavedFontDepth, 4);
    EXPECT_EQ(e.ActiveHighlight, active);
    EXPECT_EQ(e.SavedFonts[3].Ink, savedInk);
    EXPECT_EQ(Show(Now()), Show(before));
    EXPECT_TRUE(driver.calls.empty()) << driver.Log();

    for (int i = 0; i < 4; ++i)
        e.RestoreHightLight(false);
    EXPECT_EQ(e.SavedFontDepth, 0);
    EXPECT_EQ(Now().ink, 0u);
    // A value no push here sets, so a pop of the empty stack that wrote to it would be noticed. A
    // direct call, operation 8 and an end record of operation 7 are each tried.
    e.ActiveHighlight = 0xFFFF;
    driver.calls.clear();
    e.RestoreHightLight(false);
    Apply({Rec(8, 0), Rec(7, 1 | E)});
    EXPECT_EQ(e.SavedFontDepth, 0);
    EXPECT_EQ(e.ActiveHighlight, 0xFFFF);
    EXPECT_TRUE(driver.calls.empty()) << driver.Log();
}

TEST_F(ColoringDrawStateTest, AHighlightEndsBeforeASyntaxFontAtTheSamePosition)
{
    // "ab" then a string: the selection [0, 2) ends where the string's font begins.
    vEditLine* text = AddLine(e, "ab\"c\"");
    e.DoSyntaxHighLight(0);
    text->UnpackAppear();
    text->MarkAppearDiap(0, 2, vacHighlight, 1, true);
    ASSERT_EQ(text->CharChanges.data[2].count, 2);
    e.ProcessAppearanceChange(*text, 0);
    EXPECT_EQ(Now().paper, 0xC0C0C0u);
    e.ProcessAppearanceChange(*text, 1);
    e.ProcessAppearanceChange(*text, 2);
    EXPECT_EQ(e.SavedFontDepth, 0);
    EXPECT_EQ(Now().ink, 0x0000FFu);
    EXPECT_EQ(Now().paper, 0xEEEEEEu);
    // The string's font ends at column 5, one past the closing quote, which has a record list too.
    for (int32_t p = 3; p < text->CharChanges.count; ++p)
        e.ProcessAppearanceChange(*text, p);
    EXPECT_EQ(Now().ink, 0u);
    EXPECT_EQ(Now().paper, 0xFFFFFFu);
    // Positions the line has no list for are passed over.
    driver.calls.clear();
    e.ProcessAppearanceChange(*text, text->CharChanges.count);
    e.ProcessAppearanceChange(*text, -1);
    EXPECT_TRUE(driver.calls.empty());
}

TEST_F(ColoringDrawStateTest, ACodeWithoutRuleSelectsTheFontPresetOfThatNumber)
{
    e.ChangeFont(3);
    EXPECT_EQ(driver.dc.fontHandle, driver.FontAt(3)->Handle);
    EXPECT_EQ(driver.dc.brush.lbColor, driver.dc.paper);
}

TEST(ColoringTest, QuerryRegisterColorFindsOrAppends)
{
    vEditEngine e;
    // The result is an index from 0, one less than the code used in a colour record: 0x0000FF is
    // entry 9 and code 10.
    EXPECT_EQ(e.QuerryRegisterColor(0x0000FF), 9);
    EXPECT_EQ(e.QuerryRegisterColor(0x000000), 0);
    // An unknown colour goes to the end: behind 22 entries it gets index 22, and asking again
    // finds it there.
    EXPECT_EQ(e.QuerryRegisterColor(0x123456), 22);
    EXPECT_EQ(e.QuerryRegisterColor(0x123456), 22);
    EXPECT_EQ(e.RegisterColors.count, 23);
    EXPECT_EQ(e.RegisterColors.data[22], 0x123456u);
}

TEST(ColoringTest, DetectXSkipFindsTheIndentOfTheNearestLineWithText)
{
    vEditEngine e;
    EXPECT_EQ(e.DetectXSkip(0), 0);
    for (const char* text : {"    x", "", "  a", "", "   ", "\tb", "", " ", "z"})
        AddLine(e, text);
    e.Lines.Add(new vEditLine); // a line without storage
    struct Case {
        int32_t line, column;
    };
    for (const Case& c : std::vector<Case>{
             {0, 4}, {1, 4}, {2, 2}, {3, 2}, {4, 2}, {5, 0}, {7, 0}, {8, 0}, {9, 0}, {-1, 0}, {40, 0}})
        EXPECT_EQ(e.DetectXSkip(c.line), c.column) << "line " << c.line;
    // No line above has text either, so the search runs off the top and gives 0.
    vEditEngine blanks;
    AddLine(blanks, "   ");
    AddLine(blanks, "");
    EXPECT_EQ(blanks.DetectXSkip(0), 0);
    EXPECT_EQ(blanks.DetectXSkip(1), 0);
}

} // namespace
