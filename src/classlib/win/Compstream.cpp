// The component stream: "TPF0", the class name, the component name, the properties (each a name and
// a value that starts with its type byte), a zero ending them and a zero ending the (here always
// empty) list of owned components. Names are short strings: a length byte and the characters.
#include "classlib/win/Compstream.h"

#include "classlib/win/Published.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The value types of the class library's binary form.
enum TValueType : uint8_t {
    vaNull = 0,
    vaList = 1,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaExtended = 5,
    vaString = 6,
    vaIdent = 7,
    vaFalse = 8,
    vaTrue = 9,
    vaBinary = 10,
    vaSet = 11,
    vaLString = 12,
    vaNil = 13,
    vaCollection = 14,
    vaSingle = 15,
    vaCurrency = 16,
    vaDate = 17,
    vaWString = 18,
    vaInt64 = 19,
    vaUTF8String = 20,
};

constexpr char signature[4] = {'T', 'P', 'F', '0'};
// Lists inside lists and owned components inside owned components deeper than this are refused as
// damage (the writer makes none).
constexpr int maxDepth = 64;

char UpperChar(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Names compare without regard to the case of ASCII letters.
bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (UpperChar(*a) != UpperChar(*b))
            return false;
    return *a == *b;
}

std::string Upper(const char* text, size_t length)
{
    std::string s(text, length);
    for (char& c : s)
        c = UpperChar(c);
    return s;
}

// The properties of a table with those it inherits, root class first, each name once (the most
// derived entry of a name counts, in the place of the first).
std::vector<const TPublishedProp*> AllProps(const TPublishedTable& table)
{
    std::vector<const TPublishedTable*> chain;
    for (const TPublishedTable* t = &table; t; t = t->Parent ? &t->Parent() : nullptr)
        chain.push_back(t);
    std::vector<const TPublishedProp*> props;
    for (auto t = chain.rbegin(); t != chain.rend(); ++t)
        for (int i = 0; i < (*t)->Count; ++i) {
            const TPublishedProp* p = &(*t)->Props[i];
            bool replaced = false;
            for (const TPublishedProp*& q : props)
                if (SameName(q->Name, p->Name)) {
                    q = p;
                    replaced = true;
                }
            if (!replaced)
                props.push_back(p);
        }
    return props;
}

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    explicit Writer(TStream& stream) : stream_(stream) {}

    void Bytes(const void* data, size_t count)
    {
        if (count && stream_.Write(data, int(count)) != int(count))
            throw EStreamError("Stream write error");
    }
    void Byte(uint8_t b) { Bytes(&b, 1); }
    void ShortString(const std::string& s)
    {
        if (s.size() > 255)
            throw EStreamError("Name too long for the component stream: " + AnsiString(s.c_str()));
        Byte(uint8_t(s.size()));
        Bytes(s.data(), s.size());
    }
    void Integer(int64_t v)
    {
        if (v >= INT8_MIN && v <= INT8_MAX) {
            Byte(vaInt8);
            Byte(uint8_t(int8_t(v)));
        } else if (v >= INT16_MIN && v <= INT16_MAX) {
            Byte(vaInt16);
            LittleEndian(uint64_t(v), 2);
        } else if (v >= INT32_MIN && v <= INT32_MAX) {
            Byte(vaInt32);
            LittleEndian(uint64_t(v), 4);
        } else {
            Byte(vaInt64);
            LittleEndian(uint64_t(v), 8);
        }
    }
    void Ident(const char* name)
    {
        Byte(vaIdent);
        ShortString(name);
    }
    void String(const AnsiString& s)
    {
        const size_t length = size_t(s.Length());
        if (length <= 255) {
            Byte(vaString);
            Byte(uint8_t(length));
        } else {
            Byte(vaLString);
            LittleEndian(length, 4);
        }
        Bytes(s.c_str(), length);
    }

    void Properties(void* object, const TPublishedTable& table, const std::string& prefix)
    {
        for (const TPublishedProp* p : AllProps(table))
            if (!p->Stored || p->Stored(object))
                Property(object, *p, prefix + p->Name);
    }

private:
    TStream& stream_;

    void LittleEndian(uint64_t v, int bytes)
    {
        uint8_t b[8];
        for (int i = 0; i < bytes; ++i)
            b[i] = uint8_t(v >> (8 * i));
        Bytes(b, size_t(bytes));
    }

    void Property(void* object, const TPublishedProp& p, const std::string& name)
    {
        switch (p.Kind) {
        case TPropKind::Integer:
        case TPropKind::Boolean:
        case TPropKind::Enumeration:
        case TPropKind::Set:
        case TPropKind::Char: {
            const int64_t v = p.GetOrd(object);
            if (p.HasDefault && v == p.DefaultOrd)
                return;
            ShortString(name);
            Ordinal(p, v);
            return;
        }
        case TPropKind::String: {
            const AnsiString v = p.GetStr(object);
            if (p.HasDefault && v == AnsiString(p.DefaultStr))
                return;
            ShortString(name);
            String(v);
            return;
        }
        case TPropKind::Strings: {
            auto* list = static_cast<TStrings*>(p.GetObj(object));
            const int count = list ? list->GetCount() : 0;
            if (count == 0)
                return;
            ShortString(name + ".Strings");
            Byte(vaList);
            for (int i = 0; i < count; ++i)
                String(list->Get(i));
            Byte(vaNull);
            return;
        }
        case TPropKind::Object:
            if (void* sub = p.GetObj(object))
                Properties(sub, *p.SubTable, name + ".");
            return;
        case TPropKind::Component: {
            auto* other = static_cast<TComponent*>(p.GetObj(object));
            if (!other || other->Name.IsEmpty())
                return;
            ShortString(name);
            Ident(other->Name.c_str());
            return;
        }
        }
    }

    void Ordinal(const TPublishedProp& p, int64_t v)
    {
        switch (p.Kind) {
        case TPropKind::Boolean:
            Byte(v ? vaTrue : vaFalse);
            return;
        case TPropKind::Enumeration:
            if (v >= 0 && v < p.NameCount)
                Ident(p.Names[v]);
            else
                Integer(v);
            return;
        case TPropKind::Set:
            Byte(vaSet);
            for (int i = 0; i < p.NameCount; ++i)
                if (v >> i & 1)
                    ShortString(p.Names[i]);
            Byte(0);
            return;
        case TPropKind::Char:
            String(AnsiString(std::string(1, char(v))));
            return;
        default:
            for (int i = 0; i < p.IdentCount; ++i)
                if (p.IdentList[i].Value == v) {
                    Ident(p.IdentList[i].Name);
                    return;
                }
            Integer(v);
            return;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Reading

[[noreturn]] void Damaged(const char* what)
{
    throw EReadError(AnsiString("Component stream damaged: ") + what);
}

// A value read from the stream, as far as a property can take it.
struct Value {
    uint8_t type = vaNull;
    int64_t number = 0;             // the integer types
    std::string text;               // strings and identifiers
    std::vector<std::string> items; // a set's names, a list's strings
    bool plainList = true;          // a list of strings only
};

// A value to set once the whole stream has been read.
struct Assignment {
    const TPublishedProp* prop;
    void* object;
    int64_t number = 0;
    AnsiString text;
    std::vector<AnsiString> lines;
};

class Reader {
public:
    Reader(const uint8_t* data, int64_t size) : data_(data), size_(size) {}

    int64_t Position() const { return pos_; }

    void Expect(int64_t count)
    {
        if (count < 0 || count > size_ - pos_)
            Damaged("a length beyond the end");
    }
    uint8_t Byte()
    {
        Expect(1);
        return data_[pos_++];
    }
    uint64_t LittleEndian(int bytes)
    {
        Expect(bytes);
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= uint64_t(data_[pos_ + i]) << (8 * i);
        pos_ += bytes;
        return v;
    }
    std::string Chars(int64_t count)
    {
        Expect(count);
        std::string s(reinterpret_cast<const char*>(data_ + pos_), size_t(count));
        pos_ += count;
        return s;
    }
    std::string ShortString() { return Chars(Byte()); }
    void Skip(int64_t count)
    {
        Expect(count);
        pos_ += count;
    }

    // A value of any type, kept as far as a property can use it; lists and sets are read whole.
    Value ReadValue(int depth)
    {
        if (depth > maxDepth)
            Damaged("values nested too deep");
        Value v;
        v.type = Byte();
        switch (v.type) {
        case vaInt8:
            v.number = int8_t(Byte());
            break;
        case vaInt16:
            v.number = int16_t(LittleEndian(2));
            break;
        case vaInt32:
            v.number = int32_t(LittleEndian(4));
            break;
        case vaInt64:
            v.number = int64_t(LittleEndian(8));
            break;
        case vaString:
        case vaIdent:
            v.text = ShortString();
            break;
        case vaLString:
        case vaUTF8String:
            v.text = Chars(int64_t(int32_t(LittleEndian(4))));
            break;
        case vaWString:
            Skip(int64_t(int32_t(LittleEndian(4))) * 2);
            break;
        case vaBinary:
            Skip(int64_t(int32_t(LittleEndian(4))));
            break;
        case vaExtended:
            Skip(10);
            break;
        case vaSingle:
            Skip(4);
            break;
        case vaCurrency:
        case vaDate:
            Skip(8);
            break;
        case vaFalse:
        case vaTrue:
        case vaNil:
            break;
        case vaSet:
            for (std::string name = ShortString(); !name.empty(); name = ShortString())
                v.items.push_back(std::move(name));
            break;
        case vaList:
            while (!EndOfList()) {
                Value item = ReadValue(depth + 1);
                if (item.type == vaString || item.type == vaLString)
                    v.items.push_back(std::move(item.text));
                else
                    v.plainList = false;
            }
            break;
        case vaCollection:
            while (!EndOfList()) {
                if (Peek() == vaInt8 || Peek() == vaInt16 || Peek() == vaInt32)
                    ReadValue(depth + 1); // the item's order
                if (Byte() != vaList)
                    Damaged("a collection item without its list");
                SkipProperties(depth + 1);
            }
            break;
        default:
            Damaged("an unknown value type");
        }
        return v;
    }

    // The properties of a component or collection item up to their end, all skipped.
    void SkipProperties(int depth)
    {
        while (!EndOfList()) {
            ShortString();
            ReadValue(depth + 1);
        }
    }

    // An owned component: its header, properties and own components, all skipped.
    void SkipComponent(int depth)
    {
        if (depth > maxDepth)
            Damaged("components nested too deep");
        if ((Peek() & 0xF0) == 0xF0 && (Byte() & 0x02)) // filer flags; with a child position
            ReadValue(depth + 1);
        ShortString();
        ShortString();
        SkipProperties(depth);
        while (!EndOfList())
            SkipComponent(depth + 1);
    }

    // True (and past it) at the zero that ends a list.
    bool EndOfList()
    {
        if (Peek() != vaNull)
            return false;
        ++pos_;
        return true;
    }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t pos_ = 0;

    uint8_t Peek()
    {
        Expect(1);
        return data_[pos_];
    }
};

// The properties of a table by their upper-case names, made once per table a read meets.
class PropIndex {
public:
    const TPublishedProp* Find(const TPublishedTable& table, const std::string& upperName)
    {
        auto& names = tables_[&table];
        if (names.empty())
            for (const TPublishedProp* p : AllProps(table))
                names.emplace(Upper(p->Name, std::strlen(p->Name)), p);
        const auto found = names.find(upperName);
        return found == names.end() ? nullptr : found->second;
    }

private:
    std::unordered_map<const TPublishedTable*, std::unordered_map<std::string, const TPublishedProp*>>
        tables_;
};

// The ordinal a value gives the property, false when it gives none (a value of another type, an
// unknown name, a number the property's type cannot hold).
bool OrdinalOf(const TPublishedProp& p, const Value& v, int64_t& out)
{
    const auto isInteger = [&] {
        return v.type == vaInt8 || v.type == vaInt16 || v.type == vaInt32 || v.type == vaInt64;
    };
    switch (p.Kind) {
    case TPropKind::Boolean:
        if (v.type != vaFalse && v.type != vaTrue)
            return false;
        out = v.type == vaTrue;
        return true;
    case TPropKind::Enumeration:
        if (v.type != vaIdent)
            return false;
        for (int i = 0; i < p.NameCount; ++i)
            if (SameName(p.Names[i], v.text.c_str())) {
                out = i;
                return true;
            }
        return false;
    case TPropKind::Set:
        if (v.type != vaSet)
            return false;
        out = 0;
        for (const std::string& name : v.items) {
            int i = 0;
            while (i < p.NameCount && !SameName(p.Names[i], name.c_str()))
                ++i;
            if (i == p.NameCount)
                return false;
            out |= int64_t(1) << i;
        }
        return true;
    case TPropKind::Char:
        if ((v.type != vaString && v.type != vaLString) || v.text.size() != 1)
            return false;
        out = int64_t(static_cast<char>(v.text[0]));
        break;
    default:
        if (v.type == vaIdent) {
            int i = 0;
            while (i < p.IdentCount && !SameName(p.IdentList[i].Name, v.text.c_str()))
                ++i;
            if (i == p.IdentCount)
                return false;
            out = p.IdentList[i].Value;
        } else if (isInteger())
            out = v.number;
        else
            return false;
        break;
    }
    return out >= p.MinOrd && out <= p.MaxOrd;
}

// The assignment a property's value makes, false when the value is not one for it.
bool Prepare(const TPublishedProp& p, void* object, const Value& v, bool listName, Assignment& a)
{
    a.prop = &p;
    a.object = object;
    if (p.Kind == TPropKind::Strings) {
        if (!listName || v.type != vaList || !v.plainList)
            return false;
        for (const std::string& line : v.items)
            a.lines.push_back(AnsiString(line));
        return true;
    }
    if (listName)
        return false;
    switch (p.Kind) {
    case TPropKind::String:
        if (v.type != vaString && v.type != vaLString)
            return false;
        a.text = AnsiString(v.text);
        return p.SetStr != nullptr;
    case TPropKind::Object:
    case TPropKind::Component:
        return false;
    default:
        return p.SetOrd && OrdinalOf(p, v, a.number);
    }
}

void Apply(const Assignment& a)
{
    switch (a.prop->Kind) {
    case TPropKind::String:
        a.prop->SetStr(a.object, a.text);
        return;
    case TPropKind::Strings: {
        auto* list = static_cast<TStrings*>(a.prop->GetObj(a.object));
        if (!list)
            return;
        list->Clear();
        for (const AnsiString& line : a.lines)
            list->Add(line);
        return;
    }
    default:
        a.prop->SetOrd(a.object, a.number);
        return;
    }
}

} // namespace

void WriteComponent(TStream& stream, TComponent* component)
{
    component->ComponentState << csWriting;
    try {
        Writer w(stream);
        w.Bytes(signature, sizeof signature);
        w.ShortString(component->ClassName());
        w.ShortString(component->Name.c_str());
        w.Properties(static_cast<TComponent*>(component), component->Published(), "");
        w.Byte(vaNull); // end of the properties
        w.Byte(vaNull); // end of the owned components
    } catch (...) {
        component->ComponentState >> csWriting;
        throw;
    }
    component->ComponentState >> csWriting;
}

void ReadComponent(TStream& stream, TComponent* component)
{
    const int64_t start = stream.GetPosition();
    const int64_t available = stream.GetSize() - start;
    if (available < int64_t(sizeof signature))
        Damaged("no signature");
    if (uint64_t(available) > uint64_t(INT32_MAX))
        Damaged("a stream too long");
    std::vector<uint8_t> bytes(size_t(available), 0);
    if (stream.Read(bytes.data(), int(available)) != int(available)) {
        stream.SetPosition(start);
        Damaged("a stream that cannot be read");
    }

    Reader r(bytes.data(), available);
    std::vector<Assignment> assignments;
    try {
        if (r.Chars(4) != std::string(signature, sizeof signature))
            Damaged("not a component stream");
        r.ShortString(); // the class name
        r.ShortString(); // the component name: the component keeps its own
        PropIndex index;
        while (!r.EndOfList()) {
            const std::string name = r.ShortString();
            const Value value = r.ReadValue(0);
            // "Font.Name": the sub-object's property; "Items.Strings": a string list's lines.
            void* object = static_cast<TComponent*>(component);
            const TPublishedTable* table = &component->Published();
            const TPublishedProp* prop = nullptr;
            size_t from = 0;
            bool listName = false;
            for (;;) {
                const size_t dot = name.find('.', from);
                const std::string part =
                    Upper(name.data() + from, (dot == std::string::npos ? name.size() : dot) - from);
                prop = index.Find(*table, part);
                if (!prop || dot == std::string::npos)
                    break;
                from = dot + 1;
                if (prop->Kind == TPropKind::Strings) {
                    listName = Upper(name.data() + from, name.size() - from) == "STRINGS";
                    if (!listName)
                        prop = nullptr;
                    break;
                }
                void* sub = prop->Kind == TPropKind::Object ? prop->GetObj(object) : nullptr;
                if (!sub) {
                    prop = nullptr;
                    break;
                }
                object = sub;
                table = prop->SubTable;
            }
            Assignment a;
            if (prop && Prepare(*prop, object, value, listName, a))
                assignments.push_back(std::move(a));
        }
        while (!r.EndOfList())
            r.SkipComponent(1); // owned components are not made here
    } catch (...) {
        stream.SetPosition(start);
        throw;
    }
    stream.SetPosition(start + r.Position());

    component->ComponentState << csLoading << csReading;
    try {
        for (const Assignment& a : assignments)
            Apply(a);
    } catch (...) {
        component->ComponentState >> csReading >> csLoading;
        throw;
    }
    component->ComponentState >> csReading;
    component->Loaded();
}
