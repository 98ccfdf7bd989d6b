/*
 * Walks a package held in memory from header to catalogue to bodies and gathers what it finds in a
 * Report. CheckPackage stops at the first layout fault and returns the report as filled so far,
 * while a wrong checksum is only counted. The steps lean on bounds proved before them: the file
 * length before the header fields, the catalogue's end before the records, a body's region before
 * ReadBody touches it. Overlaps and the pocket table are judged last, once the live records have
 * been read.
 */
#include "Packagecheck.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

namespace packcheck {

namespace {

// Record fields: offset within the 121 bytes.
constexpr size_t fBodyOffset = 0;
constexpr size_t fName = 4;
constexpr size_t nameBytes = 64;
constexpr size_t fChecksum = 68;
constexpr size_t fSize = 72;
constexpr size_t fStored = 76;
constexpr size_t fPacker = 80;
constexpr size_t packerBytes = 12;
constexpr size_t fType = 92;
constexpr size_t fReadOnly = 94;
constexpr size_t fUserByte = 95;
constexpr size_t fUser = 96;
constexpr size_t fPocket = 112;

constexpr int32_t stringType = 7;
constexpr size_t checksumCover = 65535;
// Deflate never packs better than about 1032 to 1: a recorded size beyond that is a lie, refused
// before anything is allocated for it.
constexpr int64_t inflateRatio = 1032;

uint32_t U32(const uint8_t* p)
{
    // Each byte is widened to unsigned before its shift; as an int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t I32(const uint8_t* p)
{
    return int32_t(U32(p));
}
int16_t I16(const uint8_t* p)
{
    // The bytes 85 B6 join to 0xB685, which is 46725 unsigned and -18811 as a signed 16-bit value.
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

// The text of a zero-terminated field; false when the field holds no zero.
bool FieldText(const uint8_t* field, size_t width, std::string& text)
{
    // The search stops at the field's width, so a 64-byte name holds at most 63 characters. Bytes
    // after the first zero are ignored.
    const void* zero = std::memchr(field, 0, width);
    if (!zero)
        return false;
    text.assign(reinterpret_cast<const char*>(field), size_t(static_cast<const uint8_t*>(zero) - field));
    return true;
}

std::string At(int32_t index, const char* what)
{
    return "record " + std::to_string(index) + ": " + what;
}

// The caller sizes out to the recorded size beforehand. That size is both the room zlib gets and
// the exact length the stream must produce.
bool InflateStream(const uint8_t* source, size_t sourceSize, std::vector<uint8_t>& out)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    // An empty vector may hand out a null pointer, which zlib refuses as output; spare takes its
    // place while avail_out stays 0.
    uint8_t spare = 0;
    z.next_in = const_cast<Bytef*>(source);
    z.avail_in = uInt(sourceSize);
    z.next_out = out.empty() ? &spare : out.data();
    z.avail_out = uInt(out.size());
    int rc = Z_OK;
    // inflate returns Z_OK while it makes progress. Full output or used-up input before the
    // stream's end gives Z_BUF_ERROR, so the loop cannot spin on a cut stream.
    while (rc == Z_OK)
        rc = inflate(&z, Z_NO_FLUSH);
    const bool whole = rc == Z_STREAM_END && z.total_out == out.size() && z.avail_in == 0;
    // inflateEnd stands first in the condition so that zlib's state is released on failure as
    // well.
    return inflateEnd(&z) == Z_OK && whole;
}

bool UncompressWhole(const uint8_t* source, size_t sourceSize, std::vector<uint8_t>& out)
{
    uint8_t spare = 0;
    // Both lengths go in as limits and come back as the bytes written and read. A body shorter
    // than recorded, or bytes left after the stream, still returns Z_OK and is caught only by the
    // comparisons below.
    uLongf produced = uLongf(out.size());
    uLong consumed = uLong(sourceSize);
    const int rc = uncompress2(out.empty() ? &spare : out.data(), &produced, source, &consumed);
    return rc == Z_OK && produced == out.size() && consumed == sourceSize;
}

bool ParseId(std::string_view text, int32_t& id)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    // Five digits give at most 99999, so value cannot overflow and the 16-bit range can wait until
    // the end. An empty text and a lone minus sign fail here.
    if (i == text.size() || text.size() - i > 5)
        return false;
    int32_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    id = negative ? -value : value;
    return id >= -32768 && id <= 32767;
}

// The pocket table: entries of a name, a line feed, a decimal id and a carriage return, nothing else.
bool ParsePockets(const std::vector<uint8_t>& body, std::vector<Pocket>& pockets, std::string& error)
{
    const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t lf = text.find('\n', pos);
        // A missing line feed passes its npos on to cr, so one test below covers both delimiters.
        const size_t cr = lf == std::string_view::npos ? lf : text.find('\r', lf + 1);
        if (cr == std::string_view::npos) {
            error = "pocket table: an entry without its line feed or carriage return";
            return false;
        }
        Pocket pocket;
        pocket.name.assign(text.substr(pos, lf - pos));
        // The search for cr began after the line feed, so a carriage return inside the name has to
        // be looked for separately.
        if (pocket.name.find('\r') != std::string::npos || pocket.name.find('\0') != std::string::npos ||
            !ParseId(text.substr(lf + 1, cr - lf - 1), pocket.id)) {
            error = "pocket table: a bad entry";
            return false;
        }
        for (const Pocket& other : pockets) {
            if (other.name == pocket.name || other.id == pocket.id) {
                error = "pocket table: a name or id twice";
                return false;
            }
        }
        pockets.push_back(std::move(pocket));
        // For "Sheet1\n-18811\r" lf is 6 and cr is 13, so pos becomes 14, the size of the text,
        // and the loop ends. An empty body never enters it and gives no pockets.
        pos = cr + 1;
    }
    return true;
}

// Reads one live record's body into object.bytes; an empty text when it is sound.
std::string ReadBody(const uint8_t* file, int32_t index, int64_t offset, int64_t size, int64_t stored,
                     Object& object)
{
    // The caller must already have shown that size and stored are not negative and that the region
    // lies in the body area; neither is tested again here.
    const uint8_t* region = file + offset;
    if (object.packer.empty()) {
        // A raw size below the stored size is accepted, and only the first size bytes are copied.
        if (size > stored)
            return At(index, "raw size beyond its stored size");
        object.bytes.assign(region, region + size);
        return {};
    }
    const bool pak1 = object.packer == "zlib_pak1";
    if (!pak1 && object.packer != "zlib_best" && object.packer != "zlib_fast")
        return At(index, "unknown packer");
    // The 64-bit product cannot overflow for 32-bit sizes. A stored size of 40 allows up to 40 *
    // 1032 + 1032 = 42312 bytes.
    if (size > stored * inflateRatio + inflateRatio)
        return At(index, "size beyond what the packed body can give");
    object.bytes.assign(size_t(size), 0);
    const bool whole = pak1 ? UncompressWhole(region, size_t(stored), object.bytes)
                            : InflateStream(region, size_t(stored), object.bytes);
    if (!whole)
        return At(index, "packed body does not inflate to its size");
    return {};
}

} // namespace

uint16_t Crc16Modbus(const uint8_t* data, size_t length)
{
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

uint32_t StoredChecksum(const uint8_t* data, size_t length)
{
    // A CRC of 0x4B37 stays 0x00004B37, while an empty body's 0xFFFF becomes 0xFFFFFFFF.
    return uint32_t(int32_t(int16_t(Crc16Modbus(data, std::min(length, checksumCover)))));
}

Report CheckPackage(const uint8_t* bytes, size_t length, bool strict)
{
    Report report;
    if (int64_t(length) < headerBytes) {
        report.error = "shorter than the header";
        return report;
    }
    if (!std::memchr(bytes, 0, 80)) {
        report.error = "signature not terminated";
        return report;
    }
    report.count = I32(bytes + 80);
    report.catalogOffset = I32(bytes + 84);
    const int64_t count = report.count;
    const int64_t bodyEnd = report.catalogOffset;
    if (count < 0 || bodyEnd < headerBytes) {
        report.error = "negative count or catalogue inside the header";
        return report;
    }
    // Computed in 64 bits, since a large count times 121 exceeds 32 bits and a wrapped end could
    // pass the test below.
    const int64_t end = bodyEnd + count * recordBytes;
    if (end > int64_t(length) || (strict && end != int64_t(length))) {
        report.error = "file size is not catalogue offset + count * 121";
        return report;
    }

    // Half-open ranges of the live bodies, start and end, kept for the overlap test after the
    // loop.
    std::vector<std::pair<int64_t, int64_t>> regions;
    for (int32_t i = 0; i < report.count; ++i) {
        const uint8_t* r = bytes + bodyEnd + int64_t(i) * recordBytes;
        Object object;
        object.index = i;
        if (!FieldText(r + fName, nameBytes, object.name)) {
            report.error = At(i, "name not terminated");
            return report;
        }
        // A packer field beginning with the mark's first byte is a deletion, the mark torn or whole.
        if (r[fPacker] == 'D') {
            // Only the name of a deleted record has been checked by now. Its region is neither
            // bounded nor recorded, so it may lie inside a live body.
            ++report.deleted;
            continue;
        }
        if (!FieldText(r + fPacker, packerBytes, object.packer)) {
            report.error = At(i, "packer not terminated");
            return report;
        }
        const int64_t offset = I32(r + fBodyOffset);
        const int64_t size = I32(r + fSize);
        const int64_t stored = I32(r + fStored);
        if (size < 0 || stored < 0) {
            report.error = At(i, "negative size");
            return report;
        }
        if (offset < headerBytes || offset + stored > bodyEnd) {
            report.error = At(i, "region outside the body area");
            return report;
        }
        const std::string fault = ReadBody(bytes, i, offset, size, stored, object);
        if (!fault.empty()) {
            report.error = fault;
            return report;
        }
        // An empty region occupies no bytes and so cannot overlap anything.
        if (stored > 0)
            regions.emplace_back(offset, offset + stored);
        object.pocket = I16(r + fPocket);
        object.type = I16(r + fType);
        object.storedSize = int32_t(stored);
        object.readOnly = r[fReadOnly];
        object.userByte = r[fUserByte];
        for (int k = 0; k < 4; ++k)
            object.user[k] = I32(r + fUser + 4 * k);
        // A body is covered over its size; a raw one written before may be covered over its region.
        const uint32_t recorded = U32(r + fChecksum);
        object.checksumOk =
            recorded == StoredChecksum(object.bytes.data(), object.bytes.size()) ||
            (object.packer.empty() && recorded == StoredChecksum(bytes + offset, size_t(stored)));
        if (!object.checksumOk)
            ++report.badChecksums;
        report.objects.push_back(std::move(object));
    }

    // In order of start, comparing neighbours is enough: while none overlap, the ends rise along
    // with the starts. Regions that touch are accepted, and so are gaps between them.
    std::sort(regions.begin(), regions.end());
    for (size_t k = 1; k < regions.size(); ++k) {
        if (regions[k].first < regions[k - 1].second) {
            report.error = "overlapping body regions";
            return report;
        }
    }

    for (const Object& object : report.objects) {
        if (object.pocket != 0 || object.name != "__pocketsInfo")
            continue;
        report.hasPocketTable = true;
        if (object.type != stringType) {
            report.error = "pocket table is not a STRING";
            return report;
        }
        // The result can be ignored because a failure leaves its text in report.error. Only the
        // first matching object is read as the table.
        ParsePockets(object.bytes, report.pockets, report.error);
        break;
    }
    return report;
}

Report CheckPackage(const std::vector<uint8_t>& bytes, bool strict)
{
    return CheckPackage(bytes.data(), bytes.size(), strict);
}

} // namespace packcheck
