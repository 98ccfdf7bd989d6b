#include "kelmlib/base/Dropblock.h"

#include "platform/Codepage.h"

#include <cstring>
#include <string_view>

namespace {

const size_t headerSize = 20;

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// UTF-16 names from at; false when one is not ended inside the block.
bool ReadWide(const uint8_t* b, size_t size, size_t at, std::vector<std::u16string>& names)
{
    const size_t end = at + (size - at) / 2 * 2;
    while (at < end) {
        size_t stop = at;
        while (stop < end && (b[stop] | b[stop + 1]) != 0)
            stop += 2;
        if (stop == end)
            return false; // a name cut off by the end of the block
        if (stop == at)
            return true; // the empty name closes the list
        std::u16string& name = names.emplace_back((stop - at) / 2, u'\0');
        for (char16_t& c : name) {
            c = char16_t(b[at] | b[at + 1] << 8);
            at += 2;
        }
        at += 2;
    }
    // The block ended right after a name, without the closing empty one: the list stands.
    return true;
}

bool ReadNarrow(const uint8_t* b, size_t size, size_t at, std::vector<std::u16string>& names)
{
    while (at < size) {
        const void* end = std::memchr(b + at, 0, size - at);
        if (!end)
            return false;
        const size_t length = size_t(static_cast<const uint8_t*>(end) - (b + at));
        if (length == 0)
            return true;
        names.push_back(
            platform::AnsiToWide(std::string_view(reinterpret_cast<const char*>(b + at), length)));
        at += length + 1;
    }
    return true;
}

} // namespace

bool ReadDropBlock(const void* block, size_t size, vDropBlock& drop)
{
    drop = vDropBlock{};
    const auto* b = static_cast<const uint8_t*>(block);
    if (!b || size < headerSize)
        return false;
    const uint64_t first = Le32(b);
    if (first < headerSize || first > size)
        return false;
    const bool wide = Le32(b + 16) != 0;
    vDropBlock read;
    read.x = int32_t(Le32(b + 4));
    read.y = int32_t(Le32(b + 8));
    const bool whole =
        wide ? ReadWide(b, size, size_t(first), read.names) : ReadNarrow(b, size, size_t(first), read.names);
    if (!whole)
        return false;
    drop = std::move(read);
    return true;
}

std::vector<uint8_t> WriteDropBlock(const vDropBlock& drop)
{
    uint64_t units = 1; // the closing empty name
    for (const std::u16string& name : drop.names)
        units += uint64_t(name.size()) + 1;
    std::vector<uint8_t> b;
    b.reserve(size_t(20 + 2 * units));
    auto put32 = [&b](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    put32(20); // where the names begin
    put32(uint32_t(drop.x));
    put32(uint32_t(drop.y));
    put32(0); // not in the non-client area
    put32(1); // UTF-16 names
    auto putUnit = [&b](char16_t c) {
        b.push_back(uint8_t(c));
        b.push_back(uint8_t(c >> 8));
    };
    for (const std::u16string& name : drop.names) {
        for (char16_t c : name)
            putUnit(c);
        putUnit(0);
    }
    putUnit(0);
    return b;
}
