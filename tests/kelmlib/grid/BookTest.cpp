// The workbook: creating, deleting and naming sheets with their notifications, the lent driver and
// the paint bracket, storage of the sheet list in a file package, the sheet lister coupling, named
// rows, the workbook's lock and the identification texts.
#include "kelmlib/grid/Vbook.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/package/Fpacket.h"

#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using testsupport::RecordingDriver;
using testsupport::RecordingGdi;
using testsupport::RecordingInformer;

namespace {

// The word of the default sheet names, in code page 1251.
const std::string word = "\xCB\xE8\xF1\xF2";

std::vector<std::string> Names(vBookEngine& book)
{
    std::vector<std::string> names;
    for (auto* node = book.sheets.Head; node; node = node->Next)
        names.push_back(node->Item->Name.c_str());
    return names;
}

std::string ActiveName(vBookEngine& book)
{
    return book.activeSheet ? book.activeSheet->Name.c_str() : "<none>";
}

std::string Text(const kl& text)
{
    return text.count > 0 ? text.data : "";
}

std::string Cell(vCellEngine& sheet, int32_t col, int32_t row)
{
    const kl* stored = sheet.StoredText(col, row);
    return stored ? Text(*stored) : "<no cell>";
}

// What the host was told, without the window questions of the paint brackets.
std::vector<RecordingInformer::Event> Told(const RecordingInformer& host)
{
    std::vector<RecordingInformer::Event> told;
    for (const auto& e : host.events)
        if (e.code != VCN_GETWINDOW)
            told.push_back(e);
    return told;
}

// A workbook with a recording host and the named sheets, the first of them active; the host's
// record starts empty.
struct HostedBook {
    vBookEngine book;
    RecordingInformer host;

    explicit HostedBook(const std::vector<std::string>& names, const std::string& active = "")
    {
        book.informedObject = &host;
        for (const std::string& name : names)
            book.CreateSheet(name.c_str(), name == active, false, false, false);
        host.events.clear();
    }
    vCellEngine* Sheet(const char* name) { return book.FindSheet(kl(name)); }
};

} // namespace

// The first sheet of a workbook becomes active whatever the caller asks, gets the workbook's driver
// (lent), size, edit options and host, and the host hears 18, 14 and 19 from it.
TEST(Book, FirstSheetIsActiveAndEquipped)
{
    HostedBook b({});
    b.book.SizeChanged(300, 200);
    vCellEngine* sheet = b.book.CreateSheet("A", false, false, false, false);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(b.book.activeSheet, sheet);
    EXPECT_EQ(Text(b.book.activeName), "A");
    EXPECT_EQ(b.host.Codes(), (std::vector<int32_t>{VCN_SHEETCREATED, VCN_CHANGED, VCN_PAGECHANGED}));
    for (const auto& e : Told(b.host))
        EXPECT_EQ(e.sender, sheet) << e.code;
    EXPECT_EQ(sheet->Driver, b.book.driver);
    EXPECT_FALSE(sheet->OwnsDriver);
    EXPECT_EQ(b.book.driver->AttachedEngine, sheet);
    EXPECT_EQ(sheet->editSettings, b.book.editSettings);
    EXPECT_EQ(sheet->InformedObject, &b.host);
    EXPECT_EQ(sheet->book, &b.book);
    EXPECT_EQ(sheet->VisualWidth, 300);
    EXPECT_EQ(sheet->VisualHeight, 200);

    // A new size reaches every sheet.
    vCellEngine* second = b.book.CreateSheet("B", false, false, false, false);
    b.book.SizeChanged(120, 80);
    for (vCellEngine* s : {sheet, second}) {
        EXPECT_EQ(s->VisualWidth, 120);
        EXPECT_EQ(s->VisualHeight, 80);
    }
}

// Where a sheet goes, which sheet is active afterwards, and what the host hears, in order.
TEST(Book, CreateSheetPlacesActivatesAndNotifies)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string active;
        const char* name;
        bool activate, insertAfterActive, replace;
        std::vector<std::string> order;
        std::string activeAfter;
        std::vector<int32_t> codes;
        bool sameObject; // an existing sheet of the name is returned
    };
    const std::vector<int32_t> created = {VCN_SHEETCREATED, VCN_CHANGED};
    const std::vector<int32_t> shown = {VCN_SHEETCREATED, VCN_CHANGED, VCN_PAGECHANGED};
    const Case cases[] = {
        {"after the active one, not activated",
         {"A", "B"},
         "A",
         "C",
         false,
         true,
         false,
         {"A", "C", "B"},
         "A",
         created,
         false},
        {"after the active one, activated",
         {"A", "B"},
         "A",
         "C",
         true,
         true,
         false,
         {"A", "C", "B"},
         "C",
         shown,
         false},
        {"after the active last one",
         {"A", "B"},
         "B",
         "C",
         false,
         true,
         false,
         {"A", "B", "C"},
         "B",
         created,
         false},
        {"at the end", {"A", "B"}, "A", "C", false, false, false, {"A", "B", "C"}, "A", created, false},
        {"existing, kept", {"A", "B"}, "A", "B", false, true, false, {"A", "B"}, "A", created, true},
        {"existing, kept and activated",
         {"A", "B"},
         "A",
         "B",
         true,
         false,
         false,
         {"A", "B"},
         "B",
         shown,
         true},
        {"existing, replaced at the end",
         {"A", "B", "C"},
         "B",
         "A",
         false,
         false,
         true,
         {"B", "C", "A"},
         "B",
         created,
         false},
        {"existing, replaced after the active one",
         {"A", "B", "C"},
         "A",
         "C",
         false,
         true,
         true,
         {"A", "C", "B"},
         "A",
         created,
         false},
        {"the active one replaced",
         {"A", "B"},
         "A",
         "A",
         false,
         false,
         true,
         {"B", "A"},
         "A",
         created,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostedBook b(c.names, c.active);
        ASSERT_EQ(ActiveName(b.book), c.active);
        // A new sheet may take the place in memory of the one it replaces: a mark tells them apart.
        if (vCellEngine* before = b.Sheet(c.name))
            before->autoScrollDelay = 4321;
        vCellEngine* sheet = b.book.CreateSheet(c.name, c.activate, false, c.insertAfterActive, c.replace);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->autoScrollDelay == 4321, c.sameObject);
        EXPECT_EQ(b.Sheet(c.name), sheet);
        EXPECT_EQ(Names(b.book), c.order);
        EXPECT_EQ(ActiveName(b.book), c.activeAfter);
        EXPECT_EQ(Text(b.book.activeName), c.activeAfter);
        EXPECT_EQ(b.book.activeSheet, b.Sheet(c.activeAfter.c_str()));
        EXPECT_EQ(b.host.Codes(), c.codes);
        for (const auto& e : Told(b.host))
            EXPECT_EQ(e.sender, sheet) << e.code;
    }
}

// A workbook without a host creates sheets all the same.
TEST(Book, CreateSheetWithoutHost)
{
    vBookEngine book;
    vCellEngine* a = book.CreateSheet("A", false, false, false, false);
    vCellEngine* b = book.CreateSheet("B", true, false, false, false);
    EXPECT_EQ(Names(book), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(book.activeSheet, b);
    EXPECT_EQ(a->InformedObject, nullptr);
}

// Which sheet goes, which is active afterwards, what the host hears and who sends it.
TEST(Book, DeleteSheetChoosesTheNextAndAsksTheActiveOne)
{
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string active;
        const char* name;
        bool veto;
        std::vector<std::string> order;
        std::string activeAfter;
        std::vector<int32_t> codes;
        int32_t index;
    };
    const Case cases[] = {
        {"the active one by an empty name",
         {"A", "B", "C"},
         "B",
         "",
         false,
         {"A", "C"},
         "A",
         {VCN_SHEETDELETED, VCN_CHANGED, VCN_PAGECHANGED},
         1},
        {"the first and active one",
         {"A", "B", "C"},
         "A",
         "A",
         false,
         {"B", "C"},
         "B",
         {VCN_SHEETDELETED, VCN_CHANGED, VCN_PAGECHANGED},
         0},
        {"the active one; a veto is not asked for",
         {"A", "B", "C"},
         "C",
         "C",
         true,
         {"A", "B"},
         "B",
         {VCN_SHEETDELETED, VCN_CHANGED, VCN_PAGECHANGED},
         2},
        {"another one: its left neighbour is shown",
         {"A", "B", "C"},
         "A",
         "C",
         false,
         {"A", "B"},
         "B",
         {VCN_SHEETDELETED, VCN_CHANGED, VCN_PAGECHANGING, VCN_PAGECHANGED},
         2},
        {"another one, the host refuses to switch",
         {"A", "B", "C"},
         "A",
         "C",
         true,
         {"A", "B"},
         "A",
         {VCN_SHEETDELETED, VCN_CHANGED, VCN_PAGECHANGING},
         2},
        {"the first, not active",
         {"A", "B", "C"},
         "C",
         "A",
         false,
         {"B", "C"},
         "B",
         {VCN_SHEETDELETED, VCN_CHANGED, VCN_PAGECHANGING, VCN_PAGECHANGED},
         0},
        {"a name no sheet has", {"A", "B"}, "A", "X", false, {"A", "B"}, "A", {}, -1},
        {"the last sheet stays", {"A"}, "A", "", false, {"A"}, "A", {}, -1},
        {"the last sheet stays, by its name", {"A"}, "A", "A", false, {"A"}, "A", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostedBook b(c.names, c.active);
        ASSERT_EQ(ActiveName(b.book), c.active);
        if (c.veto)
            b.host.answers[VCN_PAGECHANGING] = false;
        vCellEngine* leaving = b.book.activeSheet;
        b.book.DeleteSheet(kl(c.name));
        EXPECT_EQ(Names(b.book), c.order);
        EXPECT_EQ(ActiveName(b.book), c.activeAfter);
        EXPECT_EQ(Text(b.book.activeName), c.activeAfter);
        ASSERT_EQ(b.host.Codes(), c.codes);
        for (const auto& e : b.host.events) {
            SCOPED_TRACE(e.code);
            if (e.code == VCN_SHEETDELETED || e.code == VCN_CHANGED) {
                EXPECT_EQ(e.sender, static_cast<void*>(&b.book));
            }
            if (e.code == VCN_SHEETDELETED) {
                EXPECT_EQ(e.args[0], c.index);
                EXPECT_EQ(e.args[1], 0);
            }
            if (e.code == VCN_PAGECHANGING) {
                EXPECT_EQ(e.sender, leaving);
            }
            if (e.code == VCN_PAGECHANGED) {
                EXPECT_EQ(e.sender, b.book.activeSheet);
            }
        }
    }
}

// Default names: the word in code page 1251 and the first free number from the count of sheets.
TEST(Book, UniqueSheetNameStartsAtTheCount)
{
    struct Case {
        std::vector<std::string> names;
        std::string expected;
    };
    const Case cases[] = {
        {{}, word + "0"},
        {{word + "0", word + "1"}, word + "2"},
        {{"B"}, word + "1"},
        {{"A", word + "3", word + "4"}, word + "5"},
        {{word + "1", "x"}, word + "2"},
        // Names compare byte for byte: a different case of the word is another name.
        {{"A", "\xEB\xE8\xF1\xF2"
               "2"},
         word + "2"},
    };
    for (const Case& c : cases) {
        HostedBook b(c.names);
        EXPECT_EQ(Text(b.book.GetUniqueSheetName()), c.expected) << c.names.size();
    }
    EXPECT_EQ(word, std::string("\xCB\xE8\xF1\xF2"));
    EXPECT_EQ(word.size(), 4u);
}

// Copying needs an active sheet: without one nothing is made and nothing is sent.
TEST(Book, CreateSheetCopyWithoutActiveSheet)
{
    HostedBook b({});
    EXPECT_EQ(b.book.CreateSheetCopy("C", true, false, true, false), nullptr);
    EXPECT_TRUE(b.book.sheets.Count == 0);
    EXPECT_TRUE(b.host.events.empty());
}

// A copy is a new sheet made like CreateSheet; the source keeps its name.
TEST(Book, CreateSheetCopyAddsASheetLikeCreateSheet)
{
    HostedBook b({"A", "B"}, "A");
    vCellEngine* source = b.book.activeSheet;
    vCellEngine* copy = b.book.CreateSheetCopy("A2", true, false, true, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_EQ(Names(b.book), (std::vector<std::string>{"A", "A2", "B"}));
    EXPECT_EQ(std::string(source->Name.c_str()), "A");
    EXPECT_EQ(b.book.activeSheet, copy);
    EXPECT_EQ(b.host.Codes(), (std::vector<int32_t>{VCN_SHEETCREATED, VCN_CHANGED, VCN_PAGECHANGED}));
}

namespace {

struct MemoryPackage {
    FPACK pack;
    MemoryPackage()
    {
        pack.UseMemoryFile();
        EXPECT_TRUE(pack.Open("book", nullptr, 10000, false));
    }
};

} // namespace

// The sheet list goes into the package as "sheetsList", after the package's old objects went; it
// comes back in order with the first sheet active.
TEST(Book, SheetListThroughAMemoryPackage)
{
    struct Case {
        std::vector<std::string> names;
        std::string active;
        std::string stored;
    };
    const Case cases[] = {
        {{"A", "B"}, "A", "A;B"},
        {{"B", "A", "C"}, "C", "B;A;C"},
        {{word + "0"}, word + "0", word + "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        MemoryPackage m;
        ASSERT_TRUE(m.pack.UpdateVarByTextValue("stale", "old", -1, false, false));
        HostedBook source(c.names, c.active);
        EXPECT_TRUE(source.book.SaveTo(m.pack, true));
        EXPECT_EQ(Text(m.pack.GetStringValue("sheetsList", nullptr, false)), c.stored);
        EXPECT_EQ(m.pack.GetObjectRecByName("stale"), nullptr);
        // The list comes after the sheets' own objects.
        ASSERT_GT(m.pack.Count(), 0);
        EXPECT_EQ(std::string(m.pack.GetObjectRecByNum(m.pack.Count() - 1)->name), "sheetsList");

        HostedBook loaded({"X", "Y"}, "Y");
        EXPECT_TRUE(loaded.book.LoadFrom(m.pack, true));
        EXPECT_EQ(Names(loaded.book), c.names);
        EXPECT_EQ(ActiveName(loaded.book), c.names.front());
        EXPECT_EQ(loaded.Sheet("X"), nullptr);
        for (auto* node = loaded.book.sheets.Head; node; node = node->Next)
            EXPECT_EQ(node->Item->Driver, loaded.book.driver);
    }
}

// Packages whose list names no sheet leave the workbook as it was; a name listed twice is loaded
// once, at its first place.
TEST(Book, LoadFromKeepsTheWorkbookWithoutNames)
{
    struct Case {
        const char* value; // null: no "sheetsList" at all
        std::vector<std::string> names;
        std::string active;
    };
    const Case cases[] = {
        {nullptr, {"X", "Y"}, "Y"}, {"", {"X", "Y"}, "Y"},      {";;", {"X", "Y"}, "Y"},
        {"A;;B;", {"A", "B"}, "A"}, {"A;B;A", {"A", "B"}, "A"}, {"'C;D';E", {"'C;D'", "E"}, "'C;D'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "<none>");
        MemoryPackage m;
        if (c.value) {
            ASSERT_TRUE(m.pack.UpdateVarByTextValue("sheetsList", c.value, -1, false, false));
        }
        HostedBook b({"X", "Y"}, "Y");
        vCellEngine* kept = b.book.activeSheet;
        EXPECT_TRUE(b.book.LoadFrom(m.pack, true));
        EXPECT_EQ(Names(b.book), c.names);
        EXPECT_EQ(ActiveName(b.book), c.active);
        if (c.names.front() == "X") {
            EXPECT_EQ(b.book.activeSheet, kept);
        }
    }
}

// An empty workbook stores an empty list, which loads as nothing.
TEST(Book, EmptyWorkbookStoresAnEmptyList)
{
    MemoryPackage m;
    vBookEngine empty;
    EXPECT_TRUE(empty.SaveTo(m.pack, false));
    EXPECT_NE(m.pack.GetObjectRecByName("sheetsList"), nullptr);
    EXPECT_EQ(Text(m.pack.GetStringValue("sheetsList", nullptr, false)), "");
}

namespace {

// A workbook coupled to a lister whose sheet shows the names in row 0 from column 1 on.
struct ListedBook {
    HostedBook listed{std::vector<std::string>{}};
    vBookEngine lister;
    vCellEngine* list = nullptr;

    ListedBook()
    {
        list = lister.CreateSheet("SheetList1", true, false, false, false);
        list->fixXCount = 1;
        list->fixYCount = 0;
        listed.book.sheetLister = &lister;
        lister.listedBook = &listed.book;
    }
    std::vector<std::string> Row0()
    {
        std::vector<std::string> texts;
        for (int32_t c = list->fixXCount; c < list->colCount; ++c)
            texts.push_back(Cell(*list, c, 0));
        return texts;
    }
};

} // namespace

// The lister's sheet follows the listed workbook: one data column per sheet, the names in row 0,
// the current cell on the active sheet's name.
TEST(Book, ListerShowsTheSheetsAndTheActiveOne)
{
    ListedBook w;
    w.listed.book.CreateSheet("A", false, false, false, false);
    w.listed.book.CreateSheet("B", false, false, false, false);
    w.listed.book.CreateSheet("C", false, false, true, false);
    EXPECT_EQ(w.list->colCount - w.list->fixXCount, 3);
    EXPECT_EQ(w.Row0(), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(w.list->CursorPos.x, 1);
    EXPECT_EQ(w.list->CursorPos.y, 0);

    w.listed.book.CreateSheet("D", true, false, false, false);
    EXPECT_EQ(w.Row0(), (std::vector<std::string>{"A", "C", "B", "D"}));
    EXPECT_EQ(w.list->CursorPos.x, 4);

    // Deleting the active sheet shows its left neighbour, in the lister too.
    w.listed.book.DeleteSheet(kl(""));
    EXPECT_EQ(w.Row0(), (std::vector<std::string>{"A", "C", "B"}));
    EXPECT_EQ(ActiveName(w.listed.book), "B");
    EXPECT_EQ(w.list->CursorPos.x, 3);
}

// A lister without a sheet gets one, "SheetList1".
TEST(Book, ListerWithoutSheetGetsOne)
{
    HostedBook listed({});
    vBookEngine lister;
    listed.book.sheetLister = &lister;
    lister.listedBook = &listed.book;
    listed.book.CreateSheet("A", false, false, false, false);
    ASSERT_NE(lister.activeSheet, nullptr);
    EXPECT_EQ(std::string(lister.activeSheet->Name.c_str()), "SheetList1");
    EXPECT_EQ(lister.activeSheet->colCount - lister.activeSheet->fixXCount, 1);
}

// Moving the lister's current cell onto another name shows that sheet, after the listed workbook's
// active sheet allowed it; a refusal keeps the sheet shown.
TEST(Book, ListerChoiceActivatesAfterPageChanging)
{
    for (bool veto : {false, true}) {
        SCOPED_TRACE(veto);
        ListedBook w;
        vCellEngine* a = w.listed.book.CreateSheet("A", false, false, false, false);
        vCellEngine* b = w.listed.book.CreateSheet("B", false, false, false, false);
        w.listed.book.CreateSheet("C", false, false, false, false);
        w.listed.host.events.clear();
        if (veto)
            w.listed.host.answers[VCN_PAGECHANGING] = false;

        w.list->CursorPos = {2, 0};
        w.lister.CheckBookProp(false);
        if (veto) {
            EXPECT_EQ(w.listed.book.activeSheet, a);
            EXPECT_EQ(w.listed.host.Codes(), std::vector<int32_t>{VCN_PAGECHANGING});
        } else {
            EXPECT_EQ(w.listed.book.activeSheet, b);
            EXPECT_EQ(Text(w.listed.book.activeName), "B");
            EXPECT_EQ(b->book, &w.listed.book);
            const auto told = Told(w.listed.host);
            ASSERT_EQ(told.size(), 2u);
            EXPECT_EQ(told[0].code, VCN_PAGECHANGING);
            EXPECT_EQ(told[0].sender, a);
            EXPECT_EQ(told[1].code, VCN_PAGECHANGED);
            EXPECT_EQ(told[1].sender, b);
            EXPECT_EQ(w.list->CursorPos.x, 2);
        }

        // The current cell on the shown sheet's name, or on a text no sheet has, changes nothing.
        w.listed.host.events.clear();
        vCellEngine* shown = w.listed.book.activeSheet;
        w.list->CursorPos = {veto ? 1 : 2, 0};
        w.lister.CheckBookProp(false);
        kl* cell = w.list->StoredText(3, 0);
        ASSERT_NE(cell, nullptr);
        *cell = kl("nothing");
        w.list->CursorPos = {3, 0};
        w.lister.CheckBookProp(true);
        EXPECT_EQ(w.listed.book.activeSheet, shown);
        EXPECT_TRUE(Told(w.listed.host).empty());
    }
}

// The lister's current cell is kept inside its data cells, and is moved onto a name on request.
TEST(Book, ListerCurrentCellStaysInTheDataCells)
{
    ListedBook w;
    w.listed.book.CreateSheet("A", false, false, false, false);
    w.listed.book.CreateSheet("B", false, false, false, false);
    w.list->CursorPos = {0, -3};
    w.lister.CheckBookProp(false);
    EXPECT_EQ(w.list->CursorPos.x, 1);
    EXPECT_EQ(w.list->CursorPos.y, 0);

    w.listed.book.ForceSelectedInSheetLister("B");
    EXPECT_EQ(w.list->CursorPos.x, 2);
    w.listed.book.ForceSelectedInSheetLister("missing");
    EXPECT_EQ(w.list->CursorPos.x, 2);
    // Without a lister nothing happens.
    vBookEngine alone;
    alone.CreateSheet("A", true, false, false, false);
    alone.ForceSelectedInSheetLister("A");
}

// Named rows get the values: every row of the name, or only the first.
TEST(Book, RefreshRowByVNameFirstOnlyOrAll)
{
    for (bool firstOnly : {true, false}) {
        SCOPED_TRACE(firstOnly);
        HostedBook b({"A"}, "A");
        vCellEngine& s = *b.book.activeSheet;
        s.SetGridSize(3, 5);
        s.rowNames.ItemAt(1) = "r";
        s.rowNames.ItemAt(3) = "r";
        s.rowNames.ItemAt(4) = "other";
        b.book.RefreshRowByVName(kl("r"), kl("x;y;z"), firstOnly);
        for (int32_t r = 0; r < 5; ++r) {
            const bool filled = r == 1 || (r == 3 && !firstOnly);
            EXPECT_EQ(Cell(s, 0, r), filled ? "x" : "") << r;
            EXPECT_EQ(Cell(s, 2, r), filled ? "z" : "") << r;
        }
        EXPECT_EQ(s.detect.rectLists.count, 0);
    }
}

// Hidden columns are skipped; a workbook without sheets does nothing.
TEST(Book, RefreshRowByVNameSkipsHiddenColumns)
{
    HostedBook b({"A"}, "A");
    vCellEngine& s = *b.book.activeSheet;
    s.SetGridSize(3, 2);
    s.rowNames.ItemAt(1) = "r";
    s.colHidden.ItemAt(1) = true;
    b.book.RefreshRowByVName(kl("r"), kl("x;y;z"), true);
    EXPECT_EQ(Cell(s, 0, 1), "x");
    EXPECT_EQ(Cell(s, 1, 1), "");
    EXPECT_EQ(Cell(s, 2, 1), "y");

    vBookEngine empty;
    empty.RefreshRowByVName(kl("r"), kl("x"), false);
}

// The pieces go into consecutive cells of the row, inside the grid only.
TEST(Book, SetRowValuesCases)
{
    struct Case {
        const char* what;
        int32_t row, first;
        const char* values;
        char separator;
        bool skipHidden;
        int32_t hiddenCol;             // -1 none
        std::vector<std::string> row3; // the texts of row 3 afterwards
    };
    const Case cases[] = {
        {"the last piece has no column", 3, 1, "a,b,c", ',', false, -1, {"", "a", "b"}},
        {"a hidden column skipped", 3, 1, "a,b,c", ',', true, 2, {"", "a", ""}},
        {"a hidden column written when not skipping", 3, 1, "a,b,c", ',', false, 2, {"", "a", "b"}},
        {"a hidden first column", 3, 0, "a,b", ',', true, 0, {"", "a", "b"}},
        {"empty pieces kept", 3, 0, "a,,b", ',', false, -1, {"a", "", "b"}},
        {"a quoted separator does not split", 3, 0, "'a,b',c", ',', false, -1, {"'a,b'", "c", ""}},
        {"another separator", 3, 0, "a;b", ';', false, -1, {"a", "b", ""}},
        {"a column before the grid", 3, -1, "a,b", ',', false, -1, {"b", "", ""}},
        {"a column beyond the grid", 3, 4, "a,b", ',', false, -1, {"", "", ""}},
        {"a row outside the grid", 7, 0, "a,b", ',', false, -1, {"", "", ""}},
        {"a negative row", -1, 0, "a,b", ',', false, -1, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostedBook b({"A"}, "A");
        vCellEngine& s = *b.book.activeSheet;
        s.SetGridSize(3, 5);
        if (c.hiddenCol >= 0)
            s.colHidden.ItemAt(c.hiddenCol) = true;
        s.SetRowValues(c.row, c.first, kl(c.values), c.skipHidden, c.separator);
        EXPECT_EQ((std::vector<std::string>{Cell(s, 0, 3), Cell(s, 1, 3), Cell(s, 2, 3)}), c.row3);
        EXPECT_EQ(s.colCount, 3);
        EXPECT_EQ(s.rowCount, 5);
        for (int32_t r : {0, 1, 2, 4})
            for (int32_t col = 0; col < 3; ++col)
                EXPECT_EQ(Cell(s, col, r), "") << col << "," << r;
    }
}

// Painting asks the workbook's host for the window and brackets the active sheet's driver on it;
// without a host, or with an answer that is no window, no device context is taken.
TEST(Book, PaintBracketsTheDriverOnTheHostsWindow)
{
    RecordingGdi gdi;
    void* window = reinterpret_cast<void*>(intptr_t(0x5670));
    gdi.AddWindow(window);
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};

    struct Case {
        const char* what;
        bool host;
        int32_t answer;
        int dcs;
    };
    const Case cases[] = {
        {"a window", true, 0x5670, 1},
        {"no host", false, 0x5670, 0},
        {"no answer", true, 0, 0},
        {"not a window", true, 0x9990, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostedBook b({});
        // The recording driver takes the place of the workbook's own.
        delete b.book.driver;
        auto* driver = new RecordingDriver;
        driver->Common = &b.book.commonSet;
        b.book.driver = driver;
        b.book.CreateSheet("A", true, false, false, false);
        ASSERT_EQ(b.book.activeSheet->Driver, driver);
        b.host.window = c.answer;
        b.host.IntArgs[0] = 0x5670; // a stale answer is never used
        if (!c.host)
            b.book.informedObject = nullptr;
        b.host.events.clear();
        const int before = gdi.getDC;
        b.book.Paint();
        EXPECT_EQ(gdi.getDC - before, c.dcs);
        EXPECT_EQ(gdi.releaseDC, gdi.getDC);
        EXPECT_EQ(b.book.commonSet.DC, nullptr);
        if (c.host) {
            // The workbook asks first, for nobody in particular.
            ASSERT_FALSE(b.host.events.empty());
            EXPECT_EQ(b.host.events.front().code, VCN_GETWINDOW);
            EXPECT_EQ(b.host.events.front().sender, nullptr);
        } else {
            EXPECT_TRUE(b.host.events.empty());
        }
    }
}

// A workbook without sheets paints nothing and asks nothing.
TEST(Book, PaintWithoutSheet)
{
    HostedBook b({});
    b.book.Paint();
    b.book.ApplyProperty(true);
    EXPECT_TRUE(b.host.events.empty());
}

// The lock nests on one thread; the counters show the holders.
TEST(Book, LockIsReentrantOnOneThread)
{
    vBookEngine book;
    book.BeginWrite();
    book.BeginWrite();
    book.BeginRead();
    EXPECT_EQ(book.writeCount, 2);
    EXPECT_EQ(book.readCount, 1);
    book.EndRead();
    book.EndWrite();
    book.EndWrite();
    EXPECT_EQ(book.writeCount, 0);
    EXPECT_EQ(book.readCount, 0);
    book.BeginRead();
    book.BeginRead();
    book.EndRead();
    book.EndRead();
    EXPECT_EQ(book.readCount, 0);
}

// A second thread that asks to write waits until the first has released every level it took.
TEST(Book, LockExcludesASecondThread)
{
    for (bool secondReads : {false, true}) {
        SCOPED_TRACE(secondReads);
        vBookEngine book;
        std::atomic<bool> released{false};
        std::atomic<bool> entered{false};
        bool sawRelease = false;

        book.BeginWrite();
        book.BeginWrite();
        std::thread second([&] {
            if (secondReads)
                book.BeginRead();
            else
                book.BeginWrite();
            entered = true;
            sawRelease = released.load();
            if (secondReads)
                book.EndRead();
            else
                book.EndWrite();
        });
        // The second thread has counted itself in, so it is inside the lock's wait or about to be.
        int32_t& waiting = secondReads ? book.readCount : book.writeCount;
        while (platform::AtomicLoad(waiting) != (secondReads ? 1 : 3))
            std::this_thread::yield();
        EXPECT_FALSE(entered.load());
        book.EndWrite();
        EXPECT_FALSE(entered.load());
        released = true;
        book.EndWrite();
        second.join();
        EXPECT_TRUE(entered.load());
        EXPECT_TRUE(sawRelease);
        EXPECT_EQ(book.writeCount, 0);
        EXPECT_EQ(book.readCount, 0);
    }
}

// The identification record takes the creation counter as it is, and reads as id, counter and 0.
TEST(Book, IdentificationText)
{
    const int32_t kept = vCustomHolder::compoCreatCounter;
    struct Case {
        double id;
        int32_t counter;
        const char* sep;
        std::string expected;
    };
    const Case cases[] = {
        {2.5, 7, "|", "2.5|7|0"},
        {0, 0, ";", "0;0;0"},
        {-12, 3, "", "-1230"},
        {1.125, -4, ", ", "1.125, -4, 0"},
    };
    for (const Case& c : cases) {
        vCustomHolder::compoCreatCounter = c.counter;
        vCustomHolder holder;
        holder.idRecord = IDSTR(c.id);
        EXPECT_EQ(holder.idRecord.counter, c.counter);
        EXPECT_EQ(vCustomHolder::compoCreatCounter, c.counter);
        EXPECT_EQ(std::string(holder.GetIDAsString(c.sep).c_str()), c.expected);
    }
    vCustomHolder::compoCreatCounter = kept;
}

// A replaced sheet is a new, empty one; a kept one keeps its cells.
TEST(Book, ReplacedSheetIsNewAndEmpty)
{
    for (bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        HostedBook b({"A", "B"}, "B");
        vCellEngine* old = b.Sheet("A");
        kl* cell = old->StoredText(1, 1);
        ASSERT_NE(cell, nullptr);
        *cell = kl("kept");
        vCellEngine* sheet = b.book.CreateSheet("A", false, false, false, replace);
        EXPECT_EQ(Cell(*sheet, 1, 1), replace ? "" : "kept");
        EXPECT_EQ(Names(b.book),
                  replace ? (std::vector<std::string>{"B", "A"}) : (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(ActiveName(b.book), "B");
    }
}

// Made active while the driver has a window, a sheet's scroll origin is put on a scrolled, shown
// cell inside the grid; without a window it is left alone.
TEST(Book, ApplyPropertyKeepsTheScrollOriginLegal)
{
    RecordingGdi gdi;
    void* window = reinterpret_cast<void*>(intptr_t(0x4440));
    gdi.AddWindow(window);
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    struct Case {
        const char* what;
        bool withWindow;
        int32_t firstX, firstY;
        int32_t hiddenCol;
        int32_t expectX, expectY;
    };
    const Case cases[] = {
        {"in the fixed cells", true, 0, 0, -1, 1, 1},
        {"beyond the grid", true, 20, 30, -1, 5, 7},
        {"on a hidden column", true, 0, 3, 1, 2, 3},
        {"no window", false, 0, 30, -1, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vBookEngine book;
        delete book.driver;
        auto* driver = new RecordingDriver;
        driver->Common = &book.commonSet;
        book.driver = driver;
        vCellEngine* sheet = book.CreateSheet("A", true, false, false, false);
        sheet->SetGridSize(6, 8);
        sheet->fixXCount = 1;
        sheet->fixYCount = 1;
        if (c.hiddenCol >= 0)
            sheet->colHidden.ItemAt(c.hiddenCol) = true;
        sheet->firstCellX = c.firstX;
        sheet->firstCellY = c.firstY;
        if (c.withWindow)
            driver->BeginPaint(true, window);
        book.ApplyProperty(true);
        if (c.withWindow)
            driver->BeginPaint(false, nullptr);
        EXPECT_EQ(sheet->firstCellX, c.expectX);
        EXPECT_EQ(sheet->firstCellY, c.expectY);
        EXPECT_EQ(sheet->Driver, driver);
    }
}
