/*
 * Checks that sorting an ObjArray writes a permutation into an index table and leaves the elements
 * in place. Fill writes the elements, Sort builds a numbered table and makes it current, ItemAt
 * reads through that table, and ApplyIndexTable turns the order it gives into the physical one.
 * Physical, Logical and Entries show the three sides of this: the elements as stored, as seen
 * through the current table, and the table itself. Expected orders come from a stable sort over
 * the same ObjArrayCompare, so ties are checked too. The worst-case test shares its state with its
 * comparison function through a global pointer, which has to be set while that sort runs.
 */
#include "kelmlib/base/Objarray.h"

#include "kelmlib/base/Vgeom.h"
#include "kelmlib/base/kl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// Writes through data and not ItemAt, so values[i] lands in slot i whatever table is current.
template <class T>
void Fill(ObjArray<T>& a, const std::vector<T>& values)
{
    a.SetSize(int32_t(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        a.data[i] = values[i];
}

// Reads the buffer directly and ignores the tables, which is how the tests tell whether elements
// really moved.
template <class T>
std::vector<T> Physical(const ObjArray<T>& a)
{
    return std::vector<T>(a.data, a.data + a.count);
}

// Takes the array by non-const reference because ItemAt can change it: where the current table is
// shorter than the array, reading past its end extends the table.
template <class T>
std::vector<T> Logical(ObjArray<T>& a)
{
    std::vector<T> out;
    for (int32_t i = 0; i < a.count; ++i)
        out.push_back(a.ItemAt(i));
    return out;
}

// A missing table and an empty one both give an empty vector, so a test that must tell them apart
// checks the pointer first.
std::vector<unsigned> Entries(const vArray<unsigned>* table)
{
    if (!table)
        return {};
    return std::vector<unsigned>(table->data, table->data + table->count);
}

std::vector<std::string> Texts(ObjArray<kl>& a)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < a.count; ++i) {
        const kl& t = a.ItemAt(i);
        // A count of 0 means the text has no buffer to read. The marker keeps it distinct from a
        // text whose buffer holds only the zero, which comes out as "".
        out.push_back(t.count ? std::string(t.data) : std::string("<none>"));
    }
    return out;
}

// Reads data without looking at count, so each text passed here must own a buffer; one made from
// "" does, a default-constructed one does not.
std::vector<std::string> Texts(const kl* texts, int n)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(texts[i].data);
    return out;
}

// The permutation a stable sort gives: what every index sort must produce.
template <class T>
std::vector<unsigned> Oracle(const std::vector<T>& values, bool ascending)
{
    std::vector<unsigned> order(values.size());
    // Starting from 0, 1, 2... makes the stable sort leave equal values in index order for both
    // directions.
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](unsigned x, unsigned y) {
        int c = ObjArrayCompare(values[x], values[y]);
        // Descending flips the test and does not reverse the ascending result, since that would
        // reverse ties as well. For {5, 5, 1} descending gives {0, 1, 2}, while the ascending {2,
        // 0, 1} read backwards would give {1, 0, 2}.
        return ascending ? c < 0 : c > 0;
    });
    return order;
}

// Catches thrown string literals only; an exception of another type passes through and fails the
// calling test.
std::string Thrown(const std::function<void()>& f)
{
    try {
        f();
    } catch (const char* text) {
        return text;
    }
    return "nothing thrown";
}

// Failure messages print a shape as its position here, from 0 for random to 5 for organPipe.
enum class Shape { random, fewValues, sorted, reversed, allEqual, organPipe };

// Only random and fewValues draw from rng; the other shapes depend on n alone. With n 0 the result
// is empty.
std::vector<int> Make(Shape shape, int n, std::mt19937& rng)
{
    std::vector<int> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        switch (shape) {
        case Shape::random:
            // The conversion to int comes before the subtraction, because the unsigned remainder
            // would wrap below 1000. The range is -1000 to 999.
            v[size_t(i)] = int(rng() % 2000) - 1000;
            break;
        case Shape::fewValues:
            v[size_t(i)] = int(rng() % 3);
            break;
        case Shape::sorted:
            v[size_t(i)] = i / 3; // runs of equal values
            break;
        case Shape::reversed:
            // Falling runs of equal values: n = 7 gives 2, 2, 1, 1, 1, 0, 0.
            v[size_t(i)] = (n - i) / 3;
            break;
        case Shape::allEqual:
            v[size_t(i)] = 7;
            break;
        case Shape::organPipe:
            // Rises to the middle and falls again: n = 6 gives 0, 1, 2, 3, 2, 1.
            v[size_t(i)] = i < n / 2 ? i : n - i;
            break;
        }
    }
    return v;
}

// Sort through an ObjArray gives the oracle's permutation and leaves the elements where they were.
testing::AssertionResult SortsLikeOracle(const std::vector<int>& values, int8_t order)
{
    ObjArray<int> a;
    Fill(a, values);
    a.Sort(order, 0);
    // Order 1 is ascending; any other value is checked as descending, so callers pass only 1 or 2.
    if (Entries(a.CurrentTable()) != Oracle(values, order == 1))
        return testing::AssertionFailure() << "the table differs from a stable sort";
    if (Physical(a) != values)
        return testing::AssertionFailure() << "elements moved";
    return testing::AssertionSuccess();
}

// An element whose order is decided while the sort runs, by McIlroy's adversary: every value starts
// unknown ("gas"), and a comparison of two unknowns fixes one of them, the one most likely to be a
// pivot, as the smallest value left. Any quicksort that cannot escape bad pivots then makes a
// quadratic number of comparisons.
struct Adversary {
    // Indexed by Gas::id; an entry equal to gas is still undecided.
    std::vector<int> value;
    // Has to be larger than every value handed out, so that an undecided element compares greater
    // than a decided one. The test uses n, and the decided values stay below it.
    int gas = 0;
    // The next value to hand out. It only grows, so an element decided later is larger than those
    // decided before, and answers already given stay true.
    int solid = 0;
    // The id of the undecided element that last met a decided one, taken as the likely pivot.
    int candidate = 0;
    long long comparisons = 0;
};
// The comparison receives just two elements, so it reaches its state through this pointer. It must
// point to a live Adversary whenever two Gas elements are compared.
Adversary* adversary = nullptr;

// Carries no value of its own, only the index under which the adversary keeps it; the id travels
// with the element if it is copied.
struct Gas {
    int id = 0;
};

// Decides values as it compares. With everything undecided and candidate 0, comparing ids 0 and 1
// fixes id 0 at 0, makes 1 the candidate and returns -1; comparing 1 and 2 next fixes id 1 at 1
// and again returns -1.
int ObjArrayCompare(const Gas& a, const Gas& b)
{
    Adversary& s = *adversary;
    ++s.comparisons;
    int x = a.id, y = b.id;
    if (s.value[size_t(x)] == s.gas && s.value[size_t(y)] == s.gas)
        s.value[size_t(x == s.candidate ? x : y)] = s.solid++;
    // At most one of the two is still undecided here, as the step above has fixed one of any
    // undecided pair.
    if (s.value[size_t(x)] == s.gas)
        s.candidate = x;
    else if (s.value[size_t(y)] == s.gas)
        s.candidate = y;
    return s.value[size_t(x)] < s.value[size_t(y)] ? -1 : s.value[size_t(x)] > s.value[size_t(y)] ? 1 : 0;
}

} // namespace

TEST(ObjArray, SortMatchesStableSort)
{
    // The fixed seed repeats the same inputs on each run. The generator is shared by all
    // combinations, so the two orders of a random shape sort different data.
    std::mt19937 rng(20240611);
    for (Shape shape :
         {Shape::random, Shape::fewValues, Shape::sorted, Shape::reversed, Shape::allEqual, Shape::organPipe})
        for (int n : {0, 1, 2, 3, 10, 11, 12, 13, 31, 100, 1000, 5000})
            for (int8_t order : {int8_t(1), int8_t(2)})
                ASSERT_TRUE(SortsLikeOracle(Make(shape, n, rng), order))
                    << "shape " << int(shape) << " n " << n << " order " << int(order);
}

// The rows of a large sheet are often sorted already, or all alike. Run under the sanitizers, whose
// frames are larger: a pass that peels off one row at a time would neither finish nor fit the stack.
TEST(ObjArray, SortsLargeOrderedInput)
{
    const int n = 200000;
    std::mt19937 rng(7);
    for (Shape shape : {Shape::sorted, Shape::reversed, Shape::allEqual})
        for (int8_t order : {int8_t(1), int8_t(2)})
            ASSERT_TRUE(SortsLikeOracle(Make(shape, n, rng), order))
                << "shape " << int(shape) << " order " << int(order);
}

TEST(ObjArray, SortStaysNearNLogNAgainstAnAdversary)
{
    const int n = 20000;
    for (int8_t order : {int8_t(1), int8_t(2)}) {
        Adversary state;
        // Every element starts undecided, which requires the fill value and gas to be the same
        // number.
        state.value.assign(size_t(n), n);
        state.gas = n;
        adversary = &state;
        ObjArray<Gas> a;
        a.SetSize(n);
        for (int i = 0; i < n; ++i)
            a.data[i].id = i;
        a.Sort(order, 0);
        // state ends with this pass of the loop, so the pointer is cleared before it could dangle.
        // The checks below read state directly and compare no elements.
        adversary = nullptr;
        // n log2 n is about 286,000 here; a quadratic sort needs tens of millions.
        EXPECT_LT(state.comparisons, 3000000) << int(order);
        // Maps the sorted view back to the values the adversary settled on, to show that the order
        // is right as well as cheap.
        std::vector<int> sorted;
        for (int i = 0; i < n; ++i)
            sorted.push_back(state.value[size_t(a.ItemAt(i).id)]);
        if (order == 1)
            EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
        else
            EXPECT_TRUE(std::is_sorted(sorted.rbegin(), sorted.rend()));
    }
}

TEST(ObjArray, SortsTextsByLocaleNotBytes)
{
    ObjArray<kl> a;
    // Byte order would put "C" (0x43) before "a" (0x61); the expected order places it after "b".
    Fill(a, std::vector<kl>{"b", "C", "a", "я", "Б", "а", "10"});
    a.Sort(1, 0);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"10", "a", "b", "C", "а", "Б", "я"}));
    // Goes into table 1, which becomes the current one, so Texts now reads the descending order
    // while table 0 stays behind it.
    a.Sort(2, 1);
    EXPECT_EQ(Texts(a), (std::vector<std::string>{"я", "Б", "а", "C", "b", "a", "10"}));
}

TEST(ObjArray, TextSortMatchesStableSort)
{
    static const char* const words[] = {"apple", "Apple", "APPLE", "beta", "Бета", "бета", "альфа", "Альфа",
                                        "zeta",  "",      "a",     "ab",   "Ab",   "ёж",   "еж",    "жук"};
    // The 300 draws come from 16 words, so ties are certain and stability is really tested. The
    // oracle uses the same comparison, which means this checks the sort and not the collation.
    std::mt19937 rng(99);
    std::vector<kl> values;
    for (int i = 0; i < 300; ++i)
        values.emplace_back(words[rng() % std::size(words)]);
    values.emplace_back(); // an empty text without a buffer
    for (int8_t order : {int8_t(1), int8_t(2)}) {
        ObjArray<kl> a;
        Fill(a, values);
        a.Sort(order, 0);
        EXPECT_EQ(Entries(a.CurrentTable()), Oracle(values, order == 1)) << int(order);
    }
}

// An empty text is one text, whether it holds a buffer with only its zero or no buffer at all: both
// sort before every other text.
TEST(ObjArray, EmptyTextsCompareAsTheEmptyText)
{
    EXPECT_EQ(ObjArrayCompare(kl(), kl("")), 0);
    EXPECT_EQ(ObjArrayCompare(kl(""), kl()), 0);
    EXPECT_LT(ObjArrayCompare(kl(), kl("a")), 0);
    EXPECT_GT(ObjArrayCompare(kl("a"), kl()), 0);

    ObjArray<kl> a;
    a.SetSize(4);
    a.data[0] = kl("b");
    a.data[2] = kl("a");
    a.data[3] = kl("");
    // Slot 1 was never written and has no buffer, while slot 3 holds one with only its zero.
    ASSERT_EQ(a.data[1].count, 0);
    a.Sort(1, 0);
    EXPECT_EQ(Entries(a.CurrentTable()), (std::vector<unsigned>{1, 3, 2, 0}));
    a.Sort(2, 0);
    // The two empty texts move to the end but keep 1 before 3, because a descending sort does not
    // reverse ties.
    EXPECT_EQ(Entries(a.CurrentTable()), (std::vector<unsigned>{0, 2, 1, 3}));
}

TEST(ObjArray, OrderOfEachElementKind)
{
    ObjArray<short> s;
    // The two extremes catch a comparison made by subtraction and narrowed to short: -32768 -
    // 32767 is -65535, which would become 1 and change sign.
    Fill(s, std::vector<short>{5, -3, 0, -32768, 32767});
    s.Sort(1, 0);
    EXPECT_EQ(Logical(s), (std::vector<short>{-32768, -3, 0, 5, 32767}));

    ObjArray<bool> b;
    Fill(b, std::vector<bool>{true, false, true, false});
    b.Sort(1, 0);
    EXPECT_EQ(Entries(b.CurrentTable()), (std::vector<unsigned>{1, 3, 0, 2}));

    ObjArray<AnsiString> t;
    Fill(t, std::vector<AnsiString>{"b", "ab", "a", "B"});
    t.Sort(1, 0);
    EXPECT_EQ(Entries(t.CurrentTable()), (std::vector<unsigned>{3, 2, 1, 0})) << "bytes, prefix first";

    ObjArray<vRect<int>> r;
    // Equal lefts come with different other fields on purpose: comparing those as well would give
    // {3, 1, 2, 0}.
    Fill(r, std::vector<vRect<int>>{{3, 0, 0, 0}, {-1, 5, 5, 5}, {3, -9, 0, 0}, {-1, 0, 0, 0}});
    r.Sort(1, 0);
    EXPECT_EQ(Entries(r.CurrentTable()), (std::vector<unsigned>{1, 3, 0, 2})) << "left only";

    // Never initialised, as only the addresses matter: pointers are ordered by address and not by
    // what they point to.
    int cells[3];
    ObjArray<int*> p;
    Fill(p, std::vector<int*>{&cells[2], &cells[0], &cells[1]});
    p.Sort(2, 0);
    EXPECT_EQ(Entries(p.CurrentTable()), (std::vector<unsigned>{0, 2, 1}));

    ObjArray<CellObjArray<kl>> rows;
    rows.SetSize(3);
    rows.data[0].SetSize(4);
    rows.data[1].SetSize(1);
    rows.data[2].SetSize(2);
    // The shortest row holds the only text, so an order by content could not pass for the order by
    // length.
    rows.data[1].data[0] = kl("zzz");
    rows.Sort(1, 0);
    EXPECT_EQ(Entries(rows.CurrentTable()), (std::vector<unsigned>{1, 2, 0})) << "by row length";
}

TEST(ObjArray, SortCreatesTablesUpToItsNumber)
{
    ObjArray<int> a;
    EXPECT_EQ(a.indexTables, nullptr);
    EXPECT_EQ(a.currentTable, -1);
    EXPECT_TRUE(a.flags & copyElementwise);
    a.Sort(1, 0);
    ASSERT_NE(a.CurrentTable(), nullptr);
    EXPECT_EQ(a.CurrentTable()->count, 0) << "an empty array gets an empty table";

    ObjArray<int> one;
    Fill(one, {42});
    one.Sort(2, 0);
    EXPECT_EQ(Entries(one.CurrentTable()), (std::vector<unsigned>{0}));

    ObjArray<int> b;
    Fill(b, {3, 1, 2});
    // Order 0 does not compare; it gives the identity table.
    b.Sort(0, 0);
    EXPECT_EQ(Entries(b.CurrentTable()), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(b.CurrentTable()->sortOrder, 0);

    ObjArray<int> c;
    Fill(c, {3, 1, 2});
    // Asking for table 3 first also creates tables 0 to 2, which stay empty and unsorted until a
    // Sort names them.
    c.Sort(1, 3);
    ASSERT_EQ(c.indexTables->count, 4);
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(c.indexTables->data[t].count, 0);
        EXPECT_EQ(c.indexTables->data[t].sortOrder, 0);
    }
    EXPECT_EQ(c.currentTable, 3);
    EXPECT_EQ(c.CurrentTable()->sortOrder, 1);
    EXPECT_TRUE(c.CurrentTable()->flags & growOnAccess);
    EXPECT_EQ(Entries(c.CurrentTable()), (std::vector<unsigned>{1, 2, 0}));
    EXPECT_EQ(Logical(c), (std::vector<int>{1, 2, 3}));

    // An order that is neither 1 nor 2 gives the identity, yet the number itself is kept, as -1
    // and not 255. The existing table 1 is filled and made current.
    c.Sort(int8_t(-1), 1);
    EXPECT_EQ(c.currentTable, 1);
    EXPECT_EQ(c.CurrentTable()->sortOrder, -1) << "the order is kept sign-extended";
    EXPECT_EQ(Entries(c.CurrentTable()), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(Entries(&c.indexTables->data[3]), (std::vector<unsigned>{1, 2, 0})) << "other tables stay";
}

TEST(ObjArray, ItemAtPastTheTableExtendsItWithIdentity)
{
    ObjArray<int> a;
    Fill(a, {30, 10, 20});
    a.Sort(1, 0);
    // The table was {1, 2, 0}; only its first entry survives. Reading index 2 then appends 1 and 2
    // as their own indices, so slot 1 is named twice and slot 0 not at all.
    a.CurrentTable()->count = 1; // a table shorter than the array
    EXPECT_EQ(a.ItemAt(0), 10);
    EXPECT_EQ(a.ItemAt(2), 20);
    EXPECT_EQ(Entries(a.CurrentTable()), (std::vector<unsigned>{1, 1, 2}));
    EXPECT_EQ(a.PhysicalIndex(1), 1u);

    ObjArray<int> plain;
    Fill(plain, {1, 2});
    EXPECT_EQ(plain.PhysicalIndex(1), 1u);
    plain.ItemAt(4) = 9; // without a table: plain growing access
    EXPECT_EQ(plain.count, 5);
    EXPECT_EQ(plain.data[4], 9);
    // Without this flag the same access past the end throws and leaves the array at its size.
    plain.flags &= uint8_t(~growOnAccess);
    EXPECT_EQ(Thrown([&] { plain.ItemAt(100); }), "Index out of range");
}

// A physical index read from a table is checked against the elements before it is used.
TEST(ObjArray, TableEntriesPastTheEndAreRejected)
{
    ObjArray<int> a;
    Fill(a, {1, 2, 3});
    a.Sort(2, 0);
    // 3 equals the element count and is thus the first invalid index. Entry 0 still names slot 2,
    // so reading around the bad entry works.
    a.CurrentTable()->data[1] = 3;
    EXPECT_EQ(Thrown([&] { a.ItemAt(1); }), "Index out of range");
    EXPECT_EQ(a.ItemAt(0), 3);
    // As a signed 32-bit number this is negative and would pass a plain "less than count" test.
    a.CurrentTable()->data[1] = 0x80000000u;
    EXPECT_EQ(Thrown([&] { a.ItemAt(1); }), "Index out of range");

    // The entries are checked before the first element moves, so a bad table leaves both elements
    // and tables as they were.
    EXPECT_EQ(Thrown([&] { a.ApplyIndexTable(); }), "Index out of range");
    EXPECT_EQ(Physical(a), (std::vector<int>{1, 2, 3})) << "nothing moved";
    EXPECT_EQ(a.currentTable, 0) << "the tables stay";
}

// After the array shrinks, its tables no longer name the elements that are gone; the remaining
// entries keep their order.
TEST(ObjArray, ShrinkingDropsEntriesPastTheEnd)
{
    ObjArray<int> a;
    Fill(a, {0, 1, 2, 3, 4, 5});
    a.Sort(2, 0);
    a.Sort(1, 1);
    // Table 0 was {5, 4, 3, 2, 1, 0}; the entries 3 and above drop out and the rest close up.
    a.SetSize(3);
    EXPECT_EQ(Entries(&a.indexTables->data[0]), (std::vector<unsigned>{2, 1, 0}));
    EXPECT_EQ(Entries(&a.indexTables->data[1]), (std::vector<unsigned>{0, 1, 2}));

    a.currentTable = 0;
    // Removes physical slot 0, not the first logical element. The entries are not renumbered: {2,
    // 1, 0} just loses the 2, which is past the new end.
    a.Remove(0, 1);
    EXPECT_EQ(Entries(a.CurrentTable()), (std::vector<unsigned>{1, 0}));
    EXPECT_EQ(Logical(a), (std::vector<int>{2, 1}));

    // Emptying the array sends no notification: the tables, the current number and the stale flag
    // stay as they were, but no entry is left to name an element. New elements map to themselves.
    a.resortOnChange = true;
    bool stale = a.tablesStale;
    a.SetSize(0);
    EXPECT_EQ(a.currentTable, 0);
    EXPECT_EQ(a.tablesStale, stale);
    ASSERT_NE(a.indexTables, nullptr);
    EXPECT_EQ(a.indexTables->count, 2);
    EXPECT_EQ(a.CurrentTable()->count, 0);
    EXPECT_EQ(a.indexTables->data[1].count, 0);
    EXPECT_EQ(a.CurrentTable()->sortOrder, 2);
}

TEST(ObjArray, RefilledArrayStartsFromTheIdentity)
{
    ObjArray<int> a;
    Fill(a, {5, 4, 3, 2, 1});
    a.Sort(1, 0); // {4, 3, 2, 1, 0}
    // Old entries such as 4 and 3 must go here, or they would name slots that the refilled array
    // of two does not have.
    a.SetSize(0);
    a.SetSize(2);
    a.data[0] = 10;
    a.data[1] = 11;
    EXPECT_EQ(Logical(a), (std::vector<int>{10, 11}));
}

TEST(ObjArray, ChangeNotificationMarksAndResortsTables)
{
    CellObjArray<int> a;
    Fill<int>(a, {3, 1, 2});
    a.Sort(1, 0);
    a.Sort(2, 1);
    EXPECT_FALSE(a.tablesStale);
    // resortOnChange is still off, so the change only sets the stale flag and the tables wait for
    // ResortIndexTables.
    a.Remove(2, 1);
    EXPECT_TRUE(a.tablesStale);
    a.ResortIndexTables();
    EXPECT_FALSE(a.tablesStale);
    EXPECT_EQ(a.currentTable, 1);

    a.resortOnChange = true;
    a.currentTable = 0;
    // Now the change sorts both tables again at once, each by its own stored order. This leaves
    // the last table current, which is why currentTable goes from 0 back to 1.
    a.SetSize(4); // 3, 1, 0, 0
    EXPECT_EQ(a.currentTable, 1);
    EXPECT_FALSE(a.tablesStale);
    EXPECT_EQ(Entries(&a.indexTables->data[0]), (std::vector<unsigned>{2, 3, 1, 0}));
    EXPECT_EQ(Entries(&a.indexTables->data[1]), (std::vector<unsigned>{0, 1, 2, 3}));
}

TEST(ObjArray, ApplyIndexTableMakesTheOrderPhysical)
{
    struct Case {
        std::vector<unsigned> table;
        std::vector<std::string> result;
    } cases[] = {
        {{1, 2, 0}, {"B", "C", "A"}},       {{1, 0, 2}, {"B", "A", "C"}},
        {{2, 0, 1}, {"C", "A", "B"}},       {{2}, {"C", "B", "C"}}, // shorter than the array
        {{0, 0, 2}, {"A", "A", "C"}},       // not a permutation: still the logical view
        {{1, 0, 2, 1, 0}, {"B", "A", "C"}}, // longer than the array
    };
    for (const Case& c : cases) {
        ObjArray<kl> a;
        Fill(a, std::vector<kl>{"A", "B", "C"});
        // Only creates a current table, whose contents the next two lines replace with those of
        // the case.
        a.Sort(0, 0);
        a.CurrentTable()->SetSize(int32_t(c.table.size()));
        std::copy(c.table.begin(), c.table.end(), a.CurrentTable()->data);
        // Taken before applying, and it also completes a short table: reading {2} over three
        // elements extends it to {2, 1, 2}, hence "C", "B", "C".
        std::vector<std::string> view = Texts(a);
        a.ApplyIndexTable();
        // For {0, 0, 2} "A" appears twice and "B" is gone, so elements must be copied and cannot
        // merely be swapped into place.
        EXPECT_EQ(Texts(a), c.result);
        EXPECT_EQ(Texts(a), view) << "the physical layout is the former logical one";
        EXPECT_EQ(a.indexTables, nullptr);
        EXPECT_EQ(a.currentTable, -1);
    }

    ObjArray<int> none;
    Fill(none, {3, 2, 1});
    none.Sort(1, 0);
    none.currentTable = -1;
    none.ApplyIndexTable();
    EXPECT_EQ(Physical(none), (std::vector<int>{3, 2, 1}));
    EXPECT_NE(none.indexTables, nullptr) << "without a current table nothing happens";
}

TEST(ObjArray, ApplyIndexTableOfALargePermutation)
{
    std::mt19937 rng(3);
    // Only 100 different values among 5000 elements, so the permutation contains long runs of
    // ties.
    std::vector<int> values(5000);
    for (int& v : values)
        v = int(rng() % 100);
    ObjArray<int> a;
    Fill(a, values);
    a.Sort(2, 0);
    std::vector<int> view = Logical(a);
    a.ApplyIndexTable();
    EXPECT_EQ(Physical(a), view);
    EXPECT_TRUE(std::is_sorted(view.rbegin(), view.rend()));
}

TEST(ObjArray, AssignmentCopiesTablesDeeply)
{
    ObjArray<kl> source;
    Fill(source, std::vector<kl>{"c", "a", "b"});
    source.Sort(1, 0);
    source.Sort(2, 1);
    source.resortOnChange = true;
    source.SetClearingValueCopy(kl("x"));

    ObjArray<kl> copy;
    copy = source;
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(copy.currentTable, 1);
    EXPECT_TRUE(copy.resortOnChange);
    // Each array needs tables of its own; the writes to copy further down must not show in source.
    ASSERT_NE(copy.indexTables, source.indexTables);
    ASSERT_EQ(copy.indexTables->count, 2);
    EXPECT_EQ(Entries(&copy.indexTables->data[0]), (std::vector<unsigned>{1, 2, 0}));
    EXPECT_EQ(copy.indexTables->data[0].sortOrder, 1);
    EXPECT_EQ(copy.indexTables->data[1].sortOrder, 2);
    ASSERT_TRUE(copy.IsClearingValueSet());
    EXPECT_STREQ(copy.GetClearingValue()->data, "x");

    // Changes a table entry and an element of the copy, then checks both in the source.
    copy.indexTables->data[0].data[0] = 0;
    copy.data[0] = kl("z");
    EXPECT_EQ(Entries(&source.indexTables->data[0]), (std::vector<unsigned>{1, 2, 0}));
    EXPECT_STREQ(source.data[0].data, "c");

    // A source without tables leaves the destination's tables in place, none of them current.
    ObjArray<kl> plain;
    Fill(plain, std::vector<kl>{"q"});
    copy = plain;
    EXPECT_NE(copy.indexTables, nullptr);
    EXPECT_EQ(copy.currentTable, -1);
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"q"}));
    EXPECT_FALSE(copy.IsClearingValueSet());

    ObjArray<kl>& same = copy;
    // An assignment that cleared its destination before reading the source would lose "q" here.
    copy = same;
    EXPECT_EQ(Texts(copy), (std::vector<std::string>{"q"}));
}

TEST(ObjArray, NestedArraysCopyWhole)
{
    ObjArray<ObjArray<int>> outer;
    outer.SetSize(2);
    Fill(outer.data[0], {3, 1, 2});
    outer.data[0].Sort(1, 0);
    Fill(outer.data[1], {9});
    // Sorts the rows by length, giving {1, 0}; row 0 keeps its own table inside.
    outer.Sort(1, 0);
    outer.SetSize(5); // reallocation copies the rows with their tables

    ObjArray<ObjArray<int>> copy;
    copy = outer;
    // Growing did not sort again, otherwise the three new empty rows would come first. Index 4
    // lies past the two-entry table and maps to itself.
    EXPECT_EQ(copy.ItemAt(0).count, 1) << "the shorter row first";
    EXPECT_EQ(Logical(copy.ItemAt(1)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(copy.ItemAt(4).count, 0);
    copy.data[0].data[0] = 100;
    EXPECT_EQ(outer.data[0].data[0], 3);
}

TEST(ObjArray, CellArraysStartArithmeticElementsAtZero)
{
    CellObjArray<int> ints;
    ints.SetSize(3);
    EXPECT_EQ(Physical(ints), (std::vector<int>{0, 0, 0}));
    // Grows the array from 3 to 6; slots 3 and 4 get the zero and the returned reference takes the
    // 1.
    ints.ItemAt(5) = 1;
    EXPECT_EQ(Physical(ints), (std::vector<int>{0, 0, 0, 0, 0, 1}));
    EXPECT_TRUE(ints.flags & initNewElements);

    CellObjArray<double> reals;
    reals.Insert(vArrayEnd, 2);
    EXPECT_EQ(Physical(reals), (std::vector<double>{0.0, 0.0}));

    CellObjArray<kl> texts;
    texts.SetSize(2);
    EXPECT_EQ(texts.data[1].count, 0);
    EXPECT_FALSE(texts.IsClearingValueSet());

    // bool is an arithmetic type in C++, but cell arrays give it no clearing value.
    CellObjArray<bool> flags;
    EXPECT_FALSE(flags.IsClearingValueSet());
    EXPECT_FALSE(flags.flags & initNewElements);
}

TEST(ObjArray, FreeIndexSortsUseTheBase)
{
    kl keys[] = {"c", "a", "b", "a"};
    unsigned index[] = {10, 11, 12, 13};
    // The last argument is subtracted from an entry to find its key: entry 11 stands for keys[1].
    // The keys do not move, only the entries.
    QuickSortIndexAsc(keys, 4, index, 10);
    EXPECT_EQ(std::vector<unsigned>(index, index + 4), (std::vector<unsigned>{11, 13, 12, 10}))
        << "equal keys keep their order";
    QuickSortIndexDesc(keys, 4, index, 10);
    EXPECT_EQ(std::vector<unsigned>(index, index + 4), (std::vector<unsigned>{10, 12, 11, 13}));

    // A subrange of a larger index, entries not in their natural order.
    std::mt19937 rng(5);
    std::vector<kl> words;
    for (int i = 0; i < 400; ++i)
        words.emplace_back(std::to_string(rng() % 50).c_str());
    std::vector<unsigned> big(400);
    std::iota(big.begin(), big.end(), 100u);
    std::shuffle(big.begin(), big.end(), rng);
    // Copied after the shuffle, so equal words must keep their shuffled order, not the order of
    // their numbers.
    std::vector<unsigned> expected = big;
    std::stable_sort(expected.begin(), expected.end(), [&](unsigned x, unsigned y) {
        return ObjArrayCompare(words[x - 100], words[y - 100]) < 0;
    });
    QuickSortIndexAsc(words.data(), 400, big.data(), 100);
    EXPECT_EQ(big, expected);
}

TEST(ObjArray, FreeTextSortsWorkInPlace)
{
    kl texts[] = {"b", "", "C", "a", "Б", "я"};
    QuickSortAsc(texts, 6);
    EXPECT_EQ(Texts(texts, 6), (std::vector<std::string>{"", "a", "b", "C", "Б", "я"}));
    QuickSortDesc(texts, 6);
    EXPECT_EQ(Texts(texts, 6), (std::vector<std::string>{"я", "Б", "C", "b", "a", ""}));

    std::mt19937 rng(11);
    std::vector<kl> many;
    for (int i = 0; i < 500; ++i)
        many.emplace_back(std::to_string(rng() % 1000).c_str());
    std::vector<std::string> expected = Texts(many.data(), 500);
    std::stable_sort(expected.begin(), expected.end(), [](const std::string& x, const std::string& y) {
        // The arguments are swapped, so a negative result means x is the larger and belongs first.
        return ObjArrayCompare(kl(y.c_str()), kl(x.c_str())) < 0;
    });
    QuickSortDesc(many.data(), 500);
    EXPECT_EQ(Texts(many.data(), 500), expected);
}
