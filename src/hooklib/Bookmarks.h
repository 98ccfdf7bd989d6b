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
// file keeps them between quotes unescaped).
AnsiString CleanBookmarkText(const AnsiString& text);

// A caption reduced to one valid file or folder name: no "\", "/", ":", reserved characters
// (< > " | ? *), control codes, trailing dots or blanks, no name that is only dots, and none of the
// device names (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with any extension); empty when nothing is left.
WideString CaptionToFileName(const WideString& caption);
// Whether a category name can name a category file as it stands (the same rules); when not, why
// holds the message to show.
bool IsValidCategoryName(const AnsiString& name, AnsiString& why);

// The first "m%d" name (N = 1, 2, ...) no place of the list carries, compared as wide text; empty
// when every number is taken.
WideString MakeUniqueChildName(const char* format, FOBJLIST<vFoldPlace>& list);
vFoldPlace* FindChildByName(FOBJLIST<vFoldPlace>& list, const WideString& name);
// Links the place in after the anchor the position gives (see the file's notes); the list owns it.
void InsertChildAfter(FOBJLIST<vFoldPlace>& list, vFoldPlace* place, int32_t position);

// Rebuilds (position -1) or extends (after position) the place's sub-places from the "SUBM" blocks
// of the block, recursively, at most depthLimit levels down; deeper blocks are left out.
void BuildPlaceTree(vFoldPlace& place, StructTXTReader& block, int32_t position,
                    int32_t depthLimit = INT32_MAX);

// The category file's path: folder\name with its extension set to ".qlb".
AnsiString CategoryFilePath(const AnsiString& folder, const AnsiString& name);
// The name when its file exists; else the first "*.qlb" of the folder without extension; else
// "Category0".
AnsiString ResolveCategoryName(const AnsiString& folder, const AnsiString& name);
// The root place's text with the prefix "foldPlaces".
AnsiString GetCategoryText(vDKCore& core);
// What a category file holds: GetCategoryText, then ";tRow=" top row, then ";r=" row.
AnsiString CategoryFileText(vDKCore& core);
// Sets the group-bar rows and the root's groups from a category file's text.
void ParseCategoryText(vDKCore& core, const AnsiString& text);
// Reads the category file into the tree (a missing file gives an empty tree) and forgets the kept
// changes. A file the reader cannot take whole is refused: the tree is then empty and the file is
// kept aside by the next save.
void LoadCategory(vDKCore& core, const AnsiString& folder, const AnsiString& name);

// A change of the bookmark tree, given the root place; it finds what it changes by position and
// caption, so that it can be applied again to the tree as another panel left it.
using BookmarkChange = std::function<void(vFoldPlace& root)>;
// Applies the change to the tree now and keeps it until the next save.
void ChangeBookmarks(vDKCore& core, const BookmarkChange& change);
// Writes the category file through the safe save. When the file on disk is not what this process
// last read or wrote, it is read again first and the kept changes are applied to it. False when the
// file could not be written (the previous content is kept).
bool SaveCategory(vDKCore& core, const AnsiString& folder, const AnsiString& name);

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
// Reads an export text into the root: position -1 replaces all groups, any other adds after that
// many. A "singleGrp" block comes back as one group holding its places; a "main" block's "SUBM"
// blocks become groups. On any result but imported the tree is as it was.
ImportResult ImportBookmarksText(vFoldPlace& root, const AnsiString& text, int32_t position);
ImportResult ImportBookmarksFile(vFoldPlace& root, const AnsiString& fileName, int32_t position);
// The message the panel shows for a refused import; empty for imported and nothing.
AnsiString ImportResultMessage(ImportResult result, const AnsiString& fileName);

// Moves the place at from to the insertion line to (the line above row to; to >= count: the end);
// nothing for from outside the list or a negative to.
void MoveItemToInsertionLine(FOBJLIST<vFoldPlace>& list, int32_t from, int32_t to);
// Swaps the item with its neighbour above (up) or below; false at the ends or when it is not there.
bool MoveBookmark(FOBJLIST<vFoldPlace>& list, vFoldPlace* item, bool up);
bool MoveRecentItem(FOBJLIST<vOneDir>& list, vOneDir* item, bool up);

// The categories of the folder: the "*.qlb" files without their extension, in the file system's order.
std::vector<AnsiString> ListCategories(const AnsiString& folder);
// The first "Category%d" (0, 1, ...) without a file in the folder.
AnsiString NewCategoryName(const AnsiString& folder);
enum class CategoryRename { renamed, nameOnly, invalidName, exists, failed };
// Renames the category's file; nameOnly when it has none yet (only the name changes).
CategoryRename RenameCategoryFile(const AnsiString& folder, const AnsiString& from, const AnsiString& to);
bool DeleteCategoryFile(const AnsiString& folder, const AnsiString& name);
