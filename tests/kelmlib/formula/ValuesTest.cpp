// Formula values and their operators and text forms; the slot tables with their lastIndex rule,
// registration and their name index; the process-wide tables.
#include "kelmlib/formula/Cparser.h"

#include "kelmlib/base/Optimum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Tests the formula engine from single values up to the tables shared by the whole process. Number
// and Text build the operands for the value tests, which compare kind, text and number separately.
// The table tests fill slot tables with Counted objects, whose shared destruction counter shows
// who freed what, so a test that reads the counter sets it to zero first. A long random run
// applies each change to a real table and to the plain SlotModel, then compares the two. The last
// tests shut the process-wide tables down and check that the next use makes them again.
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
    // The left operand decides the outcome. When the right one is of another kind the left comes
    // back unchanged, so 2+abc is the number 2 and abc+2 is the text abc. All three fields are
    // compared because a division by zero turns the value into a text yet keeps the left number:
    // 7/0 still carries 7. A text divided by zero gives no such message, as the kinds already
    // differ.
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
    // The sum starts without an identity of its own: neither the name "a" nor its hash passes from
    // the left operand into the result.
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
    // Set directly, so the value stays a text but also carries a number. The assignment below must
    // copy both fields, not just the one its kind uses.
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
    // Through this reference, source and target are the same object, so an assignment that cleared
    // the target before reading the source would lose the 9.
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
    // Leading spaces are skipped and reading stops at the first character that cannot continue the
    // number: -12.5e2 is taken, the x is ignored, giving -1250.
    EXPECT_EQ(Text("  -12.5e2x").NumericValue(), -1250);
    EXPECT_EQ(Text("abc").NumericValue(), 0);
    EXPECT_EQ(VARCONTAINER().NumericValue(), 0);
}

TEST(Values, SetNumberAndSetText)
{
    // Each setter also resets the other kind's field: SetNumber empties the text and SetText puts
    // the number back to 0, so no stale half remains after a change of kind.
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
    // The two text forms differ only for a text without a usable format: GetTextValue puts it in
    // quotes, GetAsText leaves it bare. The default number form has no zero before the point and
    // gives one third nine digits.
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
    // A kind outside those with a text form. The output string is filled beforehand, so a call
    // that cleared or overwrote it would show.
    v.type = static_cast<meTypeOfVar>(7);
    AnsiString t("before");
    v.GetTextValue(t, "");
    EXPECT_STREQ(t.c_str(), "before");
}

// An object that counts its destructions.
struct Counted : SMathObject {
    // One counter for all objects of the type, carried over from test to test until somebody
    // resets it.
    static inline int destroyed = 0;
    explicit Counted(const char* n) { SetName(n); }
    ~Counted() override { ++destroyed; }
};

TEST(Tables, LastIndexFollowsDeleteByOne)
{
    // The four names take slots 0 to 3. Deleting b leaves a hole and lastIndex 3; deleting d, then
    // c, each lowers it by one, to 2 and then 1. It now points at the empty slot 1 while a sits in
    // slot 0, so lastIndex is an upper bound for searches, not proof of an occupied slot.
    MathObjectContainer t(10);
    for (const char* n : {"a", "b", "c", "d"})
        t.Register(new Counted(n));
    EXPECT_EQ(t.LastIndex(), 3);
    EXPECT_EQ(t.Delete("b"), 1);
    EXPECT_EQ(t.LastIndex(), 3);
    EXPECT_EQ(t.IndexOf("d"), 3);
    EXPECT_EQ(t.Delete("d"), 3);
    EXPECT_EQ(t.LastIndex(), 2);
    EXPECT_EQ(t.Delete("c"), 2);
    // Only by one, even with slot 1 free below.
    EXPECT_EQ(t.LastIndex(), 1);
    EXPECT_EQ(t.Delete("c"), -1);
    // The free slot 1 is taken first; a later search still finds every object.
    EXPECT_EQ(t.Register(new Counted("e")), 1);
    // Slot 2 lies beyond lastIndex, which was 1, so this registration has to raise it or the
    // search for f would stop too early.
    EXPECT_EQ(t.Register(new Counted("f")), 2);
    EXPECT_EQ(t.LastIndex(), 2);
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
    // The newcomer of the same name destroys the first object and takes the slot that this frees,
    // so a full table could still accept a replacement.
    EXPECT_EQ(t.Register(second), 0);
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(t.At(0), second);
    EXPECT_EQ(t.Register(new Counted("y")), 1);
    EXPECT_EQ(t.FindFreeSlot(), -1);
    // A refused object is destroyed by the table, as the count of 2 shows. The caller has given it
    // away even when the answer is -1 and must not delete it.
    EXPECT_EQ(t.Register(new Counted("z")), -1);
    EXPECT_EQ(Counted::destroyed, 2);
    EXPECT_EQ(t.IndexOf("z"), -1);
    t.Clear();
    EXPECT_EQ(Counted::destroyed, 4);
    // An emptied table answers 0, the same as one with a single object in slot 0; only At or
    // IndexOf tells the two apart.
    EXPECT_EQ(t.LastIndex(), 0);
    EXPECT_EQ(t.At(0), nullptr);
}

TEST(Tables, EqualHashesAreToldApartByName)
{
    // The test means something only if these two names really collide, so it stops here if the
    // hash function ever changes that.
    ASSERT_EQ(GetStrHash("Aa"), GetStrHash("B@"));
    MathObjectContainer t(5);
    t.Register(new Counted("Aa"));
    t.Register(new Counted("B@"));
    EXPECT_EQ(t.IndexOf("Aa"), 0);
    EXPECT_EQ(t.IndexOf("B@"), 1);
    // An object whose hash does not match its name is not found by name.
    auto* wrong = new Counted("w");
    // The cast keeps the sum within 16 bits, so 65535 wraps to 0 and the hash differs from the
    // right one in every case.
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
    // Detach hands the object back undestroyed and ownership goes with it, hence the delete at the
    // end of the test.
    EXPECT_EQ(t.Detach(0), a);
    EXPECT_EQ(t.IndexOf("a"), -1);
    delete a;
}

// The table as a walk over its slots sees it, by the rules alone: what the indexed table must
// answer after every change. A free slot holds the empty name.
struct SlotModel {
    std::vector<std::string> slots;
    int32_t lastIndex = 0;

    // The walk ends at lastIndex, inclusive, and gives the lowest slot when a name occurs twice.
    // An empty name would match a free slot, so callers pass only real names.
    int32_t IndexOf(const std::string& name) const
    {
        for (int32_t i = 0; i <= lastIndex && i < int32_t(slots.size()); ++i)
            if (slots[size_t(i)] == name)
                return i;
        return -1;
    }
    int32_t FindFreeSlot() const
    {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].empty())
                return int32_t(i);
        return -1;
    }
    int32_t Add(const std::string& name)
    {
        // Duplicates are not looked for, so one name may occupy several slots. Filling a hole
        // leaves lastIndex alone; only a slot above it raises it.
        const int32_t i = FindFreeSlot();
        if (i >= 0) {
            slots[size_t(i)] = name;
            lastIndex = std::max(lastIndex, i);
        }
        return i;
    }
    void Detach(int32_t i)
    {
        slots[size_t(i)].clear();
        // Goes down by a single step, even if the slot below is free too, and never below 0.
        if (i == lastIndex && lastIndex > 0)
            --lastIndex;
    }
    void Empty(size_t size)
    {
        slots.assign(size, std::string());
        lastIndex = 0;
    }
};

// Every writer of a table, in a long pseudo-random run against the model: after each change every
// name is found where a walk over the slots finds it first, every slot holds what the model says,
// and the first free slot and lastIndex agree. A writer that forgets the name index or the free
// slots shows here.
TEST(Tables, EveryWriterKeepsNamesAndFreeSlotsFound)
{
    // With the two added below there are 72 names for 40 slots, so the run also meets full tables.
    // Number 4, for example, becomes "x4y6", since 28 % 11 is 6.
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i)
        names.push_back((i % 3 ? "x" : "value_") + std::to_string(i) + "y" + std::to_string(i * 7 % 11));
    // Two names of one hash, told apart by the name alone.
    names.push_back("Aa");
    names.push_back("B@");

    MathObjectContainer t(40);
    SlotModel model;
    model.Empty(40);
    uint64_t state = 2024;
    // A linear congruential generator with a fixed start, so a failing step comes up again in
    // every run. The unsigned product wraps by definition, and the upper bits are used because the
    // low ones of such a generator repeat quickly. n must not be 0.
    auto below = [&state](uint32_t n) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state >> 33) % n;
    };
    auto someName = [&] { return names[below(uint32_t(names.size()))]; };
    // The objects of every slot, taken out of the table; the caller owns them.
    auto takeAll = [&t] {
        std::vector<SMathObject*> held;
        for (int32_t i = 0; i < t.Capacity(); ++i)
            if (t.At(i))
                held.push_back(t.At(i));
        return held;
    };

    for (int step = 0; step < 4000; ++step) {
        const uint32_t kind = below(100);
        std::string what;
        if (kind < 30) {
            const std::string n = someName();
            what = "Register " + n;
            // Register is modelled as removing the first holder of the name and then adding. The
            // new object therefore goes to the lowest free slot, which can lie below the old one:
            // with the holder in slot 5 and slot 2 free, it lands in 2.
            const int32_t old = model.IndexOf(n);
            if (old >= 0)
                model.Detach(old);
            EXPECT_EQ(t.Register(new Counted(n.c_str())), model.Add(n)) << what;
        } else if (kind < 40) {
            const std::string n = someName();
            what = "Add " + n;
            // Unlike Register, Add keeps an existing holder of the name, which is how duplicates
            // get into the table. Deleting the first one must then bring the next one to light.
            EXPECT_EQ(t.Add(new Counted(n.c_str())), model.Add(n)) << what;
        } else if (kind < 45) {
            const int32_t slot = int32_t(below(uint32_t(t.Capacity())));
            what = "Register the held object of slot " + std::to_string(slot);
            // Only the first of its name: another object of the name would be replaced by it.
            SMathObject* o = t.At(slot);
            if (o && model.IndexOf(o->name.c_str()) == slot) {
                EXPECT_EQ(t.Register(o), slot) << what;
            }
        } else if (kind < 70) {
            const std::string n = someName();
            what = "Delete " + n;
            const int32_t old = model.IndexOf(n);
            if (old >= 0)
                model.Detach(old);
            EXPECT_EQ(t.Delete(n.c_str()), old) << what;
        } else if (kind < 90) {
            const int32_t slot = int32_t(below(uint32_t(t.Capacity())));
            what = "Detach " + std::to_string(slot);
            SMathObject* o = t.Detach(slot);
            // Compared before the model clears its slot; the other way round the expectation would
            // always be an empty slot.
            EXPECT_EQ(o != nullptr, !model.slots[size_t(slot)].empty()) << what;
            if (o)
                model.Detach(slot);
            delete o;
        } else if (kind < 94) {
            const int32_t slots = t.Capacity() + int32_t(below(30));
            what = "Grow to " + std::to_string(slots);
            t.Grow(slots);
            // Growing keeps the contents and lastIndex and appends free slots. The request may
            // equal the present capacity, as below(30) can give 0.
            model.slots.resize(size_t(std::max<int32_t>(slots, int32_t(model.slots.size()))));
        } else if (kind < 96) {
            what = "Clear";
            t.Clear();
            model.Empty(model.slots.size());
        } else if (kind < 98) {
            what = "InitSlots";
            const std::vector<SMathObject*> held = takeAll();
            // InitSlots forgets the objects without destroying them, so the pointers gathered
            // beforehand are deleted here by the test.
            t.InitSlots();
            for (SMathObject* o : held)
                delete o;
            model.Empty(model.slots.size());
        } else {
            // Between 20 and 79 slots, so the table may shrink as well as grow; either way it
            // starts empty again.
            const int32_t slots = 20 + int32_t(below(60));
            what = "Allocate " + std::to_string(slots);
            t.Allocate(slots);
            model.Empty(size_t(slots));
        }

        SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
        // Has to come first and has to stop the test: the loop below indexes the model's slots up
        // to the table's capacity.
        ASSERT_EQ(t.Capacity(), int32_t(model.slots.size()));
        ASSERT_EQ(t.LastIndex(), model.lastIndex);
        ASSERT_EQ(t.FindFreeSlot(), model.FindFreeSlot());
        for (int32_t i = 0; i < t.Capacity(); ++i) {
            const SMathObject* o = t.At(i);
            ASSERT_EQ(o ? std::string(o->name.c_str()) : std::string(), model.slots[size_t(i)])
                << "slot " << i;
        }
        // Names that are absent are asked for too, so an index entry left behind by a removal
        // shows as a slot where the model says -1.
        for (const std::string& n : names)
            ASSERT_EQ(t.IndexOf(n.c_str()), model.IndexOf(n)) << n;
        ASSERT_EQ(t.IndexOf("never"), -1);
    }
}

TEST(Tables, UserFuncContainerOwnsItsTable)
{
    Counted::destroyed = 0;
    {
        // The inner block ends the container's life before the count is read, which shows that its
        // destructor also frees the table and the object in it.
        UserFuncContainer u(4);
        ASSERT_NE(u.objects, nullptr);
        EXPECT_EQ(u.objects->Capacity(), 4);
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
    EXPECT_EQ(GlobalFunctionLibrary->objects->Capacity(), 200);
    EXPECT_EQ(GlobalTextFunctionLibrary->objects->Capacity(), 200);
    EXPECT_EQ(globalVarsLibrary->Capacity(), 500);

    Counted::destroyed = 0;
    GlobalFunctionLibrary->objects->Register(new Counted("gf"));
    GlobalTextFunctionLibrary->objects->Register(new Counted("gt"));
    globalVarsLibrary->Register(new Counted("gv"));
    GlobalParseCurrentError = AnsiString("#old");
    // Taking the address of the global yields the table itself. Pointers to it must stay valid
    // across a shutdown, which is compared further down.
    MathObjectContainer* vars = &globalVarsLibrary;
    CparserShutdown();
    // One object from each of the three tables, so none of them was skipped.
    EXPECT_EQ(Counted::destroyed, 3);
    // A later use makes the tables afresh; the variables' table stays where it was.
    EXPECT_EQ(GlobalFunctionLibrary->objects->IndexOf("gf"), -1);
    EXPECT_EQ(GlobalTextFunctionLibrary->objects->LastIndex(), 0);
    EXPECT_EQ(&globalVarsLibrary, vars);
    EXPECT_EQ(globalVarsLibrary->IndexOf("gv"), -1);
    EXPECT_TRUE(AnsiString(GlobalParseCurrentError).IsEmpty());
}

TEST(GlobalTables, MadeOnceWhateverThreadAsksFirst)
{
    // Without this an earlier test would already have made the table, and the threads would not
    // compete for its first use.
    CparserShutdown();
    std::atomic<bool> go{false};
    // Sized before the threads start and never resized, so each thread writes its own element
    // without a lock.
    std::vector<UserFuncContainer*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            // The threads wait here until all eight have been started, so that their first uses
            // fall as close together as possible.
            while (!go)
                std::this_thread::yield();
            seen[i] = &GlobalFunctionLibrary;
        });
    go = true;
    // Joining comes before the results are read: it makes the threads' writes visible and ends
    // their use of the local variables captured by reference.
    for (std::thread& t : threads)
        t.join();
    for (UserFuncContainer* p : seen)
        EXPECT_EQ(p, &GlobalFunctionLibrary);
}

} // namespace
