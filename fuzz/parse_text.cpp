// ParseText on raw bytes, as a caller that prepared the text itself hands it over; then the tree is
// walked the way the settings readers walk it. Nothing may throw.
#include "kelmlib/base/Structtxt.h"

#include <cstddef>
#include <cstdint>

namespace {

void Walk(StructTXTReader& r)
{
    r.values.GetValue("objectName");
    r.values.GetAllAsText(AnsiString("="), AnsiString(";"));
    for (FOBJLIST<StructTXTReader>::Node* n = r.children.Head; n; n = n->Next) {
        r.FindObjectStruct(n->Item->Name);
        Walk(*n->Item);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnsiString text(reinterpret_cast<const char*>(data), int(size));
    StructTXTReader r;
    r.ParseText(text, false, false, true);
    Walk(r);
    // A second parse into the same reader, adding to what is there.
    r.ParseText(text, false, true, true);
    return 0;
}
