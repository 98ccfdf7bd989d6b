/*
 * Checks the sizing of string-grid columns and rows, the prepared drawing records and the cell
 * drawing that uses them, all on real TStringGrid objects. The sizing tests measure texts through
 * the grid's own canvas and compare the resulting widths and heights, so they need no shown
 * window. The drawing tests put grids on a shown form, let an OnDrawCell handler pass each cell to
 * DrawVarVisCell, force a repaint and then read pixels back. Cells and selection therefore have to
 * be set before Show, and pixels read after it.
 */
#include "kelmlib/components/Gridcells_win.h"

#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Columns 0 and 1 have one long text each (column 0 in row 0, column 1 in row 3), column 2 the
// long text of column 1 but a width of 1000 already; every other cell holds "a".
struct MeasuredGrid {
    // Created without an owner, so the unique_ptr alone frees the grid.
    std::unique_ptr<TStringGrid> grid = std::make_unique<TStringGrid>(nullptr);
    const AnsiString long0 = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    const AnsiString long1 = "a text far longer than a column of sixty-four pixels";
    int l0 = 0; // their widths in the grid's font
    int l1 = 0;
    int rowHeight = 0; // the tallest text of row 0

    MeasuredGrid()
    {
        grid->ColCount = 3;
        grid->RowCount = 4;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                grid->Cells[c][r] = "a";
        grid->Cells[0][0] = long0;
        grid->Cells[1][3] = long1;
        grid->Cells[2][3] = long1;
        grid->ColWidths[2] = 1000;
        // Lower than a line of text, so growth of row 0 always shows as a change from 4.
        grid->RowHeights[0] = 4;
        TCanvas& canvas = *grid->Canvas;
        // Must precede the measuring: TextWidth and TextHeight use the canvas's font, and the
        // expected sizes are those of the grid's font.
        canvas.Font->Assign(grid->Font);
        l0 = canvas.TextWidth(long0);
        l1 = canvas.TextWidth(long1);
        rowHeight = std::max(canvas.TextHeight(long0), canvas.TextHeight("a"));
    }
    std::vector<int> Widths() const { return {grid->ColWidths[0], grid->ColWidths[1], grid->ColWidths[2]}; }
};

TEST(OptimizeGridCellsLength, WidensColumnsAndRowZeroAndNeverShrinks)
{
    MeasuredGrid m;
    // These guard the table below: both long texts must outgrow the starting width of 64 with the
    // smallest margin, and column 2 must stay wide enough even with the largest margin, 20.
    // Otherwise a case could pass without any widening, or column 2 would have to grow.
    ASSERT_GT(m.l0 + 5, 64);
    ASSERT_GT(m.l1 + 5, 64);
    ASSERT_LT(m.l1 + 20, 1000);
    struct Case {
        const char* what;
        int mode;
        // When false, a null task is passed; the column range, row count and direction in that
        // entry then have no effect, and its margin serves only to work out the expected widths.
        bool task;
        int firstCol, lastCol, rows;
        bool fromEnd;
        int margin;
        std::vector<int> widths; // -1 and -2: l0 and l1 plus the margin
        bool rowZeroGrows;
    };
    // The long texts in rows 0 and 3 reveal which rows were scanned. The last two rows are 2 and
    // 3, so only column 1 grows; the first two are 0 and 1, so only column 0 does. A count of -1
    // or 10 covers all four rows. In "one column" row 0 still grows although column 0 is left out.
    const Case cases[] = {
        {"defaults, columns", 0, false, 0, 0, 0, false, 5, {-1, -2, 1000}, false},
        {"defaults, row 0", 1, false, 0, 0, 0, false, 5, {64, 64, 1000}, true},
        {"defaults, both", 2, false, 0, 0, 0, false, 5, {-1, -2, 1000}, true},
        {"other mode", 3, false, 0, 0, 0, false, 5, {64, 64, 1000}, false},
        {"negative mode", -1, false, 0, 0, 0, false, 5, {64, 64, 1000}, false},
        {"last two rows", 0, true, 0, 2, 2, true, 5, {64, -2, 1000}, false},
        {"first two rows", 0, true, 0, 2, 2, false, 5, {-1, 64, 1000}, false},
        {"more rows than the grid's", 0, true, 0, 2, 10, true, 5, {-1, -2, 1000}, false},
        {"all rows, wide margin", 0, true, 0, 2, -1, false, 20, {-1, -2, 1000}, false},
        {"one column", 2, true, 1, 1, -1, true, 5, {64, -2, 1000}, true},
        {"columns beyond the grid", 0, true, -3, 99, -1, true, 5, {-1, -2, 1000}, false},
        {"no rows", 0, true, 0, 2, 0, true, 5, {64, 64, 1000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh grid for each case, because widths only grow and would carry over into the next
        // one.
        MeasuredGrid g;
        STRINGGRIDOPTIMIZETASK task(g.grid.get());
        task.FirstCol = c.firstCol;
        task.LastCol = c.lastCol;
        task.RowsCount = c.rows;
        task.FromEnd = c.fromEnd;
        task.Margin = c.margin;
        OptimizeGridCellsLength(g.grid.get(), c.mode, c.task ? &task : nullptr);
        std::vector<int> expected = c.widths;
        // Real widths are positive, so the negative markers cannot be mistaken for one. If l0 were
        // 400, -1 with a margin of 20 would become 420.
        for (int& w : expected)
            w = w == -1 ? g.l0 + c.margin : w == -2 ? g.l1 + c.margin : w;
        EXPECT_EQ(g.Widths(), expected);
        EXPECT_EQ(g.grid->RowHeights[0], c.rowZeroGrows ? g.rowHeight + 2 : 4);
        // Only row 0 may change height; row 1 keeps its starting 24 in every mode.
        EXPECT_EQ(g.grid->RowHeights[1], 24);
    }

    // Row 0 higher than its texts, columns wider than theirs: nothing gets smaller.
    MeasuredGrid g;
    g.grid->RowHeights[0] = 60;
    // More than the l0 + 5 the call would ask for, so column 0 must stay. Column 1 still widens,
    // which shows that the call did its work.
    g.grid->ColWidths[0] = g.l0 + 40;
    OptimizeGridCellsLength(g.grid.get(), 2, nullptr);
    EXPECT_EQ(g.grid->RowHeights[0], 60);
    EXPECT_EQ(g.Widths(), (std::vector<int>{g.l0 + 40, g.l1 + 5, 1000}));
}

TEST(STRINGGRIDOPTIMIZETASK, TakesItsDefaultsFromTheGrid)
{
    MeasuredGrid m;
    const STRINGGRIDOPTIMIZETASK task(m.grid.get());
    EXPECT_EQ(task.FirstCol, 0);
    EXPECT_EQ(task.LastCol, 2);
    EXPECT_EQ(task.RowsCount, 4);
    EXPECT_TRUE(task.FromEnd);
    EXPECT_EQ(task.Margin, 5);
}

TEST(VARVISSTRUCT, PreparedRecords)
{
    struct Case {
        const char* what;
        // A pointer to member function lets one loop run every preparing method on the same kind
        // of record.
        void (VARVISSTRUCT::*set)();
        std::vector<std::pair<int, int>> flags; // column, flags; all others 0
    };
    const Case cases[] = {
        {"SetNormal00", &VARVISSTRUCT::SetNormal00, {}},
        {"SetDefaults", &VARVISSTRUCT::SetDefaults, {{1, 0x1}, {2, 0x8}, {3, 0x1}}},
        {"SetDefaults2", &VARVISSTRUCT::SetDefaults2, {{1, 0x1}, {2, 0x9}, {3, 0x1}}},
        {"Set1", &VARVISSTRUCT::Set1, {{0, 0x1}, {2, 0x8}, {3, 0x1}, {5, 0x10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VARVISSTRUCT record;
        std::memset(&record, 0x5A, sizeof record); // what was there before is all replaced
        (record.*c.set)();
        for (int col = 0; col < VARVISSTRUCT::columns; ++col) {
            int flags = 0;
            for (const auto& [at, f] : c.flags)
                if (at == col)
                    flags = f;
            const VARVISCOLUMN& column = record.Cols[col];
            EXPECT_EQ(column.Flags, flags) << col;
            // The OR is 0 only if all four colours are 0, so one check covers them.
            EXPECT_EQ(column.FontColor | column.SelFontColor | column.OddColor | column.EvenColor, 0) << col;
        }
        EXPECT_EQ(record.OddColor, 0xFFFFFF);
        EXPECT_EQ(record.EvenColor, 0xE9E9E9);
        EXPECT_EQ(record.SelOddColor, 0x800040);
        EXPECT_EQ(record.SelEvenColor, 0x6A0035);
    }
    EXPECT_EQ(VarVisDefaults()->Cols[2].Flags, 0x8);
    EXPECT_EQ(VarVisDefaults()->Cols[1].Flags, 0x1);
    EXPECT_EQ(VarVisNormal00()->Cols[1].Flags, 0);
    EXPECT_EQ(VarVisNormal00()->EvenColor, 0xE9E9E9);
    // Compares addresses, not contents.
    EXPECT_EQ(VarVisDefaults(), VarVisDefaults()); // one record, kept
}

// A grid on a shown form whose cells are all drawn by DrawVarVisCell with the record.
struct DrawnGrid {
    TStringGrid* grid;
    // Only the pointer is kept, so the record must live as long as the grid is painted, and
    // changes to it show at the next paint.
    const VARVISSTRUCT* record;

    DrawnGrid(TForm& form, int left, int cols, int rows, int fixed, const VARVISSTRUCT* record)
        : grid(new TStringGrid(&form)), record(record)
    {
        // Each row takes its 18 pixels plus one for the grid line; 2 columns and 10 rows give 130
        // x 200, so every cell is in view and its pixels can be read.
        grid->SetBounds(left, 10, 60 * cols + 10, 19 * rows + 10);
        grid->DefaultColWidth = 60;
        grid->DefaultRowHeight = 18;
        grid->ColCount = cols;
        grid->RowCount = rows;
        // Set after the counts, since a grid must have more columns and rows than fixed ones.
        grid->FixedCols = fixed;
        grid->FixedRows = fixed;
        grid->ScrollBars = ssNone;
        // Keeps the grid from painting cell backgrounds and texts itself, so what is read there
        // comes from the handler.
        grid->DefaultDrawing = false;
        // The handler holds this object's address, so a DrawnGrid must not be copied or moved. The
        // constructor's parameter hides the member of the same name, hence this->record.
        grid->OnDrawCell = [this](TObject*, int col, int row, const TRect& rect, TGridDrawState state) {
            DrawVarVisCell(grid, col, row, rect, state, this->record, nullptr);
        };
        grid->Parent = &form;
    }
    void Show()
    {
        InvalidateRect(grid->Handle, nullptr, FALSE);
        // Paints at once instead of when the message queue runs empty, so the cells are drawn
        // before any pixel is read.
        UpdateWindow(grid->Handle);
        PumpPending();
    }
    TRect Cell(int col, int row) { return grid->CellRect(col, row); }
    COLORREF Pixel(int x, int y) { return PixelOf(grid->Handle, x, y); }
    // The cell's pixels, row by row.
    std::vector<COLORREF> Pixels(int col, int row)
    {
        const TRect r = Cell(col, row);
        std::vector<COLORREF> pixels;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
    // Counts the pixels that have the colour, or with equal false those that do not: with 3
    // matches among 10 pixels the answers are 3 and 7.
    int CountOf(int col, int row, COLORREF colour, bool equal)
    {
        int n = 0;
        for (COLORREF p : Pixels(col, row))
            n += (p == colour) == equal;
        return n;
    }
};

COLORREF Grey(double level)
{
    const int g = int(level); // trunc: the levels are positive
    return RGB(g, g, g);
}

TEST(DrawVarVisCell, NumbersAnEmptyFixedCellAndShadesTheFixedCells)
{
    ShownForm form(100, 100, 400, 300);
    DrawnGrid drawn(form, 10, 2, 10, 1, VarVisNormal00());
    // The reference has the 7 typed in where the other grid leaves the cell empty, so the two
    // pictures can be compared without knowing the font's shapes.
    DrawnGrid reference(form, 150, 2, 10, 1, VarVisNormal00());
    drawn.grid->Cells[0][8] = "ab";
    reference.grid->Cells[0][7] = "7";
    reference.grid->Cells[0][8] = "ab";
    drawn.Show();
    reference.Show();

    // Drawing also stores the number in the cell, which is why this is checked after Show.
    EXPECT_EQ(drawn.grid->Cells[0][7], "7");
    EXPECT_EQ(drawn.grid->Cells[0][8], "ab"); // a text of its own is kept
    EXPECT_EQ(drawn.grid->Cells[0][0], "");   // row 0 is not numbered
    // The numbered cell shows exactly what a cell holding "7" shows, and that is more than the
    // shade: the 7 is drawn.
    const std::vector<COLORREF> seven = drawn.Pixels(0, 7);
    EXPECT_EQ(seven, reference.Pixels(0, 7));
    EXPECT_NE(seven, drawn.Pixels(0, 5)); // row 5 holds "5"
    const TRect cell = drawn.Cell(0, 7);
    const int w = drawn.grid->ColWidths[0];
    int text = 0;
    // Counts the pixels that differ from the bare shade. With a width of 60 the shade is 255 at
    // the left edge, 191 at pixel 30 and 129 at pixel 59.
    for (int y = cell.top; y < cell.bottom; ++y)
        for (int i = 0; i < w; ++i)
            text += drawn.Pixel(cell.left + i, y) != Grey(255 - i * 128.0 / w);
    EXPECT_GT(text, 0);
    // Below the text the shade runs from left to right over the column's width.
    for (int i : {0, 1, w / 2, w - 1})
        EXPECT_EQ(drawn.Pixel(cell.left + i, cell.bottom - 1), Grey(255 - i * 128.0 / w)) << i;
    // Row 0 runs from top to bottom over its height, in the fixed column and beyond it.
    const int h = drawn.grid->RowHeights[0];
    for (int col : {0, 1}) {
        const TRect head = drawn.Cell(col, 0);
        for (int i : {0, 1, h / 2, h - 1})
            EXPECT_EQ(drawn.Pixel(head.right - 1, head.top + i), Grey(255 - i * 128.0 / h))
                << col << " " << i;
    }
}

TEST(DrawVarVisCell, DefaultsHideColumnsOneAndThreeMakeTwoBoldAndStripeTheRows)
{
    ShownForm form(100, 100, 480, 200);
    DrawnGrid drawn(form, 10, 6, 4, 0, VarVisDefaults());
    // The same text everywhere, so differences between unselected cells of one row come from the
    // record's column flags alone.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 4; ++r)
            drawn.grid->Cells[c][r] = "Mmm";
    // Column 0, rows 0 and 1: one even and one odd row are selected, while columns 1 to 5 keep
    // their plain stripes.
    TGridRect block;
    block.Left = 0;
    block.Right = 0;
    block.Top = 0;
    block.Bottom = 1;
    drawn.grid->Selection = block;
    drawn.Show();

    const COLORREF white = 0xFFFFFF, grey = 0xE9E9E9;
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE(r);
        // Rows count from 0, so the top row is even and grey.
        const COLORREF background = r % 2 ? white : grey;
        for (int c = 1; c <= 5; ++c) {
            const TRect cell = drawn.Cell(c, r);
            // The bottom right corner lies clear of the text and shows the background alone.
            EXPECT_EQ(drawn.Pixel(cell.right - 1, cell.bottom - 1), background) << c;
        }
        // Hidden columns: nothing but the background.
        EXPECT_EQ(drawn.CountOf(1, r, background, false), 0);
        EXPECT_EQ(drawn.CountOf(3, r, background, false), 0);
        // The same text, bold in column 2.
        const int plain = drawn.CountOf(4, r, background, false);
        // Without this, a blank column 4 would let almost anything in column 2 pass as bold.
        EXPECT_GT(plain, 0);
        EXPECT_GT(drawn.CountOf(2, r, background, false), plain);
    }
    // The selected cells take the record's selected backgrounds.
    const TRect even = drawn.Cell(0, 0), odd = drawn.Cell(0, 1);
    EXPECT_EQ(drawn.Pixel(even.right - 1, even.bottom - 1), COLORREF(0x6A0035));
    EXPECT_EQ(drawn.Pixel(odd.right - 1, odd.bottom - 1), COLORREF(0x800040));
}

TEST(DrawVarVisCell, ColumnsOwnColoursAndNoRecord)
{
    ShownForm form(100, 100, 400, 200);
    VARVISSTRUCT record;
    // Has to come first, as it replaces the whole record, including the column settings made
    // below.
    record.SetNormal00();
    VARVISCOLUMN& own = record.Cols[1];
    own.Flags = VARVISCOLUMN::OwnFont | VARVISCOLUMN::OwnRows;
    own.FontColor = TColor(0x0000FF);
    own.SelFontColor = TColor(0x00FFFF);
    // Colour values hold blue in the high byte and red in the low one: odd rows are green, even
    // rows blue, and the text is red.
    own.OddColor = TColor(0x00FF00);
    own.EvenColor = TColor(0xFF0000);
    DrawnGrid drawn(form, 10, 3, 4, 0, &record);
    for (int r = 0; r < 4; ++r)
        drawn.grid->Cells[1][r] = "Mmm";
    // Moves the selection out of column 1, so its cells are drawn with the ordinary colours and
    // not the selected ones.
    drawn.grid->Col = 2;
    drawn.Show();
    EXPECT_GT(drawn.CountOf(1, 1, 0x00FF00, true), 0);
    EXPECT_GT(drawn.CountOf(1, 2, 0xFF0000, true), 0);
    EXPECT_GT(drawn.CountOf(1, 2, 0x0000FF, true), 0); // the text in the column's own colour

    // Without a record nothing is drawn, nor is a fixed cell numbered.
    DrawnGrid bare(form, 200, 2, 4, 1, nullptr);
    bare.Show();
    EXPECT_EQ(bare.grid->Cells[0][2], "");
}

} // namespace
