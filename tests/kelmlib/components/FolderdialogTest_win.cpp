#include "kelmlib/components/Folderdialog_win.h"

#include "kelmlib/base/Vmsgbox.h"

#include "classlib/win/ExtCtrls.h"
#include "classlib/win/StdCtrls.h"

#include "support/DialogWatcher_win.h"
#include "support/ShownForm_win.h"
#include "support/TempFolder.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Wine's Browse-for-folder dialog (measured with Wine 8): a "#32770" window whose direct children
// are the tree (SysTreeView32, 14145), the title (Static 14146), the status text (Static 14147:
// shown in the older style, hidden but still holding its text in the newer one), the label and edit
// field of BIF_EDITBOX (14148 and 14149: hidden without the flag), OK (1) and Cancel (2). The
// newer style adds a "make new folder" button (14150); the older one (291 x 318 pixels) cannot be
// resized, and a window moved with SetWindowPos keeps its children where they were.
constexpr int treeId = 14145;
constexpr int statusId = 14147;
constexpr int editId = 14149;

std::string StatusText(HWND dialog)
{
    char text[MAX_PATH] = {};
    GetDlgItemTextA(dialog, statusId, text, MAX_PATH);
    return text;
}

void PressOk(HWND dialog)
{
    SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

std::string ProgramFolder()
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\'));
}

std::string CurrentFolder()
{
    char path[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, path);
    return path;
}

// The BFFM_SETSELECTIONA requests sent on this thread while it lives, each as its path; a request
// whose wParam is not TRUE (a path, not an item ID list) is written down as "(not a path)".
struct SelectionRequests {
    std::vector<std::string> texts;
    HHOOK hook = nullptr;
    static inline SelectionRequests* current = nullptr;

    SelectionRequests()
    {
        current = this;
        hook = SetWindowsHookExA(WH_CALLWNDPROC, &Seen, nullptr, GetCurrentThreadId());
    }
    ~SelectionRequests()
    {
        UnhookWindowsHookEx(hook);
        current = nullptr;
    }
    static LRESULT CALLBACK Seen(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && current && sent->message == BFFM_SETSELECTIONA)
            current->texts.push_back(sent->wParam == TRUE ? reinterpret_cast<const char*>(sent->lParam)
                                                          : "(not a path)");
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

// Two folders side by side under the drive's root: Wine's tree finds a folder by its item ID, which
// holds the folder's times, last access included, and the first reading of a new folder moves that
// time; read once here, the folders keep it, and nothing else changes them there.
struct TwoFolders {
    const std::string root = "C:\\qlvn-folderdialog-" + std::to_string(GetCurrentProcessId());
    const std::string first = root + "\\first";
    const std::string second = root + "\\second";

    TwoFolders()
    {
        fs::create_directories(first);
        fs::create_directories(second);
        std::error_code listed;
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(root), listed))
            (void)entry;
    }
    ~TwoFolders()
    {
        std::error_code ignored;
        fs::remove_all(fs::path(root), ignored);
    }
};

TEST(BrowseForDirectory, OpensAtTheFolderAndAnswersThePickedOne)
{
    TwoFolders folders;
    struct Case {
        bool editBox;
        bool cancel;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(testing::Message() << "edit box " << c.editBox << ", cancel " << c.cancel);
        SelectionRequests requests;
        std::string opened, picked;
        bool editShown = !c.editBox;
        DialogWatcher watcher([&](HWND dialog) {
            const std::string status = StatusText(dialog);
            if (opened.empty()) {
                if (status != folders.first)
                    return false;
                // The user picks the folder beside the one the dialog opened at.
                opened = status;
                editShown = IsWindowVisible(GetDlgItem(dialog, editId));
                HWND tree = GetDlgItem(dialog, treeId);
                const HTREEITEM at = TreeView_GetSelection(tree);
                HTREEITEM other = TreeView_GetNextSibling(tree, at);
                TreeView_SelectItem(tree, other ? other : TreeView_GetPrevSibling(tree, at));
                return false;
            }
            if (status == opened)
                return false; // the selection has not been reported yet
            picked = status;
            if (c.cancel)
                SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
            else
                PressOk(dialog);
            return true;
        });
        const AnsiString chosen =
            BrowseForDirectory("Pick a folder", folders.first.c_str(), nullptr, c.editBox);
        EXPECT_FALSE(watcher.GaveUp());
        EXPECT_EQ(requests.texts, std::vector<std::string>{folders.first});
        EXPECT_EQ(opened, folders.first);
        EXPECT_EQ(picked, folders.second); // shown as the status text
        EXPECT_EQ(chosen, c.cancel ? "" : folders.second);
        EXPECT_EQ(editShown, c.editBox);
    }
}

TEST(BrowseForDirectory, WithoutAFolderOpensAtTheProgramsFolderWhichBecomesCurrent)
{
    SetCurrentDirectoryA("C:\\");
    SelectionRequests requests;
    std::string opened;
    int settled = 0;
    DialogWatcher watcher([&](HWND dialog) {
        // Wine's tree cannot read every drive (here the one the program lies on: "Read access denied
        // for device Z:\\") and then stops on the way to the folder: at the drive, or at a folder
        // beside one on the way that it selected while it opened their parent.
        if (requests.texts.empty() || StatusText(dialog).empty() || ++settled < 25)
            return false;
        opened = StatusText(dialog);
        SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        return true;
    });
    EXPECT_EQ(BrowseForDirectory("", "", nullptr, false), "");
    EXPECT_FALSE(watcher.GaveUp());
    EXPECT_EQ(requests.texts, std::vector<std::string>{ProgramFolder()});
    // The folder asked for is what the request above shows; where the tree stops is the system's.
    EXPECT_EQ(opened.substr(0, 3), ProgramFolder().substr(0, 3)) << opened;
    EXPECT_EQ(CurrentFolder(), ProgramFolder());
}

std::string callbackData;

int CALLBACK NoteInitialFolder(HWND, UINT message, LPARAM, LPARAM folder)
{
    if (message == BFFM_INITIALIZED)
        callbackData = reinterpret_cast<const char*>(folder);
    return 0;
}

TEST(BrowseForDirectory, AGivenCallbackGetsTheFolderAsItsData)
{
    TwoFolders folders;
    callbackData.clear();
    DialogWatcher watcher([](HWND dialog) {
        PressOk(dialog);
        return true;
    });
    SetCurrentDirectoryA("C:\\");
    BrowseForDirectory("", folders.second.c_str(), NoteInitialFolder, false);
    EXPECT_EQ(callbackData, folders.second);
    EXPECT_EQ(CurrentFolder(), ProgramFolder());
}

// What the extended dialog looked like once it had selected the description's folder.
struct ExtDialog {
    RECT box{};
    RECT tree{};
    HWND dialog = nullptr;
    HWND controlParent = nullptr;
    RECT control{}; // in the dialog's client coordinates
    bool controlShown = false;
    bool okIsTheButton = false; // the docked control does not take its identifier
    std::string status;
};

ExtDialog RunExt(BRSTRUCT& description, AnsiString* chosen = nullptr)
{
    ExtDialog seen;
    DialogWatcher watcher([&](HWND dialog) {
        if (StatusText(dialog) != description.Folder.str())
            return false;
        seen.dialog = dialog;
        seen.status = StatusText(dialog);
        GetWindowRect(dialog, &seen.box);
        GetWindowRect(GetDlgItem(dialog, treeId), &seen.tree);
        if (TWinControl* control = description.Control) {
            HWND window = control->Handle;
            seen.controlParent = GetParent(window);
            seen.controlShown = IsWindowVisible(window);
            char name[16] = {};
            GetClassNameA(GetDlgItem(dialog, IDOK), name, 16);
            seen.okIsTheButton = std::string(name) == "Button";
            GetWindowRect(window, &seen.control);
            MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&seen.control), 2);
        }
        PressOk(dialog);
        return true;
    });
    const AnsiString answer = BrowseForDirectoryExt(&description);
    EXPECT_FALSE(watcher.GaveUp());
    if (chosen)
        *chosen = answer;
    return seen;
}

TEST(BrowseForDirectoryExt, DocksTheControlUnderTheTreeAndGivesItBack)
{
    TwoFolders folders;
    BRSTRUCT description;
    description.Folder = folders.second.c_str();
    description.Title = "Where to";
    description.X = 150;
    description.Y = 120;
    AnsiString chosen;
    const ExtDialog plain = RunExt(description, &chosen);
    EXPECT_EQ(chosen, folders.second);
    EXPECT_EQ(plain.status, folders.second);
    const int width = plain.box.right - plain.box.left, height = plain.box.bottom - plain.box.top;
    EXPECT_GT(height, 0);
    // Without a control the dialog stays where the system put it.
    EXPECT_FALSE(plain.box.left == 150 && plain.box.top == 120);

    ShownForm form;
    auto* panel = new TPanel(&form);
    panel->SetBounds(10, 10, 100, 40);
    panel->Parent = &form;
    PumpPending();
    description.Control = panel;
    struct Case {
        int x, y;
        POINT corner;
    };
    ASSERT_TRUE(PlacePointer(210, 160));
    for (const Case c : {Case{150, 120, {150, 120}}, Case{-1, 0, {210, 160}}}) {
        SCOPED_TRACE(c.x);
        description.X = c.x;
        description.Y = c.y;
        const ExtDialog docked = RunExt(description, &chosen);
        EXPECT_EQ(chosen, folders.second);
        EXPECT_EQ(docked.box.left, c.corner.x);
        EXPECT_EQ(docked.box.top, c.corner.y);
        EXPECT_EQ(docked.box.right - docked.box.left, width);
        EXPECT_EQ(docked.box.bottom - docked.box.top, height + 40 + 5);
        EXPECT_EQ(docked.controlParent, docked.dialog);
        EXPECT_TRUE(docked.controlShown);
        EXPECT_TRUE(docked.okIsTheButton);
        EXPECT_EQ(docked.control.left, docked.tree.left - docked.box.left);
        EXPECT_EQ(docked.control.top, height - 40 - 5);
        EXPECT_EQ(docked.control.right - docked.control.left, docked.tree.right - docked.tree.left);
        EXPECT_EQ(docked.control.bottom - docked.control.top, 40);
        // Afterwards the control has no parent, and the application can place it again.
        EXPECT_EQ(panel->Parent, nullptr);
        panel->Parent = &form;
        PumpPending();
        ASSERT_TRUE(panel->HandleAllocated());
        EXPECT_EQ(GetParent(panel->Handle), form.Handle);
        EXPECT_TRUE(IsWindowVisible(panel->Handle));
    }
}

// Every box the library shows is answered by the test and written down.
struct Boxes {
    struct Box {
        std::string text, caption;
        int flags;
    };
    std::vector<Box> shown;
    int answer = idNo;
    MessageBoxFunc old;

    Boxes()
    {
        old = SetMessageBoxFunc([this](const AnsiString& text, const AnsiString& caption, int flags) {
            shown.push_back({text.str(), caption.str(), flags});
            return answer;
        });
    }
    ~Boxes() { SetMessageBoxFunc(old); }
};

TEST(AskCreateFolder, AsksOnlyForAMissingFolderAndReportsAFailure)
{
    TempFolder temp;
    const std::string base = temp.Path().string();
    std::ofstream(temp.Path() / "blocker") << "a file where a folder must go";
    struct Case {
        std::string path;
        int answer;
        bool result;
        std::vector<std::string> boxes; // caption: text
        bool made;
    };
    const std::string question = "Stop: Папка '";
    const Case cases[] = {
        {base + "\\file.txt", idYes, true, {}, true},
        {"file.txt", idYes, true, {}, false}, // a bare name lies in the current folder
        {base + "\\no\\sub\\file.txt",
         idNo,
         true,
         {question + base + "\\no\\sub' не существует, создать ?"},
         false},
        {base + "\\yes\\sub\\file.txt",
         idYes,
         true,
         {question + base + "\\yes\\sub' не существует, создать ?"},
         true},
        {base + "\\blocker\\sub\\file.txt",
         idYes,
         false,
         {question + base + "\\blocker\\sub' не существует, создать ?",
          "Stop: невозможно создать папку: " + base + "\\blocker\\sub"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Boxes boxes;
        boxes.answer = c.answer;
        EXPECT_EQ(AskCreateFolder(kl(c.path.c_str())), c.result);
        std::vector<std::string> shown;
        for (const Boxes::Box& box : boxes.shown)
            shown.push_back(box.caption + ": " + box.text);
        EXPECT_EQ(shown, c.boxes);
        if (boxes.shown.size() == 2) {
            EXPECT_EQ(boxes.shown[1].flags & 0xF0, mbIconHand);
        }
        if (c.path.rfind(base, 0) == 0) {
            EXPECT_EQ(fs::is_directory(fs::path(c.path).parent_path()), c.made);
        }
    }
}

} // namespace

namespace {

// A window that writes down the status texts it is given, as the dialog would show them.
struct StatusWindow {
    static inline std::vector<std::string>* shown = nullptr;
    HWND window = nullptr;

    explicit StatusWindow(std::vector<std::string>& texts)
    {
        shown = &texts;
        WNDCLASSA type{};
        type.lpfnWndProc = &Proc;
        type.hInstance = GetModuleHandleA(nullptr);
        type.lpszClassName = "QlvnStatusWindow";
        RegisterClassA(&type);
        window =
            CreateWindowA("QlvnStatusWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, type.hInstance, nullptr);
    }
    ~StatusWindow()
    {
        DestroyWindow(window);
        shown = nullptr;
    }
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == BFFM_SETSTATUSTEXTA && shown)
            shown->push_back(reinterpret_cast<const char*>(lParam));
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

} // namespace

TEST(BrowseForDirectory, ASelectionWithoutAPathEmptiesTheStatusText)
{
    // The computer's own shell folder has no path of the file system: the status line must not go
    // on showing the folder selected before it.
    PIDLIST_ABSOLUTE folder = nullptr, computer = nullptr;
    const std::string path = ProgramFolder();
    ASSERT_EQ(SHParseDisplayName(fs::path(path).wstring().c_str(), nullptr, &folder, 0, nullptr), S_OK);
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer), S_OK);
    const BRSTRUCT description;
    for (BFFCALLBACK callback : {&BrowseForDirectoryCallback, &BrowseForDirectoryExtCallback}) {
        std::vector<std::string> shown;
        StatusWindow dialog(shown);
        ASSERT_NE(dialog.window, nullptr);
        const LPARAM data = callback == &BrowseForDirectoryCallback ? 0 : LPARAM(&description);
        EXPECT_EQ(callback(dialog.window, BFFM_SELCHANGED, LPARAM(folder), data), 0);
        EXPECT_EQ(callback(dialog.window, BFFM_SELCHANGED, LPARAM(computer), data), 0);
        EXPECT_EQ(shown, (std::vector<std::string>{path, ""}));
    }
    CoTaskMemFree(computer);
    CoTaskMemFree(folder);
}

TEST(BrowseForDirectoryExt, WhatTheUserSetInTheDockedControlOutlivesTheDialog)
{
    // The dialog's windows go when it closes, the docked control's with them: the choices the user
    // made in it are still there for the application to read.
    TwoFolders folders;
    ShownForm form;
    auto* panel = new TPanel(&form);
    panel->SetBounds(10, 10, 200, 40);
    panel->Parent = &form;
    auto* box = new TCheckBox(&form);
    box->SetBounds(5, 5, 150, 20);
    box->Parent = panel;
    PumpPending();
    BRSTRUCT description;
    description.Control = panel;
    description.Folder = folders.first.c_str();
    description.X = 100;
    description.Y = 100;
    DialogWatcher watcher([&](HWND dialog) {
        if (StatusText(dialog) != folders.first)
            return false;
        SendMessageA(box->Handle, BM_CLICK, 0, 0);
        PressOk(dialog);
        return true;
    });
    EXPECT_EQ(BrowseForDirectoryExt(&description), folders.first);
    EXPECT_FALSE(watcher.GaveUp());
    EXPECT_TRUE(box->Checked);
    panel->Parent = &form;
    PumpPending();
    EXPECT_TRUE(box->Checked);
    EXPECT_EQ(IsDlgButtonChecked(GetParent(box->Handle), GetDlgCtrlID(box->Handle)), BST_CHECKED);
}
