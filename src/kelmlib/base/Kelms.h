// Folder, file-system and registry helpers: existence tests, whole folder paths, cleaning a folder by
// mask, the temporary and shell folders, the wildcard matcher and the folder listers that report the
// entries matching a list of masks to callbacks.
//
// The recursive walks never enter a junction or a symbolic link: what it leads to belongs to someone
// else. Cleaning removes the link itself, or leaves it where the system cannot remove a link alone
// (under Wine); it never deletes through a link.
#pragma once

#include "classlib/core/AnsiString.h"
#include "classlib/core/FileSys.h"
#include "classlib/core/WideString.h"

#include <cstdint>
#include <functional>

class kl;
template <class T>
class FOBJLIST;

// The run time's wide find record.
struct _wffblk {
    int32_t ff_reserved = 0;
    int32_t ff_fsize = 0;
    uint32_t ff_attrib = 0;
    uint16_t ff_ftime = 0; // last change, local time, DOS form
    uint16_t ff_fdate = 0;
    char16_t ff_name[256] = {}; // up to 255 characters and a zero
};

// The listers' callbacks; an empty one counts as not given.
using vDirEntryEvent = std::function<void(const AnsiString& path, TSearchRec* record)>;
// Setting skip leaves the folder out.
using vDirFolderEvent = std::function<void(const AnsiString& path, bool& skip)>;
using vDirEntryEventW = std::function<void(const WideString& path, _wffblk* record)>;
// Setting stop ends the whole listing.
using vDirFolderEventW = std::function<void(const WideString& path, bool& stop)>;

// The options of ListDirContentExt2.
struct vSearInfoSet {
    vDirEntryEventW onEntry;         // every matching file, and every folder when listFolders is set
    uint8_t listFolders = 0;         // folders go to onEntry too
    vDirFolderEventW onFolder;       // asked before a subfolder is entered; without it none is entered
    uint8_t skipFirstLevelFiles = 0; // with onFolder: the starting folder's own files are not reported
};

namespace KELMS {
// The path's attributes can be read and carry the folder attribute.
bool DirExists(const kl& path);
} // namespace KELMS

// False for the empty path.
bool DirExistsW(const WideString& path);
// False for the empty path; else whether the first entry a search for the path finds (wildcards
// allowed, folders included) is not a folder.
bool FileExistsW(const WideString& path);
// Without its last character when that is a backslash (one only).
WideString ExcludeTrailingBackslashW(const WideString& path);

// True when the folder exists or was made with all its missing parents. A drive (C:) and a network
// root (\\server\share) are taken as given; a file standing where a folder must be answers false.
bool ForceDirs(const kl& path);
// The same for a wide path.
bool ForceDirsW(const WideString& path);

// Deletes the files of folder + "\" + mask and cleans (and removes) the subfolders that match it,
// the same way; then removes the folder itself when asked, unless the mask matched nothing at all.
// Nothing is reported.
void DirectoryClean(const AnsiString& folder, const AnsiString& mask, bool removeFolder);

// The environment variable TEMP; "c:\temp" when it is not set or empty.
AnsiString GetTempDir();

// Wildcard match, byte for byte (case counts): any matches any run of characters, the empty run too;
// one matches exactly one character. The empty mask matches every text. Time grows with the product
// of the lengths at worst, never exponentially.
bool MatchMask(const char* mask, const char* text, char any, char one);

// The masks of the listers are tried in list order with "*" and "?"; an empty mask matches nothing.
// The AnsiString listers match the names as found; the WideString listers lower-case them first
// (a mask with capitals therefore matches nothing) and compare names and masks in UTF-16, so that
// characters outside the code page count as themselves.

// Asks onFolder about the folder first (skip leaves it out); then reports its matching files to
// onEntry and walks its subfolders the same way, depth first. Folders themselves are not reported.
void ListDirContent(const AnsiString& folder, FOBJLIST<kl>& masks, const vDirEntryEvent& onEntry,
                    const vDirFolderEvent& onFolder);
// One level: the matching files, and every folder (without a mask test) when listFolders is set.
void ListDirContentNoDirs(const AnsiString& folder, FOBJLIST<kl>& masks, const vDirEntryEvent& onEntry,
                          bool listFolders);
// Reports the matching files, and the folders when listFolders is set. With onFolder, each subfolder
// is then offered to it and walked the same way unless it sets stop; without it no subfolder is
// entered. Hidden and system entries are passed over (the run time's search for files and folders).
// False when onFolder stopped the listing at any depth; a folder that cannot be read gives true.
bool ListDirContentExt(const WideString& folder, FOBJLIST<WideString>& masks, const vDirEntryEventW& onEntry,
                       bool listFolders, const vDirFolderEventW& onFolder);
// ListDirContentExt with its callbacks and flag from the options; when firstLevel is set, together
// with skipFirstLevelFiles and onFolder, the files of this folder are not reported. The subfolders are
// walked with firstLevel false.
bool ListDirContentExt2(const WideString& folder, FOBJLIST<WideString>& masks, vSearInfoSet* options,
                        bool firstLevel);

#ifdef _WIN32
struct HKEY__;
struct _WIN32_FIND_DATAW;

using vDirEntryEvent64 = std::function<void(const WideString& path, _WIN32_FIND_DATAW* record)>;

struct vSearInfoSet64 {
    vDirEntryEvent64 onEntry;
    uint8_t listFolders = 0;
    vDirFolderEventW onFolder;
    uint8_t skipFirstLevelFiles = 0;
};

// ListDirContentExt over the system's own search: every entry, hidden and system ones included.
bool ListDirContentExt64(const WideString& folder, FOBJLIST<WideString>& masks,
                         const vDirEntryEvent64& onEntry, bool listFolders, const vDirFolderEventW& onFolder);
bool ListDirContentExt64_2(const WideString& folder, FOBJLIST<WideString>& masks, vSearInfoSet64* options,
                           bool firstLevel);

// Creates or opens each backslash-separated key of the path below the root (separators inside
// quotes do not split). The last key is returned open, for the caller to close; null when the path
// is empty or a step fails. The root is never closed.
HKEY__* ForceRegPath(kl& path, HKEY__* root);
// Writes the value (its text and a terminating zero) as the given registry type under
// HKEY_LOCAL_MACHINE + key path, making the path as needed. On failure the stop box shows
// "Inst error" and the answer is false.
bool ForceRegistryValue(const AnsiString& keyPath, const AnsiString& name, const AnsiString& value,
                        uint32_t type);
// The same below another root key.
bool ForceRegistryValue(const AnsiString& keyPath, const AnsiString& name, const AnsiString& value,
                        uint32_t type, HKEY__* root);

// The path of a shell special folder (a CSIDL number); path is emptied first. False when the shell
// has none.
bool GetSpecialFolderLocation(int folderId, WideString& path);
#endif
