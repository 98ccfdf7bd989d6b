// Sorting, moving, hiding and deleting the selected lines of a sheet: random sequences checked
// against a vector-of-rows model (rows keep their texts, size, name and hidden flag together), and
// the cases of each operation.
#include "kelmlib/grid/Vcellkinds.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Collate.h"
#include "support/RecordingInformer.h"

#include "SheetText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using sheettext::SetText;
using sheettext::TextAt;

// Wraps the platform comparison with explicit byte lengths. Callers look only at the sign:
// negative means a comes first, zero means a tie, even if the two texts differ in bytes.
int Collate(const std::string& a, const std::string& b)
{
    return platform::CollateCompare(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()));
}

// --- The vector-of-rows model ---

struct ModelRow {
    int16_t height = 0;
    std::string name;
    bool hidden = false;
    std::vector<std::string> texts; // by shown column
};

struct ModelCol {
    int16_t width = 0;
    bool hidden = false;
};

// A line taken out at from lands before the line that stood at to; a target past the end puts it last.
template <class T>
void MoveItem(std::vector<T>& items, int32_t from, int32_t to)
{
    // Both from == to and to == from + 1 mean that the line already stands where it was asked to
    // go. With ABCDE, moving 1 to 2 asks for B before C, which is already so.
    if (from < 0 || to < 0 || from == to || to - 1 == from || size_t(from) >= items.size())
        return;
    // The item is copied out first because erase destroys the element and shifts those behind it.
    T item = items[size_t(from)];
    items.erase(items.begin() + from);
    // Taking the item out shifts later lines down by one, so a target to the right loses one as
    // well. Moving 1 to 4 in ABCDE leaves ACDE and inserts at 3, giving ACDBE. Moving 0 to 9
    // computes 8, which is cut to 4, the end of the shortened list.
    const size_t at = std::min<size_t>(size_t(to > from ? to - 1 : to), items.size());
    items.insert(items.begin() + long(at), item);
}

// The expected state for the random test. A row is one object, so moving it cannot separate its
// texts from its height, name and flag. Columns are split between cols and the texts of the rows,
// so an operation on columns has to change both by the same index.
class Model {
public:
    std::vector<ModelRow> rows;
    std::vector<ModelCol> cols;
    // Numbers of leading fixed lines. Sort starts behind fixY, and Hide counts shown lines from
    // behind the fixed ones. The test may set them higher than the number of lines left after
    // deletions.
    int32_t fixX = 0, fixY = 0;
    // vert lets columns move and horz lets rows move. horz also makes Sort carry whole rows,
    // whatever wholeRows says.
    bool vert = false, horz = false;

    Model(int32_t columns, int32_t count)
    {
        // Width 20 and height 16 have to equal what a new sheet starts with, since the random test
        // compares the sizes before it has set any.
        cols.assign(size_t(columns), ModelCol{20, false});
        rows.assign(size_t(count), ModelRow{16, "", false, std::vector<std::string>(size_t(columns))});
    }

    void Sort(int32_t column, VSORTORDER order, bool wholeRows)
    {
        // The test on fixY covers a grid whose rows are all fixed or already deleted. It also
        // keeps rows.begin() + fixY from running past the end below.
        if (column < 0 || size_t(column) >= cols.size() || size_t(fixY) >= rows.size())
            return;
        // With vsoNone the rows stay as they are; the model does not go back to an earlier order.
        if (order != vsoAscending && order != vsoDescending)
            return;
        // The comparison is strict both ways, so tied keys are unordered and the stable sort keeps
        // them in their present sequence. A descending sort is therefore not the exact reverse of
        // an ascending one when there are ties.
        auto before = [&](const std::string& a, const std::string& b) {
            return order == vsoAscending ? Collate(a, b) < 0 : Collate(a, b) > 0;
        };
        if (horz || wholeRows) {
            std::stable_sort(rows.begin() + fixY, rows.end(), [&](const ModelRow& a, const ModelRow& b) {
                return before(a.texts[size_t(column)], b.texts[size_t(column)]);
            });
            return;
        }
        // Without row moving only the texts of this one column are sorted: they are copied out,
        // sorted and written back. Heights, names, flags and the other columns stay put.
        std::vector<std::string> texts;
        for (size_t r = size_t(fixY); r < rows.size(); ++r)
            texts.push_back(rows[r].texts[size_t(column)]);
        std::stable_sort(texts.begin(), texts.end(), before);
        for (size_t r = size_t(fixY); r < rows.size(); ++r)
            rows[r].texts[size_t(column)] = texts[r - size_t(fixY)];
    }

    void MoveColumn(int32_t from, int32_t to)
    {
        if (!vert)
            return;
        // cols and the texts of each row have the same length, so one pair of indices is refused
        // or cut to the end alike in all of them.
        MoveItem(cols, from, to);
        for (ModelRow& row : rows)
            MoveItem(row.texts, from, to);
    }

    void MoveRow(int32_t from, int32_t to)
    {
        if (horz)
            MoveItem(rows, from, to);
    }

    // Flags of the lines first..last set to hide; the last shown scrolled line stays shown.
    void Hide(bool columns, bool hide, int32_t first, int32_t last,
              const std::vector<vRect<int32_t>>& selection)
    {
        // The one body serves both directions; columns chooses the fixed count, the line count and
        // the flag array.
        const int32_t fixed = columns ? fixX : fixY;
        const auto count = int32_t(columns ? cols.size() : rows.size());
        // Returns a reference, so the same helper reads flags while counting and sets them below.
        auto flag = [&](int32_t i) -> bool& {
            return columns ? cols[size_t(i)].hidden : rows[size_t(i)].hidden;
        };
        // Counts shown lines behind the fixed ones. Fixed lines do not count, so a shown fixed
        // line does not permit hiding the last scrolled one.
        auto shown = [&] {
            int32_t n = 0;
            for (int32_t i = std::max(fixed, 0); i < count; ++i)
                n += flag(i) ? 0 : 1;
            return n;
        };
        // Besides putting a reversed range in order, the swap brings the selection marker
        // -2147483647 into first if it was passed as last.
        if (first > last)
            std::swap(first, last);
        // With one scrolled line left, the whole hide call is refused, even if its range does not
        // touch that line. The check stands before the selection branch and runs again for each
        // rectangle there.
        if (hide && shown() == 1)
            return;
        // This marker means that the ranges come from the selection and the other bound is
        // ignored. Each rectangle is a call of its own, so an earlier one can leave a single shown
        // line and cause the later ones to be refused. An empty selection changes nothing.
        if (first == -2147483647) {
            for (const vRect<int32_t>& r : selection) {
                const vRect<int32_t> s = r.Normalized();
                Hide(columns, hide, columns ? s.left : s.top, columns ? s.right : s.bottom, selection);
            }
            return;
        }
        // Columns and rows differ here. With one fixed line, the range 0..3 is dropped entirely
        // for columns, while for rows it flags 0 to 3 including the fixed row. Bounds outside the
        // grid are clipped.
        if (!columns || first >= fixed)
            for (int32_t i = std::max(first, 0); i <= last && i < count; ++i)
                flag(i) = hide;
        // If no scrolled line is left shown, the first one is shown again: with one fixed column,
        // hiding 1..5 of six gives 001111. The step also runs after a show call that reached no
        // scrolled line.
        if (shown() == 0 && fixed < count)
            flag(fixed) = false;
    }

    // The lines covered by any rectangle, each deleted once.
    void DeleteSelected(bool ofRows, const std::vector<vRect<int32_t>>& selection)
    {
        const auto count = int32_t(ofRows ? rows.size() : cols.size());
        // Lines are marked first and removed afterwards, so overlapping or repeated rectangles
        // count once, and all indices refer to the grid as it was before the deletion.
        std::vector<bool> gone(size_t(count), false);
        for (const vRect<int32_t>& r : selection) {
            const vRect<int32_t> s = r.Normalized();
            for (int32_t i = std::max(ofRows ? s.top : s.left, 0);
                 i <= (ofRows ? s.bottom : s.right) && i < count; ++i)
                gone[size_t(i)] = true;
        }
        // Going from the highest index down keeps the remaining marks valid, because an erase
        // shifts only lines behind it, which have been dealt with.
        for (int32_t i = count - 1; i >= 0; --i) {
            if (!gone[size_t(i)])
                continue;
            if (ofRows) {
                rows.erase(rows.begin() + i);
            } else {
                cols.erase(cols.begin() + i);
                // Each row must lose its text at the same index, or texts and cols would no longer
                // match.
                for (ModelRow& row : rows)
                    row.texts.erase(row.texts.begin() + i);
            }
        }
    }
};

// The sheet shows what the model holds, every array in step.
void ExpectSameAs(vCellEngine& sheet, const Model& model, const std::string& step)
{
    // The ASSERT macros leave only this function, so a caller that wants to stop has to ask for
    // HasFatalFailure itself.
    const auto rows = int32_t(model.rows.size()), cols = int32_t(model.cols.size());
    ASSERT_EQ(sheet.rowCount, rows) << step;
    ASSERT_EQ(sheet.colCount, cols) << step;
    // cells.rows holds one array per column, so its count is compared with the number of columns.
    // Checking the counts first keeps the loops below within the sheet's arrays.
    ASSERT_EQ(sheet.cells.rows.count, cols) << step;
    for (int32_t r = 0; r < rows; ++r) {
        const ModelRow& row = model.rows[size_t(r)];
        // ItemAt takes the shown position, so the values are compared as displayed, whether the
        // sheet reordered them through index tables or by moving the data.
        ASSERT_EQ(sheet.rowHeights.ItemAt(r), row.height) << step << " row " << r;
        ASSERT_EQ(std::string(sheet.rowNames.ItemAt(r).c_str()), row.name) << step << " row " << r;
        ASSERT_EQ(sheet.rowHidden.ItemAt(r), row.hidden) << step << " row " << r;
        for (int32_t c = 0; c < cols; ++c)
            ASSERT_EQ(TextAt(sheet, c, r), row.texts[size_t(c)]) << step << " cell " << c << "," << r;
    }
    for (int32_t c = 0; c < cols; ++c) {
        ASSERT_EQ(sheet.colWidths.ItemAt(c), model.cols[size_t(c)].width) << step << " column " << c;
        ASSERT_EQ(sheet.colHidden.ItemAt(c), model.cols[size_t(c)].hidden) << step << " column " << c;
    }
}

// Short words of Latin and Cyrillic (Windows-1251) letters in both cases, with repeats, so that
// equal keys and case-blind ties occur.
std::string RandomWord(std::mt19937& random)
{
    static const char* const letters[] = {"a", "B", "b", "z", "\xE0", "\xC0", "\xE1", "\xFF", "1", ""};
    std::string word;
    // Up to three picks are joined, and zero picks give an empty word. The index range 0 to 9
    // below has to match the ten entries of letters.
    const int n = std::uniform_int_distribution<int>(0, 3)(random);
    for (int i = 0; i < n; ++i)
        word += letters[std::uniform_int_distribution<int>(0, 9)(random)];
    return word;
}

// Gives zero to three rectangles. The corners are drawn independently, so a rectangle may be
// reversed, and they run from -1 to one past the last line, so clipping is exercised too.
std::vector<vRect<int32_t>> RandomRects(std::mt19937& random, int32_t cols, int32_t rows)
{
    auto pick = [&](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    std::vector<vRect<int32_t>> rects(size_t(pick(0, 3)));
    // Values in a braced list are evaluated from left to right, so the draws reach left, top,
    // right and bottom in a fixed order.
    for (vRect<int32_t>& r : rects)
        r = {pick(-1, cols), pick(-1, rows), pick(-1, cols), pick(-1, rows)};
    return rects;
}

} // namespace

// Random sequences of sorts (through row tables, in one column, by a sort button), moves, hiding by range
// and by selection, and deletion of overlapping selected lines, with the moving systems on and off:
// after every step the sheet shows what the model holds, so rows are never torn apart.
TEST(SortModel, OperationsMatchVectorOfRowsModel)
{
    // The two low bits switch the moving systems: 1 turns on column moving, 2 row moving, so 0 to
    // 3 covers the four combinations.
    for (int moving = 0; moving < 4; ++moving) {
        for (unsigned seed = 1; seed <= 8; ++seed) {
            // Seed and moving both enter the generator's seed, so each pair has its own repeatable
            // sequence. The message of a failed step names both, which is enough to replay it.
            std::mt19937 random(seed * 104729u + unsigned(moving));
            auto pick = [&random](int32_t low, int32_t high) {
                return std::uniform_int_distribution<int32_t>(low, high)(random);
            };
            vCellEngine sheet;
            // No size is set on the sheet, so the model's 10 by 10 has to agree with the grid a
            // new vCellEngine brings.
            Model model(10, 10);
            // Sheet and model get their switch from the same expression, so they cannot disagree
            // on whether a move is allowed.
            sheet.allowVertMoving = model.vert = (moving & 1) != 0;
            sheet.allowHorzMoving = model.horz = (moving & 2) != 0;
            sheet.InitVertMovingSystem(sheet.allowVertMoving);
            sheet.InitHorzMovingSystem(sheet.allowHorzMoving);
            for (int32_t r = 0; r < 10; ++r) {
                for (int32_t c = 0; c < 10; ++c) {
                    const std::string word = RandomWord(random);
                    SetText(sheet, c, r, word);
                    model.rows[size_t(r)].texts[size_t(c)] = word;
                }
            }
            // Comparing before the first step proves that the starting sizes, names and flags
            // agree, so a later difference comes from an operation.
            ExpectSameAs(sheet, model, "filled");
            int serial = 0;
            // Kept outside the loop because each click builds a new button, which needs the order
            // left by the previous one in order to alternate.
            VSORTORDER buttonOrder = vsoNone;
            for (int step = 0; step < 120; ++step) {
                // Read again in each step, since deletion makes the grid smaller.
                const auto rows = int32_t(model.rows.size()), cols = int32_t(model.cols.size());
                std::string what;
                // Hiding has two of the twelve numbers and so comes up twice as often as the other
                // cases. Number 11 falls to default, which changes the fixed counts.
                switch (pick(0, 11)) {
                case 0:
                    // Deletion may have emptied the grid, and pick(0, -1) would not be a valid
                    // range for the distribution.
                    if (rows > 0) {
                        const int32_t r = pick(0, rows - 1);
                        const auto height = int16_t(pick(0, 40));
                        // Six possible names for up to ten rows make repeated names common.
                        const std::string name = "n" + std::to_string(pick(0, 5));
                        what = "row " + std::to_string(r);
                        // Size and name are written at the shown position, so with row tables on,
                        // the write has to reach the stored row that is displayed there.
                        sheet.rowHeights.ItemAt(r) = height;
                        sheet.rowNames.ItemAt(r) = AnsiString(name.c_str());
                        model.rows[size_t(r)].height = height;
                        model.rows[size_t(r)].name = name;
                    }
                    break;
                case 1:
                    if (cols > 0) {
                        const int32_t c = pick(0, cols - 1);
                        const auto width = int16_t(pick(0, 60));
                        what = "column " + std::to_string(c);
                        sheet.colWidths.ItemAt(c) = width;
                        model.cols[size_t(c)].width = width;
                    }
                    break;
                case 2:
                    if (rows > 0 && cols > 0) {
                        const int32_t c = pick(0, cols - 1), r = pick(0, rows - 1);
                        // The suffix runs through 1, 2, 0, so new texts still produce equal keys
                        // now and then.
                        const std::string word = RandomWord(random) + std::to_string(++serial % 3);
                        what = "text " + std::to_string(c) + "," + std::to_string(r);
                        SetText(sheet, c, r, word);
                        model.rows[size_t(r)].texts[size_t(c)] = word;
                    }
                    break;
                case 3: {
                    // A sort button over a column: its order alternates, whole rows move.
                    vCellButtonObject button;
                    // The button is set up by hand over a single cell in row 0. Its column may be
                    // -1 or one past the last, where the model expects no sorting.
                    button.owner = &sheet;
                    button.kind = cbkSort;
                    button.sortOrder = buttonOrder;
                    const int32_t c = pick(-1, cols);
                    button.rect = {c, 0, c, 0};
                    vShiftState shift;
                    button.MouseClick(0, 0, c, 0, shift);
                    // The order is read back from the button after the click, and the model sorts
                    // by that result. The model does not predict the alternation itself; it checks
                    // that the rows match the order the button reports.
                    buttonOrder = button.sortOrder;
                    what = "sort button " + std::to_string(c) + "," + std::to_string(buttonOrder);
                    model.Sort(c, buttonOrder, true);
                    break;
                }
                case 4: {
                    const int32_t c = pick(-1, cols);
                    const auto order = VSORTORDER(pick(0, 2));
                    const bool whole = pick(0, 1) == 1;
                    what =
                        "VSort " + std::to_string(c) + "," + std::to_string(order) + (whole ? " whole" : "");
                    sheet.VSort(c, order, whole);
                    model.Sort(c, order, whole);
                    break;
                }
                case 5: {
                    // The target may be up to one more than the past-the-end position, and the
                    // source may lie outside on either side, so refused moves and moves to the
                    // very end both occur.
                    const int32_t from = pick(-1, cols), to = pick(-1, cols + 1);
                    what = "MoveColumn " + std::to_string(from) + "," + std::to_string(to);
                    sheet.MoveColumn(from, to);
                    model.MoveColumn(from, to);
                    break;
                }
                case 6: {
                    const int32_t from = pick(-1, rows), to = pick(-1, rows + 1);
                    what = "MoveRow " + std::to_string(from) + "," + std::to_string(to);
                    sheet.MoveRow(from, to);
                    model.MoveRow(from, to);
                    break;
                }
                case 7:
                case 8: {
                    // Two of three draws hide and one shows, so lines become hidden faster than
                    // they are shown and the rules for the last shown line come into play.
                    const bool columns = pick(0, 1) == 1, hide = pick(0, 2) != 0;
                    const auto selection = RandomRects(random, cols, rows);
                    // Emptied first, because rectangles from an earlier step would otherwise still
                    // be selected in the sheet but not in the model.
                    sheet.selections.SetSize(0);
                    for (const vRect<int32_t>& r : selection)
                        sheet.selections.Add(r);
                    const bool bySelection = pick(0, 3) == 0;
                    // One draw in four uses the selection marker. Explicit bounds run from -1 to
                    // 11, past both ends of a grid of at most ten lines, and may be reversed.
                    const int32_t first = bySelection ? -2147483647 : pick(-1, 11);
                    const int32_t last = pick(-1, 11);
                    what = std::string(columns ? "ChangeColsHidden " : "ChangeRowsHidden ") +
                           (hide ? "hide " : "show ") + std::to_string(first) + "," + std::to_string(last);
                    if (columns)
                        sheet.ChangeColsHidden(hide, first, last);
                    else
                        sheet.ChangeRowsHidden(hide, first, last);
                    model.Hide(columns, hide, first, last, selection);
                    break;
                }
                case 9: {
                    const bool ofCols = pick(0, 1) == 1, ofRows = pick(0, 1) == 1;
                    what = "UnhideAllColsRows";
                    sheet.UnhideAllColsRows(ofCols, ofRows);
                    // Starts behind the fixed lines: a fixed line that was hidden remains hidden.
                    for (size_t c = size_t(model.fixX); ofCols && c < model.cols.size(); ++c)
                        model.cols[c].hidden = false;
                    for (size_t r = size_t(model.fixY); ofRows && r < model.rows.size(); ++r)
                        model.rows[r].hidden = false;
                    break;
                }
                case 10:
                    // Deletes in only one draw of four, because nothing adds lines again and the
                    // grid would otherwise soon be empty.
                    if (pick(0, 3) == 0) {
                        // Overlapping rectangles: each selected line is deleted once.
                        const bool ofRows = pick(0, 1) == 1;
                        auto selection = RandomRects(random, cols, rows);
                        // Repeating the first rectangle guarantees an overlap, even when only one
                        // was drawn.
                        if (!selection.empty())
                            selection.push_back(selection.front());
                        sheet.selections.SetSize(0);
                        for (const vRect<int32_t>& r : selection)
                            sheet.selections.Add(r);
                        what = std::string("DelSelection ") + (ofRows ? "rows" : "columns");
                        sheet.DelSelection(ofRows);
                        model.DeleteSelected(ofRows, selection);
                    }
                    break;
                default:
                    what = "fixed counts";
                    // Both counts are drawn without regard to the lines left, so there may be more
                    // fixed lines than lines, a case the bounds in the model's Sort and Hide allow
                    // for.
                    sheet.fixXCount = model.fixX = pick(0, 2);
                    sheet.fixYCount = model.fixY = pick(0, 2);
                    break;
                }
                ExpectSameAs(sheet, model,
                             "moving " + std::to_string(moving) + " seed " + std::to_string(seed) + " step " +
                                 std::to_string(step) + ": " + what);
                // Ends the test at the first difference; later steps would only report the
                // consequences of that one.
                if (testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

namespace {

// Column 0 holds r0..r3, column 1 x, b, a, c, column 2 y0..y3; one fixed row.
struct SortFixture {
    vCellEngine sheet;
    testsupport::RecordingInformer informer;

    explicit SortFixture(bool rowTables)
    {
        sheet.SetGridSize(3, 4);
        sheet.fixYCount = 1;
        sheet.allowHorzMoving = rowTables;
        // Comes after SetGridSize, so the tables are set up for the four rows the sorts expect.
        sheet.InitHorzMovingSystem(rowTables);
        const char* middle[] = {"x", "b", "a", "c"};
        for (int32_t r = 0; r < 4; ++r) {
            SetText(sheet, 0, r, "r" + std::to_string(r));
            SetText(sheet, 1, r, middle[r]);
            SetText(sheet, 2, r, "y" + std::to_string(r));
            // Heights 10 to 13 name the stored row: a height of 12 at any shown position means
            // that row 2 is displayed there.
            sheet.rowHeights.ItemAt(r) = int16_t(10 + r);
        }
        // Attached last, so that filling the sheet leaves no notifications and the tests can
        // compare the complete list of codes after a sort.
        sheet.SetInformedObject(&informer);
    }

    // Reads from top to bottom as shown, with the fixed row as the first entry.
    std::vector<std::string> Column(int32_t col)
    {
        std::vector<std::string> texts;
        for (int32_t r = 0; r < 4; ++r)
            texts.push_back(TextAt(sheet, col, r));
        return texts;
    }
};

// Entry i is the stored row shown at position i. A missing table becomes an empty vector, so a
// comparison with an expected order fails instead of reading through a null pointer.
std::vector<unsigned> TableOf(vArray<unsigned>* table)
{
    return table ? std::vector<unsigned>(table->data, table->data + table->count) : std::vector<unsigned>{};
}

} // namespace

TEST(Sort, ThroughRowTablesEveryRowArrayFollows)
{
    struct Case {
        VSORTORDER order;
        std::vector<unsigned> table;
    };
    // Row 0 with x is fixed and keeps its place. The keys of rows 1 to 3 are b, a, c: ascending
    // shows rows 2, 1, 3, descending 3, 1, 2, and vsoNone gives the stored order.
    const Case cases[] = {
        {vsoAscending, {0, 2, 1, 3}},
        {vsoDescending, {0, 3, 1, 2}},
        {vsoNone, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SortFixture f(true);
        // The whole-rows argument is not passed: with row tables on, all columns and row arrays
        // take the order anyway.
        f.sheet.VSort(1, c.order);
        EXPECT_EQ(f.sheet.lastSortOrder, c.order);
        EXPECT_EQ(TableOf(f.sheet.rowHeights.CurrentTable()), c.table) << int(c.order);
        EXPECT_EQ(TableOf(f.sheet.rowNames.CurrentTable()), c.table) << int(c.order);
        EXPECT_EQ(TableOf(f.sheet.rowHidden.CurrentTable()), c.table) << int(c.order);
        for (int32_t col = 0; col < 3; ++col)
            EXPECT_EQ(TableOf(f.sheet.cells.rows.data[col].CurrentTable()), c.table)
                << int(c.order) << " " << col;
        EXPECT_EQ(f.sheet.rowHeights.ItemAt(1), int16_t(10 + c.table[1]));
        EXPECT_EQ(f.Column(0)[1], "r" + std::to_string(c.table[1]));
        // VCN_SORTED with the column and the order, then VCN_CHANGED.
        ASSERT_EQ(f.informer.Codes(), (std::vector<int32_t>{VCN_SORTED, VCN_CHANGED}));
        // The first argument is the sorted column, 1, and the second is the order.
        EXPECT_EQ(f.informer.events[0].args[0], 1);
        EXPECT_EQ(f.informer.events[0].args[1], int32_t(c.order));
    }
}

TEST(Sort, WithoutRowTablesOneColumnOrWholeRows)
{
    {
        SortFixture f(false);
        f.sheet.VSort(1, vsoAscending);
        EXPECT_EQ(f.Column(1), (std::vector<std::string>{"x", "a", "b", "c"}));
        // The other columns stay where they were, so texts that shared a row before the sort no
        // longer do.
        EXPECT_EQ(f.Column(0), (std::vector<std::string>{"r0", "r1", "r2", "r3"}));
        EXPECT_EQ(f.sheet.rowHeights.ItemAt(1), 11);
        // The order is also recorded in the array of the sorted column itself.
        EXPECT_EQ(f.sheet.cells.rows.data[1].sortOrder, int32_t(vsoAscending));
        EXPECT_EQ(f.sheet.rowHeights.CurrentTable(), nullptr);
    }
    {
        // A sort button: every column, the sizes and the flags move with their rows.
        SortFixture f(false);
        // Row 2 holds the smallest key, a, so the descending sort takes its flag, name and height
        // 12 to position 3.
        f.sheet.rowHidden.ItemAt(2) = true;
        f.sheet.rowNames.ItemAt(2) = AnsiString("two");
        f.sheet.VSort(1, vsoDescending, true);
        EXPECT_EQ(f.Column(1), (std::vector<std::string>{"x", "c", "b", "a"}));
        EXPECT_EQ(f.Column(0), (std::vector<std::string>{"r0", "r3", "r1", "r2"}));
        EXPECT_EQ(f.Column(2), (std::vector<std::string>{"y0", "y3", "y1", "y2"}));
        EXPECT_EQ(f.sheet.rowHeights.ItemAt(3), 12);
        EXPECT_TRUE(f.sheet.rowHidden.ItemAt(3));
        EXPECT_EQ(std::string(f.sheet.rowNames.ItemAt(3).c_str()), "two");
        // The rows were moved in the arrays themselves; sorting whole rows creates no index table.
        EXPECT_EQ(f.sheet.rowHeights.CurrentTable(), nullptr);
        EXPECT_EQ(f.informer.Codes(), (std::vector<int32_t>{VCN_SORTED, VCN_CHANGED}));
    }
    {
        // Out of range: nothing, not even the order or a notification.
        SortFixture f(false);
        // The sheet has three columns, so 3 is the first index past the end.
        f.sheet.VSort(3, vsoAscending);
        f.sheet.VSort(-1, vsoAscending);
        EXPECT_EQ(f.sheet.lastSortOrder, vsoNone);
        EXPECT_TRUE(f.informer.Codes().empty());
    }
}

// With row tables on, a column that has a table is sorted even where other arrays have none; those
// keep their order.
TEST(Sort, ArraysWithoutTableKeepTheirOrder)
{
    SortFixture f(true);
    // Removes the tables from the heights and from column 2, while columns 0 and 1 keep theirs and
    // follow the sort to 0, 2, 1, 3.
    f.sheet.rowHeights.DeleteIndexTables();
    f.sheet.cells.rows.data[2].DeleteIndexTables();
    f.sheet.VSort(1, vsoAscending);
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"r0", "r2", "r1", "r3"}));
    EXPECT_EQ(f.Column(2), (std::vector<std::string>{"y0", "y1", "y2", "y3"}));
    // Shown row 1 now displays the texts of r2 in column 0, but still has the height 11 of stored
    // row 1.
    EXPECT_EQ(f.sheet.rowHeights.ItemAt(1), 11);
}

TEST(LineMove, ColumnsAndRowsLandBeforeTheTarget)
{
    struct Case {
        int32_t from, to;
        std::string order;
    };
    // Covers moves in both directions, moves that change nothing (1 to 2, 2 to 2), targets at and
    // past the end (5 and 9), and negative or too large indices, which leave the order alone.
    const Case cases[] = {
        {1, 4, "ACDBE"}, {3, 1, "ADBCE"}, {1, 2, "ABCDE"},  {0, 5, "BCDEA"},  {0, 9, "BCDEA"},
        {4, 0, "EABCD"}, {2, 2, "ABCDE"}, {-1, 2, "ABCDE"}, {2, -1, "ABCDE"}, {5, 0, "ABCDE"},
    };
    for (bool ofRows : {false, true}) {
        for (const Case& c : cases) {
            vCellEngine sheet;
            sheet.SetGridSize(5, 5);
            // Only the system for the tested direction is on, so the result cannot depend on the
            // other one.
            sheet.allowVertMoving = !ofRows;
            sheet.allowHorzMoving = ofRows;
            sheet.InitVertMovingSystem(!ofRows);
            sheet.InitHorzMovingSystem(ofRows);
            for (int32_t i = 0; i < 5; ++i) {
                // Line i gets the letter 'A' + i and size i, which lets the check below derive the
                // expected size from the letter alone.
                SetText(sheet, ofRows ? 0 : i, ofRows ? i : 0, std::string(1, char('A' + i)));
                (ofRows ? sheet.rowHeights : sheet.colWidths).ItemAt(i) = int16_t(i);
            }
            sheet.editCol = 1;
            if (ofRows)
                sheet.MoveRow(c.from, c.to);
            else
                sheet.MoveColumn(c.from, c.to);
            std::string order;
            for (int32_t i = 0; i < 5; ++i) {
                order += TextAt(sheet, ofRows ? 0 : i, ofRows ? i : 0);
                EXPECT_EQ((ofRows ? sheet.rowHeights : sheet.colWidths).ItemAt(i), order.back() - 'A');
            }
            EXPECT_EQ(order, c.order) << (ofRows ? "rows " : "columns ") << c.from << "," << c.to;
            // The editor's column follows a moved column to the target index; rows leave it alone.
            EXPECT_EQ(sheet.editCol, !ofRows && c.from == 1 && c.order != "ABCDE" ? c.to : 1);
        }
    }
    // Without the moving system nothing moves.
    vCellEngine sheet;
    sheet.SetGridSize(5, 5);
    SetText(sheet, 1, 0, "B");
    sheet.MoveColumn(1, 4);
    // InitHorzMovingSystem was not called for this sheet; had row 0 moved, B would no longer be
    // found there.
    sheet.MoveRow(0, 3);
    EXPECT_EQ(TextAt(sheet, 1, 0), "B");
}

TEST(LineHide, RangesSelectionAndTheLastShownLine)
{
    struct Case {
        const char* name;
        bool columns, hide;
        int32_t first, last;
        std::string before, after; // flags of lines 0..5, '1' hidden
    };
    const Case cases[] = {
        {"only one scrolled column shown", true, true, 2, 5, "011011", "011011"},
        {"columns reaching into the fixed", true, true, 0, 3, "000000", "000000"},
        {"rows reaching into the fixed", false, true, 0, 3, "000000", "111100"},
        {"reversed range", true, true, 4, 2, "000000", "001110"},
        {"every scrolled column", true, true, 1, 5, "000000", "001111"},
        {"past the end", true, true, 4, 99, "000000", "000011"},
        {"show", true, false, 2, 3, "111111", "110011"},
        {"selection", true, false, -2147483647, 0, "111111", "100001"},
        {"rows of the selection", false, true, 0, -2147483647, "000000", "010110"},
    };
    for (const Case& c : cases) {
        vCellEngine sheet;
        sheet.SetGridSize(6, 6);
        sheet.fixXCount = sheet.fixYCount = 1;
        // Left is greater than right here, so the columns 3 and 4 are found only if the rectangle
        // is put in order first. With the second rectangle the selection covers columns 1 to 4.
        sheet.selections.Add(vRect<int32_t>{4, 3, 3, 4});
        sheet.selections.Add(vRect<int32_t>{1, 1, 2, 1});
        ObjArray<bool>& flags = c.columns ? sheet.colHidden : sheet.rowHidden;
        for (int32_t i = 0; i < 6; ++i)
            flags.ItemAt(i) = c.before[size_t(i)] == '1';
        if (c.columns)
            sheet.ChangeColsHidden(c.hide, c.first, c.last);
        else
            sheet.ChangeRowsHidden(c.hide, c.first, c.last);
        std::string after;
        for (int32_t i = 0; i < 6; ++i)
            after += flags.ItemAt(i) ? '1' : '0';
        EXPECT_EQ(after, c.after) << c.name;
    }
}

TEST(LineHide, UnhideAllLeavesFixedLinesAndByNamesTakesTheFirstRow)
{
    vCellEngine sheet;
    sheet.SetGridSize(4, 5);
    sheet.fixXCount = sheet.fixYCount = 1;
    // Flags the first four of the five rows; row 4 is never hidden here, which matters for the
    // flags expected at the end.
    for (int32_t i = 0; i < 4; ++i)
        sheet.colHidden.ItemAt(i) = sheet.rowHidden.ItemAt(i) = true;
    // The first argument stands for columns, the second for rows. Passing one at a time shows that
    // the other direction keeps its flags.
    sheet.UnhideAllColsRows(false, true);
    EXPECT_TRUE(sheet.rowHidden.ItemAt(0));
    EXPECT_FALSE(sheet.rowHidden.ItemAt(1));
    EXPECT_TRUE(sheet.colHidden.ItemAt(1));
    sheet.UnhideAllColsRows(true, false);
    EXPECT_TRUE(sheet.colHidden.ItemAt(0));
    EXPECT_FALSE(sheet.colHidden.ItemAt(3));

    // Row names in the shown order: the first row named "twin" is shown row 1 (physical 3).
    sheet.allowHorzMoving = true;
    sheet.InitHorzMovingSystem(true);
    sheet.rowNames.ItemAt(1) = AnsiString("twin");
    sheet.rowNames.ItemAt(2) = AnsiString("twin");
    sheet.rowNames.ItemAt(4) = AnsiString("four");
    // Puts stored row 2 before stored row 1, so both rows named twin stand next to each other at
    // shown positions 1 and 2.
    sheet.MoveRow(2, 1);
    ObjArray<kl> names;
    names.Add(kl("twin"));
    names.Add(kl("none"));
    names.Add(kl("four"));
    sheet.HideByVNames(names, true);
    std::string flags;
    for (int32_t i = 0; i < 5; ++i)
        flags += sheet.rowHidden.ItemAt(i) ? '1' : '0';
    // Position 0 is the fixed row, still hidden from the start. twin hides position 1 but not the
    // second match at 2, none matches no row, and four hides position 4.
    EXPECT_EQ(flags, "11001");
}

TEST(LineOrder, WrittenAndReadWithTheHiddenFlags)
{
    vCellEngine sheet;
    sheet.SetGridSize(4, 3);
    for (int32_t c = 0; c < 4; ++c)
        SetText(sheet, c, 0, std::string(1, char('A' + c)));
    vArray<uint32_t> order;
    vArray<bool> hidden;
    for (unsigned e : {2u, 0u, 3u, 1u})
        order.Add(e);
    // Two flags for four columns: a list shorter than the grid is accepted.
    for (bool h : {true, false})
        hidden.Add(h);
    // The last argument chooses the direction: true applies order and flags to the sheet, false
    // fills the arrays from it.
    sheet.GetOrderAndHideStateX(order, hidden, true);
    std::string shown;
    for (int32_t c = 0; c < 4; ++c)
        shown += TextAt(sheet, c, 0);
    EXPECT_EQ(shown, "CADB");
    // data is indexed by stored column, so the flags belong to stored columns and not to shown
    // positions: the first one hides A, which is shown second.
    EXPECT_TRUE(sheet.colHidden.data[0]);
    EXPECT_FALSE(sheet.colHidden.data[1]);

    vArray<uint32_t> readOrder;
    vArray<bool> readHidden;
    sheet.GetOrderAndHideStateX(readOrder, readHidden, false);
    EXPECT_EQ(std::vector<uint32_t>(readOrder.data, readOrder.data + readOrder.count),
              (std::vector<uint32_t>{2, 0, 3, 1}));
    // Reading gives one flag for each of the four columns, although only two were written.
    ASSERT_EQ(readHidden.count, 4);
    EXPECT_TRUE(readHidden.data[0]);

    // An empty order drops the tables: the physical order shows again.
    vArray<uint32_t> none;
    sheet.GetOrderAndHideStateX(none, readHidden, true);
    EXPECT_EQ(sheet.cells.rows.CurrentTable(), nullptr);
    EXPECT_EQ(TextAt(sheet, 0, 0), "A");

    // Rows: each array receives the order in its own table.
    vArray<uint32_t> rowOrder;
    for (unsigned e : {1u, 2u, 0u})
        rowOrder.Add(e);
    SetText(sheet, 1, 1, "one");
    // Written through data, so it belongs to stored row 1. The order 1, 2, 0 then shows that row
    // first, with its text and its height.
    sheet.rowHeights.data[1] = 41;
    sheet.GetOrderAndHideStateY(rowOrder, hidden, true);
    EXPECT_EQ(TextAt(sheet, 1, 0), "one");
    EXPECT_EQ(sheet.rowHeights.ItemAt(0), 41);
    EXPECT_TRUE(sheet.rowHidden.data[0]);
    // Both arrays still hold four entries from the column part; the call has to replace them,
    // since exactly three are expected back.
    sheet.GetOrderAndHideStateY(readOrder, readHidden, false);
    EXPECT_EQ(std::vector<uint32_t>(readOrder.data, readOrder.data + readOrder.count),
              (std::vector<uint32_t>{1, 2, 0}));
}

// An order that does not fit the lines (an entry past them, a repeated entry, more entries than
// lines) leaves them in their stored order; ApplyCellIndex writes only entries the columns hold.
TEST(LineOrder, OrdersThatDoNotFitAreDropped)
{
    // For three lines: 9 lies past the end, 1 appears twice, and the last list has four entries.
    const std::vector<std::vector<uint32_t>> unfit = {{0, 9, 1}, {1, 1, 0}, {0, 1, 2, 3}};
    for (const auto& entries : unfit) {
        vCellEngine sheet;
        sheet.SetGridSize(3, 3);
        for (int32_t i = 0; i < 3; ++i) {
            SetText(sheet, i, 0, std::string(1, char('A' + i)));
            SetText(sheet, 0, i, std::string(1, char('a' + i)));
        }
        vArray<uint32_t> order;
        vArray<bool> hidden;
        for (uint32_t e : entries)
            order.Add(e);
        sheet.GetOrderAndHideStateX(order, hidden, true);
        sheet.GetOrderAndHideStateY(order, hidden, true);
        EXPECT_EQ(sheet.colWidths.CurrentTable(), nullptr);
        EXPECT_EQ(sheet.rowHeights.CurrentTable(), nullptr);
        EXPECT_EQ(TextAt(sheet, 2, 0), "C");
        EXPECT_EQ(TextAt(sheet, 0, 2), "c");
    }

    vCellEngine sheet;
    sheet.SetGridSize(3, 1);
    sheet.allowVertMoving = true;
    sheet.InitVertMovingSystem(true);
    SetText(sheet, 2, 0, "C");
    sheet.editCol = 0;
    // Bad positions (-1 and 3) come first, then bad stored columns (3 and -1), each paired with a
    // valid partner so that it alone causes the refusal.
    for (auto [position, physical] : {std::pair{-1, 0}, {3, 0}, {0, 3}, {0, -1}})
        sheet.ApplyCellIndex(position, physical);
    EXPECT_EQ(TableOf(sheet.colWidths.CurrentTable()), (std::vector<unsigned>{0, 1, 2}));
    sheet.ApplyCellIndex(0, 2);
    EXPECT_EQ(TextAt(sheet, 0, 0), "C");
    // One entry is overwritten and the one it replaces is not placed elsewhere, so stored column 2
    // now appears twice and column 0 not at all. A caller who needs a full order has to write the
    // remaining entries too.
    EXPECT_EQ(TableOf(sheet.colHidden.CurrentTable()), (std::vector<unsigned>{2, 1, 2}));
    // editCol stood at the written position 0 and ends at 2, the stored column passed for it.
    EXPECT_EQ(sheet.editCol, 2);
}
