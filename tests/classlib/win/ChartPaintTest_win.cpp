#include "classlib/win/Chart.h"

#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// A chart filling a shown form, its window painted.
struct ShownChart {
    ShownForm form{60, 60, 480, 360};
    TChart* chart = new TChart(&form);

    ShownChart()
    {
        chart->SetBounds(0, 0, 460, 300);
        chart->Parent = &form;
    }
    void Paint()
    {
        chart->Repaint();
        PumpPending();
    }
    COLORREF Pixel(int x, int y) { return PixelOf(chart->Handle, x, y); }
    void Screenshot(const char* name)
    {
        RECT onScreen;
        GetWindowRect(chart->Handle, &onScreen);
        SaveScreenshotIn(ScreenshotFolder(), name, &onScreen);
    }
};

} // namespace

TEST(ChartPaint, BackgroundGridSeriesLegendAndTitlesArePainted)
{
    ShownChart shown;
    TChart* chart = shown.chart;
    chart->Title->Text->Add("Measured values");
    chart->Foot->Text->Add("foot");
    chart->LeftAxis->Title->Caption = "Height";
    chart->BottomAxis->Title->Caption = "Time";
    chart->LeftAxis->SetMinMax(0, 10);
    chart->BottomAxis->SetMinMax(0, 10);
    chart->LeftAxis->Grid->Style = psSolid;
    chart->LeftAxis->Grid->Color = clRed;
    chart->BottomAxis->Grid->Visible = false;
    auto* line = new TLineSeries(&shown.form);
    line->Title = "Line";
    line->SeriesColor = clBlue;
    line->ParentChart = chart;
    line->AddXY(0, 3);
    line->AddXY(10, 3);
    auto* points = new TPointSeries(&shown.form);
    points->SeriesColor = clGreen;
    points->Pointer->Pen->Visible = false;
    points->ParentChart = chart;
    points->AddXY(5, 7, "seven");
    points->Marks->Visible = true;
    auto* arrows = new TArrowSeries(&shown.form);
    arrows->ParentChart = chart;
    arrows->AddArrow(1, 9, 4, 9, "", clFuchsia);

    chart->Gradient->Visible = false;
    chart->Color = clSilver;
    shown.Paint();
    const TRect r = chart->ChartRect;
    ASSERT_GT(r.Height(), 200);
    ASSERT_LT(r.Height(), 400);
    const int midX = (r.left + r.right) / 2;
    // Inside the bevel, beside the plotting area: the chart's colour.
    EXPECT_EQ(shown.Pixel(3, r.top + 5), COLORREF(clSilver));
    // A grid line of the left axis at a label (0, 2, 4 ... for this height), away from the series.
    const int gridY = chart->LeftAxis->CalcPosValue(4);
    EXPECT_EQ(shown.Pixel(midX + 30, gridY), COLORREF(clRed));
    EXPECT_EQ(shown.Pixel(midX + 30, gridY + 2), COLORREF(clSilver));
    // The line series' line, the point series' pointer and the arrow's shaft.
    EXPECT_EQ(shown.Pixel(midX + 30, chart->LeftAxis->CalcPosValue(3)), COLORREF(clBlue));
    // (Beside the point's centre, where the line to its mark runs.)
    EXPECT_EQ(shown.Pixel(chart->BottomAxis->CalcPosValue(5) + 2, chart->LeftAxis->CalcPosValue(7) + 2),
              COLORREF(clGreen));
    EXPECT_EQ(shown.Pixel(chart->BottomAxis->CalcPosValue(2), chart->LeftAxis->CalcPosValue(9)),
              COLORREF(clFuchsia));
    // The axis lines along the plotting area's left and bottom edges.
    EXPECT_EQ(shown.Pixel(r.left, chart->LeftAxis->CalcPosValue(5)), COLORREF(clBlack));
    EXPECT_EQ(shown.Pixel(midX + 30, r.bottom), COLORREF(clBlack));
    // The frame around the plotting area, the legend to its right.
    EXPECT_EQ(shown.Pixel(r.right, r.top + 20), COLORREF(clBlack));
    const int legendX = r.right + 8;
    EXPECT_LT(legendX, chart->ClientWidth);
    shown.Screenshot("Chart-plain");

    // The gradient replaces the colour, from its start at the top to its end at the bottom.
    chart->Gradient->StartColor = clWhite;
    chart->Gradient->EndColor = clYellow;
    chart->Gradient->Visible = true;
    shown.Paint();
    EXPECT_EQ(shown.Pixel(3, 1), COLORREF(clWhite));
    EXPECT_EQ(shown.Pixel(3, chart->ClientHeight - 2), COLORREF(clYellow));
    const COLORREF middle = shown.Pixel(3, chart->ClientHeight / 2);
    EXPECT_EQ(GetRValue(middle), 255);
    EXPECT_EQ(GetGValue(middle), 255);
    EXPECT_GT(GetBValue(middle), 60);
    EXPECT_LT(GetBValue(middle), 200);
    EXPECT_EQ(shown.Pixel(midX + 30, gridY), COLORREF(clRed));
    shown.Screenshot("Chart-gradient");
}

TEST(ChartPaint, TheCanvasDrawsOnTheWindowOutsidePaintingAndXorTwiceGivesThePixelsBack)
{
    ShownChart shown;
    TChart* chart = shown.chart;
    auto* line = new TLineSeries(&shown.form);
    line->ParentChart = chart;
    line->AddXY(0, 0);
    line->AddXY(10, 10);
    shown.Paint();
    const TRect r = chart->ChartRect;
    const auto column = [&] {
        std::vector<COLORREF> pixels;
        for (int y = r.top; y <= r.bottom; ++y)
            pixels.push_back(shown.Pixel(r.left + 40, y));
        return pixels;
    };
    const std::vector<COLORREF> before = column();
    const auto cross = [&] {
        TCanvas* canvas = chart->Canvas;
        ASSERT_NE(HDC(canvas->Handle), nullptr);
        SetROP2(canvas->Handle, R2_XORPEN);
        canvas->Pen->Color = TColor(ColorToRGB(chart->GetBackColor()) ^ 0x00FF00);
        canvas->MoveTo(r.left + 40, r.top);
        canvas->LineTo(r.left + 40, r.bottom);
        GdiFlush();
    };
    cross();
    const std::vector<COLORREF> crossed = column();
    EXPECT_NE(crossed, before);
    cross();
    EXPECT_EQ(column(), before);
    // A paint takes the device context back; the canvas takes a new one when asked again.
    shown.Paint();
    EXPECT_EQ(column(), before);
    cross();
    EXPECT_EQ(column(), crossed);
    cross();

    // Without a window the canvas has no device context and drawing does nothing.
    TChart alone(nullptr);
    EXPECT_EQ(HDC(alone.Canvas->Handle), nullptr);
    alone.Canvas->MoveTo(0, 0);
    alone.Canvas->LineTo(10, 10);
    EXPECT_FALSE(alone.HandleAllocated());
}

TEST(ChartPaint, RangesThatAreNoNumbersOrLoseTheirStepsStillPaint)
{
    ShownChart shown;
    TChart* chart = shown.chart;
    auto* line = new TLineSeries(&shown.form);
    line->ParentChart = chart;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    line->AddXY(1, nan);
    line->AddXY(2, 5);
    line->AddXY(nan, 6);
    chart->LeftAxis->Title->Caption = "Turned";
    chart->LeftAxis->Title->Angle = std::numeric_limits<int>::max();
    struct Range {
        double minimum, maximum;
    };
    // Steps lost against the values, ranges of no width, beyond every number, or no number at all.
    const Range ranges[] = {{1e16, 1e16 + 4}, {5, 5}, {0, inf}, {-1e308, 1e308}, {nan, 1}, {10, 0}};
    for (const Range& r : ranges) {
        chart->LeftAxis->SetMinMax(r.minimum, r.maximum);
        chart->BottomAxis->SetMinMax(r.minimum, r.maximum);
        shown.Paint();
        const TRect area = chart->ChartRect;
        EXPECT_GT(area.Width(), 0);
        EXPECT_GE(chart->LeftAxis->CalcPosValue(nan), -1000000);
        EXPECT_LE(chart->BottomAxis->CalcPosValue(inf), 1000000);
    }
}
