// The script engine: statements, assignments, calls, function definitions, if and else, the
// listener, variable queries and the limits of what a statement may hold.
#include "ScriptFixture.h"

#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/kl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Records what the engine tells its listener.
class vRecordingListener : public vMathDebugListener {
public:
    // Pairs of command and text in the order the engine sent them. Tests compare the whole list,
    // so a missing, extra or swapped call fails, and they clear it between runs.
    std::vector<std::pair<std::string, std::string>> calls;
    void Notify(const AnsiString& command, const AnsiString& text) override
    {
        // The pair is built from its own std::string objects, so the record stays valid after the
        // engine's AnsiStrings are gone.
        calls.emplace_back(command.str(), text.str());
    }
};

using ScriptTest = vScriptFixture;

// One row checks one variable of one script. A script that sets two variables therefore stands in
// two rows, and each row runs on an engine of its own, because gtest builds a new fixture for
// every parameter.
struct VariableCase {
    const char* script;
    const char* name;
    const char* text; // the text form, "<none>" for no variable
};

class ScriptVariables : public ScriptTest, public ::testing::WithParamInterface<VariableCase> {};

// The variable is looked up only after the whole script has run, so a row sees the final value and
// not the steps. The script is printed on failure, as the row number alone would say little.
TEST_P(ScriptVariables, GiveTheirTextForms)
{
    Run(GetParam().script);
    EXPECT_EQ(Text(GetParam().name), GetParam().text) << GetParam().script;
}

// The rows for "||" and "&&" use operands that show the arithmetic. With a=2 each (a>1) is 1, so
// "||" gives 1+1=2 and "&&" gives 1*1=1; with b=0 the second operand is 0, and the results are
// 1+0=1 and 1*0=0. Code that tests such a result must accept 2 as true.
INSTANTIATE_TEST_SUITE_P(
    Statements, ScriptVariables,
    ::testing::Values(
        // Assignment forms: "=" and ":=" assign, compound operators do nothing, "==" keeps its second "=".
        VariableCase{"a=1; b:=a+2;", "a", "1"}, VariableCase{"a=1; b:=a+2;", "b", "3"},
        VariableCase{"a=1; a+=5; a-=1; a*=2; a/=2; a%=2; a&=1; a|=1; a^=1;", "a", "1"},
        VariableCase{"a==4;", "a", "'#Unknown identifier: =4...'"},
        // Empty statements, comments, line breaks and blanks.
        VariableCase{";;;a=1;;", "a", "1"}, VariableCase{"a = 1; // one\r\nb = 2 /* two */ ;", "a", "1"},
        VariableCase{"a = 1; // one\r\nb = 2 /* two */ ;", "b", "2"},
        // A line end is no statement end: a's right-hand side is 1b=2, read as the number 1.
        VariableCase{"a = 1 // one\r\nb = 2;", "a", "1"},
        VariableCase{"a = 1 // one\r\nb = 2;", "b", "<none>"},
        VariableCase{"s = 'two words';", "s", "'two words'"},
        // A bare name does nothing; the last statement needs no ";".
        VariableCase{"a; b=2", "a", "<none>"}, VariableCase{"a; b=2", "b", "2"},
        // "||" counts as a sum, "&&" as a product; inside quotes they stay.
        VariableCase{"a=2; b=0; c=(a>1)||(b>1);", "c", "1"}, VariableCase{"a=2; c=(a>1)||(a>1);", "c", "2"},
        VariableCase{"a=2; b=0; c=(a>1)&&(b>1);", "c", "0"}, VariableCase{"a=2; c=(a>1)&&(a>1);", "c", "1"},
        VariableCase{"s='x||y&&z';", "s", "'x||y&&z'"},
        VariableCase{"s='a'; t=s+'||'+\"&&\";", "t", "'a||&&'"},
        // if and else.
        VariableCase{"a=2; if (a>1) {b=1;} else {b=2;};", "b", "1"},
        VariableCase{"a=0; if (a>1) {b=1;} else {b=2;};", "b", "2"},
        VariableCase{"a=0; if (a>1) {b=1;}; c=3;", "b", "<none>"},
        VariableCase{"a=0; if (a>1) {b=1;}; c=3;", "c", "3"}, VariableCase{"if (0) b=1;", "b", "<none>"},
        VariableCase{"if (1) b=1;", "b", "1"}, VariableCase{"if (1) b=1; c=2;", "c", "2"},
        VariableCase{"if (1) {b=1; c=2;};", "c", "2"},
        VariableCase{"if (1) {if (0) {b=1;} else {b=3;};};", "b", "3"},
        VariableCase{"if ((2>1)&&(3>1)) {b=1;};", "b", "1"},
        // The condition is the variable "if", kept after the statement.
        VariableCase{"if (2+3) {b=1;};", "if", "5"},
        // A malformed if runs its blocks whatever the condition.
        VariableCase{"if (0) {b=1};", "b", "1"}, VariableCase{"if (0) {b=1;} c=2;", "b", "1"},
        VariableCase{"if (0) {b=1;} c=2;", "c", "2"},
        // A call statement stores the call's value.
        VariableCase{"sqrt(16);", "__lastReturnValue", "4"},
        // A definition consumes the character after its closing brace.
        VariableCase{"f(x) = {f = x;} g = 1;", "g", "<none>"}));

// The error list is emptied by a run that has something to parse. The run of "" returns with the
// one error of "a=foo;" still in place, while "b=1;" starts a new list and ends with none.
TEST_F(ScriptTest, AnEmptyScriptKeepsTheErrorsOfTheRunBefore)
{
    Run("a=foo;");
    ASSERT_EQ(Errors().size(), 1u);
    Run("");
    EXPECT_EQ(Errors().size(), 1u);
    Run("b=1;");
    EXPECT_TRUE(Errors().empty());
}

TEST_F(ScriptTest, AnEvaluationErrorIsALineAndTheRunGoesOn)
{
    Run("a=foo+1; b=2;");
    // The line in the error list is the message followed by the name of the assigned variable in
    // "(see :a)". The variable gets the same message without that ending, as a text value, hence
    // the quotes around it in the next check.
    EXPECT_EQ(Errors(), std::vector<std::string>{"#Unknown identifier: foo+1...(see :a)"});
    EXPECT_EQ(Text("a"), "'#Unknown identifier: foo+1...'");
    EXPECT_EQ(Text("b"), "2");
}

// Each expected line holds the statement as the parser sees it: blanks removed and "if=" put
// before the condition, since the condition is handled as an assignment to the variable "if".
TEST_F(ScriptTest, AMalformedIfGivesItsLineAndFallsThrough)
{
    struct Case {
        const char* script;
        const char* line;
    } cases[] = {
        {"if (a>1) {b=1};", "Error in syntax of if operator : if=(a>1){b=1};"},
        {"if (a>1) {b=1;} c=2;", "Error in syntax of if operator : if=(a>1){b=1;}c=2;"},
        {"if (1) {b=1;} elsewhere {b=2;};", "Error in syntax of if operator : if=(1){b=1;}elsewhere{b=2;"},
        {"if (1) {b=1;} {b=2;};", "Error in syntax of if operator : if=(1){b=1;}{b=2;};"},
        {"if (1) {b=1;", "Error in syntax of if operator : if=(1){b=1;"},
        {"if (1) b=1", "Error in syntax of if operator : if=(1)b=1"},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps the error lines and the variable b of one case from
        // satisfying the checks of the next.
        MATHENGINE fresh;
        fresh.ParseSource(c.script, false);
        const std::vector<std::string> lines = Lines(fresh.errors);
        // The line is searched for and the list not compared as a whole, because a case may give
        // other lines too: in the first two the condition reads a, which was never assigned.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.script;
        VARCONTAINER b;
        // A slot number of 0 or more means that b exists, so the block was executed. In the first
        // two cases this happens although the condition has no usable value.
        EXPECT_GE(fresh.GetNumValueByName("b", b), 0) << c.script << ": the block runs anyway";
    }
}

TEST_F(ScriptTest, ADefinitionMakesAScriptFunctionOfTheEngine)
{
    Run("f(x, y) = {f = x*y;}; z = f(2, 3);");
    // IndexOf gives the slot of the name or a negative number. The assertion below has to come
    // before At, which is called with that slot.
    const int32_t slot = engine.ownFunctions.objects->IndexOf("f");
    ASSERT_GE(slot, 0);
    const auto* f = static_cast<const SMathTextFunction*>(engine.ownFunctions.objects->At(slot));
    // The stored body is the text between the braces with its blanks removed, and it keeps its
    // last ";". The braces themselves are not part of it.
    EXPECT_EQ(f->body.str(), "f=x*y;");
    EXPECT_EQ(f->paramCount, 2);
    EXPECT_EQ(f->engine, &engine);
    // A script function returns what its body assigns to the function's own name: f = x*y with x=2
    // and y=3 gives 6.
    EXPECT_EQ(Text("z"), "6");
    // A statement with a parenthesised part and an assignment without a braced body does nothing.
    Run("g(x) = 1;");
    EXPECT_LT(engine.ownFunctions.objects->IndexOf("g"), 0);
    EXPECT_EQ(Text("g"), "<none>");
}

TEST_F(ScriptTest, TheListenerHearsEachStatement)
{
    vRecordingListener listener;
    // The engine holds a plain pointer to this local object, while the engine itself belongs to
    // the fixture and lives longer. The pointer is therefore set back to nullptr at the end of the
    // test.
    engine.debugListener = &listener;
    Run("a = 1; b = 2;");
    using Calls = std::vector<std::pair<std::string, std::string>>;
    // "debugStart" carries the whole script without blanks. Each "debug" carries the rest of the
    // script from the current statement on, not that statement alone, so the texts grow shorter as
    // the run proceeds.
    EXPECT_EQ(
        listener.calls,
        (Calls{{"debugStart", "a=1;b=2;"}, {"debug", "a=1;b=2;"}, {"debug", "b=2;"}, {"debugEnd", ""}}));

    listener.calls.clear();
    Run(";;;");
    // An empty statement is announced like any other: three semicolons give three "debug" calls,
    // each one character shorter than the last.
    EXPECT_EQ(
        listener.calls,
        (Calls{{"debugStart", ";;;"}, {"debug", ";;;"}, {"debug", ";;"}, {"debug", ";"}, {"debugEnd", ""}}));

    // A silent run tells nothing, except the statements of a chosen if block.
    listener.calls.clear();
    engine.ParseSource("a=1; if (1) {b=1; c=2;} else {b=3;};", true);
    // The block arrives without its last ";", as its text ends just before that character. No
    // "debugStart" or "debugEnd" surrounds it, and the statements a=1 and if are missing because
    // the outer run is silent.
    EXPECT_EQ(listener.calls, (Calls{{"debug", "b=1;c=2"}, {"debug", "c=2"}}));

    // The statement's text is cut to 199 characters.
    listener.calls.clear();
    Run("s='" + std::string(300, 'x') + "';");
    ASSERT_EQ(listener.calls.size(), 3u);
    // The three characters s=' and 196 of the x make 199. Only the "debug" text is compared here;
    // the three calls are the start, the single statement and the end.
    EXPECT_EQ(listener.calls[1].second, "s='" + std::string(196, 'x'));

    // Statements run by hand tell it each statement too.
    listener.calls.clear();
    // This entry runs the statements without the frame that ParseSource puts around them, so
    // neither "debugStart" nor "debugEnd" is heard.
    engine.ParseSourceInternal(kl("a=1;b=2;"));
    EXPECT_EQ(listener.calls, (Calls{{"debug", "a=1;b=2;"}, {"debug", "b=2;"}}));
    engine.debugListener = nullptr;
}

TEST_F(ScriptTest, AMemoryBlockRunsWithoutRewritingOrAndAnd)
{
    vRecordingListener listener;
    engine.debugListener = &listener;
    TMEM block(-1);
    block.Assign("c = (1>0)||(1>0);");
    engine.ParseSource(block);
    // The parser stops reading at "|": c is the first comparison.
    EXPECT_EQ(Text("c"), "1");
    ASSERT_EQ(listener.calls.size(), 3u);
    // Blanks are removed from a block as from a string, but "||" reaches the statements unchanged.
    // Given as a string, the same script would have it rewritten to a sum and c would be 2.
    EXPECT_EQ(listener.calls[0], (std::pair<std::string, std::string>{"debugStart", "c=(1>0)||(1>0);"}));
    TMEM empty(-1);
    engine.ParseSource(empty);
    // The count is still 3: an empty block returns before the listener hears even "debugStart".
    EXPECT_EQ(listener.calls.size(), 3u);
    engine.debugListener = nullptr;
}

TEST_F(ScriptTest, TextFormsOfVariables)
{
    Run("t='abc'; n=2.5; z=0;");
    // A container that has a name but was never given a number or a text. It can be stored as a
    // variable, and its text form is then "Unknown type".
    VARCONTAINER empty;
    empty.SetName("e");
    ASSERT_GE(engine.CreateNewVar(empty), 0);
    EXPECT_EQ(Text("t"), "'abc'");
    EXPECT_EQ(Text("n"), "2.5");
    EXPECT_EQ(Text("z"), "0");
    EXPECT_EQ(Text("e"), "Unknown type");
    EXPECT_EQ(Text("missing"), "<none>");
    AnsiString kept("kept");
    EXPECT_EQ(engine.GetTextValueByName("missing", kept), -1);
    EXPECT_EQ(kept.str(), "kept");
    VARCONTAINER t;
    // In spite of its name this lookup also finds text variables. It fills the whole container,
    // and GetAsText gives the bare text abc, where the text form by name adds quotes.
    ASSERT_GE(engine.GetNumValueByName("t", t), 0);
    EXPECT_EQ(t.name.str(), "t");
    EXPECT_EQ(t.GetAsText(AnsiString()).str(), "abc");
}

TEST_F(ScriptTest, VariablesByNumberAndSetByNumber)
{
    // The return value is the slot of the variable: the first new name gets 0, the next gets 1.
    // The text overload takes an expression as a script would write it, so a text value needs its
    // own quotes.
    EXPECT_EQ(engine.SetQuerryVarByName("x", 7.25L, meNumber), 0);
    EXPECT_EQ(engine.SetQuerryVarByName("y", AnsiString("'text'")), 1);
    AnsiString name, value;
    ASSERT_TRUE(engine.GetVarNameAndValueByNum(0, name, value));
    EXPECT_EQ(name.str(), "x");
    EXPECT_EQ(value.str(), "7.25");
    ASSERT_TRUE(engine.GetVarNameAndValueByNum(1, name, value));
    EXPECT_EQ(value.str(), "'text'");
    // Three kinds of bad number: 2 lies inside the table but is unused, -1 lies below it and 500
    // is the first number past its end. All must be refused, since the number comes straight from
    // the caller.
    EXPECT_FALSE(engine.GetVarNameAndValueByNum(2, name, value));
    EXPECT_FALSE(engine.GetVarNameAndValueByNum(-1, name, value));
    EXPECT_FALSE(engine.GetVarNameAndValueByNum(500, name, value));
    // Assigning again reuses the slot.
    EXPECT_EQ(engine.SetQuerryVarByName("x", AnsiString("3")), 0);
    EXPECT_EQ(Text("x"), "3");
}

TEST_F(ScriptTest, FunctionsOfTheTextTableByNumber)
{
    UserFuncContainer textFunctions(200);
    // The engine keeps a pointer to this local table. The call with nullptr near the end detaches
    // it before the table is destroyed, as the fixture's engine outlives it.
    engine.SetGlobalFunctionLibrary(&GlobalFunctionLibrary, &textFunctions);
    ASSERT_EQ(textFunctions.CreateNewTextFunc("h(a, b)", "h=a+b;", nullptr), 0);
    ASSERT_EQ(textFunctions.CreateNewTextFunc("k()", "k=1;", nullptr), 1);
    AnsiString name, arguments;
    ASSERT_TRUE(engine.GetFuncNameAndArgListByNum(0, name, arguments));
    EXPECT_EQ(name.str(), "h");
    // The argument list is given back with its brackets but without blanks, so "h(a, b)" comes out
    // as "(a,b)". A function without parameters gives "()" and not an empty text.
    EXPECT_EQ(arguments.str(), "(a,b)");
    ASSERT_TRUE(engine.GetFuncNameAndArgListByNum(1, name, arguments));
    EXPECT_EQ(arguments.str(), "()");
    EXPECT_FALSE(engine.GetFuncNameAndArgListByNum(2, name, arguments));
    // The table was made with 200 slots, so 200 is the first number past its end, while 2 above is
    // merely an unused slot.
    EXPECT_FALSE(engine.GetFuncNameAndArgListByNum(200, name, arguments));
    // The table's functions are called like any other.
    Run("z = h(2, 5);");
    EXPECT_EQ(Text("z"), "7");
    engine.SetGlobalFunctionLibrary(&GlobalFunctionLibrary, nullptr);
    EXPECT_FALSE(engine.GetFuncNameAndArgListByNum(0, name, arguments));
}

TEST_F(ScriptTest, GlobalVariablesAreReadNeverAssigned)
{
    MathObjectContainer& globals = globalVarsLibrary;
    auto* g = new VARCONTAINER();
    g->SetName("scriptTestGlobal");
    g->SetNumber(4);
    ASSERT_GE(globals.Register(g), 0);
    // The read comes first and finds the global value, 4*2=8. The assignment then creates a
    // variable in the engine and leaves the global object at 4, which the check on the library
    // shows.
    Run("a = scriptTestGlobal * 2; scriptTestGlobal = 1;");
    EXPECT_EQ(Text("a"), "8");
    EXPECT_EQ(double(static_cast<VARCONTAINER*>(globals.At(globals.IndexOf("scriptTestGlobal")))->number),
              4.0);
    // The engine's own variable of the name hides the global one now.
    EXPECT_EQ(Text("scriptTestGlobal"), "1");
    // The library is a global object that outlives this test, so the entry is taken out again by
    // name. Otherwise a later test in the same process could find it.
    globals.Delete("scriptTestGlobal");
}

TEST_F(ScriptTest, AFullVariableTableDropsNewVariablesQuietly)
{
    std::string script;
    for (int i = 0; i < 500; ++i)
        script += "v" + std::to_string(i) + "=" + std::to_string(i) + ";";
    // The loop takes 500 slots, v0 to v499. "extra" would need one more and is dropped without an
    // error line, while v499 already has its slot and can still change from 499 to 7.
    Run(script + "extra=1; v499=7;");
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(Text("v0"), "0");
    EXPECT_EQ(Text("v499"), "7");
    EXPECT_EQ(Text("extra"), "<none>");
    // Callers from outside do learn of the full table: both overloads return -1 here, and so does
    // CreateNewVar below.
    EXPECT_EQ(engine.SetQuerryVarByName("extra", AnsiString("1")), -1);
    EXPECT_EQ(engine.SetQuerryVarByName("extra", 1.0L, meNumber), -1);
    VARCONTAINER more;
    more.SetName("more");
    EXPECT_EQ(engine.CreateNewVar(more), -1);
}

TEST_F(ScriptTest, CreateNewVarNeverLooksForTheName)
{
    VARCONTAINER x;
    x.SetName("x");
    x.SetNumber(1);
    EXPECT_EQ(engine.CreateNewVar(x), 0);
    x.SetNumber(2);
    // The same container, still named x, goes into a second slot instead of replacing the first.
    // Searches stop at slot 0, so the value 2 can be reached only by its number; callers must look
    // for the name first if they want one variable per name.
    EXPECT_EQ(engine.CreateNewVar(x), 1);
    // A search finds the first.
    EXPECT_EQ(Text("x"), "1");
}

TEST_F(ScriptTest, AStatementNameHoldsAtMost255Characters)
{
    const std::string fits(255, 'n');
    Run(fits + "=5;");
    EXPECT_EQ(Text(fits.c_str()), "5");
    EXPECT_TRUE(Errors().empty());

    // A longer name refuses its statement, whatever kind it is; the run goes on.
    const std::string name(256, 'm');
    // The same overlong name is tried as an assignment, a call and a definition, because each kind
    // of statement would leave something different behind: a variable, a return value or a
    // function.
    for (const std::string& statement : {name + "=5;", name + "(1);", name + "(x)={" + name + "=x;};"}) {
        MATHENGINE fresh;
        fresh.ParseSource(AnsiString(statement + "a=1;"), false);
        EXPECT_EQ(Lines(fresh.errors),
                  std::vector<std::string>{"#Syntax error.(see :" + name.substr(0, 255) + ")"})
            << statement;
        AnsiString text("<none>");
        fresh.GetTextValueByName(name.substr(0, 255).c_str(), text);
        EXPECT_EQ(text.str(), "<none>") << statement;
        fresh.GetTextValueByName("__lastReturnValue", text);
        EXPECT_EQ(text.str(), "<none>") << statement;
        VARCONTAINER a;
        EXPECT_GE(fresh.GetNumValueByName("a", a), 0) << statement;
        EXPECT_EQ(fresh.ownFunctions.objects->IndexOf(name.substr(0, 255).c_str()), -1) << statement;
    }
}

TEST_F(ScriptTest, AParenthesisedPartHoldsAtMost2556Characters)
{
    // sqrt(00...04): the brackets and the digits make the parenthesised part.
    auto call = [](size_t partLength) { return "sqrt(" + std::string(partLength - 3, '0') + "4);"; };
    Run(call(2556));
    EXPECT_EQ(Text("__lastReturnValue"), "2");
    EXPECT_TRUE(Errors().empty());

    MATHENGINE fresh;
    fresh.ParseSource(AnsiString(call(2557) + "a=1;"), false);
    EXPECT_EQ(Lines(fresh.errors), std::vector<std::string>{"#Syntax error.(see :sqrt)"});
    AnsiString text("<none>");
    fresh.GetTextValueByName("__lastReturnValue", text);
    EXPECT_EQ(text.str(), "<none>");
    VARCONTAINER a;
    EXPECT_GE(fresh.GetNumValueByName("a", a), 0) << "the run goes on";

    // A definition and an if statement are refused the same way, and consumed whole.
    MATHENGINE more;
    // With its brackets the list is 2602 characters long, which is over the limit for both
    // statements that use it.
    const std::string longList = "(" + std::string(2600, 'p') + ")";
    more.ParseSource(AnsiString("f" + longList + "={f=1;}; if" + longList + "{b=1;}; c=2;"), false);
    EXPECT_EQ(Lines(more.errors),
              (std::vector<std::string>{"#Syntax error.(see :f)", "#Syntax error.(see :if)"}));
    EXPECT_LT(more.ownFunctions.objects->IndexOf("f"), 0);
    VARCONTAINER value;
    // b is missing, so the block of the refused if did not run as a stray statement, unlike that
    // of a malformed if. c exists, so parsing went on after the closing brace of the block.
    EXPECT_LT(more.GetNumValueByName("b", value), 0);
    EXPECT_GE(more.GetNumValueByName("c", value), 0);
}

TEST_F(ScriptTest, DeepNestingGivesAnErrorNotACrash)
{
    const int depth = 10000;
    // Too many brackets are an evaluation error: the message becomes the value of a, and the next
    // statement still runs.
    Run("a=" + std::string(depth, '(') + "1" + std::string(depth, ')') + "; b=2;");
    EXPECT_EQ(Text("a"), "'#Syntax error.'");
    EXPECT_EQ(Text("b"), "2");

    std::string nested;
    for (int i = 0; i < depth; ++i)
        nested += "if(1){";
    // The innermost statement sits under 10000 if blocks. Finding no c afterwards proves that the
    // descent was stopped on the way, and d shows that the outer run continued after the whole
    // nest.
    nested += "c=1;";
    for (int i = 0; i < depth; ++i)
        nested += "};";
    MATHENGINE deep;
    deep.ParseSource(AnsiString(nested + "d=4;"), false);
    ASSERT_FALSE(Lines(deep.errors).empty());
    // Only the first line is compared, since the number of lines that follow is not part of what
    // this test fixes.
    EXPECT_EQ(Lines(deep.errors).front(), "#Syntax error.(see :if)");
    VARCONTAINER value;
    EXPECT_LT(deep.GetNumValueByName("c", value), 0);
    EXPECT_GE(deep.GetNumValueByName("d", value), 0);
}

TEST_F(ScriptTest, UnbalancedBracketsAndQuotesStayWithinTheirStatements)
{
    // Each statement's "(" or "{" has no partner; the statements still run one by one.
    std::string script;
    // The piece is 23 characters long, so the script has 460000. At that size, a search for a
    // partner that ran to the end of the script from every open bracket or quote would make the
    // test very slow.
    for (int i = 0; i < 20000; ++i)
        script += "f(x)=1;{;a(;if(1)`;'q';";
    Run(script + "last=9;");
    EXPECT_EQ(Text("last"), "9");
}

// The result is the number of characters the statement used, by which a caller moves on. "a=1;"
// counts its ";" and gives 4, but "abc;" gives 3 and leaves the ";" to be read as an empty
// statement. "a=1" without ";" gives 4 for 3 characters, so a caller must expect to land one past
// the end.
TEST_F(ScriptTest, ParseBlockRunsOneStatement)
{
    struct Case {
        const char* text;
        int32_t consumed;
    } cases[] = {
        {"a=1;b=2;", 4},
        {";b=2;", 1},
        {"abc;", 3},
        {"abc", 3},
        {"+-*", 3},
        {"", 0},
        {"a=1", 4},      // the end of the text counts as the ";"
        {"g(1);", 5},    // a call
        {"a+=1;x", 5},   // a compound operator
        {"a(b;c=1;", 3}, // "(" without its partner: the statement ends at the ";"
        {"f(x)={f=x;};y", 12},
    };
    for (const Case& c : cases) {
        // ParseBlock takes a char pointer to writable text, so each literal is copied into a
        // string first.
        std::string text = c.text;
        AnsiString unused1, unused2;
        EXPECT_EQ(engine.ParseBlock(text.data(), unused1, unused2), c.consumed) << c.text;
    }
}

TEST_F(ScriptTest, DetectIfBodyFindsTheBlocks)
{
    struct Case {
        const char* text;
        bool found;
        // Positions count from the start of the text. With braces, ifEnd is the last character
        // before "}", so 4 is the ";" in "{b=1;}"; without braces it is one past the ";", so
        // "b=1;c=2;" also gives 4, there the "c". After a block, end is the closing ";" or the end
        // of the text.
        int ifStart, ifEnd, elseStart, elseEnd, end; // -1 for none
    } cases[] = {
        {"{b=1;}else{b=2;};", true, 1, 4, 11, 14, 16},
        {"{b=1;};", true, 1, 4, -1, -1, 6},
        {"{b=1;}", true, 1, 4, -1, -1, 6},
        {"b=1;c=2;", true, 0, 4, -1, -1, 4},
        {"b='x;y';c=2;", true, 0, 8, -1, -1, 8},
        {"b=`x;y`;c=2;", true, 0, 8, -1, -1, 8},
        {"", true, -1, -1, -1, -1, -1},
        {"{b=1}", false, 1, 3, -1, -1, -1},
        {"{b=1;}c=2;", false, 1, 4, -1, -1, 6},
        {"{b=1;}{c=2;}", false, 1, 4, -1, -1, 6},
        {"b=1", false, 0, -1, -1, -1, -1},
        {"b='`';c=2;", false, 0, -1, -1, -1, -1}, // the back quote keeps a state of its own
        {"{b=1;", false, 1, -1, -1, -1, -1},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        char* base = text.data();
        // The pointers start without a value, and all five are compared in every case, also where
        // the result is false. DetectIfBody must therefore set each of them, to nullptr where it
        // found nothing.
        char *ifStart, *ifEnd, *elseStart, *elseEnd, *end;
        EXPECT_EQ(engine.DetectIfBody(base, ifStart, ifEnd, elseStart, elseEnd, end), c.found) << c.text;
        // Turns a pointer into an offset from the start of the text, and nullptr into -1, so that
        // the table can hold plain numbers.
        auto at = [base](char* p) { return p ? int(p - base) : -1; };
        EXPECT_EQ(at(ifStart), c.ifStart) << c.text;
        EXPECT_EQ(at(ifEnd), c.ifEnd) << c.text;
        EXPECT_EQ(at(elseStart), c.elseStart) << c.text;
        EXPECT_EQ(at(elseEnd), c.elseEnd) << c.text;
        EXPECT_EQ(at(end), c.end) << c.text;
    }
}

} // namespace
