// FOBJLIST: the library's doubly linked list of owned objects. Every element sits in a node that
// owns it, so emptying or destroying the list destroys the elements.
//
// The list keeps one iteration cursor (Current) and remembers the last position reached by index
// (CachedIndex, CachedNode), so that walking it by increasing or decreasing index costs one step per
// call. The cursor is shared by everyone who iterates the list: a search or an Add in the middle of
// someone's iteration moves it.
//
// Threads: the list has no lock. Every store into Current is one interlocked exchange (a full
// barrier) and nothing more; a list shared between threads must be guarded by its owner.
//
// Element requirements, only where the member is used: the name searches read FListItemName(element)
// (the element's Name unless its type provides an overload), FindByNameOrId reads Id, Sort compares
// with operator<.
#pragma once

#include "kelmlib/base/Fobject.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/SysUtils.h"
#include "classlib/core/WideString.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

class kl;

// Where the nodes of a list of T are made and given back: the heap. An element type whose holder
// keeps the nodes in memory of its own specializes this, so that a node deleted by the list, however
// it was made, goes back where it came from.
template <class T>
struct FListNodeMemory {
    static void* Allocate(size_t size) { return ::operator new(size); }
    static void Free(void* node, size_t) noexcept { ::operator delete(node); }
};

// One node. A node that owns its element destroys it with itself.
template <class T>
struct FLISTOBJECT {
    uint8_t Owns = 0;
    T* Item = nullptr;
    FLISTOBJECT* Next = nullptr;
    FLISTOBJECT* Prev = nullptr;

    FLISTOBJECT() = default;
    FLISTOBJECT(const FLISTOBJECT&) = delete;
    FLISTOBJECT& operator=(const FLISTOBJECT&) = delete;
    static void* operator new(size_t size) { return FListNodeMemory<T>::Allocate(size); }
    static void operator delete(void* node, size_t size) noexcept { FListNodeMemory<T>::Free(node, size); }
    ~FLISTOBJECT()
    {
        T* item = Item;
        Item = nullptr;
        if (Owns && item)
            delete item;
    }
};

// A pointer whose every store is an interlocked exchange and whose reads are plain loads.
template <class N>
class vExchangedPointer {
public:
    vExchangedPointer() = default;
    vExchangedPointer(const vExchangedPointer&) = delete;
    vExchangedPointer& operator=(const vExchangedPointer&) = delete;

    vExchangedPointer& operator=(N* p)
    {
        p_.exchange(p);
        return *this;
    }
    operator N*() const { return p_.load(std::memory_order_relaxed); }
    N* operator->() const { return p_.load(std::memory_order_relaxed); }

private:
    // A lock behind the atomic would make the exchange something other than one interlocked store.
    static_assert(std::atomic<N*>::is_always_lock_free);
    std::atomic<N*> p_{nullptr};
};

// The name the list searches compare. A type that keeps its name in another field overloads this.
template <class T>
const AnsiString& FListItemName(const T& item)
{
    return item.Name;
}

template <class T>
class FOBJLIST : public FOBJECT {
public:
    using Node = FLISTOBJECT<T>;
    // CachedIndex when no position is cached.
    static constexpr int32_t NoCachedIndex = -2147483647;

    vExchangedPointer<Node> Current;
    int32_t Count = 0;
    int32_t CachedIndex = NoCachedIndex;
    Node* CachedNode = nullptr;
    Node* Head = nullptr;
    Node* Tail = nullptr;
    // Counts the changes of the chain: nodes linked, unlinked or reordered. What keeps its own record
    // of the nodes (an index by name, say) knows from it whether that record still holds.
    uint64_t Changes = 0;

    FOBJLIST() {}
    FOBJLIST(const FOBJLIST&) = delete;
    FOBJLIST& operator=(const FOBJLIST&) = delete;
    ~FOBJLIST() override { Clear(); }

    // The list's own emptying: destroys every node with its element. It is deliberately not the
    // virtual Clear of FOBJECT (hence the unused tag parameter): reached through a FOBJECT, Clear
    // resets only the list's Id and Name and leaves the nodes alone.
    struct EmptyNodes {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    void Clear(EmptyNodes = {});
#pragma GCC diagnostic pop

    // The element at the index, null outside 0 .. Count - 1. Moves the cursor and the cache to it,
    // except when the index is the cached one: then the cursor stays where iteration left it.
    T* GetAt(int32_t index);
    T* GetFirst();
    // Null with no current node; null (and no current node) after the tail.
    T* GetNext()
    {
        return Step(&Node::Next);
    }
    T* GetPrev()
    {
        return Step(&Node::Prev);
    }

    // Takes ownership of item and links it after the anchor (after the tail when the anchor is null).
    void Add(T* item, Node* anchor = nullptr);
    // Takes ownership of item and links it after the element at index, and gives its node. The
    // position reached by index becomes the new element's (index + 1), so that walking on from there
    // costs one step. An index naming no element links nothing, takes nothing and gives null.
    Node* AddAfter(T* item, int32_t index);
    // Owning nodes made elsewhere (in memory that FListNodeMemory<T> gives back), chained in order
    // before they go into a list all at once; the nodes no list took are deleted with the chain.
    class NodeChain {
    public:
        NodeChain() = default;
        NodeChain(const NodeChain&) = delete;
        NodeChain& operator=(const NodeChain&) = delete;
        ~NodeChain()
        {
            for (Node* n = first_; n;) {
                Node* next = n->Next;
                delete n;
                n = next;
            }
        }
        void Append(Node* node)
        {
            node->Next = nullptr;
            node->Prev = last_;
            (last_ ? last_->Next : first_) = node;
            last_ = node;
            ++count_;
        }
        int32_t Count() const { return count_; }

    private:
        friend class FOBJLIST;
        Node* first_ = nullptr;
        Node* last_ = nullptr;
        int32_t count_ = 0;
    };
    // Links the chain's nodes after the tail, as so many calls of Add would (the cursor ends on the
    // last), and empties the chain. The list owns them from then on and deletes them as any other.
    void AppendNodes(NodeChain& chain)
    {
        if (!chain.first_)
            return;
        LinkAfter(nullptr, chain.first_, chain.last_, chain.count_);
        Current = chain.last_;
        chain.first_ = chain.last_ = nullptr;
        chain.count_ = 0;
    }
    // A copy of the text appended after the tail (lists of kl, AnsiString and WideString).
    void Add(const T& value) requires(std::is_same_v<T, kl> || std::is_same_v<T, AnsiString> ||
                                      std::is_same_v<T, WideString>);
    // Copies of all the source's texts right after the anchor, in the source's order; the cursor
    // ends on the first copy. A null anchor appends after the tail.
    template <class U = T>
    requires std::is_same_v<U, kl> FOBJLIST& InsertListAfter(Node* anchor, FOBJLIST<U>& source);

    // Removes the node under the cursor; the cursor goes to its predecessor.
    void DeleteCurrent();
    // Removes the nodes first..last (clamped to the list); the cursor goes to the node before them.
    void DeleteRange(int32_t first, int32_t last);
    void MoveUp(Node* node);
    void MoveDown(Node* node);
    // Ascending, stable.
    void Sort();

    // The first element from the head whose name equals name byte for byte; on a miss the cursor
    // stays where it was. The cache is never touched.
    T* FindByName(const AnsiString& name);
    T* FindByName(const char* name)
    {
        return FindByName(AnsiString(name));
    }
    template <class K>
    requires std::is_same_v<K, kl> T* FindByName(const K& name)
    {
        return FindByName(name.ToAnsiString());
    }
    // From start along Next; touches neither the cursor nor the cache.
    Node* FindByNameFrom(Node* start, const AnsiString& name);
    // By name, or by Id when the name is empty; from start (or the head) along Next, or Prev when
    // backward. A hit becomes the cursor.
    T* FindByNameOrId(const AnsiString& name, int32_t id, bool backward, Node* start = nullptr);

    // The elements' texts (a kl's text, otherwise the name) with the separator between them.
    AnsiString Join(const AnsiString& separator);

protected:
    // Links the chain first..last of n new nodes after the anchor (after the tail when it is null)
    // and puts the cursor on its first node. A list that makes its nodes elsewhere links them here;
    // the list deletes them as any other.
    void LinkAfter(Node* anchor, Node* first, Node* last, int32_t n);

private:
    T* GoTo(Node* node, int32_t index)
    {
        Current = node;
        CachedNode = node;
        CachedIndex = index;
        return node ? node->Item : nullptr;
    }
    void ResetCache()
    {
        CachedIndex = NoCachedIndex;
        CachedNode = nullptr;
    }
    T* Step(Node* Node::*link)
    {
        Node* c = Current;
        if (!c)
            return nullptr;
        c = c->*link;
        Current = c;
        return c ? c->Item : nullptr;
    }
    // Exchanges node with its predecessor, which must exist.
    void SwapWithPrev(Node* node);
    bool NameIs(const Node* node, const AnsiString& name) const
    {
        return FListItemName(*node->Item) == name;
    }
};

template <class T>
void FOBJLIST<T>::Clear(EmptyNodes)
{
    Node* n = Head;
    Head = Tail = nullptr;
    Current = nullptr;
    Count = 0;
    ++Changes;
    ResetCache();
    while (n) {
        Node* next = n->Next;
        delete n;
        n = next;
    }
}

template <class T>
T* FOBJLIST<T>::GetAt(int32_t index)
{
    if (index == 0 && Head)
        return GoTo(Head, 0);
    if (index == Count - 1 && Tail)
        return GoTo(Tail, Count - 1);
    if (index < 0 || index >= Count)
        return nullptr;
    if (index == CachedIndex)
        return CachedNode->Item;

    Node* n = CachedNode;
    int32_t at = CachedIndex;
    // From the head when nothing is cached, or when the head is no farther than the cache.
    if (at < 0 || (index < at && index <= at - index)) {
        n = Head;
        at = 0;
    }
    for (; at < index; ++at)
        n = n->Next;
    for (; at > index; --at)
        n = n->Prev;
    return GoTo(n, index);
}

template <class T>
T* FOBJLIST<T>::GetFirst()
{
    Current = Head;
    return Head ? Head->Item : nullptr;
}

template <class T>
void FOBJLIST<T>::Add(T* item, Node* anchor)
{
    Node* node = new Node;
    node->Owns = 1;
    node->Item = item;
    LinkAfter(anchor, node, node, 1);
}

template <class T>
typename FOBJLIST<T>::Node* FOBJLIST<T>::AddAfter(T* item, int32_t index)
{
    if (index < 0 || index >= Count)
        return nullptr;
    GetAt(index);
    Node* anchor = CachedNode;
    Add(item, anchor);
    CachedNode = anchor->Next;
    CachedIndex = index + 1;
    return anchor->Next;
}

template <class T>
void FOBJLIST<T>::LinkAfter(Node* anchor, Node* first, Node* last, int32_t n)
{
    if (!anchor)
        anchor = Tail;
    if (anchor) {
        last->Next = anchor->Next;
        if (last->Next)
            last->Next->Prev = last;
        else
            Tail = last;
        anchor->Next = first;
        first->Prev = anchor;
    } else {
        Head = first;
        Tail = last;
    }
    Current = first;
    Count += n;
    ++Changes;
    ResetCache();
}

template <class T>
void FOBJLIST<T>::Add(const T& value) requires(std::is_same_v<T, kl> || std::is_same_v<T, AnsiString> ||
                                               std::is_same_v<T, WideString>)
{
    // Built empty, then assigned: a kl keeps its default grow step and flags.
    auto copy = std::make_unique<T>();
    *copy = value;
    Add(copy.get());
    copy.release();
}

template <class T>
template <class U>
requires std::is_same_v<U, kl> FOBJLIST<T>
&FOBJLIST<T>::InsertListAfter(Node* anchor, FOBJLIST<U>& source)
{
    int32_t n = source.Count;
    if (n <= 0)
        return *this;
    // Every copy is made before anything is linked, so that a list inserted into itself is read
    // unchanged and a failed allocation leaves this list as it was.
    Node* first = nullptr;
    Node* last = nullptr;
    try {
        for (int32_t i = n - 1; i >= 0; --i) {
            U* from = source.GetAt(i);
            Node* node = new Node;
            node->Owns = 1;
            node->Next = first;
            if (first)
                first->Prev = node;
            else
                last = node;
            first = node;
            node->Item = new U();
            *node->Item = *from;
        }
    } catch (...) {
        while (first) {
            Node* next = first->Next;
            delete first;
            first = next;
        }
        throw;
    }
    LinkAfter(anchor, first, last, n);
    return *this;
}

template <class T>
void FOBJLIST<T>::DeleteCurrent()
{
    Node* n = Current;
    if (!n)
        return;
    Node* p = n->Prev;
    if (!p) {
        Head = n->Next;
        if (Head)
            Head->Prev = nullptr;
    } else {
        if (n == Tail)
            Tail = p;
        p->Next = n->Next;
        if (n->Next)
            n->Next->Prev = p;
    }
    if (!Head)
        Tail = nullptr;
    Current = p;
    --Count;
    ++Changes;
    ResetCache();
    delete n;
}

template <class T>
void FOBJLIST<T>::DeleteRange(int32_t first, int32_t last)
{
    if (first < 0)
        first = 0;
    if (first > last || first >= Count)
        return;
    GetAt(first);
    Node* n = CachedNode;
    Node* p = n->Prev;
    int32_t removed = 0;
    for (int32_t i = first; n && i <= last; ++i) {
        Node* next = n->Next;
        delete n;
        n = next;
        ++removed;
    }
    if (p)
        p->Next = n;
    else
        Head = n;
    if (n)
        n->Prev = p;
    else
        Tail = p;
    // The cursor may have been inside the range (GetAt of the cached index does not move it).
    Current = p;
    Count -= removed;
    ++Changes;
    ResetCache();
}

template <class T>
void FOBJLIST<T>::SwapWithPrev(Node* node)
{
    Node* p = node->Prev;
    Node* x = node->Next;
    ++Changes;
    if (x)
        x->Prev = p;
    if (p == Head) {
        node->Prev = nullptr;
        Head = node;
    } else {
        node->Prev = p->Prev;
        p->Prev->Next = node;
    }
    node->Next = p;
    p->Prev = node;
    p->Next = x;
    if (!x)
        Tail = p;
}

template <class T>
void FOBJLIST<T>::MoveUp(Node* node)
{
    if (!node)
        return;
    if (node->Prev)
        SwapWithPrev(node);
    ResetCache();
}

template <class T>
void FOBJLIST<T>::MoveDown(Node* node)
{
    if (!node)
        return;
    // Moving a node down is moving its successor up.
    if (node->Next)
        SwapWithPrev(node->Next);
    ResetCache();
}

template <class T>
void FOBJLIST<T>::Sort()
{
    if (Count < 2)
        return;
    // The nodes are ordered beside the list and linked again in their new order: a failed allocation
    // leaves the list as it was.
    std::vector<Node*> nodes;
    nodes.reserve(size_t(Count));
    for (Node* n = Head; n; n = n->Next)
        nodes.push_back(n);
    // Only a strictly smaller element goes before another: equal elements keep their order.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const Node* a, const Node* b) { return *a->Item < *b->Item; });
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i]->Prev = i > 0 ? nodes[i - 1] : nullptr;
        nodes[i]->Next = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
    }
    Head = nodes.front();
    Tail = nodes.back();
    ++Changes;
    Current = Tail;
    ResetCache();
}

template <class T>
T* FOBJLIST<T>::FindByName(const AnsiString& name)
{
    for (Node* n = Head; n; n = n->Next)
        if (NameIs(n, name)) {
            Current = n;
            return n->Item;
        }
    return nullptr;
}

template <class T>
FLISTOBJECT<T>* FOBJLIST<T>::FindByNameFrom(Node* start, const AnsiString& name)
{
    for (Node* n = start; n; n = n->Next)
        if (NameIs(n, name))
            return n;
    return nullptr;
}

template <class T>
T* FOBJLIST<T>::FindByNameOrId(const AnsiString& name, int32_t id, bool backward, Node* start)
{
    bool byId = name.IsEmpty();
    for (Node* n = start ? start : Head; n; n = backward ? n->Prev : n->Next)
        if (byId ? n->Item->Id == id : NameIs(n, name)) {
            Current = n;
            return n->Item;
        }
    return nullptr;
}

template <class T>
AnsiString FOBJLIST<T>::Join(const AnsiString& separator)
{
    Node* old = Current;
    AnsiString result;
    for (T* item = GetFirst(); item; item = GetNext()) {
        if (Current != Head)
            result += separator;
        if constexpr (std::is_same_v<T, kl>)
            result += item->ToAnsiString();
        else
            result += FListItemName(*item);
    }
    Current = old;
    return result;
}

// The first name Format(format, i), i = 1, 2, ..., that no element of the list has; empty when there is
// none. The probes move the list's cursor as FindByName does. A broken format raises Format's error.
template <class T>
AnsiString GetUniqueNameInList(const AnsiString& format, FOBJLIST<T>& list)
{
    // A list of Count elements holds at most Count names, so among Count + 1 different candidates one
    // is free; when that many are all taken the format does not number its names and never will.
    int64_t probes = int64_t(list.Count) + 1;
    for (int32_t i = 1; i < 0x7FFFFFFF && i <= probes; ++i) {
        AnsiString candidate = Format(format, i);
        if (!list.FindByName(candidate))
            return candidate;
    }
    return AnsiString();
}

// Appends the pieces of text, split at separator, to the list (which is not emptied first). Every
// piece is appended, the empty ones too; an empty text appends nothing.
inline void SplitWide(const WideString& text, FOBJLIST<WideString>& list, char16_t separator)
{
    const std::u16string& s = text.str();
    if (s.empty())
        return;
    size_t start = 0;
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == 0 || s[i] == separator) {
            list.Add(WideString(s.substr(start, i - start)));
            start = i + 1;
        }
}
