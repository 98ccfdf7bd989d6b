// The launcher's face: the icon the tray and Explorer show for qlvn.exe is the product's folder, not
// the system's stand-in for a program without one.
#include "E2eRun_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <vector>

namespace {

using namespace e2e;

// The icon's colour at its centre, as drawn on white; false when it cannot be drawn.
bool CentreColour(HICON icon, int size, COLORREF& colour)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, size, size};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const bool drawn = DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL) != 0;
    colour = GetPixel(dc, size / 2, size / 2 + size / 8);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return drawn && colour != CLR_INVALID;
}

} // namespace

TEST(LauncherIcon, TheProgramCarriesTheProductsFolderIcon)
{
    const std::wstring path = Context().programFolder + L"\\qlvn.exe";
    HMODULE program = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr) << Narrow(path);
    for (const int size : {16, 32}) {
        // By the name the launcher loads it by (TProgramApplication::Icon).
        HICON icon = static_cast<HICON>(LoadImageW(program, L"MAINICON", IMAGE_ICON, size, size, 0));
        EXPECT_NE(icon, nullptr) << "qlvn.exe has no icon named MAINICON at " << size << " pixels";
        if (!icon)
            continue;
        COLORREF colour = 0;
        EXPECT_TRUE(CentreColour(icon, size, colour));
        // The folder's yellow, not white (a transparent centre) nor a system icon's colours.
        EXPECT_GT(GetRValue(colour), 200) << std::hex << colour;
        EXPECT_GT(GetGValue(colour), 150) << std::hex << colour;
        EXPECT_LT(GetBValue(colour), 140) << std::hex << colour;
        DestroyIcon(icon);
    }
    FreeLibrary(program);
}
