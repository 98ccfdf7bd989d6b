/*
 * Checks a linked list that can own its elements and carries two positions: a cursor, Current,
 * which GetNext, GetPrev and successful searches move, and a cache, CachedIndex with CachedNode,
 * which remembers the last place reached by index. The helpers at the top walk the nodes by their
 * links, so that looking at a list changes neither position. Many tests set the two positions
 * apart, run one operation and then compare order, links, cursor, cache and the number of live
 * elements. One test runs thousands of mixed steps beside a plain vector.
 */
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// A named element that counts how many of its kind are alive, so that tests see what a list frees.
struct Item : FOBJECT {
    // Shared by the whole test program, so tests compare it with a count taken beforehand, not
    // with zero.
    static inline int alive = 0;
    int key = 0;

    explicit Item(const std::string& name, int key = 0, int id = 0) : key(key)
    {
        Name = AnsiString(name);
        Id = id;
        ++alive;
    }
    ~Item() override { --alive; }
    // Sort orders by key alone; elements with equal keys but different names show whether their
    // order was kept.
    bool operator<(const Item& other) const { return key < other.key; }
};

using List = FOBJLIST<Item>;
using Node = List::Node;

std::string Str(const AnsiString& a)
{
    return a.str();
}

std::string NameOf(const Item* item)
{
    return item ? Str(item->Name) : "(null)";
}

std::string CursorName(const List& list)
{
    const Node* c = list.Current;
    return c ? Str(c->Item->Name) : "(none)";
}

// The list takes over the new elements and frees them. Each Add moves the cursor to its node and
// empties the cache, so after a Fill with names the cursor stands on the last one.
void Fill(List& list, const std::vector<std::string>& names)
{
    for (auto& n : names)
        list.Add(new Item(n));
}

// The names from head to tail, after checking that the links agree in both directions.
std::vector<std::string> Names(const List& list)
{
    std::vector<std::string> forward, backward;
    const Node* last = nullptr;
    for (const Node* n = list.Head; n; n = n->Next) {
        EXPECT_EQ(n->Prev, last) << "broken Prev at " << forward.size();
        EXPECT_EQ(n->Owns, 1);
        forward.push_back(Str(n->Item->Name));
        last = n;
        if (forward.size() > 10000)
            break;
    }
    EXPECT_EQ(list.Tail, last);
    // May collect one name more than the forward walk did, so a surplus node shows up as a
    // difference and a ring of links still ends.
    for (const Node* n = list.Tail; n && backward.size() <= forward.size(); n = n->Prev)
        backward.insert(backward.begin(), Str(n->Item->Name));
    EXPECT_EQ(backward, forward);
    EXPECT_EQ(list.Count, int32_t(forward.size()));
    return forward;
}

void ExpectNoCache(const List& list)
{
    EXPECT_EQ(list.CachedIndex, List::NoCachedIndex);
    EXPECT_EQ(list.CachedNode, nullptr);
}

// Follows the links itself, because GetAt would move the cursor and the cache that the tests are
// about to compare. Gives null past the tail; a negative index gives the head.
Node* NodeAt(const List& list, int index)
{
    Node* n = list.Head;
    while (n && index-- > 0)
        n = n->Next;
    return n;
}

// A search result: the node at index found (cursor moved to it), or a miss (cursor left at before).
void ExpectFound(const List& list, const Item* got, const Node* before, int found)
{
    const Node* cursor = list.Current;
    if (found < 0) {
        EXPECT_EQ(got, nullptr);
        EXPECT_EQ(cursor, before);
    } else {
        EXPECT_EQ(got, NodeAt(list, found)->Item);
        EXPECT_EQ(cursor, NodeAt(list, found));
    }
}

} // namespace

// ---- FOBJECT and vNamedObject --------------------------------------------------------------------

template <class T>
class NamedRoot : public ::testing::Test {
};
using Roots = ::testing::Types<FOBJECT, vNamedObject>;
TYPED_TEST_SUITE(NamedRoot, Roots);

TYPED_TEST(NamedRoot, FreshClearedAndTextless)
{
    TypeParam o;
    EXPECT_EQ(o.Id, 0);
    EXPECT_TRUE(o.Name.IsEmpty());

    o.Id = 7;
    o.Name = "Окно";
    EXPECT_TRUE(o.GetBodyAsText(", ").IsEmpty());
    EXPECT_TRUE(o.GetBodyAsText("").IsEmpty());
    // Neither root has a body, so setting one from text must leave Id and Name alone.
    o.SetBodyFromText("a;b", ";");
    EXPECT_EQ(o.Id, 7);
    EXPECT_EQ(o.Name, AnsiString("Окно"));

    o.Clear();
    EXPECT_EQ(o.Id, 0);
    EXPECT_TRUE(o.Name.IsEmpty());
}

TEST(Fobject, ClearThroughTheBaseLeavesAListsItems)
{
    List list;
    Fill(list, {"a", "b"});
    list.Id = 7;
    list.Name = "list";
    FOBJECT& base = list;
    // Clear called on an FOBJECT reference resets only Id and Name, even when the object is a
    // list. Freeing the elements takes a call on the list type itself, as below.
    base.Clear();
    EXPECT_EQ(list.Id, 0);
    EXPECT_TRUE(list.Name.IsEmpty());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b"}));

    int before = Item::alive;
    list.Clear();
    EXPECT_EQ(Item::alive, before - 2);
    EXPECT_TRUE(Names(list).empty());
    EXPECT_EQ(list.Head, nullptr);
    EXPECT_EQ(static_cast<Node*>(list.Current), nullptr);
    ExpectNoCache(list);
}

// ---- FOBJLIST: emptiness and ownership ------------------------------------------------------------

TEST(Fobjlist, EmptyListAnswersNull)
{
    List list;
    ExpectNoCache(list);
    for (int32_t i : {-5, -1, 0, 1})
        EXPECT_EQ(list.GetAt(i), nullptr) << i;
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetPrev(), nullptr);
    EXPECT_EQ(list.FindByName("a"), nullptr);
    EXPECT_EQ(list.FindByNameOrId("", 0, false), nullptr);
    EXPECT_TRUE(list.Join(",").IsEmpty());
    list.DeleteCurrent();
    list.DeleteRange(0, 3);
    list.Sort();
    list.Clear();
    EXPECT_TRUE(Names(list).empty());
    ExpectNoCache(list);
}

TEST(Fobjlist, DestroyingAndClearingFreeEveryElement)
{
    int before = Item::alive;
    {
        List list;
        Fill(list, {"a", "b", "c"});
        EXPECT_EQ(Item::alive, before + 3);
    }
    EXPECT_EQ(Item::alive, before);

    // A node that does not own its element leaves it to its owner.
    Item kept("kept");
    List list;
    list.Add(&kept);
    // Must be set before the list frees anything: kept lives on the stack and must not be deleted.
    // Add marks a node as owning, so the test changes the mark by hand.
    list.Head->Owns = 0;
    list.Clear();
    EXPECT_EQ(Item::alive, before + 1);
    EXPECT_EQ(NameOf(&kept), "kept");
}

// ---- GetAt, iteration and the cache -----------------------------------------------------------------

TEST(Fobjlist, IndexOutsideTheListGivesNullAndMovesNothing)
{
    List list;
    Fill(list, {"a", "b", "c", "d", "e"});
    list.GetAt(2);
    list.GetNext(); // cursor on d, cache on c
    // Five nodes make 4 the last valid index. Negative values are not counted from the end, and
    // the two extremes would expose index arithmetic that overflows.
    for (int32_t i : {5, 6, -1, -2, -5, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(list.GetAt(i), nullptr) << i;
        EXPECT_EQ(CursorName(list), "d") << i;
        EXPECT_EQ(list.CachedIndex, 2) << i;
        EXPECT_EQ(list.CachedNode, NodeAt(list, 2)) << i;
    }
}

TEST(Fobjlist, IterationEndsWithNoCurrentNode)
{
    List list;
    Fill(list, {"a", "b", "c"});
    EXPECT_EQ(NameOf(list.GetAt(0)), "a");
    EXPECT_EQ(NameOf(list.GetNext()), "b");
    EXPECT_EQ(NameOf(list.GetNext()), "c");
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(CursorName(list), "(none)");
    // Once the cursor has run off the end, neither direction brings it back; a call such as GetAt
    // or GetFirst has to set it again.
    EXPECT_EQ(list.GetNext(), nullptr);
    EXPECT_EQ(list.GetPrev(), nullptr);

    EXPECT_EQ(NameOf(list.GetAt(2)), "c");
    EXPECT_EQ(NameOf(list.GetPrev()), "b");
    EXPECT_EQ(NameOf(list.GetPrev()), "a");
    EXPECT_EQ(list.GetPrev(), nullptr);
    EXPECT_EQ(CursorName(list), "(none)");

    EXPECT_EQ(NameOf(list.GetFirst()), "a");
    EXPECT_EQ(CursorName(list), "a");
}

TEST(Fobjlist, CachedIndexDoesNotMoveTheCursor)
{
    List list;
    Fill(list, {"a", "b", "c", "d", "e", "f"});
    EXPECT_EQ(NameOf(list.GetAt(3)), "d");
    EXPECT_EQ(NameOf(list.GetNext()), "e");
    // Index 3 is still cached and is neither the head nor the tail, so GetAt answers from the
    // cache and the cursor stays on e. A caller who follows it with GetNext gets f, not e.
    EXPECT_EQ(NameOf(list.GetAt(3)), "d");
    EXPECT_EQ(CursorName(list), "e");
    EXPECT_EQ(list.CachedIndex, 3);
}

// Indexed walks in both directions, on fresh lists and on lists whose head and tail were deleted.
TEST(Fobjlist, IndexedWalksTable)
{
    struct Case {
        const char* what;
        std::function<void(List&)> prepare;
        std::vector<std::string> expected;
    } cases[] = {
        {"fresh", [](List&) {}, {"a", "b", "c", "d", "e", "f", "g"}},
        {"head deleted",
         [](List& l) {
             l.GetAt(0);
             l.DeleteCurrent();
         },
         {"b", "c", "d", "e", "f", "g"}},
        {"tail deleted",
         [](List& l) {
             l.GetAt(6);
             l.DeleteCurrent();
         },
         {"a", "b", "c", "d", "e", "f"}},
        {"head and tail ranges deleted",
         [](List& l) {
             // The high range goes first because deleting renumbers what follows. The other way
             // round, five nodes would remain after the first call, index 5 would name none of
             // them, and f and g would survive.
             l.DeleteRange(5, 100);
             l.DeleteRange(0, 1);
         },
         {"c", "d", "e"}},
        {"middle deleted after a walk",
         [](List& l) {
             // Reaches 4 first so that 3 lies just before the cached node; the cursor must still
             // land on d, or DeleteCurrent would remove another element.
             l.GetAt(4);
             l.GetAt(3);
             l.DeleteCurrent();
         },
         {"a", "b", "c", "e", "f", "g"}},
        {"single left", [](List& l) { l.DeleteRange(1, 6); }, {"a"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        List list;
        Fill(list, {"a", "b", "c", "d", "e", "f", "g"});
        c.prepare(list);
        ASSERT_EQ(Names(list), c.expected);
        ExpectNoCache(list);
        int32_t n = int32_t(c.expected.size());
        std::vector<int32_t> order;
        for (int32_t i = 0; i < n; ++i)
            order.push_back(i);
        for (int32_t i = n - 1; i >= 0; --i)
            order.push_back(i);
        // Jumps: far back (reached from the head), back by less than half, forward past the cache.
        for (int32_t i : {n - 2, 1, n - 1, 2, 0, n / 2, n / 2 - 1, n / 2 + 1})
            if (i >= 0 && i < n)
                order.push_back(i);
        // For seven nodes the jumps are 5, 1, 6, 2, 0, 3, 2, 4. For a single node the bounds test
        // keeps only three zeros.
        for (int32_t i : order) {
            EXPECT_EQ(NameOf(list.GetAt(i)), c.expected[size_t(i)]) << "index " << i;
            EXPECT_EQ(list.CachedIndex, i);
            EXPECT_EQ(list.CachedNode, NodeAt(list, i));
            EXPECT_EQ(CursorName(list), c.expected[size_t(i)]);
        }
    }
}

// Random operations against a plain model: contents, cursor and cache agree after every step.
TEST(Fobjlist, AgreesWithAModelUnderMixedOperations)
{
    List list;
    std::vector<std::string> model;
    std::string cursor; // empty: no current node
    int32_t cache = List::NoCachedIndex;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of a generator modulo a power of two repeat quickly, so the number is taken
        // from the high half. n must not be zero.
        return (seed >> 16) % n;
    };
    int made = 0;
    auto indexOf = [&](const std::string& name) {
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i] == name)
                return int32_t(i);
        return int32_t(-1);
    };

    for (int step = 0; step < 4000; ++step) {
        int32_t n = int32_t(model.size());
        // With fewer than three nodes only the two adding cases can come up; this keeps the list
        // from staying empty and lets the other cases count on n being at least 3.
        switch (next(n < 3 ? 2 : 9)) {
        case 0:
        case 1: { // Add after the last indexed position, as the editors do
            std::string name = "e" + std::to_string(made++);
            list.Add(new Item(name), list.CachedNode);
            // CachedNode is null without a cache, and Add then appends; with the cache on 4 the
            // new node gets index 5.
            int32_t at = cache >= 0 ? cache + 1 : n;
            model.insert(model.begin() + at, name);
            cursor = name;
            cache = List::NoCachedIndex;
            break;
        }
        case 2:
        case 3: {
            // Runs from -2 to n + 1, two misses on either side.
            int32_t i = int32_t(next(uint32_t(n + 4))) - 2;
            Item* got = list.GetAt(i);
            if (i < 0 || i >= n) {
                EXPECT_EQ(got, nullptr);
                break;
            }
            EXPECT_EQ(NameOf(got), model[size_t(i)]);
            // The cursor follows, except when an inner index is asked for again while cached. The
            // indices of the head and the tail move the cursor even on a repeat.
            if (i == 0 || i == n - 1 || i != cache)
                cursor = model[size_t(i)];
            cache = i;
            break;
        }
        case 4: {
            bool forward = next(2);
            Item* got = forward ? list.GetNext() : list.GetPrev();
            if (cursor.empty()) {
                EXPECT_EQ(got, nullptr);
                break;
            }
            int32_t at = indexOf(cursor) + (forward ? 1 : -1);
            cursor = at >= 0 && at < n ? model[size_t(at)] : "";
            EXPECT_EQ(got ? NameOf(got) : "", cursor);
            break;
        }
        case 5: {
            list.DeleteCurrent();
            if (cursor.empty())
                break;
            int32_t at = indexOf(cursor);
            model.erase(model.begin() + at);
            // The cursor falls back to the node before the deleted one; deleting the head leaves
            // none.
            cursor = at > 0 ? model[size_t(at - 1)] : "";
            cache = List::NoCachedIndex;
            break;
        }
        case 6: {
            // first runs from -2 to n and last from first - 1 to first + 2, so the range may be
            // empty, hang over either end or miss the list.
            int32_t first = int32_t(next(uint32_t(n + 3))) - 2;
            int32_t last = first + int32_t(next(4)) - 1;
            list.DeleteRange(first, last);
            int32_t from = first < 0 ? 0 : first;
            // An empty or missed range changes nothing, not even the cursor and the cache.
            if (from > last || from >= n)
                break;
            int32_t to = last < n - 1 ? last : n - 1;
            model.erase(model.begin() + from, model.begin() + to + 1);
            cursor = from > 0 ? model[size_t(from - 1)] : "";
            cache = List::NoCachedIndex;
            break;
        }
        case 7:
        case 8: {
            bool up = next(2);
            // The cursor's node is the one moved. The cursor goes along with it, so the model
            // swaps the names and leaves its own cursor as it is.
            Node* c = list.Current;
            up ? list.MoveUp(c) : list.MoveDown(c);
            if (cursor.empty())
                break;
            int32_t at = indexOf(cursor);
            int32_t other = up ? at - 1 : at + 1;
            if (other >= 0 && other < n)
                std::swap(model[size_t(at)], model[size_t(other)]);
            // The cache is dropped even when the node is already at the edge and nothing moves;
            // only a null node leaves it alone, through the break above.
            cache = List::NoCachedIndex;
            break;
        }
        }
        ASSERT_EQ(Names(list), model) << "step " << step;
        ASSERT_EQ(CursorName(list), cursor.empty() ? "(none)" : cursor) << "step " << step;
        ASSERT_EQ(list.CachedIndex, cache) << "step " << step;
        if (cache >= 0)
            ASSERT_EQ(list.CachedNode, NodeAt(list, cache)) << "step " << step;
        else
            ASSERT_EQ(list.CachedNode, nullptr) << "step " << step;
    }
}

// ---- Adding -------------------------------------------------------------------------------------

TEST(Fobjlist, AddLinksAfterTheAnchor)
{
    List list;
    Fill(list, {"a", "b", "c"});
    list.GetAt(1);
    list.Add(new Item("x"), list.CachedNode);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "x", "c"}));
    EXPECT_EQ(CursorName(list), "x");
    ExpectNoCache(list);

    list.Add(new Item("t"), list.Tail);
    list.Add(new Item("u"));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "x", "c", "t", "u"}));
    EXPECT_EQ(CursorName(list), "u");
}

TEST(Fobjlist, AddCopiesTexts)
{
    FOBJLIST<kl> texts;
    kl source("abc");
    texts.Add(source);
    source.data[0] = 'z';
    kl* copy = texts.GetAt(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->data, source.data);
    EXPECT_EQ(Str(copy->ToAnsiString()), "abc");
    EXPECT_EQ(copy->flags, 0x0A);

    FOBJLIST<AnsiString> ansi;
    ansi.Add(AnsiString("Привет"));
    ansi.Add("b");
    EXPECT_EQ(*ansi.GetAt(0), AnsiString("Привет"));
    EXPECT_EQ(*ansi.GetAt(1), AnsiString("b"));

    FOBJLIST<WideString> wide;
    wide.Add(WideString(u"путь"));
    EXPECT_EQ(wide.GetAt(0)->str(), u"путь");
    EXPECT_EQ(wide.Count, 1);
}

namespace {

void Texts(FOBJLIST<kl>& list, std::initializer_list<const char*> texts)
{
    for (auto t : texts)
        list.Add(kl(t));
}

std::vector<std::string> TextsOf(FOBJLIST<kl>& list)
{
    std::vector<std::string> r;
    for (auto* n = list.Head; n; n = n->Next) {
        r.push_back(Str(n->Item->ToAnsiString()));
        EXPECT_EQ(n->Next ? n->Next->Prev : list.Tail, n);
    }
    EXPECT_EQ(list.Count, int32_t(r.size()));
    return r;
}

} // namespace

TEST(Fobjlist, InsertListAfterKeepsTheSourceOrder)
{
    FOBJLIST<kl> lines, included;
    Texts(lines, {"one", "#include", "two"});
    Texts(included, {"i1", "i2", "i3"});
    lines.GetAt(1);
    // The copies go in behind the same anchor from the last to the first: i3, then i2, then i1.
    // Each pushes the earlier ones back, so the order comes out right and the cursor ends on i1.
    lines.InsertListAfter(lines.CachedNode, included);
    EXPECT_EQ(TextsOf(lines), (std::vector<std::string>{"one", "#include", "i1", "i2", "i3", "two"}));
    EXPECT_EQ(Str(static_cast<FLISTOBJECT<kl>*>(lines.Current)->Item->ToAnsiString()), "i1");
    EXPECT_EQ(lines.CachedIndex, List::NoCachedIndex);
    // The source was read by index from its end: its cursor and cache rest on its head.
    EXPECT_EQ(static_cast<FLISTOBJECT<kl>*>(included.Current), included.Head);
    EXPECT_EQ(included.CachedIndex, 0);
    // Copies, not shared texts.
    EXPECT_NE(lines.GetAt(2), included.GetAt(0));
    EXPECT_NE(lines.GetAt(2)->data, included.GetAt(0)->data);

    // What the include expansion does next.
    lines.DeleteRange(1, 1);
    EXPECT_EQ(TextsOf(lines), (std::vector<std::string>{"one", "i1", "i2", "i3", "two"}));

    FOBJLIST<kl> tail;
    Texts(tail, {"x"});
    lines.InsertListAfter(lines.Tail, tail);
    EXPECT_EQ(TextsOf(lines).back(), "x");

    FOBJLIST<kl> empty;
    // Sets a cache on purpose: an insertion that adds nothing must not drop it.
    lines.GetAt(2);
    lines.InsertListAfter(lines.Head, empty);
    EXPECT_EQ(lines.Count, 6);
    EXPECT_EQ(lines.CachedIndex, 2);
}

// A list inserted into itself, and a null anchor: the copies still come in the source's order.
TEST(Fobjlist, InsertListAfterItselfAndWithoutAnchor)
{
    FOBJLIST<kl> list;
    Texts(list, {"a", "b", "c"});
    // The source grows while it is being read. After c is copied behind the head, index 1 holds
    // that copy and no longer b, so simply reading on by index would go wrong.
    list.InsertListAfter(list.Head, list);
    EXPECT_EQ(TextsOf(list), (std::vector<std::string>{"a", "a", "b", "c", "b", "c"}));

    FOBJLIST<kl> target, source;
    Texts(source, {"x", "y", "z"});
    // Add appends when it has no anchor, so adding z, y, x one after another would turn the order
    // round; the insertion has to allow for this.
    target.InsertListAfter(nullptr, source);
    EXPECT_EQ(TextsOf(target), (std::vector<std::string>{"x", "y", "z"}));
    target.InsertListAfter(nullptr, source);
    EXPECT_EQ(TextsOf(target), (std::vector<std::string>{"x", "y", "z", "x", "y", "z"}));
}

// ---- Deleting ---------------------------------------------------------------------------------------

TEST(Fobjlist, DeleteCurrentTable)
{
    struct Case {
        std::vector<std::string> names;
        int32_t at; // -1: no current node
        std::vector<std::string> left;
        const char* cursor;
    } cases[] = {
        {{"a", "b", "c"}, 0, {"b", "c"}, "(none)"}, {{"a", "b", "c"}, 1, {"a", "c"}, "a"},
        {{"a", "b", "c"}, 2, {"a", "b"}, "b"},      {{"a"}, 0, {}, "(none)"},
        {{"a", "b"}, -1, {"a", "b"}, "(none)"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.names.size() << " nodes, at " << c.at);
        List list;
        Fill(list, c.names);
        // Fill leaves the cursor on the last name, so the row without a current node has to clear
        // it by hand.
        if (c.at >= 0)
            list.GetAt(c.at);
        else
            list.Current = nullptr;
        int before = Item::alive;
        list.DeleteCurrent();
        EXPECT_EQ(Names(list), c.left);
        EXPECT_EQ(CursorName(list), c.cursor);
        EXPECT_EQ(Item::alive, before - int(c.names.size() - c.left.size()));
        ExpectNoCache(list);
    }
}

TEST(Fobjlist, DeleteRangeTable)
{
    // Both ends are inclusive and are cut to the list: (2, 100) becomes 2 to 4 and (-2, 1) becomes
    // 0 to 1. Ranges that name no node, such as (3, 2) or (5, 7), leave the cursor on e, where
    // Fill put it.
    struct Case {
        int32_t first, last;
        std::vector<std::string> left;
        const char* cursor;
    } cases[] = {
        {2, 100, {"a", "b"}, "b"},
        {0, 0, {"b", "c", "d", "e"}, "(none)"},
        {4, 4, {"a", "b", "c", "d"}, "d"},
        {1, 3, {"a", "e"}, "a"},
        {0, 4, {}, "(none)"},
        {-2, 1, {"c", "d", "e"}, "(none)"},
        {5, 7, {"a", "b", "c", "d", "e"}, "e"},
        {3, 2, {"a", "b", "c", "d", "e"}, "e"},
        {-3, -1, {"a", "b", "c", "d", "e"}, "e"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "DeleteRange(" << c.first << ", " << c.last << ")");
        List list;
        Fill(list, {"a", "b", "c", "d", "e"});
        int before = Item::alive;
        list.DeleteRange(c.first, c.last);
        EXPECT_EQ(Names(list), c.left);
        EXPECT_EQ(CursorName(list), c.cursor);
        EXPECT_EQ(Item::alive, before - int(5 - c.left.size()));
    }
}

// The cursor can stand inside the range while the cache names its first index.
TEST(Fobjlist, DeleteRangeNeverLeavesTheCursorOnARemovedNode)
{
    List list;
    Fill(list, {"a", "b", "c", "d", "e", "f"});
    // Now index 3 is cached while the cursor goes on to e. GetAt(3) would not bring the cursor
    // back to d, so a deletion that relied on it to find its first node would start in the wrong
    // place.
    list.GetAt(3);
    list.GetNext();
    ASSERT_EQ(CursorName(list), "e");
    list.DeleteRange(3, 4);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c", "f"}));
    EXPECT_EQ(CursorName(list), "c");
    EXPECT_EQ(NameOf(list.GetNext()), "f");
    ExpectNoCache(list);
}

// Adding after an index links there and leaves the position reached by index on the new element.
TEST(Fobjlist, AddAfterLinksAfterTheIndexAndCachesTheNewElement)
{
    List list;
    Fill(list, {"a", "b", "c"});
    // Unlike Add with an anchor, AddAfter leaves the cache on the new node, so a run of additions
    // can go on from it.
    Node* made = list.AddAfter(new Item("x"), 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(NameOf(made->Item), "x");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "x", "c"}));
    EXPECT_EQ(list.CachedIndex, 2);
    EXPECT_EQ(list.CachedNode, made);
    EXPECT_EQ(NameOf(list.GetAt(3)), "c");
    // After the tail, and then from the cached position on.
    list.AddAfter(new Item("y"), 3);
    list.AddAfter(new Item("z"), 4);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "x", "c", "y", "z"}));
    EXPECT_EQ(NameOf(list.GetAt(list.Count - 1)), "z");
    // An index naming no element takes nothing.
    Item outside("w");
    // The refused element is on the stack, so the count also shows that it is not deleted:
    // ownership stays with the caller.
    const int before = Item::alive;
    EXPECT_EQ(list.AddAfter(&outside, 6), nullptr);
    EXPECT_EQ(list.AddAfter(&outside, -1), nullptr);
    EXPECT_EQ(list.Count, 6);
    EXPECT_EQ(Item::alive, before);
}

// ---- Moving and sorting -------------------------------------------------------------------------

TEST(Fobjlist, MoveTable)
{
    // Up from 0 and down from 3 are the edges: the order stays, but the cache is still expected to
    // go.
    struct Case {
        bool up;
        int32_t at;
        std::vector<std::string> order;
    } cases[] = {
        {true, 0, {"a", "b", "c", "d"}},  {true, 1, {"b", "a", "c", "d"}},  {true, 3, {"a", "b", "d", "c"}},
        {false, 3, {"a", "b", "c", "d"}}, {false, 2, {"a", "b", "d", "c"}}, {false, 0, {"b", "a", "c", "d"}},
        {true, 2, {"a", "c", "b", "d"}},  {false, 1, {"a", "c", "b", "d"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.up ? "up " : "down ") << c.at);
        List list;
        Fill(list, {"a", "b", "c", "d"});
        list.GetAt(c.at);
        list.GetNext(); // the cursor is not the moved node and must stay where it is
        Node* cursor = list.Current;
        c.up ? list.MoveUp(list.CachedNode) : list.MoveDown(list.CachedNode);
        EXPECT_EQ(Names(list), c.order);
        EXPECT_EQ(static_cast<Node*>(list.Current), cursor);
        ExpectNoCache(list);
    }

    List list;
    Fill(list, {"a", "b"});
    list.GetAt(1);
    list.MoveUp(nullptr);
    list.MoveDown(nullptr);
    EXPECT_EQ(list.CachedIndex, 1);
}

TEST(Fobjlist, SortIsAscendingAndStable)
{
    struct Case {
        std::vector<int> keys;
    } cases[] = {
        {{5, 2, 5, 1}}, {{1, 2, 3}}, {{3, 2, 1}}, {{4, 4, 4}}, {{2, 1}}, {{1, 3, 1, 3, 2, 1, 2, 3}},
    };
    for (auto& c : cases) {
        List list;
        for (size_t i = 0; i < c.keys.size(); ++i)
            list.Add(new Item(std::to_string(c.keys[i]) + "#" + std::to_string(i), c.keys[i]));
        std::vector<std::string> expected = Names(list);
        // Comparing the first character is enough because the keys are single digits. Keys 5, 2,
        // 5, 1 give 5#0, 2#1, 5#2, 1#3 and sort to 1#3, 2#1, 5#0, 5#2; the number after # shows
        // that equal keys kept their order.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const std::string& a, const std::string& b) { return a[0] < b[0]; });
        list.GetAt(1);
        list.Sort();
        EXPECT_EQ(Names(list), expected);
        std::vector<std::string> backward;
        for (Node* n = list.Tail; n; n = n->Prev)
            backward.insert(backward.begin(), n->Item->Name.str());
        EXPECT_EQ(backward, expected);
        ExpectNoCache(list);
        // Sort must leave a current node, but which one is not laid down here.
        EXPECT_NE(static_cast<Node*>(list.Current), nullptr);
    }

    List one;
    Fill(one, {"a"});
    one.GetAt(0);
    one.Sort();
    EXPECT_EQ(one.CachedIndex, 0);
}

// ---- Searching ----------------------------------------------------------------------------------

TEST(Fobjlist, FindByNameIsExactAndRestoresTheCursorOnAMiss)
{
    List list;
    Fill(list, {"Abc", "Путь", "abc", "Abc"});
    // The length is given because the name holds a zero. Names are compared to their full length,
    // so searching for Ab must not find this one.
    list.Add(new Item(std::string("Ab\0c", 4)));
    list.GetAt(2);
    list.GetPrev(); // cursor on the second node, cache on the third
    struct Case {
        AnsiString name;
        int found; // node index, -1 for a miss
    } cases[] = {
        {"abc", 2}, {"Abc", 0}, {"Путь", 1}, {"ABC", -1}, {"Ab", -1}, {"", -1}, {AnsiString("Ab\0c", 4), 4},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(Str(c.name));
        Node* before = list.Current;
        Item* got = list.FindByName(c.name);
        ExpectFound(list, got, before, c.found);
        // A hit moves the cursor only; the cache keeps naming the third node.
        EXPECT_EQ(list.CachedIndex, 2);
        // Going straight to 2 would hit the cache and leave the cursor where the search put it.
        // Asking for 1 first moves the cache away, so GetAt(2) moves the cursor and GetPrev brings
        // it to the second node.
        list.GetAt(1); // back on the second node (cached index 1 now)
        list.GetAt(2);
        list.GetPrev();
    }
    EXPECT_EQ(NameOf(list.FindByName("abc")), "abc");
    EXPECT_EQ(NameOf(list.FindByName(kl("Путь"))), "Путь");
    EXPECT_EQ(list.FindByName(kl()), nullptr);
}

TEST(Fobjlist, FindByNameFromMovesNothing)
{
    List list;
    Fill(list, {"x", "y", "x", "z"});
    list.GetAt(1);
    EXPECT_EQ(list.FindByNameFrom(list.Head->Next, "x"), NodeAt(list, 2));
    EXPECT_EQ(list.FindByNameFrom(list.Head, "x"), list.Head);
    EXPECT_EQ(list.FindByNameFrom(NodeAt(list, 3), "x"), nullptr);
    EXPECT_EQ(list.FindByNameFrom(nullptr, "x"), nullptr);
    EXPECT_EQ(CursorName(list), "y");
    EXPECT_EQ(list.CachedIndex, 1);
}

TEST(Fobjlist, FindByNameOrIdTable)
{
    List list;
    list.Add(new Item("p", 0, 10));
    list.Add(new Item("q", 0, 20));
    list.Add(new Item("", 0, 30));
    list.Add(new Item("q", 0, 40));
    // A name that is not empty is searched for alone and the id is ignored, so r with id 10 misses
    // although p has that id. An empty name turns the search to ids. Without a start the search
    // begins at the head, also when it goes backward: q is then missed, while p, the head itself,
    // is found.
    struct Case {
        const char* name;
        int32_t id;
        bool backward;
        int start; // node index, -1 for none
        int found; // node index, -1 for a miss
    } cases[] = {
        {"q", 0, false, -1, 1},  {"q", 0, false, 2, 3},    {"q", 0, true, 2, 1}, {"q", 0, true, -1, -1},
        {"p", 0, true, -1, 0},   {"", 30, false, -1, 2},   {"", 10, true, 3, 0}, {"", 40, true, 2, -1},
        {"", 99, false, -1, -1}, {"r", 10, false, -1, -1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "'" << c.name << "' " << c.id << (c.backward ? " back" : "") << " from " << c.start);
        // The list is shared by all rows, and the row before left 1 cached. GetAt(0) drops that,
        // so that GetAt(1) moves the cursor; it then ends on index 2 with 1 in the cache.
        list.GetAt(0);
        list.GetAt(1);
        list.GetNext();
        Node* before = list.Current;
        Item* got =
            list.FindByNameOrId(c.name, c.id, c.backward, c.start < 0 ? nullptr : NodeAt(list, c.start));
        ExpectFound(list, got, before, c.found);
        EXPECT_EQ(list.CachedIndex, 1);
    }
}

// ---- Join, unique names, splitting --------------------------------------------------------------

TEST(Fobjlist, JoinPutsTheSeparatorOnlyBetween)
{
    List names;
    EXPECT_EQ(Str(names.Join(", ")), "");
    Fill(names, {"a"});
    EXPECT_EQ(Str(names.Join(", ")), "a");
    Fill(names, {"", "c"});
    names.GetAt(1);
    names.GetNext();
    // An empty name still counts as an element and gets its separators; the positions set above
    // must be untouched.
    EXPECT_EQ(Str(names.Join(", ")), "a, , c");
    EXPECT_EQ(CursorName(names), "c");
    EXPECT_EQ(names.CachedIndex, 1);

    FOBJLIST<kl> texts;
    Texts(texts, {"x", "y", "z"});
    texts.Add(kl());
    texts.GetAt(1);
    EXPECT_EQ(Str(texts.Join("|")), "x|y|z|");
    EXPECT_EQ(static_cast<FLISTOBJECT<kl>*>(texts.Current), texts.CachedNode);
}

TEST(Fobjlist, GetUniqueNameInListTable)
{
    // The numbers are tried from 1 up and the first free one wins, so 1 and 3 taken give 2. Case
    // counts: n1 does not block N1.
    struct Case {
        std::vector<std::string> names;
        const char* format;
        const char* expected;
    } cases[] = {
        {{"FileOpenDialog1", "FileOpenDialog3"}, "FileOpenDialog%d", "FileOpenDialog2"},
        {{}, "FileOpenDialog%d", "FileOpenDialog1"},
        {{"N1", "N2", "N3"}, "N%d", "N4"},
        {{"n1"}, "N%d", "N1"},
        // A format that numbers nothing: once its one name is taken there is no free one.
        {{"Fixed"}, "Fixed", ""},
        {{}, "Fixed", "Fixed"},
    };
    for (auto& c : cases) {
        List list;
        Fill(list, c.names);
        EXPECT_EQ(Str(GetUniqueNameInList(c.format, list)), c.expected) << c.format;
    }
    // The format comes from the caller: one that does not fit a number is refused, not run.
    List list;
    EXPECT_THROW(GetUniqueNameInList("Dialog%s", list), EConvertError);
}

TEST(Fobjlist, SplitWideTable)
{
    // An empty text adds nothing, while a lone comma adds two empty pieces. A zero inside the text
    // separates as the comma does: a, zero, b, comma, c gives three pieces.
    struct Case {
        std::u16string text;
        std::vector<std::u16string> pieces;
    } cases[] = {
        {u"a,,b", {u"a", u"", u"b"}}, {u"a,", {u"a", u""}},
        {u",a", {u"", u"a"}},         {u"", {}},
        {u",", {u"", u""}},           {u"путь,к", {u"путь", u"к"}},
        {u"abc", {u"abc"}},           {std::u16string(u"a\0b,c", 5), {u"a", u"b", u"c"}},
    };
    for (auto& c : cases) {
        FOBJLIST<WideString> list;
        // SplitWide appends; what the list held before must stay in front.
        list.Add(WideString(u"old"));
        SplitWide(WideString(c.text), list, u',');
        std::vector<std::u16string> got;
        for (auto* n = list.Head; n; n = n->Next)
            got.push_back(n->Item->str());
        c.pieces.insert(c.pieces.begin(), u"old");
        EXPECT_EQ(got, c.pieces) << "case " << (&c - cases);
        EXPECT_EQ(list.Count, int32_t(got.size()));
    }
}
