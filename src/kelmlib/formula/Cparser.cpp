// The expression parser.
#include "kelmlib/formula/Cparser.h"

#include "classlib/core/Exception.h"

SFastMathParser::SFastMathParser() {}
SFastMathParser::~SFastMathParser() {}
bool SFastMathParser::GetVar(const AnsiString&, VARCONTAINER&)
{
    return false;
}
void SFastMathParser::SetGlobalFunctionLibrary(UserFuncContainer* functions,
                                               UserFuncContainer* userTextFunctions)
{
    globalFunctions = functions;
    textFunctions = userTextFunctions;
}
VARCONTAINER SFastMathParser::Exec(const AnsiString&)
{
    return VARCONTAINER();
}
VARCONTAINER SFastMathParser::Calculate()
{
    return VARCONTAINER();
}
VARCONTAINER SFastMathParser::SubTerm()
{
    return VARCONTAINER();
}
VARCONTAINER SFastMathParser::Term()
{
    return VARCONTAINER();
}
bool SFastMathParser::GetNumber(VARCONTAINER&)
{
    return false;
}
bool SFastMathParser::GetConst(VARCONTAINER&)
{
    return false;
}
bool SFastMathParser::GetVarByName(VARCONTAINER&)
{
    return false;
}
bool SFastMathParser::GetUserFunction(SMathFunction**)
{
    return false;
}
bool SFastMathParser::GetFunction(TParserFunc&)
{
    return false;
}
SMathFunction* SFastMathParser::FindFunction(const char*)
{
    return nullptr;
}
void SFastMathParser::RaiseParseError(int32_t, const char*)
{
    throw Exception("#Syntax error.");
}

vEvalNesting::vEvalNesting(SFastMathParser&, int32_t weight) : weight_(weight) {}
vEvalNesting::~vEvalNesting() {}
int32_t vEvalNesting::Current()
{
    return 0;
}

long double GetFormulaValue(const AnsiString&)
{
    return 0;
}
