// The quick-access panel as a user meets it beside the dialogs of another program (this one): docked
// at the dialog's right edge, the information strip under both, following the dialog, opened and
// closed by clicks on its side bar; the panel's own code moving the dialog to a folder; everything gone
// with the dialog; the host's floating-point word and focus untouched; no objects left behind after
// many dialogs; and a picture of the panel beside Wine's Open dialog in every shipped skin.
//
// The suite starts the run's launcher again on a settings file that names the skin (the launcher
// reads it once, at its start): first the default skin, then, for the pictures, each skin in turn.
// When the launcher flow has stopped the run's launcher before, the suite starts a new one.
#include "DebugOutput_win.h"
#include "DialogDriver_win.h"
#include "E2eRun_win.h"
#include "HelperProcess_win.h"
#include "LauncherProcess_win.h"
#include "PanelLibrary_win.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Settingsfile.h"
#include "hooklib/panel/Companions.h"
#include "hooklib/panel/Panelform.h"
#include "platform/Fpuword.h"

#include "classlib/core/WideString.h"

#include "support/DropTarget_win.h"
#include "support/GdiObjects_win.h"
#include "support/Screenshot_win.h"
#include "support/WindowInput_win.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>
#include <float.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace e2e;

// The panel as designed: 30 px closed (its side bar), 210 px open; the side bar 2 px inside the
// panel's top left corner and 4 px lower than the panel; the two toggles at its bottom, 12x14, their
// tops 15 px above the side bar's bottom: the strip's at x 1, the panel's at x 12 of the side bar.
constexpr int closedWidth = 30;
constexpr int openWidth = 210;
constexpr int sideBarInset = 2;
constexpr int toggleWidth = 12;
constexpr int toggleHeight = 14;
constexpr int toggleRise = 15;
constexpr int stripToggleX = 1;
constexpr int panelToggleX = 12;
// How long the panel may take to show up, follow its dialog or answer a click.
constexpr unsigned panelBound = 5000;

const char panelClass[] = "TfrmA";
const char stripClass[] = "TfrmInfoPanel";
// Every form the panel makes for a dialog: the panel, the strip, the places drop-down, its item menu.
const char* const panelFormClasses[] = {"TfrmA", "TfrmInfoPanel", "TfrmPlaces", "TfrmMenu"};

const char* const shippedSkins[] = {"xpblue.skn", "vistaBlack4.skn", "silver.skn", "olive.skn"};

std::string RectText(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ") " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

RECT WindowRect(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    return r;
}

struct ClassSearch {
    const char* className;
    DWORD process;
    bool visibleOnly;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectOfClass(HWND window, LPARAM data)
{
    auto& search = *reinterpret_cast<ClassSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.process && ClassOf(window) == search.className &&
        (!search.visibleOnly || IsWindowVisible(window)))
        search.found.push_back(window);
    return TRUE;
}

// The top-level windows of the class in this process.
std::vector<HWND> WindowsOfClass(const char* className, bool visibleOnly)
{
    ClassSearch search{className, GetCurrentProcessId(), visibleOnly, {}};
    EnumWindows(CollectOfClass, LPARAM(&search));
    return search.found;
}

// The visible top-level window of the class on the dialog's thread; null when there is none.
HWND VisibleFormOf(HWND dialog, const char* className)
{
    const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
    for (HWND window : WindowsOfClass(className, true))
        if (GetWindowThreadProcessId(window, nullptr) == thread)
            return window;
    return nullptr;
}

HWND WaitVisibleForm(HWND dialog, const char* className)
{
    HWND form = nullptr;
    WaitFor([&] { return (form = VisibleFormOf(dialog, className)) != nullptr; }, panelBound);
    return form;
}

// The panel's width as the user sees it. A closed panel's window reaches as far as its group bar
// and category strip stick out beside it, and its window region shows only them and the side strip:
// what is seen at the dialog's edge is the part of the region that spans the window's whole height.
int SeenWidth(HWND panel)
{
    const RECT r = WindowRect(panel);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(panel, region);
    int seen = width;
    if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
        const int rows[] = {0, height / 4, height / 2, 3 * height / 4, height - 1};
        const auto columnShown = [&](int x) {
            return std::all_of(std::begin(rows), std::end(rows),
                               [&](int y) { return PtInRegion(region, x, y); });
        };
        seen = 0;
        while (seen < width && columnShown(seen))
            ++seen;
    }
    DeleteObject(region);
    return seen;
}

// The panel's left edge on the dialog's right edge, its top and height the dialog's, the width seen.
bool PanelDocked(HWND panel, HWND dialog, int width)
{
    const RECT p = WindowRect(panel);
    const RECT d = WindowRect(dialog);
    return p.left == d.right && p.top == d.top && p.bottom == d.bottom && SeenWidth(panel) == width;
}

bool StripDocked(HWND strip, HWND dialog, int panelWidth)
{
    const RECT s = WindowRect(strip);
    const RECT d = WindowRect(dialog);
    return s.left == d.left && s.top == d.bottom && s.right - s.left == d.right - d.left + panelWidth;
}

std::string Placement(HWND dialog, HWND panel, HWND strip)
{
    std::string text = "dialog " + RectText(WindowRect(dialog)) + ", panel window " +
                       RectText(WindowRect(panel)) + " seen " + std::to_string(SeenWidth(panel)) + " px wide";
    if (strip)
        text += ", strip " + RectText(WindowRect(strip));
    return text;
}

// The panel stands at the dialog's right edge, open (width openWidth) or closed as asked, and the
// strip, when given, under both.
bool InState(HWND dialog, HWND panel, HWND strip, int width)
{
    const RECT p = WindowRect(panel);
    const RECT d = WindowRect(dialog);
    const int seen = SeenWidth(panel);
    const bool open = seen > (closedWidth + openWidth) / 2;
    const RECT s = strip ? WindowRect(strip) : RECT{};
    return p.left == d.right && p.top == d.top && p.bottom == d.bottom && open == (width == openWidth) &&
           (!strip || (s.left == d.left && s.top == d.bottom && std::abs(s.right - d.right - seen) <= 1));
}

// Waits until the panel stands docked, open or closed as asked; false when it did not come to it.
bool WaitInState(HWND dialog, HWND panel, HWND strip, int width)
{
    return WaitFor([&] { return InState(dialog, panel, strip, width); }, panelBound);
}

// WaitInState, then expects the panel the width seen (and the strip under both, as wide as the dialog
// and the panel); on failure says where everything is.
bool ExpectDocked(HWND dialog, HWND panel, HWND strip, int width, const std::string& when)
{
    const bool inState = WaitInState(dialog, panel, strip, width);
    EXPECT_TRUE(inState && PanelDocked(panel, dialog, width) && (!strip || StripDocked(strip, dialog, width)))
        << when << ": expected the panel " << width << " px wide at the dialog's right edge"
        << (strip ? " and the strip under both" : "") << "; " << Placement(dialog, panel, strip)
        << "; what the panel's thread took since the last click:" << InputRecord::Text();
    return inState;
}

// A left click (or with the right button) at the screen point over the window (of this process), as
// the user gives it: pressed once the window's thread has taken the pointer's movement there; given
// again while it is taken elsewhere and its effect, when given, does not show.
void ClickAt(HWND window, int x, int y, bool right = false, const std::function<bool()>& effect = {})
{
    const POINT at{x, y};
    EXPECT_TRUE(ClickOnto(window, at, right, effect))
        << "no click onto " << DescribeWindow(window) << " at " << x << "," << y
        << "; under it: " << DescribeWindow(WindowFromPoint(at))
        << "; what its thread took:" << InputRecord::Text();
}

// A click in the middle of a toggle of the panel's side bar (x: the toggle's left in the side bar).
void ClickToggle(HWND panel, int toggleX)
{
    const RECT p = WindowRect(panel);
    const int sideBarTop = p.top + sideBarInset;
    const int sideBarBottom = sideBarTop + (p.bottom - p.top - 2 * sideBarInset);
    // Its effect: the panel opened or closed, or the strip shown or hidden.
    const int seen = SeenWidth(panel);
    const auto stripShown = [panel] { return VisibleFormOf(panel, stripClass) != nullptr; };
    const bool strip = stripShown();
    ClickAt(panel, p.left + sideBarInset + toggleX + toggleWidth / 2,
            sideBarBottom - toggleRise + toggleHeight / 2, false,
            [&] { return SeenWidth(panel) != seen || stripShown() != strip; });
}

std::wstring FolderPathOf(HWND dialog)
{
    wchar_t path[MAX_PATH] = {};
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, LPARAM(path));
    std::wstring folder = path;
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

bool SameFolder(const std::wstring& a, const std::wstring& b)
{
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// The edit control of the file dialog's name box (ComboBoxEx32 cmb13 on Wine, an Edit elsewhere).
HWND FileNameEdit(HWND dialog)
{
    HWND box = GetDlgItem(dialog, cmb13);
    if (box && ClassOf(box) == "ComboBoxEx32")
        if (HWND edit = reinterpret_cast<HWND>(SendMessageW(box, CBEM_GETEDITCONTROL, 0, 0)))
            return edit;
    return box ? FindWindowExW(box, nullptr, L"Edit", nullptr) : GetDlgItem(dialog, edt1);
}

std::wstring TextOf(HWND window)
{
    wchar_t text[MAX_PATH] = {};
    SendMessageW(window, WM_GETTEXT, MAX_PATH, LPARAM(text));
    return text;
}

// A folder of its own below the dialogs' folder, made when missing.
std::wstring TargetFolder(const wchar_t* name)
{
    const std::wstring folder = DialogFolder() + L"\\" + name;
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

// The windows of this process (top-level, child, message-only): the USER objects a form leaves.
// Wine keeps no count of USER objects (GetGuiResources answers 0).
int CountChildren(HWND parent)
{
    int count = 0;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        count += 1 + CountChildren(child);
    return count;
}

int LiveWindows()
{
    const DWORD self = GetCurrentProcessId();
    int count = 0;
    for (HWND parent : {HWND(nullptr), HWND_MESSAGE})
        for (HWND window = FindWindowExW(parent, nullptr, nullptr, nullptr); window;
             window = FindWindowExW(parent, window, nullptr, nullptr)) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == self)
                count += 1 + CountChildren(window);
        }
    return count;
}

int LiveUserObjects()
{
    return int(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
}

// The settings as the last launcher left them, with the skin; the panel and its strip closed
// whatever an earlier step left. A file the launcher refuses (the oversized one of the start test)
// gives way to new settings.
void WriteSkin(const char* skin)
{
    const std::wstring path = SettingsFilePath();
    const auto load = [&path] {
        auto settings = std::make_unique<vDKCore>();
        settings->settingsFile = AnsiString(Narrow(path));
        LoadSettingsFile(settings.get(), settings->settingsFile, true);
        return settings;
    };
    std::unique_ptr<vDKCore> settings = load();
    if (settings->loadResult == SettingsLoadResult::refused) {
        for (const wchar_t* beside : {L"", L".bak", L".bad", L".tmp"})
            DeleteFileW((path + beside).c_str());
        settings = load();
    }
    settings->skinName = skin;
    settings->aPanelOpenedOS = settings->aInfoOpenedOS = false;
    settings->aPanelOpenedBFF = settings->aInfoOpenedBFF = false;
    ASSERT_TRUE(SaveSettingsFile(settings.get())) << "cannot write " << Narrow(path);
}

bool RunLauncherRunning()
{
    const HANDLE process = Context().launcher.hProcess;
    return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

// Stops the run's launcher, writes the skin into the settings file and starts the run's launcher
// again, which reads it: the skin is read once, at the start. Later steps find the new launcher where
// they find the run's.
void RestartLauncherWithSkin(const char* skin)
{
    RunContext& run = Context();
    // The run's own stop: the launcher asked to close and expected to end cleanly, nothing caught by
    // the library here, the block and handles let go.
    LauncherEnvironment().TearDown();

    WriteSkin(skin);
    // What the launcher reports while it starts reaches the run's output.
    DebugOutputMonitor debugOutput;
    std::string error;
    ASSERT_TRUE(StartLauncher(run.launcher, error)) << error;
    const bool ready = WaitFor(
        [&run] {
            if (!run.block)
                OpenBlock(run.mapping, run.block);
            // The block may still hold the last launcher's words until this one has made it anew
            // (the hook library loaded here keeps the block between launchers).
            return (run.block && run.block->launcherProcessId == run.launcher.dwProcessId &&
                    LauncherReady(*run.block)) ||
                   !RunLauncherRunning();
        },
        launcherReadyBound);
    ASSERT_TRUE(ready && RunLauncherRunning())
        << "the launcher with the skin " << skin << " was not ready within " << launcherReadyBound / 1000
        << " s" << (RunLauncherRunning() ? "" : " (it ended; what it reported is printed above)");
    SeeGlobalHooksOnThisThread();
}

class PanelFlow : public testing::Test {
protected:
    // The run's launcher again, on settings with the default skin and the panel closed, as a first
    // run has them (the flow before may have left anything).
    static void SetUpTestSuite() { RestartLauncherWithSkin("vistaBlack4.skn"); }
    void SetUp() override
    {
        ASSERT_TRUE(RunLauncherRunning()) << "the launcher is not running";
        ASSERT_NE(Context().block, nullptr) << "the test has no view of the launcher's block";
    }
};

// Waits until the dialog is attached and its panel shows; null (with a failure) when it does not.
HWND AttachedPanel(const SharedBlock& block, HWND dialog, const std::string& what)
{
    if (!WaitAttached(block, dialog, what))
        return nullptr;
    HWND panel = WaitVisibleForm(dialog, panelClass);
    EXPECT_NE(panel, nullptr) << what << ": no visible \"TfrmA\" window on the dialog's thread within "
                              << panelBound / 1000 << " s; the process's windows:"
                              << DescribeProcessWindows(GetCurrentProcessId());
    return panel;
}

// Opens the panel by a click on its toggle and closes it by a second one, expecting it docked at
// each width; false when it did not open or close.
bool OpenAndClosePanelByClicks(HWND dialog, HWND panel, HWND strip, const std::string& what)
{
    ClickToggle(panel, panelToggleX);
    if (!ExpectDocked(dialog, panel, strip, openWidth, what + ", after a click on the panel toggle"))
        return false;
    ClickToggle(panel, panelToggleX);
    return ExpectDocked(dialog, panel, strip, closedWidth,
                        what + ", after a second click on the panel toggle");
}

void ShowOpenDialog()
{
    ShowOpenDialogW(DialogFolder());
}

struct PanelRun {
    HWND dialog = nullptr; // null when no dialog showed
    HWND panel = nullptr;  // null when it showed no panel
    bool detached = false; // its slot was freed after it closed
};

// Shows the dialog; once it is attached and its panel shows, drive(dialog, panel) runs on the
// driver's thread. Then the dialog is closed (unless drive closed it) and its slot awaited.
PanelRun RunWithPanel(const std::string& what, const std::function<void()>& show,
                      const std::function<void(HWND, HWND)>& drive)
{
    const SharedBlock& block = *Context().block;
    PanelRun result;
    const DialogRun run = RunDialog(what, show, [&](HWND dialog) {
        result.panel = AttachedPanel(block, dialog, what);
        if (result.panel)
            drive(dialog, result.panel);
    });
    result.dialog = run.dialog;
    result.detached = run.dialog && WaitDetached(block, run.dialog, what);
    return result;
}

TEST_F(PanelFlow, StandsBesideTheOpenDialogFollowsItAndOpensByClicks)
{
    const std::string what = "Open dialog";
    const PanelRun run = RunWithPanel(what, ShowOpenDialog, [&](HWND dialog, HWND panel) {
        EXPECT_TRUE(GetWindowLongW(panel, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) << "the panel is no tool window";
        EXPECT_EQ(VisibleFormOf(dialog, stripClass), nullptr) << "the strip shows on a first run";
        if (!ExpectDocked(dialog, panel, nullptr, closedWidth, "first shown"))
            return;

        ClickToggle(panel, stripToggleX);
        HWND strip = WaitVisibleForm(dialog, stripClass);
        ASSERT_NE(strip, nullptr) << "no visible \"TfrmInfoPanel\" window after a click on the strip toggle; "
                                  << Placement(dialog, panel, nullptr);
        EXPECT_TRUE(GetWindowLongW(strip, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) << "the strip is no tool window";
        ExpectDocked(dialog, panel, strip, closedWidth, "after a click on the strip toggle");

        // Moved, then moved and sized, by the program (not by the user's drag).
        const RECT start = WindowRect(dialog);
        SetWindowPos(dialog, nullptr, start.left + 40, start.top + 30, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ExpectDocked(dialog, panel, strip, closedWidth, "after the dialog moved");
        SetWindowPos(dialog, nullptr, start.left + 10, start.top + 20, start.right - start.left + 60,
                     start.bottom - start.top + 40, SWP_NOZORDER | SWP_NOACTIVATE);
        ExpectDocked(dialog, panel, strip, closedWidth, "after the dialog moved and grew");

        OpenAndClosePanelByClicks(dialog, panel, strip, what);

        // The strip off again, so that it is left as a first run has it.
        ClickToggle(panel, stripToggleX);
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(strip); }, panelBound))
            << "the strip still shows after a second click on its toggle";
    });
    EXPECT_NE(run.panel, nullptr);
}

// The panel's move of an Open dialog, through the dialog's shell browser (browse) or by typing the
// folder into the name box and confirming it (a dialog in normal mode): the dialog shows the folder,
// and a name the user had typed is back in the box.
TEST_F(PanelFlow, MovesTheOpenDialogToAFolder)
{
    // The library comes into this program with the first dialog the hooks see: bound once attached.
    PanelLibrary library;
    DialogThreadCall call;
    ASSERT_TRUE(call.Made());
    struct Case {
        const char* name;
        const wchar_t* folder;
        bool browse;
    };
    static const Case cases[] = {
        {"through the shell browser", L"e2e-panel-browsed", true},
        {"by the typed path", L"e2e-panel-typed", false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string("Open dialog moved ") + c.name;
        const std::wstring target = TargetFolder(c.folder);
        const PanelRun run = RunWithPanel(what, ShowOpenDialog, [&](HWND dialog, HWND) {
            std::string missing;
            ASSERT_TRUE(library.Bind(missing)) << missing;
            HWND edit = FileNameEdit(dialog);
            ASSERT_NE(edit, nullptr) << what << ": the dialog has no file-name box";
            const wchar_t typed[] = L"e2e-typed-name";
            SendMessageW(edit, WM_SETTEXT, 0, LPARAM(typed));
            bool recorded = false;
            call.Run([&] { recorded = library.GoTo(dialog, target, c.browse); });
            ASSERT_TRUE(recorded) << what << ": the library has no record for the dialog";
            std::wstring shown;
            EXPECT_TRUE(WaitFor([&] { return SameFolder(shown = FolderPathOf(dialog), target); }, panelBound))
                << what << ": the dialog shows " << Narrow(shown) << " instead of " << Narrow(target);
            EXPECT_TRUE(IsWindowVisible(dialog)) << what << ": the dialog closed";
            EXPECT_EQ(Narrow(TextOf(edit)), Narrow(typed)) << what << ": the name box afterwards";
        });
        EXPECT_NE(run.panel, nullptr);
    }
}

// What the folder browser's callback hears: the selected folders, in order.
struct FolderSelections {
    std::mutex lock;
    std::vector<std::wstring> paths;

    bool Includes(const std::wstring& folder)
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::any_of(paths.begin(), paths.end(),
                           [&](const std::wstring& p) { return SameFolder(p, folder); });
    }
    std::string Text()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::string text;
        for (const std::wstring& p : paths)
            text += " '" + Narrow(p) + "'";
        return text.empty() ? " none" : text;
    }
};

int CALLBACK RecordSelection(HWND, UINT message, LPARAM lParam, LPARAM data)
{
    if (message == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path)) {
            auto& selections = *reinterpret_cast<FolderSelections*>(data);
            std::lock_guard<std::mutex> guard(selections.lock);
            selections.paths.push_back(path);
        }
    }
    return 0;
}

TEST_F(PanelFlow, MovesTheFolderBrowserToAFolder)
{
    // The library comes into this program with the first dialog the hooks see: bound once attached.
    PanelLibrary library;
    DialogThreadCall call;
    ASSERT_TRUE(call.Made());
    const std::string what = "Browse-for-folder dialog";
    // Wine's folder tree finds a folder by its item IDs, which carry the folder's times to two
    // seconds, its time of last access too; the first reading of a changed folder moves that time.
    // Under the drive's root, where nothing else changes it, and read once here: the tree and the
    // parsed path then see the same times.
    const std::wstring target = L"C:\\qlvn-e2e-panel-selected";
    CreateDirectoryW(target.c_str(), nullptr);
    WIN32_FIND_DATAW entry{};
    if (HANDLE listing = FindFirstFileW((target + L"\\*").c_str(), &entry); listing != INVALID_HANDLE_VALUE)
        FindClose(listing);
    FolderSelections selections;
    const PanelRun run = RunWithPanel(
        what,
        [&] {
            BROWSEINFOW info = {};
            wchar_t name[MAX_PATH] = {};
            info.pszDisplayName = name;
            info.lpszTitle = L"Choose a folder";
            info.ulFlags = BIF_RETURNONLYFSDIRS;
            info.lpfn = RecordSelection;
            info.lParam = LPARAM(&selections);
            CoTaskMemFree(SHBrowseForFolderW(&info));
        },
        [&](HWND dialog, HWND) {
            std::string missing;
            ASSERT_TRUE(library.Bind(missing)) << missing;
            bool recorded = false;
            call.Run([&] { recorded = library.GoTo(dialog, target, true); });
            ASSERT_TRUE(recorded) << what << ": the library has no record for the dialog";
            if (WaitFor([&] { return selections.Includes(target); }, panelBound))
                return;
            // Whether the callback hears a selection the program itself makes tells a dialog that
            // took no selection from one whose callback is not heard.
            const std::wstring own = DialogFolder();
            SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, LPARAM(own.c_str()));
            const bool ownHeard = WaitFor([&] { return selections.Includes(own); }, panelBound);
            ADD_FAILURE() << what << ": " << Narrow(target)
                          << " was never selected; selections:" << selections.Text()
                          << (ownHeard
                                  ? "; the program's own BFFM_SETSELECTIONW of " + Narrow(own) + " was heard"
                                  : "; not even the program's own selection was heard");
        });
    EXPECT_NE(run.panel, nullptr);
}

TEST_F(PanelFlow, ClosingTheDialogDestroysThePanelAndFreesTheSlot)
{
    const PanelRun run = RunWithPanel("Open dialog", ShowOpenDialog, [](HWND, HWND) {});
    ASSERT_NE(run.panel, nullptr);
    EXPECT_FALSE(IsWindow(run.panel))
        << "the panel window outlived its dialog: " << DescribeWindow(run.panel);
    for (const char* form : panelFormClasses)
        EXPECT_TRUE(WindowsOfClass(form, false).empty())
            << "a \"" << form << "\" window of this process remains after the dialog closed:"
            << DescribeProcessWindows(GetCurrentProcessId());
    EXPECT_TRUE(run.detached);
}

// A host that set its own floating-point control (x87 and SSE rounding) and has the focus in its own
// window: the dialog keeps the focus while the panel shows, the dialog's thread keeps the host's
// control words throughout, and the host gets both back when the dialog closes.
TEST_F(PanelFlow, HostControlWordsAndFocusSurviveThePanel)
{
    DialogThreadCall call;
    ASSERT_TRUE(call.Made());
    HWND host = MakePlainWindow(L"E2ePanelHost", DefWindowProcW, L"panel host", WS_OVERLAPPEDWINDOW);
    ASSERT_NE(host, nullptr);
    ShowWindow(host, SW_SHOW);
    SetForegroundWindow(host);
    SetFocus(host);
    PumpPending();
    const bool hostFocused = GetFocus() == host;

    // 53-bit precision, every exception masked (not the library's own x87 word), and rounding
    // towards zero for SSE.
    const uint16_t hostWord = 0x27F;
    const unsigned int controlMask = _MCW_RC | _MCW_EM;
    const unsigned int hostControl = _RC_CHOP | _MCW_EM;
    const uint16_t savedWord = ReadFpuControlWord();
    const unsigned int savedControl = _controlfp(0, 0);
    uint16_t hostWordSet = 0, wordAfter = 0, wordWhileShown = 0, wordWhenSent = 0;
    unsigned int controlAfter = 0, controlWhileShown = 0;
    HWND focusAfter = nullptr;
    const std::string what = "Open dialog of a host";
    const PanelRun run = RunWithPanel(
        what,
        [&] {
            WriteFpuControlWord(hostWord);
            _controlfp(hostControl, controlMask);
            // In a 32-bit program _controlfp sets the x87 rounding too.
            hostWordSet = ReadFpuControlWord();
            FileDialogW dialog(DialogFolder());
            dialog.info.hwndOwner = host;
            GetOpenFileNameW(&dialog.info);
            wordAfter = ReadFpuControlWord();
            controlAfter = _controlfp(0, 0);
            WriteFpuControlWord(savedWord);
            _controlfp(savedControl, controlMask);
            focusAfter = GetFocus();
        },
        [&](HWND dialog, HWND panel) {
            // Whatever the panel does once shown has had its turn: its first paint done, then the
            // dialog's thread back in its own loop once more.
            WaitFor([&] { return !GetUpdateRect(panel, nullptr, FALSE); }, panelBound);
            call.RunFromLoop([] {});
            GUITHREADINFO info = {};
            info.cbSize = sizeof info;
            GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
            EXPECT_EQ(info.hwndActive, dialog)
                << what << ": the active window is " << DescribeWindow(info.hwndActive);
            EXPECT_TRUE(info.hwndFocus && IsChild(dialog, info.hwndFocus))
                << what << ": the focus is on " << DescribeWindow(info.hwndFocus);
            EXPECT_EQ(GetForegroundWindow(), dialog)
                << what << ": the foreground window is " << DescribeWindow(GetForegroundWindow());
            // Read where the host's own code runs: from the thread's message loop.
            EXPECT_TRUE(call.RunFromLoop([&] {
                wordWhileShown = ReadFpuControlWord();
                controlWhileShown = _controlfp(0, 0);
            })) << what
                << ": the dialog's thread never ran the posted reading";
            // And where a message sent to that thread runs the host's code, which may be inside the
            // library's wait for the launcher.
            call.Run([&] { wordWhenSent = ReadFpuControlWord(); });
        });
    PumpPending();
    const HWND focusLater = GetFocus();
    DestroyWindow(host);
    ASSERT_NE(run.panel, nullptr);
    EXPECT_EQ(wordWhileShown, hostWordSet)
        << "the x87 control word on the dialog's thread while the panel showed";
    EXPECT_EQ(wordWhenSent, hostWordSet) << "the x87 control word of a message sent to the dialog's thread";
    EXPECT_EQ(controlWhileShown & controlMask, hostControl)
        << "_controlfp on the dialog's thread while the panel showed: 0x" << std::hex << controlWhileShown;
    EXPECT_EQ(wordAfter, hostWordSet) << "the x87 control word the host got back";
    EXPECT_EQ(controlAfter & controlMask, hostControl)
        << "_controlfp the host got back: 0x" << std::hex << controlAfter;
    if (hostFocused) {
        EXPECT_TRUE(focusAfter == host || focusLater == host)
            << "the focus after the dialog closed: " << DescribeWindow(focusAfter ? focusAfter : focusLater);
    }
}

// Fifty Open dialogs, the panel opened and closed by clicks in each: the process holds as many GDI
// and window objects afterwards as after the first such dialog (which fills the one-time caches: the
// library's window classes, the skin's pictures, Wine's file dialog and shell caches).
TEST_F(PanelFlow, FiftyDialogsWithThePanelLeaveNoObjectsBehind)
{
    int failedRounds = 0;
    std::string failures;
    const auto round = [&](int index) {
        const std::string what = "Open dialog " + std::to_string(index);
        const char* failed = "showed no panel";
        const PanelRun run = RunWithPanel(what, ShowOpenDialog, [&](HWND dialog, HWND panel) {
            // Only whether it opens and closes: where it stands is the business of the other steps.
            ClickToggle(panel, panelToggleX);
            failed = "did not open on a click";
            if (!WaitInState(dialog, panel, nullptr, openWidth))
                return;
            ClickToggle(panel, panelToggleX);
            failed = "did not close on a click";
            if (WaitInState(dialog, panel, nullptr, closedWidth))
                failed = nullptr;
        });
        if (!failed && !run.detached)
            failed = "kept its slot";
        if (failed) {
            ++failedRounds;
            failures += " " + std::to_string(index) + ": " + failed + ";";
        }
    };
    round(0);
    PumpPending();
    const int gdiBefore = LiveGdiObjects();
    const int windowsBefore = LiveWindows();
    const int userBefore = LiveUserObjects();
    constexpr int rounds = 50;
    // Measured under Wine 8: 6 to 16 more after the fifty dialogs (the same count at the end; how many
    // the first dialog already made varies with what the controls take from their parents, and with
    // the X pointer moved over the windows as the clicks go). A leak of the panel's is one a dialog at
    // least: fifty.
    constexpr int systemGdiSlack = 25;
    for (int i = 1; i <= rounds && failedRounds < 3; ++i)
        round(i);
    PumpPending();
    const int gdiAfter = LiveGdiObjects();
    const int windowsAfter = LiveWindows();
    const int userAfter = LiveUserObjects();
    std::printf(
        "[ objects  ] after %d dialogs with the panel: GDI %d -> %d, windows %d -> %d, USER objects (as "
        "the system counts them) %d -> %d\n",
        rounds, gdiBefore, gdiAfter, windowsBefore, windowsAfter, userBefore, userAfter);
    ASSERT_EQ(failedRounds, 0) << "dialogs that failed (the run stops at three):" << failures;
    // The system's common dialog makes a few GDI objects of its own on first need (icons, fonts) at
    // any round; a leak of the panel's shows once per dialog, fifty at least.
    EXPECT_LE(gdiAfter - gdiBefore, systemGdiSlack)
        << "GDI objects of this process after " << rounds << " dialogs";
    EXPECT_EQ(windowsAfter, windowsBefore) << "windows of this process after " << rounds << " dialogs";
    EXPECT_EQ(userAfter, userBefore) << "USER objects of this process after " << rounds << " dialogs";
}

// --- What the panel offers: recent folders and bookmarks ---

// The pop-up menu this process shows; null when none does.
HWND ShownMenu()
{
    const HWND shown = FindWindowW(L"#32768", nullptr);
    DWORD process = 0;
    return shown && GetWindowThreadProcessId(shown, &process) && process == GetCurrentProcessId() &&
                   IsWindowVisible(shown)
               ? shown
               : nullptr;
}

// The texts of the items of the pop-up menu this process shows (read from another thread while it
// is up); an empty list when none came. Leaves the menu open.
std::vector<std::wstring> ShownMenuItems()
{
    std::vector<std::wstring> items;
    HWND shown = nullptr;
    WaitFor([&] { return (shown = ShownMenu()) != nullptr; }, panelBound);
    auto* menu = shown ? reinterpret_cast<HMENU>(SendMessageW(shown, MN_GETHMENU, 0, 0)) : nullptr;
    for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
        wchar_t text[MAX_PATH] = {};
        GetMenuStringW(menu, UINT(i), text, MAX_PATH, MF_BYPOSITION);
        items.push_back(text);
    }
    return items;
}

// The screen point in the middle of a control of the panel, read on the dialog's thread.
template <class Control>
POINT MiddleOf(const DialogThreadCall& call, const PanelLibrary& library, HWND dialog,
               Control* TfrmA::*control)
{
    POINT point{-1, -1};
    call.Run([&] {
        vFoldDialog* record = library.recordForWindow(uintptr_t(dialog), library.processView());
        if (!record || !record->panel)
            return;
        TControl* c = record->panel->*control;
        const TPoint p = c->ClientToScreen(TPoint(c->Width / 2, c->Height / 2));
        point = POINT{p.x, p.y};
    });
    return point;
}

// The group bar's window of the dialog's panel, read on the dialog's thread; null when it has none.
HWND GroupBarOf(const DialogThreadCall& call, const PanelLibrary& library, HWND dialog)
{
    HWND bar = nullptr;
    call.Run([&] {
        vFoldDialog* record = library.recordForWindow(uintptr_t(dialog), library.processView());
        if (record && record->panel && record->panel->sg1->HandleAllocated())
            bar = record->panel->sg1->Handle;
    });
    return bar;
}

// The bookmarks folder of the run's launcher, emptied of category files.
std::wstring EmptyBookmarksFolder()
{
    const std::wstring folder = ProductDataFolder() + L"\\cfg\\bookmarks";
    WIN32_FIND_DATAW entry{};
    HANDLE listing = FindFirstFileW((folder + L"\\*.qlb*").c_str(), &entry);
    if (listing != INVALID_HANDLE_VALUE) {
        do
            DeleteFileW((folder + L"\\" + entry.cFileName).c_str());
        while (FindNextFileW(listing, &entry));
        FindClose(listing);
    }
    return folder;
}

// A drop of one path as the shell hands it to a window (WM_DROPFILES), at the client point.
HGLOBAL DropOf(const std::wstring& path, POINT point)
{
    const size_t bytes = sizeof(DROPFILES) + (path.size() + 2) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GHND, bytes);
    if (auto* drop = static_cast<DROPFILES*>(GlobalLock(memory))) {
        drop->pFiles = sizeof(DROPFILES);
        drop->pt = point;
        drop->fWide = TRUE;
        std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), path.c_str(),
                    path.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
    }
    return memory;
}

// A picture of the dialog with its panel (and whatever shows beside it) for a person to look at.
void PictureOfDialog(HWND dialog, const std::string& name, int right = openWidth + 260)
{
    const std::wstring folder = Context().screenshotFolder;
    if (folder.empty())
        return;
    const RECT d = WindowRect(dialog);
    const RECT area{std::max(0L, d.left - 8), std::max(0L, d.top - 8), d.right + right, d.bottom + 8};
    EXPECT_TRUE(SaveScreenshotIn(folder, name, &area));
}

// The Open dialog moved to the folder by the panel's code and closed there: its record and its
// program's remember the folder.
void LeaveOpenDialogIn(PanelLibrary& library, const DialogThreadCall& call, const std::wstring& folder)
{
    const PanelRun run = RunWithPanel("Open dialog left in a folder", ShowOpenDialog, [&](HWND dialog, HWND) {
        std::string missing;
        ASSERT_TRUE(library.Bind(missing)) << missing;
        bool recorded = false;
        call.Run([&] { recorded = library.GoTo(dialog, folder, true); });
        ASSERT_TRUE(recorded) << "the library has no record for the Open dialog";
        EXPECT_TRUE(WaitFor([&] { return SameFolder(FolderPathOf(dialog), folder); }, panelBound))
            << "the Open dialog did not go to " << Narrow(folder);
    });
    ASSERT_NE(run.panel, nullptr);
}

// A folder the Open dialog was left in is offered by the recent-folders button of another dialog of
// the same program (the Save dialog: another title, another dialog record).
TEST_F(PanelFlow, AFolderLeftInOneDialogIsOfferedByAnotherDialogOfTheProgram)
{
    PanelLibrary library;
    DialogThreadCall call;
    ASSERT_TRUE(call.Made());
    const std::wstring target = TargetFolder(L"e2e-recent-folder");
    LeaveOpenDialogIn(library, call, target);

    std::vector<std::wstring> offered;
    const PanelRun second = RunWithPanel(
        "Save dialog", [] { ShowSaveDialogW(DialogFolder()); },
        [&](HWND dialog, HWND panel) {
            std::string missing;
            ASSERT_TRUE(library.Bind(missing)) << missing;
            const POINT button =
                MiddleOf(call, library, dialog, reinterpret_cast<TControl * TfrmA::*>(&TfrmA::sbRecDirs));
            ASSERT_GE(button.x, 0) << "the library has no record for the Save dialog";
            ClickAt(panel, button.x, button.y);
            offered = ShownMenuItems();
            PictureOfDialog(dialog, "panel-recent-folders-menu", openWidth + 420);
            TypeKey(VK_ESCAPE);
            EXPECT_TRUE(WaitFor([] { return !ShownMenu(); }, panelBound)) << "Escape left the menu open";
        });
    ASSERT_NE(second.panel, nullptr);
    const std::wstring expected = target + L"\\";
    EXPECT_TRUE(std::any_of(offered.begin(), offered.end(),
                            [&](const std::wstring& item) { return SameFolder(item, expected); }))
        << "the recent-folders menu of the Save dialog offers" << Quoted(offered) << ", not "
        << Narrow(expected);
}

// A folder dropped on the group bar of one program's dialog becomes a bookmark group holding it; a
// click on that group moves the dialog there; and another program's dialog shows the group too.
TEST_F(PanelFlow, AFolderDroppedOnTheGroupBarIsABookmarkThatMovesTheDialogAndShowsInAnotherProgram)
{
    PanelLibrary library;
    DialogThreadCall call;
    ASSERT_TRUE(call.Made());
    const std::wstring bookmarks = EmptyBookmarksFolder();
    const std::wstring target = TargetFolder(L"e2e-bookmarked");
    const PanelRun run = RunWithPanel(
        "Open dialog with a folder dropped on its group bar", ShowOpenDialog, [&](HWND dialog, HWND panel) {
            std::string missing;
            ASSERT_TRUE(library.Bind(missing)) << missing;
            HWND bar = GroupBarOf(call, library, dialog);
            ASSERT_NE(bar, nullptr) << "the panel has no group bar window";
            PostMessageW(bar, WM_DROPFILES, WPARAM(DropOf(target, POINT{5, 5})), 0);
            const std::wstring file = bookmarks + L"\\Category0.qlb";
            std::string saved;
            EXPECT_TRUE(WaitFor(
                [&] {
                    return ReadWholeFile(file, saved) && saved.find("e2e-bookmarked") != std::string::npos;
                },
                panelBound))
                << "the category file " << Narrow(file) << " does not name the dropped folder: " << saved;
            // The bar shows the new group once it has painted it: the click is on the group's row.
            EXPECT_TRUE(WaitFor([&] { return !GetUpdateRect(bar, nullptr, FALSE); }, panelBound))
                << "the group bar was never painted after the drop";
            PictureOfDialog(dialog, "panel-bookmark-group");

            // The group holds one place and the panel is closed: a click on it goes there at once.
            const RECT r = WindowRect(bar);
            ClickAt(bar, r.left + 10, r.top + 9);
            std::wstring shown;
            EXPECT_TRUE(WaitFor([&] { return SameFolder(shown = FolderPathOf(dialog), target); }, panelBound))
                << "a click on the bookmark group left the dialog in " << Narrow(shown) << ", not "
                << Narrow(target);

            // For a person to look at: the panel open, its lists filled.
            ClickToggle(panel, panelToggleX);
            if (WaitInState(dialog, panel, nullptr, openWidth))
                PictureOfDialog(dialog, "panel-open-with-bookmarks");
            ClickToggle(panel, panelToggleX);
            EXPECT_TRUE(WaitInState(dialog, panel, nullptr, closedWidth)) << "the panel did not close again";
        });
    ASSERT_NE(run.panel, nullptr);

    // Another program: this one copied under another name, which the launcher takes for a program of
    // its own with a record of its own.
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring other = self;
    other = other.substr(0, other.find_last_of(L'\\') + 1) + L"qlvn-e2e-other.exe";
    ASSERT_TRUE(CopyFileW(self, other.c_str(), FALSE)) << "cannot copy this program to " << Narrow(other);
    const std::wstring report = DialogFolder() + L"\\e2e-other-groups.txt";
    DeleteFileW(report.c_str());
    HelperProcess host;
    std::string error;
    ASSERT_TRUE(host.StartAs(other, HostBookmarksArguments(report), error)) << error;
    DWORD exitCode = 0;
    ASSERT_TRUE(host.AwaitEnd(exitCode)) << "the other program did not end";
    EXPECT_EQ(exitCode, 0u) << "the other program's panel did not show (exit code " << exitCode << ")";
    std::string groups;
    ReadWholeFile(report, groups);
    EXPECT_NE(groups.find("e2e-bookmarked"), std::string::npos)
        << "the other program's panel shows the groups '" << groups << "'";
}

// Answers the warning boxes the dialog's thread shows, keeping their texts: a box shown while the
// dialog closes holds the close until it is answered.
class WarningBoxes {
public:
    explicit WarningBoxes(DWORD thread)
        : thread_(thread), watcher_([this] {
              while (!stop_) {
                  EnumThreadWindows(thread_, Answer, LPARAM(this));
                  Sleep(20);
              }
          })
    {
    }
    ~WarningBoxes()
    {
        stop_ = true;
        watcher_.join();
    }
    WarningBoxes(const WarningBoxes&) = delete;
    WarningBoxes& operator=(const WarningBoxes&) = delete;

    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return texts_;
    }

private:
    static BOOL CALLBACK Answer(HWND window, LPARAM data)
    {
        auto& boxes = *reinterpret_cast<WarningBoxes*>(data);
        if (ClassOf(window) != "#32770" || !IsWindowVisible(window) || Narrow(TextOf(window)) != "Warning")
            return TRUE;
        std::string text;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (ClassOf(child) == "Static")
                text += Narrow(TextOf(child));
        if (std::find(boxes.answered_.begin(), boxes.answered_.end(), window) == boxes.answered_.end()) {
            boxes.answered_.push_back(window);
            std::lock_guard<std::mutex> hold(boxes.lock_);
            boxes.texts_.push_back(text);
        }
        PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        return TRUE;
    }

    DWORD thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> texts_;
    std::vector<HWND> answered_;
    std::thread watcher_;
};

// The longest time the window's thread took to answer a sent message, asked over and over until the
// window is gone or the watch ends.
class AnswerTimes {
public:
    explicit AnswerTimes(HWND window)
        : watcher_([this, window] {
              while (!stop_ && IsWindow(window)) {
                  const ULONGLONG start = GetTickCount64();
                  DWORD_PTR result = 0;
                  SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &result);
                  const ULONGLONG took = GetTickCount64() - start;
                  if (took > longest_)
                      longest_ = took;

                  Sleep(10);
              }
          })
    {
    }
    ~AnswerTimes() { Stop(); }
    AnswerTimes(const AnswerTimes&) = delete;
    AnswerTimes& operator=(const AnswerTimes&) = delete;

    ULONGLONG Stop()
    {
        stop_ = true;
        if (watcher_.joinable())
            watcher_.join();
        return longest_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<ULONGLONG> longest_{0};
    std::thread watcher_;
};

// A folder dropped on the group bar while another program holds the category file open, or holds its
// save lock, then the dialog closed as a program closes it (the window destroyed, the launcher's pull,
// the slot freed): the dialog's thread, the host program's, answers within the one short wait of each
// action throughout, and the kept change is in the file once the holder lets go, or the user was told,
// with the file and the cause, that it is lost.
TEST_F(PanelFlow, AChangeKeptWhileAnotherProgramHoldsItsFileIsWrittenOrToldAtTheClose)
{
    PanelLibrary library;
    DialogThreadCall call;
    ASSERT_TRUE(call.Made());
    const std::wstring bookmarks = EmptyBookmarksFolder();
    const std::wstring file = bookmarks + L"\\Category0.qlb";
    const std::wstring first = TargetFolder(L"e2e-kept-first");
    const DWORD thread = GetCurrentThreadId();
    for (const bool lock : {false, true}) {
        const std::string what =
            lock ? "the save lock held by another program" : "the file held open by another program";
        SCOPED_TRACE(what);
        const std::wstring kept = TargetFolder(lock ? L"e2e-kept-locked" : L"e2e-kept-held");
        HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, holdingEvent);
        HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, letGoEvent);
        ASSERT_TRUE(holding && letGo);
        HelperProcess holder;
        ULONGLONG longest = 0;
        std::vector<std::string> told;
        const PanelRun run = RunWithPanel("Open dialog " + what, ShowOpenDialog, [&](HWND dialog, HWND) {
            std::string missing;
            ASSERT_TRUE(library.Bind(missing)) << missing;
            HWND bar = GroupBarOf(call, library, dialog);
            ASSERT_NE(bar, nullptr) << "the panel has no group bar window";
            // The file is there, written by the panel, before another program takes hold of it.
            PostMessageW(bar, WM_DROPFILES, WPARAM(DropOf(first, POINT{5, 5})), 0);
            std::string saved;
            ASSERT_TRUE(WaitFor(
                [&] {
                    return ReadWholeFile(file, saved) && saved.find("e2e-kept-first") != std::string::npos;
                },
                panelBound))
                << "the first drop was not saved: " << saved;
            std::string error;
            ASSERT_TRUE(holder.Start(HolderArguments(lock, file), error)) << error;
            ASSERT_EQ(WaitForSingleObject(holding, 20000), WAIT_OBJECT_0) << "the other program never held";

            // The group bar's rows, and whether the panel waits to write kept changes.
            const auto panelState = [&](int& rows, bool& waiting) {
                call.Run([&] {
                    vFoldDialog* record = library.recordForWindow(uintptr_t(dialog), library.processView());
                    TfrmA* panel = record ? record->panel : nullptr;
                    rows = panel ? int(panel->sg1->RowCount) : 0;
                    waiting = panel && panel->tmrKeptSave && panel->tmrKeptSave->Enabled;
                });
            };
            int rowsBefore = 0;
            bool waiting = false;
            panelState(rowsBefore, waiting);
            AnswerTimes answers(dialog);
            PostMessageW(bar, WM_DROPFILES, WPARAM(DropOf(kept, POINT{5, 5})), 0);
            // Kept, not written: the panel's retry waits for the file.
            EXPECT_TRUE(WaitFor(
                [&] {
                    int rows = 0;
                    panelState(rows, waiting);
                    return rows > rowsBefore && waiting;
                },
                panelBound))
                << "the dropped folder was never kept for a later save";
            WarningBoxes boxes(thread);
            EXPECT_TRUE(CloseDialog(dialog)) << "the dialog did not close: " << DescribeWindow(dialog);
            longest = answers.Stop();
            told = boxes.Texts();
        });
        ASSERT_NE(run.panel, nullptr);
        EXPECT_TRUE(run.detached);
        SetEvent(letGo);
        DWORD exitCode = 0;
        EXPECT_TRUE(holder.AwaitEnd(exitCode));
        EXPECT_EQ(exitCode, 0u) << "the other program's hold ended with " << exitCode;
        CloseHandle(holding);
        CloseHandle(letGo);

        EXPECT_LE(longest, 1500u) << "the dialog's thread answered nothing for " << longest << " ms";
        std::string saved;
        ReadWholeFile(file, saved);
        EXPECT_NE(saved.find("e2e-kept-first"), std::string::npos) << "an earlier change was lost: " << saved;
        const bool written =
            saved.find(Narrow(kept.substr(kept.find_last_of(L'\\') + 1))) != std::string::npos;
        if (written) {
            EXPECT_TRUE(told.empty()) << "a change that was written was told lost: " << told.front();
            continue;
        }
        ASSERT_EQ(told.size(), 1u) << "the kept change is neither in the file nor told lost; the file holds: "
                                   << saved;
        EXPECT_NE(told[0].find("are lost"), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("Category0.qlb"), std::string::npos) << "the file is not named: " << told[0];
        EXPECT_NE(told[0].find("another program"), std::string::npos)
            << "the cause is not named: " << told[0];
    }
}

// One input event: a key (up or down) or a mouse button (up or down) where the pointer is.
void Press(WORD key, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

// A recent folder dragged with Ctrl out of the open panel's folder list is dropped on another window
// as a file list, which the window reads back with DragQueryFileW.
TEST_F(PanelFlow, ARecentFolderDraggedOutOfThePanelDropsAsAFile)
{
    PanelLibrary library;
    DialogThreadCall call;
    ASSERT_TRUE(call.Made());
    const std::wstring target = TargetFolder(L"e2e-dragged-out");
    LeaveOpenDialogIn(library, call, target);

    DropTargetWindow drop;
    ASSERT_NE(drop.Window(), nullptr) << "no window takes OLE drops";
    const PanelRun run = RunWithPanel(
        "Open dialog whose recent folder is dragged out", ShowOpenDialog, [&](HWND dialog, HWND panel) {
            std::string missing;
            ASSERT_TRUE(library.Bind(missing)) << missing;
            ClickToggle(panel, panelToggleX);
            ASSERT_TRUE(WaitInState(dialog, panel, nullptr, openWidth)) << "the panel did not open";
            HWND tabs = nullptr;
            call.Run([&] {
                vFoldDialog* record = library.recordForWindow(uintptr_t(dialog), library.processView());
                if (record && record->panel && record->panel->pcPages->HandleAllocated())
                    tabs = record->panel->pcPages->Handle;
            });
            ASSERT_NE(tabs, nullptr) << "the open panel has no page control";
            // The folders page, by a click on its tab.
            RECT tab{};
            SendMessageW(tabs, TCM_GETITEMRECT, 1, LPARAM(&tab));
            MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&tab), 2);
            ClickAt(tabs, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
            HWND list = nullptr;
            EXPECT_TRUE(WaitFor(
                [&] {
                    call.Run([&] {
                        vFoldDialog* record =
                            library.recordForWindow(uintptr_t(dialog), library.processView());
                        TVStringGrid* grid = record && record->panel ? record->panel->sgRecDirs : nullptr;
                        list = grid && grid->HandleAllocated() && IsWindowVisible(grid->Handle)
                                   ? HWND(grid->Handle)
                                   : nullptr;
                    });
                    return list != nullptr;
                },
                panelBound))
                << "the folders page did not show";
            if (!list)
                return;
            const RECT rows = WindowRect(list);
            const POINT from{rows.left + 20, rows.top + 9};
            const RECT over = WindowRect(drop.Window());
            const POINT to{(over.left + over.right) / 2, (over.top + over.bottom) / 2};
            ASSERT_TRUE(PointerOnto(list, from))
                << "the pointer did not reach the list; under it: " << DescribeWindow(WindowFromPoint(from));
            Press(VK_CONTROL, true);
            LeftButtonAt(from, true);
            // The list's thread takes the press, then every movement: past the drag's threshold within
            // the list, then out of it (the drag's own loop on that thread) onto the window, where the
            // pointer comes to rest before the release (which carries the drop's place as well).
            const POINT past{from.x + 12, from.y + 4};
            const bool moved = MoveInSteps(list, from, past, 3) && MoveInSteps(list, past, to, 10);
            const bool under = moved && WaitFor([&] { return WindowUnder(drop.Window(), to); }, panelBound);
            POINT cursor{};
            GetCursorPos(&cursor);
            LeftButtonAt(to, false);
            Press(VK_CONTROL, false);
            EXPECT_TRUE(under) << "the drag did not get over the window ("
                               << (!moved ? "a step was not taken by the list's thread"
                                          : "the window is not under the point")
                               << "; the cursor at " << cursor.x << "," << cursor.y << "); under " << to.x
                               << "," << to.y << ": " << DescribeWindow(WindowFromPoint(to));
            std::vector<std::wstring> dropped;
            EXPECT_TRUE(WaitFor([&] { return !(dropped = drop.Dropped()).empty(); }, panelBound))
                << "nothing was dropped on the window";
            EXPECT_EQ(dropped, (std::vector<std::wstring>{target})) << "the names DragQueryFileW read back";
            ClickToggle(panel, panelToggleX);
            EXPECT_TRUE(WaitInState(dialog, panel, nullptr, closedWidth)) << "the panel did not close again";
        });
    ASSERT_NE(run.panel, nullptr);
}

// Pictures of the panel closed and open beside Wine's Open dialog in every shipped skin, for a
// person to look at: the run's screenshot folder gets panel-SKIN-closed.bmp and panel-SKIN-open.bmp.
TEST_F(PanelFlow, PicturesOfThePanelInEverySkin)
{
    const std::wstring folder = Context().screenshotFolder;
    if (folder.empty())
        GTEST_SKIP() << "no --screenshot-dir";
    for (const char* skin : shippedSkins) {
        RestartLauncherWithSkin(skin);
        ASSERT_TRUE(RunLauncherRunning());
        const std::string name = std::string(skin).substr(0, std::strcspn(skin, "."));
        const std::string what = "Open dialog with the skin " + name;
        const PanelRun run = RunWithPanel(what, ShowOpenDialog, [&](HWND dialog, HWND panel) {
            const auto picture = [&](int width, const char* state) {
                // Where it stands is the business of the other steps.
                if (!WaitInState(dialog, panel, nullptr, width)) {
                    ADD_FAILURE() << what << ": the panel did not come " << state << "; "
                                  << Placement(dialog, panel, nullptr);
                    return;
                }
                // Painted: the paints of this thread's windows are done once it answers (the picture
                // waits until the display holds still).
                SendMessageW(dialog, WM_NULL, 0, 0);
                const RECT d = WindowRect(dialog);
                // Within the screen: Wine copies nothing of an area that begins outside it.
                const RECT area{std::max(0L, d.left - 8), std::max(0L, d.top - 8), d.right + openWidth + 8,
                                d.bottom + 8};
                EXPECT_TRUE(SaveScreenshotIn(folder, "panel-" + name + "-" + state, &area));
            };
            picture(closedWidth, "closed");
            ClickToggle(panel, panelToggleX);
            picture(openWidth, "open");
            ClickToggle(panel, panelToggleX);
            EXPECT_TRUE(WaitInState(dialog, panel, nullptr, closedWidth))
                << what << ": the panel did not close again";
        });
        EXPECT_NE(run.panel, nullptr);
    }
}

// --- The panel out of the dialog's way ---

RECT WorkAreaOfWindow(HWND window)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

struct CoverSearch {
    HRGN cover;
    std::string found;
};

BOOL CALLBACK NoteCoveredControl(HWND control, LPARAM data)
{
    auto& search = *reinterpret_cast<CoverSearch*>(data);
    RECT r = WindowRect(control);
    if (IsWindowVisible(control) && IsWindowEnabled(control) && r.right > r.left && r.bottom > r.top &&
        RectInRegion(search.cover, &r))
        search.found += " " + DescribeWindow(control) + " at " + RectText(r) + ";";
    return TRUE;
}

// The dialog's visible, enabled controls that lie (even partly) under what shows of the window (its
// window region, when it has one); an empty text when none does.
std::string ControlsUnder(HWND dialog, HWND cover)
{
    if (!cover || !IsWindowVisible(cover))
        return "";
    const RECT c = WindowRect(cover);
    HRGN shown = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(cover, shown) == ERROR) {
        SetRectRgn(shown, c.left, c.top, c.right, c.bottom);
    } else {
        OffsetRgn(shown, c.left, c.top);
    }
    CoverSearch search{shown, ""};
    EnumChildWindows(dialog, NoteCoveredControl, LPARAM(&search));
    DeleteObject(shown);
    return search.found;
}

// A picture of the whole screen for a person to look at.
void PictureOfScreen(const std::string& name)
{
    const std::wstring folder = Context().screenshotFolder;
    if (folder.empty())
        return;
    EXPECT_TRUE(SaveScreenshotIn(folder, name));
}

// Wherever the dialog stands on its monitor, the open panel and the strip stand beside and under it
// and never over one of its enabled controls: at the monitor's right edge (the panel goes to the
// dialog's left), at its left edge with no room left at the dialog's right, and as wide as the monitor
// (the dialog makes room).
TEST_F(PanelFlow, ThePanelAndTheStripNeverCoverTheDialogsControls)
{
    const PanelRun run =
        RunWithPanel("Open dialog moved to the edges", ShowOpenDialog, [&](HWND dialog, HWND panel) {
            ClickToggle(panel, stripToggleX);
            HWND strip = WaitVisibleForm(dialog, stripClass);
            ASSERT_NE(strip, nullptr)
                << "the strip did not show; what the panel's thread took since the click on its toggle:"
                << InputRecord::Text();
            ClickToggle(panel, panelToggleX);
            ASSERT_TRUE(WaitInState(dialog, panel, strip, openWidth))
                << "the panel did not open; " << Placement(dialog, panel, strip)
                << "; what the panel's thread took since the click on its toggle:" << InputRecord::Text();
            const RECT work = WorkAreaOfWindow(dialog);
            const RECT start = WindowRect(dialog);
            const int width = start.right - start.left;
            const int height = start.bottom - start.top;
            const int workWidth = work.right - work.left;
            struct Case {
                const char* name;
                int left;
                int width;
            } cases[] = {
                {"right-edge", work.right - width, width},
                {"left-edge", work.left, workWidth - 100},
                {"monitor-wide", work.left, workWidth},
            };
            for (const Case& c : cases) {
                SetWindowPos(dialog, nullptr, c.left, work.top + 40, c.width, height,
                             SWP_NOZORDER | SWP_NOACTIVATE);
                std::string underPanel, underStrip;
                const bool clear = WaitFor(
                    [&] {
                        const RECT p = WindowRect(panel);
                        const RECT d = WindowRect(dialog);
                        underPanel = ControlsUnder(dialog, panel);
                        underStrip = ControlsUnder(dialog, strip);
                        return (p.left == d.right || p.right == d.left) && p.top == d.top &&
                               underPanel.empty() && underStrip.empty();
                    },
                    panelBound);
                EXPECT_TRUE(clear) << c.name << ": " << Placement(dialog, panel, strip)
                                   << "; controls under the panel:" << underPanel
                                   << " controls under the strip:" << underStrip;
                PictureOfScreen(std::string("panel-room-") + c.name);
            }
            SetWindowPos(dialog, nullptr, start.left, start.top, width, height,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // Both off again, as a first run has them.
            ClickToggle(panel, panelToggleX);
            EXPECT_TRUE(WaitInState(dialog, panel, strip, closedWidth)) << "the panel did not close again";
            ClickToggle(panel, stripToggleX);
            EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(strip); }, panelBound)) << "the strip stays";
        });
    ASSERT_NE(run.panel, nullptr);
}

// --- In-place editors take the keyboard ---

// The keyboard focus of the dialog's thread.
HWND ThreadFocus(HWND dialog)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndFocus;
}

// "Edit name" from a group's item menu on the group bar (a right click on the bar's first row):
// the group bar's in-place editor takes the keyboard. Typed keys reach it and not the dialog's
// file-name box; Enter renames the group (the Save dialog saves nothing), Escape cancels the rename
// and leaves the dialog open.
TEST_F(PanelFlow, EditNameGivesTheKeysToTheEditorNotToTheDialog)
{
    // Run under a window manager by its own ctest entry.
    const bool underWindowManager = std::getenv("QLVN_E2E_WINDOW_MANAGER") != nullptr;
    PanelLibrary library;
    DialogThreadCall call;
    ASSERT_TRUE(call.Made());
    const std::wstring file = EmptyBookmarksFolder() + L"\\Category0.qlb";
    const std::wstring target = TargetFolder(L"e2e-rename-me");
    struct Case {
        const char* what;
        std::function<void()> show;
        const char* name;
    } cases[] = {
        {"Open dialog", ShowOpenDialog, "renamedopen"},
        {"Save dialog", [] { ShowSaveDialogW(DialogFolder()); }, "renamedsave"},
    };
    bool dropped = false;
    for (const Case& c : cases) {
        const std::string what = c.what;
        const PanelRun run = RunWithPanel(what, c.show, [&](HWND dialog, HWND) {
            std::string missing;
            ASSERT_TRUE(library.Bind(missing)) << missing;
            HWND bar = GroupBarOf(call, library, dialog);
            ASSERT_NE(bar, nullptr) << what << ": the panel has no group bar window";
            std::string saved;
            if (!dropped) {
                PostMessageW(bar, WM_DROPFILES, WPARAM(DropOf(target, POINT{5, 5})), 0);
                ASSERT_TRUE(WaitFor(
                    [&] {
                        return ReadWholeFile(file, saved) && saved.find("e2e-rename-me") != std::string::npos;
                    },
                    panelBound))
                    << "the dropped folder made no group: " << saved;
                dropped = true;
                // The bar shows the new group once it has painted it.
                EXPECT_TRUE(WaitFor([&] { return !GetUpdateRect(bar, nullptr, FALSE); }, panelBound))
                    << what << ": the group bar was never painted after the drop";
            }
            HWND nameBox = FileNameEdit(dialog);
            ASSERT_NE(nameBox, nullptr) << what << ": the dialog has no file-name box";
            SendMessageW(nameBox, WM_SETTEXT, 0, LPARAM(L""));

            // Opens the group's item menu and clicks "Edit name"; the editor that has the focus then, or
            // null.
            const auto editName = [&]() -> HWND {
                const RECT r = WindowRect(bar);
                ClickAt(bar, r.left + 10, r.top + 9, true,
                        [&] { return VisibleFormOf(dialog, "TfrmMenu") != nullptr; });
                HWND menu = WaitVisibleForm(dialog, "TfrmMenu");
                EXPECT_NE(menu, nullptr)
                    << what << ": no item menu after a right click on the group bar; what "
                    << "the bar's thread took:" << InputRecord::Text();
                if (!menu)
                    return nullptr;
                PictureOfDialog(dialog, "panel-item-menu", 420);
                POINT item{-1, -1};
                call.Run([&] {
                    vFoldDialog* record = library.recordForWindow(uintptr_t(dialog), library.processView());
                    if (!record || !record->panel || !record->panel->itemMenu)
                        return;
                    TLabel* label = record->panel->itemMenu->lbEdName;
                    const TPoint p = label->ClientToScreen(TPoint(label->Width / 2, label->Height / 2));
                    item = POINT{p.x, p.y};
                });
                EXPECT_GE(item.x, 0) << what << ": the item menu has no \"Edit name\"";
                if (item.x < 0)
                    return nullptr;
                ClickAt(menu, item.x, item.y);
                HWND editor = nullptr;
                EXPECT_TRUE(WaitFor(
                    [&] {
                        editor = GetWindow(bar, GW_CHILD);
                        return editor && IsWindowVisible(editor);
                    },
                    panelBound))
                    << what << ": no editor showed on the group bar after \"Edit name\"";
                // The focus must still be there once the editor has painted and the dialog's thread
                // is back in its loop. A window manager gives the focus back to the dialog it manages
                // (the panel being a window it does not manage): there only the keys are asked of the
                // editor.
                if (editor)
                    WaitFor([&] { return !GetUpdateRect(editor, nullptr, FALSE); }, panelBound);
                call.RunFromLoop([] {});
                const HWND focus = ThreadFocus(dialog);
                if (!underWindowManager) {
                    EXPECT_EQ(focus, editor) << what << ": after \"Edit name\" the focus is on "
                                             << DescribeWindow(focus) << ", not on the group bar's editor";
                }
                return editor && IsWindowVisible(editor) ? editor : nullptr;
            };

            HWND editor = editName();
            const std::string edited =
                editor ? Narrow(TypeWordInto(editor, c.name, panelBound)) : std::string();
            EXPECT_EQ(edited, c.name)
                << what << ": the editor's text after typing '" << c.name
                << "'; the focus of the dialog's thread: " << DescribeWindow(ThreadFocus(dialog))
                << "; the foreground window: " << DescribeWindow(GetForegroundWindow());
            EXPECT_EQ(Narrow(TextOf(nameBox)), "") << what << ": typed keys reached the file-name box";
            PictureOfDialog(dialog, std::string("panel-edit-name-") + (c.name + 7));
            TypeKey(VK_RETURN);
            EXPECT_TRUE(
                WaitFor([&] { return ReadWholeFile(file, saved) && saved.find(c.name) != std::string::npos; },
                        panelBound))
                << what << ": Enter did not rename the group: " << saved;
            EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << what << ": Enter closed the dialog";

            // Escape cancels: the dialog stays, the group keeps its name.
            if (!IsWindowVisible(dialog))
                return;
            editor = editName();
            if (editor) {
                EXPECT_EQ(Narrow(TypeWordInto(editor, "cancelled", panelBound)), "cancelled")
                    << what << ": the editor's text";
            }
            TypeKey(VK_ESCAPE);
            EXPECT_TRUE(editor && WaitFor([&] { return !IsWindowVisible(editor); }, panelBound))
                << what << ": the editor stayed after Escape";
            EXPECT_FALSE(WaitFor([&] { return !IsWindowVisible(dialog); }, 1000))
                << what << ": Escape closed the dialog";
            ReadWholeFile(file, saved);
            EXPECT_EQ(saved.find("cancelled"), std::string::npos) << what << ": Escape renamed the group";
            EXPECT_EQ(Narrow(TextOf(nameBox)), "") << what << ": typed keys reached the file-name box";
        });
        ASSERT_NE(run.panel, nullptr);
    }
}

} // namespace
