// Formula values, the slot tables and the process-wide tables.
#include "kelmlib/formula/Cparser.h"

SMathObject::~SMathObject() {}
void SMathObject::SetName(const AnsiString& newName)
{
    name = newName;
}

VARCONTAINER::VARCONTAINER(const AnsiString& t) : type(meText), text(t) {}
VARCONTAINER& VARCONTAINER::operator=(const VARCONTAINER& other)
{
    type = other.type;
    text = other.text;
    number = other.number;
    return *this;
}
VARCONTAINER::~VARCONTAINER() {}
VARCONTAINER VARCONTAINER::operator+(VARCONTAINER) const
{
    return VARCONTAINER();
}
VARCONTAINER VARCONTAINER::operator-(VARCONTAINER) const
{
    return VARCONTAINER();
}
VARCONTAINER VARCONTAINER::operator*(VARCONTAINER) const
{
    return VARCONTAINER();
}
VARCONTAINER VARCONTAINER::operator/(VARCONTAINER) const
{
    return VARCONTAINER();
}
long double VARCONTAINER::NumericValue() const
{
    return 0;
}
void VARCONTAINER::SetNumber(long double) {}
void VARCONTAINER::SetText(const AnsiString&) {}
void VARCONTAINER::SetValue(const AnsiString&, SFastMathParser*) {}
void VARCONTAINER::GetTextValue(AnsiString&, const AnsiString&) const {}
AnsiString VARCONTAINER::GetAsText(const AnsiString&) const
{
    return AnsiString();
}

MathObjectContainer::MathObjectContainer(int32_t) {}
MathObjectContainer::~MathObjectContainer() {}
void MathObjectContainer::Allocate(int32_t) {}
void MathObjectContainer::InitSlots() {}
int32_t MathObjectContainer::IndexOf(const char*) const
{
    return -1;
}
int32_t MathObjectContainer::Delete(const char*)
{
    return -1;
}
int32_t MathObjectContainer::FindFreeSlot() const
{
    return -1;
}
void MathObjectContainer::Clear() {}
int32_t MathObjectContainer::Register(SMathObject* o)
{
    delete o;
    return -1;
}
SMathObject* MathObjectContainer::At(int32_t) const
{
    return nullptr;
}
SMathObject* MathObjectContainer::Detach(int32_t)
{
    return nullptr;
}

UserFuncContainer::UserFuncContainer(int32_t) {}
UserFuncContainer::~UserFuncContainer() {}
void UserFuncContainer::Allocate(int32_t) {}

namespace {
UserFuncContainer& FunctionsTable()
{
    static UserFuncContainer* table = new UserFuncContainer(200);
    return *table;
}
UserFuncContainer& TextFunctionsTable()
{
    static UserFuncContainer* table = new UserFuncContainer(200);
    return *table;
}
MathObjectContainer& VarsTable()
{
    static MathObjectContainer* table = new MathObjectContainer(500);
    return *table;
}
AnsiString& ErrorText()
{
    static AnsiString* text = new AnsiString();
    return *text;
}
} // namespace

vFormulaGlobal<UserFuncContainer> GlobalFunctionLibrary(FunctionsTable);
vFormulaGlobal<UserFuncContainer> GlobalTextFunctionLibrary(TextFunctionsTable);
vFormulaGlobal<MathObjectContainer> globalVarsLibrary(VarsTable);
vFormulaGlobal<AnsiString> GlobalParseCurrentError(ErrorText);
void CparserStartup() {}
void CparserShutdown() {}

bool IsExpression(const AnsiString&)
{
    return false;
}
