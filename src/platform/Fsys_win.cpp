/*
 * Answers the same existence and listing questions through the wide Windows calls, converting
 * narrow paths on the way in and found names on the way out.
 */
#include "platform/Fsys.h"

#include "platform/Codepage.h"

#include <windows.h>

namespace platform {

namespace {

std::wstring Wide(const std::string& text)
{
    std::u16string w = AnsiToWide(text);
    // Copies unit by unit, which keeps surrogate pairs intact because wchar_t is 16 bits on
    // Windows.
    return std::wstring(w.begin(), w.end());
}

DWORD Attributes(const std::string& path)
{
    // An empty path gets the same value as a failed call, so both existence tests need only one
    // check.
    return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Wide(path).c_str());
}

} // namespace

bool FileExists(const std::string& path)
{
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path)
{
    DWORD a = Attributes(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FindEntries(const std::string& pattern, std::vector<FindEntry>& out)
{
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(Wide(pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND; // a readable folder with no match
    do {
        std::u16string wname(reinterpret_cast<const char16_t*>(fd.cFileName));
        if (wname == u"." || wname == u"..")
            continue;
        FindEntry entry;
        entry.name = WideToAnsi(wname);
        entry.attributes = fd.dwFileAttributes;
        entry.size = int64_t(uint64_t(fd.nFileSizeHigh) << 32 | fd.nFileSizeLow);
        uint64_t ft = uint64_t(fd.ftLastWriteTime.dwHighDateTime) << 32 | fd.ftLastWriteTime.dwLowDateTime;
        // A FILETIME counts 100-nanosecond steps from 1601. Dividing gives seconds, and the
        // subtraction moves the start to 1970: 116444736000000000 becomes 0.
        entry.writeTime = int64_t(ft / 10000000ULL) - 11644473600LL;
        out.push_back(entry);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return true;
}

} // namespace platform
