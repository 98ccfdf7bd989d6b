/*
 * Checks the chart series helpers on real series objects: index search and minimum or maximum over
 * value lists, filling a series from text, adding a guard point, and interpolating y at x. Forms
 * own the series built on the heap, so the tests never delete them. Each test adds points, calls a
 * helper and compares the results exactly, mostly with small numbers that doubles represent
 * without error. Several tests call a helper again after a refused or throwing call, because state
 * left from the earlier success has to survive.
 */
#include "kelmlib/components/Seriesvalues_win.h"

#include "classlib/win/ComCtrls.h"
#include "classlib/win/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Point {
    double x, y;
    std::string label;
    TColor colour;

    // Memberwise equality compares the doubles exactly, with no tolerance, so expected points need
    // values such as 1.5 that a double holds exactly.
    friend bool operator==(const Point&, const Point&) = default;
};

std::vector<Point> PointsOf(TChartSeries* series)
{
    std::vector<Point> points;
    // Reads by index in the order the series stores its points, so a comparison also checks where
    // a sorted series put each new point.
    for (int i = 0; i < series->Count(); ++i)
        points.push_back({series->GetxValue(i), series->GetyValue(i), series->GetXLabel(i).c_str(),
                          series->GetValueColor(i)});
    return points;
}

template <class Series>
Series* WithPoints(TForm& form, const std::vector<std::pair<double, double>>& points)
{
    // The form owns the series and frees it; callers keep a plain pointer that is valid as long as
    // the form lives.
    auto* series = new Series(&form);
    for (auto [x, y] : points)
        series->AddXY(x, y);
    return series;
}

TEST(FindArroundedIndexes, OnTheValueListsOfASeries)
{
    TForm form(nullptr);
    auto* up = WithPoints<TPointSeries>(form, {{1, 0}, {2, 0}, {4, 0}});
    auto* down = new TPointSeries(&form);
    // The order has to be set before the points are added: 2, 4, 1 must then be stored as 4, 2, 1.
    // The assertion below stops the test if not, since the descending cases count on those
    // indexes.
    down->XValues->Order = loDescending;
    for (double x : {2, 4, 1})
        down->AddXY(x, 0);
    ASSERT_EQ(down->GetxValue(0), 4);
    using P = std::pair<int, int>;
    // Expected holds the lower and upper index. In 1, 2, 4 the value 3 lies between indexes 1 and
    // 2. A hit on 2 gives that same pair, while a hit on the last value gives its index twice.
    // Clamping turns a miss into the nearest end for the ascending list; the descending list still
    // answers -1 for 5.
    struct Case {
        TChartValueList* list;
        double x;
        bool clamp;
        P expected;
    } cases[] = {
        {up->XValues, 3, false, {1, 2}},    {up->XValues, 2, false, {1, 2}},
        {up->XValues, 4, false, {2, 2}},    {up->XValues, 5, false, {-1, -1}},
        {up->XValues, 5, true, {2, 2}},     {up->XValues, 0.5, true, {0, 0}},
        {down->XValues, 3, false, {0, 1}},  {down->XValues, 1, false, {2, 2}},
        {down->XValues, 5, true, {-1, -1}}, {nullptr, 3, true, {-1, -1}},
    };
    for (const Case& c : cases) {
        // 7 is no expected index, so an output the call forgets to write shows up as a mismatch.
        int lower = 7, upper = 7;
        FindArroundedIndexes(c.x, c.list, lower, upper, c.clamp);
        EXPECT_EQ(P(lower, upper), c.expected) << c.x << (c.list == down->XValues ? " descending" : "");
    }
    // A y list is unordered: the first pair of neighbours that encloses x.
    auto* zigzag = WithPoints<TPointSeries>(form, {{0, 5}, {1, 1}, {2, 3}});
    int lower, upper;
    // 10 is above all three y values, and clamping does not turn this miss into an end index.
    FindArroundedIndexes(10, zigzag->YValues, lower, upper, true);
    EXPECT_EQ(P(lower, upper), P(-1, -1));
    // In 5, 1, 3 the value 2 lies between the falling pair 5, 1 too, but the expected answer is
    // the rising pair at indexes 1 and 2.
    FindArroundedIndexes(2, zigzag->YValues, lower, upper, false);
    EXPECT_EQ(P(lower, upper), P(1, 2));
}

TEST(FindMinMaxInValuesList, SeedsAreKeptAndAShortYListRaises)
{
    TForm form(nullptr);
    auto* series = WithPoints<TLineSeries>(form, {{0, 5}, {1, -2}, {2, 9}, {3, 7}, {4, 100}});
    double smallest = 6, largest = 6;
    // Both ends of the range count: indexes 1 to 3 hold -2, 9 and 7. The 100 at index 4 would
    // become the maximum if the loop ran one too far.
    FindMinMaxInValuesList(series->XValues, series->YValues, 1, 3, smallest, largest);
    EXPECT_EQ(std::pair(smallest, largest), std::pair(-2.0, 9.0));
    // A range wholly past the last point visits nothing and leaves both seeds.
    smallest = 1, largest = 2;
    FindMinMaxInValuesList(series->XValues, series->YValues, 5, 9, smallest, largest);
    EXPECT_EQ(std::pair(smallest, largest), std::pair(1.0, 2.0));

    // The x list has five values and this y list two, so a range valid for x runs off the end of
    // y. The seeds must still be 1 and 2 afterwards, although -50 and 50 were readable before the
    // failure.
    auto* shorter = WithPoints<TLineSeries>(form, {{0, -50}, {1, 50}});
    EXPECT_THROW(FindMinMaxInValuesList(series->XValues, shorter->YValues, 0, 4, smallest, largest),
                 EListError);
    EXPECT_EQ(std::pair(smallest, largest), std::pair(1.0, 2.0));
}

TEST(FillSeriesFromTextString, PointsArrowsAndOtherClasses)
{
    TForm form(nullptr);
    TPointSeries points(&form);
    // Fields are split by \r and records by \n, in the order label, colour, y, x; hence 1.5 is y
    // and 2 is x. The second record has three fields and is dropped.
    FillSeriesFromTextString("a\r255\r1.5\r2\nb\r1\r2", &points, false);
    EXPECT_EQ(PointsOf(&points), (std::vector<Point>{{2, 1.5, "a", TColor(255)}}));
    // The quotes around the label are taken off, and the empty field after the last \r does not
    // spoil the record.
    FillSeriesFromTextString("'c'\r16\r3\r1\r\n", &points, false); // appended, in x order
    EXPECT_EQ(PointsOf(&points), (std::vector<Point>{{1, 3, "c", TColor(16)}, {2, 1.5, "a", TColor(255)}}));
    // The last argument clears the series first, so the two earlier points are gone.
    FillSeriesFromTextString("d\r0\r7\r9", &points, true);
    EXPECT_EQ(PointsOf(&points), (std::vector<Point>{{9, 7, "d", clBlack}}));

    TArrowSeries arrows(&form);
    // An arrow record has six fields: label, colour, start y, start x, end y, end x. The
    // four-field record that would suit a point series is dropped here.
    FillSeriesFromTextString("up\r65280\r1\r2\r3\r4\npoint\r1\r2\r3", &arrows, false);
    ASSERT_EQ(arrows.Count(), 1);
    EXPECT_EQ(PointsOf(&arrows), (std::vector<Point>{{2, 1, "up", TColor(65280)}}));
    EXPECT_EQ(arrows.EndXValues->GetValue(0), 4);
    EXPECT_EQ(arrows.EndYValues->GetValue(0), 3);

    // Other classes take nothing, a class derived from the point series too; clearing still happens.
    struct TMarkedPoints : TPointSeries {
        using TPointSeries::TPointSeries;
        // A cast to TPointSeries would accept this class; its own class name is what tells it
        // apart.
        const char* ClassName() const override { return "TMarkedPoints"; }
    };
    TMarkedPoints derived(&form);
    FillSeriesFromTextString("a\r255\r1.5\r2", &derived, false);
    EXPECT_EQ(derived.Count(), 0);
    TLineSeries line(&form);
    line.AddXY(1, 1);
    FillSeriesFromTextString("a\r255\r1.5\r2", &line, true);
    EXPECT_EQ(line.Count(), 0);
    // Nothing to compare: the call just has to return when there is no series.
    FillSeriesFromTextString("a\r255\r1.5\r2", nullptr, true);
}

TEST(FillSeriesFromTextString, ATextPastTheCapacityLeavesTheSeriesAsItWas)
{
    TForm form(nullptr);
    TPointSeries points(&form);
    points.AddXY(1, 1, "kept");
    std::string text;
    for (int i = 0; i < 513; ++i)
        text += "p\r1\r" + std::to_string(i) + "\r" + std::to_string(i) + "\n";
    try {
        FillSeriesFromTextString(text.c_str(), &points, true);
        ADD_FAILURE() << "513 records were taken";
    } catch (const char* message) {
        // The exception is a plain C string, not a class derived from std::exception, so a handler
        // for the latter would miss it.
        EXPECT_STREQ(message, "SStrings capacity error");
    }
    // Clearing was asked for, yet the old point is still there, so the text has to be checked
    // before the series is touched.
    EXPECT_EQ(PointsOf(&points), (std::vector<Point>{{1, 1, "kept", TColor(points.SeriesColor)}}));
    // One record of 513 fields: the "p" and 512 more. The record before it is well formed, and the
    // count of 1 below shows that it was not added either.
    std::string wide = "p";
    for (int i = 0; i < 512; ++i)
        wide += "\r1";
    EXPECT_THROW(FillSeriesFromTextString(("a\r1\r2\r3\n" + wide).c_str(), &points, false), const char*);
    EXPECT_EQ(points.Count(), 1);
}

TEST(CorrectTeeChartLargeValuesBag, AddsTheGuardPointOnce)
{
    TForm form(nullptr);
    TChart chart(&form);
    auto* three = WithPoints<TPointSeries>(form, {{1, 10}, {2, 20}, {3, 30}});
    auto* two = WithPoints<TArrowSeries>(form, {{1, 10}, {2, 20}});
    auto* one = WithPoints<TPointSeries>(form, {{1, 10}});
    auto* line = WithPoints<TLineSeries>(form, {{1, 10}, {2, 20}, {3, 30}});
    for (TChartSeries* s : std::vector<TChartSeries*>{three, two, one, line})
        s->ParentChart = &chart;
    CorrectTeeChartLargeValuesBag(&chart);
    // The second call must recognise the guard point of the first and add no other: three points
    // become four, not five.
    CorrectTeeChartLargeValuesBag(&chart);
    ASSERT_EQ(three->Count(), 4);
    // The guard point lies 0.000001 beyond the last point in both x and y and has an empty label.
    EXPECT_EQ(three->GetxValue(3), 3 + 0.000001);
    EXPECT_EQ(three->GetyValue(3), 30 + 0.000001);
    EXPECT_EQ(three->GetXLabel(3), AnsiString());
    EXPECT_EQ(two->Count(), 3);
    EXPECT_EQ(two->GetyValue(2), 20 + 0.000001);
    // A single point gets no guard point, and neither does a series that is not of the point or
    // arrow class.
    EXPECT_EQ(one->Count(), 1);
    EXPECT_EQ(line->Count(), 3);
    CorrectTeeChartLargeValuesBag(nullptr);

    // Two equal last points whose unit in the last place is near the step: no guard point yet.
    for (const double large : {5e9, 8e9, 1e6}) {
        SCOPED_TRACE(large);
        TChart other(&form);
        auto* equal = WithPoints<TPointSeries>(form, {{1, 1}, {2, large}, {3, large}});
        equal->ParentChart = &other;
        CorrectTeeChartLargeValuesBag(&other);
        // Near 5e9 neighbouring doubles are about 0.00000095 apart, so the stored guard point
        // differs from its neighbour by slightly less than 0.000001. The repeated call still has
        // to know it as a guard point.
        CorrectTeeChartLargeValuesBag(&other);
        ASSERT_EQ(equal->Count(), 4);
        EXPECT_EQ(equal->GetyValue(3), large + 0.000001);
    }
}

TEST(SeriesGetValue, LinearBetweenNeighbours)
{
    TForm form(nullptr);
    auto* series = WithPoints<TLineSeries>(form, {{0, 0}, {10, 20}});
    SeriesGetValue linear(series, 1);
    // Between the points y is 2 * x, so 2.5 gives 5. Outside them the nearest end value holds: 12
    // gives 20 and -1 gives 0.
    const std::pair<double, double> cases[] = {{2.5, 5}, {12, 20}, {10, 20}, {0, 0}, {-1, 0}, {7.5, 15}};
    for (auto [x, y] : cases)
        EXPECT_EQ(double(linear.GetY(x)), y) << x;

    // One point gives its y at every x in both methods; an empty or absent series gives 0.
    auto* single = WithPoints<TLineSeries>(form, {{3, 42}});
    EXPECT_EQ(double(SeriesGetValue(single, 1).GetY(-100)), 42);
    EXPECT_EQ(double(SeriesGetValue(single, 0).GetY(100)), 42);
    TLineSeries empty(&form);
    EXPECT_EQ(double(SeriesGetValue(&empty, 1).GetY(1)), 0);
    EXPECT_EQ(double(SeriesGetValue(&empty, 0).GetY(1)), 0);
    EXPECT_EQ(double(SeriesGetValue(nullptr, 1).GetY(1)), 0);
}

TEST(SeriesGetValue, PolynomialThroughFourPointsAroundX)
{
    TForm form(nullptr);
    auto* four = WithPoints<TLineSeries>(form, {{0, 0}, {1, 1}, {2, 4}, {3, 9}});
    SeriesGetValue polynomial(four, 0);
    // A cubic through four points of x * x is that parabola itself, so 2.5 gives exactly 6.25.
    EXPECT_EQ(double(polynomial.GetY(2.5)), 6.25);
    EXPECT_EQ(std::pair(polynomial.First, polynomial.Last), std::pair(0, 3));

    std::vector<std::pair<double, double>> squares;
    for (int x = 0; x < 10; ++x)
        squares.push_back({x, x * x});
    SeriesGetValue ten(WithPoints<TLineSeries>(form, squares), 2);
    struct Case {
        double x, y;
        // The window of four points is centred on x where it can be: 4.5 takes 3 to 6. For 6.5 a
        // centred window would be 5 to 8, one short of the end, and 6 to 9 is expected instead.
        int first, last;
    } cases[] = {{6.5, 42.25, 6, 9}, {4.5, 20.25, 3, 6}, {1.5, 2.25, 0, 3}, {8.5, 72.25, 6, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(double(ten.GetY(c.x)), c.y) << c.x;
        EXPECT_EQ(std::pair(ten.First, ten.Last), std::pair(c.first, c.last)) << c.x;
    }
    EXPECT_EQ(double(ten.GetY(9)), 81); // the last point itself
    // Unlike the linear method, the polynomial one does not hold the end value outside the points;
    // it answers 0.
    EXPECT_EQ(double(ten.GetY(9.5)), 0);
    EXPECT_EQ(double(ten.GetY(-0.5)), 0);

    // Two points: the line between them.
    auto* two = WithPoints<TLineSeries>(form, {{0, 0}, {4, 8}});
    EXPECT_EQ(double(SeriesGetValue(two, 0).GetY(1)), 2);
}

TEST(SeriesGetValue, WindowsAndTheirBuffers)
{
    TForm form(nullptr);
    auto* series = WithPoints<TLineSeries>(form, {{0, 10}, {1, 11}, {2, 12}, {3, 13}, {4, 14}, {5, 15}});
    SeriesGetValue values(series, 0);
    int lower, upper;
    values.GetPointsArround(2.5, lower, upper);
    EXPECT_EQ(std::pair(lower, upper), std::pair(0, 3));
    values.GetPointsArround(3.5, lower, upper);
    EXPECT_EQ(std::pair(lower, upper), std::pair(2, 5));
    values.GetPointsArround(7, lower, upper);
    EXPECT_EQ(std::pair(lower, upper), std::pair(-1, -1));

    // The points are copied to the start of the buffers, so element 0 holds point 2, and First and
    // Last record the range.
    EXPECT_TRUE(values.FillArray(2, 5));
    EXPECT_EQ(std::vector<double>(values.YBuffer, values.YBuffer + 4), (std::vector<double>{12, 13, 14, 15}));
    EXPECT_EQ(std::vector<double>(values.XBuffer, values.XBuffer + 4), (std::vector<double>{2, 3, 4, 5}));
    // Five points, a negative start and a reversed range are refused with false, and the range
    // recorded before stays.
    for (auto [first, last] : {std::pair{0, 4}, {-1, 1}, {3, 2}}) {
        EXPECT_FALSE(values.FillArray(first, last)) << first << ".." << last;
        EXPECT_EQ(std::pair(values.First, values.Last), std::pair(2, 5));
    }
    // The range has an acceptable length but runs past the last index, 5, so reading raises. The
    // buffer must still start with 12, not with the 14 of point 4.
    EXPECT_THROW(values.FillArray(4, 6), EListError);
    EXPECT_EQ(std::pair(values.First, values.Last), std::pair(2, 5));
    EXPECT_EQ(values.YBuffer[0], 12);
}

TEST(SeriesGetValue, CalcStatisticOverThePointsBetween)
{
    TForm form(nullptr);
    auto* series = WithPoints<TLineSeries>(form, {{0, 3}, {1, -1}, {2, 7}, {3, 2}, {4, 9}, {5, 0}});
    SeriesGetValue values(series, 1);
    const double seedLow = 3.4028234663852886e38, seedHigh = -3.4028234663852886e38;
    struct Case {
        double x1, x2, smallest, largest;
    } cases[] = {
        {1.5, 3.5, 2, 7},          // points 2 and 3
        {-5, 100, -1, 9},          // outside on both sides: all points
        {2, 2, seedLow, seedHigh}, // from point 3 (after the hit) to point 2: nothing
        {4.5, 0.5, seedLow, seedHigh},
    };
    for (const Case& c : cases) {
        // These zeros are not seeds as in FindMinMaxInValuesList: the first case expects a minimum
        // of 2, which a kept 0 would prevent.
        double smallest = 0, largest = 0;
        values.CalcStatistic(c.x1, c.x2, smallest, largest);
        EXPECT_EQ(std::pair(smallest, largest), std::pair(c.smallest, c.largest)) << c.x1 << ".." << c.x2;
    }
    auto* single = WithPoints<TLineSeries>(form, {{3, 42}});
    double smallest = 0, largest = 0;
    // With a single point the bounds do not matter: -1 to -1 misses x = 3, yet its y is both
    // minimum and maximum.
    SeriesGetValue(single, 1).CalcStatistic(-1, -1, smallest, largest);
    EXPECT_EQ(std::pair(smallest, largest), std::pair(42.0, 42.0));
}

} // namespace
