#include "classlib/win/Graphics.h"

#include "support/GdiObjects_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(GraphicsColor, ColorToRGB)
{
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
    EXPECT_EQ(int(font.Height), -16);
    font.Height = -13;
    EXPECT_EQ(int(font.Size), 10); // 9.75 points, rounded
    font.Size = 9;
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
    ASSERT_EQ(GetObjectA(first, sizeof log, &log), int(sizeof log));
    EXPECT_STREQ(log.lfFaceName, "Arial");
    EXPECT_EQ(log.lfWeight, FW_BOLD);
    EXPECT_EQ(log.lfItalic, 1);
    EXPECT_EQ(log.lfPitchAndFamily & 3, FIXED_PITCH);
    EXPECT_EQ(font.Handle, first); // made once

    font.Size = 20;
    EXPECT_EQ(GetObjectType(first), 0u); // deleted
    ASSERT_EQ(GetObjectA(font.Handle, sizeof log, &log), int(sizeof log));
    EXPECT_EQ(log.lfHeight, font.Height);
    font.Name = "Arial"; // no change, no notice
    EXPECT_EQ(changes, 4);

    TFont copy;
    copy.Assign(&font);
    EXPECT_EQ(AnsiString(copy.Name).str(), "Arial");
    EXPECT_EQ(int(copy.Size), 20);
    EXPECT_TRUE(TFontStyles(copy.Style) == TFontStyles(font.Style));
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
    canvas->Font->Size = 30;
    canvas->Brush->Color = clLime;
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_NE(GetCurrentObject(canvas->Handle, OBJ_FONT), font);
    canvas->Pen->Color = clLime;
    canvas->Rectangle(0, 0, 20, 10);
    EXPECT_EQ(GetPixel(canvas->Handle, 5, 5), 0x00FF00u);
}

TEST(GraphicsBitmap, ResizingKeepsThePictureAndNotifiesEachStep)
{
    TBitmap bitmap;
    std::vector<std::pair<int, int>> sizes;
    bitmap.OnChange = [&] { sizes.push_back({bitmap.Width, bitmap.Height}); };
    bitmap.Width = 4;
    EXPECT_TRUE(bitmap.Empty); // no height yet
    bitmap.Height = 3;
    ASSERT_FALSE(bitmap.Empty);
    bitmap.Canvas->Brush->Color = clBlack;
    bitmap.Canvas->FillRect(Rect(0, 0, 4, 3));
    TGraphic* graphic = &bitmap;
    graphic->Height = 6; // through the graphic's virtual setters
    graphic->Width = 5;
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{4, 0}, {4, 3}, {4, 6}, {5, 6}}));
    HDC dc = bitmap.Canvas->Handle;
    EXPECT_EQ(GetPixel(dc, 3, 2), 0u);        // kept
    EXPECT_EQ(GetPixel(dc, 4, 0), 0xFFFFFFu); // new column
    EXPECT_EQ(GetPixel(dc, 0, 5), 0xFFFFFFu); // new row
    BITMAP info;
    ASSERT_EQ(GetObjectA(bitmap.Handle, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 6);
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
    ASSERT_NE(static_cast<TGraphic*>(picture.Graphic), &source);
    EXPECT_EQ(int(picture.Width), 3);
    EXPECT_EQ(int(picture.Height), 2);
    EXPECT_EQ(GetPixel(picture.Bitmap->Canvas->Handle, 1, 1), 0x0000FFu);
    picture.Bitmap->Width = 7; // changes inside the graphic reach the picture
    EXPECT_EQ(int(picture.Width), 7);
    EXPECT_EQ(changes, 2);

    TPicture other;
    other.Assign(&picture);
    EXPECT_EQ(int(other.Width), 7);
    picture.Graphic = nullptr;
    EXPECT_EQ(int(picture.Width), 0);
    EXPECT_FALSE(other.Bitmap->Empty);

    TPicture empty;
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
    EXPECT_EQ(GetPixel(dc, 2, 2), 0x0000FFu);
    EXPECT_EQ(GetPixel(dc, 3, 3), 0xFFFFFFu);
    target.Canvas->StretchDraw(Rect(4, 4, 10, 10), &picture);
    dc = target.Canvas->Handle;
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
        TBitmap warm;
        warm.SetSize(2, 2);
        warm.Canvas->TextOut(0, 0, "x");
    }
    const int start = LiveGdiObjects();
    for (int i = 0; i < 200; ++i) {
        TPicture picture;
        TBitmap* bitmap = picture.Bitmap;
        bitmap->SetSize(8 + i % 3, 8);
        bitmap->Canvas->Font->Size = 8 + i % 4;
        bitmap->Canvas->TextOut(0, 0, "Ab");
        bitmap->Canvas->Pen->Width = 2;
        bitmap->Canvas->Rectangle(0, 0, 5, 5);
        bitmap->Height = 12;
        TPicture copy;
        copy.Assign(&picture);
        copy.Bitmap->Canvas->Brush->Style = bsCross;
        copy.Bitmap->Canvas->FillRect(Rect(0, 0, 3, 3));
        bitmap->Handle = nullptr;
    }
    EXPECT_EQ(LiveGdiObjects(), start);
}
