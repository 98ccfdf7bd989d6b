// The library's string grid: the class library's grid with what the program's lists need. An
// insertion line and a hot-insert marker for reordering by dragging, a state image per row and a
// focus marker, notice of every change of the current cell, copy and paste of tab-separated text,
// files dropped from the shell, one column that fills the room the others leave, external scroll
// bars, a wheel that works only under the pointer, rows inserted, deleted and moved, and painting of
// its own: shaded odd rows, tinted selections, cell pictures and the area outside the cells.
#pragma once

#include "classlib/core/WideString.h"
#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Grids.h"
#include "classlib/win/ImgList.h"
#include "classlib/win/StdCtrls.h"
#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Varray.h"

#include <cstdint>
#include <functional>
#include <memory>

// What OnMiscChanged tells: the current row changed, the column, or both.
enum MISCTVSTRINGGRIDITEM : uint8_t { vsgRowChanged = 0, vsgColChanged = 1, vsgBothChanged = 2 };

class TVStringGrid;

using TMiscChangedEvent = std::function<void(TVStringGrid* Sender, MISCTVSTRINGGRIDITEM& item)>;
using TTuneCellAttribsEvent =
    std::function<void(TVStringGrid* Sender, int ACol, int ARow, TGridDrawState AState)>;
using TNotifyAcceptFileEvent = std::function<void(TVStringGrid* Sender, WideString& fname)>;
// fnames is the FOBJLIST<WideString> of the drop's full paths, in drop order.
using TNotifyAcceptFilesEvent = std::function<void(TVStringGrid* Sender, POINT pt, void* fnames)>;

// The text of a block of the grid's cells: each row's cells joined by TAB, every row ended by CR LF.
// The block is normalised and a negative left or top taken as 0; a negative right or bottom gives
// the empty text. With clear, every cell read (inside the grid) takes clearValue afterwards; with
// digitsOnly, only each cell's leading run of digits, '.', ',', '+' and '-' is taken.
AnsiString GetTransferTextFromGrid(TStringGrid* grid, const TGridRect& rect, bool clear,
                                   const AnsiString& clearValue, bool digitsOnly);

// The locale given to the grid's copied text (Russian): the system makes its other text formats in
// that locale's code page.
constexpr DWORD gridClipboardLocale = 0x0419;

class TVStringGrid : public TStringGrid {
public:
    explicit TVStringGrid(TComponent* owner);
    ~TVStringGrid() override;

    const char* ClassName() const override { return "TVStringGrid"; }
    // The published properties the component stream writes and reads (Vstringgridpublished_win.cpp).
    static const TPublishedTable& ClassPublished();
    const TPublishedTable& Published() const override { return ClassPublished(); }

    // External scroll bars that follow and drive TopRow and LeftCol. The grid puts its own OnChange
    // and OnEnter on a bar and gives the bar its own back when another (or none) is set.
    TScrollBar* GetExtScrollBarHorz() const { return scrollHorz_; }
    void SetExtScrollBarHorz(TScrollBar* const& bar);
    TScrollBar* GetExtScrollBarVert() const { return scrollVert_; }
    void SetExtScrollBarVert(TScrollBar* const& bar);
    TProperty<TVStringGrid, TScrollBar*, &TVStringGrid::GetExtScrollBarHorz,
              &TVStringGrid::SetExtScrollBarHorz>
        ExtScrollBarHorz{this};
    TProperty<TVStringGrid, TScrollBar*, &TVStringGrid::GetExtScrollBarVert,
              &TVStringGrid::SetExtScrollBarVert>
        ExtScrollBarVert{this};

    // An image kept for the host; the grid does not draw it. Forgotten when the image goes.
    TImage* GetWallPaper() const { return wallPaper_; }
    void SetWallPaper(TImage* const& image);
    TProperty<TVStringGrid, TImage*, &TVStringGrid::GetWallPaper, &TVStringGrid::SetWallPaper> WallPaper{
        this};

    // Keep column ClientCol (-1: column 0; any other value outside the grid: none) as wide as the
    // room the other columns leave (CheckResize).
    bool AutoResizeColumns = false;
    int ClientCol = -1;
    // Ctrl+Insert copies and Shift+Insert pastes.
    bool AllowClipboard = true;
    // The image drawn in the hot-insert cell; -1 draws none.
    int HotInsertImageIndex = -1;
    // Set by the host while its own drag of the mouse runs: mouse moves skip the grid's tracking.
    // MouseUp clears it.
    uint8_t skipGridMouseMove = 0;
    // The host's record of the row under the pointer; the grid neither reads nor changes it.
    int32_t hoverRow = -1;

    // The grid's own cell drawing draws no text.
    bool GetSkipShowText() const { return skipShowText_; }
    void SetSkipShowText(const bool& value) { SetAndRepaint(skipShowText_, value); }
    TProperty<TVStringGrid, bool, &TVStringGrid::GetSkipShowText, &TVStringGrid::SetSkipShowText>
        SkipShowText{this};
    // Images of the row states, the focus marker (image 0) and the hot-insert marker. Setting a list
    // makes the row state array, clearing it frees the array.
    TImageList* GetStateImages() const { return stateImages_; }
    void SetStateImages(TImageList* const& list);
    TProperty<TVStringGrid, TImageList*, &TVStringGrid::GetStateImages, &TVStringGrid::SetStateImages>
        StateImages{this};
    // The column whose cells show their row's state image; -1 for none.
    int GetStateCol() const { return stateCol_; }
    void SetStateCol(const int& value) { SetAndRepaint(stateCol_, value); }
    TProperty<TVStringGrid, int, &TVStringGrid::GetStateCol, &TVStringGrid::SetStateCol> StateCol{this};
    // The column whose cell in the current row shows the focus marker; -1 for none.
    int GetFocusDrawingCol() const { return focusDrawingCol_; }
    void SetFocusDrawingCol(const int& value) { SetAndRepaint(focusDrawingCol_, value); }
    TProperty<TVStringGrid, int, &TVStringGrid::GetFocusDrawingCol, &TVStringGrid::SetFocusDrawingCol>
        FocusDrawingCol{this};
    // The hot-insert cell; a column of -1 switches the marker off. Changing either repaints the old
    // and the new cell.
    int GetHotInsertCellX() const { return hotX_; }
    void SetHotInsertCellX(const int& value) { MoveHotInsertCell(value, hotY_); }
    int GetHotInsertCellY() const { return hotY_; }
    void SetHotInsertCellY(const int& value) { MoveHotInsertCell(hotX_, value); }
    TProperty<TVStringGrid, int, &TVStringGrid::GetHotInsertCellX, &TVStringGrid::SetHotInsertCellX>
        mouseHotInsertDrawCellX{this};
    TProperty<TVStringGrid, int, &TVStringGrid::GetHotInsertCellY, &TVStringGrid::SetHotInsertCellY>
        mouseHotInsertDrawCellY{this};
    // The insertion point of a drag: k >= 0 the line between rows k-1 and k; -4 the items' left
    // margin; any other negative value none (-2 to start with). Changing it repaints the rows around
    // the old and the new point.
    int GetInsertionLinePos() const { return insertionPos_; }
    void SetInsertionLinePos(const int& value);
    TProperty<TVStringGrid, int, &TVStringGrid::GetInsertionLinePos, &TVStringGrid::SetInsertionLinePos>
        InsertionLinePos{this};
    // Pictures drawn as the background of normal and of highlighted cells.
    TImage* GetCellBkImage() const { return cellBkImage_; }
    void SetCellBkImage(TImage* const& image) { SetImage(cellBkImage_, image); }
    TImage* GetCellBkImageSel() const { return cellBkImageSel_; }
    void SetCellBkImageSel(TImage* const& image) { SetImage(cellBkImageSel_, image); }
    TProperty<TVStringGrid, TImage*, &TVStringGrid::GetCellBkImage, &TVStringGrid::SetCellBkImage>
        CellBkImage{this};
    TProperty<TVStringGrid, TImage*, &TVStringGrid::GetCellBkImageSel, &TVStringGrid::SetCellBkImageSel>
        CellBkImageSel{this};
    // Brightness shift of the odd rows, red shift of highlighted cells (each -255..255).
    int GetDarkenCoef() const { return darkenCoef_; }
    void SetDarkenCoef(const int& value) { SetAndRepaint(darkenCoef_, value); }
    int GetSelectionColorCoef() const { return selectionColorCoef_; }
    void SetSelectionColorCoef(const int& value) { SetAndRepaint(selectionColorCoef_, value); }
    TProperty<TVStringGrid, int, &TVStringGrid::GetDarkenCoef, &TVStringGrid::SetDarkenCoef> DarkenCoef{this};
    TProperty<TVStringGrid, int, &TVStringGrid::GetSelectionColorCoef, &TVStringGrid::SetSelectionColorCoef>
        SelectionColorCoef{this};
    // Each cell is drawn through a bitmap of DefaultColWidth x DefaultRowHeight pixels, made by the
    // first paint that needs it and freed when this is switched off.
    bool GetCacheCellDraw() const { return cacheCellDraw_; }
    void SetCacheCellDraw(const bool& value);
    TProperty<TVStringGrid, bool, &TVStringGrid::GetCacheCellDraw, &TVStringGrid::SetCacheCellDraw>
        CacheCellDraw{this};
    // Cell text without a background box.
    bool GetTransparentText() const { return transparentText_; }
    void SetTransparentText(const bool& value) { SetAndRepaint(transparentText_, value); }
    TProperty<TVStringGrid, bool, &TVStringGrid::GetTransparentText, &TVStringGrid::SetTransparentText>
        TransparentText{this};
    // The area right of and below the cells (white to start with) and the lines between the
    // scrollable cells (silver).
    TColor GetOutCellColor() const { return outCellColor_; }
    void SetOutCellColor(const TColor& value) { SetAndRepaint(outCellColor_, value); }
    TColor GetLineColor() const { return lineColor_; }
    void SetLineColor(const TColor& value) { SetAndRepaint(lineColor_, value); }
    TProperty<TVStringGrid, TColor, &TVStringGrid::GetOutCellColor, &TVStringGrid::SetOutCellColor>
        OutCellColor{this};
    TProperty<TVStringGrid, TColor, &TVStringGrid::GetLineColor, &TVStringGrid::SetLineColor> LineColor{this};

    // After a mouse, key or wheel action changed the current row (item 0), column (1) or both (2,
    // after 0 and 1).
    TMiscChangedEvent OnMiscChanged;
    // Before each cell is drawn.
    TTuneCellAttribsEvent OnTuneCellAttribs;
    // After each cell is drawn.
    TDrawCellEvent OnAfterDrawCell;
    // On CM_MOUSELEAVE: the shift state of its key flags and its client point.
    TMouseMoveEvent OnMouseLeave;
    // Files dropped from the shell: first the whole drop, then each name.
    TNotifyAcceptFileEvent OnNotifyAcceptFile;
    TNotifyAcceptFilesEvent OnNotifyAcceptFiles;

    // Inserts count empty rows before row at (0x7FFFFFFF: after the last); text is not used.
    void AddRows(int at, int count, const AnsiString& text);
    // Columns are not inserted: nothing happens.
    void AddCols(int at, int count, const AnsiString& text);
    // Removes the rows of the selection.
    void DelSelectionRows();
    // Swaps the row's cells with those of the next (down) or the previous row; false, with nothing
    // changed, when that row is fixed or does not exist. State bytes and the selection stay.
    bool MoveRow(int row, bool down);

    // A row's state byte (an index into StateImages; 0 for none); 0 without a state array.
    char GetRowState(int row);
    // Stores the byte and repaints the row; nothing without a state array.
    void SetRowState(int row, char state);
    // RowCount zero bytes.
    void CreateStateArray();

    // Moves the insertion point for a pointer at the client point: the left margin below 20
    // pixels, else the edge of the row under it that is nearer.
    void SetInsertionLine(int X, int Y);
    // What the row draws for the insertion point: 0 nothing, 1 a line at its top, 2 at its bottom,
    // 3 the mark of a drop onto the item.
    int CheckNeedInsertionLine(int row) const;
    // While the host drags something over the grid: the hot-insert cell's row follows the pointer.
    // Accept is left as it is.
    void DragOver(TObject* Source, int X, int Y, bool& Accept);
    void DoInvalidateCell(int ACol, int ARow) { InvalidateCell(ACol, ARow); }
    // Files dropped from the shell are taken (accept) or not.
    void SignalizeCanFileDragAccept(bool accept);
    // With before, notes the current cell; without, fires OnMiscChanged for what changed since.
    void ProcessMiscChange(bool before);
    // AutoResizeColumns, then the external scroll bars.
    void CheckResize();
    // The grid is the active control of its parent form (the topmost form above it): while the focus
    // is inside that form, the grid's own window has it; while it is elsewhere, the grid had it when
    // it left the form. Without a parent form: the focus is on the grid or a window inside it.
    bool IsActiveControlE();
    // The selection to the clipboard as text; the clipboard's text pasted at the selection.
    void hDataCopyClick(TObject* Sender);
    void hDataPasteClick(TObject* Sender);

protected:
    // The lines of the four areas (one PolyPolyline per axis and area), the cells of the four areas,
    // the focus rectangle of row selection and the area outside the cells in OutCellColor.
    void Paint() override;
    // OnTuneCellAttribs, OnDrawCell, the text, the state image, the focus and hot-insert markers and
    // OnAfterDrawCell; without DefaultDrawing only the events.
    void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override;
    void WndProc(TMessage& message) override;
    void ComponentMessage(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    bool SelectCell(int ACol, int ARow) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void Resize() override;
    void SizeChanged(int oldColCount, int oldRowCount) override;
    void TopLeftChanged() override;

private:
    TScrollBar* scrollHorz_ = nullptr;
    TScrollBar* scrollVert_ = nullptr;
    // The bars' own handlers, given back when the grid lets go of them.
    TNotifyEvent horzChange_, horzEnter_, vertChange_, vertEnter_;
    TImage* wallPaper_ = nullptr;
    bool skipShowText_ = false;
    TImageList* stateImages_ = nullptr;
    int stateCol_ = -1;
    int focusDrawingCol_ = -1;
    int hotX_ = -1;
    int hotY_ = -1;
    int insertionPos_ = -2;
    TImage* cellBkImage_ = nullptr;
    TImage* cellBkImageSel_ = nullptr;
    int darkenCoef_ = 0;
    int selectionColorCoef_ = 0;
    bool cacheCellDraw_ = false;
    bool transparentText_ = false;
    TColor outCellColor_ = clWhite;
    TColor lineColor_ = clSilver;
    std::unique_ptr<vArray<char>> states_;
    int savedRow_ = 0;
    int savedCol_ = 0;

    template <class T>
    void SetAndRepaint(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Invalidate();
    }
    void SetImage(TImage*& field, TImage* image);
    void Watch(TComponent* oldOne, TComponent* newOne);
    void MoveHotInsertCell(int x, int y);
    void RepaintAround(int point);
    // The state array at RowCount elements; null without one.
    vArray<char>* States();
    void ReleaseScrollBar(TScrollBar*& bar, TNotifyEvent& change, TNotifyEvent& enter);
    void TakeScrollBar(TScrollBar*& field, TScrollBar* bar, TNotifyEvent& change, TNotifyEvent& enter,
                       bool vertical);
    void SetScrollRanges();
    void UpdateScrollPositions();
    void ScrollBarChanged(bool vertical);
    void FocusFromScrollBar();
    void CopyCell(int fromCol, int fromRow, int toCol, int toRow);

    // The painting state of one paint.
    std::unique_ptr<TBitmap> cellCache_; // the cell cache of CacheCellDraw, made by the first paint
    TCanvas* drawCanvas_ = nullptr;      // the cache's canvas or the grid's own
    TGridDrawInfo drawInfo_;
    TGridRect paintSelection_;
    UINT frameFlags1_ = 0;
    UINT frameFlags2_ = 0;
    bool paintFocused_ = false;

    // Lines of an area (bounds in pixels) from its first column and row; the options of its
    // vertical and horizontal lines and their on and off colours.
    void DrawLines(const TRect& area, int firstCol, int firstRow, bool vertOn, bool horzOn, TColor on,
                   TColor off);
    // The lines across one axis of the area: vertical ones (major 0) or horizontal ones (major 1).
    void DrawAxisLines(const TRect& area, int firstCell, int major, TColor color);
    void DrawCells(int firstCol, int firstRow, int startX, int startY, int stopX, int stopY, TColor color,
                   TGridDrawState include);
    // The brush (and for a highlighted cell the font) of the cell on the drawing canvas; true when
    // the cell is highlighted.
    bool SetCellBackground(int row, TGridDrawState state, TColor areaColor);
    void DrawStateImage(int index, int x, int y);
};

namespace Vstringgrid {
// Puts TVStringGrid on the palette page "Kelm" (design time only).
void Register();
} // namespace Vstringgrid
