// The class library's string grid: a window of its own that paints rows and columns of text cells,
// with fixed rows and columns at the top and left that stay in place while the rest scrolls, a
// current cell the keyboard and the mouse move, a selected block of cells and an in-place editor.
//
// The cells (their texts and objects), the counts and the selection are a data model that works
// without a window: the window is made only when one is asked for, as for every control.
#pragma once

#include "classlib/win/Controls.h"

#include <functional>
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

// What the grid shows and lets the user do.
enum TGridOption : uint8_t {
    goFixedVertLine,     // lines between the fixed columns
    goFixedHorzLine,     // lines between the fixed rows
    goVertLine,          // lines between the scrollable columns
    goHorzLine,          // lines between the scrollable rows
    goRangeSelect,       // Shift and a drag of the mouse select a block of cells
    goDrawFocusSelected, // the current cell is drawn as selected too
    goRowSelect,         // whole rows are selected
    goEditing,           // cells can be edited in place
    goAlwaysShowEditor,  // the editor shows without F2 or Enter
    goTabs,              // Tab and Shift+Tab move between cells
    goThumbTracking,     // the cells follow the scroll box while it is dragged
};
using TGridOptions = TSmallSet<TGridOption>;

// How a cell is drawn: selected, the current cell of a focused grid, fixed.
enum TGridDrawStateItem : uint8_t { gdSelected, gdFocused, gdFixed };
using TGridDrawState = TSmallSet<TGridDrawStateItem>;

using TDrawCellEvent =
    std::function<void(TObject* Sender, int ACol, int ARow, const TRect& Rect, TGridDrawState State)>;
// Clearing CanSelect keeps the current cell where it is.
using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, AnsiString& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, int ACol, int ARow, const AnsiString& Value)>;

// The layout of one axis of the grid as the last computation found it (pixels from the client
// area's edge; columns for the horizontal axis, rows for the vertical one).
struct TGridAxisDrawInfo {
    int EffectiveLineWidth = 0;  // GridLineWidth when the axis has lines, else 0
    int FixedBoundary = 0;       // where the fixed cells end, their last line included
    int GridBoundary = 0;        // where the cells shown end: the extent when the last is cut
    int GridExtent = 0;          // the client area's size
    int LastFullVisibleCell = 0; // the last cell shown whole (FirstGridCell - 1 when none is)
    int FullVisBoundary = 0;     // where that cell ends, its line included
    int FixedCellCount = 0;
    int FirstGridCell = 0;             // the first scrollable cell shown (LeftCol, TopRow)
    int GridCellCount = 0;             // ColCount, RowCount
    std::function<int(int)> GetExtent; // a column's width or a row's height
};

struct TGridDrawInfo {
    TGridAxisDrawInfo Horz;
    TGridAxisDrawInfo Vert;
};

class TStringGrid;
class TInplaceEdit;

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

// The scroll bars a control may show.
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class TStringGrid : public TCustomControl {
public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;

    const char* ClassName() const override { return "TStringGrid"; }

    // Five columns and five rows to start with. Cells cut off by a smaller count are gone; cells
    // added by a larger one are empty. A negative count raises EInvalidGridOperation. A count at or
    // below the fixed ones takes the fixed ones down to one less.
    int GetColCount() const { return colCount_; }
    void SetColCount(const int& count);
    int GetRowCount() const { return rowCount_; }
    void SetRowCount(const int& count);
    TProperty<TStringGrid, int, &TStringGrid::GetColCount, &TStringGrid::SetColCount> ColCount{this};
    TProperty<TStringGrid, int, &TStringGrid::GetRowCount, &TStringGrid::SetRowCount> RowCount{this};

    // The columns at the left and the rows at the top that do not scroll; none to start with (the
    // first cell is the current one, as in a grid that has only its data). Setting one puts the current cell
    // and the top left cell on the first scrollable cell; a count that leaves no scrollable cell (or a
    // negative one) raises EInvalidGridOperation.
    int GetFixedCols() const { return fixedCols_; }
    void SetFixedCols(const int& count);
    int GetFixedRows() const { return fixedRows_; }
    void SetFixedRows(const int& count);
    TProperty<TStringGrid, int, &TStringGrid::GetFixedCols, &TStringGrid::SetFixedCols> FixedCols{this};
    TProperty<TStringGrid, int, &TStringGrid::GetFixedRows, &TStringGrid::SetFixedRows> FixedRows{this};

    // Reading a cell outside the grid gives the empty text; writing one raises
    // EInvalidGridOperation.
    AnsiString GetCell(int col, int row) const;
    void SetCell(int col, int row, const AnsiString& text);
    // The object of a cell (not owned), null outside the grid; writing one outside raises
    // EInvalidGridOperation. Objects move with their cells' texts.
    TObject* GetCellObject(int col, int row) const;
    void SetCellObject(int col, int row, TObject* object);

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

    // Objects[col][row] reads and writes a cell's object.
    class TCellObject {
    public:
        TCellObject(TStringGrid* grid, int col, int row) : grid_(grid), col_(col), row_(row) {}
        operator TObject*() const { return grid_->GetCellObject(col_, row_); }
        TCellObject& operator=(TObject* object)
        {
            grid_->SetCellObject(col_, row_, object);
            return *this;
        }

    private:
        TStringGrid* grid_;
        int col_;
        int row_;
    };
    class TObjectsColumn {
    public:
        TObjectsColumn(TStringGrid* grid, int col) : grid_(grid), col_(col) {}
        TCellObject operator[](int row) const { return TCellObject(grid_, col_, row); }

    private:
        TStringGrid* grid_;
        int col_;
    };
    class TObjectsIndexer {
    public:
        explicit TObjectsIndexer(TStringGrid* grid) : grid_(grid) {}
        TObjectsIndexer(const TObjectsIndexer&) = delete;
        TObjectsColumn operator[](int col) const { return TObjectsColumn(grid_, col); }

    private:
        TStringGrid* grid_;
    };
    TObjectsIndexer Objects{this};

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

    // Read as a normalised block (Left <= Right, Top <= Bottom; with goRowSelect every scrollable
    // column); set by its two corners, the anchor (Left, Top) and the current cell (Right, Bottom).
    // Kept inside the grid when it shrinks.
    TGridRect GetSelection() const;
    void SetSelection(const TGridRect& selection);
    TProperty<TStringGrid, TGridRect, &TStringGrid::GetSelection, &TStringGrid::SetSelection> Selection{this};

    // The current cell. Setting one asks SelectCell, makes it the whole selection and scrolls it
    // into view; a cell outside the grid raises EInvalidGridOperation.
    int GetCol() const { return current_.x; }
    void SetCol(const int& col);
    int GetRow() const { return current_.y; }
    void SetRow(const int& row);
    TProperty<TStringGrid, int, &TStringGrid::GetCol, &TStringGrid::SetCol> Col{this};
    TProperty<TStringGrid, int, &TStringGrid::GetRow, &TStringGrid::SetRow> Row{this};

    // The first scrollable column and row shown; kept between the first scrollable one and the
    // one that shows the last whole.
    int GetLeftCol() const { return topLeft_.x; }
    void SetLeftCol(const int& col);
    int GetTopRow() const { return topLeft_.y; }
    void SetTopRow(const int& row);
    TProperty<TStringGrid, int, &TStringGrid::GetLeftCol, &TStringGrid::SetLeftCol> LeftCol{this};
    TProperty<TStringGrid, int, &TStringGrid::GetTopRow, &TStringGrid::SetTopRow> TopRow{this};
    // The scrollable columns and rows shown whole.
    int GetVisibleColCount();
    int GetVisibleRowCount();
    TProperty<TStringGrid, int, &TStringGrid::GetVisibleColCount> VisibleColCount{this};
    TProperty<TStringGrid, int, &TStringGrid::GetVisibleRowCount> VisibleRowCount{this};

    // Sizes in pixels: 64 by 24 to start with; setting a default gives every column (row) that size.
    int GetDefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(const int& width);
    int GetDefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(const int& height);
    TProperty<TStringGrid, int, &TStringGrid::GetDefaultColWidth, &TStringGrid::SetDefaultColWidth>
        DefaultColWidth{this};
    TProperty<TStringGrid, int, &TStringGrid::GetDefaultRowHeight, &TStringGrid::SetDefaultRowHeight>
        DefaultRowHeight{this};
    int GetColWidth(int col) const;
    void SetColWidth(int col, int width);
    int GetRowHeight(int row) const;
    void SetRowHeight(int row, int height);

    // ColWidths[col] and RowHeights[row]: read and written like numbers; outside the grid they
    // read 0 and writing them raises EInvalidGridOperation.
    class TExtentItem {
    public:
        TExtentItem(TStringGrid* grid, bool cols, int index) : grid_(grid), cols_(cols), index_(index) {}
        operator int() const { return cols_ ? grid_->GetColWidth(index_) : grid_->GetRowHeight(index_); }
        TExtentItem& operator=(int value)
        {
            if (cols_)
                grid_->SetColWidth(index_, value);
            else
                grid_->SetRowHeight(index_, value);
            return *this;
        }

    private:
        TStringGrid* grid_;
        bool cols_;
        int index_;
    };
    class TExtentsIndexer {
    public:
        TExtentsIndexer(TStringGrid* grid, bool cols) : grid_(grid), cols_(cols) {}
        TExtentsIndexer(const TExtentsIndexer&) = delete;
        TExtentItem operator[](int index) const { return TExtentItem(grid_, cols_, index); }

    private:
        TStringGrid* grid_;
        bool cols_;
    };
    TExtentsIndexer ColWidths{this, true};
    TExtentsIndexer RowHeights{this, false};

    // The width of the lines between cells; 1 to start with, 0 for none.
    // Which of the grid's own scroll bars may show when the cells do not fit; ssBoth to start with.
    TScrollStyle GetScrollBars() const { return scrollBars_; }
    void SetScrollBars(const TScrollStyle& value);
    TProperty<TStringGrid, TScrollStyle, &TStringGrid::GetScrollBars, &TStringGrid::SetScrollBars> ScrollBars{
        this};

    int GetGridLineWidth() const { return gridLineWidth_; }
    void SetGridLineWidth(const int& width);
    TProperty<TStringGrid, int, &TStringGrid::GetGridLineWidth, &TStringGrid::SetGridLineWidth> GridLineWidth{
        this};

    // goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine and goRangeSelect to start with.
    TGridOptions GetOptions() const { return options_; }
    void SetOptions(const TGridOptions& options);
    TProperty<TStringGrid, TGridOptions, &TStringGrid::GetOptions, &TStringGrid::SetOptions> Options{this};

    // The grid paints the cells' backgrounds and texts before OnDrawCell (on to start with); off,
    // OnDrawCell alone draws the cells.
    bool GetDefaultDrawing() const { return defaultDrawing_; }
    void SetDefaultDrawing(const bool& value);
    TProperty<TStringGrid, bool, &TStringGrid::GetDefaultDrawing, &TStringGrid::SetDefaultDrawing>
        DefaultDrawing{this};
    // The fixed cells' colour; clBtnFace to start with.
    TColor GetFixedColor() const { return fixedColor_; }
    void SetFixedColor(const TColor& color);
    TProperty<TStringGrid, TColor, &TStringGrid::GetFixedColor, &TStringGrid::SetFixedColor> FixedColor{this};
    // Fixed cells with raised edges; on to start with.
    bool GetCtl3D() const { return ctl3D_; }
    void SetCtl3D(const bool& value);
    TProperty<TStringGrid, bool, &TStringGrid::GetCtl3D, &TStringGrid::SetCtl3D> Ctl3D{this};

    // The in-place editor is shown over the current cell; only with goEditing. What is typed there
    // is written into the cell as it is typed; Escape brings the cell's text back and hides it.
    bool GetEditorMode() const;
    void SetEditorMode(const bool& value);
    TProperty<TStringGrid, bool, &TStringGrid::GetEditorMode, &TStringGrid::SetEditorMode> EditorMode{this};

    // The cell under the client point; -1 for a column or row with none.
    void MouseToCell(int X, int Y, int& ACol, int& ARow);
    // The part of the cell shown, in client coordinates without its grid line; empty when it is
    // not shown.
    TRect CellRect(int ACol, int ARow);

    // Fired as each cell is drawn, after the grid's own drawing when DefaultDrawing is on.
    TDrawCellEvent OnDrawCell;
    // The in-place editor's text when it shows (the cell's, which the handler may change), and the
    // text Enter takes from it once the editor is gone; Escape takes none.
    TGetEditEvent OnGetEditText;
    TSetEditEvent OnSetEditText;
    // The in-place editor lost the focus, while it showed, to a window outside the grid.
    TNotifyEvent OnEditorExit;
    // Ends the in-place editor as Enter does: OnSetEditText takes its text.
    void CommitEditor();
    // Asked before the current cell moves.
    TSelectCellEvent OnSelectCell;
    // After TopRow or LeftCol changed.
    TNotifyEvent OnTopLeftChanged;

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& message) override;
    void FocusMessage(TMessage& message) override;

    // Lines, cells, the focus rectangle and the area outside the cells.
    void Paint() override;
    // The grid's own drawing of a cell (its text, with DefaultDrawing), then OnDrawCell.
    virtual void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState);
    // Whether the current cell may move to the cell: OnSelectCell's answer.
    virtual bool SelectCell(int ACol, int ARow);
    // Fires OnTopLeftChanged.
    virtual void TopLeftChanged();
    // After ColCount or RowCount changed.
    virtual void SizeChanged(int oldColCount, int oldRowCount);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    // Arrows, Page Up and Down, Home and End (with Ctrl: the first and last row), Tab and Shift+Tab
    // with goTabs, F2 for the editor; with Shift and goRangeSelect the anchor stays.
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(char& key) override;
    // Without an OnMouseWheel that handles it, each notch moves the current row by one.
    bool DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) override;
    void Resize() override;

    // The layout of both axes for the client area as it is now.
    void CalcDrawInfo(TGridDrawInfo& info);
    // The pixel rectangle of the part of the block shown, with the grid line after it or without;
    // empty when none of it is shown.
    TRect GridRectToScreenRect(const TGridRect& rect, bool includeLine);
    void InvalidateCell(int ACol, int ARow);
    void InvalidateRow(int ARow);

private:
    friend class TInplaceEdit;
    struct CellPoint {
        int x;
        int y;
    };
    struct CellData {
        AnsiString text;
        TObject* object = nullptr;
    };

    int colCount_ = 5;
    int rowCount_ = 5;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    std::vector<std::vector<CellData>> cells_; // [col][row]
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    CellPoint anchor_{0, 0};
    CellPoint current_{0, 0};
    CellPoint topLeft_{0, 0};
    std::vector<std::unique_ptr<TStrings>> cols_;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    TScrollStyle scrollBars_ = ssBoth;
    TGridOptions options_{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
    bool defaultDrawing_ = true;
    TColor fixedColor_ = clBtnFace;
    bool ctl3D_ = true;
    bool selecting_ = false; // the left button went down on a cell and is held
    int wheelRest_ = 0;      // wheel movement below a notch, kept for the next message
    bool updatingScrollBars_ = false;
    std::unique_ptr<TInplaceEdit> editor_;
    AnsiString editorOriginal_; // the cell's text when the editor was shown
    bool editorShown_ = false;
    bool loadingEditor_ = false;

    void ResizeCells();
    void Initialize();
    // After a size of cells or lines changed: the top left cell, the scroll bars and the editor.
    void LayoutChanged();
    void SetExtent(std::vector<int>& extents, int index, int value);
    void CheckCell(int col, int row) const;
    void CalcAxis(TGridAxisDrawInfo& axis, int extent) const;
    void FillAxis(TGridAxisDrawInfo& axis, bool horizontal);
    // The first scrollable row (column) that still shows the last one whole.
    int MaxTopLeft(bool horizontal);
    void MoveTopLeft(int col, int row);
    // Moves the current cell (asking SelectCell first); the anchor too unless extending.
    void MoveCurrent(int col, int row, bool moveAnchor, bool show);
    void ClampInView();
    void InvalidateSelection();
    void UpdateScrollBars();
    void ScrollMessage(TMessage& message, bool horizontal);
    void PaintLines(const TGridDrawInfo& info);
    // The editor.
    void ShowEditor(bool selectAll);
    void HideEditor();
    void PlaceEditor();
    void EditorChanged();
    // A key the editor hands to the grid; true when the grid took it.
    bool EditorKeyDown(WORD& key, TShiftState shift);
    // The in-place editor's focus went to the window (null: to none of this thread's).
    void EditorLostFocus(HWND to);
    bool HasFocusWithin() const;
    bool IsFixed(int col, int row) const { return col < fixedCols_ || row < fixedRows_; }
};
