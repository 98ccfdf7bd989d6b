// More of the file system than Fsys.h gives: wide paths, a search that hands out one entry at a time,
// attributes that tell links from what they lead to, one-level folder creation and removal, and
// environment values. As in Fsys.h, POSIX takes a backslash as the folder separator; wide names are
// stored there as the system code page's bytes, so that texts of both widths name the same files.
#pragma once

#include "platform/Fsys.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A junction or a symbolic link.
constexpr uint32_t attrReparsePoint = 0x400;
// What PathAttributes answers when nothing can be read under the path (Windows' own value).
constexpr uint32_t attrUnreadable = 0xFFFFFFFF;

// The attributes of what stands at the path. A link is reported itself, not its target: it carries
// attrReparsePoint, and attrDirectory when it leads to a folder, as Windows reports junctions.
uint32_t PathAttributes(const std::u16string& path);

// One level; false when the folder cannot be made (also when something already stands there).
bool MakeFolder(const std::u16string& path);
// An empty folder, or a link to a folder: the link goes, never what it leads to. Where the system
// cannot remove the link alone (Wine reaches only what a link leads to, and shows a link to a file
// as the file), it stays and the answer is false.
bool RemoveFolder(const std::u16string& path);
// A file, or a link to a file, the same way.
bool RemoveFile(const std::u16string& path);
// Gives the entry (a file, a folder, a link) at from the name to, in one step, within one folder tree
// of a disk. With replace, a file that stands at to is replaced (a reader finds the old file or the
// new one); without, nothing may stand there but the entry itself under another case of its name.
// Unless moved, both are as they were. shared tells a refusal while another handle is open on a file
// of the move (Windows refuses to replace an open file whatever its share flags), which may pass
// once that handle is closed.
bool MoveEntry(const std::u16string& from, const std::u16string& to, bool replace, bool* shared = nullptr);

struct FindEntryW {
    std::u16string name; // without the folder
    uint32_t attributes = 0;
    int64_t size = 0;
    int64_t writeTime = 0; // seconds since 1 Jan 1970, UTC
};

// A folder search that hands out its entries one at a time, in the file system's order. The mask is
// the pattern's last component: * any run, ? one character, letters without case; "." and ".." are
// handed out like any entry when they match. Closed by Close or when the object goes.
class FolderSearch {
public:
    FolderSearch();
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;
    ~FolderSearch();

    // False when nothing matches or the folder cannot be read.
    bool First(const std::u16string& pattern, FindEntryW& entry);
    bool Next(FindEntryW& entry);
    void Close();
    // The platform's own record of the entry last handed out (WIN32_FIND_DATAW on Windows); null
    // elsewhere.
    void* NativeRecord();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The variable's value in the system code page, of whatever length; false when it is not set.
bool EnvironmentValue(const std::string& name, std::string& value);

} // namespace platform
