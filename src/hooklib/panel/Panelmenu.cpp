/*
 * Runs the panel's general menu and the small commands around it. BindPanelMenuHandlers ties the
 * controls to free functions that take the panel as their first argument; from then on control
 * arrives through those events. When the main menu opens, popmMainPopup gathers facts from the
 * dialog record, lets PlanMainMenu decide and copies the plan onto the items. The restore commands
 * and the skin command write their choice into the record or the settings, and the next opening
 * reads it back from there. Help goes through HelpSystemSeam, so the shell call can be replaced.
 */
#include "hooklib/panel/Panelmenu.h"

#include "hooklib/Dialogstate.h"
#include "hooklib/Dispatch_win.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Panelmenuplan.h"
#include "hooklib/Shareddata.h"
#include "hooklib/Windowtree.h"
#include "hooklib/panel/Dialogmove.h"
#include "hooklib/panel/Groupbar.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panellists.h"
#include "hooklib/panel/Panelsetup.h"

#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"

#include "platform/Entryguard.h"

#include "classlib/core/SysUtils.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// How long the panel waits for the launcher to take a request: a hung launcher must not hang the
// dialog with it.
constexpr UINT aboutRequestTimeout = 5000;
// The launcher's menu command that UM_SHUTDOWN carries for "About..." (wParam), and the guard word
// the launcher expects with it (lParam).
constexpr WPARAM aboutCommand = 1;
constexpr LPARAM menuCommandGuard = 32;

// The texts are looked up afresh for each opening of the menu and handed to PlanMainMenu as plain
// data, so the planning needs no shared block.
vMainMenuTexts MenuTexts(const SharedBlock* view)
{
    vMainMenuTexts texts;
    texts.addToActiveGroup = GetInterfaceText(view, addToActiveGroupText);
    texts.addToNamedGroup = GetInterfaceText(view, addToNamedGroupText);
    texts.openPanel = GetInterfaceText(view, openPanelText);
    texts.closePanel = GetInterfaceText(view, closePanelText);
    texts.userFolder = GetInterfaceText(view, userFolderText);
    texts.noUserFolder = GetInterfaceText(view, noUserFolderText);
    return texts;
}

AnsiString DialogClass(const vFoldDialog& record)
{
    return WindowTreeSeam.Current().ClassName(record.window);
}

// "Default", "Last used" and "User defined" are one radio group: one checked, the others not.
void CheckRestoreItem(TfrmA* panel, TMenuItem* chosen)
{
    for (TMenuItem* item : {panel->miDefault, panel->miLastused, panel->miCustomFold})
        item->Checked = item == chosen;
}

// Null stands for a choice that has no item here; popmMainPopup then leaves the check marks as
// they are.
TMenuItem* RestoreItemFor(TfrmA* panel, vRestoreCheck check)
{
    switch (check) {
    case vRestoreCheck::defaultFolder:
        return panel->miDefault;
    case vRestoreCheck::lastUsed:
        return panel->miLastused;
    case vRestoreCheck::userDefined:
        return panel->miCustomFold;
    default:
        return nullptr;
    }
}

// The skin submenu afresh: one item per skin file of the skin folder.
void BuildSkinItems(TfrmA* panel)
{
    // The popup handler calls this each time the menu opens, so the old items must go first or
    // every skin would be listed again.
    panel->miSkin->Clear();
    vDKCore* settings = PanelSettings(panel);
    const AnsiString skinName = settings ? settings->skinName : AnsiString();
    for (const vSkinMenuItem& skin : PlanSkinItems(ListSkinFiles(GetSkinFolder()), skinName)) {
        auto* item = new TMenuItem(panel);
        item->Caption = skin.caption;
        item->Checked = skin.checked;
        // The handler captures the panel alone. Which skin was chosen is read from the sender's
        // caption in miSkinItemClick, so the caption must be one that SkinFileForCaption can turn
        // back into a file name.
        item->OnClick = [panel](TObject* s) { miSkinItemClick(panel, s); };
        panel->miSkin->Add(item);
    }
}

// Stores the choice in the dialog's record and moves the radio mark with it. Without a record
// neither changes, so the mark cannot show a choice that was not stored. The callers pass matching
// pairs: 0 with miDefault, 2 with miLastused, 3 with miCustomFold.
void SetRestoreType(TfrmA* panel, int8_t type, TMenuItem* item)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    record->restoreLastFolderType = type;
    CheckRestoreItem(panel, item);
}

void PopupAtCursor(TPopupMenu* menu)
{
    POINT p{};
    GetCursorPos(&p);
    menu->Popup(p.x, p.y);
}

// Made on first use and kept until the process ends, so the reference handed to the seam stays
// valid.
HelpSystem& SystemHelp()
{
    static HelpSystem system;
    return system;
}

} // namespace

platform::Seam<HelpSystem> HelpSystemSeam{SystemHelp};

void HelpSystem::OpenDocument(const WideString& path)
{
    ShellExecuteW(nullptr, L"open", path.c_bstr(), nullptr, nullptr, SW_SHOWNORMAL);
}

void DoHelp()
{
    // Exported by name and called by the launcher as well: nothing may leave it.
    platform::GuardEntry("DoHelp", [] {
        // Opens the block itself instead of using GetProcessView as the menu commands do. If there
        // is no block, or it names no program folder, no document is opened.
        TMappedMemory block(TMappedMemory::mmOpen);
        if (!block.view)
            return;
        const AnsiString folder = GetBlockText(block.view->programFolder);
        if (folder.IsEmpty())
            return;
        HelpSystemSeam.Current().OpenDocument(WideString(HelpFilePath(folder)));
    });
}

// Works in three steps: collect the facts, plan, apply. Without a record the dialog facts keep
// their defaults. The "Open panel" and "Active group" captions are set in any case, while the
// dialog's items change only when the plan is for a dialog.
void popmMainPopup(TfrmA* panel, TObject*)
{
    vMainMenuFacts facts;
    facts.panelOpen = bool(panel->sbOpClose->Down);
    // The group name is the first cell of the group bar's current row; it ends up in the caption
    // of the "add to active group" item.
    facts.activeGroupName = panel->sg1->GetCell(0, panel->sg1->Row);
    vFoldDialog* record = panel->GetDialogRecord();
    if (record) {
        facts.attached = true;
        facts.dialogClass = DialogClass(*record);
        facts.dialogKind = record->dialogKind;
        facts.restoreLastFolderType = record->restoreLastFolderType;
        // A record may have no owning application; the application's restore type then keeps its
        // default.
        if (record->owner)
            facts.applicationRestoreType = record->owner->restoreLastFolderType;
        facts.userDefFolder = record->userDefFolder;
        facts.currentFolder = GetDialogCurrentFolder(*record);
    }
    const vMainMenuPlan plan = PlanMainMenu(facts, MenuTexts(GetProcessView()));

    panel->miOpenPanel->Caption = plan.openPanelCaption;
    if (plan.forDialog) {
        for (TMenuItem* item : {panel->miPathtoclipboard, panel->miDefaultfolder1, panel->miAddFolderToList})
            item->Visible = plan.fileDialogItems;
        panel->sbFastFind->Visible = plan.fastFindVisible;
        BuildSkinItems(panel);
        // A null item means that the plan checks none of the three, and the marks from before
        // stay.
        if (TMenuItem* checked = RestoreItemFor(panel, plan.restoreCheck))
            CheckRestoreItem(panel, checked);
        panel->miSetUser->Visible = plan.setUserVisible;
        panel->miCustomFold->Caption = plan.customFoldCaption;
        panel->miSetUser->Caption = plan.setUserCaption;
    }
    panel->miAddFolderToCurrentGroup->Caption = plan.addToGroupCaption;
}

void miOpenPanelClick(TfrmA* panel, TObject* Sender)
{
    panel->pnlMainDblClick(Sender);
}

// Asks the launcher by message and ignores the outcome. The wait ends after 5000 ms, or sooner if
// the system finds the launcher hung, so the dialog's thread is held up for a limited time.
void miAboutClick(TfrmA*, TObject*)
{
    SharedBlock* view = GetProcessView();
    if (!view)
        return;
    // The handle comes from the shared block: it is asked for only when it is a window.
    const HWND launcher = reinterpret_cast<HWND>(uintptr_t(view->launcherWindow));
    if (!launcher || !IsWindow(launcher))
        return;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(launcher, UM_SHUTDOWN, aboutCommand, menuCommandGuard, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                        aboutRequestTimeout, &result);
}

void miHelpClick(TfrmA*, TObject*)
{
    DoHelp();
}

void miPathtoclipboardClick(TfrmA* panel, TObject*)
{
    if (vFoldDialog* record = panel->GetDialogRecord())
        CopyWideTextToClipboard(GetDialogCurrentFolder(*record));
}

void miGotopathinclipb1Click(TfrmA* panel, TObject*)
{
    // A path to an existing file is cut to its folder: "C:\docs\a.txt" becomes "C:\docs\". Any
    // other text goes on unchanged, and OpenPathWithShell deals with it.
    WideString path = GetClipboardWideText();
    if (FileExistsW(path))
        path = ExtractFilePathW(path);
    OpenPathWithShell(panel, path, false, false);
}

void miDefaultClick(TfrmA* panel, TObject*)
{
    SetRestoreType(panel, 0, panel->miDefault);
}

void miLastusedClick(TfrmA* panel, TObject*)
{
    SetRestoreType(panel, 2, panel->miLastused);
}

// With no user folder stored yet, this hands over to miSetUserClick, which stores the current one
// first. Both ways end in restore type 3 with miCustomFold checked.
void miCustomFoldClick(TfrmA* panel, TObject* Sender)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    if (record->userDefFolder.IsEmpty())
        miSetUserClick(panel, Sender);
    else
        SetRestoreType(panel, 3, panel->miCustomFold);
}

void miSetUserClick(TfrmA* panel, TObject*)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    // "Set to current" is a command and not one of the three radio items, so CheckRestoreItem does
    // not touch it and its mark is taken off here.
    panel->miSetUser->Checked = false;
    // The folder is stored before the type is switched, so type 3 is not set while the record
    // still holds the former folder.
    record->userDefFolder = GetDialogCurrentFolder(*record);
    SetRestoreType(panel, 3, panel->miCustomFold);
}

// Needs the item, the record and the settings together: the settings keep the choice for later
// panels, the record leads to the panel that is recoloured now. The check marks are not moved
// here, because the next opening of the menu rebuilds the submenu from skinName.
void miSkinItemClick(TfrmA* panel, TObject* Sender)
{
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    vFoldDialog* record = panel->GetDialogRecord();
    vDKCore* settings = PanelSettings(panel);
    if (!item || !record || !settings)
        return;
    settings->skinName = SkinFileForCaption(item->Caption);
    LoadSkin(*record, settings->skinName);
}

// The target is the grid on which the item menu was opened, not the one with the focus. Another
// kind of component, or a panel without a record, leaves the clipboard untouched.
void miItemPathtoclipboardClick(TfrmA* panel, TObject*)
{
    auto* grid = dynamic_cast<TVStringGrid*>(panel->popmOnObjects->PopupComponent);
    if (!grid || !panel->GetDialogRecord())
        return;
    const TGridRect selection = grid->Selection;
    // The selection is cut to the rows that exist. With 5 rows and a selection from 2 to 9, rows 2
    // to 4 are read; with no rows, bottom is -1 and the loop does not run. Rows without an item
    // are skipped.
    const int32_t top = std::max<int32_t>(0, selection.Top);
    const int32_t bottom = std::min<int32_t>(grid->RowCount - 1, selection.Bottom);
    std::vector<WideString> paths;
    for (int32_t row = top; row <= bottom; ++row)
        if (vOneDir* item = RowItem(grid, row))
            paths.push_back(panel->GetItemPath(item, grid == panel->sgFound));
    CopyWideTextToClipboard(JoinItemPaths(paths));
}

void miHome1Click(TfrmA* panel, TObject*)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    const AnsiString dialogClass = DialogClass(*record);
    // Stays unset unless the dialog is an Office one and the system names a documents folder, so
    // HomeFolderFor can tell "no documents folder" from a folder. An empty answer from it means
    // that the dialog stays where it is.
    std::optional<WideString> documents;
    WideString found;
    if (IsOfficeDialogClass(dialogClass) && GetSpecialFolderLocation(CSIDL_PERSONAL, found))
        documents = found;
    const WideString home = HomeFolderFor(dialogClass, documents, record->startFolder);
    if (!home.IsEmpty())
        GoToFolder(*record, home, false, false);
}

void sbFiltExampleClick(TfrmA* panel, TObject*)
{
    PopupAtCursor(panel->popmFilterExamples);
}

// Shared by the seven example items, including miNone: the caption itself is the filter, so a new
// example needs just an item and a row in the table of BindPanelMenuHandlers.
void miF1Click(TfrmA* panel, TObject* Sender)
{
    if (auto* item = dynamic_cast<TMenuItem*>(Sender))
        panel->edPlaceFilter->Text = item->Caption;
}

void sbGetFoldSetFromCurrentClick(TfrmA* panel, TObject*)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    vViewSettings view;
    view.listType = 0x7FFFFFFF; // stays when the dialog tells no mode
    DialogStateSeam.Current().ReadViewState(record->window, record->dialogKind, view);
    // Shown, not applied: the editor's change handlers would apply it to the selected place.
    const TNotifyEvent listTypeChange = panel->cbListType->OnChange;
    const TNotifyEvent itemIndexChange = panel->edPlaceItemIndex->OnChange;
    panel->cbListType->OnChange = nullptr;
    panel->edPlaceItemIndex->OnChange = nullptr;
    panel->cbListType->ItemIndex = ListTypeItemForMode(view.listType);
    panel->edPlaceItemIndex->Text = IntToStr(view.lastFocusIndex);
    panel->cbListType->OnChange = listTypeChange;
    panel->edPlaceItemIndex->OnChange = itemIndexChange;
}

// The untyped pointer must be a FOBJLIST of WideString, since the cast is not checked. The names
// are copied out and the list is left as it was; a null list gives no paths.
void pnlMenuNotifyAcceptFiles(TfrmA* panel, TImager* Sender, POINT pt, void* fnames)
{
    std::vector<WideString> paths;
    if (auto* list = static_cast<FOBJLIST<WideString>*>(fnames))
        for (auto* n = list->Head; n; n = n->Next)
            paths.push_back(*n->Item);
    // The point as the group bar sees it.
    TPoint point{pt.x, pt.y};
    if (Sender)
        point = panel->sg1->ScreenToClient(Sender->ClientToScreen(point));
    DropFilesOnBookmarks(panel, panel->sg1, false, paths, POINT{point.x, point.y});
}

// Has two uses: without load it just notes the file name and leaves the loaded mark alone; with
// load it tries the file once and then clears the name.
void SetImageFileName(vOneImage& image, const AnsiString& fileName, bool load)
{
    image.name = fileName;
    if (!load)
        return;
    if (!fileName.IsEmpty() && FileExistsW(WideString(fileName))) {
        try {
            image.picture->LoadFromFile(fileName);
            // The picture is asked for its graphic first, so Bitmap is not touched when loading
            // left none.
            if (image.picture->Graphic)
                image.picture->Bitmap->Transparent = true;
        } catch (...) {
            image.picture = std::make_unique<TPicture>(); // a picture that cannot be read shows none
        }
    }
    image.loaded = 1;
    image.name = AnsiString();
}

// The file number is the entry's position in the library, counted from 0, so the order of the
// entries decides which file belongs to which. The walk's position is kept by the library, so the
// loop body must not start another walk over it.
void SetImageLibraryFileNames(vImageLibrary& library, const AnsiString& imagesFolder)
{
    int32_t index = 0;
    for (vOneImage* image = library.GetFirst(); image; image = library.GetNext(), ++index)
        SetImageFileName(*image, GroupImageFileName(imagesFolder, index), false);
}

// The lambdas keep the bare panel pointer, so the panel has to outlive the controls' use of them.
// All items named here must exist by now, as they are used without a check.
void BindPanelMenuHandlers(TfrmA* panel)
{
    panel->popmMain->OnPopup = [panel](TObject* s) { popmMainPopup(panel, s); };
    const struct {
        TMenuItem* item;
        void (*handler)(TfrmA*, TObject*);
    } clicks[] = {
        {panel->miOpenPanel, miOpenPanelClick},
        {panel->miAbout, miAboutClick},
        {panel->miHelp, miHelpClick},
        {panel->miPathtoclipboard, miPathtoclipboardClick},
        {panel->miGotopathinclipb1, miGotopathinclipb1Click},
        {panel->miDefault, miDefaultClick},
        {panel->miLastused, miLastusedClick},
        {panel->miCustomFold, miCustomFoldClick},
        {panel->miSetUser, miSetUserClick},
        {panel->miItemPathtoclipboard, miItemPathtoclipboardClick},
        {panel->miHome1, miHome1Click},
        {panel->miNone, miF1Click},
        {panel->miF1, miF1Click},
        {panel->miFdocxls1, miF1Click},
        {panel->miFImages, miF1Click},
        {panel->mFpgavi1, miF1Click},
        {panel->miFccpphhpp1, miF1Click},
        {panel->miFhtmhtmlshtmlasp1, miF1Click},
    };
    for (const auto& click : clicks) {
        // Copied out of the table because the table is local to this function, while the lambda is
        // called long after it has returned.
        auto handler = click.handler;
        click.item->OnClick = [panel, handler](TObject* s) { handler(panel, s); };
    }
    // The examples are filters: their captions are shown as they stand.
    panel->popmFilterExamples->AutoHotkeys = maManual;
    panel->sbFiltExample->OnClick = [panel](TObject* s) { sbFiltExampleClick(panel, s); };
    panel->sbGetFoldSetFromCurrent->OnClick = [panel](TObject* s) { sbGetFoldSetFromCurrentClick(panel, s); };
    panel->pnlMain->OnNotifyAcceptFiles = [panel](TImager* s, POINT pt, void* names) {
        pnlMenuNotifyAcceptFiles(panel, s, pt, names);
    };
}
