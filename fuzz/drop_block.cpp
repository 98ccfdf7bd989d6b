// A shell drop's block comes from another program. Besides running the reader on any bytes, each
// input checks what the reader promises: a refused block gives no names, a read one gives names
// without zeros that the block holds, and a wide list written back into a block reads the same.
#include "kelmlib/base/Dropblock.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "drop_block: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vDropBlock drop;
    const bool whole = ReadDropBlock(data, size, drop);
    if (!whole) {
        Check(drop.names.empty(), "a refused block gave names");
        return 0;
    }
    size_t characters = 0;
    for (const std::u16string& name : drop.names) {
        Check(!name.empty(), "an empty name");
        Check(name.find(u'\0') == std::u16string::npos, "a zero inside a name");
        characters += name.size() + 1;
    }
    Check(characters <= size, "more names than the block holds");
    const std::vector<uint8_t> again = WriteDropBlock(vDropBlock{0, 0, drop.names});
    vDropBlock reread;
    Check(ReadDropBlock(again.data(), again.size(), reread), "a written block was refused");
    Check(reread.names == drop.names, "a written block reads differently");
    return 0;
}
