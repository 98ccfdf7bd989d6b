/*
 * Converts the configuration's value records to settings text and back. Writers build their output
 * from Entry or from quoted pieces, readers fetch the same prefixed keys through Value, and both
 * directions share the number, boolean and code-list helpers at the top, so a key or format
 * changed on one side must change on the other. A recent list keeps its newest entry at the head;
 * adding, trimming and writing all rely on that order. A bookmark place writes its sub-places
 * recursively but reads only its own keys.
 */
#include "hooklib/Foldvalues.h"

#include "platform/Codepage.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

AnsiString IntText(int64_t n)
{
    return AnsiString(std::to_string(n));
}

// prefix key "=" value ";"
AnsiString Entry(const AnsiString& prefix, const char* key, const AnsiString& value)
{
    // The value goes in without quotes, so the callers pass numbers and booleans only; text values
    // are quoted where they are written.
    return prefix + key + "=" + value + ";";
}

AnsiString Value(StructTXTReader& block, const AnsiString& prefix, const char* key)
{
    return block.values.GetValue(prefix + key);
}

// Most units a joined recent list may hold: a longer code list would read back as no list at all.
constexpr size_t MaxJoinedUnits = size_t(MaxCodeListPieces);

} // namespace

AnsiString WideStringToCodes(const WideString& text)
{
    std::string out;
    // Six characters per unit cover the longest case, five digits and a comma as in "65535,", so
    // the appends below never have to reallocate.
    out.reserve(text.str().size() * 6);
    bool first = true;
    for (char16_t unit : text.str()) {
        if (!first)
            out += ',';
        first = false;
        out += std::to_string(unsigned(unit));
    }
    return AnsiString(out);
}

WideString CodesToWideString(const AnsiString& codes)
{
    const std::string& s = codes.str();
    if (s.empty())
        return WideString();
    // One more than the number of commas, so "65,66" counts 2. The count is finished before any
    // piece is converted, because a list over the limit is dropped whole, not cut.
    size_t pieces = 1;
    for (char c : s)
        if (c == ',' && ++pieces > size_t(MaxCodeListPieces))
            return WideString();
    std::u16string out;
    out.reserve(pieces);
    size_t start = 0;
    // The index runs one past the last character so that the end of the string closes the final
    // piece as a comma would. For "65,66" the pieces close at 2 and at 5 and give "AB".
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i < s.size() && s[i] != ',')
            continue;
        // The mask keeps the low 16 bits: 65601 becomes 65 and -1 becomes 0xFFFF. 65536 becomes 0
        // and so ends the text too.
        auto unit = char16_t(uint32_t(TextToInt(AnsiString(s.substr(start, i - start)))) & 0xFFFFu);
        if (unit == 0)
            break;
        out += unit;
        start = i + 1;
    }
    return WideString(out);
}

int32_t TextToInt(const AnsiString& text)
{
    const std::string& s = text.str();
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        negative = s[i++] == '-';
    // Held in 64 bits and clamped at each digit, so a digit run of any length cannot overflow it.
    // The clamp is 2147483648, one above INT32_MAX, because its negation is exactly INT32_MIN.
    int64_t n = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        n = n * 10 + (s[i] - '0');
        if (n > int64_t(INT32_MAX) + 1)
            n = int64_t(INT32_MAX) + 1; // far enough: the bound is all that is left to decide
    }
    if (negative)
        return int32_t(-n);
    // Only the positive side needs this cut: "2147483648" arrives here one above INT32_MAX, while
    // "-2147483648" has already returned as INT32_MIN.
    return n > INT32_MAX ? INT32_MAX : int32_t(n);
}

bool IsTrueText(const AnsiString& text)
{
    return text == "true" || text == "True";
}

bool ReadBoolDefault(StructTXTReader& block, const AnsiString& key, bool fallback)
{
    AnsiString value = block.values.GetValue(key);
    if (value.IsEmpty())
        return fallback;
    // IsTrueText alone rejects "1", so sortAscending, which is read without this function, takes
    // "1" as false.
    return IsTrueText(value) || value == "1";
}

const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

AnsiString CommentCopy(const AnsiString& text)
{
    std::string s = text.str();
    for (char& c : s)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return AnsiString(s);
}

AnsiString CommentCopy(const WideString& text)
{
    return CommentCopy(AnsiString(platform::WideToAnsi(text.str())));
}

AnsiString RecordNameOf(const StructTXTReader& block)
{
    std::string name;
    // The cast matters where char is signed: bytes from 0x80 up would compare as negative and be
    // dropped with the control characters.
    for (char c : block.Name.str())
        if (std::string_view("'\"/{};, ").find(c) == std::string_view::npos && uint8_t(c) >= 0x20)
            name += c;
    return AnsiString(name);
}

// --- vViewSettings ---

vViewSettings::~vViewSettings() {}

void vViewSettings::ReadFrom(StructTXTReader& block, const AnsiString& prefix)
{
    // An absent listType becomes 0 here, not the ViewModeKeep that a new object starts with.
    listType = TextToInt(Value(block, prefix, "listType"));
    sortType = TextToInt(Value(block, prefix, "sortType"));
    lastFocusIndex = TextToInt(Value(block, prefix, "lastFocusIndex"));
    sortAscending = IsTrueText(Value(block, prefix, "sortAscending"));
}

AnsiString vViewSettings::GetAsText(const AnsiString& prefix)
{
    return Entry(prefix, "listType", IntText(listType)) + Entry(prefix, "sortType", IntText(sortType)) +
           Entry(prefix, "lastFocusIndex", IntText(lastFocusIndex)) +
           Entry(prefix, "sortAscending", BoolText(sortAscending));
}

// --- vOneDir ---

vOneDir::~vOneDir() {}

WideString vOneDir::GetDir() const
{
    // Entries made by ReadFrom, AddItem or Assign of a recent list carry only a name, so for them
    // this gives the name.
    return path.IsEmpty() ? name : path;
}

// --- vRecentCollection ---

vRecentCollection::~vRecentCollection() {}

void vRecentCollection::ReadFrom(StructTXTReader& block, const AnsiString& prefix, bool noCounts)
{
    items.Clear();
    FOBJLIST<WideString> names;
    SplitWide(CodesToWideString(Value(block, prefix, "Itms")), names, u'*');
    for (WideString* n = names.GetFirst(); n; n = names.GetNext())
        items.Add(new vOneDir(*n));
    if (noCounts)
        return;
    const std::string counts = Value(block, prefix, "UseC").str();
    size_t start = 0;
    vOneDir* item = items.GetFirst();
    // Walks pieces and items in step until either runs out: items without a piece keep the 0 they
    // were built with, and surplus pieces are ignored. An empty piece counts as 0, so "3**7" gives
    // 3, 0 and 7.
    for (size_t i = 0; item && !counts.empty() && i <= counts.size(); ++i) {
        if (i < counts.size() && counts[i] != '*')
            continue;
        item->useCount = TextToInt(AnsiString(counts.substr(start, i - start)));
        start = i + 1;
        item = items.GetNext();
    }
}

AnsiString vRecentCollection::GetAsText(const AnsiString& prefix, bool noCounts)
{
    // The names are joined in UTF-16 and coded from there, so no character is lost to the code page.
    // Entries that would make the list longer than a code list can hold stay out (the oldest go).
    std::u16string joined;
    AnsiString countsText;
    int32_t n = 0;
    // Runs from the newest entry, so stopping at either limit drops the tail. The loop ends at the
    // first name that does not fit instead of trying shorter ones after it, and each name is added
    // together with its count, which keeps the two lists paired.
    for (FOBJLIST<vOneDir>::Node* node = items.Head; node; node = node->Next, ++n) {
        const vOneDir* item = node->Item;
        if (writeLimit >= 0 && n >= writeLimit)
            break;
        const std::u16string& name = item->name.str();
        // The "*" takes a unit of the code list as well: a name of 10 units adds 11 unless it is
        // the first.
        size_t added = name.size() + (n > 0 ? 1 : 0);
        if (joined.size() + added > MaxJoinedUnits)
            break;
        if (n > 0) {
            joined += u'*';
            countsText += "*";
        }
        joined += name;
        countsText += IntText(item->useCount);
    }
    // The line feed closes the "//" copy; without it the UseC key added next would be part of the
    // comment.
    AnsiString text = prefix + "Itms='" + WideStringToCodes(WideString(joined)) + "';//" +
                      CommentCopy(WideString(joined)) + "\n";
    if (!noCounts)
        text += prefix + "UseC='" + countsText + "';";
    return text;
}

std::u16string vRecentCollection::KeyOf(const WideString& path)
{
    std::u16string s = path.str();
    // Only one backslash goes, so "C:\Temp\" and "c:\temp" share the key "c:\temp", and "C:\"
    // becomes "c:".
    if (!s.empty() && s.back() == u'\\')
        s.pop_back();
    return platform::WideLower(s);
}

int32_t vRecentCollection::IndexOf(const WideString& path)
{
    const std::u16string key = KeyOf(path);
    int32_t i = 0;
    for (FOBJLIST<vOneDir>::Node* n = items.Head; n; n = n->Next, ++i)
        if (KeyOf(n->Item->name) == key)
            return i;
    return -1;
}

bool vRecentCollection::AddItem(const WideString& path)
{
    // "*" separates the entries in the stored text, so a path holding one would be read back as
    // several entries.
    if (path.str().find(u'*') != std::u16string::npos)
        return false;
    int32_t at = IndexOf(path);
    // The old entry is deleted, not moved, so the new spelling of the path wins and its use count
    // starts again at 0.
    if (at >= 0)
        items.DeleteRange(at, at);
    items.Add(new vOneDir(path));
    // Linked at the tail, then walked to the front: the list has no insert before its head.
    FOBJLIST<vOneDir>::Node* node = items.Tail;
    while (node->Prev)
        items.MoveUp(node);
    // A negative limit turns the cut off. With limit 15 and 16 items the range is 15 to 15, the
    // tail alone; limit 0 removes the new entry too, and the result is still true.
    if (items.Count > limit && limit >= 0)
        items.DeleteRange(limit, items.Count - 1);
    return true;
}

bool vRecentCollection::RemoveItem(const WideString& path)
{
    int32_t at = IndexOf(path);
    if (at < 0)
        return false;
    items.DeleteRange(at, at);
    return true;
}

void vRecentCollection::Assign(vRecentCollection& other)
{
    // The items are cleared before copying, so assigning a list to itself would empty it.
    if (&other == this)
        return;
    items.Clear();
    for (FOBJLIST<vOneDir>::Node* n = other.items.Head; n; n = n->Next) {
        auto* copy = new vOneDir(n->Item->name);
        copy->useCount = n->Item->useCount;
        items.Add(copy);
    }
}

void vRecentCollection::MarkListedIn(vRecentCollection& list, vRecentCollection& other)
{
    // The set holds the exact GetDir texts, not KeyOf keys, so "C:\A" and "C:\A\" differ here
    // although AddItem treats them as one entry.
    std::unordered_set<std::u16string> listed;
    for (FOBJLIST<vOneDir>::Node* n = other.items.Head; n; n = n->Next)
        listed.insert(n->Item->GetDir().str());
    for (FOBJLIST<vOneDir>::Node* n = list.items.Head; n; n = n->Next)
        n->Item->listedMark = listed.count(n->Item->GetDir().str()) ? 1 : 0;
}

// --- vFoldPlace ---

vFoldPlace::~vFoldPlace() {}

void vFoldPlace::ReadFrom(StructTXTReader& block, const AnsiString& prefix)
{
    vViewSettings::ReadFrom(block, prefix);
    filter = Value(block, prefix, "filter");
    caption = Value(block, prefix, "caption");
    path = CodesToWideString(Value(block, prefix, "path"));
    imageDll = CodesToWideString(Value(block, prefix, "imageDll"));
    imageIndex = TextToInt(Value(block, prefix, "imageIndex"));
    name = WideString(Value(block, prefix, "name"));
}

AnsiString vFoldPlace::GetAsText(const AnsiString& prefix)
{
    AnsiString text = vViewSettings::GetAsText(prefix);
    // filter, caption and name are written as plain text and read back without decoding; only path
    // and imageDll go through code lists.
    text += prefix + "filter='" + filter + "';";
    text += prefix + "path='" + WideStringToCodes(path) + "';";
    text += prefix + "imageDll='" + WideStringToCodes(imageDll) + "';";
    text += prefix + "imageIndex='" + IntText(imageIndex) + "';";
    text += prefix + "caption='" + caption + "';";
    text += prefix + "name='" + AnsiString(name) + "';";
    int32_t i = 0;
    // A sub-place needs no prefix because its SUBM block already keeps its keys apart from the
    // parent's. The call recurses, so deeper places nest inside that block, and i starts from 0 at
    // each level.
    for (FOBJLIST<vFoldPlace>::Node* n = subPlaces.Head; n; n = n->Next, ++i)
        text += "SUBM{" + n->Item->GetAsText(AnsiString()) + ";}m" + IntText(i) + ";\n";
    return text;
}

// --- vFoldSzSet ---

vFoldSzSet::~vFoldSzSet() {}

void vFoldSzSet::ReadFrom(StructTXTReader& block, const AnsiString& prefix)
{
    OBJEQU_HOLDER& v = block.values;
    rememberSize = ReadBoolDefault(block, prefix + "rememberSize", false);
    rememberPos = ReadBoolDefault(block, prefix + "rememberPos", false);
    auto read = [&](const char* key, int32_t fallback) {
        AnsiString value = v.GetValue(prefix + key);
        // The empty test has to come first, since TextToInt would turn an absent key into 0; a
        // stored "0" is not empty and stays 0.
        return value.IsEmpty() ? fallback : TextToInt(value);
    };
    xPos = read("xPos", 200);
    yPos = read("yPos", 200);
    w = read("w", 60);
    h = read("h", 50);
}

AnsiString vFoldSzSet::GetAsText(const AnsiString& prefix)
{
    return Entry(prefix, "rememberSize", BoolText(rememberSize)) +
           Entry(prefix, "rememberPos", BoolText(rememberPos)) + Entry(prefix, "xPos", IntText(xPos)) +
           Entry(prefix, "yPos", IntText(yPos)) + Entry(prefix, "w", IntText(w)) +
           Entry(prefix, "h", IntText(h));
}
