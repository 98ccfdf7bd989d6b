// The expression parser: one left-to-right pass over the prepared text, computing as it reads.
//
// The text is read through its character pointer at the 1-based position pos. Every prepared text
// ends in the terminator byte 0x01 followed by the string's own zero byte, and no reader moves past
// a character that is neither, so the readers never test the length.
#include "kelmlib/formula/Cparser.h"

#include "kelmlib/base/Optimum.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vparse.h"

#include "classlib/core/Exception.h"
#include "classlib/core/SysUtils.h"
#include "platform/Fpuword.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Identifiers (variable and function names) are cut at this many characters as they are read; the
// rest of a longer name is then read as whatever follows it.
constexpr int32_t maxIdentifierLength = 50;

// How far FindFunction follows outer scopes: a chain can be no deeper than the nesting budget
// allows, so a longer one is a loop that must not hang the search.
constexpr int32_t maxScopeChain = maxEvalNesting + 1;

// e and pi as double-precision values, widened.
constexpr long double constE = static_cast<long double>(std::numbers::e);
constexpr long double constPi = static_cast<long double>(std::numbers::pi);
constexpr long double constHalfPi = static_cast<long double>(std::numbers::pi / 2);

thread_local int32_t evalNesting = 0;

inline char Current(const SFastMathParser& p)
{
    return p.text.c_str()[p.pos - 1];
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Letters of the name: Latin letters, the letters of the Windows-1251 code page (0xC0 to 0xFF),
// "_" and the two quotes.
inline bool IsNameStart(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0xC0 || u == '_' || u == '"' || u == '\'';
}

inline bool IsNameChar(char c)
{
    return IsNameStart(c) || IsDigit(c);
}

inline bool IsHexLiteralChar(char c)
{
    return IsDigit(c) || c == 'x' || c == 'X' || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// What may follow a constant: a control character or blank, or one of + - / * ) ^ ,.
inline bool IsConstantEnd(char c)
{
    switch (c) {
    case '+':
    case '-':
    case '/':
    case '*':
    case ')':
    case '^':
    case ',':
        return true;
    default:
        return static_cast<unsigned char>(c) <= 32;
    }
}

// What may follow a number: as a constant, and the comparison characters.
inline bool IsNumberEnd(char c)
{
    return IsConstantEnd(c) || c == '<' || c == '>' || c == '!' || c == '=';
}

// The end of a name of at most maxIdentifierLength name characters starting at s.
inline const char* NameEnd(const char* s)
{
    const char* p = s;
    while (p - s < maxIdentifierLength && IsNameChar(*p))
        ++p;
    return p;
}

// Moves past the character that ended an argument, unless that is the string's own end.
inline void SkipOne(SFastMathParser& p)
{
    if (p.pos <= p.text.Length())
        ++p.pos;
}

SMathObject* FindInTable(const UserFuncContainer* table, const char* name)
{
    if (!table || !table->objects)
        return nullptr;
    return table->objects->At(table->objects->IndexOf(name));
}

// The low 32 bits of the 64-bit truncation toward zero, as a signed number. Values the 64-bit
// conversion cannot hold (and not-a-number) give the processor's "integer indefinite", whose low
// bits are 0.
long double Truncate32(long double x)
{
    if (!(std::fabs(x) < 9223372036854775808.0L))
        return 0;
    const int64_t whole = static_cast<int64_t>(x);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

// One built-in function of v, into v. The checks of the table come first; then a result that is
// not finite is a floating-point fault (evaluation runs with every exception masked, so a fault
// shows as an infinity or not-a-number).
void ApplyBuiltIn(SFastMathParser& parser, TParserFunc function, VARCONTAINER& v)
{
    const long double x = v.NumericValue();
    long double r = 0;
    switch (function) {
    case pfAtan:
        r = std::atan(x);
        break;
    case pfCos:
        r = std::cos(x);
        break;
    case pfSin:
        r = std::sin(x);
        break;
    case pfTan: {
        const long double c = std::cos(x);
        if (c == 0)
            parser.RaiseParseError(peDivide, "");
        r = std::sin(x) / c;
        break;
    }
    case pfAbs:
        r = std::fabs(static_cast<double>(x));
        break;
    case pfExp:
        r = std::exp(static_cast<double>(x));
        break;
    case pfLn:
        if (x <= 0)
            parser.RaiseParseError(peLog, "");
        r = std::log(static_cast<double>(x));
        break;
    case pfLog10:
        if (x <= 0)
            parser.RaiseParseError(peLog, "");
        r = std::log(static_cast<double>(x)) / std::log(10.0);
        break;
    case pfSqrt:
        if (x < 0)
            parser.RaiseParseError(peSqrt, "");
        r = std::sqrt(x);
        break;
    case pfSqr:
        // The value operator: a text stays that text.
        v.Combine('*', v);
        if (v.type == meNumber && !std::isfinite(v.number))
            parser.RaiseParseError(peFloatingPoint, "");
        return;
    case pfInt:
    case pfTrunc:
        r = Truncate32(x);
        break;
    case pfFrac:
        r = x - Truncate32(x);
        break;
    case pfRound:
        r = Truncate32(std::floor(x + 0.5L));
        break;
    case pfAsin:
        r = x >= -1 && x <= 1 ? std::asin(x) : constHalfPi;
        break;
    case pfAcos:
        r = x >= -1 && x <= 1 ? std::acos(x) : 0;
        break;
    case pfSign:
        if (x > 0)
            r = 1;
        else if (x < 0)
            r = -1;
        else
            return; // the argument value as it is
        break;
    case pfNot:
        r = Truncate32(x) == 0 ? 1 : 0;
        break;
    }
    if (!std::isfinite(r))
        parser.RaiseParseError(peFloatingPoint, "");
    v.SetNumber(r);
}

// A comparison or additive operator of Calculate applied to v and r; second is "=" for the
// two-character forms.
void ApplyLevelOne(VARCONTAINER& v, char op, char second, const VARCONTAINER& r)
{
    bool truth = false;
    switch (op) {
    case '+':
    case '-':
        v.Combine(op, r);
        return;
    case '>':
        truth = second ? v.number >= r.number : v.number > r.number;
        break;
    case '<':
        truth = second ? v.number <= r.number : v.number < r.number;
        break;
    case '=':
        truth = v.type == meText ? v.text == r.text : v.number == r.number;
        break;
    case '!':
        if (second)
            truth = !(v.type == meText ? v.text == r.text : v.number == r.number);
        else
            truth = r.number == 0;
        break;
    default:
        return;
    }
    v.SetNumber(truth ? 1 : 0);
}

// The right operand of "/" and the division: any error in between is reported as a division
// error, and so is a quotient of two finite numbers that is not finite (an overflow).
void DivideBy(SFastMathParser& parser, VARCONTAINER& v)
{
    try {
        VARCONTAINER r = parser.Term();
        const bool finite =
            v.type == meNumber && r.type == meNumber && std::isfinite(v.number) && std::isfinite(r.number);
        v.Combine('/', r);
        if (finite && v.type == meNumber && !std::isfinite(v.number))
            parser.RaiseParseError(peDivide, "");
    } catch (const Exception&) {
        parser.RaiseParseError(peDivide, "");
    }
}

// The text of the prepared expression: blanks and control characters removed outside quotes, a
// "0" before a leading sign, the terminator at the end. Returns the parenthesis balance.
int64_t PrepareText(const AnsiString& source, AnsiString& text)
{
    const int64_t length = source.Length();
    // The text may grow by the "0" and the terminator.
    if (length + 2 >= INT_MAX)
        throw std::bad_alloc();
    const unsigned char* s = reinterpret_cast<const unsigned char*>(source.c_str());
    const unsigned char* const end = s + length;
    const unsigned char* first = s;
    while (first < end && *first <= 32)
        ++first;
    text.SetLength(int(length + 2));
    char* const begin = &text[1];
    char* d = begin;
    if (first < end && (*first == '-' || *first == '+'))
        *d++ = '0';
    bool quoted = false;
    int64_t balance = 0;
    for (; s < end; ++s) {
        const unsigned char c = *s;
        if (c == '"' || c == '\'') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c <= 32)
                continue;
            if (c == '(')
                ++balance;
            else if (c == ')')
                --balance;
        }
        *d++ = char(c);
    }
    *d++ = '\x01';
    text.SetLength(int(d - begin));
    return balance;
}

} // namespace

// ---------------------------------------------------------------------------------------------

SFastMathParser::SFastMathParser()
{
    CparserStartup();
}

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

VARCONTAINER SFastMathParser::Exec(const AnsiString& source)
{
    // The prepared text replaces text: a source that is that text is read from a copy.
    if (&source == &text)
        return Exec(AnsiString(source));
    vFpuScope fpu;
    // An evaluation started while another runs on this parser (a function that evaluates with its
    // caller) gives the outer one its text and position back.
    struct Outer {
        SFastMathParser& parser;
        bool nested;
        int32_t pos;
        AnsiString text;
        ~Outer()
        {
            if (nested) {
                parser.text = std::move(text);
                parser.pos = pos;
            }
            --parser.execDepth;
        }
    } outer{*this, execDepth > 0, pos, {}};
    if (outer.nested)
        outer.text = std::move(text);
    ++execDepth;

    const int64_t balance = PrepareText(source, text);
    pos = 1;
    if (balance != 0)
        RaiseParseError(peMissedBracket, "");
    // Whatever follows the point where the expression ends is ignored.
    return Calculate();
}

// Level 1: additive operators and comparisons, left to right, of one precedence.
VARCONTAINER SFastMathParser::Calculate()
{
    VARCONTAINER v = SubTerm();
    for (;;) {
        const char c = Current(*this);
        switch (c) {
        case '+':
        case '-':
        case '>':
        case '<':
        case '=':
        case '!':
            break;
        case 0:
        case '\x01':
        case ')':
        case ',':
        case '"':
        case '\'':
        case '&':
        case '|':
            return v;
        default:
            RaiseParseError(peSyntax, "");
        }
        ++pos;
        char second = 0;
        if (c != '+' && c != '-' && Current(*this) == '=') {
            second = '=';
            ++pos;
        }
        const VARCONTAINER r = SubTerm();
        ApplyLevelOne(v, c, second, r);
    }
}

// Level 2: "*", "/" and "^", left to right, of one precedence.
VARCONTAINER SFastMathParser::SubTerm()
{
    VARCONTAINER v = Term();
    for (;;) {
        const char c = Current(*this);
        if (c != '*' && c != '/' && c != '^')
            return v;
        ++pos;
        if (c == '/') {
            DivideBy(*this, v);
            continue;
        }
        const VARCONTAINER r = Term();
        if (c == '*')
            v.Combine('*', r);
        else
            // Outside the power function's domain (a negative base with a fractional exponent, 0
            // to a negative power) the result is what powl gives: not-a-number or an infinity.
            v.SetNumber(std::pow(v.NumericValue(), r.NumericValue()));
    }
}

// Level 3: one operand.
VARCONTAINER SFastMathParser::Term()
{
    VARCONTAINER v;
    if (Current(*this) == '(') {
        vEvalNesting nesting(*this, 1);
        ++pos;
        v = Calculate();
        if (Current(*this) != ')')
            RaiseParseError(peMissedBracket, "");
        ++pos;
        return v;
    }
    if (GetNumber(v) || GetConst(v) || GetVarByName(v))
        return v;
    SMathFunction* f = nullptr;
    if (GetUserFunction(&f)) {
        vEvalNesting nesting(*this, 1);
        f->Calc(v, this);
        return v;
    }
    TParserFunc function = pfAtan;
    if (GetFunction(function)) {
        vEvalNesting nesting(*this, 1);
        ++pos;
        v = Calculate();
        ApplyBuiltIn(*this, function, v);
        if (Current(*this) != ')')
            RaiseParseError(peMissedBracket, "");
        ++pos;
        return v;
    }
    // At most 20 characters from here, the terminator not shown; on the terminator, what comes
    // before it.
    const int32_t length = text.Length();
    const int32_t n = std::min(20, length - pos);
    const AnsiString identifier = n > 0 ? AnsiString(text.c_str() + pos - 1, n)
                                        : AnsiString(text.c_str(), std::min(pos - 1, length - 1));
    RaiseParseError(peUnknownIdentifier, identifier.c_str());
}

bool SFastMathParser::GetNumber(VARCONTAINER& v)
{
    const char* const s = text.c_str() + pos - 1;
    const char c = s[0];
    if (c == 0)
        return false;
    // Hexadecimal: "$" or "0x" and 2 to 18 characters of the hexadecimal set after the first one.
    if (c == '$' || (c == '0' && (s[1] == 'x' || s[1] == 'X'))) {
        const char* p = s + 1;
        while (IsHexLiteralChar(*p))
            ++p;
        const ptrdiff_t collected = p - (s + 1);
        if (collected < 2 || collected > 18 || !IsNumberEnd(*p))
            return false;
        v.SetNumber(StrToInt(AnsiString(s, int(p - s))));
        pos += int32_t(p - s);
        return true;
    }
    // Decimal: a digit, a sign, "." or the decimal separator of the format settings (read as ".").
    const char point = DecimalSeparator;
    if (!IsDigit(c) && c != '+' && c != '-' && c != '.' && c != point)
        return false;
    std::string literal;
    if (c == '.' || c == point)
        literal = "0.";
    else
        literal.push_back(c);
    const char* p = s + 1;
    if ((c == '+' || c == '-') && (*p == '.' || *p == point))
        literal.push_back('0');
    for (;;) {
        const char ch = *p;
        if (IsDigit(ch) || ch == '.' || ch == 'e') {
            literal.push_back(ch);
            ++p;
        } else if (ch == 'E') {
            // 1.E5 reads as 1.0E5; a capital E takes the exponent's sign with it.
            if (literal.back() == '.')
                literal.push_back('0');
            literal.push_back('E');
            ++p;
            if (*p == '+' || *p == '-')
                literal.push_back(*p++);
        } else if (ch == point) {
            literal.push_back('.');
            ++p;
        } else {
            break;
        }
    }
    if (literal.back() == '.' && literal.find('E') == std::string::npos)
        literal.push_back('0');
    if (!IsNumberEnd(*p))
        return false;
    v.SetNumber(StrToLDouble(AnsiString(std::move(literal))));
    pos += int32_t(p - s);
    return true;
}

bool SFastMathParser::GetConst(VARCONTAINER& v)
{
    const char* const s = text.c_str() + pos - 1;
    if (s[0] == 'E' && IsConstantEnd(s[1])) {
        v.SetNumber(constE);
        pos += 1;
        return true;
    }
    if (s[0] == 'P' && s[1] == 'I' && IsConstantEnd(s[2])) {
        v.SetNumber(constPi);
        pos += 2;
        return true;
    }
    return false;
}

bool SFastMathParser::GetVarByName(VARCONTAINER& v)
{
    const char* const s = text.c_str() + pos - 1;
    if (s[0] == '"' || s[0] == '\'') {
        // A quoted text: up to the next quote of either kind, which ends it, or the terminator,
        // which is not part of it.
        const char* p = s + 1;
        while (*p != '"' && *p != '\'' && *p != '\x01')
            ++p;
        if (*p != '\x01')
            ++p;
        const AnsiString name(s, int(p - s));
        pos += int32_t(p - s);
        v.SetText(GetStringText(name));
        return true;
    }
    const char* const end = NameEnd(s);
    if (end == s)
        return false;
    const int32_t start = pos;
    pos += int32_t(end - s);
    if (GetVar(AnsiString(s, int(end - s)), v))
        return true;
    pos = start;
    return false;
}

SMathFunction* SFastMathParser::FindFunction(const char* name)
{
    if (!name)
        return nullptr;
    int32_t hops = 0;
    for (SFastMathParser* scope = this; scope && hops <= maxScopeChain; scope = scope->outerScope, ++hops) {
        for (const UserFuncContainer* table :
             {&scope->ownFunctions, scope->textFunctions, scope->globalFunctions})
            if (SMathObject* o = FindInTable(table, name))
                return static_cast<SMathFunction*>(o);
    }
    return nullptr;
}

bool SFastMathParser::GetUserFunction(SMathFunction** f)
{
    const char* const s = text.c_str() + pos - 1;
    if (!IsNameStart(s[0]))
        return false;
    const char* const end = NameEnd(s);
    // Only a call is a use of the function: a name without "(" is no such operand.
    if (*end != '(')
        return false;
    const std::string name(s, size_t(end - s));
    SMathFunction* function = FindFunction(name.c_str());
    if (!function)
        return false;
    pos += int32_t(end - s) + 1;
    const int32_t count = std::clamp(function->paramCount, 0, maxFunctionParams);
    if (count == 0) {
        // No arguments: the ")" is consumed all the same.
        SkipOne(*this);
    } else {
        // Every argument is evaluated before any is stored, so that a call of the same function
        // inside a later argument cannot overwrite what this call reads.
        std::vector<VARCONTAINER> arguments;
        arguments.reserve(size_t(count));
        {
            vEvalNesting nesting(*this, 1);
            for (int32_t i = 0; i < count; ++i) {
                arguments.push_back(Calculate());
                // Whatever ended the argument; the separators are not checked.
                SkipOne(*this);
            }
        }
        // The arguments may have run code that changed the tables: take the function as it is now.
        function = FindFunction(name.c_str());
        if (!function)
            RaiseParseError(peUnknownIdentifier, name.c_str());
        const int32_t slots = std::clamp(function->paramCount, 0, count);
        for (int32_t i = 0; i < slots; ++i)
            function->params[i] = std::move(arguments[size_t(i)]);
    }
    *f = function;
    return true;
}

bool SFastMathParser::GetFunction(TParserFunc& index)
{
    struct BuiltIn {
        const char* name;
        size_t length;
    };
    static constexpr BuiltIn builtIns[] = {
        {"atan", 4},  {"cos", 3},   {"sin", 3},  {"tan", 3},  {"abs", 3},  {"exp", 3},
        {"ln", 2},    {"log10", 5}, {"sqrt", 4}, {"sqr", 3},  {"int", 3},  {"frac", 4},
        {"trunc", 5}, {"round", 5}, {"asin", 4}, {"acos", 4}, {"sign", 4}, {"not", 3},
    };
    const char* const s = text.c_str() + pos - 1;
    if (!IsNameStart(s[0]))
        return false;
    for (size_t i = 0; i < std::size(builtIns); ++i) {
        const BuiltIn& b = builtIns[i];
        // A match of the whole name guarantees that the character after it exists.
        if (std::strncmp(s, b.name, b.length) == 0 && s[b.length] == '(') {
            index = static_cast<TParserFunc>(i);
            pos += int32_t(b.length);
            return true;
        }
    }
    return false;
}

void SFastMathParser::RaiseParseError(int32_t code, const char* identifier)
{
    AnsiString message;
    switch (code) {
    case peUnknownIdentifier:
        message = AnsiString("#Unknown identifier: ") + AnsiString(identifier) + "...";
        break;
    case peFloatingPoint:
        message = "#Floating point error.";
        break;
    case peLog:
        message = "#Error log .";
        break;
    case peSqrt:
        message = "#Error sqrt.";
        break;
    case peDivide:
        message = "#Divide by zerro.";
        break;
    case peMissedBracket:
        message = "#Missed ).";
        break;
    default:
        message = "#Syntax error.";
        break;
    }
    GlobalParseCurrentError = message;
    throw Exception(message);
}

// ---------------------------------------------------------------------------------------------

vEvalNesting::vEvalNesting(SFastMathParser& parser, int32_t weight) : weight_(0)
{
    if (weight < 0)
        weight = 0;
    if (evalNesting > maxEvalNesting - weight)
        parser.RaiseParseError(peSyntax, "");
    evalNesting += weight;
    weight_ = weight;
}

vEvalNesting::~vEvalNesting()
{
    evalNesting -= weight_;
}

int32_t vEvalNesting::Current()
{
    return evalNesting;
}

long double GetFormulaValue(const AnsiString& source)
{
    SFastMathParser parser;
    parser.SetGlobalFunctionLibrary(&GlobalFunctionLibrary, &GlobalTextFunctionLibrary);
    parser.globalVars = &globalVarsLibrary;
    return parser.Exec(source).NumericValue();
}
