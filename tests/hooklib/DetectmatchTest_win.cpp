// The shipped presets and the capture on the system's own dialogs: each dialog runs modally on a
// thread of its own; a hook on that thread reports the moment it is shown, the test thread then asks
// about it and closes it with IDCANCEL.
#include "hooklib/Detect.h"
#include "hooklib/Detectmatch.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Shareddata.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The longest the test waits for a dialog to appear or to go.
constexpr DWORD waitLimit = 30000;

struct DialogRun {
    std::function<void()> show; // runs on the dialog thread and returns when the dialog is closed
    HANDLE shown = nullptr;
    HWND dialog = nullptr;
    DWORD threadId = 0;
};

DialogRun* activeRun = nullptr;
HHOOK shownHook = nullptr;

bool IsDialogClass(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return std::wstring(name) == L"#32770";
}

// The first top-level dialog of the thread whose showing has completed: from then on it and its
// controls are visible.
LRESULT CALLBACK ShownProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && activeRun && !activeRun->dialog) {
        auto* message = reinterpret_cast<CWPRETSTRUCT*>(lParam);
        if (message->message == WM_WINDOWPOSCHANGED && message->lParam) {
            auto* pos = reinterpret_cast<WINDOWPOS*>(message->lParam);
            if ((pos->flags & SWP_SHOWWINDOW) && !(GetWindowLongW(message->hwnd, GWL_STYLE) & WS_CHILD) &&
                IsDialogClass(message->hwnd)) {
                activeRun->dialog = message->hwnd;
                SetEvent(activeRun->shown);
            }
        }
    }
    return CallNextHookEx(shownHook, code, wParam, lParam);
}

DWORD WINAPI DialogThread(void* parameter)
{
    auto* run = static_cast<DialogRun*>(parameter);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    shownHook = SetWindowsHookExW(WH_CALLWNDPROCRET, ShownProc, nullptr, GetCurrentThreadId());
    run->show();
    UnhookWindowsHookEx(shownHook);
    CoUninitialize();
    return 0;
}

BOOL CALLBACK CancelWindow(HWND window, LPARAM)
{
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

// Shows the dialog on its own thread, hands it to the check while it is on screen, then cancels it.
void WithShownDialog(const std::function<void()>& show, const std::function<void(HWND)>& check)
{
    DialogRun run;
    run.show = show;
    run.shown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    activeRun = &run;
    HANDLE thread = CreateThread(nullptr, 0, DialogThread, &run, 0, &run.threadId);
    ASSERT_NE(thread, nullptr);
    bool shown = WaitForSingleObject(run.shown, waitLimit) == WAIT_OBJECT_0;
    EXPECT_TRUE(shown) << "the dialog did not appear";
    if (shown)
        check(run.dialog);
    if (shown)
        PostMessageW(run.dialog, WM_COMMAND, IDCANCEL, 0);
    else
        EnumThreadWindows(run.threadId, CancelWindow, 0);
    EXPECT_EQ(WaitForSingleObject(thread, waitLimit), WAIT_OBJECT_0) << "the dialog did not close";
    activeRun = nullptr;
    CloseHandle(thread);
    CloseHandle(run.shown);
}

// The Explorer-style Open or Save dialog.
void ShowFileDialog(bool save)
{
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFilter = L"Text\0*.txt\0All\0*.*\0";
    ofn.Flags = OFN_EXPLORER | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (save)
        GetSaveFileNameW(&ofn);
    else
        GetOpenFileNameW(&ofn);
}

void ShowOpen()
{
    ShowFileDialog(false);
}

void ShowSave()
{
    ShowFileDialog(true);
}

UINT_PTR CALLBACK PassingHook(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// A hook without OFN_EXPLORER asks for the Windows 3.1 layout.
void ShowOldOpen()
{
    char file[MAX_PATH] = {};
    OPENFILENAMEA ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFilter = "Text\0*.txt\0";
    ofn.Flags = OFN_ENABLEHOOK;
    ofn.lpfnHook = PassingHook;
    GetOpenFileNameA(&ofn);
}

void ShowBrowseFolder(UINT flags)
{
    BROWSEINFOW info = {};
    info.lpszTitle = L"Pick a folder";
    info.ulFlags = flags;
    if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info))
        CoTaskMemFree(list);
}

void ShowMessageBox()
{
    MessageBoxW(nullptr, L"Nothing to see here.", L"Note", MB_OKCANCEL | MB_ICONINFORMATION);
}

INT_PTR CALLBACK OrdinaryProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(window, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// An in-memory dialog template: a caption, a label, an edit box, a list box, two combo boxes and three
// buttons, 420 x 320 dialog units.
std::vector<WORD> OrdinaryTemplate()
{
    std::vector<WORD> t;
    auto put32 = [&t](DWORD v) {
        t.push_back(LOWORD(v));
        t.push_back(HIWORD(v));
    };
    auto text = [&t](const wchar_t* s) {
        for (; *s; ++s)
            t.push_back(WORD(*s));
        t.push_back(0);
    };
    struct Item {
        WORD atom;
        const wchar_t* caption;
        WORD id;
        DWORD style;
        short x, y, cx, cy;
    };
    const Item items[] = {
        {0x0082, L"Name:", 100, 0, 10, 10, 60, 12},
        {0x0081, L"", 101, WS_BORDER | ES_AUTOHSCROLL, 80, 10, 200, 14},
        {0x0083, L"", 102, WS_BORDER | LBS_NOTIFY, 10, 40, 200, 120},
        {0x0085, L"", 103, CBS_DROPDOWNLIST, 220, 40, 150, 100},
        {0x0085, L"", 104, CBS_DROPDOWN, 220, 70, 150, 100},
        {0x0080, L"OK", IDOK, BS_DEFPUSHBUTTON, 200, 290, 60, 16},
        {0x0080, L"Cancel", IDCANCEL, BS_PUSHBUTTON, 270, 290, 60, 16},
        {0x0080, L"Apply", 105, BS_PUSHBUTTON, 340, 290, 60, 16},
    };
    put32(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE);
    put32(0);
    t.push_back(WORD(std::size(items)));
    t.push_back(0); // x
    t.push_back(0); // y
    t.push_back(420);
    t.push_back(320);
    t.push_back(0); // no menu
    t.push_back(0); // the dialog class
    text(L"Options");
    t.push_back(8);
    text(L"MS Shell Dlg");
    for (const Item& item : items) {
        if (t.size() % 2)
            t.push_back(0); // items start on a DWORD boundary
        put32(WS_CHILD | WS_VISIBLE | WS_TABSTOP | item.style);
        put32(0);
        t.push_back(WORD(item.x));
        t.push_back(WORD(item.y));
        t.push_back(WORD(item.cx));
        t.push_back(WORD(item.cy));
        t.push_back(item.id);
        t.push_back(0xFFFF);
        t.push_back(item.atom);
        text(item.caption);
        t.push_back(0); // no creation data
    }
    return t;
}

void ShowOrdinaryDialog()
{
    std::vector<WORD> t = OrdinaryTemplate();
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(t.data()), nullptr,
                            OrdinaryProc, 0);
}

// The program folder's template file: data\detect.set of the source tree above the test program.
AnsiString ShippedTemplates()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    while (!folder.empty()) {
        size_t cut = folder.find_last_of(L'\\');
        if (cut == std::wstring::npos)
            break;
        folder.resize(cut);
        std::wstring candidate = folder + L"\\data\\detect.set";
        if (GetFileAttributesW(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) {
            char narrow[MAX_PATH * 2] = {};
            WideCharToMultiByte(CP_ACP, 0, candidate.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
            return AnsiString(narrow);
        }
    }
    return AnsiString();
}

std::string S(const kl& text)
{
    return text.ToAnsiString().str();
}

uintptr_t W(HWND window)
{
    return reinterpret_cast<uintptr_t>(window);
}

class RealDialogs : public ::testing::Test {
protected:
    vDKCore settings;

    void SetUp() override
    {
        WindowTreeSeam.Set(nullptr);
        AnsiString file = ShippedTemplates();
        ASSERT_FALSE(file.IsEmpty()) << "data\\detect.set not found above the test program";
        ASSERT_TRUE(LoadDetectFile(settings, file));
    }

    // The kind the launcher would answer, with the template that matched.
    void ExpectKind(HWND dialog, uint8_t kind, const char* templatePrefix)
    {
        EXPECT_EQ(QueryDialogKind(settings, W(dialog)), kind) << S(settings.matcherNotes);
        EXPECT_EQ(S(settings.matchedTemplateName).rfind(templatePrefix, 0), 0u)
            << S(settings.matchedTemplateName);
    }

    // The file-name box that the matched template's class specs lead to.
    uintptr_t FileNameBox(HWND dialog)
    {
        vDialogDetectorSet* detector = DetectTemplates(settings).FindByName(settings.matchedTemplateName);
        if (!detector)
            return 0;
        kl specs = detector->editBoxClassName;
        FOBJLIST<kl> pieces;
        specs.SplitPlain(pieces, ';');
        pieces.Add(kl("*,Edit,*")); // what the navigation falls back on
        for (auto* n = pieces.Head; n; n = n->Next)
            if (uintptr_t found = FindChildByClassSpec(W(dialog), n->Item->ToAnsiString()))
                return found;
        return 0;
    }
};

// The box of the Explorer-style dialogs is the edit inside the name combo box (control 1148), of the
// old-style dialog the edit control 1152.
bool IsFileNameEdit(uintptr_t found)
{
    for (HWND window = reinterpret_cast<HWND>(found); window; window = GetParent(window)) {
        int id = GetDlgCtrlID(window);
        if (id == 1148 || id == 1152)
            return true;
        if (!(GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
            break;
    }
    return false;
}

} // namespace

TEST_F(RealDialogs, OpenDialogIsAFileDialog)
{
    WithShownDialog(ShowOpen, [&](HWND dialog) {
        ExpectKind(dialog, dkFileDialog, "_OpenSave");
        uintptr_t box = FileNameBox(dialog);
        EXPECT_EQ(GetWindowClassAsString(box), "Edit");
        EXPECT_TRUE(IsFileNameEdit(box));
    });
}

TEST_F(RealDialogs, SaveDialogIsAFileDialog)
{
    WithShownDialog(ShowSave, [&](HWND dialog) {
        ExpectKind(dialog, dkFileDialog, "_OpenSave");
        EXPECT_TRUE(IsFileNameEdit(FileNameBox(dialog)));
    });
}

TEST_F(RealDialogs, OldStyleOpenDialogIsAFileDialog)
{
    WithShownDialog(ShowOldOpen, [&](HWND dialog) {
        EXPECT_EQ(DetectDialogKind(settings, W(dialog)), dkFileDialog) << S(settings.matcherNotes);
        EXPECT_EQ(S(settings.matchedTemplateName).rfind("_OpenSave", 0), 0u);
        EXPECT_TRUE(IsFileNameEdit(FileNameBox(dialog)));
    });
}

TEST_F(RealDialogs, BrowseForFolderDialogsAreFolderDialogs)
{
    for (UINT flags :
         {UINT(BIF_RETURNONLYFSDIRS), UINT(BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX)}) {
        SCOPED_TRACE(flags);
        WithShownDialog([flags] { ShowBrowseFolder(flags); },
                        [&](HWND dialog) { ExpectKind(dialog, dkBrowseFolder, "_BrowseForFolder"); });
    }
}

TEST_F(RealDialogs, MessageBoxesAndOrdinaryDialogsAreNotRecognised)
{
    for (auto show : {ShowMessageBox, ShowOrdinaryDialog}) {
        WithShownDialog(show, [&](HWND dialog) {
            EXPECT_EQ(DetectDialogKind(settings, W(dialog)), dkNone) << S(settings.matchedTemplateName);
            EXPECT_EQ(S(settings.matchedTemplateName), "");
            EXPECT_EQ(QueryDialogKind(settings, W(dialog)), dkNone);
        });
    }
}

// A template captured from the dialog recognises it: executable, class, title and child counts as
// the capture found them. The executable is the lower-cased base name, not the process's path.
TEST_F(RealDialogs, CapturedTemplateRecognisesItsDialog)
{
    WithShownDialog(ShowOpen, [&](HWND dialog) {
        // The dialog's own thread may still be building its folder view (its list's header comes and
        // goes while Wine browses to the first folder): the capture waits until the children stay
        // the same for a moment, as a user's capture would.
        std::string before;
        for (int i = 0; i < 40; ++i) {
            vDialogDetectorSet probe;
            FillDetectorSetFromWindow(probe, W(dialog));
            const std::string now = GetDetectorSetText(probe).str();
            if (now == before)
                break;
            before = now;
            Sleep(150);
        }
        auto* captured = new vDialogDetectorSet;
        captured->Name = "FileOpenDialog1";
        FillDetectorSetFromWindow(*captured, W(dialog));

        wchar_t title[256] = {};
        GetWindowTextW(dialog, title, 256);
        char narrow[512] = {};
        WideCharToMultiByte(CP_ACP, 0, title, -1, narrow, sizeof narrow, nullptr, nullptr);
        EXPECT_EQ(S(captured->titleMask), std::string(narrow) + "*");
        EXPECT_EQ(S(captured->className), "#32770");
        EXPECT_EQ(S(captured->appMask), "hooklib_tests.exe");
        bool hasView = false;
        for (auto* n = captured->rules.Head; n; n = n->Next)
            if (S(n->Item->className) == "SHELLDLL_DefView")
                hasView = n->Item->minCount == 1 && n->Item->maxCount == 1;
        EXPECT_TRUE(hasView) << GetDetectorSetText(*captured).str();

        DetectTemplates(settings).Clear();
        DetectTemplates(settings).Add(captured);
        EXPECT_EQ(DetectDialogKind(settings, W(dialog)), dkFileDialog) << S(settings.matcherNotes);
        EXPECT_EQ(S(settings.matchedTemplateName), "FileOpenDialog1");

        // A control of the dialog leads back to it; its class spec finds it again.
        uintptr_t box = FileNameBox(dialog);
        EXPECT_EQ(FindDialogAncestor(box), W(dialog));
        HWND firstChild = GetWindow(dialog, GW_CHILD);
        while (firstChild && !IsWindowVisible(firstChild))
            firstChild = GetWindow(firstChild, GW_HWNDNEXT);
        ASSERT_NE(firstChild, nullptr);
        AnsiString spec = BuildClassSpec(W(firstChild));
        EXPECT_EQ(spec.str().front(), ',');
        EXPECT_EQ(FindChildByClassSpec(W(dialog), spec), W(firstChild));
    });
}

// The user's template file damaged, with no ".bak" copy: the shipped templates stand in for it, and
// a standard Open dialog is recognised.
TEST(ShippedTemplates, StandInForADamagedFileWithoutACopy)
{
    WindowTreeSeam.Set(nullptr);
    TempFolder folder;
    vDKCore settings;
    settings.templatesFile = folder.Name("detect.set");
    std::ofstream(settings.templatesFile.c_str(), std::ios::binary) << "DDS{name='_OpenSave';type=0;";
    const std::string shipped = ShippedTemplates().str();
    ASSERT_FALSE(shipped.empty()) << "data\\detect.set not found above the test program";
    AnsiString notice;
    ASSERT_TRUE(
        LoadDetectFileOrShipped(settings, AnsiString(shipped.substr(0, shipped.rfind('\\'))), notice));
    EXPECT_NE(notice.str().find(settings.templatesFile.str()), std::string::npos) << notice.str();
    WithShownDialog(ShowOpen, [&](HWND dialog) {
        EXPECT_EQ(QueryDialogKind(settings, W(dialog)), dkFileDialog) << S(settings.matcherNotes);
    });
}
