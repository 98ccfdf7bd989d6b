#include "classlib/win/Grids.h"

#include "classlib/win/Forms.h"
#include "classlib/win/ImgList.h"
#include "classlib/win/StdCtrls.h"

#include "support/GdiObjects_win.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A grid that shows its protected parts to the tests.
class OpenGrid : public TStringGrid {
public:
    using TStringGrid::CalcDrawInfo;
    using TStringGrid::GridRectToScreenRect;
    using TStringGrid::TStringGrid;
    int paints = 0;

protected:
    void Paint() override
    {
        ++paints;
        TStringGrid::Paint();
    }
};

// Columns 40 pixels wide, rows 20 high, lines of 1: a column takes 41 pixels, a row 21. One fixed
// column and row; 4 columns and 10 rows in a 200 by 130 window, so rows 1 to 5 show whole.
struct GridOnForm {
    ShownForm form{100, 100, 360, 260};
    OpenGrid* grid;

    GridOnForm()
    {
        grid = new OpenGrid(&form);
        grid->SetBounds(10, 10, 200, 130);
        grid->DefaultColWidth = 40;
        grid->DefaultRowHeight = 20;
        grid->ColCount = 4;
        grid->RowCount = 10;
        grid->FixedCols = 1;
        grid->FixedRows = 1;
        grid->Parent = &form;
        for (int r = 0; r < grid->RowCount; ++r)
            for (int c = 0; c < grid->ColCount; ++c)
                grid->Cells[c][r] = (std::to_string(c) + "," + std::to_string(r)).c_str();
        PumpPending();
    }
    HWND Window() { return grid->Handle; }
    void Key(WORD key) { SendMessageW(Window(), WM_KEYDOWN, key, 1); }
    std::pair<int, int> Current() { return {grid->Col, grid->Row}; }
};

// The thread's key state with these keys held (GetKeyState reads it), until the object goes.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<int> keys)
    {
        GetKeyboardState(saved_);
        BYTE state[256];
        memcpy(state, saved_, sizeof state);
        for (int k : keys)
            state[k] |= 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256];
};

LPARAM At(int x, int y)
{
    return MAKELPARAM(x, y);
}

COLORREF PixelOf(HWND window, int x, int y)
{
    HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

bool operator==(const TRect& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const TRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

} // namespace

TEST(StringGrid, LayoutOfCellsAndPoints)
{
    GridOnForm f;
    OpenGrid* grid = f.grid;
    EXPECT_EQ(Text(grid->CellRect(0, 0)), "0,0,40,20");
    EXPECT_EQ(Text(grid->CellRect(1, 1)), "41,21,81,41");
    EXPECT_EQ(Text(grid->CellRect(3, 2)), "123,42,163,62");
    // Row 6 starts at 126 and is cut by the window's bottom; row 7 is not shown.
    EXPECT_EQ(Text(grid->CellRect(1, 6)), "41,126,81,130");
    EXPECT_EQ(Text(grid->CellRect(1, 7)), "0,0,0,0");
    EXPECT_EQ(grid->VisibleRowCount, 5);
    EXPECT_EQ(grid->VisibleColCount, 3);
    // A block, with and without its last line.
    EXPECT_EQ(Text(grid->GridRectToScreenRect(TGridRect{1, 1, 2, 2}, false)), "41,21,122,62");
    EXPECT_EQ(Text(grid->GridRectToScreenRect(TGridRect{1, 1, 2, 2}, true)), "41,21,123,63");

    struct Case {
        int x, y, col, row;
    } cases[] = {{5, 5, 0, 0},     {40, 20, 0, 0},   {41, 21, 1, 1},
                 {162, 129, 3, 6}, {170, 50, -1, 2}, {-1, 5, -1, 0}};
    for (const Case& c : cases) {
        int col = 9, row = 9;
        grid->MouseToCell(c.x, c.y, col, row);
        EXPECT_EQ(col, c.col) << c.x << "," << c.y;
        EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    }

    // Scrolled by three rows: the fixed row stays, row 3 follows it.
    int changes = 0;
    grid->OnTopLeftChanged = [&](TObject*) { ++changes; };
    grid->TopRow = 3;
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Text(grid->CellRect(1, 1)), "0,0,0,0");
    EXPECT_EQ(Text(grid->CellRect(1, 3)), "41,21,81,41");
    EXPECT_EQ(Text(grid->CellRect(1, 0)), "41,0,81,20");
    EXPECT_EQ(Text(grid->GridRectToScreenRect(TGridRect{1, 1, 1, 4}, false)), "41,21,81,62");
    // The top row goes no further than the one that shows the last row whole.
    grid->TopRow = 99;
    EXPECT_EQ(grid->TopRow, 5);
    grid->TopRow = 0;
    EXPECT_EQ(grid->TopRow, 1);
    EXPECT_EQ(changes, 3);

    TGridDrawInfo info;
    grid->CalcDrawInfo(info);
    EXPECT_EQ(info.Vert.FixedBoundary, 21);
    EXPECT_EQ(info.Vert.LastFullVisibleCell, 5);
    EXPECT_EQ(info.Vert.GridBoundary, 130);
    EXPECT_EQ(info.Horz.GridBoundary, 164);
    EXPECT_EQ(info.Horz.EffectiveLineWidth, 1);
    grid->GridLineWidth = 0;
    grid->CalcDrawInfo(info);
    EXPECT_EQ(info.Horz.EffectiveLineWidth, 0);
    EXPECT_EQ(Text(grid->CellRect(2, 1)), "80,20,120,40");
}

TEST(StringGrid, ScrollBarsOfItsOwn)
{
    GridOnForm f;
    // Ten rows do not fit: a vertical bar; the columns do.
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(f.Window(), SB_VERT, &si));
    EXPECT_EQ(si.nMin, 1);
    EXPECT_EQ(si.nMax, 9);
    EXPECT_EQ(si.nPage, 5u);
    EXPECT_TRUE(GetWindowLongPtrW(f.Window(), GWL_STYLE) & WS_VSCROLL);
    EXPECT_FALSE(GetWindowLongPtrW(f.Window(), GWL_STYLE) & WS_HSCROLL);

    SendMessageW(f.Window(), WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(f.grid->TopRow, 2);
    SendMessageW(f.Window(), WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(f.grid->TopRow, 5);
    si.fMask = SIF_POS;
    GetScrollInfo(f.Window(), SB_VERT, &si);
    EXPECT_EQ(si.nPos, 5);
    SendMessageW(f.Window(), WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(f.grid->TopRow, 1);

    // All rows fit again: the bar goes.
    f.grid->RowCount = 3;
    EXPECT_FALSE(GetWindowLongPtrW(f.Window(), GWL_STYLE) & WS_VSCROLL);

    // A grid without scroll bars shows none however many rows it has, and scrolls by its top row.
    f.grid->RowCount = 10;
    ASSERT_TRUE(GetWindowLongPtrW(f.Window(), GWL_STYLE) & WS_VSCROLL);
    f.grid->ScrollBars = ssNone;
    EXPECT_FALSE(GetWindowLongPtrW(f.Window(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
    f.grid->TopRow = 4;
    EXPECT_EQ(f.grid->TopRow, 4);
    EXPECT_FALSE(GetWindowLongPtrW(f.Window(), GWL_STYLE) & WS_VSCROLL);
    f.grid->ScrollBars = ssBoth;
    EXPECT_TRUE(GetWindowLongPtrW(f.Window(), GWL_STYLE) & WS_VSCROLL);
}

TEST(StringGrid, KeyboardMovesTheCurrentCell)
{
    GridOnForm f;
    std::vector<std::pair<int, int>> asked;
    f.grid->OnSelectCell = [&](TObject*, int c, int r, bool& can) {
        asked.push_back({c, r});
        can = !(c == 2 && r == 4); // one cell refuses
    };
    EXPECT_EQ(f.Current(), std::make_pair(1, 1));
    struct Step {
        WORD key;
        std::pair<int, int> expected;
    } steps[] = {
        {VK_DOWN, {1, 2}},  {VK_RIGHT, {2, 2}}, {VK_UP, {2, 1}},
        {VK_UP, {2, 1}}, // the fixed row is not entered
        {VK_NEXT, {2, 6}},  {VK_END, {3, 6}},   {VK_HOME, {1, 6}},
        {VK_PRIOR, {1, 1}}, {VK_TAB, {1, 1}}, // without goTabs Tab is not the grid's
    };
    for (const Step& s : steps) {
        f.Key(s.key);
        EXPECT_EQ(f.Current(), s.expected) << s.key;
    }
    // Page Down scrolled the row into view.
    f.Key(VK_NEXT);
    EXPECT_EQ(f.Current(), std::make_pair(1, 6));
    EXPECT_EQ(f.grid->TopRow, 2);
    {
        HeldKeys ctrl{VK_CONTROL};
        f.Key(VK_END);
        EXPECT_EQ(f.Current(), std::make_pair(1, 9));
        EXPECT_EQ(f.grid->TopRow, 5);
        f.Key(VK_HOME);
        EXPECT_EQ(f.Current(), std::make_pair(1, 1));
        EXPECT_EQ(f.grid->TopRow, 1);
    }

    // With goTabs, Tab and Shift+Tab run along the rows.
    f.grid->Options = TGridOptions(f.grid->Options) << goTabs;
    EXPECT_EQ(SendMessageW(f.Window(), WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB, DLGC_WANTTAB);
    f.grid->Col = 3;
    f.Key(VK_TAB);
    EXPECT_EQ(f.Current(), std::make_pair(1, 2));
    {
        HeldKeys shift{VK_SHIFT};
        f.Key(VK_TAB);
        EXPECT_EQ(f.Current(), std::make_pair(3, 1));
    }

    // A cell that refuses keeps the current cell where it is.
    f.grid->Row = 3;
    f.grid->Col = 2;
    asked.clear();
    f.Key(VK_DOWN);
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{2, 4}}));
    EXPECT_EQ(f.Current(), std::make_pair(2, 3));

    // Shift with goRangeSelect keeps the anchor.
    {
        HeldKeys shift{VK_SHIFT};
        f.Key(VK_RIGHT);
        f.Key(VK_UP);
    }
    EXPECT_EQ(f.grid->Selection, (TGridRect{2, 2, 3, 3}));
    f.Key(VK_LEFT);
    EXPECT_EQ(f.grid->Selection, (TGridRect{2, 2, 2, 2}));
}

TEST(StringGrid, MouseSelectsAndTheWheelMovesTheRow)
{
    GridOnForm f;
    std::vector<std::string> downs;
    f.grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        downs.push_back(std::to_string(x) + "," + std::to_string(y));
    };
    SendMessageW(f.Window(), WM_LBUTTONDOWN, MK_LBUTTON, At(90, 50)); // cell 2, 2
    EXPECT_EQ(f.Current(), std::make_pair(2, 2));
    EXPECT_EQ(GetFocus(), f.Window());
    SendMessageW(f.Window(), WM_MOUSEMOVE, MK_LBUTTON, At(140, 90)); // dragged to cell 3, 4
    SendMessageW(f.Window(), WM_LBUTTONUP, 0, At(140, 90));
    EXPECT_EQ(f.grid->Selection, (TGridRect{2, 2, 3, 4}));
    EXPECT_EQ(f.Current(), std::make_pair(3, 4));
    EXPECT_EQ(downs, std::vector<std::string>{"90,50"});
    // A move without the button selects nothing; a fixed cell is not taken.
    SendMessageW(f.Window(), WM_MOUSEMOVE, 0, At(50, 30));
    SendMessageW(f.Window(), WM_LBUTTONDOWN, MK_LBUTTON, At(10, 50));
    SendMessageW(f.Window(), WM_LBUTTONUP, 0, At(10, 50));
    EXPECT_EQ(f.Current(), std::make_pair(3, 4));

    // Without goRangeSelect a drag moves the current cell alone.
    f.grid->Options = TGridOptions(f.grid->Options) >> goRangeSelect;
    SendMessageW(f.Window(), WM_LBUTTONDOWN, MK_LBUTTON, At(50, 30));
    SendMessageW(f.Window(), WM_MOUSEMOVE, MK_LBUTTON, At(90, 70));
    SendMessageW(f.Window(), WM_LBUTTONUP, 0, At(90, 70));
    EXPECT_EQ(f.grid->Selection, (TGridRect{2, 3, 2, 3}));

    // Each notch of the wheel moves the row by one; half a notch waits for the other half.
    RECT r;
    GetWindowRect(f.Window(), &r);
    const LPARAM inside = At(r.left + 50, r.top + 50);
    SendMessageW(f.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-2 * WHEEL_DELTA)), inside);
    EXPECT_EQ(f.Current(), std::make_pair(2, 5));
    SendMessageW(f.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA / 2)), inside);
    EXPECT_EQ(f.Current(), std::make_pair(2, 5));
    SendMessageW(f.Window(), WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(WHEEL_DELTA / 2)), inside);
    EXPECT_EQ(f.Current(), std::make_pair(2, 4));
}

TEST(StringGrid, EditorWritesTheCell)
{
    GridOnForm f;
    f.grid->Row = 2;
    f.grid->Col = 2;
    f.grid->EditorMode = true; // not without goEditing
    EXPECT_FALSE(f.grid->EditorMode);
    f.grid->Options = TGridOptions(f.grid->Options) << goEditing;
    f.grid->EditorMode = true;
    ASSERT_TRUE(f.grid->EditorMode);
    HWND edit = FindWindowExW(f.Window(), nullptr, L"Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_EQ(GetFocus(), edit);
    RECT r;
    GetWindowRect(edit, &r);
    MapWindowPoints(nullptr, f.Window(), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(f.grid->CellRect(2, 2) == r);
    wchar_t text[32] = {};
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::wstring(text), L"2,2");

    SetWindowTextW(edit, L"новое");
    EXPECT_EQ(f.grid->Cells[2][2].str(), "новое");
    // Down moves on with the editor, which takes the next cell's text.
    SendMessageW(edit, WM_KEYDOWN, VK_DOWN, 1);
    EXPECT_EQ(f.Current(), std::make_pair(2, 3));
    GetWindowTextW(edit, text, 32);
    EXPECT_EQ(std::wstring(text), L"2,3");
    SetWindowTextW(edit, L"x");
    // Escape brings the text back and hides the editor.
    SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_FALSE(f.grid->EditorMode);
    EXPECT_FALSE(IsWindowVisible(edit));
    EXPECT_EQ(f.grid->Cells[2][3].str(), "2,3");
    EXPECT_EQ(GetFocus(), f.Window());

    // Typing on the grid starts the editor with what was typed.
    SendMessageW(f.Window(), WM_CHAR, L'ж', 1);
    EXPECT_TRUE(f.grid->EditorMode);
    EXPECT_EQ(f.grid->Cells[2][3].str(), "ж");
    SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_FALSE(f.grid->EditorMode);
    EXPECT_EQ(f.grid->Cells[2][3].str(), "ж");
}

TEST(StringGrid, ObjectsAndCountsAsTheDataModel)
{
    TStringGrid grid(nullptr);
    EXPECT_EQ(grid.FixedRows, 0);
    EXPECT_EQ(grid.Selection, (TGridRect{0, 0, 0, 0}));
    TObject a, b;
    grid.Objects[1][2] = &a;
    grid.Objects[4][4] = &b;
    EXPECT_EQ(static_cast<TObject*>(grid.Objects[1][2]), &a);
    EXPECT_EQ(static_cast<TObject*>(grid.Objects[9][9]), nullptr);
    EXPECT_THROW(grid.Objects[9][9] = &a, EInvalidGridOperation);
    grid.RowCount = 4; // cut off with its row
    grid.RowCount = 5;
    EXPECT_EQ(static_cast<TObject*>(grid.Objects[4][4]), nullptr);
    EXPECT_EQ(static_cast<TObject*>(grid.Objects[1][2]), &a);

    grid.FixedRows = 2;
    EXPECT_EQ(grid.Row, 2);
    EXPECT_EQ(grid.TopRow, 2);
    EXPECT_THROW(grid.FixedRows = 5, EInvalidGridOperation);
    grid.RowCount = 2; // no scrollable row left: one fixed row fewer
    EXPECT_EQ(grid.FixedRows, 1);
    EXPECT_THROW(grid.Row = 2, EInvalidGridOperation);
    grid.ColWidths[1] = 17;
    EXPECT_EQ(grid.ColWidths[1], 17);
    EXPECT_EQ(grid.ColWidths[0], 64);
    EXPECT_EQ(grid.RowHeights[9], 0);
    EXPECT_THROW(grid.RowHeights[9] = 3, EInvalidGridOperation);
}

TEST(StringGrid, DefaultDrawingPaintsCellsAndLines)
{
    GridOnForm f;
    f.grid->Color = clWhite;
    f.grid->FixedColor = clYellow;
    f.grid->Selection = TGridRect{2, 2, 3, 3};
    std::vector<std::string> drawn;
    f.grid->OnDrawCell = [&](TObject*, int c, int r, const TRect&, TGridDrawState s) {
        if (r == 2 || r == 0)
            drawn.push_back(std::to_string(c) + "," + std::to_string(r) + (s.Contains(gdFixed) ? "F" : "") +
                            (s.Contains(gdSelected) ? "S" : ""));
    };
    SetFocus(nullptr);
    RedrawWindow(f.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"0,0F", "1,0F", "2,0F", "3,0F", "0,2F", "1,2", "2,2S", "3,2S"}));
    HWND w = f.Window();
    EXPECT_EQ(PixelOf(w, 38, 18), ColorToRGB(clYellow));
    EXPECT_EQ(PixelOf(w, 79, 39), ColorToRGB(clWhite));
    EXPECT_EQ(PixelOf(w, 120, 60), ColorToRGB(clHighlight)); // selected, the grid without the focus
    EXPECT_EQ(PixelOf(w, 40, 10), ColorToRGB(clBlack));      // between fixed cells
    EXPECT_EQ(PixelOf(w, 81, 30), ColorToRGB(clSilver));     // between scrollable cells
    EXPECT_EQ(PixelOf(w, 180, 30), ColorToRGB(clWhite));     // right of the cells

    RECT onScreen;
    GetWindowRect(w, &onScreen);
    SaveScreenshotIn(ScreenshotFolder(), "StringGrid-default-drawing", &onScreen);

    // Without default drawing OnDrawCell alone draws.
    f.grid->DefaultDrawing = false;
    drawn.clear();
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(drawn.size(), 8u);
}

TEST(StringGrid, PaintingKeepsNoGdiObjects)
{
    GridOnForm f;
    f.grid->Selection = TGridRect{1, 1, 2, 3};
    RedrawWindow(f.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const int before = LiveGdiObjects();
    const int paints = f.grid->paints;
    for (int i = 0; i < 1000; ++i)
        RedrawWindow(f.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(f.grid->paints, paints + 1000);
    EXPECT_EQ(LiveGdiObjects(), before);
}

TEST(ScrollBar, RangePositionAndTheUsersMoves)
{
    ShownForm form{100, 100, 360, 260};
    auto* bar = new TScrollBar(&form);
    bar->Kind = sbVertical;
    EXPECT_GT(bar->Height, bar->Width);
    bar->Parent = &form;
    std::vector<int> changes;
    bar->OnChange = [&](TObject*) { changes.push_back(bar->Position); };
    bar->Min = 2;
    bar->Max = 20;
    bar->PageSize = 5;
    bar->Position = 30; // kept at Max (Min already moved it from 0 to 2)
    bar->Position = 20;
    EXPECT_EQ(changes, (std::vector<int>{2, 20}));
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(bar->Handle, SB_CTL, &si));
    EXPECT_EQ(si.nMin, 2);
    EXPECT_EQ(si.nMax, 20);
    EXPECT_EQ(si.nPage, 5u);

    // The user's moves come as the parent's scroll messages, reflected to the bar.
    const LPARAM from = LPARAM(HWND(bar->Handle));
    changes.clear();
    SendMessageW(form.Handle, WM_VSCROLL, SB_TOP, from);
    SendMessageW(form.Handle, WM_VSCROLL, SB_LINEDOWN, from);
    SendMessageW(form.Handle, WM_VSCROLL, SB_PAGEDOWN, from);
    SendMessageW(form.Handle, WM_VSCROLL, SB_BOTTOM, from); // the box shows the last 5 positions
    SendMessageW(form.Handle, WM_VSCROLL, SB_LINEDOWN, from);
    EXPECT_EQ(changes, (std::vector<int>{2, 3, 8, 16}));
    si.fMask = SIF_POS;
    GetScrollInfo(bar->Handle, SB_CTL, &si);
    EXPECT_EQ(si.nPos, 16);
}

TEST(ImageList, DrawsAnImageOnACanvas)
{
    TImageList list(nullptr, 8, 6);
    EXPECT_EQ(list.Width, 8);
    EXPECT_EQ(list.Height, 6);
    TBitmap image;
    image.SetSize(8, 6);
    image.Canvas->Brush->Color = clRed;
    image.Canvas->FillRect(TRect(0, 0, 8, 6));
    ASSERT_EQ(list.Add(&image, nullptr), 0);

    TBitmap target;
    target.SetSize(20, 20);
    target.Canvas->Brush->Color = clWhite;
    target.Canvas->FillRect(TRect(0, 0, 20, 20));
    list.Draw(target.Canvas, 10, 10, 0);
    list.Draw(target.Canvas, 0, 0, 1); // no such image
    HDC dc = target.Canvas->Handle;
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 17, 15), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 18, 16), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
}
