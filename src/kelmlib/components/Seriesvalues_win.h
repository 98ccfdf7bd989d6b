// Values into and out of chart series: a point or arrow series filled from text, a guard point after
// the last value, the two stored values that enclose an x, the smallest and largest y over an x
// interval, and the y of a series at any x by linear or four-point polynomial interpolation.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/Chart.h"

#include <cstdint>

// Fills a series from text: records separated by line feeds, fields by carriage returns, quotes
// removed (ReadSeriesText). A series of class "TPointSeries" takes each record of 4 fields (label,
// colour, y, x) as a point, one of class "TArrowSeries" each record of 6 fields (label, colour, y0,
// x0, y1, x1) as an arrow; a series of any other class (derived ones too) takes nothing. With
// clearFirst the series is emptied first. A text of more than 512 records, or with a record of more
// than 512 fields, throws "SStrings capacity error" before the series changes.
void FillSeriesFromTextString(const AnsiString& text, TChartSeries* series, bool clearFirst);

// Gives each point and arrow series of the chart with two or more points a guard point 0.000001
// right of and above its last one (empty label, clDefault), unless the last two points of a series
// of three or more already are such a pair.
void CorrectTeeChartLargeValuesBag(TChart* chart);

// The positions of the two values of the list that enclose x (see the template of Seriesmath.h);
// -1 and -1 for a null list.
void FindArroundedIndexes(double x, TChartValueList* list, int& lower, int& upper, bool clamp);

// The smallest and largest y of the points whose x lies within from ... to, starting from what
// smallest and largest hold. A y list shorter than the x list raises EListError when a point past
// its end is reached, and then leaves both as they were.
void FindMinMaxInValuesList(TChartValueList* xs, TChartValueList* ys, double from, double to,
                            double& smallest, double& largest);

// Reads y values of a series at any x. The series is not owned.
class SeriesGetValue {
public:
    // The most points FillArray holds, as many as the polynomial runs through.
    static constexpr int BufferSize = 4;

    TChartSeries* Series;
    // 1: linear between the two neighbouring points; any other value: the polynomial through up to
    // four points around x.
    uint8_t Mode;
    double XBuffer[BufferSize] = {};
    double YBuffer[BufferSize] = {};
    // The positions of the points in the buffers.
    int32_t First = 0;
    int32_t Last = -1;

    explicit SeriesGetValue(TChartSeries* series, uint8_t mode = 1) : Series(series), Mode(mode) {}

    // The y at x: the y of the only point; in linear mode the last y above the last point and the
    // line between the neighbours inside; in polynomial mode the polynomial through the window of
    // GetPointsArround; the y of an exact hit; 0 where no neighbours are found (and without points).
    long double GetY(double x);
    // The smallest and largest y of the points from the one after x1 to the one before x2 (from the
    // first, to the last, when x1 or x2 lies outside the points); the only point's y for a series of
    // one; ±3.4028234663852886e38 when the range is empty.
    void CalcStatistic(double x1, double x2, double& smallest, double& largest);
    // The positions enclosing x (no clamping), widened to the window of up to four points the
    // polynomial runs through (ChoosePointsWindow).
    void GetPointsArround(double x, int& lower, int& upper);
    // Copies the x and y of the points first ... last into the buffers and remembers the two. A window
    // that is empty, starts before 0 or is wider than the buffers is refused (false; nothing changes).
    bool FillArray(int first, int last);
};
