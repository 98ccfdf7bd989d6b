#include "classlib/win/TypInfo.h"

#include "classlib/win/Published.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The published properties of one class, in the component stream's order, with an index by name.
struct ClassProps {
    std::vector<TPropInfo> list;
    std::unordered_map<std::string, size_t> byName; // upper-case name to place in list
};

// Property names are identifiers: their case is ignored as ASCII's.
std::string NameKey(const char* name, size_t length)
{
    std::string key(name, length);
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return key;
}

TTypeKind KindOf(TPropKind kind)
{
    switch (kind) {
    case TPropKind::Integer:
        return tkInteger;
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
        return tkEnumeration;
    case TPropKind::Set:
        return tkSet;
    case TPropKind::String:
        return tkLString;
    case TPropKind::Char:
        return tkChar;
    case TPropKind::Strings:
    case TPropKind::Object:
    case TPropKind::Component:
        return tkClass;
    }
    return tkUnknown;
}

std::unique_ptr<ClassProps> Collect(const TPublishedTable& table)
{
    std::vector<const TPublishedTable*> chain;
    for (const TPublishedTable* t = &table; t; t = t->Parent ? &t->Parent() : nullptr)
        chain.push_back(t);
    auto props = std::make_unique<ClassProps>();
    // Root class first; a redeclared name keeps its first place and takes the most derived entry.
    for (auto t = chain.rbegin(); t != chain.rend(); ++t)
        for (int i = 0; i < (*t)->Count; ++i) {
            const TPublishedProp& p = (*t)->Props[i];
            const TPropInfo info{p.Name, KindOf(p.Kind), &p};
            const auto [at, added] = props->byName.try_emplace(
                NameKey(p.Name, std::char_traits<char>::length(p.Name)), props->list.size());
            if (added)
                props->list.push_back(info);
            else
                props->list[at->second] = info;
        }
    return props;
}

// The records of the object's class, made on the first question about it.
const ClassProps& PropsOf(TComponent* object)
{
    static std::mutex lock;
    static std::unordered_map<const TPublishedTable*, std::unique_ptr<ClassProps>> classes;
    const TPublishedTable& table = object->Published();
    const std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<ClassProps>& props = classes[&table];
    if (!props)
        props = Collect(table);
    return *props;
}

PPropInfo Find(const ClassProps& props, const AnsiString& name)
{
    const auto at = props.byName.find(NameKey(name.c_str(), size_t(name.Length())));
    return at == props.byName.end() ? nullptr : &props.list[at->second];
}

AnsiString NameOf(PPropInfo info)
{
    return info ? AnsiString(info->Name) : AnsiString();
}

// The record, checked to be a text property of the object's class: a record of another class would
// have its accessors called on an object of the wrong type.
const TPublishedProp& TextProp(TComponent* object, PPropInfo info)
{
    if (!object || !info)
        throw EPropertyError("Property " + NameOf(info) + " does not exist");
    const PPropInfo own = Find(PropsOf(object), info->Name);
    if (!own || own->Prop != info->Prop)
        throw EPropertyError("Property " + NameOf(info) + " does not exist in " + object->ClassName());
    if (info->Kind != tkString && info->Kind != tkLString && info->Kind != tkWString)
        throw EPropertyConvertError("Property " + NameOf(info) + " is not a text");
    return *info->Prop;
}

PPropInfo Named(TComponent* object, const AnsiString& name)
{
    PPropInfo info = GetPropInfo(object, name);
    if (!info)
        throw EPropertyError("Property " + name + " does not exist");
    return info;
}

} // namespace

int GetPropCount(TComponent* object)
{
    return object ? int(PropsOf(object).list.size()) : 0;
}

void GetPropInfos(TComponent* object, PPropInfo* list)
{
    if (!object)
        return;
    for (const TPropInfo& info : PropsOf(object).list)
        *list++ = &info;
}

PPropInfo GetPropInfo(TComponent* object, const AnsiString& name)
{
    return object ? Find(PropsOf(object), name) : nullptr;
}

AnsiString GetStrProp(TComponent* object, PPropInfo info)
{
    const TPublishedProp& prop = TextProp(object, info);
    // The accessors take the object as the table's root type, TComponent.
    return prop.GetStr(static_cast<void*>(object));
}

AnsiString GetStrProp(TComponent* object, const AnsiString& name)
{
    return GetStrProp(object, Named(object, name));
}

void SetStrProp(TComponent* object, PPropInfo info, const AnsiString& value)
{
    const TPublishedProp& prop = TextProp(object, info);
    if (!prop.SetStr)
        throw EPropertyError("Property " + NameOf(info) + " is read-only");
    prop.SetStr(static_cast<void*>(object), value);
}

void SetStrProp(TComponent* object, const AnsiString& name, const AnsiString& value)
{
    SetStrProp(object, Named(object, name), value);
}
