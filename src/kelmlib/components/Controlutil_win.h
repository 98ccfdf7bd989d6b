// Tools that act on trees of controls, components and menus: hiding speed buttons by name, switching
// a form to the small font, hiding the pages and panels that hold nothing of interest, finding a
// picture by its hint, showing and hiding the panels of an aligned column with their splitters,
// measuring a tool bar, switching groups of controls by named actions, removing menu items by tag
// and ticking the menu item of a view. The chart editor's page name, which UpdateVisibility keeps
// visible, is held here too.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/Controls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Menus.h"
#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/kl.h"

#include <functional>
#include <memory>

class TToolBar;

// For every component owned by root at any depth (each one's own components after it, in
// Components order): a speed button (TSpeedButton or derived) named exactly *nameA or *nameB is
// hidden (Visible false; it stays enabled). A null name matches nothing. Always true.
bool DisableElements(TComponent* root, const AnsiString* nameA, const AnsiString* nameB);

// For every component owned by root at any depth: a label, radio group, tab sheet, panel, check box
// or group box (or a class derived from one) stops following its parent's font and takes "Small
// Fonts", size 6, character set 204. Always true.
bool ResmallFonts(TComponent* root);

// Hides every windowed control below parent that does not lead to the control named like the chart
// editor's page (ChartEditorPageName): a child whose subtree holds nothing to show gets Visible
// false, a tab sheet also TabVisible false. True when parent holds the page (at any depth).
bool UpdateVisibility(TWinControl* parent);

// The page name UpdateVisibility keeps visible; empty until set.
const AnsiString& ChartEditorPageName();
void SetChartEditorPageName(const AnsiString& name);

// The first control directly on parent whose class is exactly TImage (not derived) and whose Hint is
// exactly hint; null when there is none (or no parent).
TImage* FindImageByHint(TWinControl* parent, const kl& hint);

// The sum of the widths of the tool bar's visible buttons; 0 for a null tool bar.
int GetMenubarSize(TToolBar* toolBar);

// A list of controls that refers to them without owning them: emptying or destroying it leaves the
// controls alone, and a control that is freed leaves the list (every place it had in it).
class vControlList : public FOBJLIST<TControl> {
public:
    vControlList();
    ~vControlList() override;
    void AddControl(TControl* control);

private:
    // Asked to be told when a listed control goes; its link to the controls goes with it.
    std::unique_ptr<TComponent> watcher_;
};

// One column of controls aligned to the same side of their parent, with splitters between them:
// shows and hides its panels so that the splitters stay only between visible panels and each panel
// shown again comes back at its place in the column.
class vAlignedPanelHider {
public:
    // The column's side: alTop, alBottom, alLeft or alRight; with any other the operations do nothing.
    TAlign Align = alNone;
    // Splitters are hidden and shown along with the panels.
    bool ManageSplitters = true;
    // The column's controls, panels and splitters, in the column's order: top to bottom, or left to
    // right. The list does not own them.
    vControlList Controls;

    // Hides or shows a control of the column. Hiding: the splitters of the column that no longer sit
    // between two visible panels are hidden. Showing: the control is put just past its nearest visible
    // neighbour towards the column's side (without one, just before the nearest visible one on the
    // other side; with none, at the parent's edge), so that the parent's alignment places it there,
    // and each splitter that now sits between two visible panels is shown at its place. leaveSplitters (or
    // ManageSplitters false) keeps the splitters as they are.
    void Show(TControl* control, bool show, bool leaveSplitters);
    // Decides on the splitter at the index: it is needed when the nearest visible control before it
    // and the nearest after it both exist and are no splitters. hide = not needed (needed when invert);
    // a splitter to hide is made invisible. The answer is hide; true (and nothing changed) for an
    // align other than top, bottom, left or right.
    bool CheckSplitterHide(int index, TAlign align, bool invert);

private:
    // The nearest visible control before (step -1) or after (step 1) the index; null when none.
    TControl* VisibleNeighbour(int index, int step);
    // Runs CheckSplitterHide over every splitter of the column, first to last or last to first, and
    // shows (leaving the others alone) those that the inverted check says are needed.
    void CheckSplitters(TAlign align, bool invert, bool backward);
};

// A control item of an action: its settings (the optional keys "Enabled" and "Visible", "true" or
// "True" meaning true) and the controls it switches.
class vActionItem : public vNamedObject {
public:
    OBJEQU_HOLDER Settings;
    vControlList Controls;

    // Sets Enabled and then Visible of every control to the flag of its key (its opposite when state
    // is false); a key without a value leaves that property alone.
    void Apply(bool state);
};

// A named group of items, each found by name.
class vControlAction : public vNamedObject {
public:
    FOBJLIST<vActionItem> Items;
};

// Switches groups of controls by named actions: "action" applies every item of the action,
// "action.item" one item of it.
class TActionControl {
public:
    // Fired with the name when a whole action is applied; may be unset.
    std::function<void(const AnsiString& action)> OnAction;
    // The name last asked for (the action's part of an "action.item" that found its action).
    AnsiString CurrentAction;
    // The item of the last "action.item" request that found its item.
    AnsiString CurrentItem;
    FOBJLIST<vControlAction> Actions;

    // Filling: an action (an existing one of that name is given back), an item of it with its settings
    // as "name=value;..." text, and a control the item switches.
    vControlAction* AddAction(const AnsiString& name);
    vActionItem* AddItem(vControlAction* action, const AnsiString& name, const AnsiString& settings);
    static void AddControl(vActionItem* item, TControl* control);

    // "action.item" applies the item when both are found and is ignored otherwise; any other name
    // fires OnAction and applies every item of the action in order, or shows the stop box
    // "Неизвестная акция: " + name when there is no such action.
    void Do(const AnsiString& name, bool state);
};

// Removes and frees every direct sub-item of item whose Tag is tag (deeper ones stay).
void RemoveMenuItemsByTag(TMenuItem* item, intptr_t tag);
// Removes and frees every top-level item of the menu whose Tag lies between the two tags, both
// included, in either order.
void RemoveMenuItemsByTagDist(TPopupMenu* menu, intptr_t tagA, intptr_t tagB);
// Ticks each direct sub-item of tag 256 whose caption, without "&" and "New ", is the view name
// (case ignored in the user's locale), and unticks the others of that tag.
void SelectXOrYViewOnMenu(TMenuItem* item, const AnsiString& viewName);
