// A small chart: a panel that plots series of values against four axes, with titles above and below,
// a legend, a frame around the plotting area and a background in one colour or a gradient.
//
// A series (TChartSeries) is a component of its owner (the form) shown in one chart, its ParentChart;
// it keeps its values in value lists (TChartValueList), x and y, plus a label and a colour per point.
// Line, point and arrow series draw their points in their own way. The chart's parts (titles,
// legend, gradient, zoom, axes, pens) are objects the chart owns; every change of one repaints the
// chart. The chart's published properties write its parts as sub-objects ("Title.Text",
// "LeftAxis.Title.Caption"); series are not part of the chart's stream.
//
// Properties are written as in the class library: chart->Title->Font->Color = clRed,
// series->XValues->Count, series->XValue[i], chart->Series[i].
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/Classes.h"
#include "classlib/win/ComCtrls.h"
#include "classlib/win/Controls.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Graphics.h"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

class TChart;
class TChartSeries;
struct TPublishedTable;

// The colour that stands for "the series' own colour" where a point or a part is given one.
constexpr TColor clTeeColor = clDefault;

// An indexed property: Name[i] reads through Get(i) and, with a Set, writes through Set(i, value).
template <class Owner, class T, auto Get, auto Set = nullptr>
class TIndexedProperty {
public:
    explicit TIndexedProperty(Owner* owner) : owner_(owner) {}
    TIndexedProperty(const TIndexedProperty&) = delete;

    class TItem {
    public:
        TItem(Owner* owner, int index) : owner_(owner), index_(index) {}
        operator T() const { return (owner_->*Get)(index_); }
        // A property of objects gives their members too: chart->Series[i]->Title.
        T operator->() const requires std::is_pointer_v<T> { return T(*this); }
        TItem& operator=(const T& value) requires(!std::is_null_pointer_v<decltype(Set)>)
        {
            (owner_->*Set)(index_, value);
            return *this;
        }
        TItem& operator=(const TItem& other) requires(!std::is_null_pointer_v<decltype(Set)>)
        {
            return *this = T(other);
        }

    private:
        Owner* owner_;
        int index_;
    };
    TItem operator[](int index) const { return TItem(owner_, index); }

private:
    Owner* owner_;
};

// A pen of the chart: a pen that can also be switched off.
class TChartPen : public TPen {
public:
    // A solid pen one unit wide in the colour, shown or not.
    explicit TChartPen(TColor color = clBlack, bool visible = true);

    bool GetVisible() const { return visible_; }
    void SetVisible(const bool& value);
    TProperty<TChartPen, bool, &TChartPen::GetVisible, &TChartPen::SetVisible> Visible{this};

    // Colour, width and style; the visibility too from another chart pen.
    void Assign(const TPen* source);

private:
    bool visible_;
};

// A title of the chart (Title, SubTitle, Foot, SubFoot): lines of text in a box of its own.
class TChartTitle {
public:
    explicit TChartTitle(TChart* chart);
    TChartTitle(const TChartTitle&) = delete;
    TChartTitle& operator=(const TChartTitle&) = delete;
    ~TChartTitle();

    // The lines shown, one under the other; none to start with.
    TStrings* const Text;
    // clBlue for the title, clRed for the foot texts.
    TFont* const Font;
    // The box's pattern: bsClear (no box) to start with; a solid brush fills the box with Color, a
    // hatched one draws its lines in the brush's colour over Color.
    TBrush* const Brush;
    // The box's outline; hidden to start with.
    TChartPen* const Frame;

    TColor GetColor() const { return color_; }
    void SetColor(const TColor& value);
    // The box's colour; clBtnFace to start with.
    TProperty<TChartTitle, TColor, &TChartTitle::GetColor, &TChartTitle::SetColor> Color{this};
    bool GetVisible() const { return visible_; }
    void SetVisible(const bool& value);
    // Shown while it has text; true to start with.
    TProperty<TChartTitle, bool, &TChartTitle::GetVisible, &TChartTitle::SetVisible> Visible{this};
    TAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(const TAlignment& value);
    // Where the lines stand across the chart; taCenter to start with.
    TProperty<TChartTitle, TAlignment, &TChartTitle::GetAlignment, &TChartTitle::SetAlignment> Alignment{
        this};

    // Copies the text, font, brush, frame, colour, visibility and alignment.
    void Assign(const TChartTitle* source);
    // The chart that shows it.
    TChart* ParentChart() const { return chart_; }

private:
    friend class TChart;
    TChart* chart_;
    std::unique_ptr<TStringList> text_;
    TColor color_ = clBtnFace;
    bool visible_ = true;
    TAlignment alignment_ = taCenter;
    TRect shown_; // where the last layout put it (empty when it takes no room)

    void Changed();
};

// Where the legend stands.
enum TLegendAlignment : uint8_t { laLeft, laRight, laTop, laBottom };

// The list of the series' titles with their colours beside the plotting area.
class TChartLegend {
public:
    explicit TChartLegend(TChart* chart);
    TChartLegend(const TChartLegend&) = delete;
    TChartLegend& operator=(const TChartLegend&) = delete;
    ~TChartLegend();

    bool GetVisible() const { return visible_; }
    void SetVisible(const bool& value);
    // True to start with.
    TProperty<TChartLegend, bool, &TChartLegend::GetVisible, &TChartLegend::SetVisible> Visible{this};
    TLegendAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(const TLegendAlignment& value);
    // laRight to start with.
    TProperty<TChartLegend, TLegendAlignment, &TChartLegend::GetAlignment, &TChartLegend::SetAlignment>
        Alignment{this};
    // clBlack to start with.
    TFont* const Font;
    // The box's pattern: solid to start with (filled with Color).
    TBrush* const Brush;
    // The box's outline: shown, black.
    TChartPen* const Frame;
    TColor GetColor() const { return color_; }
    void SetColor(const TColor& value);
    // clWhite to start with.
    TProperty<TChartLegend, TColor, &TChartLegend::GetColor, &TChartLegend::SetColor> Color{this};

    // Copies the visibility, alignment, font, brush, frame and colour.
    void Assign(const TChartLegend* source);

private:
    friend class TChart;
    TChart* chart_;
    bool visible_ = true;
    TLegendAlignment alignment_ = laRight;
    TColor color_ = clWhite;
    TRect shown_;

    void Changed();
};

// Which way a gradient runs from its start colour to its end colour.
enum TGradientDirection : uint8_t { gdTopBottom, gdBottomTop, gdLeftRight, gdRightLeft };

// The chart's background as a gradient instead of its Color.
class TChartGradient {
public:
    explicit TChartGradient(TChart* chart) : chart_(chart) {}
    TChartGradient(const TChartGradient&) = delete;
    TChartGradient& operator=(const TChartGradient&) = delete;

    bool GetVisible() const { return visible_; }
    void SetVisible(const bool& value);
    // False to start with.
    TProperty<TChartGradient, bool, &TChartGradient::GetVisible, &TChartGradient::SetVisible> Visible{this};
    TColor GetStartColor() const { return startColor_; }
    void SetStartColor(const TColor& value);
    // clWhite to start with.
    TProperty<TChartGradient, TColor, &TChartGradient::GetStartColor, &TChartGradient::SetStartColor>
        StartColor{this};
    TColor GetEndColor() const { return endColor_; }
    void SetEndColor(const TColor& value);
    // clYellow to start with.
    TProperty<TChartGradient, TColor, &TChartGradient::GetEndColor, &TChartGradient::SetEndColor> EndColor{
        this};
    TGradientDirection GetDirection() const { return direction_; }
    void SetDirection(const TGradientDirection& value);
    // gdTopBottom to start with.
    TProperty<TChartGradient, TGradientDirection, &TChartGradient::GetDirection,
              &TChartGradient::SetDirection>
        Direction{this};

    // Copies the visibility, both colours and the direction.
    void Assign(const TChartGradient* source);

private:
    TChart* chart_;
    bool visible_ = false;
    TColor startColor_ = clWhite;
    TColor endColor_ = clYellow;
    TGradientDirection direction_ = gdTopBottom;

    void Changed();
};

// The zoom settings a program keeps with the chart (whether it lets the user zoom, the animation, the
// smallest drag, the rectangle's pen and brush); the chart itself does not zoom.
class TChartZoom {
public:
    TChartZoom();
    TChartZoom(const TChartZoom&) = delete;
    TChartZoom& operator=(const TChartZoom&) = delete;
    ~TChartZoom();

    bool GetAllow() const { return allow_; }
    void SetAllow(const bool& value) { allow_ = value; }
    // True to start with.
    TProperty<TChartZoom, bool, &TChartZoom::GetAllow, &TChartZoom::SetAllow> Allow{this};
    bool GetAnimated() const { return animated_; }
    void SetAnimated(const bool& value) { animated_ = value; }
    // False to start with.
    TProperty<TChartZoom, bool, &TChartZoom::GetAnimated, &TChartZoom::SetAnimated> Animated{this};
    int GetAnimatedSteps() const { return animatedSteps_; }
    void SetAnimatedSteps(const int& value) { animatedSteps_ = value; }
    // 8 to start with.
    TProperty<TChartZoom, int, &TChartZoom::GetAnimatedSteps, &TChartZoom::SetAnimatedSteps> AnimatedSteps{
        this};
    int GetMinPixels() const { return minPixels_; }
    void SetMinPixels(const int& value) { minPixels_ = value; }
    // 16 to start with.
    TProperty<TChartZoom, int, &TChartZoom::GetMinPixels, &TChartZoom::SetMinPixels> MinPixels{this};
    // Shown, black.
    TChartPen* const Pen;
    // bsClear to start with.
    TBrush* const Brush;

    // Copies the permission, the animation, the smallest drag and the pen and brush.
    void Assign(const TChartZoom* source);

private:
    bool allow_ = true;
    bool animated_ = false;
    int animatedSteps_ = 8;
    int minPixels_ = 16;
};

// The title of an axis, written along it.
class TChartAxisTitle {
public:
    TChartAxisTitle(TChart* chart, int angle);
    TChartAxisTitle(const TChartAxisTitle&) = delete;
    TChartAxisTitle& operator=(const TChartAxisTitle&) = delete;
    ~TChartAxisTitle();

    AnsiString GetCaption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    // Empty (no title) to start with.
    TProperty<TChartAxisTitle, AnsiString, &TChartAxisTitle::GetCaption, &TChartAxisTitle::SetCaption>
        Caption{this};
    // clBlack to start with.
    TFont* const Font;
    int GetAngle() const { return angle_; }
    void SetAngle(const int& value);
    // Degrees counter-clockwise: 0 on the bottom and top axes, 90 on the left and 270 on the right
    // one to start with.
    TProperty<TChartAxisTitle, int, &TChartAxisTitle::GetAngle, &TChartAxisTitle::SetAngle> Angle{this};

    // Copies the caption, font and angle.
    void Assign(const TChartAxisTitle* source);

private:
    TChart* chart_;
    AnsiString caption_;
    int angle_;

    void Changed();
};

// The axes a series is shown against.
enum THorizAxis : uint8_t { aTopAxis, aBottomAxis, aBothHorizAxis, aCustomHorizAxis };
enum TVertAxis : uint8_t { aLeftAxis, aRightAxis, aBothVertAxis, aCustomVertAxis };

// One of the chart's four axes: its range of values, its line, ticks, labels, grid and title.
class TChartAxis {
public:
    TChartAxis(TChart* chart, bool horizontal, bool otherSide);
    TChartAxis(const TChartAxis&) = delete;
    TChartAxis& operator=(const TChartAxis&) = delete;
    ~TChartAxis();

    // The range. An Automatic axis takes the smallest and largest value of the series shown against
    // it (0 and 0 without any); setting either end, or SetMinMax, ends Automatic.
    double GetMinimum() const;
    void SetMinimum(const double& value);
    double GetMaximum() const;
    void SetMaximum(const double& value);
    TProperty<TChartAxis, double, &TChartAxis::GetMinimum, &TChartAxis::SetMinimum> Minimum{this};
    TProperty<TChartAxis, double, &TChartAxis::GetMaximum, &TChartAxis::SetMaximum> Maximum{this};
    // Both ends at once; Automatic ends.
    void SetMinMax(double minimum, double maximum);
    bool GetAutomatic() const { return automatic_; }
    void SetAutomatic(const bool& value);
    // True to start with.
    TProperty<TChartAxis, bool, &TChartAxis::GetAutomatic, &TChartAxis::SetAutomatic> Automatic{this};
    bool GetExactDateTime() const { return exactDateTime_; }
    void SetExactDateTime(const bool& value) { exactDateTime_ = value; }
    // A date-time axis wants whole calendar steps (kept for the program; the labels here are numbers);
    // true to start with.
    TProperty<TChartAxis, bool, &TChartAxis::GetExactDateTime, &TChartAxis::SetExactDateTime> ExactDateTime{
        this};
    bool GetVisible() const { return visible_; }
    void SetVisible(const bool& value);
    // True to start with: the line, ticks, labels, title and the grid (while its pen is shown) are
    // drawn.
    TProperty<TChartAxis, bool, &TChartAxis::GetVisible, &TChartAxis::SetVisible> Visible{this};

    TChartAxisTitle* const Title;
    // The labels' font: clBlack.
    TFont* const LabelsFont;
    // The axis line: black, two units wide.
    TChartPen* const Axis;
    // A line across the plotting area at every label: shown, clGray, dotted.
    TChartPen* const Grid;
    // Lines between the grid lines: hidden, clGray, dotted.
    TChartPen* const MinorGrid;
    // Short marks outside the axis: Ticks at the labels (shown, clDkGray), MinorTicks between them
    // (shown, clDkGray), TicksInner at the labels on the inner side (hidden, clDkGray).
    TChartPen* const Ticks;
    TChartPen* const MinorTicks;
    TChartPen* const TicksInner;

    // The pixel of the chart at which the value lies on this axis: an x for the bottom and top axis,
    // a y for the left and right axis, inside ChartRect while the value is in the range. A range of
    // zero width puts every value at the axis's start.
    int CalcPosValue(double value) const;
    bool Horizontal() const { return horizontal_; }
    // The right axis of the vertical pair, the top one of the horizontal pair.
    bool OtherSide() const { return otherSide_; }
    TChart* ParentChart() const { return chart_; }

private:
    friend class TChart;
    TChart* chart_;
    bool horizontal_;
    bool otherSide_;
    mutable double minimum_ = 0;
    mutable double maximum_ = 0;
    bool automatic_ = true;
    bool exactDateTime_ = true;
    bool visible_ = true;

    // An automatic axis's range, taken from the series now.
    void Adjust() const;
    void Changed();
};

// The order a value list keeps its values in.
enum TChartListOrder : uint8_t { loNone, loAscending, loDescending };

// The values of one kind (x, y, an arrow's end) of a series, by point.
class TChartValueList {
public:
    TChartValueList(TChartSeries* series, TChartListOrder order);
    TChartValueList(const TChartValueList&) = delete;
    TChartValueList& operator=(const TChartValueList&) = delete;

    int GetCount() const { return int(values_.size()); }
    TProperty<TChartValueList, int, &TChartValueList::GetCount> Count{this};
    TChartListOrder GetOrder() const { return order_; }
    void SetOrder(const TChartListOrder& value) { order_ = value; }
    // The order AddXY keeps the series' x values in (the x list's); the values already there are not
    // sorted.
    TProperty<TChartValueList, TChartListOrder, &TChartValueList::GetOrder, &TChartValueList::SetOrder> Order{
        this};
    // Value[i], from 0. An index outside 0..Count-1 raises EListError.
    double GetValue(int index) const;
    void SetValue(int index, const double& value);
    TIndexedProperty<TChartValueList, double, &TChartValueList::GetValue, &TChartValueList::SetValue> Value{
        this};
    // The first and the last value; an empty list raises EListError.
    double GetFirst() const { return GetValue(0); }
    double GetLast() const { return GetValue(GetCount() - 1); }
    TProperty<TChartValueList, double, &TChartValueList::GetFirst> First{this};
    TProperty<TChartValueList, double, &TChartValueList::GetLast> Last{this};
    bool GetDateTime() const { return dateTime_; }
    void SetDateTime(const bool& value);
    // The values are dates and times (days since 30 December 1899), a flag for the program; false to
    // start with.
    TProperty<TChartValueList, bool, &TChartValueList::GetDateTime, &TChartValueList::SetDateTime> DateTime{
        this};

    TChartSeries* Owner() const { return series_; }

private:
    friend class TChartSeries;
    friend class TArrowSeries;
    TChartSeries* series_;
    TChartListOrder order_;
    bool dateTime_ = false;
    std::vector<double> values_;
};

// The marks of a series: each point's label (or its y value) in a small box above the point.
class TSeriesMarks {
public:
    explicit TSeriesMarks(TChartSeries* series);
    TSeriesMarks(const TSeriesMarks&) = delete;
    TSeriesMarks& operator=(const TSeriesMarks&) = delete;
    ~TSeriesMarks();

    TColor GetBackColor() const { return backColor_; }
    void SetBackColor(const TColor& value);
    // The boxes' colour: a light yellow (0x80FFFF) to start with.
    TProperty<TSeriesMarks, TColor, &TSeriesMarks::GetBackColor, &TSeriesMarks::SetBackColor> BackColor{this};
    // clBlack to start with.
    TFont* const Font;
    bool GetVisible() const { return visible_; }
    void SetVisible(const bool& value);
    // False to start with.
    TProperty<TSeriesMarks, bool, &TSeriesMarks::GetVisible, &TSeriesMarks::SetVisible> Visible{this};

private:
    TChartSeries* series_;
    TColor backColor_ = TColor(0x80FFFF);
    bool visible_ = false;
};

// A series: points of x and y values, each with a label and a colour, shown in a chart.
class TChartSeries : public TComponent {
public:
    explicit TChartSeries(TComponent* owner);
    // Leaves its chart.
    ~TChartSeries() override;

    const char* ClassName() const override { return "TChartSeries"; }

    // Order: x ascending, y none.
    TChartValueList* const XValues;
    TChartValueList* const YValues;
    // The number of points.
    int Count() const { return XValues->GetCount(); }

    // The point's x and y; an index outside 0..Count()-1 raises EListError.
    double GetxValue(int index) const { return XValues->GetValue(index); }
    void SetxValue(int index, const double& value) { XValues->SetValue(index, value); }
    double GetyValue(int index) const { return YValues->GetValue(index); }
    void SetyValue(int index, const double& value) { YValues->SetValue(index, value); }
    TIndexedProperty<TChartSeries, double, &TChartSeries::GetxValue, &TChartSeries::SetxValue> XValue{this};
    TIndexedProperty<TChartSeries, double, &TChartSeries::GetyValue, &TChartSeries::SetyValue> YValue{this};
    // The point's label (empty for none) and colour (clTeeColor: the series' colour); an index
    // outside the points raises EListError.
    AnsiString GetXLabel(int index) const;
    void SetXLabel(int index, const AnsiString& value);
    TIndexedProperty<TChartSeries, AnsiString, &TChartSeries::GetXLabel, &TChartSeries::SetXLabel> XLabel{
        this};
    TColor GetValueColor(int index) const;
    void SetValueColor(int index, const TColor& value);
    // Reading gives the colour the point is drawn in: its own, or the series' for clTeeColor.
    TIndexedProperty<TChartSeries, TColor, &TChartSeries::GetValueColor, &TChartSeries::SetValueColor>
        ValueColor{this};

    TColor GetSeriesColor() const { return seriesColor_; }
    void SetSeriesColor(const TColor& value);
    // clTeeColor until the series is given to a chart, which then gives it the colour of its place
    // in the chart's palette.
    TProperty<TChartSeries, TColor, &TChartSeries::GetSeriesColor, &TChartSeries::SetSeriesColor> SeriesColor{
        this};
    AnsiString GetTitle() const { return title_; }
    void SetTitle(const AnsiString& value);
    // Shown in the legend (the series' Name while empty); empty to start with.
    TProperty<TChartSeries, AnsiString, &TChartSeries::GetTitle, &TChartSeries::SetTitle> Title{this};
    THorizAxis GetHorizAxis() const { return horizAxis_; }
    void SetHorizAxis(const THorizAxis& value);
    // aBottomAxis to start with.
    TProperty<TChartSeries, THorizAxis, &TChartSeries::GetHorizAxis, &TChartSeries::SetHorizAxis> HorizAxis{
        this};
    TVertAxis GetVertAxis() const { return vertAxis_; }
    void SetVertAxis(const TVertAxis& value);
    // aLeftAxis to start with.
    TProperty<TChartSeries, TVertAxis, &TChartSeries::GetVertAxis, &TChartSeries::SetVertAxis> VertAxis{this};
    TSeriesMarks* const Marks;
    bool GetActive() const { return active_; }
    void SetActive(const bool& value);
    // Drawn (and counted by automatic axes); true to start with.
    TProperty<TChartSeries, bool, &TChartSeries::GetActive, &TChartSeries::SetActive> Active{this};

    TChart* GetParentChart() const { return chart_; }
    // Moves the series to the end of that chart's list (out of the chart it was in); null takes it
    // out of its chart.
    void SetParentChart(TChart* const& value);
    TProperty<TChartSeries, TChart*, &TChartSeries::GetParentChart, &TChartSeries::SetParentChart>
        ParentChart{this};

    // Takes every point away.
    virtual void Clear();
    // A point; answers its index. While the x list is ascending (descending) the point goes after
    // the last one whose x is not greater (not smaller), otherwise to the end.
    int AddXY(double x, double y, const AnsiString& label = "", TColor color = clTeeColor);

    // Called when something that changes the picture changed: repaints the chart.
    void Repaint();

protected:
    // A value list of the series' own kind beyond x and y, kept in step with the points.
    TChartValueList* AddValueList(TChartListOrder order);
    // Draws the series onto the chart's canvas, against its axes.
    virtual void DrawValues(TCanvas* canvas) = 0;
    // The value range the series spans along one of its kinds of axis (the end lists of an arrow
    // count too); false when it has no points.
    virtual bool ValueRange(bool horizontal, double& lowest, double& highest) const;
    // The chart's pixel of a point.
    TPoint PointAt(double x, double y) const;
    // The point's marks in the marks' box.
    void DrawMarks(TCanvas* canvas);
    // The values changed: the axes' ranges follow them.
    void ValuesChanged();

private:
    friend class TChart;
    friend class TChartAxis;
    friend class TChartValueList;
    std::vector<std::unique_ptr<TChartValueList>> lists_;
    std::vector<AnsiString> labels_;
    std::vector<TColor> colors_;
    TChart* chart_ = nullptr;
    TColor seriesColor_ = clTeeColor;
    AnsiString title_;
    THorizAxis horizAxis_ = aBottomAxis;
    TVertAxis vertAxis_ = aLeftAxis;
    bool active_ = true;

    void CheckIndex(int index) const;
};

// How a point series marks its points.
enum TSeriesPointerStyle : uint8_t {
    psRectangle,
    psCircle,
    psTriangle,
    psDownTriangle,
    psCross,
    psDiagCross,
    psStar,
    psDiamond,
    psSmallDot
};

// The mark drawn at each point of a series.
class TSeriesPointer {
public:
    explicit TSeriesPointer(TChartSeries* series, bool visible);
    TSeriesPointer(const TSeriesPointer&) = delete;
    TSeriesPointer& operator=(const TSeriesPointer&) = delete;
    ~TSeriesPointer();

    // The inside; clTeeColor (the point's colour) to start with.
    TBrush* const Brush;
    // The outline: shown, black.
    TChartPen* const Pen;
    bool GetVisible() const { return visible_; }
    void SetVisible(const bool& value);
    TProperty<TSeriesPointer, bool, &TSeriesPointer::GetVisible, &TSeriesPointer::SetVisible> Visible{this};
    TSeriesPointerStyle GetStyle() const { return style_; }
    void SetStyle(const TSeriesPointerStyle& value);
    // psRectangle to start with.
    TProperty<TSeriesPointer, TSeriesPointerStyle, &TSeriesPointer::GetStyle, &TSeriesPointer::SetStyle>
        Style{this};

    // The mark centred on the point, in the point's colour where the brush says so.
    void Draw(TCanvas* canvas, TPoint at, TColor pointColor) const;

private:
    TChartSeries* series_;
    bool visible_;
    TSeriesPointerStyle style_ = psRectangle;
};

// A series whose points may be joined by a line and marked with a pointer.
class TCustomSeries : public TChartSeries {
public:
    // The pointer's and the line's visibility as the kind of series wants them.
    TCustomSeries(TComponent* owner, bool pointerVisible, bool lineVisible);
    ~TCustomSeries() override;

    const char* ClassName() const override { return "TCustomSeries"; }

    TSeriesPointer* const Pointer;
    // The line from point to point, in each point's colour with this pen's width and style (its own
    // colour is not drawn).
    TChartPen* const LinePen;

protected:
    void DrawValues(TCanvas* canvas) override;
};

// Points joined by a line; the pointer hidden to start with.
class TLineSeries : public TCustomSeries {
public:
    explicit TLineSeries(TComponent* owner) : TCustomSeries(owner, false, true) {}
    const char* ClassName() const override { return "TLineSeries"; }
};

// Points marked by the pointer; the line hidden to start with.
class TPointSeries : public TCustomSeries {
public:
    explicit TPointSeries(TComponent* owner) : TCustomSeries(owner, true, false) {}
    const char* ClassName() const override { return "TPointSeries"; }
};

// Arrows from each point (x, y) to its end (EndXValues, EndYValues), drawn in the point's colour.
class TArrowSeries : public TPointSeries {
public:
    explicit TArrowSeries(TComponent* owner);
    const char* ClassName() const override { return "TArrowSeries"; }

    // Order none.
    TChartValueList* const EndXValues;
    TChartValueList* const EndYValues;

    // An arrow from (x0, y0) to (x1, y1); answers its index (placed as AddXY places a point).
    int AddArrow(double x0, double y0, double x1, double y1, const AnsiString& label = "",
                 TColor color = clTeeColor);

protected:
    void DrawValues(TCanvas* canvas) override;
    bool ValueRange(bool horizontal, double& lowest, double& highest) const override;
};

// The canvas a chart gives out beside its painting: it draws straight onto the chart's window (a
// device context of the window's, taken when first needed and given back when the chart paints or
// loses its window). Without a window it has no device context, and drawing does nothing.
class TChartCanvas : public TCanvas {
public:
    explicit TChartCanvas(TChart* chart) : chart_(chart) {}
    ~TChartCanvas() override;
    // Gives the device context back to the window.
    void Release();

protected:
    void CreateHandle() override;

private:
    TChart* chart_;
    HWND window_ = nullptr;
};

// The chart: a panel (raised outer bevel, clBtnFace) that lays out its titles, legend and axes and
// plots its series in the rectangle left between them (ChartRect).
class TChart : public TCustomPanel {
public:
    explicit TChart(TComponent* owner);
    // Its series stay with their owner, without a chart.
    ~TChart() override;

    const char* ClassName() const override { return "TChart"; }
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    TChartTitle* const Title;
    TChartTitle* const SubTitle;
    TChartTitle* const Foot;
    TChartTitle* const SubFoot;
    // The line around the plotting area: shown, black.
    TChartPen* const Frame;
    TChartGradient* const Gradient;
    TChartLegend* const Legend;
    TChartZoom* const Zoom;
    TChartAxis* const LeftAxis;
    TChartAxis* const TopAxis;
    TChartAxis* const BottomAxis;
    TChartAxis* const RightAxis;

    // The zoom's animation (Zoom->Animated, Zoom->AnimatedSteps).
    bool GetAnimatedZoom() const { return Zoom->GetAnimated(); }
    void SetAnimatedZoom(const bool& value) { Zoom->SetAnimated(value); }
    TProperty<TChart, bool, &TChart::GetAnimatedZoom, &TChart::SetAnimatedZoom> AnimatedZoom{this};
    int GetAnimatedZoomSteps() const { return Zoom->GetAnimatedSteps(); }
    void SetAnimatedZoomSteps(const int& value) { Zoom->SetAnimatedSteps(value); }
    TProperty<TChart, int, &TChart::GetAnimatedZoomSteps, &TChart::SetAnimatedZoomSteps> AnimatedZoomSteps{
        this};

    // The series in drawing order (the last drawn over the others).
    int SeriesCount() const { return int(series_.size()); }
    // Null outside 0..SeriesCount()-1.
    TChartSeries* GetSeries(int index) const
    {
        return index >= 0 && index < SeriesCount() ? series_[size_t(index)] : nullptr;
    }
    TIndexedProperty<TChart, TChartSeries*, &TChart::GetSeries> Series{this};
    // The series' place in the list, -1 when it is not in this chart.
    int SeriesIndexOf(const TChartSeries* series) const;
    // Adds the series at the end (taking it from the chart it was in); a series already here stays.
    void AddSeries(TChartSeries* series);
    // Takes the series out of the chart; one that is not in it is left alone.
    void RemoveSeries(TChartSeries* series);
    // Moves the series one place towards the end of the list (drawn later), or towards its start;
    // at that end already, or not in the chart, it stays.
    void SeriesDown(TChartSeries* series);
    void SeriesUp(TChartSeries* series);

    // The plotting area in client coordinates, as the layout for the present size and parts puts it.
    TRect GetChartRect();
    TProperty<TChart, TRect, &TChart::GetChartRect> ChartRect{this};
    // Draws onto the chart's window outside its painting (see TChartCanvas).
    TChartCanvas* const Canvas;
    // The chart's Color, with clDefault taken as clBtnFace.
    TColor GetBackColor() const;
    // The screen shows more than 256 colours (more than 8 bits a pixel).
    bool IsScreenHighColor() const;

    // Something of the chart changed: the layout is made again and the chart repainted.
    void Changed();

protected:
    void Paint() override;
    void WndProc(TMessage& message) override;
    void Resize() override;

private:
    friend class TChartSeries;
    friend class TChartAxis;
    std::vector<TChartSeries*> series_;
    TRect chartRect_;
    bool layoutValid_ = false;
    bool rangesValid_ = false;

    void Layout(TCanvas* canvas);
    void DrawBackground(TCanvas* canvas);
    void DrawTitle(TCanvas* canvas, TChartTitle* title);
    void DrawAxis(TCanvas* canvas, TChartAxis* axis);
    void DrawLegend(TCanvas* canvas);
    // The axes' automatic ranges are worked out again when next read.
    void RangesChanged();
    void AdjustRanges();
};
