/*
 * Checks on a real form that a screen cursor other than crDefault replaces the form's own, and
 * that crDefault gives it back. LoadCursor returns the same shared handle for a system cursor, so
 * handles are compared directly. The setting is shared by the whole process, so each test begins
 * with a guard that resets it.
 */
#include "classlib/win/ScreenCursors.h"

#include "classlib/win/Forms.h"

#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Asks the window for its cursor as the system does when the pointer moves over its client area.
HCURSOR CursorShownBy(HWND window)
{
    // SendMessageW returns after the window has handled the message, so GetCursor then reads its
    // choice.
    SendMessageW(window, WM_SETCURSOR, WPARAM(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return GetCursor();
}

// Resets in its destructor, so a test that a failed ASSERT leaves early still restores the cursor.
struct ScreenCursorReset {
    ~ScreenCursorReset() { SetScreenCursor(crDefault); }
};

TEST(ScreenCursor, OverridesTheCursorsOfOurWindowsUntilSetBackToDefault)
{
    ScreenCursorReset reset;
    ShownForm form;
    form.Cursor = crCross;
    EXPECT_EQ(GetScreenCursor(), crDefault);
    EXPECT_EQ(CursorShownBy(form.Handle), LoadCursor(nullptr, IDC_CROSS));

    SetScreenCursor(crSizeNS);
    EXPECT_EQ(GetScreenCursor(), crSizeNS);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZENS)); // at once, before any message
    EXPECT_EQ(CursorShownBy(form.Handle), LoadCursor(nullptr, IDC_SIZENS));
    // A window without a cursor of its own shows it too.
    form.Cursor = crDefault;
    EXPECT_EQ(CursorShownBy(form.Handle), LoadCursor(nullptr, IDC_SIZENS));

    // crNone hides the pointer.
    SetScreenCursor(crNone);
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_EQ(CursorShownBy(form.Handle), nullptr);

    form.Cursor = crCross;
    SetScreenCursor(crDefault);
    EXPECT_EQ(CursorShownBy(form.Handle), LoadCursor(nullptr, IDC_CROSS));
}

TEST(ScreenCursor, BackToDefaultTheWindowUnderThePointerShowsItsOwnAtOnce)
{
    ScreenCursorReset reset;
    ShownForm form;
    form.Cursor = crIBeam;
    // The pointer has to rest on the form, since no WM_SETCURSOR is sent here.
    const TPoint inside = form.ClientToScreen(TPoint(40, 40));
    ASSERT_TRUE(PlacePointer(inside.x, inside.y));
    SetScreenCursor(crSizeWE);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
    SetScreenCursor(crDefault);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));
}

TEST(ScreenCursor, OneForEveryThreadOfTheProcess)
{
    ScreenCursorReset reset;
    SetScreenCursor(crHourGlass);
    TCursor seen = crDefault;
    // Joined before seen is read, so the two threads never touch it together.
    std::thread([&] { seen = GetScreenCursor(); }).join();
    EXPECT_EQ(seen, crHourGlass);
}

} // namespace
