// The library's drag-to-move object: a form registered with it is dragged with the mouse by any of
// its registered controls (labels, panels, pages, images), or, when it was registered with a panel
// of type T, that panel is moved inside its parent instead.
//
// A registered control's OnMouseDown, OnMouseMove and OnMouseUp are taken over by the mover; the
// handlers it had are kept, still called after the mover's own work, and put back when the mover
// lets the control go. A control or form that goes first is simply forgotten.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/Controls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/ScreenCursors.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Only controls of these classes (by their class's own name) have their mouse handlers exchanged.
inline bool MovingControlTakesHandlersOf(const TControl* control)
{
    static const char* const classes[] = {"TLabel",       "TPanel",    "TTabSheet", "TImage",
                                          "TPageControl", "TPaintBox", "TImager"};
    return std::any_of(std::begin(classes), std::end(classes),
                       [control](const char* name) { return control->ClassNameIs(name); });
}

template <class T>
class DurOvedMovingControl {
public:
    // Around each step of a drag; the form is the registered one.
    using TMoveStepEvent = std::function<void(TForm* form)>;
    // The press and the release on a registered control, the point on the screen.
    using TMovePointEvent = std::function<void(TForm* form, TPoint screenPoint)>;
    // Whether a step may move, by the shift state of the mouse message.
    using TMayMoveFunc = std::function<bool(TShiftState shift)>;

    struct OneControlledForm;

    // One control by which a form is dragged.
    struct OneControlledItem {
        OneControlledItem(const OneControlledItem&) = delete;
        OneControlledItem& operator=(const OneControlledItem&) = delete;
        // Puts the control's own handlers back, when they were exchanged and the control is still there.
        ~OneControlledItem()
        {
            if (!control || !exchanged)
                return;
            control->OnMouseDown = savedMouseDown;
            control->OnMouseMove = savedMouseMove;
            control->OnMouseUp = savedMouseUp;
        }

        TControl* control = nullptr; // null once the control went
        OneControlledForm* owner = nullptr;
        bool exchanged = false; // the control is of a class whose handlers the mover takes
        // The mover's handlers for the control.
        TMouseEvent moverMouseDown;
        TMouseMoveEvent moverMouseMove;
        TMouseEvent moverMouseUp;
        // The handlers the control had before.
        TMouseEvent savedMouseDown;
        TMouseMoveEvent savedMouseMove;
        TMouseEvent savedMouseUp;

    private:
        friend class DurOvedMovingControl;
        OneControlledItem() = default;
    };

    // One form the mover moves.
    struct OneControlledForm {
        OneControlledForm(const OneControlledForm&) = delete;
        OneControlledForm& operator=(const OneControlledForm&) = delete;

        TForm* form = nullptr;
        AnsiString name;
        T* panel = nullptr; // moved instead of the form when set
        // The form is held inside the screen; the pointer shows the size-all cursor while a panel
        // is moved.
        bool keepOnScreen = false;
        bool changeCursor = false;

        // The drag: from a press of the left button to the release or the form's deactivation.
        bool moving = false;
        bool cursorChanged = false;
        TPoint lastPoint;    // on the screen: where the pointer held the form at the last step
        TPoint lastPosition; // of the form on the screen, or of the panel in its parent

        TMoveStepEvent beforeMove;
        TMoveStepEvent afterMove;
        TMovePointEvent onMouseDown;
        TMovePointEvent onMouseUp;
        TMoveStepEvent onStop;
        // Without one every step moves.
        TMayMoveFunc mayMove;

        std::vector<std::unique_ptr<OneControlledItem>> items;

    private:
        friend class DurOvedMovingControl;
        OneControlledForm() = default;
        TControl* cursorControl = nullptr; // whose cursor was changed
        TCursor savedCursor = crDefault;
    };

    DurOvedMovingControl() : watcher_(std::make_unique<Watcher>(this)) {}
    DurOvedMovingControl(const DurOvedMovingControl&) = delete;
    DurOvedMovingControl& operator=(const DurOvedMovingControl&) = delete;
    // Every control gets its own handlers back.
    ~DurOvedMovingControl() { forms_.clear(); }

    // Registers the form under the name (moving the panel instead, when one is given); the record's
    // flags and closures are set by the caller.
    OneControlledForm* AddForm(TForm* form, const AnsiString& name, T* panel = nullptr)
    {
        std::unique_ptr<OneControlledForm> record(new OneControlledForm);
        record->form = form;
        record->name = name;
        record->panel = panel;
        watcher_->FreeNotification(form);
        if (panel)
            watcher_->FreeNotification(panel);
        forms_.push_back(std::move(record));
        return forms_.back().get();
    }

    // The record registered under the name, or null.
    OneControlledForm* FindForm(const AnsiString& name) const
    {
        for (const auto& record : forms_)
            if (record->name == name)
                return record.get();
        return nullptr;
    }

    // Makes the control one by which the record's form is dragged: for a control of the listed
    // classes its mouse handlers are saved and replaced by the mover's.
    OneControlledItem* AddControl(OneControlledForm* record, TControl* control)
    {
        std::unique_ptr<OneControlledItem> item(new OneControlledItem);
        OneControlledItem* it = item.get();
        it->control = control;
        it->owner = record;
        it->moverMouseDown = [this, it](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
            Press(it, button, shift, x, y);
        };
        it->moverMouseMove = [this, it](TObject*, TShiftState shift, int x, int y) { Move(it, shift, x, y); };
        it->moverMouseUp = [this, it](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
            Release(it, button, shift, x, y);
        };
        if (MovingControlTakesHandlersOf(control)) {
            it->exchanged = true;
            it->savedMouseDown = control->OnMouseDown;
            it->savedMouseMove = control->OnMouseMove;
            it->savedMouseUp = control->OnMouseUp;
            control->OnMouseDown = it->moverMouseDown;
            control->OnMouseMove = it->moverMouseMove;
            control->OnMouseUp = it->moverMouseUp;
        }
        watcher_->FreeNotification(control);
        record->items.push_back(std::move(item));
        return it;
    }

    // The stop handler, for a registered form's OnDeactivate: ends its drag and calls its stop
    // notification.
    void FormDeactivate(TObject* Sender)
    {
        for (const auto& record : forms_) {
            if (record->form != Sender)
                continue;
            EndMoving(*record);
            if (record->onStop)
                record->onStop(record->form);
        }
    }

private:
    // Hears of registered forms, panels and controls that go.
    class Watcher : public TComponent {
    public:
        explicit Watcher(DurOvedMovingControl* mover) : TComponent(nullptr), mover_(mover) {}

    protected:
        void Notification(TComponent* component, TOperation operation) override
        {
            if (operation == opRemove)
                mover_->Forget(component);
            TComponent::Notification(component, operation);
        }

    private:
        DurOvedMovingControl* mover_;
    };

    std::vector<std::unique_ptr<OneControlledForm>> forms_;
    std::unique_ptr<Watcher> watcher_;

    void Forget(TComponent* component)
    {
        for (const auto& record : forms_) {
            for (const auto& item : record->items)
                if (item->control == component)
                    item->control = nullptr;
            if (record->cursorControl == component)
                record->cursorControl = nullptr;
            if (record->panel == component) {
                record->panel = nullptr;
                record->moving = false;
            }
        }
        std::erase_if(forms_, [component](const auto& record) { return record->form == component; });
    }

    static TPoint ScreenPoint(OneControlledItem* item, int x, int y)
    {
        return item->control->ClientToScreen(TPoint(x, y));
    }

    void Press(OneControlledItem* item, TMouseButton button, TShiftState shift, int x, int y)
    {
        const TMouseEvent passOn = item->savedMouseDown;
        OneControlledForm& record = *item->owner;
        TForm* form = record.form;
        const TPoint screen = ScreenPoint(item, x, y);
        if (button == mbLeft) {
            bool start;
            if (record.panel)
                start = record.panel->Align == alNone && (!record.mayMove || record.mayMove(shift));
            else
                start = !IsZoomed(form->Handle) && form->Align == alNone;
            if (start) {
                record.lastPoint = screen;
                record.lastPosition = Position(record);
                record.moving = true;
                if (record.panel && record.changeCursor && !record.cursorChanged) {
                    record.cursorControl = item->control;
                    record.savedCursor = item->control->Cursor;
                    item->control->Cursor = crSizeAll;
                    SetCursor(ScreenCursors().Get(crSizeAll));
                    record.cursorChanged = true;
                }
            }
        }
        if (record.onMouseDown)
            record.onMouseDown(form, screen);
        if (passOn)
            passOn(item->control, button, shift, x, y);
    }

    void Move(OneControlledItem* item, TShiftState shift, int x, int y)
    {
        const TMouseMoveEvent passOn = item->savedMouseMove;
        OneControlledForm& record = *item->owner;
        if (record.moving && (!record.mayMove || record.mayMove(shift)))
            Step(record, ScreenPoint(item, x, y));
        if (passOn)
            passOn(item->control, shift, x, y);
    }

    void Release(OneControlledItem* item, TMouseButton button, TShiftState shift, int x, int y)
    {
        const TMouseEvent passOn = item->savedMouseUp;
        OneControlledForm& record = *item->owner;
        EndMoving(record);
        if (record.onMouseUp)
            record.onMouseUp(record.form, ScreenPoint(item, x, y));
        if (passOn)
            passOn(item->control, button, shift, x, y);
    }

    // The form's place on the screen, or the panel's in its parent.
    static TPoint Position(OneControlledForm& record)
    {
        if (record.panel)
            return TPoint(record.panel->Left, record.panel->Top);
        RECT r{};
        GetWindowRect(record.form->Handle, &r);
        return TPoint(r.left, r.top);
    }

    // One step of a drag: the form (or panel) follows the pointer by as much as it moved.
    static void Step(OneControlledForm& record, TPoint screen)
    {
        const TPoint from = Position(record);
        TPoint to(from.x + (screen.x - record.lastPoint.x), from.y + (screen.y - record.lastPoint.y));
        if (record.keepOnScreen && !record.panel) {
            RECT r{};
            GetWindowRect(record.form->Handle, &r);
            const int width = r.right - r.left;
            const int height = r.bottom - r.top;
            to.x = std::max(0, std::min(int(to.x), GetSystemMetrics(SM_CXSCREEN) - width));
            to.y = std::max(0, std::min(int(to.y), GetSystemMetrics(SM_CYSCREEN) - height));
        }
        // Held inside the screen, the pointer leaves the spot it holds; the spot stays where it was.
        record.lastPoint.x += to.x - from.x;
        record.lastPoint.y += to.y - from.y;
        if (record.beforeMove)
            record.beforeMove(record.form);
        if (to.x != from.x || to.y != from.y) {
            if (record.panel)
                record.panel->SetBounds(to.x, to.y, record.panel->Width, record.panel->Height);
            else
                SetWindowPos(record.form->Handle, nullptr, to.x, to.y, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        record.lastPosition = to;
        if (record.afterMove)
            record.afterMove(record.form);
    }

    static void EndMoving(OneControlledForm& record)
    {
        record.moving = false;
        if (!record.cursorChanged)
            return;
        record.cursorChanged = false;
        if (record.cursorControl)
            record.cursorControl->Cursor = record.savedCursor;
        record.cursorControl = nullptr;
        SetCursor(ScreenCursors().Get(crArrow));
    }
};
