// The entries name=value of one level of a structured settings text, and the typed getters with
// which readers take them out ("subMenuAtLeft,true": a key and its default in one text).
//
// A value is stored as it stood in the text, quotes and \xHH escapes kept; GetValue unquotes and
// decodes. Names compare byte for byte. No input makes any of these operations throw.
#pragma once

#include "kelmlib/base/Fobjlist.h"

#include "classlib/core/AnsiString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Memory for the entries of one holder and for their nodes, taken in chunks that grow with the
// holder: a parse makes a few allocations per level instead of two per entry. Every object has a word
// before it that names its chunk (none for one that stands alone on the heap), so that deleting an
// entry or a node, by whoever, whenever and on whatever thread, gives it back where it came from. A
// chunk goes back to the heap once the store has moved past it (it is full, or the store is gone) and
// every object taken from it has been deleted; the memory of a deleted object is not taken again
// before that.
class vEntryStore {
public:
    vEntryStore() = default;
    vEntryStore(const vEntryStore&) = delete;
    vEntryStore& operator=(const vEntryStore&) = delete;
    ~vEntryStore();

    // Memory for one object of the size, aligned as a pointer: from the current chunk or a new one.
    // Only the store's owner takes memory; giving it back may happen anywhere.
    void* Allocate(size_t size);
    // The next chunk, when one is needed, has room for about so many bytes of objects (within the
    // bounds of a chunk's size).
    void Expect(size_t bytes);
    // Memory for one object alone on the heap.
    static void* AllocateAlone(size_t size);
    // Gives back the memory of an object from either; size is the object's, or 0 when not known.
    static void Free(void* object, size_t size) noexcept;

private:
    struct Chunk;
    static const size_t ChunkHeader;
    // Moves past the current chunk: it goes once its objects are deleted.
    void Retire() noexcept;
    static void FreeChunk(Chunk* chunk) noexcept;

    Chunk* chunk_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    int64_t taken_ = 0;    // objects taken from the current chunk
    size_t nextBytes_ = 0; // the size of the next chunk, growing with each
};

class OBJEQ : public FOBJECT {
public:
    // Exactly as in the text: quotes and escapes kept.
    AnsiString value;

    ~OBJEQ() override;

    // An entry stands alone on the heap, or lives in a holder's store; delete gives it back to either.
    static void* operator new(size_t size) { return vEntryStore::AllocateAlone(size); }
    static void* operator new(size_t size, vEntryStore& store) { return store.Allocate(size); }
    static void operator delete(void* entry, size_t size) noexcept { vEntryStore::Free(entry, size); }
    static void operator delete(void* entry, vEntryStore&) noexcept { vEntryStore::Free(entry, 0); }
};

// Made instead of OBJEQ by a holder with extendedEntries set.
class OBJEQ_EXT : public OBJEQ {
public:
    AnsiString extra;

    ~OBJEQ_EXT() override;
};

// The nodes of entry lists are made as the entries are: the holder takes them from its store.
template <>
struct FListNodeMemory<OBJEQ> {
    static void* Allocate(size_t size) { return vEntryStore::AllocateAlone(size); }
    static void Free(void* node, size_t size) noexcept { vEntryStore::Free(node, size); }
};

// An owning list of entries in the order they were added; adding an entry removes an older one of the
// same name, so names stay unique. The holder finds names through an index beside the list (a short
// list is searched from its head instead), which it builds again whenever the list was changed other
// than through the holder; an entry must not be renamed in place. The holder's own entries and their
// nodes live in its store; entries added around it may come from the heap.
class OBJEQU_HOLDER : public FOBJLIST<OBJEQ> {
public:
    // The loaders record every key they find without a value, with the caller's current value.
    bool recordMissing = false;
    bool extendedEntries = false;
    // The entry last found by GetValue or GetNameByValue, or last added; null after a failed lookup.
    // Not owned; not reset by emptying the list.
    OBJEQ* lastEntry = nullptr;

    OBJEQU_HOLDER() {}
    ~OBJEQU_HOLDER() override;

    // Adds the entries of a run "name=value;name=value;...". A ";" inside quotes separates nothing,
    // the last entry may lack its ";". A piece that is not exactly name=value (no "=", one only at
    // its end, two or more outside quotes) becomes an entry with empty name and value.
    void AddBreaked(const AnsiString& text);
    void AddBreaked(std::string_view text);
    // One entry from a piece "name=value", split as in AddBreaked.
    void AddEntry(const AnsiString& text);
    // One entry with this name and stored value.
    void AddEntry(const AnsiString& name, const AnsiString& value);
    // Room for about so many more entries, so that the holder's memory grows once for them rather than
    // step by step. Only a hint: what it takes is bounded whatever the number.
    void Reserve(size_t entries);

    // The value unquoted (the text between its first and its last quote character when it begins
    // with one) and with its \xHH escapes decoded in one pass; it ends at a decoded zero byte.
    // Empty when there is no such entry.
    AnsiString GetValue(const AnsiString& key);
    AnsiString GetValue(const char* key);
    // The name of the first entry whose value, unquoted but not decoded, is the text; empty if none.
    AnsiString GetNameByValue(const AnsiString& value);

    // The typed getters take a key with an optional default, "key" or "key,default" (empty parts dropped,
    // parts after the second ignored). The default is used only when the key has no value.
    int32_t GetAsIntE(const AnsiString& keyDef);
    // Empty gives red (0xFF); a text with "0x" is a number, any other a colour name.
    int32_t GetAsColorE(const AnsiString& keyDef);
    // "true" or "True"; a default may also say "1".
    bool GetAsBoolE(const AnsiString& keyDef);

    // As the getters, with current for a key that has neither value nor default; that key is then
    // recorded with the current value when recordMissing is set.
    int32_t LoadAsInt(const AnsiString& keyDef, int32_t current);
    double LoadAsFloat(const AnsiString& keyDef, double current);
    bool LoadAsBool(const AnsiString& keyDef, bool current);

    // name first value second for every entry whose name and value are both not empty, in order.
    // With the separators "=" and ";" it is the inverse of the reader: a value that a settings text
    // reads back as stored is written as stored (escapes and quotes as they stand); any other is
    // written quoted, with what the reader would take differently written as \xHH, so that GetValue
    // of what is read back gives what GetValue gives here, and writing that again gives the same
    // bytes. An entry whose name the reader would not give back is left out.
    AnsiString GetAllAsText(const AnsiString& first, const AnsiString& second) const;

private:
    // Where a piece name=value splits: the count of "=" outside quotes (up to 3) and the first two.
    struct EntrySplit {
        int32_t count = 0;
        size_t first = 0;
        size_t second = 0;
        void Equals(size_t at)
        {
            if (count == 0)
                first = at;
            else if (count == 1)
                second = at;
            count += count < 3 ? 1 : 0;
        }
    };
    std::unique_ptr<OBJEQ> NewEntry(AnsiString&& name, AnsiString&& value);
    // Adds the entry in place of an older one of its name.
    void AddEntry(std::unique_ptr<OBJEQ> entry);
    // One entry from a piece whose "=" outside quotes are known.
    void AddSplitEntry(std::string_view piece, const EntrySplit& split);
    // Makes the index again when the list changed other than through the holder.
    void MakeIndex();
    // The node of the first entry of the name, the cursor put on it; null when there is none.
    Node* FindNode(const AnsiString& name);
    // The same by a search from the head, the cursor left alone.
    Node* FirstOfName(const std::string& name) const;
    // Links the entry, with a node from the store, after the tail.
    void Append(std::unique_ptr<OBJEQ> entry);

    // The index: open addressing with linear probing over the nodes, each slot keeping its name's
    // hash. Names are compared with the entries' own, so the index holds no copy of any text.
    struct Slot {
        Node* node = nullptr;
        size_t hash = 0;
    };
    static size_t HashOf(const std::string& name);
    // The slot holding the name, or the empty slot where it would go; the table must not be empty.
    size_t SlotOf(const std::string& name, size_t hash) const;
    void IndexInsert(Node* node, size_t hash);
    // The index moved to a table of the size (a power of two, larger than the one it has).
    void GrowIndex(size_t size);

    std::vector<Slot> slots_; // empty, or a power of two in size, at most three quarters used
    size_t used_ = 0;
    // The list's change count the index was made at; it is made again when they differ.
    uint64_t indexedAt_ = ~uint64_t(0);
    // Two entries shared a name when the index was made (added around the holder): the index then
    // holds the first, and the holder does not keep it up to date itself.
    bool duplicateNames_ = false;
    // Where the holder's own entries and their nodes live.
    vEntryStore store_;
};
