#include "classlib/win/Buttons.h"

#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const COLORREF green = RGB(0, 255, 0);

TSpeedButton* ButtonOn(TWinControl* parent, int left, int groupIndex)
{
    auto* button = new TSpeedButton(parent);
    button->SetBounds(left, 10, 23, 23);
    button->GroupIndex = groupIndex;
    button->Parent = parent;
    return button;
}

// A press and a release of the left button on the parent's client point.
void ClickAt(TWinControl* parent, int x, int y)
{
    SendMessageW(parent->Handle, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageW(parent->Handle, WM_LBUTTONUP, 0, At(x, y));
}

} // namespace

TEST(SpeedButton, DownReleasesTheOthersOfItsGroupOnItsParentOnly)
{
    ShownForm form;
    auto* other = new TForm(&form); // a second parent with a button of the same group number
    TSpeedButton* first = ButtonOn(&form, 10, 1);
    TSpeedButton* second = ButtonOn(&form, 40, 1);
    TSpeedButton* otherGroup = ButtonOn(&form, 70, 2);
    TSpeedButton* elsewhere = ButtonOn(other, 10, 1);
    TSpeedButton* ungrouped = ButtonOn(&form, 100, 0);
    for (TSpeedButton* b : {first, otherGroup, elsewhere})
        b->Down = true;
    ungrouped->Down = true;
    EXPECT_FALSE(ungrouped->Down); // only a button of a group goes down

    second->Down = true;
    EXPECT_FALSE(first->Down);
    EXPECT_TRUE(second->Down);
    EXPECT_TRUE(otherGroup->Down);
    EXPECT_TRUE(elsewhere->Down);

    // Without AllowAllUp the group's button stays down; with it, it comes up.
    second->Down = false;
    EXPECT_TRUE(second->Down);
    second->AllowAllUp = true;
    second->Down = false;
    EXPECT_FALSE(second->Down);

    // Leaving the group brings a button up.
    otherGroup->GroupIndex = 0;
    EXPECT_FALSE(otherGroup->Down);
}

TEST(SpeedButton, AClickPutsAGroupButtonDownAndUpOnlyWithAllowAllUp)
{
    const struct {
        bool allowAllUp;
        bool downAfterSecondClick;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        ShownForm form;
        TSpeedButton* button = ButtonOn(&form, 10, 7);
        TSpeedButton* sibling = ButtonOn(&form, 40, 7);
        sibling->Down = true;
        button->AllowAllUp = c.allowAllUp;
        std::vector<bool> downAtClick;
        button->OnClick = [&](TObject*) { downAtClick.push_back(button->Down); };
        ClickAt(&form, 20, 20);
        EXPECT_TRUE(button->Down);
        EXPECT_FALSE(sibling->Down);
        ClickAt(&form, 20, 20);
        EXPECT_EQ(button->Down, c.downAfterSecondClick) << "AllowAllUp " << c.allowAllUp;
        // The click is told with the state it made.
        EXPECT_EQ(downAtClick, (std::vector<bool>{true, c.downAfterSecondClick}));
    }
}

TEST(SpeedButton, ClickOnReleaseOnTheButtonOnly)
{
    ShownForm form;
    TSpeedButton* button = ButtonOn(&form, 10, 0);
    std::vector<std::string> events;
    button->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, button);
        events.push_back("click");
    };
    button->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    button->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { events.push_back("up"); };
    button->OnMouseMove = [&](TObject*, TShiftState, int, int) { events.push_back("move"); };

    ClickAt(&form, 15, 20);
    EXPECT_EQ(events, (std::vector<std::string>{"down 5,10", "click", "up"}));

    // Pressed on it, released beside it: no click.
    events.clear();
    SendMessageW(form.Handle, WM_LBUTTONDOWN, MK_LBUTTON, At(15, 20));
    SendMessageW(form.Handle, WM_MOUSEMOVE, MK_LBUTTON, At(150, 100));
    SendMessageW(form.Handle, WM_LBUTTONUP, 0, At(150, 100));
    EXPECT_EQ(events, (std::vector<std::string>{"down 5,10", "move", "up"}));

    // A double click is two clicks.
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    ClickAt(&form, 15, 20);
    SendMessageW(form.Handle, WM_LBUTTONDBLCLK, MK_LBUTTON, At(15, 20));
    SendMessageW(form.Handle, WM_LBUTTONUP, 0, At(15, 20));
    EXPECT_EQ(clicks, 2);
}

TEST(SpeedButton, AFlatButtonsFrameComesWithThePointerAndGoes)
{
    ShownForm form;
    form.Color = TColor(green);
    TSpeedButton* button = ButtonOn(&form, 40, 0);
    button->Flat = true;
    HWND window = form.Handle;
    auto corners = [&] { return std::pair(PixelOf(window, 40, 10), PixelOf(window, 40 + 22, 10 + 22)); };
    ASSERT_TRUE(PumpUntil([&] { return corners() == std::pair(green, green); }));

    const TPoint over = form.ClientToScreen(TPoint(50, 20));
    MovePointer(over.x, over.y);
    const auto raised = std::pair(GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_TRUE(PumpUntil([&] { return corners() == raised; }));
    RECT onScreen{over.x - 20, over.y - 20, over.x + 20, over.y + 20};
    SaveScreenshotIn(ScreenshotFolder(), "SpeedButton-hovered", &onScreen);

    // Pressed: sunk, the shadow top left.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(50, 20));
    EXPECT_TRUE(PumpUntil([&] { return corners().first == GetSysColor(COLOR_BTNSHADOW); }));
    SendMessageW(window, WM_LBUTTONUP, 0, At(50, 20));

    const TPoint away = form.ClientToScreen(TPoint(200, 150));
    MovePointer(away.x, away.y);
    EXPECT_TRUE(PumpUntil([&] { return corners() == std::pair(green, green); }));
}

namespace {

// Takes over a button's click, runs the handler it had after its own, and gives it back; forgets
// the button when it goes.
class ClickTaker : public TComponent {
public:
    TSpeedButton* button = nullptr;
    TNotifyEvent saved;
    std::vector<std::string>* log = nullptr;

    ClickTaker() : TComponent(nullptr) {}
    void Take(TSpeedButton* b)
    {
        button = b;
        saved = b->OnClick;
        b->OnClick = [this](TObject* sender) {
            log->push_back("taker");
            if (saved)
                saved(sender);
        };
        b->FreeNotification(this);
    }
    void GiveBack()
    {
        button->OnClick = saved;
        button->RemoveFreeNotification(this);
        button = nullptr;
    }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == button)
            button = nullptr;
    }
};

} // namespace

// A button's OnClick can be read, replaced by one that runs it after its own, and put back; a
// button that goes tells a component that asked for it.
TEST(SpeedButton, ClickHandlersChainAndTheButtonsRemovalIsTold)
{
    ShownForm form;
    TSpeedButton* button = ButtonOn(&form, 10, 0);
    std::vector<std::string> log;
    button->OnClick = [&](TObject* sender) {
        EXPECT_EQ(sender, button);
        log.push_back("own");
    };
    ClickTaker taker;
    taker.log = &log;
    taker.Take(button);
    ClickAt(&form, 15, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"taker", "own"}));
    taker.GiveBack();
    log.clear();
    ClickAt(&form, 15, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"own"}));

    taker.Take(button);
    delete button;
    EXPECT_EQ(taker.button, nullptr);
}
