// Packers: what turns an object's body into its stored form and back. The package keeps a pointer
// to one and names the method with every call; the name travels into the catalogue record, so that a
// body is unpacked later by the method that packed it.
#pragma once

#include <cstdint>

// The three method names a packer knows; any other name (the empty one, "DELETED") fails.
inline constexpr const char* packerPak1 = "zlib_pak1"; // zlib's one-call compress, default level
inline constexpr const char* packerBest = "zlib_best"; // a zlib stream at level 9
inline constexpr const char* packerFast = "zlib_fast"; // a zlib stream at level 1

class TPacker {
public:
    virtual ~TPacker() = default;
    // Packs (pack set) or unpacks source into destination. size: on entry the destination's
    // capacity in bytes, on success the number of bytes written there. False on any failure (an
    // unknown name, a damaged stream, a capacity too small); the destination may then hold part of
    // the result and size is unchanged.
    virtual bool Process(bool pack, const void* source, const char* packer, int32_t& size, int32_t sourceSize,
                         void* destination) = 0;
};

// The zlib packer: every method writes the zlib format (RFC 1950). A "zlib_best" or "zlib_fast" body
// unpacks under either stream name; a "zlib_pak1" body under its own. Keeps no state between calls.
class TCompressor : public TPacker {
public:
    bool Process(bool pack, const void* source, const char* packer, int32_t& size, int32_t sourceSize,
                 void* destination) override;
};

// The capacity callers give a packer for n source bytes: n + n / 100 + 1024, which deflate at any
// level never exceeds. -1 when that does not fit a 32-bit size.
int32_t PackedCapacity(int64_t n);

// The number of bytes a body stored by one of the three methods unpacks to, found by unpacking it
// into a small buffer over and over, so that nothing of the claimed length is allocated: -1 when
// the name is not one of the three, the stream is damaged or it gives more than limit bytes.
int64_t UnpackedLength(const void* source, int32_t sourceSize, const char* packer, int64_t limit);
