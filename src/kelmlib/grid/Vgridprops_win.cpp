// TVGrid's published properties: the active sheet's settings, the fonts and colours of its display
// driver, the pop-up menu and the scroll bars the grid serves, and the table the component stream
// writes and reads them by.
//
// Every sheet property works on the workbook's active sheet: without one a getter gives 0 (false)
// and a setter does nothing. Most setters repaint the grid only when the value changed; the size
// setters apply (and repaint) also when it did not, and the plain switches are written as they come,
// without a repaint.
#include "kelmlib/grid/Vgrid_win.h"

#include "kelmlib/grid/Vgridlines.h"

#include "classlib/win/Published.h"

#include <cstdint>

namespace {

// A grid without a workbook and a workbook without an active sheet give the same null, so callers
// need one test. The sheet is looked up on every call and not kept, so a property always works on
// the sheet that is active at that moment. The pointer is non-const even for a const grid, which
// SheetColor needs because the engine's colour getters are not const.
vCellEngine* SheetOf(const TVGrid& grid)
{
    return grid.book ? grid.book->activeSheet : nullptr;
}

// The workbook's write lock for a scope.
class BookWriteLock {
public:
    // The lock is taken as the object is made and given back as the scope is left, so an early
    // return or an exception cannot leave the workbook locked.
    explicit BookWriteLock(vBookEngine& book) : book_(book) { book_.BeginWrite(); }
    ~BookWriteLock() { book_.EndWrite(); }
    // A copy would call EndWrite a second time for a single BeginWrite.
    BookWriteLock(const BookWriteLock&) = delete;
    BookWriteLock& operator=(const BookWriteLock&) = delete;

private:
    // Held by reference, so the workbook has to outlive the lock.
    vBookEngine& book_;
};

// Reads one field of the sheet, chosen at compile time by a pointer to member, and returns a copy.
// The type of sheet->*Member is a const reference; it has to be stripped before V() can make the
// zero value (false for a switch, 0 for a count) that stands in when there is no sheet.
template <auto Member>
auto SheetValue(const TVGrid& grid)
{
    const vCellEngine* sheet = SheetOf(grid);
    using V = std::remove_cvref_t<decltype(sheet->*Member)>;
    return sheet ? sheet->*Member : V();
}

// A switch written as it comes, nothing else.
template <auto Member, class V>
void Store(TVGrid& grid, V value)
{
    // The grid is not told of the write, so a new value takes effect when other code next reads
    // the field.
    if (vCellEngine* sheet = SheetOf(grid))
        sheet->*Member = value;
}

// A setting written only when it changes; the grid then repaints.
template <auto Member, class V>
void StoreChanged(TVGrid& grid, V value)
{
    vCellEngine* sheet = SheetOf(grid);
    // The null test has to stay first, since the comparison reads through the pointer. Writing the
    // value the field already has ends here and costs no repaint.
    if (!sheet || sheet->*Member == value)
        return;
    sheet->*Member = value;
    grid.Invalidate();
}

// A size as the 16-bit size arrays keep it (0 to 32,767), never wrapped.
int16_t CellSize(int value)
{
    // Limits first and casts afterwards: 40,000 becomes 32,767 and -5 becomes 0, while a bare cast
    // would turn 40,000 into -25,536.
    return int16_t(value < 0 ? 0 : value > INT16_MAX ? INT16_MAX : value);
}

// A default size has no field of its own. It is the clearing value of the row height or column
// width array, and an array that has none reads as 0.
int ClearingSize(const ObjArray<int16_t>& sizes)
{
    const int16_t* size = sizes.GetClearingValue();
    return size ? *size : 0;
}

// The scroll origin and the fixed counts, which decide what the grid shows.
struct Origin {
    // Copies, not references: the snapshot has to keep the old numbers while the sheet is being
    // changed.
    int32_t firstCellX, firstCellY, fixXCount, fixYCount;

    explicit Origin(const vCellEngine& s)
        : firstCellX(s.firstCellX), firstCellY(s.firstCellY), fixXCount(s.fixXCount), fixYCount(s.fixYCount)
    {
    }
    // Compares the four numbers member by member; a field added to the struct joins the comparison
    // by itself.
    bool operator==(const Origin&) const = default;
};

// LeftCol, TopRow, FixedCols and FixedRows: the member takes the value only within lo..hi (both
// inclusive); the origin is checked in every case, and the grid repaints when what it shows moved.
void SetBounded(TVGrid& grid, int32_t vCellEngine::*member, int value, int32_t lo, int32_t hi)
{
    vCellEngine* sheet = SheetOf(grid);
    if (!sheet)
        return;
    // Taken before the write, because CheckFirstCell may correct what was just written. The
    // comparison at the end sees the net result: a value that is written and then put back causes
    // no repaint, while a correction of another of the four numbers does.
    const Origin before(*sheet);
    // A value outside the bounds is dropped, not moved to the nearest bound. With bounds 1 to 10,
    // setting 12 leaves the old value in place.
    if (lo <= value && value <= hi)
        sheet->*member = value;
    sheet->CheckFirstCell(true);
    // Compares what the sheet holds now with the snapshot, so the repaint depends on the outcome
    // and not on the value asked for.
    if (!(Origin(*sheet) == before))
        grid.Invalidate();
}

// The current cell's column or row: corrected onto a shown cell of the data area, then scrolled
// into view.
void SetCurrent(TVGrid& grid, int32_t vPoint<int32_t>::*axis, int value)
{
    // The axis is a pointer to the x or y of a point, so one body serves both coordinates and
    // leaves the other one as it is until the correction.
    vCellEngine* sheet = SheetOf(grid);
    // Compares with the position before any correction. Asking for the coordinate the cursor
    // already has does nothing, so it does not scroll a cell that was scrolled away back into
    // view.
    if (!sheet || sheet->CursorPos.*axis == value)
        return;
    // The value goes in unchecked and may lie outside the sheet for a moment; the correction has
    // to follow before anything else uses the position.
    sheet->CursorPos.*axis = value;
    sheet->CorrectCurrentPos();
    // Has to come after the correction, so that the sheet scrolls to the cell the cursor ended on
    // and not to the one asked for.
    sheet->MakeCellVisible(sheet->CursorPos);
    grid.Invalidate();
}

// The getter is named through the base class vInteractiveEngine and called on the sheet, which
// inherits it. Without a sheet the result is colour value 0.
TColor SheetColor(const TVGrid& grid, vEngineColor (vInteractiveEngine::*get)())
{
    vCellEngine* sheet = SheetOf(grid);
    return sheet ? TColor((sheet->*get)()) : TColor(0);
}

// Takes the getter beside the setter so that it can tell whether anything changes. Both sides are
// compared as vEngineColor, the type the sheet works in, so the stored colour and the new one are
// measured alike.
void SetSheetColor(TVGrid& grid, vEngineColor (vInteractiveEngine::*get)(),
                   void (vInteractiveEngine::*set)(vEngineColor), TColor value)
{
    vCellEngine* sheet = SheetOf(grid);
    if (!sheet || (sheet->*get)() == vEngineColor(value))
        return;
    (sheet->*set)(vEngineColor(value));
    grid.Invalidate();
}

} // namespace

// --- Sheet settings ---

bool TVGrid::GetLeftNumerate() const
{
    return SheetValue<&vCellEngine::leftNumerate>(*this);
}

void TVGrid::SetLeftNumerate(const bool& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet || sheet->leftNumerate == value)
        return;
    // Goes through the sheet's own method and not a bare write of the field, as StoreChanged would
    // do. The field is compared before the call, so the method runs just on a real change.
    sheet->SetLeftNumerate(value, 0);
    Invalidate();
}

bool TVGrid::GetTopNumerate() const
{
    return SheetValue<&vCellEngine::topNumerate>(*this);
}

void TVGrid::SetTopNumerate(const bool& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet || sheet->topNumerate == value)
        return;
    sheet->SetTopNumerate(value, 0);
    Invalidate();
}

bool TVGrid::GetNeedHGrid() const
{
    return SheetValue<&vCellEngine::needHGrid>(*this);
}

// The grid lines are part of the painted picture, so this goes through StoreChanged, which
// repaints, and not through Store.
void TVGrid::SetNeedHGrid(const bool& value)
{
    StoreChanged<&vCellEngine::needHGrid>(*this, value);
}

bool TVGrid::GetNeedVGrid() const
{
    return SheetValue<&vCellEngine::needVGrid>(*this);
}

void TVGrid::SetNeedVGrid(const bool& value)
{
    StoreChanged<&vCellEngine::needVGrid>(*this, value);
}

// SheetValue cannot serve here: x belongs to the cursor point inside the sheet, and a pointer to
// member names a direct field of the sheet. The null test is therefore written out.
int TVGrid::GetXPos() const
{
    const vCellEngine* sheet = SheetOf(*this);
    return sheet ? sheet->CursorPos.x : 0;
}

void TVGrid::SetXPos(const int& value)
{
    SetCurrent(*this, &vPoint<int32_t>::x, value);
}

int TVGrid::GetYPos() const
{
    const vCellEngine* sheet = SheetOf(*this);
    return sheet ? sheet->CursorPos.y : 0;
}

void TVGrid::SetYPos(const int& value)
{
    SetCurrent(*this, &vPoint<int32_t>::y, value);
}

int TVGrid::GetYPosOfMarkedLine() const
{
    return SheetValue<&vCellEngine::yPosOfMarkedLine>(*this);
}

// Moves the mark by redrawing two rows, the one that had it and the one that gets it, in place of
// the whole grid. DrawRectOfCells draws nothing without an informed object and a driver, so a
// sheet without a host just takes the new number.
void TVGrid::SetYPosOfMarkedLine(const int& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet || sheet->yPosOfMarkedLine == value)
        return;
    // The old and the new line are drawn at once, straight into the window; nothing is invalidated.
    BookWriteLock lock(*book);
    // The old row is saved and the field is overwritten before anything is drawn, so both rows are
    // drawn with the new value in place. Drawing the old row first would draw it while the sheet
    // still names it as the marked one.
    const int32_t old = sheet->yPosOfMarkedLine;
    sheet->yPosOfMarkedLine = value;
    // -1 means not worked out yet. The width is the same for both rows, so it is computed at most
    // once, and not at all when both are skipped.
    int32_t cols = -1;
    for (const int32_t row : {old, int32_t(value)}) {
        // Rows above the scroll origin are skipped. With an origin of 0 or more this also drops
        // -1, the table's default for the property, before HiddenAt is asked about a negative row.
        if (row < sheet->firstCellY || vgridgeom::HiddenAt(sheet->rowHidden, row))
            continue;
        if (cols < 0) {
            const vRect<int32_t>& visible = sheet->detect.visible;
            // One column more than the fully visible ones, to reach a column cut off at the right
            // edge. With columns 3 to 9 visible and the origin at 3 this gives 9 - 3 + 2 = 8, so
            // columns 3 to 10 are drawn. The end column, 3 + 8 = 11, is the last that
            // DrawRectOfCells still accepts as shown (3 + 6 + 2); a larger count could make it
            // refuse the row.
            cols = vgridgeom::Clamp32(int64_t(visible.right) - visible.left + 2);
        }
        // The fixed columns and the scrolled ones need separate calls, because columns scrolled
        // out of view may lie between them. The final true makes DrawRectOfCells forget the
        // driver's active pen, brush and font before it draws.
        if (sheet->markedLineInFixed)
            sheet->DrawRectOfCells(0, row, sheet->fixXCount, 1, true);
        // Starts at the scroll origin, not at the first column after the fixed ones, since those
        // in between are out of view.
        if (sheet->markedLineInData)
            sheet->DrawRectOfCells(sheet->firstCellX, row, cols, 1, true);
    }
}

int TVGrid::GetColCount() const
{
    return SheetValue<&vCellEngine::colCount>(*this);
}

void TVGrid::SetColCount(const int& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet || sheet->colCount == value)
        return;
    // The sheet's method takes both dimensions, so the current row count is passed along
    // unchanged.
    sheet->SetBoundedGridSize(value, sheet->rowCount);
    Invalidate();
}

int TVGrid::GetRowCount() const
{
    return SheetValue<&vCellEngine::rowCount>(*this);
}

void TVGrid::SetRowCount(const int& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet || sheet->rowCount == value)
        return;
    sheet->SetBoundedGridSize(sheet->colCount, value);
    Invalidate();
}

int TVGrid::GetDefaultCellH() const
{
    const vCellEngine* sheet = SheetOf(*this);
    return sheet ? ClearingSize(sheet->rowHeights) : 0;
}

// There is no test for an unchanged value. The call is given the sheet's whole row range, and rows
// may have heights that differ from the default, so writing the same default again can still have
// an effect.
void TVGrid::SetDefaultCellH(const int& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet)
        return;
    sheet->SetDefaultCellH(CellSize(value), 0, sheet->rowCount);
    Invalidate();
}

int TVGrid::GetDefaultCellW() const
{
    const vCellEngine* sheet = SheetOf(*this);
    return sheet ? ClearingSize(sheet->colWidths) : 0;
}

void TVGrid::SetDefaultCellW(const int& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet)
        return;
    // The value is limited before the sheet sees it: asking for 50,000 applies 32,767, and that is
    // what the getter can then report.
    sheet->SetDefaultCellW(CellSize(value), 0, sheet->colCount);
    Invalidate();
}

bool TVGrid::GetLineSelect() const
{
    return SheetValue<&vCellEngine::lineSelect>(*this);
}

void TVGrid::SetLineSelect(const bool& value)
{
    Store<&vCellEngine::lineSelect>(*this, value);
}

bool TVGrid::GetAutoResizeLastColumn() const
{
    return SheetValue<&vCellEngine::autoResizeLastColumn>(*this);
}

void TVGrid::SetAutoResizeLastColumn(const bool& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet || sheet->autoResizeLastColumn == value)
        return;
    sheet->autoResizeLastColumn = value;
    // The flag is set before the resize, so the sheet already has its new state when it works out
    // the width. Switching off just clears the flag; nothing here gives the column back an earlier
    // width.
    if (value)
        sheet->ResizeLastColumn();
    Invalidate();
}

bool TVGrid::GetAllowSelect() const
{
    return SheetValue<&vCellEngine::allowSelect>(*this);
}

// Stops at the switch: a selection that exists when this is turned off is not cleared here.
void TVGrid::SetAllowSelect(const bool& value)
{
    Store<&vCellEngine::allowSelect>(*this, value);
}

bool TVGrid::GetAllowMultiSelect() const
{
    return SheetValue<&vCellEngine::allowMultiSelect>(*this);
}

void TVGrid::SetAllowMultiSelect(const bool& value)
{
    Store<&vCellEngine::allowMultiSelect>(*this, value);
}

bool TVGrid::GetAllowVertMoving() const
{
    return SheetValue<&vCellEngine::allowVertMoving>(*this);
}

void TVGrid::SetAllowVertMoving(const bool& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet || sheet->allowVertMoving == value)
        return;
    sheet->allowVertMoving = value;
    // Setting the flag is not enough: the sheet's moving system is set up or taken down to match,
    // and only then is the grid repainted.
    sheet->InitVertMovingSystem(value);
    Invalidate();
}

bool TVGrid::GetAllowHorzMoving() const
{
    return SheetValue<&vCellEngine::allowHorzMoving>(*this);
}

void TVGrid::SetAllowHorzMoving(const bool& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet)
        return;
    sheet->allowHorzMoving = value;
    // Runs on every write, changed or not, so InitHorzMovingSystem has to cope with being given
    // the same value twice in a row.
    sheet->InitHorzMovingSystem(value);
}

bool TVGrid::GetAllowFixedLProect() const
{
    return SheetValue<&vCellEngine::allowFixedLProect>(*this);
}

void TVGrid::SetAllowFixedLProect(const bool& value)
{
    StoreChanged<&vCellEngine::allowFixedLProect>(*this, value);
}

bool TVGrid::GetAllowFixedTProect() const
{
    return SheetValue<&vCellEngine::allowFixedTProect>(*this);
}

void TVGrid::SetAllowFixedTProect(const bool& value)
{
    StoreChanged<&vCellEngine::allowFixedTProect>(*this, value);
}

bool TVGrid::GetAllowFixedCLProect() const
{
    return SheetValue<&vCellEngine::allowFixedCLProect>(*this);
}

void TVGrid::SetAllowFixedCLProect(const bool& value)
{
    StoreChanged<&vCellEngine::allowFixedCLProect>(*this, value);
}

bool TVGrid::GetAllowFixedCTProect() const
{
    return SheetValue<&vCellEngine::allowFixedCTProect>(*this);
}

void TVGrid::SetAllowFixedCTProect(const bool& value)
{
    StoreChanged<&vCellEngine::allowFixedCTProect>(*this, value);
}

bool TVGrid::GetAllowFixedSelect() const
{
    return SheetValue<&vCellEngine::allowFixedSelect>(*this);
}

void TVGrid::SetAllowFixedSelect(const bool& value)
{
    Store<&vCellEngine::allowFixedSelect>(*this, value);
}

bool TVGrid::GetAllowEdit() const
{
    return SheetValue<&vCellEngine::allowEdit>(*this);
}

// An editor that is open when this is turned off is not closed here.
void TVGrid::SetAllowEdit(const bool& value)
{
    Store<&vCellEngine::allowEdit>(*this, value);
}

bool TVGrid::GetAllowMoveSelectionWithMouseDown() const
{
    return SheetValue<&vCellEngine::allowMoveSelectionWithMouseDown>(*this);
}

void TVGrid::SetAllowMoveSelectionWithMouseDown(const bool& value)
{
    Store<&vCellEngine::allowMoveSelectionWithMouseDown>(*this, value);
}

bool TVGrid::GetAllowF2Edit() const
{
    return SheetValue<&vCellEngine::allowF2Edit>(*this);
}

void TVGrid::SetAllowF2Edit(const bool& value)
{
    Store<&vCellEngine::allowF2Edit>(*this, value);
}

bool TVGrid::GetAllowKeybClipboard() const
{
    return SheetValue<&vCellEngine::allowKeybClipboard>(*this);
}

void TVGrid::SetAllowKeybClipboard(const bool& value)
{
    Store<&vCellEngine::allowKeybClipboard>(*this, value);
}

bool TVGrid::GetAllowColSizing() const
{
    return SheetValue<&vCellEngine::allowColSizing>(*this);
}

void TVGrid::SetAllowColSizing(const bool& value)
{
    Store<&vCellEngine::allowColSizing>(*this, value);
}

bool TVGrid::GetAllowRowSizing() const
{
    return SheetValue<&vCellEngine::allowRowSizing>(*this);
}

void TVGrid::SetAllowRowSizing(const bool& value)
{
    Store<&vCellEngine::allowRowSizing>(*this, value);
}

bool TVGrid::GetNotifyClpPasteCell() const
{
    return SheetValue<&vCellEngine::notifyClpPasteCell>(*this);
}

void TVGrid::SetNotifyClpPasteCell(const bool& value)
{
    Store<&vCellEngine::notifyClpPasteCell>(*this, value);
}

bool TVGrid::GetAllowVSort() const
{
    return SheetValue<&vCellEngine::allowVSort>(*this);
}

void TVGrid::SetAllowVSort(const bool& value)
{
    Store<&vCellEngine::allowVSort>(*this, value);
}

// There is no flag behind this property: the sheet's parser itself is the state, and the getter
// reports whether one exists.
bool TVGrid::GetAllowParser() const
{
    const vCellEngine* sheet = SheetOf(*this);
    return sheet && sheet->parser;
}

void TVGrid::SetAllowParser(const bool& value)
{
    vCellEngine* sheet = SheetOf(*this);
    if (!sheet)
        return;
    // What the getter reports next depends on these calls and not on a stored value. Setting true
    // calls CreateParser even when the sheet already has a parser.
    if (value)
        sheet->CreateParser();
    else
        sheet->DeleteParser();
}

int TVGrid::GetLeftCol() const
{
    return SheetValue<&vCellEngine::firstCellX>(*this);
}

void TVGrid::SetLeftCol(const int& value)
{
    // Looked up here just to supply the bounds, which depend on the sheet; SetBounded looks it up
    // again for the write.
    const vCellEngine* sheet = SheetOf(*this);
    // The lower bound keeps the scrolled area from starting inside the fixed columns. With 10
    // columns, 1 of them fixed, 1 to 10 are taken and 0 or 11 is ignored. The upper bound is the
    // count itself, one past the last index, so the origin check that follows also meets that
    // value.
    if (sheet)
        SetBounded(*this, &vCellEngine::firstCellX, value, sheet->fixXCount, sheet->colCount);
}

int TVGrid::GetTopRow() const
{
    return SheetValue<&vCellEngine::firstCellY>(*this);
}

void TVGrid::SetTopRow(const int& value)
{
    const vCellEngine* sheet = SheetOf(*this);
    // As for the columns, the bounds are read at the time of the call, so FixedRows and RowCount
    // have to be set before a TopRow that depends on them.
    if (sheet)
        SetBounded(*this, &vCellEngine::firstCellY, value, sheet->fixYCount, sheet->rowCount);
}

int TVGrid::GetFixedCols() const
{
    return SheetValue<&vCellEngine::fixXCount>(*this);
}

void TVGrid::SetFixedCols(const int& value)
{
    const vCellEngine* sheet = SheetOf(*this);
    // This is a count and not an index, so every column may be fixed: in a sheet of 10 columns 10
    // is taken and 11 is ignored. The origin check after the write lets the scroll origin follow a
    // larger fixed area.
    if (sheet)
        SetBounded(*this, &vCellEngine::fixXCount, value, 0, sheet->colCount);
}

int TVGrid::GetFixedRows() const
{
    return SheetValue<&vCellEngine::fixYCount>(*this);
}

void TVGrid::SetFixedRows(const int& value)
{
    const vCellEngine* sheet = SheetOf(*this);
    if (sheet)
        SetBounded(*this, &vCellEngine::fixYCount, value, 0, sheet->rowCount);
}

// --- Fonts: the grid's font objects; a font given goes into its preset of the sheet's driver ---

TFont* TVGrid::GetFontOfFixNormal() const
{
    // Hands out the grid's font object itself, not a copy. The published table relies on this: it
    // names the font getters without setters and reaches the font's own properties through the
    // object.
    return fontOfFixNormal;
}

// The setter does not assign the member itself; it passes the font and a preset number to
// FontChanged. The six setters use 1 for the default font, 2 for selected, 3 for selected and
// focused, 4 for fixed normal, 5 for fixed bold and 6 for fixed inverse bold. These numbers have
// to agree with the font presets of the driver. Null is ignored, so a font cannot be taken away.
void TVGrid::SetFontOfFixNormal(TFont* const& value)
{
    if (value)
        FontChanged(value, 4);
}

TFont* TVGrid::GetFontOfFixBold() const
{
    return fontOfFixBold;
}

void TVGrid::SetFontOfFixBold(TFont* const& value)
{
    if (value)
        FontChanged(value, 5);
}

TFont* TVGrid::GetFontOfFixInvBold() const
{
    return fontOfFixInvBold;
}

void TVGrid::SetFontOfFixInvBold(TFont* const& value)
{
    if (value)
        FontChanged(value, 6);
}

TFont* TVGrid::GetFontOfDefault() const
{
    return fontOfDefault;
}

void TVGrid::SetFontOfDefault(TFont* const& value)
{
    if (value)
        FontChanged(value, 1);
}

TFont* TVGrid::GetFontOfSelected() const
{
    return fontOfSelected;
}

void TVGrid::SetFontOfSelected(TFont* const& value)
{
    if (value)
        FontChanged(value, 2);
}

TFont* TVGrid::GetFontOfSelectedFocused() const
{
    return fontOfSelectedFocused;
}

void TVGrid::SetFontOfSelectedFocused(TFont* const& value)
{
    if (value)
        FontChanged(value, 3);
}

// --- Colours of the sheet's driver ---

TColor TVGrid::GetColorOfSelection() const
{
    return SheetColor(*this, &vInteractiveEngine::GetColorOfSelection);
}

// The getter and setter handed over have to belong to the same colour: a mismatched pair would
// compare with one colour and write another, and still compile.
void TVGrid::SetColorOfSelection(const TColor& value)
{
    SetSheetColor(*this, &vInteractiveEngine::GetColorOfSelection, &vInteractiveEngine::SetColorOfSelection,
                  value);
}

TColor TVGrid::GetColorOfFocus() const
{
    return SheetColor(*this, &vInteractiveEngine::GetColorOfFocus);
}

void TVGrid::SetColorOfFocus(const TColor& value)
{
    SetSheetColor(*this, &vInteractiveEngine::GetColorOfFocus, &vInteractiveEngine::SetColorOfFocus, value);
}

TColor TVGrid::GetColorOfOutBk() const
{
    return SheetColor(*this, &vInteractiveEngine::GetColorOfOutBk);
}

void TVGrid::SetColorOfOutBk(const TColor& value)
{
    SetSheetColor(*this, &vInteractiveEngine::GetColorOfOutBk, &vInteractiveEngine::SetColorOfOutBk, value);
}

TColor TVGrid::GetColorOfBk() const
{
    return SheetColor(*this, &vInteractiveEngine::GetColorOfBk);
}

void TVGrid::SetColorOfBk(const TColor& value)
{
    SetSheetColor(*this, &vInteractiveEngine::GetColorOfBk, &vInteractiveEngine::SetColorOfBk, value);
}

TColor TVGrid::GetColorOfVGrid() const
{
    return SheetColor(*this, &vInteractiveEngine::GetColorOfVGrid);
}

void TVGrid::SetColorOfVGrid(const TColor& value)
{
    SetSheetColor(*this, &vInteractiveEngine::GetColorOfVGrid, &vInteractiveEngine::SetColorOfVGrid, value);
}

TColor TVGrid::GetColorOfHGrid() const
{
    return SheetColor(*this, &vInteractiveEngine::GetColorOfHGrid);
}

void TVGrid::SetColorOfHGrid(const TColor& value)
{
    SetSheetColor(*this, &vInteractiveEngine::GetColorOfHGrid, &vInteractiveEngine::SetColorOfHGrid, value);
}

// --- The pop-up menu and the scroll bars the grid serves ---

TPopupMenu* TVGrid::GetPopupedMenu() const
{
    // Reads the control's ordinary pop-up menu, so there is no second pointer to keep in step with
    // it.
    return GetPopupMenu();
}

// The menu becomes the grid's pop-up menu and its top-level items tagged 100 to 109 run the grid's
// commands; a menu it replaces gives back the handlers it had from the grid. Null clears the pop-up
// menu.
void TVGrid::SetPopupedMenu(TPopupMenu* const& menu)
{
    TPopupMenu* old = GetPopupMenu();
    // Setting the same menu again must not strip it, so the release is skipped when old and new
    // are equal.
    if (old && old != menu) {
        // Done while the old menu is still at hand; the grid would otherwise leave its handlers in
        // a menu it no longer uses.
        UnbindMenuCommands(old);
        // The grid no longer points to this menu and does not need to hear when it is destroyed.
        RemoveFreeNotification(old);
    }
    SetPopupMenu(menu);
    if (!menu)
        return;
    // Asks the menu to notify the grid when it is destroyed, so that the grid can drop its
    // pointer. The menu may belong to another owner and go first.
    FreeNotification(menu);
    // Also runs when the same menu is set again, so its items are gone over once more.
    BindMenuCommands(menu);
}

TScrollBar* TVGrid::GetScrollBarHorz() const
{
    return scrollBarHorz;
}

TScrollBar* TVGrid::GetScrollBarVert() const
{
    return scrollBarVert;
}

namespace {

// The bar in member is replaced by bar (bound to scroll the grid's axis) or, with null, let go. A bar
// let go keeps no handler of the grid unless it still serves the other axis.
void ReplaceScrollBar(TVGrid& grid, TScrollBar*& member, TScrollBar* other, TScrollBar* bar, bool vertical)
{
    // Has to run before the assignment, while member still names the old bar. Suppose bar A serves
    // both axes and the horizontal one is changed to B: A equals other and keeps its handlers.
    // When the vertical one is then changed to B as well, A serves neither axis and is unbound.
    if (member && member != bar && member != other)
        grid.UnbindScrollBar(member);
    // member is a reference to the grid's own field, so this changes the property; null is stored
    // like any other value.
    member = bar;
    if (bar)
        grid.BindScrollBar(bar, vertical);
}

} // namespace

// The vertical bar goes in as the other one, so that a bar shared by both axes is recognised. The
// false binds the new bar to horizontal scrolling.
void TVGrid::SetScrollBarHorz(TScrollBar* const& bar)
{
    ReplaceScrollBar(*this, scrollBarHorz, scrollBarVert, bar, false);
}

void TVGrid::SetScrollBarVert(TScrollBar* const& bar)
{
    ReplaceScrollBar(*this, scrollBarVert, scrollBarHorz, bar, true);
}

// --- The table the component stream writes and reads the grid by ---

const TPublishedTable& TVGrid::ClassPublished()
{
    using P = TPublish<TVGrid>;
    // The array holds names without values, so their order has to follow the border style
    // enumeration, bsNone first.
    static const char* const borderStyleNames[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                                   "bsDialog", "bsToolWindow", "bsSizeToolWin"};
    // The order of the entries matters because the setters check against the sheet as it is when
    // they run. LeftCol 30 read into a grid that still has 10 columns would be dropped by
    // SetBounded, so ColCount and FixedCols come first. The cell position comes before the origin
    // because setting it scrolls, which would undo an origin read earlier. A value equal to its
    // default is left out of the stream, so each default has to match what a new grid starts with.
    static const TPublishedProp props[] = {
        // The grid's shape before what lies in it: a reader then puts the current cell and the origin
        // into a grid of the size written, and the last column is stretched over columns of their size.
        P::Int<&TVGrid::GetColCount, &TVGrid::SetColCount>("ColCount").Default(10),
        P::Int<&TVGrid::GetRowCount, &TVGrid::SetRowCount>("RowCount").Default(10),
        P::Int<&TVGrid::GetFixedCols, &TVGrid::SetFixedCols>("FixedCols").Default(0),
        P::Int<&TVGrid::GetFixedRows, &TVGrid::SetFixedRows>("FixedRows").Default(0),
        P::Int<&TVGrid::GetDefaultCellH, &TVGrid::SetDefaultCellH>("DefaultCellH").Default(16),
        P::Int<&TVGrid::GetDefaultCellW, &TVGrid::SetDefaultCellW>("DefaultCellW").Default(20),
        P::Bool<&TVGrid::GetLeftNumerate, &TVGrid::SetLeftNumerate>("LeftNumerate").Default(false),
        P::Bool<&TVGrid::GetTopNumerate, &TVGrid::SetTopNumerate>("TopNumerate").Default(false),
        P::Bool<&TVGrid::GetNeedHGrid, &TVGrid::SetNeedHGrid>("NeedHGrid").Default(true),
        P::Bool<&TVGrid::GetNeedVGrid, &TVGrid::SetNeedVGrid>("NeedVGrid").Default(true),
        P::Int<&TVGrid::GetYPosOfMarkedLine, &TVGrid::SetYPosOfMarkedLine>("YPosOfMarkedLine").Default(-1),
        P::Bool<&TVGrid::GetLineSelect, &TVGrid::SetLineSelect>("LineSelect").Default(false),
        P::Bool<&TVGrid::GetAutoResizeLastColumn, &TVGrid::SetAutoResizeLastColumn>("AutoResizeLastColumn")
            .Default(false),
        P::Bool<&TVGrid::GetAllowSelect, &TVGrid::SetAllowSelect>("AllowSelect").Default(true),
        P::Bool<&TVGrid::GetAllowMultiSelect, &TVGrid::SetAllowMultiSelect>("AllowMultiSelect").Default(true),
        P::Bool<&TVGrid::GetAllowVertMoving, &TVGrid::SetAllowVertMoving>("AllowVertMoving").Default(false),
        P::Bool<&TVGrid::GetAllowHorzMoving, &TVGrid::SetAllowHorzMoving>("AllowHorzMoving").Default(false),
        P::Bool<&TVGrid::GetAllowFixedLProect, &TVGrid::SetAllowFixedLProect>("AllowFixedLProect")
            .Default(true),
        P::Bool<&TVGrid::GetAllowFixedTProect, &TVGrid::SetAllowFixedTProect>("AllowFixedTProect")
            .Default(true),
        P::Bool<&TVGrid::GetAllowFixedCLProect, &TVGrid::SetAllowFixedCLProect>("AllowFixedCLProect")
            .Default(true),
        P::Bool<&TVGrid::GetAllowFixedCTProect, &TVGrid::SetAllowFixedCTProect>("AllowFixedCTProect")
            .Default(true),
        P::Bool<&TVGrid::GetAllowFixedSelect, &TVGrid::SetAllowFixedSelect>("AllowFixedSelect").Default(true),
        P::Bool<&TVGrid::GetAllowEdit, &TVGrid::SetAllowEdit>("AllowEdit").Default(true),
        P::Bool<&TVGrid::GetAllowMoveSelectionWithMouseDown, &TVGrid::SetAllowMoveSelectionWithMouseDown>(
            "AllowMoveSelectionWithMouseDown")
            .Default(true),
        P::Bool<&TVGrid::GetAllowF2Edit, &TVGrid::SetAllowF2Edit>("AllowF2Edit").Default(true),
        P::Bool<&TVGrid::GetAllowKeybClipboard, &TVGrid::SetAllowKeybClipboard>("AllowKeybClipboard")
            .Default(true),
        P::Bool<&TVGrid::GetAllowColSizing, &TVGrid::SetAllowColSizing>("AllowColSizing").Default(true),
        P::Bool<&TVGrid::GetAllowRowSizing, &TVGrid::SetAllowRowSizing>("AllowRowSizing").Default(true),
        P::Bool<&TVGrid::GetNotifyClpPasteCell, &TVGrid::SetNotifyClpPasteCell>("NotifyClpPasteCell")
            .Default(true),
        P::Bool<&TVGrid::GetAllowVSort, &TVGrid::SetAllowVSort>("AllowVSort").Default(false),
        P::Bool<&TVGrid::GetAllowParser, &TVGrid::SetAllowParser>("AllowParser").Default(true),
        // The current cell, then the origin the grid was left at.
        P::Int<&TVGrid::GetXPos, &TVGrid::SetXPos>("XPos").Default(1),
        P::Int<&TVGrid::GetYPos, &TVGrid::SetYPos>("YPos").Default(1),
        P::Int<&TVGrid::GetLeftCol, &TVGrid::SetLeftCol>("LeftCol").Default(0),
        P::Int<&TVGrid::GetTopRow, &TVGrid::SetTopRow>("TopRow").Default(0),
        // The fonts and colours have no value of the constructor's: they come from the system.
        P::Object<&TVGrid::GetFontOfFixNormal>("FontOfFixNormal", TFont::ClassPublished()),
        P::Object<&TVGrid::GetFontOfFixBold>("FontOfFixBold", TFont::ClassPublished()),
        P::Object<&TVGrid::GetFontOfFixInvBold>("FontOfFixInvBold", TFont::ClassPublished()),
        P::Object<&TVGrid::GetFontOfDefault>("FontOfDefault", TFont::ClassPublished()),
        P::Object<&TVGrid::GetFontOfSelected>("FontOfSelected", TFont::ClassPublished()),
        P::Object<&TVGrid::GetFontOfSelectedFocused>("FontOfSelectedFocused", TFont::ClassPublished()),
        P::Int<&TVGrid::GetColorOfSelection, &TVGrid::SetColorOfSelection>("ColorOfSelection")
            .Idents(ColorIdents()),
        P::Int<&TVGrid::GetColorOfFocus, &TVGrid::SetColorOfFocus>("ColorOfFocus").Idents(ColorIdents()),
        P::Int<&TVGrid::GetColorOfOutBk, &TVGrid::SetColorOfOutBk>("ColorOfOutBk").Idents(ColorIdents()),
        P::Int<&TVGrid::GetColorOfBk, &TVGrid::SetColorOfBk>("ColorOfBk").Idents(ColorIdents()),
        P::Int<&TVGrid::GetColorOfVGrid, &TVGrid::SetColorOfVGrid>("ColorOfVGrid").Idents(ColorIdents()),
        P::Int<&TVGrid::GetColorOfHGrid, &TVGrid::SetColorOfHGrid>("ColorOfHGrid").Idents(ColorIdents()),
        P::Ref<&TVGrid::GetPopupedMenu>("PopupedMenu"),
        P::Ref<&TVGrid::GetScrollBarHorz>("ScrollBarHorz"),
        P::Ref<&TVGrid::GetScrollBarVert>("ScrollBarVert"),
        P::Ref<&TVGrid::GetSheetLister>("SheetLister"),
        P::Enum<&TCustomPanel::GetBorderStyle, &TCustomPanel::SetBorderStyle>("BorderStyle", borderStyleNames)
            .Default(bsNone),
        // A grid left at the normal cursor shows its cross, a number of this run's cursor table: neither
        // is written.
        P::StoredWhen<[](TVGrid& g) { return g.GetCursor() != g.crossCursor; }>(
            P::Int<&TControl::GetCursor, &TControl::SetCursor>("Cursor")
                .Idents(CursorIdents())
                .Default(crDefault)),
    };
    // Built once, on the first call, and after props, which it refers to. The parent's table is
    // given as a function and not as a table, so it is fetched when needed and does not depend on
    // which class is initialised first.
    static const TPublishedTable table{"TVGrid", &TCustomPanel::ClassPublished, props};
    return table;
}
