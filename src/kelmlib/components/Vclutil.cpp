#include "kelmlib/components/Vclutil.h"

#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Usefullib.h"

#include "platform/Fileio.h"
#include "platform/Filemove.h"
#include "platform/Localtime.h"

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace {

// The local time of the moment packed as the file search packs it: date in the high 16 bits, time in
// the low 16. A year the packing cannot hold gives 0, which reads back as no date.
int32_t PackedLocalTime(const platform::LocalTime& t)
{
    if (t.year < 1980 || t.year > 1980 + 127)
        return 0;
    uint32_t date = uint32_t(t.year - 1980) << 9 | uint32_t(t.month) << 5 | uint32_t(t.day);
    uint32_t time = uint32_t(t.hour) << 11 | uint32_t(t.minute) << 5 | uint32_t(t.second / 2);
    return int32_t(date << 16 | time);
}

std::string_view View(const AnsiString& s)
{
    return std::string_view(s.str());
}

// The name after the path's last folder separator, in lower case as the records keep it.
AnsiString LowerLeafName(const AnsiString& path)
{
    const std::string& p = path.str();
    size_t cut = p.find_last_of("\\/:");
    vFileRec leaf;
    leaf.SetName(kl(AnsiString(cut == std::string::npos ? p : p.substr(cut + 1))));
    return leaf.LowerName;
}

// The whole file as text; false when it cannot be read whole, is too long for a text, or holds a
// zero byte (no text of names does).
bool ReadOrderFile(const AnsiString& fileName, AnsiString& text)
{
    std::FILE* file = platform::OpenFile(fileName.str(), "rb");
    if (!file)
        return false;
    std::string bytes;
    bool whole = true;
    try {
        // In pieces until the end: no size is taken from the file first.
        char piece[16384];
        for (size_t n; whole && (n = std::fread(piece, 1, sizeof piece, file)) > 0;) {
            whole = bytes.size() + n < size_t(INT32_MAX);
            if (whole)
                bytes.append(piece, n);
        }
        whole = whole && !std::ferror(file);
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    std::fclose(file);
    if (!whole || bytes.find('\0') != std::string::npos)
        return false;
    text = AnsiString(bytes);
    return true;
}

// Writes the text to a new file beside the target, then puts it in the target's place, so that the
// old file stays whole until the new one is. The new file's name begins with "#", so that the
// folder's listings pass over one that a failure left behind.
bool ReplaceFileText(const AnsiString& target, const AnsiString& text)
{
    const std::string& path = target.str();
    size_t cut = path.find_last_of("\\/:");
    size_t leaf = cut == std::string::npos ? 0 : cut + 1;
    const AnsiString fresh(path.substr(0, leaf) + "#" + path.substr(leaf) + ".new");
    const kl bytes(text);
    bool done = bytes.SaveToFile(fresh, 0, text.Length());
    done = done && platform::MoveReplacing(fresh.str(), path);
    if (!done)
        platform::RemoveFile(fresh.str());
    return done;
}

} // namespace

// ---- Record lists ---------------------------------------------------------------------------------

vFileRec* FindByLowerName(FOBJLIST<vFileRec>& list, const AnsiString& lowerName)
{
    for (auto* node = list.Head; node; node = node->Next)
        if (node->Item->LowerName == lowerName)
            return node->Item;
    return nullptr;
}

void AddCopy(FOBJLIST<vFileRec>& list, const vFileRec& record)
{
    auto copy = std::make_unique<vFileRec>();
    copy->Name = record.Name;
    copy->LowerName = record.LowerName;
    copy->Id = record.Id;
    copy->FileSize = record.FileSize;
    copy->FileAttr = record.FileAttr;
    list.Add(copy.get());
    copy.release();
}

void SplitToFileRecs(const kl& text, FOBJLIST<vFileRec>& list, const char* separator, bool skipQuoted,
                     bool keepEmpty)
{
    FOBJLIST<kl> pieces;
    kl(text).SplitByStr(pieces, separator, keepEmpty, skipQuoted);
    for (auto* node = pieces.Head; node; node = node->Next) {
        auto record = std::make_unique<vFileRec>();
        record->SetName(*node->Item);
        list.Add(record.get());
        record.release();
    }
}

// ---- Listing --------------------------------------------------------------------------------------

void FillFileRecord(vFileRecord& record, const TSearchRec& found)
{
    const platform::LocalTime written = platform::LocalTimeOf(found.WriteTime);
    FillFileRecord(record, PackedLocalTime(written), kl(found.Name), found.Size, uint32_t(found.Attr),
                   written);
}

vMaskList::vMaskList(const AnsiString& masks)
{
    kl(masks).SplitByStr(pieces_, ",", true, true);
}

bool vMaskList::Matches(const AnsiString& name) const
{
    for (auto* node = pieces_.Head; node; node = node->Next) {
        const kl& mask = *node->Item;
        // An empty piece takes only an empty name.
        if (mask.count <= 1 ? name.IsEmpty() : MatchMask(mask.data, name.c_str(), '*', '?'))
            return true;
    }
    return false;
}

bool IsSkipMarked(const AnsiString& name)
{
    return !name.IsEmpty() && (name.str()[0] == '#' || name.str()[0] == '@');
}

void FillArrayByFileMask(const AnsiString& pattern, FOBJLIST<vFileRec>& list, int attributes, bool append,
                         bool skipMarked)
{
    if (!append)
        list.Clear();
    const int wanted = attributes == 0 ? faArchive : attributes;
    // The set itself, with read-only, archive or both added to it: the bits of the set and no others
    // but those two.
    const int allowed = wanted | faReadOnly | faArchive;
    TSearchRec found;
    for (int rc = FindFirst(pattern, wanted, found); rc == 0; rc = FindNext(found)) {
        if ((found.Attr & wanted) != wanted || (found.Attr & ~allowed) != 0)
            continue;
        if ((skipMarked && IsSkipMarked(found.Name)) || found.Name == "." || found.Name == "..")
            continue;
        auto record = std::make_unique<vFileRec>();
        FillFileRecord(*record, found);
        list.Add(record.get());
        record.release();
    }
    FindClose(found);
}

// ---- Ordered file lists ---------------------------------------------------------------------------

vDirResorter::vDirResorter() {}

vDirResorter::~vDirResorter() {}

void vDirResorter::Resort(const AnsiString& orderFile, bool scan)
{
    if (scan)
        FillArrayByFileMask(GetFilePathPart(orderFile, 0) + "\\" + Mask.ToAnsiString(), FileList, 0, true,
                            true);

    AnsiString order;
    bool readable = true;
    if (!FileExists(orderFile)) {
        for (auto* node = FileList.Head; node; node = node->Next)
            AddCopy(SortList, *node->Item);
    } else {
        // A file that cannot be read whole counts as empty, as does an empty one: no names.
        readable = ReadOrderFile(orderFile, order);
        if (!order.IsEmpty())
            SplitToFileRecs(kl(order), SortList, "\r\n", false, true);

        // Every name is looked up in an index made once, so the merge costs one step per record. The
        // order file is none of the ordered files: a line that names it has no file.
        const AnsiString self = LowerLeafName(orderFile);
        std::unordered_map<std::string_view, vFileRec*> files;
        for (auto* node = FileList.Head; node; node = node->Next)
            if (node->Item->LowerName != self)
                files.emplace(View(node->Item->LowerName), node->Item); // the first of a name wins
        std::unordered_set<std::string_view> listed;
        for (auto* node = SortList.Head; node; node = node->Next)
            listed.insert(View(node->Item->LowerName));

        // New files go last, in the order found.
        for (auto* node = FileList.Head; node; node = node->Next) {
            const vFileRec& file = *node->Item;
            if (file.LowerName == self || listed.count(View(file.LowerName)))
                continue;
            AddCopy(SortList, file);
            listed.insert(View(SortList.Tail->Item->LowerName));
        }

        for (auto* node = SortList.Head; node;) {
            auto* next = node->Next;
            vFileRec& entry = *node->Item;
            auto hit = files.find(View(entry.LowerName));
            if (hit == files.end()) {
                AddCopy(LostList, entry);
                SortList.Current = node;
                SortList.DeleteCurrent();
            } else {
                const vFileRec& file = *hit->second;
                entry.Name = file.Name; // the spelling on disk
                entry.LowerName = file.LowerName;
                entry.FileSize = file.FileSize;
                entry.FileAttr = file.FileAttr;
                entry.Id = file.Id;
            }
            node = next;
        }
    }

    // The user's order is never written over with what its failed read left.
    if (!readable)
        return;
    const AnsiString folder = GetFilePathPart(orderFile, 0);
    if (!folder.IsEmpty())
        ForceDirs(kl(folder));
    ReplaceFileText(orderFile, SortList.Join("\r\n"));
}

bool IsValidFileName(const kl& fileName)
{
    const std::string_view path = fileName.data && fileName.count > 1
                                      ? std::string_view(fileName.data, size_t(fileName.count - 1))
                                      : "";
    // The whole last element: a name without a dot, or with several, is examined whole too.
    const size_t slash = path.rfind('\\');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 32 ||
            std::string_view("'\":<>/\\|?*").find(c) != std::string_view::npos)
            return false;
    return true;
}
