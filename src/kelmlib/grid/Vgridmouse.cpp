// The sheet's mouse handling: presses, releases, drags with auto-scroll, the wheel and the cell
// objects that track the mouse; column and row resizing and drag moving start, follow the mouse and
// end inside these handlers.
//
// Every handler but the helpers at the end opens the paint bracket, takes the point less the sheet's
// offset and keeps the shift state; the notifications carry that converted point. A handler that
// calls another handler of the sheet passes it the point in the host's coordinates again, so the
// callee converts it once.
#include "kelmlib/base/Vsourcer.h"
#include "kelmlib/grid/Vcellobject.h"
#include "kelmlib/grid/Vgrid.h"
#include "kelmlib/grid/Vgridlines.h"

#include "platform/Gridsys.h"

#include <cstdint>

namespace {

// A press is offered in turn to the open editor, the cell object under it, a resize border, a
// header drag and finally the selection; whichever takes it ends the handler. What the press
// leaves in the sheet, such as MouseButtonDown, mouseDownInCells, resizing, colMoving, rowMoving
// and the mouseInFixed flags, decides what later moves mean, so moves and releases rely on
// MouseDown having run first. A drag beyond the scrolled cells goes from MouseMove to MouseLeave,
// which turns it into key steps. ownObjectIndex names the cell object that tracks the mouse; in
// its objState the value 1 means pressed and 2 means hot.
constexpr uint16_t keyUp = 0x26;
constexpr uint16_t keyDown = 0x28;

bool Held(const vShiftState& shift, V_Classes__1 member)
{
    return shift.Contains(member);
}

// The point of a handler less the sheet's offset, and back.
int32_t Less(int32_t value, int32_t offset)
{
    // Subtracting in 64 bits keeps an extreme coordinate from overflowing before the clamp: 120
    // less an offset of 20 is 100, and Plus makes it 120 again.
    return vgridgeom::Clamp32(int64_t(value) - offset);
}

int32_t Plus(int32_t value, int32_t offset)
{
    return vgridgeom::Clamp32(int64_t(value) + offset);
}

// The cell object at a place of the sheet's object index; null when there is none.
vCellObject* ObjectAt(vCellEngine& sheet, int32_t index)
{
    // ownObjectIndex can be -1 or outlive a change of the object list, so the index is checked
    // against the current count.
    if (index < 0 || index >= sheet.objects.Index.count)
        return nullptr;
    return sheet.objects.Index.data[index];
}

// The first object that owns the cell, -1 when none does.
int32_t FirstOwner(vCellEngine& sheet, const vPoint<int32_t>& cell)
{
    vArray<int32_t> owners;
    // Owners are appended in index order, so where objects 2 and 5 both cover the cell the result
    // is 2.
    sheet.FindDataOwnersObj(cell, owners);
    return owners.count > 0 ? owners.data[0] : -1;
}

// A notification with the cell and an already converted point; true (allowed) without a host.
bool SendAt(vCellEngine& sheet, VCELLNOTIFY code, const vPoint<int32_t>& cell, int32_t x, int32_t y)
{
    vVariableValueSourcer* host = sheet.InformedObject;
    if (!host)
        return true;
    // The point goes out as given; NotifyCell would subtract the sheet's offset from it a second
    // time.
    host->IntArgs[0] = cell.x;
    host->IntArgs[1] = cell.y;
    host->IntArgs[2] = x;
    host->IntArgs[3] = y;
    return host->SendCommandArg(code, &sheet);
}

// The point lies over a painted cell: inside one column and one row of the last paint's tables.
bool OverPaintedCell(vCellEngine& sheet, int32_t x, int32_t y)
{
    CoordCalculator& c = sheet.coords;
    int32_t start = 0, end = 0;
    return c.FindByPixel(c.cols, c.lastCol, uint32_t(x), start, end) >= 0 &&
           c.FindByPixel(c.rows, c.lastRow, uint32_t(y), start, end) >= 0;
}

// The common start of a handler: the paint bracket, the point less the offset, the shift state.
class HandlerStart {
public:
    // x and y are the handler's own parameters and are changed in place, so this must be built
    // before the handler reads them. The bracket closes when the handler returns. A handler may be
    // given the sheet's ShiftState itself, which needs no copy onto itself.
    HandlerStart(vCellEngine& sheet, int32_t& x, int32_t& y, vShiftState& shift) : bracket_(sheet)
    {
        x = Less(x, sheet.XOffset);
        y = Less(y, sheet.YOffset);
        if (&shift != &sheet.ShiftState)
            sheet.ShiftState = shift;
    }

private:
    vGridPaintBracket bracket_;
};

// Raises the editor's flag for a press the sheet passes on, lowered again on every way out.
class PassedPress {
public:
    // The editor has to outlive this object, because the destructor writes to it.
    explicit PassedPress(vCustomInplaceEditEngine& edit) : edit_(edit) { edit_.GridMouseFlag = true; }
    ~PassedPress() { edit_.GridMouseFlag = false; }
    PassedPress(const PassedPress&) = delete;
    PassedPress& operator=(const PassedPress&) = delete;

private:
    vCustomInplaceEditEngine& edit_;
};

} // namespace

void vCellEngine::MouseDown(int32_t x, int32_t y, vShiftState& shift)
{
    HandlerStart start(*this, x, y, shift);
    mouseHandled = false;
    MouseButtonDown = true;
    const bool ctrl = Held(shift, vssCtrl);
    const bool left = Held(shift, vssLeftButton);

    if (!ctrl && inplaceEdit) {
        if (inplaceEdit->IsInPixRect(x, y)) {
            {
                PassedPress passed(*inplaceEdit);
                inplaceEdit->MouseDown(x, y, shift);
            }
            if (editConfigurator && inplaceEdit)
                editConfigurator->CheckChanges(inplaceEdit, this, CursorPos);
            SendAt(*this, VCN_MOUSEDOWN, CursorPos, x, y);
            return;
        }
        // MouseUp gives a release to the editor while this flag is set, so it is lowered before
        // the edit is ended.
        inplaceEdit->MouseButtonDown = false;
        EndEdit(false, true);
    }

    if (Driver)
        if (void* window = Driver->GetWinHandle())
            platform::GridSystemSeam.Current().FocusWindow(window);

    // A resize measures its distance from this point, so it is kept in the same converted
    // coordinates that MouseMove compares.
    LastMousePos = {x, y};
    const vPoint<int32_t> cell = DetectCellAtMouse(x, y);
    if (cell.x == -1)
        return;

    // Cell objects: the one under the press may take it whole.
    const int32_t oldIndex = ownObjectIndex;
    ownObjectIndex = FirstOwner(*this, cell);
    ownObjectRect = detect.hitRect;
    ownObjectCol = cell.x;
    ownObjectRow = cell.y;
    // A Shift press keeps the earlier anchor, from which MoveSelectionEnd then stretches the
    // selection.
    if (!Held(shift, vssShift)) {
        anchorCol = cell.x;
        anchorRow = cell.y;
    }
    if (oldIndex != -1 && oldIndex != ownObjectIndex) {
        if (vCellObject* old = ObjectAt(*this, oldIndex))
            old->objState &= uint8_t(~1u);
        DrawLastOwn(x, y, false);
    }
    if (vCellObject* object = ObjectAt(*this, ownObjectIndex)) {
        object->objState = uint8_t(left ? object->objState | 1u : object->objState & ~1u);
        // Only when DrawLastOwn returns true does the object get the press. mouseDownInCells then
        // keeps MouseMove from selecting and MouseLeave from scrolling until the release. If
        // MouseClick returns false, the press goes on as an ordinary one.
        if (DrawLastOwn(x, y, false)) {
            mouseDownInCells = true;
            mouseHandled = object->skipPopupMenu;
            if (object->MouseClick(x, y, cell.x, cell.y, shift))
                return;
            invalidatePending = true;
        }
    }

    // Resizing and drag moving start with the left button; the host may refuse either.
    if (left) {
        bool started = false;
        // Columns are tried first, so a point on both kinds of border resizes the column. The call
        // also fills resizeLine, and the size at the press is kept because MouseMove works out
        // each new size from it. When the host refuses, the press goes on to drag moving and
        // selection.
        if (IsMouseOnColRowResizeLine(cell.x, cell.y, true, &resizeLine)) {
            if (SendAt(*this, VCN_COLSIZINGBEGIN, cell, x, y)) {
                started = resizing = true;
                resizeSizes = &colWidths;
                resizeStartSize = vgridgeom::SizeOf(colWidths, resizeLine);
            }
        } else if (IsMouseOnColRowResizeLine(cell.x, cell.y, false, &resizeLine)) {
            if (SendAt(*this, VCN_ROWSIZINGBEGIN, cell, x, y)) {
                started = resizing = true;
                resizeSizes = &rowHeights;
                resizeStartSize = vgridgeom::SizeOf(rowHeights, resizeLine);
            }
        }
        // A border press that the host allowed is a resize and nothing else.
        if (started)
            return;
        if (ctrl || !allowFixedSelect) {
            markCells[miDragStart] = cell;
            // allowVertMoving governs columns and allowHorzMoving rows. With one fixed column and
            // one fixed row, a press at cell (3,0) can move column 3, one at (0,4) row 4, and one
            // in the corner (0,0) neither.
            const bool column = cell.y < fixYCount && cell.x >= fixXCount && allowVertMoving;
            const bool row = !column && cell.x < fixXCount && cell.y >= fixYCount && allowHorzMoving;
            if (column || row) {
                const vPoint<int32_t> at = DetectCellAtMouse(x, y);
                if (SendAt(*this, column ? VCN_COLMOVINGBEGIN : VCN_ROWMOVINGBEGIN, at, x, y)) {
                    // The open edit is written back before the lines move under it.
                    if (inplaceEdit)
                        EndEdit(false, true);
                    (column ? colMoving : rowMoving) = true;
                    CheckCursorTypeC(cell.x, cell.y);
                    return;
                }
            }
        }
    }

    // RememberInvalidateObjects comes before the selection changes and CheckInvalidating after
    // them, on both ways out of this block. When the first returns false the selection is left
    // alone and only VCN_MOUSEDOWN is sent.
    if (RememberInvalidateObjects()) {
        if (!resizing) {
            mouseInFixedCols = cell.x < fixXCount;
            mouseInFixedRows = cell.y < fixYCount;
            if ((mouseInFixedCols || mouseInFixedRows) && editConfigurator)
                editConfigurator->RemoveLocalSelections();
        }
        vPoint<int32_t> pressed = cell;
        if (Held(shift, vssRightButton) && IsInSelection(pressed)) {
            // The host opens its menu over the selection as it stands.
            CursorPos = cell;
            CheckInvalidating(false, false);
            return;
        }
        const bool inFixedRows = cell.y < fixYCount;
        const bool inFixedCols = cell.x < fixXCount;
        if (ctrl && allowMultiSelect) {
            // From the first scrolled column to the last: with fixXCount 1, colCount 6 and row 3
            // the band is {1, 3, 5, 3}.
            vRect<int32_t> rowBand{fixXCount, cell.y, colCount - 1, cell.y};
            if (inFixedRows && allowFixedSelect && !lineSelect) {
                vRect<int32_t> band{cell.x, fixYCount, cell.x, rowCount - 1};
                BreakSelectionVert(selections, band, true, true);
            } else if (inFixedCols && allowFixedSelect) {
                BreakSelection(selections, rowBand, true, true);
            } else if (!inFixedRows && !inFixedCols) {
                if (lineSelect) {
                    BreakSelection(selections, rowBand, true, true);
                    CursorPos = cell;
                } else {
                    const vRect<int32_t> one{cell.x, cell.y, cell.x, cell.y};
                    // {0, 0, 0, 0} as the only entry stands for no selection yet, so a Ctrl press
                    // on cell (4,7) replaces it with {4, 7, 4, 7}; otherwise the cell is added as
                    // a further entry.
                    if (selections.count == 1 && selections.ItemAt(0) == vRect<int32_t>{0, 0, 0, 0})
                        selections.ItemAt(0) = one;
                    else
                        selections.Add(one);
                }
            }
        } else if (Held(shift, vssShift)) {
            MoveSelectionEnd(cell);
        } else if (inFixedCols && inFixedRows && allowFixedSelect) {
            SelectAll(true, false);
        } else {
            anchorCol = cell.x;
            anchorRow = cell.y;
            MoveSelectionEnd({anchorCol, anchorRow});
        }
        RaiseClickEvent(cell.x, cell.y, x, y, false);
        CheckInvalidating(false, false);
    }
    SendAt(*this, VCN_MOUSEDOWN, cell, x, y);
}

void vCellEngine::MouseUp(int32_t x, int32_t y, vShiftState& shift)
{
    HandlerStart start(*this, x, y, shift);
    if (!mouseInFixedCols && !mouseInFixedRows && inplaceEdit && inplaceEdit->MouseButtonDown) {
        inplaceEdit->MouseUp(x, y, shift);
        MouseButtonDown = false;
        return;
    }
    mouseInFixedCols = mouseInFixedRows = false;
    MouseButtonDown = false;
    mouseDownInCells = false;
    if (vCellObject* object = ObjectAt(*this, ownObjectIndex)) {
        object->objState &= uint8_t(~1u);
        if (DrawLastOwn(x, y, true)) {
            ownObjectIndex = -1;
            return;
        }
    }
    const vPoint<int32_t> cell = DetectCellAtMouse(x, y);
    SendAt(*this, VCN_MOUSEUP, cell, x, y);

    // MouseMove has already stored the new size, so the release only repaints and tells the host.
    if (resizing) {
        resizing = false;
        CheckInvalidating(true, false);
        SendAt(*this, VCN_SIZINGEND, cell, x, y);
        Notify(VCN_CHANGED);
    }
    if (colMoving || rowMoving) {
        HideMCell(miDropMark);
        const vPoint<int32_t> from = markCells[miDragStart];
        // A drop counts only over a scrolled line of the grid's cells.
        const bool onCells = OverPaintedCell(*this, x, y);
        // With one fixed column, a drag from column 2 dropped on column 5 calls MoveColumn(2, 5);
        // a drop on column 2 or on column 0 moves nothing.
        if (colMoving && onCells && cell.x >= fixXCount && cell.x < colCount && from.x != cell.x) {
            MoveColumn(from.x, cell.x);
            CheckInvalidating(true, false);
        } else if (rowMoving && onCells && cell.y >= fixYCount && cell.y < rowCount && from.y != cell.y) {
            MoveRow(from.y, cell.y);
            CheckInvalidating(true, false);
        }
        // The flags go down before the cursor kind is chosen, or it could stay 3. VCN_MOVINGEND
        // and VCN_CHANGED follow even when nothing moved.
        colMoving = rowMoving = false;
        CheckCursorTypeC(cell.x, cell.y);
        SendAt(*this, VCN_MOVINGEND, cell, x, y);
        Notify(VCN_CHANGED);
    }
}

void vCellEngine::MouseMove(int32_t x, int32_t y, vShiftState& shift)
{
    HandlerStart start(*this, x, y, shift);
    const bool ctrl = Held(shift, vssCtrl);
    const bool left = Held(shift, vssLeftButton);
    // A release the host never delivered.
    if (!left && MouseButtonDown)
        MouseUp(Plus(x, XOffset), Plus(y, YOffset), shift);

    vPoint<int32_t> cell{-1, -1};
    bool taken = false;
    if (!ctrl && !mouseInFixedCols && !mouseInFixedRows && inplaceEdit) {
        if (inplaceEdit->IsInPixRect(x, y) && inplaceEdit->MouseButtonDown) {
            inplaceEdit->MouseMove(x, y, shift);
            return;
        }
        if (MouseButtonDown) {
            // A press that began in the editor is dragged out of it.
            cell = DetectCellAtMouse(x, y);
            taken = true;
            EndEdit(false, true);
        }
    }
    if (!taken)
        cell = DetectCellAtMouse(x, y);
    platform::GridSystemSeam.Current().Pause(1);

    // Objects follow the mouse first. While one holds the press, neither selection nor scrolling
    // happens, even where the object itself does not take the move.
    if (ProcessOwnMouseMove(x, y, cell, shift, false) || mouseDownInCells)
        return;

    if (resizing) {
        const bool columns = resizeSizes != &rowHeights;
        const int64_t moved = columns ? int64_t(x) - LastMousePos.x : int64_t(y) - LastMousePos.y;
        // Each size is worked out from the press, not from the previous move. Pressed at x 200
        // with size 64, a mouse at 230 gives 94 and one at 100 gives -36, which becomes 0. The
        // upper limit is the largest value the int16_t sizes can hold.
        int64_t size = resizeStartSize + moved;
        size = size < 0 ? 0 : size > 0x7FFF ? 0x7FFF : size;
        if (int16_t* stored = vgridgeom::LineSize(columns ? colWidths : rowHeights, resizeLine))
            *stored = int16_t(size);
        PaintFixedFrom(resizeLine, !columns);
        return;
    }

    // The headers of the scrolled columns belong to their sort buttons.
    if (allowVSort && cell.y < fixYCount && cell.x >= fixXCount)
        return;
    if (!MouseButtonDown)
        CheckCursorTypeC(cell.x, cell.y);

    if (colMoving || rowMoving) {
        if (colMoving && cell.x >= fixXCount)
            ShowMCell(miDropMark, {cell.x, 0});
        else if (rowMoving && cell.y >= fixYCount)
            ShowMCell(miDropMark, {0, cell.y});
        return;
    }

    if (left && MouseButtonDown && !(ctrl && lineSelect)) {
        const bool overFixed = cell.x < fixXCount || cell.y < fixYCount;
        // With fixXCount 1 and firstCellX 4, a selection dragged onto column 0 scrolls, since 4 >
        // 1 means there are columns to scroll back to. With firstCellX 1 there are none, and the
        // selection end moves onto the fixed cell instead. A drag that began in a header skips
        // that second test.
        const bool scroll = (mouseInFixedRows && cell.x < firstCellX) ||
                            (mouseInFixedCols && cell.y < firstCellY) ||
                            (!mouseInFixedRows && !mouseInFixedCols && overFixed &&
                             ((cell.x < firstCellX && firstCellX > fixXCount) ||
                              (cell.y < firstCellY && firstCellY > fixYCount)));
        if (scroll) {
            MouseLeave(Plus(x, XOffset), Plus(y, YOffset), shift);
            PaintCells(false, false, false);
            // A negative delay counts as 0; cast directly, -1 would become 4294967295.
            platform::GridSystemSeam.Current().Pause(uint32_t(autoScrollDelay < 0 ? 0 : autoScrollDelay));
        } else if (!ctrl && RememberInvalidateObjects()) {
            if (editConfigurator && editConfigurator->IsLocalSelections())
                editConfigurator->RemoveLocalSelections();
            MoveSelectionEnd(cell);
            CheckInvalidating(false, false);
        }
    }
    SendAt(*this, VCN_MOUSEMOVE, cell, x, y);
}

void vCellEngine::MouseDblClick(int32_t x, int32_t y, vShiftState& shift)
{
    HandlerStart start(*this, x, y, shift);
    const vPoint<int32_t> cell = DetectCellAtMouse(x, y);
    if (cell.x == -1 || detect.hitRect.right == 0)
        return;
    ownObjectIndex = FirstOwner(*this, cell);
    ownObjectRect = detect.hitRect;
    ownObjectCol = cell.x;
    ownObjectRow = cell.y;
    if (vCellObject* object = ObjectAt(*this, ownObjectIndex)) {
        // Such an object takes the second press as a plain one, so fast clicks on it each count;
        // no VCN_DBLCLICK is sent.
        if (!object->allowDblClick) {
            MouseDown(Plus(x, XOffset), Plus(y, YOffset), shift);
            return;
        }
    }
    if (cell.x >= fixXCount && cell.y >= fixYCount && allowEdit) {
        if (inplaceEdit && editCol == cell.x && editRow == cell.y)
            inplaceEdit->MouseDblClick(x, y, shift);
        else
            TryCreateEdit(Plus(x, XOffset), Plus(y, YOffset), cell.x, cell.y, &shift, false, false);
    }
    RaiseClickEvent(cell.x, cell.y, x, y, true);
}

bool vCellEngine::MouseLeave(int32_t x, int32_t y, vShiftState& shift)
{
    HandlerStart start(*this, x, y, shift);
    // Without a drag of the sheet's own, this only lets the tracked object go and returns false;
    // true means a drag was going on.
    if (!MouseButtonDown || mouseDownInCells) {
        vPoint<int32_t> none{0, 0};
        ProcessOwnMouseMove(x, y, none, shift, true);
        return false;
    }
    // The left button is added because MouseMove treats MouseButtonDown without it as a lost
    // release and would end the resize through MouseUp.
    if (resizing) {
        // The border follows the mouse outside the host too.
        shift.Include(vssLeftButton);
        MouseMove(Plus(x, XOffset), Plus(y, YOffset), shift);
        return true;
    }
    if (!allowMoveSelectionWithMouseDown)
        return true;

    // Step the current cell towards the mouse.
    const int32_t top = CalcRowHeights(0, fixYCount - 1, false);
    const int32_t leftEdge = CalcColWidths(0, fixXCount - 1, false);
    vBorders dirs;
    if (x < leftEdge)
        dirs.Include(vbsLeft);
    else if (x > VisualWidth)
        dirs.Include(vbsRight);
    if (y < top)
        dirs.Include(vbsUp);
    else if (y > VisualHeight)
        dirs.Include(vbsDown);
    const auto both = [&](vBorderSet a, vBorderSet b, vBorderSet combined) {
        if (dirs.Contains(a) && dirs.Contains(b))
            dirs.Include(combined);
    };
    both(vbsLeft, vbsUp, vbsLineStart);
    both(vbsRight, vbsUp, vbsLineEnd);
    both(vbsRight, vbsDown, vbsWordRight);
    both(vbsLeft, vbsDown, vbsWordLeft);
    // A drag along the fixed columns lies left of leftEdge the whole time, so without this each
    // step down would also step left. The test for the fixed rows does the same for up.
    if (mouseInFixedCols)
        dirs.Exclude(vbsLeft);
    if (mouseInFixedRows)
        dirs.Exclude(vbsUp);

    vShiftState stepShift;
    // A last selection of {0, 0, 0, 0} counts as none and steps without Shift; with any other the
    // step carries Shift.
    if (selections.count > 0 && !(selections.ItemAt(selections.count - 1) == vRect<int32_t>{0, 0, 0, 0}))
        stepShift.Include(vssShift);
    uint16_t key = 0;
    KeyDown(key, stepShift, &dirs);
    if (dirs.Contains(vbsLeft) || dirs.Contains(vbsRight))
        autoScrollDelay = autoScrollDelayH;
    else if (dirs.Contains(vbsUp) || dirs.Contains(vbsDown))
        autoScrollDelay = autoScrollDelayV;
    return true;
}

void vCellEngine::MouseWheel(vShiftState& shift, int32_t delta, int32_t x, int32_t y, bool& handled)
{
    HandlerStart start(*this, x, y, shift);
    // A wheel step is a Ctrl+Up or Ctrl+Down key press.
    shift.Include(vssCtrl);
    // A delta of 0 counts as down.
    uint16_t key = delta > 0 ? keyUp : keyDown;
    vBorders dirs;
    dirs.Include(delta > 0 ? vbsUp : vbsDown);
    KeyDown(key, shift, &dirs);
    if (!InformedObject)
        return;
    InformedObject->IntArgs[0] = x;
    InformedObject->IntArgs[1] = y;
    Notify(VCN_MOUSEWHEEL);
    // IntArgs[0] carries x to the host and its answer back, so the host must write 0 there to
    // leave the wheel unhandled. The host is tested again because the call may have detached it.
    handled = InformedObject && InformedObject->IntArgs[0] != 0;
}

void vCellEngine::RaiseClickEvent(int32_t col, int32_t row, int32_t x, int32_t y, bool doubleClick)
{
    if (!InformedObject)
        return;
    const vPoint<int32_t> cell{col == -1 ? CursorPos.x : col, row == -1 ? CursorPos.y : row};
    SendAt(*this, doubleClick ? VCN_DBLCLICK : VCN_CLICK, cell, x, y);
}

void vCellEngine::CheckCursorTypeC(int32_t col, int32_t row)
{
    // The null keeps the test from touching resizeLine, which a running resize depends on.
    if (IsMouseOnColRowResizeLine(col, row, true, nullptr))
        CursorKind = 1;
    else if (IsMouseOnColRowResizeLine(col, row, false, nullptr))
        CursorKind = 2;
    else
        CursorKind = colMoving || rowMoving ? 3 : 0;
    if (inplaceEdit && col == editCol && row == editRow)
        CursorKind = editConfigurator ? editConfigurator->GetCursorType(this, col, row) : 4;
}

bool vCellEngine::ProcessOwnMouseMove(int32_t x, int32_t y, vPoint<int32_t>& cell, vShiftState&, bool leave)
{
    // No hit rectangle means the mouse is over no cell, which is treated as leaving.
    if (detect.hitRect.right == 0)
        leave = true;
    const uint8_t pressedBits = MouseButtonDown ? 3 : 0;
    // With the button up, the tracked object changes with the cell under the mouse; with it down,
    // the object already tracked stays the tracked one.
    if (ownObjectIndex == -1 || !MouseButtonDown) {
        const int32_t next = leave ? -1 : FirstOwner(*this, cell);
        vCellObject* old = ObjectAt(*this, ownObjectIndex);
        if (old && old->mouseActive) {
            if (ownObjectIndex != next) {
                old->objState = uint8_t((old->objState & ~3u) | pressedBits);
                if (!inplaceEdit)
                    DrawLastOwn(x, y, true);
            }
            if (leave) {
                ownObjectIndex = -1;
                return true;
            }
        }
        ownObjectIndex = next;
        ownObjectRect = detect.hitRect;
        ownObjectCol = cell.x;
        ownObjectRow = cell.y;
        vCellObject* now = ObjectAt(*this, next);
        if (now && now->mouseActive) {
            const bool pressed = (now->objState & 1) != 0;
            // Redrawn only on a change: entering with the button up takes the low bits from 0 to
            // 2, entering with it held to 3, and the higher bits are kept.
            if (pressed != MouseButtonDown || (now->objState & 2) == 0) {
                now->objState = uint8_t((now->objState & ~3u) | (MouseButtonDown ? 1 : 0) | 2);
                if (!inplaceEdit)
                    DrawLastOwn(x, y, true);
            }
            return true;
        }
        return false;
    }
    vCellObject* object = ObjectAt(*this, ownObjectIndex);
    if (!object || !object->mouseActive)
        return false;
    const vRect<int32_t>& r = object->rect;
    const bool inside =
        !leave && r.left <= cell.x && cell.x <= r.right && r.top <= cell.y && cell.y <= r.bottom;
    const bool pressed = (object->objState & 1) != 0;
    const bool hot = (object->objState & 2) != 0;
    // The pressed look follows the mouse: with a rect of {2, 1, 4, 1}, cell (5,1) clears both bits
    // and (4,1) sets them again. The move is taken even outside, so dragging off a button selects
    // nothing.
    if (inside != pressed || inside != hot) {
        object->objState = uint8_t((object->objState & ~3u) | (inside ? 3 : 0));
        if (!inplaceEdit)
            DrawLastOwn(x, y, false);
    }
    return true;
}
