// The arithmetic of the chart helpers that needs no chart: the search for the two stored values that
// enclose an x, the polynomial through a few points, the choice of the points around an x, the
// reading of series values from text, the zoom animation for a number of values, the text naming
// the visible axis grids and the limits of an axis range.
#pragma once

#include "kelmlib/base/kl.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The order a value list keeps, with the numbers the chart's lists use.
enum class vValueOrder : uint8_t { None = 0, Ascending = 1, Descending = 2 };

// Doubles in an array with the order they are known to keep: a value list without a chart.
struct vValueSpan {
    const double* values = nullptr;
    int32_t count = 0;
    vValueOrder order = vValueOrder::None;

    int32_t Count() const { return count; }
    vValueOrder Order() const { return order; }
    double Value(int32_t i) const { return values[i]; }
    double First() const { return values[0]; }
    double Last() const { return values[count - 1]; }
};

// The positions lower and upper of the stored values that enclose x in a list with Count(), Order()
// (a vValueOrder), Value(i), First() and Last():
// - an empty list, or an x no pair encloses, gives -1 and -1;
// - an unordered list is walked pair by pair; the first pair with value(i) <= x <= value(i + 1)
//   answers i and i + 1, or the one position that equals x;
// - an ascending list answers, for x outside First() ... Last(), -1 and -1, or with clamp the
//   nearer end twice; a descending list answers -1 and -1 for such an x, clamp or not;
// - an ordered list that covers x is halved: lower is the last position whose value is not past x
//   (not above it when ascending, not below it when descending) and upper the next one; x equal to
//   the last value gives the last position twice.
template <class List>
void FindArroundedIndexes(double x, const List& list, int32_t& lower, int32_t& upper, bool clamp)
{
    lower = upper = -1;
    const int32_t count = list.Count();
    if (count <= 0)
        return;
    const int32_t last = count - 1;
    const vValueOrder order = list.Order();
    if (order == vValueOrder::Ascending) {
        if (list.First() > x) {
            if (clamp)
                lower = upper = 0;
            return;
        }
        if (list.Last() < x) {
            if (clamp)
                lower = upper = last;
            return;
        }
    } else if (order == vValueOrder::Descending) {
        if (list.First() < x || list.Last() > x)
            return;
    } else {
        double left = list.Value(0);
        for (int32_t i = 0; i < last; ++i) {
            const double right = list.Value(i + 1);
            if (left <= x && x <= right) {
                if (x == left)
                    lower = upper = i;
                else if (x == right)
                    lower = upper = i + 1;
                else {
                    lower = i;
                    upper = i + 1;
                }
                return;
            }
            left = right;
        }
        return;
    }
    // The search keeps value(a) on x's side and b at the end or past x.
    int32_t a = 0, b = count;
    while (b - a > 1) {
        const int32_t m = a + (b - a) / 2;
        const bool pastX = order == vValueOrder::Ascending ? x < list.Value(m) : x > list.Value(m);
        if (pastX)
            b = m;
        else
            a = m;
    }
    lower = a;
    upper = b == count ? last : b;
}

// Over the positions i of the x list whose value lies within from ... to (both included), the
// smallest and the largest y(i) of the y list, starting from what smallest and largest hold. The two
// are written only when every value was read, so a y list too short to read leaves them as they
// were (the read raises what the list raises).
template <class XList, class YList>
void FindMinMaxInValues(const XList& xs, const YList& ys, double from, double to, double& smallest,
                        double& largest)
{
    double low = smallest, high = largest;
    const int32_t count = xs.Count();
    for (int32_t i = 0; i < count; ++i) {
        const double x = xs.Value(i);
        if (from <= x && x <= to) {
            const double y = ys.Value(i);
            if (y > high)
                high = y;
            if (y < low)
                low = y;
        }
    }
    smallest = low;
    largest = high;
}

// The value at x of the polynomial through the n points (xs[i], ys[i]) in the Lagrange form, in
// extended precision. Two points with the same x make no polynomial: each such pair sets the sum
// to the mean of their two y and drops the term of the first of them.
long double LagrangeValue(const double* xs, const double* ys, int32_t n, long double x);

// Widens the pair lower, upper that encloses an x among count values to the window of values the
// polynomial runs through: an exact hit or nothing found (lower equal to upper) stays; fewer than 5
// values give all of them; otherwise four values around the pair, held within the values.
void ChoosePointsWindow(int32_t count, int32_t& lower, int32_t& upper);

// One value read from a series text: a point (label, colour, y0 and x0) or an arrow from (x0, y0) to
// (x1, y1).
struct vSeriesTextItem {
    std::string label;
    int32_t colour = 0;
    double y0 = 0, x0 = 0, y1 = 0, x1 = 0;
};

// The most records a series text may hold, and the most fields a record may hold.
constexpr int32_t seriesTextMaxRecords = 512;
constexpr int32_t seriesTextMaxFields = 512;

// Reads the records of a series text with exactly fieldCount fields (4: label, colour, y, x; 6:
// label, colour, y0, x0, y1, x1) in text order; records with another number of fields are passed
// over. Records end at line feeds and fields at carriage returns; a separator at the end of a record
// or of the text adds no empty piece, empty pieces between separators count, and the quote
// characters " and ' are removed wherever they stand. Numbers are read as the C run time reads
// decimal text (0 when there is none); the colour is that number cut toward zero, kept to its low
// 32 bits (so 4294967295 is 0xFFFFFFFF). More than 512 records, or a record of more than 512 fields,
// throws "SStrings capacity error" and gives nothing: a text is taken whole or not at all.
std::vector<vSeriesTextItem> ReadSeriesText(std::string_view text, int32_t fieldCount);

// How the zoom of a chart showing valueCount values is animated.
struct vZoomAnimation {
    bool change = false;   // false: the animation stays as it is
    bool animated = false; // with change: whether the zoom is animated
    int32_t steps = 0;     // with change and animated: the steps; 0 keeps the steps as they are
};
// Above 2000 values no animation; 1501 to 2000: 2 steps; 1001 to 1500: 3; 501 to 1000: 4; 251 to
// 500: 8; 101 to 250: 16; 100 or fewer: no change.
vZoomAnimation ZoomAnimationFor(int64_t valueCount);

// Which of the four main axes draw their grid.
struct vAxisGridFlags {
    bool left = false;
    bool top = false;
    bool bottom = false;
    bool right = false;

    friend bool operator==(const vAxisGridFlags&, const vAxisGridFlags&) = default;
};
// The text naming the visible grids: "left", "top", "bottom" and "right" in this order, where a
// comma follows each of the first three places once the text is not empty ("left,top,bottom,right",
// "left,,,right", "top,,", "" for no grid).
kl AxisGridsText(const vAxisGridFlags& grids);
// Reads such a text (each word found anywhere, case-sensitive) into grids. An empty text changes
// nothing and answers false.
bool ReadAxisGridsText(const char* text, vAxisGridFlags& grids);

// Which limit of an axis range is applied.
enum class vRangeLimit : uint8_t { Smallest, Largest };
// With Smallest, a range narrower than limit, with Largest, one wider than limit becomes limit wide
// around the middle of minimum ... maximum; a range equal to the limit stays. Answers whether the
// range changed.
bool ApplyRangeLimit(double& minimum, double& maximum, double limit, vRangeLimit kind);
