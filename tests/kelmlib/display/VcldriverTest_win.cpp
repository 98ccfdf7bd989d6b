/*
 * Runs the display driver on a real device context over a memory surface and compares its effect
 * with what GDI itself reports. The driver keeps numbered fonts, pens and brushes, of which number
 * 0 is a scratch entry for values that are read from the context or changed on the way.
 * ActiveFont, ActivePen and ActiveBrush hold the number in use, or -1 when no preset counts as
 * active. The canvas set must be assigned to Common before SetCanvas, which stores the context
 * there, and drawing adds XOffset and YOffset to the coordinates. Handles are checked as well, by
 * asking for their type and by counting live GDI objects.
 */
#include "kelmlib/display/Vcldriver_win.h"

#include "kelmlib/display/DibSurface_win.h"
#include "support/GdiObjects_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A driver drawing on a surface through its canvas set; the surface outlives the driver.
struct DriverOnSurface {
    CANVASCOMMONSET set;
    DibSurface surface{64, 32};
    VCLDisplayDriver driver;

    DriverOnSurface()
    {
        // Must come before SetCanvas, which has nowhere to keep the context without a set.
        driver.Common = &set;
        driver.SetCanvas(surface.Dc());
    }
};

// Asks GDI which font is really selected, so a driver whose own records have drifted from the
// context is found out.
LOGFONTA SelectedFont(HDC dc)
{
    LOGFONTA log{};
    EXPECT_EQ(GetObjectA(GetCurrentObject(dc, OBJ_FONT), sizeof log, &log), int(sizeof log));
    return log;
}

// Puts red in the high byte, as the surface reports pixels. The Windows macro RGB puts red in the
// low byte, so mixing the two swaps red and blue: Rgb(255, 0, 0) is 0xFF0000 but RGB(255, 0, 0) is
// 0x0000FF.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r << 16 | g << 8 | b;
}

} // namespace

// Each font change from a regular (preset 1) or a bold (preset 5) font with an extra character
// spacing of 3: what the DC's font becomes, whether a font was selected at all, ActiveFont and the
// spacing afterwards.
TEST(VclDriverFonts, StyleChangesGiveExactRecordsAndKeepTheNoOpCases)
{
    // start is the preset applied before the change. selects tells whether a different font must
    // end up in the context, and extra is the character spacing expected afterwards.
    struct Case {
        const char* what;
        int32_t start;
        std::function<void(VCLDisplayDriver&)> change;
        bool selects;
        LONG weight;
        BYTE italic, underline;
        int extra;
    };
    // A change to the state the font already has selects nothing and keeps the preset active.
    // Italic differs from the rest in one way: it resets the character spacing to 0 even when the
    // font stays the same, while bold and underline keep the 3.
    const Case cases[] = {
        {"bold on regular", 1, [](auto& d) { d.ChangeFontBold(true); }, true, 700, 0, 0, 3},
        {"bold on bold", 5, [](auto& d) { d.ChangeFontBold(true); }, false, 700, 0, 0, 3},
        {"regular on bold", 5, [](auto& d) { d.ChangeFontBold(false); }, true, 400, 0, 0, 3},
        {"regular on regular", 1, [](auto& d) { d.ChangeFontBold(false); }, false, 400, 0, 0, 3},
        {"italic on regular", 1, [](auto& d) { d.ChangeFontItalic(true); }, true, 400, 1, 0, 0},
        {"italic off a non-italic font", 1, [](auto& d) { d.ChangeFontItalic(false); }, false, 400, 0, 0, 0},
        {"underline on bold", 5, [](auto& d) { d.ChangeFontUnderline(true); }, true, 700, 0, 1, 3},
        {"underline off", 1, [](auto& d) { d.ChangeFontUnderline(false); }, false, 400, 0, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriverOnSurface s;
        HDC dc = s.surface.Dc();
        s.driver.ApplyFont(c.start);
        // Set right before the change, after the preset is in place, so that only the change under
        // test can alter it.
        SetTextCharacterExtra(dc, 3);
        HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);

        c.change(s.driver);

        HGDIOBJ after = GetCurrentObject(dc, OBJ_FONT);
        if (c.selects) {
            EXPECT_NE(after, before);
            // The changed font is built in the scratch preset, which leaves the numbered one as it
            // was. ActiveFont becomes -1 and not 0, although the scratch font is the one selected.
            EXPECT_EQ(after, s.driver.FontAt(0)->Handle);
            EXPECT_EQ(s.driver.ActiveFont, -1);
        } else {
            EXPECT_EQ(after, before);
            EXPECT_EQ(s.driver.ActiveFont, c.start);
        }
        const LOGFONTA log = SelectedFont(dc);
        EXPECT_STREQ(log.lfFaceName, "Tahoma");
        EXPECT_EQ(log.lfHeight, -11);
        EXPECT_EQ(log.lfWeight, c.weight);
        EXPECT_EQ(log.lfItalic, c.italic);
        EXPECT_EQ(log.lfUnderline, c.underline);
        EXPECT_EQ(log.lfStrikeOut, 0);
        EXPECT_EQ(GetTextCharacterExtra(dc), c.extra);
    }
}

TEST(VclDriverFonts, SizeUsesTheScratchFontsResolutionAndTruncates)
{
    // The height is points * pixelsPerInch / 72 with the fraction cut off, then negated. 10 points
    // at 99 give 13.75 and so -13; 12 points give 16.5 and so -16.
    struct Case {
        int32_t points, pixelsPerInch;
        LONG height;
    } const cases[] = {{8, 99, -11}, {10, 99, -13}, {12, 99, -16}, {9, 96, -12}, {1, 99, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        DriverOnSurface s;
        s.driver.ApplyFont(6); // bold, white
        // The conversion reads the resolution from the scratch preset and not from the context, so
        // it has to be set there before the size is changed.
        s.driver.FontAt(0)->PixelsPerInch = c.pixelsPerInch;
        s.driver.ChangeFontSize(c.points);
        const LOGFONTA log = SelectedFont(s.surface.Dc());
        EXPECT_EQ(log.lfHeight, c.height);
        EXPECT_EQ(log.lfWeight, 700); // the rest of the font stays
        EXPECT_STREQ(log.lfFaceName, "Tahoma");
        EXPECT_EQ(s.driver.FontHeight, -c.height);
        EXPECT_EQ(s.driver.FontAt(0)->Size, c.points);
        // GetFontSize returns the negative height in pixels, not the points that were passed: 10
        // points at 99 come back as -13. The points are found in the Size of the scratch preset.
        EXPECT_EQ(s.driver.GetFontSize(), c.height);
        EXPECT_EQ(s.driver.ActiveFont, -1);
    }
}

TEST(VclDriverFonts, FaceChangeKeepsTheRestAndActivatesTheScratchFont)
{
    DriverOnSurface s;
    s.driver.ApplyFont(5);
    // Brings the font into the scratch preset as bold and italic, so the face change has two
    // properties to preserve.
    s.driver.ChangeFontItalic(true);
    s.driver.ChangeFont(kl("Courier New"));
    const LOGFONTA log = SelectedFont(s.surface.Dc());
    EXPECT_STREQ(log.lfFaceName, "Courier New");
    EXPECT_EQ(log.lfWeight, 700);
    EXPECT_EQ(log.lfItalic, 1);
    EXPECT_EQ(log.lfHeight, -11);
    // A face change leaves ActiveFont at 0, whereas changes of style and size leave it at -1.
    EXPECT_EQ(s.driver.ActiveFont, 0);
    EXPECT_EQ(std::string(s.driver.GetFontName().ToAnsiString().c_str()), "Courier New");
}

TEST(VclDriverFonts, ApplyThenActivateSelectsOnce)
{
    DriverOnSurface s;
    HDC dc = s.surface.Dc();
    s.driver.ApplyFont(3);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), s.driver.FontAt(3)->Handle);
    EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 255));
    EXPECT_EQ(s.driver.FontHeight, 11);
    EXPECT_EQ(s.driver.ActiveFont, 3);
    // Another font behind the driver's back: activating the active preset does not select again.
    HGDIOBJ other = GetStockObject(ANSI_FIXED_FONT);
    SelectObject(dc, other);
    s.driver.ActivateFont(3);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), other);
    // ApplyFont selects even when the preset is already the active one, so it is the call that
    // brings the context back after other code has changed the font.
    s.driver.ApplyFont(3);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), s.driver.FontAt(3)->Handle);
}

TEST(VclDriverFonts, CharacterWidthsAreTheSystemsForEveryCodeAndFollowTheFont)
{
    DriverOnSurface s;
    HDC dc = s.surface.Dc();
    // The lambda returns nothing because ASSERT leaves it with a plain return. Such a failure ends
    // the lambda only, and the test goes on after it.
    auto expectSystemWidths = [&](std::vector<INT>& seen) {
        seen.assign(256, 0);
        ASSERT_TRUE(GetCharWidth32A(dc, 0, 255, seen.data()));
        // Where char is signed, codes from 128 up arrive as negative numbers, 200 as -56 for
        // instance. The driver still has to treat them as 0 to 255.
        for (int code = 0; code < 256; ++code)
            ASSERT_EQ(s.driver.GetCharWidthA(char(code)), seen[code]) << "code " << code;
    };
    std::vector<INT> regular, bold, stock;
    s.driver.ApplyFont(1);
    expectSystemWidths(regular);
    s.driver.ChangeFontSize(20);
    s.driver.ChangeFontBold(true);
    expectSystemWidths(bold);
    EXPECT_NE(regular, bold); // the two fonts do measure differently
    // A font selected behind the driver's back is measured too.
    SelectObject(dc, GetStockObject(ANSI_FIXED_FONT));
    // Nothing told the driver about this font, so widths remembered from the last font would be
    // wrong here. It has to go by the font found in the context.
    expectSystemWidths(stock);
    EXPECT_NE(stock, bold);
    s.driver.ApplyFont(1);
    std::vector<INT> again;
    expectSystemWidths(again);
    EXPECT_EQ(again, regular);
}

TEST(VclDriverText, ExtentsOfEmptyWholeAndClampedTexts)
{
    DriverOnSurface s;
    HDC dc = s.surface.Dc();
    s.driver.ApplyFont(1);
    auto system = [&](const char* text, int n) {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32A(dc, text, n, &size));
        return size;
    };
    struct Case {
        const char* what;
        kl text;
        int32_t count;
        const char* measured;
    };
    // A count of -1 means the whole text, and 40 is cut down to the 4 characters there are. Texts
    // without characters must match what GDI reports for a length of 0.
    const Case cases[] = {
        {"no buffer", kl(), -1, ""},
        {"empty", kl(""), -1, ""},
        {"whole", kl("Wide"), -1, "Wide"},
        {"first two", kl("Wide"), 2, "Wi"},
        {"past the end", kl("Wide"), 40, "Wide"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from -7 shows that both values are written in each case, even for a text
        // without a buffer.
        int32_t width = -7, height = -7;
        s.driver.TextExtent(c.text, width, height, c.count);
        const SIZE expected = system(c.measured, int(std::strlen(c.measured)));
        EXPECT_EQ(width, expected.cx);
        EXPECT_EQ(height, expected.cy);
    }
    int32_t width = -7, height = -7;
    // The same measurement with a plain C string in place of a kl.
    s.driver.TextExtent("Wide", width, height, -1);
    EXPECT_EQ(width, system("Wide", 4).cx);
    EXPECT_GT(width, 0);
}

TEST(VclDriverText, NegativeCountWritesTheWholeTextAtTheOffset)
{
    auto draw = [](int32_t count) {
        // Each call draws on a new surface, so the pixels of two calls can be compared as a whole.
        DriverOnSurface s;
        s.driver.XOffset = 5;
        s.driver.YOffset = 3;
        s.driver.ApplyFont(1);
        s.driver.TextOutA(2, 1, "WWW", count);
        return s.surface.Pixels();
    };
    // Any negative count stands for the whole text, not just -1. The result for a count of 1
    // differs, which proves that the count is used at all.
    const auto whole = draw(-5);
    EXPECT_EQ(whole, draw(3));
    EXPECT_NE(whole, draw(1));
    // Nothing left of the offset x = 7 or above y = 4 (the default mode fills the text's cell).
    DriverOnSurface s;
    s.driver.XOffset = 5;
    s.driver.YOffset = 3;
    s.driver.ApplyFont(1);
    s.driver.TextOutA(2, 1, "WWW", -1);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (x >= 7 && y >= 4)
                continue;
            ASSERT_EQ(s.surface.Pixel(x, y), 0xFFFFFFu) << x << "," << y;
        }
    }
}

TEST(VclDriverText, TransparentTextRectLeavesTheModeButNotTheFlags)
{
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        DriverOnSurface s;
        HDC dc = s.surface.Dc();
        s.driver.ApplyFont(1);
        // The background colour shows whether the rectangle was filled. The text is a single
        // blank, so no glyph can colour the pixel that is checked.
        SetBkColor(dc, RGB(255, 0, 0));
        vRect<int32_t> rect{0, 0, 40, 20};
        s.driver.TextRect(rect, 2, 2, kl(" "), transparent);
        EXPECT_EQ(GetBkMode(dc), transparent ? TRANSPARENT : OPAQUE);
        // After a transparent call the context's mode is TRANSPARENT while the set still holds 2,
        // the value that SetTextFlags pairs with OPAQUE. Code that needs the current mode must
        // therefore ask the context and not the set.
        EXPECT_EQ(s.set.TextFlags, 2);
        // Opaque fills the whole rectangle; nothing is drawn outside it either way.
        EXPECT_EQ(s.surface.Pixel(30, 15), transparent ? 0xFFFFFFu : Rgb(255, 0, 0));
        EXPECT_EQ(s.surface.Pixel(45, 25), 0xFFFFFFu);
    }
}

TEST(VclDriverText, SetTextFlagsSetsTheModeAndTheSet)
{
    DriverOnSurface s;
    // The flag 1 selects transparent text and 2 opaque text, and the call updates the context and
    // the shared set together.
    s.driver.SetTextFlags(1);
    EXPECT_EQ(GetBkMode(s.surface.Dc()), TRANSPARENT);
    EXPECT_EQ(s.set.TextFlags, 1);
    s.driver.SetTextFlags(2);
    EXPECT_EQ(GetBkMode(s.surface.Dc()), OPAQUE);
    EXPECT_EQ(s.set.TextFlags, 2);
}

TEST(VclDriverClip, SecondClipDeletesTheFirstRegionAndClipsAtTheOffsets)
{
    DriverOnSurface s;
    HDC dc = s.surface.Dc();
    s.driver.XOffset = 10;
    s.driver.YOffset = 4;
    // Counts are compared with this reading, since the surface and the driver's presets already
    // hold GDI objects.
    const int before = LiveGdiObjects();
    s.driver.SetClipRect({0, 0, 5, 5});
    // Kept so that the handle can be checked after the driver has replaced it.
    const HGDIOBJ first = s.driver.ClipRegion;
    ASSERT_EQ(GetObjectType(first), DWORD(OBJ_REGION));
    const int withOne = LiveGdiObjects();
    EXPECT_GT(withOne, before);
    s.driver.SetClipRect({2, 3, 12, 13});
    EXPECT_EQ(LiveGdiObjects(), withOne);
    // GetObjectType gives 0 for a handle that no longer names an object, so the first region has
    // really been deleted.
    EXPECT_EQ(GetObjectType(first), 0u);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    // The offsets turn {2, 3, 12, 13} into 12, 7, 22, 17. The second clip replaces the first,
    // which ran from (10, 4) to (15, 9); an intersection of the two would end at x 15.
    EXPECT_EQ(box.left, 12);
    EXPECT_EQ(box.top, 7);
    EXPECT_EQ(box.right, 22);
    EXPECT_EQ(box.bottom, 17);
    EXPECT_TRUE(s.driver.ClipActive);
    s.driver.RemoveClippings(false);
    EXPECT_FALSE(s.driver.ClipActive);
    EXPECT_EQ(s.driver.ClipRegion, nullptr);
    EXPECT_EQ(LiveGdiObjects(), before);
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.right, 64); // the whole surface again
}

TEST(VclDriverClip, DestructorDeletesARegionStillHeld)
{
    CANVASCOMMONSET set;
    DibSurface surface(8, 8);
    const int before = LiveGdiObjects();
    HGDIOBJ held = nullptr;
    {
        VCLDisplayDriver driver;
        driver.Common = &set;
        driver.SetCanvas(surface.Dc());
        driver.SetClipRect({0, 0, 4, 4});
        // Copied out because the driver and its ClipRegion field are gone when the handle is
        // checked.
        held = driver.ClipRegion;
    }
    EXPECT_EQ(GetObjectType(held), 0u);
    // The context keeps its own copy of the clip until it is taken off.
    SelectClipRgn(surface.Dc(), nullptr);
    EXPECT_EQ(LiveGdiObjects(), before);
}

TEST(VclDriverDrawing, FillInvertAndLinesAtTheOffsets)
{
    DriverOnSurface s;
    s.driver.XOffset = 10;
    s.driver.YOffset = 2;
    s.driver.ApplyBrush(6); // 0, 0, 128
    // With the offsets this covers x 10 to 13 and y 2 to 4.
    s.driver.FillRect(0, 0, 4, 3);
    EXPECT_EQ(s.surface.Pixel(10, 2), Rgb(0, 0, 128));
    EXPECT_EQ(s.surface.Pixel(13, 4), Rgb(0, 0, 128));
    EXPECT_EQ(s.surface.Pixel(14, 4), 0xFFFFFFu); // right edge excluded
    EXPECT_EQ(s.surface.Pixel(13, 5), 0xFFFFFFu); // bottom edge excluded
    EXPECT_EQ(s.surface.Pixel(9, 2), 0xFFFFFFu);

    // With no active preset the DC's own brush fills.
    HBRUSH own = CreateSolidBrush(RGB(0, 200, 0));
    s.driver.ApplyBrush(6);
    HGDIOBJ old = SelectObject(s.surface.Dc(), own);
    // Tells the driver that no preset is active, so FillRect uses the brush found in the context.
    // Otherwise it would still take preset 6 to be in use.
    s.driver.ActiveBrush = -1;
    s.driver.FillRect(20, 0, 22, 2);
    EXPECT_EQ(s.surface.Pixel(30, 2), Rgb(0, 200, 0));
    // The brush has to leave the context before it is deleted, because GDI does not delete an
    // object that is still selected.
    SelectObject(s.surface.Dc(), old);
    DeleteObject(own);

    vRect<int32_t> r{0, 10, 2, 12};
    s.driver.InvertRect(r);
    EXPECT_EQ(s.surface.Pixel(10, 12), 0u);
    EXPECT_EQ(s.surface.Pixel(11, 13), 0u);
    EXPECT_EQ(s.surface.Pixel(12, 13), 0xFFFFFFu);
    // Inverts one pixel a second time through the overload that takes four numbers, which turns it
    // from black back to white.
    s.driver.InvertRect(0, 10, 1, 11);
    EXPECT_EQ(s.surface.Pixel(10, 12), 0xFFFFFFu);

    s.driver.ApplyPen(3); // black
    s.driver.MoveTo(0, 20);
    // With the offsets the line runs from (10, 22) towards (15, 22), so x 14 is the last pixel
    // drawn.
    s.driver.LineTo(5, 20);
    EXPECT_EQ(s.surface.Pixel(10, 22), 0u);
    EXPECT_EQ(s.surface.Pixel(14, 22), 0u);
    EXPECT_EQ(s.surface.Pixel(15, 22), 0xFFFFFFu); // the end point is not drawn
    // LastPoint receives the position the pen moved away from, not the new one.
    s.driver.MoveTo(1, 1);
    EXPECT_EQ(s.driver.LastPoint.x, 15); // where LineTo left the position, offsets included
    EXPECT_EQ(s.driver.LastPoint.y, 22);
    EXPECT_EQ(s.driver.ActivePen, 3);
}

TEST(VclDriverPresets, SetCanvasLoadsTheScratchPresetsFromTheContext)
{
    CANVASCOMMONSET set;
    DibSurface surface(8, 8);
    HDC dc = surface.Dc();
    HPEN pen = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
    HBRUSH brush = CreateSolidBrush(RGB(4, 5, 6));
    LOGFONTA wanted{};
    wanted.lfHeight = -17;
    wanted.lfWeight = 700;
    wanted.lfItalic = 1;
    std::strcpy(wanted.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(&wanted);
    // These objects must be in the context before SetCanvas, because that call is what reads them
    // into the scratch presets. The former ones are kept so that the context can be given back as
    // it was.
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush),
            oldFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(7, 8, 9));
    {
        VCLDisplayDriver driver;
        driver.Common = &set;
        driver.FontAt(0)->Paper = 0x123456; // a paper of its own: replaced by the DC's background
        SetBkColor(dc, RGB(10, 11, 12));
        driver.SetCanvas(dc);
        EXPECT_EQ(set.DC, dc);
        EXPECT_EQ(driver.PenAt(0)->Color, RGB(1, 2, 3));
        EXPECT_EQ(driver.PenAt(0)->Style, PS_DOT);
        EXPECT_EQ(driver.BrushAt(0)->Color, RGB(4, 5, 6));
        const vFont& scratch = *driver.FontAt(0);
        EXPECT_EQ(std::string(scratch.Name.ToAnsiString().c_str()), "Arial");
        EXPECT_EQ(scratch.Height, -17);
        EXPECT_TRUE(scratch.Style.Contains(fsBold));
        EXPECT_TRUE(scratch.Style.Contains(fsItalic));
        EXPECT_EQ(scratch.Ink, RGB(7, 8, 9));
        EXPECT_EQ(scratch.Paper, RGB(10, 11, 12));
        // The rebuilt objects draw what the presets say.
        LOGPEN log{};
        // Looks at the GDI object behind the preset, since the fields could be right while the
        // handle still stood for the former pen.
        ASSERT_EQ(GetObjectA(driver.PenAt(0)->Handle, sizeof log, &log), int(sizeof log));
        EXPECT_EQ(log.lopnColor, RGB(1, 2, 3));
        LOGFONTA logFont{};
        ASSERT_EQ(GetObjectA(scratch.Handle, sizeof logFont, &logFont), int(sizeof logFont));
        EXPECT_STREQ(logFont.lfFaceName, "Arial");
        // Passing null detaches the driver and clears the context in the shared set as well.
        driver.SetCanvas(nullptr);
        EXPECT_EQ(set.DC, nullptr);
    }
    // The former objects go back in first, so that the three made here are no longer selected when
    // they are deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldFont);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
}

TEST(VclDriverPresets, BrushColourAsFontPaper)
{
    DriverOnSurface s;
    HDC dc = s.surface.Dc();
    // The scratch brush takes its style from the active preset and its colour from the context's
    // background. After hollow preset 10 its style is therefore 1, and only after preset 2 does it
    // become solid and able to fill.
    s.driver.ApplyBrush(10); // hollow
    SetBkColor(dc, RGB(20, 30, 40));
    s.driver.SetBrushColorAsFontPaper();
    const vBrush& scratch = *s.driver.BrushAt(0);
    EXPECT_EQ(scratch.Color, RGB(20, 30, 40));
    EXPECT_EQ(scratch.Style, 1);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), scratch.Handle);
    EXPECT_EQ(s.driver.ActiveBrush, 0);
    s.driver.ApplyBrush(2);
    s.driver.SetBrushColorAsFontPaper();
    EXPECT_EQ(s.driver.BrushAt(0)->Style, 0);
    s.driver.FillRect(0, 0, 2, 2);
    EXPECT_EQ(s.surface.Pixel(1, 1), Rgb(20, 30, 40));

    // The same colour again makes no new brush; one selected behind the driver's back is replaced.
    void* made = s.driver.BrushAt(0)->Handle;
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    s.driver.SetBrushColorAsFontPaper();
    EXPECT_EQ(s.driver.BrushAt(0)->Handle, made);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), made);
    // A new background colour makes the kept brush out of date, so this time it has to be rebuilt
    // before it fills.
    SetBkColor(dc, RGB(50, 60, 70));
    s.driver.SetBrushColorAsFontPaper();
    s.driver.FillRect(0, 0, 2, 2);
    EXPECT_EQ(s.surface.Pixel(1, 1), Rgb(50, 60, 70));
}

TEST(VclDriverPresets, BeforePaintStoresAndRestoresTheSelectedObjects)
{
    DriverOnSurface s;
    HDC dc = s.surface.Dc();
    OLDCANVASSTATE state;
    // False stores the selected objects in state and true puts them back. The storing call must
    // come first and with the same state.
    s.driver.BeforePaint(state, false);
    EXPECT_EQ(state.Pen, GetCurrentObject(dc, OBJ_PEN));
    EXPECT_EQ(state.Bitmap, GetCurrentObject(dc, OBJ_BITMAP));
    s.driver.ApplyPen(6);
    s.driver.ApplyBrush(6);
    s.driver.ApplyFont(6);
    s.driver.BeforePaint(state, true);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), state.Pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), state.Brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), state.Font);
}

TEST(VclDriverPresets, CopyKeepsChangedPresetsOffsetsAndTheSet)
{
    DriverOnSurface s;
    vBrush& changed = *s.driver.BrushAt(9);
    // Three steps in this order: the colour, then the log record, then the handle made from that
    // record. Without the last two the brush would go on painting in its former colour.
    changed.Color = RGB(50, 60, 70);
    VBrushToVLOGBRUSH(&changed, &changed.Log);
    changed.CreateHandleFromLog();
    s.driver.FontAt(4)->Ink = RGB(1, 1, 1);
    s.driver.XOffset = 3;
    s.driver.YOffset = 4;
    vCustomNamedImageSource<TCanvas> images;
    s.driver.ImageSource = &images;

    // The caller owns the copy. It shares the canvas set with the original and so draws on the
    // same context without a SetCanvas of its own, but the set has to outlive it.
    std::unique_ptr<vDisplayDriver<TCanvas>> copy(s.driver.CreateCopy());
    ASSERT_TRUE(dynamic_cast<VCLDisplayDriver*>(copy.get()));
    EXPECT_EQ(copy->Common, &s.set);
    EXPECT_EQ(copy->XOffset, 3);
    EXPECT_EQ(copy->YOffset, 4);
    // The image source is not carried over, so a copy that needs one must be given it.
    EXPECT_EQ(copy->ImageSource, nullptr);
    EXPECT_EQ(copy->FontAt(4)->Ink, RGB(1, 1, 1));
    // Each driver needs a handle of its own: with a shared one, deleting either driver would
    // destroy the other's brush.
    ASSERT_NE(copy->BrushAt(9)->Handle, changed.Handle);
    // The copy's own brush draws the changed colour on the shared context.
    copy->ApplyBrush(9);
    copy->FillRect(0, 0, 2, 2);
    // The offsets 3 and 4 were copied too, so the 2 x 2 square covers (3, 4) to (4, 5), and this
    // is its last pixel.
    EXPECT_EQ(s.surface.Pixel(4, 5), Rgb(50, 60, 70));
}

TEST(VclDriverNoContext, EveryOperationDoesNothing)
{
    CANVASCOMMONSET set;
    // There are two ways to have no context: a set whose DC is null, and no set at all. Both must
    // be harmless.
    for (CANVASCOMMONSET* common : {&set, static_cast<CANVASCOMMONSET*>(nullptr)}) {
        VCLDisplayDriver driver;
        driver.Common = common;
        driver.SetCanvas(nullptr);
        vRect<int32_t> r{0, 0, 10, 10};
        driver.ApplyFont(3);
        driver.ApplyPen(3);
        driver.ApplyBrush(3);
        // A preset that was not selected must not be recorded as active, or a later activation of
        // it would be skipped.
        EXPECT_EQ(driver.ActiveFont, -1);
        EXPECT_EQ(driver.ActivePen, -1);
        EXPECT_EQ(driver.ActiveBrush, -1);
        driver.SetClipRect(r);
        EXPECT_FALSE(driver.ClipActive);
        EXPECT_EQ(driver.ClipRegion, nullptr);
        driver.MoveTo(5, 5);
        driver.LineTo(9, 9);
        EXPECT_EQ(driver.LastPoint.x, 0);
        driver.FillRect(0, 0, 5, 5);
        driver.InvertRect(r);
        driver.TextOutA(0, 0, "x", -1);
        driver.TextOutRect(0, 0, "x", &r, -1);
        driver.DrawTextA(r, "x");
        driver.TextRect(r, 0, 0, kl("x"), true);
        driver.ChangeFont(kl("Arial"));
        driver.ChangeFontBold(true);
        driver.ChangeFontItalic(true);
        driver.ChangeFontUnderline(true);
        driver.ChangeFontSize(30);
        driver.ChangeFontInk(5);
        driver.SetBrushColorAsFontPaper();
        driver.GetPenFromCanvas(0);
        driver.GetBrushFromCanvas(0);
        EXPECT_EQ(driver.FontHeight, 0);
        EXPECT_EQ(driver.ActiveFont, -1);
        EXPECT_EQ(driver.ActiveBrush, -1);
        // The scratch font keeps its first height although ChangeFontSize(30) was called, so calls
        // without a context leave the presets alone too.
        EXPECT_EQ(driver.FontAt(0)->Height, -11);
        // Measuring still writes its results: the 9s must be replaced by 0, so a caller does not
        // go on with stale sizes.
        int32_t width = 9, height = 9;
        driver.TextExtent(kl("abc"), width, height, -1);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        EXPECT_EQ(driver.GetCharWidthA('W'), 0);
        EXPECT_EQ(driver.GetFontSize(), 0);
        EXPECT_EQ(driver.GetTextCharacterExtra(), 0);
        EXPECT_FALSE(driver.IsHandleAssigned());
        EXPECT_EQ(driver.GetFontName().count, 0);
    }
}

TEST(VclDriverObjects, CountStableOverDriversAndOperations)
{
    DibSurface surface(64, 32);
    CANVASCOMMONSET set;
    // The steps repeat at different intervals, such as fonts every 8 rounds, italic every 3 and
    // sizes every 4, so the changes meet in many combinations. One handle lost per round would
    // already add 50 to the count.
    auto work = [&](VCLDisplayDriver& driver) {
        for (int i = 0; i < 50; ++i) {
            driver.ApplyFont(i % 8);
            driver.ChangeFontBold(i % 2 == 0);
            driver.ChangeFontItalic(i % 3 == 0);
            driver.ChangeFontUnderline(i % 5 == 0);
            driver.ChangeFontSize(8 + i % 4);
            driver.ChangeFont(kl(i % 2 ? "Arial" : "Tahoma"));
            driver.GetCharWidthA('a');
            driver.SetClipRect({0, 0, i, i});
            driver.ActivatePen(i % 10);
            driver.ActivateBrush(i % 15);
            driver.SetBrushColorAsFontPaper();
            driver.GetPenFromCanvas(0);
            driver.GetBrushFromCanvas(0);
            // Source and target meet in the scratch preset, which must not lose a handle when it
            // is overwritten.
            driver.CopyFontTo(*driver.FontAt(0));
            driver.FillRect(0, 0, 5, 5);
            driver.TextOutA(0, 0, "Text", -1);
            vRect<int32_t> r{0, 0, 30, 20};
            driver.TextRect(r, 1, 1, kl("Text"), i % 2 == 0);
            driver.DrawTextA(r, "a\nb");
            driver.RemoveClippings(i % 2 == 0);
        }
        // Leaves a clip in place on purpose, so that the driver's destructor has a region to
        // delete.
        driver.SetClipRect({0, 0, 3, 3});
    };
    {
        // Presets and the first use of the stock objects come into being once before counting.
        VCLDisplayDriver warm;
        warm.Common = &set;
        warm.SetCanvas(surface.Dc());
        work(warm);
    }
    // Read after the first driver is gone, so anything still alive later was left behind by the
    // rounds below.
    const int before = LiveGdiObjects();
    for (int round = 0; round < 3; ++round) {
        VCLDisplayDriver driver;
        driver.Common = &set;
        driver.SetCanvas(surface.Dc());
        work(driver);
        // The copy is destroyed before the driver at the end of each round. Its bold change makes
        // a scratch font of its own, which must be freed along with it.
        std::unique_ptr<vDisplayDriver<TCanvas>> copy(driver.CreateCopy());
        copy->ApplyFont(2);
        copy->ChangeFontBold(true);
    }
    EXPECT_EQ(LiveGdiObjects(), before);
}
