// Functions written in the script language.
#include "kelmlib/formula/Cparser.h"

int32_t UserFuncContainer::CreateNewTextFunc(const char*, const char*, MATHENGINE*)
{
    return -1;
}
SMathTextFunction::~SMathTextFunction() {}
bool SMathTextFunction::Calc(VARCONTAINER&, SFastMathParser*)
{
    return true;
}
