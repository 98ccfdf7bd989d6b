#include "kelmlib/base/Kelms.h"

#include "kelmlib/base/Fobjlist.h"
#include "kelmlib/base/Kelmswalk.h"
#include "kelmlib/base/Usefullib.h"
#include "kelmlib/base/Vformat.h"
#include "kelmlib/base/kl.h"

#include "platform/Codepage.h"
#include "platform/Fsys2.h"
#include "platform/Localtime.h"
#include "platform/Wildcard.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

uint32_t Attributes(const AnsiString& path)
{
    return platform::PathAttributes(platform::AnsiToWide(path.str()));
}

bool IsFolder(uint32_t attributes)
{
    return attributes != platform::attrUnreadable && (attributes & platform::attrDirectory);
}

// \\server or \\server\share (no trailing backslash): the network root, which no one can make.
template <class Text>
bool IsNetworkRoot(const Text& path)
{
    if (path.size() < 3 || path[0] != '\\' || path[1] != '\\')
        return false;
    return std::count(path.begin() + 2, path.end(), '\\') <= 1;
}

bool NameMatches(FOBJLIST<kl>& masks, const char* name)
{
    for (auto* node = masks.Head; node; node = node->Next) {
        const kl* mask = node->Item;
        bool emptyMask = !mask || !mask->data || mask->count <= 1;
        // An empty mask takes only an empty name, which no entry has.
        if (emptyMask ? !*name : MatchMask(mask->data, name, '*', '?'))
            return true;
    }
    return false;
}

bool NameMatchesW(const vWideWalk& walk, const std::u16string& name)
{
    if (!walk.masks)
        return false;
    // Compared in UTF-16, as the system gives the names: through the code page a name or a mask
    // outside it would turn into question marks and match what it is not.
    // Lowered in the walk's own buffer: most names of a search match nothing, and a name of its own
    // for each would cost the walk an allocation a file.
    std::u16string& lower = walk.lowered;
    lower.assign(name);
    platform::WideLowerInPlace(lower);
    for (auto* node = walk.masks->Head; node; node = node->Next) {
        if (!node->Item)
            continue;
        const std::u16string& mask = node->Item->str();
        if (mask.empty() ? lower.empty() : platform::MatchWildcard(mask, lower))
            return true;
    }
    return false;
}

bool IsDots(const std::u16string& name)
{
    return name == u"." || name == u"..";
}

// The DOS form of a moment's local time, as the run time's find record holds it.
void DosTime(int64_t unixSeconds, uint16_t& time, uint16_t& date)
{
    platform::LocalTime t = platform::LocalTimeOf(unixSeconds);
    if (t.year < 1980) { // before the DOS epoch: its first day
        time = 0;
        date = (1 << 5) | 1;
        return;
    }
    time = uint16_t(t.hour << 11 | t.minute << 5 | t.second / 2);
    date = uint16_t(std::min(t.year - 1980, 127) << 9 | t.month << 5 | t.day);
}

void FillRecord(const platform::FindEntryW& entry, _wffblk& record)
{
    record = _wffblk();
    record.ff_fsize = int32_t(std::min<int64_t>(entry.size, INT32_MAX));
    record.ff_attrib = entry.attributes;
    DosTime(entry.writeTime, record.ff_ftime, record.ff_fdate);
    size_t n = std::min<size_t>(entry.name.size(), 255);
    std::copy_n(entry.name.begin(), n, record.ff_name);
}

void CleanW(const std::u16string& folder, const std::u16string& mask, bool removeFolder)
{
    platform::FolderSearch search;
    platform::FindEntryW entry;
    if (!search.First(folder + u"\\" + mask, entry))
        return;
    do {
        if (IsDots(entry.name))
            continue;
        std::u16string path = folder + u"\\" + entry.name;
        if (!(entry.attributes & platform::attrDirectory))
            platform::RemoveFile(path);
        else if (entry.attributes & platform::attrReparsePoint)
            platform::RemoveFolder(path); // the link only: what it leads to is not ours to clean
        else
            CleanW(path, mask, true);
    } while (search.Next(entry));
    search.Close();
    if (removeFolder)
        platform::RemoveFolder(folder);
}

} // namespace

bool MatchMask(const char* mask, const char* text, char any, char one)
{
    if (!mask || !*mask)
        return true;
    if (!text)
        text = "";
    // After a mismatch only the latest "any" needs to take one more character: an earlier one could
    // only give a match that the latest one can give too. So there is no backtracking tree.
    const char* starMask = nullptr;
    const char* starText = nullptr;
    while (*text) {
        if (*mask && *mask == any) {
            starMask = ++mask;
            starText = text;
        } else if (*mask && (*mask == *text || *mask == one)) {
            ++mask;
            ++text;
        } else if (starMask) {
            mask = starMask;
            text = ++starText;
        } else {
            return false;
        }
    }
    while (*mask && *mask == any)
        ++mask;
    return !*mask;
}

namespace KELMS {
bool DirExists(const kl& path)
{
    return IsFolder(Attributes(path.ToAnsiString()));
}
} // namespace KELMS

bool DirExistsW(const WideString& path)
{
    return !path.IsEmpty() && IsFolder(platform::PathAttributes(path.str()));
}

bool FileExistsW(const WideString& path)
{
    if (path.IsEmpty())
        return false;
    platform::FolderSearch search;
    platform::FindEntryW entry;
    return search.First(path.str(), entry) && !(entry.attributes & platform::attrDirectory);
}

WideString ExcludeTrailingBackslashW(const WideString& path)
{
    const std::u16string& s = path.str();
    if (!s.empty() && s.back() == u'\\')
        return WideString(s.substr(0, s.size() - 1));
    return path;
}

bool ForceDirs(const kl& path)
{
    std::string p = path.ToAnsiString().str();
    if (p.empty())
        return false;
    // Trailing backslashes go; leading ones stay: one means the drive's root, two a network path, and
    // without them the path would turn into one below the current folder.
    size_t lead = std::min<size_t>(p.find_first_not_of('\\'), 2);
    p.erase(p.find_last_not_of('\\') + 1);
    if (p.empty())
        return true; // only backslashes: the root
    p = std::string(lead, '\\') + p.substr(p.find_first_not_of('\\'));
    // From the path up to the first folder that exists, then down again making the missing ones: a
    // loop, not a recursion, so that no path is too deep for the stack. Every parent is a beginning
    // of the path; the missing ones are kept as their lengths.
    std::vector<size_t> missing;
    for (size_t length = p.size();;) {
        std::string_view folder(p.data(), length);
        if (length < 3 || IsNetworkRoot(folder))
            break;
        uint32_t attributes = Attributes(AnsiString(std::string(folder)));
        if (attributes != platform::attrUnreadable && attributes != 0) {
            if (!(attributes & platform::attrDirectory))
                return false; // a file there cannot become a folder
            break;
        }
        missing.push_back(length);
        // The parent: everything before the last backslash, without the backslashes that end it; the
        // root's own backslash stays.
        size_t cut = folder.rfind('\\');
        if (cut == std::string_view::npos || cut == 0)
            break;
        length = std::max<size_t>(folder.find_last_not_of('\\', cut) + 1, lead);
    }
    for (auto length = missing.rbegin(); length != missing.rend(); ++length)
        if (!platform::MakeFolder(platform::AnsiToWide(p.substr(0, *length))))
            return false;
    return true;
}

bool ForceDirsW(const WideString& path)
{
    if (path.IsEmpty())
        return false;
    // Iterative as ForceDirs; each parent is the path up to its last \ or :, less one backslash.
    const std::u16string p = ExcludeTrailingBackslashW(path).str();
    std::vector<size_t> missing;
    for (size_t length = p.size();;) {
        std::u16string folder = p.substr(0, length);
        if (length <= 2 || IsNetworkRoot(folder) || DirExistsW(WideString(folder)))
            break;
        size_t parent = folder.find_last_of(u"\\:");
        parent = parent == std::u16string::npos ? 0 : parent + 1;
        if (parent == length)
            break;
        missing.push_back(length);
        if (parent == 0)
            break;
        length = p[parent - 1] == u'\\' ? parent - 1 : parent;
    }
    for (auto length = missing.rbegin(); length != missing.rend(); ++length)
        if (!platform::MakeFolder(p.substr(0, *length)))
            return false;
    return true;
}

void DirectoryClean(const AnsiString& folder, const AnsiString& mask, bool removeFolder)
{
    AnsiString f = CutAtEnds(folder, '\\', false, true);
    // An empty folder would make the pattern \mask: the root of the drive.
    if (f.IsEmpty())
        return;
    CleanW(platform::AnsiToWide(f.str()), platform::AnsiToWide(mask.str()), removeFolder);
}

AnsiString GetTempDir()
{
    std::string value;
    if (!platform::EnvironmentValue("TEMP", value) || value.empty())
        return AnsiString("c:\\temp");
    return AnsiString(value);
}

void ListDirContent(const AnsiString& folder, FOBJLIST<kl>& masks, const vDirEntryEvent& onEntry,
                    const vDirFolderEvent& onFolder)
{
    if (onFolder) {
        bool skip = false;
        onFolder(folder, skip);
        if (skip)
            return;
    }
    TSearchRec rec;
    // Windows reads *.* as every name; * says the same on every platform.
    for (int rc = FindFirst(folder + "\\*", faAnyFile, rec); rc == 0; rc = FindNext(rec)) {
        if (rec.Name == "." || rec.Name == "..")
            continue;
        AnsiString path = folder + "\\" + rec.Name;
        if (rec.Attr & faDirectory) {
            if (!(rec.Attr & platform::attrReparsePoint))
                ListDirContent(path, masks, onEntry, onFolder);
        } else if (onEntry && NameMatches(masks, rec.Name.c_str())) {
            onEntry(path, &rec);
        }
    }
    FindClose(rec);
}

void ListDirContentNoDirs(const AnsiString& folder, FOBJLIST<kl>& masks, const vDirEntryEvent& onEntry,
                          bool listFolders)
{
    TSearchRec rec;
    for (int rc = FindFirst(folder + "\\*", faAnyFile, rec); rc == 0; rc = FindNext(rec)) {
        if (rec.Name == "." || rec.Name == ".." || !onEntry)
            continue;
        bool isFolder = rec.Attr & faDirectory;
        if (isFolder ? listFolders : NameMatches(masks, rec.Name.c_str()))
            onEntry(folder + "\\" + rec.Name, &rec);
    }
    FindClose(rec);
}

bool WalkFolderW(const WideString& folder, const vWideWalk& walk, bool firstLevel)
{
    bool entersFolders = walk.onFolder && *walk.onFolder;
    bool skipFiles = firstLevel && walk.skipFirstLevelFiles && entersFolders;
    platform::FolderSearch search;
    platform::FindEntryW entry;
    for (bool found = search.First(folder.str() + u"\\*", entry); found; found = search.Next(entry)) {
        if (IsDots(entry.name) || (entry.attributes & walk.passOver))
            continue;
        // The path is made only for what is reported or entered: most names of a search are neither.
        if (!(entry.attributes & platform::attrDirectory)) {
            if (!skipFiles && NameMatchesW(walk, entry.name))
                walk.report(folder + WideString(u"\\") + WideString(entry.name), entry, search);
            continue;
        }
        WideString path = folder + WideString(u"\\") + WideString(entry.name);
        if (walk.listFolders)
            walk.report(path, entry, search);
        // A junction or link leads out of the tree: it is listed, never entered.
        if (!entersFolders || (entry.attributes & platform::attrReparsePoint))
            continue;
        bool stop = false;
        (*walk.onFolder)(path, stop);
        if (stop || !WalkFolderW(path, walk, false))
            return false;
    }
    return true;
}

namespace {

bool WalkWithRecord(const WideString& folder, FOBJLIST<WideString>& masks, const vDirEntryEventW& onEntry,
                    bool listFolders, const vDirFolderEventW& onFolder, bool skipFirstLevelFiles,
                    bool firstLevel)
{
    vWideWalk walk;
    walk.masks = &masks;
    walk.listFolders = listFolders;
    walk.onFolder = &onFolder;
    walk.skipFirstLevelFiles = skipFirstLevelFiles;
    // The run time's search for files and folders (attribute 16) leaves hidden and system entries out.
    walk.passOver = platform::attrHidden | platform::attrSystem;
    walk.report = [&onEntry](const WideString& path, const platform::FindEntryW& entry,
                             platform::FolderSearch&) {
        if (!onEntry)
            return;
        _wffblk record;
        FillRecord(entry, record);
        onEntry(path, &record);
    };
    return WalkFolderW(folder, walk, firstLevel);
}

} // namespace

bool ListDirContentExt(const WideString& folder, FOBJLIST<WideString>& masks, const vDirEntryEventW& onEntry,
                       bool listFolders, const vDirFolderEventW& onFolder)
{
    return WalkWithRecord(folder, masks, onEntry, listFolders, onFolder, false, false);
}

bool ListDirContentExt2(const WideString& folder, FOBJLIST<WideString>& masks, vSearInfoSet* options,
                        bool firstLevel)
{
    if (!options)
        return true;
    return WalkWithRecord(folder, masks, options->onEntry, options->listFolders, options->onFolder,
                          options->skipFirstLevelFiles, firstLevel);
}
