/*
 * Tests the reader that turns settings text into a tree of entries and named blocks, the writer
 * that turns a holder's entries back into text, and the expansion of #include lines. Fixed texts
 * go through ParseText, and Dump flattens the resulting tree to one string, so a table row can
 * state text, tree and result side by side. Seeded random entries are written, parsed and
 * compared, which ties the two directions together. The limits on nesting, parsing work and
 * included files are probed with texts built to reach them. The include tests put their files in a
 * temporary folder and pass ReplaceIncludesN a base path inside it.
 */
#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/Vparse.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tree as one line: entries name=value; then each child as [TYPE:name1,name2{...}].
std::string Dump(const StructTXTReader& r)
{
    std::string out;
    // Values are printed as stored, quotes included, so skinName='x.skn' keeps its apostrophes
    // here. All entries come before all children, so the dump does not show whether an entry stood
    // before or after a block: "APP{x=1;}a;c=2;" gives "c=2;[APP:a{x=1;}]".
    for (const OBJEQU_HOLDER::Node* n = r.values.Head; n; n = n->Next)
        out += n->Item->Name.str() + "=" + n->Item->value.str() + ";";
    for (const FOBJLIST<StructTXTReader>::Node* n = r.children.Head; n; n = n->Next) {
        const StructTXTReader& c = *n->Item;
        out += "[" + c.type.str() + ":";
        // A block with several names is one child with a list of names, not one child for each
        // name.
        for (const FOBJLIST<kl>::Node* m = c.names.Head; m; m = m->Next)
            out += (m == c.names.Head ? "" : ",") + m->Item->ToAnsiString().str();
        out += "{" + Dump(c) + "}]";
    }
    return out;
}

struct ParseCase {
    std::string name;
    std::string text;
    // When set, blanks and comments outside quotes are removed before the scan. When clear they
    // stay ordinary text, so "T {x=1;}" yields the type "T " with its blank.
    bool prepare;
    std::string tree;
    // 0 when the text was read to its end, skipped blocks included; 1 when a structural error
    // stopped the reading.
    int32_t result;
};

class StructtxtParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(StructtxtParse, BuildsTheTree)
{
    const ParseCase& c = GetParam();
    StructTXTReader r;
    // No row expects -1, so a parse that throws also fails the comparison of results below.
    int32_t result = -1;
    EXPECT_NO_THROW(result = r.ParseText(AnsiString(c.text), c.prepare, false, true));
    EXPECT_EQ(Dump(r), c.tree);
    EXPECT_EQ(result, c.result);
    // The working buffer must be released on every way out, which is why rows with structural
    // errors pass through this check too.
    EXPECT_EQ(r.textBuffer.data, nullptr);
}

// Mixes a comment, blanks, a nested block, a block with two names and an entry after the block. In
// the expected dump isWhiteListActive moves ahead of APP because entries are printed first.
const std::string settingsFile = "activeGroup=2;skinName='x.skn';//global keys\r\n"
                                 "APP {catName='Category0';OFDLG{listType=4;}dlg1;} app1, app2;\r\n"
                                 "isWhiteListActive=false;\r\n";

// Each row's name becomes the suffix of its test, so names must be unique and made of letters and
// digits. A repeated key drops the older entry and the new one goes to the end: "a=1;b=2;a=3;"
// leaves b=2 and then a=3. Blocks with an empty body, no type or no usable name are skipped
// without an error. The row with the zero byte gives its length, 9, explicitly; otherwise the
// string would already end at that byte and "b=2;" would not reach the reader.
INSTANTIATE_TEST_SUITE_P(
    Structtxt, StructtxtParse,
    ::testing::Values(
        ParseCase{"SettingsFile", settingsFile, true,
                  "activeGroup=2;skinName='x.skn';isWhiteListActive=false;"
                  "[APP:app1,app2{catName='Category0';[OFDLG:dlg1{listType=4;}]}]",
                  0},
        ParseCase{"LastEntryWithoutSemicolon", "a=1;b=2", false, "a=1;b=2;", 0},
        ParseCase{"DuplicateKeys", "a=1;b=2;a=3;", false, "b=2;a=3;", 0},
        ParseCase{"BlockWithNames", "APP{x=1;}a1,a2;", false, "[APP:a1,a2{x=1;}]", 0},
        ParseCase{"BlocksAreNeverMerged", "APP{x=1;}a;APP{x=2;}a;", false, "[APP:a{x=1;}][APP:a{x=2;}]", 0},
        ParseCase{"Nested", "A{B{y=1;}b;x=2;}a;", false, "[A:a{x=2;[B:b{y=1;}]}]", 0},
        ParseCase{"TextStartsWithABlock", "APP{x=1;}a;c=2;", false, "c=2;[APP:a{x=1;}]", 0},
        ParseCase{"EmptyBodySkipped", "APP{}a;c=1;", false, "c=1;", 0},
        ParseCase{"NoNamesSkipped", "APP{x=1;};c=1;", false, "c=1;", 0},
        ParseCase{"NoTypeSkipped", "{x=1;}a;c=1;", false, "c=1;", 0},
        ParseCase{"OnlyCommasSkipped", "APP{x=1;},,;c=1;", false, "c=1;", 0},
        ParseCase{"EmptyNamesDropped", "APP{x=1;},a,,b,;", false, "[APP:a,b{x=1;}]", 0},
        // Without preparation blanks stay part of types and names; commas are not protected by quotes.
        ParseCase{"BlanksKeptWithoutPreparation", "T {x=1;} a, 'b,c';", false, "[T : a, 'b,c'{x=1;}]", 0},
        ParseCase{"QuotedSeparatorsInValue", "x='a;b{c}=d';", false, "x='a;b{c}=d';", 0},
        ParseCase{"QuotedBracesInBody", "A{x='}';}n;", false, "[A:n{x='}';}]", 0},
        ParseCase{"StatementRunsIntoType", "a=1 APP{x=1;}n;", true, "[a=1APP:n{x=1;}]", 0},
        ParseCase{"UnmatchedBraceIsText", "a=1;b{c=2;", false, "a=1;b{c=2;", 0},
        ParseCase{"UnmatchedBraceBreaksBeforeABlock", "x{APP{y=1;}n;", false, "=;[APP:n{y=1;}]", 0},
        ParseCase{"PreparedBlanksAndComments", "a = 1 ;//note\r\nb='p q';", true, "a=1;b='p q';", 0},
        ParseCase{"CommentMarksInsideQuotesStay", "a='//x';/*b=2;*/c='/*';//d=4;", true, "a='//x';c='/*';",
                  0},
        ParseCase{"CommentsAreTextWithoutPreparation", "a=1;//b=2;", false, "a=1;//b=2;", 0},
        ParseCase{"UnterminatedBlockComment", "a=1;/*b=2;\r\nAPP{x=1;}n;", true, "a=1;", 0},
        // One quote flag: the apostrophe leaves the rest of the text quoted.
        ParseCase{"ApostropheInDoubleQuotes", "a=\"it's\";b=1;", false, "a=\"it's\";b=1;;", 0},
        // A block's "}" without ";" after it: what came before stays, the rest is not read.
        ParseCase{"StructuralErrorKeepsWhatCameBefore", "a=1;B{y=1;}b;APP{x=1;}c", false, "a=1;[B:b{y=1;}]",
                  1},
        ParseCase{"StructuralErrorAtTheStart", "APP{x=1;}c", false, "", 1},
        ParseCase{"StructuralErrorTakesItsStatement", "a=1;b=2 APP{x=1;}c", false, "a=1;", 1},
        ParseCase{"StructuralErrorInAChild", "a=1;A{x=1;B{y=1;}}n;c=2;", false, "a=1;[A:n{x=1;}]", 1},
        // Also when a sound block follows the faulty one.
        ParseCase{"StructuralErrorInAnEarlierChild", "A{B{y=1;}}n;C{x=1;}m;", false, "[A:n{}]", 1},
        ParseCase{"StructuralErrorInAGrandchild", "A{B{x=1;C{y=1;}}b;}a;c=2;", false, "[A:a{[B:b{x=1;}]}]",
                  1},
        // The bytes 1 and 2 are ordinary characters; the text ends at a zero byte.
        ParseCase{"ControlBytesAreText", "a=\x01;b=\x02;T\x01{x=\x02;}n\x01;", false,
                  "a=\x01;b=\x02;[T\x01:n\x01{x=\x02;}]", 0},
        ParseCase{"ZeroByteEndsTheText", std::string("a=1;\0b=2;", 9), false, "a=1;", 0},
        ParseCase{"EmptyText", "", true, "", 0}, ParseCase{"OnlyComments", "//x\r\n/*y*/", true, "", 0}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Builds the text from the inside out, so level 1 ends up outermost. Each level has an entry a
// before its block and an entry z after it, which shows how far a level was read. Nested(1) is
// "a=1;B{v=1;}n1;z=1;".
std::string Nested(int levels)
{
    std::string text = "v=1;";
    for (int i = levels; i >= 1; --i)
        text = "a=" + std::to_string(i) + ";B{" + text + "}n" + std::to_string(i) +
               ";z=" + std::to_string(i) + ";";
    return text;
}

// Follows the first child only, which is enough because the texts measured here have a single
// block at each level. A reader without children has depth 0.
int32_t DepthOf(const StructTXTReader& r)
{
    return r.children.Head ? 1 + DepthOf(*r.children.Head->Item) : 0;
}

TEST(Structtxt, NestingIsBoundedAtAHundredLevels)
{
    StructTXTReader ok;
    // The deepest nesting still accepted; the next check pins the constant to 100.
    EXPECT_EQ(ok.ParseText(AnsiString(Nested(StructTXTReader::MaxDepth)), false, false, true), 0);
    EXPECT_EQ(DepthOf(ok), 100);

    StructTXTReader deep;
    EXPECT_EQ(deep.ParseText(AnsiString(Nested(101)), false, false, true), 1);
    EXPECT_EQ(DepthOf(deep), 100);
    // Every level keeps what came before the too deep block, and nothing after it.
    StructTXTReader* level = &deep;
    // The root is level 1 and holds a=1, so the reader at depth 100 is level 101 and holds a=101.
    // A count of 1 at each level proves that z, which follows the block, was not read.
    for (int i = 1; level; ++i) {
        EXPECT_EQ(level->values.Count, 1) << i;
        EXPECT_EQ(level->values.GetValue("a").str(), std::to_string(i)) << i;
        level = level->children.Head ? level->children.Head->Item : nullptr;
    }

    StructTXTReader wild;
    // The outermost brace has no type before it, and such a block is skipped whole. The result is
    // therefore 0, although the braces nest 5000 deep.
    EXPECT_EQ(
        wild.ParseText(AnsiString(std::string(5000, '{') + std::string(5000, '}') + ";"), false, false, true),
        0);
    std::string blocks;
    for (int i = 0; i < 400; ++i)
        blocks += "T{";
    blocks += "x=1;";
    for (int i = 0; i < 400; ++i)
        blocks += "}n;";
    StructTXTReader tower;
    // Here each block has a type and a name, so the 400 levels do count and reading stops at the
    // hundredth.
    EXPECT_EQ(tower.ParseText(AnsiString(blocks), false, false, true), 1);
    EXPECT_EQ(DepthOf(tower), 100);
}

TEST(Structtxt, KeepAddsToWhatIsThere)
{
    StructTXTReader r;
    r.ParseText(AnsiString("a=1;b=1;APP{x=1;}p;"), false, false, true);
    // With the third argument set, the earlier tree stays: b is replaced, and the second APP
    // becomes a further child instead of joining the first.
    EXPECT_EQ(r.ParseText(AnsiString("b=2;APP{y=1;}q;"), false, true, true), 0);
    EXPECT_EQ(Dump(r), "a=1;b=2;[APP:p{x=1;}][APP:q{y=1;}]");
    // Without it, the reader is emptied first, so nothing of the two earlier texts is left.
    r.ParseText(AnsiString("c=3;"), false, false, true);
    EXPECT_EQ(Dump(r), "c=3;");
}

TEST(Structtxt, RootNamesItselfFromItsEntries)
{
    StructTXTReader r;
    r.ParseText(AnsiString("objectName=obj1;objectType='T';"), false, false, true);
    EXPECT_EQ(r.Name.str(), "obj1");
    // The quotes around 'T' are removed when the entry becomes the type.
    EXPECT_EQ(r.type.str(), "T");

    StructTXTReader named;
    // Only an empty name or type is filled from the entries; values set before parsing win.
    named.Name = "mine";
    named.type = "K";
    named.ParseText(AnsiString("objectName=obj1;objectType=T;"), false, false, true);
    EXPECT_EQ(named.Name.str(), "mine");
    EXPECT_EQ(named.type.str(), "K");

    // A child is named by its block, whatever its entries say.
    StructTXTReader tree;
    tree.ParseText(AnsiString("A{objectName=x;}c;"), false, false, true);
    EXPECT_EQ(tree.children.Head->Item->Name.str(), "c");
    EXPECT_EQ(tree.children.Head->Item->parent, &tree);
    // The child's objectName does not reach the root, whose own entries name nothing.
    EXPECT_EQ(tree.Name.str(), "");
}

TEST(Structtxt, FindObjectStructLooksAtDirectChildrenByAnyName)
{
    StructTXTReader r;
    r.ParseText(AnsiString("APP{x=1;}a;APP{x=2;}a,b;APP{C{}z;}c;"), false, false, true);
    // Two children are called a; the search goes in text order and returns the first, the one with
    // x=1.
    StructTXTReader* first = r.FindObjectStruct(AnsiString("a"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->values.GetValue("x").str(), "1");
    // The search also moves the list's current position to the child it found, so code walking the
    // same list loses its place.
    EXPECT_EQ(r.children.Current->Item, first);
    // b is the second name of its block, so the search has to compare the whole list of names and
    // not just the first.
    StructTXTReader* second = r.FindObjectStruct(AnsiString("b"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->values.GetValue("x").str(), "2");
    EXPECT_EQ(r.children.Current->Item, second);
    // Names are compared with regard to case.
    EXPECT_EQ(r.FindObjectStruct(AnsiString("A")), nullptr);
    EXPECT_EQ(r.FindObjectStruct(AnsiString("z")), nullptr);
}

TEST(Structtxt, ClearKeepsNameTypeAndParent)
{
    StructTXTReader root;
    root.ParseText(AnsiString("A{x=1;B{y=1;}b;}a,a2;"), false, false, true);
    StructTXTReader* a = root.children.Head->Item;
    // Empties the list of names as well as entries and children, yet the Name taken from that list
    // when parsing stays, so the reader still knows what it is called and where it hangs.
    a->Clear();
    EXPECT_EQ(a->values.Count, 0);
    EXPECT_EQ(a->children.Count, 0);
    EXPECT_EQ(a->names.Count, 0);
    EXPECT_EQ(a->Name.str(), "a");
    EXPECT_EQ(a->type.str(), "A");
    EXPECT_EQ(a->parent, &root);
}

TEST(Structtxt, StatementScan)
{
    // Result 1 means the scan stopped at a ';', 2 that it stopped at a '{', and 0 that it reached
    // the end of the text. The position is left on the character found, not behind it: "a=1;b"
    // stops at 3. In "a='{;';b" the quoted brace and semicolon are passed over and the scan stops
    // at 6. A start outside the text gives 0 and leaves the position as it was, be it 5 or -1.
    struct Case {
        const char* text;
        int32_t from;
        int32_t result;
        int32_t position;
    };
    const std::vector<Case> cases = {
        {"a=1;b", 0, 1, 3}, {"a{b", 0, 2, 1}, {"a='{;';b", 0, 1, 6}, {"a=1", 0, 0, 3},
        {"a;b;", 2, 1, 3},  {"", 0, 0, 0},    {"a;", 5, 0, 5},       {"a;", -1, 0, -1},
    };
    for (const Case& c : cases) {
        int32_t p = c.from;
        EXPECT_EQ(StructTXTReader::IsItVarDef(c.text, p), c.result) << c.text;
        EXPECT_EQ(p, c.position) << c.text;
        // The first scan moved p, so it must be set back for the second one to begin at the same
        // place.
        p = c.from;
        EXPECT_EQ(StructTXTReader::IsItObjDef(c.text, p), c.result) << c.text;
    }
    int32_t p = 0;
    EXPECT_EQ(StructTXTReader::IsItVarDef(nullptr, p), 0);
}

// --- ParseText(GetAllAsText(h)) gives back h's entries.

class RandomSettings {
public:
    explicit RandomSettings(uint32_t seed) : rng_(seed) {}

    // Both bounds can be drawn. The standard fixes the numbers of mt19937 but not how a
    // distribution uses them, so one seed gives the same texts only with the same library.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Characters that mean nothing to the syntax, the preparation included.
    char PlainChar()
    {
        static const std::string ascii = "abcxyzXABC0129_.-+:%#!?@$&*\\";
        // One character in four is a byte from 0x80 up, which is negative where char is signed.
        if (Uniform(0, 3) == 0)
            return char(Uniform(0x80, 0xFF));
        return ascii[size_t(Uniform(0, int(ascii.size()) - 1))];
    }
    // Inside quotes everything but a quote character and a zero byte is safe.
    char QuotedChar()
    {
        static const std::string ascii = ";=,{}/ *\\x\r\n\tab09";
        // One draw in five gives a high byte, one any byte from 1 to 0x7F, and the other three a
        // character from the list, most of which would matter to the syntax outside quotes.
        int k = Uniform(0, 4);
        if (k == 0)
            return char(Uniform(0x80, 0xFF));
        if (k == 1)
            return char(Uniform(1, 0x7F));
        return ascii[size_t(Uniform(0, int(ascii.size()) - 1))];
    }
    // Draws again until the character is no quote of either kind. The reader keeps one flag for
    // both kinds, so an apostrophe would also close a run opened by a double quote.
    char NextQuoted()
    {
        char c;
        do
            c = QuotedChar();
        while (c == '"' || c == '\'');
        return c;
    }
    std::string Name()
    {
        std::string s;
        for (int i = Uniform(1, 6); i > 0; --i) {
            char c = PlainChar();
            s += c == '*' ? 'n' : c;
        }
        return s;
    }
    // A value as a writer stores it: plain runs and quoted runs, possibly quoted whole.
    std::string Value()
    {
        std::string s;
        const char quotes[] = {'"', '\''};
        bool whole = Uniform(0, 4) == 0;
        if (whole)
            s += quotes[Uniform(0, 1)];
        // There is at least one part and each adds at least one character, so no value is empty.
        // The test counts on that, because an entry with an empty value is not read back.
        for (int parts = Uniform(1, 4); parts > 0; --parts) {
            if (Uniform(0, 3) == 0) {
                // Something that reads like an escape, or a piece of one.
                static const std::string hex = "0125aAcCfFx\\\t-";
                // Between zero and two characters follow, so unfinished pieces such as "\x" and
                // "\x2" occur beside full ones such as "\x2c".
                s += "\\x";
                for (int i = Uniform(0, 2); i > 0; --i)
                    s += hex[size_t(Uniform(0, int(hex.size()) - 1))];
            } else if (!whole && Uniform(0, 2) == 0 && !s.empty()) {
                // The opening and the closing quote are drawn separately and may differ, which
                // still balances under the single quote flag. A run is added only after other
                // text, so a value begins with a quote only when it is quoted whole.
                s += quotes[Uniform(0, 1)];
                for (int i = Uniform(0, 6); i > 0; --i)
                    s += NextQuoted();
                s += quotes[Uniform(0, 1)];
            } else {
                for (int i = Uniform(1, 5); i > 0; --i) {
                    char c = whole ? NextQuoted() : PlainChar();
                    // "/*" or "//" outside quotes would start a comment for the preparation.
                    if (c == '*' && !s.empty() && s.back() == '/')
                        c = 'y';
                    s += c;
                }
            }
        }
        if (whole)
            s += quotes[Uniform(0, 1)];
        return s;
    }

private:
    std::mt19937 rng_;
};

TEST(Structtxt, WrittenEntriesReadBackUnchanged)
{
    RandomSettings random(20240917);
    for (int round = 0; round < 4000; ++round) {
        OBJEQU_HOLDER h;
        std::vector<std::pair<std::string, std::string>> expected;
        std::set<std::string> used;
        for (int i = random.Uniform(1, 10); i > 0; --i) {
            std::string name = random.Name();
            // A repeated name would replace the earlier entry and change its place, and the
            // expected list would no longer match in order or count.
            if (!used.insert(name).second)
                continue;
            std::string value = random.Value();
            h.AddEntry(AnsiString(name), AnsiString(value));
            // The expectation is what the holder returns for the name, not the raw string put in,
            // since the comparison is between the holder before writing and the reader after it.
            expected.emplace_back(name, h.GetValue(AnsiString(name)).str());
        }
        AnsiString text = h.GetAllAsText(AnsiString("="), AnsiString(";"));
        // The written text has to survive both ways of reading: removal of blanks and comments
        // must not touch a value, and without it nothing may be left over.
        for (bool prepare : {false, true}) {
            StructTXTReader r;
            ASSERT_EQ(r.ParseText(text, prepare, false, true), 0) << text.str();
            // A brace inside a value must not open a block.
            ASSERT_EQ(r.children.Count, 0) << text.str();
            ASSERT_EQ(r.values.Count, int32_t(expected.size())) << text.str();
            // Moves in step with the expected list, so the order of the entries is checked along
            // with their values.
            const OBJEQU_HOLDER::Node* n = r.values.Head;
            for (const auto& [name, value] : expected) {
                ASSERT_EQ(n->Item->Name.str(), name) << text.str();
                ASSERT_EQ(r.values.GetValue(AnsiString(name)).str(), value) << text.str();
                n = n->Next;
            }
        }
    }
}

// Write, read back and write again, from holders that parsing filled (texts of every shape) and from
// holders filled with arbitrary bytes: the values read back are those GetValue gave, nothing else is
// read back, and the second text is the first byte for byte.
TEST(Structtxt, WritingIsTheInverseOfReading)
{
    std::mt19937 rng(77);
    auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    static const std::string syntax = "ab=;{}'\"=,/*\r\n \\x27T";
    // A failed ASSERT returns from this lambda only; the loop below goes on with its next holder.
    auto check = [](OBJEQU_HOLDER& h) {
        AnsiString first = h.GetAllAsText(AnsiString("="), AnsiString(";"));
        StructTXTReader r;
        ASSERT_EQ(r.ParseText(first, true, false, true), 0) << first.str();
        // Counts the entries expected back. Those without a name, with an empty value or without
        // "name=" in the text are passed over, and the final count then shows that nothing else
        // was read.
        int32_t written = 0;
        for (const OBJEQU_HOLDER::Node* n = h.Head; n; n = n->Next) {
            const std::string name = n->Item->Name.str();
            if (name.empty() || n->Item->value.IsEmpty() || first.str().find(name + "=") == std::string::npos)
                continue;
            ++written;
            ASSERT_EQ(r.values.GetValue(AnsiString(name)).str(), h.GetValue(AnsiString(name)).str())
                << first.str();
        }
        ASSERT_EQ(r.values.Count, written) << first.str();
        ASSERT_EQ(r.values.GetAllAsText(AnsiString("="), AnsiString(";")).str(), first.str());
    };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int i = uniform(0, 60); i > 0; --i)
            text += uniform(0, 3) == 0 ? char(uniform(1, 255))
                                       : syntax[size_t(uniform(0, int(syntax.size()) - 1))];
        StructTXTReader parsed;
        // The result is ignored because random text may well contain a structural error. What was
        // read before it still has to pass the check, though only the root's entries are looked
        // at, not those of its children.
        parsed.ParseText(AnsiString(text), uniform(0, 1) == 1, false, true);
        check(parsed.values);

        OBJEQU_HOLDER made;
        for (int i = uniform(1, 6); i > 0; --i) {
            // Up to six entries share six possible names, so repeated names come up often.
            std::string name(1, char('a' + uniform(0, 5)));
            std::string value;
            for (int j = uniform(1, 12); j > 0; --j)
                value += uniform(0, 2) == 0 ? char(uniform(1, 255))
                                            : syntax[size_t(uniform(0, int(syntax.size()) - 1))];
            made.AddEntry(AnsiString(name), AnsiString(value));
        }
        check(made);
    }
}

// The preparation and the scans step over each byte a bounded number of times, whatever the shape of
// the text: for twice the text they do at most twice the work.
TEST(Structtxt, WorkGrowsWithTheTextAndNoFaster)
{
    auto repeated = [](const std::string& piece, int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += piece;
        return text;
    };
    // The number makes each name different, so the holder really grows to n entries instead of
    // replacing one again and again.
    auto keys = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "k" + std::to_string(i) + "=1;";
        return text;
    };
    // The nested shape uses 40 levels, below the limit of 100, so it is read in full. One such
    // tower has 204 bytes, and dividing n by 20 keeps the whole text near the size of the others:
    // about 20 KB for n = 2000.
    const std::vector<std::pair<const char*, std::function<std::string(int)>>> shapes = {
        {"distinct keys", keys},
        {"open braces", [&](int n) { return repeated("x{", n); }},
        {"line comments", [&](int n) { return repeated("a=1;//note\r\n", n); }},
        {"block comments", [&](int n) { return repeated("/* x; */b=2;", n); }},
        {"tiny blocks", [&](int n) { return repeated("T{x=1;}n;", n); }},
        {"nested blocks",
         [&](int n) { return repeated(repeated("A{", 40) + "v=1;" + repeated("}a;", 40), n / 20); }},
        {"unclosed quotes", [&](int n) { return repeated("a='x;", n); }},
        {"settings",
         [&](int n) {
             return repeated("APP {catName='Category0';OFDLG{listType=4;}dlg1;} app1, app2;\r\n", n);
         }},
    };
    for (const auto& [shape, make] : shapes) {
        uint64_t work[2];
        size_t size[2];
        for (int k = 0; k < 2; ++k) {
            // 2000 pieces in the first pass, 4000 in the second.
            std::string text = make(2000 << k);
            size[k] = text.size();
            StructTXTReader r;
            // The counter runs on across calls, so the work of one parse is the difference between
            // two readings. Counted steps, unlike time, do not depend on the machine or its load.
            uint64_t before = SettingsTextWork();
            r.ParseText(AnsiString(text), true, false, true);
            work[k] = SettingsTextWork() - before;
        }
        // If the counter stood still, the comparison below would hold as 0 <= 0 and prove nothing.
        EXPECT_GT(work[0], 0u) << shape;
        // Per byte of text, twice the text costs no more (keys get longer as they get more).
        EXPECT_LE(double(work[1]) / double(size[1]), 1.01 * double(work[0]) / double(size[0]))
            << shape << ": " << work[0] << " then " << work[1];
    }
}

// --- #include lines

class StructtxtIncludes : public ::testing::Test {
protected:
    TempFolder folder;

    // Folder and name joined as the settings files write them, with a backslash.
    std::string PathOf(const std::string& leaf) const { return folder.Path().string() + "\\" + leaf; }
    void Write(const std::string& leaf, const std::string& content) const
    {
        // Binary mode keeps "\r\n" and "\n" exactly as given on every platform. The unnamed stream
        // closes at the end of the statement, so the file is complete before it is included. A
        // subfolder in the name must already exist.
        std::ofstream(folder.Path() / leaf, std::ios::binary) << content;
    }
    std::string Expand(const std::string& text, FOBJLIST<kl>* messages = nullptr) const
    {
        // main.set supplies the folder that relative names are resolved against. Most tests do not
        // create it, since the text to expand is passed directly.
        return ReplaceIncludesN(kl(text.c_str()), kl(PathOf("main.set").c_str()), messages)
            .ToAnsiString()
            .str();
    }
    static std::vector<std::string> Texts(FOBJLIST<kl>& list)
    {
        std::vector<std::string> v;
        // GetFirst and GetNext move a position kept in the list itself, hence the parameter that
        // is not const.
        for (kl* k = list.GetFirst(); k; k = list.GetNext())
            v.push_back(k->ToAnsiString().str());
        return v;
    }
};

TEST_F(StructtxtIncludes, LinesAreReplacedByTheFile)
{
    // The file has no line end after q=2;, so the one that follows it in the result belongs to the
    // replaced line.
    Write("part.txt", "p=1;\r\nq=2;");
    FOBJLIST<kl> messages;
    EXPECT_EQ(Expand("a=1;\r\n#include 'part.txt';\r\nb=2;", &messages), "a=1;\r\np=1;\r\nq=2;\r\nb=2;");
    // Leading blanks, double quotes and a missing semicolon are accepted too, and the empty line
    // after the include stays.
    EXPECT_EQ(Expand("  #include \"part.txt\"\r\n\r\n"), "p=1;\r\nq=2;\r\n\r\n");
    EXPECT_EQ(messages.Count, 0);
    // Text without an include comes back unchanged, including the line break inside quotes.
    EXPECT_EQ(Expand("a=1;\r\n\r\nb='x\r\ny';"), "a=1;\r\n\r\nb='x\r\ny';");
}

TEST_F(StructtxtIncludes, IncludedFilesResolveAgainstTheFirstBaseFolder)
{
    std::filesystem::create_directory(folder.Path() / "sub");
    Write("sub/inner.txt", "i=1;\r\n#include leaf.txt");
    // The file lies beside main.set and not in sub, so the nested include succeeds only if names
    // are resolved from the first folder.
    Write("leaf.txt", "l=1;");
    EXPECT_EQ(Expand("#include sub\\inner.txt"), "i=1;\r\nl=1;");
}

TEST_F(StructtxtIncludes, MissingFilesAreReported)
{
    FOBJLIST<kl> messages;
    // The line disappears together with its line end; no empty line is left in its place.
    EXPECT_EQ(Expand("a=1;\r\n#include 'part.txt';\r\nb=2;", &messages), "a=1;\r\nb=2;");
    // A path with a drive is used as it is, not joined to the base folder, as the second message
    // shows.
    EXPECT_EQ(Expand("#include C:\\nowhere\\x.txt", &messages), "");
    EXPECT_EQ(Expand("#include 'gone.txt'"), ""); // no list, no report
    EXPECT_EQ(Texts(messages), (std::vector<std::string>{"Отсутствует файл: " + PathOf("part.txt"),
                                                         "Отсутствует файл: C:\\nowhere\\x.txt"}));
}

TEST_F(StructtxtIncludes, SelfIncludingFilesAreExpandedOnce)
{
    // The include of a file within itself is dropped silently, so a1 and a2 each appear once.
    Write("a.txt", "a1;\r\n#include a.txt\r\na2;");
    Write("b.txt", "b1;\r\n#include c.txt\r\nb2;");
    Write("c.txt", "c1;\r\n#include b.txt\r\n#include main.set");
    // The base file counts as already open. It exists here, so the missing "m;" cannot come from a
    // file that was not found.
    Write("main.set", "m;");
    FOBJLIST<kl> messages;
    EXPECT_EQ(Expand("#include a.txt", &messages), "a1;\r\na2;");
    // Only files still being expanded are barred. The second include comes after b.txt is
    // finished, so it is expanded again in full.
    EXPECT_EQ(Expand("#include b.txt\r\n#include b.txt", &messages),
              "b1;\r\nc1;\r\nb2;\r\nb1;\r\nc1;\r\nb2;");
    EXPECT_EQ(messages.Count, 0);
}

TEST_F(StructtxtIncludes, DepthIsBounded)
{
    for (int i = 1; i <= 20; ++i)
        Write("f" + std::to_string(i) + ".txt",
              "x" + std::to_string(i) + ";\r\n#include f" + std::to_string(i + 1) + ".txt");
    Write("f21.txt", "end;");
    FOBJLIST<kl> messages;
    std::string expected;
    // The message names f17.txt, so the limit is 16: f1 to f16 give their text and f17 is not
    // opened. Nothing behind it is reached, which leaves exactly one message.
    for (int i = 1; i <= MaxIncludeDepth; ++i)
        expected += (i > 1 ? "\r\n" : "") + std::string("x") + std::to_string(i) + ";";
    EXPECT_EQ(Expand("#include f1.txt", &messages), expected);
    EXPECT_EQ(Texts(messages),
              (std::vector<std::string>{"Слишком глубокое вложение файлов: " + PathOf("f17.txt")}));
}

// Lines end at CR LF, LF or CR, and each keeps what ended it; a line end inside quotes ends nothing.
TEST_F(StructtxtIncludes, EveryKindOfLineEnd)
{
    Write("part.txt", "p=1;\nq=2;");
    // The replaced line differs from the others: when more text follows, the file's content is
    // followed by CR LF whatever ended the include line, so "part.txt\nb=2;" becomes
    // "q=2;\r\nb=2;". Line ends inside the included file stay as they are. In the last text
    // "\n\r\n" is two line ends, an LF and a CR LF.
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"a=1;\n#include part.txt\nb=2;", "a=1;\np=1;\nq=2;\r\nb=2;"},
        {"a=1;\r#include part.txt\rb=2;", "a=1;\rp=1;\nq=2;\r\nb=2;"},
        {"a=1;\r\n#include part.txt", "a=1;\r\np=1;\nq=2;"},
        {"a='x\ny';\n#include part.txt", "a='x\ny';\np=1;\nq=2;"},
        {"a=1;\n\r\nb=2;\r", "a=1;\n\r\nb=2;\r"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

// Files that include others twice over double the text at every level: the expansion stops at its
// bound on files read, with a message, instead of making a text of gigabytes.
TEST_F(StructtxtIncludes, TotalWorkIsBounded)
{
    // The chain g0 to g14 is 15 files deep and has no cycle, so neither the depth limit nor the
    // check for open files stops it. Expanded in full it would mean 1 + 2 + 4 + ... + 16384 =
    // 32767 file reads.
    const int levels = 14;
    for (int i = 0; i < levels; ++i)
        Write("g" + std::to_string(i) + ".txt",
              "#include g" + std::to_string(i + 1) + ".txt\r\n#include g" + std::to_string(i + 1) + ".txt");
    Write("g" + std::to_string(levels) + ".txt", "leaf;");
    FOBJLIST<kl> messages;
    std::string expanded = Expand("#include g0.txt", &messages);
    EXPECT_LE(int64_t(expanded.size()), MaxIncludeOutput);
    // Has to end the test on failure, because front() below needs a message to be there.
    ASSERT_GT(messages.Count, 0);
    // rfind with position 0 tests for the beginning only, so the test does not fix at which file
    // the expansion stops.
    EXPECT_EQ(Texts(messages).front().rfind("Слишком много включаемых файлов: ", 0), 0u);
}

} // namespace
