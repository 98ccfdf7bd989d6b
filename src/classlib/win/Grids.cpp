/*
 * Draws and runs a scrollable grid of strings with fixed header rows and columns, range selection
 * and in-place editing. Painting, hit testing and scrolling work from a TGridDrawInfo that
 * CalcDrawInfo computes afresh from the sizes, options and topLeft_, so nothing about the layout
 * is cached. Keys, mouse and wheel end in MoveCurrent, which updates current_ and anchor_, scrolls
 * through MoveTopLeft and moves the editor along. The editor writes typed text straight into
 * cells_ and passes navigation keys back to the grid. Code that changes counts or sizes must
 * update the vectors first and call LayoutChanged afterwards.
 */
#include "classlib/win/Grids.h"

#include "classlib/win/ControlsPrivate.h"
#include "platform/Codepage.h"

#include <algorithm>
#include <climits>

using namespace controls_private;

namespace {

const char* const gridIndexError = "Grid index out of range";

// When low is above high, low wins. ResizeCells relies on this: with no columns it clamps to 0..-1
// and gets 0, not a negative index.
int Clamp(int value, int low, int high)
{
    return std::max(low, std::min(value, high));
}

// Pixel positions are summed in 64 bits, since many large cells can exceed an int; this brings a
// sum back to what TRect can hold.
int ClampPixels(int64_t value)
{
    return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// All four edges belong to the block, unlike a pixel rectangle: a single cell has Left equal to
// Right and Top equal to Bottom.
bool InsideBlock(const TGridRect& r, int col, int row)
{
    return col >= r.Left && col <= r.Right && row >= r.Top && row <= r.Bottom;
}

// Where cell `cell` of the axis starts, or -1 when it is not shown.
int64_t CellStart(const TGridAxisDrawInfo& axis, int cell)
{
    if (cell < 0 || cell >= axis.GridCellCount)
        return -1;
    int64_t pos = 0;
    int from = 0;
    // Fixed cells are measured from pixel 0. Scrollable ones are measured from FixedBoundary, with
    // FirstGridCell as the first one drawn there, so cells between the fixed ones and
    // FirstGridCell have no position.
    if (cell >= axis.FixedCellCount) {
        if (cell < axis.FirstGridCell)
            return -1;
        pos = axis.FixedBoundary;
        from = axis.FirstGridCell;
    }
    for (int i = from; i < cell; ++i) {
        // Each cell takes up its own extent plus the line after it. With extents of 20 and a line
        // of 1, fixed cells start at 0, 21 and 42.
        pos += int64_t(axis.GetExtent(i)) + axis.EffectiveLineWidth;
        if (pos >= axis.GridExtent)
            return -1;
    }
    return pos < axis.GridExtent ? pos : -1;
}

// The pixel span of cells low..high of the axis that is shown; false when none of it is.
bool AxisSpan(const TGridAxisDrawInfo& axis, int low, int high, bool includeLine, int& start, int& stop)
{
    // The ends may come in either order, and parts outside the grid are cut off, so a block wholly
    // outside leaves low above high and counts as not shown.
    if (low > high)
        std::swap(low, high);
    low = std::max(low, 0);
    high = std::min(high, axis.GridCellCount - 1);
    if (low > high)
        return false;
    // A block that starts among the scrollable cells scrolled out of view shows from the first one
    // in view.
    if (low >= axis.FixedCellCount && low < axis.FirstGridCell) {
        // A block that ends before the first scrolled-in cell has no visible part at all;
        // otherwise its start moves up to that cell.
        if (high < axis.FirstGridCell)
            return false;
        low = axis.FirstGridCell;
    }
    const int64_t first = CellStart(axis, low);
    if (first < 0)
        return false;
    int64_t end = first;
    for (int i = low; i <= high; ++i) {
        // A fixed block does not run on into the scrollable cells scrolled out of view.
        if (i == axis.FixedCellCount && i < axis.FirstGridCell) {
            if (high < axis.FirstGridCell)
                break;
            i = axis.FirstGridCell;
            end = axis.FixedBoundary;
        }
        if (i > low && end + axis.EffectiveLineWidth >= axis.GridExtent)
            break;
        // The line between two cells of the block belongs to the span, while the one after the
        // last cell is added below when includeLine asks for it. Two cells of 20 with a line of 1
        // give 20 + 1 + 20 = 41, or 42 with the line.
        if (i > low)
            end += axis.EffectiveLineWidth;
        end += axis.GetExtent(i);
        if (end >= axis.GridExtent)
            break;
    }
    // The cut to the view comes before the line is added, so with includeLine the stop may lie one
    // line width past GridExtent. That does no harm to the callers that pass the result to
    // InvalidateRect.
    end = std::min<int64_t>(end, axis.GridExtent);
    if (includeLine)
        end += axis.EffectiveLineWidth;
    start = ClampPixels(first);
    stop = ClampPixels(end);
    return true;
}

// The cell of the axis under the pixel, or -1.
int AxisCellAt(const TGridAxisDrawInfo& axis, int pos)
{
    if (pos < 0 || pos >= axis.GridExtent)
        return -1;
    int64_t edge = 0;
    for (int i = 0; i < axis.FixedCellCount && i < axis.GridCellCount; ++i) {
        // The line after a cell counts as part of that cell. With extents of 10 and a line of 1,
        // pixel 10 still gives cell 0 and pixel 11 gives cell 1.
        edge += int64_t(axis.GetExtent(i)) + axis.EffectiveLineWidth;
        if (pos < edge)
            return i;
    }
    // The walk restarts at the fixed boundary with the first scrolled-in cell, skipping those
    // scrolled out of view. A pixel beyond the last cell falls through to -1.
    edge = axis.FixedBoundary;
    for (int i = axis.FirstGridCell; i < axis.GridCellCount && edge < axis.GridExtent; ++i) {
        edge += int64_t(axis.GetExtent(i)) + axis.EffectiveLineWidth;
        if (pos < edge)
            return i;
    }
    return -1;
}

// A solid brush for one paint, deleted with the object.
class SolidBrush {
public:
    explicit SolidBrush(TColor color) : brush_(CreateSolidBrush(ColorToRGB(color))) {}
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;
    ~SolidBrush()
    {
        if (brush_)
            DeleteObject(brush_);
    }
    // Does nothing for an empty rectangle or when the brush could not be created, so callers can
    // pass areas that turn out to have no width or height.
    void Fill(HDC dc, const TRect& r) const
    {
        if (brush_ && r.Width() > 0 && r.Height() > 0)
            FillRect(dc, &r, brush_);
    }

private:
    HBRUSH brush_;
};

} // namespace

// The in-place editor: the system's edit control over the current cell. It hands the keys that move
// between cells to the grid and writes what is typed into the cell.
class TInplaceEdit : public TWinControl {
public:
    // Passes no owner, because the grid holds the editor in editor_ and deletes it through that
    // pointer. It starts hidden until PlaceEditor has a cell rectangle for it.
    explicit TInplaceEdit(TStringGrid* grid) : TWinControl(nullptr), grid_(grid) { SetVisible(false); }

    const char* ClassName() const override { return "TInplaceEdit"; }

protected:
    void CreateParams(TCreateParams& params) override
    {
        TWinControl::CreateParams(params);
        params.WinClassName = L"EDIT";
        params.SystemClass = true;
        params.Style = WS_CHILD | WS_CLIPSIBLINGS | ES_AUTOHSCROLL;
    }
    void WndProc(TMessage& message) override
    {
        if (message.Msg == WM_GETDLGCODE) {
            // Asks a dialog's keyboard handling to leave all keys to the editor. Without this,
            // Tab, Enter and Escape would be used for the dialog and would not reach KeyDown.
            message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
            return;
        }
        TWinControl::WndProc(message);
        // For WM_KILLFOCUS, WParam is the window that receives the focus, or null. The grid needs
        // it to tell a move within itself from a real exit.
        if (message.Msg == WM_KILLFOCUS)
            grid_->EditorLostFocus(reinterpret_cast<HWND>(message.WParam));
    }
    void KeyDown(WORD& key, TShiftState shift) override
    {
        TWinControl::KeyDown(key, shift);
        // The base class runs first and may clear the key, in which case the grid is not asked. A
        // key the grid handles is cleared here so that it goes no further.
        if (key && grid_->EditorKeyDown(key, shift))
            key = 0;
    }
    void KeyPress(char& key) override
    {
        // Enter, Escape and Tab were the grid's (KeyDown): the edit control would only beep.
        if (key == '\r' || key == 27 || key == '\t')
            key = 0;
        else
            TWinControl::KeyPress(key);
    }
    void ReflectedMessage(TMessage& message) override
    {
        // EN_CHANGE reaches the parent as WM_COMMAND and comes back here as CN_COMMAND. It also
        // arrives when the text is set by code, which is why the grid checks loadingEditor_ in
        // EditorChanged.
        if (message.Msg == CN_COMMAND && HIWORD(message.WParam) == EN_CHANGE) {
            grid_->EditorChanged();
            message.Result = 0;
            return;
        }
        TWinControl::ReflectedMessage(message);
    }

private:
    TStringGrid* grid_;
};

// One column of a string grid as a list of lines: as many lines as the grid has rows.
class TStringGridColumn : public TStrings {
public:
    // Holds no text of its own: reads and writes go to the grid's cells, so the list follows later
    // changes of the row count and the cells.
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
    // Empties the texts but keeps the lines, since their number is the grid's row count.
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

// Writes to the grid first. If SetCell throws because the cell is out of range, the string held
// here keeps its old value.
TStringGridCell& TStringGridCell::operator=(const AnsiString& value)
{
    grid_->SetCell(col_, row_, value);
    AnsiString::operator=(value);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// TStringGrid: the data

TStringGrid::TStringGrid(TComponent* owner) : TCustomControl(owner)
{
    SetColor(clWindow);
    // The size vectors must match the counts from the start, because GetColWidth and GetRowHeight
    // check an index against the count and then read the vector without a further check.
    colWidths_.assign(size_t(colCount_), defaultColWidth_);
    rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
    ResizeCells();
}

TStringGrid::~TStringGrid()
{
    // The editor's window goes before the grid's, while the grid can still take its messages.
    editor_.reset();
}

// Keeps the texts and widths of the columns that remain and drops those of the columns cut off.
// New columns get the default width and empty cells. Setting the present count does nothing, so
// SizeChanged is not called then.
void TStringGrid::SetColCount(const int& count)
{
    if (count < 0)
        throw EInvalidGridOperation(gridIndexError);
    if (count == colCount_)
        return;
    const int old = colCount_;
    colCount_ = count;
    // Keeps at least one scrollable column while there are any columns. With 2 fixed columns, a
    // count of 2 leaves 1 fixed, and a count of 0 leaves none.
    if (fixedCols_ >= count)
        fixedCols_ = std::max(0, count - 1);
    colWidths_.resize(size_t(count), defaultColWidth_);
    ResizeCells();
    // Comes after the vectors have been resized, since the layout reads them. It also pulls
    // topLeft_ back when the columns it pointed at are gone.
    LayoutChanged();
    // Passes the counts from before the change; the new ones can be read from the grid itself.
    SizeChanged(old, rowCount_);
}

// The row counterpart of SetColCount, with the same order of steps: the count, the fixed rows, the
// heights, the cells, and the layout before SizeChanged.
void TStringGrid::SetRowCount(const int& count)
{
    if (count < 0)
        throw EInvalidGridOperation(gridIndexError);
    if (count == rowCount_)
        return;
    const int old = rowCount_;
    rowCount_ = count;
    if (fixedRows_ >= count)
        fixedRows_ = std::max(0, count - 1);
    rowHeights_.resize(size_t(count), defaultRowHeight_);
    ResizeCells();
    LayoutChanged();
    SizeChanged(colCount_, old);
}

void TStringGrid::SetFixedCols(const int& count)
{
    // Zero is accepted even for a grid without columns; any other count must leave at least one
    // scrollable column.
    if (count < 0 || (count > 0 && count >= colCount_))
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    fixedCols_ = count;
    Initialize();
}

void TStringGrid::SetFixedRows(const int& count)
{
    if (count < 0 || (count > 0 && count >= rowCount_))
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    fixedRows_ = count;
    Initialize();
}

// Puts the view and the selection back on the first scrollable cell. An open editor is hidden
// first, while current_ still names the cell it covers.
void TStringGrid::Initialize()
{
    HideEditor();
    topLeft_ = CellPoint{fixedCols_, fixedRows_};
    current_ = topLeft_;
    anchor_ = current_;
    // The fixed counts were just used as a position; clamping again matters when an axis has no
    // scrollable cells.
    ResizeCells();
    Invalidate();
    UpdateScrollBars();
}

// Gives cells_ one vector for each column with one entry for each row, which is the shape the cell
// accessors index without further checks. Cells that stay inside the new size keep their contents.
// SetSelection also calls this just to clamp the selection.
void TStringGrid::ResizeCells()
{
    cells_.resize(size_t(colCount_));
    for (auto& column : cells_)
        column.resize(size_t(rowCount_));
    // The selection stays inside the grid (at its first cell when the grid is empty).
    anchor_.x = Clamp(anchor_.x, 0, colCount_ - 1);
    current_.x = Clamp(current_.x, 0, colCount_ - 1);
    anchor_.y = Clamp(anchor_.y, 0, rowCount_ - 1);
    current_.y = Clamp(current_.y, 0, rowCount_ - 1);
}

void TStringGrid::CheckCell(int col, int row) const
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        throw EInvalidGridOperation(gridIndexError);
}

// Reading outside the grid gives an empty string, while writing there throws from CheckCell.
AnsiString TStringGrid::GetCell(int col, int row) const
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        return AnsiString();
    return cells_[size_t(col)][size_t(row)].text;
}

void TStringGrid::SetCell(int col, int row, const AnsiString& text)
{
    CheckCell(col, row);
    cells_[size_t(col)][size_t(row)].text = text;
    InvalidateCell(col, row);
}

TObject* TStringGrid::GetCellObject(int col, int row) const
{
    if (col < 0 || col >= colCount_ || row < 0 || row >= rowCount_)
        return nullptr;
    return cells_[size_t(col)][size_t(row)].object;
}

// Stores the bare pointer and requests no repaint, since the default drawing uses the cell's text
// alone.
void TStringGrid::SetCellObject(int col, int row, TObject* object)
{
    CheckCell(col, row);
    cells_[size_t(col)][size_t(row)].object = object;
}

// Creates the column's list on first use and keeps it for later calls. The grid owns it, so
// callers must not delete it. Growing cols_ moves the unique_ptrs and not the lists, so pointers
// handed out earlier stay valid.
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

// Orders the two corners, as current_ may lie on any side of anchor_. Anchor (3,5) and current
// (1,2) give Left 1, Top 2, Right 3, Bottom 5. With goRowSelect the block spans all scrollable
// columns, whatever the corners' columns are.
TGridRect TStringGrid::GetSelection() const
{
    TGridRect r;
    r.Left = std::min(anchor_.x, current_.x);
    r.Right = std::max(anchor_.x, current_.x);
    r.Top = std::min(anchor_.y, current_.y);
    r.Bottom = std::max(anchor_.y, current_.y);
    if (options_.Contains(goRowSelect) && colCount_ > fixedCols_) {
        r.Left = fixedCols_;
        r.Right = colCount_ - 1;
    }
    return r;
}

// Takes the top left as the anchor and the bottom right as the current cell. It neither asks
// SelectCell nor scrolls the view, and positions outside the grid are clamped.
void TStringGrid::SetSelection(const TGridRect& selection)
{
    // The old block must be marked for repainting before the corners change, and the new one
    // after; one call alone would leave the other block drawn wrongly.
    InvalidateSelection();
    anchor_ = CellPoint{selection.Left, selection.Top};
    current_ = CellPoint{selection.Right, selection.Bottom};
    ResizeCells();
    InvalidateSelection();
    PlaceEditor();
}

void TStringGrid::SetCol(const int& col)
{
    // MoveCurrent does not check its range, so this must. On a grid without rows it throws for any
    // column, because row 0 does not exist.
    CheckCell(col, current_.y);
    MoveCurrent(col, current_.y, true, true);
}

void TStringGrid::SetRow(const int& row)
{
    CheckCell(current_.x, row);
    MoveCurrent(current_.x, row, true, true);
}

void TStringGrid::SetLeftCol(const int& col)
{
    MoveTopLeft(col, topLeft_.y);
}

void TStringGrid::SetTopRow(const int& row)
{
    MoveTopLeft(topLeft_.x, row);
}

int TStringGrid::GetVisibleColCount()
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // LastFullVisibleCell starts at one before the first scrollable cell, so the result is 0 when
    // no scrollable cell fits whole. Fixed columns are not counted.
    return std::max(0, info.Horz.LastFullVisibleCell - topLeft_.x + 1);
}

int TStringGrid::GetVisibleRowCount()
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    return std::max(0, info.Vert.LastFullVisibleCell - topLeft_.y + 1);
}

// Applies the width to all present columns, overwriting widths set one by one with SetColWidth,
// and is used for columns added later. A negative width becomes 0.
void TStringGrid::SetDefaultColWidth(const int& width)
{
    defaultColWidth_ = std::max(width, 0);
    colWidths_.assign(size_t(colCount_), defaultColWidth_);
    LayoutChanged();
}

void TStringGrid::SetDefaultRowHeight(const int& height)
{
    defaultRowHeight_ = std::max(height, 0);
    rowHeights_.assign(size_t(rowCount_), defaultRowHeight_);
    LayoutChanged();
}

int TStringGrid::GetColWidth(int col) const
{
    return col >= 0 && col < colCount_ ? colWidths_[size_t(col)] : 0;
}

void TStringGrid::SetColWidth(int col, int width)
{
    SetExtent(colWidths_, col, width);
}

// Shared by SetColWidth and SetRowHeight. Negative sizes become 0, which hides the cell, and an
// unchanged size costs no repaint.
void TStringGrid::SetExtent(std::vector<int>& extents, int index, int value)
{
    if (index < 0 || size_t(index) >= extents.size())
        throw EInvalidGridOperation(gridIndexError);
    value = std::max(value, 0);
    if (extents[size_t(index)] == value)
        return;
    extents[size_t(index)] = value;
    LayoutChanged();
}

int TStringGrid::GetRowHeight(int row) const
{
    return row >= 0 && row < rowCount_ ? rowHeights_[size_t(row)] : 0;
}

void TStringGrid::SetRowHeight(int row, int height)
{
    SetExtent(rowHeights_, row, height);
}

void TStringGrid::SetGridLineWidth(const int& width)
{
    gridLineWidth_ = std::max(width, 0);
    LayoutChanged();
}

void TStringGrid::LayoutChanged()
{
    // Moving to the same position still has an effect: MoveTopLeft clamps again, and the last
    // allowed position may have changed with the sizes. It returns early when nothing moves, so
    // the repaint, scroll bars and editor are updated here as well.
    MoveTopLeft(topLeft_.x, topLeft_.y);
    Invalidate();
    UpdateScrollBars();
    PlaceEditor();
}

void TStringGrid::SetOptions(const TGridOptions& options)
{
    if (options == options_)
        return;
    options_ = options;
    // Hiding the editor keeps what was typed, since EditorChanged has already put it into the
    // cell.
    if (!options_.Contains(goEditing))
        HideEditor();
    Invalidate();
    UpdateScrollBars();
    PlaceEditor();
}

void TStringGrid::SetDefaultDrawing(const bool& value)
{
    defaultDrawing_ = value;
    Invalidate();
}

void TStringGrid::SetFixedColor(const TColor& color)
{
    fixedColor_ = color;
    Invalidate();
}

void TStringGrid::SetCtl3D(const bool& value)
{
    ctl3D_ = value;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TStringGrid: the layout

void TStringGrid::FillAxis(TGridAxisDrawInfo& axis, bool horizontal)
{
    // One line width serves the whole axis, so a gap is kept if either the fixed or the scrollable
    // part wants lines. PaintLines fills the gap in the area's own colour where its option is off.
    const bool lines = horizontal ? options_.Contains(goFixedVertLine) || options_.Contains(goVertLine)
                                  : options_.Contains(goFixedHorzLine) || options_.Contains(goHorzLine);
    axis.EffectiveLineWidth = lines ? gridLineWidth_ : 0;
    axis.FixedCellCount = horizontal ? fixedCols_ : fixedRows_;
    axis.FirstGridCell = horizontal ? topLeft_.x : topLeft_.y;
    axis.GridCellCount = horizontal ? colCount_ : rowCount_;
    // The function captures the grid, so a draw info must not outlive it. It reads the sizes when
    // called, not when the info was filled.
    if (horizontal)
        axis.GetExtent = [this](int col) { return GetColWidth(col); };
    else
        axis.GetExtent = [this](int row) { return GetRowHeight(row); };
    int64_t fixed = 0;
    for (int i = 0; i < axis.FixedCellCount; ++i)
        fixed += int64_t(axis.GetExtent(i)) + axis.EffectiveLineWidth;
    // Includes the line after the last fixed cell: fixed cells of 20 and 30 with a line of 1 give
    // 21 + 31 = 52, which is where the first scrollable cell starts.
    axis.FixedBoundary = ClampPixels(fixed);
}

// Finds how far the scrollable cells reach. With FixedBoundary 21, an extent of 100, cells of 20
// and a line of 1, the cells end at 42, 63, 84 and 105. As 105 is over 101, the third is the last
// whole one, FullVisBoundary is 84 and GridBoundary is cut to 100.
void TStringGrid::CalcAxis(TGridAxisDrawInfo& axis, int extent) const
{
    axis.GridExtent = extent;
    int64_t boundary = axis.FixedBoundary;
    axis.GridBoundary = axis.FixedBoundary;
    axis.FullVisBoundary = axis.FixedBoundary;
    // One before the first cell means that none is shown whole, and callers count on this to get
    // zero cells.
    axis.LastFullVisibleCell = axis.FirstGridCell - 1;
    for (int i = axis.FirstGridCell; i < axis.GridCellCount; ++i) {
        boundary += int64_t(axis.GetExtent(i)) + axis.EffectiveLineWidth;
        // A cell counts as shown whole while only its line hangs over the edge.
        if (boundary > int64_t(extent) + axis.EffectiveLineWidth) {
            axis.GridBoundary = extent;
            return;
        }
        axis.GridBoundary = int(boundary);
        axis.LastFullVisibleCell = i;
        axis.FullVisBoundary = int(boundary);
    }
}

void TStringGrid::CalcDrawInfo(TGridDrawInfo& info)
{
    // FillAxis must run before CalcAxis, which builds on the fixed boundary, line width, cell
    // counts and GetExtent that it sets.
    FillAxis(info.Horz, true);
    FillAxis(info.Vert, false);
    const TRect client = GetClientRect();
    CalcAxis(info.Horz, client.Width());
    CalcAxis(info.Vert, client.Height());
}

// Gives an empty rectangle when either axis has no visible part, so callers test the width and
// height before using it.
TRect TStringGrid::GridRectToScreenRect(const TGridRect& rect, bool includeLine)
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    int left = 0, right = 0, top = 0, bottom = 0;
    if (!AxisSpan(info.Horz, rect.Left, rect.Right, includeLine, left, right) ||
        !AxisSpan(info.Vert, rect.Top, rect.Bottom, includeLine, top, bottom))
        return TRect();
    return TRect(left, top, right, bottom);
}

TRect TStringGrid::CellRect(int ACol, int ARow)
{
    return GridRectToScreenRect(TGridRect{ACol, ARow, ACol, ARow}, false);
}

// The axes are looked up separately, so one result can be -1 while the other is valid; callers
// must check both.
void TStringGrid::MouseToCell(int X, int Y, int& ACol, int& ARow)
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    ACol = AxisCellAt(info.Horz, X);
    ARow = AxisCellAt(info.Vert, Y);
}

// The furthest position the view may scroll to, found by walking back from the last cell while the
// cells still fit. A last cell larger than the room is itself the answer, and an axis without
// scrollable cells gives the fixed count.
int TStringGrid::MaxTopLeft(bool horizontal)
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const TGridAxisDrawInfo& axis = horizontal ? info.Horz : info.Vert;
    const int fixed = axis.FixedCellCount;
    int top = axis.GridCellCount - 1;
    if (top < fixed)
        return fixed;
    // One line width is added because the last cell's line may hang over the edge, as in CalcAxis.
    // With an extent of 100, a fixed boundary of 21 and a line of 1, the room is 80. Ten cells of
    // 20 use 21, 42, 63 and then 84, so three fit and the result is cell 7.
    const int64_t room = int64_t(axis.GridExtent) - axis.FixedBoundary + axis.EffectiveLineWidth;
    int64_t used = int64_t(axis.GetExtent(top)) + axis.EffectiveLineWidth;
    while (top > fixed) {
        const int64_t more = used + axis.GetExtent(top - 1) + axis.EffectiveLineWidth;
        if (more > room)
            break;
        used = more;
        --top;
    }
    return top;
}

void TStringGrid::MoveTopLeft(int col, int row)
{
    const CellPoint old = topLeft_;
    // Callers may pass any position, even INT_MAX or one before the fixed cells; the result lies
    // between the fixed count and the last page.
    col = std::max(fixedCols_, std::min(col, MaxTopLeft(true)));
    row = std::max(fixedRows_, std::min(row, MaxTopLeft(false)));
    if (col == old.x && row == old.y)
        return;
    // Must be set before the calls below, which compute the layout from it. TopLeftChanged comes
    // last, so its handler finds the view already updated.
    topLeft_ = CellPoint{col, row};
    Invalidate();
    UpdateScrollBars();
    PlaceEditor();
    TopLeftChanged();
}

// Scrolls by as little as brings the current cell wholly into view, or leaves the view alone when
// it already is.
void TStringGrid::ClampInView()
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // The first cell that shows `cell` whole at the end of the view.
    auto startShowing = [](const TGridAxisDrawInfo& axis, int cell) {
        // The same measure as in MaxTopLeft, but walking back from `cell`. With a room of 80 and
        // cells of 20 plus a line of 1, cell 8 gives first cell 6, so 6, 7 and 8 are shown. A cell
        // larger than the room becomes the first one.
        const int64_t room = int64_t(axis.GridExtent) - axis.FixedBoundary + axis.EffectiveLineWidth;
        int64_t used = int64_t(axis.GetExtent(cell)) + axis.EffectiveLineWidth;
        int first = cell;
        while (first > axis.FixedCellCount) {
            const int64_t more = used + axis.GetExtent(first - 1) + axis.EffectiveLineWidth;
            if (more > room)
                break;
            used = more;
            --first;
        }
        return first;
    };
    auto place = [&](const TGridAxisDrawInfo& axis, int cell, int top) {
        // Fixed cells are in view wherever the rest is scrolled to, so they ask for no move.
        if (cell < axis.FixedCellCount)
            return top;
        if (cell < top)
            return cell;
        if (cell > axis.LastFullVisibleCell)
            return startShowing(axis, cell);
        return top;
    };
    // With whole rows selected, the current column says nothing about what the user looks at, so
    // the horizontal position is left alone.
    const int col = options_.Contains(goRowSelect) ? topLeft_.x : place(info.Horz, current_.x, topLeft_.x);
    MoveTopLeft(col, place(info.Vert, current_.y, topLeft_.y));
}

// The common path for moving the current cell by key, mouse, wheel or property. The target must be
// inside the grid, as it is not checked here. With moveAnchor false and goRangeSelect set, the
// anchor stays and the selection stretches to the new cell.
void TStringGrid::MoveCurrent(int col, int row, bool moveAnchor, bool show)
{
    // SelectCell can refuse a real move, and then nothing changes. A call for the present cell
    // does not ask, but can still collapse the block to that cell.
    const bool moves = col != current_.x || row != current_.y;
    if (moves && !SelectCell(col, row))
        return;
    InvalidateSelection();
    current_ = CellPoint{col, row};
    if (moveAnchor || !options_.Contains(goRangeSelect))
        anchor_ = current_;
    InvalidateSelection();
    if (show)
        ClampInView();
    if (editorShown_) {
        // Loads the new cell's text into the open editor. This comes after current_ is set and the
        // view scrolled, since ShowEditor reads the one and places itself by the other.
        if (moves)
            ShowEditor(true);
    } else if (options_.Contains(goEditing) && options_.Contains(goAlwaysShowEditor) && HasFocusWithin()) {
        ShowEditor(true);
    }
}

void TStringGrid::InvalidateSelection()
{
    if (!HandleAllocated())
        return;
    TGridRect block = GetSelection();
    // The line after the block is included, so the repaint covers the whole span that the cells
    // occupy.
    const TRect r = GridRectToScreenRect(block, true);
    if (r.Width() > 0 && r.Height() > 0)
        InvalidateRect(Handle, &r, FALSE);
}

void TStringGrid::InvalidateCell(int ACol, int ARow)
{
    if (!HandleAllocated())
        return;
    const TRect r = GridRectToScreenRect(TGridRect{ACol, ARow, ACol, ARow}, true);
    if (r.Width() > 0 && r.Height() > 0)
        InvalidateRect(Handle, &r, FALSE);
}

void TStringGrid::InvalidateRow(int ARow)
{
    if (!HandleAllocated() || colCount_ == 0)
        return;
    const TRect r = GridRectToScreenRect(TGridRect{0, ARow, colCount_ - 1, ARow}, true);
    if (r.Width() > 0 && r.Height() > 0)
        InvalidateRect(Handle, &r, FALSE);
}

// ---------------------------------------------------------------------------------------------
// TStringGrid: scrolling

void TStringGrid::CreateParams(TCreateParams& params)
{
    TCustomControl::CreateParams(params);
    // The scroll bars come when SetScrollInfo gives them a range.
    params.Style |= WS_TABSTOP;
}

void TStringGrid::SetScrollBars(const TScrollStyle& value)
{
    if (value == scrollBars_)
        return;
    scrollBars_ = value;
    UpdateScrollBars();
}

void TStringGrid::UpdateScrollBars()
{
    // SetScrollInfo may show or hide a bar and so resize the client area while it is still
    // running. The flag turns an update that comes back in this way into a plain return, and
    // AtExit clears it even if something throws.
    if (!HandleAllocated() || updatingScrollBars_)
        return;
    updatingScrollBars_ = true;
    AtExit done([this] { updatingScrollBars_ = false; });
    // A bar that comes or goes changes the room of the other axis: twice settles it.
    for (int pass = 0; pass < 2; ++pass) {
        TGridDrawInfo info;
        CalcDrawInfo(info);
        auto set = [this](int bar, const TGridAxisDrawInfo& axis, int first) {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            const bool allowed = bar == SB_VERT ? scrollBars_ == ssVertical || scrollBars_ == ssBoth
                                                : scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
            // A bar is also needed when all the remaining cells fit but the view is scrolled, as
            // there are cells before it to go back to.
            const bool needed =
                allowed && axis.GridCellCount > axis.FixedCellCount &&
                (first > axis.FixedCellCount || axis.LastFullVisibleCell < axis.GridCellCount - 1);
            // When no bar is needed the zeroed range goes to SetScrollInfo, which hides the bar.
            if (needed) {
                si.nMin = axis.FixedCellCount;
                si.nMax = axis.GridCellCount - 1;
                // Windows lets the thumb go up to nMax - nPage + 1. With 1 fixed cell, 10 cells in
                // all and 3 shown whole, that is 9 - 3 + 1 = 7, the same limit MaxTopLeft gives
                // for cells of equal size.
                si.nPage = UINT(std::max(1, axis.LastFullVisibleCell - first + 1));
                si.nPos = first;
            }
            SetScrollInfo(Handle, bar, &si, TRUE);
        };
        set(SB_VERT, info.Vert, topLeft_.y);
        set(SB_HORZ, info.Horz, topLeft_.x);
    }
}

// Works out a wanted position and leaves the limits to MoveTopLeft. The codes for left and right
// have the same values as those for up and down, so one switch serves both bars. The current cell
// does not move.
void TStringGrid::ScrollMessage(TMessage& message, bool horizontal)
{
    int pos = horizontal ? topLeft_.x : topLeft_.y;
    const int page = std::max(1, horizontal ? GetVisibleColCount() : GetVisibleRowCount());
    switch (LOWORD(message.WParam)) {
    case SB_LINEUP:
        --pos;
        break;
    case SB_LINEDOWN:
        ++pos;
        break;
    case SB_PAGEUP:
        pos -= page;
        break;
    case SB_PAGEDOWN:
        pos += page;
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        pos = INT_MAX;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // Without goThumbTracking the view waits for SB_THUMBPOSITION, sent when the thumb is
        // released.
        if (LOWORD(message.WParam) == SB_THUMBTRACK && !options_.Contains(goThumbTracking))
            return;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        // The message carries just 16 bits of the position, so the full value is read from the
        // scroll bar; otherwise grids of more than 65535 rows would jump wrongly.
        si.fMask = SIF_TRACKPOS;
        if (!GetScrollInfo(Handle, horizontal ? SB_HORZ : SB_VERT, &si))
            return;
        pos = si.nTrackPos;
        break;
    }
    default:
        return;
    }
    if (horizontal)
        MoveTopLeft(pos, topLeft_.y);
    else
        MoveTopLeft(topLeft_.x, pos);
}

void TStringGrid::WndProc(TMessage& message)
{
    switch (message.Msg) {
    case WM_GETDLGCODE:
        // Tab is claimed only with goTabs, so that otherwise it moves the focus to the next
        // control of a dialog.
        message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | (options_.Contains(goTabs) ? DLGC_WANTTAB : 0);
        return;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // The grid's own scroll bars (a scroll control's message names its window).
        if (message.LParam == 0) {
            ScrollMessage(message, message.Msg == WM_HSCROLL);
            message.Result = 0;
            return;
        }
        break;
    default:
        break;
    }
    TCustomControl::WndProc(message);
}

void TStringGrid::Resize()
{
    // A larger window shows more cells, so the last allowed position may now be lower; clamping
    // again avoids blank room after the last cell.
    MoveTopLeft(topLeft_.x, topLeft_.y);
    UpdateScrollBars();
    PlaceEditor();
    TCustomControl::Resize();
}

void TStringGrid::TopLeftChanged()
{
    Fire(OnTopLeftChanged, this);
}

void TStringGrid::SizeChanged(int, int) {}

// Starts from true, so moves are allowed unless a handler clears the flag.
bool TStringGrid::SelectCell(int ACol, int ARow)
{
    bool canSelect = true;
    Fire(OnSelectCell, this, ACol, ARow, canSelect);
    return canSelect;
}

// ---------------------------------------------------------------------------------------------
// TStringGrid: mouse and keys

bool TStringGrid::HasFocusWithin() const
{
    HWND focus = GetFocus();
    HWND own = HandleAllocated() ? const_cast<TStringGrid*>(this)->GetHandle() : nullptr;
    return own && focus && (focus == own || IsChild(own, focus));
}

void TStringGrid::FocusMessage(TMessage& message)
{
    TCustomControl::FocusMessage(message);
    // The current cell is drawn differently with and without the focus, so gaining and losing it
    // both need a repaint.
    InvalidateSelection();
    if (message.Msg == WM_SETFOCUS && !editorShown_ && options_.Contains(goEditing) &&
        options_.Contains(goAlwaysShowEditor))
        ShowEditor(true);
}

void TStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft) {
        // Taking the focus is skipped when the editor already has it, since the grid counts as
        // focused then.
        if (HandleAllocated() && CanFocus() && !HasFocusWithin())
            SetFocus();
        int col = -1, row = -1;
        MouseToCell(x, y, col, row);
        if (col >= 0 && row >= 0 && !IsFixed(col, row)) {
            // The first click of a double click has made the cell current, so the second one finds
            // it here and opens the editor.
            if (shift.Contains(ssDouble) && options_.Contains(goEditing) && col == current_.x &&
                row == current_.y) {
                ShowEditor(true);
            } else {
                const bool extend = shift.Contains(ssShift) && options_.Contains(goRangeSelect);
                MoveCurrent(col, row, !extend, true);
                // Lets MouseMove extend or move the selection until the left button is released.
                selecting_ = true;
            }
        }
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TStringGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (selecting_ && shift.Contains(ssLeft)) {
        int col = -1, row = -1;
        MouseToCell(x, y, col, row);
        // Moving within the same cell is ignored, as are fixed cells and points outside the cells,
        // so a drag past the edge keeps the last cell reached.
        if (col >= 0 && row >= 0 && !IsFixed(col, row) && (col != current_.x || row != current_.y))
            MoveCurrent(col, row, !options_.Contains(goRangeSelect), true);
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TStringGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft)
        selecting_ = false;
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TStringGrid::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
    if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos))
        return true;
    // Fine wheels send parts of a notch, which are added up until a whole one is reached. Three
    // turns of 40 make 120 and move one row; a turn of -300 moves two rows down and leaves -60 for
    // next time.
    wheelRest_ += wheelDelta;
    int row = current_.y;
    for (; wheelRest_ >= WHEEL_DELTA; wheelRest_ -= WHEEL_DELTA)
        row = std::max(row - 1, fixedRows_);
    for (; wheelRest_ <= -WHEEL_DELTA; wheelRest_ += WHEEL_DELTA)
        row = std::min(row + 1, rowCount_ - 1);
    // The wheel moves the current row and the view follows it. On a grid without rows, row can
    // become -1, and the comparison with fixedRows_ stops that.
    if (row != current_.y && row >= fixedRows_ && current_.x >= 0 && current_.x < colCount_)
        MoveCurrent(current_.x, row, true, true);
    return true;
}

void TStringGrid::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // The base class may have cleared the key. The test for scrollable cells makes both ranges
    // used by Clamp below valid.
    if (!key || colCount_ <= fixedCols_ || rowCount_ <= fixedRows_)
        return;
    const bool ctrl = shift.Contains(ssCtrl);
    int col = current_.x;
    int row = current_.y;
    const int page = std::max(1, GetVisibleRowCount());
    bool extend = shift.Contains(ssShift) && options_.Contains(goRangeSelect);
    const bool rowSelect = options_.Contains(goRowSelect);
    switch (key) {
    case VK_UP:
        --row;
        break;
    case VK_DOWN:
        ++row;
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (rowSelect) {
            // Whole rows are selected: the columns scroll instead.
            MoveTopLeft(topLeft_.x + (key == VK_LEFT ? -1 : 1), topLeft_.y);
            return;
        }
        col += key == VK_LEFT ? -1 : 1;
        break;
    case VK_PRIOR:
        row -= page;
        break;
    case VK_NEXT:
        row += page;
        break;
    case VK_HOME:
        if (ctrl || rowSelect)
            row = fixedRows_;
        else
            col = fixedCols_;
        break;
    case VK_END:
        if (ctrl || rowSelect)
            row = rowCount_ - 1;
        else
            col = colCount_ - 1;
        break;
    case VK_TAB:
        if (!options_.Contains(goTabs) || ctrl)
            return;
        extend = false;
        if (shift.Contains(ssShift)) {
            // Steps back over the start of a row to the end of the one above, or forward to the
            // next row. With 4 columns, 1 of them fixed, and 3 rows, Tab goes from (3,1) to (1,2).
            // At (3,2) the column becomes 4 and is clamped back, so the cell stays.
            if (--col < fixedCols_ && row > fixedRows_) {
                col = colCount_ - 1;
                --row;
            }
        } else if (++col >= colCount_ && row < rowCount_ - 1) {
            col = fixedCols_;
            ++row;
        }
        break;
    case VK_F2:
        // Opens the editor with the caret at the end, to add to the text and not replace it.
        if (options_.Contains(goEditing))
            ShowEditor(false);
        return;
    default:
        return;
    }
    // The steps above may overshoot by up to a page, so the target is brought back among the
    // scrollable cells before the move, as MoveCurrent requires.
    col = Clamp(col, fixedCols_, colCount_ - 1);
    row = Clamp(row, fixedRows_, rowCount_ - 1);
    if (col != current_.x || row != current_.y)
        MoveCurrent(col, row, !extend, true);
}

void TStringGrid::KeyPress(char& key)
{
    TCustomControl::KeyPress(key);
    if (!key || !options_.Contains(goEditing) || editorShown_)
        return;
    if (key == '\r') {
        ShowEditor(true);
        key = 0;
        return;
    }
    // Read as unsigned, since with a signed char the codes above 127 would be negative and be
    // taken for control characters.
    if (static_cast<unsigned char>(key) < 32)
        return;
    // Typing starts the editor, the character replacing the cell's text.
    ShowEditor(true);
    if (editorShown_) {
        const std::u16string wide = platform::AnsiToWide(std::string(1, key));
        // ShowEditor has selected all the text, so this character replaces it. The edit window is
        // a wide one here, hence the conversion from the code page, and a character that is not
        // exactly one UTF-16 unit is not sent.
        if (wide.size() == 1)
            SendMessageW(editor_->Handle, WM_CHAR, WPARAM(wide[0]), 1);
    }
    key = 0;
}

// ---------------------------------------------------------------------------------------------
// TStringGrid: the editor

bool TStringGrid::GetEditorMode() const
{
    return editorShown_;
}

void TStringGrid::SetEditorMode(const bool& value)
{
    if (value)
        ShowEditor(true);
    else
        HideEditor();
}

// Opens the editor on the current cell, or loads it afresh if it is already open on another. It
// quietly does nothing without goEditing, without a window, or when the current cell is fixed or
// outside the grid, so callers must check editorShown_ if they depend on it.
void TStringGrid::ShowEditor(bool selectAll)
{
    if (!options_.Contains(goEditing) || !HandleAllocated() || current_.x < 0 || current_.y < 0 ||
        current_.x >= colCount_ || current_.y >= rowCount_ || IsFixed(current_.x, current_.y))
        return;
    if (!editor_) {
        editor_ = std::make_unique<TInplaceEdit>(this);
        editor_->Parent = this;
    }
    editor_->Font->Assign(GetFont());
    // Kept for Escape. It is the cell's own text, taken before OnGetEditText may supply a
    // different one for editing.
    editorOriginal_ = GetCell(current_.x, current_.y);
    AnsiString start = editorOriginal_;
    if (OnGetEditText)
        OnGetEditText(this, current_.x, current_.y, start);
    // Setting the text raises EN_CHANGE; the flag keeps EditorChanged from storing the starting
    // text in the cell as if it had been typed.
    loadingEditor_ = true;
    {
        AtExit loaded([this] { loadingEditor_ = false; });
        editor_->SetText(start);
    }
    // Must be set before PlaceEditor, which does nothing otherwise. The flag means that editing is
    // under way, not that the window is visible: it stays set while the cell is scrolled out of
    // view.
    editorShown_ = true;
    PlaceEditor();
    editor_->SetFocus();
    const LPARAM length = GetWindowTextLengthW(editor_->Handle);
    // Selects from 0 to the end, or from the end to the end, which just puts the caret there.
    SendMessageW(editor_->Handle, EM_SETSEL, selectAll ? 0 : WPARAM(length), length);
}

void TStringGrid::HideEditor()
{
    if (!editorShown_)
        return;
    // Cleared before the window is hidden, so that the loss of focus this causes does not raise
    // OnEditorExit.
    editorShown_ = false;
    // Read before hiding, which can itself move the focus. If the editor had it, it goes back to
    // the grid so that keys keep working.
    const bool hadFocus = editor_->HandleAllocated() && GetFocus() == editor_->Handle;
    editor_->Visible = false;
    if (hadFocus && HandleAllocated())
        ::SetFocus(Handle);
    InvalidateCell(current_.x, current_.y);
}

void TStringGrid::PlaceEditor()
{
    if (!editorShown_ || !editor_)
        return;
    const TRect r = CellRect(current_.x, current_.y);
    // The cell is scrolled out of view. The window is hidden but editing goes on, and a later call
    // shows it again when the cell returns.
    if (r.Width() <= 0 || r.Height() <= 0) {
        editor_->Visible = false;
        return;
    }
    editor_->SetBounds(r.left, r.top, r.Width(), r.Height());
    editor_->Visible = true;
}

void TStringGrid::EditorChanged()
{
    if (loadingEditor_ || !editorShown_)
        return;
    // Writes the cell directly and not through SetCell, which would also request a repaint of a
    // cell the editor covers. The cell is thus up to date after each change, and no separate step
    // stores the text on closing.
    if (current_.x >= 0 && current_.x < colCount_ && current_.y >= 0 && current_.y < rowCount_)
        cells_[size_t(current_.x)][size_t(current_.y)].text = editor_->GetText();
}

void TStringGrid::EditorLostFocus(HWND to)
{
    if (!editorShown_ || !OnEditorExit || !HandleAllocated())
        return;
    // Focus moving to the grid or one of its children is not an exit. A null window means the
    // focus went to none that Windows names here, and counts as one.
    if (to && (to == Handle || IsChild(Handle, to)))
        return;
    OnEditorExit(this);
}

// Takes the path of the Enter key, so OnSetEditText is raised just as when the user finishes
// editing. With goAlwaysShowEditor the editor stays open.
void TStringGrid::CommitEditor()
{
    if (!editorShown_)
        return;
    WORD key = VK_RETURN;
    EditorKeyDown(key, TShiftState());
}

// Returns true when the grid has dealt with the key, and the editor then drops it. Left, Right,
// Home and End are not listed, so they move the caret within the text.
bool TStringGrid::EditorKeyDown(WORD& key, TShiftState shift)
{
    const bool always = options_.Contains(goAlwaysShowEditor);
    switch (key) {
    case VK_ESCAPE:
        // The cell's text as it was before the editor came.
        if (current_.x >= 0 && current_.x < colCount_ && current_.y >= 0 && current_.y < rowCount_)
            cells_[size_t(current_.x)][size_t(current_.y)].text = editorOriginal_;
        if (always)
            ShowEditor(true);
        else
            HideEditor();
        return true;
    case VK_RETURN: {
        const int col = current_.x, row = current_.y;
        // Position and text are copied before the editor closes, so OnSetEditText gets the cell
        // that was edited even if the focus change or a handler moves the current one.
        const AnsiString taken = col >= 0 && col < colCount_ && row >= 0 && row < rowCount_
                                     ? cells_[size_t(col)][size_t(row)].text
                                     : AnsiString();
        if (!always)
            HideEditor();
        if (OnSetEditText)
            OnSetEditText(this, col, row, taken);
        return true;
    }
    case VK_TAB:
        if (!options_.Contains(goTabs))
            return false;
        [[fallthrough]];
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        // The grid's own handling moves the current cell, and MoveCurrent then loads the editor
        // with the new cell's text.
        KeyDown(key, shift);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// TStringGrid: painting

void TStringGrid::PaintLines(const TGridDrawInfo& info)
{
    HDC dc = Canvas->Handle;
    const TGridAxisDrawInfo& h = info.Horz;
    const TGridAxisDrawInfo& v = info.Vert;
    const SolidBrush fixedLine(clBlack), cellLine(clSilver), fixedOff(fixedColor_), cellOff(GetColor());
    // The gaps after the cells of one axis over an area, in the line's colour when the option is
    // set and in the area's otherwise.
    auto gaps = [&](const TGridAxisDrawInfo& axis, bool vertical, int first, int start, int stop,
                    int minorStart, int minorStop, const SolidBrush& brush) {
        const int w = axis.EffectiveLineWidth;
        if (w <= 0)
            return;
        // With a start of 21, cells of 20 and a line of 1, the strips are 41 to 42 and then 62 to
        // 63.
        int64_t pos = start;
        for (int cell = first; cell < axis.GridCellCount && pos < stop; ++cell) {
            pos += axis.GetExtent(cell);
            const int p = ClampPixels(pos);
            brush.Fill(dc, vertical ? TRect(p, minorStart, p + w, minorStop)
                                    : TRect(minorStart, p, minorStop, p + w));
            pos += w;
        }
    };
    struct Area {
        int left, top, right, bottom, firstCol, firstRow;
        bool fixed;
    };
    // The corner, the fixed rows, the fixed columns and the scrollable cells, each with the cell
    // its top left starts at. The fixed flag picks the options and colours.
    const Area areas[] = {
        {0, 0, h.FixedBoundary, v.FixedBoundary, 0, 0, true},
        {h.FixedBoundary, 0, h.GridBoundary, v.FixedBoundary, h.FirstGridCell, 0, true},
        {0, v.FixedBoundary, h.FixedBoundary, v.GridBoundary, 0, v.FirstGridCell, true},
        {h.FixedBoundary, v.FixedBoundary, h.GridBoundary, v.GridBoundary, h.FirstGridCell, v.FirstGridCell,
         false},
    };
    for (const Area& a : areas) {
        if (a.right <= a.left || a.bottom <= a.top)
            continue;
        const bool vertLine = options_.Contains(a.fixed ? goFixedVertLine : goVertLine);
        const bool horzLine = options_.Contains(a.fixed ? goFixedHorzLine : goHorzLine);
        const SolidBrush& on = a.fixed ? fixedLine : cellLine;
        const SolidBrush& off = a.fixed ? fixedOff : cellOff;
        gaps(h, true, a.firstCol, a.left, a.right, a.top, a.bottom, vertLine ? on : off);
        gaps(v, false, a.firstRow, a.top, a.bottom, a.left, a.right, horzLine ? on : off);
    }
}

void TStringGrid::Paint()
{
    TGridDrawInfo info;
    CalcDrawInfo(info);
    HDC dc = Canvas->Handle;
    const TGridAxisDrawInfo& h = info.Horz;
    const TGridAxisDrawInfo& v = info.Vert;
    // The lines are painted first; the cells then fill the room between them and do not touch the
    // gaps.
    PaintLines(info);
    const TGridRect selection = GetSelection();
    const bool focused = HasFocusWithin();
    const bool rowSelect = options_.Contains(goRowSelect);
    auto cells = [&](int firstCol, int firstRow, int startX, int startY, int stopX, int stopY) {
        int64_t y = startY;
        for (int row = firstRow; row < rowCount_ && y < stopY; ++row) {
            const int height = GetRowHeight(row);
            int64_t x = startX;
            for (int col = firstCol; col < colCount_ && x < stopX; ++col) {
                const int width = GetColWidth(col);
                const TRect r(ClampPixels(x), ClampPixels(y), ClampPixels(x + width),
                              ClampPixels(y + height));
                x += int64_t(width) + h.EffectiveLineWidth;
                // The position has already moved on, so skipping a hidden cell or one outside the
                // area to repaint does not shift those after it.
                if (width <= 0 || !RectVisible(dc, &r))
                    continue;
                const bool fixed = IsFixed(col, row);
                TGridDrawState state;
                if (fixed)
                    state << gdFixed;
                const bool current = focused && col == current_.x && row == current_.y;
                if (current)
                    state << gdFocused;
                if (!fixed && InsideBlock(selection, col, row))
                    state << gdSelected;
                if (current && editorShown_)
                    continue; // the editor covers it
                if (defaultDrawing_) {
                    // The focused cell keeps the normal colours within a selected block so that it
                    // stands out, unless goDrawFocusSelected or whole-row selection asks for the
                    // highlight. Without the focus, it is highlighted like the rest.
                    const bool highlight = state.Contains(gdSelected) &&
                                           (!current || options_.Contains(goDrawFocusSelected) || rowSelect);
                    // Font and brush are set again for each cell, because the previous cell or its
                    // OnDrawCell handler may have changed them. DrawCell takes its colours from
                    // them.
                    Canvas->Font->Assign(GetFont());
                    Canvas->Brush->Color = fixed ? fixedColor_ : highlight ? clHighlight : GetColor();
                    if (highlight)
                        Canvas->Font->Color = clHighlightText;
                    Canvas->FillRect(r);
                }
                DrawCell(col, row, r, state);
                if (defaultDrawing_ && fixed && ctl3D_) {
                    TRect edge = r;
                    DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
                }
                if (defaultDrawing_ && current && !rowSelect) {
                    TRect focus = r;
                    DrawFocusRect(dc, &focus);
                }
            }
            y += int64_t(height) + v.EffectiveLineWidth;
        }
    };
    cells(0, 0, 0, 0, h.FixedBoundary, v.FixedBoundary);
    cells(h.FirstGridCell, 0, h.FixedBoundary, 0, h.GridBoundary, v.FixedBoundary);
    cells(0, v.FirstGridCell, 0, v.FixedBoundary, h.FixedBoundary, v.GridBoundary);
    cells(h.FirstGridCell, v.FirstGridCell, h.FixedBoundary, v.FixedBoundary, h.GridBoundary, v.GridBoundary);
    if (defaultDrawing_ && rowSelect && focused) {
        // With whole rows selected, one focus frame goes round the entire block in place of one
        // round the current cell. It has to follow the cells, which would paint over it.
        TRect focus = GridRectToScreenRect(selection, false);
        if (focus.Width() > 0 && focus.Height() > 0)
            DrawFocusRect(dc, &focus);
    }
    // The room right of and below the cells.
    const SolidBrush outside(GetColor());
    // The right strip stops at the last row and the lower one takes the full width, so they do not
    // overlap. A strip with no room is skipped by Fill.
    outside.Fill(dc, TRect(h.GridBoundary, 0, h.GridExtent, v.GridBoundary));
    outside.Fill(dc, TRect(0, v.GridBoundary, h.GridExtent, v.GridExtent));
}

void TStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    if (defaultDrawing_) {
        HDC dc = Canvas->Handle;
        const std::wstring text = WideText(GetCell(ACol, ARow));
        HGDIOBJ oldFont = SelectObject(dc, Canvas->Font->Handle);
        SetTextColor(dc, ColorToRGB(Canvas->Font->Color));
        SetBkColor(dc, ColorToRGB(Canvas->Brush->Color));
        SetBkMode(dc, OPAQUE);
        // ETO_OPAQUE fills the whole cell with the background colour even when the text is empty,
        // and ETO_CLIPPED keeps long text out of the next cell.
        ExtTextOutW(dc, ARect.left + 2, ARect.top + 2, ETO_CLIPPED | ETO_OPAQUE, &ARect, text.c_str(),
                    UINT(text.size()), nullptr);
        // The device context gets its former font back, so the cell's font is not left selected in
        // it.
        SelectObject(dc, oldFont);
    }
    // Raised after the default drawing, so a handler paints over it. With defaultDrawing_ off, the
    // handler alone supplies the cell's contents.
    Fire(OnDrawCell, this, ACol, ARow, ARect, AState);
}
