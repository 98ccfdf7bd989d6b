// The formula engine against independent references: random expressions of the language it shares
// with muparser against muparser (on the build machine, where muparser is installed); the eighteen
// built-in functions and the elementary function set against the C library's long double functions
// on a grid of arguments; the conditional functions' results and count messages.
#include "ScriptFixture.h"

#include "kelmlib/formula/Cparser.h"

#include "classlib/core/Exception.h"

#include <gtest/gtest.h>

#if QLVN_HAVE_MUPARSER
#include <muParser.h>
#endif

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A number as a literal both parsers read exactly: no exponent (the engine reads a lower-case "e" without
// its sign), every digit of a value with few binary fraction digits.
std::string Literal(long double x)
{
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.24Lf", x);
    std::string s = buffer;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

#if QLVN_HAVE_MUPARSER

// A fixed sequence of pseudo-random numbers (splitmix64), the same on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n - 1.
    uint32_t Below(uint32_t n) { return uint32_t(Next() % n); }

private:
    uint64_t state_;
};

// An expression of the shared language with what a long double evaluation of it gives.
//
// scale bounds, to first order, the error of an evaluation that rounds every literal and every
// result to double, in units of the rounding: each rounding contributes its value times the
// magnitude of the result's derivative with respect to it. Where it stays close to the value the
// expression is well conditioned and both parsers must agree to 1e-12 relative; where cancellation
// makes it much larger, their difference is bounded by 1e-12 times the scale.
struct Expr {
    std::string text;
    // 0 additive, 1 multiplicative, 2 operand (a literal, a call, a parenthesis).
    int level = 2;
    long double value = 0;
    long double scale = 0;
    // A division by exactly 0: the engine gives a text value, muparser an infinity.
    bool zeroDivisor = false;
    // sqrt, log10 or the base of a power at a computed 0: no first-order bound.
    bool singular = false;
    // Where the engine raises an error: sqrt of a negative, log10 of a non-positive number, a built-in
    // function with a non-finite result.
    bool domain = false;
    // An intermediate value outside what double holds at full precision, or not finite.
    bool outOfRange = false;
};

void Inherit(Expr& e, const Expr& a)
{
    e.zeroDivisor |= a.zeroDivisor;
    e.singular |= a.singular;
    e.domain |= a.domain;
    e.outOfRange |= a.outOfRange;
}

// Marks a node whose value double cannot hold at full precision, or whose bound is lost (an infinite
// or undefined intermediate value).
void CheckRange(Expr& e)
{
    const long double m = std::fabs(e.value);
    if (!std::isfinite(m) || !std::isfinite(e.scale) || (m != 0 && (m < DBL_MIN || m > DBL_MAX)))
        e.outOfRange = true;
}

class Generator {
public:
    explicit Generator(uint64_t seed) : random_(seed) {}

    Expr Make(int depth)
    {
        if (depth == 0 || random_.Below(10) < 2)
            return MakeLiteral();
        // The operands are made one after the other, so that the sequence does not depend on the
        // order in which a compiler evaluates arguments.
        const uint32_t choice = random_.Below(12);
        Expr a = Make(depth - 1);
        if (choice < 8) {
            Expr b = Make(depth - 1);
            return Binary("+-*/"[choice / 2], a, b);
        }
        if (choice < 10)
            return Call(random_.Below(7), a);
        // A small exponent most of the time, so that most powers stay finite.
        if (choice == 10)
            return Power(a, random_.Below(3) == 0 ? Make(depth - 1) : MakeLiteral(true));
        return Parenthesised(a);
    }

private:
    Expr MakeLiteral(bool small = false)
    {
        std::string text;
        if (!small && random_.Below(4) == 0)
            text = std::to_string(random_.Below(1000));
        else
            text = std::to_string(random_.Below(small ? 4 : 21));
        if (random_.Below(2) == 0) {
            text.push_back('.');
            const uint32_t digits = 1 + random_.Below(4);
            for (uint32_t i = 0; i < digits; ++i)
                text.push_back(char('0' + random_.Below(10)));
        }
        Expr e;
        e.text = text;
        e.value = std::strtold(text.c_str(), nullptr);
        e.scale = e.value;
        return e;
    }

    static Expr Parenthesised(const Expr& a)
    {
        Expr e = a;
        e.text = "(" + a.text + ")";
        e.level = 2;
        return e;
    }

    // Both parsers read + - * / left to right at two levels: a left operand needs parentheses when
    // its level is lower, a right one also when it is the same, so that both evaluate this tree.
    static Expr Binary(char op, const Expr& a, const Expr& b)
    {
        const int level = op == '+' || op == '-' ? 0 : 1;
        Expr e;
        e.text = (a.level < level ? "(" + a.text + ")" : a.text) + op +
                 (b.level <= level ? "(" + b.text + ")" : b.text);
        e.level = level;
        Inherit(e, a);
        Inherit(e, b);
        const long double x = a.value, y = b.value;
        switch (op) {
        case '+':
            e.value = x + y;
            e.scale = a.scale + b.scale;
            break;
        case '-':
            e.value = x - y;
            e.scale = a.scale + b.scale;
            break;
        case '*':
            e.value = x * y;
            e.scale = a.scale * std::fabs(y) + std::fabs(x) * b.scale;
            break;
        default:
            e.zeroDivisor |= y == 0;
            e.value = x / y;
            e.scale = a.scale / std::fabs(y) + std::fabs(x) * b.scale / (y * y);
            break;
        }
        e.scale += std::fabs(e.value);
        CheckRange(e);
        return e;
    }

    // "^" shares the level of "*" and "/" in the engine and binds tighter in muparser: alone in its own
    // parentheses, with operands that are operands, both read it alike.
    static Expr Power(const Expr& a, const Expr& b)
    {
        Expr e;
        e.text = "(" + (a.level < 2 ? "(" + a.text + ")" : a.text) + "^" +
                 (b.level < 2 ? "(" + b.text + ")" : b.text) + ")";
        Inherit(e, a);
        Inherit(e, b);
        const long double x = a.value, y = b.value;
        e.value = powl(x, y);
        e.singular |= x == 0 && a.scale > 0;
        e.scale = std::fabs(e.value);
        if (x != 0)
            e.scale += std::fabs(y * e.value / x) * a.scale;
        if (x > 0)
            e.scale += std::fabs(e.value * logl(x)) * b.scale;
        CheckRange(e);
        return e;
    }

    static Expr Call(uint32_t which, const Expr& a)
    {
        static const char* const names[] = {"sin", "cos", "atan", "sqrt", "exp", "abs", "log10"};
        Expr e;
        e.text = std::string(names[which]) + "(" + a.text + ")";
        Inherit(e, a);
        const long double x = a.value;
        long double slope = 0; // the magnitude of the derivative
        switch (which) {
        case 0:
            e.value = sinl(x);
            slope = std::fabs(cosl(x));
            break;
        case 1:
            e.value = cosl(x);
            slope = std::fabs(sinl(x));
            break;
        case 2:
            e.value = atanl(x);
            slope = 1 / (1 + x * x);
            break;
        case 3:
            e.domain |= x < 0;
            e.singular |= x == 0 && a.scale > 0;
            e.value = sqrtl(x);
            slope = x > 0 ? 1 / (2 * e.value) : 0;
            break;
        case 4:
            // The engine computes exp in double precision.
            e.value = expl(x);
            e.domain |= !std::isfinite(std::exp(double(x)));
            slope = e.value;
            break;
        case 5:
            e.value = fabsl(x);
            slope = 1;
            break;
        default:
            e.domain |= x <= 0;
            e.value = log10l(x);
            slope = x > 0 ? 1 / (x * logl(10)) : 0;
            break;
        }
        e.domain |= !std::isfinite(e.value);
        e.scale = slope * a.scale + std::fabs(e.value);
        CheckRange(e);
        return e;
    }

    Random random_;
};

// Counts of what was compared and what was left out, printed at the end.
struct Tally {
    int compared = 0;
    int wellConditioned = 0;
    int zeroDivisor = 0;
    int singular = 0;
    int outOfRange = 0;
    int nonFinite = 0;
    int referenceErrors = 0;
    std::map<std::string, std::pair<int, std::string>> engineErrors; // message -> count, first text
    double worstRelative = 0;                                        // among the well conditioned
    double worstScaled = 0; // difference / (1e-12 scale), among the others
};

TEST(DifferentialTest, RandomExpressionsAgreeWithMuparser)
{
    constexpr int cases = 5000;
    constexpr long double tolerance = 1e-12L;
    Generator generator(20261215);
    SFastMathParser engine;
    mu::Parser reference;
    Tally t;
    for (int i = 0; i < cases; ++i) {
        const Expr e = generator.Make(1 + i % 6);
        if (e.zeroDivisor) {
            ++t.zeroDivisor;
            continue;
        }
        const Outcome ours = Evaluate(engine, e.text);
        if (ours.raised) {
            auto& entry = t.engineErrors[ours.message];
            if (entry.first++ == 0)
                entry.second = e.text;
            // Only where the long double evaluation met a domain error or lost its precision.
            EXPECT_TRUE(e.domain || e.singular || e.outOfRange) << e.text << " raised " << ours.message;
            continue;
        }
        EXPECT_FALSE(e.domain && !e.singular && !e.outOfRange)
            << e.text << " gave a value where the long double evaluation met a domain error";
        double theirs = 0;
        try {
            reference.SetExpr(e.text);
            theirs = reference.Eval();
        } catch (const mu::Parser::exception_type& error) {
            ++t.referenceErrors;
            ADD_FAILURE() << e.text << ": muparser: " << error.GetMsg();
            continue;
        }
        if (!std::isfinite(theirs) || !std::isfinite(ours.value.number)) {
            ++t.nonFinite;
            continue;
        }
        if (e.singular || e.outOfRange) {
            ++(e.singular ? t.singular : t.outOfRange);
            continue;
        }
        ++t.compared;
        ASSERT_EQ(ours.value.type, meNumber) << e.text;
        const long double difference = std::fabs(ours.value.number - theirs);
        const long double magnitude = std::fabs(static_cast<long double>(theirs));
        if (e.scale <= 100 * magnitude) {
            ++t.wellConditioned;
            EXPECT_LE(difference, tolerance * magnitude)
                << e.text << ": " << double(ours.value.number) << " against " << theirs;
            if (magnitude > 0)
                t.worstRelative = std::max(t.worstRelative, double(difference / magnitude));
        } else {
            EXPECT_LE(difference, tolerance * e.scale)
                << e.text << ": " << double(ours.value.number) << " against " << theirs << ", scale "
                << double(e.scale);
            t.worstScaled = std::max(t.worstScaled, double(difference / (tolerance * e.scale)));
        }
    }
    std::printf(
        "%d expressions: %d compared (%d well conditioned, worst relative difference %.3g; the others "
        "at most %.3g of their bound)\n",
        cases, t.compared, t.wellConditioned, t.worstRelative, t.worstScaled);
    std::printf("left out: %d division by 0, %d non-finite, %d sqrt/log10/power at a computed 0, %d outside "
                "double's range, %d muparser errors\n",
                t.zeroDivisor, t.nonFinite, t.singular, t.outOfRange, t.referenceErrors);
    for (const auto& [message, entry] : t.engineErrors)
        std::printf("engine raised %s %d times, first in %s\n", message.c_str(), entry.first,
                    entry.second.c_str());
    // The comparison must not be starved by what it leaves out.
    EXPECT_GE(t.compared, cases * 3 / 5);
    EXPECT_GE(t.wellConditioned, t.compared * 3 / 4);
}

#endif // QLVN_HAVE_MUPARSER

// How a result is compared with its long double reference; each kind is widened by a factor that
// the case computes from its arguments (1 unless said otherwise).
enum class Tolerance {
    // The same number: integer results, exact operations on the grid's values.
    exact,
    // 80-bit computation: 1e-17 relative, about 90 units in the last place of the 64-bit mantissa and
    // ten times below the rounding of double (1.1e-16), so that a double computation fails it.
    extended,
    // Trigonometric: reducing an argument x by pi costs up to |x| 2^-64 of the argument (2^-66 with
    // the x87 instructions), which the derivative carries into the value: 1e-17 absolute, widened by
    // |f'(x)| max(|x|, 1), on top of the relative 1e-17.
    trig,
    // Formulas that add or subtract 1 at the result's scale (ln(x + sqrt(x^2 + 1)), (e^2x - 1) /
    // (e^2x + 1), (e^x - e^-x) / 2): their error is absolute at the scale of 1: 1e-17 max(|value|, 1).
    // Those built on e^x are widened by max(|x|, 1): e^x carries the rounding of its argument.
    formula,
    // Documented as computed in double precision (abs, exp, ln, log10): three roundings of double,
    // and the spacing of double's subnormals where the result underflows.
    doublePrecision,
};

bool Within(long double ours, long double expected, Tolerance kind, long double widen)
{
    const long double difference = std::fabs(ours - expected), magnitude = std::fabs(expected);
    switch (kind) {
    case Tolerance::exact:
        return ours == expected;
    case Tolerance::extended:
        return difference <= 1e-17L * magnitude * widen;
    case Tolerance::trig:
        return difference <= 1e-17L * (magnitude + widen);
    case Tolerance::formula:
        return difference <= 1e-17L * std::max(magnitude, 1.0L) * widen;
    case Tolerance::doublePrecision:
        return difference <= 3 * DBL_EPSILON * magnitude + DBL_TRUE_MIN;
    }
    return false;
}

// The low 32 bits of the 64-bit truncation, taken as signed.
long double Wrap32(long double t)
{
    return static_cast<long double>(int32_t(uint32_t(uint64_t(int64_t(t)))));
}

constexpr long double pi = 3.141592653589793238462643383279502884L;
// The engine's pi/2 outside asin's domain: the double value widened.
constexpr long double halfPi = static_cast<long double>(static_cast<double>(pi / 2));

long double One(long double, long double)
{
    return 1;
}

long double ArgumentSize(long double x, long double = 0)
{
    return std::max(1.0L, std::fabs(x));
}

// The arguments every one-argument function is tried with: binary fractions, which both the engine
// and this file read exactly.
std::vector<long double> Grid()
{
    std::vector<long double> g = {-3000000000.5L, -2147483649, -1000.5L,   -100.25L,     -10, 10,
                                  100.25L,        1000.5L,     2147483648, 3000000000.5L};
    for (int k = -64; k <= 64; ++k)
        g.push_back(k / 16.0L);
    for (long double x : {1 / 1024.0L, 1 / 65536.0L, 0.9990234375L, 1.0009765625L, 700.0L, 710.5L, 12000.0L})
        g.insert(g.end(), {x, -x});
    return g;
}

struct BuiltinCase {
    const char* name;
    long double (*expected)(long double);
    Tolerance tolerance;
    // The error raised before anything is computed, or null.
    const char* (*error)(long double);
    long double (*widen)(long double x, long double unused);
};

const char* NoError(long double)
{
    return nullptr;
}

const BuiltinCase builtins[] = {
    {"atan", [](long double x) { return atanl(x); }, Tolerance::extended, NoError, One},
    {"cos", [](long double x) { return cosl(x); }, Tolerance::trig, NoError,
     [](long double x, long double) { return std::fabs(sinl(x)) * ArgumentSize(x); }},
    {"sin", [](long double x) { return sinl(x); }, Tolerance::trig, NoError,
     [](long double x, long double) { return std::fabs(cosl(x)) * ArgumentSize(x); }},
    {"tan", [](long double x) { return tanl(x); }, Tolerance::trig, NoError,
     [](long double x, long double) { return (1 + tanl(x) * tanl(x)) * ArgumentSize(x); }},
    {"abs", [](long double x) { return fabsl(x); }, Tolerance::doublePrecision, NoError, One},
    {"exp", [](long double x) { return expl(x); }, Tolerance::doublePrecision, NoError, One},
    {"ln", [](long double x) { return logl(x); }, Tolerance::doublePrecision,
     [](long double x) { return x <= 0 ? "#Error log ." : nullptr; }, One},
    {"log10", [](long double x) { return log10l(x); }, Tolerance::doublePrecision,
     [](long double x) { return x <= 0 ? "#Error log ." : nullptr; }, One},
    {"sqrt", [](long double x) { return sqrtl(x); }, Tolerance::extended,
     [](long double x) { return x < 0 ? "#Error sqrt." : nullptr; }, One},
    {"sqr", [](long double x) { return x * x; }, Tolerance::exact, NoError, One},
    {"int", [](long double x) { return Wrap32(truncl(x)); }, Tolerance::exact, NoError, One},
    {"frac", [](long double x) { return x - Wrap32(truncl(x)); }, Tolerance::exact, NoError, One},
    {"trunc", [](long double x) { return Wrap32(truncl(x)); }, Tolerance::exact, NoError, One},
    {"round", [](long double x) { return Wrap32(floorl(x + 0.5L)); }, Tolerance::exact, NoError, One},
    {"asin", [](long double x) { return std::fabs(x) <= 1 ? asinl(x) : halfPi; }, Tolerance::extended,
     NoError, One},
    {"acos", [](long double x) { return std::fabs(x) <= 1 ? acosl(x) : 0.0L; }, Tolerance::extended, NoError,
     One},
    {"sign", [](long double x) { return x > 0   ? 1.0L
                                        : x < 0 ? -1.0L
                                                : 0.0L; }, Tolerance::exact, NoError,
     One},
    {"not", [](long double x) { return Wrap32(truncl(x)) == 0 ? 1.0L : 0.0L; }, Tolerance::exact, NoError,
     One},
};

TEST(DifferentialTest, BuiltinsAgainstLongDoubleFunctions)
{
    SFastMathParser parser;
    const std::vector<long double> grid = Grid();
    int compared = 0, errors = 0;
    for (const BuiltinCase& c : builtins) {
        for (long double x : grid) {
            const std::string text = std::string(c.name) + "(" + Literal(x) + ")";
            const Outcome o = Evaluate(parser, text);
            const char* error = c.error(x);
            const long double expected = error ? 0 : c.expected(x);
            // A built-in whose result is not finite raises the floating-point error (exp computes in
            // double precision, so its result is not finite where double's is not).
            if (!error && (!std::isfinite(expected) || (c.tolerance == Tolerance::doublePrecision &&
                                                        !std::isfinite(static_cast<double>(expected)))))
                error = "#Floating point error.";
            if (error) {
                ++errors;
                EXPECT_TRUE(o.raised && o.message == error) << text << " gave " << o.message;
                continue;
            }
            ++compared;
            ASSERT_FALSE(o.raised) << text << " raised " << o.message;
            EXPECT_EQ(o.value.type, meNumber) << text;
            EXPECT_PRED4(Within, o.value.number, expected, c.tolerance, c.widen(x, 0))
                << text << ": " << Literal(o.value.number) << " against " << Literal(expected);
        }
    }
    std::printf("%d built-in results compared, %d errors checked\n", compared, errors);
}

struct ElementaryCase {
    const char* name;
    int params;
    // y is ignored by the one-argument functions.
    long double (*expected)(long double x, long double y);
    Tolerance tolerance;
    long double (*widen)(long double x, long double y);
};

const ElementaryCase elementary[] = {
    {"arccos", 1, [](long double x, long double) { return acosl(x); }, Tolerance::extended, One},
    {"arccosh", 1, [](long double x, long double) { return x <= 1 ? 0.0L : acoshl(x); }, Tolerance::formula,
     One},
    {"arcsin", 1, [](long double x, long double) { return asinl(x); }, Tolerance::extended, One},
    {"arcsinh", 1, [](long double x, long double) { return asinhl(x); }, Tolerance::formula, One},
    {"arctanh", 1,
     [](long double x, long double) { return std::fabs(x) >= 1 ? copysignl(1.1E4932L, x) : atanhl(x); },
     Tolerance::formula, One},
    {"cosh", 1, [](long double x, long double) { return coshl(x); }, Tolerance::formula, ArgumentSize},
    {"cotan", 1, [](long double x, long double) { return 1 / tanl(x); }, Tolerance::trig,
     [](long double x, long double) { return (1 + 1 / (tanl(x) * tanl(x))) * ArgumentSize(x); }},
    {"cycletorad", 1, [](long double x, long double) { return x * 2 * pi; }, Tolerance::extended, One},
    {"degtorad", 1, [](long double x, long double) { return x * pi / 180; }, Tolerance::extended, One},
    {"gradtorad", 1, [](long double x, long double) { return x * pi / 200; }, Tolerance::extended, One},
    {"hypot", 2, [](long double x, long double y) { return hypotl(x, y); }, Tolerance::extended, One},
    {"logn", 2, [](long double x, long double y) { return logl(y) / logl(x); }, Tolerance::extended, One},
    // Repeated multiplication or e^(y ln x): the error grows with the exponent.
    {"power", 2, [](long double x, long double y) { return powl(x, y); }, Tolerance::extended,
     [](long double x, long double y) {
         return ArgumentSize(y * (x == 0 ? 1 : std::max(1.0L, std::fabs(logl(std::fabs(x))))));
     }},
    {"radtocycle", 1, [](long double x, long double) { return x / (2 * pi); }, Tolerance::extended, One},
    {"radtodeg", 1, [](long double x, long double) { return x * 180 / pi; }, Tolerance::extended, One},
    {"radtograd", 1, [](long double x, long double) { return x * 200 / pi; }, Tolerance::extended, One},
    {"sinh", 1, [](long double x, long double) { return sinhl(x); }, Tolerance::formula, ArgumentSize},
    {"tan", 1, [](long double x, long double) { return tanl(x); }, Tolerance::trig,
     [](long double x, long double) { return (1 + tanl(x) * tanl(x)) * ArgumentSize(x); }},
    {"tanh", 1, [](long double x, long double) { return tanhl(x); }, Tolerance::formula, ArgumentSize},
    {"max", 2, [](long double x, long double y) { return x > y ? x : y; }, Tolerance::exact, One},
    {"min", 2, [](long double x, long double y) { return x < y ? x : y; }, Tolerance::exact, One},
};

TEST(DifferentialTest, ElementaryFunctionsAgainstLongDoubleFunctions)
{
    ResourceManager project;
    FillFuncsFor(project);
    const std::vector<long double> grid = Grid();
    // The two-argument functions: every pair of these.
    const std::vector<long double> pairs = {-2, -1, -0.5L, 0, 0.25L, 0.5L, 1, 1.5L, 2, 3, 10, 20, 1000.5L};
    int compared = 0, faults = 0;
    for (const ElementaryCase& c : elementary) {
        std::vector<std::pair<long double, long double>> arguments;
        if (c.params == 1) {
            for (long double x : grid)
                arguments.emplace_back(x, 0);
        } else {
            for (long double x : pairs)
                for (long double y : pairs)
                    arguments.emplace_back(x, y);
        }
        for (const auto& [x, y] : arguments) {
            std::string text = std::string(c.name) + "(" + Literal(x);
            if (c.params == 2)
                text += "," + Literal(y);
            text += ")";
            const Outcome o = Evaluate(project, text);
            ASSERT_FALSE(o.raised) << text << " raised " << o.message;
            const long double expected = c.expected(x, y);
            if (!std::isfinite(expected)) {
                // A fault: the number 0, the kind left as it was (the parser's fresh value is empty).
                ++faults;
                EXPECT_TRUE(o.value.type != meText && o.value.number == 0)
                    << text << " gave " << Literal(o.value.number);
                continue;
            }
            ++compared;
            EXPECT_EQ(o.value.type, meNumber) << text;
            EXPECT_PRED4(Within, o.value.number, expected, c.tolerance, c.widen(x, y))
                << text << ": " << Literal(o.value.number) << " against " << Literal(expected);
        }
    }
    std::printf("%d elementary results compared, %d faults giving 0 checked\n", compared, faults);
}

// The conditional and extreme-value functions: values by kind, and the message of each when its
// parameter count is not the registered one.
TEST(DifferentialTest, ConditionalFunctionsResultsAndCountMessages)
{
    UserFuncContainer library(200);
    FillFunctionLibByElementary(&library);
    SFastMathParser parser;
    parser.SetGlobalFunctionLibrary(&library, nullptr);
    struct Case {
        const char* text;
        meTypeOfVar type;
        long double number;
        const char* value;
    };
    const Case cases[] = {
        {"IFEQUAL('a','a',10,20)", meNumber, 10, ""},
        {"IFEQUAL('a','A',10,20)", meNumber, 20, ""},
        {"IFEQUAL(1+1,2,'y','n')", meText, 0, "y"},
        {"IFINRANGE(5,10,1,'in','out')", meText, 0, "in"},
        {"IFINRANGE(10,1,10,1,0)", meNumber, 1, ""},
        {"IFINRANGE(11,1,10,1,0)", meNumber, 0, ""},
        {"IFSMALLER(1,2,'a','b')", meText, 0, "a"},
        {"IFSMALLER(2,2,'a','b')", meText, 0, "b"},
        {"IFGREATER(2,2,1,0)", meNumber, 0, ""},
        {"IFGREATER('3x',2,1,0)", meNumber, 1, ""},
        {"Max('abc',-1)", meNumber, 0, ""},
        {"Max(3,7)", meNumber, 7, ""},
        {"Min(2,2)", meNumber, 2, ""},
        {"Min(3,-7.5)", meNumber, -7.5L, ""},
    };
    for (const Case& c : cases) {
        const Outcome o = Evaluate(parser, c.text);
        ASSERT_FALSE(o.raised) << c.text << " raised " << o.message;
        EXPECT_EQ(o.value.type, c.type) << c.text;
        EXPECT_EQ(o.value.number, c.number) << c.text;
        if (c.type == meText) {
            EXPECT_STREQ(o.value.text.c_str(), c.value) << c.text;
        }
    }

    struct Count {
        const char* name;
        int32_t params;
        const char* message;
    };
    const Count counts[] = {
        {"IFEQUAL", 4, "IFEQUAL, param count must be 4"},
        {"IFINRANGE", 5, "IFINRANGE,param count must be 5"},
        {"IFSMALLER", 4, "IFSMALLER,param count must be 4"},
        {"IFGREATER", 4, "IFGREATER, param count must be 4"},
        {"Max", 2, "Max,param count must be 2"},
        {"Min", 2, "Min,param count must be 2"},
    };
    for (const Count& c : counts) {
        auto* f = dynamic_cast<SMathFunction*>(library.objects->At(library.objects->IndexOf(c.name)));
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->paramCount, c.params) << c.name;
        for (int32_t wrong : {c.params - 1, c.params + 1}) {
            f->paramCount = wrong;
            VARCONTAINER result;
            result.SetNumber(5);
            EXPECT_TRUE(f->Calc(result, &parser)) << c.name;
            EXPECT_EQ(result.type, meText) << c.name;
            EXPECT_STREQ(result.text.c_str(), c.message) << c.name;
            EXPECT_EQ(result.number, 0) << c.name;
        }
        f->paramCount = c.params;
    }
}

} // namespace
