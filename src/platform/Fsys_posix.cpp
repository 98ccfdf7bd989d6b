/*
 * Answers whether a path is a file or a folder and lists the entries matching a pattern, using
 * POSIX calls on narrow paths whose backslashes become slashes. The two existence tests follow
 * links, while the listing describes each link itself. Nothing is kept between calls.
 */
#include "platform/Fsys.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <string_view>
#include <sys/stat.h>

namespace platform {

namespace {

std::string Native(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool Stat(const std::string& path, struct stat& st)
{
    return ::stat(Native(path).c_str(), &st) == 0;
}

// Windows wildcard matching: * any run, ? any one character, letters without case. A mask ending in
// ".*" also takes a name without a dot there, as Windows takes "*.*" for every name.
bool Matches(const char* name, const char* mask)
{
    // Remembers the last star so a failed match can go back and let it take one more character.
    // For "abab" against "*ab", the star first takes nothing, "ab" matches with name left over,
    // and retries end with the star taking the first "ab".
    const char* starMask = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*mask == '*') {
            starMask = ++mask;
            starName = name;
        } else if (*mask == '?' || std::tolower(static_cast<unsigned char>(*mask)) ==
                                       std::tolower(static_cast<unsigned char>(*name))) {
            ++mask;
            ++name;
        } else if (starMask) {
            mask = starMask;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*mask == '*')
        ++mask;
    // For "readme" against "*.*", the name runs out with ".*" still unread, which counts as a
    // match.
    return *mask == 0 || std::string_view(mask) == ".*";
}

} // namespace

bool FileExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && Stat(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st;
    return !path.empty() && Stat(path, st) && S_ISDIR(st.st_mode);
}

// Matches are appended to out, which is not cleared. False means the folder could not be opened;
// no match still gives true.
bool FindEntries(const std::string& pattern, std::vector<FindEntry>& out)
{
    std::string native = Native(pattern);
    size_t slash = native.rfind('/');
    std::string folder = slash == std::string::npos ? "." : native.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? native : native.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == ".." || !Matches(name.c_str(), mask.c_str()))
            continue;
        struct stat st;
        // A second slash after a folder that already ends in one does no harm, as POSIX reads the
        // run as one.
        if (::lstat((folder + "/" + name).c_str(), &st) != 0)
            continue;
        FindEntry entry;
        entry.name = name;
        entry.attributes = S_ISDIR(st.st_mode) ? attrDirectory : attrArchive;
        if (!(st.st_mode & S_IWUSR))
            entry.attributes |= attrReadOnly;
        if (name[0] == '.')
            entry.attributes |= attrHidden;
        entry.size = st.st_size;
        entry.writeTime = st.st_mtime;
        out.push_back(entry);
    }
    ::closedir(dir);
    return true;
}

} // namespace platform
