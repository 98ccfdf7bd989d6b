// Array2d: a ragged two-dimensional array, an ObjArray of rows each of which is an ObjArray of cells.
// Both levels have their own index tables, so whole rows and the cells within rows are reordered
// without moving data; ApplyIndexTable makes the order physical in one call.
//
// The rows array is public: the owner inserts and removes whole rows with the array operations and
// manages its tables with those of ObjArray. Column positions given to InsertColumns and
// DeleteColumns are physical.
#pragma once

#include "kelmlib/base/Objarray.h"

#include <cstdint>

template <class T>
class Array2d : public vObject {
public:
    ObjArray<CellObjArray<T>> rows;

    Array2d() { SetGrowth(5, 1024, true, true); }
    ~Array2d() override {}

    // Both positions are logical and go through the current tables of their level; growth and
    // "Index out of range" as in ObjArray::ItemAt.
    T& Cell(int32_t row, int32_t column) { return rows.ItemAt(row).ItemAt(column); }

    // Every row gets exactly columnCount cells. Current tables are extended to cover new rows and
    // cells (which map to themselves); entries that point past a new end are dropped.
    void SetSize(int32_t rowCount, int32_t columnCount);
    // position vArrayEnd appends.
    void InsertColumns(int32_t position, int32_t count);
    void DeleteColumns(int32_t position, int32_t count);
    // Assigns value to columnCount cells from firstColumn in rowCount rows from firstRow. The rows
    // are clamped to those present (a negative row count: all rows from firstRow on); rows shorter
    // than the block grow to take it. The part of the block before row or column 0 is dropped.
    void FillRect(int32_t firstRow, int32_t firstColumn, const T& value, int32_t columnCount,
                  int32_t rowCount);
    // The largest row length; 0 without rows.
    int32_t GetMaxColCount() const;
    // Grow step and stepFollowsCapacity of the rows array and of every existing row.
    void SetGrowth(uint16_t rowsStep, uint16_t columnsStep, bool rowsFollow, bool columnsFollow);
    // Puts every row's cells and then the rows into their logical order and drops all tables.
    void ApplyIndexTable();

    // Sent at the end of SetSize.
    virtual void Changed() {}
};

template <class T>
void Array2d<T>::SetSize(int32_t rowCount, int32_t columnCount)
{
    rows.SetSize(rowCount);
    if (rows.CurrentTable() && rowCount > 0)
        rows.PhysicalIndex(rowCount - 1);
    for (int32_t r = 0; r < rows.count; ++r) {
        CellObjArray<T>& row = rows.data[r];
        row.SetSize(columnCount);
        if (row.CurrentTable() && columnCount > 0)
            row.PhysicalIndex(columnCount - 1);
    }
    Changed();
}

template <class T>
void Array2d<T>::InsertColumns(int32_t position, int32_t count)
{
    for (int32_t r = 0; r < rows.count; ++r)
        rows.data[r].Insert(position, count);
}

template <class T>
void Array2d<T>::DeleteColumns(int32_t position, int32_t count)
{
    for (int32_t r = 0; r < rows.count; ++r)
        rows.data[r].Remove(position, count);
}

template <class T>
void Array2d<T>::FillRect(int32_t firstRow, int32_t firstColumn, const T& value, int32_t columnCount,
                          int32_t rowCount)
{
    bool rest = rowCount < 0; // a negative count means every row from the first one on
    if (firstRow < 0) {
        rowCount = int32_t(int64_t(rowCount) + firstRow);
        firstRow = 0;
        if (!rest && rowCount <= 0)
            return; // the block lies wholly above the first row: not "the rest"
    }
    if (int64_t(firstRow) + rowCount > rows.count || rowCount < 0)
        rowCount = rows.count - firstRow;
    // Columns before the first one are dropped as the rows are.
    int64_t columnEnd = int64_t(firstColumn) + columnCount;
    if (firstColumn < 0)
        firstColumn = 0;
    // The value may be one of the cells, which a growing row would move.
    T fill;
    fill = value;
    for (int32_t r = firstRow; r < firstRow + rowCount; ++r)
        for (int64_t c = firstColumn; c < columnEnd; ++c)
            Cell(r, int32_t(c)) = fill;
}

template <class T>
int32_t Array2d<T>::GetMaxColCount() const
{
    int32_t most = 0;
    for (int32_t r = 0; r < rows.count; ++r)
        if (rows.data[r].count > most)
            most = rows.data[r].count;
    return most;
}

template <class T>
void Array2d<T>::SetGrowth(uint16_t rowsStep, uint16_t columnsStep, bool rowsFollow, bool columnsFollow)
{
    rows.growStep = rowsStep;
    rows.flags = uint8_t(rowsFollow ? rows.flags | stepFollowsCapacity : rows.flags & ~stepFollowsCapacity);
    for (int32_t r = 0; r < rows.count; ++r) {
        CellObjArray<T>& row = rows.data[r];
        row.growStep = columnsStep;
        row.flags =
            uint8_t(columnsFollow ? row.flags | stepFollowsCapacity : row.flags & ~stepFollowsCapacity);
    }
}

template <class T>
void Array2d<T>::ApplyIndexTable()
{
    // Every row once, whichever order the rows stand in; the rows then move as whole values.
    for (int32_t r = 0; r < rows.count; ++r)
        rows.data[r].ApplyIndexTable();
    rows.ApplyIndexTable();
}
