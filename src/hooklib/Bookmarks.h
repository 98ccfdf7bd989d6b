// The user's bookmarks: a tree of groups and places kept in a category file of the bookmarks folder,
// one file per category, and the export files that carry them between installations.
//
// The tree hangs below the settings object's root place: its sub-places are the groups, theirs the
// places, and deeper places are kept as they come. Every place the panel or a reader makes is named
// "m%d" with the smallest free number among its siblings; names read from a file are not kept.
//
// A category file is written by many programs' panels: each change the panel makes is kept as a
// change of the tree (BookmarkChange) until the next save, and a save that finds the file changed
// since this process last read or wrote it reads it again and applies the kept changes to what it
// read, so that no panel's save drops another's edit.
//
// Portable: the file system is reached through the class library.
#pragma once

#include "hooklib/Foldvalues.h"
#include "hooklib/Safesave.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Structtxt.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>
#include <functional>
#include <vector>

class vDKCore;

// The deepest nesting an export file may have below its "CAT" block, and the largest file import
// reads; a file beyond either is refused whole.
constexpr int32_t maxImportDepth = 16;
constexpr int64_t maxImportFileSize = int64_t(4) << 20;

// A text typed by the user for a caption or a filter: every single and double quote becomes "_" (the
// file keeps them between quotes unescaped), and every control code (line ends, tabs, zero) a blank.
AnsiString CleanBookmarkText(const AnsiString& text);

// A caption reduced to one valid file or folder name: no "\", "/", ":", reserved characters
// (< > " | ? *), control codes, trailing dots or blanks, no name that is only dots, and none of the
// device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension); empty when nothing is left.
// The reserved characters are dropped, runs of dots become one dot, leading and trailing blanks and
// trailing dots go, the name is cut to 255 UTF-16 units, and a device name gets a "_" in front.
WideString CaptionToFileName(const WideString& caption);
// Whether a category name can name a category file as it stands (the same rules); when not, why
// holds the message to show (clear English naming the name). Dots inside are allowed: the file of
// "my.cat" is "my.qlb" (CategoryFilePath). At most 247 UTF-16 units, so that ".qlb.bak" still fits a
// name component.
bool IsValidCategoryName(const AnsiString& name, AnsiString& why);

// The first "m%d" name (N = 1, 2, ...) no place of the list carries, compared as wide text; empty
// when every number is taken. One pass over the list (a set of its names), not a search per number.
WideString MakeUniqueChildName(const char* format, FOBJLIST<vFoldPlace>& list);
vFoldPlace* FindChildByName(FOBJLIST<vFoldPlace>& list, const WideString& name);
// How many names the readers' naming (BuildPlaceTree, ImportBookmarksText) has looked at on the
// calling thread so far, the siblings' names it had to avoid and the numbers it tried: a measure of its
// work, which grows with the places it names and the lists they join, and no faster.
uint64_t BookmarkNamingWork();
// What a BookmarkChange uses to find what it changes in a tree another panel may have changed: the
// child at the index when its caption is the caption, else the first child of that caption; null
// when none.
vFoldPlace* FindChildAt(FOBJLIST<vFoldPlace>& list, int32_t index, const AnsiString& caption);
// Links the place in after the anchor the position gives; the list owns it. The anchor is the last
// place when position is not below the count, else the place at index max(position, 0): position 0
// and any negative one put it second, k below the count at index k + 1; into an empty list it goes as
// the only place. The list's cached cursor is reset.
void InsertChildAfter(FOBJLIST<vFoldPlace>& list, vFoldPlace* place, int32_t position);

// Rebuilds (position -1) or extends (after position) the place's sub-places from the "SUBM" blocks
// of the block, recursively, at most depthLimit levels down; deeper blocks are left out. Other block
// types and the labels after the braces are ignored. Extending, the first new place goes where
// InsertChildAfter puts it and the others after it, in order. Every new place is named afresh
// ("m%d", the smallest free among its siblings); captions and filters are taken as they stand
// between their quotes (no \xHH decoding), as the writer put them there, a quote inside them read as
// "_" (written back unescaped it would end the value early). Linear in the block.
void BuildPlaceTree(vFoldPlace& place, StructTXTReader& block, int32_t position,
                    int32_t depthLimit = INT32_MAX);

// The category file's path: folder\name with its extension set to ".qlb".
AnsiString CategoryFilePath(const AnsiString& folder, const AnsiString& name);
// The name when it is a valid category name (IsValidCategoryName) and its file exists; else the first
// category of ListCategories; else "Category0".
AnsiString ResolveCategoryName(const AnsiString& folder, const AnsiString& name);
// The root place's text with the prefix "foldPlaces".
AnsiString GetCategoryText(vDKCore& core);
// What a category file holds: GetCategoryText, then ";tRow=" top row, then ";r=" row.
AnsiString CategoryFileText(vDKCore& core);
// Sets the group-bar rows and the root's groups from a category file's text. A text the settings
// reader cannot take whole (a zero byte, an unclosed quote or brace, a parse error) is taken not at
// all: no groups, both rows 0. The root's own keys are not read.
void ParseCategoryText(vDKCore& core, const AnsiString& text);
// Reads the category file into the tree (a missing file gives an empty tree) and forgets the kept
// changes. The file is read through LoadFileSafely: one whose check lines do not match (cut short, a
// byte changed), one the reader cannot take whole, or one that does not end with its "r" entry as the
// writer ends it (a file without check lines cut short), is refused and its ".bak" copy read instead;
// when that is refused or missing too the tree is empty. A refused file is kept aside as ".bad" by the
// next save. An invalid category name gives an empty tree.
void LoadCategory(vDKCore& core, const AnsiString& folder, const AnsiString& name);
// Reads a category file as LoadCategory does (its ".bak" copy when the file is refused) into the
// place's sub-places, at most depthLimit levels down, without the group-bar rows and without touching
// any settings object; false, with no sub-places, when neither reads.
bool ReadCategoryPlaces(const AnsiString& fileName, vFoldPlace& root, int32_t depthLimit = INT32_MAX);

// A change of the bookmark tree, given the root place; it finds what it changes by position and
// caption, so that it can be applied again to the tree as another panel left it.
using BookmarkChange = std::function<void(vFoldPlace& root)>;
// Applies the change to the tree now and keeps it until the next save; true. A change after which the
// category file would be larger than a load reads (maxReadFileSize, check lines and the longest
// group-bar rows counted), and larger than before, is refused: false, and the tree is as it was (the
// change is tried on a copy first).
bool ChangeBookmarks(vDKCore& core, const BookmarkChange& change);
// What the panel shows for a change ChangeBookmarks refused in the category.
AnsiString BookmarkChangeRefusedMessage(const AnsiString& category);
// Writes the category file through the safe save (SaveFileSafely: CategoryFileText framed by the check
// lines). When the file on disk reads whole and is not what this process last read or wrote, its tree
// replaces this one first and the kept changes are applied to it again (the group-bar rows stay this
// panel's). A file that does not read whole is not merged at all: this process's tree is written and
// the file is kept aside as ".bad". A file that reads but holds blocks its tree leaves out (damaged in
// a way the reader cannot see, without check lines) is never written over as it stands: a save without
// kept changes leaves it alone (false), one with them keeps it aside as ".bad" first. On success the
// kept changes are forgotten. A file that already holds the text with its check lines is not written
// again. False when the file could not be written (the previous content is kept, and so are the kept
// changes, for the next save), for an invalid name, and for a text that would not load back. The read,
// the merge and the write run under the file's SafeSaveLock, which every program's save takes: two
// programs saving at once both land, one after the other.
bool SaveCategory(vDKCore& core, const AnsiString& folder, const AnsiString& name);
// The same, telling how the save ended: refused (too large, would not read back, an invalid name, or a
// refused file left alone), busy (another program held the file past the waits), failed (a step
// failed, with its cause) or saved (with a notice when a damaged file was kept aside past ".bad100").
bool SaveCategory(vDKCore& core, const AnsiString& folder, const AnsiString& name, SafeSaveResult& result);

// Saves the category (SaveCategory) after a change of the user's, and answers what the user is to be
// told (empty for nothing). Changes that can never be written as they are (the file would be larger
// than a load reads, or its text would not read back) are undone: the tree is read again as
// LoadCategory reads it, so nothing shows a change the file does not hold
// (CategorySaveFailedMessage). Changes that could not be written now (another program holds the file
// open past the bounded wait, or a step failed) stay applied and kept for the next save: a moment's
// sharing is not told, a failed step is told once until a save succeeds (CategoryNotSavedYetMessage,
// with its cause). A notice of the save (kept copies past ".bad100") is passed on. Empty too when no
// change was waiting (a refused file left alone is no failure).
AnsiString SaveCategoryChanges(vDKCore& core, const AnsiString& folder, const AnsiString& name);
// What the panel shows when the category's changes could not be saved and were undone; tooLarge: its
// file would have been larger than maxReadFileSize; else the cause when known.
AnsiString CategorySaveFailedMessage(const AnsiString& category, bool tooLarge,
                                     const AnsiString& cause = AnsiString());
// What the panel shows when the category's changes are kept but not written yet.
AnsiString CategoryNotSavedYetMessage(const AnsiString& category, const AnsiString& cause);
// What the panel shows when the dialog closes and the changes it kept still cannot be written: they go
// with the panel. Names the category, its file and the cause.
AnsiString CategoryChangesLostMessage(const AnsiString& category, const AnsiString& fileName,
                                      const AnsiString& cause);

// Export: "CAT{" + the root's text + ";}main;" (node is the root) or "CAT{" + the group's text +
// ";}singleGrp;" (singleGroup), both with the prefix "foldPlaces".
AnsiString ExportText(vFoldPlace& node, bool singleGroup);
bool ExportBookmarks(const AnsiString& fileName, vFoldPlace& node, bool singleGroup);

enum class ImportResult {
    imported, // the groups are in the tree
    nothing,  // no "CAT" block (or a missing file): nothing changed
    tooLarge, // the file is larger than maxImportFileSize: nothing changed
    tooDeep,  // nesting deeper than maxImportDepth: nothing changed
    damaged,  // the text does not read whole: nothing changed
};
// Reads an export text into the root: position -1 replaces all groups (once, for all "CAT" blocks of
// the text), any other inserts as BuildPlaceTree does (the panel passes the group count: after the
// existing groups). Linear in the text: the new groups are named in one pass, however many "CAT"
// blocks bring them. A "singleGrp" block comes back as one group (its "foldPlaces" keys the group's,
// its "SUBM" blocks the group's places); the "SUBM" blocks of any other "CAT" block become groups.
// The text is read into a tree of its own first; on any result but imported the tree is as it was.
// tooDeep: braces nested more than maxImportDepth levels below the top-level block.
ImportResult ImportBookmarksText(vFoldPlace& root, const AnsiString& text, int32_t position);
// The file is measured before it is read; a missing or unreadable one gives nothing.
ImportResult ImportBookmarksFile(vFoldPlace& root, const AnsiString& fileName, int32_t position);
// The message the panel shows for a refused import; empty for imported and nothing.
AnsiString ImportResultMessage(ImportResult result, const AnsiString& fileName);

// Moves the place at from to the insertion line to (the line above row to; to >= count: the end);
// nothing for from outside the list or a negative to.
void MoveItemToInsertionLine(FOBJLIST<vFoldPlace>& list, int32_t from, int32_t to);
// Swaps the item with its neighbour above (up) or below; false at the ends or when it is not there.
bool MoveBookmark(FOBJLIST<vFoldPlace>& list, vFoldPlace* item, bool up);
bool MoveRecentItem(FOBJLIST<vOneDir>& list, vOneDir* item, bool up);

// The categories of the folder: the "*.qlb" files without their extension, in the file system's order
// (folders, and names the mask takes through a short name such as "x.qlbx", left out).
std::vector<AnsiString> ListCategories(const AnsiString& folder);
// The first "Category%d" (0, 1, ...) without a file (nor a ".bak" copy of one) in the folder.
AnsiString NewCategoryName(const AnsiString& folder);
enum class CategoryRename { renamed, nameOnly, invalidName, exists, failed };
// Renames the category's file (and its ".bak" copy); nameOnly when it has none yet (only the name
// changes); exists when another category's file has the new name, even when this one has no file
// (its next save would write over that category); invalidName for a name IsValidCategoryName refuses.
CategoryRename RenameCategoryFile(const AnsiString& folder, const AnsiString& from, const AnsiString& to);
// Deletes the category's file and its ".bak" copy (a load of the name would take the copy for the
// missing file); false when there was no file or it is still there.
bool DeleteCategoryFile(const AnsiString& folder, const AnsiString& name);
