// What the package's own units share: the catalogue's name index, the checks of records read from a
// file, the crash-safe writing of a change and the writing of a whole new file.
#pragma once

#include "kelmlib/package/Fpacket.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct FPACK::NameIndex {
    // (pocket id, name) -> the first live record; name -> the first live record of any pocket.
    std::unordered_map<std::string, int32_t> byPocket;
    std::unordered_map<std::string, int32_t> byName;
    bool valid = false;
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
    // The first live record of the name under the current pocket, or -1.
    static int32_t Find(FPACK& p, std::string_view name);

    // Whether the record may be read: its region lies inside the body area, its sizes are not
    // negative and fit what its packer can give, its name and packer are terminated.
    static bool Readable(const FPACK& p, const ONEOBJECTDESCRIPTOR& r);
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
