/*
 * Checks the chart helpers against real TChart objects: zoom animation, axis limits, XOR drawing,
 * black-and-white colour records, texts for grids and axes, and series order. Tests that need only
 * properties build a ChartOnForm; the drawing tests build a ShownChart, because they read pixels
 * back from its window. The colour tests take a Look, a map of named values, before and after the
 * colours are forced and restored, and compare the maps. Colourful has to run before the first
 * Look, since only distinct values reveal a field that was skipped or swapped with another.
 */
#include "kelmlib/components/Chartutil_win.h"

#include "classlib/win/Forms.h"

#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A chart on a form, not shown, with series the form owns.
struct ChartOnForm {
    // Declared before chart because members are initialised in order and the chart's constructor
    // takes the form as its owner. Nothing here deletes the chart or the series; they go with the
    // form.
    TForm form{nullptr};
    TChart* chart = new TChart(&form);

    // Makes a series and puts it on the chart with points on the diagonal: Add<TLineSeries>(3)
    // gives (0,0), (1,1) and (2,2). The default of 0 leaves the series empty for tests that add
    // their own points or need none.
    template <class Series>
    Series* Add(int points = 0)
    {
        auto* series = new Series(&form);
        // Ownership by the form does not put a series on the chart; without this line SeriesCount
        // would not include it.
        series->ParentChart = chart;
        for (int i = 0; i < points; ++i)
            series->AddXY(i, i);
        return series;
    }
    // Copies the chart's series list in its current order, so a test can compare the whole order
    // with one expectation.
    std::vector<TChartSeries*> Order() const
    {
        std::vector<TChartSeries*> list;
        for (int i = 0; i < chart->SeriesCount(); ++i)
            list.push_back(chart->Series[i]);
        return list;
    }
};

TEST(CheckSomethings, ZoomAnimationByTheValuesOfAllSeries)
{
    // The total of values is split over two series: 101 becomes 33 points and 68 line values.
    // Neither series passes 100 alone, so that row holds only if the counts are added up.
    struct Case {
        int values;
        bool animated;
        int steps;
    } cases[] = {
        {100, false, 5}, // unchanged
        {101, true, 16}, {250, true, 16},  {251, true, 8},
        {2000, true, 2}, {2001, false, 5}, // off, the steps left
    };
    for (const Case& c : cases) {
        ChartOnForm f;
        f.Add<TPointSeries>(c.values / 3);
        f.Add<TLineSeries>(c.values - c.values / 3);
        f.chart->AnimatedZoom = false;
        // None of the animated rows expects 5, so finding 5 afterwards shows that the steps were
        // not written.
        f.chart->AnimatedZoomSteps = 5;
        // Animation starts on here, so the expected false proves it was switched off. The row of
        // 100 starts with it off and must stay so.
        if (c.values == 2001)
            f.chart->AnimatedZoom = true;
        // Starts at the opposite of the expected value, so a call that left the gradient alone
        // would fail.
        f.chart->Gradient->Visible = !f.chart->IsScreenHighColor();
        CheckSomethings(f.chart);
        EXPECT_EQ(bool(f.chart->AnimatedZoom), c.animated) << c.values;
        EXPECT_EQ(int(f.chart->AnimatedZoomSteps), c.steps) << c.values;
        EXPECT_EQ(bool(f.chart->Gradient->Visible), f.chart->IsScreenHighColor()) << c.values;
    }
}

TEST(CheckSomethings, TheListEndsAtTheFirstNullChart)
{
    ChartOnForm a, b, c;
    for (ChartOnForm* f : {&a, &b, &c}) {
        // 300 values lie between the 251 and 2000 of the test above; a chart that was handled ends
        // with 8 steps, one that was passed over keeps its 5.
        f->Add<TPointSeries>(300);
        f->chart->AnimatedZoomSteps = 5;
    }
    // The null ends the argument list, so the chart after it must not be reached.
    CheckSomethings(a.chart, b.chart, nullptr, c.chart);
    EXPECT_EQ(int(a.chart->AnimatedZoomSteps), 8);
    EXPECT_EQ(int(b.chart->AnimatedZoomSteps), 8);
    EXPECT_EQ(int(c.chart->AnimatedZoomSteps), 5);
    // A null in first place ends the list at once.
    CheckSomethings(nullptr, c.chart);
    EXPECT_EQ(int(c.chart->AnimatedZoomSteps), 5);
}

// A range smaller than its minimum is widened about its centre, and one larger than its maximum is
// narrowed about it. Left 10 to 12 with a smallest range of 10 has the centre 11 and becomes 6 to
// 16; with a largest range of 5 as well, the result is 8.5 to 13.5.
TEST(LimitChartZoom, RecentresAxesOutsideTheirLimits)
{
    // Ranges: left, right and bottom minimum and maximum. Limits: smallest left and right range,
    // largest left, right and bottom range.
    struct Case {
        const char* what;
        double ranges[6];
        // The bottom limit counts only with this flag set: with a limit of 50, 0 to 100 stays
        // whole without it and becomes 25 to 75 with it.
        bool exactDateTime;
        // A limit of 1e3 exceeds every range in the table and so means no limit.
        double limits[5];
        double want[6];
    } cases[] = {
        {"left widened", {10, 12, 0, 50, 0, 100}, false, {10, 1, 1e3, 1e3, 1e3}, {6, 16, 0, 50, 0, 100}},
        {"exactly 10", {10, 20, 0, 50, 0, 100}, false, {10, 50, 1e3, 1e3, 1e3}, {10, 20, 0, 50, 0, 100}},
        {"right widened", {0, 50, -1, 1, 0, 100}, false, {1, 4, 1e3, 1e3, 1e3}, {0, 50, -2, 2, 0, 100}},
        {"both narrowed", {0, 100, 0, 40, 0, 100}, false, {1, 1, 50, 20, 1e3}, {25, 75, 10, 30, 0, 100}},
        {"then narrowed", {10, 12, 0, 50, 0, 100}, false, {10, 1, 5, 1e3, 1e3}, {8.5, 13.5, 0, 50, 0, 100}},
        {"no date axis", {0, 50, 0, 50, 0, 100}, false, {1, 1, 1e3, 1e3, 50}, {0, 50, 0, 50, 0, 100}},
        {"date axis", {0, 50, 0, 50, 0, 100}, true, {1, 1, 1e3, 1e3, 50}, {0, 50, 0, 50, 25, 75}},
        {"exactly 50", {0, 50, 0, 50, 0, 50}, true, {1, 1, 1e3, 1e3, 50}, {0, 50, 0, 50, 0, 50}},
    };
    for (const Case& c : cases) {
        ChartOnForm f;
        // The order must match the table: axis i takes its minimum from element 2 * i and its
        // maximum from the one after, in both ranges and want.
        TChartAxis* const axes[] = {f.chart->LeftAxis, f.chart->RightAxis, f.chart->BottomAxis};
        for (int i = 0; i < 3; ++i)
            axes[i]->SetMinMax(c.ranges[2 * i], c.ranges[2 * i + 1]);
        f.chart->BottomAxis->ExactDateTime = c.exactDateTime;
        LimitChartZoom(f.chart, c.limits[0], c.limits[1], c.limits[2], c.limits[3], c.limits[4]);
        for (int i = 0; i < 3; ++i) {
            // Plain equality is enough because whole numbers and halves such as 8.5 are exact in
            // binary.
            EXPECT_EQ(double(axes[i]->Minimum), c.want[2 * i]) << c.what << ", axis " << i;
            EXPECT_EQ(double(axes[i]->Maximum), c.want[2 * i + 1]) << c.what << ", axis " << i;
        }
    }
    // There is no result to check; the call only has to return when the chart is null.
    LimitChartZoom(nullptr, 1, 1, 1, 1, 1);
}

TEST(MakeTChartTouchSnap, FreezesTheRangesShownNow)
{
    ChartOnForm f;
    auto* series = f.Add<TLineSeries>();
    // The two points span 2 to 8 across and -5 to 15 upwards, which are the ranges the axes must
    // keep.
    series->AddXY(2, -5);
    series->AddXY(8, 15);
    MakeTChartTouchSnap(f.chart);
    for (TChartAxis* axis : {f.chart->LeftAxis, f.chart->RightAxis, f.chart->BottomAxis, f.chart->TopAxis})
        EXPECT_FALSE(bool(axis->Automatic));
    // Automatic axes would stretch to take in this point, so the old limits below show that the
    // ranges were fixed and not just read.
    series->AddXY(100, 100);
    EXPECT_EQ(double(f.chart->BottomAxis->Minimum), 2);
    EXPECT_EQ(double(f.chart->BottomAxis->Maximum), 8);
    EXPECT_EQ(double(f.chart->LeftAxis->Minimum), -5);
    EXPECT_EQ(double(f.chart->LeftAxis->Maximum), 15);
}

// The chart's client pixels as the screen shows them now.
std::vector<COLORREF> Capture(HWND window)
{
    // A client rectangle starts at 0,0, so right and bottom are also the width and height.
    RECT r;
    GetClientRect(window, &r);
    std::vector<COLORREF> pixels;
    HDC dc = GetDC(window);
    // Pixels are stored row by row, so (x, y) is at y * width + x. DrawFocRect's test indexes the
    // vector that way.
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            pixels.push_back(GetPixel(dc, x, y));
    // A context from GetDC has to be given back, and on the same window.
    ReleaseDC(window, dc);
    return pixels;
}

// A shown chart with a line across it, painted.
struct ShownChart {
    ShownForm form{100, 100, 320, 240};
    TChart* chart = new TChart(&form);

    ShownChart()
    {
        // Comes before any use of chart->Handle, since a child control needs a parent window
        // before its own can be created.
        chart->Parent = &form;
        // The width of 300 is repeated as the row length in DrawFocRect's pixel indexes; change
        // both together.
        chart->SetBounds(0, 0, 300, 200);
        chart->Color = clWhite;
        auto* series = new TLineSeries(&form);
        series->ParentChart = chart;
        series->AddXY(0, 0);
        series->AddXY(10, 10);
        // Forces the pending paint now. A paint arriving after the first capture would wipe the
        // XOR drawing and spoil the comparison.
        UpdateWindow(chart->Handle);
        PumpPending();
    }
};

TEST(DrawSmallCross, XorTicksAtTheEdgesVanishWhenDrawnAgain)
{
    ShownChart shown;
    HWND window = shown.chart->Handle;
    const TRect r = shown.chart->ChartRect;
    // Both coordinates are off centre, so ticks placed at the middle of the chart area would miss
    // the probes.
    const int x = (r.left + r.right) / 2 + 3, y = (r.top + r.bottom) / 2 + 5;
    const std::vector<COLORREF> before = Capture(window);
    struct Probe {
        int x, y;
        COLORREF old;
    };
    // Inside each tick, and just beyond its end.
    std::vector<Probe> inside, beyond;
    // Each probe keeps the colour from before the drawing, because XOR results depend on what lies
    // underneath, and the line or the grid may run there.
    for (auto [px, py] : {std::pair{x, r.top + 3}, {x, r.bottom - 3}, {r.left + 3, y}, {r.right - 3, y}})
        inside.push_back({px, py, PixelOf(window, px, py)});
    // Together with the probes at 3 pixels, these bound the length of a tick: it must cover the
    // third pixel in from the edge and stop short of the eighth.
    for (auto [px, py] : {std::pair{x, r.top + 8}, {x, r.bottom - 8}, {r.left + 8, y}, {r.right - 8, y}})
        beyond.push_back({px, py, PixelOf(window, px, py)});

    const COLORREF given = RGB(200, 30, 60);
    DrawSmallCross(shown.chart, x, y, TColor(given), psSolid);
    // Under Wine the window's own device context shows the ticks at once (GetPixel), but a capture
    // of the screen shows them only after the drawing is flushed and the messages are pumped.
    GdiFlush();
    PumpPending();
    RECT onScreen;
    GetWindowRect(window, &onScreen);
    SaveScreenshotIn(ScreenshotFolder(), "DrawSmallCross", &onScreen);
    // XOR with the back colour makes the pen show as the given colour over that back colour. If it
    // is white, the pen is (55, 225, 195), and white XOR that pen gives (200, 30, 60) again. Over
    // other pixels the result is simply old XOR pen.
    const COLORREF pen = ColorToRGB(shown.chart->GetBackColor()) ^ given;
    for (const Probe& p : inside)
        EXPECT_EQ(PixelOf(window, p.x, p.y), p.old ^ pen) << p.x << "," << p.y;
    for (const Probe& p : beyond)
        EXPECT_EQ(PixelOf(window, p.x, p.y), p.old) << p.x << "," << p.y;

    // The same call again XORs the same pen over the same pixels and cancels the first. The whole
    // capture is compared, so stray pixels away from the probes would show too.
    DrawSmallCross(shown.chart, x, y, TColor(given), psSolid);
    EXPECT_TRUE(Capture(window) == before);
}

TEST(DrawFocRect, OutlinesCountTimesInXor)
{
    ShownChart shown;
    HWND window = shown.chart->Handle;
    const TRect box(40, 30, 120, 90);
    const std::vector<COLORREF> before = Capture(window);
    // A count of zero or less draws nothing and returns 0; the capture after the next call would
    // show it if either had drawn.
    EXPECT_EQ(DrawFocRect(shown.chart, box, 0, clRed, psSolid), 0);
    EXPECT_EQ(DrawFocRect(shown.chart, box, -2, clRed, psSolid), 0);
    // An even count cancels itself: the outline is drawn and removed, yet the result is still the
    // number of times drawn.
    EXPECT_EQ(DrawFocRect(shown.chart, box, 2, clRed, psSolid), 2);
    EXPECT_TRUE(Capture(window) == before);

    EXPECT_EQ(DrawFocRect(shown.chart, box, 1, clRed, psSolid), 1);
    const COLORREF pen = ColorToRGB(shown.chart->GetBackColor()) ^ ColorToRGB(clRed);
    // The right and bottom edges belong to the outline, as x 120 and y 90 are expected to change.
    // The two corners must be drawn an odd number of times; if both sides meeting there drew them,
    // XOR would cancel them.
    for (auto [x, y] : {std::pair{80, 30}, {120, 60}, {80, 90}, {40, 60}, {40, 30}, {120, 90}})
        EXPECT_EQ(PixelOf(window, x, y), before[size_t(y * 300 + x)] ^ pen) << x << "," << y;
    // The inside of the box is not filled.
    EXPECT_EQ(PixelOf(window, 80, 60), before[size_t(60 * 300 + 80)]);
    EXPECT_EQ(DrawFocRect(shown.chart, box, 1, clRed, psSolid), 1);
    EXPECT_TRUE(Capture(window) == before);
    EXPECT_EQ(DrawFocRect(nullptr, box, 1, clRed, psSolid), 0);
}

// Every value the colour records save or change, by name.
using Look = std::map<std::string, int64_t>;

// Reads the values under keys such as "left.grid" or "series0.color". Series keys go by position,
// so two Looks can be compared only while the chart holds the same series in the same order.
Look LookOf(TChart* chart)
{
    Look look;
    look["bevel"] = chart->GetBevelOuter();
    look["title.font"] = chart->Title->Font->Color;
    look["title.brush"] = chart->Title->Brush->Color;
    look["title.brushStyle"] = TBrushStyle(chart->Title->Brush->Style);
    look["title.frame"] = chart->Title->Frame->Color;
    look["title.color"] = chart->Title->Color;
    look["foot.color"] = chart->Foot->Color;
    look["foot.brushStyle"] = TBrushStyle(chart->Foot->Brush->Style);
    look["foot.font"] = chart->Foot->Font->Color;
    look["gradient"] = chart->Gradient->Visible;
    look["color"] = chart->Color;
    const std::pair<const char*, TChartAxis*> axes[] = {{"bottom", chart->BottomAxis},
                                                        {"left", chart->LeftAxis},
                                                        {"right", chart->RightAxis},
                                                        {"top", chart->TopAxis}};
    for (auto [name, axis] : axes) {
        const std::string a = name;
        look[a + ".labels"] = axis->LabelsFont->Color;
        look[a + ".axis"] = axis->Axis->Color;
        look[a + ".grid"] = axis->Grid->Color;
        look[a + ".minorGrid"] = axis->MinorGrid->Color;
        look[a + ".minorTicks"] = axis->MinorTicks->Color;
        look[a + ".ticks"] = axis->Ticks->Color;
        look[a + ".ticksInner"] = axis->TicksInner->Color;
        look[a + ".title"] = axis->Title->Font->Color;
    }
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        TChartSeries* series = chart->Series[i];
        const std::string s = "series" + std::to_string(i);
        look[s + ".color"] = series->SeriesColor;
        look[s + ".marksBack"] = series->Marks->BackColor;
        look[s + ".marksFont"] = series->Marks->Font->Color;
        // The pointer and the line pen exist only from TCustomSeries on; another kind of series
        // simply gets no such keys.
        if (auto* custom = dynamic_cast<TCustomSeries*>(series)) {
            look[s + ".pointerBrush"] = custom->Pointer->Brush->Color;
            look[s + ".pointerPen"] = custom->Pointer->Pen->Color;
            look[s + ".lineWidth"] = custom->LinePen->Width;
        }
    }
    return look;
}

// The names whose values differ.
std::vector<std::string> Changed(const Look& a, const Look& b)
{
    std::vector<std::string> names;
    // The map is walked in key order, so the names come out sorted and can be compared with a
    // literal list. A name missing from b makes at() throw, while a name found only in b goes
    // unnoticed.
    for (const auto& [name, value] : a)
        if (b.at(name) != value)
            names.push_back(name);
    return names;
}

// Gives every colour of the chart and its series a value of its own, none black or white.
void Colourful(TChart* chart)
{
    int n = 1;
    // n is captured by reference and rises with each call: the first colour is 0x112233, the
    // second 0x122436, and no two are alike. A record that mixed up two fields would therefore
    // restore visibly wrong values.
    auto next = [&n] { return TColor(0x102030 + 0x010203 * n++); };
    chart->SetBevelOuter(bvLowered);
    chart->Title->Font->Color = next();
    chart->Title->Brush->Color = next();
    // This style, like the bevel, the foot's style and the gradient, differs from what
    // ForceBWColors sets, so both the forcing and the restoring show.
    chart->Title->Brush->Style = bsCross;
    chart->Title->Frame->Color = next();
    chart->Title->Color = next();
    chart->Foot->Color = next();
    chart->Foot->Brush->Style = bsHorizontal;
    chart->Foot->Font->Color = next();
    chart->Gradient->Visible = true;
    chart->Color = next();
    for (TChartAxis* axis : {chart->BottomAxis, chart->LeftAxis, chart->RightAxis, chart->TopAxis}) {
        axis->LabelsFont->Color = next();
        for (TChartPen* pen :
             {axis->Axis, axis->Grid, axis->MinorGrid, axis->MinorTicks, axis->Ticks, axis->TicksInner})
            pen->Color = next();
        axis->Title->Font->Color = next();
    }
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        TChartSeries* series = chart->Series[i];
        series->SeriesColor = next();
        series->Marks->BackColor = next();
        series->Marks->Font->Color = next();
        if (auto* custom = dynamic_cast<TCustomSeries*>(series)) {
            custom->Pointer->Brush->Color = next();
            custom->Pointer->Pen->Color = next();
            // The CHARTCOLORS tests expect this 3 again in SavedWidth and on the line whose
            // override is out of use.
            custom->LinePen->Width = 3;
        }
    }
}

TEST(AXISCOLORREMEMBER, SavesForcesAndRestoresTheEightColours)
{
    ChartOnForm f;
    Colourful(f.chart);
    const Look before = LookOf(f.chart);
    AXISCOLORREMEMBER remember;
    // The colours must be saved before they are forced, or RestColors would have only the forced
    // ones to put back.
    remember.GetColors(f.chart->LeftAxis);
    remember.ForceBWColors(f.chart->LeftAxis);
    TChartAxis* axis = f.chart->LeftAxis;
    for (TColor c :
         {TColor(axis->LabelsFont->Color), TColor(axis->Axis->Color), TColor(axis->MinorGrid->Color),
          TColor(axis->MinorTicks->Color), TColor(axis->Ticks->Color), TColor(axis->TicksInner->Color),
          TColor(axis->Title->Font->Color)})
        EXPECT_EQ(c, clBlack);
    // The grid is the one colour of the eight that becomes grey instead of black.
    EXPECT_EQ(TColor(axis->Grid->Color), TColor(0xBFBFBF));
    // Seven black colours and the grey grid make eight; a larger count would mean that something
    // outside the left axis was touched.
    EXPECT_EQ(Changed(before, LookOf(f.chart)).size(), 8u);
    remember.RestColors(f.chart->LeftAxis);
    EXPECT_EQ(LookOf(f.chart), before);
}

// A chart of three series: two line series (the second with a line-width override in use, the first
// with one out of use) and a point series.
struct ColouredChart : ChartOnForm {
    CHARTCOLORS colours;
    // The base is built before these members, so the form and the chart already exist when Add
    // runs. Declaration order fixes the positions: line1 is series0, line2 series1 and points
    // series2.
    TLineSeries* line1 = Add<TLineSeries>(2);
    TLineSeries* line2 = Add<TLineSeries>(2);
    TPointSeries* points = Add<TPointSeries>(2);

    ColouredChart()
    {
        // Overrides are matched to series by Name, not by Title or position.
        line1->Name = "line1";
        line2->Name = "line2";
        // Must follow the adding of the series, since only those already on the chart get colours.
        Colourful(chart);
        // The values are the name, the width for black and white, the saved width, and a last one
        // where 1 takes the entry out of use. So line1 keeps its width of 3 and never gets 7,
        // while line2 goes from 3 to 5.
        colours.Modifs[0] = {"line1", 7, 0, 1};
        colours.Modifs[1] = {"line2", 5, 0, 0};
        colours.ModifCount = 2;
    }
};

TEST(CHARTCOLORS, BlackAndWhiteIsUndoneWhole)
{
    ColouredChart f;
    const Look before = LookOf(f.chart);
    f.colours.GetColors(f.chart);
    f.colours.ForceBWColors(f.chart, false);

    EXPECT_EQ(int(f.chart->GetBevelOuter()), int(bvNone));
    EXPECT_FALSE(bool(f.chart->Gradient->Visible));
    EXPECT_EQ(TColor(f.chart->Color), clWhite);
    EXPECT_EQ(TColor(f.chart->Title->Font->Color), clBlack);
    EXPECT_EQ(TColor(f.chart->Title->Brush->Color), clWhite);
    EXPECT_EQ(TColor(f.chart->Title->Frame->Color), clWhite);
    EXPECT_EQ(TBrushStyle(f.chart->Title->Brush->Style), bsClear);
    EXPECT_EQ(TColor(f.chart->Foot->Color), clBlack);
    EXPECT_EQ(TBrushStyle(f.chart->Foot->Brush->Style), bsClear);
    EXPECT_EQ(TColor(f.chart->Title->Color), clBlack);
    EXPECT_EQ(TColor(f.chart->TopAxis->Grid->Color), TColor(0xBFBFBF));
    EXPECT_EQ(TColor(f.chart->BottomAxis->Ticks->Color), clBlack);
    for (TChartSeries* s : f.Order()) {
        EXPECT_EQ(TColor(s->SeriesColor), clBlack);
        EXPECT_EQ(TColor(s->Marks->BackColor), clWhite);
        EXPECT_EQ(TColor(s->Marks->Font->Color), clBlack);
    }
    EXPECT_EQ(TColor(f.line1->Pointer->Pen->Color), clBlack);
    EXPECT_EQ(TColor(f.line2->Pointer->Brush->Color), clBlack);
    EXPECT_NE(TColor(f.points->Pointer->Brush->Color), clBlack); // only line series' pointers
    EXPECT_EQ(int(f.line2->LinePen->Width), 5);
    // The entry itself keeps the width the series had before the override.
    EXPECT_EQ(f.colours.Modifs[1].SavedWidth, 3);
    EXPECT_EQ(int(f.line1->LinePen->Width), 3); // its override is out of use
    // Still the initial 0, so an entry out of use is neither applied nor filled.
    EXPECT_EQ(f.colours.Modifs[0].SavedWidth, 0);
    EXPECT_EQ(TColor(f.chart->Foot->Font->Color), before.at("foot.font")); // no part of the record

    f.colours.RestColors(f.chart);
    EXPECT_EQ(Changed(before, LookOf(f.chart)), std::vector<std::string>());
}

TEST(CHARTCOLORS, KeepingTextsChangesOnlyBevelGradientAndColour)
{
    ColouredChart f;
    const Look before = LookOf(f.chart);
    // With true the title, foot, axis and series colours all stay. Nothing is restored here, so no
    // GetColors call is needed first.
    f.colours.ForceBWColors(f.chart, true);
    // The expected names must be listed alphabetically, as Changed returns them.
    EXPECT_EQ(Changed(before, LookOf(f.chart)), (std::vector<std::string>{"bevel", "color", "gradient"}));
}

TEST(CHARTCOLORS, FindModifComparesExactlyWithinTheEntriesInUse)
{
    CHARTCOLORS colours;
    colours.Modifs[0].Name = "a";
    colours.Modifs[1].Name = "B";
    // A second "B", so that the search has to settle on the lower index.
    colours.Modifs[2].Name = "B";
    colours.Modifs[3].Name = "c";
    // Entry 3 holds "c" but lies outside the count, so it must not be found.
    colours.ModifCount = 3;
    EXPECT_EQ(colours.FindModif("a"), 0);
    EXPECT_EQ(colours.FindModif("B"), 1);
    EXPECT_EQ(colours.FindModif("b"), -1);
    EXPECT_EQ(colours.FindModif("c"), -1); // past the entries in use
    colours.ModifCount = 1000;             // never past the table
    colours.Modifs[CHARTCOLORS::MaxModifs - 1].Name = "last";
    EXPECT_EQ(colours.FindModif("last"), CHARTCOLORS::MaxModifs - 1);
    // A miss has to run through all the entries it may look at, so this shows the search ending at
    // the table's last entry in spite of the count of 1000.
    EXPECT_EQ(colours.FindModif("nowhere"), -1);
}

TEST(CHARTCOLORS, SeriesPastTheTwentiethAreLeftAloneAndTheRecordIntact)
{
    ChartOnForm f;
    for (int i = 0; i < 21; ++i)
        f.Add<TLineSeries>(1)->Name = AnsiString(("s" + std::to_string(i)).c_str());
    Colourful(f.chart);
    CHARTCOLORS colours;
    // This override names the series at index 20, the first one past the arrays; the one for s0
    // shows that overrides still work for series within them.
    colours.Modifs[0] = {"s20", 9, 0, 0};
    colours.Modifs[1] = {"s0", 6, 0, 0};
    colours.ModifCount = 2;
    const Look before = LookOf(f.chart);

    colours.GetColors(f.chart);
    // Each array holds the first 20 series, and what follows each array is what it should be.
    for (int i = 0; i < CHARTCOLORS::MaxSeries; ++i) {
        // The cast needs no check because every series in this test was added as a TLineSeries.
        auto* series = static_cast<TLineSeries*>(f.chart->GetSeries(i));
        EXPECT_EQ(colours.SeriesColor[i], TColor(series->SeriesColor)) << i;
        EXPECT_EQ(colours.PointerBrushColor[i], TColor(series->Pointer->Brush->Color)) << i;
        EXPECT_EQ(colours.PointerPenColor[i], TColor(series->Pointer->Pen->Color)) << i;
        EXPECT_EQ(colours.MarksBackColor[i], TColor(series->Marks->BackColor)) << i;
        EXPECT_EQ(colours.MarksFontColor[i], TColor(series->Marks->Font->Color)) << i;
    }
    // A write at index 20 would land beyond the end of an array, so the axis records and the
    // override entries are read back for damage.
    EXPECT_EQ(colours.BottomAxis.LabelsFontColor, TColor(f.chart->BottomAxis->LabelsFont->Color));
    EXPECT_EQ(colours.TopAxis.TitleFontColor, TColor(f.chart->TopAxis->Title->Font->Color));
    EXPECT_EQ(colours.Modifs[0].Name, AnsiString("s20"));
    EXPECT_EQ(colours.Modifs[0].BWWidth, 9);
    EXPECT_EQ(colours.Modifs[1].Name, AnsiString("s0"));
    EXPECT_EQ(colours.ModifCount, 2);

    colours.ForceBWColors(f.chart, false);
    const Look forced = LookOf(f.chart);
    for (const char* field :
         {".color", ".marksBack", ".marksFont", ".pointerBrush", ".pointerPen", ".lineWidth"})
        EXPECT_EQ(forced.at(std::string("series20") + field), before.at(std::string("series20") + field))
            << field;
    // s0 lies within the record, so its override applies and the width goes from 3 to 6.
    EXPECT_EQ(forced.at("series0.lineWidth"), 6);
    EXPECT_EQ(colours.Modifs[0].SavedWidth, 0); // the 21st series' override was not applied
    EXPECT_EQ(colours.Modifs[1].SavedWidth, 3);

    colours.RestColors(f.chart);
    EXPECT_EQ(Changed(before, LookOf(f.chart)), std::vector<std::string>());
}

TEST(AxisGrids, TheTextRoundTripsThroughAChart)
{
    ChartOnForm f;
    TChartAxis* const axes[] = {f.chart->LeftAxis, f.chart->TopAxis, f.chart->BottomAxis, f.chart->RightAxis};
    // Goes through all 16 combinations, bit i standing for axes[i]: 5 is binary 0101, the left and
    // bottom grids.
    for (int bits = 0; bits < 16; ++bits) {
        for (int i = 0; i < 4; ++i)
            axes[i]->Grid->Visible = (bits >> i & 1) != 0;
        const kl text = GetChartAxisGridsVisibility(f.chart);
        // Every grid is turned to its opposite first, so the text alone has to bring all four
        // back. For bits 0 the text is empty and the grids stay as turned, all visible.
        for (int i = 0; i < 4; ++i)
            axes[i]->Grid->Visible = (bits >> i & 1) == 0;
        SetChartAxisGridsVisibility(text.ToAnsiString(), f.chart);
        for (int i = 0; i < 4; ++i) // no grid gives the empty text, which changes nothing
            EXPECT_EQ(bool(axes[i]->Grid->Visible), bits == 0 || (bits >> i & 1) != 0)
                << bits << " \"" << text.ToAnsiString().c_str() << "\" axis " << i;
    }
    for (TChartAxis* axis : axes)
        axis->Grid->Visible = false;
    EXPECT_STREQ(GetChartAxisGridsVisibility(f.chart).ToAnsiString().c_str(), "");
    f.chart->TopAxis->Grid->Visible = true;
    // The order is left, top, bottom, right. Commas before the first visible grid are dropped,
    // while each hidden one after it leaves its comma: top alone gives "top,,", left with right
    // gives "left,,,right".
    EXPECT_STREQ(GetChartAxisGridsVisibility(f.chart).ToAnsiString().c_str(), "top,,");
    // The names are looked for anywhere in the text, in any order and without commas. The top
    // grid, visible until now, goes off because it is not named.
    SetChartAxisGridsVisibility("right and left", f.chart);
    EXPECT_STREQ(GetChartAxisGridsVisibility(f.chart).ToAnsiString().c_str(), "left,,,right");
}

TEST(ChangeAxisJoining, JoinsTheNamedAxesAndSetsBothDateFlags)
{
    struct Case {
        // Names count only in this capitalisation. Where a text holds both axes of a direction,
        // top wins over bottom and right over left; a direction without a name keeps its axis.
        const char* text;
        THorizAxis horiz;
        TVertAxis vert;
        bool xDate, yDate;
    } cases[] = {
        {"LeftBottom", aBottomAxis, aLeftAxis, false, false},
        {"Top,HorizDate", aTopAxis, aRightAxis, true, false},
        {"BottomTop", aTopAxis, aRightAxis, false, false},
        {"LeftRight VertDate", aCustomHorizAxis, aRightAxis, false, true},
        {"left bottom", aCustomHorizAxis, aRightAxis, false, false},
        {"", aCustomHorizAxis, aRightAxis, false, false},
    };
    for (const Case& c : cases) {
        ChartOnForm f;
        auto* series = f.Add<TLineSeries>();
        // The custom axis is named by none of the texts, so finding it afterwards means that the
        // horizontal axis was not changed.
        series->HorizAxis = aCustomHorizAxis;
        series->VertAxis = aRightAxis;
        // Both flags start set, so each expected false shows that a text without the date word
        // clears the flag, even the empty text.
        series->XValues->DateTime = true;
        series->YValues->DateTime = true;
        ChangeAxisJoining(series, c.text);
        EXPECT_EQ(THorizAxis(series->HorizAxis), c.horiz) << c.text;
        EXPECT_EQ(TVertAxis(series->VertAxis), c.vert) << c.text;
        EXPECT_EQ(bool(series->XValues->DateTime), c.xDate) << c.text;
        EXPECT_EQ(bool(series->YValues->DateTime), c.yDate) << c.text;
    }
    ChangeAxisJoining(nullptr, "Left");
}

TEST(ChartSeriesHelpers, TitlesOrderSearchAndDistance)
{
    ChartOnForm f;
    auto* a = f.Add<TLineSeries>();
    auto* b = f.Add<TPointSeries>();
    auto* c = f.Add<TLineSeries>();
    a->Title = "a";
    b->Title = "b";
    // Shares its title with b, so FindByTitle must return the earlier of the two in the chart's
    // order.
    c->Title = "b";

    EXPECT_EQ(FindByTitle("b", f.chart), b);
    EXPECT_EQ(FindByTitle("B", f.chart), nullptr);
    EXPECT_EQ(FindByTitle("a", nullptr), nullptr);

    // In front means last in the list, as the chart draws its series in list order. The others
    // keep their order among themselves.
    BringToFrontSeries(a);
    EXPECT_EQ(f.Order(), (std::vector<TChartSeries*>{b, c, a}));
    BringToFrontSeries(a);
    EXPECT_EQ(f.Order(), (std::vector<TChartSeries*>{b, c, a}));
    BringToFrontSeries(c);
    EXPECT_EQ(f.Order(), (std::vector<TChartSeries*>{b, a, c}));
    // Never given a ParentChart, so it stands for a series without a chart in the calls below. It
    // is declared after f and so destroyed first, which keeps the form from deleting an object on
    // the stack.
    TLineSeries loose(&f.form);
    BringToFrontSeries(&loose);
    BringToFrontSeries(nullptr);

    for (TChartAxis* axis : {f.chart->LeftAxis, f.chart->RightAxis, f.chart->TopAxis, f.chart->BottomAxis})
        axis->Title->Caption = "caption";
    ClearChartsYAxisesTitles(b);
    EXPECT_EQ(AnsiString(f.chart->LeftAxis->Title->Caption), AnsiString());
    EXPECT_EQ(AnsiString(f.chart->RightAxis->Title->Caption), AnsiString());
    EXPECT_EQ(AnsiString(f.chart->TopAxis->Title->Caption), AnsiString("caption"));
    EXPECT_EQ(AnsiString(f.chart->BottomAxis->Title->Caption), AnsiString("caption"));
    ClearChartsYAxisesTitles(&loose);

    // The two spans differ, 200 and 50, so the result tells which axis was used for the
    // percentage.
    f.chart->BottomAxis->SetMinMax(0, 200);
    f.chart->TopAxis->SetMinMax(10, 60);
    // The distance is 50 of the bottom axis's 200, which is 25 percent. The values come in the
    // other order further down and still give a positive result.
    EXPECT_EQ(GetScreenPercOffsetXofX2(a, 60, 10), 25);
    a->HorizAxis = aTopAxis;
    EXPECT_EQ(GetScreenPercOffsetXofX2(a, 10, 60), 100);
    a->HorizAxis = aBothHorizAxis;
    // A series on both horizontal axes is measured on the bottom one: 25, not the 100 of the top
    // axis.
    EXPECT_EQ(GetScreenPercOffsetXofX2(a, 10, 60), 25);
    a->HorizAxis = aCustomHorizAxis;
    EXPECT_EQ(GetScreenPercOffsetXofX2(a, 10, 60), 0);
    // An empty range would mean a division by zero; the answer must be 0.
    f.chart->BottomAxis->SetMinMax(5, 5);
    a->HorizAxis = aBottomAxis;
    EXPECT_EQ(GetScreenPercOffsetXofX2(a, 10, 60), 0);
    EXPECT_EQ(GetScreenPercOffsetXofX2(&loose, 10, 60), 0);
}

} // namespace
