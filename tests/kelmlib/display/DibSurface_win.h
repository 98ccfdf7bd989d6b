// A memory device context over a white 32-bit top-down DIB, for tests that read what was drawn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Selects a DIB section into its own memory device context and fills it with white, so that what
// GDI draws through Dc() can be read back with Pixel() or Pixels().
class DibSurface {
public:
    DibSurface(int width, int height) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height puts row 0 at the top, which the y * width_ + x lookup in Pixel()
        // relies on.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        old_ = SelectObject(dc_, bitmap_);
        GdiFlush();
        for (int i = 0; i < width_ * height_; ++i)
            bits_[i] = 0xFFFFFF;
    }
    ~DibSurface()
    {
        // A bitmap can't be deleted while it is selected, so the old one goes back first.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    DibSurface(const DibSurface&) = delete;
    DibSurface& operator=(const DibSurface&) = delete;

    HDC Dc() const { return dc_; }
    // 0xRRGGBB.
    uint32_t Pixel(int x, int y) const
    {
        // GDI batches its calls, so pending drawing must reach the bitmap before its bits are read
        // directly.
        GdiFlush();
        return bits_[y * width_ + x] & 0xFFFFFF;
    }
    std::vector<uint32_t> Pixels() const
    {
        GdiFlush();
        return std::vector<uint32_t>(bits_, bits_ + width_ * height_);
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};
