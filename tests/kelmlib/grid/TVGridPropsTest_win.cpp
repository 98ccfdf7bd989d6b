// TVGrid's published properties on a grid placed on a shown form: what a new grid has, what each
// setter writes into the active sheet and whether it repaints, the bounds of the origin and the fixed
// counts, the current cell kept on a shown cell, the marked line drawn straight into the window, the
// fonts in the driver's presets, the pop-up menu's commands, the bound scroll bars, and the grid
// through the component stream.
#include "kelmlib/grid/Vgrid_win.h"

#include "kelmlib/grid/Vgrid.h"

#include "SheetText.h"
#include "classlib/win/Compstream.h"
#include "classlib/win/Published.h"
#include "support/ShownForm_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using sheettext::SetText;
using sheettext::TextAt;

// A grid of 360 by 260 pixels on a shown form, painted once.
class GridProps : public testing::Test {
public:
    // Declared ahead of grid because members are built in declaration order and NewGrid() takes
    // the address of form. The form therefore also outlives grids that a test holds in a local
    // unique_ptr.
    ShownForm form{100, 100, 400, 300};
    TVGrid* grid = NewGrid();

    // Grids are owned by the form, so the fixture's own grid needs no delete. A test that wraps
    // another one in a unique_ptr destroys it earlier, while the form is still alive.
    TVGrid* NewGrid()
    {
        auto* g = new TVGrid(&form);
        g->SetBounds(0, 0, 360, 260);
        // Lets the window take its first paint here, so that a later check of the update region
        // sees what the tested change did and not leftovers of the creation.
        PumpPending();
        return g;
    }
    // Goes through the grid pointer at the time of the call. A test that redirects grid to another
    // object redirects Sheet(), Window() and Repaints() with it, and a grid without a workbook
    // must not get here.
    vCellEngine& Sheet() const { return *grid->book->activeSheet; }
    HWND Window() const { return grid->GetHandle(); }

    // The change left the grid's window waiting for a paint.
    bool Repaints(const std::function<void()>& change) const
    {
        // Empties the update region first, so whatever is found after change() was put there by
        // change(). No message is pumped in between, since a paint would empty the region again
        // before it is read. A setter that draws straight into the window counts as no repaint
        // here.
        ValidateRect(Window(), nullptr);
        change();
        return GetUpdateRect(Window(), nullptr, FALSE) != 0;
    }
};

// How a setter treats the update region: never leaves it empty even for a new value, whenChanged
// fills it for a value that differs from the current one, always fills it even for the same value.
enum class Repaint { never, whenChanged, always };

// One property of the grid as integers: its getter, its setter, what it reads in the active sheet.
struct PropCase {
    const char* name;
    std::function<int(TVGrid&)> get;
    std::function<void(TVGrid&, int)> set;
    // Reads the sheet past the grid's getter, so a getter and setter that agree with each other
    // but miss the sheet are still caught.
    std::function<int(vCellEngine&)> field;
    // What a new grid has (none: the system's colours).
    std::optional<int> byDefault;
    // Must differ from the new grid's value and be acceptable to a fresh grid; otherwise the
    // setter would have nothing to change and the whenChanged check would fail.
    int changed;
    Repaint repaint;
};

// Getter and setter are template arguments, so the two lambdas capture nothing. Values pass
// through int in both directions, which lets int, bool and TColor properties share one table and
// one comparison.
template <class V, V (TVGrid::*Get)() const, void (TVGrid::*Set)(const V&)>
PropCase Prop(const char* name, std::function<int(vCellEngine&)> field, std::optional<int> byDefault,
              int changed, Repaint repaint)
{
    // The braces fill PropCase in the order of its members, so a member added or moved there must
    // be moved here and in Flag() too.
    return {name,
            [](TVGrid& g) { return int((g.*Get)()); },
            [](TVGrid& g, int v) { (g.*Set)(V(v)); },
            std::move(field),
            byDefault,
            changed,
            repaint};
}

// Turns a pointer to a sheet member into a reader that gives the member as int; a bool comes out
// as 0 or 1.
template <auto Member>
std::function<int(vCellEngine&)> Field()
{
    return [](vCellEngine& s) { return int(s.*Member); };
}

// For switches the sheet member is the template argument while getter and setter are run-time
// ones, hence the captures. The changed value needs no parameter: it is the opposite of the
// default, so LeftNumerate, false on a new grid, is tried with 1, and NeedHGrid, true there, with
// 0.
template <bool vCellEngine::*Member>
PropCase Flag(const char* name, bool (TVGrid::*get)() const, void (TVGrid::*set)(const bool&), bool byDefault,
              Repaint repaint)
{
    return {name,
            [get](TVGrid& g) { return int((g.*get)()); },
            [set](TVGrid& g, int v) { (g.*set)(v != 0); },
            Field<Member>(),
            byDefault,
            !byDefault,
            repaint};
}

std::vector<PropCase> PropCases()
{
    using R = Repaint;
    using S = vCellEngine;
    using G = TVGrid;
    // The default cell sizes have no field of their own in the sheet. They are read from the
    // clearing value of the row height or column width array, not from a single row or column.
    const auto clearing = [](ObjArray<int16_t> S::*sizes) {
        return [sizes](S& s) { return int(*(s.*sizes).GetClearingValue()); };
    };
    // The changed values are chosen for a fresh grid of 10 columns and 10 rows: a cell at 3 or 4,
    // an origin of 2 and a fixed count of 1 are all within bounds, so no setter corrects them.
    // AllowParser has no flag behind it; it reads as 1 while the sheet has a parser object. The
    // colours have no fixed default, and their checks rely on the system's colour being other than
    // clRed.
    return {
        Flag<&S::leftNumerate>("LeftNumerate", &G::GetLeftNumerate, &G::SetLeftNumerate, false,
                               R::whenChanged),
        Flag<&S::topNumerate>("TopNumerate", &G::GetTopNumerate, &G::SetTopNumerate, false, R::whenChanged),
        Flag<&S::needHGrid>("NeedHGrid", &G::GetNeedHGrid, &G::SetNeedHGrid, true, R::whenChanged),
        Flag<&S::needVGrid>("NeedVGrid", &G::GetNeedVGrid, &G::SetNeedVGrid, true, R::whenChanged),
        Prop<int, &G::GetXPos, &G::SetXPos>(
            "XPos", [](S& s) { return s.CursorPos.x; }, 1, 3, R::whenChanged),
        Prop<int, &G::GetYPos, &G::SetYPos>(
            "YPos", [](S& s) { return s.CursorPos.y; }, 1, 4, R::whenChanged),
        Prop<int, &G::GetYPosOfMarkedLine, &G::SetYPosOfMarkedLine>(
            "YPosOfMarkedLine", Field<&S::yPosOfMarkedLine>(), -1, 5, R::never),
        Prop<int, &G::GetColCount, &G::SetColCount>("ColCount", Field<&S::colCount>(), 10, 25,
                                                    R::whenChanged),
        Prop<int, &G::GetRowCount, &G::SetRowCount>("RowCount", Field<&S::rowCount>(), 10, 30,
                                                    R::whenChanged),
        Prop<int, &G::GetDefaultCellH, &G::SetDefaultCellH>("DefaultCellH", clearing(&S::rowHeights), 16, 22,
                                                            R::always),
        Prop<int, &G::GetDefaultCellW, &G::SetDefaultCellW>("DefaultCellW", clearing(&S::colWidths), 20, 40,
                                                            R::always),
        Flag<&S::lineSelect>("LineSelect", &G::GetLineSelect, &G::SetLineSelect, false, R::never),
        Flag<&S::autoResizeLastColumn>("AutoResizeLastColumn", &G::GetAutoResizeLastColumn,
                                       &G::SetAutoResizeLastColumn, false, R::whenChanged),
        Flag<&S::allowSelect>("AllowSelect", &G::GetAllowSelect, &G::SetAllowSelect, true, R::never),
        Flag<&S::allowMultiSelect>("AllowMultiSelect", &G::GetAllowMultiSelect, &G::SetAllowMultiSelect, true,
                                   R::never),
        Flag<&S::allowVertMoving>("AllowVertMoving", &G::GetAllowVertMoving, &G::SetAllowVertMoving, false,
                                  R::whenChanged),
        Flag<&S::allowHorzMoving>("AllowHorzMoving", &G::GetAllowHorzMoving, &G::SetAllowHorzMoving, false,
                                  R::never),
        Flag<&S::allowFixedLProect>("AllowFixedLProect", &G::GetAllowFixedLProect, &G::SetAllowFixedLProect,
                                    true, R::whenChanged),
        Flag<&S::allowFixedTProect>("AllowFixedTProect", &G::GetAllowFixedTProect, &G::SetAllowFixedTProect,
                                    true, R::whenChanged),
        Flag<&S::allowFixedCLProect>("AllowFixedCLProect", &G::GetAllowFixedCLProect,
                                     &G::SetAllowFixedCLProect, true, R::whenChanged),
        Flag<&S::allowFixedCTProect>("AllowFixedCTProect", &G::GetAllowFixedCTProect,
                                     &G::SetAllowFixedCTProect, true, R::whenChanged),
        Flag<&S::allowFixedSelect>("AllowFixedSelect", &G::GetAllowFixedSelect, &G::SetAllowFixedSelect, true,
                                   R::never),
        Flag<&S::allowEdit>("AllowEdit", &G::GetAllowEdit, &G::SetAllowEdit, true, R::never),
        Flag<&S::allowMoveSelectionWithMouseDown>("AllowMoveSelectionWithMouseDown",
                                                  &G::GetAllowMoveSelectionWithMouseDown,
                                                  &G::SetAllowMoveSelectionWithMouseDown, true, R::never),
        Flag<&S::allowF2Edit>("AllowF2Edit", &G::GetAllowF2Edit, &G::SetAllowF2Edit, true, R::never),
        Flag<&S::allowKeybClipboard>("AllowKeybClipboard", &G::GetAllowKeybClipboard,
                                     &G::SetAllowKeybClipboard, true, R::never),
        Flag<&S::allowColSizing>("AllowColSizing", &G::GetAllowColSizing, &G::SetAllowColSizing, true,
                                 R::never),
        Flag<&S::allowRowSizing>("AllowRowSizing", &G::GetAllowRowSizing, &G::SetAllowRowSizing, true,
                                 R::never),
        Flag<&S::notifyClpPasteCell>("NotifyClpPasteCell", &G::GetNotifyClpPasteCell,
                                     &G::SetNotifyClpPasteCell, true, R::never),
        Flag<&S::allowVSort>("AllowVSort", &G::GetAllowVSort, &G::SetAllowVSort, false, R::never),
        Prop<bool, &G::GetAllowParser, &G::SetAllowParser>(
            "AllowParser", [](S& s) { return int(s.parser != nullptr); }, 1, 0, R::never),
        Prop<int, &G::GetLeftCol, &G::SetLeftCol>("LeftCol", Field<&S::firstCellX>(), 0, 2, R::whenChanged),
        Prop<int, &G::GetTopRow, &G::SetTopRow>("TopRow", Field<&S::firstCellY>(), 0, 2, R::whenChanged),
        Prop<int, &G::GetFixedCols, &G::SetFixedCols>("FixedCols", Field<&S::fixXCount>(), 0, 1,
                                                      R::whenChanged),
        Prop<int, &G::GetFixedRows, &G::SetFixedRows>("FixedRows", Field<&S::fixYCount>(), 0, 1,
                                                      R::whenChanged),
        Prop<TColor, &G::GetColorOfSelection, &G::SetColorOfSelection>(
            "ColorOfSelection", [](S& s) { return s.GetColorOfSelection(); }, std::nullopt, clRed,
            R::whenChanged),
        Prop<TColor, &G::GetColorOfFocus, &G::SetColorOfFocus>(
            "ColorOfFocus", [](S& s) { return s.GetColorOfFocus(); }, std::nullopt, clRed, R::whenChanged),
        Prop<TColor, &G::GetColorOfOutBk, &G::SetColorOfOutBk>(
            "ColorOfOutBk", [](S& s) { return s.GetColorOfOutBk(); }, std::nullopt, clRed, R::whenChanged),
        Prop<TColor, &G::GetColorOfBk, &G::SetColorOfBk>(
            "ColorOfBk", [](S& s) { return s.GetColorOfBk(); }, std::nullopt, clRed, R::whenChanged),
        Prop<TColor, &G::GetColorOfVGrid, &G::SetColorOfVGrid>(
            "ColorOfVGrid", [](S& s) { return s.GetColorOfVGrid(); }, std::nullopt, clRed, R::whenChanged),
        Prop<TColor, &G::GetColorOfHGrid, &G::SetColorOfHGrid>(
            "ColorOfHGrid", [](S& s) { return s.GetColorOfHGrid(); }, std::nullopt, clRed, R::whenChanged),
    };
}

// Each property on a grid of its own: the new grid's value, the value set and read back from the
// sheet, and the repaint of the setter when the value stays and when it changes.
TEST_F(GridProps, EachPropertyReadsAndWritesTheActiveSheetAndRepaintsAsItsKindSays)
{
    // The loop points grid at short-lived grids so that Sheet() and Repaints() work on them. The
    // fixture's grid is kept here and put back at the end, because the last of the others is gone
    // by then.
    TVGrid* const first = grid;
    for (const PropCase& c : PropCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TVGrid> fresh(NewGrid());
        grid = fresh.get();
        // Read from the grid and not from the table, so the steps below also work for colours,
        // whose starting value depends on the system.
        const int byDefault = c.get(*grid);
        if (c.byDefault) {
            EXPECT_EQ(byDefault, *c.byDefault);
        }
        EXPECT_EQ(c.field(Sheet()), byDefault);

        // Sets the value the grid already has. For DefaultCellH, 16 over 16 must repaint, while
        // for ColCount, 10 over 10 must not.
        EXPECT_EQ(Repaints([&] { c.set(*grid, byDefault); }), c.repaint == Repaint::always);
        // A new value repaints for both whenChanged and always. LineSelect going from 0 to 1 must
        // leave the update region empty.
        EXPECT_EQ(Repaints([&] { c.set(*grid, c.changed); }), c.repaint != Repaint::never);
        EXPECT_EQ(c.get(*grid), c.changed);
        EXPECT_EQ(c.field(Sheet()), c.changed);
        // The same value a second time, now that it is not the default, so a setter that compares
        // with the default instead of the current value is found out.
        EXPECT_EQ(Repaints([&] { c.set(*grid, c.changed); }), c.repaint == Repaint::always);

        // The way back matters for switches: a setter that can turn something on but not off would
        // pass everything above. For AllowParser it means that the sheet has a parser again.
        c.set(*grid, byDefault);
        EXPECT_EQ(c.get(*grid), byDefault);
    }
    grid = first;
}

TEST_F(GridProps, WithoutAWorkbookGettersGiveZeroAndSettersDoNothing)
{
    // From here on the sheet cannot be reached, so the loop keeps to the getters and setters and
    // leaves PropCase::field alone. One grid serves for all cases, as no setter may leave anything
    // behind.
    grid->DeleteBookEngine();
    for (const PropCase& c : PropCases()) {
        SCOPED_TRACE(c.name);
        // Zero is expected even where a new grid has something else, such as 10 for ColCount, 1
        // for AllowEdit or -1 for YPosOfMarkedLine.
        EXPECT_EQ(c.get(*grid), 0);
        EXPECT_FALSE(Repaints([&] { c.set(*grid, c.changed); }));
        EXPECT_EQ(c.get(*grid), 0);
    }
}

TEST_F(GridProps, ColCountKeepsTheRowsAndRowCountKeepsTheColumns)
{
    grid->ColCount = 25;
    EXPECT_EQ(grid->GetRowCount(), 10);
    EXPECT_EQ(Sheet().colWidths.count, 25);
    // The cell store is laid out by column: its rows array has one entry for each column of the
    // grid, so 25 columns give 25 entries although the grid has 10 rows.
    EXPECT_EQ(Sheet().cells.rows.count, 25);
    grid->RowCount = 40;
    EXPECT_EQ(grid->GetColCount(), 25);
    EXPECT_EQ(Sheet().rowHeights.count, 40);
}

// The counts are bounded as the settings bound them: at most 1,000,000 rows and 100,000 columns, at
// most 2,000,000 cells (a wide grid gets fewer rows), none below 0.
TEST_F(GridProps, CountsAreBoundedAsTheSettingsBoundThem)
{
    // One column first, since the cell limit would otherwise cut the rows before the row limit
    // does: 10 columns allow 2,000,000 / 10 = 200,000 rows, while 1 column leaves room for the
    // full 1,000,000.
    grid->ColCount = 1;
    grid->RowCount = 1500000;
    ASSERT_EQ(grid->GetRowCount(), 1000000);
    EXPECT_EQ(Sheet().rowHeights.count, 1000000);
    // Back to few rows before widening. With 10 rows, 100,000 columns make 1,000,000 cells, which
    // is within the limit, so the rows stay at 10.
    grid->RowCount = 10;
    grid->ColCount = 150000;
    ASSERT_EQ(grid->GetColCount(), 100000);
    EXPECT_EQ(grid->GetRowCount(), 10);
    // Here the cell limit decides: 2,000,000 / 100,000 columns leaves 20 rows, not 500.
    grid->RowCount = 500;
    EXPECT_EQ(grid->GetRowCount(), 20);
    // The store counts cells within a column under this name, so it must give the 20 rows that
    // were granted and not the 500 asked for.
    EXPECT_EQ(Sheet().cells.GetMaxColCount(), 20);
    // A negative count is brought up to 0, not ignored: the 100,000 columns are gone afterwards.
    grid->ColCount = -3;
    EXPECT_EQ(grid->GetColCount(), 0);
    EXPECT_EQ(Sheet().colWidths.count, 0);
}

// The origin and the fixed counts take a value only within their bounds, both inclusive; the
// origin is then checked against the grid.
TEST_F(GridProps, OriginAndFixedCountsTakeOnlyValuesWithinTheirBounds)
{
    struct Case {
        const char* name;
        void (TVGrid::*set)(const int&);
        int (TVGrid::*get)() const;
        int value;
        int expected;
    };
    // A value out of bounds is dropped, not clamped, so 11 fixed columns in a grid of 10 leave the
    // 0 that was there. For the origin this makes 11 and 10 end far apart: 11 is refused and
    // leaves 0, while 10 passes the bound and the check then moves it to 9.
    const Case cases[] = {
        {"FixedCols above ColCount", &TVGrid::SetFixedCols, &TVGrid::GetFixedCols, 11, 0},
        {"FixedCols at ColCount", &TVGrid::SetFixedCols, &TVGrid::GetFixedCols, 10, 10},
        {"FixedCols below 0", &TVGrid::SetFixedCols, &TVGrid::GetFixedCols, -1, 0},
        {"FixedRows above RowCount", &TVGrid::SetFixedRows, &TVGrid::GetFixedRows, 11, 0},
        {"FixedRows at RowCount", &TVGrid::SetFixedRows, &TVGrid::GetFixedRows, 10, 10},
        {"LeftCol above ColCount", &TVGrid::SetLeftCol, &TVGrid::GetLeftCol, 11, 0},
        // Taken, then brought back onto the last column.
        {"LeftCol at ColCount", &TVGrid::SetLeftCol, &TVGrid::GetLeftCol, 10, 9},
        {"TopRow below 0", &TVGrid::SetTopRow, &TVGrid::GetTopRow, -1, 0},
        {"TopRow at RowCount", &TVGrid::SetTopRow, &TVGrid::GetTopRow, 10, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A grid of its own for each case, so that an expected 0 means the value was refused and
        // not that an earlier case left it.
        std::unique_ptr<TVGrid> g(NewGrid());
        (g.get()->*c.set)(c.value);
        EXPECT_EQ((g.get()->*c.get)(), c.expected);
    }
}

TEST_F(GridProps, LeftColBelowTheFixedColumnsKeepsTheOriginButChecksIt)
{
    grid->FixedCols = 2;
    // The fixed columns push the origin along: it stood at 0 and cannot stay below the 2 columns
    // that are now fixed.
    EXPECT_EQ(grid->GetLeftCol(), 2);
    // Columns 2 and 3 hidden under the origin: the origin is left where it is until checked.
    Sheet().ChangeColsHidden(true, 2, 3);
    // 1 lies below the 2 fixed columns, so it is not taken as the origin. The setter still runs
    // the check, which finds column 2 hidden, passes 3 as well and stops at 4; that move is what
    // repaints.
    EXPECT_TRUE(Repaints([&] { grid->LeftCol = 1; }));
    EXPECT_EQ(grid->GetLeftCol(), 4);
    // Now the origin already stands on a shown column, so the same call changes nothing and leaves
    // no repaint.
    EXPECT_FALSE(Repaints([&] { grid->LeftCol = 1; }));
    EXPECT_EQ(grid->GetLeftCol(), 4);
}

// The current cell set onto a hidden line or outside the grid ends on a shown cell that the grid
// scrolls into view.
TEST_F(GridProps, CurrentCellSetOntoAHiddenOrMissingLineIsCorrectedAndShown)
{
    struct Case {
        const char* name;
        bool column;
        // The line to hide before the current cell is set, or -1 to hide none.
        int hidden;
        int value;
        int expected;
    };
    // From a hidden line the cell goes on to the next shown one, 30 to 31. Past the end it goes
    // back to the last line, 100 to 39 with 40 columns and to 59 with 60 rows.
    const Case cases[] = {
        {"hidden column", true, 30, 30, 31},
        {"column past the last", true, -1, 100, 39},
        {"hidden row", false, 50, 50, 51},
        {"row past the last", false, -1, 100, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TVGrid> g(NewGrid());
        g->ColCount = 40;
        g->RowCount = 60;
        vCellEngine& sheet = *g->book->activeSheet;
        if (c.hidden >= 0) {
            if (c.column)
                sheet.ChangeColsHidden(true, c.hidden, c.hidden);
            else
                sheet.ChangeRowsHidden(true, c.hidden, c.hidden);
        }
        PumpPending();
        if (c.column)
            g->XPos = c.value;
        else
            g->YPos = c.value;
        // Lets the window take the paint that the setter left before the shown range is read.
        PumpPending();
        const int at = c.column ? g->GetXPos() : g->GetYPos();
        EXPECT_EQ(at, c.expected);
        const vRect<int32_t>& shown = sheet.detect.visible;
        // The expected cell cannot be on screen from an origin of 0: at the default width of 20,
        // 360 pixels hold 18 columns, and 31 and 39 lie beyond. The origin must therefore have
        // moved, and the cell must lie in the shown range, whose two ends both count as shown.
        if (c.column) {
            EXPECT_GT(g->GetLeftCol(), 0);
            EXPECT_TRUE(shown.left <= at && at <= shown.right) << shown.left << ".." << shown.right;
        } else {
            EXPECT_GT(g->GetTopRow(), 0);
            EXPECT_TRUE(shown.top <= at && at <= shown.bottom) << shown.top << ".." << shown.bottom;
        }
    }
}

TEST_F(GridProps, DefaultCellWidthSetToItsCurrentValueStillResizesEveryColumn)
{
    // Makes one column differ while the default stays at 20. The assignment below then sets a
    // value equal to the current default, and a setter that returned early on equal values would
    // leave column 3 at 50.
    Sheet().ChangeColsWidth(50, 3, 3);
    ASSERT_EQ(Sheet().colWidths.data[3], 50);
    EXPECT_TRUE(Repaints([&] { grid->DefaultCellW = 20; }));
    for (int c = 0; c < 10; ++c)
        EXPECT_EQ(Sheet().colWidths.data[c], 20) << c;
}

// Rows may be moved: setting the switch again starts their order afresh, while the columns' switch
// acts only when it changes.
TEST_F(GridProps, RowMovingSwitchIsAppliedAgainWhenUnchangedColumnMovingIsNot)
{
    SetText(Sheet(), 1, 1, "first");
    grid->AllowHorzMoving = true;
    grid->AllowVertMoving = true;
    Sheet().MoveRow(1, 4);
    Sheet().MoveColumn(2, 5);
    // Written after both moves, so the place where this text shows up depends on the row order and
    // the column order as they now are. If either started afresh, it would leave this cell.
    SetText(Sheet(), 2, 2, "moved");
    // Makes sure the row move took effect; otherwise finding "first" in its old place at the end
    // would prove nothing.
    ASSERT_NE(TextAt(Sheet(), 1, 1), "first");

    // By what it does, this is the switch of the columns: given its current value again it leaves
    // both orders alone, so the text stays at column 2, row 2.
    grid->AllowVertMoving = true;
    EXPECT_EQ(TextAt(Sheet(), 2, 2), "moved");
    // This one governs the rows: the same value again puts them back in their first order, and the
    // text moved away with row 1 returns. Column 1 took no part in the move from 2 to 5, so the
    // column order does not matter for this check. It has to come last, because it undoes the row
    // order the previous check depends on.
    grid->AllowHorzMoving = true;
    EXPECT_EQ(TextAt(Sheet(), 1, 1), "first");
}

// Moving the marked line from row 5 to row 7 draws those two rows at once, and nothing else: every
// other row still shows what was put over the window.
TEST_F(GridProps, MovingTheMarkedLineRedrawsTheOldAndTheNewRowOnly)
{
    grid->YPosOfMarkedLine = 5;
    // The first mark and any paint still due must be done before the window is covered, or a late
    // paint would wipe the cover and make untouched rows look redrawn.
    PumpPending();
    // A colour the grid does not draw with here, so a pixel that still has it was not touched.
    constexpr COLORREF kCovered = RGB(255, 0, 255);
    {
        // Painting through GetDC leaves the update region empty, so the cover itself does not
        // cause the grid to repaint.
        HDC dc = GetDC(Window());
        RECT all{0, 0, 360, 260};
        HBRUSH brush = CreateSolidBrush(kCovered);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(Window(), dc);
    }
    // No update region may appear: the setter draws the rows during the call, so the pixels below
    // can be read without pumping messages.
    EXPECT_FALSE(Repaints([&] { grid->YPosOfMarkedLine = 7; }));
    EXPECT_EQ(grid->book->writeCount, 0);
    for (int row = 1; row < 10; ++row) {
        vRect<int32_t> cell;
        ASSERT_TRUE(Sheet().Cell2Rect2(2, row, cell)) << row;
        // Probes the middle of a cell in column 2, which is empty and away from the current cell
        // in column 1, so neither grid lines nor text decide the result.
        const bool redrawn =
            PixelOf(Window(), (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2) != kCovered;
        EXPECT_EQ(redrawn, row == 5 || row == 7) << "row " << row;
    }
}

// Each font property puts the font given into its own preset of the sheet's driver and repaints;
// the grid's own font object stays as it was.
TEST_F(GridProps, FontPropertiesReachTheirPresetsOfTheDriver)
{
    struct Case {
        const char* name;
        void (TVGrid::*set)(TFont* const&);
        TFont* (TVGrid::*get)() const;
        int preset;
    };
    // Presets 1 to 6 belong to a property each; 0 and 7 have none here and serve to show that no
    // setter reaches them.
    const Case cases[] = {
        {"FontOfDefault", &TVGrid::SetFontOfDefault, &TVGrid::GetFontOfDefault, 1},
        {"FontOfSelected", &TVGrid::SetFontOfSelected, &TVGrid::GetFontOfSelected, 2},
        {"FontOfSelectedFocused", &TVGrid::SetFontOfSelectedFocused, &TVGrid::GetFontOfSelectedFocused, 3},
        {"FontOfFixNormal", &TVGrid::SetFontOfFixNormal, &TVGrid::GetFontOfFixNormal, 4},
        {"FontOfFixBold", &TVGrid::SetFontOfFixBold, &TVGrid::GetFontOfFixBold, 5},
        {"FontOfFixInvBold", &TVGrid::SetFontOfFixInvBold, &TVGrid::GetFontOfFixInvBold, 6},
    };
    vDisplayDriver<TCanvas>& driver = *grid->book->driver;
    // Takes the sizes of all eight presets, so that a font put into a wrong preset shows up as
    // well as one missing from its own.
    const auto sizes = [&] {
        std::vector<int> all;
        for (int n = 0; n < 8; ++n)
            all.push_back(driver.FontAt(n)->Size);
        return all;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFont* own = (grid->*c.get)();
        ASSERT_NE(own, nullptr);
        const AnsiString ownName = own->Name;
        // Taken anew for each case, because the presets keep what the earlier ones set: when
        // FontOfSelected is tried, preset 1 already has size 21, and only entry 2 may change, to
        // 22.
        std::vector<int> expected = sizes();
        // Lives for one pass of the loop, while its preset is read again in later ones. The driver
        // therefore has to hold its own copy and not this pointer.
        TFont font;
        font.Name = "Courier New";
        font.Size = 20 + c.preset;
        EXPECT_TRUE(Repaints([&] { (grid->*c.set)(&font); }));
        expected[size_t(c.preset)] = 20 + c.preset;
        EXPECT_EQ(sizes(), expected);
        EXPECT_EQ(driver.FontAt(c.preset)->Name.ToAnsiString(), "Courier New");
        // The getter goes on giving the grid's own font object, not the font just set, so what a
        // setter wrote can be read back from the driver but not from the property.
        EXPECT_EQ((grid->*c.get)(), own);
        EXPECT_EQ(AnsiString(own->Name), ownName);
    }
    // The grid's font object itself follows into its preset when it changes.
    grid->GetFontOfFixBold()->Size = 17;
    // Replaces the 25 that the loop put into preset 5: whichever came last, the property's setter
    // or a change of the own font, decides the preset.
    EXPECT_EQ(driver.FontAt(5)->Size, 17);
}

// Only the top-level items tagged 100 to 109 get the grid's commands; a replaced menu gives them
// back; null clears the pop-up menu, and a menu that goes is forgotten.
TEST_F(GridProps, PopupedMenuBindsTheTaggedTopLevelItemsOnly)
{
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    int ownClicks = 0;
    const auto item = [&](TMenuItem* parent, intptr_t tag) {
        auto* i = new TMenuItem(menu.get());
        i->Tag = tag;
        // Each item starts with a handler of its own, so the checks can tell an item that was
        // bound over from one left alone.
        i->OnClick = [&ownClicks](TObject*) { ++ownClicks; };
        parent->Add(i);
        return i;
    };
    // The tags cover both ends of the range and a point inside it, then 99 and 110 just outside.
    // The last item has a tag within the range, 101, but sits under another item, so its level
    // alone must keep it out.
    TMenuItem* copy = item(menu->Items, 100);
    TMenuItem* newPage = item(menu->Items, 105);
    TMenuItem* copyAll = item(menu->Items, 109);
    TMenuItem* below = item(menu->Items, 99);
    TMenuItem* above = item(menu->Items, 110);
    TMenuItem* sub = item(item(menu->Items, 0), 101);

    grid->PopupedMenu = menu.get();
    EXPECT_EQ(grid->GetPopupMenu(), menu.get());
    EXPECT_EQ(grid->GetPopupedMenu(), menu.get());
    for (TMenuItem* bound : {copy, newPage, copyAll}) {
        // target() gives null unless the stored callable has exactly this type, so it tells the
        // grid's command from the counting lambda.
        const auto* command = bound->OnClick.target<TVGridMenuCommand>();
        ASSERT_NE(command, nullptr) << bound->Tag;
        EXPECT_EQ(command->grid, grid);
        EXPECT_EQ(command->tag, bound->Tag);
    }
    for (TMenuItem* kept : {below, above, sub}) {
        EXPECT_EQ(kept->OnClick.target<TVGridMenuCommand>(), nullptr) << kept->Tag;
        kept->OnClick(kept);
    }
    EXPECT_EQ(ownClicks, 3);

    auto other = std::make_unique<TPopupMenu>(nullptr);
    grid->PopupedMenu = other.get();
    // Giving back means emptying: the counting handler the item had before it was bound does not
    // return.
    EXPECT_FALSE(copy->OnClick);
    EXPECT_EQ(grid->GetPopupMenu(), other.get());
    // The menu is destroyed while the grid still names it; the grid must drop the pointer by
    // itself.
    other.reset();
    EXPECT_EQ(grid->GetPopupedMenu(), nullptr);

    grid->PopupedMenu = menu.get();
    grid->PopupedMenu = nullptr;
    EXPECT_EQ(grid->GetPopupMenu(), nullptr);
    EXPECT_FALSE(copy->OnClick);
}

// A bound bar is reset to the grid's range and scrolls the grid's axis; a bar replaced or let go
// loses the grid's handler, and one that goes is forgotten.
TEST_F(GridProps, ScrollBarsAreBoundToTheirAxisAndLetGo)
{
    struct Case {
        const char* name;
        void (TVGrid::*set)(TScrollBar* const&);
        TScrollBar* (TVGrid::*get)() const;
        bool vertical;
    };
    const Case cases[] = {
        {"ScrollBarHorz", &TVGrid::SetScrollBarHorz, &TVGrid::GetScrollBarHorz, false},
        {"ScrollBarVert", &TVGrid::SetScrollBarVert, &TVGrid::GetScrollBarVert, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto bar = std::make_unique<TScrollBar>(nullptr);
        // Gives the bar a range and position of its own, so the 0, 1,000,000 and 0 expected below
        // must come from the binding.
        bar->SetParams(5, 50, 20, 0);
        (grid->*c.set)(bar.get());
        EXPECT_EQ((grid->*c.get)(), bar.get());
        EXPECT_EQ(bar->GetMin(), 0);
        EXPECT_EQ(bar->GetMax(), 1000000);
        EXPECT_EQ(bar->GetPosition(), 0);
        const auto* command = bar->OnScroll.target<TVGridScrollCommand>();
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->grid, grid);
        EXPECT_EQ(command->vertical, c.vertical);

        // The old bar is still alive when the new one takes its place, which shows that the
        // setter, and not the bar's destruction, removes the handler.
        auto next = std::make_unique<TScrollBar>(nullptr);
        (grid->*c.set)(next.get());
        EXPECT_FALSE(bar->OnScroll);
        EXPECT_TRUE(next->OnScroll);
        // Destroying the bound bar must clear the grid's pointer, or the next assignment would try
        // to unbind a bar that no longer exists.
        next.reset();
        EXPECT_EQ((grid->*c.get)(), nullptr);

        (grid->*c.set)(bar.get());
        (grid->*c.set)(nullptr);
        EXPECT_EQ((grid->*c.get)(), nullptr);
        EXPECT_FALSE(bar->OnScroll);
    }
}

// ---------------------------------------------------------------------------------------------
// The component stream

std::string Written(TComponent* component)
{
    TMemoryStream stream;
    WriteComponent(stream, component);
    // The length is passed explicitly because the stream is binary and may hold zero bytes, at
    // which a plain C string would end.
    return std::string(static_cast<const char*>(stream.GetMemory()), size_t(stream.GetSize()));
}

void ReadInto(const std::string& bytes, TComponent* component)
{
    TMemoryStream stream;
    stream.Write(bytes.data(), int(bytes.size()));
    // Writing leaves the position at the end, so reading without this step would find nothing.
    stream.SetPosition(0);
    ReadComponent(stream, component);
}

// The stream names the property (its name is a length byte and the characters).
bool Names(const std::string& bytes, const std::string& property)
{
    // The length byte keeps a name from being found as the tail of a longer one. For "NeedHGrid"
    // the search is for the byte 9 and the nine characters; a font's part is searched by its whole
    // dotted name, 18 characters for "FontOfDefault.Name".
    return bytes.find(char(property.size()) + property) != std::string::npos;
}

// A new grid writes only what has no value of the constructor's: its colours and its fonts; placed
// on a form, also its place in the tab order and the size its window was made with. Its cursor, the
// cross it shows, is not written.
TEST_F(GridProps, NewGridWritesOnlyItsColoursAndFonts)
{
    struct Case {
        const char* name;
        TComponent* owner;
        // Names that this way of making the grid adds to the stream; other properties checked in
        // the loop must be absent.
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"made alone", nullptr, {}},
        {"placed on a form", &form, {"TabOrder", "Width", "Height"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made directly and not by NewGrid(), whose SetBounds would change the size and so what is
        // written.
        std::unique_ptr<TVGrid> fresh(new TVGrid(c.owner));
        const std::string bytes = Written(fresh.get());
        int checked = 0;
        // Walks from the grid's own table up through those of its ancestors, so inherited
        // properties are checked too. Parent is empty in the topmost table, which ends the walk.
        for (const TPublishedTable* t = &fresh->Published(); t; t = t->Parent ? &t->Parent() : nullptr)
            for (int i = 0; i < t->Count; ++i) {
                const TPublishedProp& p = t->Props[i];
                // Properties without a default are skipped, as their absence cannot be expected.
                // References to components stay in although they have none, because an unset one
                // must not be written.
                if (!p.HasDefault && p.Kind != TPropKind::Component)
                    continue;
                const bool expected = std::find(c.extra.begin(), c.extra.end(), p.Name) != c.extra.end();
                EXPECT_EQ(Names(bytes, p.Name), expected) << p.Name;
                ++checked;
            }
        // Guards the loop itself: with an empty table or too wide a filter it would check nothing
        // and still pass.
        EXPECT_GT(checked, 60);
        for (const char* always :
             {"ColorOfSelection", "ColorOfFocus", "ColorOfOutBk", "ColorOfBk", "ColorOfVGrid", "ColorOfHGrid",
              "FontOfDefault.Name", "FontOfFixInvBold.Height"})
            EXPECT_TRUE(Names(bytes, always)) << always;
    }
}

TEST_F(GridProps, StreamRoundTripKeepsTheChangedProperties)
{
    // The counts come before the cell and the origin, since XPos 20 would be corrected to a column
    // that exists while the grid still had 10.
    grid->ColCount = 25;
    grid->RowCount = 30;
    grid->FixedCols = 1;
    grid->FixedRows = 2;
    grid->XPos = 20;
    grid->YPos = 25;
    grid->LeftCol = 3;
    grid->TopRow = 4;
    grid->NeedHGrid = false;
    grid->AllowParser = false;
    grid->AllowEdit = false;
    grid->LeftNumerate = true;
    grid->DefaultCellW = 33;
    grid->ColorOfBk = clYellow;
    // Changes the grid's own font object, the one the getter returns after loading; a font given
    // through the property would end in the driver's preset instead.
    grid->GetFontOfDefault()->Name = "Courier New";
    grid->SetTabStop(true);
    auto bar = std::make_unique<TScrollBar>(&form);
    // A reference is written as the name of the component, so the bar needs one to appear in the
    // stream.
    bar->Name = "bar";
    grid->ScrollBarHorz = bar.get();
    const std::string bytes = Written(grid);
    EXPECT_TRUE(Names(bytes, "ScrollBarHorz"));

    std::unique_ptr<TVGrid> copy(NewGrid());
    ReadInto(bytes, copy.get());
    EXPECT_EQ(copy->GetColCount(), 25);
    EXPECT_EQ(copy->GetRowCount(), 30);
    EXPECT_EQ(copy->GetFixedCols(), 1);
    EXPECT_EQ(copy->GetFixedRows(), 2);
    EXPECT_EQ(copy->GetXPos(), 20);
    EXPECT_EQ(copy->GetYPos(), 25);
    // Compared with the source grid and not with 3 and 4, because the origin is checked against
    // the grid after being set and may have been corrected.
    EXPECT_EQ(copy->GetLeftCol(), grid->GetLeftCol());
    EXPECT_EQ(copy->GetTopRow(), grid->GetTopRow());
    EXPECT_FALSE(copy->GetNeedHGrid());
    EXPECT_FALSE(copy->GetAllowParser());
    EXPECT_FALSE(copy->GetAllowEdit());
    EXPECT_TRUE(copy->GetLeftNumerate());
    EXPECT_EQ(copy->GetDefaultCellW(), 33);
    EXPECT_EQ(copy->GetColorOfBk(), clYellow);
    EXPECT_EQ(AnsiString(copy->GetFontOfDefault()->Name), "Courier New");
    EXPECT_TRUE(copy->GetTabStop());
    // References are written by name, never read back.
    EXPECT_EQ(copy->GetScrollBarHorz(), nullptr);
}

TEST_F(GridProps, StreamThatDoesNotNameNeedHGridLeavesTheGridLinesOn)
{
    grid->NeedVGrid = false;
    const std::string bytes = Written(grid);
    // Without this the last check would prove little: NeedHGrid has its default value and is left
    // out of the stream, so what the loaded grid has can come only from its constructor.
    ASSERT_FALSE(Names(bytes, "NeedHGrid"));
    ASSERT_TRUE(Names(bytes, "NeedVGrid"));
    std::unique_ptr<TVGrid> loaded(NewGrid());
    ReadInto(bytes, loaded.get());
    EXPECT_TRUE(loaded->GetNeedHGrid());
    EXPECT_FALSE(loaded->GetNeedVGrid());
}

} // namespace
