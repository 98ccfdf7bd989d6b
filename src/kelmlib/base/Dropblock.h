// The file list of a shell drop (the CF_HDROP block): a 20-byte header, then the names one after
// another, each ended by a zero character, the list ended by an empty name. Read in one pass, bounded
// by the block's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct vDropBlock {
    int32_t x = 0; // the drop point as the block holds it
    int32_t y = 0;
    std::vector<std::u16string> names; // in drop order; 8-bit names from the system code page
};

// False, with drop left empty, when the header does not fit, the first name does not lie inside the
// block, or a name runs past the block's end: a damaged block gives no names at all. An empty list
// is no failure.
bool ReadDropBlock(const void* block, size_t size, vDropBlock& drop);
// The block of the drop with UTF-16 names, as the shell makes one.
std::vector<uint8_t> WriteDropBlock(const vDropBlock& drop);
