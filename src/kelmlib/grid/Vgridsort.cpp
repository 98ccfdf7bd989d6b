// Sorting rows, moving rows and columns through their index tables, and hiding lines.
//
// Moves and the sort through row tables rewrite table entries only; the cell texts stay where they
// are. A sort without row tables sorts the one column's texts in place, unless it is asked to move
// whole rows (as a sort button does), which permutes every row array physically in step.
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/grid/Vgrid.h"

#include "platform/Collate.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int32_t selectionRanges = -2147483647;

// One table entry moved: the line lands just before the line that stood at `to`; a `to` at or past
// the end puts it last.
void MoveEntry(vArray<unsigned>& table, int32_t from, int32_t to)
{
    if (from < 0 || to < 0 || from == to || from >= table.count)
        return;
    const unsigned entry = table.data[from];
    table.Remove(from, 1);
    const int32_t at = to > from ? to - 1 : to;
    if (at >= table.count)
        table.Add(entry);
    else
        table.Insert(at, 1), table.data[at] = entry;
}

// Moves the entry in the array's current table, when it has one. The table first covers every
// element, so that positions past its end (which map to themselves) move too; a target past the
// last element puts the line last.
template <class T>
void MoveLine(ObjArray<T>& array, int32_t from, int32_t to)
{
    if (!array.CurrentTable() || from >= array.count)
        return;
    array.PhysicalIndex(array.count - 1);
    MoveEntry(*array.CurrentTable(), from, std::min(to, array.count));
}

// The array's current table becomes a copy of source (entries and sort order), when it has one.
template <class T>
void CopyTableInto(ObjArray<T>& array, const vArray<unsigned>& source)
{
    if (auto* table = array.CurrentTable(); table && table != &source)
        table->AssignArray(&source);
}

// An order the arrays can take: no entry repeats and each names one of the lines (count), so
// that every logical line reads a line the arrays hold. Stored orders come from outside.
bool IsOrderOf(const vArray<uint32_t>& order, int64_t count)
{
    if (order.count > count)
        return false;
    std::vector<uint8_t> seen(size_t(std::max<int64_t>(count, 0)), 0);
    for (int32_t i = 0; i < order.count; ++i)
        if (order.data[i] >= count || seen[order.data[i]]++)
            return false;
    return true;
}

// A fresh identity table holding order, or no table when order is empty.
template <class T>
void SetOrder(ObjArray<T>& array, const vArray<uint32_t>& order)
{
    if (order.count == 0) {
        array.DeleteIndexTables();
        return;
    }
    array.Sort(0, 0);
    array.CurrentTable()->AssignArray(&order);
}

// The elements from logical position `first` on put into the given order: new element first + i is
// the old element first + order[i].
template <class T>
void PermuteElements(ObjArray<T>& array, int32_t first, const std::vector<unsigned>& order)
{
    const auto n = int32_t(order.size());
    if (array.count < int64_t(first) + n)
        return;
    std::vector<T> held(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        vElementMover<T>::Move(array.ItemAt(first + int32_t(order[size_t(i)])), held[size_t(i)]);
    for (int32_t i = 0; i < n; ++i)
        vElementMover<T>::Move(held[size_t(i)], array.ItemAt(first + i));
}

// vector<bool> has no element references: the flags go through a byte copy.
void PermuteElements(ObjArray<bool>& array, int32_t first, const std::vector<unsigned>& order)
{
    const auto n = int32_t(order.size());
    if (array.count < int64_t(first) + n)
        return;
    std::vector<uint8_t> held(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        held[size_t(i)] = array.ItemAt(first + int32_t(order[size_t(i)]));
    for (int32_t i = 0; i < n; ++i)
        array.ItemAt(first + i) = held[size_t(i)] != 0;
}

// Puts the n entries in the order of the texts they designate (entry e: texts[e]) by the user's
// locale, ascending or descending; entries of equal texts keep their order. Any other order leaves
// them alone. The keys are gathered first, so that the sort moves small records and reads no text
// through an entry.
void SortEntriesByText(unsigned* entries, int32_t n, const kl* texts, VSORTORDER order)
{
    if (n < 2 || (order != vsoAscending && order != vsoDescending))
        return;
    struct Key {
        const char* text;
        int32_t length;
        unsigned entry;
    };
    std::vector<Key> keys(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const kl& text = texts[entries[i]];
        const bool empty = text.count < 1 || !text.data;
        keys[size_t(i)] = {empty ? "" : text.data, empty ? 0 : text.count - 1, entries[i]};
    }
    auto compare = [](const Key& a, const Key& b) {
        return platform::CollateCompare(a.text, a.length, b.text, b.length);
    };
    if (order == vsoAscending)
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key& a, const Key& b) { return compare(a, b) < 0; });
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const Key& a, const Key& b) { return compare(a, b) > 0; });
    for (int32_t i = 0; i < n; ++i)
        entries[i] = keys[size_t(i)].entry;
}

int32_t ShownCount(ObjArray<bool>& hidden, int32_t from)
{
    int32_t shown = 0;
    for (int32_t i = std::max(from, 0); i < hidden.count; ++i)
        shown += hidden.ItemAt(i) ? 0 : 1;
    return shown;
}

void SetFlags(ObjArray<bool>& hidden, int64_t first, int64_t last, bool value)
{
    for (int64_t i = std::max<int64_t>(first, 0); i <= last && i < hidden.count; ++i)
        hidden.ItemAt(int32_t(i)) = value;
}

// Hides or shows the columns (or rows) first..last, or those of every selection rectangle. The last
// shown scrolled line is never hidden, and a range of columns that reaches into the fixed ones
// changes nothing (rows have no such rule). False when nothing was done at all.
bool ChangeLinesHidden(vCellEngine& sheet, bool columns, bool hide, int32_t first, int32_t last)
{
    ObjArray<bool>& flags = columns ? sheet.colHidden : sheet.rowHidden;
    const int32_t fixed = columns ? sheet.fixXCount : sheet.fixYCount;
    if (first > last)
        std::swap(first, last);
    if (hide && ShownCount(flags, fixed) == 1)
        return false;
    if (first == selectionRanges || last == selectionRanges) {
        for (int32_t i = 0; i < sheet.selections.count; ++i) {
            const vRect<int32_t> range = sheet.selections.ItemAt(i).Normalized();
            ChangeLinesHidden(sheet, columns, hide, columns ? range.left : range.top,
                              columns ? range.right : range.bottom);
        }
        return true;
    }
    if (!columns || (first >= fixed && last >= fixed))
        SetFlags(flags, first, last, hide);
    if (ShownCount(flags, fixed) == 0 && fixed >= 0 && fixed < flags.count)
        flags.ItemAt(fixed) = false;
    return true;
}

} // namespace

void vCellEngine::VSort(int32_t column, VSORTORDER order, bool wholeRows)
{
    if (column < 0 || column >= cells.rows.count)
        return;
    if (inplaceEdit)
        EndEdit(false, true);
    lastSortOrder = order;
    CellObjArray<kl>& texts = cells.rows.ItemAt(column);
    const int32_t first = std::max(fixYCount, 0);
    const int32_t n = texts.count - first;
    if (allowHorzMoving) {
        if (auto* table = texts.CurrentTable()) {
            if (texts.count > 0)
                texts.PhysicalIndex(texts.count - 1);
            table = texts.CurrentTable();
            const int32_t sorted = std::min(table->count, texts.count) - first;
            SortEntriesByText(table->data + first, sorted, texts.data, order);
            CopyTableInto(rowHeights, *table);
            CopyTableInto(rowNames, *table);
            CopyTableInto(rowHidden, *table);
            for (int32_t c = 0; c < cells.rows.count; ++c)
                CopyTableInto(cells.rows.data[c], *table);
        }
    } else if (n > 1 && (order == vsoAscending || order == vsoDescending)) {
        if (!wholeRows) {
            if (order == vsoAscending)
                QuickSortAsc(texts.data + first, n);
            else
                QuickSortDesc(texts.data + first, n);
            texts.sortOrder = order;
            texts.Changed();
        } else {
            // The order of the sorted rows by the column's texts (read in the shown order), then
            // every row array put into it.
            vArray<unsigned> rowsOrder;
            rowsOrder.SetSize(n);
            for (int32_t i = 0; i < n; ++i)
                rowsOrder.data[i] = unsigned(i);
            vArray<kl> shown;
            shown.SetSize(n);
            for (int32_t i = 0; i < n; ++i)
                vElementMover<kl>::Move(texts.ItemAt(first + i), shown.data[i]);
            SortEntriesByText(rowsOrder.data, n, shown.data, order);
            for (int32_t i = 0; i < n; ++i)
                vElementMover<kl>::Move(shown.data[i], texts.ItemAt(first + i));
            const std::vector<unsigned> moves(rowsOrder.data, rowsOrder.data + n);
            for (int32_t c = 0; c < cells.rows.count; ++c)
                PermuteElements(cells.rows.data[c], first, moves);
            PermuteElements(rowHeights, first, moves);
            PermuteElements(rowNames, first, moves);
            PermuteElements(rowHidden, first, moves);
        }
    }
    if (InformedObject) {
        InformedObject->IntArgs[0] = column;
        InformedObject->IntArgs[1] = order;
    }
    Notify(VCN_SORTED);
    Notify(VCN_CHANGED);
}

void vCellEngine::MoveColumn(int32_t from, int32_t to)
{
    if (!allowVertMoving || from < 0 || to < 0 || from == to || to - 1 == from)
        return;
    if (inplaceEdit)
        EndEdit(false, true);
    MoveLine(cells.rows, from, to);
    MoveLine(colWidths, from, to);
    MoveLine(colHidden, from, to);
    if (editCol == from)
        editCol = to;
}

void vCellEngine::MoveRow(int32_t from, int32_t to)
{
    if (!allowHorzMoving || from < 0 || to < 0 || from == to || to - 1 == from)
        return;
    if (inplaceEdit)
        EndEdit(false, true);
    for (int32_t c = 0; c < cells.rows.count; ++c)
        MoveLine(cells.rows.data[c], from, to);
    MoveLine(rowHeights, from, to);
    MoveLine(rowNames, from, to);
    MoveLine(rowHidden, from, to);
}

void vCellEngine::ApplyCellIndex(int32_t position, int32_t physical)
{
    // The tables exist while columns may be moved; a call without them, or with a position or a
    // column the arrays do not hold, has nothing to write.
    const int32_t columnsHeld = std::min({cells.rows.count, colWidths.count, colHidden.count});
    if (position < 0 || physical < 0 || position >= columnsHeld || physical >= columnsHeld ||
        !cells.rows.CurrentTable() || !colWidths.CurrentTable() || !colHidden.CurrentTable())
        return;
    cells.rows.PhysicalIndex(position);
    colWidths.PhysicalIndex(position);
    colHidden.PhysicalIndex(position);
    cells.rows.CurrentTable()->data[position] = unsigned(physical);
    colWidths.CurrentTable()->data[position] = unsigned(physical);
    colHidden.CurrentTable()->data[position] = unsigned(physical);
    if (editCol == position)
        editCol = physical;
}

void vCellEngine::GetOrderAndHideStateX(vArray<uint32_t>& order, vArray<bool>& hidden, bool set)
{
    if (!set) {
        if (auto* table = colHidden.CurrentTable())
            order.AssignArray(table);
        else
            order.SetSize(0);
        hidden.SetSize(colHidden.count);
        std::copy(colHidden.data, colHidden.data + colHidden.count, hidden.data);
        return;
    }
    // An order that does not fit the columns is dropped: they show in their stored order.
    const int64_t columnsHeld = std::min({cells.rows.count, colWidths.count, colHidden.count});
    const vArray<uint32_t> none;
    const vArray<uint32_t>& taken = IsOrderOf(order, columnsHeld) ? order : none;
    SetOrder(cells.rows, taken);
    SetOrder(colWidths, taken);
    SetOrder(colHidden, taken);
    std::copy(hidden.data, hidden.data + std::min(hidden.count, colHidden.count), colHidden.data);
}

void vCellEngine::GetOrderAndHideStateY(vArray<uint32_t>& order, vArray<bool>& hidden, bool set)
{
    if (!set) {
        if (auto* table = rowHidden.CurrentTable())
            order.AssignArray(table);
        else
            order.SetSize(0);
        hidden.SetSize(rowHidden.count);
        std::copy(rowHidden.data, rowHidden.data + rowHidden.count, hidden.data);
        return;
    }
    // An order that does not fit the rows is dropped: they show in their stored order.
    int64_t rowsHeld = std::min({rowHeights.count, rowNames.count, rowHidden.count});
    for (int32_t c = 0; c < cells.rows.count; ++c)
        rowsHeld = std::min<int64_t>(rowsHeld, cells.rows.data[c].count);
    const vArray<uint32_t> none;
    const vArray<uint32_t>& taken = IsOrderOf(order, rowsHeld) ? order : none;
    for (int32_t c = 0; c < cells.rows.count; ++c)
        SetOrder(cells.rows.data[c], taken);
    SetOrder(rowHeights, taken);
    SetOrder(rowNames, taken);
    SetOrder(rowHidden, taken);
    std::copy(hidden.data, hidden.data + std::min(hidden.count, rowHidden.count), rowHidden.data);
}

void vCellEngine::ChangeColsHidden(bool hide, int32_t first, int32_t last)
{
    if (!ChangeLinesHidden(*this, true, hide, first, last))
        return;
    bool hidden = false;
    GetDataX(CursorPos.x, &hidden);
    if (hidden && inplaceEdit) {
        inplaceEdit->CaretRect.left = 0;
        inplaceEdit->CaretRect.right = 0;
    }
}

void vCellEngine::ChangeRowsHidden(bool hide, int32_t first, int32_t last)
{
    ChangeLinesHidden(*this, false, hide, first, last);
}

void vCellEngine::UnhideAllColsRows(bool cols, bool rows)
{
    if (cols)
        SetFlags(colHidden, fixXCount, int64_t(colHidden.count) - 1, false);
    if (rows)
        SetFlags(rowHidden, fixYCount, int64_t(rowHidden.count) - 1, false);
}

template <class Names>
void vCellEngine::HideByVNames(Names& names, bool hide)
{
    // The first row, in the shown order, of every name: one pass over the rows.
    std::unordered_map<std::string, int32_t> firstRow;
    for (int32_t r = 0; r < rowNames.count; ++r)
        firstRow.emplace(rowNames.ItemAt(r).c_str(), r);
    for (int32_t i = 0; i < names.count; ++i) {
        const auto& name = names.ItemAt(i);
        const auto found = firstRow.find(name.count > 0 && name.data ? name.data : "");
        if (found != firstRow.end() && found->second < rowHidden.count)
            rowHidden.ItemAt(found->second) = hide;
    }
}

template void vCellEngine::HideByVNames<ObjArray<kl>>(ObjArray<kl>& names, bool hide);
