// The holder's writer against its reader: entries read from raw bytes, and entries added with raw
// names and values, are written, read back and written again. Every value read back is the one
// GetValue gave before, nothing else is read back, and the second text is the first byte for byte.
#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Structtxt.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(OBJEQU_HOLDER& h)
{
    const AnsiString first = h.GetAllAsText(AnsiString("="), AnsiString(";"));
    StructTXTReader back;
    if (back.ParseText(first, true, false, true) != 0 || back.children.Count != 0)
        std::abort();
    int32_t written = 0;
    for (OBJEQU_HOLDER::Node* n = h.Head; n; n = n->Next) {
        const std::string name = n->Item->Name.str();
        if (name.empty() || n->Item->value.IsEmpty() || !back.values.FindByName(n->Item->Name))
            continue;
        ++written;
        if (back.values.GetValue(n->Item->Name).str() != h.GetValue(n->Item->Name).str())
            std::abort();
    }
    if (back.values.Count != written)
        std::abort();
    if (back.values.GetAllAsText(AnsiString("="), AnsiString(";")).str() != first.str())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    StructTXTReader parsed;
    parsed.ParseText(AnsiString(bytes), size % 2 == 0, false, true);
    Check(parsed.values);

    // Raw pairs: the bytes up to the first zero name the entry, the rest is its value, per line.
    OBJEQU_HOLDER made;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        size_t cut = line.find('\0');
        if (cut != std::string::npos)
            made.AddEntry(AnsiString(line.substr(0, cut)), AnsiString(line.substr(cut + 1)));
        start = end + 1;
    }
    Check(made);
    return 0;
}
