// A second, independent reading of a package file for the tests. It decodes the raw bytes by the
// file layout alone, with little-endian decoding of its own and zlib for packed bodies, and shares no
// code with the package's reader, so that a fault of the reader cannot hide the same fault of the
// writer.
//
//   bytes 0 .. 337            header: signature (80), object count (4), catalogue offset (4), reserved
//   338 .. catalogue offset   bodies
//   catalogue offset ..       count records of 121 bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace packcheck {

inline constexpr int64_t headerBytes = 338;
inline constexpr int64_t recordBytes = 121;

// One live catalogue record with its unpacked body.
struct Object {
    int32_t index = 0; // position in the catalogue
    int16_t pocket = 0;
    std::string name;
    int16_t type = 0;
    std::string packer; // empty for a raw body
    std::vector<uint8_t> bytes;
    int32_t storedSize = 0;
    uint8_t readOnly = 0;
    uint8_t userByte = 0;
    int32_t user[4] = {};
    bool checksumOk = false;
};

// One entry of the pocket table.
struct Pocket {
    std::string name;
    int32_t id = 0;
};

struct Report {
    // The first fault of the layout found; empty when there is none. A body whose checksum does not
    // match is no fault of the layout: it is counted in badChecksums (a torn in-place rewrite).
    std::string error;
    int32_t count = 0; // records, deleted ones included
    int32_t catalogOffset = 0;
    int32_t deleted = 0;
    std::vector<Object> objects; // the live records, in catalogue order
    bool hasPocketTable = false;
    std::vector<Pocket> pockets;
    int32_t badChecksums = 0;

    bool Ok() const { return error.empty() && badChecksums == 0; }
};

// Checks a whole file. strict: the file ends exactly after its catalogue; otherwise a tail beyond the
// catalogue (left by a crash between writing and cutting) is allowed.
Report CheckPackage(const uint8_t* bytes, size_t length, bool strict);
Report CheckPackage(const std::vector<uint8_t>& bytes, bool strict);

// CRC-16/MODBUS (reflected polynomial 0xA001, start 0xFFFF) of the bytes.
uint16_t Crc16Modbus(const uint8_t* data, size_t length);
// The 32 bits a record stores for a body: the CRC of the first min(length, 65535) bytes as a signed
// 16-bit value, sign-extended.
uint32_t StoredChecksum(const uint8_t* data, size_t length);

} // namespace packcheck
