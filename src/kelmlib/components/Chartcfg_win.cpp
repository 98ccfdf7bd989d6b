#include "kelmlib/components/Chartcfg_win.h"

#include "classlib/core/Classes.h"
#include "classlib/win/Compstream.h"
#include "kelmlib/components/Chartcfg.h"
#include "kelmlib/components/Controlutil_win.h"

#include <algorithm>
#include <memory>
#include <vector>

TTeeOnShowEditor _oldHShow = nullptr;

namespace {

void BoundPen(TPen* pen)
{
    pen->Width = std::clamp(int(pen->Width), 0, maxChartCfgPenWidth);
}

void BoundFont(TFont* font)
{
    font->Height = std::clamp(int(font->Height), -maxChartCfgFontHeight, maxChartCfgFontHeight);
}

void BoundTitle(TChartTitle* title)
{
    BoundFont(title->Font);
    BoundPen(title->Frame);
    TStrings* lines = title->Text;
    if (lines->GetCount() <= maxChartCfgTitleLines)
        return;
    // Lines kept are copied once, not taken one by one from the end of a long list.
    std::vector<AnsiString> kept;
    for (int i = 0; i < maxChartCfgTitleLines; ++i)
        kept.push_back(lines->Get(i));
    lines->Clear();
    for (const AnsiString& line : kept)
        lines->Add(line);
}

// The parts a configuration text gives, brought within what a chart can show.
void BoundCarriedParts(TChart* chart)
{
    for (TChartTitle* title : {chart->Title, chart->SubTitle, chart->Foot, chart->SubFoot})
        BoundTitle(title);
    BoundPen(chart->Frame);
    BoundFont(chart->Legend->Font);
    BoundPen(chart->Legend->Frame);
    BoundPen(chart->Zoom->Pen);
    for (TChartAxis* axis : {chart->BottomAxis, chart->TopAxis, chart->LeftAxis, chart->RightAxis})
        BoundFont(axis->Title->Font);
}

} // namespace

AnsiString GetChartCfg(TChart* chart)
{
    if (!chart)
        return AnsiString();
    TMemoryStream stream;
    WriteComponent(stream, chart);
    return EncodeChartCfg(stream.GetMemory(), stream.GetSize());
}

void SetChartCfg(TChart* chart, const AnsiString& text)
{
    if (!chart || text.IsEmpty())
        return;
    // The text is decoded and the stream read whole into a chart of its own before anything of the
    // given chart changes; a damaged text stops at one of these two steps.
    TMemoryStream stream;
    DecodeChartCfg(text, stream);
    const std::unique_ptr<TChart> stored(new TChart(nullptr));
    ReadComponent(stream, stored.get());
    BoundCarriedParts(stored.get());

    chart->Title->Assign(stored->Title);
    chart->SubTitle->Assign(stored->SubTitle);
    chart->Foot->Assign(stored->Foot);
    chart->SubFoot->Assign(stored->SubFoot);
    chart->Frame->Assign(stored->Frame);
    chart->Gradient->Assign(stored->Gradient);
    chart->Legend->Assign(stored->Legend);
    chart->Zoom->Assign(stored->Zoom);
    chart->BottomAxis->Title->Assign(stored->BottomAxis->Title);
    chart->TopAxis->Title->Assign(stored->TopAxis->Title);
    chart->LeftAxis->Title->Assign(stored->LeftAxis->Title);
    chart->RightAxis->Title->Assign(stored->RightAxis->Title);
}

namespace {

// Installs hOnShowEditor for the time the editor is open and puts back what TeeOnShowEditor held,
// also when the editor raises. The previous hook is remembered in a local as well as in _oldHShow,
// so that an editor opened again from inside a hook neither loses it nor makes hOnShowEditor its own
// previous hook (which would call itself without end).
class vEditorHookScope {
public:
    explicit vEditorHookScope(const char* pageName) : saved_(TeeOnShowEditor)
    {
        SetChartEditorPageName(pageName);
        if (saved_ != hOnShowEditor)
            _oldHShow = saved_;
        TeeOnShowEditor = hOnShowEditor;
    }
    vEditorHookScope(const vEditorHookScope&) = delete;
    vEditorHookScope& operator=(const vEditorHookScope&) = delete;
    ~vEditorHookScope() { TeeOnShowEditor = saved_; }

private:
    const TTeeOnShowEditor saved_;
};

// Opens the editor through open with the page chosen and hOnShowEditor installed; nothing for a
// null chart.
template <class Open>
void EditPage(TChart* chart, const char* pageName, Open open)
{
    if (!chart)
        return;
    const vEditorHookScope hook(pageName);
    open();
}

} // namespace

void EditTitles(TChart* chart)
{
    EditPage(chart, "TabTitle", [chart] { EditChartTitle(nullptr, chart->Title); });
}

void EditLegend(TChart* chart)
{
    EditPage(chart, "TabLegend", [chart] { EditChartLegend(nullptr, chart); });
}

void EditAxis(TChart* chart)
{
    EditPage(chart, "TabAxis", [chart] { EditChartAxis(nullptr, chart->LeftAxis); });
}

void hOnShowEditor(TChartEditForm* form)
{
    if (!form)
        return;
    UpdateVisibility(form);
    ResmallFonts(form);
    const AnsiString add = "BAdd";
    const AnsiString remove = "BDelete";
    DisableElements(form, &add, &remove);
    form->Repaint();
    if (_oldHShow && _oldHShow != hOnShowEditor)
        _oldHShow(form);
}
