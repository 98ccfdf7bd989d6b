/*
 * Packs an object's bytes into zlib data and unpacks them again by a method chosen by name. The
 * name is resolved first: one method uses zlib's one-call functions, the other two share the
 * stream functions and differ only in level. A caller about to pack asks for a sufficient capacity
 * first; a caller about to unpack can measure the real length before it allocates.
 */
#include "kelmlib/package/Packer.h"

#include <zlib.h>

#include <cstring>

namespace {

enum class Method { none, oneCall, stream };

// level is written only for the two stream names; otherwise the caller's starting value stands.
Method MethodOf(const char* packer, int& level)
{
    if (packer == nullptr)
        return Method::none;
    if (std::strcmp(packer, packerPak1) == 0)
        return Method::oneCall;
    if (std::strcmp(packer, packerBest) == 0) {
        level = 9;
        return Method::stream;
    }
    if (std::strcmp(packer, packerFast) == 0) {
        level = 1;
        return Method::stream;
    }
    return Method::none;
}

// One deflate call with the whole input, one that finishes; success only at the stream's end.
bool DeflateStream(int level, const void* source, int32_t sourceSize, void* destination, int32_t& size)
{
    z_stream z{};
    // deflateInit2 with zlib's own version and record size: the defaults of deflateInit, spelled out.
    if (deflateInit2(&z, level, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    z.avail_in = uInt(sourceSize);
    z.next_out = static_cast<Bytef*>(destination);
    z.avail_out = uInt(size);
    int rc = deflate(&z, Z_NO_FLUSH);
    // The first call may hold data back, and with no input it can answer Z_BUF_ERROR, so neither
    // answer is final. Z_FINISH writes the rest and the trailer; if the capacity runs out first,
    // Z_STREAM_END is not reached and the pack fails.
    if (rc == Z_OK || rc == Z_BUF_ERROR)
        rc = deflate(&z, Z_FINISH);
    const uLong produced = z.total_out;
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        return false;
    size = int32_t(produced);
    return true;
}

// Inflates until the stream ends within the capacity; anything else fails.
bool InflateStream(const void* source, int32_t sourceSize, void* destination, int32_t& size)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    z.avail_in = uInt(sourceSize);
    z.next_out = static_cast<Bytef*>(destination);
    z.avail_out = uInt(size);
    int rc = Z_OK;
    while (rc == Z_OK) {
        // Both counters can only fall, so an equal sum means no input was taken and no output
        // written.
        const uInt before = z.avail_in + z.avail_out;
        rc = inflate(&z, Z_NO_FLUSH);
        // No progress with room left means the input ended before the stream did.
        if (rc == Z_OK && z.avail_in + z.avail_out == before)
            rc = Z_BUF_ERROR;
    }
    const uLong produced = z.total_out;
    // inflateEnd stands first in the condition so that zlib's memory is released whatever rc is.
    const bool ended = inflateEnd(&z) == Z_OK && rc == Z_STREAM_END;
    if (!ended)
        return false;
    size = int32_t(produced);
    return true;
}

} // namespace

bool TCompressor::Process(bool pack, const void* source, const char* packer, int32_t& size,
                          int32_t sourceSize, void* destination)
{
    int level = Z_DEFAULT_COMPRESSION;
    const Method method = MethodOf(packer, level);
    if (method == Method::none || size < 0 || sourceSize < 0 || destination == nullptr ||
        (source == nullptr && sourceSize > 0))
        return false;
    static const Bytef empty = 0;
    if (source == nullptr)
        source = &empty;
    if (method == Method::stream)
        return pack ? DeflateStream(level, source, sourceSize, destination, size)
                    : InflateStream(source, sourceSize, destination, size);
    // The count runs in a local, so a failed call leaves the caller's size as it was.
    uLongf produced = uLongf(size);
    const int rc = pack ? compress(static_cast<Bytef*>(destination), &produced,
                                   static_cast<const Bytef*>(source), uLong(sourceSize))
                        : uncompress(static_cast<Bytef*>(destination), &produced,
                                     static_cast<const Bytef*>(source), uLong(sourceSize));
    if (rc != Z_OK)
        return false;
    size = int32_t(produced);
    return true;
}

int32_t PackedCapacity(int64_t n)
{
    if (n < 0)
        return -1;
    // For 1000 bytes this gives 1000 + 10 + 1024 = 2034. The 64-bit sum can be compared with
    // INT32_MAX before it is narrowed.
    const int64_t capacity = n + n / 100 + 1024;
    return capacity > INT32_MAX ? -1 : int32_t(capacity);
}

int64_t UnpackedLength(const void* source, int32_t sourceSize, const char* packer, int64_t limit)
{
    int level = 0;
    if (MethodOf(packer, level) == Method::none || sourceSize < 0 || (source == nullptr && sourceSize > 0))
        return -1;
    static const Bytef empty = 0;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return -1;
    z.next_in = static_cast<Bytef*>(const_cast<void*>(source ? source : &empty));
    z.avail_in = uInt(sourceSize);
    Bytef scratch[16384];
    int64_t produced = 0;
    int rc = Z_OK;
    // Reaching the limit exactly must not stop the loop, since the stream's end may still be
    // unread. With a limit of 100 and a body of 40000 bytes, the first full round gives 16384, the
    // loop stops and the answer is -1.
    while (rc == Z_OK && produced <= limit) {
        z.next_out = scratch;
        z.avail_out = uInt(sizeof scratch);
        const uInt inBefore = z.avail_in;
        rc = inflate(&z, Z_NO_FLUSH);
        const int64_t piece = int64_t(sizeof scratch - z.avail_out);
        produced += piece;
        // No progress: the input ended before the stream did.
        if (rc == Z_OK && piece == 0 && z.avail_in == inBefore)
            rc = Z_BUF_ERROR;
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END && produced <= limit ? produced : -1;
}
