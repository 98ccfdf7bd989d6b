/*
 * Checks how a panel skin's key=value text becomes two image names and six colours. The tests hand
 * ReadPanelSkin literal text and compare the fields of the result, so no skin file is needed on
 * disk. They share no state and can run in any order. Red, 0xFF, is the value expected wherever a
 * colour is absent or empty, except that the border first takes the outline.
 */
#include "hooklib/Panelskin.h"

#include <gtest/gtest.h>

namespace {

TEST(PanelSkin, ReadsImagesAndTheSixColours)
{
    const vPanelSkin skin = ReadPanelSkin("imgH='h.bmp';imgV=v.jpg;\r\n"
                                          "panelBkColor=0x00FF00;panelOutlineColor=clGray;\r\n"
                                          "panelOutlineDarkColor=0x202020;fontColorOnDark=clWhite;\r\n"
                                          "fontColorOnLight=clBlack;panelOutlineBorderColor=clNavy;\r\n");
    // The quotes around h.bmp are dropped, and the unquoted v.jpg reads the same way.
    EXPECT_EQ(skin.imgH, AnsiString("h.bmp"));
    EXPECT_EQ(skin.imgV, AnsiString("v.jpg"));
    EXPECT_EQ(skin.bk, 65280);
    EXPECT_EQ(skin.outline, 0x808080);
    EXPECT_EQ(skin.dark, 0x202020);
    EXPECT_EQ(skin.onDark, 0xFFFFFF);
    EXPECT_EQ(skin.onLight, 0);
    // Blue sits in the high byte, so navy is 0x800000 and plain red is 0x0000FF.
    EXPECT_EQ(skin.border, 0x800000);
}

TEST(PanelSkin, MissingFileGivesRedEverywhereAndNoImages)
{
    // Empty text stands for the missing file.
    const vPanelSkin skin = ReadPanelSkin("");
    EXPECT_TRUE(skin.imgH.IsEmpty());
    EXPECT_TRUE(skin.imgV.IsEmpty());
    for (int32_t colour : {skin.bk, skin.outline, skin.dark, skin.onDark, skin.onLight, skin.border})
        EXPECT_EQ(colour, 0xFF);
}

TEST(PanelSkin, ColourValues)
{
    struct Case {
        const char* value; // of panelBkColor
        // Signed, so values with the top bit set compare as negative numbers: 0xFFFFFFFF is -1.
        int32_t colour;
    } cases[] = {
        {"0x00FF00", 65280},
        {"0xff", 255},
        {"0xFFFFFFFF", -1},  // the low 32 bits
        {"", 0xFF},          // empty: red
        {"''", 0xFF},        // quoted empty
        {"clRed", 0x0000FF}, // the class library's colour names with its values
        {"clBlack", 0},
        {"clSilver", 0xC0C0C0},
        {"clWhite", 0xFFFFFF},
        {"clBtnFace", int32_t(0x8000000F)}, // a system colour, resolved when drawn
        {"clInfoBk", int32_t(0x80000018)},
        {"clNone", 0x1FFFFFFF},
        {"clDefault", 0x20000000},
        {"4227327", 4227327}, // a plain decimal number
    };
    for (const Case& c : cases) {
        // The value goes in unquoted, so the empty case reads "panelBkColor=;" with the key
        // present.
        const vPanelSkin skin = ReadPanelSkin(AnsiString("panelBkColor=") + c.value + ";");
        EXPECT_EQ(skin.bk, c.colour) << c.value;
    }
}

// An empty border would be red under the general rule, but here it gives the outline's 0x404040,
// and so does 0x0.
TEST(PanelSkin, BorderTakesTheOutlineWhenAbsentEmptyOrZero)
{
    struct Case {
        const char* text;
        int32_t border;
    } cases[] = {
        {"panelOutlineColor=0x404040;", 0x404040},
        {"panelOutlineColor=0x404040;panelOutlineBorderColor=;", 0x404040},
        {"panelOutlineColor=0x404040;panelOutlineBorderColor=0x0;", 0x404040},
        {"panelOutlineColor=0x404040;panelOutlineBorderColor=0x123456;", 0x123456},
        {"panelOutlineBorderColor=clNone;", 0x1FFFFFFF},
        {"", 0xFF}, // no outline either: its red
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadPanelSkin(c.text).border, c.border) << c.text;
}

TEST(PanelSkin, OnlyTopLevelKeysCountAndDamagedTextStillReads)
{
    // A block's keys are not the skin's; comments are skipped; an unclosed block is a damaged text.
    const vPanelSkin skin = ReadPanelSkin("// comment\npanelBkColor=clLime;\n"
                                          "EXTRA{panelOutlineColor=clBlue;}x;\n"
                                          "fontColorOnDark=clYellow;BROKEN{imgH=a.bmp;");
    EXPECT_EQ(skin.bk, 0x00FF00);
    // Still the default red: the clBlue inside EXTRA must not reach the skin's own outline.
    EXPECT_EQ(skin.outline, 0xFF);
    // Reading resumes after EXTRA closes, and the unclosed BROKEN block does not discard keys read
    // before it.
    EXPECT_EQ(skin.onDark, 0x00FFFF);
    EXPECT_TRUE(skin.imgH.IsEmpty());
}

} // namespace
