#include "hooklib/panel/Categories.h"

#include "hooklib/Attach.h"
#include "hooklib/Bookmarks.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Langtexts.h"
#include "hooklib/Safesave.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Editorkeys.h"
#include "hooklib/panel/Groupbar.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"
#include "hooklib/panel/Panelsetup.h"

#include "classlib/core/WideString.h"

#include <windows.h>

#include <string>

namespace {

// Items of the category menu that stay from one showing to the next.
constexpr int fixedItemTag = 256;

vDKCore* Settings(TfrmA* panel, vFoldDialog*& record)
{
    record = panel->GetDialogRecord();
    return record ? PanelSettings(panel) : nullptr;
}

// Shows the category now in force in the strip.
void ShowCategoryName(TfrmA* panel, const AnsiString& name)
{
    SetCategoryCaption(panel, name);
}

void RefreshAfterCategoryChange(vFoldDialog& record)
{
    RefreshPanelLists(record);
    LayoutSideBar(record.panel);
}

// Names compared as the user's locale compares them without regard to case.
bool SameCategoryName(const AnsiString& a, const AnsiString& b)
{
    const std::u16string x = WideString(a).str(), y = WideString(b).str();
    return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, reinterpret_cast<const wchar_t*>(x.c_str()),
                          int(x.size()), reinterpret_cast<const wchar_t*>(y.c_str()),
                          int(y.size())) == CSTR_EQUAL;
}

// Whether the rename of the strip's edit is being ended: a message shown while it ends takes the
// focus from the edit, which must not end it a second time.
thread_local bool endingRename = false;

} // namespace

void sbDropCatClick(TfrmA* panel)
{
    const TPoint corner = panel->pnlCAT->ClientToScreen(TPoint(0, 0));
    panel->popmOnCAT->Popup(corner.x, corner.y + panel->pnlCAT->Height);
}

void popmOnCATPopup(TfrmA* panel)
{
    TMenuItem* items = panel->popmOnCAT->Items;
    for (int i = items->Count - 1; i >= 0; --i)
        if (TMenuItem* item = items->Items[i]; item->Tag != fixedItemTag)
            delete item;
    panel->popmOnCAT->AutoHotkeys = maManual;
    vFoldDialog* record = panel->GetDialogRecord();
    const AnsiString current = record && record->owner ? record->owner->catName : AnsiString();
    for (const AnsiString& name : ListCategories(GetBookmarksFolder())) {
        auto* item = new TMenuItem(panel);
        item->Caption = name;
        item->Checked = SameCategoryName(name, current);
        item->OnClick = [panel](TObject* sender) { ChooseCategory(panel, dynamic_cast<TMenuItem*>(sender)); };
        items->Insert(0, item);
    }
}

namespace {

// The dialog's thread is the host program's: the saves of one user action, and those of the close,
// wait at most this long in all for another program's save lock or its hold on the file. A window
// opens with the first save that may wait and every save until it ends shares what is left of it.
constexpr uint64_t actionWaitMs = 1000;
thread_local uint64_t actionWaitEnd = 0;

uint32_t ActionWaitLeft()
{
    const uint64_t now = GetTickCount64();
    if (now >= actionWaitEnd)
        actionWaitEnd = now + actionWaitMs;
    return uint32_t(actionWaitEnd - now);
}

// How often the panel tries again to write changes that were kept because the file was held.
constexpr unsigned keptSaveRetryMs = 2000;

// A retry of this thread under way: a box it shows runs a message loop, whose ticks must not start
// another.
thread_local bool retrying = false;

bool KeptSaveScheduled(TfrmA* panel)
{
    return panel->tmrKeptSave && panel->tmrKeptSave->Enabled;
}

void RetryKeptChanges(TfrmA* panel);

// The retry runs while changes wait unwritten, and stops once none do.
void ScheduleKeptSave(TfrmA* panel, const vDKCore& settings)
{
    const bool waiting = !settings.bookmarkChanges.empty();
    if (!waiting && !panel->tmrKeptSave)
        return;
    if (!panel->tmrKeptSave) {
        panel->tmrKeptSave = new TTimer(panel);
        panel->tmrKeptSave->Enabled = false;
        panel->tmrKeptSave->Interval = keptSaveRetryMs;
        panel->tmrKeptSave->OnTimer = [panel](TObject*) { RetryKeptChanges(panel); };
    }
    panel->tmrKeptSave->Enabled = waiting;
}

// The save after a change, or the retry: while earlier changes wait for the file, the save tries once
// and waits for nothing (the change is kept at once, written by the retry, the next change or the
// close); otherwise it waits what is left of the action's bound.
AnsiString SaveInForce(TfrmA* panel, vDKCore& settings, const vFoldApplication& owner, bool retry)
{
    const bool tryOnce = retry || KeptSaveScheduled(panel);
    AnsiString message;
    {
        SafeSaveWaitBound bound(tryOnce ? 0 : ActionWaitLeft());
        message = SaveCategoryChanges(settings, GetBookmarksFolder(), owner.catName);
    }
    ScheduleKeptSave(panel, settings);
    return message;
}

void RetryKeptChanges(TfrmA* panel)
{
    vFoldDialog* record = nullptr;
    vDKCore* settings = Settings(panel, record);
    if (!settings || !record->owner) {
        panel->tmrKeptSave->Enabled = false;
        return;
    }
    if (retrying)
        return;
    struct Retrying {
        Retrying() { retrying = true; }
        ~Retrying() { retrying = false; }
    } underWay;
    // A save that finds the file changed by another panel takes that panel's tree: the lists show it.
    const AnsiString before = GetCategoryText(*settings);
    const AnsiString failed = SaveInForce(panel, *settings, *record->owner, true);
    if (GetCategoryText(*settings) != before)
        RefreshPanelLists(*record);
    if (!failed.IsEmpty())
        WarnMessageQL(failed, AnsiString());
}

} // namespace

void SaveCategoryInForce(TfrmA* panel)
{
    vFoldDialog* record = nullptr;
    vDKCore* settings = Settings(panel, record);
    if (!settings || !record->owner)
        return;
    const AnsiString failed = SaveInForce(panel, *settings, *record->owner, false);
    if (failed.IsEmpty())
        return;
    record->owner->activeGroup = settings->groupBarRow;
    WarnMessageQL(failed, AnsiString());
}

void SaveKeptChangesAtClose(vFoldDialog& record, vDKCore& settings)
{
    if (record.panel && record.panel->tmrKeptSave)
        record.panel->tmrKeptSave->Enabled = false;
    if (!record.owner || settings.bookmarkChanges.empty())
        return;
    // The last chance, with the close's one bounded wait: what this save does not write goes with the
    // panel, and the user is told so, with the file and the cause.
    SafeSaveResult result;
    bool saved = false;
    {
        SafeSaveWaitBound bound(ActionWaitLeft());
        saved = SaveCategory(settings, GetBookmarksFolder(), record.owner->catName, result);
    }
    if (saved)
        return;
    settings.bookmarkChanges.clear();
    WarnMessageQL(CategoryChangesLostMessage(record.owner->catName,
                                             CategoryFilePath(GetBookmarksFolder(), record.owner->catName),
                                             result.cause),
                  AnsiString());
}

namespace {
// Changes not written yet stay with their category: loading another would drop them. Tries them once
// more; while they stay unwritten the category in force stays, and the user is told why.
bool KeepsItsCategory(TfrmA* panel, vDKCore& settings, const vFoldApplication& owner)
{
    if (!settings.bookmarkChanges.empty())
        panel->SaveBookmarksAfterChange(false, false);
    if (settings.bookmarkChanges.empty())
        return false;
    WarnMessageQL(AnsiString("The category stays \"") + owner.catName +
                      "\": its changes are not saved yet. Choose the other category again once they are.",
                  AnsiString());
    return true;
}
} // namespace

void ChooseCategory(TfrmA* panel, TMenuItem* item)
{
    vFoldDialog* record = nullptr;
    vDKCore* settings = Settings(panel, record);
    if (!settings || !item || !record->owner)
        return;
    panel->SaveBookmarksAfterChange(false, false);
    if (KeepsItsCategory(panel, *settings, *record->owner))
        return;
    record->owner->catName = item->Caption;
    LoadCategory(*settings, GetBookmarksFolder(), record->owner->catName);
    record->owner->activeGroup = settings->groupBarRow;
    RefreshAfterCategoryChange(*record);
}

void miNewCategoryClick(TfrmA* panel)
{
    vFoldDialog* record = nullptr;
    vDKCore* settings = Settings(panel, record);
    if (!settings || !record->owner || KeepsItsCategory(panel, *settings, *record->owner))
        return;
    const AnsiString folder = GetBookmarksFolder();
    record->owner->catName = NewCategoryName(folder);
    // The new category has no file yet: loading it gives the empty tree, and nothing of the category
    // left behind is carried into it.
    LoadCategory(*settings, folder, record->owner->catName);
    panel->SaveBookmarksAfterChange(true, true);
    RefreshAfterCategoryChange(*record);
}

void StartCategoryRename(TfrmA* panel)
{
    // The editor starts from the name in force, whatever a cancelled rename left in it.
    panel->edCName->Text = panel->categoryCaption;
    panel->edCName->Visible = true;
    GiveKeyboardTo(panel->edCName, panel->dialogWindow);
}

namespace {

// Why the name typed cannot be the category's, told with the panel's warning. The box takes the keys
// while it shows: an editor holding the keyboard lets go of it first (it would take the keys the user
// gives the box).
void TellWhyNotRenamed(TfrmA* panel, const AnsiString& why)
{
    if (panel->edCName->HandleAllocated() && KeyboardClaimedBy(uintptr_t(HWND(panel->edCName->Handle))))
        GiveKeyboardBack();
    WarnMessageQL(why, AnsiString());
}

} // namespace

bool RenameCategory(TfrmA* panel, bool* taken)
{
    if (taken)
        *taken = false;
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record || !record->owner)
        return true;
    const AnsiString name = panel->edCName->Text;
    switch (RenameCategoryFile(GetBookmarksFolder(), record->owner->catName, name)) {
    case CategoryRename::renamed:
    case CategoryRename::nameOnly:
        record->owner->catName = name;
        ShowCategoryName(panel, name);
        return true;
    case CategoryRename::invalidName: {
        AnsiString why;
        IsValidCategoryName(name, why);
        TellWhyNotRenamed(panel, why);
        return false;
    }
    case CategoryRename::exists:
        if (taken)
            *taken = true;
        TellWhyNotRenamed(panel, AnsiString("A category named \"") + name +
                                     "\" exists already: the category keeps its name \"" +
                                     record->owner->catName + "\". Type another name, or press Escape.");
        return false;
    case CategoryRename::failed:
        break;
    }
    return false;
}

namespace {

// Renames the category to the editor's text; the editor closes when that was done, or (Enter) unless
// another category has the name: then it stays with the name selected, for the user to type another,
// and Enter gives it the keys again. Hiding the editor takes its focus, which must not end the rename
// a second time.
void EndCategoryRename(TfrmA* panel, bool close)
{
    endingRename = true;
    bool taken = false;
    const bool renamed = RenameCategory(panel, &taken);
    if (renamed || (close && !taken))
        panel->edCName->Visible = false;
    else if (taken && close)
        GiveKeyboardTo(panel->edCName, panel->dialogWindow);
    else if (taken && panel->edCName->HandleAllocated())
        SendMessageW(HWND(panel->edCName->Handle), EM_SETSEL, 0, -1);
    endingRename = false;
}

} // namespace

void edCNameExit(TfrmA* panel)
{
    if (endingRename)
        return;
    // The focus taken by the system, not by a click or Tab of the user's: the editor stays.
    if (panel->edCName->Visible && panel->edCName->HandleAllocated() &&
        !EditorLeftByUser(uintptr_t(HWND(panel->edCName->Handle))))
        return;
    EndCategoryRename(panel, false);
}

void edCNameKeyDown(TfrmA* panel, WORD key)
{
    if (key == VK_RETURN) {
        // Enter commits whoever has the keys, and the dialog gets them back; a name another category
        // has keeps the editor, and its keys, for another name.
        if (endingRename)
            return;
        EndCategoryRename(panel, true);
        if (!panel->edCName->Visible)
            GiveKeyboardBack();
        return;
    }
    if (key != VK_ESCAPE || endingRename)
        return;
    // Cancelled: the category keeps its name and file; hiding the editor takes its focus, which
    // must not commit what it held.
    endingRename = true;
    panel->edCName->Text = panel->categoryCaption;
    panel->edCName->Visible = false;
    endingRename = false;
    GiveKeyboardBack();
}

void miDeleteCategoryClick(TfrmA* panel)
{
    vFoldDialog* record = nullptr;
    vDKCore* settings = Settings(panel, record);
    if (!settings || !record->owner)
        return;
    SharedBlock* view = GetProcessView();
    const AnsiString question =
        GetInterfaceText(view, 75) + " '" + record->owner->catName + "' " + GetInterfaceText(view, 76);
    if (!AskYesNoQL(question, AnsiString()))
        return;
    const AnsiString folder = GetBookmarksFolder();
    DeleteCategoryFile(folder, record->owner->catName);
    popmOnCATPopup(panel);
    TMenuItem* first = panel->popmOnCAT->Items->Items[0];
    if (!first || first->Tag == fixedItemTag) {
        // No category is left: this one goes on, empty, under its name.
        LoadCategory(*settings, folder, record->owner->catName);
        panel->SaveBookmarksAfterChange(true, true);
    } else {
        record->owner->catName = first->Caption;
        LoadCategory(*settings, folder, record->owner->catName);
    }
    RefreshAfterCategoryChange(*record);
}

bool ExportBookmarks(TfrmA* panel, const AnsiString& fileName, int32_t groupRow)
{
    vFoldDialog* record = nullptr;
    vDKCore* settings = Settings(panel, record);
    if (!settings)
        return false;
    // The user's own file, which another program may hold: no longer than any action waits.
    SafeSaveWaitBound bound(ActionWaitLeft());
    if (groupRow < 0)
        return ::ExportBookmarks(fileName, settings->rootPlace, false);
    vFoldPlace* group = GetGroupAt(panel, false);
    return group && ::ExportBookmarks(fileName, *group, true);
}

void ImportBookmarks(TfrmA* panel, const AnsiString& fileName, int32_t position)
{
    vFoldDialog* record = nullptr;
    vDKCore* settings = Settings(panel, record);
    if (!settings)
        return;
    // Read once, here: what is kept for a later save of another panel's file is the text, not the
    // name of a file that may have changed by then.
    std::string bytes;
    AnsiString text;
    const FileRead read = ReadFileWithinLimit(fileName, bytes);
    ImportResult result = ImportResult::nothing;
    if (read == FileRead::refused) {
        // Too large, or not readable to its end: the reader tells which.
        vFoldPlace trial;
        result = ImportBookmarksFile(trial, fileName, -1);
        if (result == ImportResult::imported)
            result = ImportResult::nothing; // it changed meanwhile: nothing is taken from it now
    } else if (read == FileRead::read) {
        text = AnsiString(bytes.data(), int(bytes.size()));
        vFoldPlace trial;
        result = ImportBookmarksText(trial, text, -1);
    }
    if (result == ImportResult::imported) {
        // Saved, and the Explorer mirrors rebuilt, as after any other change of the bookmarks.
        if (ChangePanelBookmarks(panel, *settings, [text, position](vFoldPlace& root) {
                ImportBookmarksText(root, text, position);
            })) {
            panel->SaveBookmarksAfterChange(true, true);
            return;
        }
    } else if (const AnsiString message = ImportResultMessage(result, fileName); !message.IsEmpty()) {
        WarnMessageQL(message, AnsiString());
    }
    RefreshPanelLists(*record);
}

void BindCategoryHandlers(TfrmA* panel)
{
    panel->lbCAT->OnClick = [panel](TObject*) { sbDropCatClick(panel); };
    panel->lbCAT->OnMouseUp = [panel](TObject*, TMouseButton button, TShiftState, int, int) {
        if (button == mbRight)
            sbDropCatClick(panel);
    };
    panel->lbCAT->OnDblClick = [panel](TObject*) { StartCategoryRename(panel); };
    panel->miEditcategoryname->OnClick = [panel](TObject*) { StartCategoryRename(panel); };
    panel->edCName->OnKeyPress = [](TObject*, char& key) {
        if (key == '\r' || key == char(VK_ESCAPE))
            key = 0;
    };
    panel->edCName->OnKeyDown = [panel](TObject*, WORD& key, TShiftState) { edCNameKeyDown(panel, key); };
    panel->edCName->OnExit = [panel](TObject*) { edCNameExit(panel); };
    panel->popmOnCAT->OnPopup = [panel](TObject*) { popmOnCATPopup(panel); };
    panel->miNewCategory->OnClick = [panel](TObject*) { miNewCategoryClick(panel); };
    panel->miDeleteCategory->OnClick = [panel](TObject*) { miDeleteCategoryClick(panel); };
    auto exportTo = [panel](bool group) {
        if (panel->miExport->Execute())
            ExportBookmarks(panel, panel->miExport->FileName, group ? panel->sg1->Row : -1);
    };
    panel->miExportbookmarkstofile->OnClick = [exportTo](TObject*) { exportTo(false); };
    panel->miExportcurrentgrouptofile1->OnClick = [exportTo](TObject*) { exportTo(true); };
    auto importFrom = [panel](bool replace) {
        if (panel->miImport->Execute())
            ImportBookmarks(panel, panel->miImport->FileName, replace ? -1 : panel->sg1->RowCount);
    };
    panel->miMergebookmarksfromfile1->OnClick = [importFrom](TObject*) { importFrom(false); };
    panel->Replaceallcurrentbookmarks1->OnClick = [importFrom](TObject*) { importFrom(true); };
}
