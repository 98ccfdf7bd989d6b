// What the library's package tools ask of the system about folders and disks: the current folder,
// the free space of its drive, environment values and the recycle bin. Tests put their own in through
// DiskShellSeam. Paths are texts in the system code page; POSIX takes a backslash as the folder
// separator, as in Fsys.h.
#pragma once

#include "platform/Seam.h"
#include "platform/Window.h"

#include <cstdint>
#include <string>

namespace platform {

class DiskShell {
public:
    virtual ~DiskShell() = default;
    // False when the system cannot tell it.
    virtual bool CurrentFolder(std::string& folder) = 0;
    virtual bool SetCurrentFolder(const std::string& folder) = 0;
    // The bytes of the current folder's drive that the calling user may still write; false when the
    // system cannot tell.
    virtual bool FreeBytesOfCurrentDrive(int64_t& bytes) = 0;
    // False when the variable is not set.
    virtual bool Environment(const std::string& name, std::string& value) = 0;
    // Hands the files of paths to the recycle bin: the shell's delete with undo allowed (Windows:
    // SHFileOperationA, FO_DELETE, FOF_ALLOWUNDO, no target) and the owner window for its questions
    // and progress. paths holds each path followed by a zero byte and one more zero byte at the end.
    // True when the shell reported success and that nothing was aborted. Where there is no recycle
    // bin nothing is touched and the answer is false: a plain removal could not be undone.
    virtual bool MoveToRecycleBin(const std::string& paths, WindowHandle owner) = 0;
};

// The system's implementation.
DiskShell& SystemDiskShell();
// The implementation in use: the system's, or what a test put in with SeamOverride.
extern Seam<DiskShell> DiskShellSeam;

} // namespace platform
