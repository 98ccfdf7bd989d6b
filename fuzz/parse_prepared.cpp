// ParseText with the text preparation, as the settings, template, bookmark and skin loaders call it
// (and once keeping the blanks). Nothing may throw.
#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/Vparse.h"

#include <cstddef>
#include <cstdint>

namespace {

void Walk(StructTXTReader& r)
{
    r.values.GetValue("objectName");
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
    r.ParseText(text, true, false, true);
    Walk(r);
    StructTXTReader blanks;
    blanks.ParseText(text, true, false, false);
    Walk(blanks);

    AnsiString prepared;
    PrepareTextForParsing(text, nullptr, &prepared, true);
    TrimComment(prepared);
    GetStringText(prepared);
    for (int32_t pos = 1; pos <= prepared.Length();) {
        int32_t before = pos;
        GetWordFromPos(prepared, pos);
        if (pos <= before)
            __builtin_trap(); // the word walk must always move on
    }
    return 0;
}
