// The dialog side of an attached dialog: the attach step that subclasses a recognised dialog on its
// own thread and claims a slot for it, the subclass procedure that serves the launcher's requests
// and keeps the panel with the dialog, and the detach that undoes both. Windows only (Attach_win.cpp),
// except the operations of the panel, which the panel's units supply.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>

struct SharedBlock;
class vFoldDialog;
class vDKCore;

// Procedure indexes: dialogs are subclassed through their dialog procedure, Office file dialogs
// through their window procedure.
constexpr int32_t procIndexDialog = int32_t(sizeof(void*)); // DWLP_DLGPROC: 4 in the 32-bit product
constexpr int32_t procIndexWindow = -4;                     // GWL_WNDPROC

// Attach (attach true) or detach the window. Attach: false when the window already has a slot, its
// application is not allowed, the launcher gives it no kind, no slot is free, or the procedure cannot
// be replaced; true when it is subclassed and holds a slot. Detach: hands the dialog's settings back
// to the launcher first; true when the window has no slot, when another program subclassed it after
// us (then the slot and procedure stay), or when the procedure was put back.
bool AttachToDialog(uintptr_t window, bool attach, SharedBlock* view, int32_t procIndex);
// The address of the subclass procedure, as GetWindowLong reports it for a subclassed window.
uintptr_t DialogSubclassProcAddress();
// The window's dialog record in its slot's settings object; null when the window has no slot or the
// slot has no settings object yet.
vFoldDialog* GetDialogRecordForWindow(uintptr_t window, SharedBlock* view);

// Asks the launcher whether the window's application may have a panel (black or white list). With
// the cache, a window this thread asked about last time is answered as it was then. Null view, or a
// question that got no answer: no.
bool IsApplicationAllowed(uintptr_t window, SharedBlock* view, bool useCache);
// An Office-style file dialog: by its own marks, or by the launcher's additional titles.
bool IsOfficeFileDialog(uintptr_t window);

// The launcher's answers to the questions CmdQueryKind, CmdQueryAllowed and CmdQueryOfficeTitle
// travel as the result of the asker's own send: questionAnswerMark with the answer in the low byte.
// The block's answer bytes are written as well, but every program of the session resets them before
// it asks its own question, so an answer read from there may be another's, or gone.
constexpr uint32_t questionAnswerMark = 0x51560000;
constexpr uint32_t questionAnswerMarkMask = 0xFFFFFF00;
// Asks the launcher the question about the window; false, with answer untouched, when no answer came
// (the launcher cannot be reached, did not answer in time, or does not answer questions this way).
bool AskLauncher(SharedBlock& view, uint32_t question, uintptr_t window, uint8_t& answer);
// The launcher's side: hands the answer to the question being served to the one who asked it (the
// reply to the send that is being served, or, for a send from this very thread, what its
// AskLauncher reads when the call returns).
void AnswerAsker(uint8_t answer);

// A request to the launcher that waits for the answer; false when the launcher cannot be reached or
// does not answer in time (a hung launcher must not hang the dialog with it).
bool SendToLauncher(SharedBlock& view, uint32_t command, uintptr_t window);
// A request that does not wait.
void PostToLauncher(SharedBlock& view, uint32_t command, uintptr_t window);

// The panel's side of the dialog's messages. The panel is built by its own units; until it is, the
// dialog side only keeps the record up to date and these do nothing beyond what is said.
// Prepares the record for the dialog (window, template, kind) and builds the panel.
void SetupForDialog(vFoldDialog& record, uintptr_t window, const AnsiString& templateName, uint8_t kind);
void DockPanelToDialog(vFoldDialog& record, bool force);
void ArrangeZOrderOnDialogActivate(vFoldDialog& record, bool active, uintptr_t otherWindow);
void FocusPanelOnMenuSelect(vFoldDialog& record);
void OnDialogNotifyPosted(vFoldDialog& record, uint32_t code);
void OnDialogNotifySync(vFoldDialog& record, uint32_t code, const void* notification);
void OnHookMouseMessage(vFoldDialog& record, uintptr_t message, intptr_t lParam);
void SetDialogViewMode(vFoldDialog& record, uintptr_t ignored, intptr_t mode);
// Destroys the panel's forms of the record (the record is going).
void DestroyCompanionForms(vFoldDialog& record);
// The dialog closes (or is detached) and its settings go with its slot: the bookmark changes its panel
// still keeps are written, with one bounded wait, or the user is told, with the file and the cause,
// that they are lost. Called while the slot still holds the settings.
void SaveKeptChangesAtClose(vFoldDialog& record, vDKCore& settings);
