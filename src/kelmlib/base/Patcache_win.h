// vPatVisualCache: per channel of a line-oriented view (rows of equal height stacked from the top),
// an off-screen picture of the channel in a 16-bit DIB section, so that rows can be scrolled in and
// out without being drawn again, and painted with white replaced by a colour through a 32-bit
// bitmap one row band high.
//
// Rows are numbered from 0: row k covers y = k * H to (k + 1) * H - 1 of a page, H being the row
// height (Height / Lines, or 16 without lines). A channel index of -1 means every channel.
//
// Windows only: all drawing is GDI.
#pragma once

#include "kelmlib/base/Fobject.h"
#include "kelmlib/base/Objarray.h"
#include "kelmlib/base/Varray.h"

#include <windows.h>

#include <cstdint>

class vPatVisualCache {
public:
    class OneChannelCache : public FOBJECT {
    public:
        // The 16-bit picture of the channel: Pages pages of Height rows one above the other.
        HBITMAP PatternBitmap = nullptr;
        // 32 bits per pixel, Width wide, one row band high: the recoloured band on its way out.
        HBITMAP LineBitmap = nullptr;
        HGDIOBJ OldPatternObject = nullptr;
        HGDIOBJ OldLineObject = nullptr;
        HDC PatternDC = nullptr;
        HDC LineDC = nullptr;
        int32_t Pages = 0;
        int32_t Width = 0;
        int32_t Height = 0;
        int32_t Lines = 0;
        // Width x (Height * Pages), 1 plane, 16 bits (5-5-5), no compression; bottom-up.
        BITMAPINFO PatternInfo{};
        // As PatternInfo, one row band high and 32 bits.
        BITMAPINFO LineInfo{};
        void* PatternBits = nullptr;
        void* LineBits = nullptr;

        OneChannelCache() = default;
        OneChannelCache(const OneChannelCache&) = delete;
        OneChannelCache& operator=(const OneChannelCache&) = delete;
        // Every GDI object the cache made is released.
        ~OneChannelCache() override;

        // Makes both memory contexts (compatible with dc) and both bitmaps, releasing what an
        // earlier call made. False, with nothing held, when any of them cannot be made. Lines of
        // 0 or less gives the row height 16.
        bool CreateBitmapCache(HDC dc, int32_t width, int32_t height, int32_t lines, int32_t pages);
        // Copies the rectangle (sx, sy, w, h) of the pattern to (x, y) of dc. Colour 0xFFFFFF copies
        // it as it is; any other colour goes through the line bitmap, white (0x7FFF) becoming the
        // colour and every other pixel its 5-5-5 value widened to 8 bits per channel: the band at
        // (sx, sy) of the line bitmap's size, of which (0, 0, w, h) is copied. The result of the
        // final BitBlt.
        bool DrawRect(int32_t x, int32_t y, HDC dc, int32_t sx, int32_t sy, int32_t w, int32_t h,
                      COLORREF colour);

        // Height / Lines, or 16 when Lines is 0 or less.
        int32_t RowHeight() const;

    private:
        void Release();
    };

    int32_t ChannelCount = 0;
    OneChannelCache** Channels = nullptr;

    // channelCount channels, none with bitmaps yet.
    explicit vPatVisualCache(int32_t channelCount = 0);
    vPatVisualCache(const vPatVisualCache&) = delete;
    vPatVisualCache& operator=(const vPatVisualCache&) = delete;
    ~vPatVisualCache();

    // Rows first .. (page end - n) move down by n rows, on the first two pages.
    void AddLines(int32_t first, int32_t n, int32_t channel);
    // Rows first .. last disappear and the rows below them move up, on the first two pages.
    void RemoveLines(int32_t first, int32_t last, int32_t channel);
    // As AddLines on the first page, row by row, leaving rows whose mask entry is true where they
    // are. The rows left to be drawn afresh are appended to points as (px, row) when points is given.
    // With channel -1, AddLines on every channel (mask and points unused).
    void AddLines2(int32_t first, int32_t n, ObjArray<bool>& mask, int32_t channel, vArray<tagPOINT>* points,
                   int32_t px);
    // As RemoveLines on the first page, row by row, leaving rows whose mask entry is true where they
    // are; the rows left to be drawn afresh go to points as with AddLines2. Only the page's rows are
    // walked and reported, however far outside it first and last lie.
    void RemoveLines2(int32_t first, int32_t last, ObjArray<bool>& mask, int32_t channel,
                      vArray<tagPOINT>* points, int32_t px);

private:
    OneChannelCache* Channel(int32_t channel) const;
};
