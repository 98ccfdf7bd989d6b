// Folder pickers on the shell's Browse-for-folder dialog, one of them with a control of the
// application docked under the folder tree, and the offer to create a missing folder.
#pragma once

#include "kelmlib/base/kl.h"

#include "classlib/core/AnsiString.h"
#include "classlib/win/Controls.h"

#include <windows.h>

#include <shlobj.h>

#include <cstdint>

// The description of an extended folder dialog. It is the dialog's callback data, so it must live
// until the dialog closes.
struct BRSTRUCT {
    // A control of the application shown inside the dialog, under the folder tree; may be null.
    TWinControl* Control = nullptr;
    // Selected when the dialog opens; empty selects nothing.
    AnsiString Folder;
    // Shown above the folder tree; empty shows none.
    AnsiString Title;
    // The dialog's top left corner on the screen; X = -1 opens it at the mouse pointer.
    int32_t X = 0;
    int32_t Y = 0;
};

// Asks the user for a folder and answers it, or the empty text when the dialog was cancelled or the
// item chosen is no folder of the file system. The dialog opens at initialFolder, or at the program's
// folder when that is empty, with the status line, the shell's newer dialog style and, with editBox,
// an edit field; callback (when not null) takes the place of BrowseForDirectoryCallback and gets the
// initial folder's characters as its data. The process's current folder becomes the program's
// folder.
AnsiString BrowseForDirectory(const AnsiString& title, const AnsiString& initialFolder, BFFCALLBACK callback,
                              bool editBox);
// The same with the description's title, folder and control, through BrowseForDirectoryExtCallback
// (the dialog of the older style, with the status line). The control leaves the dialog with it: it
// is left without a parent, for the application to place again.
AnsiString BrowseForDirectoryExt(BRSTRUCT* description);

// The dialog's callback of BrowseForDirectory: selects the folder whose characters are its data when
// the dialog opens, and shows the path of each new selection as the status text. Answers 0.
int CALLBACK BrowseForDirectoryCallback(HWND dialog, UINT message, LPARAM param, LPARAM data);
// The callback of BrowseForDirectoryExt, its data a BRSTRUCT: when the dialog opens, selects the
// description's folder and, with a control, moves the dialog to the description's corner (or the
// mouse pointer), makes it taller by the control's height and 5 pixels and shows the control under
// the tree, as wide as the tree. Shows each new selection's path as the status text. Answers 0.
int CALLBACK BrowseForDirectoryExtCallback(HWND dialog, UINT message, LPARAM param, LPARAM data);

// When the path's folder does not exist, asks the user whether to create it and creates it, with
// every missing parent, on yes. False only when creating failed (reported in a stop box); a user who
// declines gets true, so a caller that needs the folder must look for it again.
bool AskCreateFolder(const kl& path);
