// The class library's string grid: for now its data model only (cells, column and row counts, the
// selection); the painted window comes later.
#pragma once

#include "classlib/win/Controls.h"

#include <memory>
#include <vector>

// A block of cells: columns Left..Right, rows Top..Bottom.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// A grid operation that cannot be done: a cell or column outside the grid, a negative count, lines
// inserted into or deleted from a column.
class EInvalidGridOperation : public Exception {
public:
    using Exception::Exception;
};

class TStringGrid;

// One cell as Cells[col][row] gives it: a copy of the text whose assignment writes the cell.
class TStringGridCell : public AnsiString {
public:
    TStringGridCell(TStringGrid* grid, int col, int row);
    TStringGridCell& operator=(const AnsiString& value);
    TStringGridCell& operator=(const char* value) { return *this = AnsiString(value); }
    TStringGridCell& operator=(const TStringGridCell& other) { return *this = AnsiString(other); }

private:
    TStringGrid* grid_;
    int col_;
    int row_;
};

class TStringGrid : public TComponent {
public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;

    const char* ClassName() const override { return "TStringGrid"; }

    // Five columns and five rows to start with. Cells cut off by a smaller count are gone; cells
    // added by a larger one are empty. A negative count raises EInvalidGridOperation.
    int GetColCount() const { return colCount_; }
    void SetColCount(const int& count);
    int GetRowCount() const { return rowCount_; }
    void SetRowCount(const int& count);
    TProperty<TStringGrid, int, &TStringGrid::GetColCount, &TStringGrid::SetColCount> ColCount{this};
    TProperty<TStringGrid, int, &TStringGrid::GetRowCount, &TStringGrid::SetRowCount> RowCount{this};

    // Reading a cell outside the grid gives the empty text; writing one raises
    // EInvalidGridOperation.
    AnsiString GetCell(int col, int row) const;
    void SetCell(int col, int row, const AnsiString& text);

    class TCellsColumn {
    public:
        TCellsColumn(TStringGrid* grid, int col) : grid_(grid), col_(col) {}
        TStringGridCell operator[](int row) const { return TStringGridCell(grid_, col_, row); }

    private:
        TStringGrid* grid_;
        int col_;
    };
    class TCellsIndexer {
    public:
        explicit TCellsIndexer(TStringGrid* grid) : grid_(grid) {}
        TCellsIndexer(const TCellsIndexer&) = delete;
        TCellsColumn operator[](int col) const { return TCellsColumn(grid_, col); }

    private:
        TStringGrid* grid_;
    };
    // Cells[col][row].
    TCellsIndexer Cells{this};

    // The cells of one column as a list of RowCount lines; Clear empties them. The list cannot
    // gain or lose lines. A column outside the grid raises EInvalidGridOperation.
    TStrings* GetColStrings(int col);
    class TColsIndexer {
    public:
        explicit TColsIndexer(TStringGrid* grid) : grid_(grid) {}
        TColsIndexer(const TColsIndexer&) = delete;
        TStrings* operator[](int col) const { return grid_->GetColStrings(col); }

    private:
        TStringGrid* grid_;
    };
    TColsIndexer Cols{this};

    // Read as a normalised block (Left <= Right, Top <= Bottom); set by its two corners, the
    // anchor (Left, Top) and the current cell (Right, Bottom). Kept inside the grid when it shrinks.
    TGridRect GetSelection() const;
    void SetSelection(const TGridRect& selection);
    TProperty<TStringGrid, TGridRect, &TStringGrid::GetSelection, &TStringGrid::SetSelection> Selection{this};

private:
    int colCount_ = 5;
    int rowCount_ = 5;
    std::vector<std::vector<AnsiString>> cells_; // [col][row]
    TGridRect corners_;                          // anchor and current cell as set
    std::vector<std::unique_ptr<TStrings>> cols_;

    void Resize();
};
