#include "kelmlib/base/Objequ.h"

#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vparse.h"
#include "kelmlib/base/Vuseful.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// A key with an optional default, "key" or "key,default": the non-empty pieces at the commas (quotes are
// ordinary characters here). Pieces after the second are of no use to anyone and are ignored.
struct KeyDef {
    int32_t n = 0;
    AnsiString key;
    AnsiString fallback;

    explicit KeyDef(const AnsiString& keyDef)
    {
        const std::string& s = keyDef.str();
        size_t start = 0;
        while (start <= s.size() && n < 2) {
            size_t end = s.find(',', start);
            if (end == std::string::npos)
                end = s.size();
            if (end > start) {
                AnsiString piece(s.substr(start, end - start));
                (n == 0 ? key : fallback) = piece;
                ++n;
            }
            start = end + 1;
        }
    }
};

// Truncated toward zero to 64 bits, of which the low 32 bits are kept. What no 64-bit integer holds
// (also infinities and NaN) becomes the processor's "integer indefinite", whose low half is 0.
int32_t ToInt32(long double value)
{
    if (!(std::fabs(value) < 9223372036854775808.0L))
        return 0;
    return int32_t(uint32_t(uint64_t(int64_t(value))));
}

bool IsTrue(const AnsiString& text)
{
    return text == "true" || text == "True";
}

bool IsTrueDefault(const AnsiString& text)
{
    return IsTrue(text) || text == "1";
}

int32_t ColorOf(const AnsiString& text)
{
    if (text.IsEmpty())
        return 0xFF;
    if (text.str().find("0x") != std::string::npos)
        return ToInt32(atoN(text));
    return int32_t(GetNamedColor(text));
}

bool IsScanSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The number a "%x" conversion reads from s[from, to): blanks, a sign, hexadecimal digits; 0 when
// there is no digit.
int32_t ScanHex(const std::string& s, size_t from, size_t to)
{
    size_t i = from;
    while (i < to && IsScanSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < to && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    uint32_t value = 0;
    for (; i < to && HexDigitValue(s[i]) >= 0; ++i)
        value = value * 16 + uint32_t(HexDigitValue(s[i]));
    return int32_t(negative ? 0u - value : value);
}

// Every \x with the two characters after it (fewer at the end) becomes the byte they give, in one
// pass: what an escape produces is never read as part of another escape.
std::string DecodeEscapes(const std::string& s)
{
    if (s.find("\\x") == std::string::npos)
        return s;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'x') {
            size_t end = std::min(i + 4, s.size());
            out += char(ScanHex(s, i + 2, end) & 0xFF);
            i = end;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// The text between the first and the last quote character (of either kind), from the given first
// quote on; empty when there is no second quote.
std::string BetweenQuotes(const std::string& s, size_t first)
{
    size_t last = s.find_last_of("\"'");
    if (last == first)
        return std::string();
    return s.substr(first + 1, last - first - 1);
}

// What GetValue gives for a stored value: unquoted, escapes decoded, cut at a decoded zero.
std::string ValueAsRead(std::string v)
{
    if (!v.empty() && IsQuote(v[0]))
        v = BetweenQuotes(v, 0);
    v = DecodeEscapes(v);
    return std::string(v.c_str());
}

// Whether a name or a value written into name=value; of a settings text, which is prepared and loses
// its blanks before it is read, reads back as it stands: nothing outside quotes that preparation
// blanks or drops (line ends, blanks, comment starts, a zero byte), that ends a statement or a block,
// or that splits an entry ("="), and the quote flag off at the end, as it was at the start.
bool ReadsBackUnchanged(const std::string& s)
{
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == 0)
            return false;
        if (IsQuote(c)) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        switch (c) {
        case ' ':
        case '\r':
        case '\n':
        case ';':
        case '{':
        case '}':
        case '=':
            return false;
        case '/':
            if (i + 1 < s.size() && (s[i + 1] == '/' || s[i + 1] == '*'))
                return false;
            break;
        default:
            break;
        }
    }
    return !quoted;
}

// The value quoted, with every byte that a reader could take for something else written as \xHH.
std::string QuotedEscaped(const std::string& value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "'";
    for (char c : value) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || std::strchr("'\"\\;={}/", c)) {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        } else {
            out += c;
        }
    }
    out += "'";
    return out;
}

} // namespace

// Memory that ASan reports when touched: a deleted entry or node in a chunk is caught as one on the
// heap would be.
#if defined(__SANITIZE_ADDRESS__)
#define QLVN_STORE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QLVN_STORE_ASAN 1
#endif
#endif
#ifdef QLVN_STORE_ASAN
#include <sanitizer/asan_interface.h>
#define QLVN_STORE_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define QLVN_STORE_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define QLVN_STORE_POISON(at, bytes) ((void)(at), (void)(bytes))
#define QLVN_STORE_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

// A chunk's count is its objects not yet deleted, plus Open while the store still takes from it. The
// store does not count what it takes (no atomic operation per object): it adds that count and takes
// Open away when it moves past the chunk. Whoever brings the count to 0 frees the chunk.
struct vEntryStore::Chunk {
    static constexpr int64_t Open = int64_t(1) << 62;
    std::atomic<int64_t> live{Open};
    size_t bytes = 0; // the whole chunk, this header included
};

// Where a chunk's objects begin.
const size_t vEntryStore::ChunkHeader = sizeof(vEntryStore::Chunk);

namespace {

// Each object is preceded by the word naming its chunk; both keep a pointer's alignment.
constexpr size_t HeaderBytes = sizeof(void*);
// The bounds of a chunk's size; a store's first chunk is the smallest when nothing was expected. A
// chunk smaller than the smallest is no cheaper to make: the heap is slower with many of them.
constexpr size_t SmallestChunkBytes = 512;
constexpr size_t LargestChunkBytes = 32 * 1024;
// The index's first table, and the most entries a reservation makes room for at once.
constexpr size_t MinIndexSize = 16;
// A list shorter than this is searched from its head and keeps no index.
constexpr int32_t IndexedFrom = 9;
constexpr size_t MaxReservedEntries = 1024;

size_t SlotBytes(size_t size)
{
    return HeaderBytes + (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}

} // namespace

static_assert(alignof(OBJEQ_EXT) <= alignof(void*) && alignof(FLISTOBJECT<OBJEQ>) <= alignof(void*));

vEntryStore::~vEntryStore()
{
    Retire();
}

void* vEntryStore::AllocateAlone(size_t size)
{
    void* block = ::operator new(HeaderBytes + size);
    *static_cast<Chunk**>(block) = nullptr;
    return static_cast<char*>(block) + HeaderBytes;
}

void vEntryStore::Expect(size_t bytes)
{
    if (size_t(end_ - next_) < bytes)
        nextBytes_ = std::clamp(ChunkHeader + std::min(bytes, LargestChunkBytes), SmallestChunkBytes,
                                LargestChunkBytes);
}

void* vEntryStore::Allocate(size_t size)
{
    static_assert(sizeof(Chunk) % alignof(void*) == 0, "objects keep a pointer's alignment");
    const size_t slot = SlotBytes(size);
    if (size_t(end_ - next_) < slot) {
        size_t bytes = nextBytes_ > 0 ? nextBytes_ : SmallestChunkBytes;
        if (ChunkHeader + slot > bytes)
            bytes = ChunkHeader + slot;
        if (bytes > LargestChunkBytes)
            return AllocateAlone(size);
        void* block = ::operator new(bytes);
        Retire();
        chunk_ = ::new (block) Chunk;
        chunk_->bytes = bytes;
        next_ = static_cast<char*>(block) + ChunkHeader;
        end_ = static_cast<char*>(block) + bytes;
        taken_ = 0;
        nextBytes_ = std::clamp(bytes * 2, SmallestChunkBytes, LargestChunkBytes);
        QLVN_STORE_POISON(next_, size_t(end_ - next_));
    }
    char* at = next_;
    next_ += slot;
    ++taken_;
    QLVN_STORE_UNPOISON(at, slot);
    *reinterpret_cast<Chunk**>(at) = chunk_;
    return at + HeaderBytes;
}

void vEntryStore::Free(void* object, size_t size) noexcept
{
    if (!object)
        return;
    char* at = static_cast<char*>(object) - HeaderBytes;
    Chunk* chunk = *reinterpret_cast<Chunk**>(at);
    if (!chunk) {
        ::operator delete(at);
        return;
    }
    if (size > 0)
        QLVN_STORE_POISON(at, SlotBytes(size));
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeChunk(chunk);
}

void vEntryStore::FreeChunk(Chunk* chunk) noexcept
{
    const size_t bytes = chunk->bytes;
    QLVN_STORE_UNPOISON(chunk, bytes);
    chunk->~Chunk();
    ::operator delete(static_cast<void*>(chunk));
}

void vEntryStore::Retire() noexcept
{
    Chunk* chunk = chunk_;
    if (!chunk)
        return;
    chunk_ = nullptr;
    next_ = end_ = nullptr;
    if (chunk->live.fetch_add(taken_ - Chunk::Open, std::memory_order_acq_rel) == Chunk::Open - taken_)
        FreeChunk(chunk);
}

OBJEQ::~OBJEQ() {}

OBJEQ_EXT::~OBJEQ_EXT() {}

OBJEQU_HOLDER::~OBJEQU_HOLDER() {}

void OBJEQU_HOLDER::AddBreaked(const AnsiString& text)
{
    AddBreaked(std::string_view(text.str()));
}

void OBJEQU_HOLDER::AddBreaked(std::string_view s)
{
    // One pass: the pieces end at ";" outside quotes, and within each the "=" outside quotes are
    // found on the way (the quote flag is off at every ";" that ends a piece, as a scan of the piece
    // alone would start).
    size_t start = 0;
    EntrySplit split;
    for (size_t i = 0; i <= s.size(); ++i) {
        char c = i < s.size() ? s[i] : ';';
        if (IsQuote(c)) {
            // Nothing between quotes counts: on to the quote that ends them. Quotes left open run to
            // the end, where the last piece ends.
            i = std::min(FindQuote(s.data(), i + 1, s.size()), s.size() - 1);
        } else if (c == '=') {
            split.Equals(i - start);
        } else if (c == ';') {
            // A ";" at the very end adds no piece, and an empty piece adds no entry.
            if (i > start)
                AddSplitEntry(s.substr(start, i - start), split);
            split = EntrySplit();
            start = i + 1;
        }
    }
}

void OBJEQU_HOLDER::AddEntry(const AnsiString& text)
{
    const std::string& s = text.str();
    EntrySplit split;
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsQuote(s[i]))
            quoted = !quoted;
        else if (!quoted && s[i] == '=')
            split.Equals(i);
    }
    AddSplitEntry(s, split);
}

void OBJEQU_HOLDER::AddSplitEntry(std::string_view piece, const EntrySplit& split)
{
    // Anything but exactly name=value is kept as an entry without name and value, which only the
    // empty key finds. The pieces at the "=" are kept when empty, except that an "=" at the very end
    // adds none: so "a=b=" is a with b, and "a=", "a" and "a=b=c" are not entries.
    const size_t n = piece.size();
    bool two = (split.count == 1 && split.first + 1 < n) || (split.count == 2 && split.second + 1 == n);
    if (!two) {
        AddEntry(NewEntry(AnsiString(), AnsiString()));
        return;
    }
    size_t valueEnd = split.count == 2 ? split.second : n;
    AddEntry(NewEntry(AnsiString(std::string(piece.substr(0, split.first))),
                      AnsiString(std::string(piece.substr(split.first + 1, valueEnd - split.first - 1)))));
}

size_t OBJEQU_HOLDER::HashOf(const std::string& name)
{
    return std::hash<std::string_view>()(name);
}

size_t OBJEQU_HOLDER::SlotOf(const std::string& name, size_t hash) const
{
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i].node && !(slots_[i].hash == hash && slots_[i].node->Item->Name.str() == name))
        i = (i + 1) & mask;
    return i;
}

void OBJEQU_HOLDER::GrowIndex(size_t size)
{
    std::vector<Slot> grown(size);
    grown.swap(slots_);
    for (const Slot& slot : grown)
        if (slot.node)
            slots_[SlotOf(slot.node->Item->Name.str(), slot.hash)] = slot;
}

void OBJEQU_HOLDER::IndexInsert(Node* node, size_t hash)
{
    if ((used_ + 1) * 4 > slots_.size() * 3)
        GrowIndex(slots_.empty() ? MinIndexSize : slots_.size() * 2);
    slots_[SlotOf(node->Item->Name.str(), hash)] = {node, hash};
    ++used_;
}

void OBJEQU_HOLDER::Reserve(size_t entries)
{
    // A count that the entries do not reach (names given again, say) costs no more than this.
    entries = std::min(entries, MaxReservedEntries);
    if (entries == 0)
        return;
    const size_t entryBytes = SlotBytes(extendedEntries ? sizeof(OBJEQ_EXT) : sizeof(OBJEQ));
    store_.Expect(entries * (entryBytes + SlotBytes(sizeof(Node))));
    const size_t wanted = size_t(Count) + entries;
    if (wanted < IndexedFrom)
        return;
    size_t size = slots_.empty() ? MinIndexSize : slots_.size();
    while (wanted * 4 > size * 3)
        size *= 2;
    if (size <= slots_.size())
        return;
    if (indexedAt_ == Changes)
        GrowIndex(size);
    else
        slots_.assign(size, Slot()); // made when next needed, in a table of this size
}

void OBJEQU_HOLDER::MakeIndex()
{
    if (indexedAt_ == Changes)
        return;
    std::fill(slots_.begin(), slots_.end(), Slot());
    used_ = 0;
    duplicateNames_ = false;
    for (Node* n = Head; n; n = n->Next) {
        const size_t hash = HashOf(n->Item->Name.str());
        if (!slots_.empty() && slots_[SlotOf(n->Item->Name.str(), hash)].node)
            duplicateNames_ = true; // the first of the name stays the one found
        else
            IndexInsert(n, hash);
    }
    indexedAt_ = Changes;
}

OBJEQU_HOLDER::Node* OBJEQU_HOLDER::FirstOfName(const std::string& name) const
{
    for (Node* n = Head; n; n = n->Next)
        if (n->Item->Name.str() == name)
            return n;
    return nullptr;
}

OBJEQU_HOLDER::Node* OBJEQU_HOLDER::FindNode(const AnsiString& name)
{
    Node* node = nullptr;
    if (Count < IndexedFrom) {
        node = FirstOfName(name.str());
    } else {
        MakeIndex();
        node = slots_[SlotOf(name.str(), HashOf(name.str()))].node;
    }
    if (node)
        Current = node;
    return node;
}

void OBJEQU_HOLDER::AddEntry(const AnsiString& name, const AnsiString& value)
{
    AddEntry(NewEntry(AnsiString(name), AnsiString(value)));
}

std::unique_ptr<OBJEQ> OBJEQU_HOLDER::NewEntry(AnsiString&& name, AnsiString&& value)
{
    std::unique_ptr<OBJEQ> entry(extendedEntries ? new (store_) OBJEQ_EXT : new (store_) OBJEQ);
    entry->Name = std::move(name);
    entry->value = std::move(value);
    return entry;
}

void OBJEQU_HOLDER::Append(std::unique_ptr<OBJEQ> entry)
{
    lastEntry = entry.get();
    Node* node = ::new (store_.Allocate(sizeof(Node))) Node;
    node->Owns = 1;
    node->Item = entry.release();
    LinkAfter(nullptr, node, node, 1);
}

void OBJEQU_HOLDER::AddEntry(std::unique_ptr<OBJEQ> entry)
{
    const std::string& name = entry->Name.str();
    if (Count < IndexedFrom) {
        // A short list keeps no index; one is made when the list has grown.
        if (Node* old = FirstOfName(name)) {
            Current = old;
            DeleteCurrent();
        }
        Append(std::move(entry));
        return;
    }
    MakeIndex();
    const size_t hash = HashOf(name);
    const size_t slot = SlotOf(name, hash);
    Node* old = slots_[slot].node;
    if (old) {
        // The slot stays the name's; until it holds the new node the index counts as out of date.
        Current = old;
        DeleteCurrent();
    }
    Append(std::move(entry));
    // With two entries of one name (added around the holder) the index is made again when next used.
    if (duplicateNames_)
        return;
    if (old)
        slots_[slot].node = Tail;
    else
        IndexInsert(Tail, hash);
    indexedAt_ = Changes;
}

AnsiString OBJEQU_HOLDER::GetValue(const AnsiString& key)
{
    Node* node = FindNode(key);
    lastEntry = node ? node->Item : nullptr;
    if (!lastEntry)
        return AnsiString();
    return AnsiString(ValueAsRead(lastEntry->value.str()));
}

AnsiString OBJEQU_HOLDER::GetValue(const char* key)
{
    return GetValue(AnsiString(key));
}

AnsiString OBJEQU_HOLDER::GetNameByValue(const AnsiString& value)
{
    for (Node* n = Head; n; n = n->Next) {
        lastEntry = n->Item;
        const std::string& v = n->Item->value.str();
        size_t first = v.find_first_of("\"'");
        if ((first == std::string::npos ? v : BetweenQuotes(v, first)) == value.str())
            return n->Item->Name;
    }
    lastEntry = nullptr;
    return AnsiString();
}

int32_t OBJEQU_HOLDER::GetAsIntE(const AnsiString& keyDef)
{
    KeyDef k(keyDef);
    AnsiString v = GetValue(k.key);
    return ToInt32(atoN(!v.IsEmpty() || k.n != 2 ? v : k.fallback));
}

int32_t OBJEQU_HOLDER::GetAsColorE(const AnsiString& keyDef)
{
    KeyDef k(keyDef);
    AnsiString v = GetValue(k.key);
    return ColorOf(!v.IsEmpty() || k.n != 2 ? v : k.fallback);
}

bool OBJEQU_HOLDER::GetAsBoolE(const AnsiString& keyDef)
{
    KeyDef k(keyDef);
    AnsiString v = GetValue(k.key);
    if (!v.IsEmpty() || k.n != 2)
        return IsTrue(v);
    return IsTrueDefault(k.fallback);
}

int32_t OBJEQU_HOLDER::LoadAsInt(const AnsiString& keyDef, int32_t current)
{
    KeyDef k(keyDef);
    AnsiString v = GetValue(k.key);
    if (k.n >= 1 && !v.IsEmpty())
        return ToInt32(atoN(v));
    if (v.IsEmpty() && k.n == 2)
        return ToInt32(atoN(k.fallback));
    if (recordMissing && !keyDef.IsEmpty())
        AddEntry(keyDef, IntToAnsiStr(current));
    return current;
}

double OBJEQU_HOLDER::LoadAsFloat(const AnsiString& keyDef, double current)
{
    KeyDef k(keyDef);
    AnsiString v = GetValue(k.key);
    if (k.n >= 1 && !v.IsEmpty())
        return double(atoN(v));
    if (v.IsEmpty() && k.n == 2)
        return double(atoN(k.fallback));
    if (recordMissing && !keyDef.IsEmpty())
        AddEntry(keyDef, DoubleToStrAsIs(current, 15));
    return current;
}

bool OBJEQU_HOLDER::LoadAsBool(const AnsiString& keyDef, bool current)
{
    KeyDef k(keyDef);
    AnsiString v = GetValue(k.key);
    if (k.n >= 1 && !v.IsEmpty())
        return IsTrue(v);
    if (v.IsEmpty() && k.n == 2)
        return IsTrueDefault(k.fallback);
    if (recordMissing && !keyDef.IsEmpty())
        AddEntry(keyDef, AnsiString(current ? "true" : "false"));
    return current;
}

AnsiString OBJEQU_HOLDER::GetAllAsText(const AnsiString& first, const AnsiString& second) const
{
    std::string out;
    for (const Node* n = Head; n; n = n->Next) {
        const OBJEQ* e = n->Item;
        if (e->Name.IsEmpty() || e->value.IsEmpty())
            continue;
        const std::string& name = e->Name.str();
        // A name is never decoded: one that does not read back as itself cannot be written at all.
        if (!ReadsBackUnchanged(name))
            continue;
        const std::string& v = e->value.str();
        out += name;
        out += first.str();
        if (ReadsBackUnchanged(v))
            out += v;
        else
            out += QuotedEscaped(ValueAsRead(v));
        out += second.str();
    }
    return AnsiString(out);
}
