// AddBreaked on raw bytes, then every getter with every name, value and name,value of what was read,
// and the writer. Nothing may throw.
#include "kelmlib/base/Objequ.h"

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
    std::vector<AnsiString> keyDefs;
    int taken = 0;
    // A bound on the keys keeps each run short; long runs are still read whole above.
    for (OBJEQU_HOLDER::Node* n = h.Head; n && taken < 64; n = n->Next, ++taken) {
        keyDefs.push_back(n->Item->Name);
        keyDefs.push_back(n->Item->value);
        keyDefs.push_back(n->Item->Name + AnsiString(",") + n->Item->value);
    }
    keyDefs.push_back(text);
    for (const AnsiString& keyDef : keyDefs) {
        h.GetValue(keyDef);
        h.GetValue(keyDef.c_str());
        h.GetNameByValue(keyDef);
        h.GetAsIntE(keyDef);
        h.GetAsColorE(keyDef);
        h.GetAsBoolE(keyDef);
    }
    h.recordMissing = true;
    for (const AnsiString& keyDef : keyDefs) {
        h.LoadAsInt(keyDef, -7);
        h.LoadAsFloat(keyDef, 2.5);
        h.LoadAsBool(keyDef, true);
    }

    OBJEQU_HOLDER back;
    back.extendedEntries = true;
    back.AddBreaked(h.GetAllAsText(AnsiString("="), AnsiString(";")));
    return 0;
}
