/*
 * Checks how arrays of points react to NotifyItemsChanged: a plain XYArray keeps its sizes and
 * values, while a GraphArray also clears its UpToDate and CurveUpToDate flags. SetPoints fills
 * either kind, since a graph can be passed as its XYArray base.
 */
#include "kelmlib/base/Grapharray.h"

#include <gtest/gtest.h>

namespace {

void SetPoints(XYArray<double, double>& series, int n)
{
    // The order the calibration tables use: size, notify, then the values.
    series.XValues.SetSize(n);
    series.YValues.SetSize(n);
    series.NotifyItemsChanged();
    for (int i = 0; i < n; ++i) {
        series.XValues[i] = i;
        series.YValues[i] = i * i;
    }
}

} // namespace

TEST(GraphArray, PlainSeriesKeepsEverything)
{
    XYArray<double, double> series;
    SetPoints(series, 3);
    series.NotifyItemsChanged();
    ASSERT_EQ(series.XValues.count, 3);
    ASSERT_EQ(series.YValues.count, 3);
    EXPECT_EQ(series.XValues[2], 2.0);
    EXPECT_EQ(series.YValues[2], 4.0);
}

TEST(GraphArray, NewGraphIsOutOfDate)
{
    GraphArray<double, double> graph;
    EXPECT_FALSE(graph.UpToDate);
    EXPECT_FALSE(graph.CurveInfo.CurveUpToDate);
}

TEST(GraphArray, NotificationMarksDerivedStateOutOfDate)
{
    GraphArray<double, double> graph;
    SetPoints(graph, 4);
    graph.UpToDate = true;
    graph.CurveInfo.CurveUpToDate = true;

    // The call goes through the base type, so the flags fall only if the notification reaches the
    // graph's own handling.
    XYArray<double, double>* series = &graph; // engines hold graphs as series
    series->NotifyItemsChanged();
    EXPECT_FALSE(graph.UpToDate);
    EXPECT_FALSE(graph.CurveInfo.CurveUpToDate);
    ASSERT_EQ(graph.XValues.count, 4);
    EXPECT_EQ(graph.YValues[3], 9.0);

    // Both flags are already false here; a repeated call must leave them so and keep the four
    // points.
    series->NotifyItemsChanged();
    EXPECT_FALSE(graph.UpToDate);
    EXPECT_FALSE(graph.CurveInfo.CurveUpToDate);
    EXPECT_EQ(graph.XValues.count, 4);
}
