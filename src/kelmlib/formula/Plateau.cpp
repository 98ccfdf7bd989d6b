/*
 * Slides a window of points along a curve and writes out the stretches where y stays nearly level,
 * four numbers for each. The x bounds are first turned into indexes by a search that bisects
 * sorted arrays and scans others. The walk then carries its state from window to window: whether
 * an area is open, where it starts and ends, the running extremes of y and the end of the last
 * closed area. Finished areas go through AppendArea, which may first drop the one before, so
 * values already in out affect the result.
 */
#include "kelmlib/formula/Plateau.h"

#include <algorithm>
#include <cmath>

namespace {

// The running and window extremes start outside any y of interest; y values beyond them are never
// taken as extremes.
constexpr double startMaximum = -131070;
constexpr double startMinimum = 131070;
// Far enough below index 0 that the distance test lets the first window open an area: with a
// window of 10 it compares -99990 with 0.
constexpr double noClosedArea = -100000;
constexpr double replacementBand = 5;

// value within [a, b] or [b, a].
bool InClosedInterval(double value, double a, double b)
{
    return value >= std::min(a, b) && value <= std::max(a, b);
}

void Append(vArray<double>& out, double value)
{
    out[out.count] = value;
}

// Appends the area, first replacing the area last in out when the new one continues it.
void AppendArea(vArray<double>& out, const double* x, const double* y, int64_t first, int64_t last,
                double tolerance)
{
    // An area takes four values, so n is where the last one starts, even if the caller left it
    // there. Previous points into out and must not be used after Remove.
    if (out.count > 3) {
        const int32_t n = out.count - 4;
        const double* previous = out.data + n;
        // For a first y of 10 and a tolerance of 0.2 the band runs from 9 to 11.
        const double low = y[first] - replacementBand * tolerance;
        const double high = y[first] + replacementBand * tolerance;
        if (InClosedInterval(previous[1], low, high))
            out.Remove(n, 4);
        else if (InClosedInterval(previous[3], low, high) &&
                 std::fabs(x[first] - x[last]) > std::fabs(previous[0] - previous[2]))
            out.Remove(n, 4);
    }
    Append(out, x[first]);
    Append(out, y[first]);
    Append(out, x[last]);
    Append(out, y[last]);
}

} // namespace

void FindIndexesAround(const vArray<double>& x, double value, int32_t& lower, int32_t& upper)
{
    lower = upper = -1;
    const int32_t n = x.data ? x.count : 0;
    if (n <= 0)
        return;
    const double* d = x.data;
    const uint8_t order = uint8_t(x.sortOrder);
    if (order != 1 && order != 2) {
        for (int32_t k = 0; k + 1 < n; ++k) {
            if (!(d[k] <= value && value <= d[k + 1]))
                continue;
            if (value == d[k])
                lower = upper = k;
            else if (value == d[k + 1])
                lower = upper = k + 1;
            else {
                lower = k;
                upper = k + 1;
            }
            return;
        }
        return;
    }
    const bool ascending = order == 1;
    if (ascending ? (value < d[0] || value > d[n - 1]) : (value > d[0] || value < d[n - 1]))
        return;
    // The value at low does not lie after the searched one, and high is either past it or the
    // count. In 1, 3, 5 ascending, searching 3 gives 1 and 2, and searching 5 gives 2 and 3.
    int32_t low = 0, high = n;
    while (high - 1 != low && high != low) {
        const int32_t middle = low + (high - low) / 2;
        if (ascending ? value < d[middle] : value > d[middle])
            high = middle;
        else
            low = middle;
    }
    lower = low;
    upper = high;
}

void DetectHorzAreasByMethod1(GraphArray<double, double>& curve, double window, double tolerance, double step,
                              vArray<double>& out, double xFrom, double xTo)
{
    // Written as negations so that NaN is refused too.
    if (!(step >= 1) || !(window > 0))
        return;
    const int32_t xCount = curve.XValues.data ? curve.XValues.count : 0;
    const int64_t n = std::min(xCount, curve.YValues.data ? curve.YValues.count : 0);
    const double* x = curve.XValues.data;
    const double* y = curve.YValues.data;

    int64_t start = 0, end = n - 1;
    if (xFrom != 0 || xTo != 0) {
        int32_t lower = -1, upper = -1;
        FindIndexesAround(curve.XValues, xFrom, lower, upper);
        start = upper;
        if (start == -1 && xCount > 0 && xFrom < x[0])
            start = 0;
        FindIndexesAround(curve.XValues, xTo, lower, upper);
        end = lower;
        if (end == -1 && xCount > 0 && xTo > x[xCount - 1])
            end = xCount - 1;
        end = std::min(end, n - 1); // only points with a y value
    }
    if (start == -1 || start == end)
        return;

    double lastClosedEnd = noClosedArea;
    bool open = false;
    int64_t areaStart = start, areaEnd = 0;
    double runningMax = startMaximum, runningMin = startMinimum;
    int64_t i = start;
    while (i < end) {
        double windowMax = startMaximum, windowMin = startMinimum;
        bool reachedEnd = false;
        for (int64_t k = 0; double(k) < window; ++k) {
            if (i + k >= end) {
                reachedEnd = true;
                break;
            }
            const double v = y[i + k];
            windowMax = std::max(windowMax, v);
            windowMin = std::min(windowMin, v);
            runningMax = std::max(runningMax, v);
            runningMin = std::min(runningMin, v);
        }
        const double spread = windowMax - windowMin;
        // After an area that ended at index 6, a window of 3 can open the next one from index 10
        // on.
        if (spread < tolerance && !reachedEnd && lastClosedEnd + window < double(i)) {
            // The whole window lies before end here, so this is an index of the curve.
            areaEnd = int64_t(std::trunc(double(i) + window - 1));
            if (!open) {
                open = true;
                areaStart = i;
                runningMax = startMaximum;
                runningMin = startMinimum;
            }
        }
        // The running test catches a slow drift in which each window is flat but the area as a
        // whole is not. A window spread equal to the tolerance neither opens an area nor closes
        // one by itself.
        if (spread > tolerance || (open && runningMax - runningMin > tolerance)) {
            if (open) {
                lastClosedEnd = double(areaEnd);
                AppendArea(out, x, y, areaStart, areaEnd, tolerance);
                runningMax = startMaximum;
                runningMin = startMinimum;
            }
            open = false;
        }
        // Compared as a double before the conversion, so a huge step ends the loop instead of
        // overflowing the index. The fraction is lost each time: a step of 1.5 goes from 4 to 5,
        // then to 6.
        const double next = double(i) + step;
        if (next >= double(end))
            break;
        i = int64_t(next);
    }
    if (open) {
        areaEnd = end - 1;
        // An area ending at index 0 would be the first point alone.
        if (areaEnd < 1)
            return;
        AppendArea(out, x, y, areaStart, areaEnd, tolerance);
    }
}
