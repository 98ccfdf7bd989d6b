// The expression parser: precedence, literals, operators, texts, built-in and library functions,
// the exact error texts, SetValue's dispatch and the nesting limit.
#include "ScriptFixture.h"

#include "kelmlib/formula/Cparser.h"

#include "classlib/core/Exception.h"
#include "classlib/core/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// A parser that knows the variables x = 3 and t = 'txt'.
class VariablesParser : public SFastMathParser {
public:
    // Fills value before returning true. Returning false means that the name is no variable, and
    // the parser then raises "#Unknown identifier", as the cases with foo below expect.
    bool GetVar(const AnsiString& name, VARCONTAINER& value) override
    {
        if (name == AnsiString("x")) {
            value.SetNumber(3);
            return true;
        }
        if (name == AnsiString("t")) {
            value.SetText("txt");
            return true;
        }
        return false;
    }
};

struct NumberCase {
    const char* source;
    long double expected;
};

class ParserNumbers : public testing::TestWithParam<NumberCase> {};

// ASSERT_FALSE ends the case when the text raised an error, so that the value of a failed
// evaluation is not compared.
TEST_P(ParserNumbers, EvaluatesToTheNumber)
{
    VariablesParser parser;
    const Outcome o = Evaluate(parser, GetParam().source);
    ASSERT_FALSE(o.raised) << GetParam().source << ": " << o.message;
    EXPECT_EQ(o.value.type, meNumber) << GetParam().source;
    const long double expected = GetParam().expected;
    // The tolerance is relative for results above 1 in size and absolute below: an expected 1000
    // may be off by 1e-12, an expected 0.5 by 1e-15.
    EXPECT_NEAR(double(o.value.number), double(expected), 1e-15 * std::max(1.0, std::fabs(double(expected))))
        << GetParam().source;
}

// Also the expected result of asin(2): an argument above 1 gives the same as 1 instead of raising
// an error, and acos(2) likewise gives acos(1), which is 0.
const long double halfPi = static_cast<long double>(std::numbers::pi / 2);

// Equal levels run from left to right: "2^3^2" is (2^3)^2 = 64 and "3>2+5" is (3>2)+5 = 6. A
// lower-case e takes no signed exponent, so "1e-3" is 1-3 = -2. Blanks vanish ("2 3" is 23), and a
// top-level comma ends the text ("2,3" is 2). Whole numbers wrap to signed 32 bits:
// int(3000000000) is 3000000000 - 4294967296 = -1294967296. round adds a half and goes down, so
// -2.5 gives -2 while -2.7 gives -3.
INSTANTIATE_TEST_SUITE_P(
    Table, ParserNumbers,
    testing::Values(
        // Precedence: "^" shares the level of "*" and "/", comparisons that of "+" and "-".
        NumberCase{"2+3*4", 14}, NumberCase{"10-4-3", 3}, NumberCase{"2*3^2", 36}, NumberCase{"2^3^2", 64},
        NumberCase{"8/4/2", 1}, NumberCase{"3>2+5", 6}, NumberCase{"5=5", 1}, NumberCase{"5==5", 1},
        NumberCase{"2<=1", 0}, NumberCase{"2>=2", 1}, NumberCase{"1<2", 1}, NumberCase{"2!=3", 1},
        NumberCase{"0!0", 1}, NumberCase{"0!5", 0}, NumberCase{"-2^2", -4}, NumberCase{"2*-3", -6},
        NumberCase{"+5", 5}, NumberCase{"(2+3)*4", 20}, NumberCase{"x*x+1", 10},
        // Literals.
        NumberCase{"1E3", 1000}, NumberCase{"1e3", 1000}, NumberCase{"1E-3", 0.001L}, NumberCase{"1e-3", -2},
        NumberCase{"1.E+2", 100}, NumberCase{".5", 0.5L}, NumberCase{"5.", 5}, NumberCase{"0x1F", 31},
        NumberCase{"$1F", 31}, NumberCase{"$10", 16}, NumberCase{"0xFFFFFFFF", -1}, NumberCase{"0x1", 1},
        NumberCase{"2 3", 23}, NumberCase{"2,3", 2}, NumberCase{"1+-", 1}, NumberCase{"E", std::numbers::e},
        NumberCase{"PI*2", 2 * static_cast<long double>(std::numbers::pi)},
        // Comparisons read the number field whatever the kind.
        NumberCase{"'ab'='ab'", 1}, NumberCase{"'ab'=\"ab\"", 1}, NumberCase{"'ab'='AB'", 0},
        NumberCase{"'ab'>0", 0}, NumberCase{"'ab'!='AB'", 1},
        // Built-ins.
        NumberCase{"sqrt(16)", 4}, NumberCase{"sqr(3)", 9}, NumberCase{"abs(-2.5)", 2.5L},
        NumberCase{"asin(2)", halfPi}, NumberCase{"acos(2)", 0}, NumberCase{"asin(1)", halfPi},
        NumberCase{"acos(1)", 0}, NumberCase{"sign(0)", 0}, NumberCase{"sign(-3)", -1},
        NumberCase{"sign(7)", 1}, NumberCase{"round(2.5)", 3}, NumberCase{"round(-2.5)", -2},
        NumberCase{"round(-2.7)", -3}, NumberCase{"int(-2.7)", -2}, NumberCase{"trunc(2.7)", 2},
        NumberCase{"frac(-2.7)", -0.7L}, NumberCase{"not(0.5)", 1}, NumberCase{"not(3)", 0},
        NumberCase{"int(3000000000)", -1294967296}, NumberCase{"ln(E)", 1}, NumberCase{"log10(1000)", 3},
        NumberCase{"exp(0)", 1}, NumberCase{"atan(0)", 0}, NumberCase{"cos(0)", 1}, NumberCase{"sin(0)", 0},
        NumberCase{"tan(0)", 0}, NumberCase{"sqrt(sqrt(16))", 2}, NumberCase{"2^0.5^2", 2}));

struct ErrorCase {
    const char* source;
    const char* message;
};

class ParserErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ParserErrors, RaisesTheText)
{
    VariablesParser parser;
    // Emptied first, because this global outlives the parser: a text left by an earlier case could
    // otherwise satisfy the last check.
    GlobalParseCurrentError = AnsiString();
    const Outcome o = Evaluate(parser, GetParam().source);
    ASSERT_TRUE(o.raised) << GetParam().source;
    EXPECT_EQ(o.message, GetParam().message) << GetParam().source;
    // The error is reported twice, by the exception and by this global, and both must carry the
    // same text.
    EXPECT_STREQ(AnsiString(GlobalParseCurrentError).c_str(), GetParam().message);
}

// An unknown identifier is quoted from the place where reading an operand failed, cut to 20
// characters: in "1<>2" the "<" is taken as the operator, so the quote starts at ">2". An error in
// the divisor is reported as a division error, whatever its cause ("1/foo"). The floating point
// cases exceed the largest extended-precision long double, about 1E4932: the square of 1E3000
// would be 1E6000.
INSTANTIATE_TEST_SUITE_P(
    Table, ParserErrors,
    testing::Values(
        ErrorCase{"2*foo+bar", "#Unknown identifier: foo+bar..."},
        ErrorCase{"1+", "#Unknown identifier: 1+..."},
        ErrorCase{"2*abcdefghijklmnopqrstuvwxyz", "#Unknown identifier: abcdefghijklmnopqrst..."},
        ErrorCase{"!1", "#Unknown identifier: !1..."}, ErrorCase{"1<>2", "#Unknown identifier: >2..."},
        ErrorCase{"1&2", "#Unknown identifier: 1&2..."}, ErrorCase{"$F", "#Unknown identifier: $F..."},
        ErrorCase{"2*-x", "#Unknown identifier: -x..."},
        ErrorCase{"SQRT(4)", "#Unknown identifier: SQRT(4)..."},
        ErrorCase{"PI>3", "#Unknown identifier: PI>3..."}, ErrorCase{"2)3", "#Missed )."},
        ErrorCase{"(2", "#Missed )."}, ErrorCase{"(1,2)", "#Missed )."}, ErrorCase{"sqrt(4,5)", "#Missed )."},
        ErrorCase{"(2)3", "#Syntax error."}, ErrorCase{"1/foo", "#Divide by zerro."},
        ErrorCase{"1/sqrt(-1)", "#Divide by zerro."}, ErrorCase{"1E4000/1E-4000", "#Divide by zerro."},
        ErrorCase{"sqrt(-1)", "#Error sqrt."}, ErrorCase{"ln(0)", "#Error log ."},
        ErrorCase{"log10(-5)", "#Error log ."}, ErrorCase{"exp(1000000)", "#Floating point error."},
        ErrorCase{"sqr(1E3000)", "#Floating point error."},
        ErrorCase{"sin(1E5000)", "#Floating point error."}));

// Operators and functions without a meaning for texts leave the left or the sole operand as it is:
// 'ab'*2 stays "ab". A literal zero divisor gives a text instead of raising, unlike the "1/foo" of
// the error table. A quote that is not closed runs to the end of the source.
TEST(ParserTexts, QuotedTextsAndTheirOperators)
{
    VariablesParser parser;
    struct Case {
        const char* source;
        const char* text;
    } cases[] = {
        {"'abc'+'def'", "abcdef"},
        {"'abc'-'d'", "abc"},
        {"t+'!'", "txt!"},
        {"'a b'", "a b"},
        {"\"x\"", "x"},
        {"1/0", "Division by zerro"},
        {"sqr('ab')", "ab"},
        {"sign('abc')", "abc"},
        {"'ab'*2", "ab"},
        {"'abc", "abc"},
        {"'it'+\" is\"", "it is"},
    };
    // The same parser evaluates the cases in turn, so state left behind by one of them would show
    // in the next.
    for (const Case& c : cases) {
        const Outcome o = Evaluate(parser, c.source);
        ASSERT_FALSE(o.raised) << c.source << ": " << o.message;
        EXPECT_EQ(o.value.type, meText) << c.source;
        EXPECT_STREQ(o.value.text.c_str(), c.text) << c.source;
    }
    // A division by zero keeps the dividend in the number field, which comparisons read.
    EXPECT_EQ(Evaluate(parser, "7/0>6").value.number, 1);
    // A number plus a text is the number unchanged.
    EXPECT_EQ(Evaluate(parser, "2+'abc'").value.number, 2);
}

TEST(ParserTexts, ConcatenationIsLinear)
{
    // Many additions of texts append in place; a quadratic copy would take minutes here.
    std::string source = "'a'";
    for (int i = 0; i < 100000; ++i)
        source += "+'bc'";
    SFastMathParser parser;
    const Outcome o = Evaluate(parser, source);
    ASSERT_FALSE(o.raised);
    // One character from 'a' and two from each of the 100000 additions: 200001.
    EXPECT_EQ(o.value.text.Length(), 1 + 2 * 100000);
}

TEST(ParserLiterals, DecimalSeparatorOfTheSettingsReadsAsPoint)
{
    const char saved = DecimalSeparator;
    DecimalSeparator = ',';
    SFastMathParser parser;
    const Outcome o = Evaluate(parser, "2,5*2");
    // Restored before the assertion: ASSERT_FALSE returns from the test when it fails, and the
    // comma would then stay set for the tests that follow. With a point as separator the same text
    // would stop at the comma and give 2.
    DecimalSeparator = saved;
    ASSERT_FALSE(o.raised) << o.message;
    EXPECT_EQ(o.value.number, 5);
}

TEST(ParserLiterals, TooManyHexadecimalDigitsRaiseTheConversionError)
{
    SFastMathParser parser;
    // Nine digits do not fit in 32 bits; eight, as in 0xFFFFFFFF, still do. Exec is called
    // directly because the type of the exception is what is checked.
    EXPECT_THROW(parser.Exec("0x123456789"), EConvertError);
}

TEST(ParserLiterals, LongIdentifiersAreCutAtFifty)
{
    // The 50 first characters are the name; the rest follows it as a syntax error.
    class Named : public SFastMathParser {
    public:
        bool GetVar(const AnsiString& name, VARCONTAINER& value) override
        {
            // Accepting this one length proves where the cut falls. For 51 letters the lookup of
            // the first 50 succeeds, and the letter left over then follows a finished operand,
            // hence "#Syntax error." and not "#Unknown identifier".
            if (name.Length() != 50)
                return false;
            value.SetNumber(7);
            return true;
        }
    } parser;
    EXPECT_EQ(Evaluate(parser, std::string(50, 'a')).value.number, 7);
    EXPECT_EQ(Evaluate(parser, std::string(51, 'a')).message, "#Syntax error.");
}

// A library function that counts its calls and gives the sum of its arguments.
class SumFunction : public SMathFunction {
public:
    int calls = 0;
    SumFunction(const char* functionName, int32_t count)
    {
        SetName(functionName);
        paramCount = count;
    }
    // Reads paramCount arguments, which the parser has evaluated beforehand. With a count of 0 the
    // loop is skipped and the result is 0, which is why "zero()+1" gives 1.
    bool Calc(VARCONTAINER& result, SFastMathParser*) override
    {
        ++calls;
        long double sum = 0;
        for (int32_t i = 0; i < paramCount; ++i)
            sum += params[i].NumericValue();
        result.SetNumber(sum);
        return true;
    }
};

// The expected values tell the functions apart: the built-in tan(5) would be about -3.38, the sum
// of one argument is 5. In "f(1,f(10,20))" the result is 1+30 = 31; if the inner call overwrote
// the outer call's first argument with its own 10, it would be 40.
TEST(ParserFunctions, LibraryFunctionsHideBuiltInsAndReadTheirArguments)
{
    SFastMathParser parser;
    parser.ownFunctions.objects->Register(new SumFunction("tan", 1));
    parser.ownFunctions.objects->Register(new SumFunction("f", 2));
    parser.ownFunctions.objects->Register(new SumFunction("zero", 0));
    EXPECT_EQ(Evaluate(parser, "tan(5)").value.number, 5);
    EXPECT_EQ(Evaluate(parser, "f(2,3)*2").value.number, 10);
    // The inner call of the same function does not change what the outer call reads.
    EXPECT_EQ(Evaluate(parser, "f(1,f(10,20))").value.number, 31);
    EXPECT_EQ(Evaluate(parser, "f(f(1,2),f(3,4))").value.number, 10);
    EXPECT_EQ(Evaluate(parser, "zero()+1").value.number, 1);
    // Without "(" a function's name is no operand.
    EXPECT_EQ(Evaluate(parser, "f+1").message, "#Unknown identifier: f+1...");
}

TEST(ParserFunctions, LookupOrderOwnTextGlobalThenOuterScope)
{
    // The containers, like the outer parser, are declared before the parser that is given their
    // addresses, so they are destroyed after it.
    UserFuncContainer global(200), text(200);
    global.objects->Register(new SumFunction("g", 1));
    global.objects->Register(new SumFunction("h", 2));
    text.objects->Register(new SumFunction("h", 1));
    SFastMathParser outer;
    outer.ownFunctions.objects->Register(new SumFunction("o", 1));
    SFastMathParser parser;
    parser.SetGlobalFunctionLibrary(&global, &text);
    EXPECT_EQ(Evaluate(parser, "g(4)").value.number, 4);
    // The text function of one parameter hides the global one of two (which would miss its second).
    EXPECT_EQ(Evaluate(parser, "h(4)").value.number, 4);
    // Fails before outerScope is set and succeeds after, so the link alone makes "o" reachable.
    EXPECT_TRUE(Evaluate(parser, "o(1)").raised);
    parser.outerScope = &outer;
    EXPECT_EQ(Evaluate(parser, "o(6)").value.number, 6);
    // The same object is returned, not a copy: the search simply goes on in the outer parser.
    EXPECT_EQ(parser.FindFunction("o"), outer.FindFunction("o"));
    EXPECT_EQ(parser.FindFunction("nothing"), nullptr);
}

// A function that evaluates another text with the parser that calls it.
class ReentrantFunction : public SMathFunction {
public:
    ReentrantFunction()
    {
        SetName("again");
        paramCount = 1;
    }
    // Runs while owner is still in the middle of the calling expression, so the nested Exec must
    // leave the outer text and position as they were for the rest to be read.
    bool Calc(VARCONTAINER& result, SFastMathParser* owner) override
    {
        // The argument is turned into text before Exec starts. For again(1) the text is "100+1",
        // which gives 101.
        result = owner->Exec("100+" + params[0].GetAsText(AnsiString()));
        return true;
    }
};

TEST(ParserFunctions, ItsOwnPreparedTextEvaluatesAgain)
{
    SFastMathParser parser;
    EXPECT_EQ(Evaluate(parser, std::string(40, ' ') + "2*(3+4)" + std::string(40, ' ')).value.number, 14);
    // The prepared text, terminator included, reads as the same expression.
    EXPECT_EQ(parser.Exec(parser.text).number, 14);
}

TEST(ParserFunctions, AFunctionMayEvaluateWithItsCaller)
{
    SFastMathParser parser;
    parser.ownFunctions.objects->Register(new ReentrantFunction());
    const Outcome o = Evaluate(parser, "again(1)*2+again(2)");
    ASSERT_FALSE(o.raised) << o.message;
    // 101*2+102 = 304. If the nested evaluation lost the outer position, the "*2" or the second
    // call would be missing from the result.
    EXPECT_EQ(o.value.number, 304);
}

// Parentheses, built-in calls and library calls are tried separately, since each of the three
// forms must count towards the limit.
TEST(ParserNesting, DeepNestingRaisesASyntaxError)
{
    SFastMathParser parser;
    parser.ownFunctions.objects->Register(new SumFunction("f", 1));
    const int depth = 10000;
    const std::string parentheses = std::string(depth, '(') + "1" + std::string(depth, ')');
    EXPECT_EQ(Evaluate(parser, parentheses).message, "#Syntax error.");
    std::string calls;
    for (int i = 0; i < depth; ++i)
        calls += "sin(";
    calls += "0" + std::string(depth, ')');
    EXPECT_EQ(Evaluate(parser, calls).message, "#Syntax error.");
    calls.clear();
    for (int i = 0; i < depth; ++i)
        calls += "f(";
    calls += "0" + std::string(depth, ')');
    EXPECT_EQ(Evaluate(parser, calls).message, "#Syntax error.");
    // The three errors above were raised from deep inside. The count must be back at 0, or later
    // evaluations would start with part of their budget gone.
    EXPECT_EQ(vEvalNesting::Current(), 0);
    // Just within the budget the text evaluates.
    const int allowed = maxEvalNesting;
    EXPECT_EQ(Evaluate(parser, std::string(allowed, '(') + "1" + std::string(allowed, ')')).value.number, 1);
}

// A function that notes the deepest stack frame it was called in and the nesting at that point.
class StackProbe : public SMathFunction {
public:
    // Null until the first call. The stack grows downwards on the usual platforms, so the lowest
    // address is the deepest frame.
    const char* lowest = nullptr;
    int32_t nesting = 0;
    StackProbe()
    {
        SetName("p");
        paramCount = 1;
    }
    bool Calc(VARCONTAINER& result, SFastMathParser*) override
    {
        const char* here = static_cast<const char*>(__builtin_frame_address(0));
        // With "p(" the probe runs at many levels, the innermost first because arguments are
        // evaluated before their call. The shallower calls that follow must not replace the
        // reading, and the nesting is stored together with its address so that the two belong to
        // the same call.
        if (!lowest || here < lowest) {
            lowest = here;
            nesting = vEvalNesting::Current();
        }
        result.SetNumber(0);
        return true;
    }
};

TEST(ParserNesting, TheDeepestNestingAllowedFitsInHalfAMegabyteOfStack)
{
    // The costliest levels: calls with their arguments, right operands of "/", parentheses. A script
    // function takes scriptCallNestingWeight levels for its own frames.
    for (const char* level : {"p(", "1/(", "1+2*(", "sin("}) {
        SFastMathParser parser;
        auto* probe = new StackProbe();
        parser.ownFunctions.objects->Register(probe);
        // One less than the limit, because the innermost "p(0)" takes a level itself and brings
        // the total to exactly maxEvalNesting.
        const int depth = maxEvalNesting - 1;
        std::string source;
        for (int i = 0; i < depth; ++i)
            source += level;
        source += "p(0)" + std::string(depth, ')');
        // Taken before Evaluate is entered, so the difference covers the frames of the whole
        // evaluation.
        const char* top = static_cast<const char*>(__builtin_frame_address(0));
        const Outcome o = Evaluate(parser, source);
        ASSERT_FALSE(o.raised) << level << ": " << o.message;
        // Checked before the stack size: a probe that ran at a shallower level would make the size
        // limit pass without proving anything.
        ASSERT_EQ(probe->nesting, maxEvalNesting) << level;
        EXPECT_LT(top - probe->lowest, 512 * 1024) << level;
    }
}

// The source decides how it is read. "2*(3+4)" is evaluated, whereas ">" does not make an
// expression (see IsExpression below), so "5>3" is read as its leading number 5 and not as the
// comparison's 1.
TEST(ParserValues, SetValueDispatch)
{
    SFastMathParser parser;
    struct Case {
        const char* source;
        meTypeOfVar type;
        const char* text;
        long double number;
    } cases[] = {
        {"", meText, "no expression", 0}, {"'abc'", meText, "abc", 0}, {"12abc", meNumber, "", 12},
        {"0x1F", meNumber, "", 31},       {"5>3", meNumber, "", 5},    {"2*(3+4)", meNumber, "", 14},
        {"$10", meNumber, "", 16},        {"\"q\"", meText, "q", 0},   {"1E-3", meNumber, "", 0.001L},
    };
    for (const Case& c : cases) {
        // A new container for each case, since a number read from a leading digit leaves the text
        // field alone and would keep the text of the case before.
        VARCONTAINER v;
        v.SetName("v");
        v.SetValue(c.source, &parser);
        EXPECT_EQ(v.type, c.type) << c.source;
        EXPECT_STREQ(v.text.c_str(), c.text) << c.source;
        // Stricter than it looks: neighbouring doubles near 12 lie about 1.8e-15 apart, so the
        // whole numbers must match exactly, and 0.001 may be off by a few steps of about 2.2e-19.
        EXPECT_NEAR(double(v.number), double(c.number), 1e-18) << c.source;
        EXPECT_STREQ(v.name.c_str(), "v");
    }
    // Even the empty source, which gives the text "no expression", is not listed as an error.
    EXPECT_EQ(parser.errors.Count, 0);
}

// After a switch to a number the old text remains, so code that reads a container must look at
// type before using text.
TEST(ParserValues, SetValueKeepsTheTextFieldOfALeadingDigit)
{
    SFastMathParser parser;
    VARCONTAINER v("old");
    v.SetValue("7", &parser);
    EXPECT_EQ(v.type, meNumber);
    EXPECT_EQ(v.number, 7);
    EXPECT_STREQ(v.text.c_str(), "old");
}

// SetValue does not let the exception out: the message becomes the container's text, and the
// parser's list gets it with a suffix. The suffix depends on the source and the container: "foo+1"
// is an expression and gives "(see :a)", the bare "foo" gives "(see identifier:b)", and the name
// __lastReturnValue gives "(error in function)" although "sqrt(-1)" is an expression too.
TEST(ParserValues, SetValueCatchesErrorsAndListsThem)
{
    SFastMathParser parser;
    VARCONTAINER formula, plain, ret;
    formula.SetName("a");
    plain.SetName("b");
    ret.SetName("__lastReturnValue");
    formula.SetValue("foo+1", &parser);
    plain.SetValue("foo", &parser);
    ret.SetValue("sqrt(-1)", &parser);
    EXPECT_EQ(formula.type, meText);
    EXPECT_STREQ(formula.text.c_str(), "#Unknown identifier: foo+1...");
    EXPECT_EQ(formula.number, 0);
    EXPECT_STREQ(plain.text.c_str(), "#Unknown identifier: foo...");
    // An assertion, because the lines below read the entries 0 to 2, which must exist.
    ASSERT_EQ(parser.errors.Count, 3);
    EXPECT_STREQ(parser.errors.GetAt(0)->c_str(), "#Unknown identifier: foo+1...(see :a)");
    EXPECT_STREQ(parser.errors.GetAt(1)->c_str(), "#Unknown identifier: foo...(see identifier:b)");
    EXPECT_STREQ(parser.errors.GetAt(2)->c_str(), "#Error sqrt.(error in function)");
}

// Arithmetic operators and parentheses count when they stand outside quotes; a comparison alone
// does not.
TEST(ParserValues, IsExpression)
{
    EXPECT_TRUE(IsExpression("1+2"));
    EXPECT_TRUE(IsExpression("f(x)"));
    EXPECT_TRUE(IsExpression("2^3"));
    EXPECT_FALSE(IsExpression("5>3"));
    EXPECT_FALSE(IsExpression("'1+2'"));
    EXPECT_FALSE(IsExpression("abc"));
}

TEST(ParserValues, GetFormulaValueUsesTheGlobalFunctions)
{
    EXPECT_EQ(GetFormulaValue("2+3*4"), 14);
    // The result here is a text, and its leading digits are what is converted to the number.
    EXPECT_EQ(GetFormulaValue("'12abc'"), 12);
    GlobalFunctionLibrary->objects->Register(new SumFunction("globalsum", 2));
    EXPECT_EQ(GetFormulaValue("globalsum(1,2)"), 3);
    // The library is global, so the function is removed again for the sake of later tests. The
    // check before it is an EXPECT, which lets the test reach this line even when it fails.
    GlobalFunctionLibrary->objects->Delete("globalsum");
    // Unlike SetValue, GetFormulaValue passes the parser's exception on to its caller.
    EXPECT_THROW(GetFormulaValue("x"), Exception);
}

} // namespace
