/*
 * Exercises colours, fonts, canvases, bitmaps and pictures against real GDI, checking results by
 * reading pixels, handles and change counts back instead of looking at a window. Most tests draw
 * into a TBitmap through its Canvas and then ask GetPixel, whose COLORREF holds blue, green, red
 * from the high byte down, so 0x0000FF is red. The file-loading tests build BMP and icon bytes in
 * memory with the Bytes helpers, write them to a temporary folder and load them through TPicture.
 * A separate test repeats the whole life of a picture and compares the count of live GDI objects
 * before and after.
 */
#include "classlib/win/Graphics.h"

#include "support/GdiObjects_win.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

TEST(GraphicsColor, ColorToRGB)
{
    // Plain colours pass through unchanged. System colours carry 0x80 in the top byte and a
    // GetSysColor index below it: clBtnFace, 0x8000000F, is index 15.
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
    EXPECT_EQ(ColorToRGB(clWindow), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(ColorToRGB(clHighlightText), GetSysColor(COLOR_HIGHLIGHTTEXT));
    EXPECT_EQ(ColorToRGB(clNone), 0xFFFFFFu);
    EXPECT_EQ(ColorToRGB(clDefault), 0u);
    EXPECT_EQ(uint32_t(clBtnFace), 0x8000000Fu);
}

TEST(GraphicsFont, SizeAndHeightFollowTheResolution)
{
    TFont font;
    font.PixelsPerInch = 96;
    font.Size = 12;
    // Height is -(Size * PixelsPerInch / 72): 12 * 96 / 72 = 16. The minus sign makes GDI take it
    // as character height, without the internal leading.
    EXPECT_EQ(int(font.Height), -16);
    font.Height = -13;
    EXPECT_EQ(int(font.Size), 10); // 9.75 points, rounded
    font.Size = 9;
    // Size is what the font keeps here, so the height is worked out anew: 9 * 120 / 72 = 15.
    font.PixelsPerInch = 120; // the size stays, the height follows
    EXPECT_EQ(int(font.Size), 9);
    EXPECT_EQ(int(font.Height), -15);
}

TEST(GraphicsFont, ChangesDropTheHandleAndNotify)
{
    TFont font;
    int changes = 0;
    font.OnChange = [&] { ++changes; };
    font.Name = "Arial";
    font.Style = TFontStyles() << fsBold << fsItalic;
    font.Pitch = fpFixed;
    HFONT first = font.Handle;
    ASSERT_TRUE(first);
    LOGFONTA log;
    // GetObject returns the number of bytes it copied, so a full LOGFONTA shows that the handle is
    // a live font.
    ASSERT_EQ(GetObjectA(first, sizeof log, &log), int(sizeof log));
    EXPECT_STREQ(log.lfFaceName, "Arial");
    EXPECT_EQ(log.lfWeight, FW_BOLD);
    EXPECT_EQ(log.lfItalic, 1);
    // The two low bits of lfPitchAndFamily hold the pitch; the family sits in the high bits and is
    // masked off.
    EXPECT_EQ(log.lfPitchAndFamily & 3, FIXED_PITCH);
    EXPECT_EQ(font.Handle, first); // made once

    font.Size = 20;
    // GetObjectType gives 0 for a handle that is no longer a GDI object. Code that keeps a font's
    // Handle must therefore fetch it again after a change.
    EXPECT_EQ(GetObjectType(first), 0u); // deleted
    ASSERT_EQ(GetObjectA(font.Handle, sizeof log, &log), int(sizeof log));
    EXPECT_EQ(log.lfHeight, font.Height);
    font.Name = "Arial"; // no change, no notice
    // The four notices are the first Name, Style, Pitch and Size. Reading Handle sends none, and
    // neither does setting an equal name.
    EXPECT_EQ(changes, 4);

    TFont copy;
    copy.Assign(&font);
    EXPECT_EQ(AnsiString(copy.Name).str(), "Arial");
    EXPECT_EQ(int(copy.Size), 20);
    EXPECT_TRUE(TFontStyles(copy.Style) == TFontStyles(font.Style));
    // Assign copies the description, not the handle: each font has its own, so a change to one
    // cannot delete the other's.
    EXPECT_NE(copy.Handle, font.Handle);
}

TEST(GraphicsCanvas, ToolsChangedWhileSelected)
{
    TBitmap bitmap;
    bitmap.SetSize(20, 10);
    TCanvas* canvas = bitmap.Canvas;
    canvas->Brush->Color = clRed;
    canvas->FillRect(Rect(0, 0, 20, 10));
    EXPECT_EQ(GetPixel(canvas->Handle, 5, 5), 0x0000FFu);
    canvas->Font->Color = clBlue;
    canvas->TextOut(0, 0, "Ab");
    EXPECT_GT(canvas->TextWidth("Ab"), 0);
    // The selected font and brush change: the canvas lets go of them before they are deleted.
    HGDIOBJ font = canvas->Font->Handle;
    // GDI does not delete a font that is still selected into a device context, so the canvas has
    // to select something else before the old handle goes.
    canvas->Font->Size = 30;
    canvas->Brush->Color = clLime;
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_NE(GetCurrentObject(canvas->Handle, OBJ_FONT), font);
    canvas->Pen->Color = clLime;
    canvas->Rectangle(0, 0, 20, 10);
    // The point lies inside the rectangle, so it shows the brush's fill and not the pen's outline.
    // The red from the first FillRect must be gone.
    EXPECT_EQ(GetPixel(canvas->Handle, 5, 5), 0x00FF00u);
}

TEST(GraphicsCanvas, MeasuresTextWithoutADeviceContext)
{
    // A canvas drawing nowhere yet (a control's between its paints) measures as the bitmap's does.
    TCanvas idle;
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    for (TCanvas* canvas : {&idle, static_cast<TCanvas*>(bitmap.Canvas)}) {
        canvas->Font->Name = "Tahoma";
        canvas->Font->Size = 8;
    }
    // Without this lower bound the comparisons below would also hold if both canvases measured 0.
    EXPECT_GT(idle.TextWidth("Reports"), 20);
    EXPECT_EQ(idle.TextWidth("Reports"), bitmap.Canvas->TextWidth("Reports"));
    // The style changes after a first measurement, so a width or font remembered from the regular
    // face would show up as a difference.
    idle.Font->Style = TFontStyles() << fsBold;
    bitmap.Canvas->Font->Style = TFontStyles() << fsBold;
    EXPECT_EQ(idle.TextWidth("Reports"), bitmap.Canvas->TextWidth("Reports"));
    EXPECT_EQ(idle.TextHeight("Reports"), bitmap.Canvas->TextHeight("Reports"));
}

TEST(GraphicsBitmap, ResizingKeepsThePictureAndNotifiesEachStep)
{
    TBitmap bitmap;
    std::vector<std::pair<int, int>> sizes;
    // The size is read inside the handler, so the new dimensions must already be in place when the
    // notice is sent.
    bitmap.OnChange = [&] { sizes.push_back({bitmap.Width, bitmap.Height}); };
    bitmap.Width = 4;
    EXPECT_TRUE(bitmap.Empty); // no height yet
    bitmap.Height = 3;
    ASSERT_FALSE(bitmap.Empty);
    bitmap.Canvas->Brush->Color = clBlack;
    bitmap.Canvas->FillRect(Rect(0, 0, 4, 3));
    TGraphic* graphic = &bitmap;
    // The base class pointer makes sure that code knowing only TGraphic resizes the real bitmap
    // too.
    graphic->Height = 6; // through the graphic's virtual setters
    graphic->Width = 5;
    // One entry for each size assignment, in order. Setting the brush and filling in between add
    // none, so drawing on the canvas sends no notice here.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{4, 0}, {4, 3}, {4, 6}, {5, 6}}));
    HDC dc = bitmap.Canvas->Handle;
    // The old 4 by 3 picture covers x 0 to 3 and y 0 to 2, so (3, 2) is its last pixel. Added area
    // comes up white.
    EXPECT_EQ(GetPixel(dc, 3, 2), 0u);        // kept
    EXPECT_EQ(GetPixel(dc, 4, 0), 0xFFFFFFu); // new column
    EXPECT_EQ(GetPixel(dc, 0, 5), 0xFFFFFFu); // new row
    BITMAP info;
    ASSERT_EQ(GetObjectA(bitmap.Handle, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 6);
    // Of the screen's format, as a bitmap made compatible with the screen is.
    HDC screen = GetDC(nullptr);
    // The screen's context is needed here: a fresh memory context holds a monochrome bitmap, and
    // one made compatible with it would have 1 bit per pixel.
    HBITMAP compatible = CreateCompatibleBitmap(screen, 5, 6);
    ReleaseDC(nullptr, screen);
    BITMAP expected;
    ASSERT_EQ(GetObjectA(compatible, sizeof expected, &expected), int(sizeof expected));
    DeleteObject(compatible);
    EXPECT_EQ(info.bmBitsPixel, expected.bmBitsPixel);
    EXPECT_EQ(info.bmPlanes, expected.bmPlanes);
}

TEST(GraphicsPicture, HoldsACopyOfItsGraphic)
{
    TBitmap source;
    source.SetSize(3, 2);
    source.Canvas->Brush->Color = clRed;
    source.Canvas->FillRect(Rect(0, 0, 3, 2));
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    EXPECT_EQ(int(picture.Width), 0);
    picture.Graphic = &source;
    // The picture stores its own copy, so the caller keeps ownership of the source, here a local
    // variable.
    ASSERT_NE(static_cast<TGraphic*>(picture.Graphic), &source);
    EXPECT_EQ(int(picture.Width), 3);
    EXPECT_EQ(int(picture.Height), 2);
    EXPECT_EQ(GetPixel(picture.Bitmap->Canvas->Handle, 1, 1), 0x0000FFu);
    picture.Bitmap->Width = 7; // changes inside the graphic reach the picture
    EXPECT_EQ(int(picture.Width), 7);
    // One notice for assigning the graphic and one for widening the bitmap inside it.
    EXPECT_EQ(changes, 2);

    TPicture other;
    other.Assign(&picture);
    EXPECT_EQ(int(other.Width), 7);
    // Assigning null empties this picture only; the other one, filled by Assign, keeps its own
    // bitmap.
    picture.Graphic = nullptr;
    EXPECT_EQ(int(picture.Width), 0);
    EXPECT_FALSE(other.Bitmap->Empty);

    TPicture empty;
    // Asking an empty picture for its Bitmap creates an empty one and makes it the picture's
    // graphic, so reading this property can change the picture.
    TBitmap* made = empty.Bitmap;
    EXPECT_TRUE(made->Empty);
    EXPECT_EQ(static_cast<TGraphic*>(empty.Graphic), made);
}

TEST(GraphicsCanvas, DrawsAndStretchesGraphics)
{
    TBitmap picture;
    picture.SetSize(2, 2);
    picture.Canvas->Brush->Color = clRed;
    picture.Canvas->FillRect(Rect(0, 0, 2, 2));
    TBitmap target;
    target.SetSize(10, 10);
    target.Canvas->Draw(1, 1, &picture);
    HDC dc = target.Canvas->Handle;
    // Drawn at (1, 1), the 2 by 2 picture covers 1 to 2 both ways; (3, 3) is the first pixel past
    // it and keeps the white of a new bitmap.
    EXPECT_EQ(GetPixel(dc, 2, 2), 0x0000FFu);
    EXPECT_EQ(GetPixel(dc, 3, 3), 0xFFFFFFu);
    target.Canvas->StretchDraw(Rect(4, 4, 10, 10), &picture);
    dc = target.Canvas->Handle;
    // The right and bottom of a Rect are exclusive, so (9, 9) is the last pixel that the stretched
    // picture covers.
    EXPECT_EQ(GetPixel(dc, 9, 9), 0x0000FFu);
    target.Canvas->Draw(0, 0, &target); // onto itself: nothing

    // Drawing and copying a picture leave the context its canvas handed out usable.
    HDC pictureDC = picture.Canvas->Handle;
    target.Canvas->Draw(0, 0, &picture);
    TBitmap copy;
    copy.Assign(&picture);
    EXPECT_EQ(HDC(picture.Canvas->Handle), pictureDC);
    EXPECT_EQ(GetPixel(pictureDC, 1, 1), 0x0000FFu);
    EXPECT_EQ(GetPixel(copy.Canvas->Handle, 1, 1), 0x0000FFu);
}

TEST(GraphicsLeaks, ObjectsGiveBackEverything)
{
    {
        // Draws once before counting, so that objects created on first use and kept afterwards are
        // part of the starting number and do not look like leaks.
        TBitmap warm;
        warm.SetSize(2, 2);
        warm.Canvas->TextOut(0, 0, "x");
    }
    const int start = LiveGdiObjects();
    for (int i = 0; i < 200; ++i) {
        TPicture picture;
        TBitmap* bitmap = picture.Bitmap;
        // Sizes run from 8 to 10 and font sizes from 8 to 11, so successive rounds need different
        // GDI objects.
        bitmap->SetSize(8 + i % 3, 8);
        bitmap->Canvas->Font->Size = 8 + i % 4;
        bitmap->Canvas->TextOut(0, 0, "Ab");
        bitmap->Canvas->Pen->Width = 2;
        bitmap->Canvas->Rectangle(0, 0, 5, 5);
        // Resizes while the canvas still has its font and pen in use, a point where the old bitmap
        // could be left behind.
        bitmap->Height = 12;
        TPicture copy;
        copy.Assign(&picture);
        copy.Bitmap->Canvas->Brush->Style = bsCross;
        copy.Bitmap->Canvas->FillRect(Rect(0, 0, 3, 3));
        // Gives the bitmap up before the picture is destroyed, so the destructors also run with
        // the handle already gone.
        bitmap->Handle = nullptr;
    }
    EXPECT_EQ(LiveGdiObjects(), start);
}

namespace {

// A bitmap filled with one colour.
void Fill(TBitmap& bitmap, int width, int height, TColor colour)
{
    // The size comes first: the fill needs pixels to land on.
    bitmap.SetSize(width, height);
    bitmap.Canvas->Brush->Color = colour;
    bitmap.Canvas->FillRect(Rect(0, 0, width, height));
}

COLORREF PixelAt(TBitmap& bitmap, int x, int y)
{
    return GetPixel(bitmap.Canvas->Handle, x, y);
}

} // namespace

TEST(GraphicsCanvas, CopyRectStretchesAndCombinesByTheCopyMode)
{
    TBitmap source;
    Fill(source, 2, 2, clYellow);
    // The source is yellow except for a white top left pixel, so a check can tell which source
    // pixel reached a given place.
    source.Canvas->Brush->Color = clWhite;
    source.Canvas->FillRect(Rect(0, 0, 1, 1));
    TBitmap target;
    Fill(target, 10, 10, clBlack);
    TCanvas* canvas = target.Canvas;
    EXPECT_EQ(TCopyMode(canvas->CopyMode), cmSrcCopy);

    // Each source pixel becomes a 2 by 2 block: (1, 1) comes from the white pixel and (3, 3) from
    // the yellow one at (1, 1). The point (4, 4) is just outside and stays black.
    canvas->CopyRect(Rect(0, 0, 4, 4), source.Canvas, Rect(0, 0, 2, 2));
    EXPECT_EQ(PixelAt(target, 1, 1), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(target, 3, 3), 0x00FFFFu);
    EXPECT_EQ(PixelAt(target, 4, 4), 0u);

    // Merge copy: the source AND the canvas's brush, for CopyRect and for drawn bitmaps alike.
    canvas->CopyMode = cmMergeCopy;
    canvas->Brush->Color = clLime;
    canvas->CopyRect(Rect(5, 5, 7, 7), source.Canvas, Rect(0, 0, 2, 2));
    EXPECT_EQ(PixelAt(target, 5, 5), 0x00FF00u); // white AND lime
    EXPECT_EQ(PixelAt(target, 6, 6), 0x00FF00u); // yellow AND lime
    // Lime cannot tell the source pixels apart, as white and yellow both contain full green. Blue
    // can: 0xFFFFFF & 0xFF0000 is blue, while 0x00FFFF & 0xFF0000 is 0.
    canvas->Brush->Color = clBlue;
    canvas->StretchDraw(Rect(0, 6, 4, 10), &source);
    EXPECT_EQ(PixelAt(target, 0, 6), 0xFF0000u); // white AND blue
    EXPECT_EQ(PixelAt(target, 3, 9), 0u);        // yellow AND blue
}

TEST(GraphicsCanvas, PixelsAndPolyline)
{
    TBitmap bitmap;
    Fill(bitmap, 8, 8, clWhite);
    TCanvas* canvas = bitmap.Canvas;
    canvas->Pen->Color = clRed;
    canvas->Polyline({TPoint(0, 0), TPoint(5, 0), TPoint(5, 5)});
    canvas->Polyline({TPoint(7, 7)}); // one point draws nothing
    // Pixels is indexed by x first, then y, so [5][4] below lies on the vertical line.
    EXPECT_EQ(canvas->Pixels[0][0], clRed);
    EXPECT_EQ(canvas->Pixels[5][0], clRed);
    EXPECT_EQ(canvas->Pixels[5][4], clRed);
    EXPECT_EQ(canvas->Pixels[5][5], clWhite); // the last point is left out
    EXPECT_EQ(canvas->Pixels[7][7], clWhite);
    // Column 8 is one past the last of an 8 pixel wide bitmap; GetPixel answers CLR_INVALID
    // outside the surface.
    EXPECT_EQ(uint32_t(canvas->Pixels[8][0]), CLR_INVALID);
}

TEST(GraphicsBitmap, TransparentBitmapsLeaveTheirTransparentColourOut)
{
    // White around a blue middle; the bottom left pixel tells the transparent colour.
    TBitmap picture;
    Fill(picture, 4, 4, clWhite);
    picture.Canvas->Brush->Color = clBlue;
    picture.Canvas->FillRect(Rect(1, 1, 3, 3));
    // With no colour set, reading the property returns the colour found at the bottom left, not
    // clDefault.
    EXPECT_EQ(TColor(picture.TransparentColor), clWhite);

    struct Case {
        // In these cases clDefault means the bottom left pixel's colour. Red in edge or middle
        // means that the target shows through: white is left out in the second and third case,
        // blue in the last.
        bool transparent;
        TColor fixed;
        bool stretched;
        COLORREF edge, middle;
    } cases[] = {
        {false, clDefault, false, 0xFFFFFFu, 0xFF0000u},
        {true, clDefault, false, 0x0000FFu, 0xFF0000u},
        {true, clDefault, true, 0x0000FFu, 0xFF0000u},
        {true, clBlue, false, 0xFFFFFFu, 0x0000FFu},
    };
    for (const Case& c : cases) {
        // The picture is shared by the cases, so both properties are set on each round and nothing
        // carries over from the one before.
        picture.Transparent = c.transparent;
        picture.TransparentColor = c.fixed;
        TBitmap target;
        Fill(target, 10, 10, clRed);
        const int scale = c.stretched ? 2 : 1;
        // At scale 2 the picture covers 1 to 8, which leaves (9, 9) free. The middle check then
        // reads (5, 5), which like (3, 3) at scale 1 comes from picture pixel (2, 2), inside the
        // blue square.
        target.Canvas->StretchDraw(Rect(1, 1, 1 + 4 * scale, 1 + 4 * scale), &picture);
        EXPECT_EQ(PixelAt(target, 1, 1), c.edge) << c.transparent << c.stretched;
        EXPECT_EQ(PixelAt(target, 1 + 2 * scale, 1 + 2 * scale), c.middle) << c.transparent << c.stretched;
        EXPECT_EQ(PixelAt(target, 9, 9), 0x0000FFu); // outside the picture
    }

    // A copy has no canvas of its own yet: its bottom left pixel is read all the same.
    TBitmap copy;
    copy.Assign(&picture);
    EXPECT_TRUE(copy.Transparent);
    // The last case left the picture transparent with blue as its colour, and Assign carries both
    // over.
    EXPECT_EQ(TColor(copy.TransparentColor), clBlue);
    copy.TransparentColor = clDefault;
    TBitmap target;
    Fill(target, 6, 6, clRed);
    target.Canvas->Draw(1, 1, &copy);
    EXPECT_EQ(PixelAt(target, 1, 1), 0x0000FFu);
    EXPECT_EQ(PixelAt(target, 2, 2), 0xFF0000u);
}

namespace {

// Little-endian file bytes, written as a test makes its picture files.
struct Bytes : std::vector<uint8_t> {
    // Keeps the low 8 bits and drops the rest, which lets the wider writers pass shifted values
    // without masking. Returning the object allows chained calls.
    Bytes& U8(uint32_t v)
    {
        push_back(uint8_t(v));
        return *this;
    }
    // Low byte first: 0x1234 is written as 0x34, 0x12.
    Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    Bytes& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    Bytes& Append(const std::vector<uint8_t>& more)
    {
        insert(end(), more.begin(), more.end());
        return *this;
    }
};

Bytes InfoHeader(int32_t width, int32_t height, uint32_t bits, uint32_t colours)
{
    Bytes b;
    // Fields follow BITMAPINFOHEADER, 40 bytes in all. A negative height means that rows are
    // stored top-down, and it survives the cast to unsigned as the same bits. The image size may
    // be 0 for uncompressed BI_RGB data.
    b.U32(40).U32(uint32_t(width)).U32(uint32_t(height)).U16(1).U16(bits).U32(BI_RGB).U32(0);
    b.U32(2835).U32(2835).U32(colours).U32(0);
    return b;
}

Bytes BmpFile(const Bytes& info, const std::vector<uint8_t>& pixels)
{
    Bytes b;
    // The file header takes 14 bytes and ends with the offset of the pixels. Any colour table must
    // already be part of info, or that offset would be too small: with two colours it is 14 + 40 +
    // 8 = 62.
    b.U8('B').U8('M').U32(uint32_t(14 + info.size() + pixels.size())).U32(0).U32(uint32_t(14 + info.size()));
    return b.Append(info).Append(pixels);
}

// 3 by 2, 24 bits, bottom-up: red green blue above, white black white below (rows padded to 4).
Bytes Bmp24()
{
    // Pixels are stored blue, green, red. A row is 3 * 3 = 9 bytes, padded to 12, and the bottom
    // row comes first.
    return BmpFile(InfoHeader(3, 2, 24, 0), {0xFF, 0xFF, 0xFF, 0, 0,    0, 0xFF, 0xFF, 0xFF, 0, 0, 0, //
                                             0,    0,    0xFF, 0, 0xFF, 0, 0xFF, 0,    0,    0, 0, 0});
}

// 2 by 2, 8 bits of a two-colour table, top-down: yellow teal above, teal yellow below.
Bytes Bmp8TopDown()
{
    Bytes info = InfoHeader(2, -2, 8, 2);
    // Written low byte first, 0x00FFFF00 becomes 00 FF FF 00: no blue, full green and full red.
    info.U32(0x00FFFF00).U32(0x00008080); // yellow, teal as RGBQUAD (blue, green, red, 0)
    return BmpFile(info, {0, 1, 0, 0, 1, 0, 0, 0});
}

// An icon of one 4 by 4 image, 24 bits: red with a blue bottom row; the mask leaves out the top left
// pixel (black in the picture, so the background shows there unchanged: white).
Bytes Icon4()
{
    // An icon's header gives twice the height, 4 rows of colour plus 4 of mask. The colour rows
    // need no padding, as 4 * 3 = 12 bytes is already a multiple of 4.
    Bytes image = InfoHeader(4, 8, 24, 0);
    for (int row = 0; row < 4; ++row) // bottom-up
        for (int x = 0; x < 4; ++x)
            if (row == 3 && x == 0)
                image.U8(0).U8(0).U8(0);
            else
                image.U8(row == 0 ? 0xFF : 0).U8(0).U8(row == 0 ? 0 : 0xFF);
    for (int row = 0; row < 4; ++row) // the mask, 32-bit rows, bottom-up: set bits are transparent
        image.U32(row == 3 ? 0x80 : 0);
    Bytes file;
    file.U16(0).U16(1).U16(1);
    // The directory takes 6 bytes and its single entry 16, so the image starts at offset 22. The
    // damaged icons in the last test rely on these positions.
    file.U8(4).U8(4).U8(0).U8(0).U16(1).U16(24).U32(uint32_t(image.size())).U32(6 + 16);
    return file.Append(image);
}

// 16 by 8: red on the left half, blue on the right.
const std::vector<uint8_t> jpegFile = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00,
    0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03, 0x03, 0x03,
    0x03, 0x04, 0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0A, 0x07, 0x07, 0x06, 0x08,
    0x0C, 0x0A, 0x0C, 0x0C, 0x0B, 0x0A, 0x0B, 0x0B, 0x0D, 0x0E, 0x12, 0x10, 0x0D, 0x0E, 0x11, 0x0E, 0x0B,
    0x0B, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0C, 0x0F, 0x17, 0x18, 0x16, 0x14, 0x18,
    0x12, 0x14, 0x15, 0x14, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x03, 0x04, 0x04, 0x05, 0x04, 0x05, 0x09, 0x05,
    0x05, 0x09, 0x14, 0x0D, 0x0B, 0x0D, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x08, 0x00, 0x10, 0x03, 0x01, 0x11,
    0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01, 0xFF, 0xC4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x08, 0xFF, 0xC4, 0x00, 0x14,
    0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0xFF, 0xC4, 0x00, 0x15, 0x01, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x07, 0xFF, 0xC4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x0C, 0x03,
    0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0x9D, 0x10, 0xC2, 0xA6, 0x02, 0x38, 0xC1, 0xD1,
    0xFF, 0xD9,
};

void WriteFile(const AnsiString& name, const std::vector<uint8_t>& bytes)
{
    // Binary mode keeps Windows from turning 0x0A bytes into two. The stream closes on return, so
    // the file is complete before it is loaded.
    std::ofstream out(name.c_str(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Each channel within the tolerance of a lossy picture.
bool Near(COLORREF got, COLORREF want)
{
    // Compares red, green and blue in turn. The casts to int keep a negative difference from
    // wrapping round; a difference of exactly 24 still passes.
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 24)
            return false;
    return true;
}

} // namespace

TEST(GraphicsPicture, LoadsBitmapJpegAndIconFiles)
{
    TempFolder folder;
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int width, height;
        std::vector<Probe> probes;
    } cases[] = {
        {"rgb.bmp", Bmp24(), 3, 2, {{0, 0, 0x0000FF}, {1, 0, 0x00FF00}, {2, 0, 0xFF0000}, {1, 1, 0}}},
        {"table.bmp", Bmp8TopDown(), 2, 2, {{0, 0, 0x00FFFF}, {1, 0, 0x808000}, {0, 1, 0x808000}}},
        {"photo.jpg", jpegFile, 16, 8, {{2, 4, 0x0000FF}, {13, 4, 0xFF0000}}},
        // A picture file's kind is its content's, whatever its name says.
        {"named.jpg.ico", Icon4(), 4, 4, {{0, 0, 0xFFFFFF}, {1, 0, 0x0000FF}, {2, 3, 0xFF0000}}},
    };
    for (const Case& c : cases) {
        const AnsiString name = folder.Name(c.name);
        WriteFile(name, c.bytes);
        TPicture picture;
        int changes = 0;
        picture.OnChange = [&] { ++changes; };
        picture.LoadFromFile(name);
        // Counted before Bitmap is first read, so the single notice comes from loading alone.
        EXPECT_EQ(changes, 1) << c.name;
        // A wrong size ends the test here, since the probes below would then read outside the
        // picture.
        ASSERT_EQ(int(picture.Width), c.width) << c.name;
        ASSERT_EQ(int(picture.Height), c.height) << c.name;
        for (const Probe& p : c.probes)
            EXPECT_TRUE(Near(PixelAt(*picture.Bitmap, p.x, p.y), p.colour))
                << c.name << " " << p.x << "," << p.y << ": " << std::hex
                << PixelAt(*picture.Bitmap, p.x, p.y);
    }
}

TEST(GraphicsPicture, ADamagedOrUnknownFileRaisesAndKeepsThePicture)
{
    TempFolder folder;
    // A single row would take 0x7FFFFFFF * 4 = 8589934588 bytes, more than 32 bits can hold, while
    // the file has just four bytes of pixels.
    Bytes huge = BmpFile(InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 32, 0), {0, 0, 0, 0});
    Bytes cut = Bmp24();
    // The headers still promise 24 bytes of pixels, but only 19 are left.
    cut.resize(cut.size() - 5);
    // Claims 0xFFFFFFFF table colours, though 8 bits can index no more than 256 and the file holds
    // no table.
    Bytes wideTable = BmpFile(InfoHeader(2, 2, 8, 0xFFFFFFFF), {0, 0, 0, 0, 0, 0, 0, 0});
    Bytes farIcon = Icon4();
    // The offset field occupies bytes 18 to 21, low byte first, so the offset of 22 becomes
    // 0x7F0000FF.
    farIcon[18] = 0xFF; // the image's offset beyond the end
    farIcon[21] = 0x7F;
    Bytes tallIcon = Icon4();
    // The height sits 8 bytes into the image header; these two bytes turn 8 into 0x00100000, or
    // 1048576 rows.
    tallIcon[22 + 8] = 0x00; // the image's height far beyond its bytes
    tallIcon[22 + 10] = 0x10;
    const std::vector<uint8_t> jpegCut(jpegFile.begin(), jpegFile.begin() + 40); // before the frame
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"huge.bmp", huge},     {"cut.bmp", cut},     {"table.bmp", wideTable}, {"far.ico", farIcon},
        {"tall.ico", tallIcon}, {"cut.jpg", jpegCut}, {"text.bmp", text},       {"empty.bmp", {}},
    };
    TPicture picture;
    TBitmap before;
    Fill(before, 5, 3, clRed);
    // Assigned before the handler is set, so the counter sees only what the failing loads do.
    picture.Graphic = &before;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    for (const Case& c : cases) {
        const AnsiString name = folder.Name(c.name);
        WriteFile(name, c.bytes);
        EXPECT_THROW(picture.LoadFromFile(name), EInvalidGraphic) << c.name;
    }
    // A file that does not exist raises the same exception as a damaged one, so callers need to
    // catch just one type.
    EXPECT_THROW(picture.LoadFromFile(folder.Name("missing.bmp")), EInvalidGraphic);
    // After nine failed loads no notice was sent and the 5 by 3 picture is intact: a load must
    // succeed completely before it replaces what the picture holds.
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(int(picture.Width), 5);
    EXPECT_EQ(PixelAt(*picture.Bitmap, 4, 2), 0x0000FFu);
}
