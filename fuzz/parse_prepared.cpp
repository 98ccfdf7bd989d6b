// ParseText with the text preparation, as the settings, template, bookmark and skin loaders call it
// (and once keeping the blanks). Nothing may throw.
#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/Vparse.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Walk(StructTXTReader& r)
{
    r.values.GetValue("objectName");
    for (FOBJLIST<StructTXTReader>::Node* n = r.children.Head; n; n = n->Next) {
        r.FindObjectStruct(n->Item->Name);
        Walk(*n->Item);
    }
}

// The whole tree as text, to compare two parses.
std::string Dump(StructTXTReader& r)
{
    std::string out = r.type.str() + "|" + r.Name.str() + "{";
    for (FOBJLIST<OBJEQ>::Node* n = r.values.Head; n; n = n->Next)
        out += n->Item->Name.str() + "=" + n->Item->value.str() + ";";
    for (FOBJLIST<StructTXTReader>::Node* n = r.children.Head; n; n = n->Next)
        out += Dump(*n->Item);
    return out + "}";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnsiString text(reinterpret_cast<const char*>(data), int(size));
    StructTXTReader r;
    r.ParseText(text, true, false, true);
    // Prepared by the parse or before it, the text gives the same tree.
    StructTXTReader viaPrepared;
    viaPrepared.ParseText(AnsiString(PreparedText(text, true)), false, false, true);
    if (Dump(r) != Dump(viaPrepared))
        __builtin_trap();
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
