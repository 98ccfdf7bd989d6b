// The chart editor: a form with one page per part of a chart (series, general settings, axes,
// titles, legend) whose controls change the part at once, shown modally by the EditChart... calls.
//
// A program may adjust the editor before it runs through the hook TeeOnShowEditor, which is called
// with the form once it is shown and before the modal loop takes messages; the hook may close the
// form (Close, or ModalResult set), and the loop then ends at once.
#pragma once

#include "classlib/win/Buttons.h"
#include "classlib/win/Chart.h"
#include "classlib/win/ComCtrls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/StdCtrls.h"

class TChartEditForm : public TForm {
public:
    // The form and its pages, each of its controls owned by the form and named.
    explicit TChartEditForm(TComponent* owner);
    ~TChartEditForm() override;

    const char* ClassName() const override { return "TChartEditForm"; }

    // The chart edited; its pages show its parts (the title page its Title, the axis page its left
    // axis, until another is chosen). Null leaves the pages without a part, as does the chart's going
    // while the editor is open.
    TChart* GetChart() const { return chart_; }
    void SetChart(TChart* const& value);
    TProperty<TChartEditForm, TChart*, &TChartEditForm::GetChart, &TChartEditForm::SetChart> Chart{this};
    // The title and the axis the title and axis pages edit (the chart becomes theirs).
    void EditTitle(TChartTitle* title);
    void EditAxis(TChartAxis* axis);

    // The bottom row with the button that ends the editor (IDOK).
    TPanel* PanelBottom;
    TButton* BClose;
    TPageControl* MainPage;
    TTabSheet* TabSeries;
    TTabSheet* TabGeneral;
    TTabSheet* TabAxis;
    TTabSheet* TabTitle;
    TTabSheet* TabLegend;

    // The series page: the chart's series, and buttons that add a line series (owned by the chart's
    // owner) and delete the series picked.
    TListBox* LBSeries;
    TPanel* PanelSeriesButtons;
    TSpeedButton* BAdd;
    TSpeedButton* BDelete;

    // The general page: zoom settings.
    TGroupBox* GBZoom;
    TCheckBox* CBAllowZoom;
    TCheckBox* CBAnimatedZoom;
    TCheckBox* CBGradient;

    // The axis page: which axis, and its visibility, automatic range, grid and title.
    TRadioGroup* RGAxes;
    TCheckBox* CBAxisVisible;
    TCheckBox* CBAutomatic;
    TCheckBox* CBGridVisible;
    TLabel* LAxisTitle;
    TEdit* EAxisTitle;
    TLabel* LAxisRange;

    // The title page: which title, its visibility, alignment, text and colour.
    TRadioGroup* RGTitles;
    TCheckBox* CBTitleVisible;
    TRadioGroup* RGTitleAlignment;
    TLabel* LTitleText;
    TEdit* ETitleText;
    TPanel* PTitleColor;

    // The legend page: its visibility, place and colour.
    TCheckBox* CBLegendVisible;
    TRadioGroup* RGLegendPosition;
    TGroupBox* GBLegendColor;
    TPanel* PLegendColor;

    // The result the modal loop ends with: 0 while it runs (IDOK, IDCANCEL ...).
    int ModalResult = 0;
    // Shows the form modally: the other windows of the thread are disabled, TeeOnShowEditor (when
    // set) is called with the form, and messages are taken until ModalResult is set or the form is
    // closed or hidden; answers ModalResult (IDCANCEL for a form closed without one). The windows are
    // enabled again and the form hidden also when the hook throws, which then goes on to the caller.
    int ShowModal();
    // Ends the modal loop with IDCANCEL (a form not shown modally is hidden).
    void Close();

protected:
    // WM_CLOSE ends the modal loop instead of destroying the window; a button's CM_MODALRESULT ends
    // it with the button's result.
    void Dispatch(TMessage& message) override;
    // The chart that goes is forgotten with its parts.
    void Notification(TComponent* component, TOperation operation) override;

private:
    TChart* chart_ = nullptr;
    TChartTitle* title_ = nullptr;
    TChartAxis* axis_ = nullptr;
    bool modal_ = false;
    bool filling_ = false; // the controls are being set from the parts: their events change nothing

    void FillSeries();
    void FillGeneral();
    void FillAxis();
    void FillTitle();
    void FillLegend();
    void FillAll();
};

// Called with the editor form once it is shown, before its modal loop; null to start with.
using TTeeOnShowEditor = void (*)(TChartEditForm* form);
extern TTeeOnShowEditor TeeOnShowEditor;

// Show the editor modally on its title page (for that title), its legend page (for the chart) or
// its axis page (for that axis). owner: the form that owns the editor while it is shown (may be null).
void EditChartTitle(TForm* owner, TChartTitle* title);
void EditChartLegend(TForm* owner, TChart* chart);
void EditChartAxis(TForm* owner, TChartAxis* axis);
