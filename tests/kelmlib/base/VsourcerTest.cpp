/*
 * Pins down the contract between an engine and the host object it asks for values and informs of
 * commands. The plain base class is checked first: its answers let the engine continue and change
 * nothing. Two small derived hosts then show the overriding side, one supplying variable texts
 * that the typed readers convert to numbers, the other answering through the shared argument
 * fields. The caller fills those fields before a command and reads them back after it.
 */
#include "kelmlib/base/Vsourcer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A host that knows a few variables, the way the components answer for their engines.
class MapHost : public vVariableValueSourcer {
public:
    std::map<std::string, std::string> vars;
    // Starts as true so that the false passed by a typed reader can be seen to have arrived.
    bool lastFlag = true;

    // Records the flag, then looks the name up. The found pointer is optional; when given it is
    // written on both outcomes, and an unknown name returns an empty text.
    AnsiString GetVarValue(const AnsiString& name, bool* found, bool flag) override
    {
        lastFlag = flag;
        auto it = vars.find(name.str());
        if (found)
            *found = it != vars.end();
        return it == vars.end() ? AnsiString() : AnsiString(it->second);
    }
};

// Answers the window query the way a component does: through the first integer parameter.
class AnsweringHost : public vVariableValueSourcer {
public:
    // Code 23 overwrites the first integer, each call appends "!" to the text, and code 99 is the
    // one that returns false. The pointer argument is ignored.
    bool SendCommandArg(int32_t code, void*) override
    {
        if (code == 23)
            IntArgs[0] = 0x1234;
        ArgText = ArgText + "!";
        return code != 99;
    }
};

} // namespace

TEST(vVariableValueSourcer, NewObject)
{
    vVariableValueSourcer v;
    EXPECT_EQ(v.Id, 0);
    EXPECT_TRUE(v.Name.IsEmpty());
    EXPECT_TRUE(v.ArgText.IsEmpty());
    EXPECT_TRUE(v.ArgText2.IsEmpty());
    EXPECT_EQ(v.ArgMem.data, nullptr);
    EXPECT_EQ(v.ArgMem.size, 0);
    for (int32_t a : v.IntArgs)
        EXPECT_EQ(a, 0);
}

TEST(vVariableValueSourcer, DefaultsLetTheEngineGoOn)
{
    vVariableValueSourcer v;
    v.IntArgs[0] = 7;
    v.IntArgs[3] = -1;
    v.ArgText = "cell";
    // Zero, negative and large codes are tried with and without an argument, and the fields set
    // above must come through all eight calls unchanged.
    for (int32_t code : {0, 23, -5, 1000}) {
        EXPECT_TRUE(v.SendCommandArg(code, nullptr));
        EXPECT_TRUE(v.SendCommandArg(code, &v));
    }
    EXPECT_EQ(v.IntArgs[0], 7);
    EXPECT_EQ(v.IntArgs[3], -1);
    EXPECT_EQ(v.ArgText, AnsiString("cell"));

    EXPECT_TRUE(v.SendCommand("OnSort", "book::sheet", "row", nullptr));
    TMEM block(4);
    EXPECT_TRUE(v.SendCommand("", "", "", &block));

    AnsiString answer("kept");
    EXPECT_TRUE(v.GetAnswer(answer));
    EXPECT_EQ(answer, AnsiString("kept"));

    EXPECT_EQ(v.GetPacket("calib"), nullptr);
    EXPECT_EQ(v.GetPacket(""), nullptr);
}

TEST(vVariableValueSourcer, DefaultValueQueryLeavesFoundAlone)
{
    // The query is made with found preset to true and then to false, since a single preset could
    // not tell "left alone" from "written with that value". A caller must therefore initialise
    // found itself before asking a host that may not override the query.
    vVariableValueSourcer v;
    bool found = true;
    EXPECT_TRUE(v.GetVarValue("x", &found, false).IsEmpty());
    EXPECT_TRUE(found);
    found = false;
    EXPECT_TRUE(v.GetVarValue("x", &found, true).IsEmpty());
    EXPECT_FALSE(found);
    EXPECT_TRUE(v.GetVarValue("x", nullptr, false).IsEmpty());

    // The empty default text reads as 0, with or without a found pointer, and even when found was
    // preset to true.
    EXPECT_EQ(v.GetVarAsFloat("x", nullptr), 0.0);
    EXPECT_EQ(v.GetVarAsInt("x", nullptr), 0);
    found = true;
    EXPECT_EQ(v.GetVarAsFloat("x", &found), 0.0);
    EXPECT_EQ(v.GetVarAsInt("x", &found), 0);
}

TEST(vVariableValueSourcer, TypedReadersGoThroughTheHost)
{
    MapHost host;
    host.vars = {{"k", "2.75"}, {"neg", "-3.9"}, {"big", "1e12"}, {"word", "abc"}};
    bool found = false;
    EXPECT_DOUBLE_EQ(host.GetVarAsFloat("k", &found), 2.75);
    EXPECT_TRUE(found);
    EXPECT_FALSE(host.lastFlag);
    EXPECT_EQ(host.GetVarAsInt("k", &found), 2);
    EXPECT_EQ(host.GetVarAsInt("neg", nullptr), -3); // toward zero
    // 1e12 does not fit in 32 bits, so the result is held at the largest int32_t; a text that is
    // no number gives 0.
    EXPECT_EQ(host.GetVarAsInt("big", nullptr), INT32_MAX);
    EXPECT_EQ(host.GetVarAsInt("word", nullptr), 0);

    // An unknown name gives 0 even when the host returns a text with it.
    host.vars["k"] = "5";
    found = true;
    EXPECT_EQ(host.GetVarAsInt("missing", &found), 0);
    EXPECT_FALSE(found);
    EXPECT_EQ(host.GetVarAsFloat("missing", &found), 0.0);

    // A call through the base pointer must still reach the host's override; the base version would
    // give an empty text.
    vVariableValueSourcer* asBase = &host;
    EXPECT_EQ(asBase->GetVarValue("k", nullptr, false), AnsiString("5"));
}

TEST(vVariableValueSourcer, HostAnswersThroughTheFields)
{
    AnsweringHost host;
    vVariableValueSourcer* informed = &host;
    // Cleared first, so the value read back below can come from nowhere but the host's answer.
    informed->IntArgs[0] = 0;
    informed->ArgText = "text";
    EXPECT_TRUE(informed->SendCommandArg(23, nullptr));
    EXPECT_EQ(informed->IntArgs[0], 0x1234);
    EXPECT_EQ(informed->ArgText, AnsiString("text!"));
    EXPECT_FALSE(informed->SendCommandArg(99, informed));
}

TEST(vVariableValueSourcer, ClearResetsOnlyTheNameAndId)
{
    vVariableValueSourcer v;
    v.Id = 5;
    v.Name = "host";
    v.ArgText = "a";
    v.ArgText2 = "b";
    v.IntArgs[1] = 9;
    v.ArgMem.Set(3, 0);
    FOBJECT* base = &v;
    // Called through the FOBJECT pointer. The argument texts, integers and memory survive, so
    // whoever reuses an object must reset those separately.
    base->Clear();
    EXPECT_EQ(v.Id, 0);
    EXPECT_TRUE(v.Name.IsEmpty());
    EXPECT_EQ(v.ArgText, AnsiString("a"));
    EXPECT_EQ(v.ArgText2, AnsiString("b"));
    EXPECT_EQ(v.IntArgs[1], 9);
    EXPECT_EQ(v.ArgMem.size, 3);
}
