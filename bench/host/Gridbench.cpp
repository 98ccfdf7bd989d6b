// Case 16: the cell grid's sheet. A full paint of 2,000 visible cells (20 columns by 100 rows of a
// larger sheet), half of them formulas, through a driver that draws nothing but counts its calls,
// once with no other results in the sheet's engine and once after 50,000 other formula cells have
// been evaluated, against evaluating the same 1,000 formulas in an engine of their own that keeps
// the cells' results in a hash map (the script "r=<formula>" and the text of r), in the same run:
// what painting adds to the formulas' own cost, and what the other results add to it. The same
// paint of the sheet holding the formulas' results as plain texts is printed beside it. Then AddRows
// of one row into a sheet of 100,000 rows by 10 columns with the order tables on, against inserting
// a row into a std::vector of row vectors.
#include "Cases.h"
#include "Harness.h"

#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/formula/Cparser.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Gdi.h"

#include "support/RecordingDriver.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {
namespace {

volatile int64_t sink;

// The visible block and the sheet around it.
constexpr int32_t shownColumns = 20;
constexpr int32_t shownRows = 100;
constexpr int32_t sheetColumns = 40;
constexpr int32_t sheetRows = 200;
constexpr int32_t cellWidth = 64;
constexpr int32_t cellHeight = 16;
// AddRows timed per repetition.
constexpr int32_t inserts = 20;

// The counts of what the sheet asked the driver to draw.
struct DrawCounts {
    int64_t texts = 0;
    int64_t fills = 0;
    int64_t lines = 0;
    int64_t measures = 0;
    int64_t evaluations = 0;
};

// Counts the runs of the sheet's engine.
class RunCounter : public vMathDebugListener {
public:
    int64_t runs = 0;
    void Notify(const AnsiString& command, const AnsiString&) override
    {
        if (command == AnsiString("debugStart"))
            ++runs;
    }
};

// Measures every character 6 pixels wide and every text 14 high; draws nothing and counts the calls.
class CountingDriver : public vDisplayDriver<TCanvas> {
public:
    DrawCounts counts;

    CountingDriver() { LoadPresets(); }
    void TextExtent(const kl& text, int32_t& width, int32_t& height, int32_t count) override
    {
        ++counts.measures;
        width = 6 * (count < 0 ? (text.count > 0 ? text.count - 1 : 0) : count);
        height = 14;
    }
    void TextExtent(const char*, int32_t& width, int32_t& height, int32_t count) override
    {
        ++counts.measures;
        width = 6 * (count < 0 ? 0 : count);
        height = 14;
    }
    int32_t GetCharWidthA(char) override { return 6; }
    void TextOutA(int32_t, int32_t, const char*, int32_t) override { ++counts.texts; }
    void TextOutRect(int32_t, int32_t, const char*, vRect<int32_t>*, int32_t) override { ++counts.texts; }
    void DrawTextA(vRect<int32_t>&, const char*) override { ++counts.texts; }
    void TextRect(vRect<int32_t>&, int32_t, int32_t, const kl&, bool) override { ++counts.texts; }
    void LineTo(int32_t, int32_t) override { ++counts.lines; }
    void Line(int32_t, int32_t, int32_t, int32_t) override { ++counts.lines; }
    void FillRect(int32_t, int32_t, int32_t, int32_t) override { ++counts.fills; }
};

// The graphics seam of the paints: one window that exists only there.
void* TheWindow()
{
    return reinterpret_cast<void*>(intptr_t(0x4D0));
}

testsupport::RecordingGdi& TheGdi()
{
    static testsupport::RecordingGdi gdi;
    if (gdi.windows.empty())
        gdi.AddWindow(TheWindow());
    return gdi;
}

// A host that answers the window question with the one window and allows everything else.
class WindowHost : public vVariableValueSourcer {
public:
    bool SendCommandArg(int32_t code, void*) override
    {
        if (code == VCN_GETWINDOW)
            IntArgs[0] = int32_t(reinterpret_cast<intptr_t>(TheWindow()));
        return true;
    }
};

void Configure(vCellEngine& sheet, const std::string& settings)
{
    OBJEQU_HOLDER holder;
    holder.AddBreaked(AnsiString(settings));
    sheet.ConfigureFrom(holder, false);
}

// A letter, a number, a letter, a number: "x3y5" names the result of the cell in column 3, row 5.
std::string Tagged(char first, int64_t a, char second, int64_t b)
{
    std::string text(1, first);
    text += std::to_string(a);
    text += second;
    text += std::to_string(b);
    return text;
}

// The formula of a formula cell: a computation of its own, and from the third column on the result
// of the formula cell two columns to its left.
std::string FormulaOf(int32_t col, int32_t row)
{
    std::string formula = "=(" + std::to_string(row) + "*" + std::to_string(col + 1) + "+7)/3+sqrt(" +
                          std::to_string(col + row) + ")";
    if (col >= 2)
        formula += '+' + Tagged('x', col - 2, 'y', row) + "/2";
    return formula;
}

// Every other cell of the visible block is a formula (1,000 of 2,000).
bool IsFormulaCell(int32_t col, int32_t row)
{
    return (col + row) % 2 == 1;
}

// Formula cells below the sheet's painted rows, whose results the engine holds before the paint.
constexpr int32_t otherResults = 50000;

// The sheet of the paint, on the driver and the host; with plainResults the formula cells hold the
// texts their formulas give instead. With others, that many formula cells below the painted rows are
// evaluated before the paint, and the engine holds their results.
class PaintedSheet {
public:
    CANVASCOMMONSET common;
    CountingDriver driver;
    WindowHost host;
    vCellEngine sheet;

    PaintedSheet(bool plainResults, int32_t others)
    {
        driver.Common = &common;
        // New lines take the default size: set it before the lines are made.
        Configure(sheet, "fixXCount=0;fixYCount=0;firstCellX=0;firstCellY=0;allowParser=true;rowCount=0;"
                         "colCount=0;defaultCellH=" +
                             std::to_string(cellHeight) + ";defaultCellW=" + std::to_string(cellWidth) + ";");
        const int32_t otherRows = (others + sheetColumns - 1) / sheetColumns;
        Configure(sheet, "rowCount=" + std::to_string(sheetRows + otherRows) +
                             ";colCount=" + std::to_string(sheetColumns) + ";");
        if (sheet.rowCount != sheetRows + otherRows || sheet.colCount != sheetColumns || !sheet.parser)
            throw std::runtime_error("the sheet was not set up");
        for (int32_t row = 0; row < sheetRows; ++row)
            for (int32_t col = 0; col < sheetColumns; ++col) {
                kl* slot = sheet.StoredText(col, row);
                if (!slot)
                    throw std::runtime_error("the sheet has no cell store");
                *slot = kl(IsFormulaCell(col, row) ? FormulaOf(col, row).c_str()
                                                   : std::to_string(col * 1000 + row).c_str());
            }
        if (plainResults)
            for (int32_t row = 0; row < sheetRows; ++row)
                for (int32_t col = 0; col < sheetColumns; ++col)
                    if (IsFormulaCell(col, row))
                        *sheet.StoredText(col, row) = sheet.GetValueThruParser(col, row);
        for (int32_t k = 0; k < others; ++k) {
            const int32_t col = k % sheetColumns, row = sheetRows + k / sheetColumns;
            *sheet.StoredText(col, row) = kl(FormulaOf(col, row).c_str());
            sheet.GetValueThruParser(col, row);
        }
        sheet.Driver = &driver;
        // The block exactly: the grid lines of its last column and row are the area's last pixels.
        sheet.SetVisualSize(shownColumns * (cellWidth + 1), shownRows * (cellHeight + 1));
        sheet.SetInformedObject(&host);
    }
    ~PaintedSheet()
    {
        sheet.SetInformedObject(nullptr);
        sheet.Driver = nullptr;
    }

    // A full paint as the workbook makes one.
    void Paint()
    {
        sheet.PaintCells(false, false, false);
        sheet.AfterPaintCells();
    }

    // Every formula cell of the block has its result in the engine, and the formula cells right of it
    // and below it have none.
    bool FormulasEvaluated()
    {
        if (sheet.parser->vars.IndexOf(Tagged('x', shownColumns, 'y', 1).c_str()) >= 0 ||
            sheet.parser->vars.IndexOf(Tagged('x', 1, 'y', shownRows).c_str()) >= 0)
            return false;
        for (int32_t row = 0; row < shownRows; ++row)
            for (int32_t col = 0; col < shownColumns; ++col) {
                const std::string name = Tagged('x', col, 'y', row);
                if (IsFormulaCell(col, row) && sheet.parser->vars.IndexOf(name.c_str()) < 0)
                    return false;
            }
        return true;
    }
};

// Full paints of the sheet, each work one paint; the sheet is made in the child when first asked for
// and painted once untimed (the first paint makes the engine's variables, as any paint after the
// first finds them).
RepeatedWork SheetPaints(bool plainResults, int32_t others)
{
    auto kept = std::make_shared<std::unique_ptr<PaintedSheet>>();
    return [plainResults, others, kept](int64_t times) {
        platform::SeamOverride<platform::Gdi> seam(platform::GdiSeam, TheGdi());
        if (!*kept) {
            *kept = std::make_unique<PaintedSheet>(plainResults, others);
            (*kept)->Paint();
            if (!plainResults && !(*kept)->FormulasEvaluated())
                throw std::runtime_error("the paint did not evaluate the formulas");
        }
        PaintedSheet& painted = **kept;
        Stopwatch w;
        for (int64_t k = 0; k < times; ++k)
            painted.Paint();
        const double seconds = w.Seconds();
        sink = painted.driver.counts.texts;
        return seconds;
    };
}

// A formula engine set up as a sheet's whose formulas find the cells' results in a hash map: the
// anchor of the paints, what the formulas cost when no table of results is searched.
class MapEngine : public ResourceManager {
public:
    std::unordered_map<std::string, VARCONTAINER> results;

    MapEngine()
    {
        SetGlobalFunctionLibrary(nullptr, nullptr);
        globalVars = nullptr;
        FillFunctionLibByElementary(&ownFunctions);
    }
    bool GetVar(const AnsiString& name, VARCONTAINER& value) override
    {
        const auto found = results.find(name.str());
        if (found == results.end())
            return MATHENGINE::GetVar(name, value);
        value = found->second;
        return true;
    }
};

// The same formulas in the order the paint meets them, each run as "r=<formula>" in the map engine,
// its text taken and its value kept in the map under the cell's name; each work evaluates them all.
// The engine is made in the child when first asked for and evaluates them once untimed.
RepeatedWork MapEvaluations()
{
    struct Evaluated {
        std::vector<std::string> names;
        std::vector<AnsiString> texts;
        MapEngine engine;
        VARCONTAINER result;
        AnsiString value;
        int64_t length = 0;

        void EvaluateAll()
        {
            for (size_t i = 0; i < texts.size(); ++i) {
                engine.ParseSource(texts[i], false);
                engine.GetNumValueByName("r", result);
                result.GetTextValue(value, AnsiString());
                engine.results[names[i]] = result;
                length += value.Length();
            }
        }
    };
    auto kept = std::make_shared<std::unique_ptr<Evaluated>>();
    return [kept](int64_t times) {
        if (!*kept) {
            *kept = std::make_unique<Evaluated>();
            Evaluated& e = **kept;
            for (int32_t row = 0; row < shownRows; ++row)
                for (int32_t col = 0; col < shownColumns; ++col)
                    if (IsFormulaCell(col, row)) {
                        e.names.push_back(Tagged('x', col, 'y', row));
                        e.texts.emplace_back("r" + FormulaOf(col, row));
                    }
            e.EvaluateAll();
            if (e.engine.results.size() != size_t(shownColumns * shownRows / 2) || e.result.type != meNumber)
                throw std::runtime_error("the formulas were not evaluated");
        }
        Evaluated& e = **kept;
        Stopwatch w;
        for (int64_t k = 0; k < times; ++k)
            e.EvaluateAll();
        const double seconds = w.Seconds();
        sink = e.length;
        return seconds;
    };
}

// One paint outside the timing: what it draws.
DrawCounts CountedPaint()
{
    platform::SeamOverride<platform::Gdi> seam(platform::GdiSeam, TheGdi());
    PaintedSheet painted(false, 0);
    painted.Paint();
    painted.driver.counts = DrawCounts();
    RunCounter counter;
    painted.sheet.parser->debugListener = &counter;
    painted.Paint();
    painted.sheet.parser->debugListener = nullptr;
    painted.driver.counts.evaluations = counter.runs;
    return painted.driver.counts;
}

// AddRows of one row into the middle of a sheet of n rows by 10 columns with both order tables on.
Result SheetAddRows(int64_t n)
{
    return Measure([n] {
        vCellEngine sheet;
        Configure(sheet, "allowParser=false;allowVertMoving=true;allowHorzMoving=true;rowCount=" +
                             std::to_string(n) + ";colCount=10;");
        if (sheet.rowCount != n || sheet.colCount != 10)
            throw std::runtime_error("the sheet was not set up");
        for (int32_t row = 0; row < int32_t(n); ++row)
            for (int32_t col = 0; col < 10; ++col)
                if (kl* slot = sheet.StoredText(col, row))
                    *slot = kl(Tagged('r', row, 'c', col).c_str());
        const kl fill("");
        Stopwatch w;
        for (int32_t k = 0; k < inserts; ++k)
            sheet.AddRows(int32_t(n / 2), 1, fill);
        const double seconds = w.Seconds();
        if (sheet.rowCount != n + inserts)
            throw std::runtime_error("the rows were not added");
        sink = sheet.rowCount;
        return seconds;
    });
}

Result VectorAddRows(int64_t n)
{
    return Measure([n] {
        std::vector<std::vector<std::string>> rows(static_cast<size_t>(n));
        for (int64_t row = 0; row < n; ++row) {
            rows[size_t(row)].reserve(10);
            for (int32_t col = 0; col < 10; ++col)
                rows[size_t(row)].push_back(Tagged('r', row, 'c', col));
        }
        Stopwatch w;
        for (int32_t k = 0; k < inserts; ++k)
            rows.insert(rows.begin() + std::ptrdiff_t(n / 2), std::vector<std::string>(10));
        const double seconds = w.Seconds();
        sink = int64_t(rows.size());
        return seconds;
    });
}

std::string RatioNote(const char* what, const Result& ours, const Result& anchor)
{
    if (ours.state != Result::ok || anchor.state != Result::ok)
        return std::string(what) + ": not measured";
    char note[200];
    std::snprintf(note, sizeof note, "%s: %.2f", what, ours.seconds / anchor.seconds);
    return note;
}

} // namespace

void RunGridCases()
{
    if (!CaseSelected(16))
        return;
    PrintHeader("16. Cell grid: a full paint of 2,000 cells, 1,000 of them formulas, with no other results "
                "and with 50K in the sheet's engine, against evaluating the formulas in an engine that "
                "keeps the results in a hash map (target: at most 1.5x); AddRows of one row with the order "
                "tables on against a vector of row vectors");
    // Each paint timed in turn with the formulas' own cost, and with the paint of plain texts: a slow
    // spell of the machine weighs on both sides of a ratio alike.
    const auto [formulas, anchor] = MeasureInTurn(SheetPaints(false, 0), MapEvaluations());
    const auto [crowded, crowdedAnchor] =
        MeasureInTurn(SheetPaints(false, int32_t(Scaled(otherResults))), MapEvaluations());
    const auto [againFormulas, plain] = MeasureInTurn(SheetPaints(false, 0), SheetPaints(true, 0));
    PrintRow("full paint, 1,000 formulas, no other results", formulas, anchor, Target{1.5});
    PrintRow("the same, " + CountText(Scaled(otherResults)) + " other results", crowded, crowdedAnchor,
             Target{1.5});
    PrintNote(RatioNote("the same paint against the sheet holding plain texts", againFormulas, plain));
    const DrawCounts counts = CountedPaint();
    char note[200];
    std::snprintf(note, sizeof note,
                  "one paint evaluates %lld formulas, draws %lld texts, %lld fills, %lld lines",
                  static_cast<long long>(counts.evaluations), static_cast<long long>(counts.texts),
                  static_cast<long long>(counts.fills), static_cast<long long>(counts.lines));
    PrintNote(note);
    const int64_t n = Scaled(100000);
    PrintRow("AddRows of 1 row x " + std::to_string(inserts) + " into " + CountText(n) + " x 10",
             SheetAddRows(n), VectorAddRows(n));
}

} // namespace bench
