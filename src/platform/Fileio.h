// What the file classes need of the OS beyond the C streams. Names are texts in the system code page;
// Windows opens them through the wide API, POSIX takes a backslash as the folder separator.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// fopen with the C modes ("wb+", "rb+", "rb" ...); null when the file cannot be opened.
std::FILE* OpenFile(const std::string& name, const char* mode);
// Sets the length of a closed, existing file; bytes beyond the old end read as zeros.
bool ResizeFile(const std::string& name, int64_t size);
// Commits what the stream has written (its buffer flushed first) to the disk: 0 when done, else -1.
int CommitFile(std::FILE* stream);
bool RemoveFile(const std::string& name);
// The last-write time of a file (not a folder) in seconds since 1 Jan 1970, UTC; false when there is
// no such file.
bool FileWriteTime(const std::string& name, int64_t& unixSeconds);

} // namespace platform
