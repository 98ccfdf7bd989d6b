/*
 * Opens, resizes, commits, removes and dates files through stdio and POSIX calls; each name passes
 * through Native on its way to the system, and failures come back as null, false or -1.
 */
#include "platform/Fileio.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string Native(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

} // namespace

std::FILE* OpenFile(const std::string& name, const char* mode)
{
    if (name.empty())
        return nullptr;
    return std::fopen(Native(name).c_str(), mode);
}

bool ResizeFile(const std::string& name, int64_t size)
{
    if (size < 0)
        return false;
    // Without O_CREAT a missing file makes this fail instead of leaving a new, empty one behind.
    int fd = ::open(Native(name).c_str(), O_WRONLY);
    if (fd < 0)
        return false;
    bool done = ::ftruncate(fd, off_t(size)) == 0;
    // close stands first in the test, so the descriptor is released even when ftruncate failed.
    return (::close(fd) == 0) && done;
}

int CommitFile(std::FILE* stream)
{
    if (std::fflush(stream) != 0)
        return -1;
    return ::fsync(fileno(stream)) == 0 ? 0 : -1;
}

bool RemoveFile(const std::string& name)
{
    return !name.empty() && ::unlink(Native(name).c_str()) == 0;
}

bool FileWriteTime(const std::string& name, int64_t& unixSeconds)
{
    struct stat st {};
    if (name.empty() || ::stat(Native(name).c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    unixSeconds = int64_t(st.st_mtime);
    return true;
}

} // namespace platform
