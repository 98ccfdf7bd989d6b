// A sheet in a file package: the stored objects byte for byte, a round trip, a save that changes
// nothing in the sheet, the loads that keep parts of the sheet, damaged stored sheets refused whole,
// failed writes and reads reported, and the file forms.
#include "SheetStorage.h"
#include "SheetText.h"

#include "kelmlib/formula/Cparser.h"
#include "kelmlib/grid/Vcellarray.h"
#include "kelmlib/grid/Vcellkinds.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using sheetstorage::Body;
using sheetstorage::MemoryPackage;
using sheetstorage::ObjectNames;
using sheetstorage::Picture;
using sheettext::SetText;
using sheettext::TextAt;

namespace {

// A button object over one cell.
vCellObject* Button(const char* name, int32_t col, int32_t row)
{
    auto* button = new vCellButtonObject;
    button->Name = name;
    button->rect = {col, row, col, row};
    return button;
}

void Place(vCellEngine& sheet, vCellObject* object)
{
    object->owner = &sheet;
    sheet.PlaceObject(object);
}

// Removes the object of the name from the sheet's list.
void Unplace(vCellEngine& sheet, const char* name)
{
    for (auto* node = sheet.objects.Head; node; node = node->Next)
        if (node->Item && node->Item->Name == AnsiString(name)) {
            sheet.objects.Current = node;
            sheet.objects.DeleteCurrent();
            break;
        }
    sheet.objects.RebuildIndex();
}

std::string Text(const kl& text)
{
    return text.count > 1 ? std::string(text.data) : std::string();
}

void Configure(vCellEngine& sheet, const char* settings)
{
    OBJEQU_HOLDER holder;
    holder.AddBreaked(std::string_view(settings));
    sheet.ConfigureFrom(holder, false);
}

// A sheet with something of everything: settings, sizes, hidden lines, texts, a formula and objects.
void Fill(vCellEngine& sheet)
{
    Configure(sheet, "fixXCount=1;fixYCount=1;rowCount=6;colCount=4;allowVSort=true;needVGrid=false;"
                     "defaultCellH=18;xPos=2;yPos=3");
    sheet.rowHeights.data[2] = 30;
    sheet.colWidths.data[3] = 44;
    sheet.rowHidden.data[4] = true;
    sheet.colHidden.data[1] = true;
    SetText(sheet, 1, 1, "one");
    SetText(sheet, 2, 1, "=2*3");
    SetText(sheet, 3, 4, "hidden row");
    SetText(sheet, 0, 5, "fixed");
    Place(sheet, Button("btnA", 1, 0));
    Place(sheet, Button("btnB", 2, 0));
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

// The stored form of a small sheet: exactly the sheet's objects, with their types, packers and bytes.
TEST(Storage, SmallSheetByteForByte)
{
    vCellEngine sheet;
    sheet.Name = "S";
    Configure(sheet, "rowCount=2;colCount=3");
    sheet.colWidths.data[1] = 0x123;
    sheet.rowHidden.data[1] = true;
    SetText(sheet, 0, 0, "a");
    SetText(sheet, 1, 0, "=1+2");
    SetText(sheet, 2, 1, "z");
    Place(sheet, Button("btnToLeft", 0, 0));
    Place(sheet, Button("btnToRight", 1, 0));
    MemoryPackage m;
    ASSERT_TRUE(sheet.SaveTo(m.pack, true));

    struct Stored {
        const char* name;
        int16_t type;
        const char* packer;
        std::string hex;
    };
    const std::string settings =
        "fixXCount=0;fixYCount=0;firstCellX=0;firstCellY=0;leftNumerate=false;topNumerate=false;"
        "needHGrid=true;needVGrid=true;allowVertMoving=false;allowHorzMoving=false;allowFixedSelect=true;"
        "allowFixedLProect=true;allowFixedTProect=true;allowFixedCLProect=true;allowFixedCTProect=true;"
        "allowColSizing=true;allowRowSizing=true;allowVSort=false;allowParser=true;allowSelect=true;"
        "autoResizeLastColumn=false;allowMultiSelect=true;allowMoveSelectionWithMouseDown=true;"
        "notifyClpPasteCell=true;allowTabGoing=true;allowEdit=true;allowF2Edit=true;allowKeybClipboard=true;"
        "lineSelect=false;rowCount=2;colCount=3;defaultCellH=16;defaultCellW=20;xPos=1;yPos=1;";
    const Stored expected[] = {
        {"S.rowH.szf", KL::INT32, "", "02000000"},
        {"S.rowH.cnt", KL::INT32, "", "02000000"},
        {"S.rowH", KL::STRING, "", "10001000"},
        {"S.rowH.cv", KL::STRING, "", "1000"},
        {"S.colW.szf", KL::INT32, "", "02000000"},
        {"S.colW.cnt", KL::INT32, "", "03000000"},
        {"S.colW", KL::STRING, "", "140023011400"},
        {"S.colW.cv", KL::STRING, "", "1400"},
        {"S.rIsHd.szf", KL::INT32, "", "01000000"},
        {"S.rIsHd.cnt", KL::INT32, "", "02000000"},
        {"S.rIsHd", KL::STRING, "", "0001"},
        {"S.rIsHd.cv", KL::STRING, "", "00"},
        {"S.cIsHd.szf", KL::INT32, "", "01000000"},
        {"S.cIsHd.cnt", KL::INT32, "", "03000000"},
        {"S.cIsHd", KL::STRING, "", "000000"},
        {"S.cIsHd.cv", KL::STRING, "", "00"},
        {"S.setData", KL::STRING, "zlib_best", Hex(settings + '\0')},
        {"S.clipData", KL::STRING, "zlib_best", Hex(std::string("a\t=1+2\t\r\n\t\tz\r\n") + '\0')},
        {"S.ObjLst", KL::STRING, "", Hex("btnToLeft;btnToRight")},
    };
    std::set<std::string> sheetNames;
    for (const Stored& e : expected) {
        SCOPED_TRACE(e.name);
        sheetNames.insert(e.name);
        const ONEOBJECTDESCRIPTOR* record = m.pack.GetObjectRecByName(e.name);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->type, e.type);
        EXPECT_STREQ(record->packer, e.packer);
        EXPECT_EQ(Hex(Body(m.pack, e.name)), e.hex);
    }
    EXPECT_EQ(Body(m.pack, "S.ObjLst").size(), 20u);
    // Everything else belongs to the two objects, each with its registered type.
    for (const std::string& name : ObjectNames(m.pack))
        if (!sheetNames.count(name)) {
            EXPECT_TRUE(name.rfind("S.btnToLeft.", 0) == 0 || name.rfind("S.btnToRight.", 0) == 0) << name;
        }
    EXPECT_EQ(Body(m.pack, "S.btnToRight.type"), "vCellButtonObject");
}

// A sheet saved and loaded into a new sheet of the same name shows the same, and the other way.
TEST(Storage, RoundTripIntoANewSheet)
{
    for (const bool withObjects : {false, true}) {
        SCOPED_TRACE(withObjects);
        vCellEngine sheet;
        sheet.Name = "T";
        Fill(sheet);
        if (!withObjects)
            sheet.objects.Clear();
        MemoryPackage m;
        ASSERT_TRUE(sheet.SaveTo(m.pack, true));
        vCellEngine loaded;
        loaded.Name = "T";
        ASSERT_TRUE(loaded.LoadFrom(m.pack, true));
        EXPECT_EQ(Picture(loaded), Picture(sheet));
        // The formula is stored as written and still computes.
        EXPECT_EQ(TextAt(loaded, 2, 1), "=2*3");
        EXPECT_EQ(Text(loaded.GetValue(2, 1, nullptr)), "6");
        if (!withObjects) {
            EXPECT_EQ(Body(m.pack, "T.ObjLst"), "");
        }
    }
}

// Saving changes nothing in the sheet: the order made by a sort over row tables, the selection, the
// own clipboard, the parser and its variables, the numerators' start and every setting stay; the
// stored sheet shows the order shown.
TEST(Storage, SavingChangesNothingInTheSheet)
{
    vCellEngine sheet;
    sheet.Name = "U";
    Configure(sheet, "allowHorzMoving=true;fixYCount=1;rowCount=4");
    SetText(sheet, 1, 1, "c");
    SetText(sheet, 1, 2, "a");
    SetText(sheet, 1, 3, "b");
    SetText(sheet, 2, 2, "=5+5");
    sheet.rowHeights.ItemAt(2) = 25;
    sheet.VSort(1, vsoAscending);
    ASSERT_EQ(TextAt(sheet, 1, 1), "a");
    EXPECT_EQ(Text(sheet.GetValue(2, 1, nullptr)), "10");
    MATHENGINE* parser = sheet.parser;
    sheet.selections.SetSize(0);
    sheet.selections.Add(vRect<int32_t>{1, 1, 2, 3});
    sheet.RememberMultiSelectionText(false, kl(), 0, false);
    const std::string clipboard = Text(sheet.RememberMultiSelectionText(false, kl(), 0, false));
    const std::vector<unsigned> order(sheet.rowHeights.CurrentTable()->data,
                                      sheet.rowHeights.CurrentTable()->data +
                                          sheet.rowHeights.CurrentTable()->count);
    const std::string before = Picture(sheet);

    MemoryPackage m;
    ASSERT_TRUE(sheet.SaveTo(m.pack, true));

    EXPECT_EQ(Picture(sheet), before);
    EXPECT_EQ(sheet.parser, parser);
    VARCONTAINER value;
    EXPECT_GE(sheet.parser->GetNumValueByName("x2y1", value), 0);
    ASSERT_EQ(sheet.selections.count, 1);
    EXPECT_EQ(sheet.selections.data[0], (vRect<int32_t>{1, 1, 2, 3}));
    ASSERT_EQ(sheet.ownClipboard.count, 1);
    EXPECT_EQ(sheet.ownClipboard.data[0].row, 1);
    ASSERT_NE(sheet.rowHeights.CurrentTable(), nullptr);
    EXPECT_EQ(
        std::vector<unsigned>(sheet.rowHeights.CurrentTable()->data,
                              sheet.rowHeights.CurrentTable()->data + sheet.rowHeights.CurrentTable()->count),
        order);
    EXPECT_EQ(clipboard, "a\t10\r\nb\t\r\nc\t\r\n");
    mFile& copied = *sheet.ownClipboard.data[0].text;
    std::string held(size_t(copied.GetSize()), '\0');
    copied.Rewind();
    held.resize(copied.Read(held.data(), 1, unsigned(held.size())));
    EXPECT_EQ(held, clipboard);

    vCellEngine loaded;
    loaded.Name = "U";
    ASSERT_TRUE(loaded.LoadFrom(m.pack, true));
    EXPECT_EQ(Picture(loaded), before);
}

// Loads that keep parts of the sheet, and what a stored sheet brings to a sheet that has objects.
TEST(Storage, LoadsKeepWhatThePackageLacks)
{
    struct Case {
        const char* what;
        std::function<void(FPACK&)> change;       // applied to the stored sheet
        bool withCells;                           // of the load
        std::function<void(vCellEngine&)> expect; // on the loaded sheet (filled like the stored one first
                                                  // differs only where said)
    };
    const Case cases[] = {
        {"no settings keep every setting", [](FPACK& p) { p.DeleteObject("V.setData"); }, true,
         [](vCellEngine& s) {
             EXPECT_EQ(s.rowCount, 3);
             EXPECT_FALSE(s.needHGrid);
         }},
        {"another element size leaves the row heights",
         [](FPACK& p) {
             const uint8_t four[4] = {4, 0, 0, 0};
             p.UpdateObject("V.rowH.szf", four, 4, KL::INT32, "");
         },
         true, [](vCellEngine& s) { EXPECT_EQ(s.rowHeights.data[0], 7); }},
        {"twelve stored rows into ten",
         [](FPACK& p) {
             std::string table;
             for (int r = 0; r < 12; ++r)
                 table += "r" + std::to_string(r) + "\r\n";
             p.UpdateObject("V.clipData", table.c_str(), int32_t(table.size() + 1), KL::STRING, "zlib_best");
             const std::string settings = "rowCount=10;colCount=2;";
             p.UpdateObject("V.setData", settings.c_str(), int32_t(settings.size() + 1), KL::STRING,
                            "zlib_best");
         },
         true,
         [](vCellEngine& s) {
             EXPECT_EQ(s.rowCount, 10);
             EXPECT_EQ(TextAt(s, 0, 9), "r9");
             EXPECT_EQ(s.rowHeights.count, 10);
         }},
        {"a load without cells keeps the texts", [](FPACK&) {}, false,
         [](vCellEngine& s) { EXPECT_EQ(TextAt(s, 0, 0), "mine"); }},
        {"an object whose type is missing is skipped", [](FPACK& p) { p.DeleteObject("V.stored.type"); },
         true,
         [](vCellEngine& s) {
             ASSERT_EQ(s.objects.Index.count, 2);
             EXPECT_EQ(std::string(s.objects.Index.data[1]->Name.c_str()), "extra");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vCellEngine stored;
        stored.Name = "V";
        Configure(stored, "rowCount=5;colCount=2;needHGrid=true");
        SetText(stored, 0, 0, "theirs");
        Place(stored, Button("stored", 1, 2));
        MemoryPackage m;
        ASSERT_TRUE(stored.SaveTo(m.pack, true));
        c.change(m.pack);

        vCellEngine sheet;
        sheet.Name = "V";
        Configure(sheet, "rowCount=3;colCount=2;needHGrid=false;defaultCellH=7");
        for (int32_t r = 0; r < 3; ++r)
            sheet.rowHeights.data[r] = 7;
        SetText(sheet, 0, 0, "mine");
        Place(sheet, Button("stored", 0, 0));
        Place(sheet, Button("extra", 0, 1));
        ASSERT_TRUE(sheet.LoadFrom(m.pack, c.withCells));
        c.expect(sheet);
    }
}

// An object of the sheet named like a stored one is replaced by it; an extra one survives; objects
// named in the list but stored no more are skipped, and rectangles come back inside the grid.
TEST(Storage, StoredObjectsReplaceTheirNamesakes)
{
    vCellEngine stored;
    stored.Name = "W";
    Place(stored, Button("same", 3, 4));
    vCellObject* wide = Button("wide", 2, 2);
    wide->rect = {2, 2, 500, 900};
    Place(stored, wide);
    MemoryPackage m;
    ASSERT_TRUE(stored.SaveTo(m.pack, false));
    EXPECT_EQ(Body(m.pack, "W.clipData"), "<missing>");
    // A save without cells leaves an older table as it was.
    SetText(stored, 0, 0, "old");
    ASSERT_TRUE(stored.SaveTo(m.pack, true));
    SetText(stored, 0, 0, "new");
    ASSERT_TRUE(stored.SaveTo(m.pack, false));
    EXPECT_EQ(Body(m.pack, "W.clipData").substr(0, 4), "old\t");
    SetText(stored, 0, 0, "");
    ASSERT_TRUE(stored.SaveTo(m.pack, true));

    vCellEngine sheet;
    sheet.Name = "W";
    Place(sheet, Button("same", 0, 0));
    Place(sheet, Button("extra", 1, 1));
    ASSERT_TRUE(sheet.LoadFrom(m.pack, true));
    const std::string picture = Picture(sheet);
    EXPECT_NE(picture.find("object extra vCellButtonObject 1,1-1,1\nobject same vCellButtonObject 3,4-3,4\n"
                           "object wide vCellButtonObject 2,2-9,9"),
              std::string::npos)
        << picture;

    // Removed from the sheet after a save: gone from the list, its own objects stay unread.
    Unplace(stored, "same");
    ASSERT_TRUE(stored.SaveTo(m.pack, false));
    EXPECT_EQ(Body(m.pack, "W.ObjLst"), "wide");
    EXPECT_EQ(Body(m.pack, "W.same.type"), "vCellButtonObject");
}

// The sheet saved into a fresh package and loaded into a sheet of its name shows what it showed, and
// the loaded sheet saves again.
void ExpectRoundTrip(vCellEngine& sheet, bool withCells)
{
    MemoryPackage m;
    ASSERT_TRUE(sheet.SaveTo(m.pack, withCells));
    vCellEngine back;
    back.Name = sheet.Name;
    ASSERT_TRUE(back.LoadFrom(m.pack, withCells));
    EXPECT_EQ(Picture(back), Picture(sheet));
    EXPECT_TRUE(back.SaveTo(m.pack, withCells));
}

// An object's name comes back exactly after a save and a load, or the object is refused when it is
// placed, with a reason: the object list is joined at ';' and the keys at '.', and every key
// "<sheet>.<object>.<key>" (keys up to 8 characters) must fit in 63.
TEST(Storage, ObjectNamesRoundTripOrAreRefusedWhenMade)
{
    struct Case {
        std::string sheet;
        std::string object;
        bool placed;
    };
    const std::vector<Case> cases = {
        {"a", "b.x", false},
        {"a.b", "x", true},
        {"S", "one;two", false},
        {"S", ";", false},
        {"S", "", false},
        {"S", std::string("a\0b", 3), false},
        {"S", std::string(53, 'o'), true},
        {"S", std::string(54, 'o'), false},
        {std::string(41, 's'), std::string(13, 'o'), true},
        {std::string(41, 's'), std::string(14, 'o'), false},
        {"S", "\"' =,{}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet + " / " + c.object);
        vCellEngine sheet;
        sheet.Name = AnsiString(c.sheet);
        Place(sheet, Button("first", 0, 0));
        vCellObject* made = Button("", 2, 1);
        made->Name = AnsiString(c.object);
        made->owner = &sheet;
        EXPECT_EQ(sheet.PlaceObject(made), c.placed);
        EXPECT_EQ(sheet.objects.Index.count, c.placed ? 2 : 1);
        EXPECT_EQ(std::string(sheet.objectRefusal.c_str()).empty(), c.placed);
        ExpectRoundTrip(sheet, true);
    }

    // The dotted pair in one package: each sheet finds its own object where it put it.
    MemoryPackage m;
    vCellEngine a, ab;
    a.Name = "a";
    ab.Name = "a.b";
    a.CreateButtonCell(1, 1, kl("b"), kl(), cbkSort, AnsiString());
    ab.CreateButtonCell(3, 2, kl("x"), kl(), cbkSort, AnsiString());
    ASSERT_TRUE(a.SaveTo(m.pack, false));
    ASSERT_TRUE(ab.SaveTo(m.pack, false));
    vCellEngine aBack, abBack;
    aBack.Name = "a";
    abBack.Name = "a.b";
    ASSERT_TRUE(aBack.LoadFrom(m.pack, false));
    ASSERT_TRUE(abBack.LoadFrom(m.pack, false));
    EXPECT_EQ(Picture(aBack), Picture(a));
    EXPECT_EQ(Picture(abBack), Picture(ab));

    // A sheet stored with an object whose name holds '.' (as sheets were stored before such names
    // were refused) loads with it, and saves again.
    vCellEngine stored;
    stored.Name = "S";
    vCellObject* dotted = Button("b.x", 1, 2);
    dotted->owner = &stored;
    stored.objects.Add(dotted);
    stored.objects.RebuildIndex();
    ExpectRoundTrip(stored, false);
    // Placed again, it is already the sheet's: it stays (no name check may free what the list holds).
    EXPECT_TRUE(stored.PlaceObject(dotted));
    ASSERT_EQ(stored.objects.Index.count, 1);
    EXPECT_EQ(stored.objects.Index.data[0], dotted);
    ExpectRoundTrip(stored, false);
}

namespace {

// What a package holds for the sheet's object list and under "<sheet>.<object>.": each name with its
// type, packer and body.
std::map<std::string, std::string> ObjectEntries(FPACK& pack, const std::string& sheet,
                                                 const std::string& object)
{
    std::map<std::string, std::string> entries;
    const std::string stem = sheet + "." + object + ".";
    for (const std::string& name : ObjectNames(pack))
        if (name == sheet + ".ObjLst" || name.rfind(stem, 0) == 0) {
            const ONEOBJECTDESCRIPTOR* record = pack.GetObjectRecByName(name.c_str());
            entries[name] = std::to_string(record->type) + " " + record->packer + " " + Hex(Body(pack, name));
        }
    return entries;
}

} // namespace

// An older writer held an object's name only to the keys its own kind writes: "<sheet>.<object>"
// and the longest key make 63 characters at most (an image drawer, a sheet selector and a plain
// object write at most 7, a button 8). Such an object loads and saves back to the same bytes, into
// its own package and into a new one; one whose keys could not all be stored names no object.
TEST(Storage, OlderObjectsAtTheirKindsLimitLoadAndSaveBack)
{
    struct Case {
        std::string sheet;
        size_t objectLength;
        std::function<vCellObject*()> make;
        bool loads;
    };
    const std::string twenty(20, 's');
    auto drawer = [] { return new vCellImgDrawerObject; };
    auto selector = [] { return new vCellSheetSelectObject; };
    const std::vector<Case> cases = {
        {"s", 54, drawer, true},
        {twenty, 35, drawer, true},
        {"s", 54, selector, true},
        {twenty, 35, selector, true},
        {"s", 54, [] { return new vCellObject; }, true},
        {"s", 53, [] { return new vCellButtonObject; }, true},
        {"s", 55, drawer, false},
        {twenty, 36, selector, false},
        {"s", 54, [] { return new vCellButtonObject; }, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<vCellObject> older(c.make());
        const std::string object(c.objectLength, 'o');
        SCOPED_TRACE(c.sheet + " / " + std::to_string(c.objectLength) + " / " + older->typeName.data);
        // The package as the older writer left it: the object's own entries and the list naming it.
        MemoryPackage m;
        older->Name = AnsiString(object);
        AnsiString prefix(c.sheet);
        EXPECT_EQ(older->SaveTo(m.pack, prefix, true), c.loads);
        ASSERT_TRUE(WriteTextObject(m.pack, AnsiString(c.sheet + ".ObjLst"), AnsiString(object)));
        const auto stored = ObjectEntries(m.pack, c.sheet, object);

        vCellEngine sheet;
        sheet.Name = AnsiString(c.sheet);
        ASSERT_TRUE(sheet.LoadFrom(m.pack, true));
        EXPECT_EQ(sheet.objects.Index.count, c.loads ? 1 : 0);
        if (!c.loads || sheet.objects.Index.count != 1)
            continue;
        EXPECT_EQ(sheet.objects.Index.data[0]->Name, AnsiString(object));
        EXPECT_STREQ(sheet.objects.Index.data[0]->typeName.data, older->typeName.data);
        ASSERT_TRUE(sheet.SaveTo(m.pack, true));
        EXPECT_EQ(ObjectEntries(m.pack, c.sheet, object), stored);
        MemoryPackage fresh;
        ASSERT_TRUE(sheet.SaveTo(fresh.pack, true));
        EXPECT_EQ(ObjectEntries(fresh.pack, c.sheet, object), stored);
    }
}

// Numbering on a sheet whose numerator cannot be stored ("<sheet>.LeftNumerator.frmGBgn" longer than
// 63 characters: a stored name of 42 to 53; "TopNumerator" fits one more) is refused: the flag stays
// off, the call says so with a reason, and the stored settings do not claim it.
TEST(Storage, RefusedNumberingLeavesItsFlagOff)
{
    struct Case {
        size_t nameLength;
        bool vertical;
        bool numbered;
    };
    const Case cases[] = {
        {41, true, true}, {42, true, false}, {53, true, false}, {42, false, true}, {43, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nameLength) + (c.vertical ? " left" : " top"));
        vCellEngine sheet;
        sheet.Name = AnsiString(std::string(c.nameLength, 'n'));
        const bool answer = c.vertical ? sheet.SetLeftNumerate(true, 1) : sheet.SetTopNumerate(true, 1);
        EXPECT_EQ(answer, c.numbered);
        EXPECT_EQ(c.vertical ? sheet.leftNumerate : sheet.topNumerate, c.numbered);
        EXPECT_EQ(sheet.objects.Index.count, c.numbered ? 1 : 0);
        EXPECT_EQ(std::string(sheet.objectRefusal.c_str()).empty(), c.numbered);
        MemoryPackage m;
        ASSERT_TRUE(sheet.SaveTo(m.pack, false));
        const std::string flag =
            std::string(c.vertical ? "leftNumerate=" : "topNumerate=") + (c.numbered ? "true;" : "false;");
        EXPECT_NE(Body(m.pack, std::string(sheet.Name.c_str()) + ".setData").find(flag), std::string::npos);
        // Turned off again, it is off.
        EXPECT_TRUE(c.vertical ? sheet.SetLeftNumerate(false, 1) : sheet.SetTopNumerate(false, 1));
        EXPECT_EQ(sheet.objects.Index.count, 0);
    }
}

namespace {

void PutNumber(FPACK& pack, const char* name, int32_t value)
{
    uint8_t bytes[4];
    for (int k = 0; k < 4; ++k)
        bytes[k] = uint8_t(uint32_t(value) >> (8 * k));
    pack.UpdateObject(name, bytes, 4, KL::INT32, "");
}

ONEOBJECTDESCRIPTOR* Record(FPACK& pack, const char* name)
{
    return pack.GetObjectRecByNum(pack.GetNumObjectByName(name));
}

} // namespace

// A damaged stored sheet is refused whole: the load answers false and the sheet keeps what it had.
TEST(Storage, DamagedStoredSheetIsRefusedWhole)
{
    struct Case {
        const char* what;
        std::function<void(MemoryPackage&)> damage;
    };
    const Case cases[] = {
        {"negative count", [](MemoryPackage& m) { PutNumber(m.pack, "D.rowH.cnt", -1); }},
        {"count over the cap", [](MemoryPackage& m) { PutNumber(m.pack, "D.colW.cnt", 200000); }},
        {"huge count", [](MemoryPackage& m) { PutNumber(m.pack, "D.rIsHd.cnt", 0x7FFFFFFF); }},
        {"a body that does not unpack",
         [](MemoryPackage& m) { std::strcpy(Record(m.pack, "D.rowH")->packer, "zlib"); }},
        {"settings that do not unpack",
         [](MemoryPackage& m) {
             ONEOBJECTDESCRIPTOR* r = Record(m.pack, "D.setData");
             r->size += 5;
         }},
        {"an object that refuses its definition",
         [](MemoryPackage& m) {
             const char definition[] = "type=NOSUCHTYPE;size=2";
             m.pack.UpdateObject("D.arr.aParams", definition, sizeof definition, KL::STRING, "zlib_best");
         }},
        {"reads that fail", [](MemoryPackage& m) { m.file.failReads = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vCellEngine stored;
        stored.Name = "D";
        Fill(stored);
        auto* array = new vCellCrArrayObject;
        array->Name = "arr";
        array->rect = {1, 1, 2, 2};
        Place(stored, array);
        MemoryPackage m;
        ASSERT_TRUE(stored.SaveTo(m.pack, true));
        c.damage(m);

        vCellEngine sheet;
        sheet.Name = "D";
        Configure(sheet, "rowCount=4;colCount=3;allowHorzMoving=true");
        SetText(sheet, 1, 1, "kept");
        Place(sheet, Button("own", 0, 0));
        const std::string before = Picture(sheet);
        EXPECT_FALSE(sheet.LoadFrom(m.pack, true));
        EXPECT_EQ(Picture(sheet), before);
    }
}

// A write the package refuses or cannot make gives false; the other objects are still written.
TEST(Storage, FailedWritesGiveFalse)
{
    struct Case {
        const char* what;
        std::string name;
        bool withObject;
        std::function<void(MemoryPackage&, vCellEngine&)> before; // after a first save
    };
    const std::string name54(54, 'n'), name47(47, 'm');
    const Case cases[] = {
        {"a read-only object", "R", false,
         [](MemoryPackage& m, vCellEngine&) { Record(m.pack, "R.setData")->readOnly = 1; }},
        {"a sheet name that makes a 64-character name", name54, false, nullptr},
        {"the same inside a cell object placed before the sheet was named", name47, true, nullptr},
        {"writes that fail", "F", true, [](MemoryPackage& m, vCellEngine&) { m.file.failWrites = true; }},
        {"a closed package", "C", false, [](MemoryPackage& m, vCellEngine&) { m.pack.Free(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vCellEngine sheet;
        if (c.withObject)
            Place(sheet, Button("btnToLeft", 0, 0));
        sheet.Name = c.name.c_str();
        MemoryPackage m;
        if (c.before) {
            ASSERT_TRUE(sheet.SaveTo(m.pack, true));
            c.before(m, sheet);
        }
        SetText(sheet, 2, 2, "later");
        const std::string before = Picture(sheet);
        EXPECT_FALSE(sheet.SaveTo(m.pack, true));
        EXPECT_EQ(Picture(sheet), before);
        if (std::string(c.what) == "a read-only object") {
            EXPECT_NE(Body(m.pack, "R.clipData").find("later"), std::string::npos);
        }
    }
}

// The file forms: a round trip through a file; a load creates no file and writes into none; a file
// that is not a package is never written.
TEST(Storage, FileForms)
{
    TempFolder folder;
    vCellEngine sheet;
    sheet.Name = "Disk";
    Fill(sheet);
    const AnsiString file = folder.Name("sheet.pak");
    ASSERT_TRUE(sheet.SaveTo(file, true));
    vCellEngine loaded;
    loaded.Name = "Disk";
    ASSERT_TRUE(loaded.LoadFrom(file));
    EXPECT_EQ(Picture(loaded), Picture(sheet));

    const auto read = [](const AnsiString& name) {
        std::ifstream in(name.c_str(), std::ios::binary);
        return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("<none>");
    };
    const AnsiString missing = folder.Name("missing.pak");
    const std::string before = Picture(loaded);
    EXPECT_FALSE(loaded.LoadFrom(missing));
    EXPECT_EQ(read(missing), "<none>");
    const AnsiString empty = folder.Name("empty.pak");
    std::ofstream(empty.c_str(), std::ios::binary).close();
    EXPECT_FALSE(loaded.LoadFrom(empty));
    EXPECT_EQ(read(empty), "");
    EXPECT_EQ(Picture(loaded), before);

    const AnsiString other = folder.Name("other.bin");
    std::string bytes;
    for (int i = 0; i < 400; ++i)
        bytes += char(i * 7 + 3);
    std::ofstream(other.c_str(), std::ios::binary) << bytes;
    EXPECT_FALSE(sheet.SaveTo(other, true));
    EXPECT_FALSE(loaded.LoadFrom(other));
    EXPECT_EQ(read(other), bytes);
}

// The file forms open a package of at most 10,000 objects. A sheet whose objects would take more
// (each button takes 11) is refused before the file changes, and the file still loads what it held;
// one that fits is saved and comes back with every object.
TEST(Storage, FileFormsRefuseASaveTheyCouldNotLoadBack)
{
    TempFolder folder;
    const AnsiString file = folder.Name("sheet.pak");
    const auto read = [](const AnsiString& name) {
        std::ifstream in(name.c_str(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const auto withButtons = [](int count) {
        auto sheet = std::make_unique<vCellEngine>();
        sheet->Name = "Disk";
        SetText(*sheet, 1, 1, ("buttons " + std::to_string(count)).c_str());
        for (int i = 0; i < count; ++i)
            Place(*sheet, Button(("b" + std::to_string(i)).c_str(), 0, 0));
        return sheet;
    };

    const auto fits = withButtons(880);
    ASSERT_TRUE(fits->SaveTo(file, true));
    vCellEngine loaded;
    loaded.Name = "Disk";
    ASSERT_TRUE(loaded.LoadFrom(file));
    EXPECT_EQ(loaded.objects.Index.count, 880);
    EXPECT_EQ(TextAt(loaded, 1, 1), "buttons 880");
    // Saved again over itself, it still fits.
    ASSERT_TRUE(fits->SaveTo(file, true));

    const std::string before = read(file);
    const auto tooMany = withButtons(920);
    EXPECT_FALSE(tooMany->SaveTo(file, true));
    EXPECT_EQ(read(file), before);
    vCellEngine again;
    again.Name = "Disk";
    ASSERT_TRUE(again.LoadFrom(file));
    EXPECT_EQ(again.objects.Index.count, 880);
    EXPECT_EQ(TextAt(again, 1, 1), "buttons 880");

    // Refused where there was no file: none is left behind.
    const AnsiString fresh = folder.Name("fresh.pak");
    EXPECT_FALSE(tooMany->SaveTo(fresh, true));
    EXPECT_FALSE(std::ifstream(fresh.c_str()).good());
}

// The objects' texts and names are stored as they are: one holding "__Fill=" comes back unchanged
// after a second save has written over the stored objects.
TEST(Storage, ObjectTextsAreStoredAsTheyAre)
{
    vCellEngine stored;
    stored.Name = "T";
    auto* button = static_cast<vCellButtonObject*>(Button("b__Fill=1", 1, 1));
    button->hintText = kl("hint __Fill=7");
    button->expression = kl("__Fill=0x41");
    button->imgName = "img__Fill=3";
    Place(stored, button);
    auto* array = new vCellCrArrayObject;
    array->Name = "arr";
    array->rect = {2, 2, 3, 3};
    array->path = "C:\\data\\__Fill=9";
    Place(stored, array);
    MemoryPackage m;
    ASSERT_TRUE(stored.SaveTo(m.pack, false));
    ASSERT_TRUE(stored.SaveTo(m.pack, false));

    vCellEngine sheet;
    sheet.Name = "T";
    ASSERT_TRUE(sheet.LoadFrom(m.pack, false));
    EXPECT_EQ(Picture(sheet), Picture(stored));
    ASSERT_EQ(sheet.objects.Index.count, 2);
    auto* loadedButton = dynamic_cast<vCellButtonObject*>(sheet.objects.Index.data[0]);
    auto* loadedArray = dynamic_cast<vCellCrArrayObject*>(sheet.objects.Index.data[1]);
    ASSERT_TRUE(loadedButton && loadedArray);
    EXPECT_EQ(std::string(loadedButton->Name.c_str()), "b__Fill=1");
    EXPECT_EQ(Text(loadedButton->hintText), "hint __Fill=7");
    EXPECT_EQ(Text(loadedButton->expression), "__Fill=0x41");
    EXPECT_EQ(std::string(loadedButton->imgName.c_str()), "img__Fill=3");
    EXPECT_EQ(std::string(loadedArray->path.c_str()), "C:\\data\\__Fill=9");
}
