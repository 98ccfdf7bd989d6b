// The panel and its information strip beside their dialog: docking at the dialog's right edge and
// below it, the z-order next to the dialog, opening and closing (the whole panel or its side bar
// alone, and the strip), the open states remembered per dialog kind, the width sizer and the dialog
// following a dragged strip. All of it runs on the dialog's thread.
#pragma once

#include <cstdint>

class TfrmA;
class TfrmInfoPanel;
class vFoldDialog;
class vDKCore;

// Open: the width the user gave it; closed: the side bar between its edges.
int32_t GetPanelWidth(TfrmA* panel);
// SWP_NOZORDER while a popup menu of this thread shows, else 0: a form of the panel put at the top of
// the topmost band then would stand over the menu (a menu is topmost too), and the user would see the
// menu behind the panel and click the panel through it. The forms keep their place in the z-order
// until the menu has gone.
uint32_t ZOrderKeptWhileMenuShows();
// WM_WINDOWPOSCHANGED of the panel or the strip: one that came up in the z-order (placed, raised, or
// activated, as when the system or a window manager hands it the activation late, which puts it at
// the top of the topmost band) puts what shows over it back on top: the drop-down, the item menus,
// then a popup menu of the thread.
void KeepPopupsOverPanelForms(vFoldDialog* record, uint32_t windowPosFlags);
// The panel topmost at (left, top), GetPanelWidth wide and height high, never activated; while a
// popup menu of the thread shows, moved and sized where it stands in the z-order.
void PlacePanel(TfrmA* panel, uintptr_t dialog, int32_t left, int32_t top, int32_t height);
// The panel at the dialog's right edge, with its top and height; with the strip, the strip too.
void DockPanelToDialog(vFoldDialog& record, bool withInfoStrip);
// The strip under the dialog, spanning the dialog and the panel.
void DockInfoStrip(vFoldDialog& record);
// The strip at (left, top) with the width, behind the dialog (topmost beside a dialog that stays on
// top), cut to its visible controls.
void PlaceInfoStrip(TfrmInfoPanel* strip, uintptr_t dialog, int32_t left, int32_t top, int32_t width);
// WM_ACTIVATE of the panel or the strip (other: the window losing or gaining the activation).
void ArrangeZOrderOnPanelActivate(vFoldDialog& record, bool activated, uintptr_t other);
// WM_ACTIVATE of the dialog.
void ArrangeZOrderOnDialogActivate(vFoldDialog& record, bool activated, uintptr_t other);
void SetPanelOpen(TfrmA* panel, bool open);
void SetInfoStripOpen(TfrmA* panel, bool open);
// The page, when the control has it.
void SelectPanelPage(TfrmA* panel, int32_t index);
// The open states of the record's dialog kind (Open/Save, Browse-for-folder, Explorer window); any
// other kind reads as closed and is never stored.
void SetPanelOpenedForKind(vDKCore* settings, bool open, vFoldDialog& record);
void SetInfoOpenedForKind(vDKCore* settings, bool open, vFoldDialog& record);
bool GetPanelOpenedForKind(vDKCore* settings, vFoldDialog& record);
bool GetInfoOpenedForKind(vDKCore* settings, vFoldDialog& record);
// Fills the lists, opens the panel as the kind was left, docks it and shows the remembered page.
void ApplyPanelStateForDialog(vFoldDialog& record, uintptr_t window);
// The dialog stands on the strip after the user dragged it, and the panel follows.
void FollowInfoStripMove(TfrmA* panel);
// The panel's own message that asks it to check where it and the strip stand (CheckCompanionPlaces).
constexpr uint32_t companionPlaceCheckMessage = 0x8051; // WM_APP + 0x51
// WM_WINDOWPOSCHANGED of the panel or the strip: a move or a new size asks the panel, by a posted
// message, to check where the two stand once the moment's placing is done.
void NoteCompanionMoved(TfrmA* panel, uint32_t windowPosFlags);
// The panel and the strip found off the place the rule gives them beside the dialog (put back by a
// window manager's late answer, or moved by another program) are docked again; three times in a
// row at most, so that a window manager that keeps them elsewhere is not fought without end.
void CheckCompanionPlaces(TfrmA* panel);
// The settings object of the dialog's slot; null when the dialog has none.
vDKCore* PanelSettings(TfrmA* panel);
