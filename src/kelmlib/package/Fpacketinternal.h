// What the package's own units share: the catalogue's name index, the checks of records read from a
// file, the crash-safe writing of a change and the writing of a whole new file.
#pragma once

#include "kelmlib/package/Fpacket.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct FPACK::NameIndex {
    // The live records of one key, in catalogue order: the first is the one lookups find, the
    // others (left by a replacing update stopped before its last write, or added under a name held
    // already) hide behind it. Kept per change, whatever the number of records of a key.
    struct Records {
        int32_t first = -1;
        std::vector<int32_t> rest; // ascending, each after first
        void Add(int32_t i);
        // False when i was not held.
        bool Remove(int32_t i);
    };
    // (pocket id, name) -> its live records; name -> the live records of every pocket. Each is built
    // when first needed.
    std::unordered_map<std::string, Records> byPocket;
    std::unordered_map<std::string, Records> byName;
    bool valid = false;
    bool byNameValid = false;
};

// A body that a change writes into the bodies area.
struct PackBodyWrite {
    int64_t at = 0;
    const void* data = nullptr;
    int64_t size = 0;
    // What the region held before, when the change writes over a live body (an in-place rewrite):
    // a failed change writes it back.
    const void* before = nullptr;
};

// How a change ended.
enum class PackWrite { done, bodyFailed, catalogueFailed };

struct FpackInternals {
    static std::vector<ONEOBJECTDESCRIPTOR>& Records(FPACK& p) { return p.objects_; }
    static bool Ready(const FPACK& p) { return p.file_ != nullptr && p.open_; }
    static xFile& File(FPACK& p) { return *p.file_; }
    static vPackageStore& Store(FPACK& p) { return p.store_ ? *p.store_ : DefaultPackageStore(); }
    static void SetOpen(FPACK& p, bool open) { p.open_ = open; }
    static void Report(FPACK& p, const char* text);
    static void Touch(FPACK& p)
    {
        if (p.TrackChanges)
            p.Changed = true;
    }

    static std::string PocketKey(int32_t pocket, std::string_view name);
    // Forgets the name index; the next lookup builds it again.
    static void Invalidate(FPACK& p);
    // Records a newly added live record at index i in the index, when it is valid.
    static void Indexed(FPACK& p, int32_t i);
    // Takes the live record at index i, which is about to be deleted, out of the index.
    static void Unindexed(FPACK& p, int32_t i);
    static void RemoveFrom(std::unordered_map<std::string, FPACK::NameIndex::Records>& map,
                           const std::string& key, int32_t i);
    // Builds the index by pocket and name, or by name alone, when it is not valid.
    static void BuildIndex(FPACK& p, FPACK::NameIndex& index, bool byPocket);
    // The first live record of the name under the current pocket, or -1.
    static int32_t Find(FPACK& p, std::string_view name);
    // Whether live record i hides behind an earlier live record of its pocket and name: no lookup
    // finds it, listings and copies pass it over.
    static bool Hidden(FPACK& p, int32_t i);
    // Writes the deletion mark of live record i where it stands, in memory and in the file: one write
    // of the packer field's first eight bytes. A mark torn after any of its bytes reads as deleted
    // (IsDeleted needs its first byte only). On failure the old bytes go back and the record stays
    // live.
    static PackWrite WriteMark(FPACK& p, int32_t i);

    // Whether the record may be read: its region lies inside the body area, its sizes are not
    // negative and fit what its packer can give, its name and packer are terminated.
    static bool Readable(const FPACK& p, const ONEOBJECTDESCRIPTOR& r);
    // Whether two live records that could be read share bytes of the file.
    static bool RegionsOverlap(const FPACK& p);
    // Readable, and its size is backed by the file: within a small multiple of its stored bytes, or
    // else what its body really gives (a packed body is then unpacked once without keeping its bytes),
    // so that a reader never allocates more than the file can account for.
    // exact: a packed body is unpacked once whatever it claims (for a write that takes the claim
    // as the length of what it writes, where a claim the readers refuse must not enlarge the file).
    static bool Backed(FPACK& p, const ONEOBJECTDESCRIPTOR& r, bool exact = false);
    // Whether the record matches the current pocket (-2 any, -1 none).
    static bool InPocket(const FPACK& p, const ONEOBJECTDESCRIPTOR& r)
    {
        return p.CurrentPocket == pocketEvery ||
               (p.CurrentPocket != pocketNone && r.pocket == p.CurrentPocket);
    }

    // Writes a change whose new catalogue and header are already in memory; before and headerBefore
    // are the state the file holds now. On failure the file is put back as far as it can be, the
    // memory state is restored and the result says which write failed.
    static PackWrite WriteChange(FPACK& p, const PackBodyWrite* body,
                                 const std::vector<ONEOBJECTDESCRIPTOR>& before,
                                 const FPACK::HEADER& headerBefore);
    // Writes record i of the catalogue where it stands, after the body when one is given: a change
    // that leaves the catalogue where it is and touches one record (an in-place rewrite, a deletion,
    // new fields). The record's bytes that change lie in one half of it or the other, or the change
    // is a body written in place, whose checksum tells a torn body. On failure the body and the
    // record are put back, in the file and in memory (to before).
    static PackWrite WriteRecord(FPACK& p, int32_t i, const ONEOBJECTDESCRIPTOR& before,
                                 const PackBodyWrite* body);
    // Adds the record with its stored bytes: into the room before the catalogue when they fit (the
    // body, the record after the catalogue, then the header that counts it), else by WriteChange
    // with the body where the bodies end and the catalogue after it and after new room, once the
    // package has enough records. With replaced, that record is marked deleted: into the room, by
    // a last write of that record where it stands (stopped before it, lookups still find the old
    // record first); else in the same change, the catalogue rewritten. Memory and file stay as
    // they were on failure.
    static PackWrite Append(FPACK& p, ONEOBJECTDESCRIPTOR r, const void* stored, int32_t replaced = -1);
    // Whether replacing updates go to the end of the catalogue without compacting the package.
    static bool Roomy(const FPACK& p) { return p.Header.count >= p.roomFrom_; }
    // Where the bodies end; found from the records when not known.
    static int64_t BodyEnd(FPACK& p);
    static void ForgetBodyEnd(FPACK& p)
    {
        p.bodyEnd_ = -1;
        p.countDeletedAt_ = 0;
    }
    // Marks deleted, each by its mark written where it stands, the live records after record i of
    // its pocket and name: records no lookup finds while i is live (left by a replacing update that
    // stopped before its last write, or added twice) and that would otherwise come to light once i
    // goes or changes. Made before every change of i's name or content. False when a write failed;
    // those marked so far stay marked.
    static bool DropShadowed(FPACK& p, int32_t i);
    // DropShadowed in memory only, for a change that then writes the whole catalogue.
    static void MarkShadowed(FPACK& p, int32_t i);
    // Whether the deleted records are as many as the live ones; counts them only when they can be.
    static bool DeletedAsManyAsLive(FPACK& p);
    // Tests make room from fewer records.
    static void SetRoomFrom(FPACK& p, int32_t records) { p.roomFrom_ = records; }

    // A whole new file: the header, the bodies of records (read from the current file at their
    // offsets) in order, then extra as the body of the last record when given, then the catalogue;
    // put in the current file's place. On success the records (with their new offsets) and the
    // header are the package's. False leaves the package and its file as they were.
    static bool RewriteFile(FPACK& p, std::vector<ONEOBJECTDESCRIPTOR> records, const void* extra,
                            int64_t extraSize);

    // Reads a record's body (unpacked) into the buffer, which holds at least its size. Code of the
    // failure or packOk.
    static uint8_t ReadBody(FPACK& p, const ONEOBJECTDESCRIPTOR& r, void* buffer);
    // The records in use, as the file holds them before a change.
    static std::vector<ONEOBJECTDESCRIPTOR> Live(const FPACK& p);
    // The catalogue of count records as bytes.
    static std::vector<uint8_t> EncodeCatalogue(const std::vector<ONEOBJECTDESCRIPTOR>& records,
                                                int32_t count);

    static bool CopyRecordTo(FPACK& source, int32_t index, FPACK& destination, bool withPocket);
};
