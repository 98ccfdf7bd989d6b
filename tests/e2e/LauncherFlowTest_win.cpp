// The product as a user meets it: the launcher started once, the dialogs of another program (this
// one) attached while they show, their settings written at the launcher's next idle moment, a moved
// dialog shown again where it was left, the slots of killed programs taken again, a program that plants
// its window in a slot served nothing, and a clean stop that takes back what an open dialog holds and
// leaves the program working. Launchers of their own then meet a settings file they do not take, and
// (a run of its own) a stop whose notice waits for the user's answer.
//
// One launcher serves the whole flow, and the steps build on each other (the settings file needs a
// closed dialog, the stop comes last), so the tests run in the order they are written.
#include "DebugOutput_win.h"
#include "DialogDriver_win.h"
#include "E2eRun_win.h"
#include "HelperProcess_win.h"
#include "LauncherProcess_win.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Settingsfile.h"
#include "launcher/Launcher.h"
#include "platform/Fpuword.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

namespace {

using namespace e2e;

// Placements are stored in thousandths of the screen: a few pixels of rounding either way.
constexpr int placementTolerance = 3;

std::string RectText(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) +
           "," + std::to_string(r.bottom) + ") " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

bool Near(const RECT& a, const RECT& b)
{
    return std::abs(a.left - b.left) <= placementTolerance && std::abs(a.top - b.top) <= placementTolerance &&
           std::abs(a.right - b.right) <= placementTolerance &&
           std::abs(a.bottom - b.bottom) <= placementTolerance;
}

// The text of the message box a second launcher shows.
std::string StaticTexts(HWND window)
{
    std::string text;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == "Static") {
            wchar_t part[2048] = {};
            GetWindowTextW(child, part, 2048);
            text += Narrow(part);
        }
    return text;
}

// The edit control of a file dialog's name box: inside the ComboBoxEx32 (cmb13) on Wine and on Windows.
HWND FileNameEdit(HWND dialog)
{
    HWND box = GetDlgItem(dialog, cmb13);
    if (!box)
        return GetDlgItem(dialog, edt1);
    if (ClassOf(box) == "ComboBoxEx32")
        if (HWND edit = reinterpret_cast<HWND>(SendMessageW(box, CBEM_GETEDITCONTROL, 0, 0)))
            return edit;
    return ClassOf(box) == "Edit" ? box : FindWindowExW(box, nullptr, L"Edit", nullptr);
}

UINT_PTR CALLBACK PassingHook(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

class LauncherFlow : public testing::Test {
protected:
    void SetUp() override
    {
        RunContext& run = Context();
        ASSERT_NE(run.block, nullptr) << "the test has no view of the launcher's block";
        ASSERT_EQ(WaitForSingleObject(run.launcher.hProcess, 0), DWORD(WAIT_TIMEOUT))
            << "the launcher is no longer running";
    }
    static const SharedBlock& Block() { return *Context().block; }
};

TEST_F(LauncherFlow, RunsOnceWithOneTrayIconAndTurnsASecondCopyAway)
{
    const SharedBlock& block = Block();
    const RunContext& run = Context();
    EXPECT_EQ(block.launcherProcessId, run.launcher.dwProcessId)
        << "the block names another launcher process";
    EXPECT_TRUE(WaitFor([] { return CountTrayIcons() == 1; }, 10000))
        << "Wine shows " << CountTrayIcons() << " notification icons instead of the launcher's one";
    const BlockWindow window = block.launcherWindow;
    const uint32_t hooks[4] = {block.hookKeyboardLL, block.hookMouseLL, block.hookCallWndProcRet,
                               block.hookCallWndProc};

    PROCESS_INFORMATION second{};
    std::string error;
    ASSERT_TRUE(StartLauncher(second, error)) << error;
    HWND box = nullptr;
    WaitFor(
        [&] {
            box = FindVisibleDialogOfProcess(second.dwProcessId);
            return box || WaitForSingleObject(second.hProcess, 0) == WAIT_OBJECT_0;
        },
        dialogShowBound);
    const std::string windows = DescribeProcessWindows(second.dwProcessId);
    const std::string text = box ? StaticTexts(box) : std::string();
    if (box)
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    DWORD code = 0;
    const bool ended = AwaitProcessEnd(second, code);

    EXPECT_NE(box, nullptr) << "the second copy showed no message box; its windows:" << windows;
    EXPECT_NE(text.find("The program is already runned."), std::string::npos)
        << "the second copy's message box says: " << text;
    ASSERT_TRUE(ended) << "the second copy did not end within " << processEndBound / 1000
                       << " s of its message box being closed";
    EXPECT_EQ(code, 0u) << "exit code of the second copy";

    EXPECT_EQ(WaitForSingleObject(run.launcher.hProcess, 0), DWORD(WAIT_TIMEOUT))
        << "the first launcher ended along with the second copy";
    EXPECT_EQ(block.launcherWindow, window) << "the block's launcher window changed";
    EXPECT_EQ(block.launcherProcessId, run.launcher.dwProcessId);
    EXPECT_EQ(block.hookKeyboardLL, hooks[0]);
    EXPECT_EQ(block.hookMouseLL, hooks[1]);
    EXPECT_EQ(block.hookCallWndProcRet, hooks[2]);
    EXPECT_EQ(block.hookCallWndProc, hooks[3]);
    EXPECT_EQ(CountTrayIcons(), 1) << "notification icons after the second copy ended";

    // The probe that shows the hooks gone after the stop must see them while they are there.
    const int reached = ProbeHookLibrary(error);
    ASSERT_GE(reached, 0) << error;
    EXPECT_EQ(reached, 1) << "a program started while the launcher runs did not get the hook library";
}

TEST_F(LauncherFlow, FileAndFolderDialogsHoldASlotWhileTheyShow)
{
    struct Case {
        const char* name;
        bool (*show)();
        uint8_t kind;
    };
    static const Case cases[] = {
        {"Open dialog (W)", [] { return ShowOpenDialogW(DialogFolder()); }, dkFileDialog},
        {"Open dialog (A)", [] { return ShowOpenDialogA(DialogFolder()); }, dkFileDialog},
        {"Save dialog (W)", [] { return ShowSaveDialogW(DialogFolder()); }, dkFileDialog},
        {"Browse-for-folder dialog (A)", ShowFolderBrowserA, dkBrowseFolder},
        {"Browse-for-folder dialog (W)", ShowFolderBrowserW, dkBrowseFolder},
    };
    const SharedBlock& block = Block();
    for (const Case& c : cases) {
        const std::string name = c.name;
        const DialogRun run = RunDialog(
            name, [&c] { c.show(); },
            [&](HWND dialog) {
                if (!WaitAttached(block, dialog, name))
                    return;
                const SlotCopy slot = FindSlot(block, dialog);
                EXPECT_EQ(slot.kind, c.kind) << name << ": the kind in slot " << slot.index;
                EXPECT_FALSE(slot.templateName.empty())
                    << name << ": slot " << slot.index << " names no template";
                std::printf("[ attached ] %s: slot %d, kind %u, template '%s'\n", c.name, slot.index,
                            unsigned(slot.kind), slot.templateName.c_str());
            });
        if (run.dialog)
            WaitDetached(block, run.dialog, name);
    }
}

TEST_F(LauncherFlow, SettingsFileNamesTheFirstRecordsAfterTheFirstDialog)
{
    const std::wstring path = SettingsFilePath();
    std::string text;
    const bool written = WaitFor(
        [&] {
            return ReadWholeFile(path, text) && text.find("} app1;") != std::string::npos &&
                   text.find("} dlg1;") != std::string::npos;
        },
        settingsFileBound, 50);
    ASSERT_TRUE(written) << Narrow(path) << " named no app1 and dlg1 within " << settingsFileBound / 1000
                         << " s; "
                         << (text.empty() ? std::string("it is missing or empty") : "it holds:\n" + text);
    EXPECT_NE(text.find("APP {"), std::string::npos) << text;
    EXPECT_NE(text.find("OFDLG {"), std::string::npos) << text;
    // The first dialog handed back the folder it was left in.
    const size_t dialogEnd = text.find("} dlg1;");
    const size_t folder = text.rfind("lastFolder='", dialogEnd);
    ASSERT_NE(folder, std::string::npos) << text;
    EXPECT_NE(text[folder + 12], '\'') << "dlg1 remembers no folder:\n" << text;
}

// Shows the dialog; once it is attached, checks it with checkAttached, puts it at target (its size
// too unless keepSize) and closes it. Shows it again and checks, while it shows, that it came up where
// it was left.
void ExpectPlaceRemembered(const std::string& name, void (*show)(), const RECT& target, bool keepSize,
                           const std::function<void(HWND)>& checkAttached)
{
    const SharedBlock& block = *Context().block;
    RECT moved = {};
    const DialogRun first = RunDialog(
        name + ", first showing", [show] { show(); },
        [&](HWND dialog) {
            if (!WaitAttached(block, dialog, name + ", first showing"))
                return;
            checkAttached(dialog);
            const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (keepSize ? SWP_NOSIZE : 0);
            SetWindowPos(dialog, nullptr, target.left, target.top, target.right - target.left,
                         target.bottom - target.top, flags);
            GetWindowRect(dialog, &moved);
        });
    ASSERT_NE(first.dialog, nullptr);
    ASSERT_TRUE(moved.left == target.left && moved.top == target.top &&
                (keepSize || (moved.right == target.right && moved.bottom == target.bottom)))
        << name << " did not take the new place: " << RectText(moved);
    ASSERT_TRUE(WaitDetached(block, first.dialog, name + ", first showing"));

    // Checked while the dialog shows, so that a screenshot of a failure shows it where it came.
    const DialogRun again = RunDialog(
        name + ", second showing", [show] { show(); },
        [&](HWND dialog) {
            RECT shown = {};
            GetWindowRect(dialog, &shown);
            EXPECT_TRUE(Near(shown, moved))
                << name << " showed at " << RectText(shown) << " instead of " << RectText(moved)
                << " where it was left (first showing: " << RectText(first.firstVisibleRect) << ")";
            WaitAttached(block, dialog, name + ", second showing");
        });
    ASSERT_NE(again.dialog, nullptr);
    WaitDetached(block, again.dialog, name + ", second showing");
}

TEST_F(LauncherFlow, MovedAndResizedFileDialogShowsAgainAtItsPlace)
{
    const SharedBlock& block = Block();
    ExpectPlaceRemembered(
        "the layout dialog", [] { ShowLayoutDialog(); }, RECT{100, 80, 800, 560}, false,
        [&block](HWND dialog) {
            // The test dialog itself: the first five children in the order of the
            // Windows file dialog.
            const char* const order[] = {"SHELLDLL_DefView", "Static", "Edit", "Static", "ComboBox"};
            HWND child = GetWindow(dialog, GW_CHILD);
            for (int i = 0; i < 5; ++i, child = GetWindow(child, GW_HWNDNEXT)) {
                ASSERT_NE(child, nullptr) << "the layout dialog has only " << i << " children";
                EXPECT_EQ(ClassOf(child), order[i]) << "child " << i << " of the layout dialog";
                EXPECT_TRUE(i == 0 || IsWindowVisible(child))
                    << "child " << i << " of the layout dialog is hidden";
            }
            const SlotCopy slot = FindSlot(block, dialog);
            EXPECT_EQ(slot.kind, dkFileDialog) << "the layout dialog's kind in slot " << slot.index;
            EXPECT_EQ(slot.templateName, "_OpenSave_Explorer")
                << "the layout dialog's template in slot " << slot.index;
        });
}

TEST_F(LauncherFlow, MovedFolderBrowserShowsAgainAtItsPlace)
{
    const SharedBlock& block = Block();
    // Wine's folder browser has no sizing frame: only its place comes back, its size stays its own.
    ExpectPlaceRemembered(
        "the folder browser", [] { ShowFolderBrowserW(); }, RECT{150, 120, 0, 0}, true,
        [&block](HWND dialog) {
            EXPECT_EQ(FindSlot(block, dialog).kind, dkBrowseFolder)
                << "the folder browser's kind in its slot";
        });
}

TEST_F(LauncherFlow, FileOkRecordsTheChosenFileWithTheDefaultExtension)
{
    const SharedBlock& block = Block();
    const std::wstring folder = DialogFolder();
    FileDialogW save(folder, L"Text files\0*.txt\0");
    save.info.lpstrDefExt = L"txt";
    // Wine sends the CDN_ notifications only to a dialog with a hook.
    save.info.Flags |= OFN_ENABLEHOOK;
    save.info.lpfnHook = PassingHook;
    const wchar_t* const file = save.file;
    BOOL chosen = FALSE;
    DWORD failure = 0;
    const DialogRun run = RunDialog(
        "Save dialog with a hook",
        [&] {
            chosen = GetSaveFileNameW(&save.info);
            failure = CommDlgExtendedError();
        },
        [&](HWND dialog) {
            WaitAttached(block, dialog, "Save dialog with a hook");
            HWND edit = FileNameEdit(dialog);
            ASSERT_NE(edit, nullptr) << "the Save dialog has no file-name box:"
                                     << DescribeProcessWindows(GetCurrentProcessId());
            SendMessageW(edit, WM_SETTEXT, 0, LPARAM(L"e2e-chosen"));
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(dialog, IDOK)));
            EXPECT_TRUE(WaitFor([dialog] { return !IsWindow(dialog); }, closeBound))
                << "the Save dialog did not close on OK";
        });
    ASSERT_NE(run.dialog, nullptr);
    ASSERT_TRUE(chosen) << "GetSaveFileNameW returned no file; CommDlgExtendedError " << failure;
    const std::wstring expected = folder + L"\\e2e-chosen.txt";
    EXPECT_EQ(lstrcmpiW(file, expected.c_str()), 0) << "the dialog returned " << Narrow(file);
    const std::u16string recorded = GetBlockTextW(block.chosenFilePath).str();
    EXPECT_EQ(Narrow(std::wstring(recorded.begin(), recorded.end())), Narrow(file))
        << "chosenFilePath of the block against the file the dialog returned";
    WaitDetached(block, run.dialog, "Save dialog with a hook");
}

TEST_F(LauncherFlow, HostFloatingPointControlWordSurvivesAnAttachedDialog)
{
    struct Case {
        const char* name;
        void (*show)();
    };
    static const Case cases[] = {
        {"Open dialog (W)", [] { ShowOpenDialogW(DialogFolder()); }},
        {"layout dialog", [] { ShowLayoutDialog(); }},
    };
    // 53-bit precision, every exception masked: not the library's own word, so a hook that leaves
    // its word behind is seen.
    const uint16_t hostWord = 0x27F;
    const SharedBlock& block = Block();
    for (const Case& c : cases) {
        const std::string name = c.name;
        const uint16_t before = ReadFpuControlWord();
        uint16_t after = 0;
        bool attached = false;
        const DialogRun run = RunDialog(
            name,
            [&] {
                WriteFpuControlWord(hostWord);
                c.show();
                after = ReadFpuControlWord();
                WriteFpuControlWord(before);
            },
            [&](HWND dialog) { attached = WaitAttached(block, dialog, name); });
        if (!run.dialog || !attached)
            continue;
        EXPECT_TRUE(after == hostWord) << name << ": the control word of the dialog's thread came back as 0x"
                                       << std::hex << after << " instead of 0x" << hostWord;
        WaitDetached(block, run.dialog, name);
    }
}

// Posts WM_NULL to the launcher's window, which ends its wait for messages: its idle call runs (the
// sweep of dead slots, the idle save).
void WakeLauncher()
{
    if (const SharedBlock* block = Context().block)
        PostMessageW(reinterpret_cast<HWND>(uintptr_t(block->launcherWindow)), WM_NULL, 0, 0);
}

// Keeps the launcher idling for the span, so that whatever its idle call would do is done.
void LetLauncherIdle(unsigned spanMs)
{
    WaitFor(
        [] {
            WakeLauncher();
            return false;
        },
        spanMs, 100);
}

// The settings file once it has stayed the same for a while with the launcher idling; false when it
// kept changing or could not be read within the bound.
bool ReadSettledSettingsFile(std::string& text)
{
    const std::wstring path = SettingsFilePath();
    std::string last;
    bool read = ReadWholeFile(path, last);
    auto since = std::chrono::steady_clock::now();
    return WaitFor(
        [&] {
            WakeLauncher();
            std::string now;
            const bool readNow = ReadWholeFile(path, now);
            if (readNow != read || now != last) {
                read = readNow;
                last = now;
                since = std::chrono::steady_clock::now();
                return false;
            }
            text = last;
            return read && std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(1500);
        },
        settingsFileBound, 100);
}

// ReadSettledSettingsFile, saying why when the file did not settle.
testing::AssertionResult SettingsFileSettled(std::string& text)
{
    if (ReadSettledSettingsFile(text))
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << Narrow(SettingsFilePath()) << " was not readable and unchanged for 1.5 s within "
           << settingsFileBound / 1000 << " s";
}

// How many slots are taken; with onlyDead, only those whose window is gone.
int CountTakenSlots(const SharedBlock& block, bool onlyDead)
{
    int count = 0;
    for (const DialogSlot& slot : block.slots)
        if (const BlockWindow window = slot.dialogWindow)
            if (!onlyDead || !IsWindow(reinterpret_cast<HWND>(uintptr_t(window))))
                ++count;
    return count;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Programs die without detaching their dialogs: six killed while their Open dialogs hold all six
// slots. A seventh program's dialog must still be attached, and the launcher's sweep must free the
// slots of the dead ones.
TEST_F(LauncherFlow, SlotsOfKilledProgramsAreTakenAgain)
{
    const SharedBlock& block = Block();
    ASSERT_FALSE(AnySlotTaken(block)) << "slots taken before the hosts start: " << DescribeSlots(block);
    const std::wstring folder = DialogFolder();
    std::string error;
    std::array<HelperProcess, dialogSlotCount> hosts;
    std::array<HWND, dialogSlotCount> dialogs{};
    for (HelperProcess& host : hosts)
        ASSERT_TRUE(host.Start(HostDialogArguments(folder), error)) << error;
    for (int i = 0; i < dialogSlotCount; ++i) {
        const std::string name = "the Open dialog of host " + std::to_string(i + 1);
        ASSERT_TRUE(WaitHostDialog(hosts[i], dialogs[i], name));
        ASSERT_TRUE(WaitAttached(block, dialogs[i], name));
    }
    ASSERT_EQ(CountTakenSlots(block, false), dialogSlotCount) << DescribeSlots(block);

    const auto killed = std::chrono::steady_clock::now();
    for (HelperProcess& host : hosts)
        host.Kill();
    ASSERT_TRUE(WaitFor(
        [&] {
            for (HWND dialog : dialogs)
                if (IsWindow(dialog))
                    return false;
            return true;
        },
        processEndBound))
        << "a dialog of a killed host still exists";

    HelperProcess seventh;
    ASSERT_TRUE(seventh.Start(HostDialogArguments(folder), error)) << error;
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitHostDialog(seventh, dialog, "the Open dialog of the seventh host"));
    ASSERT_TRUE(WaitAttached(block, dialog, "the Open dialog of the seventh host"));
    const double attachedAfter = SecondsSince(killed);
    const int slot = FindSlot(block, dialog).index;
    // Six dead slots and no sweep since the kill: the claim took one of them. Otherwise the sweep came
    // first and the claim found free slots.
    const int deadWhenAttached = CountTakenSlots(block, true);

    const auto attached = std::chrono::steady_clock::now();
    const bool swept = WaitFor(
        [&] {
            WakeLauncher();
            return CountTakenSlots(block, false) == 1 && FindSlot(block, dialog).index >= 0;
        },
        attachBound, 100);
    const double sweptAfter = SecondsSince(attached);
    EXPECT_TRUE(swept) << "the slots of the killed hosts were not freed within " << attachBound / 1000
                       << " s of the seventh dialog's attach: " << DescribeSlots(block);

    EXPECT_TRUE(CloseDialog(dialog)) << "the seventh host's dialog did not close on Cancel";
    DWORD code = 0;
    EXPECT_TRUE(seventh.AwaitEnd(code)) << "the seventh host did not end after its dialog closed";
    EXPECT_EQ(code, 0u) << "exit code of the seventh host";
    EXPECT_TRUE(WaitFor([&] { return !AnySlotTaken(block); }, attachBound))
        << "slots taken after the seventh host ended: " << DescribeSlots(block);
    std::printf("[ reclaimed ] six hosts killed; the seventh attached %.1f s later in slot %d with %d dead "
                "slot(s) still taken (%s); the sweep freed the rest %.1f s after the attach\n",
                attachedAfter, slot, deadWhenAttached,
                deadWhenAttached == dialogSlotCount - 1 ? "its claim took a dead slot" : "a sweep came first",
                sweptAfter);
}

namespace {

// A handle closed on every way out of the test.
struct OwnedHandle {
    HANDLE handle;
    explicit OwnedHandle(HANDLE h) : handle(h) {}
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    ~OwnedHandle()
    {
        if (handle)
            CloseHandle(handle);
    }
};

} // namespace

// Six programs show their dialogs at the same moment, Open and Browse-for-folder mixed: their
// questions to the launcher cross one another, and every dialog still gets its slot. A few rounds,
// as a lost answer shows only now and then.
TEST_F(LauncherFlow, DialogsShownAtTheSameMomentAllGetTheirSlots)
{
    const SharedBlock& block = Block();
    ASSERT_TRUE(WaitFor([&] { return !AnySlotTaken(block); }, attachBound))
        << "slots taken before the hosts start: " << DescribeSlots(block);
    constexpr int rounds = 3;
    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const OwnedHandle release(CreateEventW(nullptr, TRUE, FALSE, hostReleaseEvent));
        const OwnedHandle ready(CreateSemaphoreW(nullptr, 0, dialogSlotCount, hostReadySemaphore));
        ASSERT_TRUE(release.handle && ready.handle);
        std::array<HelperProcess, dialogSlotCount> hosts;
        std::string error;
        for (int i = 0; i < dialogSlotCount; ++i)
            ASSERT_TRUE(hosts[i].Start(HostReleasedArguments(i % 2 == 1), error)) << error;
        for (int i = 0; i < dialogSlotCount; ++i)
            ASSERT_EQ(WaitForSingleObject(ready.handle, dialogShowBound), WAIT_OBJECT_0)
                << "only " << i << " hosts were ready within " << dialogShowBound / 1000 << " s";
        const auto released = std::chrono::steady_clock::now();
        SetEvent(release.handle);

        std::array<HWND, dialogSlotCount> dialogs{};
        std::array<std::string, dialogSlotCount> names;
        for (int i = 0; i < dialogSlotCount; ++i) {
            names[i] = std::string(i % 2 ? "the folder browser" : "the Open dialog") + " of host " +
                       std::to_string(i + 1);
            ASSERT_TRUE(WaitHostDialog(hosts[i], dialogs[i], names[i]));
        }
        int attached = 0;
        for (int i = 0; i < dialogSlotCount; ++i)
            if (WaitAttached(block, dialogs[i], names[i])) {
                ++attached;
                EXPECT_EQ(FindSlot(block, dialogs[i]).kind, i % 2 ? dkBrowseFolder : dkFileDialog)
                    << names[i];
            }
        const double allAttachedAfter = SecondsSince(released);
        for (int i = 0; i < dialogSlotCount; ++i)
            EXPECT_TRUE(CloseDialog(dialogs[i])) << names[i] << " did not close on Cancel";
        for (int i = 0; i < dialogSlotCount; ++i) {
            DWORD code = 0;
            EXPECT_TRUE(hosts[i].AwaitEnd(code)) << names[i] << ": its host did not end";
            EXPECT_EQ(code, 0u) << names[i] << ": exit code of its host";
        }
        EXPECT_TRUE(WaitFor([&] { return !AnySlotTaken(block); }, attachBound))
            << "slots taken after the hosts ended: " << DescribeSlots(block);
        std::printf(
            "[ at once   ] round %d: %d of %d dialogs attached, the last %.1f s after their release\n", round,
            attached, dialogSlotCount, allAttachedAfter);
    }
}

// Another program of the session writes its own window into a slot and a settings text tagged for it,
// and asks the launcher to take the text, push it one and detach it. The launcher answered that
// window no kind and pushed it nothing: it serves none of the three, so neither the block nor the
// settings file changes (but for the slot, which its sweep may free: the window is no dialog).
TEST_F(LauncherFlow, PlantedSlotChangesNeitherTheBlockNorTheSettings)
{
    const SharedBlock& block = Block();
    const std::wstring path = SettingsFilePath();
    std::string before;
    ASSERT_TRUE(SettingsFileSettled(before));

    HelperProcess planter;
    std::string error;
    ASSERT_TRUE(planter.Start(Wide(plantSlotArgument), error)) << error;
    DWORD code = 0;
    ASSERT_TRUE(planter.AwaitEnd(code))
        << "the plant helper did not end within " << processEndBound / 1000 << " s";
    EXPECT_EQ(code, DWORD(plantLeftUnchanged)) << PlantOutcome(code);

    // A text the launcher had taken would be saved at its next idle moment.
    LetLauncherIdle(2000);
    std::string after;
    EXPECT_TRUE(ReadWholeFile(path, after)) << Narrow(path) << " cannot be read";
    EXPECT_TRUE(after == before) << Narrow(path) << " changed; before:\n" << before << "\nafter:\n" << after;
    EXPECT_FALSE(AnySlotTaken(block)) << DescribeSlots(block);
}

// A low-level mouse hook of this program on a thread of its own, installed after the launcher's: the
// system calls it first, and it times its call of the next hook, inside which the launcher's hook runs
// on the launcher's thread.
class NextHookTimer {
public:
    NextHookTimer()
    {
        thread_ = std::thread([this] { Run(); });
        WaitFor([this] { return ready_.load(); }, 10000);
    }
    NextHookTimer(const NextHookTimer&) = delete;
    NextHookTimer& operator=(const NextHookTimer&) = delete;
    ~NextHookTimer()
    {
        PostThreadMessageW(threadId_.load(), WM_QUIT, 0, 0);
        thread_.join();
    }

    bool Installed() const { return installed_.load(); }
    uint32_t Calls() const { return calls_.load(); }
    uint32_t CallsSlowerThan() const { return slow_.load(); }
    double LongestMs() const { return double(longestUs_.load()) / 1000; }

    static constexpr unsigned slowMs = 100;

private:
    std::thread thread_;
    std::atomic<DWORD> threadId_{0};
    std::atomic<bool> ready_{false};
    std::atomic<bool> installed_{false};
    std::atomic<uint32_t> calls_{0};
    std::atomic<uint32_t> slow_{0};
    std::atomic<int64_t> longestUs_{0};

    static NextHookTimer*& Current()
    {
        static NextHookTimer* current = nullptr;
        return current;
    }

    void Run()
    {
        Current() = this;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, for the quit message
        threadId_ = GetCurrentThreadId();
        HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, Proc, GetModuleHandleW(nullptr), 0);
        installed_ = hook != nullptr;
        ready_ = true;
        while (hook && GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        if (hook)
            UnhookWindowsHookEx(hook);
        Current() = nullptr;
    }

    static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam)
    {
        NextHookTimer* self = Current();
        if (code != HC_ACTION || !self)
            return CallNextHookEx(nullptr, code, wParam, lParam);
        const auto start = std::chrono::steady_clock::now();
        const LRESULT result = CallNextHookEx(nullptr, code, wParam, lParam);
        const int64_t us =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                .count();
        if (us > self->longestUs_.load())
            self->longestUs_ = us;
        if (us > int64_t(slowMs) * 1000)
            ++self->slow_;
        ++self->calls_;
        return result;
    }
};

// A mouse movement to the point, as a device gives it.
void MoveMouseTo(POINT point)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = LONG(MulDiv(point.x, 65535, width - 1));
    input.mi.dy = LONG(MulDiv(point.y, 65535, height - 1));
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

// The names of the temporary files a save of the settings file has beside it now.
void NoteSaveTemps(std::set<std::wstring>& names)
{
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((SettingsFilePath() + L".tmp.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do
        names.insert(found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
}

bool LastWriteTime(const std::wstring& path, FILETIME& time)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return false;
    time = data.ftLastWriteTime;
    return true;
}

// Another program holds the settings file open for a while (a reader that shares it fully, as a
// backup program or a virus scanner does) while the launcher has a change to save. The launcher's
// thread also runs the desktop's low-level mouse and keyboard hooks: every mouse event waits for
// them, and Windows drops a hook that keeps it waiting too long. A low-level hook of this program,
// installed after the launcher's, times each call of the next hook, the launcher's: every one comes
// back within about 100 ms while the launcher's saves meet the held file again and again. Once the
// file is let go the change reaches it, and a mere sharing hold is told to nobody.
TEST_F(LauncherFlow, MouseHookCallsReturnPromptlyWhileAnotherProgramHoldsTheSettingsFile)
{
    const RunContext& run = Context();
    const std::wstring path = SettingsFilePath();
    std::string settled;
    ASSERT_TRUE(SettingsFileSettled(settled));
    FILETIME written = {};
    ASSERT_TRUE(LastWriteTime(path, written)) << Narrow(path);

    const OwnedHandle held(CreateEventW(nullptr, TRUE, FALSE, holdingEvent));
    const OwnedHandle release(CreateEventW(nullptr, TRUE, FALSE, letGoEvent));
    ASSERT_TRUE(held.handle && release.handle);
    HelperProcess holder;
    std::string error;
    ASSERT_TRUE(holder.Start(HolderArguments(false, path), error)) << error;
    ASSERT_TRUE(
        WaitFor([&] { return WaitForSingleObject(held.handle, 0) == WAIT_OBJECT_0 || !holder.Running(); },
                processEndBound))
        << "the holder did not open " << Narrow(path) << " within " << processEndBound / 1000 << " s";
    ASSERT_EQ(WaitForSingleObject(held.handle, 0), DWORD(WAIT_OBJECT_0))
        << "the holder ended before it held " << Narrow(path);

    NextHookTimer timer;
    ASSERT_TRUE(timer.Installed()) << "the test's low-level mouse hook could not be installed";
    RegisterPrivateMessages();
    const HWND launcher = reinterpret_cast<HWND>(uintptr_t(Block().launcherWindow));
    ASSERT_TRUE(PostMessageW(launcher, UM_COMMAND, CmdMarkChanged, 0));

    // A hundred moves a second to and fro by a pixel, at the screen's left edge, where nothing of
    // the run shows; each one waits until the test's hook has had it.
    const POINT spots[2] = {{2, GetSystemMetrics(SM_CYSCREEN) / 2},
                            {3, GetSystemMetrics(SM_CYSCREEN) / 2 + 1}};
    constexpr auto holdSpan = std::chrono::seconds(20);
    const auto holdStart = std::chrono::steady_clock::now();
    std::set<std::wstring> temps;
    uint32_t sent = 0, unseen = 0;
    while (std::chrono::steady_clock::now() - holdStart < holdSpan) {
        const uint32_t before = timer.Calls();
        MoveMouseTo(spots[sent % 2]);
        ++sent;
        if (!WaitFor([&] { return timer.Calls() > before; }, 5000, 1))
            ++unseen;
        NoteSaveTemps(temps);
        Sleep(10);
    }
    SetEvent(release.handle);
    DWORD code = 0;
    EXPECT_TRUE(holder.AwaitEnd(code)) << "the holder did not end once released";
    EXPECT_EQ(code, 0u) << "exit code of the holder";
    const auto released = std::chrono::steady_clock::now();

    // The change waited through the hold: it is written once the file is let go, by the launcher's
    // own retry, with nothing else sent to it.
    FILETIME now = {};
    const bool rewritten =
        WaitFor([&] { return LastWriteTime(path, now) && CompareFileTime(&now, &written) != 0; },
                settingsFileBound, 50);
    const double writtenAfter = SecondsSince(released);
    const HWND box = FindVisibleDialogOfProcess(run.launcher.dwProcessId);

    std::printf(
        "[ held file ] %u mouse moves in %d s, %u calls of the next hook, the longest %.1f ms, %u of "
        "them slower than %u ms; %u temporary files of saves met the held file; written %.1f s after the "
        "release\n",
        sent, int(holdSpan.count()), timer.Calls(), timer.LongestMs(), timer.CallsSlowerThan(),
        NextHookTimer::slowMs, unsigned(temps.size()), writtenAfter);
    EXPECT_EQ(timer.CallsSlowerThan(), 0u)
        << timer.CallsSlowerThan() << " of " << timer.Calls()
        << " calls of the launcher's mouse hook took longer than " << NextHookTimer::slowMs
        << " ms, the longest " << timer.LongestMs() << " ms";
    EXPECT_EQ(unseen, 0u) << unseen << " of " << sent << " mouse moves never reached the test's hook";
    EXPECT_GE(temps.size(), 1u) << "no save of the launcher met the held file";
    EXPECT_TRUE(rewritten) << Narrow(path) << " was not written within " << settingsFileBound / 1000
                           << " s of its release";
    EXPECT_EQ(box, nullptr) << "the launcher shows a box for a file another program held open: "
                            << DescribeWindow(box);
}

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP)
        return 0x51;
    return DefWindowProcW(window, message, wParam, lParam);
}

// A folder of its own for the dialog open at the stop, with a letter beyond ASCII when the code page
// has it.
std::wstring StopFolder()
{
    const std::wstring accented = L"e2e-stop-h\u00e8re";
    BOOL lost = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, accented.c_str(), -1, nullptr, 0, nullptr, &lost);
    return DialogFolder() + L"\\" + (length > 0 && !lost ? accented : std::wstring(L"e2e-stop-here"));
}

bool SameFolder(std::wstring a, std::wstring b)
{
    for (std::wstring* folder : {&a, &b})
        while (folder->size() > 3 && folder->back() == L'\\')
            folder->pop_back();
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

// The settings file names the folder as the last folder of a dialog record; the records' last folders
// for the message otherwise.
bool SettingsRememberFolder(const std::wstring& folder, std::string& lastFolders)
{
    vDKCore saved;
    LoadSettingsFile(&saved, AnsiString(Narrow(SettingsFilePath())), true);
    for (auto* a = saved.applications.Head; a; a = a->Next)
        for (auto* d = a->Item ? a->Item->dialogs.Head : nullptr; d; d = d->Next) {
            if (!d->Item)
                continue;
            const std::u16string& last = d->Item->lastFolder.str();
            const std::wstring text(last.begin(), last.end());
            if (SameFolder(text, folder))
                return true;
            lastFolders += " '" + Narrow(text) + "'";
        }
    return false;
}

TEST_F(LauncherFlow, StopsCleanlyAndLeavesTheHostWorking)
{
    RunContext& run = Context();
    // A dialog still open at the stop hands the launcher its folder before the settings are saved.
    const std::wstring folder = StopFolder();
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_NE(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES)
        << "cannot create " << Narrow(folder);
    HelperProcess host;
    std::string error;
    ASSERT_TRUE(host.Start(HostDialogArguments(folder), error)) << error;
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitHostDialog(host, dialog, "the host's Open dialog at the stop"));
    ASSERT_TRUE(WaitAttached(*run.block, dialog, "the host's Open dialog at the stop"));

    PostTerminateMessage();
    ASSERT_TRUE(WaitForProcessEnd(run.launcher.hProcess, processEndBound))
        << "the launcher did not end within " << processEndBound / 1000
        << " s of the terminate message; its windows:" << DescribeProcessWindows(run.launcher.dwProcessId);
    ExpectCleanExit(run.launcher.hProcess);
    EXPECT_FALSE(AnySlotTaken(*run.block)) << DescribeSlots(*run.block);
    std::string lastFolders;
    EXPECT_TRUE(SettingsRememberFolder(folder, lastFolders))
        << Narrow(SettingsFilePath()) << " names " << Narrow(folder)
        << " as no dialog's last folder; the records' last folders:" << lastFolders;
    // The host's dialog, no longer attached, still closes, and the host ends as usual.
    EXPECT_TRUE(CloseDialog(dialog)) << "the host's dialog did not close on Cancel after the stop";
    DWORD code = 0;
    EXPECT_TRUE(host.AwaitEnd(code)) << "the host did not end after its dialog closed";
    EXPECT_EQ(code, 0u) << "exit code of the host";
    EXPECT_TRUE(WaitFor([] { return CountTrayIcons() == 0; }, 10000))
        << "Wine still shows " << CountTrayIcons() << " notification icons after the launcher ended";

    // The block lives as long as any process holds it: the test's own view, and the hook library's
    // view in every program where the library stays loaded.
    CloseBlock(run.mapping, run.block);
    const bool libraryHere = GetModuleHandleW(L"quillvane.dll") != nullptr;
    if (libraryHere) {
        // The library stays in a program once one of its dialogs was attached: it cannot go from under
        // a dialog it subclassed. Its view keeps the block while this program runs; a next launcher
        // takes such a block over when its launcher window is gone.
        HANDLE mapping = nullptr;
        const SharedBlock* left = nullptr;
        ASSERT_TRUE(OpenBlock(mapping, left))
            << "the block is gone though the hook library is still loaded here";
        const BlockWindow owner = left->launcherWindow;
        CloseBlock(mapping, left);
        EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(uintptr_t(owner))))
            << "the block still names a launcher window that exists";
    } else {
        EXPECT_TRUE(WaitFor([] { return !BlockExists(); }, 10000))
            << "the block \"QLVN\" can still be opened after the launcher ended";
    }
    std::printf("[ stopped  ] quillvane.dll %s this program; the block %s\n",
                libraryHere ? "is still loaded in" : "is not loaded in",
                BlockExists() ? "can still be opened" : "is gone");
    const int reached = ProbeHookLibrary(error);
    ASSERT_GE(reached, 0) << error;
    EXPECT_EQ(reached, 0) << "a program started after the stop still got the hook library: the hooks remain";

    // The host: a window of its dialog thread answers another thread, and a dialog works as before.
    HWND window = MakePlainWindow(L"E2eHostWindow", HostWindowProc, L"host", WS_OVERLAPPED);
    ASSERT_NE(window, nullptr);
    std::atomic<bool> answered{false};
    DWORD_PTR answer = 0;
    bool delivered = false;
    std::thread asker([&] {
        delivered = SendMessageTimeoutW(window, WM_APP, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer) != 0;
        answered = true;
    });
    WaitFor([&] { return answered.load(); }, 10000);
    asker.join();
    DestroyWindow(window);
    EXPECT_TRUE(delivered) << "a window of the host did not answer another thread";
    EXPECT_EQ(answer, DWORD_PTR(0x51));

    BOOL opened = TRUE;
    DWORD failure = 0;
    const DialogRun after = RunDialog(
        "Open dialog after the stop",
        [&] {
            opened = ShowOpenDialogW(DialogFolder());
            failure = CommDlgExtendedError();
        },
        [](HWND) {});
    EXPECT_NE(after.dialog, nullptr);
    EXPECT_FALSE(opened) << "the Open dialog chose a file though it was cancelled";
    EXPECT_EQ(failure, 0u) << "the Open dialog failed instead of being cancelled";
}

// Waits until the launcher of the process has made the block anew with its hooks in place (the block
// may still hold the last launcher's words until then: the hook library loaded here keeps it between
// launchers); false when the bound passed first or running() says it ended. The test's view of the
// block stays open.
template <class Running>
bool WaitLauncherReady(DWORD processId, Running running, HANDLE& mapping, const SharedBlock*& block)
{
    const bool ready = WaitFor(
        [&] {
            if (!block)
                OpenBlock(mapping, block);
            return (block && block->launcherProcessId == processId && LauncherReady(*block)) || !running();
        },
        launcherReadyBound);
    return ready && running();
}

// A settings file the launcher does not take (10 MB of blocks never closed: above the size it reads at
// all) is still the user's: a start and a stop of the launcher leave it as it was, with nothing put
// beside it.
TEST(LauncherStart, AnOversizedSettingsFileOutlivesAStartAndAStop)
{
    const std::wstring file = SettingsFilePath();
    std::string nested;
    while (nested.size() < (size_t(10) << 20))
        nested += "APP {\r\n";
    {
        HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(out, INVALID_HANDLE_VALUE) << Narrow(file);
        DWORD written = 0;
        const bool wrote = WriteFile(out, nested.data(), DWORD(nested.size()), &written, nullptr) &&
                           written == nested.size();
        CloseHandle(out);
        ASSERT_TRUE(wrote) << Narrow(file);
    }
    for (const wchar_t* beside : {L".bak", L".bad", L".tmp"})
        DeleteFileW((file + beside).c_str());

    PROCESS_INFORMATION second{};
    std::string error;
    ASSERT_TRUE(StartLauncher(second, error)) << error;
    HANDLE mapping = nullptr;
    const SharedBlock* block = nullptr;
    const bool ready = WaitLauncherReady(
        second.dwProcessId, [&] { return WaitForSingleObject(second.hProcess, 0) == WAIT_TIMEOUT; }, mapping,
        block);
    CloseBlock(mapping, block);
    EXPECT_TRUE(ready) << "the launcher was not ready within " << launcherReadyBound / 1000 << " s";
    PostTerminateMessage();
    const bool ended = WaitForProcessEnd(second.hProcess, processEndBound);
    if (ended)
        ExpectCleanExit(second.hProcess);
    else
        TerminateProcess(second.hProcess, 1);
    CloseHandle(second.hProcess);
    CloseHandle(second.hThread);
    ASSERT_TRUE(ended) << "the launcher did not end within " << processEndBound / 1000 << " s";

    std::string after;
    ASSERT_TRUE(ReadWholeFile(file, after)) << Narrow(file);
    EXPECT_EQ(after.size(), nested.size());
    EXPECT_TRUE(after == nested) << Narrow(file) << " was changed";
    for (const wchar_t* beside : {L".bak", L".bad", L".tmp"})
        EXPECT_EQ(GetFileAttributesW((file + beside).c_str()), INVALID_FILE_ATTRIBUTES)
            << Narrow(file + beside);
}

// The top-level window of the class in the process; null when there is none.
HWND TopWindowOfProcess(DWORD processId, const wchar_t* className)
{
    for (HWND window = FindWindowExW(nullptr, nullptr, className, nullptr); window;
         window = FindWindowExW(nullptr, window, className, nullptr)) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == processId)
            return window;
    }
    return nullptr;
}

// A dialog changed the settings while another program holds the settings file (open for reading, as
// a backup program does, or its save lock, as a program in the middle of its save does), and the
// launcher is told to stop by its stop command. The stop's last save is refused: the user is told that
// the changes are lost, and that box stays until it is answered, though the command's message reaches
// both of the launcher's windows (the box's loop delivers the second copy while the first one's stop
// shows it) and the session's end comes meanwhile; once it is answered, the launcher ends.
TEST(LauncherStop, ItsNoticeStaysUntilTheUserAnswersIt)
{
    const RunContext& run = Context();
    ASSERT_FALSE(run.stopProgram.empty()) << "the run was given no --stop-program";
    // The run's launcher, when the steps before have left it running, would turn this one away.
    if (run.launcher.hProcess)
        LauncherEnvironment().TearDown();
    RegisterPrivateMessages();
    const std::wstring path = SettingsFilePath();
    for (const bool lock : {false, true}) {
        SCOPED_TRACE(lock ? "the save lock held" : "the file held open");
        // Settings of the launcher's own, as a first stop leaves them.
        for (const wchar_t* beside : {L"", L".bak", L".bad", L".tmp"})
            DeleteFileW((path + beside).c_str());
        {
            vDKCore settings;
            settings.settingsFile = AnsiString(Narrow(path));
            LoadSettingsFile(&settings, settings.settingsFile, true);
            ASSERT_TRUE(SaveSettingsFile(&settings)) << "cannot write " << Narrow(path);
        }

        // What the launcher reports while it starts and stops reaches the run's output.
        DebugOutputMonitor debugOutput;
        HelperProcess launcher;
        std::string error;
        ASSERT_TRUE(launcher.StartAs(run.programFolder + L"\\qlvn.exe", L"", error)) << error;
        HANDLE mapping = nullptr;
        const SharedBlock* block = nullptr;
        const bool ready = WaitLauncherReady(
            launcher.Id(), [&] { return launcher.Running(); }, mapping, block);
        const HWND form = block ? reinterpret_cast<HWND>(uintptr_t(block->launcherWindow)) : nullptr;
        CloseBlock(mapping, block);
        ASSERT_TRUE(ready) << "the launcher was not ready within " << launcherReadyBound / 1000 << " s";
        // Made after the hooks are in place.
        HWND application = nullptr;
        WaitFor(
            [&] { return (application = TopWindowOfProcess(launcher.Id(), L"TQlvnApplication")) != nullptr; },
            launcherReadyBound);
        ASSERT_NE(application, nullptr) << "the launcher has no application window; its windows:"
                                        << DescribeProcessWindows(launcher.Id());

        const OwnedHandle held(CreateEventW(nullptr, TRUE, FALSE, holdingEvent));
        const OwnedHandle release(CreateEventW(nullptr, TRUE, FALSE, letGoEvent));
        ASSERT_TRUE(held.handle && release.handle);
        HelperProcess holder;
        ASSERT_TRUE(holder.Start(HolderArguments(lock, path), error)) << error;
        ASSERT_TRUE(
            WaitFor([&] { return WaitForSingleObject(held.handle, 0) == WAIT_OBJECT_0 || !holder.Running(); },
                    processEndBound) &&
            WaitForSingleObject(held.handle, 0) == WAIT_OBJECT_0)
            << "the holder did not take " << Narrow(path) << " within " << processEndBound / 1000 << " s";

        // A change a dialog reports (its request to mark the settings changed); sent, so the launcher
        // has it before the stop.
        DWORD_PTR answer = 0;
        ASSERT_TRUE(SendMessageTimeoutW(form, UM_COMMAND, CmdMarkChanged, 0, SMTO_ABORTIFHUNG, 5000, &answer))
            << "the launcher did not take the change within 5 s";
        HelperProcess stopper;
        ASSERT_TRUE(stopper.StartAs(run.stopProgram, L"", error)) << error;
        const auto stopped = std::chrono::steady_clock::now();
        DWORD code = 0;
        ASSERT_TRUE(stopper.AwaitEnd(code)) << "the stop command did not end";
        ASSERT_EQ(code, 0u) << "exit code of the stop command";

        HWND box = nullptr;
        WaitFor(
            [&] {
                box = FindVisibleDialogOfProcess(launcher.Id());
                return box || !launcher.Running();
            },
            settingsFileBound);
        const double shownAfter = SecondsSince(stopped);
        ASSERT_NE(box, nullptr) << (launcher.Running()
                                        ? "no box within " + std::to_string(settingsFileBound / 1000) +
                                              " s of the stop command; the launcher's windows:" +
                                              DescribeProcessWindows(launcher.Id())
                                        : "the launcher ended without a word of the lost change");
        const std::string text = StaticTexts(box);
        EXPECT_NE(text.find("could not be saved"), std::string::npos) << "the box says: " << text;
        EXPECT_NE(text.find("are lost"), std::string::npos) << "the box says: " << text;

        // More requests to stop while the box shows: the session's end, sent to both windows as the
        // system sends it.
        const auto shown = std::chrono::steady_clock::now();
        for (HWND window : {form, application})
            SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 1000, &answer);
        const bool closed = WaitFor([&] { return !IsWindowVisible(box) || !launcher.Running(); }, 2000);
        const double stayed = SecondsSince(shown);
        EXPECT_FALSE(closed) << "the box closed itself " << int(stayed * 1000)
                             << " ms after it showed, unanswered; the launcher "
                             << (launcher.Running() ? "still ran" : "had ended");
        if (IsWindowVisible(box))
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        const auto answered = std::chrono::steady_clock::now();
        const bool ended = WaitFor([&] { return !launcher.Running(); }, processEndBound);
        const double endedAfter = SecondsSince(answered);
        const std::string windows = ended ? std::string() : DescribeProcessWindows(launcher.Id());
        SetEvent(release.handle);
        EXPECT_TRUE(holder.AwaitEnd(code)) << "the holder did not end once released";
        EXPECT_EQ(code, 0u) << "exit code of the holder";
        std::printf("[ stop     ] %s: the notice showed %.1f s after the stop command and stayed %.1f s; the "
                    "launcher ended %.1f s after it was answered\n",
                    lock ? "lock held" : "file held", shownAfter, stayed, endedAfter);
        ASSERT_TRUE(ended) << "the launcher did not end within " << processEndBound / 1000
                           << " s of its notice being answered; its windows:" << windows;
        EXPECT_TRUE(launcher.AwaitEnd(code));
        EXPECT_EQ(code, 0u) << "exit code of the launcher"
                            << (code == DWORD(exitCodeEntryCatches)
                                    ? ": an entry guard in its process caught an exception (its report is "
                                      "printed above as its debug output)"
                                    : "");
    }
}

} // namespace
