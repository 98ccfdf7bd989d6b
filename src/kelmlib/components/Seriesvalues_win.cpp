/*
 * Connects chart series with the chart-free arithmetic of Seriesmath.h. A thin view over a chart's
 * value list lets the search templates run on it, and the functions here add the null checks and
 * the class checks. SeriesGetValue builds on them: GetY finds the positions around x, lets their
 * distance choose between polynomial, line and single point, and for the polynomial first copies
 * the window into its buffers with FillArray.
 */
#include "kelmlib/components/Seriesvalues_win.h"

#include "kelmlib/components/Seriesmath.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// A chart's value list as the templates of Seriesmath.h read it.
struct ValueListView {
    const TChartValueList* list;

    int32_t Count() const { return list->GetCount(); }
    // The cast holds only while vValueOrder keeps the same numbers as the chart's own order type.
    vValueOrder Order() const { return vValueOrder(list->GetOrder()); }
    double Value(int32_t i) const { return list->GetValue(i); }
    double First() const { return list->GetFirst(); }
    double Last() const { return list->GetLast(); }
};

bool ClassNamed(const TChartSeries* series, const char* name)
{
    return std::strcmp(series->ClassName(), name) == 0;
}

// The step between the last point and the guard point after it.
constexpr double guardStep = 0.000001;

// Whether y is the guard step above previous: exactly the sum, as the guard point was stored. Every
// build computes doubles in SSE2 (no wider intermediate), so the sum comes out alike everywhere; a
// tolerance would take two equal large values (5e9, whose unit in the last place is near the step)
// for a guard point already there.
bool IsGuardStepAbove(double y, double previous)
{
    return y == previous + guardStep;
}

} // namespace

void FillSeriesFromTextString(const AnsiString& text, TChartSeries* series, bool clearFirst)
{
    if (!series)
        return;
    auto* arrows = ClassNamed(series, "TArrowSeries") ? static_cast<TArrowSeries*>(series) : nullptr;
    const bool points = ClassNamed(series, "TPointSeries");
    // The whole text is read before the series changes, so a refused text leaves it as it was.
    std::vector<vSeriesTextItem> items;
    // A series of another class leaves items empty, so nothing is added to it, yet clearFirst
    // still empties it below.
    if (points || arrows)
        items = ReadSeriesText(std::string_view(text.c_str(), size_t(text.Length())), arrows ? 6 : 4);
    if (clearFirst)
        series->Clear();
    for (const vSeriesTextItem& item : items) {
        const AnsiString label(item.label);
        if (arrows)
            arrows->AddArrow(item.x0, item.y0, item.x1, item.y1, label, TColor(item.colour));
        else
            series->AddXY(item.x0, item.y0, label, TColor(item.colour));
    }
}

void CorrectTeeChartLargeValuesBag(TChart* chart)
{
    if (!chart)
        return;
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        TChartSeries* series = chart->GetSeries(i);
        if (!ClassNamed(series, "TPointSeries") && !ClassNamed(series, "TArrowSeries"))
            continue;
        const int last = series->XValues->GetCount() - 1;
        if (last <= 0)
            continue;
        const double lastY = series->GetyValue(last);
        // Keeps a repeated call from adding guard after guard: once (5, 10) is followed by
        // (5.000001, 10.000001), the series is passed over. A series of two points is not tested
        // and gets its guard.
        if (last >= 2 && IsGuardStepAbove(lastY, series->GetyValue(last - 1)))
            continue;
        series->AddXY(series->GetxValue(last) + guardStep, lastY + guardStep, AnsiString(), clDefault);
    }
}

void FindArroundedIndexes(double x, TChartValueList* list, int& lower, int& upper, bool clamp)
{
    int32_t low = -1, high = -1;
    if (list)
        FindArroundedIndexes(x, ValueListView{list}, low, high, clamp);
    lower = low;
    upper = high;
}

void FindMinMaxInValuesList(TChartValueList* xs, TChartValueList* ys, double from, double to,
                            double& smallest, double& largest)
{
    if (!xs || !ys)
        return;
    FindMinMaxInValues(ValueListView{xs}, ValueListView{ys}, from, to, smallest, largest);
}

// ---- SeriesGetValue

bool SeriesGetValue::FillArray(int first, int last)
{
    if (!Series || first < 0 || last < first || last - first >= BufferSize)
        return false;
    // The values are collected in locals first, so a read that raises leaves the buffers, First
    // and Last as they were. Afterwards only the first last - first + 1 entries belong to the
    // window.
    double xs[BufferSize], ys[BufferSize];
    for (int p = first; p <= last; ++p) {
        xs[p - first] = Series->GetxValue(p);
        ys[p - first] = Series->GetyValue(p);
    }
    std::memcpy(XBuffer, xs, sizeof xs);
    std::memcpy(YBuffer, ys, sizeof ys);
    First = first;
    Last = last;
    return true;
}

void SeriesGetValue::GetPointsArround(double x, int& lower, int& upper)
{
    FindArroundedIndexes(x, Series ? Series->XValues : nullptr, lower, upper, false);
    if (Series)
        ChoosePointsWindow(Series->XValues->GetCount(), lower, upper);
}

long double SeriesGetValue::GetY(double x)
{
    if (!Series)
        return 0;
    const int count = Series->XValues->GetCount();
    if (count == 1)
        return Series->GetyValue(0);
    int lower = -1, upper = -1;
    if (Mode == 1) {
        // Without this, an x past the last point of an ordered list would find no neighbours and
        // give 0.
        if (count > 0 && x > Series->GetxValue(count - 1))
            return Series->GetyValue(count - 1);
        FindArroundedIndexes(x, Series->XValues, lower, upper, false);
    } else
        GetPointsArround(x, lower, upper);
    // The distance picks the method: 2 or 3 means a window of three or four points for the
    // polynomial, 1 means two neighbours and a line, 0 means one position or none. In an ordered
    // list an x equal to an inner value still gives a pair, and the line then yields the lower
    // point's y.
    const int d = upper - lower;
    if (d >= 2) {
        if (!FillArray(lower, upper))
            return 0;
        return LagrangeValue(XBuffer, YBuffer, d + 1, x);
    }
    if (d == 1) {
        const long double x1 = Series->GetxValue(lower), y1 = Series->GetyValue(lower);
        const long double x2 = Series->GetxValue(upper), y2 = Series->GetyValue(upper);
        // Two points at one x have no slope; this avoids a division by zero.
        if (x1 == x2)
            return y1;
        // Between (2, 10) and (4, 20), x = 3 gives 10 + 10 * 1 / 2 = 15.
        return y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    }
    // Both positions are -1 when nothing was found, which also makes the distance 0.
    if (d == 0 && lower != -1)
        return Series->GetyValue(lower);
    return 0;
}

void SeriesGetValue::CalcStatistic(double x1, double x2, double& smallest, double& largest)
{
    if (!Series)
        return;
    TChartValueList* xs = Series->XValues;
    if (xs->GetCount() == 1) {
        smallest = largest = Series->GetyValue(0);
        return;
    }
    int lower1, upper1, lower2, upper2;
    FindArroundedIndexes(x1, xs, lower1, upper1, false);
    FindArroundedIndexes(x2, xs, lower2, upper2, false);
    const int from = upper1 == -1 ? 0 : upper1;
    const int to = lower2 == -1 ? xs->GetCount() - 1 : lower2;
    // The extremes start crossed, so the first y read replaces both. For x values 1, 2, 3, 4 the
    // interval 1.5 ... 3.5 reads positions 1 and 2; for 2.2 ... 2.8 from is 2 and to is 1, so the
    // loop does not run and the start values are the answer.
    double low = 3.4028234663852886e38, high = -3.4028234663852886e38;
    for (int p = from; p <= to; ++p) {
        const double y = Series->GetyValue(p);
        if (y < low)
            low = y;
        if (y > high)
            high = y;
    }
    smallest = low;
    largest = high;
}
