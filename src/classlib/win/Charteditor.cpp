// The chart editor form, its modal loop and the calls that show it on one page.
#include "classlib/win/Charteditor.h"

#include "platform/Entryguard.h"

#include <cstdio>
#include <memory>
#include <vector>

// Builds a tabbed form whose controls edit a chart directly. The constructor creates the pages and
// gives the controls handlers that write into the part held in chart_, title_ or axis_; the Fill
// methods carry values the other way, with filling_ set where a control's own handler must stay
// quiet. SetChart replaces the three pointers together and refills the pages, so a particular
// title or axis has to be chosen after it. ShowModal runs a message loop of its own until
// ModalResult is set or the window goes. The free functions at the end create a form, point it at
// one part, pick the page and run that loop.
TTeeOnShowEditor TeeOnShowEditor = nullptr;

namespace {

// A control of the form on a parent, named and placed.
template <class T>
T* Make(TChartEditForm* form, TWinControl* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new T(form);
    control->Name = name;
    control->SetBounds(left, top, width, height);
    // The parent comes last, so the control already has its name and bounds when it joins it.
    control->Parent = parent;
    return control;
}

TCheckBox* MakeCheckBox(TChartEditForm* form, TWinControl* parent, const char* name, const char* caption,
                        int left, int top)
{
    auto* box = Make<TCheckBox>(form, parent, name, left, top, 160, 17);
    box->Caption = caption;
    return box;
}

TRadioGroup* MakeRadioGroup(TChartEditForm* form, TWinControl* parent, const char* name, const char* caption,
                            std::initializer_list<const char*> items, int left, int top, int width,
                            int height)
{
    auto* group = Make<TRadioGroup>(form, parent, name, left, top, width, height);
    group->Caption = caption;
    // The position of an item becomes the index that the click handlers and the Fill methods work
    // with, so a caller's list must keep the order of their arrays.
    for (const char* item : items)
        group->Items->Add(item);
    return group;
}

// A sheet joins its page control through PageControl instead of Parent and takes no bounds, which
// is why Make is not used here.
TTabSheet* MakePage(TChartEditForm* form, TPageControl* pages, const char* name, const char* caption)
{
    auto* page = new TTabSheet(form);
    page->Name = name;
    page->Caption = caption;
    page->PageControl = pages;
    return page;
}

} // namespace

// The form is built without a chart: the handlers are attached while chart_, title_ and axis_ are
// still null, so they test their target before they write. The controls keep the empty state that
// FillAll gives them until SetChart is called.
TChartEditForm::TChartEditForm(TComponent* owner) : TForm(owner)
{
    Name = "ChartEditForm";
    SetBorderStyle(bsDialog);
    SetBounds(200, 150, 470, 360);
    Caption = "Editing Chart";

    PanelBottom = Make<TPanel>(this, this, "PanelBottom", 0, 0, 462, 36);
    PanelBottom->Align = alBottom;
    PanelBottom->BevelOuter = bvNone;
    BClose = Make<TButton>(this, PanelBottom, "BClose", 372, 6, 80, 25);
    BClose->Caption = "Close";
    BClose->Anchors = TAnchors{akTop, akRight};
    // The button needs no OnClick: its result reaches Dispatch as CM_MODALRESULT, is stored in the
    // form's ModalResult and so ends the loop.
    BClose->ModalResult = mrOk;

    MainPage = new TPageControl(this);
    MainPage->Name = "MainPage";
    MainPage->Align = alClient;
    MainPage->Parent = this;
    TabSeries = MakePage(this, MainPage, "TabSeries", "Series");
    TabGeneral = MakePage(this, MainPage, "TabGeneral", "General");
    TabAxis = MakePage(this, MainPage, "TabAxis", "Axis");
    TabTitle = MakePage(this, MainPage, "TabTitle", "Titles");
    TabLegend = MakePage(this, MainPage, "TabLegend", "Legend");
    // The pages' own size, so that the controls placed on them keep their anchors' distances.
    MainPage->SetBounds(0, 0, 462, 294);

    // Series.
    PanelSeriesButtons = Make<TPanel>(this, TabSeries, "PanelSeriesButtons", 0, 0, 90, 100);
    PanelSeriesButtons->Align = alRight;
    PanelSeriesButtons->BevelOuter = bvNone;
    BAdd = Make<TSpeedButton>(this, PanelSeriesButtons, "BAdd", 8, 8, 75, 25);
    BAdd->Caption = "Add...";
    BDelete = Make<TSpeedButton>(this, PanelSeriesButtons, "BDelete", 8, 40, 75, 25);
    BDelete->Caption = "Delete";
    LBSeries = Make<TListBox>(this, TabSeries, "LBSeries", 0, 0, 200, 100);
    // The list takes the room that the right-aligned button panel leaves.
    LBSeries->Align = alClient;
    BAdd->OnClick = [this](TObject*) {
        if (!chart_)
            return;
        // A chart without an owner becomes the owner of the series itself.
        auto* series = new TLineSeries(chart_->GetOwner() ? chart_->GetOwner() : chart_);
        // This assignment runs TChartSeries::SetParentChart, which adds the series to the chart.
        // It has to come before FillSeries, which reads the chart's list; the selection comes
        // after, because refilling clears the rows.
        series->ParentChart = chart_;
        FillSeries();
        LBSeries->ItemIndex = chart_->SeriesCount() - 1;
    };
    BDelete->OnClick = [this](TObject*) {
        if (!chart_)
            return;
        const int index = LBSeries->ItemIndex;
        // Deleting the object is enough: the destructor of TChartSeries takes the series out of
        // its chart, so FillSeries then finds the shorter list.
        delete chart_->GetSeries(index);
        FillSeries();
    };

    // General.
    GBZoom = Make<TGroupBox>(this, TabGeneral, "GBZoom", 8, 8, 200, 70);
    GBZoom->Caption = "Zoom";
    CBAllowZoom = MakeCheckBox(this, GBZoom, "CBAllowZoom", "Allow zoom", 10, 20);
    CBAnimatedZoom = MakeCheckBox(this, GBZoom, "CBAnimatedZoom", "Animated zoom", 10, 42);
    CBGradient = MakeCheckBox(this, TabGeneral, "CBGradient", "Gradient", 16, 90);
    // The test of filling_ keeps FillGeneral's own setting of the box from being written back to
    // the chart as if the user had clicked.
    CBAllowZoom->OnClick = [this](TObject*) {
        if (!filling_ && chart_)
            chart_->Zoom->Allow = bool(CBAllowZoom->Checked);
    };
    CBAnimatedZoom->OnClick = [this](TObject*) {
        if (!filling_ && chart_)
            chart_->AnimatedZoom = bool(CBAnimatedZoom->Checked);
    };
    CBGradient->OnClick = [this](TObject*) {
        if (!filling_ && chart_)
            chart_->Gradient->Visible = bool(CBGradient->Checked);
    };

    // Axis.
    RGAxes =
        MakeRadioGroup(this, TabAxis, "RGAxes", "Axes", {"Left", "Right", "Top", "Bottom"}, 8, 8, 110, 120);
    CBAxisVisible = MakeCheckBox(this, TabAxis, "CBAxisVisible", "Visible", 130, 16);
    CBAutomatic = MakeCheckBox(this, TabAxis, "CBAutomatic", "Automatic", 130, 40);
    CBGridVisible = MakeCheckBox(this, TabAxis, "CBGridVisible", "Grid", 130, 64);
    LAxisTitle = Make<TLabel>(this, TabAxis, "LAxisTitle", 130, 92, 40, 17);
    LAxisTitle->Caption = "Title:";
    EAxisTitle = Make<TEdit>(this, TabAxis, "EAxisTitle", 180, 90, 180, 21);
    LAxisRange = Make<TLabel>(this, TabAxis, "LAxisRange", 130, 122, 240, 17);
    RGAxes->OnClick = [this](TObject*) {
        if (filling_ || !chart_)
            return;
        // Same order as the captions of RGAxes and as the array in FillAxis: picking "Top" gives
        // index 2 and so TopAxis. The three must be changed together.
        TChartAxis* const axes[] = {chart_->LeftAxis, chart_->RightAxis, chart_->TopAxis, chart_->BottomAxis};
        const int index = RGAxes->ItemIndex;
        // With no button picked the index is -1, and the axis being edited stays as it is.
        if (index >= 0 && index < 4) {
            axis_ = axes[index];
            FillAxis();
        }
    };
    CBAxisVisible->OnClick = [this](TObject*) {
        if (!filling_ && axis_)
            axis_->Visible = bool(CBAxisVisible->Checked);
    };
    CBAutomatic->OnClick = [this](TObject*) {
        if (!filling_ && axis_) {
            axis_->Automatic = bool(CBAutomatic->Checked);
            // Switching the automatic range can change the minimum and maximum, so the range label
            // is read again.
            FillAxis();
        }
    };
    CBGridVisible->OnClick = [this](TObject*) {
        if (!filling_ && axis_)
            axis_->Grid->Visible = bool(CBGridVisible->Checked);
    };
    EAxisTitle->OnChange = [this](TObject*) {
        if (!filling_ && axis_)
            axis_->Title->Caption = EAxisTitle->Text;
    };

    // Titles.
    RGTitles = MakeRadioGroup(this, TabTitle, "RGTitles", "Titles", {"Title", "SubTitle", "Foot", "SubFoot"},
                              8, 8, 110, 120);
    CBTitleVisible = MakeCheckBox(this, TabTitle, "CBTitleVisible", "Visible", 130, 16);
    RGTitleAlignment = MakeRadioGroup(this, TabTitle, "RGTitleAlignment", "Alignment",
                                      {"Left", "Center", "Right"}, 130, 40, 110, 88);
    LTitleText = Make<TLabel>(this, TabTitle, "LTitleText", 8, 142, 40, 17);
    LTitleText->Caption = "Text:";
    ETitleText = Make<TEdit>(this, TabTitle, "ETitleText", 56, 140, 300, 21);
    PTitleColor = Make<TPanel>(this, TabTitle, "PTitleColor", 252, 48, 60, 30);
    PTitleColor->BevelOuter = bvLowered;
    RGTitles->OnClick = [this](TObject*) {
        if (filling_ || !chart_)
            return;
        // Same order as the captions of RGTitles and as the array in FillTitle; "Foot" is index 2
        // in each of them.
        TChartTitle* const titles[] = {chart_->Title, chart_->SubTitle, chart_->Foot, chart_->SubFoot};
        const int index = RGTitles->ItemIndex;
        if (index >= 0 && index < 4) {
            title_ = titles[index];
            FillTitle();
        }
    };
    CBTitleVisible->OnClick = [this](TObject*) {
        if (!filling_ && title_)
            title_->Visible = bool(CBTitleVisible->Checked);
    };
    RGTitleAlignment->OnClick = [this](TObject*) {
        // The buttons in reading order; the alignments in their own.
        static constexpr TAlignment alignments[] = {taLeftJustify, taCenter, taRightJustify};
        const int index = RGTitleAlignment->ItemIndex;
        // Button 1 stores taCenter, for example; FillTitle makes the reverse step, so both
        // mappings have to agree.
        if (!filling_ && title_ && index >= 0 && index < 3)
            title_->Alignment = alignments[index];
    };
    // What is typed replaces the whole text of the title, so a title of two lines, shown joined by
    // a space, is stored as the edit's single line once the user changes it.
    ETitleText->OnChange = [this](TObject*) {
        if (!filling_ && title_)
            title_->Text->Text = ETitleText->Text;
    };

    // Legend.
    CBLegendVisible = MakeCheckBox(this, TabLegend, "CBLegendVisible", "Visible", 16, 16);
    RGLegendPosition = MakeRadioGroup(this, TabLegend, "RGLegendPosition", "Position",
                                      {"Left", "Right", "Top", "Bottom"}, 8, 40, 110, 120);
    GBLegendColor = Make<TGroupBox>(this, TabLegend, "GBLegendColor", 130, 40, 100, 60);
    GBLegendColor->Caption = "Colour";
    PLegendColor = Make<TPanel>(this, GBLegendColor, "PLegendColor", 12, 20, 76, 30);
    PLegendColor->BevelOuter = bvLowered;
    CBLegendVisible->OnClick = [this](TObject*) {
        if (!filling_ && chart_)
            chart_->Legend->Visible = bool(CBLegendVisible->Checked);
    };
    // The index is cast straight to TLegendAlignment, and FillLegend casts back, so the captions
    // must stand in the order of that enumeration's values.
    RGLegendPosition->OnClick = [this](TObject*) {
        const int index = RGLegendPosition->ItemIndex;
        if (!filling_ && chart_ && index >= 0 && index < 4)
            chart_->Legend->Alignment = TLegendAlignment(index);
    };

    // With chart_ still null this unchecks the boxes, clears the choices and disables both series
    // buttons.
    FillAll();
}

// DoDestroy is called here, while this class's members and overrides are still in force; in the
// base destructor they would be gone already.
TChartEditForm::~TChartEditForm()
{
    DoDestroy();
}

// Keeps the form registered with the chart it edits, so that Notification hears of the chart's
// end, and withdraws from the chart it leaves. title_ and axis_ point into the chart and must
// change with it, or they would outlive their owner.
void TChartEditForm::SetChart(TChart* const& value)
{
    if (chart_ && chart_ != value)
        chart_->RemoveFreeNotification(this);
    chart_ = value;
    if (chart_)
        chart_->FreeNotification(this);
    title_ = value ? value->Title : nullptr;
    axis_ = value ? value->LeftAxis : nullptr;
    // A chart named Chart1 gives "Editing Chart1"; an unnamed chart, or none, gives "Editing
    // Chart".
    Caption = value && !value->Name.IsEmpty() ? "Editing " + value->Name : AnsiString("Editing Chart");
    FillAll();
}

void TChartEditForm::Notification(TComponent* component, TOperation operation)
{
    // The pages then show no part, and their controls change nothing.
    if (operation == opRemove && component == chart_)
        SetChart(nullptr);
    TForm::Notification(component, operation);
}

// The chart is switched first, because SetChart resets title_ to the chart's main Title; setting
// title_ before it would lose the choice. Passing null keeps the chart and empties the title page.
void TChartEditForm::EditTitle(TChartTitle* title)
{
    if (title && title->ParentChart() != chart_)
        SetChart(title->ParentChart());
    title_ = title;
    FillTitle();
}

// Works as EditTitle does: SetChart would put axis_ back to the left axis, so the wanted axis is
// stored after it.
void TChartEditForm::EditAxis(TChartAxis* axis)
{
    if (axis && axis->ParentChart() != chart_)
        SetChart(axis->ParentChart());
    axis_ = axis;
    FillAxis();
}

void TChartEditForm::FillAll()
{
    FillSeries();
    FillGeneral();
    FillAxis();
    FillTitle();
    FillLegend();
}

// Row i stands for series i, which lets the Delete handler use ItemIndex as a series index.
// Clearing the rows drops the selection. The list box has no handler here, so filling_ is not
// needed.
void TChartEditForm::FillSeries()
{
    LBSeries->Items->Clear();
    if (chart_)
        for (int i = 0; i < chart_->SeriesCount(); ++i) {
            TChartSeries* s = chart_->Series[i];
            const AnsiString title = s->GetTitle();
            // A series without a title is listed under its component name.
            LBSeries->Items->Add(title.IsEmpty() ? s->Name : title);
        }
    BAdd->Enabled = chart_ != nullptr;
    BDelete->Enabled = chart_ != nullptr && chart_->SeriesCount() > 0;
}

// A null chart leaves the three boxes unchecked. filling_ is a plain flag, not a counter, which
// works because the Fill methods that set it do not call one another.
void TChartEditForm::FillGeneral()
{
    filling_ = true;
    CBAllowZoom->Checked = chart_ && chart_->Zoom->GetAllow();
    CBAnimatedZoom->Checked = chart_ && chart_->GetAnimatedZoom();
    CBGradient->Checked = chart_ && chart_->Gradient->GetVisible();
    filling_ = false;
}

void TChartEditForm::FillAxis()
{
    filling_ = true;
    // Stays -1 when axis_ is null or is none of the four standard axes. No button is then picked,
    // yet the other controls still work on axis_ if it is set.
    int index = -1;
    if (chart_) {
        TChartAxis* const axes[] = {chart_->LeftAxis, chart_->RightAxis, chart_->TopAxis, chart_->BottomAxis};
        for (int i = 0; i < 4; ++i)
            if (axes[i] == axis_)
                index = i;
    }
    RGAxes->ItemIndex = index;
    CBAxisVisible->Checked = axis_ && axis_->GetVisible();
    CBAutomatic->Checked = axis_ && axis_->GetAutomatic();
    CBGridVisible->Checked = axis_ && axis_->Grid->GetVisible();
    EAxisTitle->Text = axis_ ? axis_->Title->GetCaption() : AnsiString();
    // Stays empty without an axis. %g writes at most 13 characters for a double, so the text needs
    // no more than 47 of the 96 bytes; a range from 0 to 12.5 reads "Minimum: 0   Maximum: 12.5".
    char range[96] = "";
    if (axis_)
        std::snprintf(range, sizeof range, "Minimum: %g   Maximum: %g", axis_->GetMinimum(),
                      axis_->GetMaximum());
    LAxisRange->Caption = range;
    filling_ = false;
}

void TChartEditForm::FillTitle()
{
    filling_ = true;
    int index = -1;
    if (chart_) {
        TChartTitle* const titles[] = {chart_->Title, chart_->SubTitle, chart_->Foot, chart_->SubFoot};
        for (int i = 0; i < 4; ++i)
            if (titles[i] == title_)
                index = i;
    }
    RGTitles->ItemIndex = index;
    CBTitleVisible->Checked = title_ && title_->GetVisible();
    int alignment = -1;
    // Turns the alignment back into the button's position: left is 0, centre is 1 and whatever
    // remains is 2. Without a title the -1 leaves no button picked.
    if (title_)
        alignment = title_->GetAlignment() == taLeftJustify ? 0 : title_->GetAlignment() == taCenter ? 1 : 2;
    RGTitleAlignment->ItemIndex = alignment;
    // The lines one after the other: the edit holds one line.
    AnsiString text;
    // The space goes before the second and later lines, so "Sales" and "North" become "Sales
    // North" with none at either end.
    if (title_)
        for (int i = 0; i < title_->Text->GetCount(); ++i)
            text += (i ? " " : "") + title_->Text->Get(i);
    ETitleText->Text = text;
    PTitleColor->Color = title_ ? title_->GetColor() : clBtnFace;
    filling_ = false;
}

void TChartEditForm::FillLegend()
{
    filling_ = true;
    CBLegendVisible->Checked = chart_ && chart_->Legend->GetVisible();
    // The reverse of the cast in the click handler; -1 clears the choice when there is no chart.
    RGLegendPosition->ItemIndex = chart_ ? int(chart_->Legend->GetAlignment()) : -1;
    PLegendColor->Color = chart_ ? chart_->Legend->GetColor() : clBtnFace;
    filling_ = false;
}

int TChartEditForm::ShowModal()
{
    // Reset before the hook runs: a result set by the hook has to survive until the loop tests it,
    // and one left from an earlier showing must not end this one.
    ModalResult = 0;
    TModalDisable disabled(Handle);
    modal_ = true;
    // Whatever ends the loop, the hook's exception too, gives the other windows back.
    struct Restore {
        TChartEditForm* form;
        TModalDisable& disabled;
        ~Restore()
        {
            // The other windows are enabled before the form is hidden. If it vanished while they
            // were still disabled, Windows would have none of them to activate and could bring
            // another program to the front.
            disabled.Restore();
            form->modal_ = false;
            form->Hide();
        }
    } restore{this, disabled};
    Show();
    SetForegroundWindow(Handle);
    if (TeeOnShowEditor)
        TeeOnShowEditor(this);
    MSG msg;
    // Tested before a message is taken, so a hook that has closed the form ends the loop without
    // waiting. HandleAllocated comes before Handle is read, which covers a window destroyed while
    // a message was handled.
    while (ModalResult == 0 && HandleAllocated() && IsWindowVisible(Handle)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The thread is asked to end: the quit message is left for the thread's own loop.
            PostQuitMessage(int(msg.wParam));
            break;
        }
        // GetMessageW answers -1 on failure, and msg then holds nothing to dispatch.
        if (got < 0)
            break;
        // Gives the form dialog keys such as Tab and the arrows. A message handled here has
        // already been dispatched, so it must not go through DispatchMessageW a second time.
        if (!IsDialogMessageW(Handle, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Reached with 0 when the form was hidden or destroyed, the thread was asked to quit or
    // GetMessageW failed.
    if (ModalResult == 0)
        ModalResult = IDCANCEL;
    return ModalResult;
}

// In the modal case just the result is set; hiding is left to the end of ShowModal, which enables
// the other windows first.
void TChartEditForm::Close()
{
    if (modal_)
        ModalResult = IDCANCEL;
    else
        Hide();
}

void TChartEditForm::Dispatch(TMessage& message)
{
    if (message.Msg == WM_CLOSE) {
        Close();
        message.Result = 0;
        return;
    }
    // WParam carries the button's result, mrOk for BClose. Outside the modal loop the message is
    // swallowed without effect.
    if (message.Msg == CM_MODALRESULT) {
        if (modal_)
            ModalResult = int(message.WParam);
        message.Result = 0;
        return;
    }
    TForm::Dispatch(message);
}

namespace {

// The editor for the chart on the page, shown modally and freed.
template <class Prepare>
void ShowEditor(TForm* owner, Prepare prepare)
{
    // The unique_ptr frees the form on return, even when there is an owner and also when the hook
    // throws. prepare runs before ShowModal, so the window appears with its part and page already
    // chosen.
    std::unique_ptr<TChartEditForm> form(new TChartEditForm(owner));
    prepare(*form);
    form->ShowModal();
}

} // namespace

void EditChartTitle(TForm* owner, TChartTitle* title)
{
    if (!title)
        return;
    ShowEditor(owner, [title](TChartEditForm& form) {
        // Also moves the form to the chart the title belongs to, so no chart has to be passed.
        form.EditTitle(title);
        form.MainPage->ActivePage = form.TabTitle;
    });
}

void EditChartLegend(TForm* owner, TChart* chart)
{
    if (!chart)
        return;
    ShowEditor(owner, [chart](TChartEditForm& form) {
        // The legend is reached through its chart, so setting the chart is all that its page
        // needs.
        form.Chart = chart;
        form.MainPage->ActivePage = form.TabLegend;
    });
}

void EditChartAxis(TForm* owner, TChartAxis* axis)
{
    if (!axis)
        return;
    ShowEditor(owner, [axis](TChartEditForm& form) {
        form.EditAxis(axis);
        form.MainPage->ActivePage = form.TabAxis;
    });
}
