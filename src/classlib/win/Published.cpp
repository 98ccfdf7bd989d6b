// The published-property tables of the class library's own classes, and the names of colours and
// cursors.
#include "classlib/win/Published.h"

#include "classlib/win/ComCtrls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/StdCtrls.h"

// Tells the component stream which properties a component has, how to reach them and what values
// they start with. The stream asks the virtual Published() for a table, climbs through the Parent
// functions to TComponent and handles entries from that root downwards, so the order within props
// is the order in which setters run. An entry that repeats an inherited name replaces the
// inherited one but keeps its place. A property holding its default is left out, so a default must
// equal what the class's constructor sets. Tables and name lists are function-local statics, built
// on first use and constant afterwards.
TIdentSpan ColorIdents()
{
    static const TIdentName idents[] = {
        {clBlack, "clBlack"},
        {clMaroon, "clMaroon"},
        {clGreen, "clGreen"},
        {clOlive, "clOlive"},
        {clNavy, "clNavy"},
        {clPurple, "clPurple"},
        {clTeal, "clTeal"},
        {clGray, "clGray"},
        {clSilver, "clSilver"},
        {clRed, "clRed"},
        {clLime, "clLime"},
        {clYellow, "clYellow"},
        {clBlue, "clBlue"},
        {clFuchsia, "clFuchsia"},
        {clAqua, "clAqua"},
        {clWhite, "clWhite"},
        {clNone, "clNone"},
        {clDefault, "clDefault"},
        {clScrollBar, "clScrollBar"},
        {clBackground, "clBackground"},
        {clActiveCaption, "clActiveCaption"},
        {clInactiveCaption, "clInactiveCaption"},
        {clMenu, "clMenu"},
        {clWindow, "clWindow"},
        {clWindowFrame, "clWindowFrame"},
        {clMenuText, "clMenuText"},
        {clWindowText, "clWindowText"},
        {clCaptionText, "clCaptionText"},
        {clActiveBorder, "clActiveBorder"},
        {clInactiveBorder, "clInactiveBorder"},
        {clAppWorkSpace, "clAppWorkSpace"},
        {clHighlight, "clHighlight"},
        {clHighlightText, "clHighlightText"},
        {clBtnFace, "clBtnFace"},
        {clBtnShadow, "clBtnShadow"},
        {clGrayText, "clGrayText"},
        {clBtnText, "clBtnText"},
        {clInactiveCaptionText, "clInactiveCaptionText"},
        {clBtnHighlight, "clBtnHighlight"},
        {cl3DDkShadow, "cl3DDkShadow"},
        {cl3DLight, "cl3DLight"},
        {clInfoText, "clInfoText"},
        {clInfoBk, "clInfoBk"},
    };
    // std::size takes the count from the array, 43 entries here, so a new colour needs one more
    // line above and no other change. The span points into static storage, which is why property
    // entries can keep the pointer after this call returns.
    return {idents, int(std::size(idents))};
}

// Serves Cursor and DragCursor in TControl as well as the Cursor that TSplitter redeclares. A
// cursor number without a name here can still be streamed as a plain number, because an Integer
// property uses a name where it has one.
TIdentSpan CursorIdents()
{
    static const TIdentName idents[] = {
        {crDefault, "crDefault"},     {crNone, "crNone"},
        {crArrow, "crArrow"},         {crCross, "crCross"},
        {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
        {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},
        {crSizeWE, "crSizeWE"},       {crUpArrow, "crUpArrow"},
        {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
        {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},
        {crVSplit, "crVSplit"},       {crNo, "crNo"},
        {crAppStart, "crAppStart"},   {crHelp, "crHelp"},
        {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"},
    };
    return {idents, int(std::size(idents))};
}

// The root table for components. The accessors built by TPublish<TComponent> take their object as
// a TComponent*, and so do those of the derived controls, which then cast down to their own class.
// Code that calls an accessor must therefore convert to TComponent* before the pointer becomes a
// void*.
const TPublishedTable& TComponent::ClassPublished()
{
    using P = TPublish<TComponent>;
    // Two separate things keep Name out of the stream: the condition answers false, so the writer
    // skips it, and the null setter leaves SetStr null, so the reader leaves it alone. Tag has
    // both accessors and is written as soon as it differs from 0.
    static const TPublishedProp props[] = {
        // The name is the stream's own (after the class name), neither written nor read as a property.
        P::StoredWhen<[](TComponent&) { return false; }>(
            P::Str<[](TComponent& c) { return c.Name; }, nullptr>("Name")),
        P::Int<[](TComponent& c) { return c.Tag; }, [](TComponent& c, intptr_t v) { c.Tag = v; }>("Tag")
            .Default(0),
    };
    // The null Parent ends the climb through the parent tables.
    static const TPublishedTable table{"TComponent", nullptr, props};
    return table;
}

// ClassPublished is static and names one class's table; this virtual picks the table of the
// object's real class. A derived class needs its own override as well as its own ClassPublished,
// or its objects answer with the table of the nearest ancestor that overrides it.
const TPublishedTable& TComponent::Published() const
{
    return ClassPublished();
}

namespace {

// In this array and the other enumeration arrays below, a name's index is the enumerator's value:
// alRight stands at index 4, so the value 4 is written as alRight. A new enumerator needs its name
// at the matching place, since a name put in the middle shifts the later ones to wrong values.
const char* const alignNames[] = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
// Names by bit, not by value: the anchors travel as a mask in which element i is 1 << i. The
// default of TControl, akLeft and akTop, is bits 0 and 1, so 1 | 2 = 3.
const char* const anchorNames[] = {"akLeft", "akTop", "akRight", "akBottom"};
const char* const biDiModeNames[] = {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
                                     "bdRightToLeftReadingOnly"};
const char* const dragModeNames[] = {"dmManual", "dmAutomatic"};
const char* const dragKindNames[] = {"dkDrag", "dkDock"};
// Shared by TPanel and TLabel, whose defaults differ (taCenter and taLeftJustify). The centre
// comes last in this order, so taCenter is index 2 and not 1.
const char* const alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char* const bevelNames[] = {"bvNone", "bvLowered", "bvRaised"};
// The array's length becomes the property's NameCount, so the builder call needs no change when a
// name is added at the end.
const char* const borderStyleNames[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                        "bsDialog", "bsToolWindow", "bsSizeToolWin"};
const char* const comboStyleNames[] = {"csDropDown", "csDropDownList", "csOwnerDrawFixed"};
const char* const listStyleNames[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable"};
const char* const charCaseNames[] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
const char* const scrollKindNames[] = {"sbHorizontal", "sbVertical"};
const char* const layoutNames[] = {"tlTop", "tlCenter", "tlBottom"};
// Names by bit, for the set in TFont's Style: bold with underline is bits 0 and 2, so 1 + 4 = 5,
// and is written as the two names fsBold and fsUnderline.
const char* const fontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const char* const pitchNames[] = {"fpDefault", "fpVariable", "fpFixed"};

// Windows charset codes have wide gaps (0, 1, 2, then 77, 128 and on up to 255), so they are
// listed as pairs of value and name for an Integer property. An array indexed by value, as the
// enumerations use, would need 256 places for these 18 names.
TIdentSpan CharsetIdents()
{
    static const TIdentName idents[] = {
        {ANSI_CHARSET, "ANSI_CHARSET"},
        {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
        {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
        {MAC_CHARSET, "MAC_CHARSET"},
        {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
        {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
        {JOHAB_CHARSET, "JOHAB_CHARSET"},
        {GB2312_CHARSET, "GB2312_CHARSET"},
        {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
        {GREEK_CHARSET, "GREEK_CHARSET"},
        {TURKISH_CHARSET, "TURKISH_CHARSET"},
        {HEBREW_CHARSET, "HEBREW_CHARSET"},
        {ARABIC_CHARSET, "ARABIC_CHARSET"},
        {BALTIC_CHARSET, "BALTIC_CHARSET"},
        {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
        {THAI_CHARSET, "THAI_CHARSET"},
        {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
        {OEM_CHARSET, "OEM_CHARSET"},
    };
    return {idents, int(std::size(idents))};
}

// The colour a control publishes: written while it does not follow its parent's.
template <class T>
constexpr TPublishedProp ColorProp(TColor constructed)
{
    using P = TPublish<T>;
    // Two tests decide whether Color is written: the control must not follow its parent's colour,
    // and the colour must differ from the constructed one. A panel with its own clRed writes
    // ParentColor = False and Color = clRed; one that follows its parent writes neither.
    // ParentColor belongs to TControl's table, so it is set before Color. ColorIdents() is not
    // constexpr, so a table with this entry is filled when its ClassPublished first runs.
    return P::template StoredWhen<[](T& c) { return !c.GetParentColor(); }>(
        P::template Int<&TControl::GetColor, &TControl::SetColor>("Color")
            .Idents(ColorIdents())
            .Default(constructed));
}

// A control's size as its constructor sets it.
template <class T>
constexpr TPublishedProp WidthProp(int constructed)
{
    // T must be the class whose table holds the entry, because the accessor casts the object to T.
    // In a derived class the entry changes the default and not the order: Width is still set in
    // TControl's third place, after Left and Top and before Align.
    return TPublish<T>::template Int<&TControl::GetWidth, &TControl::SetWidth>("Width").Default(constructed);
}
// Works as WidthProp does. TScrollBar does not use it, since its height has no fixed constructed
// value to leave out.
template <class T>
constexpr TPublishedProp HeightProp(int constructed)
{
    return TPublish<T>::template Int<&TControl::GetHeight, &TControl::SetHeight>("Height").Default(
        constructed);
}
// TWinControl publishes TabStop with false, and the controls that start with a tab stop redeclare
// it with true. An edit taken out of the tab order thus writes TabStop = False, while a panel in
// the same state writes nothing.
template <class T>
constexpr TPublishedProp TabStopProp(bool constructed)
{
    return TPublish<T>::template Bool<&TWinControl::GetTabStop, &TWinControl::SetTabStop>("TabStop").Default(
        constructed);
}

} // namespace

// The Font entry calls TFont::ClassPublished() while the statics of this function are still being
// initialised. That works because TFont's table refers to no control's table; a call back into
// this function at that moment would be undefined behaviour.
const TPublishedTable& TControl::ClassPublished()
{
    using P = TPublish<TControl>;
    // The switches ParentBiDiMode, ParentFont and ParentShowHint stand before the values they
    // govern, so a reader sets the switch first and the control's own value after it. While a
    // switch is true, the condition keeps its value out of the stream. A control with its own font
    // writes ParentFont = False and then Font.Charset, Font.Color and so on; one that follows its
    // parent writes nothing of the font.
    static const TPublishedProp props[] = {
        P::Int<&TControl::GetLeft, &TControl::SetLeft>("Left").Default(0),
        P::Int<&TControl::GetTop, &TControl::SetTop>("Top").Default(0),
        WidthProp<TControl>(0),
        HeightProp<TControl>(0),
        P::Enum<&TControl::GetAlign, &TControl::SetAlign>("Align", alignNames).Default(alNone),
        P::SetOf<&TControl::GetAnchors, &TControl::SetAnchors>("Anchors", anchorNames)
            .Default(1 << akLeft | 1 << akTop),
        P::Bool<&TControl::GetParentBiDiMode, &TControl::SetParentBiDiMode>("ParentBiDiMode").Default(true),
        P::StoredWhen<[](TControl& c) { return !c.GetParentBiDiMode(); }>(
            P::Enum<&TControl::GetBiDiMode, &TControl::SetBiDiMode>("BiDiMode", biDiModeNames)
                .Default(bdLeftToRight)),
        P::Int<&TControl::GetCursor, &TControl::SetCursor>("Cursor")
            .Idents(CursorIdents())
            .Default(crDefault),
        P::Int<&TControl::GetDragCursor, &TControl::SetDragCursor>("DragCursor")
            .Idents(CursorIdents())
            .Default(crDrag),
        P::Enum<&TControl::GetDragKind, &TControl::SetDragKind>("DragKind", dragKindNames).Default(dkDrag),
        P::Enum<&TControl::GetDragMode, &TControl::SetDragMode>("DragMode", dragModeNames).Default(dmManual),
        P::Bool<&TControl::GetEnabled, &TControl::SetEnabled>("Enabled").Default(true),
        P::Bool<&TControl::GetParentFont, &TControl::SetParentFont>("ParentFont").Default(true),
        P::StoredWhen<[](TControl& c) { return !c.GetParentFont(); }>(
            P::Object<&TControl::GetFont>("Font", TFont::ClassPublished())),
        P::Bool<&TControl::GetParentColor, &TControl::SetParentColor>("ParentColor").Default(true),
        P::Int<&TControl::GetHelpContext, &TControl::SetHelpContext>("HelpContext").Default(0),
        P::Str<&TControl::GetHint, &TControl::SetHint>("Hint").Default(""),
        P::Bool<&TControl::GetParentShowHint, &TControl::SetParentShowHint>("ParentShowHint").Default(true),
        P::StoredWhen<[](TControl& c) { return !c.GetParentShowHint(); }>(
            P::Bool<&TControl::GetShowHint, &TControl::SetShowHint>("ShowHint").Default(false)),
        P::Bool<&TControl::GetVisible, &TControl::SetVisible>("Visible").Default(true),
    };
    // The parent is stored as a function and not called here, so building this table does not
    // depend on the parent's being built first.
    static const TPublishedTable table{"TControl", &TComponent::ClassPublished, props};
    return table;
}

const TPublishedTable& TWinControl::ClassPublished()
{
    using P = TPublish<TWinControl>;
    // TabOrder starts at -1, so a control that is first in the tab order, with 0, has its order
    // written.
    static const TPublishedProp props[] = {
        P::Bool<[](TWinControl& c) { return c.DoubleBuffered; },
                [](TWinControl& c, bool v) { c.DoubleBuffered = v; }>("DoubleBuffered")
            .Default(false),
        P::Int<&TWinControl::GetTabOrder, &TWinControl::SetTabOrder>("TabOrder").Default(-1),
        TabStopProp<TWinControl>(false),
    };
    static const TPublishedTable table{"TWinControl", &TControl::ClassPublished, props};
    return table;
}

// Adds no properties: the constructor without props leaves Props null and Count 0, and the table
// only links to TWinControl. The panel's properties are listed in TPanel, so a class derived
// straight from TCustomPanel publishes those it lists itself and nothing of TPanel's.
const TPublishedTable& TCustomPanel::ClassPublished()
{
    static const TPublishedTable table{"TCustomPanel", &TWinControl::ClassPublished};
    return table;
}

const TPublishedTable& TPanel::ClassPublished()
{
    using P = TPublish<TPanel>;
    // A fresh panel has a raised outer bevel and a centred caption, so those are the values left
    // out; a panel without bevels has to write BevelOuter = bvNone.
    static const TPublishedProp props[] = {
        P::Enum<&TCustomPanel::GetAlignment, &TCustomPanel::SetAlignment>("Alignment", alignmentNames)
            .Default(taCenter),
        P::Enum<&TCustomPanel::GetBevelInner, &TCustomPanel::SetBevelInner>("BevelInner", bevelNames)
            .Default(bvNone),
        P::Enum<&TCustomPanel::GetBevelOuter, &TCustomPanel::SetBevelOuter>("BevelOuter", bevelNames)
            .Default(bvRaised),
        P::Int<&TCustomPanel::GetBevelWidth, &TCustomPanel::SetBevelWidth>("BevelWidth").Default(1),
        P::Int<&TCustomPanel::GetBorderWidth, &TCustomPanel::SetBorderWidth>("BorderWidth").Default(0),
        P::Enum<&TCustomPanel::GetBorderStyle, &TCustomPanel::SetBorderStyle>("BorderStyle", borderStyleNames)
            .Default(bsNone),
        P::Str<&TCustomPanel::GetCaption, &TCustomPanel::SetCaption>("Caption").Default(""),
        ColorProp<TPanel>(clBtnFace),
    };
    static const TPublishedTable table{"TPanel", &TCustomPanel::ClassPublished, props};
    return table;
}

const TPublishedTable& TCustomListBox::ClassPublished()
{
    using P = TPublish<TCustomListBox>;
    // The defaults of ParentColor and Color change together. A fresh list box has its own colour,
    // so the condition in ColorProp holds and it is the match with clWindow that keeps Color out.
    // A list box set to follow its parent writes ParentColor = True and no Color. Sorted is in
    // place before Items is filled. Items has no setter: the entry hands out the TStrings the
    // control holds, and an empty list is not written.
    static const TPublishedProp props[] = {
        WidthProp<TCustomListBox>(121),
        HeightProp<TCustomListBox>(97),
        P::Bool<&TControl::GetParentColor, &TControl::SetParentColor>("ParentColor").Default(false),
        ColorProp<TCustomListBox>(clWindow),
        TabStopProp<TCustomListBox>(true),
        P::Bool<[](TCustomListBox& c) { return c.MultiSelect; },
                [](TCustomListBox& c, bool v) { c.MultiSelect = v; }>("MultiSelect")
            .Default(false),
        P::Enum<[](TCustomListBox& c) { return c.Style; },
                [](TCustomListBox& c, TListBoxStyle v) { c.Style = v; }>("Style", listStyleNames)
            .Default(lbStandard),
        P::Int<[](TCustomListBox& c) { return c.ItemHeight; },
               [](TCustomListBox& c, int v) { c.ItemHeight = v; }>("ItemHeight")
            .Default(16),
        P::Bool<[](TCustomListBox& c) { return c.Sorted; }, [](TCustomListBox& c, bool v) { c.Sorted = v; }>(
            "Sorted")
            .Default(false),
        P::Strings<[](TCustomListBox& c) { return c.Items; }>("Items"),
    };
    static const TPublishedTable table{"TCustomListBox", &TWinControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TCustomComboBox::ClassPublished()
{
    using P = TPublish<TCustomComboBox>;
    // There is no entry for the index of the chosen item, so the choice travels in Text. Text is
    // therefore last, when Style, MaxLength, CharCase and Items are already set.
    static const TPublishedProp props[] = {
        WidthProp<TCustomComboBox>(145),
        HeightProp<TCustomComboBox>(200),
        P::Bool<&TControl::GetParentColor, &TControl::SetParentColor>("ParentColor").Default(false),
        ColorProp<TCustomComboBox>(clWindow),
        TabStopProp<TCustomComboBox>(true),
        P::Enum<[](TCustomComboBox& c) { return c.Style; },
                [](TCustomComboBox& c, TComboBoxStyle v) { c.Style = v; }>("Style", comboStyleNames)
            .Default(csDropDown),
        P::Int<[](TCustomComboBox& c) { return c.ItemHeight; },
               [](TCustomComboBox& c, int v) { c.ItemHeight = v; }>("ItemHeight")
            .Default(16),
        P::Int<[](TCustomComboBox& c) { return c.DropDownCount; },
               [](TCustomComboBox& c, int v) { c.DropDownCount = v; }>("DropDownCount")
            .Default(8),
        P::Int<&TCustomComboBox::GetMaxLength, &TCustomComboBox::SetMaxLength>("MaxLength").Default(0),
        P::Enum<&TCustomComboBox::GetCharCase, &TCustomComboBox::SetCharCase>("CharCase", charCaseNames)
            .Default(ecNormal),
        // Before the items, which it keeps in order.
        P::Bool<[](TCustomComboBox& c) { return c.Sorted; },
                [](TCustomComboBox& c, bool v) { c.Sorted = v; }>("Sorted")
            .Default(false),
        P::Strings<[](TCustomComboBox& c) { return c.Items; }>("Items"),
        // After the items (the text of a list without an edit field is one of them); what the user
        // typed or chose: always written.
        P::Str<&TWinControl::GetText, &TWinControl::SetText>("Text"),
    };
    static const TPublishedTable table{"TCustomComboBox", &TWinControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TScrollBar::ClassPublished()
{
    using P = TPublish<TScrollBar>;
    // Height here replaces TControl's entry and its default of 0, so even a fresh scroll bar
    // writes it. For a stored range of -200 to -100, setting Min first gives -200 to 100 and then
    // -200 to -100; with Max first, -100 would lie below the Min of 0 and be taken as 0. Position
    // comes last, once the range and page size are in place.
    static const TPublishedProp props[] = {
        WidthProp<TScrollBar>(121),
        // The system's scroll-bar height: always written.
        P::Int<&TControl::GetHeight, &TControl::SetHeight>("Height"),
        TabStopProp<TScrollBar>(true),
        P::Enum<&TScrollBar::GetKind, &TScrollBar::SetKind>("Kind", scrollKindNames).Default(sbHorizontal),
        // Min before Max: a Max below the Min then in place would be taken as that Min.
        P::Int<&TScrollBar::GetMin, &TScrollBar::SetMin>("Min").Default(0),
        P::Int<&TScrollBar::GetMax, &TScrollBar::SetMax>("Max").Default(100),
        P::Int<&TScrollBar::GetPageSize, &TScrollBar::SetPageSize>("PageSize").Default(0),
        // Where the user left the box: always written.
        P::Int<&TScrollBar::GetPosition, &TScrollBar::SetPosition>("Position"),
    };
    static const TPublishedTable table{"TScrollBar", &TWinControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TLabel::ClassPublished()
{
    using P = TPublish<TLabel>;
    static const TPublishedProp props[] = {
        WidthProp<TLabel>(65),
        HeightProp<TLabel>(17),
        P::Enum<&TLabel::GetAlignment, &TLabel::SetAlignment>("Alignment", alignmentNames)
            .Default(taLeftJustify),
        P::Bool<&TLabel::GetAutoSize, &TLabel::SetAutoSize>("AutoSize").Default(true),
        P::Str<&TLabel::GetCaption, &TLabel::SetCaption>("Caption").Default(""),
        ColorProp<TLabel>(clBtnFace),
        P::Enum<&TLabel::GetLayout, &TLabel::SetLayout>("Layout", layoutNames).Default(tlTop),
        P::Bool<&TLabel::GetTransparent, &TLabel::SetTransparent>("Transparent").Default(false),
        P::Bool<&TLabel::GetWordWrap, &TLabel::SetWordWrap>("WordWrap").Default(false),
    };
    // The parent is TControl and not TWinControl, so a label has no TabStop, TabOrder or
    // DoubleBuffered in its chain.
    static const TPublishedTable table{"TLabel", &TControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TEdit::ClassPublished()
{
    using P = TPublish<TEdit>;
    // MaxLength and ReadOnly are set before Text. Text has no default, unlike the captions of
    // other controls, where an empty string is left out.
    static const TPublishedProp props[] = {
        WidthProp<TEdit>(121),
        HeightProp<TEdit>(21),
        P::Bool<&TControl::GetParentColor, &TControl::SetParentColor>("ParentColor").Default(false),
        ColorProp<TEdit>(clWindow),
        TabStopProp<TEdit>(true),
        P::Int<&TEdit::GetMaxLength, &TEdit::SetMaxLength>("MaxLength").Default(0),
        P::Bool<&TEdit::GetReadOnly, &TEdit::SetReadOnly>("ReadOnly").Default(false),
        // What the user typed: always written, so that an empty text read into an edit clears it.
        P::Str<&TWinControl::GetText, &TWinControl::SetText>("Text"),
    };
    static const TPublishedTable table{"TEdit", &TWinControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TCheckBox::ClassPublished()
{
    using P = TPublish<TCheckBox>;
    // Checked has no default, so False is written as well as True. The caption, which the program
    // sets and the user does not change, is left out while empty.
    static const TPublishedProp props[] = {
        WidthProp<TCheckBox>(97),
        HeightProp<TCheckBox>(17),
        TabStopProp<TCheckBox>(true),
        P::Str<&TCheckBox::GetCaption, &TCheckBox::SetCaption>("Caption").Default(""),
        // The state the user changes: always written, so that reading it into a ticked box clears it.
        P::Bool<&TCheckBox::GetChecked, &TCheckBox::SetChecked>("Checked"),
        ColorProp<TCheckBox>(clBtnFace),
    };
    static const TPublishedTable table{"TCheckBox", &TWinControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TRadioButton::ClassPublished()
{
    using P = TPublish<TRadioButton>;
    // Differs from the check box's table in the default width, 113 against 97. Each radio button
    // writes its own Checked, so a group of three writes three values, not one choice.
    static const TPublishedProp props[] = {
        WidthProp<TRadioButton>(113),
        HeightProp<TRadioButton>(17),
        TabStopProp<TRadioButton>(true),
        P::Str<&TRadioButton::GetCaption, &TRadioButton::SetCaption>("Caption").Default(""),
        P::Bool<&TRadioButton::GetChecked, &TRadioButton::SetChecked>(
            "Checked"), // always written, as a check box's
        ColorProp<TRadioButton>(clBtnFace),
    };
    static const TPublishedTable table{"TRadioButton", &TWinControl::ClassPublished, props};
    return table;
}

// Has no TabStop entry of its own, so TWinControl's default of false applies to it.
const TPublishedTable& TGroupBox::ClassPublished()
{
    using P = TPublish<TGroupBox>;
    static const TPublishedProp props[] = {
        WidthProp<TGroupBox>(185),
        HeightProp<TGroupBox>(105),
        P::Str<&TGroupBox::GetCaption, &TGroupBox::SetCaption>("Caption").Default(""),
        ColorProp<TGroupBox>(clBtnFace),
    };
    static const TPublishedTable table{"TGroupBox", &TWinControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TRadioGroup::ClassPublished()
{
    using P = TPublish<TRadioGroup>;
    // The chain goes straight to TWinControl, so the size and Caption are listed here again and do
    // not come from TGroupBox. An ItemIndex of 2 read before Items would refer to a third item
    // that is not there yet. -1 is the default, so choosing the first item, 0, is written.
    static const TPublishedProp props[] = {
        WidthProp<TRadioGroup>(185),
        HeightProp<TRadioGroup>(105),
        P::Str<&TRadioGroup::GetCaption, &TRadioGroup::SetCaption>("Caption").Default(""),
        P::Int<&TRadioGroup::GetColumns, &TRadioGroup::SetColumns>("Columns").Default(1),
        // The items before the choice among them.
        P::Strings<[](TRadioGroup& g) { return g.Items; }>("Items"),
        P::Int<&TRadioGroup::GetItemIndex, &TRadioGroup::SetItemIndex>("ItemIndex").Default(-1),
    };
    static const TPublishedTable table{"TRadioGroup", &TWinControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TButton::ClassPublished()
{
    using P = TPublish<TButton>;
    // The property called Default has nothing to do with the builder of that name, which here says
    // that it starts false. ModalResult has no Idents, so it is written as a number.
    static const TPublishedProp props[] = {
        WidthProp<TButton>(75),
        HeightProp<TButton>(25),
        TabStopProp<TButton>(true),
        P::Bool<&TButton::GetCancel, &TButton::SetCancel>("Cancel").Default(false),
        P::Str<&TButton::GetCaption, &TButton::SetCaption>("Caption").Default(""),
        P::Bool<&TButton::GetDefault, &TButton::SetDefault>("Default").Default(false),
        P::Int<&TButton::GetModalResult, &TButton::SetModalResult>("ModalResult").Default(mrNone),
    };
    static const TPublishedTable table{"TButton", &TWinControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TTabSheet::ClassPublished()
{
    using P = TPublish<TTabSheet>;
    // Width and Height are not redeclared, so TControl's default of 0 applies and a sheet with any
    // other size writes it. ImageIndex starts at -1, so index 0 is written.
    static const TPublishedProp props[] = {
        P::Str<&TTabSheet::GetCaption, &TTabSheet::SetCaption>("Caption").Default(""),
        P::Int<&TTabSheet::GetImageIndex, &TTabSheet::SetImageIndex>("ImageIndex").Default(-1),
        P::Bool<&TTabSheet::GetTabVisible, &TTabSheet::SetTabVisible>("TabVisible").Default(true),
    };
    static const TPublishedTable table{"TTabSheet", &TWinControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TToolButton::ClassPublished()
{
    using P = TPublish<TToolButton>;
    static const char* const styleNames[] = {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator",
                                             "tbsDivider"};
    // A pressed check button is written as Style = tbsCheck and then Down = True. Read the other
    // way round, Down would reach a button that is still a tbsButton and does not stay down.
    static const TPublishedProp props[] = {
        WidthProp<TToolButton>(23),
        HeightProp<TToolButton>(22),
        P::Str<&TToolButton::GetCaption, &TToolButton::SetCaption>("Caption").Default(""),
        P::Int<&TToolButton::GetImageIndex, &TToolButton::SetImageIndex>("ImageIndex").Default(-1),
        P::Enum<&TToolButton::GetStyle, &TToolButton::SetStyle>("Style", styleNames).Default(tbsButton),
        // After the style: only a check button stays down.
        P::Bool<&TToolButton::GetDown, &TToolButton::SetDown>("Down").Default(false),
    };
    static const TPublishedTable table{"TToolButton", &TControl::ClassPublished, props};
    return table;
}

const TPublishedTable& TSplitter::ClassPublished()
{
    using P = TPublish<TSplitter>;
    static const char* const resizeStyleNames[] = {"rsNone", "rsLine", "rsUpdate", "rsPattern"};
    // Align and Cursor are redeclared for their defaults: a splitter at alLeft writes no Align,
    // while one at alNone does, the reverse of other controls. Although Align is listed first
    // here, Width and Height are still set before it, because redeclared entries keep TControl's
    // order.
    static const TPublishedProp props[] = {
        P::Enum<&TControl::GetAlign, &TControl::SetAlign>("Align", alignNames).Default(alLeft),
        WidthProp<TSplitter>(3),
        HeightProp<TSplitter>(100),
        P::Int<&TControl::GetCursor, &TControl::SetCursor>("Cursor").Idents(CursorIdents()).Default(crHSplit),
        P::Bool<&TSplitter::GetBeveled, &TSplitter::SetBeveled>("Beveled").Default(false),
        P::Int<&TSplitter::GetMinSize, &TSplitter::SetMinSize>("MinSize").Default(30),
        P::Enum<&TSplitter::GetResizeStyle, &TSplitter::SetResizeStyle>("ResizeStyle", resizeStyleNames)
            .Default(rsPattern),
    };
    static const TPublishedTable table{"TSplitter", &TControl::ClassPublished, props};
    return table;
}

// A table with a root of its own, reached through the Font entry of TControl. The second argument
// of TPublish makes the accessors take the object as a TFont*, not a TComponent*, which matches
// the pointer that entry hands out.
const TPublishedTable& TFont::ClassPublished()
{
    // Written whole whenever a control's own font is: its height and name depend on the screen
    // and the system, so no value counts as the constructor's.
    using P = TPublish<TFont, TFont>;
    // Style has no default, so an empty set is written too and reading it clears styles the font
    // had before. Pitch is the one entry with a default and is left out at fpDefault.
    static const TPublishedProp props[] = {
        P::Int<&TFont::GetCharset, &TFont::SetCharset>("Charset").Idents(CharsetIdents()),
        P::Int<&TFont::GetColor, &TFont::SetColor>("Color").Idents(ColorIdents()),
        P::Int<&TFont::GetHeight, &TFont::SetHeight>("Height"),
        P::Str<&TFont::GetName, &TFont::SetName>("Name"),
        P::Enum<&TFont::GetPitch, &TFont::SetPitch>("Pitch", pitchNames).Default(fpDefault),
        P::SetOf<&TFont::GetStyle, &TFont::SetStyle>("Style", fontStyleNames),
    };
    static const TPublishedTable table{"TFont", nullptr, props};
    return table;
}
