// Functions written in the script language: the statement name(a, b) = { ... } makes one, and an
// expression calls it like any library function. Its body runs in a scope of its own that sees the
// caller's variables and functions; the scope and whatever the body assigned go when the call
// ends, so every call starts afresh and the caller's variables are never touched.
#include "kelmlib/formula/Cparser.h"

#include "classlib/core/Exception.h"

#include <memory>

int32_t UserFuncContainer::CreateNewTextFunc(const char* declaration, const char* body, MATHENGINE* engine)
{
    auto function = std::make_unique<SMathTextFunction>();
    function->body = AnsiString(body);
    function->engine = engine;
    const char* p = declaration ? declaration : "";
    const char* nameStart = p;
    while (IsScriptNameChar(*p))
        ++p;
    function->SetName(AnsiString(nameStart, int(p - nameStart)));
    if (*p)
        ++p; // the "("
    while (*p && *p != ')') {
        const char* parameter = p;
        while (IsScriptNameChar(*p))
            ++p;
        if (p == parameter) {
            ++p;
            continue;
        }
        if (function->paramCount < maxFunctionParams) {
            VARCONTAINER& slot = function->params[function->paramCount++];
            slot.SetName(AnsiString(parameter, int(p - parameter)));
            slot.SetNumber(0);
        }
    }
    if (!objects)
        return -1;
    return objects->Register(function.release());
}

SMathTextFunction::~SMathTextFunction() {}

bool SMathTextFunction::Calc(VARCONTAINER& result, SFastMathParser* owner)
{
    // Without a caller the scope is a plain engine on the process-wide tables.
    std::unique_ptr<MATHENGINE> scope;
    if (!owner)
        scope = std::make_unique<MATHENGINE>();
    SFastMathParser& caller = owner ? *owner : *scope;
    // Past its limits this raises "#Syntax error.", which the caller's evaluation reports.
    vScriptCall call(caller, size_t(body.Length()));
    if (!scope) {
        scope = std::make_unique<MATHENGINE>();
        scope->outerScope = owner;
        scope->SetGlobalFunctionLibrary(owner->globalFunctions, owner->textFunctions);
        scope->globalVars = owner->globalVars;
    }
    for (int32_t i = 0; i < paramCount && i < maxFunctionParams; ++i) {
        scope->vars.Delete(params[i].name.c_str());
        scope->CreateNewVar(params[i]);
    }
    AnsiString escaped;
    try {
        scope->ParseSource(body, false);
    } catch (const Exception& e) {
        escaped = e.Message;
        scope->errors.Add(e.Message + "(error in function)");
    }
    // The body's error lines go to the run the call belongs to: the parser at the end of the chain of
    // scopes, which every nested call hands its lines to directly, so that no line is copied twice.
    if (owner) {
        SFastMathParser* run = owner;
        while (run->outerScope)
            run = run->outerScope;
        for (auto* node = scope->errors.Head; node; node = node->Next)
            if (node->Item)
                run->errors.Add(*node->Item);
    }
    const auto* value = static_cast<const VARCONTAINER*>(scope->vars.At(scope->vars.IndexOf(name.c_str())));
    if (value)
        result = *value;
    else
        result.SetText(escaped);
    return true;
}
