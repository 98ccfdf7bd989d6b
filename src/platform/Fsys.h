// What the class library's file functions need of the file system. Paths are texts in the system
// code page; on POSIX a backslash is taken as the folder separator, so library paths work there too.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// File attribute bits as Windows reports them.
enum : uint32_t {
    attrReadOnly = 0x01,
    attrHidden = 0x02,
    attrSystem = 0x04,
    attrDirectory = 0x10,
    attrArchive = 0x20,
};

struct FindEntry {
    std::string name; // without the folder
    uint32_t attributes = 0;
    int64_t size = 0;
    int64_t writeTime = 0; // seconds since 1 Jan 1970, UTC
};

bool FileExists(const std::string& path);      // a file, not a folder
bool DirectoryExists(const std::string& path); // a folder
// The entries of a folder that match the mask of the path's last component (* and ?, case-insensitive),
// "." and ".." left out. False when the folder cannot be read.
bool FindEntries(const std::string& pattern, std::vector<FindEntry>& out);

} // namespace platform
