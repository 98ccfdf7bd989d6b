// Formula values and their operators and text forms; the slot tables with their lastIndex rule and
// registration; the process-wide tables.
#include "kelmlib/formula/Cparser.h"

#include "kelmlib/base/Optimum.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

VARCONTAINER Number(long double n)
{
    VARCONTAINER v;
    v.SetNumber(n);
    return v;
}

VARCONTAINER Text(const char* t)
{
    return VARCONTAINER(AnsiString(t));
}

TEST(Values, OperatorsNeverConvertKinds)
{
    struct Case {
        const char* what;
        VARCONTAINER result;
        meTypeOfVar type;
        const char* text;
        long double number;
    } cases[] = {
        {"abc+def", Text("abc") + Text("def"), meText, "abcdef", 0},
        {"abc-d", Text("abc") - Text("d"), meText, "abc", 0},
        {"abc*d", Text("abc") * Text("d"), meText, "abc", 0},
        {"2+abc", Number(2) + Text("abc"), meNumber, "", 2},
        {"abc+2", Text("abc") + Number(2), meText, "abc", 0},
        {"empty+5", VARCONTAINER() + Number(5), meEmpty, "", 0},
        {"7-2", Number(7) - Number(2), meNumber, "", 5},
        {"7*2", Number(7) * Number(2), meNumber, "", 14},
        {"7/2", Number(7) / Number(2), meNumber, "", 3.5L},
        {"7/0", Number(7) / Number(0), meText, "Division by zerro", 7},
        {"0/0", Number(0) / Number(0), meText, "Division by zerro", 0},
        {"abc/0", Text("abc") / Number(0), meText, "abc", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.type, c.type) << c.what;
        EXPECT_STREQ(c.result.text.c_str(), c.text) << c.what;
        EXPECT_EQ(c.result.number, c.number) << c.what;
    }
}

TEST(Values, OperatorResultsAreUnnamed)
{
    VARCONTAINER a = Number(1);
    a.SetName("a");
    const VARCONTAINER r = a + Number(2);
    EXPECT_TRUE(r.name.IsEmpty());
    EXPECT_EQ(r.hash, 0);
    EXPECT_EQ(r.number, 3);
}

TEST(Values, AssignmentKeepsTheTargetsNameAndHash)
{
    VARCONTAINER var;
    var.SetName("var");
    EXPECT_EQ(var.hash, GetStrHash("var"));
    VARCONTAINER source = Text("t");
    source.SetName("source");
    source.number = 4;
    var = source;
    EXPECT_STREQ(var.name.c_str(), "var");
    EXPECT_EQ(var.hash, GetStrHash("var"));
    EXPECT_EQ(var.type, meText);
    EXPECT_STREQ(var.text.c_str(), "t");
    EXPECT_EQ(var.number, 4);
    var = Number(9);
    EXPECT_STREQ(var.name.c_str(), "var");
    EXPECT_EQ(var.number, 9);
    const VARCONTAINER& alias = var;
    var = alias;
    EXPECT_EQ(var.number, 9);
    // A copy is the whole value, name included.
    const VARCONTAINER copy(var);
    EXPECT_STREQ(copy.name.c_str(), "var");
    EXPECT_EQ(copy.hash, var.hash);
}

TEST(Values, NumericReading)
{
    EXPECT_EQ(Number(2.5L).NumericValue(), 2.5L);
    EXPECT_EQ(Text("  -12.5e2x").NumericValue(), -1250);
    EXPECT_EQ(Text("abc").NumericValue(), 0);
    EXPECT_EQ(VARCONTAINER().NumericValue(), 0);
}

TEST(Values, SetNumberAndSetText)
{
    VARCONTAINER v = Text("abc");
    v.SetNumber(3);
    EXPECT_EQ(v.type, meNumber);
    EXPECT_TRUE(v.text.IsEmpty());
    v.SetText("x");
    EXPECT_EQ(v.type, meText);
    EXPECT_EQ(v.number, 0);
}

TEST(Values, TextForms)
{
    struct Case {
        VARCONTAINER value;
        const char* format;
        const char* text;
        const char* asText;
    } cases[] = {
        {VARCONTAINER(), "", "Unknown type", "Unknown type"},
        {Number(2.5L), "", "2.5", "2.5"},
        {Number(0), "", "0", "0"},
        {Number(1.0L / 3), "", ".333333333", ".333333333"},
        {Number(2.5L), "%.2f", "2.50", "2.50"},
        {Number(2.5L), "<%g>", "<2.5>", "<2.5>"},
        {Text("abc"), "", "'abc'", "abc"},
        {Text("abc"), "[%s]", "[abc]", "[abc]"},
        // Formats that are not one conversion of the value's kind give the default form.
        {Number(2.5L), "%d", "2.5", "2.5"},
        {Number(2.5L), "%n", "2.5", "2.5"},
        {Number(2.5L), "%*f", "2.5", "2.5"},
        {Number(2.5L), "%f %f", "2.5", "2.5"},
        {Number(2.5L), "100%%", "2.5", "2.5"},
        {Number(2.5L), "%s", "2.5", "2.5"},
        {Text("abc"), "%f", "'abc'", "abc"},
        {Text("abc"), "%s%s", "'abc'", "abc"},
        {Text("abc"), "%n", "'abc'", "abc"},
    };
    for (const Case& c : cases) {
        AnsiString t;
        c.value.GetTextValue(t, c.format);
        EXPECT_STREQ(t.c_str(), c.text) << c.format;
        EXPECT_STREQ(c.value.GetAsText(c.format).c_str(), c.asText) << c.format;
    }
}

TEST(Values, AnotherKindLeavesTheTextForm)
{
    VARCONTAINER v;
    v.type = static_cast<meTypeOfVar>(7);
    AnsiString t("before");
    v.GetTextValue(t, "");
    EXPECT_STREQ(t.c_str(), "before");
}

// An object that counts its destructions.
struct Counted : SMathObject {
    static inline int destroyed = 0;
    explicit Counted(const char* n) { SetName(n); }
    ~Counted() override { ++destroyed; }
};

TEST(Tables, LastIndexFollowsDeleteByOne)
{
    MathObjectContainer t(10);
    for (const char* n : {"a", "b", "c", "d"})
        t.Register(new Counted(n));
    EXPECT_EQ(t.lastIndex, 3);
    EXPECT_EQ(t.Delete("b"), 1);
    EXPECT_EQ(t.lastIndex, 3);
    EXPECT_EQ(t.IndexOf("d"), 3);
    EXPECT_EQ(t.Delete("d"), 3);
    EXPECT_EQ(t.lastIndex, 2);
    EXPECT_EQ(t.Delete("c"), 2);
    // Only by one, even with slot 1 free below.
    EXPECT_EQ(t.lastIndex, 1);
    EXPECT_EQ(t.Delete("c"), -1);
    // The free slot 1 is taken first; a later search still finds every object.
    EXPECT_EQ(t.Register(new Counted("e")), 1);
    EXPECT_EQ(t.Register(new Counted("f")), 2);
    EXPECT_EQ(t.lastIndex, 2);
    EXPECT_EQ(t.IndexOf("a"), 0);
    EXPECT_EQ(t.IndexOf("f"), 2);
}

TEST(Tables, RegistrationReplacesAndAFullTableRefuses)
{
    Counted::destroyed = 0;
    MathObjectContainer t(2);
    auto* first = new Counted("x");
    EXPECT_EQ(t.Register(first), 0);
    EXPECT_EQ(t.Register(first), 0); // already there: nothing happens
    EXPECT_EQ(Counted::destroyed, 0);
    auto* second = new Counted("x");
    EXPECT_EQ(t.Register(second), 0);
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(t.At(0), second);
    EXPECT_EQ(t.Register(new Counted("y")), 1);
    EXPECT_EQ(t.FindFreeSlot(), -1);
    EXPECT_EQ(t.Register(new Counted("z")), -1);
    EXPECT_EQ(Counted::destroyed, 2);
    EXPECT_EQ(t.IndexOf("z"), -1);
    t.Clear();
    EXPECT_EQ(Counted::destroyed, 4);
    EXPECT_EQ(t.lastIndex, 0);
    EXPECT_EQ(t.At(0), nullptr);
}

TEST(Tables, EqualHashesAreToldApartByName)
{
    ASSERT_EQ(GetStrHash("Aa"), GetStrHash("B@"));
    MathObjectContainer t(5);
    t.Register(new Counted("Aa"));
    t.Register(new Counted("B@"));
    EXPECT_EQ(t.IndexOf("Aa"), 0);
    EXPECT_EQ(t.IndexOf("B@"), 1);
    // An object whose hash does not match its name is not found by name.
    auto* wrong = new Counted("w");
    wrong->hash = uint16_t(wrong->hash + 1);
    t.Register(wrong);
    EXPECT_EQ(t.IndexOf("w"), -1);
}

TEST(Tables, DetachAndAt)
{
    MathObjectContainer t(3);
    auto* a = new Counted("a");
    t.Register(a);
    EXPECT_EQ(t.At(-1), nullptr);
    EXPECT_EQ(t.At(3), nullptr);
    EXPECT_EQ(t.Detach(2), nullptr);
    EXPECT_EQ(t.Detach(0), a);
    EXPECT_EQ(t.IndexOf("a"), -1);
    delete a;
}

TEST(Tables, UserFuncContainerOwnsItsTable)
{
    Counted::destroyed = 0;
    {
        UserFuncContainer u(4);
        ASSERT_NE(u.objects, nullptr);
        EXPECT_EQ(u.objects->capacity, 4);
        u.objects->Register(new Counted("f"));
        MathObjectContainer* table = u.objects;
        u.Allocate(10); // there is a table already
        EXPECT_EQ(u.objects, table);
    }
    EXPECT_EQ(Counted::destroyed, 1);
}

TEST(GlobalTables, CapacitiesAndShutdown)
{
    CparserStartup();
    EXPECT_EQ(GlobalFunctionLibrary->objects->capacity, 200);
    EXPECT_EQ(GlobalTextFunctionLibrary->objects->capacity, 200);
    EXPECT_EQ(globalVarsLibrary->capacity, 500);

    Counted::destroyed = 0;
    GlobalFunctionLibrary->objects->Register(new Counted("gf"));
    GlobalTextFunctionLibrary->objects->Register(new Counted("gt"));
    globalVarsLibrary->Register(new Counted("gv"));
    GlobalParseCurrentError = AnsiString("#old");
    MathObjectContainer* vars = &globalVarsLibrary;
    CparserShutdown();
    EXPECT_EQ(Counted::destroyed, 3);
    // A later use makes the tables afresh; the variables' table stays where it was.
    EXPECT_EQ(GlobalFunctionLibrary->objects->IndexOf("gf"), -1);
    EXPECT_EQ(GlobalTextFunctionLibrary->objects->lastIndex, 0);
    EXPECT_EQ(&globalVarsLibrary, vars);
    EXPECT_EQ(globalVarsLibrary->IndexOf("gv"), -1);
    EXPECT_TRUE(AnsiString(GlobalParseCurrentError).IsEmpty());
}

TEST(GlobalTables, MadeOnceWhateverThreadAsksFirst)
{
    CparserShutdown();
    std::atomic<bool> go{false};
    std::vector<UserFuncContainer*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            seen[i] = &GlobalFunctionLibrary;
        });
    go = true;
    for (std::thread& t : threads)
        t.join();
    for (UserFuncContainer* p : seen)
        EXPECT_EQ(p, &GlobalFunctionLibrary);
}

} // namespace
