// The formula engine: named values, the fixed-slot tables of values and functions, the one-pass
// expression parser, function objects with the library's two ready-made sets, the script engine
// and the project engine with its sheets and plug-in libraries.
//
// Everything here is evaluated from text that comes from files and cells: no input may crash,
// hang or write out of bounds. Nesting (parentheses, calls, script functions calling themselves) is
// limited; evaluation runs with every x87 exception masked at extended precision and gives the
// caller's floating-point environment back.
#pragma once

#include "kelmlib/base/Fobjlist.h"

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <utility>
#include <vector>

class kl;
class TMEM;
class SFastMathParser;
class MATHENGINE;
class ResourceManager;

// ---------------------------------------------------------------------------------------------
// Values and tables

// The kind of a formula value.
enum meTypeOfVar : uint8_t { meEmpty = 0, meNumber = 1, meText = 2 };

// The root of every named formula object. The tables compare the hash before the name, so whoever
// names an object sets both (SetName does).
class SMathObject {
public:
    AnsiString name;
    uint16_t hash = 0;

    SMathObject() = default;
    SMathObject(const SMathObject&) = default;
    SMathObject(SMathObject&&) noexcept = default;
    SMathObject& operator=(const SMathObject&) = default;
    SMathObject& operator=(SMathObject&&) noexcept = default;
    // Tables own their objects and destroy them whole; a plug-in's objects are destroyed by the
    // code of the module that made them.
    virtual ~SMathObject();

    void SetName(const AnsiString& newName);
};

// A formula value: empty, a number or a text. Both fields are always present; the one of the kind
// carries the value.
class VARCONTAINER : public SMathObject {
public:
    meTypeOfVar type = meEmpty;
    AnsiString text;
    long double number = 0;

    VARCONTAINER() = default;
    // An unnamed text value.
    explicit VARCONTAINER(const AnsiString& t);
    // Copies all five fields.
    VARCONTAINER(const VARCONTAINER& other) = default;
    // Copies kind, text and number: the target keeps its own name and hash.
    VARCONTAINER& operator=(const VARCONTAINER& other);
    // Moves all five fields.
    VARCONTAINER(VARCONTAINER&& other) noexcept = default;
    // Moves kind, text and number: the target keeps its own name and hash.
    VARCONTAINER& operator=(VARCONTAINER&& other) noexcept
    {
        if (this != &other) {
            type = other.type;
            text = std::move(other.text);
            number = other.number;
        }
        return *this;
    }
    ~VARCONTAINER() override;

    // The four value operators; each gives a new unnamed value. Kinds are never converted.
    VARCONTAINER operator+(VARCONTAINER r) const;
    VARCONTAINER operator-(VARCONTAINER r) const;
    VARCONTAINER operator*(VARCONTAINER r) const;
    VARCONTAINER operator/(VARCONTAINER r) const;
    // In place: this = this op r by the value operators above (op is '+', '-', '*' or '/'); the
    // name stays.
    void Combine(char op, const VARCONTAINER& r);

    // The numeric reading: a number itself, a text its leading decimal number (0 when none), an
    // empty value 0.
    long double NumericValue() const;
    // Kind number with an empty text; kind text with number 0.
    void SetNumber(long double value);
    void SetText(const AnsiString& value);

    // Sets the value from a source text, evaluating formulas with the parser; evaluation errors
    // never escape: the value then holds the message and the parser's error list gets a line.
    void SetValue(const AnsiString& source, SFastMathParser* parser);
    // The text form: "Unknown type", a number as the engine prints it, a text in single quotes.
    // A caller's printf format is used only when it holds exactly one conversion of the value's
    // kind (no "%n", no "*"); any other format gives the default form.
    void GetTextValue(AnsiString& t, const AnsiString& format) const;
    // The text form without enclosing quotes.
    AnsiString GetAsText(const AnsiString& format) const;
};

// A table of a fixed number of slots, each owning one object or nothing. Slot indices are visible
// to callers and stay valid while their object lives.
//
// A name is found through an index of the names of the held objects, and the first free slot through
// a list of the slots freed below those never used, so neither a search nor an addition walks the
// slots: a sheet's table holds a variable per formula cell, tens of thousands of them. The slots are
// written only through the operations below, each of which keeps both up to date. An object keeps its
// name while the table holds it (to rename one, take it out and register it again).
class MathObjectContainer {
public:
    constexpr MathObjectContainer() = default;
    // Allocates the slots and frees them all.
    explicit MathObjectContainer(int32_t slots);
    MathObjectContainer(const MathObjectContainer&) = delete;
    MathObjectContainer& operator=(const MathObjectContainer&) = delete;
    // Clear, then the slots are released.
    ~MathObjectContainer();

    // Allocates the given number of slots (a table made empty) and calls InitSlots.
    void Allocate(int32_t slots);
    // Every slot free, lastIndex 0. The objects the slots held are no longer the table's.
    void InitSlots();
    // The number of slots.
    int32_t Capacity() const { return capacity; }
    // The highest slot index that has been filled; every object lies in 0 .. LastIndex().
    int32_t LastIndex() const { return lastIndex; }
    // The slot of the first object of that name (hash compared first, then the name), or -1.
    int32_t IndexOf(const char* name) const;
    // The index of the slot that held it (its object destroyed), or -1.
    int32_t Delete(const char* name);
    int32_t FindFreeSlot() const;
    // Destroys every object; lastIndex becomes 0.
    void Clear();
    // Registration: an object of the same name is destroyed and replaced; the new one takes the
    // first free slot. A full table destroys o. Returns the slot index or -1.
    int32_t Register(SMathObject* o);
    // Puts o into the first free slot without looking for one of the same name (IndexOf then finds
    // the lower of the two). A full table destroys o. Returns the slot index or -1.
    int32_t Add(SMathObject* o);
    // The object of a slot; null for a free slot or an index out of range.
    SMathObject* At(int32_t index) const;
    // Removes the object of a slot without destroying it (lastIndex follows Delete's rule).
    SMathObject* Detach(int32_t index);
    // More slots (never fewer); every object keeps its slot. A size that cannot be had throws
    // std::bad_alloc and leaves the table as it was.
    void Grow(int32_t slots);

private:
    // One entry of the name index: a slot and the hash of its object's name; free and removed
    // entries hold a negative slot.
    struct NameEntry {
        int32_t slot;
        uint32_t key;
    };

    int32_t Place(SMathObject* o);
    void IndexSlot(int32_t slot);
    void UnindexSlot(int32_t slot);
    void RebuildIndex(size_t entries);
    void ForgetSlots();

    SMathObject** items = nullptr;
    int32_t capacity = 0;
    int32_t lastIndex = 0;
    // Open addressing, a power of two of entries at most half taken (removed entries count).
    std::vector<NameEntry> names_;
    size_t namesTaken_ = 0;
    // Every slot from untouched_ on is free; the free slots below it are in freed_, a heap whose
    // front is the lowest.
    int32_t untouched_ = 0;
    std::vector<int32_t> freed_;
};

// A parser's function table in its owned form.
class UserFuncContainer {
public:
    MathObjectContainer* objects = nullptr;

    constexpr UserFuncContainer() = default;
    explicit UserFuncContainer(int32_t slots);
    UserFuncContainer(const UserFuncContainer&) = delete;
    UserFuncContainer& operator=(const UserFuncContainer&) = delete;
    ~UserFuncContainer();

    // Makes the table when there is none.
    void Allocate(int32_t slots);
    // A function written in the script language from a declaration name(a, b, ...) and its body,
    // registered here; the slot index or -1.
    int32_t CreateNewTextFunc(const char* declaration, const char* body, MATHENGINE* engine);
};

// One of the process-wide tables under its global name. It holds nothing itself (the table is made
// on first use, so nothing runs when the library loads) and is used as the table it stands for:
// &GlobalFunctionLibrary is the table's address, GlobalParseCurrentError converts to the text.
template <class T>
class vFormulaGlobal {
public:
    constexpr explicit vFormulaGlobal(T& (*get)()) : get_(get) {}
    vFormulaGlobal(const vFormulaGlobal&) = delete;

    T& Value() const { return get_(); }
    operator T&() const { return get_(); }
    T* operator&() const { return &get_(); }
    T* operator->() const { return &get_(); }
    vFormulaGlobal& operator=(const T& value)
    {
        get_() = value;
        return *this;
    }

private:
    T& (*get_)();
};

// The process-wide tables. Start-up makes them (once, however often it is asked for: every engine
// and parser asks); shut-down destroys what they hold, and a later start-up makes them afresh.
// Nothing destroys them at process exit, when plug-in modules may be gone already.
extern vFormulaGlobal<UserFuncContainer> GlobalFunctionLibrary;     // 200 slots; plug-ins go here
extern vFormulaGlobal<UserFuncContainer> GlobalTextFunctionLibrary; // 200 slots; a host's text functions
extern vFormulaGlobal<MathObjectContainer> globalVarsLibrary;       // 500 slots
extern vFormulaGlobal<AnsiString> GlobalParseCurrentError;          // the text of the last parser error
void CparserStartup();
void CparserShutdown();

// ---------------------------------------------------------------------------------------------
// Function objects

constexpr int32_t maxFunctionParams = 20;

// A function that formulas call by name. The parser fills params 0 .. paramCount - 1 and then
// calls Calc; the owner is the parser that makes the call (a project engine or any other parser:
// a function that needs the project casts it).
class SMathFunction : public SMathObject {
public:
    VARCONTAINER params[maxFunctionParams];
    int32_t paramCount = 0;

    SMathFunction() = default;
    ~SMathFunction() override;
    // Base: the number 0; true.
    virtual bool Calc(VARCONTAINER& result, SFastMathParser* owner);
    // Base: the empty text; true.
    virtual bool CalcTextual(AnsiString& result);
};

// The base of the elementary functions: an English description that nothing reads.
class VCustomFunc : public SMathFunction {
public:
    AnsiString description;
    ~VCustomFunc() override;
};

// The conditional and extreme-value functions (FillFunctionLibByElementary).
#define CPARSER_FUNCTION_CLASS(cls, base)                                                                    \
    class cls : public base {                                                                                \
    public:                                                                                                  \
        cls();                                                                                               \
        bool Calc(VARCONTAINER& result, SFastMathParser* owner) override;                                    \
    }
CPARSER_FUNCTION_CLASS(FIFEQUAL, SMathFunction);
CPARSER_FUNCTION_CLASS(FIFINRANGE, SMathFunction);
CPARSER_FUNCTION_CLASS(FIFSMALLER, SMathFunction);
CPARSER_FUNCTION_CLASS(FIFGREATER, SMathFunction);
CPARSER_FUNCTION_CLASS(FMax, SMathFunction);
CPARSER_FUNCTION_CLASS(FMin, SMathFunction);
// The elementary mathematical functions (FillFuncsFor).
CPARSER_FUNCTION_CLASS(VArcCos, VCustomFunc);
CPARSER_FUNCTION_CLASS(VArcCosh, VCustomFunc);
CPARSER_FUNCTION_CLASS(VArcSin, VCustomFunc);
CPARSER_FUNCTION_CLASS(VArcSinh, VCustomFunc);
CPARSER_FUNCTION_CLASS(VArcTanh, VCustomFunc);
CPARSER_FUNCTION_CLASS(VCosh, VCustomFunc);
CPARSER_FUNCTION_CLASS(VCotan, VCustomFunc);
CPARSER_FUNCTION_CLASS(VCycleToRad, VCustomFunc);
CPARSER_FUNCTION_CLASS(VDegToRad, VCustomFunc);
CPARSER_FUNCTION_CLASS(VGradToRad, VCustomFunc);
CPARSER_FUNCTION_CLASS(VHypot, VCustomFunc);
CPARSER_FUNCTION_CLASS(VLogN, VCustomFunc);
CPARSER_FUNCTION_CLASS(VPower, VCustomFunc);
CPARSER_FUNCTION_CLASS(VRadToCycle, VCustomFunc);
CPARSER_FUNCTION_CLASS(VRadToDeg, VCustomFunc);
CPARSER_FUNCTION_CLASS(VRadToGrad, VCustomFunc);
CPARSER_FUNCTION_CLASS(VSinh, VCustomFunc);
CPARSER_FUNCTION_CLASS(VTan, VCustomFunc);
CPARSER_FUNCTION_CLASS(VTanh, VCustomFunc);
CPARSER_FUNCTION_CLASS(VMax, VCustomFunc);
CPARSER_FUNCTION_CLASS(VMin, VCustomFunc);
#undef CPARSER_FUNCTION_CLASS

// Registers IFEQUAL, IFINRANGE, IFSMALLER, IFGREATER, Max and Min into the library's table.
void FillFunctionLibByElementary(UserFuncContainer* library);
// Registers the twenty-one elementary functions into the project's own table and sets its
// variable pi.
void FillFuncsFor(ResourceManager& project);

// A function whose body is script text; its value is the variable that carries its name.
class SMathTextFunction : public SMathFunction {
public:
    AnsiString body;
    // The engine that defined it (not owned); null: a temporary engine per call.
    MATHENGINE* engine = nullptr;

    ~SMathTextFunction() override;
    // Runs the body in a fresh scope that sees the caller's variables and is dropped afterwards.
    bool Calc(VARCONTAINER& result, SFastMathParser* owner) override;
};

// ---------------------------------------------------------------------------------------------
// The expression parser

// The eighteen built-in functions, in the order the parser tries their names.
enum TParserFunc : uint8_t {
    pfAtan,
    pfCos,
    pfSin,
    pfTan,
    pfAbs,
    pfExp,
    pfLn,
    pfLog10,
    pfSqrt,
    pfSqr,
    pfInt,
    pfFrac,
    pfTrunc,
    pfRound,
    pfAsin,
    pfAcos,
    pfSign,
    pfNot
};

// The parser's error codes; the texts are the parser's own.
enum : int32_t {
    peUnknownIdentifier = 0xEEDD, // "#Unknown identifier: " + identifier + "..."
    peFloatingPoint = 0xEEDE,     // "#Floating point error."
    peLog = 0xEEDF,               // "#Error log ."
    peSqrt = 0xEEE0,              // "#Error sqrt."
    peDivide = 0xEEE1,            // "#Divide by zerro."
    peMissedBracket = 0xEEE2,     // "#Missed )."
    peSyntax = 0xEEE3,            // "#Syntax error."
};

// Evaluates one expression in a single left-to-right pass, computing as it reads. Errors are raised
// as the class library's Exception whose message is also left in GlobalParseCurrentError.
class SFastMathParser {
public:
    int32_t pos = 1; // 1-based index into text
    AnsiString text; // the prepared expression, ending in the byte 0x01
    UserFuncContainer* globalFunctions = nullptr;
    UserFuncContainer* textFunctions = nullptr;
    UserFuncContainer ownFunctions{200};
    MathObjectContainer* globalVars = nullptr;
    MathObjectContainer vars{500};
    FOBJLIST<AnsiString> errors;
    // The parser whose variables and functions a script function's body sees beyond its own
    // scope: the caller. Null for a parser that is no such scope.
    SFastMathParser* outerScope = nullptr;
    // Exec calls in progress on this parser (a function may evaluate with its caller).
    int32_t execDepth = 0;

    SFastMathParser();
    SFastMathParser(const SFastMathParser&) = delete;
    SFastMathParser& operator=(const SFastMathParser&) = delete;
    virtual ~SFastMathParser();

    // The variable of that name; the plain parser knows none.
    virtual bool GetVar(const AnsiString& name, VARCONTAINER& value);

    void SetGlobalFunctionLibrary(UserFuncContainer* functions, UserFuncContainer* userTextFunctions);
    // Prepares the source and evaluates it.
    VARCONTAINER Exec(const AnsiString& source);
    // The three levels: additive operators and comparisons; * / ^; one operand.
    VARCONTAINER Calculate();
    VARCONTAINER SubTerm();
    VARCONTAINER Term();
    // The readers of one operand; each advances pos only when it recognises its operand.
    bool GetNumber(VARCONTAINER& v);
    bool GetConst(VARCONTAINER& v);
    bool GetVarByName(VARCONTAINER& v);
    bool GetUserFunction(SMathFunction** f);
    bool GetFunction(TParserFunc& index);
    // The function of that name as the parser finds it: own table, text functions, global
    // functions, then the outer scope's; null when none.
    SMathFunction* FindFunction(const char* name);
    [[noreturn]] void RaiseParseError(int32_t code, const char* identifier);
};

// The depth of evaluation on this thread: nested parentheses, function calls and script functions
// calling each other draw on one budget, whichever parser they run in, so that no text can exhaust
// the stack. A guard takes its weight for its lifetime; past the budget the parser raises
// "#Syntax error." (the guard then takes nothing).
class vEvalNesting {
public:
    vEvalNesting(SFastMathParser& parser, int32_t weight);
    ~vEvalNesting();
    vEvalNesting(const vEvalNesting&) = delete;
    vEvalNesting& operator=(const vEvalNesting&) = delete;
    // The weight taken on this thread now.
    static int32_t Current();

private:
    int32_t weight_;
};
// The budget, and the weight of one script-function call in it. A level costs at most about 1.7 KB
// of stack in a build with the address sanitizer (less in the product), so the whole budget stays
// under half of a 1 MB thread stack; the parser tests hold it there.
constexpr int32_t maxEvalNesting = 256;
constexpr int32_t scriptCallNestingWeight = 8;

// One formula against the global tables; errors reach the caller.
long double GetFormulaValue(const AnsiString& source);
// A source that is a formula rather than a literal.
bool IsExpression(const AnsiString& text);

// ---------------------------------------------------------------------------------------------
// The script engine

// Told about each step of a run. The library supplies no implementation.
class vMathDebugListener {
public:
    virtual ~vMathDebugListener();
    virtual void Notify(const AnsiString& command, const AnsiString& text) = 0;
};

// Runs scripts: statements separated by ";", assignments, function definitions, calls, if/else.
class MATHENGINE : public SFastMathParser {
public:
    vMathDebugListener* debugListener = nullptr;

    // Attached to the process-wide tables.
    MATHENGINE();
    ~MATHENGINE() override;
    void FreeAll();

    void ParseSource(const AnsiString& source, bool silent);
    void ParseSource(TMEM& source);
    void ParseSourceInternal(const kl& text);
    int32_t ParseBlock(char* text, AnsiString& unused1, AnsiString& unused2);
    bool DetectIfBody(char* text, char*& ifStart, char*& ifEnd, char*& elseStart, char*& elseEnd, char*& end);

    bool GetVar(const AnsiString& name, VARCONTAINER& value) override;
    int32_t CreateNewVar(const VARCONTAINER& value);
    int32_t GetNumValueByName(const char* name, VARCONTAINER& value);
    int32_t GetTextValueByName(const char* name, AnsiString& text);
    int32_t SetQuerryVarByName(const char* name, const AnsiString& source);
    int32_t SetQuerryVarByName(const char* name, const long double& number, meTypeOfVar kind);
    bool GetVarNameAndValueByNum(int32_t index, AnsiString& name, AnsiString& value);
    bool GetFuncNameAndArgListByNum(int32_t index, AnsiString& name, AnsiString& arguments);
};

// One script-function call on this thread, for its lifetime: it takes scriptCallNestingWeight of the
// evaluation budget, and pays for its body out of what the run that leads to it may spend: a run of
// a script that no call made may have a fixed amount of body text run by the calls it leads to,
// plus a fixed amount for each character of its own text, so that calls branching into calls, or
// long bodies called again and again, cannot cost more than the text pays for. Past either limit
// the constructor raises "#Syntax error.".
class vScriptCall {
public:
    vScriptCall(SFastMathParser& caller, size_t bodyLength);
    ~vScriptCall();
    vScriptCall(const vScriptCall&) = delete;
    vScriptCall& operator=(const vScriptCall&) = delete;

private:
    vEvalNesting nesting_;
};

// A character of a statement, function, parameter or variable name in scripts: the Latin letters,
// the digits, "_", the two quotes and the letters of the Windows-1251 code page (0xC0 to 0xFF).
bool IsScriptNameChar(char c);

// Small text readers of the formula unit.
int32_t ReadAbsTimeRus(const char* mask, const char* text, int& day, int& month, int& year, int& hour,
                       int& minute, int& second);
int32_t ReadAbsTimeLat(const char* mask, const char* text, int& day, int& month, int& year, int& hour,
                       int& minute, int& second);
double GetNumberFromStr(const char* text, int& consumed, bool replaceCommas);
int32_t SkipBlockOfStr(const char* text, const char* separators);

// ---------------------------------------------------------------------------------------------
// Projects, sheets and plug-in libraries

constexpr int32_t maxProjectLibraries = 100;
constexpr int32_t maxProjectSheets = 100;

// A script sheet: its name (the path it was loaded from) and its text.
class OneSheet {
public:
    AnsiString name;
    char* src = nullptr;

    OneSheet() = default;
    OneSheet(const OneSheet&) = delete;
    OneSheet& operator=(const OneSheet&) = delete;
    ~OneSheet();

    char* GetSrc() { return src; }
    void Clear();
    void Set(const char* text);
    void Set(const AnsiString& sheetName, const char* text);
    bool LoadSheet(const AnsiString& path);
    // Refused (false, nothing written) while the last LoadSheet failed and no Set has given the
    // sheet a text since: a failed load never leads to a save over the file.
    bool SaveSheet(const AnsiString& path);

private:
    bool loadFailed_ = false;
};

// What a project engine keeps of the functions its plug-in libraries registered (Cproject.cpp).
struct DLLFUNCTIONRECORDS;

// A script engine that can hold a formula project: its plug-in libraries and sheets.
class ResourceManager : public MATHENGINE {
public:
    void* dllHandles[maxProjectLibraries] = {};
    int32_t dllCount = 0;
    int32_t sheetCount = 0;
    char* projectText = nullptr;
    OneSheet sheets[maxProjectSheets];
    AnsiString projectPath;
    AnsiString name;
    AnsiString remark;
    AnsiString ver;
    AnsiString author;
    AnsiString face;
    // What each loaded library put into the process-wide function library, by load order; the
    // records are owned, the function objects are the library's. Made on the first load.
    DLLFUNCTIONRECORDS* dllFunctions = nullptr;

    ResourceManager();
    ~ResourceManager() override;

    bool LoadProject(const AnsiString& path);
    void UnloadProject();
    bool LoadDllLibrary(const AnsiString& path);
    void UnloadDlls();
    bool LoadSheet(const AnsiString& path);
    void UnloadSheets();
    void CalcSheet(const AnsiString& sheetName);
    char* GetSheetByName(const AnsiString& sheetName);
    char* GetSheetByNum(int32_t index);
    char* GetPrjInitials();
};

// The scramble of sheet files (direction +1 scrambles, -1 restores). Not a protection.
void EnCryptSrc(char* buffer, int& length, int direction);

// The entry points a plug-in library exports (plain C names, cdecl). Each call of the second makes
// a new function object, named and hashed, which the host takes over and later destroys through
// its virtual destructor (so the plug-in's own code frees it).
//
// A plug-in is built with this header and the same compiler as the host, so that its classes have
// the host's layout and virtual table order: on Windows it links what it uses of the formula
// library statically and exports the two entry points by their plain names; on POSIX it may leave
// those symbols to the host program. DLLLibGetNumFunctionsContains gives the number of objects it
// offers (asked before every step); DLLLibAllocateAndGetFuncByNum(i), 0 <= i < that number, makes
// object i with new (null: none). The host registers every object in GlobalFunctionLibrary (a
// later object of the same name replaces the earlier one); unloading the library destroys those of
// its objects that are still registered, before the module goes. Libraries are loaded by their full
// path only, never through the system's search.
#ifdef _WIN32
#define CPARSER_CDECL __cdecl
#else
#define CPARSER_CDECL
#endif
extern "C" {
typedef int32_t(CPARSER_CDECL* DLLLibGetNumFunctionsContainsProc)();
typedef SMathFunction*(CPARSER_CDECL* DLLLibAllocateAndGetFuncByNumProc)(int32_t index);
}
