#include "kelmlib/base/Objarray.h"

#include "kelmlib/base/kl.h"
#include "platform/Collate.h"

namespace {

// An empty text may be held without a buffer (count 0); it is the same text as a buffer holding
// only the terminating zero, so both compare as the empty text.
int CompareTexts(const kl& a, const kl& b)
{
    const char* pa = a.count > 0 && a.data ? a.data : "";
    const char* pb = b.count > 0 && b.data ? b.data : "";
    return platform::CollateCompare(pa, a.count > 0 ? a.count - 1 : 0, pb, b.count > 0 ? b.count - 1 : 0);
}

// Sorts positions 0..n-1 by the texts they designate, ties by position, and hands back the order.
std::vector<unsigned> SortedPositions(int32_t n, bool ascending, const auto& textAt)
{
    std::vector<unsigned> order(size_t(n > 0 ? n : 0));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = unsigned(i);
    if (ascending)
        objarray_impl::SortEntries(order.data(), int32_t(order.size()), [&](unsigned x, unsigned y) {
            int c = CompareTexts(textAt(x), textAt(y));
            return c > 0 || (c == 0 && x > y);
        });
    else
        objarray_impl::SortEntries(order.data(), int32_t(order.size()), [&](unsigned x, unsigned y) {
            int c = CompareTexts(textAt(x), textAt(y));
            return c < 0 || (c == 0 && x > y);
        });
    return order;
}

void SortIndex(const kl* keys, int32_t n, unsigned* index, unsigned base, bool ascending)
{
    if (n < 2)
        return;
    std::vector<unsigned> order =
        SortedPositions(n, ascending, [&](unsigned p) -> const kl& { return keys[index[p] - base]; });
    std::vector<unsigned> old(index, index + n);
    for (int32_t i = 0; i < n; ++i)
        index[i] = old[order[size_t(i)]];
}

void SortTexts(kl* texts, int32_t n, bool ascending)
{
    if (n < 2)
        return;
    std::vector<unsigned> order =
        SortedPositions(n, ascending, [&](unsigned p) -> const kl& { return texts[p]; });
    // New text i = old text order[i], moved along the permutation's cycles.
    std::vector<uint8_t> done(size_t(n), 0);
    for (int32_t i = 0; i < n; ++i) {
        if (done[size_t(i)] || order[size_t(i)] == unsigned(i))
            continue;
        kl held(texts[i]);
        int32_t j = i;
        for (;;) {
            done[size_t(j)] = 1;
            auto k = int32_t(order[size_t(j)]);
            if (k == i) {
                texts[j] = held;
                break;
            }
            texts[j] = texts[k];
            j = k;
        }
    }
}

} // namespace

int ObjArrayCompare(const kl& a, const kl& b)
{
    return CompareTexts(a, b);
}

void QuickSortIndexAsc(const kl* keys, int32_t n, unsigned* index, unsigned base)
{
    SortIndex(keys, n, index, base, true);
}

void QuickSortIndexDesc(const kl* keys, int32_t n, unsigned* index, unsigned base)
{
    SortIndex(keys, n, index, base, false);
}

void QuickSortAsc(kl* texts, int32_t n)
{
    SortTexts(texts, n, true);
}

void QuickSortDesc(kl* texts, int32_t n)
{
    SortTexts(texts, n, false);
}
