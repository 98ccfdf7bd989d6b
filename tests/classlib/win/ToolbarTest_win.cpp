/*
 * Checks how a toolbar lays out its buttons and how toolbar and push buttons answer clicks, using
 * real windows on a shown form. The layout test compares snapshots from Row after each change, so
 * a button that grows, hides or leaves shows up as a shift of those after it. The click tests pump
 * the pending messages first, then press and release the mouse through DragWith at a screen point
 * and look at what reached OnClick. ResultForm notes the modal results on their way through its
 * Dispatch, which lets the last test tell whether the result or OnClick came first.
 */
#include "classlib/win/ComCtrls.h"
#include "classlib/win/StdCtrls.h"

#include "support/MouseDrag_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using RowBounds = std::vector<std::pair<int, int>>;

// The left edges and widths of the bar's visible buttons, in the bar's order.
RowBounds Row(TToolBar* bar)
{
    RowBounds row;
    // ButtonCount includes hidden buttons, so there can be fewer pairs than buttons: the last
    // check below has three buttons and two pairs.
    for (int i = 0; i < bar->ButtonCount; ++i)
        if (bar->Buttons[i]->Visible)
            row.emplace_back(int(bar->Buttons[i]->Left), int(bar->Buttons[i]->Width));
    return row;
}

} // namespace

TEST(ToolBar, ButtonsStandInARowInTheOrderTheyWerePlaced)
{
    ShownForm form(100, 100, 400, 200);
    auto* bar = new TToolBar(&form);
    bar->Parent = &form;
    std::vector<TToolButton*> buttons;
    for (TToolButtonStyle style : {tbsButton, tbsSeparator, tbsCheck, tbsDivider, tbsButton}) {
        auto* b = new TToolButton(&form);
        b->Style = style;
        b->Parent = bar;
        buttons.push_back(b);
    }
    EXPECT_EQ(bar->ButtonCount, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar->Buttons[i], buttons[size_t(i)]);
    // An index on either side of 0 to 4 gives null, not an exception.
    EXPECT_EQ(bar->Buttons[5], nullptr);
    EXPECT_EQ(bar->Buttons[-1], nullptr);
    EXPECT_EQ(buttons[0]->ToolBar(), bar);
    // Each left edge is the sum of the widths before it: 0, 23, 23 + 8 = 31, 31 + 23 = 54, 54 + 8
    // = 62.
    EXPECT_EQ(Row(bar), (RowBounds{{0, 23}, {23, 8}, {31, 23}, {54, 8}, {62, 23}}));
    EXPECT_EQ(buttons[0]->Height, 22);

    // Hidden buttons leave no gap; the push buttons take the bar's button size.
    buttons[1]->Visible = false;
    buttons[2]->Visible = false;
    bar->ButtonWidth = 30;
    bar->ButtonHeight = 26;
    // Buttons 0, 3 and 4 are left. The divider keeps its 8, so the last one starts at 30 + 8 = 38.
    EXPECT_EQ(Row(bar), (RowBounds{{0, 30}, {30, 8}, {38, 30}}));
    EXPECT_EQ(buttons[4]->Height, 26);
    buttons[3]->Width = 12; // a gap keeps its own width
    EXPECT_EQ(Row(bar), (RowBounds{{0, 30}, {30, 12}, {42, 30}}));
    // The check button was hidden while ButtonWidth changed, yet returns 30 wide, not 23, and
    // moves the divider from 30 to 60.
    buttons[2]->Visible = true;
    EXPECT_EQ(Row(bar), (RowBounds{{0, 30}, {30, 30}, {60, 12}, {72, 30}}));

    // A button freed or placed elsewhere leaves the bar.
    delete buttons[0];
    buttons[4]->Parent = &form;
    // Buttons 1, 2 and 3 remain. Button 1 is still hidden, so Row gives only two pairs.
    EXPECT_EQ(bar->ButtonCount, 3);
    EXPECT_EQ(bar->Buttons[0], buttons[1]);
    EXPECT_EQ(buttons[4]->ToolBar(), nullptr);
    EXPECT_EQ(Row(bar), (RowBounds{{0, 30}, {30, 12}}));
}

TEST(ToolBar, ClicksFireOnClickAndTurnCheckButtons)
{
    ShownForm form(100, 100, 400, 200);
    auto* bar = new TToolBar(&form);
    bar->Parent = &form;
    auto* push = new TToolButton(&form);
    push->Parent = bar;
    auto* check = new TToolButton(&form);
    check->Style = tbsCheck;
    check->Parent = bar;
    auto* gap = new TToolButton(&form);
    gap->Style = tbsSeparator;
    gap->Parent = bar;
    PumpPending();
    std::vector<TObject*> clicks;
    for (TToolButton* b : {push, check, gap})
        b->OnClick = [&](TObject* sender) { clicks.push_back(sender); };

    // Presses and releases at the button's middle, which is (11, 11) for a button of 23 by 22.
    auto clickOn = [&](TToolButton* b) {
        const TPoint at = b->ClientToScreen(TPoint(b->Width / 2, b->Height / 2));
        DragWith(leftButton, at, at);
    };
    push->Down = true; // only a check button goes down
    EXPECT_FALSE(push->Down);
    clickOn(push);
    clickOn(check);
    EXPECT_TRUE(check->Down);
    clickOn(gap);
    clickOn(check);
    EXPECT_FALSE(check->Down);
    // Four clicks leave three entries: the separator tells nothing, and the check button fires
    // both when it goes down and when it comes up.
    EXPECT_EQ(clicks, (std::vector<TObject*>{push, check, check}));
}

TEST(Button, EveryClickFiresOnClickOnce)
{
    ShownForm form(100, 100, 400, 200);
    auto* button = new TButton(&form);
    button->Caption = "Go";
    button->Default = true; // before the window: its style when made
    button->SetBounds(20, 20, 80, 30);
    button->Parent = &form;
    PumpPending();
    // The type is a number in the style's low bits, not a flag of its own, so it has to be masked
    // out and compared; BS_PUSHBUTTON is 0.
    EXPECT_EQ(GetWindowLongPtrW(button->Handle, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    button->Default = false;
    EXPECT_EQ(GetWindowLongPtrW(button->Handle, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    int clicks = 0;
    button->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, button);
        ++clicks;
    };
    // The mouse, the system's click message and the program.
    const TPoint at = button->ClientToScreen(TPoint(40, 15));
    DragWith(leftButton, at, at);
    EXPECT_EQ(clicks, 1);
    // BM_CLICK is sent, not posted, so the count can be checked as soon as the call returns.
    SendMessageW(button->Handle, BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2);
    button->Click();
    EXPECT_EQ(clicks, 3);
    // A press that leaves the button before the release is no click.
    DragWith(leftButton, at, TPoint(at.x + 200, at.y + 100));
    // The release was at (240, 115) in the button's coordinates, outside its 80 by 30.
    EXPECT_EQ(clicks, 3);
}

namespace {

// A form that keeps the results its buttons send it.
class ResultForm : public ShownForm {
public:
    std::vector<WPARAM> results;

protected:
    // Notes the result before passing the message on, so the form's own handling still takes
    // place.
    void Dispatch(TMessage& message) override
    {
        if (message.Msg == CM_MODALRESULT)
            results.push_back(message.WParam);
        ShownForm::Dispatch(message);
    }
};

} // namespace

TEST(Button, AClickGivesTheButtonsModalResultToItsFormBeforeOnClick)
{
    ResultForm form;
    // The panel lies between button and form, so the result has to reach the form and not merely
    // the button's parent.
    auto* panel = new TPanel(&form);
    panel->SetBounds(0, 0, 300, 100);
    panel->Parent = &form;
    struct Case {
        TModalResult result;
        std::vector<WPARAM> sent;
    };
    for (const Case& c : {Case{mrYes, {WPARAM(mrYes)}}, Case{mrNone, {}}}) {
        auto* button = new TButton(&form);
        button->ModalResult = c.result;
        button->SetBounds(20, 20, 80, 30);
        button->Parent = panel;
        PumpPending();
        // One form serves both cases; without this the mrNone case would still see the result of
        // mrYes.
        form.results.clear();
        // Neither case can give 99, so the check below also fails if OnClick never runs. For mrYes
        // it must see 1: the result is there before OnClick.
        size_t seenByOnClick = 99;
        button->OnClick = [&](TObject*) { seenByOnClick = form.results.size(); };
        const TPoint at = button->ClientToScreen(TPoint(40, 15));
        DragWith(leftButton, at, at);
        EXPECT_EQ(form.results, c.sent) << c.result;
        EXPECT_EQ(seenByOnClick, c.sent.size()) << c.result;
        // The next case puts its button in the same place, so this one must be gone.
        delete button;
    }
}
