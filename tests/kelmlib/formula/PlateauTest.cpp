#include "kelmlib/formula/Plateau.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Curve = GraphArray<double, double>;

// A curve with x 0, 1, 2, ... (marked ascending) unless other x values are given.
void Fill(Curve& curve, const std::vector<double>& ys, const std::vector<double>& xs = {})
{
    curve.XValues.SetSize(int32_t(ys.size()));
    curve.YValues.SetSize(int32_t(ys.size()));
    curve.NotifyItemsChanged();
    for (size_t k = 0; k < ys.size(); ++k) {
        curve.XValues[int32_t(k)] = xs.empty() ? double(k) : xs[k];
        curve.YValues[int32_t(k)] = ys[k];
    }
    curve.XValues.sortOrder = 1;
}

std::vector<double> Values(const vArray<double>& a)
{
    return std::vector<double>(a.data, a.data + a.count);
}

std::vector<double> Repeat(double y, size_t n)
{
    return std::vector<double>(n, y);
}

std::vector<double> Join(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    std::string name;
    std::vector<double> ys;
    double window, tolerance, step, xFrom, xTo;
    std::vector<double> areas; // x and y of the first point, x and y of the last, per area
};

const std::vector<double> none;

} // namespace

class PlateauCases : public ::testing::TestWithParam<Case> {};

TEST_P(PlateauCases, FindsTheAreas)
{
    const Case& c = GetParam();
    Curve curve;
    Fill(curve, c.ys);
    vArray<double> out;
    DetectHorzAreasByMethod1(curve, c.window, c.tolerance, c.step, out, c.xFrom, c.xTo);
    EXPECT_EQ(Values(out), c.areas);
}

INSTANTIATE_TEST_SUITE_P(
    Plateau, PlateauCases,
    ::testing::Values(
        // From the first point to the one before the last.
        Case{"FlatFourPoints", Repeat(2, 4), 3, 0.1, 1, 0, 0, {0, 2, 2, 2}},
        Case{"FlatSixPoints", Repeat(2, 6), 3, 0.1, 1, 0, 0, {0, 2, 4, 2}},
        Case{"FlatThreePoints", Repeat(2, 3), 3, 0.1, 1, 0, 0, none},
        Case{"TwoPoints", Repeat(2, 2), 1, 0.1, 1, 0, 0, none}, Case{"NoPoints", none, 3, 0.1, 1, 0, 0, none},
        // The second area starts at the first one's level and replaces it; it cannot open before the
        // window start lies more than a window past the first area's end (4).
        Case{"TwoStretchesAtOneLevel",
             Join(Join(Repeat(0, 5), {5}), Repeat(0, 8)),
             3,
             0.1,
             1,
             0,
             0,
             {8, 0, 12, 0}},
        Case{"TwoStretchesApart",
             Join(Join(Repeat(0, 5), {5}), Repeat(1, 8)),
             3,
             0.1,
             1,
             0,
             0,
             {0, 0, 4, 0, 8, 1, 12, 1}},
        Case{"SecondStretchTooShortToOpen",
             Join(Join(Repeat(0, 5), {5}), Repeat(1, 5)),
             3,
             0.1,
             1,
             0,
             0,
             {0, 0, 4, 0}},
        // A spread equal to the tolerance neither opens nor closes an area.
        Case{"SpreadEqualToleranceNeverOpens", {0, 0.5, 0, 0.5, 0, 0.5, 0}, 3, 0.5, 1, 0, 0, none},
        Case{"SpreadEqualToleranceNeverCloses",
             {0, 0, 0, 0.5, 0.5, 0.5, 0, 0, 0},
             3,
             0.5,
             1,
             0,
             0,
             {0, 0, 7, 0}},
        Case{"SpreadAboveToleranceCloses",
             {0, 0, 0, 0.5, 0.5, 0.5, 0, 0, 0},
             3,
             0.4999,
             1,
             0,
             0,
             {0, 0, 2, 0}},
        Case{"ZeroToleranceOpensNothing", Repeat(2, 6), 3, 0, 1, 0, 0, none},
        // The window starts at whole indexes: 0, 2, 4, 6 with a step of 2.5.
        Case{"StepOne", Join({9, 8, 7, 6, 5}, Repeat(0, 7)), 2, 0.1, 1, 0, 0, {5, 0, 10, 0}},
        Case{"StepTwoAndAHalf", Join({9, 8, 7, 6, 5}, Repeat(0, 7)), 2, 0.1, 2.5, 0, 0, {6, 0, 10, 0}},
        Case{"StepBelowOneRefused", Repeat(2, 6), 3, 0.1, 0.5, 0, 0, none},
        Case{"StepNotANumberRefused", Repeat(2, 6), 3, 0.1, std::numeric_limits<double>::quiet_NaN(), 0, 0,
             none},
        Case{"WindowOfNoPointsRefused", Repeat(2, 6), 0, 0.1, 1, 0, 0, none},
        Case{"HugeStepEndsTheLoop", Repeat(2, 6), 3, 0.1, 1e300, 0, 0, {0, 2, 4, 2}},
        Case{"HugeWindowNeverOpens", Repeat(2, 6), 1e300, 0.1, 1, 0, 0, none},
        // The range: the upper index around x from to the lower index around x to.
        Case{"RangeInside", Repeat(2, 6), 3, 0.1, 1, 0.5, 5, {1, 2, 4, 2}},
        Case{"RangeBeyondBothEnds", Repeat(2, 6), 3, 0.1, 1, -3, 9, {0, 2, 4, 2}},
        Case{"FromTheLastX", Repeat(2, 6), 3, 0.1, 1, 5, 5, none},
        Case{"FromAboveTheLastX", Repeat(2, 6), 3, 0.1, 1, 7, 9, none},
        Case{"RangeOfOnePoint", Repeat(2, 6), 3, 0.1, 1, 1.5, 2, none}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// The area last in the output is replaced when its first y, or (for a narrower area) its last y,
// lies within 5 x tolerance of the new area's first y; values before it are kept.
TEST(Plateau, ReplacesTheAreaLastInTheOutput)
{
    struct Prefilled {
        std::vector<double> before;
        std::vector<double> after;
    };
    const std::vector<double> area{0, 2, 4, 2}; // the flat curve of 6 points at level 2
    const Prefilled cases[] = {
        {{100, 7, 101, 7}, {100, 7, 101, 7, 0, 2, 4, 2}},
        {{100, 2.5, 101, 7}, area},
        {{100, 1.5, 101, 7}, area},
        {{9, 100, 2, 101, 7}, {9, 0, 2, 4, 2}},               // only the last four values count
        {{100, 7, 101, 2.4}, area},                           // narrower (1 < 4)
        {{100, 7, 110, 2.4}, {100, 7, 110, 2.4, 0, 2, 4, 2}}, // wider
        {{100, 7, 104, 2.4}, {100, 7, 104, 2.4, 0, 2, 4, 2}}, // as wide
        {{100, 7, 101, 2.6}, {100, 7, 101, 2.6, 0, 2, 4, 2}}, // outside the band
        {{1, 2, 3}, {1, 2, 3, 0, 2, 4, 2}},
    };
    for (const Prefilled& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.before));
        Curve curve;
        Fill(curve, Repeat(2, 6));
        vArray<double> out;
        for (double v : c.before)
            out.Add(v);
        DetectHorzAreasByMethod1(curve, 3, 0.1, 1, out, 0, 0);
        EXPECT_EQ(Values(out), c.after);
    }
}

// Only the points with both an x and a y value are scanned.
TEST(Plateau, ShorterYArrayBoundsTheCurve)
{
    Curve curve;
    Fill(curve, Repeat(2, 6));
    curve.YValues.SetSize(4);
    vArray<double> out;
    DetectHorzAreasByMethod1(curve, 3, 0.1, 1, out, 0, 0);
    EXPECT_EQ(Values(out), (std::vector<double>{0, 2, 2, 2}));
    out.SetSize(0);
    DetectHorzAreasByMethod1(curve, 3, 0.1, 1, out, -1, 10);
    EXPECT_EQ(Values(out), (std::vector<double>{0, 2, 2, 2}));
}

TEST(Plateau, FindIndexesAroundSmallCases)
{
    struct Case {
        std::vector<double> xs;
        int32_t order;
        double value;
        int32_t lower, upper;
    };
    const Case cases[] = {
        {{}, 1, 0, -1, -1},
        {{}, 0, 0, -1, -1},
        {{5}, 0, 5, -1, -1}, // no pair
        {{5}, 1, 5, 0, 1},
        {{1, 2, 3}, 1, 3, 2, 3}, // the last value: upper is the count
        {{1, 2, 3}, 1, 0.5, -1, -1},
        {{1, 2, 3}, 1, 3.5, -1, -1},
        {{3, 2, 1}, 2, 2.5, 0, 1},
        {{3, 2, 1}, 2, 1, 2, 3},
        {{3, 2, 1}, 2, 3.5, -1, -1},
        {{1, 5, 2, 8}, 0, 6, 2, 3}, // the first enclosing pair of an unordered array
        {{1, 5, 2, 8}, 0, 5, 1, 1},
        {{1, 5, 2, 8}, 0, 9, -1, -1},
        {{1, 2, 3}, 7, 2.5, 1, 2}, // an unknown order searches as no order
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.xs) + " " + std::to_string(c.order) + " " +
                     std::to_string(c.value));
        vArray<double> x;
        for (double v : c.xs)
            x.Add(v);
        x.sortOrder = c.order;
        int32_t lower = 7, upper = 7;
        FindIndexesAround(x, c.value, lower, upper);
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(upper, c.upper);
    }
}

// Against the standard library's searches, on sorted arrays with repeated values.
TEST(Plateau, FindIndexesAroundMatchesTheStandardSearches)
{
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> length(0, 40), element(0, 20), query(-4, 46);
    for (int round = 0; round < 2000; ++round) {
        std::vector<double> values(size_t(length(random)));
        for (double& v : values)
            v = element(random);
        const int32_t order = 1 + round % 3; // 1 ascending, 2 descending, 3 ascending searched as unordered
        if (order == 2)
            std::sort(values.begin(), values.end(), std::greater<>());
        else
            std::sort(values.begin(), values.end());
        vArray<double> x;
        for (double v : values)
            x.Add(v);
        x.sortOrder = order == 3 ? 0 : order;
        const double v = query(random) / 2.0;
        SCOPED_TRACE(::testing::PrintToString(values) + " order " + std::to_string(order) + " value " +
                     std::to_string(v));

        int32_t lower = 7, upper = 7, expectLower = -1, expectUpper = -1;
        FindIndexesAround(x, v, lower, upper);
        const int32_t n = int32_t(values.size());
        if (order == 3) {
            if (n >= 2 && v >= values.front() && v <= values.back()) {
                const int32_t at =
                    int32_t(std::lower_bound(values.begin(), values.end(), v) - values.begin());
                expectLower = values[size_t(at)] == v ? at : at - 1;
                expectUpper = at;
            }
        } else if (n > 0 && (order == 1 ? v >= values.front() && v <= values.back()
                                        : v <= values.front() && v >= values.back())) {
            expectUpper =
                int32_t((order == 1 ? std::upper_bound(values.begin(), values.end(), v)
                                    : std::upper_bound(values.begin(), values.end(), v, std::greater<>())) -
                        values.begin());
            expectLower = expectUpper - 1;
        }
        ASSERT_EQ(lower, expectLower);
        ASSERT_EQ(upper, expectUpper);
    }
}
