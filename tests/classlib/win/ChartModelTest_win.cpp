/*
 * Checks the chart's data and settings without showing a chart: points enter series through AddXY
 * and AddArrow, axes take their ranges from those points, and ChartRect answers for the titles,
 * legend and ranges of the moment. The streaming and copying tests share one path: ChangeParts
 * sets up a source chart, its settings reach a second chart through Bytes and ReadInto or through
 * Assign, and ExpectSameParts compares the two. A setting added to the chart's parts is covered
 * only once it is in both ChangeParts and the comparing functions. Where a form owns objects on
 * the stack it is declared before them, so they are destroyed first and leave their owner before
 * it deletes what it still owns.
 */
#include "classlib/win/Chart.h"

#include "classlib/win/Compstream.h"
#include "classlib/win/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies the list in its stored order, so that a test can compare all the values, and their
// number, in one expectation.
std::vector<double> Values(const TChartValueList* list)
{
    std::vector<double> values;
    for (int i = 0; i < list->GetCount(); ++i)
        values.push_back(list->Value[i]);
    return values;
}

std::vector<AnsiString> Labels(TChartSeries* series)
{
    std::vector<AnsiString> labels;
    for (int i = 0; i < series->Count(); ++i)
        labels.push_back(series->XLabel[i]);
    return labels;
}

// Writes the chart as a component stream and answers the raw bytes, for searching names in them or
// comparing two charts byte by byte.
std::string Bytes(TChart* chart)
{
    TMemoryStream stream;
    WriteComponent(stream, chart);
    // The size is passed along because the stream is binary: a string built from the pointer alone
    // would end at the first zero byte.
    return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

void ReadInto(const std::string& bytes, TChart* chart)
{
    TMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    // Writing left the position at the end; without going back to the start the reader would find
    // nothing to read.
    stream.Position = 0;
    ReadComponent(stream, chart);
}

} // namespace

TEST(ChartValueList, ReadsInsideAndRefusesOutsideItsValues)
{
    TForm form(nullptr);
    TPointSeries series(&form);
    // A new list is empty, and only the x values begin with an order. That is why AddXY sorts
    // points by x by default while the y values just follow.
    EXPECT_EQ(int(series.XValues->Count), 0);
    EXPECT_EQ(TChartListOrder(series.XValues->Order), loAscending);
    EXPECT_EQ(TChartListOrder(series.YValues->Order), loNone);
    EXPECT_FALSE(bool(series.XValues->DateTime));
    // An empty list has no first or last value, so both reads throw instead of answering some
    // default number.
    EXPECT_THROW(double(series.XValues->First), EListError);
    EXPECT_THROW(double(series.YValues->Last), EListError);

    series.AddXY(1, 10);
    series.AddXY(2, 20);
    series.AddXY(4, 40);
    EXPECT_EQ(double(series.XValues->First), 1);
    EXPECT_EQ(double(series.XValues->Last), 4);
    EXPECT_EQ(double(series.YValues->Value[1]), 20);
    EXPECT_EQ(double(series.XValue[2]), 4);
    EXPECT_EQ(series.GetyValue(0), 10);
    // With three values the valid indexes are 0 to 2: -1 is just before them, 3 is the count
    // itself, and 1000 is far past the end.
    for (int outside : {-1, 3, 1000})
        EXPECT_THROW(double(series.XValues->Value[outside]), EListError) << outside;
    EXPECT_THROW(double(series.YValue[3]), EListError);
    EXPECT_THROW(AnsiString(series.XLabel[3]), EListError);
    // Writing is checked like reading: assigning at the index equal to the count throws and does
    // not append a value.
    EXPECT_THROW(series.XValues->Value[3] = 1.0, EListError);

    // Clearing empties the x and y values together, so the series' count and the lists' counts
    // stay equal.
    series.Clear();
    EXPECT_EQ(series.Count(), 0);
    EXPECT_EQ(int(series.YValues->Count), 0);
}

// Runs the same steps for each order: add points in a mixed sequence, compare the index each call
// answered, then check that everything belonging to a point sits at the index of its x.
TEST(ChartSeries, AddXYKeepsTheXOrderWithLabelsColoursAndYBesideTheirX)
{
    struct Case {
        TChartListOrder order;
        std::vector<double> xs;
        std::vector<int> indexes; // what AddXY answered for each
        std::vector<double> sorted;
    };
    const Case cases[] = {
        // Equal x values go after those already there.
        {loAscending, {3, 1, 2, 3, 0, 5}, {0, 0, 1, 3, 0, 5}, {0, 1, 2, 3, 3, 5}},
        {loDescending, {3, 1, 2, 3, 5, 0}, {0, 1, 1, 1, 0, 5}, {5, 3, 3, 2, 1, 0}},
        {loNone, {3, 1, 2, 3, 0}, {0, 1, 2, 3, 4}, {3, 1, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        TForm form(nullptr);
        TLineSeries series(&form);
        // The order is set while the series is still empty, so each point is placed by it on
        // arrival.
        series.XValues->Order = c.order;
        std::vector<int> indexes;
        // Each point carries its arrival number i three times: in y, as its label and as its
        // colour. In the ascending case the second 3 arrives as i = 3 among 1, 2, 3, so it gets
        // index 3, y = 33, label "3" and colour 3.
        for (size_t i = 0; i < c.xs.size(); ++i)
            indexes.push_back(series.AddXY(c.xs[i], c.xs[i] * 10 + double(i), AnsiString(std::to_string(i)),
                                           TColor(int(i))));
        EXPECT_EQ(indexes, c.indexes) << int(c.order);
        EXPECT_EQ(Values(series.XValues), c.sorted) << int(c.order);
        // Each point's y, label and colour moved with its x: y = x * 10 + the order it came in.
        for (int i = 0; i < series.Count(); ++i) {
            // Recovers the arrival number from the point itself. The two points with x = 3 have y
            // 30 and 33, which gives 0 and 3, so even equal x values show whether their labels and
            // colours were swapped.
            const int came = int(series.YValue[i]) - int(series.XValue[i]) * 10;
            EXPECT_EQ(AnsiString(series.XLabel[i]), AnsiString(std::to_string(came)));
            EXPECT_EQ(TColor(series.ValueColor[i]), TColor(came));
        }
    }
}

TEST(ChartSeries, ArrowEndsStayWithTheirStartsAndThePointColourFollowsTheSeries)
{
    TForm form(nullptr);
    TArrowSeries arrows(&form);
    // The end values have no order of their own. They must be inserted at the index chosen for the
    // start, or an arrow would get the end of another one.
    EXPECT_EQ(TChartListOrder(arrows.EndXValues->Order), loNone);
    EXPECT_EQ(arrows.AddArrow(5, 50, 6, 60, "b"), 0);
    // Starts at x = 1, before the arrow at 5, so it is inserted at index 0 and pushes "b" to index
    // 1 with its end and label.
    EXPECT_EQ(arrows.AddArrow(1, 10, 2, 20, "a", clRed), 0);
    EXPECT_EQ(Values(arrows.XValues), (std::vector<double>{1, 5}));
    EXPECT_EQ(Values(arrows.EndXValues), (std::vector<double>{2, 6}));
    EXPECT_EQ(Values(arrows.EndYValues), (std::vector<double>{20, 60}));
    EXPECT_EQ(Labels(&arrows), (std::vector<AnsiString>{"a", "b"}));

    // Set after the points were added: "a" has its own red and keeps it, while "b" was given no
    // colour and shows whatever the series has when it is asked.
    arrows.SeriesColor = clGreen;
    EXPECT_EQ(TColor(arrows.ValueColor[0]), clRed);
    EXPECT_EQ(TColor(arrows.ValueColor[1]), clGreen); // clTeeColor: the series' own
    arrows.Clear();
    // The additional lists of an arrow series must be emptied with the x and y values, or later
    // arrows would pair with old ends.
    EXPECT_EQ(int(arrows.EndXValues->Count), 0);
}

TEST(ChartSeries, ClassNamesAndStartingParts)
{
    TForm form(nullptr);
    TLineSeries line(&form);
    TPointSeries points(&form);
    TArrowSeries arrows(&form);
    EXPECT_STREQ(line.ClassName(), "TLineSeries");
    EXPECT_STREQ(points.ClassName(), "TPointSeries");
    EXPECT_STREQ(arrows.ClassName(), "TArrowSeries");
    EXPECT_TRUE(line.LinePen->GetVisible());
    EXPECT_FALSE(line.Pointer->GetVisible());
    EXPECT_TRUE(points.Pointer->GetVisible());
    EXPECT_FALSE(points.LinePen->GetVisible());
    EXPECT_EQ(THorizAxis(line.HorizAxis), aBottomAxis);
    EXPECT_EQ(TVertAxis(line.VertAxis), aLeftAxis);
    EXPECT_FALSE(bool(line.Marks->Visible));
    // Being owned by a form does not put a series in a chart; the parent chart stays null until
    // one is assigned.
    EXPECT_EQ(line.GetParentChart(), nullptr);
}

// Follows the link between chart and series from both sides: a series is in the list of one chart
// at most, and whichever of the two is deleted first, the other must not keep a pointer to it.
TEST(Chart, SeriesMoveInTheListAndLeaveItWhenEitherGoes)
{
    TForm form(nullptr);
    auto* chart = new TChart(&form);
    auto* a = new TLineSeries(&form);
    auto* b = new TLineSeries(&form);
    auto* c = new TPointSeries(&form);
    for (TChartSeries* s : std::vector<TChartSeries*>{a, b, c})
        s->ParentChart = chart;
    // Reads the list anew at each call through the chart pointer, so it may not be called once the
    // chart is deleted.
    const auto order = [&] {
        std::vector<TChartSeries*> list;
        for (int i = 0; i < chart->SeriesCount(); ++i)
            list.push_back(chart->Series[i]);
        return list;
    };
    EXPECT_EQ(order(), (std::vector<TChartSeries*>{a, b, c}));
    // An index past the last series answers null, unlike the value lists, which throw.
    EXPECT_EQ(chart->Series[3], nullptr);

    // Each call moves the series one place: a, b, c becomes b, a, c and then b, c, a.
    chart->SeriesDown(a);
    chart->SeriesDown(a);
    EXPECT_EQ(order(), (std::vector<TChartSeries*>{b, c, a}));
    chart->SeriesDown(a); // already last
    chart->SeriesUp(b);   // already first
    EXPECT_EQ(order(), (std::vector<TChartSeries*>{b, c, a}));
    chart->SeriesUp(a);
    EXPECT_EQ(order(), (std::vector<TChartSeries*>{b, a, c}));

    // A series given to another chart leaves this one.
    TChart other(nullptr);
    // There is no removal from the first chart beforehand: adding to the second one has to take
    // the series out of the first by itself.
    other.AddSeries(b);
    EXPECT_EQ(order(), (std::vector<TChartSeries*>{a, c}));
    EXPECT_EQ(b->GetParentChart(), &other);
    other.RemoveSeries(b);
    EXPECT_EQ(b->GetParentChart(), nullptr);
    // A series that is not in the list is ignored, and the order of the others stays as it was.
    chart->SeriesDown(b); // not in the chart
    EXPECT_EQ(order(), (std::vector<TChartSeries*>{a, c}));

    delete a;
    EXPECT_EQ(order(), (std::vector<TChartSeries*>{c}));
    delete chart;
    // The chart does not own its series, the form does; deleting the chart only clears their
    // parent. Clear and AddXY afterwards must therefore work with no chart to turn to.
    EXPECT_EQ(c->GetParentChart(), nullptr);
    c->Clear(); // the series works on without its chart
    c->AddXY(1, 1);
    EXPECT_EQ(c->Count(), 1);
}

TEST(ChartAxis, AutomaticRangeFollowsItsSeriesUntilSetAndValuesMapOntoChartRect)
{
    TForm form(nullptr);
    TChart chart(&form);
    TLineSeries left(&form), right(&form);
    left.ParentChart = &chart;
    right.ParentChart = &chart;
    // Moves the second series to the other pair of axes, so its -1 and 100 must not widen the
    // bottom and left ranges.
    right.VertAxis = aRightAxis;
    right.HorizAxis = aTopAxis;
    left.AddXY(2, -5);
    left.AddXY(8, 15);
    right.AddXY(-1, 100);
    EXPECT_EQ(double(chart.BottomAxis->Minimum), 2);
    EXPECT_EQ(double(chart.BottomAxis->Maximum), 8);
    EXPECT_EQ(double(chart.LeftAxis->Minimum), -5);
    EXPECT_EQ(double(chart.LeftAxis->Maximum), 15);
    EXPECT_EQ(double(chart.TopAxis->Minimum), -1);
    EXPECT_EQ(double(chart.RightAxis->Maximum), 100);
    // Nothing is called on the axis: an automatic range follows a point added later, here from 8
    // to 20.
    left.AddXY(20, 0);
    EXPECT_EQ(double(chart.BottomAxis->Maximum), 20);

    // Setting a range switches Automatic off, so the 99 added next leaves the left maximum at 10,
    // while the bottom axis, still automatic, grows to 30.
    chart.LeftAxis->SetMinMax(0, 10);
    EXPECT_FALSE(bool(chart.LeftAxis->Automatic));
    left.AddXY(30, 99);
    EXPECT_EQ(double(chart.LeftAxis->Maximum), 10);
    const TRect r = chart.ChartRect;
    ASSERT_GT(r.Width(), 0);
    ASSERT_GT(r.Height(), 0);
    // Pixels grow downwards, so the minimum lies on the bottom edge and the maximum on the top
    // one. Both edges belong to the range.
    EXPECT_EQ(chart.LeftAxis->CalcPosValue(0), r.bottom);
    EXPECT_EQ(chart.LeftAxis->CalcPosValue(10), r.top);
    // The middle value is rounded to the nearest pixel with halves going down the screen: between
    // 10 and 15 the middle is 12.5, and (10 + 15 + 1) / 2 gives 13.
    EXPECT_EQ(chart.LeftAxis->CalcPosValue(5), (r.top + r.bottom + 1) / 2);
    EXPECT_EQ(chart.BottomAxis->CalcPosValue(2), r.left);
    EXPECT_EQ(chart.BottomAxis->CalcPosValue(30), r.right);

    // Setting one end keeps the other. Going back to Automatic drops both set values and takes the
    // range from the points again, where 99 is now the largest y.
    chart.LeftAxis->Maximum = 40;
    EXPECT_EQ(double(chart.LeftAxis->Minimum), 0);
    chart.LeftAxis->Automatic = true;
    EXPECT_EQ(double(chart.LeftAxis->Maximum), 99);
    // A range of no width puts every value at the axis's start.
    chart.BottomAxis->SetMinMax(3, 3);
    // The rectangle is asked for again because a new range has other labels, and the labels take
    // room beside the plotting area.
    EXPECT_EQ(chart.BottomAxis->CalcPosValue(100), chart.GetChartRect().left);
}

// Each change is undone before the next, and the rectangle must return exactly to its start;
// otherwise the following comparison would measure two changes at once.
TEST(Chart, TheLayoutFollowsTheTitlesLinesAndTheLegend)
{
    TForm form(nullptr);
    TChart chart(&form);
    TLineSeries series(&form);
    series.ParentChart = &chart;
    const TRect start = chart.ChartRect;
    chart.Title->Text->Add("Title");
    const TRect titled = chart.ChartRect;
    EXPECT_GT(titled.top, start.top);
    chart.Title->Text->Add("second line");
    EXPECT_GT(chart.GetChartRect().top, titled.top);
    chart.Title->Text->Clear();
    EXPECT_EQ(chart.GetChartRect(), start);
    chart.Foot->Text->Text = "Foot";
    EXPECT_LT(chart.GetChartRect().bottom, start.bottom);
    // The foot still has its text here: a hidden title takes no room, just like an empty one.
    chart.Foot->Visible = false;
    EXPECT_EQ(chart.GetChartRect(), start);
    chart.Legend->Visible = false;
    EXPECT_GT(chart.GetChartRect().right, start.right);
}

TEST(Chart, ARangeTooNarrowForAStepIsLabelledLikeOneOfNoWidth)
{
    // The left axis's labels take room beside the plotting area: a range whose step is lost (below
    // the smallest number) has the one label at its minimum that a range of no width has.
    TChart chart(nullptr);
    chart.LeftAxis->SetMinMax(0, 0);
    const TRect none = chart.ChartRect;
    // 5e-324 is the smallest double above zero and 1e-322 about twenty times that, so a fraction
    // of such a range can round to 0. A loop that advances by a step of 0 would never end.
    for (const double maximum : {5e-324, 1e-322}) {
        chart.LeftAxis->SetMinMax(0, maximum);
        EXPECT_EQ(chart.GetChartRect(), none) << maximum;
    }
}

TEST(Chart, BackColourAndScreenDepth)
{
    TChart chart(nullptr);
    EXPECT_EQ(chart.GetBackColor(), clBtnFace);
    // clDefault is no colour to paint with, so the chart answers the button face colour for it.
    chart.Color = clDefault;
    EXPECT_EQ(chart.GetBackColor(), clBtnFace);
    chart.Color = clRed;
    EXPECT_EQ(chart.GetBackColor(), clRed);
    HDC screen = GetDC(nullptr);
    // The depth is bits per pixel times planes, and only more than 8 bits count as high colour: a
    // 256-colour screen does not.
    const int bits = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(chart.IsScreenHighColor(), bits > 8);
    // These two properties of the chart are stored in its Zoom part, so both ways of reaching them
    // must agree.
    chart.AnimatedZoom = true;
    chart.AnimatedZoomSteps = 3;
    EXPECT_TRUE(chart.Zoom->GetAnimated());
    EXPECT_EQ(chart.Zoom->GetAnimatedSteps(), 3);
}

namespace {

// Every field of a chart's parts changed from what a new chart has.
void ChangeParts(TChart& chart)
{
    int n = 0;
    for (TChartTitle* t : {chart.Title, chart.SubTitle, chart.Foot, chart.SubFoot}) {
        ++n;
        t->Text->Add("line " + std::to_string(n));
        t->Text->Add("second " + std::to_string(n));
        t->Font->Color = TColor(0x010100 * n);
        t->Font->Style = TFontStyles() << fsBold;
        t->Brush->Color = TColor(0x000010 * n);
        t->Brush->Style = bsCross;
        t->Frame->Color = TColor(0x100000 * n);
        t->Frame->Visible = true;
        t->Frame->Width = n + 1;
        t->Color = TColor(0x000101 * n);
        t->Visible = n % 2 == 0;
        t->Alignment = n % 2 ? taLeftJustify : taRightJustify;
    }
    chart.Frame->Color = clNavy;
    chart.Frame->Style = psDash;
    chart.Frame->Visible = false;
    chart.Gradient->Visible = true;
    chart.Gradient->StartColor = clAqua;
    chart.Gradient->EndColor = clPurple;
    chart.Gradient->Direction = gdRightLeft;
    chart.Legend->Visible = false;
    chart.Legend->Alignment = laBottom;
    chart.Legend->Font->Name = "Arial";
    chart.Legend->Font->Size = 12;
    chart.Legend->Brush->Style = bsClear;
    chart.Legend->Frame->Color = clRed;
    chart.Legend->Color = clYellow;
    chart.Zoom->Allow = false;
    chart.Zoom->Animated = true;
    chart.Zoom->AnimatedSteps = 3;
    chart.Zoom->MinPixels = 30;
    chart.Zoom->Pen->Color = clGreen;
    chart.Zoom->Pen->Visible = false;
    chart.Zoom->Brush->Color = clTeal;
    chart.Zoom->Brush->Style = bsSolid;
    // Counting starts again for the axes: the fourth, the right one, gets "axis 4", font colour
    // 0x141414 and an angle of 180.
    n = 0;
    for (TChartAxis* a : {chart.LeftAxis, chart.TopAxis, chart.BottomAxis, chart.RightAxis}) {
        ++n;
        a->Title->Caption = "axis " + std::to_string(n);
        a->Title->Font->Color = TColor(0x050505 * n);
        a->Title->Angle = 45 * n;
    }
}

void ExpectSameTitle(TChartTitle* a, TChartTitle* b)
{
    EXPECT_EQ(AnsiString(a->Text->Text), AnsiString(b->Text->Text));
    EXPECT_EQ(TColor(a->Font->Color), TColor(b->Font->Color));
    EXPECT_EQ(TFontStyles(a->Font->Style), TFontStyles(b->Font->Style));
    EXPECT_EQ(TColor(a->Brush->Color), TColor(b->Brush->Color));
    EXPECT_EQ(TBrushStyle(a->Brush->Style), TBrushStyle(b->Brush->Style));
    EXPECT_EQ(TColor(a->Frame->Color), TColor(b->Frame->Color));
    EXPECT_EQ(a->Frame->GetVisible(), b->Frame->GetVisible());
    EXPECT_EQ(int(a->Frame->Width), int(b->Frame->Width));
    EXPECT_EQ(a->GetColor(), b->GetColor());
    EXPECT_EQ(a->GetVisible(), b->GetVisible());
    EXPECT_EQ(a->GetAlignment(), b->GetAlignment());
}

// What the configuration of a chart is made of: its parts, as another chart has them.
void ExpectSameParts(TChart& a, TChart& b)
{
    TChartTitle* const aTitles[] = {a.Title, a.SubTitle, a.Foot, a.SubFoot};
    TChartTitle* const bTitles[] = {b.Title, b.SubTitle, b.Foot, b.SubFoot};
    for (int i = 0; i < 4; ++i) {
        // Adds the index to a failure's message, which would otherwise not tell which of the four
        // titles differs.
        SCOPED_TRACE(i);
        ExpectSameTitle(aTitles[i], bTitles[i]);
    }
    EXPECT_EQ(TColor(a.Frame->Color), TColor(b.Frame->Color));
    EXPECT_EQ(TPenStyle(a.Frame->Style), TPenStyle(b.Frame->Style));
    EXPECT_EQ(a.Frame->GetVisible(), b.Frame->GetVisible());
    EXPECT_EQ(a.Gradient->GetVisible(), b.Gradient->GetVisible());
    EXPECT_EQ(a.Gradient->GetStartColor(), b.Gradient->GetStartColor());
    EXPECT_EQ(a.Gradient->GetEndColor(), b.Gradient->GetEndColor());
    EXPECT_EQ(a.Gradient->GetDirection(), b.Gradient->GetDirection());
    EXPECT_EQ(a.Legend->GetVisible(), b.Legend->GetVisible());
    EXPECT_EQ(a.Legend->GetAlignment(), b.Legend->GetAlignment());
    EXPECT_EQ(AnsiString(a.Legend->Font->Name), AnsiString(b.Legend->Font->Name));
    // ChangeParts sets the font's Size; the Height compared here is the same measure in pixels.
    EXPECT_EQ(int(a.Legend->Font->Height), int(b.Legend->Font->Height));
    EXPECT_EQ(TBrushStyle(a.Legend->Brush->Style), TBrushStyle(b.Legend->Brush->Style));
    EXPECT_EQ(TColor(a.Legend->Frame->Color), TColor(b.Legend->Frame->Color));
    EXPECT_EQ(a.Legend->GetColor(), b.Legend->GetColor());
    EXPECT_EQ(a.Zoom->GetAllow(), b.Zoom->GetAllow());
    EXPECT_EQ(a.Zoom->GetAnimated(), b.Zoom->GetAnimated());
    EXPECT_EQ(a.Zoom->GetAnimatedSteps(), b.Zoom->GetAnimatedSteps());
    EXPECT_EQ(a.Zoom->GetMinPixels(), b.Zoom->GetMinPixels());
    EXPECT_EQ(TColor(a.Zoom->Pen->Color), TColor(b.Zoom->Pen->Color));
    EXPECT_EQ(a.Zoom->Pen->GetVisible(), b.Zoom->Pen->GetVisible());
    EXPECT_EQ(TColor(a.Zoom->Brush->Color), TColor(b.Zoom->Brush->Color));
    EXPECT_EQ(TBrushStyle(a.Zoom->Brush->Style), TBrushStyle(b.Zoom->Brush->Style));
    TChartAxis* const aAxes[] = {a.LeftAxis, a.TopAxis, a.BottomAxis, a.RightAxis};
    TChartAxis* const bAxes[] = {b.LeftAxis, b.TopAxis, b.BottomAxis, b.RightAxis};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(aAxes[i]->Title->GetCaption(), bAxes[i]->Title->GetCaption());
        EXPECT_EQ(TColor(aAxes[i]->Title->Font->Color), TColor(bAxes[i]->Title->Font->Color));
        EXPECT_EQ(aAxes[i]->Title->GetAngle(), bAxes[i]->Title->GetAngle());
    }
}

} // namespace

TEST(ChartStream, PartsComeBackIntoAFreshChartAndSeriesStayOut)
{
    TForm form(nullptr);
    TChart a(&form);
    a.Name = "Chart1";
    TLineSeries series(&form);
    series.Name = "SeriesOfTheForm";
    series.Title = "Series title";
    series.ParentChart = &a;
    series.AddXY(1, 2, "point label");

    // A fresh chart writes none of its parts: only what differs from a new one is written.
    const std::string fresh = Bytes(&a);
    for (const char* part : {"Title", "Legend", "Gradient", "Zoom", "Frame", "Axis", "Font"})
        EXPECT_EQ(fresh.find(part), std::string::npos) << part;

    ChangeParts(a);
    const std::string bytes = Bytes(&a);
    // Properties of nested parts are written under their full dotted path as plain text, which is
    // why a search in the bytes finds them.
    for (const char* name : {"Title.Text.Strings", "LeftAxis.Title.Caption", "Legend.Font.Name",
                             "Zoom.Pen.Visible", "Gradient.Direction", "SubFoot.Frame.Width"})
        EXPECT_NE(bytes.find(name), std::string::npos) << name;
    // The series belongs to the form, not to the chart's stream, so neither its name, class, title
    // nor point labels may appear there.
    for (const char* series : {"SeriesOfTheForm", "Series title", "point label", "TLineSeries"})
        EXPECT_EQ(bytes.find(series), std::string::npos) << series;

    // This chart has no owner, so it can later take the name Chart1 too; two components of one
    // owner may not share a name.
    TChart b(nullptr);
    ReadInto(bytes, &b);
    ExpectSameParts(a, b);
    // Written again, the chart read back gives the same bytes.
    b.Name = "Chart1";
    // Compared only after both charts have the same name, so a difference in the bytes comes from
    // the parts. This also catches a setting that ExpectSameParts does not compare.
    EXPECT_EQ(Bytes(&b), bytes);
}

TEST(ChartParts, AssignCopiesEveryPartWhole)
{
    TChart a(nullptr), b(nullptr);
    ChangeParts(a);
    for (int i = 0; i < 4; ++i) {
        TChartTitle* const from[] = {a.Title, a.SubTitle, a.Foot, a.SubFoot};
        TChartTitle* const to[] = {b.Title, b.SubTitle, b.Foot, b.SubFoot};
        to[i]->Assign(from[i]);
    }
    b.Frame->Assign(a.Frame);
    b.Gradient->Assign(a.Gradient);
    b.Legend->Assign(a.Legend);
    b.Zoom->Assign(a.Zoom);
    b.LeftAxis->Title->Assign(a.LeftAxis->Title);
    b.TopAxis->Title->Assign(a.TopAxis->Title);
    b.BottomAxis->Title->Assign(a.BottomAxis->Title);
    b.RightAxis->Title->Assign(a.RightAxis->Title);
    ExpectSameParts(a, b);
    // The copies are the target's own: changing the source leaves them.
    a.Title->Text->Clear();
    a.Legend->Font->Color = clLime;
    // Two lines are what ChangeParts gave the title; a list shared with the source would be empty
    // now.
    EXPECT_EQ(b.Title->Text->GetCount(), 2);
    EXPECT_NE(TColor(b.Legend->Font->Color), clLime);
    // A plain pen copies into a chart pen without changing its visibility.
    TPen plain;
    plain.Color = clMaroon;
    // The copy from the other chart had hidden this frame. It is shown again first, so that the
    // last check proves the plain pen, which has no visibility to give, left it alone.
    b.Frame->Visible = true;
    b.Frame->Assign(&plain);
    EXPECT_EQ(TColor(b.Frame->Color), clMaroon);
    EXPECT_TRUE(b.Frame->GetVisible());
}
