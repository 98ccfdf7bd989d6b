// Function objects and the library's two ready-made function sets.
#include "kelmlib/formula/Cparser.h"

SMathFunction::~SMathFunction() {}
bool SMathFunction::Calc(VARCONTAINER&, SFastMathParser*)
{
    return true;
}
bool SMathFunction::CalcTextual(AnsiString& result)
{
    result = AnsiString();
    return true;
}
VCustomFunc::~VCustomFunc() {}

#define STUB_FUNCTION(cls)                                                                                   \
    cls::cls() {}                                                                                            \
    bool cls::Calc(VARCONTAINER&, SFastMathParser*)                                                          \
    {                                                                                                        \
        return true;                                                                                         \
    }
STUB_FUNCTION(FIFEQUAL)
STUB_FUNCTION(FIFINRANGE)
STUB_FUNCTION(FIFSMALLER)
STUB_FUNCTION(FIFGREATER)
STUB_FUNCTION(FMax)
STUB_FUNCTION(FMin)
STUB_FUNCTION(VArcCos)
STUB_FUNCTION(VArcCosh)
STUB_FUNCTION(VArcSin)
STUB_FUNCTION(VArcSinh)
STUB_FUNCTION(VArcTanh)
STUB_FUNCTION(VCosh)
STUB_FUNCTION(VCotan)
STUB_FUNCTION(VCycleToRad)
STUB_FUNCTION(VDegToRad)
STUB_FUNCTION(VGradToRad)
STUB_FUNCTION(VHypot)
STUB_FUNCTION(VLogN)
STUB_FUNCTION(VPower)
STUB_FUNCTION(VRadToCycle)
STUB_FUNCTION(VRadToDeg)
STUB_FUNCTION(VRadToGrad)
STUB_FUNCTION(VSinh)
STUB_FUNCTION(VTan)
STUB_FUNCTION(VTanh)
STUB_FUNCTION(VMax)
STUB_FUNCTION(VMin)

void FillFunctionLibByElementary(UserFuncContainer*) {}
void FillFuncsFor(ResourceManager&) {}
