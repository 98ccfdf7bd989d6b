// The sheet's selection model: extending from the anchor, selecting all, collapsing to a corner,
// cutting bands, trimming to the grid, keeping the current cell on shown lines, and the actions on
// every selected cell.
#include "kelmlib/grid/Vgrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Rect = vRect<int32_t>;

// The corners are printed as stored, without sorting, so a reversed rectangle such as (7,11,1,1)
// stays visible as reversed in the expected texts.
std::string Show(const Rect& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// The rectangles in stored order.
std::string Show(const ObjArray<Rect>& list)
{
    // The rectangles follow each other with no separator and an empty list gives "". The expected
    // strings therefore check the number and the order of the rectangles as well as their bounds.
    std::string text;
    for (int32_t i = 0; i < list.count; ++i)
        text += Show(list.data[i]);
    return text;
}

// Column first, then row. The fixture fills its cells with this same form, so one notation serves
// for positions and for cell texts.
std::string Show(const vPoint<int32_t>& p)
{
    return std::to_string(p.x) + ":" + std::to_string(p.y);
}

// Replaces the contents of the list. Passing {} just empties it, and the count test keeps Remove
// from being called on a list that is already empty.
void Set(ObjArray<Rect>& list, std::initializer_list<Rect> rects)
{
    if (list.count > 0)
        list.Remove(0, list.count);
    for (const Rect& r : rects)
        list.Add(r);
}

// A sheet of 8 columns and 12 rows, one fixed column and one fixed row, scrolled to (1, 1); cell
// (c, r) holds "c:r".
class SheetSelection : public testing::Test {
public:
    // GoogleTest builds a new fixture for each TEST_F, so changes to the sheet do not reach
    // another test. Within one test they do carry over from case to case, which is why the loops
    // below set their starting state again.
    vCellEngine sheet;

    SheetSelection()
    {
        // The size has to be set before the loop below writes through StoredText. With one fixed
        // line each way, the data area is columns 1 to 7 and rows 1 to 11, the rectangle
        // (1,1,7,11) used throughout the tests.
        sheet.SetGridSize(8, 12);
        sheet.fixXCount = sheet.fixYCount = 1;
        sheet.firstCellX = sheet.firstCellY = 1;
        for (int32_t c = 0; c < 8; ++c)
            for (int32_t r = 0; r < 12; ++r)
                *sheet.StoredText(c, r) = kl(Show(vPoint<int32_t>{c, r}).c_str());
    }

    std::string Text(int32_t c, int32_t r)
    {
        // A null pointer or a count of 1 or less reads as an empty string, so data is converted
        // only when there is text in it.
        const kl* t = sheet.StoredText(c, r);
        return t && t->count > 1 ? std::string(t->data) : std::string();
    }
};

// The first argument of SelectAll lets a repeated call clear the selection; the second widens the
// target from the data area (1,1,7,11) to the whole sheet (0,0,7,11), fixed lines included.
TEST_F(SheetSelection, SelectAllTogglesOnlyTheExactTarget)
{
    sheet.SelectAll(true, false);
    EXPECT_EQ(Show(sheet.selections), "(1,1,7,11)");
    sheet.SelectAll(true, false);
    EXPECT_EQ(Show(sheet.selections), "");

    // One of several rectangles being the data area empties the whole selection.
    Set(sheet.selections, {{2, 2, 3, 3}, {1, 1, 7, 11}, {5, 5, 5, 5}});
    sheet.SelectAll(true, false);
    EXPECT_EQ(Show(sheet.selections), "");

    // The same area stored reversed is not the target: the selection becomes the target.
    Set(sheet.selections, {{7, 11, 1, 1}});
    sheet.SelectAll(true, false);
    EXPECT_EQ(Show(sheet.selections), "(1,1,7,11)");

    Set(sheet.selections, {{2, 2, 3, 3}, {4, 4, 4, 4}});
    sheet.SelectAll(false, true);
    EXPECT_EQ(Show(sheet.selections), "(0,0,7,11)");
    // Without the toggle argument a second call leaves the target selected instead of clearing it.
    sheet.SelectAll(false, true);
    EXPECT_EQ(Show(sheet.selections), "(0,0,7,11)");
    sheet.SelectAll(true, true);
    EXPECT_EQ(Show(sheet.selections), "");
}

TEST_F(SheetSelection, MoveSelectionEndExtendsFromTheAnchorByTheOptions)
{
    // Options: w moves the selection with the current cell, l selects lines, m multiple lines, f
    // selects from the fixed lines, C the press was in the fixed columns, R in the fixed rows.
    struct Case {
        // Each letter present switches one sheet flag on and each one absent switches it off, so a
        // case fixes all six flags and inherits none from the case before.
        const char* options;
        vPoint<int32_t> anchor, cell;
        // In "wmfC" the press in the fixed columns selects rows 3 to 6 across the data columns,
        // and the current cell takes the new row but keeps column 5, giving "5:6". "wmfR" does the
        // same for columns 2 to 4 and keeps row 5. Without m only the line of the new cell is
        // selected, as in (1,6,7,6). Without w the current cell moves and the rectangles stay.
        std::string selection, current;
    } cases[] = {
        {"wmf", {2, 3}, {4, 6}, "(9,9,9,9)(2,3,4,6)", "4:6"},
        {"wmf", {4, 6}, {2, 3}, "(9,9,9,9)(4,6,2,3)", "2:3"},
        {"wmf", {0, 0}, {3, 0}, "(9,9,9,9)(1,1,3,1)", "3:1"},
        {"mf", {2, 3}, {4, 6}, "(9,9,9,9)(5,5,5,5)", "4:6"},
        {"lmf", {2, 3}, {4, 6}, "(9,9,9,9)(5,5,5,5)", "4:6"},
        {"wlmf", {2, 3}, {4, 6}, "(1,3,7,6)", "4:6"},
        {"wlf", {2, 3}, {4, 6}, "(1,6,7,6)", "4:6"},
        {"wmfC", {2, 3}, {4, 6}, "(9,9,9,9)(1,3,7,6)", "5:6"},
        {"wfC", {2, 3}, {4, 6}, "(9,9,9,9)(1,6,7,6)", "5:6"},
        {"wmfR", {2, 3}, {4, 6}, "(9,9,9,9)(2,1,4,11)", "4:5"},
        {"wfR", {2, 3}, {4, 6}, "(9,9,9,9)(4,1,4,11)", "4:5"},
        {"wmC", {2, 3}, {4, 6}, "(9,9,9,9)(5,5,5,5)", "5:5"},
    };
    for (const Case& c : cases) {
        const std::string o = c.options;
        const auto has = [&o](char option) { return o.find(option) != std::string::npos; };
        // Two rectangles show which part of the list a call touches: normally only the last is
        // replaced and (9,9,9,9) survives, while line selection with w leaves a single rectangle.
        Set(sheet.selections, {{9, 9, 9, 9}, {5, 5, 5, 5}});
        // Position 5:5 differs from each case's target cell in both coordinates, so a coordinate
        // that was kept can be told from one that moved.
        sheet.CursorPos = {5, 5};
        sheet.allowMoveSelectionWithMouseDown = has('w');
        sheet.lineSelect = has('l');
        sheet.allowMultiSelect = has('m');
        sheet.allowFixedSelect = has('f');
        sheet.mouseInFixedCols = has('C');
        sheet.mouseInFixedRows = has('R');
        // The anchor is set directly, standing in for the mouse press that would normally start
        // the drag.
        sheet.anchorCol = c.anchor.x;
        sheet.anchorRow = c.anchor.y;
        sheet.MoveSelectionEnd(c.cell);
        EXPECT_EQ(Show(sheet.selections), c.selection) << o << " " << Show(c.anchor) << " " << Show(c.cell);
        EXPECT_EQ(Show(sheet.CursorPos), c.current) << o << " " << Show(c.anchor) << " " << Show(c.cell);
    }

    // The current cell never lies in the fixed lines; nothing changes without allowSelect.
    sheet.mouseInFixedCols = sheet.mouseInFixedRows = false;
    sheet.allowMoveSelectionWithMouseDown = true;
    sheet.lineSelect = false;
    sheet.MoveSelectionEnd({0, 0});
    EXPECT_EQ(Show(sheet.CursorPos), "1:1");
    sheet.allowSelect = false;
    // The current cell stays at 1:1 from the previous call, although 6:6 is a valid data cell.
    sheet.MoveSelectionEnd({6, 6});
    EXPECT_EQ(Show(sheet.CursorPos), "1:1");
    // An empty selection gets its active rectangle.
    sheet.allowSelect = true;
    Set(sheet.selections, {});
    sheet.anchorCol = sheet.anchorRow = 2;
    sheet.MoveSelectionEnd({3, 3});
    EXPECT_EQ(Show(sheet.selections), "(2,2,3,3)");
}

TEST_F(SheetSelection, SelectFocusCellAndPointizeCollapseTheSelection)
{
    Set(sheet.selections, {{1, 1, 2, 2}, {3, 3, 4, 4}});
    sheet.CursorPos = {5, 6};
    sheet.SelectFocusCell();
    EXPECT_EQ(Show(sheet.selections), "(5,6,5,6)");

    struct Case {
        const char* name;
        bool lineSelect;
        Rect last;
        // The corners are numbered as in the border zones of GetRectBorderZone: 5 top-left, 6
        // top-right, 7 bottom-left, 8 bottom-right. Another value, such as 3, leaves the rectangle
        // whole and puts the current cell at its bottom right.
        uint8_t corner;
        // A rectangle spanning the full data height or width collapses to one line, not to one
        // cell. Columns 3 to 5 with corner 7 become (3,1,3,11), and the current cell takes column
        // 3 but keeps its row 9.
        std::string selection, current;
    } cases[] = {
        {"top-left", false, {2, 3, 5, 6}, 5, "(2,3,2,3)", "2:3"},
        {"top-right", false, {2, 3, 5, 6}, 6, "(5,3,5,3)", "5:3"},
        {"bottom-left", false, {2, 3, 5, 6}, 7, "(2,6,2,6)", "2:6"},
        {"bottom-right", false, {2, 3, 5, 6}, 8, "(5,6,5,6)", "5:6"},
        {"other corner value", false, {2, 3, 5, 6}, 3, "(2,3,5,6)", "5:6"},
        {"whole columns 3 to 5", false, {3, 1, 5, 11}, 7, "(3,1,3,11)", "3:9"},
        {"whole rows 2 to 4", false, {1, 2, 7, 4}, 5, "(1,2,7,2)", "9:2"},
        {"whole sheet", false, {1, 1, 7, 11}, 8, "(1,1,7,11)", "9:9"},
        {"lines keep the top row", true, {1, 4, 7, 8}, 8, "(1,4,7,4)", "1:4"},
    };
    for (const Case& c : cases) {
        sheet.lineSelect = c.lineSelect;
        // The last rectangle is the one that collapses; the leading (1,1,1,1) must be gone from
        // each result.
        Set(sheet.selections, {{1, 1, 1, 1}, c.last});
        // Column 9 is outside the 8 columns of the sheet, so a 9 in the result can only be a
        // coordinate that the call left alone.
        sheet.CursorPos = {9, 9};
        sheet.PointizeSelection(vBorderSet(c.corner), nullptr);
        EXPECT_EQ(Show(sheet.selections), c.selection) << c.name;
        EXPECT_EQ(Show(sheet.CursorPos), c.current) << c.name;
    }
    // With lines the new current cell may be given.
    vPoint<int32_t> given{3, 7};
    // lineSelect is still true here from the last case of the loop, and the given cell is used
    // only in that mode. Adding or reordering cases must keep this in mind.
    Set(sheet.selections, {{1, 5, 7, 5}});
    sheet.PointizeSelection(vBorderSet(8), &given);
    EXPECT_EQ(Show(sheet.CursorPos), "3:7");
}

TEST_F(SheetSelection, BreakingABandCutsItOutOrAddsIt)
{
    struct Case {
        const char* name;
        bool vertical;
        // An initializer_list only refers to its elements, so copying a Case out of this array
        // would not copy the rectangles.
        std::initializer_list<Rect> before;
        Rect band;
        // A crossed rectangle is removed and its pieces are appended at the end, so in "only the
        // first crossed" the untouched (4,2,7,9) moves to the front. A piece without lines is not
        // added: rows 9 to 11 cut from rows 2 to 9 leave just (2,2,4,8). A band that crosses
        // nothing is itself added.
        std::string after;
    } cases[] = {
        {"rows 4-6 out of 2-9", false, {{1, 2, 7, 9}}, {1, 4, 7, 6}, "(1,2,7,3)(1,7,7,9)"},
        {"rows 2-9 out of 2-9", false, {{1, 2, 7, 9}}, {1, 2, 7, 9}, ""},
        {"a band nothing covers", false, {{1, 2, 7, 3}}, {1, 5, 7, 6}, "(1,2,7,3)(1,5,7,6)"},
        {"reversed rectangle and band", false, {{7, 9, 1, 2}}, {7, 6, 1, 4}, "(1,2,7,3)(1,7,7,9)"},
        {"only the first crossed",
         false,
         {{1, 2, 3, 9}, {4, 2, 7, 9}},
         {1, 5, 7, 5},
         "(4,2,7,9)(1,2,3,4)(1,6,3,9)"},
        {"band top row only", false, {{2, 2, 4, 9}}, {1, 9, 7, 11}, "(2,2,4,8)"},
        {"columns 3-4 out of 1-6", true, {{1, 2, 6, 5}}, {3, 1, 4, 11}, "(1,2,2,5)(5,2,6,5)"},
        {"columns 1-6 out of 1-6", true, {{1, 2, 6, 5}}, {1, 1, 6, 11}, ""},
        {"columns nothing covers", true, {{1, 2, 2, 5}}, {5, 1, 5, 11}, "(1,2,2,5)(5,1,5,11)"},
    };
    for (const Case& c : cases) {
        Set(sheet.selections, c.before);
        // A copy, so that nothing the call does to its band can reach the const case.
        Rect band = c.band;
        if (c.vertical)
            sheet.BreakSelectionVert(sheet.selections, band, true, true);
        else
            sheet.BreakSelection(sheet.selections, band, true, true);
        EXPECT_EQ(Show(sheet.selections), c.after) << c.name;
    }
    // Without removeSplit the crossed rectangle stays beside its pieces.
    Set(sheet.selections, {{1, 2, 7, 9}});
    Rect band{1, 4, 7, 6};
    sheet.BreakSelection(sheet.selections, band, false, true);
    EXPECT_EQ(Show(sheet.selections), "(1,2,7,9)(1,2,7,3)(1,7,7,9)");
}

TEST_F(SheetSelection, TestsAndCornersReadNormalisedRectangles)
{
    // The first rectangle is stored reversed and covers columns 3 to 5 and rows 2 to 6, borders
    // included.
    Set(sheet.selections, {{5, 6, 3, 2}, {7, 10, 7, 10}});
    const struct {
        vPoint<int32_t> cell;
        bool inside;
    } points[] = {{{3, 2}, true},  {{5, 6}, true},  {{4, 4}, true}, {{6, 4}, false},
                  {{7, 10}, true}, {{2, 2}, false}, {{3, 7}, false}};
    for (const auto& p : points) {
        vPoint<int32_t> cell = p.cell;
        EXPECT_EQ(sheet.IsInSelection(cell), p.inside) << Show(p.cell);
    }

    int32_t col = -1, row = -1;
    sheet.GetUpLeftOfSelectionTo(col, row, sheet.selections);
    EXPECT_EQ(Show(vPoint<int32_t>{col, row}), "3:2");
    // The whole list shifts by one offset: the top left goes from 3:2 to 1:5, so 2 is taken from
    // each column and 3 added to each row. The reversed rectangle stays reversed, and row 13 is
    // not trimmed although the grid ends at row 11.
    sheet.MoveUpLeftOfSelectionTo(1, 5, sheet.selections);
    EXPECT_EQ(Show(sheet.selections), "(3,9,1,5)(5,13,5,13)");
    sheet.Normalize(sheet.selections);
    EXPECT_EQ(Show(sheet.selections), "(1,5,3,9)(5,13,5,13)");

    // An empty list: the grid's size.
    ObjArray<Rect> none;
    // Column 8 and row 12 lie one past the last cell, so a caller can tell this result from a real
    // corner.
    sheet.GetUpLeftOfSelectionTo(col, row, none);
    EXPECT_EQ(Show(vPoint<int32_t>{col, row}), "8:12");
}

TEST_F(SheetSelection, BoundsAndSizeKeepTheRectanglesInTheGrid)
{
    // The scroll position differs from the fixed count of 1, which shows that the trimming starts
    // at the first scrolled cell 2:3 and not at the first data cell.
    sheet.firstCellX = 2;
    sheet.firstCellY = 3;
    Set(sheet.selections, {{0, 0, 0, 0}, {0, 0, 9, 20}, {5, 5, 6, 6}, {-4, 14, 3, 2}});
    sheet.CheckSelectionsBounds();
    // The rectangle (0,0,0,0) is dropped and (0,0,9,20) is cut to the scrolled cells. The reversed
    // one is cut corner by corner, -4 to 2 and 14 to 11, and is not normalised.
    EXPECT_EQ(Show(sheet.selections), "(2,3,7,11)(5,5,6,6)(2,11,3,2)");

    // A rectangle beginning beyond a smaller grid goes; one reaching beyond it is cut.
    Set(sheet.selections, {{6, 2, 7, 3}, {2, 8, 7, 9}, {3, 3, 4, 4}});
    sheet.CursorPos = {7, 9};
    // Columns 0 to 5 and rows 0 to 8 remain. The rectangle starting at column 6 is removed,
    // (2,8,7,9) is cut to (2,8,5,8), and the current cell is pulled in from 7:9 to 5:8.
    sheet.SetGridSize(6, 9);
    EXPECT_EQ(Show(sheet.selections), "(2,8,5,8)(3,3,4,4)");
    EXPECT_EQ(Show(sheet.CursorPos), "5:8");
}

TEST_F(SheetSelection, CorrectCurrentPosClampsAndLeavesHiddenLines)
{
    struct Case {
        const char* name;
        // From a hidden line the search goes forward first and back only when nothing is shown
        // ahead: row 4 with rows 4 and 5 hidden moves to 6, while row 10 with rows 9 to 11 hidden
        // moves to 8. With no data row shown the position stays as it was.
        std::vector<int32_t> hiddenRows, hiddenCols;
        vPoint<int32_t> start;
        std::string current;
    } cases[] = {
        {"inside", {}, {}, {3, 4}, "3:4"},
        {"fixed lines", {}, {}, {0, -5}, "1:1"},
        {"beyond the grid", {}, {}, {20, 30}, "7:11"},
        {"hidden row, shown below", {4, 5}, {}, {3, 4}, "3:6"},
        {"hidden row, shown only above", {9, 10, 11}, {}, {3, 10}, "3:8"},
        {"hidden column, shown only before", {}, {6, 7}, {7, 2}, "5:2"},
        {"all data rows hidden", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {}, {3, 4}, "3:4"},
    };
    for (const Case& c : cases) {
        // The cases share one sheet, so the lines hidden by the previous case must be shown again
        // first.
        for (int32_t r = 0; r < 12; ++r)
            sheet.rowHidden.ItemAt(r) = false;
        for (int32_t col = 0; col < 8; ++col)
            sheet.colHidden.ItemAt(col) = false;
        for (int32_t r : c.hiddenRows)
            sheet.rowHidden.ItemAt(r) = true;
        for (int32_t col : c.hiddenCols)
            sheet.colHidden.ItemAt(col) = true;
        sheet.CursorPos = c.start;
        sheet.CorrectCurrentPos();
        EXPECT_EQ(Show(sheet.CursorPos), c.current) << c.name;
    }

    // A sheet without data columns ends on its last column.
    vCellEngine narrow;
    narrow.SetGridSize(1, 3);
    // The only column is fixed, so the first data column would be 1, past the last column 0. The
    // upper limit wins and the current cell stays in column 0.
    narrow.fixXCount = 1;
    narrow.CursorPos = {0, 1};
    narrow.CorrectCurrentPos();
    EXPECT_EQ(Show(narrow.CursorPos), "0:1");
}

TEST_F(SheetSelection, ClearAtSelectionWritesEverySelectedCellOnce)
{
    // One rectangle is reversed and the other reaches down to row 13, past the last row 11.
    Set(sheet.selections, {{3, 4, 2, 2}, {6, 10, 6, 13}});
    sheet.ClearAtSelection(kl("x"));
    for (int32_t c = 0; c < 8; ++c)
        for (int32_t r = 0; r < 12; ++r) {
            // Written out by hand from the two rectangles, so the expected cells do not depend on
            // IsInSelection. Cells outside must still hold their original "c:r" text.
            const bool selected = (c >= 2 && c <= 3 && r >= 2 && r <= 4) || (c == 6 && r >= 10);
            EXPECT_EQ(Text(c, r), selected ? "x" : Show(vPoint<int32_t>{c, r})) << c << ":" << r;
        }
    // The grid did not grow.
    EXPECT_EQ(sheet.cells.GetMaxColCount(), 12);
    EXPECT_EQ(sheet.rowCount, 12);

    // The value may be a selected cell's own text.
    Set(sheet.selections, {{1, 1, 2, 1}});
    // The argument refers to the text of cell (1,1), which the call also overwrites. The value
    // must survive that write for (2,1) to receive "1:1".
    sheet.ClearAtSelection(*sheet.StoredText(1, 1));
    EXPECT_EQ(Text(2, 1), "1:1");
}

TEST_F(SheetSelection, DelSelectionDeletesEachCoveredLineOnce)
{
    struct Case {
        const char* name;
        bool rows;
        // Rectangles may overlap, touch or be reversed. Rows 3 to 5, 2 to 4 and 4 to 6 together
        // cover 2 to 6, so rows 0, 1 and 7 to 11 remain. Deleting rectangle by rectangle would go
        // wrong, because the rows below move up after each deletion.
        std::initializer_list<Rect> rects;
        std::string left; // the first texts of the remaining rows (or columns)
    } cases[] = {
        {"rows 2-3 and 8-9", true, {{1, 2, 3, 3}, {2, 9, 2, 8}}, "0:0 0:1 0:4 0:5 0:6 0:7 0:10 0:11"},
        {"overlapping rows",
         true,
         {{1, 3, 1, 5}, {1, 2, 1, 4}, {1, 4, 2, 6}},
         "0:0 0:1 0:7 0:8 0:9 0:10 0:11"},
        {"touching rows", true, {{1, 10, 1, 11}, {1, 8, 1, 9}}, "0:0 0:1 0:2 0:3 0:4 0:5 0:6 0:7"},
        {"columns", false, {{5, 1, 6, 1}, {2, 1, 2, 1}, {6, 1, 5, 1}}, "0:0 1:0 3:0 4:0 7:0"},
        {"beyond the grid", false, {{6, 1, 20, 1}}, "0:0 1:0 2:0 3:0 4:0 5:0"},
    };
    for (const Case& c : cases) {
        // Deleting shrinks the grid, so each case fills a sheet of its own instead of using the
        // fixture's.
        vCellEngine s;
        s.SetGridSize(8, 12);
        s.fixXCount = s.fixYCount = 1;
        for (int32_t col = 0; col < 8; ++col)
            for (int32_t r = 0; r < 12; ++r)
                *s.StoredText(col, r) = kl(Show(vPoint<int32_t>{col, r}).c_str());
        Set(s.selections, c.rects);
        s.DelSelection(c.rows);
        std::string left;
        const int32_t count = c.rows ? s.rowCount : s.colCount;
        for (int32_t i = 0; i < count; ++i) {
            const kl* t = c.rows ? s.StoredText(0, i) : s.StoredText(i, 0);
            left += (i ? " " : "") + std::string(t ? t->data : "?");
        }
        EXPECT_EQ(left, c.left) << c.name;
        // The array of sizes must shrink together with the grid, or later lines would be shown
        // with the sizes of deleted ones.
        EXPECT_EQ(c.rows ? s.rowHeights.count : s.colWidths.count, count) << c.name;
    }
}

} // namespace
