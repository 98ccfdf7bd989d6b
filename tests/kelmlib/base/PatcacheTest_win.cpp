/*
 * Checks the pattern cache against real GDI bitmaps: how it is created, how it draws a band in a
 * colour, how rows move when lines are removed or added, and whether its GDI objects are released.
 * The helpers write pixels straight into the cache's bitmap memory, and the tests then call the
 * cache and read back either that memory or a separate 32-bit target. Row tests mark each pixel
 * with its page and row, so the result reads as a list of the original row numbers. FillRows
 * therefore has to run before a move whose result is compared with the unmoved order.
 */
#include "kelmlib/base/Patcache_win.h"

#include "support/GdiObjects_win.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Cache = vPatVisualCache::OneChannelCache;

// Five bits each of blue, green and red, all set, with the top bit clear. This is the one pixel
// value that DrawRect replaces with the requested colour.
constexpr uint16_t white555 = 0x7FFF;

// Pixels of the whole pattern, y counted from the top of the first page.
uint16_t* PatternRow(Cache& cache, int y)
{
    int stride = (cache.Width * 16 + 31) / 32 * 4;
    int total = cache.PatternInfo.bmiHeader.biHeight;
    uint8_t* bits = static_cast<uint8_t*>(cache.PatternBits);
    return reinterpret_cast<uint16_t*>(bits + size_t(total - 1 - y) * stride);
}

void SetPixel16(Cache& cache, int x, int y, uint16_t value)
{
    // GDI may still hold drawing calls in a batch; they must finish before the bitmap memory is
    // touched directly, or a late one could overwrite this pixel.
    GdiFlush();
    PatternRow(cache, y)[x] = value;
}

uint16_t Pixel16(Cache& cache, int x, int y)
{
    GdiFlush();
    return PatternRow(cache, y)[x];
}

// Every pixel of row r of page p holds 0x100 * (p + 1) + r, so that a moved row can be recognised.
void FillRows(Cache& cache)
{
    int h = cache.RowHeight();
    for (int y = 0; y < cache.Height * cache.Pages; ++y)
        for (int x = 0; x < cache.Width; ++x)
            SetPixel16(cache, x, y, uint16_t(0x100 * (y / cache.Height + 1) + y % cache.Height / h));
}

// The row whose pixels row r of page p shows now, when its top and bottom lines agree; -1 otherwise.
int RowAt(Cache& cache, int r, int page = 0)
{
    int h = cache.RowHeight();
    // Comparing the top left pixel with the bottom right one catches a row that was moved by the
    // wrong number of lines or only in part.
    int y = page * cache.Height + r * h;
    uint16_t top = Pixel16(cache, 0, y), bottom = Pixel16(cache, cache.Width - 1, y + h - 1);
    if (top != bottom || top < 0x100 * (page + 1))
        return -1;
    return top - 0x100 * (page + 1);
}

std::vector<int> Rows(Cache& cache, int page = 0)
{
    std::vector<int> rows;
    int n = cache.Height / cache.RowHeight();
    for (int r = 0; r < n; ++r)
        rows.push_back(RowAt(cache, r, page));
    return rows;
}

// A 32-bit top-down target to draw into and read back.
class Target {
public:
    Target(int width, int height) : width_(width)
    {
        BITMAPINFO info;
        std::memset(&info, 0, sizeof info);
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        // A negative height asks for a top-down bitmap, which lets operator() index with y * width
        // + x. Rows of 32-bit pixels need no padding.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc, bitmap_);
        // The filler makes pixels that were not drawn read as 0x111111.
        std::memset(bits_, 0x11, size_t(width) * height * 4);
    }
    ~Target()
    {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc);
    }
    uint32_t operator()(int x, int y) const
    {
        GdiFlush();
        // The top byte of a 32-bit pixel carries no colour and is masked off. The rest reads as
        // 0xRRGGBB, the reverse of the byte order that RGB() builds.
        return bits_[y * width_ + x] & 0xFFFFFF;
    }

    HDC dc;

private:
    int width_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    uint32_t* bits_ = nullptr;
};

class PatcacheTest : public ::testing::Test {
protected:
    void SetUp() override { screen = GetDC(nullptr); }
    void TearDown() override { ReleaseDC(nullptr, screen); }

    HDC screen = nullptr;
};

} // namespace

TEST_F(PatcacheTest, CreateBitmapCacheDescribesBothBitmaps)
{
    Cache cache;
    // The arguments are width, page height, lines per page and pages. Both pages share one 16-bit
    // bitmap of 64 * 2 = 128 lines, while the 32-bit line bitmap holds a single row of 64 / 4 =
    // 16.
    ASSERT_TRUE(cache.CreateBitmapCache(screen, 8, 64, 4, 2));
    EXPECT_EQ(cache.Width, 8);
    EXPECT_EQ(cache.Height, 64);
    EXPECT_EQ(cache.Lines, 4);
    EXPECT_EQ(cache.Pages, 2);
    EXPECT_EQ(cache.PatternInfo.bmiHeader.biSize, 40u);
    EXPECT_EQ(cache.PatternInfo.bmiHeader.biWidth, 8);
    EXPECT_EQ(cache.PatternInfo.bmiHeader.biHeight, 128);
    EXPECT_EQ(cache.PatternInfo.bmiHeader.biPlanes, 1);
    EXPECT_EQ(cache.PatternInfo.bmiHeader.biBitCount, 16);
    EXPECT_EQ(cache.PatternInfo.bmiHeader.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(cache.LineInfo.bmiHeader.biWidth, 8);
    EXPECT_EQ(cache.LineInfo.bmiHeader.biHeight, 16);
    EXPECT_EQ(cache.LineInfo.bmiHeader.biBitCount, 32);
    EXPECT_EQ(cache.RowHeight(), 16);
    ASSERT_TRUE(cache.PatternDC && cache.LineDC && cache.PatternBits && cache.LineBits);
    EXPECT_EQ(GetCurrentObject(cache.PatternDC, OBJ_BITMAP), cache.PatternBitmap);
    EXPECT_EQ(GetCurrentObject(cache.LineDC, OBJ_BITMAP), cache.LineBitmap);
    DIBSECTION dib;
    // GetObject fills a whole DIBSECTION only for a bitmap made as a DIB section, so the returned
    // size proves the kind of bitmap as well.
    ASSERT_EQ(GetObjectA(cache.PatternBitmap, sizeof dib, &dib), int(sizeof dib));
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 16);
    EXPECT_EQ(dib.dsBm.bmHeight, 128);
}

TEST_F(PatcacheTest, CreateBitmapCacheRefusesSizesWithoutPixels)
{
    Cache cache;
    EXPECT_FALSE(cache.CreateBitmapCache(screen, 0, 64, 4, 1));
    EXPECT_EQ(cache.PatternDC, nullptr);
    EXPECT_EQ(cache.PatternBitmap, nullptr);
    EXPECT_FALSE(cache.CreateBitmapCache(screen, 8, 2, 4, 1)); // rows less than a pixel high
    EXPECT_FALSE(cache.CreateBitmapCache(screen, 8, 64, 4, 0));
    // A refused size must leave the cache usable: the same object now accepts a valid one.
    EXPECT_TRUE(cache.CreateBitmapCache(screen, 8, 64, 4, 1));
}

TEST_F(PatcacheTest, WhiteCopiesThePatternAsItIs)
{
    Cache cache;
    ASSERT_TRUE(cache.CreateBitmapCache(screen, 4, 8, 2, 1));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel16(cache, x, y, (x + y) % 2 ? white555 : 0);
    Target target(6, 6);
    // The target position comes first, then the context, the source position, the size and the
    // colour. Target pixel (1 + x, 1 + y) therefore shows pattern pixel (1 + x, 2 + y), which is
    // where the offsets in the expected checkerboard come from.
    EXPECT_TRUE(cache.DrawRect(1, 1, target.dc, 1, 2, 3, 4, 0xFFFFFF));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target(1 + x, 1 + y), (x + 1 + y + 2) % 2 ? 0xFFFFFFu : 0u) << x << "," << y;
    EXPECT_EQ(target(0, 0), 0x111111u); // outside the rectangle nothing changed
    EXPECT_EQ(target(4, 4), 0x111111u);
}

TEST_F(PatcacheTest, AnyOtherColourReplacesWhite)
{
    Cache cache;
    ASSERT_TRUE(cache.CreateBitmapCache(screen, 4, 8, 2, 1)); // bands of 4 rows
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel16(cache, x, y, white555);
    // Five-bit channels are widened by a shift of 3, so 31 becomes 0xF8 and 1 becomes 0x08. The
    // replacement colour keeps its full 8 bits, which is why white turns into 0xFF0000 and not
    // 0xF80000.
    SetPixel16(cache, 0, 4, 0x001F); // blue 31
    SetPixel16(cache, 1, 4, 0x7C00); // red 31
    SetPixel16(cache, 2, 5, 0x03E0); // green 31
    SetPixel16(cache, 3, 7, 0x0421); // 1, 1, 1
    SetPixel16(cache, 0, 3, 0);      // just above the band
    Target target(4, 4);
    // The band starts at pattern row 4, so the pixel set at (2, 5) appears at target (2, 1).
    EXPECT_TRUE(cache.DrawRect(0, 0, target.dc, 0, 4, 4, 4, RGB(255, 0, 0)));
    EXPECT_EQ(target(0, 0), 0x0000F8u);
    EXPECT_EQ(target(1, 0), 0xF80000u);
    EXPECT_EQ(target(2, 1), 0x00F800u);
    EXPECT_EQ(target(3, 3), 0x080808u);
    EXPECT_EQ(target(2, 0), 0xFF0000u); // white became red (a DIB pixel holds red in bits 16-23)
    EXPECT_EQ(target(3, 2), 0xFF0000u);

    // Another colour, another band: the row above shows now.
    EXPECT_TRUE(cache.DrawRect(0, 0, target.dc, 0, 3, 4, 1, RGB(1, 2, 3)));
    EXPECT_EQ(target(0, 0), 0u);
    EXPECT_EQ(target(1, 0), 0x010203u);
}

TEST_F(PatcacheTest, RecolouredBandsSkipRowPadding)
{
    // Five 16-bit pixels make 10 bytes a row, padded to 12.
    Cache cache;
    ASSERT_TRUE(cache.CreateBitmapCache(screen, 5, 12, 4, 1));
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 5; ++x)
            SetPixel16(cache, x, y, uint16_t(y << 5 | x)); // green y, blue x
    Target target(5, 3);
    ASSERT_TRUE(cache.DrawRect(0, 0, target.dc, 0, 6, 5, 3, RGB(0, 0, 255)));
    // Green y moves from bit 5 to bit 11 and blue x from bit 0 to bit 3, so pattern pixel (4, 8)
    // reads 0x4020. Ignoring the padding would shift each further row by one more pixel.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(target(x, y), uint32_t((6 + y) << 11 | x << 3)) << x << "," << y;
}

TEST_F(PatcacheTest, RecolouredBandsNeverReadOutsideThePattern)
{
    Cache cache;
    ASSERT_TRUE(cache.CreateBitmapCache(screen, 4, 8, 2, 1));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel16(cache, x, y, 0);
    Target target(4, 4);
    // The band reaches two rows past the bottom and, moved by 2, two columns past the right edge:
    // what lies outside counts as white.
    ASSERT_TRUE(cache.DrawRect(0, 0, target.dc, 2, 6, 4, 4, RGB(0, 0, 255)));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target(x, y), y < 2 && x < 2 ? 0u : 0x0000FFu) << x << "," << y;
}

TEST_F(PatcacheTest, RemoveAndAddLinesMoveRowsOnBothPages)
{
    vPatVisualCache view(1);
    Cache& cache = *view.Channels[0];
    ASSERT_TRUE(cache.CreateBitmapCache(screen, 4, 32, 8, 2)); // rows of 4 pixels

    FillRows(cache);
    // Rows 1 to 2, both included, go and rows 3 to 7 move up by two. The last two rows keep their
    // old pixels, hence the repeated 6, 7. Each page moves within itself: a row taken from the
    // other page would not read as 0 to 7.
    view.RemoveLines(1, 2, 0);
    std::vector<int> removed = {0, 3, 4, 5, 6, 7, 6, 7};
    EXPECT_EQ(Rows(cache, 0), removed);
    EXPECT_EQ(Rows(cache, 1), removed);

    FillRows(cache);
    // Here the second argument is a count: rows 2 to 4 move down by three, and rows 5 to 7 drop
    // off the end. The opened rows still show their old pixels.
    view.AddLines(2, 3, 0);
    std::vector<int> added = {0, 1, 2, 3, 4, 2, 3, 4};
    EXPECT_EQ(Rows(cache, 0), added);
    EXPECT_EQ(Rows(cache, 1), added);
}

TEST_F(PatcacheTest, EveryChannelAtOnce)
{
    vPatVisualCache view(2);
    for (int c = 0; c < 2; ++c) {
        ASSERT_TRUE(view.Channels[c]->CreateBitmapCache(screen, 4, 16, 4, 1));
        FillRows(*view.Channels[c]);
    }
    // Channel -1 stands for every channel; other numbers outside the view, such as 2 and -2 below,
    // do nothing.
    view.RemoveLines(0, 0, -1);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(Rows(*view.Channels[c]), (std::vector<int>{1, 2, 3, 3})) << c;
    view.AddLines(0, 1, -1);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(Rows(*view.Channels[c]), (std::vector<int>{1, 1, 2, 3})) << c;
    // A channel outside the view is ignored.
    view.RemoveLines(0, 0, 2);
    view.AddLines(0, 1, -2);
}

TEST_F(PatcacheTest, WithoutLinesRowsAreSixteenHigh)
{
    vPatVisualCache view(1);
    Cache& cache = *view.Channels[0];
    // With zero lines the row height cannot be divided out of the page height, so 16 is used and a
    // page of 64 holds four rows.
    ASSERT_TRUE(cache.CreateBitmapCache(screen, 2, 64, 0, 1));
    EXPECT_EQ(cache.RowHeight(), 16);
    EXPECT_EQ(cache.LineInfo.bmiHeader.biHeight, 16);
    FillRows(cache);
    view.RemoveLines(0, 0, 0);
    EXPECT_EQ(Rows(cache), (std::vector<int>{1, 2, 3, 3}));
}

TEST_F(PatcacheTest, RemoveLines2LeavesMaskedRowsAndReportsFreedRows)
{
    vPatVisualCache view(1);
    Cache& cache = *view.Channels[0];
    ASSERT_TRUE(cache.CreateBitmapCache(screen, 4, 32, 8, 1));
    ObjArray<bool> mask;
    mask.SetSize(8);
    // A true entry pins its row: row 5 neither moves nor receives another row's pixels, and the
    // others step over it.
    for (int i = 0; i < 8; ++i)
        mask[i] = i == 5;
    vArray<tagPOINT> points;

    FillRows(cache);
    // Rows 3, 4, 6 and 7 fill the free places 1, 2, 3 and 4 in order, which leaves 6 and 7
    // vacated. Those are reported as points with the given 7 as x and the row number as y. Their
    // pixels are not compared, since a caller has to redraw them.
    view.RemoveLines2(1, 2, mask, 0, &points, 7);
    std::vector<int> rows = Rows(cache);
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.begin() + 6), (std::vector<int>{0, 3, 4, 6, 7, 5}));
    ASSERT_EQ(points.count, 2);
    EXPECT_EQ(points[0].x, 7);
    EXPECT_EQ(points[0].y, 6);
    EXPECT_EQ(points[1].y, 7);

    // Without points, and with a mask shorter than the view: rows it does not reach are free.
    ObjArray<bool> shortMask;
    shortMask.SetSize(1);
    shortMask[0] = false;
    FillRows(cache);
    view.RemoveLines2(0, 0, shortMask, 0, nullptr, 0);
    rows = Rows(cache);
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.begin() + 7), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(PatcacheTest, AddLines2LeavesMaskedRowsAndReportsOpenedRows)
{
    vPatVisualCache view(1);
    Cache& cache = *view.Channels[0];
    ASSERT_TRUE(cache.CreateBitmapCache(screen, 4, 32, 8, 1));
    ObjArray<bool> mask;
    mask.SetSize(8);
    for (int i = 0; i < 8; ++i)
        mask[i] = i == 5;
    vArray<tagPOINT> points;

    FillRows(cache);
    // The free rows from 1 on are 1, 2, 3, 4, 6 and 7. The first two are opened, rows 1 to 4 move
    // to 3, 4, 6 and 7, and the old rows 6 and 7 are lost.
    view.AddLines2(1, 2, mask, 0, &points, 3);
    std::vector<int> rows = Rows(cache);
    EXPECT_EQ(rows[0], 0);
    EXPECT_EQ(rows[3], 1);
    EXPECT_EQ(rows[4], 2);
    EXPECT_EQ(rows[5], 5);
    EXPECT_EQ(rows[6], 3);
    EXPECT_EQ(rows[7], 4);
    ASSERT_EQ(points.count, 2);
    EXPECT_EQ(points[0].x, 3);
    EXPECT_EQ(points[0].y, 1);
    EXPECT_EQ(points[1].y, 2);

    // More rows than the view holds below the first one: nothing moves, all of them are opened.
    points.SetSize(0);
    FillRows(cache);
    view.AddLines2(6, 5, mask, 0, &points, 0);
    EXPECT_EQ(Rows(cache), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(points.count, 2);
    EXPECT_EQ(points[0].y, 6);
    EXPECT_EQ(points[1].y, 7);
}

// Rows named beyond the page, up to the ends of the int range: only the page's rows are walked and
// reported, and no row arithmetic wraps around.
TEST_F(PatcacheTest, RowsNamedFarOutsideThePage)
{
    vPatVisualCache view(1);
    Cache& cache = *view.Channels[0];
    ASSERT_TRUE(cache.CreateBitmapCache(screen, 4, 32, 8, 2)); // 8 rows of 4 pixels
    ObjArray<bool> mask;
    mask.SetSize(8);
    for (int i = 0; i < 8; ++i)
        mask[i] = i == 5;
    const std::vector<int> unmoved = {0, 1, 2, 3, 4, 5, 6, 7};
    const std::vector<LONG> allButMasked = {0, 1, 2, 3, 4, 6, 7};
    // No case leaves a row on the page that could move, so the picture stays as it was and only
    // the reported rows differ. The extremes make plain 32-bit arithmetic overflow: INT32_MIN to
    // INT32_MAX spans 2^32 rows, and INT32_MAX + INT32_MAX does not fit either.
    struct Case {
        const char* name;
        bool add; // AddLines(first, n) instead of RemoveLines(first, last)
        int32_t first, second;
        std::vector<LONG> freed; // the rows the masked variant reports
    } cases[] = {
        {"remove to the last int", false, 0, INT32_MAX, allButMasked},
        {"remove every int", false, INT32_MIN, INT32_MAX, allButMasked},
        {"remove from inside to below the page", false, 2, 11, {2, 3, 4, 6, 7}},
        {"remove wholly below the page", false, INT32_MAX, INT32_MAX, {}},
        {"remove wholly above the page", false, INT32_MIN, -1, {}},
        {"add the largest int of rows", true, 0, INT32_MAX, allButMasked},
        {"add below the page", true, INT32_MAX, INT32_MAX, {}},
    };
    for (const Case& c : cases) {
        FillRows(cache);
        vArray<tagPOINT> points;
        if (c.add)
            view.AddLines2(c.first, c.second, mask, 0, &points, 9);
        else
            view.RemoveLines2(c.first, c.second, mask, 0, &points, 9);
        EXPECT_EQ(Rows(cache), unmoved) << c.name;
        std::vector<LONG> freed;
        for (int32_t i = 0; i < points.count; ++i)
            freed.push_back(points[i].y);
        EXPECT_EQ(freed, c.freed) << c.name;

        // The unmasked calls start from fresh rows, so a stray move by the masked ones cannot
        // carry over into this result.
        FillRows(cache);
        if (c.add)
            view.AddLines(c.first, c.second, -1);
        else
            view.RemoveLines(c.first, c.second, -1);
        EXPECT_EQ(Rows(cache, 0), unmoved) << c.name;
        EXPECT_EQ(Rows(cache, 1), unmoved) << c.name;
    }
}

TEST_F(PatcacheTest, TheMaskedVariantsForEveryChannelUseTheSameRows)
{
    vPatVisualCache masked(2), plain(2);
    // Left empty, the mask reaches no row, so all rows count as free and the masked calls must
    // match the plain ones.
    ObjArray<bool> mask;
    for (vPatVisualCache* view : {&masked, &plain})
        for (int c = 0; c < 2; ++c) {
            ASSERT_TRUE(view->Channels[c]->CreateBitmapCache(screen, 4, 32, 8, 1));
            FillRows(*view->Channels[c]);
        }
    masked.RemoveLines2(2, 3, mask, -1, nullptr, 0);
    plain.RemoveLines(2, 3, -1);
    masked.AddLines2(1, 2, mask, -1, nullptr, 0);
    plain.AddLines(1, 2, -1);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ(Rows(*masked.Channels[c]), Rows(*plain.Channels[c])) << c;
}

TEST_F(PatcacheTest, NothingIsLeftBehind)
{
    {
        // First use of GDI may set up objects of its own.
        vPatVisualCache warm(1);
        warm.Channels[0]->CreateBitmapCache(screen, 4, 16, 4, 2);
    }
    // The count is taken after the warm-up cache has been destroyed. Over 50 rounds, even one
    // object leaked per round would leave the final count 50 too high.
    const int start = LiveGdiObjects();
    for (int i = 0; i < 50; ++i) {
        vPatVisualCache view(3);
        for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(view.Channels[c]->CreateBitmapCache(screen, 16, 64, 4, 2));
            // Made again: the first bitmaps and contexts go.
            ASSERT_TRUE(view.Channels[c]->CreateBitmapCache(screen, 8, 32, 2, 2));
        }
        // A refused size on a cache that already holds bitmaps must not lose track of them either.
        view.Channels[1]->CreateBitmapCache(screen, -1, 32, 2, 2);
    }
    EXPECT_EQ(LiveGdiObjects(), start);
}
