/*
 * Turns a request made on the panel into window messages, shell calls and focus changes in the
 * dialog. A move starts in GoToFolder: PlanFor collects the dialog's state, PlanGoToFolder picks
 * the route, and CarryOut follows it through the shell browser, the folder-selection message or
 * the file-name box. Typing into the box meets in PutText, recent items in OpenItem, and the view
 * functions work through an IntfGetter built on the browser. The shared block carries the question
 * about the box's class masks, and the panel keeps the last target. A confirmed text may close the
 * dialog, so window handles are tested again before later steps use them.
 */
#include "hooklib/panel/Dialogmove.h"

#include "hooklib/Attach.h"
#include "hooklib/Detectmatch.h"
#include "hooklib/Dialogstate.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Exename.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Gotofolder.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Editorkeys.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Panelform.h"
#include "platform/Codepage.h"
#include "platform/Entryguard.h"

#include "kelmlib/base/Usefullib.h"

#include <windows.h>

#include <climits>
#include <string>

namespace {

HWND Handle(uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

// The mask that names the file-name box when the template names none.
constexpr char defaultEditMask[] = "*,Edit,*";
// Typed by the panel only to focus the box.
constexpr char16_t focusOnlyText[] = u"dosetfocus";
// SelectItem: focused, made visible, positioned.
constexpr UINT selectFocusedVisible = 0x98;

class SystemTargetProbe : public TargetProbe {
public:
    bool FileExists(const WideString& path) override
    {
        const DWORD attributes = GetFileAttributesW(path.c_bstr());
        // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it is compared
        // first; in FolderExists a missing path would otherwise count as a folder.
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    bool FolderExists(const WideString& path) override
    {
        const DWORD attributes = GetFileAttributesW(path.c_bstr());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
};

// The edit-class request on a view of the block; a request the launcher does not answer gives none,
// never the answer to an earlier question.
AnsiString AskEditClassMasks(SharedBlock* view, const vFoldDialog& record)
{
    if (!view)
        return AnsiString();
    SetBlockText(view->exchangeName, record.templateName.ToAnsiString());
    // Cleared before the request goes out, so a request that is accepted but writes no text reads
    // back as empty.
    SetBlockText(view->textAnswer, AnsiString());
    if (!SendToLauncher(*view, CmdQueryEditClass, 0))
        return AnsiString();
    return GetBlockText(view->textAnswer);
}

// The window's text in UTF-16, whatever its length.
WideString WindowTextWide(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return WideString();
    // One unit is added for the terminator, in 64 bits so that a length of INT_MAX does not
    // overflow before the cap applies. A length of 5 asks for 6 units.
    const int64_t units = std::min<int64_t>(int64_t(length) + 1, INT_MAX);
    std::wstring buffer(size_t(units), L'\0');
    const int copied = GetWindowTextW(window, buffer.data(), int(units));
    // GetWindowTextW returns the count without the terminator, which this cuts off: 6 units
    // holding "a.txt" shrink to 5. A failed call returns 0 and leaves an empty text.
    buffer.resize(size_t(copied > 0 ? copied : 0));
    return WideString(buffer.c_str());
}

// The text in the system code page, and whether it comes back the same from there.
bool SurvivesCodePage(const WideString& text, std::string& ansi)
{
    // The output is filled whatever the result, so on false it holds a text that lost something: a
    // character outside the code page comes back as a substitute and the comparison fails.
    ansi = platform::WideToAnsi(text.str());
    return platform::AnsiToWide(ansi) == text.str();
}

AnsiString ClassOf(HWND window)
{
    // The zeroed buffer makes a failed call read as an empty class name, which matches no class
    // that is compared with it. Names over 63 characters are cut.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return AnsiString(platform::WideToAnsi(reinterpret_cast<const char16_t*>(name)));
}

// The first window, in mask order, that one of the ';'-separated masks names.
HWND FindFileNameBox(HWND dialog, const AnsiString& masks)
{
    const std::string list = masks.IsEmpty() ? std::string(defaultEditMask) : masks.str();
    size_t start = 0;
    // With "a;;b" the passes take "a" (0 to 1), an empty mask (2 to 2) that is skipped, and "b" (3
    // to 4); start then becomes 5, past the size of 4, and the loop ends. The step past the end is
    // what stops it when no ';' is left.
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        if (end > start)
            if (uintptr_t found =
                    FindChildByClassSpec(uintptr_t(dialog), AnsiString(list.substr(start, end - start))))
                return Handle(found);
        start = end + 1;
    }
    return nullptr;
}

void SendKey(HWND window, WPARAM key)
{
    // Both messages are sent, not posted, so the window has handled the key when this returns.
    SendMessageW(window, WM_KEYDOWN, key, 0);
    SendMessageW(window, WM_KEYUP, key, 0);
}

// Confirms the typed text in a dialog of another kind than the common file dialogs (Office): the
// list is visited and left again, and Enter is posted to the box.
void CommitInOtherDialog(HWND dialog, HWND box, const std::string& ansi)
{
    SetFocus(box);
    // A box that does not take the focus is left as it is: no text is set and no Enter is posted.
    if (GetFocus() != box)
        return;
    PostMessageW(box, WM_KEYDOWN, VK_END, 1);
    uintptr_t list = FindChildByClassSpec(uintptr_t(dialog), AnsiString("*,OpenListView,*"));
    if (!list)
        list = FindChildByClassSpec(uintptr_t(dialog), AnsiString("*,SysListView32,*"));
    if (list) {
        SetFocus(Handle(list));
        SendKey(dialog, VK_TAB);
    }
    // The space reaches the box as a typed character and is then overwritten by the whole text, so
    // it never becomes part of the path.
    SendMessageW(box, WM_CHAR, ' ', 0);
    SetWindowTextA(box, ansi.c_str());
    // Enter is posted and so handled only after this function has returned and the thread takes
    // messages again. The text must still be in the box at that moment, which is why PutText
    // leaves at once after this route and does not put the user's text back.
    PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageW(box, WM_KEYUP, VK_RETURN, 0);
}

// PutTextIntoFileNameBox; box receives the file-name box (null when there is none).
WideString PutText(HWND dialog, const WideString& text, const AnsiString& masks, bool keep, HWND& box)
{
    box = FindFileNameBox(dialog, masks);
    if (!box) {
        if (text.str().find(u'\\') != std::u16string::npos)
            CopyWideTextToClipboard(text);
        return WideString();
    }
    SetActiveWindow(dialog);
    SetFocus(box);
    if (text == WideString(focusOnlyText))
        return WideString();
    // Read before anything is typed, because it serves both as the answer to an empty text and as
    // the text to put back after the confirmation.
    const WideString saved = WindowTextWide(box);
    if (text.IsEmpty())
        return saved;
    std::string ansi;
    if (SurvivesCodePage(text, ansi))
        SetWindowTextA(box, ansi.c_str());
    else
        SetWindowTextW(box, text.c_bstr());
    bool committed = false;
    // The common dialogs have the system's dialog class. Their OK button is clicked with a sent
    // message, so the dialog has acted on the path by the next line and the box can be given its
    // old text again.
    if (ClassOf(dialog) == AnsiString("#32770")) {
        if (!keep)
            SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
    } else if (!keep) {
        CommitInOtherDialog(dialog, box, ansi);
        committed = true;
    }
    // The click may have closed the dialog and its box with it.
    if (committed || !IsWindow(box))
        return WideString();
    if (!keep)
        SetWindowTextW(box, saved.c_bstr());
    // Moves the caret behind the text, but only while the box has the focus; the click may have
    // moved it elsewhere.
    if (GetFocus() == box)
        SendKey(box, VK_END);
    return WideString();
}

void SetLastTarget(TfrmA* panel, const WideString& path, const WideString& folder)
{
    if (!panel)
        return;
    // The two fields are written together so that the folder belongs to the path beside it.
    panel->lastTargetPath = path;
    panel->lastTargetFolder = folder;
}

// The folder through the dialog's shell browser; false when the browser has no folder or the path
// does not parse. Whether the browser then shows the folder is its own affair.
bool BrowseTo(IShellBrowser* browser, const WideString& folder)
{
    IntfGetter shell(browser);
    if (!shell.shellFolder)
        return false;
    LPITEMIDLIST list = PathToItemIdList(folder);
    if (!list)
        return false;
    browser->BrowseObject(list, SBSP_SAMEBROWSER | SBSP_ABSOLUTE);
    // BrowseObject does not take over the item list; it stays owned here and is freed whether or
    // not the browser moved.
    CoTaskMemFree(list);
    return true;
}

// The Browse-for-folder dialog's selection: 8-bit text when the code page holds it, UTF-16 otherwise.
void SelectInFolderBrowser(HWND dialog, const WideString& path)
{
    std::string ansi;
    // The message carries a pointer to a local text. That is enough because SendMessageW returns
    // only after the dialog has handled it.
    if (SurvivesCodePage(path, ansi))
        SendMessageW(dialog, BFFM_SETSELECTIONA, TRUE, LPARAM(ansi.c_str()));
    else
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, LPARAM(path.c_bstr()));
}

void CarryOut(vFoldDialog& record, const GoToFolderPlan& plan, const AnsiString& masks)
{
    HWND dialog = Handle(record.window);
    HWND box = nullptr;
    switch (plan.route) {
    case GoToRoute::refused:
        return;
    case GoToRoute::shellBrowser: {
        InterfaceRef<IShellBrowser> browser = QueryShellBrowser(record.window);
        const bool moved = browser && BrowseTo(browser.get(), plan.browseFolder);
        // Without a browser a non-empty fallback text is always typed. With a browser that could
        // not take the folder it is typed only when the plan sets fallbackOnAnyFailure; otherwise
        // the dialog stays where it is.
        if (!moved && !plan.fallbackText.IsEmpty() && (!browser || plan.fallbackOnAnyFailure)) {
            // This replaces the last target GoToFolder may have stored, and comes before the
            // typing, whose confirmation can close the dialog.
            if (plan.fallbackRemembers)
                SetLastTarget(record.panel, plan.target, plan.fallbackText);
            PutText(dialog, plan.fallbackText, masks, false, box);
        }
        break;
    }
    case GoToRoute::folderSelection:
        SelectInFolderBrowser(dialog, plan.text);
        break;
    case GoToRoute::fileNameBox:
        PutText(dialog, plan.text, masks, false, box);
        break;
    }
    // A kept name is put in after the move, and only into a dialog that survived it.
    if (plan.keptName.IsEmpty() || !IsWindow(dialog))
        return;
    // Typed with keep set, so the name stands in the box unconfirmed. The call looks the box up
    // again and sets it to null when none is found, hence the test before the selection.
    PutText(dialog, plan.keptName, masks, true, box);
    if (plan.selectKeptName && box)
        SendMessageW(box, EM_SETSEL, 0, -1);
}

GoToFolderPlan PlanFor(const vFoldDialog& record, SharedBlock* view, const WideString& path, bool isFile,
                       bool browse, TargetProbe& probe)
{
    GoToFolderRequest request;
    request.kind = record.dialogKind;
    request.path = path;
    request.isFile = isFile;
    request.browse = browse;
    // The high bit marks a pressed key and makes the result negative. GetKeyState follows the
    // messages the thread has taken, so this is Ctrl as it was at the click or key being handled.
    request.ctrlDown = GetKeyState(VK_CONTROL) < 0;
    // When no settings are found for the dialog's slot, both flags keep the values the request
    // starts with.
    if (vDKCore* settings = FindSlotSettings(FindDialogSlot(BlockWindow(record.window), view))) {
        request.doNotCloseModeForOpenD = settings->doNotCloseModeForOpenD;
        request.doNotCloseModeForSaveD = settings->doNotCloseModeForSaveD;
    }
    request.titleMatchesOpen = record.titleMatchesOpen;
    request.titleMatchesSave = record.titleMatchesSave;
    request.mayQueryBrowser = MayAskShellBrowser(record.window, record.dialogKind);
    return PlanGoToFolder(request, probe);
}

bool Holds(vRecentCollection& list, const vOneDir* entry)
{
    // Only addresses are compared and the entry is never read, so the pointer may belong to an
    // object that no longer exists. RecentEntryOf depends on this.
    for (auto* n = list.items.Head; n; n = n->Next)
        if (n->Item == entry)
            return true;
    return false;
}

// The entry a menu item's tag names, taken only while it is one of the entries the record's recent
// menus list: a tag left from a menu of lists that changed since names nothing.
vOneDir* RecentEntryOf(vFoldDialog& record, intptr_t tag)
{
    auto* entry = reinterpret_cast<vOneDir*>(tag);
    if (!entry)
        return nullptr;
    // The lists are searched from the dialog's own, through its application's folders, to the
    // files shared by all applications; each owner is tested for null before its list is reached.
    if (Holds(record.recentFolders, entry) || Holds(record.recentFiles, entry))
        return entry;
    vFoldApplication* application = record.owner;
    if (application && Holds(application->recentFolders, entry))
        return entry;
    if (application && application->owner && Holds(application->owner->rcf, entry))
        return entry;
    return nullptr;
}

void FocusAfterOpen(TfrmA* panel, vFoldDialog& record)
{
    // The user is searching on the open panel: the find mask takes the focus.
    if (panel && panel->sbOpClose && panel->sbOpClose->GetDown() && panel->pcPages && panel->tsFindPage &&
        panel->pcPages->GetActivePage() == panel->tsFindPage && panel->edFindMask &&
        panel->edFindMask->CanFocus() && panel->Visible) {
        // Besides the focus, the mask gets the thread's key messages until that claim ends; the
        // dialog window is handed over to be activated when the mask closes.
        GiveKeyboardTo(panel->edFindMask, panel->dialogWindow);
        return;
    }
    FocusFileNameBox(record);
}

void OpenItem(vFoldDialog& record, vOneDir* item)
{
    if (!item)
        return;
    // The item is not touched after this line, so a change of the recent lists during the move
    // does not matter here.
    const WideString path = item->GetDir();
    SystemTargetProbe probe;
    // A file is opened under the dialog's own mode (browse false), a folder is only shown (browse
    // true). For a missing C:\Docs\gone.txt the folder part is checked and typed instead.
    if (probe.FileExists(path))
        GoToFolder(record, path, true, false);
    else if (probe.FolderExists(path))
        GoToFolder(record, path, false, true);
    else
        TypeCheckedPathIntoDialog(record.window, ExtractFilePathW(path), false, record.panel);
    // Opening a file can close the dialog, and then there is nothing left to focus.
    if (IsWindow(Handle(record.window)))
        FocusAfterOpen(record.panel, record);
}

} // namespace

InterfaceRef<IShellBrowser> QueryShellBrowser(uintptr_t window)
{
    return platform::GuardEntry("QueryShellBrowser", InterfaceRef<IShellBrowser>(), [&] {
        // Messages from WM_USER up mean something different to each window class, so the class is
        // checked before the question is sent. dkNone is passed because a bare handle tells no
        // dialog kind.
        if (!window || !IsWindow(Handle(window)) || !MayAskShellBrowser(window, dkNone))
            return InterfaceRef<IShellBrowser>();
        return BrowserOfAnswer(uintptr_t(SendMessageW(Handle(window), WM_USER + 7, 0, 0)));
    });
}

AnsiString LookUpEditClassMasks(const vFoldDialog& record)
{
    return platform::GuardEntry("LookUpEditClassMasks", AnsiString(), [&] {
        // This opens the block for one question. GoToFolder asks through the view it already
        // holds.
        TMappedMemory block(TMappedMemory::mmOpen);
        return AskEditClassMasks(block.view, record);
    });
}

void GoToFolder(vFoldDialog& record, const WideString& path, bool isFile, bool browse)
{
    platform::GuardEntry("GoToFolder", [&] {
        // Must live to the end of the move's preparation: both the plan and the mask request read
        // through its view.
        TMappedMemory block(TMappedMemory::mmOpen);
        SystemTargetProbe probe;
        const GoToFolderPlan plan = PlanFor(record, block.view, path, isFile, browse, probe);
        if (plan.route == GoToRoute::refused)
            return;
        if (plan.remember)
            SetLastTarget(record.panel, plan.lastTargetPath, plan.lastTargetFolder);
        // Asked for on every route, since a browser move may still fall back to typing and a kept
        // name needs the box as well.
        const AnsiString masks = AskEditClassMasks(block.view, record);
        CarryOut(record, plan, masks);
    });
}

WideString PutTextIntoFileNameBox(uintptr_t dialog, const WideString& text, const AnsiString& masks,
                                  bool keep)
{
    return platform::GuardEntry("PutTextIntoFileNameBox", WideString(), [&] {
        HWND box = nullptr;
        return PutText(Handle(dialog), text, masks, keep, box);
    });
}

bool CheckTargetPath(const WideString& path, bool isFile, TfrmA* panel)
{
    return platform::GuardEntry("CheckTargetPath", false, [&] {
        // The check as a move of a file dialog plans it: the same rules, the same last target.
        GoToFolderRequest request;
        // The kind is fixed and neither Ctrl nor a dialog's settings are read, so the answer
        // depends on the path and isFile alone.
        request.kind = dkFileDialog;
        request.path = path;
        request.isFile = isFile;
        SystemTargetProbe probe;
        const GoToFolderPlan plan = PlanGoToFolder(request, probe);
        if (plan.route == GoToRoute::refused)
            return false;
        if (plan.remember)
            SetLastTarget(panel, plan.lastTargetPath, plan.lastTargetFolder);
        return true;
    });
}

bool RememberTargetPath(const WideString& path, bool isFile, TfrmA* panel)
{
    // C:\Docs\a.txt is remembered with its folder; C:\Docs\*.txt is a filter, not a target, and
    // leaves the last target alone.
    if (isFile && path.str().find_first_of(u"*?") == std::u16string::npos)
        platform::GuardEntry("RememberTargetPath",
                             [&] { SetLastTarget(panel, path, ExtractFilePathW(path)); });
    return true;
}

void TypeCheckedPathIntoDialog(uintptr_t dialog, const WideString& path, bool isFile, TfrmA* panel)
{
    // The check also stores the last target, so that is up to date before the confirmation can
    // close the dialog. No masks are passed, which selects the default mask.
    if (CheckTargetPath(path, isFile, panel))
        PutTextIntoFileNameBox(dialog, path, AnsiString(), false);
}

void FocusFileNameBox(vFoldDialog& record)
{
    if (record.dialogKind != dkFileDialog)
        return;
    // The false for keep confirms nothing here: PutText returns on this text before it types.
    PutTextIntoFileNameBox(record.window, WideString(focusOnlyText), LookUpEditClassMasks(record), false);
}

WideString GetFileNameBoxText(vFoldDialog& record)
{
    // An empty text makes PutText return the box's content before it types or confirms.
    return PutTextIntoFileNameBox(record.window, WideString(), LookUpEditClassMasks(record), false);
}

void OpenItemInDialog(vFoldDialog& record, vOneDir* item)
{
    // The item is used as given, without the list check of the menu click, so the caller must pass
    // null or a live entry.
    platform::GuardEntry("OpenItemInDialog", [&] { OpenItem(record, item); });
}

void OnRecentMenuItemClick(vFoldDialog& record, TObject* sender)
{
    platform::GuardEntry("OnRecentMenuItemClick", [&] {
        // A null sender or one that is no component fails the cast and does nothing. A tag that
        // names no current entry becomes null, which OpenItem ignores.
        if (auto* menuItem = dynamic_cast<TComponent*>(sender))
            OpenItem(record, RecentEntryOf(record, intptr_t(menuItem->Tag)));
    });
}

void OpenMostRecentItem(TfrmA* panel, bool folders)
{
    platform::GuardEntry("OpenMostRecentItem", [&] {
        vFoldDialog* record = panel ? panel->GetDialogRecord() : nullptr;
        // Folders come from the record's application, files from the collection one level above
        // it, which may be absent.
        if (!record || !record->owner)
            return;
        vRecentCollection* list = nullptr;
        if (folders)
            list = &record->owner->recentFolders;
        else if (record->owner->owner)
            list = &record->owner->owner->rcf;
        if (list && list->items.Head)
            OpenItem(*record, list->items.Head->Item);
    });
}

void FocusAfterOpen(TfrmA* panel)
{
    platform::GuardEntry("FocusAfterOpen", [&] {
        if (vFoldDialog* record = panel ? panel->GetDialogRecord() : nullptr)
            FocusAfterOpen(panel, *record);
    });
}

WideString GetFolderToRestore(const vFoldSettings& settings, const vFoldSettings* parent)
{
    switch (settings.restoreLastFolderType) {
    case 1:
        // The parent is asked with no parent of its own, so the lookup goes up one level at most.
        // A parent of type 3 gives its userDefFolder; a parent of type 1 gives an empty folder.
        return parent ? GetFolderToRestore(*parent, nullptr) : WideString();
    case 2:
        return settings.lastFolder;
    case 3:
        return settings.userDefFolder;
    default:
        return WideString();
    }
}

void ReadDialogViewState(vViewSettings& settings, IShellBrowser* browser, const WideString& path)
{
    platform::GuardEntry("ReadDialogViewState", [&] {
        IntfGetter shell(browser, path);
        // Each value is stored only when its call succeeds, so a failure keeps the earlier
        // setting. The older shell view reports the mode but no focused item, and the index is
        // then reset to 0.
        if (shell.folderView) {
            UINT mode = 0;
            if (SUCCEEDED(shell.folderView->GetCurrentViewMode(&mode)))
                settings.listType = int32_t(mode);
            int focused = 0;
            if (SUCCEEDED(shell.folderView->GetFocusedItem(&focused)))
                settings.lastFocusIndex = focused;
        } else if (shell.shellView) {
            FOLDERSETTINGS current = {};
            if (SUCCEEDED(shell.shellView->GetCurrentInfo(&current)))
                settings.listType = int32_t(current.ViewMode);
            settings.lastFocusIndex = 0;
        }
        ULONG sort = 0;
        ULONG display = 0;
        if (shell.shellFolder2 && SUCCEEDED(shell.shellFolder2->GetDefaultColumn(0, &sort, &display)))
            settings.sortType = int32_t(sort);
    });
}

void ReadDialogViewStateIfTracked(vViewSettings& settings, IShellBrowser* browser, bool force)
{
    // These two values are instructions, not modes. Reading the view would overwrite them with the
    // mode on screen, and the settings would stop following the application or the dialog.
    if (!force && (settings.listType == ViewModeFromApp || settings.listType == ViewModeKeep))
        return;
    ReadDialogViewState(settings, browser, WideString());
}

void ApplyDialogViewState(vViewSettings& settings, IShellBrowser* browser, const WideString& path)
{
    platform::GuardEntry("ApplyDialogViewState", [&] {
        IntfGetter shell(browser, path);
        if (shell.folderView) {
            if (settings.listType != ViewModeKeep)
                shell.folderView->SetCurrentViewMode(UINT(settings.listType));
            // Runs also under ViewModeKeep, which holds back only the mode.
            shell.folderView->SelectItem(settings.lastFocusIndex, selectFocusedVisible);
        } else if (shell.shellDetails) {
            shell.shellDetails->ColumnClick(UINT(settings.sortType));
        }
    });
}

void ApplyDialogViewMode(vFoldSettings& settings, IShellBrowser* browser, vFoldSettings* parent)
{
    platform::GuardEntry("ApplyDialogViewMode", [&] {
        IntfGetter shell(browser);
        if (!shell.folderView)
            return;
        int32_t mode = settings.listType;
        // If the parent too says ViewModeFromApp, or there is none, the value stays and the test
        // below leaves the list's mode alone.
        if (mode == ViewModeFromApp && parent)
            mode = parent->listType;
        if (mode != ViewModeKeep && mode != ViewModeFromApp)
            shell.folderView->SetCurrentViewMode(UINT(mode));
        int focused = 0;
        // An item that already has the focus is not selected again, which would scroll the list to
        // it. If the focused item cannot be read, nothing is selected.
        if (settings.restoreFocus && SUCCEEDED(shell.folderView->GetFocusedItem(&focused)) &&
            focused != settings.lastFocusIndex)
            shell.folderView->SelectItem(settings.lastFocusIndex, selectFocusedVisible);
    });
}

void SetDialogViewMode(vFoldDialog& record, uintptr_t, intptr_t mode)
{
    platform::GuardEntry("SetDialogViewMode", [&] {
        // Tested before the narrowing to UINT, where a 64-bit value such as 0x100000001 would turn
        // into 1.
        if (mode < 0 || mode >= 256)
            return;
        InterfaceRef<IShellBrowser> browser = QueryShellBrowser(record.window);
        IntfGetter shell(browser.get());
        if (shell.folderView)
            shell.folderView->SetCurrentViewMode(UINT(mode));
    });
}

void StoreWindowRectInSizeSet(vFoldSzSet& sizes, uintptr_t window)
{
    RECT r = {};
    // The handle is tested before the rectangle is read, and a failed read stores nothing, so the
    // zeroed rectangle never reaches the size set.
    if (!window || !IsWindow(Handle(window)) || !GetWindowRect(Handle(window), &r))
        return;
    StoreWindowRectInSizeSet(sizes, vWindowRect{r.left, r.top, r.right, r.bottom});
}

void StorePlacementPerMille(vFoldDialog& record)
{
    RECT r = {};
    if (!record.window || !IsWindow(Handle(record.window)) || !GetWindowRect(Handle(record.window), &r))
        return;
    // The rectangle is in screen coordinates, so left or top is negative on a monitor left of or
    // above the primary one. The two metrics are the primary screen's size in pixels.
    StorePlacementPerMille(record, vWindowRect{r.left, r.top, r.right, r.bottom},
                           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}
