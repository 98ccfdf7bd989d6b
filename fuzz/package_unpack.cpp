// Unpacking what a file says it holds. The bytes go into a memory package as the body of a
// packed-file object and are unpacked with DecompressFrom; then they go straight into the packer's
// unpacking under each packer name, with a bounded capacity. Nothing may throw or read outside the
// input, a refused body leaves an empty block, and an unpacked one is no longer than its header says
// and zero after its bytes.
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Packer.h"
#include "kelmlib/package/Packtools.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "package_unpack: %s\n", what);
        std::abort();
    }
}

int32_t HeaderUnpackedSize(const uint8_t* data)
{
    return int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                   uint32_t(data[3]) << 24);
}

void UnpackFromPackage(const uint8_t* data, size_t size)
{
    FPACK package;
    package.UseMemoryFile();
    Check(package.Open("fuzz.pak", nullptr, 100, false), "a new memory package did not open");
    Check(package.AddObject("body", data, int32_t(size), KL::DFILEBODYCOMPRESSED, ""),
          "the body was not added");
    TMEM block(-1);
    const int32_t unpacked = DecompressFrom(&package, "body", &block);
    if (block.data == nullptr) {
        Check(unpacked == 0, "an unpacked length without a block");
        return;
    }
    Check(size >= size_t(packedFileHeaderSize), "a block for a body shorter than its header");
    Check(block.size == int64_t(HeaderUnpackedSize(data)) + 1,
          "the block is not the header's size and a zero");
    Check(unpacked >= 0 && unpacked < block.size, "more unpacked than the header says");
    for (int32_t i = unpacked; i < block.size; ++i)
        Check(block.data[i] == 0, "the block is not zero after the unpacked bytes");
}

void UnpackDirectly(const uint8_t* data, size_t size)
{
    constexpr int32_t capacity = 1 << 16;
    std::vector<unsigned char> out(capacity);
    TCompressor compressor;
    for (const char* packer : {packerPak1, packerBest, packerFast}) {
        int32_t length = capacity;
        if (compressor.Process(false, data, packer, length, int32_t(size), out.data()))
            Check(length >= 0 && length <= capacity, "unpacked beyond the capacity");
        else
            Check(length == capacity, "a failed unpacking changed the size");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    UnpackFromPackage(data, size);
    UnpackDirectly(data, size);
    return 0;
}
