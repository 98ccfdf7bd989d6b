// The chart, its parts and axes, their published properties and the chart's painting.
#include "classlib/win/Chart.h"

#include "classlib/win/Published.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Leaves room between the parts, in pixels.
constexpr int gap = 4;
// The length of ticks outside and inside the axis, and of minor ticks.
constexpr int tickLength = 4;
constexpr int minorTickLength = 2;
// Minor ticks (and minor grid lines) between two labels.
constexpr int minorTickCount = 3;
// The least room a label of an axis wants along the axis.
constexpr int labelSpacing = 40;

// The colour GDI draws for a part's colour; clDefault and clTeeColor stand for fallback.
COLORREF Rgb(TColor color, TColor fallback)
{
    return ColorToRGB(color == clDefault ? fallback : color);
}

// The canvas's pen takes the chart pen's colour, width and style.
void UsePen(TCanvas* canvas, const TChartPen* pen)
{
    canvas->Pen->Assign(pen);
}

// A text of a value as the axis labels and marks show it.
AnsiString ValueText(double value)
{
    if (std::fabs(value) < 1e-12)
        value = 0; // no "-0" or "1e-17" for the zero a step sum lands near
    char text[32];
    // Ten significant digits hide rounding noise, so 0.30000000000000004 reads 0.3. Even a sign,
    // ten digits, a point and a three-digit exponent fit well into 32 characters.
    std::snprintf(text, sizeof text, "%.10g", value);
    return AnsiString(text);
}

// The values an axis labels between its ends: multiples of a step of 1, 2 or 5 times a power of ten
// that leaves each label about labelSpacing pixels. One label at the minimum for a range of zero
// width, one that is no number, or one whose step no number holds.
std::vector<double> LabelValues(double minimum, double maximum, int pixels, double& step)
{
    std::vector<double> values;
    const double range = maximum - minimum;
    step = 0;
    // Written as a negated comparison so that NaN lands here too, along with equal and reversed
    // ends. Two finite ends can still lie so far apart that their difference overflows to
    // infinity.
    if (!(range > 0) || !std::isfinite(range)) {
        values.push_back(minimum);
        return values;
    }
    // For 0 to 100 on 300 pixels, 7 intervals are wanted, rough is about 14.3 and power is 10; 1 *
    // 10 is too small, so the step becomes 2 * 10 = 20, which labels 0, 20, 40, 60, 80 and 100.
    const int wanted = std::max(1, pixels / labelSpacing);
    const double rough = range / wanted;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Stands when rough is more than five times the power: for 80 the power is 10, 50 is too small
    // and the step is 100.
    step = power * 10;
    for (const double factor : {1.0, 2.0, 5.0})
        if (power * factor >= rough) {
            step = power * factor;
            break;
        }
    if (!(step > 0) || !std::isfinite(step)) {
        // A step below the smallest number or beyond the largest: labelled as a range of no width.
        step = 0;
        values.push_back(minimum);
        return values;
    }
    // The first multiple of the step at or above the minimum: 3 with a step of 2 gives 4. The
    // small allowance keeps a minimum that rounding put a hair above a multiple on that multiple.
    const double first = std::ceil(minimum / step - 1e-9) * step;
    // Each value is reckoned from the first one, so rounding does not pile up as in a running sum.
    // The limit of 1000 ends the loop whatever the step.
    for (int i = 0; i < 1000; ++i) {
        const double v = first + i * step;
        // The allowance keeps the label at the maximum: with a step of 0.1, three steps from 0
        // give 0.30000000000000004, which still counts as within 0.3.
        if (v > maximum + step * 1e-9)
            break;
        values.push_back(v);
    }
    return values;
}

// Text drawn turned by an angle (degrees counter-clockwise) in the font, its middle at the point.
void TurnedText(TCanvas* canvas, TFont* font, int angle, TPoint middle, const AnsiString& text)
{
    // The size measured here is that of the level text; the turn is worked into the starting point
    // further down.
    canvas->Font->Assign(font);
    const int width = canvas->TextWidth(text);
    const int height = canvas->TextHeight(text);
    HDC dc = canvas->Handle;
    if (!dc)
        return;
    LOGFONTA lf = {};
    GetObjectA(font->Handle, sizeof lf, &lf);
    // Whole turns left out, so that any angle a stream brings stays in range.
    angle %= 360;
    // GDI takes tenths of a degree, so 90 becomes 900.
    lf.lfEscapement = angle * 10;
    lf.lfOrientation = angle * 10;
    HFONT turned = CreateFontIndirectA(&lf);
    if (!turned)
        return;
    HGDIOBJ old = SelectObject(dc, turned);
    // The text goes straight to the device context below and not through the canvas, so its colour
    // and background mode have to be set by hand.
    SetTextColor(dc, ColorToRGB(font->Color));
    SetBkMode(dc, TRANSPARENT);
    // The text's start, so that its middle lands on the point: back by half the width along the
    // text's direction and half the height across it.
    const double a = angle * 3.14159265358979323846 / 180;
    // A text 60 wide and 12 high, turned by 90 degrees about (100, 100), starts at x = 100 - 6 =
    // 94 and y = 100 + 30 = 130 and runs upwards from there.
    const double x = middle.x - std::cos(a) * width / 2.0 - std::sin(a) * height / 2.0;
    const double y = middle.y + std::sin(a) * width / 2.0 - std::cos(a) * height / 2.0;
    ::TextOutA(dc, int(std::lround(x)), int(std::lround(y)), text.c_str(), text.Length());
    // The old font goes back first, since a font must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, old);
    DeleteObject(turned);
}

// Fills the box with the shape's colour and pattern, then draws its frame.
void DrawBox(TCanvas* canvas, const TRect& box, const TBrush* brush, TColor color, const TChartPen* frame)
{
    const TBrushStyle style = brush->Style;
    if (style != bsClear) {
        canvas->Brush->Style = bsSolid;
        canvas->Brush->Color = TColor(Rgb(color, clBtnFace));
        canvas->FillRect(box);
        // A hatched brush goes over the solid colour just filled. In transparent mode GDI leaves
        // the gaps between the hatch lines alone, so that colour shows through; opaque mode would
        // fill them with the background colour.
        if (style != bsSolid) {
            canvas->Brush->Color = TColor(Rgb(brush->Color, clBlack));
            canvas->Brush->Style = style;
            HDC dc = canvas->Handle;
            if (dc) {
                SetBkMode(dc, TRANSPARENT);
                canvas->FillRect(box);
                SetBkMode(dc, OPAQUE);
            }
        }
    }
    if (frame->GetVisible()) {
        UsePen(canvas, frame);
        // With a clear brush Rectangle draws the outline and leaves the filling as it is.
        canvas->Brush->Style = bsClear;
        canvas->Rectangle(box.left, box.top, box.right, box.bottom);
    }
}

// A font that holds what a fresh font in that colour holds is not written.
bool FreshFont(const TFont& font, TColor color)
{
    TFont fresh;
    // The colour is compared with the argument and not with the fresh font, because the parts
    // start their fonts in colours of their own, such as clRed for the foot.
    return AnsiString(font.Name) == AnsiString(fresh.Name) && int(font.Height) == int(fresh.Height) &&
           TColor(font.Color) == color && TFontCharset(font.Charset) == TFontCharset(fresh.Charset) &&
           TFontPitch(font.Pitch) == TFontPitch(fresh.Pitch) &&
           TFontStyles(font.Style) == TFontStyles(fresh.Style);
}

// A title's lines, which tell the title of every change.
class TTitleLines : public TStringList {
public:
    // The callback is called without a check, so it must not be empty: an empty std::function
    // would throw after the list had already changed.
    explicit TTitleLines(std::function<void()> changed) : changed_(std::move(changed)) {}

    void Put(int index, const AnsiString& value) override
    {
        // The list changes first, so that the callback finds the new lines; the other overrides
        // keep this order too.
        TStringList::Put(index, value);
        changed_();
    }
    void Insert(int index, const AnsiString& value) override
    {
        TStringList::Insert(index, value);
        changed_();
    }
    void Delete(int index) override
    {
        TStringList::Delete(index);
        changed_();
    }
    void Clear() override
    {
        TStringList::Clear();
        changed_();
    }
    int Add(const AnsiString& value) override
    {
        const int index = TStringList::Add(value);
        changed_();
        return index;
    }

private:
    std::function<void()> changed_;
};

// A fresh font in the colour.
void StartFont(TFont* font, TColor color, std::function<void()> changed)
{
    // The colour is set before the callback is in place, so starting a font reports nothing to a
    // chart that may still be under construction.
    font->Color = color;
    font->OnChange = std::move(changed);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The published properties of the chart's parts

namespace {

// These tables hold names alone, so a name's place is all that ties it to its enumerator. A change
// in the order of the enum has to be made here as well.
const char* const penStyleNames[] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                     "psDashDotDot", "psClear", "psInsideFrame"};
const char* const brushStyleNames[] = {"bsSolid",     "bsClear",     "bsHorizontal", "bsVertical",
                                       "bsFDiagonal", "bsBDiagonal", "bsCross",      "bsDiagCross"};
const char* const alignmentNames[] = {"taLeftJustify", "taRightJustify", "taCenter"};
const char* const legendAlignmentNames[] = {"laLeft", "laRight", "laTop", "laBottom"};
const char* const gradientNames[] = {"gdTopBottom", "gdBottomTop", "gdLeftRight", "gdRightLeft"};
const char* const bevelNames[] = {"bvNone", "bvLowered", "bvRaised"};

// A chart pen made with that colour, style, width and visibility.
template <TColor C, TPenStyle S, int W, bool V>
const TPublishedTable& ChartPenPublished()
{
    using P = TPublish<TChartPen, TChartPen>;
    // Each set of template arguments is a function with a static table of its own. So the same
    // class can have a default width of 2 for an axis line and a default style of psDot for a
    // grid. The arguments have to match what the owner's constructor sets.
    static const TPublishedProp props[] = {
        P::Int<[](TChartPen& p) { return TColor(p.Color); }, [](TChartPen& p, TColor v) { p.Color = v; }>(
            "Color")
            .Idents(ColorIdents())
            .Default(C),
        P::Enum<[](TChartPen& p) { return TPenStyle(p.Style); },
                [](TChartPen& p, TPenStyle v) { p.Style = v; }>("Style", penStyleNames)
            .Default(S),
        P::Bool<&TChartPen::GetVisible, &TChartPen::SetVisible>("Visible").Default(V),
        P::Int<[](TChartPen& p) { return int(p.Width); }, [](TChartPen& p, int v) { p.Width = v; }>("Width")
            .Default(W),
    };
    static const TPublishedTable table{"TChartPen", nullptr, props};
    return table;
}

// A brush made with that colour and style.
template <TColor C, TBrushStyle S>
const TPublishedTable& ChartBrushPublished()
{
    using P = TPublish<TBrush, TBrush>;
    static const TPublishedProp props[] = {
        P::Int<[](TBrush& b) { return TColor(b.Color); }, [](TBrush& b, TColor v) { b.Color = v; }>("Color")
            .Idents(ColorIdents())
            .Default(C),
        P::Enum<[](TBrush& b) { return TBrushStyle(b.Style); },
                [](TBrush& b, TBrushStyle v) { b.Style = v; }>("Style", brushStyleNames)
            .Default(S),
    };
    static const TPublishedTable table{"TChartBrush", nullptr, props};
    return table;
}

// The font Get gives, written only while it differs from a fresh font in colour C.
template <class T, auto Get, TColor C>
constexpr TPublishedProp FontProp(const char* name)
{
    using P = TPublish<T, T>;
    // Get may be a pointer to a data member, which std::invoke reads on the object. The font is
    // dereferenced at once, so the part must have one.
    return P::template StoredWhen<[](T& o) { return !FreshFont(*std::invoke(Get, o), C); }>(
        P::template Object<Get>(name, TFont::ClassPublished()));
}

// A title whose font starts in colour C.
template <TColor C>
const TPublishedTable& TitlePublished()
{
    using P = TPublish<TChartTitle, TChartTitle>;
    // C is the colour the font has after TChart's constructor: clBlue for Title and SubTitle, as
    // TChartTitle starts it, and clRed for Foot and SubFoot, which the chart recolours.
    static const TPublishedProp props[] = {
        P::Object<&TChartTitle::Brush>("Brush", ChartBrushPublished<clWhite, bsClear>()),
        P::Int<&TChartTitle::GetColor, &TChartTitle::SetColor>("Color")
            .Idents(ColorIdents())
            .Default(clBtnFace),
        FontProp<TChartTitle, &TChartTitle::Font, C>("Font"),
        P::Object<&TChartTitle::Frame>("Frame", ChartPenPublished<clBlack, psSolid, 1, false>()),
        P::Enum<&TChartTitle::GetAlignment, &TChartTitle::SetAlignment>("Alignment", alignmentNames)
            .Default(taCenter),
        P::Strings<&TChartTitle::Text>("Text"),
        P::Bool<&TChartTitle::GetVisible, &TChartTitle::SetVisible>("Visible").Default(true),
    };
    static const TPublishedTable table{"TChartTitle", nullptr, props};
    return table;
}

const TPublishedTable& LegendPublished()
{
    using P = TPublish<TChartLegend, TChartLegend>;
    static const TPublishedProp props[] = {
        P::Enum<&TChartLegend::GetAlignment, &TChartLegend::SetAlignment>("Alignment", legendAlignmentNames)
            .Default(laRight),
        P::Object<&TChartLegend::Brush>("Brush", ChartBrushPublished<clWhite, bsSolid>()),
        P::Int<&TChartLegend::GetColor, &TChartLegend::SetColor>("Color")
            .Idents(ColorIdents())
            .Default(clWhite),
        FontProp<TChartLegend, &TChartLegend::Font, clBlack>("Font"),
        P::Object<&TChartLegend::Frame>("Frame", ChartPenPublished<clBlack, psSolid, 1, true>()),
        P::Bool<&TChartLegend::GetVisible, &TChartLegend::SetVisible>("Visible").Default(true),
    };
    static const TPublishedTable table{"TChartLegend", nullptr, props};
    return table;
}

const TPublishedTable& GradientPublished()
{
    using P = TPublish<TChartGradient, TChartGradient>;
    static const TPublishedProp props[] = {
        P::Enum<&TChartGradient::GetDirection, &TChartGradient::SetDirection>("Direction", gradientNames)
            .Default(gdTopBottom),
        P::Int<&TChartGradient::GetEndColor, &TChartGradient::SetEndColor>("EndColor")
            .Idents(ColorIdents())
            .Default(clYellow),
        P::Int<&TChartGradient::GetStartColor, &TChartGradient::SetStartColor>("StartColor")
            .Idents(ColorIdents())
            .Default(clWhite),
        P::Bool<&TChartGradient::GetVisible, &TChartGradient::SetVisible>("Visible").Default(false),
    };
    static const TPublishedTable table{"TChartGradient", nullptr, props};
    return table;
}

const TPublishedTable& ZoomPublished()
{
    using P = TPublish<TChartZoom, TChartZoom>;
    static const TPublishedProp props[] = {
        P::Bool<&TChartZoom::GetAllow, &TChartZoom::SetAllow>("Allow").Default(true),
        P::Bool<&TChartZoom::GetAnimated, &TChartZoom::SetAnimated>("Animated").Default(false),
        P::Int<&TChartZoom::GetAnimatedSteps, &TChartZoom::SetAnimatedSteps>("AnimatedSteps").Default(8),
        P::Object<&TChartZoom::Brush>("Brush", ChartBrushPublished<clWhite, bsClear>()),
        P::Int<&TChartZoom::GetMinPixels, &TChartZoom::SetMinPixels>("MinPixels").Default(16),
        P::Object<&TChartZoom::Pen>("Pen", ChartPenPublished<clBlack, psSolid, 1, true>()),
    };
    static const TPublishedTable table{"TChartZoom", nullptr, props};
    return table;
}

// An axis whose title starts at that angle.
template <int Angle>
const TPublishedTable& AxisTitlePublished()
{
    using P = TPublish<TChartAxisTitle, TChartAxisTitle>;
    // The starting angle depends on the axis: 90 for the left one, 270 for the right one and 0 for
    // the top and bottom ones, as in TChartAxis's constructor.
    static const TPublishedProp props[] = {
        P::Int<&TChartAxisTitle::GetAngle, &TChartAxisTitle::SetAngle>("Angle").Default(Angle),
        P::Str<&TChartAxisTitle::GetCaption, &TChartAxisTitle::SetCaption>("Caption").Default(""),
        FontProp<TChartAxisTitle, &TChartAxisTitle::Font, clBlack>("Font"),
    };
    static const TPublishedTable table{"TChartAxisTitle", nullptr, props};
    return table;
}

template <int TitleAngle>
const TPublishedTable& AxisPublished()
{
    using P = TPublish<TChartAxis, TChartAxis>;
    // The pens' colours, styles, widths and visibility repeat the TChartAxis constructor, for
    // example width 2 for Axis and a hidden MinorGrid. Change both together.
    static const TPublishedProp props[] = {
        P::Object<&TChartAxis::Axis>("Axis", ChartPenPublished<clBlack, psSolid, 2, true>()),
        P::Bool<&TChartAxis::GetExactDateTime, &TChartAxis::SetExactDateTime>("ExactDateTime").Default(true),
        P::Object<&TChartAxis::Grid>("Grid", ChartPenPublished<clGray, psDot, 1, true>()),
        FontProp<TChartAxis, &TChartAxis::LabelsFont, clBlack>("LabelsFont"),
        P::Object<&TChartAxis::MinorGrid>("MinorGrid", ChartPenPublished<clGray, psDot, 1, false>()),
        P::Object<&TChartAxis::MinorTicks>("MinorTicks", ChartPenPublished<clDkGray, psSolid, 1, true>()),
        P::Object<&TChartAxis::Ticks>("Ticks", ChartPenPublished<clDkGray, psSolid, 1, true>()),
        P::Object<&TChartAxis::TicksInner>("TicksInner", ChartPenPublished<clDkGray, psSolid, 1, false>()),
        P::Object<&TChartAxis::Title>("Title", AxisTitlePublished<TitleAngle>()),
        P::Bool<&TChartAxis::GetVisible, &TChartAxis::SetVisible>("Visible").Default(true),
    };
    static const TPublishedTable table{"TChartAxis", nullptr, props};
    return table;
}

} // namespace

const TPublishedTable& TChart::ClassPublished()
{
    using P = TPublish<TChart>;
    // Color is stored only while ParentColor is off, because otherwise the colour is the parent's
    // affair and not a choice made for this chart.
    static const TPublishedProp props[] = {
        P::Int<&TControl::GetWidth, &TControl::SetWidth>("Width").Default(400),
        P::Int<&TControl::GetHeight, &TControl::SetHeight>("Height").Default(250),
        P::Enum<&TCustomPanel::GetBevelInner, &TCustomPanel::SetBevelInner>("BevelInner", bevelNames)
            .Default(bvNone),
        P::Enum<&TCustomPanel::GetBevelOuter, &TCustomPanel::SetBevelOuter>("BevelOuter", bevelNames)
            .Default(bvRaised),
        P::Int<&TCustomPanel::GetBevelWidth, &TCustomPanel::SetBevelWidth>("BevelWidth").Default(1),
        P::Int<&TCustomPanel::GetBorderWidth, &TCustomPanel::SetBorderWidth>("BorderWidth").Default(0),
        P::Bool<&TControl::GetParentColor, &TControl::SetParentColor>("ParentColor").Default(false),
        P::StoredWhen<[](TChart& c) { return !c.GetParentColor(); }>(
            P::Int<&TControl::GetColor, &TControl::SetColor>("Color")
                .Idents(ColorIdents())
                .Default(clBtnFace)),
        P::Object<&TChart::Title>("Title", TitlePublished<clBlue>()),
        P::Object<&TChart::SubTitle>("SubTitle", TitlePublished<clBlue>()),
        P::Object<&TChart::Foot>("Foot", TitlePublished<clRed>()),
        P::Object<&TChart::SubFoot>("SubFoot", TitlePublished<clRed>()),
        P::Object<&TChart::Frame>("Frame", ChartPenPublished<clBlack, psSolid, 1, true>()),
        P::Object<&TChart::Gradient>("Gradient", GradientPublished()),
        P::Object<&TChart::Legend>("Legend", LegendPublished()),
        P::Object<&TChart::Zoom>("Zoom", ZoomPublished()),
        P::Object<&TChart::LeftAxis>("LeftAxis", AxisPublished<90>()),
        P::Object<&TChart::TopAxis>("TopAxis", AxisPublished<0>()),
        P::Object<&TChart::BottomAxis>("BottomAxis", AxisPublished<0>()),
        P::Object<&TChart::RightAxis>("RightAxis", AxisPublished<270>()),
    };
    // Names the panel's table as the one before it, whereas the tables of the chart's parts pass
    // nullptr there.
    static const TPublishedTable table{"TChart", &TCustomPanel::ClassPublished, props};
    return table;
}

// ---------------------------------------------------------------------------------------------
// TChartPen

TChartPen::TChartPen(TColor color, bool visible) : visible_(visible)
{
    Color = color;
}

void TChartPen::SetVisible(const bool& value)
{
    // An unchanged value raises no notice and so causes no repaint.
    if (value == visible_)
        return;
    visible_ = value;
    if (OnChange)
        OnChange();
}

void TChartPen::Assign(const TPen* source)
{
    if (!source || source == this)
        return;
    // A plain TPen has no visibility to give, so this pen then keeps its own. The flag is taken
    // before the base copies the rest, so that a change notice raised there already finds it.
    if (const auto* pen = dynamic_cast<const TChartPen*>(source))
        visible_ = pen->visible_;
    TPen::Assign(source);
}

// ---------------------------------------------------------------------------------------------
// TChartTitle

TChartTitle::TChartTitle(TChart* chart)
    : Text(new TTitleLines([this] { Changed(); })), Font(new TFont), Brush(new TBrush),
      Frame(new TChartPen(clBlack, false)), chart_(chart), text_(static_cast<TStringList*>(Text))
{
    // One callback serves the font, the brush and the frame, and the lines got an equal one above,
    // so an edit of any of them ends in the chart's Changed.
    const auto changed = [this] { Changed(); };
    StartFont(Font, clBlue, changed);
    Brush->Style = bsClear;
    Brush->OnChange = changed;
    Frame->OnChange = changed;
}

TChartTitle::~TChartTitle()
{
    delete Font;
    delete Brush;
    delete Frame;
}

void TChartTitle::Changed()
{
    // A title may stand without a chart; its edits then just change the stored values.
    if (chart_)
        chart_->Changed();
}

void TChartTitle::SetColor(const TColor& value)
{
    color_ = value;
    Changed();
}

void TChartTitle::SetVisible(const bool& value)
{
    visible_ = value;
    Changed();
}

void TChartTitle::SetAlignment(const TAlignment& value)
{
    alignment_ = value;
    Changed();
}

void TChartTitle::Assign(const TChartTitle* source)
{
    // Assigning a title to itself has to stop here: Clear would empty the very lines that the loop
    // is about to copy.
    if (!source || source == this)
        return;
    text_->Clear();
    for (int i = 0; i < source->Text->GetCount(); ++i)
        text_->Add(source->Text->Get(i));
    Font->Assign(source->Font);
    Brush->Assign(source->Brush);
    Frame->Assign(source->Frame);
    color_ = source->color_;
    visible_ = source->visible_;
    alignment_ = source->alignment_;
    // The colour, visibility and alignment were written straight to their fields, which raises no
    // notice, so this call covers them.
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TChartLegend

TChartLegend::TChartLegend(TChart* chart)
    : Font(new TFont), Brush(new TBrush), Frame(new TChartPen(clBlack, true)), chart_(chart)
{
    // The same scheme as in the title: the font, brush and frame report to the legend, which
    // passes it on to the chart.
    const auto changed = [this] { Changed(); };
    StartFont(Font, clBlack, changed);
    Brush->OnChange = changed;
    Frame->OnChange = changed;
}

TChartLegend::~TChartLegend()
{
    delete Font;
    delete Brush;
    delete Frame;
}

void TChartLegend::Changed()
{
    if (chart_)
        chart_->Changed();
}

void TChartLegend::SetVisible(const bool& value)
{
    visible_ = value;
    Changed();
}

void TChartLegend::SetAlignment(const TLegendAlignment& value)
{
    alignment_ = value;
    Changed();
}

void TChartLegend::SetColor(const TColor& value)
{
    color_ = value;
    Changed();
}

void TChartLegend::Assign(const TChartLegend* source)
{
    if (!source || source == this)
        return;
    visible_ = source->visible_;
    alignment_ = source->alignment_;
    Font->Assign(source->Font);
    Brush->Assign(source->Brush);
    Frame->Assign(source->Frame);
    color_ = source->color_;
    // Covers the plain fields, which were copied without going through their setters.
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TChartGradient

void TChartGradient::Changed()
{
    if (chart_)
        chart_->Changed();
}

void TChartGradient::SetVisible(const bool& value)
{
    visible_ = value;
    Changed();
}

void TChartGradient::SetStartColor(const TColor& value)
{
    startColor_ = value;
    Changed();
}

void TChartGradient::SetEndColor(const TColor& value)
{
    endColor_ = value;
    Changed();
}

void TChartGradient::SetDirection(const TGradientDirection& value)
{
    direction_ = value;
    Changed();
}

void TChartGradient::Assign(const TChartGradient* source)
{
    if (!source || source == this)
        return;
    visible_ = source->visible_;
    startColor_ = source->startColor_;
    endColor_ = source->endColor_;
    direction_ = source->direction_;
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TChartZoom

TChartZoom::TChartZoom() : Pen(new TChartPen(clBlack, true)), Brush(new TBrush)
{
    // The zoom has no chart pointer and installs no callbacks, so changing its settings does not
    // repaint anything.
    Brush->Style = bsClear;
}

TChartZoom::~TChartZoom()
{
    delete Pen;
    delete Brush;
}

void TChartZoom::Assign(const TChartZoom* source)
{
    if (!source || source == this)
        return;
    allow_ = source->allow_;
    animated_ = source->animated_;
    animatedSteps_ = source->animatedSteps_;
    minPixels_ = source->minPixels_;
    Pen->Assign(source->Pen);
    Brush->Assign(source->Brush);
}

// ---------------------------------------------------------------------------------------------
// TChartAxisTitle

TChartAxisTitle::TChartAxisTitle(TChart* chart, int angle) : Font(new TFont), chart_(chart), angle_(angle)
{
    StartFont(Font, clBlack, [this] { Changed(); });
}

TChartAxisTitle::~TChartAxisTitle()
{
    delete Font;
}

void TChartAxisTitle::Changed()
{
    if (chart_)
        chart_->Changed();
}

void TChartAxisTitle::SetCaption(const AnsiString& value)
{
    caption_ = value;
    Changed();
}

void TChartAxisTitle::SetAngle(const int& value)
{
    // Stored as given, even beyond a full turn; TurnedText takes the remainder by 360 when it
    // draws.
    angle_ = value;
    Changed();
}

void TChartAxisTitle::Assign(const TChartAxisTitle* source)
{
    if (!source || source == this)
        return;
    caption_ = source->caption_;
    Font->Assign(source->Font);
    angle_ = source->angle_;
    Changed();
}

// ---------------------------------------------------------------------------------------------
// TChartAxis

TChartAxis::TChartAxis(TChart* chart, bool horizontal, bool otherSide)
    : Title(new TChartAxisTitle(chart, horizontal  ? 0
                                       : otherSide ? 270
                                                   : 90)),
      LabelsFont(new TFont), Axis(new TChartPen(clBlack, true)), Grid(new TChartPen(clGray, true)),
      MinorGrid(new TChartPen(clGray, false)), Ticks(new TChartPen(clDkGray, true)),
      MinorTicks(new TChartPen(clDkGray, true)), TicksInner(new TChartPen(clDkGray, false)), chart_(chart),
      horizontal_(horizontal), otherSide_(otherSide)
{
    const auto changed = [this] { Changed(); };
    StartFont(LabelsFont, clBlack, changed);
    // These differ from what a fresh TChartPen is given, and they are set before the callbacks so
    // that no notice goes out during construction.
    Axis->Width = 2;
    Grid->Style = psDot;
    MinorGrid->Style = psDot;
    // Title is left out because it got the chart itself and reports to it directly.
    for (TChartPen* pen : {Axis, Grid, MinorGrid, Ticks, MinorTicks, TicksInner})
        pen->OnChange = changed;
}

TChartAxis::~TChartAxis()
{
    delete Title;
    delete LabelsFont;
    for (TChartPen* pen : {Axis, Grid, MinorGrid, Ticks, MinorTicks, TicksInner})
        delete pen;
}

void TChartAxis::Changed()
{
    // Unlike the titles and the legend, an axis uses its chart without a check, here and in Adjust
    // and CalcPosValue, so it has to be built with one.
    chart_->Changed();
}

double TChartAxis::GetMinimum() const
{
    Adjust();
    return minimum_;
}

double TChartAxis::GetMaximum() const
{
    Adjust();
    return maximum_;
}

void TChartAxis::Adjust() const
{
    // The limits are worked out lazily: new data just marks them stale, and the first read after
    // that has the chart refresh all automatic axes at once. Limits set by hand are left alone.
    if (automatic_ && !chart_->rangesValid_)
        chart_->AdjustRanges();
}

void TChartAxis::SetMinimum(const double& value)
{
    // Brings a stale automatic range up to date before automatic mode ends, so that the other end
    // keeps its current value: with data from 0 to 50, setting the minimum to 10 leaves 10 to 50.
    Adjust();
    automatic_ = false;
    minimum_ = value;
    Changed();
}

void TChartAxis::SetMaximum(const double& value)
{
    Adjust();
    automatic_ = false;
    maximum_ = value;
    Changed();
}

void TChartAxis::SetMinMax(double minimum, double maximum)
{
    // Both ends are replaced, so there is no need to refresh the automatic range first.
    automatic_ = false;
    minimum_ = minimum;
    maximum_ = maximum;
    Changed();
}

void TChartAxis::SetAutomatic(const bool& value)
{
    automatic_ = value;
    // Marks the ranges stale, so the limits set by hand give way to those of the data at the next
    // read.
    if (value)
        chart_->RangesChanged();
    Changed();
}

void TChartAxis::SetVisible(const bool& value)
{
    visible_ = value;
    Changed();
}

int TChartAxis::CalcPosValue(double value) const
{
    // May lay out the chart first, so the position is right even before the first painting.
    const TRect r = chart_->GetChartRect();
    const double minimum = GetMinimum();
    const double range = GetMaximum() - minimum;
    const int start = horizontal_ ? r.left : r.bottom;
    // Negative for a vertical axis, because pixel rows count downwards while values grow upwards.
    // With the area from row 20 to 220 and a range of 0 to 100, the value 25 lands at 220 + 25 *
    // -200 / 100 = 170.
    const int length = horizontal_ ? r.Width() : -r.Height();
    // A range of no width would divide by zero, and one that is infinite or no number gives no
    // usable scale; all values then sit at the start of the axis.
    if (range == 0 || !std::isfinite(range))
        return start;
    const double pos = start + (value - minimum) * length / range;
    // Has to come before the rounding: std::clamp lets NaN through, and lround has no defined
    // result for it. An infinite position is not caught here but held at the limit below.
    if (std::isnan(pos))
        return start;
    // Far outside the area the pixel is held to what GDI still draws.
    return int(std::lround(std::clamp(pos, -1e6, 1e6)));
}

// ---------------------------------------------------------------------------------------------
// TChartCanvas

TChartCanvas::~TChartCanvas()
{
    Release();
}

void TChartCanvas::CreateHandle()
{
    // Checked before Handle is read, so that a chart without a window simply leaves this canvas
    // without a device context.
    if (!chart_->HandleAllocated())
        return;
    HWND window = chart_->Handle;
    // The window's common device context, kept until the chart paints: what a caller sets in it (a
    // drawing mode by SetROP2) holds for its next drawing too, and under Wine as on Windows the
    // window's painting then starts from a context of its own (the XOR test of the chart's canvas).
    HDC dc = GetDC(window);
    if (!dc)
        return;
    // Remembers which window lent the device context; a null window_ means that none is held.
    window_ = window;
    Handle = dc;
}

void TChartCanvas::Release()
{
    // Nothing is held, so calling this repeatedly, as WndProc and the destructor may do, has no
    // effect.
    if (!window_)
        return;
    // Read before ReleaseHandle makes the canvas let go of it, since ReleaseDC still needs it.
    HDC dc = CurrentHandle();
    ReleaseHandle();
    ReleaseDC(window_, dc);
    window_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// TChart

TChart::TChart(TComponent* owner)
    : TCustomPanel(owner), Title(new TChartTitle(this)), SubTitle(new TChartTitle(this)),
      Foot(new TChartTitle(this)), SubFoot(new TChartTitle(this)), Frame(new TChartPen(clBlack, true)),
      Gradient(new TChartGradient(this)), Legend(new TChartLegend(this)), Zoom(new TChartZoom),
      LeftAxis(new TChartAxis(this, false, false)), TopAxis(new TChartAxis(this, true, true)),
      BottomAxis(new TChartAxis(this, true, false)), RightAxis(new TChartAxis(this, false, true)),
      Canvas(new TChartCanvas(this))
{
    // The title's constructor starts every font in clBlue; the two at the foot are red.
    Foot->Font->Color = clRed;
    SubFoot->Font->Color = clRed;
    Frame->OnChange = [this] { Changed(); };
    // The size, the colour and ParentColor repeat the defaults in ClassPublished and have to
    // change together with them.
    SetBounds(0, 0, 400, 250);
    SetColor(clBtnFace);
    SetParentColor(false);
}

TChart::~TChart()
{
    // The series are detached and not deleted, so that one that outlives the chart does not point
    // back to it.
    for (TChartSeries* s : series_)
        s->chart_ = nullptr;
    series_.clear();
    delete Canvas;
    for (TChartTitle* t : {Title, SubTitle, Foot, SubFoot})
        delete t;
    delete Frame;
    delete Gradient;
    delete Legend;
    delete Zoom;
    for (TChartAxis* a : {LeftAxis, TopAxis, BottomAxis, RightAxis})
        delete a;
}

void TChart::Changed()
{
    // Marked stale even without a window, so a GetChartRect before the first painting measures
    // again. The repaint itself has to wait until there is a window.
    layoutValid_ = false;
    if (HandleAllocated())
        Invalidate();
}

void TChart::RangesChanged()
{
    // For changes that can move the limits, such as a series coming or going. A change of looks or
    // of drawing order calls Changed and keeps the ranges.
    rangesValid_ = false;
    Changed();
}

void TChart::AdjustRanges()
{
    // Set before the loop, so that reading an axis limit while the ranges are being worked out
    // returns the value at hand and does not start this again.
    rangesValid_ = true;
    for (TChartAxis* axis : {LeftAxis, TopAxis, BottomAxis, RightAxis}) {
        if (!axis->automatic_)
            continue;
        bool any = false;
        double lowest = 0, highest = 0;
        for (TChartSeries* s : series_) {
            if (!s->active_)
                continue;
            // A series joined to both sides counts for either axis. Otherwise its side has to
            // match: for aBottomAxis the inner comparison is false, which equals otherSide_ of the
            // bottom axis but not that of the top axis.
            const bool joined =
                axis->horizontal_
                    ? s->horizAxis_ == aBothHorizAxis || (s->horizAxis_ == aTopAxis) == axis->otherSide_
                    : s->vertAxis_ == aBothVertAxis || (s->vertAxis_ == aRightAxis) == axis->otherSide_;
            // A series on a custom axis is not on the top or right one either, so the test above
            // takes it for the bottom or left axis. It is turned away here.
            if (!joined ||
                (axis->horizontal_ ? s->horizAxis_ == aCustomHorizAxis : s->vertAxis_ == aCustomVertAxis))
                continue;
            double low, high;
            // low and high have no starting values, so they are read only after ValueRange has
            // answered true.
            if (!s->ValueRange(axis->horizontal_, low, high))
                continue;
            // The first series sets both ends. Starting from 0 instead would pull zero into every
            // range: series from 20 to 30 and from 25 to 40 give 20 to 40, not 0 to 40.
            lowest = any ? std::min(lowest, low) : low;
            highest = any ? std::max(highest, high) : high;
            any = true;
        }
        // Without any values both ends become 0, a range of no width, for which LabelValues gives
        // a single label.
        axis->minimum_ = lowest;
        axis->maximum_ = highest;
    }
}

int TChart::SeriesIndexOf(const TChartSeries* series) const
{
    const auto it = std::find(series_.begin(), series_.end(), series);
    return it == series_.end() ? -1 : int(it - series_.begin());
}

void TChart::AddSeries(TChartSeries* series)
{
    // A series that is already here keeps its place and colour.
    if (!series || series->chart_ == this)
        return;
    // Leaves its old chart first, so that it does not stand in two lists; RemoveSeries also clears
    // its chart_.
    if (series->chart_)
        series->chart_->RemoveSeries(series);
    series_.push_back(series);
    series->chart_ = this;
    if (series->seriesColor_ == clTeeColor) {
        // The usual palette, by the series' place.
        static constexpr TColor palette[] = {clRed,  clGreen,   clYellow, clBlue,   clWhite,
                                             clGray, clFuchsia, clTeal,   clNavy,   clMaroon,
                                             clLime, clOlive,   clPurple, clSilver, clAqua};
        // The series is already in the list, hence the minus one: the first gets clRed, and the
        // sixteenth gets (16 - 1) % 15 = 0, clRed again. The colour is stored in the series, so it
        // stays the same when the series is moved.
        series->seriesColor_ = palette[(series_.size() - 1) % std::size(palette)];
    }
    RangesChanged();
}

void TChart::RemoveSeries(TChartSeries* series)
{
    const int index = SeriesIndexOf(series);
    // Covers a null pointer as well as a series of another chart, as neither is found in the list.
    // A series that is found is taken out but not deleted.
    if (index < 0)
        return;
    series_.erase(series_.begin() + index);
    series->chart_ = nullptr;
    RangesChanged();
}

void TChart::SeriesDown(TChartSeries* series)
{
    const int index = SeriesIndexOf(series);
    if (index < 0 || index + 1 >= SeriesCount())
        return;
    // The order in the list is the order of painting and of the legend: moving down means being
    // drawn later, over the others. The ranges do not depend on it, so Changed is enough.
    std::swap(series_[size_t(index)], series_[size_t(index) + 1]);
    Changed();
}

void TChart::SeriesUp(TChartSeries* series)
{
    const int index = SeriesIndexOf(series);
    // Turns away the first series, which has no place above it, as well as one not in this chart.
    if (index <= 0)
        return;
    std::swap(series_[size_t(index)], series_[size_t(index) - 1]);
    Changed();
}

TColor TChart::GetBackColor() const
{
    const TColor color = GetColor();
    return color == clDefault ? clBtnFace : color;
}

bool TChart::IsScreenHighColor() const
{
    HDC screen = GetDC(nullptr);
    // The colour depth is the bits per pixel times the planes. Without a screen device context it
    // counts as 0, which answers false, as does a screen of 256 colours.
    const int bits = screen ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    return bits > 8;
}

TRect TChart::GetChartRect()
{
    // Lays out on demand, so that CalcPosValue and other callers get a current area between
    // paintings; after that the stored rectangle serves until something changes.
    if (!layoutValid_) {
        TCanvas measure; // measures on the screen's device context
        Layout(&measure);
    }
    return chartRect_;
}

void TChart::Resize()
{
    layoutValid_ = false;
    TCustomPanel::Resize();
}

void TChart::WndProc(TMessage& message)
{
    // The canvas handed out for drawing outside painting lets go of its device context before the
    // window paints or goes.
    if (message.Msg == WM_PAINT || message.Msg == WM_DESTROY)
        Canvas->Release();
    TCustomPanel::WndProc(message);
}

namespace {

// The rectangle inside the panel's bevels and border.
TRect InsideBevels(TChart* chart)
{
    TRect r = chart->ClientRect;
    // With an outer bevel of width 1, no inner one and no border the inset is 1, so a client area
    // of 400 by 250 leaves the rectangle from (1, 1) to (399, 249).
    int inset = chart->GetBorderWidth();
    if (chart->GetBevelOuter() != bvNone)
        inset += chart->GetBevelWidth();
    if (chart->GetBevelInner() != bvNone)
        inset += chart->GetBevelWidth();
    // In a panel smaller than its bevels the rectangle shrinks to no width or height instead of
    // turning inside out.
    return TRect(r.left + inset, r.top + inset, std::max(r.left + inset, r.right - inset),
                 std::max(r.top + inset, r.bottom - inset));
}

// The legend's lines: the active series' titles (or names) with their colours.
struct LegendLine {
    AnsiString text;
    TColor color;
};

} // namespace

namespace {

std::vector<LegendLine> LegendLines(TChart* chart)
{
    std::vector<LegendLine> lines;
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        TChartSeries* s = chart->Series[i];
        if (!s->GetActive())
            continue;
        // Takes the title, then the component's name, then a made-up name. The number in the last
        // counts inactive series too, so the third series is Series3 even when the first is
        // hidden. Layout measures these same lines that DrawLegend draws.
        AnsiString text = s->GetTitle();
        if (text.IsEmpty())
            text = s->Name;
        if (text.IsEmpty())
            text = AnsiString().sprintf("Series%d", i + 1);
        lines.push_back({text, s->GetSeriesColor()});
    }
    return lines;
}

// Whether an axis is drawn: the left and the bottom one always, the right and the top one while an
// active series is joined to them.
bool AxisShown(TChart* chart, const TChartAxis* axis)
{
    if (!axis->GetVisible())
        return false;
    if (!axis->OtherSide())
        return true;
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        TChartSeries* s = chart->Series[i];
        if (!s->GetActive())
            continue;
        if (axis->Horizontal() ? s->GetHorizAxis() == aTopAxis || s->GetHorizAxis() == aBothHorizAxis
                               : s->GetVertAxis() == aRightAxis || s->GetVertAxis() == aBothVertAxis)
            return true;
    }
    return false;
}

// The room an axis takes beside the plotting area: ticks, labels and title.
int AxisRoom(TCanvas* canvas, TChartAxis* axis)
{
    canvas->Font->Assign(axis->LabelsFont);
    int labels;
    if (axis->Horizontal()) {
        // The labels of a horizontal axis lie in one row, so the height of any digit will do.
        labels = canvas->TextHeight("0");
    } else {
        double step;
        labels = 0;
        // The real height is not known until every axis has taken its room, so the labels are
        // measured as if the axis were 1000 pixels long. DrawAxis later chooses them anew for the
        // real length.
        for (double v : LabelValues(axis->GetMinimum(), axis->GetMaximum(), 1000, step))
            labels = std::max(labels, canvas->TextWidth(ValueText(v)));
    }
    // For a vertical axis whose widest label is 24 pixels this is 4 + 2 + 24 + 4 = 34. DrawAxis
    // places its ticks, labels and title by the same distances.
    int room = tickLength + 2 + labels + gap;
    const AnsiString caption = axis->Title->GetCaption();
    if (!caption.IsEmpty()) {
        canvas->Font->Assign(axis->Title->Font);
        // The title's height is added for vertical axes too, since a title turned by 90 or 270
        // degrees takes up its text height across the axis.
        room += canvas->TextHeight(caption) + gap;
    }
    return room;
}

// The room a title's lines take from top to bottom (0 for a title not shown).
int TitleHeight(TCanvas* canvas, TChartTitle* title)
{
    if (!title->GetVisible() || title->Text->GetCount() == 0)
        return 0;
    canvas->Font->Assign(title->Font);
    // The extra 4 pixels are 2 above and 2 below the lines, so two lines of 13 take 30. DrawTitle
    // starts its text 2 below the top to match.
    return title->Text->GetCount() * canvas->TextHeight("Wg") + 4;
}

} // namespace

void TChart::Layout(TCanvas* canvas)
{
    // Set before measuring, so that a call of GetChartRect from within the layout returns the
    // rectangle at hand and does not lay out again.
    layoutValid_ = true;
    if (!rangesValid_)
        AdjustRanges();
    // From here on r is the room still free. Titles, legend and axes each cut their strip off it
    // in turn, so this order decides which part lies further out.
    TRect r = InsideBevels(this);
    r = TRect(r.left + gap, r.top + gap, r.right - gap, r.bottom - gap);
    for (TChartTitle* title : {Title, SubTitle}) {
        const int h = TitleHeight(canvas, title);
        // A title that is not shown gets an empty rectangle, which DrawTitle takes as the sign to
        // draw nothing, and uses up no gap either.
        title->shown_ = h ? TRect(r.left, r.top, r.right, r.top + h) : TRect();
        r.top += h ? h + gap : 0;
    }
    // Works upwards from the bottom edge, so the one placed first, SubFoot, ends up below Foot.
    for (TChartTitle* title : {SubFoot, Foot}) {
        const int h = TitleHeight(canvas, title);
        title->shown_ = h ? TRect(r.left, r.bottom - h, r.right, r.bottom) : TRect();
        r.bottom -= h ? h + gap : 0;
    }
    // Emptied first, so a legend that is hidden or has no lines does not keep its old place.
    Legend->shown_ = TRect();
    const std::vector<LegendLine> lines = LegendLines(this);
    if (Legend->GetVisible() && !lines.empty()) {
        canvas->Font->Assign(Legend->Font);
        const int lineHeight = canvas->TextHeight("Wg") + 2;
        // Room for the colour box, one line height wide, and the gap after it. DrawLegend repeats
        // this and the line height, so both have to change together.
        const int symbol = lineHeight + gap;
        int widest = 0, total = 0;
        for (const LegendLine& line : lines) {
            const int w = canvas->TextWidth(line.text);
            widest = std::max(widest, w);
            // Counts a legend in a row: with a line height of 15 and a gap of 4, a text of 40
            // takes 19 + 40 + 8 = 67 pixels.
            total += symbol + w + 2 * gap;
        }
        switch (Legend->GetAlignment()) {
        case laLeft:
        case laRight: {
            const int w = symbol + widest + 2 * gap;
            // Three lines of 15 give 45 + 8 = 53, with one gap above the lines and one below.
            const int h = int(lines.size()) * lineHeight + 2 * gap;
            // In the middle of the free height; a legend taller than that starts at the top and
            // runs over below.
            const int top = r.top + std::max(0, (r.Height() - h) / 2);
            if (Legend->GetAlignment() == laRight) {
                Legend->shown_ = TRect(r.right - w, top, r.right, top + h);
                r.right -= w + gap;
            } else {
                Legend->shown_ = TRect(r.left, top, r.left + w, top + h);
                r.left += w + gap;
            }
            break;
        }
        case laTop:
        case laBottom: {
            const int h = lineHeight + 2 * gap;
            // The row is centred in the free width, and starts at the left edge when it is wider
            // than that.
            const int left = r.left + std::max(0, (r.Width() - total) / 2);
            if (Legend->GetAlignment() == laTop) {
                Legend->shown_ = TRect(left, r.top, left + total, r.top + h);
                r.top += h + gap;
            } else {
                Legend->shown_ = TRect(left, r.bottom - h, left + total, r.bottom);
                r.bottom -= h + gap;
            }
            break;
        }
        }
    }
    if (AxisShown(this, LeftAxis))
        r.left += AxisRoom(canvas, LeftAxis);
    if (AxisShown(this, RightAxis))
        r.right -= AxisRoom(canvas, RightAxis);
    if (AxisShown(this, TopAxis))
        r.top += AxisRoom(canvas, TopAxis);
    if (AxisShown(this, BottomAxis))
        r.bottom -= AxisRoom(canvas, BottomAxis);
    // When the parts take more room than there is, the area shrinks to no width or height at its
    // left or top edge, so its size is not negative.
    chartRect_ = TRect(r.left, r.top, std::max(r.left, r.right), std::max(r.top, r.bottom));
}

void TChart::Paint()
{
    // The canvas of the base class, which belongs to the painting. The chart's own Canvas has the
    // same name and is the one for drawing at other times.
    TCanvas* canvas = TCustomControl::Canvas;
    // The bevels, the border and the caption.
    TCustomPanel::Paint();
    // Done at every painting, even if the layout is still valid, since that one may have been
    // measured on the screen's device context and not on this canvas.
    Layout(canvas);
    // Covers the inside of the panel and leaves the bevels standing. What follows is painted over
    // it in order: axes, frame, series, marks, legend and titles.
    DrawBackground(canvas);
    for (TChartAxis* axis : {LeftAxis, TopAxis, BottomAxis, RightAxis})
        if (AxisShown(this, axis))
            DrawAxis(canvas, axis);
    if (Frame->GetVisible()) {
        UsePen(canvas, Frame);
        canvas->Brush->Style = bsClear;
        // Rectangle leaves out its right and bottom edges, so one more pixel puts the frame on the
        // last column and row of the area.
        canvas->Rectangle(chartRect_.left, chartRect_.top, chartRect_.right + 1, chartRect_.bottom + 1);
    }
    // Clipped to the plotting area, with room for the pointers on its edges.
    HDC dc = canvas->Handle;
    // Saves the state without the clipping, which RestoreDC brings back below; otherwise the
    // legend and the titles, which lie outside the area, would be cut away.
    const int saved = SaveDC(dc);
    // Eight pixels of room on every side; it is 9 on the right and at the bottom because the clip
    // rectangle leaves out those edges.
    IntersectClipRect(dc, chartRect_.left - 8, chartRect_.top - 8, chartRect_.right + 9,
                      chartRect_.bottom + 9);
    for (TChartSeries* s : series_)
        if (s->GetActive())
            s->DrawValues(canvas);
    // A second pass, so that the values of a later series do not cover the marks of an earlier
    // one. DrawMarks does not check for visibility itself.
    for (TChartSeries* s : series_)
        if (s->GetActive() && s->Marks->GetVisible())
            s->DrawMarks(canvas);
    RestoreDC(dc, saved);
    DrawLegend(canvas);
    for (TChartTitle* title : {Title, SubTitle, Foot, SubFoot})
        DrawTitle(canvas, title);
}

void TChart::DrawBackground(TCanvas* canvas)
{
    const TRect r = InsideBevels(this);
    canvas->Brush->Style = bsSolid;
    if (!Gradient->GetVisible()) {
        canvas->Brush->Color = TColor(ColorToRGB(GetBackColor()));
        canvas->FillRect(r);
        return;
    }
    const COLORREF from = ColorToRGB(Gradient->GetStartColor());
    const COLORREF to = ColorToRGB(Gradient->GetEndColor());
    const TGradientDirection direction = Gradient->GetDirection();
    const bool vertical = direction == gdTopBottom || direction == gdBottomTop;
    // For these two the start colour lies at the bottom or on the right, so the mix is counted
    // from the far end.
    const bool reversed = direction == gdBottomTop || direction == gdRightLeft;
    const int length = vertical ? r.Height() : r.Width();
    // One band a pixel wide at a time, its colour the mix of the two at that place.
    for (int i = 0; i < length; ++i) {
        const int at = reversed ? length - 1 - i : i;
        const auto mix = [&](int shift) {
            const int a = int(from >> shift & 0xFF), b = int(to >> shift & 0xFF);
            // From 0 to 255 over 101 bands, the band at 50 gets 255 * 50 / 100 = 127, and the last
            // one exactly 255. A single band takes the start colour, which avoids a division by
            // zero.
            return length > 1 ? a + (b - a) * at / (length - 1) : a;
        };
        // A COLORREF holds red in its lowest byte, then green, then blue, hence the shifts 0, 8
        // and 16.
        canvas->Brush->Color = TColor(RGB(mix(0), mix(8), mix(16)));
        canvas->FillRect(vertical ? TRect(r.left, r.top + i, r.right, r.top + i + 1)
                                  : TRect(r.left + i, r.top, r.left + i + 1, r.bottom));
    }
}

void TChart::DrawTitle(TCanvas* canvas, TChartTitle* title)
{
    const TRect box = title->shown_;
    // The empty rectangle that Layout gives a title not shown.
    if (box.Width() <= 0 || box.Height() <= 0)
        return;
    canvas->Font->Assign(title->Font);
    // The same sample text as in TitleHeight, so that the lines fill exactly the height that was
    // set aside.
    const int lineHeight = canvas->TextHeight("Wg");
    int widest = 0;
    for (int i = 0; i < title->Text->GetCount(); ++i)
        widest = std::max(widest, canvas->TextWidth(title->Text->Get(i)));
    // The box goes around the lines, where the alignment puts them.
    int left = box.left + (box.Width() - widest) / 2 - 2;
    // The box has 2 pixels beside the widest line on either side. In a strip from 0 to 400 a
    // widest line of 100 gives a centred box from 148 to 252, and one aligned right from 296 to
    // 400.
    if (title->GetAlignment() == taLeftJustify)
        left = box.left;
    else if (title->GetAlignment() == taRightJustify)
        left = box.right - widest - 4;
    DrawBox(canvas, TRect(left, box.top, left + widest + 4, box.bottom), title->Brush, title->GetColor(),
            title->Frame);
    canvas->Font->Assign(title->Font);
    // DrawBox may leave a filled brush behind; a clear one lets the box show behind the letters.
    canvas->Brush->Style = bsClear;
    for (int i = 0; i < title->Text->GetCount(); ++i) {
        const AnsiString line = title->Text->Get(i);
        const int w = canvas->TextWidth(line);
        // The shorter lines are aligned within the widest one: under a line of 100 a centred line
        // of 60 starts 20 further in.
        int x = left + 2 + (widest - w) / 2;
        if (title->GetAlignment() == taLeftJustify)
            x = left + 2;
        else if (title->GetAlignment() == taRightJustify)
            x = left + 2 + widest - w;
        canvas->TextOutA(x, box.top + 2 + i * lineHeight, line);
    }
}

void TChart::DrawAxis(TCanvas* canvas, TChartAxis* axis)
{
    const TRect r = chartRect_;
    const bool horizontal = axis->Horizontal();
    const bool other = axis->OtherSide();
    // Where the axis line lies across its direction, and which way is outwards.
    const int at = horizontal ? (other ? r.top : r.bottom) : (other ? r.right : r.left);
    // The sign that leads away from the plotting area: down for the bottom axis, up for the top,
    // left for the left and right for the right one.
    const int out = other ? (horizontal ? -1 : 1) : (horizontal ? 1 : -1);
    // Takes its place along the axis first and its two ends across it, so that grid lines and
    // ticks need no cases for the direction.
    const auto line = [&](int along, int from, int to) {
        if (horizontal) {
            canvas->MoveTo(along, from);
            canvas->LineTo(along, to);
        } else {
            canvas->MoveTo(from, along);
            canvas->LineTo(to, along);
        }
    };
    double step;
    // Also sets step, which is 0 when the range gives just one label; no minor places are made
    // then.
    const std::vector<double> values =
        LabelValues(axis->GetMinimum(), axis->GetMaximum(), horizontal ? r.Width() : r.Height(), step);
    std::vector<int> positions, minors;
    for (double v : values)
        positions.push_back(axis->CalcPosValue(v));
    if (step > 0 && !values.empty()) {
        // Minor places between the labels and before the first and after the last label, counted
        // by label: where the step is lost against large values, a sum of steps would not move on.
        for (int i = -1; i < int(values.size()); ++i)
            for (int k = 1; k <= minorTickCount; ++k) {
                // With a step of 10 and the first label at 0, i = 0 gives 2.5, 5 and 7.5, and i =
                // -1 gives the places -7.5, -5 and -2.5 before it.
                const double m = values.front() + step * (i + double(k) / (minorTickCount + 1));
                // Drops the places that the extra rounds before the first and after the last label
                // put outside the axis.
                if (m >= axis->GetMinimum() && m <= axis->GetMaximum())
                    minors.push_back(axis->CalcPosValue(m));
            }
    }
    // The grid lines across the plotting area.
    const int across0 = horizontal ? r.top : r.left;
    const int across1 = horizontal ? r.bottom : r.right;
    canvas->Brush->Style = bsClear;
    // The minor grid goes first, so that the main grid and then the axis line are drawn over it
    // where they meet.
    if (axis->MinorGrid->GetVisible()) {
        UsePen(canvas, axis->MinorGrid);
        for (int p : minors)
            line(p, across0, across1);
    }
    if (axis->Grid->GetVisible()) {
        UsePen(canvas, axis->Grid);
        for (int p : positions)
            line(p, across0, across1);
    }
    if (axis->Axis->GetVisible()) {
        UsePen(canvas, axis->Axis);
        if (horizontal) {
            canvas->MoveTo(r.left, at);
            // LineTo leaves out its last pixel, so one more brings the line up to the edge of the
            // area.
            canvas->LineTo(r.right + 1, at);
        } else {
            canvas->MoveTo(at, r.top);
            canvas->LineTo(at, r.bottom + 1);
        }
    }
    // The ticks across the axis line, outwards (inwards for the inner ones).
    const auto tick = [&](const TChartPen* pen, const std::vector<int>& places, int length) {
        if (!pen->GetVisible())
            return;
        UsePen(canvas, pen);
        for (int p : places)
            line(p, at, at + out * length);
    };
    tick(axis->Ticks, positions, tickLength);
    tick(axis->MinorTicks, minors, minorTickLength);
    // The negative length turns the direction round, so these ticks point into the plotting area.
    tick(axis->TicksInner, positions, -tickLength);
    // The labels beside the ticks.
    canvas->Font->Assign(axis->LabelsFont);
    canvas->Brush->Style = bsClear;
    int labelRoom = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const AnsiString text = ValueText(values[i]);
        const int w = canvas->TextWidth(text), h = canvas->TextHeight(text);
        // Gathers how far the labels reach away from the axis, so that the title can go beyond
        // them.
        labelRoom = std::max(labelRoom, horizontal ? h : w);
        const int p = positions[i];
        const int distance = tickLength + 2;
        // Each label is centred on its tick along the axis and keeps clear of the tick's end by 2
        // pixels. On the top and left sides its own height or width is taken off too, as text is
        // placed by its top left corner.
        if (horizontal)
            canvas->TextOutA(p - w / 2, other ? at - distance - h : at + distance, text);
        else
            canvas->TextOutA(other ? at + distance : at - distance - w, p - h / 2, text);
    }
    // The title beyond the labels, along the axis.
    const AnsiString caption = axis->Title->GetCaption();
    if (caption.IsEmpty())
        return;
    canvas->Font->Assign(axis->Title->Font);
    const int h = canvas->TextHeight(caption);
    // Measured from the axis line to the middle of the title: labels 24 wide and a title 12 high
    // give 4 + 2 + 24 + 4 + 6 = 40. The title then ends at 46, within the 50 that AxisRoom reckons
    // for the same widths.
    const int distance = tickLength + 2 + labelRoom + gap + h / 2;
    const TPoint middle = horizontal ? TPoint((r.left + r.right) / 2, at + out * distance)
                                     : TPoint(at + out * distance, (r.top + r.bottom) / 2);
    TurnedText(canvas, axis->Title->Font, axis->Title->GetAngle(), middle, caption);
}

void TChart::DrawLegend(TCanvas* canvas)
{
    const TRect box = Legend->shown_;
    // Empty when Layout found the legend hidden or without lines.
    if (box.Width() <= 0 || box.Height() <= 0)
        return;
    DrawBox(canvas, box, Legend->Brush, Legend->GetColor(), Legend->Frame);
    canvas->Font->Assign(Legend->Font);
    // The line height and the symbol's room repeat the sums in Layout; if they differed, the lines
    // would not fit the box.
    const int lineHeight = canvas->TextHeight("Wg") + 2;
    const int symbol = lineHeight + gap;
    const bool across = Legend->GetAlignment() == laTop || Legend->GetAlignment() == laBottom;
    int x = box.left + gap, y = box.top + gap;
    for (const LegendLine& line : LegendLines(this)) {
        canvas->Brush->Style = bsSolid;
        canvas->Brush->Color = TColor(ColorToRGB(line.color));
        canvas->Pen->Color = clBlack;
        canvas->Pen->Style = psSolid;
        canvas->Pen->Width = 1;
        // The colour box is 4 pixels lower than the line, so that boxes in a column stay apart: a
        // line height of 15 gives one 15 wide and 11 high.
        canvas->Rectangle(x, y + 2, x + lineHeight, y + lineHeight - 2);
        canvas->Brush->Style = bsClear;
        canvas->TextOutA(x + symbol, y, line.text);
        // The same sum that Layout adds up for the width of the row.
        if (across)
            x += symbol + canvas->TextWidth(line.text) + 2 * gap;
        else
            y += lineHeight;
    }
}

void TChartSeries::DrawMarks(TCanvas* canvas)
{
    // Each point's label (its y value when it has none) in a box above it, joined to the point.
    canvas->Font->Assign(Marks->Font);
    for (int i = 0; i < Count(); ++i) {
        const double x = GetxValue(i), y = GetyValue(i);
        // A point with a coordinate that is no number has no place in the chart, so it gets no
        // mark.
        if (std::isnan(x) || std::isnan(y))
            continue;
        // Read by the point's index, so labels_ needs an entry for every point, if only an empty
        // one.
        const AnsiString text = labels_[size_t(i)].IsEmpty() ? ValueText(y) : labels_[size_t(i)];
        const TPoint p = PointAt(x, y);
        const int w = canvas->TextWidth(text), h = canvas->TextHeight(text);
        // The box has 2 pixels around the text and its lower edge 8 above the point. For a point
        // at (100, 80) and a text of 20 by 12 it runs from (88, 56) to (112, 72).
        const TRect box(p.x - w / 2 - 2, p.y - 8 - h - 4, p.x - w / 2 + w + 2, p.y - 8);
        canvas->Pen->Color = clBlack;
        canvas->Pen->Style = psSolid;
        canvas->Pen->Width = 1;
        canvas->MoveTo(p.x, p.y);
        canvas->LineTo(p.x, box.bottom);
        canvas->Brush->Style = bsSolid;
        canvas->Brush->Color = TColor(Rgb(Marks->GetBackColor(), clWhite));
        // Drawn after the joining line and filled, so the text stands on a plain ground whatever
        // the series painted there.
        canvas->Rectangle(box.left, box.top, box.right, box.bottom);
        canvas->Brush->Style = bsClear;
        canvas->TextOutA(box.left + 2, box.top + 2, text);
    }
}
