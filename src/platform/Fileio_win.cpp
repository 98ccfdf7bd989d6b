/*
 * Does the file work through wide CRT and Win32 calls, each name turned from the system code page
 * to UTF-16 first; failures come back as null, false or -1.
 */
#include "platform/Fileio.h"

#include "platform/Codepage.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

namespace platform {

namespace {

std::wstring Wide(std::string_view text)
{
    std::u16string w = AnsiToWide(text);
    return std::wstring(w.begin(), w.end());
}

} // namespace

std::FILE* OpenFile(const std::string& name, const char* mode)
{
    if (name.empty())
        return nullptr;
    return _wfopen(Wide(name).c_str(), Wide(mode).c_str());
}

bool ResizeFile(const std::string& name, int64_t size)
{
    if (size < 0)
        return false;
    int fd = -1;
    // Without _O_CREAT a missing file fails here and is not made; _SH_DENYNO denies other handles
    // nothing meanwhile.
    if (_wsopen_s(&fd, Wide(name).c_str(), _O_WRONLY | _O_BINARY, _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0)
        return false;
    // _chsize_s writes the zeros of a longer file itself.
    bool done = _chsize_s(fd, size) == 0;
    return (_close(fd) == 0) && done;
}

int CommitFile(std::FILE* stream)
{
    if (std::fflush(stream) != 0)
        return -1;
    return _commit(_fileno(stream)) == 0 ? 0 : -1;
}

bool RemoveFile(const std::string& name)
{
    return !name.empty() && DeleteFileW(Wide(name).c_str()) != 0;
}

bool FileWriteTime(const std::string& name, int64_t& unixSeconds)
{
    WIN32_FILE_ATTRIBUTE_DATA info;
    if (name.empty() || !GetFileAttributesExW(Wide(name).c_str(), GetFileExInfoStandard, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    uint64_t ticks = uint64_t(info.ftLastWriteTime.dwHighDateTime) << 32 | info.ftLastWriteTime.dwLowDateTime;
    // FILETIME counts 100 ns steps since 1601: ten million make a second, and 11644473600 seconds
    // lie between 1601 and 1970. So 116444736010000000 ticks give 11644473601 - 11644473600 = 1,
    // and a time before 1970 comes out negative.
    unixSeconds = int64_t(ticks / 10000000ULL) - 11644473600LL;
    return true;
}

} // namespace platform
