/*
 * Fits a string grid's columns and its row 0 to their texts, and paints single cells from a record
 * of colours and flags. The sizing part turns a task into a window of rows, measures on the grid's
 * canvas and only enlarges. The painting part reads a VARVISSTRUCT, which its setters build from
 * one common reset plus a few flags, fills the background and writes the text over it. Both parts
 * work on the grid's canvas, so the settings one call leaves there are what the next one finds.
 */
#include "kelmlib/components/Gridcells_win.h"

#include "classlib/core/WideString.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

// LastCol is an index but RowsCount a count: 4 columns and 10 rows give 3 and 10. The grid is read
// at once, so it must not be null.
STRINGGRIDOPTIMIZETASK::STRINGGRIDOPTIMIZETASK(const TStringGrid* grid)
    : LastCol(grid->GetColCount() - 1), RowsCount(grid->GetRowCount())
{
}

void OptimizeGridCellsLength(TStringGrid* grid, int mode, const STRINGGRIDOPTIMIZETASK* task)
{
    if (!grid || mode < 0 || mode > 2)
        return;
    const STRINGGRIDOPTIMIZETASK defaults(grid);
    const STRINGGRIDOPTIMIZETASK& t = task ? *task : defaults;
    const int64_t rowCount = grid->GetRowCount();
    int64_t first = 0;
    int64_t rows = rowCount;
    if (t.RowsCount != -1) {
        rows = t.RowsCount;
        first = t.FromEnd ? rowCount - rows : 0;
    }
    // Asking for 30 of the last rows in a grid of 10 gives a start of -20, raised to 0 here; the
    // count is then cut to 10. The start has to be corrected first, because the count is limited
    // by what follows it.
    first = std::max<int64_t>(first, 0);
    rows = std::min(rows, rowCount - first);
    TCanvas* canvas = grid->Canvas;
    // The canvas may still hold the font of an earlier drawing, which would give wrong
    // measurements.
    canvas->Font->Assign(grid->Font);
    if (mode == 0 || mode == 2) {
        // Only the grid's own columns: a column outside it has no width to set.
        const int lastCol = std::min(t.LastCol, grid->GetColCount() - 1);
        for (int col = std::max(t.FirstCol, 0); col <= lastCol; ++col) {
            int widest = 0;
            for (int64_t row = first; row < first + rows; ++row)
                widest = std::max(widest, canvas->TextWidth(grid->GetCell(col, int(row))));
            // Added in 64 bits so that a large margin cannot overflow. A widest text of 60 with
            // margin 5 asks for 65: a column of 50 grows, one of 80 stays.
            const int64_t width = int64_t(widest) + t.Margin;
            if (width > grid->GetColWidth(col))
                grid->SetColWidth(col, int(std::min<int64_t>(width, INT32_MAX)));
        }
    }
    if ((mode == 1 || mode == 2) && rowCount > 0) {
        int tallest = 0;
        for (int col = 0; col < grid->GetColCount(); ++col)
            tallest = std::max(tallest, canvas->TextHeight(grid->GetCell(col, 0)));
        if (tallest + 2 > grid->GetRowHeight(0))
            grid->SetRowHeight(0, tallest + 2);
    }
}

namespace {

// Every setter starts here, directly or through SetDefaults, so flags and column colours set
// earlier are lost.
void Reset(VARVISSTRUCT& record)
{
    for (VARVISCOLUMN& column : record.Cols)
        column = VARVISCOLUMN{};
    record.OddColor = TColor(0xFFFFFF);
    record.EvenColor = TColor(0xE9E9E9);
    record.SelOddColor = TColor(0x800040);
    record.SelEvenColor = TColor(0x6A0035);
}

// The record has no initial values of its own, so the setter passed in must fill all of it.
VARVISSTRUCT Prepared(void (VARVISSTRUCT::*set)())
{
    VARVISSTRUCT record;
    (record.*set)();
    return record;
}

} // namespace

void VARVISSTRUCT::SetNormal00()
{
    Reset(*this);
}

void VARVISSTRUCT::SetDefaults()
{
    Reset(*this);
    Cols[1].Flags = VARVISCOLUMN::NoText;
    Cols[2].Flags = VARVISCOLUMN::Bold;
    Cols[3].Flags = VARVISCOLUMN::NoText;
}

void VARVISSTRUCT::SetDefaults2()
{
    SetDefaults();
    // This replaces the flags SetDefaults gave column 2, so Bold has to be repeated.
    Cols[2].Flags = VARVISCOLUMN::Bold | VARVISCOLUMN::NoText;
}

void VARVISSTRUCT::Set1()
{
    Reset(*this);
    Cols[0].Flags = VARVISCOLUMN::NoText;
    Cols[2].Flags = VARVISCOLUMN::Bold;
    Cols[3].Flags = VARVISCOLUMN::NoText;
    Cols[5].Flags = VARVISCOLUMN::Underline;
}

// Each caller gets the same writable static record, so a change made through the pointer shows in
// later draws that use it. It must not be deleted.
VARVISSTRUCT* VarVisDefaults()
{
    static VARVISSTRUCT record = Prepared(&VARVISSTRUCT::SetDefaults);
    return &record;
}

VARVISSTRUCT* VarVisNormal00()
{
    static VARVISSTRUCT record = Prepared(&VARVISSTRUCT::SetNormal00);
    return &record;
}

namespace {

TColor Grey(int level)
{
    return TColor(level | level << 8 | level << 16);
}

// Level i of n of the shade of a fixed cell: trunc(255 - i * 128 / n).
int ShadeLevel(int i, int n)
{
    // Adding n - 1 rounds the quotient up, which truncates the difference: i = 1, n = 20 gives 147
    // / 20 = 7 and so 248, as 255 - 6.4 does. The callers keep 0 <= i < n, so n is not 0 and the
    // level stays within 127..255.
    return 255 - int((int64_t(i) * 128 + n - 1) / n);
}

// The canvas's text at (x, y) in its font and font colour, clipped to the rectangle, on the
// background that is there.
void TextInRect(TCanvas* canvas, const TRect& rect, int x, int y, const AnsiString& text)
{
    HDC dc = canvas->Handle;
    if (!dc)
        return;
    const WideString wide(text);
    // This call and the next two return the values they replace, which go back at the end so that
    // the device context leaves as it came.
    const HGDIOBJ oldFont = SelectObject(dc, canvas->Font->Handle);
    const COLORREF oldColor = SetTextColor(dc, ColorToRGB(canvas->Font->Color));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const RECT clip = rect;
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, wide.c_bstr(), UINT(wide.Length()), nullptr);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
    SelectObject(dc, oldFont);
}

} // namespace

void DrawVarVisCell(TStringGrid* grid, int col, int row, const TRect& rect, TGridDrawState state,
                    const VARVISSTRUCT* record, const char* text)
{
    if (!grid || !record)
        return;
    TCanvas* canvas = grid->Canvas;
    // The column's flags only add styles; without restoring this value at the end, a bold column
    // would make later cells bold too.
    const TFontStyles style = canvas->Font->Style;
    canvas->Font->Color = grid->Font->Color;
    const bool odd = row & 1;
    // A column outside 0..19 still gets its background, but no text. Its flags stay 0, which also
    // keeps the OwnRows branch from reading through the null pointer.
    const VARVISCOLUMN* column = col >= 0 && col < VARVISSTRUCT::columns ? &record->Cols[col] : nullptr;
    const int flags = column ? column->Flags : 0;
    const bool fixed = state.Contains(gdFixed);
    const bool selected = state.Contains(gdSelected);
    // Fixed is tested before selected, so a cell that is both gets the grey shading.
    if (fixed) {
        if (row == 0) {
            const int h = grid->GetRowHeight(0);
            for (int i = 0; i < h; ++i) {
                canvas->Pen->Color = Grey(ShadeLevel(i, h));
                canvas->MoveTo(rect.left, rect.top + i);
                canvas->LineTo(rect.right, rect.top + i);
            }
        } else {
            const int w = grid->GetColWidth(col);
            for (int i = 0; i < w; ++i) {
                canvas->Pen->Color = Grey(ShadeLevel(i, w));
                canvas->MoveTo(rect.left + i, rect.top);
                canvas->LineTo(rect.left + i, rect.bottom);
            }
            // The number is stored in the grid, not just drawn, so the cell is no longer empty at
            // the next painting and keeps that text.
            if (grid->GetCell(col, row).IsEmpty())
                grid->SetCell(col, row, AnsiString(std::to_string(row)));
        }
    } else if (selected) {
        // A brush given a colour paints solid again, also after the clear style an earlier cell's
        // text left on the canvas.
        canvas->Brush->Style = bsSolid;
        canvas->Font->Color = clWindow;
        canvas->Brush->Color = odd ? record->SelOddColor : record->SelEvenColor;
        canvas->FillRect(rect);
    } else {
        canvas->Brush->Style = bsSolid;
        canvas->Font->Color = clWindowText;
        if (flags & VARVISCOLUMN::OwnRows)
            canvas->Brush->Color = odd ? column->OddColor : column->EvenColor;
        else
            canvas->Brush->Color = odd ? record->OddColor : record->EvenColor;
        canvas->FillRect(rect);
    }
    if (column) {
        if (!fixed) {
            if (flags & VARVISCOLUMN::OwnFont)
                canvas->Font->Color = selected ? column->SelFontColor : column->FontColor;
            else
                canvas->Font->Color = selected ? clWindow : clWindowText;
            TFontStyles added = style;
            if (flags & VARVISCOLUMN::Bold)
                added << fsBold;
            if (flags & VARVISCOLUMN::Underline)
                added << fsUnderline;
            if (flags & VARVISCOLUMN::Italic)
                added << fsItalic;
            canvas->Font->Style = added;
        }
        canvas->Brush->Style = bsClear;
        if (!(flags & VARVISCOLUMN::NoText))
            TextInRect(canvas, rect, rect.left + 2, rect.top + 2,
                       text ? AnsiString(text) : grid->GetCell(col, row));
    }
    canvas->Font->Style = style;
}
