/*
 * Tests sending Open, Save and Browse-for-folder dialogs to a picked file or folder, together with
 * the name box, view mode, window placement and focus handling around that. Most tests run a real
 * modal dialog: the test's lambda is called inside the dialog's message loop, points a local
 * vFoldDialog at the window, calls the code under test and copies what it sees into outer
 * variables, which are checked once the dialog has closed. The DialogMove fixture supplies a
 * temporary folder tree, a shared block and a launcher window that answers through that block. The
 * block and the launcher must be in place before the hook library opens its own view.
 */
#include "hooklib/panel/Dialogmove.h"
#include "hooklib/panel/Paneldock.h"

#include "hooklib/Attach.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Placement.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Panelform.h"

#include "support/DialogWatcher_win.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Stands in for the launcher: answers the edit-class request with its masks and notes the template
// it was asked about.
struct FakeLauncher {
    // Static because a window procedure has no object to work on. SetUp resets all four for each
    // test, and while block is null the request goes to the default procedure.
    static inline SharedBlock* block = nullptr;
    static inline std::string masks;
    static inline std::string askedTemplate;
    static inline int requests = 0;

    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == UM_COMMAND && wParam == CmdQueryEditClass && block) {
            ++requests;
            // The question and the answer both travel through the shared block: the template name
            // is read from exchangeName, and the masks are written to textAnswer before the send
            // returns.
            askedTemplate = GetBlockText(block->exchangeName).str();
            SetBlockText(block->textAnswer, AnsiString(masks));
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
};

std::wstring Wide(const WideString& text)
{
    return text.c_bstr();
}

WideString FromWide(const std::wstring& text)
{
    return WideString(text.c_str());
}

// The same folder whatever the case and a trailing backslash.
bool SameFolder(std::wstring a, std::wstring b)
{
    // Strips every trailing backslash, so "C:\work\" and "C:\work" compare equal.
    while (!a.empty() && a.back() == L'\\')
        a.pop_back();
    while (!b.empty() && b.back() == L'\\')
        b.pop_back();
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[1024] = {};
    GetWindowTextW(window, text, 1024);
    return text;
}

std::wstring FolderOfDialog(HWND dialog)
{
    wchar_t folder[MAX_PATH] = {};
    // The length is given in characters. If the dialog does not answer, the buffer stays zeroed
    // and the result is empty, which matches none of the expected folders.
    SendMessageW(dialog, CDM_GETFOLDERPATH, MAX_PATH, LPARAM(folder));
    return folder;
}

// The file-name box of Wine's Explorer-style dialog: ComboBoxEx32 1148 > ComboBox > Edit.
HWND NameBoxOf(HWND dialog)
{
    HWND comboEx = GetDlgItem(dialog, 1148);
    // A missing level yields null from there on, so null also tells that the dialog is not fully
    // built.
    HWND combo = comboEx ? FindWindowExW(comboEx, nullptr, L"ComboBox", nullptr) : nullptr;
    return combo ? FindWindowExW(combo, nullptr, L"Edit", nullptr) : nullptr;
}

// The dialog has built its folder view: what the shell operations need.
bool FolderViewReady(HWND dialog)
{
    // The name box is required along with the view, because the tests write into it at once.
    HWND view = FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr);
    return view && IsWindowVisible(view) && NameBoxOf(dialog);
}

// Counts the texts set into a window.
LRESULT CALLBACK CountSetText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR count)
{
    // The count is the caller's local variable, so the subclass has to be removed before that
    // variable goes away.
    if (message == WM_SETTEXT)
        ++*reinterpret_cast<int*>(count);
    return DefSubclassProc(window, message, wParam, lParam);
}

// The dialog's own return value and the path it left in its buffer.
struct FileDialogResult {
    BOOL accepted = FALSE;
    std::wstring file;
};

// Wine's Explorer-style Open or Save dialog in the folder; act runs on this thread, inside the
// dialog's modal loop, once the folder view is there, and closes the dialog itself when it needs.
// A dialog still open afterwards is cancelled.
FileDialogResult RunFileDialog(bool save, const std::wstring& folder, const std::function<void(HWND)>& act)
{
    FileDialogResult result;
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof ofn;
    // The buffer starts empty, so the dialog opens without a name in its box.
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    // The literal's own terminator follows the written one, and the two together end the filter
    // list.
    ofn.lpstrFilter = L"All files\0*.*\0";
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrTitle = save ? L"Save as" : L"Open";
    ofn.Flags = OFN_EXPLORER | (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    // The watcher has to be in place before the call below, which does not return until the dialog
    // closes. Returning false says that the dialog is not ready yet.
    DialogWatcher watcher([&](HWND dialog) {
        if (!FolderViewReady(dialog))
            return false;
        act(dialog);
        // act may already have closed the dialog. The cancel is posted, not sent, so it is handled
        // after this callback has returned to the modal loop.
        if (IsWindow(dialog) && IsWindowVisible(dialog))
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    result.accepted = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    EXPECT_TRUE(watcher.Handled()) << "the dialog never showed its folder view";
    EXPECT_FALSE(watcher.GaveUp());
    result.file = file;
    return result;
}

class DialogMove : public ::testing::Test {
protected:
    TempFolder temp;
    std::wstring start;  // the folder the dialogs open in
    std::wstring target; // a folder inside it, without trailing backslash
    std::wstring existingFile;
    // The shared block as its creator holds it; launcher points into no memory of its own but is
    // announced through this block.
    std::unique_ptr<TMappedMemory> block;
    HWND launcher = nullptr;
    // Also true when COM was already initialized on this thread in the same mode, since that
    // success must be balanced by CoUninitialize too.
    bool comReady = false;

    void SetUp() override
    {
        comReady = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        RegisterPrivateMessages();
        start = temp.Path().wstring();
        target = (temp.Path() / L"target").wstring();
        std::filesystem::create_directory(target);
        existingFile = target + L"\\existing.txt";
        std::ofstream(std::filesystem::path(existingFile)) << "text";

        block = std::make_unique<TMappedMemory>(TMappedMemory::mmCreate);
        ASSERT_NE(block->view, nullptr);
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &FakeLauncher::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QlvnMoveTestLauncher";
        // The class stays registered for the process, so in later tests this call fails and the
        // window is created from the class already there; the result is therefore not checked.
        RegisterClassW(&wc);
        // A message-only window is never shown and still receives messages sent to its handle.
        launcher = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   wc.hInstance, nullptr);
        ASSERT_NE(launcher, nullptr);
        // The requests for edit-class masks go to the window named here; a test that sets it to 0
        // has no launcher.
        block->view->launcherWindow = BlockWindow(uintptr_t(launcher));
        FakeLauncher::block = block->view;
        FakeLauncher::masks.clear();
        FakeLauncher::askedTemplate.clear();
        FakeLauncher::requests = 0;
        // The hook library's own view of the block is opened again, on this block.
        ReleaseProcessView();
    }

    void TearDown() override
    {
        // Undoes SetUp from the outside in: the library lets go of its view first, and
        // FakeLauncher's pointer is cleared before the block it points into is destroyed.
        ReleaseProcessView();
        FakeLauncher::block = nullptr;
        DestroyWindow(launcher);
        block.reset();
        if (comReady)
            CoUninitialize();
    }

    // Gives a fresh record what the dialog functions are tested with: the window, the kind of
    // dialog and the template name the launcher is asked about.
    static void Prepare(vFoldDialog& record, HWND dialog, uint8_t kind)
    {
        record.window = uintptr_t(dialog);
        record.dialogKind = kind;
        record.templateName = kl(AnsiString("Open/Save"));
    }
};

TEST_F(DialogMove, BrowsingMovesTheDialogThroughItsShellBrowserWithoutTyping)
{
    std::wstring folderAfter;
    std::wstring boxAfter;
    // Starts at -1, so a lambda that never ran cannot pass for zero texts set.
    int textsSet = -1;
    bool stillOpen = false;
    RunFileDialog(false, start, [&](HWND dialog) {
        vFoldDialog record(nullptr);
        Prepare(record, dialog, dkFileDialog);
        HWND box = NameBoxOf(dialog);
        SetWindowTextW(box, L"mine.txt");
        int count = 0;
        // Installed after the test has put its own name into the box, so that only texts set by
        // GoToFolder are counted.
        SetWindowSubclass(box, CountSetText, 1, DWORD_PTR(&count));
        // The two flags say that the path is a folder, not a file, and that the shell browser may
        // be used; the next test passes false for the second to force typing.
        GoToFolder(record, FromWide(target), false, true);
        // Removed while count still exists, because the dialog lives on after this lambda.
        RemoveWindowSubclass(box, CountSetText, 1);
        textsSet = count;
        folderAfter = FolderOfDialog(dialog);
        boxAfter = TextOf(box);
        stillOpen = IsWindowVisible(dialog);
    });
    EXPECT_TRUE(SameFolder(folderAfter, target))
        << "the dialog shows " << std::string(folderAfter.begin(), folderAfter.end());
    EXPECT_EQ(textsSet, 0) << "nothing is typed when the browser takes the folder";
    EXPECT_EQ(boxAfter, L"mine.txt");
    EXPECT_TRUE(stillOpen);
}

TEST_F(DialogMove, TypingAFolderMovesTheDialogAndPutsTheUsersNameBack)
{
    // A name the code page of the test prefix cannot hold.
    const std::wstring typed = L"\x041E\x0442\x0447\x0451\x0442 \x65E5\x672C.txt";
    std::wstring folderAfter;
    std::wstring boxAfter;
    bool stillOpen = false;
    const FileDialogResult result = RunFileDialog(false, start, [&](HWND dialog) {
        vFoldDialog record(nullptr);
        Prepare(record, dialog, dkFileDialog);
        SetWindowTextW(NameBoxOf(dialog), typed.c_str());
        // Without its trailing backslash: it gets one before it is typed.
        GoToFolder(record, FromWide(target), false, false);
        // Read straight after GoToFolder, without pumping messages, so the move and the restored
        // name must both be complete when it returns.
        folderAfter = FolderOfDialog(dialog);
        boxAfter = TextOf(NameBoxOf(dialog));
        stillOpen = IsWindowVisible(dialog);
    });
    EXPECT_TRUE(SameFolder(folderAfter, target));
    // The name mixes Cyrillic and Japanese, so a round trip through 8-bit text would change it.
    EXPECT_EQ(boxAfter, typed);
    EXPECT_TRUE(stillOpen);
    // Confirming the typed folder must move the dialog, not close it with the folder as the
    // answer.
    EXPECT_FALSE(result.accepted);
}

TEST_F(DialogMove, AnExistingFileIsAcceptedByAnOpenDialogInNormalMode)
{
    // No slot with do-not-close switches is claimed and Ctrl is not set. The dialog must then be
    // closed by the move itself: a cancel from RunFileDialog would make accepted false.
    const FileDialogResult result = RunFileDialog(false, start, [&](HWND dialog) {
        vFoldDialog record(nullptr);
        Prepare(record, dialog, dkFileDialog);
        GoToFolder(record, FromWide(existingFile), true, false);
    });
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(lstrcmpiW(result.file.c_str(), existingFile.c_str()), 0);
}

TEST_F(DialogMove, AMissingTargetChangesNothing)
{
    std::wstring folderAfter;
    std::wstring boxAfter;
    const FileDialogResult result = RunFileDialog(false, start, [&](HWND dialog) {
        vFoldDialog record(nullptr);
        Prepare(record, dialog, dkFileDialog);
        SetWindowTextW(NameBoxOf(dialog), L"mine.txt");
        // One missing file by typing and one missing folder by way of the browser: both ways must
        // refuse before they touch the folder or the name box.
        GoToFolder(record, FromWide(target + L"\\missing.txt"), true, false);
        GoToFolder(record, FromWide(target + L"\\no folder"), false, true);
        folderAfter = FolderOfDialog(dialog);
        boxAfter = TextOf(NameBoxOf(dialog));
    });
    EXPECT_TRUE(SameFolder(folderAfter, start));
    EXPECT_EQ(boxAfter, L"mine.txt");
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(FakeLauncher::requests, 0) << "a refused path asks the launcher nothing";
}

// A file that stays unconfirmed: the dialog goes to its folder and the name stands in the box.
struct KeptFileCase {
    const char* name;
    // Chooses between the Save and the Open dialog of the system; the two title flags below are
    // what the record itself says about the dialog.
    bool save;
    bool titleMatchesSave;
    bool titleMatchesOpen;
    bool doNotClose; // both do-not-close switches of the per-process settings
    bool ctrlDown;   // the Ctrl key down while the item is picked
    // True asks for the whole name to be selected; false leaves the selection unchecked and does
    // not demand that there is none.
    bool nameSelected;
};

// The Ctrl key as this thread's keyboard state has it, down or up.
void SetCtrlKey(bool down)
{
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    // The high bit marks a key as held. SetKeyboardState changes the table of the calling thread
    // alone, which suffices because the lambda runs on the thread that calls GoToFolder.
    keys[VK_CONTROL] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

class DialogMoveKeepsFile : public DialogMove, public ::testing::WithParamInterface<KeptFileCase> {};

// Each case must end with the dialog open in the target folder, the bare file name in its box and
// nothing accepted.
TEST_P(DialogMoveKeepsFile, TheDialogShowsTheFilesFolderWithItsNameInTheBox)
{
    const KeptFileCase c = GetParam();
    std::wstring folderAfter;
    std::wstring boxAfter;
    // Start after end is no possible selection, so values that were never filled in cannot pass.
    DWORD selStart = 1, selEnd = 0;
    bool stillOpen = false;
    const FileDialogResult result = RunFileDialog(c.save, start, [&](HWND dialog) {
        vFoldDialog record(nullptr);
        Prepare(record, dialog, dkFileDialog);
        record.titleMatchesSave = c.titleMatchesSave;
        record.titleMatchesOpen = c.titleMatchesOpen;
        // The per-process settings live in a slot of the shared block, found by the dialog's
        // window. The slot is claimed before the move, which reads the switches, and freed right
        // after it.
        DialogSlot* slot = ClaimDialogSlot(BlockWindow(uintptr_t(dialog)), block->view);
        // A failure here leaves the lambda only; RunFileDialog then cancels the dialog and the
        // checks below still run.
        ASSERT_NE(slot, nullptr);
        GetSlotSettings(slot)->doNotCloseModeForOpenD = c.doNotClose;
        GetSlotSettings(slot)->doNotCloseModeForSaveD = c.doNotClose;
        SetCtrlKey(c.ctrlDown);
        GoToFolder(record, FromWide(existingFile), true, false);
        // Released at once, so that the held key reaches neither the remaining dialog messages nor
        // the next case.
        SetCtrlKey(false);
        FreeDialogSlot(slot);
        folderAfter = FolderOfDialog(dialog);
        HWND box = NameBoxOf(dialog);
        boxAfter = TextOf(box);
        // The selection ends one past its last character: for "existing.txt", 12 characters, a
        // full selection is 0 to 12.
        SendMessageW(box, EM_GETSEL, WPARAM(&selStart), LPARAM(&selEnd));
        stillOpen = IsWindowVisible(dialog);
    });
    EXPECT_TRUE(SameFolder(folderAfter, target));
    EXPECT_EQ(boxAfter, L"existing.txt");
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(result.accepted);
    if (c.nameSelected) {
        EXPECT_EQ(selStart, 0u);
        EXPECT_EQ(selEnd, DWORD(boxAfter.size()));
    }
}

// A save dialog keeps the file unconfirmed with the switches and Ctrl both off and with both on.
// For an open dialog one of the two is enough; with neither, the file is accepted, as
// AnExistingFileIsAcceptedByAnOpenDialogInNormalMode checks.
INSTANTIATE_TEST_SUITE_P(
    DialogMove, DialogMoveKeepsFile,
    ::testing::Values(KeptFileCase{"SaveDialogNeverOverwrites", true, true, false, false, false, true},
                      KeptFileCase{"SaveDialogNeverOverwritesWithCtrl", true, true, false, true, true, true},
                      KeptFileCase{"OpenDialogInDoNotCloseMode", false, false, true, true, false, false},
                      KeptFileCase{"OpenDialogWithCtrlInNormalMode", false, false, true, false, true, false}),
    [](const ::testing::TestParamInfo<KeptFileCase>& info) { return std::string(info.param.name); });

// The Browse-for-folder dialog's selection, as its callback hears it, and the selection requests
// the dialog was sent.
std::wstring selectedFolder;
// Global because a timer procedure receives no pointer of the caller's. It is set before the
// dialog opens and cleared once it has closed.
std::function<void(HWND)> onBrowserReady;

struct SelectionRequest {
    UINT message = 0;
    std::wstring path; // an 8-bit path read in the code page
};

// Notes the last selection request and passes it on, so the dialog still carries it out.
LRESULT CALLBACK NoteSelectionRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR note)
{
    auto* request = reinterpret_cast<SelectionRequest*>(note);
    if (message == BFFM_SETSELECTIONA || message == BFFM_SETSELECTIONW) {
        request->message = message;
        if (message == BFFM_SETSELECTIONW) {
            request->path = reinterpret_cast<const wchar_t*>(lParam);
        } else {
            wchar_t path[MAX_PATH] = {};
            // The 8-bit path is widened here so that both message forms can be compared with the
            // same expected text. The length -1 converts up to and including the terminator.
            MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(lParam), -1, path, MAX_PATH);
            request->path = path;
        }
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void CALLBACK RunOnBrowser(HWND window, UINT, UINT_PTR id, DWORD)
{
    // A window timer repeats until it is killed; stopping it first keeps the operation from being
    // started again while it handles messages.
    KillTimer(window, id);
    if (onBrowserReady)
        onBrowserReady(window);
    // Posted even when no operation is set, so the modal dialog always gets its cancel.
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
}

int CALLBACK BrowseCallback(HWND dialog, UINT message, LPARAM lParam, LPARAM)
{
    if (message == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = {};
        // The selected item arrives as an item ID list. An item without a file-system path fails
        // to convert and leaves the last folder noted as it was.
        if (SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(lParam), path))
            selectedFolder = path;
    } else if (message == BFFM_INITIALIZED) {
        // The operation runs from inside the dialog's modal loop, which it then ends.
        SetTimer(dialog, 1, 200, RunOnBrowser);
    }
    return 0;
}

// Runs one dialog per folder name and checks which form of the selection message was sent, with
// what path and, where the tree can find it, what got selected.
TEST_F(DialogMove, ABrowseForFolderDialogSelectsTheFolder)
{
    struct Case {
        const wchar_t* name;
        // A Cyrillic name fits code page 1251 and goes as 8-bit text; the Japanese one does not
        // and must go as UTF-16.
        UINT message; // 8-bit text when the code page of the test prefix (1251) holds the path
        bool selects; // Wine's tree finds the folder (not for names beyond ASCII)
    };
    const Case cases[] = {
        {L"target", BFFM_SETSELECTIONA, true},
        {L"\x041F\x0430\x043F\x043A\x0430", BFFM_SETSELECTIONA, false},
        {L"\x65E5\x672C", BFFM_SETSELECTIONW, false},
    };
    // Wine's dialog finds the folder by comparing the item IDs of the path, byte for byte, with those
    // its tree holds, and an item ID of a folder carries its times (to two seconds), its time of last
    // access too. The first reading of a changed folder moves that time: a folder made just before
    // and first read by the tree gave other IDs when the path was parsed a moment later, and was
    // found only when both fell within the same two seconds. Read once here, the folders keep their
    // times. Under the drive's root, where nothing else changes them.
    const std::wstring root = L"C:\\qlvn-dialogmove-" + std::to_wstring(GetCurrentProcessId());
    for (const Case& c : cases)
        std::filesystem::create_directories(std::filesystem::path(root + L"\\" + c.name));
    std::error_code listed;
    // The loop's body does nothing on purpose: walking the tree is the first reading the folders
    // need. Errors go to the error code instead of being thrown.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(root), listed))
        (void)entry;
    for (const Case& c : cases) {
        const std::wstring folder = root + L"\\" + c.name;
        SCOPED_TRACE(testing::Message() << "folder " << int(folder.size()) << " units");
        // Cleared for each folder, since a selection left from the previous dialog could otherwise
        // satisfy the check.
        selectedFolder.clear();
        SelectionRequest request;
        // Captures request and folder by reference; both live until the end of this pass, longer
        // than the modal call that uses them.
        onBrowserReady = [&](HWND dialog) {
            vFoldDialog record(nullptr);
            Prepare(record, dialog, dkBrowseFolder);
            SetWindowSubclass(dialog, NoteSelectionRequest, 1, DWORD_PTR(&request));
            GoToFolder(record, FromWide(folder), false, false);
            RemoveWindowSubclass(dialog, NoteSelectionRequest, 1);
        };
        BROWSEINFOW info = {};
        info.lpszTitle = L"Pick a folder";
        info.ulFlags = BIF_RETURNONLYFSDIRS;
        info.lpfn = BrowseCallback;
        // The returned list belongs to the caller. A cancelled dialog returns null, so there is
        // normally nothing to free.
        if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info))
            CoTaskMemFree(list);
        // Cleared before the variables the lambda refers to go out of scope.
        onBrowserReady = nullptr;
        EXPECT_EQ(request.message, c.message);
        // The folder was passed without a trailing backslash, and the request must carry one.
        EXPECT_EQ(request.path, folder + L"\\");
        if (c.selects) {
            EXPECT_TRUE(SameFolder(selectedFolder, folder))
                << "selected: " << AnsiString(FromWide(selectedFolder)).c_str();
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(root), ignored);
}

TEST_F(DialogMove, TheFocusTextOnlyFocusesTheBoxAndAnEmptyTextReadsIt)
{
    const std::wstring typed = L"\x041E\x0442\x0447\x0451\x0442 2026";
    HWND focusAfter = nullptr;
    HWND box = nullptr;
    std::wstring boxAfter;
    std::wstring answered;
    std::wstring folderAfter;
    // Starts non-empty, so that the empty answer expected below must come from the call.
    WideString focusAnswer(u"x");
    RunFileDialog(false, start, [&](HWND dialog) {
        box = NameBoxOf(dialog);
        SetWindowTextW(box, typed.c_str());
        // Moves the focus to the Cancel button first; otherwise the box might have had it all
        // along and the check would prove nothing.
        SetFocus(GetDlgItem(dialog, IDCANCEL));
        focusAnswer =
            PutTextIntoFileNameBox(uintptr_t(dialog), WideString(u"dosetfocus"), AnsiString(), false);
        focusAfter = GetFocus();
        boxAfter = TextOf(box);
        // With an empty text the call returns what the box holds and changes neither the name nor
        // the folder.
        answered = Wide(PutTextIntoFileNameBox(uintptr_t(dialog), WideString(), AnsiString(), false));
        folderAfter = FolderOfDialog(dialog);
    });
    EXPECT_TRUE(focusAnswer.IsEmpty());
    EXPECT_EQ(focusAfter, box);
    EXPECT_EQ(boxAfter, typed);
    EXPECT_EQ(answered, typed);
    EXPECT_TRUE(SameFolder(folderAfter, start));
}

TEST_F(DialogMove, TheLauncherNamesTheBoxForTheRecordsTemplate)
{
    // Two masks parted by ";;": the first names a class that no window here has, so the box is
    // found through the second.
    FakeLauncher::masks = "*,NoSuchClass,*;;*,Edit,*";
    std::wstring answered;
    AnsiString masks;
    RunFileDialog(false, start, [&](HWND dialog) {
        vFoldDialog record(nullptr);
        Prepare(record, dialog, dkFileDialog);
        SetWindowTextW(NameBoxOf(dialog), L"named.txt");
        masks = LookUpEditClassMasks(record);
        // GetFileNameBoxText takes the record, not masks, and still has to find the box with the
        // launcher's masks in force.
        answered = Wide(GetFileNameBoxText(record));
    });
    EXPECT_EQ(FakeLauncher::askedTemplate, "Open/Save");
    EXPECT_EQ(masks.str(), "*,NoSuchClass,*;;*,Edit,*");
    EXPECT_EQ(answered, L"named.txt");
}

TEST_F(DialogMove, ALauncherThatDoesNotAnswerGivesNoMasks)
{
    // What an earlier request left in the block is no answer to this one.
    SetBlockText(block->view->textAnswer, AnsiString("*,Edit,*"));
    // Without a launcher window nobody can overwrite the answer above, so the lookup must come
    // back empty instead of reading it.
    block->view->launcherWindow = 0;
    vFoldDialog record(nullptr);
    record.templateName = kl(AnsiString("Open/Save"));
    EXPECT_TRUE(LookUpEditClassMasks(record).IsEmpty());
}

// Returns an empty string when the clipboard cannot be opened or holds no Unicode text.
std::wstring ClipboardText()
{
    std::wstring text;
    if (!OpenClipboard(nullptr))
        return text;
    // The handle stays the clipboard's property: it is locked for the copy and unlocked, not
    // freed, before the clipboard is closed.
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

void PutOnClipboard(const std::wstring& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Room for the terminator is included: "before" takes (6 + 1) * 2 = 14 bytes. The clipboard
    // requires movable memory.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    // Once set, the memory belongs to the system, which is why it is not freed here.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

TEST_F(DialogMove, WithoutABoxAPathGoesToTheClipboard)
{
    // A bare window without children, so the search for a name box comes up empty with and without
    // masks.
    HWND window = CreateWindowExW(0, L"Static", L"no box", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // A known text, so that the first call can be seen to leave the clipboard alone.
    PutOnClipboard(L"before");
    EXPECT_TRUE(
        PutTextIntoFileNameBox(uintptr_t(window), WideString(u"plain name"), AnsiString(), false).IsEmpty());
    EXPECT_EQ(ClipboardText(), L"before") << "a text without '\\' is no path";
    const std::wstring path = L"C:\\\x041F\x0430\x043F\x043A\x0430\\file.txt";
    EXPECT_TRUE(
        PutTextIntoFileNameBox(uintptr_t(window), FromWide(path), AnsiString("*,Edit,*"), false).IsEmpty());
    EXPECT_EQ(ClipboardText(), path);
    DestroyWindow(window);
}

// Type 0 restores nothing, 1 asks the parent, 2 takes the last folder and 3 the user's own folder.
// For instance type 1 over a parent of type 3 gives "C:\parent own\". Types outside this range,
// such as 4 and -1, and type 1 without a parent give an empty text.
TEST(DialogMoveFolder, GetFolderToRestore)
{
    vFoldSettings parent;
    parent.lastFolder = WideString(u"C:\\parent last\\");
    parent.userDefFolder = WideString(u"C:\\parent own\\");
    struct Case {
        int8_t type;
        int8_t parentType;
        bool withParent;
        const char16_t* expected;
    };
    const Case cases[] = {
        {0, 2, true, u""},
        {1, 2, true, u"C:\\parent last\\"},
        {1, 3, true, u"C:\\parent own\\"},
        {1, 1, true, u""}, // the parent's own parent is not asked
        {1, 2, false, u""},
        {2, 3, true, u"C:\\\x0441\x0432\x043E\u044F\\"},
        {3, 2, true, u"D:\\mine\\"},
        {4, 2, true, u""},
        {-1, 2, true, u""},
    };
    for (const Case& c : cases) {
        vFoldSettings settings;
        settings.restoreLastFolderType = c.type;
        settings.lastFolder = WideString(u"C:\\\x0441\x0432\x043E\u044F\\");
        settings.userDefFolder = WideString(u"D:\\mine\\");
        // The one parent object is shared by all cases, so its type is set anew for each.
        parent.restoreLastFolderType = c.parentType;
        EXPECT_EQ(GetFolderToRestore(settings, c.withParent ? &parent : nullptr), WideString(c.expected))
            << int(c.type) << " over " << int(c.parentType) << (c.withParent ? "" : " without parent");
    }
}

TEST_F(DialogMove, TheViewModeSetOnTheDialogIsReadBack)
{
    // Gathers the readings as plain numbers, because the browser can be asked only while the
    // dialog is open.
    struct Reading {
        int32_t listType = 0;
        int32_t appliedType = 0;
        int32_t keptType = 0;
        int32_t untracked = 0;
        bool browser = false;
    } r;
    RunFileDialog(false, start, [&](HWND dialog) {
        vFoldDialog record(nullptr);
        Prepare(record, dialog, dkFileDialog);
        // Held inside the lambda, so the reference is gone before the dialog closes.
        InterfaceRef<IShellBrowser> browser = QueryShellBrowser(uintptr_t(dialog));
        r.browser = browser != nullptr;
        vViewSettings view;
        SetDialogViewMode(record, 0, FVM_DETAILS);
        // Each change is read back through the browser, which shows what the dialog really
        // displays, not what the record asked for.
        ReadDialogViewState(view, browser.get(), WideString());
        r.listType = view.listType;
        // The application's mode through a record that takes it.
        vFoldSettings app;
        app.listType = FVM_LIST;
        vFoldSettings own;
        // ViewModeFromApp hands the decision to the application's settings, so the list mode set
        // there replaces the details mode set before.
        own.listType = ViewModeFromApp;
        ApplyDialogViewMode(own, browser.get(), &app);
        ReadDialogViewState(view, browser.get(), WideString());
        r.appliedType = view.listType;
        // A mode beyond the view modes is no request, and ViewModeKeep leaves the dialog's own.
        SetDialogViewMode(record, 0, 300);
        // Neither the mode 300 nor ViewModeKeep may change the view, so the reading below is still
        // the list mode from the step before.
        own.listType = ViewModeKeep;
        ApplyDialogViewMode(own, browser.get(), &app);
        ReadDialogViewState(view, browser.get(), WideString());
        r.keptType = view.listType;
        // A record that does not track its own mode is not read unless forced.
        vViewSettings untracked;
        untracked.listType = ViewModeFromApp;
        // The last argument is the force flag: with false and an untracked record, listType keeps
        // ViewModeFromApp.
        ReadDialogViewStateIfTracked(untracked, browser.get(), false);
        r.untracked = untracked.listType;
    });
    EXPECT_TRUE(r.browser);
    EXPECT_EQ(r.listType, FVM_DETAILS);
    EXPECT_EQ(r.appliedType, FVM_LIST);
    EXPECT_EQ(r.keptType, FVM_LIST);
    EXPECT_EQ(r.untracked, ViewModeFromApp);
}

// Takes WM_USER+7 for a message of its own, answers a number and counts.
LRESULT CALLBACK AnswerBrowserQuery(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR count)
{
    if (message == WM_USER + 7) {
        ++*reinterpret_cast<int*>(count);
        // The number is no interface pointer, so a caller that sent the query here and used the
        // reply as a browser would go astray.
        return 12345;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

// The record claims to be a file dialog, but its window is a plain static one. Both calls must
// notice this before they send the browser query, so the count stays 0.
TEST_F(DialogMove, TheShellBrowserIsNotAskedOfOtherWindows)
{
    HWND window =
        CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    int asked = 0;
    SetWindowSubclass(window, AnswerBrowserQuery, 1, DWORD_PTR(&asked));
    vFoldDialog record(nullptr);
    Prepare(record, window, dkFileDialog);
    EXPECT_EQ(QueryShellBrowser(uintptr_t(window)), nullptr);
    SetDialogViewMode(record, 0, FVM_DETAILS);
    EXPECT_EQ(asked, 0);
    DestroyWindow(window);
}

TEST(DialogMoveRect, TheWindowRectangleIsStored)
{
    HWND window =
        CreateWindowExW(0, L"Static", L"", WS_POPUP, 112, 40, 800, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    vFoldSzSet sizes;
    // With rememberPos off the size is stored and the position stays 0, although the window stands
    // at 112, 40.
    sizes.rememberPos = false;
    StoreWindowRectInSizeSet(sizes, uintptr_t(window));
    EXPECT_EQ(sizes.xPos, 0);
    EXPECT_EQ(sizes.w, 800);
    EXPECT_EQ(sizes.h, 300);
    sizes.rememberPos = true;
    // The switches are now reversed: the window becomes 500 wide, but the stored width stays 800
    // while the position follows.
    sizes.rememberSize = false;
    MoveWindow(window, 20, 30, 500, 200, FALSE);
    StoreWindowRectInSizeSet(sizes, uintptr_t(window));
    EXPECT_EQ(sizes.xPos, 20);
    EXPECT_EQ(sizes.yPos, 30);
    EXPECT_EQ(sizes.w, 800);

    vFoldApplication application(nullptr);
    vFoldDialog record(&application);
    record.window = uintptr_t(window);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // The application keeps one placement for file dialogs and one for folder dialogs; the flag
    // passed to PlacementSetOf picks between them. Both are expected from the same window, at 20,
    // 30 and 500 by 200.
    for (uint8_t kind : {dkFileDialog, dkBrowseFolder}) {
        record.dialogKind = kind;
        StorePlacementPerMille(record);
        const vPerMilleRect set = PlacementSetOf(application, kind == dkBrowseFolder);
        EXPECT_EQ(set.w, PerMilleOfScreen(500, screenWidth)) << int(kind);
        EXPECT_EQ(set.h, PerMilleOfScreen(200, screenHeight)) << int(kind);
        EXPECT_EQ(set.x, PerMilleOfScreen(20, screenWidth)) << int(kind);
        EXPECT_EQ(set.y, PerMilleOfScreen(30, screenHeight)) << int(kind);
    }
    // An Explorer window keeps what the application remembers; so does a window that is gone.
    application.wScreenPercFoldSize = 7;
    record.dialogKind = dkExplorer;
    StorePlacementPerMille(record);
    EXPECT_EQ(application.wScreenPercFoldSize, 7);
    // From here on the record holds the handle of a window that no longer exists, and both store
    // functions must leave the earlier values in place.
    DestroyWindow(window);
    record.dialogKind = dkFileDialog;
    StorePlacementPerMille(record);
    StoreWindowRectInSizeSet(sizes, uintptr_t(window));
    EXPECT_EQ(application.wScreenPercFoldSize, 7);
    EXPECT_EQ(sizes.xPos, 20);
}

// A folder picked from a list is browsed to, whatever the mode; an item that is gone sends the
// dialog to its folder when that exists; then the file-name box has the focus.
TEST_F(DialogMove, OpeningItemsOfTheLists)
{
    struct Seen {
        std::wstring folder;
        bool open = false;
        bool boxFocused = false;
    } folderItem, goneItem, untagged, tagged;
    RunFileDialog(false, start, [&](HWND dialog) {
        vFoldDialog record(nullptr);
        Prepare(record, dialog, dkFileDialog);
        HWND box = NameBoxOf(dialog);
        // Notes the dialog's state and then moves the focus to the Cancel button, so that a
        // focused box in the next step is that step's doing.
        auto look = [&](Seen& seen) {
            seen.folder = FolderOfDialog(dialog);
            seen.open = IsWindowVisible(dialog);
            seen.boxFocused = GetFocus() == box;
            SetFocus(GetDlgItem(dialog, IDCANCEL));
        };
        // The file does not exist but its folder does, so the dialog ends up in target.
        vOneDir gone(FromWide(target + L"\\gone.txt"));
        OpenItemInDialog(record, &gone);
        look(goneItem);
        // Leads from target back to start, so the move is visible in the result.
        vOneDir folder(FromWide(start));
        OpenItemInDialog(record, &folder);
        look(folderItem);
        // A menu item whose tag names no entry of the record's lists opens nothing; one that carries
        // an entry of its recent folders opens that.
        TMenuItem item(nullptr);
        // A tag of 1 is no entry's address. The handler must not open anything for it, so the
        // dialog stays in start and the focus stays on the Cancel button.
        item.Tag = 1;
        OnRecentMenuItemClick(record, &item);
        look(untagged);
        record.recentFolders.AddItem(FromWide(target));
        // The tag carries the address of the entry itself, taken from the record's recent folders,
        // which must still hold it when the item is clicked.
        item.Tag = intptr_t(record.recentFolders.items.Head->Item);
        OnRecentMenuItemClick(record, &item);
        look(tagged);
    });
    EXPECT_TRUE(SameFolder(goneItem.folder, target));
    EXPECT_TRUE(SameFolder(folderItem.folder, start));
    EXPECT_TRUE(folderItem.open);
    EXPECT_TRUE(folderItem.boxFocused);
    EXPECT_TRUE(goneItem.open);
    EXPECT_TRUE(goneItem.boxFocused);
    EXPECT_TRUE(SameFolder(untagged.folder, start));
    EXPECT_FALSE(untagged.boxFocused);
    EXPECT_TRUE(SameFolder(tagged.folder, target));
    EXPECT_TRUE(tagged.open);
}

// CheckTargetPath decides whether a path may be used and notes an accepted file in the panel;
// RememberTargetPath makes the same note without looking at the disk.
TEST_F(DialogMove, TheTargetCheckAndThePanelsLastTarget)
{
    TfrmA panel(nullptr);
    const WideString folder = FromWide(target);
    const WideString file = FromWide(existingFile);
    const WideString missingFile = FromWide(target + L"\\missing.txt");
    struct Case {
        const char* what;
        WideString path;
        bool isFile;
        bool accepted;
        bool remembered; // the panel's last target becomes the path
    };
    // Being accepted and being remembered are separate: a filter and a folder pass but leave the
    // panel's last target alone. A network folder is accepted without having to exist.
    const Case cases[] = {
        {"an existing file", file, true, true, true},
        {"a missing file", missingFile, true, false, false},
        {"a file filter", FromWide(target + L"\\*.txt"), true, true, false},
        {"an existing folder", folder, false, true, false},
        {"a missing folder", FromWide(target + L"\\none"), false, false, false},
        {"a network folder", WideString(u"\\\\nobody\\share"), false, true, false},
        {"an empty folder", WideString(), false, false, false},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that an unchanged "before" proves that nothing was stored.
        panel.lastTargetPath = WideString(u"before");
        panel.lastTargetFolder = WideString(u"before");
        EXPECT_EQ(CheckTargetPath(c.path, c.isFile, &panel), c.accepted) << c.what;
        EXPECT_EQ(panel.lastTargetPath, c.remembered ? c.path : WideString(u"before")) << c.what;
        // The folder part is stored with its trailing backslash.
        EXPECT_EQ(panel.lastTargetFolder, c.remembered ? folder + WideString(u"\\") : WideString(u"before"))
            << c.what;
        // Without a panel there is nowhere to remember the path, but the verdict must be the same.
        EXPECT_TRUE(CheckTargetPath(c.path, c.isFile, nullptr) == c.accepted) << c.what;
    }
    // Remembering takes any file without wildcards and tests nothing.
    EXPECT_TRUE(RememberTargetPath(missingFile, true, &panel));
    EXPECT_EQ(panel.lastTargetPath, missingFile);
    EXPECT_EQ(panel.lastTargetFolder, folder + WideString(u"\\"));
    // Both calls return true, yet the last target stays the missing file set above, since one path
    // has a wildcard and the other is a folder.
    EXPECT_TRUE(RememberTargetPath(FromWide(start + L"\\*.doc"), true, &panel));
    EXPECT_TRUE(RememberTargetPath(FromWide(start), false, &panel));
    EXPECT_EQ(panel.lastTargetPath, missingFile);
    EXPECT_TRUE(RememberTargetPath(missingFile, true, nullptr));
}

// After an item was opened, the find mask takes the focus while the open panel shows its find page;
// otherwise the dialog's name box does.
TEST_F(DialogMove, TheFindPageOfTheOpenPanelTakesTheFocus)
{
    // Declared outside the lambda, so it outlives the dialog and its handle can still be compared
    // in the checks at the end.
    TfrmA panel(nullptr);
    struct Case {
        bool open;
        bool findPage;
        bool maskFocused; // else the name box
    };
    // The mask gets the focus in the first case alone: a closed panel or another page leaves it to
    // the name box.
    const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    std::vector<HWND> focused;
    HWND nameBox = nullptr;
    RunFileDialog(false, start, [&](HWND dialog) {
        nameBox = NameBoxOf(dialog);
        for (const Case& c : cases) {
            vFoldDialog record(nullptr);
            Prepare(record, dialog, dkFileDialog);
            record.panel = &panel;
            SetPanelOpen(&panel, c.open);
            panel.pcPages->ActivePage = c.findPage ? panel.tsFindPage : panel.tsFiles;
            panel.ShowNoActivate();
            // Puts the focus on a neutral button, so the result cannot be left over from the
            // previous case.
            SetFocus(GetDlgItem(dialog, IDCANCEL));
            vOneDir folder(FromWide(start));
            OpenItemInDialog(record, &folder);
            focused.push_back(GetFocus());
            // The panel is shared by the cases, so it is taken off the record before the record is
            // destroyed.
            record.panel = nullptr;
        }
        panel.Visible = false;
    });
    // Stops the test before the loop compares against cases that were never run.
    ASSERT_EQ(focused.size(), std::size(cases));
    for (size_t i = 0; i < focused.size(); ++i)
        EXPECT_EQ(focused[i], cases[i].maskFocused ? HWND(panel.edFindMask->Handle) : nameBox)
            << "open " << cases[i].open << ", find page " << cases[i].findPage;
}

} // namespace
