// A workbook in a file package and the copy of a sheet: a round trip keeps every sheet as it was; a
// copy equals its source and leaves the source as it was; a load that fails keeps the workbook's
// sheets; a save that fails says so.
#include "SheetStorage.h"
#include "SheetText.h"

#include "kelmlib/formula/Cparser.h"
#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vcellarray.h"
#include "kelmlib/grid/Vcellkinds.h"

#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sheetstorage::Body;
using sheetstorage::MemoryPackage;
using sheetstorage::Picture;
using sheettext::SetText;
using sheettext::TextAt;

namespace {

std::vector<std::string> Names(vBookEngine& book)
{
    std::vector<std::string> names;
    for (auto* node = book.sheets.Head; node; node = node->Next)
        names.push_back(node->Item->Name.c_str());
    return names;
}

std::vector<std::string> Pictures(vBookEngine& book)
{
    std::vector<std::string> pictures;
    for (auto* node = book.sheets.Head; node; node = node->Next)
        pictures.push_back(Picture(*node->Item));
    return pictures;
}

void Configure(vCellEngine& sheet, const char* settings)
{
    OBJEQU_HOLDER holder;
    holder.AddBreaked(std::string_view(settings));
    sheet.ConfigureFrom(holder, false);
}

// Sheets "A" (settings, sizes, flags, texts, a formula, an object, rows sorted through their tables)
// and "B" (one text), "A" active.
void Fill(vBookEngine& book)
{
    vCellEngine* a = book.CreateSheet("A", true, false, false, false);
    Configure(*a, "fixXCount=1;fixYCount=1;rowCount=5;colCount=4;allowHorzMoving=true;allowEdit=false");
    a->colWidths.data[2] = 51;
    a->colHidden.data[3] = true;
    SetText(*a, 1, 1, "pear");
    SetText(*a, 1, 2, "apple");
    SetText(*a, 1, 3, "fig");
    SetText(*a, 1, 4, "date");
    SetText(*a, 2, 2, "=3*4");
    a->rowHeights.ItemAt(3) = 27;
    a->VSort(1, vsoAscending);
    auto* button = new vCellButtonObject;
    button->Name = "btn";
    button->rect = {2, 0, 2, 0};
    button->owner = a;
    a->PlaceObject(button);
    vCellEngine* b = book.CreateSheet("B", false, false, false, false);
    SetText(*b, 0, 0, "bee");
}

} // namespace

// Saved and loaded into another workbook, the sheets come back in order with the first active and
// showing what they showed: sizes, flags, settings, texts, formulas and objects.
TEST(BookStorage, RoundTripKeepsEverySheet)
{
    vBookEngine book;
    Fill(book);
    MemoryPackage m;
    ASSERT_TRUE(book.SaveTo(m.pack, true));
    EXPECT_EQ(sheetstorage::Body(m.pack, "sheetsList"), "A;B");

    vBookEngine loaded;
    loaded.CreateSheet("old", true, false, false, false);
    ASSERT_TRUE(loaded.LoadFrom(m.pack, true));
    EXPECT_EQ(Names(loaded), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Pictures(loaded), Pictures(book));
    ASSERT_NE(loaded.activeSheet, nullptr);
    EXPECT_EQ(std::string(loaded.activeSheet->Name.c_str()), "A");
    EXPECT_EQ(TextAt(*loaded.activeSheet, 2, 1), "=3*4");
    kl value = loaded.activeSheet->GetValue(2, 1, nullptr);
    EXPECT_STREQ(value.data, "12");
}

// A copy shows what its source shows; the source keeps its name, settings, order, selection, own
// clipboard and parser with its variables.
TEST(BookStorage, SheetCopyEqualsItsSourceAndLeavesItAsItWas)
{
    vBookEngine book;
    testsupport::RecordingInformer host;
    book.informedObject = &host;
    Fill(book);
    vCellEngine* source = book.FindSheet(kl("A"));
    book.activeName = kl("A");
    book.activeSheet = source;
    EXPECT_STREQ(source->GetValue(2, 1, nullptr).data, "12");
    MATHENGINE* parser = source->parser;
    source->selections.SetSize(0);
    source->selections.Add(vRect<int32_t>{1, 1, 2, 2});
    source->RememberMultiSelectionText(false, kl(), 0, false);
    const int32_t clipboardRow = source->ownClipboard.data[0].row;
    const auto* table = source->rowHeights.CurrentTable();
    ASSERT_NE(table, nullptr);
    const std::vector<unsigned> order(table->data, table->data + table->count);
    const std::string before = Picture(*source);

    vCellEngine* copy = book.CreateSheetCopy("A copy", false, false, true, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(Names(book), (std::vector<std::string>{"A", "A copy", "B"}));
    EXPECT_EQ(Picture(*copy), before);
    EXPECT_EQ(copy->InformedObject, &host);

    EXPECT_EQ(std::string(source->Name.c_str()), "A");
    EXPECT_EQ(Picture(*source), before);
    EXPECT_EQ(source->parser, parser);
    VARCONTAINER variable;
    EXPECT_GE(source->parser->GetNumValueByName("x2y1", variable), 0);
    ASSERT_EQ(source->selections.count, 1);
    EXPECT_EQ(source->selections.data[0], (vRect<int32_t>{1, 1, 2, 2}));
    ASSERT_EQ(source->ownClipboard.count, 1);
    EXPECT_EQ(source->ownClipboard.data[0].row, clipboardRow);
    table = source->rowHeights.CurrentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::vector<unsigned>(table->data, table->data + table->count), order);
}

// A copy that cannot be stored (its name makes object names too long) makes nothing and leaves the
// source with its own name.
TEST(BookStorage, FailedCopyMakesNothing)
{
    vBookEngine book;
    Fill(book);
    vCellEngine* source = book.activeSheet;
    const std::string before = Picture(*source);
    EXPECT_EQ(book.CreateSheetCopy(std::string(60, 'x').c_str(), true, false, true, false), nullptr);
    EXPECT_EQ(Names(book), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(book.activeSheet, source);
    EXPECT_EQ(Picture(*source), before);
}

// A load that fails leaves the workbook's sheets (the same objects) and its active sheet.
TEST(BookStorage, FailedLoadKeepsTheSheets)
{
    struct Case {
        const char* what;
        void (*damage)(FPACK&);
    };
    const Case cases[] = {
        {"a damaged second sheet",
         [](FPACK& p) {
             const uint8_t negative[4] = {0xFF, 0xFF, 0xFF, 0xFF};
             p.UpdateObject("B.colW.cnt", negative, 4, KL::INT32, "");
         }},
        {"more sheets than a workbook takes",
         [](FPACK& p) {
             std::string list;
             for (int i = 0; i < 1001; ++i)
                 list += "s" + std::to_string(i) + ";";
             p.UpdateVarByTextValue("sheetsList", list.c_str(), -1, false, false);
         }},
        {"a list of names whose length runs past its end",
         [](FPACK& p) {
             const char names[] = "1:A9:B";
             p.UpdateObject("sheetsNames", names, sizeof names - 1, KL::STRING, "");
         }},
        {"more cells than a workbook takes: five sheets of the largest size",
         [](FPACK& p) {
             std::string list;
             for (int i = 0; i < 5; ++i) {
                 const std::string name = "big" + std::to_string(i);
                 const char settings[] = "rowCount=20000;colCount=100;";
                 p.UpdateObject((name + ".setData").c_str(), settings, sizeof settings, KL::STRING, "");
                 list += name + ";";
             }
             p.UpdateVarByTextValue("sheetsList", list.c_str(), -1, false, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vBookEngine stored;
        Fill(stored);
        MemoryPackage m;
        ASSERT_TRUE(stored.SaveTo(m.pack, true));
        c.damage(m.pack);

        vBookEngine book;
        vCellEngine* mine = book.CreateSheet("mine", true, false, false, false);
        SetText(*mine, 0, 0, "kept");
        const std::string picture = Picture(*mine);
        EXPECT_FALSE(book.LoadFrom(m.pack, true));
        EXPECT_EQ(Names(book), (std::vector<std::string>{"mine"}));
        EXPECT_EQ(book.activeSheet, mine);
        EXPECT_EQ(Picture(*mine), picture);
    }
}

// A workbook whose package fails its writes, or is not open, says so.
TEST(BookStorage, FailedSaveGivesFalse)
{
    vBookEngine book;
    Fill(book);
    MemoryPackage m;
    ASSERT_TRUE(book.SaveTo(m.pack, true));
    m.file.failWrites = true;
    EXPECT_FALSE(book.SaveTo(m.pack, true));
    m.file.failWrites = false;
    m.pack.Free();
    EXPECT_FALSE(book.SaveTo(m.pack, true));
    EXPECT_FALSE(book.LoadFrom(m.pack, true));
    EXPECT_EQ(Names(book), (std::vector<std::string>{"A", "B"}));
}

// Any sheet name comes back after a save and a load, a ";" or quotation marks in it included; a
// workbook of plain names is stored as it always was, in "sheetsList" alone.
TEST(BookStorage, AnySheetNameComesBack)
{
    const std::vector<std::vector<std::string>> cases = {
        {"a;b", "c"},
        {"\"x", "y\""},
        {"it's", "plain", "'q;'"},
        {"A", "B"},
    };
    for (const std::vector<std::string>& names : cases) {
        SCOPED_TRACE(names.front());
        vBookEngine stored;
        for (const std::string& name : names)
            SetText(*stored.CreateSheet(name.c_str(), false, false, false, false), 0, 0, name.c_str());
        MemoryPackage m;
        ASSERT_TRUE(stored.SaveTo(m.pack, true));
        if (names.front() == "A") {
            EXPECT_EQ(sheetstorage::ObjectNames(m.pack).count("sheetsNames"), 0u);
        }

        vBookEngine book;
        ASSERT_TRUE(book.LoadFrom(m.pack, true));
        EXPECT_EQ(Names(book), names);
        EXPECT_TRUE(Pictures(book) == Pictures(stored));
    }
}

// Every sheet name either comes back with its contents after a save and a load, or is refused when
// the sheet is named (made or copied) with a reason: a zero byte, or a name too long for the object
// names that begin with it (63 characters at most; the sheet's numerators write
// "<sheet>.LeftNumerator.frmGBgn"). The sheet numbers its rows and columns and holds a button.
TEST(BookStorage, SheetNamesRoundTripOrAreRefusedWhenNamed)
{
    struct Case {
        std::string name;
        bool storable;
    };
    const std::vector<Case> cases = {
        {std::string("a\0b", 3), false},
        {std::string(41, 'n'), true},
        {std::string(42, 'n'), false},
        {std::string(53, 'n'), false},
        {std::string(64, 'n'), false},
        {";", true},
        {"\"'", true},
        {"", true},
        {"a;\"b'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("name of " + std::to_string(c.name.size()) + " bytes: " + c.name);
        vBookEngine stored;
        vCellEngine* first = stored.CreateSheet("first", true, false, false, false);
        ASSERT_NE(first, nullptr);
        SetText(*first, 0, 0, "one");
        vCellEngine* sheet = stored.CreateSheet(AnsiString(c.name), false, false, false, false);
        EXPECT_EQ(std::string(stored.nameRefusal.c_str()).empty(), c.storable);
        vCellEngine* copy = stored.CreateSheetCopy(AnsiString(c.name + "."), false, false, false, false);
        EXPECT_EQ(std::string(stored.nameRefusal.c_str()).empty(), c.storable && c.name.size() + 1 <= 41);
        if (!c.storable) {
            EXPECT_EQ(sheet, nullptr);
            EXPECT_EQ(copy, nullptr);
            EXPECT_FALSE(std::string(stored.nameRefusal.c_str()).empty());
            EXPECT_EQ(Names(stored), std::vector<std::string>{"first"});
            continue;
        }
        ASSERT_NE(sheet, nullptr);
        SetText(*sheet, 1, 2, ("cell of " + c.name).c_str());
        sheet->SetLeftNumerate(true, 1);
        sheet->SetTopNumerate(true, 1);
        sheet->CreateButtonCell(1, 1, kl("button12"), kl(), cbkSort, AnsiString());
        EXPECT_EQ(sheet->objects.Index.count, 3);
        const bool copied = c.name.size() + 1 <= 41;
        EXPECT_EQ(copy != nullptr, copied);
        MemoryPackage m;
        ASSERT_TRUE(stored.SaveTo(m.pack, true));

        vBookEngine book;
        ASSERT_TRUE(book.LoadFrom(m.pack, true));
        std::vector<std::string> expected = {"first", c.name};
        if (copied)
            expected.push_back(c.name + ".");
        EXPECT_EQ(Names(book), expected);
        EXPECT_TRUE(Pictures(book) == Pictures(stored));
        vCellEngine* back = book.FindSheet(kl(c.name.c_str()));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(TextAt(*back, 1, 2), "cell of " + c.name);
        EXPECT_EQ(TextAt(*book.FindSheet(kl("first")), 0, 0), "one");
    }
}

// A sheet stored under a name longer than a name given now (as a workbook written before the limit
// was lowered holds) still loads, and saves again.
TEST(BookStorage, SheetsStoredUnderLongerNamesStillLoad)
{
    const std::string old(53, 'o');
    vBookEngine stored;
    vCellEngine* sheet = stored.CreateSheet("o", true, false, false, false);
    ASSERT_NE(sheet, nullptr);
    sheet->Name = AnsiString(old);
    SetText(*sheet, 0, 1, "kept");
    MemoryPackage m;
    ASSERT_TRUE(stored.SaveTo(m.pack, true));

    vBookEngine book;
    ASSERT_TRUE(book.LoadFrom(m.pack, true));
    EXPECT_EQ(Names(book), std::vector<std::string>{old});
    EXPECT_EQ(TextAt(*book.FindSheet(kl(old.c_str())), 0, 1), "kept");
    EXPECT_TRUE(book.SaveTo(m.pack, true));
    // Its numerator no longer fits after that name: refused where it is made, the save still whole.
    vCellEngine* back = book.FindSheet(kl(old.c_str()));
    back->SetLeftNumerate(true, 1);
    EXPECT_EQ(back->objects.Index.count, 0);
    EXPECT_FALSE(std::string(back->objectRefusal.c_str()).empty());
    EXPECT_TRUE(book.SaveTo(m.pack, true));
}

// The sheets of a workbook share one package, where an object's entries are "<sheet>.<object>.<key>".
// An older workbook's sheet "a" holds button "b.x" (such names were given then): no sheet "a.b" may
// then hold an object "x", given or copied, nor a copy to "c" take "b.x" along where sheet "c.b"
// holds "x", or two buttons would write the same entries and trade places after a reload. A refusal
// says why and changes nothing; other names are taken, and every sheet comes back with its own.
TEST(BookStorage, NamesWhoseEntriesAnotherSheetStoresAreRefusedWhenGiven)
{
    MemoryPackage older;
    vCellButtonObject dotted;
    dotted.Name = "b.x";
    dotted.kind = cbkLeft;
    AnsiString prefix("a");
    ASSERT_TRUE(dotted.SaveTo(older.pack, prefix, true));
    ASSERT_TRUE(WriteTextObject(older.pack, "a.ObjLst", "b.x"));
    ASSERT_TRUE(WriteTextObject(older.pack, "sheetsList", "a"));
    vBookEngine book;
    ASSERT_TRUE(book.LoadFrom(older.pack, true));
    ASSERT_EQ(book.FindSheet(kl("a"))->objects.Index.count, 1);

    // A copy of "q", which holds "x", to "a.b".
    vCellEngine* q = book.CreateSheet("q", true, false, false, false);
    q->CreateButtonCell(1, 1, kl("x"), kl(), cbkSort, AnsiString());
    ASSERT_EQ(q->objects.Index.count, 1);
    EXPECT_EQ(book.CreateSheetCopy("a.b", false, false, false, false), nullptr);
    EXPECT_FALSE(book.nameRefusal.IsEmpty());
    EXPECT_EQ(Names(book), (std::vector<std::string>{"a", "q"}));

    // "x" given in a sheet "a.b".
    vCellEngine* ab = book.CreateSheet("a.b", false, false, false, false);
    ASSERT_NE(ab, nullptr);
    ab->CreateButtonCell(2, 2, kl("x"), kl(), cbkSort, AnsiString());
    EXPECT_EQ(ab->objects.Index.count, 0);
    EXPECT_FALSE(ab->objectRefusal.IsEmpty());
    ab->CreateButtonCell(2, 2, kl("y"), kl(), cbkSort, AnsiString());
    EXPECT_EQ(ab->objects.Index.count, 1);
    EXPECT_TRUE(ab->objectRefusal.IsEmpty());

    // A copy of "a", which holds "b.x", to "c" while "c.b" holds "x".
    vCellEngine* cb = book.CreateSheet("c.b", false, false, false, false);
    cb->CreateButtonCell(3, 1, kl("x"), kl(), cbkSort, AnsiString());
    ASSERT_EQ(cb->objects.Index.count, 1);
    book.CreateSheet("a", true, false, false, false);
    EXPECT_EQ(book.CreateSheetCopy("c", false, false, false, false), nullptr);
    EXPECT_FALSE(book.nameRefusal.IsEmpty());
    EXPECT_NE(book.CreateSheetCopy("d", false, false, false, false), nullptr);
    EXPECT_TRUE(book.nameRefusal.IsEmpty());
    EXPECT_EQ(Names(book), (std::vector<std::string>{"a", "q", "a.b", "c.b", "d"}));

    MemoryPackage m;
    ASSERT_TRUE(book.SaveTo(m.pack, true));
    vBookEngine back;
    ASSERT_TRUE(back.LoadFrom(m.pack, true));
    EXPECT_EQ(Pictures(back), Pictures(book));
}

namespace {

// Cells (1, 1) .. (2, 2) of the sheet (made 4 x 4 when smaller) hold first to first + 3, row by row.
void FillNumbers(vCellEngine& sheet, int32_t first)
{
    if (sheet.colCount < 4 || sheet.rowCount < 4)
        sheet.SetGridSize(4, 4);
    for (int32_t k = 0; k < 4; ++k)
        SetText(sheet, 1 + k % 2, 1 + k / 2, std::to_string(first + k).c_str());
}

// The array object of the name in the sheet; null when there is none.
vCellCrArrayObject* ArrayIn(vCellEngine& sheet, const char* name)
{
    for (int32_t i = 0; i < sheet.objects.Index.count; ++i)
        if (sheet.objects.Index.data[i]->Name == AnsiString(name))
            return dynamic_cast<vCellCrArrayObject*>(sheet.objects.Index.data[i]);
    return nullptr;
}

} // namespace

// An array stores its block under its name alone, where the workbook stores its sheet list
// ("sheetsList", and "sheetsNames" when a name holds ';' or a quote): an array of such a name made
// every later save of its workbook fail without a reason (or the save deleted its block). It is
// refused where it is placed, with the reason; a button of those names (whose entries all begin with
// its sheet's name) and arrays of other names are placed, and the workbook saves and loads back.
TEST(BookStorage, ArraysNamedLikeTheWorkbooksOwnEntriesAreRefusedWhenPlaced)
{
    struct Case {
        const char* name;
        bool array;
        bool placed;
    };
    const Case cases[] = {{"sheetsList", true, false}, {"sheetsNames", true, false},
                          {"sheetsList2", true, true}, {"sheetslist", true, true},
                          {"sheetsList", false, true}, {"sheetsNames", false, true}};
    const vRect<int32_t> area{1, 1, 2, 2};
    for (const char* sheetName : {"A", "a;b"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(sheetName) + " / " + c.name + (c.array ? " array" : " button"));
            vBookEngine book;
            vCellEngine* sheet = book.CreateSheet(sheetName, true, false, false, false);
            ASSERT_NE(sheet, nullptr);
            FillNumbers(*sheet, 1);
            if (c.array)
                sheet->CreateCrArrayObject(kl(c.name), kl("type=INT16"), 0xFF, kl(), &area);
            else
                sheet->CreateButtonCell(1, 1, kl(c.name), kl(), cbkSort, AnsiString());
            EXPECT_EQ(sheet->objects.Index.count, c.placed ? 1 : 0);
            EXPECT_EQ(sheet->objectRefusal.IsEmpty(), c.placed) << sheet->objectRefusal.c_str();

            MemoryPackage m;
            ASSERT_TRUE(book.SaveTo(m.pack, true));
            vBookEngine back;
            ASSERT_TRUE(back.LoadFrom(m.pack, true));
            EXPECT_EQ(Pictures(back), Pictures(book));
        }
}

// An older workbook whose sheet holds an array named "sheetsList" or "sheetsNames" (placed before
// such names were refused) still loads with the array. Its save keeps every sheet with its cells and
// objects, the array's definition included, and the workbook's sheet list; the array's block, which
// its cells make again and no load reads, is not written under the list's name. A copy of the sheet
// would take the array along: it is refused, with the reason.
TEST(BookStorage, AnOlderArrayNamedLikeTheWorkbooksOwnEntriesLoadsAndSaves)
{
    for (const char* name : {"sheetsList", "sheetsNames"})
        for (const char* sheetName : {"A", "a;b"}) {
            SCOPED_TRACE(std::string(sheetName) + " / " + name);
            // The package an older save left: the sheet with the array in its object list, and the
            // sheet list.
            MemoryPackage older;
            {
                vCellEngine stored;
                stored.Name = sheetName;
                FillNumbers(stored, 1);
                auto* array = new vCellCrArrayObject;
                array->Name = name;
                array->owner = &stored;
                array->rect = {1, 1, 2, 2};
                array->color = 0x123456;
                stored.objects.Add(array);
                stored.objects.RebuildIndex();
                ASSERT_TRUE(stored.SaveTo(older.pack, true));
                ASSERT_TRUE(
                    WriteTextObject(older.pack, "sheetsList", std::string(sheetName) == "A" ? "A" : ""));
                if (std::string(sheetName) != "A") {
                    ASSERT_TRUE(WriteTextObject(older.pack, "sheetsNames", "3:a;b"));
                }
            }
            vBookEngine book;
            ASSERT_TRUE(book.LoadFrom(older.pack, true));
            vCellEngine* sheet = book.FindSheet(kl(sheetName));
            ASSERT_NE(sheet, nullptr);
            ASSERT_NE(ArrayIn(*sheet, name), nullptr);
            EXPECT_EQ(ArrayIn(*sheet, name)->color, 0x123456);

            EXPECT_EQ(book.CreateSheetCopy("B", false, false, false, false), nullptr);
            EXPECT_FALSE(book.nameRefusal.IsEmpty());
            EXPECT_EQ(Names(book), (std::vector<std::string>{sheetName}));

            SetText(*book.CreateSheet("C", false, false, false, false), 0, 0, "sea");
            MemoryPackage m;
            ASSERT_TRUE(book.SaveTo(m.pack, true));
            vBookEngine back;
            ASSERT_TRUE(back.LoadFrom(m.pack, true));
            EXPECT_EQ(Names(back), (std::vector<std::string>{sheetName, "C"}));
            EXPECT_EQ(Pictures(back), Pictures(book));
            vCellEngine* loaded = back.FindSheet(kl(sheetName));
            ASSERT_NE(loaded, nullptr);
            ASSERT_NE(ArrayIn(*loaded, name), nullptr);
            EXPECT_EQ(ArrayIn(*loaded, name)->color, 0x123456);
            EXPECT_EQ(ArrayIn(*loaded, name)->param.type, KL::UINT16);
        }
}

// A sheet holding an array, copied within its workbook: both sheets hold an array of the name, whose
// blocks go under the one bare name (the one saved last stays there); the workbook saves and loads
// back with both, each with its own cells.
TEST(BookStorage, AWorkbookWithACopyOfASheetHoldingAnArraySaves)
{
    vBookEngine book;
    vCellEngine* a = book.CreateSheet("A", true, false, false, false);
    FillNumbers(*a, 1);
    const vRect<int32_t> area{1, 1, 2, 2};
    a->CreateCrArrayObject(kl("data"), kl("type=INT16"), 0xFF, kl(), &area);
    ASSERT_NE(ArrayIn(*a, "data"), nullptr);
    vCellEngine* b = book.CreateSheetCopy("B", false, false, true, false);
    ASSERT_NE(b, nullptr) << book.nameRefusal.c_str();
    ASSERT_NE(ArrayIn(*b, "data"), nullptr);
    FillNumbers(*b, 5);

    MemoryPackage m;
    ASSERT_TRUE(book.SaveTo(m.pack, true));
    EXPECT_EQ(Body(m.pack, "data"), std::string("\x05\0\x06\0\x07\0\x08\0", 8));
    vBookEngine back;
    ASSERT_TRUE(back.LoadFrom(m.pack, true));
    EXPECT_EQ(Names(back), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Pictures(back), Pictures(book));
}

// A save that stops at any write (a full disk from there on) leaves the package with the workbook
// it held before, readable as it was; a save that answers true leaves the new one.
TEST(BookStorage, FailedSaveKeepsTheLastGoodWorkbook)
{
    vBookEngine first;
    Fill(first);
    vBookEngine second;
    SetText(*second.CreateSheet("B", true, false, false, false), 1, 1, "second");
    SetText(*second.CreateSheet("C", false, false, false, false), 0, 0, "sea");
    const std::vector<std::string> good = Pictures(first), next = Pictures(second);

    bool finished = false;
    for (int64_t budget = 0; !finished && budget < 100000; ++budget) {
        SCOPED_TRACE(budget);
        MemoryPackage m;
        int64_t writesLeft = -1;
        m.file.writesLeft = &writesLeft;
        ASSERT_TRUE(first.SaveTo(m.pack, true));
        writesLeft = budget;
        const bool saved = second.SaveTo(m.pack, true);
        finished = writesLeft > 0;
        writesLeft = -1;
        if (!m.pack.IsOpen()) {
            ASSERT_TRUE(m.pack.Open("sheets", nullptr, 10000, true));
        }

        vBookEngine loaded;
        ASSERT_TRUE(loaded.LoadFrom(m.pack, true));
        ASSERT_TRUE(Pictures(loaded) == (saved ? next : good)) << "saved: " << saved;
    }
    EXPECT_TRUE(finished);
}

// A copy onto a sheet of the same name whose host refuses its cells says so: the refused cells keep
// their texts. Taken, the copy is that sheet.
TEST(BookStorage, CopyOntoASheetWhoseHostRefusesCellsSaysSo)
{
    vBookEngine book;
    testsupport::RecordingInformer host;
    book.informedObject = &host;
    vCellEngine* a = book.CreateSheet("A", true, false, false, false);
    SetText(*a, 0, 0, "new");
    vCellEngine* b = book.CreateSheet("B", false, false, false, false);
    SetText(*b, 0, 0, "old");

    host.answers[VCN_APPLYEDITTEXT] = false;
    EXPECT_EQ(book.CreateSheetCopy("B", false, false, false, false), nullptr);
    EXPECT_EQ(TextAt(*b, 0, 0), "old");
    host.answers.clear();
    EXPECT_EQ(book.CreateSheetCopy("B", false, false, false, false), b);
    EXPECT_EQ(TextAt(*b, 0, 0), "new");
    EXPECT_EQ(Names(book), (std::vector<std::string>{"A", "B"}));
}
