/*
 * Drives a Mover with pointer and button input on shown forms. AddForm makes a record with the
 * options and callbacks for one form, or for a panel on it, and AddControl ties a control's mouse
 * handlers to that record, so that dragging the control moves the record's form or panel. The
 * tests press, move and release, pump the pending messages, then compare window corners, flags and
 * counted callbacks. The handler test also destroys mover, control and form in different orders,
 * since each refers to the others.
 */
#include "kelmlib/components/Movingcontrol_win.h"

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/StdCtrls.h"

#include "support/MouseDrag_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Mover = DurOvedMovingControl<TPanel>;

POINT WindowCorner(TWinControl* control)
{
    RECT r{};
    // These are screen coordinates, the same system in which the pointer is moved, so distances
    // can be compared directly.
    GetWindowRect(control->Handle, &r);
    return {r.left, r.top};
}

// The middle of a control on the screen.
POINT MiddleOf(TControl* control)
{
    // Takes a TControl because a TLabel has no window of its own. For the 120 x 30 label the point
    // is 60, 15 from its corner.
    return control->ClientToScreen(TPoint(control->Width / 2, control->Height / 2));
}

// A borderless form with a label at (10, 10) by which it is dragged, registered as the strip
// registers itself: plain left button only, a count of the steps.
struct DraggedForm {
    // Declared before the mover and therefore destroyed after it, so the label still exists when
    // the mover lets go of its handlers. The callbacks set below capture this, so a DraggedForm
    // must not be copied or moved.
    ShownForm form{200, 200, 300, 100};
    TLabel* label;
    Mover mover;
    Mover::OneControlledForm* record;
    int steps = 0;

    DraggedForm()
    {
        // Without a border the client area starts at the window's corner, so the label's position
        // is also its distance from the window's corner.
        form.BorderStyle = bsNone;
        label = new TLabel(&form);
        // Otherwise the label would shrink to its caption, and its middle would depend on the
        // font.
        label->AutoSize = false;
        label->SetBounds(10, 10, 120, 30);
        label->Caption = "drag me";
        label->Parent = &form;
        record = mover.AddForm(&form, "form");
        record->afterMove = [this](TForm* moved) {
            EXPECT_EQ(moved, &form);
            ++steps;
        };
        // Judges just the shift state handed in: the left button has to be down, without Shift,
        // Ctrl or the right button. Other keys do not prevent a move.
        record->mayMove = [](TShiftState shift) {
            return shift.Contains(ssLeft) && !shift.Contains(ssShift) && !shift.Contains(ssCtrl) &&
                   !shift.Contains(ssRight);
        };
        mover.AddControl(record, label);
        PumpPending();
    }
};

} // namespace

TEST(MovingControl, ALeftDragOnTheLabelMovesTheForm)
{
    DraggedForm f;
    const POINT start = WindowCorner(&f.form);
    const POINT from = MiddleOf(f.label);
    DragWith(leftButton, from, {from.x + 60, from.y + 40});
    const POINT end = WindowCorner(&f.form);
    EXPECT_EQ(end.x, start.x + 60);
    EXPECT_EQ(end.y, start.y + 40);
    // The number of steps depends on how many move messages arrive, so just a minimum is checked.
    EXPECT_GE(f.steps, 1);
    EXPECT_FALSE(f.record->moving);

    // Released, the pointer moves on its own.
    PointerTo({from.x + 100, from.y + 50});
    EXPECT_EQ(WindowCorner(&f.form).x, end.x);
}

TEST(MovingControl, TheRightButtonOrShiftOrCtrlDoesNotMove)
{
    const struct {
        const char* what;
        MouseButtonFlags button;
        std::vector<WORD> keys;
    } cases[] = {
        {"right button", rightButton, {}},
        {"Shift with the left button", leftButton, {VK_SHIFT}},
        {"Ctrl with the left button", leftButton, {VK_CONTROL}},
    };
    for (const auto& c : cases) {
        // A new form for each case, so that no position or step count carries over from the one
        // before.
        DraggedForm f;
        const POINT start = WindowCorner(&f.form);
        const POINT from = MiddleOf(f.label);
        DragWith(c.button, from, {from.x + 60, from.y + 40}, c.keys);
        const POINT end = WindowCorner(&f.form);
        EXPECT_EQ(end.x, start.x) << c.what;
        EXPECT_EQ(end.y, start.y) << c.what;
        EXPECT_EQ(f.steps, 0) << c.what;
    }
}

TEST(MovingControl, HeldOnTheScreenTheFormWaitsForThePointerToComeBack)
{
    DraggedForm f;
    f.record->keepOnScreen = true;
    // Moved close to the screen's left edge before the grab point is measured; the messages are
    // pumped so that the measurement sees the new place.
    f.form.Left = 20;
    PumpPending();
    const POINT from = MiddleOf(f.label); // 20 + 70 from the screen's left edge
    PointerTo(from);
    SendButton(MOUSEEVENTF_LEFTDOWN);
    PumpPending();
    // The form would stand at 20 - 60 = -40 and is held at 0.
    PointerTo({from.x - 60, from.y});
    EXPECT_EQ(WindowCorner(&f.form).x, 0); // not beyond the edge
    PointerTo({from.x - 30, from.y});
    EXPECT_EQ(WindowCorner(&f.form).x, 0); // the held spot is still left of the pointer
    // The place follows from the pointer's distance to the grab point, 20 + 10 = 30. Adding up the
    // single movements from the held place would give 0 + 30 + 40 = 70.
    PointerTo({from.x + 10, from.y});
    EXPECT_EQ(WindowCorner(&f.form).x, 30); // under the pointer again, as when it was grabbed
    SendButton(MOUSEEVENTF_LEFTUP);
    PumpPending();
}

TEST(MovingControl, DeactivationEndsTheDrag)
{
    DraggedForm f;
    ShownForm other{600, 200, 200, 100};
    int stops = 0;
    f.record->onStop = [&](TForm* form) {
        EXPECT_EQ(form, &f.form);
        ++stops;
    };
    // The form's deactivation reaches the mover through this handler, which the test sets itself.
    f.form.OnDeactivate = [&f](TObject* sender) { f.mover.FormDeactivate(sender); };
    // The other form was shown last and may be the active one. The dragged form has to be active
    // first, or there would be no deactivation to test.
    SetActiveWindow(f.form.Handle);
    const POINT start = WindowCorner(&f.form);
    const POINT from = MiddleOf(f.label);
    PointerTo(from);
    SendButton(MOUSEEVENTF_LEFTDOWN);
    PumpPending();
    // Without a drag under way the checks below for a form that stays put would prove nothing.
    ASSERT_TRUE(f.record->moving);
    SetActiveWindow(other.Handle);
    PumpPending();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(f.record->moving);
    // The button is still down here, so the form stays because the drag has ended and not because
    // of a release.
    PointerTo({from.x + 50, from.y + 20});
    SendButton(MOUSEEVENTF_LEFTUP);
    PumpPending();
    EXPECT_EQ(WindowCorner(&f.form).x, start.x);
    EXPECT_EQ(f.steps, 0);
}

TEST(MovingControl, PressAndReleaseAreToldAndTheControlsOwnHandlersStillRun)
{
    DraggedForm f;
    auto* box = new TPanel(&f.form);
    box->SetBounds(150, 10, 60, 60);
    box->Parent = &f.form;
    std::vector<std::string> calls;
    // Set before AddControl, which has to keep these handlers and call them after the record's
    // callbacks.
    box->OnMouseDown = [&](TObject* sender, TMouseButton, TShiftState, int, int) {
        EXPECT_EQ(sender, box);
        calls.push_back("own down");
    };
    box->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { calls.push_back("own up"); };
    f.record->onMouseDown = [&](TForm*, TPoint at) {
        // The point arrives in screen coordinates, since it is compared with the result of
        // MiddleOf.
        calls.push_back("down at " + std::to_string(at.x) + "," + std::to_string(at.y));
    };
    f.record->onMouseUp = [&](TForm*, TPoint) { calls.push_back("up"); };
    f.mover.AddControl(f.record, box);
    const POINT at = MiddleOf(box);
    // The drag starts and ends at one point, which leaves a press and a release without a
    // movement.
    DragWith(leftButton, at, at);
    const std::vector<std::string> expected = {"down at " + std::to_string(at.x) + "," + std::to_string(at.y),
                                               "own down", "up", "own up"};
    EXPECT_EQ(calls, expected);
}

TEST(MovingControl, LettingGoPutsBackTheControlsHandlers)
{
    // Form and mover are held by pointers so that the test can destroy them at chosen moments and
    // in either order.
    auto form = std::make_unique<ShownForm>();
    auto* box = new TPanel(form.get());
    auto* edit = new TEdit(form.get()); // a class whose handlers the mover leaves alone
    int ownDowns = 0;
    box->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ownDowns; };
    auto mover = std::make_unique<Mover>();
    Mover::OneControlledForm* record = mover->AddForm(form.get(), "form");
    int moverDowns = 0;
    record->onMouseDown = [&](TForm*, TPoint) { ++moverDowns; };
    Mover::OneControlledItem* boxItem = mover->AddControl(record, box);
    Mover::OneControlledItem* editItem = mover->AddControl(record, edit);
    // The flag tells whether AddControl replaced the control's handlers. The edit gets an item
    // too, but its OnMouseDown stays empty.
    EXPECT_TRUE(boxItem->exchanged);
    EXPECT_FALSE(editItem->exchanged);
    EXPECT_FALSE(edit->OnMouseDown);
    // A press as the box's window hands it on: who heard of it.
    auto press = [&] {
        // Both counts restart, so the returned text describes this one press: the mover's count,
        // then the box's own.
        moverDowns = ownDowns = 0;
        // The event is called directly, because the box has no parent here and so cannot be
        // clicked.
        box->OnMouseDown(box, mbLeft, TShiftState{ssLeft}, 1, 1);
        return std::to_string(moverDowns) + " " + std::to_string(ownDowns);
    };
    EXPECT_EQ(press(), "1 1");

    mover.reset();
    // The box's own handler is back, and the two events that were empty before AddControl are
    // empty again. Asserted because press calls this handler next.
    ASSERT_TRUE(box->OnMouseDown);
    EXPECT_FALSE(box->OnMouseMove);
    EXPECT_FALSE(box->OnMouseUp);
    EXPECT_EQ(press(), "0 1");

    // A control or a form that goes before the mover is forgotten.
    mover = std::make_unique<Mover>();
    record = mover->AddForm(form.get(), "form");
    mover->AddControl(record, box);
    // Deleting a component also takes it off its owner's list, so the form does not delete the box
    // a second time. The record stays, as its form still exists.
    delete box;
    EXPECT_EQ(mover->FindForm("form"), record);
    form.reset();
    EXPECT_EQ(mover->FindForm("form"), nullptr);
    // Reset explicitly, after both the box and the form have gone: the mover must not reach for
    // either of them while it is destroyed.
    mover.reset();
}

TEST(MovingControl, ARegisteredPanelMovesInsteadOfTheFormWithTheSizeAllCursor)
{
    DraggedForm f;
    auto* panel = new TPanel(&f.form);
    panel->SetBounds(150, 10, 100, 60);
    panel->Parent = &f.form;
    auto* grip = new TLabel(panel);
    grip->AutoSize = false;
    grip->SetBounds(5, 5, 60, 30);
    grip->Parent = panel;
    // A second record for the same form under another name. The third argument makes the panel the
    // thing that moves, and the grip is tied to this record alone.
    Mover::OneControlledForm* record = f.mover.AddForm(&f.form, "panel", panel);
    record->changeCursor = true;
    TCursor during = crDefault;
    // Samples the cursor during the drag, since it is back to the default once the button is
    // released.
    record->afterMove = [&](TForm*) { during = grip->Cursor; };
    f.mover.AddControl(record, grip);
    PumpPending();
    const POINT formAt = WindowCorner(&f.form);
    const POINT from = MiddleOf(grip);
    DragWith(leftButton, from, {from.x - 30, from.y + 20});
    // The panel moves by the pointer's distance within the form: 150 - 30 and 10 + 20.
    EXPECT_EQ(panel->Left, 120);
    EXPECT_EQ(panel->Top, 30);
    EXPECT_EQ(WindowCorner(&f.form).x, formAt.x);
    EXPECT_EQ(during, crSizeAll);
    EXPECT_EQ(grip->Cursor, crDefault);
}
