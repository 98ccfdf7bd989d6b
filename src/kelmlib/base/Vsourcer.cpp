/*
 * Supplies a host that answers nothing: the virtual handlers ignore their arguments and return
 * neutral results, while the two numeric readers go through the overridable GetVarValue, so a host
 * that overrides only that one can serve numbers as well.
 */
#include "kelmlib/base/Vsourcer.h"

#include "kelmlib/base/Vformat.h"

#include <cmath>

vVariableValueSourcer::vVariableValueSourcer() : IntArgs{0, 0, 0, 0}, ArgMem(-1) {}

vVariableValueSourcer::~vVariableValueSourcer() {}

AnsiString vVariableValueSourcer::GetVarValue(const AnsiString&, bool*, bool)
{
    return AnsiString();
}

bool vVariableValueSourcer::SendCommand(const AnsiString&, const AnsiString&, const AnsiString&, TMEM*)
{
    return true;
}

bool vVariableValueSourcer::SendCommandArg(int32_t, void*)
{
    return true;
}

bool vVariableValueSourcer::GetAnswer(AnsiString&)
{
    return true;
}

FPACK* vVariableValueSourcer::GetPacket(const AnsiString&)
{
    return nullptr;
}

double vVariableValueSourcer::GetVarAsFloat(const AnsiString& name, bool* found)
{
    AnsiString text = GetVarValue(name, found, false);
    // Without a found pointer the text is converted whether or not the host knew the name.
    if (found && !*found)
        return 0;
    return double(StrToLDouble(text));
}

int32_t vVariableValueSourcer::GetVarAsInt(const AnsiString& name, bool* found)
{
    AnsiString text = GetVarValue(name, found, false);
    if (found && !*found)
        return 0;
    // The fraction is dropped toward zero before the range tests, so 2.9 gives 2 and -2.9 gives
    // -2.
    long double v = std::trunc(atoN(text));
    // A value outside 32 bits has no integer form; keep to the nearest end instead of undefined
    // conversion.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0L)
        return INT32_MAX;
    if (v <= -2147483648.0L)
        return INT32_MIN;
    return int32_t(v);
}
