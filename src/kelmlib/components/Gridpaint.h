// The arithmetic of the extended string grid that needs no window: where a dragged item would be
// inserted, which rows mark that point, the shade of odd rows, the tint of highlighted cells and the
// width of the column that fills the room the others leave.
#pragma once

#include <cstdint>

// The insertion point that marks the pointer's place over the items' left margin.
constexpr int insertionPointMargin = -4;
// Pointers nearer the grid's left edge than this mark the margin.
constexpr int insertionMarginWidth = 20;

// The insertion point for a pointer at (x, y) over the cell of row `row` whose top and bottom edges
// are cellTop and cellBottom: the margin point left of insertionMarginWidth, else the row when the
// top edge is nearer and the row below it otherwise (a tie included). A pointer outside the cell's
// vertical extent (edges included, in either order) leaves the point at `current`.
int InsertionPointFor(int current, int x, int y, int row, int cellTop, int cellBottom);

// What row `row` draws for the insertion point: 0 nothing, 1 a line at its top edge, 2 a line at its
// bottom edge, 3 the mark of a drop onto the item (the margin point).
int CheckNeedInsertionLine(int insertionPoint, int row);

// An RGB value (0x00BBGGRR) with its red, green and blue bytes each moved by coef, clamped to
// 0..255. Only the low byte of coef's magnitude counts, so a shift lies in -255..255.
uint32_t ShiftRgb(uint32_t rgb, int coef);
// The colour of a cell of the row: the area's RGB colour, shifted by darkenCoef on odd rows of
// scrollable cells.
uint32_t RowShade(uint32_t areaRgb, int row, bool fixed, int darkenCoef);
// A highlighted cell's colour: the red byte (the low one) of the row shade moved by coef and
// clamped; green and blue stay. Only the low byte of coef's magnitude counts.
uint32_t SelectionTint(uint32_t rowShade, int coef);

// The width of the column that takes the room the others leave in a control of controlWidth pixels:
// the control's width less every other column's width and grid line, at least 5, less 4.
int ClientColumnWidth(int controlWidth, const int* otherWidths, int otherCount, int gridLineWidth);
