// TVGrid: construction, the workbook's link to the window, the message map with its change cycle,
// the scroll bars and the pop-up commands. The informed object and the sheet lister are in
// Vgridevents_win.cpp, the published properties in Vgridprops_win.cpp.
#include "kelmlib/grid/Vgrid_win.h"

#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vgdi_win.h"
#include "kelmlib/components/Vcldesktop_win.h"
#include "kelmlib/display/Vimagesource_win.h"

#include "classlib/win/Forms.h"

#include <windows.h>

#include <algorithm>
#include <utility>

namespace {

// The snapshot's value before the first BeforeChanges: no real origin or cell has it.
constexpr int kNoSnapshot = 2147483647;
// The auto-scroll timer of a press dragged out of the cells, and its first period.
constexpr UINT_PTR kAutoScrollTimer = 1;
constexpr UINT kLeaveScrollDelay = 60;
// A bound scroll bar's range.
constexpr int kScrollBarMax = 1000000;

// The workbook's lock for the extent of a handler: write or read; nests on one thread.
class BookLock {
public:
    BookLock(vBookEngine* book, bool write) : book_(book), write_(write)
    {
        // A null workbook is allowed and makes the guard do nothing, so the page commands can take
        // the lock before they know whether there is a workbook.
        if (!book_)
            return;
        if (write_)
            book_->BeginWrite();
        else
            book_->BeginRead();
    }
    ~BookLock()
    {
        // The guard ends the same kind of lock on the same workbook it began with, from its own
        // copies of both; the workbook must therefore outlive the guard.
        if (!book_)
            return;
        if (write_)
            book_->EndWrite();
        else
            book_->EndRead();
    }
    // A copy would run the destructor a second time and end a lock that was begun once.
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;

private:
    vBookEngine* book_;
    bool write_;
};

// The keys held down, as the sheet takes them from a key or character message; Alt is never set.
vShiftState KeyboardShift()
{
    // One key can give two entries: with the left Shift held, both vssShift and vssLeftShift go
    // into the set. GetKeyState reports a held key in its top bit, hence the test for a negative
    // value.
    static constexpr std::pair<int, V_Classes__1> keys[] = {
        {VK_SHIFT, vssShift},  {VK_LSHIFT, vssLeftShift},   {VK_RSHIFT, vssRightShift},
        {VK_CONTROL, vssCtrl}, {VK_RCONTROL, vssRightCtrl}, {VK_LCONTROL, vssLeftCtrl},
    };
    vShiftState shift;
    for (const auto& key : keys)
        if (::GetKeyState(key.first) < 0)
            shift.Include(key.second);
    return shift;
}

// The buttons and keys of a mouse message's key flags.
vShiftState ShiftOfKeyFlags(WPARAM flags)
{
    static constexpr std::pair<WPARAM, V_Classes__1> keys[] = {
        {MK_LBUTTON, vssLeftButton}, {MK_RBUTTON, vssRightButton}, {MK_MBUTTON, vssMiddleButton},
        {MK_CONTROL, vssCtrl},       {MK_SHIFT, vssShift},
    };
    vShiftState shift;
    for (const auto& key : keys)
        if (flags & key.first)
            shift.Include(key.second);
    return shift;
}

// The point of a mouse message: two signed 16-bit words.
int MessageX(const TMessage& message)
{
    // The cast to a signed word matters when the pointer is left of or above the client area: the
    // word 0xFFFB has to come out as -5, not as 65531.
    return int16_t(LOWORD(message.LParam));
}
int MessageY(const TMessage& message)
{
    return int16_t(HIWORD(message.LParam));
}

// The running program's folder.
AnsiString ProgramFolder()
{
    char path[MAX_PATH + 1] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A result equal to the buffer size means that the path was cut short. It is treated like a
    // failure, because a cut path could name a wrong folder.
    if (length == 0 || length >= MAX_PATH)
        return AnsiString();
    return GetFilePathPart(AnsiString(path), 0);
}

// Puts the text into the cell when the cell lies inside the sheet.
void SampleText(vCellEngine& sheet, int32_t col, int32_t row, const char* text)
{
    // The callers use fixed positions, up to column 4 and row 3, which a small sheet need not
    // have. A cell without stored text is skipped as well.
    if (col < sheet.colCount && row < sheet.rowCount)
        if (kl* stored = sheet.StoredText(col, row))
            *stored = kl(text);
}

// The rectangle as the first of the list.
void SetFirstRect(ObjArray<vRect<int32_t>>& list, const vRect<int32_t>& rect)
{
    // Only the first entry is replaced; further rectangles in the list stay as they are.
    if (list.count == 0)
        list.Add(rect);
    else
        list.data[0] = rect;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Life

TVGrid::TVGrid(TComponent* owner) : TCustomPanel(owner)
{
    // Must be null before CreateBookEngine runs, because that begins by deleting whatever this
    // pointer holds.
    book = nullptr;
    // First: a missing cursor resource fails the construction before anything is made.
    crossCursor = VLoadCursor("EXCELCROSS");
    CreateBookEngine();
    if (auto* images = dynamic_cast<vNamedImageSource*>(book->images))
        images->Folder = ProgramFolder();
    scrollBarHorz = nullptr;
    scrollBarVert = nullptr;
    sheetLister = nullptr;
    // The fonts start as the presets they stand for, so that linking them to the driver keeps the
    // sheet's look (bold and white headers, white text on the focused selection).
    for (auto [font, preset] : FontPresets()) {
        *font = new TFont;
        // Here the driver's preset is copied into the published font; Loaded later copies the
        // other way. Where there is no driver or no such preset, the font keeps the defaults of a
        // new TFont.
        if (vFont* initial = book->driver ? book->driver->FontAt(preset) : nullptr)
            AssignTFont(*font, *initial);
    }
    // A grid made in a form designer (or for one) shows what a sheet looks like.
    const bool designing =
        ComponentState.Contains(csDesigning) || (owner && owner->ComponentState.Contains(csDesigning));
    if (designing)
        ComponentState << csDesigning;
    // Outside a designer the pointer is null and the whole block is skipped, so a grid in a
    // running program starts without sample cells.
    if (vCellEngine* sheet = designing ? book->activeSheet : nullptr) {
        SampleText(*sheet, 1, 1, "abc");
        SampleText(*sheet, 2, 3, "23");
        SampleText(*sheet, 3, 3, "33");
        SampleText(*sheet, 4, 3, "V44");
        sheet->CursorPos = {4, 3};
        // Spans the three sample cells of row 3, from (2, 3) to (4, 3), with the cursor set on the
        // last of them.
        const vRect<int32_t> row3{2, 3, 4, 3};
        SetFirstRect(sheet->selections, row3);
        SetFirstRect(sheet->copyRects, row3);
        SetFirstRect(sheet->extraRects, row3);
    }
    snapFirstCellX = snapFirstCellY = snapXPos = snapYPos = kNoSnapshot;
    // Placed last: getting a parent runs Loaded, which links the workbook and the fonts made above.
    if (auto* parent = dynamic_cast<TWinControl*>(owner))
        SetParent(parent);
}

TVGrid::~TVGrid()
{
    // Set before anything is undone: DestroyHandle below makes Windows send messages to the
    // window, and with this flag Dispatch keeps them from the grid's own handlers.
    closing_ = true;
    // The lister pairing goes both ways; undone here, neither grid is left naming the other.
    DetachSheetLister();
    if (listedGrid)
        listedGrid->DetachSheetLister();
    UnbindScrollBar(scrollBarHorz);
    UnbindScrollBar(scrollBarVert);
    UnbindMenuCommands(GetPopupMenu());
    // The window goes first, so that no message reaches a half-destroyed grid.
    DestroyHandle();
    // The workbook goes before the fonts and while the informator, a member of the grid that it
    // points to, still exists.
    DeleteBookEngine();
    for (auto entry : FontPresets()) {
        // A reference to the grid's own field, so that the field itself becomes null and not a
        // local copy.
        TFont*& font = *entry.first;
        delete font;
        font = nullptr;
    }
}

// Each pair holds the address of a font field, which lets the constructor fill it and the
// destructor clear it through the same list. The numbers must agree with those in the hFont
// handlers below: fontOfFixBold, for example, is 5 in both places.
std::array<std::pair<TFont**, int>, 6> TVGrid::FontPresets()
{
    return {{{&fontOfDefault, 1},
             {&fontOfSelected, 2},
             {&fontOfSelectedFocused, 3},
             {&fontOfFixNormal, 4},
             {&fontOfFixBold, 5},
             {&fontOfFixInvBold, 6}}};
}

// SetParent runs this for each parent that is not null, so every step here must bear being
// repeated. It gives the workbook the window it was built without, then copies the six published
// fonts into the driver's presets.
void TVGrid::Loaded()
{
    // Only the default cursor is replaced by the cross; a cursor that the host has chosen stays
    // and becomes the one CheckCursor returns to.
    if (GetCursor() == crDefault)
        SetCursor(crossCursor);
    defaultCursor = GetCursor();
    if (book) {
        book->commonSet.Window = GetHandle();
        book->width = GetWidth();
        book->height = GetHeight();
        book->ApplyProperty(true);
        if (vCellEngine* sheet = book->activeSheet) {
            sheet->DoAutocorrectCellsSize();
            for (auto [font, preset] : FontPresets())
                if (vFont* target = book->driver ? book->driver->FontAt(preset) : nullptr)
                    AssignVFont(*target, *font);
        }
        book->Name = Name;
    }
    // The handlers are attached here and not in the constructor, so that filling the fonts there
    // does not call FontChanged. Each one holds a bare pointer to the grid, which is sound because
    // the grid deletes these fonts itself.
    fontOfFixNormal->OnChange = [this] { hFontOfFixNormal(this); };
    fontOfFixBold->OnChange = [this] { hFontOfFixBold(this); };
    fontOfFixInvBold->OnChange = [this] { hFontOfFixInvBold(this); };
    fontOfDefault->OnChange = [this] { hFontOfDefault(this); };
    fontOfSelected->OnChange = [this] { hFontOfSelected(this); };
    fontOfSelectedFocused->OnChange = [this] { hFontOfSelectedFocused(this); };
    TCustomPanel::Loaded();
}

void TVGrid::SetParent(TWinControl* const& parent)
{
    TCustomPanel::SetParent(parent);
    // Loaded asks for the window handle, and a child control can have a window only under a
    // parent. Taking the parent away therefore runs nothing more.
    if (parent)
        Loaded();
}

void TVGrid::Notification(TComponent* component, TOperation operation)
{
    // The base drops its own link to the component and tells the components this grid owns.
    TCustomPanel::Notification(component, operation);
    if (operation != opRemove || !component)
        return;
    if (component == GetPopupMenu())
        SetPopupMenu(nullptr);
    // The pointer is dropped without UnbindScrollBar, since the bar is going away together with
    // its handler. For a bar with another owner this call arrives because BindScrollBar asked for
    // it with FreeNotification.
    if (component == scrollBarHorz)
        scrollBarHorz = nullptr;
    if (component == scrollBarVert)
        scrollBarVert = nullptr;
    if (component == sheetLister)
        DetachSheetLister();
    if (component == listedGrid)
        listedGrid = nullptr;
}

// The batch limit lets GDI gather up to 5000 drawing calls before carrying them out. It applies to
// the calling thread as a whole, not to this grid alone.
void TVGrid::Paint()
{
    ::GdiSetBatchLimit(5000);
    if (!book)
        return;
    BookLock lock(book, true);
    book->Paint();
}

// Without a workbook the result is false and the pack is left untouched; loading below behaves the
// same way.
bool TVGrid::SaveStateTo(FPACK& pack)
{
    return book && book->SaveTo(pack, true);
}

bool TVGrid::LoadStateFrom(FPACK& pack)
{
    return book && book->LoadFrom(pack, true);
}

// ---------------------------------------------------------------------------------------------
// The workbook

void TVGrid::CreateBookEngine()
{
    // Allows a second call: the old workbook and its pairings are gone before the new one is made.
    DeleteBookEngine();
    book = new vBookEngine();
    // At construction the grid has no parent and so no window yet; Loaded puts the handle in.
    book->commonSet.Window = nullptr;
    book->width = GetWidth();
    book->height = GetHeight();
    book->ApplyProperty(false);
    // The workbook keeps a pointer into the grid, so it must not outlive the grid.
    book->informedObject = &informator;
    CreateSheet("...", true);
}

void TVGrid::DeleteBookEngine()
{
    // A pairing names the workbook: it goes with it.
    DetachSheetLister();
    if (listedGrid)
        listedGrid->DetachSheetLister();
    delete book;
    book = nullptr;
    // The snapshot pointed into the deleted workbook. If it were kept, a new sheet that landed at
    // the same address would pass for the old one in CheckChanges.
    snapSheet = nullptr;
}

void TVGrid::CreateSheet(const AnsiString& name, bool activate)
{
    if (book)
        book->CreateSheet(name, activate, IsSheetListerNowLoading(), false, true);
}

vCellEngine* TVGrid::ActiveSheet() const
{
    // The handlers test only this result. A sheet that is not null implies a workbook, which is
    // why they go on to use the workbook without a test of its own.
    return book ? book->activeSheet : nullptr;
}

// ---------------------------------------------------------------------------------------------
// The change cycle

void TVGrid::BeforeChanges()
{
    snapSheet = ActiveSheet();
    // Without a sheet the old coordinates stay in place, but they are not compared: CheckChanges
    // stops when the active sheet is null or differs from snapSheet.
    if (!snapSheet)
        return;
    snapFirstCellX = snapSheet->firstCellX;
    snapFirstCellY = snapSheet->firstCellY;
    snapXPos = snapSheet->CursorPos.x;
    snapYPos = snapSheet->CursorPos.y;
}

void TVGrid::CheckChanges()
{
    // Closes what BeforeChanges opened: it settles the pending redraws, brings the cursor shape,
    // scroll bars and workbook properties up to date, and reports to the host last, when the grid
    // already shows the new state.
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    if (sheet->IsInvalidRegions()) {
        sheet->NotifyInvalidateRegions();
    } else {
        // Nothing is waiting to be redrawn, so the marks that would announce a redraw are cleared
        // instead of being carried into the next cycle.
        sheet->updMatrix.Set(0, 0);
        sheet->invalidatePending = false;
    }
    CheckCursor();
    SyncScrollBars();
    book->CheckBookProp(IsSheetListerNowLoading());
    // Read again, because the active sheet may have changed since the start of the method. The
    // snapshot belongs to the earlier sheet, and comparing it with another one would report moves
    // that never took place.
    sheet = ActiveSheet();
    if (!sheet || sheet != snapSheet)
        return;
    // All differences go into one event. If the cursor goes from (4, 3) to (5, 3) and the view
    // stays put, the set holds vciXPos alone; if nothing moved, no event is fired.
    vCellEngineChangeItem item;
    if (sheet->firstCellX != snapFirstCellX)
        item.Include(vciFirstCellX);
    if (sheet->firstCellY != snapFirstCellY)
        item.Include(vciFirstCellY);
    if (sheet->CursorPos.x != snapXPos)
        item.Include(vciXPos);
    if (sheet->CursorPos.y != snapYPos)
        item.Include(vciYPos);
    if (!item.IsEmpty() && OnMiscItemChanged)
        OnMiscItemChanged(this, sheet, item);
}

void TVGrid::CheckCursor()
{
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    // Starting from the present cursor means that a kind not listed below changes nothing.
    TCursor cursor = GetCursor();
    switch (sheet->CursorKind) {
    case 0:
        cursor = defaultCursor;
        break;
    case 1:
        cursor = crHSplit;
        break;
    case 2:
        cursor = crVSplit;
        break;
    case 3:
        cursor = crDrag;
        break;
    case 4:
        cursor = crIBeam;
        break;
    default:
        break;
    }
    // This runs at the end of every change cycle, mouse moves included, so the cursor is set only
    // when it really differs.
    if (cursor != GetCursor())
        SetCursor(cursor);
}

// ---------------------------------------------------------------------------------------------
// Scroll bars

void TVGrid::SyncScrollBar(TScrollBar* bar, bool vertical, bool setPosition)
{
    vCellEngine* sheet = ActiveSheet();
    if (!bar || !sheet)
        return;
    // Callers pass false when the position is already right or has not moved, as after a scroll
    // step or a resize; then only focus and page size are dealt with.
    if (setPosition)
        bar->Position = sheet->CalcSBPosition(vertical);
    // A bar that was clicked may have taken the keyboard. Handing the focus back keeps the keys
    // going to the sheet.
    if (bar->Focused())
        SetFocus();
    // The old size is kept for the comparison below, so the bar is redrawn only when its thumb has
    // changed.
    const int page = bar->PageSize;
    bar->PageSize = sheet->CalcSBPageSize(vertical, bar->Max, bar->Min);
    if (bar->PageSize != page)
        bar->Invalidate();
}

void TVGrid::SyncScrollBars()
{
    SyncScrollBar(scrollBarHorz, false, true);
    SyncScrollBar(scrollBarVert, true, true);
}

void TVGrid::ScrollBarHorzScroll(TObject*, TScrollCode code, int& pos)
{
    ScrollBarScroll(false, code, pos);
}

void TVGrid::ScrollBarVertScroll(TObject*, TScrollCode code, int& pos)
{
    ScrollBarScroll(true, code, pos);
}

void TVGrid::ScrollBarScroll(bool vertical, TScrollCode code, int& pos)
{
    // The parameter pos works both ways: it brings the position the bar proposes and, for steps
    // and pages, takes back the one the sheet arrived at.
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    if (sheet->inplaceEdit) {
        // Scrolling while a cell is edited ends the edit, as Enter does, and scrolls nothing.
        TMessage enter{WM_KEYDOWN, VK_RETURN, 0, 0};
        WMKeyDown(enter);
        return;
    }
    TakeFocusForSheet();
    BookLock lock(book, true);
    // While the thumb is dragged, the position sets the first cell directly. Nothing is written
    // back to pos, so the thumb stays where the user holds it.
    if (code == scTrack) {
        {
            // The sheet's own invalidation needs the window: a bracket names it.
            vGridPaintBracket bracket(*sheet);
            sheet->SetFirstCellBySBPosition(pos, vertical);
        }
        // Lets waiting paint messages run, so that the cells follow the thumb during the drag. The
        // inner block has closed the bracket by now, but the write lock is still held and the
        // handlers run from here nest in it. Other messages are handled too, so the sheet pointer
        // is not used afterwards.
        Application->ProcessMessages();
        return;
    }
    vGridPaintBracket bracket(*sheet);
    // A page down on the vertical bar gives the set {vbsDown} with byPage true. Codes not listed
    // leave the set empty; the code below still runs and puts the bar back to the sheet's
    // position.
    vBorders dirs;
    bool byPage = false;
    switch (code) {
    case scPageUp:
        byPage = true;
        [[fallthrough]];
    case scLineUp:
        dirs.Include(vertical ? vbsUp : vbsLeft);
        break;
    case scPageDown:
        byPage = true;
        [[fallthrough]];
    case scLineDown:
        dirs.Include(vertical ? vbsDown : vbsRight);
        break;
    default:
        break;
    }
    const bool changed = sheet->ScrollWindow(dirs, byPage);
    // The class library sets the bar from pos once the event returns, so pos and the bar must both
    // carry the sheet's value, or the bar would end up at its own proposal.
    pos = sheet->CalcSBPosition(vertical);
    if (TScrollBar* bar = vertical ? scrollBarVert : scrollBarHorz)
        bar->Position = pos;
    if (changed)
        sheet->Invalidate();
    SyncScrollBar(scrollBarHorz, false, false);
    SyncScrollBar(scrollBarVert, true, false);
}

void TVGrid::BindScrollBar(TScrollBar* bar, bool vertical)
{
    if (!bar)
        return;
    bar->Min = 0;
    bar->Max = kScrollBarMax;
    bar->Position = 0;
    // A named function type, not a lambda, so that UnbindScrollBar can recognise the handler by
    // its type and read its grid.
    bar->OnScroll = TVGridScrollCommand{this, vertical};
    bar->FreeNotification(this);
}

void TVGrid::UnbindScrollBar(TScrollBar* bar)
{
    if (!bar)
        return;
    // The handler is removed only if it is this grid's own. One that the host has set, or that
    // belongs to another grid now using the bar, stays.
    const auto* command = bar->OnScroll.target<TVGridScrollCommand>();
    if (command && command->grid == this)
        bar->OnScroll = nullptr;
}

void TVGridScrollCommand::operator()(TObject* sender, TScrollCode code, int& pos) const
{
    if (vertical)
        grid->ScrollBarVertScroll(sender, code, pos);
    else
        grid->ScrollBarHorzScroll(sender, code, pos);
}

// ---------------------------------------------------------------------------------------------
// The message map

void TVGrid::Dispatch(TMessage& message)
{
    // While the grid is taken apart its window gets the base's handling alone.
    if (closing_) {
        TCustomPanel::Dispatch(message);
        return;
    }
    switch (message.Msg) {
    case WM_SIZE:
        WMSize(message);
        return;
    case WM_SETFOCUS:
        WMSetFocus(message);
        return;
    case WM_KILLFOCUS:
        WMKillFocus(message);
        return;
    // A result of 1 tells Windows that the background is done. Paint draws the cells, and erasing
    // before it would make them flicker.
    case WM_ERASEBKGND:
        message.Result = 1;
        return;
    case WM_KEYDOWN:
        WMKeyDown(message);
        return;
    case WM_KEYUP:
        WMKeyUp(message);
        return;
    case WM_CHAR:
        WMChar(message);
        return;
    case WM_TIMER:
        // Other timers are the class library's own (its pointer tracking).
        if (message.WParam == kAutoScrollTimer)
            WMTimer(message);
        else
            TCustomPanel::Dispatch(message);
        return;
    case WM_MOUSEMOVE:
        WMMouseMove(message);
        // The class library notices the pointer's arrival and departure (CM_MOUSELEAVE) from the
        // moves it sees; MouseMove fires nothing here.
        TCustomPanel::Dispatch(message);
        return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        WMMouseDown(message);
        return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        WMMouseUp(message);
        return;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        WMMouseDblClick(message);
        return;
    case WM_MOUSEWHEEL:
        WMMouseWheel(message);
        return;
    case CM_MOUSELEAVE:
        WMMouseLeave(message);
        return;
    case CM_WANTSPECIALKEY:
        CMWantSpecialKey(message);
        return;
    default:
        TCustomPanel::Dispatch(message);
        return;
    }
}

void TVGrid::MouseMove(TShiftState, int, int) {}

void TVGrid::WMSize(TMessage& message)
{
    message.Result = 0;
    if (!book)
        return;
    {
        BookLock lock(book, true);
        book->SizeChanged(LOWORD(message.LParam), HIWORD(message.LParam));
        // Without a scroll bar nobody needs the number of visible lines at once, and the cells can
        // wait for the next paint.
        if (vCellEngine* sheet = ActiveSheet(); sheet && (scrollBarHorz || scrollBarVert)) {
            // The pages follow the lines that the new size shows, not those of the last paint.
            vGridPaintBracket bracket(*sheet);
            sheet->PaintCells(false, true, false);
        }
        SyncScrollBar(scrollBarHorz, false, false);
        SyncScrollBar(scrollBarVert, true, false);
    }
    // Fired here because the message does not go on to the base, and after the block so that the
    // host's handler runs without the lock taken for the resize.
    if (OnResize)
        OnResize(this);
}

// The common frame for one action on a sheet: lock, snapshot, action, comparison. Callers may
// already hold the write lock, since it nests. The action gets the sheet passed in, while
// CheckChanges looks up the active one afresh.
template <class Operation>
void TVGrid::InChangeCycle(vCellEngine& sheet, const Operation& operation)
{
    BookLock lock(book, true);
    BeforeChanges();
    operation(sheet);
    CheckChanges();
}

void TVGrid::FocusChanged(bool focused)
{
    // The lock ends with this block, before OnEnter or OnExit can run host code. Those events are
    // fired even when there is no sheet.
    if (vCellEngine* sheet = ActiveSheet()) {
        BookLock lock(book, true);
        sheet->SetFocus(focused);
    }
    // The class library fires OnEnter and OnExit from the focus messages.
    if (focused)
        DoEnter();
    else
        DoExit();
}

void TVGrid::WMSetFocus(TMessage& message)
{
    message.Result = 0;
    FocusChanged(true);
}

void TVGrid::WMKillFocus(TMessage& message)
{
    message.Result = 0;
    // During destruction the loss of focus is swallowed, so OnExit does not reach the host from a
    // grid that is going away.
    if (!Destroying())
        FocusChanged(false);
}

void TVGrid::WMKeyDown(TMessage& message)
{
    message.Result = 0;
    // Ctrl on its own is nobody's business.
    if (message.WParam == VK_CONTROL)
        return;
    // The sheet still learns of a held Ctrl, because KeyboardShift reads it together with the next
    // key. The release of Ctrl is not filtered and passes through WMKeyUp.
    ForwardKey(message, true);
    ::Sleep(1);
}

void TVGrid::WMKeyUp(TMessage& message)
{
    ForwardKey(message, false);
}

void TVGrid::ForwardKey(TMessage& message, bool down)
{
    message.Result = 0;
    WORD key = WORD(message.WParam);
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    BookLock lock(book, true);
    // Read before the sheet gets the key, so that sending the key and reporting it below rest on
    // the same state of the mouse.
    const bool pressed = sheet->MouseButtonDown;
    if (!pressed) {
        vShiftState shift = KeyboardShift();
        // The sheet works on a copy, and the event below reports the key as it arrived. As the
        // event comes after the sheet has acted, a host cannot use it to hold a key back.
        uint16_t code = key;
        BeforeChanges();
        if (down)
            sheet->KeyDown(code, shift, nullptr);
        else
            sheet->KeyUp(code, shift, nullptr);
        CheckChanges();
    }
    // A press is reported while the mouse is held too, a release only without it.
    TKeyEvent& event = down ? OnKeyDown : OnKeyUp;
    if (!event || (pressed && !down))
        return;
    TMouseButton button = mbLeft;
    TShiftState shift;
    // The active sheet is looked up again, since the key may have changed it. With no sheet left,
    // the host gets an empty shift set. The conversion also wants a button, which is not used
    // here.
    if (vCellEngine* now = ActiveSheet())
        vShiftStateToVCL(now->ShiftState, button, shift);
    event(this, key, shift);
}

void TVGrid::WMChar(TMessage& message)
{
    message.Result = 0;
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    {
        BookLock lock(book, true);
        // Characters typed while a mouse button is down are dropped, as ForwardKey does with keys
        // for the sheet.
        if (sheet->MouseButtonDown)
            return;
        vShiftState shift = KeyboardShift();
        uint16_t character = uint16_t(message.WParam);
        BeforeChanges();
        sheet->DoChar(character, shift);
        CheckChanges();
    }
    ::Sleep(1);
}

void TVGrid::WMMouseWheel(TMessage& message)
{
    message.Result = 0;
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    // The high word is signed: one notch towards the user arrives as 0xFF88 and must be read as
    // -120.
    const int delta = int16_t(HIWORD(message.WParam));
    BookLock lock(book, true);
    vShiftState shift = KeyboardShift();
    bool handled = false;
    BeforeChanges();
    // The wheel's notification reads the step from here.
    wheelDelta_ = delta;
    sheet->MouseWheel(shift, delta, MessageX(message), MessageY(message), handled);
    // Back to zero, so that code reading the field outside a wheel message finds no step.
    wheelDelta_ = 0;
    // Whatever the host answered, the step has moved the sheet: the cycle closes.
    CheckChanges();
}

void TVGrid::WMMouseMove(TMessage& message)
{
    message.Result = 0;
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    vShiftState shift = ShiftOfKeyFlags(message.WParam);
    const int x = MessageX(message), y = MessageY(message);
    // Both ends are strict, so the pixels at 0 count as outside. With a width of 200, x runs from
    // 1 to 199. A grid at the screen's left edge can thus still notice a drag past its border,
    // although the pointer stops at 0 there.
    if (x > 0 && x < GetWidth() && y > 0 && y < GetHeight()) {
        SetMouseCapture(false);
        BeforeChanges();
        sheet->MouseMove(x, y, shift);
        CheckChanges();
        return;
    }
    if (!sheet->MouseButtonDown)
        return;
    BookLock lock(book, true);
    vShiftState none;
    BeforeChanges();
    // The result says whether the sheet can go on scrolling in that direction, and it decides
    // below whether the timer runs on or stops.
    const bool scrolling = sheet->MouseLeave(x, y, none);
    CheckChanges();
    SetMouseCapture(false);
    // Once the capture is given up, moves outside the window no longer arrive. The timer replaces
    // them: WMTimer feeds the pointer's position back into this method. Setting a timer with the
    // same number replaces the running one, and the lower limit of 1 keeps a negative delay from
    // becoming a huge unsigned number.
    if (scrolling)
        ::SetTimer(GetHandle(), kAutoScrollTimer, UINT(std::max(sheet->autoScrollDelay, 1)), nullptr);
    else
        ::KillTimer(GetHandle(), kAutoScrollTimer);
}

void TVGrid::WMTimer(TMessage& message)
{
    message.Result = 0;
    vCellEngine* sheet = ActiveSheet();
    if (!sheet || sheet->resizing)
        return;
    BookLock lock(book, true);
    POINT point{};
    ::GetCursorPos(&point);
    ::ScreenToClient(GetHandle(), &point);
    // Packed as Windows packs a mouse message, so that MessageX and MessageY can unpack it: -5 is
    // stored as 0xFFFB and read back as -5.
    const LPARAM at = MAKELPARAM(uint16_t(int16_t(point.x)), uint16_t(int16_t(point.y)));
    // Outside the window the release may have gone to another window: the press ends here then,
    // or the selection would run on after it.
    if (sheet->MouseButtonDown && ::GetAsyncKeyState(VK_LBUTTON) >= 0) {
        // GetAsyncKeyState gives the button's state at this moment, whereas GetKeyState would
        // follow only the messages this thread has received. WMMouseUp also stops the timer.
        TMessage up{WM_LBUTTONUP, 0, at, 0};
        WMMouseUp(up);
        return;
    }
    // A timer message carries no button flags, so the flag is made up from the press that the
    // sheet remembers.
    TMessage move{WM_MOUSEMOVE, WPARAM(sheet->MouseButtonDown ? MK_LBUTTON : 0), at, 0};
    WMMouseMove(move);
}

void TVGrid::WMMouseLeave(TMessage& message)
{
    message.Result = 0;
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    // During a press the sheet is not told yet. The first tick of the timer does that, through
    // WMTimer and WMMouseMove, and from then on the sheet's own delay applies.
    if (sheet->MouseButtonDown) {
        SetMouseCapture(true);
        ::SetTimer(GetHandle(), kAutoScrollTimer, kLeaveScrollDelay, nullptr);
        return;
    }
    vShiftState none;
    InChangeCycle(*sheet, [&](vCellEngine& s) { s.MouseLeave(MessageX(message), MessageY(message), none); });
}

void TVGrid::TakeFocusForSheet()
{
    vCellEngine* sheet = ActiveSheet();
    if (!sheet || Focused() || !CanFocus())
        return;
    // Set before the call, because WM_SETFOCUS is handled inside SetFocus: when FocusChanged
    // reaches the sheet, the flag is already on.
    sheet->Focused = true;
    SetFocus();
}

void TVGrid::WMMouseDown(TMessage& message)
{
    message.Result = 0;
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    vShiftState shift = ShiftOfKeyFlags(message.WParam);
    const int x = MessageX(message), y = MessageY(message);
    // A press beside the sheet's area is ignored altogether; it does not even move the focus.
    if (!sheet->IsInPixRect(x, y))
        return;
    {
        BookLock lock(book, true);
        TakeFocusForSheet();
        InChangeCycle(*sheet, [&](vCellEngine& s) { s.MouseDown(x, y, shift); });
    }
    // Looked up again, as the press may have changed the active sheet. The block above has also
    // released the lock, which must not be held while the menu is open.
    sheet = ActiveSheet();
    TPopupMenu* menu = GetPopupMenu();
    if (!shift.Contains(vssRightButton) || !menu || !sheet || sheet->mouseHandled)
        return;
    // The open menu runs its own message loop and can take the button's release. Ending the press
    // first keeps the sheet from believing that the button is still down.
    WMMouseUp(message);
    POINT at{};
    ::GetCursorPos(&at);
    menu->PopupComponent = this;
    menu->Popup(at.x, at.y);
}

void TVGrid::WMMouseUp(TMessage& message)
{
    message.Result = 0;
    // GetHandle would create a missing window just to stop a timer, hence the test.
    if (HandleAllocated())
        ::KillTimer(GetHandle(), kAutoScrollTimer);
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    vShiftState shift = ShiftOfKeyFlags(message.WParam);
    if (sheet->MouseButtonDown)
        SetMouseCapture(false);
    InChangeCycle(*sheet, [&](vCellEngine& s) { s.MouseUp(MessageX(message), MessageY(message), shift); });
}

void TVGrid::WMMouseDblClick(TMessage& message)
{
    message.Result = 0;
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    // Windows sends this message in place of the second press, so a double click arrives as down,
    // up, double click, up, and its last release still passes through WMMouseUp.
    vShiftState shift = ShiftOfKeyFlags(message.WParam);
    BookLock lock(book, true);
    TakeFocusForSheet();
    InChangeCycle(*sheet,
                  [&](vCellEngine& s) { s.MouseDblClick(MessageX(message), MessageY(message), shift); });
}

void TVGrid::CMWantSpecialKey(TMessage& message)
{
    // A result of 1 claims the key for the grid, so that the form does not use Tab or the arrows
    // to move between controls. For other keys the result stays as it came in.
    switch (message.WParam) {
    case VK_BACK:
    case VK_TAB:
    case VK_MENU:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_DELETE:
        message.Result = 1;
        break;
    default:
        break;
    }
}

void TVGrid::DoMouseClick(int x, int y, vShiftState& shift, bool dbl)
{
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    // Press and release share one cycle, so the host gets at most one change report for the whole
    // click. The click is fed straight to the sheet, without window messages and without moving
    // the focus.
    InChangeCycle(*sheet, [&](vCellEngine& s) {
        if (dbl) {
            s.MouseDblClick(x, y, shift);
        } else {
            s.MouseDown(x, y, shift);
            s.MouseUp(x, y, shift);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Fonts

void TVGrid::FontChanged(TFont* font, int preset)
{
    // The test of the active sheet also covers a missing workbook, so the driver can be read after
    // it.
    if (!ActiveSheet() || !book->driver)
        return;
    if (vFont* target = book->driver->FontAt(preset))
        AssignVFont(*target, font);
    Invalidate();
}

void TVGrid::hFontOfDefault(TObject*)
{
    FontChanged(fontOfDefault, 1);
}
void TVGrid::hFontOfSelected(TObject*)
{
    FontChanged(fontOfSelected, 2);
}
void TVGrid::hFontOfSelectedFocused(TObject*)
{
    FontChanged(fontOfSelectedFocused, 3);
}
void TVGrid::hFontOfFixNormal(TObject*)
{
    FontChanged(fontOfFixNormal, 4);
}
void TVGrid::hFontOfFixBold(TObject*)
{
    FontChanged(fontOfFixBold, 5);
}
void TVGrid::hFontOfFixInvBold(TObject*)
{
    FontChanged(fontOfFixInvBold, 6);
}

// ---------------------------------------------------------------------------------------------
// Pop-up commands

void TVGrid::CopyCommand(bool cut, bool wholeSheet, bool storedTexts)
{
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    // Copying reads the workbook; cutting changes it.
    BookLock lock(book, cut);
    // The mode holds for this one copy and is switched off right after it, or the next plain copy
    // would be made with it too.
    if (storedTexts)
        sheet->formulaTextMode = true;
    sheet->CopyDataToClipboard(cut, wholeSheet);
    if (storedTexts)
        sheet->formulaTextMode = false;
}

void TVGrid::hDataCopyClick(TObject*)
{
    CopyCommand(false, false, false);
}

void TVGrid::hDataCopyAllClick(TObject*)
{
    CopyCommand(false, true, false);
}

void TVGrid::hDataCopyFClick(TObject*)
{
    CopyCommand(false, false, true);
}

void TVGrid::hDataCutClick(TObject*)
{
    CopyCommand(true, false, false);
}

void TVGrid::hDataPasteClick(TObject*)
{
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    {
        BookLock lock(book, true);
        sheet->PasteDataFromClipboard();
    }
    // Repaint draws at once. Placed after the block, it lets Paint take its own lock when the
    // paste is finished; the two commands below follow the same order.
    Repaint();
}

void TVGrid::hDataMultiPasteClick(TObject*)
{
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    {
        BookLock lock(book, true);
        sheet->PasteMultiSelectionText(sheet->CursorPos.x, sheet->CursorPos.y);
    }
    Repaint();
}

void TVGrid::hDataClearClick(TObject*)
{
    vCellEngine* sheet = ActiveSheet();
    if (!sheet)
        return;
    {
        BookLock lock(book, true);
        sheet->ClearAtSelection(kl(""));
    }
    Repaint();
}

void TVGrid::hCreatePage(TObject*)
{
    BookLock lock(book, true);
    // The page commands act on the workbook of the grid that this one lists, not on its own. With
    // no such grid they do nothing.
    if (vBookEngine* listed = listedGrid ? listedGrid->book : nullptr)
        listed->CreateSheet(listed->GetUniqueSheetName().ToAnsiString(), true, false, true, false);
}

void TVGrid::hCreatePageCopyClick(TObject*)
{
    BookLock lock(book, true);
    if (vBookEngine* listed = listedGrid ? listedGrid->book : nullptr)
        listed->CreateSheetCopy(listed->GetUniqueSheetName().ToAnsiString(), true, false, true, false);
}

void TVGrid::hDeletePage(TObject*)
{
    BookLock lock(book, true);
    if (vBookEngine* listed = listedGrid ? listedGrid->book : nullptr)
        listed->DeleteSheet(kl(""));
}

void TVGrid::BindMenuCommands(TPopupMenu* menu)
{
    if (!menu)
        return;
    // Only the menu's top level is walked; items inside submenus are not bound.
    for (int i = 0; i < menu->Items->GetCount(); ++i) {
        TMenuItem* item = menu->Items->GetItem(i);
        // Items with a tag outside the range keep the handler they have; for those inside it, the
        // earlier handler is replaced.
        if (item && item->Tag >= TVGridMenuCommand::firstTag && item->Tag <= TVGridMenuCommand::lastTag)
            item->OnClick = TVGridMenuCommand{this, item->Tag};
    }
}

void TVGrid::UnbindMenuCommands(TPopupMenu* menu)
{
    if (!menu)
        return;
    for (int i = 0; i < menu->Items->GetCount(); ++i) {
        TMenuItem* item = menu->Items->GetItem(i);
        // The result is null for an empty handler and for one of another type, so only commands
        // bound to this very grid are cleared.
        const auto* command = item ? item->OnClick.target<TVGridMenuCommand>() : nullptr;
        if (command && command->grid == this)
            item->OnClick = nullptr;
    }
}

void TVGridMenuCommand::operator()(TObject* sender) const
{
    // The order is fixed by the menu tags: firstTag picks the copy, firstTag + 3 the multiple
    // paste, firstTag + 9 the copy of the whole sheet. A new command belongs at the end, with
    // lastTag raised to match, since an entry put in the middle would shift the meaning of the
    // tags after it.
    static constexpr void (TVGrid::*handlers[])(TObject*) = {
        &TVGrid::hDataCopyClick,       &TVGrid::hDataCutClick,   &TVGrid::hDataPasteClick,
        &TVGrid::hDataMultiPasteClick, &TVGrid::hDataClearClick, &TVGrid::hCreatePage,
        &TVGrid::hDeletePage,          &TVGrid::hDataCopyFClick, &TVGrid::hCreatePageCopyClick,
        &TVGrid::hDataCopyAllClick,
    };
    // A command without a grid or with a tag outside the table is ignored; the check keeps the
    // index within the array.
    if (grid && tag >= firstTag && tag <= lastTag)
        (grid->*handlers[tag - firstTag])(sender);
}

void Vgrid::Register()
{
    // The first argument is the page of the form designer's palette on which the component
    // appears.
    RegisterComponents("Kelm", {"TVGrid"});
}
