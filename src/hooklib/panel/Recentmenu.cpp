#include "hooklib/panel/Recentmenu.h"

#include "hooklib/Dialogstate.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Foldsettings.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Safesave.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Dialogmove.h"
#include "hooklib/panel/Explorermirror.h"
#include "hooklib/panel/Paneldock.h"
#include "hooklib/panel/Panelform.h"

#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"

#include "platform/Codepage.h"
#include "platform/Entryguard.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

namespace {

// Items of the recents menu with this tag stay when it is built again: the separator and "Home".
constexpr intptr_t fixedItemTag = 256;

uint8_t ButtonCode(TMouseButton button)
{
    return uint8_t(button);
}

// The text lower-cased in UTF-16, then in the code page, as the 8-bit mask match takes it.
std::string LowerAnsi(const std::u16string& text)
{
    return platform::WideToAnsi(platform::WideLower(text));
}

bool PassesFilter(const WideString& path, const std::string& lowerFilter)
{
    return lowerFilter.empty() || MatchMask(lowerFilter.c_str(), LowerAnsi(path.str()).c_str(), '*', '?');
}

void PopupAt(TfrmA* panel, TPopupMenu* menu)
{
    POINT p{};
    if (panel->menuAtPoint) {
        p.x = panel->menuPoint[0];
        p.y = panel->menuPoint[1];
    } else {
        GetCursorPos(&p);
    }
    menu->Popup(p.x, p.y);
}

// The fast find's thread runs: its context's busy flag, written by the thread itself.
bool SearchBusy(TfrmA* panel)
{
    return panel->search && panel->search->busy.load() != 0;
}

// The panel's part of the close recording.
class PanelClosing : public ClosingPanel {
public:
    PanelClosing(TfrmA* panel, vFoldDialog& record) : panel_(panel), record_(record) {}

    // What the Stop button does: both stop flags up, and the search's own. Not waited for: the
    // launcher waits for this close with a time limit. The thread shares only its search context with
    // the panel; once the panel goes with the dialog, the thread tells nobody and ends by itself.
    void StopSearch() override
    {
        if (!SearchBusy(panel_))
            return;
        std::atomic_ref<uint8_t>(panel_->searchStop).store(1);
        std::atomic_ref<uint8_t>(record_.searchStopRequest).store(1);
        panel_->search->RequestStop();
    }

    // The launcher waits for this answer: the save tries once and waits for nothing. What it cannot
    // write stays kept, and the close's last save, after the answer, waits for it.
    void SaveBookmarks() override
    {
        SafeSaveWaitBound answerFirst(0);
        panel_->SaveBookmarksAfterChange(false, false);
    }

    bool LastTarget(WideString& path, WideString& folder) override
    {
        if (panel_->lastTargetPath.IsEmpty())
            return false;
        path = panel_->lastTargetPath;
        folder = panel_->lastTargetFolder;
        return true;
    }

    void StorePanelState() override
    {
        vDKCore* settings = record_.owner ? record_.owner->owner : nullptr;
        SetPanelOpenedForKind(settings, bool(panel_->sbOpClose->Down), record_);
        SetInfoOpenedForKind(settings, bool(panel_->sbOpIClose->Down), record_);
        TTabSheet* page = panel_->pcPages->ActivePage;
        if (settings && page && page != panel_->tsSettings)
            settings->aPanelPageInd = page->PageIndex;
    }

    // The refresh of both Explorer mirrors that waited for the close takes seconds with many
    // bookmarks, and the program may end the moment its dialog returns: the launcher does it. Once
    // it has its answer, the rebuild owed is recorded again (after the close's save of the bookmarks)
    // and the launcher asked; nothing is waited for.
    std::function<void()> WorkAfterAnswer() override
    {
        if (!panel_->shellLinksRefreshPending)
            return {};
        panel_->shellLinksRefreshPending = 0;
        return [] { RequestMirrorRebuild(); };
    }

private:
    TfrmA* panel_;
    vFoldDialog& record_;
};

// A path that exists, as a folder to add: the folder itself, or a file's folder; empty otherwise.
WideString DroppedFolder(const WideString& path)
{
    if (DirExistsW(path))
        return path;
    if (FileExistsW(path))
        return ExtractFilePathW(path);
    return WideString();
}

} // namespace

std::unique_ptr<ClosingPanel> ClosingPanelOf(vFoldDialog& record)
{
    if (!record.panel)
        return std::make_unique<ClosingPanel>();
    return std::make_unique<PanelClosing>(record.panel, record);
}

void BuildRecentMenu(vRecentCollection& list, TPopupMenu* menu, const TNotifyEvent& onClick, intptr_t tag,
                     const WideString& checkedPath, bool append, bool separator, const AnsiString& filter)
{
    TMenuItem* items = menu->Items;
    int at = 0;
    if (append) {
        at = items->Count > 0 ? items->Count - 1 : 0;
    } else {
        for (int i = items->Count - 1; i >= 0; --i)
            if (items->GetItem(i)->Tag != fixedItemTag)
                delete items->GetItem(i);
    }
    menu->AutoHotkeys = maManual;
    auto insert = [&](const AnsiString& caption) {
        auto* item = new TMenuItem(menu->Owner);
        item->Caption = caption;
        items->Insert(at++, item);
        return item;
    };
    if (separator && list.items.Count > 0)
        insert(AnsiString("-"));
    const std::string lowerFilter = LowerAnsi(WideString(filter).str());
    for (FOBJLIST<vOneDir>::Node* n = list.items.Head; n; n = n->Next) {
        vOneDir* entry = n->Item;
        const WideString path = entry->GetDir();
        if (entry->listedMark || !PassesFilter(path, lowerFilter))
            continue;
        TMenuItem* item = insert(AnsiString(path));
        item->OnClick = onClick;
        item->Tag = tag ? tag : intptr_t(entry);
        item->Checked = path == checkedPath;
    }
}

TNotifyEvent RecentMenuClickHandler(TfrmA* panel)
{
    // The record is looked up at the click: the dialog may have gone in between.
    return [panel](TObject* sender) {
        if (vFoldDialog* record = panel->GetDialogRecord())
            OnRecentMenuItemClick(*record, sender);
    };
}

void BuildRecentFoldersMenu(TfrmA* panel, vFoldDialog& record)
{
    record.queriedFolder = GetDialogCurrentFolder(record);
    // Folders are recorded with a trailing backslash; the dialog names its folder without one.
    WideString checked = record.queriedFolder;
    if (!checked.IsEmpty() && checked.str().back() != u'\\')
        checked += WideString(u"\\");
    if (record.owner)
        BuildRecentMenu(record.owner->recentFolders, panel->popmRecents, RecentMenuClickHandler(panel), 0,
                        checked, false, false, AnsiString());
    panel->miHome1->Visible = true;
}

void BuildRecentFilesMenu(TfrmA* panel, vFoldDialog& record)
{
    const TNotifyEvent onClick = RecentMenuClickHandler(panel);
    const AnsiString filter = panel->recentFilesFilter;
    BuildRecentMenu(record.recentFiles, panel->popmRecents, onClick, 0, WideString(), false, false, filter);
    if (record.owner && record.owner->owner) {
        vRecentCollection& all = record.owner->owner->rcf;
        vRecentCollection::MarkListedIn(all, record.recentFiles);
        BuildRecentMenu(all, panel->popmRecents, onClick, 0, WideString(), true, true, filter);
    }
    panel->miHome1->Visible = false;
}

void sbRecFilesClick(TfrmA* panel, TObject*)
{
    if (panel->sideButtonMouseButton == ButtonCode(mbRight)) {
        OpenMostRecentItem(panel, false);
    } else if (vFoldDialog* record = panel->GetDialogRecord()) {
        BuildRecentFilesMenu(panel, *record);
        PopupAt(panel, panel->popmRecents);
    }
    panel->recentFilesFilter = AnsiString();
    panel->sideButtonMouseButton = 0;
}

void sbRecFilesMouseUp(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState, int, int)
{
    panel->sideButtonMouseButton = ButtonCode(Button);
    if (Button == mbRight)
        sbRecFilesClick(panel, Sender);
}

void sbRecDirsMouseDown(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState, int, int)
{
    panel->sideButtonMouseButton = ButtonCode(Button);
    if (Button == mbRight)
        panel->sbRecDirsClick(Sender);
}

void sgRecDirsNotifyAcceptFile(TfrmA* panel, TVStringGrid*, WideString& fname)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    AddRecentFolder(*record, DroppedFolder(fname), true);
    RefreshPanelLists(*record);
}

void sgRecFilesNotifyAcceptFile(TfrmA* panel, TVStringGrid*, WideString& fname)
{
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record)
        return;
    if (FileExistsW(fname))
        AddRecentFile(*record, fname);
    RefreshPanelLists(*record);
}

void BindRecentHandlers(TfrmA* panel)
{
    panel->sbRecFiles->OnClick = [panel](TObject* s) { sbRecFilesClick(panel, s); };
    panel->sbRecFiles->OnMouseUp = [panel](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        sbRecFilesMouseUp(panel, s, b, sh, x, y);
    };
    panel->sbRecDirs->OnMouseDown = [panel](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        sbRecDirsMouseDown(panel, s, b, sh, x, y);
    };
    const TNotifyAcceptFileEvent folders = [panel](TVStringGrid* s, WideString& f) {
        sgRecDirsNotifyAcceptFile(panel, s, f);
    };
    panel->sgRecDirs->OnNotifyAcceptFile = folders;
    panel->sgFound->OnNotifyAcceptFile = folders;
    panel->sgRecFiles->OnNotifyAcceptFile = [panel](TVStringGrid* s, WideString& f) {
        sgRecFilesNotifyAcceptFile(panel, s, f);
    };
}
