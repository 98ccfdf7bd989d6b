/*
 * Tests a list that owns its elements in a linked chain and keeps a pointer array, the index,
 * beside it. The dual list's own Add, Clear and CopyFrom keep both in step, while members that
 * touch the chain alone leave the index stale until RebuildIndex runs. IndexNames and ListNames
 * read the two views apart, so a test can show them agreeing or differing. Item counts its living
 * instances and Listener records the announcements, which together show what is freed, when, and
 * whether it was announced first.
 */
#include "kelmlib/base/Vduallist.h"

#include "kelmlib/base/Fobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelmlib/base/Vgdi.h"

namespace {

// A named element that counts the living ones of its kind, so that tests see what the list frees.
struct Item : FOBJECT {
    // One counter for every list in a test. The fixture sets it to 0 beforehand and expects 0
    // afterwards, so an element that is not freed fails its test.
    static inline int alive = 0;
    int key = 0;

    Item() { ++alive; }
    explicit Item(const char* name, int key = 0) : key(key)
    {
        Name = name;
        ++alive;
    }
    Item(const Item&) = delete;
    // Copy construction is deleted, so a deep copy has to construct an element and then assign to
    // it. The counter stays as it is here because assignment brings no new object to life.
    Item& operator=(const Item& other)
    {
        Name = other.Name;
        Id = other.Id;
        key = other.key;
        return *this;
    }
    ~Item() override { --alive; }
    // Compares keys only. In the sort test c, a and b carry 3, 1 and 2, so order by key is also
    // order by name.
    bool operator<(const Item& other) const { return key < other.key; }
};

using List = vDualList<Item>;

// Hears the list's closures: what was announced, and how many elements were alive at that moment.
struct Listener {
    std::vector<Item*> added;
    std::vector<std::string> deleted;
    std::vector<int> aliveAtDelete;

    void Added(Item* item) { added.push_back(item); }
    void Deleted(Item* item)
    {
        // The text is copied out because the element is destroyed after the announcement; a stored
        // pointer would dangle by the time the test reads it.
        deleted.push_back(item->Name.str());
        aliveAtDelete.push_back(Item::alive);
    }
    // The closures are bound to this object's address. Several tests declare the listener after
    // the list, so it dies first, which relies on the list's destructor announcing nothing.
    void Attach(List& list)
    {
        list.OnAdd = List::vElementEvent::Bind<&Listener::Added>(this);
        list.OnDelete = List::vElementEvent::Bind<&Listener::Deleted>(this);
    }
};

// Reads the array up to its count and never the chain. Every entry is dereferenced, so after a
// deletion through the chain the index must be rebuilt before this is called.
std::vector<std::string> IndexNames(const List& list)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.Index.count; ++i)
        names.push_back(list.Index.data[i]->Name.str());
    return names;
}

std::vector<std::string> ListNames(List& list)
{
    std::vector<std::string> names;
    // Walks with a node pointer of its own, which leaves the list's cursor where the test put it.
    for (auto* n = list.Head; n; n = n->Next)
        names.push_back(n->Item->Name.str());
    return names;
}

class DualListTest : public ::testing::Test {
protected:
    void SetUp() override { Item::alive = 0; }
    // Runs after the test body's locals are gone, lists included, so whatever is still counted
    // here was leaked.
    void TearDown() override { EXPECT_EQ(Item::alive, 0); }
};

TEST_F(DualListTest, NewListHasAnEmptyIndexAndNoClosures)
{
    List list;
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.Index.data, nullptr);
    EXPECT_EQ(list.Index.count, 0);
    EXPECT_EQ(list.Index.growStep, 6);
    EXPECT_EQ(list.Index.flags, 0x0A);
    EXPECT_EQ(list.Index.clearingValue, nullptr);
    EXPECT_FALSE(list.OnAdd.Assigned());
    EXPECT_FALSE(list.OnDelete.Assigned());
}

TEST_F(DualListTest, AddAppendsIndexesAndAnnounces)
{
    List list;
    Listener heard;
    heard.Attach(list);
    Item* a = new Item("a");
    Item* b = new Item("b");
    Item* c = new Item("c");
    for (Item* item : {a, b, c})
        list.Add(item);

    EXPECT_EQ(list.Count, 3);
    ASSERT_EQ(list.Index.count, 3);
    EXPECT_EQ(list.Index.data[0], a);
    EXPECT_EQ(list.Index.data[1], b);
    EXPECT_EQ(list.Index.data[2], c);
    EXPECT_EQ(heard.added, (std::vector<Item*>{a, b, c}));
    EXPECT_EQ(list.Current, list.Tail); // as FOBJLIST's Add leaves it
}

TEST_F(DualListTest, ClearAnnouncesEveryElementInOrderBeforeDestroyingAny)
{
    List list;
    Listener heard;
    heard.Attach(list);
    for (const char* name : {"x", "y", "z"})
        list.Add(new Item(name));
    list.Clear();

    EXPECT_EQ(heard.deleted, (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(heard.aliveAtDelete, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.Head, nullptr);
    EXPECT_EQ(list.Index.count, 0);
    EXPECT_EQ(list.Index.data, nullptr); // the pointer buffer is freed too
    EXPECT_EQ(Item::alive, 0);
}

TEST_F(DualListTest, ClearWithoutListenerOnlyEmpties)
{
    List list;
    list.Add(new Item("x"));
    // OnDelete is unassigned, so Clear must skip the call and still free the element; TearDown
    // would count a survivor.
    list.Clear();
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.Index.data, nullptr);
    list.Add(new Item("again")); // usable afterwards
    EXPECT_EQ(IndexNames(list), std::vector<std::string>{"again"});
}

TEST_F(DualListTest, DestructionAnnouncesNothingAndFreesEverything)
{
    // Lives outside the block so that it can still be read once the list has been destroyed.
    Listener heard;
    {
        List list;
        heard.Attach(list);
        list.Add(new Item("x"));
        list.Add(new Item("y"));
        // Forgets the two additions, so that anything found afterwards could only come from the
        // destructor.
        heard.added.clear();
    }
    EXPECT_TRUE(heard.added.empty());
    EXPECT_TRUE(heard.deleted.empty());
    EXPECT_EQ(Item::alive, 0);
}

TEST_F(DualListTest, VirtualClearResetsOnlyIdAndName)
{
    List list;
    list.Id = 4;
    list.Name = "list";
    list.Add(new Item("x"));
    // Called on the list itself, Clear empties it; through the base reference a different, virtual
    // function runs, which leaves elements and index alone.
    FOBJECT& object = list;
    object.Clear();
    EXPECT_EQ(list.Id, 0);
    EXPECT_TRUE(list.Name.IsEmpty());
    EXPECT_EQ(list.Count, 1);
    EXPECT_EQ(list.Index.count, 1);
}

TEST_F(DualListTest, FindByNameIsCaseSensitiveAndLeavesTheCursor)
{
    List list;
    EXPECT_EQ(list.FindByName("Pen"), nullptr);
    Item* lower = new Item("pen");
    Item* upper = new Item("Pen");
    list.Add(lower);
    list.Add(upper);
    // Add left the cursor on the tail. Moving it to the front, away from the match for "Pen",
    // would expose a search that walks with the cursor.
    list.GetFirst();
    List::Node* cursor = list.Current;

    EXPECT_EQ(list.FindByName("Pen"), upper);
    EXPECT_EQ(list.FindByName("pen"), lower);
    EXPECT_EQ(list.FindByName("PEN"), nullptr);
    EXPECT_EQ(list.Current, cursor);
}

TEST_F(DualListTest, JoinPutsTheSeparatorBetweenNamesOnly)
{
    List list;
    EXPECT_EQ(list.Join(", ").str(), "");
    list.Add(new Item("a"));
    EXPECT_EQ(list.Join(", ").str(), "a");
    list.Add(new Item("b"));
    // An empty name still takes its place, so two separators meet: "a, b, " is followed by ", c".
    list.Add(new Item(""));
    list.Add(new Item("c"));
    EXPECT_EQ(list.Join(", ").str(), "a, b, , c");
}

TEST_F(DualListTest, IndexIsStaleAfterListMembersUntilRebuilt)
{
    List list;
    list.Add(new Item("c", 3));
    list.Add(new Item("a", 1));
    list.Add(new Item("b", 2));
    // Sorting changes the chain only; the index keeps the order of insertion, c, a, b.
    list.Sort();
    EXPECT_EQ(ListNames(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(IndexNames(list), (std::vector<std::string>{"c", "a", "b"}));
    list.RebuildIndex();
    EXPECT_EQ(IndexNames(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.Current, nullptr); // walked past the tail

    int32_t capacity = list.Index.capacity;
    // Positions count from 0, so this puts the cursor on b, the element to delete.
    list.GetAt(1);
    list.DeleteCurrent(); // b
    // Until this runs the index still lists the freed b, and reading names through it would touch
    // dead memory.
    list.RebuildIndex();
    EXPECT_EQ(IndexNames(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(list.Index.capacity, capacity); // the buffer stays
    EXPECT_EQ(list.FindByName("c"), list.Tail->Item);

    list.GetFirst();
    list.DeleteCurrent();
    list.GetFirst();
    list.DeleteCurrent();
    list.RebuildIndex();
    EXPECT_EQ(list.Index.count, 0);
}

TEST_F(DualListTest, IndexBufferGrowsBy128AtOnce)
{
    List list;
    list.Add(new Item("first"));
    EXPECT_EQ(list.Index.capacity, 128);
    // The first element and the 127 that follow fill the buffer exactly, so its address must not
    // change before the 129th arrives.
    Item** buffer = list.Index.data;
    for (int i = 1; i < 128; ++i)
        list.Add(new Item("n"));
    EXPECT_EQ(list.Index.data, buffer); // no reallocation while it fits
    EXPECT_EQ(list.Index.count, 128);

    Item* last = new Item("last");
    list.Add(last); // the 129th
    EXPECT_EQ(list.Index.capacity, 256);
    EXPECT_EQ(list.Index.count, 129);
    EXPECT_EQ(list.Index.data[128], last);
    // The pointers already stored must be carried over into the larger buffer.
    EXPECT_EQ(list.Index.data[0]->Name.str(), "first");
}

TEST_F(DualListTest, CopyFromMakesADeepCopyAndAnnouncesBothWays)
{
    auto source = std::make_unique<List>();
    source->Add(new Item("p", 1));
    source->Add(new Item("q", 2));
    source->Tail->Item->Id = 7;

    List copy;
    // Added before the listener is attached, so the additions it hears are the copies alone.
    copy.Add(new Item("old"));
    Listener heard;
    heard.Attach(copy);
    copy.CopyFrom(*source);

    EXPECT_EQ(heard.deleted, std::vector<std::string>{"old"});
    ASSERT_EQ(heard.added.size(), 2u);
    EXPECT_EQ(IndexNames(copy), (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(heard.added[0], copy.Index.data[0]);
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(copy.Index.data[i], source->Index.data[i]);
    EXPECT_EQ(copy.Index.data[1]->Id, 7);
    EXPECT_EQ(copy.Index.data[1]->key, 2);

    // With the source gone, names still readable and a count of 2 show that the copy shares no
    // element and that "old" was freed.
    source.reset();
    EXPECT_EQ(IndexNames(copy), (std::vector<std::string>{"p", "q"}));
    EXPECT_EQ(Item::alive, 2);
}

// Copying a list from itself would empty it first and so copy nothing: it is left as it is.
TEST_F(DualListTest, CopyFromItselfKeepsTheList)
{
    List list;
    Listener heard;
    list.Add(new Item("a"));
    list.Add(new Item("b"));
    heard.Attach(list);
    list.CopyFrom(list);
    EXPECT_EQ(IndexNames(list), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(heard.deleted.empty());
    EXPECT_TRUE(heard.added.empty());
}

// Elements appended by FOBJLIST's own Add leave the index behind the list; the copy takes no more
// than the index holds, as FindByName and Clear do.
TEST_F(DualListTest, CopyFromReadsNoFurtherThanAStaleIndex)
{
    struct Case {
        const char* name;
        std::vector<const char*> indexed; // appended by the dual list
        std::vector<const char*> behind;  // appended by FOBJLIST, not indexed
        std::vector<std::string> copied;
    } cases[] = {
        {"index in step", {"a", "b"}, {}, {"a", "b"}},
        {"index shorter than the list", {"a"}, {"b", "c"}, {"a"}},
        {"no index at all", {}, {"x", "y"}, {}},
    };
    for (const Case& c : cases) {
        List source;
        for (const char* name : c.indexed)
            source.Add(new Item(name));
        // The qualified call picks FOBJLIST's Add over the dual list's, so the chain grows while
        // the index stays short.
        for (const char* name : c.behind)
            source.FOBJLIST<Item>::Add(new Item(name));
        List copy;
        // Must disappear even in the last case, where nothing is copied and the target ends up
        // empty.
        copy.Add(new Item("old"));
        copy.CopyFrom(source);
        EXPECT_EQ(IndexNames(copy), c.copied) << c.name;
        EXPECT_EQ(ListNames(copy), c.copied) << c.name;
    }
}

#ifdef _WIN32
} // namespace
#include <windows.h>
namespace {
// The unnamed namespace is closed around windows.h so that its declarations land in the global
// scope.
TEST_F(DualListTest, CopiedPensOwnHandlesOfTheirOwn)
{
    auto source = std::make_unique<vDualList<vPen>>();
    vPen model;
    model.Color = 0x0000FF;
    model.Width = 3;
    auto* red = new vPen;
    *red = model; // Log and handle made from the fields
    source->Add(red);
    source->Add(new vPen);

    vDualList<vPen> copy;
    copy.CopyFrom(*source);
    ASSERT_EQ(copy.Count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy.Index.data[i]->Handle, nullptr);
        EXPECT_NE(copy.Index.data[i]->Handle, source->Index.data[i]->Handle);
    }
    source.reset();

    LOGPEN log{};
    // Read only after the source is destroyed, so the handle must belong to an object the copy
    // keeps alive. GetObjectA returns the number of bytes stored; the assertion stops the test
    // before an unfilled structure is compared.
    ASSERT_EQ(GetObjectA(copy.Index.data[0]->Handle, sizeof log, &log), int(sizeof log));
    EXPECT_EQ(log.lopnColor, 0x0000FFu);
    EXPECT_EQ(log.lopnWidth.x, 3);
    EXPECT_EQ(copy.Index.data[0]->Width, 3);
}
#endif

} // namespace
