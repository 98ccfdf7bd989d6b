// Function objects: the base class, the conditional and extreme-value functions with their count
// messages, the elementary functions with their faults, and the two fill operations.
#include "kelmlib/formula/Cparser.h"

#include "classlib/core/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace {

// A parser whose own table holds the conditional functions.
class ElementaryParser : public SFastMathParser {
public:
    // The base class is complete before this body runs, so ownFunctions already exists when it is
    // filled.
    ElementaryParser() { FillFunctionLibByElementary(&ownFunctions); }
};

// Exec reports a bad formula by throwing. A function that returns a value cannot use the ASSERT
// macros, so the exception becomes a recorded failure with the formula's text, and a default
// container lets the caller's checks go on.
VARCONTAINER Evaluated(SFastMathParser& parser, const char* source)
{
    try {
        return parser.Exec(source);
    } catch (const Exception& e) {
        ADD_FAILURE() << source << ": " << e.Message.c_str();
        return VARCONTAINER();
    }
}

TEST(Functions, BaseClassGivesZeroAndAnEmptyText)
{
    SMathFunction f;
    EXPECT_EQ(f.paramCount, 0);
    EXPECT_TRUE(f.name.IsEmpty());
    // Starting from a text shows that Calc changes the kind as well as the number.
    VARCONTAINER r("x");
    EXPECT_TRUE(f.Calc(r, nullptr));
    EXPECT_EQ(r.type, meNumber);
    EXPECT_EQ(r.number, 0);
    AnsiString t("old");
    EXPECT_TRUE(f.CalcTextual(t));
    EXPECT_TRUE(t.IsEmpty());
}

TEST(Functions, ConditionalFunctions)
{
    ElementaryParser parser;
    // The rows fix the comparison rules. Texts compare by case, yet 2 equals '2'. The range takes
    // its bounds in either order and includes them: 5 lies in 10..1, and 10 lies in 1..10.
    // IFGREATER is strict, so 2 against 2 takes the last argument. 'abc' counts as 0 in Max, which
    // therefore beats -1.
    struct Case {
        const char* source;
        meTypeOfVar type;
        const char* text;
        long double number;
    } cases[] = {
        {"IFEQUAL('a','a',10,20)", meNumber, "", 10},
        {"IFEQUAL('a','A',10,20)", meNumber, "", 20},
        {"IFEQUAL(2,'2',1,0)", meNumber, "", 1},
        {"IFINRANGE(5,10,1,'in','out')", meText, "in", 0},
        {"IFINRANGE(11,10,1,'in','out')", meText, "out", 0},
        {"IFINRANGE(10,1,10,1,0)", meNumber, "", 1},
        {"IFGREATER(2,2,1,0)", meNumber, "", 0},
        {"IFGREATER('3x',2,1,0)", meNumber, "", 1},
        {"IFSMALLER(1,2,'a','b')", meText, "a", 0},
        {"IFSMALLER(2,1,'a','b')", meText, "b", 0},
        {"Max('abc',-1)", meNumber, "", 0},
        {"Min(2,2)", meNumber, "", 2},
        {"Max(1,2)+Min(1,2)", meNumber, "", 3},
    };
    for (const Case& c : cases) {
        const VARCONTAINER v = Evaluated(parser, c.source);
        EXPECT_EQ(v.type, c.type) << c.source;
        // Both halves are checked in each row: a number must come with an empty text and a text
        // with the number 0, so nothing is carried over from the arguments.
        EXPECT_STREQ(v.text.c_str(), c.text) << c.source;
        EXPECT_EQ(v.number, c.number) << c.source;
    }
}

TEST(Functions, ConditionalFunctionsGiveTheirCountMessage)
{
    // The messages are compared exactly, including the blank after the comma that some have and
    // others lack.
    struct Case {
        std::unique_ptr<SMathFunction> f;
        const char* message;
    } cases[] = {
        {std::make_unique<FIFEQUAL>(), "IFEQUAL, param count must be 4"},
        {std::make_unique<FIFINRANGE>(), "IFINRANGE,param count must be 5"},
        {std::make_unique<FIFSMALLER>(), "IFSMALLER,param count must be 4"},
        {std::make_unique<FIFGREATER>(), "IFGREATER, param count must be 4"},
        {std::make_unique<FMax>(), "Max,param count must be 2"},
        {std::make_unique<FMin>(), "Min,param count must be 2"},
    };
    for (Case& c : cases) {
        // The functions want 4, 5 or 2 parameters, so 3 is wrong for each of them.
        c.f->paramCount = 3;
        VARCONTAINER r;
        // The 5 must be gone afterwards: the message replaces the old value, and the number goes
        // back to 0.
        r.SetNumber(5);
        // A wrong count still answers true. The caller learns of it from the text in the result,
        // not from the return value.
        EXPECT_TRUE(c.f->Calc(r, nullptr));
        EXPECT_EQ(r.type, meText) << c.message;
        EXPECT_STREQ(r.text.c_str(), c.message);
        EXPECT_EQ(r.number, 0);
    }
}

TEST(Functions, FillFunctionLibByElementaryRegistersInOrderAndReplaces)
{
    UserFuncContainer library(200);
    FillFunctionLibByElementary(&library);
    // The second fill must replace objects by name. If it appended instead, the count below would
    // be 12 and not 6.
    FillFunctionLibByElementary(&library);
    const char* names[] = {"IFEQUAL", "IFINRANGE", "IFSMALLER", "IFGREATER", "Max", "Min"};
    const int32_t counts[] = {4, 5, 4, 4, 2, 2};
    int used = 0;
    // Free slots read as null, so scanning the whole capacity counts the registered objects.
    for (int32_t i = 0; i < library.objects->Capacity(); ++i)
        used += library.objects->At(i) != nullptr;
    EXPECT_EQ(used, 6);
    for (int i = 0; i < 6; ++i) {
        const int32_t slot = library.objects->IndexOf(names[i]);
        ASSERT_GE(slot, 0) << names[i];
        // The cast is sound because this container was filled with function objects alone.
        auto* f = static_cast<SMathFunction*>(library.objects->At(slot));
        EXPECT_EQ(f->paramCount, counts[i]) << names[i];
    }
    // The first and last names at slots 0 and 5 tie the slot numbers to the order of registration.
    EXPECT_EQ(library.objects->IndexOf("IFEQUAL"), 0);
    EXPECT_EQ(library.objects->IndexOf("Min"), 5);
}

// One row for a direct call. For logn, x is the base and y the argument: base 2 of 8 gives 3. For
// power, x is the base and y the exponent. Functions of one argument get a y of 0.
struct ElementaryCase {
    const char* name;
    long double x;
    long double y;
    long double expected;
};

// The value of a named elementary function, called directly.
long double Elementary(const ElementaryCase& c, meTypeOfVar* kind = nullptr)
{
    // The objects are built anew on each call, so parameters of an earlier case cannot reach a
    // later one.
    const std::unique_ptr<SMathFunction> objects[] = {
        std::make_unique<VArcCos>(),    std::make_unique<VArcCosh>(),    std::make_unique<VArcSin>(),
        std::make_unique<VArcSinh>(),   std::make_unique<VArcTanh>(),    std::make_unique<VCosh>(),
        std::make_unique<VCotan>(),     std::make_unique<VCycleToRad>(), std::make_unique<VDegToRad>(),
        std::make_unique<VGradToRad>(), std::make_unique<VHypot>(),      std::make_unique<VLogN>(),
        std::make_unique<VPower>(),     std::make_unique<VRadToCycle>(), std::make_unique<VRadToDeg>(),
        std::make_unique<VRadToGrad>(), std::make_unique<VSinh>(),       std::make_unique<VTan>(),
        std::make_unique<VTanh>(),      std::make_unique<VMax>(),        std::make_unique<VMin>(),
    };
    for (const auto& f : objects) {
        if (f->name != AnsiString(c.name))
            continue;
        // Both parameters are set whatever the function takes; paramCount stays as the constructor
        // left it, which is the count Calc expects.
        f->params[0].SetNumber(c.x);
        f->params[1].SetNumber(c.y);
        // A fault leaves the kind: start from a text to see it.
        VARCONTAINER r("kind");
        // A start value of 99 separates a function that writes 0 from one that leaves the number
        // alone.
        r.number = 99;
        f->Calc(r, nullptr);
        if (kind)
            *kind = r.type;
        return r.number;
    }
    // A misspelt name in a table must not pass unnoticed. The failure is recorded and kind stays
    // as the caller set it.
    ADD_FAILURE() << "no function " << c.name;
    return -1;
}

class ElementaryValues : public testing::TestWithParam<ElementaryCase> {};

TEST_P(ElementaryValues, Value)
{
    const ElementaryCase& c = GetParam();
    // meEmpty is neither of the kinds a call can leave here, so an unknown name fails the check on
    // the kind too.
    meTypeOfVar kind = meEmpty;
    const long double v = Elementary(c, &kind);
    EXPECT_EQ(kind, meNumber) << c.name;
    // The bound is absolute up to an expected size of 1 and relative above it: for 1024 it is
    // about 1e-14.
    const long double tolerance = 1e-17L * std::max(1.0L, std::fabs(c.expected));
    EXPECT_LE(std::fabs(v - c.expected), tolerance) << c.name << "(" << double(c.x) << ") = " << double(v);
}

// The precision matters: pi as a double is off by about 1.2e-16, more than the 3.1e-17 that the
// tolerance allows for a result of this size.
constexpr long double pi = std::numbers::pi_v<long double>;

// Several rows are edge values that count as results, not faults: 0 to the power 0 is 1, arccosh
// below 1 is 0, arctanh at 1 and -1 is a huge finite number, and tanh is exactly 1 or -1 far out.
// The literal 1.1E4932L needs a long double with a wider exponent range than double.
INSTANTIATE_TEST_SUITE_P(
    Table, ElementaryValues,
    testing::Values(ElementaryCase{"logn", 2, 8, 3}, ElementaryCase{"power", 2, 10, 1024},
                    ElementaryCase{"power", 2, -1, 0.5L}, ElementaryCase{"power", 0, 0, 1},
                    ElementaryCase{"power", 0, 3, 0}, ElementaryCase{"power", -2, 3, -8},
                    ElementaryCase{"power", 4, 0.5L, 2}, ElementaryCase{"hypot", 3, 4, 5},
                    ElementaryCase{"hypot", 0, 0, 0}, ElementaryCase{"hypot", -4, 3, 5},
                    ElementaryCase{"degtorad", 180, 0, pi}, ElementaryCase{"radtodeg", pi, 0, 180},
                    ElementaryCase{"gradtorad", 200, 0, pi}, ElementaryCase{"radtograd", pi, 0, 200},
                    ElementaryCase{"cycletorad", 1, 0, 2 * pi}, ElementaryCase{"radtocycle", 2 * pi, 0, 1},
                    ElementaryCase{"arccos", 1, 0, 0}, ElementaryCase{"arccos", -1, 0, pi},
                    ElementaryCase{"arcsin", 1, 0, pi / 2}, ElementaryCase{"arcsin", 0, 0, 0},
                    ElementaryCase{"arccosh", 0.5L, 0, 0}, ElementaryCase{"arccosh", 1, 0, 0},
                    ElementaryCase{"arcsinh", 0, 0, 0}, ElementaryCase{"arctanh", 0, 0, 0},
                    ElementaryCase{"arctanh", 1, 0, 1.1E4932L}, ElementaryCase{"arctanh", -1, 0, -1.1E4932L},
                    ElementaryCase{"tanh", 10000, 0, 1}, ElementaryCase{"tanh", -10000, 0, -1},
                    ElementaryCase{"tanh", 0, 0, 0}, ElementaryCase{"cosh", 0, 0, 1},
                    ElementaryCase{"sinh", 0, 0, 0}, ElementaryCase{"tan", 0, 0, 0},
                    ElementaryCase{"cotan", pi / 4, 0, 1}, ElementaryCase{"max", 1, 2, 2},
                    ElementaryCase{"max", 2, 1, 2}, ElementaryCase{"min", 1, 2, 1},
                    ElementaryCase{"min", 2, 1, 1}));

TEST(Functions, ElementaryFunctionsAgreeWithTheLibrary)
{
    // The values lie strictly between -1 and 1, where arccos, arcsin and arctanh are all defined.
    const long double xs[] = {-0.75L, -0.1L, 0.3L, 0.9L};
    for (long double x : xs) {
        EXPECT_LE(std::fabs(Elementary({"arccos", x, 0, 0}) - std::acos(x)), 1e-18L);
        EXPECT_LE(std::fabs(Elementary({"arcsin", x, 0, 0}) - std::asin(x)), 1e-18L);
        EXPECT_LE(std::fabs(Elementary({"arcsinh", x, 0, 0}) - std::asinh(x)), 1e-18L);
        EXPECT_LE(std::fabs(Elementary({"arctanh", x, 0, 0}) - std::atanh(x)), 1e-18L);
        EXPECT_LE(std::fabs(Elementary({"cosh", x, 0, 0}) - std::cosh(x)), 1e-18L);
        EXPECT_LE(std::fabs(Elementary({"sinh", x, 0, 0}) - std::sinh(x)), 1e-18L);
        EXPECT_LE(std::fabs(Elementary({"tanh", x, 0, 0}) - std::tanh(x)), 1e-18L);
        // arccosh needs an argument of at least 1, so x is mapped there first: 0.3 becomes 1.9 and
        // -0.75 becomes 6.625.
        EXPECT_LE(std::fabs(Elementary({"arccosh", 1 + x * x * 10, 0, 0}) - std::acosh(1 + x * x * 10)),
                  1e-18L);
        EXPECT_LE(std::fabs(Elementary({"hypot", x, 2, 0}) - std::hypot(x, 2.0L)), 1e-18L);
    }
    // Beyond 10^10 the inverse hyperbolic functions use ln 2 + ln x.
    EXPECT_LE(std::fabs(Elementary({"arccosh", 1e12L, 0, 0}) / std::acosh(1e12L) - 1), 1e-18L);
    // Dividing by the library's value makes the bound relative. The negative argument also checks
    // the sign, as arcsinh is an odd function.
    EXPECT_LE(std::fabs(Elementary({"arcsinh", -1e12L, 0, 0}) / std::asinh(-1e12L) - 1), 1e-18L);
}

TEST(Functions, AFaultGivesZeroAndLeavesTheKind)
{
    // The rows cover arguments outside the domain, a division by zero (cotan 0, and base 1, whose
    // logarithm is 0), a fractional power of a negative number, and overflow: cosh of 100000 is
    // near 10^43429, beyond even the extended range. The last field of a row is not read here.
    const ElementaryCase faults[] = {
        {"arcsin", 2, 0, 0},    {"arccos", -2, 0, 0},   {"cotan", 0, 0, 0}, {"power", -8, 1.0L / 3, 0},
        {"power", 0, -1, 0},    {"logn", 1, 5, 0},      {"logn", 2, -1, 0}, {"cosh", 100000, 0, 0},
        {"sinh", 100000, 0, 0}, {"power", 10, 1e6L, 0},
    };
    for (const ElementaryCase& c : faults) {
        meTypeOfVar kind = meEmpty;
        EXPECT_EQ(Elementary(c, &kind), 0) << c.name << "(" << double(c.x) << ", " << double(c.y) << ")";
        // The kind is still that of the starting text, which is how a caller can tell a fault from
        // a true result of 0.
        EXPECT_EQ(kind, meText) << c.name;
    }
}

TEST(Functions, ElementaryFunctionsIgnoreAnotherCount)
{
    VHypot f;
    // hypot works on two parameters. With another count it still answers true but leaves the
    // result as it was, unlike the conditional functions, which write a message.
    f.paramCount = 1;
    f.params[0].SetNumber(3);
    VARCONTAINER r("untouched");
    EXPECT_TRUE(f.Calc(r, nullptr));
    EXPECT_EQ(r.type, meText);
    EXPECT_STREQ(r.text.c_str(), "untouched");
}

TEST(Functions, DescriptionsAreTheLibrarysOwn)
{
    // The texts are compared to the last character, so the blank at the end here and the double
    // blanks in the texts below belong to the expected value.
    EXPECT_STREQ(VCotan().description.c_str(),
                 "Call Cotan to obtain the cotangent of X. The cotangent is calculated using the formula 1 / "
                 "Tan(X). Do not call Cotan with X = 0 ");
    EXPECT_STREQ(
        VArcCosh().description.c_str(),
        "Returns the inverse hyperbolic cosine of X.  The value of X must be greater than or equal to 1");
    EXPECT_STREQ(VHypot().description.c_str(),
                 "Hypot returns the length of the hypotenuse of a triangle. Specify the lengths of the sides "
                 "adjacent to the right angle in X and Y.  Hypot uses the formula Sqrt((X^2) + (Y^2))");
    EXPECT_STREQ(VMax().description.c_str(), "Maximum");
}

TEST(Functions, FillFuncsForRegistersTwentyOneOnce)
{
    ResourceManager project;
    FillFuncsFor(project);
    // Filling the same project again must neither add entries nor move them: the count stays 21
    // and each name keeps its slot.
    FillFuncsFor(project);
    const MathObjectContainer& t = *project.ownFunctions.objects;
    const char* names[] = {"arccos", "arccosh",    "arcsin",   "arcsinh",   "arctanh", "cosh",
                           "cotan",  "cycletorad", "degtorad", "gradtorad", "hypot",   "logn",
                           "power",  "radtocycle", "radtodeg", "radtograd", "sinh",    "tan",
                           "tanh",   "max",        "min"};
    int used = 0;
    for (int32_t i = 0; i < t.Capacity(); ++i)
        used += t.At(i) != nullptr;
    EXPECT_EQ(used, 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(t.IndexOf(names[i]), i) << names[i];
    EXPECT_EQ(Evaluated(project, "max(1,2)").number, 2);
    EXPECT_EQ(Evaluated(project, "min(1,2)").number, 1);
    // The library's tan hides the built-in one. Its value is the run-time one (the processor's
    // tangent may differ in the last place from the compiler's constant).
    volatile long double one = 1;
    // The comparison is exact. Reading the volatile variable keeps the compiler from working out
    // std::tan in advance.
    EXPECT_EQ(Evaluated(project, "tan(1)").number, std::tan(static_cast<long double>(one)));
    // pi is the double-precision value, a variable of the project.
    VARCONTAINER pi;
    // A negative answer would mean that the name was not found, and the checks on pi below would
    // then say nothing.
    ASSERT_GE(project.GetNumValueByName("pi", pi), 0);
    EXPECT_EQ(pi.type, meNumber);
    EXPECT_EQ(pi.number, static_cast<long double>(std::numbers::pi));
    // To the precision of the double-precision constant.
    EXPECT_NEAR(double(Evaluated(project, "degtorad(180)-pi").number), 0, 2e-16);
    // The error of the double pi, about 1.2e-16, grows by 180/pi to roughly 7e-15, well inside
    // this bound.
    EXPECT_NEAR(double(Evaluated(project, "radtodeg(pi)").number), 180, 1e-13);
}

} // namespace
