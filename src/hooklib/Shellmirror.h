// The bookmarks mirrored into a shell folder (the user's Explorer favourites or send-to folder): below
// <shell folder>\Quillvane one folder per category; in it every group with two or more places is a
// folder of shortcuts (read-only, with a "desktop.ini" that gives it the group's icon), every other
// group and every place a shortcut.
//
// What to write is decided here, without the system, as a plan: an ordered list of steps. A writer
// carries the steps out; the shell's shortcuts and the file attributes are the Windows side's, the
// folders and files are made here. A rebuild brings the mirror to the plan entry by entry and is never
// seen half done: an entry that already holds what the plan says is left as it is (a rebuild that
// changes nothing writes nothing); a new or changed shortcut or "desktop.ini" is written whole in a
// folder of the writer's own beside the mirror and then moved over the old one in one step; what the
// plan no longer holds goes last. So a rebuild cut short at any point (its program ended) leaves every
// entry of the previous mirror there, old or new, and the next rebuild finishes the work. Nothing is
// made or removed outside <shell folder>\Quillvane but that folder of the writer's own, and no link
// (junction or symbolic link) found there is ever walked through or written through.
//
// Portable: the file system is reached through the platform's seams.
#pragma once

#include "classlib/core/AnsiString.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class vFoldPlace;

// The folder below the shell folder that holds the whole mirror.
constexpr char16_t mirrorFolderName[] = u"Quillvane";
// A group folder's "desktop.ini" is read-only and hidden, the group folder read-only.
constexpr uint32_t folderIconFileAttributes = 3;
constexpr uint32_t groupFolderAttributes = 1;
// The deepest nesting of folders below a category folder that is mirrored (and that the removal of an
// old mirror walks); anything deeper is left out.
constexpr int32_t mirrorMaxDepth = 32;
// The name given to a bookmark whose caption leaves no valid file name.
constexpr char16_t mirrorFallbackName[] = u"Bookmark";

// One shell link to write.
struct MirrorShortcut {
    std::u16string target;
    std::u16string workingFolder; // the target's folder part with its trailing backslash
    AnsiString description;       // 8-bit text
    std::u16string iconFile;
    int32_t iconIndex = 0;
};

enum class MirrorStepKind {
    makeFolder,      // path: the folder, with the missing folders above it up to the mirror's root
    writeFolderIcon, // path: the "desktop.ini" file; bytes, then fileAttributes on it and
                     // folderAttributes on folder
    writeShortcut,   // path: the ".lnk" file; shortcut
    keepFolder,      // path: a folder whose content stays as it stands (its category file could not
                     // be read now)
};

struct MirrorStep {
    MirrorStepKind kind = MirrorStepKind::makeFolder;
    std::u16string path;
    std::string bytes;
    uint32_t fileAttributes = 0;
    std::u16string folder;
    uint32_t folderAttributes = 0;
    MirrorShortcut shortcut;
};
using MirrorPlan = std::vector<MirrorStep>;

// Where the icons the mirror names lie: the images folder as a path (shortcuts take their icon file
// from it) and as "desktop.ini" names it, with %APPDATA% unexpanded.
struct MirrorIcons {
    std::u16string imagesFolder;
    AnsiString imagesFolderUnexpanded;
};

// <shell folder>\Quillvane; empty when the shell folder is empty or not an absolute path (a drive's
// "X:\", a share's "\\", or "/"), or holds a "." or ".." component.
std::u16string MirrorRoot(const std::u16string& shellFolder);
// Whether the path lies below the root: the root, "\" and one or more components, none of them
// empty, "." or "..", none holding "/" or ":". The root itself does not lie below it.
bool LiesInMirror(const std::u16string& root, const std::u16string& path);
// The folder part of a path with its trailing backslash (up to its last "\" or ":"); empty without one.
std::u16string ShortcutWorkingFolder(const std::u16string& target);
// "desktop.ini" of a group folder: "[.ShellClassInfo]\r\nIconFile=" + the unexpanded images folder +
// "\img" + the image index (0 when negative) + ".ico\r\nIconIndex=0", no final line break.
std::string FolderIconText(const AnsiString& imagesFolderUnexpanded, int32_t imageIndex);

// Hands out the names of one folder's entries: each a single valid name component, none taken twice.
// Names are compared without case, as Windows compares them; "desktop.ini" and the names its save
// uses beside it are taken from the start.
class vMirrorNames {
public:
    vMirrorNames();
    // The caption made a name (CaptionToFileName; the fallback name when nothing is left), with the
    // extension; when that is taken, "<name> (2)", "(3)", ... The whole stays within 255 UTF-16 units.
    std::u16string Take(const AnsiString& caption, const std::u16string& extension);

private:
    std::u16string Claim(const std::u16string& stem, const std::u16string& extension);
    std::unordered_set<std::u16string> taken_;
    std::unordered_map<std::u16string, int64_t> nextNumber_;
};

// The steps that build the folder from the bookmark's children, in order: the folder, then for each
// child a folder of its own (two or more children: its content by the same rules, then its
// "desktop.ini") or a shortcut (one child: to that child's path; none: to its own path).
MirrorPlan PlanShellFolder(const vFoldPlace& bookmark, const std::u16string& folder,
                           const MirrorIcons& icons);
// The whole mirror below the root from the category files of the bookmarks folder (ListCategories):
// for each a folder named after the file, among the names the others took, holding what
// PlanShellFolder gives for its bookmarks. A category file that is there but cannot be read (held
// open, damaged without a good copy) keeps its folder as it stands, and allRead is false then. No
// bookmarks folder: nothing (the mirror goes).
MirrorPlan PlanMirror(const AnsiString& bookmarksFolder, const std::u16string& root, const MirrorIcons& icons,
                      bool& allRead);
// Whether two shortcuts lead to the same place the same way: paths (target, working folder, icon
// file) compared without case, as Windows names files, the description and the icon index exactly.
bool SameShortcut(const MirrorShortcut& a, const MirrorShortcut& b);

// What a plan needs of the system. Paths are absolute; each call acts on one entry, never through a
// link that stands there.
class MirrorWriter {
public:
    virtual ~MirrorWriter() = default;
    // One folder level; false when it cannot be made.
    virtual bool MakeFolder(const std::u16string& path) = 0;
    // The file's whole new content through the safe save; no copy of an earlier content stays.
    virtual bool WriteFileBytes(const std::u16string& path, const std::string& bytes) = 0;
    // The file's whole content; false when it cannot be read.
    virtual bool ReadFileBytes(const std::u16string& path, std::string& bytes) = 0;
    // The file's or folder's attributes (0: none); false when they cannot be set.
    virtual bool SetAttributes(const std::u16string& path, uint32_t attributes) = 0;
    // What stands at the path, as platform::PathAttributes answers.
    virtual uint32_t Attributes(const std::u16string& path) = 0;
    virtual bool WriteShortcut(const std::u16string& path, const MirrorShortcut& shortcut) = 0;
    // What the shortcut at the path holds; false when it cannot be read as one.
    virtual bool ReadShortcut(const std::u16string& path, MirrorShortcut& shortcut) = 0;
    // platform::MoveEntry.
    virtual bool MoveEntry(const std::u16string& from, const std::u16string& to, bool replace,
                           bool* shared) = 0;
};

// A writer whose folders and files are the platform's (MakeFolder, attributes and moves through its
// seams, files through SaveBytesSafely, whose ".bak" copy is removed after a save that verified).
// Setting attributes and shortcuts are left to the system's side.
class vDiskMirrorWriter : public MirrorWriter {
public:
    bool MakeFolder(const std::u16string& path) override;
    // False for a path the system code page cannot name (the safe save takes 8-bit names).
    bool WriteFileBytes(const std::u16string& path, const std::string& bytes) override;
    // The same; at most maxReadFileSize bytes.
    bool ReadFileBytes(const std::u16string& path, std::string& bytes) override;
    uint32_t Attributes(const std::u16string& path) override;
    bool MoveEntry(const std::u16string& from, const std::u16string& to, bool replace, bool* shared) override;
};

// The folder a writer writes its new entries in before it moves them into the mirror: beside the
// root, named as the safe save names its temporary files (SafeSaveTempName of the root, its process
// id, when it started and a number of its own), so that a later writer can tell one whose writer no
// longer runs (IsDeadWritersTemp) and removes it; a live writer's is never touched.
std::u16string MirrorWorkFolderName(const std::u16string& root);

// Carries the plan out below the root: every step whose entry does not yet hold what the plan says
// is written (a file whole beside the mirror and moved into place), the others are left as they are.
// A step whose path does not lie in the mirror, that would go through a link or onto something that
// cannot be removed first, or that the writer fails, is skipped (a folder's failure skips nothing
// else). Returns the number of steps that failed.
int32_t WriteMirrorPlan(const MirrorPlan& plan, const std::u16string& root, MirrorWriter& writer);

// What one bringing of the mirror to a plan did.
struct MirrorSyncOutcome {
    bool complete = false; // ran to its end: the mirror holds the plan (but for steps that failed)
    int32_t failed = 0;    // steps that failed
    int32_t written = 0;   // entries written, replaced or renamed, folders made
    int32_t removed = 0;   // entries the plan no longer holds, removed
};
// Brings the mirror at the root to the plan, in this order: the work folders of writers that no
// longer run are removed; the plan's entries are written as WriteMirrorPlan writes them; then what
// stands below the root and the plan does not hold (or holds as another kind of entry) is removed,
// links as links, read-only cleared; a plan with no step removes the root too. stopped is asked
// before each step: once it answers true the rebuild ends where it is, nothing more removed, and is
// not complete. The caller keeps other rebuilds of the same mirror out (MirrorLockName).
MirrorSyncOutcome SyncMirror(const MirrorPlan& plan, const std::u16string& root, MirrorWriter& writer,
                             const std::function<bool()>& stopped = {});
// The name of the lock (platform::FileLock) every program takes around its rebuild of the mirror.
std::string MirrorLockName(const std::u16string& root);

// Removes the root with everything below it: read-only attributes are cleared first; a link is
// removed as a link, never entered; what cannot be removed stays. True when the root is gone (or
// never was).
bool RemoveMirror(const std::u16string& root, MirrorWriter& writer);
