#include "kelmlib/components/Controlutil_win.h"

#include "classlib/win/Buttons.h"
#include "classlib/win/ComCtrls.h"
#include "classlib/win/StdCtrls.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vmsgbox.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace {

// Calls visit for every component owned by root, each one's own components right after it.
template <class Visit>
void ForEachOwned(TComponent* root, const Visit& visit)
{
    if (!root)
        return;
    for (int i = 0; i < root->ComponentCount(); ++i) {
        TComponent* c = root->Components(i);
        visit(c);
        ForEachOwned(c, visit);
    }
}

bool NameMatches(const AnsiString& name, const AnsiString* wanted)
{
    return wanted && name == *wanted;
}

// The text with every occurrence of what taken out, in one pass from the left.
std::string RemoveAll(const std::string& text, std::string_view what)
{
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at; (at = text.find(what, from)) != std::string::npos; from = at + what.size())
        out.append(text, from, at - from);
    out.append(text, from, std::string::npos);
    return out;
}

// The editor page name's one place, made on first use.
AnsiString& ChartEditorPageNameSlot()
{
    static AnsiString name;
    return name;
}

// Removes and frees every direct sub-item of item that the test picks; the sub-item that moves into
// a freed one's place is looked at next, so neighbours that match are all taken.
template <class Pick>
void RemoveSubItems(TMenuItem* item, const Pick& pick)
{
    if (!item)
        return;
    for (int i = 0; i < item->Count;) {
        TMenuItem* sub = item->GetItem(i);
        if (pick(sub->Tag)) {
            item->Remove(sub);
            delete sub;
        } else {
            ++i;
        }
    }
}

} // namespace

bool DisableElements(TComponent* root, const AnsiString* nameA, const AnsiString* nameB)
{
    ForEachOwned(root, [&](TComponent* c) {
        if (auto* button = dynamic_cast<TSpeedButton*>(c))
            if (NameMatches(button->Name, nameA) || NameMatches(button->Name, nameB))
                button->Visible = false;
    });
    return true;
}

bool ResmallFonts(TComponent* root)
{
    ForEachOwned(root, [](TComponent* c) {
        auto* control = dynamic_cast<TControl*>(c);
        if (!control)
            return;
        if (!dynamic_cast<TLabel*>(control) && !dynamic_cast<TRadioGroup*>(control) &&
            !dynamic_cast<TTabSheet*>(control) && !dynamic_cast<TPanel*>(control) &&
            !dynamic_cast<TCheckBox*>(control) && !dynamic_cast<TGroupBox*>(control))
            return;
        control->ParentFont = false;
        TFont* font = control->Font;
        font->Name = "Small Fonts";
        font->Size = 6;
        font->Charset = 204;
    });
    return true;
}

const AnsiString& ChartEditorPageName()
{
    return ChartEditorPageNameSlot();
}

void SetChartEditorPageName(const AnsiString& name)
{
    ChartEditorPageNameSlot() = name;
}

bool UpdateVisibility(TWinControl* parent)
{
    if (!parent)
        return false;
    bool result = false;
    for (int i = 0; i < parent->ControlCount; ++i) {
        auto* child = dynamic_cast<TWinControl*>(parent->GetControl(i));
        if (!child)
            continue;
        if (child->Name == ChartEditorPageName()) {
            result = true;
        } else if (UpdateVisibility(child)) {
            result = true;
        } else {
            if (auto* sheet = dynamic_cast<TTabSheet*>(child))
                sheet->TabVisible = false;
            child->Visible = false;
        }
    }
    return result;
}

TImage* FindImageByHint(TWinControl* parent, const kl& hint)
{
    if (!parent)
        return nullptr;
    const AnsiString wanted = hint.ToAnsiString();
    // The whole list whatever its length: a 16-bit index would wrap past 32767 controls.
    for (int i = 0; i < parent->ControlCount; ++i) {
        TControl* c = parent->GetControl(i);
        if (c && c->ClassNameIs("TImage") && c->Hint == wanted)
            return static_cast<TImage*>(c);
    }
    return nullptr;
}

void vControlList::AddControl(TControl* control)
{
    // A node that does not own its element: the list never deletes the control.
    Node* node = new Node;
    node->Item = control;
    LinkAfter(nullptr, node, node, 1);
}

void vActionItem::Apply(bool state)
{
    struct Switch {
        const char* key;
        void (TControl::*set)(const bool&);
    } const switches[] = {{"Enabled", &TControl::SetEnabled}, {"Visible", &TControl::SetVisible}};
    for (const Switch& s : switches) {
        const AnsiString value = Settings.GetValue(s.key);
        if (value.IsEmpty())
            continue;
        const bool flag = value == AnsiString("true") || value == AnsiString("True");
        const bool set = state ? flag : !flag;
        for (TControl* c = Controls.GetFirst(); c; c = Controls.GetNext())
            (c->*s.set)(set);
    }
}

vControlAction* TActionControl::AddAction(const AnsiString& name)
{
    if (vControlAction* found = Actions.FindByName(name))
        return found;
    auto* action = new vControlAction;
    action->Name = name;
    Actions.Add(action);
    return action;
}

vActionItem* TActionControl::AddItem(vControlAction* action, const AnsiString& name,
                                     const AnsiString& settings)
{
    if (!action)
        return nullptr;
    auto* item = new vActionItem;
    item->Name = name;
    item->Settings.AddBreaked(settings);
    action->Items.Add(item);
    return item;
}

void TActionControl::AddControl(vActionItem* item, TControl* control)
{
    if (item && control)
        item->Controls.AddControl(control);
}

void TActionControl::Do(const AnsiString& name, bool state)
{
    SStrings pieces("", '.', 2);
    BreakList(name, &pieces, '.', false, false);
    if (pieces.Count == 2) {
        vControlAction* action = Actions.FindByName(pieces.Pieces[0]);
        if (!action)
            return;
        CurrentAction = pieces.Pieces[0];
        vActionItem* item = action->Items.FindByName(pieces.Pieces[1]);
        if (!item)
            return;
        CurrentItem = pieces.Pieces[1];
        item->Apply(state);
        return;
    }
    CurrentAction = name;
    vControlAction* action = Actions.FindByName(name);
    if (!action) {
        StopMessage("Неизвестная акция: " + name, "Stop");
        return;
    }
    if (OnAction)
        OnAction(name);
    // By index rather than the list's shared cursor, which a handler of the controls might move.
    for (int32_t i = 0; i < action->Items.Count; ++i)
        if (vActionItem* item = action->Items.GetAt(i))
            item->Apply(state);
}

void RemoveMenuItemsByTag(TMenuItem* item, intptr_t tag)
{
    RemoveSubItems(item, [tag](intptr_t t) { return t == tag; });
}

void RemoveMenuItemsByTagDist(TPopupMenu* menu, intptr_t tagA, intptr_t tagB)
{
    if (!menu)
        return;
    const intptr_t low = tagA < tagB ? tagA : tagB;
    const intptr_t high = tagA < tagB ? tagB : tagA;
    RemoveSubItems(menu->Items, [low, high](intptr_t t) { return t >= low && t <= high; });
}

void SelectXOrYViewOnMenu(TMenuItem* item, const AnsiString& viewName)
{
    if (!item)
        return;
    const std::string& view = viewName.str();
    for (int i = 0; i < item->Count; ++i) {
        TMenuItem* sub = item->GetItem(i);
        if (sub->Tag != 256)
            continue;
        const std::string caption = RemoveAll(RemoveAll(sub->Caption.str(), "&"), "New ");
        sub->Checked = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, caption.data(),
                                      int(caption.size()), view.data(), int(view.size())) == CSTR_EQUAL;
    }
}
