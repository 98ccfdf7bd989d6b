// AddBreaked on raw bytes, then every getter with every name, value and name,value of what was read,
// and the writer. Nothing may throw.
#include "Objequ.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AnsiString text(reinterpret_cast<const char*>(data), int(size));
    OBJEQU_HOLDER h;
    h.AddBreaked(text);

    // The loaders below add entries: take the keys first.
    std::vector<AnsiString> specs;
    int taken = 0;
    // A bound on the keys keeps each run short; long runs are still read whole above.
    for (OBJEQU_HOLDER::Node* n = h.Head; n && taken < 64; n = n->Next, ++taken) {
        specs.push_back(n->Item->Name);
        specs.push_back(n->Item->value);
        specs.push_back(n->Item->Name + AnsiString(",") + n->Item->value);
    }
    specs.push_back(text);
    for (const AnsiString& spec : specs) {
        h.GetValue(spec);
        h.GetValue(spec.c_str());
        h.GetNameByValue(spec);
        h.GetAsIntE(spec);
        h.GetAsColorE(spec);
        h.GetAsBoolE(spec);
    }
    h.recordMissing = true;
    for (const AnsiString& spec : specs) {
        h.LoadAsInt(spec, -7);
        h.LoadAsFloat(spec, 2.5);
        h.LoadAsBool(spec, true);
    }

    OBJEQU_HOLDER back;
    back.extendedEntries = true;
    back.AddBreaked(h.GetAllAsText(AnsiString("="), AnsiString(";")));
    return 0;
}
