// The layout of a package's memory image and the layout of its index records are texts of the
// package's owner and of files: any bytes may stand there. Each input is used both ways on a small
// memory package (a raw, a packed, an empty and an address object):
// - as the image layout: entry by entry, then GenerateAreas in all three modes, into an image and an
//   index of fixed capacities (heap blocks of exactly that size, so a write beyond them is caught);
//   what is collected in mode 0 must take every copy of mode 1 without a missing address;
// - as the index-record layout: to binary and back (the binary form of the text must be stable), one
//   record written and read back by it, GenerateAreas writing an index by it; and the raw bytes as a
//   binary layout and as a record.
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Rangeholder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "package_layout: %s\n", what);
        std::abort();
    }
}

int boxes = 0;

FPACK& Package()
{
    static FPACK* p = [] {
        SetMessageBoxFunc([](const AnsiString&, const AnsiString&, int) {
            ++boxes;
            return int(idOk);
        });
        auto* made = new FPACK;
        made->UseMemoryFile();
        Check(made->Open("fuzz", nullptr, 10000, false), "the package did not open");
        std::string z;
        for (int i = 0; i < 300; ++i)
            z += char('a' + i % 7);
        Check(made->AddObject("a", "0123456789", 10, KL::STRING, ""), "a");
        Check(made->AddObject("b", "ABCD", 4, KL::INT32, ""), "b");
        Check(made->AddObject("z", z.data(), int32_t(z.size()), KL::STRING, "zlib_best"), "z");
        Check(made->AddObject("e", "", 0, KL::STRING, ""), "e");
        Check(made->AddObject("v", "", 0, KL::ADDRESS, ""), "v");
        ONEOBJECTDESCRIPTOR* v = made->GetObjectRecByName("v");
        Check(v != nullptr, "v");
        v->user1 = -16;
        v->user3 = 1 << 30;
        return made;
    }();
    return *p;
}

// Ranges and their memory in modes 0 and 1 are as large as the layout makes them: beyond this sum of
// fill lengths those two modes are left out, so that a run is not spent allocating.
constexpr uint64_t rangeBudget = 1 << 20;

void AsImageLayout(FPACK& p, const std::string& text)
{
    // Entry by entry: each takes at least one character and none past the text's end and separator.
    const char* s = text.c_str();
    const size_t length = std::strlen(s);
    uint64_t fills = 0;
    kl name;
    for (size_t at = 0; at < length;) {
        int64_t offset = 0, size = 0;
        int32_t consumed = 0;
        Check(p.ParseSequenceObject(s + at, name, offset, size, consumed), "an entry was refused");
        Check(consumed >= 1 && size_t(consumed) <= length - at + 1, "an entry used too few or too many");
        if (name.data && std::strcmp(name.data, "$$fill") == 0 && size > 0)
            fills += uint32_t(uint64_t(size));
        at += size_t(consumed);
    }

    p.AreasLayout = AnsiString(text.c_str());
    p.IndexRecordLayout = "name8,type2,addr4,size4,attr1";
    constexpr int64_t imageCapacity = 256, indexCapacity = 200;
    auto image = std::make_unique<uint8_t[]>(imageCapacity);
    auto index = std::make_unique<uint8_t[]>(indexCapacity);
    p.GenerateAreas(nullptr, image.get(), imageCapacity, index.get(), indexCapacity, 2, 0x400);

    if (fills > rangeBudget)
        return;
    TRangeHolder ranges;
    boxes = 0;
    p.GenerateAreas(&ranges, nullptr, 0, index.get(), indexCapacity, 0, 0xFFFFFF00u);
    Check(ranges.Count() <= ranges.Capacity(), "more ranges than the set holds");
    for (int32_t i = 1; i < ranges.Count(); ++i)
        Check(ranges[i - 1].End() < ranges[i].start, "collected ranges left unmerged or unsorted");
    const bool collectedQuietly = boxes == 0;
    p.GenerateAreas(&ranges, nullptr, 0, nullptr, 0, 1, 0xFFFFFF00u);
    Check(!collectedQuietly || boxes == 0, "a copy found no range that collecting had made");
}

void AsIndexLayout(FPACK& p, const std::string& text, const uint8_t* data, size_t size)
{
    constexpr int32_t binaryCapacity = 64;
    uint8_t binary[binaryCapacity];
    const int32_t pairs = FPACK::ConvertTextIndexStructureToBinary(binary, binaryCapacity, text.c_str());
    Check(pairs >= 0 && pairs % 2 == 0 && pairs < binaryCapacity && binary[pairs] == 0,
          "a bad binary layout");
    for (int32_t i = 0; i < pairs; i += 2)
        Check(binary[i] >= 1 && binary[i] <= 5 && binary[i + 1] <= 127, "a bad pair");

    kl back;
    FPACK::ConvertBinaryIndexStructureToText(binary, binaryCapacity, &back);
    uint8_t again[binaryCapacity];
    Check(FPACK::ConvertTextIndexStructureToBinary(again, binaryCapacity, back.data ? back.data : "") ==
                  pairs &&
              std::memcmp(binary, again, size_t(pairs) + 1) == 0,
          "the text of a binary layout reads differently");

    p.IndexRecordLayout = AnsiString(text.c_str());
    constexpr int64_t recordCapacity = 128;
    auto record = std::make_unique<uint8_t[]>(recordCapacity);
    int32_t written = -1;
    const bool fits = p.WriteIndexRecordObject(record.get(), recordCapacity, "object", -3,
                                               0x1122334455667788ull, 77, 9, written);
    Check(fits ? written >= 0 && written <= recordCapacity : written == 0, "a bad record length");
    if (fits) {
        TMEM name(-1);
        int32_t type = 0, read = -1;
        uint64_t address = 0, objectSize = 0, attribute = 0;
        const bool whole = FPACK::ExtractObjectDescription(record.get(), written, binary, binaryCapacity,
                                                           &name, type, address, objectSize, attribute, read);
        // The binary form holds the same fields, or fewer or narrower ones where it had to cut them.
        Check(whole && read <= written, "the binary form of the layout reads beyond the record");
    }

    p.AreasLayout = "a,$$skip:(0,16),b,v,z:(5,7),e,a:(3,0)";
    constexpr int64_t imageCapacity = 64, indexCapacity = 256;
    auto image = std::make_unique<uint8_t[]>(imageCapacity);
    auto index = std::make_unique<uint8_t[]>(indexCapacity);
    p.GenerateAreas(nullptr, image.get(), imageCapacity, index.get(), indexCapacity, 2, 0);

    // The raw bytes as a binary layout and as a record.
    kl text2;
    FPACK::ConvertBinaryIndexStructureToText(data, int32_t(size), &text2);
    TMEM name(-1);
    int32_t type = 0, read = -1;
    uint64_t address = 0, objectSize = 0, attribute = 0;
    FPACK::ExtractObjectDescription(data, int64_t(size), data, int32_t(size), &name, type, address,
                                    objectSize, attribute, read);
    Check(read >= 0 && uint64_t(read) <= size, "a record read beyond its bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 16))
        return 0;
    FPACK& p = Package();
    const std::string text(reinterpret_cast<const char*>(data), size);
    AsImageLayout(p, text);
    AsIndexLayout(p, text, data, size);
    return 0;
}
