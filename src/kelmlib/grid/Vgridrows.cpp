// Named rows: a sheet used as a table of records. Row 0 holds the column headers, every further row
// is a record that may carry a row name (rowNames, which follows its row through sorting and moving).
// Headed columns from a compact description, fields read and written by header, rows found, listed,
// selected and deleted by a cell value or by their names. Nothing here repaints; texts compare by
// length and bytes.
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/grid/Vcellkinds.h"
#include "kelmlib/grid/Vgrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// What a column description may give the sheet at most: the caps the sheet's configuration keeps
// to (columns, and cells over all rows).
constexpr int64_t maxHeldCols = 100000;
constexpr int64_t maxHeldCells = 2000000;

std::string_view View(const kl& text)
{
    if (!text.data || text.count <= 0)
        return {};
    return {text.data, strnlen(text.data, size_t(text.count))};
}

bool Same(const kl& a, const kl& b)
{
    return View(a) == View(b);
}

// A width field of a column definition, truncated; what lies outside the int range is held at its bound,
// a text that is no number reads as 0.
int32_t WidthOf(const kl& field)
{
    const long double value = atoN(field.ToAnsiString());
    if (std::isnan(value))
        return 0;
    return int32_t(std::clamp<long double>(value, std::numeric_limits<int32_t>::min(),
                                           std::numeric_limits<int32_t>::max()));
}

// How many texts of the list each text is: a row matching k of them is toggled k times.
std::unordered_map<std::string_view, int64_t> Multiplicities(FOBJLIST<kl>& list)
{
    std::unordered_map<std::string_view, int64_t> counts;
    counts.reserve(size_t(std::max(list.Count, 0)));
    for (auto* node = list.Head; node; node = node->Next)
        if (node->Item)
            ++counts[View(*node->Item)];
    return counts;
}

} // namespace

kl vCellEngine::RowName(int32_t row)
{
    if (row < 0 || row >= rowNames.count)
        return kl();
    return kl(rowNames.ItemAt(row));
}

// ---- headed columns ------------------------------------------------------------------------------

void vCellEngine::CreateHeadedColumns(const kl& description, bool reset, int32_t fixedCols)
{
    // The headers are measured.
    vGridPaintBracket bracket(*this);

    FOBJLIST<kl> columnDefs;
    kl text = description;
    text.Split(columnDefs, '|', false);
    if (columnDefs.Count == 0)
        columnDefs.Add(kl("-;10;100"));

    // A description never grows the sheet beyond what it may hold; the column definitions past that are
    // dropped.
    int64_t n = columnDefs.Count;
    int32_t first = 0;
    if (reset) {
        n = std::min<int64_t>(n, maxHeldCols);
        objects.Clear();
        SetGridSize(int32_t(std::max<int64_t>(n, 1)), 1);
        for (int32_t c = 0; c < colCount && c < colHidden.count; ++c)
            colHidden.ItemAt(c) = false;
        CursorPos = {0, 1};
    } else {
        const int64_t byCells = maxHeldCells / std::max<int64_t>(rowCount, 1);
        const int64_t room = std::min<int64_t>(maxHeldCols, byCells) - colCount;
        n = std::clamp<int64_t>(n, 0, std::max<int64_t>(room, 0));
        first = colCount;
        AddCols(vArrayEnd, int32_t(n), kl());
    }
    fixXCount = std::clamp(fixedCols, 0, int32_t(maxHeldCols));

    int32_t c = first;
    int64_t taken = 0;
    for (auto* node = columnDefs.Head; node && taken < n; node = node->Next, ++taken) {
        FOBJLIST<kl> fields;
        node->Item->Split(fields, ';', true);
        // Only a column definition of five fields makes a column.
        if (fields.Count != 5)
            continue;
        const kl& header = *fields.GetAt(0);
        const int32_t minWidth = WidthOf(*fields.GetAt(1));
        const int32_t maxWidth = WidthOf(*fields.GetAt(2));
        if (View(*fields.GetAt(3)) == "SORTBUTTON")
            CreateButtonCell(c, 0, kl(AnsiString("btnSort" + std::to_string(c))), kl(), cbkSort,
                             fields.GetAt(4)->ToAnsiString());
        if (c < colCount && rowCount > 0)
            if (kl* stored = StoredText(c, 0))
                *stored = header;
        MeasureCellValue(c, 0, true, false, false, {minWidth, 0, maxWidth, 10000}, -2);
        ++c;
    }
}

// ---- fields by header ----------------------------------------------------------------------------

namespace {

// The first column whose header (the value of row 0) is the text; 0 when none is.
int32_t HeaderColumn(vCellEngine& sheet, const kl& header, bool& found)
{
    for (int32_t c = 0; c < sheet.colCount; ++c)
        if (Same(sheet.GetValue(c, 0, nullptr), header)) {
            found = true;
            return c;
        }
    found = false;
    return 0;
}

} // namespace

kl vCellEngine::GetItemByHead(const kl& header, int32_t row)
{
    bool found = false;
    const int32_t c = HeaderColumn(*this, header, found);
    // An unknown header gives nothing.
    if (!found)
        return kl();
    return GetValue(c, row == -1 ? CursorPos.y : row, nullptr);
}

void vCellEngine::SetItemByHead(const kl& header, const kl& value, int32_t row)
{
    bool found = false;
    const int32_t c = HeaderColumn(*this, header, found);
    if (row == -1)
        row = CursorPos.y;
    // An unknown header writes nothing.
    if (!found || c >= colCount || row < 0 || row >= rowCount)
        return;
    if (kl* stored = StoredText(c, row))
        *stored = value;
}

void vCellEngine::SetRowValues(int32_t row, int32_t firstCol, const kl& values, bool skipHidden,
                               char separator)
{
    FOBJLIST<kl> pieces;
    kl text = values;
    text.Split(pieces, separator, true);
    const bool rowInside = row >= 0 && row < rowCount;
    int64_t c = firstCol;
    for (auto* node = pieces.Head; node && c != colCount; node = node->Next, ++c) {
        if (skipHidden)
            while (c >= 0 && c < colCount && c < colHidden.count && colHidden.ItemAt(int32_t(c)))
                ++c;
        if (c == colCount)
            break;
        if (rowInside && c >= 0 && c < colCount)
            if (kl* stored = StoredText(int32_t(c), row))
                *stored = node->Item ? *node->Item : kl();
    }
}

// ---- finding rows --------------------------------------------------------------------------------

namespace {

// The selection becomes the current cell, collapsed as a click would.
void SelectCurrent(vCellEngine& sheet)
{
    sheet.SelectFocusCell();
    sheet.PointizeSelection(vbsLineStart, nullptr);
}

} // namespace

bool vCellEngine::SetPosToItemC(const kl& value, int32_t column, bool select)
{
    bool found = false;
    // A column outside the grid holds no value, not even the empty one: the current cell never
    // leaves the grid.
    for (int32_t r = 0; column >= 0 && column < colCount && r < rowCount; ++r)
        if (Same(GetValue(column, r, nullptr), value)) {
            CursorPos = {column, r};
            found = true;
            break;
        }
    if (select)
        SelectCurrent(*this);
    return found;
}

bool vCellEngine::SetPosToVNamed(const kl& name, bool select)
{
    bool found = false;
    for (int32_t r = 0; r < rowCount; ++r)
        if (Same(RowName(r), name)) {
            CursorPos.y = r;
            found = true;
            break;
        }
    if (select)
        SelectCurrent(*this);
    return found;
}

// ---- selected rows -------------------------------------------------------------------------------

void vCellEngine::GetListOfSelectedInColumn(FOBJLIST<kl>& list, int32_t column, int32_t fromRow,
                                            int32_t toRow)
{
    // The first selected row of the range: the lowest start of a rectangle's rows within it.
    int64_t firstSelected = std::numeric_limits<int64_t>::max();
    for (int32_t i = 0; i < selections.count; ++i) {
        const vRect<int32_t> r = selections.data[i].Normalized();
        const int64_t start = std::max<int64_t>(r.top, fromRow);
        if (start <= r.bottom && start < toRow)
            firstSelected = std::min(firstSelected, start);
    }
    if (firstSelected != std::numeric_limits<int64_t>::max())
        list.Add(GetValue(column, int32_t(firstSelected), nullptr));
}

void vCellEngine::GetListOfVNamesSelected(FOBJLIST<kl>& list, int32_t fromRow, int32_t toRow)
{
    if (fromRow == -1 || toRow == -1) {
        fromRow = 0;
        toRow = rowNames.count;
    }
    // Each row of the range is listed once for every rectangle whose rows hold it: the rectangles'
    // starts and ends swept in row order, so the rows no rectangle holds cost nothing.
    std::vector<std::pair<int64_t, int32_t>> edges;
    edges.reserve(size_t(selections.count) * 2);
    for (int32_t i = 0; i < selections.count; ++i) {
        const vRect<int32_t> r = selections.data[i].Normalized();
        const int64_t lo = std::max<int64_t>(r.top, fromRow);
        const int64_t hi = std::min<int64_t>(int64_t(r.bottom) + 1, toRow);
        if (lo < hi) {
            edges.emplace_back(lo, 1);
            edges.emplace_back(hi, -1);
        }
    }
    std::sort(edges.begin(), edges.end());
    int64_t depth = 0;
    for (size_t e = 0; e < edges.size();) {
        const int64_t row = edges[e].first;
        for (; e < edges.size() && edges[e].first == row; ++e)
            depth += edges[e].second;
        const int64_t next = e < edges.size() ? edges[e].first : row;
        if (depth <= 0)
            continue;
        for (int64_t r = row; r < next; ++r) {
            const kl name = RowName(int32_t(r));
            for (int64_t k = 0; k < depth; ++k)
                list.Add(name);
        }
    }
}

namespace {

// Selects the rows from..to (held inside the grid) whose text, as key(row) gives it, is one of the
// list's texts, each row band handed to BreakSelection once per matching text. A band crosses only
// the bands of its own row, so after an even number of toggles the row is left out and after an odd
// number it is selected: the bands of the odd rows are the result, in row order.
template <class Key>
void SelectMatchingRows(vCellEngine& sheet, FOBJLIST<kl>& list, int32_t bandCol, int32_t fromRow,
                        int32_t toRow, Key key)
{
    if (!sheet.allowMultiSelect)
        return;
    sheet.selections.SetSize(0);
    const auto counts = Multiplicities(list);
    const int32_t first = std::max(fromRow, 0);
    const int32_t last = std::min(toRow, sheet.rowCount - 1);
    for (int32_t r = first; r <= last; ++r) {
        const kl text = key(r);
        const auto found = counts.find(View(text));
        if (found == counts.end() || found->second % 2 == 0)
            continue;
        vRect<int32_t> band = sheet.lineSelect ? vRect<int32_t>{sheet.fixXCount, r, sheet.colCount - 1, r}
                                               : vRect<int32_t>{bandCol, r, bandCol, r};
        sheet.selections.Add(band.Normalized());
    }
}

} // namespace

void vCellEngine::SelectItemsByColumn(FOBJLIST<kl>& values, int32_t column, int32_t fromRow, int32_t toRow)
{
    SelectMatchingRows(*this, values, column, fromRow, toRow,
                       [&](int32_t r) { return GetValue(column, r, nullptr); });
}

void vCellEngine::SelectItemsByVNames(FOBJLIST<kl>& names, int32_t fromRow, int32_t toRow)
{
    SelectMatchingRows(*this, names, fixXCount, fromRow, toRow, [&](int32_t r) { return RowName(r); });
}

// ---- deleting rows by name -----------------------------------------------------------------------

void vCellEngine::DeleteByVName(const kl& name, int32_t fromRow, int32_t toRow)
{
    if (fromRow == -1)
        fromRow = 0;
    if (toRow == -1)
        toRow = rowCount - 1;
    const int32_t first = std::max(fromRow, 0);
    const int32_t last = std::min(toRow, rowCount - 1);
    // Every row of the name in the range goes. Runs of neighbouring matches go at once, the last run
    // first, so the rows still to be deleted keep their places.
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t r = first; r <= last; ++r) {
        if (!Same(RowName(r), name))
            continue;
        if (!runs.empty() && int64_t(runs.back().first) + runs.back().second == r)
            ++runs.back().second;
        else
            runs.emplace_back(r, 1);
    }
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        DeleteRows(run->first, run->second);
}
