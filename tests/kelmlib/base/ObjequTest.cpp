#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Structtxt.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries EntriesOf(const OBJEQU_HOLDER& h)
{
    Entries e;
    for (const OBJEQU_HOLDER::Node* n = h.Head; n; n = n->Next)
        e.emplace_back(n->Item->Name.str(), n->Item->value.str());
    return e;
}

// A holder that stores one entry exactly as given.
struct StoredHolder : OBJEQU_HOLDER {
    explicit StoredHolder(const std::string& stored) { AddEntry(AnsiString("v"), AnsiString(stored)); }
};

struct BreakCase {
    std::string text;
    Entries expected;
};

class ObjequAddBreaked : public ::testing::TestWithParam<BreakCase> {};

TEST_P(ObjequAddBreaked, SplitsRunsIntoEntries)
{
    OBJEQU_HOLDER h;
    EXPECT_NO_THROW(h.AddBreaked(AnsiString(GetParam().text)));
    EXPECT_EQ(EntriesOf(h), GetParam().expected);
    EXPECT_EQ(h.Count, int32_t(GetParam().expected.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Objequ, ObjequAddBreaked,
    ::testing::Values(BreakCase{"a=1;b='x;y';c=''", {{"a", "1"}, {"b", "'x;y'"}, {"c", "''"}}},
                      // A later entry of the same name replaces the older one and goes to the end.
                      BreakCase{"a=1;b=2;a=3", {{"b", "2"}, {"a", "3"}}},
                      BreakCase{"junk;x=1", {{"", ""}, {"x", "1"}}}, BreakCase{"a='p=q'", {{"a", "'p=q'"}}},
                      BreakCase{"a=p=q", {{"", ""}}}, BreakCase{"c=", {{"", ""}}},
                      BreakCase{"a=b=", {{"a", "b"}}}, BreakCase{"=b", {{"", "b"}}},
                      BreakCase{"a=1;;b=2;", {{"a", "1"}, {"b", "2"}}}, BreakCase{";;;", {}},
                      BreakCase{"", {}}, BreakCase{" a = 1 ", {{" a ", " 1 "}}},
                      // An unclosed quote protects the rest of the run.
                      BreakCase{"x='a;b;c=d", {{"x", "'a;b;c=d"}}},
                      // Three or more "=" outside quotes: an entry without name and value, not an error.
                      BreakCase{"k=1;a=b=c=d=e;m=2", {{"k", "1"}, {"", ""}, {"m", "2"}}},
                      // The byte 4 is an ordinary character, not a ";" or "=" in disguise.
                      BreakCase{"a=\x04;b=p\x04q", {{"a", "\x04"}, {"b", "p\x04q"}}}));

TEST(Objequ, LongRunsAreReadWhole)
{
    std::string text;
    for (int i = 0; i < 1500; ++i)
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + ";";
    OBJEQU_HOLDER h;
    ASSERT_NO_THROW(h.AddBreaked(AnsiString(text)));
    EXPECT_EQ(h.Count, 1500);
    EXPECT_EQ(h.GetValue("k1499").str(), "1499");
    EXPECT_EQ(h.GetValue("k512").str(), "512");
}

TEST(Objequ, GetValueUnquotesAndDecodesInOnePass)
{
    struct Case {
        std::string stored;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"'it\\x27s'", "it's"},
        {"\"AB\"", "AB"},
        {"'abc", ""},
        {"'a'b'", "a'b"},
        {"\"x'", "x"},
        {"\\x41\\x42", "AB"},
        // A decoded backslash is not decoded again.
        {"\\x5cx41", "\\x41"},
        {"\\x5C\\x5C", "\\\\"},
        {"ab\\x00cd", "ab"},
        {"ab\\x4", "ab\x04"},
        {"ab\\x", "ab"},
        {"\\x-1z", "\xFFz"},
        {"\\x 9z", "\x09z"},
        {"\\x4gh", "\x04h"},
        {"\\xe9\\xFF", "\xE9\xFF"},
        {"a\\b", "a\\b"},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        StoredHolder h(c.stored);
        EXPECT_EQ(h.GetValue("v").str(), c.value) << c.stored;
    }
}

TEST(Objequ, LookupsSetLastEntry)
{
    OBJEQU_HOLDER h;
    h.AddBreaked(AnsiString("a=1;b='x'"));
    EXPECT_EQ(h.lastEntry, h.Tail->Item);
    EXPECT_EQ(h.GetValue("a").str(), "1");
    EXPECT_EQ(h.lastEntry, h.Head->Item);
    EXPECT_EQ(h.GetValue("A").str(), "");
    EXPECT_EQ(h.lastEntry, nullptr);
    EXPECT_EQ(h.GetValue(static_cast<const char*>(nullptr)).str(), "");

    EXPECT_EQ(h.GetNameByValue(AnsiString("x")).str(), "b");
    EXPECT_EQ(h.lastEntry, h.Tail->Item);
    EXPECT_EQ(h.GetNameByValue(AnsiString("y")).str(), "");
    EXPECT_EQ(h.lastEntry, nullptr);
}

TEST(Objequ, GetNameByValueTakesTheQuotedPartUndecoded)
{
    OBJEQU_HOLDER h;
    h.AddBreaked(AnsiString("a=p'x'q;b=x;c='\\x41';d='"));
    EXPECT_EQ(h.GetNameByValue(AnsiString("x")).str(), "a");
    EXPECT_EQ(h.GetNameByValue(AnsiString("\\x41")).str(), "c");
    EXPECT_EQ(h.GetNameByValue(AnsiString("A")).str(), "");
    EXPECT_EQ(h.GetNameByValue(AnsiString("")).str(), "d");
}

struct GetterCase {
    std::string text;
    std::string keyDef;
    int32_t asInt;
    int32_t asColor;
    bool asBool;
};

class ObjequGetters : public ::testing::TestWithParam<GetterCase> {};

TEST_P(ObjequGetters, ReadTheValueOrTheDefault)
{
    const GetterCase& c = GetParam();
    OBJEQU_HOLDER h;
    h.AddBreaked(AnsiString(c.text));
    EXPECT_EQ(h.GetAsIntE(AnsiString(c.keyDef)), c.asInt);
    EXPECT_EQ(h.GetAsColorE(AnsiString(c.keyDef)), c.asColor);
    EXPECT_EQ(h.GetAsBoolE(AnsiString(c.keyDef)), c.asBool);
    EXPECT_EQ(h.Count, int32_t(c.text.empty() ? 0 : 1)); // the getters record nothing
}

INSTANTIATE_TEST_SUITE_P(
    Objequ, ObjequGetters,
    ::testing::Values(GetterCase{"", "n,7", 7, 7, false}, GetterCase{"n=0x10", "n,7", 16, 16, false},
                      GetterCase{"n=2.9", "n,7", 2, 2, false}, GetterCase{"n=-2.9", "n,7", -2, -2, false},
                      GetterCase{"n=$FFFFFFFF", "n,7", -1, -1, false}, GetterCase{"n=1e30", "n", 0, 0, false},
                      GetterCase{"n=abc", "n,7", 0, 0, false}, GetterCase{"", "c,clRed", 0, 0xFF, false},
                      GetterCase{"c=0x8000", "c,clRed", 0x8000, 0x8000, false},
                      GetterCase{"c=clBlue", "c", 0, 0xFF0000, false}, GetterCase{"", "c", 0, 0xFF, false},
                      GetterCase{"", "flag,true", 0, 0, true}, GetterCase{"", "flag,1", 1, 1, true},
                      GetterCase{"flag=1", "flag,true", 1, 1, false},
                      GetterCase{"flag=True", "flag,false", 0, 0, true},
                      GetterCase{"", "flag", 0, 0xFF, false},
                      // Empty parts are dropped: ",7" is the key "7" with no default.
                      GetterCase{"", ",7", 0, 0xFF, false},
                      // Parts after the default are ignored, not an error.
                      GetterCase{"", "n,7,9", 7, 7, false}, GetterCase{"n=3", "n,7,a,b", 3, 3, false}));

TEST(Objequ, LoadersRecordMissingKeysWhenAsked)
{
    OBJEQU_HOLDER h;
    h.recordMissing = true;
    EXPECT_EQ(h.LoadAsInt(AnsiString("w"), 5), 5);
    EXPECT_EQ(h.LoadAsFloat(AnsiString("f"), 2.5), 2.5);
    EXPECT_EQ(h.LoadAsBool(AnsiString("b"), true), true);
    EXPECT_EQ(h.LoadAsBool(AnsiString("o"), false), false);
    EXPECT_EQ(h.lastEntry, h.Tail->Item);
    EXPECT_EQ(h.LoadAsInt(AnsiString("m,3"), 5), 3); // a default is no missing key
    EXPECT_EQ(h.LoadAsInt(AnsiString(""), 4), 4);
    EXPECT_EQ(EntriesOf(h), (Entries{{"w", "5"}, {"f", "2.5"}, {"b", "true"}, {"o", "false"}}));

    // Present keys are read and nothing more is recorded.
    EXPECT_EQ(h.LoadAsInt(AnsiString("w,3"), 9), 5);
    EXPECT_EQ(h.LoadAsFloat(AnsiString("f"), 0), 2.5);
    EXPECT_EQ(h.LoadAsBool(AnsiString("o,true"), true), false);
    EXPECT_EQ(h.Count, 4);
}

TEST(Objequ, LoadersWithoutTheFlagOnlyRead)
{
    OBJEQU_HOLDER h;
    EXPECT_EQ(h.LoadAsInt(AnsiString("w"), 5), 5);
    EXPECT_EQ(h.Count, 0);
    h.AddBreaked(AnsiString("w=9;f=1.25;b=True"));
    EXPECT_EQ(h.LoadAsInt(AnsiString("w"), 5), 9);
    EXPECT_EQ(h.LoadAsInt(AnsiString("w,3"), 5), 9);
    EXPECT_EQ(h.LoadAsFloat(AnsiString("f,3"), 0), 1.25);
    EXPECT_EQ(h.LoadAsFloat(AnsiString("g,0.5"), 0), 0.5);
    EXPECT_TRUE(h.LoadAsBool(AnsiString("b"), false));
    EXPECT_TRUE(h.LoadAsBool(AnsiString("c,1"), false));
    // Parts after the default are ignored.
    EXPECT_EQ(h.LoadAsInt(AnsiString("x,3,4"), 5), 3);
}

TEST(Objequ, GetAllAsTextWritesWhatAddBreakedReads)
{
    OBJEQU_HOLDER h;
    h.AddBreaked(AnsiString("a=1;b='x;y';c='';junk;d=a\\b"));
    EXPECT_EQ(h.GetAllAsText(AnsiString("="), AnsiString(";")).str(), "a=1;b='x;y';c='';d=a\\b;");
    EXPECT_EQ(h.GetAllAsText(AnsiString(": "), AnsiString("\n")).str(), "a: 1\nb: 'x;y'\nc: ''\nd: a\\b\n");

    OBJEQU_HOLDER e;
    e.AddEntry(AnsiString("n"), AnsiString(""));
    EXPECT_EQ(e.GetAllAsText(AnsiString("="), AnsiString(";")).str(), "");
}

// A stored value is text as it stands in a file: its escapes are written as they stand, and what the
// reader would take for something else is written quoted and escaped. Either way what is read back
// gives what GetValue gave, and writing it again gives the same bytes.
TEST(Objequ, GetAllAsTextIsTheInverseOfTheReader)
{
    struct Case {
        const char* value;
        const char* written;
    } cases[] = {
        {"'it\\x27s'", "'it\\x27s'"},     // escaped in a parsed text: stays as it is
        {"C:\\x41\\y", "C:\\x41\\y"},     // an escape unquoted reads the same
        {"it's", "'it\\x27s'"},           // one quote would swallow the entries after it
        {"a;b", "'a\\x3Bb'"},             // a separator outside quotes
        {"x=y", "'x\\x3Dy'"},             // a second "=" makes no entry
        {"a b", "'a b'"},                 // blanks outside quotes are dropped
        {"{}", "'\\x7B\\x7D'"},           // braces end statements and blocks
        {"p//q", "'p\\x2F\\x2Fq'"},       // a comment start
        {"l1\r\nl2", "'l1\\x0D\\x0Al2'"}, // line ends are blanked
        {"'a''b'", "'a''b'"},             // quotes that balance stay
        {"'x\\x5Cx41'", "'x\\x5Cx41'"},   // an escaped backslash
    };
    for (const Case& c : cases) {
        OBJEQU_HOLDER h;
        h.AddEntry(AnsiString("a"), AnsiString(c.value));
        h.AddEntry(AnsiString("z"), AnsiString("1"));
        AnsiString text = h.GetAllAsText(AnsiString("="), AnsiString(";"));
        EXPECT_EQ(text.str(), std::string("a=") + c.written + ";z=1;") << c.value;
        StructTXTReader back;
        back.ParseText(text, true, false, true);
        EXPECT_EQ(back.values.GetValue("a").str(), h.GetValue("a").str()) << c.value;
        EXPECT_EQ(back.values.GetValue("z").str(), "1") << c.value;
        EXPECT_EQ(back.values.GetAllAsText(AnsiString("="), AnsiString(";")).str(), text.str()) << c.value;
    }
}

// A name is never decoded: one the reader would not give back is left out rather than written so
// that it breaks what follows.
TEST(Objequ, GetAllAsTextLeavesOutNamesThatCannotBeRead)
{
    OBJEQU_HOLDER h;
    for (const char* name : {"a b", "a;b", "a=b", "'a", "a{", "x//"})
        h.AddEntry(AnsiString(name), AnsiString("1"));
    h.AddEntry(AnsiString("'q'"), AnsiString("2"));
    EXPECT_EQ(h.GetAllAsText(AnsiString("="), AnsiString(";")).str(), "'q'=2;");
}

// The holder finds names through an index of its own; lookups stay those of a search from the head
// whatever is done to the list around the holder.
TEST(Objequ, LookupsFollowChangesMadeAroundTheHolder)
{
    OBJEQU_HOLDER h;
    h.AddBreaked(AnsiString("a=1;b=2;c=3"));
    EXPECT_EQ(h.GetValue("b").str(), "2");
    h.GetFirst();
    h.DeleteCurrent(); // "a", through the list itself
    EXPECT_EQ(h.GetValue("a").str(), "");
    EXPECT_EQ(h.lastEntry, nullptr);
    auto* twin = new OBJEQ;
    twin->Name = AnsiString("b");
    twin->value = AnsiString("9");
    h.Add(twin); // a second "b" behind the first
    EXPECT_EQ(h.GetValue("b").str(), "2");
    h.AddEntry(AnsiString("b"), AnsiString("7")); // replaces the first "b"; the twin now comes first
    EXPECT_EQ(h.GetValue("b").str(), "9");
    EXPECT_EQ(h.Current->Item, twin);
    h.MoveDown(h.Current);
    EXPECT_EQ(h.GetValue("b").str(), "7");
    h.Clear();
    EXPECT_EQ(h.GetValue("c").str(), "");
    h.AddEntry(AnsiString("c=4"));
    EXPECT_EQ(h.GetValue("c").str(), "4");
}

// Many names added, replaced and removed in random order: every lookup finds what a search of the
// list from its head finds.
TEST(Objequ, LookupsAgreeWithASearchOfTheList)
{
    std::mt19937 rng(5);
    OBJEQU_HOLDER h;
    for (int step = 0; step < 20000; ++step) {
        AnsiString name(std::to_string(rng() % 300));
        // Mostly through the holder, which keeps its index up to date; now and then around it.
        if (rng() % 64 == 0) {
            if (h.FindByName(name))
                h.DeleteCurrent();
        } else if (rng() % 2 == 0) {
            h.AddEntry(name, AnsiString(std::to_string(step)));
        }
        AnsiString probe(std::to_string(rng() % 300));
        OBJEQ* expected = h.FindByNameFrom(h.Head, probe) ? h.FindByNameFrom(h.Head, probe)->Item : nullptr;
        ASSERT_EQ(h.GetValue(probe).str(), expected ? expected->value.str() : "") << "step " << step;
        ASSERT_EQ(h.lastEntry, expected);
    }
}

TEST(Objequ, ExtendedHoldersMakeExtendedEntries)
{
    OBJEQU_HOLDER h;
    h.AddBreaked(AnsiString("a=1"));
    h.extendedEntries = true;
    h.AddBreaked(AnsiString("b=2"));
    EXPECT_EQ(dynamic_cast<OBJEQ_EXT*>(h.Head->Item), nullptr);
    EXPECT_NE(dynamic_cast<OBJEQ_EXT*>(h.Tail->Item), nullptr);
}

// The holder keeps its entries and their nodes in memory of its own. An entry taken out of the list
// outlives the holder; the list's own operations on such entries, beside one made on the heap, leave
// every entry readable (ASan reports any that is not).
TEST(Objequ, EntriesTakenOutOutliveTheirHolder)
{
    std::vector<OBJEQ*> taken;
    {
        OBJEQU_HOLDER h;
        h.Reserve(3); // fewer than there will be: the store grows past it
        for (int i = 0; i < 100; ++i)
            h.AddEntry(AnsiString("k" + std::to_string(i)), AnsiString("value number " + std::to_string(i)));
        auto* alone = new OBJEQ;
        alone->Name = AnsiString("alone");
        alone->value = AnsiString("x");
        h.Add(alone);
        for (int i = 0; i < 100; i += 7) {
            ASSERT_NE(h.FindByName(AnsiString("k" + std::to_string(i))), nullptr);
            h.Current->Owns = 0;
            taken.push_back(h.Current->Item);
            h.DeleteCurrent();
        }
        h.MoveUp(h.Tail);
        h.MoveDown(h.Head);
        h.DeleteRange(10, 20);
        EXPECT_EQ(h.Count, 101 - 15 - 11);
        EXPECT_EQ(h.GetValue("alone").str(), "x");
        h.AddEntry(AnsiString("alone"), AnsiString("replaced"));
        EXPECT_EQ(h.GetValue("alone").str(), "replaced");
        EXPECT_EQ(h.Count, 101 - 15 - 11);
    }
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i]->Name.str(), "k" + std::to_string(i * 7));
        EXPECT_EQ(taken[i]->value.str(), "value number " + std::to_string(i * 7));
        delete taken[i];
    }
}

} // namespace
