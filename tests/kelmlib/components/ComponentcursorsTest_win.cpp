// The components' own cursors are resources of every module that links the components.
#include "kelmlib/components/Vcldesktop_win.h"

#include <gtest/gtest.h>

namespace {

TEST(ComponentCursors, BothTuningCursorsAreFoundAsDrawn)
{
    const TCursor upDown = VLoadCursor("UPDOWNTUNE");
    const TCursor leftRight = VLoadCursor("LEFTRIGHTTUNE");
    for (TCursor number : {upDown, leftRight}) {
        // The number is checked before use: a cursor that was not loaded must not pass for one.
        EXPECT_GE(number, 1);
        EXPECT_LE(number, 254);
        const HCURSOR cursor = ScreenCursors().Get(number);
        EXPECT_NE(cursor, ScreenCursors().Get(crArrow));
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        // False marks a cursor rather than an icon.
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(info.xHotspot, 15u);
        EXPECT_EQ(info.yHotspot, 15u);
        // GetIconInfo creates both bitmaps for the caller, who must delete them; a monochrome
        // cursor has no colour bitmap.
        if (info.hbmMask)
            DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
    }
    // Two names must not share one number or handle.
    EXPECT_NE(upDown, leftRight);
    EXPECT_NE(ScreenCursors().Get(upDown), ScreenCursors().Get(leftRight));
}

} // namespace
