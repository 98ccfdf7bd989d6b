// The panel's find page: a search for files below the dialog's folder in a thread of its own, its
// results in the found list, and the drive menu of the side bar.
//
// The thread shares only its search context with the panel (hooklib/Fastfind.h): it hands each
// result over and waits in a sent UM_COMMAND (CmdSearchProgress) until the panel has placed it, and
// posts CmdSearchFinished at its end. A panel destroyed mid-search lets the context go; the thread
// finishes on it alone.
#pragma once

#include "classlib/win/Controls.h"

#include <cstdint>

class TfrmA;

// Binds the find page's, the find button's and the drive button's handlers.
void BindFindHandlers(TfrmA* panel);
// UM_COMMAND from the panel's find thread (CmdSearchProgress, CmdSearchFinished).
void HandleSearchMessage(TfrmA* panel, uintptr_t command);

// Start, or Stop while a search runs (the Stop button shows then). Start searches the dialog's
// folder for the mask edit's text; a null Sender (a press that is no user's) the panel's searchRoot.
// A mask naming a folder searches that folder, one with a folder part that folder for the name.
void sbStartFindClick(TfrmA* panel, TObject* Sender);
// Opens the panel on its find page and searches for the text of the dialog's file-name box; an
// empty box gives the mask edit the focus instead.
void sbFastFindClick(TfrmA* panel, TObject* Sender);
// Stores the button; a right press opens the drive menu, whose choice then searches that drive.
void sbFastFindMouseDown(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
// Enter starts (or stops) the search, Down goes to the results; the Enter character is swallowed.
void edFindMaskKeyDown(TfrmA* panel, TObject* Sender, WORD& Key, TShiftState Shift);
void edFindMaskKeyPress(TfrmA* panel, TObject* Sender, char& Key);

// The results the panel holds; emptied when a search starts.
int32_t GetFoundCount(TfrmA* panel);
void ClearFound(TfrmA* panel);
// Takes the search's new results and places them as row objects of the found list, which holds
// 1000 rows while a search runs; only the rows that show are repainted.
void SyncFoundList(TfrmA* panel);
void ShowSearchProgress(TfrmA* panel);
// Buttons back, the list cut to its results, the count (or interface text 24) in the status label.
void OnSearchFinished(TfrmA* panel);

// The drive menu, built anew from the system's drives and shown at the pointer (kept as menuPoint).
void sbDiskSelectClick(TfrmA* panel, TObject* Sender);
void sbDiskSelectMouseDown(TfrmA* panel, TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                           int Y);
// A drive chosen: by the left button the dialog goes to its root; by the right one from the find
// button the dialog goes there and the fast find runs on it; by the right one from the drive button
// the recent files on that drive show at menuPoint.
void OnDriveItemClick(TfrmA* panel, TObject* Sender);
