// The edit engine's caret and the desktop's blink time under the real system: the engine owns them
// only while it has the focus.
#include "kelmlib/display/Vcldriver_win.h"
#include "kelmlib/edit/Veditengine.h"

#include "support/ShownForm_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

namespace {

// The window that shows the calling thread's caret, or null when the thread has none.
HWND CaretWindow()
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetCurrentThreadId(), &info) ? info.hwndCaret : nullptr;
}

// An engine drawing through a GDI driver into a shown form, with one line and its caret rectangle
// right of the gutter.
struct FocusedEngine {
    VCLDisplayDriver driver;
    std::unique_ptr<vEditEngine> engine = std::make_unique<vEditEngine>();

    explicit FocusedEngine(HWND window)
    {
        driver.Common = &engine->CanvasSet;
        engine->CanvasSet.Window = window;
        engine->Driver = &driver;
        engine->CaretRect = {10, 2, 12, 18};
        engine->CaretBlinkTime = 777;
    }
    ~FocusedEngine()
    {
        if (engine)
            engine->Driver = nullptr;
    }
};

class EditFocusTest : public testing::Test {
protected:
    ShownForm form{140, 140, 300, 120};
    UINT systemBlink = GetCaretBlinkTime();

    ~EditFocusTest() override
    {
        SetCaretBlinkTime(systemBlink);
        DestroyCaret();
    }
};

TEST_F(EditFocusTest, GainingMakesTheCaretAndLosingDestroysItAndGivesTheBlinkTimeBack)
{
    FocusedEngine e(form.Handle);
    e.engine->SetFocus(true);
    EXPECT_EQ(CaretWindow(), form.Handle);
    POINT at{};
    ASSERT_TRUE(GetCaretPos(&at));
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 2);
    EXPECT_EQ(GetCaretBlinkTime(), 777u);

    e.engine->SetFocus(false);
    EXPECT_EQ(CaretWindow(), nullptr);
    EXPECT_EQ(GetCaretBlinkTime(), systemBlink);
}

TEST_F(EditFocusTest, DestroyingAFocusedEngineGivesTheBlinkTimeBack)
{
    FocusedEngine e(form.Handle);
    e.engine->SetFocus(true);
    ASSERT_EQ(GetCaretBlinkTime(), 777u);
    e.engine->Driver = nullptr; // the caret calls need no driver; the window is the canvas set's
    e.engine.reset();
    EXPECT_EQ(CaretWindow(), nullptr);
    EXPECT_EQ(GetCaretBlinkTime(), systemBlink);
}

// Another control of the thread shows its caret: an engine that never had the focus, destroyed or
// told that it lost the focus, leaves that caret and the blink time alone.
TEST_F(EditFocusTest, AnUnfocusedEngineLeavesAnotherControlsCaret)
{
    HWND other = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, form.Handle, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(CreateCaret(other, nullptr, 1, 12));
    SetCaretBlinkTime(600);
    {
        FocusedEngine e(form.Handle);
        e.engine->SetFocus(false);
        EXPECT_EQ(CaretWindow(), other);
    }
    EXPECT_EQ(CaretWindow(), other);
    EXPECT_EQ(GetCaretBlinkTime(), 600u);
    DestroyCaret();
    DestroyWindow(other);
}

} // namespace
