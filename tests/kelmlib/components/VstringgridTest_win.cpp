#include "kelmlib/components/Vstringgrid_win.h"

#include "classlib/win/Forms.h"
#include "classlib/win/StdCtrls.h"

#include "support/ClipboardBytes_win.h"
#include "support/ComponentStream_win.h"
#include "support/GdiObjects_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A grid as the program's lists have it: no fixed cells, no lines' gaps to speak of. Columns of 50
// pixels and rows of 20 with lines of 1: column c starts at 51 c, row r at 21 r. Cell (c, r) holds
// "c,r".
struct GridOnForm {
    ShownForm form{100, 100, 360, 260};
    TVStringGrid* grid;

    explicit GridOnForm(int cols = 3, int rows = 6)
    {
        grid = new TVStringGrid(&form);
        grid->SetBounds(10, 10, 200, 150);
        grid->DefaultColWidth = 50;
        grid->DefaultRowHeight = 20;
        grid->ColCount = cols;
        grid->RowCount = rows;
        grid->Parent = &form;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid->Cells[c][r] = (std::to_string(c) + "," + std::to_string(r)).c_str();
        PumpPending();
    }
    HWND Window() { return grid->Handle; }
    static LPARAM CellPoint(int col, int row) { return MAKELPARAM(col * 51 + 25, row * 21 + 10); }
    void Click(int col, int row, WPARAM keys = 0)
    {
        SendMessageW(Window(), WM_LBUTTONDOWN, MK_LBUTTON | keys, CellPoint(col, row));
        SendMessageW(Window(), WM_LBUTTONUP, keys, CellPoint(col, row));
    }
    std::vector<std::string> Column(int col)
    {
        std::vector<std::string> texts;
        for (int r = 0; r < grid->RowCount; ++r)
            texts.push_back(grid->Cells[col][r].str());
        return texts;
    }
};

// Sends the key down to the window with a modifier key (VK_SHIFT, VK_CONTROL) held in the thread's
// key state, which is what GetKeyState reads.
void SendKeyWith(HWND window, int modifier, WORD key)
{
    BYTE saved[256], held[256];
    GetKeyboardState(saved);
    memcpy(held, saved, sizeof held);
    held[modifier] |= 0x80;
    SetKeyboardState(held);
    SendMessageW(window, WM_KEYDOWN, key, 1);
    SetKeyboardState(saved);
}

// Moves the pointer and waits until the system reports it there.
void PointerTo(int x, int y)
{
    SetCursorPos(x, y);
    ASSERT_TRUE(PumpUntil([&] {
        POINT p;
        return GetCursorPos(&p) && p.x == x && p.y == y;
    }));
}

void PutClipboardText(const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    if (!text.empty()) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
    }
    CloseClipboard();
}

// A shell drop of wide names as WM_DROPFILES carries it.
HDROP MakeDrop(const std::vector<std::wstring>& names, POINT point)
{
    size_t size = sizeof(DROPFILES) + sizeof(wchar_t);
    for (const std::wstring& n : names)
        size += (n.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    header->pt = point;
    header->fWide = TRUE;
    auto* at = reinterpret_cast<wchar_t*>(header + 1);
    for (const std::wstring& n : names) {
        memcpy(at, n.c_str(), (n.size() + 1) * sizeof(wchar_t));
        at += n.size() + 1;
    }
    GlobalUnlock(block);
    return HDROP(block);
}

std::wstring Wide(const WideString& s)
{
    return std::wstring(s.c_bstr(), size_t(s.Length()));
}

} // namespace

TEST(VStringGrid, MiscChangedTellsWhatTheClickChanged)
{
    GridOnForm f;
    std::vector<int> items;
    f.grid->OnMiscChanged = [&](TVStringGrid* sender, MISCTVSTRINGGRIDITEM& item) {
        EXPECT_EQ(sender, f.grid);
        items.push_back(item);
    };
    struct Step {
        int col, row;
        std::vector<int> expected;
    } steps[] = {
        {1, 0, {1}},
        {1, 2, {0}},
        {0, 3, {0, 1, 2}},
        {0, 3, {}},
    };
    for (const Step& s : steps) {
        items.clear();
        f.Click(s.col, s.row);
        EXPECT_EQ(items, s.expected) << s.col << "," << s.row;
    }
    // The keyboard and the wheel tell it too.
    items.clear();
    SendMessageW(f.Window(), WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_EQ(items, std::vector<int>{1});

    // Ctrl with the left button is the host's: no selection, no move, but OnMouseDown.
    std::vector<std::string> downs;
    f.grid->OnMouseDown = [&](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        downs.push_back(std::to_string(b) + (s.Contains(ssCtrl) ? " ctrl " : " ") + std::to_string(x) + "," +
                        std::to_string(y));
    };
    items.clear();
    f.Click(2, 5, MK_CONTROL);
    EXPECT_EQ(f.grid->Col, 1);
    EXPECT_EQ(f.grid->Row, 3);
    EXPECT_EQ(f.grid->Selection, (TGridRect{1, 3, 1, 3}));
    EXPECT_EQ(downs, std::vector<std::string>{"0 ctrl 127,115"});
    EXPECT_TRUE(items.empty());
    // Without Ctrl the click is the grid's again.
    SendMessageW(f.Window(), WM_LBUTTONDOWN, MK_LBUTTON, GridOnForm::CellPoint(2, 5));
    EXPECT_EQ(f.grid->Col, 2);
}

TEST(VStringGrid, WheelWorksOnlyUnderThePointer)
{
    GridOnForm f;
    std::vector<int> items;
    f.grid->OnMiscChanged = [&](TVStringGrid*, MISCTVSTRINGGRIDITEM& item) { items.push_back(item); };
    f.grid->SetFocus();
    RECT r;
    GetWindowRect(f.Window(), &r);
    const WPARAM down = MAKEWPARAM(0, WORD(-WHEEL_DELTA));
    // Outside the grid, although it has the focus: nothing moves.
    PointerTo(r.right + 30, r.top + 5);
    EXPECT_EQ(SendMessageW(f.Window(), WM_MOUSEWHEEL, down, MAKELPARAM(r.right + 30, r.top + 5)), 1);
    EXPECT_EQ(f.grid->Row, 0);
    EXPECT_TRUE(items.empty());
    // Under the pointer it moves the row.
    PointerTo(r.left + 20, r.top + 20);
    EXPECT_EQ(SendMessageW(f.Window(), WM_MOUSEWHEEL, down, MAKELPARAM(r.left + 20, r.top + 20)), 1);
    EXPECT_EQ(f.grid->Row, 1);
    EXPECT_EQ(items, std::vector<int>{0});
}

TEST(VStringGrid, CopiesTheSelectionWithItsLocale)
{
    GridOnForm f;
    f.grid->Cells[0][0] = "a";
    f.grid->Cells[1][0] = "b";
    f.grid->Cells[0][1] = "c";
    f.grid->Cells[1][1] = "d";
    f.grid->Selection = TGridRect{0, 0, 1, 1};
    const HKL layout = GetKeyboardLayout(0);
    PutClipboardText("");
    SendKeyWith(f.Window(), VK_CONTROL, VK_INSERT);
    const std::string text = ClipboardBytes(CF_TEXT);
    EXPECT_EQ(std::string(text.c_str()), "a\tb\r\nc\td\r\n");
    const std::string locale = ClipboardBytes(CF_LOCALE);
    ASSERT_GE(locale.size(), sizeof(DWORD));
    DWORD lcid = 0;
    memcpy(&lcid, locale.data(), sizeof lcid);
    EXPECT_EQ(lcid, 0x0419u);
    const std::string wide = ClipboardBytes(CF_UNICODETEXT);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(wide.c_str())), L"a\tb\r\nc\td\r\n");
    // The grid's own window owns the clipboard; the keyboard layout was not touched.
    EXPECT_EQ(GetClipboardOwner(), f.Window());
    EXPECT_EQ(GetKeyboardLayout(0), layout);

    // Ctrl+C is not the grid's; Ctrl+Insert is not while AllowClipboard is off.
    PutClipboardText("");
    SendKeyWith(f.Window(), VK_CONTROL, 'C');
    f.grid->AllowClipboard = false;
    SendKeyWith(f.Window(), VK_CONTROL, VK_INSERT);
    EXPECT_EQ(ClipboardBytes(CF_TEXT), "");

    // The wide text of the clipboard comes from the copy's code page.
    f.grid->AllowClipboard = true;
    f.grid->Cells[0][0] = "ж";
    f.grid->Selection = TGridRect{0, 0, 0, 0};
    f.grid->hDataCopyClick(f.grid);
    const std::string cyrillic = ClipboardBytes(CF_UNICODETEXT);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(cyrillic.c_str())), L"ж\r\n");
}

TEST(VStringGrid, PastesOnlyInsideTheGrid)
{
    GridOnForm f;
    f.grid->Selection = TGridRect{1, 5, 1, 5}; // the last row, the middle column
    PutClipboardText("x\ty\tz\r\n1\t2\t3\r\n");
    SendKeyWith(f.Window(), VK_CONTROL, 'V');
    EXPECT_EQ(f.grid->Cells[1][5].str(), "1,5");
    SendKeyWith(f.Window(), VK_SHIFT, VK_INSERT);
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"0,0", "0,1", "0,2", "0,3", "0,4", "0,5"}));
    EXPECT_EQ(f.Column(1), (std::vector<std::string>{"1,0", "1,1", "1,2", "1,3", "1,4", "x"}));
    EXPECT_EQ(f.Column(2), (std::vector<std::string>{"2,0", "2,1", "2,2", "2,3", "2,4", "y"}));
    EXPECT_EQ(f.grid->RowCount, 6);
    EXPECT_EQ(f.grid->ColCount, 3);

    // No text: nothing.
    PutClipboardText("");
    f.grid->hDataPasteClick(f.grid);
    EXPECT_EQ(f.grid->Cells[1][5].str(), "x");
}

TEST(VStringGrid, DroppedFilesReachTheHandlersWhole)
{
    GridOnForm f;
    std::vector<std::string> events;
    std::vector<std::wstring> listed;
    POINT point{};
    f.grid->OnNotifyAcceptFiles = [&](TVStringGrid* sender, POINT pt, void* names) {
        EXPECT_EQ(sender, f.grid);
        events.push_back("files");
        point = pt;
        auto* list = static_cast<FOBJLIST<WideString>*>(names);
        for (WideString* n = list->GetFirst(); n; n = list->GetNext())
            listed.push_back(Wide(*n));
    };
    std::vector<std::wstring> single;
    f.grid->OnNotifyAcceptFile = [&](TVStringGrid*, WideString& name) {
        events.push_back("file");
        single.push_back(Wide(name));
    };
    const std::wstring greek = L"C:\\Έγγραφα\\αρχείο.txt";
    const std::wstring cjk = L"C:\\文件\\报告.doc";
    std::wstring longName = L"C:\\" + std::wstring(1991, L'x') + L"\\f.txt";
    ASSERT_EQ(longName.size(), 2000u);
    const std::vector<std::wstring> names{greek, longName, cjk};

    // Not taken before the grid accepts drops.
    HDROP early = MakeDrop(names, POINT{1, 2});
    SendMessageW(f.Window(), WM_DROPFILES, WPARAM(early), 0);
    EXPECT_TRUE(events.empty());
    GlobalFree(early);

    f.grid->SignalizeCanFileDragAccept(true);
    EXPECT_TRUE(GetWindowLongPtrW(f.Window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    SendMessageW(f.Window(), WM_DROPFILES, WPARAM(MakeDrop(names, POINT{7, 9})), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"files", "file", "file", "file"}));
    EXPECT_EQ(point.x, 7);
    EXPECT_EQ(point.y, 9);
    EXPECT_EQ(listed, names);
    EXPECT_EQ(single, names);

    f.grid->SignalizeCanFileDragAccept(false);
    EXPECT_FALSE(GetWindowLongPtrW(f.Window(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
}

TEST(VStringGrid, RowsAreAddedDeletedAndMoved)
{
    GridOnForm f(2, 3);
    TObject one, two;
    f.grid->Objects[0][0] = &one;
    f.grid->Objects[1][2] = &two;

    f.grid->AddRows(0x7FFFFFFF, 2, "ignored");
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"0,0", "0,1", "0,2", "", ""}));
    f.grid->AddRows(0, 1, "");
    EXPECT_EQ(f.Column(1), (std::vector<std::string>{"", "1,0", "1,1", "1,2", "", ""}));
    EXPECT_EQ(static_cast<TObject*>(f.grid->Objects[0][0]), nullptr);
    EXPECT_EQ(static_cast<TObject*>(f.grid->Objects[0][1]), &one);
    EXPECT_EQ(static_cast<TObject*>(f.grid->Objects[1][3]), &two);
    f.grid->AddRows(2, 0, "");
    f.grid->AddCols(0, 3, "");
    EXPECT_EQ(f.grid->RowCount, 6);
    EXPECT_EQ(f.grid->ColCount, 2);

    // Rows 1 and 2 out: the rest moves up with the objects.
    f.grid->Selection = TGridRect{1, 2, 0, 1};
    f.grid->DelSelectionRows();
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"", "0,2", "", ""}));
    EXPECT_EQ(static_cast<TObject*>(f.grid->Objects[1][1]), &two);

    // Moving: not past the ends nor into a fixed row.
    f.grid->FixedRows = 1;
    EXPECT_FALSE(f.grid->MoveRow(3, true));
    EXPECT_FALSE(f.grid->MoveRow(1, false));
    EXPECT_TRUE(f.grid->MoveRow(1, true));
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"", "", "0,2", ""}));
    EXPECT_EQ(static_cast<TObject*>(f.grid->Objects[1][2]), &two);
    EXPECT_TRUE(f.grid->MoveRow(2, false));
    EXPECT_EQ(f.Column(0), (std::vector<std::string>{"", "0,2", "", ""}));
}

TEST(VStringGrid, RowStatesLiveWithTheImageList)
{
    GridOnForm f;
    f.grid->SetRowState(1, 2); // no state array yet
    EXPECT_EQ(f.grid->GetRowState(1), 0);
    auto* images = new TImageList(&f.form);
    f.grid->StateImages = images;
    f.grid->SetRowState(1, 2);
    EXPECT_EQ(f.grid->GetRowState(1), 2);
    f.grid->RowCount = 9;
    EXPECT_EQ(f.grid->GetRowState(8), 0);
    EXPECT_EQ(f.grid->GetRowState(1), 2);
    EXPECT_EQ(f.grid->GetRowState(99), 0);
    delete images; // the grid forgets the list and its states
    EXPECT_EQ(static_cast<TImageList*>(f.grid->StateImages), nullptr);
    EXPECT_EQ(f.grid->GetRowState(1), 0);
    f.grid->CreateStateArray();
    f.grid->SetRowState(3, 1);
    EXPECT_EQ(f.grid->GetRowState(3), 1);
}

TEST(VStringGrid, InsertionPointFollowsThePointer)
{
    GridOnForm f;
    EXPECT_EQ(f.grid->InsertionLinePos, -2);
    struct Step {
        int x, y, expected;
    } steps[] = {
        {19, 30, -4}, // the left margin
        {20, 22, 1},  // row 1 runs from 21 to 41: nearer its top
        {20, 40, 2},  // nearer its bottom
        {20, 31, 2},  // half-way: below the row
        {20, 20, 1},  // the line under row 0 is row 0's bottom edge
        {20, 140, 1}, // below the rows: unchanged
    };
    for (const Step& s : steps) {
        f.grid->SetInsertionLine(s.x, s.y);
        EXPECT_EQ(f.grid->InsertionLinePos, s.expected) << s.x << "," << s.y;
    }
    f.grid->InsertionLinePos = -4;
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(f.grid->CheckNeedInsertionLine(row), 3);
    f.grid->InsertionLinePos = 2;
    EXPECT_EQ(f.grid->CheckNeedInsertionLine(1), 2);
    EXPECT_EQ(f.grid->CheckNeedInsertionLine(2), 1);
    EXPECT_EQ(f.grid->CheckNeedInsertionLine(3), 0);

    // The hot-insert cell follows a drag only while its column is set.
    bool accept = true;
    f.grid->DragOver(nullptr, 30, 70, accept);
    EXPECT_EQ(f.grid->mouseHotInsertDrawCellY, -1);
    f.grid->mouseHotInsertDrawCellX = 0;
    f.grid->DragOver(nullptr, 30, 70, accept);
    EXPECT_EQ(f.grid->mouseHotInsertDrawCellY, 3);
    EXPECT_TRUE(accept);
}

TEST(VStringGrid, ClientColumnTakesTheRoomLeft)
{
    GridOnForm f(1, 3);
    f.grid->AutoResizeColumns = true;
    f.grid->SetBounds(10, 10, 191, 100);
    EXPECT_EQ(f.grid->ColWidths[0], 187); // what the program's forms store
    f.grid->ColCount = 2;
    f.grid->ClientCol = 1;
    f.grid->ColWidths[0] = 60;
    f.grid->CheckResize();
    EXPECT_EQ(f.grid->ColWidths[1], 191 - 61 - 4);
    f.grid->ClientCol = 5; // no such column: nothing is sized
    f.grid->ColWidths[1] = 10;
    f.grid->CheckResize();
    EXPECT_EQ(f.grid->ColWidths[1], 10);
}

TEST(VStringGrid, ExternalScrollBarsFollowAndDrive)
{
    GridOnForm f(3, 20);
    auto* bar = new TScrollBar(&f.form);
    bar->Kind = sbVertical;
    bar->Parent = &f.form;
    int ownChanges = 0, ownEnters = 0;
    bar->OnChange = [&](TObject*) { ++ownChanges; };
    bar->OnEnter = [&](TObject*) { ++ownEnters; };
    f.grid->FixedRows = 1;
    f.grid->ExtScrollBarVert = bar;
    EXPECT_EQ(bar->Min, 1);
    EXPECT_EQ(bar->Max, 19);
    f.grid->TopRow = 4;
    EXPECT_EQ(bar->Position, 4);
    EXPECT_EQ(bar->PageSize, f.grid->VisibleRowCount);
    bar->Position = 7;
    EXPECT_EQ(f.grid->TopRow, 7);
    f.grid->RowCount = 30;
    EXPECT_EQ(bar->Max, 29);
    // The bar gives the focus on to the grid.
    bar->SetFocus();
    EXPECT_EQ(GetFocus(), f.Window());
    EXPECT_EQ(ownChanges, 0);
    EXPECT_EQ(ownEnters, 0);

    // Let go: the bar's own handlers are back.
    f.grid->ExtScrollBarVert = nullptr;
    bar->Position = 2;
    EXPECT_EQ(ownChanges, 1);
    EXPECT_EQ(f.grid->TopRow, 7);

    // A bar that goes is forgotten.
    f.grid->ExtScrollBarVert = bar;
    delete bar;
    EXPECT_EQ(static_cast<TScrollBar*>(f.grid->ExtScrollBarVert), nullptr);
    f.grid->TopRow = 3;
}

TEST(VStringGrid, MouseLeaveCarriesKeysAndPoint)
{
    GridOnForm f;
    std::vector<std::string> leaves;
    f.grid->OnMouseLeave = [&](TObject*, TShiftState s, int x, int y) {
        leaves.push_back(std::string(s.Contains(ssShift) ? "shift " : "") +
                         (s.Contains(ssLeft) ? "left " : "") + (s.Contains(ssCtrl) ? "ctrl " : "") +
                         std::to_string(x) + "," + std::to_string(y));
    };
    f.grid->Perform(CM_MOUSELEAVE, MK_SHIFT | MK_LBUTTON, MAKELPARAM(WORD(-5), 300));
    f.grid->Perform(CM_MOUSELEAVE, MK_CONTROL, MAKELPARAM(4, WORD(-32768)));
    EXPECT_EQ(leaves, (std::vector<std::string>{"shift left -5,300", "ctrl 4,-32768"}));
}

TEST(VStringGrid, TransferTextOfABlock)
{
    GridOnForm f(2, 2);
    f.grid->Cells[0][0] = "12abc";
    f.grid->Cells[1][0] = "-3.5x7";
    f.grid->Cells[0][1] = "x1";
    EXPECT_EQ(GetTransferTextFromGrid(f.grid, TGridRect{1, 1, 0, 0}, false, "", true).str(),
              "12\t-3.5\r\n\t1,1\r\n");
    EXPECT_EQ(GetTransferTextFromGrid(f.grid, TGridRect{-3, -3, 0, 0}, false, "", false).str(), "12abc\r\n");
    EXPECT_EQ(GetTransferTextFromGrid(f.grid, TGridRect{0, -2, 0, -1}, false, "", false).str(), "");
    // Cleared as read; cells beyond the grid read empty and are left.
    EXPECT_EQ(GetTransferTextFromGrid(f.grid, TGridRect{1, 1, 2, 1}, true, "0", false).str(), "1,1\t\r\n");
    EXPECT_EQ(f.grid->Cells[1][1].str(), "0");
}

namespace {

// The pixels of a window's client area, read through one device context held while the object lives.
class WindowPixels {
public:
    explicit WindowPixels(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowPixels(const WindowPixels&) = delete;
    WindowPixels& operator=(const WindowPixels&) = delete;
    ~WindowPixels() { ReleaseDC(window_, dc_); }
    COLORREF operator()(int x, int y) const { return GetPixel(dc_, x, y); }

private:
    HWND window_;
    HDC dc_;
};

void PaintNow(TVStringGrid* grid)
{
    SetFocus(nullptr); // no focus rectangle, the current cell highlighted as selected
    RedrawWindow(grid->Handle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// A square image of one colour.
void AddImage(TImageList* list, TColor color)
{
    TBitmap image;
    image.SetSize(list->Width, list->Height);
    image.Canvas->Brush->Color = color;
    image.Canvas->FillRect(TRect(0, 0, list->Width, list->Height));
    list->Add(&image, nullptr);
}

const COLORREF white = RGB(255, 255, 255);
const COLORREF shaded = RGB(235, 235, 235);

} // namespace

TEST(VStringGridPaint, OddRowsShadedWithTheBrushSetBeforeOnDrawCell)
{
    GridOnForm f;
    f.grid->Color = clWhite;
    f.grid->DarkenCoef = -20;
    f.grid->DefaultDrawing = false;
    f.grid->Selection = TGridRect{2, 5, 2, 5};
    std::vector<COLORREF> brushes(6);
    // As the program's lists draw: the cell filled with the brush the grid prepared.
    f.grid->OnDrawCell = [&](TObject*, int col, int row, const TRect& rect, TGridDrawState) {
        if (col == 0)
            brushes[size_t(row)] = ColorToRGB(f.grid->Canvas->Brush->Color);
        f.grid->Canvas->FillRect(rect);
    };
    PaintNow(f.grid);
    EXPECT_EQ(brushes, (std::vector<COLORREF>{white, shaded, white, shaded, white, shaded}));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(WindowPixels(f.Window())(25, row * 21 + 10), row % 2 ? shaded : white) << row;

    // A highlighted odd row takes the red shift on its shade.
    f.grid->SelectionColorCoef = 40;
    f.grid->Selection = TGridRect{0, 1, 1, 1};
    PaintNow(f.grid);
    EXPECT_EQ(brushes[1], RGB(255, 235, 235));
    EXPECT_EQ(WindowPixels(f.Window())(25, 31), RGB(255, 235, 235));
    EXPECT_EQ(WindowPixels(f.Window())(127, 31), shaded); // outside the selection
}

TEST(VStringGridPaint, DefaultDrawingLinesAndTheAreaOutside)
{
    GridOnForm f;
    f.grid->Color = clWhite;
    f.grid->OutCellColor = clYellow;
    f.grid->DarkenCoef = -20;
    f.grid->SkipShowText = true;
    f.grid->Selection = TGridRect{2, 5, 2, 5};
    PaintNow(f.grid);
    HWND w = f.Window();
    EXPECT_EQ(WindowPixels(w)(25, 10), white);
    EXPECT_EQ(WindowPixels(w)(25, 31), shaded);
    EXPECT_EQ(WindowPixels(w)(50, 10), ColorToRGB(clSilver)); // the line after column 0
    EXPECT_EQ(WindowPixels(w)(25, 20), ColorToRGB(clSilver)); // the line under row 0
    EXPECT_EQ(WindowPixels(w)(127, 115), ColorToRGB(clHighlight));
    // Right of the cells (they end at 153) and below them (at 126): OutCellColor, not Color.
    EXPECT_EQ(WindowPixels(w)(180, 30), ColorToRGB(clYellow));
    EXPECT_EQ(WindowPixels(w)(25, 140), ColorToRGB(clYellow));

    // Without a line width no line is drawn at all: the cells lie side by side.
    f.grid->GridLineWidth = 0;
    PaintNow(f.grid);
    int lines = 0;
    const WindowPixels pixels(w);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x)
            if (pixels(x, y) == ColorToRGB(clSilver))
                ++lines;
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(WindowPixels(w)(50, 10), white);
    EXPECT_EQ(WindowPixels(w)(25, 20), shaded); // row 1 starts at 20 now
    EXPECT_EQ(WindowPixels(w)(160, 10), ColorToRGB(clYellow));
}

TEST(VStringGridPaint, PaintingKeepsNoGdiObjects)
{
    GridOnForm f;
    auto* images = new TImageList(&f.form, 8, 8);
    AddImage(images, clRed);
    AddImage(images, clGreen);
    f.grid->StateImages = images;
    f.grid->StateCol = 2;
    f.grid->FocusDrawingCol = 0;
    f.grid->SetRowState(1, 1);
    f.grid->DarkenCoef = -20;
    f.grid->GridLineWidth = 2; // the geometric pen
    f.grid->Selection = TGridRect{0, 1, 2, 2};
    for (bool cache : {false, true}) {
        f.grid->CacheCellDraw = cache;
        PaintNow(f.grid);
        const int before = LiveGdiObjects();
        for (int i = 0; i < 1000; ++i)
            RedrawWindow(f.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(LiveGdiObjects(), before) << (cache ? "through the cell cache" : "directly");
    }
    // The cache paints the same cells: the state image sits flush with the cell's right edge.
    EXPECT_EQ(WindowPixels(f.Window())(2 * 52 + 50 - 1, 22 + 2), RGB(0, 128, 0));
}

TEST(VStringGridPaint, ScreenshotOfAPaintedGrid)
{
    GridOnForm f(3, 7);
    f.grid->Color = clWhite;
    f.grid->DarkenCoef = -20;
    f.grid->Options = TGridOptions(f.grid->Options) << goRowSelect;
    f.grid->Selection = TGridRect{0, 2, 2, 3};
    auto* images = new TImageList(&f.form, 8, 8);
    AddImage(images, clRed);
    AddImage(images, clGreen);
    f.grid->StateImages = images;
    f.grid->StateCol = 2;
    f.grid->SetRowState(5, 1);
    f.grid->InsertionLinePos = 5;
    // The host draws the insertion point, as the program's lists do.
    f.grid->OnAfterDrawCell = [&](TObject*, int, int row, const TRect& rect, TGridDrawState) {
        const int need = f.grid->CheckNeedInsertionLine(row);
        if (need == 1 || need == 2) {
            const int y = need == 1 ? rect.top : rect.bottom - 2;
            HBRUSH navy = CreateSolidBrush(RGB(0, 0, 128));
            const RECT line{rect.left, y, rect.right, y + 2};
            FillRect(f.grid->Canvas->Handle, &line, navy);
            DeleteObject(navy);
        }
    };
    PaintNow(f.grid);
    HWND w = f.Window();
    EXPECT_EQ(WindowPixels(w)(25, 5 * 21), RGB(0, 0, 128));               // the insertion line on row 5's top
    EXPECT_EQ(WindowPixels(w)(25, 4 * 21 + 19), RGB(0, 0, 128));          // and on row 4's bottom
    EXPECT_EQ(WindowPixels(w)(45, 2 * 21 + 15), ColorToRGB(clHighlight)); // the selected rows
    EXPECT_EQ(WindowPixels(w)(45, 1 * 21 + 15), shaded);
    EXPECT_EQ(WindowPixels(w)(2 * 51 + 48, 5 * 21 + 4), RGB(0, 128, 0)); // row 5's state image
    // Wine hands the window's pixels to the screen a moment after the paint: the capture waits for
    // the screen to show the insertion line too.
    RECT onScreen;
    GetWindowRect(w, &onScreen);
    HDC screen = GetDC(nullptr);
    PumpUntil([&] { return GetPixel(screen, onScreen.left + 25, onScreen.top + 5 * 21) == RGB(0, 0, 128); },
              2000);
    ReleaseDC(nullptr, screen);
    SaveScreenshotIn(ScreenshotFolder(), "VStringGrid-painted", &onScreen);
}

namespace {

TEST(VStringGrid, ActiveControlIsTheFormsNotTheFocusChain)
{
    GridOnForm f;
    auto* button = new TButton(&f.form);
    button->SetBounds(220, 10, 80, 24);
    button->Parent = &f.form;
    f.grid->Options = TGridOptions(f.grid->Options) << goEditing;
    PumpPending();
    f.grid->SetFocus();
    EXPECT_TRUE(f.grid->IsActiveControlE());

    // Another form takes the focus: the grid stays its form's active control.
    ShownForm other(500, 100, 200, 100);
    SetFocus(other.Handle);
    PumpPending();
    ASSERT_EQ(GetFocus(), other.Handle);
    EXPECT_TRUE(f.grid->IsActiveControlE());

    // A control of its own form takes it: the grid is no longer the active one, there or away.
    SetForegroundWindow(f.form.Handle);
    PumpPending();
    button->SetFocus();
    PumpPending();
    ASSERT_EQ(GetFocus(), button->Handle);
    EXPECT_FALSE(f.grid->IsActiveControlE());
    SetFocus(other.Handle);
    PumpPending();
    EXPECT_FALSE(f.grid->IsActiveControlE());

    // The in-place editor, a window inside the grid, is the form's active control while it has the
    // focus.
    SetForegroundWindow(f.form.Handle);
    PumpPending();
    f.grid->SetFocus();
    f.grid->EditorMode = true;
    PumpPending();
    ASSERT_NE(GetFocus(), f.grid->Handle);
    ASSERT_TRUE(IsChild(f.grid->Handle, GetFocus()));
    EXPECT_FALSE(f.grid->IsActiveControlE());
}

TEST(VStringGrid, PublishedPropertiesGoThroughTheStreamAndTheGridIsOnThePalette)
{
    TVStringGrid fresh(nullptr);
    const std::string freshText = StreamBytes(&fresh);
    // Only what forms store explicitly: the insertion point and the two colours.
    for (const char* name : {"InsertionLinePos", "OutCellColor", "LineColor"})
        EXPECT_NE(freshText.find(name), std::string::npos) << name;
    for (const char* name : {"AutoResizeColumns", "ClientCol", "AllowClipboard", "StateCol", "DarkenCoef",
                             "mouseHotInsertDrawCellX", "TransparentText"})
        EXPECT_EQ(freshText.find(name), std::string::npos) << name;

    TVStringGrid source(nullptr), target(nullptr);
    source.AutoResizeColumns = true;
    source.ClientCol = 2;
    source.AllowClipboard = false;
    source.StateCol = 1;
    source.FocusDrawingCol = 0;
    source.HotInsertImageIndex = 3;
    source.InsertionLinePos = -4;
    source.DarkenCoef = -20;
    source.SelectionColorCoef = 15;
    source.CacheCellDraw = true;
    source.TransparentText = true;
    source.SkipShowText = true;
    source.OutCellColor = clBtnFace;
    source.LineColor = clRed;
    CopyThroughStream(&source, &target);
    EXPECT_TRUE(target.AutoResizeColumns);
    EXPECT_EQ(target.ClientCol, 2);
    EXPECT_FALSE(target.AllowClipboard);
    EXPECT_EQ(target.StateCol, 1);
    EXPECT_EQ(target.FocusDrawingCol, 0);
    EXPECT_EQ(target.HotInsertImageIndex, 3);
    EXPECT_EQ(target.InsertionLinePos, -4);
    EXPECT_EQ(target.DarkenCoef, -20);
    EXPECT_EQ(target.SelectionColorCoef, 15);
    EXPECT_TRUE(target.CacheCellDraw);
    EXPECT_TRUE(target.TransparentText);
    EXPECT_TRUE(target.SkipShowText);
    EXPECT_EQ(target.OutCellColor, clBtnFace);
    EXPECT_EQ(target.LineColor, clRed);

    Vstringgrid::Register();
    EXPECT_TRUE(OnKelmPalette("TVStringGrid"));
}

} // namespace
