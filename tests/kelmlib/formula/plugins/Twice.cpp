// A plug-in function library for the project engine's tests, built twice: both builds offer a
// function "twice" (the first gives 2x, the second 2x + 1) and one function of their own ("first",
// x + 100, or "second", x + 200).
#include "kelmlib/formula/Cparser.h"

#ifndef TWICE_PLUGIN_VARIANT
#error "TWICE_PLUGIN_VARIANT is 1 or 2"
#endif

#ifdef _WIN32
#define PLUGIN_EXPORT __declspec(dllexport)
#else
#define PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

namespace {

// One argument; the result is factor * x + offset.
class vLinearFunction : public SMathFunction {
public:
    vLinearFunction(const char* functionName, long double factor, long double offset)
        : factor_(factor), offset_(offset)
    {
        SetName(functionName);
        paramCount = 1;
    }

    bool Calc(VARCONTAINER& result, SFastMathParser*) override
    {
        result.SetNumber(params[0].NumericValue() * factor_ + offset_);
        return true;
    }

private:
    long double factor_;
    long double offset_;
};

} // namespace

extern "C" {

PLUGIN_EXPORT int32_t CPARSER_CDECL DLLLibGetNumFunctionsContains()
{
    return 2;
}

PLUGIN_EXPORT SMathFunction* CPARSER_CDECL DLLLibAllocateAndGetFuncByNum(int32_t index)
{
    switch (index) {
    case 0:
        return new vLinearFunction("twice", 2, TWICE_PLUGIN_VARIANT == 1 ? 0 : 1);
    case 1:
        return TWICE_PLUGIN_VARIANT == 1 ? new vLinearFunction("first", 1, 100)
                                         : new vLinearFunction("second", 1, 200);
    default:
        return nullptr;
    }
}

} // extern "C"
