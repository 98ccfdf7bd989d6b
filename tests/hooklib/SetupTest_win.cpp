#include "hooklib/Setup.h"

#include "FailingLoad.h"
#include "SetupFixture_win.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Detect.h"
#include "hooklib/Dispatch_win.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Mirrorowed.h"
#include "hooklib/Settingsfile.h"
#include "hooklib/Shareddata.h"
#include "kelmlib/base/Kelms.h"

#include "support/HeldSaves.h"
#include "support/MessageBoxes.h"
#include "support/ModalSteps_win.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shlobj.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

TEST(PrivateMessagesWin, AreRegisteredByName)
{
    RegisterPrivateMessages();
    for (int i = 0; i < privateMessageCount; ++i) {
        SCOPED_TRACE(PrivateMessageName(i));
        EXPECT_EQ(*PrivateMessageNumber(i), RegisterWindowMessageA(PrivateMessageName(i)));
        EXPECT_GE(*PrivateMessageNumber(i), 0xC000u);
        for (int j = 0; j < i; ++j)
            EXPECT_NE(*PrivateMessageNumber(i), *PrivateMessageNumber(j));
    }
}

TEST_F(LauncherSetup, FirstCallMakesBlockFoldersAndOpensTheTutorialOnce)
{
    ASSERT_TRUE(FirstCall());
    SharedBlock* view = View();
    ASSERT_NE(view, nullptr);
    vDKCore* core = Launcher().core;
    ASSERT_NE(core, nullptr);

    EXPECT_EQ(view->launcherWindow, BlockWindow(uintptr_t(launcher)));
    EXPECT_EQ(view->launcherProcessId, GetCurrentProcessId());
    EXPECT_EQ(view->setupCallbacks[0].code, 0x1001u);
    EXPECT_EQ(view->setupCallbacks[2].object, 0x3002u);
    EXPECT_EQ(view->launcherCore, uint32_t(uintptr_t(core)));
    EXPECT_EQ(GetBlockText(view->programFolder), AnsiString(ProgramFolder()));
    EXPECT_EQ(GetBlockText(view->dataFolder), AnsiString(DataFolder()));
    EXPECT_EQ(core->settingsFile, AnsiString(DataFolder() + "\\ql.set"));
    EXPECT_EQ(core->templatesFile, AnsiString(DataFolder() + "\\detect.set"));
    EXPECT_TRUE(DirExistsW(WideString(AnsiString(DataFolder() + "\\bookmarks"))));
    // The group images the program ships, where the panel reads them.
    for (const char* image : {"\\images\\img0.bmp", "\\images\\img56.ico"})
        EXPECT_NE(GetFileAttributesA((DataFolder() + image).c_str()), INVALID_FILE_ATTRIBUTES) << image;
    ASSERT_EQ(pagesOpened.size(), 1u);
    EXPECT_EQ(pagesOpened[0], "file://" + ProgramFolder() + "/help/tutorial.htm");
    // The shipped language file filled the launcher's texts.
    EXPECT_FALSE(GetInterfaceText(view, launcherTextFirst + 8).IsEmpty());

    // Shutdown saves although nothing changed; the next start is no first run.
    ASSERT_TRUE(Shutdown());
    EXPECT_EQ(Launcher().core, nullptr);
    EXPECT_EQ(Launcher().setupView, nullptr);
    EXPECT_NE(GetFileAttributesA((DataFolder() + "\\ql.set").c_str()), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(FirstCall());
    EXPECT_EQ(pagesOpened.size(), 1u);
}

TEST_F(LauncherSetup, FirstCallNeverWipesTheBlockOfALauncherThatRuns)
{
    HWND running = MakeWindow("QlvnTestOtherLauncher", DefWindowProcA, "other launcher");
    TMappedMemory other(TMappedMemory::mmCreate);
    ASSERT_NE(other.view, nullptr);
    other.view->launcherWindow = BlockWindow(uintptr_t(running));
    other.view->attachCount = 77;
    other.view->slots[2].dialogWindow = 0x1234;

    EXPECT_FALSE(FirstCall());
    EXPECT_EQ(other.view->attachCount, 77u);
    EXPECT_EQ(other.view->slots[2].dialogWindow, 0x1234u);
    EXPECT_EQ(Launcher().setupView, nullptr);
    DestroyWindow(running);
}

// A launcher that ended leaves its block with the programs that still hold the library; the next
// launcher takes it over from scratch.
TEST_F(LauncherSetup, FirstCallTakesOverTheBlockOfALauncherThatIsGone)
{
    HWND gone = MakeWindow("QlvnTestOtherLauncher", DefWindowProcA, "other launcher");
    DestroyWindow(gone);
    for (BlockWindow owner : {BlockWindow(0), BlockWindow(uintptr_t(gone))}) {
        TMappedMemory other(TMappedMemory::mmCreate);
        ASSERT_NE(other.view, nullptr);
        other.view->launcherWindow = owner;
        other.view->attachCount = 77;
        other.view->slots[2].dialogWindow = 0x1234;

        ASSERT_TRUE(FirstCall()) << owner;
        EXPECT_EQ(other.view->attachCount, 0u) << "the same block, zero-filled";
        EXPECT_EQ(other.view->slots[2].dialogWindow, 0u);
        EXPECT_EQ(other.view->launcherWindow, BlockWindow(uintptr_t(launcher)));
        EXPECT_TRUE(Shutdown());
    }
}

TEST_F(LauncherSetup, SecondCallStoresTheHookHandles)
{
    ASSERT_TRUE(FirstCall());
    const uint32_t handles[4] = {0xA1, 0xB2, 0xC3, 0xD4};
    EXPECT_TRUE(DoSetup(1, 0, 0, nullptr, handles));
    SharedBlock* view = View();
    EXPECT_EQ(view->hookKeyboardLL, 0xA1u);
    EXPECT_EQ(view->hookMouseLL, 0xB2u);
    EXPECT_EQ(view->hookCallWndProcRet, 0xC3u);
    EXPECT_EQ(view->hookCallWndProc, 0xD4u);
    EXPECT_EQ(view->launcherWindow, BlockWindow(uintptr_t(launcher))) << "the second call keeps the rest";
}

// What an open dialog remembers reaches the file: the launcher detaches every dialog it serves
// itself, taking its settings back, before the save. A window some program planted in a slot is only
// told to shut down; what it asks for then is refused.
TEST_F(LauncherSetup, ShutdownCollectsDialogSettingsBeforeSaving)
{
    ASSERT_TRUE(FirstCall());
    FakeDialog dialog, planted;
    for (FakeDialog* d : {&dialog, &planted}) {
        d->launcher = launcher;
        d->window = MakeWindow("QlvnTestDialog", FakeDialogProc, "Open file");
        ASSERT_NE(d->window, nullptr);
        SetWindowLongPtrA(d->window, GWLP_USERDATA, LONG_PTR(d));
        ASSERT_NE(ClaimDialogSlot(BlockWindow(uintptr_t(d->window)), View()), nullptr);
    }
    Launcher().served.KindAnswered(uintptr_t(dialog.window)); // as when it was attached
    SendMessageA(launcher, UM_COMMAND, CmdPushSettings, LPARAM(dialog.window));
    SendMessageA(launcher, UM_COMMAND, CmdPushSettings, LPARAM(planted.window));

    vDKCore dialogSide;
    dialogSide.aPanelPageInd = 7;
    dialog.handBack = GetSettingsText(dialogSide, nullptr);
    vDKCore plantedSide;
    plantedSide.aPanelPageInd = 9;
    plantedSide.blAppL.AddItem(WideString(u"victim.exe"));
    planted.handBack = GetSettingsText(plantedSide, nullptr);

    ASSERT_TRUE(Shutdown());
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"build", "detach", "write"}));
    EXPECT_EQ(planted.log, (std::vector<std::string>{"shutdown"}));

    vDKCore saved;
    saved.settingsFile = AnsiString(DataFolder() + "\\ql.set");
    LoadSettingsFile(&saved, AnsiString(), true);
    EXPECT_EQ(saved.aPanelPageInd, 7);
    EXPECT_EQ(saved.blAppL.items.Count, 0);
    DestroyWindow(dialog.window);
    DestroyWindow(planted.window);
}

LRESULT CALLBACK ReleaseHeldSavesProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP) {
        HeldSaves::Release();
        return 1;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The stop comes while an idle save waits on the save worker (held at its first step). The stop's
// wait for the worker serves what other threads send (the launcher's thread runs the desktop's
// low-level hooks, whose calls come that way): another thread lets the held save go from inside such
// a send. The last save begins only once the held one has ended, so the file holds the last text.
TEST_F(LauncherSetup, AStopWhileASaveWaitsServesSentMessagesAndWritesTheLastTextLast)
{
    ASSERT_TRUE(FirstCall());
    HeldSaves held;
    vDKCore* core = Launcher().core;
    SendMessageA(launcher, UM_COMMAND, CmdMarkChanged, 0);
    CallBackFunction(0, 0, 0, 0);
    ASSERT_TRUE(held.AwaitReached(1)) << "the idle call began no save";
    core->aPanelPageInd = 8;
    SendMessageA(launcher, UM_COMMAND, CmdMarkChanged, 0);

    HWND releaser = MakeWindow("QlvnTestReleaser", ReleaseHeldSavesProc, "releaser");
    ASSERT_NE(releaser, nullptr);
    bool served = false;
    std::thread sender([&] {
        DWORD_PTR result = 0;
        served = SendMessageTimeoutA(releaser, WM_APP, 0, 0, SMTO_NORMAL, 30000, &result) && result == 1;
    });
    const bool stopped = Shutdown();
    sender.join();
    DestroyWindow(releaser);
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(served) << "the stop's wait for the save served no message sent to this thread";
    EXPECT_EQ(held.Reached(), 2) << "the last save was not made once the held one ended";
    vDKCore saved;
    saved.settingsFile = AnsiString(DataFolder() + "\\ql.set");
    LoadSettingsFile(&saved, AnsiString(), true);
    EXPECT_EQ(saved.aPanelPageInd, 8) << "an older text landed after the last one";
}

namespace {

// A category file of groups of three places each, leading to the folder.
void WriteGroups(const std::string& file, int groups, const std::string& folder)
{
    vDKCore core;
    for (int g = 1; g <= groups; ++g) {
        auto* group = new vFoldPlace(&core.rootPlace);
        group->caption = AnsiString("Group " + std::to_string(g));
        for (int p = 1; p <= 3; ++p) {
            auto* place = new vFoldPlace(group);
            place->caption = AnsiString("Place " + std::to_string(p));
            place->path = WideString(AnsiString(folder));
            group->subPlaces.Add(place);
        }
        core.rootPlace.subPlaces.Add(group);
    }
    std::ofstream(file, std::ios::binary) << CategoryFileText(core).str();
}

int ShortcutsBelow(const std::wstring& folder)
{
    WIN32_FIND_DATAW entry{};
    HANDLE listing = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            count += ShortcutsBelow(folder + L"\\" + name);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, L".lnk") == 0)
            ++count;
    } while (FindNextFileW(listing, &entry));
    FindClose(listing);
    return count;
}

bool WaitUntil(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Sleep(5);
    }
    return true;
}

} // namespace

// The launcher rebuilds the Explorer mirrors that are owed: at its start what an earlier run left (its
// stop cuts a rebuild under way short), and when a dialog's close asks it to.
TEST_F(LauncherSetup, TheLauncherRebuildsTheMirrorsOwedAtItsStartAndWhenAsked)
{
    wchar_t shell[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_FAVORITES, nullptr, 0, shell)));
    const std::wstring mirror = std::wstring(shell) + L"\\Quillvane";
    const AnsiString data(DataFolder());
    ASSERT_TRUE(ForceDirs(kl(DataFolder() + "\\bookmarks")));
    const std::string category = DataFolder() + "\\bookmarks\\Work.qlb";
    WriteGroups(category, 20, appData);
    ASSERT_TRUE(RecordMirrorOwed(data));

    // Stopped while it rebuilds: what it had not done yet stays owed.
    ASSERT_TRUE(FirstCall());
    ASSERT_TRUE(WaitUntil([&] { return ShortcutsBelow(mirror) > 0 || OwedMirrorMarks(data).empty(); }));
    ASSERT_TRUE(Shutdown());
    const bool cut = !OwedMirrorMarks(data).empty();
    EXPECT_TRUE(cut || ShortcutsBelow(mirror) == 60) << "the marks went with a rebuild that did not finish";
    // The next start finishes it.
    ASSERT_TRUE(FirstCall());
    EXPECT_TRUE(WaitUntil([&] { return OwedMirrorMarks(data).empty(); })) << "the start rebuilt nothing";
    EXPECT_EQ(ShortcutsBelow(mirror), 60) << (cut ? "after a rebuild cut short" : "");

    // A dialog's close asks: a mark, then the request.
    WriteGroups(category, 2, appData);
    ASSERT_TRUE(RecordMirrorOwed(data));
    SendMessageA(launcher, UM_COMMAND, CmdMirrorOwed, 0);
    EXPECT_TRUE(WaitUntil([&] { return OwedMirrorMarks(data).empty(); })) << "the request rebuilt nothing";
    EXPECT_EQ(ShortcutsBelow(mirror), 6);

    // No category: the mirror goes.
    DeleteFileA(category.c_str());
    ASSERT_TRUE(RecordMirrorOwed(data));
    SendMessageA(launcher, UM_COMMAND, CmdMirrorOwed, 0);
    EXPECT_TRUE(WaitUntil([&] { return OwedMirrorMarks(data).empty(); }));
    EXPECT_EQ(GetFileAttributesW(mirror.c_str()), INVALID_FILE_ATTRIBUTES);
}

int CountWindowsOfClass(const wchar_t* className)
{
    int count = 0;
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr))
        ++count;
    return count;
}

HWND VisibleWindowOfClass(const wchar_t* className)
{
    HWND window = FindWindowExW(nullptr, nullptr, className, nullptr);
    return window && IsWindowVisible(window) ? window : nullptr;
}

// The launcher stops while its about or settings window shows modally (its terminate message reaches
// the window's loop): the loop ends, the command that showed the window returns and frees it, and the
// launcher's window is enabled again.
TEST_F(LauncherSetup, AStopWhileALauncherWindowShowsModallyEndsItsLoop)
{
    struct Case {
        uint32_t command;
        const wchar_t* className;
    };
    for (const Case& c : {Case{1, L"TfrmAbout"}, Case{4, L"TfrmSettings"}}) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(FirstCall());
        bool stopped = false;
        ModalSteps steps(
            [&] {
                if (!VisibleWindowOfClass(c.className))
                    return false;
                stopped = Shutdown();
                return true;
            },
            [&] {
                if (HWND shown = VisibleWindowOfClass(c.className))
                    ShowWindow(shown, SW_HIDE);
            });
        CallBackFunction(2, c.command, 32, 33);
        EXPECT_TRUE(steps.Finished()) << "the command returned before the window was closed";
        EXPECT_TRUE(stopped);
        EXPECT_EQ(Launcher().setupView, nullptr);
        EXPECT_EQ(CountWindowsOfClass(c.className), 0) << "the window outlived the stop";
        EXPECT_TRUE(IsWindowEnabled(launcher)) << "the launcher's window stays disabled";
    }
}

// A start whose load of the user's file was refused, or threw, followed by a stop without a change:
// the user's file is left exactly as it was, and nothing is put beside it.
TEST_F(LauncherSetup, AStartAndStopLeaveARefusedOrThrowingLoadsFileAsItWas)
{
    const std::string file = DataFolder() + "\\ql.set";
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto exists = [](const std::string& path) {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    const std::string damaged = "APP {\nxPosPerc=1;\n"; // cut inside its block
    const std::string stray = "A";                      // parses, but holds no settings
    vDKCore intactSide;
    intactSide.subMenuAtLeft = false;
    const std::string intact = GetSettingsText(intactSide, nullptr).str();
    struct Case {
        const char* what;
        std::string content;
        bool throwing;
    };
    for (const Case& c :
         {Case{"damaged", damaged, false}, Case{"stray", stray, false}, Case{"throwing", intact, true}}) {
        SCOPED_TRACE(c.what);
        ForceDirs(kl(AnsiString(DataFolder())));
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.content;
        }
        {
            FailingLoad failing;
            if (c.throwing)
                failing.FailAt(SafeLoadStep::model);
            ASSERT_TRUE(FirstCall());
            EXPECT_EQ(failing.Thrown() > 0, c.throwing);
        }
        ASSERT_TRUE(Shutdown());
        EXPECT_EQ(bytes(file), c.content);
        EXPECT_FALSE(exists(file + ".bad"));
        EXPECT_FALSE(exists(file + ".bak"));
        EXPECT_FALSE(exists(file + ".tmp"));
    }
}

// A damaged template file without a ".bak" copy: the shipped templates recognise the dialogs, the
// user's file stays as it is, and the first idle call tells the user so, naming the file.
TEST_F(LauncherSetup, ADamagedTemplateFileWithoutACopyLeavesTheShippedTemplatesWorking)
{
    const std::string file = DataFolder() + "\\detect.set";
    const std::string damaged = "DDS{name='_OpenSave';type=0;"; // cut inside its block
    ForceDirs(kl(AnsiString(DataFolder())));
    std::ofstream(file, std::ios::binary) << damaged;
    CapturedBoxes boxes;
    ASSERT_TRUE(FirstCall());
    vDKCore* core = Launcher().core;
    ASSERT_NE(core, nullptr);
    vDKCore shipped;
    ASSERT_TRUE(LoadDetectFile(shipped, AnsiString(ProgramFolder() + "\\detect.set")));
    EXPECT_GT(DetectTemplates(*core).Count, 0);
    EXPECT_EQ(GetDetectText(*core), GetDetectText(shipped));
    CallBackFunction(0, 0, 0, 0);
    ASSERT_EQ(boxes.shown.size(), 1u) << "the user was not told";
    EXPECT_NE(boxes.shown[0].first.find(file), std::string::npos) << boxes.shown[0].first;
    EXPECT_NE(boxes.shown[0].first.find("shipped"), std::string::npos) << boxes.shown[0].first;
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}
