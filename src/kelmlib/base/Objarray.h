// ObjArray: a vArray whose elements can also be seen in other orders through switchable index
// tables, so that sorting and moving the rows of a large sheet only rewrites 4-byte entries. The
// elements stay where they are until the owner makes the order physical with ApplyIndexTable.
//
// An index table is a vArray<unsigned>: entry i is the physical index of the element at logical
// position i. Positions at or past the end of a table map to themselves. The table's sortOrder says
// how it was built: 1 ascending, 2 descending, anything else the identity.
//
// CellObjArray is the ObjArray that forms one row of Array2d; arithmetic elements start as zero.
//
// Elements are ordered by ObjArrayCompare: numbers and other types by their < and > operators, kl
// texts by the user's locale, arrays by their element count, pointers by address. A type with its
// own order overloads ObjArrayCompare beside itself.
#pragma once

#include "kelmlib/base/Varray.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class kl;

// Negative, 0 or positive as a sorts before, level with or after b. Texts compare by the user's
// locale; an empty text is the same text whether it holds a buffer or not.
int ObjArrayCompare(const kl& a, const kl& b);

template <class T>
int ObjArrayCompare(const T& a, const T& b)
{
    if constexpr (std::is_pointer_v<T>) {
        auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
        return x < y ? -1 : x > y ? 1 : 0;
    } else if constexpr (std::is_base_of_v<kl, T>) {
        return ObjArrayCompare(static_cast<const kl&>(a), static_cast<const kl&>(b));
    } else if constexpr (std::is_base_of_v<vObject, T> && requires { a.count; }) {
        // Rows and other nested arrays: the shorter first.
        return a.count < b.count ? -1 : a.count > b.count ? 1 : 0;
    } else {
        return a > b ? 1 : a < b ? -1 : 0;
    }
}

// Sorts the entries of an index array by the texts they designate: entry e designates keys[e - base].
// Texts that compare equal keep their order.
void QuickSortIndexAsc(const kl* keys, int32_t n, unsigned* index, unsigned base);
void QuickSortIndexDesc(const kl* keys, int32_t n, unsigned* index, unsigned base);
// Sorts texts in place; texts that compare equal keep their order.
void QuickSortAsc(kl* texts, int32_t n);
void QuickSortDesc(kl* texts, int32_t n);

namespace objarray_impl {

// Partitions smaller than this are finished by insertion sort.
constexpr int32_t insertionLimit = 11;

// after(x, y): entry x belongs after entry y. Callers break ties between equal values by the
// entries' original places, so the order is total and the result is that of a stable sort.
template <class After>
void InsertionSort(unsigned* e, int32_t n, const After& after)
{
    for (int32_t i = 1; i < n; ++i) {
        unsigned held = e[i];
        int32_t j = i;
        for (; j > 0 && after(e[j - 1], held); --j)
            e[j] = e[j - 1];
        e[j] = held;
    }
}

// The fallback when partitions keep coming out lopsided. The order is total, so it gives the same
// result as the quicksort would.
template <class After>
void HeapSort(unsigned* e, int32_t n, const After& after)
{
    auto sift = [&](int32_t root, int32_t end) {
        unsigned held = e[root];
        for (;;) {
            int32_t child = 2 * root + 1;
            if (child >= end)
                break;
            if (child + 1 < end && after(e[child + 1], e[child]))
                ++child;
            if (!after(e[child], held))
                break;
            e[root] = e[child];
            root = child;
        }
        e[root] = held;
    };
    for (int32_t i = n / 2 - 1; i >= 0; --i)
        sift(i, n);
    for (int32_t end = n - 1; end > 0; --end) {
        std::swap(e[0], e[end]);
        sift(0, end);
    }
}

template <class After>
void SortEntries(unsigned* e, int32_t n, const After& after, int depthLeft)
{
    while (n >= insertionLimit) {
        if (depthLeft-- == 0) {
            HeapSort(e, n, after);
            return;
        }
        // The median of the first, middle and last entries is the pivot. The three are put in order
        // first, so that the smallest, not the largest, lands in the middle when the pivot moves to
        // the front: sorted and reverse-sorted input then split in halves.
        int32_t mid = n / 2, last = n - 1;
        if (after(e[0], e[mid]))
            std::swap(e[0], e[mid]);
        if (after(e[mid], e[last]))
            std::swap(e[mid], e[last]);
        if (after(e[0], e[mid]))
            std::swap(e[0], e[mid]);
        std::swap(e[0], e[mid]);
        unsigned pivot = e[0];
        int32_t lo = 1, hi = n - 1;
        for (;;) {
            while (lo <= hi && !after(e[lo], pivot))
                ++lo;
            while (after(e[hi], pivot))
                --hi;
            if (hi <= lo)
                break;
            std::swap(e[lo], e[hi]);
        }
        std::swap(e[0], e[hi]);
        // Recurse into the smaller side and go on with the larger: the stack stays logarithmic.
        int32_t left = hi, right = n - hi - 1;
        if (left < right) {
            if (left >= 2)
                SortEntries(e, left, after, depthLeft);
            e += hi + 1;
            n = right;
        } else {
            if (right >= 2)
                SortEntries(e + hi + 1, right, after, depthLeft);
            n = left;
        }
    }
    if (n >= 2)
        InsertionSort(e, n, after);
}

template <class After>
void SortEntries(unsigned* e, int32_t n, const After& after)
{
    int depth = 0;
    for (int32_t k = n; k > 1; k /= 2)
        depth += 2;
    SortEntries(e, n, after, depth);
}

} // namespace objarray_impl

template <class T>
class ObjArray : public vArray<T> {
public:
    using IndexTable = vArray<unsigned>;

    // Number of the active index table; -1: none, logical and physical positions coincide.
    int32_t currentTable = -1;
    // Every change notification re-sorts all tables (the last one becomes current).
    bool resortOnChange = false;
    // Set by the change notification when tables exist; cleared when they were all re-sorted.
    bool tablesStale = false;
    // The tables, numbered from 0; null until the first Sort.
    vArray<IndexTable>* indexTables = nullptr;

    ObjArray() { this->flags |= copyElementwise; }
    ObjArray(const ObjArray&) = delete;
    ~ObjArray() override { DeleteIndexTables(); }

    // Elements and clearing value, the two flags and a deep copy of the tables with the current
    // table number. A source without tables leaves this array's tables allocated.
    ObjArray& operator=(const ObjArray& other);

    // The element at a logical position. Without a current table this is operator[] (growth under
    // growOnAccess, else "Index out of range"). A physical index read from the table must name an
    // element ("Index out of range" otherwise); positions past the table's end map to themselves.
    T& ItemAt(int32_t position);
    // The physical index for a logical position of the current table, extending the table with
    // identity entries up to it. Without a current table the position itself.
    unsigned PhysicalIndex(int32_t position);
    // The current table, or null. The owner may rewrite it (e.g. copy another column's order in).
    IndexTable* CurrentTable();
    void DeleteIndexTables();
    // Builds table `number` (creating the tables below it, empty) as the permutation that orders
    // the elements: order 1 ascending, 2 descending, anything else the identity. It becomes current.
    // Equal elements keep their physical order.
    void Sort(int8_t order, int32_t number);
    // Rebuilds every table with its stored order; the last one ends up current.
    void ResortIndexTables();
    // Entries that point past the end after the array shrank are dropped from every table.
    void Changed() override;
    // Moves the elements into the current table's order and drops all tables. Nothing happens
    // without a current table. Every entry is checked first ("Index out of range"; the array is
    // then unchanged).
    void ApplyIndexTable();

private:
    // The element count the tables were last checked against; a smaller count means the array
    // shrank since, through some path that sent no notification (SetSize(0) sends none).
    int32_t tablesCover_ = 0;

    void SyncTables()
    {
        if (indexTables && this->count < tablesCover_)
            DropStaleEntries();
        tablesCover_ = this->count;
    }
    void DropStaleEntries();
    static vArray<IndexTable>* NewTablesArray();
};

// One row of Array2d. For arithmetic element types (bool excepted) zero is the clearing value, so
// new cells start as zero; other types start default-constructed.
template <class T>
class CellObjArray : public ObjArray<T> {
public:
    CellObjArray()
    {
        if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
            this->SetClearingValueCopy(T(0));
            this->flags |= initNewElements;
        }
    }
    CellObjArray(const CellObjArray&) = delete;
    ~CellObjArray() override {}
    CellObjArray& operator=(const CellObjArray& other)
    {
        ObjArray<T>::operator=(other);
        return *this;
    }
};

template <class T>
vArray<vArray<unsigned>>* ObjArray<T>::NewTablesArray()
{
    auto* tables = new vArray<IndexTable>;
    tables->growStep = 1;
    tables->flags |= copyElementwise | growOnAccess | stepFollowsCapacity;
    return tables;
}

template <class T>
ObjArray<T>& ObjArray<T>::operator=(const ObjArray& other)
{
    if (&other == this)
        return *this;
    this->Assign(&other);
    resortOnChange = other.resortOnChange;
    tablesStale = other.tablesStale;
    if (other.indexTables) {
        DeleteIndexTables();
        indexTables = NewTablesArray();
        indexTables->AssignArray(other.indexTables);
        // The source may have shrunk without a look at its tables since.
        DropStaleEntries();
    }
    currentTable = other.currentTable;
    tablesCover_ = this->count;
    return *this;
}

template <class T>
void ObjArray<T>::DeleteIndexTables()
{
    vArray<IndexTable>* tables = indexTables;
    indexTables = nullptr;
    currentTable = -1;
    delete tables;
}

template <class T>
void ObjArray<T>::DropStaleEntries()
{
    if (!indexTables)
        return;
    auto limit = unsigned(this->count);
    for (int32_t t = 0; t < indexTables->count; ++t) {
        IndexTable& table = indexTables->data[t];
        int32_t kept = 0;
        for (int32_t i = 0; i < table.count; ++i)
            if (table.data[i] < limit)
                table.data[kept++] = table.data[i];
        table.count = kept;
    }
}

template <class T>
typename ObjArray<T>::IndexTable* ObjArray<T>::CurrentTable()
{
    SyncTables();
    if (!indexTables || currentTable < 0 || currentTable >= indexTables->count)
        return nullptr;
    return &indexTables->data[currentTable];
}

template <class T>
unsigned ObjArray<T>::PhysicalIndex(int32_t position)
{
    IndexTable* table = CurrentTable();
    if (!table)
        return unsigned(position);
    if (position < 0 || position == vArrayEnd)
        throw "Index out of range";
    if (position >= table->count) {
        int32_t old = table->count;
        table->Reserve(int64_t(position) + 1);
        table->count = position + 1;
        for (int32_t k = old; k <= position; ++k)
            table->data[k] = unsigned(k);
    }
    return table->data[position];
}

template <class T>
T& ObjArray<T>::ItemAt(int32_t position)
{
    IndexTable* table = CurrentTable();
    if (!table)
        return (*this)[position];
    if (position >= 0 && position < table->count) {
        unsigned physical = table->data[position];
        if (physical >= unsigned(this->count))
            throw "Index out of range";
        return this->data[physical];
    }
    unsigned physical = PhysicalIndex(position);
    if (physical >= unsigned(vArrayEnd))
        throw "Index out of range";
    return (*this)[int32_t(physical)];
}

template <class T>
void ObjArray<T>::Sort(int8_t order, int32_t number)
{
    if (number < 0)
        throw "Index out of range";
    if (!indexTables)
        indexTables = NewTablesArray();
    IndexTable& table = (*indexTables)[number];
    currentTable = number;
    int32_t n = this->count;
    table.Resize(n);
    table.flags |= growOnAccess;
    table.sortOrder = order;
    for (int32_t i = 0; i < n; ++i)
        table.data[i] = unsigned(i);
    tablesCover_ = n;
    const T* d = this->data;
    // The table starts as the identity, so an entry is also the element's original place: ties
    // go by it.
    if (order == 1)
        objarray_impl::SortEntries(table.data, n, [d](unsigned x, unsigned y) {
            int c = ObjArrayCompare(d[x], d[y]);
            return c > 0 || (c == 0 && x > y);
        });
    else if (order == 2)
        objarray_impl::SortEntries(table.data, n, [d](unsigned x, unsigned y) {
            int c = ObjArrayCompare(d[x], d[y]);
            return c < 0 || (c == 0 && x > y);
        });
}

template <class T>
void ObjArray<T>::ResortIndexTables()
{
    if (indexTables)
        for (int32_t t = 0; t < indexTables->count; ++t)
            Sort(int8_t(uint8_t(indexTables->data[t].sortOrder)), t);
    tablesStale = false;
}

template <class T>
void ObjArray<T>::Changed()
{
    SyncTables();
    if (indexTables)
        tablesStale = indexTables->count > 0;
    if (resortOnChange)
        ResortIndexTables();
}

template <class T>
void ObjArray<T>::ApplyIndexTable()
{
    if (currentTable == -1)
        return;
    IndexTable* table = CurrentTable();
    if (table) {
        int32_t n = this->count;
        int32_t len = table->count < n ? table->count : n;
        const unsigned* map = table->data;
        for (int32_t i = 0; i < len; ++i)
            if (map[i] >= unsigned(n))
                throw "Index out of range";
        // New element i = old element map[i]; positions past the table keep their element.
        std::vector<uint8_t> seen(size_t(n), 0);
        bool permutation = true;
        for (int32_t i = 0; i < len && permutation; ++i)
            permutation = !seen[map[i]]++;
        for (int32_t i = len; i < n && permutation; ++i)
            permutation = !seen[size_t(i)]++;
        T* d = this->data;
        if (permutation) {
            // Follow the cycles: one temporary element per cycle, each element assigned once.
            std::vector<uint8_t> done(size_t(n), 0);
            for (int32_t i = 0; i < len; ++i) {
                if (done[size_t(i)] || map[i] == unsigned(i))
                    continue;
                T held;
                vElementMover<T>::Move(d[i], held);
                int32_t j = i;
                for (;;) {
                    done[size_t(j)] = 1;
                    auto k = int32_t(map[j]);
                    if (k == i) {
                        vElementMover<T>::Move(held, d[j]);
                        break;
                    }
                    vElementMover<T>::Move(d[k], d[j]);
                    j = k;
                }
            }
        } else {
            // Some element is wanted twice: work from a copy of the old contents.
            std::unique_ptr<T[]> old(new T[size_t(n)]);
            for (int32_t i = 0; i < n; ++i)
                old[size_t(i)] = d[i];
            for (int32_t i = 0; i < len; ++i)
                d[i] = old[map[i]];
        }
    }
    DeleteIndexTables();
}
