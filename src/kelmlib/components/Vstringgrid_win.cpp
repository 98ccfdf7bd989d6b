/*
 * Paints a string grid cell by cell and adds row states, background pictures, outside scroll bars,
 * row moves, insertion marks and clipboard transfer. Paint stores the layout, selection, focus and
 * target canvas in members that DrawLines and DrawCells then read, so these rely on Paint having
 * set them. Mouse, key and wheel handling is bracketed by ProcessMiscChange(true) and
 * ProcessMiscChange(false), which report a moved current cell. SizeChanged refits the bars, the
 * stretched column and the row states. Components set from outside are watched, and Notification
 * clears their fields when they go.
 */
#include "kelmlib/components/Vstringgrid_win.h"

#include "classlib/win/Forms.h"
#include "kelmlib/base/Gridtext_win.h"
#include "kelmlib/components/Droppedfiles_win.h"
#include "kelmlib/components/Gridpaint.h"
#include "kelmlib/components/Vcldesktop_win.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Runs a function when the scope ends.
template <class F>
struct ScopeEnd {
    F f;
    ~ScopeEnd() { f(); }
};
// Lets a caller write ScopeEnd close{lambda} without naming the lambda's type, which cannot be
// spelled out.
template <class F>
ScopeEnd(F) -> ScopeEnd<F>;

// An event of the grid as a handler of the rest of its arguments: the grid as the sender, nothing
// when the event is not set.
template <class Event>
auto FromGrid(const Event& event, TVStringGrid* grid)
{
    // The event is captured by reference and tested at each call, so the handler must not outlive
    // the event; in exchange, an event cleared between two calls is no longer fired.
    return [&event, grid](auto&&... args) {
        if (event)
            event(grid, std::forward<decltype(args)>(args)...);
    };
}

bool IsTransferDigit(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '+' || c == '-';
}

// A movable global block holding the bytes, handed to the clipboard in the format; a block the
// clipboard does not take is freed. False when nothing was put there.
bool PutOnClipboard(UINT format, const void* bytes, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (!block)
        return false;
    void* data = GlobalLock(block);
    if (!data) {
        GlobalFree(block);
        return false;
    }
    memcpy(data, bytes, size);
    GlobalUnlock(block);
    // Once the clipboard has taken the block, the system owns it: it must not be freed or written
    // to here any more.
    if (SetClipboardData(format, block))
        return true;
    GlobalFree(block);
    return false;
}

// The topmost form above the control, or null when the top of its parents is no form.
TForm* ParentFormOf(const TControl* control)
{
    TWinControl* top = control->GetParent();
    if (!top)
        return nullptr;
    // Climbs to the very top, so for a form placed inside another form the outer one is the
    // answer.
    while (top->GetParent())
        top = top->GetParent();
    return dynamic_cast<TForm*>(top);
}

// The window is the form's or lies inside it.
bool InForm(TForm* form, HWND window)
{
    if (!form || !window || !form->HandleAllocated())
        return false;
    HWND own = form->Handle;
    return window == own || IsChild(own, window);
}

} // namespace

AnsiString GetTransferTextFromGrid(TStringGrid* grid, const TGridRect& rect, bool clear,
                                   const AnsiString& clearValue, bool digitsOnly)
{
    TGridRect r = SortGridRect(rect);
    // A rectangle that lies wholly at negative indexes gives an empty text; one that only begins
    // there is cut to start at 0.
    if (r.Right < 0 || r.Bottom < 0)
        return AnsiString();
    r.Left = std::max(r.Left, 0);
    r.Top = std::max(r.Top, 0);
    std::string text;
    for (int row = r.Top; row <= r.Bottom; ++row) {
        for (int col = r.Left; col <= r.Right; ++col) {
            const AnsiString cell = grid->GetCell(col, row);
            if (digitsOnly) {
                const char* s = cell.c_str();
                // Only the leading run of number characters is kept: "12,5 kg" gives "12,5", "1
                // 250" gives "1" and "abc" gives an empty field. The tab still follows, so the
                // columns stay aligned.
                size_t n = 0;
                while (s[n] && IsTransferDigit(s[n]))
                    ++n;
                text.append(s, n);
            } else {
                text += cell.str();
            }
            // The rectangle may reach past the grid: such cells still add their fields to the
            // text, but clearing stops at the grid's size.
            if (clear && col < grid->ColCount && row < grid->RowCount)
                grid->SetCell(col, row, clearValue);
            // Tabs stand between fields only, while each row, the last one too, ends in a line
            // break: a 2 by 2 block gives a, tab, b, break, c, tab, d, break.
            if (col < r.Right)
                text += '\t';
            // With Right at INT_MAX the loop condition would hold for any int and the increment
            // would overflow, so the loop is left by hand; the row loop does the same.
            if (col == INT_MAX)
                break;
        }
        text += "\r\n";
        if (row == INT_MAX)
            break;
    }
    return AnsiString(text);
}

// ---------------------------------------------------------------------------------------------
// TVStringGrid

TVStringGrid::TVStringGrid(TComponent* owner) : TStringGrid(owner) {}

// The handlers put on the bars hold a pointer to this grid. They have to be replaced by the host's
// own before the grid is gone, or the next scroll would call into freed memory.
TVStringGrid::~TVStringGrid()
{
    // The bars the grid drives keep working without it.
    ReleaseScrollBar(scrollHorz_, horzChange_, horzEnter_);
    ReleaseScrollBar(scrollVert_, vertChange_, vertEnter_);
}

void TVStringGrid::Watch(TComponent* oldOne, TComponent* newOne)
{
    if (oldOne && oldOne != newOne)
        oldOne->RemoveFreeNotification(this);
    // The notification makes a component with another owner report its end to this grid's
    // Notification; without it the field would go on pointing at a destroyed object.
    if (newOne)
        newOne->FreeNotification(this);
}

void TVStringGrid::SetWallPaper(TImage* const& image)
{
    Watch(wallPaper_, image);
    wallPaper_ = image;
}

void TVStringGrid::SetImage(TImage*& field, TImage* image)
{
    if (field == image)
        return;
    Watch(field, image);
    field = image;
    Invalidate();
}

void TVStringGrid::SetStateImages(TImageList* const& list)
{
    Watch(stateImages_, list);
    stateImages_ = list;
    // The state array is made with the first list and kept when one list replaces another, so the
    // row states survive the change; setting null drops them.
    if (list && !states_)
        CreateStateArray();
    else if (!list)
        states_.reset();
    Invalidate();
}

void TVStringGrid::SetCacheCellDraw(const bool& value)
{
    // Turning the cache on makes no bitmap yet: the next Paint does. Turning it off frees the
    // bitmap at once.
    cacheCellDraw_ = value;
    if (!value)
        cellCache_.reset();
    Invalidate();
}

void TVStringGrid::Notification(TComponent* component, TOperation operation)
{
    TStringGrid::Notification(component, operation);
    if (operation != opRemove || !component)
        return;
    // The tests are not chained with else because one component may stand in several fields, such
    // as one image for both cell backgrounds, and each of them has to be cleared.
    if (component == stateImages_) {
        stateImages_ = nullptr;
        states_.reset();
        Invalidate();
    }
    if (component == cellBkImage_ || component == cellBkImageSel_) {
        if (component == cellBkImage_)
            cellBkImage_ = nullptr;
        if (component == cellBkImageSel_)
            cellBkImageSel_ = nullptr;
        Invalidate();
    }
    if (component == wallPaper_)
        wallPaper_ = nullptr;
    if (component == scrollHorz_)
        ReleaseScrollBar(scrollHorz_, horzChange_, horzEnter_);
    if (component == scrollVert_)
        ReleaseScrollBar(scrollVert_, vertChange_, vertEnter_);
}

// ---------------------------------------------------------------------------------------------
// TVStringGrid: external scroll bars

void TVStringGrid::SetExtScrollBarHorz(TScrollBar* const& bar)
{
    TakeScrollBar(scrollHorz_, bar, horzChange_, horzEnter_, false);
}

void TVStringGrid::SetExtScrollBarVert(TScrollBar* const& bar)
{
    TakeScrollBar(scrollVert_, bar, vertChange_, vertEnter_, true);
}

void TVStringGrid::TakeScrollBar(TScrollBar*& field, TScrollBar* bar, TNotifyEvent& change,
                                 TNotifyEvent& enter, bool vertical)
{
    if (field == bar)
        return;
    // The old bar gets its handlers back first, because change and enter hold that bar's saved
    // handlers and are about to be overwritten with those of the new one.
    ReleaseScrollBar(field, change, enter);
    if (!bar)
        return;
    field = bar;
    bar->FreeNotification(this);
    // The host's handlers are put aside, not chained: they do not run while the grid drives the
    // bar. ReleaseScrollBar writes them back over whatever the bar then has, so a handler set on
    // the bar in the meantime is lost.
    change = bar->OnChange;
    enter = bar->OnEnter;
    bar->OnChange = [this, vertical](TObject*) { ScrollBarChanged(vertical); };
    bar->OnEnter = [this](TObject*) { FocusFromScrollBar(); };
    SetScrollRanges();
}

void TVStringGrid::ReleaseScrollBar(TScrollBar*& bar, TNotifyEvent& change, TNotifyEvent& enter)
{
    TScrollBar* old = bar;
    bar = nullptr;
    if (!old)
        return;
    // A bar that is going keeps nothing.
    if (!old->Destroying()) {
        old->OnChange = change;
        old->OnEnter = enter;
        old->RemoveFreeNotification(this);
    }
    change = nullptr;
    enter = nullptr;
}

void TVStringGrid::SetScrollRanges()
{
    // A bar's position is a row or column index, fixed ones left out: 10 rows with 1 fixed give
    // the range 1 to 9. Position and page size are passed on as they stand; UpdateScrollPositions
    // sets those.
    if (scrollVert_)
        scrollVert_->SetParams(FixedRows, RowCount - 1, scrollVert_->Position, scrollVert_->PageSize);
    if (scrollHorz_)
        scrollHorz_->SetParams(FixedCols, ColCount - 1, scrollHorz_->Position, scrollHorz_->PageSize);
}

void TVStringGrid::UpdateScrollPositions()
{
    if (scrollVert_) {
        scrollVert_->Position = TopRow;
        scrollVert_->PageSize = VisibleRowCount;
    }
    if (scrollHorz_) {
        scrollHorz_->Position = LeftCol;
        scrollHorz_->PageSize = VisibleColCount;
    }
}

void TVStringGrid::ScrollBarChanged(bool vertical)
{
    TScrollBar* bar = vertical ? scrollVert_ : scrollHorz_;
    if (!bar)
        return;
    if (vertical)
        TopRow = bar->Position;
    else
        LeftCol = bar->Position;
    // The grid takes the focus only from a bar that has it, as after a click on the bar; a
    // position changed by code leaves the focus where it is.
    if (bar->Focused())
        FocusFromScrollBar();
}

void TVStringGrid::FocusFromScrollBar()
{
    // Only to a grid that can take the focus: shown and enabled, its window too.
    if (!CanFocus() || !HandleAllocated() || !IsWindowVisible(Handle) || !IsWindowEnabled(Handle))
        return;
    SetFocus();
}

void TVStringGrid::TopLeftChanged()
{
    UpdateScrollPositions();
    TStringGrid::TopLeftChanged();
}

void TVStringGrid::SizeChanged(int oldColCount, int oldRowCount)
{
    TStringGrid::SizeChanged(oldColCount, oldRowCount);
    // The ranges come before CheckResize, which ends by writing the positions: after rows were
    // added, the new top row may lie beyond the bar's old maximum.
    SetScrollRanges();
    CheckResize();
    // Called for its side effect: it brings an existing state array to the new number of rows.
    States();
}

void TVStringGrid::Resize()
{
    CheckResize();
    TStringGrid::Resize();
}

void TVStringGrid::CheckResize()
{
    // A ClientCol of -1 stands for column 0. Any other index outside the grid stretches no column,
    // but the bars are still updated below.
    const int col = ClientCol == -1 ? 0 : ClientCol;
    if (AutoResizeColumns && col >= 0 && col < ColCount) {
        std::vector<int> others;
        for (int c = 0; c < ColCount; ++c)
            if (c != col)
                others.push_back(ColWidths[c]);
        // The stretched column's width is worked out from the grid's width, the widths of all the
        // other columns and the line width, so it must itself be left out of the list.
        ColWidths[col] = ClientColumnWidth(Width, others.data(), int(others.size()), GridLineWidth);
    }
    UpdateScrollPositions();
}

// ---------------------------------------------------------------------------------------------
// TVStringGrid: rows

void TVStringGrid::CopyCell(int fromCol, int fromRow, int toCol, int toRow)
{
    SetCell(toCol, toRow, GetCell(fromCol, fromRow));
    SetCellObject(toCol, toRow, GetCellObject(fromCol, fromRow));
}

void TVStringGrid::AddRows(int at, int count, const AnsiString&)
{
    if (count <= 0)
        return;
    const int old = RowCount;
    // The sum is taken in 64 bits, since two large ints would overflow before they could be
    // compared.
    if (int64_t(old) + count > INT_MAX)
        throw EInvalidGridOperation("Too many rows");
    // Positions are brought into 0 to the old row count: a negative one inserts at the top, one
    // past the end, INT_MAX included, appends.
    at = at == INT_MAX ? old : std::clamp(at, 0, old);
    RowCount = old + count;
    const int cols = ColCount;
    for (int col = 0; col < cols; ++col) {
        // The rows below the gap move down from the last one up, so that none is overwritten
        // before it is copied. With 5 rows, at 2 and count 3, rows 4, 3 and 2 go to 7, 6 and 5;
        // then rows 2, 3 and 4 are emptied.
        for (int row = old - 1; row >= at; --row)
            CopyCell(col, row, col, row + count);
        for (int row = at; row < at + count; ++row) {
            SetCell(col, row, AnsiString());
            SetCellObject(col, row, nullptr);
        }
    }
}

void TVStringGrid::AddCols(int, int, const AnsiString&) {}

void TVStringGrid::DelSelectionRows()
{
    const TGridRect selection = Selection;
    const int rows = RowCount;
    if (selection.Top < 0 || selection.Top >= rows)
        return;
    // A selection reaching past the last row is cut to it. With 10 rows and rows 3 to 5 selected,
    // n is 3: rows 6 to 9 are copied to 3 to 6, top one first, and the count drops to 7.
    const int n = std::min(selection.Bottom, rows - 1) - selection.Top + 1;
    const int cols = ColCount;
    for (int col = 0; col < cols; ++col)
        for (int row = selection.Top + n; row < rows; ++row)
            CopyCell(col, row, col, row - n);
    // The count shrinks last: the rows cut off are the sources of the copies above.
    RowCount = rows - n;
}

bool TVStringGrid::MoveRow(int row, bool down)
{
    const int rows = RowCount;
    // 64 bits keep the neighbour of row INT_MAX from overflowing before the range check. The
    // neighbour may not be a fixed row: with 1 fixed row, row 1 cannot move up, as other is 0.
    const int64_t other = down ? int64_t(row) + 1 : int64_t(row) - 1;
    if (row < 0 || row >= rows || other < FixedRows || other >= rows)
        return false;
    const int cols = ColCount;
    for (int col = 0; col < cols; ++col) {
        // Text and object are held in locals because CopyCell overwrites this row before they are
        // written to the other one.
        const AnsiString text = GetCell(col, row);
        TObject* object = GetCellObject(col, row);
        CopyCell(col, int(other), col, row);
        SetCell(col, int(other), text);
        SetCellObject(col, int(other), object);
    }
    return true;
}

vArray<char>* TVStringGrid::States()
{
    // The array is brought in step with RowCount on each request, so code that indexes it should
    // come through here and not use states_ directly. The result is null while there is no array.
    if (states_ && states_->count != RowCount)
        states_->SetSize(RowCount);
    return states_.get();
}

void TVStringGrid::CreateStateArray()
{
    states_ = std::make_unique<vArray<char>>();
    states_->SetClearingValueCopy('\0');
    states_->SetSize(RowCount);
}

char TVStringGrid::GetRowState(int row)
{
    // State 0 also stands for no array and for a row out of range; DrawCell draws no state image
    // for it.
    vArray<char>* states = States();
    if (!states || row < 0 || row >= states->count)
        return 0;
    return states->data[row];
}

void TVStringGrid::SetRowState(int row, char state)
{
    vArray<char>* states = States();
    if (!states || row < 0 || row >= states->count)
        return;
    states->data[row] = state;
    InvalidateRow(row);
}

// ---------------------------------------------------------------------------------------------
// TVStringGrid: insertion point and hot-insert cell

void TVStringGrid::RepaintAround(int point)
{
    // Insertion point n lies between rows n - 1 and n, and both may show part of the line: point 4
    // repaints rows 3 and 4, point 0 only row 0, and a negative point nothing.
    if (point > 0)
        InvalidateRow(point - 1);
    if (point >= 0)
        InvalidateRow(point);
}

void TVStringGrid::SetInsertionLinePos(const int& value)
{
    if (value == insertionPos_)
        return;
    // The rows around the old point are repainted to wipe the line there, those around the new one
    // to draw it.
    RepaintAround(insertionPos_);
    insertionPos_ = value;
    RepaintAround(insertionPos_);
}

void TVStringGrid::SetInsertionLine(int X, int Y)
{
    int point = insertionPointMargin;
    // Left of the margin width the point is the margin's, whatever row the pointer is over;
    // further right it is worked out from the cell under the pointer, its top and bottom and the
    // present point.
    if (X >= insertionMarginWidth) {
        int col = -1, row = -1;
        MouseToCell(X, Y, col, row);
        const TRect cell = CellRect(col, row);
        point = InsertionPointFor(insertionPos_, X, Y, row, cell.top, cell.bottom);
    }
    SetInsertionLinePos(point);
}

int TVStringGrid::CheckNeedInsertionLine(int row) const
{
    // The :: is needed: inside the class the member of the same name hides the free function.
    return ::CheckNeedInsertionLine(insertionPos_, row);
}

void TVStringGrid::MoveHotInsertCell(int x, int y)
{
    const int oldX = hotX_, oldY = hotY_;
    hotX_ = x;
    hotY_ = y;
    // The coordinates are stored already, so a repaint caused below finds the new cell. A -1 in
    // either one means that no cell is shown, and nothing is repainted for it.
    if (oldX == x && oldY == y)
        return;
    if (oldX != -1 && oldY != -1)
        InvalidateCell(oldX, oldY);
    if (x != -1 && y != -1)
        InvalidateCell(x, y);
}

void TVStringGrid::DragOver(TObject*, int X, int Y, bool&)
{
    // A column of -1 means that the hot cell is switched off. Otherwise it follows the pointer up
    // and down only and keeps its column; a row of -1 hides it, and the next valid row brings it
    // back.
    if (hotX_ == -1)
        return;
    int col = -1, row = -1;
    MouseToCell(X, Y, col, row);
    MoveHotInsertCell(hotX_, row);
}

// ---------------------------------------------------------------------------------------------
// TVStringGrid: mouse, keys, wheel, changes of the current cell

void TVStringGrid::ProcessMiscChange(bool before)
{
    if (before) {
        savedRow_ = Row;
        savedCol_ = Col;
        return;
    }
    if (!OnMiscChanged)
        return;
    // Both comparisons are made before any handler runs, because a handler may itself move the
    // current cell. A move from column 1, row 2 to column 2, row 3 fires the row event, the column
    // event and then the one for both; a move to column 1, row 3 fires just the first.
    const bool row = Row != savedRow_;
    const bool col = Col != savedCol_;
    const auto fire = [this](MISCTVSTRINGGRIDITEM item) {
        // Tested again for each event, since the handler called before may have cleared it.
        if (OnMiscChanged)
            OnMiscChanged(this, item);
    };
    if (row)
        fire(vsgRowChanged);
    if (col)
        fire(vsgColChanged);
    if (row && col)
        fire(vsgBothChanged);
}

bool TVStringGrid::SelectCell(int ACol, int ARow)
{
    // DrawCell puts the focus image into this column at the current row. Before the base call Row
    // is still the old row, whose image has to go; afterwards the asked-for row is repainted to
    // show it.
    InvalidateCell(focusDrawingCol_, Row);
    const bool result = TStringGrid::SelectCell(ACol, ARow);
    InvalidateCell(focusDrawingCol_, ARow);
    return result;
}

void TVStringGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    ProcessMiscChange(true);
    // Ctrl with the left button is the host's (a drag out of the grid): no selection, no focus.
    if (shift.Contains(ssCtrl) && shift.Contains(ssLeft)) {
        if (OnMouseDown)
            OnMouseDown(this, button, shift, x, y);
    } else {
        TStringGrid::MouseDown(button, shift, x, y);
    }
    ProcessMiscChange(false);
}

void TVStringGrid::MouseMove(TShiftState shift, int x, int y)
{
    ProcessMiscChange(true);
    // While the flag is set the base grid sees no mouse moves and so cannot extend a selection,
    // but the host's event still fires. MouseUp clears the flag.
    if (skipGridMouseMove) {
        if (OnMouseMove)
            OnMouseMove(this, shift, x, y);
    } else {
        TStringGrid::MouseMove(shift, x, y);
    }
    ProcessMiscChange(false);
}

void TVStringGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    ProcessMiscChange(true);
    skipGridMouseMove = 0;
    TStringGrid::MouseUp(button, shift, x, y);
    ProcessMiscChange(false);
}

void TVStringGrid::KeyDown(WORD& key, TShiftState shift)
{
    ProcessMiscChange(true);
    // With the cell editor open the keys are left to it. The shift state is compared as a whole,
    // so Ctrl+Shift+Insert neither copies nor pastes; the key then goes on to the base grid in
    // each case.
    if (!EditorMode && AllowClipboard && key == VK_INSERT) {
        if (shift == TShiftState{ssCtrl})
            hDataCopyClick(this);
        else if (shift == TShiftState{ssShift})
            hDataPasteClick(this);
    }
    TStringGrid::KeyDown(key, shift);
    ProcessMiscChange(false);
}

void TVStringGrid::WndProc(TMessage& message)
{
    if (message.Msg == WM_MOUSEWHEEL) {
        // Only under the pointer, wherever the focus is.
        POINT cursor{};
        RECT window{};
        if (HandleAllocated() && GetCursorPos(&cursor) && GetWindowRect(Handle, &window) &&
            PtInRect(&window, cursor)) {
            ProcessMiscChange(true);
            TStringGrid::WndProc(message);
            ProcessMiscChange(false);
        }
        // Reached with the pointer outside the grid too: the message then counts as handled and
        // the base never sees it.
        message.Result = 1;
        return;
    }
    if (message.Msg == WM_DROPFILES && AcceptsDroppedFiles()) {
        DeliverDroppedFiles(reinterpret_cast<HDROP>(message.WParam), FromGrid(OnNotifyAcceptFiles, this),
                            FromGrid(OnNotifyAcceptFile, this));
        message.Result = 0;
        return;
    }
    TStringGrid::WndProc(message);
}

void TVStringGrid::ComponentMessage(TMessage& message)
{
    // The halves of LParam are read as signed 16-bit numbers because the pointer may be left of or
    // above the grid: 0xFFFB is -5, not 65531. The base still gets the message afterwards.
    if (message.Msg == CM_MOUSELEAVE && OnMouseLeave)
        OnMouseLeave(this, vMouseKeysToVCL(message.WParam), int16_t(LOWORD(message.LParam)),
                     int16_t(HIWORD(message.LParam)));
    TStringGrid::ComponentMessage(message);
}

bool TVStringGrid::IsActiveControlE()
{
    if (!HandleAllocated())
        return false;
    HWND own = Handle;
    HWND focus = GetFocus();
    // While the focus is inside the form, only the grid's own window counts. While it is
    // elsewhere, as in another window, the grid still counts as active if it was the last one
    // focused in its form. Without a form, a focused window inside the grid counts as well.
    if (TForm* form = ParentFormOf(this))
        return InForm(form, focus) ? focus == own : LastFocusedInTopParent(this) == own;
    for (HWND w = focus; w; w = ::GetParent(w))
        if (w == own)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// TVStringGrid: clipboard and dropped files

void TVStringGrid::hDataCopyClick(TObject*)
{
    // The text is built before the clipboard is opened, so other programs are locked out only for
    // the transfer itself.
    const AnsiString text = GetTransferTextFromGrid(this, Selection, false, AnsiString(), false);
    // The grid's own window owns what it puts there.
    if (!OpenClipboard(Handle))
        return;
    ScopeEnd close{[] { CloseClipboard(); }};
    // Emptying makes the window given to OpenClipboard the owner and removes the formats of the
    // earlier content, which would otherwise stay beside the new text.
    EmptyClipboard();
    // The text's locale goes with it, so that the system makes the wide text in its code page; the
    // keyboard layout is left alone.
    const DWORD locale = gridClipboardLocale;
    PutOnClipboard(CF_LOCALE, &locale, sizeof locale);
    // The zero at the end is counted in, as this format marks the end of the text with it.
    PutOnClipboard(CF_TEXT, text.c_str(), size_t(text.Length()) + 1);
}

void TVStringGrid::hDataPasteClick(TObject*)
{
    if (!OpenClipboard(Handle))
        return;
    ScopeEnd close{[] { CloseClipboard(); }};
    if (!IsClipboardFormatAvailable(CF_TEXT))
        return;
    HANDLE block = GetClipboardData(CF_TEXT);
    const char* text = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!text)
        return;
    // The block belongs to the clipboard, so it is unlocked but not freed. Scope objects end in
    // reverse order: the block is unlocked before the clipboard is closed.
    ScopeEnd unlock{[block] { GlobalUnlock(block); }};
    // No further than the block: text from another program need not end in a zero.
    SetTransferTextToGrid(text, size_t(GlobalSize(block)), this);
}

void TVStringGrid::SignalizeCanFileDragAccept(bool accept)
{
    SetAcceptsDroppedFiles(accept);
}

// ---------------------------------------------------------------------------------------------
// TVStringGrid: painting

void TVStringGrid::Paint()
{
    // GDI may gather up to 512 calls before it carries them out. The limit belongs to the thread
    // and stays after this paint.
    GdiSetBatchLimit(512);
    if (cacheCellDraw_ && !cellCache_) {
        cellCache_ = std::make_unique<TBitmap>();
        cellCache_->SetSize(std::max(1, int(DefaultColWidth)), std::max(1, int(DefaultRowHeight)));
    }
    // With the cache, cells are drawn on its bitmap and copied to the window one by one; without
    // it they go straight to the window.
    drawCanvas_ = cacheCellDraw_ && cellCache_ ? static_cast<TCanvas*>(cellCache_->Canvas) : Canvas;
    CalcDrawInfo(drawInfo_);
    const TGridAxisDrawInfo& h = drawInfo_.Horz;
    const TGridAxisDrawInfo& v = drawInfo_.Vert;
    const TGridOptions options = Options;
    const TColor color = Color;
    const TColor fixedColor = FixedColor;
    // Four areas are drawn separately: the fixed corner, the fixed rows, the fixed columns and the
    // scrolled cells. Lines that are switched off are drawn in the background colour, because the
    // cells do not cover the strips between them and old pixels would stay there.
    if (h.EffectiveLineWidth > 0 || v.EffectiveLineWidth > 0) {
        const bool fixedVert = options.Contains(goFixedVertLine),
                   fixedHorz = options.Contains(goFixedHorzLine);
        DrawLines(TRect(0, 0, h.FixedBoundary, v.FixedBoundary), 0, 0, fixedVert, fixedHorz, clBlack,
                  fixedColor);
        DrawLines(TRect(h.FixedBoundary, 0, h.GridBoundary, v.FixedBoundary), LeftCol, 0, fixedVert,
                  fixedHorz, clBlack, fixedColor);
        DrawLines(TRect(0, v.FixedBoundary, h.FixedBoundary, v.GridBoundary), 0, TopRow, fixedVert, fixedHorz,
                  clBlack, fixedColor);
        DrawLines(TRect(h.FixedBoundary, v.FixedBoundary, h.GridBoundary, v.GridBoundary), LeftCol, TopRow,
                  options.Contains(goVertLine), options.Contains(goHorzLine), lineColor_, color);
    }
    // Selection, edge flags and focus are taken once here, so that all the cells of one paint
    // agree.
    paintSelection_ = Selection;
    frameFlags1_ = (options.Contains(goFixedVertLine) ? BF_RIGHT : 0) |
                   (options.Contains(goFixedHorzLine) ? BF_BOTTOM : 0);
    frameFlags2_ =
        (options.Contains(goFixedVertLine) ? BF_LEFT : 0) | (options.Contains(goFixedHorzLine) ? BF_TOP : 0);
    paintFocused_ = IsActiveControlE();
    const TGridDrawState fixed{gdFixed};
    DrawCells(0, 0, 0, 0, h.FixedBoundary, v.FixedBoundary, fixedColor, fixed);
    DrawCells(LeftCol, 0, h.FixedBoundary, 0, h.GridBoundary, v.FixedBoundary, fixedColor, fixed);
    DrawCells(0, TopRow, 0, v.FixedBoundary, h.FixedBoundary, v.GridBoundary, fixedColor, fixed);
    DrawCells(LeftCol, TopRow, h.FixedBoundary, v.FixedBoundary, h.GridBoundary, v.GridBoundary, color,
              TGridDrawState());
    HDC dc = Canvas->Handle;
    // With row selection the focus rectangle goes round the whole selection, after the cells so
    // that none paints over it; DrawCells then leaves out the one of the single cell.
    if (options.Contains(goRowSelect) && DefaultDrawing && paintFocused_) {
        TRect focus = GridRectToScreenRect(paintSelection_, false);
        if (focus.Width() > 0 && focus.Height() > 0)
            DrawFocusRect(dc, &focus);
    }
    // The room right of and below the cells.
    Canvas->Brush->Color = outCellColor_;
    // The right strip ends at the bottom of the cells and the lower one spans the full width, so
    // the two meet without overlapping.
    if (h.GridBoundary < h.GridExtent)
        Canvas->FillRect(TRect(h.GridBoundary, 0, h.GridExtent, v.GridBoundary));
    if (v.GridBoundary < v.GridExtent)
        Canvas->FillRect(TRect(0, v.GridBoundary, h.GridExtent, v.GridExtent));
    // Drawing outside a paint must reach the window, not the cache bitmap.
    drawCanvas_ = Canvas;
}

void TVStringGrid::DrawLines(const TRect& area, int firstCol, int firstRow, bool vertOn, bool horzOn,
                             TColor on, TColor off)
{
    if (area.Width() <= 0 || area.Height() <= 0)
        return;
    // The lines of the off colour first, so that those of the on colour cross them.
    if (!horzOn) {
        DrawAxisLines(area, firstRow, 1, horzOn ? on : off);
        DrawAxisLines(area, firstCol, 0, vertOn ? on : off);
    } else {
        DrawAxisLines(area, firstCol, 0, vertOn ? on : off);
        DrawAxisLines(area, firstRow, 1, horzOn ? on : off);
    }
}

void TVStringGrid::DrawAxisLines(const TRect& area, int firstCell, int major, TColor color)
{
    // Vertical lines step along the columns, horizontal ones along the rows.
    const TGridAxisDrawInfo& axis = major == 0 ? drawInfo_.Horz : drawInfo_.Vert;
    const int width = axis.EffectiveLineWidth;
    // Without a line width there is nothing to draw, and GetExtent below needs a cell index inside
    // the axis.
    if (width <= 0 || firstCell < 0 || firstCell >= axis.GridCellCount)
        return;
    // Room for every line a paint can need: the cells shown of the longer axis and three more.
    const int64_t strokes = int64_t(std::max(drawInfo_.Vert.LastFullVisibleCell - TopRow + FixedRows,
                                             drawInfo_.Horz.LastFullVisibleCell - LeftCol + FixedCols)) +
                            3;
    std::vector<POINT> points;
    // This only reserves memory, hence the cap; the loop itself is bounded by strokes, and none or
    // fewer draws no line.
    points.reserve(size_t(std::clamp<int64_t>(strokes, 0, 1 << 20)) * 2);
    const int start = major == 0 ? area.left : area.top;
    const int stop = major == 0 ? area.right : area.bottom;
    const int minorStart = major == 0 ? area.top : area.left;
    const int minorStop = major == 0 ? area.bottom : area.right;
    // The middle of the line behind the first cell. With start 0, line width 1 and cells 64 wide,
    // the lines lie at 64 and at 64 + 64 + 1 = 129, in the gaps that DrawCells leaves by the same
    // steps.
    int64_t pos = int64_t(start) + (width >> 1) + axis.GetExtent(firstCell);
    // A vertical line of a right-to-left grid sits one pixel further: this grid is left to right.
    for (int cell = firstCell; cell < axis.GridCellCount &&
                               cell <= std::max(axis.LastFullVisibleCell, firstCell) &&
                               pos <= int64_t(stop) + width && int64_t(points.size()) < strokes * 2;) {
        const int p = int(pos);
        if (major == 0) {
            points.push_back(POINT{p, minorStart});
            points.push_back(POINT{p, minorStop});
        } else {
            points.push_back(POINT{minorStart, p});
            points.push_back(POINT{minorStop, p});
        }
        if (++cell >= axis.GridCellCount)
            break;
        pos += int64_t(axis.GetExtent(cell)) + width;
    }
    if (points.empty())
        return;
    // The points are pairs, each a line of its own, so one PolyPolyline call draws all the lines
    // of the axis.
    std::vector<DWORD> counts(points.size() / 2, 2);
    const COLORREF rgb = ColorToRGB(color);
    const int penWidth = GridLineWidth;
    HPEN pen = nullptr;
    // A wide pen from CreatePen has round ends that would stick out of the area; the geometric pen
    // with flat caps stops exactly at the end points.
    if (penWidth > 1) {
        const LOGBRUSH brush{BS_SOLID, rgb, 0};
        pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, DWORD(penWidth), &brush,
                           0, nullptr);
    } else {
        pen = CreatePen(PS_SOLID, penWidth, rgb);
    }
    if (!pen)
        return;
    HDC dc = Canvas->Handle;
    HGDIOBJ old = SelectObject(dc, pen);
    PolyPolyline(dc, points.data(), counts.data(), DWORD(counts.size()));
    // The old pen goes back first, because a pen still selected into a device context must not be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

bool TVStringGrid::SetCellBackground(int row, TGridDrawState state, TColor areaColor)
{
    const TGridOptions options = Options;
    // A selected cell with the focus keeps the normal background unless the options ask for
    // drawing it selected or for whole rows.
    const bool highlighted =
        state.Contains(gdSelected) && (!state.Contains(gdFocused) || options.Contains(goDrawFocusSelected) ||
                                       options.Contains(goRowSelect));
    const uint32_t shade = RowShade(ColorToRGB(areaColor), row, state.Contains(gdFixed), darkenCoef_);
    if (!highlighted) {
        // The shade depends on the row and on whether the cell is fixed. A selected cell is tinted
        // from this same shade when a coefficient is set; with 0 it takes the system's highlight
        // colours, or a selection picture if there is one.
        drawCanvas_->Brush->Color = TColor(shade);
    } else if (selectionColorCoef_ != 0) {
        drawCanvas_->Brush->Color = TColor(SelectionTint(shade, selectionColorCoef_));
    } else if (!cellBkImageSel_) {
        drawCanvas_->Brush->Color = clHighlight;
        drawCanvas_->Font->Color = clHighlightText;
    }
    return highlighted;
}

void TVStringGrid::DrawCells(int firstCol, int firstRow, int startX, int startY, int stopX, int stopY,
                             TColor color, TGridDrawState include)
{
    HDC dc = Canvas->Handle;
    const TGridOptions options = Options;
    const bool defaultDrawing = DefaultDrawing;
    const int cols = ColCount, rows = RowCount, col0 = Col, row0 = Row;
    const bool editing = options.Contains(goEditing) && EditorMode;
    const int pictureWidth = DefaultColWidth, pictureHeight = DefaultRowHeight;
    // Positions are summed in 64 bits, so that very large cells cannot overflow before the
    // comparison with the end of the area.
    int64_t y = startY;
    for (int row = firstRow; row < rows && y < stopY; ++row) {
        const int height = RowHeights[row];
        int64_t x = startX;
        for (int col = firstCol; col < cols && x < stopX; ++col) {
            const int width = ColWidths[col];
            const TRect r(int(x), int(y), int(x + width), int(y + height));
            // The position moves on before any continue, so a cell that is skipped still takes up
            // its room.
            x += int64_t(width) + drawInfo_.Horz.EffectiveLineWidth;
            // Cells outside the region to be repainted are skipped here, before any event or
            // drawing is spent on them.
            if (width <= 0 || !RectVisible(dc, &r))
                continue;
            TGridDrawState state = include;
            const bool current = col == col0 && row == row0;
            if (paintFocused_ && current)
                state << gdFocused;
            if (col >= paintSelection_.Left && col <= paintSelection_.Right && row >= paintSelection_.Top &&
                row <= paintSelection_.Bottom)
                state << gdSelected;
            if (state.Contains(gdFocused) && editing)
                continue; // the editor covers it
            // The font is set afresh for each cell: the highlight text colour, or a change made by
            // the host for one cell, would otherwise carry over to the next.
            if (defaultDrawing)
                drawCanvas_->Font->Assign(GetFont());
            const bool highlighted = SetCellBackground(row, state, color);
            // In cache mode the cell is drawn at the cache's origin.
            const bool cached = cellCache_ && drawCanvas_ != Canvas;
            const TRect target = cached ? TRect(0, 0, r.Width(), r.Height()) : r;
            if (TImage* picture = highlighted ? cellBkImageSel_ : cellBkImage_) {
                TBitmap* bitmap = picture->Picture->Bitmap;
                // The part of the bitmap as large as a default cell is stretched over the cell,
                // whatever the cell's own size.
                if (!bitmap->Empty)
                    StretchBlt(drawCanvas_->Handle, target.left, target.top, target.Width(), target.Height(),
                               bitmap->Canvas->Handle, 0, 0, pictureWidth, pictureHeight, SRCCOPY);
            } else if (defaultDrawing) {
                // The whole cache is filled, not just the cell's part, so nothing of the cell
                // drawn before remains in it.
                drawCanvas_->FillRect(cached ? TRect(0, 0, cellCache_->Width, cellCache_->Height) : r);
            }
            DrawCell(col, row, r, state);
            // Edges and focus rectangle are drawn on the window after DrawCell, which in cache
            // mode copies the bitmap over the cell and would cover them.
            if (defaultDrawing && state.Contains(gdFixed) && Ctl3D && (frameFlags1_ || frameFlags2_)) {
                TRect edge = r;
                DrawEdge(dc, &edge, BDR_RAISEDINNER, frameFlags1_);
                DrawEdge(dc, &edge, BDR_RAISEDINNER, frameFlags2_);
            }
            if (defaultDrawing && state.Contains(gdFocused) &&
                !(options.Contains(goEditing) && options.Contains(goAlwaysShowEditor)) &&
                !options.Contains(goRowSelect)) {
                TRect focus = r;
                DrawFocusRect(dc, &focus);
            }
        }
        y += int64_t(height) + drawInfo_.Vert.EffectiveLineWidth;
    }
}

void TVStringGrid::DrawStateImage(int index, int x, int y)
{
    if (stateImages_)
        stateImages_->Draw(drawCanvas_, x, y, index);
}

void TVStringGrid::DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState)
{
    // Fired first, so that the font and brush colours the host sets on the drawing canvas are used
    // for the text below.
    if (OnTuneCellAttribs)
        OnTuneCellAttribs(this, ACol, ARow, AState);
    // Before the first paint no canvas has been chosen yet.
    if (!drawCanvas_)
        drawCanvas_ = Canvas;
    if (!DefaultDrawing) {
        if (OnDrawCell)
            OnDrawCell(this, ACol, ARow, ARect, AState);
        if (OnAfterDrawCell)
            OnAfterDrawCell(this, ACol, ARow, ARect, AState);
        return;
    }
    const bool cached = cellCache_ && drawCanvas_ != Canvas;
    const TRect target = cached ? TRect(0, 0, ARect.Width(), ARect.Height()) : ARect;
    // The host draws before the text here and after the images in OnAfterDrawCell. Opaque text
    // fills the whole cell with the brush colour and covers what was drawn before it; with a cell
    // picture or transparent text it stays visible.
    if (OnDrawCell)
        OnDrawCell(this, ACol, ARow, ARect, AState);
    if (!skipShowText_) {
        HDC dc = drawCanvas_->Handle;
        const std::wstring text = WideText(GetCell(ACol, ARow));
        HGDIOBJ oldFont = SelectObject(dc, drawCanvas_->Font->Handle);
        SetTextColor(dc, ColorToRGB(drawCanvas_->Font->Color));
        UINT flags = ETO_CLIPPED;
        if (cellBkImage_ || transparentText_) {
            SetBkMode(dc, TRANSPARENT);
        } else {
            SetBkMode(dc, OPAQUE);
            SetBkColor(dc, ColorToRGB(drawCanvas_->Brush->Color));
            flags |= ETO_OPAQUE;
        }
        // The text starts 2 pixels in from the left and top and is clipped to the cell, so a long
        // one does not run into its neighbour.
        ExtTextOutW(dc, target.left + 2, target.top + 2, flags, &target, text.c_str(), UINT(text.size()),
                    nullptr);
        SelectObject(dc, oldFont);
    }
    const int images = stateImages_ ? stateImages_->Count() : 0;
    // Image 0 marks the current row, so states need at least two images. The state is the image's
    // index; read as unsigned, a char of -56 means image 200, not a negative index.
    if (states_ && images > 1 && ACol == stateCol_)
        if (const char state = GetRowState(ARow))
            DrawStateImage(static_cast<unsigned char>(state), target.right - stateImages_->Width, target.top);
    if (ACol == focusDrawingCol_ && ARow == Row && images >= 1)
        DrawStateImage(0, target.right - 8, target.top);
    // The image appears only in the hot cell and only when an index is set; -1 shows none.
    if (ACol == hotX_ && ARow == hotY_ && HotInsertImageIndex != -1 && images >= 1)
        DrawStateImage(HotInsertImageIndex, target.left + 1, target.top);
    if (OnAfterDrawCell)
        OnAfterDrawCell(this, ACol, ARow, ARect, AState);
    // The copy comes last, so that what OnAfterDrawCell drew on the cache reaches the window too.
    if (cached)
        BitBlt(Canvas->Handle, ARect.left, ARect.top, ARect.Width(), ARect.Height(), drawCanvas_->Handle, 0,
               0, SRCCOPY);
}
