#include "classlib/win/Forms.h"
#include "classlib/win/StdCtrls.h"

#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A control with a window that stands for a form's body.
TCustomControl* BodyOn(TForm* form, int width, int height)
{
    auto* body = new TCustomControl(form);
    body->SetBounds(0, 0, width, height);
    body->Parent = form;
    return body;
}

} // namespace

TEST(Form, BorderStyleMakesTheFrame)
{
    const struct {
        TFormBorderStyle border;
        bool caption;
        bool sizing;
        bool tool;
    } cases[] = {
        {bsNone, false, false, false},  {bsSingle, true, false, false},    {bsSizeable, true, true, false},
        {bsDialog, true, false, false}, {bsToolWindow, true, false, true}, {bsSizeToolWin, true, true, true},
    };
    for (const auto& c : cases) {
        for (bool beforeWindow : {true, false}) {
            TForm form(nullptr);
            form.SetBounds(100, 100, 200, 150);
            if (beforeWindow)
                form.BorderStyle = c.border;
            HWND window = form.Handle;
            if (!beforeWindow)
                form.BorderStyle = c.border;
            const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
            const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
            const std::string which = "border style " + std::to_string(int(c.border)) +
                                      (beforeWindow ? " before" : " after") + " the window";
            EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.caption) << which;
            EXPECT_EQ((style & WS_THICKFRAME) != 0, c.sizing) << which;
            EXPECT_EQ((exStyle & WS_EX_TOOLWINDOW) != 0, c.tool) << which;
            EXPECT_EQ(TRect(form.BoundsRect), TRect(100, 100, 300, 250)) << which;
            if (c.border == bsNone) {
                // No frame at all: the client area is the window.
                EXPECT_EQ(form.ClientWidth, 200) << which;
                EXPECT_EQ(form.ClientHeight, 150) << which;
            }
        }
    }
}

TEST(Form, AutoSizeFollowsItsControls)
{
    for (TFormBorderStyle border : {bsNone, bsSizeable}) {
        TForm form(nullptr);
        form.BorderStyle = border;
        form.SetBounds(100, 100, 50, 50);
        TCustomControl* body = BodyOn(&form, 231, 427);
        auto* aligned = new TCustomControl(&form); // follows the form, does not size it
        aligned->Align = alClient;
        aligned->Parent = &form;
        form.AutoSize = true;
        form.Show();
        EXPECT_EQ(form.ClientWidth, 231);
        EXPECT_EQ(form.ClientHeight, 427);

        body->Height = 300;
        EXPECT_EQ(form.ClientHeight, 300);
        auto* beside = BodyOn(&form, 20, 20);
        beside->Left = 240;
        EXPECT_EQ(form.ClientWidth, 260);
        beside->Visible = false;
        EXPECT_EQ(form.ClientWidth, 231);
        delete beside;
        EXPECT_EQ(form.ClientWidth, 231);
        EXPECT_EQ(form.ClientHeight, 300);
    }
}

TEST(Form, ShownWithoutActivationTheActiveWindowKeepsTheFocus)
{
    ShownForm active;
    SetActiveWindow(active.Handle);
    ASSERT_EQ(GetActiveWindow(), HWND(active.Handle));
    TForm panel(nullptr);
    panel.BorderStyle = bsNone;
    panel.SetBounds(450, 100, 100, 100);
    int shows = 0;
    panel.OnShow = [&](TObject* sender) {
        EXPECT_EQ(sender, &panel);
        ++shows;
    };
    panel.ShowNoActivate();
    PumpPending();
    EXPECT_TRUE(panel.Visible);
    EXPECT_TRUE(IsWindowVisible(panel.Handle));
    EXPECT_EQ(GetActiveWindow(), HWND(active.Handle));
    EXPECT_EQ(GetForegroundWindow(), HWND(active.Handle));
    EXPECT_EQ(shows, 1);

    // Shown again after a hide, by the form or by the system's call.
    panel.Hide();
    panel.Show();
    panel.Hide();
    ShowWindow(panel.Handle, SW_SHOWNA);
    EXPECT_EQ(shows, 3);
}

TEST(Form, OnDestroyOnceWhenTheFormGoes)
{
    int destroyed = 0;
    auto* form = new TForm(nullptr);
    BodyOn(form, 10, 10);
    form->OnDestroy = [&](TObject* sender) {
        EXPECT_EQ(sender, form);
        EXPECT_EQ(form->ControlCount, 1); // its controls are still there
        ++destroyed;
    };
    form->Show();
    delete form;
    EXPECT_EQ(destroyed, 1);
}

TEST(Form, OnDeactivateWhenAnotherWindowTakesTheActivation)
{
    ShownForm first{100, 100, 200, 150};
    ShownForm second{350, 100, 200, 150};
    int deactivated = 0;
    first.OnDeactivate = [&](TObject* sender) {
        EXPECT_EQ(sender, &first);
        ++deactivated;
    };
    SetActiveWindow(first.Handle);
    PumpPending();
    ASSERT_EQ(GetActiveWindow(), HWND(first.Handle));
    EXPECT_EQ(deactivated, 0); // gaining the activation is no deactivation

    SetActiveWindow(second.Handle);
    PumpPending();
    ASSERT_EQ(GetActiveWindow(), HWND(second.Handle));
    EXPECT_EQ(deactivated, 1);

    // The window's own processing still runs: activated again, the form is the active window.
    SetActiveWindow(first.Handle);
    PumpPending();
    EXPECT_EQ(GetActiveWindow(), HWND(first.Handle));
    EXPECT_EQ(deactivated, 1);
}

// A form's window has its class's name, so that other code can find it; its components are found by
// their names.
TEST(Form, WindowClassIsTheFormClassAndComponentsAreFoundByName)
{
    class TfrmSample : public TForm {
    public:
        explicit TfrmSample(TComponent* owner) : TForm(owner)
        {
            body = BodyOn(this, 40, 30);
            body->Name = "pnlBody";
        }
        const char* ClassName() const override { return "TfrmSample"; }
        TCustomControl* body;
    };
    TfrmSample form(nullptr);
    TForm plain(nullptr);
    wchar_t name[64] = {};
    GetClassNameW(form.Handle, name, 64);
    EXPECT_STREQ(name, L"TfrmSample");
    GetClassNameW(plain.Handle, name, 64);
    EXPECT_STREQ(name, L"TForm");
    // A second form of the class shares the class.
    TfrmSample second(nullptr);
    GetClassNameW(second.Handle, name, 64);
    EXPECT_STREQ(name, L"TfrmSample");

    EXPECT_EQ(form.FindComponent("pnlBody"), form.body);
    EXPECT_EQ(form.FindComponent("PNLBODY"), form.body);
    EXPECT_EQ(form.FindComponent("pnlBod"), nullptr);
    EXPECT_EQ(form.FindComponent(""), nullptr);
}

// A hidden control gets its window when it is shown (or its handle is asked for), not with its form:
// a hidden page of controls costs nothing until it is turned to.
TEST(Form, HiddenControlsGetTheirWindowsWhenShown)
{
    TForm form(nullptr);
    form.SetBounds(100, 100, 200, 200);
    TCustomControl* shown = BodyOn(&form, 50, 50);
    TCustomControl* hidden = BodyOn(&form, 50, 50);
    hidden->Visible = false;
    auto* inside = new TCustomControl(&form);
    inside->SetBounds(0, 0, 10, 10);
    inside->Parent = hidden;
    form.Show();
    EXPECT_TRUE(shown->HandleAllocated());
    EXPECT_FALSE(hidden->HandleAllocated());
    EXPECT_FALSE(inside->HandleAllocated());

    hidden->Visible = true;
    ASSERT_TRUE(hidden->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(hidden->Handle));
    EXPECT_EQ(GetParent(hidden->Handle), HWND(form.Handle));
    EXPECT_TRUE(inside->HandleAllocated());

    // Asked for, a hidden control's window is made, hidden.
    inside->Visible = false;
    hidden->Visible = false;
    EXPECT_FALSE(IsWindowVisible(hidden->Handle));
}

// A form shown modally: the thread's other shown windows wait (disabled) while it shows, the idle work
// runs in its loop, and each way its loop ends gives back the windows it disabled, and only those,
// with the form hidden.
TEST(Form, ShowModalDisablesTheOtherWindowsUntilItsLoopEnds)
{
    ShownForm other(50, 50, 200, 150);
    ShownForm disabledBefore(300, 50, 200, 150);
    EnableWindow(disabledBefore.Handle, FALSE);
    struct Case {
        const char* how;
        std::function<void(TForm&, TButton*)> end; // what the idle work does to end the loop
        int result;
        bool windowStays;
        bool quitLeft;
    };
    const Case cases[] = {
        {"hidden", [](TForm& form, TButton*) { form.Hide(); }, mrCancel, true, false},
        {"its result set", [](TForm& form, TButton*) { form.ModalResult = mrRetry; }, mrRetry, true, false},
        {"a button with a result", [](TForm&, TButton* ok) { ok->Click(); }, mrOk, true, false},
        {"the system's close", [](TForm& form, TButton*) { PostMessageW(form.Handle, WM_CLOSE, 0, 0); },
         mrCancel, true, false},
        {"its window destroyed", [](TForm& form, TButton*) { DestroyWindow(form.Handle); }, mrCancel, false,
         false},
        {"the thread's quit", [](TForm&, TButton*) { PostQuitMessage(7); }, mrCancel, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        TForm form(nullptr);
        form.SetBounds(100, 250, 200, 150);
        auto* ok = new TButton(&form);
        ok->SetBounds(10, 10, 80, 25);
        ok->Parent = &form;
        ok->ModalResult = mrOk;
        int idles = 0;
        bool shown = false, othersWait = false, ownEnabled = false, inLoop = false;
        Application->OnIdle = [&] {
            if (++idles > 1)
                return;
            shown = IsWindowVisible(form.Handle);
            othersWait = !IsWindowEnabled(other.Handle);
            ownEnabled = IsWindowEnabled(form.Handle);
            inLoop = form.InModalLoop();
            EXPECT_EQ(form.ShowModal(), mrNone) << "a second loop started inside the first";
            c.end(form, ok);
        };
        const int result = form.ShowModal();
        Application->OnIdle = nullptr;
        EXPECT_EQ(result, c.result);
        EXPECT_GE(idles, 1) << "the idle work did not run in the loop";
        EXPECT_TRUE(shown);
        EXPECT_TRUE(othersWait) << "another window of the thread took input while the form showed";
        EXPECT_TRUE(ownEnabled);
        EXPECT_TRUE(inLoop);
        EXPECT_FALSE(form.InModalLoop());
        EXPECT_TRUE(IsWindowEnabled(other.Handle)) << "a window the loop disabled stays disabled";
        EXPECT_FALSE(IsWindowEnabled(disabledBefore.Handle))
            << "a window the program had disabled was enabled";
        EXPECT_EQ(form.HandleAllocated(), c.windowStays);
        if (form.HandleAllocated()) {
            EXPECT_FALSE(IsWindowVisible(form.Handle));
        }
        MSG quit{};
        const bool quitLeft = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0;
        EXPECT_EQ(quitLeft, c.quitLeft);
        if (quitLeft) {
            EXPECT_EQ(quit.wParam, WPARAM(7));
        }
    }
}
