/*
 * Copies the desktop through GDI into a memory bitmap, writes it out as an uncompressed .bmp, and
 * does so from googletest's event callbacks. A callback reaches Capture with a name, which becomes
 * a file path for SaveScreenshot; the result is only printed, so a failed capture leaves the
 * test's outcome alone. The flag taken_ is shared by the callbacks and limits each test to one
 * picture.
 */
#include "Screenshot_win.h"

#include "E2eRun_win.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdio>

namespace e2e {

bool SaveScreenshot(const std::wstring& path)
{
    // The virtual screen spans all monitors; its origin is negative when a monitor lies left of or
    // above the primary one, so BitBlt needs left and top as its source.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (width <= 0 || height <= 0)
        return false;

    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height; // bottom-up, the order of the file
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    // Rows are padded to a multiple of 4 bytes: a width of 1366 gives 4098 bytes of pixels and a
    // stride of 4100.
    const DWORD stride = (DWORD(width) * 3 + 3) & ~3u;
    header.biSizeImage = stride * DWORD(height);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (memory && bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY | CAPTUREBLT) != 0;
        // GDI may batch the blit; the flush completes it before bits is read directly.
        GdiFlush();
        // A bitmap still selected into a device context cannot be deleted.
        SelectObject(memory, old);
    }
    if (ok) {
        BITMAPFILEHEADER fileHeader = {};
        fileHeader.bfType = 0x4D42; // "BM"
        // 14 + 40 = 54: 24-bit pixels need no colour table, so they follow the headers directly.
        fileHeader.bfOffBits = sizeof fileHeader + sizeof header;
        fileHeader.bfSize = fileHeader.bfOffBits + header.biSizeImage;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        ok = file != INVALID_HANDLE_VALUE &&
             WriteFile(file, &fileHeader, sizeof fileHeader, &written, nullptr) &&
             WriteFile(file, &header, sizeof header, &written, nullptr) &&
             WriteFile(file, bits, header.biSizeImage, &written, nullptr) && written == header.biSizeImage;
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

void ScreenshotOnFailure::OnTestStart(const testing::TestInfo&)
{
    taken_ = false;
}

void ScreenshotOnFailure::OnTestPartResult(const testing::TestPartResult& result)
{
    if (!result.failed())
        return;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (!test) {
        // The run's own set-up or tear-down.
        Capture("run-" + std::to_string(++outsideTests_));
        return;
    }
    // Testing and setting in one step keeps assertions failing on two threads at once from both
    // capturing.
    if (!taken_.exchange(true))
        Capture(std::string(test->test_suite_name()) + "." + test->name());
}

void ScreenshotOnFailure::OnTestEnd(const testing::TestInfo& test)
{
    if (test.result()->Failed() && !taken_.exchange(true))
        Capture(std::string(test.test_suite_name()) + "." + test.name());
}

void ScreenshotOnFailure::Capture(const std::string& name)
{
    if (folder_.empty())
        return;
    // The result goes unchecked because an existing folder also returns an error code; a folder
    // that is really missing makes SaveScreenshot fail.
    SHCreateDirectoryExW(nullptr, folder_.c_str(), nullptr);
    std::wstring file = Wide(name);
    // Parameterised names carry slashes.
    for (wchar_t& c : file)
        if (c == L'/' || c == L'\\' || c == L':')
            c = L'_';
    const std::wstring path = folder_ + L"\\" + file + L".bmp";
    // A failure is often seen the moment a dialog appears: its controls get a moment to paint. The
    // outcome is decided already; this only makes the picture useful.
    Sleep(200);
    if (SaveScreenshot(path))
        std::printf("[ screenshot ] %s\n", Narrow(path).c_str());
    else
        std::printf("[ screenshot ] could not capture the screen into %s\n", Narrow(path).c_str());
    std::fflush(stdout);
}

} // namespace e2e
