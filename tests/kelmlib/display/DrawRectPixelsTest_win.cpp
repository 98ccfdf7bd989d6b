// Frames and progress bars drawn by the GDI driver on a DIB, compared pixel for pixel with what their
// stroke lists give when rasterised here: straight lines without their end point,
// fills without their right and bottom edges, in the default preset colours.
#include "kelmlib/display/Vcldriver_win.h"

#include "kelmlib/display/DibSurface_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int surfaceWidth = 40, surfaceHeight = 32;

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 16 | g << 8 | b;
}

// The default colours of pens 0-4 and of the brushes the drawings here use.
constexpr uint32_t penColours[] = {Rgb(0, 0, 0), Rgb(240, 255, 255), Rgb(128, 128, 128), Rgb(0, 0, 0),
                                   Rgb(192, 192, 192)};
constexpr uint32_t faceBrush = Rgb(175, 151, 124); // brush 12
constexpr uint32_t blockBrush = Rgb(0, 0, 128);    // brush 6

uint32_t WindowColour() // brush 9
{
    COLORREF c = ::GetSysColor(COLOR_WINDOW);
    return Rgb(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A white picture drawn with a pen, a brush colour and a clip, as GDI draws with a one-pixel solid
// pen: horizontal, vertical and 45-degree strokes (the tabs' corners).
class Raster {
public:
    std::vector<uint32_t> pixels = std::vector<uint32_t>(surfaceWidth * surfaceHeight, 0xFFFFFF);
    uint32_t pen = 0;
    uint32_t brush = 0;

    void MoveTo(int x, int y) { atX = x, atY = y; }
    void LineTo(int x, int y)
    {
        EXPECT_TRUE(x == atX || y == atY || std::abs(x - atX) == std::abs(y - atY))
            << "only horizontal, vertical and diagonal strokes";
        const int dx = (x > atX) - (x < atX), dy = (y > atY) - (y < atY);
        for (int px = atX, py = atY; px != x || py != y; px += dx, py += dy)
            Put(px, py, pen);
        atX = x, atY = y;
    }
    void Fill(int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                Put(x, y, brush);
    }
    void Invert(int left, int top, int right, int bottom)
    {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                if (Inside(x, y))
                    pixels[y * surfaceWidth + x] ^= 0xFFFFFF;
    }
    void Clip(int left, int top, int right, int bottom)
    {
        clipped = true;
        clipLeft = left, clipTop = top, clipRight = right, clipBottom = bottom;
    }
    void Unclip() { clipped = false; }

private:
    int atX = 0, atY = 0;
    bool clipped = false;
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;

    bool Inside(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= surfaceWidth || y >= surfaceHeight)
            return false;
        return !clipped || (x >= clipLeft && x < clipRight && y >= clipTop && y < clipBottom);
    }
    void Put(int x, int y, uint32_t colour)
    {
        if (Inside(x, y))
            pixels[y * surfaceWidth + x] = colour;
    }
};

// A stroke list: "p1" pen 1, "m X Y" move, "l X Y" line to, "f X Y X Y" fill, "i X Y X Y" invert;
// a coordinate is L, T, R or B with an optional +n or -n.
void Rasterise(Raster& raster, const std::string& strokes, const RECT& r, bool fill)
{
    std::istringstream in(strokes);
    auto coordinate = [&] {
        std::string word;
        in >> word;
        int base = word[0] == 'L' ? r.left : word[0] == 'T' ? r.top : word[0] == 'R' ? r.right : r.bottom;
        return word.size() > 1 ? base + std::stoi(word.substr(1)) : base;
    };
    for (std::string op; in >> op;) {
        if (op[0] == 'p') {
            raster.pen = penColours[op[1] - '0'];
        } else if (op == "m" || op == "l") {
            int x = coordinate(), y = coordinate();
            op == "m" ? raster.MoveTo(x, y) : raster.LineTo(x, y);
        } else {
            int left = coordinate(), top = coordinate(), right = coordinate(), bottom = coordinate();
            if (op == "i")
                raster.Invert(left, top, right, bottom);
            else if (fill)
                raster.Fill(left, top, right, bottom);
        }
    }
}

// The first pixel that differs, or "" when none does.
std::string FirstDifference(const std::vector<uint32_t>& drawn, const std::vector<uint32_t>& expected)
{
    for (size_t i = 0; i < drawn.size(); ++i)
        if ((drawn[i] & 0xFFFFFF) != expected[i]) {
            std::ostringstream out;
            out << std::hex << "at (" << std::dec << i % surfaceWidth << ", " << i / surfaceWidth
                << ") drawn " << std::hex << (drawn[i] & 0xFFFFFF) << ", expected " << expected[i];
            return out.str();
        }
    return "";
}

struct DriverOnDib {
    CANVASCOMMONSET set;
    DibSurface surface{surfaceWidth, surfaceHeight};
    VCLDisplayDriver driver;

    DriverOnDib()
    {
        driver.Common = &set;
        driver.SetCanvas(surface.Dc());
    }
};

} // namespace

TEST(DrawRectPixels, EveryStyleAsItsStrokeList)
{
    const char* const strokes[] = {
        /* 0 */ "p1 m R T l L T l L B p2 l R B l R T-1 f L+1 T+1 R B",
        /* 1 */ "m R T l L T l L B l R B l R T-1",
        /* 2 */ "p1 m L T l R T p2 l R B l L-1 B f L T+1 R B",
        /* 3 */ "p1 m L T l L B p2 l R B l R T f L+1 T R B",
        /* 4 */ "p4 m L B l R B l R T-1 f L T R B",
        /* 5 */ "p2 m R T l L T l L B p4 l R B l R T-1 f L+1 T+1 R B",
        /* 6 */ "p4 m L B l R+1 B f L T R+1 B",
        /* 7 */ "p4 m R B l R T-1 f L T R B+1",
        /* 8 */ "f L T R+1 B+1",
        /* 9 */
        "p1 m R-2 T l L T l L B-1 p2 m L+1 B-1 l R-1 B-1 l R-1 T p3 m L B l R B l R T-1 f L+1 T+1 R-1 B-1",
        /* 10 */ "",
        /* 11 */ "i L T R B",
        /* 12 */
        "f L+1 T R-1 B-1 p4 m L B-1 l L B l L+1 B m R B-1 l R B l R-1 B p1 m L T l L B-1 "
        "p2 m L+1 B-1 l R-1 B-1 m R-1 T l R-1 B-1 p3 m L+2 B l R-2 B l R B-2 l R T-1",
        /* 13 */
        "f L+1 T R-1 B-1 p4 m L B-1 l L B l L+1 B m R B-1 l R B l R-1 B p1 m L T+1 l L B-1 "
        "p2 m L+1 B-1 l R-1 B-1 m R-1 T+1 l R-1 B-1 p3 m L T l R T m L+2 B l R-2 B l R B-2 l R T-1",
        /* 14 */
        "p3 m R-1 T l L T l L B p2 m L+1 B-1 l R-1 B-1 l R-1 T p1 m L B l R B l R T f L+1 T+1 R-1 B-1",
    };
    const RECT r{5, 4, 33, 26};
    for (int style = 0; style <= 16; ++style) {
        for (bool fill : {true, false}) {
            SCOPED_TRACE("style " + std::to_string(style) + (fill ? " filled" : ""));
            DriverOnDib dib;
            // Style 1 draws with the pen already selected, the fills with the brush selected.
            dib.driver.ApplyPen(2);
            dib.driver.ApplyBrush(12);
            dib.driver.DrawRect({r.left, r.top, r.right, r.bottom}, vFrameStyle(style), fill);

            Raster expected;
            expected.pen = penColours[2];
            expected.brush = faceBrush;
            Rasterise(expected, style < 15 ? strokes[style] : "", r, fill);
            EXPECT_EQ(FirstDifference(dib.surface.Pixels(), expected.pixels), "");
        }
    }
}

TEST(DrawRectPixels, ProgressBarBlocksEndAtTheClip)
{
    // A 30 x 12 bar at (3, 5), full: four blocks from x + 2, every 7 pixels, the last one cut by the
    // clip at x + 28, where the inner frame stays.
    for (int percent : {0, 60, 100}) {
        SCOPED_TRACE(percent);
        DriverOnDib dib;
        dib.driver.DrawProgressBar100(3, 5, 30, 12, false, percent);

        const int x = 3, y = 5, w = 30, h = 12;
        Raster expected;
        const RECT outer{x, y, x + w - 1, y + h - 1}, inner{x + 1, y + 1, x + w - 2, y + h - 2};
        Rasterise(expected, "p2 m R T l L T l L B p4 l R B l R T-1", outer, false);
        Rasterise(expected, "p1 m R T l L T l L B l R B l R T-1", inner, false);
        expected.Clip(inner.left, inner.top, inner.right, inner.bottom);
        expected.brush = blockBrush;
        int p = x + 2;
        for (; p < x + percent * w / 100 - 1; p += 7) {
            expected.Fill(p, y + 2, p + 6, y + h - 2);
            expected.MoveTo(p + 6, y + 2);
            expected.LineTo(p + 6, y + h - 2);
        }
        expected.Unclip();
        expected.brush = WindowColour();
        expected.Fill(p - 1, y + 2, x + w - 2, y + h - 2);
        EXPECT_EQ(FirstDifference(dib.surface.Pixels(), expected.pixels), "");
    }
}
