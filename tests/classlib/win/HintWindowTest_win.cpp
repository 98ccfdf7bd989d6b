/*
 * Exercises the life of a hint window: measure a text, show it at a rectangle, show it again,
 * release it. CalcHintRect gives a size at the origin, which the caller moves to a screen position
 * and hands to ActivateHint; that call makes the window if there is none and otherwise reuses it.
 * ReleaseHandle ends the window but not the object, so a later ActivateHint starts afresh.
 */
#include "classlib/win/HintWindow.h"

#include "support/GdiObjects_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// At a limit of 1000 pixels the two letters stay on one line, so this is the height of a one-line
// hint, border included.
int LineHeight(THintWindow& hint)
{
    return hint.CalcHintRect(1000, "Xy").Height();
}

TEST(HintWindow, ShowsTheTextTopMostWithoutParentAndWithoutActivation)
{
    ShownForm form;
    THintWindow hint(&form);
    hint.Color = clWhite;
    EXPECT_FALSE(hint.HandleAllocated());
    const TRect size = hint.CalcHintRect(100, "37");
    // Just below the form and 10 pixels in from its left edge, so the hint does not cover the
    // form.
    const TRect at(form.Left + 10, form.Top + form.Height, form.Left + 10 + size.Width(),
                   form.Top + form.Height + size.Height());
    hint.ActivateHint(at, "37");
    PumpPending();

    HWND window = hint.Handle;
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(hint.Visible);
    // For a top-level window GA_PARENT gives the desktop window.
    EXPECT_EQ(GetAncestor(window, GA_PARENT), GetDesktopWindow());
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetForegroundWindow(), HWND(form.Handle));
    RECT r{};
    GetWindowRect(window, &r);
    EXPECT_EQ(TRect(r), at);
    EXPECT_EQ(hint.Caption, "37");

    // White around the text, something darker where it stands.
    EXPECT_EQ(PixelOf(window, 0, 0), RGB(255, 255, 255));
    // Counts every pixel that is not pure white, smoothed edges included; the low threshold keeps
    // the check independent of the font.
    int ink = 0;
    RECT client{};
    GetClientRect(window, &client);
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            ink += PixelOf(window, x, y) != RGB(255, 255, 255);
    EXPECT_GT(ink, 5);

    // Shown again elsewhere with another text: the same window moves.
    const TRect there(at.left + 50, at.top, at.right + 80, at.bottom);
    hint.ActivateHint(there, "Max");
    PumpPending();
    EXPECT_EQ(HWND(hint.Handle), window);
    GetWindowRect(window, &r);
    EXPECT_EQ(TRect(r), there);
    EXPECT_EQ(hint.Caption, "Max");
}

TEST(HintWindow, SizeForTheTextBrokenAtTheWidthGiven)
{
    THintWindow hint(nullptr);
    const int line = LineHeight(hint);
    EXPECT_GT(line, 2);
    const TRect shortText = hint.CalcHintRect(100, "Mid");
    EXPECT_EQ(shortText.left, 0);
    EXPECT_EQ(shortText.top, 0);
    EXPECT_EQ(shortText.Height(), line);
    EXPECT_LT(shortText.Width(), 100);
    EXPECT_GT(shortText.Width(), 6);

    // Words that do not fit in 100 pixels go onto further lines, none wider than the limit.
    const TRect longText = hint.CalcHintRect(100, "one two three four five six seven eight nine ten");
    // The limit applies to the text alone; the 6 pixels are the border and margins, the width an
    // empty text has below.
    EXPECT_LE(longText.Width(), 100 + 6);
    // Two of the pixels in a one-line height do not repeat with further lines. If line were 15,
    // two lines would need 2 * 13 + 2 = 28.
    EXPECT_GE(longText.Height(), 2 * (line - 2) + 2);
    // A width too small for anything keeps each word whole.
    const TRect narrow = hint.CalcHintRect(0, "wide words");
    EXPECT_GT(narrow.Width(), 6);
    EXPECT_GE(narrow.Height(), 2 * (line - 2) + 2);
    // An empty text still has its border and margins.
    EXPECT_EQ(hint.CalcHintRect(100, "").Width(), 6);
}

TEST(HintWindow, ReleaseHandleHidesAndDestroysAndTheNextHintMakesANewWindow)
{
    THintWindow hint(nullptr);
    hint.ReleaseHandle(); // nothing to release yet
    hint.ActivateHint(TRect(10, 10, 60, 30), "a");
    // Kept as a plain handle so that IsWindow can still be asked about the old window after the
    // release.
    HWND first = hint.Handle;
    hint.ReleaseHandle();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_FALSE(hint.HandleAllocated());
    EXPECT_FALSE(hint.Visible);
    hint.ActivateHint(TRect(10, 10, 60, 30), "b");
    EXPECT_TRUE(IsWindowVisible(hint.Handle));
}

TEST(HintWindow, NoGdiObjectsLeftByShowingAndReleasing)
{
    THintWindow hint(nullptr);
    // One full round before counting, so objects made once and kept on first use are not taken for
    // a leak.
    hint.ActivateHint(TRect(10, 10, 80, 30), "warm up");
    hint.ReleaseHandle();
    const int before = LiveGdiObjects();
    for (int i = 0; i < 200; ++i) {
        const AnsiString text = std::to_string(i).c_str();
        hint.ActivateHint(hint.CalcHintRect(100, text), text);
        // Ten hints share each window, which makes 20 windows in 200 rounds. One object lost per
        // window would add 20 and one per hint 200, both far above the allowance of 2.
        if (i % 10 == 9)
            hint.ReleaseHandle();
    }
    hint.ReleaseHandle();
    EXPECT_LE(LiveGdiObjects(), before + 2);
}

} // namespace
