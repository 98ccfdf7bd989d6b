// The base library's string, arrays and sorts against the standard library (and memmem, snprintf),
// and the reader of shell drop blocks against a plain split.
#include "Cases.h"
#include "Harness.h"

#include "kelmlib/base/Dropblock.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Objarray.h"
#include "kelmlib/base/Varray.h"
#include "kelmlib/base/kl.h"

#include <malloc.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

// Keeps the compiler from dropping work whose result nothing reads.
volatile int64_t sink;

// Throws out of the measurement function, and nothing here catches it, so a wrong result never
// comes back as a time. The callers read the stopwatch before they call it, which keeps the cost
// of checking out of the figure.
void Check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// A case at two sizes: ours and the anchor at each, the growth of ours from the first to the second.
// The measurement functions take the size.
void SizedPair(const std::string& name, int64_t small, int64_t large,
               const std::function<double(int64_t)>& ours, const std::function<double(int64_t)>& anchor)
{
    // One Series takes both rows, since the growth needs the row of the small size and that of the
    // large one together. Each function builds its own input from n and returns only the seconds
    // it timed itself, so setup may be slow without harm.
    Series series;
    for (int64_t n : {small, large})
        series.Row(name + " " + CountText(n), n, Measure([&] { return ours(n); }),
                   Measure([&] { return anchor(n); }));
}

// --- 4. kl ---

const char* const entry = "key=1;";

// Repeats an 11-character filler until the needle brings the text to at least n characters. With n
// = 100000 and an 11-character needle the loop stops at 99990, and the result has 100001. The
// needle stands only at the end as long as the filler cannot form it.
std::string Haystack(int64_t n, const std::string& needle)
{
    std::string text;
    while (int64_t(text.size()) + int64_t(needle.size()) < n)
        text += "name=value;";
    return text + needle;
}

void Texts()
{
    PrintHeader("4. kl against std::string, snprintf and memmem (growth ~10 is linear)");
    const int64_t small = Scaled(100000), large = Scaled(1000000);
    SizedPair(
        "appends of \"key=1;\" x", small, large,
        [](int64_t n) {
            kl s;
            Stopwatch w;
            for (int64_t i = 0; i < n; ++i)
                s += entry;
            double t = w.Seconds();
            // Each append adds six characters, and count is one more than the text's length:
            // 600001 after 100000 appends.
            Check(s.count == n * 6 + 1, "wrong length");
            return t;
        },
        [](int64_t n) {
            std::string s;
            Stopwatch w;
            for (int64_t i = 0; i < n; ++i)
                s += entry;
            sink = int64_t(s.size());
            return w.Seconds();
        });
    SizedPair(
        "Printf(\"%s=%d;\") calls x", small, large,
        [](int64_t n) {
            kl s;
            Stopwatch w;
            for (int64_t i = 0; i < n; ++i)
                s.Printf("%s=%d;", "key", int(i));
            sink = s.count;
            return w.Seconds();
        },
        [](int64_t n) {
            std::string s;
            Stopwatch w;
            for (int64_t i = 0; i < n; ++i) {
                // The first call only measures: with a null buffer and size 0, snprintf returns
                // the length without the terminator, 6 for "key=0;". The second call is given one
                // more, so that its terminator lands on the one the string already keeps after its
                // last character.
                int length = std::snprintf(nullptr, 0, "%s=%d;", "key", int(i));
                s.resize(size_t(length));
                std::snprintf(s.data(), size_t(length) + 1, "%s=%d;", "key", int(i));
            }
            sink = int64_t(s.size());
            return w.Seconds();
        });
    SizedPair(
        "Printf(\"%s%d%s\") of one text, chars", small, large,
        [](int64_t n) {
            std::string half(size_t(n / 2), 'a');
            kl s;
            Stopwatch w;
            s.Printf("%s%d%s", half.c_str(), 7, half.c_str());
            double t = w.Seconds();
            // Two halves of n / 2 and the digit 7 make n + 1 characters for an even n and exactly
            // n for an odd one, so the bound holds for both.
            Check(s.count >= n, "wrong length");
            return t;
        },
        [](int64_t n) {
            std::string half(size_t(n / 2), 'a');
            std::string s;
            Stopwatch w;
            int length = std::snprintf(nullptr, 0, "%s%d%s", half.c_str(), 7, half.c_str());
            s.resize(size_t(length));
            std::snprintf(s.data(), size_t(length) + 1, "%s%d%s", half.c_str(), 7, half.c_str());
            sink = int64_t(s.size());
            return w.Seconds();
        });
    // Differs from the filler "name=value;" only in its tenth character, so each repetition of the
    // filler matches nine characters before it fails. That makes the search work all along the
    // text and rules out an early hit.
    const std::string needle = "name=valuf;";
    SizedPair(
        "Find a substring at the end of chars", small, large,
        [&](int64_t n) {
            kl text(Haystack(n, needle).c_str());
            Stopwatch w;
            const char* at = text.Find(needle.c_str(), 0);
            double t = w.Seconds();
            // Comparing through to the terminator proves that the match is the one at the very
            // end, not just some match.
            Check(at && std::strcmp(at, needle.c_str()) == 0, "not found");
            return t;
        },
        [&](int64_t n) {
            std::string text = Haystack(n, needle);
            Stopwatch w;
            const void* at = memmem(text.data(), text.size(), needle.data(), needle.size());
            double t = w.Seconds();
            Check(at != nullptr, "not found");
            return t;
        });
}

// --- 5. Array growth ---

// Case 5 times the arrays' own work, not the system's: the memory they grow into is mapped and touched
// beforehand and stays with the process. The C library is told to take large blocks from its heap
// instead of mapping each one, and to give nothing back on free; then a block four times the final
// array's size is touched and freed, which covers every buffer the growth holds at once (the old one
// while the new one is filled). Without this, most of the 16M rows was page faults of fresh memory.
void MapAhead(int64_t n)
{
#ifdef M_MMAP_MAX
    // These settings hold for the whole process and nothing here takes them back, so the sorts and
    // drop blocks that run after case 5 allocate under them too.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
#endif
    const size_t bytes = size_t(n) * sizeof(int32_t) * 4;
    char* block = static_cast<char*>(std::malloc(bytes));
    Check(block != nullptr, "no memory to map ahead");
    // Written through a volatile pointer, because the compiler could otherwise drop stores to a
    // block that is freed without being read.
    volatile char* touch = block;
    // One write in every 4096 bytes is enough to touch each page. For 16000000 elements the block
    // has 256000000 bytes, which takes 62500 writes.
    for (size_t i = 0; i < bytes; i += 4096)
        touch[i] = 1;
    std::free(block);
}

template <class Array>
double AddAll(int64_t n)
{
    // Has to come before the array and the stopwatch: the block must be free again when the array
    // starts to grow, and touching it must not be timed.
    MapAhead(n);
    Array a;
    Stopwatch w;
    for (int32_t i = 0; i < int32_t(n); ++i)
        a.Add(i);
    double t = w.Seconds();
    // The count is compared first, so the last element is read only when the array really holds n
    // of them. n must be at least 1.
    Check(a.count == n && a.data[n - 1] == int32_t(n - 1), "wrong array");
    return t;
}

double PushAll(int64_t n)
{
    MapAhead(n);
    std::vector<int32_t> v;
    Stopwatch w;
    for (int32_t i = 0; i < int32_t(n); ++i)
        v.push_back(i);
    sink = int64_t(v.size());
    return w.Seconds();
}

void Arrays()
{
    PrintHeader(
        "5. Array growth: Add of int32 against std::vector::push_back, into memory mapped beforehand");
    const int64_t small = Scaled(1600000), large = Scaled(16000000);
    SizedPair("vSimpleArray<int32_t>::Add x", small, large, AddAll<vSimpleArray<int32_t>>, PushAll);
    SizedPair("vArray<int32_t>::Add x", small, large, AddAll<vArray<int32_t>>, PushAll);
}

// --- 6. Sorts ---

// Keys with duplicates (so that stability matters), the same for every run.
std::vector<int32_t> Keys(int64_t n)
{
    std::mt19937 random(12345);
    // n keys are drawn from only n / 2 + 1 values: 10000 keys from 5001, so a value comes up about
    // twice on average.
    std::uniform_int_distribution<int32_t> pick(0, int32_t(n / 2));
    std::vector<int32_t> keys(static_cast<size_t>(n));
    for (int32_t& k : keys)
        k = pick(random);
    return keys;
}

// The numbers are not padded, so text order differs from number order ("file 10.txt" sorts before
// "file 9.txt"), and every comparison first passes the common "file ".
std::vector<std::string> Names(int64_t n)
{
    std::vector<std::string> names;
    for (int32_t k : Keys(n))
        names.push_back("file " + std::to_string(k) + ".txt");
    return names;
}

double SortList(int64_t n)
{
    FOBJLIST<kl::FReplaceStruct> list;
    for (int32_t k : Keys(n))
        list.Add(new kl::FReplaceStruct{k, nullptr, nullptr});
    Stopwatch w;
    list.Sort();
    double t = w.Seconds();
    // Looks at the two ends only, a cheap sign that the sort ran rather than proof of the whole
    // order. Equal ends are allowed because keys repeat.
    Check(list.Head->Item->position <= list.Tail->Item->position, "not sorted");
    return t;
}

double StableSortStructs(int64_t n)
{
    std::vector<kl::FReplaceStruct> v;
    for (int32_t k : Keys(n))
        v.push_back({k, nullptr, nullptr});
    Stopwatch w;
    std::stable_sort(v.begin(), v.end());
    sink = v.front().position;
    return w.Seconds();
}

double SortObjArray(int64_t n)
{
    ObjArray<int32_t> a;
    for (int32_t k : Keys(n))
        a.Add(k);
    Stopwatch w;
    a.Sort(1, 0);
    double t = w.Seconds();
    Check(a.ItemAt(0) <= a.ItemAt(int32_t(n - 1)), "not sorted");
    return t;
}

double StableSortInts(int64_t n)
{
    std::vector<int32_t> v = Keys(n);
    Stopwatch w;
    std::stable_sort(v.begin(), v.end());
    sink = v.front();
    return w.Seconds();
}

double SortTexts(int64_t n)
{
    std::vector<kl> texts;
    for (const std::string& s : Names(n))
        texts.emplace_back(s.c_str());
    Stopwatch w;
    QuickSortAsc(texts.data(), int32_t(n));
    double t = w.Seconds();
    // Uses the library's own comparison, where a result of 0 or less means that the first text
    // does not belong after the last.
    Check(ObjArrayCompare(texts.front(), texts.back()) <= 0, "not sorted");
    return t;
}

double StableSortStrings(int64_t n)
{
    std::vector<std::string> v = Names(n);
    Stopwatch w;
    std::stable_sort(v.begin(), v.end());
    sink = int64_t(v.front().size());
    return w.Seconds();
}

void Sorts()
{
    // Ten times the elements, each with log(100000) / log(10000) = 5 / 4 of the comparisons, gives
    // 10 * 1.25 = 12.5.
    PrintHeader("6. Sorts against std::stable_sort (growth for n log n: ~12.5)");
    const int64_t small = Scaled(10000), large = Scaled(100000);
    SizedPair("FOBJLIST<FReplaceStruct>::Sort x", small, large, SortList, StableSortStructs);
    SizedPair("ObjArray<int32_t>::Sort x", small, large, SortObjArray, StableSortInts);
    SizedPair("QuickSortAsc(kl texts) x", small, large, SortTexts, StableSortStrings);
}

// --- 8. shell drop blocks ---

// A wide CF_HDROP block of n names of 40 characters each.
std::vector<uint8_t> DropBlockOf(int64_t n)
{
    vDropBlock drop;
    drop.names.assign(size_t(n), u"C:\\Users\\someone\\Documents\\file-0000.txt");
    return WriteDropBlock(drop);
}

void DropBlocks()
{
    PrintHeader(
        "8. Shell drop block: ReadDropBlock against a plain split of the names (growth ~10 is linear)");
    SizedPair(
        "names read, x", Scaled(10000), Scaled(100000),
        [](int64_t n) {
            const std::vector<uint8_t> block = DropBlockOf(n);
            vDropBlock drop;
            Stopwatch w;
            const bool whole = ReadDropBlock(block.data(), block.size(), drop);
            double t = w.Seconds();
            // The reader must both report success and deliver all n names, so a block read only in
            // part cannot pass as a fast one.
            Check(whole && int64_t(drop.names.size()) == n, "wrong names");
            return t;
        },
        [](int64_t n) {
            const std::vector<uint8_t> block = DropBlockOf(n);
            Stopwatch w;
            // The anchor skips the first 20 bytes and takes the rest as two-byte characters. They
            // are copied into a string of char16_t because the block is an array of bytes.
            std::u16string all((block.size() - 20) / 2, u'\0');
            std::memcpy(all.data(), block.data() + 20, all.size() * sizeof(char16_t));
            std::vector<std::u16string> names;
            // Each name ends at a null: the first runs from 0 to 40, and the next starts at 41. An
            // empty name (end equal to at) ends the list, and so does a missing null.
            for (size_t at = 0, end; (end = all.find(u'\0', at)) != std::u16string::npos && end > at;
                 at = end + 1)
                names.push_back(all.substr(at, end - at));
            sink = int64_t(names.size());
            return w.Seconds();
        });
}

} // namespace

// The numbers are those printed in the headers. Case 5 changes the allocator's settings for the
// process, so the order matters: moving it would change the conditions under which the other cases
// are timed.
void RunBaseCases()
{
    if (CaseSelected(4))
        Texts();
    if (CaseSelected(5))
        Arrays();
    if (CaseSelected(6))
        Sorts();
    if (CaseSelected(8))
        DropBlocks();
}

} // namespace bench
