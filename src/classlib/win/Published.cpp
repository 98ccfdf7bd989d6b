// The published-property tables of the class library's own classes, and the names of colours and
// cursors.
#include "classlib/win/Published.h"

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/StdCtrls.h"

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
    return {idents, int(std::size(idents))};
}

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

const TPublishedTable& TComponent::ClassPublished()
{
    using P = TPublish<TComponent>;
    static const TPublishedProp props[] = {
        // The name is the stream's own (after the class name), never a property of it.
        P::StoredWhen<[](TComponent&) { return false; }>(
            P::Str<[](TComponent& c) { return c.Name; },
                   [](TComponent& c, const AnsiString& v) { c.Name = v; }>("Name")),
        P::Int<[](TComponent& c) { return c.Tag; }, [](TComponent& c, intptr_t v) { c.Tag = v; }>("Tag")
            .Default(0),
    };
    static const TPublishedTable table{"TComponent", nullptr, props};
    return table;
}

const TPublishedTable& TComponent::Published() const
{
    return ClassPublished();
}

const TPublishedTable& TControl::ClassPublished()
{
    static const TPublishedTable table{"TControl", &TComponent::ClassPublished};
    return table;
}

const TPublishedTable& TWinControl::ClassPublished()
{
    static const TPublishedTable table{"TWinControl", &TControl::ClassPublished};
    return table;
}

const TPublishedTable& TCustomPanel::ClassPublished()
{
    static const TPublishedTable table{"TCustomPanel", &TWinControl::ClassPublished};
    return table;
}

const TPublishedTable& TCustomListBox::ClassPublished()
{
    static const TPublishedTable table{"TCustomListBox", &TWinControl::ClassPublished};
    return table;
}

const TPublishedTable& TCustomComboBox::ClassPublished()
{
    static const TPublishedTable table{"TCustomComboBox", &TWinControl::ClassPublished};
    return table;
}

const TPublishedTable& TScrollBar::ClassPublished()
{
    static const TPublishedTable table{"TScrollBar", &TWinControl::ClassPublished};
    return table;
}

const TPublishedTable& TLabel::ClassPublished()
{
    static const TPublishedTable table{"TLabel", &TControl::ClassPublished};
    return table;
}

const TPublishedTable& TEdit::ClassPublished()
{
    static const TPublishedTable table{"TEdit", &TWinControl::ClassPublished};
    return table;
}

const TPublishedTable& TCheckBox::ClassPublished()
{
    static const TPublishedTable table{"TCheckBox", &TWinControl::ClassPublished};
    return table;
}

const TPublishedTable& TRadioButton::ClassPublished()
{
    static const TPublishedTable table{"TRadioButton", &TWinControl::ClassPublished};
    return table;
}

const TPublishedTable& TGroupBox::ClassPublished()
{
    static const TPublishedTable table{"TGroupBox", &TWinControl::ClassPublished};
    return table;
}

const TPublishedTable& TFont::ClassPublished()
{
    static const TPublishedTable table{"TFont", nullptr};
    return table;
}
