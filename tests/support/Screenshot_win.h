// The screen (or a part of it) as a .bmp file: what the user would have seen when a step failed
// (the dialog, a message box in the way), or what a test painted, there to look at after the run.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

// The area (in screen coordinates; the whole virtual screen without one) as the display shows it
// once it holds still: captured again until two captures in a row agree (what Wine has drawn reaches
// the X display a moment later), at most for limitMs; false when it could not be captured.
inline bool CaptureSettled(const RECT* area, BITMAPINFOHEADER& header, std::vector<char>& pixels,
                           DWORD limitMs = 2000)
{
    RECT r;
    if (area) {
        r = *area;
    } else {
        r.left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        r.top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        r.right = r.left + GetSystemMetrics(SM_CXVIRTUALSCREEN);
        r.bottom = r.top + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    }
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return false;

    header = {};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height; // bottom-up, the order of the file
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    const DWORD stride = (DWORD(width) * 3 + 3) & ~3u;
    header.biSizeImage = stride * DWORD(height);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = memory && bitmap && bits;
    pixels.clear();
    const DWORD start = GetTickCount();
    while (ok) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY | CAPTUREBLT) != 0;
        GdiFlush();
        SelectObject(memory, old);
        const char* captured = static_cast<const char*>(bits);
        const bool same =
            ok && pixels.size() == header.biSizeImage && std::equal(pixels.begin(), pixels.end(), captured);
        if (ok)
            pixels.assign(captured, captured + header.biSizeImage);
        if (!ok || same || GetTickCount() - start >= limitMs)
            break;
        Sleep(40); // the poll's step
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

// The area (as CaptureSettled takes it) into a 24-bit .bmp file; false when it could not be
// captured or written.
inline bool SaveScreenshot(const std::wstring& path, const RECT* area = nullptr)
{
    BITMAPINFOHEADER header{};
    std::vector<char> pixels;
    if (!CaptureSettled(area, header, pixels))
        return false;
    BITMAPFILEHEADER fileHeader = {};
    fileHeader.bfType = 0x4D42; // "BM"
    fileHeader.bfOffBits = sizeof fileHeader + sizeof header;
    fileHeader.bfSize = fileHeader.bfOffBits + header.biSizeImage;
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    WriteFile(file, &fileHeader, sizeof fileHeader, &written, nullptr) &&
                    WriteFile(file, &header, sizeof header, &written, nullptr) &&
                    WriteFile(file, pixels.data(), header.biSizeImage, &written, nullptr) &&
                    written == header.biSizeImage;
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return ok;
}

// The folder the build asks a test program to save its screenshots in (QLVN_SCREENSHOT_DIR), or none.
inline std::wstring ScreenshotFolder()
{
    const wchar_t* folder = _wgetenv(L"QLVN_SCREENSHOT_DIR");
    return folder ? folder : L"";
}

// Saves the area as NAME.bmp in the folder (made when missing) and says where; false when it could
// not. Characters that a file name cannot hold become underscores.
inline bool SaveScreenshotIn(const std::wstring& folder, const std::string& name, const RECT* area = nullptr)
{
    if (folder.empty())
        return false;
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    std::wstring file(name.begin(), name.end()); // test names are ASCII
    // Parameterised names carry slashes.
    for (wchar_t& c : file)
        if (c == L'/' || c == L'\\' || c == L':')
            c = L'_';
    const std::wstring path = folder + L"\\" + file + L".bmp";
    const bool saved = SaveScreenshot(path, area);
    std::string shown(size_t(WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr)),
                      0);
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, shown.data(), int(shown.size()), nullptr, nullptr);
    if (saved)
        std::printf("[ screenshot ] %s\n", shown.c_str());
    else
        std::printf("[ screenshot ] could not capture the screen into %s\n", shown.c_str());
    std::fflush(stdout);
    return saved;
}

// Captures the screen at a test's first failed assertion, while the dialog is still up, and at the
// end of a failed test that had none (a crash turned into a failure). Failures outside a test (the
// run's set-up and tear-down) are captured too. Files are named after the test.
class ScreenshotOnFailure : public testing::EmptyTestEventListener {
public:
    explicit ScreenshotOnFailure(std::wstring folder) : folder_(std::move(folder)) {}

    void OnTestStart(const testing::TestInfo&) override { taken_ = false; }

    void OnTestPartResult(const testing::TestPartResult& result) override
    {
        if (!result.failed())
            return;
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        if (!test) {
            // The run's own set-up or tear-down.
            Capture("run-" + std::to_string(++outsideTests_));
            return;
        }
        if (!taken_.exchange(true))
            Capture(std::string(test->test_suite_name()) + "." + test->name());
    }

    void OnTestEnd(const testing::TestInfo& test) override
    {
        if (test.result()->Failed() && !taken_.exchange(true))
            Capture(std::string(test.test_suite_name()) + "." + test.name());
    }

private:
    void Capture(const std::string& name)
    {
        if (folder_.empty())
            return;
        // A failure is often seen the moment a dialog appears: the picture waits until the display
        // holds still (SaveScreenshot). The outcome is decided already; this only makes it useful.
        SaveScreenshotIn(folder_, name);
    }

    std::wstring folder_;
    std::atomic<bool> taken_{false};
    std::atomic<int> outsideTests_{0};
};
