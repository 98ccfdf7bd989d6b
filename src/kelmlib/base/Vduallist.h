// vDualList: an owning list that also keeps an array of pointers to its elements in list order, so
// that an element is reached by position in constant time and scans leave the list's cursor alone.
// The owner may hear of every element added (OnAdd) and of every element Clear is about to drop
// (OnDelete).
//
// Only the dual list's own members keep Index in step. After using a member of FOBJLIST (Sort,
// DeleteCurrent, MoveUp ...) the owner calls RebuildIndex.
#pragma once

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Varray.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <memory>

template <class T>
class vDualList : public FOBJLIST<T> {
    using List = FOBJLIST<T>;

public:
    // A bound method: code and the object it is called for. Unassigned while Code is null.
    struct vElementEvent {
        void (*Code)(void* object, T* element) = nullptr;
        void* Object = nullptr;

        bool Assigned() const { return Code != nullptr; }
        void operator()(T* element) const { Code(Object, element); }

        // Method of object, bound: vElementEvent::Bind<&Owner::ElementAdded>(this).
        template <auto Method, class C>
        static vElementEvent Bind(C* object)
        {
            return {[](void* o, T* element) { (static_cast<C*>(o)->*Method)(element); }, object};
        }
    };

    // Plain pointers to the elements in list order; the list owns the elements.
    vArray<T*> Index;
    // Called by Clear for every element, in list order, while all of them still exist.
    vElementEvent OnDelete;
    // Called with every element Add and CopyFrom append.
    vElementEvent OnAdd;

    vDualList() {}
    vDualList(const vDualList&) = delete;
    vDualList& operator=(const vDualList&) = delete;
    // Destroys every element without announcing it.
    ~vDualList() override {}

    // Takes ownership of the element and appends it.
    void Add(T* element);
    // Announces every element to OnDelete, then destroys them all and empties Index. Like FOBJLIST's
    // emptying, it is not the virtual Clear of FOBJECT (which resets only Id and Name).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Woverloaded-virtual"
    void Clear(typename List::EmptyNodes = {});
#pragma GCC diagnostic pop
    // Refills Index from the list; the cursor ends past the tail.
    void RebuildIndex();
    // The first of the Count elements whose name equals name byte for byte, or null.
    T* FindByName(const AnsiString& name);
    // The names of Index's entries with the separator between two of them.
    AnsiString Join(const AnsiString& separator);
    // Makes this list a deep copy of other: every element built anew and assigned from the other's
    // Index entry, for as many entries as the other's Count and Index both have. The two lists share
    // nothing afterwards.
    void CopyFrom(vDualList& other);

private:
    // Makes room for entry n: within the capacity the count grows to n + 1, else the buffer grows by
    // 128 spare entries at once.
    void ExtendIndexTo(int32_t n);
};

template <class T>
void vDualList<T>::ExtendIndexTo(int32_t n)
{
    if (n < Index.count)
        return;
    if (n >= Index.capacity)
        Index.SetSize(n + 128);
    Index.count = n + 1;
}

template <class T>
void vDualList<T>::Add(T* element)
{
    List::Add(element);
    int32_t n = this->Count - 1;
    ExtendIndexTo(n);
    Index.data[n] = this->Tail->Item;
    if (OnAdd.Assigned())
        OnAdd(element);
}

template <class T>
void vDualList<T>::Clear(typename List::EmptyNodes)
{
    if (OnDelete.Assigned()) {
        // A stale index (the owner forgot RebuildIndex) may be shorter than the list; never read
        // past its entries.
        int32_t n = this->Count < Index.count ? this->Count : Index.count;
        for (int32_t i = 0; i < n; ++i)
            OnDelete(Index.data[i]);
    }
    List::Clear();
    Index.SetSize(0);
}

template <class T>
void vDualList<T>::RebuildIndex()
{
    ExtendIndexTo(this->Count - 1);
    this->Current = this->Head;
    int32_t i = 0;
    for (T* element = this->Head ? this->Head->Item : nullptr; element; element = this->GetNext())
        Index.data[i++] = element;
    Index.count = this->Count;
}

template <class T>
T* vDualList<T>::FindByName(const AnsiString& name)
{
    for (int32_t i = 0; i < this->Count && i < Index.count; ++i)
        if (FListItemName(*Index.data[i]) == name)
            return Index.data[i];
    return nullptr;
}

template <class T>
AnsiString vDualList<T>::Join(const AnsiString& separator)
{
    AnsiString result;
    for (int32_t i = 0; i < Index.count; ++i) {
        if (i > 0)
            result += separator;
        result += FListItemName(*Index.data[i]);
    }
    return result;
}

template <class T>
void vDualList<T>::CopyFrom(vDualList& other)
{
    // Emptying first would destroy the source of a copy from itself.
    if (&other == this)
        return;
    Clear();
    // A stale index (the owner forgot RebuildIndex) may be shorter than the list; never read past its
    // entries.
    int32_t n = other.Count < other.Index.count ? other.Count : other.Index.count;
    for (int32_t i = 0; i < n; ++i) {
        auto element = std::make_unique<T>();
        *element = *other.Index.data[i];
        Add(element.get());
        element.release();
    }
    RebuildIndex();
}
