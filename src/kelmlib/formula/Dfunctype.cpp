#include "kelmlib/formula/Dfunctype.h"

#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/package/Fpacket.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// The x87 extended format, whose 10 bytes LDOUBLE values are, is the machine's long double.
static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10,
              "LDOUBLE values need the 80-bit long double");
constexpr size_t ldoubleBytes = 10;

// The value truncated toward zero as a 64-bit integer: NaN gives 0, a value beyond the signed range
// that range's end.
int64_t TruncatedInt64(long double v)
{
    if (!(v == v))
        return 0;
    v = std::trunc(v);
    if (v >= 0x1p63L)
        return std::numeric_limits<int64_t>::max();
    if (v <= -0x1p63L)
        return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

// The same with the unsigned range above the signed one.
uint64_t TruncatedUInt64(long double v)
{
    if (v == v && v >= 0x1p63L)
        return v >= 0x1p64L ? std::numeric_limits<uint64_t>::max() : uint64_t(std::trunc(v));
    return uint64_t(TruncatedInt64(v));
}

// The low bytes of the integer, in the machine's order.
void StoreLow(char* destination, uint64_t value, size_t bytes)
{
    switch (bytes) {
    case 1: {
        auto x = uint8_t(value);
        std::memcpy(destination, &x, 1);
        break;
    }
    case 2: {
        auto x = uint16_t(value);
        std::memcpy(destination, &x, 2);
        break;
    }
    case 4: {
        auto x = uint32_t(value);
        std::memcpy(destination, &x, 4);
        break;
    }
    default:
        std::memcpy(destination, &value, 8);
        break;
    }
}

// The value in a narrower floating type; a finite value beyond its range becomes the infinity of its
// sign.
template <class F>
F Narrowed(long double v)
{
    if (std::isfinite(v) && std::fabs(v) > (long double)std::numeric_limits<F>::max())
        return v < 0 ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
    return F(v);
}

template <class T>
T Load(const char* source)
{
    T value;
    std::memcpy(&value, source, sizeof value);
    return value;
}

// The first top-level block of each name, as FOBJLIST::FindByName finds it among the reader's
// children: one pass over them, so that reading a library looks each name up without walking the
// blocks again.
class BlockIndex {
public:
    explicit BlockIndex(StructTXTReader& reader)
    {
        for (FOBJLIST<StructTXTReader>::Node* n = reader.children.Head; n; n = n->Next)
            byName_.emplace(n->Item->Name.str(), n->Item); // the first of a name stays
    }
    StructTXTReader* Find(const AnsiString& name) const
    {
        auto it = byName_.find(name.str());
        return it == byName_.end() ? nullptr : it->second;
    }

private:
    // The views look at the children's names, which stay while the reader is not changed.
    std::unordered_map<std::string_view, StructTXTReader*> byName_;
};

// Keeps one item of each name in an owning list: an item added in place of one of its name goes to
// the end, the older one is destroyed. Remembers the nodes by name, not walking the list for them.
template <class T>
class UniqueAppender {
public:
    explicit UniqueAppender(FOBJLIST<T>& list) : list_(list) {}
    void Add(std::unique_ptr<T> item)
    {
        auto older = nodes_.find(item->Name.str());
        if (older != nodes_.end()) {
            list_.Current = older->second;
            list_.DeleteCurrent();
        }
        std::string name = item->Name.str();
        list_.Add(item.get());
        item.release();
        nodes_[std::move(name)] = list_.Tail;
    }

private:
    FOBJLIST<T>& list_;
    std::unordered_map<std::string, typename FOBJLIST<T>::Node*> nodes_;
};

// A parameter from its block.
std::unique_ptr<DParameter> ReadParameter(StructTXTReader& block, const AnsiString& name)
{
    auto p = std::make_unique<DParameter>();
    OBJEQU_HOLDER& v = block.values;
    p->Name = name;
    p->type = KL::GetTypeNum(v.GetValue("type"));
    p->unit = v.GetValue("unit");
    p->visUnit = v.GetValue("visUnit");
    p->visMask = v.GetValue("visMask");
    p->size = StrToLong(v.GetValue("size"));
    p->info = v.GetValue("info");
    p->visual = v.GetValue("visual");
    p->attrib = v.GetValue("attrib");
    p->valid = v.GetValue("valid");
    p->canbeInterpolated = v.GetAsBoolE("canbeInterpolated,true");
    return p;
}

// The parameters named in the list text ("U,I"), each from the block of its name, into the list;
// names receives their names joined. False at the first name without a block, the parameters before
// it kept.
bool ReadParameters(const BlockIndex& blocks, const AnsiString& listText, FOBJLIST<DParameter>& list,
                    AnsiString& names)
{
    SStrings listed(listText, ',', 512);
    UniqueAppender<DParameter> appender(list);
    bool complete = true;
    for (int32_t i = 0; i < listed.Count; ++i) {
        StructTXTReader* block = blocks.Find(listed.Pieces[i]);
        if (!block) {
            complete = false;
            break;
        }
        appender.Add(ReadParameter(*block, listed.Pieces[i]));
    }
    names = list.Join(",");
    return complete;
}

// DFuncType::Define over an index of the reader's blocks.
bool DefineFunction(DFuncType& f, const BlockIndex& blocks, const AnsiString& name)
{
    f.inputArgs.Clear();
    f.outputArgs.Clear();
    f.inputNames = AnsiString();
    f.outputNames = AnsiString();
    StructTXTReader* block = blocks.Find(name);
    if (!block)
        return false;
    f.Name = name;
    OBJEQU_HOLDER& v = block->values;
    const AnsiString inputs = v.GetValue("inputArgs");
    const AnsiString outputs = v.GetValue("outputArgs");
    f.info = v.GetValue("info");
    f.growSpeed = StrToLong(v.GetValue("growSpeed"));
    f.isGeneric = v.GetAsBoolE("isGeneric,false");
    if (!ReadParameters(blocks, inputs, f.inputArgs, f.inputNames) ||
        !ReadParameters(blocks, outputs, f.outputArgs, f.outputNames))
        return false;
    f.reserved = 0;
    return true;
}

// Appends a record to the error list: "," before it unless the list is empty.
void AddError(AnsiString* errors, const AnsiString& record)
{
    if (!errors)
        return;
    if (!errors->IsEmpty())
        *errors += ",";
    *errors += record;
}

} // namespace

// ---- DParameter ---------------------------------------------------------------------------------

DParameter::~DParameter() {}

AnsiString DParameter::GetBodyDef(const AnsiString& terminator) const
{
    std::string t = terminator.str();
    std::string body = "type=" + KL::GetNameOfType(type).str() + t + "size=" + std::to_string(size) + t;
    const std::pair<const char*, const AnsiString*> texts[] = {
        {"unit", &unit},     {"visUnit", &visUnit}, {"visMask", &visMask}, {"info", &info},
        {"visual", &visual}, {"attrib", &attrib},   {"valid", &valid},
    };
    for (const auto& [key, text] : texts)
        if (!text->IsEmpty())
            body += std::string(key) + "='" + text->str() + "'" + t;
    if (!canbeInterpolated)
        body += "canbeInterpolated=false" + t;
    return AnsiString(std::move(body));
}

AnsiString DParameter::GetBodyAsTextStruct(const AnsiString& terminator) const
{
    return AnsiString("PARAMETER{" + GetBodyDef(terminator).str() + "}" + Name.str());
}

void DParameter::SetAsFloat(char* destination, long double value) const
{
    switch (type) {
    case KL::INT8:
    case KL::UINT8:
        StoreLow(destination, uint64_t(TruncatedInt64(value)), 1);
        break;
    case KL::INT16:
    case KL::UINT16:
        StoreLow(destination, uint64_t(TruncatedInt64(value)), 2);
        break;
    case KL::INT32:
    case KL::UINT32:
        StoreLow(destination, uint64_t(TruncatedInt64(value)), 4);
        break;
    case KL::INT64:
        StoreLow(destination, uint64_t(TruncatedInt64(value)), 8);
        break;
    case KL::UINT64:
        StoreLow(destination, TruncatedUInt64(value), 8);
        break;
    case KL::FLOAT: {
        const float f = Narrowed<float>(value);
        std::memcpy(destination, &f, sizeof f);
        break;
    }
    case KL::DOUBLE: {
        const double d = Narrowed<double>(value);
        std::memcpy(destination, &d, sizeof d);
        break;
    }
    case KL::LDOUBLE:
        std::memcpy(destination, &value, ldoubleBytes);
        break;
    case KL::FIXFLOAT:
    case KL::SFIXFLOAT:
        StoreLow(destination, uint64_t(TruncatedInt64(value * 65536.0L)), 4);
        break;
    default:
        break;
    }
}

long double DParameter::GetAsFloat(const char* source) const
{
    switch (type) {
    case KL::INT8:
        return Load<int8_t>(source);
    case KL::INT16:
        return Load<int16_t>(source);
    case KL::INT32:
        return Load<int32_t>(source);
    case KL::INT64:
    case KL::UINT64:
        return (long double)Load<int64_t>(source);
    case KL::UINT8:
        return Load<uint8_t>(source);
    case KL::UINT16:
        return Load<uint16_t>(source);
    case KL::UINT32:
        return Load<uint32_t>(source);
    case KL::FLOAT:
        return Load<float>(source);
    case KL::DOUBLE:
        return Load<double>(source);
    case KL::LDOUBLE: {
        long double v = 0;
        std::memcpy(&v, source, ldoubleBytes);
        return v;
    }
    case KL::FIXFLOAT:
        return (long double)Load<uint32_t>(source) / 65536.0L;
    case KL::SFIXFLOAT:
        return (long double)Load<int32_t>(source) / 65536.0L;
    default:
        return 0;
    }
}

// ---- DFuncType ----------------------------------------------------------------------------------

DFuncType::~DFuncType() {}

bool DFuncType::Define(StructTXTReader& reader, const AnsiString& name)
{
    return DefineFunction(*this, BlockIndex(reader), name);
}

AnsiString DFuncType::GetFullName()
{
    return Name + ".functype";
}

AnsiString DFuncType::GetArgBodyAsText()
{
    std::string text;
    for (FOBJLIST<DParameter>* list : {&inputArgs, &outputArgs})
        for (FOBJLIST<DParameter>::Node* n = list->Head; n; n = n->Next) {
            if (!text.empty())
                text += ';';
            text += n->Item->GetBodyAsTextStruct(";").str();
        }
    return AnsiString(std::move(text));
}

AnsiString DFuncType::GetFuncBodyAsText()
{
    return AnsiString("FUNCTION{info='" + info.str() + "';inputArgs='" + inputArgs.Join(",").str() +
                      "';outputArgs='" + outputArgs.Join(",").str() + "';growSpeed='" +
                      std::to_string(growSpeed) + "';}" + Name.str());
}

AnsiString DFuncType::GetFullBodyAsText()
{
    return GetArgBodyAsText() + ";" + GetFuncBodyAsText();
}

bool DFuncType::SaveToPacket(FPACK& package)
{
    if (!package.SetPocket(GetFullName().c_str(), -1, true, true))
        return false;
    return WriteTextObject(package, "DefBody", GetFullBodyAsText());
}

bool DFuncType::LoadFromPacket(FPACK& package, const AnsiString& name)
{
    const AnsiString typeName = name.IsEmpty() ? Name : RemoveExtension(name);
    if (!package.SetPocket((typeName + ".functype").c_str(), -1, false, false))
        return false;
    // The definition ends with the function block's names and no ";", which the reader would take
    // for a block left open. The line end keeps the ";" out of a comment on the last line.
    std::string text = package.GetStringValue("DefBody", nullptr, false).ToAnsiString().str();
    text += "\r\n;";
    StructTXTReader reader;
    reader.ParseText(AnsiString(std::move(text)), true, false, true);
    if (!Define(reader, typeName))
        return false;
    reserved = 0;
    return true;
}

// ---- DFuncLib -----------------------------------------------------------------------------------

DFuncLib::~DFuncLib() {}

bool DFuncLib::Define(StructTXTReader& reader, const AnsiString& name, AnsiString* errors)
{
    info = AnsiString();
    functions.Clear();
    const BlockIndex blocks(reader);
    FOBJLIST<kl> names;
    if (name == "*") {
        for (FOBJLIST<StructTXTReader>::Node* n = reader.children.Head; n; n = n->Next)
            if (n->Item->type == "FUNCTION")
                names.Add(kl(n->Item->Name));
        Name = "GLOBALFUNCLIB";
    } else {
        Name = name;
        StructTXTReader* block = blocks.Find(name);
        if (!block) {
            // No library of that name: it is reported like a function that names no block.
            AddError(errors, name);
            return false;
        }
        kl(block->values.GetValue("items")).SplitByStr(names, ",", true, true);
        info = block->values.GetValue("info");
    }

    UniqueAppender<DFuncType> appender(functions);
    for (FOBJLIST<kl>::Node* n = names.Head; n; n = n->Next) {
        const AnsiString m = n->Item->ToAnsiString();
        if (!blocks.Find(m)) {
            AddError(errors, m);
            continue;
        }
        auto f = std::make_unique<DFuncType>();
        if (!DefineFunction(*f, blocks, m)) {
            AddError(errors, m + " - не определена (см.параметры)");
            continue;
        }
        appender.Add(std::move(f));
    }
    return true;
}

// ---- DFuncValues --------------------------------------------------------------------------------

DFuncValues::~DFuncValues()
{
    reserved1 = 0;
    reserved2 = 0;
}

// ---- AutoCreateTimeGroupFuncs -------------------------------------------------------------------

bool AutoCreateTimeGroupFuncs(StructTXTReader& reader, const kl& mask)
{
    std::string defs;
    std::string pairs;
    std::string items;
    std::string maskText = mask.ToAnsiString().str();
    for (FOBJLIST<StructTXTReader>::Node* n = reader.children.Head; n; n = n->Next) {
        if (n->Item->type != "PARAMETER")
            continue;
        std::string p = n->Item->Name.str();
        if (!IsMaskEqual(p.data(), maskText.data()))
            continue;
        const std::string f = p + "BYU";
        defs += "FUNCTION{info='" + p + "(t)';inputArgs='U';outputArgs='" + p + "';growSpeed='1024';} " + f +
                ";\r\n";
        pairs += f + " " + "Series_" + f + ";";
        items += f + ",";
    }
    defs += "FUNCLIB{items='" + items + "';} timeFuncLib;";
    defs += "EXPERIODATA{items='" + pairs + "';} expautoTime_Lib;";
    reader.ParseText(AnsiString(std::move(defs)), true, true, true);
    return true;
}
