/*
 * Checks the helpers that move text in and out of a TStringGrid: the CR and LF form of
 * CreateTextualFromGrid and FillGridFromTextual, delimited lines for InitGrid and AddSGRow, and
 * tab separated text for pasting. MakeGrid builds a grid from rows of strings and Contents reads
 * it back in the same shape, so many tests compare whole grids, including cells that must stay
 * untouched. The remaining tests cover sorted rectangles, list view rows and the grid class
 * itself.
 */
#include "kelmlib/base/Gridtext_win.h"

#include "classlib/win/Forms.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A grid holding the rows given (all of the same length).
std::unique_ptr<TStringGrid> MakeGrid(const Rows& rows)
{
    auto grid = std::make_unique<TStringGrid>(nullptr);
    grid->RowCount = int(rows.size());
    grid->ColCount = rows.empty() ? 0 : int(rows[0].size());
    // Cells takes the column first and the row second, the reverse of Rows.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            grid->Cells[int(c)][int(r)] = rows[r][c].c_str();
    return grid;
}

Rows Contents(TStringGrid* grid)
{
    Rows rows(size_t(int(grid->RowCount)));
    for (int r = 0; r < grid->RowCount; ++r)
        for (int c = 0; c < grid->ColCount; ++c)
            rows[size_t(r)].push_back(grid->Cells[c][r].str());
    return rows;
}

// A text of `lines` lines whose first one has `cells` cells, the others one ("a").
std::string Table(int lines, int cells)
{
    std::string text(size_t(cells), '\r'); // every cell ends in CR
    text += "\n";
    for (int i = 1; i < lines; ++i)
        text += "a\n";
    return text;
}

} // namespace

TEST(Gridtext, CreateTextualFromGrid)
{
    auto grid = MakeGrid({{"h1", "h2"}, {"a", "b"}});
    // The old text must be replaced, not added to. A CR ends each cell, the last one included, and
    // an LF ends the row, so "a" and "b" give a, CR, b, CR, LF.
    AnsiString text = "old";
    CreateTextualFromGrid(grid.get(), text, false);
    EXPECT_EQ(text.str(), "a\rb\r\n");
    CreateTextualFromGrid(grid.get(), text, true);
    EXPECT_EQ(text.str(), "h1\rh2\r\na\rb\r\n");

    // A row of three empty cells is left out; empty rows of other widths are not.
    auto three = MakeGrid({{"x", "", ""}, {"", "", ""}, {"", "y", ""}});
    CreateTextualFromGrid(three.get(), text, true);
    EXPECT_EQ(text.str(), "x\r\r\r\n\ry\r\r\n");
    auto two = MakeGrid({{"", ""}, {"a", ""}});
    CreateTextualFromGrid(two.get(), text, true);
    EXPECT_EQ(text.str(), "\r\r\na\r\r\n");
}

TEST(Gridtext, FillGridFromTextualGrowsTheGrid)
{
    auto grid = MakeGrid({{"h1", "h2"}});
    AnsiString text = "a\rb\r\n";
    EXPECT_TRUE(FillGridFromTextual(grid.get(), text, false, 0));
    EXPECT_EQ(Contents(grid.get()), (Rows{{"h1", "h2"}, {"a", "b"}}));

    // The blank line makes no row: two lines of text plus two extra rows give four rows, and the
    // longest line gives three columns. The empty cell between 4 and 6 lands where "b" stood and
    // leaves it empty, unlike in a paste, where empty cells keep the old value.
    AnsiString wider = "1\r2\r3\r\n\n4\r\r6\r\n";
    FillGridFromTextual(grid.get(), wider, true, 2);
    EXPECT_EQ(grid->ColCount, 3);
    EXPECT_EQ(grid->RowCount, 4);
    EXPECT_EQ(Contents(grid.get()), (Rows{{"1", "2", "3"}, {"4", "", "6"}, {"", "", ""}, {"", "", ""}}));
}

TEST(Gridtext, FillGridFromTextualStopsAtItsCap)
{
    // A short text can ask for a huge grid, because the widest line sets the columns for all rows.
    // Table(5000, 5001) is 5001 CRs, an LF and 4999 lines of two bytes, 15000 bytes in all, yet it
    // asks for about 25 million cells. 1024 x 1024 = 1,048,576 cells are still accepted; one more
    // row of 1024 is not.
    const Rows small{{"h1", "h2"}};
    struct Case {
        const char* name;
        Rows start;
        std::string text;
        int32_t extraRows;
        bool filled;
        int rows, columns; // afterwards
    } cases[] = {
        {"15 KB asking for 5000 x 5001 cells", small, Table(5000, 5001), 0, false, 1, 2},
        {"60 KB asking for 20000 x 20001 cells", small, Table(20000, 20001), 0, false, 1, 2},
        {"the cap itself", small, Table(1024, 1024), 0, true, 1024, 1024},
        {"one row past the cap", small, Table(1025, 1024), 0, false, 1, 2},
        {"extra rows past the cap", small, "a\rb\r\n", gridTextMaxCells, false, 1, 2},
        {"extra rows past the int range", {{}}, "", INT32_MAX, false, 1, 0},
    };
    for (const Case& c : cases) {
        auto grid = MakeGrid(c.start);
        AnsiString text(c.text);
        bool filled = false;
        EXPECT_NO_THROW(filled = FillGridFromTextual(grid.get(), text, true, c.extraRows)) << c.name;
        EXPECT_EQ(filled, c.filled) << c.name;
        EXPECT_EQ(grid->RowCount, c.rows) << c.name;
        EXPECT_EQ(grid->ColCount, c.columns) << c.name;
        if (!c.filled) {
            // A refusal must come before the grid is resized or written, so the whole grid is
            // compared and not just its size. The last case starts as one row without columns,
            // which Contents returns as one empty row.
            EXPECT_EQ(Contents(grid.get()), c.start) << c.name; // left as it was
        } else {
            EXPECT_EQ(grid->Cells[0][1].str(), "a") << c.name;
        }
    }
}

TEST(Gridtext, TextRoundTrip)
{
    // No row here may consist of three empty cells: CreateTextualFromGrid leaves such a row out,
    // and the copy would come back one row short.
    Rows rows{{"Имя", "Размер", "Дата"}, {"a.txt", "12", ""}, {"", "", "x"}, {"b c", "", "1.5"}};
    auto source = MakeGrid(rows);
    for (bool withFirstRow : {true, false}) {
        AnsiString text;
        CreateTextualFromGrid(source.get(), text, withFirstRow);
        auto copy = MakeGrid({{"", "", ""}});
        if (!withFirstRow) { // the header row is not in the text
            copy->Cells[0][0] = "Имя";
            copy->Cells[1][0] = "Размер";
            copy->Cells[2][0] = "Дата";
        }
        FillGridFromTextual(copy.get(), text, withFirstRow, 0);
        EXPECT_EQ(Contents(copy.get()), rows) << withFirstRow;
    }
}

TEST(Gridtext, InitGridAndAddSGRow)
{
    auto grid = MakeGrid({{"x", "y", "z", "w"}, {"1", "2", "3", "4"}});
    // Quotes are stripped and the empty field between the two semicolons is skipped, so four
    // fields give three columns. The old cells are cleared and the grid shrinks to the two rows
    // asked for.
    InitGrid(grid.get(), "Name;'Size';;Date", 2, ';');
    EXPECT_EQ(Contents(grid.get()), (Rows{{"Name", "Size", "Date"}, {"", "", ""}}));

    // Here an empty field keeps its place, so "c" lands in the third column, and the fourth field
    // is dropped for want of a column. The values go into the blank last row and a new blank row
    // follows, which the next call fills in turn.
    AddSGRow(grid.get(), "a;;\"c\";extra", ';');
    EXPECT_EQ(Contents(grid.get()), (Rows{{"Name", "Size", "Date"}, {"a", "", "c"}, {"", "", ""}}));
    AddSGRow(grid.get(), "b", ';');
    EXPECT_EQ(grid->RowCount, 4);
    EXPECT_EQ(grid->Cells[0][2].str(), "b");
}

TEST(Gridtext, RemoveLastEmptyRows)
{
    auto grid = MakeGrid({{"h", ""}, {"a", ""}, {"", "x"}, {"", ""}});
    // Only the given column decides whether a row is empty: the row with "x" in column 1 goes as
    // well, because its column 0 is blank. With column 1 both remaining rows count as empty, and
    // the first one stays all the same.
    RemoveLastEmptyRows(grid.get(), 0);
    EXPECT_EQ(grid->RowCount, 2);
    RemoveLastEmptyRows(grid.get(), 1);
    EXPECT_EQ(grid->RowCount, 1); // never fewer than one row
    EXPECT_EQ(grid->Cells[0][0].str(), "h");
}

TEST(Gridtext, PasteTable)
{
    // A dot marks a cell the paste did not touch. Each paste starts at the top left corner of the
    // selection, whose numbers are left, top, right, bottom; {3, 3, 1, 2} therefore starts at
    // column 1, row 2. The grid does not grow, and what runs past its edge is dropped.
    const Rows blank(4, std::vector<std::string>(4, "."));
    struct Case {
        const char* name;
        const char* text;
        TGridRect selection;
        Rows result;
    } cases[] = {
        {"tab and CR LF",
         "a\tb\r\nc\td",
         {1, 1, 1, 1},
         {{".", ".", ".", "."}, {".", "a", "b", "."}, {".", "c", "d", "."}, {".", ".", ".", "."}}},
        {"LF only",
         "a\tb\nc\td\n",
         {1, 1, 1, 1},
         {{".", ".", ".", "."}, {".", "a", "b", "."}, {".", "c", "d", "."}, {".", ".", ".", "."}}},
        {"CR only",
         "a\tb\rc\td\r",
         {1, 1, 1, 1},
         {{".", ".", ".", "."}, {".", "a", "b", "."}, {".", "c", "d", "."}, {".", ".", ".", "."}}},
        {"mixed line ends",
         "a\r\nb\nc\rd",
         {0, 0, 0, 0},
         {{"a", ".", ".", "."}, {"b", ".", ".", "."}, {"c", ".", ".", "."}, {"d", ".", ".", "."}}},
        {"clipped at the column count",
         "a\tb\tc\r\nd\te\tf",
         {2, 0, 2, 0},
         {{".", ".", "a", "b"}, {".", ".", "d", "e"}, {".", ".", ".", "."}, {".", ".", ".", "."}}},
        {"clipped at the row count",
         "1\n2\n3\n4",
         {0, 2, 0, 2},
         {{".", ".", ".", "."}, {".", ".", ".", "."}, {"1", ".", ".", "."}, {"2", ".", ".", "."}}},
        {"empty cells keep what was there",
         "a\t\tc\r\n\tx",
         {0, 0, 0, 0},
         {{"a", ".", "c", "."}, {".", "x", ".", "."}, {".", ".", ".", "."}, {".", ".", ".", "."}}},
        {"selection given backwards",
         "a\tb",
         {3, 3, 1, 2},
         {{".", ".", ".", "."}, {".", ".", ".", "."}, {".", "a", "b", "."}, {".", ".", ".", "."}}},
        {"nothing", "", {0, 0, 0, 0}, blank},
    };
    for (const Case& c : cases) {
        auto grid = MakeGrid(blank);
        grid->Selection = c.selection;
        SetTransferTextToGrid(c.text, grid.get());
        EXPECT_EQ(Contents(grid.get()), c.result) << c.name;
    }
}

TEST(Gridtext, PasteReadsNoFurtherThanItsLength)
{
    // The text ends right before a page that cannot be read, with no zero byte after it.
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    size_t page = info.dwPageSize;
    auto* base =
        static_cast<char*>(VirtualAlloc(nullptr, 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    ASSERT_NE(base, nullptr);
    DWORD old;
    ASSERT_TRUE(VirtualProtect(base + page, page, PAGE_NOACCESS, &old));
    const std::string text = "a\tb\r\nc\td";
    // The last byte of the text sits right before the protected page, so reading even one byte too
    // many faults instead of passing unnoticed.
    char* start = base + page - text.size();
    memcpy(start, text.data(), text.size());

    auto grid = MakeGrid(Rows(2, std::vector<std::string>(2)));
    SetTransferTextToGrid(start, text.size(), grid.get());
    EXPECT_EQ(Contents(grid.get()), (Rows{{"a", "b"}, {"c", "d"}}));
    // A zero byte inside the length ends the text earlier.
    auto second = MakeGrid(Rows(2, std::vector<std::string>(2)));
    SetTransferTextToGrid("a\0b", 3, second.get());
    EXPECT_EQ(Contents(second.get()), (Rows{{"a", ""}, {"", ""}}));
    VirtualFree(base, 0, MEM_RELEASE);
}

TEST(Gridtext, PasteFromTheClipboard)
{
    // The clipboard needs an owner window: after OpenClipboard with a null window, EmptyClipboard
    // leaves it without an owner and SetClipboardData fails.
    TForm owner(nullptr);
    ASSERT_TRUE(OpenClipboard(owner.Handle));
    EmptyClipboard();
    const wchar_t text[] = L"Имя\tРазмер\nфайл\t12";
    // The clipboard wants a movable block, and sizeof counts the terminating zero that
    // CF_UNICODETEXT requires. Once SetClipboardData succeeds the system owns the block, so it is
    // not freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(text));
    ASSERT_NE(block, nullptr);
    memcpy(GlobalLock(block), text, sizeof(text));
    GlobalUnlock(block);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    CloseClipboard();

    auto grid = MakeGrid(Rows(3, std::vector<std::string>(3)));
    grid->Selection = TGridRect{1, 1, 1, 1};
    EXPECT_TRUE(PasteClipboardToGrid(grid.get()));
    EXPECT_EQ(Contents(grid.get()), (Rows{{"", "", ""}, {"", "Имя", "Размер"}, {"", "файл", "12"}}));

    ASSERT_TRUE(OpenClipboard(owner.Handle));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(PasteClipboardToGrid(grid.get()));
}

TEST(Gridtext, SortedRectangles)
{
    // Each axis is sorted by itself: 5 and 2 change places, while 1 and 7 are already in order.
    // isEqual below ignores the order of the corners in the same way.
    TRect r = SortRect(5, 1, 2, 7);
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 5);
    EXPECT_EQ(r.bottom, 7);
    EXPECT_EQ(SortGridRect(3, 4, 1, 2), (TGridRect{1, 2, 3, 4}));
    EXPECT_EQ(SortGridRect(TGridRect{1, 4, 3, 2}), (TGridRect{1, 2, 3, 4}));
    EXPECT_TRUE(isEqual(TGridRect{3, 4, 1, 2}, TGridRect{1, 2, 3, 4}));
    EXPECT_FALSE(isEqual(TGridRect{3, 4, 1, 2}, TGridRect{1, 2, 3, 5}));
}

TEST(Gridtext, AddValAddsAListViewRow)
{
    TForm form(nullptr);
    auto* view = new TListView(&form);
    view->Parent = &form;
    AddVal(view, "файл.txt", "12 КБ");
    AddVal(view, "b", "");
    ASSERT_EQ(view->Items->Count, 2);
    // The count is asked of the native control as well, so a row kept only in the Items object
    // would not pass. The caption is read back the same way below.
    EXPECT_EQ(SendMessageW(view->Handle, LVM_GETITEMCOUNT, 0, 0), 2);
    wchar_t caption[64] = {};
    LVITEMW item{};
    item.pszText = caption;
    item.cchTextMax = 64;
    SendMessageW(view->Handle, LVM_GETITEMTEXTW, 0, LPARAM(&item));
    EXPECT_EQ(std::wstring(caption), L"файл.txt");
    TListItem* first = (*view->Items)[0];
    EXPECT_EQ(first->Caption, AnsiString("файл.txt"));
    ASSERT_EQ(first->SubItems->Count, 1);
    EXPECT_EQ(first->SubItems->Strings[0], AnsiString("12 КБ"));
    EXPECT_EQ((*view->Items)[1]->Index, 1);
}

TEST(Gridtext, GridModel)
{
    TStringGrid grid(nullptr);
    EXPECT_EQ(grid.ColCount, 5);
    EXPECT_EQ(grid.RowCount, 5);
    grid.Cells[4][4] = "corner";
    // The selection lies in rows and columns 3 and 4. Once the grid is 3 x 3 the highest index is
    // 2, so all four edges move to 2.
    grid.Selection = TGridRect{4, 4, 3, 3};
    grid.ColCount = 3;
    grid.RowCount = 3;
    EXPECT_EQ(grid.Selection, (TGridRect{2, 2, 2, 2})); // kept inside the grid
    grid.ColCount = 5;
    grid.RowCount = 5;
    EXPECT_EQ(grid.Cells[4][4].str(), ""); // cut off cells are gone
    // Reading outside the grid gives an empty text, while writing there throws.
    EXPECT_EQ(grid.Cells[9][0].str(), "");
    EXPECT_THROW(grid.Cells[9][0] = "x", EInvalidGridOperation);
    EXPECT_THROW(grid.RowCount = -1, EInvalidGridOperation);

    // A column's string list works on the grid's own cells. Its length is the row count, so Add
    // throws, and Clear empties the cells but leaves the rows in place.
    grid.Cols[1]->Strings[2] = "c";
    EXPECT_EQ(grid.Cells[1][2].str(), "c");
    EXPECT_EQ(grid.Cols[1]->Count, 5);
    EXPECT_THROW(grid.Cols[1]->Add("x"), EInvalidGridOperation);
    grid.Cols[1]->Clear();
    EXPECT_EQ(grid.Cells[1][2].str(), "");
    EXPECT_EQ(grid.RowCount, 5);
}
