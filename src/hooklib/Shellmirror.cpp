// The bookmarks mirrored into a shell folder: see Shellmirror.h.
#include "hooklib/Shellmirror.h"

#include "hooklib/Bookmarks.h"
#include "hooklib/Foldvalues.h"
#include "hooklib/Safesave.h"

#include "classlib/core/WideString.h"

#include "platform/Codepage.h"
#include "platform/Fileio.h"
#include "platform/Fsys2.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The longest name component Windows takes.
constexpr size_t maxNameUnits = 255;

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
        const uint32_t attributes = platform::PathAttributes(folder);
        if (!Exists(attributes))
            return make && writer.MakeFolder(folder) && IsPlainFolder(platform::PathAttributes(folder));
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

// Clears the way for a file the plan writes: whatever stands at the path goes first (a link as a
// link), so that nothing is written through a link or over a read-only file. False when something
// stays.
bool ClearFileSlot(const std::u16string& path, MirrorWriter& writer)
{
    const uint32_t attributes = platform::PathAttributes(path);
    if (!Exists(attributes))
        return true;
    if (attributes & platform::attrDirectory) {
        if (IsLink(attributes))
            platform::RemoveFolder(path);
    } else {
        RemoveFileEntry(path, attributes, writer);
    }
    return !Exists(platform::PathAttributes(path));
}

bool RunStep(const MirrorStep& step, const std::u16string& root, MirrorWriter& writer)
{
    switch (step.kind) {
    case MirrorStepKind::makeFolder:
        return WalkFolders(root, step.path, true, true, writer);
    case MirrorStepKind::writeFolderIcon: {
        if (!WalkFolders(root, step.folder, true, false, writer) ||
            !WalkFolders(root, step.path, false, false, writer))
            return false;
        // The safe save writes its temporary file and its copy beside the file.
        for (const char16_t* beside : {u"", u".tmp", u".bak"})
            if (!ClearFileSlot(step.path + beside, writer))
                return false;
        return writer.WriteFileBytes(step.path, step.bytes) &&
               writer.SetAttributes(step.path, step.fileAttributes) &&
               writer.SetAttributes(step.folder, step.folderAttributes);
    }
    case MirrorStepKind::writeShortcut:
        return WalkFolders(root, step.path, false, false, writer) && ClearFileSlot(step.path, writer) &&
               writer.WriteShortcut(step.path, step.shortcut);
    }
    return false;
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

int32_t WriteMirrorPlan(const MirrorPlan& plan, const std::u16string& root, MirrorWriter& writer)
{
    int32_t failed = 0;
    for (const MirrorStep& step : plan)
        if (!RunStep(step, root, writer))
            ++failed;
    return failed;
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
