// The user's bookmarks: see Bookmarks.h.
#include "hooklib/Bookmarks.h"

#include "hooklib/Dkcore.h"
#include "hooklib/Safesave.h"

#include "kelmlib/base/Vparse.h"

#include "classlib/core/FileSys.h"

#include "platform/Fileio.h"
#include "platform/Filelock.h"
#include "platform/Filemove.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

static_assert(maxImportFileSize <= maxReadFileSize, "import reads its files through ReadFileWithinLimit");

namespace {

using PlaceList = FOBJLIST<vFoldPlace>;
using PlaceNode = PlaceList::Node;

AnsiString IntText(int64_t n)
{
    return AnsiString(std::to_string(n));
}

// The format with its first "%d" replaced by the number; a format without one names one name only.
std::u16string FormatName(const char* format, int64_t n)
{
    std::string f = format ? format : "";
    const size_t at = f.find("%d");
    if (at != std::string::npos)
        f.replace(at, 2, std::to_string(n));
    return WideString(AnsiString(f)).str();
}

bool HasNumber(const char* format)
{
    return format && std::string_view(format).find("%d") != std::string_view::npos;
}

thread_local uint64_t namingWork = 0;

// Names the children built into a list: the smallest "m%d" no child carries. Names are only ever
// added while it works, so the smallest free number never goes down and one cursor finds them all:
// naming k children of a list of n costs O(n + k), not a scan of the list per child.
class ChildNamer {
public:
    explicit ChildNamer(PlaceList& list)
    {
        for (PlaceNode* n = list.Head; n; n = n->Next, ++namingWork)
            taken_.insert(n->Item->name.str());
    }
    WideString Next()
    {
        for (;;) {
            if (next_ >= INT32_MAX)
                return WideString(); // every number taken
            ++namingWork;
            std::u16string candidate = FormatName("m%d", next_++);
            // Names this namer hands out are all above the cursor: only those found in the list
            // need the set.
            if (taken_.empty() || taken_.count(candidate) == 0)
                return WideString(candidate);
        }
    }

private:
    std::unordered_set<std::u16string> taken_;
    int64_t next_ = 1;
};

// Links places in at a position as InsertChildAfter does, the later ones each after the one before,
// so that a run of places keeps its order; position -1 appends. The anchor is found once.
class Inserter {
public:
    Inserter(PlaceList& list, int32_t position) : list_(list), position_(position) {}
    void Insert(vFoldPlace* place)
    {
        if (position_ == -1) {
            list_.Add(place);
            return;
        }
        if (!anchor_)
            InsertChildAfter(list_, place, position_);
        else
            list_.Add(place, anchor_);
        anchor_ = list_.Current; // the node just linked
    }

private:
    PlaceList& list_;
    int32_t position_;
    PlaceNode* anchor_ = nullptr;
};

// The value of an entry as it stands between its quotes, without the reader's \xHH decoding: the
// category writer puts captions and filters between quotes unchanged, so a caption that holds "\x41"
// must read back as those four characters.
AnsiString RawValue(StructTXTReader& block, const AnsiString& key)
{
    OBJEQU_HOLDER& values = block.values;
    values.GetValue(key);
    if (!values.lastEntry)
        return AnsiString();
    const std::string& v = values.lastEntry->value.str();
    std::string out;
    if (!v.empty() && (v[0] == '\'' || v[0] == '"')) {
        const size_t last = v.find_last_of("\"'");
        if (last > 0)
            out = v.substr(1, last - 1);
    } else {
        out = v;
    }
    const size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
    return AnsiString(std::move(out));
}

// A caption or filter as read: a quote inside it (the value between its first and last quote holds
// one) becomes "_", as CleanBookmarkText makes it: written back between quotes unescaped it would
// end the value there and the text would read back as another.
AnsiString StorableText(const AnsiString& text)
{
    std::string s = text.str();
    for (char& c : s)
        if (c == '\'' || c == '"')
            c = '_';
    return AnsiString(std::move(s));
}

// One place's own keys (vFoldPlace::ReadFrom), with the caption and filter as they stand.
void ReadPlaceKeys(vFoldPlace& place, StructTXTReader& block, const AnsiString& prefix)
{
    place.ReadFrom(block, prefix);
    place.caption = StorableText(RawValue(block, prefix + "caption"));
    place.filter = StorableText(RawValue(block, prefix + "filter"));
}

// --- Whether a text reads whole ---

struct Structure {
    bool whole = false;   // no zero byte, every quote closed, every brace matched
    int64_t maxDepth = 0; // the deepest brace nesting
    int64_t blocks = 0;   // the braces that open a block
};

// The text as the reader sees it (comments and line ends blanked, blanks dropped), scanned once with
// the reader's one quote flag: a text the reader would take only in part (a zero byte ends it there, an
// unclosed quote swallows the rest, an unmatched brace turns a block into ordinary characters) is not
// whole.
Structure ScanStructure(const AnsiString& text)
{
    Structure s;
    const std::string& bytes = text.str();
    if (bytes.find('\0') != std::string::npos)
        return s;
    const std::string prepared = PreparedText(text, true);
    bool quoted = false;
    int64_t depth = 0;
    for (char c : prepared) {
        if (c == '\'' || c == '"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == '{') {
            ++s.blocks;
            s.maxDepth = std::max(s.maxDepth, ++depth);
        } else if (c == '}') {
            if (--depth < 0)
                return s;
        }
    }
    s.whole = !quoted && depth == 0;
    return s;
}

// Parses the text into the reader; false when it does not read whole.
bool ParseWhole(const AnsiString& text, StructTXTReader& reader, Structure* structure = nullptr)
{
    reader.Clear();
    Structure s = ScanStructure(text);
    if (structure)
        *structure = s;
    if (!s.whole)
        return false;
    return reader.ParseText(text, true, false, true) == 0;
}

// A category file ends as the writer ends it: ";r=" and digits (blanks and line ends after it aside).
// A file cut short at a line end parses whole, but has lost the groups after the cut and this ending.
bool EndsAsCategoryFile(const AnsiString& text)
{
    const std::string& s = text.str();
    size_t end = s.find_last_not_of(" \t\r\n");
    if (end == std::string::npos)
        return false;
    size_t i = end + 1;
    size_t digits = 0;
    while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') {
        --i;
        ++digits;
    }
    if (digits == 0)
        return false;
    if (i > 0 && s[i - 1] == '-')
        --i;
    return i >= 3 && s.compare(i - 3, 3, ";r=") == 0;
}

bool HasEntry(StructTXTReader& reader, const char* key)
{
    reader.values.GetValue(key);
    return reader.values.lastEntry != nullptr;
}

// How many places BuildPlaceTree makes of the block: its "SUBM" blocks and theirs, at every depth.
int64_t PlacesBuiltFrom(StructTXTReader& block)
{
    int64_t places = 0;
    for (FOBJLIST<StructTXTReader>::Node* c = block.children.Head; c; c = c->Next)
        if (c->Item->type == "SUBM")
            places += 1 + PlacesBuiltFrom(*c->Item);
    return places;
}

// The accept check of a category file: it reads whole, with both group-bar rows, ending as written.
// With dropsBlocks: whether the text holds blocks that its tree leaves out. The writer writes none, but
// a byte changed in a file without check lines can make one of a group (a ";" before "SUBM{" turned
// into a line end makes "SUBM" part of a longer block type), which the text then loses unnoticed.
bool ParseCategoryFile(const AnsiString& text, StructTXTReader& reader, bool* dropsBlocks = nullptr)
{
    Structure structure;
    if (!EndsAsCategoryFile(text) || !ParseWhole(text, reader, &structure) || !HasEntry(reader, "tRow") ||
        !HasEntry(reader, "r"))
        return false;
    if (dropsBlocks)
        *dropsBlocks = structure.blocks != PlacesBuiltFrom(reader);
    return true;
}

// The group-bar rows and the groups from a parsed category text.
void TakeCategory(vDKCore& core, StructTXTReader& reader)
{
    core.groupBarRow = TextToInt(reader.values.GetValue("r"));
    core.groupBarTopRow = TextToInt(reader.values.GetValue("tRow"));
    BuildPlaceTree(core.rootPlace, reader, -1);
}

void EmptyCategory(vDKCore& core)
{
    core.rootPlace.subPlaces.Clear();
    core.groupBarRow = 0;
    core.groupBarTopRow = 0;
}

// --- Names ---

bool IsReservedChar(char32_t c)
{
    return c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':' || c == '<' || c == '>' || c == '"' ||
           c == '|' || c == '?' || c == '*';
}

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// Whether the name (before its first dot, trailing blanks dropped as Windows drops them) is a device.
bool IsDeviceName(const std::u16string& name)
{
    std::u16string base = name.substr(0, name.find(u'.'));
    while (!base.empty() && base.back() == u' ')
        base.pop_back();
    for (char16_t& c : base)
        c = Upper(c);
    static const char16_t* const devices[] = {u"CON",    u"PRN",     u"AUX",   u"NUL",
                                              u"CONIN$", u"CONOUT$", u"CLOCK$"};
    for (const char16_t* d : devices)
        if (base == d)
            return true;
    if (base.size() == 4 && (base.compare(0, 3, u"COM") == 0 || base.compare(0, 3, u"LPT") == 0)) {
        char16_t n = base[3];
        // Windows takes the superscript digits as device numbers too.
        return (n >= u'1' && n <= u'9') || n == u'\u00B9' || n == u'\u00B2' || n == u'\u00B3';
    }
    return false;
}

// The longest file or folder name component Windows takes.
constexpr size_t maxNameUnits = 255;

bool SamePathIgnoringCase(const AnsiString& a, const AnsiString& b)
{
    const std::string& x = a.str();
    const std::string& y = b.str();
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        char p = x[i] >= 'A' && x[i] <= 'Z' ? char(x[i] - 'A' + 'a') : x[i];
        char q = y[i] >= 'A' && y[i] <= 'Z' ? char(y[i] - 'A' + 'a') : y[i];
        if (p == '/')
            p = '\\';
        if (q == '/')
            q = '\\';
        if (p != q)
            return false;
    }
    return true;
}

bool EndsWithQlb(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return tail == ".qlb";
}

template <class T>
bool SwapWithNeighbour(FOBJLIST<T>& list, T* item, bool up)
{
    if (!item)
        return false;
    for (typename FOBJLIST<T>::Node* n = list.Head; n; n = n->Next) {
        if (n->Item != item)
            continue;
        if (up ? !n->Prev : !n->Next)
            return false;
        if (up)
            list.MoveUp(n);
        else
            list.MoveDown(n);
        return true;
    }
    return false;
}

// Builds a place of each "SUBM" block of the block, at most depthLimit levels down, and links them in
// through the inserter, each with its own sub-places built and named. The new places themselves are
// named by the namer; without one they stay unnamed, for whoever takes them over to name.
void BuildChildren(vFoldPlace& place, StructTXTReader& block, Inserter& inserter, ChildNamer* namer,
                   int32_t depthLimit)
{
    if (depthLimit <= 0)
        return;
    for (FOBJLIST<StructTXTReader>::Node* c = block.children.Head; c; c = c->Next) {
        StructTXTReader& child = *c->Item;
        if (child.type != "SUBM")
            continue;
        auto sub = std::make_unique<vFoldPlace>(&place);
        ReadPlaceKeys(*sub, child, AnsiString());
        if (namer)
            sub->name = namer->Next();
        vFoldPlace* added = sub.get();
        inserter.Insert(sub.release());
        BuildPlaceTree(*added, child, -1, depthLimit - 1);
    }
}

// Copies the place's own values (not its sub-places).
void CopyOwnValues(vFoldPlace& to, const vFoldPlace& from)
{
    static_cast<vOneDir&>(to) = from;
    static_cast<vViewSettings&>(to) = from;
    to.filter = from.filter;
    to.caption = from.caption;
    to.imageDll = from.imageDll;
    to.imageIndex = from.imageIndex;
}

// Copies the place's own values, and below it a copy of every sub-place.
void CopyPlace(vFoldPlace& to, const vFoldPlace& from)
{
    CopyOwnValues(to, from);
    for (PlaceNode* n = from.subPlaces.Head; n; n = n->Next) {
        auto* sub = new vFoldPlace(&to);
        to.subPlaces.Add(sub);
        CopyPlace(*sub, *n->Item);
    }
}

// The length of the place's text (vFoldPlace::GetAsText), summed place by place rather than made:
// its own keys, then for sub-place i "SUBM{", the sub-place's text, ";}m", i and ";" and a line end.
int64_t TextSizeOf(const vFoldPlace& place, const AnsiString& prefix)
{
    vFoldPlace own;
    CopyOwnValues(own, place);
    int64_t size = int64_t(own.GetAsText(prefix).str().size());
    int64_t i = 0;
    for (PlaceNode* n = place.subPlaces.Head; n; n = n->Next, ++i)
        size += 5 + TextSizeOf(*n->Item, AnsiString()) + 3 + int64_t(IntText(i).str().size()) + 2;
    return size;
}

// The size of the category file of the tree, its group-bar rows at their longest: it can be saved
// when this is at most maxReadFileSize, whatever rows the group bar shows.
int64_t CategoryFileSizeOf(const vFoldPlace& root)
{
    constexpr int64_t rowsMost = int64_t(sizeof ";tRow=-2147483648;r=-2147483648") - 1;
    return CheckedFileSize(TextSizeOf(root, "foldPlaces") + rowsMost);
}

// Gives a list's places to another list at the position, named afresh among its children.
void AdoptChildren(vFoldPlace& target, PlaceList& from, int32_t position)
{
    ChildNamer namer(target.subPlaces);
    Inserter inserter(target.subPlaces, position);
    for (PlaceNode* n = from.Head; n; n = n->Next) {
        vFoldPlace* place = n->Item;
        n->Item = nullptr; // the node no longer holds it; the source list drops the empty nodes
        place->parent = &target;
        place->name = namer.Next();
        inserter.Insert(place);
    }
    from.Clear();
}

} // namespace

// --- Texts and names ---

uint64_t BookmarkNamingWork()
{
    return namingWork;
}

AnsiString CleanBookmarkText(const AnsiString& text)
{
    std::string s = text.str();
    for (char& c : s) {
        if (c == '\'' || c == '"')
            c = '_';
        else if (uint8_t(c) < 0x20)
            c = ' ';
    }
    return AnsiString(std::move(s));
}

WideString CaptionToFileName(const WideString& caption)
{
    std::u16string out;
    for (char16_t c : caption.str()) {
        if (IsReservedChar(c))
            continue;
        if (c == u'.' && !out.empty() && out.back() == u'.')
            continue; // no ".." anywhere
        out += c;
    }
    auto trim = [&out]() {
        while (!out.empty() && (out.back() == u'.' || out.back() == u' '))
            out.pop_back();
        size_t lead = out.find_first_not_of(u' ');
        out.erase(0, lead == std::u16string::npos ? out.size() : lead);
    };
    trim();
    if (out.size() > maxNameUnits) {
        out.resize(maxNameUnits);
        if (out.back() >= 0xD800 && out.back() <= 0xDBFF)
            out.pop_back(); // half a surrogate pair
        trim();
    }
    if (out.empty())
        return WideString();
    if (IsDeviceName(out)) {
        out.insert(out.begin(), u'_');
        if (out.size() > maxNameUnits)
            out.resize(maxNameUnits);
    }
    return WideString(out);
}

bool IsValidCategoryName(const AnsiString& name, AnsiString& why)
{
    why = AnsiString();
    const std::string& s = name.str();
    if (s.empty()) {
        why = "A category needs a name.";
        return false;
    }
    for (char c : s)
        if (IsReservedChar(uint8_t(c))) {
            why = AnsiString("The category name \"") + name +
                  "\" cannot be used: a category name may not hold \\ / : < > \" | ? * or control "
                  "characters.";
            return false;
        }
    if (s.back() == '.' || s.back() == ' ') {
        why = AnsiString("The category name \"") + name +
              "\" cannot be used: it may not end with a dot or a blank.";
        return false;
    }
    const std::u16string wide = WideString(name).str();
    if (IsDeviceName(wide)) {
        why = AnsiString("The category name \"") + name +
              "\" cannot be used: Windows reserves it for a device.";
        return false;
    }
    // The file takes ".qlb", its copy ".qlb.bak" beside it.
    if (wide.size() + 8 > maxNameUnits) {
        why = AnsiString("The category name is too long: at most ") + IntText(int64_t(maxNameUnits) - 8) +
              " characters.";
        return false;
    }
    return true;
}

WideString MakeUniqueChildName(const char* format, FOBJLIST<vFoldPlace>& list)
{
    // One set of the list's names, then at most Count + 1 probes: among Count + 1 numbers one is free.
    std::unordered_set<std::u16string> taken;
    taken.reserve(size_t(std::max<int32_t>(list.Count, 0)));
    for (PlaceNode* n = list.Head; n; n = n->Next)
        taken.insert(n->Item->name.str());
    const int64_t probes = HasNumber(format) ? int64_t(list.Count) + 1 : 1;
    for (int64_t i = 1; i <= probes && i < INT32_MAX; ++i) {
        std::u16string candidate = FormatName(format, i);
        if (taken.count(candidate) == 0)
            return WideString(candidate);
    }
    return WideString();
}

vFoldPlace* FindChildByName(FOBJLIST<vFoldPlace>& list, const WideString& name)
{
    for (PlaceNode* n = list.Head; n; n = n->Next)
        if (n->Item->name == name)
            return n->Item;
    return nullptr;
}

vFoldPlace* FindChildAt(FOBJLIST<vFoldPlace>& list, int32_t index, const AnsiString& caption)
{
    vFoldPlace* at = list.GetAt(index);
    if (at && at->caption == caption)
        return at;
    for (PlaceNode* n = list.Head; n; n = n->Next)
        if (n->Item->caption == caption)
            return n->Item;
    return nullptr;
}

void InsertChildAfter(FOBJLIST<vFoldPlace>& list, vFoldPlace* place, int32_t position)
{
    if (!place)
        return;
    PlaceNode* anchor = nullptr; // null: after the tail, or the only element of an empty list
    if (list.Head && position < list.Count) {
        anchor = list.Head;
        for (int32_t i = 0; i < position && anchor->Next; ++i)
            anchor = anchor->Next;
    }
    list.Add(place, anchor);
}

void BuildPlaceTree(vFoldPlace& place, StructTXTReader& block, int32_t position, int32_t depthLimit)
{
    // A place's own keys are read by whoever made it: every place has a parent, a root itself.
    if (position == -1)
        place.subPlaces.Clear();
    if (depthLimit <= 0)
        return;
    // Positions below -1 are taken as InsertChildAfter takes them (the first place second), the later
    // ones after it in order.
    ChildNamer namer(place.subPlaces);
    Inserter inserter(place.subPlaces, position);
    BuildChildren(place, block, inserter, &namer, depthLimit);
}

// --- Category files ---

AnsiString CategoryFilePath(const AnsiString& folder, const AnsiString& name)
{
    std::string leaf = name.str();
    const size_t cut = leaf.find_last_of("\\:");
    const size_t dot = leaf.rfind('.');
    if (dot != std::string::npos && (cut == std::string::npos || dot > cut))
        leaf.resize(dot);
    leaf += ".qlb";
    const std::string& f = folder.str();
    if (f.empty())
        return AnsiString(leaf);
    const bool separated = f.back() == '\\' || f.back() == '/';
    return AnsiString(f + (separated ? "" : "\\") + leaf);
}

AnsiString ResolveCategoryName(const AnsiString& folder, const AnsiString& name)
{
    AnsiString why;
    if (IsValidCategoryName(name, why) && FileExists(CategoryFilePath(folder, name)))
        return name;
    std::vector<AnsiString> found = ListCategories(folder);
    return found.empty() ? AnsiString("Category0") : found.front();
}

AnsiString GetCategoryText(vDKCore& core)
{
    return core.rootPlace.GetAsText("foldPlaces");
}

AnsiString CategoryFileText(vDKCore& core)
{
    return GetCategoryText(core) + ";tRow=" + IntText(core.groupBarTopRow) +
           ";r=" + IntText(core.groupBarRow);
}

void ParseCategoryText(vDKCore& core, const AnsiString& text)
{
    StructTXTReader reader;
    if (!ParseWhole(text, reader)) {
        EmptyCategory(core);
        return;
    }
    TakeCategory(core, reader);
}

void LoadCategory(vDKCore& core, const AnsiString& folder, const AnsiString& name)
{
    core.bookmarkChanges.clear();
    core.bookmarkFileText = AnsiString();
    core.bookmarkFileRefused = false;
    EmptyCategory(core);
    AnsiString why;
    if (!IsValidCategoryName(name, why))
        return;
    StructTXTReader reader;
    AnsiString content;
    const SafeLoadSource source =
        LoadFileSafely(CategoryFilePath(folder, name), content,
                       [&reader](const AnsiString& text) { return ParseCategoryFile(text, reader); });
    // Missing: an empty category. Refused: empty, and the file goes aside at the first save of a change.
    core.bookmarkFileRefused = source == SafeLoadSource::none;
    if (source != SafeLoadSource::file && source != SafeLoadSource::backup)
        return;
    TakeCategory(core, reader);
    core.bookmarkFileText = std::move(content);
}

bool ReadCategoryPlaces(const AnsiString& fileName, vFoldPlace& root, int32_t depthLimit)
{
    root.subPlaces.Clear();
    StructTXTReader reader;
    AnsiString content;
    const SafeLoadSource source = LoadFileSafely(
        fileName, content, [&reader](const AnsiString& text) { return ParseCategoryFile(text, reader); });
    if (source != SafeLoadSource::file && source != SafeLoadSource::backup)
        return false;
    BuildPlaceTree(root, reader, -1, depthLimit);
    return true;
}

bool ChangeBookmarks(vDKCore& core, const BookmarkChange& change)
{
    if (!change)
        return true;
    // Tried on a copy first: the tree itself changes only when its file can still be saved (or the
    // change makes a tree that could not be saved no larger).
    vFoldPlace trial;
    CopyPlace(trial, core.rootPlace);
    change(trial);
    const int64_t size = CategoryFileSizeOf(trial);
    if (size > maxReadFileSize && size > CategoryFileSizeOf(core.rootPlace))
        return false;
    change(core.rootPlace);
    core.bookmarkChanges.push_back(change);
    return true;
}

AnsiString BookmarkChangeRefusedMessage(const AnsiString& category)
{
    return AnsiString("The change was not made: the bookmarks of the category \"") + category +
           "\" would grow larger than " + IntText(maxReadFileSize >> 20) +
           " MB, the most a category file may hold. Nothing was changed.";
}

bool SaveCategory(vDKCore& core, const AnsiString& folder, const AnsiString& name)
{
    SafeSaveResult result;
    return SaveCategory(core, folder, name, result);
}

bool SaveCategory(vDKCore& core, const AnsiString& folder, const AnsiString& name, SafeSaveResult& result)
{
    result = SafeSaveResult();
    AnsiString why;
    if (!IsValidCategoryName(name, why)) {
        result.outcome = SafeSaveOutcome::refused;
        result.cause = why;
        return false;
    }
    const AnsiString path = CategoryFilePath(folder, name);
    // Saves come with every close of a dialog: a file this process could not read is not written over
    // (nor moved aside) while the user has changed nothing.
    if (core.bookmarkFileRefused && core.bookmarkChanges.empty()) {
        result.outcome = SafeSaveOutcome::refused;
        return false;
    }
    // Other programs' panels save this file too: its read, the merge and the write run under the lock
    // they all take, or another's save could land between this read and this write and be lost.
    SafeSaveLock lock(path);
    if (!lock.Acquired()) {
        result.outcome = SafeSaveOutcome::busy;
        result.cause = "another program was saving it";
        platform::TraceLine("qlvn category \"" + name.str() + "\": the save lock was held past the wait");
        return false;
    }

    // What the file holds now. Only a file that reads whole is merged; a refused one is not taken in
    // part (the save below keeps it aside as ".bad"), nor is its ".bak" copy, which is older than what
    // this process holds.
    StructTXTReader reader;
    AnsiString disk;
    CheckLines diskLines = CheckLines::none;
    bool dropsBlocks = false;
    const SafeLoadSource source = LoadFileSafely(
        path, disk,
        [&reader, &dropsBlocks](const AnsiString& text) {
            return ParseCategoryFile(text, reader, &dropsBlocks);
        },
        &diskLines);
    if (source == SafeLoadSource::file && dropsBlocks) {
        // The file reads, but holds blocks its tree leaves out: written over, what they hold would be
        // gone for good. It stays as it is while the user has changed nothing, and is kept aside as
        // ".bad" before a change of the user's replaces it.
        if (core.bookmarkChanges.empty()) {
            result.outcome = SafeSaveOutcome::refused;
            return false;
        }
        KeepAsideAtNextSave(path);
    }
    if (source == SafeLoadSource::file && disk != core.bookmarkFileText) {
        // Another panel saved since: its tree, with this process's changes applied again. The group
        // bar's rows are this panel's own.
        const int32_t row = core.groupBarRow;
        const int32_t topRow = core.groupBarTopRow;
        BuildPlaceTree(core.rootPlace, reader, -1);
        core.groupBarRow = row;
        core.groupBarTopRow = topRow;
        for (const BookmarkChange& change : core.bookmarkChanges) {
            try {
                change(core.rootPlace);
            } catch (...) {
                // A change that no longer finds what it changed changes nothing.
            }
        }
        core.bookmarkFileText = disk;
    }

    const AnsiString text = CategoryFileText(core);
    // Every dialog that closes saves: a file that already holds this text, with its check lines, is
    // left as it is. One written before they existed gets them.
    if (source == SafeLoadSource::file && diskLines == CheckLines::valid && text == disk) {
        core.bookmarkFileText = text;
        core.bookmarkChanges.clear();
        result.outcome = SafeSaveOutcome::saved;
        return true;
    }
    // Framed by the check lines, as the settings file is: a file cut short or with a byte changed is
    // then refused whole and its ".bak" copy read. Nothing is written for a text that would not load
    // back as itself (a caption holding a line end followed by what reads as a check line) or whose
    // file would be too large to be read.
    result = SaveFileReporting(path, text);
    if (!result.Saved())
        return false; // the changes stay kept: the next save applies them again if need be
    core.bookmarkFileText = text;
    core.bookmarkChanges.clear();
    core.bookmarkFileRefused = false;
    return true;
}

namespace {

// The category files whose user was told that their saves fail, until one succeeds again: told once.
// Made on first use, so that loading the library runs nothing.
bool FirstFailure(const AnsiString& path, bool failing)
{
    static std::mutex failedLock;
    static std::set<std::string> failedTold;
    std::lock_guard<std::mutex> guard(failedLock);
    if (!failing) {
        failedTold.erase(path.str());
        return false;
    }
    return failedTold.insert(path.str()).second;
}

} // namespace

AnsiString SaveCategoryChanges(vDKCore& core, const AnsiString& folder, const AnsiString& name)
{
    const bool waiting = !core.bookmarkChanges.empty();
    SafeSaveResult result;
    const bool saved = SaveCategory(core, folder, name, result);
    const AnsiString path = CategoryFilePath(folder, name);
    if (saved || !waiting) {
        if (saved)
            FirstFailure(path, false);
        return result.notice;
    }
    if (result.outcome == SafeSaveOutcome::refused) {
        // Never to be written as it stands: the tree goes back to what the file holds.
        const bool tooLarge = CategoryFileSizeOf(core.rootPlace) > maxReadFileSize;
        platform::TraceLine("qlvn category \"" + name.str() + "\": changes undone, " +
                            (tooLarge ? std::string("too large") : result.cause.str()));
        LoadCategory(core, folder, name);
        return CategorySaveFailedMessage(name, tooLarge, result.cause);
    }
    // Not written yet: another program holds the file open or the disk refused a step. The changes
    // stay applied and kept, and the next save (the next change, the dialog's close) writes them. A
    // moment's sharing is no news; a step that failed is told once, with its cause.
    if (result.outcome == SafeSaveOutcome::busy || !FirstFailure(path, true))
        return result.notice;
    return CategoryNotSavedYetMessage(name, result.cause) + (result.notice.IsEmpty() ? "" : " ") +
           result.notice;
}

AnsiString CategorySaveFailedMessage(const AnsiString& category, bool tooLarge, const AnsiString& cause)
{
    const AnsiString why = tooLarge
                               ? AnsiString(" would grow larger than ") + IntText(maxReadFileSize >> 20) +
                                     " MB, the most a category file may hold"
                           : cause.IsEmpty() ? AnsiString(" could not be written")
                                             : AnsiString(" could not be written: ") + cause;
    return AnsiString("The change was not made: the file of the bookmark category \"") + category + "\"" +
           why + ". The bookmarks are shown as the file holds them.";
}

AnsiString CategoryNotSavedYetMessage(const AnsiString& category, const AnsiString& cause)
{
    return AnsiString("The bookmarks of the category \"") + category + "\" are not saved yet: " + cause +
           ". The panel keeps the changes and saves them with the next change, or when the dialog closes; "
           "check that the bookmarks folder can be written to and the disk has room.";
}

AnsiString CategoryChangesLostMessage(const AnsiString& category, const AnsiString& fileName,
                                      const AnsiString& cause)
{
    return AnsiString("The last changes to the bookmark category \"") + category +
           "\" are lost: the dialog closed and its file \"" + fileName + "\" could not be written (" +
           (cause.IsEmpty() ? AnsiString("a step of the save failed") : cause) +
           "). Check that no other program holds the file open, that the bookmarks folder can be written to "
           "and the disk has room.";
}

// --- Export and import ---

AnsiString ExportText(vFoldPlace& node, bool singleGroup)
{
    return "CAT{" + node.GetAsText("foldPlaces") + (singleGroup ? ";}singleGrp;" : ";}main;");
}

bool ExportBookmarks(const AnsiString& fileName, vFoldPlace& node, bool singleGroup)
{
    const AnsiString text = ExportText(node, singleGroup);
    if (int64_t(text.str().size()) > maxImportFileSize)
        return false; // no import would read it back
    // Written whole or not at all; an export file keeps no ".bak" copy of what it replaced.
    if (!SaveBytesSafely(fileName, text.str()))
        return false;
    platform::RemoveFile(SafeSaveBackupName(fileName).str());
    return true;
}

ImportResult ImportBookmarksText(vFoldPlace& root, const AnsiString& text, int32_t position)
{
    if (int64_t(text.str().size()) > maxImportFileSize)
        return ImportResult::tooLarge;
    StructTXTReader reader;
    Structure structure;
    const bool whole = ParseWhole(text, reader, &structure);
    // A text nested deeper than the reader goes is refused for its depth, not as damaged.
    if (structure.whole && structure.maxDepth > int64_t(maxImportDepth) + 1)
        return ImportResult::tooDeep;
    if (!whole)
        return ImportResult::damaged;

    // Everything is built beside the tree first: nothing of it changes unless all of it is read. The
    // groups are named once, when the tree takes them over: a text of many "CAT" blocks costs no
    // naming among the groups built before each.
    vFoldPlace built;
    Inserter append(built.subPlaces, -1);
    bool found = false;
    for (FOBJLIST<StructTXTReader>::Node* c = reader.children.Head; c; c = c->Next) {
        StructTXTReader& block = *c->Item;
        if (block.type != "CAT")
            continue;
        found = true;
        if (block.Name == "singleGrp") {
            // The exported group itself: its keys are the block's prefixed ones, its places the
            // block's "SUBM" blocks.
            auto group = std::make_unique<vFoldPlace>(&built);
            ReadPlaceKeys(*group, block, "foldPlaces");
            BuildPlaceTree(*group, block, -1);
            append.Insert(group.release());
        } else {
            BuildChildren(built, block, append, nullptr, INT32_MAX);
        }
    }
    if (!found)
        return ImportResult::nothing;
    if (position == -1)
        root.subPlaces.Clear();
    AdoptChildren(root, built.subPlaces, position);
    return ImportResult::imported;
}

ImportResult ImportBookmarksFile(vFoldPlace& root, const AnsiString& fileName, int32_t position)
{
    // Measured before anything is read: a file too large is never taken into memory.
    TSearchRec rec;
    const bool listed = FindFirst(fileName, faAnyFile & ~faDirectory, rec) == 0;
    const int64_t size = listed ? rec.Size : -1;
    FindClose(rec);
    if (size > maxImportFileSize)
        return ImportResult::tooLarge;
    std::string bytes;
    switch (ReadFileWithinLimit(fileName, bytes)) {
    case FileRead::read:
        break;
    case FileRead::missing:
        return ImportResult::nothing;
    case FileRead::refused:
        return ImportResult::nothing; // unreadable: read as an empty text, which holds no "CAT" block
    }
    return ImportBookmarksText(root, AnsiString(std::move(bytes)), position);
}

AnsiString ImportResultMessage(ImportResult result, const AnsiString& fileName)
{
    const AnsiString head = AnsiString("The bookmarks of \"") + fileName + "\" were not imported: ";
    switch (result) {
    case ImportResult::tooLarge:
        return head + "the file is larger than " + IntText(maxImportFileSize >> 20) +
               " MB, the most an import reads. Nothing was changed.";
    case ImportResult::tooDeep:
        return head + "its bookmarks are nested deeper than " + IntText(maxImportDepth) +
               " levels. Nothing was changed.";
    case ImportResult::damaged:
        return head + "the file is damaged or is no bookmark export file. Nothing was changed.";
    case ImportResult::imported:
    case ImportResult::nothing:
        break;
    }
    return AnsiString();
}

// --- Moving items ---

void MoveItemToInsertionLine(FOBJLIST<vFoldPlace>& list, int32_t from, int32_t to)
{
    const int32_t n = list.Count;
    if (from < 0 || from >= n || to < 0 || to == from)
        return;
    PlaceNode* moved = nullptr;
    PlaceNode* before = nullptr; // the node that stood at index to; null for the end
    int32_t i = 0;
    for (PlaceNode* p = list.Head; p; p = p->Next, ++i) {
        if (i == from)
            moved = p;
        if (i == to)
            before = p;
    }
    if (to == from + 1) {
        list.MoveDown(moved);
        return;
    }
    if (to == from - 1) {
        list.MoveUp(moved);
        return;
    }
    // Out of the chain without its element, then in again right before the node that stood at to.
    vFoldPlace* item = moved->Item;
    moved->Owns = 0;
    list.Current = moved;
    list.DeleteCurrent();
    if (!before) {
        list.Add(item);
    } else if (before->Prev) {
        list.Add(item, before->Prev);
    } else {
        list.Add(item, before);
        list.MoveUp(list.Current);
    }
}

bool MoveBookmark(FOBJLIST<vFoldPlace>& list, vFoldPlace* item, bool up)
{
    return SwapWithNeighbour(list, item, up);
}

bool MoveRecentItem(FOBJLIST<vOneDir>& list, vOneDir* item, bool up)
{
    return SwapWithNeighbour(list, item, up);
}

// --- Categories ---

std::vector<AnsiString> ListCategories(const AnsiString& folder)
{
    std::vector<AnsiString> names;
    TSearchRec rec;
    for (int found = FindFirst(CategoryFilePath(folder, "*"), faAnyFile, rec); found == 0;
         found = FindNext(rec)) {
        const std::string& leaf = rec.Name.str();
        // A folder is no category; nor is a name the mask took through a short name ("x.qlbx").
        if ((rec.Attr & faDirectory) || !EndsWithQlb(leaf) || leaf.size() == 4)
            continue;
        names.push_back(AnsiString(leaf.substr(0, leaf.size() - 4)));
    }
    FindClose(rec);
    return names;
}

AnsiString NewCategoryName(const AnsiString& folder)
{
    for (int64_t n = 0; n < INT32_MAX; ++n) {
        AnsiString name = AnsiString("Category") + IntText(n);
        const AnsiString path = CategoryFilePath(folder, name);
        // A ".bak" copy left without its file would be read when the new file is refused.
        if (!FileExists(path) && !FileExists(SafeSaveBackupName(path)))
            return name;
    }
    return AnsiString();
}

CategoryRename RenameCategoryFile(const AnsiString& folder, const AnsiString& from, const AnsiString& to)
{
    AnsiString why;
    if (!IsValidCategoryName(to, why))
        return CategoryRename::invalidName;
    const AnsiString oldPath = CategoryFilePath(folder, from);
    const AnsiString newPath = CategoryFilePath(folder, to);
    const bool sameFile = SamePathIgnoringCase(oldPath, newPath);
    // Never over another category's file, not even when this one has none yet: its next save would
    // write over that category.
    if (!sameFile && FileExists(newPath))
        return CategoryRename::exists;
    if (!IsValidCategoryName(from, why) || !FileExists(oldPath))
        return CategoryRename::nameOnly;
    if (oldPath == newPath)
        return CategoryRename::renamed;
    if (!platform::MoveReplacing(oldPath.str(), newPath.str()))
        return CategoryRename::failed;
    // The copy of the previous content goes along; a stale one of the new name does not stay.
    const AnsiString oldBackup = SafeSaveBackupName(oldPath);
    const AnsiString newBackup = SafeSaveBackupName(newPath);
    if (sameFile)
        return CategoryRename::renamed;
    if (!FileExists(oldBackup) || !platform::MoveReplacing(oldBackup.str(), newBackup.str()))
        platform::RemoveFile(newBackup.str());
    return CategoryRename::renamed;
}

bool DeleteCategoryFile(const AnsiString& folder, const AnsiString& name)
{
    AnsiString why;
    if (!IsValidCategoryName(name, why))
        return false;
    const AnsiString path = CategoryFilePath(folder, name);
    if (!FileExists(path))
        return false;
    platform::RemoveFile(path.str());
    // Its copy too: a load of that name would take the copy for the missing file.
    platform::RemoveFile(SafeSaveBackupName(path).str());
    return !FileExists(path);
}
