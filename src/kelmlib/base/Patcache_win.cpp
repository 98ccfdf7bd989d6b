#include "kelmlib/base/Patcache_win.h"

#include "kelmlib/base/Optimum.h"

#include <algorithm>

namespace {

// A 16-bit pattern row is padded to 4 bytes.
int32_t PatternStride(int32_t width)
{
    return (width * 16 + 31) / 32 * 4;
}

uint32_t DibPixelFromColour(COLORREF colour)
{
    return uint32_t(GetRValue(colour)) << 16 | uint32_t(GetGValue(colour)) << 8 | GetBValue(colour);
}

// 5-5-5 to 8-8-8: each channel shifted left by 3, the low bits 0.
uint32_t DibPixelFrom555(uint16_t p)
{
    uint32_t r = (p >> 10) & 0x1F, g = (p >> 5) & 0x1F, b = p & 0x1F;
    return r << 19 | g << 11 | b << 3;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

vPatVisualCache::OneChannelCache::~OneChannelCache()
{
    Release();
}

void vPatVisualCache::OneChannelCache::Release()
{
    if (PatternDC && OldPatternObject)
        SelectObject(PatternDC, OldPatternObject);
    if (LineDC && OldLineObject)
        SelectObject(LineDC, OldLineObject);
    OldPatternObject = OldLineObject = nullptr;
    if (PatternBitmap)
        DeleteObject(PatternBitmap);
    if (LineBitmap)
        DeleteObject(LineBitmap);
    PatternBitmap = LineBitmap = nullptr;
    PatternBits = LineBits = nullptr;
    Width = Height = 0;
    if (PatternDC)
        DeleteDC(PatternDC);
    if (LineDC)
        DeleteDC(LineDC);
    PatternDC = LineDC = nullptr;
}

int32_t vPatVisualCache::OneChannelCache::RowHeight() const
{
    return Lines > 0 ? Height / Lines : 16;
}

bool vPatVisualCache::OneChannelCache::CreateBitmapCache(HDC dc, int32_t width, int32_t height, int32_t lines,
                                                         int32_t pages)
{
    // A second call replaces everything: the old bitmaps must not be left behind.
    Release();
    Width = width;
    Height = height;
    Lines = lines;
    Pages = pages;

    VZeroMem(&PatternInfo, sizeof PatternInfo);
    PatternInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    PatternInfo.bmiHeader.biWidth = width;
    bool sizes = width > 0 && height > 0 && pages > 0 && int64_t(height) * pages <= INT32_MAX;
    PatternInfo.bmiHeader.biHeight = sizes ? height * pages : 0;
    PatternInfo.bmiHeader.biPlanes = 1;
    PatternInfo.bmiHeader.biBitCount = 16;
    PatternInfo.bmiHeader.biCompression = BI_RGB;
    LineInfo = PatternInfo;
    LineInfo.bmiHeader.biHeight = RowHeight();
    LineInfo.bmiHeader.biBitCount = 32;

    PatternDC = CreateCompatibleDC(dc);
    LineDC = CreateCompatibleDC(dc);
    // Sizes that make no bitmap (nothing wide or high, or a negative height that would turn the
    // bitmap top-down) are refused like a failed creation.
    if (sizes && LineInfo.bmiHeader.biHeight > 0) {
        LineBitmap = CreateDIBSection(dc, &LineInfo, DIB_RGB_COLORS, &LineBits, nullptr, 0);
        PatternBitmap = CreateDIBSection(LineDC, &PatternInfo, DIB_RGB_COLORS, &PatternBits, nullptr, 0);
    }
    if (!PatternBitmap || !LineBitmap || !PatternDC || !LineDC || !PatternBits || !LineBits) {
        Release();
        Lines = Pages = 0;
        return false;
    }
    OldPatternObject = SelectObject(PatternDC, PatternBitmap);
    OldLineObject = SelectObject(LineDC, LineBitmap);
    return true;
}

bool vPatVisualCache::OneChannelCache::DrawRect(int32_t x, int32_t y, HDC dc, int32_t sx, int32_t sy,
                                                int32_t w, int32_t h, COLORREF colour)
{
    if (!PatternDC)
        return false;
    if (colour == 0xFFFFFF)
        return BitBlt(dc, x, y, w, h, PatternDC, sx, sy, SRCCOPY);
    if (!LineBits || !PatternBits)
        return false;

    // GDI may still be drawing into the pattern; the pixels are read directly.
    GdiFlush();
    const int32_t lineWidth = LineInfo.bmiHeader.biWidth;
    const int32_t lineHeight = LineInfo.bmiHeader.biHeight;
    const int32_t total = PatternInfo.bmiHeader.biHeight;
    const int32_t stride = PatternStride(Width);
    const uint32_t key = DibPixelFromColour(colour);
    const uint8_t* pattern = static_cast<const uint8_t*>(PatternBits);
    uint32_t* line = static_cast<uint32_t*>(LineBits);
    // Band row r, column c shows the pattern at (sx + c, sy + r); what lies outside the pattern
    // counts as white, so it takes the colour.
    for (int32_t r = 0; r < lineHeight; ++r) {
        uint32_t* out = line + size_t(lineHeight - 1 - r) * size_t(lineWidth);
        int32_t py = sy + r;
        const uint8_t* row =
            py >= 0 && py < total ? pattern + size_t(total - 1 - py) * size_t(stride) : nullptr;
        for (int32_t c = 0; c < lineWidth; ++c) {
            int32_t px = sx + c;
            uint16_t p = 0x7FFF;
            if (row && px >= 0 && px < Width)
                VCopyMemFromTo(row + size_t(px) * 2, &p, 2);
            out[c] = p == 0x7FFF ? key : DibPixelFrom555(p);
        }
    }
    return BitBlt(dc, x, y, w, h, LineDC, 0, 0, SRCCOPY);
}

// ---------------------------------------------------------------------------------------------------

vPatVisualCache::vPatVisualCache(int32_t channelCount)
{
    if (channelCount <= 0)
        return;
    Channels = new OneChannelCache*[size_t(channelCount)]();
    try {
        for (ChannelCount = 0; ChannelCount < channelCount; ++ChannelCount)
            Channels[ChannelCount] = new OneChannelCache;
    } catch (...) {
        for (int32_t i = 0; i < ChannelCount; ++i)
            delete Channels[i];
        delete[] Channels;
        throw;
    }
}

vPatVisualCache::~vPatVisualCache()
{
    for (int32_t i = 0; i < ChannelCount; ++i)
        delete Channels[i];
    delete[] Channels;
}

vPatVisualCache::OneChannelCache* vPatVisualCache::Channel(int32_t channel) const
{
    if (channel < 0 || channel >= ChannelCount || !Channels[channel] || !Channels[channel]->PatternDC)
        return nullptr;
    return Channels[channel];
}

void vPatVisualCache::AddLines(int32_t first, int32_t n, int32_t channel)
{
    if (channel == -1) {
        for (int32_t c = 0; c < ChannelCount; ++c)
            AddLines(first, n, c);
        return;
    }
    OneChannelCache* cache = Channel(channel);
    if (!cache || n <= 0)
        return;
    // In 64 bits: the rows named may lie anywhere. Rows moved a page or more leave it, and what lies
    // above the page never enters it (the clip keeps it out): nothing outside the page counts.
    const int64_t h = cache->RowHeight();
    const int64_t shift = h * n;
    const int64_t bandTop = std::max<int64_t>(h * first, 0);
    if (shift >= cache->Height || bandTop >= cache->Height - shift)
        return;
    for (int32_t page = 0; page < 2 && page < cache->Pages; ++page) {
        int32_t top = page * cache->Height;
        RECT band = {0, top + int32_t(bandTop), cache->Width, top + cache->Height - int32_t(shift)};
        RECT clip = {0, top, cache->Width, top + cache->Height};
        ScrollDC(cache->PatternDC, 0, int32_t(shift), &band, &clip, nullptr, nullptr);
    }
}

void vPatVisualCache::RemoveLines(int32_t first, int32_t last, int32_t channel)
{
    if (channel == -1) {
        for (int32_t c = 0; c < ChannelCount; ++c)
            RemoveLines(first, last, c);
        return;
    }
    OneChannelCache* cache = Channel(channel);
    if (!cache || last < first)
        return;
    // In 64 bits, and only the page counts, as in AddLines.
    const int64_t h = cache->RowHeight();
    const int64_t shift = h * (int64_t(first) - last - 1);
    const int64_t bandTop = std::max<int64_t>(h * (int64_t(last) + 1), 0);
    if (bandTop >= cache->Height || shift <= -cache->Height)
        return;
    for (int32_t page = 0; page < 2 && page < cache->Pages; ++page) {
        int32_t top = page * cache->Height;
        RECT band = {0, top + int32_t(bandTop), cache->Width, top + cache->Height};
        RECT clip = {0, top, cache->Width, top + cache->Height};
        ScrollDC(cache->PatternDC, 0, int32_t(shift), &band, &clip, nullptr, nullptr);
    }
}

namespace {

// A row whose mask entry is true stays where it is; rows the mask does not reach are free.
bool Masked(ObjArray<bool>& mask, int32_t row)
{
    return row >= 0 && row < mask.count && mask.ItemAt(row);
}

void CopyRow(vPatVisualCache::OneChannelCache* cache, int32_t from, int32_t to, int32_t h)
{
    BitBlt(cache->PatternDC, 0, to * h, cache->Width, h, cache->PatternDC, 0, from * h, SRCCOPY);
}

} // namespace

void vPatVisualCache::RemoveLines2(int32_t first, int32_t last, ObjArray<bool>& mask, int32_t channel,
                                   vArray<tagPOINT>* points, int32_t px)
{
    if (channel == -1) {
        for (int32_t c = 0; c < ChannelCount; ++c)
            RemoveLines(first, last, c);
        return;
    }
    OneChannelCache* cache = Channel(channel);
    if (!cache || last < first)
        return;
    const int32_t h = cache->RowHeight();
    if (h <= 0)
        return;
    const int32_t rows = cache->Height / h;
    // Only the rows of the page are walked, whatever rows the caller names.
    int32_t source = int32_t(std::clamp<int64_t>(int64_t(last) + 1, 0, rows));
    int32_t target = std::min(first < 0 ? 0 : first, rows);
    while (source < rows) {
        while (source < rows && Masked(mask, source))
            ++source;
        while (target < source && Masked(mask, target))
            ++target;
        if (source >= rows)
            break;
        if (source != target)
            CopyRow(cache, source, target, h);
        ++source;
        ++target;
    }
    if (points && source > target)
        for (int32_t row = target; row < source; ++row)
            if (!Masked(mask, row))
                points->Add(tagPOINT{px, row});
}

void vPatVisualCache::AddLines2(int32_t first, int32_t n, ObjArray<bool>& mask, int32_t channel,
                                vArray<tagPOINT>* points, int32_t px)
{
    if (channel == -1) {
        for (int32_t c = 0; c < ChannelCount; ++c)
            AddLines(first, n, c);
        return;
    }
    OneChannelCache* cache = Channel(channel);
    if (!cache || n <= 0)
        return;
    const int32_t h = cache->RowHeight();
    if (h <= 0)
        return;
    const int32_t rows = cache->Height / h;
    // The row above the first one that moves: the walk upwards stops there.
    const int32_t stop = (first < 0 ? 0 : first) - 1;
    // The lowest row that stays in the picture has n free rows below it.
    int32_t source = rows - 1;
    for (int64_t kept = 0; source > stop; --source)
        if (!Masked(mask, source) && ++kept == int64_t(n) + 1)
            break;
    int32_t target = rows - 1;
    while (source > stop) {
        while (source > stop && Masked(mask, source))
            --source;
        while (target > source && Masked(mask, target))
            --target;
        if (source <= stop)
            break;
        if (source != target)
            CopyRow(cache, source, target, h);
        --source;
        --target;
    }
    if (points)
        for (int32_t row = source + 1; row <= target; ++row)
            if (!Masked(mask, row))
                points->Add(tagPOINT{px, row});
}
