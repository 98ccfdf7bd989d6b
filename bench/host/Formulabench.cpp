// Case 13: the formula engine on this machine. Expressions of the language it shares with muparser,
// each parsed and evaluated once, by SFastMathParser::Exec against muparser's SetExpr + Eval; one
// expression evaluated again and again, where muparser's bytecode wins by design; the road a cell's
// formula takes (MATHENGINE::ParseSource of "x1y1=<formula>", then GetTextValueByName) against bare
// Exec; the script reader at sizes ten times apart; and the first evaluation of a sheet's formula
// cells at sizes ten times apart.
#include "Cases.h"
#include "Harness.h"

#include "kelmlib/base/kl.h"
#include "kelmlib/formula/Cparser.h"
#include "kelmlib/grid/Vgrid.h"

#include "classlib/core/Exception.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {
namespace {

// Keeps the compiler from dropping work whose result nothing reads.
volatile double sink;

void Check(bool ok, const std::string& what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// Texts of the shared language: positive decimal literals without exponents, + - * / with
// parentheses where the tree needs them, "^" alone in its own parentheses, and the functions both
// parsers know. The same seed gives the same texts.
class Expressions {
public:
    explicit Expressions(uint64_t seed) : state_(seed) {}

    std::string Make(int depth)
    {
        int level = 0;
        return Make(depth, level);
    }

private:
    uint32_t Below(uint32_t n)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(state_ >> 33) % n;
    }

    std::string Literal()
    {
        std::string s = std::to_string(1 + Below(Below(4) == 0 ? 1000 : 20));
        if (Below(2) == 0) {
            s.push_back('.');
            for (uint32_t i = 0, n = 1 + Below(3); i < n; ++i)
                s.push_back(char('0' + Below(10)));
        }
        return s;
    }

    static std::string Parenthesised(const std::string& text)
    {
        std::string s;
        s.reserve(text.size() + 2);
        s.push_back('(');
        s.append(text);
        s.push_back(')');
        return s;
    }

    // level: 0 a sum, 1 a product, 2 an operand.
    std::string Make(int depth, int& level)
    {
        level = 2;
        if (depth == 0 || Below(6) == 0)
            return Literal();
        const uint32_t choice = Below(10);
        int left = 0, right = 0;
        std::string a = Make(depth - 1, left);
        if (choice < 6) {
            std::string b = Make(depth - 1, right);
            level = choice < 3 ? 0 : 1;
            if (left < level)
                a = Parenthesised(a);
            if (right <= level)
                b = Parenthesised(b);
            a.push_back("+-*/"[choice < 3 ? choice % 2 : 2 + choice % 2]);
            return a.append(b);
        }
        if (choice < 9) {
            static const char* const names[] = {"sin", "cos", "atan", "sqrt", "exp", "abs", "log10"};
            return std::string(names[Below(7)]).append(Parenthesised(a));
        }
        std::string power = left < 2 ? Parenthesised(a) : a;
        power.push_back('^');
        return Parenthesised(power.append(std::to_string(Below(4))));
    }

    uint64_t state_;
};

std::vector<std::string> DistinctExpressions(int64_t count)
{
    Expressions maker(13);
    std::set<std::string> seen;
    std::vector<std::string> texts;
    while (int64_t(texts.size()) < count) {
        std::string t = maker.Make(4);
        if (seen.insert(t).second)
            texts.push_back(std::move(t));
    }
    return texts;
}

// The engine's value of one text; NaN where it raises an error or gives no number.
double Ours(SFastMathParser& parser, const std::string& text)
{
    try {
        const VARCONTAINER v = parser.Exec(AnsiString(text));
        return v.type == meNumber ? double(v.number) : NAN;
    } catch (const Exception&) {
        return NAN;
    }
}

double Theirs(mu::Parser& parser, const std::string& text)
{
    parser.SetExpr(text);
    return parser.Eval();
}

// Both parsers read the texts alike: where both give a finite number, they agree to 1e-9, but for a
// few: a division by exactly 0 gives the engine a text value, which the operators then pass over,
// and muparser an infinity, which they carry on; and the sine or cosine of a large argument depends
// on its last bits, which the engine computes in extended precision and muparser in double.
void CheckAgreement(const std::vector<std::string>& texts)
{
    SFastMathParser ours;
    mu::Parser theirs;
    int64_t compared = 0, differ = 0;
    for (const std::string& t : texts) {
        const double a = Ours(ours, t), b = Theirs(theirs, t);
        if (!std::isfinite(a) || !std::isfinite(b))
            continue;
        ++compared;
        differ += std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)) ? 0 : 1;
    }
    Check(compared * 10 >= int64_t(texts.size()) * 8, "too few texts give a finite number in both parsers");
    Check(differ * 100 <= compared, "the parsers disagree on more than 1 % of the texts");
    PrintNote("  " + std::to_string(compared) + " of " + std::to_string(texts.size()) +
              " texts give a finite number in both parsers; they differ on " + std::to_string(differ));
}

// Times the work; what it computes is kept. The parsers it uses are made before, and reused by
// every repetition.
Result Timed(const std::function<double()>& work)
{
    return Measure([&] {
        Stopwatch w;
        const double result = work();
        const double seconds = w.Seconds();
        sink = result;
        return seconds;
    });
}

Result ExecEach(const std::vector<std::string>& texts)
{
    SFastMathParser parser;
    return Timed([&] {
        double sum = 0;
        for (const std::string& t : texts)
            sum += Ours(parser, t);
        return sum;
    });
}

// Every text once through the parser, the whole timed, as often as asked.
template <class Parser, class Evaluate>
RepeatedWork EachOnce(const std::vector<std::string>& texts, Parser& parser, Evaluate evaluate)
{
    return [&texts, &parser, evaluate](int64_t times) {
        double sum = 0;
        Stopwatch w;
        for (int64_t k = 0; k < times; ++k)
            for (const std::string& t : texts)
                sum += evaluate(parser, t);
        const double seconds = w.Seconds();
        sink = sum;
        return seconds;
    };
}

void OneShot(const std::vector<std::string>& texts)
{
    // The two parsers in turn in one child.
    SFastMathParser ours;
    mu::Parser theirs;
    const auto [exec, anchor] = MeasureInTurn(
        EachOnce(texts, ours, [](SFastMathParser& p, const std::string& t) { return Ours(p, t); }),
        EachOnce(texts, theirs, [](mu::Parser& p, const std::string& t) { return Theirs(p, t); }));
    PrintRow("Exec, " + CountText(int64_t(texts.size())) + " texts once each", exec, anchor, Target{2});
}

// With a variable, so that muparser cannot fold the whole text into one constant.
void Repeated(const std::string& text, int64_t times)
{
    MATHENGINE engine;
    engine.SetQuerryVarByName("x", 0.5L, meNumber);
    const Result ours = Timed([&] {
        double sum = 0;
        for (int64_t i = 0; i < times; ++i)
            sum += Ours(engine, text);
        Check(std::isfinite(sum) && sum != 0, "the engine gave no number");
        return sum;
    });
    mu::Parser parser;
    double x = 0.5;
    parser.DefineVar("x", &x);
    parser.SetExpr(text);
    const Result anchor = Timed([&] {
        double sum = 0;
        for (int64_t i = 0; i < times; ++i)
            sum += parser.Eval();
        return sum;
    });
    PrintRow("one text " + CountText(times) + " times (muparser: Eval)", ours, anchor);
    PrintNote("  the text: " + text + ", x a variable of 0.5 (the engine: a MATHENGINE's)");
}

// The cell road against bare Exec, both in the engine: what the statement, the variable and its text
// form add to a formula.
void CellRoad(const std::vector<std::string>& texts)
{
    std::vector<AnsiString> statements;
    for (const std::string& t : texts)
        statements.emplace_back("x1y1=" + t);
    MATHENGINE engine;
    const Result road = Timed([&] {
        AnsiString value;
        int64_t length = 0;
        for (const AnsiString& s : statements) {
            engine.ParseSource(s, true);
            engine.GetTextValueByName("x1y1", value);
            length += value.Length();
        }
        return double(length);
    });
    PrintRow("ParseSource + GetTextValueByName (anchor: Exec)", road, ExecEach(texts));
}

// A script of n statements: assignments to 400 variables in turn (the table holds 500), each using
// the one before it, with an if statement and a comment now and then.
std::string Script(int64_t n)
{
    std::string s;
    char line[160];
    for (int64_t i = 0; i < n; ++i) {
        const int v = int(i % 400), before = int((i + 399) % 400);
        if (i % 50 == 0) {
            std::snprintf(line, sizeof line, "// statement %lld\r\n", static_cast<long long>(i));
            s += line;
        }
        if (i == 0)
            std::snprintf(line, sizeof line, "v%d=1;\r\n", v);
        else if (i % 10 == 9)
            std::snprintf(line, sizeof line, "if(v%d>100){v%d=v%d/2;}else{v%d=v%d*3+1;};\r\n", before, v,
                          before, v, before);
        else
            std::snprintf(line, sizeof line, "v%d=v%d+sqrt(%d)*2-1;\r\n", v, before, int(i % 97));
        s += line;
    }
    return s;
}

void ScriptSizes()
{
    Series series;
    for (int64_t n : {Scaled(10000), Scaled(100000)}) {
        const AnsiString script(Script(n));
        MATHENGINE engine;
        series.Row("ParseSource, " + CountText(n) + " statements", n, Timed([&] {
                       engine.ParseSource(script, true);
                       Check(engine.errors.Count == 0, "the script gave errors");
                       VARCONTAINER last;
                       Check(engine.GetNumValueByName("v399", last) >= 0, "the script assigned nothing");
                       return double(last.number);
                   }),
                   Result());
        PrintNote("  a script of " + std::to_string(script.Length()) + " B");
    }
}

// Every cell of a sheet of n formula cells (10 columns) evaluated once, as a first paint or an export
// meets them: each adds its result to the sheet's engine, and each reads the result of the cell to
// its left, so what a cell costs must not grow with the results already there.
Result FirstEvaluation(int64_t n)
{
    return Measure([n] {
        constexpr int32_t columns = 10;
        const auto rows = int32_t((n + columns - 1) / columns);
        vCellEngine sheet;
        sheet.SetGridSize(columns, rows);
        sheet.CreateParser();
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t col = 0; col < columns; ++col) {
                std::string formula = "=(" + std::to_string(row) + "*" + std::to_string(col + 1) + "+7)/3";
                if (col > 0)
                    formula += "+x" + std::to_string(col - 1) + "y" + std::to_string(row) + "/2";
                kl* slot = sheet.StoredText(col, row);
                Check(slot != nullptr, "the sheet has no cell store");
                *slot = kl(formula.c_str());
            }
        Stopwatch w;
        int64_t length = 0;
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t col = 0; col < columns; ++col)
                length += sheet.GetValueThruParser(col, row).count;
        const double seconds = w.Seconds();
        const kl last = sheet.GetValueThruParser(columns - 1, rows - 1);
        Check(last.count > 1 && last.data[0] != '#', "a formula cell gave an error");
        sink = double(length);
        return seconds;
    });
}

void CellEvaluations()
{
    Series series;
    for (int64_t n : {Scaled(5000), Scaled(50000)})
        series.Row("first evaluation of " + CountText(n) + " formula cells", n, FirstEvaluation(n), Result());
}

} // namespace

void RunFormulaCases()
{
    if (!CaseSelected(13))
        return;
    PrintHeader("13. Formula engine against muparser (target for texts once each: at most 2)");
    const std::vector<std::string> texts = DistinctExpressions(Scaled(10000));
    CheckAgreement(texts);
    OneShot(texts);
    Repeated("sin(x)*(3.25+cos(1.5))/((2^3))+sqrt(abs(17.5-40*x))", Scaled(100000));
    CellRoad(texts);
    ScriptSizes();
    CellEvaluations();
}

} // namespace bench
