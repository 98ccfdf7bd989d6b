#include "kelmlib/package/Lastopen.h"

#include "kelmlib/base/Kelms.h"
#include "kelmlib/base/Vmsgbox.h"
#include "kelmlib/base/kl.h"
#include "kelmlib/package/Fpacket.h"
#include "kelmlib/package/Saveconfig.h"

#include "classlib/core/FileSys.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Link = LastOpenControl::OneLink;
using LinkNode = FLISTOBJECT<Link>;

// Links the item in front of the head.
void AddAtHead(FOBJLIST<Link>& links, Link* item)
{
    links.Add(item);
    LinkNode* node = links.Tail;
    if (node == links.Head)
        return;
    links.Tail = node->Prev;
    links.Tail->Next = nullptr;
    node->Prev = nullptr;
    node->Next = links.Head;
    links.Head->Prev = node;
    links.Head = node;
    links.Current = node;
    links.CachedIndex = FOBJLIST<Link>::NoCachedIndex;
    links.CachedNode = nullptr;
    ++links.Changes;
}

// The pieces of a stored text: the names between the stars, empty ones left out. False when the
// text holds more than lastOpenMaxNames pieces (empty ones counted, as a split would).
bool SplitStored(const kl& text, std::vector<AnsiString>& names)
{
    const char* p = text.data ? text.data : "";
    const size_t length = std::strlen(p);
    size_t pieces = 0;
    for (size_t start = 0; start < length;) {
        const char* star = static_cast<const char*>(std::memchr(p + start, '*', length - start));
        const size_t end = star ? size_t(star - p) : length;
        if (++pieces > size_t(lastOpenMaxNames))
            return false;
        if (end > start)
            names.emplace_back(p + start, int(end - start));
        start = end + 1;
    }
    return true;
}

// The folder part of a path: everything before its last separator; empty when it has none.
AnsiString FolderOf(const AnsiString& path)
{
    const std::string& s = path.str();
    const size_t cut = s.find_last_of("\\/");
    return cut == std::string::npos ? AnsiString() : AnsiString(s.substr(0, cut));
}

enum class FileState { missing, empty, present };

FileState StateOf(const AnsiString& fileName)
{
    if (!FileExists(fileName))
        return FileState::missing;
    TSearchRec rec;
    const bool found = FindFirst(fileName, faAnyFile, rec) == 0;
    const int64_t size = found ? rec.Size : -1;
    FindClose(rec);
    return size == 0 ? FileState::empty : FileState::present;
}

// Opens the package and saves or loads the list. A load of a file that does not exist or is empty
// reads an empty list and opens nothing, so nothing is made on the disk.
bool SaveOrLoad(LastOpenControl& list, const AnsiString& fileName, const AnsiString& objectName, int tag,
                bool save)
{
    if (!save && StateOf(fileName) != FileState::present) {
        list.Clear();
        return true;
    }
    FPACK pack;
    pack.UseDiskFile();
    if (!pack.Open(fileName, nullptr, 10000, false))
        return false;
    const bool ok = save ? list.SaveTo(&pack, objectName, tag) : list.LoadFrom(&pack, objectName);
    pack.Free();
    return ok;
}

} // namespace

// ---- the list ----------------------------------------------------------------------------------

LastOpenControl::LastOpenControl(int32_t limit) : Limit(limit) {}

void LastOpenControl::Clear()
{
    Links.Clear();
}

bool LastOpenControl::Add(const AnsiString& name, bool remove)
{
    if (name.IsEmpty())
        return false;
    for (LinkNode* node = Links.Head; node != nullptr; node = node->Next) {
        if (CompareNames(node->Item->Name, name) != 0)
            continue;
        if (remove) {
            Links.Current = node;
            Links.DeleteCurrent();
        } else {
            ++node->Item->Hits;
        }
        return true;
    }
    if (!remove)
        AddAtHead(Links, new Link(name));
    return false;
}

bool LastOpenControl::SaveTo(FPACK* pack, const AnsiString& objectName, int tag)
{
    if (pack == nullptr)
        return false;
    Links.Sort();
    const int32_t wanted = std::clamp(Limit, 0, lastOpenMaxNames);
    std::string text;
    int32_t written = 0;
    for (LinkNode* node = Links.Head; node != nullptr && written < wanted; node = node->Next, ++written) {
        text += node->Item->Name.str();
        text += '*';
    }
    const AnsiString stored(text);
    if (!WriteTextObject(*pack, objectName, stored))
        return false;
    ONEOBJECTDESCRIPTOR* record = pack->GetObjectRecByNum(-2);
    if (record == nullptr)
        return false;
    const uint8_t userByte = uint8_t(tag & 0xFF);
    if (record->userByte == userByte)
        return true;
    // The record reaches the file with a second write of the same body, which starts from it.
    record->userByte = userByte;
    return WriteTextObject(*pack, objectName, stored);
}

bool LastOpenControl::LoadFrom(FPACK* pack, const AnsiString& objectName)
{
    if (pack == nullptr)
        return false;
    const kl text = pack->GetStringValue(objectName, nullptr, false);
    if (pack->LastError != packOk && pack->LastError != packNotFound)
        return false;
    std::vector<AnsiString> names;
    if (!SplitStored(text, names))
        return false;
    // Adding the names from the last to the first, each new name in front of the head, would leave
    // every name where its last stored occurrence puts it, counted once per occurrence, spelled as
    // that occurrence. The same without a search of the list per name: the occurrences sorted by
    // name (case ignored) and position, so each name's occurrences lie together, its last one at the
    // end of its run.
    std::vector<size_t> order(names.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return CompareNames(names[a], names[b]) < 0; });
    struct Merged {
        size_t last;
        int32_t hits;
    };
    std::vector<Merged> merged;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i == 0 || CompareNames(names[order[i - 1]], names[order[i]]) != 0)
            merged.push_back({order[i], 0});
        Merged& m = merged.back();
        m.last = std::max(m.last, order[i]);
        ++m.hits;
    }
    std::sort(merged.begin(), merged.end(), [](const Merged& a, const Merged& b) { return a.last < b.last; });
    Clear();
    for (const Merged& m : merged) {
        auto* link = new Link(names[m.last]);
        link->Hits = m.hits;
        Links.Add(link);
    }
    return true;
}

// ---- the holders -------------------------------------------------------------------------------

NAMEDOBJECTSCONTAINER::NAMEDOBJECTSCONTAINER(const AnsiString& name, int32_t limit) : LastOpens(limit)
{
    Name = name;
}

AnsiString NAMEDOBJECTSCONTAINER::ObjectName()
{
    return Name + ".lastOpens";
}

bool NAMEDOBJECTSCONTAINER::SaveCfgTo(SimpleSaveConfig& config)
{
    if (Name.IsEmpty())
        StopMessage("Не задано имя для NAMEDOBJECTSCONTAINER", "Stop");
    if (config.FileName.IsEmpty())
        return false;
    return SaveOrLoad(LastOpens, config.FileName, ObjectName(), 0, true);
}

bool NAMEDOBJECTSCONTAINER::LoadCfgFrom(SimpleSaveConfig& config)
{
    if (Name.IsEmpty())
        StopMessage("Не задано имя для NAMEDOBJECTSCONTAINER", "Stop");
    if (config.FileName.IsEmpty())
        return false;
    return SaveOrLoad(LastOpens, config.FileName, ObjectName(), 0, false);
}

VCLMRU::VCLMRU(const AnsiString& name, int32_t tag, int32_t limit) : Name(name), Tag(tag), LastOpens(limit) {}

bool VCLMRU::SaveLastOpens(const AnsiString& fileName)
{
    if (Name.IsEmpty())
        return false;
    if (!FileExists(fileName)) {
        const AnsiString folder = FolderOf(fileName);
        if (!folder.IsEmpty() && !ForceDirs(kl(folder)))
            return false;
    }
    return SaveOrLoad(LastOpens, fileName, Name, Tag, true);
}

bool VCLMRU::LoadLastOpens(const AnsiString& fileName)
{
    if (Name.IsEmpty())
        return false;
    return SaveOrLoad(LastOpens, fileName, Name, Tag, false);
}
