// The script engine.
#include "kelmlib/formula/Cparser.h"

vMathDebugListener::~vMathDebugListener() {}

MATHENGINE::MATHENGINE() {}
MATHENGINE::~MATHENGINE() {}
void MATHENGINE::FreeAll() {}
void MATHENGINE::ParseSource(const AnsiString&, bool) {}
void MATHENGINE::ParseSource(TMEM&) {}
void MATHENGINE::ParseSourceInternal(const kl&) {}
int32_t MATHENGINE::ParseBlock(char*, AnsiString&, AnsiString&)
{
    return 0;
}
bool MATHENGINE::DetectIfBody(char*, char*&, char*&, char*&, char*&, char*&)
{
    return false;
}
bool MATHENGINE::GetVar(const AnsiString&, VARCONTAINER&)
{
    return false;
}
int32_t MATHENGINE::CreateNewVar(const VARCONTAINER&)
{
    return -1;
}
int32_t MATHENGINE::GetNumValueByName(const char*, VARCONTAINER&)
{
    return -1;
}
int32_t MATHENGINE::GetTextValueByName(const char*, AnsiString&)
{
    return -1;
}
int32_t MATHENGINE::SetQuerryVarByName(const char*, const AnsiString&)
{
    return -1;
}
int32_t MATHENGINE::SetQuerryVarByName(const char*, const long double&, meTypeOfVar)
{
    return -1;
}
bool MATHENGINE::GetVarNameAndValueByNum(int32_t, AnsiString&, AnsiString&)
{
    return false;
}
bool MATHENGINE::GetFuncNameAndArgListByNum(int32_t, AnsiString&, AnsiString&)
{
    return false;
}

int32_t ReadAbsTimeRus(const char*, const char*, int&, int&, int&, int&, int&, int&)
{
    return 0;
}
int32_t ReadAbsTimeLat(const char*, const char*, int&, int&, int&, int&, int&, int&)
{
    return 0;
}
double GetNumberFromStr(const char*, int& consumed, bool)
{
    consumed = 0;
    return 0;
}
int32_t SkipBlockOfStr(const char*, const char*)
{
    return 0;
}
