// A sheet painting into a real window through the GDI driver: after random changes of the selection
// and the current cell, brought up to date by direct redraws and the host's repaint of the invalid
// regions, and after scrolling by moved pixels, the window shows exactly what a full repaint of the
// same state shows. Also a screenshot of a sheet, and the GDI objects over many paints.
#include "kelmlib/display/Vcldriver_win.h"
#include "kelmlib/grid/Vgrid.h"

#include "kelmlib/display/DibSurface_win.h"
#include "support/GdiObjects_win.h"
#include "support/RecordingInformer.h"
#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// What no drawing of the sheet leaves: a pixel still this colour was not painted.
constexpr COLORREF kUnpainted = RGB(255, 0, 255);

// The pixels (0x00RRGGBB, top row first) as a 32-bit .bmp file NAME.bmp in the folder (made when
// missing); false when it could not be written or no folder is given (the build names one in
// QLVN_SCREENSHOT_DIR).
bool SavePixels(const std::wstring& folder, const std::string& name, const std::vector<uint32_t>& pixels,
                int width, int height)
{
    if (folder.empty())
        return false;
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height; // top-down, the order of the pixels
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = DWORD(width) * DWORD(height) * 4;
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42; // "BM"
    fileHeader.bfOffBits = sizeof fileHeader + sizeof header;
    fileHeader.bfSize = fileHeader.bfOffBits + header.biSizeImage;
    const std::wstring path = folder + L"\\" + std::wstring(name.begin(), name.end()) + L".bmp";
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, &fileHeader, sizeof fileHeader, &written, nullptr) &&
                    WriteFile(file, &header, sizeof header, &written, nullptr) &&
                    WriteFile(file, pixels.data(), header.biSizeImage, &written, nullptr) &&
                    written == header.biSizeImage;
    CloseHandle(file);
    if (ok)
        std::printf("[ screenshot ] %s.bmp\n", name.c_str());
    return ok;
}

// A hosted sheet of 14 columns of varied widths and 60 rows, one fixed column and one fixed row,
// filling the client area of a shown form; every cell holds a short text of its own.
class GridPaintTest : public testing::Test {
public:
    ShownForm form{120, 120, 460, 330};
    HWND window = nullptr;
    int width = 0, height = 0;
    CANVASCOMMONSET set;
    VCLDisplayDriver driver;
    testsupport::RecordingInformer informer;
    vCellEngine sheet;

    GridPaintTest()
    {
        window = form.Handle;
        RECT client{};
        GetClientRect(window, &client);
        width = client.right;
        height = client.bottom;
        driver.Common = &set;
        sheet.Driver = &driver;
        informer.window = int32_t(intptr_t(window));
        sheet.SetInformedObject(&informer);
        sheet.SetGridSize(14, 60);
        sheet.fixXCount = sheet.fixYCount = 1;
        for (int32_t c = 0; c < 14; ++c)
            sheet.colWidths.ItemAt(c) = int16_t(36 + (c % 3) * 9);
        for (int32_t r = 0; r < 60; ++r)
            sheet.rowHeights.ItemAt(r) = 17;
        for (int32_t c = 0; c < 14; ++c)
            for (int32_t r = 0; r < 60; ++r)
                *sheet.StoredText(c, r) =
                    kl(c == 0   ? std::to_string(r).c_str()
                       : r == 0 ? std::string(1, char('A' + c - 1)).c_str()
                                : ("r" + std::to_string(r) + "c" + std::to_string(c)).c_str());
        sheet.VisualWidth = width;
        sheet.VisualHeight = height;
        sheet.firstCellX = sheet.firstCellY = 1;
        sheet.CursorPos = {1, 1};
        sheet.PrevCursorPos = {-1, -1};
        FullRepaint();
    }
    ~GridPaintTest() override
    {
        sheet.SetInformedObject(nullptr);
        sheet.Driver = nullptr;
    }

    // The host's paint: the sheet paints every cell not drawn directly since the last paint.
    void HostPaint()
    {
        vGridPaintBracket bracket(sheet);
        sheet.PaintCells(false, false, false);
        sheet.AfterPaintCells();
        sheet.invalidRegions.SetSize(0);
        sheet.InvalidateAll = false;
    }
    // What the host does after an input: repaint the invalid regions when there are any, else close
    // the cycle of direct redraws.
    void AfterInput()
    {
        if (sheet.invalidRegions.count) {
            HostPaint();
        } else {
            sheet.updMatrix.Set(0, 0);
            sheet.invalidatePending = false;
        }
    }
    // The whole client area in the unpainted colour, then a paint of everything.
    void FullRepaint()
    {
        HDC dc = GetDC(window);
        HBRUSH brush = CreateSolidBrush(kUnpainted);
        RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
        ReleaseDC(window, dc);
        sheet.updMatrix.Set(0, 0);
        HostPaint();
    }
    std::vector<uint32_t> Pixels()
    {
        DibSurface surface(width, height);
        HDC dc = GetDC(window);
        BitBlt(surface.Dc(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
        ReleaseDC(window, dc);
        return surface.Pixels();
    }
    // The window as the changes left it against a full repaint of the same state: "" when equal,
    // else where the first difference lies.
    std::string CompareWithFullRepaint()
    {
        const std::vector<uint32_t> incremental = Pixels();
        FullRepaint();
        const std::vector<uint32_t> full = Pixels();
        for (size_t i = 0; i < full.size(); ++i)
            if (incremental[i] != full[i]) {
                // Both pictures, to look at.
                SavePixels(ScreenshotFolder(), "GridPaintTest.Incremental", incremental, width, height);
                SavePixels(ScreenshotFolder(), "GridPaintTest.Full", full, width, height);
                return "first difference at (" + std::to_string(i % size_t(width)) + ", " +
                       std::to_string(i / size_t(width)) + "): " + std::to_string(incremental[i]) +
                       " instead of " + std::to_string(full[i]);
            }
        return "";
    }
};

} // namespace

// Random inputs: the current cell moves (into the partly visible line too, or off the visible
// block), selections appear, grow, shrink, split and go, whole lines are selected, the origin moves
// or the area scrolls by moved pixels. After one to a few inputs the window equals a full repaint.
TEST_F(GridPaintTest, IncrementalUpdatesEqualAFullRepaint)
{
    sheet.colHidden.ItemAt(4) = true;
    sheet.rowHidden.ItemAt(6) = true;
    std::mt19937 random;
    auto pick = [&](int32_t from, int32_t to) {
        return std::uniform_int_distribution<int32_t>(from, to)(random);
    };
    auto anyRect = [&]() -> vRect<int32_t> {
        const int32_t top = sheet.firstCellY + pick(-2, 18);
        return {pick(1, 13), std::max(top, 1), pick(1, 13), std::max(top + pick(-3, 6), 1)};
    };
    for (int step = 0; step < 240; ++step) {
        if (step % 80 == 0) {
            // Three runs from the same start, each with a seed of its own.
            random.seed(unsigned(24 + step));
            sheet.selections.SetSize(0);
            sheet.firstCellX = sheet.firstCellY = 1;
            sheet.CursorPos = {1, 1};
            FullRepaint();
        }
        const int kind = pick(0, 11);
        std::string what = "step " + std::to_string(step) + " kind " + std::to_string(kind);
        SCOPED_TRACE(what);
        {
            vGridPaintBracket bracket(sheet);
            ASSERT_TRUE(bracket.opened());
            sheet.RememberInvalidateObjects();
            switch (kind) {
            case 0:
            case 1:
            case 2:
                sheet.CursorPos = {pick(1, 13), sheet.firstCellY + pick(0, 18)};
                break;
            case 3:
                sheet.selections.Add(anyRect());
                break;
            case 4:
                if (sheet.selections.count)
                    sheet.selections.data[pick(0, sheet.selections.count - 1)] = anyRect();
                break;
            case 5:
                if (sheet.selections.count)
                    sheet.selections.Remove(pick(0, sheet.selections.count - 1), 1);
                break;
            case 6: {
                const int32_t row = sheet.firstCellY + pick(0, 16);
                sheet.selections.Add({1, row, 13, row + pick(0, 2)});
                break;
            }
            case 7:
                sheet.selections.SetSize(0);
                sheet.selections.Add({pick(1, 13), 1, pick(1, 13), 59});
                sheet.CursorPos = {pick(1, 13), sheet.firstCellY + pick(0, 10)};
                break;
            case 8:
                sheet.firstCellY = std::clamp(sheet.firstCellY + pick(-3, 3), 1, 40);
                break;
            case 9:
                sheet.selections.SetSize(0);
                break;
            default: {
                // Scrolled by moving pixels instead.
                const bool vertical = kind == 10;
                int32_t& origin = vertical ? sheet.firstCellY : sheet.firstCellX;
                const int32_t from = origin;
                origin = std::clamp(origin + pick(-2, 2), 1, vertical ? 40 : 8);
                if (vertical)
                    sheet.ScrollAreaY(from, origin);
                else
                    sheet.ScrollAreaX(from, origin);
                break;
            }
            }
            if (kind < 10)
                sheet.CheckInvalidating(false, false);
        }
        AfterInput();
        // Now and then a few inputs pile up before the window is compared.
        if (pick(0, 2) == 0 || step % 80 == 79) {
            ASSERT_EQ(CompareWithFullRepaint(), "");
        }
    }
}

// Scrolling by moved pixels, with a selection and a current cell in view: only the lines that came
// into view are drawn, and the window equals a full repaint at the new origin.
TEST_F(GridPaintTest, ScrollingByMovedPixelsEqualsAFullRepaint)
{
    struct Case {
        const char* what;
        bool vertical;
        int32_t from, to;
    } const cases[] = {
        {"down one row", true, 1, 2},       {"down three rows", true, 2, 5},
        {"up two rows", true, 5, 3},        {"rows unchanged", true, 3, 3},
        {"right two columns", false, 1, 3}, {"left one column", false, 3, 2},
        {"columns unchanged", false, 2, 2},
    };
    sheet.selections.Add({2, 3, 5, 9});
    sheet.selections.Add({1, 12, 13, 12});
    sheet.CursorPos = {3, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet.firstCellX = c.vertical ? 1 : c.from;
        sheet.firstCellY = c.vertical ? c.from : 1;
        FullRepaint();
        {
            vGridPaintBracket bracket(sheet);
            sheet.RememberInvalidateObjects();
            if (c.vertical) {
                sheet.firstCellY = c.to;
                sheet.ScrollAreaY(c.from, c.to);
            } else {
                sheet.firstCellX = c.to;
                sheet.ScrollAreaX(c.from, c.to);
            }
        }
        AfterInput();
        EXPECT_EQ(CompareWithFullRepaint(), "");
    }
}

// A sheet with fixed lines, a selection, the current cell and formula cells, saved as a picture.
TEST_F(GridPaintTest, ScreenshotOfASheet)
{
    sheet.CreateParser();
    *sheet.StoredText(1, 1) = kl("=2+3");
    *sheet.StoredText(2, 1) = kl("=x1y1*10");
    *sheet.StoredText(3, 1) = kl("=(x1y1+x2y1)/2");
    sheet.selections.Add({2, 3, 4, 6});
    sheet.selections.Add({1, 9, 13, 9});
    sheet.CursorPos = {3, 4};
    FullRepaint();
    // The window's own pixels, as the sheet painted them.
    const std::vector<uint32_t> pixels = Pixels();
    if (!ScreenshotFolder().empty()) {
        EXPECT_TRUE(SavePixels(ScreenshotFolder(), "GridPaintTest.Sheet", pixels, width, height));
    }
    // The corner is the only cell left unfilled; everything else was painted.
    vRect<int32_t> corner;
    ASSERT_TRUE(sheet.Cell2Rect2(0, 0, corner));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x > corner.right || y > corner.bottom) {
                ASSERT_NE(pixels[size_t(y * width + x)] & 0xFFFFFF, 0xFF00FFu) << x << "," << y;
            }
        }
}

// Painting, direct redraws and scrolling by moved pixels hold no GDI object: the count after 1,000
// of each is the count after the first.
TEST_F(GridPaintTest, GdiObjectsStayStableOverManyPaints)
{
    sheet.selections.Add({2, 3, 4, 6});
    auto cycle = [&](int i) {
        {
            vGridPaintBracket bracket(sheet);
            sheet.RememberInvalidateObjects();
            sheet.CursorPos = {1 + i % 13, 1 + i % 15};
            sheet.CheckInvalidating(false, false);
            const int32_t from = sheet.firstCellY, to = i % 2 ? 1 : 3;
            sheet.firstCellY = to;
            sheet.ScrollAreaY(from, to);
        }
        AfterInput();
        HostPaint();
    };
    cycle(0);
    const int before = LiveGdiObjects();
    for (int i = 1; i <= 1000; ++i)
        cycle(i);
    EXPECT_EQ(LiveGdiObjects(), before);
}
