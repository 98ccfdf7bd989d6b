// The unit converter: definitions read and replaced, lookups, fundamental forms and factors.
// Cyrillic texts are Windows-1251 bytes, written as escapes with the letters in the comments.
#include "kelmlib/formula/Unitconv.h"
#include "kelmlib/base/Structtxt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// An empty kl may have a null data pointer, and building a std::string from null is undefined.
// Both kinds of empty text become "" here.
std::string Text(const kl& text)
{
    return text.data ? text.data : "";
}

// к, м, с (the letter of both the centi prefix and the second), ч, мк, мин, кг, кгс, Па
const std::string k = "\xEA", m = "\xEC", s = "\xF1", h = "\xF7", mk = "\xEC\xEA", min = "\xEC\xE8\xED",
                  kg = "\xEA\xE3", kgf = "\xEA\xE3\xF1", pa = "\xCF\xE0";

// Prefixes kilo, milli, centi and micro; metre, kilogram, second, minute, hour, kilogram-force,
// pascal and a kilometre per hour written as one symbol.
const std::string definitions = "PREFIX{e=3; rus='" + k +
                                "';} kilo;\r\n"
                                "PREFIX{e=-3; rus='" +
                                m +
                                "';} milli;\r\n"
                                "PREFIX{e=-2; rus='" +
                                s +
                                "';} centi;\r\n"
                                "PREFIX{e=-6; rus='" +
                                mk +
                                "';} micro;\r\n"
                                "GROUP{name='Length'; UNIT{info='metre'; rus='" +
                                m + "'; f='" + m +
                                "';} metre;} length;\r\n"
                                "GROUP{name='Mass'; UNIT{rus='" +
                                kg + "'; f='" + kg +
                                "';} kilogram;} mass;\r\n"
                                "GROUP{name='Time'; UNIT{rus='" +
                                s + "'; f='" + s +
                                "';} second;\r\n"
                                "  UNIT{rus='" +
                                min + "'; f='60*" + s +
                                "';} minute;\r\n"
                                "  UNIT{rus='" +
                                h + "'; f='3600*" + s +
                                "';} hour;} time;\r\n"
                                "GROUP{name='Force'; UNIT{rus='" +
                                kgf + "'; f='9.80665*" + kg + "*" + m + "/" + s +
                                "^2';} kgf;} force;\r\n"
                                "GROUP{name='Pressure'; UNIT{rus='" +
                                pa + "'; f='" + kg + "/(" + m + "*" + s +
                                "^2)';} pascal;} pressure;\r\n"
                                "GROUP{name='Speed'; UNIT{rus='kmh'; f='1000*" +
                                m + "/(3600*" + s + ")';} kmph;} speed;\r\n";

// Each test gets its own converter loaded with the definitions above, so changes made in one test
// never reach another. The tests address groups by position, in the order of the text: 0 Length, 1
// Mass, 2 Time, 3 Force, 4 Pressure, 5 Speed. A group inserted in between would shift these
// numbers.
struct UnitconvTest : ::testing::Test {
    vUnitConverter c;
    void SetUp() override { c.ParseText(kl(definitions.c_str())); }

    std::string Fundamental(const std::string& e)
    {
        return Text(c.ConvertUnitSeqToFundamental(kl(e.c_str())));
    }
    // The factor turns a value in the first unit into one in the second: from kilometre to metre
    // it is 1000. The call also sets the converter's error flag and script, which some tests read
    // afterwards.
    long double Coeff(const std::string& from, const std::string& to)
    {
        return c.GenerateCoeff(kl(from.c_str()), kl(to.c_str()));
    }
    // Walks the list from its head, so the names come in stored order and a comparison also checks
    // the order of the units.
    std::vector<std::string> Names(const FOBJLIST<vUnitConverter::vUnit>& units)
    {
        std::vector<std::string> names;
        for (auto* n = units.Head; n; n = n->Next)
            names.push_back(n->Item->Name.str());
        return names;
    }
};

TEST_F(UnitconvTest, ReadsPrefixesGroupsAndUnitsInOrder)
{
    ASSERT_EQ(c.prefixes.Count, 4);
    EXPECT_EQ(c.prefixes.GetAt(0)->Name.str(), "kilo");
    // e is the power of ten, not the factor itself: 3 stands for 10^3.
    EXPECT_EQ(c.prefixes.GetAt(0)->e, 3);
    EXPECT_EQ(Text(c.prefixes.GetAt(0)->rus), k);
    EXPECT_EQ(c.prefixes.GetAt(3)->e, -6);
    EXPECT_EQ(Text(c.prefixes.GetAt(3)->rus), mk);

    ASSERT_EQ(c.groups.Count, 6);
    vUnitConverter::vGroup* time = c.groups.GetAt(2);
    // The group is known by the text of its name entry, "Time", and not by the word "time" after
    // its closing brace. Units have no such entry here and take the word after the brace.
    EXPECT_EQ(time->Name.str(), "Time");
    EXPECT_EQ(Names(time->units), (std::vector<std::string>{"second", "minute", "hour"}));
    vUnitConverter::vUnit* metre = c.groups.GetAt(0)->units.GetAt(0);
    EXPECT_EQ(Text(metre->info), "metre");
    EXPECT_EQ(Text(metre->f), m);
    // f is kept exactly as written. Rewriting, such as the brackets around a power, happens only
    // when an expression is converted.
    EXPECT_EQ(Text(c.groups.GetAt(4)->units.GetAt(0)->f), kg + "/(" + m + "*" + s + "^2)");
}

TEST_F(UnitconvTest, ListsEverySymbolThenName)
{
    FOBJLIST<kl> list;
    // An entry put in beforehand shows that the converter appends to the caller's list and does
    // not clear it.
    list.Add(kl("before"));
    c.CreateListOfUnits(list);
    std::vector<std::string> texts;
    for (auto* n = list.Head; n; n = n->Next)
        texts.push_back(Text(*n->Item));
    EXPECT_EQ(texts,
              (std::vector<std::string>{"before", m, "metre", kg, "kilogram", s, "second", min, "minute", h,
                                        "hour", kgf, "kgf", pa, "pascal", "kmh", "kmph"}));
}

TEST_F(UnitconvTest, FindsTheFirstUnitBySymbolOrName)
{
    vUnitConverter::vUnit* u = c.FindUnit(kl(h.c_str()));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->Name.str(), "hour");
    // Besides returning the unit, a successful search leaves its group in lastGroup. The value
    // holds until the next hit, so it must be read before another search.
    EXPECT_EQ(c.lastGroup, c.groups.GetAt(2));
    EXPECT_EQ(c.FindUnit(kl("pascal")), c.groups.GetAt(4)->units.GetAt(0));
    EXPECT_EQ(c.lastGroup, c.groups.GetAt(4));

    // Whole and exact: no part, no other letter case; a miss leaves lastGroup alone.
    for (const char* miss : {"Pascal", "pasca", "pascals", "", "x"})
        EXPECT_EQ(c.FindUnit(kl(miss)), nullptr) << miss;
    EXPECT_EQ(c.lastGroup, c.groups.GetAt(4));

    // Groups in order, units in order: an earlier unit answering by name wins over a later one
    // answering by symbol, in the same group and across groups.
    c.ParseText(kl("GROUP{name='A'; UNIT{rus='a1'; f='1';} q; UNIT{rus='q'; f='2';} a2;} a;"
                   "GROUP{name='B'; UNIT{rus='pascal'; f='3';} b1;} b;"));
    // Unit q answers by its name before the search reaches a2, whose symbol is "q". a2 can still
    // be found by its own name, as the last check shows.
    EXPECT_EQ(c.FindUnit(kl("q"))->Name.str(), "q");
    EXPECT_EQ(c.FindUnit(kl("pascal"))->Name.str(), "pascal");
    EXPECT_EQ(c.FindUnit(kl("a2"))->Name.str(), "a2");
}

TEST_F(UnitconvTest, LookupsFollowDefinitionsChangedInPlace)
{
    EXPECT_NE(c.FindUnit(kl("kmh")), nullptr);
    vUnitConverter::vUnit* speed = c.groups.GetAt(5)->units.GetAt(0);
    // The field is written directly and the converter is not told. Any table of symbols kept for
    // speed would have to notice this, or it would still find "kmh" and miss "kph".
    speed->rus = kl("kph");
    EXPECT_EQ(c.FindUnit(kl("kmh")), nullptr);
    EXPECT_EQ(c.FindUnit(kl("kph")), speed);
    speed->Name = "kilometre_per_hour";
    EXPECT_EQ(c.FindUnit(kl("kilometre_per_hour")), speed);

    c.groups.GetAt(5)->units.Clear();
    EXPECT_EQ(c.FindUnit(kl("kph")), nullptr);
    auto* added = new vUnitConverter::vUnit;
    added->rus = kl("kph");
    // The new unit goes into the Mass group, not the one that was emptied. The search must follow
    // it there and set lastGroup to group 1.
    c.groups.GetAt(1)->units.Add(added);
    EXPECT_EQ(c.FindUnit(kl("kph")), added);
    EXPECT_EQ(c.lastGroup, c.groups.GetAt(1));
}

TEST_F(UnitconvTest, LaterDefinitionsReplaceThoseOfTheSameName)
{
    c.ParseText(kl(("PREFIX{e=6; rus='M';} kilo;"
                    "GROUP{name='Time'; UNIT{rus='" +
                    s + "'; f='" + s +
                    "';} second;"
                    "  UNIT{rus='d'; f='86400*" +
                    s + "';} day; UNIT{rus='sec'; f='" + s +
                    "';} second;} tiempo;"
                    "UNIT{rus='z'; f='z';} stray;")
                       .c_str()));
    // The prefix and the group (known by its display name) leave their places and go to the end;
    // blocks of other types are ignored.
    ASSERT_EQ(c.prefixes.Count, 4);
    // Four prefixes remain, as one was removed and one added. The new kilo stands last and milli
    // has moved up to position 0, so positions taken before a second ParseText are no longer
    // valid.
    EXPECT_EQ(c.prefixes.GetAt(3)->Name.str(), "kilo");
    EXPECT_EQ(c.prefixes.GetAt(3)->e, 6);
    EXPECT_EQ(Text(c.prefixes.GetAt(3)->rus), "M");
    EXPECT_EQ(c.prefixes.GetAt(0)->Name.str(), "milli");
    ASSERT_EQ(c.groups.Count, 6);
    vUnitConverter::vGroup* time = c.groups.GetAt(5);
    EXPECT_EQ(time->Name.str(), "Time");
    // The later "second" replaced the earlier one within the group.
    EXPECT_EQ(Names(time->units), (std::vector<std::string>{"day", "second"}));
    EXPECT_EQ(Text(time->units.GetAt(1)->rus), "sec");
    // The old group's units are gone with it.
    EXPECT_EQ(c.FindUnit(kl(h.c_str())), nullptr);
    EXPECT_EQ(c.FindUnit(kl("z")), nullptr);
    EXPECT_EQ(Fundamental("M" + m), "((10^6)*" + m + ")");
    // The old symbol of kilo went with its definition, so this token is neither a unit nor a
    // prefix with a unit. It is passed on unchanged and without brackets.
    EXPECT_EQ(Fundamental(k + m), k + m);
}

TEST_F(UnitconvTest, GroupDefinesFromTheReaderOrANamedChild)
{
    StructTXTReader r;
    r.ParseText("GROUP{name='G'; UNIT{rus='u'; f='u';} one; X{info='i'; rus='v';} two;} g1, g2;", true, false,
                true);
    vUnitConverter::vGroup g;
    ASSERT_TRUE(g.Define(r, "g1"));
    EXPECT_EQ(g.Name.str(), "G");
    // Inside a group the type word of a child block is not checked: the X block becomes a unit
    // just like the UNIT block. At the top level, by contrast, blocks of other types are ignored.
    EXPECT_EQ(Names(g.units), (std::vector<std::string>{"one", "two"}));
    // A missing entry is an empty text.
    EXPECT_EQ(Text(g.units.GetAt(1)->info), "i");
    EXPECT_EQ(Text(g.units.GetAt(1)->f), "");
    EXPECT_FALSE(g.Define(r, "nothing"));
    // A failed Define has already emptied the group, so the units read from g1 are gone. Code that
    // wants to keep the old contents must define into a new group.
    EXPECT_EQ(g.units.Count, 0);
    // With an empty name the reader itself is taken as the group, here the first child; with a
    // name, a child of the reader is searched for.
    ASSERT_TRUE(g.Define(*r.children.GetAt(0), ""));
    EXPECT_EQ(g.units.Count, 2);
}

// A symbol or form ends up inside a script statement, where ";" or "=" would begin something new,
// and braces or quotes would change how it is read. The last two units write "}" and the single
// quote as hex escapes and are left out as well. Only the offending unit is dropped; its group
// stays with the rest.
TEST_F(UnitconvTest, LeavesOutDefinitionsThatCouldBecomeStatements)
{
    c.ParseText(
        kl("PREFIX{e=1; rus='d;';} deca;"
           "GROUP{name='Bad'; UNIT{rus='ok'; f='1';} fine; UNIT{rus='b1'; f='1;x=2';} semicolon;"
           "  UNIT{rus='b2'; f='x=2';} assign; UNIT{rus='b3'; f='\"1\"';} quoted;"
           "  UNIT{rus='b{'; f='1';} brace; UNIT{rus='b4'; f='\\x7D';} escaped; UNIT{rus='b5'; f='\\x27';} "
           "single;} bad;"));
    EXPECT_EQ(c.prefixes.Count, 4);
    EXPECT_EQ(c.prefixes.FindByName("deca"), nullptr);
    ASSERT_EQ(c.groups.Count, 7);
    EXPECT_EQ(Names(c.groups.GetAt(6)->units), (std::vector<std::string>{"fine"}));
}

struct FundamentalCase {
    std::string expression;
    std::string fundamental;
};

TEST_F(UnitconvTest, RewritesExpressionsIntoFundamentalForms)
{
    // A known token is replaced by its form in brackets, even when the form is a single symbol.
    // Without them km/h would become 10^3*м/3600*с, which multiplies by the second instead of
    // dividing by it.
    const std::string metre = "(" + m + ")", second = "(" + s + ")";
    const std::vector<FundamentalCase> cases = {
        {"", ""},
        {k + m, "((10^3)*" + m + ")"},
        {m, metre},
        // A prefix is tried before the whole token: мм is milli-metre, мин the minute, мкм micro-metre
        // (milli-"км" is no unit), кг the kilogram (kilo-"г" is none).
        {m + m, "((10^-3)*" + m + ")"},
        {min, "(60*" + s + ")"},
        {mk + m, "((10^-6)*" + m + ")"},
        {kg, "(" + kg + ")"},
        {"kilometre/hour", "((10^3)*" + m + ")/(3600*" + s + ")"},
        {k + m + "/" + h + "^2", "((10^3)*" + m + ")/((3600*" + s + ")^2)"},
        {m + "/" + s + "^2", metre + "/(" + second + "^2)"},
        {kgf + "/" + s + m + "^2", "(9.80665*" + kg + "*" + m + "/(" + s + "^2))/(((10^-2)*" + m + ")^2)"},
        {pa, "(" + kg + "/(" + m + "*(" + s + "^2)))"},
        {"(" + m + "/" + s + ")^2", "((" + metre + "/" + second + ")^2)"},
        {s + "^-2", "(" + second + "^-2)"},
        {m + "^2^3", "((" + metre + "^2)^3)"},
        {s + "^(1/2)*" + m, "(" + second + "^(1/2))*" + metre},
        {"2*" + m + "+x", "2*" + metre + "+x"},
        {k + m + "/", "((10^3)*" + m + ")/"},
        {m + "^", "(" + metre + "^)"},
        {"(" + m + "^(2)", "((" + metre + "^(2))"},
        {")^2", ")^2"},
        // Blanks are no operand (the engine drops them); byte 1 separates tokens.
        {s + "^ -2", "(" + second + "^ -2)"},
        {m + "\x01" + s, metre + "\x01" + second},
    };
    for (const FundamentalCase& t : cases)
        EXPECT_EQ(Fundamental(t.expression), t.fundamental) << t.expression;
}

TEST_F(UnitconvTest, EmptyPiecesMatchOnlyAUnitWithoutSymbol)
{
    const std::string expression = "(" + m + ")";
    // The expression splits at its brackets into an empty piece, м and another empty piece. No
    // unit has an empty symbol yet, so the empty pieces vanish and only м is replaced.
    EXPECT_EQ(Fundamental(expression), "((" + m + "))");
    c.ParseText(kl("GROUP{name='Odd'; UNIT{f='7';} seven;} odd;"));
    // The new unit has no rus entry, so its symbol is an empty text and matches both empty pieces.
    // Its form (7) appears before and after the bracket.
    EXPECT_EQ(Fundamental(expression), "(7)((" + m + "))(7)");
}

TEST_F(UnitconvTest, BracketsDeeplyNestedPowers)
{
    // (((м)^2)^2)^2... 20000 levels deep: every group raised is bracketed once more, with the
    // bracket it already has.
    const int depth = 20000;
    std::string expression(depth, '(');
    expression += m;
    // Every level needs two opening brackets, its own and the one added around the power. At depth
    // 1, (м)^2 becomes (((м))^2): two from here, then the one that belongs to the metre's form.
    std::string expected(2 * depth, '(');
    expected += "(" + m + ")";
    for (int i = 0; i < depth; ++i) {
        expression += ")^2";
        expected += ")^2)";
    }
    EXPECT_EQ(Fundamental(expression), expected);
}

TEST_F(UnitconvTest, ReplacesOneToken)
{
    vUnitConverter::vUnit* u = nullptr;
    EXPECT_EQ(Text(c.ReplaceToFundamentals(kl((k + m).c_str()), u)), "((10^3)*" + m + ")");
    // The second argument receives the unit behind the token. For a prefixed token this is the
    // unit without the prefix, here the metre itself.
    EXPECT_EQ(u, c.FindUnit(kl("metre")));
    EXPECT_EQ(Text(c.ReplaceToFundamentals(kl("kmh"), u)), "(1000*" + m + "/(3600*" + s + "))");
    EXPECT_EQ(u->Name.str(), "kmph");
    EXPECT_EQ(Text(c.ReplaceToFundamentals(kl("12"), u)), "12");
    // A token that is no unit comes back as it was, and the pointer is set to null. It does not
    // keep the unit of the call before.
    EXPECT_EQ(u, nullptr);
}

TEST_F(UnitconvTest, CelsiusAndFahrenheitAreFactorsOnly)
{
    // A converter without any definitions, so the two factors cannot come from a unit's form. The
    // empty script afterwards shows that nothing was evaluated. A factor cannot carry the offset
    // of 32 between the scales, so it suits differences of temperature, not readings.
    vUnitConverter empty;
    EXPECT_EQ(empty.GenerateCoeff(kl("C"), kl("F")), (long double)1.8);
    // The comparison is exact: both sides must be the same double widened to long double. A more
    // precise 5/9 in long double would fail here.
    EXPECT_EQ(empty.GenerateCoeff(kl("F"), kl("C")), (long double)0.5555555555555556);
    EXPECT_EQ(empty.script.str(), "");
}

TEST_F(UnitconvTest, RefusesTextsThatCouldBecomeStatements)
{
    for (const std::string& bad :
         std::vector<std::string>{m + ";x=1", "x=1", m + "{", "}", "'" + m + "'", "\"" + m + "\""}) {
        c.error = false;
        // Each text is tried on both sides, since source and target are both placed into the
        // script.
        EXPECT_EQ(Coeff(bad, m), 0) << bad;
        EXPECT_TRUE(c.error) << bad;
        EXPECT_EQ(Coeff(m, bad), 0) << bad;
        EXPECT_TRUE(c.error) << bad;
        EXPECT_FALSE(c.IsUnitExprValid(kl(bad.c_str()))) << bad;
    }
    // The script is still empty after all the calls: the texts are refused before anything is
    // built from them.
    EXPECT_EQ(c.script.str(), "");
}

struct CoeffCase {
    std::string from;
    std::string to;
    long double factor;
};

// Most factors can be followed by hand. For kgf/cm^2 to pascal it is 9.80665/(10^-2)^2 = 98066.5,
// and for km/h^2 to m/s^2 it is 1000/3600^2. An empty or blank side counts as the number 1, so м/м
// to "" gives 1.
TEST_F(UnitconvTest, ComputesFactors)
{
    const std::vector<CoeffCase> cases = {
        {k + m, m, 1000},
        {m, k + m, 0.001L},
        {kgf + "/" + s + m + "^2", pa, 98066.5L},
        {m + "/" + s + "^2", s + m + "/" + s + "^2", 100},
        {k + m + "/" + h + "^2", m + "/" + s + "^2", 1000.0L / (3600.0L * 3600.0L)},
        {k + m + "/" + h, m + "/" + s, 1 / 3.6L},
        {"kmh", m + "/" + s, 1 / 3.6L},
        {"kilometre/hour", "metre/second", 1 / 3.6L},
        {m + m, m, 0.001L},
        {min, s, 60},
        {h, min, 60},
        {mk + m, m, 1e-6L},
        {kg, kg, 1},
        {pa, kg + "/(" + m + "*" + s + "^2)", 1},
        {m + "/" + m, "", 1},
        {" ", "", 1},
        // Far below what nine decimal places could show.
        {mk + m + "^2", m + "^2", 1e-12L},
        {mk + m + "*" + mk + m + "*" + mk + m, m + "^3", 1e-18L},
    };
    for (const CoeffCase& t : cases) {
        const long double got = Coeff(t.from, t.to);
        // The tolerance is relative to the expected factor. For 1e-18 it is 1e-30, whereas a fixed
        // 1e-12 would accept a result of 0 there.
        EXPECT_NEAR(double(got), double(t.factor), std::fabs(double(t.factor)) * 1e-12)
            << t.from << " -> " << t.to;
        EXPECT_FALSE(c.error) << t.from << " -> " << t.to;
    }
}

TEST_F(UnitconvTest, UnknownSymbolsGiveZeroWithAnError)
{
    // The last row joins the Cyrillic kilo prefix to a Latin g. The prefix fits, but the rest is
    // no unit, so the whole token counts as unknown.
    for (const CoeffCase& t : std::vector<CoeffCase>{{"xyz", m, 0}, {m, "xyz", 0}, {k + "g", m, 0}}) {
        EXPECT_EQ(Coeff(t.from, t.to), 0) << t.from << " -> " << t.to;
        EXPECT_TRUE(c.error) << t.from << " -> " << t.to;
    }
    EXPECT_NE(Coeff(k + m, m), 0);
    // A successful call clears the error flag left by the failed ones. The flag therefore speaks
    // only of the latest call and has to be read before the next.
    EXPECT_FALSE(c.error);
}

TEST_F(UnitconvTest, ZeroDivisorGivesZero)
{
    EXPECT_EQ(Coeff(m, "0"), 0);
    // The target holds only known symbols but comes to zero as a whole, so looking for a literal 0
    // in the text would not be enough. The result is 0 and not infinity.
    EXPECT_EQ(Coeff(m, m + "-" + m), 0);
}

TEST_F(UnitconvTest, ValidatesUnitExpressions)
{
    EXPECT_TRUE(c.IsUnitExprValid(kl((m + "/" + s).c_str())));
    EXPECT_TRUE(c.IsUnitExprValid(kl((kgf + "/" + s + m + "^2").c_str())));
    EXPECT_FALSE(c.IsUnitExprValid(kl("xyz")));
    // One unknown symbol is enough to refuse the expression, even beside a valid one.
    EXPECT_FALSE(c.IsUnitExprValid(kl((m + "/xyz").c_str())));
}

TEST_F(UnitconvTest, KeepsTheScriptItEvaluated)
{
    Coeff(k + m, m + "/" + s + "^2");
    // The statement has the shape (source)/(target). The outer brackets keep the division inside
    // the target together: without them, a/(b/c) would be read as a/b/c and give a wrong factor.
    EXPECT_EQ(c.script.str(), "__coefficient=(((10^3)*" + m + "))/((" + m + ")/((" + s + ")^2));");
}

} // namespace
