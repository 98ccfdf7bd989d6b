#include "hooklib/panel/Findpage.h"

#include "hooklib/Dialogstate.h"
#include "hooklib/Drivemenu.h"
#include "hooklib/Fastfind.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Dialogmove.h"
#include "hooklib/panel/Editorkeys.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panellists.h"
#include "hooklib/panel/Recentmenu.h"

#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"

#include "platform/Entryguard.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

namespace {

// Interface texts of the status label: the count's prefix, and the text when nothing was found.
constexpr int textFoundPrefix = 23;
constexpr int textNothingFound = 24;

constexpr WORD keyEnter = 13;
constexpr WORD keyDown = 40;
constexpr WORD keyEscape = 27;

// How often the information strip shows the folder the walk is in.
constexpr unsigned folderShowInterval = 250;

// Where a search goes when the dialog tells no folder (made when asked: nothing runs at load).
WideString DefaultSearchFolder()
{
    return WideString(u"c:\\");
}

uint8_t ButtonCode(TMouseButton button)
{
    return uint8_t(button);
}

void SetFlag(uint8_t& flag, uint8_t value)
{
    std::atomic_ref<uint8_t>(flag).store(value);
}

AnsiString InterfaceText(int entry)
{
    return GetInterfaceText(GetProcessView(), entry);
}

bool Searching(TfrmA* panel)
{
    return panel->sbStopFind->Visible;
}

void FocusIfShown(TWinControl* control, TfrmA* panel)
{
    if (panel->Visible)
        GiveKeyboardTo(control, panel->dialogWindow);
}

// The rows of the results that show: top row .. top row + visible rows.
bool RowShown(TVStringGrid* grid, int row)
{
    return row >= grid->TopRow && row <= grid->TopRow + grid->VisibleRowCount;
}

void ShowWalkedFolder(TfrmA* panel)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (record && record->infoPanel && panel->search)
        ShowPlainText(record->infoPanel, panel->search->CurrentFolder());
}

// The find thread: holds its search for its whole run and keeps the library loaded while it runs.
DWORD WINAPI FindThreadProc(LPVOID parameter)
{
    std::unique_ptr<std::shared_ptr<vSearchContext>> search(
        static_cast<std::shared_ptr<vSearchContext>*>(parameter));
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&FindThreadProc),
                       &module);
    platform::GuardEntry("FindThreadProc", [&] {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
        (*search)->Run();
    });
    search.reset();
    // The program's own module needs no reference: it stays while the process runs.
    if (module && module != GetModuleHandleW(nullptr))
        FreeLibraryAndExitThread(module, 0);
    return 0;
}

// The thread tells the panel window: each result with a send that waits until the panel has shown
// it, the end with a post.
void StartFindThread(TfrmA* panel, std::shared_ptr<vSearchContext> search)
{
    const HWND window = panel->Handle;
    search->notify = [window](uintptr_t command) {
        if (command == CmdSearchProgress)
            SendMessageW(window, UM_COMMAND, command, 0);
        else
            PostMessageW(window, UM_COMMAND, command, 0);
    };
    // Busy from now on: a close that comes before the thread runs still waits for it.
    search->busy.store(1);
    panel->search.Hold(search);
    auto* parameter = new std::shared_ptr<vSearchContext>(std::move(search));
    HANDLE thread = CreateThread(nullptr, 0, FindThreadProc, parameter, 0, nullptr);
    if (thread) {
        CloseHandle(thread);
        return;
    }
    (*parameter)->busy.store(0);
    delete parameter;
    PostMessageW(window, UM_COMMAND, CmdSearchFinished, 0);
}

// Start: a search of root (or, without one, of the dialog's folder; of the panel's own search root
// for a press that is no user's) for the typed mask.
void StartSearch(TfrmA* panel, TObject* Sender, const WideString* root)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    SetFlag(record->searchStopRequest, 0);
    SetFlag(panel->searchStop, 0);
    panel->lbSearTotal->Caption = AnsiString("Search in progress...");
    panel->sgFound->ScrollBars = ssNone;
    panel->sbStopFind->Visible = true;
    panel->sbStartFind->Visible = false;

    WideString folder;
    if (root)
        folder = *root;
    else if (!Sender)
        folder = panel->searchRoot;
    if (folder.IsEmpty())
        folder = GetDialogCurrentFolder(*record);
    if (folder.IsEmpty())
        folder = DefaultSearchFolder();
    const vSearchPlace place = SettleSearchPlace(panel->edFindMask->GetTextW(), folder);
    record->queriedFolder = place.folder;

    TVStringGrid* grid = panel->sgFound;
    grid->RowCount = 1;
    grid->SetCell(0, 0, AnsiString());
    grid->SetCellObject(0, 0, nullptr);
    panel->foundItems.Clear();
    panel->foundShown = 0;
    panel->searchRoot = place.folder;
    SetFlag(panel->searchBusy, 1);
    if (!panel->tmrSearch) {
        panel->tmrSearch = new TTimer(panel);
        panel->tmrSearch->Interval = folderShowInterval;
        panel->tmrSearch->OnTimer = [panel](TObject*) { ShowWalkedFolder(panel); };
    }
    panel->tmrSearch->Enabled = true;
    StartFindThread(panel, std::make_shared<vSearchContext>(place.folder, place.mask));
}

// The search for the file-name box's text; a drive chosen from the drive menu searches that drive
// when the text names no folder.
void FastFind(TfrmA* panel, TObject* Sender, const WideString* drive)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    if (!panel->sbOpClose->Down)
        SetPanelOpen(panel, true);
    const WideString text = GetFileNameBoxText(*record);
    panel->pcPages->ActivePage = panel->tsFindPage;
    panel->pcPagesChange(nullptr);
    if (text.IsEmpty()) {
        FocusIfShown(panel->edFindMask, panel);
        return;
    }
    panel->searchRoot = WideString();
    WideString mask = text;
    WideString root = drive ? *drive : WideString();
    if (text.str().find(u'\\') != std::u16string::npos) {
        if (DirExistsW(text)) {
            root = text;
            mask = WideString();
        } else {
            mask = ExtractFileNameW(text);
            root = ExtractFilePathW(text);
        }
    }
    panel->edFindMask->SetTextW(mask);
    if (Searching(panel))
        sbStartFindClick(panel, Sender);
    else
        StartSearch(panel, Sender, root.IsEmpty() ? nullptr : &root);
}

} // namespace

int32_t GetFoundCount(TfrmA* panel)
{
    return panel->foundItems.Count;
}

void ClearFound(TfrmA* panel)
{
    panel->foundItems.Clear();
    panel->foundShown = 0;
}

void SyncFoundList(TfrmA* panel)
{
    TVStringGrid* grid = panel->sgFound;
    if (panel->search) {
        if (panel->search->TakeFound(panel->foundItems))
            panel->foundShown = 0;
        panel->searchRoot = panel->search->SearchRoot();
    }
    if (grid->RowCount < maxFoundItems) {
        grid->Enabled = false;
        grid->RowCount = maxFoundItems;
        for (int row = 0; row < maxFoundItems; ++row) {
            grid->SetCell(0, row, AnsiString());
            grid->SetCellObject(0, row, nullptr);
        }
        panel->foundShown = 0;
        grid->Enabled = true;
    }
    const int32_t count = GetFoundCount(panel);
    const int32_t shown = std::min<int32_t>(grid->RowCount, count);
    if (panel->foundShown < shown) {
        grid->Enabled = false;
        bool repaint = false;
        int32_t row = panel->foundShown;
        for (vOneDir* item = panel->foundItems.GetAt(row); item && row < shown;
             item = panel->foundItems.GetNext(), ++row) {
            // The row reads the result: its text the path below the search folder, never the
            // "Searching..." that stood there while the row waited for it.
            grid->SetCell(0, row, AnsiString(item->GetDir()));
            grid->SetCellObject(0, row, reinterpret_cast<TObject*>(item));
            repaint = repaint || RowShown(grid, row);
        }
        if (shown < grid->RowCount && RowShown(grid, shown))
            grid->SetCell(0, shown, AnsiString("Searching..."));
        grid->Enabled = true;
        // Rows below the shown ones wait for their turn to be painted.
        if (repaint)
            grid->Invalidate();
    }
    panel->foundShown = count;
    if (count == 0) {
        grid->SetCellObject(0, 0, nullptr);
        grid->SetCell(0, 0, InterfaceText(textNothingFound));
    }
}

void ShowSearchProgress(TfrmA* panel)
{
    SyncFoundList(panel);
    ShowWalkedFolder(panel);
    panel->lbSearTotal->Caption =
        AnsiString("Searching...(Found " + std::to_string(GetFoundCount(panel)) + ")");
}

void OnSearchFinished(TfrmA* panel)
{
    if (panel->tmrSearch)
        panel->tmrSearch->Enabled = false;
    panel->sbStopFind->Visible = false;
    panel->sbStartFind->Visible = true;
    SetFlag(panel->searchStop, 0);
    SetFlag(panel->searchBusy, 0);
    SyncFoundList(panel);
    TVStringGrid* grid = panel->sgFound;
    const int32_t count = GetFoundCount(panel);
    grid->RowCount = std::max<int32_t>(1, std::min<int32_t>(count, maxFoundItems));
    grid->ScrollBars = ssVertical;
    RefreshSelectionInfo(panel);
    // The results take the keys from the find mask that still has them (focused, or holding them
    // while a window manager shows the focus elsewhere); a user who left it (Escape, a click
    // elsewhere) keeps them where they went.
    if (panel->edFindMask->HandleAllocated()) {
        const HWND mask = panel->edFindMask->Handle;
        if (GetFocus() == mask || KeyboardClaimedBy(uintptr_t(mask)))
            FocusIfShown(grid, panel);
    }
    panel->lbSearTotal->Caption =
        count > 0 ? InterfaceText(textFoundPrefix) + AnsiString(" " + std::to_string(count))
                  : InterfaceText(textNothingFound);
}

void sbStartFindClick(TfrmA* panel, TObject* Sender)
{
    if (!Searching(panel)) {
        StartSearch(panel, Sender, nullptr);
        return;
    }
    // Stop: both flags; the thread ends by itself and its end message puts the buttons back.
    if (vFoldDialog* record = panel->GetDialogRecord())
        SetFlag(record->searchStopRequest, 1);
    SetFlag(panel->searchStop, 1);
    if (panel->search)
        panel->search->RequestStop();
}

void sbFastFindClick(TfrmA* panel, TObject* Sender)
{
    FastFind(panel, Sender, nullptr);
}

void sbFastFindMouseDown(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState, int, int)
{
    panel->sideButtonMouseButton = ButtonCode(Button);
    panel->findAfterDrive = 0;
    if (Button == mbRight) {
        panel->findAfterDrive = 1;
        sbDiskSelectClick(panel, Sender);
    }
}

void edFindMaskKeyDown(TfrmA* panel, TObject* Sender, WORD& Key, TShiftState)
{
    if (Key == keyEnter) {
        sbStartFindClick(panel, Sender);
    } else if (Key == keyDown) {
        FocusIfShown(panel->sgFound, panel);
    } else if (Key == keyEscape) {
        // Leaves the box: a search under way stops, the keys go back to the dialog.
        if (Searching(panel))
            sbStartFindClick(panel, Sender);
        GiveKeyboardBack();
    }
}

void edFindMaskKeyPress(TfrmA*, TObject*, char& Key)
{
    if (Key == char(keyEnter) || Key == char(keyEscape))
        Key = 0;
}

void sbDiskSelectClick(TfrmA* panel, TObject*)
{
    std::string list(512, ' ');
    GetLogicalDriveStringsA(511, list.data());
    TMenuItem* items = panel->popmDisks->Items;
    items->Clear();
    for (const AnsiString& root : DriveRootsFromList(list)) {
        vDriveFacts drive;
        drive.root = root;
        drive.type = GetDriveTypeA(root.c_str());
        if (drive.type == driveFixed) {
            char name[256] = {};
            if (GetVolumeInformationA(root.c_str(), name, sizeof name, nullptr, nullptr, nullptr, nullptr, 0))
                drive.label = AnsiString(name);
            ULARGE_INTEGER available{}, total{};
            drive.freeKnown = GetDiskFreeSpaceExA(root.c_str(), &available, &total, nullptr);
            drive.freeBytes = available.QuadPart;
        }
        auto* item = new TMenuItem(panel);
        item->Caption = DriveItemCaption(drive);
        item->OnClick = [panel](TObject* s) { OnDriveItemClick(panel, s); };
        items->Add(item);
    }
    POINT p{};
    GetCursorPos(&p);
    panel->menuPoint[0] = p.x;
    panel->menuPoint[1] = p.y;
    panel->popmDisks->Popup(p.x, p.y);
}

void sbDiskSelectMouseDown(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState, int, int)
{
    panel->sideButtonMouseButton = ButtonCode(Button);
    if (Button == mbRight)
        sbDiskSelectClick(panel, Sender);
}

void OnDriveItemClick(TfrmA* panel, TObject* Sender)
{
    platform::GuardEntry("OnDriveItemClick", [&] {
        const auto* item = dynamic_cast<TMenuItem*>(Sender);
        const AnsiString root = item ? DriveRootFromCaption(item->Caption) : AnsiString();
        if (root.IsEmpty() || !panel->GetDialogRecord())
            return;
        const WideString drive(root);
        if (panel->sideButtonMouseButton == ButtonCode(mbLeft)) {
            OpenPathWithShell(panel, drive, false, false);
            FocusAfterOpen(panel);
        } else if (panel->sideButtonMouseButton == ButtonCode(mbRight) && panel->findAfterDrive) {
            OpenPathWithShell(panel, drive, false, false);
            FocusAfterOpen(panel);
            FastFind(panel, Sender, &drive);
        } else if (panel->sideButtonMouseButton == ButtonCode(mbRight)) {
            panel->recentFilesFilter = root + AnsiString("*");
            panel->sideButtonMouseButton = 0;
            panel->menuAtPoint = 1;
            sbRecFilesClick(panel, Sender);
            panel->menuAtPoint = 0;
        }
    });
    panel->findAfterDrive = 0;
    panel->sideButtonMouseButton = 0;
}

void HandleSearchMessage(TfrmA* panel, uintptr_t command)
{
    platform::GuardEntry("HandleSearchMessage", [&] {
        if (command == CmdSearchProgress)
            ShowSearchProgress(panel);
        else if (command == CmdSearchFinished)
            OnSearchFinished(panel);
    });
}

void BindFindHandlers(TfrmA* panel)
{
    panel->sbStopFind->Visible = false;
    panel->sbStartFind->OnClick = [panel](TObject* s) { sbStartFindClick(panel, s); };
    panel->sbStopFind->OnClick = panel->sbStartFind->OnClick;
    panel->sbFastFind->OnClick = [panel](TObject* s) { sbFastFindClick(panel, s); };
    panel->sbFastFind->OnMouseDown = [panel](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        sbFastFindMouseDown(panel, s, b, sh, x, y);
    };
    panel->sbDiskSelect->OnClick = [panel](TObject* s) { sbDiskSelectClick(panel, s); };
    panel->sbDiskSelect->OnMouseDown = [panel](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        sbDiskSelectMouseDown(panel, s, b, sh, x, y);
    };
    panel->edFindMask->OnKeyDown = [panel](TObject* s, WORD& k, TShiftState sh) {
        edFindMaskKeyDown(panel, s, k, sh);
    };
    panel->edFindMask->OnKeyPress = [panel](TObject* s, char& k) { edFindMaskKeyPress(panel, s, k); };
}
