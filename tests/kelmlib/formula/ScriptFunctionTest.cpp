// Functions written in the script language: their declarations, their calls in a scope of their
// own, recursion and the limits of calls.
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ScriptFunctionTest : public vScriptFixture {
protected:
    const SMathTextFunction* Function(const char* name)
    {
        return static_cast<const SMathTextFunction*>(
            engine.ownFunctions.objects->At(engine.ownFunctions.objects->IndexOf(name)));
    }
};

TEST_F(ScriptFunctionTest, EveryCallGivesAFreshValue)
{
    Run("f(x, y) = {f = x*y;}; z = f(2, 3); w = f(2, 3); v = f(4, 5);");
    EXPECT_EQ(Text("z"), "6");
    EXPECT_EQ(Text("w"), "6");
    EXPECT_EQ(Text("v"), "20");
    // Nothing of the calls stays in the caller's table.
    for (const char* name : {"x", "y", "f"})
        EXPECT_EQ(Text(name), "<none>") << name;
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ScriptFunctionTest, ValuesOfCalls)
{
    struct Case {
        const char* script;
        const char* text; // of z
    } cases[] = {
        {"g(a, b) = {g = a - b;}; z = g(5, 2);", "3"},                   // by position
        {"h(x) = {y = x;}; z = h(1);", "''"},                            // its name never assigned
        {"f(x) = {f = 1;}; f(x) = {f = 2;}; z = f(0);", "2"},            // the later definition
        {"c = 10; m(x) = {m = x + c;}; z = m(1);", "11"},                // the caller's variables
        {"c = 10; n(x) = {c = 5; n = c;}; z = n(0) + c;", "15"},         // its own c hides the caller's
        {"x = 7; p(x) = {p = x;}; z = p(1) + x;", "8"},                  // a parameter hides too
        {"q(x) = {q = x * 2;}; r(x) = {r = q(x) + 1;}; z = r(3);", "7"}, // one calls another
        {"s(x) = {if (x > 1) {s = 'big';} else {s = 'small';};}; z = s(5);", "'big'"},
        {"t() = {t = 4;}; z = t() + 1;", "5"},     // no parameters
        {"u(a, a) = {u = a;}; z = u(1, 2);", "2"}, // a repeated name: the last
    };
    for (const Case& c : cases) {
        MATHENGINE fresh;
        fresh.ParseSource(c.script, false);
        EXPECT_EQ(TextOf(fresh, "z"), c.text) << c.script;
    }
}

TEST_F(ScriptFunctionTest, TheCallerKeepsItsOwnVariables)
{
    Run("c = 10; n(x) = {c = 5; d = 1; n = c;}; z = n(0);");
    EXPECT_EQ(Text("c"), "10");
    EXPECT_EQ(Text("d"), "<none>");
    EXPECT_EQ(Text("z"), "5");
}

TEST_F(ScriptFunctionTest, ADeclarationReadsItsNameAndUpTo20Parameters)
{
    std::string declaration = "k(";
    for (int i = 1; i <= 21; ++i)
        declaration += (i > 1 ? ", p" : "p") + std::to_string(i);
    declaration += ")";
    ASSERT_GE(engine.ownFunctions.CreateNewTextFunc(declaration.c_str(), "k = p1 + p20;", &engine), 0);
    const SMathTextFunction* k = Function("k");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->paramCount, 20);
    EXPECT_EQ(k->params[0].name.str(), "p1");
    EXPECT_EQ(k->params[19].name.str(), "p20");
    EXPECT_EQ(k->params[19].type, meNumber);
    EXPECT_EQ(k->body.str(), "k = p1 + p20;");
    // The parser reads exactly 20 arguments.
    std::string call = "z = k(";
    for (int i = 1; i <= 20; ++i)
        call += (i > 1 ? "," : "") + std::to_string(i);
    Run(call + ");");
    EXPECT_EQ(Text("z"), "21");

    // Separators and blanks between the names count for nothing; the name stops at "(".
    ASSERT_GE(engine.ownFunctions.CreateNewTextFunc("m( a ,, b )", "", nullptr), 0);
    const SMathTextFunction* m = Function("m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->paramCount, 2);
    EXPECT_EQ(m->params[1].name.str(), "b");
    EXPECT_EQ(m->engine, nullptr);
    // A declaration without its ")" ends with the text.
    ASSERT_GE(engine.ownFunctions.CreateNewTextFunc("o(a", "", nullptr), 0);
    EXPECT_EQ(Function("o")->paramCount, 1);
}

TEST_F(ScriptFunctionTest, AFullFunctionTableTakesNoMore)
{
    UserFuncContainer table(2);
    EXPECT_EQ(table.CreateNewTextFunc("a()", "", nullptr), 0);
    EXPECT_EQ(table.CreateNewTextFunc("b()", "", nullptr), 1);
    EXPECT_EQ(table.CreateNewTextFunc("c()", "", nullptr), -1);
    // A function of the same name takes the place of the old one.
    EXPECT_EQ(table.CreateNewTextFunc("a(x)", "", nullptr), 0);
    UserFuncContainer none;
    EXPECT_EQ(none.CreateNewTextFunc("a()", "", nullptr), -1);
}

TEST_F(ScriptFunctionTest, AFunctionWithoutItsEngineRunsTheSameWay)
{
    ASSERT_GE(engine.ownFunctions.CreateNewTextFunc("f(x, y)", "f = x * y;", nullptr), 0);
    Run("z = f(2, 3); w = f(2, 3);");
    EXPECT_EQ(Text("z"), "6");
    EXPECT_EQ(Text("w"), "6");
    // Called with no parser at all, it runs on the process-wide tables.
    auto* f = const_cast<SMathTextFunction*>(Function("f"));
    f->params[0].SetNumber(4);
    f->params[1].SetNumber(5);
    VARCONTAINER result;
    EXPECT_TRUE(f->Calc(result, nullptr));
    EXPECT_EQ(result.type, meNumber);
    EXPECT_EQ(double(result.number), 20.0);
}

TEST_F(ScriptFunctionTest, APlainParserCallsAHostsTextFunction)
{
    // A host's text function, called from a formula evaluated on its own: the body sees the global
    // variables, and the plain parser that calls it knows no variables of its own.
    UserFuncContainer& textFunctions = GlobalTextFunctionLibrary;
    MathObjectContainer& globals = globalVarsLibrary;
    ASSERT_GE(textFunctions.CreateNewTextFunc("scriptTestTriple(x)",
                                              "scriptTestTriple = x * 3 + scriptTestOffset;", nullptr),
              0);
    auto* offset = new VARCONTAINER();
    offset->SetName("scriptTestOffset");
    offset->SetNumber(1);
    ASSERT_GE(globals.Register(offset), 0);
    EXPECT_EQ(double(GetFormulaValue("scriptTestTriple(2) * 2")), 14.0);
    globals.Delete("scriptTestOffset");
    textFunctions.objects->Delete("scriptTestTriple");
}

TEST_F(ScriptFunctionTest, ErrorsOfTheBodyReachTheCaller)
{
    Run("e(x) = {y = foo; e = 1;}; z = e(0); w = 2;");
    EXPECT_EQ(Text("z"), "1");
    EXPECT_EQ(Text("w"), "2");
    EXPECT_EQ(Errors(), std::vector<std::string>{"#Unknown identifier: foo...(see identifier:y)"});
}

TEST_F(ScriptFunctionTest, SelfRecursionEndsWithAnError)
{
    struct Case {
        const char* script;
    } cases[] = {
        // Its own variable hides the function inside the body.
        {"f(x) = {f = f(x);}; z = f(1);"},
        // True recursion without an end.
        {"r(x) = {y = r(x); r = y;}; z = r(1);"},
        // Two functions calling each other.
        {"a(x) = {y = b(x); a = y;}; b(x) = {y = a(x); b = y;}; z = a(1);"},
        // Each call making two: the calls of one evaluation are limited as well.
        {"d(x) = {y = d(x) + d(x); d = y;}; z = d(1);"},
    };
    for (const Case& c : cases) {
        MATHENGINE fresh;
        fresh.ParseSource(AnsiString(c.script) + " after = 1;", false);
        AnsiString text;
        ASSERT_GE(fresh.GetTextValueByName("z", text), 0) << c.script;
        EXPECT_EQ(text.str().substr(0, 15), "'#Syntax error.") << c.script;
        bool hasLine = false;
        for (auto* node = fresh.errors.Head; node; node = node->Next)
            hasLine = hasLine || node->Item->str().find("#Syntax error.") == 0;
        EXPECT_TRUE(hasLine) << c.script;
        ASSERT_GE(fresh.GetTextValueByName("after", text), 0) << c.script;
        EXPECT_EQ(vEvalNesting::Current(), 0) << c.script;
    }
}

TEST_F(ScriptFunctionTest, TheCallsOfARunGrowWithItsText)
{
    // More calls than a short script may make, one a statement: the longer text pays for them.
    std::string script = "f(x) = {f = x;};";
    for (int i = 0; i < 1200; ++i)
        script += "z = f(1);";
    Run(script);
    EXPECT_EQ(Text("z"), "1");
    EXPECT_TRUE(Errors().empty());

    // Calls that branch spend what the run may spend; later calls of the run are refused as well.
    Run("d(x) = {y = d(x) + d(x); d = y;}; z = d(1); z = d(1); f(x) = {f = x;}; w = f(1);");
    EXPECT_EQ(Text("w"), "'#Syntax error.'");
    // The next run starts afresh.
    Run("f(x) = {f = x;}; w = f(1);");
    EXPECT_EQ(Text("w"), "1");
}

// Counts its calls; gives 0.
class vCallCounter : public SMathFunction {
public:
    int* calls;
    explicit vCallCounter(int* counter) : calls(counter)
    {
        SetName("tick");
        paramCount = 1;
    }
    bool Calc(VARCONTAINER& result, SFastMathParser*) override
    {
        ++*calls;
        result.SetNumber(0);
        return true;
    }
};

TEST_F(ScriptFunctionTest, LongBodiesPayForEveryRun)
{
    // A branching recursion whose body is long: how often the body runs falls as the body grows, so
    // that the work of the run stays in proportion to its text.
    for (size_t padding : {10, 1000, 10000}) {
        int calls = 0;
        engine.ownFunctions.objects->Register(new vCallCounter(&calls));
        std::string body = "tick(1);";
        for (size_t i = 0; i < padding; ++i)
            body += "a=1;";
        const std::string script = "r(n) = {" + body + "r(n); r(n);}; x = r(1);";
        Run(script);
        const size_t bodyLength = body.size() + std::string("r(n);r(n);").size();
        EXPECT_GT(calls, 0);
        EXPECT_LE(size_t(calls) * bodyLength, 64000 + 64 * script.size()) << padding;
        const std::vector<std::string> errors = Errors();
        EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
            return line.starts_with("#Syntax error.");
        })) << padding;
    }
}

TEST_F(ScriptFunctionTest, RecursionWithAnEndWorks)
{
    Run("fact(n) = {if (n > 1) {fact = n * fact(n - 1);} else {fact = 1;};}; z = fact(5);");
    // Inside the body the variable fact is made before its right-hand side runs and hides the
    // function; so the statement that calls fact(n - 1) fails and the result is its message.
    EXPECT_EQ(Text("z").substr(0, 15), "'#Syntax error.");
    Run("g(n) = {if (n > 1) {y = n * g(n - 1);} else {y = 1;}; g = y;}; z = g(5);");
    EXPECT_EQ(Text("z"), "120");
}

} // namespace
