/*
 * Checks that definitions of parameters, functions and function libraries are read correctly from
 * settings text, written back as text and kept in a package. Most tests parse a text into a
 * StructTXTReader through ParsedText, let Define look blocks up in it by name, and compare the
 * resulting fields and argument lists. The package tests send the same definition through
 * SaveToPacket and LoadFromPacket, and share ExpectPower with the plain reading test, so both
 * routes must yield the same function. Separate tests cover the bytes in which a DParameter stores
 * numbers and the functions generated for time series.
 */
#include "kelmlib/formula/Dfunctype.h"

#include "kelmlib/base/Structtxt.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/package/Fpacket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// " - не определена (см.параметры)" in the Windows-1251 code page.
const std::string undefinedSuffix = " - \xED\xE5 \xEE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED\xE0 "
                                    "(\xF1\xEC.\xEF\xE0\xF0\xE0\xEC\xE5\xF2\xF0\xFB)";
// "напряжение"
const std::string voltageInfo = "\xED\xE0\xEF\xF0\xFF\xE6\xE5\xED\xE8\xE5";

// A function power of U and I giving P, the parameters as a settings text writes them.
const std::string powerText =
    "PARAMETER{type=DOUBLE;size=1;unit='\xC2';info='" + voltageInfo +
    "';} U;\r\n"
    "PARAMETER{type=INT32;size=4;unit='mA';canbeInterpolated=false;} I;\r\n"
    "PARAMETER{type=FIXFLOAT;size=2;visUnit='W';visMask='0.00';visual='w=3';"
    "attrib='ro';valid='>0';} P;\r\n"
    "FUNCTION{info='power of a load';inputArgs='U,I';outputArgs='P';growSpeed='1500';"
    "isGeneric=true;} power;\r\n";

// A settings text read as the readers of function types read it.
struct ParsedText {
    StructTXTReader r;
    // A constructor cannot hold a fatal gtest assertion, so a text that fails to parse is recorded
    // as a failure and the test goes on with whatever the reader holds.
    explicit ParsedText(const std::string& text)
    {
        EXPECT_EQ(r.ParseText(AnsiString(text), true, false, true), 0);
    }
};

// Follows the Next links from Head, so the result keeps the list's own order and the comparisons
// check order as well as content. An empty list gives an empty vector.
template <class T>
std::vector<std::string> Names(FOBJLIST<T>& list)
{
    std::vector<std::string> names;
    for (typename FOBJLIST<T>::Node* n = list.Head; n; n = n->Next)
        names.push_back(n->Item->Name.str());
    return names;
}

// The function power as powerText defines it, field by field.
void ExpectPower(DFuncType& f)
{
    EXPECT_EQ(f.Name.str(), "power");
    EXPECT_EQ(f.info.str(), "power of a load");
    EXPECT_EQ(f.growSpeed, 1500);
    // Callers that set reserved to 7 or 5 beforehand rely on this line to show that reading a
    // definition resets it.
    EXPECT_EQ(f.reserved, 0);
    EXPECT_EQ(Names(f.inputArgs), (std::vector<std::string>{"U", "I"}));
    EXPECT_EQ(Names(f.outputArgs), (std::vector<std::string>{"P"}));
    // The joined names are kept beside the list, so both are checked and must agree.
    EXPECT_EQ(f.inputNames.str(), "U,I");
    EXPECT_EQ(f.outputNames.str(), "P");
    // The counts are fatal checks because the GetAt results below are dereferenced. A failure here
    // leaves only this helper; the calling test continues.
    ASSERT_EQ(f.inputArgs.Count, 2);
    ASSERT_EQ(f.outputArgs.Count, 1);

    const DParameter& u = *f.inputArgs.GetAt(0);
    EXPECT_EQ(u.type, KL::DOUBLE);
    EXPECT_EQ(u.size, 1);
    EXPECT_EQ(u.unit.str(), "\xC2");
    EXPECT_EQ(u.info.str(), voltageInfo);
    EXPECT_TRUE(u.canbeInterpolated);

    const DParameter& i = *f.inputArgs.GetAt(1);
    EXPECT_EQ(i.type, KL::INT32);
    EXPECT_EQ(i.size, 4);
    EXPECT_EQ(i.unit.str(), "mA");
    EXPECT_FALSE(i.canbeInterpolated);

    const DParameter& p = *f.outputArgs.GetAt(0);
    EXPECT_EQ(p.type, KL::FIXFLOAT);
    EXPECT_EQ(p.size, 2);
    // P gives visUnit but no unit, so unit must stay empty and not take over the display unit.
    EXPECT_EQ(p.unit.str(), "");
    EXPECT_EQ(p.visUnit.str(), "W");
    EXPECT_EQ(p.visMask.str(), "0.00");
    EXPECT_EQ(p.visual.str(), "w=3");
    EXPECT_EQ(p.attrib.str(), "ro");
    EXPECT_EQ(p.valid.str(), ">0");
    EXPECT_TRUE(p.canbeInterpolated);
}

TEST(DfunctypeParameter, BodyDefinitionText)
{
    DParameter p;
    p.Name = "I";
    p.type = KL::INT32;
    p.size = 4;
    p.unit = "mV";
    p.canbeInterpolated = true;
    // canbeInterpolated appears in the text only when it is false; true is left out, as a reader
    // assumes it anyway.
    EXPECT_EQ(p.GetBodyDef(";").str(), "type=INT32;size=4;unit='mV';");
    p.canbeInterpolated = false;
    EXPECT_EQ(p.GetBodyDef(";").str(), "type=INT32;size=4;unit='mV';canbeInterpolated=false;");
    EXPECT_EQ(p.GetBodyAsTextStruct(";").str(),
              "PARAMETER{type=INT32;size=4;unit='mV';canbeInterpolated=false;}I");

    // Every text, in its order, with another terminator.
    DParameter all;
    // canbeInterpolated is left at its default here, which is why the expected text has no entry
    // for it. The negative size must keep its sign.
    all.type = KL::SFIXFLOAT;
    all.size = -3;
    all.unit = "u";
    all.visUnit = "vu";
    all.visMask = "m";
    all.info = "i";
    all.visual = "v";
    all.attrib = "a";
    all.valid = "ok";
    EXPECT_EQ(all.GetBodyDef("\n").str(), "type=SFIXFLOAT\nsize=-3\nunit='u'\nvisUnit='vu'\nvisMask='m'\n"
                                          "info='i'\nvisual='v'\nattrib='a'\nvalid='ok'\n");
}

struct NumberCase {
    KL::vTYPES type;
    long double value;
    std::vector<uint8_t> stored; // the bytes SetAsFloat writes; nothing else may change
    long double read;            // what GetAsFloat gives for them
};

TEST(DfunctypeParameter, NumbersByType)
{
    // Bytes are listed lowest first: -123456 is 0xFFFE1DC0, stored as C0 1D FE FF. The fixed-point
    // types hold the value times 65536, so 1.5 becomes 98304 = 0x00018000. For -1.5 the bytes are
    // 0xFFFE8000, which SFIXFLOAT reads as -1.5 and FIXFLOAT as 4294868992 / 65536 = 65534.5. INT8
    // given 300 = 0x12C keeps 0x2C, which is 44.
    const NumberCase cases[] = {
        {KL::INT8, -2.7L, {0xFE}, -2},
        {KL::UINT8, 200.9L, {0xC8}, 200},
        {KL::INT16, -2.7L, {0xFE, 0xFF}, -2},
        {KL::UINT16, 65535, {0xFF, 0xFF}, 65535},
        {KL::INT32, -123456.9L, {0xC0, 0x1D, 0xFE, 0xFF}, -123456},
        {KL::UINT32, 4000000000.5L, {0x00, 0x28, 0x6B, 0xEE}, 4000000000.0L},
        {KL::INT64, -5e15L, {0x00, 0x80, 0x1F, 0xC8, 0x86, 0x3C, 0xEE, 0xFF}, -5e15L},
        // Above the signed range; read back as a signed integer.
        {KL::UINT64, 0x1p63L + 2048, {0x00, 0x08, 0, 0, 0, 0, 0, 0x80}, -(0x1p63L - 2048)},
        {KL::FLOAT, 1.5L, {0x00, 0x00, 0xC0, 0x3F}, 1.5L},
        {KL::DOUBLE, -0.25L, {0, 0, 0, 0, 0, 0, 0xD0, 0xBF}, -0.25L},
        {KL::LDOUBLE, 1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}, 1.0L},
        {KL::LDOUBLE, -3.0L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0xC0}, -3.0L},
        {KL::FIXFLOAT, 1.5L, {0x00, 0x80, 0x01, 0x00}, 1.5L},
        {KL::SFIXFLOAT, -1.5L, {0x00, 0x80, 0xFE, 0xFF}, -1.5L},
        // Out of range: truncated, kept within 64 bits, then the low bytes.
        {KL::INT8, 300.0L, {0x2C}, 44},
        {KL::INT32, 1e30L, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {KL::UINT64, 1e30L, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {KL::INT64, -1e30L, {0, 0, 0, 0, 0, 0, 0, 0x80}, -0x1p63L},
        {KL::INT16, NAN, {0x00, 0x00}, 0},
        {KL::FLOAT, 1e300L, {0x00, 0x00, 0x80, 0x7F}, INFINITY},
        // FIXFLOAT reads its bytes unsigned.
        {KL::FIXFLOAT, -1.5L, {0x00, 0x80, 0xFE, 0xFF}, 65534.5L},
        // Types without a number: nothing written, 0 read.
        {KL::STRING, 3.0L, {}, 0},
        {KL::DATE, 3.0L, {}, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(KL::GetNameOfType(c.type).str() + " " + std::to_string(double(c.value)));
        DParameter p;
        p.type = c.type;
        // The buffer is longer than the widest stored type, which takes 10 bytes, and is prefilled
        // with 0xA5 so that a write beyond the type's own size shows up.
        std::vector<uint8_t> buffer(16, 0xA5);
        p.SetAsFloat(reinterpret_cast<char*>(buffer.data()), c.value);
        std::vector<uint8_t> expected = c.stored;
        // Pads the expected bytes with the same filler: INT8 expects one written byte and fifteen
        // of 0xA5, while a type without a number expects all sixteen untouched.
        expected.resize(16, 0xA5);
        EXPECT_EQ(buffer, expected);
        const long double read = p.GetAsFloat(reinterpret_cast<const char*>(buffer.data()));
        EXPECT_EQ(double(read), double(c.read));
        // The stricter of the two comparisons, made in long double: an error too small to survive
        // rounding to double still fails here. NaN occurs only as an input, never as an expected
        // reading, so plain equality works.
        EXPECT_EQ(read, c.read);
    }
}

TEST(DfunctypeParameter, ExtendedKeepsItsPrecision)
{
    DParameter p;
    p.type = KL::LDOUBLE;
    const long double third = 1.0L / 3.0L;
    // Exactly the ten bytes an LDOUBLE occupies, with no room for the padding a compiler may add
    // to a long double.
    char bytes[10];
    p.SetAsFloat(bytes, third);
    EXPECT_EQ(p.GetAsFloat(bytes), third);
    // Guards the test itself: if a third fitted in a double, the check above would pass even when
    // the value went through double on its way.
    EXPECT_NE(double(third), third); // more than a double holds
}

TEST(DfunctypeFuncType, DefineReadsFunctionAndParameters)
{
    ParsedText parsed(powerText);
    StructTXTReader& r = parsed.r;
    DFuncType f;
    // A value other than 0, so that ExpectPower can tell a reset field from one never touched.
    f.reserved = 7;
    ASSERT_TRUE(f.Define(r, "power"));
    ExpectPower(f);
    EXPECT_TRUE(f.isGeneric);
}

TEST(DfunctypeFuncType, MissingBlocksMakeDefineFalse)
{
    // X has no PARAMETER block. Reading the inputs U,X,U therefore takes U and stops at X.
    ParsedText parsed("PARAMETER{type=DOUBLE;size=1;} U;"
                      "FUNCTION{inputArgs='U,X,U';outputArgs='U';} f;");
    StructTXTReader& r = parsed.r;
    DFuncType f;
    EXPECT_FALSE(f.Define(r, "f"));
    // The parameters before the missing one stay.
    EXPECT_EQ(Names(f.inputArgs), (std::vector<std::string>{"U"}));
    // U is defined and could serve as the output, so the empty list shows that Define gave up
    // before it reached the outputs.
    EXPECT_EQ(f.outputArgs.Count, 0);
    EXPECT_EQ(f.growSpeed, 0);

    // The same object is used again while it still holds U from the call above; a function name
    // that is not found must clear that too.
    EXPECT_FALSE(f.Define(r, "nofunction"));
    EXPECT_EQ(f.inputArgs.Count, 0);
}

TEST(DfunctypeFuncType, ParameterNamedTwiceIsKeptOnceAtItsLastPlace)
{
    // U is entered first, then I; the second U replaces the earlier one and goes to the end,
    // leaving I,U.
    ParsedText parsed("PARAMETER{type=DOUBLE;size=1;} U;PARAMETER{type=INT8;size=1;} I;"
                      "FUNCTION{inputArgs='U,I,U';outputArgs='I';} f;");
    StructTXTReader& r = parsed.r;
    DFuncType f;
    ASSERT_TRUE(f.Define(r, "f"));
    EXPECT_EQ(Names(f.inputArgs), (std::vector<std::string>{"I", "U"}));
    // The joined names follow the list as kept, not the inputArgs text, which would still read
    // U,I,U.
    EXPECT_EQ(f.inputNames.str(), "I,U");
    EXPECT_FALSE(f.isGeneric);
}

TEST(DfunctypeFuncType, DefinitionText)
{
    ParsedText parsed(powerText);
    StructTXTReader& r = parsed.r;
    DFuncType f;
    ASSERT_TRUE(f.Define(r, "power"));
    // The package tests use this full name as the name of the pocket that holds the definition.
    EXPECT_EQ(f.GetFullName().str(), "power.functype");
    // isGeneric is never written.
    EXPECT_EQ(f.GetFuncBodyAsText().str(),
              "FUNCTION{info='power of a load';inputArgs='U,I';outputArgs='P';growSpeed='1500';}power");
    // The inputs come first, then the outputs, then the function, so the text carries every
    // parameter its function names. Blocks are joined by a semicolon with none after the last.
    EXPECT_EQ(f.GetFullBodyAsText().str(),
              "PARAMETER{type=DOUBLE;size=1;unit='\xC2';info='" + voltageInfo +
                  "';}U;"
                  "PARAMETER{type=INT32;size=4;unit='mA';canbeInterpolated=false;}I;"
                  "PARAMETER{type=FIXFLOAT;size=2;visUnit='W';visMask='0.00';visual='w=3';attrib='ro';valid='"
                  ">0';}P;"
                  "FUNCTION{info='power of a load';inputArgs='U,I';outputArgs='P';growSpeed='1500';}power");
}

// gtest builds a new fixture for each test, so every test starts with its own package in memory
// and sees no pockets saved by another.
struct DfunctypePackage : ::testing::Test {
    FPACK package;
    void SetUp() override
    {
        package.UseMemoryFile();
        // A fatal failure in SetUp keeps the test body from running on a package that did not
        // open.
        ASSERT_TRUE(package.Open("mem", nullptr, 10000, false));
    }
};

TEST_F(DfunctypePackage, RoundTripByNameAndFullName)
{
    ParsedText parsed(powerText);
    StructTXTReader& r = parsed.r;
    DFuncType saved;
    ASSERT_TRUE(saved.Define(r, "power"));
    ASSERT_TRUE(saved.SaveToPacket(package));
    ASSERT_TRUE(package.SetPocket("power.functype", -1, false, false));
    EXPECT_EQ(std::string(package.GetStringValue("DefBody", nullptr, false).ToAnsiString().str()),
              saved.GetFullBodyAsText().str());

    // Both the bare name and the one with its suffix must lead to the same pocket.
    for (const char* name : {"power", "power.functype"}) {
        SCOPED_TRACE(name);
        package.SetPocket(nullptr, 0, false, false);
        DFuncType loaded;
        loaded.reserved = 5;
        ASSERT_TRUE(loaded.LoadFromPacket(package, name));
        ExpectPower(loaded);
        // The saved function had isGeneric set, but its text does not carry the flag, so a loaded
        // one comes back with false.
        EXPECT_FALSE(loaded.isGeneric);
    }
    // An empty name loads the type under its own name again.
    ASSERT_TRUE(saved.LoadFromPacket(package, ""));
    ExpectPower(saved);
}

TEST_F(DfunctypePackage, InfoHoldingAFillOrderSurvivesSavingAgain)
{
    // The second save writes over the stored definition: its text must stay the text.
    std::string text = powerText;
    // 15 is the length of the phrase being replaced. The new info contains something that looks
    // like an instruction for filling a value, and must be treated as plain characters.
    text.replace(text.find("power of a load"), 15, "rate __Fill=2024");
    ParsedText parsed(text);
    DFuncType saved;
    ASSERT_TRUE(saved.Define(parsed.r, "power"));
    ASSERT_TRUE(saved.SaveToPacket(package));
    ASSERT_TRUE(saved.SaveToPacket(package));
    DFuncType loaded;
    ASSERT_TRUE(loaded.LoadFromPacket(package, "power"));
    EXPECT_EQ(loaded.info.str(), "rate __Fill=2024");
    EXPECT_EQ(loaded.GetFullBodyAsText().str(), saved.GetFullBodyAsText().str());
}

TEST_F(DfunctypePackage, MissingPocketLeavesTypeUnchanged)
{
    ParsedText parsed(powerText);
    StructTXTReader& r = parsed.r;
    DFuncType f;
    ASSERT_TRUE(f.Define(r, "power"));
    // The package is still empty here, so the lookup has to fail before any field of f is cleared.
    EXPECT_FALSE(f.LoadFromPacket(package, "other.functype"));
    ExpectPower(f);
    // Tells an untouched object from a reloaded one, since loading from a package would have left
    // this false.
    EXPECT_TRUE(f.isGeneric);
}

TEST_F(DfunctypePackage, DefinitionEndingInACommentLoads)
{
    // A definition written by hand, its last line a comment after the function's name.
    ASSERT_TRUE(package.SetPocket("f.functype", -1, true, true));
    // The text stops inside the comment, with no line break after it, and the name f must still be
    // recognised before the comment begins.
    ASSERT_TRUE(
        package.UpdateVarByTextValue("DefBody",
                                     "PARAMETER{type=INT8;size=1;}X;\r\n"
                                     "FUNCTION{inputArgs='X';outputArgs='X';growSpeed='7';}f // by hand",
                                     KL::STRING, false, false));
    DFuncType f;
    ASSERT_TRUE(f.LoadFromPacket(package, "f.functype"));
    EXPECT_EQ(f.Name.str(), "f");
    EXPECT_EQ(f.growSpeed, 7);
    EXPECT_EQ(f.inputNames.str(), "X");
}

TEST(DfunctypeFuncLib, StarCollectsEveryFunction)
{
    // The FUNCLIB block lists power alone, so finding resistance as well shows that the star goes
    // by the FUNCTION blocks and not by a library's items.
    ParsedText parsed(powerText + "PARAMETER{type=DOUBLE;size=1;} R;"
                                  "FUNCTION{inputArgs='U';outputArgs='R';} resistance;"
                                  "FUNCLIB{items='power';} electric;");
    StructTXTReader& r = parsed.r;
    DFuncLib lib;
    AnsiString errors;
    ASSERT_TRUE(lib.Define(r, "*", &errors));
    // No library block supplies a name for the star, so the collection gets this fixed one.
    EXPECT_EQ(lib.Name.str(), "GLOBALFUNCLIB");
    EXPECT_EQ(Names(lib.functions), (std::vector<std::string>{"power", "resistance"}));
    EXPECT_EQ(errors.str(), "");
    ExpectPower(*lib.functions.GetAt(0));
}

TEST(DfunctypeFuncLib, UndefinedFunctionsAreRecorded)
{
    // The items cover three cases: broken has a FUNCTION block but its parameter X is undefined,
    // ghost has no block at all, and power is listed twice.
    ParsedText parsed(powerText + "FUNCTION{inputArgs='X';outputArgs='P';} broken;"
                                  "FUNCLIB{items='power,broken,ghost,power';info='lib';} electric;");
    StructTXTReader& r = parsed.r;
    DFuncLib lib;
    AnsiString errors;
    // Unusable items do not make Define fail; it returns true as long as the library itself is
    // found.
    EXPECT_TRUE(lib.Define(r, "electric", &errors));
    EXPECT_EQ(lib.Name.str(), "electric");
    EXPECT_EQ(lib.info.str(), "lib");
    EXPECT_EQ(Names(lib.functions), (std::vector<std::string>{"power"}));
    // Only a function whose block exists but cannot be completed gets the suffix; a name without a
    // block is recorded bare. Entries are joined by a comma.
    EXPECT_EQ(errors.str(), "broken" + undefinedSuffix + ",ghost");

    // Without an error text the same library reads the same.
    EXPECT_TRUE(lib.Define(r, "electric", nullptr));
    EXPECT_EQ(Names(lib.functions), (std::vector<std::string>{"power"}));
}

TEST(DfunctypeFuncLib, OneUndefinedFunctionGivesItsNameWithTheSuffix)
{
    ParsedText parsed("FUNCTION{inputArgs='X';} lone;FUNCLIB{items='lone';} lib;");
    StructTXTReader& r = parsed.r;
    DFuncLib lib;
    AnsiString errors;
    EXPECT_TRUE(lib.Define(r, "lib", &errors));
    EXPECT_EQ(lib.functions.Count, 0);
    EXPECT_EQ(errors.str(), "lone" + undefinedSuffix);
}

TEST(DfunctypeFuncLib, UnknownLibraryIsFalse)
{
    ParsedText parsed(powerText);
    StructTXTReader& r = parsed.r;
    DFuncLib lib;
    // Fills the library first, so that the count of 0 further down proves the failed call emptied
    // it.
    ASSERT_TRUE(lib.Define(r, "*", nullptr));
    AnsiString errors = "earlier";
    EXPECT_FALSE(lib.Define(r, "nolib", &errors));
    // Messages are appended to what the caller's text already holds, separated by a comma, so one
    // text can gather the errors of several calls.
    EXPECT_EQ(errors.str(), "earlier,nolib");
    EXPECT_EQ(lib.functions.Count, 0);
    EXPECT_FALSE(lib.Define(r, "nolib", nullptr));
}

TEST(DfunctypeTimeGroup, MaskSelectsTheSeries)
{
    // Of the two candidates only T1 matches the mask T*; V1 is there to show that a parameter
    // outside the mask gets no function. U becomes the argument.
    ParsedText parsed("PARAMETER{type=DOUBLE;size=1;unit='s';} U;"
                      "PARAMETER{type=DOUBLE;size=1;} T1;"
                      "PARAMETER{type=DOUBLE;size=1;} V1;");
    StructTXTReader& r = parsed.r;
    ASSERT_TRUE(AutoCreateTimeGroupFuncs(r, kl("T*")));
    // What the reader held stays.
    ASSERT_NE(r.FindObjectStruct("U"), nullptr);
    EXPECT_EQ(r.FindObjectStruct("V1BYU"), nullptr);
    StructTXTReader* series = r.FindObjectStruct("expautoTime_Lib");
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->type.str(), "EXPERIODATA");
    // Each item pairs the generated function's name, built as T1 + BY + U, with the name of its
    // series.
    EXPECT_EQ(series->values.GetValue("items").str(), "T1BYU Series_T1BYU;");

    DFuncLib lib;
    AnsiString errors;
    // The generated blocks must be readable like handwritten ones, so the library is loaded from
    // the same reader through the ordinary Define.
    ASSERT_TRUE(lib.Define(r, "timeFuncLib", &errors));
    EXPECT_EQ(errors.str(), "");
    ASSERT_EQ(Names(lib.functions), (std::vector<std::string>{"T1BYU"}));
    DFuncType& f = *lib.functions.GetAt(0);
    EXPECT_EQ(f.info.str(), "T1(t)");
    EXPECT_EQ(f.inputNames.str(), "U");
    EXPECT_EQ(f.outputNames.str(), "T1");
    // The settings text above names no growSpeed, so this value comes from the generated
    // definition.
    EXPECT_EQ(f.growSpeed, 1024);
}

} // namespace
