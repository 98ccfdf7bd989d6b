// The characteristic-array cell object: its defaults and copy, its stored form in a package, the
// array block made from the cells and poured back into them, what is refused, and its drawing.
#include "kelmlib/base/Objequ.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vtypes.h"
#include "kelmlib/grid/Vcellarray.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/package/Fpacket.h"

#include "support/RecordingDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using testsupport::DrawCall;
using testsupport::RecordingDriver;

// The unit of a fresh parameter, in the product's Windows-1251 bytes.
const char* const kAdcUnit = "\xC0\xD6\xCF";

// A kl without data reads as an empty string, so the tests can't tell an unset text from an empty
// one. The copy stops at the first zero byte, which is why binary blocks go through Bytes instead.
std::string Text(const kl& text)
{
    return text.data ? std::string(text.data) : std::string();
}

// Copies by size, not up to a terminator, so the zero bytes inside multi-byte elements survive the
// comparison.
std::string Bytes(const TMEM& block)
{
    return block.data ? std::string(reinterpret_cast<const char*>(block.data), size_t(block.size))
                      : std::string();
}

// What the array object adds to the base, with the base's texts and rectangle; names are left out.
std::string Describe(const vCellCrArrayObject& o)
{
    const DParameter& p = o.param;
    std::ostringstream out;
    // The five flags print as digits without separators: "11011" means ownerDraw and preDraw on,
    // mouseActive off, allowDblClick and allowInplaceEdit on. param.Name and the two reserved
    // fields are not printed, so a test that cares about them has to check them itself.
    out << "rect " << o.rect.left << ',' << o.rect.top << ',' << o.rect.right << ',' << o.rect.bottom
        << " flags " << o.ownerDraw << o.preDraw << o.mouseActive << o.allowDblClick << o.allowInplaceEdit
        << " texts " << Text(o.outFormat) << '|' << Text(o.hintText) << " param " << int(p.type) << ' '
        << p.size << ' ' << p.unit.c_str() << '|' << p.visUnit.c_str() << '|' << p.visMask.c_str() << '|'
        << p.info.c_str() << '|' << p.visual.c_str() << '|' << p.attrib.c_str() << '|' << p.valid.c_str()
        << ' ' << p.canbeInterpolated << " path " << o.path.c_str() << " color " << o.color;
    return out.str();
}

// A parameter and texts changed from every default.
void Scramble(vCellCrArrayObject& o)
{
    o.rect = {1, 1, 2, 2};
    o.outFormat = kl("%d");
    o.hintText = kl("hint");
    o.allowInplaceEdit = false;
    // Type and size must agree here (INT32, 4 bytes), because loading refuses a definition whose
    // size is not the type's width.
    o.param.type = KL::INT32;
    o.param.size = 4;
    o.param.unit = "V";
    o.param.visUnit = "mV";
    o.param.visMask = "0.00";
    // The semicolon and the double quotes are deliberate: a semicolon also ends each field of the
    // stored definition, so this value must come back whole from inside its single quotes.
    o.param.info = "supply; \"main\"";
    o.param.visual = "bar";
    o.param.attrib = "ro";
    o.param.valid = "0~10";
    o.param.canbeInterpolated = false;
    o.path = "C:\\data\\curve.bin";
    o.color = 0x00336699;
}

// A live recording driver that the sheet draws with while it exists.
struct LiveDriver {
    // Declared before the driver that points to it, so it is destroyed after the driver.
    CANVASCOMMONSET set;
    RecordingDriver driver;
    vCellEngine& sheet;

    explicit LiveDriver(vCellEngine& drawing) : sheet(drawing)
    {
        driver.Common = &set;
        // The canvas is the bare number 1, not an object, so nothing may dereference it.
        driver.SetCanvas(reinterpret_cast<void*>(1));
        sheet.Driver = &driver;
    }
    // Runs before the members are destroyed, so the sheet is not left pointing at a dead driver.
    // The sheet itself must outlive this object.
    ~LiveDriver() { sheet.Driver = nullptr; }
};

// A 4 x 4 sheet with cells (1, 1) .. (2, 2) holding 1, 2 (row 1) and 3, 4 (row 2).
class CellArray : public testing::Test {
public:
    // Declared before the array, whose owner points here; the array is therefore destroyed first.
    vCellEngine sheet;
    vCellCrArrayObject array;

    CellArray()
    {
        sheet.SetGridSize(4, 4);
        Put(1, 1, "1");
        Put(2, 1, "2");
        Put(1, 2, "3");
        Put(2, 2, "4");
        array.owner = &sheet;
        // Both corners are inclusive: columns 1 and 2 of rows 1 and 2, four cells.
        array.rect = {1, 1, 2, 2};
    }
    // The result of StoredText is dereferenced unchecked, so the cell must lie inside the grid and
    // SetGridSize must have run first.
    void Put(int32_t col, int32_t row, const char* text) { *sheet.StoredText(col, row) = kl(text); }
    std::string At(int32_t col, int32_t row) { return Text(*sheet.StoredText(col, row)); }
};

TEST_F(CellArray, StartsAsTwoByteUnsignedElementsOnYellowAndIsMadeByTheFactory)
{
    vCellCrArrayObject fresh;
    EXPECT_EQ(Text(fresh.typeName), "vCellCrArrayObject");
    // The six bars separate seven parameter texts, of which just the unit is filled. The two
    // spaces after "path" enclose an empty path, and 65535 is 0x00FFFF, the yellow paper that the
    // drawing tests expect.
    EXPECT_EQ(Describe(fresh), std::string("rect 0,0,0,0 flags 11011 texts | param 20 2 ") + kAdcUnit +
                                   "|||||| 1 path  color 65535");
    EXPECT_EQ(fresh.ElementSize(), 2);
    EXPECT_EQ(fresh.param.reserved1, 0);
    EXPECT_EQ(fresh.param.reserved2, 0);

    RegisterVCellStandardObjects();
    std::unique_ptr<vCellObject> made(CreateVCellObjectByType("vCellCrArrayObject"));
    ASSERT_NE(made, nullptr);
    // The exact type is asserted before the static_cast below, which would be undefined on another
    // class.
    ASSERT_EQ(typeid(*made), typeid(vCellCrArrayObject));
    EXPECT_EQ(Describe(static_cast<vCellCrArrayObject&>(*made)), Describe(fresh));
}

TEST_F(CellArray, ACopyTakesTheWholeParameterTheColourAndThePath)
{
    Scramble(array);
    array.Name = "arr";
    array.param.Name = "U";
    array.param.reserved1 = 11;
    array.param.reserved2 = -12;
    array.measuredW = 5;
    std::unique_ptr<vCellObject> copy(array.GetObjectA());
    ASSERT_EQ(typeid(*copy), typeid(vCellCrArrayObject));
    auto& c = static_cast<vCellCrArrayObject&>(*copy);
    EXPECT_EQ(Describe(c), Describe(array));
    EXPECT_EQ(c.param.Name.str(), "U");
    EXPECT_EQ(c.param.reserved1, 11);
    EXPECT_EQ(c.param.reserved2, -12);
    // The copy shares the owner pointer, while the object's own name and its measured size start
    // afresh. The parameter's name is a separate field and is copied.
    EXPECT_EQ(c.owner, &sheet);
    EXPECT_EQ(c.Name.str(), "");
    EXPECT_EQ(c.measuredW, 0);
}

TEST_F(CellArray, TheBlockHoldsTheShownValuesRowAfterRowInTheElementType)
{
    struct Case {
        KL::vTYPES type;
        vRect<int32_t> rect;
        std::string bytes;
    };
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes of the literals, and elements lie low byte first. The
    // INT32 case takes column 2 alone, so 2 and 4 follow each other although they stand in
    // different rows.
    const Case cases[] = {
        {KL::UINT16, {1, 1, 2, 2}, "\x01\0\x02\0\x03\0\x04\0"s},
        {KL::INT8, {1, 1, 2, 2}, "\x01\x02\x03\x04"s},
        {KL::INT32, {2, 1, 2, 2}, "\x02\0\0\0\x04\0\0\0"s},
        // Clipped to the sheet: columns 1 .. 3 of row 1 (the third cell is empty).
        {KL::UINT16, {1, 1, 9, 1}, "\x01\0\x02\0\0\0"s},
        // A type of no fixed size makes an empty block.
        {KL::STRING, {1, 1, 2, 2}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        // Only the type changes while param.size stays 2, yet INT8 gives 4 bytes and INT32 gives 8
        // for two cells: the element width comes from the type.
        array.param.type = c.type;
        array.rect = c.rect;
        // Starts at 3 bytes, a length no case expects, so a block that was not resized would show,
        // even where the right result is empty.
        TMEM block(3);
        ASSERT_TRUE(array.CreateArrayTo(block));
        EXPECT_EQ(Bytes(block), c.bytes);
    }

    // Shown values: a formula gives its result, a text without digits 0, a fraction is truncated.
    Put(1, 1, "=2+5");
    Put(2, 1, "abc");
    Put(1, 2, "-3.9");
    array.param.type = KL::INT16;
    array.rect = {1, 1, 2, 2};
    TMEM block(-1);
    ASSERT_TRUE(array.CreateArrayTo(block));
    // -3.9 is cut to -3, which is 0xFFFD and is stored as FD FF; rounding would have given -4, FC
    // FF.
    EXPECT_EQ(Bytes(block), "\x07\0\0\0\xFD\xFF\x04\0"s);
}

TEST_F(CellArray, ARectangleOutsideTheSheetMakesNoBlockAndChangesNothing)
{
    // In turn: left past the last column 3, top past the last row 3, a negative left edge, and
    // corners in reverse order. A right edge beyond the sheet is merely clipped, but a negative
    // left edge is refused although the rectangle overlaps the sheet.
    const vRect<int32_t> outside[] = {{4, 0, 5, 1}, {0, 4, 1, 5}, {-1, 0, 1, 1}, {2, 2, 1, 1}};
    for (const vRect<int32_t>& r : outside) {
        array.rect = r;
        TMEM block(2);
        block.data[0] = 'x';
        block.data[1] = 'y';
        EXPECT_FALSE(array.CreateArrayTo(block));
        // The old bytes must survive, so the refusal has to come before the block is resized.
        EXPECT_EQ(Bytes(block), "xy");
        EXPECT_FALSE(array.ReloadArrayFrom(block));
        EXPECT_EQ(At(1, 1) + At(2, 1) + At(1, 2) + At(2, 2), "1234");
    }
    // Has no owner, hence no sheet to read from or write to; both directions must report failure
    // instead of following a null pointer.
    vCellCrArrayObject orphan;
    TMEM block(-1);
    EXPECT_FALSE(orphan.CreateArrayTo(block));
    EXPECT_FALSE(orphan.ReloadArrayFrom(block));
}

TEST_F(CellArray, ABlockTooLargeForAnIntIsRefusedLikeAFailedAllocation)
{
    // Only the counts: the size is refused before any cell is read. 65536 x 65536 elements of two
    // bytes make 2^33 bytes, which a 32-bit product would take for 0.
    sheet.colCount = 65536;
    sheet.rowCount = 65536;
    array.rect = {0, 0, 65535, 65535};
    TMEM block(1);
    block.data[0] = 'k';
    EXPECT_THROW(array.CreateArrayTo(block), std::bad_alloc);
    EXPECT_EQ(Bytes(block), "k");
    // Brings the counts back in line with the 4 x 4 cells that are really stored.
    sheet.colCount = 4;
    sheet.rowCount = 4;
}

TEST_F(CellArray, AReloadWritesWholeElementsKeepsFormulasAndEmptiesThePastTheEnd)
{
    using namespace std::string_literals;
    struct Case {
        std::string block; // UINT16 elements of cells (1,1) (2,1) (1,2) (2,2)
        const char* cells; // the four stored texts after the reload, joined by "|"
    };
    // Each pair of bytes is one cell: 0A 00 is 10 and 14 00 is 20. Cells for which no whole
    // element is left become empty instead of keeping their old value, and a surplus fifth element
    // is ignored.
    const Case cases[] = {
        {"\x0A\0\x14\0\x1E\0\x28\0"s, "10|20|30|40"},
        {"\x0A\0\x14\0"s, "10|20||"},
        // An odd length: the half element at the end is not read.
        {"\x0A\0\x14\0\x1E"s, "10|20||"},
        {"\x0A\0\x14\0\x1E\0\x28"s, "10|20|30|"},
        {""s, "|||"},
        {"\xFF\xFF\0\0\0\0\0\0\0\0"s, "65535|0|0|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        // Refilled for each case, so that an emptied cell differs from one that was simply
        // skipped.
        Put(1, 1, "1");
        Put(2, 1, "2");
        Put(1, 2, "3");
        Put(2, 2, "4");
        TMEM block(long(c.block.size()));
        // memcpy may not be given a null pointer even for zero bytes, so an empty block skips it.
        if (!c.block.empty())
            std::memcpy(block.data, c.block.data(), c.block.size());
        ASSERT_TRUE(array.ReloadArrayFrom(block));
        EXPECT_EQ(At(1, 1) + "|" + At(2, 1) + "|" + At(1, 2) + "|" + At(2, 2), c.cells);
    }

    // A formula inside the block keeps its text; the cells outside the rectangle are not touched.
    Put(2, 1, "=1+1");
    Put(3, 1, "outside");
    array.param.type = KL::DOUBLE;
    TMEM block(32);
    // The 2.5 falls on the formula cell: it is used up but not written, so the next cell gets
    // -0.25 and not 2.5. Its text has no zero before the point.
    const double values[] = {1.5, 2.5, -0.25, 1e20};
    std::memcpy(block.data, values, sizeof values);
    ASSERT_TRUE(array.ReloadArrayFrom(block));
    EXPECT_EQ(At(1, 1), "1.5");
    EXPECT_EQ(At(2, 1), "=1+1");
    EXPECT_EQ(At(1, 2), "-.25");
    EXPECT_EQ(At(3, 1), "outside");
}

// A package in memory and a sheet named T.
class CellArrayStore : public CellArray {
public:
    FPACK pack;
    AnsiString prefix{"T"};

    void SetUp() override
    {
        // The memory file is chosen before Open, so the package is opened in memory.
        pack.UseMemoryFile();
        ASSERT_TRUE(pack.Open("arrays.pak", nullptr, 1000, false));
    }
    std::string Entry(const std::string& key)
    {
        return Text(pack.GetStringValue(AnsiString(key), nullptr, false));
    }
    std::string Body(const std::string& key)
    {
        TMEM body(-1);
        // A missing entry gives "(none)", which keeps it apart from an entry that exists with an
        // empty body.
        if (!pack.GetObjBody(AnsiString(key), &body))
            return "(none)";
        return Bytes(body);
    }
};

TEST_F(CellArrayStore, TheDefinitionColourPathAndBlockRoundTrip)
{
    using namespace std::string_literals;
    array.Name = "N";
    EXPECT_TRUE(array.SaveTo(pack, prefix, false));
    // Empty texts and a canbeInterpolated of true are left out of the definition; the second save
    // below shows them once they differ.
    EXPECT_EQ(Entry("T.N.aParams"), std::string("type=UINT16;size=2;unit='") + kAdcUnit + "';");
    const ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByName("T.N.aParams");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->type, KL::STRING);
    EXPECT_STREQ(record->packer, "zlib_best");
    EXPECT_EQ(pack.GetFloatValue("T.N.color"), 65535);
    EXPECT_EQ(Entry("T.N.type"), "vCellCrArrayObject");
    // The block under the object's bare name, unpacked.
    EXPECT_EQ(Body("N"), "\x01\0\x02\0\x03\0\x04\0"s);
    record = pack.GetObjectRecByName("N");
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->packer, "");
    // A negative index means not found: the object is stored as separate entries below T.N, with
    // no record under T.N itself.
    EXPECT_LT(pack.GetNumObjectByName(AnsiString("T.N")), 0);

    // Everything changed, saved again and read into a fresh object.
    Scramble(array);
    array.param.size = 77; // the width follows the type
    // Set after Scramble, which resets the rectangle. It covers row 2 alone, so the block holds 3
    // and 4.
    array.rect = {1, 2, 2, 2};
    EXPECT_TRUE(array.SaveTo(pack, prefix, false));
    EXPECT_EQ(Entry("T.N.aParams"), "type=INT32;size=4;unit='V';visUnit='mV';visMask='0.00';"
                                    "info='supply; \"main\"';visual='bar';attrib='ro';valid='0~10';"
                                    "canbeInterpolated=false;");
    EXPECT_EQ(Body("N"), "\x03\0\0\0\x04\0\0\0"s);

    vCellCrArrayObject loaded;
    loaded.Name = "N";
    // The parameter's name is not part of the stored definition, so loading must leave this one
    // alone.
    loaded.param.Name = "kept";
    loaded.owner = &sheet;
    EXPECT_TRUE(loaded.LoadFrom(pack, prefix, false));
    // Saving wrote 4 but left 77 in the object; Describe prints the size, so it is corrected
    // before the comparison.
    array.param.size = 4;
    EXPECT_EQ(Describe(loaded), Describe(array));
    EXPECT_EQ(loaded.param.Name.str(), "kept");
}

TEST_F(CellArrayStore, ADamagedDefinitionIsRefusedWholeAndTheObjectKeepsWhatItHad)
{
    const char* damaged[] = {
        "type=UINT16;size=4294967298;",         // 2 once cut to 32 bits
        "type=UINT16;size=-2;",                 //
        "type=UINT16;size=8;",                  // not the type's width
        "type=UINT16;size=2x;",                 //
        "type=STRING;size=0;",                  // holds no numbers
        "type=uint16;size=2;",                  // no such type
        "size=2;unit='V';",                     // no type
        "type=UINT16;size=2;unit='V';p{a=1;}q", // a block whose names never end
        "",                                     // absent
    };
    for (const char* definition : damaged) {
        SCOPED_TRACE(definition);
        vCellCrArrayObject stored;
        Scramble(stored);
        stored.Name = "N";
        // Differs from the loading object's "had", so a load that took the sound entries before
        // rejecting the definition would be caught.
        stored.hintText = kl("from the package");
        stored.SaveTo(pack, prefix, false);
        // An empty string stands for deleting the entry. Otherwise the text replaces it, with one
        // byte added to the length for the terminating zero.
        if (*definition)
            pack.UpdateObject("T.N.aParams", definition, int32_t(std::strlen(definition)) + 1, KL::STRING,
                              "");
        else
            pack.DeleteObject("T.N.aParams");

        vCellCrArrayObject loaded;
        loaded.Name = "N";
        loaded.hintText = kl("had");
        const std::string before = Describe(loaded);
        EXPECT_FALSE(loaded.LoadFrom(pack, prefix, false));
        EXPECT_EQ(Describe(loaded), before);
    }

    // The same entries with a sound definition load; an absent size is the type's width.
    pack.UpdateVarByTextValue("T.N.aParams", "type=DOUBLE;unit='V';", -1, false, false);
    // The last round above deleted just the definition, so the hint and the other entries it saved
    // are still there to load.
    vCellCrArrayObject loaded;
    loaded.Name = "N";
    EXPECT_TRUE(loaded.LoadFrom(pack, prefix, false));
    EXPECT_EQ(loaded.param.type, KL::DOUBLE);
    EXPECT_EQ(loaded.param.size, 8);
    EXPECT_EQ(Text(loaded.hintText), "from the package");
}

TEST_F(CellArray, CellsAreDrawnOnTheArrayPaperTwoThirdsAsBrightWhenSelectedOrFocused)
{
    LiveDriver live(sheet);
    RecordingDriver& driver = live.driver;
    struct Case {
        vCellState state;
        uint32_t paper;
    };
    // Each colour channel is scaled by two thirds: 255 * 2 / 3 = 170, so FF becomes AA and zero
    // stays zero. The fixed state alone does not darken the paper.
    const Case cases[] = {
        {vCellState(), 0x00FFFF},
        {vCellState().Include(gsSelected), 0x00AAAA},
        {vCellState().Include(gsFocused), 0x00AAAA},
        {vCellState().Include(gsFixed), 0x00FFFF},
    };
    const vRect<int32_t> cell{10, 20, 60, 37};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        driver.calls.clear();
        kl text("42");
        // OwnerDraw takes the state by non-const reference, so it gets a copy and the const case
        // table stays as it is.
        vCellState state = c.state;
        array.OwnerDraw(1, 1, cell, text, state, false);
        const std::vector<DrawCall> drawn = driver.Drawn();
        ASSERT_EQ(drawn.size(), 1u) << driver.Log();
        EXPECT_EQ(drawn[0].Describe(), "TextRect(10,20,60,37,11,21,0,'42')");
        EXPECT_EQ(drawn[0].paper, c.paper);
        EXPECT_EQ(drawn[0].ink, 0u);
    }

    // Measuring draws nothing: the text's extent, 10 pixels wider.
    driver.calls.clear();
    kl text("Caption");
    vCellState state;
    array.OwnerDraw(1, 1, cell, text, state, true);
    EXPECT_TRUE(driver.Drawn().empty());
    // Seven letters of 6 pixels make 42, plus 10 gives 52. The result is left in the object's own
    // fields, and the height gets no margin.
    EXPECT_EQ(array.measuredW, 7 * 6 + 10);
    EXPECT_EQ(array.measuredH, 14);
}

TEST_F(CellArray, PlacedOnASheetItsCellsShowTheirValuesOnItsPaperAndMakeItsBlock)
{
    LiveDriver live(sheet);
    RecordingDriver& driver = live.driver;
    sheet.fixXCount = 1;
    sheet.fixYCount = 1;
    Put(2, 1, "=1+2");
    Put(1, 2, "2.75");
    // A separate heap copy is placed, not the fixture's member, and the test keeps no owning
    // pointer once it is added.
    auto* placed = static_cast<vCellCrArrayObject*>(array.GetObjectA());
    placed->Name = "arr";
    placed->param.type = KL::DOUBLE;
    sheet.objects.Add(placed);

    int32_t covering = -1;
    EXPECT_EQ(Text(sheet.GetValue(2, 1, &covering)), "3");
    // GetValue reports the index of the covering object in sheet.objects, here the first and only
    // one.
    EXPECT_EQ(covering, 0);
    vRect<int32_t> cell{10, 20, 60, 37};
    // With -2 the sheet looks up the covering object itself, so the text reaches the array's own
    // drawing.
    sheet.DrawCellOwn(2, 1, cell, -2, nullptr, false);
    // Picks out the text calls alone, since drawing through the sheet may record other calls
    // around them.
    const std::vector<DrawCall> text = driver.Named("TextRect");
    ASSERT_EQ(text.size(), 1u) << driver.Log();
    EXPECT_EQ(text[0].text, "3");
    EXPECT_EQ(text[0].paper, 0x00FFFFu);

    TMEM block(-1);
    ASSERT_TRUE(placed->CreateArrayTo(block));
    // Four doubles of 8 bytes; asserted because the memcpy below reads exactly that many.
    ASSERT_EQ(block.size, 32);
    double values[4];
    std::memcpy(values, block.data, sizeof values);
    // Row after row: 1 and the formula's result 3, then 2.75 and 4. A DOUBLE element keeps the
    // fraction that an integer type would cut off.
    EXPECT_EQ(std::vector<double>(values, values + 4), (std::vector<double>{1, 3, 2.75, 4}));
}

} // namespace
