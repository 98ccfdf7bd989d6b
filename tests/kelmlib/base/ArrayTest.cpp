/*
 * Pins down how the arrays manage their storage: when the buffer grows and by how much, which
 * calls notify, and who owns the value that fills new elements. The tests read and write data,
 * count, capacity and flags directly, and watch the virtual Changed and Reallocate through small
 * derived classes. Fill gives a known buffer of 8, after which a test sets its flags and zeroes
 * the counter before the call under test. Elements of type kl repeat the moves and copies with a
 * class type, where copying raw bytes would not do.
 */
#include "kelmlib/base/Varray.h"
#include "kelmlib/base/kl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts change notifications.
template <class T, class Base = vSimpleArray<T>>
struct Watched : Base {
    int changes = 0;
    void Changed() override { ++changes; }
};

// Counts buffer reallocations.
template <class Base>
struct Reallocations : Base {
    int reallocations = 0;
    // The base class still does the work. The counter sees the calls that go through the virtual
    // function, which is how growth inside Add, Insert and the index operator is caught.
    void Reallocate(int32_t n) override
    {
        ++reallocations;
        Base::Reallocate(n);
    }
};

template <class A>
std::vector<int> Items(const A& a)
{
    // An empty array may have null data; a null pointer plus 0 is valid and gives an empty vector.
    return std::vector<int>(a.data, a.data + a.count);
}

// Room for 8 elements, so that the operations under test need not grow the buffer.
template <class A>
void Fill(A& a, std::initializer_list<int> values)
{
    // The count is set by hand, so the elements are neither initialised nor announced by SetSize.
    // The list may hold at most 8 values; nothing here checks that. Reallocate does notify, so
    // counters have to be zeroed after this call.
    a.Reallocate(8);
    a.count = int32_t(values.size());
    int i = 0;
    for (int v : values)
        a.data[i++] = v;
}

// Makes a std::string, so that EXPECT_EQ compares the text and not two pointers.
std::string Message(const char* thrown)
{
    return thrown;
}

} // namespace

TEST(SimpleArray, NewArrayState)
{
    vSimpleArray<int> a;
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0);
    // No buffer exists yet; this step becomes the capacity at the first Add.
    EXPECT_EQ(a.growStep, 6);
    EXPECT_EQ(a.flags, 0x0A);
}

TEST(SimpleArray, AddGrowsByHalf)
{
    vSimpleArray<int> a;
    std::vector<int> capacities;
    for (int i = 0; i < 12; ++i) {
        a.Add(i);
        capacities.push_back(a.capacity);
    }
    // The first Add takes the initial step of 6, then 6 + 3 = 9 and 9 + 4 = 13. The step follows
    // half the capacity, so the 6 checked below is 13 / 2 and not the untouched initial value.
    EXPECT_EQ(capacities, (std::vector<int>{6, 6, 6, 6, 6, 6, 9, 9, 9, 13, 13, 13}));
    EXPECT_EQ(a.growStep, 6);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(a.data[i], i);
}

TEST(SimpleArray, GrowStepSaturatesInsteadOfWrapping)
{
    // The step is half the new capacity, kept between 1 and 65535. For 1 the half would be 0 and
    // no growth at all; for 131072 it would be 65536, which wraps to 0 in 16 bits.
    struct Case {
        int32_t n;
        uint16_t step;
    } cases[] = {{1, 1}, {2, 1}, {13, 6}, {131070, 65535}, {131072, 65535}, {400000, 65535}};
    for (auto& c : cases) {
        vSimpleArray<char> a;
        a.Reallocate(c.n);
        EXPECT_EQ(a.growStep, c.step) << c.n;
        EXPECT_EQ(a.capacity, c.n);
    }
    // Without the flag the step stays.
    vSimpleArray<char> b;
    b.flags = growOnAccess;
    b.Reallocate(100);
    EXPECT_EQ(b.growStep, 6);
}

TEST(SimpleArray, ManyAddsReallocateLogarithmically)
{
    // The 16-bit step alone (65,535 at most) would take some 256 reallocations, each copying the
    // whole array; growth by half the count takes about 40.
    Reallocations<vSimpleArray<int>> a;
    const int32_t n = 16 << 20;
    for (int32_t i = 0; i < n; ++i)
        a.Add(i);
    // The bound leaves ample room above the expected 40 or so, yet lies far below what fixed steps
    // would need.
    EXPECT_LT(a.reallocations, 100);
    ASSERT_EQ(a.count, n);
    EXPECT_EQ(a.data[n - 1], n - 1);

    // Appends through Insert and growth through the index operator grow the same way.
    Reallocations<vSimpleArray<int>> b;
    for (int32_t i = 0; i < 1 << 18; ++i)
        b.Insert(vArrayEnd, 1);
    Reallocations<vSimpleArray<int>> c;
    // Here the index always equals the count, so each access adds one element, and growth must
    // leave room to spare to stay under the bound.
    for (int32_t i = 0; i < 1 << 18; ++i)
        c[i] = i;
    EXPECT_LT(b.reallocations, 100);
    EXPECT_LT(c.reallocations, 100);
    EXPECT_EQ(b.count, 1 << 18);
    EXPECT_EQ(c.data[12345], 12345);
}

TEST(SimpleArray, SetSizeInitialisesOnlyWhenAsked)
{
    Watched<int> a;
    a.flags |= initNewElements;
    a.Reallocate(4);
    a.count = 3;
    a.data[0] = 1, a.data[1] = 2, a.data[2] = 3;
    a.data[3] = 99; // stale content beyond the count
    a.changes = 0;
    // Index 3 lies inside the old buffer but beyond the count, so its stale 99 must be cleared
    // just like the newly allocated element.
    a.SetSize(5);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 3, 0, 0}));
    EXPECT_EQ(a.changes, 2); // the reallocation and the size change
    // Asking for the present size does nothing and does not notify.
    a.SetSize(5);
    EXPECT_EQ(a.changes, 2);
    // Size 0 releases the buffer, and does so without a notification.
    a.SetSize(0);
    EXPECT_EQ(a.changes, 2);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(a.capacity, 0);
}

TEST(SimpleArray, InsertTable)
{
    // The buffer has room, so no reallocation adds to the counts: an opened gap notifies once, an
    // append or a refusal not at all. Without growOnAccess a block must end before the count: 3 +
    // 1 reaches 4 and is refused, 0 + 1 is accepted. The end marker still appends then, unlike in
    // InsertFrom. An uninitialised gap keeps its old values: the tail 2, 3 is copied to 3 and 4,
    // giving 1, 2, 3, 2, 3.
    struct Case {
        const char* what;
        uint8_t flags;
        std::initializer_list<int> before;
        int32_t pos, n;
        std::vector<int> after;
        int changes;
    } cases[] = {
        {"append at the end marker without growth", 0, {1, 2, 3, 4}, vArrayEnd, 2, {1, 2, 3, 4, 0, 0}, 0},
        {"block reaching the end without growth", 0, {1, 2, 3, 4}, 3, 1, {1, 2, 3, 4}, 0},
        {"gap keeps old contents", growOnAccess, {1, 2, 3}, 1, 2, {1, 2, 3, 2, 3}, 1},
        {"gap initialised", growOnAccess | initNewElements, {1, 2, 3}, 1, 2, {1, 0, 0, 2, 3}, 1},
        {"inside without growth", 0, {1, 2, 3, 4}, 0, 1, {1, 1, 2, 3, 4}, 1},
        {"past the end is an append", growOnAccess | initNewElements, {1, 2}, 7, 1, {1, 2, 0}, 0},
    };
    for (auto& c : cases) {
        Watched<int> a;
        // Fill comes first because it reallocates, which notifies; the flags of the case and the
        // zeroed counter must follow it.
        Fill(a, c.before);
        a.flags = c.flags;
        a.changes = 0;
        a.Insert(c.pos, c.n);
        if (c.pos == vArrayEnd && !(c.flags & initNewElements))
            a.data[4] = a.data[5] = 0; // appended elements hold whatever was there
        EXPECT_EQ(Items(a), c.after) << c.what;
        EXPECT_EQ(a.changes, c.changes) << c.what;
    }
}

TEST(SimpleArray, RemoveTable)
{
    // Position -2 with count 3 covers -2 to 0, so one element goes. A count of 0 inside the array
    // removes nothing but still notifies, while a block wholly outside does not.
    struct Case {
        int32_t pos, n;
        std::vector<int> after;
        int changes;
    } cases[] = {
        {-2, 3, {2, 3, 4, 5}, 1},
        {2, 100, {1, 2}, 1},
        {5, 1, {1, 2, 3, 4, 5}, 0},
        {1, 0, {1, 2, 3, 4, 5}, 1},
        {1, -1, {1}, 1},
        {0, 5, {}, 1},
        // A block wholly before the start removes nothing; a negative count is the rest.
        {-3, 1, {1, 2, 3, 4, 5}, 0},
        {-1, -1, {}, 1},
    };
    for (auto& c : cases) {
        Watched<int> a;
        Fill(a, {1, 2, 3, 4, 5});
        a.changes = 0;
        a.Remove(c.pos, c.n);
        EXPECT_EQ(Items(a), c.after) << c.pos << "," << c.n;
        EXPECT_EQ(a.changes, c.changes) << c.pos << "," << c.n;
        // Remove never gives memory back, even when it empties the array; SetSize(0) does.
        EXPECT_EQ(a.capacity, 8);
    }
}

TEST(SimpleArray, InitRangeFillsOnlyWhatLiesInTheArray)
{
    // The range is cut to the array and the count never changes: from -1 with count 2 reaches
    // index 0 alone, and a start at the count of 5 writes nothing.
    struct Case {
        int32_t from, n;
        std::vector<int> after;
    } cases[] = {
        {-5, 2, {1, 2, 3, 4, 5}}, // wholly before the start
        {-1, 2, {9, 2, 3, 4, 5}}, {3, 100, {1, 2, 3, 9, 9}}, {5, 1, {1, 2, 3, 4, 5}}, {1, 0, {1, 2, 3, 4, 5}},
    };
    const int nine = 9;
    for (auto& c : cases) {
        vSimpleArray<int> a;
        Fill(a, {1, 2, 3, 4, 5});
        a.InitRange(c.from, c.n, &nine);
        EXPECT_EQ(Items(a), c.after) << c.from << "," << c.n;
    }
}

TEST(SimpleArray, InsertThatGrowsReallocatesExactly)
{
    Watched<int> a;
    a.flags |= initNewElements;
    // The buffer is full, so the insertion has to reallocate. It takes 8 + 3 = 11, not the 12 that
    // growth by half would give.
    Fill(a, {1, 2, 3, 4, 5, 6, 7, 8});
    a.changes = 0;
    a.Insert(2, 3);
    EXPECT_EQ(a.capacity, 11);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 2, 0, 0, 0, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(a.changes, 3); // reallocation, size change, the shift
}

TEST(SimpleArray, IndexGrowsOrRaises)
{
    vSimpleArray<int> a;
    a.Reallocate(4);
    a.count = 2;
    a[2] = 7; // within the capacity: one more element
    EXPECT_EQ(a.count, 3);
    // Index 9 needs 10 elements, more than the capacity of 4 plus a half would provide, so the
    // need sets the new capacity.
    a[9] = 1; // past the capacity, growOnAccess: exact growth
    EXPECT_EQ(a.count, 10);
    EXPECT_EQ(a.capacity, 10);

    a.flags = 0;
    try {
        // The capacity is 10 as well, so without growOnAccess this index raises. The thrown value
        // is a plain const char*, and the count must stay as it was.
        a[10] = 1;
        FAIL() << "no exception";
    } catch (const char* e) {
        EXPECT_EQ(Message(e), "Index out of range");
    }
    EXPECT_EQ(a.count, 10);
    EXPECT_THROW(a[-1], const char*);
    EXPECT_THROW(vSimpleArray<int>().SetClearingValue(nullptr), const char*);
}

TEST(SimpleArray, CharAssignmentReuseWindow)
{
    // The old buffer has 6 places and 4 are needed, so 2 stay unused. It is reused if that is less
    // than the step: 2 < 3 holds, 2 < 2 does not.
    struct Case {
        uint16_t step;
        bool reused;
    } cases[] = {{3, true}, {2, false}};
    for (auto& c : cases) {
        Watched<char> from, to;
        from.SetSize(4);
        to.SetSize(6);
        // Without stepFollowsCapacity a reallocation leaves the step alone, so the value under
        // test stays in force.
        to.flags = growOnAccess; // keep the step as set
        to.growStep = c.step;
        std::memcpy(from.data, "abc", 4);
        char* buffer = to.data;
        to.changes = 0;
        // The cast picks the assignment of the base class. Assigning the Watched objects
        // themselves would copy the counter too and spoil the check below.
        static_cast<vSimpleArray<char>&>(to) = from;
        EXPECT_EQ(to.count, 4);
        EXPECT_STREQ(to.data, "abc");
        EXPECT_EQ(to.capacity, c.reused ? 6 : 4);
        if (c.reused) {
            EXPECT_EQ(to.data, buffer);
        }
        EXPECT_EQ(to.changes == 0, c.reused);
    }
}

TEST(SimpleArray, AssignCopiesOrEmpties)
{
    vSimpleArray<int> a, b;
    Fill(a, {4, 5, 6});
    b.Assign(&a);
    EXPECT_EQ(Items(b), (std::vector<int>{4, 5, 6}));
    EXPECT_NE(a.data, b.data);
    // Assigning an array to itself must leave the contents alone, while a null source empties it
    // and releases the buffer.
    b.Assign(&b);
    EXPECT_EQ(Items(b), (std::vector<int>{4, 5, 6}));
    b.Assign(nullptr);
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(b.data, nullptr);
}

TEST(SimpleArray, AddOfOwnElementSurvivesReallocation)
{
    vSimpleArray<kl> a;
    a.flags |= copyElementwise;
    for (int i = 0; i < 6; ++i)
        a.Add(kl("element"));
    // Makes sure the next Add has to reallocate; with a free place the test would prove nothing.
    ASSERT_EQ(a.count, a.capacity);
    a.Add(a[0]); // the argument lives in the buffer that moves
    EXPECT_STREQ(a.data[6].data, "element");
}

TEST(SimpleArray, ElementwiseArraysOfStringsSurviveEveryMove)
{
    // Class-type elements copied by assignment: reallocation, shifts and copies keep every text.
    vSimpleArray<kl> a;
    a.flags |= copyElementwise | initNewElements;
    for (int i = 0; i < 50; ++i) {
        kl s;
        s.Printf("text %d", i);
        a.Add(s);
    }
    // The tail from 10 moves to 15, and removing 3 at the front shifts everything down. So "text
    // 3" is at 0, the gap at 7 to 11, "text 10" at 15 - 3 = 12 and "text 49" at 54 - 3 = 51. The
    // gap is not reset to default texts although initNewElements is set.
    a.Insert(10, 5);
    a.Remove(0, 3);
    a.SetSize(200);
    vSimpleArray<kl> b;
    b.flags |= copyElementwise;
    b.Assign(&a);
    // The source is emptied before the copy is read, so texts shared between the two arrays would
    // show up here.
    a.SetSize(0);
    EXPECT_STREQ(b.data[0].data, "text 3");
    EXPECT_STREQ(b.data[6].data, "text 9");
    EXPECT_STREQ(b.data[7].data, "text 10"); // an opened gap keeps what stood there
    EXPECT_STREQ(b.data[12].data, "text 10");
    EXPECT_STREQ(b.data[51].data, "text 49");
    EXPECT_EQ(b.data[199].count, 0); // grown elements are default texts
    EXPECT_EQ(b.count, 200);
}

TEST(Array, NewArrayState)
{
    vArray<int> a;
    EXPECT_EQ(a.tagIndex, -1);
    EXPECT_EQ(a.tagByte, 0);
    EXPECT_EQ(a.sortOrder, 0);
    EXPECT_FALSE(a.IsClearingValueSet());
    EXPECT_EQ(a.flags, 0x0A);
}

TEST(Array, ClearingValueFillsNewElements)
{
    vArray<int> a;
    // From now on new elements get 7 instead of 0, both at the end and in a gap opened by Insert.
    a.SetClearingValueCopy(7);
    a.SetSize(3);
    EXPECT_EQ(Items(a), (std::vector<int>{7, 7, 7}));
    a.data[0] = 1, a.data[1] = 2, a.data[2] = 3;
    a.Insert(1, 2);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 7, 7, 2, 3}));
    a.SetSize(7);
    EXPECT_EQ(Items(a), (std::vector<int>{1, 7, 7, 2, 3, 7, 7}));
    // An added element keeps the value passed in; the clearing value does not replace it.
    a.Add(5);
    EXPECT_EQ(a.count, 8);
    EXPECT_EQ(a.data[7], 5);
    // Its own clearing value given back as the new one.
    a.SetClearingValueCopy(*a.GetClearingValue());
    // Unlike SetSize, Resize does not keep the old elements: the array began with 1, 7 and now
    // holds 7, 7.
    a.Resize(2);
    EXPECT_EQ(Items(a), (std::vector<int>{7, 7}));
}

TEST(Array, AttachedClearingValueBelongsToTheCaller)
{
    int x = 3;
    {
        vArray<int> a;
        a.SetClearingValue(&x);
        EXPECT_TRUE(a.flags & clearingValueAttached);
        a.SetSize(1);
        // The array keeps the pointer, not the value, so the next growth fills with 4 while the
        // first element stays 3.
        x = 4;
        a.SetSize(2);
        EXPECT_EQ(Items(a), (std::vector<int>{3, 4}));
        a.FreeClearingValue(); // attached: neither released nor forgotten
        EXPECT_TRUE(a.IsClearingValueSet());
        EXPECT_EQ(a.GetClearingValue(), &x);

        vArray<int> b;
        b.AssignArray(&a); // an owned copy
        EXPECT_NE(b.GetClearingValue(), &x);
        EXPECT_EQ(*b.GetClearingValue(), 4);
        EXPECT_FALSE(b.flags & clearingValueAttached);
        // An owned copy is really dropped by this call, in contrast to the attached one above.
        b.FreeClearingValue();
        EXPECT_FALSE(b.IsClearingValueSet());
    }
    EXPECT_EQ(x, 4); // the array's destructor left it alone
}

TEST(Array, AssignArrayCopiesTagsNotFlags)
{
    vArray<int> a, b;
    Fill(a, {1, 2});
    a.tagByte = 9;
    a.tagIndex = 5;
    a.sortOrder = 2;
    a.flags |= initNewElements;
    a.growStep = 40;
    b.growStep = 3;
    // Without stepFollowsCapacity, the reallocation in AssignArray cannot change the step of 3
    // checked below.
    b.flags = growOnAccess;
    b.SetClearingValueCopy(1);
    b.AssignArray(&a);
    EXPECT_EQ(Items(b), (std::vector<int>{1, 2}));
    EXPECT_EQ(b.tagByte, 9);
    EXPECT_EQ(b.tagIndex, 5);
    EXPECT_EQ(b.sortOrder, 2);
    // The clearing value of the destination goes away, yet the initNewElements flag it turned on
    // stays.
    EXPECT_FALSE(b.IsClearingValueSet()); // a has none
    EXPECT_EQ(b.growStep, 3);
    EXPECT_EQ(b.flags, growOnAccess | initNewElements); // only the clearing value turned that on
}

TEST(Array, ArraysOfStringsWithClearingValue)
{
    vArray<kl> a;
    a.flags |= copyElementwise;
    a.SetClearingValueCopy(kl("empty"));
    a.SetSize(3);
    a.data[1] = kl("one");
    // Moves "one" from index 1 to 3 and makes the count 5.
    a.Insert(0, 2);
    vArray<kl> b;
    b.flags |= copyElementwise;
    // Assignment takes the clearing value along with the elements. The source is emptied next, so
    // the destination has to own its texts.
    b = a;
    a.SetSize(0);
    ASSERT_EQ(b.count, 5);
    EXPECT_STREQ(b.data[0].data, "empty");
    EXPECT_STREQ(b.data[3].data, "one");
    EXPECT_STREQ(b.GetClearingValue()->data, "empty");
}
