// The small value records the configuration is built from: a list view's settings, one recent
// folder or file, a list of recent items, a bookmark place with its sub-places, and a remembered size
// and position. Each writes itself as prefixed key=value; text and reads itself back from a parsed
// block of the structured settings text, so one block can hold several records of the same kind.
//
// Wide (UTF-16) texts are kept in the 8-bit files as the decimal values of their units joined by ","
// ("code lists"), coded straight from UTF-16. The copy after "//" that follows such a value is for
// human readers only and is never read back.
//
// Reading never throws and never fails: absent keys take the defaults stated per record.
#pragma once

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Structtxt.h"

#include "classlib/core/AnsiString.h"
#include "classlib/core/WideString.h"

#include <cstdint>
#include <string>

// View modes with a meaning of their own in listType and sortType.
constexpr int32_t ViewModeKeep = 0x7FFFFFFF;    // leave the dialog's own mode
constexpr int32_t ViewModeFromApp = 0x7FFFFFFE; // take the application record's value

// Most entries every recent list of the system keeps.
constexpr int32_t RecentListLimit = 15;
// Most pieces a code list may have; a longer list decodes to an empty text. Large enough for the
// application lists, which have no limit of entries (the settings file's own size limit is the bound
// that counts): a list the writer had to shorten would silently give an excluded program its panel back.
constexpr int32_t MaxCodeListPieces = 1 << 20;

// The decimal UTF-16 units joined by ","; empty text gives empty text.
AnsiString WideStringToCodes(const WideString& text);
// The reverse: 1 to MaxCodeListPieces pieces give one unit each (the integer of the piece, cut to 16
// bits), ending at the first 0 unit; no piece or too many give an empty text. An empty piece reads
// as 0 and so ends the text.
WideString CodesToWideString(const AnsiString& codes);

// An integer value of the settings text: leading blanks, an optional sign, then the decimal digits
// up to the first other character; an empty or non-numeric text is 0. Values beyond 32 bits stop at
// the nearest bound.
int32_t TextToInt(const AnsiString& text);
// True only for "true" and "True".
bool IsTrueText(const AnsiString& text);
// A boolean key read with its default: the default when the value is empty (or the key absent),
// otherwise true for "true", "True" and "1".
bool ReadBoolDefault(StructTXTReader& block, const AnsiString& key, bool fallback);
const char* BoolText(bool value);
// The 8-bit copy written after "//" for human readers. A line end inside it would end the comment
// early and make the rest of the copy part of the settings, so line ends become blanks.
AnsiString CommentCopy(const AnsiString& text);
AnsiString CommentCopy(const WideString& text);

// The name a record takes from its block. The name is written back after the block's closing brace,
// where a quote would open a quoted part, "//" or "/*" a comment and a brace a block that swallow the
// rest of the text, and blanks are dropped when the text is read: quote characters, slashes, braces,
// separators, blanks and control characters are left out of it. May be empty.
AnsiString RecordNameOf(const StructTXTReader& block);

// View settings of a shell list.
class vViewSettings {
public:
    int32_t listType = ViewModeKeep; // shell folder view mode 1..7, or one of the two ViewMode values
    int32_t sortType = 0;            // sort column
    bool sortAscending = false;
    int32_t lastFocusIndex = 0;

    vViewSettings() {}
    // Keys "listType", "sortType", "lastFocusIndex" (absent 0) and "sortAscending" ("true"/"True").
    virtual void ReadFrom(StructTXTReader& block, const AnsiString& prefix);
    virtual AnsiString GetAsText(const AnsiString& prefix);
    virtual ~vViewSettings();
};

// One recent folder or file, or an executable name of an application list.
class vOneDir {
public:
    WideString name;                 // the item's text as stored in the list
    WideString path;                 // an explicit path; empty for list items read from text
    int32_t listedMark = 0;          // scratch mark of the recent-files menu; not stored
    int32_t useCount = 0;            // "UseC"
    int32_t findData[3] = {0, 0, 0}; // left to the fast-find results; not stored

    vOneDir() {}
    explicit vOneDir(const WideString& itemName) : name(itemName) {}
    virtual ~vOneDir();
    // The path when it is not empty, otherwise the name.
    virtual WideString GetDir() const;
};

// A list of vOneDir, newest first.
class vRecentCollection {
public:
    FOBJLIST<vOneDir> items;
    int32_t limit = RecentListLimit; // applied when items are added, not when they are read
    // Most entries GetAsText writes, the newest; -1 writes all. Set only while a text that must fit
    // a fixed area is made.
    int32_t writeLimit = -1;

    vRecentCollection() {}
    vRecentCollection(const vRecentCollection&) = delete;
    vRecentCollection& operator=(const vRecentCollection&) = delete;

    // Empties the list, then one item per piece of the decoded prefix"Itms" value split at "*" (empty
    // pieces too; an empty value gives none); unless noCounts, prefix"UseC" gives item i the integer
    // of piece i.
    virtual void ReadFrom(StructTXTReader& block, const AnsiString& prefix, bool noCounts);
    // prefix"Itms='"codes"';//"copy line feed, then (unless noCounts) prefix"UseC='"n*n..."';".
    // Entries that would make the joined names longer than a code list can hold are left out, the
    // oldest first: such a list would read back as no list at all.
    virtual AnsiString GetAsText(const AnsiString& prefix, bool noCounts);
    virtual ~vRecentCollection();

    // The key two entries are the same by: the text without one trailing backslash, lower-cased in
    // UTF-16.
    static std::u16string KeyOf(const WideString& path);
    // The index of the first entry whose name has the path's key; -1 when none.
    int32_t IndexOf(const WideString& path);
    // A path holding "*" is refused (false). Otherwise the first entry with the same key goes, the
    // path is put in front, and the oldest entry goes when the list grows past its limit; true.
    bool AddItem(const WideString& path);
    // Removes the first entry with the path's key; false when there is none.
    bool RemoveItem(const WideString& path);
    // Replaces the items by copies of the other list's names and use counts.
    void Assign(vRecentCollection& other);
    // Sets each entry's listedMark of list: 1 when other holds an entry of exactly the same path (case
    // counts), else 0. A menu built from several lists skips the marked entries of a later one.
    static void MarkListedIn(vRecentCollection& list, vRecentCollection& other);
};

// A bookmark place: a group or a bookmark.
class vFoldPlace : public vOneDir, public vViewSettings {
public:
    AnsiString filter;  // file-name filter typed into the dialog with the folder
    AnsiString caption; // shown in the panel
    WideString imageDll;
    int32_t imageIndex = -1;
    vFoldPlace* parent; // the root place points to itself; not owned
    FOBJLIST<vFoldPlace> subPlaces;

    // A root place.
    vFoldPlace() : parent(this) {}
    explicit vFoldPlace(vFoldPlace* parentPlace) : parent(parentPlace) {}
    vFoldPlace(const vFoldPlace&) = delete;
    vFoldPlace& operator=(const vFoldPlace&) = delete;
    ~vFoldPlace() override;

    // The place's own keys; the sub-places are read by the place-tree reader.
    void ReadFrom(StructTXTReader& block, const AnsiString& prefix) override;
    // The place's keys, then one "SUBM{" text ";}m" i ";" line per sub-place.
    AnsiString GetAsText(const AnsiString& prefix) override;
};

// A remembered size and position.
class vFoldSzSet {
public:
    int32_t xPos = 0;
    int32_t yPos = 0;
    int32_t w = 60;
    int32_t h = 50;
    bool rememberSize = true;
    bool rememberPos = true;

    vFoldSzSet() {}
    // Absent keys read as xPos 200, yPos 200, w 60, h 50 and both switches false.
    virtual void ReadFrom(StructTXTReader& block, const AnsiString& prefix);
    virtual AnsiString GetAsText(const AnsiString& prefix);
    virtual ~vFoldSzSet();
};
