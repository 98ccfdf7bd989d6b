#include "hooklib/panel/Paneldock.h"

#include "hooklib/Attach.h"
#include "hooklib/Dkcore.h"
#include "hooklib/Folddialog.h"
#include "hooklib/Panelgeometry.h"
#include "hooklib/Panelzorder.h"
#include "hooklib/Shareddata.h"
#include "hooklib/panel/Companions.h"
#include "hooklib/panel/Editorkeys.h"
#include "hooklib/panel/Infostrip.h"
#include "hooklib/panel/Panelform.h"

#include "kelmlib/components/Winregion_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace {

HWND Wnd(uintptr_t window)
{
    return reinterpret_cast<HWND>(window);
}

vWindowRect WindowRectOf(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return {r.left, r.top, r.right, r.bottom};
}

uint32_t ExStyleOf(uintptr_t window)
{
    return uint32_t(GetWindowLongPtrW(Wnd(window), GWL_EXSTYLE));
}

// Flags of the z-order moves: no size, no move, no activation, deferred erase.
constexpr UINT zOrderOnly = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_DEFERERASE;

// The panel directly behind the dialog, the strip directly behind the panel.
void PlaceBehind(vFoldDialog& record)
{
    if (!record.panel->HandleAllocated())
        return;
    HWND panel = record.panel->Handle;
    SetWindowPos(panel, Wnd(record.window), 0, 0, 0, 0, zOrderOnly);
    if (record.infoPanel && record.infoPanel->HandleAllocated())
        SetWindowPos(record.infoPanel->Handle, panel, 0, 0, 0, 0, zOrderOnly);
}

ActivationPeer PeerOf(vFoldDialog& record, uintptr_t other)
{
    if (!other)
        return ActivationPeer::elsewhere;
    if (other == record.window)
        return ActivationPeer::dialog;
    if (record.panel && record.panel->HandleAllocated() && Wnd(other) == record.panel->Handle)
        return ActivationPeer::panel;
    if (record.infoPanel && record.infoPanel->HandleAllocated() && Wnd(other) == record.infoPanel->Handle)
        return ActivationPeer::infoStrip;
    return ActivationPeer::elsewhere;
}

void Arrange(vFoldDialog& record, ZOrderAction action)
{
    switch (action) {
    case ZOrderAction::placeBehind:
        PlaceBehind(record);
        break;
    case ZOrderAction::raiseTopmost:
        PostMessageW(record.panel->Handle, UM_RAISEPANELS, 0, 0);
        break;
    case ZOrderAction::nothing:
        break;
    }
}

ZOrderFacts FactsOf(vFoldDialog& record, bool activated, uintptr_t other)
{
    ZOrderFacts facts;
    facts.activated = activated;
    facts.dialogExStyle = ExStyleOf(record.window);
    facts.other = PeerOf(record, other);
    facts.hasPanelAndStrip = record.panel && record.infoPanel;
    facts.explorerWindow = record.dialogKind == dkExplorer;
    return facts;
}

bool* OpenedFlag(vDKCore* settings, vFoldDialog& record, bool panel)
{
    if (!settings)
        return nullptr;
    switch (record.dialogKind) {
    case dkFileDialog:
        return panel ? &settings->aPanelOpenedOS : &settings->aInfoOpenedOS;
    case dkBrowseFolder:
        return panel ? &settings->aPanelOpenedBFF : &settings->aInfoOpenedBFF;
    case dkExplorer:
        return panel ? &settings->aPanelOpenedWE : &settings->aInfoOpenedWE;
    default:
        return nullptr;
    }
}

// The work area of the monitor that shows most of the window (the nearest one when none does).
vWindowRect WorkAreaOf(HWND window)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) {
        RECT screen{};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
        return {screen.left, screen.top, screen.right, screen.bottom};
    }
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

// The panel's window: as wide as the group bar and the category strip stick out beside a closed
// panel (not at all at the dialog's left), at least the panel's own width.
int32_t PanelWindowWidth(TfrmA* panel, bool onLeft)
{
    const GroupBarWidths shown =
        ShownGroupBarWidths(panel->sbOpClose->Down, panel->pcPages->ActivePage == panel->tsSettings,
                            panel->groupBarWidth, panel->categoryStripWidth, onLeft);
    int32_t windowWidth = GetPanelWidth(panel);
    if (panel->pnlCHold->Visible)
        windowWidth = std::max<int32_t>(windowWidth, panel->pnlCHold->Left + shown.groupBar);
    if (panel->pnlCAT->Visible)
        windowWidth = std::max<int32_t>(windowWidth, panel->pnlCAT->Left + shown.categoryStrip);
    return windowWidth;
}

// The height of the strip under the dialog while it shows; 0 while it does not.
int32_t ShownStripHeight(vFoldDialog& record)
{
    return record.infoPanel && record.infoPanel->Visible ? int32_t(record.infoPanel->Height) : 0;
}

bool DialogSizable(HWND dialog)
{
    return (GetWindowLongPtrW(dialog, GWL_STYLE) & WS_THICKFRAME) && !IsZoomed(dialog);
}

// The smallest size the dialog lets itself be given: its answer to WM_GETMINMAXINFO, which the
// system's own sizing of the window keeps to (it starts from the system's smallest tracking size,
// as the system asks it), never more than it is now.
POINT SmallestSizeOf(HWND dialog)
{
    MINMAXINFO limits{};
    limits.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    limits.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    limits.ptMaxSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    DWORD_PTR answer = 0;
    // The dialog's own thread (the panel's): a direct call; bounded all the same.
    SendMessageTimeoutW(dialog, WM_GETMINMAXINFO, 0, LPARAM(&limits), SMTO_ABORTIFHUNG, 200, &answer);
    const vWindowRect now = WindowRectOf(dialog);
    return {std::clamp<LONG>(limits.ptMinTrackSize.x, 0, now.Width()),
            std::clamp<LONG>(limits.ptMinTrackSize.y, 0, now.Height())};
}

// Where the panel's window stands beside the dialog, on the dialog's monitor, and where the dialog
// has to be to leave room for it and for the strip under it (PlacePanelBesideDialog says which side
// and when the dialog moves; DialogAboveInfoStrip keeps the strip on the monitor). The dialog is
// never asked for a size smaller than it lets itself be made.
PanelPlacement DockedPlacement(vFoldDialog& record)
{
    const HWND dialogWindow = Wnd(record.window);
    const vWindowRect work = WorkAreaOf(dialogWindow);
    const bool sizable = DialogSizable(dialogWindow);
    const POINT smallest = sizable ? SmallestSizeOf(dialogWindow) : POINT{0, 0};
    // A dialog its window manager kept in place is not asked to move again.
    const bool movable = !record.panel->roomRefused;
    const vWindowRect dialog = movable
                                   ? DialogAboveInfoStrip(WindowRectOf(dialogWindow),
                                                          ShownStripHeight(record), work, sizable, smallest.y)
                                   : WindowRectOf(dialogWindow);
    PanelPlacement placement = PlacePanelBesideDialog(dialog, PanelWindowWidth(record.panel, false), work,
                                                      sizable, movable, smallest.x);
    // At the dialog's left the window is only as wide as the panel seen there, its right edge on
    // the dialog's left edge.
    if (placement.panelOnLeft)
        placement.panel.left = placement.panel.right - PanelWindowWidth(record.panel, true);
    return placement;
}

// The group bar beside a closed panel laid out for the side it stands on.
void ShowSide(TfrmA* panel, bool onLeft)
{
    if (panel->dockedLeft == onLeft)
        return;
    panel->dockedLeft = onLeft;
    SetGroupBarWidth(panel);
}

// The dialog moved or narrowed to leave the panel room. Its move comes back here through the hooks
// that dock the panel to a moved dialog: that docking waits for this one, which places the panel
// once the dialog stands.
thread_local bool makingRoom = false;

// How long after the dialog was asked to make room a place other than the one asked is taken for
// its window manager's answer.
constexpr uint64_t roomAnswerMs = 1000;

void MakeRoomForPanel(vFoldDialog& record, const vWindowRect& dialog)
{
    if (dialog == WindowRectOf(Wnd(record.window)))
        return;
    makingRoom = true;
    SetWindowPos(Wnd(record.window), nullptr, dialog.left, dialog.top, dialog.Width(), dialog.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    makingRoom = false;
}

// The panel (and the strip) where the placement puts them.
void PlaceCompanions(vFoldDialog& record, const PanelPlacement& placement, bool withInfoStrip)
{
    ShowSide(record.panel, placement.panelOnLeft);
    const vWindowRect& place = placement.panel;
    PlacePanel(record.panel, record.window, place.left, place.top, place.Height());
    UpdatePanelRegion(record.panel);
    if (withInfoStrip)
        DockInfoStrip(record);
}

} // namespace

uint32_t ZOrderKeptWhileMenuShows()
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const bool menu = GetGUIThreadInfo(GetCurrentThreadId(), &info) &&
                      (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE)) != 0;
    return menu ? SWP_NOZORDER : 0;
}

namespace {

BOOL CALLBACK RaiseShownMenu(HWND window, LPARAM)
{
    wchar_t name[16] = {};
    if (IsWindowVisible(window) && GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32768") == 0)
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    return TRUE;
}

void RaiseShown(TForm* form)
{
    if (form && form->HandleAllocated() && IsWindowVisible(form->Handle))
        SetWindowPos(form->Handle, HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

} // namespace

void KeepPopupsOverPanelForms(vFoldDialog* record, uint32_t windowPosFlags)
{
    if ((windowPosFlags & SWP_NOZORDER) || !record)
        return;
    if (record->places) {
        RaiseShown(record->places);
        RaiseShown(record->places->itemMenu);
    }
    if (record->panel)
        RaiseShown(record->panel->itemMenu);
    if (ZOrderKeptWhileMenuShows())
        EnumThreadWindows(GetCurrentThreadId(), RaiseShownMenu, 0);
}

int32_t GetPanelWidth(TfrmA* panel)
{
    PanelMeasures measures;
    measures.open = panel->sbOpClose->Down;
    measures.openWidth = panel->openWidth;
    measures.sideBarWidth = panel->pnlMain->Width;
    measures.leftEdgeWidth = panel->imgL->Width;
    measures.rightEdgeWidth = panel->imgR->Width;
    return GetPanelWidth(measures);
}

void PlacePanel(TfrmA* panel, uintptr_t, int32_t left, int32_t top, int32_t height)
{
    const int32_t width = GetPanelWidth(panel);
    panel->pnlBk->SetBounds(0, 0, width, height);
    // The window reaches as far as the group bar and the category strip stick out beside a closed
    // panel; its region shows only them and the side strip.
    const int32_t windowWidth = PanelWindowWidth(panel, panel->dockedLeft);
    // A panel not shown yet has no window: it gets one at this place when it shows.
    if (!panel->HandleAllocated()) {
        panel->SetBounds(left, top, windowWidth, height);
        return;
    }
    SetWindowPos(panel->Handle, HWND_TOPMOST, left, top, windowWidth, height,
                 SWP_NOACTIVATE | ZOrderKeptWhileMenuShows());
}

void DockPanelToDialog(vFoldDialog& record, bool withInfoStrip)
{
    if (!record.panel || !record.window)
        return;
    if (makingRoom)
        return;
    TfrmA* panel = record.panel;
    const vWindowRect standing = WindowRectOf(Wnd(record.window));
    // The answer to the room asked: a dialog found back where it stood before, soon after, was kept
    // there by its window manager (Wine reports the manager's answer as a move of the dialog). Once
    // may be the manager's late answer to an earlier move: it is asked again, and the second time
    // it is taken as the answer.
    if (panel->roomAskedAt) {
        if (GetTickCount64() - panel->roomAskedAt > roomAnswerMs || !(standing == panel->roomAsked)) {
            const bool keptBack = standing == panel->roomFrom;
            panel->roomBounces = keptBack ? panel->roomBounces + 1 : 0;
            panel->roomRefused = panel->roomBounces >= 2;
            panel->roomAskedAt = 0;
        }
    }
    PanelPlacement placement = DockedPlacement(record);
    if (!(placement.dialog == standing)) {
        panel->roomFrom = standing;
        panel->roomAsked = placement.dialog;
        panel->roomAskedAt = GetTickCount64();
    }
    MakeRoomForPanel(record, placement.dialog);
    // A dialog may keep less of the room it was asked for (a size it refuses in its own way): the
    // panel stands beside the dialog where it is, never beside the size it was asked for.
    placement = DockedPlacement(record);
    const vWindowRect kept = WindowRectOf(Wnd(record.window));
    if (!(placement.dialog == kept)) {
        const int32_t width = PanelWindowWidth(panel, false);
        placement = PlacePanelBesideDialog(kept, width, WorkAreaOf(Wnd(record.window)), false, false);
        if (placement.panelOnLeft)
            placement.panel.left = placement.panel.right - PanelWindowWidth(panel, true);
    }
    // A dialog kept in place with no room beside it for the open panel: the panel closes to its side
    // bar (which docks it again).
    const vWindowRect work = WorkAreaOf(Wnd(record.window));
    const vWindowRect& at = placement.panel;
    if (panel->roomRefused && panel->sbOpClose->Down && (at.left < work.left || at.right > work.right)) {
        SetPanelOpen(panel, false);
        return;
    }
    PlaceCompanions(record, placement, withInfoStrip);
}

void DockInfoStrip(vFoldDialog& record)
{
    if (!record.panel || !record.infoPanel || !record.window)
        return;
    // Under the dialog and the panel, on the side where the panel stands (to the panel's side strip
    // when it is closed at the dialog's right).
    const vWindowRect place =
        InfoStripRectBeside(DockedPlacement(record), GetPanelWidth(record.panel), record.infoPanel->Height);
    PlaceInfoStrip(record.infoPanel, record.window, place.left, place.top, place.Width());
}

void PlaceInfoStrip(TfrmInfoPanel* strip, uintptr_t dialog, int32_t left, int32_t top, int32_t width)
{
    // A strip never shown has no window yet.
    if (!strip->HandleAllocated()) {
        strip->SetBounds(left, top, width, strip->Height);
        return;
    }
    const HWND after = DialogStaysOnTop(ExStyleOf(dialog)) ? HWND_TOPMOST : Wnd(dialog);
    SetWindowPos(strip->Handle, after, left, top, width, strip->Height,
                 SWP_NOACTIVATE | ZOrderKeptWhileMenuShows());
    MakeTransparentFormExcludeControls(strip, true);
}

void ArrangeZOrderOnPanelActivate(vFoldDialog& record, bool activated, uintptr_t other)
{
    if (!record.panel || !record.infoPanel)
        return;
    Arrange(record, ZOrderOnPanelActivate(FactsOf(record, activated, other)));
}

void ArrangeZOrderOnDialogActivate(vFoldDialog& record, bool activated, uintptr_t other)
{
    if (!record.panel || !record.panel->HandleAllocated())
        return;
    Arrange(record, ZOrderOnDialogActivate(FactsOf(record, activated, other)));
}

void SetPanelOpen(TfrmA* panel, bool open)
{
    panel->sbOpClose->Down = open;
    panel->sbOpCloseClick(nullptr);
}

void SetInfoStripOpen(TfrmA* panel, bool open)
{
    panel->sbOpIClose->Down = open;
    panel->sbOpICloseClick(nullptr);
}

void SelectPanelPage(TfrmA* panel, int32_t index)
{
    if (index >= 0 && index < panel->pcPages->PageCount)
        panel->pcPages->ActivePageIndex = index;
}

void SetPanelOpenedForKind(vDKCore* settings, bool open, vFoldDialog& record)
{
    if (bool* flag = OpenedFlag(settings, record, true))
        *flag = open;
}

void SetInfoOpenedForKind(vDKCore* settings, bool open, vFoldDialog& record)
{
    if (bool* flag = OpenedFlag(settings, record, false))
        *flag = open;
}

bool GetPanelOpenedForKind(vDKCore* settings, vFoldDialog& record)
{
    const bool* flag = OpenedFlag(settings, record, true);
    return flag && *flag;
}

bool GetInfoOpenedForKind(vDKCore* settings, vFoldDialog& record)
{
    const bool* flag = OpenedFlag(settings, record, false);
    return flag && *flag;
}

vDKCore* PanelSettings(TfrmA* panel)
{
    if (!panel || !panel->dialogWindow)
        return nullptr;
    return FindSlotSettings(FindDialogSlot(BlockWindow(panel->dialogWindow), GetProcessView()));
}

void ApplyPanelStateForDialog(vFoldDialog& record, uintptr_t)
{
    TfrmA* panel = record.panel;
    if (!panel)
        return;
    RefreshPanelLists(record);
    vDKCore* settings = PanelSettings(panel);
    const int32_t page = settings ? settings->aPanelPageInd : 0;
    // A panel left on the find page opens closed.
    if (page == 3)
        SetPanelOpenedForKind(settings, false, record);
    SetPanelOpen(panel, GetPanelOpenedForKind(settings, record));
    DockPanelToDialog(record, true);
    SelectPanelPage(panel, page);
}

void FollowInfoStripMove(TfrmA* panel)
{
    vFoldDialog* record = panel ? panel->GetDialogRecord() : nullptr;
    if (!record || !record->infoPanel)
        return;
    const vWindowRect strip = WindowRectOf(record->infoPanel->Handle);
    const vWindowRect dialog = WindowRectOf(Wnd(record->window));
    // The dialog keeps its width: the strip reaches past it on the panel's side by what shows of the
    // panel.
    const vWindowRect moved = DialogRectOnInfoStrip(strip, dialog.Height(), strip.Width() - dialog.Width(),
                                                    DockedPlacement(*record).panelOnLeft);
    SetWindowPos(Wnd(record->window), nullptr, moved.left, moved.top, moved.Width(), moved.Height(),
                 SWP_NOZORDER);
    DockPanelToDialog(*record, false);
}

void NoteCompanionMoved(TfrmA* panel, uint32_t windowPosFlags)
{
    if (!panel || !panel->HandleAllocated() || panel->placeCheckPosted)
        return;
    if ((windowPosFlags & (SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOMOVE | SWP_NOSIZE))
        return;
    panel->placeCheckPosted = PostMessageW(panel->Handle, companionPlaceCheckMessage, 0, 0) != FALSE;
}

void CheckCompanionPlaces(TfrmA* panel)
{
    panel->placeCheckPosted = false;
    vFoldDialog* record = panel->GetDialogRecord();
    if (!record || !record->window || !panel->HandleAllocated())
        return;
    const HWND dialog = Wnd(record->window);
    if (!IsWindowVisible(dialog) || IsIconic(dialog))
        return;
    // A dialog not yet where the rule puts it is being docked (its room asked of its window
    // manager): that docking places them.
    const PanelPlacement placement = DockedPlacement(*record);
    if (!(placement.dialog == WindowRectOf(dialog)))
        return;
    vWindowRect panelRule = placement.panel;
    panelRule.right = panelRule.left + PanelWindowWidth(panel, placement.panelOnLeft);
    bool off = IsWindowVisible(panel->Handle) && !(WindowRectOf(panel->Handle) == panelRule);
    TfrmInfoPanel* strip = record->infoPanel;
    if (strip && strip->HandleAllocated() && IsWindowVisible(strip->Handle)) {
        const vWindowRect stripRule = InfoStripRectBeside(placement, GetPanelWidth(panel), strip->Height);
        off = off || !(WindowRectOf(strip->Handle) == stripRule);
    }
    if (!off) {
        panel->placeMends = 0;
        return;
    }
    if (panel->placeMends >= 3)
        return;
    ++panel->placeMends;
    PlaceCompanions(*record, placement, true);
}

// The panel form's handlers of opening, closing, pages and the sizer.

void TfrmA::sbOpCloseClick(TObject*)
{
    const bool open = sbOpClose->Down;
    // Opened by the user: the dialog may be asked for room again.
    if (open) {
        roomRefused = false;
        roomBounces = 0;
    }
    pcPages->Visible = open;
    imgR->Visible = open;
    pnlBk->Width = GetPanelWidth(this);
    SetGroupBarWidth(this);
    // A panel of another width stands where the one rule puts it, on either side of the dialog.
    if (vFoldDialog* record = GetDialogRecord())
        DockPanelToDialog(*record, true);
    UpdatePanelRegion(this);
    // The page shows as it is; the keys stay where they are whatever page the panel opens on (the
    // find button and a click into the find mask give the mask the keys, never the toggle).
    ShowActivePage();
    if (pcPages->ActivePage == tsSettings && open && Visible && CanFocus())
        SetFocus();
}

void TfrmA::sbOpICloseClick(TObject*)
{
    vFoldDialog* record = GetDialogRecord();
    if (!record || !record->infoPanel)
        return;
    const bool open = sbOpIClose->Down;
    // A strip shown for the first time gets its window at its place.
    if (open && !record->infoPanel->HandleAllocated())
        DockInfoStrip(*record);
    record->infoPanel->Visible = open;
    // The dialog may have to make room below it for the strip.
    DockPanelToDialog(*record, true);
    // The click on the toggle activated the panel: the keys go back to the dialog.
    const HWND active = GetActiveWindow();
    if (active && (active == HWND(Handle) ||
                   (record->infoPanel->HandleAllocated() && active == HWND(record->infoPanel->Handle))))
        SetActiveWindow(Wnd(record->window));
}

void TfrmA::pnlMainDblClick(TObject*)
{
    sbOpClose->Down = !sbOpClose->Down;
    sbOpCloseClick(nullptr);
}

void TfrmA::ShowActivePage()
{
    SetGroupBarWidth(this);
    sg1->Invalidate();
}

void TfrmA::pcPagesChange(TObject*)
{
    ShowActivePage();
    if (pcPages->ActivePage == tsFindPage && Visible)
        GiveKeyboardTo(edFindMask, dialogWindow);
}

void TfrmA::pnlSizerMouseDown(TObject*, TMouseButton, TShiftState, int X, int Y)
{
    // Client points of mouse messages are taken where the window is when the message is handled.
    POINT p{X, Y};
    ::ClientToScreen(pnlSizer->Handle, &p);
    sizingStartX = p.x;
    sizingStartY = p.y;
    sizingStartHeight = pnlBk->Height;
    sizingStartWidth = pnlBk->Width;
    sizingLargestWidth = INT32_MAX;
    if (vFoldDialog* record = GetDialogRecord()) {
        const HWND dialog = Wnd(record->window);
        sizingStartDialogWidth = WindowRectOf(dialog).Width();
        // The open panel is never made wider than the room the dialog can give it.
        const bool sizable = DialogSizable(dialog);
        sizingLargestWidth = LargestOpenPanelWidth(WorkAreaOf(dialog), sizingStartDialogWidth,
                                                   sizable ? SmallestSizeOf(dialog).x : 0, sizable);
    }
    sizing_ = true;
}

void TfrmA::pnlSizerMouseUp(TObject*, TMouseButton, TShiftState, int, int)
{
    sizing_ = false;
    sizingStartY = -1;
}

void TfrmA::pnlSizerMouseMove(TObject*, TShiftState, int X, int Y)
{
    if (!sizing_)
        return;
    POINT p{X, Y};
    ::ClientToScreen(pnlSizer->Handle, &p);
    vPanelSizer sizer;
    sizer.Press(sizingStartX, sizingStartY, sizingStartWidth, sizingStartHeight, sizingStartDialogWidth,
                sizingLargestWidth);
    const vPanelSizer::Step step = sizer.Move(p.x, sbOpClose->Down);
    vFoldDialog* record = GetDialogRecord();
    if (step.what == vPanelSizer::Step::panelWidth) {
        openWidth = step.width;
        pnlBk->SetBounds(pnlBk->Left, pnlBk->Top, step.width, sizingStartHeight);
        // Wider, the panel may no longer fit where it stood: the one rule places it again.
        if (record)
            DockPanelToDialog(*record, true);
        UpdateWindow(pnlBk->Handle);
    } else if (step.what == vPanelSizer::Step::dialogWidth && record) {
        const vWindowRect dialog = WindowRectOf(Wnd(record->window));
        SetWindowPos(Wnd(record->window), Handle, dialog.left, dialog.top, step.width, dialog.Height(),
                     SWP_NOACTIVATE);
    }
}
