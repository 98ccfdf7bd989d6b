#include "kelmlib/components/Controlutil_win.h"

#include "classlib/win/Buttons.h"
#include "classlib/win/ComCtrls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/StdCtrls.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/Vmsgbox.h"

#include <windows.h>

#include <algorithm>
#include <string>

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

bool IsSplitter(TControl* control)
{
    return dynamic_cast<TSplitter*>(control) != nullptr;
}

// A column along the top or left edge, where a control's neighbour towards that edge comes before it
// in the column's order; and one along the bottom or right edge, where it comes after.
bool TowardsStart(TAlign align)
{
    return align == alTop || align == alLeft;
}
bool TowardsEnd(TAlign align)
{
    return align == alBottom || align == alRight;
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

int GetMenubarSize(TToolBar* toolBar)
{
    if (!toolBar)
        return 0;
    int width = 0;
    for (int i = 0; i < toolBar->ButtonCount; ++i)
        if (TToolButton* button = toolBar->Buttons[i]; button && button->Visible)
            width += button->Width;
    return width;
}

namespace {

// Takes a freed control out of a control list.
class ControlListWatcher : public TComponent {
public:
    explicit ControlListWatcher(FOBJLIST<TControl>& list) : TComponent(nullptr), list_(list) {}

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        if (operation == opRemove)
            for (int32_t i = list_.Count - 1; i >= 0; --i)
                if (list_.GetAt(i) == component)
                    list_.DeleteRange(i, i);
        TComponent::Notification(component, operation);
    }

private:
    FOBJLIST<TControl>& list_;
};

} // namespace

vControlList::vControlList() : watcher_(std::make_unique<ControlListWatcher>(*this)) {}

// The watcher goes first, dropping its links, before the nodes do.
vControlList::~vControlList() = default;

void vControlList::AddControl(TControl* control)
{
    // A node that does not own its element: the list never deletes the control.
    Node* node = new Node;
    node->Item = control;
    LinkAfter(nullptr, node, node, 1);
    if (control)
        control->FreeNotification(watcher_.get());
}

TControl* vAlignedPanelHider::VisibleNeighbour(int index, int step)
{
    for (int i = index + step; i >= 0 && i < Controls.Count; i += step)
        if (TControl* c = Controls.GetAt(i); c && c->Visible)
            return c;
    return nullptr;
}

bool vAlignedPanelHider::CheckSplitterHide(int index, TAlign align, bool invert)
{
    if (!TowardsStart(align) && !TowardsEnd(align))
        return true;
    bool needed = false;
    if (TControl* before = VisibleNeighbour(index, -1); before && !IsSplitter(before)) {
        TControl* after = VisibleNeighbour(index, 1);
        needed = after && !IsSplitter(after);
    }
    const bool hide = invert ? needed : !needed;
    if (hide)
        if (TControl* splitter = Controls.GetAt(index))
            splitter->Visible = false;
    return hide;
}

void vAlignedPanelHider::CheckSplitters(TAlign align, bool invert, bool backward)
{
    const int count = Controls.Count;
    for (int k = 0; k < count; ++k) {
        const int i = backward ? count - 1 - k : k;
        TControl* c = Controls.GetAt(i);
        if (IsSplitter(c) && CheckSplitterHide(i, align, invert) && invert)
            Show(c, true, true);
    }
}

void vAlignedPanelHider::Show(TControl* control, bool show, bool leaveSplitters)
{
    const bool towardsStart = TowardsStart(Align);
    if (!control || (!towardsStart && !TowardsEnd(Align)))
        return;
    int index = -1;
    for (int i = 0; i < Controls.Count && index < 0; ++i)
        if (Controls.GetAt(i) == control)
            index = i;
    const TAlign own = control->Align;
    const bool splitters = ManageSplitters && !leaveSplitters;
    if (!show) {
        control->Visible = false;
        if (splitters)
            CheckSplitters(Align, false, !towardsStart);
        return;
    }
    // A place just inside the visible neighbour on the column's side (or at the parent's edge without
    // one). The parent's alignment orders the controls of a side by their places, the near edge for a
    // top or left column and the far edge for a bottom or right one (TWinControl::AlignControls), so
    // the control is set 4 pixels into the neighbour: its near edge before the neighbour's far edge,
    // or its far edge past the neighbour's near edge, whatever the control's own size. A neighbour no
    // more than 4 thick (a splitter is 3) is entered less deep, so that the place stays inside it.
    // Without a visible neighbour on the column's side the control is set one pixel before the
    // nearest visible one on the other side: at the parent's edge it would tie with that neighbour
    // (a tie keeps the parent's order of its controls, which need not be the column's) and pass a
    // control of the same side that is no part of the column. With nothing visible in the column it
    // goes to the parent's edge.
    const bool across = Align == alLeft || Align == alRight;
    auto nearEdge = [across](TControl* c) { return across ? c->Left : c->Top; };
    auto thickness = [across](TControl* c) { return across ? c->Width : c->Height; };
    auto depth = [&](TControl* c) { return std::clamp(thickness(c) - 1, 0, 4); };
    const int step = towardsStart ? -1 : 1;
    int place = 0;
    if (TControl* n = VisibleNeighbour(index, step)) {
        place = towardsStart ? nearEdge(n) + thickness(n) - depth(n)
                             : nearEdge(n) + depth(n) - thickness(control);
    } else if (TControl* inner = VisibleNeighbour(index, -step)) {
        place =
            towardsStart ? nearEdge(inner) - 1 : nearEdge(inner) + thickness(inner) + 1 - thickness(control);
    } else if (TWinControl* parent = control->Parent; parent && !towardsStart) {
        place = across ? parent->Width : parent->Height;
    }
    control->Align = alNone;
    if (across)
        control->Left = place;
    else
        control->Top = place;
    control->Align = own;
    control->Visible = true;
    if (splitters)
        CheckSplitters(Align, true, !towardsStart);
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
    const kl nothing = kl::WithLength(0);
    for (int i = 0; i < item->Count; ++i) {
        TMenuItem* sub = item->GetItem(i);
        if (sub->Tag != 256)
            continue;
        const AnsiString caption = kl(sub->Caption)
                                       .ReplaceAll("&", nothing, false)
                                       .ReplaceAll("New ", nothing, false)
                                       .ToAnsiString();
        sub->Checked = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, caption.c_str(), caption.Length(),
                                      view.data(), int(view.size())) == CSTR_EQUAL;
    }
}
