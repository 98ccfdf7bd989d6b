// String grids as plain text: the grid's cells as one text and back, a grid set up from a header
// text, a row appended from a separated text, the paste of tab-separated text at the selection, and
// the list-view row helper.
//
// The textual form of a grid: the cells of a row, each followed by CR, then LF closing the row.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/ComCtrls.h"
#include "classlib/win/Graphics.h"
#include "classlib/win/Grids.h"

#include <cstddef>
#include <cstdint>

// The rows from 0 (withFirstRow) or 1 to the end; a row of exactly three empty cells is left out.
void CreateTextualFromGrid(TStringGrid* grid, AnsiString& output, bool withFirstRow);
// The most cells (rows x columns) FillGridFromTextual lets a text make the grid grow to: a short
// text of many line and cell ends would otherwise ask for more memory than there is.
constexpr int64_t gridTextMaxCells = 1 << 20;

// Lines from row 0 (withFirstRow) or 1; the grid grows to hold them, then by extraRows more rows.
// False, with the grid left as it was, when that would make it grow to more than gridTextMaxCells
// cells or more than INT32_MAX rows.
bool FillGridFromTextual(TStringGrid* grid, AnsiString& text, bool withFirstRow, int32_t extraRows);
// Every column emptied; one column per non-empty header piece, the headers in row 0; rowCount rows.
void InitGrid(TStringGrid* grid, const AnsiString& headers, int32_t rowCount, char separator);
// The pieces into the last row, then one more (empty) row.
void AddSGRow(TStringGrid* grid, const AnsiString& text, char separator);
// Drops last rows while the cell of column is empty, keeping at least one row.
void RemoveLastEmptyRows(TStringGrid* grid, int32_t column);

// Pastes tab-separated text from the top left cell of the selection: TAB ends a cell, CR LF, a lone
// CR or a lone LF ends a line. Empty pieces and cells outside the grid are left as they are.
void SetTransferTextToGrid(const char* text, TStringGrid* grid);
// The same over at most length bytes (a zero byte ends the text earlier).
void SetTransferTextToGrid(const char* text, size_t length, TStringGrid* grid);
// Pastes the clipboard's text (CF_TEXT) at the selection; false when the clipboard cannot be opened
// or holds no text.
bool PasteClipboardToGrid(TStringGrid* grid);

// (min(a,c), min(b,d), max(a,c), max(b,d)).
TRect SortRect(int a, int b, int c, int d);
// Left <= Right, Top <= Bottom.
TGridRect SortGridRect(int left, int top, int right, int bottom);
TGridRect SortGridRect(const TGridRect& rect);
// Equal once both are normalised.
bool isEqual(const TGridRect& a, const TGridRect& b);

// A new list-view item with the caption and one sub-item.
void AddVal(TListView* listView, const char* caption, const char* subItem);
