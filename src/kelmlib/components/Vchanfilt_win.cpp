/*
 * Reads and writes the published text properties of live components through the run-time property
 * tables, and presents a component to the engine as a vTextComponent. Reading and writing both
 * fetch a fresh array of property records for the object, skip the kinds that hold no text and
 * match the rest by name. The vChanFilt overloads at the end wrap a raw component in a
 * vComponentText on the stack and pass it to the overload that works on the interface. The wrapper
 * borrows its component, which has to outlive it.
 */
#include "kelmlib/components/Vchanfilt_win.h"

#include "classlib/win/Forms.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

bool IsText(PPropInfo info)
{
    return info->Kind == tkString || info->Kind == tkLString || info->Kind == tkWString;
}

// The object's property records, owned.
std::unique_ptr<PPropInfo[]> PropertyList(TComponent* object, int& count)
{
    // Stays null when the class has no published properties, so callers test the pointer before
    // they index it.
    PPropInfo* list = nullptr;
    if (!GetPropertyList(object, list, count))
        return nullptr;
    return std::unique_ptr<PPropInfo[]>(list);
}

AnsiString Text(const kl& text)
{
    return text.data ? AnsiString(text.data) : AnsiString();
}

} // namespace

bool GetPropertyList(TComponent* object, PPropInfo*& list, int& count)
{
    count = GetPropCount(object);
    if (count == 0)
        return false;
    auto records = std::make_unique<PPropInfo[]>(size_t(count));
    GetPropInfos(object, records.get());
    // Ownership passes to the caller only here, so an exception from GetPropInfos still frees the
    // array.
    list = records.release();
    return true;
}

void GetObjTxtProps(TComponent* object, FOBJLIST<kl>& names, FOBJLIST<kl>& values)
{
    names.Clear();
    values.Clear();
    int count = 0;
    const std::unique_ptr<PPropInfo[]> list = PropertyList(object, count);
    for (int i = 0; list && i < count; ++i) {
        if (!IsText(list[i]))
            continue;
        names.Add(kl(list[i]->Name));
        values.Add(kl(GetStrProp(object, list[i])));
    }
}

void SetObjTxtProps(TComponent* object, const FOBJLIST<kl>& names, FOBJLIST<kl>& values)
{
    int count = 0;
    const std::unique_ptr<PPropInfo[]> list = PropertyList(object, count);
    if (!list)
        return;
    // The two lists are walked in step and the shorter one ends the walk. Pairs are applied in
    // list order, so when a name occurs twice the later value stays.
    for (auto *n = names.Head, *v = values.Head; n && v; n = n->Next, v = v->Next) {
        const char* name = n->Item->data ? n->Item->data : "";
        for (int i = 0; i < count; ++i) {
            if (!IsText(list[i]) || std::strcmp(list[i]->Name, name) != 0)
                continue;
            // Changes the caller's list, and only for a value whose name matched: "a~b" is left
            // there as "a", a line feed and "b".
            v->Item->ReplaceChar('~', '\n');
            SetStrProp(object, list[i], Text(*v->Item));
        }
    }
}

PPropInfo HasProperty(TComponent* object, const AnsiString& name)
{
    return GetPropInfo(object, name);
}

void vChangeProps::Process(TComponent* component)
{
    if (!component)
        return;
    // Depth first: a component's own property is handled before those of the components it owns.
    // If a form owns a panel and the panel owns a label, the panel comes first, then the label.
    for (int i = 0; i < component->ComponentCount(); ++i) {
        TComponent* owned = component->Components(i);
        if (PPropInfo info = GetPropInfo(owned, PropName)) {
            AnsiString text = GetStrProp(owned, info);
            // Calling an empty std::function throws, hence the test first; without a callback the
            // tree is walked and nothing is written.
            if (Change && Change(text))
                SetStrProp(owned, info, text);
        }
        Process(owned);
    }
}

// ---- The engine over components -------------------------------------------------------------------

AnsiString vComponentText::Name() const
{
    return component_->Name;
}

bool vComponentText::IsForm() const
{
    return dynamic_cast<TForm*>(component_) != nullptr;
}

int vComponentText::OwnedCount() const
{
    return component_->ComponentCount();
}

std::unique_ptr<vTextComponent> vComponentText::Owned(int index) const
{
    TComponent* owned = component_->Components(index);
    // The caller owns the new wrapper, not the component behind it.
    return owned ? std::make_unique<vComponentText>(owned) : nullptr;
}

void vComponentText::VisitOwned(vOwnedVisitor& visitor) const
{
    for (int i = 0; i < component_->ComponentCount(); ++i) {
        if (TComponent* owned = component_->Components(i)) {
            // Lives for this one Visit call, so a visitor must not keep its address.
            vComponentText child(owned);
            visitor.Visit(child);
        }
    }
}

void vComponentText::GetTextProps(FOBJLIST<kl>& names, FOBJLIST<kl>& values) const
{
    GetObjTxtProps(component_, names, values);
}

void vComponentText::GetTextPropNames(std::vector<std::string>& names) const
{
    names.clear();
    int count = 0;
    const std::unique_ptr<PPropInfo[]> list = PropertyList(component_, count);
    for (int i = 0; list && i < count; ++i)
        if (IsText(list[i]))
            names.emplace_back(list[i]->Name);
}

// Properties are matched by exact, case-sensitive name, and names that fit no text property are
// ignored. If props holds a name twice, the later value is written last and stays.
void vComponentText::SetTextProps(const std::vector<vTextProp>& props)
{
    int count = 0;
    const std::unique_ptr<PPropInfo[]> list = PropertyList(component_, count);
    for (const vTextProp& p : props)
        for (int i = 0; list && i < count; ++i)
            if (IsText(list[i]) && p.name == list[i]->Name)
                SetStrProp(component_, list[i], AnsiString(std::string(p.value)));
}

bool vChanFilt::StoreRender(TComponent* component, const AnsiString& language, bool append)
{
    if (!component)
        return false;
    vComponentText text(component);
    return StoreRender(text, language, append);
}

bool vChanFilt::StoreItemsValues(TComponent* component, kl& text, bool descend)
{
    if (!component)
        return false;
    vComponentText own(component);
    return StoreItemsValues(own, text, descend);
}

int vChanFilt::LoadItemsValues(TComponent* component, FOBJLIST<kl>& lines, int first, int last)
{
    if (!component)
        return 0;
    vComponentText own(component);
    return LoadItemsValues(&own, lines, first, last);
}

int vChanFilt::Render(TComponent* component)
{
    // Both bounds are inclusive: three lines give 0 to 2, and an empty list gives 0 to -1, a range
    // with nothing in it.
    return LoadItemsValues(component, Lines, 0, Lines.Count - 1);
}
