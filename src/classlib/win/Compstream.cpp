// Writing a component's published properties into the class library's binary component stream, and
// reading such a stream back into a component through the portable parse of Compreader.h.
#include "classlib/win/Compstream.h"

#include "classlib/core/Compreader.h"
#include "classlib/win/Published.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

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
    // The loop stops at the first terminator, so the names are equal only if both ended together:
    // "Left" against "LeftEdge" leaves a terminator against "E" and is no match.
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
    // The chain is gathered from the derived table up to the root, then walked backwards below,
    // which puts the root's properties first.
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
                    // The derived entry takes over the slot of the inherited one, so overriding a
                    // property does not move it in the stream. The names in props are already
                    // unique, so at most one slot matches and the loop needs no break.
                    q = p;
                    replaced = true;
                }
            if (!replaced)
                props.push_back(p);
        }
    return props;
}

// Turns properties into a name followed by a type byte and its data. Properties and Property call
// each other to go down into sub-objects, and the dotted prefix they hand on is the only trace of
// the nesting in the stream.
class Writer {
public:
    explicit Writer(TStream& stream) : stream_(stream) {}

    void Bytes(const void* data, size_t count)
    {
        // A short write counts as a failure, and an empty block never reaches the stream.
        if (count && stream_.Write(data, int(count)) != int(count))
            throw EStreamError("Stream write error");
    }
    void Byte(uint8_t b) { Bytes(&b, 1); }
    void ShortString(const std::string& s)
    {
        // The length is stored in one byte. For a property of a sub-object the limit holds for the
        // whole dotted name, prefix included.
        if (s.size() > 255)
            throw EStreamError("Name too long for the component stream: " + AnsiString(s.c_str()));
        Byte(uint8_t(s.size()));
        Bytes(s.data(), s.size());
    }
    void Integer(int64_t v)
    {
        // The narrowest form that holds the value is used. 127 becomes vaInt8 and 7F, while 128 no
        // longer fits and becomes vaInt16 with 80 00.
        if (v >= INT8_MIN && v <= INT8_MAX) {
            Byte(vaInt8);
            Byte(uint8_t(int8_t(v)));
        } else if (v >= INT16_MIN && v <= INT16_MAX) {
            Byte(vaInt16);
            // The cast keeps the two's complement bits, so the low bytes are right for negative
            // values too: -200 is FF38 in 16 bits and goes out as 38 FF.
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
        // The form of the length depends on the size: 255 characters still take a one-byte length,
        // 256 take vaLString with four bytes. The text is written by count, so a zero character
        // inside it does not cut it short.
        if (length <= 255) {
            Byte(vaString);
            Byte(uint8_t(length));
        } else {
            Byte(vaLString);
            LittleEndian(length, 4);
        }
        Bytes(s.c_str(), length);
    }

    // A property without a Stored function is always considered; one with it is asked first. The
    // object travels as an untyped pointer to the table's accessors, so object and table must
    // belong together.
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

    // Writes name and value together or neither. Each case therefore decides whether to skip
    // before it writes the name; a return after the name would make a reader take the next name
    // for the value.
    void Property(void* object, const TPublishedProp& p, const std::string& name)
    {
        switch (p.Kind) {
        case TPropKind::Integer:
        case TPropKind::Boolean:
        case TPropKind::Enumeration:
        case TPropKind::Set:
        case TPropKind::Char: {
            const int64_t v = p.GetOrd(object);
            // A default value is left out of the stream, so ReadComponent does not touch that
            // property and the target keeps what it has.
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
            // A missing list and an empty one both leave nothing in the stream, so reading back
            // does not clear a list that has lines.
            if (count == 0)
                return;
            // The ".Strings" ending is what ReadComponent requires before it accepts a list. No
            // count is written; the vaNull after the last line marks the end.
            ShortString(name + ".Strings");
            Byte(vaList);
            for (int i = 0; i < count; ++i)
                String(list->Get(i));
            Byte(vaNull);
            return;
        }
        case TPropKind::Object:
            // A sub-object has no entry of its own, only its properties under "Name.". One whose
            // properties are all at their defaults leaves no bytes at all.
            if (void* sub = p.GetObj(object))
                Properties(sub, *p.SubTable, name + ".");
            return;
        case TPropKind::Component: {
            auto* other = static_cast<TComponent*>(p.GetObj(object));
            // A reference is stored as the other component's name, so one to an unnamed component
            // cannot be expressed and is left out.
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
            // The property's name is already in the stream here, so a value without a name of its
            // own must still be written, as a number.
            if (v >= 0 && v < p.NameCount)
                Ident(p.Names[v]);
            else
                Integer(v);
            return;
        case TPropKind::Set:
            Byte(vaSet);
            // Bit i stands for the element with name i: the value 5 has bits 0 and 2 set and
            // writes Names[0] and Names[2]. The zero byte afterwards is an empty short string and
            // ends the set.
            for (int i = 0; i < p.NameCount; ++i)
                if (v >> i & 1)
                    ShortString(p.Names[i]);
            Byte(0);
            return;
        case TPropKind::Char:
            String(AnsiString(std::string(1, char(v))));
            return;
        default:
            // An integer that has a named constant is written by that name; if two constants share
            // the value, the first in the list is used.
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

[[noreturn]] void Damaged(const char* what)
{
    throw EReadError(AnsiString("Component stream damaged: ") + what);
}

// A value to set once the whole stream has been read.
struct Assignment {
    // The kind of prop decides which of the value fields counts: text for a string, lines for a
    // string list and number for the ordinal kinds. The object is only pointed to, so it must live
    // until Apply has run.
    const TPublishedProp* prop;
    void* object;
    int64_t number = 0;
    AnsiString text;
    std::vector<AnsiString> lines;
};

// The properties of a table by their upper-case names, made once per table a read meets.
class PropIndex {
public:
    const TPublishedProp* Find(const TPublishedTable& table, const std::string& upperName)
    {
        auto& names = tables_[&table];
        // An empty map means the table has not been met yet, and it is filled on that first
        // lookup. Keys are in upper case, so the caller must pass the name in upper case as well;
        // ReadComponent does so part by part.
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
bool OrdinalOf(const TPublishedProp& p, const TStreamValue& v, int64_t& out)
{
    // Width does not matter when reading: a number stored as vaInt8 suits a property of any
    // integer size, and the range check at the end decides.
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
            // One unknown element refuses the whole set, so a property never gets only part of
            // what was stored. Repeated names do no harm, since their bit is merely set again.
            if (i == p.NameCount)
                return false;
            out |= int64_t(1) << i;
        }
        return true;
    case TPropKind::Char:
        if ((v.type != vaString && v.type != vaLString) || v.text.size() != 1)
            return false;
        // The cast to char gives the value the sign that char has on this platform, the same form
        // in which MinOrd and MaxOrd are then compared.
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
    // Reached by characters, integers and named constants; the other kinds have returned above.
    // With limits of 0 and 255, a stored 300 is refused rather than cut down to 44. The caller
    // must ignore out when the result is false, as it may already be changed.
    return out >= p.MinOrd && out <= p.MaxOrd;
}

// The assignment a property's value makes, false when the value is not one for it.
bool Prepare(const TPublishedProp& p, void* object, const TStreamValue& v, bool listName, Assignment& a)
{
    // listName tells whether the stream's name ended in ".Strings". A string list needs that
    // ending and any other kind must not have it, so "Items" alone and "Caption.Strings" are both
    // refused.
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
        // A property without a setter is read-only and its value is passed over; the ordinal kinds
        // get the same test below.
        return p.SetStr != nullptr;
    // Sub-objects are filled through their own dotted properties, and references to other
    // components are left as they are.
    case TPropKind::Object:
    case TPropKind::Component:
        return false;
    default:
        return p.SetOrd && OrdinalOf(p, v, a.number);
    }
}

// Calls the setters without testing them for null, which relies on Prepare having refused
// properties that lack one.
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
        // The stored lines replace the present ones; without this they would be added after them.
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
    // The flag is up while getters and Stored functions run, so they can tell that a write is
    // going on. It is taken down on both ways out.
    component->ComponentState << csWriting;
    try {
        Writer w(stream);
        // The order is fixed: signature, class name, component name, properties, then the two end
        // marks.
        w.Bytes(componentStreamSignature, sizeof componentStreamSignature);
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
    if (available < int64_t(sizeof componentStreamSignature))
        Damaged("no signature");
    // The length is passed to Read as an int below, so a larger one must be turned away first.
    if (uint64_t(available) > uint64_t(INT32_MAX))
        Damaged("a stream too long");
    std::vector<uint8_t> bytes(size_t(available), 0);
    if (stream.Read(bytes.data(), int(available)) != int(available)) {
        // A failed read puts the position back, as a failed parse does further down, so the caller
        // finds the stream where it was.
        stream.SetPosition(start);
        Damaged("a stream that cannot be read");
    }

    // The whole stream is parsed before anything is set; its names are then matched to the
    // component's own table. The component keeps its own name.
    TComponentStreamImage image;
    std::vector<Assignment> assignments;
    try {
        image = ReadComponentStreamImage(bytes.data(), available);
        PropIndex index;
        for (const TStreamProperty& property : image.properties) {
            const std::string& name = property.name;
            // "Font.Name": the sub-object's property; "Items.Strings": a string list's lines.
            void* object = static_cast<TComponent*>(component);
            const TPublishedTable* table = &component->Published();
            const TPublishedProp* prop = nullptr;
            size_t from = 0;
            bool listName = false;
            // Walks a dotted name part by part. For "Font.Name" the first round looks up "FONT"
            // and moves object and table to the sub-object; the second looks up "NAME" there,
            // finds no further dot and stops. If prop is null after the loop, the stream's
            // property is skipped.
            for (;;) {
                const size_t dot = name.find('.', from);
                const std::string part =
                    Upper(name.data() + from, (dot == std::string::npos ? name.size() : dot) - from);
                prop = index.Find(*table, part);
                if (!prop || dot == std::string::npos)
                    break;
                from = dot + 1;
                if (prop->Kind == TPropKind::Strings) {
                    // Everything after the list's name must be exactly this word, so a longer tail
                    // such as "Items.Strings.X" is not taken.
                    listName = Upper(name.data() + from, name.size() - from) == "STRINGS";
                    if (!listName)
                        prop = nullptr;
                    break;
                }
                // Only a sub-object that exists can be gone into; a dot after any other kind makes
                // the name an unknown one.
                void* sub = prop->Kind == TPropKind::Object ? prop->GetObj(object) : nullptr;
                if (!sub) {
                    prop = nullptr;
                    break;
                }
                object = sub;
                table = prop->SubTable;
            }
            Assignment a;
            // A value that does not suit its property is dropped quietly and the rest of the
            // stream still counts.
            if (prop && Prepare(*prop, object, property.value, listName, a))
                assignments.push_back(std::move(a));
        }
    } catch (...) {
        stream.SetPosition(start);
        throw;
    }
    // Read took everything up to the stream's end, so the position is set back to just behind this
    // component, where further data may follow.
    stream.SetPosition(start + image.length);

    component->ComponentState << csLoading << csReading;
    try {
        for (const Assignment& a : assignments)
            Apply(a);
    } catch (...) {
        // Values set before the exception stay set; only the flags are undone.
        component->ComponentState >> csReading >> csLoading;
        throw;
    }
    // csLoading stays up on purpose: TComponent::Loaded is what clears it, so code that runs in
    // Loaded before that call still sees the component as loading.
    component->ComponentState >> csReading;
    component->Loaded();
}
