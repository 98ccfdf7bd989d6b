#include "kelmlib/base/Vmsgbox.h"

#include "classlib/win/Forms.h"
#include "support/DialogWatcher_win.h"

#include <gtest/gtest.h>

namespace {

struct SeenBox {
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    bool yes = false, no = false, cancel = false;
};

// Notes what the box shows and presses one of its buttons.
std::function<bool(HWND)> Answer(SeenBox& seen, int button)
{
    return [&seen, button](HWND box) {
        seen.caption = DialogWatcher::Text(box);
        seen.text = DialogWatcher::Text(GetDlgItem(box, 0xFFFF));
        seen.owner = GetWindow(box, GW_OWNER);
        seen.yes = GetDlgItem(box, IDYES) != nullptr;
        seen.no = GetDlgItem(box, IDNO) != nullptr;
        seen.cancel = GetDlgItem(box, IDCANCEL) != nullptr;
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(GetDlgItem(box, button)));
        return true;
    };
}

} // namespace

// The one test that shows real boxes: the application object shows them in a process without a
// main form (as inside a foreign process) and with one; the watcher answers them.
TEST(VmsgboxWin, RealBoxesThroughTheApplicationObject)
{
    ASSERT_EQ(Application->MainForm, nullptr);
    {
        SeenBox seen;
        DialogWatcher watcher(Answer(seen, IDNO));
        bool cancelled = true;
        EXPECT_FALSE(AskYesNoCancel("Удалить запись?", cancelled, "Вопрос"));
        EXPECT_FALSE(cancelled);
        ASSERT_TRUE(watcher.Handled());
        EXPECT_EQ(seen.caption, "Вопрос");
        EXPECT_EQ(seen.text, "Удалить запись?");
        EXPECT_EQ(seen.owner, nullptr);
        EXPECT_TRUE(seen.yes && seen.no && seen.cancel);
    }
    {
        TForm form(nullptr);
        HWND formWindow = form.Handle; // hidden, so not the active window
        Application->MainForm = &form;
        SeenBox seen;
        DialogWatcher watcher(Answer(seen, IDYES));
        bool yes = AskYesNo("Продолжить?");
        Application->MainForm = nullptr;
        EXPECT_TRUE(yes);
        ASSERT_TRUE(watcher.Handled());
        EXPECT_EQ(seen.caption, "Stop");
        EXPECT_EQ(seen.owner, formWindow);
        EXPECT_FALSE(seen.cancel);
    }
}
