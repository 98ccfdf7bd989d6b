// Helpers that adjust a chart the caller owns: the zoom's animation and limits, frozen axis ranges,
// markers drawn over the chart in XOR, a black-and-white look that can be undone, which axes draw
// their grid, which axes a series is joined to and the order in which series are drawn. They keep
// no state of their own; the colour records hold what they saved until the caller restores it.
#pragma once

#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"
#include "classlib/win/Chart.h"
#include "classlib/win/Graphics.h"

#include <cstdint>

// For each chart, up to the first null or the sixth: the zoom is animated by the number of values
// its series hold (ZoomAnimationFor), and the gradient shows exactly on a screen of more than 256
// colours.
void CheckSomethings(TChart* chart1, TChart* chart2 = nullptr, TChart* chart3 = nullptr,
                     TChart* chart4 = nullptr, TChart* chart5 = nullptr, TChart* chart6 = nullptr);

// Re-centres the left and right axes whose range is below their smallest or above their largest
// range, in this order, and the bottom axis above its largest range while it has ExactDateTime.
// A range equal to a limit stays. A null chart is passed over.
void LimitChartZoom(TChart* chart, double smallestLeft, double smallestRight, double largestLeft,
                    double largestRight, double largestBottom);

// Freezes the range each main axis shows now (left, right, bottom, top): its automatic scaling ends.
void MakeTChartTouchSnap(TChart* chart);

// Four ticks 7 pixels long, in XOR over the chart's canvas, at the edges of the plotting rectangle:
// down from its top and up from its bottom at x, right from its left and left from its right at y.
// The pen's colour is the chart's back colour XOR colour, so drawing the same cross again removes it.
void DrawSmallCross(TChart* chart, int x, int y, TColor color, TPenStyle style);
// The rectangle's outline count times in XOR with the pen of DrawSmallCross; answers count, or 0
// without drawing for a count of 0 or less (or a null chart).
int DrawFocRect(TChart* chart, const TRect& rect, int count, TColor color, TPenStyle style);

// The colours of one axis.
struct AXISCOLORREMEMBER {
    TColor LabelsFontColor = clBlack;
    TColor AxisColor = clBlack;
    TColor GridColor = clBlack;
    TColor MinorGridColor = clBlack;
    TColor MinorTicksColor = clBlack;
    TColor TicksColor = clBlack;
    TColor TicksInnerColor = clBlack;
    TColor TitleFontColor = clBlack;

    void GetColors(TChartAxis* axis);
    void RestColors(TChartAxis* axis);
    // Every colour of the axis black, the grid grey (0xBFBFBF).
    void ForceBWColors(TChartAxis* axis);
};

// The colours of a chart and of its first 20 series, and the line widths some series take in black
// and white. Series past the 20th are neither saved nor changed.
struct CHARTCOLORS {
    static constexpr int MaxSeries = 20;
    static constexpr int MaxModifs = 20;

    // A series' line width in black and white: applied while Disabled is 0, to the series whose Name
    // is Name; SavedWidth keeps the width it had before.
    struct SERIESMODIF {
        AnsiString Name;
        int BWWidth = 0;
        int SavedWidth = 0;
        int Disabled = 0;
    };

    int BevelOuter = 0;
    TColor TitleFontColor = clBlack;
    TColor TitleBrushColor = clBlack;
    TColor TitleFrameColor = clBlack;
    TColor FootColor = clBlack;
    TColor TitleColor = clBlack;
    bool GradientVisible = false;
    int TitleBrushStyle = 0;
    int FootBrushStyle = 0;
    TColor ChartColor = clBlack;
    TColor SeriesColor[MaxSeries] = {};
    TColor PointerBrushColor[MaxSeries] = {};
    TColor PointerPenColor[MaxSeries] = {};
    TColor MarksBackColor[MaxSeries] = {};
    TColor MarksFontColor[MaxSeries] = {};
    AXISCOLORREMEMBER BottomAxis;
    AXISCOLORREMEMBER LeftAxis;
    AXISCOLORREMEMBER RightAxis;
    AXISCOLORREMEMBER TopAxis;
    // Filled by the caller: the first ModifCount entries are in use (at most MaxModifs count).
    SERIESMODIF Modifs[MaxModifs];
    int ModifCount = 0;

    // Saves the chart's colours, its axes' and its series' (GetSeries).
    void GetColors(TChart* chart);
    // Puts back what GetColors saved, the series' through RestSeries.
    void RestColors(TChart* chart);
    void GetSeries(TChart* chart);
    // The series' colours, and the saved line width of a series with an override in use.
    void RestSeries(TChart* chart);
    // No bevel, no gradient, a white chart; unless keepTexts, also black titles on clear boxes, black
    // and white axes and series (CreateSeriesBW).
    void ForceBWColors(TChart* chart, bool keepTexts);
    // Black series with white marks; a series with an override in use keeps its line width in the
    // override and takes the black-and-white one.
    void CreateSeriesBW(TChart* chart);
    // The index of the first of the ModifCount overrides named exactly name (case-sensitive), or -1.
    int FindModif(const AnsiString& name) const;

private:
    // The overrides a caller's ModifCount covers, within the table.
    int ModifsInUse() const;
    // The override in use (not Disabled) for the series' name, or null.
    SERIESMODIF* ActiveModif(TChartSeries* series);
};

// Shows the grid of each main axis whose word ("left", "top", "bottom", "right") the text holds,
// anywhere and case-sensitively, and hides the others'. An empty text changes nothing.
void SetChartAxisGridsVisibility(const AnsiString& text, TChart* chart);
// The text naming the visible grids, which SetChartAxisGridsVisibility reads back (AxisGridsText).
kl GetChartAxisGridsVisibility(TChart* chart);

// Joins the series to the axes the text names ("Bottom", "Top", "Left", "Right"; a later word of a
// pair wins) and makes its x and y values date-times exactly when the text holds "HorizDate" and
// "VertDate" (case-sensitive searches).
void ChangeAxisJoining(TChartSeries* series, const AnsiString& text);
// Empties the right and the left axis's title of the series' chart.
void ClearChartsYAxisesTitles(TChartSeries* series);
// Moves the series to the end of its chart's list, so that it is drawn over the others.
void BringToFrontSeries(TChartSeries* series);
// The first series of the chart whose Title is exactly the text, or null.
TChartSeries* FindByTitle(const AnsiString& title, TChart* chart);
// |x1 - x2| in percent of the range of the series' horizontal axis (the bottom one for a series
// joined to both); 0 without a chart, with a range of 0 or for a custom axis.
double GetScreenPercOffsetXofX2(TChartSeries* series, double x1, double x2);
