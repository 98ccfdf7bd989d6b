// A sheet as a table of records: headed columns from a column description, fields by header, rows
// found, listed, selected and deleted by a cell value or by their names. Headers are measured on the
// recording driver (6 pixels a character of its default font).
#include "kelmlib/grid/Vcellkinds.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include "SheetText.h"
#include "platform/Gdi.h"
#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using sheettext::SetText;
using sheettext::TextAt;

namespace {

// Missing data or a count of zero reads as the empty string, so a case can expect "" for a value
// that isn't there.
std::string Text(const kl& text)
{
    return text.data && text.count > 0 ? std::string(text.data) : std::string();
}

// Follows the nodes from the head, so the result keeps the list's order and its repeats, and the
// tests check both.
std::vector<std::string> Texts(FOBJLIST<kl>& list)
{
    std::vector<std::string> out;
    for (auto* node = list.Head; node; node = node->Next)
        out.push_back(Text(*node->Item));
    return out;
}

// Appends to whatever the list already holds.
void Fill(FOBJLIST<kl>& list, const std::vector<std::string>& texts)
{
    for (const std::string& t : texts)
        list.Add(kl(t.c_str()));
}

// Writes the corners as stored, left, top, right, bottom, with a space between rectangles:
// "0,0,2,3 1,1,1,1". Nothing is sorted or normalized, so a comparison also checks the order of the
// rectangles.
std::string Rects(const ObjArray<vRect<int32_t>>& rects)
{
    std::ostringstream out;
    for (int32_t i = 0; i < rects.count; ++i) {
        const vRect<int32_t>& r = rects.data[i];
        out << (i ? " " : "") << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom;
    }
    return out.str();
}

std::vector<std::string> Row(vCellEngine& sheet, int32_t row)
{
    std::vector<std::string> out;
    for (int32_t c = 0; c < sheet.colCount; ++c)
        out.push_back(TextAt(sheet, c, row));
    return out;
}

// Gives each object as its name and top left cell in index order, such as "btnSort4@4,0".
std::vector<std::string> Objects(vCellEngine& sheet)
{
    std::vector<std::string> out;
    for (int32_t i = 0; i < sheet.objects.Index.count; ++i) {
        const vCellObject* o = sheet.objects.Index.data[i];
        out.push_back(std::string(o->Name.c_str()) + "@" + std::to_string(o->rect.left) + "," +
                      std::to_string(o->rect.top));
    }
    return out;
}

// A sheet drawing on a recording driver, whose host names a window of the recording GDI.
class HeadedColumns : public testing::Test {
protected:
    testsupport::RecordingGdi gdi;
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    testsupport::RecordingInformer informer;
    CANVASCOMMONSET set;
    testsupport::RecordingDriver driver;
    vCellEngine sheet;

    HeadedColumns()
    {
        driver.Common = &set;
        // The same number is registered with the recording GDI on the next line, so the two must
        // be changed together.
        informer.window = 0x6000;
        gdi.AddWindow(reinterpret_cast<void*>(uintptr_t(0x6000)));
        sheet.Driver = &driver;
        sheet.SetInformedObject(&informer);
    }
    // The driver is a fixture member, so the sheet drops its pointer first. The sheet is declared
    // last and therefore destroyed first, while the informer still exists.
    ~HeadedColumns() override { sheet.Driver = nullptr; }
};

TEST_F(HeadedColumns, AResetMakesOneHeadedColumnPerSpecWithItsSortButton)
{
    // An old button and a hidden column are left over on purpose; the checks below show that the
    // reset removes the one and shows the other.
    sheet.CreateButtonCell(3, 3, kl("old"), kl(), cbkUp, AnsiString());
    sheet.colHidden.ItemAt(1) = true;
    // Cleared so that the window question counted at the end can only come from the call under
    // test.
    informer.events.clear();
    // A bar separates the columns and a semicolon the five fields: header, lower and upper width
    // bound, button word, image name. The semicolon after "plain" matters, as it makes the empty
    // fifth field. The last argument is the number of fixed columns.
    sheet.CreateHeadedColumns(kl("Name;40;200;SORTBUTTON;arrow|Size;30;80;plain;"), true, 1);

    EXPECT_EQ(sheet.colCount, 2);
    EXPECT_EQ(sheet.rowCount, 1);
    EXPECT_EQ(Row(sheet, 0), (std::vector<std::string>{"Name", "Size"}));
    EXPECT_EQ(Objects(sheet), std::vector<std::string>{"btnSort0@0,0"});
    auto* button = dynamic_cast<vCellButtonObject*>(sheet.objects.Index.data[0]);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->kind, cbkSort);
    EXPECT_EQ(button->imgName.str(), "arrow");
    // The button's rectangle ends where it starts, so it covers only its header cell.
    EXPECT_EQ(button->rect.right, 0);
    EXPECT_EQ(button->rect.bottom, 0);
    EXPECT_EQ(sheet.CursorPos.x, 0);
    // The cursor is put below the header row, although row 0 is the only row so far.
    EXPECT_EQ(sheet.CursorPos.y, 1);
    EXPECT_EQ(sheet.fixXCount, 1);
    EXPECT_FALSE(sheet.colHidden.ItemAt(1));

    // The headers were measured inside the host's paint bracket.
    EXPECT_EQ(informer.Codes(true), std::vector<int32_t>{VCN_GETWINDOW});
    // Measuring has to fetch a device context at least once, and each one fetched must be given
    // back.
    EXPECT_GE(gdi.getDC, 1);
    EXPECT_EQ(gdi.getDC, gdi.releaseDC);
}

TEST_F(HeadedColumns, WithoutResetTheColumnsAreAppended)
{
    sheet.SetGridSize(4, 3);
    sheet.CreateButtonCell(3, 2, kl("old"), kl(), cbkUp, AnsiString());
    sheet.CursorPos = {2, 2};
    sheet.CreateHeadedColumns(kl("Name;40;200;SORTBUTTON;arrow|Size;30;80;plain;"), false, 0);
    EXPECT_EQ(sheet.colCount, 6);
    EXPECT_EQ(sheet.rowCount, 3);
    EXPECT_EQ(Row(sheet, 0), (std::vector<std::string>{"", "", "", "", "Name", "Size"}));
    // The button is named after its column in the whole sheet, 4, and not after its place in the
    // description, 0. The old button stays because nothing was reset.
    EXPECT_EQ(Objects(sheet), (std::vector<std::string>{"old@3,2", "btnSort4@4,0"}));
    EXPECT_EQ(sheet.CursorPos.x, 2);
    EXPECT_EQ(sheet.CursorPos.y, 2);
}

// Only column definitions of five fields make a column; the others use none up.
TEST_F(HeadedColumns, SpecsOfOtherFieldCountsAreSkipped)
{
    struct Case {
        const char* description;
        std::vector<std::string> headers;
        std::vector<std::string> objects;
    };
    // The field count decides: "A;10;20" has three and "A;10;20;;;" six, so both are skipped,
    // while "A;1;2;;" has five, two of them empty. In the cases with a skipped A, B moves up into
    // column 0, yet the sheet still gets two columns and the second stays empty.
    const Case cases[] = {
        {"", {""}, {}},
        {"||", {""}, {}},
        {"A;10;20", {""}, {}},
        {"A;10;20|B;10;20;SORTBUTTON;i", {"B", ""}, {"btnSort0@0,0"}},
        {"A;10;20;;;|B;1;2;x;", {"B", ""}, {}},
        {"A;1;2;;|B;1;2;SORTBUTTON;", {"A", "B"}, {"btnSort1@1,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // The sheet is reused, and the reset clears the headers and buttons of the case before.
        sheet.CreateHeadedColumns(kl(c.description), true, 0);
        EXPECT_EQ(Row(sheet, 0), c.headers);
        EXPECT_EQ(Objects(sheet), c.objects);
    }
}

// A column narrower than its header widens to it, held between the definition's bounds, whatever numbers
// the definition holds; the sizes never wrap.
TEST_F(HeadedColumns, HeaderWidthsAreHeldBetweenTheBounds)
{
    struct Case {
        const char* columnDef;
        int32_t width;
    };
    // "abcde" takes 5 * 6 = 30 pixels, more than the column's 20, and is raised to the lower bound
    // of 60; the long row of Ws is cut to 80. Huge bounds end at 32767, negative ones at 0, and
    // text that is no usable number gives 0 here. The empty header needs no widening, so its lower
    // bound of 60 isn't applied.
    const Case cases[] = {
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW;10;80;;", 80},
        {"abcde;60;300;;", 60},
        {"abcdefghij;1e300;1e300;;", 32767},
        {"abcdefghij;-1e300;-1e300;;", 0},
        {"abcdefghij;40000;50000;;", 32767},
        {"abcdefghij;nan;x;;", 0},
        {";60;300;;", 20}, // an empty header fits the column as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columnDef);
        // Each case starts from one column of 20 pixels, so a width left by the case before can't
        // influence the result.
        sheet.SetGridSize(1, 1);
        sheet.colWidths.ItemAt(0) = 20;
        sheet.CreateHeadedColumns(kl(c.columnDef), true, 0);
        EXPECT_EQ(sheet.colWidths.ItemAt(0), c.width);
    }
}

// A description never grows the sheet beyond what it may hold.
TEST_F(HeadedColumns, ManySpecsAreBoundedByTheSheetsCaps)
{
    // Each piece has a single field and so makes no header; only the number of pieces matters
    // here.
    std::string many;
    for (int i = 0; i < 150000; ++i)
        many += "x|";
    sheet.CreateHeadedColumns(kl(many.c_str()), true, 0);
    EXPECT_EQ(sheet.colCount, 100000);
    EXPECT_EQ(sheet.rowCount, 1);

    vCellEngine tall;
    tall.SetGridSize(3, 100);
    tall.CreateHeadedColumns(kl(many.c_str()), false, 0);
    // With 100 rows the columns stop at 20000, well below the 100000 reached with one row, so the
    // limit depends on the rows as well.
    EXPECT_EQ(tall.colCount, 20000);
    // This definition is valid, but the sheet is already full, so no column is added.
    tall.CreateHeadedColumns(kl("more;1;2;;"), false, 0);
    EXPECT_EQ(tall.colCount, 20000);

    // A fixed-column count from outside stays within the caps too.
    tall.CreateHeadedColumns(kl(), false, -5);
    EXPECT_EQ(tall.fixXCount, 0);
}

// ---- records -------------------------------------------------------------------------------------

// Headers id, name, =1+1 (shown as 2); rows 1..3 named r1..r3 with their fields.
class Records : public testing::Test {
protected:
    // These tests need no driver or host, as they look only at texts, names, the cursor and the
    // selection.
    vCellEngine sheet;

    Records()
    {
        sheet.SetGridSize(3, 4);
        sheet.fixYCount = 1;
        const char* cells[4][3] = {
            {"id", "name", "=1+1"}, {"1", "ann", "a"}, {"2", "bob", "b"}, {"3", "ann", "c"}};
        for (int32_t r = 0; r < 4; ++r) {
            for (int32_t c = 0; c < 3; ++c)
                SetText(sheet, c, r, cells[r][c]);
            // Row 0 keeps its empty name, which is why a search for the empty name finds it
            // further down.
            if (r > 0)
                sheet.rowNames.ItemAt(r) = ("r" + std::to_string(r)).c_str();
        }
        // Row 2 serves as the current row for a row argument of -1, and as the place a failed
        // search must leave the cursor.
        sheet.CursorPos = {0, 2};
        sheet.selections.SetSize(0);
    }
    // Takes the whole sheet, so that a write to a wrong cell shows up as well as a missing one.
    std::vector<std::vector<std::string>> All()
    {
        std::vector<std::vector<std::string>> out;
        for (int32_t r = 0; r < sheet.rowCount; ++r)
            out.push_back(Row(sheet, r));
        return out;
    }
};

TEST_F(Records, FieldsAreReadAndWrittenByTheirHeadersShownValue)
{
    struct Case {
        const char* header;
        int32_t row;
        const char* read;
        int32_t writtenCol; // -1: nothing is written
        int32_t writtenRow;
    };
    // Row -1 means the cursor's row, 2, so "name" reads "bob"; -2 is simply outside the grid.
    // Headers are matched with their case, so "Name" finds nothing. Column 2 answers to "2", the
    // result of its formula, and not to "=1+1".
    const Case cases[] = {
        {"name", 1, "ann", 1, 1}, {"name", -1, "bob", 1, 2}, // the current row
        {"2", 3, "c", 2, 3},                                 // a header is its shown value
        {"id", 0, "id", 0, 0},    {"Name", 1, "", -1, 0},    // an unknown header
        {"", 1, "", -1, 0},                                  //
        {"=1+1", 1, "", -1, 0},                              // the stored text is not the header
        {"name", 4, "", -1, 0},                              // a row outside the grid
        {"name", -2, "", -1, 0},                             //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " " + std::to_string(c.row));
        EXPECT_EQ(Text(sheet.GetItemByHead(kl(c.header), c.row)), c.read);
        // Starts from the sheet as it is and changes at most one cell; for a column of -1 the
        // write must leave everything as it was.
        auto expected = All();
        if (c.writtenCol >= 0)
            expected[size_t(c.writtenRow)][size_t(c.writtenCol)] = "new";
        sheet.SetItemByHead(kl(c.header), kl("new"), c.row);
        EXPECT_EQ(All(), expected);
        // Put the old text back, since the cases share one sheet and one of them overwrites the
        // header "id" itself.
        if (c.writtenCol >= 0)
            SetText(sheet, c.writtenCol, c.writtenRow, c.read);
    }
}

TEST_F(Records, RowsAreFoundByValueOrNameAndOptionallySelected)
{
    struct Case {
        const char* what;
        bool byName;
        const char* text;
        int32_t column;
        bool select;
        bool found;
        int32_t x, y;
        const char* selection;
    };
    // The first match wins: "ann" is in rows 1 and 3, and the cursor goes to row 1. The header row
    // is searched too, so "2" is found in row 0. With select, the selection becomes the cursor's
    // cell even when nothing is found, hence "0,2,0,2"; without it both rectangles stay.
    const Case cases[] = {
        {"a value", false, "ann", 1, false, true, 1, 1, "0,0,2,3 1,1,1,1"},
        {"a value selected", false, "bob", 1, true, true, 1, 2, "1,2,1,2"},
        {"a shown value", false, "2", 2, false, true, 2, 0, "0,0,2,3 1,1,1,1"},
        {"no value", false, "zed", 1, false, false, 0, 2, "0,0,2,3 1,1,1,1"},
        {"no value selected", false, "zed", 1, true, false, 0, 2, "0,2,0,2"},
        {"a column outside the grid", false, "", 3, false, false, 0, 2, "0,0,2,3 1,1,1,1"},
        {"a negative column", false, "", -1, false, false, 0, 2, "0,0,2,3 1,1,1,1"},
        {"a name", true, "r3", 0, false, true, 0, 3, "0,0,2,3 1,1,1,1"},
        {"a name selected", true, "r1", 0, true, true, 0, 1, "0,1,0,1"},
        {"no name selected", true, "r9", 0, true, false, 0, 2, "0,2,0,2"},
        {"the empty name is row 0's", true, "", 0, false, true, 0, 0, "0,0,2,3 1,1,1,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may move the cursor and replace the selection, so both are set up afresh each
        // time.
        sheet.CursorPos = {0, 2};
        sheet.selections.SetSize(0);
        sheet.selections.Add({0, 0, 2, 3});
        sheet.selections.Add({1, 1, 1, 1});
        const bool found = c.byName ? sheet.SetPosToVNamed(kl(c.text), c.select)
                                    : sheet.SetPosToItemC(kl(c.text), c.column, c.select);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(sheet.CursorPos.x, c.x);
        EXPECT_EQ(sheet.CursorPos.y, c.y);
        EXPECT_EQ(Rects(sheet.selections), c.selection);
    }
}

TEST_F(Records, TheFirstSelectedRowsValueAndTheNamesOfTheSelectedRows)
{
    sheet.selections.Add({0, 3, 0, 2}); // reversed: rows 2 and 3
    // Row 2 now lies in both rectangles, which is why its name is expected twice.
    sheet.selections.Add({2, 1, 2, 2});
    struct Case {
        int32_t from, to;
        std::vector<std::string> value;
        std::vector<std::string> names;
    };
    // The upper end is not included: 0 to 1 gives nothing although row 1 is selected, and 2 to 4
    // covers rows 2 and 3. An end beyond the grid does no harm. The pair -1, -1 means all rows for
    // the names but yields no value. The value comes from the first selected row in the range
    // alone, so 2 to 4 gives just "bob".
    const Case cases[] = {
        {-1, -1, {}, {"r1", "r2", "r2", "r3"}},
        {0, 4, {"ann"}, {"r1", "r2", "r2", "r3"}},
        {2, 4, {"bob"}, {"r2", "r2", "r3"}},
        {3, 100, {"ann"}, {"r3"}},
        {0, 1, {}, {}},
        {4, 9, {}, {}},
        {2, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        FOBJLIST<kl> value;
        // An entry put in beforehand shows that the call appends and doesn't clear the list.
        Fill(value, {"kept"});
        sheet.GetListOfSelectedInColumn(value, 1, c.from, c.to);
        std::vector<std::string> expected{"kept"};
        expected.insert(expected.end(), c.value.begin(), c.value.end());
        EXPECT_EQ(Texts(value), expected);

        FOBJLIST<kl> names;
        sheet.GetListOfVNamesSelected(names, c.from, c.to);
        EXPECT_EQ(Texts(names), c.names);
    }
}

// Selecting by values or names: the selection that handing each matching row band to
// BreakSelection, once per matching text, gives.
TEST_F(Records, RowsAreSelectedByValuesOrNamesAsTogglingBandsGives)
{
    struct Case {
        const char* what;
        bool byName;
        std::vector<std::string> texts;
        bool lineSelect;
        int32_t from, to;
        const char* selection;
    };
    // Each matching text toggles the row: with "ann", "bob", "ann" rows 1 and 3 go on and off
    // again and only row 2 stays, while "bob" three times leaves row 2 on. Unlike in the lists
    // above, the upper end is included here, so 2 to 3 selects row 3, and -5 to 100 is cut to rows
    // 0 to 3.
    const Case cases[] = {
        {"values", false, {"ann"}, false, 0, 3, "1,1,1,1 1,3,1,3"},
        {"values as lines", false, {"ann", "bob"}, true, 0, 3, "0,1,2,1 0,2,2,2 0,3,2,3"},
        {"a row matching twice drops out", false, {"ann", "bob", "ann"}, false, 0, 3, "1,2,1,2"},
        {"three matches keep it", false, {"bob", "bob", "bob"}, false, 1, 3, "1,2,1,2"},
        {"a range", false, {"ann"}, false, 2, 3, "1,3,1,3"},
        {"a range past the grid", false, {"ann", ""}, false, -5, 100, "1,1,1,1 1,3,1,3"},
        {"names", true, {"r3", "r1", "none"}, false, 0, 3, "0,1,0,1 0,3,0,3"},
        {"names as lines", true, {"r2"}, true, 0, 3, "0,2,2,2"},
        {"the empty name", true, {""}, false, 0, 3, "0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.lineSelect = c.lineSelect;
        // This rectangle appears in none of the expected results, because the call replaces the
        // old selection.
        sheet.selections.Add({0, 0, 1, 1});
        FOBJLIST<kl> list;
        Fill(list, c.texts);
        if (c.byName)
            sheet.SelectItemsByVNames(list, c.from, c.to);
        else
            sheet.SelectItemsByColumn(list, 1, c.from, c.to);
        EXPECT_EQ(Rects(sheet.selections), c.selection);

        // The same through BreakSelection, row by row and text by text, over the grid's rows.
        ObjArray<vRect<int32_t>> toggled;
        // A plain model of the same rule, with the range cut to the grid's rows first.
        for (int32_t r = std::max(c.from, 0); r <= std::min(c.to, sheet.rowCount - 1); ++r)
            for (const std::string& t : c.texts) {
                const std::string key =
                    c.byName ? Text(sheet.RowName(r)) : Text(sheet.GetValue(1, r, nullptr));
                if (key != t)
                    continue;
                // A row found by name is marked in the first column after the fixed ones, a row
                // found by value in the column searched. With line selection the band runs from
                // the first column that isn't fixed to the last.
                const int32_t col = c.byName ? sheet.fixXCount : 1;
                vRect<int32_t> band = c.lineSelect ? vRect<int32_t>{sheet.fixXCount, r, sheet.colCount - 1, r}
                                                   : vRect<int32_t>{col, r, col, r};
                sheet.BreakSelection(toggled, band, true, true);
            }
        EXPECT_EQ(Rects(sheet.selections), Rects(toggled));
    }
}

TEST_F(Records, SelectingWithoutMultiSelectChangesNothing)
{
    sheet.allowMultiSelect = false;
    sheet.selections.Add({0, 0, 1, 1});
    FOBJLIST<kl> list;
    // "ann" matches a value and "r1" a name, so both calls below would have something to select if
    // the setting allowed it.
    Fill(list, {"ann", "r1"});
    sheet.SelectItemsByColumn(list, 1, 0, 3);
    sheet.SelectItemsByVNames(list, 0, 3);
    EXPECT_EQ(Rects(sheet.selections), "0,0,1,1");
}

TEST(NamedRows, DeletingByNameRemovesEveryMatchInTheRange)
{
    // Rows h, x, x, y, x and two unnamed ones; column 0 holds each row's label.
    const std::vector<std::string> names = {"h", "x", "x", "y", "x", "", ""};
    // The labels are unique, so they tell apart rows that share a name.
    const std::vector<std::string> labels = {"h", "x1", "x2", "y", "x4", "u5", "u6"};
    struct Case {
        const char* name;
        int32_t from, to;
        std::vector<std::string> left;
    };
    // Both ends are included: 2 to 4 removes x2 and x4 and keeps x1. The case 1 to 2 has two
    // matches in a row, and the second must not be missed when the first is gone. An end of -1
    // leaves that side open, so -1 to 5 removes u5 but not u6. A range running backwards removes
    // nothing, and "X" doesn't match "x".
    const Case cases[] = {
        {"x", -1, -1, {"h", "y", "u5", "u6"}},
        {"x", 2, 4, {"h", "x1", "y", "u5", "u6"}},
        {"x", 1, 2, {"h", "y", "x4", "u5", "u6"}},
        {"x", 0, 100, {"h", "y", "u5", "u6"}},
        {"x", 3, 3, labels},
        {"x", 4, 1, labels},
        {"", -1, -1, {"h", "x1", "x2", "y", "x4"}},
        {"", -1, 5, {"h", "x1", "x2", "y", "x4", "u6"}},
        {"X", -1, -1, labels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.from) + ".." + std::to_string(c.to));
        // Deleting changes the sheet for good, so each case builds its own.
        vCellEngine sheet;
        sheet.SetGridSize(2, int32_t(names.size()));
        for (size_t r = 0; r < names.size(); ++r) {
            sheet.rowNames.ItemAt(int32_t(r)) = names[r].c_str();
            SetText(sheet, 0, int32_t(r), labels[r]);
        }
        sheet.DeleteByVName(kl(c.name), c.from, c.to);
        std::vector<std::string> left;
        // Looks up each remaining label's original place and expects the name that stood there: x4
        // was row 4, so it must still be called "x" wherever it has moved.
        for (int32_t r = 0; r < sheet.rowCount; ++r) {
            left.push_back(TextAt(sheet, 0, r));
            // Each row keeps its name.
            EXPECT_EQ(Text(sheet.RowName(r)),
                      names[size_t(std::find(labels.begin(), labels.end(), left.back()) - labels.begin())]);
        }
        EXPECT_EQ(left, c.left);
    }
}

} // namespace
