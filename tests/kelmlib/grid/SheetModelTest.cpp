// The sheet's model: a new sheet, the parallel arrays kept in step by the size operations (checked
// against a vector-of-rows model), the index tables, logical and physical positions, focus and size.
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"

#include "support/RecordingDriver.h"
#include "support/RecordingInformer.h"

#include "ArrayAllocations.h"
#include "SheetText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

using sheettext::SetText;
using sheettext::TextAt;

// Row r's texts in column 0 are "r<r>".
void LabelRows(vCellEngine& sheet)
{
    // Rows are addressed by shown index, so on a sheet without tables the label is also the
    // storage position. Once lines are reordered, inserted or deleted, the label still tells which
    // original row a text came from.
    for (int32_t r = 0; r < sheet.rowCount; ++r)
        SetText(sheet, 0, r, "r" + std::to_string(r));
}

// The texts come back in shown order, and `col` is a shown index too: after PermuteCols the same
// number reads another stored column. An empty cell yields an empty string, so the result has
// exactly rowCount entries.
std::vector<std::string> Column(vCellEngine& sheet, int32_t col)
{
    std::vector<std::string> texts;
    for (int32_t r = 0; r < sheet.rowCount; ++r)
        texts.push_back(TextAt(sheet, col, r));
    return texts;
}

// Entry i of every current table of the array becomes the entry at order[i], as moving a line does;
// an array without a table first gets the identity.
template <class T>
void Permute(ObjArray<T>& array, const std::vector<int32_t>& order)
{
    // A table must exist before entries can be moved. This gives one even to a sheet whose moving
    // systems are off, which lets the tests reorder lines in that state as well.
    if (!array.CurrentTable())
        array.Sort(0, 0);
    // The call is made for its effect on the table, as its result is dropped. The test on count
    // keeps an empty array from being asked for index -1.
    if (array.count > 0)
        array.PhysicalIndex(array.count - 1);
    auto* table = array.CurrentTable();
    // The old entries are copied because the loop overwrites the table it reads from. With the
    // table {1, 2, 0} and the order {2, 0, 1} the result is {0, 1, 2}. Read in place, entry 1
    // would take the already changed entry 0, giving {0, 0, ...}: one line shown twice and another
    // lost.
    std::vector<unsigned> old(table->data, table->data + table->count);
    // The shorter of the two lengths ends the loop, but order[i] itself is not checked: the order
    // has to be a permutation of the table's positions. An order applied to an already permuted
    // table is combined with it, not put in its place.
    for (size_t i = 0; i < order.size() && i < old.size(); ++i)
        table->data[i] = old[size_t(order[i])];
}

// Each column of the store keeps its own row table, so the same order goes into every one of them
// besides the three row arrays. Leaving one out would show that column's texts, or the heights,
// names or flags, against the wrong rows. The columns are visited in storage order, which is
// harmless since all get the same order.
void PermuteRows(vCellEngine& sheet, const std::vector<int32_t>& order)
{
    Permute(sheet.rowHeights, order);
    Permute(sheet.rowNames, order);
    Permute(sheet.rowHidden, order);
    for (int32_t c = 0; c < sheet.cells.rows.count; ++c)
        Permute(sheet.cells.rows.data[c], order);
}

// `cells.rows` is the array of the sheet's columns, in spite of its name: its count is colCount
// and each element holds one column's cells. One table therefore reorders the texts of whole
// columns, and the row tables inside them stay as they are.
void PermuteCols(vCellEngine& sheet, const std::vector<int32_t>& order)
{
    Permute(sheet.colWidths, order);
    Permute(sheet.colHidden, order);
    Permute(sheet.cells.rows, order);
}

// A negative number stands for a row without a label, such as one just inserted: Labels({0, -1,
// 1}) gives "r0", "", "r1".
std::vector<std::string> Labels(std::initializer_list<int> rows)
{
    std::vector<std::string> labels;
    for (int r : rows)
        labels.push_back(r < 0 ? std::string() : "r" + std::to_string(r));
    return labels;
}

// --- The vector-of-rows model ---

struct ModelRow {
    // Rows are made by Model::NewRow, which sets the height and one text per column; the initial
    // values here only cover a bare row.
    int16_t height = 0;
    std::string name;
    bool hidden = false;
    // The storage position the sheet keeps this row at (tables permute the shown order only).
    int32_t physical = 0;
    std::vector<std::string> texts; // by shown column
};

// The order of these fields matters: SetGridSize and AddCols fill them by position, as {width,
// hidden, physical}.
struct ModelCol {
    int16_t width = 0;
    bool hidden = false;
    int32_t physical = 0;
};

// Rows and columns are kept directly in shown order, with no index tables, and each carries the
// position it is stored at. Two rules hold between calls: every row has one text per column, and
// the `physical` values of n lines are the numbers 0 to n-1, each once. Only SetGridSize looks at
// the stored positions; the inserts and deletes work on shown positions and then make them the
// stored ones.
class Model {
public:
    std::vector<ModelRow> rows;
    std::vector<ModelCol> cols;
    // These match a new sheet's 20 by 16 cells and are read only when a line is created, so
    // changing them leaves existing lines alone.
    int16_t defaultWidth = 20;
    int16_t defaultHeight = 16;
    int32_t fixX = 0, fixY = 0;

    // One negative count refuses the whole change, the other count included. Otherwise lines are
    // dropped by stored position: columns shown as stored 2, 0, 1 and cut to two lose the one
    // shown first and leave 0, 1.
    void SetGridSize(int32_t columns, int32_t count)
    {
        if (columns < 0 || count < 0)
            return;
        // Lines stored beyond the new counts go, wherever they are shown; new ones come at the end.
        for (size_t c = cols.size(); c-- > 0;)
            if (cols[c].physical >= columns) {
                // The loop runs backwards so that an erase does not shift the columns still to be
                // looked at. The text at the same shown index leaves every row at once, which
                // keeps texts and columns aligned.
                cols.erase(cols.begin() + long(c));
                for (ModelRow& row : rows)
                    row.texts.erase(row.texts.begin() + long(c));
            }
        // Removal keeps the survivors in their shown order. Their texts, name and flag go with
        // them since a row holds all its own data.
        rows.erase(
            std::remove_if(rows.begin(), rows.end(), [&](const ModelRow& r) { return r.physical >= count; }),
            rows.end());
        // The current size is the next free stored position. If anything was removed, exactly
        // `columns` are left and the loop does nothing; if not, the n existing columns hold
        // positions 0 to n-1 and the new one takes n.
        while (int32_t(cols.size()) < columns) {
            cols.push_back({defaultWidth, false, int32_t(cols.size())});
            for (ModelRow& row : rows)
                row.texts.emplace_back();
        }
        // Rows grow after the columns because NewRow makes one text for each column present. The
        // other way round is not equivalent in work only: a row made first would depend on the
        // column loop to be completed.
        while (int32_t(rows.size()) < count)
            rows.push_back(NewRow(int32_t(rows.size()), ""));
    }

    // The position is a shown one. Unlike SetGridSize, an accepted insert turns the shown order of
    // both rows and columns into the stored order, while a refused one returns before touching
    // either.
    void AddRows(int32_t position, int32_t count, const std::string& fill)
    {
        if (position == vArrayEnd)
            position = int32_t(rows.size());
        if (position < 0 || count < 1)
            return;
        MakePhysical();
        // A position beyond the end appends: 50 in a model of ten rows becomes 10.
        const auto at = std::min<size_t>(size_t(position), rows.size());
        rows.insert(rows.begin() + long(at), size_t(count), NewRow(0, fill));
        // The inserted rows all came in with stored position 0, and the rows after them have
        // shifted, so everything is numbered again.
        MakePhysical();
    }

    void DeleteRows(int32_t position, int32_t count)
    {
        // Both arguments are the function's own copies, so Normalise may rewrite them. Afterwards
        // the count is positive and the position is the first row to go.
        if (!Normalise(position, count))
            return;
        MakePhysical();
        // A start at or past the end removes nothing, yet the order still becomes physical. A
        // range running over the end is cut: position 8 and count 5 in ten rows remove rows 8 and
        // 9.
        if (size_t(position) < rows.size())
            rows.erase(rows.begin() + position,
                       rows.begin() + long(std::min<size_t>(rows.size(), size_t(position) + size_t(count))));
        MakePhysical();
    }

    void AddCols(int32_t position, int32_t count, const std::string& fill)
    {
        if (position == vArrayEnd)
            position = int32_t(cols.size());
        if (position < 0 || count < 1)
            return;
        MakePhysical();
        const auto at = std::min<size_t>(size_t(position), cols.size());
        cols.insert(cols.begin() + long(at), size_t(count), ModelCol{defaultWidth, false, 0});
        // Whether a new cell gets the fill depends on its shown row alone: rows before fixY stay
        // empty. fixX is not consulted, so a column inserted among the fixed columns is filled
        // too.
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r].texts.insert(rows[r].texts.begin() + long(at), size_t(count),
                                 int32_t(r) >= fixY ? fill : std::string());
        MakePhysical();
    }

    void DeleteCols(int32_t position, int32_t count)
    {
        if (!Normalise(position, count))
            return;
        MakePhysical();
        // Columns follow the same rules as rows in DeleteRows, but the texts have to be erased
        // from each row separately, over the same range, or the rows would be wider than the
        // column list.
        if (size_t(position) < cols.size()) {
            const size_t end = std::min<size_t>(cols.size(), size_t(position) + size_t(count));
            cols.erase(cols.begin() + position, cols.begin() + long(end));
            for (ModelRow& row : rows)
                row.texts.erase(row.texts.begin() + position, row.texts.begin() + long(end));
        }
        MakePhysical();
    }

    // Place i receives the row shown at order[i] before the call. Its `physical` travels with the
    // copy and is not renumbered, so a later SetGridSize can still drop rows by where they are
    // stored.
    void PermuteRows(const std::vector<int32_t>& order)
    {
        std::vector<ModelRow> shown;
        for (int32_t i : order)
            shown.push_back(rows[size_t(i)]);
        rows = shown;
    }

    void PermuteCols(const std::vector<int32_t>& order)
    {
        std::vector<ModelCol> shown;
        for (int32_t i : order)
            shown.push_back(cols[size_t(i)]);
        cols = shown;
        // A row keeps its texts by shown column, so every row has to be rearranged with the same
        // order as the column list.
        for (ModelRow& row : rows) {
            std::vector<std::string> texts;
            for (int32_t i : order)
                texts.push_back(row.texts[size_t(i)]);
            row.texts = texts;
        }
    }

private:
    // The fill goes to columns from fixX on, and fixY plays no part: a row inserted among the
    // fixed rows gets the text in its data columns. SetGridSize passes an empty fill, and AddRows
    // copies one such row as often as needed.
    ModelRow NewRow(int32_t physical, const std::string& fill)
    {
        ModelRow row;
        row.height = defaultHeight;
        row.physical = physical;
        for (size_t c = 0; c < cols.size(); ++c)
            row.texts.push_back(int32_t(c) >= fixX ? fill : std::string());
        return row;
    }

    // The shown order becomes the stored one.
    void MakePhysical()
    {
        for (size_t r = 0; r < rows.size(); ++r)
            rows[r].physical = int32_t(r);
        for (size_t c = 0; c < cols.size(); ++c)
            cols[c].physical = int32_t(c);
    }

    static bool Normalise(int32_t& position, int32_t& count)
    {
        if (count < 0) {
            // The position moves while the count is still negative; after the sign change the same
            // sum would go the wrong way.
            position += count;
            count = -count;
        }
        return position >= 0 && count != 0;
    }
};

// The sheet shows what the model holds: texts by shown cell, sizes, names and hidden flags, with every
// array in step.
void ExpectSameAs(vCellEngine& sheet, const Model& model, const std::string& step)
{
    const auto rows = int32_t(model.rows.size()), cols = int32_t(model.cols.size());
    // All counts are checked before any line is read, and a difference ends the function here, so
    // the loops below never ask for lines that one side lacks. These failures leave only this
    // function: the caller has to look for them itself.
    ASSERT_EQ(sheet.rowCount, rows) << step;
    ASSERT_EQ(sheet.colCount, cols) << step;
    ASSERT_EQ(sheet.rowHeights.count, rows) << step;
    ASSERT_EQ(sheet.rowNames.count, rows) << step;
    ASSERT_EQ(sheet.rowHidden.count, rows) << step;
    ASSERT_EQ(sheet.colWidths.count, cols) << step;
    ASSERT_EQ(sheet.colHidden.count, cols) << step;
    ASSERT_EQ(sheet.cells.rows.count, cols) << step;
    for (int32_t c = 0; c < cols; ++c)
        ASSERT_EQ(sheet.cells.rows.data[c].count, rows) << step << " column " << c;
    for (int32_t r = 0; r < rows; ++r) {
        const ModelRow& row = model.rows[size_t(r)];
        ASSERT_EQ(sheet.rowHeights.ItemAt(r), row.height) << step << " row " << r;
        ASSERT_EQ(std::string(sheet.rowNames.ItemAt(r).c_str()), row.name) << step << " row " << r;
        ASSERT_EQ(sheet.rowHidden.ItemAt(r), row.hidden) << step << " row " << r;
        // The flag starts as the opposite of what is expected, so a GetDataY that leaves it
        // untouched fails the comparison. GetDataX gets the same treatment below.
        bool hidden = !row.hidden;
        sheet.GetDataY(r, &hidden);
        ASSERT_EQ(hidden, row.hidden) << step << " row " << r;
        for (int32_t c = 0; c < cols; ++c)
            ASSERT_EQ(TextAt(sheet, c, r), row.texts[size_t(c)]) << step << " cell " << c << "," << r;
    }
    for (int32_t c = 0; c < cols; ++c) {
        ASSERT_EQ(sheet.colWidths.ItemAt(c), model.cols[size_t(c)].width) << step << " column " << c;
        ASSERT_EQ(sheet.colHidden.ItemAt(c), model.cols[size_t(c)].hidden) << step << " column " << c;
        bool hidden = !model.cols[size_t(c)].hidden;
        sheet.GetDataX(c, &hidden);
        ASSERT_EQ(hidden, model.cols[size_t(c)].hidden) << step << " column " << c;
    }
    // Each call goes one past the last column or row, with the other index at 0. On a sheet
    // without lines this checks index 0 itself.
    EXPECT_EQ(sheet.StoredText(cols, 0), nullptr) << step;
    EXPECT_EQ(sheet.StoredText(0, rows), nullptr) << step;
}

// After an insert or a delete the moving systems that are on have identity tables, the others none.
void ExpectFreshTables(vCellEngine& sheet, const std::string& step)
{
    // A missing table gives false, and a table without entries gives true, so a sheet with no rows
    // or no columns passes while its moving system is on.
    auto identity = [](auto& array) {
        auto* table = array.CurrentTable();
        if (!table)
            return false;
        for (int32_t i = 0; i < table->count; ++i)
            if (table->data[i] != unsigned(i))
                return false;
        return true;
    };
    // The vertical flag goes with the column arrays and the horizontal one with the row arrays,
    // including the row table inside every column.
    EXPECT_EQ(identity(sheet.colWidths), sheet.allowVertMoving) << step;
    EXPECT_EQ(identity(sheet.colHidden), sheet.allowVertMoving) << step;
    EXPECT_EQ(identity(sheet.cells.rows), sheet.allowVertMoving) << step;
    EXPECT_EQ(identity(sheet.rowHeights), sheet.allowHorzMoving) << step;
    EXPECT_EQ(identity(sheet.rowNames), sheet.allowHorzMoving) << step;
    EXPECT_EQ(identity(sheet.rowHidden), sheet.allowHorzMoving) << step;
    for (int32_t c = 0; c < sheet.cells.rows.count; ++c)
        EXPECT_EQ(identity(sheet.cells.rows.data[c]), sheet.allowHorzMoving) << step << " column " << c;
}

// The order is a permutation of 0 to n-1, empty for n = 0. It draws on the caller's generator, so
// it belongs to the same repeatable sequence as the other random choices of a run.
std::vector<int32_t> RandomOrder(std::mt19937& random, size_t n)
{
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

// Stands in for an in-place editor and logs each focus change it is told of. If `destroyed` is
// set, the destructor reports through it, so the flag it points to has to outlive the editor.
class FocusRecordingEditor : public vCustomInplaceEditEngine {
public:
    std::vector<bool> focusCalls;
    bool* destroyed = nullptr;

    ~FocusRecordingEditor() override
    {
        if (destroyed)
            *destroyed = true;
    }
    bool ProcessCommandKey(uint16_t) override { return false; }
    void SetFocus(bool focused) override { focusCalls.push_back(focused); }
};

} // namespace

// Random sequences of size changes, inserts, deletes, hiding, sizing and reordering, with the moving
// systems on and off: after every step the sheet shows what a plain vector-of-rows model holds.
TEST(SheetModel, SizeOperationsMatchVectorOfRowsModel)
{
    // Bit 0 switches the vertical moving system and bit 1 the horizontal one: 0 is neither, 1 and
    // 2 one each, 3 both.
    for (int moving = 0; moving < 4; ++moving) {
        for (unsigned seed = 1; seed <= 10; ++seed) {
            // `moving` is below 4 and the seeds are 7919 apart, so each of the 40 runs gets its
            // own start value: 7919 to 7922 for seed 1, 15838 to 15841 for seed 2.
            std::mt19937 random(seed * 7919u + unsigned(moving));
            // Both ends are included. Each call advances the generator, so adding, removing or
            // reordering calls changes every later step of a run.
            auto pick = [&random](int32_t low, int32_t high) {
                return std::uniform_int_distribution<int32_t>(low, high)(random);
            };
            vCellEngine sheet;
            sheet.allowVertMoving = moving & 1;
            sheet.allowHorzMoving = (moving & 2) != 0;
            // The flags and the tables are set to agree, because ExpectFreshTables later compares
            // the tables with the flags.
            sheet.InitVertMovingSystem(sheet.allowVertMoving);
            sheet.InitHorzMovingSystem(sheet.allowHorzMoving);
            Model model;
            // The model starts without lines and is brought to the size of a new sheet; the
            // comparison that follows proves the common starting point.
            model.SetGridSize(10, 10);
            ExpectSameAs(sheet, model, "new sheet");
            int serial = 0;
            for (int step = 0; step < 150; ++step) {
                // The counts are those before the operation, and the positions drawn below are
                // relative to them.
                const auto rows = int32_t(model.rows.size()), cols = int32_t(model.cols.size());
                const std::string fill = pick(0, 2) == 0 ? "" : "f" + std::to_string(step);
                std::string what;
                bool sizeOperation = false;
                // There are 14 values: 0 and 13 both change the size, which doubles its share, and
                // 12 reaches the default branch.
                const int32_t op = pick(0, 13);
                switch (op) {
                case 0:
                case 13: {
                    // Often one count only, so that the other's stored order shows.
                    const int32_t c = pick(0, 2) == 0 ? cols : pick(-1, 9);
                    // The two counts decide separately, each with a chance of one in three,
                    // whether to stay. A -1 for either must leave both sides unchanged.
                    const int32_t r = pick(0, 2) == 1 ? rows : pick(-1, 12);
                    what = "SetGridSize " + std::to_string(c) + "," + std::to_string(r);
                    sheet.SetGridSize(c, r);
                    model.SetGridSize(c, r);
                    break;
                }
                case 1:
                case 2:
                case 3:
                case 4: {
                    // 1 adds rows, 2 deletes rows, 3 adds columns and 4 deletes columns: the first
                    // two are the row operations, and the odd ones add.
                    const bool ofRows = op <= 2, add = op % 2 == 1;
                    const int32_t lines = ofRows ? rows : cols;
                    // The ranges reach past both ends on purpose, so that refused positions,
                    // clamped ones and appending with vArrayEnd all occur. Counts below 1 for an
                    // insert and negative counts for a delete are drawn for the same reason.
                    const int32_t p = !add              ? pick(-2, lines + 1)
                                      : pick(0, 3) == 0 ? vArrayEnd
                                                        : pick(-1, lines + 2);
                    const int32_t n = add ? pick(-1, 3) : pick(-3, 3);
                    what = std::string(add ? "Add" : "Delete") + (ofRows ? "Rows " : "Cols ") +
                           std::to_string(p) + "," + std::to_string(n);
                    if (add) {
                        (sheet.*(ofRows ? &vCellEngine::AddRows : &vCellEngine::AddCols))(p, n,
                                                                                          kl(fill.c_str()));
                        (model.*(ofRows ? &Model::AddRows : &Model::AddCols))(p, n, fill);
                        // Mirrors the conditions under which an insert is carried out. A refused
                        // call leaves permuted tables in place, so fresh ones may be expected only
                        // when this is true.
                        sizeOperation = p >= 0 && n >= 1;
                    } else {
                        (sheet.*(ofRows ? &vCellEngine::DeleteRows : &vCellEngine::DeleteCols))(p, n);
                        (model.*(ofRows ? &Model::DeleteRows : &Model::DeleteCols))(p, n);
                        // A negative count starts the range at p + n, so (1, -2) gives -1 and is
                        // refused. A start past the last line still counts as an operation:
                        // nothing is deleted, but the tables are set up again.
                        sizeOperation = n != 0 && p + std::min(n, 0) >= 0;
                    }
                    break;
                }
                case 5:
                case 6:
                    // A text in one cell, or in every cell of the last column (the one a size change
                    // adds or takes first).
                    if (rows > 0 && cols > 0) {
                        const bool whole = op == 6;
                        const int32_t c = whole ? cols - 1 : pick(0, cols - 1);
                        what = "text " + std::to_string(c);
                        // One loop serves both cases. For a whole column it goes from row 0 in
                        // steps of 1; for a single cell it starts at a random row and steps by
                        // `rows`, which ends it after one pass: with ten rows, 4 is followed by
                        // 14.
                        for (int32_t r = whole ? 0 : pick(0, rows - 1); r < rows; r += whole ? 1 : rows) {
                            // The serial number makes every text of a run different, so a cell
                            // that ends up in the wrong place cannot match by chance.
                            const std::string text = "t" + std::to_string(++serial);
                            SetText(sheet, c, r, text);
                            model.rows[size_t(r)].texts[size_t(c)] = text;
                        }
                    }
                    break;
                case 7:
                    if (rows > 0) {
                        const int32_t r = pick(0, rows - 1);
                        const auto height = int16_t(pick(0, 40));
                        const std::string name = "n" + std::to_string(++serial);
                        const bool hidden = pick(0, 1) == 1;
                        what = "row " + std::to_string(r);
                        // ItemAt takes the shown row, which is also the index into the model's
                        // rows; after a reordering the two still mean the same line.
                        sheet.rowHeights.ItemAt(r) = height;
                        sheet.rowNames.ItemAt(r) = AnsiString(name.c_str());
                        sheet.rowHidden.ItemAt(r) = hidden;
                        model.rows[size_t(r)].height = height;
                        model.rows[size_t(r)].name = name;
                        model.rows[size_t(r)].hidden = hidden;
                    }
                    break;
                case 8:
                    if (cols > 0) {
                        const int32_t c = pick(0, cols - 1);
                        const auto width = int16_t(pick(0, 60));
                        const bool hidden = pick(0, 1) == 1;
                        what = "column " + std::to_string(c);
                        sheet.colWidths.ItemAt(c) = width;
                        sheet.colHidden.ItemAt(c) = hidden;
                        model.cols[size_t(c)].width = width;
                        model.cols[size_t(c)].hidden = hidden;
                    }
                    break;
                case 9: {
                    // Both sides must get the very same order, so it is drawn once. This happens
                    // with the moving systems off too, and the next accepted insert or delete then
                    // has to take the tables away again.
                    const auto order = RandomOrder(random, model.rows.size());
                    what = "permute rows";
                    PermuteRows(sheet, order);
                    model.PermuteRows(order);
                    break;
                }
                case 10: {
                    const auto order = RandomOrder(random, model.cols.size());
                    what = "permute columns";
                    PermuteCols(sheet, order);
                    model.PermuteCols(order);
                    break;
                }
                case 11: {
                    const int32_t w = pick(1, 40), h = pick(1, 30);
                    what = "default size";
                    // No existing line may change here; the new size shows only when a later step
                    // adds lines.
                    sheet.SetDefaultCellSize(w, h);
                    model.defaultWidth = int16_t(w);
                    model.defaultHeight = int16_t(h);
                    break;
                }
                default:
                    what = "fixed counts";
                    // Both counts can exceed the number of lines present. The change itself moves
                    // nothing and only decides which cells later fills reach.
                    sheet.fixXCount = model.fixX = pick(0, 2);
                    sheet.fixYCount = model.fixY = pick(0, 2);
                    break;
                }
                // Moving mode, seed and step are enough to find a failing sequence again, since a
                // run depends on nothing else.
                const std::string label = "moving " + std::to_string(moving) + " seed " +
                                          std::to_string(seed) + " step " + std::to_string(step) + ": " +
                                          what;
                ExpectSameAs(sheet, model, label);
                if (sizeOperation)
                    ExpectFreshTables(sheet, label);
                // A failed ASSERT in ExpectSameAs ends only that function. Going on would index
                // the model and a sheet of another size with the same numbers, so the whole test
                // stops here.
                if (testing::Test::HasFatalFailure())
                    return;
            }
        }
    }
}

// A new sheet: 10 by 10 cells of 20 by 16 pixels, no fixed lines, the current cell (1, 1), no tables.
TEST(SheetModel, NewSheet)
{
    vCellEngine sheet;
    EXPECT_EQ(sheet.rowCount, 10);
    EXPECT_EQ(sheet.colCount, 10);
    EXPECT_EQ(sheet.fixXCount, 0);
    EXPECT_EQ(sheet.fixYCount, 0);
    EXPECT_EQ(sheet.CursorPos.x, 1);
    EXPECT_EQ(sheet.CursorPos.y, 1);
    EXPECT_EQ(sheet.PrevCursorPos.x, -1);
    EXPECT_EQ(sheet.yPosOfMarkedLine, -1);
    EXPECT_EQ(sheet.pageStep, -1);
    // Without one from the host, a new sheet uses its own configurator.
    EXPECT_EQ(sheet.editConfigurator, sheet.ownConfigurator);
    ASSERT_EQ(sheet.markCells.count, 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(sheet.markCells.data[i].x, -1) << i;
    ASSERT_EQ(sheet.cells.rows.count, 10);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(sheet.rowHeights.ItemAt(i), 16);
        EXPECT_EQ(sheet.colWidths.ItemAt(i), 20);
        EXPECT_FALSE(sheet.rowHidden.ItemAt(i));
        EXPECT_FALSE(sheet.colHidden.ItemAt(i));
        EXPECT_EQ(sheet.rowNames.ItemAt(i), AnsiString());
        EXPECT_EQ(sheet.cells.rows.data[i].count, 10);
        EXPECT_EQ(sheet.cells.rows.data[i].CurrentTable(), nullptr);
    }
    EXPECT_EQ(sheet.cells.rows.CurrentTable(), nullptr);
    EXPECT_EQ(sheet.rowHeights.CurrentTable(), nullptr);
    EXPECT_EQ(sheet.colWidths.CurrentTable(), nullptr);
    // Sizes and flags are copied as raw memory, names element by element.
    EXPECT_EQ(sheet.rowHeights.flags & copyElementwise, 0);
    EXPECT_EQ(sheet.colHidden.flags & copyElementwise, 0);
    EXPECT_NE(sheet.rowNames.flags & copyElementwise, 0);
}

TEST(SheetModel, SetGridSize)
{
    struct Case {
        int32_t cols, rows, expectCols, expectRows;
    };
    // A negative count in either place refuses the whole call, so the sheet stays 10 by 10 and the
    // valid count is not applied. Zero is a valid size, and {12, 1} grows one direction while it
    // shrinks the other.
    const Case cases[] = {{3, 5, 3, 5}, {-1, 5, 10, 10}, {5, -1, 10, 10}, {0, 0, 0, 0}, {12, 1, 12, 1}};
    for (const Case& c : cases) {
        vCellEngine sheet;
        sheet.SetGridSize(c.cols, c.rows);
        EXPECT_EQ(sheet.colCount, c.expectCols) << c.cols << "," << c.rows;
        EXPECT_EQ(sheet.rowCount, c.expectRows) << c.cols << "," << c.rows;
        ASSERT_EQ(sheet.cells.rows.count, c.expectCols);
        for (int32_t i = 0; i < c.expectCols; ++i)
            EXPECT_EQ(sheet.cells.rows.data[i].count, c.expectRows);
        EXPECT_EQ(sheet.rowNames.count, c.expectRows);
        EXPECT_EQ(sheet.rowHidden.count, c.expectRows);
        EXPECT_EQ(sheet.colHidden.count, c.expectCols);
    }
}

// No columns leaves the column tables without entries; growing again extends them with the identity.
TEST(SheetModel, SetGridSizeWithTables)
{
    vCellEngine sheet;
    sheet.InitVertMovingSystem(true);
    sheet.SetGridSize(0, 5);
    EXPECT_EQ(sheet.cells.rows.count, 0);
    // With the moving system on, an empty table is kept rather than dropped, so the next growth
    // has something to extend.
    ASSERT_NE(sheet.colWidths.CurrentTable(), nullptr);
    EXPECT_EQ(sheet.colWidths.CurrentTable()->count, 0);
    EXPECT_EQ(sheet.cells.rows.CurrentTable()->count, 0);
    sheet.SetGridSize(3, 5);
    EXPECT_EQ(sheet.colWidths.CurrentTable()->count, 3);
    EXPECT_EQ(sheet.cells.rows.CurrentTable()->count, 3);
    EXPECT_EQ(sheet.colHidden.CurrentTable()->data[2], 2u);
}

// A new column of a sheet whose rows are reordered reads its rows in the shown order too.
TEST(SheetModel, NewColumnsFollowTheRowOrder)
{
    vCellEngine sheet;
    sheet.SetGridSize(1, 3);
    sheet.InitHorzMovingSystem(true);
    // The row shown first is now the one stored at 2. The text "top" below therefore has to land
    // in stored row 2 of the new column and vanish when the last stored row is cut. If the new
    // column had no such order, the text would sit in stored row 0 and survive.
    PermuteRows(sheet, {2, 0, 1});
    sheet.SetGridSize(2, 3);
    SetText(sheet, 1, 0, "top");
    sheet.SetGridSize(2, 2); // the row stored last goes: the one shown first
    EXPECT_EQ(Column(sheet, 1), (std::vector<std::string>{"", ""}));
}

// Existing lines keep their sizes; new ones take the new defaults.
TEST(SheetModel, DefaultCellSizeAppliesToNewLines)
{
    vCellEngine sheet;
    sheet.SetGridSize(2, 2);
    sheet.SetDefaultCellSize(30, 18);
    sheet.AddRows(vArrayEnd, 1, kl());
    sheet.AddCols(vArrayEnd, 1, kl());
    EXPECT_EQ(sheet.rowHeights.ItemAt(1), 16);
    EXPECT_EQ(sheet.rowHeights.ItemAt(2), 18);
    EXPECT_EQ(sheet.colWidths.ItemAt(1), 20);
    EXPECT_EQ(sheet.colWidths.ItemAt(2), 30);
    // The low 16 bits are stored.
    sheet.SetDefaultCellSize(0x10005, -1);
    sheet.AddCols(vArrayEnd, 1, kl());
    sheet.AddRows(vArrayEnd, 1, kl());
    // 0x10005 is 65541, whose low 16 bits are 5; the low bits of -1 read back as -1 in a signed
    // 16-bit size.
    EXPECT_EQ(sheet.colWidths.ItemAt(3), 5);
    EXPECT_EQ(sheet.rowHeights.ItemAt(3), -1);
}

TEST(SheetModel, AddAndDeleteRows)
{
    struct Case {
        const char* what;
        bool add;
        int32_t position, count;
        std::vector<std::string> rows;
    };
    // In the expected rows -1 marks an inserted, empty one. A delete with a negative count takes
    // the rows before the position: (5, -2) removes r3 and r4. The most negative count moves the
    // start far below 0, so it is refused like any other start before the first row.
    const Case cases[] = {
        {"append two", true, vArrayEnd, 2, Labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1})},
        {"insert at 0", true, 0, 1, Labels({-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"beyond the end appends", true, 50, 1, Labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1})},
        {"negative position", true, -1, 1, Labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"count 0", true, 3, 0, Labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"rows before the position", false, 5, -2, Labels({0, 1, 2, 5, 6, 7, 8, 9})},
        {"negative position", false, -1, 2, Labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"before the start", false, 1, -2, Labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"count 0", false, 3, 0, Labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"past the end", false, 8, 5, Labels({0, 1, 2, 3, 4, 5, 6, 7})},
        {"at the end", false, 10, 1, Labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
        {"most negative count", false, 3, INT32_MIN, Labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})},
    };
    for (const Case& c : cases) {
        vCellEngine sheet;
        LabelRows(sheet);
        if (c.add)
            sheet.AddRows(c.position, c.count, kl());
        else
            sheet.DeleteRows(c.position, c.count);
        // The length of the expected list doubles as the expected row count for all the parallel
        // arrays.
        const auto n = int32_t(c.rows.size());
        EXPECT_EQ(sheet.rowCount, n) << c.what;
        EXPECT_EQ(sheet.rowNames.count, n) << c.what;
        EXPECT_EQ(sheet.rowHidden.count, n) << c.what;
        EXPECT_EQ(sheet.rowHeights.count, n) << c.what;
        EXPECT_EQ(Column(sheet, 0), c.rows) << c.what;
    }
}

// A new sheet finds the kinds of cell object registered, so a stored sheet can name them; an empty
// registry is filled again by the next sheet.
TEST(SheetModel, ANewSheetKnowsTheCellObjectKinds)
{
    FOBJLIST<vCellObject>* kinds = GetVCellObjectTypesArray();
    ASSERT_NE(kinds, nullptr);
    // The list is emptied before the sheet is made, so the entries counted afterwards come from
    // making it.
    kinds->Clear();
    vCellEngine sheet;
    EXPECT_GT(kinds->Count, 0);
    std::unique_ptr<vCellObject> button(CreateVCellObjectByType("vCellButtonObject"));
    EXPECT_NE(button, nullptr);
}

// Rows that no array can hold fail as an allocation does, before anything changed: every array
// keeps its rows, so the sheet stays consistent.
TEST(SheetModel, RowsThatCannotBeHadFailWithTheSheetAsItWas)
{
    vCellEngine sheet;
    LabelRows(sheet);
    // Ten rows and INT32_MAX more exceed what a 32-bit count can express, so the request has to
    // fail before the first of the parallel arrays has grown.
    EXPECT_THROW(sheet.AddRows(3, INT32_MAX, kl("x")), std::bad_alloc);
    EXPECT_EQ(sheet.rowCount, 10);
    EXPECT_EQ(sheet.rowNames.count, 10);
    EXPECT_EQ(sheet.rowHidden.count, 10);
    EXPECT_EQ(sheet.rowHeights.count, 10);
    EXPECT_EQ(Column(sheet, 0), Labels({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// The fill text goes into the new data cells only: the fixed lines stay empty, every column of the
// new rows and every row of the new columns get it, and the store stays rectangular.
TEST(SheetModel, FillReachesExactlyTheNewDataCells)
{
    for (int32_t fixed : {0, 1, 2}) {
        vCellEngine sheet;
        sheet.SetGridSize(4, 4);
        sheet.fixXCount = fixed;
        sheet.fixYCount = fixed;
        // The rows go in first, while there are four columns, so the column added next crosses
        // them and its "y" appears there as well. With two fixed lines the new row 1 lies in the
        // fixed part and still gets "x" from column 2 on: a row fill heeds only the fixed columns,
        // a column fill only the fixed rows.
        sheet.AddRows(1, 2, kl("x"));
        sheet.AddCols(vArrayEnd, 1, kl("y"));
        ASSERT_EQ(sheet.rowCount, 6);
        ASSERT_EQ(sheet.colCount, 5);
        for (int32_t c = 0; c < 5; ++c) {
            ASSERT_EQ(sheet.cells.rows.data[c].count, 6) << fixed << " column " << c;
            for (int32_t r = 0; r < 6; ++r) {
                std::string expected;
                if (c == 4)
                    expected = r >= fixed ? "y" : "";
                else if (r == 1 || r == 2)
                    expected = c >= fixed ? "x" : "";
                EXPECT_EQ(TextAt(sheet, c, r), expected) << fixed << " cell " << c << "," << r;
            }
        }
    }
}

// A column inserted where an earlier delete left storage behind starts empty.
TEST(SheetModel, InsertedColumnsStartEmpty)
{
    vCellEngine sheet;
    sheet.SetGridSize(3, 2);
    for (int32_t c = 0; c < 3; ++c)
        SetText(sheet, c, 1, "c" + std::to_string(c));
    // Only "c0" is left after this. Appending two columns and inserting one in front gives "",
    // "c0", "", "": any old "c1" or "c2" that shows up again comes from storage that was not
    // cleared.
    sheet.DeleteCols(1, 2);
    sheet.AddCols(vArrayEnd, 2, kl());
    sheet.AddCols(0, 1, kl());
    EXPECT_EQ(TextAt(sheet, 0, 1), "");
    EXPECT_EQ(TextAt(sheet, 1, 1), "c0");
    EXPECT_EQ(TextAt(sheet, 2, 1), "");
    EXPECT_EQ(TextAt(sheet, 3, 1), "");
}

// Deleting lines cuts the selections and brings the current cell back inside.
TEST(SheetModel, DeletingKeepsSelectionsAndCurrentCellInside)
{
    for (bool columns : {false, true}) {
        vCellEngine sheet;
        sheet.selections.Add({2, 2, 8, 8});
        sheet.selections.Add({7, 7, 9, 9});
        sheet.copyRects.Add({9, 9, 5, 5});
        sheet.CursorPos = {9, 9};
        if (columns)
            sheet.DeleteCols(6, 4);
        else
            sheet.DeleteRows(6, 4);
        ASSERT_EQ(sheet.selections.count, 1) << columns;
        const vRect<int32_t> cut = columns ? vRect<int32_t>{2, 2, 5, 8} : vRect<int32_t>{2, 2, 8, 5};
        EXPECT_EQ(sheet.selections.data[0], cut) << columns;
        ASSERT_EQ(sheet.copyRects.count, 1) << columns;
        EXPECT_EQ(sheet.copyRects.data[0],
                  (columns ? vRect<int32_t>{5, 5, 5, 9} : vRect<int32_t>{5, 5, 9, 5}));
        EXPECT_EQ(sheet.CursorPos.x, columns ? 5 : 9);
        EXPECT_EQ(sheet.CursorPos.y, columns ? 9 : 5);
    }
}

TEST(SheetModel, CheckSelectionsSize)
{
    vCellEngine sheet;
    sheet.SetGridSize(4, 4);
    sheet.fixXCount = 2;
    sheet.firstCellX = 3;
    sheet.fixYCount = 1;
    sheet.firstCellY = 2;
    // The current cell lies in the fixed part and is moved to the first scrolled cell, (3, 2). Of
    // the two rectangles, the one in column 4 is outside a sheet of four columns and goes, while
    // the one in row 3 is on the last row and stays.
    sheet.CursorPos = {1, 0};
    sheet.extraRects.Add({4, 0, 4, 0});
    sheet.prevSelections.Add({0, 3, 0, 3});
    sheet.CheckSelectionsSize();
    EXPECT_EQ(sheet.CursorPos.x, 3);
    EXPECT_EQ(sheet.CursorPos.y, 2);
    EXPECT_EQ(sheet.extraRects.count, 0);
    EXPECT_EQ(sheet.prevSelections.count, 1);
}

// Cell objects keep their cells when rows come and go.
TEST(SheetModel, CellObjectsStayWhereTheyAre)
{
    vCellEngine sheet;
    auto* object = new vCellObject;
    object->rect = {1, 5, 2, 5};
    sheet.objects.Add(object);
    // Both changes fall before the object's cells, columns 1 to 2 of row 5, where a shift of its
    // rectangle would show.
    sheet.AddRows(0, 2, kl());
    sheet.DeleteCols(0, 1);
    EXPECT_EQ(object->rect, (vRect<int32_t>{1, 5, 2, 5}));
}

// After a reordering of the rows an insert makes the shown order the stored one; so do the deletes
// and the column inserts, for the columns too.
TEST(SheetModel, InsertsAndDeletesMakeTheShownOrderPhysical)
{
    vCellEngine sheet;
    sheet.SetGridSize(3, 4);
    LabelRows(sheet);
    for (int32_t c = 0; c < 3; ++c)
        SetText(sheet, c, 0, "c" + std::to_string(c));
    sheet.colWidths.ItemAt(2) = 7;
    sheet.RecreateIndexTables();
    PermuteRows(sheet, {3, 1, 0, 2});
    PermuteCols(sheet, {2, 0, 1});
    // The position is the end of the four rows, so the insert moves no line and only the change of
    // order is seen. The columns are stored as old 2, 0, 1 afterwards, which puts the labels in
    // column 1, with rows r3, r1, c0, r2. Both moving systems are off, so no tables are made
    // again.
    sheet.AddRows(4, 1, kl());
    // Stored in the order shown before the insert, with no tables left.
    EXPECT_EQ(sheet.rowHeights.CurrentTable(), nullptr);
    CellObjArray<kl>& shownFirst = sheet.cells.rows.data[1];
    EXPECT_EQ(shownFirst.CurrentTable(), nullptr);
    EXPECT_STREQ(shownFirst.data[0].data, "r3");
    EXPECT_STREQ(shownFirst.data[1].data, "r1");
    EXPECT_STREQ(shownFirst.data[3].data, "r2");
    EXPECT_EQ(sheet.colWidths.data[0], 7);
    EXPECT_STREQ(sheet.cells.rows.data[0].data[2].data, "c2");

    sheet.RecreateIndexTables();
    // The columns now show c0, c2, c1. Deleting the last takes c1 and fixes the order of the other
    // two, so the width 7 that belongs to c2 ends at column 1.
    PermuteCols(sheet, {1, 0, 2});
    sheet.DeleteCols(2, 1);
    EXPECT_EQ(sheet.cells.rows.CurrentTable(), nullptr);
    EXPECT_EQ(sheet.colWidths.CurrentTable(), nullptr);
    EXPECT_EQ(TextAt(sheet, 0, 2), "c0");
    EXPECT_EQ(TextAt(sheet, 1, 2), "c2");
    EXPECT_EQ(sheet.colWidths.ItemAt(1), 7);
}

// ApplyITableOrder makes the rows and the store's columns physical; the column sizes and flags keep
// their tables.
TEST(SheetModel, ApplyITableOrder)
{
    vCellEngine sheet;
    sheet.SetGridSize(2, 3);
    LabelRows(sheet);
    sheet.RecreateIndexTables();
    PermuteRows(sheet, {2, 0, 1});
    PermuteCols(sheet, {1, 0});
    // What is shown must be the same before and after. The label column moves from stored position
    // 0 to 1 with its rows as r2, r0, r1; the widths are not moved, so they still need their table
    // {1, 0} to match.
    sheet.ApplyITableOrder();
    EXPECT_EQ(sheet.rowNames.CurrentTable(), nullptr);
    EXPECT_EQ(sheet.cells.rows.CurrentTable(), nullptr);
    ASSERT_NE(sheet.colWidths.CurrentTable(), nullptr);
    EXPECT_EQ(sheet.colWidths.CurrentTable()->data[0], 1u);
    EXPECT_STREQ(sheet.cells.rows.data[1].data[0].data, "r2");
    EXPECT_EQ(Column(sheet, 1), Labels({2, 0, 1}));
}

TEST(SheetModel, GetDataXAndY)
{
    vCellEngine sheet;
    sheet.colHidden.ItemAt(2) = true;
    sheet.rowHidden.ItemAt(3) = true;
    bool hidden = false;
    EXPECT_EQ(sheet.GetDataX(2, &hidden), 2);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(sheet.GetDataX(1, &hidden), 1);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(sheet.GetDataY(3, &hidden), 3);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(sheet.GetDataY(4, nullptr), 4);
    // Outside the counts: the index, the flag untouched and no array grown.
    hidden = true;
    // Without a table an index is its own answer, even outside the sheet. The flag was set to true
    // first, so it shows that these calls do not write it.
    EXPECT_EQ(sheet.GetDataX(40, &hidden), 40);
    EXPECT_EQ(sheet.GetDataX(-1, &hidden), -1);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(sheet.colHidden.count, 10);

    // A table of 4 entries: its entries, and 0 beyond it with the flag left alone.
    sheet.SetGridSize(4, 10);
    sheet.colHidden.Sort(0, 0);
    // Shown column 0 now stands for stored column 2, the hidden one, and GetDataX has to return
    // both facts. For index 7 the answer is 0, and the flag keeps the true of the call before,
    // although stored column 0 is not hidden.
    std::swap(sheet.colHidden.CurrentTable()->data[0], sheet.colHidden.CurrentTable()->data[2]);
    hidden = false;
    EXPECT_EQ(sheet.GetDataX(0, &hidden), 2);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(sheet.GetDataX(7, &hidden), 0);
    EXPECT_TRUE(hidden);
    EXPECT_EQ(sheet.GetDataX(-3, &hidden), 0);
}

TEST(SheetModel, GetDXAndDY)
{
    vCellEngine sheet;
    sheet.fixXCount = 1;
    sheet.fixYCount = 2;
    sheet.CursorPos = {3, 5};
    // The fixed lines are taken off the current cell: 3 - 1 and 5 - 2. Once rows are reordered the
    // stored row counts, not the shown one: shown row 5 is stored at 8, which gives 8 - 2 = 6.
    EXPECT_EQ(sheet.GetDX(), 2);
    EXPECT_EQ(sheet.GetDY(), 3);
    sheet.InitHorzMovingSystem(true);
    PermuteRows(sheet, {0, 1, 2, 3, 4, 8, 6, 7, 5, 9});
    EXPECT_EQ(sheet.GetDY(), 6);
}

TEST(SheetModel, StoredText)
{
    vCellEngine sheet;
    sheet.SetGridSize(2, 3);
    SetText(sheet, 1, 2, "last");
    EXPECT_EQ(TextAt(sheet, 1, 2), "last");
    EXPECT_EQ(sheet.StoredText(2, 0), nullptr);
    EXPECT_EQ(sheet.StoredText(0, 3), nullptr);
    EXPECT_EQ(sheet.StoredText(-1, 0), nullptr);
    EXPECT_EQ(sheet.StoredText(0, -1), nullptr);
    sheet.RecreateIndexTables();
    // Shown cell (0, 0) now leads to stored column 1 and row 2, where "last" was put. The tables
    // do not widen the valid range: column 2 is still outside.
    PermuteCols(sheet, {1, 0});
    PermuteRows(sheet, {2, 1, 0});
    EXPECT_EQ(TextAt(sheet, 0, 0), "last");
    EXPECT_EQ(sheet.StoredText(2, 0), nullptr);
}

TEST(SheetModel, InvalidRegionsAndCommandKeys)
{
    vCellEngine sheet;
    EXPECT_FALSE(sheet.IsInvalidRegions());
    sheet.invalidRegions.Add({0, 0, 1, 1});
    EXPECT_TRUE(sheet.IsInvalidRegions());
    for (uint16_t key : {uint16_t(0), uint16_t(9), uint16_t(13), uint16_t(0xFFFF)})
        EXPECT_FALSE(sheet.ProcessCommandKey(key)) << key;
}

// Taking the focus asks for the window and opens the bracket; a sheet that has it sends nothing. An
// open editor that draws its own cursor has it inverted unless the current column is hidden, and
// is told of the focus in every case.
TEST(SheetModel, SetFocus)
{
    testsupport::RecordingGdi gdi;
    // The sheet's platform calls go to the recording object for as long as this override lives, so
    // it stands outside the loop and covers both cases.
    platform::SeamOverride<platform::Gdi> seam{platform::GdiSeam, gdi};
    void* window = reinterpret_cast<void*>(0x4242);
    gdi.AddWindow(window);
    CANVASCOMMONSET set;
    for (bool columnHidden : {false, true}) {
        testsupport::RecordingDriver driver;
        // Both drivers share one common set, so its PaintCount is back at 0 only when whatever was
        // opened on either has been closed.
        driver.Common = &set;
        testsupport::RecordingDriver editorDriver;
        editorDriver.Common = &set;
        testsupport::RecordingInformer informer;
        // The same number as the window registered above, so the window the sheet is given when it
        // asks is one the recorder knows.
        informer.window = 0x4242;
        vCellEngine sheet;
        sheet.Driver = &driver;
        sheet.SetInformedObject(&informer);
        FocusRecordingEditor editor;
        editor.CaretDisabled = true;
        editor.CaretRect = {3, 4, 5, 20};
        editor.Driver = &editorDriver;
        sheet.inplaceEdit = &editor;
        sheet.colHidden.ItemAt(sheet.CursorPos.x) = columnHidden;

        sheet.SetFocus(true);
        EXPECT_TRUE(sheet.Focused);
        EXPECT_EQ(informer.Codes(true), std::vector<int32_t>{VCN_GETWINDOW});
        EXPECT_EQ(set.PaintCount, 0); // closed again
        EXPECT_EQ(editor.focusCalls, std::vector<bool>{true});
        const auto inverted = editorDriver.Named("InvertRect");
        if (columnHidden) {
            EXPECT_TRUE(inverted.empty());
        } else {
            ASSERT_EQ(inverted.size(), 1u);
            EXPECT_EQ(inverted[0].args, (std::vector<int32_t>{3, 4, 5, 20}));
        }

        sheet.SetFocus(true);
        // The second SetFocus(true) changes nothing, so neither the informed object nor the editor
        // hears of it.
        EXPECT_EQ(informer.events.size(), 1u);
        EXPECT_EQ(editor.focusCalls.size(), 1u);

        sheet.SetFocus(false);
        EXPECT_FALSE(sheet.Focused);
        EXPECT_EQ(editor.focusCalls, (std::vector<bool>{true, false}));
        // The editor lives on the stack and is destroyed before the sheet. Detaching it keeps the
        // sheet's destructor from touching or freeing it.
        sheet.inplaceEdit = nullptr;
    }
}

// Without an informed object the focus changes all the same, without a bracket.
TEST(SheetModel, SetFocusWithoutHost)
{
    vCellEngine sheet;
    sheet.SetFocus(true);
    EXPECT_TRUE(sheet.Focused);
    sheet.SetFocus(false);
    EXPECT_FALSE(sheet.Focused);
}

// The visible size is stored; with autoResizeLastColumn the last column fills the width.
TEST(SheetModel, SetVisualSize)
{
    vCellEngine sheet;
    sheet.SetGridSize(3, 2);
    sheet.SetVisualSize(200, 100);
    EXPECT_EQ(sheet.VisualWidth, 200);
    EXPECT_EQ(sheet.VisualHeight, 100);
    EXPECT_EQ(sheet.colWidths.ItemAt(2), 20);
    sheet.autoResizeLastColumn = true;
    sheet.SetVisualSize(300, 100);
    // The other two columns take 20 each and the last 257, together 297; CalcColWidths counts 3
    // pixels on top of the widths, which makes the 300 of the visible width.
    EXPECT_EQ(sheet.colWidths.ItemAt(2), 257);
    EXPECT_EQ(sheet.CalcColWidths(0, 2, false), 300);
    // Columns that already fill the width stay.
    sheet.SetVisualSize(80, 100);
    // The columns already need 300 of the 80 pixels available, so there is no space to hand out,
    // and the last column is not narrowed.
    EXPECT_EQ(sheet.colWidths.ItemAt(2), 257);
}

// Destruction frees an editor that the sheet made and leaves one of the host's alone.
TEST(SheetModel, DestructionFreesOwnEditorOnly)
{
    for (bool external : {false, true}) {
        bool destroyed = false;
        auto* editor = new FocusRecordingEditor;
        editor->destroyed = &destroyed;
        {
            vCellEngine sheet;
            sheet.inplaceEdit = editor;
            sheet.inplaceEditExternal = external;
        }
        // The sheet is gone at the end of the inner block, so the flag shows what its destructor
        // did. Only the host's editor is still there to be deleted here; the other has been freed
        // already.
        EXPECT_EQ(destroyed, !external);
        if (external)
            delete editor;
    }
}

// A size change whose memory cannot be had, wherever its allocations fail, leaves every array of the
// sheet as it was: the rows and columns grow all together or not at all.
TEST(SheetModel, SizeChangeWithoutMemoryLeavesTheSheetAsItWas)
{
    // Every allocation of the growth is large (its flags are one byte a line); the copies of the
    // small sheet's columns are not.
    constexpr size_t large = 512;
    // Both exceed `large`, so even the smallest arrays, the one-byte flags with 520 and 530 bytes,
    // are counted.
    constexpr int32_t columns = 520, rows = 530;
    int64_t total = 0;
    {
        vCellEngine sheet;
        sheet.SetGridSize(4, 4);
        // Armed with -1 it only counts. It is created after the sheet has its small size, so the
        // total covers nothing but the growth, and the later runs can fail any one of those
        // allocations by its number.
        arrayallocations::Armed counting(large, -1);
        sheet.SetGridSize(columns, rows);
        total = counting.Seen();
    }
    // The numbers 0 to 7 used below must all lie within the total; otherwise a run would finish
    // without a failure and the expected exception would not come.
    ASSERT_GT(total, 8);
    for (int64_t failAt : {int64_t(0), int64_t(1), int64_t(2), int64_t(3), int64_t(4), int64_t(5), int64_t(6),
                           int64_t(7), total / 2, total - 1}) {
        SCOPED_TRACE(failAt);
        vCellEngine sheet;
        sheet.SetGridSize(4, 4);
        LabelRows(sheet);
        {
            // The block ends the failing before the sheet is checked, so that the checks and the
            // second attempt can allocate normally.
            arrayallocations::Armed failing(large, failAt);
            EXPECT_THROW(sheet.SetGridSize(columns, rows), std::bad_alloc);
        }
        EXPECT_EQ(sheet.rowCount, 4);
        EXPECT_EQ(sheet.colCount, 4);
        for (int32_t count : {sheet.rowHeights.count, sheet.rowNames.count, sheet.rowHidden.count})
            EXPECT_EQ(count, 4);
        for (int32_t count : {sheet.colWidths.count, sheet.colHidden.count, sheet.cells.rows.count})
            EXPECT_EQ(count, 4);
        EXPECT_EQ(sheet.cells.GetMaxColCount(), 4);
        EXPECT_EQ(Column(sheet, 0), Labels({0, 1, 2, 3}));
        // The same change is made again with memory available: a sheet that only looked unchanged
        // but was damaged inside would show it here.
        sheet.SetGridSize(columns, rows);
        EXPECT_EQ(sheet.cells.rows.count, columns);
        EXPECT_EQ(sheet.cells.rows.data[columns - 1].count, rows);
    }
}
