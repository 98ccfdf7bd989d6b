// String-grid helpers: columns widened to their texts, and cells drawn with per-column colours,
// styles and striped rows.
#pragma once

#include "classlib/win/Graphics.h"
#include "classlib/win/Grids.h"

#include <cstdint>

// What OptimizeGridCellsLength measures.
struct STRINGGRIDOPTIMIZETASK {
    int32_t FirstCol = 0;
    int32_t LastCol = 0;
    // The number of rows measured; -1 measures every row.
    int32_t RowsCount = 0;
    // The rows measured are the grid's last ones; else its first ones.
    bool FromEnd = true;
    // Pixels added to the widest text.
    int32_t Margin = 5;

    // The defaults for the grid: every column, every row counted from the end, a margin of 5.
    explicit STRINGGRIDOPTIMIZETASK(const TStringGrid* grid);
};

// Mode 0 widens each column of the task to its widest text in the rows measured plus the margin;
// mode 1 makes row 0 as high as its tallest text plus 2; mode 2 does both; any other mode nothing.
// Texts are measured with the grid's font on its canvas. A column or row is never made smaller, and
// only columns of the grid are touched. A null task takes the defaults.
void OptimizeGridCellsLength(TStringGrid* grid, int mode, const STRINGGRIDOPTIMIZETASK* task);

// How DrawVarVisCell draws one of the columns 0 to 19.
struct VARVISCOLUMN {
    enum : int32_t {
        NoText = 0x1,  // the column's text is not drawn
        OwnFont = 0x4, // the column's own font colours
        Bold = 0x8,    // styles added to the font
        Underline = 0x10,
        Italic = 0x20,
        OwnRows = 0x100, // the column's own row backgrounds
    };
    int32_t Flags;
    TColor FontColor;
    TColor SelFontColor; // the font colour of a selected cell
    TColor OddColor;     // the background of odd rows
    TColor EvenColor;    // the background of even rows
};

// How DrawVarVisCell draws the cells of a grid: the records of columns 0 to 19 and the row
// backgrounds of the columns without their own.
struct VARVISSTRUCT {
    static constexpr int columns = 20;
    VARVISCOLUMN Cols[columns];
    TColor OddColor;     // 0xFFFFFF
    TColor EvenColor;    // 0xE9E9E9
    TColor SelOddColor;  // 0x800040
    TColor SelEvenColor; // 0x6A0035

    // Each clears every column record, sets the four row backgrounds above and then the flags:
    // none;
    void SetNormal00();
    // column 1 NoText, column 2 Bold, column 3 NoText;
    void SetDefaults();
    // column 1 NoText, column 2 Bold and NoText, column 3 NoText;
    void SetDefaults2();
    // column 0 NoText, column 2 Bold, column 3 NoText, column 5 Underline.
    void Set1();
};

// The library's two prepared records, made on first use: one by SetDefaults, one by SetNormal00.
VARVISSTRUCT* VarVisDefaults();
VARVISSTRUCT* VarVisNormal00();

// Draws a cell of the grid on its canvas as the record describes; a null record draws nothing.
// A fixed cell is shaded grey, from top to bottom in row 0 and from left to right in the others, and
// an empty fixed cell outside row 0 is given its row number as its text. A selected cell is filled
// with the record's selected background of its row's parity, any other cell with the background of
// its row's parity (the column's own with OwnRows). The text (the one given, else the cell's) is
// written from (left + 2, top + 2), clipped to the rectangle, unless the column has NoText or is 20
// or higher; outside fixed cells in the column's font colour and styles. The font's style is
// restored afterwards; its colour stays as set.
void DrawVarVisCell(TStringGrid* grid, int col, int row, const TRect& rect, TGridDrawState state,
                    const VARVISSTRUCT* record, const char* text);
