#include "kelmlib/components/Controlutil_win.h"

#include "kelmlib/base/Vmsgbox.h"

#include "classlib/win/Buttons.h"
#include "classlib/win/ComCtrls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/StdCtrls.h"

#include "support/MessageBoxes.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The editor page name for one test; the previous one comes back after it.
class PageName {
public:
    explicit PageName(const char* name) : previous_(ChartEditorPageName()) { SetChartEditorPageName(name); }
    ~PageName() { SetChartEditorPageName(previous_); }

private:
    AnsiString previous_;
};

template <class T>
T* Named(TComponent* owner, const char* name)
{
    auto* c = new T(owner);
    c->Name = name;
    return c;
}

template <class T>
T* Placed(TComponent* owner, TWinControl* parent, const char* name)
{
    T* c = Named<T>(owner, name);
    c->Parent = parent;
    return c;
}

// A class derived from a class of the library, with a class name of its own.
template <class Base>
class TDerived : public Base {
public:
    using Base::Base;
    const char* ClassName() const override { return "TDerived"; }
};

} // namespace

TEST(DisableElements, HidesSpeedButtonsOfEitherNameAtAnyDepthAndNothingElse)
{
    TComponent root(nullptr);
    auto* level1 = Named<TPanel>(&root, "Holder");
    auto* level2 = Named<TPanel>(level1, "Inner");
    struct Case {
        TControl* control;
        bool visible;
    } const cases[] = {
        {Named<TSpeedButton>(level2, "BAdd"), false},    // two levels below the root
        {Named<TSpeedButton>(&root, "BDelete"), false},  // the second name, directly owned
        {Named<TSpeedButton>(level1, "BAdd"), false},    // the same name again elsewhere
        {Named<TButton>(level2, "BAdd"), true},          // a normal button of that name stays
        {Named<TPanel>(level2, "BAdd"), true},           // another kind of control of that name
        {Named<TCheckBox>(&root, "BDelete"), true},      // likewise
        {Named<TSpeedButton>(level2, "badd"), true},     // names are compared exactly
        {Named<TSpeedButton>(level2, "BAddMore"), true}, // and whole
        {level1, true},
        {level2, true},
    };
    const AnsiString add = "BAdd", remove = "BDelete";
    EXPECT_TRUE(DisableElements(&root, &add, &remove));
    for (const Case& c : cases) {
        EXPECT_EQ(c.control->Visible, c.visible) << c.control->Name.c_str();
        EXPECT_TRUE(c.control->Enabled) << c.control->Name.c_str();
    }
    // A missing name matches nothing, a missing root changes nothing.
    auto* spare = Named<TSpeedButton>(&root, "");
    EXPECT_TRUE(DisableElements(&root, nullptr, nullptr));
    EXPECT_TRUE(spare->Visible);
    EXPECT_TRUE(DisableElements(nullptr, &add, &remove));
}

TEST(ResmallFonts, GivesTheSmallFontToTheListedKindsAtAnyDepth)
{
    ShownForm form;
    auto* panel = Placed<TPanel>(&form, &form, "Panel");
    auto* ownedByPanel = Named<TGroupBox>(panel, "Group");
    auto* deeper = Named<TComponent>(ownedByPanel, "Plain");
    auto* pages = Placed<TPageControl>(&form, &form, "Pages");
    auto* sheet = Named<TTabSheet>(deeper, "Sheet");
    sheet->PageControl = pages;
    struct Case {
        TControl* control;
        bool small;
    } const cases[] = {
        {panel, true},
        {ownedByPanel, true},
        {sheet, true}, // owned three levels down, below a component that is no control
        {Placed<TLabel>(deeper, panel, "Label"), true},
        {Placed<TRadioGroup>(&form, &form, "Radio"), true},
        {Placed<TCheckBox>(ownedByPanel, panel, "Check"), true},
        {Placed<TDerived<TPanel>>(deeper, &form, "Derived"), true},
        {Placed<TEdit>(deeper, &form, "Edit"), false},
        {Placed<TSpeedButton>(&form, &form, "Button"), false},
        {pages, false},
    };
    EXPECT_TRUE(ResmallFonts(&form));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->Name.c_str());
        TFont* font = c.control->Font;
        if (c.small) {
            EXPECT_FALSE(c.control->ParentFont);
            EXPECT_EQ(font->Name, AnsiString("Small Fonts"));
            EXPECT_EQ(font->Size, 6);
            EXPECT_EQ(font->Charset, 204);
        } else {
            EXPECT_TRUE(c.control->ParentFont);
            EXPECT_NE(font->Name, AnsiString("Small Fonts"));
        }
    }
    EXPECT_TRUE(ResmallFonts(nullptr));
}

TEST(UpdateVisibility, KeepsOnlyThePagesBranchOfAPageControl)
{
    PageName page("TabLegend");
    ShownForm form(100, 100, 400, 300);
    auto* pages = Placed<TPageControl>(&form, &form, "PageControl1");
    pages->Align = alClient;
    std::vector<TTabSheet*> sheets;
    for (const char* name : {"TabTitle", "TabLegend", "TabAxis"}) {
        TTabSheet* sheet = Named<TTabSheet>(&form, name);
        sheet->PageControl = pages;
        Placed<TEdit>(&form, sheet, "Edit")->Visible = true;
        sheets.push_back(sheet);
    }
    auto* spare = Placed<TPanel>(&form, &form, "Buttons");
    // The editor turns to its page; the others are hidden pages of the control already, but still
    // have their tabs.
    pages->ActivePage = sheets[1];

    EXPECT_TRUE(UpdateVisibility(&form));
    EXPECT_TRUE(pages->Visible);
    EXPECT_FALSE(sheets[0]->TabVisible);
    EXPECT_FALSE(sheets[0]->Visible);
    EXPECT_TRUE(sheets[1]->TabVisible);
    EXPECT_TRUE(sheets[1]->Visible);
    EXPECT_FALSE(sheets[2]->TabVisible);
    EXPECT_FALSE(sheets[2]->Visible);
    EXPECT_FALSE(spare->Visible);
    // The page's own controls are not examined.
    EXPECT_TRUE(sheets[1]->GetControl(0)->Visible);
}

TEST(UpdateVisibility, KeepsTheBranchThatLeadsToThePageAtDepth)
{
    PageName page("Target");
    ShownForm form;
    auto* outer = Placed<TPanel>(&form, &form, "Outer");
    auto* middle = Placed<TPanel>(&form, outer, "");        // unnamed, examined like any other
    auto* target = Placed<TPanel>(&form, middle, "Target"); // the page, three levels down
    auto* inTarget = Placed<TPanel>(&form, target, "InTarget");
    auto* besideTarget = Placed<TPanel>(&form, middle, "Beside");
    auto* withLabel = Placed<TPanel>(&form, outer, "WithLabel");
    auto* label = Placed<TLabel>(&form, withLabel, "Label"); // not windowed: never hidden, shows nothing
    auto* other = Placed<TPanel>(&form, &form, "Other");
    auto* otherChild = Placed<TPanel>(&form, other, "OtherChild");

    EXPECT_TRUE(UpdateVisibility(&form));
    struct Case {
        TControl* control;
        bool visible;
    } const cases[] = {{outer, true},    {middle, true},        {target, true},
                       {inTarget, true}, {besideTarget, false}, {withLabel, false},
                       {label, true},    {other, false},        {otherChild, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.control->Visible, c.visible) << c.control->Name.c_str();

    // A parent without the page holds nothing to show.
    EXPECT_FALSE(UpdateVisibility(other));
    EXPECT_FALSE(UpdateVisibility(nullptr));
}

TEST(FindImageByHint, TakesTheFirstPlainImageWithExactlyTheHint)
{
    ShownForm form;
    auto* owned = Placed<TPanel>(&form, &form, "Inner");
    auto place = [&](TControl* c, TWinControl* parent, const char* hint) {
        c->Parent = parent;
        c->Hint = hint;
        return c;
    };
    place(new TDerived<TImage>(&form), &form, "Zoom"); // a derived class does not count
    place(new TPanel(&form), &form, "Zoom");           // nor another class
    place(new TImage(&form), owned, "Zoom");           // nor an image further down
    place(new TImage(&form), &form, "zoom");           // the hint is compared exactly
    place(new TImage(&form), &form, "Zoom in");        // and whole
    TControl* first = place(new TImage(&form), &form, "Zoom");
    place(new TImage(&form), &form, "Zoom"); // the first one wins

    EXPECT_EQ(FindImageByHint(&form, kl("Zoom")), first);
    EXPECT_EQ(FindImageByHint(&form, kl("Pan")), nullptr);
    EXPECT_EQ(FindImageByHint(nullptr, kl("Zoom")), nullptr);
}

TEST(FindImageByHint, LooksPastTheFirst32767Controls)
{
    TPanel parent(nullptr);
    for (int i = 0; i < 32768; ++i)
        (new TImage(&parent))->Parent = &parent;
    auto* image = new TImage(&parent);
    image->Hint = "Last";
    image->Parent = &parent;
    EXPECT_EQ(FindImageByHint(&parent, kl("Last")), image);
}

namespace {

// An action control over five check boxes: action "Edit" with the items Copy (box 0), Paste
// (boxes 1 and 2) and Cut (box 3), and action "View" with the item All (box 4).
class Actions : public ::testing::Test {
protected:
    ShownForm form;
    TActionControl control;
    std::vector<TCheckBox*> boxes;
    std::vector<std::string> fired;

    Actions()
    {
        for (int i = 0; i < 5; ++i)
            boxes.push_back(Placed<TCheckBox>(&form, &form, ""));
        vControlAction* edit = control.AddAction("Edit");
        TActionControl::AddControl(control.AddItem(edit, "Copy", "Enabled=false;"), boxes[0]);
        vActionItem* paste = control.AddItem(edit, "Paste", "Visible=false;");
        TActionControl::AddControl(paste, boxes[1]);
        TActionControl::AddControl(paste, boxes[2]);
        TActionControl::AddControl(control.AddItem(edit, "Cut", "Enabled=\"false\";Visible=false;"),
                                   boxes[3]);
        TActionControl::AddControl(control.AddItem(control.AddAction("View"), "All", "Enabled=false;"),
                                   boxes[4]);
        control.OnAction = [this](const AnsiString& name) { fired.push_back(name.c_str()); };
    }

    // Enabled and visible of each box, as "EV" letters ("-" for false).
    std::string States() const
    {
        std::string s;
        for (TCheckBox* b : boxes) {
            s += b->Enabled ? 'E' : '-';
            s += b->Visible ? 'V' : '-';
            s += ' ';
        }
        return s;
    }
};

} // namespace

TEST_F(Actions, AnActionAndItemAppliesThatItemOnly)
{
    control.Do("Edit.Copy", true);
    EXPECT_EQ(States(), "-V EV EV EV EV ");
    EXPECT_EQ(control.CurrentAction, AnsiString("Edit"));
    EXPECT_EQ(control.CurrentItem, AnsiString("Copy"));
    EXPECT_TRUE(fired.empty());
}

TEST_F(Actions, AWholeActionAppliesEveryItemAndFiresOnce)
{
    control.Do("Edit", true);
    EXPECT_EQ(States(), "-V E- E- -- EV ");
    EXPECT_EQ(fired, std::vector<std::string>{"Edit"});
    EXPECT_EQ(control.CurrentAction, AnsiString("Edit"));
    EXPECT_EQ(control.CurrentItem, AnsiString(""));
    // State false sets the opposite of each flag.
    control.Do("Edit", false);
    EXPECT_EQ(States(), "EV EV EV EV EV ");
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(Actions, FlagsAreTrueOnlyForTrueAndTrueCapitalised)
{
    struct Case {
        const char* settings;
        bool state;
        const char* states; // of the one box, its preset state "--"
    } const cases[] = {
        {"Enabled=true;", true, "E-"},      {"Enabled=True;", true, "E-"},  {"Enabled=TRUE;", true, "--"},
        {"Enabled=1;", true, "--"},         {"Enabled=true;", false, "--"}, {"Enabled=yes;", false, "E-"},
        {"Visible=true;", true, "-V"},      {"Visible=true;", false, "--"}, {"Visible=0;", false, "-V"},
        {"Enabled=;Visible=;", true, "--"}, // empty values leave the properties alone
        {"Other=true;", false, "--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + (c.state ? " on" : " off"));
        TActionControl one;
        TActionControl::AddControl(one.AddItem(one.AddAction("A"), "I", c.settings), boxes[0]);
        boxes[0]->Enabled = false;
        boxes[0]->Visible = false;
        one.Do("A.I", c.state);
        EXPECT_EQ(std::string(1, boxes[0]->Enabled ? 'E' : '-') + (boxes[0]->Visible ? 'V' : '-'), c.states);
    }
}

TEST_F(Actions, AnUnknownActionShowsTheStopBoxAndAnUnknownPairNothing)
{
    CapturedBoxes boxesShown;
    control.Do("Edit.Copy", true);
    control.Do("Edit.Undo", true); // the item is missing: ignored, the action still becomes current
    EXPECT_EQ(control.CurrentAction, AnsiString("Edit"));
    EXPECT_EQ(control.CurrentItem, AnsiString("Copy"));
    control.Do("File.Copy", true); // the action is missing: ignored
    EXPECT_EQ(control.CurrentAction, AnsiString("Edit"));
    EXPECT_TRUE(boxesShown.shown.empty());

    control.Do("File", true);
    control.Do("Edit.Copy.More", true); // three pieces: a whole action's name
    using Box = std::pair<std::string, std::string>;
    EXPECT_EQ(boxesShown.shown, (std::vector<Box>{{"Неизвестная акция: File", "Stop"},
                                                  {"Неизвестная акция: Edit.Copy.More", "Stop"}}));
    EXPECT_EQ(control.CurrentAction, AnsiString("Edit.Copy.More"));
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(States(), "-V EV EV EV EV ");
}

TEST_F(Actions, AddActionGivesBackTheActionOfThatName)
{
    vControlAction* edit = control.Actions.FindByName("Edit");
    EXPECT_EQ(control.AddAction("Edit"), edit);
    EXPECT_EQ(control.Actions.Count, 2);
}

namespace {

// Sub-items with the given tags under item (each with a sub-item of the tag 15 of its own).
void AddTagged(TComponent* owner, TMenuItem* item, const std::vector<intptr_t>& tags)
{
    for (intptr_t tag : tags) {
        auto* sub = new TMenuItem(owner);
        sub->Tag = tag;
        item->Add(sub);
        auto* deeper = new TMenuItem(owner);
        deeper->Tag = 15;
        sub->Add(deeper);
    }
}

std::vector<intptr_t> Tags(const TMenuItem* item)
{
    std::vector<intptr_t> tags;
    for (int i = 0; i < item->Count; ++i) {
        tags.push_back(item->GetItem(i)->Tag);
        EXPECT_EQ(item->GetItem(i)->Count, 1); // deeper items are never visited
    }
    return tags;
}

} // namespace

TEST(MenuRemoval, ByTagTakesEveryDirectSubItemOfTheTagNeighboursIncluded)
{
    TComponent owner(nullptr);
    TMenuItem root(nullptr);
    AddTagged(&owner, &root, {15, 15, 1, 15, 15, 15, 2, 15});
    RemoveMenuItemsByTag(&root, 15);
    EXPECT_EQ(Tags(&root), (std::vector<intptr_t>{1, 2}));
    RemoveMenuItemsByTag(&root, 7);
    EXPECT_EQ(Tags(&root), (std::vector<intptr_t>{1, 2}));
    RemoveMenuItemsByTag(nullptr, 1);
}

TEST(MenuRemoval, ByTagRangeGivesTheSameInEitherOrder)
{
    for (auto [a, b] : {std::pair<intptr_t, intptr_t>{20, 10}, {10, 20}, {15, 15}}) {
        SCOPED_TRACE(std::to_string(a) + "," + std::to_string(b));
        TComponent owner(nullptr);
        TPopupMenu menu(nullptr);
        AddTagged(&owner, menu.Items, {9, 10, 15, 15, 20, 21, 10, -15});
        RemoveMenuItemsByTagDist(&menu, a, b);
        if (a == b)
            EXPECT_EQ(Tags(menu.Items), (std::vector<intptr_t>{9, 10, 20, 21, 10, -15}));
        else
            EXPECT_EQ(Tags(menu.Items), (std::vector<intptr_t>{9, 21, -15}));
    }
    RemoveMenuItemsByTagDist(nullptr, 1, 2);
}

TEST(SelectXOrYViewOnMenu, TicksTheItemsOfTheViewAmongThoseOfTag256)
{
    TComponent owner(nullptr);
    TMenuItem root(nullptr);
    struct Case {
        const char* caption;
        intptr_t tag;
        bool checkedBefore;
        bool checkedAfter;
    } const cases[] = {
        {"&List", 256, false, true}, {"New List", 256, false, true}, {"Ne&w List", 256, false, true},
        {"LIST", 256, false, true},  {"&Tree", 256, true, false},    {"NewList", 256, true, false},
        {"List", 0, false, false},   {"&Tree", 0, true, true},       {"Lists", 256, true, false},
    };
    for (const Case& c : cases) {
        auto* item = new TMenuItem(&owner);
        item->Caption = c.caption;
        item->Tag = c.tag;
        item->Checked = c.checkedBefore;
        root.Add(item);
    }
    SelectXOrYViewOnMenu(&root, "list");
    for (int i = 0; i < root.Count; ++i)
        EXPECT_EQ(root.GetItem(i)->Checked, cases[i].checkedAfter) << cases[i].caption << " " << cases[i].tag;
    SelectXOrYViewOnMenu(nullptr, "list");
}

TEST(GetMenubarSize, AddsTheWidthsOfTheVisibleButtonsOnly)
{
    ShownForm form;
    auto* bar = Placed<TToolBar>(&form, &form, "Bar");
    auto add = [&](TToolButtonStyle style, bool visible) {
        auto* button = new TToolButton(&form);
        button->Style = style;
        button->Parent = bar;
        button->Visible = visible;
    };
    EXPECT_EQ(GetMenubarSize(bar), 0);
    add(tbsButton, true);
    add(tbsSeparator, true); // a gap keeps its own width, 8
    add(tbsCheck, false);
    add(tbsDropDown, true);
    add(tbsDivider, false);
    bar->ButtonWidth = 30;
    EXPECT_EQ(GetMenubarSize(bar), 30 + 8 + 30);
    EXPECT_EQ(GetMenubarSize(nullptr), 0);
}

namespace {

// The splitter decisions over a column written as letters: P a panel, S a splitter, lower case for
// a hidden one.
class Column {
public:
    TPanel parent{nullptr};
    vAlignedPanelHider hider;

    explicit Column(const char* layout, TAlign align = alTop)
    {
        hider.Align = align;
        for (const char* p = layout; *p; ++p) {
            TControl* c = *p == 'S' || *p == 's' ? static_cast<TControl*>(new TSplitter(&parent))
                                                 : static_cast<TControl*>(new TPanel(&parent));
            c->Align = align;
            c->Parent = &parent;
            c->Visible = *p == 'P' || *p == 'S';
            hider.Controls.AddControl(c);
        }
    }

    std::string Layout()
    {
        std::string s;
        for (TControl* c = hider.Controls.GetFirst(); c; c = hider.Controls.GetNext()) {
            const char letter = dynamic_cast<TSplitter*>(c) ? 'S' : 'P';
            s += c->Visible ? letter : char(letter - 'A' + 'a');
        }
        return s;
    }
};

} // namespace

TEST(AlignedPanelHider, ASplitterIsNeededOnlyBetweenTwoVisiblePanels)
{
    struct Case {
        const char* layout;
        int index;
        bool invert;
        TAlign align;
        bool hide;
        const char* after;
    } const cases[] = {
        {"PSP", 1, false, alTop, false, "PSP"},       // between visible panels: kept
        {"PSp", 1, false, alTop, true, "Psp"},        // next to a hidden panel, nothing beyond: hidden
        {"pSP", 1, false, alBottom, true, "psP"},     // nothing visible before it
        {"PSpP", 1, false, alLeft, false, "PSpP"},    // a hidden panel is passed over
        {"PsSpP", 2, false, alRight, false, "PsSpP"}, // so is a hidden splitter
        {"PSSP", 1, false, alTop, true, "PsSP"},      // a visible splitter next to it
        {"PSSP", 2, false, alTop, true, "PSsP"},
        {"SP", 0, false, alTop, true, "sP"},
        {"PS", 1, false, alTop, true, "Ps"},
        {"PSP", 1, true, alTop, true, "PsP"},  // inverted: a needed splitter is the one hidden
        {"PSp", 1, true, alTop, false, "PSp"}, // and one not needed stays as it is
        {"PsP", 1, true, alRight, true, "PsP"},
        {"PSp", 1, false, alClient, true, "PSp"}, // another align: nothing changes
        {"PSp", 1, false, alNone, true, "PSp"},
        {"PSp", 5, false, alTop, true, "PSp"}, // no control at the index
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " at " + std::to_string(c.index) +
                     (c.invert ? " inverted" : ""));
        Column column(c.layout, c.align == alClient || c.align == alNone ? alTop : c.align);
        EXPECT_EQ(column.hider.CheckSplitterHide(c.index, c.align, c.invert), c.hide);
        EXPECT_EQ(column.Layout(), c.after);
    }
}

namespace {

// A control that logs its place along the column's axis whenever it is shown, before the parent
// aligns it: "name:place", the place counted from the column's side (from the far edge of the
// parent's client area for a bottom or right column, "edge" for the parent's outer edge).
template <class Base>
class TLogged : public Base {
public:
    TLogged(TComponent* owner, std::vector<std::string>& log, TAlign align)
        : Base(owner), log_(log), align_(align)
    {
    }
    void SetVisible(const bool& value) override
    {
        if (value && !this->GetVisible())
            log_.push_back(std::string(this->Name.c_str()) + ":" + Place());
        Base::SetVisible(value);
    }

private:
    std::vector<std::string>& log_;
    TAlign align_;

    std::string Place()
    {
        const bool across = align_ == alLeft || align_ == alRight;
        const int place = across ? this->GetLeft() : this->GetTop();
        if (align_ == alTop || align_ == alLeft)
            return std::to_string(place);
        TWinControl* parent = this->GetParent();
        if (place == (across ? parent->GetWidth() : parent->GetHeight()))
            return "edge";
        return std::to_string((across ? parent->ClientWidth : parent->ClientHeight) - place);
    }
};

// A column P1 S1 P2 S2 P3 on a form whose client area is 300 by 300: panels 50 thick, splitters 3.
class PanelColumn {
public:
    ShownForm form{100, 100, 400, 400};
    vAlignedPanelHider hider;
    std::vector<std::string> log;
    std::vector<TControl*> controls;

    explicit PanelColumn(TAlign align)
    {
        form.ClientWidth = 300;
        form.ClientHeight = 300;
        hider.Align = align;
        const bool across = align == alLeft || align == alRight;
        int at = 0;
        for (const char* name : {"P1", "S1", "P2", "S2", "P3"}) {
            const bool splitter = name[0] == 'S';
            TControl* c = splitter ? static_cast<TControl*>(new TLogged<TSplitter>(&form, log, align))
                                   : static_cast<TControl*>(new TLogged<TPanel>(&form, log, align));
            c->Name = name;
            c->Align = alNone;
            c->Parent = &form;
            const int size = splitter ? 3 : 50;
            if (across)
                c->SetBounds(at, 0, size, 300);
            else
                c->SetBounds(0, at, 300, size);
            at += size;
            hider.Controls.AddControl(c);
            controls.push_back(c);
        }
        // Aligned from the column's side on, so that the alignment keeps the column's order.
        const bool towardsStart = align == alTop || align == alLeft;
        for (size_t i = 0; i < controls.size(); ++i)
            controls[towardsStart ? i : controls.size() - 1 - i]->Align = align;
        PumpPending();
        start = Places();
    }

    // Each control's place along the axis and whether it is visible.
    std::string Places() const
    {
        std::string s;
        for (TControl* c : controls) {
            const bool across = hider.Align == alLeft || hider.Align == alRight;
            s += std::string(c->Name.c_str()) + (c->Visible ? "@" : "-") +
                 std::to_string(across ? c->Left : c->Top) + " ";
        }
        return s;
    }
    // The names of the visible controls, "-" for a hidden one.
    std::string Visibility() const
    {
        std::string s;
        for (TControl* c : controls)
            s += (s.empty() ? "" : " ") + std::string(c->Visible ? c->Name.c_str() : "-");
        return s;
    }
    std::string Log()
    {
        std::string s;
        for (const std::string& entry : log)
            s += (s.empty() ? "" : " ") + entry;
        log.clear();
        return s;
    }

    std::string start;
};

} // namespace

TEST(AlignedPanelHider, ShowPutsAPanelBackInItsPlaceWithTheSplittersAroundIt)
{
    struct Case {
        int panel;               // P1, P2 or P3
        bool leave, manage;      // the splitters' handling
        const char* hiddenStart; // the column once the panel is hidden, top or left column
        const char* hiddenEnd;   // the same, bottom or right column
        const char* shownStart;  // places as the panel and the splitters are shown, top or left column
        const char* shownEnd;    // the same, bottom or right column
    } const cases[] = {
        {2, false, true, "P1 - - S2 P3", "P1 S1 - - P3", "P2:46 S1:46 S2:99", "P2:96 S2:49 S1:102"},
        // With no visible neighbour on the column's side, one pixel before the next visible panel.
        {0, false, true, "- - P2 S2 P3", "- - P2 S2 P3", "P1:-1 S1:46 S2:99", "P1:149 S2:49 S1:102"},
        {4, false, true, "P1 S1 P2 - -", "P1 S1 P2 - -", "P3:99 S1:46 S2:99", "P3:49 S2:49 S1:102"},
        {2, true, true, "P1 S1 - S2 P3", "P1 S1 - S2 P3", "P2:51", "P2:101"}, // next to a splitter
        {2, false, false, "P1 S1 - S2 P3", "P1 S1 - S2 P3", "P2:51", "P2:101"},
    };
    for (TAlign align : {alTop, alLeft, alBottom, alRight}) {
        PanelColumn column(align);
        const bool towardsStart = align == alTop || align == alLeft;
        ASSERT_EQ(column.start,
                  towardsStart ? "P1@0 S1@50 P2@53 S2@103 P3@106 " : "P1@144 S1@194 P2@197 S2@247 P3@250 ");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(int(align)) + ": panel " + std::to_string(c.panel) +
                         (c.leave ? " leaving splitters" : "") + (c.manage ? "" : " unmanaged"));
            column.hider.ManageSplitters = c.manage;
            TControl* panel = column.controls[size_t(c.panel)];
            column.hider.Show(panel, false, c.leave);
            EXPECT_EQ(column.Visibility(), towardsStart ? c.hiddenStart : c.hiddenEnd);
            column.Log();
            column.hider.Show(panel, true, c.leave);
            EXPECT_EQ(column.Log(), towardsStart ? c.shownStart : c.shownEnd);
            // Once aligned, every control is back where it was.
            EXPECT_EQ(column.Places(), column.start);
        }
    }
}

TEST(AlignedPanelHider, ShowDoesNothingForAnotherAlignOrNoControl)
{
    Column column("PSP");
    column.hider.Align = alClient;
    column.hider.Show(column.hider.Controls.GetAt(0), false, false);
    column.hider.Align = alTop;
    column.hider.Show(nullptr, false, false);
    EXPECT_EQ(column.Layout(), "PSP");
}

TEST(AlignedPanelHider, APanelShownWithoutANeighbourOnItsSideComesBackBetweenTheOthers)
{
    // The column's first (or, for a bottom or right column, last) panel shown again must come back
    // at its end of the column whatever order the parent keeps its controls in, and stay inside a
    // control of the same side that is no part of the column (a bar along the parent's edge).
    for (TAlign align : {alTop, alLeft, alBottom, alRight}) {
        SCOPED_TRACE(int(align));
        ShownForm form{100, 100, 400, 400};
        form.ClientWidth = 300;
        form.ClientHeight = 300;
        const bool across = align == alLeft || align == alRight;
        const bool towardsStart = align == alTop || align == alLeft;
        auto place = [&](TControl* c) {
            const int at = across ? c->Left : c->Top;
            // Counted from the column's side.
            return towardsStart ? at : 300 - (at + (across ? c->Width : c->Height));
        };
        auto make = [&](const char* name, int from, int size) {
            auto* c = Placed<TPanel>(&form, &form, name);
            const int at = towardsStart ? from : 300 - from - size;
            if (across)
                c->SetBounds(at, 0, size, 300);
            else
                c->SetBounds(0, at, 300, size);
            return c;
        };
        // Made inner first, so the parent lists them against the column's order; all aligned at once.
        TPanel* inner = make("Inner", 70, 40);
        TPanel* outer = make("Outer", 20, 50);
        TPanel* bar = make("Bar", 0, 20);
        for (TControl* c :
             {static_cast<TControl*>(bar), static_cast<TControl*>(outer), static_cast<TControl*>(inner)})
            c->Align = align;
        vAlignedPanelHider hider;
        hider.Align = align;
        for (TControl* c :
             towardsStart ? std::vector<TControl*>{outer, inner} : std::vector<TControl*>{inner, outer})
            hider.Controls.AddControl(c);
        PumpPending();
        ASSERT_EQ(place(bar), 0);
        ASSERT_EQ(place(outer), 20);
        ASSERT_EQ(place(inner), 70);
        hider.Show(outer, false, false);
        EXPECT_EQ(place(inner), 20);
        hider.Show(outer, true, false);
        PumpPending();
        EXPECT_EQ(place(bar), 0);
        EXPECT_EQ(place(outer), 20);
        EXPECT_EQ(place(inner), 70);
    }
}

TEST(ControlLists, AControlThatGoesLeavesEveryListThatHoldsIt)
{
    ShownForm form;
    auto* kept = Placed<TPanel>(&form, &form, "Kept");
    auto* gone = Placed<TPanel>(&form, &form, "Gone");
    vAlignedPanelHider hider;
    hider.Align = alTop;
    for (TControl* c :
         {static_cast<TControl*>(gone), static_cast<TControl*>(kept), static_cast<TControl*>(gone)})
        hider.Controls.AddControl(c);
    TActionControl actions;
    vActionItem* item = actions.AddItem(actions.AddAction("View"), "Panels", "Visible=true;");
    TActionControl::AddControl(item, gone);
    TActionControl::AddControl(item, kept);
    {
        // A list that goes first is no longer told of its controls.
        vControlList earlier;
        earlier.AddControl(gone);
    }
    delete gone;
    ASSERT_EQ(hider.Controls.Count, 1);
    EXPECT_EQ(hider.Controls.GetAt(0), kept);
    ASSERT_EQ(item->Controls.Count, 1);
    EXPECT_EQ(item->Controls.GetAt(0), kept);
    actions.Do("View", false);
    EXPECT_FALSE(kept->Visible);
    hider.Show(kept, true, false);
    EXPECT_TRUE(kept->Visible);
}
