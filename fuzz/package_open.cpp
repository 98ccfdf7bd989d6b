// A package file comes from disk or from another package: any bytes may be handed to Open. The bytes
// become the content of a memory file, the package is opened on it and everything is read: every
// record, every object's body by its name in every pocket, the typed values, the name list and the
// pocket table; then the package is compacted and what compaction leaves must open again.
#include "kelmlib/package/Fpacket.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/kl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "package_open: %s\n", what);
        std::abort();
    }
}

// Bodies up to this size are read; a record may claim any size, and reading a larger one only costs
// the run its time.
constexpr int32_t readLimit = 16 << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FPACK p;
    p.UseMemoryFile();
    if (size > 0)
        Check(p.MemoryFile.Write(data, 1, unsigned(size)) == size, "the memory file took less than given");
    const bool opened = p.Open("fuzz", nullptr, 10000, true);
    Check(!opened || p.IsOpen(), "an opened package says it is closed");
    Check(!opened || (p.Count() >= 0 && p.Count() <= 10000), "a count outside the maximum was taken");

    // The names, taken before any read: a record pointer lives only until the catalogue changes.
    std::vector<std::string> names;
    // The live records compaction keeps: not deleted, and not hidden behind an earlier live record of
    // their pocket and name.
    int32_t live = 0;
    std::set<std::pair<int16_t, std::string>> seen;
    for (int32_t n = 0; n < p.Count(); ++n) {
        const ONEOBJECTDESCRIPTOR* record = p.GetObjectRecByNum(n);
        Check(record != nullptr, "a record within the count is missing");
        names.emplace_back(record->Name());
        if (record->IsDeleted())
            continue;
        const bool hidden = record->NameTerminated() && !seen.emplace(record->pocket, names.back()).second;
        live += hidden ? 0 : 1;
    }
    p.GetObjectRecByNum(-2);
    p.GetObjectRecByNum(p.Count());

    p.CurrentPocket = pocketEvery;
    std::vector<uint8_t> buffer;
    for (const std::string& text : names) {
        const AnsiString name(text.data(), int(text.size()));
        const ONEOBJECTDESCRIPTOR* record = p.GetObjectRecByName(name);
        if (record != nullptr && record->size >= 0 && record->size <= readLimit) {
            const int32_t length = record->size;
            buffer.assign(size_t(length) + 1, 0);
            bool checksumOk = false;
            if (p.GetObjectA(name, buffer.data(), length, &checksumOk))
                Check(p.LastError == packOk, "a read that succeeded left an error");
        }
        p.GetStringValue(name, nullptr, false);
        p.GetStringValue(name, nullptr, true);
        p.GetFloatValue(name);
    }

    FOBJLIST<kl> list;
    p.CreateListOfObjects("*", list);
    p.CurrentPocket = pocketDefault;
    p.CreateListOfObjects("*", list);
    p.GetPocketsString();

    const bool compacted = p.RemoveDeleted();
    Check(opened || !compacted, "a package that did not open was compacted");
    if (compacted) {
        Check(p.Count() == live, "compaction kept a number of records other than the live ones");
        for (int32_t n = 0; n < p.Count(); ++n)
            Check(!p.GetObjectRecByNum(n)->IsDeleted(), "compaction kept a deleted record");
        // What compaction left is a package of its own.
        const int64_t length = p.GetFileSize();
        Check(length >= packHeaderSize, "compaction left a file shorter than a header");
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        Check(p.GetBody(bytes.data(), length) == length, "the compacted file does not read whole");
        FPACK again;
        again.UseMemoryFile();
        Check(again.MemoryFile.Write(bytes.data(), 1, unsigned(length)) == uint64_t(length),
              "the memory file took less than given");
        Check(again.Open("fuzz", nullptr, 10000, true), "the compacted package does not open");
        Check(again.Count() == live, "the compacted package opens with other records");
    }
    return 0;
}
