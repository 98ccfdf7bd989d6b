// A script comes from a sheet, a project file or a cell: any bytes may be handed to ParseSource. The
// first byte picks the way in (the text overload, silent or with a listener, or the memory-block
// overload); the rest is the script. Nothing may escape the run: errors become lines of the engine's
// error list. Afterwards every variable and function is listed as the host would list them, and the
// nesting budget is whole again.
#include "kelmlib/formula/Cparser.h"

#include "kelmlib/base/Usefullib.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "formula_script: %s\n", what);
        std::abort();
    }
}

// Reads what it is told, as a debugger would show it.
class Listener : public vMathDebugListener {
public:
    void Notify(const AnsiString& command, const AnsiString& text) override
    {
        Check(command.Length() > 0, "a notification without its command");
        length_ += size_t(text.Length());
    }

private:
    size_t length_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 3;
    const char* script = reinterpret_cast<const char*>(data + 1);
    const int length = int(size - 1);

    MATHENGINE engine;
    Listener listener;
    if (mode == 0) {
        engine.ParseSource(AnsiString(script, length), true);
    } else if (mode == 1) {
        engine.debugListener = &listener;
        engine.ParseSource(AnsiString(script, length), false);
    } else {
        engine.debugListener = &listener;
        TMEM block(length + 1);
        if (length > 0)
            std::memcpy(block.data, script, size_t(length));
        block.data[length] = 0;
        engine.ParseSource(block);
    }
    Check(vEvalNesting::Current() == 0, "the run left weight on the nesting budget");

    AnsiString name, value;
    for (int32_t i = 0; i <= engine.vars.LastIndex(); ++i) {
        if (engine.GetVarNameAndValueByNum(i, name, value)) {
            AnsiString text;
            Check(engine.GetTextValueByName(name.c_str(), text) >= 0,
                  "a listed variable is not found by name");
        }
    }
    if (engine.textFunctions && engine.textFunctions->objects)
        for (int32_t i = 0; i <= engine.textFunctions->objects->LastIndex(); ++i)
            engine.GetFuncNameAndArgListByNum(i, name, value);
    return 0;
}
