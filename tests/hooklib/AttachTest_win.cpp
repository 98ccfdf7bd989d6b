// The dialog side of an attached dialog against the launcher's side in this same process: the test's
// launcher window dispatches the requests, as the launcher's main window does.
#include "SetupFixture_win.h"
#include "support/LayoutDialog_win.h"

#include "hooklib/Attach.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Hookprocs_win.h"
#include "hooklib/Textlease.h"
#include "platform/Fpuword.h"

#include <commdlg.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// What the dialogs' own procedure saw.
struct DialogLog {
    int destroyed = 0;
    bool cleanedUp = false;    // the dialog's folder view is gone (it handled its Cancel)
    int askedAfterCleanUp = 0; // folder questions it got after that
};
DialogLog dialogLog;

// Answers the folder question of a file dialog while it has its folder view, as the system's dialog
// does; after its Cancel it has none.
INT_PTR CALLBACK OwnDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        ++dialogLog.destroyed;
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL)
            dialogLog.cleanedUp = true;
        return TRUE;
    case CDM_GETFOLDERPATH:
        if (dialogLog.cleanedUp) {
            ++dialogLog.askedAfterCleanUp;
            return FALSE;
        }
        if (wParam >= 11)
            std::memcpy(reinterpret_cast<wchar_t*>(lParam), L"C:\\windows", 11 * sizeof(wchar_t));
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 11);
        return TRUE;
    default:
        return message == WM_INITDIALOG;
    }
}

// Another program's subclass put on top of ours; it passes everything on.
WNDPROC chainedBelow = nullptr;
LRESULT CALLBACK LaterSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(chainedBelow, window, message, wParam, lParam);
}

class AttachToDialogTest : public LauncherSetup {
protected:
    SharedBlock* view = nullptr;

    void SetUp() override
    {
        LauncherSetup::SetUp();
        dialogLog = DialogLog();
        ASSERT_TRUE(FirstCall());
        view = GetProcessView();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override
    {
        view = nullptr;
        LauncherSetup::TearDown();
    }

    HWND StandardDialog(int x = 100, int y = 80, int width = 700, int height = 480)
    {
        const test_dialogs::DialogTemplate t = test_dialogs::StandardFileDialogTemplate();
        HWND dialog =
            CreateDialogIndirectParamW(GetModuleHandleW(nullptr), t.Get(), nullptr, OwnDialogProc, 0);
        // Shown, as a dialog is by the time the launcher bounces its attach request back.
        if (dialog)
            SetWindowPos(dialog, nullptr, x, y, width, height,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return dialog;
    }
    static uintptr_t W(HWND window) { return uintptr_t(window); }
    static uintptr_t DialogProcOf(HWND window) { return uintptr_t(GetWindowLongPtrW(window, DWLP_DLGPROC)); }
    DialogSlot* SlotOf(HWND window) { return FindDialogSlot(BlockWindow(W(window)), view); }
};

} // namespace

TEST_F(AttachToDialogTest, StandardDialogIsAttachedBuiltAndHandsItsStateBackWhenDestroyed)
{
    HWND dialog = StandardDialog();
    ASSERT_NE(dialog, nullptr);

    ASSERT_TRUE(AttachToDialog(W(dialog), true, view, procIndexDialog));
    DialogSlot* slot = SlotOf(dialog);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->dialogKind, dkFileDialog);
    EXPECT_EQ(DialogProcOf(dialog), DialogSubclassProcAddress());
    EXPECT_EQ(view->attachCount, 1u);

    // The launcher's answer to the push: the template that matched, the settings text, then the
    // panel built from it.
    ASSERT_TRUE(SendToLauncher(*view, CmdPushSettings, W(dialog)));
    EXPECT_STREQ(slot->templateName, "_OpenSave_Explorer");
    EXPECT_STREQ(slot->dialogRecordName, "dlg1");
    vFoldDialog* record = GetDialogRecordForWindow(W(dialog), view);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->window, W(dialog));
    EXPECT_EQ(record->dialogKind, dkFileDialog);

    // A second bounce for the same window changes nothing.
    EXPECT_FALSE(AttachToDialog(W(dialog), true, view, procIndexDialog));
    EXPECT_EQ(view->attachCount, 1u);

    SetWindowPos(dialog, nullptr, 128, 64, 640, 512, SWP_NOZORDER | SWP_NOACTIVATE);
    DestroyWindow(dialog);
    EXPECT_EQ(SlotOf(dialog), nullptr);
    EXPECT_EQ(dialogLog.destroyed, 1) << "the dialog's own procedure still gets WM_DESTROY";

    // The launcher merged what the dialog recorded: its placement in thousandths of the screen.
    vFoldApplication* app = Launcher().core->applications.Head->Item;
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->Name, "app1");
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(app->xPosPerc, int(128 * 100.0 / screenWidth * 10.0));
    EXPECT_EQ(app->wScreenPercFoldSize, int(640 * 100.0 / screenWidth * 10.0));
    EXPECT_EQ(app->hScreenPercFoldSize, int(512 * 100.0 / screenHeight * 10.0));
    EXPECT_TRUE(Launcher().idleSave.Changed());
}

// A closing dialog tears its folder view down before its window goes: the folder it is left in is
// taken when it is told to close, and nothing asks it afterwards.
TEST_F(AttachToDialogTest, FolderIsTakenWhenTheDialogIsToldToClose)
{
    HWND dialog = StandardDialog();
    ASSERT_TRUE(AttachToDialog(W(dialog), true, view, procIndexDialog));
    ASSERT_TRUE(SendToLauncher(*view, CmdPushSettings, W(dialog)));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(dialogLog.cleanedUp);
    DestroyWindow(dialog);

    EXPECT_EQ(dialogLog.askedAfterCleanUp, 0);
    vFoldDialog* record = Launcher().core->applications.Head->Item->dialogs.Head->Item;
    EXPECT_EQ(record->lastFolder.str(), u"C:\\windows\\");
}

// The dialog answers the launcher's pull under the lease the pull carries. An answer that comes
// after the launcher gave up waiting for it (its lease closed) writes nothing: the text area belongs
// to whichever request came next, or to none.
TEST_F(AttachToDialogTest, AnAnswerTheLauncherNoLongerWaitsForIsNotWritten)
{
    HWND dialog = StandardDialog();
    ASSERT_TRUE(AttachToDialog(W(dialog), true, view, procIndexDialog));
    ASSERT_TRUE(SendToLauncher(*view, CmdPushSettings, W(dialog)));
    const LeaseWait noWait = [](uint32_t) { return false; };
    {
        vTextLease pull(*view, noWait);
        SendMessageW(dialog, UM_COMMAND, CmdWriteSettings, LPARAM(pull.Ticket()));
        EXPECT_TRUE(pull.Close());
        EXPECT_TRUE(TextIsFor(W(dialog), GetBlockText(view->appSettingsText))) << "answered in time";
    }

    uint32_t late = 0;
    {
        vTextLease pull(*view, noWait);
        late = pull.Ticket();
        EXPECT_FALSE(pull.Close()) << "the launcher's wait ran out";
    }
    {
        vTextLease next(*view, noWait);
        SetBlockText(view->appSettingsText, AnsiString("another dialog's settings"));
        next.MarkWritten();
        SendMessageW(dialog, UM_COMMAND, CmdWriteSettings, LPARAM(late));
        EXPECT_EQ(GetBlockText(view->appSettingsText), "another dialog's settings");
    }
    SendMessageW(dialog, UM_COMMAND, CmdWriteSettings, LPARAM(late));
    EXPECT_EQ(GetBlockText(view->appSettingsText), "another dialog's settings");
    DestroyWindow(dialog);
}

// The preview hook asks for the placement while the dialog is being shown: nothing of it is visible
// yet, and it has no slot. The launcher places it by the layout the hook saw; a window without that
// layout is not moved.
TEST_F(AttachToDialogTest, DialogBeingShownIsPlacedByItsLayout)
{
    const test_dialogs::DialogTemplate standard = test_dialogs::StandardFileDialogTemplate();
    const test_dialogs::DialogTemplate small = test_dialogs::SmallDialogTemplate();
    HWND dialog =
        CreateDialogIndirectParamW(GetModuleHandleW(nullptr), standard.Get(), nullptr, OwnDialogProc, 0);
    HWND note = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), small.Get(), nullptr, OwnDialogProc, 0);
    ASSERT_FALSE(IsWindowVisible(dialog));
    RECT noteBefore = {};
    GetWindowRect(note, &noteBefore);

    PumpMessages();
    EXPECT_TRUE(SendToLauncher(*view, CmdRestorePlacement, W(dialog)));
    EXPECT_TRUE(SendToLauncher(*view, CmdRestorePlacement, W(note)));

    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    RECT rect = {};
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.left, int(screenWidth * 200 / 1000.0 + 0.5)) << "a new application's default place";
    EXPECT_EQ(rect.right - rect.left, int(screenWidth * 500 / 1000.0 + 0.5));
    RECT noteAfter = {};
    GetWindowRect(note, &noteAfter);
    EXPECT_TRUE(EqualRect(&noteBefore, &noteAfter));
    DestroyWindow(dialog);
    DestroyWindow(note);
}

TEST_F(AttachToDialogTest, DetachPutsTheDialogsOwnProcedureBack)
{
    HWND dialog = StandardDialog();
    const uintptr_t own = DialogProcOf(dialog);
    ASSERT_TRUE(AttachToDialog(W(dialog), true, view, procIndexDialog));
    SendMessageW(dialog, UM_COMMAND, CmdDetachDialog, 0);
    EXPECT_EQ(SlotOf(dialog), nullptr);
    EXPECT_EQ(DialogProcOf(dialog), own);
    DestroyWindow(dialog);
    EXPECT_EQ(dialogLog.destroyed, 1);
}

TEST_F(AttachToDialogTest, DialogsTheLauncherDoesNotServeKeepTheirProcedure)
{
    // A small dialog is no file dialog; a seventh dialog finds every slot taken; a dialog of a
    // black-listed program is not asked about at all.
    const test_dialogs::DialogTemplate small = test_dialogs::SmallDialogTemplate();
    HWND note = CreateDialogIndirectParamW(GetModuleHandleW(nullptr), small.Get(), nullptr, OwnDialogProc, 0);
    const uintptr_t noteOwn = DialogProcOf(note);
    EXPECT_FALSE(AttachToDialog(W(note), true, view, procIndexDialog));
    EXPECT_EQ(DialogProcOf(note), noteOwn);
    EXPECT_EQ(view->attachCount, 1u) << "a subclass that was put back still counts";

    // Six live dialogs hold the slots (made-up numbers that count as live windows here).
    SetSlotWindowCheck([](BlockWindow) { return true; });
    for (int i = 0; i < dialogSlotCount; ++i)
        view->slots[i].dialogWindow = BlockWindow(0x100 + i);
    HWND seventh = StandardDialog();
    const uintptr_t seventhOwn = DialogProcOf(seventh);
    EXPECT_FALSE(AttachToDialog(W(seventh), true, view, procIndexDialog));
    EXPECT_EQ(DialogProcOf(seventh), seventhOwn);
    for (DialogSlot& slot : view->slots)
        slot.dialogWindow = 0;
    SetSlotWindowCheck(nullptr);

    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    AnsiString name = AnsiString(std::strrchr(exe, '\\') + 1);
    for (int i = 1; i <= name.Length(); ++i)
        name[i] = char(tolower(static_cast<unsigned char>(name[i])));
    Launcher().core->blAppL.AddItem(WideString(name));
    HWND barred = StandardDialog();
    const uintptr_t barredOwn = DialogProcOf(barred);
    EXPECT_FALSE(AttachToDialog(W(barred), true, view, procIndexDialog));
    EXPECT_EQ(DialogProcOf(barred), barredOwn);
    EXPECT_EQ(SlotOf(barred), nullptr);

    for (HWND w : {note, seventh, barred})
        DestroyWindow(w);
}

TEST_F(AttachToDialogTest, WindowSubclassedAgainByAnotherProgramKeepsItsSlotUntilItIsGone)
{
    HWND dialog = StandardDialog();
    ASSERT_TRUE(AttachToDialog(W(dialog), true, view, procIndexDialog));
    chainedBelow =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(dialog, DWLP_DLGPROC, LONG_PTR(&LaterSubclass)));

    SendMessageW(dialog, UM_COMMAND, CmdDetachDialog, 0);
    EXPECT_NE(SlotOf(dialog), nullptr) << "taking our procedure out would cut the later one off";
    EXPECT_EQ(uintptr_t(GetWindowLongPtrW(dialog, DWLP_DLGPROC)), uintptr_t(&LaterSubclass));

    DestroyWindow(dialog);
    EXPECT_EQ(SlotOf(dialog), nullptr) << "the slot goes with the window";
    EXPECT_EQ(dialogLog.destroyed, 1);
}

TEST_F(AttachToDialogTest, WithoutALauncherNothingIsAttached)
{
    view->launcherWindow = 0;
    HWND dialog = StandardDialog();
    const uintptr_t own = DialogProcOf(dialog);
    EXPECT_FALSE(AttachToDialog(W(dialog), true, view, procIndexDialog));
    EXPECT_EQ(DialogProcOf(dialog), own);
    DestroyWindow(dialog);
}

namespace {

// The launcher's window on a thread of its own, as it is for a dialog of another program: the
// dialog's questions are sends to another thread, served there while the dialog's thread waits.
class LauncherThread {
public:
    LauncherThread()
    {
        thread_ = std::thread([this] {
            window_ = setup_fixture::MakeWindow("AttachTestLauncherThread", setup_fixture::LauncherProc,
                                                "launcher thread");
            ready_ = true;
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0)
                DispatchMessageW(&message);
            DestroyWindow(window_);
        });
        while (!ready_)
            std::this_thread::yield();
    }
    ~LauncherThread()
    {
        PostThreadMessageW(GetWindowThreadProcessId(window_, nullptr), WM_QUIT, 0, 0);
        thread_.join();
    }
    HWND Window() const { return window_; }

private:
    std::atomic<bool> ready_{false};
    HWND window_ = nullptr;
    std::thread thread_;
};

} // namespace

// Every program of the session resets the block's answer bytes before it asks its own question: the
// answer a dialog acts on is the one to its own send, whatever happens to those bytes meanwhile.
TEST_F(AttachToDialogTest, AnswersBelongToTheQuestionThatAskedThem)
{
    LauncherThread served;
    ASSERT_NE(served.Window(), nullptr);
    view->launcherWindow = BlockWindow(uintptr_t(served.Window()));
    // Other programs asking their own questions all the time.
    std::atomic<bool> stop{false};
    std::thread others([&] {
        while (!stop) {
            view->kindAnswer = dkNone;
            view->flagAnswer = 0;
            SetBlockText(view->exchangeName, AnsiString("another program's template"));
        }
    });
    std::vector<HWND> dialogs;
    int attached = 0;
    for (int i = 0; i < 6; ++i) {
        HWND dialog = StandardDialog(100 + 10 * i);
        dialogs.push_back(dialog);
        if (AttachToDialog(W(dialog), true, view, procIndexDialog))
            ++attached;
        EXPECT_TRUE(IsApplicationAllowed(W(dialog), view, false)) << i;
    }
    stop = true;
    others.join();
    EXPECT_EQ(attached, 6);
    for (HWND dialog : dialogs) {
        ASSERT_NE(SlotOf(dialog), nullptr);
        EXPECT_EQ(SlotOf(dialog)->dialogKind, dkFileDialog);
        EXPECT_TRUE(SendToLauncher(*view, CmdPushSettings, W(dialog)));
        EXPECT_STREQ(SlotOf(dialog)->templateName, "_OpenSave_Explorer");
    }
    for (HWND dialog : dialogs)
        DestroyWindow(dialog);
    view->launcherWindow = BlockWindow(uintptr_t(launcher));
}

// A launcher that gives no answer (busy past the time limit, or a window that answers nothing) leaves
// the dialog as it was and has it offered again through the launcher's queue, a few times at most.
TEST_F(AttachToDialogTest, AQuestionLeftWithoutAnswerIsAskedAgainLater)
{
    HWND mute = setup_fixture::MakeWindow("AttachTestMuteLauncher", DefWindowProcA, "mute launcher");
    view->launcherWindow = BlockWindow(uintptr_t(mute));
    HWND dialog = StandardDialog();
    const uintptr_t own = DialogProcOf(dialog);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(AttachToDialog(W(dialog), true, view, procIndexDialog));
    EXPECT_EQ(DialogProcOf(dialog), own);
    int offers = 0;
    MSG message;
    while (PeekMessageW(&message, mute, 0, 0, PM_REMOVE))
        if (message.message == UM_COMMAND && message.wParam == CmdAttachBounce &&
            message.lParam == LPARAM(dialog))
            ++offers;
    EXPECT_GE(offers, 1) << "a dialog whose question got no answer is offered again";
    EXPECT_LE(offers, 3) << "and not forever";

    // The launcher answers again: the offer that comes back attaches the dialog.
    view->launcherWindow = BlockWindow(uintptr_t(launcher));
    EXPECT_TRUE(AttachToDialog(W(dialog), true, view, procIndexDialog));
    DestroyWindow(dialog);
    DestroyWindow(mute);
}

TEST_F(AttachToDialogTest, CallersFloatingPointWordSurvivesAttachAndDestroy)
{
    const uint16_t before = ReadFpuControlWord();
    WriteFpuControlWord(0x27F);
    HWND dialog = StandardDialog();
    const bool attached = AttachToDialog(W(dialog), true, view, procIndexDialog);
    SendToLauncher(*view, CmdPushSettings, W(dialog));
    SendMessageW(dialog, WM_MOVE, 0, 0);
    DestroyWindow(dialog);
    const uint16_t after = ReadFpuControlWord();
    WriteFpuControlWord(before);
    EXPECT_TRUE(attached);
    EXPECT_EQ(after, 0x27F);
}

// The synchronous notification carries an address that is good only in the process and on the
// thread whose hook sends it: the same message posted, sent by another thread or sent here by anyone
// but the hook is never followed, even when its number points at a real notification.
TEST_F(AttachToDialogTest, OnlyTheHooksOwnHandOverOfANotificationIsFollowed)
{
    HWND dialog = StandardDialog();
    ASSERT_TRUE(AttachToDialog(W(dialog), true, view, procIndexDialog));
    ASSERT_TRUE(SendToLauncher(*view, CmdPushSettings, W(dialog)));
    vFoldDialog* record = GetDialogRecordForWindow(W(dialog), view);
    ASSERT_NE(record, nullptr);

    wchar_t file[MAX_PATH] = L"C:\\docs\\report";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrDefExt = L"txt";
    OFNOTIFYW notify = {};
    notify.hdr.hwndFrom = dialog;
    notify.hdr.code = UINT(CDN_SELCHANGE);
    notify.lpOFN = &ofn;
    const WPARAM code = notify.hdr.code;
    const LPARAM address = LPARAM(&notify);

    PostMessageW(dialog, UM_DIALOGNOTIFYSYNC, code, address);
    MSG m;
    while (PeekMessageW(&m, dialog, 0, 0, PM_REMOVE))
        DispatchMessageW(&m);
    EXPECT_EQ(record->defaultExtension.str(), u"") << "posted";

    std::atomic<bool> answered{false};
    std::thread other([&] {
        DWORD_PTR result = 0;
        SendMessageTimeoutW(dialog, UM_DIALOGNOTIFYSYNC, code, address, SMTO_NORMAL, 5000, &result);
        answered = true;
    });
    while (!answered) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
        PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
    }
    other.join();
    EXPECT_EQ(record->defaultExtension.str(), u"") << "sent by another thread";

    SendMessageW(dialog, UM_DIALOGNOTIFYSYNC, code, address);
    EXPECT_EQ(record->defaultExtension.str(), u"") << "sent on this thread, not by the hook";

    SendDialogNotifySync(dialog, &notify);
    EXPECT_EQ(record->defaultExtension.str(), u"txt") << "handed over by the hook";
    DestroyWindow(dialog);
}

// The return hook's part at a file dialog's OK: the file is read from the dialog's own structure.
class ChosenFileHook : public AttachToDialogTest {
protected:
    HWND receiverA = nullptr, receiverW = nullptr;

    void SetUp() override
    {
        AttachToDialogTest::SetUp();
        receiverA = CreateWindowExA(0, "STATIC", "a", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        receiverW = CreateWindowExW(0, L"STATIC", L"w", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_FALSE(IsWindowUnicode(receiverA));
        ASSERT_TRUE(IsWindowUnicode(receiverW));
    }
    void TearDown() override
    {
        DestroyWindow(receiverA);
        DestroyWindow(receiverW);
        AttachToDialogTest::TearDown();
    }
    void Notify(HWND receiver, OPENFILENAMEW& ofn, UINT code, WPARAM sentByThisProcess = 1)
    {
        OFNOTIFYW notify = {};
        notify.hdr.hwndFrom = receiver;
        notify.hdr.code = code;
        notify.lpOFN = &ofn;
        CWPRETSTRUCT m = {};
        m.hwnd = receiver;
        m.message = WM_NOTIFY;
        m.lParam = LPARAM(&notify);
        WndProcRET(HC_ACTION, sentByThisProcess, LPARAM(&m));
    }
    std::u16string Chosen() const { return std::u16string(view->chosenFilePath); }
};

TEST_F(ChosenFileHook, AnsiAndWideDialogsWithTheDefaultExtension)
{
    char fileA[64] = "C:\\docs\\report";
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(OPENFILENAME_NT4W);
    ofn.lpstrFile = reinterpret_cast<LPWSTR>(fileA);
    ofn.nMaxFile = sizeof fileA;
    ofn.lpstrDefExt = reinterpret_cast<LPCWSTR>("txt");
    Notify(receiverA, ofn, UINT(CDN_FILEOK));
    EXPECT_EQ(Chosen(), u"C:\\docs\\report.txt");

    wchar_t fileW[64] = L"C:\\docs\\отчёт";
    ofn.lStructSize = sizeof(OPENFILENAMEW);
    ofn.lpstrFile = fileW;
    ofn.nMaxFile = 64;
    ofn.lpstrDefExt = L".txt";
    Notify(receiverW, ofn, UINT(CDN_FILEOK));
    EXPECT_EQ(Chosen(), u"C:\\docs\\отчёт.txt");
}

// A file dialog's template child may be an ANSI window inside a Unicode dialog for either kind of
// caller; then the buffer's text tells its width.
TEST_F(ChosenFileHook, AnsiChildOfAUnicodeDialogGoesByTheText)
{
    HWND dialog =
        CreateWindowExW(0, L"STATIC", L"dialog", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND child =
        CreateWindowExA(0, "STATIC", "child", WS_CHILD, 0, 0, 5, 5, dialog, nullptr, nullptr, nullptr);
    ASSERT_TRUE(IsWindowUnicode(dialog));
    ASSERT_FALSE(IsWindowUnicode(child));

    wchar_t wide[32] = L"C:\\docs\\report";
    wchar_t unc[32] = L"\\\\server\\share\\f.txt";
    char ansi[32] = "C:\\docs\\report";
    const struct {
        void* buffer;
        DWORD units;
        const char16_t* expected;
    } cases[] = {
        {wide, 32, u"C:\\docs\\report.txt"},
        {unc, 32, u"\\\\server\\share\\f.txt"},
        {ansi, 32, u"C:\\docs\\report.txt"},
    };
    for (const auto& c : cases) {
        OPENFILENAMEW ofn = {};
        ofn.lStructSize = sizeof(OPENFILENAMEW);
        ofn.lpstrFile = static_cast<LPWSTR>(c.buffer);
        ofn.nMaxFile = c.units;
        const bool wideBuffer = c.buffer != ansi;
        ofn.lpstrDefExt = wideBuffer ? L"txt" : reinterpret_cast<LPCWSTR>("txt");
        Notify(child, ofn, UINT(CDN_FILEOK));
        EXPECT_EQ(Chosen(), std::u16string(c.expected));
    }
    DestroyWindow(dialog);
}

TEST_F(ChosenFileHook, TheFileIsReadNoFurtherThanItsBufferAndOnlyFromAKnownStructure)
{
    wchar_t fileW[8];
    for (wchar_t& c : fileW)
        c = L'x';
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(OPENFILENAMEW);
    ofn.lpstrFile = fileW;
    ofn.nMaxFile = 8;
    Notify(receiverW, ofn, UINT(CDN_FILEOK));
    EXPECT_EQ(Chosen(), u"xxxxxxxx");

    wchar_t file[16] = L"C:\\a.txt";
    ofn.lpstrFile = file;
    ofn.nMaxFile = 16;
    ofn.lStructSize = 60;
    Notify(receiverW, ofn, UINT(CDN_FILEOK));
    EXPECT_EQ(Chosen(), u"") << "an unknown structure size clears the field and stops";

    ofn.lStructSize = sizeof(OPENFILENAMEW);
    Notify(receiverW, ofn, UINT(CDN_FILEOK), 0);
    EXPECT_EQ(Chosen(), u"") << "a notification from another process is not followed";
    Notify(receiverW, ofn, UINT(CDN_SELCHANGE));
    EXPECT_EQ(Chosen(), u"") << "only the OK records";
    Notify(receiverW, ofn, UINT(CDN_FILEOK));
    EXPECT_EQ(Chosen(), u"C:\\a.txt");
}

TEST_F(AttachToDialogTest, KeyReleasesAndMouseEventsReachTheSlotWindows)
{
    HWND target = MakeWindow("QlvnTestSlotWindow", DefWindowProcA, "slot");
    view->slots[3].dialogWindow = BlockWindow(W(target));
    MSG drained;
    while (PeekMessageW(&drained, target, 0, 0, PM_REMOVE)) {
    }
    auto inputs = [&] {
        std::vector<std::pair<WPARAM, LPARAM>> seen;
        MSG m;
        while (PeekMessageW(&m, target, UM_HOOKINPUT, UM_HOOKINPUT, PM_REMOVE))
            seen.emplace_back(m.wParam, m.lParam);
        return seen;
    };

    KBDLLHOOKSTRUCT key = {};
    key.vkCode = 'A';
    KeyboardProc(HC_ACTION, WM_KEYDOWN, LPARAM(&key));
    EXPECT_TRUE(inputs().empty()) << "a press is not forwarded";
    key.flags = LLKHF_UP;
    KeyboardProc(HC_ACTION, WM_KEYUP, LPARAM(&key));
    EXPECT_EQ(inputs(), (std::vector<std::pair<WPARAM, LPARAM>>{{WM_KEYUP, 0}}));

    MSLLHOOKSTRUCT mouse = {};
    mouse.pt = {321, 123};
    mouse.mouseData = 0x780000;
    mouse.time = 4567;
    mouse.dwExtraInfo = 89;
    MouseProc(HC_ACTION, WM_MOUSEMOVE, LPARAM(&mouse));
    EXPECT_EQ(inputs(), (std::vector<std::pair<WPARAM, LPARAM>>{{WM_MOUSEMOVE, LPARAM(&mouse)}}));
    EXPECT_EQ(view->lastMouseEvent.x, 321);
    EXPECT_EQ(view->lastMouseEvent.y, 123);
    EXPECT_EQ(view->lastMouseEvent.mouseData, 0x780000u);
    EXPECT_EQ(view->lastMouseEvent.time, 4567u);
    EXPECT_EQ(view->lastMouseEvent.extraInfo, 89u);

    MouseProc(-1, WM_LBUTTONDOWN, LPARAM(&mouse));
    EXPECT_TRUE(inputs().empty()) << "a negative code goes straight on";
    view->slots[3].dialogWindow = 0;
    DestroyWindow(target);
}
