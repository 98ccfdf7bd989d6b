/*
 * Exercises a two-level array: `rows` holds the rows, each row holds its own cells and length, and
 * either level may carry index tables that map logical positions to physical ones. Cell resolves
 * positions through the current tables, while `rows.data` reaches storage directly, so the tests
 * set up one view and check it against the other. The helpers read and write physical storage, and
 * replace table entries with known orders so that expected values can be worked out by hand. A
 * table has to exist before it can be overwritten, hence the Sort call ahead of each SetTable.
 * Every test builds its own arrays and shares no state with the others.
 */
#include "kelmlib/base/Array2d.h"

#include "kelmlib/base/kl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Physical row lengths.
template <class T>
std::vector<int> Lengths(const Array2d<T>& a)
{
    std::vector<int> out;
    for (int32_t r = 0; r < a.rows.count; ++r)
        out.push_back(a.rows.data[r].count);
    return out;
}

std::vector<unsigned> Entries(const vArray<unsigned>* table)
{
    // A missing table reads as an empty one, so tests that care about the difference check the
    // pointer separately.
    if (!table)
        return {};
    return std::vector<unsigned>(table->data, table->data + table->count);
}

void SetTable(vArray<unsigned>* table, std::vector<unsigned> entries)
{
    // The table is sized first because the copy writes straight into its storage. The pointer is
    // not checked, so the caller must already have a current table.
    table->SetSize(int32_t(entries.size()));
    std::copy(entries.begin(), entries.end(), table->data);
}

// Each cell holds row * 10 + column of where it was written physically.
void Number(Array2d<int>& a, int rows, int columns)
{
    a.SetSize(rows, columns);
    // Writing through `rows.data` bypasses the index tables, so a value read later through Cell
    // tells which physical cell was reached: 12 is row 1, column 2.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            a.rows.data[r].data[c] = r * 10 + c;
}

// The block of cells that a FillRect changed in an array of zeros: the cells set to 1.
std::vector<std::pair<int, int>> Filled(Array2d<int>& a)
{
    // Cells are collected in physical row-major order, and expected lists must use the same order
    // to compare equal.
    std::vector<std::pair<int, int>> out;
    for (int32_t r = 0; r < a.rows.count; ++r)
        for (int32_t c = 0; c < a.rows.data[r].count; ++c)
            if (a.rows.data[r].data[c] == 1)
                out.emplace_back(r, c);
    return out;
}

} // namespace

TEST(Array2d, ConstructionSetsTheRowsGrowth)
{
    Array2d<kl> a;
    EXPECT_EQ(a.rows.count, 0);
    EXPECT_EQ(a.rows.growStep, 5);
    EXPECT_TRUE(a.rows.flags & stepFollowsCapacity);
    EXPECT_TRUE(a.rows.flags & copyElementwise);
    a.rows.SetSize(1);
    EXPECT_EQ(a.rows.data[0].growStep, 6) << "rows made later keep the row defaults";
}

TEST(Array2d, SetSizeMakesEveryRowEqual)
{
    Array2d<kl> a;
    a.SetSize(3, 4);
    EXPECT_EQ(Lengths(a), (std::vector<int>{4, 4, 4}));
    EXPECT_EQ(a.GetMaxColCount(), 4);
    EXPECT_EQ(a.Cell(2, 3).count, 0);
    // Access past the end of a row lengthens that row alone: column 6 makes row 1 seven cells
    // long. The next SetSize evens the rows out again.
    a.Cell(1, 6) = kl("x");
    EXPECT_EQ(Lengths(a), (std::vector<int>{4, 7, 4}));
    a.SetSize(3, 2);
    EXPECT_EQ(Lengths(a), (std::vector<int>{2, 2, 2}));
    a.SetSize(0, 4);
    EXPECT_EQ(a.rows.count, 0);
    EXPECT_EQ(a.GetMaxColCount(), 0);

    Array2d<int> numbers;
    numbers.SetSize(2, 3);
    EXPECT_EQ(numbers.Cell(1, 2), 0) << "number cells start as zero";
}

TEST(Array2d, SetSizeExtendsCurrentTables)
{
    Array2d<int> a;
    Number(a, 2, 2);
    // Sort is called here for the table it makes current; its resulting order is overwritten at
    // once.
    a.rows.Sort(0, 0);
    SetTable(a.rows.CurrentTable(), {1, 0});
    a.rows.data[0].Sort(0, 0);
    SetTable(a.rows.data[0].CurrentTable(), {1, 0});
    // Growth appends identity entries: the row table gains 2, 3, 4 and row 0's table gains 2. Row
    // 1 was never sorted and stays without a table.
    a.SetSize(5, 3);
    EXPECT_EQ(Entries(a.rows.CurrentTable()), (std::vector<unsigned>{1, 0, 2, 3, 4}));
    EXPECT_EQ(Entries(a.rows.data[0].CurrentTable()), (std::vector<unsigned>{1, 0, 2}));
    EXPECT_EQ(a.rows.data[1].CurrentTable(), nullptr);
    // Logical row 1 is physical row 0, whose table sends column 0 to physical column 1, which
    // holds 1.
    EXPECT_EQ(a.Cell(1, 0), 1);
    EXPECT_EQ(a.Cell(4, 2), 0);
}

// Shrinking either level drops the table entries that name rows or cells no longer there.
TEST(Array2d, ShrinkingDropsTableEntriesPastTheEnd)
{
    Array2d<int> a;
    Number(a, 3, 3);
    a.rows.Sort(0, 0);
    SetTable(a.rows.CurrentTable(), {2, 1, 0});
    a.rows.data[0].Sort(0, 0);
    SetTable(a.rows.data[0].CurrentTable(), {2, 0, 1});
    // Surviving entries keep their relative order: {2, 1, 0} becomes {1, 0}, and {2, 0, 1} becomes
    // {0, 1}.
    a.SetSize(2, 2);
    EXPECT_EQ(Entries(a.rows.CurrentTable()), (std::vector<unsigned>{1, 0}));
    EXPECT_EQ(Entries(a.rows.data[0].CurrentTable()), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(a.Cell(0, 0), 10);
    EXPECT_EQ(a.Cell(1, 1), 1);

    a.SetSize(2, 0);
    EXPECT_EQ(Lengths(a), (std::vector<int>{0, 0}));
    ASSERT_NE(a.rows.data[0].indexTables, nullptr) << "the tables themselves stay";
    EXPECT_EQ(a.rows.data[0].currentTable, 0);
    EXPECT_EQ(Entries(a.rows.data[0].CurrentTable()), std::vector<unsigned>{});
}

TEST(Array2d, CellGoesThroughBothTables)
{
    Array2d<int> a;
    Number(a, 2, 3);
    a.rows.Sort(0, 0);
    SetTable(a.rows.CurrentTable(), {1, 0});
    EXPECT_EQ(a.Cell(0, 2), 12);
    EXPECT_EQ(a.Cell(1, 2), 2);
    a.rows.data[1].Sort(0, 0);
    // The table has two entries for a row of three cells. Column 2 lies past them and still
    // reaches physical cell 2, which holds 12.
    SetTable(a.rows.data[1].CurrentTable(), {1, 0});
    EXPECT_EQ(a.Cell(0, 0), 11);
    EXPECT_EQ(a.Cell(0, 1), 10);
    EXPECT_EQ(a.Cell(0, 2), 12);

    // Valid entries here are 0 to 2 for the cells and 0 to 1 for the rows, so 3 and then 2 are the
    // first values out of range at each level.
    a.rows.data[1].CurrentTable()->data[0] = 3;
    EXPECT_THROW(a.Cell(0, 0), const char*);
    a.rows.CurrentTable()->data[1] = 2;
    EXPECT_THROW(a.Cell(1, 0), const char*);
}

TEST(Array2d, ApplyIndexTableMakesBothLevelsPhysical)
{
    Array2d<kl> a;
    a.SetSize(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a.rows.data[r].data[c] = kl((std::to_string(r) + std::to_string(c)).c_str());
    a.rows.Sort(0, 0);
    SetTable(a.rows.CurrentTable(), {2, 0, 1});
    a.rows.data[0].Sort(0, 0);
    SetTable(a.rows.data[0].CurrentTable(), {1, 2, 0});
    a.rows.data[2].Sort(2, 0); // "20" "21" "22" descending

    // The logical view is recorded before the tables are applied, since it is the expected
    // physical layout afterwards. Logical row 0 is physical row 2 in descending order, and logical
    // row 1 is physical row 0 read through {1, 2, 0}.
    std::vector<std::string> logical;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            logical.push_back(a.Cell(r, c).data);
    EXPECT_EQ(logical, (std::vector<std::string>{"22", "21", "20", "01", "02", "00", "10", "11", "12"}));

    a.ApplyIndexTable();
    std::vector<std::string> physical;
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(a.rows.data[r].indexTables, nullptr);
        EXPECT_EQ(a.rows.data[r].currentTable, -1);
        for (int c = 0; c < 3; ++c)
            physical.push_back(a.rows.data[r].data[c].data);
    }
    EXPECT_EQ(physical, logical);
    EXPECT_EQ(a.rows.indexTables, nullptr);
    EXPECT_EQ(a.rows.currentTable, -1);
}

TEST(Array2d, FillRectClampsRowsAndGrowsColumns)
{
    using Cells = std::vector<std::pair<int, int>>;
    // The column count comes before the row count, as in FillRect. Rows outside the array are
    // clipped: three rows from -1 fill only rows 0 and 1. A row count of -1 runs to the last row,
    // and the final case has a start and count whose sum exceeds a 32-bit int.
    struct Case {
        int firstRow, firstColumn, columnCount, rowCount;
        Cells cells;
    } cases[] = {
        {-1, 0, 2, 3, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        {4, 0, 1, 3, {{4, 0}}},
        {5, 0, 2, 2, {}},
        {7, 0, 2, 2, {}},
        {-3, 1, 1, 2, {}},
        {3, 2, 1, -1, {{3, 2}, {4, 2}}},
        {1, 1, 0, 2, {}},
        {0x7FFFFFF0, 0, 1, 0x7FFFFFF0, {}},
    };
    for (const Case& c : cases) {
        Array2d<int> a;
        a.SetSize(5, 4);
        int one = 1;
        a.FillRect(c.firstRow, c.firstColumn, one, c.columnCount, c.rowCount);
        EXPECT_EQ(Filled(a), c.cells)
            << c.firstRow << " " << c.firstColumn << " " << c.columnCount << " " << c.rowCount;
        EXPECT_EQ(a.GetMaxColCount(), 4);
    }

    Array2d<int> a;
    a.SetSize(5, 4);
    int one = 1;
    // Only the touched rows grow, from 4 to 8 cells; the skipped columns 4 and 5 are zero.
    a.FillRect(1, 6, one, 2, 2);
    EXPECT_EQ(Lengths(a), (std::vector<int>{4, 8, 8, 4, 4}));
    EXPECT_EQ(a.GetMaxColCount(), 8);
    EXPECT_EQ(Filled(a), (Cells{{1, 6}, {1, 7}, {2, 6}, {2, 7}}));
    EXPECT_EQ(a.Cell(1, 5), 0);
}

TEST(Array2d, FillRectThroughTables)
{
    Array2d<int> a;
    a.SetSize(3, 3);
    a.rows.Sort(0, 0);
    SetTable(a.rows.CurrentTable(), {2, 1, 0});
    int one = 1;
    a.FillRect(0, 0, one, 1, 1);
    EXPECT_EQ(a.rows.data[2].data[0], 1) << "rows are logical";
}

// The value may be a cell of the array itself, whose row moves when it grows.
TEST(Array2d, FillRectWithOneOfItsOwnCells)
{
    Array2d<kl> a;
    a.SetSize(2, 1);
    a.Cell(0, 0) = kl("seed");
    a.FillRect(0, 0, a.Cell(0, 0), 200, 2);
    EXPECT_EQ(a.GetMaxColCount(), 200);
    EXPECT_STREQ(a.Cell(1, 199).data, "seed");
    EXPECT_STREQ(a.Cell(0, 100).data, "seed");
}

TEST(Array2d, InsertAndDeleteColumnsInEveryRow)
{
    Array2d<int> a;
    Number(a, 2, 3);
    // Uneven rows show that vArrayEnd is resolved for each row: the new cells start at index 3 in
    // row 0 and at 4 in row 1.
    a.rows.data[1].SetSize(4);
    a.rows.data[1].data[3] = 13;
    a.InsertColumns(vArrayEnd, 2);
    EXPECT_EQ(Lengths(a), (std::vector<int>{5, 6}));
    EXPECT_EQ(a.rows.data[0].data[3], 0);
    EXPECT_EQ(a.rows.data[1].data[5], 0);
    EXPECT_EQ(a.rows.data[1].data[3], 13);

    a.InsertColumns(1, 1);
    EXPECT_EQ(Lengths(a), (std::vector<int>{6, 7}));
    EXPECT_EQ(a.rows.data[0].data[1], 0);
    EXPECT_EQ(a.rows.data[0].data[2], 1);

    a.DeleteColumns(0, 2);
    EXPECT_EQ(Lengths(a), (std::vector<int>{4, 5}));
    EXPECT_EQ(a.rows.data[1].data[0], 11);
    // The count is cut off at each row's end, so rows of 4 and 5 cells both finish with 3.
    a.DeleteColumns(3, 100);
    EXPECT_EQ(Lengths(a), (std::vector<int>{3, 3}));
}

TEST(Array2d, SetGrowthReachesExistingRowsOnly)
{
    Array2d<kl> a;
    a.SetSize(3, 2);
    a.SetGrowth(5, 1024, true, true);
    EXPECT_EQ(a.rows.growStep, 5);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(a.rows.data[r].growStep, 1024);
        EXPECT_TRUE(a.rows.data[r].flags & stepFollowsCapacity);
    }
    a.SetGrowth(7, 9, false, false);
    EXPECT_EQ(a.rows.growStep, 7);
    EXPECT_FALSE(a.rows.flags & stepFollowsCapacity);
    EXPECT_EQ(a.rows.data[2].growStep, 9);
    EXPECT_FALSE(a.rows.data[2].flags & stepFollowsCapacity);
    // The new row has the constructor's step of 6, not the 9 given to the rows that existed at the
    // SetGrowth call.
    a.rows.SetSize(4);
    EXPECT_EQ(a.rows.data[3].growStep, 6);
    EXPECT_TRUE(a.rows.data[3].flags & stepFollowsCapacity);
}

TEST(Array2d, CopiesRowsWhole)
{
    Array2d<kl> a;
    a.SetSize(2, 2);
    a.Cell(1, 1) = kl("x");
    // Descending order puts "x" from physical cell 1 at logical column 0, so reading it there
    // after the reallocation proves that the table came along.
    a.rows.data[1].Sort(2, 0);
    a.rows.SetSize(40); // reallocation copies the rows with their tables
    EXPECT_STREQ(a.Cell(1, 0).data, "x");
    EXPECT_EQ(a.rows.data[1].currentTable, 0);
}
