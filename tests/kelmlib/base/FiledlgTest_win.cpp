/*
 * Drives the real common file dialogs from inside a test. FileDlg does not return until its dialog
 * closes, so each test first sets up a DialogWatcher whose callback answers the window. Afterwards
 * the test checks that the callback ran and compares the returned path.
 */
#include "kelmlib/base/Filedlg_win.h"

#include "support/DialogWatcher_win.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The common file dialog's file-name field (a combo box in newer dialogs, an edit in older ones).
const int fileNameCombo = 0x47C;
const int fileNameEdit = 0x480;

void TypeName(HWND dialog, const wchar_t* name)
{
    HWND field = GetDlgItem(dialog, fileNameCombo);
    if (!field)
        field = GetDlgItem(dialog, fileNameEdit);
    SetWindowTextW(field, name);
}

} // namespace

TEST(Filedlg, CancelGivesTheEmptyText)
{
    std::string caption;
    DialogWatcher watcher([&caption](HWND dialog) {
        caption = DialogWatcher::Text(dialog);
        // Posted, not sent: the callback can return before the dialog acts on the button and
        // closes.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    });
    EXPECT_EQ(FileDlg(true, "Открыть список", "txt", "Тексты (*.txt)|*.txt|Все|*.*", "").str(), "");
    ASSERT_TRUE(watcher.Handled());
    EXPECT_EQ(caption, "Открыть список");
}

TEST(Filedlg, SaveAddsTheDefaultExtensionInTheInitialFolder)
{
    TempFolder folder;
    AnsiString dir(folder.Path().string());
    DialogWatcher watcher([](HWND dialog) {
        TypeName(dialog, L"список");
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return true;
    });
    AnsiString chosen = FileDlg(false, "Сохранить", "lst", "Списки (*.lst)|*.lst", dir);
    ASSERT_TRUE(watcher.Handled());
    // The name was typed without an extension; the dialog has to add lst.
    EXPECT_EQ(chosen.str(), dir.str() + "\\список.lst");
}
