// An expression comes from a cell, a script or a project file: any bytes may be handed to Exec. They
// are evaluated by a project engine that holds the elementary and the conditional functions, so that
// calls of library functions are read as well as the built-ins. An error is an Exception; a parser
// error's message is also the parser's last error. Whatever happens, the caller's floating-point
// control words are given back and the nesting budget is whole again.
#include "kelmlib/formula/Cparser.h"

#include "classlib/core/Exception.h"

#include <cfenv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "formula_exec: %s\n", what);
        std::abort();
    }
}

ResourceManager& Engine()
{
    // Made once and kept: the function tables do not change between inputs.
    static ResourceManager* engine = [] {
        auto* e = new ResourceManager;
        FillFuncsFor(*e);
        FillFunctionLibByElementary(&e->ownFunctions);
        return e;
    }();
    return *engine;
}

#if defined(__x86_64__) && defined(__GLIBC__)
struct ControlWords {
    unsigned x87, sse;
};
ControlWords Current()
{
    fenv_t env;
    fegetenv(&env);
    return {env.__control_word, env.__mxcsr & 0xFFC0u};
}
bool operator==(const ControlWords& a, const ControlWords& b)
{
    return a.x87 == b.x87 && a.sse == b.sse;
}
#else
struct ControlWords {
    bool operator==(const ControlWords&) const { return true; }
};
ControlWords Current()
{
    return {};
}
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ResourceManager& engine = Engine();
    const AnsiString source(reinterpret_cast<const char*>(data), int(size));
    const ControlWords before = Current();
    try {
        const VARCONTAINER v = engine.Exec(source);
        Check(v.type == meEmpty || v.type == meNumber || v.type == meText, "a value of no kind");
    } catch (const Exception& e) {
        // The parser's own errors begin with "#"; a hexadecimal literal of too many digits raises the
        // class library's conversion error instead.
        if (e.Message.Length() > 0 && e.Message.c_str()[0] == '#')
            Check(std::strcmp(GlobalParseCurrentError.Value().c_str(), e.Message.c_str()) == 0,
                  "the error raised is not the parser's last error");
    }
    Check(Current() == before, "the floating-point control words were not given back");
    Check(vEvalNesting::Current() == 0, "evaluation left weight on the nesting budget");
    return 0;
}
