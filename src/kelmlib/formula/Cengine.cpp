// The script engine: statements separated by ";" that assign variables, define script functions,
// call functions for their effect and choose blocks with if and else; the variable queries of hosts;
// and the small date and number readers of the formula unit.
//
// A run reads its prepared text once. The scans that may look beyond the statement at hand (the
// bracket that balances an opening one, the next "{", the end of an if statement's single
// statement) are answered from an index of the text made once per run, on first need, so that a
// script of many statements costs time in proportion to its size, whatever its brackets and quotes.
#include "kelmlib/formula/Cparser.h"

#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vparse.h"
#include "kelmlib/base/Vuseful.h"
#include "kelmlib/base/kl.h"

#include "classlib/core/Exception.h"
#include "classlib/core/SysUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

bool IsScriptNameChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == '"' || u == '\'' || u >= 0xC0;
}

namespace {

constexpr size_t none = std::numeric_limits<size_t>::max();
// A statement's name keeps this many characters; the parenthesised part of a statement (brackets
// included) may hold this many; the listener sees this many characters of each statement.
constexpr size_t maxStatementName = 255;
constexpr size_t maxParenthesisedPart = 2556;
constexpr size_t maxDebugText = 199;
// The weight of one nested if block in the evaluation budget.
constexpr int32_t ifBlockNestingWeight = 2;

// The word characters of if statements: the name characters without the quotes, with ":".
bool IsIfWordChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' ||
           u == ':' || u >= 0xC0;
}

bool IsQuoteChar(char c)
{
    return c == '"' || c == '\'';
}

// The text of one run with the index of its far-reaching scans. Positions are indices into the
// text; a range of the text (an if block) is run with the same index, its end standing for the end
// of the text.
class vScriptText {
public:
    vScriptText(const char* text, size_t length) : text_(text), length_(length)
    {
        if (length >= std::numeric_limits<uint32_t>::max())
            throw std::bad_alloc();
    }

    const char* Data() const { return text_; }
    size_t Length() const { return length_; }
    char At(size_t p) const { return text_[p]; }

    // For the "(" or "{" at p: the bracket that balances it, counting outside quotes from p + 1,
    // when it lies before end; else none.
    size_t MatchOf(size_t p, size_t end)
    {
        Build();
        const std::vector<Match>& list = text_[p] == '(' ? parens_ : braces_;
        auto it = std::lower_bound(list.begin(), list.end(), uint32_t(p),
                                   [](const Match& m, uint32_t at) { return m.open < at; });
        if (it == list.end() || it->open != p || it->close == noMatch || it->close >= end)
            return none;
        return it->close;
    }

    // The first "{" at or after p (quotes not considered) before end; else none.
    size_t NextOpenBrace(size_t p, size_t end)
    {
        Build();
        auto it = std::lower_bound(braces_.begin(), braces_.end(), uint32_t(p),
                                   [](const Match& m, uint32_t at) { return m.open < at; });
        if (it == braces_.end() || it->open >= end)
            return none;
        return it->open;
    }

    // The first ";" at or after p, before end, that lies outside quotes when the double, the single
    // and the back quote each toggle a state of their own, all off at p; else none.
    size_t SingleStatementEnd(size_t p, size_t end)
    {
        Build();
        const std::vector<uint32_t>& list = semicolons_[quoteState_[p]];
        auto it = std::lower_bound(list.begin(), list.end(), uint32_t(p));
        if (it == list.end() || *it >= end)
            return none;
        return *it;
    }

private:
    static constexpr uint32_t noMatch = std::numeric_limits<uint32_t>::max();
    struct Match {
        uint32_t open;
        uint32_t close;
    };

    // One pass: the matches of every "(" and "{" (for each the quotes count from the character
    // after it, so a bracket pairs with the brackets of its own quote parity), and the ";" of each
    // state of the three quote kinds.
    void Build()
    {
        if (built_)
            return;
        built_ = true;
        quoteState_.resize(length_ + 1);
        std::vector<uint32_t> parenStack[2];
        std::vector<uint32_t> braceStack[2];
        uint8_t parity = 0; // of the double and the single quote together
        uint8_t state = 0;  // bit 0 double, bit 1 single, bit 2 back quote
        for (size_t i = 0; i < length_; ++i) {
            quoteState_[i] = state;
            const char c = text_[i];
            switch (c) {
            case '"':
                parity ^= 1;
                state ^= 1;
                break;
            case '\'':
                parity ^= 1;
                state ^= 2;
                break;
            case '`':
                state ^= 4;
                break;
            case ';':
                semicolons_[state].push_back(uint32_t(i));
                break;
            case '(':
                parenStack[parity].push_back(uint32_t(parens_.size()));
                parens_.push_back({uint32_t(i), noMatch});
                break;
            case '{':
                braceStack[parity].push_back(uint32_t(braces_.size()));
                braces_.push_back({uint32_t(i), noMatch});
                break;
            case ')':
                if (!parenStack[parity].empty()) {
                    parens_[parenStack[parity].back()].close = uint32_t(i);
                    parenStack[parity].pop_back();
                }
                break;
            case '}':
                if (!braceStack[parity].empty()) {
                    braces_[braceStack[parity].back()].close = uint32_t(i);
                    braceStack[parity].pop_back();
                }
                break;
            default:
                break;
            }
        }
        quoteState_[length_] = state;
    }

    const char* text_;
    size_t length_;
    bool built_ = false;
    std::vector<Match> parens_;
    std::vector<Match> braces_;
    std::vector<uint8_t> quoteState_;
    std::array<std::vector<uint32_t>, 8> semicolons_;
};

// Script-function calls on this thread: those in progress, the runs in progress that no call made,
// and how much body text the calls those runs lead to may still run. Each call pays for its body
// (and a little for the call itself), so that the work of a run's calls stays in proportion to the
// length of its text, however long the bodies are and however the calls branch.
constexpr int64_t scriptWorkPerRun = 64000;
constexpr int64_t scriptWorkPerCharacter = 64;
constexpr int64_t scriptWorkPerCall = 16;
thread_local int32_t activeScriptCalls = 0;
thread_local int32_t outerRuns = 0;
thread_local int64_t scriptWorkLeft = 0;

class vRunAllowance {
public:
    explicit vRunAllowance(size_t length) : outer_(activeScriptCalls == 0)
    {
        if (outer_ && outerRuns++ == 0)
            scriptWorkLeft = scriptWorkPerRun +
                             int64_t(std::min<size_t>(length, size_t(std::numeric_limits<int32_t>::max()))) *
                                 scriptWorkPerCharacter;
    }
    ~vRunAllowance()
    {
        if (outer_)
            --outerRuns;
    }
    vRunAllowance(const vRunAllowance&) = delete;
    vRunAllowance& operator=(const vRunAllowance&) = delete;

private:
    bool outer_;
};

// The blocks of an if statement as DetectIfBody finds them; none for a block that is not there.
struct IfBlocks {
    size_t ifStart = none;
    size_t ifEnd = none;
    size_t elseStart = none;
    size_t elseEnd = none;
    size_t end = none;
};

class vScriptRunner {
public:
    vScriptRunner(MATHENGINE& engine, vScriptText& text) : engine_(engine), text_(text) {}

    // Runs the statements of [begin, end); notify tells the listener (when set) of each one.
    void Run(size_t begin, size_t end, bool notify)
    {
        size_t pos = begin;
        while (pos < end) {
            if (notify && engine_.debugListener)
                engine_.debugListener->Notify(
                    "debug", AnsiString(std::string(text_.Data() + pos, std::min(maxDebugText, end - pos))));
            pos += Statement(pos, end);
        }
    }

    // Runs the one statement at begin; the number of characters it consumed (past end when the
    // statement runs to the end of the text).
    size_t Statement(size_t begin, size_t end)
    {
        size_t p = begin;
        while (p < end && !IsScriptNameChar(text_.At(p))) {
            if (text_.At(p) == ';')
                return p + 1 - begin;
            ++p;
        }
        if (p == end)
            return p - begin;
        const size_t nameStart = p;
        while (p < end && IsScriptNameChar(text_.At(p)))
            ++p;
        // A name longer than a statement may hold refuses the statement: it is consumed as usual
        // and has no effect but its error line, which shows the name's first characters.
        const bool nameTooLong = p - nameStart > maxStatementName;
        const AnsiString name(
            std::string(text_.Data() + nameStart, std::min(p - nameStart, maxStatementName)));
        if (p == end || text_.At(p) == ';')
            return p - begin;

        bool refused = false; // the name or the parenthesised part is longer than a statement may hold
        AnsiString part;
        for (;;) {
            if (IsAssignmentAt(p, end)) {
                if (nameTooLong) {
                    Refuse(name);
                    return QuotedStatementEnd(p, end) + 1 - begin;
                }
                return Assign(name, p, end) - begin;
            }
            if (text_.At(p) == '(') {
                const size_t close = text_.MatchOf(p, end);
                if (close != none) {
                    const size_t partLength = close + 1 - p;
                    refused = nameTooLong || partLength > maxParenthesisedPart;
                    part = refused ? AnsiString() : AnsiString(std::string(text_.Data() + p, partLength));
                    const size_t afterPart = close + 1;
                    p = afterPart;
                    if (name == AnsiString("if"))
                        return IfStatement(part, refused, afterPart, end) - begin;
                    while (p < end && text_.At(p) != ';' && !IsAssignmentAt(p, end))
                        ++p;
                    if (p == end || text_.At(p) == ';') {
                        if (refused)
                            Refuse(name);
                        else
                            engine_.SetQuerryVarByName("__lastReturnValue", name + part);
                        return p + 1 - begin;
                    }
                    const size_t open = text_.NextOpenBrace(p + 1, end);
                    const size_t bodyEnd = open == none ? none : text_.MatchOf(open, end);
                    if (bodyEnd != none) {
                        if (refused) {
                            Refuse(name);
                        } else {
                            const AnsiString declaration = name + part;
                            const std::string body(text_.Data() + open + 1, bodyEnd - open - 1);
                            engine_.ownFunctions.CreateNewTextFunc(declaration.c_str(), body.c_str(),
                                                                   &engine_);
                        }
                        return bodyEnd + 2 - begin;
                    }
                }
            }
            if (p < end)
                ++p;
            if (p >= end || text_.At(p) == ';')
                return p - begin;
        }
    }

    // The blocks of the if statement whose text after the condition starts at p. False for a
    // malformed statement.
    bool DetectIfBody(size_t p, size_t end, IfBlocks& blocks)
    {
        blocks = IfBlocks();
        bool elseSeen = false;
        for (;;) {
            if (p >= end || blocks.elseEnd != none)
                return true;
            const char c = text_.At(p);
            if (c == '{') {
                const bool ifBlock = blocks.ifStart == none;
                if (!ifBlock && !elseSeen)
                    return false;
                size_t& start = ifBlock ? blocks.ifStart : blocks.elseStart;
                size_t& stop = ifBlock ? blocks.ifEnd : blocks.elseEnd;
                start = p + 1;
                const size_t close = text_.MatchOf(p, end);
                if (close == none)
                    return false;
                stop = close - 1;
                if (text_.At(stop) != ';')
                    return false;
                p = close + 1;
                blocks.end = p;
                continue;
            }
            if (blocks.ifStart != none) {
                if (c == ';')
                    return true;
                size_t wordEnd = p;
                while (wordEnd < end && IsIfWordChar(text_.At(wordEnd)))
                    ++wordEnd;
                if (wordEnd > p) {
                    if (wordEnd - p != 4 || std::memcmp(text_.Data() + p, "else", 4) != 0)
                        return false;
                    elseSeen = true;
                    p = wordEnd;
                    continue;
                }
            } else if (IsIfWordChar(c)) {
                blocks.ifStart = p;
                const size_t semicolon = text_.SingleStatementEnd(p, end);
                if (semicolon == none)
                    return false;
                blocks.ifEnd = blocks.end = semicolon + 1;
                return true;
            }
            ++p;
        }
    }

private:
    // An assignment operator starts at p: "=" not followed by "=", or one of ":", "+", "-", "*",
    // "/", "%", "&", "|", "^" and "=" followed by "=".
    bool IsAssignmentAt(size_t p, size_t end) const
    {
        if (p + 1 >= end)
            return false;
        const char x = text_.At(p);
        const char y = text_.At(p + 1);
        if (y != '=')
            return x == '=';
        return std::strchr(":+-*/%&|^=", x) != nullptr && x != '\0';
    }

    // The assignment whose operator starts at op: "=" and ":=" assign the right-hand side, the
    // compound operators do nothing. The position after the statement's ";".
    size_t Assign(const AnsiString& name, size_t op, size_t end)
    {
        const char first = text_.At(op);
        const size_t statementEnd = QuotedStatementEnd(op, end);
        if (first == '=' || first == ':') {
            const size_t from = std::min(op + (first == '=' ? 1 : 2), statementEnd);
            const AnsiString source(std::string(text_.Data() + from, statementEnd - from));
            engine_.SetQuerryVarByName(name.c_str(), ExtractEquExpression(source, 1));
        }
        return statementEnd + 1;
    }

    // The first ";" at or after p outside quotes (the double and the single quote toggle one state),
    // or end. The statement consumes what this scans.
    size_t QuotedStatementEnd(size_t p, size_t end) const
    {
        bool quoted = false;
        for (; p < end; ++p) {
            const char c = text_.At(p);
            if (IsQuoteChar(c))
                quoted = !quoted;
            else if (c == ';' && !quoted)
                break;
        }
        return p;
    }

    // A statement whose name or parenthesised part is too long: an error line, no effect.
    void Refuse(const AnsiString& name)
    {
        engine_.errors.Add(AnsiString("#Syntax error.(see :") + name + ")");
    }

    // The if statement with the condition cond whose blocks follow at p. The position after it.
    size_t IfStatement(const AnsiString& cond, bool refused, size_t p, size_t end)
    {
        const AnsiString statement = AnsiString("if=") + cond;
        if (!refused) {
            // The condition is assigned to the variable "if" as the statement if=(cond) would.
            vScriptText condition(statement.c_str(), size_t(statement.Length()));
            vScriptRunner(engine_, condition).Statement(0, condition.Length());
        }
        VARCONTAINER value;
        engine_.GetNumValueByName("if", value);
        IfBlocks blocks;
        if (!DetectIfBody(p, end, blocks)) {
            const std::string after(text_.Data() + p, std::min<size_t>(20, end - p));
            engine_.errors.Add(AnsiString("Error in syntax of if operator : ") + statement +
                               AnsiString(after));
            return p;
        }
        if (refused) {
            Refuse("if");
        } else {
            size_t start = none;
            size_t stop = none;
            if (value.number != 0) {
                start = blocks.ifStart;
                stop = blocks.ifEnd;
            } else if (blocks.elseStart != none) {
                start = blocks.elseStart;
                stop = blocks.elseEnd;
            }
            if (start != none && stop > start)
                RunBlock(start, stop);
        }
        return blocks.end == none ? end : blocks.end;
    }

    // A chosen block, nested within the evaluation budget: too deep a nesting gives an error line
    // and the block does not run.
    void RunBlock(size_t start, size_t stop)
    {
        try {
            vEvalNesting nesting(engine_, ifBlockNestingWeight);
            Run(start, stop, true);
        } catch (const Exception& e) {
            engine_.errors.Add(e.Message + "(see :if)");
        }
    }

    MATHENGINE& engine_;
    vScriptText& text_;
};

// "||" becomes "+" and "&&" becomes "*" outside quotes.
std::string RewriteLogicalOperators(std::string text)
{
    if (text.find("||") == std::string::npos && text.find("&&") == std::string::npos)
        return text;
    std::string out;
    out.reserve(text.size());
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsQuoteChar(c)) {
            quoted = !quoted;
        } else if (!quoted && i + 1 < text.size() && text[i + 1] == c && (c == '|' || c == '&')) {
            out += c == '|' ? '+' : '*';
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

// The length of the text in a block of size bytes: up to its first zero byte, or the whole block.
size_t TextLength(const char* data, size_t size)
{
    const void* zero = std::memchr(data, 0, size);
    return zero ? size_t(static_cast<const char*>(zero) - data) : size;
}

// The whole variable, name and hash included.
void CopyWhole(VARCONTAINER& target, const VARCONTAINER& source)
{
    static_cast<SMathObject&>(target) = source;
    target = source;
}

// The variable of that name as the engine sees it: its own, then (for a scope) its outer scope's,
// then the attached global ones. index is the slot in the table where it was found.
const VARCONTAINER* FindVariable(MATHENGINE& engine, const char* name, int32_t& index, VARCONTAINER& scratch)
{
    int32_t i = engine.vars.IndexOf(name);
    if (i >= 0) {
        index = i;
        return static_cast<const VARCONTAINER*>(engine.vars.At(i));
    }
    if (engine.outerScope) {
        if (auto* outer = dynamic_cast<MATHENGINE*>(engine.outerScope)) {
            if (const VARCONTAINER* found = FindVariable(*outer, name, index, scratch))
                return found;
        } else if (engine.outerScope->GetVar(name, scratch)) {
            scratch.SetName(name);
            index = 0;
            return &scratch;
        }
    }
    if (engine.globalVars && (i = engine.globalVars->IndexOf(name)) >= 0) {
        index = i;
        return static_cast<const VARCONTAINER*>(engine.globalVars->At(i));
    }
    return nullptr;
}

// Hands the variable of that name to use; the slot index where it was found, or -1.
template <class Use>
int32_t UseVariable(MATHENGINE& engine, const char* name, Use use)
{
    if (!name)
        return -1;
    int32_t index = -1;
    VARCONTAINER scratch;
    const VARCONTAINER* found = FindVariable(engine, name, index, scratch);
    if (!found)
        return -1;
    use(*found);
    return index;
}

} // namespace

vScriptCall::vScriptCall(SFastMathParser& caller, size_t bodyLength)
    : nesting_(caller, scriptCallNestingWeight)
{
    // A call that no run leads to (an expression evaluated on its own) starts an allowance of its own.
    if (activeScriptCalls == 0 && outerRuns == 0)
        scriptWorkLeft = scriptWorkPerRun;
    const int64_t cost = scriptWorkPerCall +
                         int64_t(std::min<size_t>(bodyLength, size_t(std::numeric_limits<int32_t>::max())));
    if (scriptWorkLeft < cost)
        caller.RaiseParseError(peSyntax, "");
    scriptWorkLeft -= cost;
    ++activeScriptCalls;
}

vScriptCall::~vScriptCall()
{
    --activeScriptCalls;
}

vMathDebugListener::~vMathDebugListener() {}

MATHENGINE::MATHENGINE()
{
    globalFunctions = &GlobalFunctionLibrary;
    textFunctions = &GlobalTextFunctionLibrary;
    globalVars = &globalVarsLibrary;
}

MATHENGINE::~MATHENGINE()
{
    FreeAll();
}

void MATHENGINE::FreeAll() {}

void MATHENGINE::ParseSource(const AnsiString& source, bool silent)
{
    if (source.IsEmpty())
        return;
    errors.Clear();
    DecimalSeparator = '.';
    const std::string prepared = RewriteLogicalOperators(PreparedText(source, true));
    const bool notify = debugListener && !silent;
    if (notify)
        debugListener->Notify("debugStart", AnsiString(prepared));
    vScriptText text(prepared.c_str(), prepared.size());
    vRunAllowance allowance(text.Length());
    vScriptRunner(*this, text).Run(0, text.Length(), notify);
    if (notify)
        debugListener->Notify("debugEnd", AnsiString());
}

void MATHENGINE::ParseSource(TMEM& source)
{
    if (!source.data || source.size <= 0)
        return;
    const auto* data = reinterpret_cast<const char*>(source.data);
    const size_t length = TextLength(data, size_t(source.size));
    if (length == 0)
        return;
    errors.Clear();
    DecimalSeparator = '.';
    const std::string prepared = PreparedText(AnsiString(std::string(data, length)), true);
    if (debugListener)
        debugListener->Notify("debugStart", AnsiString(prepared));
    vScriptText text(prepared.c_str(), prepared.size());
    vRunAllowance allowance(text.Length());
    vScriptRunner(*this, text).Run(0, text.Length(), true);
    if (debugListener)
        debugListener->Notify("debugEnd", AnsiString());
}

void MATHENGINE::ParseSourceInternal(const kl& text)
{
    if (!text.data || text.count <= 1)
        return;
    vScriptText script(text.data, TextLength(text.data, size_t(text.count)));
    vRunAllowance allowance(script.Length());
    vScriptRunner(*this, script).Run(0, script.Length(), true);
}

int32_t MATHENGINE::ParseBlock(char* text, AnsiString&, AnsiString&)
{
    if (!text)
        return 0;
    vScriptText script(text, std::strlen(text));
    vRunAllowance allowance(script.Length());
    return int32_t(vScriptRunner(*this, script).Statement(0, script.Length()));
}

bool MATHENGINE::DetectIfBody(char* text, char*& ifStart, char*& ifEnd, char*& elseStart, char*& elseEnd,
                              char*& end)
{
    ifStart = ifEnd = elseStart = elseEnd = end = nullptr;
    if (!text)
        return false;
    vScriptText script(text, std::strlen(text));
    IfBlocks blocks;
    const bool found = vScriptRunner(*this, script).DetectIfBody(0, script.Length(), blocks);
    auto at = [text](size_t p) { return p == none ? nullptr : text + p; };
    ifStart = at(blocks.ifStart);
    ifEnd = at(blocks.ifEnd);
    elseStart = at(blocks.elseStart);
    elseEnd = at(blocks.elseEnd);
    end = at(blocks.end);
    return found;
}

bool MATHENGINE::GetVar(const AnsiString& name, VARCONTAINER& value)
{
    value.SetNumber(0);
    return GetNumValueByName(name.c_str(), value) >= 0;
}

int32_t MATHENGINE::CreateNewVar(const VARCONTAINER& value)
{
    if (vars.FindFreeSlot() < 0)
        return -1;
    return vars.Add(new VARCONTAINER(value));
}

int32_t MATHENGINE::GetNumValueByName(const char* name, VARCONTAINER& value)
{
    return UseVariable(*this, name, [&value](const VARCONTAINER& found) { CopyWhole(value, found); });
}

int32_t MATHENGINE::GetTextValueByName(const char* name, AnsiString& text)
{
    return UseVariable(*this, name,
                       [&text](const VARCONTAINER& found) { found.GetTextValue(text, AnsiString()); });
}

int32_t MATHENGINE::SetQuerryVarByName(const char* name, const AnsiString& source)
{
    if (!name)
        return -1;
    int32_t index = vars.IndexOf(name);
    if (index < 0) {
        auto* created = new VARCONTAINER();
        created->SetName(name);
        index = vars.Register(created);
        if (index < 0)
            return -1;
    }
    // Slots never move, and nothing an evaluation does removes a variable of this engine.
    static_cast<VARCONTAINER*>(vars.At(index))->SetValue(source, this);
    return index;
}

int32_t MATHENGINE::SetQuerryVarByName(const char* name, const long double& number, meTypeOfVar kind)
{
    const int32_t index = SetQuerryVarByName(name, AnsiString());
    if (index >= 0) {
        auto* variable = static_cast<VARCONTAINER*>(vars.At(index));
        variable->number = number;
        variable->type = kind;
        variable->text = AnsiString();
    }
    return index;
}

bool MATHENGINE::GetVarNameAndValueByNum(int32_t index, AnsiString& name, AnsiString& value)
{
    const auto* variable = static_cast<const VARCONTAINER*>(vars.At(index));
    if (!variable)
        return false;
    name = variable->name;
    variable->GetTextValue(value, AnsiString());
    return true;
}

bool MATHENGINE::GetFuncNameAndArgListByNum(int32_t index, AnsiString& name, AnsiString& arguments)
{
    if (!textFunctions || !textFunctions->objects)
        return false;
    const auto* function = static_cast<const SMathFunction*>(textFunctions->objects->At(index));
    if (!function)
        return false;
    name = function->name;
    std::string list = "(";
    for (int32_t i = 0; i < std::clamp(function->paramCount, 0, maxFunctionParams); ++i) {
        if (i > 0)
            list += ',';
        list += function->params[i].name.str();
    }
    list += ')';
    arguments = AnsiString(std::move(list));
    return true;
}

// ---------------------------------------------------------------------------------------------
// The readers

namespace {

// The number strtod reads at text, cut toward zero into an int (0 when it is no finite number).
int ReadTruncated(const char* text)
{
    const double value = std::strtod(text, nullptr);
    if (!std::isfinite(value))
        return 0;
    const double cut = std::trunc(value);
    if (cut >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (cut <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(cut);
}

struct TimeMarks {
    const char* day;
    const char* month;
    const char* year;
    const char* shortYear;
    const char* hour;
    const char* minute;
    const char* second;
};

int32_t ReadAbsTime(const TimeMarks& marks, const char* mask, const char* text, int* fields[6])
{
    if (!mask || !text)
        return 0;
    const size_t length = std::strlen(text);
    size_t firstDigit = 0;
    while (firstDigit < length && !(text[firstDigit] >= '0' && text[firstDigit] <= '9'))
        ++firstDigit;
    const char* yearMark = std::strstr(mask, marks.year) ? marks.year : marks.shortYear;
    const char* order[6] = {marks.day, marks.month, yearMark, marks.hour, marks.minute, marks.second};
    size_t result = 0;
    for (int i = 0; i < 6; ++i) {
        const char* found = std::strstr(mask, order[i]);
        if (!found)
            continue;
        const size_t q = size_t(found - mask) + firstDigit;
        if (q < length)
            *fields[i] = ReadTruncated(text + q);
        if (q > result)
            result = q + (order[i] == marks.year ? 4 : 2);
    }
    return int32_t(std::min<size_t>(result, size_t(std::numeric_limits<int32_t>::max())));
}

} // namespace

int32_t ReadAbsTimeRus(const char* mask, const char* text, int& day, int& month, int& year, int& hour,
                       int& minute, int& second)
{
    static constexpr TimeMarks marks{"дд", "ММ", "гггг", "гг", "чч", "мм", "сс"};
    int* fields[6] = {&day, &month, &year, &hour, &minute, &second};
    return ReadAbsTime(marks, mask, text, fields);
}

int32_t ReadAbsTimeLat(const char* mask, const char* text, int& day, int& month, int& year, int& hour,
                       int& minute, int& second)
{
    static constexpr TimeMarks marks{"dd", "MM", "yyyy", "yy", "hh", "mm", "ss"};
    int* fields[6] = {&day, &month, &year, &hour, &minute, &second};
    return ReadAbsTime(marks, mask, text, fields);
}

double GetNumberFromStr(const char* text, int& consumed, bool replaceCommas)
{
    std::string copy(text ? text : "");
    if (replaceCommas)
        ReplaceDotOnComma(copy.data(), false);
    const auto clampToInt = [](size_t n) {
        return int(std::min<size_t>(n, size_t(std::numeric_limits<int>::max())));
    };
    size_t k = 0;
    while (k < copy.size() && !(copy[k] >= '0' && copy[k] <= '9'))
        ++k;
    if (k == copy.size()) {
        consumed = clampToInt(copy.size());
        return 0;
    }
    const double value = std::strtod(copy.c_str() + k, nullptr);
    while (k < copy.size() && ((copy[k] >= '0' && copy[k] <= '9') || copy[k] == '.'))
        ++k;
    consumed = clampToInt(k);
    return value;
}

int32_t SkipBlockOfStr(const char* text, const char* separators)
{
    if (!text || !separators)
        return 0;
    const size_t leading = std::strspn(text, separators);
    const size_t block = std::strcspn(text + leading, separators);
    return int32_t(std::min<size_t>(leading + block, size_t(std::numeric_limits<int32_t>::max())));
}
