// The user's bookmarks: see Bookmarks.h. (Stub definitions; the implementation follows.)
#include "hooklib/Bookmarks.h"

#include "hooklib/Dkcore.h"

AnsiString CleanBookmarkText(const AnsiString&) { return AnsiString(); }
WideString CaptionToFileName(const WideString&) { return WideString(); }
bool IsValidCategoryName(const AnsiString&, AnsiString&) { return false; }
WideString MakeUniqueChildName(const char*, FOBJLIST<vFoldPlace>&) { return WideString(); }
vFoldPlace* FindChildByName(FOBJLIST<vFoldPlace>&, const WideString&) { return nullptr; }
void InsertChildAfter(FOBJLIST<vFoldPlace>&, vFoldPlace* place, int32_t) { delete place; }
void BuildPlaceTree(vFoldPlace&, StructTXTReader&, int32_t, int32_t) {}
AnsiString CategoryFilePath(const AnsiString&, const AnsiString&) { return AnsiString(); }
AnsiString ResolveCategoryName(const AnsiString&, const AnsiString&) { return AnsiString(); }
AnsiString GetCategoryText(vDKCore&) { return AnsiString(); }
AnsiString CategoryFileText(vDKCore&) { return AnsiString(); }
void ParseCategoryText(vDKCore&, const AnsiString&) {}
void LoadCategory(vDKCore&, const AnsiString&, const AnsiString&) {}
void ChangeBookmarks(vDKCore&, const BookmarkChange&) {}
bool SaveCategory(vDKCore&, const AnsiString&, const AnsiString&) { return false; }
AnsiString ExportText(vFoldPlace&, bool) { return AnsiString(); }
bool ExportBookmarks(const AnsiString&, vFoldPlace&, bool) { return false; }
ImportResult ImportBookmarksText(vFoldPlace&, const AnsiString&, int32_t) { return ImportResult::nothing; }
ImportResult ImportBookmarksFile(vFoldPlace&, const AnsiString&, int32_t) { return ImportResult::nothing; }
AnsiString ImportResultMessage(ImportResult, const AnsiString&) { return AnsiString(); }
void MoveItemToInsertionLine(FOBJLIST<vFoldPlace>&, int32_t, int32_t) {}
bool MoveBookmark(FOBJLIST<vFoldPlace>&, vFoldPlace*, bool) { return false; }
bool MoveRecentItem(FOBJLIST<vOneDir>&, vOneDir*, bool) { return false; }
std::vector<AnsiString> ListCategories(const AnsiString&) { return {}; }
AnsiString NewCategoryName(const AnsiString&) { return AnsiString(); }
CategoryRename RenameCategoryFile(const AnsiString&, const AnsiString&, const AnsiString&) { return CategoryRename::failed; }
bool DeleteCategoryFile(const AnsiString&, const AnsiString&) { return false; }
