// The dialog manager's question for a key (WM_GETDLGCODE) reaches a control as CM_WANTSPECIALKEY for
// Tab, the arrows, Backspace and Delete; a control that answers 1 gets all keys. Also the mouse
// capture of a control and the component palette.
#include "classlib/win/Controls.h"
#include "classlib/win/Forms.h"

#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

// Answers CM_WANTSPECIALKEY with Answer for the keys it is asked about, and notes them.
class KeyTaker : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Public, so a test can change the reply between two questions to the same control.
    LRESULT Answer = 1;
    std::vector<WPARAM> Asked;

protected:
    void ComponentMessage(TMessage& message) override
    {
        // Other component messages still need the base class. This one is not passed on, so Answer
        // alone decides the result.
        if (message.Msg != CM_WANTSPECIALKEY) {
            TCustomControl::ComponentMessage(message);
            return;
        }
        Asked.push_back(message.WParam);
        message.Result = Answer;
    }
};

// Puts one KeyTaker on a shown form for each test. It starts with the answer 1, so a test that
// wants the key refused has to change Answer first.
class SpecialKeysTest : public testing::Test {
protected:
    ShownForm form;
    KeyTaker* taker = nullptr;

    SpecialKeysTest()
    {
        taker = new KeyTaker(&form);
        taker->SetBounds(10, 10, 50, 50);
        taker->Parent = &form;
    }

    // The dialog code the dialog manager gets for a key message of the kind.
    LRESULT DialogCode(UINT kind, WPARAM key)
    {
        // WM_GETDLGCODE carries a pointer to the key message in lParam. A local structure is
        // enough because SendMessageW returns only after the control has answered.
        MSG asked{taker->Handle, kind, key, 1, 0, {}};
        return SendMessageW(taker->Handle, WM_GETDLGCODE, key, reinterpret_cast<LPARAM>(&asked));
    }
};

TEST_F(SpecialKeysTest, OnlyTheSpecialKeysAreAskedAbout)
{
    struct Case {
        WPARAM key;
        bool asked;
    };
    const Case cases[] = {{VK_TAB, true},     {VK_LEFT, true},  {VK_UP, true},     {VK_RIGHT, true},
                          {VK_DOWN, true},    {VK_BACK, true},  {VK_DELETE, true}, {VK_RETURN, false},
                          {VK_ESCAPE, false}, {VK_HOME, false}, {VK_NEXT, false},  {'A', false},
                          {VK_INSERT, false}, {VK_SPACE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The same control serves all cases, so the notes of the previous key have to go first.
        taker->Asked.clear();
        const LRESULT code = DialogCode(WM_KEYDOWN, c.key);
        // Compares the whole list, so a special key has to be asked about exactly once.
        EXPECT_EQ(taker->Asked, c.asked ? std::vector<WPARAM>{c.key} : std::vector<WPARAM>{});
        // The control would answer 1 to anything, so a missing flag for Enter or Home means it was
        // not asked.
        EXPECT_EQ((code & DLGC_WANTALLKEYS) != 0, c.asked);
    }
}

TEST_F(SpecialKeysTest, OnlyAnAnswerOfOneTakesTheKey)
{
    // 2 and -1 are not zero, so a plain test for a non-zero result would wrongly take the key.
    for (LRESULT answer : {0, 2, -1}) {
        SCOPED_TRACE(answer);
        taker->Answer = answer;
        EXPECT_EQ(DialogCode(WM_KEYDOWN, VK_TAB) & DLGC_WANTALLKEYS, 0);
    }
}

TEST_F(SpecialKeysTest, AQuestionWithoutAKeyPressAsksNothing)
{
    // A null lParam means that there is no key message to look at, even though wParam names Tab.
    EXPECT_EQ(SendMessageW(taker->Handle, WM_GETDLGCODE, VK_TAB, 0) & DLGC_WANTALLKEYS, 0);
    EXPECT_EQ(DialogCode(WM_KEYUP, VK_TAB) & DLGC_WANTALLKEYS, 0);
    EXPECT_EQ(DialogCode(WM_CHAR, VK_TAB) & DLGC_WANTALLKEYS, 0);
    // The flags alone would not show whether the control had been asked.
    EXPECT_TRUE(taker->Asked.empty());
}

TEST_F(SpecialKeysTest, TheDialogManagerLeavesATakenTabWithTheControl)
{
    auto* other = new KeyTaker(&form);
    other->SetBounds(80, 10, 50, 50);
    other->Parent = &form;
    // IsDialogMessageW moves the focus only to windows with WS_TABSTOP, so without this style a
    // Tab that is not taken would have nowhere to go.
    SetWindowLongPtrW(other->Handle, GWL_STYLE, GetWindowLongPtrW(other->Handle, GWL_STYLE) | WS_TABSTOP);
    auto pressTab = [&] {
        ::SetFocus(taker->Handle);
        // Posted rather than sent, because the message has to pass through the loop below, where
        // IsDialogMessageW sees it before the control does.
        PostMessageW(taker->Handle, WM_KEYDOWN, VK_TAB, 1);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageW(form.Handle, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        return GetFocus();
    };
    // The answer is still 1, so the focus stays; with 0 the same key moves it to the other
    // control.
    EXPECT_EQ(pressTab(), taker->Handle);
    taker->Answer = 0;
    EXPECT_EQ(pressTab(), other->Handle);
}

TEST_F(SpecialKeysTest, MouseCaptureFollowsTheControlsWindow)
{
    EXPECT_FALSE(taker->GetMouseCapture());
    taker->MouseCapture = true;
    EXPECT_EQ(GetCapture(), taker->Handle);
    EXPECT_TRUE(taker->GetMouseCapture());
    taker->MouseCapture = false;
    EXPECT_EQ(GetCapture(), nullptr);

    // Releasing leaves another window's capture alone.
    SetCapture(form.Handle);
    // The form holds the capture now, so an unconditional ReleaseCapture in the setter would take
    // it away.
    taker->MouseCapture = false;
    EXPECT_EQ(GetCapture(), form.Handle);
    EXPECT_FALSE(taker->GetMouseCapture());
    ReleaseCapture();
}

TEST(ComponentPalette, KeepsEachPagesNamesOnceInTheirOrder)
{
    RegisterComponents("Palette test A", {"TOne", "TTwo", "TOne"});
    RegisterComponents("Palette test B", {"TThree"});
    // TTwo is already on the page and keeps its place, so only TFour is added, at the end.
    RegisterComponents("Palette test A", {"TFour", "TTwo"});
    EXPECT_EQ(RegisteredComponents("Palette test A"),
              (std::vector<AnsiString>{AnsiString("TOne"), AnsiString("TTwo"), AnsiString("TFour")}));
    EXPECT_EQ(RegisteredComponents("Palette test B"), std::vector<AnsiString>{AnsiString("TThree")});
    EXPECT_TRUE(RegisteredComponents("palette test a").empty()); // pages are named exactly
    EXPECT_TRUE(RegisteredComponents("Palette test C").empty());
}

} // namespace
