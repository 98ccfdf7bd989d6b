// The bookmarks mirrored into a shell folder: see Shellmirror.h.
#include "hooklib/Shellmirror.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Safesave.h"

#include "classlib/core/WideString.h"

#include "platform/Codepage.h"
#include "platform/Fileio.h"
#include "platform/Filelock.h"
#include "platform/Fsys2.h"

#include <atomic>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The longest name component Windows takes.
constexpr size_t maxNameUnits = 255;
// How often, and how far apart, a move into the mirror that another handle on the old file refused
// is tried (a viewer, Explorer reading the shortcut's icon).
constexpr int placeAttempts = 10;
constexpr uint32_t placeRetryMs = 50;
// The hidden attribute.
constexpr uint32_t hiddenAttribute = 2;

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

std::u16string Digits(int64_t n)
{
    const std::string text = std::to_string(n);
    return std::u16string(text.begin(), text.end());
}

// The components of a path between its separators, empty ones included.
std::vector<std::u16string_view> Components(std::u16string_view path)
{
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            parts.push_back(path.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

bool IsDotName(std::u16string_view part)
{
    return part == u"." || part == u"..";
}

// One component of a path below the mirror's root, as the mirror makes them: not empty, no dot name,
// no drive or stream colon, no trailing dot or blank (Windows would drop it and name another entry).
bool IsPlainComponent(std::u16string_view part)
{
    if (part.empty() || IsDotName(part) || part.back() == u'.' || part.back() == u' ')
        return false;
    for (char16_t c : part)
        if (c == u':' || c < 0x20)
            return false;
    return true;
}

bool IsAbsolute(const std::u16string& path)
{
    if (path.size() >= 3 && path[1] == u':' && IsSeparator(path[2])) {
        const char16_t d = path[0];
        return (d >= u'A' && d <= u'Z') || (d >= u'a' && d <= u'z');
    }
    if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\')
        return true;
    return !path.empty() && path[0] == u'/';
}

bool Exists(uint32_t attributes)
{
    return attributes != platform::attrUnreadable;
}

bool IsLink(uint32_t attributes)
{
    return Exists(attributes) && (attributes & platform::attrReparsePoint);
}

bool IsPlainFolder(uint32_t attributes)
{
    return Exists(attributes) && (attributes & platform::attrDirectory) && !IsLink(attributes);
}

// The folders from the root down to the path (the path itself with includeLast) are folders of their
// own, none a link; with make, the missing ones are made, one level at a time.
bool WalkFolders(const std::u16string& root, const std::u16string& path, bool includeLast, bool make,
                 MirrorWriter& writer)
{
    if (!LiesInMirror(root, path))
        return false;
    auto ready = [&](const std::u16string& folder) {
        const uint32_t attributes = writer.Attributes(folder);
        if (!Exists(attributes))
            return make && writer.MakeFolder(folder) && IsPlainFolder(writer.Attributes(folder));
        return IsPlainFolder(attributes);
    };
    if (!ready(root))
        return false;
    const std::vector<std::u16string_view> parts =
        Components(std::u16string_view(path).substr(root.size() + 1));
    std::u16string folder = root;
    const size_t count = includeLast ? parts.size() : parts.size() - 1;
    for (size_t i = 0; i < count; ++i) {
        folder += u'\\';
        folder += parts[i];
        if (!ready(folder))
            return false;
    }
    return true;
}

// Removes a file entry as a link or a file: tried as it is first, so that a read-only attribute is
// cleared only on what would not go otherwise.
bool RemoveFileEntry(const std::u16string& path, uint32_t attributes, MirrorWriter& writer)
{
    if (platform::RemoveFile(path))
        return true;
    if (IsLink(attributes) || !(attributes & platform::attrReadOnly))
        return false;
    return writer.SetAttributes(path, 0) && platform::RemoveFile(path);
}

// How many components the path has below the root (the root itself 0).
int32_t DepthBelow(const std::u16string& root, const std::u16string& path)
{
    if (path.size() <= root.size())
        return 0;
    int32_t depth = 0;
    for (size_t i = root.size(); i < path.size(); ++i)
        if (path[i] == u'\\')
            ++depth;
    return depth;
}

// Removes what stands at the path below the root (the root itself at depth 0).
void RemoveEntry(const std::u16string& root, const std::u16string& path, uint32_t attributes, int32_t depth,
                 MirrorWriter& writer)
{
    if (depth > 0 && !LiesInMirror(root, path))
        return;
    if (IsLink(attributes)) {
        // The link goes, never what it leads to.
        if (attributes & platform::attrDirectory)
            platform::RemoveFolder(path);
        else
            platform::RemoveFile(path);
        return;
    }
    if (!(attributes & platform::attrDirectory)) {
        RemoveFileEntry(path, attributes, writer);
        return;
    }
    // A category folder, its group folders and the folders below: deeper is not the mirror's.
    if (depth > mirrorMaxDepth + 1)
        return;
    if (attributes & platform::attrReadOnly)
        writer.SetAttributes(path, 0);
    // The entries are read first and removed after the search has ended.
    std::vector<platform::FindEntryW> entries;
    platform::FolderSearch search;
    platform::FindEntryW entry;
    for (bool found = search.First(path + u"\\*", entry); found; found = search.Next(entry))
        if (!IsDotName(entry.name))
            entries.push_back(entry);
    search.Close();
    for (const platform::FindEntryW& e : entries)
        RemoveEntry(root, path + u'\\' + e.name, e.attributes, depth + 1, writer);
    platform::RemoveFolder(path);
}

std::u16string FolderPart(const std::u16string& path)
{
    const size_t cut = path.find_last_of(u'\\');
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut);
}

std::u16string LeafPart(const std::u16string& path)
{
    const size_t cut = path.find_last_of(u'\\');
    return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// The folder beside the mirror that one writer writes its new entries in, made on its first file and
// removed with what is left in it when the object goes.
class vWorkFolder {
public:
    vWorkFolder(const std::u16string& root, MirrorWriter& writer) : root_(root), writer_(writer) {}
    vWorkFolder(const vWorkFolder&) = delete;
    vWorkFolder& operator=(const vWorkFolder&) = delete;
    ~vWorkFolder()
    {
        if (!path_.empty())
            RemoveEntry(path_, path_, writer_.Attributes(path_), 0, writer_);
    }

    // A new file name in the folder; empty when the folder cannot be made.
    std::u16string NextFile(const char16_t* extension)
    {
        if (path_.empty()) {
            std::u16string path = MirrorWorkFolderName(root_);
            if (!writer_.MakeFolder(path))
                return std::u16string();
            path_ = path;
            // Not shown among the user's favourites or in the send-to menu while it stands.
            writer_.SetAttributes(path_, hiddenAttribute);
        }
        return path_ + u'\\' + Digits(++files_) + extension;
    }

private:
    std::u16string root_;
    MirrorWriter& writer_;
    std::u16string path_;
    int64_t files_ = 0;
};

// Removes the work folders beside the root whose writers no longer run (ended mid-rebuild).
void RemoveDeadWorkFolders(const std::u16string& root, MirrorWriter& writer)
{
    const std::u16string shellFolder = FolderPart(root);
    const AnsiString rootName(platform::WideToAnsi(root));
    std::vector<platform::FindEntryW> dead;
    platform::FolderSearch search;
    platform::FindEntryW entry;
    for (bool found = search.First(root + u".tmp.*", entry); found; found = search.Next(entry))
        if (IsDeadWritersTemp(rootName, platform::WideToAnsi(entry.name)))
            dead.push_back(entry);
    search.Close();
    for (const platform::FindEntryW& e : dead) {
        const std::u16string path = shellFolder + u'\\' + e.name;
        RemoveEntry(path, path, e.attributes, 0, writer);
        platform::TraceLine("qlvn mirror \"" + platform::WideToAnsi(root) + "\": \"" +
                            platform::WideToAnsi(e.name) + "\", left by a writer that no longer runs, " +
                            (Exists(writer.Attributes(path)) ? "could not be removed" : "removed"));
    }
}

// The name the folder holds for the path's entry (in the case it was made in); empty when none.
std::u16string StoredName(const std::u16string& path)
{
    platform::FolderSearch search;
    platform::FindEntryW entry;
    return search.First(path, entry) ? entry.name : std::u16string();
}

// An entry whose name differs from the plan's in case only is given the plan's: a replacement keeps
// the name the folder holds. Windows renames it in one step; a system that finds the new name as the
// old entry and leaves it as it is (Wine) has it renamed through another name, the entry away for
// that moment. True when it was renamed.
bool MatchCase(const std::u16string& path, MirrorWriter& writer)
{
    const std::u16string leaf = LeafPart(path);
    const std::u16string stored = StoredName(path);
    if (stored.empty() || stored == leaf || platform::WideLower(stored) != platform::WideLower(leaf))
        return false;
    const std::u16string old = FolderPart(path) + u'\\' + stored;
    if (writer.MoveEntry(old, path, false, nullptr) && StoredName(path) == leaf)
        return true;
    const std::u16string through = path + u".case";
    return writer.MoveEntry(old, through, false, nullptr) && writer.MoveEntry(through, path, false, nullptr);
}

// Moves a file written in the work folder to its place in the mirror in one step: a link or a folder
// standing there goes first (a link as a link), a read-only old file loses that attribute (no
// replacement takes it); a refusal while another handle holds the old file is tried again a moment.
bool Place(const std::u16string& root, const std::u16string& written, const std::u16string& path,
           MirrorWriter& writer)
{
    const uint32_t attributes = writer.Attributes(path);
    if (Exists(attributes)) {
        if (IsLink(attributes) || (attributes & platform::attrDirectory)) {
            RemoveEntry(root, path, attributes, DepthBelow(root, path), writer);
            if (Exists(writer.Attributes(path)))
                return false;
        } else if (attributes & platform::attrReadOnly) {
            writer.SetAttributes(path, 0);
        }
    }
    for (int attempt = 1;; ++attempt) {
        bool shared = false;
        if (writer.MoveEntry(written, path, true, &shared))
            return true;
        if (!shared || attempt == placeAttempts)
            return false;
        platform::PauseMs(placeRetryMs);
    }
}

bool IsPlainFile(uint32_t attributes)
{
    return Exists(attributes) && !(attributes & platform::attrDirectory) && !IsLink(attributes);
}

// Writes a file through the work folder and puts it in place; the work file goes when it does not.
bool WriteAndPlace(const std::u16string& root, const std::u16string& path, vWorkFolder& work,
                   const char16_t* extension, MirrorWriter& writer,
                   const std::function<bool(const std::u16string&)>& write)
{
    const std::u16string written = work.NextFile(extension);
    if (written.empty())
        return false;
    if (write(written) && Place(root, written, path, writer))
        return true;
    RemoveFileEntry(written, writer.Attributes(written), writer);
    return false;
}

bool RunStep(const MirrorStep& step, const std::u16string& root, vWorkFolder& work, MirrorWriter& writer,
             int32_t& written)
{
    switch (step.kind) {
    case MirrorStepKind::makeFolder: {
        if (!LiesInMirror(root, step.path))
            return false;
        // A file of an older mirror where the folder goes (a shortcut of that name) goes first.
        const uint32_t attributes = writer.Attributes(step.path);
        if (IsPlainFile(attributes))
            RemoveFileEntry(step.path, attributes, writer);
        else if (IsPlainFolder(attributes) && MatchCase(step.path, writer))
            ++written;
        const bool made = !IsPlainFolder(attributes);
        if (!WalkFolders(root, step.path, true, true, writer))
            return false;
        if (made)
            ++written;
        return true;
    }
    case MirrorStepKind::writeFolderIcon: {
        if (!WalkFolders(root, step.folder, true, false, writer) ||
            !WalkFolders(root, step.path, false, false, writer))
            return false;
        const uint32_t attributes = writer.Attributes(step.path);
        bool same = false;
        if (IsPlainFile(attributes)) {
            if (MatchCase(step.path, writer))
                ++written;
            std::string held;
            same = (attributes & step.fileAttributes) == step.fileAttributes &&
                   writer.ReadFileBytes(step.path, held) && held == step.bytes;
        }
        if (!same) {
            if (!WriteAndPlace(root, step.path, work, u".ini", writer, [&](const std::u16string& file) {
                    return writer.WriteFileBytes(file, step.bytes) &&
                           writer.SetAttributes(file, step.fileAttributes);
                }))
                return false;
            ++written;
        }
        if ((writer.Attributes(step.folder) & step.folderAttributes) == step.folderAttributes)
            return true;
        return writer.SetAttributes(step.folder, step.folderAttributes);
    }
    case MirrorStepKind::writeShortcut: {
        if (!WalkFolders(root, step.path, false, false, writer))
            return false;
        if (IsPlainFile(writer.Attributes(step.path))) {
            if (MatchCase(step.path, writer))
                ++written;
            MirrorShortcut held;
            if (writer.ReadShortcut(step.path, held) && SameShortcut(held, step.shortcut))
                return true;
        }
        if (!WriteAndPlace(root, step.path, work, u".lnk", writer, [&](const std::u16string& file) {
                return writer.WriteShortcut(file, step.shortcut);
            }))
            return false;
        ++written;
        return true;
    }
    case MirrorStepKind::keepFolder:
        return true;
    }
    return false;
}

// What the plan holds at a path, and the path as the plan names it.
enum class PlannedKind { folder, kept, file };
struct Planned {
    PlannedKind kind;
    std::u16string path;
};
// By the path without case, as Windows finds names.
using PlannedEntries = std::unordered_map<std::u16string, Planned>;

// Removes what stands below the folder and the plan does not hold, or holds as another kind of entry;
// goes on into the folders it holds. An entry whose name the plan holds in another case is the plan's
// (Windows would find it under either), unless the folder also holds the plan's name itself (a file
// system that tells case apart).
void RemoveUnplanned(const std::u16string& root, const std::u16string& folder, int32_t depth,
                     const PlannedEntries& planned, MirrorWriter& writer, int32_t& removed)
{
    std::vector<platform::FindEntryW> entries;
    std::unordered_set<std::u16string> names;
    platform::FolderSearch search;
    platform::FindEntryW entry;
    for (bool found = search.First(folder + u"\\*", entry); found; found = search.Next(entry))
        if (!IsDotName(entry.name)) {
            entries.push_back(entry);
            names.insert(entry.name);
        }
    search.Close();
    for (const platform::FindEntryW& e : entries) {
        const std::u16string path = folder + u'\\' + e.name;
        auto it = planned.find(platform::WideLower(path));
        if (it != planned.end() && it->second.path != path && names.count(LeafPart(it->second.path)))
            it = planned.end();
        bool keep = false;
        if (it != planned.end()) {
            switch (it->second.kind) {
            case PlannedKind::folder:
                keep = IsPlainFolder(e.attributes);
                break;
            case PlannedKind::kept:
                keep = true;
                break;
            case PlannedKind::file:
                keep = IsPlainFile(e.attributes);
                break;
            }
        }
        if (!keep) {
            RemoveEntry(root, path, e.attributes, depth + 1, writer);
            ++removed;
        } else if (it->second.kind == PlannedKind::folder && depth + 1 <= mirrorMaxDepth + 1) {
            RemoveUnplanned(root, path, depth + 1, planned, writer, removed);
        }
    }
}

// An icon of the images folder, or the icon file as it is.
void ChooseIcon(const WideString& file, int32_t index, const MirrorIcons& icons, MirrorShortcut& shortcut)
{
    const int32_t n = index < 0 ? 0 : index;
    if (file.IsEmpty()) {
        shortcut.iconFile = icons.imagesFolder + u"\\img" + Digits(n) + u".ico";
        shortcut.iconIndex = 0;
    } else {
        shortcut.iconFile = file.str();
        shortcut.iconIndex = n;
    }
}

void PlanFolder(const vFoldPlace& bookmark, const std::u16string& folder, const MirrorIcons& icons,
                int32_t depth, MirrorPlan& plan)
{
    MirrorStep make;
    make.kind = MirrorStepKind::makeFolder;
    make.path = folder;
    plan.push_back(std::move(make));
    vMirrorNames names;
    for (FOBJLIST<vFoldPlace>::Node* n = bookmark.subPlaces.Head; n; n = n->Next) {
        const vFoldPlace& child = *n->Item;
        const int32_t count = child.subPlaces.Count;
        if (count >= 2) {
            if (depth >= mirrorMaxDepth)
                continue;
            const std::u16string sub = folder + u'\\' + names.Take(child.caption, u"");
            PlanFolder(child, sub, icons, depth + 1, plan);
            MirrorStep ini;
            ini.kind = MirrorStepKind::writeFolderIcon;
            ini.path = sub + u"\\desktop.ini";
            ini.bytes = FolderIconText(icons.imagesFolderUnexpanded, child.imageIndex);
            ini.fileAttributes = folderIconFileAttributes;
            ini.folder = sub;
            ini.folderAttributes = groupFolderAttributes;
            plan.push_back(std::move(ini));
            continue;
        }
        MirrorStep link;
        link.kind = MirrorStepKind::writeShortcut;
        link.path = folder + u'\\' + names.Take(child.caption, u".lnk");
        MirrorShortcut& s = link.shortcut;
        if (count == 1) {
            // A group of one place stands for the place; without an image of its own, the group's.
            const vFoldPlace& place = *child.subPlaces.Head->Item;
            s.target = place.path.str();
            if (place.imageIndex == -1)
                ChooseIcon(child.imageDll, child.imageIndex, icons, s);
            else
                ChooseIcon(place.imageDll, place.imageIndex, icons, s);
        } else {
            s.target = child.path.str();
            ChooseIcon(child.imageDll, child.imageIndex, icons, s);
        }
        s.workingFolder = ShortcutWorkingFolder(s.target);
        s.description = AnsiString(child.path);
        plan.push_back(std::move(link));
    }
}

} // namespace

std::u16string MirrorRoot(const std::u16string& shellFolder)
{
    if (!IsAbsolute(shellFolder))
        return std::u16string();
    for (std::u16string_view part : Components(shellFolder))
        if (IsDotName(part))
            return std::u16string();
    std::u16string root = shellFolder;
    while (!root.empty() && IsSeparator(root.back()))
        root.pop_back();
    return root + u'\\' + mirrorFolderName;
}

bool LiesInMirror(const std::u16string& root, const std::u16string& path)
{
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != u'\\')
        return false;
    for (std::u16string_view part : Components(std::u16string_view(path).substr(root.size() + 1)))
        if (!IsPlainComponent(part) || part.find(u'/') != std::u16string_view::npos)
            return false;
    return true;
}

std::u16string ShortcutWorkingFolder(const std::u16string& target)
{
    const size_t cut = target.find_last_of(u"\\:");
    return cut == std::u16string::npos ? std::u16string() : target.substr(0, cut + 1);
}

std::string FolderIconText(const AnsiString& imagesFolderUnexpanded, int32_t imageIndex)
{
    return "[.ShellClassInfo]\r\nIconFile=" + imagesFolderUnexpanded.str() + "\\img" +
           std::to_string(imageIndex < 0 ? 0 : imageIndex) + ".ico\r\nIconIndex=0";
}

vMirrorNames::vMirrorNames()
{
    for (const char16_t* name : {u"desktop.ini", u"desktop.ini.tmp", u"desktop.ini.bak"})
        taken_.insert(name);
}

std::u16string vMirrorNames::Take(const AnsiString& caption, const std::u16string& extension)
{
    std::u16string stem = CaptionToFileName(WideString(caption)).str();
    return Claim(stem.empty() ? std::u16string(mirrorFallbackName) : stem, extension);
}

std::u16string vMirrorNames::Claim(const std::u16string& stem, const std::u16string& extension)
{
    // The stem cut so that it, the suffix and the extension fit one name component.
    auto fit = [&](const std::u16string& suffix) {
        std::u16string s = stem;
        const size_t room = maxNameUnits - suffix.size() - extension.size();
        if (s.size() > room) {
            s.resize(room);
            if (!s.empty() && s.back() >= 0xD800 && s.back() <= 0xDBFF)
                s.pop_back(); // half a surrogate pair
            while (!s.empty() && (s.back() == u'.' || s.back() == u' '))
                s.pop_back();
        }
        return s + suffix + extension;
    };
    std::u16string name = fit(u"");
    if (taken_.insert(platform::WideLower(name)).second)
        return name;
    // Numbers go on from the last one this stem got, so that many equal captions cost no search each.
    int64_t& next = nextNumber_.try_emplace(platform::WideLower(stem), 2).first->second;
    for (;; ++next) {
        name = fit(u" (" + Digits(next) + u")");
        if (taken_.insert(platform::WideLower(name)).second) {
            ++next;
            return name;
        }
    }
}

MirrorPlan PlanShellFolder(const vFoldPlace& bookmark, const std::u16string& folder, const MirrorIcons& icons)
{
    MirrorPlan plan;
    PlanFolder(bookmark, folder, icons, 0, plan);
    return plan;
}

MirrorPlan PlanMirror(const AnsiString& bookmarksFolder, const std::u16string& root, const MirrorIcons& icons,
                      bool& allRead)
{
    allRead = true;
    MirrorPlan plan;
    if (bookmarksFolder.IsEmpty() || root.empty())
        return plan;
    vMirrorNames categoryNames;
    for (const AnsiString& name : ListCategories(bookmarksFolder)) {
        const AnsiString file = bookmarksFolder + "\\" + name + ".qlb";
        const std::u16string folder = root + u'\\' + categoryNames.Take(name, u"");
        // A tree of its own: no panel's is touched.
        vFoldPlace tree;
        if (!ReadCategoryPlaces(file, tree, mirrorMaxDepth + 2) &&
            Exists(platform::PathAttributes(platform::AnsiToWide(file.str())))) {
            allRead = false;
            MirrorStep keep;
            keep.kind = MirrorStepKind::keepFolder;
            keep.path = folder;
            plan.push_back(std::move(keep));
            continue;
        }
        MirrorPlan category = PlanShellFolder(tree, folder, icons);
        plan.insert(plan.end(), std::make_move_iterator(category.begin()),
                    std::make_move_iterator(category.end()));
    }
    return plan;
}

bool SameShortcut(const MirrorShortcut& a, const MirrorShortcut& b)
{
    using platform::WideLower;
    return a.iconIndex == b.iconIndex && a.description == b.description &&
           WideLower(a.target) == WideLower(b.target) &&
           WideLower(a.workingFolder) == WideLower(b.workingFolder) &&
           WideLower(a.iconFile) == WideLower(b.iconFile);
}

bool vDiskMirrorWriter::MakeFolder(const std::u16string& path)
{
    return platform::MakeFolder(path);
}

bool vDiskMirrorWriter::WriteFileBytes(const std::u16string& path, const std::string& bytes)
{
    const std::string name = platform::WideToAnsi(path);
    if (platform::AnsiToWide(name) != path)
        return false;
    if (!SaveBytesSafely(AnsiString(name), bytes))
        return false;
    platform::RemoveFile(SafeSaveBackupName(AnsiString(name)).str());
    return true;
}

bool vDiskMirrorWriter::ReadFileBytes(const std::u16string& path, std::string& bytes)
{
    const std::string name = platform::WideToAnsi(path);
    return platform::AnsiToWide(name) == path &&
           ReadFileWithinLimit(AnsiString(name), bytes) == FileRead::read;
}

uint32_t vDiskMirrorWriter::Attributes(const std::u16string& path)
{
    return platform::PathAttributes(path);
}

bool vDiskMirrorWriter::MoveEntry(const std::u16string& from, const std::u16string& to, bool replace,
                                  bool* shared)
{
    return platform::MoveEntry(from, to, replace, shared);
}

std::u16string MirrorWorkFolderName(const std::u16string& root)
{
    static std::atomic<uint32_t> serial{0};
    // As SafeSaveTempName names a file's, so that IsDeadWritersTemp tells a dead writer's.
    const std::string tag = ".tmp." + std::to_string(platform::CurrentProcessId()) + "." +
                            std::to_string(platform::CurrentProcessStamp()) + "." + std::to_string(++serial);
    return root + std::u16string(tag.begin(), tag.end());
}

int32_t WriteMirrorPlan(const MirrorPlan& plan, const std::u16string& root, MirrorWriter& writer)
{
    vWorkFolder work(root, writer);
    int32_t failed = 0, written = 0;
    for (const MirrorStep& step : plan)
        if (!RunStep(step, root, work, writer, written))
            ++failed;
    return failed;
}

MirrorSyncOutcome SyncMirror(const MirrorPlan& plan, const std::u16string& root, MirrorWriter& writer,
                             const std::function<bool()>& stopped)
{
    MirrorSyncOutcome outcome;
    if (root.empty() || FolderPart(root).empty())
        return outcome;
    const auto stop = [&] { return stopped && stopped(); };
    RemoveDeadWorkFolders(root, writer);
    // A link where the mirror goes is no mirror: it goes, never what it leads to.
    const uint32_t rootAttributes = writer.Attributes(root);
    if (IsLink(rootAttributes) || IsPlainFile(rootAttributes)) {
        RemoveEntry(root, root, rootAttributes, 0, writer);
        ++outcome.removed;
    }
    {
        vWorkFolder work(root, writer);
        for (const MirrorStep& step : plan) {
            if (stop())
                return outcome;
            if (!RunStep(step, root, work, writer, outcome.written))
                ++outcome.failed;
        }
    }
    if (stop())
        return outcome;
    if (plan.empty()) {
        if (Exists(writer.Attributes(root))) {
            RemoveMirror(root, writer);
            ++outcome.removed;
        }
    } else if (IsPlainFolder(writer.Attributes(root))) {
        PlannedEntries planned;
        for (const MirrorStep& step : plan) {
            const PlannedKind kind = step.kind == MirrorStepKind::makeFolder   ? PlannedKind::folder
                                     : step.kind == MirrorStepKind::keepFolder ? PlannedKind::kept
                                                                               : PlannedKind::file;
            planned.emplace(platform::WideLower(step.path), Planned{kind, step.path});
        }
        RemoveUnplanned(root, root, 0, planned, writer, outcome.removed);
    }
    outcome.complete = true;
    return outcome;
}

std::string MirrorLockName(const std::u16string& root)
{
    return platform::WideToAnsi(root);
}

bool RemoveMirror(const std::u16string& root, MirrorWriter& writer)
{
    if (root.empty())
        return false;
    const uint32_t attributes = platform::PathAttributes(root);
    if (Exists(attributes))
        RemoveEntry(root, root, attributes, 0, writer);
    return !Exists(platform::PathAttributes(root));
}
