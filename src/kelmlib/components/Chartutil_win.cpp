/*
 * Chart helpers that work straight on the chart, axis or series passed in; a null one ends the
 * call early. Zoom limits read an axis's range, let ApplyRangeLimit adjust it and write it back.
 * The cross and the rectangle share XorPen, which holds the device context in XOR mode for the
 * length of one drawing call. For the black-and-white look, the order is CHARTCOLORS::GetColors,
 * ForceBWColors, then RestColors on the same record: colours are kept by series index, line widths
 * by series name. The remaining functions translate between texts and axis settings, or search and
 * reorder a chart's series.
 */
#include "kelmlib/components/Chartutil_win.h"

#include "kelmlib/components/Seriesmath.h"

#include <windows.h>

#include <cmath>
#include <cstring>

void CheckSomethings(TChart* chart1, TChart* chart2, TChart* chart3, TChart* chart4, TChart* chart5,
                     TChart* chart6)
{
    TChart* const charts[] = {chart1, chart2, chart3, chart4, chart5, chart6};
    for (TChart* chart : charts) {
        // The first null ends the whole call, so a chart passed after a null argument is not
        // touched.
        if (!chart)
            return;
        // Summed over all series in 64 bits, so that many large series cannot overflow the total.
        int64_t values = 0;
        for (int i = 0; i < chart->SeriesCount(); ++i)
            values += chart->GetSeries(i)->XValues->GetCount();
        const vZoomAnimation animation = ZoomAnimationFor(values);
        // Without change both animation settings stay as they are; with it, a steps value of 0
        // still leaves AnimatedZoomSteps alone. The gradient below is set in either case.
        if (animation.change) {
            chart->AnimatedZoom = animation.animated;
            if (animation.steps != 0)
                chart->AnimatedZoomSteps = animation.steps;
        }
        chart->Gradient->Visible = chart->IsScreenHighColor();
    }
}

namespace {

// Applies one limit to the axis's range, setting it only when it changes.
void LimitAxis(TChartAxis* axis, double limit, vRangeLimit kind)
{
    // Read afresh on each call, so a second limit on the same axis works on the range the first
    // one left. ApplyRangeLimit changes these copies, and SetMinMax is reached only when it
    // reports a change.
    double minimum = axis->Minimum, maximum = axis->Maximum;
    if (ApplyRangeLimit(minimum, maximum, limit, kind))
        axis->SetMinMax(minimum, maximum);
}

} // namespace

void LimitChartZoom(TChart* chart, double smallestLeft, double smallestRight, double largestLeft,
                    double largestRight, double largestBottom)
{
    if (!chart)
        return;
    // The smallest ranges come before the largest, so the largest wins if the two conflict: with
    // smallest 10 and largest 5, a range of 2 first grows to 10 and is then cut to 5.
    LimitAxis(chart->LeftAxis, smallestLeft, vRangeLimit::Smallest);
    LimitAxis(chart->RightAxis, smallestRight, vRangeLimit::Smallest);
    LimitAxis(chart->LeftAxis, largestLeft, vRangeLimit::Largest);
    LimitAxis(chart->RightAxis, largestRight, vRangeLimit::Largest);
    if (chart->BottomAxis->ExactDateTime)
        LimitAxis(chart->BottomAxis, largestBottom, vRangeLimit::Largest);
}

void MakeTChartTouchSnap(TChart* chart)
{
    if (!chart)
        return;
    // The values do not change; it is the SetMinMax call itself that ends the automatic scaling.
    for (TChartAxis* axis : {chart->LeftAxis, chart->RightAxis, chart->BottomAxis, chart->TopAxis})
        axis->SetMinMax(axis->Minimum, axis->Maximum);
}

namespace {

// The pen of the XOR figures on the chart's canvas while it lives: one pixel wide in the style, its
// colour the chart's back colour XOR the given one, so that over the background the figure shows in
// that colour. The class library's pen has no drawing mode, so the device context's is set to XOR
// here and put back afterwards.
class XorPen {
public:
    XorPen(TChart* chart, TColor color, TPenStyle style) : canvas_(chart->Canvas)
    {
        const COLORREF back = ColorToRGB(chart->GetBackColor());
        // XOR with the background cancels the back colour out: with a white back 0xFFFFFF and the
        // colour 0x0000FF the pen is 0xFFFF00, and 0xFFFFFF XOR 0xFFFF00 shows 0x0000FF. The mask
        // keeps the 24 colour bits.
        canvas_->Pen->Color = TColor((back ^ ColorToRGB(color)) & 0xFFFFFF);
        canvas_->Pen->Style = style;
        canvas_->Pen->Width = 1;
        // Kept so that the destructor puts the mode back on the same device context that was
        // changed here.
        dc_ = canvas_->Handle;
        if (dc_)
            previousMode_ = SetROP2(dc_, R2_XORPEN);
    }
    // A copy would put the drawing mode back a second time, possibly while the other object is
    // still drawing.
    XorPen(const XorPen&) = delete;
    XorPen& operator=(const XorPen&) = delete;
    ~XorPen()
    {
        // SetROP2 answers 0 when it fails, so 0 means that there is no earlier mode to put back.
        // The pen's colour, style and width keep the values set by the constructor.
        if (dc_ && previousMode_)
            SetROP2(dc_, previousMode_);
    }

    void Line(int x1, int y1, int x2, int y2)
    {
        canvas_->MoveTo(x1, y1);
        canvas_->LineTo(x2, y2);
    }
    TCanvas* Canvas() const { return canvas_; }

private:
    TCanvas* canvas_;
    HDC dc_ = nullptr;
    int previousMode_ = 0;
};

} // namespace

void DrawSmallCross(TChart* chart, int x, int y, TColor color, TPenStyle style)
{
    if (!chart)
        return;
    const TRect r = chart->ChartRect;
    XorPen pen(chart, color, style);
    // LineTo leaves out its end point: from r.top to r.top + 7 it draws the pixels r.top to r.top
    // + 6.
    pen.Line(x, r.top, x, r.top + 7);
    pen.Line(x, r.bottom, x, r.bottom - 7);
    pen.Line(r.left, y, r.left + 7, y);
    pen.Line(r.right, y, r.right - 7, y);
}

int DrawFocRect(TChart* chart, const TRect& rect, int count, TColor color, TPenStyle style)
{
    // Checked before the XorPen is made, so a call that draws nothing leaves the canvas's pen
    // alone too.
    if (count <= 0 || !chart)
        return 0;
    XorPen pen(chart, color, style);
    TCanvas* canvas = pen.Canvas();
    // Each pass inverts the last: an odd count leaves the outline switched, an even count leaves
    // the picture as it was. Since LineTo omits its end point, the closed path touches each corner
    // once per pass; a corner drawn twice would cancel itself.
    for (int i = 0; i < count; ++i) {
        canvas->MoveTo(rect.left, rect.top);
        canvas->LineTo(rect.right, rect.top);
        canvas->LineTo(rect.right, rect.bottom);
        canvas->LineTo(rect.left, rect.bottom);
        canvas->LineTo(rect.left, rect.top);
    }
    return count;
}

// ---- AXISCOLORREMEMBER

void AXISCOLORREMEMBER::GetColors(TChartAxis* axis)
{
    if (!axis)
        return;
    LabelsFontColor = axis->LabelsFont->Color;
    AxisColor = axis->Axis->Color;
    GridColor = axis->Grid->Color;
    MinorGridColor = axis->MinorGrid->Color;
    MinorTicksColor = axis->MinorTicks->Color;
    TicksColor = axis->Ticks->Color;
    TicksInnerColor = axis->TicksInner->Color;
    TitleFontColor = axis->Title->Font->Color;
}

// Writes all eight fields whether or not GetColors filled them; a record that was never filled
// turns the axis black, which ForceBWColors relies on.
void AXISCOLORREMEMBER::RestColors(TChartAxis* axis)
{
    if (!axis)
        return;
    axis->LabelsFont->Color = LabelsFontColor;
    axis->Axis->Color = AxisColor;
    axis->Grid->Color = GridColor;
    axis->MinorGrid->Color = MinorGridColor;
    axis->MinorTicks->Color = MinorTicksColor;
    axis->Ticks->Color = TicksColor;
    axis->TicksInner->Color = TicksInnerColor;
    axis->Title->Font->Color = TitleFontColor;
}

void AXISCOLORREMEMBER::ForceBWColors(TChartAxis* axis)
{
    if (!axis)
        return;
    // A fresh record is black throughout, so only the grid needs a value. Using a local one leaves
    // this object's own saved colours intact for a later RestColors.
    AXISCOLORREMEMBER bw;
    bw.GridColor = TColor(0xBFBFBF);
    bw.RestColors(axis);
}

// ---- CHARTCOLORS

int CHARTCOLORS::ModifsInUse() const
{
    // Bounds a count that callers set freely: -3 gives 0 and 25 gives 20, so loops over Modifs
    // stay inside the table.
    return ModifCount < 0 ? 0 : ModifCount > MaxModifs ? MaxModifs : ModifCount;
}

int CHARTCOLORS::FindModif(const AnsiString& name) const
{
    const int inUse = ModifsInUse();
    for (int i = 0; i < inUse; ++i)
        if (Modifs[i].Name == name)
            return i;
    return -1;
}

// Only the first entry with the series' name counts: if that one is disabled, a later enabled
// entry of the same name is not used. The pointer leads into Modifs, so writing through it changes
// the record itself.
CHARTCOLORS::SERIESMODIF* CHARTCOLORS::ActiveModif(TChartSeries* series)
{
    const int at = FindModif(series->Name);
    return at >= 0 && Modifs[at].Disabled == 0 ? &Modifs[at] : nullptr;
}

namespace {

// The chart's series that a colour record covers: the first CHARTCOLORS::MaxSeries.
int SeriesCovered(TChart* chart)
{
    // Saving, restoring and blackening all take their bound from here, so they agree on the series
    // and stay inside the 20-element arrays: 25 series give 20, 3 give 3.
    const int count = chart->SeriesCount();
    return count < CHARTCOLORS::MaxSeries ? count : CHARTCOLORS::MaxSeries;
}

} // namespace

void CHARTCOLORS::GetColors(TChart* chart)
{
    if (!chart)
        return;
    BevelOuter = int(chart->GetBevelOuter());
    TitleFontColor = chart->Title->Font->Color;
    TitleBrushColor = chart->Title->Brush->Color;
    TitleFrameColor = chart->Title->Frame->Color;
    FootColor = chart->Foot->Color;
    TitleColor = chart->Title->Color;
    GradientVisible = chart->Gradient->Visible;
    TitleBrushStyle = int(TBrushStyle(chart->Title->Brush->Style));
    FootBrushStyle = int(TBrushStyle(chart->Foot->Brush->Style));
    ChartColor = chart->Color;
    BottomAxis.GetColors(chart->BottomAxis);
    LeftAxis.GetColors(chart->LeftAxis);
    RightAxis.GetColors(chart->RightAxis);
    TopAxis.GetColors(chart->TopAxis);
    GetSeries(chart);
}

void CHARTCOLORS::GetSeries(TChart* chart)
{
    if (!chart)
        return;
    const int covered = SeriesCovered(chart);
    // The index is the only link between a series and its colours, so the chart's series must keep
    // their order until RestSeries. Pointer colours are stored for line series only; other series
    // leave those two entries unchanged.
    for (int i = 0; i < covered; ++i) {
        TChartSeries* series = chart->GetSeries(i);
        SeriesColor[i] = series->SeriesColor;
        if (auto* line = dynamic_cast<TLineSeries*>(series)) {
            PointerBrushColor[i] = line->Pointer->Brush->Color;
            PointerPenColor[i] = line->Pointer->Pen->Color;
        }
        MarksBackColor[i] = series->Marks->BackColor;
        MarksFontColor[i] = series->Marks->Font->Color;
    }
}

void CHARTCOLORS::RestColors(TChart* chart)
{
    if (!chart)
        return;
    // The enumerations were saved as int and are cast back here; the record should have been
    // through GetColors first, as its defaults are mostly black.
    chart->SetBevelOuter(TPanelBevel(BevelOuter));
    chart->Title->Font->Color = TitleFontColor;
    chart->Title->Brush->Color = TitleBrushColor;
    chart->Title->Brush->Style = TBrushStyle(TitleBrushStyle);
    chart->Title->Frame->Color = TitleFrameColor;
    chart->Foot->Brush->Style = TBrushStyle(FootBrushStyle);
    chart->Foot->Color = FootColor;
    chart->Title->Color = TitleColor;
    chart->Gradient->Visible = GradientVisible;
    chart->Color = ChartColor;
    BottomAxis.RestColors(chart->BottomAxis);
    LeftAxis.RestColors(chart->LeftAxis);
    RightAxis.RestColors(chart->RightAxis);
    TopAxis.RestColors(chart->TopAxis);
    RestSeries(chart);
}

void CHARTCOLORS::RestSeries(TChart* chart)
{
    if (!chart)
        return;
    const int covered = SeriesCovered(chart);
    for (int i = 0; i < covered; ++i) {
        TChartSeries* series = chart->GetSeries(i);
        series->SeriesColor = SeriesColor[i];
        if (auto* line = dynamic_cast<TLineSeries*>(series)) {
            line->Pointer->Brush->Color = PointerBrushColor[i];
            line->Pointer->Pen->Color = PointerPenColor[i];
        }
        series->Marks->BackColor = MarksBackColor[i];
        series->Marks->Font->Color = MarksFontColor[i];
        auto* custom = dynamic_cast<TCustomSeries*>(series);
        // The width comes from the last CreateSeriesBW, not from GetSeries. The override is looked
        // up by name at this moment, so one disabled or renamed since then does not get its width
        // back.
        if (SERIESMODIF* modif = custom ? ActiveModif(series) : nullptr)
            custom->LinePen->Width = modif->SavedWidth;
    }
}

// Saves no colours itself, so GetColors has to run before it if the look is to be undone.
void CHARTCOLORS::ForceBWColors(TChart* chart, bool keepTexts)
{
    if (!chart)
        return;
    chart->SetBevelOuter(bvNone);
    chart->Gradient->Visible = false;
    chart->Color = clWhite;
    if (keepTexts)
        return;
    chart->Title->Font->Color = clBlack;
    chart->Title->Brush->Color = clWhite;
    chart->Title->Frame->Color = clWhite;
    chart->Title->Brush->Style = bsClear;
    chart->Foot->Color = clBlack;
    chart->Foot->Brush->Style = bsClear;
    chart->Title->Color = clBlack;
    // Temporary records do the work, so the colours saved in BottomAxis, LeftAxis, RightAxis and
    // TopAxis survive for RestColors.
    for (TChartAxis* axis : {chart->BottomAxis, chart->LeftAxis, chart->RightAxis, chart->TopAxis})
        AXISCOLORREMEMBER().ForceBWColors(axis);
    CreateSeriesBW(chart);
}

void CHARTCOLORS::CreateSeriesBW(TChart* chart)
{
    if (!chart)
        return;
    // Only the series whose colours the record can hold change, so that RestColors undoes it all.
    const int covered = SeriesCovered(chart);
    for (int i = 0; i < covered; ++i) {
        TChartSeries* series = chart->GetSeries(i);
        series->SeriesColor = clBlack;
        series->Marks->BackColor = clWhite;
        series->Marks->Font->Color = clBlack;
        if (auto* line = dynamic_cast<TLineSeries*>(series)) {
            line->Pointer->Brush->Color = clBlack;
            line->Pointer->Pen->Color = clBlack;
        }
        auto* custom = dynamic_cast<TCustomSeries*>(series);
        if (SERIESMODIF* modif = custom ? ActiveModif(series) : nullptr) {
            // Must come before the new width is set. A second call without RestSeries in between
            // would store BWWidth here and lose the original width.
            modif->SavedWidth = custom->LinePen->Width;
            custom->LinePen->Width = modif->BWWidth;
        }
    }
}

// ---- Grids, axes and series

void SetChartAxisGridsVisibility(const AnsiString& text, TChart* chart)
{
    vAxisGridFlags grids;
    // When ReadAxisGridsText answers false, no grid is touched; otherwise all four are written, so
    // "left" alone also hides the other three.
    if (!chart || !ReadAxisGridsText(text.c_str(), grids))
        return;
    const struct {
        TChartAxis* axis;
        bool visible;
    } places[] = {{chart->LeftAxis, grids.left},
                  {chart->TopAxis, grids.top},
                  {chart->BottomAxis, grids.bottom},
                  {chart->RightAxis, grids.right}};
    for (const auto& place : places)
        if (place.axis->Grid)
            place.axis->Grid->Visible = place.visible;
}

kl GetChartAxisGridsVisibility(TChart* chart)
{
    // For a null chart the flags keep their defaults, and the answer is the text for those.
    vAxisGridFlags grids;
    if (chart) {
        grids.left = chart->LeftAxis->Grid->Visible;
        grids.top = chart->TopAxis->Grid->Visible;
        grids.bottom = chart->BottomAxis->Grid->Visible;
        grids.right = chart->RightAxis->Grid->Visible;
    }
    return AxisGridsText(grids);
}

void ChangeAxisJoining(TChartSeries* series, const AnsiString& text)
{
    if (!series)
        return;
    const char* s = text.c_str();
    auto holds = [s](const char* word) { return std::strstr(s, word) != nullptr; };
    // These are separate tests, not alternatives: "BottomTop" sets the bottom axis and then the
    // top one, which stays. With neither word of a pair the series keeps its axis.
    if (holds("Bottom"))
        series->HorizAxis = aBottomAxis;
    if (holds("Top"))
        series->HorizAxis = aTopAxis;
    if (holds("Left"))
        series->VertAxis = aLeftAxis;
    if (holds("Right"))
        series->VertAxis = aRightAxis;
    // Assigned on every call, unlike the axes: a text without "HorizDate" or "VertDate" switches
    // that date-time flag off.
    series->XValues->DateTime = holds("HorizDate");
    series->YValues->DateTime = holds("VertDate");
}

void ClearChartsYAxisesTitles(TChartSeries* series)
{
    TChart* chart = series ? series->GetParentChart() : nullptr;
    if (!chart)
        return;
    chart->RightAxis->Title->Caption = AnsiString();
    chart->LeftAxis->Title->Caption = AnsiString();
}

void BringToFrontSeries(TChartSeries* series)
{
    TChart* chart = series ? series->GetParentChart() : nullptr;
    if (!chart)
        return;
    const int last = chart->SeriesCount() - 1;
    const int at = chart->SeriesIndexOf(series);
    // Covers a series the chart does not list as well as one that is already last.
    if (at < 0 || at >= last)
        return;
    // Each SeriesDown moves the series one place: at index 1 of 5 series, last is 4 and three
    // moves are needed.
    for (int i = 0; i < last - at; ++i)
        chart->SeriesDown(series);
}

TChartSeries* FindByTitle(const AnsiString& title, TChart* chart)
{
    if (!chart)
        return nullptr;
    // Titles may repeat; the lowest index wins.
    for (int i = 0; i < chart->SeriesCount(); ++i)
        if (chart->GetSeries(i)->GetTitle() == title)
            return chart->GetSeries(i);
    return nullptr;
}

double GetScreenPercOffsetXofX2(TChartSeries* series, double x1, double x2)
{
    TChart* chart = series ? series->GetParentChart() : nullptr;
    if (!chart)
        return 0;
    TChartAxis* axis = nullptr;
    // Only the top and bottom axes have a range to measure against here; any other joining answers
    // 0.
    switch (series->GetHorizAxis()) {
    case aTopAxis:
        axis = chart->TopAxis;
        break;
    case aBottomAxis:
    case aBothHorizAxis:
        axis = chart->BottomAxis;
        break;
    default:
        return 0;
    }
    const double range = axis->Maximum - axis->Minimum;
    if (range == 0)
        return 0;
    // On an axis from 0 to 200, the values 50 and 80 are 30 apart, which gives 30 * 100 / 200 = 15
    // percent. The check above keeps the division from a zero range.
    return std::fabs(x1 - x2) * 100 / range;
}
