#include "kelmlib/components/Vstringgrid_win.h"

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

namespace {

// Runs a function when the scope ends.
template <class F>
struct ScopeEnd {
    F f;
    ~ScopeEnd() { f(); }
};
template <class F>
ScopeEnd(F) -> ScopeEnd<F>;

// An event of the grid as a handler of the rest of its arguments: the grid as the sender, nothing
// when the event is not set.
template <class Event>
auto FromGrid(const Event& event, TVStringGrid* grid)
{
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
    if (SetClipboardData(format, block))
        return true;
    GlobalFree(block);
    return false;
}

} // namespace

AnsiString GetTransferTextFromGrid(TStringGrid* grid, const TGridRect& rect, bool clear,
                                   const AnsiString& clearValue, bool digitsOnly)
{
    TGridRect r = SortGridRect(rect);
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
                size_t n = 0;
                while (s[n] && IsTransferDigit(s[n]))
                    ++n;
                text.append(s, n);
            } else {
                text += cell.str();
            }
            if (clear && col < grid->ColCount && row < grid->RowCount)
                grid->SetCell(col, row, clearValue);
            if (col < r.Right)
                text += '\t';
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
    if (list && !states_)
        CreateStateArray();
    else if (!list)
        states_.reset();
    Invalidate();
}

void TVStringGrid::SetCacheCellDraw(const bool& value)
{
    cacheCellDraw_ = value;
    Invalidate();
}

void TVStringGrid::Notification(TComponent* component, TOperation operation)
{
    TStringGrid::Notification(component, operation);
    if (operation != opRemove || !component)
        return;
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
    ReleaseScrollBar(field, change, enter);
    if (!bar)
        return;
    field = bar;
    bar->FreeNotification(this);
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
    SetScrollRanges();
    CheckResize();
    States();
}

void TVStringGrid::Resize()
{
    CheckResize();
    TStringGrid::Resize();
}

void TVStringGrid::CheckResize()
{
    const int col = ClientCol == -1 ? 0 : ClientCol;
    if (AutoResizeColumns && col >= 0 && col < ColCount) {
        std::vector<int> others;
        for (int c = 0; c < ColCount; ++c)
            if (c != col)
                others.push_back(ColWidths[c]);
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
    if (int64_t(old) + count > INT_MAX)
        throw EInvalidGridOperation("Too many rows");
    at = at == INT_MAX ? old : std::clamp(at, 0, old);
    RowCount = old + count;
    const int cols = ColCount;
    for (int col = 0; col < cols; ++col) {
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
    const int n = std::min(selection.Bottom, rows - 1) - selection.Top + 1;
    const int cols = ColCount;
    for (int col = 0; col < cols; ++col)
        for (int row = selection.Top + n; row < rows; ++row)
            CopyCell(col, row, col, row - n);
    RowCount = rows - n;
}

bool TVStringGrid::MoveRow(int row, bool down)
{
    const int rows = RowCount;
    const int64_t other = down ? int64_t(row) + 1 : int64_t(row) - 1;
    if (row < 0 || row >= rows || other < FixedRows || other >= rows)
        return false;
    const int cols = ColCount;
    for (int col = 0; col < cols; ++col) {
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
    if (point > 0)
        InvalidateRow(point - 1);
    if (point >= 0)
        InvalidateRow(point);
}

void TVStringGrid::SetInsertionLinePos(const int& value)
{
    if (value == insertionPos_)
        return;
    RepaintAround(insertionPos_);
    insertionPos_ = value;
    RepaintAround(insertionPos_);
}

void TVStringGrid::SetInsertionLine(int X, int Y)
{
    int point = insertionPointMargin;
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
    return ::CheckNeedInsertionLine(insertionPos_, row);
}

void TVStringGrid::MoveHotInsertCell(int x, int y)
{
    const int oldX = hotX_, oldY = hotY_;
    hotX_ = x;
    hotY_ = y;
    if (oldX == x && oldY == y)
        return;
    if (oldX != -1 && oldY != -1)
        InvalidateCell(oldX, oldY);
    if (x != -1 && y != -1)
        InvalidateCell(x, y);
}

void TVStringGrid::DragOver(TObject*, int X, int Y, bool&)
{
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
    const bool row = Row != savedRow_;
    const bool col = Col != savedCol_;
    const auto fire = [this](MISCTVSTRINGGRIDITEM item) {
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
        message.Result = 1;
        return;
    }
    if (message.Msg == WM_DROPFILES && acceptDrops_) {
        DeliverDroppedFiles(reinterpret_cast<HDROP>(message.WParam), FromGrid(OnNotifyAcceptFiles, this),
                            FromGrid(OnNotifyAcceptFile, this));
        message.Result = 0;
        return;
    }
    TStringGrid::WndProc(message);
}

void TVStringGrid::ComponentMessage(TMessage& message)
{
    if (message.Msg == CM_MOUSELEAVE && OnMouseLeave) {
        vShiftState keys;
        const std::pair<WPARAM, V_Classes__1> map[] = {{MK_SHIFT, vssShift},
                                                       {MK_CONTROL, vssCtrl},
                                                       {MK_LBUTTON, vssLeftButton},
                                                       {MK_RBUTTON, vssRightButton},
                                                       {MK_MBUTTON, vssMiddleButton}};
        for (const auto& [flag, member] : map)
            if (message.WParam & flag)
                keys.Include(member);
        TMouseButton button = mbLeft;
        TShiftState shift;
        vShiftStateToVCL(keys, button, shift);
        OnMouseLeave(this, shift, int16_t(LOWORD(message.LParam)), int16_t(HIWORD(message.LParam)));
    }
    TStringGrid::ComponentMessage(message);
}

bool TVStringGrid::IsActiveControlE()
{
    if (!HandleAllocated())
        return false;
    HWND own = Handle;
    for (HWND w = GetFocus(); w; w = ::GetParent(w))
        if (w == own)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// TVStringGrid: clipboard and dropped files

void TVStringGrid::hDataCopyClick(TObject*)
{
    const AnsiString text = GetTransferTextFromGrid(this, Selection, false, AnsiString(), false);
    // The grid's own window owns what it puts there.
    if (!OpenClipboard(Handle))
        return;
    ScopeEnd close{[] { CloseClipboard(); }};
    EmptyClipboard();
    // The text's locale goes with it, so that the system makes the wide text in its code page; the
    // keyboard layout is left alone.
    const DWORD locale = gridClipboardLocale;
    PutOnClipboard(CF_LOCALE, &locale, sizeof locale);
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
    ScopeEnd unlock{[block] { GlobalUnlock(block); }};
    // No further than the block: text from another program need not end in a zero.
    SetTransferTextToGrid(text, size_t(GlobalSize(block)), this);
}

void TVStringGrid::SignalizeCanFileDragAccept(bool accept)
{
    acceptDrops_ = accept;
    DragAcceptFiles(Handle, accept);
}
