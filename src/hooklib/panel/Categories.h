// The bookmark categories as the panel offers them: the category strip above the group bar with its
// menu (choose, create, rename, delete a category) and the export and import of bookmarks.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/win/Menus.h"

#include <windows.h>

#include <cstdint>

class TfrmA;

// Binds the category strip's and the export and import commands' handlers.
void BindCategoryHandlers(TfrmA* panel);

// The category menu below the strip, rebuilt with one item per category file each time it shows.
void sbDropCatClick(TfrmA* panel);
void popmOnCATPopup(TfrmA* panel);
// Saves the bookmarks of the category in force after a change (SaveCategoryChanges): changes that
// can never be saved are undone, and the user is told with the panel's warning. The dialog's thread is
// the host program's: the saves of one user action wait at most about a second in all for another
// program's save lock or its hold on the file, and while changes wait unwritten a new one is kept at
// once without any wait. Changes left waiting are tried again by the panel's retry timer
// (tmrKeptSave, without waiting), by the next change, and at the dialog's close
// (SaveKeptChangesAtClose, declared in Attach.h).
void SaveCategoryInForce(TfrmA* panel);
// Saves the category in force and loads the item's; while changes of the category in force could not
// be written yet, it stays, and the user is told.
void ChooseCategory(TfrmA* panel, TMenuItem* item);
// A new, empty category "Category<n>" with the first number that has no file.
void miNewCategoryClick(TfrmA* panel);
// Renaming: the strip's edit opens; leaving it renames the category's file to the edit's text, which
// fails (and keeps the edit open) when that name is taken or no valid file name, and the user is told
// why; Enter ends it either way, except on a name another category has: the edit stays, the name
// selected. RenameCategory answers whether the category has the name now (taken: the name was
// another category's).
void StartCategoryRename(TfrmA* panel);
bool RenameCategory(TfrmA* panel, bool* taken = nullptr);
void edCNameExit(TfrmA* panel);
void edCNameKeyDown(TfrmA* panel, WORD key);
// Deletes the category's file after the user's consent; the category found last takes its place, or
// the same one goes on empty when none is left.
void miDeleteCategoryClick(TfrmA* panel);
// Writes all bookmarks (groupRow -1) or the active group to an export file.
bool ExportBookmarks(TfrmA* panel, const AnsiString& fileName, int32_t groupRow);
// Reads an export file into the bookmarks: position -1 replaces all groups, any other adds after that
// many. A refused file changes nothing and is reported.
void ImportBookmarks(TfrmA* panel, const AnsiString& fileName, int32_t position);
