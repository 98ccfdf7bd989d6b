#include "classlib/win/Grids.h"

#include <algorithm>

namespace {

const char* const gridIndexError = "Grid index out of range";

} // namespace

// One column of a string grid as a list of lines: as many lines as the grid has rows.
class TStringGridColumn : public TStrings {
public:
    TStringGridColumn(TStringGrid* grid, int col) : grid_(grid), col_(col) {}

    AnsiString Get(int index) const override
    {
        CheckIndex(index);
        return grid_->GetCell(col_, index);
    }
    void Put(int index, const AnsiString& value) override
    {
        CheckIndex(index);
        grid_->SetCell(col_, index, value);
    }
    int GetCount() const override { return grid_->GetRowCount(); }
    void Insert(int, const AnsiString&) override { RefuseLines(); }
    void Delete(int) override { RefuseLines(); }
    void Clear() override
    {
        for (int row = 0; row < grid_->GetRowCount(); ++row)
            grid_->SetCell(col_, row, AnsiString());
    }

private:
    TStringGrid* grid_;
    int col_;

    void CheckIndex(int index) const
    {
        if (index < 0 || index >= GetCount())
            throw EInvalidGridOperation(gridIndexError);
    }
    [[noreturn]] static void RefuseLines()
    {
        throw EInvalidGridOperation("Cannot insert or delete lines of a grid column");
    }
};

// ---------------------------------------------------------------------------------------------
// TStringGridCell

TStringGridCell::TStringGridCell(TStringGrid* grid, int col, int row)
    : AnsiString(grid->GetCell(col, row)), grid_(grid), col_(col), row_(row)
{
}

TStringGridCell& TStringGridCell::operator=(const AnsiString& value)
{
    grid_->SetCell(col_, row_, value);
    AnsiString::operator=(value);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// TStringGrid

TStringGrid::TStringGrid(TComponent* owner) : TComponent(owner)
{
    Resize();
}

TStringGrid::~TStringGrid() = default;

void TStringGrid::SetColCount(const int& count)
{
    if (count < 0)
        throw EInvalidGridOperation(gridIndexError);
    colCount_ = count;
    Resize();
}

void TStringGrid::SetRowCount(const int& count)
{
    if (count < 0)
        throw EInvalidGridOperation(gridIndexError);
    rowCount_ = count;
    Resize();
}

void TStringGrid::Resize()
{
    cells_.resize(size_t(colCount_));
    for (auto& column : cells_)
        column.resize(size_t(rowCount_));
    // The selection stays inside the grid (at its first cell when the grid is empty).
    auto clamp = [](int v, int count) { return std::max(0, std::min(v, count - 1)); };
    corners_.Left = clamp(corners_.Left, colCount_);
    corners_.Right = clamp(corners_.Right, colCount_);
    corners_.Top = clamp(corners_.Top, rowCount_);
    corners_.Bottom = clamp(corners_.Bottom, rowCount_);
}

AnsiString TStringGrid::GetCell(int col, int row) const
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        return AnsiString();
    return cells_[size_t(col)][size_t(row)];
}

void TStringGrid::SetCell(int col, int row, const AnsiString& text)
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        throw EInvalidGridOperation(gridIndexError);
    cells_[size_t(col)][size_t(row)] = text;
}

TStrings* TStringGrid::GetColStrings(int col)
{
    if (col < 0 || col >= colCount_)
        throw EInvalidGridOperation(gridIndexError);
    if (size_t(col) >= cols_.size())
        cols_.resize(size_t(col) + 1);
    if (!cols_[size_t(col)])
        cols_[size_t(col)] = std::make_unique<TStringGridColumn>(this, col);
    return cols_[size_t(col)].get();
}

TGridRect TStringGrid::GetSelection() const
{
    TGridRect r;
    r.Left = std::min(corners_.Left, corners_.Right);
    r.Right = std::max(corners_.Left, corners_.Right);
    r.Top = std::min(corners_.Top, corners_.Bottom);
    r.Bottom = std::max(corners_.Top, corners_.Bottom);
    return r;
}

void TStringGrid::SetSelection(const TGridRect& selection)
{
    corners_ = selection;
    Resize();
}
