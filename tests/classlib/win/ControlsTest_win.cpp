#include "classlib/win/Controls.h"
#include "classlib/win/Forms.h"
#include "classlib/win/Menus.h"
#include "platform/Entryguard.h"
#include "platform/Sync.h"

#include "support/Screenshot_win.h"
#include "support/ShownForm_win.h"
#include "support/WindowInput_win.h"
#include "support/WindowPixels_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const COLORREF red = RGB(255, 0, 0);
const COLORREF green = RGB(0, 255, 0);
const COLORREF blue = RGB(0, 0, 255);

// What CM_MOUSEENTER and CM_MOUSELEAVE told a control.
struct PointerLog {
    std::vector<std::string> events;
    TPoint lastLeave;
    WPARAM lastLeaveKeys = ~WPARAM(0);

    void Record(const TMessage& message)
    {
        if (message.Msg == CM_MOUSEENTER)
            events.push_back("enter");
        if (message.Msg == CM_MOUSELEAVE) {
            events.push_back("leave");
            lastLeave = TPoint(int16_t(LOWORD(message.LParam)), int16_t(HIWORD(message.LParam)));
            lastLeaveKeys = message.WParam;
        }
    }
};

// Paints its client area in one colour, with a blue square at its top left corner.
class SolidControl : public TCustomControl {
public:
    explicit SolidControl(TComponent* owner, TColor colour = TColor(red)) : TCustomControl(owner)
    {
        Color = colour;
    }
    int paints = 0;
    HDC canvasDuringPaint = nullptr;
    PointerLog pointer;

protected:
    void Paint() override
    {
        ++paints;
        canvasDuringPaint = Canvas->Handle;
        Canvas->FillRect(ClientRect); // the control's Color is the canvas's brush
        Canvas->Brush->Color = TColor(blue);
        Canvas->FillRect(Rect(0, 0, 10, 10));
    }
    void ComponentMessage(TMessage& message) override
    {
        pointer.Record(message);
        TCustomControl::ComponentMessage(message);
    }
};

// A control without a window that fills itself with its colour and records what reaches it.
class Patch : public TGraphicControl {
public:
    explicit Patch(TComponent* owner, TColor colour) : TGraphicControl(owner) { Color = colour; }
    int paints = 0;
    std::vector<std::string> events;
    PointerLog pointer;

protected:
    void Paint() override
    {
        ++paints;
        Canvas->FillRect(Rect(0, 0, Width, Height));
    }
    void MouseDown(TMouseButton, TShiftState shift, int x, int y) override
    {
        events.push_back("down " + Point(x, y) + (shift.Contains(ssLeft) ? " left" : "") +
                         (shift.Contains(ssDouble) ? " double" : ""));
    }
    void MouseMove(TShiftState, int x, int y) override { events.push_back("move " + Point(x, y)); }
    void MouseUp(TMouseButton, TShiftState, int x, int y) override { events.push_back("up " + Point(x, y)); }
    void Click() override { events.push_back("click"); }
    void DblClick() override { events.push_back("dblclick"); }
    void ComponentMessage(TMessage& message) override
    {
        pointer.Record(message);
        TGraphicControl::ComponentMessage(message);
    }

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

// A control with a window on a shown form, with a control without a window on it.
struct ParentAndPatch {
    ShownForm form;
    SolidControl* parent;
    Patch* patch;

    ParentAndPatch() : parent(new SolidControl(&form)), patch(new Patch(&form, TColor(green)))
    {
        parent->SetBounds(10, 10, 200, 120);
        parent->Parent = &form;
        patch->SetBounds(30, 30, 40, 30);
        patch->Parent = parent;
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Painting

class CustomControlPaint : public testing::TestWithParam<bool> {};

TEST_P(CustomControlPaint, PaintDrawsTheClientAreaOnItsCanvas)
{
    ShownForm form;
    auto* control = new SolidControl(&form);
    control->DoubleBuffered = GetParam();
    control->SetBounds(20, 20, 120, 80);
    control->Parent = &form;
    ASSERT_TRUE(PumpUntil([&] { return control->paints > 0; }));

    EXPECT_NE(control->canvasDuringPaint, nullptr);
    EXPECT_EQ(HDC(control->Canvas->Handle), nullptr); // released after Paint
    EXPECT_EQ(PixelOf(control->Handle, 60, 40), red);
    EXPECT_EQ(PixelOf(control->Handle, 5, 5), blue);
    EXPECT_EQ(PixelOf(control->Handle, 119, 79), red);

    RECT onScreen;
    GetWindowRect(control->Handle, &onScreen);
    const std::string name = std::string("CustomControlPaint-") + (GetParam() ? "buffered" : "direct");
    SaveScreenshotIn(ScreenshotFolder(), name, &onScreen);
}

INSTANTIATE_TEST_SUITE_P(Buffering, CustomControlPaint, testing::Values(false, true));

TEST(CustomControl, BackgroundIsNeverErased)
{
    ShownForm form;
    SolidControl control(nullptr);
    control.Parent = &form;
    HDC dc = GetDC(control.Handle);
    EXPECT_EQ(SendMessageW(control.Handle, WM_ERASEBKGND, WPARAM(dc), 0), 1);
    ReleaseDC(control.Handle, dc);
}

TEST(GraphicControl, PaintedByItsParentInZOrderAndClipped)
{
    ParentAndPatch f;
    SolidControl* parent = f.parent;
    Patch* below = f.patch;
    auto* above = new Patch(&f.form, TColor(blue));
    above->SetBounds(50, 40, 40, 30); // overlaps the lower one's bottom right
    above->Parent = parent;
    ASSERT_TRUE(PumpUntil([&] { return parent->paints > 0 && below->paints > 0 && above->paints > 0; }));

    HWND window = parent->Handle;
    EXPECT_EQ(PixelOf(window, 35, 35), green);
    EXPECT_EQ(PixelOf(window, 60, 50), blue); // the upper one wins where they overlap
    EXPECT_EQ(PixelOf(window, 120, 100), red);
    EXPECT_EQ(PixelOf(window, 31, 61), red); // the lower one's paint ends at its bounds

    // Invalidating one marks its rectangle in the parent.
    ValidateRect(window, nullptr);
    below->Invalidate();
    RECT update;
    ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
    EXPECT_EQ(TRect(update).left, 30);
    EXPECT_EQ(TRect(update).top, 30);
    EXPECT_EQ(TRect(update).right, 70);
    EXPECT_EQ(TRect(update).bottom, 60);

    // A hidden one is neither painted nor hit.
    above->Visible = false;
    const int before = above->paints;
    ASSERT_TRUE(PumpUntil([&] { return PixelOf(window, 80, 65) == red; }));
    EXPECT_EQ(above->paints, before);
    EXPECT_EQ(parent->ControlAtPos(TPoint(80, 65), false), nullptr);
    EXPECT_EQ(parent->ControlAtPos(TPoint(35, 35), false), below);
}

TEST(GraphicControl, MouseGoesToTheChildUnderItWithCapture)
{
    ParentAndPatch f;
    SolidControl* parent = f.parent;
    Patch* patch = f.patch;
    std::vector<std::string> parentEvents;
    parent->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int x, int y) {
        parentEvents.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    HWND window = parent->Handle;

    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(35, 40));
    EXPECT_EQ(GetCapture(), window);
    // Moves and the release go to the child that got the press, wherever the pointer is.
    SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, At(150, 100));
    SendMessageW(window, WM_LBUTTONUP, 0, At(40, 35));
    EXPECT_EQ(GetCapture(), nullptr);
    // Outside the child: the parent's own.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, At(150, 100));
    SendMessageW(window, WM_LBUTTONUP, 0, At(150, 100));

    const std::vector<std::string> expected = {"down 5,10 left", "move 120,70", "click", "up 10,5"};
    EXPECT_EQ(patch->events, expected);
    EXPECT_EQ(parentEvents, std::vector<std::string>{"down 150,100"});

    // The second press of a double click (the window class asks for them).
    EXPECT_TRUE(GetClassLongW(window, GCL_STYLE) & CS_DBLCLKS);
    patch->events.clear();
    SendMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, At(35, 40));
    SendMessageW(window, WM_LBUTTONUP, 0, At(35, 40));
    EXPECT_EQ(patch->events, (std::vector<std::string>{"dblclick", "down 5,10 left double", "up 5,10"}));
}

TEST(Wheel, DeltaKeysAndScreenPositionReachTheEvent)
{
    ShownForm form;
    SolidControl control(nullptr);
    control.Parent = &form;
    int delta = 0;
    TPoint at;
    bool ctrl = false;
    control.OnMouseWheel = [&](TObject*, TShiftState shift, int wheelDelta, TPoint mousePos, bool& handled) {
        delta = wheelDelta;
        at = mousePos;
        ctrl = shift.Contains(ssCtrl);
        handled = true;
    };
    // The position comes in screen coordinates and stays so.
    SendMessageW(control.Handle, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, WORD(-120)), MAKELPARAM(300, 200));
    EXPECT_EQ(delta, -120);
    EXPECT_EQ(at, TPoint(300, 200));
    EXPECT_TRUE(ctrl);
}

// ---------------------------------------------------------------------------------------------
// The pointer leaving

TEST(MouseLeave, AnnouncedSoonAfterThePointerLeaves)
{
    ParentAndPatch f;
    SolidControl* control = f.parent;
    Patch* patch = f.patch;
    ASSERT_TRUE(PumpUntil([&] { return control->paints > 0; }));
    const TPoint origin = control->ClientToScreen(TPoint(0, 0));

    // Onto the child, onto the parent beside it, and out of both (off the form).
    MovePointer(origin.x + 40, origin.y + 40);
    ASSERT_TRUE(PumpUntil([&] { return !patch->pointer.events.empty(); }));
    EXPECT_EQ(control->pointer.events, std::vector<std::string>{"enter"});
    MovePointer(origin.x + 150, origin.y + 100);
    ASSERT_TRUE(PumpUntil([&] { return patch->pointer.events.size() >= 2; }));
    EXPECT_EQ(patch->pointer.events, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(patch->pointer.lastLeave, TPoint(120, 70)); // in the child's own coordinates
    EXPECT_EQ(patch->pointer.lastLeaveKeys, WPARAM(0));

    // Left of and above the control: the point's words are negative.
    const DWORD moved = GetTickCount();
    MovePointer(origin.x - 30, origin.y - 20);
    DWORD leaveTick = 0;
    ASSERT_TRUE(PumpUntil([&] {
        if (control->pointer.events.size() > 1 && !leaveTick)
            leaveTick = GetTickCount();
        return leaveTick != 0;
    }));
    std::printf("[ measured ] CM_MOUSELEAVE %lu ms after the pointer left\n",
                static_cast<unsigned long>(leaveTick - moved));
    EXPECT_EQ(control->pointer.events, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_EQ(control->pointer.lastLeave, TPoint(-30, -20));
    EXPECT_EQ(control->pointer.lastLeaveKeys, WPARAM(0));
    EXPECT_EQ(patch->pointer.events.size(), 2u);
}

// ---------------------------------------------------------------------------------------------
// Keys, focus, size

namespace {

// Records what the window's own processing got.
class KeyControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<TMessage> passedOn;

protected:
    void DefaultHandler(TMessage& message) override
    {
        if (message.Msg == WM_KEYDOWN || message.Msg == WM_CHAR)
            passedOn.push_back(message);
        TCustomControl::DefaultHandler(message);
    }
};

} // namespace

TEST(Keys, HandlersSeeAndMayChangeOrSwallowTheKey)
{
    ShownForm form;
    KeyControl control(nullptr);
    control.Parent = &form;
    WORD replacement = 0;
    TShiftState seen;
    control.OnKeyDown = [&](TObject* sender, WORD& key, TShiftState shift) {
        EXPECT_EQ(sender, &control);
        seen = shift;
        key = replacement;
    };
    const struct {
        WORD replacement;
        size_t passedOn;
    } cases[] = {{'B', 1}, {0, 0}};
    for (const auto& c : cases) {
        control.passedOn.clear();
        replacement = c.replacement;
        SendMessageW(control.Handle, WM_KEYDOWN, 'A', 1);
        ASSERT_EQ(control.passedOn.size(), c.passedOn);
        if (c.passedOn) {
            EXPECT_EQ(control.passedOn[0].WParam, WPARAM('B'));
        }
    }
    SendMessageW(control.Handle, WM_SYSKEYDOWN, 'A', 1 | (1 << 29)); // with Alt
    EXPECT_TRUE(seen.Contains(ssAlt));

    // Characters in the library's code page: Cyrillic Zhe is 0xC6 there.
    char pressed = 0;
    control.OnKeyPress = [&](TObject*, char& key) {
        pressed = key;
        key = '\xE6'; // zhe
    };
    control.passedOn.clear();
    SendMessageW(control.Handle, WM_CHAR, 0x0416, 1);
    EXPECT_EQ(pressed, '\xC6');
    ASSERT_EQ(control.passedOn.size(), 1u);
    EXPECT_EQ(control.passedOn[0].WParam, WPARAM(0x0436));
}

TEST(Focus, EnterAndExit)
{
    ShownForm form;
    SolidControl first(nullptr), second(nullptr);
    first.Parent = &form;
    second.Parent = &form;
    std::vector<std::string> events;
    first.OnEnter = [&](TObject*) { events.push_back("enter first"); };
    first.OnExit = [&](TObject*) { events.push_back("exit first"); };
    second.OnEnter = [&](TObject*) { events.push_back("enter second"); };
    first.SetFocus();
    EXPECT_TRUE(first.Focused());
    second.SetFocus();
    EXPECT_EQ(events, (std::vector<std::string>{"enter first", "exit first", "enter second"}));
}

TEST(Size, ResizeAndAlignment)
{
    ShownForm form(100, 100, 300, 200);
    const TRect client = form.ClientRect;
    auto* top = new SolidControl(&form);
    top->Height = 30;
    top->Align = alTop;
    top->Parent = &form;
    auto* left = new Patch(&form, TColor(green)); // one without a window aligns the same
    left->Width = 40;
    left->Align = alLeft;
    left->Parent = &form;
    auto* rest = new SolidControl(&form);
    rest->Align = alClient;
    rest->Parent = &form;
    int resizes = 0;
    rest->OnResize = [&](TObject*) { ++resizes; };

    EXPECT_EQ(TRect(top->BoundsRect), TRect(0, 0, client.Width(), 30));
    EXPECT_EQ(TRect(left->BoundsRect), TRect(0, 30, 40, client.Height()));
    EXPECT_EQ(TRect(rest->BoundsRect), TRect(40, 30, client.Width(), client.Height()));

    // The form grows: the client control follows and hears of it.
    form.Width = form.Width + 50;
    EXPECT_EQ(rest->Width, client.Width() + 50 - 40);
    EXPECT_GE(resizes, 1);
    top->Visible = false;
    EXPECT_EQ(rest->Top, 0);
}

// A control resized while it aligns its own controls (the placing of one of them sets off a new size
// of this one, as a page control places its pages while a page makes its first window) aligns them
// again to its new client area: none keeps the room it had before.
TEST(Size, AControlResizedWhileItAlignsItsControlsAlignsThemAgain)
{
    ShownForm form(100, 100, 300, 200);
    auto* holder = new SolidControl(&form);
    holder->SetBounds(0, 0, 100, 100);
    holder->Parent = &form;
    auto* fill = new SolidControl(&form);
    fill->Align = alClient;
    fill->Parent = holder;
    bool grown = false;
    fill->OnResize = [&](TObject*) {
        if (grown)
            return;
        grown = true;
        holder->SetBounds(0, 0, 250, 150);
    };
    holder->SetBounds(0, 0, 120, 120);
    EXPECT_TRUE(grown);
    EXPECT_EQ(TRect(holder->BoundsRect), TRect(0, 0, 250, 150));
    EXPECT_EQ(TRect(fill->BoundsRect), TRect(holder->ClientRect));
}

// A control whose window changes its frame while it is being made (as a list shows its scroll bar
// at its first layout).
class FramedWhileMade : public SolidControl {
public:
    using SolidControl::SolidControl;

protected:
    void WndProc(TMessage& message) override
    {
        SolidControl::WndProc(message);
        if (message.Msg == WM_CREATE && HandleAllocated())
            SetWindowPos(Handle, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

// Made under a hidden parent (which shows it by its style alone), such a control stays visible and
// keeps filling its parent when the parent is shown at another size.
TEST(Size, AControlFramedWhileMadeUnderAHiddenParentStaysVisibleAndAligned)
{
    ShownForm form(100, 100, 300, 200);
    auto* page = new SolidControl(&form);
    page->SetBounds(0, 0, 100, 100);
    page->Visible = false;
    page->Parent = &form;
    auto* fill = new FramedWhileMade(&form);
    fill->Align = alClient;
    fill->Parent = page;
    ASSERT_NE(HWND(page->Handle), nullptr);
    ASSERT_TRUE(fill->HandleAllocated());
    EXPECT_TRUE(fill->Visible);
    page->SetBounds(0, 0, 200, 150);
    page->Visible = true;
    EXPECT_EQ(TRect(fill->BoundsRect), TRect(page->ClientRect));
}

TEST(Size, AnchoredControlsKeepTheirDistancesToTheAnchoredSides)
{
    ShownForm form(100, 100, 300, 200);
    auto* parent = new SolidControl(&form);
    parent->SetBounds(0, 0, 200, 100);
    parent->Parent = &form;
    const struct {
        TAnchors anchors;
        bool windowed;
        TRect grown; // after the parent grew by 40 x 20
    } cases[] = {
        {{akLeft, akTop}, false, TRect(10, 10, 30, 30)},
        {{akLeft, akBottom}, true, TRect(10, 30, 30, 50)},
        {{akRight, akBottom}, false, TRect(50, 30, 70, 50)},
        {{akLeft, akTop, akRight}, true, TRect(10, 10, 70, 30)},
        {{akTop, akBottom}, false, TRect(30, 10, 50, 50)}, // neither side: stays in the middle
    };
    std::vector<TControl*> controls;
    for (const auto& c : cases) {
        TControl* control =
            c.windowed ? static_cast<TControl*>(new SolidControl(&form)) : new Patch(&form, TColor(green));
        control->SetBounds(10, 10, 20, 20);
        control->Anchors = c.anchors;
        control->Parent = parent;
        controls.push_back(control);
    }
    parent->SetBounds(0, 0, 240, 120);
    for (size_t i = 0; i < controls.size(); ++i)
        EXPECT_EQ(TRect(controls[i]->BoundsRect), cases[i].grown) << "case " << i;
    // Back to the first size: back to the first places, also after a shrink below the control.
    parent->SetBounds(0, 0, 20, 20);
    parent->SetBounds(0, 0, 200, 100);
    for (TControl* control : controls)
        EXPECT_EQ(TRect(control->BoundsRect), TRect(10, 10, 30, 30));
    // Moved by the program, the control keeps its new distances.
    controls[2]->SetBounds(100, 50, 20, 20);
    parent->SetBounds(0, 0, 210, 110);
    EXPECT_EQ(TRect(controls[2]->BoundsRect), TRect(110, 60, 130, 80));
}

// ---------------------------------------------------------------------------------------------
// Notifications reflected to the child that sent them

namespace {

// An owner-drawn push button of the system that records its reflected notifications.
class OwnerDrawnButton : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::vector<UINT> reflected;
    UINT lastCode = 0;
    HWND drawnWindow = nullptr;

protected:
    void CreateParams(TCreateParams& params) override
    {
        TWinControl::CreateParams(params);
        params.WinClassName = L"BUTTON";
        params.SystemClass = true;
        params.Style |= BS_OWNERDRAW;
    }
    void ReflectedMessage(TMessage& message) override
    {
        reflected.push_back(message.Msg);
        if (message.Msg == CN_COMMAND)
            lastCode = HIWORD(message.WParam);
        if (message.Msg == CN_DRAWITEM) {
            const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(message.LParam);
            drawnWindow = draw->hwndItem;
            FillRect(draw->hDC, &draw->rcItem, HBRUSH(GetStockObject(BLACK_BRUSH)));
            message.Result = TRUE;
            return;
        }
        TWinControl::ReflectedMessage(message);
    }
};

} // namespace

TEST(Reflection, ChildNotificationsReachTheChild)
{
    ShownForm form;
    OwnerDrawnButton button(nullptr);
    button.SetBounds(10, 10, 80, 24);
    button.Parent = &form;
    ASSERT_TRUE(PumpUntil([&] { return button.drawnWindow != nullptr; }));
    EXPECT_EQ(button.drawnWindow, HWND(button.Handle));

    button.reflected.clear();
    SendMessageW(button.Handle, BM_CLICK, 0, 0);
    EXPECT_EQ(std::count(button.reflected.begin(), button.reflected.end(), CN_COMMAND), 1);
    EXPECT_EQ(button.lastCode, UINT(BN_CLICKED));

    // A window that is not one of ours, or no window at all, is left to the default processing.
    HWND stranger =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, form.Handle, nullptr, nullptr, nullptr);
    button.reflected.clear();
    SendMessageW(form.Handle, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), LPARAM(stranger));
    SendMessageW(form.Handle, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), LPARAM(0x7FFF0001));
    EXPECT_TRUE(button.reflected.empty());
    DestroyWindow(stranger);
}

// ---------------------------------------------------------------------------------------------
// A handler that throws at WM_NCDESTROY

namespace {

// What the window's own procedure (below ours) saw when WM_NCDESTROY reached it.
struct NcDestroySeen {
    int props = -1;
    WNDPROC procedure = nullptr;
    int calls = 0;
    bool objectHadHandle = true;
};
NcDestroySeen seen;
int propsAtCreate = -1;
TWinControl* dying = nullptr;

BOOL CALLBACK CountProp(HWND, LPWSTR, HANDLE, ULONG_PTR count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int PropCount(HWND window)
{
    int count = 0;
    EnumPropsExW(window, &CountProp, reinterpret_cast<LPARAM>(&count));
    return count;
}

LRESULT CALLBACK BaseProcedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
        propsAtCreate = PropCount(window);
    if (msg == WM_NCDESTROY) {
        ++seen.calls;
        seen.props = PropCount(window);
        seen.procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
        seen.objectHadHandle = dying && dying->HandleAllocated();
    }
    return DefWindowProcW(window, msg, wParam, lParam);
}

class ThrowingAtNcDestroy : public TWinControl {
public:
    using TWinControl::TWinControl;

protected:
    void CreateParams(TCreateParams& params) override
    {
        TWinControl::CreateParams(params);
        params.WinClassName = L"QlvnTestBase";
        params.SystemClass = true; // subclassed: ours sits on top of BaseProcedure
    }
    void WndProc(TMessage& message) override
    {
        if (message.Msg == WM_NCDESTROY)
            throw std::runtime_error("handler failed");
        TWinControl::WndProc(message);
    }
};

std::vector<std::string> reports;
void RecordReport(const char* expression, const char* source)
{
    reports.push_back(std::string(expression) + " @ " + source);
}

} // namespace

TEST(NcDestroy, ThrowingHandlerStillLetsGoOfTheWindow)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &BaseProcedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"QlvnTestBase";
    RegisterClassW(&wc);
    ShownForm form;
    ThrowingAtNcDestroy control(nullptr);
    control.Parent = &form;
    HWND window = control.Handle;
    ASSERT_GT(PropCount(window), propsAtCreate); // ours is there

    reports.clear();
    seen = NcDestroySeen();
    dying = &control;
    const uint32_t catches = platform::EntryCatchCount();
    platform::AssertionReporter previous = platform::SetAssertionReporter(&RecordReport);
    DestroyWindow(window);
    platform::SetAssertionReporter(previous);
    dying = nullptr;

    EXPECT_FALSE(control.HandleAllocated());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(seen.calls, 1);                  // the window's own processing still had the message
    EXPECT_EQ(seen.props, propsAtCreate);      // our property gone
    EXPECT_EQ(seen.procedure, &BaseProcedure); // the procedure put back
    EXPECT_FALSE(seen.objectHadHandle);
    EXPECT_EQ(platform::EntryCatchCount(), catches + 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "exception: handler failed @ TWinControl::WindowProcedure");
}

// ---------------------------------------------------------------------------------------------
// Hints

namespace {

BOOL CALLBACK FindTooltip(HWND window, LPARAM found)
{
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    if (std::wstring(name) == TOOLTIPS_CLASSW)
        *reinterpret_cast<HWND*>(found) = window;
    return TRUE;
}

} // namespace

TEST(Hints, ToolsForWindowedAndWindowlessControls)
{
    ParentAndPatch f;
    SolidControl* control = f.parent;
    Patch* patch = f.patch;
    control->Hint = "Windowed";
    control->ShowHint = true;
    patch->Hint = "Windowless";
    patch->ShowHint = true;

    // The tooltip is made, and given the hints, when the pointer first comes over the form.
    HWND tooltip = nullptr;
    auto findTooltip = [&] {
        tooltip = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), &FindTooltip, reinterpret_cast<LPARAM>(&tooltip));
        return tooltip != nullptr;
    };
    EXPECT_FALSE(findTooltip());
    const TPoint over = control->ClientToScreen(TPoint(150, 100));
    MovePointer(over.x - 400, over.y);
    MovePointer(over.x, over.y);
    ASSERT_TRUE(PumpUntil(findTooltip, 10000));
    EXPECT_EQ(GetWindow(tooltip, GW_OWNER), HWND(f.form.Handle));
    ASSERT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 2);
    auto textOf = [&](int index) {
        wchar_t text[80] = {};
        TTTOOLINFOW info{};
        info.cbSize = TTTOOLINFOW_V2_SIZE;
        info.lpszText = text;
        SendMessageW(tooltip, TTM_ENUMTOOLSW, WPARAM(index), LPARAM(&info));
        return std::pair(std::wstring(text), TRect(info.rect));
    };
    EXPECT_EQ(textOf(0).first, L"Windowed");
    EXPECT_EQ(textOf(1).first, L"Windowless");
    EXPECT_EQ(textOf(1).second, TRect(30, 30, 70, 60));

    // The tool follows the control and goes with its hint.
    patch->Left = 50;
    EXPECT_EQ(textOf(1).second, TRect(50, 30, 90, 60));
    patch->ShowHint = false;
    EXPECT_EQ(SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0), 1);

    // Resting on the windowed control shows its tip: no message loop of the library's is needed.
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(tooltip) != FALSE; }, 10000));
}

namespace {

// Records the components it is told are going, and keeps a pointer it forgets then.
class Watcher : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<std::string> removed;
    TComponent* watched = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove) {
            removed.push_back(component->Name.c_str());
            if (component == watched)
                watched = nullptr;
        }
    }
};

} // namespace

TEST(Notification, SiblingsAndSubscribersLearnOfAGoingComponent)
{
    // Within one owner's tree every component hears of a sibling's end, also one owned a level down.
    auto* owner = new TComponent(nullptr);
    auto* watcher = new Watcher(owner);
    auto* group = new TComponent(owner);
    auto* deepWatcher = new Watcher(group);
    auto* item = new TComponent(owner);
    item->Name = "item";
    watcher->watched = item;
    delete item;
    EXPECT_EQ(watcher->watched, nullptr);
    EXPECT_EQ(watcher->removed, std::vector<std::string>{"item"});
    EXPECT_EQ(deepWatcher->removed, std::vector<std::string>{"item"});

    // Across trees only a subscriber hears, once; a withdrawn subscription is silent.
    auto* stranger = new TComponent(nullptr);
    stranger->Name = "stranger";
    auto* quiet = new TComponent(nullptr);
    quiet->Name = "quiet";
    stranger->FreeNotification(watcher);
    stranger->FreeNotification(watcher);
    quiet->FreeNotification(watcher);
    quiet->RemoveFreeNotification(watcher);
    delete quiet;
    delete stranger;
    EXPECT_EQ(watcher->removed, (std::vector<std::string>{"item", "stranger"}));

    // The subscriber going first drops the link: the other's end then tells nobody freed.
    auto* early = new Watcher(nullptr);
    auto* late = new TComponent(nullptr);
    late->FreeNotification(early);
    delete early;
    delete late;
    delete owner;
}

TEST(Notification, AControlForgetsItsGoingPopupMenu)
{
    TForm form(nullptr);
    auto* menu = new TPopupMenu(&form);
    auto* control = new TCustomControl(&form);
    control->PopupMenu = menu;
    delete menu;
    EXPECT_EQ(control->PopupMenu, nullptr);
}
