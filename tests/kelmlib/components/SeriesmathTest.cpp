/*
 * Checks the calculations and text formats behind a chart's series and axes. FindArroundedIndexes
 * finds the two positions around an x, ChoosePointsWindow widens such a pair to at most four
 * points, and LagrangeValue interpolates through points like these; each is tested on its own. The
 * other tests cover the smallest and largest y in an interval of x, the reading of series text,
 * zoom steps, the text form of axis grids and the limits on an axis range. Several of the
 * functions write through reference arguments, so the tests seed those with values that show
 * whether they were touched.
 */
#include "kelmlib/components/Seriesmath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

std::pair<int32_t, int32_t> Around(double x, const std::vector<double>& values, vValueOrder order, bool clamp)
{
    // No list here has 99 entries, so an output that was not written shows up as a wrong result.
    // The span passed below merely points into the vector, which has to outlive the call.
    int32_t lower = 99, upper = 99;
    FindArroundedIndexes(x, vValueSpan{values.data(), int32_t(values.size()), order}, lower, upper, clamp);
    return {lower, upper};
}

TEST(FindArroundedIndexes, Table)
{
    using P = std::pair<int32_t, int32_t>;
    const std::vector<double> up{1, 2, 4}, down{4, 2, 1}, unordered{5, 1, 3}, zigzag{1, 3, 2};
    // Both indexes are -1 when nothing is found and equal when x meets a single position. Clamping
    // applies to ascending lists alone. In unordered lists just rising pairs enclose a value: x =
    // 2 in {5, 1, 3} passes over 5..1 and gives 1, 2. In {1, 3, 2} the same x gives 0, 1, although
    // 2 itself stands at the end.
    struct Case {
        const std::vector<double>* values;
        vValueOrder order;
        double x;
        bool clamp;
        P expected;
    } cases[] = {
        {&up, vValueOrder::Ascending, 3, false, {1, 2}},
        {&up, vValueOrder::Ascending, 2, false, {1, 2}}, // an inner value opens the pair to its right
        {&up, vValueOrder::Ascending, 1, false, {0, 1}},
        {&up, vValueOrder::Ascending, 4, false, {2, 2}}, // the last value stands alone
        {&up, vValueOrder::Ascending, 5, false, {-1, -1}},
        {&up, vValueOrder::Ascending, 5, true, {2, 2}},
        {&up, vValueOrder::Ascending, 0, false, {-1, -1}},
        {&up, vValueOrder::Ascending, 0, true, {0, 0}},
        {&down, vValueOrder::Descending, 3, false, {0, 1}},
        {&down, vValueOrder::Descending, 2, false, {1, 2}},
        {&down, vValueOrder::Descending, 4, false, {0, 1}},
        {&down, vValueOrder::Descending, 1, false, {2, 2}},
        {&down, vValueOrder::Descending, 5, true, {-1, -1}}, // no clamping on a descending list
        {&down, vValueOrder::Descending, 0, true, {-1, -1}},
        {&unordered, vValueOrder::None, 10, false, {-1, -1}},
        {&unordered, vValueOrder::None, 2, true, {1, 2}},
        {&zigzag, vValueOrder::None, 2, false, {0, 1}}, // the first enclosing pair wins
        {&zigzag, vValueOrder::None, 3, false, {1, 1}}, // an exact hit on the pair's right
        {&zigzag, vValueOrder::None, 1, false, {0, 0}},
        {&zigzag, vValueOrder::None, 2.5, false, {0, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Around(c.x, *c.values, c.order, c.clamp), c.expected)
            << "x " << c.x << " order " << int(c.order) << " clamp " << c.clamp << " first "
            << c.values->front();

    const std::vector<double> none, one{7};
    EXPECT_EQ(Around(7, none, vValueOrder::Ascending, true), P(-1, -1));
    EXPECT_EQ(Around(7, one, vValueOrder::Ascending, false), P(0, 0));
    EXPECT_EQ(Around(7, one, vValueOrder::Descending, false), P(0, 0));
    // The same single value is found in an ordered list, but the search without an order works on
    // pairs and has none here.
    EXPECT_EQ(Around(7, one, vValueOrder::None, false), P(-1, -1)); // no pair to enclose it
}

// On ordered lists (with repeated values) the halving answers what upper_bound says: lower is the
// last position not past x, upper the next, the last position twice at the end.
TEST(FindArroundedIndexes, OrderedListsAgreeWithUpperBound)
{
    // The fixed seed gives the same lists in each run, so a failing round can be repeated.
    std::mt19937 random(28);
    for (int round = 0; round < 400; ++round) {
        const bool ascending = round % 2 == 0;
        // Up to 40 values drawn from the 30 numbers 0..29, which makes repeated values common.
        std::vector<double> values(size_t(1 + random() % 40));
        for (double& v : values)
            v = double(random() % 30);
        if (round < 2) // the lists of the table above first
            values = {1, 2, 4};
        if (ascending)
            std::sort(values.begin(), values.end());
        else
            std::sort(values.begin(), values.end(), std::greater<>());
        const int32_t count = int32_t(values.size());
        // Halves are exact in binary, so x meets the whole-numbered values exactly and the loop
        // gathers no rounding error.
        for (double x = -1.5; x <= 31; x += 0.5) { // every value, between them and outside
            const bool clamp = random() % 2 == 0;
            std::pair<int32_t, int32_t> expected{-1, -1};
            const double low = std::min(values.front(), values.back());
            const double high = std::max(values.front(), values.back());
            if (x >= low && x <= high) {
                // Gives the first position beyond x in the list's direction; std::greater makes
                // that hold for falling lists. In {1, 2, 2, 4} with x = 2 it is position 3, so the
                // expected pair is 2, 3, which opens at the last of the repeated values.
                const auto at = ascending
                                    ? std::upper_bound(values.begin(), values.end(), x)
                                    : std::upper_bound(values.begin(), values.end(), x, std::greater<>());
                const int32_t u = int32_t(at - values.begin());
                // Since x lies within the list's limits, no position beyond it means that x equals
                // the last value, which stands alone as a doubled index.
                expected = u == count ? std::pair{count - 1, count - 1} : std::pair{u - 1, u};
            } else if (clamp && ascending)
                expected = x < low ? std::pair{0, 0} : std::pair{count - 1, count - 1};
            ASSERT_EQ(Around(x, values, ascending ? vValueOrder::Ascending : vValueOrder::Descending, clamp),
                      expected)
                << "round " << round << " x " << x << " count " << count;
        }
    }
}

// A list whose reads past the end raise, as the chart's lists do.
struct CheckedList {
    std::vector<double> values;
    int32_t Count() const { return int32_t(values.size()); }
    double Value(int32_t i) const { return values.at(size_t(i)); }
};

TEST(FindMinMaxInValues, TakesTheYOfXsInsideTheClosedInterval)
{
    const CheckedList xs{{0, 1, 2, 3, 4}}, ys{{5, -2, 9, 7, 100}};
    double smallest = 6, largest = 6;
    // The x values 1 to 3 select the y values -2, 9 and 7. The -2 belongs to x = 1, so it shows
    // that the lower end is included.
    FindMinMaxInValues(xs, ys, 1, 3, smallest, largest);
    EXPECT_EQ(smallest, -2);
    EXPECT_EQ(largest, 9);

    smallest = -50, largest = 50; // the seeds win over values inside them
    FindMinMaxInValues(xs, ys, 0, 4, smallest, largest);
    EXPECT_EQ(smallest, -50);
    EXPECT_EQ(largest, 100);

    // No x lies in 10..20, so the seeds come back unchanged.
    smallest = 1, largest = 2;
    FindMinMaxInValues(xs, ys, 10, 20, smallest, largest);
    EXPECT_EQ(std::pair(smallest, largest), std::pair(1.0, 2.0));

    const CheckedList shortYs{{5, -2}};
    smallest = 1, largest = 2;
    // The first two y values, 5 and -2, would already widen the seeds 1 and 2 before the read of
    // the third one throws. The seeds are unchanged afterwards, so the results are written just
    // once the whole walk has succeeded.
    EXPECT_THROW(FindMinMaxInValues(xs, shortYs, 0, 4, smallest, largest), std::out_of_range);
    EXPECT_EQ(std::pair(smallest, largest), std::pair(1.0, 2.0));
}

TEST(LagrangeValue, PassesThroughItsPointsAndRepeatsACubic)
{
    const double xs[] = {0, 1, 2, 3}, squares[] = {0, 1, 4, 9};
    // Four points fix a polynomial of degree three at most, so a square is reproduced: 2.5 gives
    // 6.25.
    EXPECT_EQ(double(LagrangeValue(xs, squares, 4, 2.5L)), 6.25);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(double(LagrangeValue(xs, squares, 4, xs[i])), squares[i]);

    const double cubeXs[] = {-2, 0.5, 1, 4};
    double cubes[4];
    auto cubic = [](long double x) { return 2 * x * x * x - x + 3; };
    for (int i = 0; i < 4; ++i)
        cubes[i] = double(cubic(cubeXs[i]));
    // -3 and 7.5 lie outside the points, so this checks extrapolation as well. The tolerance
    // allows for the rounding of the cubes to double and of the products.
    for (long double x : {-3.0L, 0.25L, 2.0L, 7.5L})
        EXPECT_NEAR(double(LagrangeValue(cubeXs, cubes, 4, x)), double(cubic(x)), 1e-9) << double(x);

    // A single point gives a constant, whatever x is asked.
    const double one[] = {5}, oneY[] = {8};
    EXPECT_EQ(double(LagrangeValue(one, oneY, 1, 100)), 8);
    // Two points with one x: the mean of their y, whatever x is asked.
    const double twinXs[] = {1, 1}, twinYs[] = {1, 3};
    EXPECT_EQ(double(LagrangeValue(twinXs, twinYs, 2, 40)), 2);
}

TEST(ChoosePointsWindow, Table)
{
    // Up to four values are taken whole. Otherwise the pair gets one neighbour on each side, so 5,
    // 6 of ten becomes 4..7. Close to an end the window is the first or last four: 2, 3 gives 0..3
    // and 6, 7 gives 6..9. A pair of equal indexes, -1 included, is left as it is.
    struct Case {
        int32_t count, lower, upper, wantLower, wantUpper;
    } cases[] = {
        {3, 0, 1, 0, 2},  {4, 2, 3, 0, 3},  {2, 0, 1, 0, 1},      {5, 3, 4, 1, 4},  {10, 5, 6, 4, 7},
        {10, 3, 4, 2, 5}, {10, 6, 7, 6, 9}, {10, 8, 9, 6, 9},     {10, 2, 3, 0, 3}, {10, 0, 1, 0, 3},
        {10, 5, 5, 5, 5}, {3, 1, 1, 1, 1},  {10, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        int32_t lower = c.lower, upper = c.upper;
        ChoosePointsWindow(c.count, lower, upper);
        EXPECT_EQ(std::pair(lower, upper), std::pair(c.wantLower, c.wantUpper))
            << c.count << " values around " << c.lower << ".." << c.upper;
    }
}

TEST(ReadSeriesText, PointsAndArrows)
{
    // A line feed ends a record and a carriage return separates its fields: label, colour, y and
    // then x. The second record has three fields where four are asked for, so it is dropped.
    const auto points = ReadSeriesText("a\r255\r1.5\r2\nb\r1\r2", 4);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].label, "a");
    EXPECT_EQ(points[0].colour, 255);
    EXPECT_EQ(points[0].y0, 1.5);
    EXPECT_EQ(points[0].x0, 2);

    // CR LF line ends leave a separator at the record's end, which adds no field; quotes go
    // everywhere; empty fields count; numbers are read as far as they go.
    const auto more =
        ReadSeriesText("\"it's\"\r-3.9\r 12.5kg\r'7'\r\n\r\r\r\r\nx\r4294967295\rnone\r.5\r\n", 4);
    ASSERT_EQ(more.size(), 3u);
    EXPECT_EQ(more[0].label, "its");
    // A colour is read as a whole number, so -3.9 stops at the point and gives -3.
    EXPECT_EQ(more[0].colour, -3);
    EXPECT_EQ(more[0].y0, 12.5);
    // The quotes go before the number is read; otherwise '7' would start with a character that is
    // no digit.
    EXPECT_EQ(more[0].x0, 7);
    // The line of four separators holds four empty fields, so it counts as a record with an empty
    // label and zeros.
    EXPECT_EQ(more[1].label, "");
    EXPECT_EQ(more[1].colour, 0);
    EXPECT_EQ(more[2].colour, -1); // 0xFFFFFFFF
    EXPECT_EQ(more[2].y0, 0);
    EXPECT_EQ(more[2].x0, 0.5);

    // Six fields make an arrow: label, colour, then y and x of the first point and y and x of the
    // second. The four-field record is dropped here.
    const auto arrows = ReadSeriesText("up\r16\r1\r2\r3\r4\nshort\r1\r2\r3", 6);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(arrows[0].label, "up");
    EXPECT_EQ(arrows[0].colour, 16);
    EXPECT_EQ(std::vector({arrows[0].y0, arrows[0].x0, arrows[0].y1, arrows[0].x1}),
              std::vector<double>({1, 2, 3, 4}));
    // The number of fields has to match exactly; six are not cut down to four.
    EXPECT_TRUE(ReadSeriesText("up\r16\r1\r2\r3\r4", 4).empty());
    EXPECT_TRUE(ReadSeriesText("", 4).empty());
}

TEST(ReadSeriesText, CapacityIsRefusedWhole)
{
    auto records = [](int n, const std::string& record) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += record + "\n";
        return text;
    };
    // Each value is followed by a separator, and the last separator adds no field, so the record
    // has exactly n fields.
    auto fields = [](int n) {
        std::string record;
        for (int i = 0; i < n; ++i)
            record += "1\r";
        return record;
    };
    auto thrown = [](const std::string& text) {
        try {
            // The capacity error is thrown as a plain character pointer and caught as that type.
            // Another kind of exception would pass through and fail the test.
            ReadSeriesText(text, 4);
        } catch (const char* message) {
            return std::string(message);
        }
        return std::string("nothing");
    };
    // 512 records still fit and the 513th is refused.
    EXPECT_EQ(ReadSeriesText(records(512, "p\r1\r2\r3"), 4).size(), 512u);
    EXPECT_EQ(thrown(records(513, "p\r1\r2\r3")), "SStrings capacity error");
    EXPECT_EQ(thrown(std::string(513, '\n')), "SStrings capacity error"); // empty records count
    EXPECT_EQ(thrown(std::string(512, '\n')), "nothing");
    // The same limit holds for the fields of one record. 512 of them do not make a point, but they
    // raise nothing. With 513 the whole text is refused, including the valid first record.
    EXPECT_EQ(thrown("p\r1\r2\r3\n" + fields(512)), "nothing");
    EXPECT_EQ(thrown("p\r1\r2\r3\n" + fields(513)), "SStrings capacity error");
}

TEST(ZoomAnimationFor, Table)
{
    // Each limit is tested on both sides and belongs to the lower group: 250 values still take 16
    // steps, 251 take 8. Up to 100 values nothing changes, and above 2000 the change comes without
    // animation. The last count is beyond 32 bits, so a narrowed parameter would show.
    struct Case {
        int64_t values;
        vZoomAnimation expected;
    } cases[] = {
        {0, {false, false, 0}},   {100, {false, false, 0}},
        {101, {true, true, 16}},  {250, {true, true, 16}},
        {251, {true, true, 8}},   {500, {true, true, 8}},
        {501, {true, true, 4}},   {1000, {true, true, 4}},
        {1001, {true, true, 3}},  {1500, {true, true, 3}},
        {1501, {true, true, 2}},  {2000, {true, true, 2}},
        {2001, {true, false, 0}}, {int64_t(1) << 40, {true, false, 0}},
    };
    for (const Case& c : cases) {
        const vZoomAnimation got = ZoomAnimationFor(c.values);
        EXPECT_EQ(got.change, c.expected.change) << c.values;
        EXPECT_EQ(got.animated, c.expected.animated) << c.values;
        EXPECT_EQ(got.steps, c.expected.steps) << c.values;
    }
}

TEST(AxisGridsText, RoundTripsEveryCombination)
{
    for (int bits = 0; bits < 16; ++bits) {
        const vAxisGridFlags grids{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
        const kl text = AxisGridsText(grids);
        // Starts with each flag opposite to the expected one, so reading has to write all four.
        // For no grids this start is all true, and it stays so because the empty text changes
        // nothing.
        vAxisGridFlags read{!grids.left, !grids.top, !grids.bottom, !grids.right};
        EXPECT_EQ(ReadAxisGridsText(text.ToAnsiString().c_str(), read), bits != 0) << bits;
        // No grid gives the empty text, which reads as "leave the grids alone".
        const vAxisGridFlags expected = bits != 0 ? grids : vAxisGridFlags{true, true, true, true};
        EXPECT_EQ(read, expected) << text.ToAnsiString().c_str();
    }
    // Once a name has been written, each later place adds its comma even when its grid is off;
    // places before the first name add nothing. So top alone gives "top,,", while right alone has
    // no comma.
    struct Case {
        vAxisGridFlags grids;
        const char* text;
    } cases[] = {
        {{true, true, true, true}, "left,top,bottom,right"},
        {{true, false, false, true}, "left,,,right"},
        {{false, true, false, false}, "top,,"},
        {{false, false, false, true}, "right"},
        {{false, false, true, true}, "bottom,right"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(AxisGridsText(c.grids).ToAnsiString().c_str(), c.text);
}

TEST(AxisGridsText, ReadingSearchesCaseSensitively)
{
    vAxisGridFlags grids{true, true, true, true};
    EXPECT_FALSE(ReadAxisGridsText("", grids));
    EXPECT_FALSE(ReadAxisGridsText(nullptr, grids));
    EXPECT_EQ(grids, (vAxisGridFlags{true, true, true, true}));
    // The names are looked for anywhere in the text, whatever the separators. "Left" fails because
    // of its capital, and "bottomless" counts as bottom. A flag whose name is not found is
    // cleared, which happens here to left and right.
    EXPECT_TRUE(ReadAxisGridsText("Left;stop bottomless", grids)); // "stop" holds "top"
    EXPECT_EQ(grids, (vAxisGridFlags{false, true, true, false}));
}

TEST(ApplyRangeLimit, Table)
{
    // A range narrower than the Smallest limit or wider than the Largest is replaced by one
    // exactly as wide as the limit around the same centre. For 10..12 and limit 10 the centre is
    // 11, which gives 11 - 5 and 11 + 5.
    struct Case {
        double minimum, maximum, limit;
        vRangeLimit kind;
        bool changed;
        double wantMinimum, wantMaximum;
    } cases[] = {
        {10, 12, 10, vRangeLimit::Smallest, true, 6, 16},
        {10, 20, 10, vRangeLimit::Smallest, false, 10, 20}, // equal to the limit
        {10, 30, 10, vRangeLimit::Smallest, false, 10, 30},
        {0, 100, 50, vRangeLimit::Largest, true, 25, 75},
        {0, 50, 50, vRangeLimit::Largest, false, 0, 50},
        {-4, -2, 10, vRangeLimit::Largest, false, -4, -2},
        {-4, -2, 10, vRangeLimit::Smallest, true, -8, 2},
    };
    for (const Case& c : cases) {
        // Works on copies, because the function changes both ends in place and the message below
        // prints the original range.
        double minimum = c.minimum, maximum = c.maximum;
        EXPECT_EQ(ApplyRangeLimit(minimum, maximum, c.limit, c.kind), c.changed)
            << c.minimum << ".." << c.maximum;
        EXPECT_EQ(std::pair(minimum, maximum), std::pair(c.wantMinimum, c.wantMaximum))
            << c.minimum << ".." << c.maximum;
    }
}

} // namespace
