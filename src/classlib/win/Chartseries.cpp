// The chart's series: value lists, points with labels and colours, and the drawing of line, point and
// arrow series.
#include "classlib/win/Chart.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Stores the points of a series as parallel lists: values, labels and colours at one index belong
// to the same point, and AddXY and Clear change them together. Changes are passed to the chart in
// one of two ways, Repaint for looks and ValuesChanged for whatever can move an axis range.
// ValueRange reports the extent of the values, and the DrawValues methods turn them into pixels
// through PointAt, which needs the series to be in a chart. NaN marks a missing value, which is
// left out of ranges and drawing. TArrowSeries adds two lists for the end points and extends both
// steps to them.
[[noreturn]] void IndexError(int index)
{
    throw EListError(AnsiString().sprintf("List index out of bounds (%d)", index));
}

// Draws with the canvas's pen and brush through a GDI call the canvas does not offer.
void WithTools(TCanvas* canvas, const std::function<void(HDC)>& draw)
{
    HDC dc = canvas->Handle;
    if (!dc)
        return;
    // The former pen and brush are kept and selected back after drawing, since GDI objects should
    // not stay selected in a device context once their owner may delete them.
    HGDIOBJ oldPen = SelectObject(dc, canvas->Pen->Handle);
    HGDIOBJ oldBrush = SelectObject(dc, canvas->Brush->Handle);
    draw(dc);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void Polygon(TCanvas* canvas, const std::vector<POINT>& points)
{
    // The leading :: picks the GDI function; without it the name would mean this helper. GDI
    // closes the figure from the last point to the first and fills it with the brush.
    WithTools(canvas, [&](HDC dc) { ::Polygon(dc, points.data(), int(points.size())); });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TChartValueList

TChartValueList::TChartValueList(TChartSeries* series, TChartListOrder order) : series_(series), order_(order)
{
}

double TChartValueList::GetValue(int index) const
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    return values_[size_t(index)];
}

// The value is replaced where it stands and the point does not move. In an ordered list the caller
// has to keep the order, because the search in AddXY relies on it.
void TChartValueList::SetValue(int index, const double& value)
{
    if (index < 0 || index >= GetCount())
        IndexError(index);
    values_[size_t(index)] = value;
    series_->ValuesChanged();
}

void TChartValueList::SetDateTime(const bool& value)
{
    dateTime_ = value;
    // The flag changes no value, so a redraw is enough and the ranges stay.
    series_->Repaint();
}

// ---------------------------------------------------------------------------------------------
// TSeriesMarks

TSeriesMarks::TSeriesMarks(TChartSeries* series) : Font(new TFont), series_(series)
{
    Font->Color = clBlack;
    // Attached after the colour is set, so that building the marks does not call Repaint on a
    // series whose own constructor is still running.
    Font->OnChange = [this] { series_->Repaint(); };
}

TSeriesMarks::~TSeriesMarks()
{
    delete Font;
}

void TSeriesMarks::SetBackColor(const TColor& value)
{
    backColor_ = value;
    series_->Repaint();
}

void TSeriesMarks::SetVisible(const bool& value)
{
    visible_ = value;
    series_->Repaint();
}

// ---------------------------------------------------------------------------------------------
// TChartSeries

TChartSeries::TChartSeries(TComponent* owner)
    : TComponent(owner), XValues(new TChartValueList(this, loAscending)),
      YValues(new TChartValueList(this, loNone)), Marks(new TSeriesMarks(this))
{
    // lists_ takes ownership here; XValues and YValues remain as plain pointers into it. AddXY and
    // Clear walk lists_, so a list missing from it would fall out of step with the others.
    lists_.emplace_back(XValues);
    lists_.emplace_back(YValues);
}

TChartSeries::~TChartSeries()
{
    // Leaves the chart first, while the lists and marks still exist. The value lists are freed by
    // lists_, the marks by hand.
    if (chart_)
        chart_->RemoveSeries(this);
    delete Marks;
}

TChartValueList* TChartSeries::AddValueList(TChartListOrder order)
{
    auto list = std::make_unique<TChartValueList>(this, order);
    // A list added to a series that already has points starts with a zero for each, so its indexes
    // match from the beginning. The returned pointer stays valid when lists_ grows, because the
    // vector moves the owning pointers and not the lists.
    list->values_.resize(size_t(Count()));
    lists_.push_back(std::move(list));
    return lists_.back().get();
}

void TChartSeries::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
}

AnsiString TChartSeries::GetXLabel(int index) const
{
    CheckIndex(index);
    return labels_[size_t(index)];
}

void TChartSeries::SetXLabel(int index, const AnsiString& value)
{
    CheckIndex(index);
    labels_[size_t(index)] = value;
    Repaint();
}

TColor TChartSeries::GetValueColor(int index) const
{
    CheckIndex(index);
    const TColor color = colors_[size_t(index)];
    // clTeeColor stands for "the colour of the series", so such points follow a later
    // SetSeriesColor while points with a colour of their own keep it.
    return color == clTeeColor ? seriesColor_ : color;
}

void TChartSeries::SetValueColor(int index, const TColor& value)
{
    CheckIndex(index);
    colors_[size_t(index)] = value;
    Repaint();
}

void TChartSeries::SetSeriesColor(const TColor& value)
{
    seriesColor_ = value;
    Repaint();
}

void TChartSeries::SetTitle(const AnsiString& value)
{
    title_ = value;
    Repaint();
}

void TChartSeries::SetHorizAxis(const THorizAxis& value)
{
    horizAxis_ = value;
    // The values count towards another axis from now on, so the ranges are worked out again
    // instead of a mere repaint.
    ValuesChanged();
}

void TChartSeries::SetVertAxis(const TVertAxis& value)
{
    vertAxis_ = value;
    ValuesChanged();
}

void TChartSeries::SetActive(const bool& value)
{
    active_ = value;
    ValuesChanged();
}

void TChartSeries::SetParentChart(TChart* const& value)
{
    // Also covers null given to a series without a chart, so chart_ is not null when RemoveSeries
    // is reached. chart_ is not assigned here; that is left to the chart's two calls.
    if (value == chart_)
        return;
    if (value)
        value->AddSeries(this);
    else
        chart_->RemoveSeries(this);
}

void TChartSeries::Repaint()
{
    if (chart_)
        chart_->Changed();
}

void TChartSeries::ValuesChanged()
{
    if (chart_)
        chart_->RangesChanged();
}

// Empties the lists but keeps them, so pointers such as XValues stay usable. Labels and colours go
// too, or they would be matched with points added later.
void TChartSeries::Clear()
{
    for (auto& list : lists_)
        list->values_.clear();
    labels_.clear();
    colors_.clear();
    ValuesChanged();
}

// Inserts the point where the order of XValues wants it and returns that index, which need not be
// the last. With x values 1, 3, 5 in ascending order, a new 3 gets index 2, behind its equal, and
// a new 5 is appended at index 3. An unordered list, or an x of NaN, which fails both comparisons,
// appends.
int TChartSeries::AddXY(double x, double y, const AnsiString& label, TColor color)
{
    const std::vector<double>& xs = XValues->values_;
    // Appending is the common case: a search only for a point that goes before the last.
    auto at = xs.end();
    if (!xs.empty()) {
        if (XValues->order_ == loAscending && x < xs.back())
            at = std::upper_bound(xs.begin(), xs.end(), x);
        else if (XValues->order_ == loDescending && x > xs.back())
            at = std::upper_bound(xs.begin(), xs.end(), x, std::greater<double>());
    }
    // Turned into a number before the insertions, since they invalidate the iterator: xs is one of
    // the lists being changed.
    const size_t index = size_t(at - xs.begin());
    // Every list gets a zero at the index, those of derived series included; x and y are then
    // written over theirs, and AddArrow does the same for its ends.
    for (auto& list : lists_)
        list->values_.insert(list->values_.begin() + ptrdiff_t(index), 0.0);
    XValues->values_[index] = x;
    YValues->values_[index] = y;
    labels_.insert(labels_.begin() + ptrdiff_t(index), label);
    colors_.insert(colors_.begin() + ptrdiff_t(index), color);
    ValuesChanged();
    return int(index);
}

bool TChartSeries::ValueRange(bool horizontal, double& lowest, double& highest) const
{
    bool any = false;
    for (double v : (horizontal ? XValues : YValues)->values_) {
        if (std::isnan(v))
            continue;
        // The first number replaces what the caller passed in, so the arguments need no starting
        // value. NaN, 4, 2 gives 2 to 4; with no number at all they stay untouched and the answer
        // is false.
        lowest = any ? std::min(lowest, v) : v;
        highest = any ? std::max(highest, v) : v;
        any = true;
    }
    return any;
}

TPoint TChartSeries::PointAt(double x, double y) const
{
    // chart_ is used without a test, so the series must be in a chart. A value other than aTopAxis
    // means the bottom axis, and one other than aRightAxis means the left.
    const TChartAxis* h = horizAxis_ == aTopAxis ? chart_->TopAxis : chart_->BottomAxis;
    const TChartAxis* v = vertAxis_ == aRightAxis ? chart_->RightAxis : chart_->LeftAxis;
    return TPoint(h->CalcPosValue(x), v->CalcPosValue(y));
}

// ---------------------------------------------------------------------------------------------
// TSeriesPointer

TSeriesPointer::TSeriesPointer(TChartSeries* series, bool visible)
    : Brush(new TBrush), Pen(new TChartPen(clBlack, true)), series_(series), visible_(visible)
{
    // Makes Draw fill the pointer with the colour of its point until the brush is given another.
    Brush->Color = clTeeColor;
    const auto changed = [this] { series_->Repaint(); };
    Brush->OnChange = changed;
    Pen->OnChange = changed;
}

TSeriesPointer::~TSeriesPointer()
{
    delete Brush;
    delete Pen;
}

void TSeriesPointer::SetVisible(const bool& value)
{
    visible_ = value;
    series_->Repaint();
}

void TSeriesPointer::SetStyle(const TSeriesPointerStyle& value)
{
    style_ = value;
    series_->Repaint();
}

void TSeriesPointer::Draw(TCanvas* canvas, TPoint at, TColor pointColor) const
{
    if (!visible_)
        return;
    constexpr int half = 4;
    const int x = at.x, y = at.y;
    canvas->Pen->Assign(Pen);
    // A hidden pen removes the outline but leaves the filling of the closed shapes.
    if (!Pen->GetVisible())
        canvas->Pen->Style = psClear;
    canvas->Brush->Assign(Brush);
    if (TColor(Brush->Color) == clTeeColor)
        canvas->Brush->Color = pointColor;
    // LineTo leaves out its last pixel, so the callers below pass an end one step further along
    // the line.
    const auto line = [&](int x0, int y0, int x1, int y1) {
        canvas->MoveTo(x0, y0);
        canvas->LineTo(x1, y1);
    };
    switch (style_) {
    case psRectangle:
        // GDI excludes the right and bottom edges, hence the +1: around x = 50 the box covers 46
        // to 54, nine pixels with the point in the middle.
        canvas->Rectangle(x - half, y - half, x + half + 1, y + half + 1);
        break;
    case psCircle:
        WithTools(canvas, [&](HDC dc) { Ellipse(dc, x - half, y - half, x + half + 1, y + half + 1); });
        break;
    case psTriangle:
        Polygon(canvas, {{x, y - half}, {x + half, y + half}, {x - half, y + half}});
        break;
    case psDownTriangle:
        Polygon(canvas, {{x, y + half}, {x + half, y - half}, {x - half, y - half}});
        break;
    case psDiamond:
        Polygon(canvas, {{x, y - half}, {x + half, y}, {x, y + half}, {x - half, y}});
        break;
    case psCross:
    case psStar:
        line(x - half, y, x + half + 1, y);
        line(x, y - half, x, y + half + 1);
        // The upright cross ends here; the star falls through and gets the diagonals as well.
        if (style_ == psCross)
            break;
        [[fallthrough]];
    case psDiagCross:
        line(x - half, y - half, x + half + 1, y + half + 1);
        // This diagonal rises, so its extra step goes up: y - half - 1.
        line(x - half, y + half, x + half + 1, y - half - 1);
        break;
    case psSmallDot:
        // Three by three pixels around the point, again with the far edges excluded.
        canvas->Rectangle(x - 1, y - 1, x + 2, y + 2);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TCustomSeries

TCustomSeries::TCustomSeries(TComponent* owner, bool pointerVisible, bool lineVisible)
    : TChartSeries(owner), Pointer(new TSeriesPointer(this, pointerVisible)),
      LinePen(new TChartPen(clBlack, lineVisible))
{
    LinePen->OnChange = [this] { Repaint(); };
}

TCustomSeries::~TCustomSeries()
{
    delete Pointer;
    delete LinePen;
}

void TCustomSeries::DrawValues(TCanvas* canvas)
{
    std::vector<TPoint> points;
    std::vector<TColor> colors;
    for (int i = 0; i < Count(); ++i) {
        const double x = GetxValue(i), y = GetyValue(i);
        // A point without a number is dropped before the lines are drawn, so its neighbours are
        // joined directly: if point 1 of 0, 1, 2 is missing, one line runs from 0 to 2.
        if (std::isnan(x) || std::isnan(y))
            continue;
        points.push_back(PointAt(x, y));
        colors.push_back(TColor(ColorToRGB(GetValueColor(i))));
    }
    if (LinePen->GetVisible()) {
        canvas->Pen->Assign(LinePen);
        // Starts at 1 because a segment needs a predecessor; none or one point draws no line. The
        // segment takes the colour of the point it ends at, in place of the pen's own.
        for (size_t i = 1; i < points.size(); ++i) {
            canvas->Pen->Color = colors[i];
            canvas->MoveTo(points[i - 1].x, points[i - 1].y);
            canvas->LineTo(points[i].x, points[i].y);
        }
    }
    // A second pass, so that the pointers lie on top of the lines.
    for (size_t i = 0; i < points.size(); ++i)
        Pointer->Draw(canvas, points[i], colors[i]);
}

// ---------------------------------------------------------------------------------------------
// TArrowSeries

TArrowSeries::TArrowSeries(TComponent* owner)
    : TPointSeries(owner), EndXValues(AddValueList(loNone)), EndYValues(AddValueList(loNone))
{
}

int TArrowSeries::AddArrow(double x0, double y0, double x1, double y1, const AnsiString& label, TColor color)
{
    const int index = AddXY(x0, y0, label, color);
    // AddXY has put zeros into both end lists at this index, which may lie before older arrows,
    // since they are sorted by x0. The returned index is therefore the one to write to.
    EndXValues->values_[size_t(index)] = x1;
    EndYValues->values_[size_t(index)] = y1;
    // Reported again because AddXY announced the point while its ends were still zero.
    ValuesChanged();
    return index;
}

bool TArrowSeries::ValueRange(bool horizontal, double& lowest, double& highest) const
{
    // The starts give the first range and the ends widen it: starts from 1 to 3 with an end at 7
    // give 1 to 7. If no start is a number, the first usable end begins the range.
    bool any = TPointSeries::ValueRange(horizontal, lowest, highest);
    for (double v : (horizontal ? EndXValues : EndYValues)->values_) {
        if (std::isnan(v))
            continue;
        lowest = any ? std::min(lowest, v) : v;
        highest = any ? std::max(highest, v) : v;
        any = true;
    }
    return any;
}

void TArrowSeries::DrawValues(TCanvas* canvas)
{
    // Each arrow a line from its start to its end with a filled head at the end, in the point's
    // colour, as wide as the pointer's pen.
    constexpr double headLength = 10, headHalfWidth = 4;
    for (int i = 0; i < Count(); ++i) {
        const double x0 = GetxValue(i), y0 = GetyValue(i);
        const double x1 = EndXValues->GetValue(i), y1 = EndYValues->GetValue(i);
        if (std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1))
            continue;
        const TPoint from = PointAt(x0, y0), to = PointAt(x1, y1);
        const TColor color = TColor(ColorToRGB(GetValueColor(i)));
        canvas->Pen->Color = color;
        canvas->Pen->Style = psSolid;
        // Set anew for each arrow, because drawing a head leaves the width at 1.
        canvas->Pen->Width = Pointer->Pen->Width;
        canvas->MoveTo(from.x, from.y);
        canvas->LineTo(to.x, to.y);
        const double dx = to.x - from.x, dy = to.y - from.y;
        const double length = std::hypot(dx, dy);
        // Both ends fall on the same pixel, so there is no direction for a head and the division
        // below would be by zero.
        if (length < 1)
            continue;
        // The unit vector along the arrow leads back from the tip to the middle of the head's
        // base, and turned by a right angle it gives the two corners. From (0, 0) to (30, 0) the
        // base is at (20, 0) and the corners are (20, 4) and (20, -4).
        const double ux = dx / length, uy = dy / length;
        const double bx = to.x - ux * headLength, by = to.y - uy * headLength;
        canvas->Brush->Style = bsSolid;
        canvas->Brush->Color = color;
        // A thin outline keeps the head at its size when the shaft is wide.
        canvas->Pen->Width = 1;
        Polygon(canvas,
                {{to.x, to.y},
                 {LONG(std::lround(bx - uy * headHalfWidth)), LONG(std::lround(by + ux * headHalfWidth))},
                 {LONG(std::lround(bx + uy * headHalfWidth)), LONG(std::lround(by - ux * headHalfWidth))}});
    }
}
