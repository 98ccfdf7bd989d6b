// The unit converter: definitions, the fundamental form of unit expressions and the factor.
#include "kelmlib/formula/Unitconv.h"

#include "kelmlib/base/Structtxt.h"
#include "kelmlib/formula/Cparser.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

std::string_view Text(const kl& s)
{
    return s.data ? std::string_view(s.data) : std::string_view();
}

// Characters that could end a statement, assign, open a block or a quoted text in the script the
// factor is evaluated by.
bool Refused(std::string_view s)
{
    return s.find_first_of(";={}\"'") != std::string_view::npos;
}

// The characters that separate the tokens of a unit expression, and byte 1, which never belongs to
// a token either.
bool IsOperator(char c)
{
    return c == '/' || c == '*' || c == '^' || c == '+' || c == '-' || c == '(' || c == ')' || c == '\x01';
}

// The decimal integer at the start of the text, as atoi reads it; a number beyond 32 bits is cut to
// the nearest bound.
int32_t ReadInteger(const AnsiString& s)
{
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return int32_t(v);
}

// A fundamental form has to fit a kl; a longer one fails as an allocation does.
void Append(std::string& out, std::string_view s)
{
    if (s.size() > size_t(INT32_MAX - 1) - out.size())
        throw std::bad_alloc();
    out.append(s);
}

// Writes a unit expression with each token handed to a callback and every base raised with "^"
// bracketed together with its exponent: a^2 becomes (a^2), (a*b)^2 ((a*b)^2), a^-2 (a^-2),
// a^(1/2) (a^(1/2)), a^2^3 ((a^2)^3). One pass over the text: every operand that starts leaves a
// mark, in the order of the output, and the brackets a mark opens are placed when the text is put
// together.
class vBracketWriter {
public:
    using Token = std::function<void(std::string& out, std::string_view token)>;

    std::string Write(std::string_view s, const Token& token)
    {
        struct Open {
            size_t mark; // the mark of the "("
            size_t base; // the mark of the base this bracket is the exponent of, or none
        };
        std::vector<Open> open;
        // The mark of the operand that ended last, and of the base whose exponent is still to come.
        size_t operand = none;
        size_t pending = none;
        auto closePending = [&] {
            if (pending == none)
                return;
            Append(out_, ")");
            operand = pending;
            pending = none;
        };
        size_t i = 0;
        for (;;) {
            size_t j = i;
            while (j < s.size() && !IsOperator(s[j]))
                ++j;
            const std::string_view piece = s.substr(i, j - i);
            const size_t at = out_.size();
            token(out_, piece);
            // The engine drops blanks: a piece of blanks only is no operand.
            const bool blank = piece.find_first_not_of(' ') == std::string_view::npos;
            if (!blank) {
                operand = Mark(at);
                closePending();
            }
            if (j >= s.size())
                break;
            const char op = s[j];
            switch (op) {
            case '^':
                closePending();
                if (operand != none) {
                    OpenBefore(operand);
                    pending = operand;
                }
                Append(out_, "^");
                operand = none;
                break;
            case '(':
                open.push_back({Mark(out_.size()), pending});
                pending = none;
                Append(out_, "(");
                operand = none;
                break;
            case ')':
                closePending();
                Append(out_, ")");
                operand = none;
                if (!open.empty()) {
                    const Open o = open.back();
                    open.pop_back();
                    operand = o.mark;
                    if (o.base != none) {
                        pending = o.base;
                        closePending();
                    }
                }
                break;
            default:
                // A sign right after "^" belongs to the exponent.
                if (!((op == '+' || op == '-') && pending != none && blank))
                    closePending();
                Append(out_, std::string_view(&op, 1));
                operand = none;
                break;
            }
            i = j + 1;
        }
        closePending();
        return Finish();
    }

private:
    static constexpr size_t none = std::string::npos;
    struct vOperandMark {
        size_t at;      // where the operand starts in out_
        uint32_t opens; // the brackets that open before it
    };
    std::string out_;
    // In the order of out_.
    std::vector<vOperandMark> marks_;
    size_t openCount_ = 0;

    size_t Mark(size_t at)
    {
        marks_.push_back({at, 0});
        return marks_.size() - 1;
    }

    void OpenBefore(size_t mark)
    {
        if (openCount_ >= size_t(INT32_MAX - 1) - out_.size())
            throw std::bad_alloc();
        ++marks_[mark].opens;
        ++openCount_;
    }

    std::string Finish()
    {
        if (!openCount_)
            return std::move(out_);
        std::string result;
        result.reserve(out_.size() + openCount_);
        size_t copied = 0;
        for (const vOperandMark& m : marks_) {
            if (!m.opens)
                continue;
            result.append(out_, copied, m.at - copied);
            result.append(m.opens, '(');
            copied = m.at;
        }
        result.append(out_, copied, std::string::npos);
        return result;
    }
};

// A unit's definition as it goes into a fundamental form: bracketed, not substituted.
std::string BracketedDefinition(const kl& f)
{
    return vBracketWriter().Write(Text(f), [](std::string& out, std::string_view t) { Append(out, t); });
}

// A heterogeneous hash, so that tokens are looked up as views without a copy.
struct vTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

template <class T>
using vByName = std::unordered_map<std::string, typename FOBJLIST<T>::Node*, vTextHash, std::equal_to<>>;

// Appends item to the list; an item of the same name that byName knows is removed and destroyed
// first. byName then knows the new one.
template <class T>
void AddReplacing(FOBJLIST<T>& list, vByName<T>& byName, std::unique_ptr<T> item)
{
    auto known = byName.find(std::string_view(item->Name.str()));
    if (known != byName.end()) {
        list.Current = known->second;
        list.DeleteCurrent();
        byName.erase(known);
    }
    list.Add(item.get());
    T* added = item.release();
    byName[added->Name.str()] = list.Tail;
}

template <class T>
vByName<T> FirstByName(FOBJLIST<T>& list)
{
    vByName<T> byName;
    for (auto* n = list.Head; n; n = n->Next)
        byName.emplace(n->Item->Name.str(), n);
    return byName;
}

} // namespace

// Every unit's symbol and name with the first unit, in definition order, that answers to it. The
// index records the definitions it was built from and is built again whenever they differ: a list
// changed, or a symbol or name set directly.
class vUnitConverter::vIndex {
public:
    struct Record {
        vGroup* group;
        vUnit* unit;
        std::string rus;
        std::string name;
    };

    void Update(FOBJLIST<vGroup>& groups)
    {
        if (!Holds(groups))
            Build(groups);
    }

    const Record* Find(std::string_view token) const
    {
        auto hit = first_.find(token);
        return hit == first_.end() ? nullptr : &records_[hit->second];
    }

private:
    std::vector<Record> records_;
    std::unordered_map<std::string, size_t, vTextHash, std::equal_to<>> first_;

    bool Holds(FOBJLIST<vGroup>& groups) const
    {
        size_t r = 0;
        for (auto* g = groups.Head; g; g = g->Next)
            for (auto* u = g->Item->units.Head; u; u = u->Next, ++r)
                if (r >= records_.size() || records_[r].group != g->Item || records_[r].unit != u->Item ||
                    records_[r].rus != Text(u->Item->rus) || records_[r].name != u->Item->Name.str())
                    return false;
        return r == records_.size();
    }

    void Build(FOBJLIST<vGroup>& groups)
    {
        records_.clear();
        first_.clear();
        for (auto* g = groups.Head; g; g = g->Next)
            for (auto* u = g->Item->units.Head; u; u = u->Next)
                records_.push_back({g->Item, u->Item, std::string(Text(u->Item->rus)), u->Item->Name.str()});
        // The first unit to answer keeps the text: symbol before name, in definition order.
        for (size_t r = 0; r < records_.size(); ++r) {
            first_.emplace(records_[r].rus, r);
            first_.emplace(records_[r].name, r);
        }
    }
};

vUnitConverter::vUnitConverter() {}
vUnitConverter::~vUnitConverter() {}

vUnitConverter::vIndex& vUnitConverter::Index()
{
    if (!index_)
        index_ = std::make_unique<vIndex>();
    index_->Update(groups);
    return *index_;
}

bool vUnitConverter::vGroup::Define(StructTXTReader& reader, const AnsiString& path)
{
    units.Clear();
    StructTXTReader* block = path.IsEmpty() ? &reader : reader.children.FindByName(path);
    if (!block)
        return false;
    Name = block->values.GetValue("name");
    vByName<vUnit> byName;
    for (auto* n = block->children.Head; n; n = n->Next) {
        StructTXTReader* child = n->Item;
        if (!child)
            return false;
        auto unit = std::make_unique<vUnit>();
        unit->Name = child->Name;
        unit->info = child->values.GetValue("info");
        unit->rus = child->values.GetValue("rus");
        unit->f = child->values.GetValue("f");
        if (Refused(Text(unit->rus)) || Refused(Text(unit->f)))
            continue;
        AddReplacing(units, byName, std::move(unit));
    }
    return true;
}

void vUnitConverter::ParseText(const kl& text)
{
    StructTXTReader reader;
    reader.ParseText(text.ToAnsiString(), true, false, true);
    vByName<vGroup> groupsByName = FirstByName(groups);
    vByName<vPreffix> prefixesByName = FirstByName(prefixes);
    for (auto* n = reader.children.Head; n; n = n->Next) {
        StructTXTReader& block = *n->Item;
        if (block.type == "GROUP") {
            auto group = std::make_unique<vGroup>();
            group->Define(block, AnsiString());
            AddReplacing(groups, groupsByName, std::move(group));
        } else if (block.type == "PREFIX") {
            auto prefix = std::make_unique<vPreffix>();
            prefix->Name = block.Name;
            prefix->e = ReadInteger(block.values.GetValue("e"));
            prefix->rus = block.values.GetValue("rus");
            if (Refused(Text(prefix->rus)))
                continue;
            AddReplacing(prefixes, prefixesByName, std::move(prefix));
        }
    }
}

vUnitConverter::vUnit* vUnitConverter::FindUnit(const kl& token)
{
    const vIndex::Record* r = Index().Find(Text(token));
    if (!r)
        return nullptr;
    lastGroup = r->group;
    return r->unit;
}

void vUnitConverter::AppendFundamental(std::string& out, std::string_view token, vUnit*& unit)
{
    const vIndex& index = *index_;
    auto found = [&](std::string_view t) {
        const vIndex::Record* r = index.Find(t);
        if (r)
            lastGroup = r->group;
        return r ? r->unit : nullptr;
    };
    const size_t length = token.size();
    if (length >= 2)
        for (auto* n = prefixes.Head; n; n = n->Next) {
            const vPreffix& p = *n->Item;
            for (std::string_view symbol : {Text(p.rus), std::string_view(p.Name.str())}) {
                if (length <= symbol.size() || !token.starts_with(symbol))
                    continue;
                if (vUnit* u = found(token.substr(symbol.size()))) {
                    unit = u;
                    Append(out, "((10^" + std::to_string(p.e) + ")*");
                    Append(out, BracketedDefinition(u->f));
                    Append(out, ")");
                    return;
                }
            }
        }
    unit = found(token);
    if (!unit) {
        Append(out, token);
        return;
    }
    Append(out, "(");
    Append(out, BracketedDefinition(unit->f));
    Append(out, ")");
}

kl vUnitConverter::ReplaceToFundamentals(const kl& token, vUnit*& unit)
{
    Index();
    std::string out;
    AppendFundamental(out, Text(token), unit);
    return kl(out.c_str());
}

kl vUnitConverter::ConvertUnitSeqToFundamental(const kl& expression)
{
    const std::string_view s = Text(expression);
    if (s.empty())
        return kl("");
    Index();
    const std::string out = vBracketWriter().Write(s, [this](std::string& o, std::string_view token) {
        vUnit* unit = nullptr;
        AppendFundamental(o, token, unit);
    });
    return kl(out.c_str());
}

void vUnitConverter::CreateListOfUnits(FOBJLIST<kl>& list)
{
    for (auto* g = groups.Head; g; g = g->Next)
        for (auto* u = g->Item->units.Head; u; u = u->Next) {
            list.Add(u->Item->rus);
            list.Add(kl(u->Item->Name));
        }
}

long double vUnitConverter::GenerateCoeff(const kl& from, const kl& to)
{
    const std::string_view f = Text(from), t = Text(to);
    if (f == "C" && t == "F")
        return 1.8;
    if (f == "F" && t == "C")
        return 5.0 / 9.0;
    error = false;
    if (Refused(f) || Refused(t)) {
        error = true;
        return 0;
    }
    auto fundamental = [this](const kl& e) {
        std::string s(Text(ConvertUnitSeqToFundamental(e).Trim(" ", true, true)));
        return s.empty() ? std::string("1") : s;
    };
    const std::string numerator = fundamental(from);
    const std::string denominator = fundamental(to);

    auto engine = std::make_unique<ResourceManager>();
    FOBJLIST<kl> names;
    CreateListOfUnits(names);
    for (auto* n = names.Head; n; n = n->Next) {
        VARCONTAINER one;
        one.SetName(n->Item->ToAnsiString());
        one.SetNumber(1);
        engine->CreateNewVar(one);
    }
    std::string source;
    Append(source, "__coefficient=(");
    Append(source, numerator);
    Append(source, ")/(");
    Append(source, denominator);
    Append(source, ");");
    script = AnsiString(std::move(source));
    engine->ParseSource(script, false);
    error = engine->errors.Count != 0;
    VARCONTAINER result;
    if (engine->GetNumValueByName("__coefficient", result) < 0)
        return 0;
    return result.NumericValue();
}

bool vUnitConverter::IsUnitExprValid(const kl& expression)
{
    try {
        std::string doubled = "(";
        Append(doubled, Text(expression));
        Append(doubled, ")*2");
        return GenerateCoeff(kl(doubled.c_str()), expression) == 2;
    } catch (...) {
        return false;
    }
}
